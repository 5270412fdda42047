/*
 * Loads the image sets of the textured style from a style definition and measures them. A set
 * holds states, a state holds a list of images, and attributes fall through these levels: what the
 * set element says is the default for its states, and what a state says is the default for its
 * images. The part loaders at the end build their records from several such sets. Integer
 * attributes are clamped as they are read, and a set or caption whose loading throws is emptied
 * before the exception goes on. Pixels are adjusted and tinted at load with the style's main
 * colours, so a changed main colour shows only after a new load.
 */
#include "styles/YStyleImage.h"

#include "core/YTextConversion.h"
#include "drawer/YRenderer.h"
#include "io/xml/YXMLItem.h"
#include "styles/YTexturedStyle.h"
#include "ui/YControlEnums.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Upper bound of the sizes read here. It keeps sums such as two corners plus one, at most 131071,
// far inside 32 bits.
constexpr int32_t kMaxStyleSize = 65535;

// Only a missing attribute gives the default; one that is present but empty is still converted.
// ReadColor and ReadIdentifier differ here, as they treat empty like missing.
int64_t ReadInt64(YXMLItem& item, const YString& name, int64_t defaultValue)
{
    if (!item.HasAttribute(name))
        return defaultValue;
    return item.GetAttribute(name, YString()).ToInt64();
}

// Clamped while still 64 bits wide, because narrowing first would let a large value wrap into an
// ordinary looking one.
int32_t ReadImageInt(YXMLItem& item, const YString& name, int32_t defaultValue)
{
    return int32_t(std::clamp<int64_t>(ReadInt64(item, name, defaultValue),
                                       std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Out-of-range sizes are pulled in, not refused: -5 becomes 0 and 70000 becomes 65535. The default
// passes through the same clamp.
int32_t ReadSize(YXMLItem& item, const YString& name, int32_t defaultValue)
{
    return int32_t(std::clamp<int64_t>(ReadInt64(item, name, defaultValue), 0, kMaxStyleSize));
}

uint8_t ReadByte(YXMLItem& item, const YString& name, int32_t defaultValue)
{
    return uint8_t(std::clamp<int64_t>(ReadInt64(item, name, defaultValue), 0, 255));
}

double ReadImageDouble(YXMLItem& item, const YString& name, double defaultValue)
{
    if (!item.HasAttribute(name))
        return defaultValue;
    return item.GetAttribute(name, YString()).ToDouble();
}

// Absent or empty keeps the default.
YColor ReadColor(YXMLItem& item, const YString& name, YColor defaultValue)
{
    YString text = item.GetAttribute(name, YString());
    return text.IsEmpty() ? defaultValue : YColorFromHexText(text);
}

template <class E> E ReadIdentifier(YXMLItem& item, const YString& name, E defaultValue)
{
    YString text = item.GetAttribute(name, YString());
    return text.IsEmpty() ? defaultValue : YParseIdentifier<E>(text);
}

YString TintName(int index)
{
    return YString("changecolortomain") + YString::FromInt(index);
}

// The main colour i at the strength given: its alpha becomes the strength of the tint.
YColor TintColor(YTexturedStyle& style, int index, uint8_t strength)
{
    YColor color = style.GetMainColor(index);
    // Adding 1 to the alpha lets an opaque main colour keep the full strength: 128 with alpha 255
    // gives 128 * 256 >> 8 = 128. With alpha 127 it gives 64.
    color.A = uint8_t((uint32_t(strength) * (uint32_t(color.A) + 1)) >> 8);
    return color;
}

void ApplyTint(YBitmap& bitmap, YColor tint, bool withSaturation)
{
    if (withSaturation)
        bitmap.ColorizeWithSaturation(tint);
    else
        bitmap.Colorize(tint);
}

// A fill or outline colour is tinted as a bitmap of one pixel would be; its alpha stays.
void TintSingleColor(YColor& color, YColor tint, bool withSaturation)
{
    YBitmap pixel;
    pixel.Create({1, 1}, false);
    pixel.GetPixels()[0] = color;
    ApplyTint(pixel, tint, withSaturation);
    YColor tinted = pixel.GetPixels()[0];
    color = YColor{tinted.B, tinted.G, tinted.R, color.A};
}

// Converting a double outside the range of int32_t is undefined in C++, so the value is clamped
// first. NaN needs its own test because a clamp does not catch it.
int32_t TruncToInt32(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(std::trunc(value), double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

// NaN compares false and so counts as zero. A contrast or saturation that is not a number
// therefore does not by itself start an adjustment in YStyleImage::Load.
bool NotZero(double value) noexcept
{
    return std::fabs(value) >= 1e-20;
}

// Indexed by the state number that also indexes states and stateAlphas, so the order must follow
// the state constants of YStyleImageSet.
const char* const kStateNames[YStyleImageSet::kStates] = {
    "normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};
// Parallel to kStateNames. These are attributes of the set element, not of the state elements, so
// a state without its own element can still have an alpha.
const char* const kStateAlphaNames[YStyleImageSet::kStates] = {
    "normalalpha", "Focusedalpha", "HLalpha", "FocusedHLalpha", "Clickedalpha", "ClickedHLalpha",
    "Disabledalpha"};

// A required child set; a set that fails is left empty by its loader.
void LoadChildSet(YStyleImageSet& set, YXMLItem& parent, const char* name, YTexturedStyle& style)
{
    YStyleImageSet::Load(set, *parent.GetRequiredSubItem(name), style);
}

}  // namespace

int32_t YClampStyleSize(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(std::trunc(value), 0.0, double(kMaxStyleSize)));
}

// ---- YStyleImage ----

void YStyleImage::ReadAttributes(YStyleImageAttributes& record, YXMLItem& item,
                                 const YStyleImageAttributes& defaults)
{
    YStyleImageAttributes read;
    read.minWidth = ReadSize(item, "minw", defaults.minWidth);
    read.minHeight = ReadSize(item, "minh", defaults.minHeight);
    read.hCorner = ReadSize(item, "hcorner", defaults.hCorner);
    read.vCorner = ReadSize(item, "vcorner", defaults.vCorner);
    read.hFill = ReadIdentifier(item, "hfill", defaults.hFill);
    read.vFill = ReadIdentifier(item, "vfill", defaults.vFill);
    read.fill = ReadIdentifier(item, "fill", defaults.fill);
    // Each strength has its own default, so an image can override one tint and still inherit the
    // other three from its state or set.
    for (int i = 0; i < 4; ++i)
        read.tint[i] = ReadByte(item, TintName(i), defaults.tint[i]);
    read.tintWithSaturation = ReadImageInt(item, "colorizewithsaturation", defaults.tintWithSaturation) != 0;
    // Read whole before storing: record and defaults may be one object.
    record = read;
}

void YStyleImage::Load(YStyleImage& image, YXMLItem& item, YTexturedStyle& style,
                       const YStyleImageAttributes& defaults)
{
    // The image is itself the attribute record, so its corners and tints are in place for the
    // steps below.
    ReadAttributes(image, item, defaults);
    // An image narrower than its two corners cannot be drawn: it needs one column between them.
    if (image.minWidth <= 2 * image.hCorner)
        image.minWidth = 2 * image.hCorner + 1;
    // With vcorner 8 and minh 10 the height becomes 17: two corners of 8 and one row between them.
    if (image.minHeight <= 2 * image.vCorner)
        image.minHeight = 2 * image.vCorner + 1;
    // Loaded without the style's scale. The adjustments that follow work in place on these pixels,
    // each on the result of the one before: contrast and brightness, saturation, then tints.
    style.LoadStyleBitmap(image.bitmap, item.GetRequiredAttribute("id"), false);

    bool changed = false;
    float contrast = float(ReadImageDouble(item, "changecontrast", 1.0));
    float brightness = float(ReadImageDouble(item, "changebrightness", 0.0));
    if (NotZero(contrast - 1.0f) || NotZero(brightness)) {
        // Both factors are turned into steps of 1/255 and truncated: a contrast of 1.5 becomes 382
        // and a brightness of 0.5 becomes 127.
        image.bitmap.ChangeContrast(TruncToInt32(double(contrast) * 255),
                                    TruncToInt32(double(brightness) * 255));
        changed = true;
    }
    float addedSaturation = float(ReadImageDouble(item, "changesaturation", 0.0));
    float saturationFactor = float(ReadImageDouble(item, "multiplysaturation", 1.0));
    if (NotZero(addedSaturation) || NotZero(saturationFactor - 1.0f)) {
        // The added saturation is passed in its own units, not multiplied by 255 as brightness is:
        // 12.7 arrives as 12.
        image.bitmap.ChangeSaturation(TruncToInt32(addedSaturation), saturationFactor);
        changed = true;
    }
    // The main colours are applied in index order, each over the result of the previous one, so
    // swapping two of them can change the image.
    for (int i = 0; i < 4; ++i) {
        if (image.tint[i] == 0)
            continue;
        ApplyTint(image.bitmap, TintColor(style, i, image.tint[i]), image.tintWithSaturation != 0);
        changed = true;
    }
    // The renderer is told only when pixels were altered after loading, and the style may have no
    // renderer yet.
    if (changed)
        if (YRenderer* renderer = style.GetRenderer())
            renderer->UpdateBitmap(&image.bitmap);
}

// ---- YStyleImageState ----

YStyleImageState::YStyleImageState(const YStyleImageState& other)
    : YStyleStateAttributes(other), present(other.present)
{
    // The images are held by unique_ptr, so each is cloned; a copied state can then be changed or
    // destroyed without touching the original.
    images.reserve(other.images.size());
    for (const auto& image : other.images)
        images.push_back(std::make_unique<YStyleImage>(*image));
}

YStyleImageState& YStyleImageState::operator=(const YStyleImageState& other)
{
    if (this != &other) {
        // The copy is built in full before anything is replaced, so a failed allocation leaves
        // this state as it was. The next line needs a move assignment: without one it would call
        // this operator again without end.
        YStyleImageState copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void YStyleImageState::ReadAttributes(YStyleStateAttributes& record, YXMLItem& item,
                                      const YStyleStateAttributes& defaults)
{
    // Collected in a local record because YStyleImageSet::Load passes the same object as record
    // and defaults.
    YStyleStateAttributes read;
    read.width = ReadSize(item, "width", defaults.width);
    read.height = ReadSize(item, "height", defaults.height);
    read.sizeFromCorners = ReadImageInt(item, "minimalsizebycorners", defaults.sizeFromCorners) != 0;
    read.cornerSize = ReadSize(item, "cornersize", defaults.cornerSize);
    read.op = ReadIdentifier(item, "op", defaults.op);
    read.alpha = ReadByte(item, "alpha", defaults.alpha);
    read.fillColor = ReadColor(item, "color", defaults.fillColor);
    read.outlineColor = ReadColor(item, "rectanglecolor", defaults.outlineColor);
    read.rectangleBorderX = ReadSize(item, "rectangleborderx", defaults.rectangleBorderX);
    read.rectangleBorderY = ReadSize(item, "rectanglebordery", defaults.rectangleBorderY);
    read.gradient = ReadImageInt(item, "Gradient", defaults.gradient);
    record = read;
}

void YStyleImageState::Load(YStyleImageState& state, YXMLItem& item, YTexturedStyle& style,
                            const YStyleImageDefaults& defaults)
{
    // A gradient written on the set element does not reach its states.
    YStyleStateAttributes stateDefaults = defaults.state;
    stateDefaults.gradient = 16;
    ReadAttributes(state, item, stateDefaults);
    YStyleImageAttributes imageDefaults;
    // Image attributes written on the state element are read over those of the set and become the
    // defaults for each image below.
    YStyleImage::ReadAttributes(imageDefaults, item, defaults.image);

    // The images are appended, so a state that is loaded again must first drop its old ones.
    state.images.clear();
    YXMLItemIterator children(&item, "image");
    while (YXMLItem* child = children.Next()) {
        // The image joins the list before it is loaded. If its loading throws, the half-read entry
        // is removed by the reset in YStyleImageSet::Load.
        state.images.push_back(std::make_unique<YStyleImage>());
        YStyleImage::Load(*state.images.back(), *child, style, imageDefaults);
    }
    // The first image overrules the width and height attributes: with width 40 and a first image
    // 24 pixels wide, the state's width is 24. The attributes count only for a state without
    // images.
    if (!state.images.empty()) {
        state.width = state.images.front()->bitmap.GetWidth();
        state.height = state.images.front()->bitmap.GetHeight();
    }
    state.present = true;
    // Fill and outline follow the tints of the state element, inherited ones included; tints
    // written on a single image do not reach them.
    for (int i = 0; i < 4; ++i) {
        if (imageDefaults.tint[i] == 0)
            continue;
        YColor tint = TintColor(style, i, imageDefaults.tint[i]);
        TintSingleColor(state.fillColor, tint, imageDefaults.tintWithSaturation != 0);
        TintSingleColor(state.outlineColor, tint, imageDefaults.tintWithSaturation != 0);
    }
}

void YStyleImageState::GetSize(const YStyleImageState& state, int& width, int& height)
{
    if (state.images.empty()) {
        width = state.width;
        height = state.height;
    } else if (!state.sizeFromCorners) {
        // The last image decides here, while the state's own width and height come from the first,
        // so the two can differ when a state has several images.
        width = state.images.back()->bitmap.GetWidth();
        height = state.images.back()->bitmap.GetHeight();
    } else {
        width = height = 0;
        // Each axis takes its own maximum: images with minimal sizes 10 x 30 and 20 x 5 give 20 x
        // 30.
        for (const auto& image : state.images) {
            width = std::max(width, int(image->minWidth));
            height = std::max(height, int(image->minHeight));
        }
    }
}

// Unlike GetSize, this answers 0 x 0 for a state without images, even when it has width and height
// attributes.
void YStyleImageState::GetFirstImageSize(const YStyleImageState& state, int& width, int& height)
{
    if (state.images.empty()) {
        width = height = 0;
        return;
    }
    width = state.images.front()->bitmap.GetWidth();
    height = state.images.front()->bitmap.GetHeight();
}

// ---- YStyleImageSet ----

void YStyleImageSet::Reset()
{
    *this = YStyleImageSet();
}

void YStyleImageSet::Load(YStyleImageSet& set, YXMLItem& item, YTexturedStyle& style)
{
    try {
        // Image and state attributes on the set element are the defaults of all its states.
        YStyleImageDefaults defaults;
        // The record serves as its own fallback, so attributes missing on the set element keep
        // their initial values.
        YStyleImage::ReadAttributes(defaults.image, item, defaults.image);
        YStyleImageState::ReadAttributes(defaults.state, item, defaults.state);

        // Normal goes through the required lookup, while the other states may be missing and are
        // then marked as not present.
        YStyleImageState::Load(set.states[Normal], *item.GetRequiredSubItem(kStateNames[Normal]),
                               style, defaults);
        set.stateAlphas[Normal] = ReadByte(item, kStateAlphaNames[Normal], 255);
        for (int s = Focused; s < kStates; ++s) {
            YStyleImageState& state = set.states[s];
            if (YXMLItem* child = item.FindSubItem(kStateNames[s])) {
                YStyleImageState::Load(state, *child, style, defaults);
            } else {
                // Clears what an earlier load may have left, so that a reloaded set does not show
                // images of the former definition.
                state.images.clear();
                state.present = false;
            }
            set.stateAlphas[s] = ReadByte(item, kStateAlphaNames[s], 255);
        }
        set.borderX = ReadSize(item, "borderx", 0);
        set.borderY = ReadSize(item, "bordery", 0);
        set.contentOffsetX = ReadSize(item, "contentoffsetx", 0);
        set.contentOffsetY = ReadSize(item, "contentoffsety", 0);
    } catch (...) {
        // No record keeps a half-read image list.
        set.Reset();
        throw;
    }
}

// Only the normal state is measured; larger images in other states do not raise the control's
// sizes.
void YStyleImageSet::RaiseControlSizes(const YStyleImageSet& set, YTexturedStyle& style,
                                       YControlType type)
{
    int width = 0, height = 0;
    YStyleImageState::GetSize(set.states[Normal], width, height);
    style.RaiseControlSize(type, width, height);
}

// ---- YStyleCaptionSet ----

void YStyleCaptionSet::Reset()
{
    *this = YStyleCaptionSet();
}

void YStyleCaptionSet::Load(YStyleCaptionSet& set, YXMLItem& item, YTexturedStyle& style)
{
    try {
        // The caption's images and its own fields come from the same element. If this call throws,
        // it has emptied only the image set part, and the catch below clears the caption fields
        // too.
        YStyleImageSet::Load(set, item, style);
        double resizeY = style.GetResizeY();
        set.captionTextColor = ReadColor(item, "captiontextcolor", YColor{255, 255, 255, 255});
        set.captionTextOp = ReadIdentifier(item, "captiontextop", YColorOp::Alphablend);
        set.captionFont = int32_t(ReadIdentifier(item, "captionfont", YStdFont::Normal));
        YString height = item.GetRequiredAttribute("captionheight");
        // Clamped before and after scaling: 20 at a scale of 1.5 gives 30. Without
        // captionimageheight the image height below starts from this 30 and becomes 45.
        set.captionHeight = YClampStyleSize(YClampStyleSize(double(height.ToInt64())) * resizeY);
        set.topBorder = ReadSize(item, "topborder", 0);
        // The default is the caption height already scaled, and it is scaled once more.
        set.captionImageHeight = YClampStyleSize(
            ReadSize(item, "captionimageheight", set.captionHeight) * resizeY);
        // The borders and the text offset are kept as written; only the two heights are multiplied
        // by the vertical scale.
        set.contentTopBorder = ReadSize(item, "contenttopborder", 0);
        set.contentBottomBorder = ReadSize(item, "contentbottomborder", 0);
        set.contentLeftBorder = ReadSize(item, "contentleftborder", 0);
        set.contentRightBorder = ReadSize(item, "contentrightborder", 0);
        set.captionTextOffset = ReadSize(item, "captiontextoffset", 0);
        set.backgroundUnderCaption = ReadImageInt(item, "backgroundundercaption", 0);
        set.centerText = ReadImageInt(item, "centertext", 1);
    } catch (...) {
        set.Reset();
        throw;
    }
}

// ---- part records ----

void YStyleWindowPart::Load(YStyleWindowPart& part, YXMLItem& item, YTexturedStyle& style)
{
    // Nothing is caught at this level: a set that fails while loading empties itself and the
    // exception goes on, while sets loaded before it keep their new content.
    LoadChildSet(part.image, item, "image", style);
    YStyleCaptionSet::Load(part.smallCaption, *item.GetRequiredSubItem("smallcaption"), style);
    YStyleCaptionSet::Load(part.normalCaption, *item.GetRequiredSubItem("normalcaption"), style);
    YStyleCaptionSet::Load(part.largeCaption, *item.GetRequiredSubItem("largecaption"), style);
}

void YStyleButtonPart::Load(YStyleButtonPart& part, YXMLItem& item, YTexturedStyle& style)
{
    LoadChildSet(part.image, item, "image", style);
    part.contentMoveX = ReadSize(item, "contentmovex", 0);
    part.contentMoveY = ReadSize(item, "contentmovey", 0);
}

void YStyleCheckPart::Load(YStyleCheckPart& part, YXMLItem& item, YTexturedStyle& style)
{
    LoadChildSet(part.image, item, "image", style);
    LoadChildSet(part.on, item, "on", style);
    LoadChildSet(part.off, item, "off", style);
    LoadChildSet(part.grayed, item, "grayed", style);
}

void YStyleValuePart::Load(YStyleValuePart& part, YXMLItem& item, YTexturedStyle& style)
{
    LoadChildSet(part.image, item, "image", style);
    LoadChildSet(part.selector, item, "selector", style);
    part.selectorOverlay = ReadSize(item, "selectoroverlay", 0);
    part.borderSize = ReadSize(item, "bordersize", 0);
    part.enableValueButton = ReadImageInt(item, "enablevaluebutton", 0);
    // Without the value button its element is not looked up and may be missing. valueButton then
    // keeps its former content, so enableValueButton has to be checked before using it.
    if (part.enableValueButton == 0)
        return;
    LoadChildSet(part.valueButton, item, "valuebutton", style);
    YStyleImageState& normal = part.valueButton.states[YStyleImageSet::Normal];
    if (!normal.images.empty()) {
        YStyleImage& first = *normal.images.front();
        // Of all the images only the first one of the normal state is widened: 20 at a horizontal
        // scale of 1.5 gives 30.
        first.minWidth = YClampStyleSize(first.minWidth * style.GetResizeX());
    }
}

void YStyleRoundPart::Load(YStyleRoundPart& part, YXMLItem& item, YTexturedStyle& style)
{
    // All three sets are optional here, and a missing element leaves the set as it was before the
    // call.
    if (YXMLItem* child = item.FindSubItem("image"))
        YStyleImageSet::Load(part.image, *child, style);
    if (YXMLItem* child = item.FindSubItem("selector"))
        YStyleImageSet::Load(part.selector, *child, style);
    if (YXMLItem* child = item.FindSubItem("valuebutton"))
        YStyleImageSet::Load(part.valueButton, *child, style);
    part.baseAngle = item.GetAttribute("baseangle", "0.785398").ToDouble();
    part.selectorRatio = item.GetAttribute("selectorratio", "0.5").ToDouble();
}

void YStyleScrollPart::Load(YStyleScrollPart& part, YXMLItem& item, YTexturedStyle& style)
{
    LoadChildSet(part.image, item, "image", style);
    LoadChildSet(part.locator, item, "locator", style);
    YString arrowSize = item.GetRequiredAttribute("arrowsize");
    part.arrowSize = YClampStyleSize(double(arrowSize.ToInt64()));
    // Must follow the loading of the locator. The height is that of the first normal image, or the
    // height attribute when the state has no images.
    part.minimalLocatorLength = part.locator.states[YStyleImageSet::Normal].height;
}

void YStyleItemPart::Load(YStyleItemPart& part, YXMLItem& element, YTexturedStyle& style)
{
    // All three sets go through the required lookup, in this order, so an element lacking one of
    // them stops the loading there.
    LoadChildSet(part.image, element, "image", style);
    LoadChildSet(part.item, element, "item", style);
    LoadChildSet(part.selectedItem, element, "selecteditem", style);
}
