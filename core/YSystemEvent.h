#pragma once
// The input record the window system hands to the control tree: mouse, keys, characters, focus.
#include <cstdint>

class YControl;

// Modifier bits of an input record.
enum YModifier : uint8_t {
    Y_MODIFIER_LEFT_BUTTON = 0x01,
    Y_MODIFIER_MIDDLE_BUTTON = 0x02,
    Y_MODIFIER_RIGHT_BUTTON = 0x04,
    Y_MODIFIER_CTRL = 0x10,
    Y_MODIFIER_ALT = 0x20,
    Y_MODIFIER_SHIFT = 0x40,
};

struct YSystemEvent {
    enum Kind : int32_t {
        LeftDown = 0,
        RightDown = 1,
        MiddleDown = 2,
        LeftUp = 3,
        RightUp = 4,
        MiddleUp = 5,
        LeftDoubleClick = 6,
        RightDoubleClick = 7,
        MiddleDoubleClick = 8,
        MouseMove = 9,
        MouseWheel = 10,
        MouseEnter = 11,
        MouseLeave = 12,  // also when the capture is lost
        KeyDown = 13,
        KeyUp = 14,
        Character = 15,
        FocusGained = 16,
        FocusLost = 17,
        WindowFocus = 18,  // the native window gained or lost the keyboard focus
        CollapseChanged = 19,
        Hidden = 20,
        ListKind = 21,     // a report between controls: otherControl the sender, value the result
    };
    static constexpr int32_t kWheelNotch = 120;

    int32_t kind = LeftDown;
    int32_t x = 0;          // top window client coordinates
    int32_t y = 0;
    uint8_t modifiers = 0;  // YModifier bits
    int32_t key = 0;        // virtual-key code of a key event
    char16_t character = 0;
    int32_t wheelDelta = 0; // kWheelNotch per notch
    // Focus kinds only: whether the focus was gained, and the control on the other side.
    bool focusGained = false;
    YControl* otherControl = nullptr;
    // Reports between controls (ListKind): the result.
    int32_t value = 0;

    // Mouse kinds are routed by position.
    bool IsMouse() const noexcept { return kind >= LeftDown && kind <= MouseLeave; }

    // Whole notches of the wheel delta, truncated toward zero; a finer turn still counts as one
    // step in its direction.
    int GetWheelSteps() const noexcept
    {
        int64_t magnitude = wheelDelta < 0 ? -int64_t(wheelDelta) : wheelDelta;
        if (magnitude >= kWheelNotch)
            return wheelDelta / kWheelNotch;
        return wheelDelta > 0 ? 1 : wheelDelta < 0 ? -1 : 0;
    }
};
