#pragma once
// YControl: the base of every control and of every top-level window. A window is a control without
// a parent; the controls inside it form a tree whose root is that window. Every operation takes
// the window's reader/writer lock (shared to read, exclusive to change); a window without a lock
// yet (before its native window is made) runs unguarded.
#include "core/YCallback.h"
#include "core/YColor.h"
#include "core/YEvent.h"
#include "core/YKeyboardShortcut.h"
#include "core/YList.h"
#include "core/YPoint.h"
#include "core/YRect.h"
#include "core/YSize.h"
#include "core/YString.h"
#include "core/YSynchronizationObject.h"
#include "core/YTaggedSlots.h"
#include "ui/YControlEnums.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class YBitmap;
class YCaptionButton;
class YContentDataRef;
class YCursor;
class YDocumentationTypes;
class YDrawer;
class YFont;
class YLayout;
class YStream;
class YStyle;
class YWindowSystem;
class YWindows;
class YXMLItem;
struct YSystemEvent;

// The flag bits of a control, numbered as they are stored (bit n of flag byte n / 8). Bits not
// named here are reserved and stay 0.
enum class YControlFlag : uint8_t {
    Collapsed = 0, Collapsable, LayoutManaged, AbsoluteInLayout, WindowCreated, LayoutSaveRatio,
    Transparent, Hot,
    InvertedContent = 8,  // decided by the style: the content is drawn inverted
    Visible, F1Help, UseParentHelp, LeftPressed, MiddlePressed, RightPressed, Enabled,
    TabStop = 16, Hovered, Dragging, ShownByOwner, Shown, CloseOnEscape, ResizableH, ResizableV,
    Movable = 24, Embedded, DragOnAreasOnly, Moving, WindowActive,
    MouseWhileInactive = 29,  // a menu window: moves, releases and wheel turns while inactive
    PositionRestored = 30,    // the saved state gave the window its position
    AutoDetectMinimalSize = 31,
    SizeFromStyle = 32, NativeWindow, FollowsParentEnable, OverlayControl, Plastic,
    ActiveMark = 37,  // shows a part (a panel, a curve) as switched on
    AdaptSize = 38, AdaptivePassDone,
    PlasticAdaptSize = 40, MoveToScreenCenter, AutoSaveState, StateLoaded, SaveWindowPos,
    EnableSaveState, MinimalSizeKnown, ClickThrough,
    ChildWindow = 48, StyleData,
    SaveSubControlState = 52, Frozen, PressedLook,
    FreeChildrenSized = 55,  // the minimal-size passes count free children (a scroller does not)
    SaveStateOnlyWhenAccepted = 56, Container,
    LayoutsSized = 58,  // the minimal-size pass asks the layouts
    HasHeader = 59,
    HelpOption1 = 60,  // two options of the documentation, set from the start
    CloseWhenDeactivated = 61, Link, ConfirmClose,
    Arranged = 64,
    PassesEnable = 66, AcceptsDroppedFiles,
    AcceptsInput = 70, InvertedFrame,
    HelpOption2 = 72,
    NoCaptureOnPress = 73, TextShadow, TimerActive, Modeless,
    SaveWindowSize = 78, DefaultControl,
    // Options of the minimal-size pass that stay clear unless a control asks for them.
    FixedMinimalSize = 80, RatiosFromMinimalSize, ExactSize, KeepWindowSize,
};

class YControl;
// The work area of control's monitor; the primary work area for null.
YRect YGetWorkArea(YControl* control);

class YControl : public YEventTarget {
public:
    static constexpr int kFlagBytes = 11;
    // Standard caption buttons.
    static constexpr uint8_t kCaptionClose = 1, kCaptionMaximize = 2, kCaptionMinimize = 4,
                             kCaptionHelp = 8;
    // Draw-state bits.
    static constexpr int kDrawEnabled = 1, kDrawFocused = 2, kDrawHighlighted = 4,
                         kDrawClicked = 8;
    // Stretch bits of GetLayoutFlags.
    static constexpr int kStretchH = 1, kStretchV = 2;

    // An empty name takes the next value of a program-wide counter as decimal text. A control with
    // a parent is appended to its children.
    YControl(YControl* parent, const YString& name);
    // Deletes the whole subtree and leaves no pointer to the control behind in its window, its
    // parent, its owner or the window list.
    ~YControl() override;

    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;

    // The program-wide registry that makes layouts, controls and values from description
    // elements (ui/YXmlLoader.h).
    class YXmlLoader;

    // ---- virtual operations, in slot order ----
    // The common attributes, then the element's children through the loader (ui/YControlXml.cpp).
    virtual void LoadFromXml(YXMLItem& item);
    virtual void GetMinimalClientSize(int& width, int& height);
    virtual void GetMinimalSize(int& width, int& height);
    virtual void GetLayoutFlags(int& bits);
    virtual void AdaptSize();
    // Plastic controls answer the height for a width (axis 0) or the width for a height (axis 1).
    virtual int ComputePlasticSize(int axis, int extent);
    virtual void AdjustClientRect(YRect& contentRect, YRect& clientRect);
    virtual void OnSizeChanged();
    virtual void OnWindowResized(const YSize& oldSize, const YSize& newSize);
    virtual YColor& GetColor(YColor& colour, int index);
    virtual void GetDrawState(int& bits);
    virtual void DrawFrame(YDrawer& drawer);
    // Whether DrawFrame sets every pixel of area whatever lay there before (the style's answer);
    // a control drawing its own frame answers for it.
    virtual bool FrameHidesBackground(const YRect& area);
    virtual void Paint(YDrawer& drawer);
    virtual void Refresh();
    // Sets "info" to the help text when there is one.
    virtual void WriteHelp(YXMLItem& item);
    virtual bool HasHelpContent();
    // Context help (ui/YContextHelp.cpp): mode 0 from F1, 1 from the Help caption button; a
    // control passes the request to its top window, which asks the GUI singleton.
    virtual void ShowHelp(int mode, YControl* control);
    // Raises the notify event through the GUI singleton; the handlers run on the GUI thread.
    virtual void FireNotify();
    virtual void FireNotifyNow();
    virtual bool PreFilterEvent(YControl* child, YSystemEvent& event);
    virtual bool HandleWindowDrag(YSystemEvent& event);
    virtual bool ProcessEvent(YSystemEvent& event);
    virtual bool QueryClose();
    virtual void OnCollapsedChanged();
    virtual void OnCaptureLost();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    // x, y relative to the control; custom, when set, is shown instead of the standard cursor.
    virtual void GetCursor(int x, int y, int& cursor, YCursor*& custom);
    // Calls the closed event's handlers at once.
    virtual void FireCallback();
    virtual int ShowModal(YControl* owner);
    virtual void ShowModeless(YControl* owner);
    virtual void BeginResize(int x, int y, int edges);
    virtual void BeginMove(int x, int y);
    virtual void SetSize(int width, int height);
    virtual void GetResizeBorders(int& edges, int x, int y);
    // Dropped files go up the chain to the first control that takes them.
    virtual bool OnFilesDropped(const YList<YString>& files);
    virtual void OnTimer();
    // Saved state (ui/YControlState.cpp): SaveState is true when something that counts was
    // written; derived controls add their attributes after the base's.
    virtual bool SaveState(YXMLItem& item);
    virtual void LoadState(YXMLItem& item);

    // ---- tree and lookup ----
    YString GetName() const;
    YString GetCaption() const;
    YString GetHelp() const;
    void SetHelp(const YString& text);
    YControl* GetParent() const noexcept { return m_parent; }
    YControl* GetTopWindow() const noexcept { return m_topWindow; }
    bool IsTopWindow() const noexcept { return m_topWindow == this; }
    // Children in creation order.
    const YList<YControl*>& GetChildren() const noexcept { return m_children; }
    // Appends a control built without a parent (and never made a window) to the children; it
    // and its subtree then belong to this control's window. Anything else throws.
    void AdoptChild(YControl* orphan);
    // The first visible child (creation order) that the point (window coordinates) hits.
    YControl* ChildAt(int x, int y);
    // ChildAt repeated down the tree; the control itself when no child is hit.
    YControl* DeepestChildAt(int x, int y);
    // Asks the style with the point made relative to the control.
    bool HitTest(int x, int y);
    // Links the subtree in pre-order into a ring through the tab links.
    void BuildTabRing();
    YControl* GetNextInTabRing() const noexcept { return m_nextTab; }
    YControl* GetPreviousInTabRing() const noexcept { return m_previousTab; }
    void SetOverlayControl(YControl* child);
    YControl* GetOverlayControl() const noexcept { return m_overlayControl; }
    // Adds this control to its top window's window handlers.
    void RegisterWindowHandler();
    const YList<YControl*>& GetWindowHandlers() const noexcept { return m_windowHandlers; }
    // Takes ownership of the button.
    void AddCaptionButton(YCaptionButton* button);
    const YList<YCaptionButton*>& GetCaptionButtons() const noexcept { return m_captionButtons; }
    void SetFont(int font);
    int GetFont() const;
    void SetControlType(YControlType type);
    YControlType GetControlType() const;
    YCaptionType GetCaptionType() const;
    // The top window's style, else the default style of the GUI singleton; null without either.
    YStyle* GetStyle() const;
    YStyle* GetOwnStyle() const noexcept { return m_style; }
    void SetOwnStyle(YStyle* style);

    // ---- timers ----
    void StartTimer(int interval);
    void StopTimer();

    // ---- focus, hover and capture bookkeeping ----
    YControl* GetFocusedControl() const noexcept { return m_focusedControl; }
    void SetFocusedControl(YControl* control);
    YControl* GetFocusPathChild() const noexcept { return m_focusPathChild; }
    void SetFocusPathChild(YControl* child);
    YControl* GetHoverChild() const noexcept { return m_hoverChild; }
    // A different child: the old hover child hears that the mouse left it first.
    void SetHoverChild(YControl* child);
    YControl* GetCaptureChild() const noexcept { return m_captureChild; }
    void SetCaptureChild(YControl* child);
    YControl* GetLinkedControl() const noexcept { return m_linkedControl; }
    void SetLinkedControl(YControl* control);

    // ---- owner and owned windows ----
    YControl* GetOwner() const noexcept { return m_owner; }
    // Makes owner (a top window or null) this window's owner.
    void SetOwner(YControl* owner);
    const YList<YControl*>& GetOwnedWindows() const noexcept { return m_ownedWindows; }

    // ---- top window (ui/YControlWindow.cpp) ----
    // The owner argument of ShowModal and ShowModeless that keeps the current owner.
    static YControl* KeepOwner() noexcept { return reinterpret_cast<YControl*>(intptr_t(-1)); }
    // Makes this control (built without a parent) a hidden top window owned by parent's window;
    // size in style units.
    void CreateWindow(YControl* parent, const YString& caption, bool applicationWindow,
                      const YPoint& position, const YSize& size, int creationFlag);
    // The same with a size in pixels, such as a share of the work area: the style does not
    // scale it.
    void CreateWindowInPixels(YControl* parent, const YString& caption, bool applicationWindow,
                              const YPoint& position, const YSize& size, int creationFlag);
    void AttachNativeWindow(const YString& caption, bool applicationWindow, const YPoint& position,
                            const YSize& size, YControl* owner, int creationFlag);
    // Shows the window (its first layout pass the first time) and its owned windows marked shown.
    void Show();
    void ShowAndUpdate();
    void OnCloseButton();
    // During a drag: x, y relative to the window; true when a drag took the event.
    bool DragTo(int x, int y);
    bool EndDrag(int x, int y);
    void ComputeDragRect(int x, int y);
    YRect GetDragRect() const;
    void Minimize();
    bool CanMove() const;
    bool CanMinimize() const;
    void OnMaximizeButton();
    void OnMinimizeButton();
    // The largest size the user may drag the window to.
    YSize GetMaxTrackSize() const;
    // The work area (inclusive) of the monitor that holds the centre of the window.
    YRect GetWorkArea();
    void CenterOnOwner();
    // Moves the window to point, kept whole inside the work area of point's monitor.
    void MoveOnScreen(const YPoint& point);

    // ---- closing ----
    // The user closes the window: owned windows first, then Close(cancel) for a window shown by
    // its owner, CloseModeless for any other.
    void CloseRequest();
    void Close(int result);
    void CloseModeless();
    int GetModalResult() const;
    void SetModalResult(int result);

    // ---- saved state of a top window (ui/YControlState.cpp) ----
    // "<name>.winstate" in the application's data directory; characters of the name that would
    // leave that directory become '_'.
    YString GetStateFileName() const;
    // Both are silent: true when writing failed, or when nothing was read.
    bool SaveStateToFile();
    bool LoadStateFromFile();

    // ---- window state forwarded to the window system ----
    // Maximize and Restore only for a window resizable in some direction.
    void Maximize();
    void Restore();
    bool IsMaximized();
    bool IsWindowVisible();
    void Hide();
    // Activates the window, or the window that blocks it.
    void Activate();
    // Runs the window system's message pump.
    void ProcessPendingMessages();

    // ---- mouse position ----
    YPoint GetScreenMousePos();
    YPoint GetWindowMousePos();
    YPoint GetMousePos();
    // x, y relative to the control; false when the pointer could not be moved.
    bool SetCursorPos(int x, int y);

    // ---- visibility, enabling, collapsing (ui/YControlPaint.cpp) ----
    // Each does nothing when the flag already has the value.
    void SetVisible(bool visible);
    // The renderer lets go of the control's picture; then the same for every visible child.
    void NotifyHidden();
    void SetEnabled(bool enabled);
    void SetCollapsed(bool collapsed);
    void ToggleCollapsed();

    // ---- repaint requests (ui/YControlPaint.cpp) ----
    // Records rect (control coordinates) with the renderer; true when the native window must be
    // repainted. Any thread; nothing for an empty rect or a frozen window.
    bool MarkDirty(const YRect& rect);
    // Repaints the visible rect, or rect cut to it; only for a displayed control of a created,
    // unfrozen window.
    void Invalidate();
    void InvalidateRect(const YRect& rect);
    void InvalidateAndUpdate();
    // The top window's paint pass, GUI thread: pending areas go down the tree (area: the native
    // paint area, or null), then every control paints what reached it.
    void PreparePaint(const YRect* area);
    void PaintTree();
    // Marks the whole control dirty.
    void RepaintAll();

    // ---- layout hooks the control framework fills in ----
    void UpdateWindow();
    void OnStyleChanged();

    // ---- input dispatch, focus, capture, hover and cursor (ui/YControlEvents.cpp) ----
    // Routes an event (positions in window coordinates) through the tree below this control;
    // non-zero when it was handled.
    int DispatchEvent(YSystemEvent& event);
    // Mouse positions are moved from source's window to target's window first.
    static int DispatchEventFrom(YControl* source, YControl* target, YSystemEvent& event);
    // Hands the paths to the nearest control under the mouse, or above it, that accepts dropped
    // files; false when none does or the window is blocked.
    bool DropFiles(const YList<YString>& files);
    // Whether DropFiles with the mouse at x, y (window coordinates) would find such a control.
    bool TakesDroppedFilesAt(int x, int y);
    bool CanTakeFocus();
    // Makes this the window's focused control; the result of the focus-gained dispatch.
    int SetFocus();
    // Along the tab ring: the next or previous control that can take the focus, else this one.
    YControl* NextFocusable();
    YControl* PreviousFocusable();
    void FocusNext();
    void FocusPrevious();
    bool IsFocused() const;
    bool ContainsFocus() const;
    void CaptureMouse();
    void ReleaseMouse();
    bool HasCapture() const;
    void UpdateHover(int x, int y, YControl* child);
    // x, y relative to the control.
    void SetCursorFor(int x, int y);
    void UpdateCursor();
    // An owned window shown by its owner that is displayed and takes this window's input.
    YControl* FindBlockingWindow();
    bool IsBlocked() { return FindBlockingWindow() != nullptr; }

    // ---- flags ----
    bool GetFlag(YControlFlag flag) const noexcept
    {
        int bit = int(flag);
        return (m_flags[bit >> 3] >> (bit & 7)) & 1;
    }
    void SetFlag(YControlFlag flag, bool on) noexcept
    {
        int bit = int(flag);
        uint8_t mask = uint8_t(1u << (bit & 7));
        m_flags[bit >> 3] = on ? uint8_t(m_flags[bit >> 3] | mask) : uint8_t(m_flags[bit >> 3] & ~mask);
    }
    const std::array<uint8_t, kFlagBytes>& GetFlagBytes() const noexcept { return m_flags; }
    // Enabled, and so is every ancestor that passes its state on.
    bool IsEnabled() const;

    // ---- geometry fields ----
    YPoint GetPosition() const;
    void SetPosition(const YPoint& position);
    YSize GetSize() const;
    // Stores the size as it is, without resizing anything (layouts measuring plastic controls).
    void SetSizeField(const YSize& size);
    YSize GetMinimalSizeField() const { return m_minimalSize; }
    void SetMinimalSizeField(const YSize& size);
    YSize GetMaximalSize() const { return m_maximalSize; }
    YSize GetMinimalClientSizeField() const { return m_minimalClientSize; }
    void SetMinimalClientSizeField(const YSize& size);
    YSize GetCollapsedSize() const { return m_collapsedSize; }
    void SetCollapsedSize(const YSize& size);
    YPoint GetScrollOffset() const { return m_scrollOffset; }
    void SetScrollOffset(const YPoint& offset);
    YPoint GetLayoutRatio() const { return m_layoutRatio; }
    void SetLayoutRatio(int x, int y);
    YPoint GetOrigin() const { return m_origin; }
    void SetOrigin(const YPoint& origin);
    // The stored content rect; GetContentRect gives it without the style's frame.
    YRect GetContentRectField() const { return m_contentRect; }
    YRect GetFreeClientRect() const { return m_freeClientRect; }
    YRect GetLayoutRect() const { return m_layoutRect; }
    YRect GetVisibleRect() const { return m_visibleRect; }
    void SetVisibleRect(const YRect& rect);
    int GetLayoutPlacement() const { return m_layoutPlacement; }
    void SetLayoutPlacement(int placement);
    uint8_t GetCaptionButtonsShown() const { return m_captionButtonsShown; }
    uint8_t GetGripWidth() const { return m_gripWidth; }
    YLayout* GetOwningLayout() const noexcept { return m_owningLayout; }
    void SetOwningLayout(YLayout* layout) noexcept { m_owningLayout = layout; }
    void SetLayoutBorder(int x, int y);
    YPoint GetLayoutBorder() const { return m_layoutBorder; }
    void SetLayoutExtra(int32_t extra);
    int32_t GetLayoutExtra() const { return m_layoutExtra; }
    // Appends a layout (before the trailing layout, when there is one); the control owns it.
    void AddLayout(YLayout* layout);
    // Layouts are arranged in list order, each in what the earlier ones left. The trailing layout
    // (one of the control's own, placing a part that belongs beside its content, such as a scroll
    // bar beside rows) is kept last, so it only shares the area that layouts added later leave.
    void SetTrailingLayout(YLayout* layout);
    // The layout added last other than the trailing one, else the trailing one; null when none.
    YLayout* GetLastLayout() const;
    int GetLayoutCount() const { return m_layouts.GetCount(); }
    const YList<YLayout*>& GetLayouts() const noexcept { return m_layouts; }
    // Deletes every layout (each lets go of its controls).
    void DeleteLayouts();

    // ---- coordinates and sizes ----
    // The collapsed extent while collapsed, unless that extent is 0.
    int GetEffectiveWidth() const;
    int GetEffectiveHeight() const;
    YSize GetEffectiveSize() const { return {GetEffectiveWidth(), GetEffectiveHeight()}; }
    YPoint GetPositionInParent() const;
    YRect GetRectInParent() const;
    // Visible up the whole chain and not of zero extent.
    bool IsDisplayed() const;
    YRect GetContentRect();
    YFont* GetDrawFont();
    // For a plastic control: the outer extent along the other axis for an outer extent along axis.
    int PlasticOtherExtent(int axis, int extent);
    int ScaleX(int value);
    int ScaleY(int value);
    // The fewest style units that scale to at least pixels: a size in pixels (measured, or a
    // metric the style has scaled already) kept where the size pass scales style units.
    int ToStyleUnitsX(int pixels);
    int ToStyleUnitsY(int pixels);
    // Position along one axis of a cell [start, end]; extent may be widened to fill the cell.
    int PlaceOnAxis(int ratio, int border, int start, int end, bool nearEdge, bool farEdge,
                    int& extent);
    // Places the control in a cell of its layout.
    void PlaceInRect(const YRect& cell);

    // ---- layout pass ----
    void ComputeClientRects();
    void ComputeOrigin();
    void ComputeLayout();
    void ApplySize(const YSize& size);
    void SyncFromNativeWindow(bool resize);
    void ArrangeTree();
    void ArrangeAdaptive();
    void UpdateLayout();
    // The top window's layout pass.
    void RecomputeLayout();
    void UpdateHelpButtonFlag();
    void ResetSizeFromStyle();
    void ResetSizesFromStyle();
    // Minimal sizes of the subtree, children first; sizes from style grow to them.
    void ComputeMinimalSize();
    // Widens a plastic window's size towards the proportion of its monitor's work area.
    void FitPlasticToWorkArea(int& width, int& height);

    // The help of the control's caption buttons and parts (YCollectHelpText, ui/YHelpText.h).
    static YString GetPartsHelp(YControl* control);

    // ---- documentation tools (ui/YDocumentation.cpp) ----
    // The names of the outermost ancestor down to this control joined with "_"; empty names
    // are left out; each name cut to maxLength characters unless maxLength is negative.
    YString GetNamePath(int maxLength) const;
    // Writes this control's section of a documentation page and those of its visible children.
    void WriteDocumentation(YStream& stream, const YBitmap& windowImage, const YString& folder,
                            YDocumentationTypes& types);
    // This control cut out of the window image and saved as a new picture in folder; the file
    // name, or empty when the image is empty.
    YString SaveImage(const YBitmap& windowImage, const YString& folder);
    // The content of one of this control's caption buttons drawn and saved as a picture.
    YString SaveCaptionButtonImage(YCaptionButton& button, const YString& folder);
    // A PNG of the whole window as the next numbered file in the user's documents folder.
    void SaveWindowScreenshot();

    // ---- caption ----
    void SetCaption(const YString& text, YCaptionType type);
    void SetCaptionType(YCaptionType type);
    // Content the style draws the caption from instead of the plain text (an icon beside it,
    // rich text), shared with the caller; SetCaption drops it.
    void SetCaptionCache(const YContentDataRef& content);
    // A new reference to it; false, leaving content as it was, when there is none.
    bool GetCaptionCache(YContentDataRef& content) const;
    void SetShowHelp(uint8_t buttons);

    // ---- dialog parts built in code (ui/YControlDialogParts.cpp) ----
    // The controls come from the registered YDialogPartsFactory; without one these throw before
    // changing anything. A bottom layout in front of the others holding "buttonok" (modal result
    // ok) and "buttoncancel" (cancel), both made default unless noDefault; returns the cancel
    // button.
    YControl* AddOkCancelButtons(bool noDefault = false);
    // A static "<control's name>Label" showing content, linked to control, and control after it,
    // both in the last layout (a new two-column grid when there is none); returns the label.
    YControl* AddLabel(const YContentDataRef& content, YControl* control);
    // A "gradient" header along the top instead of a caption, the whole window dragging, and a
    // 10-pixel margin around the rest.
    void AddGradientHeader(const YContentDataRef& content);
    // Bold, and the window's unhandled events reach this control (a button takes Enter).
    void MakeDefault();

    // ---- style changes ----
    void ReleaseStyleData();
    void SetStyle(YStyle* style);
    void SetStyleFrom(YControl* control);

    // ---- events ----
    enum ClickKind { Click, RightClick, MiddleClick, Press, DoubleClick, RightDoubleClick,
                     MiddleDoubleClick, kClickKinds };
    YEvent<YOnClickParams>& GetClickEvent(ClickKind kind) { return m_clickEvents[kind]; }
    YEvent<YOnNotifyParams>& GetNotifyEvent() { return m_notifyEvent; }
    YCallback<YOnNotifyParams>& GetNotifyCallback() { return m_notifyCallback; }
    YEvent<YOnNotifyParams>& GetClosedEvent() { return m_closedEvent; }
    YCallback<YOnNotifyParams>& GetPaintedCallback() { return m_paintedCallback; }
    YOnKeyboardShortcut& GetKeyboardShortcuts() { return m_keyboardShortcuts; }

    // ---- per-control data of other subsystems, by four-character tag ----
    YTaggedSlots<16>& GetTaggedSlots() noexcept { return m_taggedSlots; }

    // ---- repaint state ----
    // The top window's leaf lock over every pending paint rect and dirty flag of its tree: taken
    // after the window lock, only around a merge and around a paint pass's copy, never across a
    // call out.
    std::mutex& GetPaintLock() const noexcept { return m_topWindow->m_paintLock; }
    // Under the paint lock.
    YRect GetPendingPaintRect() const noexcept { return m_pendingPaintRect; }
    bool IsDirty() const noexcept { return m_dirty != 0; }
    void SetPendingPaint(const YRect& rect, bool dirty) noexcept
    {
        m_pendingPaintRect = rect;
        m_dirty = dirty;
    }

    // ---- the window lock ----
    YERWLock* GetLock() const noexcept { return m_topWindow->m_lock.get(); }
    // Gives a top window its lock (the first step of making its native window).
    void CreateWindowLock();

protected:
    // The guards every operation takes on the top window's lock.
    YSynchronizationGuard ReadLock() const { return YSynchronizationGuard(GetLock(), YERWLock::Shared); }
    YSynchronizationGuard WriteLock() const
    {
        return YSynchronizationGuard(GetLock(), YERWLock::Exclusive);
    }
    static YWindows* Windows();
    static YWindowSystem* WindowSystem();
    // Layout and repaint work of the tree waits for its window.
    bool IsWindowCreated() const noexcept
    {
        return m_topWindow->GetFlag(YControlFlag::WindowCreated);
    }

private:
    // CreateWindow; scaleSize tells whether size is in style units.
    void MakeTopWindow(YControl* parent, const YString& caption, bool applicationWindow,
                       const YPoint& position, const YSize& size, int creationFlag,
                       bool scaleSize);
    // Puts a top window where its saved state says, kept on the work area.
    void PlaceFromState(YXMLItem& element);
    void ChangeMaximized(bool maximize);
    // The common start of ShowModal and ShowModeless.
    void OpenForOwner(YControl* owner, bool modeless);
    struct SizePass;
    // Dispatch steps: the base handling around ProcessEvent, and the capture chain.
    int DeliverToSelf(YSystemEvent& event);
    // The style's hook on an event dispatched here; nonzero when the style took it.
    int StyleFirstLook(YSystemEvent& event);
    void DefaultPress(YSystemEvent& event);
    int DefaultRelease(YSystemEvent& event, int result);
    void SetCapture(YControl* child);
    void ReleaseCaptureChain();
    // An event about the mouse (enter, leave, capture lost) at its current position.
    void SendMouseNotice(int kind);
    // The control dropped files at x, y (window coordinates) go to; null when none.
    YControl* DropTargetAt(int x, int y);
    // Steps the minimal-size pass and AdaptSize share; minimal tells which pass runs.
    void AddOwnNeeds(SizePass& pass, bool minimal);
    // Clears every pointer to this control that its parent and its top window hold.
    void ForgetInWindow();
    void DestroyContents();

    std::array<uint8_t, kFlagBytes> m_flags{};
    YTaggedSlots<16> m_taggedSlots;
    YString m_name;
    YStyle* m_style = nullptr;  // a top window's own style; not owned
    YList<YControl*> m_children;
    YControl* m_topWindow;
    YList<YControl*> m_windowHandlers;
    YControl* m_parent;
    YControl* m_nextTab = nullptr;
    YControl* m_previousTab = nullptr;
    YPoint m_position;
    YSize m_size;
    YSize m_minimalSize;
    YSize m_maximalSize{INT32_MAX, INT32_MAX};
    YSize m_minimalClientSize;
    YSize m_collapsedSize;
    YPoint m_scrollOffset;
    YPoint m_origin;
    YRect m_contentRect;
    YRect m_freeClientRect;
    YRect m_layoutRect;
    YRect m_visibleRect;
    int32_t m_layoutExtra = 0;
    YPoint m_layoutRatio{100, 100};
    YPoint m_layoutBorder;
    YControl* m_overlayControl = nullptr;
    YList<YLayout*> m_layouts;  // owned
    YLayout* m_trailingLayout = nullptr;  // one of m_layouts, kept last
    YLayout* m_owningLayout = nullptr;
    uint8_t m_layoutPlacement = 1;  // left, center
    YRect m_pendingPaintRect;
    YRect m_paintRect;
    uint8_t m_dirty = 0;
    uint8_t m_paintNow = 0;
    YString m_caption;
    std::unique_ptr<YContentDataRef> m_captionCache;
    YCaptionType m_captionType = YCaptionType::None;
    YControlType m_controlType = YControlType::Control;
    int32_t m_font = 0;
    uint8_t m_captionButtonsShown = kCaptionClose | kCaptionMaximize | kCaptionMinimize | kCaptionHelp;
    YList<YCaptionButton*> m_captionButtons;  // owned
    YString m_help;
    YEvent<YOnClickParams> m_clickEvents[kClickKinds];
    YEvent<YOnNotifyParams> m_notifyEvent;
    YCallback<YOnNotifyParams> m_notifyCallback;
    YEvent<YOnNotifyParams> m_closedEvent;
    YCallback<YOnNotifyParams> m_paintedCallback;
    YOnKeyboardShortcut m_keyboardShortcuts;
    YControl* m_focusedControl = nullptr;
    YControl* m_focusPathChild = nullptr;
    YControl* m_linkedControl = nullptr;
    YControl* m_hoverChild = nullptr;
    YControl* m_captureChild = nullptr;
    int32_t m_modalResult = 0;
    YControl* m_owner = nullptr;
    YList<YControl*> m_ownedWindows;
    uint8_t m_gripWidth = 6;
    uint8_t m_resizeEdges = 0;
    YRect m_dragRect{0, 0, 0, 0};  // x, y, width, height of a move or resize drag
    std::unique_ptr<YERWLock> m_lock;  // top window only
    mutable std::mutex m_paintLock;    // used on the top window only
};
