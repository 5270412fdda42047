/*
 * Measures and places a line of controls, with one set of routines for rows and columns told apart
 * by a row flag. Side layouts first ask Thickness how deep their strip is, while a client layout
 * being arranged takes the depth of the free area. MeasureLine then sums what is fixed and what
 * stretches, and its sums go to PlaceLine for arranging or to LeastLength for sizing. MeasureLine
 * also writes sizes into plastic controls, so it has to run before PlaceLine. Rectangles are
 * inclusive, and sums run in 64 bits and are clamped to 32 when stored.
 */
#include "ui/YLayoutSide.h"

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControl.h"

#include <algorithm>

namespace {

// Every pass over a line filters with this same test, so a hidden control takes neither extent nor
// spacing and the sums match what is placed.
bool IsShownBeside(const YControl* c)
{
    return c->GetFlag(YControlFlag::Visible);
}

// The ratio along the line: y in a column, x in a row.
int Ratio(const YControl* c, bool row)
{
    YPoint ratio = c->GetLayoutRatio();
    return row ? ratio.x : ratio.y;
}

// A collapsed control keeps its extent in a column; in a row it stretches like any other.
bool Stretches(const YControl* c, bool row)
{
    return Ratio(c, row) != 0 && (row || !c->GetFlag(YControlFlag::Collapsed));
}

} // namespace

// ---- stacking ----

YLayoutSideBase::Measure YLayoutSideBase::MeasureLine(bool row, int available,
                                                      const SizeComputer& computer)
{
    const int64_t s = GetSpacing();
    Measure m;
    for (YControl* c : m_controls) {
        if (!IsShownBeside(c))
            continue;
        ++m.visible;
        const int ratio = Ratio(c, row);
        if (c->GetFlag(YControlFlag::Plastic)) {
            // The border lies on both sides across the line: with 100 available and a border of 5,
            // the control is measured for 90. The first argument of PlasticOtherExtent tells which
            // extent is passed in, 0 a width and 1 a height; the result is the other one.
            YPoint border = c->GetLayoutBorder();
            int64_t across = int64_t(available) - 2 * int64_t(row ? border.y : border.x);
            int extent = c->PlasticOtherExtent(row ? 1 : 0, YClampInt32(across));
            YSize size = c->GetSize();
            (row ? size.width : size.height) = extent;
            c->SetSizeField(size);
            (ratio != 0 ? m.plasticWithRatio : m.plasticWithoutRatio) += extent;
            // Plastic extents stay out of fixed and are summed apart, because callers differ in
            // whether the stretching ones count.
            m.ratioSum += ratio;
        } else if (Stretches(c, row)) {
            m.ratioSum += ratio;
        } else {
            m.fixed += row ? computer.Width(*c) : computer.Height(*c);
        }
        // One spacing is added per visible control, so the sum holds one too many; PlaceLine and
        // LeastLength each take it back. The extra space after the last control stays in.
        m.fixed += int64_t(s) + c->GetLayoutExtra();
    }
    return m;
}

// Walks the line once, giving stretchable controls their share of what fixed leaves. For a line of
// 100 with spacing 4, one control of 20 and two with ratios 1 and 2, fixed is 20 + 3 * 4 = 32 and
// free is 100 - 32 + 4 = 72. The shares are 24 and 48, and 20 + 4 + 24 + 4 + 48 fills the 100.
void YLayoutSideBase::PlaceLine(bool row, const YRect& rect, int64_t fixed, int64_t ratioSum)
{
    const int64_t s = GetSpacing();
    const int64_t start = row ? rect.left : rect.top;
    const int64_t end = row ? rect.right : rect.bottom;
    // The last control needs no spacing after it.
    int64_t free = std::max<int64_t>(0, end - start + 1 - fixed + s);
    int64_t pos = start;
    for (YControl* c : m_controls) {
        if (!IsShownBeside(c))
            continue;
        int64_t extent;
        if (!Stretches(c, row)) {
            extent = row ? c->GetEffectiveWidth() : c->GetEffectiveHeight();
        } else {
            // The last stretchable control takes what rounding left.
            const int ratio = Ratio(c, row);
            // Both free and ratioSum shrink after each share, so at the last stretchable control
            // the two ratios are equal and it gets all of free.
            extent = YMulDiv(free, ratio, ratioSum);
            free -= extent;
            ratioSum -= ratio;
        }
        // The end is inclusive, hence the - 1; an extent of 0 gives a last coordinate just before
        // the first.
        const int32_t first = YClampInt32(pos), last = YClampInt32(pos + extent - 1);
        c->PlaceInRect(row ? YRect{first, rect.top, last, rect.bottom}
                           : YRect{rect.left, first, rect.right, last});
        pos += extent + c->GetLayoutExtra() + s;
    }
}

// A control gets length * ratio / ratioSum, so it needs a length of extent * ratioSum / ratio, and
// the largest such need wins. With ratios 1 and 3 and extents 50 and 90 the needs are 200 and 120;
// at 200 the shares are 50 and 150.
int YLayoutSideBase::LeastLength(bool row, int64_t base, int64_t ratioSum,
                                 const SizeComputer& computer)
{
    int64_t most = 0;
    for (YControl* c : m_controls) {
        const int ratio = Ratio(c, row);
        // Skipping ratios of 0 also keeps them out of the division below. Plastic controls are
        // left to the caller, which decides what part of their extents goes into base.
        if (!IsShownBeside(c) || ratio <= 0 || c->GetFlag(YControlFlag::Plastic))
            continue;
        // MeasureLine has already counted a collapsed control's height as fixed in a column.
        if (!row && c->GetFlag(YControlFlag::Collapsed))
            continue;
        const int64_t extent = row ? computer.Width(*c) : computer.Height(*c);
        most = std::max(most, YMulDiv(ratioSum, extent, ratio));
    }
    return YClampInt32(std::max<int64_t>(0, base + most - GetSpacing()));
}

int YLayoutSideBase::Thickness(bool row, const SizeComputer& computer, int& visible)
{
    int thickness = 0;
    visible = 0;
    for (YControl* c : m_controls) {
        if (!IsShownBeside(c))
            continue;
        ++visible;
        thickness = std::max(thickness, row ? computer.Height(*c) : computer.Width(*c));
    }
    return thickness;
}

YLayoutSideBase::Measure YLayoutSideBase::MeasureColumn(int available, const SizeComputer& computer)
{
    return MeasureLine(false, available, computer);
}

YLayoutSideBase::Measure YLayoutSideBase::MeasureRow(int available, const SizeComputer& computer)
{
    return MeasureLine(true, available, computer);
}

void YLayoutSideBase::PlaceColumn(const YRect& rect, int64_t fixed, int64_t ratioSum)
{
    PlaceLine(false, rect, fixed, ratioSum);
}

void YLayoutSideBase::PlaceRow(const YRect& rect, int64_t fixed, int64_t ratioSum)
{
    PlaceLine(true, rect, fixed, ratioSum);
}

int YLayoutSideBase::LeastColumnLength(int64_t base, int64_t ratioSum, const SizeComputer& computer)
{
    return LeastLength(false, base, ratioSum, computer);
}

int YLayoutSideBase::LeastRowLength(int64_t base, int64_t ratioSum, const SizeComputer& computer)
{
    return LeastLength(true, base, ratioSum, computer);
}

int YLayoutSideBase::ColumnThickness(const SizeComputer& computer, int& visible)
{
    return Thickness(false, computer, visible);
}

int YLayoutSideBase::RowThickness(const SizeComputer& computer, int& visible)
{
    return Thickness(true, computer, visible);
}

// Without the attribute the control keeps the extra space it had.
void YLayoutSideBase::LoadChildFromXml(YControl* control, YXMLItem& element)
{
    if (element.HasAttribute("space"))
        control->SetLayoutExtra(YClampInt32(element.GetCachedAttribute().ToInt64()));
}

// ---- side layouts ----

void YLayoutSide::CheckSide() const
{
    if (m_field < 0 || m_field > 3)
        throw YException("Invalid side-layout direction.", 0);
}

YRect YLayoutSide::Arrange(YControl*, const YRect& rect)
{
    if (m_controls.IsEmpty())
        return rect;
    CheckSide();
    const bool row = m_field == 1 || m_field == 3;
    int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // The depth of a strip with a lone plastic control depends on the strip's length, so its
    // minimal extent across is renewed from the free area before Thickness measures it.
    if (m_controls.GetCount() == 1) {
        YControl* only = m_controls[0];
        if (only->GetFlag(YControlFlag::Plastic) && IsShownBeside(only)) {
            YSize minimal = only->GetMinimalSizeField();
            if (row)
                minimal.height = only->PlasticOtherExtent(0, YClampInt32(r - l + 1));
            else
                minimal.width = only->PlasticOtherExtent(1, YClampInt32(b - t + 1));
            only->SetMinimalSizeField(minimal);
        }
    }
    const SizeComputer& computer = CurrentComputer();
    const int64_t s = GetSpacing();
    int visible = 0;
    const int e = Thickness(row, computer, visible);
    if (visible == 0)
        return rect;
    // Runs before the test of e, so plastic controls get their extent along the line even when the
    // strip has no depth and nothing is placed.
    Measure m = MeasureLine(row, e, computer);
    if (e < 1)
        return rect;
    const int64_t fixed = m.fixed + m.plasticWithoutRatio;
    auto clamp = [](int64_t v) { return YClampInt32(v); };
    // Each case places the strip and moves that edge inwards by depth and spacing. With a depth of
    // 30 and spacing 4, a left strip from 0 covers 0 to 29 and the rest starts at 34; a right
    // strip ending at 199 covers 170 to 199 and the rest ends at 165.
    switch (m_field) {
    case 0:
        PlaceLine(false, {clamp(l), clamp(t), clamp(l + e - 1), clamp(b)}, fixed, m.ratioSum);
        l += e + s;
        break;
    case 2:
        PlaceLine(false, {clamp(r - e + 1), clamp(t), clamp(r), clamp(b)}, fixed, m.ratioSum);
        r -= e + s;
        break;
    case 1:
        PlaceLine(true, {clamp(l), clamp(t), clamp(r), clamp(t + e - 1)}, fixed, m.ratioSum);
        t += e + s;
        break;
    default:
        PlaceLine(true, {clamp(l), clamp(b - e + 1), clamp(r), clamp(b)}, fixed, m.ratioSum);
        b -= e + s;
        break;
    }
    return {clamp(l), clamp(t), clamp(r), clamp(b)};
}

void YLayoutSide::ComputeSize(YControl*, SizeRecord& sizes, const SizeComputer& computer)
{
    if (m_controls.IsEmpty())
        return;
    CheckSide();
    const bool row = m_field == 1 || m_field == 3;
    int visible = 0;
    const int e = Thickness(row, computer, visible);
    if (visible == 0)
        return;
    Measure m = MeasureLine(row, e, computer);
    if (e < 1)
        return;
    // The lengths of plastic controls that stretch do not count.
    const int d = LeastLength(row, m.fixed + m.plasticWithoutRatio, m.ratioSum, computer);
    // Indexed by the side, in the order 0 to 3; CheckSide above keeps the index in range.
    static constexpr Edge kEdges[] = {Edge::Left, Edge::Top, Edge::Right, Edge::Bottom};
    AddStrip(sizes, kEdges[m_field], e, d, GetSpacing());
}

// No free area is known here, so a lone plastic control is measured against the owner's scaled
// minimal client size instead. This must precede ComputeSize, which reads the sizes. A side
// outside 0 to 3 changes nothing here and throws in ComputeSize.
void YLayoutSide::GetMinimalSize(YControl* control, SizeRecord& sizes)
{
    if (m_controls.GetCount() == 1) {
        YControl* only = m_controls[0];
        if (only->GetFlag(YControlFlag::Plastic) && IsShownBeside(only)) {
            YSize client = control->GetMinimalClientSizeField();
            YSize minimal = only->GetMinimalSizeField();
            if (m_field == 1 || m_field == 3)
                minimal.height = only->PlasticOtherExtent(0, control->ScaleX(client.width));
            else if (m_field == 0 || m_field == 2)
                minimal.width = only->PlasticOtherExtent(1, control->ScaleY(client.height));
            only->SetMinimalSizeField(minimal);
        }
    }
    ComputeSize(control, sizes, MinimalComputer());
}

// A strip can stretch only along its line, and one visible control with a positive ratio and the
// matching flag is enough. An invalid side gives 0 rather than an exception.
int YLayoutSide::IsStretchable()
{
    int wanted;
    if (m_field == 1 || m_field == 3)
        wanted = YControl::kStretchH;
    else if (m_field == 0 || m_field == 2)
        wanted = YControl::kStretchV;
    else
        return 0;
    for (YControl* c : m_controls) {
        if (!IsShownBeside(c) || Ratio(c, wanted == YControl::kStretchH) <= 0)
            continue;
        int bits = 0;
        c->GetLayoutFlags(bits);
        if (bits & wanted)
            return wanted;
    }
    return 0;
}

// ---- client layouts ----

YRect YLayoutClient::Arrange(YControl*, const YRect& rect)
{
    if (!m_controls.IsEmpty()) {
        const bool row = m_field != 1;
        const int64_t across =
            row ? int64_t(rect.bottom) - rect.top + 1 : int64_t(rect.right) - rect.left + 1;
        // Stretching plastic controls are left out of the fixed sum passed on below, since they
        // take their share of the free length like other stretchable ones.
        Measure m = MeasureLine(row, YClampInt32(across), CurrentComputer());
        if (m.visible > 0)
            PlaceLine(row, rect, m.fixed + m.plasticWithoutRatio, m.ratioSum);
    }
    return YRect{};  // nothing is left for later layouts
}

void YLayoutClient::ComputeSize(YControl*, SizeRecord& sizes, const SizeComputer& computer)
{
    if (m_controls.IsEmpty())
        return;
    const int64_t s = GetSpacing();
    const bool row = m_field != 1;
    int visible = 0;
    const int e = Thickness(row, computer, visible);
    // A column adds nothing without a visible control; a row adds its spacing all the same.
    if (row || visible > 0) {
        Measure m = MeasureLine(row, e, computer);
        // Unlike in a side layout, the extents of stretching plastic controls count here, as
        // LeastLength passes over them.
        const int d = LeastLength(row, m.fixed + m.plasticWithoutRatio + m.plasticWithRatio,
                                  m.ratioSum, computer);
        const int64_t taken = int64_t(s) + e;
        int32_t& strip = row ? sizes.H : sizes.W;
        int32_t& free = row ? sizes.CH : sizes.CW;
        int32_t& length = row ? sizes.CW : sizes.CH;
        // Across the line the sizes add up, with free losing what strip gains but not going below
        // 0; along the line only the larger length is kept. With spacing 4 and a depth of 30, a
        // strip of 100 becomes 134 and a free of 20 becomes 0.
        strip = YClampInt32(strip + taken);
        free = YClampInt32(std::max<int64_t>(0, free - taken));
        length = std::max(length, d);
    }
    sizes.pL = sizes.pT = sizes.pR = sizes.pB = 0;
}

// Both axes are reported whatever the direction, and different controls may supply them; ratio and
// flag must come from the same control.
int YLayoutClient::IsStretchable()
{
    int result = 0;
    for (YControl* c : m_controls) {
        if (!IsShownBeside(c))
            continue;
        int bits = 0;
        c->GetLayoutFlags(bits);
        YPoint ratio = c->GetLayoutRatio();
        if (ratio.x > 0 && (bits & YControl::kStretchH))
            result |= YControl::kStretchH;
        if (ratio.y > 0 && (bits & YControl::kStretchV))
            result |= YControl::kStretchV;
    }
    return result;
}
