#pragma once
// Alpha blending of whole runs of pixels: the per-pixel formula of YPixelOp<Alphablend> four
// pixels at a time where the processor has SSE2, so text, icons and other blended pictures cost
// a fraction of the pixel-by-pixel loop. Every pixel comes out exactly as that formula gives it.
#include "core/YColor.h"

#include <cstdint>

// pixels[i] takes source[i] at weight (alpha * (source[i].A + 1)) >> 8; the alpha bytes of
// pixels stay. The runs may not overlap unless they are the same.
void YBlendSourceRun(YColor* pixels, const YColor* source, int32_t count, uint8_t alpha) noexcept;

// pixels[i] takes color at weight (coverage[i] * (color.A + 1)) >> 8; the alpha bytes of pixels
// stay. A coverage of 0 blends too (weight 0 still takes 1/256 off), as the formula does.
void YBlendColorRun(YColor* pixels, const uint8_t* coverage, int32_t count, YColor color) noexcept;
