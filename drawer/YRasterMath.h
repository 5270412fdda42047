#pragma once
// Helpers of the shape routines: exact products of coordinate differences, clipped runs of one
// coverage, and the walk over the arc columns that can reach the clip rectangle. Shapes take
// 32-bit coordinates from anywhere, so their own arithmetic is done in 64 bits.
#include "core/YMulDiv.h"
#include "core/YRect.h"
#include "graphics/YBitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

inline bool YClipContains(const YRect& clip, int64_t x, int64_t y) noexcept
{
    return clip.left <= x && x <= clip.right && clip.top <= y && y <= clip.bottom;
}

// Applies op at (x, y) with the coverage when the pixel lies inside the clip rectangle.
template <class Op>
void YPlotClipped(YBitmap& target, const YRect& clip, int64_t x, int64_t y, int32_t coverage,
                  const Op& op)
{
    if (YClipContains(clip, x, y))
        op.Apply(target, int32_t(x), int32_t(y), uint8_t(coverage));
}

// The pixels x1..x2 of row y (x1 <= x2 for anything to happen), clipped as a whole.
template <class Op>
void YPlotRow(YBitmap& target, const YRect& clip, int64_t y, int64_t x1, int64_t x2,
              int32_t coverage, const Op& op)
{
    int64_t first = std::max<int64_t>(x1, clip.left), last = std::min<int64_t>(x2, clip.right);
    if (y < clip.top || y > clip.bottom || first > last)
        return;
    for (int32_t x = int32_t(first); x <= int32_t(last); ++x)
        op.Apply(target, x, int32_t(y), uint8_t(coverage));
}

// The pixels y1..y2 of column x, clipped as a whole.
template <class Op>
void YPlotColumn(YBitmap& target, const YRect& clip, int64_t x, int64_t y1, int64_t y2,
                 int32_t coverage, const Op& op)
{
    int64_t first = std::max<int64_t>(y1, clip.top), last = std::min<int64_t>(y2, clip.bottom);
    if (x < clip.left || x > clip.right || first > last)
        return;
    for (int32_t y = int32_t(first); y <= int32_t(last); ++y)
        op.Apply(target, int32_t(x), y, uint8_t(coverage));
}

// The smallest i in [first, last] for which holds(i) is true, where holds turns true once and
// stays true; last when it never holds before.
template <class Holds> int64_t YFirstHolding(int64_t first, int64_t last, Holds holds)
{
    while (first < last) {
        int64_t middle = first + (last - first) / 2;
        if (holds(middle))
            last = middle;
        else
            first = middle + 1;
    }
    return first;
}

// Calls visit(i), in increasing order, for the column offsets i in [first, last] at which a
// corner arc can draw inside the clip: its pixels lie in the columns xr + i, xl - i or rows
// yb + i, yt - i (the corner centres right, left, bottom and top; one centre for a circle). The
// other offsets are skipped, so a huge arc costs no more than the clip rectangle it crosses.
template <class Visit>
void YForEachArcColumn(const YRect& clip, int64_t xl, int64_t xr, int64_t yt, int64_t yb,
                       int64_t first, int64_t last, Visit visit)
{
    std::array<std::pair<int64_t, int64_t>, 4> ranges{{
        {clip.left - xr, clip.right - xr},
        {xl - clip.right, xl - clip.left},
        {clip.top - yb, clip.bottom - yb},
        {yt - clip.bottom, yt - clip.top},
    }};
    std::sort(ranges.begin(), ranges.end());
    int64_t next = first;
    for (auto [low, high] : ranges)
        for (int64_t i = std::max(low, next), end = std::min(high, last); i <= end; ++i) {
            visit(i);
            next = i + 1;
        }
}
