#include "editors/YEnvelopeGraph.h"

#include "core/YFormatter.h"
#include "core/YSynchronizationObject.h"
#include "core/YSynchronizer.h"
#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "editors/YGraphEditor.h"
#include "io/values/YUnitTexts.h"
#include "presets/YPresetManager.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kKeyDelete = 0x2E;
constexpr int kKeyA = 0x41;

// Pixel conversions: a value out of reach (or NaN) must never overflow an int.
int Trunc(double v)
{
    if (!(v == v))
        return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

int Round(double v)
{
    if (!(v == v))
        return 0;
    v = std::clamp(v, -1e9, 1e9);
    const double f = std::floor(v);
    return int(v - f >= 0.5 ? f + 1 : f);
}

bool Free(const YEnvelopePoint& p)
{
    return !(p.flags & (YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY));
}
bool Locked(const YEnvelopePoint& p)
{
    return (p.flags & YEnvelopePoint::kLocked) != 0;
}
bool FixedBoth(const YEnvelopePoint& p)
{
    const uint8_t both = YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY;
    return (p.flags & both) == both;
}

// The change d shortened so that v + d stays within lo..hi.
double Reduce(double v, double d, double lo, double hi)
{
    if (v + d > hi)
        d = hi - v;
    if (v + d < lo)
        d = lo - v;
    return d;
}

double Limit(double v, double lo, double hi)
{
    return std::clamp(v, lo, hi);
}

} // namespace

YEnvelopeGraph::YEnvelopeGraph()
{
    SetFlags(kInitialFlags);
    ResetData();
    m_evaluator.Build(*m_data);
}

YEnvelopeGraph::~YEnvelopeGraph()
{
    if (GetFlag(kOwnsData))
        delete m_data;
}

void YEnvelopeGraph::ResetData()
{
    SetData(new YEnvelopeData, true);
}

void YEnvelopeGraph::SetData(YEnvelopeData* data, bool owned)
{
    if (data == m_data) {
        SetFlag(kOwnsData, owned);
        return;
    }
    if (GetFlag(kOwnsData))
        delete m_data;
    m_data = data;
    SetFlag(kOwnsData, owned && data);
}

void YEnvelopeGraph::GetRanges(double& minx, double& maxx, double& miny, double& maxy)
{
    if (!m_data) {
        YGraph::GetRanges(minx, maxx, miny, maxy);
        return;
    }
    minx = m_data->minx;
    maxx = m_data->maxx;
    miny = m_data->miny;
    maxy = m_data->maxy;
}

void YEnvelopeGraph::NotifyChanged()
{
    if (YWindows* windows = YGetWindows()) {
        m_firstChange.Raise(windows, YOnNotifyParams{nullptr, this});
        m_secondChange.Raise(windows, YOnNotifyParams{nullptr, this});
    }
}

void YEnvelopeGraph::GetSelectedOrAll(YList<YEnvelopePoint*>& list)
{
    YSynchronizerGuard guard(lock);
    CollectSelectedOrAll(list);
}

void YEnvelopeGraph::CollectSelectedOrAll(YList<YEnvelopePoint*>& list)
{
    if (!m_data)
        return;
    const int before = list.GetCount();
    for (YEnvelopePoint* p : m_data->points)
        if (p->flags & YEnvelopePoint::kSelected)
            list.Add(p);
    if (list.GetCount() == before)
        for (YEnvelopePoint* p : m_data->points)
            list.Add(p);
}

int YEnvelopeGraph::IndexOf(const YEnvelopePoint* p) const
{
    const auto& pts = m_data->points;
    for (int i = 0; i < pts.GetCount(); ++i)
        if (pts[i] == p)
            return i;
    return -1;
}

void YEnvelopeGraph::OnViewChanged(YGraphEditor* editor)
{
    if (!m_data)
        return;
    const YRect r = editor->GetGraphRect();
    const double L = r.left, T = r.top, R = r.right, B = r.bottom;
    const double minx = m_data->minx, maxx = m_data->maxx;
    const double miny = m_data->miny, maxy = m_data->maxy;
    const double vx0 = minx + (maxx - minx) * editor->GetViewXStart();
    const double wx = minx + (maxx - minx) * editor->GetViewXEnd() - vx0;
    const double vy0 = miny + (maxy - miny) * editor->GetViewYStart();
    const double wy = miny + (maxy - miny) * editor->GetViewYEnd() - vy0;
    // Without an extent on either side there is nothing to map: keep the last transform unused.
    const double values[] = {vx0, wx, vy0, wy, (R - L) / wx, (T - B) / wy, 1 / (maxx - minx),
                             1 / (maxy - miny)};
    valid = wx != 0 && wy != 0 && R != L && B != T && maxx != minx && maxy != miny &&
            std::all_of(std::begin(values), std::end(values),
                        [](double v) { return std::isfinite(v); });
    if (!valid)
        return;
    minX = minx;
    maxX = maxx;
    minY = miny;
    maxY = maxy;
    offsetX = -vx0;
    originX = L;
    scaleX = (R - L) / wx;
    invScaleX = wx / (R - L);
    offsetY = -vy0;
    originY = B;
    scaleY = (T - B) / wy;
    invScaleY = -(wy / (B - T));
    invRangeX = 1 / (maxx - minx);
    invRangeY = 1 / (maxy - miny);
}

// --- hit tests ---

int YEnvelopeGraph::FindPoint(int x, int y)
{
    YSynchronizerGuard guard(lock);
    return HitPoint(x, y);
}

int YEnvelopeGraph::HitPoint(int x, int y)
{
    if (!m_data || !valid)
        return -1;
    const auto& pts = m_data->points;
    for (int i = 0; i < pts.GetCount(); ++i)
        if (std::abs(Trunc(ToScreenX(pts[i]->x)) - x) <= 5 &&
            std::abs(Trunc(ToScreenY(pts[i]->y)) - y) <= 5)
            return i;
    return -1;
}

void YEnvelopeGraph::ComputeCurvatureHandle(int i, double& hx, double& hy)
{
    HandleOf(*m_data, m_evaluator, i, hx, hy);
}

void YEnvelopeGraph::HandleOf(const YEnvelopeData& data, YEnvelopeComputer& evaluator, int i,
                              double& hx, double& hy)
{
    const YEnvelopePoint& p = *data.points[i];
    const YEnvelopePoint& q = *data.points[i + 1];
    if (YEnvelopePointTypeFlags(p.Type) & 4) {
        if (std::abs(p.x - q.x) < 0.00001) {
            hx = p.x;
            hy = (p.y + q.y) / 2;
            return;
        }
        hx = (p.x + q.x) / 2;
        evaluator.SeekBack(hx);
        hy = evaluator.GetValue(hx);
        return;
    }
    hx = ((1 - p.cx) * p.x + (1 + p.cx) * q.x) / 2;
    hy = ((1 - p.c) * p.y + (1 + p.c) * q.y) / 2;
}

int YEnvelopeGraph::FindCurvatureHandle(int x, int y)
{
    YSynchronizerGuard guard(lock);
    return HitHandle(x, y);
}

int YEnvelopeGraph::HitHandle(int x, int y)
{
    if (!m_data || !valid)
        return -1;
    const auto& pts = m_data->points;
    for (int i = 0; i + 1 < pts.GetCount(); ++i) {
        if (!(YEnvelopePointTypeFlags(pts[i]->Type) & 3))
            continue;
        double hx = 0, hy = 0;
        ComputeCurvatureHandle(i, hx, hy);
        if (std::abs(Trunc(ToScreenX(hx)) - x) <= 4 && std::abs(Trunc(ToScreenY(hy)) - y) <= 4)
            return i;
    }
    return -1;
}

int YEnvelopeGraph::FindSmoothingHandle(int x, int y, bool& leftSide)
{
    YSynchronizerGuard guard(lock);
    return HitBar(x, y, leftSide);
}

int YEnvelopeGraph::HitBar(int x, int y, bool& leftSide)
{
    leftSide = false;
    if (!m_data || !valid)
        return -1;
    const auto& pts = m_data->points;
    if (pts.GetCount() < 2)
        return -1;
    for (int i = 0; i < pts.GetCount(); ++i) {
        if (std::abs(Trunc(ToScreenY(pts[i]->y)) - y) > 5)
            continue;
        const int px = Trunc(ToScreenX(pts[i]->x));
        double l = 0, r = 0;
        m_data->GetSmoothingHandles(i, l, r);
        if (std::abs(px - x) <= 8 || (Trunc(ToScreenX(l)) <= x && x <= Trunc(ToScreenX(r)))) {
            leftSide = x < px;
            return i;
        }
    }
    return -1;
}

int YEnvelopeGraph::FindSegment(int x, int y)
{
    YSynchronizerGuard guard(lock);
    return HitSegment(x, y);
}

int YEnvelopeGraph::HitSegment(int x, int y)
{
    if (!m_data || !valid)
        return -1;
    const double g = FromScreenX(x);
    m_evaluator.SeekBack(g);
    const double v = m_evaluator.GetValue(g);
    if (std::abs(Trunc(ToScreenY(v)) - y) > 2)
        return -1;
    const int s = m_data->SegmentIndexAt(g);
    return s < m_data->points.GetCount() - 1 ? s : -1;
}

bool YEnvelopeGraph::SelectionContains(const YEnvelopePoint& p) const noexcept
{
    return p.x + 1e-50 >= m_rectX0 && p.x <= m_rectX1 + 1e-50 && p.y + 1e-50 >= m_rectY0 &&
           p.y <= m_rectY1 + 1e-50;
}

// --- cursor ---

int YEnvelopeGraph::GetCursor(YGraphEditor*, int x, int y, uint8_t)
{
    if (GetFlag(kDragging)) {
        static const YStdCursor byMode[] = {YStdCursor::Arrow,  YStdCursor::Move,
                                            YStdCursor::Move,   YStdCursor::Link,
                                            YStdCursor::ArrowUD, YStdCursor::ArrowLR,
                                            YStdCursor::ArrowLR};
        return m_dragMode >= 0 && m_dragMode <= 6 ? int(byMode[m_dragMode])
                                                  : int(YStdCursor::Arrow);
    }
    const uint8_t modifiers = YPresetManagerBase::HeldModifiers();
    if (modifiers & Y_MODIFIER_ALT)
        return -1;
    if (!m_data)
        return int(YStdCursor::Arrow);
    if (m_data->DrawingMode)
        return int(YStdCursor::Pen);
    YSynchronizerGuard guard(lock);
    const auto& pts = m_data->points;
    if (int i = HitPoint(x, y); i >= 0 && !FixedBoth(*pts[i]) && !Locked(*pts[i]))
        return int(YStdCursor::Move);
    if (int i = HitHandle(x, y); i >= 0 && !Locked(*pts[i]))
        return int(YStdCursor::Link);
    bool left = false;
    if (int i = HitBar(x, y, left); i >= 0 && !Locked(*pts[i]))
        return int(YStdCursor::ArrowLR);
    if (int i = HitSegment(x, y); i >= 0 && !Locked(*pts[i]) && !Locked(*pts[i + 1]))
        return int(YStdCursor::ArrowUD);
    return int((modifiers & Y_MODIFIER_CTRL) ? YStdCursor::Pen : YStdCursor::Arrow);
}

// --- painting ---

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
    line.A = uint8_t(((int(c.A) + 1) * 200) >> 8);
    light.A = uint8_t(((int(c.A) + 1) * 100) >> 8);
    YColor dark = light;
    {
        const int m = std::max({int(light.B), int(light.G), int(light.R)});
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
        copy.Assign(*m_data);
        m_evaluator.Build(copy);
    }
    const auto& pts = copy.points;
    const int n = R.right - R.left + 1;
    if (n <= 0 || R.bottom < R.top)
        return;
    std::vector<double> values(size_t(n), 0.0);
    const double gx0 = FromScreenX(R.left);
    const double step = (FromScreenX(R.right) - gx0) / n;
    if (step > 0)
        m_evaluator.FillDoubles(values.data(), gx0, step, n);
    auto column = [&](int x) { return values[size_t(std::clamp(x - R.left, 0, n - 1))]; };

    if (GetFlag(kFillUnderCurve)) {
        YDrawerClipGuard fillClip(drawer, R, false);
        const int yb = Round(ToScreenY(fillBaseline));
        for (int i = 0; i < n; ++i) {
            const int y = Round(ToScreenY(Limit(values[size_t(i)], copy.miny, copy.maxy)));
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
        if (enabled)
            drawer.LineToD(YPointD{ToScreenX(q.x), ToScreenY(q.y)}, line, YColorOp::Alphablend);
    }

    if (!enabled || copy.DrawingMode)
        return;

    const bool liveRect = GetFlag(kDragging) && m_dragMode == kDragSelect;
    const double sx0 = liveRect ? std::min(m_rectX0, m_rectX1) : 0;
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
                const int l = std::min(Round(ToScreenX(lh)), px - 8);
                const int r = std::max(Round(ToScreenX(rh)), px + 8);
                drawer.FillRectangle(l, py - 1, r, py + 1, line, YColorOp::Alphablend);
                drawer.FillRectangle(l - 1, py - 5, l + 1, py + 5, line, YColorOp::Alphablend);
                drawer.FillRectangle(r - 1, py - 5, r + 1, py + 5, line, YColorOp::Alphablend);
            }
            const bool inRect = p.x + 1e-50 >= sx0 && p.x <= sx1 + 1e-50 && p.y + 1e-50 >= sy0 &&
                                p.y <= sy1 + 1e-50;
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
        handle.FromHSV(h, s, uint8_t(255 - v));
        handle.A = line.A;
    }
    for (int i = 0; i + 1 < pts.GetCount(); ++i) {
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

// --- mouse and keys ---

int YEnvelopeGraph::OnMouse(YGraphEditor* editor, YSystemEvent& event)
{
    if (!m_data)
        return 0;
    const int x = event.x, y = event.y;
    const uint8_t mods = event.modifiers;
    switch (event.kind) {
    case YSystemEvent::LeftDown:
        return OnLeftDown(editor, event);
    case YSystemEvent::MouseMove: {
        YSynchronizationGuard windowLock(editor->GetLock(), YERWLock::Exclusive);
        if (GetFlag(kDragging)) {
            OnDragMove(editor, x, y, mods);
        } else if (editor->GetFlag(YControlFlag::MiddlePressed)) {
            DrawPoints(editor, x, y, m_lastX);
        } else if (editor->GetFlag(YControlFlag::LeftPressed) &&
                   (m_data->DrawingMode || (mods & Y_MODIFIER_CTRL))) {
            DrawPoints(editor, x, y, m_lastX);
        } else if ((mods & Y_MODIFIER_CTRL) && editor->GetFlag(YControlFlag::RightPressed)) {
            ErasePoints(editor, x, y, m_lastX);
        }
        m_lastX = x;
        m_lastY = y;
        return 1;
    }
    case YSystemEvent::LeftUp: {
        YSynchronizationGuard windowLock(editor->GetLock(), YERWLock::Exclusive);
        if (!GetFlag(kDragging))
            return 0;
        SetFlag(kDragging, false);
        if (m_dragMode == kDragSelect) {
            YSynchronizerGuard guard(lock);
            if (!(mods & Y_MODIFIER_SHIFT))
                m_data->DeselectAll();
            if (m_rectX0 > m_rectX1)
                std::swap(m_rectX0, m_rectX1);
            if (m_rectY0 > m_rectY1)
                std::swap(m_rectY0, m_rectY1);
            for (YEnvelopePoint* p : m_data->points)
                if (SelectionContains(*p))
                    p->flags |= YEnvelopePoint::kSelected;
        }
        editor->Invalidate();
        return 1;
    }
    case YSystemEvent::LeftDoubleClick:
        return OnLeftDoubleClick(editor, x, y);
    case YSystemEvent::RightDown: {
        if (!(mods & Y_MODIFIER_CTRL))
            return 0;
        YSynchronizationGuard windowLock(editor->GetLock(), YERWLock::Exclusive);
        ErasePoints(editor, x, y, x);
        m_lastX = x;
        m_lastY = y;
        return 1;
    }
    case YSystemEvent::RightUp:
        if (mods & (Y_MODIFIER_SHIFT | Y_MODIFIER_CTRL))
            return 0;
        OnRightUp(editor, x, y, mods);
        return 1;
    case YSystemEvent::MiddleDown:
        DrawPoints(editor, x, y, x);
        m_lastX = x;
        m_lastY = y;
        return 1;
    case YSystemEvent::MouseWheel:
        return OnWheel(editor, event);
    case YSystemEvent::KeyUp:
        return OnKeyUp(editor, event);
    default:
        return 0;
    }
}

int YEnvelopeGraph::OnLeftDown(YGraphEditor* editor, const YSystemEvent& event)
{
    const int x = event.x, y = event.y;
    YSynchronizationGuard windowLock(editor->GetLock(), YERWLock::Exclusive);
    NotifyChanged();
    SetFlag(kDragging, false);
    if (!editor->GetFreeClientRect().Contains(x, y))
        return 0;
    if ((event.modifiers & Y_MODIFIER_CTRL) || m_data->DrawingMode) {
        DrawPoints(editor, x, y, x);
        m_lastX = x;
        m_lastY = y;
        return 1;
    }
    YSynchronizerGuard guard(lock);
    SetFlag(kDragging, true);
    m_lastX = x;
    m_lastY = y;
    const auto& pts = m_data->points;
    m_currentPoint = HitPoint(x, y);
    if (m_currentPoint >= 0) {
        const YEnvelopePoint& p = *pts[m_currentPoint];
        if (!FixedBoth(p) && !Locked(p)) {
            const bool single = !(p.flags & YEnvelopePoint::kSelected) || m_data->CountSelected() < 2;
            m_dragMode = single ? kDragPoint : kDragSelection;
            return 1;
        }
    }
    m_currentPoint = HitHandle(x, y);
    if (m_currentPoint >= 0 && !Locked(*pts[m_currentPoint])) {
        m_dragMode = kDragCurvature;
        return 1;
    }
    bool left = false;
    m_currentPoint = HitBar(x, y, left);
    if (m_currentPoint >= 0 && !Locked(*pts[m_currentPoint])) {
        m_dragMode = left ? kDragSmoothLeft : kDragSmoothRight;
        return 1;
    }
    m_currentPoint = HitSegment(x, y);
    if (m_currentPoint >= 0) {
        m_segmentStart = pts[m_currentPoint];
        m_segmentEnd = pts[m_currentPoint + 1];
        if (!Locked(*m_segmentStart) && !Locked(*m_segmentEnd)) {
            m_dragMode = kDragSegment;
            return 1;
        }
    }
    m_dragMode = kDragSelect;
    m_rectX0 = m_rectX1 = FromScreenX(x);
    m_rectY0 = m_rectY1 = FromScreenY(y);
    if (!(event.modifiers & Y_MODIFIER_SHIFT))
        m_data->DeselectAll();
    editor->Invalidate();
    return 1;
}

void YEnvelopeGraph::OnDragMove(YGraphEditor* editor, int x, int y, uint8_t mods)
{
    if (m_dragMode == kDragSelect) {
        m_rectX1 = FromScreenX(x);
        m_rectY1 = FromScreenY(y);
        editor->Invalidate();
        return;
    }
    if (!valid)
        return;
    {
        YSynchronizerGuard guard(lock);
        auto& pts = m_data->points;
        switch (m_dragMode) {
        case kDragPoint:
        case kDragSelection:
            DragPoint(x, y, (mods & Y_MODIFIER_SHIFT) != 0);
            break;
        case kDragCurvature:
            DragCurvature(x, y);
            break;
        case kDragSegment: {
            // A segment end that the normalisation removed is gone.
            if (IndexOf(m_segmentStart) < 0 || IndexOf(m_segmentEnd) < 0)
                break;
            const double d = (mods & Y_MODIFIER_CTRL)
                                 ? (m_data->maxy - m_data->miny) * ((m_lastY - y) * 0.0001)
                                 : FromScreenY(y) - m_data->ValueAt(FromScreenX(x));
            for (YEnvelopePoint* p : {m_segmentStart, m_segmentEnd}) {
                if (!(p->flags & YEnvelopePoint::kFixedY) && !Locked(*p)) {
                    p->y += d;
                    NotifyChanged();
                }
            }
            m_data->Normalize();
            break;
        }
        case kDragSmoothLeft:
        case kDragSmoothRight: {
            if (m_currentPoint < 0 || m_currentPoint >= pts.GetCount())
                break;
            YEnvelopePoint& p = *pts[m_currentPoint];
            double l = 0, r = 0;
            m_data->GetSmoothingArea(m_currentPoint, l, r);
            const double end = m_dragMode == kDragSmoothLeft ? l : r;
            const double v = (FromScreenX(x) - p.x) / (end - p.x);
            if (!std::isfinite(v))
                break;
            const double s = Limit(v, 0, 1);
            const bool sides = (p.flags & YEnvelopePoint::kSidesLocked) != 0;
            if (m_dragMode == kDragSmoothLeft || sides)
                p.SmoothX1 = s;
            if (m_dragMode == kDragSmoothRight || sides)
                p.SmoothX2 = s;
            break;
        }
        default:
            break;
        }
    }
    m_lastX = x;
    m_lastY = y;
    NotifyChanged();
    editor->Invalidate();
}

void YEnvelopeGraph::DragPoint(int x, int y, bool fine)
{
    auto& pts = m_data->points;
    if (m_currentPoint < 0 || m_currentPoint >= pts.GetCount())
        return;
    YEnvelopePoint* p = pts[m_currentPoint];
    if (FixedBoth(*p) || Locked(*p))
        return;
    YList<YEnvelopePoint*> moved;
    if (m_dragMode == kDragPoint) {
        moved.Add(p);
    } else {
        for (YEnvelopePoint* q : pts)
            if (q->flags & YEnvelopePoint::kSelected)
                moved.Add(q);
    }
    const double minx = m_data->minx, maxx = m_data->maxx;
    const double miny = m_data->miny, maxy = m_data->maxy;
    auto shiftX = [&](double d) {
        for (YEnvelopePoint* q : moved)
            if (!(q->flags & YEnvelopePoint::kFixedX) && !Locked(*q))
                q->x += d;
    };
    auto shiftY = [&](double d) {
        for (YEnvelopePoint* q : moved)
            if (!(q->flags & YEnvelopePoint::kFixedY) && !Locked(*q))
                q->y += d;
    };
    const bool fixedX = (p->flags & YEnvelopePoint::kFixedX) != 0;
    const bool fixedY = (p->flags & YEnvelopePoint::kFixedY) != 0;
    if (fine) {
        if (!fixedX) {
            shiftX(Reduce(p->x, (x - m_lastX) * 0.0001 * (maxx - minx), minx, maxx));
            NotifyChanged();
        }
        if (!fixedY) {
            shiftY(Reduce(p->y, (m_lastY - y) * 0.0001 * (maxy - miny), miny, maxy));
            NotifyChanged();
        }
    } else {
        if (!fixedX) {
            if (m_dragMode == kDragPoint)
                p->x = FromScreenX(x);
            else
                shiftX(Reduce(p->x, FromScreenX(x) - p->x, minx, maxx));
        }
        if (!fixedY) {
            if (m_dragMode == kDragPoint)
                p->y = FromScreenY(y);
            else
                shiftY(Reduce(p->y, FromScreenY(y) - p->y, miny, maxy));
        }
    }
    m_data->Normalize();
    m_currentPoint = IndexOf(p);
}

void YEnvelopeGraph::DragCurvature(int x, int y)
{
    auto& pts = m_data->points;
    if (m_currentPoint < 0 || m_currentPoint + 1 >= pts.GetCount())
        return;
    YEnvelopePoint& p = *pts[m_currentPoint];
    const YEnvelopePoint& q = *pts[m_currentPoint + 1];
    const int bits = YEnvelopePointTypeFlags(p.Type);
    if (bits & 4) {
        if (bits & 1)
            p.cx += (m_lastX - x) * 0.005;
        if (bits & 2) {
            double d = 0.005 * (m_lastY - y);
            if (q.y > p.y)
                d = -d;
            p.c += d;
        }
    } else {
        // A segment without width or height has no handle position to follow.
        if ((bits & 1) && q.x != p.x)
            p.cx = (FromScreenX(x) - p.x) * 2 / (q.x - p.x) - 1;
        if ((bits & 2) && q.y != p.y)
            p.c = (FromScreenY(y) - p.y) * 2 / (q.y - p.y) - 1;
    }
    p.cx = std::isfinite(p.cx) ? Limit(p.cx, -1, 1) : 0;
    p.c = std::isfinite(p.c) ? Limit(p.c, -1, 1) : 0;
}

int YEnvelopeGraph::OnLeftDoubleClick(YGraphEditor* editor, int x, int y)
{
    YSynchronizationGuard windowLock(editor->GetLock(), YERWLock::Exclusive);
    if (!editor->GetFreeClientRect().Contains(x, y))
        return 0;
    if (DeletePointAt(editor, x, y))
        return 1;
    {
        YSynchronizerGuard guard(lock);
        auto& pts = m_data->points;
        bool reset = false;
        const int handle = HitHandle(x, y);
        if (handle >= 0 && !Locked(*pts[handle])) {
            pts[handle]->cx = 0;
            pts[handle]->c = 0;
            reset = true;
        } else {
            bool left = false;
            const int bar = HitBar(x, y, left);
            if (bar >= 0 && !Locked(*pts[bar])) {
                pts[bar]->SmoothX1 = 0;
                pts[bar]->SmoothX2 = 0;
                reset = true;
            }
        }
        if (reset) {
            editor->Invalidate();
            NotifyChanged();
            return 1;
        }
        m_data->DeselectAll();
    }
    m_dragMode = kDragPoint;
    SetFlag(kDragging, true);
    InsertPointAt(editor, x, y, 0);
    m_lastX = x;
    m_lastY = y;
    return 1;
}

void YEnvelopeGraph::OnRightUp(YGraphEditor* editor, int x, int y, uint8_t)
{
    YList<YEnvelopePoint*> list;
    bool offerInsert = true;
    if (m_data->DrawingMode) {
        CollectSelectedOrAll(list);
    } else {
        YSynchronizerGuard guard(lock);
        auto& pts = m_data->points;
        bool left = false;
        if (int i = HitPoint(x, y); i >= 0) {
            offerInsert = false;
            if ((pts[i]->flags & YEnvelopePoint::kSelected) && m_data->CountSelected() > 1)
                CollectSelectedOrAll(list);
            else
                list.Add(pts[i]);
        } else if (int h = HitHandle(x, y); h >= 0) {
            list.Add(pts[h]);
        } else if (int b = HitBar(x, y, left); b >= 0) {
            list.Add(pts[b]);
        } else if (int s = HitSegment(x, y); s >= 0) {
            list.Add(pts[s]);
            list.Add(pts[s + 1]);
        } else {
            CollectSelectedOrAll(list);
        }
    }
    OpenMenu(editor, x, y, list, offerInsert);
}

int YEnvelopeGraph::OnWheel(YGraphEditor* editor, const YSystemEvent& event)
{
    if (m_data->DrawingMode)
        return 0;
    {
        YSynchronizerGuard guard(lock);
        bool left = false;
        const int bar = HitBar(event.x, event.y, left);
        if (bar < 0)
            return 0;
        auto& pts = m_data->points;
        YList<YEnvelopePoint*> changed;
        if (pts[bar]->flags & YEnvelopePoint::kSelected) {
            for (YEnvelopePoint* p : pts)
                if (p->flags & YEnvelopePoint::kSelected)
                    changed.Add(p);
        } else {
            changed.Add(pts[bar]);
        }
        const double s = event.GetWheelSteps() * 0.05;
        for (YEnvelopePoint* p : changed) {
            if (p->flags & YEnvelopePoint::kSidesLocked) {
                p->SmoothX1 = Limit(p->SmoothX1 + s, 0, 1);
                p->SmoothX2 = p->SmoothX1;
            } else {
                p->SmoothX1 = Limit(p->SmoothX1 + s, 0, 1);
                p->SmoothX2 = Limit(p->SmoothX2 + s, 0, 1);
            }
        }
    }
    NotifyChanged();
    editor->Invalidate();
    return 1;
}

int YEnvelopeGraph::OnKeyUp(YGraphEditor* editor, const YSystemEvent& event)
{
    if (event.key == kKeyDelete) {
        {
            YSynchronizerGuard guard(lock);
            if (m_data->CountSelected() == 0)
                return 0;
            m_data->DeleteSelected();
        }
        NotifyChanged();
        editor->Invalidate();
        return 1;
    }
    if (event.key == kKeyA && (event.modifiers & Y_MODIFIER_CTRL)) {
        {
            YSynchronizerGuard guard(lock);
            m_data->SelectAll();
        }
        editor->Invalidate();
        return 1;
    }
    return 0;
}

// --- point operations ---

void YEnvelopeGraph::InsertPointAt(YGraphEditor* editor, int x, int y, int direction)
{
    if (!m_data)
        return;
    {
        YSynchronizerGuard guard(lock);
        auto& pts = m_data->points;
        if (pts.GetCount() >= maximumPoints || !valid) {
            SetFlag(kDragging, false);
            return;
        }
        const double g = FromScreenX(x);
        int f = 0;
        while (f < pts.GetCount() && !(pts[f]->x > g))
            ++f;
        auto point = std::make_unique<YEnvelopePoint>(g, FromScreenY(y));
        point->Type = 1;
        point->SmoothingType = 0;
        const int source = f > 0 ? f - 1 : (pts.GetCount() > 0 ? 0 : -1);
        if (source >= 0) {
            const YEnvelopePoint& s = *pts[source];
            point->Type = s.Type;
            point->SmoothingType = s.SmoothingType;
            point->flags = uint8_t(s.flags & (YEnvelopePoint::kSidesLocked |
                                              YEnvelopePoint::kProportional));
        }
        YEnvelopePoint* made = point.get();
        pts.Insert(f, point.release());
        m_data->Normalize();
        m_currentPoint = IndexOf(made);

        // While drawing, a point that hardly leaves the straight line between its neighbours is
        // dropped. Fixed and locked points stay.
        const int b = m_currentPoint;
        if (b >= 0) {
            int drop = -1;
            if (direction < 0 && b > 1) {
                const YEnvelopePoint& A = *pts[b - 2];
                const YEnvelopePoint& M = *pts[b - 1];
                const double ax = ToScreenX(A.x), ay = ToScreenY(A.y);
                const double e = ay + (ToScreenX(M.x) - ax) / (x - ax) * (y - ay) - ToScreenY(M.y);
                if (std::abs(e) < 0.5)
                    drop = b - 1;
            } else if (direction > 0 && b < pts.GetCount() - 2) {
                const YEnvelopePoint& M = *pts[b + 1];
                const YEnvelopePoint& A = *pts[b + 2];
                const double ax = ToScreenX(A.x), ay = ToScreenY(A.y);
                const double e = y + (ToScreenX(M.x) - x) / (ax - x) * (ay - y) - ToScreenY(M.y);
                if (std::abs(e) < 0.5)
                    drop = b + 1;
            }
            if (drop >= 0 && Free(*pts[drop]) && !Locked(*pts[drop])) {
                pts.Delete(drop);
                m_currentPoint = IndexOf(made);
            }
        }
    }
    editor->Invalidate();
    NotifyChanged();
}

void YEnvelopeGraph::DrawPoints(YGraphEditor* editor, int x, int y, int previousX)
{
    if (!m_data || !valid)
        return;
    bool found = false;
    int count = 0;
    {
        YSynchronizerGuard guard(lock);
        const bool snap = m_data->SnapToGridX;
        int lo = previousX < x ? previousX + 1 : x - 3;
        int hi = previousX > x ? previousX - 1 : x + 3;
        if (snap) {
            --lo;
            ++hi;
        }
        const int first = Round(ToScreenX(m_data->minx)), last = Round(ToScreenX(m_data->maxx));
        lo = std::clamp(lo, std::min(first, last), std::max(first, last));
        hi = std::clamp(hi, std::min(first, last), std::max(first, last));
        auto& pts = m_data->points;
        const double gy = FromScreenY(y);
        for (int i = pts.GetCount() - 1; i >= 0; --i) {
            YEnvelopePoint& p = *pts[i];
            const int px = Trunc(ToScreenX(p.x));
            if (px < lo || px > hi)
                continue;
            found = true;
            if (Free(p) && !Locked(p) && !snap)
                pts.Delete(i);
            else if (!(p.flags & YEnvelopePoint::kFixedY))
                p.y = gy;
        }
        m_data->Normalize();
        m_data->RemoveDuplicates();
        count = pts.GetCount();
    }
    NotifyChanged();
    editor->Invalidate();
    if (!found && count < maximumPoints)
        InsertPointAt(editor, x, y, previousX - x);
}

void YEnvelopeGraph::ErasePoints(YGraphEditor* editor, int x, int y, int previousX)
{
    (void)y;
    if (!m_data || !valid)
        return;
    {
        YSynchronizerGuard guard(lock);
        const int lo = previousX < x ? previousX + 1 : x - (previousX > x ? 3 : 0);
        const int hi = previousX > x ? previousX - 1 : x + 3;
        auto& pts = m_data->points;
        for (int i = pts.GetCount() - 1; i >= 0; --i) {
            const int px = Trunc(ToScreenX(pts[i]->x));
            if (px >= lo && px <= hi && Free(*pts[i]) && !Locked(*pts[i])) {
                pts.Delete(i);
                NotifyChanged();
            }
        }
        m_data->Normalize();
    }
    editor->Invalidate();
}

bool YEnvelopeGraph::DeletePointAt(YGraphEditor* editor, int x, int y)
{
    if (!m_data)
        return false;
    {
        YSynchronizerGuard guard(lock);
        auto& pts = m_data->points;
        if (pts.GetCount() <= minimumPoints)
            return false;
        m_currentPoint = HitPoint(x, y);
        if (m_currentPoint < 0 || !Free(*pts[m_currentPoint]) || Locked(*pts[m_currentPoint]))
            return false;
        pts.Delete(m_currentPoint);
        NotifyChanged();
        m_data->Normalize();
    }
    editor->Invalidate();
    return true;
}

// --- storage ---

bool YEnvelopeGraph::Save(YXMLItem& item)
{
    if (m_data)
        YSerializeEnvelope(*m_data, item, true);
    return true;
}

void YEnvelopeGraph::Load(YXMLItem& item)
{
    if (m_data)
        YSerializeEnvelope(*m_data, item, false);
}
