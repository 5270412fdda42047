#include "drawer/YPolygonFill.h"

#include "drawer/YRasterMath.h"

#include <utility>

namespace {

// x of the edge on row y, recomputed from the end points (no error accumulates).
int32_t XAt(const YPolygonEdge& e, int64_t y) noexcept
{
    if (e.yBottom == e.yTop)
        return e.xTop;
    return int32_t(e.xTop +
                   YMulDiv(int64_t(e.xBottom) - e.xTop, y - e.yTop, int64_t(e.yBottom) - e.yTop));
}

// Rows looked back to order edges that meet on the first row of a scan started below the
// polygon's top; edges that have run together longer are ordered by their start.
constexpr int64_t kLookBack = 256;

}  // namespace

YPolygonScan::YPolygonScan(const YPointList& points, int32_t firstRow)
{
    const int n = points.GetCount();
    m_table.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const YPoint& earlier = points[k == 0 ? n - 1 : k - 1];
        const YPoint& later = points[k];
        if (earlier.y == later.y)
            continue;
        bool down = earlier.y <= later.y;
        const YPoint& upper = down ? earlier : later;
        const YPoint& lower = down ? later : earlier;
        m_table.push_back({upper.x, upper.y, upper.x, upper.y, lower.x, lower.y, down ? 1 : -1});
    }
    std::stable_sort(m_table.begin(), m_table.end(),
                     [](const YPolygonEdge& a, const YPolygonEdge& b) {
                         return a.yTop != b.yTop ? a.yTop < b.yTop : a.xTop < b.xTop;
                     });
    if (m_table.empty())
        return;
    StartAt(std::max(m_table.front().yTop, firstRow));
}

void YPolygonScan::StartAt(int32_t row)
{
    m_row = row;
    if (row == m_table.front().yTop) {
        // The leading run of the table, as it comes.
        while (m_next < m_table.size() && m_table[m_next].yTop == row)
            m_active.push_back(m_table[m_next++]);
        return;
    }
    // Started below the top: the edges crossing the row, in the order that stepping every row
    // from the top would have left them in. That order is by x; edges meeting at one x keep the
    // order of the last row where they differed, else the one that started earlier comes first,
    // else the table order.
    std::vector<YPolygonEdge> crossing;
    for (; m_next < m_table.size() && m_table[m_next].yTop <= row; ++m_next)
        if (m_table[m_next].yBottom >= row) {
            YPolygonEdge e = m_table[m_next];
            e.y = row;
            e.x = XAt(e, row);
            crossing.push_back(e);
        }
    std::vector<size_t> order(crossing.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return crossing[a].x < crossing[b].x; });
    auto before = [&](size_t p, size_t q) {
        const YPolygonEdge& a = crossing[p];
        const YPolygonEdge& b = crossing[q];
        const int64_t start = std::max<int64_t>({a.yTop, b.yTop, int64_t(row) - kLookBack});
        for (int64_t y = int64_t(row) - 1; y >= start; --y) {
            int32_t xa = XAt(a, y), xb = XAt(b, y);
            if (xa != xb)
                return xa < xb;
        }
        return a.yTop != b.yTop ? a.yTop < b.yTop : p < q;
    };
    // Each run of equal x, usually one or two edges, by insertion.
    for (size_t first = 0; first < order.size();) {
        size_t end = first + 1;
        while (end < order.size() && crossing[order[end]].x == crossing[order[first]].x)
            ++end;
        for (size_t i = first + 1; i < end; ++i)
            for (size_t j = i; j > first && before(order[j], order[j - 1]); --j)
                std::swap(order[j], order[j - 1]);
        first = end;
    }
    m_active.reserve(crossing.size());
    for (size_t i : order)
        m_active.push_back(crossing[i]);
}

void YPolygonScan::Advance()
{
    size_t kept = 0;
    for (YPolygonEdge& e : m_active) {
        if (++e.y > e.yBottom)
            continue;
        e.x = XAt(e, e.y);
        m_active[kept++] = e;
    }
    m_active.resize(kept);
    ++m_row;
    while (m_next < m_table.size() && m_table[m_next].yTop == m_row)
        m_active.push_back(m_table[m_next++]);
    // Alternating passes until one swaps nothing: stable, and quick on the almost sorted list.
    for (bool swapped = true, forward = true; swapped; forward = !forward) {
        swapped = false;
        const size_t n = m_active.size();
        for (size_t step = 1; step < n; ++step) {
            size_t i = forward ? step - 1 : n - 1 - step;
            if (m_active[i].x > m_active[i + 1].x) {
                std::swap(m_active[i], m_active[i + 1]);
                swapped = true;
            }
        }
    }
}
