/*
 * Blocks the calling thread, for a given time or until a synchronizer is acquired, which the guard
 * then gives back once.
 */
#include "core/YSynchronizer.h"

#include "core/YException.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

void YSleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
}

YSynchronizerGuard::YSynchronizerGuard(YSynchronizer& synchronizer, int timeout)
    : YSynchronizerGuard(&synchronizer, timeout)
{
}

YSynchronizerGuard::YSynchronizerGuard(YSynchronizer* synchronizer, int timeout)
    : m_synchronizer(synchronizer)
{
    if (m_synchronizer && m_synchronizer->Acquire(timeout) != 0)
        throw YException("Could not acquire mutex.");
}

void YSynchronizerGuard::Release()
{
    // Clearing the pointer first makes the destructor's call after an early release do nothing.
    if (m_synchronizer)
        std::exchange(m_synchronizer, nullptr)->Release();
}
