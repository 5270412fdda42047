/*
 * Does set arithmetic on pixel areas held as horizontal bands and tells whether a row or pixel
 * lies in one. Combine cuts the rows of both operands at every band edge, so neither changes
 * within a slice; CombineSpans does the same along the columns, with Keep deciding each interval.
 * AppendRows puts the slices back together, dropping empty ones and merging equal neighbours. The
 * binary searches in RowSpans and Contains depend on the ascending, disjoint order this leaves.
 */
#include "platform/YPlatformGDIBands.h"

#include <algorithm>

namespace {

using Span = YGdiBands::Span;
using Band = YGdiBands::Band;

bool Keep(bool inA, bool inB, int mode) noexcept
{
    switch (mode) {
    case 1: return inA && inB;
    case 2: return inA || inB;
    case 3: return inA != inB;
    case 4: return inA && !inB;
    default: return inA;
    }
}

// The spans of one row of a <mode> b: every elementary interval between the two lists' edges
// is kept or dropped as a whole, and kept neighbours are joined.
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode)
{
    // With a = 0..10 and b = 5..15 the edges are 0, 5, 10, 15. Mode 3 keeps 0..5 and 10..15, mode
    // 4 keeps 0..5, and mode 2 keeps three intervals, joined into 0..15.
    std::vector<int32_t> edges;
    edges.reserve(2 * (a.size() + b.size()));
    for (const Span& s : a) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    for (const Span& s : b) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<Span> out;
    size_t ia = 0;
    size_t ib = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        int32_t left = edges[i];
        int32_t right = edges[i + 1];
        // Edges ascend, so both cursors only move forward. No edge lies inside an interval, so a
        // span covering its left end covers the whole of it.
        while (ia < a.size() && a[ia].right <= left)
            ++ia;
        while (ib < b.size() && b[ib].right <= left)
            ++ib;
        bool inA = ia < a.size() && a[ia].left <= left;
        bool inB = ib < b.size() && b[ib].left <= left;
        if (!Keep(inA, inB, mode))
            continue;
        if (!out.empty() && out.back().right == left)
            out.back().right = right;
        else
            out.push_back({left, right});
    }
    return out;
}

// The spans of the band holding row y (none when no band does), searching on from index: rows
// are visited in order.
const std::vector<Span>* SpansAt(const std::vector<Band>& bands, size_t& index, int32_t y)
{
    // Static, so the address returned for a row in a gap stays valid after the call.
    static const std::vector<Span> kNone;
    while (index < bands.size() && bands[index].bottom <= y)
        ++index;
    if (index < bands.size() && bands[index].top <= y)
        return &bands[index].spans;
    return &kNone;
}

} // namespace

YGdiBands YGdiBands::FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    YGdiBands result;
    if (right > left && bottom > top)
        result.m_bands.push_back({top, bottom, {{left, right}}});
    return result;
}

void YGdiBands::AppendRows(int32_t top, int32_t bottom, std::vector<Span> spans)
{
    if (bottom <= top || spans.empty())
        return;
    // Undoes the cuts Combine makes at edges that change nothing in the result.
    if (!m_bands.empty() && m_bands.back().bottom == top && m_bands.back().spans == spans) {
        m_bands.back().bottom = bottom;
        return;
    }
    m_bands.push_back({top, bottom, std::move(spans)});
}

YGdiBands YGdiBands::Combine(const YGdiBands& a, const YGdiBands& b, int mode)
{
    if (mode == 5)
        return a;
    std::vector<int32_t> edges;
    for (const Band& band : a.m_bands) {
        edges.push_back(band.top);
        edges.push_back(band.bottom);
    }
    for (const Band& band : b.m_bands) {
        edges.push_back(band.top);
        edges.push_back(band.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    YGdiBands result;
    size_t ia = 0;
    size_t ib = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const std::vector<Span>* spansA = SpansAt(a.m_bands, ia, edges[i]);
        const std::vector<Span>* spansB = SpansAt(b.m_bands, ib, edges[i]);
        result.AppendRows(edges[i], edges[i + 1], CombineSpans(*spansA, *spansB, mode));
    }
    return result;
}

const std::vector<YGdiBands::Span>* YGdiBands::RowSpans(int32_t y) const noexcept
{
    // Bottoms ascend, so this finds the first band ending past y. With bands 0..5 and 8..10, row 6
    // finds the second, whose top 8 shows that the row is in a gap.
    auto band = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                                 [](int32_t row, const Band& b) { return row < b.bottom; });
    if (band == m_bands.end() || band->top > y)
        return nullptr;
    return &band->spans;
}

bool YGdiBands::Contains(int32_t x, int32_t y) const noexcept
{
    const std::vector<Span>* spans = RowSpans(y);
    if (!spans)
        return false;
    auto span = std::upper_bound(spans->begin(), spans->end(), x,
                                 [](int32_t column, const Span& s) { return column < s.right; });
    return span != spans->end() && span->left <= x;
}
