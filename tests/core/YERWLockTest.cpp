/*
 * Tests a re-entrant shared/exclusive lock, its scope guard and thread-local slots. Holds belong
 * to a thread, so TestWorker objects act as the other parties: Run performs a step on the worker,
 * while Post starts one that may block and Drain waits for it. WatchedLock makes the inner steps
 * of waiting visible, so tests wait for a state instead of sleeping, and a stepping clock makes
 * time-outs repeatable. Acquire gives 0 on success and 1 when the time ran out. The stress tests
 * at the end of each topic look for overlapping holders and half-finished writes.
 */
#include "core/YException.h"
#include "core/YSynchronizationObject.h"
#include "platform/YPlatformClock.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSync.h"
#include "tests/support/YTestText.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int S = YERWLock::Shared;
constexpr int X = YERWLock::Exclusive;

// Counts the tests of the policy and the threads waiting for exclusive access.
class WatchedLock : public YERWLock {
public:
    // Atomic because CanAcquire may run on several threads at once.
    std::atomic<int> tests{0};
    TestCounter waitingWriters;

protected:
    // The base class goes first, so by the time a test sees the count rise, the lock has finished
    // its own start of the wait.
    void BeginWait(int mode) override
    {
        YERWLock::BeginWait(mode);
        if (mode == X)
            waitingWriters.Add(1);
    }
    bool CanAcquire(int mode) override
    {
        ++tests;
        return YERWLock::CanAcquire(mode);
    }
    // Runs for granted and for timed-out waits alike, which is why the count must be back at 0
    // after a time-out.
    void EndWait(bool acquired, int mode) override
    {
        YERWLock::EndWait(acquired, mode);
        if (mode == X)
            waitingWriters.Add(-1);
    }
};

std::atomic<int64_t> g_now{0};
std::atomic<int64_t> g_step{0};
// Returns the old value and then moves on: with start 1000 and step 10 the readings are 1000,
// 1010, 1020. Time passes only by being read.
int64_t SteppingClock() { return g_now.fetch_add(g_step.load()); }

// Installs the stepping clock for a block. The clock is process-wide, so the destructor puts the
// default back even when the block is left early.
struct SteppingClockScope {
    SteppingClockScope(int64_t start, int64_t step)
    {
        g_now = start;
        g_step = step;
        YPlatformSetClock(&SteppingClock);
    }
    ~SteppingClockScope() { YPlatformSetClock(nullptr); }
};

} // namespace

TEST(YERWLock, HolderReentersInAnyOrderAndReleasesEachHold)
{
    YERWLock lock;
    TestWorker other;
    ASSERT_EQ(lock.Acquire(X, 0), 0);
    EXPECT_EQ(lock.Acquire(S, 0), 0);
    EXPECT_EQ(lock.Acquire(X, 0), 0);
    EXPECT_EQ(lock.Acquire(S, 0), 0);

    // The order differs from that of the acquires. After S, X and S are given back one exclusive
    // hold remains, so the other thread is refused each time.
    for (int mode : {S, X, S}) {
        lock.Release(mode | YSynchronizationObject::NoYield);
        other.Run([&] { EXPECT_EQ(lock.Acquire(S, 0), 1) << "holds remain"; });
    }
    lock.Release(X);
    // Exclusive access for another thread proves that neither a shared nor an exclusive hold was
    // left.
    other.Run([&] {
        EXPECT_EQ(lock.Acquire(X, 0), 0);
        lock.Release(X);
    });
}

TEST(YERWLock, WaitingWriterKeepsNewReadersOutButNotExistingOnes)
{
    WatchedLock lock;
    TestWorker reader, writer;
    std::atomic<int> writerResult{-1};
    reader.Run([&] { EXPECT_EQ(lock.Acquire(S, Y_WAIT_FOREVER), 0); });
    // Posted instead of run, because this acquire blocks until the reader has left.
    writer.Post([&] { writerResult = lock.Acquire(X, Y_WAIT_FOREVER); });
    // Without this wait the main thread could ask before the writer has queued up and be let in.
    lock.waitingWriters.WaitFor(1);

    EXPECT_EQ(lock.Acquire(S, 0), 1) << "a thread without holds waits for the writer";
    reader.Run([&] { EXPECT_EQ(lock.Acquire(S, 0), 0) << "a reader adds holds"; });
    // The reader has two holds by now, the first one and the one added beside the waiting writer.
    // Both must go before the writer gets in.
    reader.Run([&] {
        lock.Release(S);
        lock.Release(S);
    });
    writer.Drain();
    EXPECT_EQ(writerResult, 0);
    EXPECT_EQ(lock.Acquire(S, 0), 1) << "the writer holds it";
    // Released on the writer's own thread, since the hold belongs to that thread.
    writer.Run([&] { lock.Release(X); });
    EXPECT_EQ(lock.Acquire(S, 0), 0);
    lock.Release(S);
}

// Re-entries and nested releases skip the internal lock; they must neither let a waiting writer
// in early nor keep it out once the last hold is gone.
TEST(YERWLock, NestedHoldsKeepAWaitingWriterOutUntilTheLastRelease)
{
    struct Case {
        const char* name;
        std::vector<int> holds;  // acquired in this order, released in reverse
    };
    const Case cases[] = {
        {"shared in shared", {S, S, S}},
        {"exclusive in exclusive", {X, X, S, X}},
        {"shared in exclusive", {X, S, S, X}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedLock lock;
        TestWorker holder, writer;
        std::atomic<int> writerResult{-1};
        holder.Run([&] { ASSERT_EQ(lock.Acquire(c.holds[0], Y_WAIT_FOREVER), 0); });
        writer.Post([&] { writerResult = lock.Acquire(X, Y_WAIT_FOREVER); });
        lock.waitingWriters.WaitFor(1);
        // Starts at 1 because holds[0] was taken before the writer began to wait.
        holder.Run([&] {
            for (size_t i = 1; i < c.holds.size(); ++i)
                EXPECT_EQ(lock.Acquire(c.holds[i], 0), 0);
            // Balanced pairs leave the nesting depth unchanged, so a count that drifts would let
            // the writer in too early or shut it out for good.
            for (int round = 0; round < 1000; ++round) {
                ASSERT_EQ(lock.Acquire(S, 0), 0);
                lock.Release(S);
            }
            // Stops before index 0, keeping the outermost hold.
            for (size_t i = c.holds.size() - 1; i > 0; --i)
                lock.Release(c.holds[i]);
        });
        // The starting value -1 means that the writer's Acquire has not returned.
        EXPECT_EQ(writerResult, -1) << "one hold is left";
        EXPECT_EQ(lock.Acquire(S, 0), 1);
        holder.Run([&] { lock.Release(c.holds[0]); });
        writer.Drain();
        EXPECT_EQ(writerResult, 0);
        writer.Run([&] { lock.Release(X); });
        EXPECT_EQ(lock.Acquire(X, 0), 0) << "nothing is left behind";
        lock.Release(X);
    }
}

// Readers nest while writers come and go: nested counts taken without the internal lock must add
// up, or the writers would starve or enter beside a reader.
TEST(YERWLock, NestingReadersAndWritersOnManyThreadsNeverOverlap)
{
    YERWLock lock;
    std::atomic<int> readers{0}, writers{0}, overlaps{0};
    constexpr int kThreads = 4, kRounds = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Neighbouring threads are one step out of phase, so readers and writers compete:
                // for equal i, two of the four threads read and two write.
                if ((i + t) % 2 == 0) {
                    YSynchronizationGuard read(&lock, S);
                    ++readers;
                    for (int k = 0; k < 4; ++k) {
                        YSynchronizationGuard again(&lock, S);
                        if (writers != 0)
                            ++overlaps;
                    }
                    // Must come before the guard lets go at the end of the block. Otherwise a
                    // writer admitted right after the release could still see a reader and report
                    // a false overlap.
                    --readers;
                } else {
                    YSynchronizationGuard write(&lock, X);
                    // The increment yields the new number of writers, so 2 means that two threads
                    // are inside together.
                    if (++writers != 1 || readers != 0)
                        ++overlaps;
                    {
                        YSynchronizationGuard nested(&lock, X);
                        YSynchronizationGuard read(&lock, S);
                        if (writers != 1 || readers != 0)
                            ++overlaps;
                    }
                    --writers;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(lock.Acquire(X, 0), 0) << "every hold was given back";
    lock.Release(X);
}

TEST(YERWLock, SoleReaderUpgradesAnotherReaderBlocksTheUpgrade)
{
    YERWLock lock;
    ASSERT_EQ(lock.Acquire(S, 0), 0);
    EXPECT_EQ(lock.Acquire(X, 0), 0);
    // Gives back the upgrade only; the shared hold from the start stays until the end of the test.
    lock.Release(X);

    TestWorker other;
    other.Run([&] { EXPECT_EQ(lock.Acquire(S, 0), 0); });
    EXPECT_EQ(lock.Acquire(X, 0), 1);
    other.Run([&] { lock.Release(S); });
    // Succeeds as soon as the other reader is gone, so the refused attempt left nothing that
    // blocks this thread.
    EXPECT_EQ(lock.Acquire(X, 0), 0);
    lock.Release(X);
    lock.Release(S);
}

TEST(YERWLock, TimeOutsTestAsOftenAsTheClockAllowsAndLeaveNoWaiterBehind)
{
    struct Case {
        int timeout;
        int64_t start;
        int64_t step;
        int tests;
    };
    // Time moves by 10 per reading, so 45 and 50 both run out once 50 have passed and allow the
    // same 5 tests. In the last case the start is 20 below 2^32, so two steps reach the wrap.
    const Case cases[] = {
        {0, 1000, 10, 1},
        {-2, 1000, 10, 1},  // below 0: one test
        {50, 1000, 10, 5},
        {45, 1000, 10, 5},
        {50, 0xFFFFFFECLL, 10, 5},  // the 32-bit timer wraps during the wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeout);
        WatchedLock lock;
        TestWorker holder;
        holder.Run([&] { lock.Acquire(X, Y_WAIT_FOREVER); });
        // Taking the lock for the holder was tested as well and must not count.
        lock.tests = 0;
        {
            SteppingClockScope clock(c.start, c.step);
            EXPECT_EQ(lock.Acquire(X, c.timeout), 1);
            // Continues from where the clock stands after the first wait, so in the last case this
            // wait begins beyond the wrap.
            EXPECT_EQ(lock.Acquire(S, c.timeout), 1);
        }
        // The exclusive and the shared attempt each use the full number of tests.
        EXPECT_EQ(lock.tests, 2 * c.tests);
        EXPECT_EQ(lock.waitingWriters.Get(), 0);
        holder.Run([&] { lock.Release(X); });
        EXPECT_EQ(lock.Acquire(S, 0), 0) << "the timed-out writer no longer counts as waiting";
        lock.Release(S);
    }
}

TEST(YERWLock, WaitForEverGetsInOnceTheHolderLeaves)
{
    YERWLock lock;
    TestWorker holder;
    holder.Run([&] { lock.Acquire(X, Y_WAIT_FOREVER); });
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        result = lock.Acquire(S, Y_WAIT_FOREVER);
        lock.Release(S);
    });
    // The release may happen before or after the waiter starts to wait; either way the waiter must
    // get in.
    holder.Run([&] { lock.Release(X); });
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST(YSynchronizationGuard, HoldsTheModeForTheBlockAndAcceptsNoObject)
{
    YERWLock lock;
    TestWorker other;
    {
        YSynchronizationGuard exclusive(&lock, X);
        YSynchronizationGuard nested(&lock, S);
        other.Run([&] {
            // A constructor cannot return the 1 of a failed Acquire, so the guard throws instead.
            EXPECT_YEXCEPTION(YSynchronizationGuard blocked(&lock, S, 0),
                              u"Could not acquire emulated synchronization object.", 0);
        });
    }
    other.Run([&] {
        YSynchronizationGuard exclusive(&lock, X, 0);
    });
    // Construction and destruction must both do nothing without a lock.
    YSynchronizationGuard nothing(nullptr, X, 0);
}

// Readers check that a writer's two steps are never seen half done; the total counts every write.
TEST(YERWLock, ReadersAndWritersOnManyThreadsSeeConsistentState)
{
    YERWLock lock;
    // Plain integers on purpose: the lock alone orders the accesses to them.
    int first = 0, second = 0;
    constexpr int kThreads = 4, kRounds = 300;
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                if ((i + t) % 3 == 0) {
                    YSynchronizationGuard read(&lock, S);
                    YSynchronizationGuard again(&lock, S);
                    if (first != second)
                        ++torn;
                } else {
                    YSynchronizationGuard write(&lock, X);
                    ++first;
                    // A nested shared hold between the two steps must not open the lock to
                    // readers, who would then see first ahead of second.
                    YSynchronizationGuard read(&lock, S);
                    ++second;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(torn, 0);
    // Repeats the rule of the threads: of 4 * 300 rounds two thirds write, which makes 800.
    int writes = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kRounds; ++i)
            writes += (i + t) % 3 != 0;
    EXPECT_EQ(first, writes);
    EXPECT_EQ(second, writes);
}

TEST(YThreadLocalSlot, ValuesArePerThreadAndManySlotsCanLive)
{
    // More slots at once than the system has thread keys.
    std::vector<std::unique_ptr<YThreadLocalSlot>> slots;
    // Values start at 1 so that 0 can stand for a slot that was not set.
    for (int i = 0; i < 2000; ++i) {
        slots.push_back(std::make_unique<YThreadLocalSlot>());
        slots.back()->SetValue(uintptr_t(i + 1));
    }
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(slots[size_t(i)]->GetValue(), uintptr_t(i + 1));
    std::thread([&] {
        for (auto& slot : slots)
            EXPECT_EQ(slot->GetValue(), 0u);
    }).join();

    slots.clear();
    // This thread had non-zero values in the old slots, so a reused place must read as 0 again.
    YThreadLocalSlot reused;
    EXPECT_EQ(reused.GetValue(), 0u) << "a new slot does not see an old slot's value";
}
