/*
 * Lays out, paints and drives a row of entries that open popup menus. Mouse, key and focus events
 * end in SelectEntry, which closes the menu being left, moves the highlight and, in open mode,
 * pops up the new entry's menu. The menu answers with a ListKind event, which ends open mode and,
 * for a choice, raises OnMenu. The highlight and the open mode are shared state under the
 * control's lock, which methods take again while already holding it. Entries need measuring before
 * their rectangles mean anything.
 */
#include "lists/YMenuBar.h"

#include "core/YEnumNames.h"
#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControlEnums.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YKeyCodes.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"
#include "ui/YXmlLoader.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {
}

// ---- entries ----

template <class Menu> YMenuBarT<Menu>::ItemCorrector::~ItemCorrector()
{
    // Clearing m_menu makes a later entry destructor return at once, so it neither deletes the
    // menu a second time nor searches its slots.
    if (m_item) {
        m_item->m_menu = nullptr;
        m_item->m_corrector = nullptr;
    }
}

template <class Menu>
YMenuBarT<Menu>::Item::Item(const YContentDataRef& content, Menu* menu, bool ownsMenu,
                            bool enabled)
    : m_content(content), m_menu(menu),
      m_flags(uint8_t((ownsMenu ? kOwnsMenu : 0) | (enabled ? kEnabled : 0)))
{
    if (!menu)
        return;
    auto corrector = std::make_unique<ItemCorrector>(this);
    // A result of zero or more means the slots now own the corrector; only then does the
    // unique_ptr let go of it.
    if (menu->GetTaggedSlots().Insert(ItemCorrector::kTag, YListItemAttachment::kOwned,
                                      corrector.get()) >= 0)
        m_corrector = corrector.release();
}

template <class Menu> YMenuBarT<Menu>::Item::~Item()
{
    // Null when the entry had no menu or when the menu was destroyed first and its corrector
    // cleared the link.
    Menu* menu = m_menu;
    if (!menu)
        return;
    if (m_flags & kOwnsMenu) {
        // The corrector goes with the menu and clears this link on the way.
        delete menu;
        return;
    }
    // The menu lives on: take the corrector out so that destroying the menu later does not
    // write into this entry.
    if (m_corrector) {
        // Disarm must come before Free: freeing the slot destroys the corrector, and an armed one
        // would write into this entry.
        m_corrector->Disarm();
        YTaggedSlots<16>& slots = menu->GetTaggedSlots();
        // The pointer is compared as well as the tag, since one menu may carry correctors of
        // several entries.
        for (int i = 0; i < 16; ++i)
            if (slots[i].tag == ItemCorrector::kTag && slots[i].slot.Get() == m_corrector) {
                slots[i].Free();
                break;
            }
        m_corrector = nullptr;
    }
}

// ---- the bar ----

template <class Menu>
YMenuBarT<Menu>::YMenuBarT(YControl* parent, const YString& name) : YControl(parent, name)
{
    SetControlType(YControlType::MenuBar);
    SetLayoutRatio(GetLayoutRatio().x, 0);
    SetFlag(YControlFlag::Hot, true);
    ResetSizeFromStyle();
}

template <class Menu> YMenuBarT<Menu>::~YMenuBarT()
{
    // Each entry deletes the menu it owns, or takes its corrector out of one it does not own.
    auto guard = WriteLock();
    m_entries.DeleteAll();
}

template <class Menu> void YMenuBarT<Menu>::AddEntry(Item* entry)
{
    // Until the next MeasureEntries the new entry has width 0, so its rectangle covers only the
    // style's margins.
    auto guard = WriteLock();
    m_entries.Add(entry);
}

template <class Menu> int YMenuBarT<Menu>::GetEntryCount() const
{
    auto guard = ReadLock();
    return m_entries.GetCount();
}

template <class Menu> auto YMenuBarT<Menu>::GetEntry(int index) const -> Item*
{
    auto guard = ReadLock();
    // The lock covers the lookup only; the bar still owns the returned entry. Callers pass the -1
    // of EntryAt straight in and rely on getting null.
    return ValidIndex(index) ? m_entries[index] : nullptr;
}

template <class Menu> int YMenuBarT<Menu>::GetHighlighted() const
{
    auto guard = ReadLock();
    return m_highlighted;
}

template <class Menu> bool YMenuBarT<Menu>::IsOpenMode() const
{
    auto guard = ReadLock();
    return m_openMode;
}

template <class Menu> int YMenuBarT<Menu>::Metric(int metric)
{
    YStyle* style = GetStyle();
    return style ? style->GetMetric(metric) : 0;
}

// Adds up the widths of the entries before this one on every call, so nothing has to be updated
// when an entry is added or measured. An invalid index gives the whole client rectangle.
template <class Menu> YRect YMenuBarT<Menu>::GetEntryRect(int index)
{
    auto guard = ReadLock();
    const YRect c = GetFreeClientRect();
    if (m_entries.GetCount() == 0 || !ValidIndex(index))
        return c;
    const int64_t leftSize = Metric(int(YStdMetric::MenuBarLeftSize));
    const int64_t rightSize = Metric(int(YStdMetric::MenuBarRightSize));
    const int64_t overlap = Metric(int(YStdMetric::MenuBarOverlapSize));
    int64_t left = c.left;
    for (int i = 0; i < index; ++i)
        left += leftSize + m_entries[i]->GetWidth() + rightSize - overlap;
    // Edges are inclusive, hence the -1. With margins 4 and 4, overlap 1, widths 30 and 50 and a
    // client area starting at 0, entry 0 spans 0 to 37 and entry 1 spans 37 to 94, sharing one
    // column.
    const int64_t right = left + m_entries[index]->GetWidth() + leftSize + rightSize - 1;
    return {int(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)), c.top,
            int(std::clamp<int64_t>(right, INT32_MIN, INT32_MAX)), c.bottom};
}

// Takes the margins off again: an entry from 37 to 94 with margins of 4 leaves 41 to 90, exactly
// the 50 pixels measured for its content.
template <class Menu> YRect YMenuBarT<Menu>::GetContentRect(const YRect& r)
{
    return {r.left + Metric(int(YStdMetric::MenuBarLeftSize)), r.top,
            r.right - Metric(int(YStdMetric::MenuBarRightSize)), r.bottom};
}

// Where two rectangles overlap, the first match wins, so the shared points belong to the left
// entry.
template <class Menu> int YMenuBarT<Menu>::EntryAt(int x, int y)
{
    auto guard = ReadLock();
    for (int i = 0; i < m_entries.GetCount(); ++i)
        if (GetEntryRect(i).Contains(x, y))
            return i;
    return -1;
}

template <class Menu> void YMenuBarT<Menu>::MeasureEntries(int height)
{
    auto guard = WriteLock();
    YDrawerHolder holder(this);
    YDrawer* drawer = holder.GetDrawer();
    // Without a drawer the entries keep the sizes they had before.
    if (!drawer)
        return;
    for (Item* entry : m_entries) {
        YContentDataRef& content = entry->GetContent();
        content.Edit().alignment = 0;
        int32_t width = 0, h = 0;
        content->GetSize(content, *drawer, width, h);
        // Content that is lower than the bar and can wrap is given the full height. The maximum
        // keeps it from becoming narrower than its natural width: 60 wide by 18 high in a bar of
        // 24, with 40 enough for that height, is stored as 60 by 24.
        if (h < height && content->CanWrap(content)) {
            width = std::max(width, content->GetWidthForHeight(content, *drawer, height));
            h = height;
        }
        entry->SetMeasured(width, h);
    }
}

// The incoming height is also an input: it is the height the entries are measured for before both
// values are overwritten.
template <class Menu> void YMenuBarT<Menu>::GetMinimalClientSize(int& width, int& height)
{
    auto guard = WriteLock();
    const int count = m_entries.GetCount();
    if (count == 0) {
        width = height = 0;
        return;
    }
    MeasureEntries(height);
    const int64_t leftSize = Metric(int(YStdMetric::MenuBarLeftSize));
    const int64_t rightSize = Metric(int(YStdMetric::MenuBarRightSize));
    const int64_t overlap = Metric(int(YStdMetric::MenuBarOverlapSize));
    // Neighbours share the overlap, so it counts once per gap. Widths 30 and 50 with margins 4 and
    // 4 and overlap 1 give -1 + 38 + 58 = 95, matching the span 0 to 94 from GetEntryRect.
    int64_t total = -overlap * (count - 1), tallest = 0;
    for (Item* entry : m_entries) {
        total += leftSize + entry->GetWidth() + rightSize;
        tallest = std::max<int64_t>(tallest, entry->GetHeight());
    }
    width = int(std::clamp<int64_t>(total, 0, INT32_MAX));
    height = int(std::clamp<int64_t>(tallest, 0, INT32_MAX));
}

template <class Menu> void YMenuBarT<Menu>::OnSizeChanged()
{
    YControl::OnSizeChanged();
    const YRect c = GetFreeClientRect();
    // Wrapping content depends on the height, so a new size means new widths; the +1 turns
    // inclusive edges into a height.
    MeasureEntries(c.bottom - c.top + 1);
}

template <class Menu>
void YMenuBarT<Menu>::DrawEntry(YDrawer& drawer, int index, const YRect& rect, int drawState)
{
    Item* entry = GetEntry(index);
    if (!entry)
        return;
    // The drawer is shared with the entries painted next, so its state is put back afterwards.
    const uint8_t saved = drawer.GetState();
    drawer.SetState(uint8_t(drawState));
    entry->GetContent()->Paint(entry->GetContent(), drawer, rect);
    drawer.SetState(saved);
}

template <class Menu> void YMenuBarT<Menu>::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const int count = m_entries.GetCount();
    if (count == 0)
        return;
    const YRect clip = drawer.GetClipRect();
    const YRect c = GetFreeClientRect();
    const YSize collapsed = GetCollapsedSize();
    // A collapsed bar paints at its collapsed height if that is set; the -1 makes this the last
    // row inside.
    const int bottom = (GetFlag(YControlFlag::Collapsed) && collapsed.height > 0
                            ? collapsed.height
                            : GetEffectiveHeight()) -
                       1;
    YStyle* style = GetStyle();
    int state = 0;
    // This is the state of the bar, the same for each entry; highlight and enabled state reach the
    // style through DrawMenuBarItem instead.
    GetDrawState(state);
    auto paintOne = [&](int i) {
        const YRect r = GetEntryRect(i);
        // Only the clip is narrowed to the visible part. The style still gets the full entry
        // edges, so a partly hidden entry keeps its shape.
        const YRect area{std::max({r.left, c.left, clip.left}), std::max(clip.top, 0),
                         std::min({r.right, c.right, clip.right}), std::min(clip.bottom, bottom)};
        if (area.left > area.right || area.top > area.bottom)
            return;
        drawer.SetClipRect(area);
        if (style)
            style->DrawMenuBarItem(this, drawer, r.left, 0, r.right, bottom, i == m_highlighted,
                                   m_entries[i]->IsEnabled());
        DrawEntry(drawer, i, GetContentRect(r), state);
    };
    // The highlighted entry is painted last so that it covers the columns it shares with its
    // neighbours.
    for (int i = 0; i < count; ++i)
        if (i != m_highlighted)
            paintOne(i);
    if (ValidIndex(m_highlighted))
        paintOne(m_highlighted);
    drawer.SetClipRect(clip);
}

template <class Menu> void YMenuBarT<Menu>::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    const int index = EntryAt(x, y);
    Item* entry = GetEntry(index);
    if (entry && entry->IsEnabled()) {
        cursor = int(YStdCursor::Link);
        return;
    }
    YControl::GetCursor(x, y, cursor, custom);
}

// ---- highlight and menus ----

template <class Menu> void YMenuBarT<Menu>::SelectEntry(int index)
{
    {
        auto guard = WriteLock();
        // Closes the old menu when the highlight moves away, or when open mode has been switched
        // off on the same entry, as a second click does.
        if ((index != m_highlighted || !m_openMode) && ValidIndex(m_highlighted)) {
            Item* entry = m_entries[m_highlighted];
            if (entry->IsEnabled() && entry->GetMenu()) {
                Menu::CloseSubmenuChain(entry->GetMenu());
                SetFlag(YControlFlag::ClickThrough, false);
            }
        }
    }
    bool changed = false;
    {
        auto guard = WriteLock();
        if (index != m_highlighted) {
            m_highlighted = index;
            changed = true;
        }
    }
    // Done after the lock is released, so that listeners do not run while the bar is locked.
    if (changed) {
        Invalidate();
        FireNotify();
    }
    // Does nothing outside open mode or for -1, so this call is also right when the highlight is
    // being cleared.
    OpenEntryMenu(index);
}

template <class Menu> void YMenuBarT<Menu>::OpenEntryMenu(int index)
{
    Menu* menu = nullptr;
    YRect r;
    {
        auto guard = ReadLock();
        if (!m_openMode || !ValidIndex(index))
            return;
        Item* entry = m_entries[index];
        if (!entry->IsEnabled() || !entry->GetMenu())
            return;
        // Menu and rectangle are copied out under the lock, and the popup itself runs without it.
        menu = entry->GetMenu();
        r = GetEntryRect(index);
    }
    const YPoint window = GetTopWindow()->GetPosition();
    const YPoint origin = GetOrigin();
    // Window position plus bar origin plus entry offset: a window at 100, 200, a bar at 0, 20 with
    // height 24 and an entry at 37 put the menu at 137, 244.
    const int64_t x = int64_t(window.x) + origin.x + r.left;
    const int64_t y = int64_t(window.y) + origin.y + GetEffectiveHeight();
    menu->PopupAt(int(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                  int(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), this, this);
    auto guard = WriteLock();
    // SelectEntry clears this flag again when it closes the menu.
    SetFlag(YControlFlag::ClickThrough, true);
}

template <class Menu> void YMenuBarT<Menu>::RaiseMenu(Menu* menu, YObject* item)
{
    if (YWindows* windows = Windows())
        OnMenu.Raise(windows, YOnMenuParams{nullptr, this, menu, item});
}

template <class Menu> bool YMenuBarT<Menu>::ProcessEvent(YSystemEvent& event)
{
    switch (event.kind) {
    case YSystemEvent::LeftDown:
    case YSystemEvent::MouseMove: {
        if (event.kind == YSystemEvent::LeftDown) {
            auto guard = WriteLock();
            // A click toggles: the first opens the menu under the pointer, the next closes it.
            m_openMode = !m_openMode;
        }
        const YPoint origin = GetOrigin();
        const YRect c = GetFreeClientRect();
        // The middle of the bar stands in for the pointer's y, so only the horizontal position
        // picks the entry.
        const int index = EntryAt(event.x - origin.x, (c.top + c.bottom) / 2);
        Item* entry = GetEntry(index);
        // An entry without a menu acts on the press itself: its own event first, then OnMenu with
        // a null menu. Open mode ends up off, undoing the toggle above.
        if (entry && !entry->GetMenu() && event.kind == YSystemEvent::LeftDown) {
            if (YWindows* windows = Windows())
                entry->GetChosenEvent().Raise(windows, YOnNotifyParams{nullptr, entry});
            RaiseMenu(nullptr, entry);
            SelectEntry(-1);
            auto guard = WriteLock();
            m_openMode = false;
        } else {
            SelectEntry(index);
        }
        return true;
    }
    case YSystemEvent::MouseLeave:
        // The highlight stays while the bar has the focus or is in open mode, since keys or an
        // open menu still depend on it.
        if (GetTopWindow()->GetFocusedControl() != this && !IsOpenMode())
            SelectEntry(-1);
        return YControl::ProcessEvent(event);
    case YSystemEvent::KeyDown: {
        const int count = GetEntryCount();
        const int highlighted = GetHighlighted();
        switch (event.key) {
        case kKeyEnter: {
            {
                auto guard = WriteLock();
                // Enter switches open mode on and, unlike a click, never toggles it.
                m_openMode = true;
            }
            OpenEntryMenu(highlighted);
            return true;
        }
        case kKeyLeft:
            // Clamped, without wrapping round: with three entries, Right on index 2 stays at 2. An
            // empty bar yields 0, which ValidIndex rejects wherever the highlight is used.
            SelectEntry(std::max(std::min(count - 1, highlighted - 1), 0));
            return true;
        case kKeyRight:
            SelectEntry(std::max(std::min(count - 1, highlighted + 1), 0));
            return true;
        default:
            if (highlighted == -1)
                SelectEntry(0);
            return YControl::ProcessEvent(event);
        }
    }
    case YSystemEvent::KeyUp:
        // KeyDown consumed these keys, so their release is kept from the base class too.
        if (event.key == kKeyEnter || event.key == kKeyLeft || event.key == kKeyRight)
            return true;
        if (GetHighlighted() == -1)
            SelectEntry(0);
        return YControl::ProcessEvent(event);
    case YSystemEvent::FocusGained:
        if (GetHighlighted() == -1)
            SelectEntry(0);
        return YControl::ProcessEvent(event);
    case YSystemEvent::FocusLost:
        SelectEntry(-1);
        return YControl::ProcessEvent(event);
    case YSystemEvent::ListKind: {
        {
            auto guard = WriteLock();
            // Must come before SelectEntry: with open mode off, selecting the same index closes
            // the menu chain instead of popping it up again.
            m_openMode = false;
        }
        // Cancelling keeps the highlight. A choice reports the item first and then clears the
        // highlight.
        if (event.value == Menu::kCancelled) {
            SelectEntry(GetHighlighted());
        } else {
            Menu* menu = dynamic_cast<Menu*>(event.otherControl);
            RaiseMenu(menu, menu ? menu->GetChosenItem() : nullptr);
            SelectEntry(-1);
        }
        GetTopWindow()->Activate();
        return true;
    }
    default:
        return YControl::ProcessEvent(event);
    }
}

// The member functions are defined in this file, so a bar for another menu type needs its own line
// here.
template class YMenuBarT<YMenu>;

// ---- from XML ----

YMenuBar::YMenuBar(YControl* parent, const YString& name) : YMenuBarT(parent, name) {}

void YMenuBar::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    for (YXMLItem* child : item.GetChildren()) {
        if (child->GetName() != "item")
            continue;
        std::unique_ptr<YMenu> menu;
        for (YXMLItem* grandChild : child->GetChildren())
            if (grandChild->GetName() == "item") {
                menu = std::make_unique<YMenu>(nullptr, YString());
                // Reads all nested items of the element in one go, hence the break after the first
                // one found.
                menu->LoadFromXml(*child);
                break;
            }
        YContentDataRef content;
        content.LoadFromXml(*child);
        // The entry is marked as owning its menu even when there is none; its destructor checks
        // for null before looking at that flag.
        AddEntry(new Item(content, menu.release(), true, true));
    }
}

namespace {

void RegisterMenuBarElements(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    loader.Register(std::make_unique<Loader::Control<YMenuBar>>("menubar"));
}

} // namespace

void YRegisterMenuBar()
{
    static std::once_flag once;
    // Repeated calls add the registrar only once.
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterMenuBarElements); });
}
