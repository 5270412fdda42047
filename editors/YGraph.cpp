/*
 * Supplies the neutral behaviour of a graph, which paints nothing, consumes no input, states no
 * cursor and saves nothing, so a subclass overrides just what it needs. The overlay painter only
 * forwards: painting goes to its graph, mouse events go to the editor.
 */
#include "editors/YGraph.h"

#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"
#include "editors/YGraphEditor.h"

#include <algorithm>
#include <cmath>

YGraph::~YGraph() = default;

YColor& YGraph::GetColor(YColor& colour, YGraphEditor*, YDrawer& drawer)
{
    colour = m_ownColor.A != 0 ? m_ownColor : drawer.GetStdColor(m_colorIndex);
    double alpha = double(colour.A) * double(m_opacity);
    // NaN opacity counts as none at all.
    if (!(alpha >= 0))
        alpha = 0;
    // An alpha of 200 at opacity 0.5 gives 100, and at opacity 0 it still gives 1.
    colour.A = uint8_t(std::max(1.0, std::trunc(std::min(alpha, 255.0))));
    return colour;
}

void YGraph::GetRanges(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0;
    maxX = 1;
    minY = 0;
    maxY = 1;
}

void YGraph::Paint(YGraphEditor*, YDrawer&) {}

int YGraph::OnMouse(YGraphEditor*, YSystemEvent&)
{
    return 0;
}

int YGraph::GetCursor(YGraphEditor*, int, int, uint8_t)
{
    return -1;
}

void YGraph::WriteHelp(YXMLItem&) {}

void YGraph::OnViewChanged(YGraphEditor*) {}

bool YGraph::Save(YXMLItem&)
{
    return false;
}

void YGraph::Load(YXMLItem&) {}

YGraph::YOverlayPainter::YOverlayPainter(YGraphEditor* editor, const YString& name, YGraph* graph)
    : YControl(editor, name), m_graph(graph), m_editor(editor)
{
    SetControlType(YControlType::NoBackground);
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::LayoutManaged, false);
    // The cursor is the editor's.
    SetFlag(YControlFlag::Transparent, true);
}

void YGraph::YOverlayPainter::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const YRect overlay = m_editor->GetOverlayRect();
    // The graph draws in the editor's pixel coordinates, so the drawer is shifted to bring the
    // overlay rectangle's top left corner to the painter's own origin.
    YDrawer shifted(&drawer, -overlay.left, -overlay.top);
    m_graph->Paint(m_editor, shifted);
}

bool YGraph::YOverlayPainter::ProcessEvent(YSystemEvent& event)
{
    // Pointer input over the painter belongs to the editor.
    if (event.IsMouse())
        return m_editor->ProcessEvent(event);
    return YControl::ProcessEvent(event);
}
