#include "core/YRandom.h"

#include "core/YException.h"
#include "platform/YPlatformClock.h"
#include "platform/YPlatformRandom.h"

#include <atomic>

namespace {

// Loads and stores are each atomic, the draw as a whole is not: the generator stays unguarded,
// as its users expect, without a data race in the language's sense.
std::atomic<uint32_t> g_state{uint32_t(YPlatformMilliseconds())};
std::atomic<bool> g_rangeSeeded{false};

} // namespace

void YRandomSeed(uint32_t seed)
{
    g_state.store(seed, std::memory_order_relaxed);
}

int YRandomNext()
{
    uint32_t state = g_state.load(std::memory_order_relaxed) * 214013u + 2531011u;
    g_state.store(state, std::memory_order_relaxed);
    return int(state >> 16);
}

int32_t YRandomInRange(int32_t low, uint32_t span)
{
    if (!g_rangeSeeded.exchange(true, std::memory_order_relaxed)) {
        YRandomSeed(uint32_t(YPlatformMilliseconds()));
        for (int skip = YRandomNext() & 255; skip > 0; --skip)
            YRandomNext();
    }
    int r = YRandomNext() & 0x7FFF;
    auto offset = uint64_t(double(r) * double(span) / 32767.0);
    return int32_t(uint32_t(low) + uint32_t(offset));
}

void YRandomSystemBytes(void* buffer, size_t count)
{
    if (!YPlatformRandomBytes(buffer, count))
        throw YException("Could not obtain random data from the system.");
}
