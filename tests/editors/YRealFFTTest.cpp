#include "editors/YRealFFT.h"
#include "tests/support/YTestException.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <numbers>
#include <random>
#include <vector>

// Counts allocations, so a test can tell that a call made none. The replacements pair malloc
// with free, which the compiler cannot see through the inlined operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
// The nothrow forms too (the lists allocate with them), or their blocks reach the free below
// from the sanitizer's own allocator.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

// The naive DFT in double, packed as R0, R(N/2), R1, I1, ...
std::vector<double> PackedDFT(const std::vector<float>& x)
{
    size_t n = x.size();
    std::vector<double> out(n), cosine(n), sine(n);
    for (size_t t = 0; t < n; ++t) {
        cosine[t] = std::cos(2 * std::numbers::pi * double(t) / double(n));
        sine[t] = -std::sin(2 * std::numbers::pi * double(t) / double(n));
    }
    for (size_t k = 0; k <= n / 2; ++k) {
        double re = 0, im = 0;
        for (size_t t = 0, at = 0; t < n; ++t, at = (at + k) & (n - 1)) {
            re += x[t] * cosine[at];
            im += x[t] * sine[at];
        }
        if (k == 0) {
            out[0] = re;
        } else if (k == n / 2) {
            out[1] = re;
        } else {
            out[2 * k] = re;
            out[2 * k + 1] = im;
        }
    }
    if (n == 1)
        out.resize(1);
    return out;
}

} // namespace

TEST(YRealFFT, MatchesTheNaiveDFTAtEveryPowerOfTwo)
{
    std::mt19937 random(145);
    std::uniform_real_distribution<float> real(-1.0f, 1.0f);
    for (int n = 2; n <= 16384; n *= 2) {
        YRealFFT fft;
        fft.SetSize(n);
        EXPECT_EQ(fft.GetSize(), n);
        EXPECT_EQ(1 << fft.GetOrder(), n);
        for (int input = 0; input < 3; ++input) {
            std::vector<float> x(size_t(n), 0.0f);
            if (input == 0)
                x[0] = 1;  // impulse at the start: a flat spectrum
            else if (input == 1)
                x[size_t(n / 2 - 1)] = 1;  // impulse elsewhere: every phase
            else
                for (float& v : x)
                    v = real(random);
            std::vector<double> want = PackedDFT(x);
            std::vector<float> data = x;
            fft.ForwardTransform(data.data());
            double largest = 0;
            for (double v : want)
                largest = std::max(largest, std::fabs(v));
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(data[size_t(i)], want[size_t(i)], 1e-5 * largest)
                    << "n=" << n << " input " << input << " [" << i << "]";
            // Back again: n times the input, and the input once normalised.
            fft.normalize = true;
            fft.InverseTransform(data.data());
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(data[size_t(i)], x[size_t(i)], 1e-5) << "n=" << n << " [" << i << "]";
            fft.normalize = false;
        }
    }
}

TEST(YRealFFT, InverseScalesByGainAndNormaliseFlag)
{
    // The spectrum of 1, 2, 3, 4: R0 = 10, R2 = -2, R1 = -2, I1 = 2.
    struct Case {
        bool normalize;
        float gain;
        float factor;  // of the input 1, 2, 3, 4
    };
    const Case cases[] = {
        {false, 1.0f, 4.0f},  // gain 1 without the flag: not scaled
        {true, 1.0f, 1.0f},
        {true, 2.0f, 2.0f},
        {false, 0.5f, 2.0f},
        {true, 4.0f, 4.0f},  // a factor of 1 after all
    };
    for (const Case& t : cases) {
        YRealFFT fft;
        fft.SetSize(4);
        fft.normalize = t.normalize;
        fft.gain = t.gain;
        float data[4] = {1, 2, 3, 4};
        fft.ForwardTransform(data);
        EXPECT_EQ(data[0], 10);
        EXPECT_EQ(data[1], -2);
        EXPECT_EQ(data[2], -2);
        EXPECT_EQ(data[3], 2);
        fft.InverseTransform(data);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(data[i], (i + 1) * t.factor) << t.normalize << " " << t.gain;
    }
}

TEST(YRealFFT, SetUpOnlyWhenTheSizeChanges)
{
    YRealFFT fft;
    EXPECT_EQ(fft.GetSize(), 0);
    fft.SetSize(8192);
    long before = g_allocations;
    fft.SetSize(8192);
    EXPECT_EQ(g_allocations - before, 0) << "same size: nothing allocated";
    std::vector<float> data(8192, 1.0f);
    before = g_allocations;
    fft.ForwardTransform(data.data());
    fft.InverseTransform(data.data());
    EXPECT_EQ(g_allocations - before, 0) << "transforms allocate nothing";
    fft.SetSize(16);
    EXPECT_EQ(fft.GetSize(), 16);
    EXPECT_EQ(fft.GetOrder(), 4);
    fft.Release();
    EXPECT_EQ(fft.GetSize(), 0);
    fft.Release();
    fft.SetSize(1);  // one point: its own spectrum
    float one = 3.0f;
    fft.ForwardTransform(&one);
    fft.InverseTransform(&one);
    EXPECT_EQ(one, 3.0f);
}

TEST(YRealFFT, SizesThatAreNoPowerOfTwoAreRefused)
{
    for (int n : {-8, 0, 3, 12, 8191}) {
        YRealFFT fft;
        fft.SetSize(64);
        EXPECT_YEXCEPTION(fft.SetSize(n), "Invalid FFT size.", 0) << n;
        EXPECT_EQ(fft.GetSize(), 64) << "the set-up is kept";
    }
}
