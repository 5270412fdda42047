/*
 * Shows graphs over a labelled grid and turns zoomer, wheel, key and Alt-drag input into a view on
 * the normalised range 0 to 1. The zoomers hold the view: the horizontal one is bound to its two
 * fields, while OnZoomerChanged converts the vertical one, which counts from the top.
 * OnSizeChanged derives the rectangles that painting, hit tests and pixel conversions depend on.
 * Input goes to the zoom gestures first, then to the graphs in the order they were added, then to
 * the editor's own wheel and keys.
 */
#include "editors/YGraphEditor.h"

#include "controls/YScrollBar.h"
#include "controls/YZoomer.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "graphics/YFont.h"
#include "io/values/YUnitTexts.h"
#include "io/xml/YXMLItem.h"
#include "ui/YKeyCodes.h"
#include "ui/YLayoutCorner.h"
#include "ui/YWindowSystem.h"
#include "ui/YXmlLoader.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kMinimalZoomSpan = 1e-50;
constexpr int kMarginSmall = 5, kMarginLabelsY = 41, kMarginLabelsX = 17;
constexpr uint8_t kZoomBoth = YGraphEditor::kZoomX | YGraphEditor::kZoomY;

// Scales alpha by factor / 256. Adding 1 first makes the factor itself the result for an opaque
// colour: 255 with factor 150 gives (256 * 150) >> 8 = 150.
YColor WithAlpha(YColor c, int factor)
{
    c.A = uint8_t(((int(c.A) + 1) * factor) >> 8);
    return c;
}

YColor Inverted(YColor c)
{
    return {uint8_t(255 - c.B), uint8_t(255 - c.G), uint8_t(255 - c.R), c.A};
}

// Floor, plus one when the fraction is at least one half.
int RoundHalfUp(double v)
{
    const double f = std::floor(v);
    // Halves go upward on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    const double r = v - f >= 0.5 ? f + 1 : f;
    // Converting a double beyond the range of int is undefined, so the value is clamped first. A
    // deep zoom can put points far outside that range.
    return int(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Equal edges count as empty too, because the pixel conversions divide by the width and height.
bool IsEmpty(const YRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

YString DefaultPointText(YGraphEditor* editor, YPointD point)
{
    return editor->FormatX(point.x) + YString("\n") + editor->FormatY(point.y);
}

} // namespace

YGraphEditor::YGraphEditor(YControl* parent, const YString& name)
    : YControl(parent, name), m_formatX(&YFormatPercentCallback),
      m_formatY(&YFormatPercentCallback), m_formatPoint(&DefaultPointText)
{
    SetControlType(YControlType::Control);
    // Keys step and zoom the view.
    SetFlag(YControlFlag::TabStop, true);
    auto* corner = new YLayoutCorner(this);
    const int buttons = YZoomer::kZoomInButton | YZoomer::kZoomOutButton |
                        YZoomer::kZoomDefaultButton;
    m_zoomerX = new YZoomer(this, "ZoomerX", 1, 0, 1, 1e-8, buttons);
    m_zoomerY = new YZoomer(this, "ZoomerY", 2, 0, 1, 1e-8, buttons);
    corner->GetBottom().AddControl(m_zoomerX);
    corner->GetRight().AddControl(m_zoomerY);
    m_zoomerX->BindView(&m_viewXStart, &m_viewXEnd);
    m_zoomerX->UpdateView(false);
    m_zoomerX->GetNotifyEvent().Connect(this, &YGraphEditor::OnZoomerNotify);
    m_zoomerY->GetNotifyEvent().Connect(this, &YGraphEditor::OnZoomerNotify);
}

// Graphs can outlive the editor, so each pointer to a painter that is a child of this editor is
// cleared before the child goes. Painters with another parent are left alone.
YGraphEditor::~YGraphEditor()
{
    auto guard = WriteLock();
    // The painters are children and go with the editor; the graphs stay with their owners.
    for (YGraph* graph : m_graphs)
        if (YGraph::YOverlayPainter* painter = graph->GetOverlayPainter();
            painter && painter->GetParent() == this)
            graph->SetOverlayPainter(nullptr);
    m_graphs.Clear();
}

void YGraphEditor::OnZoomerNotify(YEventTarget* target, const YOnNotifyParams*)
{
    static_cast<YGraphEditor*>(target)->OnZoomerChanged();
}

// The order of adding matters: the first graph is asked first for input and cursor, is painted
// last within its pass, and is the only one whose ranges can be taken over. Null is ignored.
void YGraphEditor::AddGraph(YGraph* graph, bool takeRanges)
{
    if (!graph)
        return;
    {
        auto guard = WriteLock();
        m_graphs.Add(graph);
        if (takeRanges && m_graphs.GetCount() == 1)
            graph->GetRanges(m_minX, m_maxX, m_minY, m_maxY);
        if (graph->GetFlag(YGraph::kOverlay) && !graph->GetOverlayPainter()) {
            graph->SetOverlayPainter(new YGraph::YOverlayPainter(this, YString(), graph));
            PlaceOverlayPainter(graph);
        }
    }
    Invalidate();
}

// An empty formatter leaves the current one in place, whereas SetPointFormatter answers an empty
// one by going back to the default text.
void YGraphEditor::SetFormatters(ValueFormatter x, ValueFormatter y)
{
    auto guard = WriteLock();
    if (x)
        m_formatX = std::move(x);
    if (y)
        m_formatY = std::move(y);
}

void YGraphEditor::SetPointFormatter(PointFormatter formatter)
{
    auto guard = WriteLock();
    m_formatPoint = formatter ? std::move(formatter) : PointFormatter(&DefaultPointText);
}

// Changes the bits only. Zoomer visibility and the label margins follow when OnSizeChanged next
// runs.
void YGraphEditor::SetOption(uint8_t bit, bool on)
{
    auto guard = WriteLock();
    m_options = on ? uint8_t(m_options | bit) : uint8_t(m_options & ~bit);
}

void YGraphEditor::SetRanges(double minX, double maxX, double minY, double maxY)
{
    auto guard = WriteLock();
    m_minX = minX;
    m_maxX = maxX;
    m_minY = minY;
    m_maxY = maxY;
    Invalidate();
}

bool YGraphEditor::HasGraphArea() const noexcept
{
    return !IsEmpty(m_graphRect);
}

// With a view of 0.25 to 0.75 and a graph from pixel 100 to 300, pixel 150 gives 0.25 + 0.5 * 50 /
// 200 = 0.375. Nothing is clamped, so a pixel outside the graph gives a value outside the view.
double YGraphEditor::PixelToX(double px) const
{
    const YRect& g = m_graphRect;
    if (IsEmpty(g))
        return m_viewXStart;
    return m_viewXStart + (m_viewXEnd - m_viewXStart) * (px - g.left) / (double(g.right) - g.left);
}

// Measured up from the bottom edge, because pixel rows grow downward: with the view 0 to 1 and a
// graph from 10 to 210, pixel 60 gives 150 / 200 = 0.75.
double YGraphEditor::PixelToY(double py) const
{
    const YRect& g = m_graphRect;
    if (IsEmpty(g))
        return m_viewYStart;
    return m_viewYStart + (m_viewYEnd - m_viewYStart) * (g.bottom - py) / (double(g.bottom) - g.top);
}

// The inverse of PixelToX, rounded to a whole pixel. The view's width is the divisor, so start and
// end must differ.
int YGraphEditor::ToPixelX(double u) const
{
    const YRect& g = m_graphRect;
    return RoundHalfUp(g.left + (u - m_viewXStart) * (double(g.right) - g.left) /
                                    (m_viewXEnd - m_viewXStart));
}

int YGraphEditor::ToPixelY(double u) const
{
    const YRect& g = m_graphRect;
    return RoundHalfUp(g.bottom - (u - m_viewYStart) * (double(g.bottom) - g.top) /
                                      (m_viewYEnd - m_viewYStart));
}

void YGraphEditor::ZoomInAtPixel(int x, int y)
{
    {
        auto guard = WriteLock();
        // Without a graph area there is no point to zoom around.
        if (HasGraphArea()) {
            if (m_options & kZoomX)
                m_zoomerX->ZoomInAt(PixelToX(x), false);
            // The vertical zoomer counts from the top and the view from the bottom, hence the 1
            // minus.
            if (m_options & kZoomY)
                m_zoomerY->ZoomInAt(1 - PixelToY(y), false);
        }
    }
    // Runs once after both axes have changed, so that the graphs are not told of a half-finished
    // zoom.
    OnZoomerChanged();
}

void YGraphEditor::ZoomOutAtPixel(int x, int y)
{
    {
        auto guard = WriteLock();
        if (HasGraphArea()) {
            if (m_options & kZoomX)
                m_zoomerX->ZoomOutAt(PixelToX(x), false);
            if (m_options & kZoomY)
                m_zoomerY->ZoomOutAt(1 - PixelToY(y), false);
        }
    }
    OnZoomerChanged();
}

void YGraphEditor::OnZoomerChanged()
{
    auto guard = WriteLock();
    // A zoomer size of 0.25 at position 0.1 gives a view from 0.65 to 0.9. The fields are set
    // before the graphs are notified, since they convert with them.
    const double position = m_zoomerY->GetViewPosition();
    m_viewYStart = 1 - m_zoomerY->GetViewSize() - position;
    m_viewYEnd = 1 - position;
    Refresh();
    for (YGraph* graph : m_graphs)
        graph->OnViewChanged(this);
}

YRect YGraphEditor::GetMargins() const
{
    auto guard = ReadLock();
    // In the order left, top, right, bottom. The wider left and bottom margins hold the labels
    // that PaintGrid writes there.
    return {(m_options & kLabelsY) ? kMarginLabelsY : kMarginSmall, kMarginSmall, kMarginSmall,
            (m_options & kLabelsX) ? kMarginLabelsX : kMarginSmall};
}

void YGraphEditor::GetMinimalClientSize(int& width, int& height)
{
    const YRect m = GetMargins();
    width = m_labelStepX + m.left + m.right;
    height = 30 + m.top + m.bottom;
}

void YGraphEditor::GetMinimalSize(int& width, int& height)
{
    const YRect m = GetMargins();
    width = m_labelStepX + m.left + m.right + 96;
    height = m.top + m.bottom + 126;
}

void YGraphEditor::GetLayoutFlags(int& bits)
{
    bits = kStretchH | kStretchV;
}

void YGraphEditor::OnSizeChanged()
{
    auto guard = WriteLock();
    // Visibility first, so that the layout pass below leaves no room for a hidden zoomer.
    m_zoomerX->SetVisible((m_options & kZoomX) != 0);
    m_zoomerY->SetVisible((m_options & kZoomY) != 0);
    YControl::OnSizeChanged();
    const YRect c = GetFreeClientRect();
    const YRect m = GetMargins();
    // In a small control the margins can exceed the client area and turn this rectangle inside
    // out. IsEmpty catches that, and painting and zooming then do nothing.
    m_graphRect = {c.left + m.left, c.top + m.top, c.right - m.right, c.bottom - m.bottom};
    m_frameRect = {m_graphRect.left - 1, m_graphRect.top - 1, m_graphRect.right + 1,
                   m_graphRect.bottom + 1};
    // Reaches two pixels past the graph at the left and bottom, and up to the client edges at the
    // top and right, so an overlay graph can draw somewhat beyond the graph area.
    m_overlayRect = {m_graphRect.left - 2, c.top, c.right, m_graphRect.bottom + 2};
    for (YGraph* graph : m_graphs) {
        graph->OnViewChanged(this);
        PlaceOverlayPainter(graph);
    }
}

void YGraphEditor::PlaceOverlayPainter(YGraph* graph)
{
    YGraph::YOverlayPainter* painter = graph->GetOverlayPainter();
    if (!painter || !graph->GetFlag(YGraph::kOverlay))
        return;
    // A free child's position counts from the free client rectangle.
    const YRect free = GetFreeClientRect();
    painter->SetPosition({m_overlayRect.left - free.left, m_overlayRect.top - free.top});
    // Both edges belong to the rectangle, so 10 to 109 makes 100 pixels. The lower bound of 0
    // covers a rectangle turned inside out by a small control.
    painter->SetSize(std::max(m_overlayRect.right - m_overlayRect.left + 1, 0),
                     std::max(m_overlayRect.bottom - m_overlayRect.top + 1, 0));
}

void YGraphEditor::Refresh()
{
    UpdateLayout();
    Invalidate();
}

// Meant to be called by a graph during its Paint: the text is emptied before the graphs are
// painted and drawn after them. When several graphs set one, the last painted wins.
void YGraphEditor::SetStatus(const YString& text, YColor colour)
{
    m_statusText = text;
    m_statusColor = colour;
}

void YGraphEditor::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    if (IsEmpty(m_graphRect))
        return;
    const YRect client = GetFreeClientRect();
    PaintGrid(drawer, client);
    m_statusText = YString();
    PaintGraphs(drawer);
    if (!m_statusText.IsEmpty())
        PaintStatus(drawer);
    if (m_options & kDraggingZoom) {
        // The drag corners are kept as view values and converted at each paint. Either corner may
        // be the smaller one, as the drag can go in any direction.
        int x1 = ToPixelX(m_dragStartX), x2 = ToPixelX(m_dragEndX);
        int y1 = ToPixelY(m_dragStartY), y2 = ToPixelY(m_dragEndY);
        drawer.DrawSelectionRectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                      std::max(y1, y2), YStdColor::Blue);
    }
}

void YGraphEditor::PaintGrid(YDrawer& drawer, const YRect& client)
{
    constexpr YColorOp op = YColorOp::Alphablend;
    YColor base{0, 0, 0, 255};
    YControl::GetColor(base, int(YStdColor::Shape));
    const YColor axis = WithAlpha(base, 150);
    const YColor major = WithAlpha(Inverted(base), 80);
    const YColor minor = WithAlpha(Inverted(base), 25);
    YFont* font = drawer.GetStdFont(YStdFont::Small);
    const YRect& g = m_graphRect;

    if (m_options & kAxes) {
        drawer.MoveTo({g.left, g.top});
        drawer.LineTo({g.left, g.bottom}, axis, op);
        drawer.MoveTo({g.left, g.bottom});
        drawer.LineTo({g.right, g.bottom}, axis, op);
    }
    m_gridX.Clear();
    m_gridY.Clear();
    m_gridXSorted = false;
    m_gridYSorted = false;

    // The 64-bit type keeps products such as i * w below from overflowing.
    const int64_t w = int64_t(g.right) - g.left + 1;
    const int64_t h = int64_t(g.bottom) - g.top + 1;
    if (m_options & kLabelsX) {
        const double leftValue = m_minX + (m_maxX - m_minX) * m_viewXStart;
        const double rightValue = m_minX + (m_maxX - m_minX) * m_viewXEnd;
        drawer.AlignedTextOut(font, g.left, g.bottom + 1, g.right, client.bottom,
                              FormatX(leftValue), 24, axis, op);
        drawer.AlignedTextOut(font, g.left, g.bottom + 1, g.right, client.bottom,
                              FormatX(rightValue), 26, axis, op);
        // A width of 500 with a label step of 100 gives n = 5, and the loop adds the four labels
        // between the two end values already drawn.
        const int64_t n = w / m_labelStepX;
        for (int64_t i = 1; i < n; ++i) {
            const int32_t px = int32_t(g.left + (i * w) / n);
            drawer.AlignedTextOut(font, px - m_labelStepX, g.bottom + 1, px + m_labelStepX,
                                  client.bottom,
                                  FormatX(leftValue + double(i) * (rightValue - leftValue) / double(n)),
                                  25, axis, op);
        }
    }
    {
        // Gives extra major lines between labels when the X step is the larger one, which keeps
        // the grid cells roughly square. Steps of 100 and 30 give m = 3; at width 500 with 5
        // subdivisions, total is 5 * 3 * 5 = 75, and every fifth line is a major one. If the width
        // is below one label step, total is 0 and no line is drawn.
        const int64_t m = std::max(m_labelStepX / m_labelStepY, 1);
        const int64_t total = (w / m_labelStepX) * m * m_gridSubdivisionsX;
        for (int64_t k = 1; k < total; ++k) {
            const int32_t x = int32_t(g.left + (k * w) / total);
            drawer.FillRectangle(x, g.top, x, g.bottom, k % m_gridSubdivisionsX ? minor : major, op);
        }
    }
    if (m_options & kLabelsY) {
        const double bottomValue = m_minY + (m_maxY - m_minY) * m_viewYStart;
        const double topValue = m_minY + (m_maxY - m_minY) * m_viewYEnd;
        drawer.AlignedTextOut(font, client.left, g.top, g.left - 4, g.bottom,
                              FormatY(bottomValue), 22, axis, op);
        drawer.AlignedTextOut(font, client.left, g.top, g.left - 4, g.bottom, FormatY(topValue),
                              18, axis, op);
        const int64_t n = h / m_labelStepY;
        for (int64_t i = 1; i < n; ++i) {
            // Counted up from the bottom edge, so that the positions match values rising from
            // bottomValue.
            const int32_t py = int32_t(g.bottom - (i * h) / n);
            drawer.AlignedTextOut(font, client.left, py - 10, g.left - 4, py + 10,
                                  FormatY(bottomValue + double(i) * (topValue - bottomValue) / double(n)),
                                  26, axis, op);
        }
    }
    {
        const int64_t m = std::max(m_labelStepY / m_labelStepX, 1);
        const int64_t total = (h / m_labelStepY) * m * m_gridSubdivisionsY;
        for (int64_t k = 1; k < total; ++k) {
            const int32_t y = int32_t(g.bottom - (k * h) / total);
            drawer.FillRectangle(g.left, y, g.right, y, k % m_gridSubdivisionsY ? minor : major, op);
        }
    }
}

void YGraphEditor::PaintGraphs(YDrawer& drawer)
{
    bool anyOnTop = false;
    // The first pass paints the graphs without kOnTop, the second those with it. Graphs with
    // kOverlay are left out of both, since their own painters draw them.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !anyOnTop)
            break;
        // Backwards: the first graph added ends on top within each pass.
        for (int i = m_graphs.GetCount() - 1; i >= 0; --i) {
            YGraph* graph = m_graphs[i];
            const bool onTop = graph->GetFlag(YGraph::kOnTop);
            // Noted before the filter below, so the first pass has looked at every graph by the
            // time the second is decided on.
            anyOnTop = anyOnTop || onTop;
            if (!graph->GetFlag(YGraph::kVisible) || graph->GetFlag(YGraph::kOverlay) ||
                onTop != (pass == 1))
                continue;
            graph->Paint(this, drawer);
        }
    }
}

// Draws the status text in a box beside the mouse. A text of 60 by 12 makes a box of 64 by 16;
// with the mouse at (200, 100) it spans x 220 to 283 and y 92 to 107.
void YGraphEditor::PaintStatus(YDrawer& drawer)
{
    constexpr YColorOp op = YColorOp::Alphablend;
    YFont* font = GetDrawFont();
    const YSize text = font ? font->GetTextSize(m_statusText) : YSize{0, 0};
    const int64_t w = int64_t(text.width) + 4, h = int64_t(text.height) + 4;
    const YPoint mouse = GetMousePos();
    const int64_t x = mouse.x, y = mouse.y;
    const YRect& g = m_graphRect;
    int64_t top = y - h / 2;
    if (top <= g.top)
        top = g.top + 1;
    int64_t bottom = top + h - 1;
    // A box that reaches the bottom edge is moved up to end just above it. If it is taller than
    // the graph, the top is held inside and the box gets shorter instead.
    if (bottom >= g.bottom) {
        bottom = g.bottom - 1;
        top = g.bottom - h - 2;
        if (top <= g.top)
            top = g.top + 1;
    }
    int64_t left = std::max<int64_t>(g.left, x) + 20;
    int64_t right = std::max<int64_t>(g.left, x) + w + 19;
    // Too close to the right edge, the box flips to the other side of the mouse: the same example
    // then spans x 115 to 180.
    if (right >= g.right) {
        const int64_t flipped = std::min<int64_t>(x, g.right);
        right = flipped - 20;
        left = flipped - w - 21;
    }
    YColor c = m_statusColor;
    // An alpha of 0 stands for no colour given, and the inverse of the standard shape colour is
    // used.
    if (c.A == 0) {
        const YColor shape = drawer.GetStdColor(YStdColor::Shape);
        c = Inverted(shape);
    }
    // The weighted brightness of the text colour's complement, so dark text gets a light box. The
    // weights add up to 65535, so black text gives 254 and white text gives 0.
    const uint8_t grey =
        uint8_t((19595 * (255 - c.R) + 38469 * (255 - c.G) + 7471 * (255 - c.B)) >> 16);
    const YColor box{grey, grey, grey, c.A};
    const auto l = int32_t(left), t = int32_t(top), r = int32_t(right), b = int32_t(bottom);
    drawer.Rectangle(l, t, r, b, box, op);
    drawer.FillRectangle(l + 1, t + 1, r - 1, b - 1, WithAlpha(box, 100), op);
    drawer.AlignedTextOut(font, l + 2, t + 2, r - 2, b - 2, m_statusText, 0, c, op);
}

void YGraphEditor::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Graph editor"));
    item.SetAttribute("control", YTranslate("Graph editor will show and edit one or more graphs."));
    if (m_options & kZoomBoth)
        item.AddSubItem("controlitem")->text = YTranslate(
            "<control>Zoomers</control> below and on the right control zoom and position of the "
            "view.");
    // The condition matches ProcessGestures, which takes Alt gestures only with both zoom
    // directions on.
    if ((m_options & kZoomBoth) == kZoomBoth) {
        for (const char* text : {
                 "<control>Mouse wheel</control> zooms in or out. Alternatively you can zoom in "
                 "using <control>Alt + right button double click</control> and out using "
                 "<control>Alt + left button double click</control>. You can also use keyboard "
                 "<control>numbers 0 to 9</control> to quickly set zoom level.",
                 "<control>Drag a rectangle using the left mouse button while holding "
                 "Alt</control> zooms into the selected rectangle if possible.",
                 "<control>Drag using the left mouse button while holding Alt and Ctrl</control> "
                 "to scroll the view. This is not possible when zoomed all the way out."})
            item.AddSubItem("controlitem")->text = YTranslate(text);
    }
    for (YGraph* graph : m_graphs)
        graph->WriteHelp(item);
}

bool YGraphEditor::HasHelpContent()
{
    return true;
}

// Handles the Alt gestures. The return value counts only when consumed is set; otherwise
// ProcessEvent passes the event on.
int YGraphEditor::ProcessGestures(YSystemEvent& event, int x, int y, bool& consumed)
{
    consumed = false;
    if ((m_options & kZoomBoth) != kZoomBoth)
        return 0;
    auto guard = WriteLock();
    const YRect& g = m_graphRect;
    const bool alt = (event.modifiers & Y_MODIFIER_ALT) != 0;
    const bool inside = !IsEmpty(g) && g.Contains(x, y);
    switch (event.kind) {
    case YSystemEvent::LeftDown:
        if (alt && inside) {
            m_dragStartX = m_dragEndX = PixelToX(x);
            m_dragStartY = m_dragEndY = PixelToY(y);
            // Ctrl held at the press decides between scrolling and selecting for the whole drag;
            // later changes of the key are not looked at.
            m_options |= (event.modifiers & Y_MODIFIER_CTRL) ? kDraggingView : kDraggingZoom;
            Invalidate();
            consumed = true;
            return 1;
        }
        break;
    case YSystemEvent::LeftDoubleClick:
        // The write lock is already held here and ZoomOutAtPixel takes it again, so the lock must
        // allow nesting within one thread.
        if (alt && inside)
            ZoomOutAtPixel(x, y);
        break;
    case YSystemEvent::RightDoubleClick:
        if (alt && inside)
            ZoomInAtPixel(x, y);
        break;
    case YSystemEvent::LeftUp:
        m_options &= uint8_t(~kDraggingView);
        if (m_options & kDraggingZoom) {
            m_options &= uint8_t(~kDraggingZoom);
            const double x1 = std::min(m_dragStartX, m_dragEndX);
            const double x2 = std::max(m_dragStartX, m_dragEndX);
            const double y1 = std::min(m_dragStartY, m_dragEndY);
            const double y2 = std::max(m_dragStartY, m_dragEndY);
            // A press released on the same spot, or a drag along one direction only, has no span
            // on at least one axis and leaves the view unchanged.
            if (x2 - x1 >= kMinimalZoomSpan && y2 - y1 >= kMinimalZoomSpan) {
                m_zoomerX->SetViewSize(x2 - x1, false);
                m_zoomerX->SetViewPosition(x1, false);
                m_zoomerY->SetViewSize(y2 - y1, false);
                // The upper edge of the selection becomes the zoomer's position from the top: y2 =
                // 0.8 gives 0.2.
                m_zoomerY->SetViewPosition(1 - y2, false);
            }
            OnZoomerChanged();
            consumed = true;
            return 1;
        }
        break;
    case YSystemEvent::MouseMove:
        if (m_options & kDraggingView) {
            // Moves the view against the pointer, so the content follows it: from 0.5 to 0.4 adds
            // 0.1 to the position. The vertical sign is reversed, as that zoomer counts from the
            // top.
            m_zoomerX->SetViewPosition(m_zoomerX->GetViewPosition() + m_dragStartX - PixelToX(x),
                                       false);
            m_zoomerY->SetViewPosition(PixelToY(y) + m_zoomerY->GetViewPosition() - m_dragStartY,
                                       false);
            OnZoomerChanged();
            // Read again after the view has moved, because the same pixel now stands for another
            // value. Keeping the value from before would count this shift again on the next move.
            m_dragStartX = PixelToX(x);
            m_dragStartY = PixelToY(y);
            consumed = true;
            return 1;
        }
        if (m_options & kDraggingZoom) {
            m_dragEndX = PixelToX(x);
            m_dragEndY = PixelToY(y);
            Invalidate();
            consumed = true;
            return 1;
        }
        break;
    default:
        break;
    }
    return 0;
}

bool YGraphEditor::ProcessEvent(YSystemEvent& event)
{
    const YPoint origin = GetOrigin();
    const int x = event.x - origin.x, y = event.y - origin.y;
    bool consumed = false;
    if (int result = ProcessGestures(event, x, y, consumed); consumed)
        return result != 0;

    const bool keyboard = event.kind == YSystemEvent::KeyDown ||
                          event.kind == YSystemEvent::KeyUp ||
                          event.kind == YSystemEvent::Character;
    {
        auto guard = ReadLock();
        if (HasGraphArea()) {
            // The graphs get a copy with editor-relative coordinates, as the original must stay
            // unchanged for YControl.
            YSystemEvent relative = event;
            relative.x = x;
            relative.y = y;
            for (YGraph* graph : m_graphs) {
                if (!graph->GetFlag(YGraph::kEnabled | YGraph::kVisible))
                    continue;
                if (int result = graph->OnMouse(this, relative)) {
                    // YControl still sees a pointer event that a graph consumed, but not a key,
                    // which would otherwise act twice.
                    if (!keyboard)
                        YControl::ProcessEvent(event);
                    return result != 0;
                }
            }
        }
    }

    switch (event.kind) {
    case YSystemEvent::MouseWheel:
        if (event.GetWheelSteps() < 0)
            ZoomOutAtPixel(x, y);
        else
            ZoomInAtPixel(x, y);
        return true;
    case YSystemEvent::KeyDown:
        switch (event.key) {
        case kKeyLeft: m_zoomerX->GetScrollBar()->StepBackward(true); return true;
        case kKeyUp: m_zoomerY->GetScrollBar()->StepBackward(true); return true;
        case kKeyRight: m_zoomerX->GetScrollBar()->StepForward(true); return true;
        case kKeyDown: m_zoomerY->GetScrollBar()->StepForward(true); return true;
        default: break;
        }
        break;
    case YSystemEvent::KeyUp:
        // Pairs with the arrow presses handled above. The range test relies on the four arrow
        // codes lying together, with kKeyLeft first and kKeyDown last.
        if (event.key >= kKeyLeft && event.key <= kKeyDown)
            return true;
        break;
    case YSystemEvent::Character: {
        const char16_t c = event.character;
        if (c < u'0' || c > u'9' || !(m_options & kZoomBoth))
            return false;
        // The digits 1 to 9 give the powers 0 to 8 and 0 gives 9: 1 shows the full range, 2 shows
        // 0.75, 3 shows 0.5625 and 0 about 0.075 of it.
        const int n = c == u'0' ? 9 : int(c - u'1');
        const double fraction = std::pow(0.75, n);
        if (m_options & kZoomX)
            m_zoomerX->SetZoom(fraction, true);
        if (m_options & kZoomY)
            m_zoomerY->SetZoom(fraction, true);
        return true;
    }
    default:
        break;
    }
    return YControl::ProcessEvent(event);
}

void YGraphEditor::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    auto guard = ReadLock();
    custom = nullptr;
    // A running drag comes before everything else, so the cursor does not change as the pointer
    // passes over graphs.
    if (m_options & kDraggingView) {
        cursor = int(YStdCursor::Move);
        return;
    }
    if (m_options & kDraggingZoom) {
        cursor = int(YStdCursor::Cross);
        return;
    }
    uint8_t modifiers = 0;
    if (YWindowSystem* system = WindowSystem())
        system->GetModifierState(modifiers);
    if (HasGraphArea()) {
        for (YGraph* graph : m_graphs) {
            if (!graph->GetFlag(YGraph::kEnabled | YGraph::kVisible))
                continue;
            if (int c = graph->GetCursor(this, x, y, modifiers); c != -1) {
                cursor = c;
                return;
            }
        }
    }
    // Without a graph's own cursor, Alt shows in advance which drag a press would start.
    if ((modifiers & Y_MODIFIER_ALT) && (m_options & kZoomBoth)) {
        cursor = int((modifiers & Y_MODIFIER_CTRL) ? YStdCursor::Move : YStdCursor::Cross);
        return;
    }
    YControl::GetCursor(x, y, cursor, custom);
}

bool YGraphEditor::SaveState(YXMLItem& item)
{
    auto guard = WriteLock();
    bool result = YControl::SaveState(item);
    for (int i = 0; i < m_graphs.GetCount(); ++i) {
        // Items are named by position, such as graph0, so the graphs must be added in the same
        // order before loading.
        YXMLItem* sub = item.GetOrCreateSubItem(YString("graph") + YString::FromInt64(i));
        // Save stands left of the || so that it runs for each graph, even once the result is true.
        result = m_graphs[i]->Save(*sub) || result;
    }
    return result;
}

void YGraphEditor::LoadState(YXMLItem& item)
{
    auto guard = WriteLock();
    YControl::LoadState(item);
    for (int i = 0; i < m_graphs.GetCount(); ++i)
        if (YXMLItem* sub = item.FindSubItem(YString("graph") + YString::FromInt64(i)))
            m_graphs[i]->Load(*sub);
    // Comes last, so that the vertical view fields and the graphs follow whatever the zoomers hold
    // after loading. A graph without a saved item keeps its state.
    OnZoomerChanged();
}

void YRegisterGraphEditor(YControl::YXmlLoader& loader)
{
    loader.Register(std::make_unique<YControl::YXmlLoader::Control<YGraphEditor>>(
        "grapheditor", [](YControl* parent) { return new YGraphEditor(parent, YString()); }));
}
