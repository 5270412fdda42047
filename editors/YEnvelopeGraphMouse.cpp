// Mouse and key editing of the envelope graph: the drag state machine and its operations.
#include "editors/YEnvelopeGraph.h"

#include "core/YSynchronizationObject.h"
#include "core/YSynchronizer.h"
#include "core/YSystemEvent.h"
#include "editors/YEnvelopeGraphDetail.h"
#include "editors/YGraphEditor.h"

#include <algorithm>

using namespace YEnvelopeGraphDetail;

// Turns mouse and key events into edits of the envelope's points. A left press picks what is under
// the mouse and stores a drag mode; moves then run that mode's operation until the left release
// clears the dragging flag. Drawing and erasing strokes bypass this state and work from the
// pressed button and modifiers. m_lastX and m_lastY carry the previous position between events,
// for small relative steps and for strokes. Where both locks are held, the editor's window lock is
// taken before the graph's own lock, an order that new code must keep to avoid a deadlock.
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
        // A running drag is tested before the drawing cases, so pressing Ctrl in mid-drag reaches
        // OnDragMove as a modifier instead of starting a stroke.
        if (GetFlag(kDragging)) {
            OnDragMove(editor, x, y, mods);
        } else if (editor->GetFlag(YControlFlag::MiddlePressed)) {
            // The previous x goes along so that a fast move can cover the columns between two
            // events. The press events pass x twice, because a new stroke has no earlier column.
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
            // Without Shift the rectangle replaces the old selection; with Shift its points are
            // added to it.
            if (!(mods & Y_MODIFIER_SHIFT))
                m_data->DeselectAll();
            // The corners stay in drag order until now, so a drag to the left or downwards leaves
            // them reversed. They are sorted before SelectionContains tests the points against
            // them.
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
        // A plain right press is left unhandled here because the menu opens on the release. With
        // Ctrl the press begins an erase stroke, and the RightUp case ignores a release with Ctrl
        // or Shift held, so that stroke does not end in a menu.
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

// Chooses the drag mode by testing point, curvature handle, smoothing bar and segment in this
// order, and falls back to a selection rectangle. The order decides which one wins where they
// overlap on the screen.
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
        // A locked point, or one fixed in both directions, does not end the search: the press can
        // still take a handle, bar or segment at the same place.
        if (!FixedBoth(p) && !Locked(p)) {
            // Grabbing an unselected point moves that point alone, even while others are selected.
            // The group moves only if the grabbed point belongs to a selection of two or more.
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
        // The ends are kept as pointers, not indices, since Normalize may change the list during
        // the drag. OnDragMove looks both up again before using them.
        m_segmentStart = pts[m_currentPoint];
        m_segmentEnd = pts[m_currentPoint + 1];
        if (!Locked(*m_segmentStart) && !Locked(*m_segmentEnd)) {
            m_dragMode = kDragSegment;
            return 1;
        }
    }
    m_dragMode = kDragSelect;
    // The rectangle is held in graph units and starts with no size, both corners lying at the
    // press.
    m_rectX0 = m_rectX1 = FromScreenX(x);
    m_rectY0 = m_rectY1 = FromScreenY(y);
    if (!(event.modifiers & Y_MODIFIER_SHIFT))
        m_data->DeselectAll();
    editor->Invalidate();
    return 1;
}

// Carries out one mouse step of the current drag. The selection rectangle is handled first because
// it changes no point and needs neither the valid flag nor the graph's lock.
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
            // By default the curve is pulled to the mouse: if it has 0.4 at the mouse's x and the
            // mouse is at 0.6, both ends get +0.2. With Ctrl a pixel counts for 0.0001 of the
            // range, so 10 pixels up on a range of 1 add 0.001.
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
            // The length is the mouse's share of the way from the point to the end of its
            // smoothing area. With the point at 0.5, the left end at 0.3 and the mouse at 0.4, it
            // is -0.1 / -0.2 = 0.5. An area without width divides by zero, and the finite check
            // below drops that step.
            const double v = (FromScreenX(x) - p.x) / (end - p.x);
            if (!std::isfinite(v))
                break;
            const double s = Limit(v, 0, 1);
            const bool sides = (p.flags & YEnvelopePoint::kSidesLocked) != 0;
            // With the sides locked, dragging either end writes both lengths, which keeps them
            // equal.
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

// Moves the grabbed point, or the whole selection by the grabbed point's shift. Fixed axes are
// respected for each moved point, and locked points in the selection stay where they are.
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
            // Fine steps are relative to the last mouse position, 0.0001 of the range per pixel:
            // 10 pixels on a range of 0 to 1 ask for 0.001. The shift is worked out for the
            // grabbed point and then applied to all moved points, so their distances are kept.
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
    // Normalize can change the point's place in the list, so the index is looked up again by
    // pointer; the next step would otherwise move another point.
    m_currentPoint = IndexOf(p);
}

// Changes the curvature of the segment that starts at the current point. Of the type's bits, 1
// allows cx, 2 allows c, and 4 selects relative dragging instead of following the mouse.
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
            // The sign depends on the segment's direction: an upward drag raises c on a falling or
            // level segment and lowers it on a rising one.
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
    // The mouse may be far outside the segment, so both values are brought back to -1..1, and one
    // that is not finite becomes 0.
    p.cx = std::isfinite(p.cx) ? Limit(p.cx, -1, 1) : 0;
    p.c = std::isfinite(p.c) ? Limit(p.c, -1, 1) : 0;
}

// Tries deletion of a point first, then a reset of the handle or bar under the mouse, and inserts
// a new point if none of these applied.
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
    // The drag state is set up along with the insertion, so the new point can be moved on while
    // the button is still down; the left release ends it as usual.
    m_dragMode = kDragPoint;
    SetFlag(kDragging, true);
    InsertPointAt(editor, x, y, 0);
    m_lastX = x;
    m_lastY = y;
    return 1;
}

// Gathers the points the menu will edit: the hit point or its selection, the owner of a handle or
// bar, both ends of a segment, or else the selected points or all.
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
    // The graph's lock is released by now, since the menu is modal and takes that lock itself for
    // its changes. The list is local and lives until the call returns, as the menu keeps a
    // reference to it.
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
        // Turning the wheel over the bar of a selected point changes all selected points; over an
        // unselected one it changes that point alone.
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
                // One wheel step is 0.05 and the result stays in 0..1: three steps up from 0.9
                // give 1.05, stored as 1. With locked sides the second length is copied from the
                // first, so any difference between them disappears.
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
            // With nothing selected the key is reported as unhandled and no change is announced.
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
        // A new selection alters no point's position or shape, so a repaint is enough and
        // NotifyChanged is not called.
        editor->Invalidate();
        return 1;
    }
    return 0;
}

