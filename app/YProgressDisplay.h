#pragma once
// The progress bars and text lines of a window that the setup engine reports to from its worker
// threads. The windows implement them over their controls, whose operations take the window's lock
// and request a repaint, so they may be called from any thread; the engine itself runs without
// windows.

#include "core/YString.h"

// A progress bar.
class YProgressDisplay {
public:
    virtual ~YProgressDisplay() = default;

    // Sets the range and the value at once.
    virtual void SetRange(double minimum, double maximum, double value) = 0;
    // Adds delta to the value.
    virtual void AddValue(double delta) = 0;
};

// A control whose whole content becomes one line of text, kept from wrapping.
class YStatusDisplay {
public:
    virtual ~YStatusDisplay() = default;

    virtual void SetText(const YString& text) = 0;
};
