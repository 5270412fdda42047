/*
 * Exercises the life of a YThread: start, stop, priority, wake-ups, failure in Run and
 * destruction. A ProbeThread reports what it does to a ThreadProbe on the test's stack, which
 * outlives it, while the finished event travels through a TestProcessor to a FinishedRecorder and
 * is looked at after ProcessEvents. Two tests call YThreadProc directly on their own thread, which
 * gives a fixed order of steps without a system thread. Tests that need a thread inside Run wait
 * for started before they act.
 */
#include "core/YException.h"
#include "core/YThread.h"
#include "tests/support/YDebugLogRecorder.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSync.h"
#include "tests/support/YTestText.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a test thread did, kept outside the thread object so that it can be read after the object
// is gone.
struct ThreadProbe {
    std::atomic<int> runs{0};
    std::atomic<int> exits{0};
    TestSignal started;   // Run began
    TestSignal proceed;   // Run may return (when it waits for it)
    // Set by ~ProbeThread, for a test that must not touch the object because it deletes itself.
    TestSignal destroyed;
};

class ProbeThread : public YThread {
public:
    enum Body { Return7, WaitForProceed, LoopUntilStopped, ThrowYException, ThrowBadAlloc };
    ProbeThread(ThreadProbe& probe, Body body) : m_probe(&probe), m_body(body) {}
    // This body runs before ~YThread, so the signal means that destruction has begun, not that it
    // has finished.
    ~ProbeThread() override { m_probe->destroyed.Set(); }

    int Run() override
    {
        // Once started is set, the test may destroy the object while Run goes on: from then on
        // only the YThread part is used, as it is while ~YThread stops the thread.
        ThreadProbe& probe = *m_probe;
        Body body = m_body;
        YThread& self = *this;
        ++probe.runs;
        probe.started.Set();
        switch (body) {
        case Return7:
            return 7;
        case WaitForProceed:
            probe.proceed.Wait();
            return 1;
        case LoopUntilStopped:
            // A wake-up alone does not end the loop: after each one the stop flag is asked again,
            // and without a stop the thread waits on.
            while (!self.IsStopping())
                self.WaitForWakeUp(Y_WAIT_FOREVER);
            return 2;
        case ThrowYException:
            throw YException("run failed");
        case ThrowBadAlloc:
            throw std::bad_alloc();
        }
        return 0;
    }
    void OnExit() override { ++m_probe->exits; }

private:
    ThreadProbe* m_probe;
    Body m_body;
};

// Records each finished thread and the exit code it had when the event arrived.
struct FinishedRecorder : YEventTarget {
    std::vector<YThread*> threads;
    std::vector<int> exitCodes;
    static void OnFinished(YEventTarget* target, const YOnThreadNotifyParams* params)
    {
        auto* self = static_cast<FinishedRecorder*>(target);
        self->threads.push_back(params->thread);
        self->exitCodes.push_back(params->thread->GetExitCode());
    }
};

} // namespace

TEST(YThread, RunsOnceAndReportsItsExitCodeUntilWaitedFor)
{
    // Locals are destroyed in reverse order, so the processor, recorder and probe declared first
    // are still there while ~YThread runs.
    TestProcessor processor;
    FinishedRecorder finished;
    ThreadProbe probe;
    ProbeThread thread(probe, ProbeThread::Return7);
    EXPECT_TRUE(thread.WaitForEnd(0)) << "no thread yet";
    // -2 is the answer while no system thread is recorded, here before the first start and below
    // after a successful wait.
    EXPECT_EQ(thread.GetExitCode(), -2);
    thread.SetProcessor(&processor);
    thread.GetFinishedEvent().Connect(&finished, &FinishedRecorder::OnFinished);

    thread.SignalStop();  // starting clears it
    thread.Start();
    processor.WaitForWakeUp(0);
    processor.ProcessEvents();
    EXPECT_EQ(finished.threads, (std::vector<YThread*>{&thread}));
    EXPECT_EQ(finished.exitCodes, (std::vector<int>{7}));
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.exits, 1);

    // The event had to be processed first: this wait gives up the system thread, and with it the
    // 7.
    EXPECT_TRUE(thread.WaitForEnd(Y_WAIT_FOREVER));
    EXPECT_EQ(thread.GetExitCode(), -2);

    thread.Start();  // a new system thread
    EXPECT_TRUE(thread.WaitForEnd(Y_WAIT_FOREVER));
    EXPECT_EQ(probe.runs, 2);
}

TEST(YThread, StopSeenBeforeRunSkipsEverything)
{
    TestProcessor processor;
    FinishedRecorder finished;
    ThreadProbe probe;
    ProbeThread thread(probe, ProbeThread::Return7);
    thread.SetProcessor(&processor);
    thread.GetFinishedEvent().Connect(&finished, &FinishedRecorder::OnFinished);
    thread.SignalStop();
    // Called directly, the thread procedure meets the stop already set and returns 0 instead of
    // Run's 7, with no OnExit and no event queued.
    EXPECT_EQ(YThreadProc(&thread), 0);
    EXPECT_EQ(probe.runs, 0);
    EXPECT_EQ(probe.exits, 0);
    EXPECT_EQ(processor.GetPendingCount(), 0);
    EXPECT_EQ(processor.GetWakeUps(), 0);
}

TEST(YThread, ThreadCreatedSuspendedAndNeverStartedIsDestroyedWithoutRunning)
{
    ThreadProbe created, prioritised;
    {
        ProbeThread thread(created, ProbeThread::Return7);
        thread.CreateSystemThread();
    }
    {
        ProbeThread thread(prioritised, ProbeThread::Return7);
        thread.SetPriority(YThread::Lowest);
    }
    EXPECT_EQ(created.runs + prioritised.runs, 0);
    EXPECT_EQ(created.exits + prioritised.exits, 0);
}

TEST(YThread, PrioritySetBeforeStartAppliesToTheThreadThatRuns)
{
    ThreadProbe probe;
    ProbeThread thread(probe, ProbeThread::Return7);
    thread.SetPriority(YThread::Idle);  // lowering needs no privileges
    EXPECT_EQ(thread.GetPriority(), YThread::Idle);
    EXPECT_TRUE(thread.IsPriorityApplied());
    EXPECT_EQ(probe.runs, 0) << "created suspended";
    thread.Start();
    EXPECT_TRUE(thread.WaitForEnd(Y_WAIT_FOREVER));
    EXPECT_EQ(probe.runs, 1);

    EXPECT_YEXCEPTION(thread.SetPriority(YThread::Priority(7)), u"Could not set thread priority.",
                      0);
}

TEST(YThread, WakeUpsAreCountedAndConsumed)
{
    YThread thread;
    // Nonzero means that the wait timed out and 0 that a wake-up was taken. Two stops leave two
    // wake-ups, so two waits succeed, even on a thread never started, and the third times out.
    EXPECT_NE(thread.WaitForWakeUp(0), 0);
    thread.SignalStop();
    thread.SignalStop();
    EXPECT_TRUE(thread.IsStopping());
    EXPECT_EQ(thread.WaitForWakeUp(0), 0);
    EXPECT_EQ(thread.WaitForWakeUp(Y_WAIT_FOREVER), 0);
    EXPECT_NE(thread.WaitForWakeUp(0), 0);
}

TEST(YThread, StopWakesAWaitingWorker)
{
    ThreadProbe probe;
    ProbeThread thread(probe, ProbeThread::LoopUntilStopped);
    thread.Start();
    // Without this wait the stop could arrive before Run, which would then be skipped together
    // with OnExit, and exits would stay 0.
    probe.started.Wait();
    EXPECT_FALSE(thread.IsStopping());
    thread.SignalStop();
    EXPECT_TRUE(thread.WaitForEnd(Y_WAIT_FOREVER));
    EXPECT_EQ(probe.exits, 1);
}

TEST(YThread, WaitForEndTimesOutWhileTheThreadRuns)
{
    ThreadProbe probe;
    ProbeThread thread(probe, ProbeThread::WaitForProceed);
    thread.Start();
    probe.started.Wait();
    EXPECT_FALSE(thread.WaitForEnd(0));
    EXPECT_FALSE(thread.WaitForEnd(1)) << "the thread is still recorded";
    probe.proceed.Set();
    EXPECT_TRUE(thread.WaitForEnd(Y_WAIT_FOREVER));
    EXPECT_TRUE(thread.WaitForEnd(0));
}

// A failing Run still gets the exit operation and the finished event: a window waiting for the
// thread must hear of its end.
TEST(YThread, RunThatThrowsStillEndsWithTheFinishedEvent)
{
    struct Case {
        ProbeThread::Body body;
        std::vector<std::u16string> logged;
    };
    const Case cases[] = {
        {ProbeThread::ThrowYException, {}},
        {ProbeThread::ThrowBadAlloc, {u"SYSTEM EXCEPTION! YThreadProc"}},
    };
    YSetDebugLogObserver(&RecordDebugLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.body));
        g_recordedDebugLog.clear();
        TestProcessor processor;
        FinishedRecorder finished;
        ThreadProbe probe;
        ProbeThread thread(probe, c.body);
        thread.SetProcessor(&processor);
        thread.GetFinishedEvent().Connect(&finished, &FinishedRecorder::OnFinished);

        // -1 reports the failed Run, yet the event below sees -2, since this direct call made no
        // system thread.
        EXPECT_EQ(YThreadProc(&thread), -1);
        EXPECT_EQ(probe.exits, 1);
        EXPECT_EQ(processor.GetWakeUps(), 1);
        processor.ProcessEvents();
        EXPECT_EQ(finished.exitCodes, (std::vector<int>{-2}));

        thread.Start();  // the same on a system thread
        processor.WaitForWakeUp(1);
        processor.ProcessEvents();
        EXPECT_EQ(finished.exitCodes, (std::vector<int>{-2, -2}));
        EXPECT_TRUE(thread.WaitForEnd(Y_WAIT_FOREVER));
        EXPECT_EQ(probe.exits, 2);
        // The body ran twice, once directly and once on a system thread, so the log must hold the
        // case's lines twice: none for YException, two for bad_alloc.
        std::vector<std::u16string> twice = c.logged;
        twice.insert(twice.end(), c.logged.begin(), c.logged.end());
        std::lock_guard lock(g_recordedDebugLogMutex);
        EXPECT_EQ(g_recordedDebugLog, twice);
    }
    YSetDebugLogObserver(nullptr);
}

TEST(YThread, DestroyingARunningThreadStopsItAndWaits)
{
    ThreadProbe probe;
    auto* thread = new ProbeThread(probe, ProbeThread::LoopUntilStopped);
    thread->Start();
    probe.started.Wait();
    // LoopUntilStopped ends only on a stop, so a destructor that merely waited would hang here,
    // and one that did not wait would leave the thread using a dead object.
    delete thread;
    EXPECT_EQ(probe.runs, 1);
}

TEST(YThread, ThreadDeletingItselfOnExitDoesNotWaitForItself)
{
    ThreadProbe probe;
    auto* thread = new ProbeThread(probe, ProbeThread::Return7);
    thread->SetDeleteOnExit(true);
    thread->Start();
    // From Start on the object may already be gone, so the test looks at the probe alone; OnExit
    // must have run by then, before the deletion.
    probe.destroyed.Wait();
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.exits, 1);
}
