/*
 * Keeps an integer position inside a range with a page size and turns arrows, track clicks, thumb
 * drags, the wheel and keys into changes of it. User input ends in SetPosition, which clamps,
 * repaints and notifies; owners and saved state set the whole range through SetRange. Mouse hits
 * are judged by the thumb ends that ComputeThumb or SetLocator stored last, since a new position
 * does not move them by itself. Sums are made in 64 bits or in double and then saturated to int32.
 * Guarded methods call each other, so the lock must be re-entrant.
 */
#include "controls/YScrollBar.h"

#include "core/YMulDiv.h"
#include "core/YSystemEvent.h"
#include "io/xml/YXMLItem.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// ProcessEvent tests key releases as one range from kPageUp to kDown, so these codes must stay
// contiguous.
constexpr int kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
              kRight = 39, kDown = 40;

// Every int32 is exact in a double, so saturating here changes no value that fits. NaN is caught
// first because clamp would let it through and converting it to an integer is undefined.
int32_t YClampInt32(double value)
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// Halves go up.
int32_t RoundHalfUp(double value)
{
    return YClampInt32(std::floor(value + 0.5));
}

// A missing attribute yields the current value, passed through its own text. Reading 64 bits first
// lets an oversized number saturate: 3000000000 becomes 2147483647.
int32_t ReadInt(YXMLItem& item, const char* name, int32_t current)
{
    return YClampInt32(item.GetAttribute(name, YString::FromInt(current)).ToInt64());
}

} // namespace

YScrollBar::YScrollBar(YControl* parent, const YString& name, int orientation, int32_t minimum,
                       int32_t maximum, int32_t position, int32_t pageSize, int32_t increase)
    : YControl(parent, name), m_pageSize(pageSize), m_minimum(minimum), m_maximum(maximum),
      m_increase(increase)
{
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::UseParentHelp, true);
    SetFlag(YControlFlag::Hot, true);
    // As another control's overlay child the bar stays where it is put, whatever that control
    // scrolls.
    SetFlag(YControlFlag::OverlayControl, true);
    SetOrientation(orientation);
    SetLayoutPlacement(0);
    SetPosition(position, false);
}

// The control type is the only record of the orientation, and IsHorizontal reads it back. Any
// value other than kHorizontal makes the bar vertical.
void YScrollBar::SetOrientation(int orientation)
{
    auto guard = WriteLock();
    if (orientation == kHorizontal) {
        SetControlType(YControlType::HScrollBar);
        SetLayoutRatio(100, 0);
    } else {
        SetControlType(YControlType::VScrollBar);
        SetLayoutRatio(0, 100);
    }
    ResetSizeFromStyle();
}

bool YScrollBar::IsHorizontal() const
{
    return GetControlType() == YControlType::HScrollBar;
}

void YScrollBar::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    // Without this attribute the bar becomes vertical, even if it was constructed horizontal.
    if (item.HasAttribute("vertical"))
        SetOrientation(item.GetCachedAttribute().ToInt64() != 0 ? kVertical : kHorizontal);
    else
        SetOrientation(kVertical);
    // Stored as given: the first SetRange of an owner, or the saved state, brings them into shape.
    m_minimum = ReadInt(item, "mmin", m_minimum);
    m_maximum = ReadInt(item, "mmax", m_maximum);
    m_pageSize = ReadInt(item, "pagesize", m_pageSize);
    m_increase = ReadInt(item, "increase", m_increase);
    m_position = ReadInt(item, "position", m_position);
}

int32_t YScrollBar::Clamped(int64_t position) const
{
    if (position < m_minimum)
        return m_minimum;
    // The last position still shows a full page: 0 to 99 with a page of 10 ends at 90. If the page
    // exceeds the range, this falls below the minimum, and the minimum wins in the next line.
    const int64_t last = int64_t(m_maximum) - m_pageSize + 1;
    return YClampInt32(std::max<int64_t>(std::min(position, last), m_minimum));
}

void YScrollBar::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize,
                          bool notify)
{
    {
        auto guard = WriteLock();
        m_minimum = minimum;
        m_maximum = maximum;
        // An inverted range gives a count of 0 or less; the page then becomes 0, the position the
        // minimum, and the bar is disabled.
        const int64_t range = int64_t(maximum) - minimum + 1;
        m_pageSize = YClampInt32(std::max<int64_t>(std::min<int64_t>(pageSize, range), 0));
        const int64_t last = int64_t(maximum) - m_pageSize + 1;
        m_position = YClampInt32(std::max<int64_t>(std::min<int64_t>(position, last), minimum));
        // Enabled only if there is somewhere to scroll: 0 to 99 with a page of 10 is, while a page
        // of 100 leaves position 0 alone and disables the bar.
        SetEnabled(int64_t(maximum) >= int64_t(minimum) + m_pageSize);
        Invalidate();
    }
    // Unlike SetPosition, this notifies even when nothing has changed.
    if (notify)
        FireNotify();
}

void YScrollBar::SetPosition(int32_t position, bool notify)
{
    {
        auto guard = WriteLock();
        const int32_t clamped = Clamped(position);
        // At an end of the range a further step stops here, with neither a repaint nor a
        // notification.
        if (clamped == m_position)
            return;
        m_position = clamped;
        Invalidate();
    }
    if (notify)
        FireNotify();
}

// The guard covers both reading the position and storing the new one, so steps made by two threads
// at once are not lost. The same holds for the other step and page methods.
void YScrollBar::StepBackward(bool notify)
{
    auto guard = WriteLock();
    SetPosition(YClampInt32(int64_t(m_position) - m_increase), notify);
}

void YScrollBar::StepForward(bool notify)
{
    auto guard = WriteLock();
    SetPosition(YClampInt32(int64_t(m_position) + m_increase), notify);
}

void YScrollBar::PageBackward(bool notify)
{
    auto guard = WriteLock();
    SetPosition(YClampInt32(int64_t(m_position) - m_pageSize), notify);
}

void YScrollBar::PageForward(bool notify)
{
    auto guard = WriteLock();
    SetPosition(YClampInt32(int64_t(m_position) + m_pageSize), notify);
}

void YScrollBar::GoToMinimum(bool notify)
{
    auto guard = WriteLock();
    SetPosition(m_minimum, notify);
}

void YScrollBar::GoToMaximum(bool notify)
{
    auto guard = WriteLock();
    // SetPosition holds this to the start of the last page, so 0 to 99 with a page of 10 goes to
    // 90.
    SetPosition(m_maximum, notify);
}

void YScrollBar::Disable(bool notify)
{
    SetRange(0, 100, 0, 100, notify);
    // SetRange would leave the bar enabled, because 0 to 100 holds 101 values and a page of 100
    // can still move by one. This call must therefore come last.
    SetEnabled(false);
}

int YScrollBar::GetScrollPosition() const
{
    auto guard = ReadLock();
    return m_position;
}

int YScrollBar::GetPageSize() const
{
    auto guard = ReadLock();
    return m_pageSize;
}

int32_t YScrollBar::GetMinimum() const
{
    auto guard = ReadLock();
    return m_minimum;
}

int32_t YScrollBar::GetMaximum() const
{
    auto guard = ReadLock();
    return m_maximum;
}

int32_t YScrollBar::GetIncrease() const
{
    auto guard = ReadLock();
    return m_increase;
}

void YScrollBar::SetIncrease(int32_t increase)
{
    auto guard = WriteLock();
    m_increase = increase;
}

int32_t YScrollBar::GetThumbStart() const
{
    auto guard = ReadLock();
    return m_thumbStart;
}

int32_t YScrollBar::GetThumbEnd() const
{
    auto guard = ReadLock();
    return m_thumbEnd;
}

bool YScrollBar::IsDraggingThumb() const
{
    auto guard = ReadLock();
    return m_dragging != 0;
}

void YScrollBar::SetLocator(int start, int end)
{
    auto guard = WriteLock();
    m_thumbStart = start;
    m_thumbEnd = end;
}

int YScrollBar::GetDragOffset() const
{
    auto guard = ReadLock();
    return m_dragOffset;
}

void YScrollBar::SetDragOffset(int offset)
{
    auto guard = WriteLock();
    m_dragOffset = offset;
}

void YScrollBar::SetDragging(bool dragging)
{
    auto guard = WriteLock();
    m_dragging = dragging ? 1 : 0;
}

// Returns the position actually reached, which differs from the request when that was clamped.
int YScrollBar::SetScrollPosition(int position)
{
    SetPosition(position, true);
    return GetScrollPosition();
}

int64_t YScrollBar::Length() const
{
    return IsHorizontal() ? GetEffectiveWidth() : GetEffectiveHeight();
}

// Maps the visible page onto the track between the arrows. With 0 to 99, page 10, position 50,
// length 220 and arrows of 10, the track is 200 and the thumb runs from 110 to 130.
void YScrollBar::ComputeThumb(int arrowLength, int minimalThumbLength)
{
    auto guard = WriteLock();
    const double range = double(int64_t(m_maximum) - m_minimum + 1);
    double f = 0, g = 1;
    if (range > 0) {
        const double from = double(int64_t(m_position) - m_minimum);
        f = std::clamp(from / range, 0.0, 1.0);
        g = std::clamp((from + m_pageSize) / range, 0.0, 1.0);
    }
    const double track = double(Length() - 2 * int64_t(arrowLength));
    f *= track;
    g *= track;
    const double minimal = minimalThumbLength;
    // Both ends belong to the thumb, hence the 1. A thumb that is too short grows equally on both
    // sides: with a minimum of 31 the one from 110 to 130 becomes 105 to 135.
    if (g - f + 1 < minimal) {
        const double grow = (minimal - (g - f + 1)) / 2;
        f -= grow;
        g += grow;
        // Growth that would pass one end of the track is moved to the other, so the thumb keeps
        // its minimal length as far as the track allows.
        if (f < 0) {
            g -= f;
            f = 0;
        }
        if (g > track) {
            f = std::max(0.0, f - (g - track));
            g = track;
        }
    }
    m_thumbStart = RoundHalfUp(arrowLength + f);
    m_thumbEnd = RoundHalfUp(arrowLength + g);
}

int YScrollBar::HandleMouse(int arrowLength, YSystemEvent& event)
{
    const int kind = event.kind;
    if (kind != YSystemEvent::LeftDown && kind != YSystemEvent::LeftUp &&
        kind != YSystemEvent::MouseMove)
        return 0;
    auto guard = WriteLock();
    const int64_t length = Length(), a = arrowLength;
    const YPoint origin = GetOrigin();
    int64_t p = IsHorizontal() ? int64_t(event.x) - origin.x : int64_t(event.y) - origin.y;
    // A pointer dragged past the bar counts as being at its nearest end.
    p = std::clamp<int64_t>(p, 0, std::max<int64_t>(0, length - 1));

    // Outside a drag the place decides. With length 220, arrows of 10 and a thumb from 110 to 130,
    // 5 steps back, 215 steps forward, 50 pages back and 150 pages forward. During a drag this is
    // skipped, so crossing an arrow does not step.
    if (m_dragOffset < 0 && !m_dragging) {
        if (p < a) {
            StepBackward(true);
            return int(p);
        }
        if (p > length - a) {
            StepForward(true);
            return int(p);
        }
        if (p < m_thumbStart || p > m_thumbEnd) {
            m_dragOffset = -1;
            if (p < m_thumbStart)
                PageBackward(true);
            else
                PageForward(true);
            return int(p);
        }
    }
    switch (kind) {
    case YSystemEvent::LeftDown:
        // Remembers where the thumb was gripped, so that it does not jump to the pointer on the
        // first move. A negative offset stands for no grip.
        m_dragOffset = YClampInt32(p - m_thumbStart);
        m_dragging = 1;
        return m_dragOffset;
    case YSystemEvent::LeftUp:
        m_dragOffset = -1;
        m_dragging = 0;
        return int(p);
    default:
        break;
    }
    if (m_dragOffset < 0) {
        // The button went down elsewhere and the pointer came over the thumb.
        PageForward(true);
        return int(p);
    }
    const int64_t track = length - 2 * a;
    // A bar no longer than its arrows has no track to drag along.
    if (track > 0) {
        const double range = double(int64_t(m_maximum) - m_minimum + 1);
        // Reverses the mapping in ComputeThumb. A thumb starting at 110 and gripped at 115 has
        // offset 5; moving the pointer to 135 gives 100 * 120 / 200, so position 50 becomes 60.
        // SetPosition clamps the result.
        const double offset = std::trunc(range * double(p - m_dragOffset - a) / double(track));
        SetPosition(YClampInt32(double(m_minimum) + offset), true);
    }
    return int(p);
}

int YScrollBar::GetCursorAt(int arrowLength, int x, int y)
{
    auto guard = ReadLock();
    // A drag keeps its cursor wherever the pointer goes, so this comes before the tests of place.
    if (m_dragging)
        return int(YStdCursor::Move);
    const int64_t length = Length(), a = arrowLength;
    const int64_t p = IsHorizontal() ? x : y;
    if (p < a || p > length - a)
        return int(YStdCursor::Link);
    if (p >= m_thumbStart && p <= m_thumbEnd)
        return int(YStdCursor::Move);
    return int(YStdCursor::Arrow);
}

void YScrollBar::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    custom = nullptr;
    auto guard = ReadLock();
    if (YStyle* style = GetStyle()) {
        // The style gets coordinates with the origin added, the same frame from which HandleMouse
        // subtracts it; GetCursorAt takes them relative to the bar.
        const YPoint origin = GetOrigin();
        cursor = style->GetScrollBarCursor(this, YClampInt32(int64_t(x) + origin.x),
                                           YClampInt32(int64_t(y) + origin.y));
    } else {
        cursor = GetCursorAt(0, x, y);
    }
}

bool YScrollBar::ProcessEvent(YSystemEvent& event)
{
    // The style handles the mouse if there is one; without it the bar is treated as having no
    // arrows.
    auto mouse = [&] {
        if (YStyle* style = GetStyle())
            style->HandleScrollBarMouse(this, event);
        else
            HandleMouse(0, event);
        return true;
    };
    switch (event.kind) {
    case YSystemEvent::LeftDown:
    case YSystemEvent::LeftUp:
        return mouse();
    case YSystemEvent::MouseMove:
        if (GetFlag(YControlFlag::LeftPressed))
            return mouse();
        break;
    case YSystemEvent::MouseWheel: {
        auto guard = WriteLock();
        const int32_t delta = event.wheelDelta;
        // Less than a notch counts as one whole step, more counts in proportion. One and a half
        // notches with an increase of 3 make 4.5, rounded to 5 one way and to -4 the other.
        const double steps = std::abs(int64_t(delta)) >= YSystemEvent::kWheelNotch
                                 ? double(delta) / YSystemEvent::kWheelNotch
                                 : double((delta > 0) - (delta < 0));
        const int64_t amount = RoundHalfUp(steps * m_increase);
        // A positive delta moves a horizontal bar towards its maximum but a vertical one towards
        // its minimum.
        SetPosition(YClampInt32(IsHorizontal() ? int64_t(m_position) + amount
                                           : int64_t(m_position) - amount),
                    true);
        return true;
    }
    case YSystemEvent::KeyDown:
        switch (event.key) {
        case kPageUp: PageBackward(true); return true;
        case kPageDown: PageForward(true); return true;
        case kEnd: GoToMaximum(true); return true;
        case kHome: GoToMinimum(true); return true;
        case kLeft:
        case kUp: StepBackward(true); return true;
        case kRight:
        case kDown: StepForward(true); return true;
        default: break;
        }
        break;
    case YSystemEvent::KeyUp:
        // Releases of the keys handled above are consumed too, so the base class does not see half
        // a key press.
        if (event.key >= kPageUp && event.key <= kDown)
            return true;
        break;
    default:
        break;
    }
    return YControl::ProcessEvent(event);
}

bool YScrollBar::SaveState(YXMLItem& item)
{
    YControl::SaveState(item);
    auto guard = ReadLock();
    item.SetIntAttribute("mmin", m_minimum);
    item.SetIntAttribute("mmax", m_maximum);
    // The state calls this "pos", whereas LoadFromXml reads "position"; LoadState must use the
    // same name as here.
    item.SetIntAttribute("pos", m_position);
    item.SetIntAttribute("pagesize", m_pageSize);
    return true;
}

void YScrollBar::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    int32_t page = 0, position = 0, maximum = 0, minimum = 0;
    {
        auto guard = ReadLock();
        page = ReadInt(item, "pagesize", m_pageSize);
        position = ReadInt(item, "pos", m_position);
        maximum = ReadInt(item, "mmax", m_maximum);
        minimum = ReadInt(item, "mmin", m_minimum);
    }
    // Called after the read guard has ended, as SetRange takes the write lock. It brings
    // inconsistent saved values into shape, and restoring does not notify.
    SetRange(minimum, maximum, position, page, false);
}
