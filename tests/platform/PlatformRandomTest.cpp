#include "platform/YPlatformRandom.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

TEST(PlatformRandom, FillsWholeRequestsWithFreshBytes)
{
    std::vector<unsigned char> first(4096), second(first.size());
    ASSERT_TRUE(YPlatformRandomBytes(first.data(), first.size()));
    ASSERT_TRUE(YPlatformRandomBytes(second.data(), second.size()));
    EXPECT_NE(first, second);
    // The tail is filled too: 64 zero bytes at the end would mean a short fill.
    EXPECT_FALSE(std::all_of(first.end() - 64, first.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(YPlatformRandomBytes(nullptr, 0));
}
