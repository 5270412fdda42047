/*
 * Turns mouse and Enter events into clicks: ProcessEvent and HandleWindowDrag record which input
 * holds the button, then call overridable press and release hooks, which lead to OnClick. The
 * pressed look is worked out in GetDrawState from the held bits and the switch state. That state
 * lives in the button's own bool, in a caller's bool or byte, or, for a radio ring, in an integer
 * shared by the members and compared with each one's value. The repeating button replaces the
 * hooks to click on the press and then from a timer. Caller-owned variables are kept by pointer
 * and must outlive their use here.
 */
#include "controls/YButton.h"

#include "controls/stml/YSTMLContent.h"
#include "core/YFormatter.h"
#include "core/YSynchronizer.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "ui/YKeyCodes.h"
#include "ui/YWindows.h"

namespace {

int32_t Number(const YString& text)
{
    return int32_t(text.ToInt64());
}

struct StandardButton {
    const char* label;
    YStdIcon icon;
    YModalValue modal;
};

// Indexed by StandardKind, so the rows must keep the order of that enum. Close differs from Cancel
// only in its label.
constexpr StandardButton kStandard[] = {
    {"Ok", YStdIcon::Ok, YModalValue::Ok},         {"Cancel", YStdIcon::Cancel, YModalValue::Cancel},
    {"Close", YStdIcon::Cancel, YModalValue::Cancel}, {"Yes", YStdIcon::Ok, YModalValue::Yes},
    {"No", YStdIcon::Cancel, YModalValue::No},     {"Process", YStdIcon::Process, YModalValue::None},
};

const StandardButton& Standard(YButton::StandardKind kind)
{
    int index = int(kind);
    // A kind outside the table gets the Ok row. The 6 has to follow the number of rows.
    return kStandard[index >= 0 && index < 6 ? index : 0];
}

YContentDataRef StandardContent(YButton::StandardKind kind)
{
    const StandardButton& standard = Standard(kind);
    return YContentDataRef(YTranslate(YString(standard.label)), standard.icon,
                           YContentData::kIconLeft);
}

} // namespace

YButton::YButton(YControl* parent, const YString& name, const YContentDataRef& content,
                 YEventTarget* target, ClickFunction handler)
    : YControlContent(parent, name, content)
{
    m_switchedContent.MakeUnique();
    // Both are needed: a handler without a target, or a target without a handler, connects
    // nothing.
    if (target && handler)
        m_clickEvent.Connect(target, handler);
    SetFlag(YControlFlag::Hot, true);
    SetControlType(YControlType::Button);
    // While the base constructor runs, virtual calls do not reach YButton's override, so the
    // initial content gets its alignment here.
    OnContentChanged(GetContentRefPtr());
}

YButton::YButton(YControl* parent, const YString& name, StandardKind kind)
    : YButton(parent, name, StandardContent(kind))
{
    m_modalValue = int32_t(Standard(kind).modal);
}

YButton::~YButton()
{
    // Leave the ring so that no member keeps a pointer to this button.
    if (m_nextInGroup && m_nextInGroup != this) {
        // The links run one way, so the predecessor is found by walking round. Removing A from
        // A-B-C-A makes C point to B. In a pair A-B-A, B gets null instead of a link to itself.
        YButton* previous = m_nextInGroup;
        while (previous->m_nextInGroup && previous->m_nextInGroup != this)
            previous = previous->m_nextInGroup;
        if (previous->m_nextInGroup == this)
            previous->m_nextInGroup = m_nextInGroup == previous ? nullptr : m_nextInGroup;
    }
}

void YButton::LoadFromXml(YXMLItem& item)
{
    // Below, each GetCachedAttribute belongs to the HasAttribute just before it, so the pairs must
    // stay together.
    YControlContent::LoadFromXml(item);
    if (item.HasAttribute("defaultbutton") && Number(item.GetCachedAttribute()) != 0)
        MakeDefault();
    auto guard = WriteLock();
    if (item.HasAttribute("switchable"))
        SetSwitchable(Number(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("unswitchable"))
        SetUnswitchable(Number(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("switched"))
        SetSwitched(Number(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("switchedvalue"))
        SetSwitchedValue(Number(item.GetCachedAttribute()));
    if (item.HasAttribute("unswitchedvalue"))
        SetUnswitchedValue(Number(item.GetCachedAttribute()));
    // Unlike the numeric attributes around it, this one holds the name of a YModalValue.
    if (item.HasAttribute("modalvalue"))
        m_modalValue = int32_t(YParseIdentifier<YModalValue>(item.GetCachedAttribute()));
    if (item.HasAttribute("showbackground"))
        SetControlType(Number(item.GetCachedAttribute()) != 0 ? YControlType::Button
                                                               : YControlType::NoBackground);
}

void YButton::GetDrawState(int& bits)
{
    YControlContent::GetDrawState(bits);
    // A switched-on button looks pressed even when nothing holds it. The else branch also clears a
    // pressed bit set by the base class.
    if (IsSwitched() || (m_flags & (kHeldByMouse | kHeldByKey)))
        bits |= kDrawClicked;
    else
        bits &= ~kDrawClicked;
}

// The label fills the inside of the frame: the minimal size is the label's own plus the frame,
// so a rectangle inset once more would cut the label's descenders at the minimal height.
void YButton::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    PaintContentIn(drawer, GetContentRectField());
}

void YButton::DrawFrame(YDrawer& drawer)
{
    // Only a button without background goes on from here. It gets no frame, just a translucent
    // tint over its whole area while pressed or highlighted, and nothing otherwise.
    if (GetControlType() != YControlType::NoBackground) {
        YControlContent::DrawFrame(drawer);
        return;
    }
    int bits = 0;
    GetDrawState(bits);
    SetFlag(YControlFlag::InvertedContent, (bits & kDrawClicked) != 0);
    YColor colour = drawer.GetStdColor(YStdColor(m_highlightIndex));
    int a = colour.A;
    // Pressed uses the inverted highlight colour at about 90% of its alpha, highlighted the plain
    // colour at about 12%: an alpha of 255 becomes 58880 >> 8 = 230, or 7680 >> 8 = 30.
    if (bits & kDrawClicked) {
        colour.B = uint8_t(255 - colour.B);
        colour.G = uint8_t(255 - colour.G);
        colour.R = uint8_t(255 - colour.R);
        a = (a * 230 + 230) >> 8;
    } else if (bits & kDrawHighlighted) {
        a = (a * 30 + 30) >> 8;
    } else {
        return;
    }
    // Scales by the state's alpha. The + 1 lets a full 255 leave that alpha unchanged; with a =
    // 230 and a state alpha of 128 the result is 29568 >> 8 = 115.
    colour.A = uint8_t((drawer.GetStateAlpha() * (a + 1)) >> 8);
    drawer.FillRectangle(0, 0, GetEffectiveWidth() - 1, GetEffectiveHeight() - 1, colour,
                         YColorOp::Alphablend);
}

bool YButton::HandleWindowDrag(YSystemEvent& event)
{
    if ((event.kind == YSystemEvent::KeyDown || event.kind == YSystemEvent::KeyUp) &&
        event.key == kKeyEnter && IsDefault()) {
        auto guard = WriteLock();
        if (event.kind == YSystemEvent::KeyDown) {
            SetHeld(kHeldByKey, true);
            OnKeyDown(event.x, event.y);
        } else if (m_flags & kHeldByKey) {
            // A key release whose press another control took is not a click of ours.
            SetHeld(kHeldByKey, false);
            OnKeyUp(event.x, event.y);
        }
        // Enter is consumed in either case, also for a release that caused no click.
        return true;
    }
    return YControlContent::HandleWindowDrag(event);
}

bool YButton::ProcessEvent(YSystemEvent& event)
{
    switch (event.kind) {
    case YSystemEvent::LeftDown: {
        // The lock is held through the hooks, and OnMouseUp leads to OnClick and SetSwitched,
        // which lock again on the same thread. The lock therefore has to allow nesting, and click
        // handlers run while it is held.
        auto guard = WriteLock();
        // The bit is set before the hook because YRepeaterButton::Start looks at both held bits.
        SetHeld(kHeldByMouse, true);
        OnMouseDown(event.x, event.y);
        return true;
    }
    case YSystemEvent::LeftUp: {
        auto guard = WriteLock();
        SetHeld(kHeldByMouse, false);
        OnMouseUp(event.x, event.y);
        return true;
    }
    case YSystemEvent::KeyDown:
        if (event.key != kKeyEnter)
            break;
        {
            auto guard = WriteLock();
            SetHeld(kHeldByKey, true);
            OnKeyDown(event.x, event.y);
        }
        return true;
    case YSystemEvent::KeyUp:
        if (event.key != kKeyEnter)
            break;
        {
            auto guard = WriteLock();
            if (m_flags & kHeldByKey)
                SetHeld(kHeldByKey, false);
            OnKeyUp(event.x, event.y);
        }
        return true;
    default:
        break;
    }
    return YControlContent::ProcessEvent(event);
}

void YButton::GetCursor(int, int, int& cursor, YCursor*&)
{
    cursor = int(YStdCursor::Link);
}

bool YButton::SaveState(YXMLItem& item)
{
    bool wrote = YControlContent::SaveState(item);
    auto guard = ReadLock();
    // A plain push button has no state worth keeping, so it adds nothing and returns the base
    // class's answer.
    if (m_groupVariable || (m_flags & kSwitchable)) {
        item.SetIntAttribute("switched", IsSwitched() ? 1 : 0);
        wrote = true;
    }
    return wrote;
}

void YButton::LoadState(YXMLItem& item)
{
    YControlContent::LoadState(item);
    auto guard = WriteLock();
    if (m_groupVariable) {
        // Only a stored 1 is passed on. In a ring SetSwitched ignores its argument, so calling it
        // for a stored 0 would switch this member on.
        if (Number(item.GetAttribute("switched", "0")) != 0)
            SetSwitched(true);
    } else if (m_flags & kSwitchable) {
        // The current state is the default, so an item without the attribute changes nothing.
        YString current = IsSwitched() ? "1" : "0";
        SetSwitched(Number(item.GetAttribute("switched", current)) != 0);
    }
}

void YButton::OnContentChanged(YContentDataRef* content)
{
    // Null or empty content is left alone; Edit is reached only when there is something to align.
    if (content && !content->IsNull())
        content->Edit().alignment = 0;
}

YContentDataRef YButton::GetContent()
{
    auto guard = ReadLock();
    if ((m_flags & kHasSwitchedContent) && ReadSwitch()) {
        // The content lock is taken inside the button's lock, here as in SetSwitchedContent. Keep
        // that order, as the reverse could deadlock.
        YSynchronizerGuard content(GetContentLock());
        return m_switchedContent;
    }
    return YControlContent::GetContent();
}

void YButton::OnClick(int x, int y)
{
    auto guard = WriteLock();
    // The state changes before the notification and the click event, so handlers already see the
    // new one. Closing comes last, after the handlers have run.
    if (m_flags & kSwitchable) {
        SetSwitched(!IsSwitched());
        FireNotify();
    }
    if (YWindows* windows = Windows())
        m_clickEvent.Raise(windows, YOnClickParams{nullptr, this, x, y});
    // Zero means that a click leaves the window open.
    if (m_modalValue != 0)
        GetTopWindow()->Close(m_modalValue);
}

void YButton::OnMouseDown(int, int) {}

void YButton::OnMouseUp(int x, int y)
{
    // Releasing outside the button cancels the click. OnKeyUp has no such test, since a key press
    // does not depend on where the pointer is.
    if (HitTest(x, y))
        OnClick(x, y);
}

void YButton::OnKeyDown(int, int) {}

void YButton::OnKeyUp(int x, int y)
{
    OnClick(x, y);
}

bool YButton::IsSwitched() const
{
    auto guard = ReadLock();
    // In a ring the shared variable alone decides, so writing to it from outside switches members
    // too, though without repainting them.
    if (m_groupVariable)
        return *m_groupVariable == m_switchedValue;
    return ReadSwitch();
}

void YButton::WriteSwitch(bool on) noexcept
{
    // A bound byte takes precedence over the bool, in the same order as in ReadSwitch.
    if (m_switchByte)
        *m_switchByte = on ? 1 : 0;
    else
        *m_switchRef = on;
}

void YButton::SetSwitched(bool switched)
{
    auto guard = ReadLock();
    if (!m_groupVariable) {
        if (switched != ReadSwitch()) {
            WriteSwitch(switched);
            Invalidate();
        }
        return;
    }
    if (*m_groupVariable != m_switchedValue) {
        // Repaints the members that are about to go off. This must precede the assignment, as the
        // old value identifies them: with the variable at 1, choosing the member with value 3
        // repaints member 1, then stores 3. The walk ends at this button or at the end of an open
        // chain.
        for (YButton* member = m_nextInGroup; member && member != this;
             member = member->m_nextInGroup)
            if (member->m_switchedValue == *m_groupVariable)
                member->Invalidate();
        *m_groupVariable = m_switchedValue;
        Invalidate();
    } else if (m_flags & kUnswitchable) {
        *m_groupVariable = m_unswitchedValue;
        Invalidate();
    }
}

void YButton::BindSwitched(bool* state)
{
    auto guard = WriteLock();
    const bool before = ReadSwitch();
    m_switchByte = nullptr;
    // The old state is not carried over: the button shows whatever the new place holds, and
    // repaints only if that differs.
    m_switchRef = state ? state : &m_ownSwitch;
    if (ReadSwitch() != before)
        Invalidate();
}

void YButton::BindSwitched(uint8_t* state)
{
    auto guard = WriteLock();
    const bool before = ReadSwitch();
    m_switchByte = state;
    // With a null byte ReadSwitch falls through to this reference, which puts the button back on
    // its own bool.
    m_switchRef = &m_ownSwitch;
    if (ReadSwitch() != before)
        Invalidate();
}

void YButton::SetSwitchedValue(int32_t value)
{
    {
        auto guard = WriteLock();
        m_switchedValue = value;
    }
    Invalidate();
}

void YButton::SetUnswitchedValue(int32_t value)
{
    {
        auto guard = WriteLock();
        m_unswitchedValue = value;
    }
    Invalidate();
}

void YButton::SetGroup(int32_t* variable, int32_t switchedValue, YButton* member)
{
    {
        auto guard = WriteLock();
        m_groupVariable = variable;
        m_switchedValue = switchedValue;
        // A button that is already linked keeps its place and only takes the new variable and
        // value. Joining B to a lone A gives A-B-A; joining C to A then gives A-C-B-A.
        if (member && member != this && !m_nextInGroup) {
            // Insert after member: the ring stays closed (or an open chain stays open).
            m_nextInGroup = member->m_nextInGroup ? member->m_nextInGroup : member;
            member->m_nextInGroup = this;
        }
    }
    Invalidate();
}

void YButton::SetSwitchedContent(const YContentDataRef& content)
{
    auto guard = WriteLock();
    {
        YSynchronizerGuard lock(GetContentLock());
        m_switchedContent.Assign(content);
        // Empty content still counts as switched content, as the flag is set below. To show the
        // normal content in both states, call ClearSwitchedContent.
        if (m_switchedContent.IsNull())
            m_switchedContent.MakeUnique();
        OnContentChanged(&m_switchedContent);
        m_flags |= kHasSwitchedContent;
    }
    Invalidate();
}

void YButton::SetSwitchedContent(const YContentDataRef* content)
{
    if (content)
        SetSwitchedContent(*content);
    else
        ClearSwitchedContent();
}

void YButton::ClearSwitchedContent()
{
    {
        auto guard = WriteLock();
        // Only the flag is dropped; the stored content stays until it is replaced.
        m_flags &= uint8_t(~kHasSwitchedContent);
    }
    Invalidate();
}

void YButton::SetSwitchable(bool switchable)
{
    auto guard = WriteLock();
    m_flags = switchable ? uint8_t(m_flags | kSwitchable) : uint8_t(m_flags & ~kSwitchable);
}

void YButton::SetUnswitchable(bool unswitchable)
{
    auto guard = WriteLock();
    m_flags = unswitchable ? uint8_t(m_flags | kUnswitchable) : uint8_t(m_flags & ~kUnswitchable);
}

void YButton::SetHighlightColor(int32_t index)
{
    {
        auto guard = WriteLock();
        m_highlightIndex = index;
    }
    Invalidate();
}

void YButton::SetIconContent(YStdIcon icon)
{
    SetContent(YContentDataRef(icon, 0));
}

void YButton::SetContent(const YContentDataRef* content)
{
    // Null becomes an empty text. Both branches yield a YContentDataRef, so this calls the
    // inherited overload and not this method again.
    SetContent(content ? *content : YContentDataRef(YString(), uint8_t(0x18)));
}

// The caller holds the write lock, as m_flags is read and written back here.
void YButton::SetHeld(uint8_t bit, bool held)
{
    m_flags = held ? uint8_t(m_flags | bit) : uint8_t(m_flags & ~bit);
    Invalidate();
}

YRepeaterButton::YRepeaterButton(YControl* parent, const YString& name,
                                 const YContentDataRef& content)
    : YButton(parent, name, content)
{
}

void YRepeaterButton::Start(int x, int y)
{
    // Both bits are set when a second input presses while the first still holds. The repetition
    // already running then goes on, with its count and pace kept.
    if ((m_flags & kHeldByMouse) && (m_flags & kHeldByKey))
        return;
    // Reset before the click, so that the handler of the press's own click reads a count of 0.
    m_repeats = 0;
    OnClick(x, y);
    m_interval = m_firstInterval;
    StartTimer(m_interval);
}

void YRepeaterButton::Stop()
{
    if ((m_flags & kHeldByMouse) && (m_flags & kHeldByKey))
        return;
    StopTimer();
}

void YRepeaterButton::OnMouseDown(int x, int y) { Start(x, y); }
void YRepeaterButton::OnKeyDown(int x, int y) { Start(x, y); }
void YRepeaterButton::OnMouseUp(int, int) { Stop(); }
void YRepeaterButton::OnKeyUp(int, int) { Stop(); }

void YRepeaterButton::OnTimer()
{
    auto guard = WriteLock();
    YPoint at = GetWindowMousePos();
    // Counted before the click, so the first repeat reports 1. The count stops at INT32_MAX
    // instead of overflowing.
    if (m_repeats < INT32_MAX)
        ++m_repeats;
    OnClick(at.x, at.y);
    // Each wait is a tenth shorter, rounded down, until the lower limit: 200, 180, 162, 145 and so
    // on to 40 ms. The timer is then started again with the new interval.
    m_interval = std::max(int32_t(m_interval * 0.9), m_minimalInterval);
    StartTimer(m_interval);
}

namespace {

YContentDataRef InfoContent(const YString& title, const YString& info, int32_t icon)
{
    YString image;
    // An index outside the enum, such as -1, leaves the image empty. The icon cell remains, so the
    // text keeps its place.
    if (icon >= 0 && icon < YEnumNames<YStdIcon>::kCount)
        image = YFormatter("<img icon={0} align=center valign=center>")
                    .Arg(YIdentifierName(YStdIcon(icon)))
                    .GetText();
    YString text = YFormatter("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                              "width=MaxStdIconSizeX padding=3>{0}</td><td valign=center "
                              "autosize=1><p><b>{1}</b><p>{2}</td></tr>")
                       .Arg(image)
                       .Arg(title)
                       .Arg(info)
                       .GetText();
    auto document = std::make_unique<YSTMLContentDocument>();
    document->Parse(text);
    YContentDataRef content(YString(), uint8_t(0x18));
    YContentData& data = content.Edit();
    // The content takes over ownership of the parsed document.
    data.SetObject(std::move(document));
    data.alignment = 1;
    return content;
}

} // namespace

YButtonWithInfo::YButtonWithInfo(YControl* parent, const YString& name, const YString& title,
                                 const YString& info, int32_t icon)
    : YButton(parent, name, InfoContent(title, info, icon))
{
    // The button centres every content it gets; this one sits left, vertically centred.
    YContentDataRef* content = GetContentRefPtr();
    // InfoContent has set this already, but YButton's constructor ran OnContentChanged afterwards,
    // which put it back to 0.
    content->Edit().alignment = 1;
}
