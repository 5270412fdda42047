#pragma once
// YScroller: a scrolling container. Its content lives in an inner YContainer that one or two scroll
// bars move inside the scroller's client area. YViewer is a scroller that shows one text or rich
// text in a wrapping static, can size itself to a pleasant part of the screen and scrolls
// vertically.
#include "ui/YWindow.h"

class YContentDataRef;
class YScrollBar;
class YStaticMultiLine;

// A panel without background that only holds other controls.
class YContainer : public YPanel {
public:
    YContainer(YControl* parent, const YString& name);
};

class YScroller : public YControl {
public:
    // Bits of the bars argument.
    static constexpr int kHorizontalBar = 1, kVerticalBar = 2;

    YScroller(YControl* parent, const YString& name, int bars, YControlType type);

    // "hscrollbar", "vscrollbar": shown when non-zero, hidden when 0.
    void LoadFromXml(YXMLItem& item) override;
    // Along an axis without a visible bar the content's minimal extent; otherwise as given.
    void GetMinimalClientSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    // Gives the container its extent and scroll offset from the bars.
    void OnSizeChanged() override;
    // The content's minimal size again, then a new layout.
    void Refresh() override;
    // The wheel scrolls the vertical bar, hidden or not.
    bool ProcessEvent(YSystemEvent& event) override;

    YScrollBar* GetHorizontalBar() const noexcept { return m_horizontalBar; }
    YScrollBar* GetVerticalBar() const noexcept { return m_verticalBar; }
    // The parent of the scrolled content.
    YContainer* GetContainer() const noexcept { return m_container; }

private:
    static void OnBar(YEventTarget* target, const YOnNotifyParams* params);

    YScrollBar* m_verticalBar;
    YScrollBar* m_horizontalBar;
    YContainer* m_container = nullptr;
};

class YViewer : public YScroller {
public:
    // With autosize the viewer measures the content against the work area of its monitor and
    // keeps the result as its minimal client size (and the static's).
    YViewer(YControl* parent, const YString& name, const YContentDataRef& content, bool autosize);

    YStaticMultiLine* GetStatic() const noexcept { return m_static; }

private:
    YSize ComputeAutoSize();

    YStaticMultiLine* m_static;
};
