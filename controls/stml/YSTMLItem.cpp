/*
 * Measures and paints a tree of document items, with helpers for colour and size arithmetic. A
 * container stacks its children from top to bottom: measuring walks the children and combines
 * their answers, while Layout also stores a height in each child for the later paint. The entry
 * points taking a drawer build a context on the stack and hand it down through the virtual
 * methods. Painting goes from background to content, and the state returned by the background
 * tells the children whether they stand on inverted ground. Sums and edges run in 64 bits and are
 * clamped on the way back to 32.
 */
#include "controls/stml/YSTMLItem.h"

#include "core/YMulDiv.h"
#include "drawer/YDrawer.h"
#include "graphics/YColorOps.h"

#include <algorithm>
#include <limits>

namespace YSTMLMath {

// Scales all three channels by shifted / v, so their proportions hold while the largest moves by
// 16. For channels 200, 100 and 0, v is 200 and shifted 184, giving 184, 92 and 0. Alpha is kept.
YColor BevelColor(YColor color) noexcept
{
    int v = std::max({color.R, color.G, color.B});
    int shifted = v >= 128 ? v - 16 : v + 16;
    YColor result = color;
    // Black has no proportions to keep and would divide by zero, so it becomes the grey 16, 16,
    // 16.
    if (v == 0) {
        result.R = result.G = result.B = uint8_t(shifted);
    } else {
        result.R = uint8_t(color.R * shifted / v);
        result.G = uint8_t(color.G * shifted / v);
        result.B = uint8_t(color.B * shifted / v);
    }
    return result;
}

YColor InvertRGB(YColor color) noexcept
{
    return YColor{uint8_t(255 - color.B), uint8_t(255 - color.G), uint8_t(255 - color.R),
                  color.A};
}

YColor InvertValue(YColor color) noexcept
{
    uint8_t hue = 0, saturation = 0, value = 0;
    YColorToHSV(color, hue, saturation, value);
    YColorFromHSV(color, hue, saturation, uint8_t(255 - value));
    return color;
}

uint8_t ScaleAlpha(uint8_t alpha, int32_t factor) noexcept
{
    // The added 1 lets factor 255 return every alpha unchanged: 255 gives 256 x 255 >> 8 = 255,
    // and 128 gives 129 x 255 >> 8 = 128. Factor 0 gives 0.
    return uint8_t(((alpha + 1) * std::clamp(factor, 0, 255)) >> 8);
}

int64_t Resolve(YSTMLContext& context, const YSTMLSize& size, int64_t extent, bool vertical)
{
    switch (size.kind) {
    case YSTMLSize::kPixels:
        return vertical ? context.drawer->ScaleY(size.value) : context.drawer->ScaleX(size.value);
    case YSTMLSize::kMetric:
        return context.drawer->GetMetric(size.metric);
    default:
        // Percentages, and any kind not listed above, are taken of extent: 25 of an extent of 200
        // is 50. The other kinds ignore extent, so callers without one can pass 0.
        return YMulDiv(extent, size.value, 100);
    }
}

int32_t ClampSize(int64_t size) noexcept
{
    return int32_t(std::clamp<int64_t>(size, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace YSTMLMath

using namespace YSTMLMath;

// ---------------------------------------------------------------- item

int32_t YSTMLItem::Layout(YSTMLContext&, int32_t, int32_t)
{
    laidOutHeight = 0;
    return 0;
}

int32_t YSTMLItem::GetHeightForWidth(YSTMLContext&, int32_t, int32_t& usedWidth)
{
    usedWidth = 0;
    return 0;
}

int32_t YSTMLItem::GetMinimalWidth(YSTMLContext&) { return 0; }
int32_t YSTMLItem::GetLineHeight(YSTMLContext&) { return 0; }
void YSTMLItem::Draw(YSTMLContext&, int32_t, int32_t, int32_t, int32_t, uint8_t) {}
bool YSTMLItem::CanWrap() const { return false; }

// Picks one background in a fixed order: inversion, then fillAlpha in the text colour, then the
// item's own fill. An inverted item draws no border lines.
uint8_t YSTMLItem::DrawBackground(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, uint8_t state, int32_t borderLines,
                                  uint8_t borderAlpha)
{
    YDrawer& drawer = *context.drawer;
    const auto text = [&] {
        YColor color = drawer.GetStdColor(YStdColor::Text);
        return state ? InvertRGB(color) : color;
    };
    YColor color;
    uint8_t result = state;
    if (invert) {
        color = text();
        color.A = ScaleAlpha(color.A, 255);
        // Inversion toggles, so an inverted item inside an inverted one gives its content state 0
        // again.
        result = state ? 0 : 1;
    } else {
        if (borderLines > 0) {
            YColor border = text();
            border.A = ScaleAlpha(border.A, borderAlpha);
            // More lines than the rectangle has room for draw nothing further. Each line steps
            // inward in 64 bits: a rectangle on the plane's edge would wrap in 32.
            int64_t l = left, t = top, r = right, b = bottom;
            // Two lines on a rectangle from 0 to 9 leave 2 to 7 for the fill, so a translucent
            // border is not blended with it.
            for (int32_t i = 0; i < borderLines && l <= r && t <= b; ++i, ++l, ++t, --r, --b)
                drawer.Rectangle(int32_t(l), int32_t(t), int32_t(r), int32_t(b), border,
                                 YColorOp::Alphablend);
            // An edge stepped past the plane leaves the rectangle empty all the same.
            left = YClampInt32(l), top = YClampInt32(t), right = YClampInt32(r);
            bottom = YClampInt32(b);
        }
        if (fillAlpha > 0) {
            color = text();
            color.A = ScaleAlpha(color.A, fillAlpha);
        } else if (fill.A > 0) {
            // On inverted ground only the brightness flips, so a coloured fill stays recognisable
            // by its hue.
            color = state ? InvertValue(fill) : fill;
        } else {
            // Nothing to fill: border lines may have been drawn, but the content keeps the state
            // it came with.
            return state;
        }
    }
    drawer.FillRectangleDoubleGradient(left, top, right, bottom, color, BevelColor(color), 2,
                                       YColorOp::Alphablend);
    return result;
}

// ---------------------------------------------------------------- container

YSTMLContainer::YSTMLContainer(const YSTMLContainer& other) : YSTMLItem(other)
{
    // Cloning through the virtual method keeps each child's real class. The list takes over the
    // released pointer, so the two trees share no child.
    for (const YSTMLItem* child : other.children)
        children.Add(child->Clone().release());
}

YSTMLContainer::~YSTMLContainer() = default;

std::unique_ptr<YSTMLItem> YSTMLContainer::Clone() const
{
    return std::make_unique<YSTMLContainer>(*this);
}

// Each child is told what its predecessors left, which may fall below 0. With heightLeft 100 and
// children of 60 and 70, the second is offered 40 and the container stores 100, while the child
// keeps its own 70.
int32_t YSTMLContainer::Layout(YSTMLContext& context, int32_t width, int32_t heightLeft)
{
    int64_t sum = 0;
    for (YSTMLItem* child : children)
        sum += child->Layout(context, width, YClampInt32(heightLeft - sum));
    laidOutHeight = ClampSize(std::min<int64_t>(sum, heightLeft));
    return laidOutHeight;
}

// Unlike Layout, applies no height limit and leaves the container's stored height alone; the used
// width is that of the widest child.
int32_t YSTMLContainer::GetHeightForWidth(YSTMLContext& context, int32_t width,
                                          int32_t& usedWidth)
{
    int64_t sum = 0;
    usedWidth = 0;
    for (YSTMLItem* child : children) {
        int32_t used = 0;
        sum += child->GetHeightForWidth(context, width, used);
        usedWidth = std::max(usedWidth, used);
    }
    return ClampSize(sum);
}

int32_t YSTMLContainer::GetMinimalWidth(YSTMLContext& context)
{
    int32_t result = 0;
    for (YSTMLItem* child : children)
        result = std::max(result, child->GetMinimalWidth(context));
    return result;
}

int32_t YSTMLContainer::GetLineHeight(YSTMLContext& context)
{
    int64_t sum = 0;
    for (YSTMLItem* child : children)
        sum += child->GetLineHeight(context);
    return ClampSize(sum);
}

void YSTMLContainer::Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint8_t state)
{
    uint8_t content = DrawBackground(context, left, top, right, bottom, state, 0, 255);
    DrawChildren(context, left, top, right, content);
}

// Relies on the heights stored by the last Layout, so that must have run for the current width
// first.
void YSTMLContainer::DrawChildren(YSTMLContext& context, int32_t left, int32_t top,
                                  int32_t right, uint8_t state)
{
    int64_t y = top;
    for (YSTMLItem* child : children) {
        // Edges are inclusive: a child of height 0 at y 10 gets bottom 9, and the next child
        // starts at 10 again.
        int64_t bottom = y + child->laidOutHeight - 1;
        child->Draw(context, left, YClampInt32(y), right, YClampInt32(bottom), state);
        y += child->laidOutHeight;
    }
}

bool YSTMLContainer::CanWrap() const
{
    return std::any_of(children.begin(), children.end(),
                       [](const YSTMLItem* child) { return child->CanWrap(); });
}

// ---------------------------------------------------------------- entry points

YSTMLContext YSTMLContainer::MakeContext(YDrawer* drawer, int32_t font, YColor color)
{
    // The context points back to this container, so it must not outlive the call. The drawer must
    // not be null when the colour has alpha 0, as in the measuring calls below.
    YSTMLContext context;
    context.root = this;
    context.drawer = drawer;
    context.font = font == -1 ? 0 : font;
    context.color = color.A == 0 ? drawer->GetStdColor(YStdColor::Text) : color;
    return context;
}

void YSTMLContainer::Draw(YDrawer* drawer, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint8_t state, int32_t font, YColor color)
{
    YSTMLContext context = MakeContext(drawer, font, color);
    // Layout has to come before Draw, which places children by their stored heights. The edges are
    // inclusive, so 0 to 99 is a width of 100.
    Layout(context, YClampInt32(int64_t(right) - left + 1), YClampInt32(int64_t(bottom) - top + 1));
    Draw(context, left, top, right, bottom, state);
}

int32_t YSTMLContainer::GetHeightForWidth(YDrawer* drawer, int32_t width, int32_t* usedWidth,
                                          int32_t font)
{
    YSTMLContext context = MakeContext(drawer, font, YColor{0, 0, 0, 0});
    int32_t used = 0;
    int32_t result = GetHeightForWidth(context, width, used);
    if (usedWidth)
        *usedWidth = used;
    return result;
}

int32_t YSTMLContainer::GetWidthForHeight(YDrawer* drawer, int32_t height, int32_t font)
{
    YSTMLContext context = MakeContext(drawer, font, YColor{0, 0, 0, 0});
    int32_t low = GetMinimalWidth(context);
    int32_t high = 0;
    // Only the used width matters here: how wide the content gets when nothing forces a wrap. It
    // is the upper end of the search.
    GetHeightForWidth(context, std::numeric_limits<int32_t>::max(), high);
    if (low >= high)
        return low == high ? low : high;
    // Relies on content not growing higher as it gets wider. A mid that is too high raises low,
    // any other lowers high, so high ends as the narrowest width that passed, or the unwrapped
    // width if none did. From 40 and 100 the first mid is 70; if that fits, the next is 55.
    while (int64_t(high) - low > 1) {
        int32_t mid = int32_t((int64_t(low) + high) / 2);
        int32_t used = 0;
        if (GetHeightForWidth(context, mid, used) > height)
            low = mid;
        else
            high = mid;
    }
    return high;
}

int32_t YSTMLContainer::GetMinimalWidth(YDrawer* drawer, int32_t font)
{
    YSTMLContext context = MakeContext(drawer, font, YColor{0, 0, 0, 0});
    return GetMinimalWidth(context);
}

int32_t YSTMLContainer::GetLineHeight(YDrawer* drawer, int32_t font)
{
    YSTMLContext context = MakeContext(drawer, font, YColor{0, 0, 0, 0});
    return GetLineHeight(context);
}
