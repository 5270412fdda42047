/*
 * Checks a circular Gaussian smoother against a plain double-precision periodic sum built from the
 * smoother's own taps. Setting a width fixes the radius and the kernel; Apply then filters seeded
 * noise, either by direct summation or through an FFT, and both routes must match the reference,
 * also in place. The remaining tests pin the shape of the taps, the choice of route and transform
 * size, unusable widths and empty signals.
 */
#include "editors/YCPUFeatures.h"
#include "editors/YCircularSmoother.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// dst[i] = sum of kernel[j] src[(i + j - r) mod n], in double.
std::vector<double> PeriodicReference(const YCircularSmoother& s, const std::vector<float>& src)
{
    int n = int(src.size()), r = s.GetRadius();
    std::vector<double> out(size_t(n), 0.0);
    // The second + n lifts a negative remainder into range. With n = 7, r = 300 and i = j = 0 the
    // index is -300, -300 % 7 is -6, and -6 + 7 gives 1. Adding n once before the modulo would not
    // do, because r can be many times n.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= 2 * r; ++j)
            out[size_t(i)] += double(s.GetKernel()[j]) * src[size_t((((i + j - r) % n) + n) % n)];
    return out;
}

std::vector<float> Noise(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> real(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = real(random);
    return x;
}

} // namespace

TEST(YCircularSmoother, NarrowestWidthIsTheIdentity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The side taps must be exactly zero, not just small, so that the output can be compared with
    // the input bit for bit.
    for (double w : {0.001, 0.0, -5.0, nan, inf, -inf}) {
        YCircularSmoother s;
        s.SetWidth(w);
        ASSERT_EQ(s.GetRadius(), 1) << w;
        EXPECT_EQ(s.GetKernel()[0], 0.0f) << w;
        EXPECT_EQ(s.GetKernel()[1], 1.0f) << w;
        EXPECT_EQ(s.GetKernel()[2], 0.0f) << w;
        std::vector<float> x = Noise(9, 1), y(9);
        s.Apply(y.data(), x.data(), 9, true);
        EXPECT_EQ(y, x) << w;
    }
}

TEST(YCircularSmoother, TapsAreASymmetricGaussianSummingToOne)
{
    YCircularSmoother s;
    EXPECT_EQ(s.GetRadius(), 1) << "constructed with width 1";
    for (double w : {1.0, 2.5, 7.0, 30.0, 256.0}) {
        s.SetWidth(w);
        int r = s.GetRadius();
        ASSERT_EQ(r, int(std::ceil(w)));
        const float* k = s.GetKernel();
        double sum = 0;
        for (int j = 0; j <= 2 * r; ++j) {
            sum += k[j];
            EXPECT_EQ(k[j], k[2 * r - j]) << w;
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << w;
        // The kernel sum is the total before normalising, when the centre tap is 1. So the centre
        // times the sum gives 1 again, and each side holds half of what remains.
        double side = (s.GetKernelSum() - 1) / 2;
        EXPECT_NEAR(k[r] * s.GetKernelSum(), 1.0, 1e-6);
        EXPECT_GT(side, 0.0);
        // Only for a whole width does the outermost tap lie exactly one width from the centre. At
        // 2.5 the radius is 3, so that tap lies further out and its ratio is below exp(-4).
        if (w == std::floor(w)) {
            EXPECT_NEAR(k[0] / k[r], std::exp(-4.0), 1e-6) << "outermost tap of a whole width";
        }
    }
}

TEST(YCircularSmoother, RadiusAbove30GoesThroughTheFFT)
{
    struct Case {
        double width;
        int n;
        bool allowFFT;
        int transformSize;  // 0: direct
    };
    // The transform size is the smallest power of two that holds n plus twice the radius: 194 + 62
    // = 256 just fits, 195 + 62 = 257 needs 512, and 8192 + 512 = 8704 needs 16384.
    const Case cases[] = {
        {30, 8192, true, 0},
        {31, 8192, true, 16384},
        {31, 8192, false, 0},
        {31, 100, true, 256},  // 100 + 62 -> 256
        {31, 194, true, 256},  // exactly 256
        {31, 195, true, 512},
        {256, 8192, true, 16384},
    };
    for (const Case& t : cases) {
        // A fresh smoother for each row keeps a transform size from an earlier row out of the
        // check.
        YCircularSmoother s;
        s.SetWidth(t.width);
        std::vector<float> x = Noise(t.n, 2), y(size_t(t.n));
        s.Apply(y.data(), x.data(), t.n, t.allowFFT);
        EXPECT_EQ(s.GetTransformSize(), t.transformSize) << t.width << " " << t.n;
    }
}

TEST(YCircularSmoother, DirectAndFFTPathsAgreeWithThePeriodicConvolution)
{
    struct Case {
        double width;
        int n;
    };
    // The generator's 8192 points, and periods shorter than the radius (the extension wraps
    // more than once).
    const Case cases[] = {{31, 8192}, {256, 8192}, {40, 33}, {256, 100}, {300, 7}, {64, 1}, {31, 2}};
    for (const Case& t : cases) {
        YCircularSmoother s;
        s.SetWidth(t.width);
        std::vector<float> x = Noise(t.n, unsigned(t.n)), direct(size_t(t.n)), viaFFT(size_t(t.n));
        // The direct pass runs first, so the size asserted after both calls can only come from the
        // FFT pass.
        s.Apply(direct.data(), x.data(), t.n, false);
        s.Apply(viaFFT.data(), x.data(), t.n, true);
        ASSERT_GT(s.GetTransformSize(), 0);
        std::vector<double> want = PeriodicReference(s, x);
        for (int i = 0; i < t.n; ++i) {
            ASSERT_NEAR(direct[size_t(i)], viaFFT[size_t(i)], 1e-5) << t.width << " " << t.n << " " << i;
            ASSERT_NEAR(direct[size_t(i)], want[size_t(i)], 1e-5) << t.width << " " << t.n << " " << i;
        }
        // In place, on both paths.
        for (bool fft : {false, true}) {
            // Source and destination are the same buffer here. Because the signal wraps, the last
            // outputs still need the first inputs, which a careless loop would already have
            // overwritten.
            std::vector<float> y = x;
            s.Apply(y.data(), y.data(), t.n, fft);
            for (int i = 0; i < t.n; ++i)
                ASSERT_NEAR(y[size_t(i)], want[size_t(i)], 1e-5) << "in place " << fft;
        }
    }
}

TEST(YCircularSmoother, BothKernelPathsRunWithEitherVectorPath)
{
    YCPUFeatures saved = YProcessorFeatures;
    std::vector<float> x = Noise(500, 9), bySSE(500), byLoops(500);
    for (bool sse : {true, false}) {
        YProcessorFeatures.sse = sse;
        YCircularSmoother s;
        s.SetWidth(12.5);
        s.Apply(sse ? bySSE.data() : byLoops.data(), x.data(), 500, false);
    }
    // The feature flags are global, so they go back before the assertions: a failing ASSERT_NEAR
    // returns at once and would leave SSE switched off for later tests.
    YProcessorFeatures = saved;
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR(bySSE[size_t(i)], byLoops[size_t(i)], 1e-6);
}

TEST(YCircularSmoother, HugeWidthsStopAtTheLargestRadius)
{
    YCircularSmoother s;
    // The width has to be limited along with the radius. If only the radius were, the taps would
    // be almost flat and the ratio close to 1 instead of exp(-4).
    s.SetWidth(1e12);
    EXPECT_EQ(s.GetRadius(), YCircularSmoother::kMaxRadius);
    EXPECT_NEAR(s.GetKernel()[0] / s.GetKernel()[YCircularSmoother::kMaxRadius], std::exp(-4.0), 1e-6);
}

TEST(YCircularSmoother, NothingForAnEmptySignal)
{
    YCircularSmoother s;
    s.SetWidth(40);
    // One float is all the storage there is, so a single write to the first sample shows up in the
    // final check.
    float guard = 5.0f;
    s.Apply(&guard, &guard, 0, true);
    s.Apply(&guard, &guard, -3, false);
    EXPECT_EQ(guard, 5.0f);
}
