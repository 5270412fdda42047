/*
 * Keeps the state of a check box in one byte, reached through m_state, which points at the box's
 * own byte or at a caller's, and lets clicks, the Enter key, XML and calls change it. A user's
 * change runs from ProcessEvent through Toggle to SetCheck, which repaints and tells the group, if
 * there is one, before Toggle fires the notify event. The group then writes its members through
 * Store, which does not report back, so the calls end there. Box and group hold plain pointers to
 * each other, so whichever is destroyed first has to cut the link.
 */
#include "controls/YCheckBox.h"

#include "controls/stml/YSTMLContent.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemEvent.h"
#include "io/xml/YXMLItem.h"
#include "ui/YKeyCodes.h"
#include "ui/YStyle.h"

#include <algorithm>

namespace {

int32_t CheckNumber(const YString& text)
{
    return int32_t(text.ToInt64());
}

// A state byte read as a signed number and held to 0 ... 2.
uint8_t Clamped(int64_t state)
{
    return uint8_t(std::clamp<int64_t>(state, 0, 2));
}

// Room the mark takes on the left. GetMinimalClientSize and AdjustClientRect both use it, so the
// width asked for matches the width taken; it is 0 without a style.
int IconColumn(YControl& control)
{
    YStyle* style = control.GetStyle();
    return style ? style->GetMetric(int(YStdMetric::CheckBoxIconSize)) : 0;
}

} // namespace

YCheckBox::YCheckBox(YControl* parent, const YString& name, const YContentDataRef& content,
                     uint8_t* state, int value)
    : YControlContent(parent, name, content)
{
    // The clamp that follows writes back into a caller's byte too. It reads the byte as signed, so
    // 5 becomes 2, while 200, read as -56, becomes 0.
    if (state)
        m_state = state;
    else
        m_ownState = Clamped(value);
    *m_state = Clamped(int8_t(*m_state));
    // LoadState falls back to this start state when the saved item has no "check", unless the XML
    // or SetDefaultState has replaced it.
    m_defaultState = *m_state;
    SetControlType(YControlType::CheckBox);
    SetFlag(YControlFlag::Hot, true);
    SetLayoutRatio(GetLayoutRatio().x, 0);
    ResetSizeFromStyle();
    UpdateLayout();
}

YCheckBox::~YCheckBox()
{
    if (m_group)
        m_group->Remove(this);
}

void YCheckBox::LoadFromXml(YXMLItem& item)
{
    YControlContent::LoadFromXml(item);
    if (item.HasAttribute("threestate"))
        SetThreeState(CheckNumber(item.GetCachedAttribute()) != 0);
    if (item.HasAttribute("default"))
        m_defaultState = CheckNumber(item.GetCachedAttribute()) != 0 ? 1 : 0;
    if (item.HasAttribute("check"))
        SetCheck(CheckNumber(item.GetCachedAttribute()) != 0 ? 1 : 0);
}

void YCheckBox::GetMinimalClientSize(int& width, int& height)
{
    YControlContent::GetMinimalClientSize(width, height);
    width += IconColumn(*this);
}

void YCheckBox::AdjustClientRect(YRect& contentRect, YRect& clientRect)
{
    const int column = IconColumn(*this);
    contentRect.left += column;
    clientRect.left += column;
}

bool YCheckBox::ProcessEvent(YSystemEvent& event)
{
    switch (event.kind) {
    case YSystemEvent::LeftDown:
        if (HitTest(event.x, event.y))
            Toggle();
        // A left press is consumed even where HitTest fails and nothing toggles.
        return true;
    case YSystemEvent::KeyDown:
        if (event.key != kKeyEnter)
            break;
        Toggle();
        return true;
    case YSystemEvent::KeyUp:
        if (event.key != kKeyEnter)
            break;
        return true;
    default:
        break;
    }
    return YControlContent::ProcessEvent(event);
}

void YCheckBox::GetCursor(int, int, int& cursor, YCursor*&)
{
    cursor = int(YStdCursor::Link);
}

bool YCheckBox::SaveState(YXMLItem& item)
{
    YControlContent::SaveState(item);
    auto guard = ReadLock();
    item.SetIntAttribute("check", *m_state);
    return true;
}

void YCheckBox::LoadState(YXMLItem& item)
{
    YControlContent::LoadState(item);
    auto guard = WriteLock();
    // Held to the states a box can show, as the constructor holds them.
    *m_state = Clamped(item.GetAttribute("check", YString::FromInt(m_defaultState)).ToInt64());
}

// The byte bound here keeps the value it has and must outlive the binding. Null goes back to
// m_ownState with the value last written there.
void YCheckBox::SetCheck(uint8_t* state)
{
    if (!state)
        state = &m_ownState;
    auto guard = WriteLock();
    if (state == m_state)
        return;
    m_state = state;
    Invalidate();
    if (m_group)
        m_group->SetChecked(this);
}

void YCheckBox::SetCheck(int value)
{
    auto guard = WriteLock();
    if (*m_state == uint8_t(value))
        return;
    *m_state = uint8_t(value);
    Invalidate();
    // In a group this leaves the box on whatever value was written. Toggle on a selected radio
    // button writes 0, then SetChecked stores 1 again, so a second click does not switch it off.
    if (m_group)
        m_group->SetChecked(this);
}

void YCheckBox::Toggle()
{
    {
        auto guard = WriteLock();
        const uint8_t state = *m_state;
        // With three states the cycle is 0, 1, 2, 0; with two, 0 gives 1, and both 1 and 2 give 0.
        // SetCheck takes the write lock again, so the lock has to be re-entrant.
        SetCheck((m_flags & kThreeState) ? (state + 1) % 3 : state == 0 ? 1 : 0);
    }
    FireNotify();
}

uint8_t YCheckBox::GetCheck() const
{
    auto guard = ReadLock();
    return *m_state;
}

void YCheckBox::SetThreeState(bool threeState)
{
    {
        auto guard = WriteLock();
        m_flags = threeState ? uint8_t(m_flags | kThreeState) : uint8_t(m_flags & ~kThreeState);
    }
    UpdateLayout();
}

void YCheckBox::SetStateImage(int state, YBitmap* image, uint8_t alpha)
{
    if (state < 0 || state > 2)
        throw YException(YString(), "Invalid checkbox state to get image to.", 0);
    {
        auto guard = WriteLock();
        m_images[state] = image;
        m_alphas[state] = alpha;
    }
    Invalidate();
}

YBitmap* YCheckBox::GetStateImage(int state, uint8_t& alpha) const
{
    auto guard = ReadLock();
    if (state < 0 || state > 2)
        throw YException(YString(), "Invalid checkbox state to get image to.", 0);
    alpha = m_alphas[state];
    return m_images[state];
}

YBitmap* YCheckBox::GetStateImage(uint8_t& alpha) const
{
    return GetStateImage(GetCheck(), alpha);
}

bool YCheckBox::Store(uint8_t state) noexcept
{
    if (*m_state == state)
        return false;
    *m_state = state;
    return true;
}

namespace {

YContentDataRef InfoContent(const YString& title, const YString& info)
{
    YString text = YFormatter("<b>{0}</b><p>{1}").Arg(title).Arg(info).GetText();
    auto document = std::make_unique<YSTMLContentDocument>();
    document->Parse(text);
    YContentDataRef content(YString(), uint8_t(24));
    YContentData& data = content.Edit();
    data.SetObject(std::move(document));
    data.alignment = 1;
    return content;
}

} // namespace

YCheckBoxWithInfo::YCheckBoxWithInfo(YControl* parent, const YString& name, const YString& title,
                                     const YString& info, uint8_t* state, int value)
    : YCheckBox(parent, name, InfoContent(title, info), state, value)
{
}

void YCheckBoxGroup::Add(YCheckBox* box)
{
    if (!box || box->m_group == this)
        return;
    // A box belongs to one group at a time, so it leaves the old one before m_group changes.
    if (box->m_group)
        box->m_group->Remove(box);
    m_members.Add(box);
    box->m_group = this;
    if (m_selected) {
        if (box->Store(0))
            box->Invalidate();
    } else if (*box->m_state != 0) {
        // A grayed box (2) also counts as on here and keeps its state until the next SetChecked.
        m_selected = box;
    }
}

void YCheckBoxGroup::SetChecked(YCheckBox* box)
{
    for (YCheckBox* member : m_members)
        if (member->Store(member == box ? 1 : 0))
            member->Invalidate();
    m_selected = box;
}

void YCheckBoxGroup::Remove(YCheckBox* box)
{
    for (int i = 0; i < m_members.GetCount(); ++i)
        if (m_members[i] == box) {
            m_members.Remove(i);
            break;
        }
    // Removing the selected box leaves the group without a selection; no other member is switched
    // on in its place.
    if (m_selected == box)
        m_selected = nullptr;
    box->m_group = nullptr;
}

void YCheckBoxGroup::DetachAll()
{
    for (YCheckBox* member : m_members)
        member->m_group = nullptr;
    m_members = YList<YCheckBox*>();
    m_selected = nullptr;
}
