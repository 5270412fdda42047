#pragma once
// The alpha-mask drawing of YBitmap: one colour through a coverage mask, the way every glyph is
// drawn. Include this header where YBitmap::DrawAlphaMask is instantiated.
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace YBitmapMaskDetail {

// Walks columns first..last of mask row y, drawn at offset in target, in pieces that end at
// sector edges: piece(to, coverage, value, count) with to the piece's first pixel and coverage
// the piece's bytes in its sector's block, or null for a uniform sector of value.
template <class Piece>
inline void ForEachPiece(YBitmap& target, const YAlphaMask& mask, int32_t y, int32_t first,
                         int32_t last, YPoint offset, Piece&& piece)
{
    YColor* to = target.GetPixels() + size_t(y + offset.y) * size_t(target.GetWidth()) +
                 size_t(first + offset.x);
    const YAlphaMask::Sector* sectors =
        mask.GetSectors() + size_t(y >> 4) * size_t(mask.GetSectorsPerRow());
    const int32_t inSector = (y & 15) * 16;
    for (int32_t c = first; c <= last;) {
        const YAlphaMask::Sector& sector = sectors[c >> 4];
        const int32_t count = std::min(last, c | 15) - c + 1;
        const uint8_t* block = sector.block.get();
        piece(to, block ? block + inSector + (c & 15) : nullptr, sector.value, count);
        to += count;
        c += count;
    }
}

} // namespace YBitmapMaskDetail

template <class Op>
void YBitmap::DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            const YAlphaMask& mask, int32_t sx, int32_t sy, Op op)
{
    if (m_paletted)
        return;
    YRect area{x1, y1, x2, y2};
    YPoint from{sx, sy};
    if (ClipBlitRect(area, mask, from))
        return;
    // Both rectangles lie inside their images now: the offsets and ends fit 32 bits.
    int32_t dx = area.left - from.x;
    int32_t dy = area.top - from.y;
    int32_t lastColumn = from.x + (area.right - area.left);
    int32_t lastRow = from.y + (area.bottom - area.top);

    if (const YList<YAlphaMaskSpan>* spans = mask.GetSpans()) {
        // Only the covered runs; spans are ordered by row, so rows above the area are skipped
        // at once.
        const YAlphaMaskSpan* span = std::lower_bound(
            spans->begin(), spans->end(), from.y,
            [](const YAlphaMaskSpan& s, int32_t row) { return s.y < row; });
        for (; span != spans->end() && span->y <= lastRow; ++span) {
            int32_t first = std::max(span->first, from.x);
            int32_t last = std::min(span->last, lastColumn);
            if (first > last)
                continue;
            if constexpr (requires(YColor* pixels, const uint8_t* coverage) {
                              op.ApplyRun(pixels, coverage, int32_t{});
                          }) {
                // The covered run sector by sector, each piece at once.
                YBitmapMaskDetail::ForEachPiece(
                    *this, mask, span->y, first, last, {dx, dy},
                    [&op](YColor* to, const uint8_t* coverage, uint8_t value, int32_t count) {
                        if (coverage) {
                            op.ApplyRun(to, coverage, count);
                            return;
                        }
                        uint8_t same[16];
                        std::memset(same, value, sizeof same);
                        op.ApplyRun(to, same, count);
                    });
            } else if constexpr (requires(YColor& pixel) { op.ApplyTo(pixel, uint8_t{}); }) {
                // Glyph rows: one row pointer, and the coverage read sector by sector.
                YBitmapMaskDetail::ForEachPiece(
                    *this, mask, span->y, first, last, {dx, dy},
                    [&op](YColor* to, const uint8_t* coverage, uint8_t value, int32_t count) {
                        if (coverage) {
                            for (int32_t i = 0; i < count; ++i)
                                op.ApplyTo(to[i], coverage[i]);
                        } else {
                            for (int32_t i = 0; i < count; ++i)
                                op.ApplyTo(to[i], value);
                        }
                    });
            } else {
                for (int32_t c = first; c <= last; ++c)
                    op.Apply(*this, c + dx, span->y + dy, mask.GetCoverage(c, span->y));
            }
        }
        return;
    }
    // Without spans every pixel of the area is visited, also where the coverage is 0.
    for (int32_t y = area.top, my = from.y; y <= area.bottom; ++y, ++my)
        for (int32_t x = area.left, mx = from.x; x <= area.right; ++x, ++mx)
            op.Apply(*this, x, y, mask.GetCoverage(mx, my));
}
