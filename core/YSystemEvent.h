#pragma once
// The input record the window system hands to controls; here only what key handling reads.
#include <cstdint>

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
    int32_t key = 0;        // key code of a key event
    uint8_t modifiers = 0;  // YModifier bits
    int32_t x = 0;
    int32_t y = 0;
};
