/*
 * Shows the choices of a value as a row or column of cells, of which one is selected by click,
 * arrow key or call. The selection is reached through a pointer, so it can live in the selector or
 * in a variable of the owner. SetSelected and BindSelected both end in ApplySelection, which
 * clamps the index, passes it to the value, repaints and notifies; SetValue alone writes it
 * directly. Painting and hit testing share GetItemRect and therefore agree on the cells. Methods
 * call each other with the lock held, so it has to be reentrant.
 */
#include "controls/YSelector.h"

#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"
#include "io/values/YValue.h"
#include "io/xml/YXMLItem.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YKeyCodes.h"

#include <algorithm>
#include <cmath>

namespace {

// Adding 1 lets an opaque alpha yield the factor itself: 90 * 256 >> 8 = 90. Alpha 0 stays 0 for
// the factors used here.
uint8_t Scaled(uint8_t alpha, int factor)
{
    return uint8_t((factor * (int(alpha) + 1)) >> 8);
}

// The tab look's second colour: the brightest channel moved 40 towards the middle, the others
// in proportion.
YColor TabShade(YColor c)
{
    const int m = std::max({int(c.R), int(c.G), int(c.B)});
    const int t = m >= 128 ? m - 40 : m + 40;
    // Black has no proportions to keep and would divide by zero below, so it becomes an even grey
    // of 40. Otherwise a maximum of 200 goes to 160 and a channel of 100 to 80.
    if (m == 0)
        return YColor{uint8_t(t), uint8_t(t), uint8_t(t), c.A};
    auto scale = [&](uint8_t v) { return uint8_t(std::min(255, int(v) * t / m)); };
    return YColor{scale(c.B), scale(c.G), scale(c.R), c.A};
}

} // namespace

YSelector::YSelector(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YControl(parent, name)
{
    SetControlType(YControlType::NoBackground);
    SetFlag(YControlFlag::Hot, true);
    SetValue(value);
    // Ownership is recorded after SetValue, which clears the flag for a value not yet held in
    // m_ownedValue.
    m_flags = uint8_t(ownsValue && value ? kOwnsValue : 0);
    if (m_flags & kOwnsValue)
        m_ownedValue.reset(value);
}

YSelector::~YSelector() = default;

int YSelector::GetValueIndex(YValue& value)
{
    const int count = value.GetCount();
    if (count <= 1)
        return 0;
    // Rounds halves up: with 5 items, 0.6 gives 2.4 and index 2, while 0.625 gives 2.5 and index
    // 3.
    const double x = value.GetNormalized() * double(count - 1);
    // The negated comparison also catches NaN, which must not reach the conversion to int.
    if (!(x >= 0))
        return 0;
    const double whole = std::floor(x);
    const double index = whole + (x - whole >= 0.5 ? 1 : 0);
    return int(std::min(index, double(count - 1)));
}

void YSelector::SetValue(YValue* value)
{
    {
        auto guard = WriteLock();
        m_items.clear();
        // Passing the value already owned keeps the ownership; a different one deletes the owned
        // value and is not itself owned.
        if (m_ownedValue.get() != value)
            m_ownedValue.reset();
        m_flags &= uint8_t(~kOwnsValue);
        if (m_ownedValue)
            m_flags |= kOwnsValue;
        m_value = value;
        m_hover = -1;
        // The index is written without ApplySelection, so the value is not set back and no event
        // is raised. A null value leaves the selection as it was.
        if (value) {
            const int count = value->GetCount();
            for (int i = 0; i < count; ++i)
                AddItem(value->GetContentForIndex(i));
            *m_selected = GetValueIndex(*value);
        }
    }
    UpdateLayout();
}

void YSelector::AddItem(const YContentDataRef& content)
{
    auto guard = WriteLock();
    YContentDataRef item = content;
    // Unshared before the edit, so that resetting the alignment does not reach content held
    // elsewhere.
    item.MakeUnique();
    item.Edit().alignment = 0;
    m_items.push_back(std::move(item));
}

int YSelector::GetCount() const
{
    auto guard = ReadLock();
    return int(m_items.size());
}

void YSelector::SetOptions(uint8_t options)
{
    auto guard = WriteLock();
    // The ownership bit is kept from the old flags and cannot be changed through the options.
    m_flags = uint8_t((m_flags & kOwnsValue) | (options & (kVertical | kTabLook | kAlwaysBackground)));
    Invalidate();
}

void YSelector::ApplySelection(int32_t before, bool bindingChanged, bool notify)
{
    // Callers hold the write lock and have already stored the wanted index. With 3 items, 7
    // becomes 2, and if 2 was selected before, nothing is set or raised. No items is a case of its
    // own because std::clamp is undefined for an upper bound of -1.
    const int count = int(m_items.size());
    *m_selected = count == 0 ? 0 : std::clamp(*m_selected, 0, count - 1);
    if (!bindingChanged && *m_selected == before)
        return;
    if (m_value)
        m_value->SetIndex(*m_selected);
    Invalidate();
    if (notify)
        FireNotify();
}

void YSelector::SetSelected(int32_t index, bool notify)
{
    auto guard = WriteLock();
    const int32_t before = *m_selected;
    if (index == before)
        return;
    *m_selected = index;
    ApplySelection(before, false, notify);
}

void YSelector::BindSelected(int32_t* variable, bool notify)
{
    auto guard = WriteLock();
    // Null returns to the selector's own variable with whatever index that still holds. A bound
    // variable must outlive its binding, since it is read and written in place.
    if (!variable)
        variable = &m_ownSelected;
    if (variable == m_selected)
        return;
    const int32_t before = *m_selected;
    m_selected = variable;
    // The difference is taken before clamping. With 3 items, 2 selected and a new variable holding
    // 9, the clamp gives 2 again, yet the value is still set and the event raised if asked for.
    ApplySelection(before, *m_selected != before, notify);
}

int32_t YSelector::GetSelected() const
{
    auto guard = ReadLock();
    return *m_selected;
}

int32_t YSelector::GetHover() const
{
    auto guard = ReadLock();
    return m_hover;
}

YRect YSelector::GetItemRect(int index)
{
    auto guard = ReadLock();
    const int count = int(m_items.size());
    if (index < 0 || index >= count)
        return {0, 0, -1, -1};
    const YRect area = GetContentRect();
    const bool vertical = m_flags & kVertical;
    const int64_t start = vertical ? area.top : area.left;
    const int64_t extent =
        std::max<int64_t>(0, (vertical ? int64_t(area.bottom) - area.top
                                       : int64_t(area.right) - area.left) + 1);
    // Each cell takes what is left divided by the cells still to place, so the remainder goes
    // to the later cells.
    int64_t position = start, left = extent, size = 0;
    // Ten pixels for 3 items give 10 / 3 = 3, then 7 / 2 = 3, then 4 / 1 = 4. The cells cover the
    // extent without gaps.
    for (int k = 0; k <= index; ++k) {
        size = left / (count - k);
        if (k < index) {
            position += size;
            left -= size;
        }
    }
    const int32_t first = int32_t(position), last = int32_t(position + size - 1);
    return vertical ? YRect{area.left, first, area.right, last}
                    : YRect{first, area.top, last, area.bottom};
}

int YSelector::GetItemAt(int x, int y)
{
    auto guard = ReadLock();
    const int count = int(m_items.size());
    for (int i = 0; i < count; ++i) {
        const YRect cell = GetItemRect(i);
        // With more items than pixels some cells have size 0 and end before they start; these
        // cannot be hit.
        if (!cell.IsEmpty() && cell.Contains(x, y))
            return i;
    }
    return -1;
}

void YSelector::GetMinimalClientSize(int& width, int& height)
{
    width = height = 0;
    auto guard = ReadLock();
    if (m_items.empty())
        return;
    YDrawerHolder drawer(this);
    if (!drawer.GetDrawer())
        return;
    int32_t widest = 0, highest = 0;
    for (const YContentDataRef& item : m_items) {
        // Cells share the extent evenly, so the largest item sets the size of all of them.
        int32_t w = 0, h = 0;
        item->GetSize(item, *drawer.GetDrawer(), w, h);
        widest = std::max(widest, w);
        highest = std::max(highest, h);
    }
    const int64_t count = int64_t(m_items.size()), cellHeight = int64_t(highest) + 2;
    const int64_t w = (m_flags & kVertical) ? widest + 2 : (int64_t(widest) + 2) * count;
    const int64_t h = (m_flags & kVertical) ? cellHeight * count : cellHeight;
    width = int(std::min<int64_t>(w, INT32_MAX));
    height = int(std::min<int64_t>(h, INT32_MAX));
}

void YSelector::OnSizeChanged()
{
    Refresh();
    YControl::OnSizeChanged();
}

void YSelector::Refresh()
{
    auto guard = WriteLock();
    Invalidate();
    // Takes over an index the value has gained elsewhere, without raising the event.
    if (m_value)
        SetSelected(GetValueIndex(*m_value), false);
}

void YSelector::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    YColor c;
    GetColor(c, int(YStdColor::Shape));
    if (IsFocused() || (m_flags & kAlwaysBackground)) {
        const YRect r = GetContentRect();
        YColor fill = c;
        fill.A = uint8_t((int(c.A) * 15 + 15) >> 8);
        drawer.FillRectangle(r.left, r.top, r.right, r.bottom, fill, YColorOp::Alphablend);
    }
    const int count = int(m_items.size());
    const int selected = *m_selected;
    if (m_flags & kTabLook) {
        for (int i = 0; i < count; ++i) {
            const YRect cell = GetItemRect(i);
            const YContentDataRef& item = m_items[size_t(i)];
            if (i != selected) {
                item->Paint(item, drawer, cell);
                continue;
            }
            drawer.FillRectangleDoubleGradient(cell.left, cell.top, cell.right, cell.bottom, c,
                                               TabShade(c), 2, YColorOp::Alphablend);
            // The flag is flipped for the selected item's painting only and then put back to what
            // it was, not simply cleared.
            const bool inverted = GetFlag(YControlFlag::InvertedContent);
            SetFlag(YControlFlag::InvertedContent, !inverted);
            item->Paint(item, drawer, cell);
            SetFlag(YControlFlag::InvertedContent, inverted);
        }
        return;
    }
    // Checked again because a bound variable can be changed by its owner without passing through
    // the clamp.
    if (selected >= 0 && selected < count) {
        const YRect cell = GetItemRect(selected);
        YColor fill = c;
        fill.A = Scaled(c.A, 90);
        drawer.FillRectangle(cell.left, cell.top, cell.right, cell.bottom, fill,
                             YColorOp::Alphablend);
    }
    if (m_hover >= 0 && m_hover < count && m_hover != selected) {
        const YRect cell = GetItemRect(m_hover);
        YColor fill = c;
        fill.A = Scaled(c.A, 30);
        drawer.FillRectangle(cell.left, cell.top, cell.right, cell.bottom, fill,
                             YColorOp::Alphablend);
    }
    for (int i = 0; i < count; ++i) {
        const YContentDataRef& item = m_items[size_t(i)];
        item->Paint(item, drawer, GetItemRect(i));
    }
}

void YSelector::SetHover(int index)
{
    if (index == m_hover)
        return;
    m_hover = index;
    Invalidate();
}

bool YSelector::ProcessEvent(YSystemEvent& event)
{
    auto guard = WriteLock();
    const YPoint origin = GetOrigin();
    const int x = event.x - origin.x, y = event.y - origin.y;
    switch (event.kind) {
    case YSystemEvent::LeftDown: {
        if (!GetContentRect().Contains(x, y))
            break;
        const int index = GetItemAt(x, y);
        if (index >= 0)
            SetSelected(index, true);
        SetHover(index);
        return true;
    }
    case YSystemEvent::MouseMove:
        SetHover(GetItemAt(x, y));
        return true;
    case YSystemEvent::MouseLeave:
        SetHover(-1);
        return true;
    case YSystemEvent::KeyDown:
        if (event.key == kKeyLeft) {
            if (*m_selected > 0)
                SetSelected(*m_selected - 1, true);
            return true;
        }
        if (event.key == kKeyRight) {
            // The size is cast to int before subtracting: with no items the limit is -1, where the
            // unsigned size would wrap to a huge number.
            if (*m_selected < int(m_items.size()) - 1)
                SetSelected(*m_selected + 1, true);
            return true;
        }
        break;
    case YSystemEvent::KeyUp:
        if (event.key == kKeyLeft || event.key == kKeyRight)
            return true;
        break;
    default:
        break;
    }
    return YControl::ProcessEvent(event);
}

void YSelector::GetCursor(int, int, int& cursor, YCursor*& custom)
{
    custom = nullptr;
    cursor = int(YStdCursor::Link);
}

bool YSelector::SaveState(YXMLItem& item)
{
    YControl::SaveState(item);
    auto guard = ReadLock();
    item.SetIntAttribute("selected", *m_selected);
    return true;
}

void YSelector::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    auto guard = WriteLock();
    // A missing attribute falls back to the current selection. The clamp is done in 64 bits before
    // narrowing, so a huge saved number ends at the last item instead of wrapping.
    const int64_t saved = item.GetAttribute("selected", YString::FromInt(*m_selected)).ToInt64();
    const int count = int(m_items.size());
    SetSelected(count == 0 ? 0 : int32_t(std::clamp<int64_t>(saved, 0, count - 1)), false);
}
