#pragma once
// The framework's worker thread: owns one system thread, runs Run on it, can be asked to stop and
// woken, and reports its end through the finished event, delivered on the processor's thread.
#include "core/YEnumNames.h"
#include "core/YEvent.h"
#include "core/YObject.h"
#include "core/YLock.h"

#include <atomic>
#include <memory>

class YThread;

struct YOnThreadNotifyParams {
    YEventProcessor* processor = nullptr;
    YThread* thread = nullptr;  // the thread that ended
};

// The thread entry: returns at once (0) when the stop flag is set; otherwise runs Run, then OnExit,
// then raises the finished event, whatever Run threw. Nothing escapes it: a foreign exception is
// logged as "SYSTEM EXCEPTION! YThreadProc"; any exception makes the result -1.
int YThreadProc(YThread* thread);

class YThread : public YObject {
public:
    enum Priority { Idle, Lowest, Low, Normal, High, Highest, Critical };

    // No system thread yet; exit code -2.
    YThread();
    // Stops and waits for a thread still recorded (a suspended one is resumed to see the stop),
    // unless called on the thread itself. Subclasses whose Run uses their own members stop and wait
    // in their own destructor first.
    ~YThread() override;

    // The thread's work; the result becomes the exit code.
    virtual int Run() { return 0; }
    // Called on the thread after Run, also when Run threw.
    virtual void OnExit() {}

    // Clears the stop flag and runs the thread, creating it when there is none. Starting a thread
    // that runs already only clears its stop flag.
    void Start();
    // Creates the system thread suspended, when there is none.
    void CreateSystemThread();
    // Creates the suspended thread when there is none, then applies the level. A level the system
    // refuses (raising needs privileges) is recorded as not applied, not reported as an error.
    void SetPriority(Priority priority);
    Priority GetPriority() const { return m_priority; }
    bool IsPriorityApplied() const { return m_priorityApplied; }

    // Sets the stop flag and wakes the worker once.
    void SignalStop();
    // Wakes the worker once without asking it to stop.
    void Wake();
    bool IsStopping() const;
    // 0 when a wake-up arrived within the milliseconds (-1 for ever), non-zero on time-out.
    int WaitForWakeUp(int milliseconds);
    // Sleeps the milliseconds unless asked to stop first; wake-ups meanwhile are used up, so a
    // worker that keeps a cadence remembers its requests in a flag of its own. True when stopping.
    bool WaitUnlessStopped(int milliseconds);
    // True when there is no thread or it ended within the milliseconds (-1 for ever); the ended
    // thread is then forgotten. False on time-out, the thread kept.
    bool WaitForEnd(int milliseconds);
    // Forgets the thread: exit code -2, stop flag cleared.
    void ResetState();

    // Set before Start: who delivers the finished event (none: nothing is raised), and whether
    // the thread deletes the object when it ends (it must not be used after Start then).
    void SetProcessor(YEventProcessor* processor) { m_processor = processor; }
    void SetDeleteOnExit(bool deleteOnExit) { m_deleteOnExit = deleteOnExit; }

    // Run's result once it returned; -2 before and after WaitForEnd.
    int GetExitCode() const { return m_exitCode.load(); }
    YEvent<YOnThreadNotifyParams>& GetFinishedEvent() { return m_finished; }

private:
    struct SystemThread;
    friend int YThreadProc(YThread* thread);

    void SetStopFlag(bool stop);
    static void Resume(SystemThread& system);
    void Forget();

    std::shared_ptr<SystemThread> m_system;  // null while there is no thread
    std::atomic<int> m_exitCode{-2};
    bool m_deleteOnExit = false;
    bool m_stop = false;
    mutable YLock m_stopLock;
    YSemaphore m_wakeUp;
    YMutex m_creation;  // serialises creation, start and destruction
    YEventProcessor* m_processor = nullptr;
    Priority m_priority = Normal;
    bool m_priorityApplied = true;
    YEvent<YOnThreadNotifyParams> m_finished;
};

Y_DECLARE_ENUM_NAMES(YThread::Priority, 7);
