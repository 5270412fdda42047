#pragma once
// The program's one millisecond clock: monotonic, 64-bit, replaceable by tests.
#include <cstdint>

// Milliseconds since an arbitrary fixed point; never goes backwards.
int64_t YPlatformMilliseconds();

// Replaces the clock (for tests driving timers and time-outs); nullptr restores the system clock.
using YPlatformClockFunction = int64_t (*)();
void YPlatformSetClock(YPlatformClockFunction clock);
