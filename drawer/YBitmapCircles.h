#pragma once
// The circle routines of YBitmap: the anti-aliased one-pixel outline, drawn by eight-way
// symmetry, and the filled disc with distance-weighted edges. Include this header where
// YBitmap::Circle or FillCircle is instantiated.
#include "drawer/YRasterMath.h"
#include "graphics/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace YCircleDetail {

// Where the circle crosses column offset i of the flat octant: k is the first whole row offset
// beyond its height s, the outer pixel (at k) gets a, the inner one (at k - 1) 255 - a. Square
// roots are rounded to single precision and the arithmetic around them is single precision;
// beyond 2^24 that loses whole pixels, so a is held in 0..255 there.
struct ArcStep {
    int64_t k;
    int32_t a;
};

inline ArcStep StepAt(int64_t r, int64_t i) noexcept
{
    float s = float(std::sqrt(double(r * r - i * i)));
    int64_t k = int64_t(s + 1.0f);
    float f = std::fabs(float(k) - s);
    return {k, std::clamp(int32_t(255.0f - 255.0f * f), 0, 255)};
}

// 255 up to distance r from the centre, falling to 0 at r + 1.
inline int32_t Coverage(int64_t r, int64_t dx, int64_t dy) noexcept
{
    float d = float(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
    float v = std::clamp(float(r) - d + 1.0f, 0.0f, 1.0f);
    return int32_t(255.0f * v);
}

}  // namespace YCircleDetail

template <class Op> void YBitmap::Circle(int32_t cx, int32_t cy, int32_t radius, Op op)
{
    using namespace YCircleDetail;
    const YRect clip = m_clip;
    const int64_t x = cx, y = cy, r = radius;
    // A negative radius would mirror the outline; it draws nothing.
    if (m_paletted || r < 0 || clip.IsEmpty() || x - r > clip.right || x + r < clip.left ||
        y - r > clip.bottom || y + r < clip.top)
        return;
    auto plot = [&](int64_t px, int64_t py, int32_t coverage) {
        YPlotClipped(*this, clip, px, py, coverage, op);
    };
    plot(x, y + r, 255);
    plot(x, y - r, 255);
    plot(x + r, y, 255);
    plot(x - r, y, 255);
    if (r == 0)
        return;
    auto outer = [&](int64_t i, int64_t k, int32_t a) {
        plot(x + i, y + k, a);
        plot(x + i, y - k, a);
        plot(x - i, y + k, a);
        plot(x - i, y - k, a);
        plot(x + k, y + i, a);
        plot(x + k, y - i, a);
        plot(x - k, y + i, a);
        plot(x - k, y - i, a);
    };
    auto diagonal = [&](int64_t i, int64_t k, int32_t a) {
        plot(x + i, y + k, a);
        plot(x + i, y - k, a);
        plot(x - i, y + k, a);
        plot(x - i, y - k, a);
    };
    // The octant ends at the first column where the circle is no flatter than the diagonal.
    const int64_t stop = YFirstHolding(1, r, [&](int64_t i) { return StepAt(r, i).k <= i + 1; });
    YForEachArcColumn(clip, x, x, y, y, 1, stop - 1, [&](int64_t i) {
        ArcStep step = StepAt(r, i);
        outer(i, step.k, step.a);
        outer(i, step.k - 1, 255 - step.a);
    });
    ArcStep last = StepAt(r, stop);
    if (last.k == stop) {
        diagonal(stop, stop, last.a);
    } else if (last.k == stop + 1) {
        outer(stop, last.k, last.a);
        diagonal(stop, stop, 255 - last.a);
    }
}

template <class Op> void YBitmap::FillCircle(int32_t cx, int32_t cy, int32_t radius, Op op)
{
    using namespace YCircleDetail;
    const YRect clip = m_clip;
    const int64_t x = cx, y = cy, r = radius;
    if (m_paletted || r < 0 || clip.IsEmpty() || x - r > clip.right || x + r < clip.left ||
        y - r > clip.bottom || y + r < clip.top)
        return;
    const int64_t first = std::max(-r, clip.top - y), last = std::min(r, clip.bottom - y);
    for (int64_t dy = first; dy <= last; ++dy) {
        // The half chord at the row's edge nearer the centre, rounded to whole pixels; only
        // r = 0 has none.
        float z = float(std::abs(dy)) - 0.5f;
        float q = float(r * r) - z * z;
        if (q < 0)
            continue;
        int64_t half = int64_t(float(std::sqrt(double(q))) + 0.5f);
        int64_t from = std::max(-half, clip.left - x), to = std::min(half, clip.right - x);
        if (from > to)
            continue;
        const int32_t row = int32_t(y + dy);
        if ((dy == first && first < 0) || dy == last) {
            for (int64_t dx = from; dx <= to; ++dx)
                op.Apply(*this, int32_t(x + dx), row, uint8_t(Coverage(r, dx, dy)));
            continue;
        }
        op.Apply(*this, int32_t(x + from), row, uint8_t(Coverage(r, from, dy)));
        YPlotRow(*this, clip, row, x + from + 1, x + to - 1, 255, op);
        if (to > from)
            op.Apply(*this, int32_t(x + to), row, uint8_t(Coverage(r, to, dy)));
    }
}
