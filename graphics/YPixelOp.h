#pragma once
// YPixelOp<Op>, the per-pixel arithmetic of one colour operation, built into the inner loop of
// every raster routine of YBitmap.
#include "core/YColor.h"
#include "graphics/YBitmap.h"
#include "graphics/YBlendRuns.h"
#include "graphics/YColorOp.h"
#include "graphics/YColorOps.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

// Calls X(name) for every operation from Alphablend to AddAndOverflow, for code that must name
// each one (the dispatch switch, benchmarks).
#define Y_FOR_EACH_COLOR_OP(X)                                                                   \
    X(Alphablend) X(Modulate) X(Copy) X(Overlay) X(Color) X(Invert) X(Add) X(Subtract)           \
    X(Lighten) X(Darken) X(Difference) X(IncContrast) X(DecContrast) X(LightenByContrast)        \
    X(DarkenByContrast) X(AddAndOverflow)

// (v * w + d * (255 - w)) >> 8: the weights add up to 255 and the divisor is 256, so an opaque
// blend of 255 gives 254 and weight 0 turns 200 into 199. Nothing is rounded.
constexpr uint8_t YBlendByte(int32_t v, int32_t d, int32_t w) noexcept
{
    return uint8_t((v * w + d * (255 - w)) >> 8);
}

// The operator of one of the operations Alphablend ... AddAndOverflow (None has none). It holds
// one colour and comes in two forms sharing every formula:
// - colour form (shapes, fills, lines, text, masks): the colour is drawn at a coverage 0..255;
// - source form (blits): a source pixel is drawn; only the alpha byte of the held colour is used,
//   as the blit's alpha.
// Either way the weight is w = (amount * (applied alpha + 1)) >> 8. Callers have clipped (x, y)
// into the target's clip rectangle; the target is a 32-bit bitmap.
template <YColorOp Op> struct YPixelOp {
    static_assert(int32_t(Op) >= 1 && int32_t(Op) <= 16, "None has no pixel operator");
    static constexpr YColorOp kOp = Op;

    YColor color;

    void Apply(YBitmap& target, int32_t x, int32_t y, uint8_t coverage) const noexcept
    {
        ApplyTo(PixelAt(target, x, y), coverage);
    }

    void Apply(YBitmap& target, int32_t x, int32_t y, YColor source) const noexcept
    {
        ApplyTo(PixelAt(target, x, y), source);
    }

    // The same on a pixel the caller has found: routines that walk a row keep a pointer.
    void ApplyTo(YColor& pixel, uint8_t coverage) const noexcept
    {
        pixel = Combine(pixel, color, (int32_t(coverage) * (int32_t(color.A) + 1)) >> 8);
    }

    void ApplyTo(YColor& pixel, YColor source) const noexcept
    {
        pixel = Combine(pixel, source, (int32_t(color.A) * (int32_t(source.A) + 1)) >> 8);
    }

    // Whole runs of the alpha blend at once (YBlendRuns.h): raster routines use them where
    // they have a row of source pixels or coverage values.
    void ApplyRun(YColor* pixels, const YColor* source, int32_t count) const noexcept
        requires(Op == YColorOp::Alphablend)
    {
        YBlendSourceRun(pixels, source, count, color.A);
    }
    void ApplyRun(YColor* pixels, const uint8_t* coverage, int32_t count) const noexcept
        requires(Op == YColorOp::Alphablend)
    {
        YBlendColorRun(pixels, coverage, count, color);
    }

    // The new value of pixel d when colour c is applied at weight w (0..255).
    static YColor Combine(YColor d, YColor c, int32_t w) noexcept;

private:
    static YColor& PixelAt(YBitmap& target, int32_t x, int32_t y) noexcept
    {
        return target.GetPixels()[size_t(y) * size_t(target.GetWidth()) + size_t(x)];
    }
};

namespace YPixelOpDetail {

// Each colour channel through f(d, c); alpha as given.
template <class F> YColor EachChannel(YColor d, YColor c, uint8_t alpha, F f) noexcept
{
    return {uint8_t(f(int32_t(d.B), int32_t(c.B))), uint8_t(f(int32_t(d.G), int32_t(c.G))),
            uint8_t(f(int32_t(d.R), int32_t(c.R))), alpha};
}

// Lighten and Darken: the largest channel becomes v, the others keep their proportion to it;
// a black pixel turns grey at v.
inline YColor ScaleToBrightest(YColor d, int32_t brightest, int32_t v) noexcept
{
    if (brightest == 0)
        return {uint8_t(v), uint8_t(v), uint8_t(v), d.A};
    return {uint8_t(d.B * v / brightest), uint8_t(d.G * v / brightest),
            uint8_t(d.R * v / brightest), d.A};
}

inline int32_t Brightest(YColor c) noexcept { return std::max({c.B, c.G, c.R}); }

} // namespace YPixelOpDetail

template <YColorOp Op>
YColor YPixelOp<Op>::Combine(YColor d, YColor c, [[maybe_unused]] int32_t w) noexcept
{
    using namespace YPixelOpDetail;
    // The blend of value(d, c) into each channel.
    [[maybe_unused]] auto blendOf = [w](auto value) {
        return [w, value](int32_t dc, int32_t cc) { return YBlendByte(value(dc, cc), dc, w); };
    };
    if constexpr (Op == YColorOp::Alphablend) {
        if constexpr (std::endian::native == std::endian::little) {
            // Two channels per multiplication: each 16-bit lane holds at most 255 * 255, so no
            // carry crosses into the next and every channel comes out as YBlendByte gives it.
            const uint32_t dv = std::bit_cast<uint32_t>(d), cv = std::bit_cast<uint32_t>(c);
            const uint32_t cw = uint32_t(w), dw = 255 - cw;
            const uint32_t br = (((cv & 0x00FF00FFu) * cw + (dv & 0x00FF00FFu) * dw) >> 8) &
                                0x00FF00FFu;
            const uint32_t g = (((cv & 0x0000FF00u) * cw + (dv & 0x0000FF00u) * dw) >> 8) &
                               0x0000FF00u;
            return std::bit_cast<YColor>(br | g | (dv & 0xFF000000u));
        } else {
            return EachChannel(d, c, d.A, blendOf([](int32_t, int32_t cc) { return cc; }));
        }
    } else if constexpr (Op == YColorOp::Modulate) {
        return EachChannel(d, c, d.A,
                           blendOf([](int32_t dc, int32_t cc) { return (cc * (dc + 1)) >> 8; }));
    } else if constexpr (Op == YColorOp::Copy) {
        return {c.B, c.G, c.R, uint8_t(w)};
    } else if constexpr (Op == YColorOp::Overlay) {
        // A transparent pixel takes the colour; others blend and gather alpha.
        if (d.A == 0)
            return {c.B, c.G, c.R, uint8_t(w)};
        return EachChannel(d, c, uint8_t(std::min(int32_t(d.A) + w, 255)),
                           blendOf([](int32_t, int32_t cc) { return cc; }));
    } else if constexpr (Op == YColorOp::Color) {
        uint8_t hue, saturation, value, unused;
        YColorToHSV(c, hue, unused, unused);
        YColorToHSV(d, unused, saturation, value);
        YColor n = d;
        YColorFromHSV(n, hue, saturation, value);
        return EachChannel(d, n, d.A, blendOf([](int32_t, int32_t nc) { return nc; }));
    } else if constexpr (Op == YColorOp::Invert) {
        return EachChannel(d, c, d.A, blendOf([](int32_t dc, int32_t) { return 255 - dc; }));
    } else if constexpr (Op == YColorOp::Add) {
        return EachChannel(d, c, d.A, [w](int32_t dc, int32_t cc) {
            return std::min(dc + (((cc + 1) * w) >> 8), 255);
        });
    } else if constexpr (Op == YColorOp::Subtract) {
        return EachChannel(d, c, d.A, [w](int32_t dc, int32_t cc) {
            return std::max(dc - (((cc + 1) * w) >> 8), 0);
        });
    } else if constexpr (Op == YColorOp::Lighten) {
        int32_t brightest = Brightest(d);
        int32_t v = std::min(brightest + (((Brightest(c) + 1) * w) >> 8), 255);
        return ScaleToBrightest(d, brightest, v);
    } else if constexpr (Op == YColorOp::Darken) {
        int32_t brightest = Brightest(d);
        int32_t v = std::max(brightest - (((256 - Brightest(c)) * w) >> 8), 0);
        return ScaleToBrightest(d, brightest, v);
    } else if constexpr (Op == YColorOp::Difference) {
        return EachChannel(d, c, d.A,
                           blendOf([](int32_t dc, int32_t cc) { return std::max(cc - dc, 0); }));
    } else if constexpr (Op == YColorOp::IncContrast) {
        // The distance from 127 stretched by (4335 - 16c) / 255: 17 for c = 0 down to 1 for 255.
        return EachChannel(d, c, d.A, blendOf([](int32_t dc, int32_t cc) {
                               return std::clamp(127 + ((4335 - 16 * cc) * (dc - 127)) / 255, 0,
                                                 255);
                           }));
    } else if constexpr (Op == YColorOp::DecContrast) {
        return EachChannel(d, c, d.A, blendOf([](int32_t dc, int32_t cc) {
                               return std::clamp(127 + (cc * (dc - 127)) / 255, 0, 255);
                           }));
    } else if constexpr (Op == YColorOp::LightenByContrast) {
        return EachChannel(d, c, d.A, [w](int32_t dc, int32_t cc) {
            int32_t e = ((cc + 1) * w) >> 8;
            return e == 255 ? 255 : std::min(dc * 255 / (255 - e), 255);
        });
    } else if constexpr (Op == YColorOp::DarkenByContrast) {
        return EachChannel(d, c, d.A, [w](int32_t dc, int32_t cc) {
            int32_t e = ((256 - cc) * w) >> 8;
            return e == 255 ? 0 : std::clamp((dc - e) * 255 / (255 - e), 0, 255);
        });
    } else {
        static_assert(Op == YColorOp::AddAndOverflow);
        // Adds in full wherever it is applied: coverage and alpha do not count.
        return {uint8_t(d.B + c.B), uint8_t(d.G + c.G), uint8_t(d.R + c.R), d.A};
    }
}
