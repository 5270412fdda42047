/*
 * Checks locks, mutexes, semaphores and the scope guard across threads. Acquiring returns 0 on
 * success and 1 when the wait ends without it. The locks belong to a thread and can be entered
 * again by it, so contention always needs a second thread, and a worker that acquires must also do
 * the release.
 */
#include "core/YException.h"
#include "core/YLock.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSync.h"
#include "tests/support/YTestText.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

struct LockKind {
    const char* name;
    // Builds a new object for each use, so no test starts with a lock left held by another.
    std::function<std::unique_ptr<YSynchronizer>()> make;
};

const LockKind kLockKinds[] = {
    {"YLock", [] { return std::make_unique<YLock>(); }},
    {"YMutex", [] { return std::make_unique<YMutex>(); }},
};

} // namespace

TEST(YSynchronizer, TryFailsWhileAnotherThreadHoldsAndWaitGetsInAfterTheHolderLeaves)
{
    for (const LockKind& kind : kLockKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<YSynchronizer> lock = kind.make();
        TestWorker holder;
        std::atomic<bool> holderLeft{false};
        holder.Run([&] { EXPECT_EQ(lock->Acquire(Y_WAIT_FOREVER), 0); });

        EXPECT_EQ(lock->Acquire(0), 1);

        std::atomic<int> waited{-1};
        std::atomic<bool> sawHolderLeave{false};
        std::thread waiter([&] {
            waited = lock->Acquire(5000);
            sawHolderLeave = holderLeft.load();
            lock->Release();
        });
        holder.Run([&] {
            // Set before the release: a waiter that gets in afterwards must read true. The other
            // way round it could enter first and still read false.
            holderLeft = true;
            lock->Release();
        });
        waiter.join();
        EXPECT_EQ(waited, 0);
        EXPECT_TRUE(sawHolderLeave);
    }
}

TEST(YSynchronizer, OwnerReentersAndMustReleaseEachTime)
{
    for (const LockKind& kind : kLockKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<YSynchronizer> lock = kind.make();
        ASSERT_EQ(lock->Acquire(Y_WAIT_FOREVER), 0);
        EXPECT_EQ(lock->Acquire(0), 0);
        TestWorker other;
        // Two acquires need two releases. After this one the other thread is still refused.
        lock->Release();
        other.Run([&] { EXPECT_EQ(lock->Acquire(0), 1) << "still held once"; });
        lock->Release();
        other.Run([&] {
            EXPECT_EQ(lock->Acquire(0), 0);
            lock->Release();
        });
    }
}

TEST(YSynchronizer, MutexGivesUpAfterItsTimeOut)
{
    YMutex mutex;
    TestWorker holder;
    holder.Run([&] { mutex.Acquire(Y_WAIT_FOREVER); });
    EXPECT_EQ(mutex.Acquire(1), 1);
    holder.Run([&] { mutex.Release(); });
}

TEST(YSemaphore, CountsReleasesAndWakesAWaiter)
{
    YSemaphore semaphore;
    EXPECT_TRUE(semaphore.IsAutoReset());
    EXPECT_EQ(semaphore.Acquire(0), 1);
    semaphore.Release();
    semaphore.Release();
    EXPECT_EQ(semaphore.Acquire(0), 0);
    EXPECT_EQ(semaphore.Acquire(Y_WAIT_FOREVER), 0);
    EXPECT_EQ(semaphore.Acquire(0), 1) << "each release is consumed once";

    std::atomic<int> result{-1};
    std::thread waiter([&] { result = semaphore.Acquire(Y_WAIT_FOREVER); });
    // This may run before or after the waiter starts to wait. The semaphore keeps the count, so
    // the waiter gets through either way.
    semaphore.Release();
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST(YSynchronizerGuard, HoldsForTheBlockAndThrowsWhenItCannotAcquire)
{
    YLock lock;
    TestWorker other;
    {
        YSynchronizerGuard guard(lock);
        other.Run([&] { EXPECT_EQ(lock.Acquire(0), 1); });
        guard.Release();
        other.Run([&] { EXPECT_EQ(lock.Acquire(0), 0); });
    }  // released early: the guard lets go of nothing more

    // The worker took the lock again after the early release and still holds it, so a guard with
    // no waiting time must throw.
    EXPECT_YEXCEPTION(YSynchronizerGuard blocked(&lock, 0), u"Could not acquire mutex.", 0);
    other.Run([&] { lock.Release(); });

    // A guard without a lock neither throws nor releases anything.
    YSynchronizerGuard nothing(static_cast<YSynchronizer*>(nullptr), 0);
    nothing.Release();
}
