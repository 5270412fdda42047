#pragma once
// The polygon fill of YBitmap: a scanline fill over an active edge list, at coverage 255 and
// without anti-aliasing, with its own rule for overlapping and touching figures. Include this
// header where YBitmap::FillPolygon is instantiated.
#include "core/YList.h"
#include "core/YPoint.h"
#include "graphics/YBitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// One side of the polygon in the scan.
struct YPolygonEdge {
    int32_t x;     // on the current row
    int32_t y;     // the current row
    int32_t xTop;  // the upper end point
    int32_t yTop;
    int32_t xBottom;  // the lower end point, yBottom >= yTop
    int32_t yBottom;
    int32_t direction;  // +1 when the side runs downwards from its earlier point to its later one
};

// The edge table and the active edge list, row by row from the first row that can be drawn.
class YPolygonScan {
public:
    // The closed polygon through the points (the last joined to the first); horizontal sides
    // are left out. Rows above firstRow are not visited: the scan starts at the polygon's top or
    // at firstRow, whichever lies lower, with the active list that row would have.
    YPolygonScan(const YPointList& points, int32_t firstRow);

    // False once the polygon's last row is passed.
    bool HasRow() const noexcept { return !m_active.empty(); }
    int32_t Row() const noexcept { return m_row; }
    // The edges crossing the row, ordered by x.
    const std::vector<YPolygonEdge>& Active() const noexcept { return m_active; }
    void Advance();

private:
    void StartAt(int32_t row);

    std::vector<YPolygonEdge> m_table;  // by yTop, then xTop
    size_t m_next = 0;                  // the first table edge not yet active
    std::vector<YPolygonEdge> m_active;
    int32_t m_row = 0;
};

// Calls fill(from, to), from <= to, for the spans of one row inside the columns left..right:
// from each edge to the next edge of the other direction, both edge pixels included. A span
// whose end lies left of the running start still paints the single pixel at the start.
template <class Fill>
void YPolygonSpans(const std::vector<YPolygonEdge>& a, int32_t left, int32_t right, Fill fill)
{
    const int n = int(a.size());
    int32_t start = left;
    int k = 0;
    while (k < n) {
        const int32_t d = a[k].direction;
        start = std::max(start, a[k].x);
        ++k;
        while (k < n - 1) {
            // A pair of opposite edges meeting at one x is passed over with the edge after it.
            if (k < n - 2 && a[k].x == a[k + 1].x && a[k].direction != a[k + 1].direction) {
                k += 3;
                continue;
            }
            if (a[k].direction != d)
                break;
            ++k;
        }
        if (k < n && a[k].x != a[k - 1].x)
            while (k < n - 2 && a[k + 1].direction != d)
                ++k;
        int32_t end = a[std::min(k, n - 1)].x;
        ++k;
        if (start > right || end < left)
            continue;
        if (start > std::min(right, end))
            end = start;
        else if (end > right)
            end = right;
        fill(start, end);
        start = end + 1;
    }
}

template <class Op> void YBitmap::FillPolygon(const YPointList& points, Op op)
{
    const YRect clip = m_clip;
    if (m_paletted || clip.IsEmpty() || points.IsEmpty())
        return;
    for (YPolygonScan scan(points, clip.top); scan.HasRow() && scan.Row() <= clip.bottom;
         scan.Advance()) {
        const int32_t row = scan.Row();
        YPolygonSpans(scan.Active(), clip.left, clip.right, [&](int32_t from, int32_t to) {
            for (int32_t x = from; x <= to; ++x)
                op.Apply(*this, x, row, uint8_t(255));
        });
    }
}
