// Choosing a state of an image set for a control's draw-state flags and drawing it.
#include "core/YMulDiv.h"
#include "core/YRect.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "styles/YStyleImage.h"

#include <algorithm>

namespace {

// The values are single bits tested with &, so they combine: 13 is 1 + 4 + 8, an enabled,
// highlighted and clicked control.
constexpr int kEnabled = 1, kFocused = 2, kHighlighted = 4, kClicked = 8;

// a scaled by b as bytes scale each other: (a * (b + 1)) >> 8.
uint8_t ScaleAlpha(uint8_t a, uint8_t b) noexcept
{
    // Adding 1 to b makes 255 the identity: a * 256 >> 8 is a again, while b = 0 gives 0. Two
    // halves of 128 give 128 * 129 >> 8 = 64. The rounding is not symmetric: (254, 1) gives 1 but
    // (1, 254) gives 0, so the order of the arguments matters.
    return uint8_t((int(a) * (int(b) + 1)) >> 8);
}

YColor WithAlpha(YColor color, uint8_t alpha) noexcept
{
    // The colour's own alpha is the factor, so an opaque colour takes over alpha unchanged. The
    // colour came by value, which leaves the state's record as it was.
    color.A = ScaleAlpha(alpha, color.A);
    return color;
}

// The middle colour of the square gradient fill: the brightest channel moved by the gradient
// towards the middle of the range, the others in proportion.
YColor GradientMiddle(YColor fill, int32_t gradient, uint8_t alpha) noexcept
{
    const int m = std::max({fill.R, fill.G, fill.B});
    // Only the low byte of the gradient counts. For a fill of 200, 100, 50 and a gradient of 16, m
    // is 200 and v is 184, which gives the middle colour 184, 92, 46.
    const int g = uint8_t(gradient);
    const int v = uint8_t(m >= 128 ? m - g : m + g);
    YColor middle;
    // Black has no proportions to keep and would divide by zero below, so it turns into a grey of
    // the gradient's own strength.
    if (m == 0) {
        middle.R = middle.G = middle.B = uint8_t(v);
    } else {
        middle.R = uint8_t(fill.R * v / m);
        middle.G = uint8_t(fill.G * v / m);
        middle.B = uint8_t(fill.B * v / m);
    }
    middle.A = alpha;
    return middle;
}

// The fill and outline of a state into rect; the gradient only when asked for.
void DrawColours(const YStyleImageState& state, YDrawer& drawer, const YRect& r, uint8_t alpha,
                 bool withGradient)
{
    // Both colours get the caller's alpha scaled by their own. The tests below look at the
    // unscaled alpha of the record, so a colour that scales down to 0 is still handed to the
    // drawer; CoversOpaquely relies on this for Copy.
    const YColor fill = WithAlpha(state.fillColor, alpha);
    const YColor outline = WithAlpha(state.outlineColor, alpha);
    if (state.cornerSize < 1) {
        if (state.fillColor.A != 0) {
            // The middle colour is computed from the record's unscaled colour but given the
            // already scaled alpha, so both ends of the gradient share one opacity.
            if (!withGradient || state.gradient == 0)
                drawer.FillRectangle(r.left, r.top, r.right, r.bottom, fill, state.op);
            else
                drawer.FillRectangleDoubleGradient(r.left, r.top, r.right, r.bottom, fill,
                                                   GradientMiddle(state.fillColor, state.gradient,
                                                                  fill.A),
                                                   2, state.op);
        }
        if (state.outlineColor.A != 0)
            drawer.Rectangle(r.left, r.top, r.right, r.bottom, outline, state.op);
        // Square states end here; the calls below would otherwise paint a second, rounded fill and
        // outline. A rounded state ignores its gradient.
        return;
    }
    if (state.fillColor.A != 0)
        drawer.FillRoundRectangle(r.left, r.top, r.right, r.bottom, state.cornerSize, fill,
                                  state.op);
    if (state.outlineColor.A != 0)
        drawer.RoundRectangle(r.left, r.top, r.right, r.bottom, state.cornerSize, outline,
                              state.op);
}

YRect WholeBitmap(const YBitmap& bitmap) noexcept
{
    // Rectangles include their right and bottom edges, so a 32 x 16 bitmap is 0, 0, 31, 15.
    return {0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1};
}

}  // namespace

const YStyleImage* YStyleImageState::ChooseImage(const YStyleImageState& state, int64_t width,
                                                 int64_t height) noexcept
{
    // The first match wins, not the closest, so the order of the images matters. With minimal
    // sizes 40 x 20 and then 0 x 0, a 30 x 30 destination skips the first and takes the second; in
    // the reverse order the 40 x 20 image would never be reached. The pointer returned belongs to
    // the state.
    for (const auto& image : state.images)
        if (image->minWidth <= width && image->minHeight <= height)
            return image.get();
    return nullptr;
}

void YStyleImageState::Draw(const YStyleImageState& state, YDrawer& drawer, const YRect& rect,
                            uint8_t alpha)
{
    // The edges are inclusive, hence the + 1: left 10 and right 19 are 10 pixels. Widening to 64
    // bits first keeps extreme coordinates from overflowing.
    const int64_t w = int64_t(rect.right) - rect.left + 1, h = int64_t(rect.bottom) - rect.top + 1;
    if (const YStyleImage* image = ChooseImage(state, w, h)) {
        // The drawer reads the bitmap only; the records stay const for every other caller.
        YBitmap* bitmap = const_cast<YBitmap*>(&image->bitmap);
        // The bitmap goes first because the colours are painted over it. The state's own alpha
        // scales only the bitmap; the fill and outline get the caller's alpha and their own.
        drawer.DrawBitmapWithCorners(rect, bitmap, WholeBitmap(*bitmap),
                                     {image->hCorner, image->vCorner}, image->fill, image->hFill,
                                     image->vFill, ScaleAlpha(alpha, state.alpha), state.op);
    }
    // A border of 3 turns the edges 0 and 99 into 3 and 96. CoversOpaquely computes the same
    // inset, so both have to change together.
    const YRect inset{YClampInt32(int64_t(rect.left) + state.rectangleBorderX),
                      YClampInt32(int64_t(rect.top) + state.rectangleBorderY),
                      YClampInt32(int64_t(rect.right) - state.rectangleBorderX),
                      YClampInt32(int64_t(rect.bottom) - state.rectangleBorderY)};
    DrawColours(state, drawer, inset, alpha, true);
}

bool YStyleImageState::CoversOpaquely(const YStyleImageState& state, const YRect& rect,
                                      uint8_t alpha, const YRect& area) noexcept
{
    // Whatever the images leave, the flat fill of DrawColours is drawn over them; it replaces
    // the pixels when copied or blended at full alpha (the drawer stores both exactly).
    if (area.IsEmpty() || state.cornerSize >= 1 || state.fillColor.A == 0 || state.gradient != 0)
        return false;
    // With Alphablend the scaled alpha reaches 255 only if both factors are 255: 255 and 254
    // already give 254. Copy passes at any alpha because it stores the colour instead of mixing
    // it.
    if (state.op != YColorOp::Copy &&
        !(state.op == YColorOp::Alphablend && WithAlpha(state.fillColor, alpha).A == 255))
        return false;
    const int64_t left = int64_t(rect.left) + state.rectangleBorderX;
    const int64_t top = int64_t(rect.top) + state.rectangleBorderY;
    const int64_t right = int64_t(rect.right) - state.rectangleBorderX;
    const int64_t bottom = int64_t(rect.bottom) - state.rectangleBorderY;
    // Borders that cross each other leave left beyond right, and then no area that has pixels can
    // pass these four tests.
    return area.left >= left && area.top >= top && area.right <= right && area.bottom <= bottom;
}

void YStyleImageState::DrawFitted(const YStyleImageState& state, YDrawer& drawer,
                                  const YRect& rect, int fitFlags, uint8_t alpha)
{
    const int64_t w = int64_t(rect.right) - rect.left + 1, h = int64_t(rect.bottom) - rect.top + 1;
    if (const YStyleImage* image = ChooseImage(state, w, h)) {
        YBitmap* bitmap = const_cast<YBitmap*>(&image->bitmap);
        drawer.DrawBitmapFitted(rect, bitmap, WholeBitmap(*bitmap), fitFlags,
                                ScaleAlpha(alpha, state.alpha), state.op);
    }
    // The fill stays flat here even when the state has a gradient, and the rectangle borders are
    // not applied; rounded corners still are.
    DrawColours(state, drawer, rect, alpha, false);
}

void YStyleImageState::DrawTopPart(const YStyleImageState& state, YDrawer& drawer,
                                   const YRect& rect, uint8_t alpha)
{
    // The clip has to be in place before Draw, since the state's height may exceed that of rect:
    // with top 100 and height 30 the drawing runs down to 129 wherever rect ends.
    YDrawerClipGuard clip(drawer, rect, true);
    Draw(state, drawer, {rect.left, rect.top, rect.right, YClampInt32(int64_t(rect.top) + state.height - 1)},
         alpha);
}

const YStyleImageState& YStyleImageSet::ChooseState(const YStyleImageSet& set, int flags) noexcept
{
    auto present = [&](State s) { return set.states[s].present; };
    const bool highlighted = flags & kHighlighted;
    // A disabled control ignores focus, highlight and click, and falls straight back to Normal.
    if (!(flags & kEnabled))
        return set.states[present(Disabled) ? Disabled : Normal];
    // A clicked control without a matching state does not stop here but goes on to the focus and
    // highlight tests. Flags 13 with only Normal and Highlighted present end at Highlighted.
    if (flags & kClicked) {
        if (highlighted && present(ClickedHighlighted))
            return set.states[ClickedHighlighted];
        if (present(Clicked))
            return set.states[Clicked];
    }
    if (flags & kFocused) {
        if (highlighted && present(FocusedHighlighted))
            return set.states[FocusedHighlighted];
        if (present(Focused))
            return set.states[Focused];
    }
    if (highlighted && present(Highlighted))
        return set.states[Highlighted];
    // Normal is returned without asking whether it is present, so callers always get a valid
    // reference, which lives as long as the set.
    return set.states[Normal];
}

uint8_t YStyleImageSet::ChooseAlpha(const YStyleImageSet& set, int flags) noexcept
{
    const bool highlighted = flags & kHighlighted;
    if (!(flags & kEnabled))
        return set.stateAlphas[Disabled];
    // Nothing falls back here: flags 9 on a set without a Clicked state draw the Normal state with
    // the alpha of Clicked. A definition can thus tell states apart by alpha alone.
    if (flags & kClicked)
        return set.stateAlphas[highlighted ? ClickedHighlighted : Clicked];
    if (flags & kFocused)
        return set.stateAlphas[highlighted ? FocusedHighlighted : Focused];
    return set.stateAlphas[highlighted ? Highlighted : Normal];
}

void YStyleImageSet::Draw(const YStyleImageSet& set, YDrawer& drawer, const YRect& rect, int flags)
{
    // State and alpha are chosen separately from the same flags, so the alpha may belong to a
    // state other than the one drawn.
    YStyleImageState::Draw(ChooseState(set, flags), drawer, rect, ChooseAlpha(set, flags));
}

void YStyleImageSet::DrawFitted(const YStyleImageSet& set, YDrawer& drawer, const YRect& rect,
                                int fitFlags, int flags)
{
    YStyleImageState::DrawFitted(ChooseState(set, flags), drawer, rect, fitFlags,
                                 ChooseAlpha(set, flags));
}
