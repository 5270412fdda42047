#pragma once
// YWindowSystem: the native layer of the control framework. Only top-level windows are native;
// "window" below always means a top-level control. The framework reaches the platform only
// through these operations, so any implementation that keeps them runs it.
#include "core/YObject.h"
#include "core/YString.h"

#include <cstdint>

class YAlphaMask;
class YBitmap;
class YControl;
class YCursor;
class YDrawer;
class YWindows;
struct YPoint;
struct YRect;
struct YSize;

struct YWindowSystemDescription {
    int32_t number = 0;
    YString name;
    YString maker;
};

// A native window handle as the platform gives it; 0 for none.
using YNativeWindowHandle = uintptr_t;

class YWindowSystem : public YObject {
public:
    // Capability bits of GetKind.
    static constexpr int kReportsMouseLeave = 1;
    static constexpr int kLiveResize = 2;

    virtual void GetKind(int& kind) = 0;
    virtual void GetDescription(YWindowSystemDescription& out) = 0;
    // Binds to the GUI singleton on the calling thread, which becomes the GUI thread.
    virtual int Attach(YWindows* windows) = 0;
    // The work area (inclusive) of the monitor nearest to point, or of the primary one.
    virtual void GetWorkArea(YRect& out, const YPoint* point) = 0;
    virtual void SetInputEnabled(bool mouse, bool keyboard) = 0;
    virtual void CreateNativeWindow(YControl* window, const YString& title, bool applicationWindow,
                                    const YPoint& position, const YSize& size, int unused) = 0;
    virtual void DestroyNativeWindow(YControl* window) = 0;
    virtual void ReservedA(YControl* window) = 0;
    virtual void SetOwnerWindow(YControl* window, YControl* owner, bool apply) = 0;
    virtual void EmbedInto(YControl* window, YNativeWindowHandle foreignParent) = 0;
    virtual YNativeWindowHandle GetNativeHandle(YControl* window) = 0;
    virtual int ReservedB(int argument) = 0;
    virtual bool IsNativeVisible(YControl* window) = 0;
    // Shows the window's caption as its title.
    virtual void SetTitle(YControl* window) = 0;
    virtual void SetNativePosition(YControl* window, const YPoint& position) = 0;
    virtual void SetNativeSize(YControl* window, const YSize& size) = 0;
    virtual void SetNativeRect(YControl* window, const YRect& rect) = 0;
    virtual void SetWindowRegion(YControl* window, YAlphaMask& mask) = 0;
    virtual void GetNativeRect(YRect& out, YControl* window) = 0;
    virtual void Maximize(YControl* window) = 0;
    virtual void Restore(YControl* window) = 0;
    virtual void Minimize(YControl* window) = 0;
    virtual bool IsMaximized(YControl* window) = 0;
    virtual bool IsMinimized(YControl* window) = 0;
    virtual void ShowNativeWindow(YControl* window) = 0;
    // Hides the window and blocks mouse presses for a moment (YWindows::BlockInput).
    virtual void HideNativeWindow(YControl* window) = 0;
    virtual void ActivateWindow(YControl* window) = 0;
    // The active window when it is one of ours, else null.
    virtual YControl* GetForegroundOwnWindow() = 0;
    // The message pump; returns how many messages it dispatched.
    virtual int ProcessPendingMessages() = 0;
    virtual void RunModalLoop(YControl* window) = 0;
    // Ends the window's modal loop with result; any thread.
    virtual void EndModal(YControl* window, int result) = 0;
    virtual void RunMessageLoop() = 0;
    virtual void PostQuit() = 0;
    // Makes the GUI thread's loop return and deliver pending events; any thread.
    virtual void WakeUp() = 0;
    virtual void DrawDragFrame(YControl* window, int x, int y, int width, int height,
                               int unused) = 0;
    // rect in the window's coordinates, right and bottom exclusive; without now the repaint is
    // posted to the GUI thread.
    virtual void InvalidateNative(YControl* control, const YRect& rect, bool now) = 0;
    virtual void UpdateNative(YControl* control) = 0;
    virtual YDrawer* GetWindowDrawer(YControl* window) = 0;
    virtual bool CaptureWindowImage(YControl* window, YBitmap& bitmap) = 0;
    virtual void SetMouseCapture(YControl* window, bool on) = 0;
    virtual void SetNativeCursor(YCursor& cursor) = 0;
    virtual void GetScreenCursorPos(YPoint& out) = 0;
    virtual void GetClientCursorPos(YControl* window, YPoint& out) = 0;
    virtual bool SetClientCursorPos(YControl* window, const YPoint& position) = 0;
    virtual void TrackMouseLeave(YControl* window, bool on) = 0;
    virtual void GetModifierState(uint8_t& modifiers) = 0;
    // The control's timer on its window: an interval below 1 stops it.
    virtual void SetControlTimer(YControl* control, int interval) = 0;
    // Called from the control's destructor: queued repaints and timers naming it are dropped, so
    // nothing is ever dispatched to a deleted control.
    virtual void ForgetControl(YControl*) {}
};
