/*
 * Tests how a list of envelope points becomes a chain of curve items and how that chain is read,
 * one value at a time or in blocks of floats or doubles. The usual test fills the fixture's point
 * list, builds a computer from it and compares item classes, item ends and values with numbers
 * worked out by hand. A computer remembers its last x and its current item, so after reading on, a
 * test returns to a smaller x through SeekBack. Many bodies run twice, switching a global SSE2
 * flag before the computer is built. The last test feeds random lists and watches the buffer
 * borders.
 */
#include "editors/YCPUFeatures.h"
#include "editors/YEnvelopeComputer.h"
#include "editors/YEnvelopeData.h"
#include "tests/editors/YFramedArray.h"
#include "tests/support/YTestException.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <random>
#include <typeinfo>
#include <vector>

namespace {

using Computer = YEnvelopeComputer;

// Plain values for one point, so that a test names just the fields it cares about. With the
// default flags of 12, smooth1 sets the transition length on both sides of the point; with 8,
// smooth2 sets the right side on its own.
struct PointSpec {
    double x, y;
    int type = 1;
    double c = 0;
    double cx = 0;
    double smooth1 = 0;
    double smooth2 = 0;
    int smoothing = 0;
    uint8_t flags = 12;
};

void SetPoints(YEnvelopeData& data, std::initializer_list<PointSpec> specs)
{
    // A test may call this several times on the same data, so the old points go first. The new
    // ones are allocated here and handed to the list; the tests never delete them themselves.
    data.points.DeleteAll();
    for (const PointSpec& s : specs) {
        auto* p = new YEnvelopePoint(s.x, s.y);
        p->Type = s.type;
        p->c = s.c;
        p->cx = s.cx;
        p->SmoothX1 = s.smooth1;
        p->SmoothX2 = s.smooth2;
        p->SmoothingType = s.smoothing;
        p->flags = s.flags;
        data.points.Add(p);
    }
}

// Runs body with the scalar items and with the SSE2 ones.
class EnvelopeComputerTest : public testing::Test {
protected:
    // The feature flags are global to the process, so a changed value would leak into the tests
    // that run afterwards.
    void TearDown() override { YProcessorFeatures = m_saved; }
    void OnBothPaths(const std::function<void(bool sse)>& body)
    {
        // The item classes are chosen while a computer is built, so body has to build its own
        // after the flag is set; one built outside would keep the same items in both turns.
        for (bool sse : {false, true}) {
            SCOPED_TRACE(sse ? "SSE2 items" : "scalar items");
            YProcessorFeatures.sse2 = sse;
            body(sse);
        }
    }

    YEnvelopeData data;

private:
    // Initialised when the fixture is constructed, hence before a test body can change the flags.
    YCPUFeatures m_saved = YProcessorFeatures;
};

// Expected value of a cubic that passes through both end points with the given slopes. The slopes
// are in y per x, while u runs from 0 to 1, so they are scaled by dx. Check with a straight line:
// from (0, 0) to (2, 2) with both slopes 1, x = 1 gives u = 0.5 and 0.25 + 1 - 0.25 = 1.
double Hermite(double x1, double y1, double s1, double x2, double y2, double s2, double x)
{
    double dx = x2 - x1;
    double u = (x - x1) / dx;
    double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * y1 + (u3 - 2 * u2 + u) * dx * s1 + (-2 * u3 + 3 * u2) * y2 +
           (u3 - u2) * dx * s2;
}

// Compares the exact dynamic type, so an item of a derived class does not pass for its base. The
// null test comes first because typeid throws on a dereferenced null pointer.
template <class T> bool IsA(const Computer::Item* item)
{
    return item && typeid(*item) == typeid(T);
}

// Equal neighbouring ends are allowed, since two points at the same x produce an item of zero
// width.
bool EndsNonDecreasing(const Computer& computer)
{
    for (int i = 1; i < computer.items.GetCount(); ++i)
        if (computer.items[i]->end < computer.items[i - 1]->end)
            return false;
    return true;
}

} // namespace

TEST_F(EnvelopeComputerTest, NoPointsOrOnePointGiveOneConstant)
{
    // Without points the value is the middle of the y range, (-1 + 3) / 2 = 1, and the position
    // starts at minx.
    data.miny = -1;
    data.maxy = 3;
    data.minx = 0.25;
    Computer none(data);
    ASSERT_EQ(none.items.GetCount(), 1);
    EXPECT_EQ(none.lastX, 0.25);
    for (double x : {-1e300, 0.0, 0.5, 1e300})
        EXPECT_EQ(none.GetValue(x), 1.0) << x;

    // A single point replaces the middle by its own y. The start position is still minx, not the
    // point's x.
    SetPoints(data, {{0.6, 2.5}});
    Computer one(data);
    ASSERT_EQ(one.items.GetCount(), 1);
    EXPECT_EQ(one.lastX, 0.25);
    std::vector<float> f(4);
    // The samples lie at -3, -1, 1 and 3, on both sides of the point at 0.6.
    one.FillFloats(f.data(), -3, 2, 4);
    EXPECT_EQ(f, std::vector<float>(4, 2.5f));
}

TEST_F(EnvelopeComputerTest, OutsideThePointsTheEndValuesHold)
{
    OnBothPaths([&](bool) {
        SetPoints(data, {{.x = 0.2, .y = 0.3, .type = 0, .c = 0.5},
                         {.x = 0.6, .y = 0.9, .type = 1, .c = -0.5},
                         {0.8, 0.1}});
        Computer computer(data);
        // Three points give two segments, plus a constant before the first point and one after the
        // last.
        ASSERT_EQ(computer.items.GetCount(), 4);
        EXPECT_EQ(computer.items[0]->end, 0.2);
        // The trailing constant ends close to the largest double, so that a forward search finds
        // an item even for x = 1e300.
        EXPECT_EQ(computer.items[3]->end, 1.7e308);
        EXPECT_EQ(computer.GetValue(-5), 0.3);
        EXPECT_EQ(computer.GetValue(0.19999), 0.3);
        EXPECT_NEAR(computer.GetValue(0.2), 0.3, 1e-14);
        // x = 0.4 is halfway through the segment, u = 0.5. A type 0 segment mixes u and its square
        // by c: 0.5 * 0.5 + 0.5 * 0.25 = 0.375, so y = 0.3 + 0.6 * 0.375 = 0.525.
        EXPECT_NEAR(computer.GetValue(0.4), 0.3 + 0.6 * (0.5 * 0.5 + 0.5 * 0.25), 1e-12);
        // An x equal to an item's end belongs to the next item. Here that is the trailing
        // constant, so the comparison can be exact.
        EXPECT_EQ(computer.GetValue(0.8), 0.1);
        EXPECT_EQ(computer.GetValue(1e300), 0.1);
        EXPECT_EQ(computer.lastX, 1e300);
    });
}

TEST_F(EnvelopeComputerTest, AJumpAtEqualXTakesTheRightValue)
{
    OnBothPaths([&](bool) {
        SetPoints(data, {{.x = 0, .y = 0, .type = 0},
                         {.x = 0.5, .y = 0.2, .type = 0},
                         {.x = 0.5, .y = 0.8, .type = 0},
                         {1, 1}});
        Computer computer(data);
        // The pair at x = 0.5 still gets an item of its own, with zero width: two constants and
        // three segments make 5.
        EXPECT_EQ(computer.items.GetCount(), 5);
        EXPECT_NEAR(computer.GetValue(0.25), 0.1, 1e-15);
        EXPECT_NEAR(computer.GetValue(0.5), 0.8, 1e-15) << "the segment right of the jump";
        std::vector<double> d(3);
        // The reading above left the position at 0.5, so it has to go back before a fill that
        // starts at 0.25.
        computer.SeekBack(0.25);
        computer.FillDoubles(d.data(), 0.25, 0.25, 3);
        EXPECT_NEAR(d[0], 0.1, 1e-15);
        EXPECT_NEAR(d[1], 0.8, 1e-15) << "no sample from the zero-width item";
        EXPECT_NEAR(d[2], 0.9, 1e-15);
        // After a fill the last x is where the next sample would be, 0.25 + 3 * 0.25, not the x of
        // the last sample written.
        EXPECT_EQ(computer.lastX, 1.0);
    });
}

TEST_F(EnvelopeComputerTest, ShapeChoiceByTypeAndFlatRule)
{
    // One segment from x = 0 to x = 1: left shapes it, and rightY is the height of the point at 1,
    // whose own shape does not matter.
    struct Case {
        const char* name;
        PointSpec left;
        double rightY;
        // Takes the flag because quadratic, fourth order, Bezier and cubic segments have a
        // separate SSE2 class, while the other shapes use one class on both paths.
        std::function<bool(const Computer::Item*, bool sse)> expected;
    };
    auto constant = [](const Computer::Item* item, bool) {
        return IsA<Computer::ItemConstant>(item);
    };
    const Case cases[] = {
        {"quadratic",
         {.x = 0, .y = 0, .type = 0, .c = 0.5},
         1,
         [](const Computer::Item* i, bool sse) {
             return sse ? IsA<Computer::ItemQuadraticSSE>(i) : IsA<Computer::ItemQuadratic>(i);
         }},
        {"fourth order",
         {.x = 0, .y = 0, .type = 1, .c = 0.5},
         1,
         [](const Computer::Item* i, bool sse) {
             return sse ? IsA<Computer::ItemFourthOrderSSE>(i) : IsA<Computer::ItemFourthOrder>(i);
         }},
        {"power",
         {.x = 0, .y = 0, .type = 2, .c = 0.5},
         1,
         [](const Computer::Item* i, bool) { return IsA<Computer::ItemExponencial>(i); }},
        {"Bezier",
         {.x = 0, .y = 0, .type = 3, .c = 0, .cx = 0.4},
         1,
         [](const Computer::Item* i, bool sse) {
             // A curvature c of 0 does not turn this type into a line, unlike the quadratic with c
             // = 1e-21 further down.
             return sse ? IsA<Computer::ItemBezierSSE>(i) : IsA<Computer::ItemBezier>(i);
         }},
        {"double",
         {.x = 0, .y = 0, .type = 4, .c = 0.5},
         1,
         [](const Computer::Item* i, bool) { return IsA<Computer::ItemDouble>(i); }},
        {"straight quadratic is a line",
         {.x = 0, .y = 0, .type = 0, .c = 1e-21, .cx = 0.9},
         1,
         [](const Computer::Item* i, bool) { return IsA<Computer::ItemLinear>(i); }},
        {"flat quadratic", {.x = 0, .y = 0.5, .type = 0, .c = 0.5}, 0.5, constant},
        {"flat Bezier", {.x = 0, .y = 0.5, .type = 3, .c = 0.5, .cx = 0.5}, 0.5 + 1e-21, constant},
        {"flat stairs keep the stairs",
         {.x = 0, .y = 0.5, .type = 7, .c = 0.5},
         0.5,
         [](const Computer::Item* i, bool) { return IsA<Computer::ItemStairs>(i); }},
        {"flat pulses keep the pulses",
         {.x = 0, .y = 0.5, .type = 8, .c = 0.5},
         0.5,
         [](const Computer::Item* i, bool) { return IsA<Computer::ItemPulses>(i); }},
        {"flat smooth segment is a cubic",
         {.x = 0, .y = 0.5, .type = 6},
         0.5,
         [](const Computer::Item* i, bool sse) {
             // Equal heights do not make a smooth segment constant, because its end slopes can
             // still bend it away from that height.
             return sse ? IsA<Computer::ItemCubicSSE>(i) : IsA<Computer::ItemCubic>(i);
         }},
        // 64 c^2 = 0.4096 rounds to 0 steps, 0.5001 to 1: one step is the left level.
        {"stairs below half a step", {.x = 0, .y = 0.2, .type = 7, .c = 0.08}, 1, constant},
        {"one stair", {.x = 0, .y = 0.2, .type = 7, .c = 0.0884}, 1, constant},
        {"pulses at c = 0",
         {.x = 0, .y = 0.2, .type = 8, .c = 0},
         1,
         [](const Computer::Item* i, bool) { return IsA<Computer::ItemPulses>(i); }},
    };
    OnBothPaths([&](bool sse) {
        for (const Case& t : cases) {
            PointSpec left = t.left;
            SetPoints(data, {left, {1, t.rightY}});
            Computer computer(data);
            ASSERT_EQ(computer.items.GetCount(), 3) << t.name;
            // Index 1 is the segment under test; 0 and 2 are the constants around it.
            EXPECT_TRUE(t.expected(computer.items[1], sse)) << t.name;
            EXPECT_EQ(computer.items[1]->end, 1.0) << t.name;
        }
    });
    SetPoints(data, {{.x = 0, .y = 0.2, .type = 7, .c = 0.08}, {1, 1}});
    // The constant has the height of the left point, even at 0.9, close to the right point at
    // height 1.
    EXPECT_EQ(Computer(data).GetValue(0.9), 0.2);
}

TEST_F(EnvelopeComputerTest, Smooth1ChainsTakeTheSlopeOfTheCubicBefore)
{
    OnBothPaths([&](bool) {
        // quadratic (slope 1.5 at x = 1), two "Smooth 1" segments, then a falling quadratic
        // leaving x = 3 with slope -0.5.
        SetPoints(data, {{.x = 0, .y = 0, .type = 0, .c = 0.5},
                         {.x = 1, .y = 1, .type = 5},
                         {.x = 2, .y = 0, .type = 5},
                         {.x = 3, .y = 1, .type = 0, .c = 0.5},
                         {4, 0}});
        // A quadratic leaves its right end with 1 + c times its mean slope, here 1.5, and its left
        // end with 1 - c times it, here 0.5 * -1 = -0.5.
        Computer computer(data);
        for (double x : {1.3, 1.7}) {
            // The slot on its right was still empty: slope 0 at x = 2.
            EXPECT_NEAR(computer.GetValue(x), Hermite(1, 1, 1.5, 2, 0, 0, x), 1e-5) << x;
        }
        // The left slope 0 is the one the first cubic ended with. The right slope comes from a
        // quadratic later in the list, so the "Smooth 1" segments are filled in from left to right
        // after the other shapes.
        for (double x : {2.4, 2.8})
            EXPECT_NEAR(computer.GetValue(x), Hermite(2, 0, 0, 3, 1, -0.5, x), 1e-5) << x;
    });
}

TEST_F(EnvelopeComputerTest, Smooth2SlopesFromTheNeighbouringPoints)
{
    OnBothPaths([&](bool) {
        // A local minimum at x = 1 (flat), a rising point at x = 2 (mean slope 0.2), flat ends.
        SetPoints(data, {{.x = 0, .y = 0.5, .type = 6},
                         {.x = 1, .y = 0.2, .type = 6},
                         {.x = 2, .y = 1, .type = 6},
                         {3, 0.6}});
        Computer computer(data);
        // The slope 0.2 at x = 2 comes from the points on either side: (0.6 - 0.2) / (3 - 1). The
        // slope at the first and at the last point is 0.
        const struct {
            double x, want;
        } cases[] = {
            {0.3, Hermite(0, 0.5, 0, 1, 0.2, 0, 0.3)},
            {1.6, Hermite(1, 0.2, 0, 2, 1, 0.2, 1.6)},
            {2.5, Hermite(2, 1, 0.2, 3, 0.6, 0, 2.5)},
        };
        for (const auto& t : cases)
            EXPECT_NEAR(computer.GetValue(t.x), t.want, 1e-12) << t.x;

        // Between equal y a smooth segment bulges towards its neighbours' slopes.
        SetPoints(data, {{.x = 0, .y = 0, .type = 0},
                         {.x = 1, .y = 1, .type = 6},
                         {.x = 2, .y = 1, .type = 0},
                         {3, 0}});
        Computer bulge(data);
        // The slopes are (1 - 0) / 2 = 0.5 at x = 1 and (0 - 1) / 2 = -0.5 at x = 2. Halfway, each
        // adds 0.125 * 0.5 to the common height 1, which gives 1.125.
        EXPECT_NEAR(bulge.GetValue(1.5), 1.125, 1e-12);
    });
}

TEST_F(EnvelopeComputerTest, SmoothingAtTheFirstAndLastPoint)
{
    OnBothPaths([&](bool sse) {
        SetPoints(data, {{.x = 0, .y = 0, .type = 0, .smooth1 = 0.5},
                         {.x = 1, .y = 1, .type = 0, .smooth1 = 0.5}});
        Computer computer(data);
        // leading constant, transition, line, transition, trailing constant
        ASSERT_EQ(computer.items.GetCount(), 5);
        EXPECT_TRUE(EndsNonDecreasing(computer));
        // A length of 0.5 reaches over half of half the segment, 0.25, to each side of the point.
        // At the first and last point there is no neighbour beyond, so the transition reaches as
        // far outwards as inwards and the outer constants start later.
        EXPECT_EQ(computer.items[0]->end, -0.25);
        EXPECT_EQ(computer.items[1]->end, 0.25);
        EXPECT_EQ(computer.items[2]->end, 0.75);
        EXPECT_EQ(computer.items[3]->end, 1.25);
        // The tangents meet inside each transition: Bezier items through (0, 0) and (1, 1).
        EXPECT_TRUE(sse ? IsA<Computer::ItemBezierSSE>(computer.items[1])
                        : IsA<Computer::ItemBezier>(computer.items[1]));
        EXPECT_EQ(computer.GetValue(-0.3), 0);
        // The curve runs from (-0.25, 0) to (0.25, 0.25) with its control point at (0, 0). Its
        // middle is a quarter of the end height, 0.25 * 0.25 = 0.0625; the other end mirrors this,
        // 1 - 0.0625.
        EXPECT_NEAR(computer.GetValue(0), 0.0625, 1e-12);
        EXPECT_NEAR(computer.GetValue(0.5), 0.5, 1e-12);
        EXPECT_NEAR(computer.GetValue(1), 0.9375, 1e-12);
        EXPECT_EQ(computer.GetValue(1.3), 1);
    });
}

TEST_F(EnvelopeComputerTest, SmoothingSkipsAndFallbacks)
{
    OnBothPaths([&](bool sse) {
        // A neighbour within 1e-8 in x: no transition.
        SetPoints(data, {{.x = 0, .y = 0, .type = 0},
                         {.x = 0.5, .y = 0.5, .type = 0, .smooth1 = 0.5},
                         {.x = 0.5 + 5e-9, .y = 0.8, .type = 0},
                         {1, 1}});
        // Three segments and two constants. A transition would have added a sixth item.
        EXPECT_EQ(Computer(data).items.GetCount(), 5);

        // Parallel tangents (a point inside a straight line): a cubic, which is the line again.
        SetPoints(
            data,
            {{.x = 0, .y = 0, .type = 0}, {.x = 1, .y = 1, .type = 0, .smooth1 = 0.5}, {2, 2}});
        Computer line(data);
        ASSERT_EQ(line.items.GetCount(), 5);
        EXPECT_TRUE(sse ? IsA<Computer::ItemCubicSSE>(line.items[2])
                        : IsA<Computer::ItemCubic>(line.items[2]));
        // The transition covers 0.75 to 1.25, so x = 1.1 is read from the cubic and not from one
        // of the lines.
        EXPECT_NEAR(line.GetValue(1.1), 1.1, 1e-12);

        // Tangents meeting beyond the transition (chord slope 0.75 outside 0 .. 0.5): a cubic.
        SetPoints(data, {{.x = 0, .y = 0, .type = 7, .c = 0.25},
                         {.x = 1, .y = 1, .type = 0, .smooth1 = 0.5},
                         {2, 1.5}});
        // Four stairs leave the left side level at 0.75. The right tangent, through (1.25, 1.125)
        // with slope 0.5, reaches that height at x = 0.5, before the transition starts at 0.75.
        Computer outside(data);
        ASSERT_EQ(outside.items.GetCount(), 5);
        EXPECT_TRUE(sse ? IsA<Computer::ItemCubicSSE>(outside.items[2])
                        : IsA<Computer::ItemCubic>(outside.items[2]));
        EXPECT_NEAR(outside.GetValue(1), Hermite(0.75, 0.75, 0, 1.25, 1.125, 0.5, 1), 1e-6);

        // "Mode 2" always makes a cubic; an unknown smoothing type makes nothing.
        SetPoints(data, {{.x = 0, .y = 0, .type = 0},
                         {.x = 1, .y = 1, .type = 0, .smooth1 = 0.5, .smoothing = 1},
                         {2, 0}});
        // The tangents with slopes 1 and -1 do meet inside, at (1, 1), so the choice of a cubic
        // comes from the smoothing type. A Bezier curve would give the same 0.875 at x = 1, which
        // is why the class is checked as well.
        Computer cubic(data);
        ASSERT_EQ(cubic.items.GetCount(), 5);
        EXPECT_TRUE(sse ? IsA<Computer::ItemCubicSSE>(cubic.items[2])
                        : IsA<Computer::ItemCubic>(cubic.items[2]));
        EXPECT_NEAR(cubic.GetValue(1), Hermite(0.75, 0.75, 1, 1.25, 0.75, -1, 1), 1e-6);
        SetPoints(data, {{.x = 0, .y = 0, .type = 0},
                         {.x = 1, .y = 1, .type = 0, .smooth1 = 0.5, .smoothing = 2},
                         {2, 0}});
        EXPECT_EQ(Computer(data).items.GetCount(), 4);

        // Lengths beyond 0..1 are limited: 7 acts as 1 and -3 as 0.
        SetPoints(data, {{.x = 0, .y = 0, .type = 0},
                         {.x = 1, .y = 1, .type = 0, .smooth1 = 7, .smooth2 = -3, .flags = 8},
                         {2, 0}});
        // Length 1 reaches over half the left segment, from 0.5, and length 0 stops at the point
        // itself, so the transition lies wholly to its left. The flags of 8 are needed for smooth2
        // to count.
        Computer limited(data);
        ASSERT_EQ(limited.items.GetCount(), 5);
        EXPECT_EQ(limited.items[1]->end, 0.5);
        EXPECT_EQ(limited.items[2]->end, 1.0);
        EXPECT_TRUE(EndsNonDecreasing(limited));
    });
}

TEST_F(EnvelopeComputerTest, AnInvalidTypeThrowsAndLeavesAConstant)
{
    // This y range puts the fallback value at its middle, 0.4, which no leftover item should
    // reproduce by chance at 0.5.
    data.miny = 0.2;
    data.maxy = 0.6;
    // One past the last type, a negative one and one far out of range.
    for (int type : {9, -1, 1000}) {
        SetPoints(data, {{.x = 0, .y = 0, .type = 0, .c = 0.5},
                         {.x = 0.3, .y = 0.7, .type = 5},
                         {.x = 0.6, .y = 0.1, .type = type, .c = 0.5},
                         {1, 1}});
        EXPECT_YEXCEPTION(Computer{data}, "Invalid control point type.", 0);
        // The failure in a constructor leaves no object to look at, so this computer is built with
        // valid points first and then rebuilt. Neither the earlier items nor those made before the
        // bad point may remain.
        Computer computer;
        SetPoints(data, {{0, 0}, {1, 1}});
        computer.Build(data);
        SetPoints(data, {{.x = 0, .y = 0, .type = 0, .c = 0.5},
                         {.x = 0.3, .y = 0.7, .type = 5},
                         {.x = 0.6, .y = 0.1, .type = type, .c = 0.5},
                         {1, 1}});
        EXPECT_YEXCEPTION(computer.Build(data), "Invalid control point type.", 0);
        ASSERT_EQ(computer.items.GetCount(), 1);
        EXPECT_EQ(computer.GetValue(0.5), 0.4);
        // The computer has to stay usable after the exception: a fill writes the constant to all
        // nine samples and nothing around them.
        YFramedArray<float> f(9, 2);
        // GetValue moved the position to 0.5, and the fill starts at 0.
        computer.SeekBack(0);
        computer.FillFloats(f.data(), 0, 0.1, 9);
        EXPECT_TRUE(f.FrameIntact());
        EXPECT_EQ(f.Values(), std::vector<float>(9, 0.4f));
        EXPECT_YEXCEPTION(data.ValueAt(0.5), "Invalid control point type.", 0);
    }
    // The last point's type shapes nothing; a jump reads no type.
    SetPoints(
        data,
        {{.x = 0, .y = 0, .type = 9}, {.x = 0, .y = 1, .type = 1}, {.x = 1, .y = 0, .type = 9}});
    // What is left is the straight segment from (0, 1) down to (1, 0), which is 0.5 in the middle.
    EXPECT_EQ(Computer(data).GetValue(0.5), 0.5);
}

TEST_F(EnvelopeComputerTest, FillsMatchGetValueAndKeepTheirPlace)
{
    OnBothPaths([&](bool) {
        // The segments use each type from 0 to 8 except 1, which stands only on the last point,
        // where it shapes nothing. Two points also have transitions, one of each smoothing type.
        SetPoints(data, {{.x = 0.05, .y = 0.2, .type = 0, .c = 0.7, .smooth1 = 0.3},
                         {.x = 0.2, .y = 0.9, .type = 3, .c = -0.5, .cx = 0.6},
                         {.x = 0.3, .y = 0.4, .type = 4, .c = 0.8, .smooth1 = 0.6, .smoothing = 1},
                         {.x = 0.45, .y = 0.8, .type = 2, .c = -0.6},
                         {.x = 0.55, .y = 0.1, .type = 7, .c = 0.4},
                         {.x = 0.7, .y = 0.6, .type = 8, .c = -0.3},
                         {.x = 0.8, .y = 0.3, .type = 6},
                         {.x = 0.9, .y = 0.7, .type = 5},
                         {0.95, 0.5}});
        // Each reader keeps its own position, so the block fill and the single readings need
        // separate computers.
        Computer fill(data), single(data);
        const int n = 1000;
        // The samples begin before the first point and end near 1.0976, past the last one at 0.95,
        // so both outer constants are covered too.
        const double x0 = -0.0013, dx = 0.0011;
        YFramedArray<double> d(n, 1);
        fill.FillDoubles(d.data(), x0, dx, n);
        ASSERT_TRUE(d.FrameIntact());
        double x = x0;
        int near = 0;
        for (int i = 0; i < n; ++i, x += dx) {
            double want = single.GetValue(x);
            // Samples next to a stair or pulse boundary may fall either side of it.
            if (std::fabs(d[i] - want) > 1e-9 * std::max(1.0, std::fabs(want)))
                ++near;
        }
        // At a stair or pulse edge a rounding difference in x changes the value by a whole step,
        // so a tolerance in y cannot cover it and a few misses are accepted instead.
        EXPECT_LE(near, 4);
        EXPECT_NEAR(fill.lastX, x0 + n * dx, 1e-9);

        YFramedArray<float> f(n, 3);
        // The first fill left the position near 1.0987; without going back the second would not
        // start from the same item.
        fill.SeekBack(x0);
        fill.FillFloats(f.data(), x0, dx, n);
        ASSERT_TRUE(f.FrameIntact());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(f[i], float(d[i]), 1e-6) << i;

        // Split into pieces, the fill continues where it stopped.
        YFramedArray<float> parts(n, 0);
        fill.SeekBack(x0);
        fill.FillFloats(parts.data(), x0, dx, 333);
        // No SeekBack in between: the second piece starts where the first one stopped, apart from
        // rounding in 333 * dx, which is why the values are compared with a tolerance.
        fill.FillFloats(parts.data() + 333, x0 + 333 * dx, dx, n - 333);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(parts[i], f[i], 1e-6) << i;
    });
}

TEST_F(EnvelopeComputerTest, SeekBackAndDegenerateFills)
{
    SetPoints(data, {{.x = 0, .y = 0, .type = 0}, {.x = 0.5, .y = 1, .type = 0}, {1, 0}});
    Computer computer(data);
    EXPECT_NEAR(computer.GetValue(0.75), 0.5, 1e-15);
    // Index 0 is the leading constant, so the second segment has index 2.
    EXPECT_EQ(computer.segmentIndex, 2);
    computer.SeekBack(0.8); // not below the last x: nothing moves
    EXPECT_EQ(computer.lastX, 0.75);
    // Going back has to let the next reading find the rising segment again, where x = 0.25 also
    // gives 0.5.
    computer.SeekBack(0.25);
    EXPECT_EQ(computer.lastX, 0.25);
    EXPECT_NEAR(computer.GetValue(0.25), 0.5, 1e-15);

    // No samples: nothing written, the last x is x0 after the forward search.
    YFramedArray<double> none(0, 0);
    // Even with nothing to write the call moves the position: 0.6 lies in the second segment,
    // hence index 2 again.
    computer.FillDoubles(none.data(), 0.6, 0.1, 0);
    EXPECT_TRUE(none.FrameIntact());
    EXPECT_EQ(computer.lastX, 0.6);
    EXPECT_EQ(computer.segmentIndex, 2);

    // A step that is not positive and finite gives the value at x0 everywhere.
    for (double dx : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
        // The position is at 0.6 in the first turn, beyond the fill's start of 0.25, so it goes
        // back before each fill.
        computer.SeekBack(0);
        YFramedArray<double> d(5, 1);
        computer.FillDoubles(d.data(), 0.25, dx, 5);
        EXPECT_TRUE(d.FrameIntact()) << dx;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(d[i], 0.5, 1e-15) << dx;
    }
}

TEST(YEnvelopeTypes, NamesCaptionsAndStepCounts)
{
    EXPECT_EQ(U16(YEnvelopePointTypeName(0)), u"Mode 1");
    EXPECT_EQ(U16(YEnvelopePointTypeName(4)), u"Double 1");
    EXPECT_EQ(U16(YEnvelopePointTypeName(8)), u"Pulses");
    // An index outside the table, above or below, gives an empty name.
    EXPECT_EQ(U16(YEnvelopePointTypeName(9)), u"");
    EXPECT_EQ(U16(YEnvelopeSmoothingTypeName(1)), u"Mode 2");
    EXPECT_EQ(U16(YEnvelopeSmoothingTypeName(-1)), u"");
    EXPECT_EQ(YEnvelopePointTypes[3].flags, 3);
    EXPECT_STREQ(YEnvelopePointTypes[7].description,
                 "Stairs-like image, curvature controls number of stairs.");
    EXPECT_STREQ(YEnvelopeSmoothingTypes[0].description,
                 "Slower, but usually gives less unnecessary curving.");

    // The count is 64 * c * c, rounded and kept between 1 and 1073741824, so the sign of c has no
    // effect. For c = 0.25 it is 64 * 0.0625 = 4; for 0.08 it is 0.4096, which rounds to 0 and is
    // raised to 1. The square of 1e200 overflows and ends at the upper limit, and NaN gives 1.
    const struct {
        double c;
        int steps;
    } counts[] = {{0, 1},    {0.08, 1}, {0.0884, 1}, {0.25, 4},         {-0.25, 4},
                  {0.5, 16}, {1, 64},   {-1, 64},    {std::nan(""), 1}, {1e200, 1073741824}};
    for (const auto& t : counts)
        EXPECT_EQ(YEnvelopeStepCount(t.c), t.steps) << t.c;

    // Only type 3 shows cx, before c. A percentage has no decimals, so -12.5 appears as -12 and
    // 0.4 as 0. Stairs and pulses show their step count, singular for one. Both smooth types and
    // the unknown type 12 have no caption and count as straight whatever their curvatures are.
    const struct {
        int type;
        double cx, c;
        const char16_t* caption;
        bool straight;
    } captions[] = {
        {0, 0.9, 0.35, u"35%", false},
        {1, 0, -0.125, u"-12%", false},
        {2, 0, 0.004, u"0%", false},
        {4, 0, 1, u"100%", false},
        {3, 0.5, -0.25, u"50% x -25%", false},
        {3, 0.5, 0, u"50% x 0%", false},
        {0, 0.5, 1e-21, u"0%", true},
        {7, 0, 0, u"1 stair", true},
        {7, 0, 0.25, u"4 stairs", false},
        {8, 0, 0.08, u"1 pulse", false},
        {8, 0, 0.5, u"16 pulses", false},
        {5, 0.5, 0.5, u"", true},
        {6, 0, 0, u"", true},
        {12, 1, 1, u"", true},
    };
    for (const auto& t : captions) {
        YEnvelopePoint p(0, 0);
        p.Type = t.type;
        p.cx = t.cx;
        p.c = t.c;
        EXPECT_EQ(U16(p.GetCurvatureCaption()), t.caption) << t.type << " " << t.c;
        EXPECT_EQ(p.IsStraight(), t.straight) << t.type << " " << t.c;
    }
}

// Stored or menu-made points may be unsorted, with smoothing lengths and curvatures out of
// range, or NaN: the fills must still write exactly their n samples and nothing else.
TEST_F(EnvelopeComputerTest, HostileListsNeverWriteOutsideTheBuffer)
{
    // The fixed seed repeats the same lists in each run, so the round printed by a failure can be
    // reached again.
    std::mt19937 random(36);
    std::uniform_real_distribution<double> unit(0, 1);
    // The upper bound is left out, so int(within(0, 9)) gives the types 0 to 8, which all build
    // without an exception.
    auto within = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 400; ++round) {
        // Odd rounds use SSE2. Rounds 4, 9, 14 and so on are poisoned; as 5 is odd, these fall on
        // both paths in turn.
        YProcessorFeatures.sse2 = round % 2;
        bool poisoned = round % 5 == 4;
        data.points.DeleteAll();
        int count = int(within(0, 12));
        for (int i = 0; i < count; ++i) {
            auto* p = new YEnvelopePoint(within(-0.2, 1.2), within(0, 1));
            p->Type = int(within(0, 9));
            p->SmoothingType = int(within(0, 3));
            p->flags = uint8_t(within(0, 128));
            p->c = within(-3, 3);
            p->cx = within(-3, 3);
            p->SmoothX1 = within(-5, 5);
            p->SmoothX2 = within(-5, 5);
            // In a poisoned round about three points in ten get NaN in one of their six numbers.
            if (poisoned && unit(random) < 0.3) {
                double* fields[] = {&p->x, &p->y, &p->c, &p->cx, &p->SmoothX1, &p->SmoothX2};
                *fields[int(within(0, 6))] = nan;
            }
            data.points.Add(p);
        }
        // Built from the list as it is, unsorted and out of range; Normalize comes only after the
        // fills.
        Computer computer(data);
        for (int pass = 0; pass < 3; ++pass) {
            int n = int(within(0, 700));
            double x0 = within(-0.5, 1.5), dx = within(1e-5, 0.02);
            // The new start may lie before the place where the previous pass stopped.
            computer.SeekBack(x0);
            YFramedArray<float> f(n, pass);
            // NaN marks each sample as unwritten, so a gap left by the fill shows up in the check
            // below.
            for (int i = 0; i < n; ++i)
                f[i] = std::nanf("");
            computer.FillFloats(f.data(), x0, dx, n);
            ASSERT_TRUE(f.FrameIntact()) << round;
            computer.SeekBack(x0);
            YFramedArray<double> d(n, pass + 1);
            for (int i = 0; i < n; ++i)
                d[i] = nan;
            computer.FillDoubles(d.data(), x0, dx, n);
            ASSERT_TRUE(d.FrameIntact()) << round;
            // A NaN in a point may reach the samples, so for poisoned lists only the frame around
            // the buffer is checked.
            if (!poisoned) {
                for (int i = 0; i < n; ++i) {
                    ASSERT_FALSE(std::isnan(f[i])) << round << " [" << i << "]";
                    ASSERT_FALSE(std::isnan(d[i])) << round << " [" << i << "]";
                }
            }
            EXPECT_FALSE(std::isnan(computer.GetValue(computer.lastX)) && !poisoned) << round;
        }
        // After Normalize the same list is in order, in range and NaN-free.
        data.Normalize();
        for (int i = 0; i < data.points.GetCount(); ++i) {
            const YEnvelopePoint& p = *data.points[i];
            // These comparisons are false for NaN, so they reject it together with values out of
            // range. The curvatures and lengths are not compared with a range and need isfinite.
            ASSERT_TRUE(p.x >= data.minx && p.x <= data.maxx && p.y >= data.miny &&
                        p.y <= data.maxy)
                << round;
            ASSERT_TRUE(std::isfinite(p.c) && std::isfinite(p.cx) && std::isfinite(p.SmoothX1) &&
                        std::isfinite(p.SmoothX2))
                << round;
            if (i > 0) {
                // Equal x stays allowed, since that is how a jump is stored.
                ASSERT_LE(data.points[i - 1]->x, p.x) << round;
            }
        }
    }
}
