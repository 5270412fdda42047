#pragma once
// YScrollBar: an integer range model (minimum, maximum, page size, position, small step) shown as a
// horizontal or vertical bar with an arrow area at each end, a track and a thumb. Scrolling controls
// own one as a child, set its range without notification and follow its notify event, which every
// user action raises. The style draws it and hands it the lengths of its element; the geometry,
// dragging and stepping rules are the bar's own.
#include "styles/YStyleControlData.h"
#include "ui/YControl.h"

#include <cstdint>

class YScrollBar : public YControl, public YStyleScrollData, public YStyleScrollRules {
public:
    static constexpr int kHorizontal = 1, kVertical = 2;

    // orientation 1 is horizontal, any other value vertical. The position is clamped into the range
    // as given (no notification); the range itself is kept as given until the first SetRange.
    YScrollBar(YControl* parent, const YString& name, int orientation, int32_t minimum,
               int32_t maximum, int32_t position, int32_t pageSize, int32_t increase);

    void LoadFromXml(YXMLItem& item) override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // 1 horizontal, else vertical: the control type, layout ratios and size from the style.
    void SetOrientation(int orientation);
    bool IsHorizontal() const;

    // The page is held to 0 ... maximum - minimum + 1 and the position to the last full page; the
    // bar is enabled exactly when the range is larger than the page.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, bool notify);
    // Clamped; repaints and notifies (when asked) only when the position changed.
    void SetPosition(int32_t position, bool notify);
    // The control's place in its parent.
    using YControl::SetPosition;
    void StepBackward(bool notify);
    void StepForward(bool notify);
    void PageBackward(bool notify);
    void PageForward(bool notify);
    void GoToMinimum(bool notify);
    // The last full page.
    void GoToMaximum(bool notify);
    // Range 0 ... 100 with page 100, then disabled: for owners whose content fits.
    void Disable(bool notify);

    // The first value of the visible page.
    int GetScrollPosition() const override;
    int GetPageSize() const override;
    int32_t GetMinimum() const override;
    int32_t GetMaximum() const override;
    int32_t GetIncrease() const;
    void SetIncrease(int32_t increase);
    int32_t GetThumbStart() const;
    int32_t GetThumbEnd() const;
    bool IsDraggingThumb() const;

    // The style's calls, with the lengths of its element for the bar's orientation.
    void ComputeThumb(int arrowLength, int minimalThumbLength) override;
    // Press (0), release (3) and move (9) in window coordinates; the pointer's clamped coordinate
    // along the bar (the drag offset for a press on the thumb).
    int HandleMouse(int arrowLength, YSystemEvent& event) override;
    // x, y relative to the bar.
    int GetCursorAt(int arrowLength, int x, int y) override;

    // What the style reads and writes.
    int GetSmallStep() const override { return GetIncrease(); }
    int GetLocatorStart() const override { return GetThumbStart(); }
    int GetLocatorEnd() const override { return GetThumbEnd(); }
    void SetLocator(int start, int end) override;
    int GetDragOffset() const override;
    void SetDragOffset(int offset) override;
    bool IsDragging() const override { return IsDraggingThumb(); }
    void SetDragging(bool dragging) override;
    int SetScrollPosition(int position) override;
    void PageBackward() override { PageBackward(true); }
    void PageForward() override { PageForward(true); }

private:
    // The clamp every setter applies.
    int32_t Clamped(int64_t position) const;
    // The bar's length along its orientation (the collapsed one while collapsed).
    int64_t Length() const;

    int32_t m_position = 0;
    int32_t m_pageSize = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_increase = 0;
    int32_t m_thumbStart = 0;
    int32_t m_thumbEnd = 0;
    int32_t m_dragOffset = -1;
    int32_t m_dragging = 0;
};
