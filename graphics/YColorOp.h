#pragma once
// YColorOp: how a drawing operation combines its colour with the target's, on its own so that
// every drawing interface can name the operations without the pixel arithmetic
// (graphics/YPixelOp.h).
#include <cstdint>

// Its names ("Alphablend", ...) and their parsing are in core/YEnumNames.h.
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
