#pragma once
// YHeadlessWindowBackend: windows that live in memory. Tests inject input at window coordinates,
// read back what was presented, script modal dialogs from the window-shown hook and run timers on
// virtual time; a wait with nothing to come fails (the idle guard) instead of hanging.
#include "platform/YHeadlessClipboard.h"
#include "platform/YWindowBackend.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class YControl;

class YHeadlessWindowBackend : public YWindowBackend {
public:
    // Generous: on a loaded machine an idle-priority thread may stay off the processor for
    // seconds, and the guard is there for loops that would never end.
    static constexpr int64_t kDefaultIdleLimitMilliseconds = 10000;

    struct Frame {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint32_t> pixels;  // BGRA, width pixels a row
    };

    YHeadlessWindowBackend();
    ~YHeadlessWindowBackend() override;

    // ---- test API ----
    void InjectMouseMove(YBackendWindow window, int32_t x, int32_t y);
    void InjectButton(YBackendWindow window, uint8_t button, bool down, int32_t x, int32_t y);
    void InjectWheel(YBackendWindow window, int32_t x, int32_t y, int32_t delta);
    // Pointer left the window.
    void InjectLeave(YBackendWindow window);
    void InjectKey(YBackendWindow window, int32_t virtualKey, bool down);
    void InjectCharacter(YBackendWindow window, char16_t character);
    void InjectCharacters(YBackendWindow window, const std::u16string& text);
    void InjectClose(YBackendWindow window);
    // A window manager resized the window (the geometry follows, as on a server).
    void InjectResize(YBackendWindow window, int32_t width, int32_t height);
    // A window manager maximized the window (before: its rectangle until then) or restored it.
    void InjectMaximize(YBackendWindow window, bool maximized, const YBackendRect& before = {});
    // Gives the window the keyboard focus (the previous one loses it) and activates it. Activate
    // does the same when the focus moves.
    void InjectFocus(YBackendWindow window);
    void InjectExpose(YBackendWindow window, const YBackendRect& area);
    // Files dragged to x, y (client coordinates) and dropped there; the pointer moves there. As
    // on a server, only a window that accepts drops is offered them, and they are dropped only
    // where the sink says they are taken: false when they were not dropped. Paths are handed over
    // as given, so tests can drop relative ones.
    bool InjectDrop(YBackendWindow window, int32_t x, int32_t y,
                    const std::vector<std::u16string>& files);
    // Whether the window accepts drops, as last set.
    bool AcceptsDrops(YBackendWindow window);
    // What EndDrop told the sources of the window's drops, oldest first.
    std::vector<bool> GetDropEnds(YBackendWindow window);
    // The title GetTitleUnderPointer answers (a window of another program under the pointer).
    void SetTitleUnderPointer(const std::u16string& title);
    // YModifier bits reported with input and by GetModifiers.
    void SetModifiers(uint8_t modifiers);
    void SetPointer(int32_t x, int32_t y);
    void SetWarpFails(bool fails);
    void SetMonitors(std::vector<YBackendMonitor> monitors);
    // The last presented pixels of the window; size 0 before the first presentation.
    Frame GetFrame(YBackendWindow window);
    // One presented pixel (BGRA) without copying the frame; 0 outside it or before the first
    // presentation.
    uint32_t GetPixel(YBackendWindow window, int32_t x, int32_t y);
    // How many times the window was presented; 0 for an unknown window.
    uint64_t GetPresentCount(YBackendWindow window);
    std::u16string GetTitle(YBackendWindow window);
    YBackendWindow GetOwner(YBackendWindow window);
    uint64_t GetForeignParent(YBackendWindow window);
    // Minimum width and height, maximum width and height as last set.
    YBackendRect GetSizeLimits(YBackendWindow window);
    // Width and height of the icon; 0, 0 without one.
    std::pair<int32_t, int32_t> GetIconSize(YBackendWindow window);
    std::vector<YBackendRect> GetShape(YBackendWindow window);
    std::vector<YBackendRect> GetDragFrames();
    YBackendWindow GetGrab();
    YBackendCursor GetCursor();
    int GetWindowCount();
    // Called on the thread that shows it (the GUI thread) each time a window becomes visible,
    // with the user data the window was made with.
    void SetOnWindowShown(std::function<void(YControl*)> hook);
    // How long a wait without deadline may find nothing before it gives up.
    void SetIdleLimit(int64_t milliseconds);
    // With an advancer, a wait with a deadline moves the (replaced) clock to it at once.
    void SetClockAdvancer(std::function<void(int64_t deadline)> advance);
    // Blocks until a thread is inside Wait (for tests whose worker must act on a blocked loop),
    // or, given the count of waits taken before the loop started, until a wait has begun since:
    // a wait that ended before the worker looked (the idle guard gave up) still releases it.
    void WaitUntilWaiting();
    void WaitUntilWaiting(uint64_t seen);
    // How many waits have blocked so far.
    uint64_t GetWaitCount();
    // Windows the next CreateWindow calls fail for.
    void FailNextCreates(int count);
    // The in-process clipboard this backend provides.
    YHeadlessClipboard& GetClipboard() noexcept { return *m_clipboard; }

    // ---- YWindowBackend ----
    const char* GetName() const override { return "headless"; }
    void SetInputSink(YWindowInputSink* sink) override;
    YBackendWindow CreateWindow(const YBackendWindowParams& params) override;
    void DestroyWindow(YBackendWindow window) override;
    void* GetUserData(YBackendWindow window) override;
    void SetTitle(YBackendWindow window, const std::u16string& title) override;
    void SetGeometry(YBackendWindow window, const YBackendRect& rect) override;
    YBackendRect GetGeometry(YBackendWindow window) override;
    void SetVisible(YBackendWindow window, bool visible) override;
    bool IsVisible(YBackendWindow window) override;
    void SetIconic(YBackendWindow window, bool iconic) override;
    bool IsIconic(YBackendWindow window) override;
    void SetMaximized(YBackendWindow window, bool maximized) override;
    void Activate(YBackendWindow window) override;
    YBackendWindow GetActiveWindow() override;
    void SetOwner(YBackendWindow window, YBackendWindow owner) override;
    void SetForeignParent(YBackendWindow window, uint64_t foreignParent) override;
    void SetSizeLimits(YBackendWindow window, int32_t minWidth, int32_t minHeight,
                       int32_t maxWidth, int32_t maxHeight) override;
    void SetIcon(YBackendWindow window, const uint32_t* pixels, int32_t width,
                 int32_t height) override;
    void SetShape(YBackendWindow window, const std::vector<YBackendRect>& rects) override;
    void Present(YBackendWindow window, const uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride, const YBackendRect& area) override;
    void SetDragFrames(const std::vector<YBackendRect>& frames) override;
    void GrabPointer(YBackendWindow window) override;
    YBackendCursor CreateCursor(const uint32_t* pixels, int32_t width, int32_t height,
                                int32_t hotX, int32_t hotY) override;
    void DestroyCursor(YBackendCursor cursor) override;
    void SetCursor(YBackendCursor cursor) override;
    void GetPointer(int32_t& x, int32_t& y) override;
    bool WarpPointer(int32_t x, int32_t y) override;
    uint8_t GetModifiers() override;
    std::u16string GetTitleUnderPointer(size_t maxLength) override;
    void SetAcceptsDrops(YBackendWindow window, bool accepts) override;
    bool TakeDroppedFiles(YBackendWindow window, std::vector<std::u16string>& files) override;
    void EndDrop(YBackendWindow window, bool taken) override;
    void GetMonitors(std::vector<YBackendMonitor>& monitors) override;
    std::shared_ptr<YClipboardProvider> GetClipboardProvider() override;
    void Poll() override {}
    bool Wait(int64_t deadline) override;
    void Wake() override;

private:
    struct Window {
        YBackendWindowParams params;
        bool visible = false;
        bool iconic = false;
        std::vector<YBackendRect> shape;
        Frame frame;
        uint64_t presents = 0;
        std::vector<std::vector<std::u16string>> drops;  // oldest first
        bool acceptsDrops = false;
        int handed = 0;  // drops taken whose end was not told
        std::vector<bool> dropEnds;
        uint64_t foreignParent = 0;
        YBackendRect sizeLimits;
        std::pair<int32_t, int32_t> iconSize{0, 0};
    };

    // Fills in window, user data, modifiers and time, then hands the record to the sink.
    void Deliver(YRawInput input);
    Window* Find(YBackendWindow window);

    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_wakeRequested = false;
    int m_waiters = 0;
    uint64_t m_waitsBegun = 0;
    std::condition_variable m_waitersChanged;
    YWindowInputSink* m_sink = nullptr;
    std::map<YBackendWindow, Window> m_windows;
    YBackendWindow m_nextWindow = 1;
    YBackendWindow m_active = 0;
    YBackendWindow m_focus = 0;
    YBackendWindow m_grab = 0;
    YBackendCursor m_cursor = 0;
    YBackendCursor m_nextCursor = 1;
    std::vector<YBackendRect> m_dragFrames;
    std::vector<YBackendMonitor> m_monitors;
    std::shared_ptr<YHeadlessClipboard> m_clipboard = std::make_shared<YHeadlessClipboard>();
    std::u16string m_titleUnderPointer;
    int32_t m_pointerX = 0;
    int32_t m_pointerY = 0;
    bool m_warpFails = false;
    uint8_t m_modifiers = 0;
    int m_failCreates = 0;
    int64_t m_idleLimit = kDefaultIdleLimitMilliseconds;
    std::function<void(YControl*)> m_onWindowShown;
    std::function<void(int64_t)> m_advanceClock;
};
