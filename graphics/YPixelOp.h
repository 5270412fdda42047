#pragma once
// YColorOp, how a drawn pixel combines with the pixel below it, and YPixelOp<Op>, the per-pixel
// arithmetic of one operation, built into the inner loop of every raster routine of YBitmap.
#include "core/YColor.h"

#include <cstdint>

enum class YColorOp : int32_t {
    None = 0,
    Alphablend = 1,
    Modulate = 2,
    Copy = 3,
    Overlay = 4,
    Color = 5,
    Invert = 6,
    Add = 7,
    Subtract = 8,
    Lighten = 9,
    Darken = 10,
    Difference = 11,
    IncContrast = 12,
    DecContrast = 13,
    LightenByContrast = 14,
    DarkenByContrast = 15,
    AddAndOverflow = 16,
};

// The operator of one operation: holds the operator colour (the drawing colour, or in the source
// form of blits only its alpha byte, the blit's alpha). Each operation specialises it.
template <YColorOp Op> struct YPixelOp;

// Copy replaces the pixel: colour channels copied, alpha = the weight
// w = (amount * (C.A + 1)) >> 8, which at amount 255 is C's own alpha.
template <> struct YPixelOp<YColorOp::Copy> {
    YColor color;

    // Source form: source pixel c at the blit's alpha.
    void Apply(YColor& target, YColor c) const noexcept
    {
        target = {c.B, c.G, c.R, uint8_t((uint32_t(color.A) * (uint32_t(c.A) + 1)) >> 8)};
    }
};
