#pragma once
// YWindows: the GUI singleton. It holds the window system, the default style and the list of
// top-level windows, and delivers on the GUI thread the events other threads raise through it.
// Its force-execute thread turns a wake-up request from any thread into a wake-up of the GUI
// thread's loop within about 10 ms, and sleeps while nobody asks.
#include "core/YEvent.h"
#include "core/YList.h"
#include "core/YThread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class YApplicationInfo;
class YControl;
class YStyle;
class YWindowSystem;

class YWindows : public YEventProcessor {
public:
    // How long hiding a window keeps mouse presses away from the windows below.
    static constexpr int64_t kInputBlockMilliseconds = 100;

    class YForceExecuteEventsThread : public YThread {
    public:
        explicit YForceExecuteEventsThread(YWindows* owner) : m_owner(owner) {}
        ~YForceExecuteEventsThread() override;

        // Sets the flag and, when it was clear, wakes the thread from its idle sleep.
        void Request() noexcept
        {
            if (!m_requested.exchange(true))
                Wake();
        }
        bool IsRequested() const noexcept { return m_requested.load(); }

    protected:
        int Run() override;

    private:
        YWindows* m_owner;
        std::atomic<bool> m_requested{false};
    };

    // Takes ownership of style and window system (null: made by the registered factories), sets
    // up the window system, initialises the style and starts the force-execute thread. On failure
    // whatever was built or given is deleted again.
    YWindows(YApplicationInfo* application, YStyle* style, YWindowSystem* windowSystem);
    // Stops the posted calls and the thread, then deletes the style and the window system.
    ~YWindows() override;

    // A wake-up request from any thread: the force-execute thread passes it on.
    void WakeUp() override;
    void RequestEventExecution() { WakeUp(); }
    // Runs the calls posted from other threads, then delivers every pending raise, those raised
    // meanwhile included; GUI thread only. A call's or a handler's exception leaves; the rest
    // stays queued.
    void ExecutePendingEvents();
    // Runs the calls posted from other threads, those posted meanwhile included; GUI thread only.
    // A call's exception leaves; the rest stays queued.
    void RunPostedCalls();
    // Queues call for the GUI thread, which runs it with the pending events, and wakes it; any
    // thread. Once the calls are stopped, call is destroyed at once without being run.
    void PostToGuiThread(std::function<void()> call);
    // Destroys the queued calls without running them and refuses every later one, so no thread
    // waits for a loop that will not come round again. Any thread; for good.
    void StopPostedCalls();
    // The thread that built the singleton and runs its loops.
    bool IsGuiThread() const noexcept { return std::this_thread::get_id() == m_guiThread; }

    // Replaces (and deletes) the window system; null makes one through the registered factory.
    // Returns what attaching it answered.
    int SetWindowSystem(YWindowSystem* windowSystem);
    YWindowSystem* GetWindowSystem() const noexcept { return m_windowSystem.get(); }
    YStyle* GetDefaultStyle() const noexcept { return m_defaultStyle.get(); }
    YApplicationInfo* GetApplication() const noexcept { return m_application; }

    // The top-level windows that own a native window.
    const YList<YControl*>& GetWindowList() const noexcept { return m_windows; }
    bool Contains(const YControl* window) const;
    void AddWindow(YControl* window);
    void RemoveWindow(YControl* window);

    // Input block: mouse presses, releases and wheel turns are swallowed until the deadline
    // (milliseconds on the program clock; 0 = none).
    void BlockInput();
    // True when no block is set or it has passed (the block is then cleared).
    bool InputAllowed();
    int64_t GetInputBlockDeadline() const noexcept { return m_inputBlockDeadline.load(); }

    // Lays out again every window drawn with style (null: the default style).
    void PropagateStyleChange(YStyle* style);

    // A standard cursor shown everywhere while not -1. Any thread may set it, so it is atomic;
    // message boxes clear and restore it on the GUI thread.
    int32_t GetCursorOverride() const noexcept { return m_cursorOverride.load(); }
    void SetCursorOverride(int32_t cursor) noexcept { m_cursorOverride.store(cursor); }
    // Sets the override to -1 and refreshes the cursor of the program's active window.
    void ClearCursorOverride();
    // Clears the override for a scope (a message box); refreshes the cursor at both ends. The
    // saved value comes back only if nobody set another meanwhile.
    class CursorOverrideScope {
    public:
        explicit CursorOverrideScope(YWindows& windows);
        CursorOverrideScope(const CursorOverrideScope&) = delete;
        CursorOverrideScope& operator=(const CursorOverrideScope&) = delete;
        ~CursorOverrideScope();

    private:
        YWindows& m_windows;
        int32_t m_saved;
    };

    // The program's active window takes its cursor again (after the override changed).
    void RefreshForegroundCursor();

    // Composes the help of control (mode 0: F1, 1: the Help button) and shows it in the help
    // viewer (ui/YContextHelp.cpp). Nothing for a null control.
    void ShowHelp(int mode, YControl* control);

    YForceExecuteEventsThread& GetForceExecuteThread() noexcept { return m_forceExecute; }

private:
    void WakeWindowSystem();

    YApplicationInfo* m_application;  // not owned
    std::unique_ptr<YStyle> m_defaultStyle;
    std::unique_ptr<YWindowSystem> m_windowSystem;
    std::mutex m_windowSystemLock;  // the force-execute thread uses the window system too
    YList<YControl*> m_windows;
    std::atomic<int32_t> m_cursorOverride{-1};
    std::thread::id m_guiThread = std::this_thread::get_id();
    std::mutex m_callsLock;
    std::deque<std::function<void()>> m_calls;
    bool m_callsStopped = false;  // under m_callsLock
    std::atomic<int64_t> m_inputBlockDeadline{0};
    YForceExecuteEventsThread m_forceExecute;
};
