#pragma once
// YColor: the 4-byte colour of pixels, palettes and styles; bytes B, G, R, A, alpha 255 opaque.
#include <cstdint>

class YString;

struct YColor {
    uint8_t B;
    uint8_t G;
    uint8_t R;
    uint8_t A;

    // Defined with the colour operations in graphics (graphics/YColorOps.h has the details).
    YColor GetContrastColor() const noexcept;
    void ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const noexcept;
    void FromHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept;
    YString ToText() const;

    friend bool operator==(const YColor&, const YColor&) = default;
};

static_assert(sizeof(YColor) == 4, "pixels and palette entries are 4 bytes");
