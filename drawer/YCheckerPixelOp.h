#pragma once
// YCheckerPixelOp: the two-colour operator of dotted focus lines. Pixels whose x + y is even take
// the first colour, odd ones the second, each blended by its own alpha; the coverage a raster
// routine passes is ignored.
#include "core/YColor.h"
#include "graphics/YBitmap.h"
#include "graphics/YPixelOp.h"

#include <cstddef>
#include <cstdint>

struct YCheckerPixelOp {
    YColor even;
    YColor odd;

    void Apply(YBitmap& target, int32_t x, int32_t y, uint8_t) const noexcept
    {
        const YColor& p = ((uint32_t(x) + uint32_t(y)) & 1) ? odd : even;
        YColor& d = target.GetPixels()[size_t(y) * size_t(target.GetWidth()) + size_t(x)];
        d = {YBlendByte(p.B, d.B, p.A), YBlendByte(p.G, d.G, p.A), YBlendByte(p.R, d.R, p.A), d.A};
    }
};
