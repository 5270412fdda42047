#include "core/YThread.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

// The system thread and its start and end signals. The thread itself holds a share, so the state
// outlives an object that the thread deletes.
struct YThread::SystemThread {
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;  // the thread has published its ids
    bool resumed = false;
    bool ended = false;    // YThreadProc returned; the system thread id is still valid before this
    int threadId = 0;
    std::thread::id id;
    std::thread thread;
};

namespace {

constexpr int kSystemPriority[] = {-15, -2, -1, 0, 1, 2, 15};

} // namespace

int YThreadProc(YThread* thread)
{
    int result = -1;
    bool stopping = false;
    if (!YCatchAll("YThreadProc", [&] { stopping = thread->IsStopping(); }))
        return -1;
    if (stopping)
        return 0;
    bool completed = YCatchAll("YThreadProc", [&] {
        int exitCode = thread->Run();
        thread->m_exitCode.store(exitCode);
        result = exitCode;
    });
    // Whatever Run did, the exit operation runs and the finished event goes out: a window that
    // waits for the thread must hear of its end.
    completed = YCatchAll("YThreadProc", [&] { thread->OnExit(); }) && completed;
    completed = YCatchAll("YThreadProc", [&] {
        if (YEventProcessor* processor = thread->m_processor) {
            thread->m_finished.Raise(processor, YOnThreadNotifyParams{processor, thread});
            processor->WakeUp();
        }
    }) && completed;
    completed = YCatchAll("YThreadProc", [&] {
        if (thread->m_deleteOnExit)
            delete thread;
    }) && completed;
    return completed ? result : -1;
}

YThread::YThread() = default;

YThread::~YThread()
{
    YSynchronizerGuard creation(m_creation);
    if (!m_system)
        return;
    SetStopFlag(true);
    m_wakeUp.Release();
    // A thread created suspended and never started sees the stop flag and returns at once.
    Resume(*m_system);
    if (m_system->id == std::this_thread::get_id()) {
        // The thread deletes its own object: it cannot wait for itself.
        m_system->thread.detach();
    } else {
        std::unique_lock lock(m_system->mutex);
        m_system->changed.wait(lock, [this] { return m_system->ended; });
        lock.unlock();
        m_system->thread.join();
    }
    m_system.reset();
}

void YThread::Start()
{
    YSynchronizerGuard creation(m_creation);
    SetStopFlag(false);
    if (!m_system)
        CreateSystemThread();
    Resume(*m_system);
}

void YThread::CreateSystemThread()
{
    YSynchronizerGuard creation(m_creation);
    if (m_system)
        return;
    auto system = std::make_shared<SystemThread>();
    try {
        system->thread = std::thread([system, object = this] {
            {
                std::unique_lock lock(system->mutex);
                system->threadId = YPlatformCurrentThreadId();
                system->id = std::this_thread::get_id();
                system->running = true;
                system->changed.notify_all();
                system->changed.wait(lock, [&] { return system->resumed; });
            }
            YThreadProc(object);  // may delete the object: only the shared state is used after it
            std::lock_guard lock(system->mutex);
            system->ended = true;
            system->changed.notify_all();
        });
    } catch (const std::system_error&) {
        throw YException(YTranslate("Could not create system thread."));
    }
    // Wait until the thread has its ids, so that priorities can be applied before it runs.
    std::unique_lock lock(system->mutex);
    system->changed.wait(lock, [&] { return system->running; });
    lock.unlock();
    m_system = std::move(system);
}

void YThread::SetPriority(Priority priority)
{
    YSynchronizerGuard creation(m_creation);
    if (priority < Idle || priority > Critical)
        throw YException(YTranslate("Could not set thread priority."));
    if (!m_system)
        CreateSystemThread();
    m_priority = priority;
    std::lock_guard lock(m_system->mutex);
    // An ended thread's id may already belong to another thread.
    m_priorityApplied = !m_system->ended &&
                        YPlatformSetThreadPriority(m_system->threadId, kSystemPriority[priority]);
}

void YThread::SignalStop()
{
    SetStopFlag(true);
    m_wakeUp.Release();
}

void YThread::Wake()
{
    m_wakeUp.Release();
}

bool YThread::WaitUnlessStopped(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!IsStopping()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        WaitForWakeUp(int(left.count()));
    }
    return true;
}

bool YThread::IsStopping() const
{
    YSynchronizerGuard lock(m_stopLock);
    return m_stop;
}

int YThread::WaitForWakeUp(int milliseconds)
{
    int result = m_wakeUp.Acquire(milliseconds);
    if (result == 0 && !m_wakeUp.IsAutoReset())
        m_wakeUp.Release();
    return result;
}

bool YThread::WaitForEnd(int milliseconds)
{
    std::shared_ptr<SystemThread> system;
    {
        YSynchronizerGuard creation(m_creation);
        system = m_system;
    }
    if (!system)
        return true;
    {
        std::unique_lock lock(system->mutex);
        auto ended = [&] { return system->ended; };
        if (milliseconds == Y_WAIT_FOREVER)
            system->changed.wait(lock, ended);
        else if (!system->changed.wait_for(lock, std::chrono::milliseconds(uint32_t(milliseconds)),
                                           ended))
            return false;
    }
    YSynchronizerGuard creation(m_creation);
    if (m_system == system)
        ResetState();
    return true;
}

void YThread::ResetState()
{
    YSynchronizerGuard creation(m_creation);
    Forget();
    m_exitCode.store(-2);
    SetStopFlag(false);
}

void YThread::SetStopFlag(bool stop)
{
    YSynchronizerGuard lock(m_stopLock);
    m_stop = stop;
}

void YThread::Resume(SystemThread& system)
{
    std::lock_guard lock(system.mutex);
    system.resumed = true;
    system.changed.notify_all();
}

// Lets go of the system thread: joined when it has ended, else left to finish on its own.
void YThread::Forget()
{
    if (!m_system)
        return;
    bool ended;
    {
        std::lock_guard lock(m_system->mutex);
        ended = m_system->ended;
    }
    if (ended && m_system->id != std::this_thread::get_id())
        m_system->thread.join();
    else
        m_system->thread.detach();
    m_system.reset();
}
