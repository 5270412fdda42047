#pragma once
// Virtual key codes as the window system delivers them in key events.
#include <cstdint>

inline constexpr int32_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27,
                         kKeySpace = 32, kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35,
                         kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40,
                         kKeyDelete = 46, kKeyA = 65, kKeyC = 67, kKeyV = 86, kKeyF1 = 112;
