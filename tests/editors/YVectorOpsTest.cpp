/*
 * Checks the vector routines on their SSE and plain paths, the processor flags that choose between
 * them, and the simple signal loops. ForcedSSE sets the global flag for one scope, and the same
 * inputs then go through both paths. Results are compared with values computed in double: scaling
 * must match exactly, while sums on the plain path may be one float step off. Framed arrays catch
 * writes outside the n elements.
 */
#include "editors/YCPUFeatures.h"
#include "editors/YVectorOps.h"
#include "tests/editors/YFramedArray.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// Forces the SSE flag for one scope, so both paths run whatever the machine.
class ForcedSSE {
public:
    // The initialiser saves the whole flag set before the body changes it. The destructor also
    // runs when a failed ASSERT leaves the test early, so later tests see the real flags.
    explicit ForcedSSE(bool on) : m_saved(YProcessorFeatures) { YProcessorFeatures.sse = on; }
    ~ForcedSSE() { YProcessorFeatures = m_saved; }

private:
    YCPUFeatures m_saved;
};

// Within one unit in the last place of the float nearest to the exact value.
bool WithinOneUlp(float got, double exact)
{
    // Accepts the rounded value and its two neighbours, which covers a sum rounded once as well as
    // one rounded after each step. NaN equals none of them and fails.
    float nearest = float(exact);
    return got == nearest || got == std::nextafter(nearest, INFINITY) ||
           got == std::nextafter(nearest, -INFINITY);
}

} // namespace

TEST(YCPUFeatures, FlagsAreTheBitsOfFunctionOne)
{
    // Detection overwrites the global flags. The checks are EXPECTs, which do not leave the test,
    // so the restore at the end is reached.
    YCPUFeatures saved = YProcessorFeatures;
    YDetectCPUFeatures();
    uint32_t ecx = YCPUIDECX(), edx = YCPUIDEDX();
    EXPECT_EQ(YProcessorFeatures.sse, (edx >> 25) & 1);
    EXPECT_EQ(YProcessorFeatures.sse2, (edx >> 26) & 1);
    EXPECT_EQ(YProcessorFeatures.sse3, ecx & 1);
    EXPECT_EQ(YProcessorFeatures.ssse3, (ecx >> 9) & 1);
    EXPECT_EQ(YProcessorFeatures.sse41, (ecx >> 19) & 1);
    EXPECT_EQ(YProcessorFeatures.sse42, (ecx >> 20) & 1);
#if defined(__x86_64__)
    EXPECT_EQ(YProcessorFeatures.sse, 1) << "every 64-bit x86 processor has SSE and SSE2";
    EXPECT_EQ(YProcessorFeatures.sse2, 1);
#endif
    YProcessorFeatures = saved;
}

TEST(YVectorFrontEnds, BothPathsAtEveryLengthAndAlignment)
{
    const float gain = -0.7f, gb = 1.9f;
    // A fixed seed repeats the same inputs on each run.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> real(-3.0f, 3.0f);
    for (bool sse : {false, true}) {
        ForcedSSE forced(sse);
        for (int n : kFramedArrayLengths) {
            for (int off = 0; off < 16; ++off) {
                // The low and high two bits of off give each pair of offsets from 0 to 3: off = 6
                // gives o1 = 2 and o2 = 1, and b starts at 3. Sources and targets thus meet both
                // equally and differently aligned.
                int o1 = off & 3, o2 = off >> 2;
                YFramedArray<float> scale(n, o1), copy(n, o2), add(n, o1), mix(n, o2), a(n, o2),
                    b(n, (o1 + o2) & 3);
                for (int i = 0; i < n; ++i) {
                    scale[i] = real(random);
                    add[i] = real(random);
                    a[i] = real(random);
                    b[i] = real(random);
                    copy[i] = mix[i] = 0;
                }
                // Scaling and adding work in place, so the expected values need the inputs from
                // before the calls.
                std::vector<float> scaleBefore = scale.Values(), addBefore = add.Values();
                YVectorScale(scale.data(), n, gain);
                YVectorScaledCopy(copy.data(), a.data(), n, gain);
                YVectorAddScaled(add.data(), a.data(), n, gain);
                YVectorMix2(mix.data(), a.data(), gain, b.data(), gb, n);
                for (int i = 0; i < n; ++i) {
                    // The product of two floats fits a double exactly (24 + 24 bits of at most
                    // 53), so float(x * gain) is rounded once and both paths must hit it.
                    double x = a[i], y = b[i];
                    double sum = x * gain + addBefore[size_t(i)];
                    double blend = x * gain + y * gb;
                    ASSERT_EQ(scale[i], float(double(scaleBefore[size_t(i)]) * gain)) << sse << n;
                    ASSERT_EQ(copy[i], float(x * gain)) << sse << n;
                    if (sse) {
                        // Rounded after each operation.
                        ASSERT_EQ(add[i], a[i] * gain + addBefore[size_t(i)]) << n << " " << i;
                        ASSERT_EQ(mix[i], a[i] * gain + b[i] * gb) << n << " " << i;
                    } else {
                        // This path may keep more precision between the product and the sum, so a
                        // neighbouring float is accepted.
                        ASSERT_TRUE(WithinOneUlp(add[i], sum)) << n << " " << i;
                        ASSERT_TRUE(WithinOneUlp(mix[i], blend)) << n << " " << i;
                    }
                }
                ASSERT_TRUE(scale.FrameIntact() && copy.FrameIntact() && add.FrameIntact() &&
                            mix.FrameIntact() && a.FrameIntact() && b.FrameIntact());
            }
        }
    }
}

TEST(YVectorFrontEnds, CopiesAndIntegerConversionsScale)
{
    for (bool sse : {false, true}) {
        ForcedSSE forced(sse);
        // Five elements are one group of four and a remainder of one, with both extremes of the
        // type included.
        const int16_t s16[5] = {-32768, -1, 0, 1, 32767};
        const int32_t s32[5] = {INT32_MIN, -3, 0, 5, INT32_MAX};
        YFramedArray<float> d16(5, 1), d32(5, 2), copy(5, 3);
        YVectorInt16ToFloat(d16.data(), s16, 5, 1.0f / 32768);
        YVectorInt32ToFloat(d32.data(), s32, 5, 0.5f);
        YVectorCopy(copy.data(), d16.data(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(d16[i], s16[i] / 32768.0f);
            // INT32_MAX becomes 2147483648 as a float, so its half is exactly 1073741824.
            EXPECT_EQ(d32[i], float(s32[i]) * 0.5f);
            EXPECT_EQ(copy[i], d16[i]);
        }
        EXPECT_TRUE(d16.FrameIntact() && d32.FrameIntact() && copy.FrameIntact());
    }
}

TEST(YSignalOps, PlainLoops)
{
    float data[6] = {3, -1, 4, -1, 5, -9};
    float lo = 1, hi = 1;
    YSignalMinMax(data, 6, &lo, &hi);
    EXPECT_EQ(lo, -9);
    EXPECT_EQ(hi, 5);
    // An empty range writes 0 to both results instead of leaving the -9 and 5 from the call
    // before.
    YSignalMinMax(data, 0, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    YSignalOffset(data, 2, 0.5f);
    EXPECT_EQ(data[0], 3.5f);
    EXPECT_EQ(data[2], 4.0f) << "only n elements";
    // Fill covers elements 0 to 2 and zero covers 3 and 4; the -9 at the end shows that neither
    // goes further.
    YSignalFill(data, 3, 7.0f);
    YSignalZero(data + 3, 2);
    const float filled[6] = {7, 7, 7, 0, 0, -9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data[i], filled[i]);
    const float angles[3] = {0.0f, 1.0f, -2.5f};
    float s[3], c[3];
    YSignalSin(s, angles, 3);
    YSignalCos(c, angles, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s[i], std::sin(double(angles[i])), 1e-7);
        EXPECT_NEAR(c[i], std::cos(double(angles[i])), 1e-7);
    }
    // In place, as the smoother multiplies its spectrum.
    float z[4] = {1, 2, 3, -4};
    // The count is in complex numbers, stored as real and imaginary pairs. In place, the old real
    // part must be held back: using the new -2 for z[1] would give -2 instead of 1.
    const float w[4] = {0, 1, 2, 0.5f};
    YSignalComplexMultiply(z, z, w, 2);
    EXPECT_EQ(z[0], -2);  // (1 + 2i) i
    EXPECT_EQ(z[1], 1);
    EXPECT_EQ(z[2], 8);  // (3 - 4i)(2 + 0.5i)
    EXPECT_EQ(z[3], -6.5f);
}
