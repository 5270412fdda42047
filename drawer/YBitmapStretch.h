#pragma once
// The stretched copies of YBitmap that repeat one axis: stretched across and repeated downwards
// (StretchBltH), stretched downwards and repeated across (StretchBltV). The stretched axis is
// clipped and sampled exactly as in the stretched copy. Include this header where one of them is
// instantiated.
#include "graphics/YBitmap.h"
#include "graphics/YBitmapRaster.h"

#include <cstdint>

// One repeated axis after clipping: the destination's first and last pixel, the band of source
// rows (columns) bandFirst ... bandLast, and the band row (column) that lands on first.
struct YRepeatAxis {
    int32_t first, last;
    int32_t bandFirst, bandLast;
    int32_t firstBand;
};

// Clips one repeated axis: the band s1 ... s2 of a source count pixels long is repeated over the
// destination first ... last from first itself, which is clipped to clipFirst ... clipLast, so
// clipping never shifts the pattern. The band is cut to the source. False when nothing is drawn:
// a reversed range, an empty source, or a band or destination left empty.
bool YClipRepeatAxis(int32_t clipFirst, int32_t clipLast, int32_t count, int32_t first,
                     int32_t last, int32_t s1, int32_t s2, YRepeatAxis& axis) noexcept;

// The band position following at, wrapping around.
inline int32_t YNextInBand(const YRepeatAxis& axis, int32_t at) noexcept
{
    return at == axis.bandLast ? axis.bandFirst : at + 1;
}

// Rows stretched across and repeated downwards: every sample row is a whole source row.
template <class Op, class Pixels>
void YStretchAcrossRows(YBitmap& target, const YStretchAxis& across, const YRepeatAxis& down,
                        const Pixels& at, int32_t sourceWidth, int32_t sourceHeight,
                        Op op) noexcept
{
    int32_t row = down.firstBand;
    for (int32_t y = down.first; y <= down.last; ++y, row = YNextInBand(down, row)) {
        for (int32_t x = across.first, i = 0; x <= across.last; ++x, ++i) {
            float sx = float(double(across.start) + double(i) * double(across.step));
            op.Apply(target, x, y, YSampleBilinear(at, sourceWidth, sourceHeight, sx, float(row)));
        }
    }
}

// Columns stretched downwards and repeated across: every sample column is a whole source column.
template <class Op, class Pixels>
void YStretchDownRows(YBitmap& target, const YRepeatAxis& across, const YStretchAxis& down,
                      const Pixels& at, int32_t sourceWidth, int32_t sourceHeight,
                      Op op) noexcept
{
    for (int32_t y = down.first, j = 0; y <= down.last; ++y, ++j) {
        float sy = float(double(down.start) + double(j) * double(down.step));
        int32_t column = across.firstBand;
        for (int32_t x = across.first; x <= across.last; ++x, column = YNextInBand(across, column))
            op.Apply(target, x, y,
                     YSampleBilinear(at, sourceWidth, sourceHeight, float(column), sy));
    }
}

template <class Op>
void YBitmap::StretchBltH(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                          float sx1, int32_t sy1, float sx2, int32_t sy2, Op op)
{
    if (m_paletted)
        return;
    YStretchAxis across;
    YRepeatAxis down;
    if (!YClipStretchAxis(m_clip.left, m_clip.right, source.m_width, x1, x2, sx1, sx2, across) ||
        !YClipRepeatAxis(m_clip.top, m_clip.bottom, source.m_height, y1, y2, sy1, sy2, down))
        return;
    if (source.m_paletted)
        YStretchAcrossRows(
            *this, across, down,
            YPalettedPixels{source.GetPalette(), source.GetIndices(), source.m_width},
            source.m_width, source.m_height, op);
    else
        YStretchAcrossRows(*this, across, down, YDirectPixels{source.GetPixels(), source.m_width},
                           source.m_width, source.m_height, op);
}

template <class Op>
void YBitmap::StretchBltV(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                          int32_t sx1, float sy1, int32_t sx2, float sy2, Op op)
{
    if (m_paletted)
        return;
    YRepeatAxis across;
    YStretchAxis down;
    if (!YClipRepeatAxis(m_clip.left, m_clip.right, source.m_width, x1, x2, sx1, sx2, across) ||
        !YClipStretchAxis(m_clip.top, m_clip.bottom, source.m_height, y1, y2, sy1, sy2, down))
        return;
    if (source.m_paletted)
        YStretchDownRows(*this, across, down,
                         YPalettedPixels{source.GetPalette(), source.GetIndices(), source.m_width},
                         source.m_width, source.m_height, op);
    else
        YStretchDownRows(*this, across, down, YDirectPixels{source.GetPixels(), source.m_width},
                         source.m_width, source.m_height, op);
}
