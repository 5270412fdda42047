#include "ui/YWindows.h"

#include "core/YException.h"
#include "platform/YPlatformClock.h"
#include "ui/YControl.h"
#include "ui/YControlInvalidator.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindowsServices.h"

#include <algorithm>

namespace {

// While requests come, the force-execute thread looks at its flag this often.
constexpr int kPollMilliseconds = 10;

} // namespace

YWindows::YForceExecuteEventsThread::~YForceExecuteEventsThread()
{
    // Run reaches the owner: stop before the members it uses go.
    SignalStop();
    WaitForEnd(-1);
}

int YWindows::YForceExecuteEventsThread::Run()
{
    if (IsStopping())
        return 0;
    for (;;) {
        // Taking the flag by exchange keeps a request made during the wake-up for the next round.
        if (m_requested.exchange(false)) {
            m_owner->WakeWindowSystem();
            // While requests come, one wake-up per round at most, however many there are.
            if (WaitUnlessStopped(kPollMilliseconds))
                break;
        } else {
            // Nothing asked for: sleep until a request or the stop, so an idle program rests.
            WaitForWakeUp(-1);
        }
        if (IsStopping())
            break;
    }
    return 0;
}

YWindows::YWindows(YApplicationInfo* application, YStyle* style, YWindowSystem* windowSystem)
    : m_application(application), m_forceExecute(this)
{
    std::unique_ptr<YStyle> givenStyle(style);
    SetWindowSystem(windowSystem);
    if (!givenStyle) {
        givenStyle.reset(YCreateStyle(YString()));
        if (!givenStyle)
            throw YException("No style is available.");
    }
    m_defaultStyle = std::move(givenStyle);
    m_defaultStyle->Initialize(this);
    YControlInvalidatorThread::Global().StartFor(this);
    try {
        m_forceExecute.SetPriority(YThread::Low);
        m_forceExecute.Start();
    } catch (...) {
        // The thread must not raise into a singleton that was never made.
        YControlInvalidatorThread::Global().Stop();
        throw;
    }
    m_inputBlockDeadline.store(0);
}

YWindows::~YWindows()
{
    // First: a worker posting now must find the queue refused, not half destroyed.
    StopPostedCalls();
    YCatchAll("Destroying invalidator thread", [] { YControlInvalidatorThread::Global().Stop(); });
    YCatchAll("Destroying force execute thread", [this] {
        m_forceExecute.SignalStop();
        m_forceExecute.WaitForEnd(-1);
        m_forceExecute.ResetState();
    });
    m_defaultStyle.reset();
    std::lock_guard<std::mutex> lock(m_windowSystemLock);
    m_windowSystem.reset();
}

void YWindows::WakeUp()
{
    m_forceExecute.Request();
}

void YWindows::ExecutePendingEvents()
{
    RunPostedCalls();
    ProcessEvents();
}

void YWindows::RunPostedCalls()
{
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(m_callsLock);
            if (m_calls.empty())
                break;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call();
    }
}

void YWindows::PostToGuiThread(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(m_callsLock);
        if (m_callsStopped)
            return;  // call is destroyed outside the lock and tells its waiter
        m_calls.push_back(std::move(call));
        // Still under the lock: once StopPostedCalls has had it, no poster touches the singleton.
        m_forceExecute.Request();
    }
}

void YWindows::StopPostedCalls()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_callsLock);
        m_callsStopped = true;
        dropped.swap(m_calls);
    }
    // Destroyed here, outside the lock: a call's destructor may answer a waiting thread.
}

void YWindows::WakeWindowSystem()
{
    std::lock_guard<std::mutex> lock(m_windowSystemLock);
    if (m_windowSystem)
        m_windowSystem->WakeUp();
}

int YWindows::SetWindowSystem(YWindowSystem* windowSystem)
{
    std::unique_ptr<YWindowSystem> given(windowSystem);
    {
        std::lock_guard<std::mutex> lock(m_windowSystemLock);
        m_windowSystem.reset();
    }
    if (!given) {
        given.reset(YCreateWindowSystem());
        if (!given)
            throw YException("No window system is available.");
    }
    YWindowSystem* attached = given.get();
    {
        std::lock_guard<std::mutex> lock(m_windowSystemLock);
        m_windowSystem = std::move(given);
    }
    return attached->Attach(this);
}

bool YWindows::Contains(const YControl* window) const
{
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

void YWindows::AddWindow(YControl* window)
{
    if (!Contains(window))
        m_windows.Add(window);
}

void YWindows::RemoveWindow(YControl* window)
{
    auto found = std::find(m_windows.begin(), m_windows.end(), window);
    if (found != m_windows.end())
        m_windows.Remove(int(found - m_windows.begin()));
}

void YWindows::BlockInput()
{
    m_inputBlockDeadline.store(YPlatformMilliseconds() + kInputBlockMilliseconds);
}

bool YWindows::InputAllowed()
{
    int64_t deadline = m_inputBlockDeadline.load();
    if (deadline == 0)
        return true;
    if (YPlatformMilliseconds() < deadline)
        return false;
    // A block set meanwhile by another hide stays.
    m_inputBlockDeadline.compare_exchange_strong(deadline, 0);
    return true;
}

void YWindows::PropagateStyleChange(YStyle* style)
{
    if (!style)
        style = m_defaultStyle.get();
    if (!style)
        return;
    // A window may close itself while it lays out again: walk a copy.
    YList<YControl*> windows = m_windows;
    for (YControl* window : windows) {
        YStyle* own = window->GetOwnStyle();
        if ((own ? own : m_defaultStyle.get()) == style)
            window->OnStyleChanged();
    }
}

void YWindows::RefreshForegroundCursor()
{
    if (!m_windowSystem)
        return;
    if (YControl* foreground = m_windowSystem->GetForegroundOwnWindow())
        foreground->UpdateCursor();
}

void YWindows::ClearCursorOverride()
{
    m_cursorOverride.store(-1);
    RefreshForegroundCursor();
}

YWindows::CursorOverrideScope::CursorOverrideScope(YWindows& windows)
    : m_windows(windows), m_saved(windows.m_cursorOverride.exchange(-1))
{
    YCatchAll("YWindows::CursorOverrideScope", [this] { m_windows.RefreshForegroundCursor(); });
}

YWindows::CursorOverrideScope::~CursorOverrideScope()
{
    // A cursor set by another thread while the box was up stays.
    int32_t cleared = -1;
    m_windows.m_cursorOverride.compare_exchange_strong(cleared, m_saved);
    YCatchAll("YWindows::CursorOverrideScope", [this] { m_windows.RefreshForegroundCursor(); });
}
