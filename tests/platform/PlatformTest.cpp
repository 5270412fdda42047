/*
 * Checks the platform clock, the error texts and the calendar time against the running system. The
 * clock and the calendar time also take a replacement source, which stays in force for later
 * callers, so their tests pass nullptr to bring the real one back.
 */
#include "platform/YPlatformClock.h"
#include "platform/YPlatformError.h"
#include "platform/YPlatformTime.h"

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
    // Set directly before the call that reads it, since any library call in between may change
    // errno.
    errno = EACCES;
    EXPECT_EQ(YPlatformLastErrorText(), "Permission denied");
}

TEST(PlatformTime, NowIsACalendarRecordAndReplaceable)
{
    for (bool local : {false, true}) {
        YPlatformCalendarTime now = YPlatformNow(local);
        EXPECT_GE(now.year, 2020);
        EXPECT_TRUE(now.month >= 1 && now.month <= 12);
        EXPECT_TRUE(now.day >= 1 && now.day <= 31);
        EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
        EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
    }

    YPlatformSetNow([](bool local) {
        YPlatformCalendarTime fixed;
        // Two different years show that the flag reaches the replacement.
        fixed.year = local ? 2001 : 2000;
        return fixed;
    });
    EXPECT_EQ(YPlatformNow(false).year, 2000);
    EXPECT_EQ(YPlatformNow(true).year, 2001);
    YPlatformSetNow(nullptr);
    EXPECT_GE(YPlatformNow(false).year, 2020);
}
