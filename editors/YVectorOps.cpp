/*
 * Does arithmetic on float arrays, from filling and scaling to sines and complex products. The
 * scaling family returns early on an empty length, then hands the work to the SSE kernels when the
 * processor flag is set, or else runs its formula through Unrolled, in double precision and
 * rounded to float at the end. The integer conversions build on YVectorScale, and the remaining
 * routines are plain loops or a memory move.
 */
#include "editors/YVectorOps.h"

#include "editors/YCPUFeatures.h"
#include "editors/YSSEKernels.h"

#include <cmath>
#include <cstring>

namespace {

// The plain loop of the scaling family: four at a time, then the rest.
template <class F> void Unrolled(int n, F f)
{
    int i = 0;
    // With n = 10 this handles 0 to 7, and the loop below does 8 and 9.
    for (; i + 4 <= n; i += 4) {
        f(i);
        f(i + 1);
        f(i + 2);
        f(i + 3);
    }
    for (; i < n; ++i)
        f(i);
}

} // namespace

void YVectorCopy(float* dst, const float* src, int n)
{
    YSignalCopy(dst, src, n);
}

void YVectorInt16ToFloat(float* dst, const int16_t* src, int n, float scale)
{
    for (int i = 0; i < n; ++i)
        dst[i] = float(src[i]);
    YVectorScale(dst, n, scale);
}

void YVectorInt32ToFloat(float* dst, const int32_t* src, int n, float scale)
{
    // A float holds 24 significant bits, so larger integers may be rounded here: 16777217 becomes
    // 16777216.
    for (int i = 0; i < n; ++i)
        dst[i] = float(src[i]);
    YVectorScale(dst, n, scale);
}

void YVectorScale(float* dst, int n, float gain)
{
    if (n <= 0)
        return;
    if (YProcessorFeatures.sse)
        return YSSEKernels::Scale(dst, n, gain);
    Unrolled(n, [&](int i) { dst[i] = float(double(dst[i]) * gain); });
}

void YVectorScaledCopy(float* dst, const float* src, int n, float gain)
{
    if (n <= 0)
        return;
    if (YProcessorFeatures.sse)
        return YSSEKernels::ScaledCopy(dst, src, n, gain);
    Unrolled(n, [&](int i) { dst[i] = float(double(src[i]) * gain); });
}

void YVectorAddScaled(float* dst, const float* src, int n, float gain)
{
    if (n <= 0)
        return;
    if (YProcessorFeatures.sse)
        return YSSEKernels::AddScaled(dst, src, n, gain);
    Unrolled(n, [&](int i) { dst[i] = float(double(src[i]) * gain + dst[i]); });
}

void YVectorMix2(float* dst, const float* a, float ga, const float* b, float gb, int n)
{
    if (n <= 0)
        return;
    if (YProcessorFeatures.sse)
        return YSSEKernels::Mix2(dst, a, ga, b, gb, n);
    Unrolled(n, [&](int i) { dst[i] = float(double(a[i]) * ga + double(b[i]) * gb); });
}

void YSignalFill(float* dst, int n, float value)
{
    for (int i = 0; i < n; ++i)
        dst[i] = value;
}

void YSignalZero(float* dst, int n)
{
    YSignalFill(dst, n, 0.0f);
}

void YSignalCopy(float* dst, const float* src, int n)
{
    // memmove allows the two ranges to overlap. The test keeps a negative n from turning into a
    // huge size_t.
    if (n > 0)
        std::memmove(dst, src, size_t(n) * sizeof(float));
}

void YSignalOffset(float* dst, int n, float offset)
{
    for (int i = 0; i < n; ++i)
        dst[i] += offset;
}

void YSignalMinMax(const float* src, int n, float* minimum, float* maximum)
{
    // An empty table reports 0 for both.
    float lo = 0.0f, hi = 0.0f;
    if (n > 0) {
        lo = hi = src[0];
        for (int i = 1; i < n; ++i) {
            lo = src[i] < lo ? src[i] : lo;
            hi = src[i] > hi ? src[i] : hi;
        }
    }
    *minimum = lo;
    *maximum = hi;
}

void YSignalSin(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::sin(src[i]);
}

void YSignalCos(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::cos(src[i]);
}

void YSignalComplexMultiply(float* dst, const float* a, const float* b, int n)
{
    for (int k = 0; k < n; ++k) {
        // All four parts are read before dst is written, so dst may be a or b itself. Pairs are
        // real, imaginary: (1 + 2i)(3 + 4i) gives -5 and 10.
        float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        dst[2 * k] = ar * br - ai * bi;
        dst[2 * k + 1] = ar * bi + ai * br;
    }
}
