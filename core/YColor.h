#pragma once
// YColor: the 4-byte colour of pixels, palettes and styles; bytes B, G, R, A, alpha 255 opaque.
#include <cstdint>

struct YColor {
    uint8_t B;
    uint8_t G;
    uint8_t R;
    uint8_t A;

    friend bool operator==(const YColor&, const YColor&) = default;
};

static_assert(sizeof(YColor) == 4, "pixels and palette entries are 4 bytes");
