/*
 * Keeps the list of controls a layout manages and the marks tying each one to it: adding sets
 * flag, borders and owner, removing clears flag and owner. The base placement claims no space.
 */
#include "ui/YLayout.h"

#include "io/xml/YXMLItem.h"
#include "ui/YControl.h"

#include <algorithm>

YLayout::~YLayout()
{
    // Each removal shortens the list, so index 0 is the next control until none is left.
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
    // A default of 0 counts as set and replaces the control's own border; only a negative one
    // keeps it.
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
    // An absent control gives an index equal to the count, and the throw comes before its flag and
    // owner are touched.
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

int YLayout::IsStretchable()
{
    return 0;
}
