// Painting of the envelope graph: fill, curve, bars, markers, handles and the drag's status text.
#include "editors/YEnvelopeGraph.h"

#include "core/YFormatter.h"
#include "core/YSynchronizer.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "editors/YEnvelopeGraphDetail.h"
#include "editors/YGraphEditor.h"
#include "io/values/YUnitTexts.h"

#include <algorithm>
#include <vector>

using namespace YEnvelopeGraphDetail;

// Draws the envelope from a private copy of its data and sets the status text of a running drag.
// Paint copies the points and builds the evaluator under the graph's lock, then samples the curve
// once per pixel column; the fill and the line both read these samples. Bars, markers and handles
// follow on top when the graph is enabled and not in drawing mode. The drag state set by the mouse
// code decides on the live selection rectangle and the status text. A pointCaption callback, if
// set, replaces the editor's own point format.
YString YEnvelopeGraph::PointText(YGraphEditor* editor, const YEnvelopePoint& p)
{
    YString text;
    if (pointCaption)
        pointCaption(text, this, p);
    else
        text = editor->FormatPoint(YPointD{p.x, p.y});
    return text;
}

void YEnvelopeGraph::SetStatusText(YGraphEditor* editor, const YEnvelopeData& copy)
{
    const auto& pts = copy.points;
    // The index comes from the mouse code while the points are a copy, so it is checked against
    // the copy's count before use.
    const bool current = m_currentPoint >= 0 && m_currentPoint < pts.GetCount();
    YString text;
    switch (m_dragMode) {
    case kDragSelect:
        text = YFormatter(YString("{0}, {1}\n{2}, {3}"))
                   .Arg(editor->FormatX(m_rectX0))
                   .Arg(editor->FormatY(m_rectY0))
                   .Arg(editor->FormatX(m_rectX1))
                   .Arg(editor->FormatY(m_rectY1))
                   .GetText();
        break;
    case kDragPoint:
    case kDragSelection:
        if (current)
            text = PointText(editor, *pts[m_currentPoint]);
        break;
    case kDragCurvature:
        if (current)
            text = pts[m_currentPoint]->GetCurvatureCaption();
        break;
    case kDragSegment:
        if (m_segmentStart && m_segmentEnd && IndexOf(m_segmentStart) >= 0 &&
            IndexOf(m_segmentEnd) >= 0)
            text = YFormatter(YString("A = {0}\nB = {1}"))
                       .Arg(PointText(editor, *m_segmentStart))
                       .Arg(PointText(editor, *m_segmentEnd))
                       .GetText();
        break;
    case kDragSmoothLeft:
    case kDragSmoothRight:
        if (current)
            text = YFormatPercent(m_dragMode == kDragSmoothLeft ? pts[m_currentPoint]->SmoothX1
                                                                : pts[m_currentPoint]->SmoothX2);
        break;
    default:
        break;
    }
    // A mode with nothing to report leaves the text empty, and the editor's present status is then
    // not overwritten.
    if (!text.IsEmpty())
        editor->SetStatus(text, YColor{0, 0, 0, 0});
}

void YEnvelopeGraph::Paint(YGraphEditor* editor, YDrawer& drawer)
{
    if (!m_data || m_data->points.GetCount() == 0 || !valid)
        return;
    const YRect saved = drawer.GetClipRect();
    YDrawerClipGuard frameClip(drawer, editor->GetFrameRect(), true);

    YColor c{};
    GetColor(c, editor, drawer);
    YColor line = c, light = c;
    // Scales the alpha by 200/256 for lines and 100/256 for the fill. Adding 1 first makes a full
    // 255 come out as exactly 200 and 100.
    line.A = uint8_t(((int(c.A) + 1) * 200) >> 8);
    light.A = uint8_t(((int(c.A) + 1) * 100) >> 8);
    YColor dark = light;
    {
        const int m = std::max({int(light.B), int(light.G), int(light.R)});
        // Darkens by taking 128 from the strongest channel and scaling the others in proportion,
        // which keeps the hue: 200, 100, 50 becomes 72, 36, 18. A colour whose strongest channel
        // is below 128 turns black, and the test of m avoids a division by zero.
        const int e = m >= 128 ? m - 128 : 0;
        dark.B = m ? uint8_t(light.B * e / m) : 0;
        dark.G = m ? uint8_t(light.G * e / m) : 0;
        dark.R = m ? uint8_t(light.R * e / m) : 0;
    }
    const YColor selected{0, 255, 0, 255};
    const YColor lockedColour{0, 0, 255, 255};

    const YRect R = YRect::Intersect(editor->GetGraphRect(), saved);
    YEnvelopeData copy;
    {
        YSynchronizerGuard guard(lock);
        // The copy lets the slow drawing run without holding the lock. The evaluator is built from
        // the same copy, so samples, markers and handles agree with each other even if the
        // envelope is edited meanwhile.
        copy.Assign(*m_data);
        m_evaluator.Build(copy);
    }
    const auto& pts = copy.points;
    // Both edges of the rectangle are inclusive, hence the + 1. An empty intersection gives no
    // columns and ends the painting before the buffer is allocated.
    const int n = R.right - R.left + 1;
    if (n <= 0 || R.bottom < R.top)
        return;
    std::vector<double> values(size_t(n), 0.0);
    const double gx0 = FromScreenX(R.left);
    const double step = (FromScreenX(R.right) - gx0) / n;
    if (step > 0)
        m_evaluator.FillDoubles(values.data(), gx0, step, n);
    // Clamping the index lets callers ask for a column outside the visible part; they get the
    // nearest edge sample.
    auto column = [&](int x) { return values[size_t(std::clamp(x - R.left, 0, n - 1))]; };

    if (GetFlag(kFillUnderCurve)) {
        YDrawerClipGuard fillClip(drawer, R, false);
        const int yb = Round(ToScreenY(fillBaseline));
        for (int i = 0; i < n; ++i) {
            const int y = Round(ToScreenY(Limit(values[size_t(i)], copy.miny, copy.maxy)));
            // The curve can lie on either side of the baseline, so the two ends are ordered before
            // filling.
            drawer.FillRectangleGradient(R.left + i, std::min(yb, y), R.left + i, std::max(yb, y),
                                         light, dark, 2, YColorOp::Alphablend);
        }
    }

    const bool enabled = GetFlag(kEnabled);
    const int graphRight = editor->GetGraphRect().right;
    for (int i = 0; i + 1 < pts.GetCount(); ++i) {
        const YEnvelopePoint& p = *pts[i];
        const YEnvelopePoint& q = *pts[i + 1];
        m_evaluator.SeekBack(p.x);
        int x1 = Round(ToScreenX(p.x)), x2 = Round(ToScreenX(q.x));
        if (x2 < 0 || x1 >= graphRight)
            continue;
        x1 = std::clamp(x1, R.left, R.right);
        x2 = std::clamp(x2, R.left, R.right);
        drawer.MoveToD(YPointD{double(x1), enabled ? ToScreenY(p.y) : ToScreenY(column(x1))});
        for (int x = x1 + 1; x <= x2; ++x)
            drawer.LineToD(YPointD{double(x), ToScreenY(column(x))}, line, YColorOp::Alphablend);
        // Ending on the exact point draws the upright part of a step: where both ends fall in the
        // same column, the loop above does not run and this line alone joins them.
        if (enabled)
            drawer.LineToD(YPointD{ToScreenX(q.x), ToScreenY(q.y)}, line, YColorOp::Alphablend);
    }

    if (!enabled || copy.DrawingMode)
        return;

    const bool liveRect = GetFlag(kDragging) && m_dragMode == kDragSelect;
    const double sx0 = liveRect ? std::min(m_rectX0, m_rectX1) : 0;
    // Without a live rectangle the limits are 0 and -1, a range no point can be in. The corners
    // are sorted into copies because the drag still needs m_rectX0 and m_rectY0 as its starting
    // corner.
    const double sx1 = liveRect ? std::max(m_rectX0, m_rectX1) : -1;
    const double sy0 = liveRect ? std::min(m_rectY0, m_rectY1) : 0;
    const double sy1 = liveRect ? std::max(m_rectY0, m_rectY1) : -1;
    {
        drawer.SetClipRect(YRect::Intersect(editor->GetOverlayRect(), saved));
        for (int i = 0; i < pts.GetCount(); ++i) {
            const YEnvelopePoint& p = *pts[i];
            const int px = Round(ToScreenX(p.x)), py = Round(ToScreenY(p.y));
            if (pts.GetCount() >= 2) {
                double lh = 0, rh = 0;
                copy.GetSmoothingHandles(i, lh, rh);
                // A bar reaches at least 8 pixels to each side, so it can be seen even with no
                // smoothing. With the point at pixel 100, a handle at 97 is drawn at 92, while one
                // at 80 stays at 80.
                const int l = std::min(Round(ToScreenX(lh)), px - 8);
                const int r = std::max(Round(ToScreenX(rh)), px + 8);
                drawer.FillRectangle(l, py - 1, r, py + 1, line, YColorOp::Alphablend);
                drawer.FillRectangle(l - 1, py - 5, l + 1, py + 5, line, YColorOp::Alphablend);
                drawer.FillRectangle(r - 1, py - 5, r + 1, py + 5, line, YColorOp::Alphablend);
            }
            const bool inRect = p.x + 1e-50 >= sx0 && p.x <= sx1 + 1e-50 && p.y + 1e-50 >= sy0 &&
                                p.y <= sy1 + 1e-50;
            // Selection wins over the locked colour, and points inside the live rectangle already
            // look selected before the button is released.
            const YColor marker = ((p.flags & YEnvelopePoint::kSelected) || inRect) ? selected
                                  : Locked(p)                                       ? lockedColour
                                                                                    : line;
            drawer.FillCircle(px, py, 2, marker, YColorOp::Alphablend);
        }
    }
    drawer.SetClipRect(YRect::Intersect(editor->GetFrameRect(), saved));
    YColor handle = line;
    {
        uint8_t h = 0, s = 0, v = 0;
        line.ToHSV(h, s, v);
        // Keeps hue and saturation but inverts the brightness, 200 becoming 55, so that the
        // handles stand out from the line they sit on.
        handle.FromHSV(h, s, uint8_t(255 - v));
        handle.A = line.A;
    }
    for (int i = 0; i + 1 < pts.GetCount(); ++i) {
        // Bits 1 and 2 are the ones DragCurvature obeys; a type with neither has no curvature to
        // drag and gets no handle.
        if (!(YEnvelopePointTypeFlags(pts[i]->Type) & 3))
            continue;
        // The evaluator was built from the copy.
        double hx = 0, hy = 0;
        HandleOf(copy, m_evaluator, i, hx, hy);
        const int x = Trunc(ToScreenX(hx)), y = Trunc(ToScreenY(hy));
        drawer.FillCircle(x, y, 3, handle, YColorOp::Alphablend);
        drawer.Circle(x, y, 3, line, YColorOp::Alphablend);
    }

    if (GetFlag(kDragging)) {
        if (m_dragMode == kDragSelect)
            drawer.DrawSelectionRectangle(Trunc(ToScreenX(m_rectX0)), Trunc(ToScreenY(m_rectY0)),
                                          Trunc(ToScreenX(m_rectX1)), Trunc(ToScreenY(m_rectY1)),
                                          YStdColor::Green);
        SetStatusText(editor, copy);
    }
}

