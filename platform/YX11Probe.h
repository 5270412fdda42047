#pragma once
// YX11Probe: a second client on an X display that acts from outside the program, as a person and
// the server see it: input through the XTEST extension, screenshots, the server's geometry and
// shape of a window, and the window manager's close request. Used by tests and benchmarks.
#include "platform/YWindowBackend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class YX11Probe {
public:
    // Connects to the display; throws std::runtime_error when it cannot, or when the server
    // lacks XTEST.
    explicit YX11Probe(const std::string& display);
    ~YX11Probe();
    YX11Probe(const YX11Probe&) = delete;
    YX11Probe& operator=(const YX11Probe&) = delete;

    void MovePointer(int32_t x, int32_t y);
    // X button numbers: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    void Button(unsigned button, bool down);
    void Click(unsigned button);
    // Presses or releases the key that makes the keysym (a spare key is mapped to it when the
    // keymap lacks it); false when no key can make it.
    bool Key(unsigned long keysym, bool down);
    // Waits until the server has handled everything sent so far.
    void Sync();

    // The server's rectangle of the window, in root coordinates.
    YBackendRect GetGeometry(unsigned long window);
    // 0x00RRGGBB pixels of a screen area, width a row.
    std::vector<uint32_t> Capture(const YBackendRect& area);
    // The window's bounding shape as the server holds it.
    std::vector<YBackendRect> GetShape(unsigned long window);
    // Moves and resizes the window as a window manager does for the user.
    void MoveResize(unsigned long window, const YBackendRect& rect);
    // Takes the window manager's part on a display without one (the requests of the root's
    // children come to the probe, to be answered by AnswerConfigure) or gives it back.
    void ActAsWindowManager(bool on);
    // Answers the window's next configure request as a window manager does: grant may change the
    // rectangle asked for (root coordinates) before it is given, or refuse it (false), which a
    // notice of the window's rectangle as it is tells the client. False when no request came;
    // pump lets the program run.
    bool AnswerConfigure(unsigned long window, const std::function<bool(YBackendRect&)>& grant,
                         const std::function<void()>& pump);
    // Records the window's state as a window manager does (1 normal, 3 iconic).
    void SetWmState(unsigned long window, long state);
    // Asks the window manager to maximize the window or to end that (_NET_WM_STATE, both
    // directions), as a pager or a task bar does.
    void RequestMaximized(unsigned long window, bool maximized);
    // The window manager's WM_DELETE_WINDOW request.
    void SendDelete(unsigned long window);
    // The window's _NET_WM_NAME (UTF-8).
    std::string GetTitle(unsigned long window);

    unsigned long GetRoot();
    // The window's parent (a window manager's frame, a foreign window or the root).
    unsigned long GetParent(unsigned long window);
    // Whether the window and every window above it are mapped.
    bool IsMappedAndShown(unsigned long window);
    // A property's 32-bit items (empty when absent) and a property's bytes.
    std::vector<long> GetProperty32(unsigned long window, const std::string& name);
    std::string GetProperty8(unsigned long window, const std::string& name);
    // Whether a window manager runs (its check window names itself).
    bool HasWindowManager();
    // Splits the screen into monitors (RandR; the first is the primary one and takes the
    // screen's output) for as long as the probe is connected; empty gives the screen back.
    void SetMonitors(const std::vector<YBackendRect>& monitors);

    // A mapped window of the probe's own with a title (another program's window).
    unsigned long CreateWindow(const YBackendRect& rect, const std::string& title);
    // A mapped panel reserving a strut: left, right, top, bottom, then each edge's start and end
    // (_NET_WM_STRUT_PARTIAL).
    unsigned long CreatePanel(const YBackendRect& rect, const std::vector<long>& strut);
    void DestroyWindow(unsigned long window);
    // Drags data of a type (an atom name) onto the target at root position x, y and drops it
    // when the target accepts it there (statusAccepted, when given, gets whether it did), as a
    // drag-and-drop source does; pump lets the target's program run between the steps. True
    // when the target reports the drop accepted.
    bool DragAndDrop(unsigned long target, int32_t x, int32_t y, const std::string& type,
                     const std::string& data, const std::function<void()>& pump,
                     bool* statusAccepted = nullptr);
    // Offers a drag whose types stand on the source's XdndTypeList, as a source of more than
    // three types does, and leaves again; the list's items have format bits (8, 16 or 32): the
    // atoms' bytes as this machine holds them, cut into items of that size. True when the target
    // accepts the drag at root position x, y.
    bool OfferDrag(unsigned long target, int32_t x, int32_t y,
                   const std::vector<std::string>& types, int format,
                   const std::function<void()>& pump);

private:
    struct Connection;
    Connection* m;
};
