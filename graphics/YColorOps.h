#pragma once
// Operations of the colour record YColor: hue, saturation and value both ways, the text form,
// the contrast colour for text and the GDI colour value. Every rounding step is fixed: styles and
// the colour editors depend on these exact values.
#include "core/YColor.h"
#include "core/YString.h"

#include <cstdint>

// Hue 0..255 for the whole circle (0 red, 85 green, 170 blue), saturation 0..255, value = the
// largest channel. A grey has hue and saturation 0.
void YColorToHSV(YColor color, uint8_t& hue, uint8_t& saturation, uint8_t& value) noexcept;
// Sets B, G and R from hue, saturation and value; alpha is left as it is. Round trips are not
// exact (pure green comes back as 1, 255, 0).
void YColorFromHSV(YColor& color, uint8_t hue, uint8_t saturation, uint8_t value) noexcept;
// Opaque black or opaque white, whichever reads better on the colour; its alpha does not count.
YColor YColorGetContrastColor(YColor color) noexcept;
// Eight upper-case hexadecimal digits RRGGBBAA (the reverse of YColorFromHexText).
YString YColorToText(YColor color);
// 0x00BBGGRR: red in the low byte, alpha dropped.
uint32_t YColorToGDI(YColor color) noexcept;
