#pragma once
// YTexturedStyle: the style every window is drawn with. It reads the textured elements of its
// definition into image records (styles/YStyleImage.h), owns the bitmap renderer, keeps a frame
// table per control type and answers the frame and caption measures from them.
#include "core/YEvent.h"
#include "core/YSize.h"
#include "styles/YBaseStyle.h"
#include "styles/YCaptionButtonFactory.h"
#include "styles/YStyleImage.h"

class YAlphaMask;

class YTexturedStyle : public YBaseStyle {
public:
    struct FrameEntry {
        int32_t borderX = 0;
        int32_t borderY = 0;
        int32_t contentOffsetX = 0;
        int32_t contentOffsetY = 0;
    };

    YTexturedStyle();
    ~YTexturedStyle() override;

    void GetDescription(YStyleDescription& out) override;
    // The registered textured configuration window; false without one.
    bool ShowConfiguration(YControl* parent) override;
    // The override, else "YTexturedStyles" in the user's data folder when it exists, else in the
    // common one.
    YString GetStylesDirectory() override;
    // Chooses and loads the style file the settings name, then applies colours and scale.
    void LoadSettings(YXMLItem& settings) override;
    void SaveSettings(YXMLItem& settings) override;
    // The base reading, the renderer (made once), every textured element in a fixed order and
    // the frame table. A failure leaves the elements loaded so far with the new definition; the
    // rotator and the knob may fail alone.
    void Initialize(YWindows* windows) override;

    void GetClientRects(YControl* control, YRect& contentRect, YRect& freeClientRect) override;
    void GetCaptionSize(YControl* control, int& width, int& height) override;
    int GetCaptionHeight(int controlType, int captionType, bool withoutTopBorder) override;
    void GetBorderSizes(int controlType, int borderKind, int& x, int& y) override;
    // The outline of a top window at its drawn size: the alpha of the window's image, drawn as it
    // is drawn on screen. Left empty (no shape) when the image covers every pixel or none fits.
    void GetWindowShape(YControl* window, YAlphaMask& shape) override;
    // The caption bar of a control type and caption type; null where there is none.
    const YStyleCaptionSet* FindCaptionSet(int controlType, int captionType) const noexcept;

    // What the style hangs on a captioned control under "CCDE": the caption panel laid over the
    // caption bar and the standard buttons in it (styles/YTexturedStyleCaptionButtons.cpp).
    class ControlCaptionInstance : public YObject {
    public:
        static constexpr uint32_t kTag = 'C' | 'C' << 8 | 'D' << 16 | uint32_t('E') << 24;

        ControlCaptionInstance() = default;
        // Makes the panel in control: never saved, enabled with control, outside its layouts.
        ControlCaptionInstance(YControl* control, YTexturedStyle* style);
        // Places the panel over the caption bar and rebuilds its buttons; hides it when the
        // control has no caption bar.
        void Update(YTexturedStyle& style, YControl* control);
        // Shows (making it when missing) or hides one button and places it left of the buttons
        // placed so far; a separated one keeps 8 pixels to them.
        struct ButtonContent {
            int icon = -1;                             // a YStdIcon, or -1
            const YContentDataRef* content = nullptr;  // when there is no icon
        };
        using ClickHandler = void (*)(YEventTarget* target, const YOnClickParams* params);
        void UpdateButton(YStyleCaptionButton*& slot, bool shown, YTexturedStyle& style,
                          const YString& name, const ButtonContent& content, YEventTarget* target,
                          ClickHandler click, ClickHandler rightClick, bool separated,
                          const YSize& size);

        YControl* panel = nullptr;
        YStyleCaptionButton* close = nullptr;
        YStyleCaptionButton* minimize = nullptr;
        YStyleCaptionButton* maximize = nullptr;
        YStyleCaptionButton* help = nullptr;
        YStyleCaptionButton* collapse = nullptr;
        int32_t placed = 0;
    };
    // Hung on a caption-button descriptor under "CSBC": the button made for it, deleted with it.
    class SpecialCaptionButtonTag : public YObject {
    public:
        static constexpr uint32_t kTag = 'C' | 'S' << 8 | 'B' << 16 | uint32_t('C') << 24;
        ~SpecialCaptionButtonTag() override;

        YStyleCaptionButton* button = nullptr;
    };
    // The button made for a descriptor keeps it, borrowed, under "CCBI".
    static constexpr uint32_t kCaptionButtonInfoTag = 'C' | 'C' << 8 | 'B' << 16 | uint32_t('I') << 24;

    // The base preparation, then the caption panel of a control with a caption bar.
    void PrepareControl(YControl* control) override;
    // The control's caption instance; null when it has none.
    static ControlCaptionInstance* FindCaptionInstance(YControl* control);

    // Drawing of whole controls (styles/YTexturedStyleDraw.cpp). Data controls are read through
    // the interfaces of styles/YStyleControlData.h.
    void DrawControl(YControl* control, YDrawer& drawer) override;
    // True where the body of a window, panel, list or edit is an opaque flat fill.
    bool HidesBackground(YControl* control, const YRect& area) override;
    // Frees the "CSBC" tags of the control's descriptors (deleting their buttons), then deletes
    // the caption panel and the "CCDE" instance.
    void RemoveCaption(YControl* control) override;
    void GetContentMove(YControl* control, YRect& rect) override;
    long double GetValueFromPosition(YControl* tracker, int x) override;
    void GetValueButtonRect(YRect& out, YControl* tracker) override;
    int HandleScrollBarMouse(YControl* scrollBar, YSystemEvent& event) override;
    int GetScrollBarCursor(YControl* scrollBar, int x, int y) override;
    void DrawCheckIcon(YControl* control, YDrawer& drawer, int checkState, const YRect& rect) override;
    void DrawItem(YControl* control, YDrawer& drawer, const YRect& rect, int itemFlags,
                  bool isCursorRow) override;
    void DrawTreeCross(YControl* control, YDrawer& drawer, const YRect& rect, int unused1,
                       int unused2, bool opened) override;
    void DrawTreeLine(YControl* control, YDrawer& drawer, int x1, int y1, int x2, int y2) override;
    void DrawTabItem(YControl* control, YDrawer& drawer, int left, int top, int right, int bottom,
                     bool selected) override;
    void DrawMenuBarItem(YControl* control, YDrawer& drawer, int left, int top, int right,
                         int bottom, bool selected, bool enabled) override;
    void DrawSplitter(YControl* control, YDrawer& drawer, int left, int top, int right, int bottom,
                      int orientation, bool pressed) override;

    // The caption text of a captioned control, placed in the part of the bar the caption
    // buttons leave free (styles/YTexturedStyleCaption.cpp).
    void DrawCaptionText(YControl* control, YDrawer& drawer);
    // The control's caption cache (shared), or a new single-line, vertically centred content of
    // its caption text when it has none.
    YContentDataRef GetCaptionContent(YControl* control);
    // The product of the state alpha factors for draw-state flags, and alpha scaled by it.
    float GetStateAlphaFactor(int flags) const noexcept;
    uint8_t ScaleByState(uint8_t alpha, int flags) const noexcept;

    // For the image loaders.
    using YBaseStyle::LoadStyleBitmap;
    // Raises the default and minimal size of type to at least width x height.
    void RaiseControlSize(YControlType type, int width, int height);
    const FrameEntry& GetFrameEntry(YControlType type) const noexcept { return m_frames[int(type)]; }

    YStyleWindowPart window, panel, control, menu, edit;
    YStyleButtonPart button, captionButton;
    YStyleCheckPart checkBox, radioButton;
    YStyleValuePart tracker, progressBar;
    YStyleRoundPart rotator, knob;
    YStyleScrollPart hScrollBar, vScrollBar;
    YStyleItemPart tabSet, menuBar;
    YStyleCheckIcons controlCheckIcons;
    YStyleImageSet listSelector, listSelectedItem;
    YStyleImageSet menuSelector, menuSelectedItem;
    YColor treeLineColor{};
    YColor treeFillColor{};
    int32_t treeParentCrossOffset = 0;
    YStyleImageSet splitterVertical, splitterHorizontal;

    const YString& GetStyleName() const noexcept { return m_styleName; }
    const YString& GetDefaultStyleName() const noexcept { return m_defaultStyleName; }
    // For a caller that put back a definition of its own (the configuration window's cancel):
    // the name SaveSettings writes from then on.
    void SetStyleName(const YString& name) { m_styleName = name; }

private:
    void LoadTexturedElements(YXMLItem& definition);
    void FillFrameTable();
    // The window part of a control type; null for types without caption bars.
    const YStyleWindowPart* FindWindowPart(int controlType) const noexcept;
    void DrawResizeGrip(YControl* window, YDrawer& drawer);
    void DrawCheckBox(YControl* control, YDrawer& drawer, const YRect& rect, int flags);
    // Where tree markers go: the control's cached bitmap, else the drawer's own bitmap.
    static YBitmap* TreeBitmap(YControl* control, YDrawer& drawer);

    std::array<FrameEntry, kControlTypes> m_frames{};
    YString m_styleName;
    YString m_defaultStyleName{"Default"};
};

// The style factory of the GUI singleton: a textured style for the empty name and for
// "YTexturedStyle", null for any other.
YStyle* YCreateTexturedStyle(const YString& name);
// Makes YCreateTexturedStyle the factory that YWindows asks when it is given no style.
void YRegisterTexturedStyleFactory() noexcept;
