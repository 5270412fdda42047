// Uncontended YERWLock guards against std::shared_mutex. A release that frees the lock yields the
// processor only while another thread spins waiting for it, so none of these rows yields.
#include "core/YSynchronizationObject.h"

#include <benchmark/benchmark.h>
#include <mutex>
#include <shared_mutex>

namespace {

void YERWLockSharedGuard(benchmark::State& state)
{
    YERWLock lock;
    for (auto _ : state) {
        YSynchronizationGuard guard(&lock, YERWLock::Shared);
        benchmark::ClobberMemory();
    }
}

void YERWLockExclusiveGuard(benchmark::State& state)
{
    YERWLock lock;
    for (auto _ : state) {
        YSynchronizationGuard guard(&lock, YERWLock::Exclusive);
        benchmark::ClobberMemory();
    }
}

void YERWLockSharedNoYield(benchmark::State& state)
{
    YERWLock lock;
    for (auto _ : state) {
        lock.Acquire(YERWLock::Shared, Y_WAIT_FOREVER);
        benchmark::ClobberMemory();
        lock.Release(YERWLock::Shared | YSynchronizationObject::NoYield);
    }
}

// A control operation inside a window that already holds its lock.
void YERWLockNestedSharedGuard(benchmark::State& state)
{
    YERWLock lock;
    YSynchronizationGuard outer(&lock, YERWLock::Exclusive);
    for (auto _ : state) {
        YSynchronizationGuard guard(&lock, YERWLock::Shared);
        benchmark::ClobberMemory();
    }
}

void StdSharedMutexShared(benchmark::State& state)
{
    std::shared_mutex mutex;
    for (auto _ : state) {
        std::shared_lock guard(mutex);
        benchmark::ClobberMemory();
    }
}

void StdSharedMutexExclusive(benchmark::State& state)
{
    std::shared_mutex mutex;
    for (auto _ : state) {
        std::unique_lock guard(mutex);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(YERWLockSharedGuard);
BENCHMARK(YERWLockExclusiveGuard);
BENCHMARK(YERWLockSharedNoYield);
BENCHMARK(YERWLockNestedSharedGuard);
BENCHMARK(StdSharedMutexShared);
BENCHMARK(StdSharedMutexExclusive);
