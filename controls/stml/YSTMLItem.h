#pragma once
// The STML item tree: the item interface every node answers, the size value of size attributes,
// the context passed down a layout or paint, and the container that stacks its children.
#include "core/YColor.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "drawer/YDrawerFwd.h"

#include <cstdint>
#include <memory>

class YSTMLContainer;

// A size attribute: pixels (scaled by the style), a percentage of the extent given, or a style
// metric asked of the drawer at layout time.
struct YSTMLSize {
    enum Kind : int32_t { kPixels = 0, kPercent = 1, kMetric = 2 };

    int32_t kind = kPixels;
    int32_t value = 0;
    int32_t metric = 0;

    bool IsFixed() const noexcept { return kind == kMetric || (kind == kPixels && value != 0); }
};

// What one layout or paint call passes down: the document whose image slots "img" uses, the
// drawer, and the font and colour that runs without their own take.
struct YSTMLContext {
    YSTMLContainer* root = nullptr;
    YDrawer* drawer = nullptr;
    int32_t font = 0;
    YColor color{0, 0, 0, 0};
};

class YSTMLItem : public YObject {
public:
    YSTMLItem() = default;
    YSTMLItem(const YSTMLItem&) = default;
    YSTMLItem& operator=(const YSTMLItem&) = delete;

    virtual std::unique_ptr<YSTMLItem> Clone() const = 0;
    // The height for width with height left below; stored as the laid-out height.
    virtual int32_t Layout(YSTMLContext& context, int32_t width, int32_t heightLeft);
    virtual int32_t GetHeightForWidth(YSTMLContext& context, int32_t width, int32_t& usedWidth);
    virtual int32_t GetMinimalWidth(YSTMLContext& context);
    virtual int32_t GetLineHeight(YSTMLContext& context);
    // Draws into the inclusive rectangle; state is not 0 on an inverted background.
    virtual void Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, uint8_t state);
    virtual bool CanWrap() const;

    // The item's inversion, border lines and fill; returns the state for its content.
    uint8_t DrawBackground(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, uint8_t state, int32_t borderLines,
                           uint8_t borderAlpha);

    int32_t laidOutHeight = 0;  // from the last Layout
    bool invert = false;
    uint8_t fillAlpha = 0;
    YColor fill{0, 0, 0, 0};
};

// Children stacked top to bottom, owned. Its five context-free operations are how contents
// measure and paint a document.
class YSTMLContainer : public YSTMLItem {
public:
    YSTMLContainer() = default;
    YSTMLContainer(const YSTMLContainer& other);
    ~YSTMLContainer() override;

    std::unique_ptr<YSTMLItem> Clone() const override;
    int32_t Layout(YSTMLContext& context, int32_t width, int32_t heightLeft) override;
    int32_t GetHeightForWidth(YSTMLContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(YSTMLContext& context) override;
    int32_t GetLineHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint8_t state) override;
    bool CanWrap() const override;

    // Lays the document out for the rectangle's width and draws it. Font -1 is taken as 0; a
    // colour of alpha 0 as the drawer's standard colour 0.
    void Draw(YDrawer* drawer, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint8_t state, int32_t font, YColor color);
    int32_t GetHeightForWidth(YDrawer* drawer, int32_t width, int32_t* usedWidth, int32_t font);
    // The smallest width at which the content is no higher than height.
    int32_t GetWidthForHeight(YDrawer* drawer, int32_t height, int32_t font);
    int32_t GetMinimalWidth(YDrawer* drawer, int32_t font);
    int32_t GetLineHeight(YDrawer* drawer, int32_t font);

    // The children from top, each in its laid-out height, drawn with state.
    void DrawChildren(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                      uint8_t state);

    YOwnedList<YSTMLItem> children;

private:
    YSTMLContext MakeContext(YDrawer* drawer, int32_t font, YColor color);
};

// Helpers shared by the item classes.
namespace YSTMLMath {
// Colour B of the vertical bevel: the brightness moved by 16 away from its half.
YColor BevelColor(YColor color) noexcept;
// Red, green and blue as 255 - x.
YColor InvertRGB(YColor color) noexcept;
// The HSV value as 255 - v, hue and saturation kept.
YColor InvertValue(YColor color) noexcept;
// alpha scaled by a factor 0 to 255: (alpha + 1) x factor >> 8.
uint8_t ScaleAlpha(uint8_t alpha, int32_t factor) noexcept;
// A size value in pixels: scaled pixels, a metric, or percent of extent.
int64_t Resolve(YSTMLContext& context, const YSTMLSize& size, int64_t extent, bool vertical);
// A height or width as a measure: paddings, borders and spaces below 0 may shrink it to nothing,
// never below, and sums beyond 32 bits stay at the largest.
int32_t ClampSize(int64_t size) noexcept;
} // namespace YSTMLMath
