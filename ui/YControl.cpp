/*
 * Builds and tears down the tree of controls, finds controls by point, keeps the tab order, closes
 * windows and passes timer, cursor and visibility requests to the window system. A control without
 * a parent is its own top window, and its descendants reach the shared focus, handler list and
 * style through m_topWindow. The tree holds raw pointers: a control deletes its children, layouts
 * and caption buttons, and unlinks itself from its surroundings as it dies. Many methods lock and
 * then call others that lock again, so the lock must let the same thread re-enter.
 */
#include "ui/YControl.h"

#include "core/YException.h"
#include "drawer/YRenderer.h"
#include "io/xml/YXMLItem.h"
#include "ui/YCaptionButton.h"
#include "ui/YLayout.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Names of unnamed controls; shared by every control of the program and never reset.
std::atomic<uint64_t> g_unnamedCounter{0};

// Removes one occurrence at most and tells whether there was one, so a caller can repeat it to
// clear duplicates.
template <class T> bool RemoveFirst(YList<T*>& list, const T* element)
{
    auto found = std::find(list.begin(), list.end(), element);
    if (found == list.end())
        return false;
    list.Remove(int(found - list.begin()));
    return true;
}

constexpr YControlFlag kInitiallySet[] = {
    YControlFlag::Visible, YControlFlag::F1Help, YControlFlag::Enabled, YControlFlag::TabStop,
    YControlFlag::CloseOnEscape, YControlFlag::ResizableH, YControlFlag::ResizableV,
    YControlFlag::Movable, YControlFlag::DragOnAreasOnly, YControlFlag::AutoDetectMinimalSize,
    YControlFlag::SizeFromStyle, YControlFlag::AdaptSize, YControlFlag::AdaptivePassDone,
    YControlFlag::MoveToScreenCenter, YControlFlag::AutoSaveState, YControlFlag::SaveWindowPos,
    YControlFlag::EnableSaveState, YControlFlag::SaveSubControlState, YControlFlag::PressedLook,
    YControlFlag::FreeChildrenSized, YControlFlag::LayoutsSized, YControlFlag::HelpOption1,
    YControlFlag::HelpOption2, YControlFlag::PassesEnable, YControlFlag::AcceptsInput,
    YControlFlag::TextShadow, YControlFlag::SaveWindowSize,
};

} // namespace

// The top window is copied from the parent at this moment. If the parent's tree is later put under
// another window, AdoptChild has to rewrite the pointer in every descendant.
YControl::YControl(YControl* parent, const YString& name)
    : m_topWindow(parent ? parent->m_topWindow : this), m_parent(parent)
{
    for (YControlFlag flag : kInitiallySet)
        SetFlag(flag, true);
    // The counter yields its value before the increment, so the first unnamed control gets the
    // number 0.
    m_name = name.IsEmpty() ? YString::FromUInt64(g_unnamedCounter.fetch_add(1)) : name;
    // The parent's lock is not taken: a tree is built on the GUI thread before it is shared.
    if (parent)
        parent->m_children.Add(this);
}

// The order matters: owned windows, timer and layouts go first, then the children, and only
// afterwards the links to this control and its native window. The exclusive lock is held
// throughout, and the destructors of the children take it again.
YControl::~YControl()
{
    const bool topWindow = IsTopWindow();
    YERWLock* lock = GetLock();
    if (lock)
        lock->Acquire(YERWLock::Exclusive, -1);

    // Nothing may leave a destructor: failures of the calls out are reported and dropped.
    auto guarded = [](auto&& body) { YCatchAll("YControl::~YControl", body); };

    if (topWindow) {
        // The list is moved out and each m_owner cleared before closing, so a closing window
        // neither activates this dying owner nor touches its list later.
        YList<YControl*> owned = std::move(m_ownedWindows);
        for (YControl* window : owned) {
            window->m_owner = nullptr;
            guarded([window] { window->CloseRequest(); });
        }
    }

    m_captionCache.reset();
    // A timer left running would make the window system call a control that no longer exists.
    guarded([this] { StopTimer(); });

    if (topWindow && GetFlag(YControlFlag::NativeWindow))
        guarded([this] {
            if (IsWindowVisible())
                CloseModeless();
        });

    if (m_owningLayout)
        guarded([this] { m_owningLayout->RemoveControl(this); });
    m_owningLayout = nullptr;
    while (!m_layouts.IsEmpty()) {
        // The pointer leaves the list before the layout is deleted, so m_layouts never holds a
        // dead entry.
        YLayout* layout = m_layouts[m_layouts.GetCount() - 1];
        m_layouts.Remove(m_layouts.GetCount() - 1);
        delete layout;
    }
    SetFlag(YControlFlag::StyleData, false);
    if (YStyle* style = GetStyle())
        guarded([this, style] {
            if (YRenderer* renderer = style->GetRenderer())
                renderer->ReleaseControl(this);
            style->RemoveCaption(this);
        });
    // Buttons given to AddCaptionButton belong to this control and are freed here.
    for (YCaptionButton* button : m_captionButtons)
        delete button;
    m_captionButtons.Clear();

    // Each child takes itself out of the list.
    while (!m_children.IsEmpty())
        delete m_children[0];

    ForgetInWindow();
    guarded([this] {
        if (YWindowSystem* system = WindowSystem())
            system->ForgetControl(this);
    });

    if (topWindow) {
        // The window leaves the program's list before its native window is destroyed, so a walk
        // over that list, such as the one in CloseModeless, does not meet it half gone.
        if (GetFlag(YControlFlag::NativeWindow)) {
            if (YWindows* windows = Windows())
                windows->RemoveWindow(this);
        }
        if (m_owner)
            RemoveFirst(m_owner->m_ownedWindows, this);
        m_owner = nullptr;
        if (GetFlag(YControlFlag::NativeWindow))
            guarded([this] {
                if (YWindowSystem* system = WindowSystem())
                    system->DestroyNativeWindow(this);
            });
    }

    // The lock has to be released before m_lock.reset() destroys it, which is why the top window
    // drops it as the very last step.
    if (lock)
        lock->Release(YERWLock::Exclusive);
    if (topWindow)
        m_lock.reset();
}

// Clears the raw pointers to this control in its parent, its top window and its tab neighbours,
// which would otherwise dangle. Removing itself from m_children is also what lets the parent's
// delete loop come to an end.
void YControl::ForgetInWindow()
{
    if (m_parent) {
        RemoveFirst(m_parent->m_children, this);
        if (m_parent->m_overlayControl == this)
            m_parent->m_overlayControl = nullptr;
        if (m_parent->m_focusPathChild == this)
            m_parent->m_focusPathChild = nullptr;
        if (m_parent->m_hoverChild == this)
            m_parent->m_hoverChild = nullptr;
        if (m_parent->m_captureChild == this)
            m_parent->m_captureChild = nullptr;
    }
    if (m_topWindow != this) {
        if (m_topWindow->m_focusedControl == this)
            m_topWindow->m_focusedControl = nullptr;
        // RegisterWindowHandler does not check for duplicates, so a control may be listed several
        // times; the loop runs until none is left.
        while (RemoveFirst(m_topWindow->m_windowHandlers, this)) {
        }
    }
    // Until the next layout pass rebuilds the ring, it goes round the control.
    if (m_nextTab && m_nextTab != this) {
        // In a ring A, B, C the removal of B joins A directly to C. A control alone in its ring
        // points to itself and has nothing to join.
        m_previousTab->m_nextTab = m_nextTab;
        m_nextTab->m_previousTab = m_previousTab;
    }
    m_nextTab = m_previousTab = nullptr;
}

YWindows* YControl::Windows()
{
    return YGetWindows();
}

// Null while there is no YWindows object, for example before it is set up, so callers test the
// result.
YWindowSystem* YControl::WindowSystem()
{
    YWindows* windows = YGetWindows();
    return windows ? windows->GetWindowSystem() : nullptr;
}

// Only a top window gets a lock. A second call keeps the existing one, since replacing it would
// destroy a lock that may be held.
void YControl::CreateWindowLock()
{
    if (IsTopWindow() && !m_lock)
        m_lock = std::make_unique<YERWLock>();
}

// ---- virtual operations with their base behaviour ----

void YControl::GetMinimalClientSize(int& width, int& height)
{
    width = 0;
    height = 0;
}

// The base adds nothing for a frame, so the minimal size equals the minimal client size.
void YControl::GetMinimalSize(int& width, int& height)
{
    width = 0;
    height = 0;
    GetMinimalClientSize(width, height);
}

// A visible overlay control is asked first. If it stretches both ways, the layouts could add
// neither bit and are skipped; otherwise their bits are combined with those of the overlay.
void YControl::GetLayoutFlags(int& bits)
{
    auto guard = ReadLock();
    bits = 0;
    if (m_overlayControl && m_overlayControl->GetFlag(YControlFlag::Visible)) {
        m_overlayControl->GetLayoutFlags(bits);
        if ((bits & (kStretchH | kStretchV)) == (kStretchH | kStretchV))
            return;
    }
    for (YLayout* layout : m_layouts)
        bits |= layout->IsStretchable();
}

// There is no base answer: a class whose controls get asked for a plastic size has to override
// this.
int YControl::ComputePlasticSize(int, int)
{
    throw YNotImplemented("compute plastic control size");
}

void YControl::AdjustClientRect(YRect&, YRect&) {}

void YControl::OnWindowResized(const YSize&, const YSize&) {}

// The colour is both input and output. Without a style the caller's value comes back unchanged, so
// it should hold a usable default.
YColor& YControl::GetColor(YColor& colour, int index)
{
    int state = 0;
    GetDrawState(state);
    if (YStyle* style = GetStyle())
        style->GetStdColor(colour, index, this, state);
    return colour;
}

// The bits are computed afresh on each call. Highlighting needs Hovered and Hot together, and the
// pressed look needs LeftPressed as well as PressedLook, which the constructor switches on.
void YControl::GetDrawState(int& bits)
{
    auto guard = ReadLock();
    bits = 0;
    if (IsEnabled())
        bits |= kDrawEnabled;
    if (m_topWindow->m_focusedControl == this)
        bits |= kDrawFocused;
    if (GetFlag(YControlFlag::Hovered) && GetFlag(YControlFlag::Hot))
        bits |= kDrawHighlighted;
    if (GetFlag(YControlFlag::PressedLook) && GetFlag(YControlFlag::LeftPressed))
        bits |= kDrawClicked;
}

void YControl::DrawFrame(YDrawer& drawer)
{
    if (YStyle* style = GetStyle())
        style->DrawControl(this, drawer);
}

// Without a style the answer is false, so the background counts as visible.
bool YControl::FrameHidesBackground(const YRect& area)
{
    YStyle* style = GetStyle();
    return style && style->HidesBackground(this, area);
}

void YControl::Paint(YDrawer&) {}

void YControl::Refresh()
{
    Invalidate();
}

bool YControl::HasHelpContent()
{
    return false;
}

// Goes through YWindows and is dropped when there is none, whereas FireNotifyNow calls the event
// directly and needs no window manager.
void YControl::FireNotify()
{
    if (YWindows* windows = Windows())
        m_notifyEvent.Raise(windows, YOnNotifyParams{nullptr, this});
}

void YControl::FireNotifyNow()
{
    m_notifyEvent.Call(YOnNotifyParams{nullptr, this});
}

void YControl::OnCollapsedChanged() {}

void YControl::FireCallback()
{
    m_closedEvent.Call(YOnNotifyParams{nullptr, this});
}

// Dropped files travel up the parents until an override takes them; if none does, the root answers
// false.
bool YControl::OnFilesDropped(const YList<YString>& files)
{
    return m_parent ? m_parent->OnFilesDropped(files) : false;
}

void YControl::OnTimer()
{
    Invalidate();
    UpdateWindow();
}

// ---- tree and lookup ----

YString YControl::GetName() const
{
    auto guard = ReadLock();
    return m_name;
}

YString YControl::GetCaption() const
{
    auto guard = ReadLock();
    return m_caption;
}

YString YControl::GetHelp() const
{
    auto guard = ReadLock();
    return m_help;
}

void YControl::SetHelp(const YString& text)
{
    auto guard = WriteLock();
    m_help = text;
}

// Where visible children overlap, the one added first wins. The point is in window coordinates,
// because HitTest subtracts the child's own origin.
YControl* YControl::ChildAt(int x, int y)
{
    auto guard = ReadLock();
    for (YControl* child : m_children)
        if (child->GetFlag(YControlFlag::Visible) && child->HitTest(x, y))
            return child;
    return nullptr;
}

// The same point serves at every level, since origins are relative to the window and not to the
// parent. When no child is hit the result is this control, even if the point lies outside it.
YControl* YControl::DeepestChildAt(int x, int y)
{
    auto guard = ReadLock();
    YControl* deepest = this;
    while (YControl* child = deepest->ChildAt(x, y))
        deepest = child;
    return deepest;
}

// The style gets the point relative to the control: with the origin at (10, 20), the window point
// (15, 25) becomes (5, 5). Without a style nothing is hit.
bool YControl::HitTest(int x, int y)
{
    auto guard = ReadLock();
    YStyle* style = GetStyle();
    return style && style->HitTest(this, x - m_origin.x, y - m_origin.y);
}

// Links this control and all its descendants in a circle, parents before children. A root with
// children A and B, where A contains A1, gives root, A, A1, B and then root again.
void YControl::BuildTabRing()
{
    auto guard = WriteLock();
    YList<YControl*> order;
    YList<YControl*> pending;  // a stack: the next control of the pre-order walk on top
    pending.Add(this);
    while (!pending.IsEmpty()) {
        YControl* control = pending[pending.GetCount() - 1];
        pending.Remove(pending.GetCount() - 1);
        order.Add(control);
        // Pushed in reverse so that the first child lies on top of the stack and is visited next.
        for (int i = control->m_children.GetCount() - 1; i >= 0; --i)
            pending.Add(control->m_children[i]);
    }
    int count = order.GetCount();
    for (int i = 0; i < count; ++i) {
        order[i]->m_nextTab = order[(i + 1) % count];
        // Adding count before subtracting 1 keeps the index from going negative: with 4 controls,
        // the one before index 0 is 3.
        order[i]->m_previousTab = order[(i + count - 1) % count];
    }
}

void YControl::SetOverlayControl(YControl* child)
{
    auto guard = WriteLock();
    if (child == m_overlayControl)
        return;
    if (m_overlayControl)
        m_overlayControl->SetFlag(YControlFlag::LayoutManaged, true);
    if (child)
        child->SetFlag(YControlFlag::LayoutManaged, true);
    m_overlayControl = child;
}

// Moves a parentless tree under this control. The tab ring is not touched, so the new controls
// join it only when BuildTabRing runs again.
void YControl::AdoptChild(YControl* orphan)
{
    // Adopting the top window of this very tree would close the parent chain into a loop. A
    // control with its own lock or native window is refused because it already lives as a separate
    // window.
    if (!orphan || orphan->m_parent || orphan == m_topWindow || orphan->m_lock ||
        orphan->GetFlag(YControlFlag::NativeWindow))
        throw YException("Only a control without a parent or a window can be adopted.",
                         Y_ERROR_GENERAL);
    auto guard = WriteLock();
    orphan->m_parent = this;
    m_children.Add(orphan);
    // Bookkeeping the orphan kept as its own top window moves to the new one.
    for (YControl* handler : orphan->m_windowHandlers)
        m_topWindow->m_windowHandlers.Add(handler);
    orphan->m_windowHandlers.Clear();
    orphan->m_focusedControl = nullptr;
    // Every control caches its top window, so the whole adopted tree has to be rewritten. An
    // explicit stack does the walk, so deep trees cost no recursion.
    std::vector<YControl*> pending{orphan};
    while (!pending.empty()) {
        YControl* control = pending.back();
        pending.pop_back();
        control->m_topWindow = m_topWindow;
        for (YControl* child : control->m_children)
            pending.push_back(child);
    }
}

void YControl::RegisterWindowHandler()
{
    auto guard = WriteLock();
    m_topWindow->m_windowHandlers.Add(this);
}

// Takes ownership: the destructor deletes the button.
void YControl::AddCaptionButton(YCaptionButton* button)
{
    auto guard = WriteLock();
    m_captionButtons.Add(button);
}

// Setting the same font again returns early and so causes no repaint.
void YControl::SetFont(int font)
{
    auto guard = WriteLock();
    if (font == m_font)
        return;
    m_font = font;
    Invalidate();
}

int YControl::GetFont() const
{
    auto guard = ReadLock();
    return m_font;
}

void YControl::SetControlType(YControlType type)
{
    auto guard = WriteLock();
    if (type == m_controlType)
        return;
    m_controlType = type;
    Invalidate();
}

YControlType YControl::GetControlType() const
{
    auto guard = ReadLock();
    return m_controlType;
}

YCaptionType YControl::GetCaptionType() const
{
    auto guard = ReadLock();
    return m_captionType;
}

// The style is looked up on the top window and falls back to the program's default. One set there
// with SetOwnStyle therefore covers the whole window. The control does not delete it, so it must
// outlive its use.
YStyle* YControl::GetStyle() const
{
    if (YStyle* own = m_topWindow->m_style)
        return own;
    YWindows* windows = Windows();
    return windows ? windows->GetDefaultStyle() : nullptr;
}

void YControl::SetOwnStyle(YStyle* style)
{
    auto guard = WriteLock();
    m_style = style;
}

// ---- timers ----

void YControl::StartTimer(int interval)
{
    auto guard = WriteLock();
    // StopTimer goes by this flag, so it has to be set whenever a timer is requested.
    SetFlag(YControlFlag::TimerActive, true);
    if (YWindowSystem* system = WindowSystem())
        system->SetControlTimer(this, interval);
}

void YControl::StopTimer()
{
    auto guard = WriteLock();
    // Makes a needless stop harmless, which the destructor uses by calling this without checking.
    if (!GetFlag(YControlFlag::TimerActive))
        return;
    SetFlag(YControlFlag::TimerActive, false);
    // An interval of 0 is the request to cancel the timer.
    if (YWindowSystem* system = WindowSystem())
        system->SetControlTimer(this, 0);
}

// ---- focus, hover and capture bookkeeping ----

void YControl::SetFocusedControl(YControl* control)
{
    auto guard = WriteLock();
    // GetDrawState compares with the top window's field, so the focus shows only when this is set
    // on the top window.
    m_focusedControl = control;
}

void YControl::SetFocusPathChild(YControl* child)
{
    auto guard = WriteLock();
    m_focusPathChild = child;
}

void YControl::SetCaptureChild(YControl* child)
{
    auto guard = WriteLock();
    m_captureChild = child;
}

void YControl::SetLinkedControl(YControl* control)
{
    auto guard = WriteLock();
    m_linkedControl = control;
}

// ---- owner and owned windows ----

// ---- closing ----

void YControl::CloseRequest()
{
    auto guard = WriteLock();
    // Works on a copy, because a closing window may change m_ownedWindows during the loop.
    YList<YControl*> owned = m_ownedWindows;
    for (YControl* window : owned)
        window->CloseRequest();
    // A window shown by its owner is closed as cancelled, so whoever waits for it gets a result;
    // others have no result to give.
    if (GetFlag(YControlFlag::ShownByOwner))
        Close(int(YModalValue::Cancel));
    else
        CloseModeless();
}

// The result takes one of three ways: it is dropped for a window not shown by its owner, stored in
// m_modalResult for a modeless one, and given to EndModal for a modal one.
void YControl::Close(int result)
{
    auto guard = WriteLock();
    if (!GetFlag(YControlFlag::ShownByOwner)) {
        CloseModeless();
    } else if (GetFlag(YControlFlag::Modeless)) {
        m_modalResult = result;
        CloseModeless();
    } else if (YWindowSystem* system = WindowSystem()) {
        system->EndModal(this, result);
    }
}

// Closes the owned windows first, then hides this one and activates its owner. When no window of
// the program remains visible, it posts the quit message.
void YControl::CloseModeless()
{
    auto guard = WriteLock();
    YList<YControl*> owned = m_ownedWindows;
    for (YControl* window : owned)
        window->CloseModeless();
    if (IsWindowVisible()) {
        Hide();
        SetFlag(YControlFlag::Shown, false);
        if (m_owner)
            m_owner->Activate();
        YWindows* windows = Windows();
        if (windows) {
            // This window is already hidden when the scan runs, so it does not need to be left out
            // of the count.
            bool anyVisible = false;
            for (YControl* window : windows->GetWindowList())
                anyVisible = anyVisible || window->IsWindowVisible();
            if (!anyVisible && windows->GetWindowSystem())
                windows->GetWindowSystem()->PostQuit();
        }
    }
    // Stands outside the visibility test, so the closed event is called even for a window that was
    // not visible, and again on each repeated call.
    FireCallback();
}

int YControl::GetModalResult() const
{
    auto guard = ReadLock();
    return m_modalResult;
}

void YControl::SetModalResult(int result)
{
    auto guard = WriteLock();
    m_modalResult = result;
}

// ---- window state forwarded to the window system ----

bool YControl::IsWindowVisible()
{
    // A child reports the state of its window, not its own Visible flag. Without a native window
    // or a window system the answer is false.
    YControl* window = m_topWindow;
    if (!window->GetFlag(YControlFlag::NativeWindow))
        return false;
    YWindowSystem* system = WindowSystem();
    return system && system->IsNativeVisible(window);
}

void YControl::ProcessPendingMessages()
{
    if (YWindowSystem* system = WindowSystem())
        system->ProcessPendingMessages();
}

// ---- mouse position ----

YPoint YControl::GetScreenMousePos()
{
    YPoint position;
    if (YWindowSystem* system = WindowSystem())
        system->GetScreenCursorPos(position);
    // Without a window system this is a default-constructed point, and the caller cannot tell it
    // from a real position.
    return position;
}

YPoint YControl::GetWindowMousePos()
{
    YPoint position;
    if (YWindowSystem* system = WindowSystem())
        system->GetClientCursorPos(m_topWindow, position);
    return position;
}

// Converts from window to control coordinates: the mouse at (120, 80) over a control with the
// origin (100, 50) gives (20, 30).
YPoint YControl::GetMousePos()
{
    YPoint position = GetWindowMousePos();
    auto guard = ReadLock();
    return {position.x - m_origin.x, position.y - m_origin.y};
}

// The reverse of GetMousePos: (20, 30) in a control with the origin (100, 50) is sent as (120,
// 80). The inner block ends the read lock before the window system is called.
bool YControl::SetCursorPos(int x, int y)
{
    YPoint position;
    {
        auto guard = ReadLock();
        position = {x + m_origin.x, y + m_origin.y};
    }
    YWindowSystem* system = WindowSystem();
    return system && system->SetClientCursorPos(m_topWindow, position);
}

// ---- flags and fields ----

bool YControl::IsEnabled() const
{
    // Climbs only while the disabled state can come down from above. An enabled button in a
    // disabled panel is disabled if the panel has PassesEnable or the button has
    // FollowsParentEnable; with neither flag it is enabled, and higher ancestors are not asked.
    for (const YControl* control = this; control; control = control->m_parent) {
        if (!control->GetFlag(YControlFlag::Enabled))
            return false;
        const YControl* parent = control->m_parent;
        if (!parent || !(parent->GetFlag(YControlFlag::PassesEnable) ||
                         control->GetFlag(YControlFlag::FollowsParentEnable)))
            return true;
    }
    return true;
}

YPoint YControl::GetPosition() const
{
    auto guard = ReadLock();
    return m_position;
}

// Only records the value: neither a repaint nor a move of the native window follows from it.
void YControl::SetPosition(const YPoint& position)
{
    auto guard = WriteLock();
    m_position = position;
}

YSize YControl::GetSize() const
{
    auto guard = ReadLock();
    return m_size;
}

void YControl::SetOrigin(const YPoint& origin)
{
    auto guard = WriteLock();
    m_origin = origin;
}

void YControl::SetVisibleRect(const YRect& rect)
{
    auto guard = WriteLock();
    m_visibleRect = rect;
}

void YControl::SetLayoutBorder(int x, int y)
{
    auto guard = WriteLock();
    m_layoutBorder = {x, y};
}

void YControl::SetLayoutExtra(int32_t extra)
{
    auto guard = WriteLock();
    m_layoutExtra = extra;
}

// ---- operations whose behaviour arrives with input dispatch, descriptions, top windows,
// repainting, help and saved state; until then the base does the least ----

void YControl::WriteHelp(YXMLItem& item)
{
    // An empty text writes no attribute, so YComposeHelp sees no description here.
    if (!m_help.IsEmpty())
        item.SetAttribute("info", m_help);
}

