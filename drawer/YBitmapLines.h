#pragma once
// The line routines of YBitmap: the anti-aliased line between whole pixels with its clipper, and
// the line between double points, sampled in unit steps, with its clipper. Include this header
// where YBitmap::LineAA, LineD or LineToD is instantiated.
#include "core/YPoint.h"
#include "core/YRect.h"
#include "drawer/YRasterMath.h"
#include "graphics/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// Moves p0 and p1 onto the part of the segment inside rect (inclusive), p0 the one with the
// smaller x; false when nothing of it is inside or rect is empty. Any 32-bit end points.
bool YClipLine(const YRect& rect, YPoint& p0, YPoint& p1) noexcept;

// A rectangle of double edges for the double clipper.
struct YRectD {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The same in doubles: the points stay fractional. A rectangle without width or height (up to
// 1e-50) accepts nothing.
bool YClipLineD(const YRectD& rect, YPointD& p0, YPointD& p1) noexcept;

template <class Op> void YBitmap::LineAA(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Op op)
{
    if (m_paletted)
        return;
    const YRect clip = m_clip;
    YPoint p0{x0, y0}, p1{x1, y1};
    if (!YClipLine(clip, p0, p1))
        return;
    // Both ends are inside the clip now, so the walk is short and nothing overflows.
    auto plot = [&](int32_t x, int32_t y, int32_t coverage) {
        YPlotClipped(*this, clip, x, y, coverage, op);
    };
    int32_t x = p0.x, y = p0.y;
    const int64_t dx = int64_t(p1.x) - p0.x, dy = int64_t(p1.y) - p0.y;
    const int64_t ax = std::abs(dx), ay = std::abs(dy);
    int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    int32_t sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    // err steps as in Bresenham's walk; acc = 256 * (err + major) measures in 1/256 pixel how far
    // the ideal line lies from the pixel drawn, and its neighbour on that side gets the rest.
    if (ax > ay) {
        if (sy == 0)
            sy = 1;
        int64_t err = -ax, acc = 0;
        while (x != p1.x) {
            int64_t t = acc / (2 * ax);
            int32_t m = int32_t(std::abs(t));
            plot(x, y, 255 - m);
            if (m > 0)
                plot(x, t >= 0 ? y + sy : y - sy, m);
            err += 2 * ay;
            acc += 256 * 2 * ay;
            if (err >= 0) {
                err -= 2 * ax;
                acc -= 256 * 2 * ax;
                y += sy;
            }
            x += sx;
        }
    } else {
        if (sx == 0)
            sx = 1;
        int64_t err = -ay, acc = 0;
        while (y != p1.y) {
            int64_t t = acc / (2 * ay);
            int32_t m = int32_t(std::abs(t));
            plot(x, y, 255 - m);
            if (m > 0)
                plot(t >= 0 ? x + sx : x - sx, y, m);
            err += 2 * ax;
            acc += 256 * 2 * ax;
            if (err >= 0) {
                err -= 2 * ay;
                acc -= 256 * 2 * ay;
                x += sx;
            }
            y += sy;
        }
    }
    plot(x, y, 255);
}

template <class Op> void YBitmap::LineD(double x0, double y0, double x1, double y1, Op op)
{
    if (m_paletted)
        return;
    // Curves from editors can carry NaN or infinities; they have no pixels to draw.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    YPointD p0{x0, y0}, p1{x1, y1};
    if (!ClipLineD(p0, p1))
        return;
    // Clipping end points beyond about 1e15 loses them to rounding; such a line draws nothing.
    // Otherwise the clipped points lie inside the clip rectangle up to rounding, held here, so
    // the walk stays inside it and every conversion to int is in range.
    const YRect clip = m_clip;
    auto hold = [](double& v, double low, double high) {
        if (!(v >= low - 1 && v <= high + 1))
            return false;
        v = std::clamp(v, low, high);
        return true;
    };
    if (!hold(p0.x, clip.left, clip.right) || !hold(p1.x, clip.left, clip.right) ||
        !hold(p0.y, clip.top, clip.bottom) || !hold(p1.y, clip.top, clip.bottom))
        return;

    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double ux = 1, uy = 0;
    if (length != 0) {
        double q = 1 / length;
        ux = dx * q;
        uy = dy * q;
    }
    // The float constant widened, as the far end is compared against it.
    const double slack = double(1.2e-38f);
    // Each sample spreads 255 over the 2 x 2 pixels around it by bilinear weights.
    auto sample = [&](double x, double y) {
        int32_t ix = int32_t(x), iy = int32_t(y);
        int32_t fx = int32_t((x - ix) * 255), fy = int32_t((y - iy) * 255);
        int32_t weights[4] = {((fx + 1) * fy) >> 8, ((fx + 1) * (255 - fy)) >> 8,
                              ((256 - fx) * fy) >> 8, ((256 - fx) * (255 - fy)) >> 8};
        int32_t xs[4] = {ix + 1, ix + 1, ix, ix};
        int32_t ys[4] = {iy + 1, iy, iy + 1, iy};
        for (int k = 0; k < 4; ++k)
            if (weights[k] != 0)
                YPlotClipped(*this, clip, xs[k], ys[k], weights[k], op);
    };
    if (std::fabs(ux) < 0.001) {
        // Nearly vertical: walked downwards from the upper end.
        double x = p0.x, y = p0.y, stepX = ux, stepY = uy, endY = p1.y;
        if (p1.y < p0.y) {
            x = p1.x, y = p1.y, stepX = -ux, stepY = -uy, endY = p0.y;
        }
        for (; y <= endY + slack; x += stepX, y += stepY)
            sample(x, y);
    } else {
        for (double x = p0.x, y = p0.y; x <= p1.x + slack; x += ux, y += uy)
            sample(x, y);
    }
}

template <class Op> void YBitmap::LineToD(const YPointD& point, Op op)
{
    if (std::fabs(currentXD - point.x) < 1e-50 && std::fabs(currentYD - point.y) < 1e-50)
        return;
    LineD(currentXD, currentYD, point.x, point.y, op);
    currentXD = point.x;
    currentYD = point.y;
}
