#pragma once
// YStyle: the look every control and drawer asks for: standard icons, bitmaps, fonts, cursors and
// colours, metrics, sizes per control type, the drawing of whole controls and the renderer. The
// styles library implements it; this base answers the few questions every style answers alike.
#include "core/YEvent.h"
#include "core/YString.h"

#include <cstdint>
#include <memory>

class YAlphaMask;
class YBitmap;
class YControl;
class YCursor;
class YDrawer;
class YFont;
class YRenderer;
class YStream;
class YWindows;
class YXMLItem;
struct YColor;
struct YRect;
struct YSystemEvent;

struct YStyleDescription {
    int32_t number = 0;
    int32_t kind = 0;
    YString name;
    YString description;
    YString notice;
};

class YStyle : public YEventTarget {
public:
    YStyle();
    // Deletes the renderer.
    ~YStyle() override;

    virtual void GetDescription(YStyleDescription& out) = 0;
    virtual void LoadLibrary(YStream& stream) = 0;
    virtual void SaveLibrary(YStream& stream) = 0;
    // The override when one is set, else "YStyles" in the common data folder (not created).
    virtual YString GetStylesDirectory();
    virtual void LoadSettings(YXMLItem& settings);
    virtual void SaveSettings(YXMLItem& settings);
    // Remembers the GUI singleton; styles load their definition here.
    virtual void Initialize(YWindows* windows);
    virtual bool ShowConfiguration(YControl* parent);
    virtual YBitmap* GetStdIcon(int icon, YControl* control, int flags) = 0;
    virtual YBitmap* GetStdBitmap(int bitmap, YControl* control, int flags) = 0;
    virtual YFont* GetStdFont(int font, YControl* control, int flags) = 0;
    virtual YCursor* GetStdCursor(int cursor, YControl* control, int flags) = 0;
    virtual YColor& GetStdColor(YColor& out, int colour, YControl* control, int flags) = 0;
    virtual int GetMetric(int metric) = 0;
    virtual uint8_t GetTextShadowAlpha(YControl* control);
    virtual void AdjustRectForCaption(YControl* control, YRect& rect) = 0;
    virtual int AddBorder(YControl* control, bool vertical, int length) = 0;
    virtual int RemoveBorder(YControl* control, bool vertical, int length) = 0;
    virtual void GetClientRects(YControl* control, YRect& contentRect, YRect& freeClientRect) = 0;
    // x, y relative to the control.
    virtual bool HitTest(YControl* control, int x, int y) = 0;
    virtual bool IsOnCaption(YControl* control, int x, int y) = 0;
    virtual void GetMinimalClientSize(YControl* control, int& width, int& height) = 0;
    virtual void GetDefaultSize(YControl* control, int& width, int& height) = 0;
    virtual void GetCaptionSize(YControl* control, int& width, int& height) = 0;
    // The outline of a top window as an alpha mask; left empty for a rectangular window.
    virtual void GetWindowShape(YControl* window, YAlphaMask& shape);
    virtual int ScaleX(int value);
    virtual int ScaleY(int value);
    virtual void GetFrameSizes(YControl* control, int innerWidth, int innerHeight,
                               int& outerWidth, int& outerHeight, int borderKind) = 0;
    virtual void PrepareControl(YControl* control) = 0;
    // The style's first look at an event that reaches control's dispatch; a nonzero result
    // takes the event.
    virtual int QueryZero(YControl* control, YSystemEvent& event) = 0;
    virtual YRenderer* GetRenderer();
    virtual void DrawControl(YControl* control, YDrawer& drawer) = 0;
    // Whether DrawControl sets every pixel of area (in the control) whatever lay there before,
    // so the renderer need not put the background under it. False when unsure.
    virtual bool HidesBackground(YControl* control, const YRect& area);
    virtual void RemoveCaption(YControl* control) = 0;
    virtual void Notify(int first, int second);
    virtual void GetContentMove(YControl* control, YRect& rect) = 0;
    virtual long double GetValueFromPosition(YControl* tracker, int x) = 0;
    virtual void GetValueButtonRect(YRect& out, YControl* tracker) = 0;
    virtual int HandleScrollBarMouse(YControl* scrollBar, YSystemEvent& event) = 0;
    virtual int GetScrollBarCursor(YControl* scrollBar, int x, int y) = 0;
    virtual void DrawCheckIcon(YControl* control, YDrawer& drawer, int checkState,
                               const YRect& rect) = 0;
    virtual void DrawItem(YControl* control, YDrawer& drawer, const YRect& rect, int itemFlags,
                          bool isCursorRow) = 0;
    virtual void DrawTreeCross(YControl* control, YDrawer& drawer, const YRect& rect, int unused1,
                               int unused2, bool opened) = 0;
    virtual void DrawTreeLine(YControl* control, YDrawer& drawer, int x1, int y1, int x2,
                              int y2) = 0;
    virtual void DrawTabItem(YControl* control, YDrawer& drawer, int left, int top, int right,
                             int bottom, bool selected) = 0;
    virtual void DrawMenuBarItem(YControl* control, YDrawer& drawer, int left, int top, int right,
                                 int bottom, bool selected, bool enabled) = 0;
    virtual void DrawSplitter(YControl* control, YDrawer& drawer, int left, int top, int right,
                              int bottom, int orientation, bool pressed) = 0;

    YWindows* GetWindows() const noexcept { return m_windows; }
    void SetStylesDirectoryOverride(const YString& directory) { m_stylesDirectoryOverride = directory; }
    const YString& GetStylesDirectoryOverride() const noexcept { return m_stylesDirectoryOverride; }

protected:
    // The style owns the renderer it sets; the previous one is deleted.
    void SetRenderer(std::unique_ptr<YRenderer> renderer);

private:
    std::unique_ptr<YRenderer> m_renderer;
    YWindows* m_windows = nullptr;  // not owned
    YString m_stylesDirectoryOverride;
};
