#pragma once
// YWindowBackend: the native windows below the portable window system (ui/YWindowSystemPortable).
// A backend owns top-level windows, shows BGRA bitmaps in them and reports native input as raw
// records; every behaviour the framework relies on (queue order, loops, double clicks, timers)
// lives above it. Coordinates are screen pixels; rectangles are position and size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class YClipboardProvider;

// A backend's window; 0 is none.
using YBackendWindow = uint64_t;
// A backend's cursor; 0 is none (the default arrow).
using YBackendCursor = uint64_t;

struct YBackendRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const YBackendRect&, const YBackendRect&) = default;
};

struct YBackendMonitor {
    YBackendRect bounds;
    YBackendRect workArea;
};

// One piece of native input, in arrival order. Positions are in the window's client coordinates.
struct YRawInput {
    enum Kind : uint8_t {
        ButtonDown, ButtonUp, Motion, Wheel, KeyDown, KeyUp, Character,
        FocusIn, FocusOut, Close, Expose, Configure, Leave,
        // Files were dropped at x, y; TakeDroppedFiles hands them over, EndDrop answers the
        // source.
        Drop,
        // The window manager maximized the window (x, y, width, height: the rectangle it had
        // before) or took the maximized state away again.
        Maximize, Restore,
        // The window manager moved the window to x, y (screen coordinates).
        Move,
    };
    // Buttons as the framework numbers them.
    enum Button : uint8_t { Left = 0, Right = 1, Middle = 2 };

    Kind kind = Motion;
    YBackendWindow window = 0;
    void* user = nullptr;          // what the window was created with (its control)
    int32_t x = 0;                 // pointer position; Expose: the area's left and top
    int32_t y = 0;
    int32_t width = 0;             // Expose and Configure: the size
    int32_t height = 0;
    uint8_t button = Left;
    uint8_t modifiers = 0;         // YModifier bits (core/YSystemEvent.h)
    int32_t wheelDelta = 0;        // 120 per notch
    int32_t key = 0;               // virtual-key code
    char16_t character = 0;
    void* otherUser = nullptr;     // FocusOut: the window taking the focus, when it is ours
    int64_t time = 0;              // YPlatformMilliseconds at arrival
    // Buttons and motion, when the backend knows it: the pointer's place on the screen. The
    // client position is taken against the window's place on the server at that moment, which
    // may lag behind the place the program last gave it.
    bool onScreen = false;
    int32_t screenX = 0;
    int32_t screenY = 0;
};

// Where a backend hands its raw input; called on whatever thread reads or injects it, without
// the backend's lock.
class YWindowInputSink {
public:
    virtual void OnRawInput(const YRawInput& input) = 0;
    // Whether files dropped at x, y (client coordinates) of the window made with user would be
    // taken; asked while a drag of files is over a window that accepts drops.
    virtual bool TakesDrop(void* user, int32_t x, int32_t y) = 0;

protected:
    ~YWindowInputSink() = default;
};

struct YBackendWindowParams {
    YBackendRect rect;
    std::u16string title;
    bool topmost = true;
    bool toolWindow = false;
    YBackendWindow owner = 0;
    void* user = nullptr;
};

class YWindowBackend {
public:
    virtual ~YWindowBackend() = default;

    virtual const char* GetName() const = 0;
    // The sink receives every raw record from now on; null stops the delivery.
    virtual void SetInputSink(YWindowInputSink* sink) = 0;

    // 0 when the window cannot be made.
    virtual YBackendWindow CreateWindow(const YBackendWindowParams& params) = 0;
    virtual void DestroyWindow(YBackendWindow window) = 0;
    virtual void* GetUserData(YBackendWindow window) = 0;
    virtual void SetTitle(YBackendWindow window, const std::u16string& title) = 0;
    virtual void SetGeometry(YBackendWindow window, const YBackendRect& rect) = 0;
    virtual YBackendRect GetGeometry(YBackendWindow window) = 0;
    virtual void SetVisible(YBackendWindow window, bool visible) = 0;
    virtual bool IsVisible(YBackendWindow window) = 0;
    virtual void SetIconic(YBackendWindow window, bool iconic) = 0;
    virtual bool IsIconic(YBackendWindow window) = 0;
    // Whether the framework holds the window maximized (it moves it onto the work area itself);
    // a window manager's own maximized state ends when the framework's does.
    virtual void SetMaximized(YBackendWindow window, bool maximized) = 0;
    virtual void Activate(YBackendWindow window) = 0;
    // The active window when it is one of the backend's, else 0.
    virtual YBackendWindow GetActiveWindow() = 0;
    virtual void SetOwner(YBackendWindow window, YBackendWindow owner) = 0;
    // Puts the window into a window of another program (client coordinates of that window from
    // then on); 0 makes it a top-level window again.
    virtual void SetForeignParent(YBackendWindow window, uint64_t foreignParent) = 0;
    // The sizes a window manager may resize the window to; a maximum of 0 is no limit.
    virtual void SetSizeLimits(YBackendWindow window, int32_t minWidth, int32_t minHeight,
                               int32_t maxWidth, int32_t maxHeight) = 0;
    // The icon task bars show for the window: BGRA pixels, width a row; null removes it.
    virtual void SetIcon(YBackendWindow window, const uint32_t* pixels, int32_t width,
                         int32_t height) = 0;
    // The window's visible shape as rectangles in client coordinates; empty: the whole window.
    virtual void SetShape(YBackendWindow window, const std::vector<YBackendRect>& rects) = 0;
    // Shows the area (client coordinates) of a BGRA image of width x height pixels, stride pixels
    // a row, as the window's content.
    virtual void Present(YBackendWindow window, const uint32_t* pixels, int32_t width,
                         int32_t height, int32_t stride, const YBackendRect& area) = 0;
    // Outlines shown above every window (screen coordinates), replacing the earlier ones.
    virtual void SetDragFrames(const std::vector<YBackendRect>& frames) = 0;
    // Directs all pointer input to the window; 0 releases.
    virtual void GrabPointer(YBackendWindow window) = 0;
    virtual YBackendCursor CreateCursor(const uint32_t* pixels, int32_t width, int32_t height,
                                        int32_t hotX, int32_t hotY) = 0;
    virtual void DestroyCursor(YBackendCursor cursor) = 0;
    virtual void SetCursor(YBackendCursor cursor) = 0;
    virtual void GetPointer(int32_t& x, int32_t& y) = 0;
    // False when the pointer could not be moved.
    virtual bool WarpPointer(int32_t x, int32_t y) = 0;
    virtual uint8_t GetModifiers() = 0;
    // The title of the top-level window under the pointer, whichever program it belongs to, cut
    // to maxLength units; empty when there is none or it has no title.
    virtual std::u16string GetTitleUnderPointer(size_t maxLength) = 0;
    // Whether other programs may drag files onto the window; a new window takes none.
    virtual void SetAcceptsDrops(YBackendWindow window, bool accepts) = 0;
    // The absolute paths of the oldest drop on the window not yet taken; false when none waits.
    // The drop's source then waits for EndDrop.
    virtual bool TakeDroppedFiles(YBackendWindow window, std::vector<std::u16string>& files) = 0;
    // Tells the source of the oldest drop taken from the window whether a control took its files.
    virtual void EndDrop(YBackendWindow window, bool taken) = 0;
    // The first monitor is the primary one.
    virtual void GetMonitors(std::vector<YBackendMonitor>& monitors) = 0;

    // The backend's clipboard, installed when the window system is attached.
    virtual std::shared_ptr<YClipboardProvider> GetClipboardProvider() = 0;

    // Hands queued native input to the sink without waiting.
    virtual void Poll() = 0;
    // Waits until native input arrives, Wake is called (also before the wait) or the deadline
    // (YPlatformMilliseconds; below 0: none) passes. False when the backend gives up waiting
    // (the headless idle guard); the caller then fails instead of hanging.
    virtual bool Wait(int64_t deadline) = 0;
    // Ends the current or next Wait; any thread.
    virtual void Wake() = 0;
};
