#pragma once
// The rounded-rectangle routines of YBitmap: the outline, whose corner arcs split each step's
// coverage between two pixels, and the filled shape, whose corner rows weight their outermost
// pixel by its distance from the corner centre. Include this header where
// YBitmap::RoundRectangle or FillRoundRectangle is instantiated.
#include "drawer/YRasterMath.h"
#include "graphics/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace YRoundRectDetail {

// The corner centres once the radius is limited to half the smaller side (counted as R - L and
// B - T); a negative radius counts as 0.
struct Corners {
    int64_t r, xl, xr, yt, yb;
};

inline Corners CornersOf(int64_t left, int64_t top, int64_t right, int64_t bottom,
                         int64_t radius) noexcept
{
    int64_t r = std::clamp<int64_t>(radius, 0, std::min((right - left) / 2, (bottom - top) / 2));
    return {r, left + r, right - r, top + r, bottom - r};
}

// Arc step at column offset i: j is the row offset of the first pixel outside the circle, c the
// coverage of that outer pixel (the inner one gets 255 - c). Square roots are rounded to single
// precision, the rest is exact; c is held in 0..255 where radii beyond 2^24 lose whole pixels.
struct ArcStep {
    int64_t j;
    int32_t c;
};

inline ArcStep StepAt(int64_t r, int64_t i) noexcept
{
    double s = float(std::sqrt(double(r * r - i * i)));
    int64_t j = int64_t(s + 1);
    double f = float(std::fabs(double(j) - s));
    return {j, std::clamp(int32_t(255 - 255 * f), 0, 255)};
}

// 255 up to distance r from the corner centre, 0 from r + 1 on.
inline int32_t Coverage(int64_t r, int64_t dx, int64_t dy) noexcept
{
    double d = float(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
    double v = float(double(r) - d);
    return int32_t(255 * std::min(std::max(v + 1, 0.0), 1.0));
}

// The corner pixels of a row beyond the centre column: between 1 and r. Radii beyond 2^24 can
// round the value under the root below 0; it is held at 0 there.
inline int64_t HalfChord(int64_t r, int64_t dy) noexcept
{
    double z = double(std::abs(dy)) - 0.5;
    double q = std::max(0.0, double(float(double(r * r) - double(float(z * z)))));
    return int64_t(double(float(std::sqrt(q))) + double(0.99f));
}

}  // namespace YRoundRectDetail

template <class Op>
void YBitmap::RoundRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             int32_t radius, Op op)
{
    using namespace YRoundRectDetail;
    const YRect clip = m_clip;
    // A reversed rectangle draws nothing, as the fill does.
    if (m_paletted || clip.IsEmpty() || right < left || bottom < top)
        return;
    const int64_t L = left, T = top, R = right, B = bottom;
    const Corners corners = CornersOf(L, T, R, B, radius);
    const int64_t r = corners.r, xl = corners.xl, xr = corners.xr, yt = corners.yt, yb = corners.yb;
    if (r == 0) {
        // The border, each pixel once.
        YPlotRow(*this, clip, T, L, R, 255, op);
        if (B > T)
            YPlotRow(*this, clip, B, L, R, 255, op);
        YPlotColumn(*this, clip, L, T + 1, B - 1, 255, op);
        if (R > L)
            YPlotColumn(*this, clip, R, T + 1, B - 1, 255, op);
        return;
    }
    YPlotRow(*this, clip, T, xl, xr - 1, 255, op);
    YPlotRow(*this, clip, B, xl, xr - 1, 255, op);
    YPlotColumn(*this, clip, L, yt, yb - 1, 255, op);
    YPlotColumn(*this, clip, R, yt, yb - 1, 255, op);
    auto plot = [&](int64_t x, int64_t y, int32_t coverage) {
        YPlotClipped(*this, clip, x, y, coverage, op);
    };
    // The arc ends the edges leave out.
    plot(xr, B, 255);
    plot(xr, T, 255);
    plot(R, yb, 255);
    plot(L, yb, 255);

    // Two pixels in each corner, one in each of its octants; inner moves both one step in.
    auto outer = [&](int64_t i, int64_t j, int32_t c) {
        plot(xr + i, yb + j, c);
        plot(xr + i, yt - j, c);
        plot(xl - i, yb + j, c);
        plot(xl - i, yt - j, c);
        plot(xr + j, yb + i, c);
        plot(xr + j, yt - i, c);
        plot(xl - j, yb + i, c);
        plot(xl - j, yt - i, c);
    };
    auto inner = [&](int64_t i, int64_t j, int32_t c) {
        plot(xr + i, yb + j - 1, c);
        plot(xr + i, yt - j + 1, c);
        plot(xl - i, yb + j - 1, c);
        plot(xl - i, yt - j + 1, c);
        plot(xr + j - 1, yb + i, c);
        plot(xr + j - 1, yt - i, c);
        plot(xl - j + 1, yb + i, c);
        plot(xl - j + 1, yt - i, c);
    };
    auto diagonal = [&](int64_t i, int32_t c) {
        plot(xr + i, yb + i, c);
        plot(xr + i, yt - i, c);
        plot(xl - i, yb + i, c);
        plot(xl - i, yt - i, c);
    };
    // The octant ends at the first column where the arc is no flatter than the diagonal.
    const int64_t stop = YFirstHolding(1, r, [&](int64_t i) { return StepAt(r, i).j <= i + 1; });
    YForEachArcColumn(clip, xl, xr, yt, yb, 1, stop - 1, [&](int64_t i) {
        ArcStep step = StepAt(r, i);
        outer(i, step.j, step.c);
        inner(i, step.j, 255 - step.c);
    });
    ArcStep last = StepAt(r, stop);
    if (last.j == stop) {
        diagonal(stop, last.c);
    } else if (last.j == stop + 1) {
        outer(stop, last.j, last.c);
        diagonal(stop, 255 - last.c);
    }
}

template <class Op>
void YBitmap::FillRoundRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 int32_t radius, Op op)
{
    using namespace YRoundRectDetail;
    const YRect clip = m_clip;
    if (m_paletted || clip.IsEmpty() || right < left || bottom < top)
        return;
    const int64_t L = left, T = top, R = right, B = bottom;
    const Corners corners = CornersOf(L, T, R, B, radius);
    const int64_t r = corners.r, xl = corners.xl, xr = corners.xr, yt = corners.yt, yb = corners.yb;
    // Runs of one coverage, limited to the clip rectangle as a whole.
    auto band = [&](int64_t y1, int64_t y2, int64_t x1, int64_t x2) {
        for (int64_t y = std::max<int64_t>(y1, clip.top), end = std::min<int64_t>(y2, clip.bottom);
             y <= end; ++y)
            YPlotRow(*this, clip, y, x1, x2, 255, op);
    };
    if (r == 0) {
        band(T, B, L, R);
        return;
    }
    band(T, yt - 1, xl, xr - 1);
    band(yb, B, xl, xr - 1);
    band(yt, yb - 1, L, R);

    auto plot = [&](int64_t x, int64_t y, int32_t coverage) {
        YPlotClipped(*this, clip, x, y, coverage, op);
    };
    // One corner row of each side: dy from -r to -1 is row yt + dy, 0 to r is row yb + dy.
    auto cornerRow = [&](int64_t y, int64_t dy) {
        int64_t chord = HalfChord(r, dy);
        if (dy == -r || dy == r) {
            // The rectangle's top and bottom rows: every corner pixel by its own distance.
            for (int64_t dx = std::max(-chord, clip.left - xl),
                         end = std::min<int64_t>(-1, clip.right - xl);
                 dx <= end; ++dx)
                plot(xl + dx, y, Coverage(r, dx, dy));
            for (int64_t dx = std::max<int64_t>(0, clip.left - xr),
                         end = std::min(chord, clip.right - xr);
                 dx <= end; ++dx)
                plot(xr + dx, y, Coverage(r, dx, dy));
            return;
        }
        plot(xl - chord, y, Coverage(r, -chord, dy));
        YPlotRow(*this, clip, y, xl - chord + 1, xl - 1, 255, op);
        YPlotRow(*this, clip, y, xr, xr + chord - 1, 255, op);
        plot(xr + chord, y, Coverage(r, chord, dy));
    };
    // Rows outside the clip rectangle are skipped before anything is computed for them.
    for (int64_t dy = std::max(-r, clip.top - yt), end = std::min<int64_t>(-1, clip.bottom - yt);
         dy <= end; ++dy)
        cornerRow(yt + dy, dy);
    for (int64_t dy = std::max<int64_t>(0, clip.top - yb), end = std::min(r, clip.bottom - yb);
         dy <= end; ++dy)
        cornerRow(yb + dy, dy);
}
