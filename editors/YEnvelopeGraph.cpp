/*
 * Shows and edits an envelope inside a graph editor. OnViewChanged derives the linear map between
 * envelope units and pixels; until it has found a usable one, the hit tests find nothing and the
 * edits change no points. The Find functions take the lock and pass on to Hit functions, which
 * expect it to be held already, so code that holds the lock calls the latter. Edits change the
 * point list under the lock and run Normalize, which may move, reorder or delete points, so
 * indexes must be looked up again afterwards.
 */
#include "editors/YEnvelopeGraph.h"

#include "core/YSynchronizer.h"
#include "core/YSystemEvent.h"
#include "editors/YEnvelopeGraphDetail.h"
#include "editors/YGraphEditor.h"
#include "presets/YPresetManager.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace YEnvelopeGraphDetail;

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
    // Setting the same envelope again changes just the ownership; going on would delete the very
    // object that is to be kept.
    if (data == m_data) {
        SetFlag(kOwnsData, owned);
        return;
    }
    // The flag still describes the old envelope here, so it must be read before it is overwritten
    // below.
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

// Raises both events, the first carrying the graph itself and the second the given sender. Without
// a YWindows object nothing is raised.
void YEnvelopeGraph::NotifyChanged(YObject* secondSender)
{
    if (YWindows* windows = YGetWindows()) {
        m_firstChange.Raise(windows, YOnNotifyParams{nullptr, this});
        m_secondChange.Raise(windows, YOnNotifyParams{nullptr, secondSender});
    }
}

// The lock covers the collecting alone. The pointers stay owned by the envelope and are good until
// their points are deleted.
void YEnvelopeGraph::GetSelectedOrAll(YList<YEnvelopePoint*>& list)
{
    YSynchronizerGuard guard(lock);
    CollectSelectedOrAll(list);
}

void YEnvelopeGraph::CollectSelectedOrAll(YList<YEnvelopePoint*>& list)
{
    if (!m_data)
        return;
    // The list is appended to, not cleared. Comparing with the earlier count keeps entries that
    // were already there from passing for a selection: a list of 2 that is still 2 after the loop
    // gets every point.
    const int before = list.GetCount();
    for (YEnvelopePoint* p : m_data->points)
        if (p->flags & YEnvelopePoint::kSelected)
            list.Add(p);
    if (list.GetCount() == before)
        for (YEnvelopePoint* p : m_data->points)
            list.Add(p);
}

// Finds a point by address, without reading it, so a pointer to a point that Normalize has just
// deleted may be passed and gives -1. m_data must not be null.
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
    // Start and width of the visible part in envelope units. With a range of 0 to 10 and a view
    // from 0.2 to 0.7, vx0 is 2 and wx is 5; on a graph from pixel 100 to 600 that makes offsetX
    // -2, originX 100 and scaleX 100 pixels per unit.
    const double vx0 = minx + (maxx - minx) * editor->GetViewXStart();
    const double wx = minx + (maxx - minx) * editor->GetViewXEnd() - vx0;
    const double vy0 = miny + (maxy - miny) * editor->GetViewYStart();
    const double wy = miny + (maxy - miny) * editor->GetViewYEnd() - vy0;
    // Without an extent on either side there is nothing to map: keep the last transform unused.
    const double values[] = {vx0, wx, vy0, wy, (R - L) / wx, (T - B) / wy, 1 / (maxx - minx),
                             1 / (maxy - miny)};
    // The finite test also catches extents that are not zero but too small to divide by: a range
    // of 1e-310 has an infinite reciprocal.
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
    // Screen y grows downwards while values grow upwards, so the scale is negative and the origin
    // is the bottom edge. A height of 200 pixels showing values 0 to 1 gives scaleY -200 and
    // invScaleY -0.005.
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

// A hit is within 5 pixels in both axes, a square of 11 by 11. Where points overlap, the first in
// list order wins.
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

// Position of the curvature handle of the segment from point i to i + 1, which must exist, in
// envelope units.
void YEnvelopeGraph::HandleOf(const YEnvelopeData& data, YEnvelopeComputer& evaluator, int i,
                              double& hx, double& hy)
{
    const YEnvelopePoint& p = *data.points[i];
    const YEnvelopePoint& q = *data.points[i + 1];
    if (YEnvelopePointTypeFlags(p.Type) & 4) {
        // The segment is practically vertical, so a value at its middle x would say little; the
        // handle goes halfway up instead.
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
    // Curvature slides the handle between the two points: 0 is the middle, -1 the left point and 1
    // the right one. From x 0 to 10 with cx 0.5 it is (0.5 * 0 + 1.5 * 10) / 2 = 7.5.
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
    // The last point starts no segment, so it has no handle and i + 1 is a valid index.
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
        // With smoothing lengths of 0 both handles lie on the point itself; the 8 pixels to each
        // side keep the bar easy to grab even then. The point's own pixel column counts as the
        // right side.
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
    // SegmentIndexAt gives -1 before the first point and the count from the last point on; both
    // come out as -1. With 3 points the other results are 0 and 1, so callers may use i + 1 as an
    // index too.
    const int s = m_data->SegmentIndexAt(g);
    return s < m_data->points.GetCount() - 1 ? s : -1;
}

// Tests against the selection rectangle in envelope units, borders included. It needs m_rectX0 <=
// m_rectX1 and m_rectY0 <= m_rectY1. The slack matters just for coordinates very near zero;
// elsewhere it is lost in rounding.
bool YEnvelopeGraph::SelectionContains(const YEnvelopePoint& p) const noexcept
{
    return p.x + 1e-50 >= m_rectX0 && p.x <= m_rectX1 + 1e-50 && p.y + 1e-50 >= m_rectY0 &&
           p.y <= m_rectY1 + 1e-50;
}

// --- cursor ---

int YEnvelopeGraph::GetCursor(YGraphEditor*, int x, int y, uint8_t)
{
    if (GetFlag(kDragging)) {
        // Indexed by m_dragMode. A further mode needs an entry here and a higher bound in the test
        // below.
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
    // The order of the tests decides what wins where targets overlap: point, curvature handle,
    // smoothing bar, segment. A point that cannot be moved falls through to the tests after it.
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
        // Stops at the first point beyond g, so the new point goes after those with an equal x.
        while (f < pts.GetCount() && !(pts[f]->x > g))
            ++f;
        auto point = std::make_unique<YEnvelopePoint>(g, FromScreenY(y));
        point->Type = 1;
        point->SmoothingType = 0;
        // The new point takes its segment and smoothing settings from its left neighbour, or from
        // the first point when it comes before all others. Selection, fixing and locking are not
        // inherited.
        const int source = f > 0 ? f - 1 : (pts.GetCount() > 0 ? 0 : -1);
        if (source >= 0) {
            const YEnvelopePoint& s = *pts[source];
            point->Type = s.Type;
            point->SmoothingType = s.SmoothingType;
            point->flags = uint8_t(s.flags & (YEnvelopePoint::kSidesLocked |
                                              YEnvelopePoint::kProportional));
        }
        // Normalize may move or delete the new point, so its address is kept to find it again. The
        // list owns it from the insertion on.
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
                // Vertical distance in pixels between the middle point M and the line from A to
                // the new point. With A at (100, 50), the new point at (110, 60) and M at (105,
                // 55.3), the line is at 55 and e is -0.3, so M is dropped.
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
                // Deleting a point on the left shifts the new one down by one index.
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
        // The pixel columns passed since the last call, plus 3 ahead: moving from 100 to 110
        // covers 101 to 113, and from 110 to 100 covers 97 to 109.
        int lo = previousX < x ? previousX + 1 : x - 3;
        int hi = previousX > x ? previousX - 1 : x + 3;
        if (snap) {
            --lo;
            ++hi;
        }
        const int first = Round(ToScreenX(m_data->minx)), last = Round(ToScreenX(m_data->maxx));
        // A stroke beyond the range is pulled back to its border column, so it can still reach
        // points there. The min and max keep the bounds in the order std::clamp requires.
        lo = std::clamp(lo, std::min(first, last), std::max(first, last));
        hi = std::clamp(hi, std::min(first, last), std::max(first, last));
        auto& pts = m_data->points;
        const double gy = FromScreenY(y);
        for (int i = pts.GetCount() - 1; i >= 0; --i) {
            YEnvelopePoint& p = *pts[i];
            const int px = Trunc(ToScreenX(p.x));
            if (px < lo || px > hi)
                continue;
            // Set for deleted points too, so a new point is inserted just by a call that met none.
            found = true;
            if (Free(p) && !Locked(p) && !snap)
                pts.Delete(i);
            else if (!(p.flags & YEnvelopePoint::kFixedY))
                p.y = gy;
        }
        // Normalize goes first because RemoveDuplicates compares neighbours in the list and relies
        // on the sorted order.
        m_data->Normalize();
        m_data->RemoveDuplicates();
        count = pts.GetCount();
    }
    NotifyChanged();
    editor->Invalidate();
    // InsertPointAt takes the lock itself, so it is called after the block. Moving right makes the
    // direction negative, which checks the points already drawn on the left.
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
        // Runs backwards so that a deletion shifts just the points already visited.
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

// Returns true when a point was deleted. It refuses at minimumPoints or fewer, where no point is
// hit, and for a point that is not free or is locked.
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
    // The same function as in Save, with the flag turned round, reads into the current envelope
    // object; the graph's pointer does not change.
    if (m_data)
        YSerializeEnvelope(*m_data, item, false);
}
