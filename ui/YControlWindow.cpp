// Top windows: creation, owners, showing and closing, dragging, maximizing and placement.
#include "ui/YControl.h"

#include "core/YException.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "ui/YQuestion.h"
#include "ui/YStyle.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>
#include <atomic>

namespace {

// Not owned here: whoever installs an asker keeps it alive while it is set. Null is allowed and
// means that nobody is asked.
std::atomic<YQuestionAsker*> g_questionAsker{nullptr};

// Sums of coordinates are made in 64 bits and brought back here; a value out of range stops at the
// limit instead of wrapping.
int32_t Clamp(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Bits of m_resizeEdges, so a corner is a sum: left and top give 5.
constexpr int kResizeLeft = 1, kResizeRight = 2, kResizeTop = 4, kResizeBottom = 8;

} // namespace

YQuestionAsker* YSetQuestionAsker(YQuestionAsker* asker)
{
    return g_questionAsker.exchange(asker);
}

// With no asker installed the answer is yes, so QueryClose does not keep a window open for lack of
// someone to ask.
bool YAskQuestion(const YString& text, YControl* owner)
{
    YQuestionAsker* asker = g_questionAsker.load();
    return !asker || asker->AskQuestion(text, owner);
}

YRect YGetWorkArea(YControl* control)
{
    if (control)
        return control->GetWorkArea();
    // An empty area, since right and bottom are inclusive: -1 - 0 + 1 is a width of 0. The caller
    // gets it when no window system is running.
    YRect area{0, 0, -1, -1};
    YWindows* windows = YGetWindows();
    if (YWindowSystem* system = windows ? windows->GetWindowSystem() : nullptr)
        system->GetWorkArea(area, nullptr);
    return area;
}

// ---- creation and owner ----

void YControl::CreateWindow(YControl* parent, const YString& caption, bool applicationWindow,
                            const YPoint& position, const YSize& size, int creationFlag)
{
    MakeTopWindow(parent, caption, applicationWindow, position, size, creationFlag, true);
}

void YControl::CreateWindowInPixels(YControl* parent, const YString& caption,
                                    bool applicationWindow, const YPoint& position,
                                    const YSize& size, int creationFlag)
{
    MakeTopWindow(parent, caption, applicationWindow, position, size, creationFlag, false);
}

void YControl::MakeTopWindow(YControl* parent, const YString& caption, bool applicationWindow,
                             const YPoint& position, const YSize& size, int creationFlag,
                             bool scaleSize)
{
    if (!IsTopWindow())
        throw YException("A window cannot be made of a control that has a parent.",
                         Y_ERROR_GENERAL);
    CreateWindowLock();
    YControl* owner = parent ? parent->m_topWindow : nullptr;
    if (owner && owner->m_style)
        SetStyle(owner->m_style);
    SetFlag(YControlFlag::Movable, true);
    SetFlag(YControlFlag::ResizableH, true);
    SetFlag(YControlFlag::ResizableV, true);
    // Only these plain types become Window; another type set beforehand stays, and so does a
    // caption type other than None.
    if (m_controlType == YControlType::Empty || m_controlType == YControlType::NoBackground ||
        m_controlType == YControlType::Control)
        m_controlType = YControlType::Window;
    if (m_captionType == YCaptionType::None)
        m_captionType = YCaptionType::Large;
    m_position = position;
    // Scaled by the owner's style, which the window has taken by now.
    const YSize pixels = scaleSize ? YSize{ScaleX(size.width), ScaleY(size.height)} : size;
    m_size = {std::max(pixels.width, 1), std::max(pixels.height, 1)};

    auto guard = WriteLock();
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::ShownByOwner, false);
    // The window joins the list of YWindows only after its native window exists; an exception from
    // here leaves it out of the list.
    AttachNativeWindow(caption, applicationWindow, m_position, m_size, owner, creationFlag);
    if (YWindows* windows = Windows())
        windows->AddWindow(this);
    RegisterWindowHandler();
}

void YControl::AttachNativeWindow(const YString& caption, bool applicationWindow,
                                  const YPoint& position, const YSize& size, YControl* owner,
                                  int creationFlag)
{
    auto guard = WriteLock();
    m_caption = caption;
    YWindowSystem* system = WindowSystem();
    if (!system)
        throw YException("No window system is running.", Y_ERROR_GENERAL);
    system->CreateNativeWindow(this, caption, applicationWindow, position, size, creationFlag);
    // Set before SetOwner, which tells the window system about the owner only for windows with
    // this flag.
    SetFlag(YControlFlag::NativeWindow, true);
    // Otherwise SetOwner could find the owner unchanged and return, and the native window just
    // made would not be given its owner.
    m_owner = nullptr;
    SetOwner(owner);
}

// Keeps m_owner and the owner's m_ownedWindows in step. Any control may be passed, since its top
// window counts; null releases the window. Owners must not form a cycle, because Show and Hide
// follow the owned windows down and Minimize follows the owners up.
void YControl::SetOwner(YControl* owner)
{
    auto guard = WriteLock();
    if (owner)
        owner = owner->m_topWindow;
    if (owner == m_owner || owner == this)
        return;
    if (m_owner) {
        auto found = std::find(m_owner->m_ownedWindows.begin(), m_owner->m_ownedWindows.end(), this);
        if (found != m_owner->m_ownedWindows.end())
            m_owner->m_ownedWindows.Remove(int(found - m_owner->m_ownedWindows.begin()));
    }
    m_owner = owner;
    if (owner) {
        owner->m_ownedWindows.Add(this);
        SetStyleFrom(owner);
    }
    if (GetFlag(YControlFlag::NativeWindow))
        if (YWindowSystem* system = WindowSystem())
            system->SetOwnerWindow(this, owner, GetFlag(YControlFlag::ChildWindow));
}

// ---- showing and hiding ----

void YControl::Show()
{
    auto guard = WriteLock();
    SetFlag(YControlFlag::Shown, true);
    SetFlag(YControlFlag::Visible, true);
    const bool created = GetFlag(YControlFlag::WindowCreated);
    // The flag is off only during SyncFromNativeWindow and is put back on the exception path too.
    // Its former value then chooses between UpdateLayout and RecomputeLayout.
    SetFlag(YControlFlag::WindowCreated, false);
    try {
        SyncFromNativeWindow(true);
    } catch (...) {
        SetFlag(YControlFlag::WindowCreated, created);
        throw;
    }
    SetFlag(YControlFlag::WindowCreated, created);
    if (created)
        UpdateLayout();
    else
        RecomputeLayout();
    if (!m_focusedControl && m_previousTab)
        m_previousTab->FocusNext();
    if (YWindowSystem* system = WindowSystem())
        system->ShowNativeWindow(this);
    // The loop runs over a copy, so that a change of owners while showing does not disturb it.
    // Hide leaves Shown set, so windows hidden along with this one come back; ShowModal clears it,
    // so a finished modal window stays hidden.
    YList<YControl*> owned = m_ownedWindows;
    for (YControl* window : owned)
        if (window->GetFlag(YControlFlag::Shown))
            window->Show();
}

void YControl::Hide()
{
    if (!IsTopWindow()) {
        SetVisible(false);
        return;
    }
    auto guard = WriteLock();
    SetFlag(YControlFlag::ShownByOwner, false);
    // With SaveStateOnlyWhenAccepted, a window closed with a result other than None or Ok leaves
    // its file as it was. The outcome of the save is ignored: a failed write does not stop the
    // hiding.
    if (GetFlag(YControlFlag::AutoSaveState) &&
        (!GetFlag(YControlFlag::SaveStateOnlyWhenAccepted) ||
         m_modalResult == int(YModalValue::None) || m_modalResult == int(YModalValue::Ok)))
        SaveStateToFile();
    YList<YControl*> owned = m_ownedWindows;
    for (YControl* window : owned)
        window->Hide();
    ReleaseMouse();
    if (GetFlag(YControlFlag::NativeWindow))
        if (YWindowSystem* system = WindowSystem())
            system->HideNativeWindow(this);
    SetFlag(YControlFlag::Visible, false);
    NotifyHidden();
}

namespace {

// Shared steps of ShowModal and ShowModeless: owner, flags, showing and activation.
struct DeactivationGuard {
    YControl* window;
    bool wasSet;
    explicit DeactivationGuard(YControl* target)
        : window(target), wasSet(target->GetFlag(YControlFlag::CloseWhenDeactivated))
    {
        window->SetFlag(YControlFlag::CloseWhenDeactivated, false);
    }
    // Runs on an exception from Show as well, so the flag is not lost. The window must outlive the
    // guard.
    ~DeactivationGuard()
    {
        if (wasSet)
            window->SetFlag(YControlFlag::CloseWhenDeactivated, true);
    }
};

} // namespace

int YControl::ShowModal(YControl* owner)
{
    OpenForOwner(owner, false);
    if (YWindowSystem* system = WindowSystem())
        system->RunModalLoop(this);
    {
        // Shown is cleared before Hide, so that a later Show of the owner does not open this
        // window again.
        auto guard = WriteLock();
        SetFlag(YControlFlag::ShownByOwner, false);
        SetFlag(YControlFlag::Shown, false);
    }
    Hide();
    if (YControl* windowOwner = GetOwner()) {
        windowOwner->SetModalResult(0);
        windowOwner->Activate();
    }
    return GetModalResult();
}

void YControl::ShowModeless(YControl* owner)
{
    OpenForOwner(owner, true);
}

void YControl::OpenForOwner(YControl* owner, bool modeless)
{
    // A popup must not close because the activation moves while it opens.
    DeactivationGuard deactivation(this);
    {
        auto guard = WriteLock();
        // KeepOwner() leaves the present owner in place, as ShowAndUpdate wants; null detaches the
        // window instead.
        if (owner != KeepOwner())
            SetOwner(owner);
        // CanMinimize and Minimize go on to the owner only from windows with this flag.
        SetFlag(YControlFlag::ShownByOwner, true);
        SetFlag(YControlFlag::Modeless, modeless);
        // A result left from an earlier opening could otherwise be returned by ShowModal and would
        // steer the saving in Hide.
        m_modalResult = 0;
    }
    Show();
    Activate();
}

void YControl::ShowAndUpdate()
{
    auto guard = WriteLock();
    ShowModeless(KeepOwner());
    Activate();
    UpdateWindow();
}

void YControl::Activate()
{
    // A blocked window gives the activation to the window that blocks it.
    YControl* chosen = m_topWindow;
    if (YControl* blocking = m_topWindow->FindBlockingWindow())
        chosen = blocking->m_topWindow;
    if (YWindowSystem* system = WindowSystem())
        system->ActivateWindow(chosen);
}

// ---- closing ----

bool YControl::QueryClose()
{
    if (!GetFlag(YControlFlag::ConfirmClose))
        return true;
    return YAskQuestion(YTranslate("Are you sure you want to close the application?"), this);
}

void YControl::OnCloseButton()
{
    // The question and the request both go to the top window; a refusal leaves it open.
    if (m_topWindow->QueryClose())
        m_topWindow->CloseRequest();
}

// ---- dragging ----

bool YControl::HandleWindowDrag(YSystemEvent& event)
{
    // The result says whether the press was used. Resize borders are tried before moving. On a
    // maximized window the press can still be used up, although BeginResize and BeginMove return
    // at once.
    if (!IsTopWindow() || event.kind != YSystemEvent::LeftDown)
        return false;
    int edges = 0;
    if (!GetFlag(YControlFlag::Collapsed) &&
        (GetFlag(YControlFlag::ResizableH) || GetFlag(YControlFlag::ResizableV)))
        GetResizeBorders(edges, event.x, event.y);
    YWindowSystem* system = WindowSystem();
    if (edges) {
        if (system)
            system->SetMouseCapture(this, false);
        BeginResize(event.x, event.y, edges);
        return true;
    }
    if (!CanMove())
        return false;
    // The style is given coordinates relative to the control's origin: an event at 130 with the
    // origin at 100 is tested at 30. Without a style no caption can be hit and the drag is
    // refused.
    if (GetFlag(YControlFlag::DragOnAreasOnly)) {
        YStyle* style = GetStyle();
        YPoint origin = GetOrigin();
        if (!style || !style->IsOnCaption(this, event.x - origin.x, event.y - origin.y))
            return false;
    }
    if (system)
        system->SetMouseCapture(this, false);
    BeginMove(event.x, event.y);
    return true;
}

namespace {

// Without live resizing the dragged size shows as an inverted frame, drawn again to erase it.
bool LiveResize(YWindowSystem* system)
{
    // Stays 0 without a window system, which then counts as not live.
    int kind = 0;
    if (system)
        system->GetKind(kind);
    return (kind & YWindowSystem::kLiveResize) != 0;
}

void DrawDragFrame(YWindowSystem* system, YControl* window, const YRect& drag)
{
    if (system)
        system->DrawDragFrame(window, drag.left, drag.top, drag.right, drag.bottom, 0);
}

} // namespace

void YControl::BeginResize(int x, int y, int edges)
{
    auto guard = WriteLock();
    if (IsMaximized())
        return;
    SyncFromNativeWindow(false);
    // Set before ComputeDragRect, which reads the edges. The frame drawn from its result is the
    // one that the next DragTo erases.
    m_resizeEdges = uint8_t(edges);
    ComputeDragRect(x, y);
    YWindowSystem* system = WindowSystem();
    if (!LiveResize(system))
        DrawDragFrame(system, this, m_dragRect);
    SetFlag(YControlFlag::Dragging, true);
    CaptureMouse();
}

void YControl::BeginMove(int x, int y)
{
    auto guard = WriteLock();
    if (IsMaximized())
        return;
    SyncFromNativeWindow(false);
    // During a move, left and top hold the point where the window was grabbed, relative to the
    // window, and not a rectangle. DragTo subtracts it from the pointer.
    m_dragRect.left = x;
    m_dragRect.top = y;
    SetFlag(YControlFlag::Moving, true);
    SetFlag(YControlFlag::Dragging, true);
    CaptureMouse();
}

// The drag rect holds x, y, width and height in its four fields.
void YControl::ComputeDragRect(int x, int y)
{
    auto guard = WriteLock();
    const bool resizableH = GetFlag(YControlFlag::ResizableH);
    const bool resizableV = GetFlag(YControlFlag::ResizableV);
    // Handles one axis. The near edge moves the start and takes the same amount off the length:
    // position 100, extent 300 and mouse 40 give start 140 and length 260. With a minimum of 280
    // the start becomes 100 + 300 - 280 = 120, so the far edge stays at 400. The far edge keeps
    // the position and takes the mouse coordinate as the length.
    auto axis = [](int edges, int nearEdge, int farEdge, int64_t mouse, int64_t position,
                   int64_t extent, int64_t minimal, int64_t maximal, int32_t& newPosition,
                   int32_t& newExtent) {
        int64_t start = position, length = extent;
        if (edges & nearEdge) {
            start = position + mouse;
            length = extent - mouse;
            if (length < minimal) {
                start = position + extent - minimal;
                length = minimal;
            }
        } else if (edges & farEdge) {
            length = mouse;
        }
        // The minimum is applied last and wins over a smaller maximum. An axis without a dragged
        // edge is limited too.
        length = std::max(std::min(length, maximal), minimal);
        newPosition = Clamp(start);
        newExtent = Clamp(length);
    };
    const int width = GetEffectiveWidth(), height = GetEffectiveHeight();
    // A direction that may not be resized gets its minimal size as the maximum, the same rule as
    // in GetMaxTrackSize.
    axis(m_resizeEdges, kResizeLeft, kResizeRight, x, m_position.x, width, m_minimalSize.width,
         resizableH ? m_maximalSize.width : m_minimalSize.width, m_dragRect.left, m_dragRect.right);
    axis(m_resizeEdges, kResizeTop, kResizeBottom, y, m_position.y, height, m_minimalSize.height,
         resizableV ? m_maximalSize.height : m_minimalSize.height, m_dragRect.top,
         m_dragRect.bottom);
}

// What the fields mean depends on the drag: a rectangle while resizing, only the grab point in
// left and top while moving.
YRect YControl::GetDragRect() const
{
    auto guard = ReadLock();
    return m_dragRect;
}

namespace {

// Turns width and height into inclusive edges: x 100 with width 300 ends at 399.
YRect Inclusive(const YRect& drag)
{
    return {drag.left, drag.top, Clamp(int64_t(drag.left) + drag.right - 1),
            Clamp(int64_t(drag.top) + drag.bottom - 1)};
}

} // namespace

// Returns true while a move or a resize is under way, and false when there is nothing to drag. The
// coordinates are relative to the window's position.
bool YControl::DragTo(int x, int y)
{
    auto guard = WriteLock();
    YWindowSystem* system = WindowSystem();
    if (GetFlag(YControlFlag::Moving)) {
        if (system) {
            // A window at 100, grabbed at 30, goes to 120 when the pointer is at 50.
            int64_t left = int64_t(x) + m_position.x - m_dragRect.left;
            int64_t top = int64_t(y) + m_position.y - m_dragRect.top;
            // The caption stays on the work area of the monitor under the pointer, whole in
            // height and at least as wide as it is high, so that the window can be taken again.
            YRect area;
            // Adding the grab point back gives the pointer on the screen: 120 + 30 = 150.
            const YPoint pointer{Clamp(left + m_dragRect.left), Clamp(top + m_dragRect.top)};
            system->GetWorkArea(area, &pointer);
            // An empty area gives no usable limits; the window then follows the pointer freely.
            if (area.right >= area.left && area.bottom >= area.top) {
                int caption = 0, unused = 0;
                if (YStyle* style = GetStyle())
                    style->GetCaptionSize(this, unused, caption);
                const int64_t height = GetEffectiveHeight(), width = GetEffectiveWidth();
                // A window without a caption is taken anywhere: all of its height stays.
                const int64_t keep = std::max<int64_t>(
                    caption > 0 ? std::min<int64_t>(caption, height) : height, 1);
                // With an area of 1920 by 1080 at 0, a caption of 30 and a window of 800 by 600,
                // keep and keepWide are both 30. Top then lies between 0 and 1050, and left
                // between -770 and 1890.
                const int64_t keepWide = std::min<int64_t>(keep, std::max<int64_t>(width, 1));
                const int64_t lowest =
                    std::max<int64_t>(area.top, int64_t(area.bottom) + 1 - keep);
                // Bounding by area.left holds leftmost at or below rightmost even on a tiny area,
                // as std::clamp requires; lowest is held at or above area.top for the same reason.
                const int64_t leftmost =
                    std::min<int64_t>(int64_t(area.left) + keepWide - width, area.left);
                const int64_t rightmost =
                    std::max<int64_t>(area.left, int64_t(area.right) + 1 - keepWide);
                top = std::clamp<int64_t>(top, area.top, lowest);
                left = std::clamp<int64_t>(left, leftmost, rightmost);
            }
            system->SetNativePosition(this, {Clamp(left), Clamp(top)});
        }
        return true;
    }
    if (!m_resizeEdges)
        return false;
    const bool live = LiveResize(system);
    // The old frame must be erased before ComputeDragRect overwrites its rectangle.
    if (!live)
        DrawDragFrame(system, this, m_dragRect);
    ComputeDragRect(x, y);
    if (!live) {
        DrawDragFrame(system, this, m_dragRect);
    } else if (GetFlag(YControlFlag::Embedded)) {
        // An embedded window takes only the width and height; the computed position is not
        // applied.
        ApplySize({m_dragRect.right, m_dragRect.bottom});
    } else if (system) {
        system->SetNativeRect(this, Inclusive(m_dragRect));
    }
    return true;
}

// A move ends where the last DragTo put the window; x and y count only for a resize.
bool YControl::EndDrag(int x, int y)
{
    auto guard = WriteLock();
    YWindowSystem* system = WindowSystem();
    if (GetFlag(YControlFlag::Moving)) {
        SetFlag(YControlFlag::Moving, false);
        SetFlag(YControlFlag::Dragging, false);
        ReleaseMouse();
        return true;
    }
    if (!m_resizeEdges)
        return false;
    if (!LiveResize(system))
        DrawDragFrame(system, this, m_dragRect);
    ComputeDragRect(x, y);
    if (GetFlag(YControlFlag::Embedded))
        ApplySize({m_dragRect.right, m_dragRect.bottom});
    else if (system)
        system->SetNativeRect(this, Inclusive(m_dragRect));
    Invalidate();
    UpdateWindow();
    // Cleared only now, because ComputeDragRect above still needs the edges.
    m_resizeEdges = 0;
    SetFlag(YControlFlag::Dragging, false);
    ReleaseMouse();
    return true;
}

// ---- maximize, minimize and moving ----

bool YControl::CanMove() const
{
    return GetFlag(YControlFlag::Movable) && !GetFlag(YControlFlag::Embedded);
}

bool YControl::CanMinimize() const
{
    auto guard = ReadLock();
    // Follows the owners as long as each window was shown by its owner. One embedded window in
    // that chain forbids minimizing.
    for (const YControl* window = m_topWindow; window; window = window->m_owner) {
        if (window->GetFlag(YControlFlag::Embedded))
            return false;
        if (!window->GetFlag(YControlFlag::ShownByOwner))
            break;
    }
    return true;
}

void YControl::Minimize()
{
    auto guard = WriteLock();
    if (!CanMinimize())
        return;
    // Minimizes the same chain that CanMinimize has checked: a window shown by its owner takes the
    // owner along, up to and including the first window without ShownByOwner.
    if (YWindowSystem* system = WindowSystem())
        for (YControl* window = m_topWindow; window; window = window->m_owner) {
            system->SetMouseCapture(window, false);
            system->Minimize(window);
            if (!window->GetFlag(YControlFlag::ShownByOwner))
                break;
        }
    m_resizeEdges = 0;
    SetFlag(YControlFlag::Moving, false);
}

void YControl::OnMaximizeButton()
{
    if (IsMaximized())
        Restore();
    else
        Maximize();
}

void YControl::OnMinimizeButton()
{
    Minimize();
}

YSize YControl::GetMaxTrackSize() const
{
    auto guard = ReadLock();
    return {GetFlag(YControlFlag::ResizableH) ? m_maximalSize.width : m_minimalSize.width,
            GetFlag(YControlFlag::ResizableV) ? m_maximalSize.height : m_minimalSize.height};
}

YRect YControl::GetWorkArea()
{
    YControl* window = m_topWindow;
    YRect area{0, 0, -1, -1};
    YWindowSystem* system = WindowSystem();
    if (!system)
        return area;
    if (!window->GetFlag(YControlFlag::NativeWindow)) {
        system->GetWorkArea(area, nullptr);
        return area;
    }
    YRect rect;
    system->GetNativeRect(rect, window);
    // The centre picks the monitor, so a window lying across two belongs to the one that holds its
    // middle.
    const YPoint centre{Clamp((int64_t(rect.left) + rect.right) / 2),
                        Clamp((int64_t(rect.top) + rect.bottom) / 2)};
    system->GetWorkArea(area, &centre);
    return area;
}

void YControl::CenterOnOwner()
{
    // Without an owner, the monitor the window is on.
    YControl* owner = GetOwner();
    YRect area = owner ? YGetWorkArea(owner)
                 : GetFlag(YControlFlag::NativeWindow) ? GetWorkArea()
                                                       : YGetWorkArea(nullptr);
    // The area's right and bottom are inclusive: its middle lies half a pixel past their mean.
    const YSize size = GetEffectiveSize();
    // On an area from 0 to 1919, a width of 800 gives (0 + 1919 + 1) / 2 - 400 = 560.
    const YPoint position{Clamp((int64_t(area.left) + area.right + 1) / 2 - size.width / 2),
                          Clamp((int64_t(area.top) + area.bottom + 1) / 2 - size.height / 2)};
    if (YWindowSystem* system = WindowSystem())
        system->SetNativePosition(this, position);
    auto guard = WriteLock();
    // Stored even when no window system is running.
    m_position = position;
}

void YControl::MoveOnScreen(const YPoint& point)
{
    auto guard = WriteLock();
    YWindowSystem* system = WindowSystem();
    if (!system)
        return;
    YRect area;
    system->GetWorkArea(area, &point);
    const YSize size = GetEffectiveSize();
    // The far edge is limited first and the near edge last, so a window larger than the area keeps
    // its top left corner in view. With right 1919 and a width of 300, a point at 1800 gives x
    // 1620.
    const int64_t x = std::max<int64_t>(
        std::min<int64_t>(point.x, int64_t(area.right) - size.width + 1), area.left);
    const int64_t y = std::max<int64_t>(
        std::min<int64_t>(point.y, int64_t(area.bottom) - size.height + 1), area.top);
    m_position = {Clamp(x), Clamp(y)};
    system->SetNativePosition(this, m_position);
}
