/*
 * Scrolls a container by means of two bars that sit in a corner layout around it. A bar's notify
 * event asks for a new layout; OnSizeChanged then sets each visible bar's range from the
 * container's minimal size and turns the bar's position into a negative offset of the container.
 * That stored minimal size is the common input, so Refresh recomputes it before the layout. The
 * viewer fills the container with one static and can derive its own minimal size from the text and
 * the work area.
 */
#include "controls/YScroller.h"

#include "controls/YScrollBar.h"
#include "controls/YStatic.h"
#include "core/YSystemEvent.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YLayoutCorner.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <cmath>

namespace {

// The scroller's bars sit in the bottom and right strips of a corner layout. Layouts add their
// own spacing to the style's general one; here the strips are exactly as thick as the bars and the
// gap to the content is the style's scroller spacing alone.
class YScrollerLayout : public YLayoutCorner {
public:
    // Both settings are differences, because the layout adds the general spacing itself. With
    // general spacing 4 and scroller spacing 1, m_space is -3 and the gap 4 - 3 = 1, while the
    // strips get -4 and end at 0.
    YScrollerLayout(YControl* owner, YStyle* style) : YLayoutCorner(owner)
    {
        if (!style)
            return;
        const int general = style->GetMetric(int(YStdMetric::DefLayoutSpace));
        m_space = YClampInt32(
            int64_t(style->GetMetric(int(YStdMetric::ScrollerLayoutSpace))) - general);
        YXMLItem strips;
        strips.SetInt64Attribute("layoutspace", -int64_t(general));
        GetBottom().LoadFromXml(strips);
        GetRight().LoadFromXml(strips);
    }
};

// Coordinates are inclusive: 0 to 99 is 100, 0 to -1 is 0. Inverted rectangles give negative
// results, which the callers raise to 0.
int64_t Extent(int32_t first, int32_t last)
{
    return int64_t(last) - first + 1;
}

} // namespace

YContainer::YContainer(YControl* parent, const YString& name) : YPanel(parent, name, false)
{
    // Help and documentation look through it at the controls it holds.
    SetFlag(YControlFlag::Container, true);
}

// Both bars are created whatever the bits say and merely hidden, so the other methods need no null
// checks and LoadFromXml can show a bar later. Their ranges here are provisional until
// OnSizeChanged sets them.
YScroller::YScroller(YControl* parent, const YString& name, int bars, YControlType type)
    : YControl(parent, name)
{
    SetFlag(YControlFlag::TabStop, false);
    // The content is placed by the bars, not measured as free children.
    SetFlag(YControlFlag::FreeChildrenSized, false);
    SetControlType(type);
    auto* layout = new YScrollerLayout(this, GetStyle());
    m_horizontalBar = new YScrollBar(this, "hscrollbar", YScrollBar::kHorizontal, 0, 100, 0, 10, 1);
    m_verticalBar = new YScrollBar(this, "vscrollbar", YScrollBar::kVertical, 0, 100, 0, 10, 1);
    layout->GetBottom().AddControl(m_horizontalBar);
    layout->GetRight().AddControl(m_verticalBar);
    for (YScrollBar* bar : {m_horizontalBar, m_verticalBar}) {
        bar->SetIncrease(16);
        bar->GetNotifyEvent().Connect(this, &YScroller::OnBar);
    }
    m_horizontalBar->SetVisible((bars & kHorizontalBar) != 0);
    m_verticalBar->SetVisible((bars & kVerticalBar) != 0);
    m_container = new YContainer(this, "container");
    ResetSizeFromStyle();
}

void YScroller::OnBar(YEventTarget* target, const YOnNotifyParams*)
{
    // The new position is not taken from the event; OnSizeChanged reads it from the bar.
    static_cast<YScroller*>(target)->UpdateLayout();
}

void YScroller::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    // GetCachedAttribute refers to the HasAttribute call just before it, so the two must stay
    // together. An absent attribute leaves the bar's visibility alone.
    if (item.HasAttribute("hscrollbar"))
        m_horizontalBar->SetVisible(item.GetCachedAttribute().ToInt64() != 0);
    if (item.HasAttribute("vscrollbar"))
        m_verticalBar->SetVisible(item.GetCachedAttribute().ToInt64() != 0);
}

void YScroller::GetMinimalClientSize(int& width, int& height)
{
    auto guard = ReadLock();
    const YSize content = m_container->GetMinimalSizeField();
    // Without a bar this axis cannot be scrolled by the user, so the scroller has to be as large
    // as the content.
    if (!m_horizontalBar->GetFlag(YControlFlag::Visible))
        width = content.width;
    if (!m_verticalBar->GetFlag(YControlFlag::Visible))
        height = content.height;
}

void YScroller::GetLayoutFlags(int& bits)
{
    bits = kStretchH | kStretchV;
}

void YScroller::OnSizeChanged()
{
    auto guard = WriteLock();
    YControl::OnSizeChanged();
    const bool horizontal = m_horizontalBar->GetFlag(YControlFlag::Visible);
    const bool vertical = m_verticalBar->GetFlag(YControlFlag::Visible);
    if (!horizontal && !vertical)
        return;
    const YRect client = GetFreeClientRect();
    const int32_t w = YClampInt32(std::max<int64_t>(0, Extent(client.left, client.right)));
    const int32_t h = YClampInt32(std::max<int64_t>(0, Extent(client.top, client.bottom)));
    const YSize minimal = m_container->GetMinimalSizeField();
    const int32_t cw = std::max(minimal.width, w), ch = std::max(minimal.height, h);
    YPoint offset = m_container->GetScrollOffset();
    // The position is read back only after the range is set, because the new range can clamp it. A
    // view of 200 over content of 500 gives range 0 to 500 with page 200, and position 120 becomes
    // scroll -120. Notifying here would make OnBar ask for another layout from within this one.
    auto follow = [](YScrollBar* bar, int32_t view, int32_t content, int32_t& extent,
                     int32_t& scroll) {
        if (view < content)
            bar->SetRange(0, content, bar->GetScrollPosition(), view, false);
        else
            bar->Disable(false);
        scroll = YClampInt32(-int64_t(bar->GetScrollPosition()));
        extent = content;
    };
    YSize size{w, h};
    if (horizontal)
        follow(m_horizontalBar, w, cw, size.width, offset.x);
    if (vertical)
        follow(m_verticalBar, h, ch, size.height, offset.y);
    m_container->SetScrollOffset(offset);
    m_container->ApplySize(size);
    m_container->ComputeOrigin();
}

void YScroller::Refresh()
{
    m_container->ComputeMinimalSize();
    UpdateLayout();
}

bool YScroller::ProcessEvent(YSystemEvent& event)
{
    if (event.kind == YSystemEvent::MouseWheel)
        return m_verticalBar->ProcessEvent(event);
    return YControl::ProcessEvent(event);
}

// ---- viewer ----

YViewer::YViewer(YControl* parent, const YString& name, const YContentDataRef& content,
                 bool autosize)
    : YScroller(parent, name, kVerticalBar, YControlType::Panel)
{
    new YLayoutOccupyBorder(this, 10, 10, 10, 10);
    m_static = new YStaticMultiLine(GetContainer(), "static", YString(), 8);
    m_static->ReplaceContent(content);
    m_static->SetLayoutRatio(100, 100);
    m_static->SetMinimalClientSizeField({200, 0});  // style units
    m_static->SetFlag(YControlFlag::Plastic, true);
    GetContainer()->SetOverlayControl(m_static);
    if (autosize) {
        // Measured in pixels, kept as minimal client sizes, which are style units.
        const YSize pixels = ComputeAutoSize();
        const YSize size{ToStyleUnitsX(pixels.width), ToStyleUnitsY(pixels.height)};
        m_static->SetMinimalClientSizeField(size);
        SetMinimalClientSizeField(size);
    }
}

YSize YViewer::ComputeAutoSize()
{
    const YRect area = GetWorkArea();
    const int64_t workWidth = std::max<int64_t>(0, Extent(area.left, area.right));
    const int64_t workHeight = std::max<int64_t>(0, Extent(area.top, area.bottom));
    const int64_t halfWidth = workWidth / 2, halfHeight = workHeight / 2;

    YDrawerHolder drawer(m_static);
    if (!drawer.GetDrawer())
        return {};
    const YContentDataRef holder = m_static->GetContent();
    int32_t w0 = 0, h0 = 0;
    holder->GetSize(holder, *drawer.GetDrawer(), w0, h0);
    auto heightFor = [&](int64_t width) {
        return holder->GetHeightForWidth(holder, *drawer.GetDrawer(), YClampInt32(width), nullptr);
    };
    // A work area too small to halve gives no proportion to aim at: the natural size, kept on it.
    if (halfWidth <= 0 || halfHeight <= 0)
        return {YClampInt32(std::min<int64_t>(w0, workWidth)),
                YClampInt32(std::min<int64_t>(h0, workHeight))};

    int64_t w = w0, h = h0;
    if (w0 > halfWidth) {
        const int64_t h1 = heightFor(halfWidth);
        // Even wrapped at half the work width the text is too tall: take the whole half area and
        // leave the rest to scrolling.
        if (h1 > halfHeight)
            return {YClampInt32(halfWidth), YClampInt32(halfHeight)};
        w = halfWidth;
        h = h1;
    }
    // The text block takes the proportions of the half work area.
    const double root = std::sqrt(double(h) * double(w) * double(halfWidth) / double(halfHeight));
    // For a 1600 x 800 work area, text of 800 x 60 gives sqrt(60 * 800 * 800 / 400) = 309.8, so
    // width 309, and the height is measured anew for it. Short text is held to at least 800 / 4 =
    // 200, which avoids a very narrow column.
    const int64_t width = std::max<int64_t>(int64_t(root), halfWidth / 4);
    return {YClampInt32(width), heightFor(width)};
}
