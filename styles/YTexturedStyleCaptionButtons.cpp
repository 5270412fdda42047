// The caption panel of the textured style: the standard caption buttons and those of the
// control's descriptors, placed from the right over the caption bar, and their handlers.
#include "core/YObjectSlot.h"
#include "core/YMulDiv.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YDocumentation.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"
#include "styles/YTexturedStyle.h"

#include <algorithm>
#include <atomic>

namespace {

// Null until a factory is registered. While it is null, UpdateButton makes no new buttons and
// leaves their slots null. The atomic lets it be swapped and read without a lock.
std::atomic<YCaptionButtonFactory> g_buttonFactory{nullptr};

constexpr int kSeparatorGap = 8;

// Stores object under tag in slots, replacing what the tag held; false when every slot is taken.
template <int N> bool PutTagged(YTaggedSlots<N>& slots, uint32_t tag, int32_t kind, YObject* object)
{
    // Looking the tag up first matters because Update stores the descriptor again on each pass: an
    // existing entry is overwritten in place, so repeated updates do not use up the slots.
    const int index = slots.Find(tag);
    if (index >= 0) {
        slots[index].slot.Set(kind, object);
        return true;
    }
    return slots.Insert(tag, kind, object) >= 0;
}

// A missing tag gives null, which the callers' dynamic_cast passes on, so one null test covers
// both an absent object and one of another type.
template <int N> YObject* GetTagged(YTaggedSlots<N>& slots, uint32_t tag)
{
    const int index = slots.Find(tag);
    return index < 0 ? nullptr : slots[index].slot.Get();
}

// The cast is unchecked. It holds because Update passes the captioned control as the target of
// every button it connects.
YControl* Target(YEventTarget* target)
{
    return static_cast<YControl*>(target);
}

void OnClose(YEventTarget* target, const YOnClickParams*)
{
    Target(target)->OnCloseButton();
}

void OnMaximize(YEventTarget* target, const YOnClickParams*)
{
    Target(target)->OnMaximizeButton();
}

void OnMinimize(YEventTarget* target, const YOnClickParams*)
{
    Target(target)->OnMinimizeButton();
}

void OnCollapse(YEventTarget* target, const YOnClickParams*)
{
    Target(target)->ToggleCollapsed();
}

void OnHelp(YEventTarget* target, const YOnClickParams*)
{
    YOnHelpButton(Target(target));
}

// Help is the one standard button whose right click differs from its left click; the others
// connect the same handler to both.
void OnHelpRightClick(YEventTarget* target, const YOnClickParams*)
{
    YCheckScreenshotKeys(Target(target));
}

// A custom button was pressed: its switched state goes to its descriptor, whose item event
// tells the application at once.
void OnCustomCaptionButton(YEventTarget* target, const YOnClickParams* params)
{
    if (!params || !params->control)
        return;
    YControl* button = params->control;
    auto* descriptor = dynamic_cast<YCaptionButton*>(
        GetTagged(button->GetTaggedSlots(), YTexturedStyle::kCaptionButtonInfoTag));
    if (!descriptor)
        return;
    // The state is written back only for a switchable descriptor and only when it differs, so a
    // plain button never changes its descriptor's state.
    if (auto* face = dynamic_cast<YStyleCaptionButton*>(button)) {
        const uint8_t state = face->IsSwitched() ? 1 : 0;
        if (descriptor->GetFlag(YCaptionButton::Switchable) && descriptor->GetState() != state)
            descriptor->SetState(state);
    }
    // The event is called last, after the state has been stored, so a handler that reads the
    // descriptor sees the new state.
    YOnItemParams<YCaptionButton*> item;
    item.control = Target(target);
    item.item = descriptor;
    descriptor->GetItemEvent().Call(item);
}

// A double click on the caption bar collapses a collapsable control, else maximizes or
// restores a top window that allows it.
void OnCaptionDoubleClick(YEventTarget*, const YOnClickParams* params)
{
    if (!params || !params->control)
        return;
    // The sender is the caption panel, which was made inside the captioned control, so its parent
    // is the control to act on. The event target is the style and is not used.
    YControl* control = params->control->GetParent();
    if (!control)
        return;
    // Collapsing takes precedence: a top window that is collapsable and also has the maximize
    // button only collapses or expands here.
    if (control->GetFlag(YControlFlag::Collapsable)) {
        control->SetCollapsed(!control->GetFlag(YControlFlag::Collapsed));
        return;
    }
    if (control->IsTopWindow() && (control->GetCaptionButtonsShown() & YControl::kCaptionMaximize)) {
        if (control->IsMaximized())
            control->Restore();
        else
            control->Maximize();
    }
}

}  // namespace

// Returns the factory that was set before, so a caller can put it back later. Buttons already made
// are not affected.
YCaptionButtonFactory YRegisterCaptionButtonFactory(YCaptionButtonFactory factory) noexcept
{
    return g_buttonFactory.exchange(factory);
}

YCaptionButtonFactory YGetCaptionButtonFactory() noexcept
{
    return g_buttonFactory.load();
}

// The button is deleted through its control. RemoveCaption frees these tags before it deletes the
// panel the buttons were made in.
YTexturedStyle::SpecialCaptionButtonTag::~SpecialCaptionButtonTag()
{
    if (button)
        delete &button->GetControl();
}

YTexturedStyle::ControlCaptionInstance* YTexturedStyle::FindCaptionInstance(YControl* control)
{
    return dynamic_cast<ControlCaptionInstance*>(
        GetTagged(control->GetTaggedSlots(), ControlCaptionInstance::kTag));
}

YTexturedStyle::ControlCaptionInstance::ControlCaptionInstance(YControl* control,
                                                               YTexturedStyle* style)
{
    panel = new YPanel(control, "CaptionPanel", false);
    panel->SetFlag(YControlFlag::EnableSaveState, false);
    panel->SetFlag(YControlFlag::FollowsParentEnable, true);
    panel->SetFlag(YControlFlag::OverlayControl, true);
    panel->GetClickEvent(YControl::DoubleClick).Connect(style, &OnCaptionDoubleClick);
}

// Buttons are made once and then reused. The name, size and click handlers take effect only when
// the button is made; later calls refresh just its content and visibility and give it a new place
// in the layout.
void YTexturedStyle::ControlCaptionInstance::UpdateButton(
    YStyleCaptionButton*& slot, bool shown, YTexturedStyle&, const YString& name,
    const ButtonContent& content, YEventTarget* target, ClickHandler click,
    ClickHandler rightClick, bool separated, const YSize& size)
{
    // A hidden button stays in its slot for the next time it is shown. Returning here also keeps
    // it out of the layout and out of the placed count.
    if (!shown) {
        if (slot)
            slot->GetControl().SetVisible(false);
        return;
    }
    // The gap is added before the button's own layout, so it lies between this button and those
    // already placed to its right.
    if (separated)
        new YLayoutOccupyBorder(panel, 0, 0, kSeparatorGap, 0);
    auto apply = [&](YStyleCaptionButton& button) {
        if (content.icon >= 0)
            button.SetIconContent(YStdIcon(content.icon));
        else
            button.SetContent(content.content);
    };
    if (!slot) {
        const YCaptionButtonFactory factory = YGetCaptionButtonFactory();
        if (!factory)
            return;
        YStyleCaptionButton* made = factory(panel, name);
        if (!made)
            return;
        YControl& button = made->GetControl();
        apply(*made);
        button.SetControlType(YControlType::CaptionButton);
        // In style units: the button's size pass scales it.
        button.SetMinimalClientSizeField(size);
        button.AdaptSize();
        button.SetLayoutRatio(0, button.GetLayoutRatio().y);
        button.SetFlag(YControlFlag::TabStop, false);
        // A caption button has no parts of its own to describe.
        button.SetFlag(YControlFlag::HelpOption1, false);
        // Handlers are connected only while the button is being made. Doing it in the reuse branch
        // too would connect them again on every update.
        if (target && click)
            button.GetClickEvent(YControl::Click).Connect(target, click);
        if (target && rightClick)
            button.GetClickEvent(YControl::RightClick).Connect(target, rightClick);
        slot = made;
    } else {
        apply(*slot);
        slot->GetControl().SetVisible(true);
    }
    (new YLayoutRight(panel))->AddControl(&slot->GetControl());
    ++placed;
}

// Recomputes the panel's bounds and lays the buttons out afresh from the right: close, maximize,
// minimize, collapse, help, then the control's own descriptors. It can be run repeatedly, since
// existing buttons are reused.
void YTexturedStyle::ControlCaptionInstance::Update(YTexturedStyle& style, YControl* control)
{
    const YStyleCaptionSet* caption = control->GetCaptionType() == YCaptionType::None
                                          ? nullptr
                                          : style.FindCaptionSet(int(control->GetControlType()),
                                                                 int(control->GetCaptionType()));
    if (!caption) {
        panel->SetVisible(false);
        return;
    }
    // A collapsed control uses its collapsed width, unless that is 0, in which case the normal
    // width still applies.
    const int width = control->GetFlag(YControlFlag::Collapsed) && control->GetCollapsedSize().width != 0
                          ? control->GetCollapsedSize().width
                          : control->GetSize().width;
    panel->SetPosition({caption->contentLeftBorder, caption->contentTopBorder});
    // The borders are taken off in 64 bits and the result is kept at 0 or more. With borders of 4
    // and 6, a width of 200 gives a panel 190 wide, while a width of 8 gives -2 and so 0.
    panel->SetSizeField({std::max(0, YClampInt32(int64_t(width) - caption->contentLeftBorder -
                                             caption->contentRightBorder)),
                         std::max(0, YClampInt32(int64_t(caption->captionImageHeight) -
                                             caption->contentTopBorder -
                                             caption->contentBottomBorder))});
    // Each pass adds new layout objects, so the old ones must go first or they would pile up. The
    // count restarts with them.
    panel->DeleteLayouts();
    placed = 0;

    const uint8_t bits = control->GetCaptionButtonsShown();
    const bool top = control->IsTopWindow();
    const bool collapsed = control->GetFlag(YControlFlag::Collapsed);
    auto icon = [](YStdIcon i) { return ButtonContent{int(i), nullptr}; };
    UpdateButton(close, (bits & YControl::kCaptionClose) && top, style, "Close",
                 icon(YStdIcon::Close), control, &OnClose, &OnClose, false, {});
    UpdateButton(maximize,
                 (bits & YControl::kCaptionMaximize) && top && !collapsed &&
                     control->GetFlag(YControlFlag::ResizableH) &&
                     control->GetFlag(YControlFlag::ResizableV),
                 style, "Maximize", icon(YStdIcon::Maximize), control, &OnMaximize, &OnMaximize,
                 false, {});
    // The slot is still null if the button was never shown or could not be made. The switched
    // state is set on each update so that it follows the window's current maximized state.
    if (maximize) {
        maximize->SetSwitchable(true);
        maximize->SetSwitched(control->IsMaximized());
    }
    UpdateButton(minimize, (bits & YControl::kCaptionMinimize) && top && control->CanMinimize(),
                 style, "Minimize", icon(YStdIcon::Minimize), control, &OnMinimize, &OnMinimize,
                 false, {});
    UpdateButton(collapse, control->GetFlag(YControlFlag::Collapsable), style, "Collapse",
                 icon(YStdIcon::Collapse), control, &OnCollapse, &OnCollapse, false, {});
    UpdateButton(help,
                 (bits & YControl::kCaptionHelp) && !control->GetFlag(YControlFlag::UseParentHelp),
                 style, "Help", icon(YStdIcon::Help), control, &OnHelp, &OnHelpRightClick, false,
                 {});

    const YList<YCaptionButton*>& descriptors = control->GetCaptionButtons();
    // Runs backwards because placement goes from right to left: of three descriptors the last is
    // placed first, so they read in list order from left to right.
    for (int i = descriptors.GetCount() - 1; i >= 0; --i) {
        YCaptionButton* descriptor = descriptors[i];
        auto* tag = dynamic_cast<SpecialCaptionButtonTag*>(
            GetTagged(descriptor->GetTaggedSlots(), SpecialCaptionButtonTag::kTag));
        if (!tag) {
            auto owned = std::make_unique<SpecialCaptionButtonTag>();
            // The unique_ptr keeps the tag until the slot has accepted it. When Insert fails the
            // tag is freed here; after success it must be released, or it would be deleted twice.
            if (descriptor->GetTaggedSlots().Insert(SpecialCaptionButtonTag::kTag,
                                                    YObjectSlot::kOwned, owned.get()) < 0)
                continue;  // no room to keep a button for it
            tag = owned.release();
        }
        // The first button placed gets no gap, since there is nothing to its right to be separated
        // from.
        const bool separated = placed > 0 && descriptor->GetFlag(YCaptionButton::Separated);
        const YContentDataRef content = descriptor->GetContent();
        UpdateButton(tag->button, true, style, YString::Format("Button%d", i),
                     ButtonContent{-1, &content},
                     control, &OnCustomCaptionButton, &OnCustomCaptionButton, separated,
                     descriptor->GetButtonSize());
        // Happens when no factory is registered or the factory returned null. The tag stays, so a
        // later update tries again.
        if (!tag->button)
            continue;
        YControl& button = tag->button->GetControl();
        // This is the link OnCustomCaptionButton follows from the pressed button back to its
        // descriptor. It is borrowed because the descriptor owns the button through its tag, not
        // the other way round.
        PutTagged(button.GetTaggedSlots(), kCaptionButtonInfoTag, YObjectSlot::kBorrowed, descriptor);
        button.SetHelp(descriptor->GetHelp());
        // Must follow UpdateButton, which makes a reused button visible whatever the descriptor
        // says.
        button.SetVisible(descriptor->GetFlag(YCaptionButton::Visible));
        button.SetEnabled(descriptor->GetFlag(YCaptionButton::Enabled));
        const bool switchable = descriptor->GetFlag(YCaptionButton::Switchable);
        tag->button->SetSwitchable(switchable);
        if (switchable) {
            tag->button->SetUnswitchable(descriptor->GetFlag(YCaptionButton::Unswitchable));
            if (descriptor->GetFlag(YCaptionButton::HasSwitchedContent)) {
                const YContentDataRef switched = descriptor->GetSwitchedContent();
                tag->button->SetSwitchedContent(&switched);
            } else {
                tag->button->ClearSwitchedContent();
            }
            tag->button->BindSwitched(descriptor->GetStateByte());
        }
    }
    panel->SetVisible(true);
}

// An instance is made only when the style has a caption bar for the control, but an existing one
// is updated even when the bar is gone, so that Update can hide the panel.
void YTexturedStyle::PrepareControl(YControl* control)
{
    YBaseStyle::PrepareControl(control);
    const YStyleCaptionSet* caption =
        FindCaptionSet(int(control->GetControlType()), int(control->GetCaptionType()));
    ControlCaptionInstance* instance = FindCaptionInstance(control);
    if (caption && !instance) {
        auto made = std::make_unique<ControlCaptionInstance>(control, this);
        if (control->GetTaggedSlots().Insert(ControlCaptionInstance::kTag, YObjectSlot::kOwned,
                                             made.get()) < 0) {
            // The instance holds the panel as a plain pointer and has no destructor to delete it,
            // so the panel is deleted here by hand; the unique_ptr frees only the instance.
            delete made->panel;
            return;
        }
        instance = made.release();
    }
    if (instance)
        instance->Update(*this, control);
}

// The order matters: first the descriptor tags with their buttons, then the panel, then the
// instance. A control without an instance is left untouched.
void YTexturedStyle::RemoveCaption(YControl* control)
{
    auto& slots = control->GetTaggedSlots();
    const int index = slots.Find(ControlCaptionInstance::kTag);
    if (index < 0)
        return;
    const YList<YCaptionButton*>& descriptors = control->GetCaptionButtons();
    for (int i = descriptors.GetCount() - 1; i >= 0; --i) {
        auto& own = descriptors[i]->GetTaggedSlots();
        const int at = own.Find(SpecialCaptionButtonTag::kTag);
        if (at >= 0)
            own[at].Free();
    }
    if (auto* instance = dynamic_cast<ControlCaptionInstance*>(slots[index].slot.Get())) {
        // The pointer is cleared before the panel is deleted, so a lookup of the instance during
        // the deletion finds no panel; DrawCaptionText, for one, tests for that.
        YControl* panel = instance->panel;
        instance->panel = nullptr;
        delete panel;
    }
    slots[index].Free();
}
