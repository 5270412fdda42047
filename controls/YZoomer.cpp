/*
 * Keeps a view, given by a position and a size, inside a range of doubles and presents it as a
 * scroll bar with up to three zoom buttons. Methods that move or resize the view store raw values
 * and then call UpdateView, which clamps them and passes the result to the bar, the buttons, the
 * bound variables and, if asked, the listeners. Dragging the bar enters the same path through
 * OnScrollBar. Setters for the limits, factors and bindings just store their value, which counts
 * from the next zoom or update.
 */
#include "controls/YZoomer.h"

#include "controls/YButton.h"
#include "controls/YRealAttribute.h"
#include "controls/YScrollBar.h"
#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutSide.h"

#include <cmath>

namespace {

// Smallest differences the enabling of the buttons ignores.
constexpr double kTiny = 2.3e-308;

// A bar value from a real: truncated toward zero and held to what the bar stores.
int32_t ToBar(double value)
{
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Clamping comes before the cast because converting an out-of-range double is undefined: 5e9
    // becomes 2147483647, and -2.7 becomes -2.
    return int32_t(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// Makes no children, so m_scrollBar and the button pointers stay unset until the other constructor
// or LoadFromXml calls CreateChildren.
YZoomer::YZoomer(YControl* parent, const YString& name) : YControl(parent, name)
{
    SetFlag(YControlFlag::TabStop, false);
    SetControlType(YControlType::Empty);
    ResetSizeFromStyle();
}

YZoomer::YZoomer(YControl* parent, const YString& name, int orientation, double minimum,
                 double maximum, double minimalViewSize, int buttons)
    : YZoomer(parent, name)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_minimalViewSize = minimalViewSize;
    m_viewPosition = minimum;
    m_viewSize = maximum - minimum;
    CreateChildren(orientation, buttons);
    UpdateView(false);
}

void YZoomer::CreateChildren(int orientation, int buttons)
{
    auto guard = WriteLock();
    // The bar must come first, since AddZoomButton asks it for its orientation. The numbers given
    // here are replaced by the UpdateView that follows in both callers.
    m_scrollBar = new YScrollBar(this, "ScrollBar", orientation, 0, 100, 0, 10, 1);
    SetOverlayControl(m_scrollBar);
    m_scrollBar->SetFlag(YControlFlag::UseParentHelp, true);
    m_scrollBar->SetLayoutPlacement(0);
    m_scrollBar->GetNotifyEvent().Connect(this, &YZoomer::OnScrollBar);
    if (buttons & kZoomDefaultButton)
        m_zoomDefault = AddZoomButton("ZoomDefault", int(YStdIcon::ZoomDefault),
                                      [](YEventTarget* target, const YOnClickParams*) {
                                          static_cast<YZoomer*>(target)->ZoomAll(true);
                                      });
    if (buttons & kZoomOutButton)
        m_zoomOut = AddZoomButton("ZoomOut", int(YStdIcon::ZoomOut),
                                  [](YEventTarget* target, const YOnClickParams*) {
                                      static_cast<YZoomer*>(target)->ZoomOut(true);
                                  });
    if (buttons & kZoomInButton)
        m_zoomIn = AddZoomButton("ZoomIn", int(YStdIcon::ZoomIn),
                                 [](YEventTarget* target, const YOnClickParams*) {
                                     static_cast<YZoomer*>(target)->ZoomIn(true);
                                 });
}

YButton* YZoomer::AddZoomButton(const char* name, int icon,
                                void (*handler)(YEventTarget*, const YOnClickParams*))
{
    auto* button = new YButton(this, name, YContentDataRef(YStdIcon(icon), uint8_t(0)), this,
                               handler);
    button->SetFlag(YControlFlag::UseParentHelp, true);
    button->SetControlType(YControlType::NoBackground);
    button->SetFlag(YControlFlag::TabStop, false);
    button->SetLayoutPlacement(0);
    // The buttons sit at the end of the bar: right of a horizontal one, below a vertical one.
    auto* side = new YLayoutSide(this, m_scrollBar->IsHorizontal() ? 2 : 3);
    side->AddControl(button);
    return button;
}

void YZoomer::OnScrollBar(YEventTarget* target, const YOnNotifyParams*)
{
    auto* zoomer = static_cast<YZoomer*>(target);
    auto guard = zoomer->WriteLock();
    // Inverse of the mapping in UpdateView: in a range of 20 to 60, a bar at a quarter of
    // kBarMaximum gives 20 + 40 / 4 = 30. The view size does not change.
    zoomer->m_viewPosition =
        zoomer->m_minimum + double(zoomer->m_scrollBar->GetScrollPosition()) *
                                (zoomer->m_maximum - zoomer->m_minimum) / kBarMaximum;
    zoomer->UpdateView(true);
}

void YZoomer::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    // Vertical unless the attribute is present and zero.
    int orientation = YScrollBar::kVertical;
    if (item.HasAttribute("vertical") && item.GetCachedAttribute().ToInt64() == 0)
        orientation = YScrollBar::kHorizontal;
    YReadFiniteAttribute(item, "mmin", m_minimum);
    YReadFiniteAttribute(item, "mmax", m_maximum);
    YReadFiniteAttribute(item, "minpagesize", m_minimalViewSize);
    YReadFiniteAttribute(item, "pagesize", m_viewSize);
    YReadFiniteAttribute(item, "position", m_viewPosition);
    // Loaded twice, the zoomer keeps the children it made the first time, and their orientation:
    // the buttons' sides were chosen for it, so turning the bar alone would leave them misplaced.
    if (!m_scrollBar)
        CreateChildren(orientation, kZoomInButton | kZoomOutButton | kZoomDefaultButton);
    UpdateView(false);
}

void YZoomer::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Zoomer"));
    item.SetAttribute("control",
                      YTranslate("Zoomer provides a simple way to zoom and move in an enlargeable "
                                 "view. "));
    static const char* const kLines[] = {
        "<control>Plus (+) button</control> zooms-in.",
        "<control>Minus (-) button</control> zooms-out.",
        ("<control>Slash (/) button</control> zooms to default ratio, which typically means "
         "full zoom-out."),
    };
    for (const char* line : kLines)
        item.AddSubItem("controlitem")->text = YTranslate(line);
}

bool YZoomer::HasHelpContent()
{
    return true;
}

bool YZoomer::SaveState(YXMLItem& item)
{
    YControl::SaveState(item);
    auto guard = ReadLock();
    item.SetAttributeDouble("mmin", m_minimum);
    item.SetAttributeDouble("mmax", m_maximum);
    // The state uses "pos" here and in LoadState, while LoadFromXml reads "position"; renaming one
    // means changing its counterpart too. The minimal view size is not part of the state.
    item.SetAttributeDouble("pos", m_viewPosition);
    item.SetAttributeDouble("pagesize", m_viewSize);
    return true;
}

void YZoomer::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    auto guard = WriteLock();
    // The values are gathered in locals and applied together, so the loaded position is clamped
    // against the loaded range and not against the old one.
    double size = m_viewSize, position = m_viewPosition, maximum = m_maximum, minimum = m_minimum;
    YReadFiniteAttribute(item, "pagesize", size);
    YReadFiniteAttribute(item, "pos", position);
    YReadFiniteAttribute(item, "mmax", maximum);
    YReadFiniteAttribute(item, "mmin", minimum);
    SetRange(minimum, maximum, position, size, false);
}

void YZoomer::ZoomIn(bool notify)
{
    auto guard = WriteLock();
    // Keeps the centre in place, and needs the old size, so the position changes first. With a
    // factor of 0.5, a view of 0 to 100 becomes 25 to 75.
    m_viewPosition += (1 - m_zoomFactor) * m_viewSize * 0.5;
    m_viewSize *= m_zoomFactor;
    UpdateView(notify);
}

void YZoomer::ZoomOut(bool notify)
{
    auto guard = WriteLock();
    // Undoes ZoomIn, so the order is reversed: the size grows first and the shift uses the new
    // size. With a factor of 0.5, 25 to 75 becomes 0 to 100 again, unless UpdateView has to clamp
    // it.
    m_viewSize /= m_zoomFactor;
    m_viewPosition -= m_viewSize * (1 - m_zoomFactor) * 0.5;
    UpdateView(notify);
}

void YZoomer::ZoomInAt(double x, bool notify)
{
    auto guard = WriteLock();
    // Keeps x at the same relative place in the view: with x = 20 and a factor of 0.5, 0 to 100
    // becomes 10 to 60, and x stays one fifth of the way in.
    m_viewPosition = x - (x - m_viewPosition) * m_zoomFactor;
    m_viewSize *= m_zoomFactor;
    UpdateView(notify);
}

void YZoomer::ZoomOutAt(double x, bool notify)
{
    auto guard = WriteLock();
    m_viewSize /= m_zoomFactor;
    m_viewPosition = x - (x - m_viewPosition) / m_zoomFactor;
    UpdateView(notify);
}

void YZoomer::ZoomAll(bool notify)
{
    auto guard = WriteLock();
    m_viewSize = m_maximum - m_minimum;
    m_viewPosition = m_minimum;
    UpdateView(notify);
}

void YZoomer::SetZoom(double fraction, bool notify)
{
    auto guard = WriteLock();
    const double size = (m_maximum - m_minimum) * fraction;
    // fraction is a share of the whole range, and the centre is kept. In a range of 0 to 200, a
    // view of 50 to 150 with fraction 0.25 becomes 75 to 125. The old size is needed here, so it
    // is overwritten afterwards.
    m_viewPosition = m_viewPosition + m_viewSize * 0.5 - size * 0.5;
    m_viewSize = size;
    UpdateView(notify);
}

void YZoomer::SetViewPosition(double position, bool notify)
{
    auto guard = WriteLock();
    // Compares with the clamped position held now. In a range of 0 to 100 with size 10, a request
    // for 95 is held at 90, so asking for 95 again runs the update again.
    if (position == m_viewPosition)
        return;
    m_viewPosition = position;
    UpdateView(notify);
}

void YZoomer::SetViewSize(double size, bool notify)
{
    auto guard = WriteLock();
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    UpdateView(notify);
}

void YZoomer::SetRange(double minimum, double maximum, double position, double size, bool notify)
{
    auto guard = WriteLock();
    m_minimum = minimum;
    m_maximum = maximum;
    m_viewPosition = position;
    m_viewSize = size;
    UpdateView(notify);
}

void YZoomer::UpdateView(bool notify)
{
    auto guard = WriteLock();
    const double range = m_maximum - m_minimum;
    // The size is settled before the position, whose upper limit depends on it.
    m_viewSize = std::min(range, m_viewSize);
    // The minimum wins over the range.
    if (m_viewSize < m_minimalViewSize)
        m_viewSize = m_minimalViewSize;
    m_viewPosition = std::min(m_maximum - m_viewSize, m_viewPosition);
    // Checked last, so the lower end wins when the view is larger than the range: with a range of
    // 0 to 10 and a minimal size of 20, the view is 0 to 20.
    if (m_viewPosition < m_minimum)
        m_viewPosition = m_minimum;
    // An almost empty range would make the division blow up, so the scale falls back to 1.
    const double scale = std::fabs(range) < 1e-50 ? 1.0 : 1.0 / range;
    const double bar = double(kBarMaximum);
    if (m_scrollBar) {
        // The page is at least 1, so a tiny view in a huge range still leaves the bar a page to
        // show.
        const double page = std::max(1.0, m_viewSize * scale * bar);
        m_scrollBar->SetRange(0, kBarMaximum, ToBar((m_viewPosition - m_minimum) * scale * bar),
                              ToBar(std::floor(page + 0.5)), false);
        m_scrollBar->SetIncrease(ToBar(m_stepFraction * m_viewSize * scale * bar));
    }
    // For ordinary values kTiny vanishes in the sum and this is a plain greater-than; it matters
    // when the minimal size is 0 or close to it.
    if (m_zoomIn)
        m_zoomIn->SetEnabled(m_viewSize > m_minimalViewSize + kTiny);
    const bool canGrow = range - kTiny > m_viewSize;
    if (m_zoomOut)
        m_zoomOut->SetEnabled(canGrow);
    if (m_zoomDefault)
        m_zoomDefault->SetEnabled(canGrow);
    // The bound variables are written before the notification, so listeners read the new view from
    // them. They are written for silent updates too.
    if (m_boundPosition)
        *m_boundPosition = m_viewPosition;
    if (m_boundEnd)
        *m_boundEnd = m_viewPosition + m_viewSize;
    if (notify) {
        FireNotify();
        if (m_repaintControl)
            m_repaintControl->Invalidate();
    }
}

double YZoomer::GetMinimum() const
{
    auto guard = ReadLock();
    return m_minimum;
}

double YZoomer::GetMaximum() const
{
    auto guard = ReadLock();
    return m_maximum;
}

double YZoomer::GetViewPosition() const
{
    auto guard = ReadLock();
    return m_viewPosition;
}

double YZoomer::GetViewSize() const
{
    auto guard = ReadLock();
    return m_viewSize;
}

double YZoomer::GetMinimalViewSize() const
{
    auto guard = ReadLock();
    return m_minimalViewSize;
}

void YZoomer::SetMinimalViewSize(double size)
{
    auto guard = WriteLock();
    // The current view is not clamped again until the next UpdateView.
    m_minimalViewSize = size;
}

void YZoomer::SetZoomFactor(double factor)
{
    auto guard = WriteLock();
    // Should lie between 0 and 1: zooming out divides by it, and zooming in shrinks the view only
    // with a factor below 1. The value is stored unchecked.
    m_zoomFactor = factor;
}

void YZoomer::SetStepFraction(double fraction)
{
    auto guard = WriteLock();
    // A share of the view size, not of the range: 0.1 with a view of 50 makes one bar step worth
    // 5, so steps get finer as the view zooms in.
    m_stepFraction = fraction;
}

// Both pointers are kept and written by later updates, so the variables must stay valid until they
// are replaced. Either may be null; binding alone writes nothing.
void YZoomer::BindView(double* position, double* end)
{
    auto guard = WriteLock();
    m_boundPosition = position;
    m_boundEnd = end;
}

void YZoomer::SetRepaintControl(YControl* control)
{
    auto guard = WriteLock();
    // Kept as a plain pointer and invalidated after the listeners have run, on notifying updates
    // alone.
    m_repaintControl = control;
}
