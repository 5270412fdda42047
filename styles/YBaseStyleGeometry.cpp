// The measuring operations of the base style: frames, captions, client rectangles and hit tests,
// answered from the per-type tables and the two lookups that subclasses give.
#include "styles/YBaseStyle.h"

#include "ui/YControl.h"
#include "ui/YLayout.h"

namespace {

bool HasCaption(YControl* control)
{
    return control->GetCaptionType() != YCaptionType::None;
}

int TypeOf(YControl* control)
{
    return int(control->GetControlType());
}

}  // namespace

// A window with a header takes the style-wide window metrics, so neither its control type nor
// borderKind matters there; other controls go to the subclass's lookup.
void YBaseStyle::GetFrameBorders(YControl* control, int borderKind, int& x, int& y)
{
    if (control->GetFlag(YControlFlag::HasHeader)) {
        x = m_metrics[int(YStdMetric::WindowBorderSizeX)];
        y = m_metrics[int(YStdMetric::WindowBorderSizeY)];
        return;
    }
    GetBorderSizes(TypeOf(control), borderKind, x, y);
}

void YBaseStyle::AdjustRectForCaption(YControl* control, YRect& rect)
{
    if (!HasCaption(control))
        return;
    // The top is replaced, not added to: GetClientRects has already put the border there and the
    // caption height takes its place. The other three edges stay as they are.
    rect.top = GetCaptionHeight(TypeOf(control), int(control->GetCaptionType()),
                                control->GetFlag(YControlFlag::HasHeader));
}

int YBaseStyle::AddBorder(YControl* control, bool vertical, int length)
{
    int bx = 0, by = 0;
    GetFrameBorders(control, 0, bx, by);
    // The border counts on both sides, and the sum is made in 64 bits so that it cannot overflow
    // before the clamp. A length of 100 with a border of 4 gives 108.
    return YClampInt32(int64_t(length) + 2 * int64_t(vertical ? by : bx));
}

int YBaseStyle::RemoveBorder(YControl* control, bool vertical, int length)
{
    int bx = 0, by = 0;
    GetFrameBorders(control, 0, bx, by);
    // Undoes AddBorder as long as neither result was clamped: 108 with a border of 4 gives 100
    // again. There is no stop at zero, so a length of 5 gives -3.
    return YClampInt32(int64_t(length) - 2 * int64_t(vertical ? by : bx));
}

void YBaseStyle::GetClientRects(YControl* control, YRect& contentRect, YRect& freeClientRect)
{
    int64_t w = control->GetEffectiveWidth(), h = control->GetEffectiveHeight();
    auto compute = [&](int borderKind) {
        int bx = 0, by = 0;
        GetFrameBorders(control, borderKind, bx, by);
        // Right and bottom name the last column and row inside the border: a width of 100 with a
        // border of 4 gives 4 to 95.
        YRect rect{bx, by, YClampInt32(w - bx - 1), YClampInt32(h - by - 1)};
        AdjustRectForCaption(control, rect);
        return rect;
    };
    contentRect = compute(0);
    freeClientRect = compute(1);
}

bool YBaseStyle::HitTest(YControl* control, int x, int y)
{
    return control->GetVisibleRect().Contains(x, y);
}

bool YBaseStyle::IsOnCaption(YControl* control, int, int y)
{
    // Passing false keeps the border above the bar in the height, so that strip counts as caption
    // too.
    if (HasCaption(control))
        return y < GetCaptionHeight(TypeOf(control), int(control->GetCaptionType()), false);
    int bx = 0, by = 0;
    GetBorderSizes(TypeOf(control), 0, bx, by);
    return y < by;
}

void YBaseStyle::GetMinimalClientSize(YControl* control, int& width, int& height)
{
    int type = TypeOf(control);
    // The type indexes m_minimalSizes below, so a value outside the table must be answered before
    // that.
    if (type < 0 || type >= kControlTypes) {
        width = height = 0;
        return;
    }
    int bx = 0, by = 0;
    GetFrameBorders(control, 0, bx, by);
    width = YClampInt32(int64_t(m_minimalSizes[type].x) - 2 * int64_t(bx));
    height = YClampInt32(int64_t(m_minimalSizes[type].y) - 2 * int64_t(by));
}

void YBaseStyle::GetCaptionSize(YControl* control, int& width, int& height)
{
    width = 0;
    if (HasCaption(control)) {
        height = GetCaptionHeight(TypeOf(control), int(control->GetCaptionType()),
                                  control->GetFlag(YControlFlag::HasHeader));
        return;
    }
    int bx = 0, by = 0;
    GetBorderSizes(TypeOf(control), 0, bx, by);
    height = YClampInt32(2 * int64_t(by));
}

void YBaseStyle::GetFrameSizes(YControl* control, int innerWidth, int innerHeight,
                               int& outerWidth, int& outerHeight, int borderKind)
{
    int bx = 0, by = 0;
    GetFrameBorders(control, borderKind, bx, by);
    outerWidth = YClampInt32(int64_t(innerWidth) + 2 * int64_t(bx));
    // The caption stands in for the top border, leaving one border at the bottom: an inner height
    // of 100, a caption of 20 and a border of 4 give 124, against 108 without a caption.
    if (HasCaption(control))
        outerHeight = YClampInt32(int64_t(innerHeight) +
                                  GetCaptionHeight(TypeOf(control), int(control->GetCaptionType()),
                                                   control->GetFlag(YControlFlag::HasHeader)) +
                                  by);
    else
        outerHeight = YClampInt32(int64_t(innerHeight) + 2 * int64_t(by));
}
