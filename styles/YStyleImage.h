#pragma once
// The image records of the textured style: one bitmap (YStyleImage), one visual state with its
// bitmaps, fill and outline (YStyleImageState), one textured element with its seven states
// (YStyleImageSet), a caption bar (YStyleCaptionSet) and the records of each control's parts.
// They are read from the style definition once and recoloured at load, so drawing only blits.
#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "graphics/YBitmap.h"
#include "graphics/YColorOp.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class YControl;
class YDrawer;
class YTexturedStyle;
class YXMLItem;
struct YRect;
enum class YControlType : int32_t;

// What one bitmap of a state is made of, apart from its pixels.
struct YStyleImageAttributes {
    int32_t minWidth = 0;     // "minw"
    int32_t minHeight = 0;    // "minh"
    int32_t hCorner = 0;      // "hcorner"
    int32_t vCorner = 0;      // "vcorner"
    YBitmapFill hFill = YBitmapFill::Stretch;  // "hfill": top and bottom edges
    YBitmapFill vFill = YBitmapFill::Stretch;  // "vfill": left and right edges
    YBitmapFill fill = YBitmapFill::Stretch;   // "fill": the centre
    std::array<uint8_t, 4> tint{};             // "changecolortomain0" ... "3"
    uint8_t tintWithSaturation = 1;            // "colorizewithsaturation"
};

// What a state draws besides its bitmaps.
struct YStyleStateAttributes {
    int32_t width = 0;  // "width", "height": the natural size of a state without images
    int32_t height = 0;
    uint8_t sizeFromCorners = 0;  // "minimalsizebycorners"
    int32_t cornerSize = 0;       // "cornersize"
    YColorOp op = YColorOp::Alphablend;  // "op"
    uint8_t alpha = 255;                 // "alpha"
    YColor fillColor{};                  // "color"
    YColor outlineColor{};               // "rectanglecolor"
    int32_t rectangleBorderX = 0;        // "rectangleborderx"
    int32_t rectangleBorderY = 0;        // "rectanglebordery"
    int32_t gradient = 16;               // "Gradient"
};

// Handed down from a set element to its states and from a state element to its images.
struct YStyleImageDefaults {
    YStyleImageAttributes image;
    YStyleStateAttributes state;
};

struct YStyleImage : YStyleImageAttributes {
    YBitmap bitmap;

    // Fills record from item's attributes, each absent one taken from defaults.
    static void ReadAttributes(YStyleImageAttributes& record, YXMLItem& item,
                               const YStyleImageAttributes& defaults);
    // Reads the attributes, loads the bitmap "id" and recolours it; tells the style's renderer
    // when the pixels were changed.
    static void Load(YStyleImage& image, YXMLItem& item, YTexturedStyle& style,
                     const YStyleImageAttributes& defaults);
};

struct YStyleImageState : YStyleStateAttributes {
    bool present = false;
    std::vector<std::unique_ptr<YStyleImage>> images;  // in preference order

    YStyleImageState() = default;
    YStyleImageState(const YStyleImageState& other);
    YStyleImageState& operator=(const YStyleImageState& other);
    YStyleImageState(YStyleImageState&&) noexcept = default;
    YStyleImageState& operator=(YStyleImageState&&) noexcept = default;

    static void ReadAttributes(YStyleStateAttributes& record, YXMLItem& item,
                               const YStyleStateAttributes& defaults);
    static void Load(YStyleImageState& state, YXMLItem& item, YTexturedStyle& style,
                     const YStyleImageDefaults& defaults);
    // The natural size: the attributes without images, else the last image's size, or with
    // sizeFromCorners the largest minimal size over the images.
    static void GetSize(const YStyleImageState& state, int& width, int& height);
    // The size of the first image's bitmap; 0 x 0 without images.
    static void GetFirstImageSize(const YStyleImageState& state, int& width, int& height);

    // Drawing (styles/YStyleImageDraw.cpp). The first image whose minimal size fits rect as a
    // nine-part bitmap with unscaled corners, then the fill (flat, double gradient or rounded)
    // and the outline, inset by the rectangle borders; alpha scales the state's own.
    static void Draw(const YStyleImageState& state, YDrawer& drawer, const YRect& rect,
                     uint8_t alpha);
    // The fitting image placed by fitFlags without enlarging it (YDrawer::DrawBitmapFitted),
    // then a plain fill and outline on rect itself.
    static void DrawFitted(const YStyleImageState& state, YDrawer& drawer, const YRect& rect,
                           int fitFlags, uint8_t alpha);
    // The state at its own height from rect's top, clipped to rect.
    // Whether Draw into rect at alpha sets every pixel of area to a colour of its own, whatever
    // the pixels were before (an opaque flat fill over it).
    static bool CoversOpaquely(const YStyleImageState& state, const YRect& rect, uint8_t alpha,
                               const YRect& area) noexcept;
    static void DrawTopPart(const YStyleImageState& state, YDrawer& drawer, const YRect& rect,
                            uint8_t alpha);
    // The first image that fits a destination of width x height; null when none does.
    static const YStyleImage* ChooseImage(const YStyleImageState& state, int64_t width,
                                          int64_t height) noexcept;
};

struct YStyleImageSet {
    enum State { Normal, Focused, Highlighted, FocusedHighlighted, Clicked, ClickedHighlighted,
                 Disabled, kStates };

    std::array<YStyleImageState, kStates> states;
    std::array<uint8_t, kStates> stateAlphas{255, 255, 255, 255, 255, 255, 255};
    int32_t borderX = 0;  // "borderx", "bordery"
    int32_t borderY = 0;
    int32_t contentOffsetX = 0;  // "contentoffsetx", "contentoffsety"
    int32_t contentOffsetY = 0;

    // Back to a freshly constructed set: no images, every field at its default.
    void Reset();

    // The state drawn for draw-state flags (1 enabled, 2 focused, 4 highlighted, 8 clicked):
    // the most specific state present, falling back towards normal.
    static const YStyleImageState& ChooseState(const YStyleImageSet& set, int flags) noexcept;
    // The state alpha for the flags, by the same precedence whether or not the state exists.
    static uint8_t ChooseAlpha(const YStyleImageSet& set, int flags) noexcept;
    static void Draw(const YStyleImageSet& set, YDrawer& drawer, const YRect& rect, int flags);
    static void DrawFitted(const YStyleImageSet& set, YDrawer& drawer, const YRect& rect,
                           int fitFlags, int flags);

    // Reads the set element; a failure leaves the set empty (Reset) before it passes on.
    static void Load(YStyleImageSet& set, YXMLItem& item, YTexturedStyle& style);
    // Raises the default and minimal size of type to at least the normal state's natural size.
    static void RaiseControlSizes(const YStyleImageSet& set, YTexturedStyle& style,
                                  YControlType type);
};

struct YStyleCaptionSet : YStyleImageSet {
    YColor captionTextColor{255, 255, 255, 255};  // "captiontextcolor"
    YColorOp captionTextOp = YColorOp::Alphablend;  // "captiontextop"
    int32_t captionFont = 0;                        // "captionfont", a YStdFont
    int32_t captionHeight = 0;                      // "captionheight", scaled by ResizeY
    int32_t topBorder = 0;                          // "topborder"
    int32_t captionImageHeight = 0;                 // "captionimageheight", scaled by ResizeY
    int32_t contentTopBorder = 0;
    int32_t contentBottomBorder = 0;
    int32_t contentLeftBorder = 0;
    int32_t contentRightBorder = 0;
    int32_t captionTextOffset = 0;       // "captiontextoffset"
    int32_t backgroundUnderCaption = 0;  // "backgroundundercaption"
    int32_t centerText = 1;              // "centertext"

    void Reset();
    static void Load(YStyleCaptionSet& set, YXMLItem& item, YTexturedStyle& style);
};

// window, panel, control (also list boxes and trees), menu, edit (also switchers)
struct YStyleWindowPart {
    YStyleImageSet image;
    YStyleCaptionSet smallCaption;
    YStyleCaptionSet normalCaption;
    YStyleCaptionSet largeCaption;

    static void Load(YStyleWindowPart& part, YXMLItem& item, YTexturedStyle& style);
    // The body and, for caption types 1 to 3, the caption bar of that size with its text into
    // rect (styles/YTexturedStyleCaption.cpp).
    static void DrawWithCaption(const YStyleWindowPart& part, YControl* control, YDrawer& drawer,
                                YTexturedStyle& style, const YRect& rect, int flags);
    // Whether DrawWithCaption into rect hides every pixel of area under it.
    static bool CoversOpaquely(const YStyleWindowPart& part, YControl* control,
                               YTexturedStyle& style, const YRect& rect, int flags,
                               const YRect& area) noexcept;
};

// button, caption button
struct YStyleButtonPart {
    YStyleImageSet image;
    int32_t contentMoveX = 0;
    int32_t contentMoveY = 0;

    static void Load(YStyleButtonPart& part, YXMLItem& item, YTexturedStyle& style);
};

// check box, radio button
struct YStyleCheckPart {
    YStyleImageSet image;
    YStyleImageSet on;
    YStyleImageSet off;
    YStyleImageSet grayed;

    static void Load(YStyleCheckPart& part, YXMLItem& item, YTexturedStyle& style);
};

// tracker, progress bar
struct YStyleValuePart {
    YStyleImageSet image;
    YStyleImageSet selector;
    int32_t selectorOverlay = 0;
    int32_t borderSize = 0;
    int32_t enableValueButton = 0;
    YStyleImageSet valueButton;

    static void Load(YStyleValuePart& part, YXMLItem& item, YTexturedStyle& style);
};

// rotator, knob
struct YStyleRoundPart {
    YStyleImageSet image;
    YStyleImageSet selector;
    YStyleImageSet valueButton;
    double baseAngle = 0.785398;
    double selectorRatio = 0.5;

    // Loads only the sets the element has; the others keep what they held.
    static void Load(YStyleRoundPart& part, YXMLItem& item, YTexturedStyle& style);
};

// horizontal and vertical scroll bars
struct YStyleScrollPart {
    YStyleImageSet image;
    YStyleImageSet locator;
    int32_t arrowSize = 0;
    int32_t minimalLocatorLength = 0;  // the locator's normal height

    static void Load(YStyleScrollPart& part, YXMLItem& item, YTexturedStyle& style);
};

// tab set, menu bar
struct YStyleItemPart {
    YStyleImageSet image;
    YStyleImageSet item;
    YStyleImageSet selectedItem;

    static void Load(YStyleItemPart& part, YXMLItem& element, YTexturedStyle& style);
};

// The icons of the check boxes that list and tree rows draw.
struct YStyleCheckIcons {
    YBitmap on;
    YBitmap off;
    YBitmap grayed;
    uint8_t alpha = 255;
};

// A size read from a definition, held within 0 ... 65535 so that no sum of them can overflow.
int32_t YClampStyleSize(double value) noexcept;
