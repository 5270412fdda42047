#pragma once
// The wall clock as a calendar record, in universal or local time; replaceable by tests so that
// "now" can be fixed.
#include <cstdint>

struct YPlatformCalendarTime {
    int year = 1970;
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The current date and time, local (the machine's time zone) or universal.
YPlatformCalendarTime YPlatformNow(bool local);

// Replaces the wall clock (for tests); nullptr restores the system's.
using YPlatformNowFunction = YPlatformCalendarTime (*)(bool local);
void YPlatformSetNow(YPlatformNowFunction now);
