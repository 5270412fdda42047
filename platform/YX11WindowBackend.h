#pragma once
// YX11WindowBackend: the native windows on an X server through Xlib. Every Xlib call runs under
// one lock; Wait polls the connection and an eventfd without it, so Wake works from any thread.
// A shadow state per window (geometry, mapped, iconified) answers queries at once, and the
// server's echoes of our own moves and resizes are not reported back as user resizes.
#include "platform/YWindowBackend.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a person can do about a display that is not there or cannot be reached.
inline constexpr const char* kYX11DisplayAdvice =
    "Start the program on a desktop, or set DISPLAY to the display to use (such as :0).";

class YX11WindowBackend : public YWindowBackend {
public:
    // Called with the text of a failure; it throws (the framework's exception). Should it
    // return, the backend throws std::runtime_error.
    using Failure = std::function<void(const std::string& text)>;

    // Connects to the display (null: $DISPLAY). A lost connection is reported to lost when one is
    // given (it throws), else to fail like any other failure.
    YX11WindowBackend(const char* displayName, Failure fail, Failure lost = {});
    ~YX11WindowBackend() override;
    YX11WindowBackend(const YX11WindowBackend&) = delete;
    YX11WindowBackend& operator=(const YX11WindowBackend&) = delete;

    // Waits until the server has handled every request made so far.
    void Sync();
    // The server's id of a window (for outside clients that look at it).
    unsigned long GetNativeId(YBackendWindow window);
    // The hidden window that leads the program's windows (WM_CLIENT_LEADER).
    unsigned long GetClientLeader();
    // The server's cursor the window shows, 0 for the default one.
    unsigned long GetNativeCursor(YBackendWindow window);
    // The server's windows that show the drag frames, in the order given.
    std::vector<unsigned long> GetDragFrameWindows();
    // The server's cursor a backend cursor was made as.
    unsigned long GetNativeCursorOf(YBackendCursor cursor);

    // ---- YWindowBackend ----
    const char* GetName() const override { return "x11"; }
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
    void Poll() override;
    bool Wait(int64_t deadline) override;
    void Wake() override;

    // Pixels of a cursor image count as part of it from this alpha on.
    static constexpr uint8_t kCursorMinAlpha = 128;

private:
    struct State;
    std::unique_ptr<State> m;
};

// The virtual-key code of an X keysym, 0 for keys without one.
int32_t YX11VirtualKey(unsigned long keysym);
// Per monitor, the area left by the panels: the monitor cut to the desktop's work area (of the
// first desktop), then without the struts (left, right, top, bottom, and each edge's start and
// end along it, in root coordinates) that touch it. Empty struts count as none.
struct YX11Strut {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t leftStart = 0, leftEnd = 0, rightStart = 0, rightEnd = 0;
    int32_t topStart = 0, topEnd = 0, bottomStart = 0, bottomEnd = 0;
};
YBackendRect YX11MonitorWorkArea(const YBackendRect& monitor, const YBackendRect* desktopArea,
                                 const std::vector<YX11Strut>& struts, int32_t rootWidth,
                                 int32_t rootHeight);
// The local files of a text/uri-list (file:// URIs of this host: no host, "localhost" or
// thisHost; percent-decoded, up to a fragment or a query); other URIs and comment lines are left
// out. A name that is not UTF-8 keeps its bytes (see YPlatformUtf16).
std::vector<std::u16string> YX11ParseUriList(const std::string& list, const std::string& thisHost);
