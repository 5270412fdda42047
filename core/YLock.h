#pragma once
// The kernel-style synchronizers: the re-entrant lock, the re-entrant mutex with a time-out and
// the counting semaphore.
#include "core/YSynchronizer.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// The re-entrant lock of most objects. Time-out 0 makes one try (1 when another thread holds it);
// any other time-out waits until the lock is free.
class YLock : public YSynchronizer {
public:
    int Acquire(int timeout) override;
    void Release() override;

private:
    std::recursive_mutex m_mutex;
};

// A re-entrant mutex whose acquisition gives up after the time-out. A time-out other than -1
// counts as unsigned, as system waits take it (-2 is some 49 days); so does YSemaphore's.
class YMutex : public YSynchronizer {
public:
    int Acquire(int timeout) override;
    void Release() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::thread::id m_owner;
    int m_depth = 0;  // the owner's nested acquisitions
};

// A counting semaphore, 0 at first. With auto-reset (the default) each release is consumed by
// one acquisition; without it a successful wait leaves the signal set (see YThread::WaitForWakeUp).
class YSemaphore : public YSynchronizer {
public:
    int Acquire(int timeout) override;
    // Adds one to the count, up to 0x7fffffff.
    void Release() override;

    bool IsAutoReset() const { return m_autoReset; }
    void SetAutoReset(bool autoReset) { m_autoReset = autoReset; }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    int m_count = 0;
    bool m_autoReset = true;
};
