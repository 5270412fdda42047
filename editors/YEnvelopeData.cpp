#include "editors/YEnvelopeData.h"

#include "editors/YEnvelopeComputer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWide = 1.7e308;

bool BothFixed(const YEnvelopePoint& p) noexcept
{
    return (p.flags & (YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY)) ==
           (YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY);
}

// Limited to 0..1; NaN counts as 0.
double UnitFraction(double v) noexcept
{
    return v > 0 ? std::min(v, 1.0) : 0.0;
}

double FiniteOr(double v, double fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

void YEnvelopeSmoothingLengths(const YEnvelopePoint& point, double& a, double& b) noexcept
{
    a = UnitFraction(point.SmoothX1);
    b = (point.flags & YEnvelopePoint::kSidesLocked) ? a : UnitFraction(point.SmoothX2);
}

void YEnvelopeData::AddEndPoints(double y1, double y2)
{
    for (auto [x, y] : {std::pair{minx, y1}, std::pair{maxx, y2}}) {
        auto* point = new YEnvelopePoint(x, y);
        point->flags |= YEnvelopePoint::kFixedX;
        points.Add(point);
    }
}

void YEnvelopeData::RemoveDuplicates()
{
    int i = 1;
    while (i < points.GetCount()) {
        const YEnvelopePoint& a = *points[i - 1];
        const YEnvelopePoint& b = *points[i];
        if (std::fabs(a.x - b.x) < 1e-50 && std::fabs(a.y - b.y) < 1e-50)
            points.Delete(i);
        else
            ++i;
    }
}

int YEnvelopeData::SegmentIndexAt(double x) const
{
    const int count = points.GetCount();
    for (int i = 0; i < count; ++i)
        if (x < points[i]->x)
            return i - 1;
    return count;
}

void YEnvelopeData::GetSmoothingArea(int i, double& l, double& r) const
{
    const int count = points.GetCount();
    const YEnvelopePoint& point = *points[i];
    const double p = point.x;
    if (point.flags & YEnvelopePoint::kProportional) {
        double w = kWide;
        if (i > 0)
            w = std::min(w, p - (points[i - 1]->x + p) * 0.5);
        if (i < count - 1)
            w = std::min(w, (p + points[i + 1]->x) * 0.5 - p);
        l = p - w;
        r = w + p;
        return;
    }
    // A lone point has no area.
    l = r = p;
    if (i > 0)
        l = (points[i - 1]->x + p) * 0.5;
    if (i < count - 1)
        r = (points[i + 1]->x + p) * 0.5;
    if (i == 0)
        l = p - (r - p);
    if (i == count - 1)
        r = p + (p - l);
}

void YEnvelopeData::GetSmoothingHandles(int i, double& left, double& right) const
{
    double l, r, a, b;
    GetSmoothingArea(i, l, r);
    const YEnvelopePoint& point = *points[i];
    YEnvelopeSmoothingLengths(point, a, b);
    left = (1 - a) * point.x + a * l;
    right = (1 - b) * point.x + b * r;
}

int YEnvelopeData::CountSelected() const
{
    return int(std::count_if(points.begin(), points.end(), [](const YEnvelopePoint* p) {
        return (p->flags & YEnvelopePoint::kSelected) != 0;
    }));
}

void YEnvelopeData::SelectAll()
{
    for (YEnvelopePoint* p : points)
        p->flags |= YEnvelopePoint::kSelected;
}

void YEnvelopeData::DeselectAll()
{
    for (YEnvelopePoint* p : points)
        p->flags &= uint8_t(~YEnvelopePoint::kSelected);
}

void YEnvelopeData::DeleteSelected()
{
    for (int i = points.GetCount() - 1; i >= 0; --i) {
        uint8_t f = points[i]->flags;
        if ((f & YEnvelopePoint::kSelected) &&
            !(f & (YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY)))
            points.Delete(i);
    }
}

void YEnvelopeData::Normalize()
{
    // Clamp; NaN passes every comparison, so non-finite fields are replaced first.
    bool outOfOrder = false;
    for (int i = 0; i < points.GetCount(); ++i) {
        YEnvelopePoint& p = *points[i];
        p.x = FiniteOr(p.x, minx);
        p.y = FiniteOr(p.y, miny);
        p.cx = FiniteOr(p.cx, 0);
        p.c = FiniteOr(p.c, 0);
        p.SmoothX1 = FiniteOr(p.SmoothX1, 0);
        p.SmoothX2 = FiniteOr(p.SmoothX2, 0);
        p.x = std::min(p.x, maxx);
        if (p.x < minx)
            p.x = minx;
        p.y = std::min(p.y, maxy);
        if (p.y < miny)
            p.y = miny;
        if (i > 0 && p.x < points[i - 1]->x)
            outOfOrder = true;
    }

    SpaceFreePoints();
    if (outOfOrder) {
        points.BubbleSort([](const YEnvelopePoint* a, const YEnvelopePoint* b) {
            double d = a->x - b->x;
            if (d < -1e-50)
                return -1;
            if (d > 1e-50)
                return 1;
            return BothFixed(*b) && !BothFixed(*a) ? 1 : 0;
        });
        // The anchors have moved among the free points: space them again between their new
        // neighbours, so that a second Normalize finds nothing to do.
        SpaceFreePoints();
    }
}

void YEnvelopeData::SpaceFreePoints()
{
    // Points fixed in x and locked points stay; the free points between two of them (or an end
    // of the range) form a run that must lie strictly between them, strictly increasing. A free
    // point at or past its right neighbour moves 1e-10 before it (right to left, so the first of
    // equal points yields), then one at or before its left neighbour moves 1e-10 after it; the
    // points of a run that then do not fit before its right end are deleted.
    const double e = 1e-10;
    auto anchored = [](const YEnvelopePoint* p) {
        return (p->flags & (YEnvelopePoint::kFixedX | YEnvelopePoint::kLocked)) != 0;
    };
    int start = 0;
    while (start < points.GetCount()) {
        if (anchored(points[start])) {
            ++start;
            continue;
        }
        int end = start;
        while (end < points.GetCount() && !anchored(points[end]))
            ++end;
        const bool leftAnchor = start > 0, rightAnchor = end < points.GetCount();
        const double left = leftAnchor ? points[start - 1]->x : minx;
        const double right = rightAnchor ? points[end]->x : maxx;
        // Right to left: before the right neighbour (the range's end itself may be taken).
        for (int i = end - 1; i >= start; --i) {
            double& x = points[i]->x;
            if (i + 1 < end ? x >= points[i + 1]->x : (rightAnchor && x >= right))
                x = (i + 1 < end ? points[i + 1]->x : right) - e;
        }
        // Left to right: after the left neighbour (the range's start itself may be taken).
        for (int i = start; i < end; ++i) {
            double& x = points[i]->x;
            if (i > start)
                x = x <= points[i - 1]->x ? points[i - 1]->x + e : x;
            else if (leftAnchor ? x <= left : x < left)
                x = leftAnchor ? left + e : left;
        }
        // The increasing run's tail that meets or passes the right end goes.
        int keep = end;
        while (keep > start && (rightAnchor ? points[keep - 1]->x >= right
                                            : points[keep - 1]->x > right))
            --keep;
        for (int i = end - 1; i >= keep; --i)
            points.Delete(i);
        start = keep;
    }
}

double YEnvelopeData::ValueAt(double x) const
{
    YEnvelopeComputer computer(*this);
    return computer.GetValue(x);
}

void YEnvelopeData::CopyPoints(const YOwnedList<YEnvelopePoint>& other)
{
    if (&other == &points)
        return;
    YOwnedList<YEnvelopePoint> copy;
    for (const YEnvelopePoint* p : other)
        copy.Add(new YEnvelopePoint(*p));
    points = std::move(copy);
}

void YEnvelopeData::Assign(const YEnvelopeData& other)
{
    CopyPoints(other.points);
    minx = other.minx;
    maxx = other.maxx;
    miny = other.miny;
    maxy = other.maxy;
    DrawingMode = other.DrawingMode;
    SnapToGridX = other.SnapToGridX;
    SnapToGridY = other.SnapToGridY;
}
