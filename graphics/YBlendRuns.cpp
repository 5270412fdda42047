#include "graphics/YBlendRuns.h"

#include "graphics/YPixelOp.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Blend = YPixelOp<YColorOp::Alphablend>;

#if defined(__SSE2__)

// Four pixels d blended with c at the weights w (one per 32-bit lane, 0..255): in 16-bit lanes
// c * w + d * (255 - w) stays below 2^16, so the shift gives each channel as YBlendByte does.
// The alpha bytes of d stay.
inline __m128i Blend4(__m128i d, __m128i c, __m128i w) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i w16 = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    const __m128i wLow = _mm_unpacklo_epi32(w16, w16), wHigh = _mm_unpackhi_epi32(w16, w16);
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), wLow),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, wLow))),
        8);
    const __m128i high = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), wHigh),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, wHigh))),
        8);
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(alpha, _mm_packus_epi16(low, high)),
                        _mm_and_si128(alpha, d));
}

// (a * f) >> 8 in each 32-bit lane, for a and f below 2^16 with a product below 2^16 too.
inline __m128i Weight(__m128i a, __m128i f) noexcept
{
    return _mm_srli_epi32(_mm_mullo_epi16(a, f), 8);
}

#endif

} // namespace

void YBlendSourceRun(YColor* pixels, const YColor* source, int32_t count, uint8_t alpha) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    // alpha * (source alpha + 1) is at most 255 * 256: one 16-bit product per lane.
    const __m128i factor = _mm_set1_epi32(alpha);
    const __m128i one = _mm_set1_epi32(1);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i w = Weight(_mm_add_epi32(_mm_srli_epi32(s, 24), one), factor);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), Blend4(d, s, w));
    }
#endif
    const Blend blend{YColor{0, 0, 0, alpha}};
    for (; i < count; ++i)
        blend.ApplyTo(pixels[i], source[i]);
}

void YBlendColorRun(YColor* pixels, const uint8_t* coverage, int32_t count, YColor color) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    uint32_t bits;
    std::memcpy(&bits, &color, sizeof bits);
    const __m128i c = _mm_set1_epi32(int32_t(bits));
    const __m128i factor = _mm_set1_epi32(int32_t(color.A) + 1);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, coverage + i, sizeof four);
        const __m128i a =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(four)), zero), zero);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), Blend4(d, c, Weight(a, factor)));
    }
#endif
    const Blend blend{color};
    for (; i < count; ++i)
        blend.ApplyTo(pixels[i], coverage[i]);
}
