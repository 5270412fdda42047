/*
 * Implements three layouts that take a rectangle, place their controls in part of it and hand back
 * the free remainder. The corner layout measures its four edge lines and corner controls into
 * border thicknesses, and both its placing and its size pass start from that measurement. The
 * margin layout only shrinks the rectangle, and the switch layout places its first visible
 * control. Rectangles include their right and bottom pixels, hence the many steps of one, and sums
 * are made in 64 bits before being clamped.
 */
#include "ui/YLayoutCorner.h"

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControl.h"
#include "ui/YControlEnums.h"
#include "ui/YStyle.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>

namespace {

bool IsVisible(const YControl* c)
{
    return c->GetFlag(YControlFlag::Visible);
}

// Takes 64-bit edges so that callers can add borders and spacing to extreme coordinates without
// overflow; narrowing happens only here.
YRect Clamped(int64_t l, int64_t t, int64_t r, int64_t b)
{
    return {YClampInt32(l), YClampInt32(t), YClampInt32(r), YClampInt32(b)};
}

} // namespace

// ---- corner ----

YLayoutCorner::YLayoutCorner(YControl* owner) : YLayout(owner) {}

// The edge lines go first (members, in reverse order), then the corner controls with the base.
YLayoutCorner::~YLayoutCorner() = default;

// Corner controls join this layout's own list, while edge controls go to the line's list only. An
// unknown target throws before the control has been added anywhere.
void YLayoutCorner::LoadChildFromXml(YControl* control, YXMLItem& element)
{
    const YString target = element.GetRequiredAttribute("target");
    static const char* const kCorners[] = {"corner0", "corner1", "corner2", "corner3"};
    for (size_t i = 0; i < m_corners.size(); ++i) {
        if (YString::CompareNoCase(target, kCorners[i]) != 0)
            continue;
        // A second control for the same corner replaces the first; the removal also empties the
        // slot.
        if (m_corners[i])
            RemoveControl(m_corners[i]);
        AddControl(control);
        control->SetLayoutPlacement(0);  // centred in its corner
        m_corners[i] = control;
        return;
    }
    YLayoutClient* line = nullptr;
    if (YString::CompareNoCase(target, "left") == 0)
        line = &m_left;
    else if (YString::CompareNoCase(target, "top") == 0)
        line = &m_top;
    else if (YString::CompareNoCase(target, "right") == 0)
        line = &m_right;
    else if (YString::CompareNoCase(target, "bottom") == 0)
        line = &m_bottom;
    else
        throw YException("Invalid target for corner layout.", 0);
    // The line must hold the control before it reads the control's attributes, as adding may reset
    // what those attributes set.
    line->AddControlNoSpace(control);
    line->LoadChildFromXml(control, element);
}

// The base throws for a control that is not in this layout's own list, so the corner slots change
// only after a successful removal. Controls loaded into an edge line are not in that list.
void YLayoutCorner::RemoveControl(YControl* control)
{
    YLayout::RemoveControl(control);
    for (YControl*& corner : m_corners)
        if (corner == control)
            corner = nullptr;
}

void YLayoutCorner::AddControlNoSpace(YControl*) {}

YLayoutCorner::Borders YLayoutCorner::MeasureBorders(YControl* control)
{
    // Each line is measured into a fresh record, so its thickness and length are not mixed with
    // those of the other lines.
    auto measure = [control](YLayout& line) {
        SizeRecord sizes;
        line.GetMinimalSize(control, sizes);
        return sizes;
    };
    const SizeRecord left = measure(m_left), right = measure(m_right);
    const SizeRecord top = measure(m_top), bottom = measure(m_bottom);
    Borders b;
    b.left = left.W;
    b.right = right.W;
    b.freeHeight = std::max(left.CH, right.CH);
    b.top = top.H;
    b.bottom = bottom.H;
    b.freeWidth = std::max(top.CW, bottom.CW);
    for (size_t i = 0; i < m_corners.size(); ++i) {
        if (!m_corners[i])
            continue;
        const YSize minimal = m_corners[i]->GetMinimalSizeField();
        // A corner control can thicken both bands it touches. With a left column 12 wide and a top
        // row 16 high, a 30 by 20 control in corner 0 makes the left band 30 and the top band 20.
        int64_t& across = (i == 0 || i == 2) ? b.left : b.right;
        int64_t& along = (i == 0 || i == 1) ? b.top : b.bottom;
        across = std::max<int64_t>(across, minimal.width);
        along = std::max<int64_t>(along, minimal.height);
    }
    return b;
}

YRect YLayoutCorner::Arrange(YControl* control, const YRect& rect)
{
    // The default style's spacing, held controls or not.
    int64_t s = m_space;
    if (YWindows* windows = YGetWindows())
        if (YStyle* style = windows->GetDefaultStyle())
            s += style->GetMetric(int(YStdMetric::DefLayoutSpace));

    const Borders bd = MeasureBorders(control);
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // Last pixel of the left band and first pixel of the right one. For a rectangle from 0 to 99
    // with bands of 10 and 20, these are 9 and 80; a band of 0 gives an empty range.
    const int64_t xl = l + bd.left - 1, xr = r - bd.right + 1;
    const int64_t yt = t + bd.top - 1, yb = b - bd.bottom + 1;
    int64_t x0 = l + bd.left, x1 = r - bd.right;  // top row
    int64_t x2 = l + bd.left, x3 = r - bd.right;  // bottom row
    int64_t y0 = t + bd.top, y1 = b - bd.bottom;  // left column
    int64_t y2 = t + bd.top, y3 = b - bd.bottom;  // right column

    // An occupied corner pushes the two lines that meet it away by the spacing; an empty one
    // leaves them starting right at the band. With a left band of 10 and a spacing of 4, the top
    // row starts at 14 instead of 10.
    if (YControl* c = m_corners[0]) {
        c->PlaceInRect(Clamped(l, t, xl, yt));
        x0 += s;
        y0 += s;
    }
    if (YControl* c = m_corners[1]) {
        c->PlaceInRect(Clamped(xr, t, r, yt));
        x1 -= s;
        y2 += s;
    }
    if (YControl* c = m_corners[2]) {
        c->PlaceInRect(Clamped(l, yb, xl, b));
        x2 += s;
        y1 -= s;
    }
    if (YControl* c = m_corners[3]) {
        c->PlaceInRect(Clamped(xr, yb, r, b));
        x3 -= s;
        y3 -= s;
    }

    m_left.Arrange(control, Clamped(l, y0, xl, y1));
    m_top.Arrange(control, Clamped(x0, t, x1, yt));
    m_right.Arrange(control, Clamped(xr, y2, r, y3));
    m_bottom.Arrange(control, Clamped(x2, yb, x3, b));

    // The free area keeps a gap only from a band that has some thickness. From 0 to 99 with a left
    // band of 10, no right band and a spacing of 4, it runs from 14 to 99.
    return Clamped(l + bd.left + (bd.left >= 1 ? s : 0), t + bd.top + (bd.top >= 1 ? s : 0),
                   r - bd.right - (bd.right >= 1 ? s : 0),
                   b - bd.bottom - (bd.bottom >= 1 ? s : 0));
}

void YLayoutCorner::ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer&)
{
    const Borders bd = MeasureBorders(control);
    const int64_t s = GetSpacing();
    auto set = [this](size_t i) { return m_corners[i] ? 1 : 0; };
    const int64_t x =
        bd.left + bd.right + s * std::max(set(0) + set(2), set(1) + set(3));
    const int64_t y =
        bd.top + bd.bottom + s * std::max(set(0) + set(1), set(2) + set(3));
    sizes.W = YClampInt32(sizes.W + x);
    sizes.H = YClampInt32(sizes.H + y);
    // What the borders take is deducted from the extent still asked of the free area, but not
    // below what the edge lines need. An extent of 100 with 30 taken leaves 70, or 80 if the lines
    // need 80.
    sizes.CW = YClampInt32(std::max<int64_t>({0, sizes.CW - x, bd.freeWidth}));
    sizes.CH = YClampInt32(std::max<int64_t>({0, sizes.CH - y, bd.freeHeight}));
    sizes.pL = sizes.pT = sizes.pR = sizes.pB = 0;
}

// Only the edge lines count; a corner control does not make the layout stretchable.
int YLayoutCorner::IsStretchable()
{
    return m_left.IsStretchable() | m_right.IsStretchable() | m_top.IsStretchable() |
           m_bottom.IsStretchable();
}

// ---- border ----

YLayoutOccupyBorder::YLayoutOccupyBorder(YControl* owner, int left, int top, int right,
                                         int bottom)
    : YLayout(owner), m_left(left), m_top(top), m_right(right), m_bottom(bottom)
{
}

void YLayoutOccupyBorder::LoadFromXml(YXMLItem& element)
{
    YLayout::LoadFromXml(element);
    auto read = [&element](const char* name, int32_t& field) {
        if (element.HasAttribute(name))
            field = YClampInt32(element.GetCachedAttribute().ToInt64());
    };
    read("x1", m_left);
    read("y1", m_top);
    read("x2", m_right);
    // Must stand between reading the top and reading "y2": it sets the fallback, and it overwrites
    // the bottom given to the constructor even when neither attribute is present.
    m_bottom = m_top;
    read("y2", m_bottom);
}

void YLayoutOccupyBorder::AddControlNoSpace(YControl*)
{
    throw YNotImplemented("add control to occupy-space layout");
}

YRect YLayoutOccupyBorder::Arrange(YControl*, const YRect& rect)
{
    // Margins wider than the rectangle leave one pixel rather than an inverted area: from 0 to 9
    // with margins of 8 and 5, both edges become 8.
    const int64_t l = int64_t(rect.left) + m_left, t = int64_t(rect.top) + m_top;
    return Clamped(l, t, std::max(l, int64_t(rect.right) - m_right),
                   std::max(t, int64_t(rect.bottom) - m_bottom));
}

void YLayoutOccupyBorder::ComputeSize(YControl*, SizeRecord& sizes, const SizeComputer&)
{
    const int64_t s = GetSpacing();
    const int64_t across = int64_t(m_left) + m_right, along = int64_t(m_top) + m_bottom;
    // The margins act like two strips in turn, first top and bottom, then the sides. With side
    // margins of 5 each, no spacing and a free width of 100, W grows by 10 and CW drops to 90, so
    // the total stays 100.
    sizes.H = YClampInt32(sizes.H + s + along);
    sizes.CH = YClampInt32(std::max<int64_t>(0, sizes.CH - s - along));
    sizes.CW = YClampInt32(std::max<int64_t>(sizes.CW, across));
    sizes.W = YClampInt32(sizes.W + across + s);
    sizes.CW = YClampInt32(std::max<int64_t>(0, sizes.CW - across - s));
    sizes.CH = YClampInt32(std::max<int64_t>(sizes.CH, along));
    sizes.pL = sizes.pT = sizes.pR = sizes.pB = 0;
}

// ---- switch ----

void YLayoutSwitch::ShowOnly(YControl* control, bool relayout)
{
    if (m_controls.IsEmpty())
        return;
    // With null the first held control supplies the parent, so hiding everything can still trigger
    // a layout.
    YControl* parent = (control ? control : m_controls[0])->GetParent();
    YControl* window = parent ? parent->GetTopWindow() : nullptr;
    {
        // Each change alone would lay the parent out again: the window counts as not created.
        struct Suspend {
            YControl* window;
            bool created;
            ~Suspend()
            {
                if (window)
                    window->SetFlag(YControlFlag::WindowCreated, created);
            }
        } suspend{window, window && window->GetFlag(YControlFlag::WindowCreated)};
        // The guard above restores the old flag when the block ends, also when a visibility change
        // throws.
        if (window)
            window->SetFlag(YControlFlag::WindowCreated, false);
        // A control that this layout does not hold matches none of them, so all end up hidden, as
        // for null.
        for (YControl* c : m_controls)
            c->SetVisible(c == control);
    }
    // Runs after the block, when the window has its created flag back.
    if (relayout && parent)
        parent->UpdateLayout();
}

YRect YLayoutSwitch::Arrange(YControl*, const YRect& rect)
{
    auto first = std::find_if(m_controls.begin(), m_controls.end(), IsVisible);
    if (first == m_controls.end())
        return rect;
    YControl* c = *first;
    const int64_t s = GetSpacing();
    YRect cell = rect, rest = rect;
    const YPoint ratio = c->GetLayoutRatio();
    // Ratio 0 means a fixed extent. In a rectangle from 0 to 99, a width of 40 with a spacing of 4
    // gives a cell from 0 to 39 and a remainder starting at 44. A control that is too wide gets
    // the full width, and the remainder's start stops at the right edge.
    if (ratio.x == 0) {
        const int64_t end = int64_t(rect.left) + c->GetEffectiveWidth();
        if (end - 1 <= rect.right)
            cell.right = YClampInt32(end - 1);
        rest.left = YClampInt32(std::min<int64_t>(rect.right, end + s));
    }
    if (ratio.y == 0) {
        const int64_t end = int64_t(rect.top) + c->GetEffectiveHeight();
        if (end - 1 <= rect.bottom)
            cell.bottom = YClampInt32(end - 1);
        rest.top = YClampInt32(std::min<int64_t>(rect.bottom, end + s));
    }
    // A control that stretches both ways uses up the whole rectangle.
    if (ratio.x > 0 && ratio.y > 0)
        rest = YRect{};
    c->PlaceInRect(cell);
    return rest;
}

void YLayoutSwitch::ComputeSize(YControl*, SizeRecord& sizes, const SizeComputer& computer)
{
    // Heights come first because a plastic control's width is derived from the common height.
    // Hidden controls count too, so switching between them does not change the size asked for.
    int height = 0;
    for (YControl* c : m_controls)
        height = std::max(height, computer.Height(*c));
    int width = 0;
    for (YControl* c : m_controls)
        width = std::max(width, c->GetFlag(YControlFlag::Plastic) ? c->PlasticOtherExtent(1, height)
                                                                  : computer.Width(*c));
    sizes.CW = std::max(sizes.CW, width);
    sizes.CH = std::max(sizes.CH, height);
    sizes.pL = sizes.pT = sizes.pR = sizes.pB = 0;
}

// Hidden alternatives contribute their bits as well, so the answer does not depend on which one is
// showing.
int YLayoutSwitch::IsStretchable()
{
    int result = 0;
    for (YControl* c : m_controls) {
        int bits = 0;
        c->GetLayoutFlags(bits);
        result |= bits;
    }
    return result;
}
