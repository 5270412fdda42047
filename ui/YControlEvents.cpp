// YControl: how input travels through the tree (dispatch, the base handling of presses and
// releases, shortcuts), focus and the tab ring, mouse capture, hover tracking and the cursor.
// GUI thread only; handlers of the raised events run later from the GUI singleton's queue, so a
// handler may delete the control that raised its event.
#include "core/YSystemEvent.h"
#include "ui/YControl.h"
#include "ui/YKeyCodes.h"
#include "ui/YLayout.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"

#include <algorithm>

namespace {

// Single bits, so a corner is the sum of two edges: bottom-right is 2 + 8 = 10, which BorderCursor
// recognises as both horizontal and vertical.
constexpr int kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8;

bool IsPress(int kind)
{
    return kind >= YSystemEvent::LeftDown && kind <= YSystemEvent::MiddleDown;
}

// Keys whose press ProcessEvent turns into a focus move. The range test relies on the Up and Right
// codes lying between Left and Down.
bool IsFocusKey(int32_t key)
{
    return key == kKeyTab || (key >= kKeyLeft && key <= kKeyDown);
}

// The standard cursor of the edges a top-level window offers for resizing.
YStdCursor BorderCursor(int edges)
{
    bool horizontal = edges & (kEdgeLeft | kEdgeRight);
    bool vertical = edges & (kEdgeTop | kEdgeBottom);
    if (horizontal && vertical)
        return YStdCursor::Size;
    if (horizontal)
        return YStdCursor::ArrowLR;
    if (vertical)
        return YStdCursor::ArrowUD;
    return YStdCursor::Arrow;
}

} // namespace

// ---- dispatch ----

int YControl::StyleFirstLook(YSystemEvent& event)
{
    // The style sees an event ahead of the control's own handling. A nonzero answer ends the
    // dispatch at this level; a control without a style goes on as if the style had declined.
    YStyle* style = GetStyle();
    return style ? style->QueryZero(this, event) : 0;
}

// Works recursively from the window down: mouse events follow the capture chain or the child under
// the point, keys follow the focus path, and other events stay with this control. Nonzero means
// taken. An event that came back untaken is then offered to this control's own shortcuts and, in a
// top window, to the drag handlers, so inner controls get their turn before outer ones.
int YControl::DispatchEvent(YSystemEvent& event)
{
    int result = 0;
    if (event.IsMouse()) {
        YControl* hit = ChildAt(event.x, event.y);
        // A disabled child, or one that takes no input, is passed over, and the event falls to
        // this control instead.
        const bool usable =
            hit && hit->IsEnabled() && hit->GetFlag(YControlFlag::AcceptsInput);
        // Hover is brought up to date before the style may take the event; otherwise an early
        // return would leave the old child marked as hovered.
        if (event.kind <= YSystemEvent::MouseWheel)
            UpdateHover(event.x, event.y, hit);
        if (const int taken = StyleFirstLook(event))
            return taken;
        // Read only after the hover update and the style's look, since both can run code that
        // changes the capture. The guard covers just the read, not the dispatch that follows.
        YControl* captureChild;
        {
            auto guard = ReadLock();
            captureChild = m_captureChild;
        }
        // The result stays 0 even though the filter took the event, so in a top window the drag
        // handlers further down still see it.
        if (PreFilterEvent(hit, event)) {
            result = 0;
        } else if (captureChild) {
            result = captureChild->DispatchEvent(event);
        } else {
            bool childTook = false;
            // While this control itself holds the capture its children are not offered the event,
            // even when the mouse is over them. A child that answers nonzero ends the dispatch
            // here; one that answers 0 lets the event bubble up to DeliverToSelf.
            if (usable && hit->IsDisplayed() && !HasCapture()) {
                result = hit->DispatchEvent(event);
                if (result)
                    return result;
                childTook = true;
            }
            // A release whose press went elsewhere is not this control's.
            bool unseenRelease =
                (event.kind == YSystemEvent::LeftUp && !GetFlag(YControlFlag::LeftPressed)) ||
                (event.kind == YSystemEvent::RightUp && !GetFlag(YControlFlag::RightPressed)) ||
                (event.kind == YSystemEvent::MiddleUp && !GetFlag(YControlFlag::MiddlePressed));
            // DefaultRelease raises a click for a button release inside the content rect without
            // looking at the press, so this test is what ties a click to a press on the same
            // control.
            if (!unseenRelease)
                result = DeliverToSelf(event);
            // A child that was offered the event has already set the cursor, and setting it again
            // here would replace it with the parent's. Event coordinates are relative to the
            // window, those of SetCursorFor to the control.
            if (!childTook) {
                YPoint origin = GetOrigin();
                SetCursorFor(event.x - origin.x, event.y - origin.y);
            }
        }
    } else if (event.kind >= YSystemEvent::KeyDown && event.kind <= YSystemEvent::Character) {
        if (const int taken = StyleFirstLook(event))
            return taken;
        YControl* pathChild;
        {
            auto guard = ReadLock();
            pathChild = m_focusPathChild;
        }
        // Runs at each level on the way down, so an outer control's early shortcut wins over an
        // inner one and over the focused control.
        if (PreFilterEvent(pathChild, event))
            return 1;
        bool focused;
        {
            // The path is read again because a shortcut or the filter may have moved the focus. It
            // counts only while the window has a focused control; the focused control's own path
            // child is null, which ends the descent there.
            auto guard = ReadLock();
            focused = m_topWindow->m_focusedControl != nullptr;
            pathChild = m_focusPathChild;
        }
        if (focused && pathChild)
            result = pathChild->DispatchEvent(event);
        else
            result = DeliverToSelf(event);
    } else {
        if (const int taken = StyleFirstLook(event))
            return taken;
        result = DeliverToSelf(event);
    }

    // Reached on the way back up, so the shortcuts of the focused control are tried before those
    // of its ancestors. A key release raises nothing; it is only reported as taken when it matches
    // a shortcut, so that it does not travel on alone.
    if (result == 0) {
        if (event.kind == YSystemEvent::KeyDown) {
            if (YWindows* windows = Windows())
                result = m_keyboardShortcuts.RaiseForKey(windows, this, 0, event) ? 1 : 0;
        } else if (event.kind == YSystemEvent::KeyUp) {
            result = m_keyboardShortcuts.HasShortcut(event.key, event.modifiers) ? 1 : 0;
        }
    }
    // The list is copied under the lock and walked after the guard is gone, so a handler can
    // change m_windowHandlers without disturbing the loop.
    if (IsTopWindow() && result == 0) {
        YList<YControl*> handlers;
        {
            auto guard = ReadLock();
            handlers = m_windowHandlers;
        }
        for (YControl* handler : handlers)
            if (handler->HandleWindowDrag(event)) {
                result = 1;
                break;
            }
    }
    // Independent of the result: F1 opens help even if a control used the key. The control is
    // chosen by the event's point, not by the focus.
    if (IsTopWindow() && GetFlag(YControlFlag::F1Help) && event.kind == YSystemEvent::KeyDown &&
        event.key == kKeyF1) {
        YControl* deepest = DeepestChildAt(event.x, event.y);
        deepest->ShowHelp(0, deepest);
    }
    // Reports the press as taken, so the parent's dispatch returns at once: the press does not
    // bubble up and the top window's drag handlers do not start a window move from this control.
    if (IsPress(event.kind) && !GetFlag(YControlFlag::FollowsParentEnable) &&
        m_topWindow->GetFlag(YControlFlag::DragOnAreasOnly))
        return 1;
    return result;
}

// Hands an event to a control that may belong to another window. Mouse coordinates go through the
// screen and are rewritten in the caller's event: x = 10 with source origin 20 and window at 100
// is 130 on screen, and a target origin of 5 in a window at 90 makes it 35. Without a source they
// stay as they are.
int YControl::DispatchEventFrom(YControl* source, YControl* target, YSystemEvent& event)
{
    if (!target)
        return 0;
    if (source && event.IsMouse()) {
        YPoint from = source->GetOrigin();
        YPoint fromWindow = source->GetTopWindow()->GetPosition();
        YPoint to = target->GetOrigin();
        YPoint toWindow = target->GetTopWindow()->GetPosition();
        event.x = YClampInt32(int64_t(event.x) + from.x + fromWindow.x - to.x - toWindow.x);
        event.y = YClampInt32(int64_t(event.y) + from.y + fromWindow.y - to.y - toWindow.y);
    }
    return target->DispatchEvent(event);
}

// The order matters: DefaultPress sets focus, capture and pressed flags before ProcessEvent runs,
// while DefaultRelease clears the flags after it. ProcessEvent therefore still finds the pressed
// flag set during the release.
int YControl::DeliverToSelf(YSystemEvent& event)
{
    DefaultPress(event);
    int result = ProcessEvent(event) ? 1 : 0;
    return DefaultRelease(event, result);
}

// Starts at the deepest control under the point and climbs to the nearest one that accepts files,
// so a label inside an accepting panel drops onto the panel. A blocked window offers no target at
// all.
YControl* YControl::DropTargetAt(int x, int y)
{
    if (m_topWindow->IsBlocked())
        return nullptr;
    YControl* control = m_topWindow->DeepestChildAt(x, y);
    auto guard = ReadLock();
    while (control && !control->GetFlag(YControlFlag::AcceptsDroppedFiles))
        control = control->m_parent;
    return control;
}

bool YControl::DropFiles(const YList<YString>& files)
{
    YPoint position = GetWindowMousePos();
    YControl* control = DropTargetAt(position.x, position.y);
    return control && control->OnFilesDropped(files);
}

bool YControl::TakesDroppedFilesAt(int x, int y)
{
    return DropTargetAt(x, y) != nullptr;
}

// ---- base handling ----

bool YControl::PreFilterEvent(YControl*, YSystemEvent& event)
{
    // A move or resize drag takes the moves and the release that ends it.
    if (IsTopWindow() && ((event.kind == YSystemEvent::LeftUp && EndDrag(event.x, event.y)) ||
                          (event.kind == YSystemEvent::MouseMove && DragTo(event.x, event.y)))) {
        // Handed to ProcessEvent alone, past DefaultRelease, so the release that ends a window
        // drag raises no click.
        ProcessEvent(event);
        return true;
    }
    if (event.kind == YSystemEvent::KeyDown) {
        UpdateCursor();
        YWindows* windows = Windows();
        // The argument 1 selects the shortcuts that run before the focused control sees the key;
        // DispatchEvent passes 0 for those that run after it.
        return windows && m_keyboardShortcuts.RaiseForKey(windows, this, 1, event);
    }
    if (event.kind == YSystemEvent::KeyUp) {
        UpdateCursor();
        // Takes the release that belongs to an early shortcut, so the focused control does not get
        // a key release without its press.
        return m_keyboardShortcuts.HasPreShortcut(event.key, event.modifiers);
    }
    return false;
}

// Default keyboard navigation and closing. True means taken; false lets the event bubble to the
// parent, whose ProcessEvent gets the same chance.
bool YControl::ProcessEvent(YSystemEvent& event)
{
    YControl* window = m_topWindow;
    if (event.kind == YSystemEvent::KeyDown) {
        switch (event.key) {
        case kKeyTab:
            if (event.modifiers & Y_MODIFIER_SHIFT)
                FocusPrevious();
            else
                FocusNext();
            // Taken even if no other control could get the focus; otherwise each ancestor would
            // move the focus once more for the same key.
            return true;
        case kKeyLeft:
        case kKeyUp:
            FocusPrevious();
            return true;
        case kKeyRight:
        case kKeyDown:
            FocusNext();
            return true;
        case kKeyEscape:
            if (!window->GetFlag(YControlFlag::CloseOnEscape))
                return false;
            // QueryClose can refuse, and the key still counts as taken. Only a window without
            // CloseOnEscape lets Escape travel on to the parents.
            if (window->QueryClose())
                window->CloseRequest();
            return true;
        default:
            return false;
        }
    }
    if (event.kind == YSystemEvent::KeyUp) {
        // Releases are claimed for the same keys whose presses are handled above, so press and
        // release are answered alike.
        if (IsFocusKey(event.key))
            return true;
        return event.key == kKeyEscape && window->GetFlag(YControlFlag::CloseOnEscape);
    }
    // A window such as a popup ends with Cancel when it loses activation, but not while a window
    // it owns is visible: the activation may just have gone to that one.
    if (event.kind == YSystemEvent::WindowFocus && !event.focusGained && IsTopWindow() &&
        GetFlag(YControlFlag::CloseWhenDeactivated) && GetFlag(YControlFlag::ShownByOwner)) {
        YList<YControl*> owned;
        {
            auto guard = ReadLock();
            owned = m_ownedWindows;
        }
        bool ownedShown = false;
        for (YControl* other : owned)
            ownedShown = ownedShown || other->IsWindowVisible();
        if (!ownedShown)
            Close(int(YModalValue::Cancel));
    }
    return false;
}

void YControl::DefaultPress(YSystemEvent& event)
{
    // Only Hot controls look different when hovered or pressed, and a Transparent one is left out
    // of these repaints.
    const bool repaintHot = GetFlag(YControlFlag::Hot) && !GetFlag(YControlFlag::Transparent);
    switch (event.kind) {
    case YSystemEvent::LeftDown: {
        auto guard = WriteLock();
        // SetFocus, CaptureMouse and their callees take the lock again while this guard holds it,
        // so the lock must be re-entrant.
        SetFocus();
        // A Link raises Press when the button goes down, and its Click still follows on release.
        // The event's window coordinates are made relative to the control before the test.
        if (GetFlag(YControlFlag::Link)) {
            YPoint origin = GetOrigin();
            if (GetContentRect().Contains(event.x - origin.x, event.y - origin.y))
                if (YWindows* windows = Windows())
                    m_clickEvents[Press].Raise(windows, YOnClickParams{nullptr, this, event.x, event.y});
        }
        // Without the capture a release outside the control is not routed here. LeftPressed is set
        // all the same and is then dropped by MouseLeave.
        if (!GetFlag(YControlFlag::NoCaptureOnPress))
            CaptureMouse();
        SetFlag(YControlFlag::LeftPressed, true);
        if (repaintHot)
            Invalidate();
        break;
    }
    case YSystemEvent::RightDown:
    case YSystemEvent::MiddleDown: {
        auto guard = WriteLock();
        SetFocus();
        CaptureMouse();
        SetFlag(event.kind == YSystemEvent::RightDown ? YControlFlag::RightPressed
                                                      : YControlFlag::MiddlePressed,
                true);
        if (repaintHot)
            Invalidate();
        break;
    }
    // The second press of a double click arrives as this kind instead of a plain press. Setting
    // the pressed flag lets the release that follows pass the check in DispatchEvent, so a double
    // click raises DoubleClick and then one more Click.
    case YSystemEvent::LeftDoubleClick:
    case YSystemEvent::RightDoubleClick:
    case YSystemEvent::MiddleDoubleClick: {
        CaptureMouse();
        static constexpr YControlFlag kPressed[] = {YControlFlag::LeftPressed,
                                                    YControlFlag::RightPressed,
                                                    YControlFlag::MiddlePressed};
        {
            auto guard = WriteLock();
            // Indexing by difference needs the three double-click kinds to be consecutive in the
            // order left, right, middle, like the table.
            SetFlag(kPressed[event.kind - YSystemEvent::LeftDoubleClick], true);
        }
        if (repaintHot)
            Invalidate();
        break;
    }
    case YSystemEvent::MouseEnter:
        if (repaintHot)
            Invalidate();
        break;
    case YSystemEvent::FocusGained:
    case YSystemEvent::FocusLost:
        if (!GetFlag(YControlFlag::Transparent))
            Invalidate();
        break;
    case YSystemEvent::WindowFocus: {
        bool activated;
        {
            auto guard = WriteLock();
            activated = event.focusGained;
            SetFlag(YControlFlag::WindowActive, activated);
        }
        // The flag has to be set first: SetCursorFor shows the plain arrow for a window that is
        // not active.
        if (activated)
            UpdateCursor();
        break;
    }
    default:
        break;
    }
}

// Runs after ProcessEvent and passes its result through unchanged, so raising a click does not
// mark the event as taken.
int YControl::DefaultRelease(YSystemEvent& event, int result)
{
    // The count of click kinds serves as the mark for no click.
    ClickKind raised = kClickKinds;
    switch (event.kind) {
    case YSystemEvent::LeftUp:
    case YSystemEvent::RightUp:
    case YSystemEvent::MiddleUp: {
        static constexpr YControlFlag kPressed[] = {YControlFlag::LeftPressed,
                                                    YControlFlag::RightPressed,
                                                    YControlFlag::MiddlePressed};
        static constexpr ClickKind kClicks[] = {Click, RightClick, MiddleClick};
        {
            auto guard = WriteLock();
            SetFlag(kPressed[event.kind - YSystemEvent::LeftUp], false);
        }
        // The capture goes back before the click is raised, whatever the point, so a release
        // outside the control also ends it.
        ReleaseMouse();
        raised = kClicks[event.kind - YSystemEvent::LeftUp];
        break;
    }
    case YSystemEvent::LeftDoubleClick:
        raised = DoubleClick;
        break;
    case YSystemEvent::RightDoubleClick:
        raised = RightDoubleClick;
        break;
    case YSystemEvent::MiddleDoubleClick:
        raised = MiddleDoubleClick;
        break;
    // Forgetting the presses here means that a later release no longer counts as this control's
    // and raises no click.
    case YSystemEvent::MouseLeave: {
        {
            auto guard = WriteLock();
            SetFlag(YControlFlag::LeftPressed, false);
            SetFlag(YControlFlag::MiddlePressed, false);
            SetFlag(YControlFlag::RightPressed, false);
        }
        if (GetFlag(YControlFlag::Hot) && !GetFlag(YControlFlag::Transparent))
            Invalidate();
        break;
    }
    default:
        break;
    }
    // With the capture a release can arrive from far outside the control. Only a point inside the
    // content rect raises the event, so dragging off a button before letting go cancels the click.
    if (raised != kClickKinds) {
        YPoint origin = GetOrigin();
        if (GetContentRect().Contains(event.x - origin.x, event.y - origin.y))
            if (YWindows* windows = Windows())
                m_clickEvents[raised].Raise(windows, YOnClickParams{nullptr, this, event.x, event.y});
    }
    return result;
}

// ---- focus ----

bool YControl::CanTakeFocus()
{
    auto guard = ReadLock();
    if (!GetFlag(YControlFlag::TabStop) || !IsEnabled() || !GetFlag(YControlFlag::AcceptsInput))
        return false;
    // A window chooses its first focus before it is shown.
    return IsDisplayed() || !m_topWindow->IsWindowVisible();
}

// Returns the answer to FocusGained, or 0 when the focus did not change. A top window is activated
// even if it already has the focus or cannot take it.
int YControl::SetFocus()
{
    auto guard = WriteLock();
    if (IsTopWindow())
        Activate();
    YControl* window = m_topWindow;
    YControl* old = window->m_focusedControl;
    if (old == this || !CanTakeFocus())
        return 0;
    // Set before FocusLost is sent, so the old control already finds itself unfocused while it
    // handles the event.
    window->m_focusedControl = this;
    // Links each ancestor to the child on the way to the focus, as in window to panel to edit. A
    // branch the focus has left keeps its old links; they do no harm, because readers follow or
    // check the path from the window and the window no longer points into that branch.
    m_focusPathChild = nullptr;
    for (YControl* below = this; below->m_parent; below = below->m_parent)
        below->m_parent->m_focusPathChild = below;
    if (old) {
        YSystemEvent lost;
        lost.kind = YSystemEvent::FocusLost;
        lost.focusGained = false;
        lost.otherControl = this;
        old->DispatchEvent(lost);
    }
    YSystemEvent gained;
    gained.kind = YSystemEvent::FocusGained;
    gained.focusGained = true;
    gained.otherControl = old;
    return DispatchEvent(gained);
}

// Walks the ring that BuildTabRing links. If no other control can take the focus it returns this
// one, and SetFocus then does nothing when it already has the focus.
YControl* YControl::NextFocusable()
{
    auto guard = ReadLock();
    for (YControl* next = m_nextTab; next && next != this; next = next->m_nextTab)
        if (next->CanTakeFocus())
            return next;
    return this;
}

YControl* YControl::PreviousFocusable()
{
    auto guard = ReadLock();
    for (YControl* previous = m_previousTab; previous && previous != this;
         previous = previous->m_previousTab)
        if (previous->CanTakeFocus())
            return previous;
    return this;
}

void YControl::FocusNext()
{
    // One hold of the lock covers both the search and the focus change, so the control found
    // cannot be unlinked in between.
    auto guard = WriteLock();
    NextFocusable()->SetFocus();
}

void YControl::FocusPrevious()
{
    auto guard = WriteLock();
    PreviousFocusable()->SetFocus();
}

bool YControl::IsFocused() const
{
    auto guard = ReadLock();
    return m_topWindow->m_focusedControl == this;
}

// True for the focused control and its ancestors. Every link up to the window is checked, since a
// panel the focus has left still points to its former child.
bool YControl::ContainsFocus() const
{
    auto guard = ReadLock();
    if (!m_topWindow->m_focusedControl)
        return false;
    for (const YControl* below = this; below->m_parent; below = below->m_parent)
        if (below->m_parent->m_focusPathChild != below)
            return false;
    return true;
}

// ---- capture ----

void YControl::SetCapture(YControl* child)
{
    auto guard = WriteLock();
    m_captureChild = child;
    if (m_hoverChild != child)
        SetHoverChild(child);
    if (m_parent) {
        m_parent->SetCapture(this);
    } else if (YWindowSystem* system = WindowSystem()) {
        system->SetMouseCapture(this, true);
    }
}

void YControl::CaptureMouse()
{
    auto guard = WriteLock();
    // With no capture child this control is the end of the chain: events stop here, and HasCapture
    // relies on it.
    m_captureChild = nullptr;
    if (m_parent) {
        m_parent->SetCapture(this);
    } else if (YWindowSystem* system = WindowSystem()) {
        system->SetMouseCapture(this, true);
    }
}

void YControl::ReleaseMouse()
{
    auto guard = WriteLock();
    if (m_parent) {
        m_parent->ReleaseCaptureChain();
    } else if (YWindowSystem* system = WindowSystem()) {
        system->SetMouseCapture(this, false);
    }
}

// Unlinks the chain from the former holder's parent up to the window, which gives back the native
// capture. A link left set would keep drawing mouse events to that child.
void YControl::ReleaseCaptureChain()
{
    auto guard = WriteLock();
    m_captureChild = nullptr;
    if (m_parent) {
        m_parent->ReleaseCaptureChain();
    } else if (YWindowSystem* system = WindowSystem()) {
        system->SetMouseCapture(this, false);
    }
}

bool YControl::HasCapture() const
{
    // A top window never holds it this way: its children stay reachable while it has the
    // native capture.
    auto guard = ReadLock();
    return !m_captureChild && m_parent && m_parent->m_captureChild == this;
}

void YControl::OnCaptureLost()
{
    YControl* captureChild;
    {
        auto guard = ReadLock();
        captureChild = m_captureChild;
    }
    // Goes to the end of the chain first, so the innermost control is told before its parents.
    if (captureChild)
        captureChild->OnCaptureLost();
    {
        // The chain is read and cleared in one hold of the lock: nothing runs in between that
        // could delete a control of it.
        auto guard = WriteLock();
        SetFlag(YControlFlag::Hovered, false);
        m_captureChild = nullptr;
        for (YControl* control = this; control;) {
            YControl* next = control->m_hoverChild;
            control->m_hoverChild = nullptr;
            control->SetFlag(YControlFlag::Hovered, false);
            control = next;
        }
    }
    // The notice also clears the pressed flags in DefaultRelease, so an interrupted press does not
    // end in a click.
    SendMouseNotice(YSystemEvent::MouseLeave);
    YPoint position = GetWindowMousePos();
    // The capture may have ended with the mouse still over the control, so hover is worked out
    // afresh. In a call made by the parent, the parent's m_captureChild still points here and
    // UpdateHover returns early; the outermost control does the work.
    UpdateHover(position.x, position.y, nullptr);
}

// ---- hover ----

void YControl::SendMouseNotice(int kind)
{
    YSystemEvent event;
    event.kind = kind;
    YPoint position = GetWindowMousePos();
    event.x = position.x;
    event.y = position.y;
    if (YWindowSystem* system = WindowSystem())
        system->GetModifierState(event.modifiers);
    // Goes straight to this control, past DispatchEvent, so neither children, the style's first
    // look nor shortcuts see a notice.
    DeliverToSelf(event);
}

void YControl::SetHoverChild(YControl* child)
{
    YControl* old;
    {
        auto guard = WriteLock();
        old = m_hoverChild;
        if (old == child)
            return;
    }
    // Called outside the guard's block, because leaving sends notices and clears hover links of
    // its own. The new child is stored afterwards; its MouseEnter comes from its own UpdateHover,
    // not from here.
    if (old)
        old->OnMouseLeave();
    auto guard = WriteLock();
    m_hoverChild = child;
}

void YControl::UpdateHover(int x, int y, YControl* child)
{
    {
        auto guard = ReadLock();
        // Hover is frozen during a capture or a window drag, so controls the mouse passes over do
        // not light up.
        if (m_captureChild || GetFlag(YControlFlag::Dragging) || HasCapture())
            return;
    }
    SetHoverChild(child ? child : ChildAt(x, y));
    int kind = 0;
    if (YWindowSystem* system = WindowSystem())
        system->GetKind(kind);
    const bool hovered = GetFlag(YControlFlag::Hovered);
    // Where the system reports leaving, entering is noted once and the report ends it. Elsewhere
    // each mouse event is tested against the control's area to find both changes.
    if (kind & YWindowSystem::kReportsMouseLeave) {
        if (!hovered)
            OnMouseEnter();
    } else {
        bool inside = HitTest(x, y);
        if (inside && !hovered)
            OnMouseEnter();
        else if (!inside && hovered)
            OnMouseLeave();
    }
}

void YControl::OnMouseEnter()
{
    {
        auto guard = WriteLock();
        SetFlag(YControlFlag::Hovered, true);
    }
    // The parent first sends the leave to the previously hovered sibling, so that control hears of
    // it before this one is entered.
    if (m_parent)
        m_parent->SetHoverChild(this);
    SendMouseNotice(YSystemEvent::MouseEnter);
    if (IsTopWindow())
        if (YWindowSystem* system = WindowSystem())
            system->TrackMouseLeave(this, true);
}

void YControl::OnMouseLeave()
{
    if (IsTopWindow())
        if (YWindowSystem* system = WindowSystem())
            system->TrackMouseLeave(this, false);
    // Children are left before this control, down the whole hover chain, so the innermost
    // MouseLeave comes first.
    SetHoverChild(nullptr);
    {
        auto guard = WriteLock();
        SetFlag(YControlFlag::Hovered, false);
        m_captureChild = nullptr;
        if (m_parent && m_parent->m_hoverChild == this)
            m_parent->m_hoverChild = nullptr;
    }
    SendMouseNotice(YSystemEvent::MouseLeave);
}

// ---- cursor ----

void YControl::GetResizeBorders(int& edges, int x, int y)
{
    auto guard = ReadLock();
    edges = 0;
    const bool resizableH = GetFlag(YControlFlag::ResizableH);
    const bool resizableV = GetFlag(YControlFlag::ResizableV);
    if (GetFlag(YControlFlag::Collapsed) || (!resizableH && !resizableV))
        return;
    if (YWindowSystem* system = WindowSystem())
        if (GetFlag(YControlFlag::NativeWindow) && system->IsMaximized(m_topWindow))
            return;
    const int64_t width = GetEffectiveWidth();
    const int64_t height = GetEffectiveHeight();
    const int64_t grip = GetGripWidth();
    // With a grip of 4 in a 200 by 100 window the wide zone is 16. At (10, 3) both distances are
    // within it, giving left and top, a corner. At (50, 3) the x distance is too large, the zone
    // shrinks to 4 and only the top edge remains.
    int64_t zone = 4 * grip;
    // Only near a corner does the wider zone apply.
    if (zone < std::min<int64_t>(x, width - x) || zone < std::min<int64_t>(y, height - y))
        zone = grip;
    const bool embedded = GetFlag(YControlFlag::Embedded);
    // Right and bottom are tested first, so they win in a control narrower than both zones. An
    // Embedded control offers no left or top edge.
    if (resizableH) {
        if (width - zone < x)
            edges |= kEdgeRight;
        else if (x < zone && !embedded)
            edges |= kEdgeLeft;
    }
    if (resizableV) {
        if (height - zone < y)
            edges |= kEdgeBottom;
        else if (y < zone && !embedded)
            edges |= kEdgeTop;
    }
    // A child under the point keeps its press, except on the grip the style draws in the
    // bottom-right corner: a person takes the window's corner there.
    const bool onGrip = width - x <= 2 * grip && height - y <= 2 * grip;
    if (edges && !onGrip && ChildAt(x, y))
        edges = 0;
}

void YControl::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    custom = nullptr;
    if (IsTopWindow()) {
        int edges = 0;
        GetResizeBorders(edges, x, y);
        cursor = int(BorderCursor(edges));
    } else if (GetFlag(YControlFlag::Link)) {
        cursor = int(YStdCursor::Link);
    } else if (GetFlag(YControlFlag::Transparent) && m_parent) {
        // A Transparent control shows its parent's cursor. The point goes through window
        // coordinates: x = 5 in a child at origin 30 is 25 in a parent at origin 10.
        YPoint origin = GetOrigin();
        YPoint parentOrigin = m_parent->GetOrigin();
        m_parent->GetCursor(x + origin.x - parentOrigin.x, y + origin.y - parentOrigin.y, cursor,
                            custom);
    } else {
        cursor = int(YStdCursor::Arrow);
    }
}

void YControl::SetCursorFor(int x, int y)
{
    auto guard = ReadLock();
    YWindows* windows = Windows();
    YWindowSystem* system = WindowSystem();
    if (!windows || !system)
        return;
    int index = int(YStdCursor::Arrow);
    YCursor* custom = nullptr;
    // The application-wide override comes first, with -1 for none. An inactive window keeps the
    // arrow, and only an active one asks the control.
    if (windows->GetCursorOverride() != -1)
        index = windows->GetCursorOverride();
    else if (m_topWindow->GetFlag(YControlFlag::WindowActive))
        GetCursor(x, y, index, custom);
    if (!custom) {
        YStyle* style = GetStyle();
        if (!style)
            return;
        int state = 0;
        GetDrawState(state);
        custom = style->GetStdCursor(index, this, state);
    }
    if (custom)
        system->SetNativeCursor(*custom);
}

void YControl::UpdateCursor()
{
    auto guard = ReadLock();
    // With the mouse outside this control the cursor is left alone, since it belongs to whatever
    // is there.
    YPoint position = GetWindowMousePos();
    if (!HitTest(position.x, position.y))
        return;
    YControl* target = DeepestChildAt(position.x, position.y);
    YPoint origin = target->GetOrigin();
    target->SetCursorFor(position.x - origin.x, position.y - origin.y);
}

// ---- blocking ----

YControl* YControl::FindBlockingWindow()
{
    auto guard = ReadLock();
    YControl* start = m_topWindow;
    while (!start->GetFlag(YControlFlag::ShownByOwner) && start->m_owner)
        start = start->m_owner;
    // Depth first in list order; the search goes on below the deepest candidate.
    YControl* blocking = nullptr;
    YControl* searched = start;
    for (bool found = true; found;) {
        found = false;
        for (YControl* owned : searched->m_ownedWindows)
            if (owned->GetFlag(YControlFlag::ShownByOwner) && owned->IsWindowVisible()) {
                blocking = searched = owned;
                found = true;
                break;
            }
    }
    return blocking == m_topWindow ? nullptr : blocking;
}
