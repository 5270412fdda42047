// The textured style's drawing of whole controls and of the pieces that lists, menus, tabs,
// splitters and trees ask for, and its answers about scroll-bar and tracker positions.
#include "core/YMulDiv.h"
#include "core/YSystemEvent.h"
#include "drawer/YBitmapCircles.h"
#include "drawer/YBitmapLines.h"
#include "drawer/YCheckerPixelOp.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YPixelOp.h"
#include "styles/YStyleControlData.h"
#include "styles/YTexturedStyle.h"
#include "ui/YControl.h"
#include "ui/YRenderer_YBitmap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using T = YControlType;
// The two flag bits that the code below masks in and out of draw states, under short local names.
constexpr int kDrawnEnabled = YControl::kDrawEnabled, kDrawnClicked = YControl::kDrawClicked;

// A normalised value as the style uses it: within 0 ... 1, and 0 when it is not a number.
long double Unit(long double value) noexcept
{
    // The test comes first because std::clamp passes a NaN straight through. Infinities also
    // become 0, so positive infinity shows an empty bar and not a full one.
    if (!std::isfinite(value))
        return 0;
    return std::clamp<long double>(value, 0, 1);
}

// The control's whole area in its own coordinates, with inclusive right and bottom edges: 100 by
// 20 gives 0, 0, 99, 19, and a zero width gives a right edge of -1. The subtraction is done in 64
// bits so that extreme sizes can't wrap.
YRect FullRect(YControl* control)
{
    return {0, 0, YClampInt32(int64_t(control->GetEffectiveWidth()) - 1),
            YClampInt32(int64_t(control->GetEffectiveHeight()) - 1)};
}

// Reads the state from the control itself. Whole controls are drawn with these flags, while the
// item, tab, menu bar, splitter and tree methods take theirs from the drawer.
int GetFlags(YControl* control)
{
    int flags = 0;
    control->GetDrawState(flags);
    return flags;
}

// Every type other than HScrollBar counts as vertical, so callers must pass a scroll bar.
bool IsHorizontal(YControl* bar)
{
    return bar->GetControlType() == T::HScrollBar;
}

// Draws set into rect limited to the columns left ... right and rows top ... bottom; an empty
// limit draws nothing.
void DrawClipped(const YStyleImageSet& set, YDrawer& drawer, const YRect& rect, const YRect& limit,
                 int flags)
{
    // Callers build limit by intersecting spans with the clip rectangle, so it can come out
    // inverted when a piece lies outside the area being painted.
    if (limit.IsEmpty())
        return;
    YDrawerClipGuard clip(drawer, limit, false);
    // The image is laid out over the whole of rect and only cut by the guard, so neighbouring
    // pieces drawn with different limits still line up.
    YStyleImageSet::Draw(set, drawer, rect, flags);
}

// The track left for values: the width less the value button when the tracker shows one that
// fits under 1.3 times its width; buttonWidth is the button's width then, else 0.
int64_t TrackWidth(const YStyleValuePart& part, const YStyleValueData* data, int64_t width,
                   int& buttonWidth)
{
    // Set before the early returns, because callers read 0 here as "no button shown".
    buttonWidth = 0;
    if (part.enableValueButton == 0 || !data || !data->ShowsValueButton())
        return width;
    int vw = 0, vh = 0;
    YStyleImageState::GetSize(part.valueButton.states[YStyleImageSet::Normal], vw, vh);
    // A button 40 wide needs a width of about 52; at 50 the button is dropped and the track keeps
    // the full width.
    if (double(width) < double(vw) * 1.3)
        return width;
    buttonWidth = vw;
    // Width 100 with a 40 pixel button leaves 59. DrawValueBar agrees: its button starts at column
    // 59 and its track ends at 58.
    return width - vw - 1;
}

// The value bar of a tracker or progress bar between the normalised values lo and hi.
void DrawValueBar(const YStyleValuePart& part, const YStyleValueData* data, YDrawer& drawer,
                  YRect r, long double lo, long double hi, int flags)
{
    const YRect c = drawer.GetClipRect();
    int vw = 0;
    // Only the button width is wanted here; the track's right edge is worked out below from r
    // itself.
    TrackWidth(part, data, int64_t(r.right) - r.left + 1, vw);
    if (vw > 0) {
        YStyleImageSet::Draw(part.valueButton, drawer,
                             {YClampInt32(int64_t(r.right) - vw), r.top, r.right, r.bottom}, flags);
        // From here on r is the track alone, and both the value positions and the image layout are
        // measured on it.
        r.right = YClampInt32(int64_t(r.right) - vw - 1);
    }
    // A track narrower than its borders holds both ends at its start.
    const int64_t length =
        std::max<int64_t>(0, int64_t(r.right) - 2 * int64_t(part.borderSize) - r.left);
    // Maps a value to a column between the borders. For a track 0 ... 99 with a border of 2,
    // length is 95: value 0 lands on column 2, 0.5 on 49 and 1 on 97. Unit keeps out-of-range
    // values inside the track.
    const int64_t s0 = r.left + int64_t(std::trunc(length * Unit(lo))) + part.borderSize;
    const int64_t s1 = r.left + int64_t(std::trunc(length * Unit(hi))) + part.borderSize;
    const int32_t top = std::max(r.top, c.top), bottom = std::min(r.bottom, c.bottom);
    // With the overlay setting the track image runs under the selector. Without it the track is
    // drawn only left of s0 and right of s1, so transparent selector pixels don't show the track
    // beneath them.
    if (part.selectorOverlay != 0) {
        YStyleImageSet::Draw(part.image, drawer, r, flags);
    } else {
        if (c.left < s0)
            DrawClipped(part.image, drawer, r,
                        {std::max(r.left, c.left), top, YClampInt32(std::min<int64_t>(s0 - 1, c.right)),
                         bottom},
                        flags);
        if (s1 < c.right)
            DrawClipped(part.image, drawer, r,
                        {YClampInt32(std::max<int64_t>(s1 + 1, c.left)), top,
                         std::min(r.right, c.right), bottom},
                        flags);
    }
    // The selector is also laid out over the full track and then cut to s0 ... s1, so a growing
    // value uncovers more of the image and does not stretch it. If lo is above hi the limit is
    // inverted.
    DrawClipped(part.selector, drawer, r,
                {YClampInt32(std::max<int64_t>(s0, c.left)), top, YClampInt32(std::min<int64_t>(s1, c.right)),
                 bottom},
                flags);
}

// Uses the Normal state whatever state is being drawn, so the geometry built from it does not
// shift when the control is pressed or disabled.
YSize FirstImageSize(const YStyleImageSet& set)
{
    int w = 0, h = 0;
    YStyleImageState::GetFirstImageSize(set.states[YStyleImageSet::Normal], w, h);
    return {w, h};
}

// The selector of a rotator or knob around (cx, cy) with radii rx, ry at the value's angle.
void DrawRoundSelector(const YStyleRoundPart& part, YDrawer& drawer, int64_t cx, int64_t cy,
                       double rx, double ry, long double value, int flags)
{
    const double pi = std::numbers::pi;
    // The base angle is in radians and leaves a gap of twice its size centred at the bottom. With
    // a base of 0, value 0 points down, 0.25 left and 0.5 up, so the selector travels clockwise.
    // Value 0.5 points up for any base angle.
    const double angle = (2 * pi - 2 * part.baseAngle) * double(value) + part.baseAngle - pi / 2;
    const double px = std::trunc(rx * -std::cos(angle)), py = std::trunc(ry * -std::sin(angle));
    // The ratio pulls the selector in from the rim towards the centre: with 0.8, a point 50 pixels
    // out moves to 40.
    const double dx = std::trunc(px * part.selectorRatio), dy = std::trunc(py * part.selectorRatio);
    // Converting a non-finite double to an integer is undefined, so an unusable ratio or angle in
    // the part draws no selector.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    const YSize s = FirstImageSize(part.selector);
    // Centres the image on the computed point: an image 9 wide starts 4 pixels left of it and ends
    // 4 pixels right of it.
    const int64_t left = cx + int64_t(dx) - s.width / 2, top = cy + int64_t(dy) - s.height / 2;
    YStyleImageSet::Draw(part.selector, drawer,
                         {YClampInt32(left), YClampInt32(top), YClampInt32(left + s.width - 1),
                          YClampInt32(top + s.height - 1)},
                         flags);
}

// Draws the body first and the selector over it. A rotator centres its fitted image in the
// control, whereas a knob keeps its image at the left edge. Without value data only the body
// appears; with data but no values the selector stands at 0.
void DrawRound(const YStyleRoundPart& part, YControl* control, YDrawer& drawer, const YRect& r,
               int flags)
{
    const auto* data = dynamic_cast<const YStyleValueData*>(control);
    const int64_t w = int64_t(r.right) + 1, h = int64_t(r.bottom) + 1;
    const long double value = data && data->GetValueCount() > 0 ? Unit(data->GetNormalizedValue(0)) : 0;
    if (control->GetControlType() == T::Rotator) {
        // The centre is raised by half the height of the value button image: a control 100 high
        // with an image 20 high is centred on row 40.
        const int64_t cx = w / 2, cy = (h - part.valueButton.states[YStyleImageSet::Normal].height) / 2;
        const YSize fit = FirstImageSize(part.image).FitInto(YClampInt32(w), YClampInt32(h));
        const YRect body{YClampInt32(cx - fit.width / 2), YClampInt32(cy - fit.height / 2),
                         YClampInt32(cx + fit.width / 2), YClampInt32(cy + fit.height / 2)};
        YStyleImageSet::Draw(part.image, drawer, body, flags);
        if (!data)
            return;
        // The radii come from the rectangle actually drawn, so the selector follows the fitted
        // body and not the control's size.
        DrawRoundSelector(part, drawer, cx, cy, double((int64_t(body.right) - body.left + 1) / 2),
                          double((int64_t(body.bottom) - body.top + 1) / 2), value, flags);
        return;
    }
    // The knob image keeps its own width at the left and takes the control's full height. The
    // value button image is then drawn over the whole control, and the selector turns around the
    // middle of the knob's column.
    const YSize k = FirstImageSize(part.image);
    YStyleImageSet::Draw(part.image, drawer, {0, 0, k.width - 1, r.bottom}, flags);
    YStyleImageSet::Draw(part.valueButton, drawer, r, flags);
    if (data)
        DrawRoundSelector(part, drawer, k.width / 2, h / 2, double(k.width / 2), double(h / 2),
                          value, flags);
}

// Where the locator of a scroll bar of length lies: its first and last pixel along the bar.
void LayOutLocator(const YStyleScrollPart& part, const YStyleScrollData& data, int64_t length,
                   int64_t& start, int64_t& end)
{
    // Both ends of the range count, so 0 ... 99 holds 100 positions. If the maximum lies below the
    // minimum, n is not positive and the locator fills the track, as f and g keep 0 and 1.
    const int64_t n = int64_t(data.GetMaximum()) - data.GetMinimum() + 1;
    double f = 0, g = 1;
    if (n > 0) {
        const int64_t from = int64_t(data.GetScrollPosition()) - data.GetMinimum();
        f = std::clamp(double(from) / double(n), 0.0, 1.0);
        g = std::clamp(double(from + data.GetPageSize()) / double(n), 0.0, 1.0);
    }
    // The arrows at both ends are taken off. With length 200 and arrows of 16 the track is 168; in
    // the range 0 ... 99, position 25 with a page of 50 gives fractions 0.25 and 0.75, hence
    // pixels 58 to 142.
    const double track = double(length - 2 * int64_t(part.arrowSize));
    const double m = part.minimalLocatorLength;
    if (track < std::max(1.0, m)) {
        // No room to move: the smallest locator at the start.
        f = 0;
        // The end pixel is inclusive, so a minimum length of 8 covers offsets 0 to 7.
        g = std::max(0.0, m - 1);
    } else {
        f *= track;
        g *= track;
        if (g - f + 1 < m) {
            // Grows evenly on both sides, then slides back inside the track. With f 2, g 5 and a
            // minimum of 20, each side grows by 8 to -6 and 13; the slide gives 0 and 19, which is
            // exactly 20 pixels.
            const double grow = (m - (g - f + 1)) / 2;
            f -= grow;
            g += grow;
            if (f < 0) {
                g -= f;
                f = 0;
            }
            // The same slide at the far end: the locator keeps its length and its start moves
            // back.
            if (g > track) {
                f -= g - track;
                g = track;
            }
            if (f < 0)
                f = 0;
        }
    }
    // Adds the leading arrow and rounds to the nearest pixel.
    start = int64_t(std::floor(part.arrowSize + f + 0.5));
    end = int64_t(std::floor(part.arrowSize + g + 0.5));
}

// Draws the body and then the locator. The mouse and cursor methods do not work out the locator
// again but read the one held by the control, so for bars without their own rules this drawing is
// what keeps hit testing in step with the picture.
void DrawScrollBar(const YStyleScrollPart& part, YControl* control, YDrawer& drawer,
                   const YRect& r, int flags)
{
    YStyleImageSet::Draw(part.image, drawer, r, flags);
    auto* data = dynamic_cast<YStyleScrollData*>(control);
    if (!data)
        return;
    const bool horizontal = IsHorizontal(control);
    int64_t start = 0, end = 0;
    if (auto* rules = dynamic_cast<YStyleScrollRules*>(control)) {
        // Must run before the two reads below, which fetch the locator for this paint from the
        // control.
        rules->ComputeThumb(part.arrowSize, part.minimalLocatorLength);
        start = data->GetLocatorStart();
        end = data->GetLocatorEnd();
    } else {
        LayOutLocator(part, *data, horizontal ? int64_t(r.right) + 1 : int64_t(r.bottom) + 1,
                      start, end);
        // Stored for HandleScrollBarMouse and GetScrollBarCursor, which compare the pointer with
        // these pixels.
        data->SetLocator(YClampInt32(start), YClampInt32(end));
    }
    YStyleImageSet::Draw(part.locator, drawer,
                         horizontal ? YRect{YClampInt32(start), 0, YClampInt32(end), r.bottom}
                                    : YRect{0, YClampInt32(start), r.right, YClampInt32(end)},
                         flags);
}

// The scroll-bar geometry a mouse position is measured against.
struct BarPoint {
    // The whole bar in pixels along its direction, arrows included.
    int64_t length = 0;
    // The pointer's distance from the bar's start, held within 0 ... length - 1.
    int64_t p = 0;
};

// Takes x and y in the same coordinates as the bar's origin and keeps only the one that runs along
// the bar.
BarPoint MeasureOnBar(YControl* bar, int x, int y)
{
    const bool horizontal = IsHorizontal(bar);
    BarPoint m;
    m.length = horizontal ? bar->GetEffectiveWidth() : bar->GetEffectiveHeight();
    const YPoint origin = bar->GetOrigin();
    m.p = horizontal ? int64_t(x) - origin.x : int64_t(y) - origin.y;
    // A pointer beyond the bar counts as being on its first or last pixel, so a drag goes on
    // working outside it. The inner max keeps the upper bound from falling below the lower one for
    // a bar of no length, which std::clamp does not allow.
    m.p = std::clamp<int64_t>(m.p, 0, std::max<int64_t>(0, m.length - 1));
    return m;
}

}  // namespace

// The factors multiply: a disabled factor of 0.5 with a focused factor of 0.8 gives 0.4. An
// enabled control in no other state gets 1. The product isn't limited here; ScaleByState does
// that.
float YTexturedStyle::GetStateAlphaFactor(int flags) const noexcept
{
    float factor = (flags & kDrawnEnabled) ? 1.0f : GetStateFactor(kDisabledFactor);
    if (flags & YControl::kDrawFocused)
        factor *= GetStateFactor(kFocusedFactor);
    if (flags & YControl::kDrawHighlighted)
        factor *= GetStateFactor(kHighlightedFactor);
    if (flags & kDrawnClicked)
        factor *= GetStateFactor(kClickedFactor);
    return factor;
}

uint8_t YTexturedStyle::ScaleByState(uint8_t alpha, int flags) const noexcept
{
    const float scaled = float(alpha) * GetStateAlphaFactor(flags);
    // Written as a negation so that NaN also ends up as 0, since every comparison with NaN is
    // false.
    if (!(scaled > 0))
        return 0;
    // An alpha of 200 with a factor of 1.5 is capped at 255. Fractions are cut off, so 255 at 0.5
    // becomes 127.
    return uint8_t(std::min(scaled, 255.0f));
}

// Window-like types are looked up first and finish there; the switch handles the rest. Each branch
// draws in the control's own coordinates with one set of flags, and a type found in neither place
// draws nothing.
void YTexturedStyle::DrawControl(YControl* target, YDrawer& drawer)
{
    const T type = target->GetControlType();
    if (type == T::Empty || type == T::NoBackground || type == T::Static)
        return;
    const int flags = GetFlags(target);
    drawer.SetClipRect(drawer.GetClipRect());
    const YRect r = FullRect(target);
    if (const YStyleWindowPart* part = FindWindowPart(int(type))) {
        YStyleWindowPart::DrawWithCaption(*part, target, drawer, *this, r, flags);
        // The grip is drawn after the window so that it lies on top. Being resizable in one
        // direction is enough.
        if (type == T::Window &&
            (target->GetFlag(YControlFlag::ResizableH) || target->GetFlag(YControlFlag::ResizableV)))
            DrawResizeGrip(target, drawer);
        return;
    }
    switch (type) {
    case T::Button: YStyleImageSet::Draw(button.image, drawer, r, flags); break;
    case T::CaptionButton: YStyleImageSet::Draw(captionButton.image, drawer, r, flags); break;
    case T::CheckBox: DrawCheckBox(target, drawer, r, flags); break;
    case T::Tracker:
    case T::ProgressBar: {
        const bool isTracker = type == T::Tracker;
        const YStyleValuePart& part = isTracker ? tracker : progressBar;
        const auto* data = dynamic_cast<const YStyleValueData*>(target);
        if (!data) {
            // Nothing to show a value from: the body alone.
            YStyleImageSet::Draw(part.image, drawer, r, flags);
            break;
        }
        // The low end stays 0 unless a tracker holds two values, so a single value fills from the
        // start. A progress bar uses only its first value, and with no values both ends stay at 0.
        long double lo = 0, hi = 0;
        const int count = data->GetValueCount();
        if (isTracker && count >= 2) {
            lo = data->GetNormalizedValue(0);
            hi = data->GetNormalizedValue(1);
        } else if (count >= 1) {
            hi = data->GetNormalizedValue(0);
        }
        DrawValueBar(part, data, drawer, r, lo, hi, flags);
        break;
    }
    case T::Rotator: DrawRound(rotator, target, drawer, r, flags); break;
    case T::Knob: DrawRound(knob, target, drawer, r, flags); break;
    case T::HScrollBar: DrawScrollBar(hScrollBar, target, drawer, r, flags); break;
    case T::VScrollBar: DrawScrollBar(vScrollBar, target, drawer, r, flags); break;
    case T::TabSet: YStyleImageSet::Draw(tabSet.image, drawer, r, flags); break;
    case T::MenuBar: YStyleImageSet::Draw(menuBar.image, drawer, r, flags); break;
    default: break;
    }
}

// Only types with a window part can claim to cover the area; for all others the answer is false.
// The rectangle and flags are obtained just as in DrawControl, so that the answer describes what
// would really be painted. The two methods must stay in step.
bool YTexturedStyle::HidesBackground(YControl* target, const YRect& area)
{
    const T type = target->GetControlType();
    if (type == T::Empty || type == T::NoBackground || type == T::Static)
        return false;
    const YStyleWindowPart* part = FindWindowPart(int(type));
    return part && YStyleWindowPart::CoversOpaquely(*part, target, *this, FullRect(target),
                                                    GetFlags(target), area);
}

void YTexturedStyle::DrawResizeGrip(YControl* target, YDrawer& drawer)
{
    const int32_t w = target->GetEffectiveWidth(), h = target->GetEffectiveHeight();
    YColor shape = drawer.GetStdColor(YStdColor::Shape);
    // Scales the alpha by 180/256; adding 1 first turns 255 into exactly 180, while 0 stays 0.
    shape.A = uint8_t(((int(shape.A) + 1) * 180) >> 8);
    YPointList points;
    // A small right-angled triangle in the bottom right corner: for a control of 100 by 100 the
    // points are (93, 97), (97, 97) and (97, 93).
    points.Add({YClampInt32(int64_t(w) - 7), YClampInt32(int64_t(h) - 3)});
    points.Add({YClampInt32(int64_t(w) - 3), YClampInt32(int64_t(h) - 3)});
    points.Add({YClampInt32(int64_t(w) - 3), YClampInt32(int64_t(h) - 7)});
    drawer.FillPolygon(points, shape, YColorOp::Alphablend);
}

// Picks the radio or check part, draws its background over the whole control and then one mark at
// the left. A control without check data gets the plain check box background and no mark.
void YTexturedStyle::DrawCheckBox(YControl* target, YDrawer& drawer, const YRect& r, int flags)
{
    const auto* data = dynamic_cast<const YStyleCheckData*>(target);
    const YStyleCheckPart& part = data && data->IsRadioButton() ? radioButton : checkBox;
    YStyleImageSet::Draw(part.image, drawer, r, flags);
    if (!data)
        return;
    const YRect icon{0, 0, GetMetric(int(YStdMetric::CheckBoxIconSize)), r.bottom};
    uint8_t alpha = 255;
    // A bitmap supplied by the control replaces the style's mark. Its opacity starts at 255 and
    // can be changed by the call; the state factors are not applied to it.
    if (YBitmap* own = data->GetStateImage(alpha)) {
        drawer.DrawBitmapFitted(icon, own, {0, 0, own->GetWidth() - 1, own->GetHeight() - 1}, 0,
                                alpha, YColorOp::Alphablend);
        return;
    }
    const int state = data->GetCheckState();
    // State 0 is off and 2 is grayed; any other number counts as on. DrawCheckIcon reads its state
    // the same way.
    const YStyleImageSet& set = state == 0 ? part.off : state == 2 ? part.grayed : part.on;
    YStyleImageSet::DrawFitted(set, drawer, icon, 0, flags);
}

// Shifts a button's content while it is pressed. Opposite edges move by the same amount, so the
// content keeps its size; for other types or states rect is left untouched.
void YTexturedStyle::GetContentMove(YControl* target, YRect& rect)
{
    const T type = target->GetControlType();
    if (type != T::Button && type != T::CaptionButton)
        return;
    if (!(GetFlags(target) & kDrawnClicked))
        return;
    const YStyleButtonPart& part = type == T::Button ? button : captionButton;
    rect.left = YClampInt32(int64_t(rect.left) + part.contentMoveX);
    rect.right = YClampInt32(int64_t(rect.right) + part.contentMoveX);
    rect.top = YClampInt32(int64_t(rect.top) + part.contentMoveY);
    rect.bottom = YClampInt32(int64_t(rect.bottom) + part.contentMoveY);
}

// Turns an x inside the control into a value, using the track width that DrawValueBar draws with.
// For a width of 100, a border of 2 and no button, the span is 96 and x 50 gives 48/96, or 0.5.
// Positions on the borders or beyond give 0 or 1.
long double YTexturedStyle::GetValueFromPosition(YControl* target, int x)
{
    int vw = 0;
    const int64_t width = TrackWidth(tracker, dynamic_cast<const YStyleValueData*>(target),
                                     target->GetEffectiveWidth(), vw);
    const int64_t span = width - 2 * int64_t(tracker.borderSize);
    // Borders that use up the whole width leave nothing to divide by.
    if (span <= 0)
        return 0;
    return Unit((long double)(int64_t(x) - tracker.borderSize) / (long double)span);
}

// A default rectangle is the answer when no button is shown. The decision comes from TrackWidth,
// so it matches the drawing.
void YTexturedStyle::GetValueButtonRect(YRect& out, YControl* target)
{
    out = YRect();
    const int64_t w = target->GetEffectiveWidth();
    int vw = 0;
    TrackWidth(tracker, dynamic_cast<const YStyleValueData*>(target), w, vw);
    if (vw > 0)
        out = {YClampInt32(std::max<int64_t>(w - vw, 0)), 0, YClampInt32(w - 1),
               YClampInt32(int64_t(target->GetEffectiveHeight()) - 1)};
}

// A bar with its own scroll rules handles the event entirely. Otherwise the arrows step, the track
// pages and the locator drags. The result depends on the path taken: what SetScrollPosition
// returns, the drag offset, or the pointer's position on the bar.
int YTexturedStyle::HandleScrollBarMouse(YControl* bar, YSystemEvent& event)
{
    if (auto* rules = dynamic_cast<YStyleScrollRules*>(bar))
        return rules->HandleMouse((IsHorizontal(bar) ? hScrollBar : vScrollBar).arrowSize, event);
    auto* data = dynamic_cast<YStyleScrollData*>(bar);
    const BarPoint m = MeasureOnBar(bar, event.x, event.y);
    if (!data)
        return int(m.p);
    const YStyleScrollPart& part = IsHorizontal(bar) ? hScrollBar : vScrollBar;
    const int64_t a = part.arrowSize;
    const int p = int(m.p);
    // An offset of -1 means that the locator isn't held. A pointer before the locator pages back,
    // any other pages forward.
    auto page = [&] {
        data->SetDragOffset(-1);
        if (p < data->GetLocatorStart())
            data->PageBackward();
        else
            data->PageForward();
        return p;
    };
    const int kind = event.kind;
    const bool pressOrMove = kind == YSystemEvent::LeftDown || kind == YSystemEvent::MouseMove;
    // While no drag is running, a move acts like a press on the arrows and the track. During a
    // drag this block is skipped, so the pointer may cross an arrow without stepping.
    if (pressOrMove && !data->IsDragging()) {
        const int64_t position = data->GetScrollPosition(), step = data->GetSmallStep();
        if (m.p < a)
            return data->SetScrollPosition(YClampInt32(position - step));
        if (m.p > m.length - a)
            return data->SetScrollPosition(YClampInt32(position + step));
        if (p < data->GetLocatorStart() || p > data->GetLocatorEnd())
            return page();
    }
    switch (kind) {
    case YSystemEvent::LeftDown:
        // Remembers where inside the locator the press fell, so that the same point stays under
        // the pointer during the drag. A press at 68 on a locator starting at 58 stores 10.
        data->SetDragOffset(YClampInt32(int64_t(p) - data->GetLocatorStart()));
        data->SetDragging(true);
        return data->GetDragOffset();
    case YSystemEvent::LeftUp:
        data->SetDragOffset(-1);
        data->SetDragging(false);
        return p;
    case YSystemEvent::MouseMove: {
        const int offset = data->GetDragOffset();
        if (offset < 0)
            return page();
        const int64_t track = m.length - 2 * a;
        // This reverses LayOutLocator. With length 200, arrows of 16, the range 0 ... 99 and a
        // drag offset of 10, a pointer at 68 is 42 pixels into a track of 168, and 100 * 42 / 168
        // gives position 25.
        const int64_t n = int64_t(data->GetMaximum()) - data->GetMinimum() + 1;
        // A bar without a track to move in leaves the position at 0.
        const double position =
            track <= 0 ? 0.0 : std::trunc(double(n) * double(m.p - offset - a) / double(track));
        // Limited while still a double, because converting an out-of-range double to an integer is
        // undefined.
        return data->SetScrollPosition(int32_t(std::clamp<double>(position, INT32_MIN, INT32_MAX)));
    }
    default: return p;
    }
}

// A bar with its own rules gets the pointer relative to its origin but not limited to the bar.
int YTexturedStyle::GetScrollBarCursor(YControl* bar, int x, int y)
{
    if (auto* rules = dynamic_cast<YStyleScrollRules*>(bar)) {
        const YPoint origin = bar->GetOrigin();
        return rules->GetCursorAt((IsHorizontal(bar) ? hScrollBar : vScrollBar).arrowSize,
                                  YClampInt32(int64_t(x) - origin.x), YClampInt32(int64_t(y) - origin.y));
    }
    const auto* data = dynamic_cast<const YStyleScrollData*>(bar);
    if (!data)
        return int(YStdCursor::Arrow);
    const BarPoint m = MeasureOnBar(bar, x, y);
    const int64_t a = (IsHorizontal(bar) ? hScrollBar : vScrollBar).arrowSize;
    // Dragging shows the move cursor wherever the pointer goes. The locator is tested before the
    // arrows, so it wins where a very short bar makes them overlap.
    if (data->IsDragging() || (m.p >= data->GetLocatorStart() && m.p <= data->GetLocatorEnd()))
        return int(YStdCursor::Move);
    if (m.p < a || m.p > m.length - a)
        return int(YStdCursor::Link);
    return int(YStdCursor::Arrow);
}

void YTexturedStyle::DrawCheckIcon(YControl*, YDrawer& drawer, int checkState, const YRect& rect)
{
    YBitmap& icon = checkState == 0   ? controlCheckIcons.off
                    : checkState == 2 ? controlCheckIcons.grayed
                                      : controlCheckIcons.on;
    // Stretches the whole icon into rect. The icons' own alpha is scaled by the drawer's state, so
    // disabled rows can look fainter.
    drawer.StretchBlt(rect.left, rect.top, rect.right, rect.bottom, &icon, 0, 0,
                      icon.GetWidth() - 1, icon.GetHeight() - 1,
                      ScaleByState(controlCheckIcons.alpha, drawer.GetState()), YColorOp::Alphablend);
}

// Bit 4 of itemFlags marks an enabled item and bit 8 a selected one. The selection is drawn first
// and the cursor row's selector over it, so a row that is both shows both. Without a target the
// list images are used.
void YTexturedStyle::DrawItem(YControl* target, YDrawer& drawer, const YRect& rect, int itemFlags,
                              bool isCursorRow)
{
    int flags = drawer.GetState();
    if (!(itemFlags & 4))
        flags &= ~kDrawnEnabled;
    const bool isMenu = target && target->GetControlType() == T::Menu;
    if (itemFlags & 8)
        YStyleImageSet::Draw(isMenu ? menuSelectedItem : listSelectedItem, drawer, rect, flags);
    if (isCursorRow)
        YStyleImageSet::Draw(isMenu ? menuSelector : listSelector, drawer, rect, flags);
}

// Tree pieces are drawn straight into a bitmap. The one the renderer holds for the control is
// preferred; the result is null if there is none and the drawer doesn't draw into a bitmap, and
// the tree methods then draw nothing.
YBitmap* YTexturedStyle::TreeBitmap(YControl* target, YDrawer& drawer)
{
    if (YBitmap* cached = target ? YRenderer_YBitmap::FindControlBitmap(target) : nullptr)
        return cached;
    // A tree painted outside the renderer draws into the drawer's own bitmap.
    auto* bitmapDrawer = dynamic_cast<YDrawerToYBitmap*>(&drawer);
    return bitmapDrawer ? bitmapDrawer->GetTarget() : nullptr;
}

void YTexturedStyle::DrawTreeCross(YControl* target, YDrawer& drawer, const YRect& rect, int, int,
                                   bool opened)
{
    YBitmap* bitmap = TreeBitmap(target, drawer);
    if (!bitmap || bitmap->IsPaletted())
        return;
    const int flags = drawer.GetState();
    YColor fill = treeFillColor, line = treeLineColor;
    fill.A = ScaleByState(fill.A, flags);
    line.A = ScaleByState(line.A, flags);
    const int64_t cx = (int64_t(rect.left) + rect.right) / 2;
    const int64_t cy = (int64_t(rect.top) + rect.bottom) / 2;
    // Leaves a margin of 2 pixels: a rectangle from 10 to 26 is 17 wide, so the radius is 8 - 2 =
    // 6. Below 4 pixels of width the radius is negative and only the strokes are drawn.
    const int64_t radius = (int64_t(rect.right) - rect.left + 1) / 2 - 2;
    const int64_t o = treeParentCrossOffset;
    const YPixelOp<YColorOp::Alphablend> fillOp{fill}, lineOp{line};
    if (radius >= 0) {
        bitmap->FillCircle(YClampInt32(cx), YClampInt32(cy), YClampInt32(radius), fillOp);
        bitmap->Circle(YClampInt32(cx), YClampInt32(cy), YClampInt32(radius), lineOp);
    }
    // The horizontal stroke is common to both states; a closed node gets the vertical one as well,
    // which makes a plus out of the minus.
    bitmap->LineAA(YClampInt32(rect.left + o), YClampInt32(cy), YClampInt32(int64_t(rect.right) - o - 1),
                   YClampInt32(cy), lineOp);
    if (!opened)
        bitmap->LineAA(YClampInt32(cx), YClampInt32(rect.top + o), YClampInt32(cx),
                       YClampInt32(int64_t(rect.bottom) - o - 1), lineOp);
}

void YTexturedStyle::DrawTreeLine(YControl* target, YDrawer& drawer, int x1, int y1, int x2, int y2)
{
    YBitmap* bitmap = TreeBitmap(target, drawer);
    if (!bitmap || bitmap->IsPaletted())
        return;
    YColor even = treeLineColor;
    even.A = ScaleByState(even.A, drawer.GetState());
    YColor odd = even;
    // Half the alpha, rounded so that 255 gives 128 and 0 stays 0. The pixel operation gets both
    // colours, and the line varies between the two strengths.
    odd.A = uint8_t((int(even.A) + 1) >> 1);
    bitmap->LineAA(x1, y1, x2, y2, YCheckerPixelOp{even, odd});
}

void YTexturedStyle::DrawTabItem(YControl*, YDrawer& drawer, int left, int top, int right,
                                 int bottom, bool selected)
{
    YStyleImageSet::Draw(selected ? tabSet.selectedItem : tabSet.item, drawer,
                         {left, top, right, bottom}, drawer.GetState());
}

void YTexturedStyle::DrawMenuBarItem(YControl*, YDrawer& drawer, int left, int top, int right,
                                     int bottom, bool selected, bool enabled)
{
    int flags = drawer.GetState();
    // Only the enabled bit changes here; whether the item is selected decides the image set and
    // not the flags.
    if (!enabled)
        flags &= ~kDrawnEnabled;
    YStyleImageSet::Draw(selected ? menuBar.selectedItem : menuBar.item, drawer,
                         {left, top, right, bottom}, flags);
}

void YTexturedStyle::DrawSplitter(YControl*, YDrawer& drawer, int left, int top, int right,
                                  int bottom, int orientation, bool pressed)
{
    int flags = drawer.GetState();
    // The clicked bit is set or cleared outright, so pressed decides even if the drawer's state
    // says otherwise.
    flags = pressed ? flags | kDrawnClicked : flags & ~kDrawnClicked;
    // Orientation 2 picks the vertical images; every other number picks the horizontal ones.
    YStyleImageSet::Draw(orientation == 2 ? splitterVertical : splitterHorizontal, drawer,
                         {left, top, right, bottom}, flags);
}
