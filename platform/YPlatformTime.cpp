/*
 * Reads the wall clock through an atomic function pointer that starts at the system clock, so it
 * can be swapped while other threads call it, without a lock.
 */
#include "platform/YPlatformTime.h"

#include <atomic>
#include <ctime>

namespace {

YPlatformCalendarTime SystemNow(bool local)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    if (local)
        localtime_r(&now.tv_sec, &parts);
    else
        gmtime_r(&now.tv_sec, &parts);
    YPlatformCalendarTime time;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    time.millisecond = int(now.tv_nsec / 1000000);
    return time;
}

std::atomic<YPlatformNowFunction> g_now{&SystemNow};

} // namespace

YPlatformCalendarTime YPlatformNow(bool local)
{
    return g_now.load(std::memory_order_relaxed)(local);
}

void YPlatformSetNow(YPlatformNowFunction now)
{
    g_now.store(now ? now : &SystemNow, std::memory_order_relaxed);
}
