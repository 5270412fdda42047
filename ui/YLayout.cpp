#include "ui/YLayout.h"

#include "io/xml/YXMLItem.h"
#include "ui/YControl.h"
#include "ui/YControlEnums.h"
#include "ui/YStyle.h"

namespace {

int WithBorders(int64_t extent, int border)
{
    return YClampInt32(extent + 2 * int64_t(border));
}

} // namespace

// ---- size computers ----

int YLayout::MinimalSizeComputer::Width(YControl& c) const
{
    int m = c.GetMinimalSizeField().width;
    if (c.GetLayoutRatio().x == 0 && !c.GetFlag(YControlFlag::Plastic))
        m = std::max(m, c.GetEffectiveWidth());
    return WithBorders(m, c.GetLayoutBorder().x);
}

int YLayout::MinimalSizeComputer::Height(YControl& c) const
{
    if (c.GetFlag(YControlFlag::Collapsed))
        return 0;
    int m = c.GetMinimalSizeField().height;
    if (c.GetLayoutRatio().y == 0 && !c.GetFlag(YControlFlag::Plastic))
        m = std::max(m, c.GetSize().height);
    return WithBorders(m, c.GetLayoutBorder().y);
}

int YLayout::CurrentSizeComputer::Width(YControl& c) const
{
    int m = c.GetFlag(YControlFlag::Plastic) ? c.GetMinimalSizeField().width : c.GetEffectiveWidth();
    return WithBorders(m, c.GetLayoutBorder().x);
}

int YLayout::CurrentSizeComputer::Height(YControl& c) const
{
    int m =
        c.GetFlag(YControlFlag::Plastic) ? c.GetMinimalSizeField().height : c.GetEffectiveHeight();
    return WithBorders(m, c.GetLayoutBorder().y);
}

const YLayout::MinimalSizeComputer& YLayout::MinimalComputer() noexcept
{
    static const MinimalSizeComputer computer;
    return computer;
}

const YLayout::CurrentSizeComputer& YLayout::CurrentComputer() noexcept
{
    static const CurrentSizeComputer computer;
    return computer;
}

// ---- the base ----

YLayout::YLayout(YControl* owner)
{
    if (owner)
        owner->AddLayout(this);
}

YLayout::~YLayout()
{
    while (!m_controls.IsEmpty())
        YLayout::RemoveControl(m_controls[0]);
}

void YLayout::LoadFromXml(YXMLItem& element)
{
    if (element.HasAttribute("layoutspace"))
        m_space = int32_t(element.GetCachedAttribute().ToInt64());
    if (element.HasAttribute("deflayoutborderx"))
        m_defaultBorderX = int32_t(element.GetCachedAttribute().ToInt64());
    if (element.HasAttribute("deflayoutbordery"))
        m_defaultBorderY = int32_t(element.GetCachedAttribute().ToInt64());
}

void YLayout::LoadChildFromXml(YControl*, YXMLItem&) {}

void YLayout::AddControl(YControl* control)
{
    control->SetFlag(YControlFlag::LayoutManaged, true);
    YPoint border = control->GetLayoutBorder();
    if (m_defaultBorderX >= 0)
        border.x = m_defaultBorderX;
    if (m_defaultBorderY >= 0)
        border.y = m_defaultBorderY;
    control->SetLayoutBorder(border.x, border.y);
    control->SetOwningLayout(this);
    m_controls.Add(control);
}

void YLayout::RemoveControl(YControl* control)
{
    auto found = std::find(m_controls.begin(), m_controls.end(), control);
    m_controls.Remove(int(found - m_controls.begin()));  // "Index out of range." when absent
    control->SetFlag(YControlFlag::LayoutManaged, false);
    control->SetOwningLayout(nullptr);
}

void YLayout::AddControlNoSpace(YControl* control)
{
    AddControl(control);
    control->SetLayoutExtra(0);
}

void YLayout::RemoveControl2(YControl* control)
{
    RemoveControl(control);
}

YRect YLayout::Arrange(YControl*, const YRect& rect)
{
    return rect;
}

void YLayout::ComputeSize(YControl*, SizeRecord&, const SizeComputer&) {}

void YLayout::GetMinimalSize(YControl* control, SizeRecord& sizes)
{
    ComputeSize(control, sizes, MinimalComputer());
}

void YLayout::GetCurrentSize(YControl* control, SizeRecord& sizes)
{
    ComputeSize(control, sizes, CurrentComputer());
}

int YLayout::IsStretchable()
{
    return 0;
}

std::pair<int, int> YLayout::SetDefaultBorders(int x, int y)
{
    m_defaultBorderX = x;
    m_defaultBorderY = y;
    return {x, y};
}

int YLayout::GetSpacing() const
{
    if (m_controls.IsEmpty())
        return 0;
    YStyle* style = m_controls[0]->GetStyle();
    int metric = style ? style->GetMetric(int(YStdMetric::DefLayoutSpace)) : 0;
    return YClampInt32(int64_t(metric) + m_space);
}

void YLayout::AddStrip(SizeRecord& s, Edge edge, int thickness, int length, int spacing)
{
    const int64_t taken = int64_t(spacing) + thickness;
    auto given = [&](int32_t free) {
        return int32_t(std::clamp<int64_t>(taken - free, 0, std::max(spacing, 0)));
    };
    if (edge == Edge::Left || edge == Edge::Right) {
        s.W = YClampInt32(s.W + taken);
        int32_t back = given(s.CW);
        s.CW = YClampInt32(std::max<int64_t>(0, s.CW - taken));
        (edge == Edge::Left ? s.pL : s.pR) = back;
        s.pT = s.pB = 0;
        s.CH = std::max(s.CH, int32_t(length));
    } else {
        s.H = YClampInt32(s.H + taken);
        int32_t back = given(s.CH);
        s.CH = YClampInt32(std::max<int64_t>(0, s.CH - taken));
        (edge == Edge::Top ? s.pT : s.pB) = back;
        s.pL = s.pR = 0;
        s.CW = std::max(s.CW, int32_t(length));
    }
}
