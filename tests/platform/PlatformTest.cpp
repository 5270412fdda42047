#include "platform/YPlatformClock.h"
#include "platform/YPlatformError.h"

#include <cerrno>
#include <gtest/gtest.h>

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
