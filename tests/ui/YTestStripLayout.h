#pragma once
// Test helper: a layout that takes a strip of fixed thickness along one edge of the free area,
// places every control in it and leaves the rest (less its spacing) to the layouts after it.
#include "ui/YControl.h"
#include "ui/YLayout.h"

class YTestStripLayout : public YLayout {
public:
    YTestStripLayout(YControl* owner, Edge edge, int thickness, int stretchBits = 0)
        : YLayout(owner), m_edge(edge), m_thickness(thickness), m_stretchBits(stretchBits) {}

    YRect Arrange(YControl*, const YRect& rect) override
    {
        const int s = GetSpacing(), e = m_thickness;
        YRect cell = rect, rest = rect;
        switch (m_edge) {
        case Edge::Left: cell.right = rect.left + e - 1; rest.left = rect.left + e + s; break;
        case Edge::Right: cell.left = rect.right - e + 1; rest.right = rect.right - e - s; break;
        case Edge::Top: cell.bottom = rect.top + e - 1; rest.top = rect.top + e + s; break;
        case Edge::Bottom: cell.top = rect.bottom - e + 1; rest.bottom = rect.bottom - e - s; break;
        }
        for (YControl* control : m_controls)
            control->PlaceInRect(cell);
        return rest;
    }
    void ComputeSize(YControl*, SizeRecord& sizes, const SizeComputer& computer) override
    {
        const bool across = m_edge == Edge::Top || m_edge == Edge::Bottom;
        int length = 0;
        for (YControl* control : m_controls)
            if (control->GetFlag(YControlFlag::Visible))
                length = std::max(length, across ? computer.Width(*control)
                                                 : computer.Height(*control));
        AddStrip(sizes, m_edge, m_thickness, length, GetSpacing());
    }
    int IsStretchable() override { return m_stretchBits; }

private:
    Edge m_edge;
    int m_thickness;
    int m_stretchBits;
};
