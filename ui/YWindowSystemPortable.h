#pragma once
// YWindowSystemPortable: the one implementation of YWindowSystem, over a native backend
// (platform/YWindowBackend.h). It owns the GUI thread's message queue (posted messages and input
// in arrival order, then quit, then paint for windows with an invalid area, then due timers), the
// main and modal loops and the pump, and synthesises what backends do not report alike: double
// clicks, capture-change notices, mouse-leave tracking and Alt+F4.
#include "core/YException.h"
#include "core/YRect.h"
#include "platform/YWindowBackend.h"
#include "ui/YMessageRing.h"
#include "ui/YWindowMessage.h"
#include "ui/YWindowSystem.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class YMSWindowsWindowDescriptor;
class YWindowProc;

// What a loop throws when it would wait with nothing to come (the headless idle guard); it names
// the loop and its window and passes through the loops that enclose it.
class YIdleGuardFailure : public YException {
public:
    using YException::YException;
};

class YWindowSystemPortable : public YWindowSystem, private YWindowInputSink {
public:
    static constexpr int kPumpLimit = 1024;
    static constexpr int kPumpConsecutiveLimit = 10;  // the pump stops after 11 in a row
    static constexpr int64_t kDoubleClickMilliseconds = 500;
    static constexpr int32_t kDoubleClickDistance = 4;
    static constexpr int32_t kVirtualKeyF4 = 0x73;
    // Queue slots kept after the GUI thread was idle for a second; a longer burst's memory is
    // given back.
    static constexpr size_t kKeptQueueSlots = 4096;

    explicit YWindowSystemPortable(std::shared_ptr<YWindowBackend> backend);
    ~YWindowSystemPortable() override;

    YWindowBackend& GetBackend() const noexcept { return *m_backend; }
    // The procedure dispatched messages go to instead of the framework's own (not owned); null
    // goes back to YWindowProc.
    void SetWindowProcedure(YWindowProcedure* procedure) noexcept { m_procedure = procedure; }
    YWindowProc& GetWindowProc() noexcept { return *m_windowProc; }
    YWindows* GetWindows() const noexcept { return m_windows; }
    bool IsMouseInputEnabled() const noexcept;
    bool IsKeyboardInputEnabled() const noexcept;
    // What the portable layer does with a message on its own (see YWindowSystemPortable.cpp).
    void DefaultHandle(YWindowMessage& message);
    // Any thread. The queue takes it in arrival order and wakes the GUI thread.
    void PostMessage(const YWindowMessage& message);
    void PostMessage(uint32_t id, YControl* window, intptr_t lParam = 0);
    // The backend window of a window, 0 without one.
    YBackendWindow GetBackendWindow(YControl* window);
    // Shows the area (inclusive, window coordinates; cut to the bitmap) of the window bitmap
    // through the backend.
    void PresentWindow(YControl* window, const YRect& area);
    // The paint of a window's update area (inclusive): the window bitmap follows the window's
    // extent, the dirty controls are drawn into it, and exactly the area is presented.
    void PaintWindow(YControl* window, const YRect& area);
    // Messages waiting in the queue (posted and input; not quit, paint or timers).
    int GetQueuedCount();

    // The message-loop counter: per-thread counts of operations and loops inside the window
    // system. A message is refused only while another thread than the GUI thread is inside.
    class CounterGuard {
    public:
        explicit CounterGuard(YWindowSystemPortable& system);
        CounterGuard(const CounterGuard&) = delete;
        CounterGuard& operator=(const CounterGuard&) = delete;
        ~CounterGuard();

    private:
        YWindowSystemPortable& m_system;
    };
    int GetCounterForThisThread();
    bool IsAnotherThreadInside();

    // ---- YWindowSystem ----
    void GetKind(int& kind) override;
    void GetDescription(YWindowSystemDescription& out) override;
    int Attach(YWindows* windows) override;
    void GetWorkArea(YRect& out, const YPoint* point) override;
    void SetInputEnabled(bool mouse, bool keyboard) override;
    void CreateNativeWindow(YControl* window, const YString& title, bool applicationWindow,
                            const YPoint& position, const YSize& size, int unused) override;
    void DestroyNativeWindow(YControl* window) override;
    void ReservedA(YControl*) override {}
    void SetOwnerWindow(YControl* window, YControl* owner, bool apply) override;
    void EmbedInto(YControl* window, YNativeWindowHandle foreignParent) override;
    YNativeWindowHandle GetNativeHandle(YControl* window) override;
    int ReservedB(int) override { return 0; }
    bool IsNativeVisible(YControl* window) override;
    void SetTitle(YControl* window) override;
    void SetNativePosition(YControl* window, const YPoint& position) override;
    void SetNativeSize(YControl* window, const YSize& size) override;
    void SetNativeRect(YControl* window, const YRect& rect) override;
    void SetWindowRegion(YControl* window, YAlphaMask& mask) override;
    void GetNativeRect(YRect& out, YControl* window) override;
    void Maximize(YControl* window) override;
    void Restore(YControl* window) override;
    void Minimize(YControl* window) override;
    bool IsMaximized(YControl* window) override;
    bool IsMinimized(YControl* window) override;
    void ShowNativeWindow(YControl* window) override;
    void HideNativeWindow(YControl* window) override;
    void ActivateWindow(YControl* window) override;
    YControl* GetForegroundOwnWindow() override;
    int ProcessPendingMessages() override;
    void RunModalLoop(YControl* window) override;
    void EndModal(YControl* window, int result) override;
    void RunMessageLoop() override;
    void PostQuit() override;
    void WakeUp() override;
    void DrawDragFrame(YControl* window, int x, int y, int width, int height, int unused) override;
    void InvalidateNative(YControl* control, const YRect& rect, bool now) override;
    void UpdateNative(YControl* control) override;
    YDrawer* GetWindowDrawer(YControl* window) override;
    bool CaptureWindowImage(YControl* window, YBitmap& bitmap) override;
    void SetMouseCapture(YControl* window, bool on) override;
    void SetNativeCursor(YCursor& cursor) override;
    void GetScreenCursorPos(YPoint& out) override;
    void GetClientCursorPos(YControl* window, YPoint& out) override;
    bool SetClientCursorPos(YControl* window, const YPoint& position) override;
    void TrackMouseLeave(YControl* window, bool on) override;
    void GetModifierState(uint8_t& modifiers) override;
    void SetControlTimer(YControl* control, int interval) override;
    void ForgetControl(YControl* control) override;

private:
    struct PaintEntry {
        YControl* window;
        YRect area;  // inclusive
    };
    struct Timer {
        YControl* window;
        YControl* control;
        int interval;
        int64_t due;
    };
    struct LastPress {
        YControl* window = nullptr;
        int button = -1;
        int32_t x = 0;
        int32_t y = 0;
        int64_t time = 0;
    };

    void OnRawInput(const YRawInput& input) override;
    bool TakesDrop(void* user, int32_t x, int32_t y) override;
    // Appends under the lock; true when the GUI thread must be woken.
    bool EnqueueLocked(const YWindowMessage& message);
    void InvalidateLocked(YControl* window, const YRect& area);
    // The next message by the queue's order; false when there is none (nonblocking) .
    bool TakeMessage(YWindowMessage& out, bool takeQuit);
    // TakeMessage, waiting while there is none; loop and window name the caller for the idle
    // guard's failure.
    void GetMessage(YWindowMessage& out, YControl* window, const char* loop);
    // The window procedure step: the counter check, the procedure, the pending events when no
    // loop holds the counter.
    void Dispatch(YWindowMessage& message);
    void ExecutePendingEvents();
    void TrimQueues();
    YMSWindowsWindowDescriptor* FindDescriptor(YControl* window);
    // Tells the backend the sizes a window manager may give the window.
    void UpdateSizeLimits(YControl* window);
    // The sizes a window manager may give the window (INT32_MAX: no limit), and the size its
    // resize to proposed is allowed.
    static void GetManagerLimits(YControl* window, YSize& minimal, YSize& largest);
    static YSize LimitManagerSize(YControl* window, const YSize& proposed);
    bool IsGuiThread() const noexcept { return std::this_thread::get_id() == m_guiThread; }
    void CounterEnter();
    void CounterLeave();

    std::shared_ptr<YWindowBackend> m_backend;
    YWindows* m_windows = nullptr;
    YWindowProcedure* m_procedure = nullptr;
    std::unique_ptr<YWindowProc> m_windowProc;
    std::thread::id m_guiThread;
    std::atomic<uint8_t> m_inputFlags{0};

    // The counter: per-thread counts, and the total of threads other than the GUI thread.
    std::mutex m_counterLock;
    std::vector<std::pair<std::thread::id, int>> m_counts;
    std::atomic<int> m_othersInside{0};
    std::atomic<int> m_totalInside{0};

    // The queue. m_inbox, the quit flag, paint entries and timers are shared under m_lock;
    // m_local and m_refused are the GUI thread's own.
    std::mutex m_lock;
    YMessageRing<YWindowMessage> m_inbox;
    bool m_quit = false;
    bool m_guiWaiting = false;
    std::vector<PaintEntry> m_paint;
    std::vector<Timer> m_timers;
    LastPress m_lastPress;
    YControl* m_leaveTracked = nullptr;
    YMessageRing<YWindowMessage> m_local;
    std::vector<YWindowMessage> m_refused;

    // GUI thread only.
    YControl* m_capture = nullptr;
    std::vector<YBackendRect> m_dragFrames;
    std::unique_ptr<YObject> m_uncachedCursor;  // a cursor whose slots were all taken
};

// The window system a GUI singleton makes when none is given: headless when asked for through
// Y_WINDOW_BACKEND=headless or headlessRequested; otherwise X11, which needs a display.
std::unique_ptr<YWindowBackend> YCreateWindowBackend(bool headlessRequested);
YWindowSystem* YCreatePortableWindowSystem(bool headlessRequested = false);
// The X11 backend on a display (null: $DISPLAY); its failures are YExceptions.
std::unique_ptr<YWindowBackend> YCreateX11WindowBackend(const char* display);
