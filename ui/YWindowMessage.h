#pragma once
// The messages of the portable window system's queue, numbered as the window class of the design
// numbers them, and the window procedure that handles them on the GUI thread.
#include "core/YPoint.h"
#include "core/YRect.h"
#include "core/YSystemEvent.h"

#include <cstdint>

class YControl;

enum YWindowMessageId : uint32_t {
    WM_NULL = 0,
    WM_MOVE = 3,           // rect: left and top, the window's new place on the screen
    WM_SIZE = 5,           // wParam SIZE_RESTORED: lParam width | height << 16 of the new
                           // client size; SIZE_MAXIMIZED: rect the rectangle before (inclusive)
    WM_SETFOCUS = 7,
    WM_KILLFOCUS = 8,      // other: the program's window taking the focus, or null
    WM_PAINT = 15,         // rect: the update area (inclusive), already validated
    WM_CLOSE = 16,
    WM_QUIT = 18,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_CHAR = 258,
    WM_TIMER = 275,        // control: whose timer it is
    WM_SYSCOMMAND = 274,   // wParam SC_RESTORE: the window manager restored the window
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513, WM_LBUTTONUP = 514, WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516, WM_RBUTTONUP = 517, WM_RBUTTONDBLCLK = 518,
    WM_MBUTTONDOWN = 519, WM_MBUTTONUP = 520, WM_MBUTTONDBLCLK = 521,
    WM_MOUSEWHEEL = 522,
    WM_CAPTURECHANGED = 533,
    WM_DROPFILES = 563,    // the backend holds the paths of a drop on the window
    WM_MOUSELEAVE = 675,
    WM_USER = 1024,        // ends the modal loop of the window in lParam
    WM_USER_WAKEUP = 1025, // WM_USER+1: the loop returns and delivers pending events
    WM_USER_REPAINT = 1026,// WM_USER+2: repaint the control in control
    WM_USER_SHOW = 1027,   // WM_USER+3
    WM_USER_HIDE = 1028,   // WM_USER+4
};

enum YWindowMessageParameter : uintptr_t {
    SIZE_RESTORED = 0,
    SIZE_MAXIMIZED = 2,
    SC_RESTORE = 0xF120,
};

struct YWindowMessage {
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    YControl* window = nullptr;   // null: a message to the GUI thread itself
    YControl* control = nullptr;  // WM_TIMER, WM_USER+2; WM_KILLFOCUS: the other window
    intptr_t lParam = 0;
    YSystemEvent event;           // input messages: the record as the controls will see it
    YRect rect;                   // WM_PAINT
    // Mouse messages, when the backend knows it: the pointer's place on the screen.
    bool onScreen = false;
    YPoint screen;

    bool IsInput() const noexcept
    {
        return (message >= WM_KEYDOWN && message <= WM_CHAR) ||
               (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
    }
};

// What a dispatched message reaches; the framework's window procedure implements it.
class YWindowProcedure {
public:
    virtual void HandleMessage(YWindowMessage& message) = 0;

protected:
    ~YWindowProcedure() = default;
};
