#include "platform/YPlatformClock.h"
#include "platform/YPlatformError.h"
#include "platform/YPlatformRandom.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

TEST(PlatformClock, IsMonotonicAndReplaceable)
{
    int64_t first = YPlatformMilliseconds();
    EXPECT_LE(first, YPlatformMilliseconds());

    YPlatformSetClock([]() -> int64_t { return 123456789012LL; });
    EXPECT_EQ(YPlatformMilliseconds(), 123456789012LL);
    YPlatformSetClock(nullptr);
    EXPECT_GE(YPlatformMilliseconds(), first);
}

TEST(PlatformError, DescribesErrorNumbers)
{
    EXPECT_EQ(YPlatformErrorText(ENOENT), "No such file or directory");
    errno = EACCES;
    EXPECT_EQ(YPlatformLastErrorText(), "Permission denied");
}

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
