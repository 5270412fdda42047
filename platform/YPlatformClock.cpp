/*
 * Reads the time through an atomic function pointer, so the source can be swapped while other
 * threads read it.
 */
#include "platform/YPlatformClock.h"

#include <atomic>
#include <ctime>

namespace {

int64_t SystemMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Rounds down: 2 s and 1999999 ns give 2001.
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::atomic<YPlatformClockFunction> g_clock{&SystemMilliseconds};

} // namespace

int64_t YPlatformMilliseconds()
{
    return g_clock.load(std::memory_order_relaxed)();
}

void YPlatformSetClock(YPlatformClockFunction clock)
{
    // Null never gets stored, so readers call the pointer unchecked.
    g_clock.store(clock ? clock : &SystemMilliseconds, std::memory_order_relaxed);
}
