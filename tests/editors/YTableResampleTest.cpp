/*
 * Checks YResampleTable and YNormalizeToUnitRange on plain float arrays. Source tables end in NaN
 * and resampled output goes into a framed array, so a read or write outside the range shows up.
 * Expected points are worked out in double from the linear formula and compared within 1e-5, while
 * end points and same-size copies must match exactly.
 */
#include "editors/YTableResample.h"
#include "tests/editors/YFramedArray.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A table of m points followed by NaN, so a read past the end shows in the result.
std::vector<float> NaNEndedTable(int m)
{
    // Zero times NaN is still NaN, so even a stray read with weight 0 fails the comparison.
    std::vector<float> t(size_t(m) + 4, std::nanf(""));
    for (int i = 0; i < m; ++i)
        t[size_t(i)] = std::sin(0.37f * i) + 0.01f * i;
    return t;
}

} // namespace

TEST(YResampleTable, KeepsTheEndsAndInterpolatesBetween)
{
    struct Case {
        int n, m;
    };
    const Case cases[] = {{2, 4096}, {4096, 4096}, {3, 4096}, {4096, 5}, {7, 1000},
                          {8191, 8192}, {8192, 8191}, {1, 10}, {10, 1}, {1, 1}, {5, 2}};
    for (const Case& t : cases) {
        std::vector<float> src = NaNEndedTable(t.m);
        YFramedArray<float> dst(t.n, 1);
        YResampleTable(dst.data(), t.n, src.data(), t.m);
        ASSERT_TRUE(dst.FrameIntact()) << t.n << " from " << t.m;
        for (int i = 0; i < t.n; ++i) {
            double want;
            // With n = 1 the formula below would divide by zero.
            if (t.m == 1 || t.n == 1) {
                want = src[0];
            } else {
                // For 5 points from 2, p runs 0, 0.25, 0.5, 0.75, 1. At p = 1 the limit m - 2
                // holds k at 0 with a fraction of 1, which gives src[1] without touching the NaN
                // at src[2].
                double p = double(i) * (t.m - 1) / (t.n - 1);
                int k = std::min(int(p), t.m - 2);
                want = (1 - (p - k)) * src[size_t(k)] + (p - k) * src[size_t(k) + 1];
            }
            ASSERT_NEAR(dst[i], want, 1e-5) << t.n << " from " << t.m << " [" << i << "]";
        }
        if (t.n > 1 && t.m > 1) {
            EXPECT_EQ(dst[0], src[0]);
            EXPECT_EQ(dst[t.n - 1], src[size_t(t.m) - 1]);
        }
        if (t.n == t.m) {
            EXPECT_EQ(dst.Values(), std::vector<float>(src.begin(), src.begin() + t.n)) << "a copy";
        }
    }
}

TEST(YResampleTable, CountsBelowOneWriteNothing)
{
    std::vector<float> src = NaNEndedTable(8);
    for (auto [n, m] : {std::pair{0, 8}, std::pair{-1, 8}, std::pair{8, 0}, std::pair{8, -5}}) {
        // The array has no elements, so a single written value lands in the frame.
        YFramedArray<float> dst(0, 0);
        YResampleTable(dst.data(), n, src.data(), m);
        EXPECT_TRUE(dst.FrameIntact()) << n << " " << m;
    }
}

TEST(YNormalizeToUnitRange, MapsOntoZeroToOne)
{
    // Minimum -1 and range 6: 2 becomes 3 / 6 = 0.5 and 0.5 becomes 1.5 / 6 = 0.25.
    std::vector<float> src = {2, -1, 5, 0.5f};
    std::vector<float> dst(4, 9.0f);
    YNormalizeToUnitRange(src.data(), dst.data(), 4);
    const float want[4] = {0.5f, 0, 1, 0.25f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(dst[size_t(i)], want[i]);
    EXPECT_EQ(src[0], 2) << "the source is kept";
    YNormalizeToUnitRange(src.data(), src.data(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(src[size_t(i)], want[i]) << "in place";
}

TEST(YNormalizeToUnitRange, ConstantAndEmptyTablesAreLeftAlone)
{
    // The range is 0, which leaves nothing to divide by; dst keeps its 7s, so it does not even
    // receive a copy.
    std::vector<float> constant(16, 0.3f), dst(16, 7.0f);
    YNormalizeToUnitRange(constant.data(), constant.data(), 16);
    EXPECT_EQ(constant, std::vector<float>(16, 0.3f));
    YNormalizeToUnitRange(constant.data(), dst.data(), 16);
    EXPECT_EQ(dst, std::vector<float>(16, 7.0f)) << "nothing is written";
    YNormalizeToUnitRange(constant.data(), dst.data(), 0);
    EXPECT_EQ(dst, std::vector<float>(16, 7.0f));
}
