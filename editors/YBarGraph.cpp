/*
 * Draws a row of values as bars in the graph area and lets the mouse change them. Painting and
 * mouse handling both start from the usable count and one shared measurement of the view, and both
 * give up when that measurement fails. A mouse edit writes straight into the owner's array, raises
 * the change event and asks for a repaint.
 */
#include "editors/YBarGraph.h"

#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "editors/YGraphEditor.h"
#include "ui/YWindowsServices.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncation toward zero, held inside the pixel range (a huge value must not overflow).
int64_t TruncPixel(double v)
{
    // Only NaN differs from itself; clamp would let it through to a cast that is undefined.
    if (!(v == v))
        return 0;
    return int64_t(std::trunc(std::clamp(v, -1e12, 1e12)));
}

struct BarGeometry {
    double px, py, bw, pv, xo, yo;
};

// Pixels per unit and the offsets of the current view; false when the bars are narrower than two
// pixels or the view or the range has no extent.
bool Measure(YGraphEditor* editor, int n, double minimum, double maximum, BarGeometry& g)
{
    const YRect r = editor->GetGraphRect();
    const double vxs = editor->GetViewXStart(), vxe = editor->GetViewXEnd();
    const double vys = editor->GetViewYStart(), vye = editor->GetViewYEnd();
    const double w = double(r.right) - r.left + 1, h = double(r.bottom) - r.top + 1;
    g.px = w / (vxe - vxs);
    g.py = h / (vye - vys);
    // The bars fill x 0 to 1 of the graph: 320 pixels showing 0 to 1 give px 320 and, with 16
    // values, bars 20 pixels wide.
    g.bw = g.px * (1.0 / n);
    g.pv = g.py * (1.0 / (maximum - minimum));
    g.xo = vxs * g.px;
    g.yo = vys * g.py;
    // An empty view or range divides by zero and fails the finite tests. The width test also turns
    // away a reversed x view, whose px is negative.
    return std::isfinite(g.px) && std::isfinite(g.py) && std::isfinite(g.pv) && g.pv != 0 &&
           g.px / n >= 2.0;
}

} // namespace

int YBarGraphCore::UsableCount() const
{
    if (!values || !count || *count < 1 || !(minimum != maximum))
        return 0;
    return std::min(*count, m_capacity);
}

void YBarGraphCore::Paint(YGraphEditor* editor, YDrawer& drawer)
{
    const int n = UsableCount();
    BarGeometry geo{};
    if (n < 1 || !editor->HasGraphArea() || !Measure(editor, n, minimum, maximum, geo))
        return;
    const YRect r = editor->GetGraphRect();
    const int64_t yb = r.bottom - TruncPixel((base - minimum) * geo.pv - geo.yo);
    YDrawerClipGuard clip(drawer, r, true);
    YColor c{};
    GetColor(c, editor, drawer);
    YColor fillA = c, fillB = c;
    // With an alpha of 255 the two alternating fills get 100 and 80.
    fillA.A = uint8_t(((int(c.A) + 1) * 100) >> 8);
    fillB.A = uint8_t(((int(c.A) + 1) * 80) >> 8);
    const bool outline = GetFlag(kEnabled);
    for (int i = 0; i < n; ++i) {
        const int64_t x0 = r.left + TruncPixel(i * geo.bw - geo.xo);
        // The next bar's left edge less one, so inclusive bars neither overlap nor leave gaps: at
        // a width of 12.5 they cover 0-11, 12-24 and so on.
        const int64_t x1 = r.left + TruncPixel((i + 1) * geo.bw - geo.xo) - 1;
        const int64_t yv = r.bottom - TruncPixel((double(values[i]) - minimum) * geo.pv - geo.yo);
        const int64_t top = std::clamp<int64_t>(std::min(yb, yv), r.top, r.bottom);
        const int64_t bottom = std::clamp<int64_t>(std::max(yb, yv), r.top, r.bottom);
        const int32_t l = int32_t(std::clamp<int64_t>(x0, INT32_MIN, INT32_MAX));
        const int32_t rr = int32_t(std::clamp<int64_t>(x1, INT32_MIN, INT32_MAX));
        drawer.FillRectangle(l, int32_t(top), rr, int32_t(bottom), i % 2 ? fillB : fillA,
                             YColorOp::Alphablend);
        if (outline)
            drawer.Rectangle(l, int32_t(top), rr, int32_t(bottom), c, YColorOp::Alphablend);
    }
}

int YBarGraphCore::OnMouse(YGraphEditor* editor, YSystemEvent& event)
{
    const int n = UsableCount();
    if (n < 1)
        return 0;
    const bool left = editor->GetFlag(YControlFlag::LeftPressed);
    const bool right = editor->GetFlag(YControlFlag::RightPressed);
    bool set = false;
    // A press decides by its own button; a move goes by the held one, and left wins when both are
    // down.
    if (event.kind == YSystemEvent::LeftDown)
        set = true;
    else if (event.kind == YSystemEvent::RightDown)
        set = false;
    else if (event.kind == YSystemEvent::MouseMove && (left || right))
        set = left;
    else
        return 0;
    BarGeometry geo{};
    if (!Measure(editor, n, minimum, maximum, geo))
        return 0;
    const YRect r = editor->GetGraphRect();
    const double slot = (1.0 / n) * geo.px;
    const double index = std::trunc((event.x + geo.xo - r.left) / slot);
    double v = base;
    if (set) {
        v = maximum - ((double(event.y) - r.top) + editor->GetViewYStart() * geo.py) / geo.pv;
        // The range may run downwards, so its ends are sorted before the clamp.
        v = std::clamp(v, std::min(minimum, maximum), std::max(minimum, maximum));
    }
    // Tested while still a double, so the cast to int stays in range. A click beside the bars
    // changes nothing but still counts as handled.
    if (index >= 0 && index < n) {
        values[int(index)] = float(v);
        if (YWindows* windows = YGetWindows())
            m_change.Raise(windows, YOnNotifyParams{nullptr, this});
        editor->Invalidate();
    }
    return 1;
}
