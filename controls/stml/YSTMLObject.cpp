/*
 * Sizes, aligns and paints the graphic objects that stand among text. Each kind reports its own
 * size through GetSize; the base turns that and the size attributes into a box inside the cell
 * given by the parent, then hands the box to DrawObject. Rectangles and indicators keep the base
 * size of 1 by 1, so their visible extent comes from the attributes. Boxes have inclusive edges,
 * and arithmetic on them runs in 64 bits before it is clamped.
 */
#include "controls/stml/YSTMLObject.h"

#include "controls/stml/YSTML.h"
#include "core/YMulDiv.h"
#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"

#include "core/YEnumNames.h"

#include <algorithm>
#include <cmath>

using namespace YSTMLMath;

namespace {

// One side of an object in its cell: a percentage of the cell, fixed pixels or a metric (at most
// the cell), else the object's own; never below the object's own.
int64_t Side(YSTMLContext& context, const YSTMLSize& size, int64_t cell, int64_t own,
             bool vertical)
{
    // With a cell of 200 and an own size of 30, 50 percent gives 100, while 10 percent gives 20
    // and is raised to 30. A percentage of 0 falls through to the own size.
    if (size.kind == YSTMLSize::kPercent && size.value != 0)
        return std::max(own, YMulDiv(cell, size.value, 100));
    if (size.IsFixed())
        return std::max(own, std::min(cell, Resolve(context, size, 0, vertical)));
    return own;
}

// left + offset cut toward zero; positions far beyond the 32-bit plane are held inside it. An
// offset that is not a number counts as 0.
int32_t Position(int32_t left, double offset)
{
    // This test must precede the clamp, which would let a NaN through, and converting a NaN to an
    // integer is undefined.
    if (!std::isfinite(offset))
        offset = 0;
    // The bound of 2 to the power 30 keeps the integer conversion defined. With left 10, an offset
    // of -3.7 is cut to -3 and gives 7.
    offset = std::clamp(offset, -1073741824.0, 1073741824.0);
    return YClampInt32(int64_t(left) + int64_t(offset));
}

} // namespace

// ---------------------------------------------------------------- base

YSize YSTMLObject::GetSize(YSTMLContext&) { return YSize{1, 1}; }

int32_t YSTMLObject::Layout(YSTMLContext& context, int32_t, int32_t)
{
    int64_t result = GetSize(context).height;
    // A percentage has no extent to refer to yet, so only the own height counts here; Draw
    // resolves it once the cell is known.
    if (height.kind != YSTMLSize::kPercent)
        result = std::max(result, Resolve(context, height, 0, true));
    laidOutHeight = ClampSize(result);
    return laidOutHeight;
}

int32_t YSTMLObject::GetHeightForWidth(YSTMLContext& context, int32_t, int32_t& usedWidth)
{
    YSize size = GetSize(context);
    usedWidth = size.width;
    return size.height;
}

int32_t YSTMLObject::GetMinimalWidth(YSTMLContext& context) { return GetSize(context).width; }
int32_t YSTMLObject::GetLineHeight(YSTMLContext& context) { return GetSize(context).height; }

void YSTMLObject::Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, uint8_t state)
{
    const YSize own = GetSize(context);
    const int64_t cellWidth = int64_t(right) - left + 1;
    const int64_t cellHeight = int64_t(bottom) - top + 1;
    const int64_t w = Side(context, width, cellWidth, own.width, false);
    const int64_t h = Side(context, height, cellHeight, own.height, true);
    // The box starts at the top left corner and moves only along an axis where the cell has room
    // to spare; alignment values not tested below leave it there.
    int64_t x = left, y = top;
    if (w < cellWidth) {
        // In a cell from 0 to 99 a width of 20 is centred at (0 + 99 - 20) / 2 = 39, or starts at
        // 80 when aligned right.
        if (align == int32_t(YHorizontalObjectLayout::Center))
            x = (int64_t(left) + right - w) / 2;
        else if (align == int32_t(YHorizontalObjectLayout::Right))
            x = right - w + 1;
    }
    if (h < cellHeight) {
        if (valign == int32_t(YVerticalObjectLayout::Center))
            y = (int64_t(top) + bottom - h) / 2;
        else if (valign == int32_t(YVerticalObjectLayout::Bottom))
            y = bottom - h + 1;
    }
    // The box is cut to the cell before painting. DrawObject sees only the cut box, so an image
    // wider than its cell is squeezed into it rather than cropped.
    DrawObject(context, YClampInt32(std::max<int64_t>(left, x)), YClampInt32(std::max<int64_t>(top, y)),
               YClampInt32(std::min<int64_t>(x + w - 1, right)),
               YClampInt32(std::min<int64_t>(y + h - 1, bottom)), state);
}

// ---------------------------------------------------------------- image

std::unique_ptr<YSTMLItem> YSTMLImage::Clone() const
{
    return std::make_unique<YSTMLImage>(*this);
}

YBitmap* YSTMLImage::GetSource(YSTMLContext& context) const
{
    // The source decides how value is read: as a slot of the document, a style icon or a style
    // bitmap. Slots need a root that is a YSTML; under a plain container the image has no bitmap.
    switch (source) {
    case kSlot: {
        auto* document = dynamic_cast<YSTML*>(context.root);
        return document ? document->FindImage(uint32_t(value), *context.drawer) : nullptr;
    }
    case kIcon:
        return context.drawer->GetStdIcon(YStdIcon(value));
    case kBitmap:
        return context.drawer->GetStdBitmap(YStdBitmap(value));
    default:
        return nullptr;
    }
}

YSize YSTMLImage::GetSize(YSTMLContext& context)
{
    // The bitmap is looked up anew for each measure and each paint, so no pointer is held between
    // calls.
    YBitmap* bitmap = GetSource(context);
    return bitmap ? YSize{bitmap->GetWidth(), bitmap->GetHeight()} : YSize{};
}

void YSTMLImage::DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, uint8_t)
{
    YBitmap* bitmap = GetSource(context);
    // An empty bitmap has no last column or row, and the inclusive source edges below would become
    // -1.
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
        return;
    context.drawer->StretchBlt(left, top, right, bottom, bitmap, 0, 0, bitmap->GetWidth() - 1,
                               bitmap->GetHeight() - 1, context.drawer->GetStateAlpha(),
                               YColorOp::Alphablend);
}

// ---------------------------------------------------------------- line

std::unique_ptr<YSTMLItem> YSTMLLine::Clone() const { return std::make_unique<YSTMLLine>(*this); }

// A thickness as far as a border or padding reaches (16 bits); a negative one draws nothing.
int32_t YSTMLLine::Thickness() const { return std::clamp(size, 0, 32767); }

YSize YSTMLLine::GetSize(YSTMLContext&)
{
    // Spaces that eat more than the line leave no room, never a negative height.
    const int64_t height = std::max<int64_t>(0, int64_t(Thickness()) + 2 * int64_t(vspace));
    // With the defaults the height is 1 + 2 x 6 = 13 and the width 2 x 6 + 1 = 13. The width of
    // 100 percent set by the constructor then stretches the line across its cell.
    return YSize{ClampSize(2 * int64_t(hspace) + 1), ClampSize(height)};
}

void YSTMLLine::DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, uint8_t state)
{
    YColor line = context.drawer->GetStdColor(YStdColor(color));
    line.A = ScaleAlpha(line.A, alpha);
    if (line.A == 0)
        return;
    // The line inverts with the text colour, so it stays visible on an inverted background.
    if (state)
        line = InvertRGB(line);
    const int32_t thickness = Thickness();
    if (thickness == 0)
        return;
    // Centres the thickness in the box: rows 0 to 12 with a thickness of 1 give (0 + 12 - 1) / 2 =
    // 5, so row 5 is filled.
    int64_t y = (int64_t(top) + bottom - thickness) / 2;
    context.drawer->FillRectangle(YClampInt32(int64_t(left) + hspace), YClampInt32(y),
                                  YClampInt32(int64_t(right) - hspace),
                                  YClampInt32(y + thickness - 1), line, YColorOp::Alphablend);
}

// ---------------------------------------------------------------- rectangle

std::unique_ptr<YSTMLItem> YSTMLRectangle::Clone() const
{
    return std::make_unique<YSTMLRectangle>(*this);
}

void YSTMLRectangle::DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, uint8_t)
{
    if (borderColor.A > 0) {
        context.drawer->Rectangle(left, top, right, bottom, borderColor, YColorOp::Alphablend);
        // The fill moves in by one pixel on each side, so a translucent border is not blended with
        // it. Without a border the fill takes the whole box.
        left = YClampInt32(int64_t(left) + 1);
        top = YClampInt32(int64_t(top) + 1);
        right = YClampInt32(int64_t(right) - 1);
        bottom = YClampInt32(int64_t(bottom) - 1);
    }
    if (color.A > 0)
        context.drawer->FillRectangle(left, top, right, bottom, color, YColorOp::Alphablend);
}

// ---------------------------------------------------------------- indicator

std::unique_ptr<YSTMLItem> YSTMLIndicator::Clone() const
{
    return std::make_unique<YSTMLIndicator>(*this);
}

void YSTMLIndicator::DrawObject(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, uint8_t)
{
    // Without a range, or with values that are not numbers, positions stay at the left edge.
    const bool placeable = max != min && std::isfinite(min) && std::isfinite(max);
    // Maps a value linearly onto the box: with left 10, right 110 and a range of 0 to 1, 0.25
    // lands at 10 + 25 = 35.
    const auto at = [&](double v) {
        return Position(left, placeable && std::isfinite(v)
                                  ? (double(right) - left) * (v - min) / (max - min)
                                  : 0.0);
    };
    const int32_t mx = at(middle);
    YDrawer& drawer = *context.drawer;
    // A value that is not finite drops only the bar; frame and marker are still drawn.
    if (color.A > 0 && std::isfinite(value)) {
        double clamped = std::max(min, std::min(value, max));
        int32_t vx = at(clamped);
        // The bar runs between middle and value, whichever comes first. In the mapping above,
        // middle 0.5 and value 0.25 fill 35 to 60.
        drawer.FillRectangleDoubleGradient(std::min(mx, vx), YClampInt32(int64_t(top) + 1),
                                           std::max(mx, vx), YClampInt32(int64_t(bottom) - 1), color,
                                           BevelColor(color), 2, YColorOp::Alphablend);
    }
    if (borderColor.A > 0) {
        drawer.Rectangle(YClampInt32(int64_t(left) + 1), YClampInt32(int64_t(top) + 1),
                         YClampInt32(int64_t(right) - 1), YClampInt32(int64_t(bottom) - 1), borderColor,
                         YColorOp::Alphablend);
        // The marker at middle is three pixels wide and painted last, so it lies over the bar. It
        // starts one row inside the frame, whose top line is at top + 1.
        drawer.FillRectangle(YClampInt32(int64_t(mx) - 1), YClampInt32(int64_t(top) + 2),
                             YClampInt32(int64_t(mx) + 1), YClampInt32(int64_t(bottom) - 2), borderColor,
                             YColorOp::Alphablend);
    }
}
