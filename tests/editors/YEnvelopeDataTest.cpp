/*
 * Exercises an envelope's point list and the results worked out from it: ordering, clamping,
 * duplicate removal, segment lookup, smoothing areas, selection, copying and evaluation. Apart
 * from the first test, data flows through SetFlaggedPoints into a YEnvelopeData, one or more
 * operations run on it, and the list is read back, often through Xs and Flags. Points go in
 * exactly as written, even out of order or out of range, because putting them right is the job of
 * the Normalize calls under test. Positions from Normalize are compared exactly, so the expected
 * values repeat its rounding steps.
 */
#include "editors/YEnvelopeData.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

constexpr uint8_t kX = YEnvelopePoint::kFixedX;
constexpr uint8_t kY = YEnvelopePoint::kFixedY;
constexpr uint8_t kSel = YEnvelopePoint::kSelected;
constexpr uint8_t kLock = YEnvelopePoint::kLocked;
constexpr uint8_t kProp = YEnvelopePoint::kProportional;
constexpr uint8_t kSides = YEnvelopePoint::kSidesLocked;

struct P {
    double x, y;
    // Zero when omitted, so {x, y} describes a free, unlocked and unselected point.
    uint8_t flags = 0;
};

// Replaces the whole list and keeps the given order. Normalize is not called here, so a test can
// start from a state that breaks the ordering rules.
void SetFlaggedPoints(YEnvelopeData& data, std::initializer_list<P> points)
{
    data.points.DeleteAll();
    for (const P& p : points) {
        auto* point = new YEnvelopePoint(p.x, p.y);
        // Overwrites the 12 that the constructor puts into flags, leaving just the bits named in
        // the test.
        point->flags = p.flags;
        data.points.Add(point);
    }
}

std::vector<double> Xs(const YEnvelopeData& data)
{
    std::vector<double> xs;
    for (const YEnvelopePoint* p : data.points)
        xs.push_back(p->x);
    return xs;
}

// Widened to int because combining flags with | gives int, and so that a failure prints numbers
// instead of characters.
std::vector<int> Flags(const YEnvelopeData& data)
{
    std::vector<int> flags;
    for (const YEnvelopePoint* p : data.points)
        flags.push_back(p->flags);
    return flags;
}

} // namespace

TEST(YEnvelopeData, NewPointsAndEndPoints)
{
    YEnvelopePoint p(0.3, 0.4);
    EXPECT_EQ(p.flags, 12);
    EXPECT_EQ(p.Type, 1);
    EXPECT_EQ(p.SmoothingType, 0);
    EXPECT_EQ(p.c + p.cx + p.SmoothX1 + p.SmoothX2, 0);

    YEnvelopeData data;
    EXPECT_EQ(data.minx + data.miny, 0);
    EXPECT_EQ(data.maxx + data.maxy, 2);
    data.minx = -2;
    data.maxx = 5;
    // The arguments are y values only. The x positions come from minx and maxx, so the range has
    // to be set before the call.
    data.AddEndPoints(0.25, 0.75);
    ASSERT_EQ(data.points.GetCount(), 2);
    EXPECT_EQ(Xs(data), (std::vector<double>{-2, 5}));
    // The end points have bit 1 set on top of the 12 a new point starts with.
    EXPECT_EQ(Flags(data), (std::vector<int>{13, 13}));
    EXPECT_EQ(data.points[1]->y, 0.75);
}

TEST(YEnvelopeData, NormalizeKeepsFreePointsApart)
{
    // Has to equal the gap Normalize leaves between neighbours, since the results are compared
    // without tolerance.
    const double e = 1e-10;
    // The arrays behind the braced point lists live as long as cases itself, because aggregate
    // initialisation extends them. A Case copied out of the array would still refer to the same
    // storage.
    struct Case {
        const char* name;
        std::initializer_list<P> points;
        std::vector<double> xs;
        std::vector<int> flags;
    };
    // xs and flags are in final order, so flags also tells which point moved. In the second case
    // the free point at 0.6 stands before one at 0.5: it goes to 0.5 - e and the right neighbour
    // keeps 0.5. In the clamping case 1.5 becomes 1 and -4 becomes 0, and sorting then gives 0,
    // 0.5, 1.
    const Case cases[] = {
        {"two free points at one x: the first yields",
         {{0, 0, kX}, {0.4, 0}, {0.4, 0}, {1, 0, kX}},
         {0, 0.4 - e, 0.4, 1},
         {kX, 0, 0, kX}},
        {"past the right neighbour",
         {{0, 0, kX}, {0.6, 0}, {0.5, 0}, {1, 0, kX}},
         {0, 0.5 - e, 0.5, 1},
         {kX, 0, 0, kX}},
        {"the free one moves off a fixed right neighbour",
         {{0, 0, kX}, {0.5, 0}, {0.5, 0, kX}, {1, 0, kX}},
         {0, 0.5 - e, 0.5, 1},
         {kX, 0, kX, kX}},
        {"the free one moves off a fixed left neighbour",
         {{0, 0, kX}, {0.5, 0, kX}, {0.5, 0}, {1, 0, kX}},
         {0, 0.5, 0.5 + e, 1},
         {kX, kX, 0, kX}},
        {"a locked point stays",
         {{0, 0, kX}, {0.5, 0}, {0.5, 0, kLock}, {1, 0, kX}},
         {0, 0.5 - e, 0.5, 1},
         {kX, 0, kLock, kX}},
        {"pushed beyond maxx disappears", {{0, 0, kX}, {1, 0, kX}, {3, 0}}, {0, 1}, {kX, kX}},
        {"pushed below minx disappears", {{-1, 0}, {0, 0, kX}, {1, 0, kX}}, {0, 1}, {kX, kX}},
        {"fixed points share an x, both-fixed first",
         {{0, 0, kX}, {0.7, 0, kX}, {0.5, 0, kX}, {0.5, 0, kX | kY}, {1, 0, kX}},
         {0, 0.5, 0.5, 0.7, 1},
         {kX, kX | kY, kX, kX, kX}},
        {"clamped into the range, then sorted",
         {{1.5, 0, kX}, {-4, 0, kX}, {0.5, 0, kX | kY}},
         {0, 0.5, 1},
         {kX, kX | kY, kX}},
        // The spacing pass runs before the sort: a free point behind a fixed one is pushed out.
        {"a free point out of order behind a fixed one",
         {{1, 0, kX}, {0.2, 0}, {0, 0, kX}},
         {0, 1},
         {kX, kX}},
    };
    for (const Case& t : cases) {
        // A new object for each case, with the default range of 0 to 1.
        YEnvelopeData data;
        SetFlaggedPoints(data, t.points);
        data.Normalize();
        EXPECT_EQ(Xs(data), t.xs) << t.name;
        EXPECT_EQ(Flags(data), t.flags) << t.name;
    }
}

// Free points end strictly increasing and strictly between the fixed points around them, never
// before a fixed point on their left; a second Normalize (as every store and load makes) changes
// nothing.
TEST(YEnvelopeData, NormalizeLeavesFreePointsInOrderAndIsStable)
{
    const double e = 1e-10;
    struct Case {
        const char* name;
        double minx;
        std::initializer_list<P> points;
        std::vector<double> xs;
    };
    // Repeated gaps are written as -e - e and not as a product, to round the same way as step by
    // step spacing. Three points at 0 resolve from the right: the last stays, the next goes to -e,
    // the first to -e - e. At the start of the range there is no room on the left, so the second
    // of two points at 0 moves up to e instead.
    const Case cases[] = {
        {"three free points at one x", -1, {{0, 0}, {0, 0}, {0, 0}}, {-e - e, -e, 0}},
        {"three free points at one x between fixed ones",
         0,
         {{0, 0, kX}, {0.5, 0}, {0.5, 0}, {0.5, 0}, {1, 0, kX}},
         {0, 0.5 - e - e, 0.5 - e, 0.5, 1}},
        {"free points on a fixed one at their left",
         0,
         {{0.5, 0, kX}, {0.5, 0}, {0.5, 0}},
         {0.5, 0.5 + e, 0.5 + e + e}},
        {"free points piled at the start of the range", 0, {{0, 0}, {0, 0}, {1, 0, kX}}, {0, e, 1}},
        {"free points at the end of the range", 0, {{0, 0, kX}, {1, 0}, {1, 0}}, {0, 1 - e, 1}},
        {"free points after a fixed point at the end", 0, {{0, 0, kX}, {1, 0, kX}, {1, 0}, {1, 0}},
         {0, 1}},
        {"an amplitude curve from -1 to 1",
         -1,
         {{-1, 0, kX}, {0, 0}, {0, 0}, {0, 0}, {1, 0, kX}},
         {-1, -e - e, -e, 0, 1}},
        {"fixed points out of order around a free one that sorts onto one of them",
         0,
         {{0, 0, kX}, {0.3, 0}, {0.5, 0, kX}, {0.3, 0, kX}, {1, 0, kX}},
         {0, 0.3 - e, 0.3, 0.5, 1}},
    };
    for (const Case& t : cases) {
        YEnvelopeData data;
        // Only the minimum varies; maxx stays at 1. A minimum of -1 leaves room below 0 for the
        // points that yield to the left.
        data.minx = t.minx;
        SetFlaggedPoints(data, t.points);
        data.Normalize();
        EXPECT_EQ(Xs(data), t.xs) << t.name;
        for (int i = 1; i < data.points.GetCount(); ++i) {
            const YEnvelopePoint& p = *data.points[i - 1];
            const YEnvelopePoint& q = *data.points[i];
            // Two points that both have a fixed x may share it, so the strict order is required
            // only when at least one of the pair is free.
            if (!(p.flags & kX) || !(q.flags & kX)) {
                EXPECT_LT(p.x, q.x) << t.name << ", point " << i;
            }
        }
        // Three further passes are compared exactly with the first result, so even a drift of one
        // gap per call would show.
        const std::vector<double> once = Xs(data);
        for (int round = 0; round < 3; ++round)
            data.Normalize();
        EXPECT_EQ(Xs(data), once) << t.name << ": normalising again moves points";
    }
}

TEST(YEnvelopeData, NormalizeClampsValuesAndReplacesNonFiniteFields)
{
    YEnvelopeData data;
    // Neither minimum is 0, so a replacement by minx or miny can be told from a plain reset to
    // zero.
    data.minx = 1;
    data.maxx = 3;
    data.miny = -1;
    data.maxy = 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity in x ends at minx, 1, and is not clamped to maxx, 3. In y the finite 5 is clamped
    // to 1, while NaN and negative infinity both end at -1.
    SetFlaggedPoints(data, {{inf, 5, kX}, {nan, nan, kX}, {2.5, -inf}});
    YEnvelopePoint& last = *data.points[2];
    last.c = nan;
    last.cx = -inf;
    last.SmoothX1 = nan;
    last.SmoothX2 = inf;
    data.points[1]->c = 0.5;
    data.Normalize();
    ASSERT_EQ(data.points.GetCount(), 3);
    EXPECT_EQ(Xs(data), (std::vector<double>{1, 1, 2.5})) << "non-finite x become minx";
    EXPECT_EQ(data.points[0]->y, 1);
    EXPECT_EQ(data.points[1]->y, -1) << "NaN y becomes miny";
    EXPECT_EQ(data.points[2]->y, -1);
    // Fetched again by index, because Normalize may reorder or remove points.
    const YEnvelopePoint& p = *data.points[2];
    EXPECT_EQ(p.c, 0);
    EXPECT_EQ(p.cx, 0);
    EXPECT_EQ(p.SmoothX1, 0);
    EXPECT_EQ(p.SmoothX2, 0);
    // A finite value passes through unchanged; only the non-finite fields were reset to 0.
    EXPECT_EQ(data.points[1]->c, 0.5);
}

TEST(YEnvelopeData, RemoveDuplicatesAndSegmentIndex)
{
    YEnvelopeData data;
    // An empty list answers 0, not the -1 that stands for a position before the first point.
    EXPECT_EQ(data.SegmentIndexAt(0.5), 0);
    SetFlaggedPoints(data, {{0, 0}, {0, 0}, {0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}});
    data.RemoveDuplicates();
    // A duplicate has to match in y as well as x: three points at (0, 0) shrink to one, while
    // (0.5, 0) and (0.5, 1) both stay as a vertical step.
    EXPECT_EQ(Xs(data), (std::vector<double>{0, 0.5, 0.5, 1}));

    SetFlaggedPoints(data, {{0, 0}, {0.5, 0}, {1, 1}});
    // A point belongs to the segment it starts, so 0.5 gives 1. From the last point onwards the
    // result is the number of points, 3, and not the last index, 2.
    const struct {
        double x;
        int index;
    } cases[] = {{-0.1, -1}, {0, 0}, {0.25, 0}, {0.5, 1}, {0.99, 1}, {1, 3}, {7, 3}};
    for (const auto& t : cases)
        EXPECT_EQ(data.SegmentIndexAt(t.x), t.index) << t.x;
}

TEST(YEnvelopeData, SmoothingAreasAndHandles)
{
    YEnvelopeData data;
    SetFlaggedPoints(data, {{0.2, 0}, {0.4, 0}, {1.0, 0}});
    // l and r are absolute positions. The point at 0.4 has neighbours 0.2 and 0.6 away, and half
    // of each gives 0.3 and 0.7. Proportional takes the smaller half, 0.1, on both sides. The area
    // may leave the range: the last point reaches 1.3.
    const struct {
        int i;
        uint8_t flags;
        double l, r;
    } cases[] = {
        {0, 0, 0.1, 0.3},                       // the first point mirrors its right half
        {1, 0, 0.3, 0.7},     {2, 0, 0.7, 1.3}, // the last point mirrors its left half
        {0, kProp, 0.1, 0.3},                   // one neighbour: symmetric, half the distance
        {1, kProp, 0.3, 0.5},                   // sized by the nearer neighbour
        {2, kProp, 0.7, 1.3},
    };
    for (const auto& t : cases) {
        data.points[t.i]->flags = t.flags;
        double l = 0, r = 0;
        data.GetSmoothingArea(t.i, l, r);
        EXPECT_NEAR(l, t.l, 1e-15) << t.i << " " << int(t.flags);
        EXPECT_NEAR(r, t.r, 1e-15) << t.i << " " << int(t.flags);
    }

    // Handles: SmoothX2 follows SmoothX1 when the sides are locked; lengths are limited to 0..1.
    YEnvelopePoint& p = *data.points[1];
    // Clears the kProportional bit left by the table, which would make both halves 0.1 wide.
    p.flags = 0;
    p.SmoothX1 = 0.5;
    p.SmoothX2 = 0.25;
    double left = 0, right = 0;
    data.GetSmoothingHandles(1, left, right);
    // Each handle is a fraction of its own half: 0.4 - 0.5 * 0.1 = 0.35 and 0.4 + 0.25 * 0.3 =
    // 0.475.
    EXPECT_NEAR(left, 0.35, 1e-15);
    EXPECT_NEAR(right, 0.475, 1e-15);
    p.flags = kSides;
    data.GetSmoothingHandles(1, left, right);
    // The locked side takes the fraction 0.5 but keeps its own width: 0.4 + 0.5 * 0.3 = 0.55.
    EXPECT_NEAR(right, 0.55, 1e-15);
    p.SmoothX1 = 4;
    data.GetSmoothingHandles(1, left, right);
    // A length of 4 counts as 1, which puts both handles on the edges of the area.
    EXPECT_NEAR(left, 0.3, 1e-15);
    EXPECT_NEAR(right, 0.7, 1e-15);

    // The only point of a list has no area unless proportional.
    SetFlaggedPoints(data, {{0.6, 0}});
    double l = 0, r = 0;
    data.GetSmoothingArea(0, l, r);
    EXPECT_EQ(l, 0.6);
    EXPECT_EQ(r, 0.6);
}

TEST(YEnvelopeData, SelectionAndDeleteSelectedSparesFixedPoints)
{
    YEnvelopeData data;
    SetFlaggedPoints(data, {{0, 0, kX | kSel},
                             {0.1, 0, kSel},
                             {0.2, 0},
                             {0.3, 0, kY | kSel},
                             {0.4, 0, kLock | kSel},
                             {0.5, 0, kSel | kProp}});
    EXPECT_EQ(data.CountSelected(), 5);
    data.DeleteSelected();
    // A fixed x or a fixed y protects a selected point from deletion; kLocked does not, so 0.4
    // goes along with 0.1 and 0.5.
    EXPECT_EQ(Xs(data), (std::vector<double>{0, 0.2, 0.3}));
    data.SelectAll();
    EXPECT_EQ(data.CountSelected(), 3);
    // Selecting adds its bit to the existing flags and includes fixed points, although
    // DeleteSelected would spare them.
    EXPECT_EQ(Flags(data), (std::vector<int>{kX | kSel, kSel, kY | kSel}));
    data.DeselectAll();
    EXPECT_EQ(data.CountSelected(), 0);
    EXPECT_EQ(Flags(data), (std::vector<int>{kX, 0, kY}));
}

TEST(YEnvelopeData, CopiesAreDeep)
{
    YEnvelopeData source;
    source.minx = -1;
    source.maxy = 4;
    source.DrawingMode = true;
    source.SnapToGridY = true;
    SetFlaggedPoints(source, {{0, 0.5, kX}, {0.5, 1}});
    source.points[1]->Type = 7;
    source.points[1]->c = 0.3;
    source.points[1]->SmoothX2 = 0.2;

    YEnvelopeData copy;
    // The target starts with more points than the source, so leftovers from the old list would
    // show in the count.
    SetFlaggedPoints(copy, {{0.1, 0}, {0.2, 0}, {0.3, 0}});
    copy.Assign(source);
    ASSERT_EQ(copy.points.GetCount(), 2);
    EXPECT_NE(copy.points[1], source.points[1]);
    EXPECT_EQ(copy.points[1]->Type, 7);
    EXPECT_EQ(copy.points[1]->c, 0.3);
    EXPECT_EQ(copy.points[1]->SmoothX2, 0.2);
    EXPECT_EQ(copy.points[0]->flags, kX);
    EXPECT_EQ(copy.minx, -1);
    EXPECT_EQ(copy.maxy, 4);
    EXPECT_TRUE(copy.DrawingMode);
    EXPECT_FALSE(copy.SnapToGridX);
    EXPECT_TRUE(copy.SnapToGridY);

    // Moving one source point and deleting the other must not reach the copy, which holds points
    // of its own.
    source.points[1]->x = 0.9;
    source.points.Delete(0);
    EXPECT_EQ(Xs(copy), (std::vector<double>{0, 0.5}));

    copy.CopyPoints(copy.points); // onto itself: unchanged
    EXPECT_EQ(Xs(copy), (std::vector<double>{0, 0.5}));
    YEnvelopeData empty;
    copy.CopyPoints(empty.points);
    EXPECT_EQ(copy.points.GetCount(), 0);
    EXPECT_EQ(copy.minx, -1) << "CopyPoints leaves the ranges";
}

TEST(YEnvelopeData, ValueAtBuildsATemporaryComputer)
{
    YEnvelopeData data;
    // Without points the result is 0.5.
    EXPECT_EQ(data.ValueAt(0.3), 0.5);
    SetFlaggedPoints(data, {{0, 0}, {1, 1}});
    // New points have Type 1. With 0 the segment is a straight line, so x = 0.3 between (0, 0) and
    // (1, 1) gives 0.3.
    data.points[0]->Type = 0;
    EXPECT_NEAR(data.ValueAt(0.3), 0.3, 1e-15);
    // Before the first point its y value holds.
    EXPECT_EQ(data.ValueAt(-1), 0);
}
