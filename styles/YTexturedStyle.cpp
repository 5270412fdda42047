/*
 * Turns the XML definition of a textured style into the records that each kind of control is drawn
 * from, and answers questions of size, borders and window shape from them. Initialize sets the
 * order: the base class, then a renderer, then the elements, then the frame table, which copies
 * borders and content offsets out of the loaded sets. The geometry methods read those copies,
 * while caption heights and the window shape come from the records themselves. A change to a set's
 * borders therefore shows only after the table is filled again.
 */
#include "styles/YTexturedStyle.h"

#include "core/YException.h"
#include "core/YTextConversion.h"
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YAlphaMask.h"
#include "io/xml/YXMLItem.h"
#include "styles/YStyleConfigurationHook.h"
#include "styles/YStyleFiles.h"
#include "ui/YControl.h"
#include "ui/YLayout.h"
#include "ui/YRenderer_YBitmap.h"
#include "ui/YWindowsServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using T = YControlType;

int32_t ReadTexturedInt(YXMLItem& item, const YString& name, int32_t defaultValue)
{
    // An absent attribute gives the default as it stands; a present one is clamped while still 64
    // bits wide, so a huge number ends at the int32_t limit instead of wrapping.
    if (!item.HasAttribute(name))
        return defaultValue;
    return int32_t(std::clamp<int64_t>(item.GetAttribute(name, YString()).ToInt64(),
                                       std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

void LoadRequiredSet(YStyleImageSet& set, YXMLItem& parent, const char* name, YTexturedStyle& style)
{
    YStyleImageSet::Load(set, *parent.GetRequiredSubItem(name), style);
}

// The rotator and the knob may fail alone: the rest of the style still loads.
template <class Step> void Tolerated(Step step)
{
    // Every exception is swallowed, and whatever the step changed before it stays changed. Steps
    // that follow a failing call inside the same lambda are skipped.
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

YTexturedStyle::YTexturedStyle() = default;

YTexturedStyle::~YTexturedStyle() = default;

void YTexturedStyle::GetDescription(YStyleDescription& out)
{
    out.number = 0;
    out.kind = 1;
    // YCreateTexturedStyle compares against this same name, so the two strings have to stay equal.
    out.name = "YTexturedStyle";
    out.description = "Universal textured style using XML definition";
    out.notice = "Textured style of the Y framework, 2026";
}

bool YTexturedStyle::ShowConfiguration(YControl* parent)
{
    YStyleConfigurationWindows* windows = YGetStyleConfigurationWindows();
    // Without registered configuration windows nothing is shown and the answer is false.
    return windows && windows->ShowTexturedStyleConfiguration(parent, *this);
}

YString YTexturedStyle::GetStylesDirectory()
{
    return YGetTexturedStylesDirectory(GetStylesDirectoryOverride());
}

void YTexturedStyle::LoadSettings(YXMLItem& settings)
{
    LoadStyleFile(settings, GetStylesDirectory(), m_styleName, m_defaultStyleName);
}

void YTexturedStyle::SaveSettings(YXMLItem& settings)
{
    // The style adds just its name to what the base class writes. The records are not saved;
    // Initialize reads them from the definition.
    YBaseStyle::SaveSettings(settings);
    settings.SetAttribute("Style", m_styleName);
}

void YTexturedStyle::RaiseControlSize(YControlType type, int width, int height)
{
    // Sizes only grow, each axis by itself: 80 x 20 raised by 30 x 25 becomes 80 x 25. Repeated
    // calls for one type therefore add up to the largest extent, in whatever order they come. The
    // loop runs over pointers so that the stored sizes change, not copies.
    for (Size* size : {&DefaultControlSize(type), &MinimalControlSize(type)}) {
        size->x = std::max(size->x, int32_t(width));
        size->y = std::max(size->y, int32_t(height));
    }
}

void YTexturedStyle::Initialize(YWindows* windows)
{
    YBaseStyle::Initialize(windows);
    // A renderer that is already set is kept with its own settings.
    if (!GetRenderer()) {
        auto renderer = std::make_unique<YRenderer_YBitmap>();
        renderer->SetSystemShapes(0);
        renderer->SetClearBackground(1);
        // The settings and the attachment have to come before SetRenderer, because moving the
        // pointer out leaves renderer null.
        renderer->Attach(windows);
        SetRenderer(std::move(renderer));
    }
    // Loading needs the renderer in place, as images report recoloured pixels to it. The table
    // comes last because it copies values out of the sets filled here.
    LoadTexturedElements(GetResources());
    FillFrameTable();
}

void YTexturedStyle::LoadTexturedElements(YXMLItem& definition)
{
    // The window is loaded outside the loop because, unlike the four below, it raises no control
    // size.
    YStyleWindowPart::Load(window, *definition.GetRequiredSubItem("window"), *this);
    struct WindowElement {
        const char* name;
        YStyleWindowPart* part;
        YControlType type;
    };
    // Each row ties an element name to its record and to the control type whose sizes it raises,
    // so an element is always loaded before its natural size is used.
    for (const WindowElement& element : {WindowElement{"panel", &panel, T::Panel},
                                         WindowElement{"control", &control, T::Control},
                                         WindowElement{"edit", &edit, T::Edit},
                                         WindowElement{"menu", &menu, T::Menu}}) {
        YStyleWindowPart::Load(*element.part, *definition.GetRequiredSubItem(element.name), *this);
        YStyleImageSet::RaiseControlSizes(element.part->image, *this, element.type);
    }
    YStyleButtonPart::Load(button, *definition.GetRequiredSubItem("button"), *this);
    YStyleImageSet::RaiseControlSizes(button.image, *this, T::Button);
    YStyleButtonPart::Load(captionButton, *definition.GetRequiredSubItem("captionbutton"), *this);
    YStyleImageSet::RaiseControlSizes(captionButton.image, *this, T::CaptionButton);

    YStyleCheckPart::Load(checkBox, *definition.GetRequiredSubItem("checkbox"), *this);
    // The radio button is the optional element here. Its fallback copies the check box, which must
    // therefore be loaded first.
    if (YXMLItem* radio = definition.FindSubItem("radiobutton"))
        YStyleCheckPart::Load(radioButton, *radio, *this);
    else
        radioButton = checkBox;

    YStyleValuePart::Load(tracker, *definition.GetRequiredSubItem("tracker"), *this);
    YStyleImageSet::RaiseControlSizes(tracker.image, *this, T::Tracker);
    YStyleValuePart::Load(progressBar, *definition.GetRequiredSubItem("progressbar"), *this);
    YStyleImageSet::RaiseControlSizes(progressBar.image, *this, T::ProgressBar);

    // Each of the two has its own guard, so a broken rotator does not keep the knob from loading.
    Tolerated([&] {
        YStyleRoundPart::Load(rotator, *definition.GetRequiredSubItem("rotator"), *this);
    });
    Tolerated([&] {
        YStyleRoundPart::Load(knob, *definition.GetRequiredSubItem("knob"), *this);
        // The knob is as large as its value button; only the height follows the scale.
        int width = 0, height = 0;
        // If loading the knob throws, this is not reached and the knob's sizes stay as they were.
        // A value button without images gives 0 x 0.
        YStyleImageState::GetFirstImageSize(knob.valueButton.states[YStyleImageSet::Normal], width,
                                            height);
        // A bitmap 40 high at a vertical factor of 1.5 gives 60. The result is assigned, not
        // raised, so the knob may also end up smaller than its former default.
        Size size{width, YClampStyleSize(height * GetResizeY())};
        DefaultControlSize(T::Knob) = size;
        MinimalControlSize(T::Knob) = size;
    });

    YStyleScrollPart::Load(hScrollBar, *definition.GetRequiredSubItem("hscrollbar"), *this);
    YStyleImageSet::RaiseControlSizes(hScrollBar.image, *this, T::HScrollBar);
    YStyleScrollPart::Load(vScrollBar, *definition.GetRequiredSubItem("vscrollbar"), *this);
    YStyleImageSet::RaiseControlSizes(vScrollBar.image, *this, T::VScrollBar);

    YStyleItemPart::Load(tabSet, *definition.GetRequiredSubItem("tabset"), *this);
    YStyleImageSet::RaiseControlSizes(tabSet.image, *this, T::TabSet);
    // The bar and its single item both raise the same type, so the tab set is at least as large as
    // the larger of the two on each axis; the menu bar below works alike.
    YStyleImageSet::RaiseControlSizes(tabSet.item, *this, T::TabSet);
    YStyleItemPart::Load(menuBar, *definition.GetRequiredSubItem("menubar"), *this);
    YStyleImageSet::RaiseControlSizes(menuBar.image, *this, T::MenuBar);
    YStyleImageSet::RaiseControlSizes(menuBar.item, *this, T::MenuBar);

    YXMLItem& checkIcons = *definition.GetRequiredSubItem("controlcheckbox");
    LoadStyleBitmap(controlCheckIcons.on, checkIcons.GetRequiredAttribute("iconon"), false);
    LoadStyleBitmap(controlCheckIcons.off, checkIcons.GetRequiredAttribute("iconoff"), false);
    LoadStyleBitmap(controlCheckIcons.grayed, checkIcons.GetRequiredAttribute("icongrayed"), false);
    // Clamping comes before the narrowing: 300 becomes 255, where a bare cast would give 44.
    controlCheckIcons.alpha = uint8_t(std::clamp(ReadTexturedInt(checkIcons, "alpha", 255), 0, 255));

    YXMLItem& list = *definition.GetRequiredSubItem("listcontrol");
    LoadRequiredSet(listSelector, list, "selector", *this);
    LoadRequiredSet(listSelectedItem, list, "selecteditem", *this);
    // The menu element was read above for its body and captions; its two row sets are stored apart
    // from that record and are read here.
    YXMLItem& menuElement = *definition.GetRequiredSubItem("menu");
    LoadRequiredSet(menuSelector, menuElement, "selector", *this);
    LoadRequiredSet(menuSelectedItem, menuElement, "selecteditem", *this);

    YXMLItem& tree = *definition.GetRequiredSubItem("treecontrol");
    // The attributes of the tree are optional and have defaults, but the element itself is
    // required.
    treeLineColor = YColorFromHexText(tree.GetAttribute("linecolor", "000000A0"));
    treeFillColor = YColorFromHexText(tree.GetAttribute("fillcolor", "C0C0C0C0"));
    treeParentCrossOffset = ReadTexturedInt(tree, "parentcrossoffset", 3);

    YXMLItem& splitter = *definition.GetRequiredSubItem("splitter");
    LoadRequiredSet(splitterVertical, splitter, "vimage", *this);
    LoadRequiredSet(splitterHorizontal, splitter, "himage", *this);
}

void YTexturedStyle::FillFrameTable()
{
    auto entryOf = [](const YStyleImageSet& set) {
        return FrameEntry{set.borderX, set.borderY, set.contentOffsetX, set.contentOffsetY};
    };
    // Starts as all null, so a control type without an assignment below gets a frame of zeros at
    // the end.
    const YStyleImageSet* sources[kControlTypes] = {};
    sources[int(T::Window)] = &window.image;
    sources[int(T::Panel)] = &panel.image;
    // List boxes and trees share the frame of the plain control, as switchers share that of the
    // edit. FindWindowPart groups the types the same way, and the two have to agree.
    sources[int(T::Control)] = sources[int(T::ListBox)] = sources[int(T::TreeControl)] =
        &control.image;
    sources[int(T::Button)] = &button.image;
    sources[int(T::CaptionButton)] = &captionButton.image;
    // The radio button's frame stands for both kinds of check box; it is the check box's own
    // when the definition has no radio button.
    sources[int(T::CheckBox)] = &radioButton.image;
    sources[int(T::Tracker)] = &tracker.image;
    // The rotator and the knob are taken even when their loading failed; the entry then holds
    // whatever borders and offsets the record was left with.
    sources[int(T::Rotator)] = &rotator.image;
    sources[int(T::Knob)] = &knob.image;
    sources[int(T::HScrollBar)] = &hScrollBar.image;
    sources[int(T::VScrollBar)] = &vScrollBar.image;
    sources[int(T::Edit)] = sources[int(T::Switcher)] = &edit.image;
    sources[int(T::ProgressBar)] = &progressBar.image;
    sources[int(T::TabSet)] = &tabSet.image;
    sources[int(T::Menu)] = &menu.image;
    sources[int(T::MenuBar)] = &menuBar.image;
    // The loop copies values, so the table keeps no pointers into the sets.
    for (int t = 0; t < kControlTypes; ++t)
        m_frames[t] = sources[t] ? entryOf(*sources[t]) : FrameEntry{};
}

// ---- geometry ----

const YStyleWindowPart* YTexturedStyle::FindWindowPart(int controlType) const noexcept
{
    switch (T(controlType)) {
    case T::Window: return &window;
    case T::Panel: return &panel;
    case T::Control:
    case T::ListBox:
    case T::TreeControl: return &control;
    case T::Edit:
    case T::Switcher: return &edit;
    case T::Menu: return &menu;
    default: return nullptr;
    }
}

const YStyleCaptionSet* YTexturedStyle::FindCaptionSet(int controlType, int captionType) const noexcept
{
    // Null comes back both for a control type without a window part and for a caption type other
    // than the three sizes, so callers need a single test. The pointer refers to a member of the
    // style.
    const YStyleWindowPart* part = FindWindowPart(controlType);
    if (!part)
        return nullptr;
    switch (YCaptionType(captionType)) {
    case YCaptionType::Small: return &part->smallCaption;
    case YCaptionType::Normal: return &part->normalCaption;
    case YCaptionType::Large: return &part->largeCaption;
    default: return nullptr;
    }
}

int YTexturedStyle::GetCaptionHeight(int controlType, int captionType, bool withoutTopBorder)
{
    const YStyleCaptionSet* caption = FindCaptionSet(controlType, captionType);
    if (!caption)
        return 0;
    // Both parts are held within 0 ... 65535 when read: the sum cannot overflow.
    return withoutTopBorder ? caption->captionHeight : caption->captionHeight + caption->topBorder;
}

void YTexturedStyle::GetBorderSizes(int controlType, int, int& x, int& y)
{
    // The type indexes m_frames directly, so one outside the table has to be caught first; it gets
    // borders of 0.
    if (controlType < 0 || controlType >= kControlTypes) {
        x = y = 0;
        return;
    }
    x = m_frames[controlType].borderX;
    y = m_frames[controlType].borderY;
}

void YTexturedStyle::GetClientRects(YControl* target, YRect& contentRect, YRect& freeClientRect)
{
    YControlType type = target->GetControlType();
    bool done = false;
    // A tracker whose value button is enabled offers that button's rectangle as its content. If
    // the rectangle is empty, done stays false and the base class decides.
    if (type == T::Tracker && tracker.enableValueButton != 0) {
        YRect button;
        GetValueButtonRect(button, target);
        if (!button.IsEmpty()) {
            contentRect = freeClientRect = button;
            done = true;
        }
    } else if (type == T::Rotator) {
        // The rotator's content is its whole area with inclusive edges: 50 x 40 gives 0, 0, 49,
        // 39.
        contentRect = freeClientRect = YRect{0, 0, YClampInt32(int64_t(target->GetEffectiveWidth()) - 1),
                                             YClampInt32(int64_t(target->GetEffectiveHeight()) - 1)};
        done = true;
    }
    if (!done)
        YBaseStyle::GetClientRects(target, contentRect, freeClientRect);
    int t = int(type);
    if (t < 0 || t >= kControlTypes)
        return;
    // The offset applies whichever branch set the rectangles. It is added to opposite edges alike,
    // so they move without changing size: 5 to 94 with an offset of 2 becomes 7 to 96.
    const FrameEntry& frame = m_frames[t];
    for (YRect* rect : {&contentRect, &freeClientRect}) {
        rect->left = YClampInt32(int64_t(rect->left) + frame.contentOffsetX);
        rect->right = YClampInt32(int64_t(rect->right) + frame.contentOffsetX);
        rect->top = YClampInt32(int64_t(rect->top) + frame.contentOffsetY);
        rect->bottom = YClampInt32(int64_t(rect->bottom) + frame.contentOffsetY);
    }
}

void YTexturedStyle::GetCaptionSize(YControl* target, int& width, int& height)
{
    width = 0;
    int type = int(target->GetControlType());
    int bx = 0, by = 0;
    GetBorderSizes(type, 0, bx, by);
    // The caption's top border is left out here, unlike in GetCaptionHeight: height 20 and border
    // 3 give 23. Without a caption both borders remain, here 6. The width is always 0.
    if (const YStyleCaptionSet* caption = FindCaptionSet(type, int(target->GetCaptionType())))
        height = caption->captionHeight + by;
    else
        height = 2 * by;
}

void YTexturedStyle::GetWindowShape(YControl* target, YAlphaMask& shape)
{
    // Freed first, so that every early return below leaves the shape empty, which stands for a
    // plain rectangle.
    shape.Free();
    const int width = target->GetEffectiveWidth(), height = target->GetEffectiveHeight();
    if (width <= 0 || height <= 0)
        return;
    YStyleImage* chosen = nullptr;
    // The same first-fit rule as YStyleImageState::ChooseImage, so the shape follows the image
    // that Draw would pick for a normal window of this size.
    for (const auto& image : window.image.states[YStyleImageSet::Normal].images) {
        if (image->minWidth <= width && image->minHeight <= height) {
            chosen = image.get();
            break;
        }
    }
    if (!chosen || chosen->bitmap.GetWidth() <= 0 || chosen->bitmap.GetHeight() <= 0)
        return;
    YBitmap picture;
    picture.Create({width, height}, false);
    // Starting from transparent pixels makes whatever the image does not paint count as coverage
    // 0.
    picture.Fill(YColor{0, 0, 0, 0});
    YDrawerToYBitmap drawer(&picture);
    // Copy at alpha 255 carries the image's own alpha into the picture, and the coverage is read
    // from there; the state's alpha plays no part.
    drawer.DrawBitmapWithCorners(
        {0, 0, width - 1, height - 1}, &chosen->bitmap,
        {0, 0, chosen->bitmap.GetWidth() - 1, chosen->bitmap.GetHeight() - 1},
        {chosen->hCorner, chosen->vCorner}, chosen->fill, chosen->hFill, chosen->vFill, 255,
        YColorOp::Copy);
    const YColor* pixels = picture.GetPixels();
    // Both factors are widened before multiplying, since a product of two large int sizes could
    // overflow.
    const size_t count = size_t(width) * size_t(height);
    // The window system keeps the pixels of coverage 100 or more: a shape that would keep them
    // all is no shape.
    constexpr uint8_t kKeptCoverage = 100;
    // One pixel with an alpha of 99 is enough to need a shape.
    if (std::all_of(pixels, pixels + count, [](const YColor& p) { return p.A >= kKeptCoverage; }))
        return;
    shape.Create(width, height);
    // The pixels lie row by row, so at width 100 the point x = 5, y = 2 is index 205. The full
    // alpha is stored, not just kept or cut.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shape.SetCoverage(x, y, pixels[size_t(y) * size_t(width) + size_t(x)].A);
}

// ---- the factory ----

YStyle* YCreateTexturedStyle(const YString& name)
{
    // An empty name also selects this style, and case does not matter. The new object passes to
    // the caller; any other name gives null.
    if (name.IsEmpty() || YString::CompareNoCase(name, YString("YTexturedStyle")) == 0)
        return new YTexturedStyle;
    return nullptr;
}

void YRegisterTexturedStyleFactory() noexcept
{
    // Registration takes this explicit call; no static object here does it at start-up.
    YRegisterStyleFactory(&YCreateTexturedStyle);
}
