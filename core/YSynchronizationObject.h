#pragma once
// Locks with modes kept in user space: the object keeps its counters under an internal lock, a
// subclass decides who may enter, and waiting threads spin, yielding between tests. YERWLock is
// the re-entrant reader/writer lock of every top-level window.
#include "core/YObject.h"
#include "core/YLock.h"
#include "core/YThreadLocalSlot.h"

#include <atomic>
#include <cstdint>

class YSynchronizationObject : public YObject {
public:
    // The low 28 bits of a mode select it; this bit, given on release, suppresses the yield.
    static constexpr int ModeMask = 0x0FFFFFFF;
    static constexpr int NoYield = 0x40000000;

    YSynchronizationObject() = default;
    YSynchronizationObject(const YSynchronizationObject&) = delete;
    YSynchronizationObject& operator=(const YSynchronizationObject&) = delete;

    // 0 when the mode was acquired, 1 when the time-out (milliseconds, -1 for ever) expired.
    // A time-out of 0, or below 0 other than -1, makes exactly one test.
    int Acquire(int mode, int timeout);
    // Gives the mode back; when that leaves the object free while another thread spins waiting
    // for it, yields once to let that waiter in.
    void Release(int mode);

protected:
    // The policy, always called with the internal lock held.
    virtual void BeginWait(int /*mode*/) {}
    virtual bool CanAcquire(int mode) = 0;
    virtual void OnAcquired(int /*mode*/) {}
    virtual void EndWait(bool /*acquired*/, int /*mode*/) {}
    // Whether the object is now entirely free.
    virtual bool OnRelease(int /*mode*/) { return false; }
    // Shortcuts tried before the internal lock, for a thread whose acquisition or release cannot
    // change what any other thread may do. True when done; the policy above is then not called.
    virtual bool TryReenter(int /*mode*/) { return false; }
    virtual bool TryLeaveNested(int /*mode*/) { return false; }

private:
    YLock m_lock;
    int m_spinning = 0;  // threads between their first failed test and their entry (under m_lock)
};

// Re-entrant reader/writer lock with writer preference. A thread may nest shared and exclusive
// holds in any order; a thread without holds waits while another holds or waits for exclusive
// access. Each thread's own counts (16 bits per mode) live in a thread-local slot.
// A holder re-entering (any mode while holding exclusive, shared while holding shared) and a
// release that leaves the thread a hold of that mode, or exclusive under a shared release, only
// count: no other thread's decision depends on those counts, only on the holds that the slow path
// takes and gives back under the internal lock.
class YERWLock : public YSynchronizationObject {
public:
    static constexpr int Shared = 0;
    static constexpr int Exclusive = 1;  // any mode other than Shared counts as exclusive

protected:
    void BeginWait(int mode) override;
    bool CanAcquire(int mode) override;
    void OnAcquired(int mode) override;
    void EndWait(bool acquired, int mode) override;
    bool OnRelease(int mode) override;
    bool TryReenter(int mode) override;
    bool TryLeaveNested(int mode) override;

private:
    int OwnShared() const { return int(m_own.GetValue() & 0xFFFF); }
    int OwnExclusive() const { return int((m_own.GetValue() >> 16) & 0xFFFF); }
    void SetOwn(int exclusive, int shared)
    {
        m_own.SetValue((uintptr_t(exclusive & 0xFFFF) << 16) | uintptr_t(shared & 0xFFFF));
    }

    // Changed without the internal lock by the shortcuts, hence atomic.
    std::atomic<int32_t> m_sharedHolds{0};
    std::atomic<int32_t> m_exclusiveHolds{0};
    int32_t m_waitingWriters = 0;
    int32_t m_waitingWritersReadHolds = 0;  // shared holds owned by the waiting writers
    YThreadLocalSlot m_own;                  // the calling thread's holds on this lock
};

// Holds a mode of a synchronization object for a block. A null object is accepted and then
// nothing is held; a failed acquisition throws "Could not acquire emulated synchronization object.".
class YSynchronizationGuard {
public:
    YSynchronizationGuard(YSynchronizationObject* object, int mode, int timeout = Y_WAIT_FOREVER);
    YSynchronizationGuard(const YSynchronizationGuard&) = delete;
    YSynchronizationGuard& operator=(const YSynchronizationGuard&) = delete;
    ~YSynchronizationGuard();

private:
    YSynchronizationObject* m_object;
    int m_mode;
};
