/*
 * Shows one value, or a low and high pair, as text and turns mouse, wheel, keys, menu choices and
 * typed text into changes of it. The switcher, tracker and rotator translate events into calls
 * such as Step, SetNormalized and PromptValue; a change then passes through Changed, which
 * rebuilds the text and notifies. The handlers hold the write lock while calling methods that lock
 * again, so the lock has to be re-entrant. Menus and prompts answer later, so their handlers first
 * check that the value they were opened for is still in use.
 */
#include "controls/YControlValue.h"

#include "controls/YButton.h"
#include "controls/YPopupServices.h"
#include "controls/YTabSet.h"
#include "core/YCharFilter.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "io/values/YValue.h"
#include "io/xml/YXMLItem.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YKeyCodes.h"
#include "ui/YLayoutSide.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YXmlLoader.h"

#include <algorithm>

namespace {

// Text flags of the shown value: one line, vertically centred, horizontally centred.
constexpr uint8_t kValueTextFlags = 25;
// The level of acceleration a held arrow button reaches.
constexpr int kMaxAcceleration = 4;

// Each line becomes a "controlitem" of its own and is translated as a whole, so a sentence spread
// over several literals must still join into one string.
void AddHelpLines(YXMLItem& item, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        item.AddSubItem("controlitem")->text = YTranslate(line);
}

// Shared by the rotator and the tracker without a maximum. The parentheses mark adjacent literals
// that form one entry; a comma inside them would drop text, and one missing between entries would
// merge two help lines.
const char* const kTrackerLines[] = {
    "<control>Click/drag using left mouse button</control> to change the value.",
    "<control>Right mouse button</control> selects default value.",
    ("<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
     "<control>middle mouse button</control> or using <control>left mouse button while holding "
     "Ctrl</control> modifies the value more accurately."),
    ("<control>Home key</control> configures minimal possible value, conversely <control>end "
     "key</control> setups a maximal one."),
    "<control>Esc or Backspace keys</control> restore the original value when hit during dragging.",
};
const char* const kTypedEntryLine =
    "<control>Shift + left mouse button</control> lets you edit the value as text.";
} // namespace

// ---- YControlValue ----

YControlValue::YControlValue(YControl* parent, const YString& name, YValue* value, bool ownsValue,
                             YValue* maximum, bool ownsMaximum)
    : YControlContent(parent, name, YContentDataRef(YString(), YValue::kContentTextFlags))
{
    // An owned value is deleted by the control; a borrowed one must outlive it or be replaced
    // first.
    ReplaceValues(value, ownsValue, maximum, ownsMaximum);
    if (m_value)
        Refresh();
}

YControlValue::~YControlValue()
{
    // Closed before the values go: neither a menu nor a prompt can call back into them.
    m_prompt.reset();
    m_menu.reset();
}

// Resetting the owning pointers deletes the values owned so far, so a pointer the control already
// owns must not be passed in again. An owned flag is set only for a value that is not null, and
// the caller has to hold the lock once the control is in use.
void YControlValue::ReplaceValues(YValue* value, bool ownsValue, YValue* maximum,
                                  bool ownsMaximum)
{
    m_ownedValue.reset(ownsValue ? value : nullptr);
    m_ownedMaximum.reset(ownsMaximum ? maximum : nullptr);
    m_value = value;
    m_maximum = maximum;
    m_flags = uint8_t((m_flags & ~(kOwnsValue | kOwnsMaximum)) | (ownsValue && value ? kOwnsValue : 0) |
                      (ownsMaximum && maximum ? kOwnsMaximum : 0));
}

void YControlValue::LoadFromXml(YXMLItem& item)
{
    YControlContent::LoadFromXml(item);
    auto guard = WriteLock();
    // A prompt or menu of the old values must not outlive them.
    m_prompt.reset();
    m_menu.reset();
    // A prompt handler carries the number it was opened with, so raising it here makes a late
    // answer to the old prompt do nothing.
    ++m_promptGeneration;
    // Owned values start as null because ReplaceValues is about to delete them; borrowed ones are
    // carried over unless the XML names a replacement.
    YValue* value = (m_flags & kOwnsValue) ? nullptr : m_value;
    YValue* maximum = (m_flags & kOwnsMaximum) ? nullptr : m_maximum;
    bool ownsValue = false, ownsMaximum = false;
    std::unique_ptr<YValue> made, madeMaximum;
    YXmlLoader& loader = YXmlLoader::Get();
    if (YXMLItem* element = item.FindSubItem("value")) {
        // The new values stay in local owners until ReplaceValues has taken them, so an exception
        // from the second creator still frees the first. A creator that returns null leaves the
        // control without that value.
        made = loader.FindValueCreator(*element);
        value = made.get();
        ownsValue = true;
    }
    if (YXMLItem* element = item.FindSubItem("maxvalue")) {
        madeMaximum = loader.FindValueCreator(*element);
        maximum = madeMaximum.get();
        ownsMaximum = true;
    }
    // Owned values that the description does not replace are dropped, as are borrowed ones it
    // replaces.
    ReplaceValues(value, ownsValue, maximum, ownsMaximum);
    // Ownership has passed to the members by now; without the release both values would be deleted
    // twice.
    made.release();
    madeMaximum.release();
    Refresh();
}

void YControlValue::OnSizeChanged()
{
    YControlContent::OnSizeChanged();
    Refresh();
}

// Can write the values as well as show them. If the low end has passed the high one, the two
// exchange fractions: 0.7 and 0.3 become 0.3 and 0.7, so the text and the listeners get an ordered
// pair.
void YControlValue::Refresh()
{
    auto guard = WriteLock();
    YContentDataRef content;
    if (m_value && m_maximum) {
        const double low = m_value->GetNormalized(), high = m_maximum->GetNormalized();
        if (high < low) {
            m_value->SetNormalized(high);
            m_maximum->SetNormalized(low);
        }
        content = YContentDataRef(m_value->GetDisplayText() + " .. " + m_maximum->GetDisplayText(),
                                  kValueTextFlags);
    } else if (m_value) {
        content = m_value->GetDisplayContent();
        // The value's own content may carry other text flags; they are replaced so that a single
        // value is laid out like a pair.
        content.Edit().textFlags = kValueTextFlags;
    } else {
        content = YContentDataRef(YString(), YValue::kContentTextFlags);
    }
    SetContent(content);
}

// The value writes straight into the control's item and the maximum into a "MaxValue" sub-item,
// which keeps their attributes apart. With a value present its result replaces the base's, and one
// successful save of the two is enough for true.
bool YControlValue::SaveState(YXMLItem& item)
{
    bool result = YControlContent::SaveState(item);
    auto guard = ReadLock();
    if (m_value)
        result = m_value->Save(item);
    if (m_maximum)
        result = m_maximum->Save(*item.GetOrCreateSubItem("MaxValue")) || result;
    return result;
}

void YControlValue::LoadState(YXMLItem& item)
{
    YControlContent::LoadState(item);
    {
        auto guard = WriteLock();
        if (m_value)
            m_value->Load(item);
        // An item without "MaxValue" gets an empty one, and the maximum then loads from that.
        if (m_maximum)
            m_maximum->Load(*item.GetOrCreateSubItem("MaxValue"));
        Refresh();
    }
    // Fired after the block has released its lock, and as the callback, not as the notify event
    // that Changed sends.
    FireCallback();
}

// Refreshes first, so a listener already finds the pair in order and the new text in place. The
// callers hold the write lock, so listeners run under it.
void YControlValue::Changed()
{
    Refresh();
    FireNotify();
}

void YControlValue::Step(int steps, bool onMaximum)
{
    auto guard = WriteLock();
    YValue* value = Pick(onMaximum);
    if (steps == 0 || !value)
        return;
    // A step that the value reports as having no effect, such as one against its limit, neither
    // refreshes nor notifies.
    if (value->Step(steps))
        Changed();
}

// Fractions outside the track are held to its ends: a drag that gives -0.2 sets 0, and one that
// gives 1.3 sets 1.
void YControlValue::SetNormalized(double x, bool onMaximum)
{
    auto guard = WriteLock();
    YValue* value = Pick(onMaximum);
    if (!value)
        return;
    // A NaN fraction (a degenerate track) counts as the start.
    x = x >= 0 ? std::min(x, 1.0) : 0.0;
    if (value->SetNormalized(x))
        Changed();
}

void YControlValue::ResetToDefault()
{
    auto guard = WriteLock();
    bool changed = m_value && m_value->SetDefault();
    // The call stands before "|| changed" so that the maximum is reset even when the value has
    // already changed; the other way round it would be skipped. Both resets share one
    // notification.
    changed = (m_maximum && m_maximum->SetDefault()) || changed;
    if (changed)
        Changed();
}

// True for a single value with 1 ... kMaxMenuItems choices, few enough to list; a pair is never
// one. It is also called with the write lock held, so that lock must admit a reader on the same
// thread.
bool YControlValue::IsEnumeration() const
{
    auto guard = ReadLock();
    if (!m_value || m_maximum)
        return false;
    const int count = m_value->GetCount();
    return count > 0 && count <= kMaxMenuItems;
}

void YControlValue::SetValueMenuAllowed(bool allowed)
{
    auto guard = WriteLock();
    m_flags = uint8_t(allowed ? (m_flags | kValueMenu) : (m_flags & ~kValueMenu));
}

void YControlValue::ShowValueMenu()
{
    auto guard = WriteLock();
    if (!(m_flags & kValueMenu) || !IsEnumeration())
        return;
    // The previous menu closes without calling back.
    m_menu.reset();
    m_menu = YGetPopupServices().CreateMenu(YString());
    const int count = m_value->GetCount();
    // The row's id is the value's index, so the handler can pass the chosen id straight to
    // SetIndex.
    for (int i = 0; i < count; ++i)
        m_menu->AddRow(m_value->GetContentForIndex(i), i, true);
    if (const int columns = m_value->GetColumnCount(); columns > 0)
        m_menu->SetColumnCount(columns);
    // The menu is modeless and answers after this method has returned. The handler compares this
    // pointer with m_value, so a choice made for a value replaced meanwhile is ignored.
    YValue* value = m_value;
    m_menu->ShowModelessAtCursor(this, [this, value](int32_t chosen) {
        // A negative id means that no row was chosen.
        if (chosen < 0)
            return;
        auto guard = WriteLock();
        if (m_value != value)
            return;
        // The result is not looked at, so choosing the current row again notifies too.
        m_value->SetIndex(chosen);
        Refresh();
        FireNotify();
        UpdateLayout();
    });
}

void YControlValue::PromptValue(bool onMaximum)
{
    auto guard = WriteLock();
    YValue* value = Pick(onMaximum);
    if (!value)
        return;
    // The old prompt's handler is cut off first, then its window goes, before the new one opens.
    const uint32_t generation = ++m_promptGeneration;
    m_prompt.reset();
    YContentDataRef prompt(YTranslate(onMaximum ? "Enter new maximum value" : "Enter new value"),
                           YValue::kContentTextFlags);
    // Static, so the filter still exists while the prompt stays open after this call has returned.
    static const YCharFilter::AllFilter kAll{};
    m_prompt = YGetPopupServices().ShowTextPrompt(
        prompt, value->GetDisplayText(),
        [this, value, generation](const YString& text) {
            auto guard = WriteLock();
            // The number rejects answers from a prompt since replaced; the second test rejects a
            // value that is no longer one of the control's two.
            if (generation != m_promptGeneration || Pick(value == m_maximum) != value)
                return;
            // The text is parsed by the value itself, and listeners are notified whether or not
            // the result differs from before.
            value->SetDisplayText(text);
            Changed();
        },
        true, this, YString(), kAll, false);
}

// Events carry coordinates that still include the control's origin. With the origin at 100, 40 an
// event at 110, 45 becomes 10, 5, which the content rectangle and the style's geometry are
// compared with.
YPoint YControlValue::Local(const YSystemEvent& event) const
{
    const YPoint origin = GetOrigin();
    return {event.x - origin.x, event.y - origin.y};
}

// For GetCursor, which receives no event to read the modifiers from. Without a window system no
// key counts as held.
uint8_t YControlValue::HeldModifiers()
{
    uint8_t modifiers = 0;
    if (YWindowSystem* system = WindowSystem())
        system->GetModifierState(modifiers);
    return modifiers;
}

int YControlValue::GetValueCount() const
{
    return m_value ? (m_maximum ? 2 : 1) : 0;
}

// Index 1 is the maximum and any other index the value; a missing one reads as 0.
long double YControlValue::GetNormalizedValue(int index) const
{
    YValue* value = index == 1 ? m_maximum : m_value;
    return value ? value->GetNormalized() : 0;
}

// ---- YSwitcher ----

YSwitcher::YSwitcher(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YControlValue(parent, name, value, ownsValue)
{
    SetFlag(YControlFlag::TabStop, true);
    SetControlType(YControlType::Switcher);
    // The arrow buttons take no tab stop, so keyboard focus stays with the switcher, whose
    // ProcessEvent handles the arrow keys, and they show the switcher's help instead of their own.
    auto addButton = [this](const char* buttonName, YStdIcon icon) {
        auto* button = new YRepeaterButton(this, buttonName, YContentDataRef(icon, uint8_t(0)));
        button->SetControlType(YControlType::NoBackground);
        button->SetFlag(YControlFlag::TabStop, false);
        button->SetFlag(YControlFlag::UseParentHelp, true);
        auto* side = new YLayoutSide(this, 2);
        side->AddControl(button);
        return button;
    };
    m_up = addButton("Up", YStdIcon::Right);
    m_down = addButton("Down", YStdIcon::Left);
    // The lambda captures nothing and gets the switcher back as the connected target. The cast
    // holds because this is the object passed to Connect.
    m_up->GetButtonClickEvent().Connect(this, [](YEventTarget* target, const YOnClickParams*) {
        auto* switcher = static_cast<YSwitcher*>(target);
        switcher->StepByButton(switcher->m_up, +1);
    });
    m_down->GetButtonClickEvent().Connect(this, [](YEventTarget* target, const YOnClickParams*) {
        auto* switcher = static_cast<YSwitcher*>(target);
        switcher->StepByButton(switcher->m_down, -1);
    });
    SetLayoutRatio(GetLayoutRatio().x, 0);
    ResetSizeFromStyle();
}

void YSwitcher::StepByButton(YRepeaterButton* button, int direction)
{
    auto guard = WriteLock();
    YValue* value = GetValue();
    if (!value)
        return;
    // The longer a button is held, the higher the level, up to the limit: 2 repeats give level 2,
    // while 10 give 4.
    const int level = std::min(button->GetRepeatCount(), kMaxAcceleration);
    if (value->StepAccelerated(direction, level))
        Changed();
}

void YSwitcher::GetLayoutFlags(int& bits)
{
    bits = kStretchH;
}

void YSwitcher::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControlValue::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Switcher"));
    item.SetAttribute("control", YTranslate("Switcher is an alternative to tracker or knob "
                                            "controls, but it has only a limited set of values."));
    AddHelpLines(item,
                 {("<control>Left mouse button</control> shows a menu with list of all possible "
                   "values. This function might be unavailable in certain cases when the number "
                   "of possible values is too high."),
                  ("<control>Up</control> and <control>down</control> arrow keys, "
                   "<control>buttons</control> in the control and <control>mouse-wheel</control> "
                   "increase or decrease the value.")});
}

bool YSwitcher::HasHelpContent()
{
    return true;
}

bool YSwitcher::ProcessEvent(YSystemEvent& event)
{
    auto guard = WriteLock();
    YValue* value = GetValue();
    switch (event.kind) {
    case YSystemEvent::LeftUp:
        // The menu opens on release, and only if the pointer is still inside the content, so
        // dragging off the control before letting go cancels the click.
        if (IsEnumeration() && GetContentRect().Contains(Local(event).x, Local(event).y)) {
            ShowValueMenu();
            return true;
        }
        break;
    case YSystemEvent::MouseWheel:
        if (!value)
            break;
        if (value->Step(event.GetWheelSteps()))
            Changed();
        return true;
    case YSystemEvent::KeyDown:
        if ((event.key == kKeyUp || event.key == kKeyDown) && value) {
            // Level 0 keeps every key press at the unaccelerated step, unlike a held arrow button.
            if (value->StepAccelerated(event.key == kKeyUp ? 1 : -1, 0))
                Changed();
            return true;
        }
        if (event.key == kKeyEnter && IsEnumeration()) {
            ShowValueMenu();
            return true;
        }
        break;
    case YSystemEvent::KeyUp:
        // The releases are consumed like the presses, so the base class does not see half of a key
        // stroke.
        if (event.key == kKeyUp || event.key == kKeyDown ||
            (event.key == kKeyEnter && IsEnumeration()))
            return true;
        break;
    default:
        break;
    }
    return YControlValue::ProcessEvent(event);
}

void YSwitcher::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    if (IsEnumeration()) {
        custom = nullptr;
        cursor = int(YStdCursor::Link);
        return;
    }
    YControlValue::GetCursor(x, y, cursor, custom);
}

// ---- YTracker ----

YTracker::YTracker(YControl* parent, const YString& name, YValue* value, bool ownsValue,
                   YValue* maximum, bool ownsMaximum)
    : YControlValue(parent, name, value, ownsValue, maximum, ownsMaximum)
{
    SetControlType(YControlType::Tracker);
    // Typed entry and the value box start switched on, with no drag under way.
    m_flags = uint8_t((m_flags & ~(kRelativeDrag | kAbsoluteDrag)) | kPrompt | kValueBox);
    SetFlag(YControlFlag::Hot, true);
    SetLayoutRatio(GetLayoutRatio().x, 0);
    ResetSizeFromStyle();
}

void YTracker::SetTypedEntry(bool on)
{
    auto guard = WriteLock();
    m_flags = uint8_t(on ? (m_flags | kPrompt) : (m_flags & ~kPrompt));
}

void YTracker::SetDecoration(bool on)
{
    auto guard = WriteLock();
    const uint8_t flags = uint8_t(on ? (m_flags | kValueBox) : (m_flags & ~kValueBox));
    if (flags == m_flags)
        return;
    m_flags = flags;
    Invalidate();
}

void YTracker::GetLayoutFlags(int& bits)
{
    bits = kStretchH;
}

void YTracker::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControlValue::WriteHelp(item);
    const bool interval = GetMaximumValue() != nullptr;
    item.SetAttribute("controlname", YTranslate(interval ? "Interval tracker" : "Tracker"));
    item.SetAttribute(
        "control",
        YTranslate("Tracker (also known an slider) is an alternative to common knob control. "
                   "However the tracker is typically quite small, easy to use and capable of quite "
                   "high precision and in most cases provides immediate text or similar "
                   "representation of value you are editing."));
    const bool typed = HasTypedEntry();
    // A single tracker uses the shared lines. A pair needs its own, because there the left button
    // moves the bottom limit and the right button the top one instead of restoring the default.
    if (!interval) {
        for (const char* line : kTrackerLines)
            AddHelpLines(item, {line});
        if (typed)
            AddHelpLines(item, {kTypedEntryLine});
        return;
    }
    AddHelpLines(item,
                 {"<control>Click/drag using left mouse button</control> to change the bottom limit."});
    if (typed)
        AddHelpLines(item, {"<control>Shift + left mouse button</control> lets you edit the bottom "
                            "value as text."});
    AddHelpLines(item,
                 {"<control>Click/drag using right mouse button</control> to change the top limit."});
    if (typed)
        AddHelpLines(item, {"<control>Shift + right mouse button</control> lets you edit the top "
                            "value as text."});
    AddHelpLines(
        item,
        {("<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
          "<control>middle mouse button</control> or using <control>left mouse button while "
          "holding Ctrl</control> modifies the bottom limit more accurately."),
         "<control>Esc or Backspace keys</control> restore the original value when hit during dragging.",
         ("<control>Home key</control> configures minimal possible value, conversely <control>End "
          "key</control> setups maximal one to the bottom limit. Hold <control>Alt key</control> "
          "to apply remarked tasks to the top limit.")});
}

bool YTracker::HasHelpContent()
{
    return true;
}

// Takes a point in the control's coordinates. Without a style, or with an empty rectangle from it,
// no point is on the box.
bool YTracker::OnValueBox(YPoint at)
{
    YStyle* style = GetStyle();
    if (!style)
        return false;
    YRect box;
    style->GetValueButtonRect(box, this);
    return !box.IsEmpty() && box.Contains(at.x, at.y);
}

bool YTracker::WantsPrompt(uint8_t modifiers, YPoint at)
{
    return (m_flags & kPrompt) && ((modifiers & Y_MODIFIER_SHIFT) || OnValueBox(at));
}

// The style knows where the track lies, so it turns x into a fraction; without a style each
// position counts as the start.
double YTracker::Fraction(int x)
{
    YStyle* style = GetStyle();
    return style ? double(style->GetValueFromPosition(this, x)) : 0.0;
}

// Must run before the press changes the value, since it records the fraction that Esc or Backspace
// brings back. The two drag kinds exclude each other, so the old one is cleared before the new one
// is set.
void YTracker::StartDrag(uint8_t kind, YPoint at, bool onMaximum)
{
    m_flags = uint8_t((m_flags & ~(kRelativeDrag | kAbsoluteDrag)) | kind);
    m_anchor = at;
    m_dragOnMaximum = onMaximum;
    if (YValue* value = Pick(onMaximum))
        m_pressNormalized = value->GetNormalized();
}

// A press with Ctrl, or with the middle button, starts a relative drag that steps by vertical
// movement. A plain press starts an absolute drag that follows x, with the left button for the
// value and the right for the maximum. A press with Shift or on the value box starts no drag, and
// its release opens the prompt.
bool YTracker::ProcessEvent(YSystemEvent& event)
{
    auto guard = WriteLock();
    const YPoint at = Local(event);
    const uint8_t mods = event.modifiers;
    // Alt aims at the top limit only if there is one; on a single tracker it is ignored.
    const bool altTarget = (mods & Y_MODIFIER_ALT) && GetMaximumValue();
    const bool prompt = event.IsMouse() && WantsPrompt(mods, at);
    switch (event.kind) {
    case YSystemEvent::LeftDown:
    case YSystemEvent::LeftDoubleClick:
        if (mods & Y_MODIFIER_CTRL) {
            StartDrag(kRelativeDrag, at, altTarget);
        } else if (!prompt) {
            StartDrag(kAbsoluteDrag, at, false);
            SetNormalized(Fraction(at.x), false);
        } else {
            // Nothing moves here. As no drag flag is set, LeftUp will take this press for a
            // prompt.
            m_pressNormalized = Pick(altTarget) ? Pick(altTarget)->GetNormalized() : 0;
        }
        return true;
    case YSystemEvent::RightDown:
        if (mods & Y_MODIFIER_CTRL) {
            StartDrag(kRelativeDrag, at, altTarget);
        } else if (!prompt) {
            if (GetMaximumValue()) {
                StartDrag(kAbsoluteDrag, at, true);
                SetNormalized(Fraction(at.x), true);
            } else {
                ResetToDefault();
            }
        }
        return true;
    case YSystemEvent::MiddleDown:
        StartDrag(kRelativeDrag, at, altTarget);
        return true;
    case YSystemEvent::LeftUp:
        if (!GetFlag(YControlFlag::LeftPressed))
            break;
        // The drag flag is tested before prompt, so a drag that happens to end over the value box
        // or with Shift down does not open a prompt.
        if (m_flags & (kRelativeDrag | kAbsoluteDrag))
            m_flags &= uint8_t(~(kRelativeDrag | kAbsoluteDrag));
        else if (prompt)
            PromptValue(false);
        return true;
    case YSystemEvent::RightUp:
        if (!GetFlag(YControlFlag::RightPressed))
            break;
        // A drag the right button started ends with it, also on a single tracker.
        if (m_flags & (kRelativeDrag | kAbsoluteDrag)) {
            m_flags &= uint8_t(~(kRelativeDrag | kAbsoluteDrag));
            return true;
        }
        // On a single tracker the right press has already restored the default, so its release
        // goes to the base class.
        if (!GetMaximumValue())
            break;
        if (prompt)
            PromptValue(true);
        return true;
    case YSystemEvent::MiddleUp:
        m_flags &= uint8_t(~kRelativeDrag);
        return true;
    case YSystemEvent::MouseMove:
        if (m_flags & kRelativeDrag) {
            // Screen y grows downwards, so moving up raises the value: from anchor row 100 to row
            // 97 is 3 steps.
            Step(m_anchor.y - at.y, m_dragOnMaximum);
            // Moving the pointer back to the anchor lets the drag go on without meeting the screen
            // edge, and each move is measured from the same point. The move event this causes lies
            // on the anchor, gives 0 steps and does not move the pointer again.
            if (at.x != m_anchor.x || at.y != m_anchor.y) {
                // Where the pointer cannot be moved back, the drag goes on from where it is.
                if (!SetCursorPos(m_anchor.x, m_anchor.y))
                    m_anchor = at;
            }
            return true;
        }
        if (m_flags & kAbsoluteDrag) {
            // The button held during the move decides which end follows the pointer.
            if (mods & Y_MODIFIER_LEFT_BUTTON)
                SetNormalized(Fraction(at.x), false);
            else if ((mods & Y_MODIFIER_RIGHT_BUTTON) && GetMaximumValue())
                SetNormalized(Fraction(at.x), true);
            return true;
        }
        break;
    case YSystemEvent::MouseWheel:
        // Each wheel step counts as four value steps: 2 wheel steps move the value by 8.
        Step(4 * event.GetWheelSteps(), altTarget);
        return true;
    case YSystemEvent::KeyDown:
        switch (event.key) {
        case kKeyBackspace:
        case kKeyEscape:
            if (!IsDragging())
                break;
            // Restores the end being dragged to its fraction at the press. The drag flags stay
            // set, so further movement goes on changing the value.
            if (YValue* value = Pick(m_dragOnMaximum)) {
                value->SetNormalized(m_pressNormalized);
                Changed();
            }
            return true;
        case kKeyEnd: SetNormalized(1.0, altTarget); return true;
        case kKeyHome: SetNormalized(0.0, altTarget); return true;
        case kKeyLeft:
        case kKeyDown: Step(-1, altTarget); return true;
        case kKeyUp:
        case kKeyRight: Step(1, altTarget); return true;
        default: break;
        }
        break;
    case YSystemEvent::KeyUp:
        // The range test relies on Home and the arrow keys having codes between kKeyEnd and
        // kKeyDown.
        if (((event.key == kKeyBackspace || event.key == kKeyEscape) && (m_flags & kRelativeDrag)) ||
            (event.key >= kKeyEnd && event.key <= kKeyDown))
            return true;
        break;
    default:
        break;
    }
    return YControlValue::ProcessEvent(event);
}

// Once the capture is gone the button's release may not arrive here, so the drag has to end now;
// otherwise later moves would keep changing the value.
void YTracker::OnCaptureLost()
{
    {
        auto guard = WriteLock();
        m_flags &= uint8_t(~(kRelativeDrag | kAbsoluteDrag));
    }
    YControlValue::OnCaptureLost();
}

void YTracker::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    custom = nullptr;
    // Tested before the drag flags, so the link cursor wins wherever a press would lead to the
    // prompt, even during a drag.
    if ((m_flags & kPrompt) &&
        ((HeldModifiers() & Y_MODIFIER_SHIFT) || OnValueBox({x, y}))) {
        cursor = int(YStdCursor::Link);
        return;
    }
    if (m_flags & kRelativeDrag) {
        cursor = int(YStdCursor::Hollow);
        return;
    }
    if (m_flags & kAbsoluteDrag) {
        cursor = int(YStdCursor::Arrow);
        return;
    }
    YControlValue::GetCursor(x, y, cursor, custom);
}

// ---- YRotator and YKnob ----

YRotator::YRotator(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YControlValue(parent, name, value, ownsValue)
{
    SetControlType(YControlType::Rotator);
    m_flags |= kPrompt;
    SetLayoutRatio(0, 0);
    ResetSizeFromStyle();
}

void YRotator::SetTypedEntry(bool on)
{
    auto guard = WriteLock();
    m_flags = uint8_t(on ? (m_flags | kPrompt) : (m_flags & ~kPrompt));
}

void YRotator::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControlValue::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Knob"));
    item.SetAttribute("control",
                      YTranslate("Knob is an alternative to trackers, which simulates physical "
                                 "knobs."));
    for (const char* line : kTrackerLines)
        AddHelpLines(item, {line});
    if (HasTypedEntry())
        AddHelpLines(item, {kTypedEntryLine});
}

bool YRotator::HasHelpContent()
{
    return true;
}

bool YRotator::ProcessEvent(YSystemEvent& event)
{
    auto guard = WriteLock();
    const YPoint at = Local(event);
    const uint8_t mods = event.modifiers;
    // Shift or a point in the label area marks the press for typed entry; such a press starts no
    // drag and its release opens the prompt.
    const bool prompt = (m_flags & kPrompt) && ((mods & Y_MODIFIER_SHIFT) || InLabelArea(at));
    YValue* value = GetValue();
    switch (event.kind) {
    case YSystemEvent::LeftDown:
    case YSystemEvent::LeftDoubleClick:
        if (!prompt) {
            m_flags |= kDrag;
            m_anchor = at;
            // Kept for Esc and Backspace, which put this fraction back while the drag flag is set.
            m_pressNormalized = value ? value->GetNormalized() : 0;
        }
        return true;
    case YSystemEvent::RightDown:
        ResetToDefault();
        return true;
    case YSystemEvent::LeftUp:
        if (!GetFlag(YControlFlag::LeftPressed))
            break;
        if (m_flags & kDrag)
            m_flags &= uint8_t(~kDrag);
        else if (prompt)
            PromptValue(false);
        return true;
    case YSystemEvent::MouseMove:
        if (!(m_flags & kDrag))
            break;
        {
            // A pixel is worth 4 steps, or 1 with Ctrl or the middle button held: moving up 5
            // pixels gives 20 steps or 5.
            const int factor = (mods & (Y_MODIFIER_CTRL | Y_MODIFIER_MIDDLE_BUTTON)) ? 1 : 4;
            Step(factor * (m_anchor.y - at.y), false);
            // The pointer is moved back only if it left the anchor. Where that fails, the anchor
            // follows the pointer, or the same distance would be counted again on the next move.
            if ((at.x != m_anchor.x || at.y != m_anchor.y) && !SetCursorPos(m_anchor.x, m_anchor.y))
                m_anchor = at;
        }
        return true;
    case YSystemEvent::MouseWheel:
        Step(event.GetWheelSteps(), false);
        return true;
    case YSystemEvent::KeyDown:
        switch (event.key) {
        case kKeyBackspace:
        case kKeyEscape:
            // Without a drag there is no fraction to restore, so the key goes to the base class.
            if (!(m_flags & kDrag) || !value)
                break;
            value->SetNormalized(m_pressNormalized);
            Changed();
            return true;
        case kKeyEnd: SetNormalized(1.0, false); return true;
        case kKeyHome: SetNormalized(0.0, false); return true;
        case kKeyLeft:
        case kKeyDown: Step(-1, false); return true;
        case kKeyUp:
        case kKeyRight: Step(1, false); return true;
        default: break;
        }
        break;
    case YSystemEvent::KeyUp:
        if (((event.key == kKeyBackspace || event.key == kKeyEscape) && (m_flags & kDrag)) ||
            (event.key >= kKeyEnd && event.key <= kKeyDown))
            return true;
        break;
    default:
        break;
    }
    return YControlValue::ProcessEvent(event);
}

void YRotator::OnCaptureLost()
{
    {
        // The base class is called only after this lock is released.
        auto guard = WriteLock();
        m_flags &= uint8_t(~kDrag);
    }
    YControlValue::OnCaptureLost();
}

// Decides the cursor in full and does not ask the base class: link where a click would prompt,
// hollow during a drag, up and down otherwise.
void YRotator::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    custom = nullptr;
    if ((m_flags & kPrompt) && ((HeldModifiers() & Y_MODIFIER_SHIFT) || InLabelArea({x, y})))
        cursor = int(YStdCursor::Link);
    else
        cursor = int((m_flags & kDrag) ? YStdCursor::Hollow : YStdCursor::ArrowUD);
}

YKnob::YKnob(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YRotator(parent, name, value, ownsValue), m_label(YString(), YValue::kContentTextFlags)
{
    SetControlType(YControlType::Knob);
    SetLayoutRatio(100, 0);
    ResetSizeFromStyle();
}

void YKnob::SetLabel(const YContentDataRef& label)
{
    auto guard = WriteLock();
    m_label = label;
    Invalidate();
}

YContentDataRef YKnob::GetLabel() const
{
    auto guard = ReadLock();
    return m_label;
}

bool YKnob::InLabelArea(YPoint at) const
{
    // The part to the left, as wide as the control is high, belongs to the knob. At height 40 the
    // label area starts at x 41.
    return at.x > GetEffectiveHeight();
}

void YKnob::GetLayoutFlags(int& bits)
{
    bits = kStretchH;
}

void YKnob::GetMinimalClientSize(int& width, int& height)
{
    // Brings the text up to date first, because the base class measures the content that Refresh
    // sets.
    Refresh();
    YControlValue::GetMinimalClientSize(width, height);
    auto guard = ReadLock();
    YDrawerHolder drawer(this);
    // Without a drawer the label cannot be measured, and the base class's size stands.
    if (!drawer.GetDrawer())
        return;
    int32_t w = 0, h = 0;
    m_label->GetSize(m_label, *drawer.GetDrawer(), w, h);
    // The larger of the base's size and the label's is taken in each direction, not their sum.
    width = std::max(width, int(w));
    height = std::max(height, int(h));
}

void YKnob::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const YRect r = GetContentRect();
    // The sum is formed in 64 bits so that it cannot overflow: top 10 and bottom 50 give 30. The
    // label gets the upper half and the value's text the lower.
    const int32_t middle = int32_t((int64_t(r.top) + r.bottom) / 2);
    // The label is bold where the control's font is the normal one.
    YContentDataRef label = m_label;
    // A label with a font of its own, other than -1, keeps it.
    if (GetFont() == int(YStdFont::Normal) && label->font == -1)
        label.Edit().font = int32_t(YStdFont::Bold);
    label->Paint(label, drawer, {r.left, r.top, r.right, middle});
    YContentDataRef content = GetContent();
    content->Paint(content, drawer, {r.left, middle, r.right, r.bottom});
}

// ---- XML ----

void YRegisterValueControls(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    // Each element name is tied to a factory that makes an unnamed control without a value. The
    // value comes later, when LoadFromXml finds a "value" sub-element.
    loader.Register(std::make_unique<Loader::Control<YSwitcher>>(
        "switcher", [](YControl* parent) { return new YSwitcher(parent, YString()); }));
    loader.Register(std::make_unique<Loader::Control<YTracker>>(
        "tracker", [](YControl* parent) { return new YTracker(parent, YString()); }));
    loader.Register(std::make_unique<Loader::Control<YRotator>>(
        "rotator", [](YControl* parent) { return new YRotator(parent, YString()); }));
    loader.Register(std::make_unique<Loader::Control<YKnob>>(
        "knob", [](YControl* parent) { return new YKnob(parent, YString()); }));
    // The tab set's elements are registered with the same loader, so one call to this function
    // covers them too.
    YRegisterTabSetXml(loader);
}
