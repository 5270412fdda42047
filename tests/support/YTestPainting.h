#pragma once
// Test helpers for tests that paint on the headless backend without a layout pass: controls
// placed by hand, the GUI thread's queue run until it is empty, and pixels read from a frame.
#include "core/YColor.h"
#include "core/YRect.h"
#include "platform/YHeadlessWindowBackend.h"
#include "ui/YControl.h"
#include "ui/YWindowSystemPortable.h"

#include <cstddef>
#include <cstring>

// Gives a control its type, place and size, its whole area as the visible rect and its origin
// from the parent's, so controls are set up from the top down.
inline void YTestPlace(YControl& control, YControlType type, int x, int y, int width, int height)
{
    control.SetControlType(type);
    control.SetPosition({x, y});
    control.SetSizeField({width, height});
    control.ComputeOrigin();
    control.SetVisibleRect({0, 0, width - 1, height - 1});
}

// The same with the visible rect cut to what the parent shows of the control.
inline void YTestPlaceClipped(YControl& control, YControlType type, int x, int y, int width,
                              int height)
{
    YTestPlace(control, type, x, y, width, height);
    if (YControl* parent = control.GetParent()) {
        YRect inParent = YRect::Intersect(control.GetRectInParent(), parent->GetVisibleRect());
        YPoint at = control.GetPositionInParent();
        control.SetVisibleRect({inParent.left - at.x, inParent.top - at.y, inParent.right - at.x,
                                inParent.bottom - at.y});
    }
}

// Pumps until a pump finds nothing to do.
inline void YTestPumpAll(YWindowSystemPortable& system)
{
    while (system.ProcessPendingMessages() > 0) {
    }
}

// The pixel at x, y of a presented frame.
inline YColor YTestFramePixel(const YHeadlessWindowBackend::Frame& frame, int x, int y)
{
    YColor colour;
    std::memcpy(&colour, &frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)],
                sizeof colour);
    return colour;
}
