#include "core/YSynchronizationObject.h"

#include "core/YException.h"
#include "platform/YPlatformClock.h"

#include <thread>
#include <utility>

namespace {

// The 32-bit millisecond timer; differences are taken modulo 2^32.
uint32_t Timer()
{
    return uint32_t(YPlatformMilliseconds());
}

} // namespace

int YSynchronizationObject::Acquire(int mode, int timeout)
{
    int m = mode & ModeMask;
    if (TryReenter(m))
        return 0;
    {
        YSynchronizerGuard lock(m_lock);
        BeginWait(m);
    }
    // A thread counts as spinning from its first failed test until it enters or gives up, so
    // that a release that frees the object knows whether anyone waits to be let in.
    bool spinning = false;
    const auto stopSpinning = [&] {
        if (spinning)
            --m_spinning;
    };
    if (timeout == Y_WAIT_FOREVER) {
        for (;;) {
            {
                YSynchronizerGuard lock(m_lock);
                if (CanAcquire(m)) {
                    OnAcquired(m);
                    EndWait(true, m);
                    stopSpinning();
                    return 0;
                }
                if (!std::exchange(spinning, true))
                    ++m_spinning;
            }
            std::this_thread::yield();
        }
    }
    uint32_t start = Timer();
    for (;;) {
        {
            YSynchronizerGuard lock(m_lock);
            if (CanAcquire(m)) {
                EndWait(true, m);
                OnAcquired(m);
                stopSpinning();
                return 0;
            }
            if (!std::exchange(spinning, true))
                ++m_spinning;
        }
        std::this_thread::yield();
        uint32_t elapsed = Timer() - start;
        if (timeout < 0 || elapsed >= uint32_t(timeout)) {
            YSynchronizerGuard lock(m_lock);
            EndWait(false, m);
            stopSpinning();
            return 1;
        }
    }
}

void YSynchronizationObject::Release(int mode)
{
    if (TryLeaveNested(mode & ModeMask))
        return;
    // The yield only lets a spinning waiter in: with nobody waiting it would hand the rest of
    // this thread's turn to whatever else runs on the processor, at every control operation.
    bool letIn;
    {
        YSynchronizerGuard lock(m_lock);
        letIn = OnRelease(mode & ModeMask) && m_spinning > 0;
    }
    if (letIn && !(mode & NoYield))
        std::this_thread::yield();
}

void YERWLock::BeginWait(int mode)
{
    if (mode == Shared)
        return;
    ++m_waitingWriters;
    m_waitingWritersReadHolds += OwnShared();
}

bool YERWLock::CanAcquire(int mode)
{
    if (mode == Shared) {
        if (OwnExclusive() > 0 || OwnShared() > 0)
            return true;
        return m_exclusiveHolds == 0 && m_waitingWriters == 0;
    }
    if (OwnExclusive() > 0)
        return true;
    if (m_exclusiveHolds > 0)
        return false;
    // Every shared hold left belongs to a thread that itself waits for exclusive access.
    return m_sharedHolds == m_waitingWritersReadHolds;
}

void YERWLock::OnAcquired(int mode)
{
    if (mode == Shared) {
        ++m_sharedHolds;
        SetOwn(OwnExclusive(), OwnShared() + 1);
    } else {
        ++m_exclusiveHolds;
        SetOwn(OwnExclusive() + 1, OwnShared());
    }
}

void YERWLock::EndWait(bool /*acquired*/, int mode)
{
    if (mode == Shared)
        return;
    --m_waitingWriters;
    m_waitingWritersReadHolds -= OwnShared();
}

bool YERWLock::OnRelease(int mode)
{
    if (mode == Shared) {
        --m_sharedHolds;
        SetOwn(OwnExclusive(), OwnShared() - 1);
    } else {
        --m_exclusiveHolds;
        SetOwn(OwnExclusive() - 1, OwnShared());
    }
    return m_sharedHolds == 0 && m_exclusiveHolds == 0;
}

bool YERWLock::TryReenter(int mode)
{
    const int exclusive = OwnExclusive(), shared = OwnShared();
    if (exclusive > 0) {
        // Nobody else may change the lock's state while this thread holds it exclusively.
        if (mode == Shared) {
            m_sharedHolds.fetch_add(1, std::memory_order_relaxed);
            SetOwn(exclusive, shared + 1);
        } else {
            m_exclusiveHolds.fetch_add(1, std::memory_order_relaxed);
            SetOwn(exclusive + 1, shared);
        }
        return true;
    }
    if (mode == Shared && shared > 0) {
        // The shared holds stay above those of the waiting writers either way.
        m_sharedHolds.fetch_add(1, std::memory_order_relaxed);
        SetOwn(exclusive, shared + 1);
        return true;
    }
    return false;
}

bool YERWLock::TryLeaveNested(int mode)
{
    const int exclusive = OwnExclusive(), shared = OwnShared();
    if (mode == Shared) {
        // The last shared hold under an exclusive one: shared holds are not looked at then.
        if (shared > 1 || (shared == 1 && exclusive > 0)) {
            m_sharedHolds.fetch_sub(1, std::memory_order_relaxed);
            SetOwn(exclusive, shared - 1);
            return true;
        }
    } else if (exclusive > 1) {
        m_exclusiveHolds.fetch_sub(1, std::memory_order_relaxed);
        SetOwn(exclusive - 1, shared);
        return true;
    }
    return false;
}

YSynchronizationGuard::YSynchronizationGuard(YSynchronizationObject* object, int mode, int timeout)
    : m_object(object), m_mode(mode)
{
    if (m_object && m_object->Acquire(mode, timeout) != 0)
        throw YException("Could not acquire emulated synchronization object.");
}

YSynchronizationGuard::~YSynchronizationGuard()
{
    if (m_object)
        m_object->Release(m_mode);
}
