#include "core/YLock.h"

#include <chrono>
#include <cstdint>

namespace {

std::chrono::milliseconds Duration(int timeout)
{
    return std::chrono::milliseconds(uint32_t(timeout));
}

} // namespace

int YLock::Acquire(int timeout)
{
    if (timeout == 0)
        return m_mutex.try_lock() ? 0 : 1;
    m_mutex.lock();
    return 0;
}

void YLock::Release()
{
    m_mutex.unlock();
}

// Built on a condition variable rather than a timed mutex: the sanitizers follow its waits.
int YMutex::Acquire(int timeout)
{
    std::unique_lock lock(m_mutex);
    std::thread::id self = std::this_thread::get_id();
    if (m_depth > 0 && m_owner == self) {
        ++m_depth;
        return 0;
    }
    auto free = [this] { return m_depth == 0; };
    if (timeout == Y_WAIT_FOREVER)
        m_free.wait(lock, free);
    else if (!m_free.wait_for(lock, Duration(timeout), free))
        return 1;
    m_owner = self;
    m_depth = 1;
    return 0;
}

// Notifies before unlocking: the next owner may destroy the object as soon as it gets in (a
// thread deleting itself on exit takes its creation mutex first).
void YMutex::Release()
{
    std::lock_guard lock(m_mutex);
    if (m_depth == 0 || --m_depth > 0)
        return;
    m_owner = std::thread::id();
    m_free.notify_one();
}

int YSemaphore::Acquire(int timeout)
{
    std::unique_lock lock(m_mutex);
    auto signalled = [this] { return m_count > 0; };
    if (timeout == Y_WAIT_FOREVER)
        m_signal.wait(lock, signalled);
    else if (!m_signal.wait_for(lock, Duration(timeout), signalled))
        return 1;
    --m_count;
    return 0;
}

// Notifies before unlocking, for the same reason as YMutex::Release.
void YSemaphore::Release()
{
    std::lock_guard lock(m_mutex);
    if (m_count == 0x7fffffff)
        return;
    ++m_count;
    m_signal.notify_one();
}
