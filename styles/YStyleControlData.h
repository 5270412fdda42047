#pragma once
// What the textured style reads of the controls it draws. The controls live above the styles, so
// each data control implements the matching interface here; a control that does not is drawn
// without its value part. The style finds an interface with a checked cast, never by the
// control's type.
#include <cstdint>

class YBitmap;
struct YSystemEvent;

// A check box or radio button.
class YStyleCheckData {
public:
    virtual ~YStyleCheckData() = default;
    // 0 off, 1 on, 2 grayed.
    virtual int GetCheckState() const = 0;
    // A member of a radio group: drawn with the radio button's images.
    virtual bool IsRadioButton() const = 0;
    // The control's own image for its current state and that image's alpha; null when it has
    // none and the style's images are drawn.
    virtual YBitmap* GetStateImage(uint8_t& alpha) const = 0;
};

// A tracker, progress bar, rotator or knob: up to two values, each normalised to 0 ... 1.
class YStyleValueData {
public:
    virtual ~YStyleValueData() = default;
    // 0, 1, or 2 for a range.
    virtual int GetValueCount() const = 0;
    virtual long double GetNormalizedValue(int index) const = 0;
    // Whether the tracker shows its value button.
    virtual bool ShowsValueButton() const { return false; }
};

// A horizontal or vertical scroll bar: the fields the style reads and lays out.
class YStyleScrollData {
public:
    virtual ~YStyleScrollData() = default;
    virtual int GetScrollPosition() const = 0;
    virtual int GetPageSize() const = 0;
    virtual int GetMinimum() const = 0;
    virtual int GetMaximum() const = 0;
    virtual int GetSmallStep() const = 0;
    // The locator's extent along the bar, in the bar's pixels; written by the drawing.
    virtual int GetLocatorStart() const = 0;
    virtual int GetLocatorEnd() const = 0;
    virtual void SetLocator(int start, int end) = 0;
    // Where in the locator the drag holds it; -1 while not dragging by it.
    virtual int GetDragOffset() const = 0;
    virtual void SetDragOffset(int offset) = 0;
    virtual bool IsDragging() const = 0;
    virtual void SetDragging(bool dragging) = 0;
    // Sets the position (clamped by the bar) and notifies; returns what the bar answers.
    virtual int SetScrollPosition(int position) = 0;
    virtual void PageBackward() = 0;
    virtual void PageForward() = 0;
};

// A scroll bar that keeps its own thumb geometry, drag and stepping rules: the style only hands it
// the lengths of its element for the bar's orientation. A bar without it is laid out and driven by
// the style's own rules.
class YStyleScrollRules {
public:
    virtual ~YStyleScrollRules() = default;
    // Stores the thumb's extent (read back through YStyleScrollData's locator).
    virtual void ComputeThumb(int arrowLength, int minimalThumbLength) = 0;
    // A mouse event in window coordinates.
    virtual int HandleMouse(int arrowLength, YSystemEvent& event) = 0;
    // x, y relative to the bar; a YStdCursor value.
    virtual int GetCursorAt(int arrowLength, int x, int y) = 0;
};
