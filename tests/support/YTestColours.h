#pragma once
// Colours shared by drawing tests, and a comparison that allows for the rounding of blends.
#include "core/YColor.h"

#include <cstdlib>

// Full-strength opaque colours (bytes B, G, R, A).
inline constexpr YColor kPureBlue{255, 0, 0, 255};
inline constexpr YColor kPureGreen{0, 255, 0, 255};
inline constexpr YColor kPureRed{0, 0, 255, 255};
inline constexpr YColor kPureYellow{0, 255, 255, 255};

// Opaque black and colours of channel 200, which blends over black keep apart.
inline constexpr YColor kBlendBackground{0, 0, 0, 255};
inline constexpr YColor kBlendBlue{200, 0, 0, 255};
inline constexpr YColor kBlendGreen{0, 200, 0, 255};
inline constexpr YColor kBlendRed{0, 0, 200, 255};

// Equal within the rounding of the blends (an opaque blit keeps 255/256 of a channel).
inline bool YTestNearColour(YColor a, YColor b)
{
    auto near = [](int x, int y) { return std::abs(x - y) <= 6; };
    return near(a.B, b.B) && near(a.G, b.G) && near(a.R, b.R) && near(a.A, b.A);
}
