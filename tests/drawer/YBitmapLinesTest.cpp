/*
 * Draws thin lines in whole and in fractional coordinates and compares the recorded operator
 * calls, pixel and coverage in drawing order, with expected lists. The helpers LineAA and LineD
 * wrap one bitmap call in Recorded, so a test states little more than the end points. The clippers
 * are also called directly, because the drawn segment depends on how they cut the ends. For
 * extreme end points the tests check the number of calls and that they stay inside the bitmap.
 * LineToD carries the current point from call to call, so its test keeps one bitmap throughout.
 */
#include "drawer/YBitmapLines.h"
#include "drawer/YCheckerPixelOp.h"
#include "tests/drawer/YShapeTestSupport.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Plots = std::vector<Plot>;

Plots LineAA(int x0, int y0, int x1, int y1, const YRect& clip = {0, 0, 99, 99})
{
    return Recorded(100, 100, clip,
                    [&](YBitmap& b, RecordingOp op) { b.LineAA(x0, y0, x1, y1, op); });
}

Plots LineD(double x0, double y0, double x1, double y1, int width = 100, int height = 100)
{
    return Recorded(width, height,
                    [&](YBitmap& b, RecordingOp op) { b.LineD(x0, y0, x1, y1, op); });
}

}  // namespace

TEST(YBitmapLineAA, EachStepSplits255BetweenThePixelAndItsNeighbour)
{
    // The line descends 2 rows in 5 columns, so at x = 1 it is at y = 0.4: row 0 gets 255 * 0.6 =
    // 153 and row 1 the other 102. The nearer row comes first, which is why row 1 leads at x = 2
    // (y = 0.8). A point exactly on a row has no neighbour.
    const Plots expected = {Covered(0, 0, 255), Covered(1, 0, 153), Covered(1, 1, 102),
                            Covered(2, 1, 204), Covered(2, 0, 51),  Covered(3, 1, 204),
                            Covered(3, 2, 51),  Covered(4, 2, 153), Covered(4, 1, 102),
                            Covered(5, 2, 255)};
    EXPECT_EQ(LineAA(0, 0, 5, 2), expected);
    // Drawn from the left end whichever end comes first.
    EXPECT_EQ(LineAA(5, 2, 0, 0), expected);
}

TEST(YBitmapLineAA, DiagonalAndAxisLinesHaveNoNeighbours)
{
    struct Case {
        int x0, y0, x1, y1;
        Plots expected;
    };
    const Case cases[] = {
        {0,
         0,
         3,
         3,
         {Covered(0, 0, 255), Covered(1, 1, 255), Covered(2, 2, 255), Covered(3, 3, 255)}},
        {3,
         0,
         0,
         3,
         {Covered(0, 3, 255), Covered(1, 2, 255), Covered(2, 1, 255), Covered(3, 0, 255)}},
        {4,
         7,
         1,
         7,
         {Covered(1, 7, 255), Covered(2, 7, 255), Covered(3, 7, 255), Covered(4, 7, 255)}},
        // A vertical line starts at the first point passed.
        {2, 9, 2, 7, {Covered(2, 9, 255), Covered(2, 8, 255), Covered(2, 7, 255)}},
        {6, 6, 6, 6, {Covered(6, 6, 255)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineAA(c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << ' ' << c.y0 << ' ' << c.x1 << ' ' << c.y1;
}

TEST(YBitmapLineAA, ClippingKeepsTheSegmentInsideWithItsOwnCoverages)
{
    // The exact line crosses x = 0 at y = 4.32 and x = 9 at y = 6.68. The clipper rounds these to
    // (0, 4) and (9, 7), and the coverages follow that new segment: it moves 1 row in 3 columns,
    // so x = 1 splits into 170 and 85.
    const Plots expected = {
        Covered(0, 4, 255), Covered(1, 4, 170), Covered(1, 5, 85),  Covered(2, 5, 170),
        Covered(2, 4, 85),  Covered(3, 5, 255), Covered(4, 5, 170), Covered(4, 6, 85),
        Covered(5, 6, 170), Covered(5, 5, 85),  Covered(6, 6, 255), Covered(7, 6, 170),
        Covered(7, 7, 85),  Covered(8, 7, 170), Covered(8, 6, 85),  Covered(9, 7, 255)};
    EXPECT_EQ(LineAA(-5, 3, 14, 8, {0, 0, 9, 9}), expected);

    EXPECT_TRUE(LineAA(-5, -1, 20, -1).empty());
    EXPECT_TRUE(LineAA(-5, -30, -1, 50).empty());
    EXPECT_TRUE(LineAA(0, 0, 5, 2, {3, 3, 2, 2}).empty());
}

TEST(YBitmapLineAA, EndPointsFarOutsideClipExactlyAndQuickly)
{
    // Beyond 46340 apart the differences' products leave 32 bits.
    YPoint p0{-1000000000, -1000000000}, p1{1000000000, 1000000000};
    ASSERT_TRUE(YClipLine({0, 0, 99, 99}, p0, p1));
    EXPECT_EQ(p0, (YPoint{0, 0}));
    EXPECT_EQ(p1, (YPoint{99, 99}));
    // The line passes x = 0 at y = 0.5 and x = 99 just beyond 0.5, so rows 0 and 1 depend on an
    // exact crossing. The ends also come back ordered from left to right.
    p0 = {1000000000, 1}, p1 = {-1000000000, 0};
    ASSERT_TRUE(YClipLine({0, 0, 99, 99}, p0, p1));
    EXPECT_EQ(p0, (YPoint{0, 0}));
    EXPECT_EQ(p1, (YPoint{99, 1}));
    // x + y = 98 all along.
    p0 = {INT_MIN + 99, INT_MAX}, p1 = {INT_MAX, INT_MIN + 99};
    ASSERT_TRUE(YClipLine({0, 0, 99, 99}, p0, p1));
    EXPECT_EQ(p0, (YPoint{0, 98}));
    EXPECT_EQ(p1, (YPoint{98, 0}));

    for (auto [x0, y0, x1, y1] :
         {std::array{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, std::array{INT_MAX, 50, INT_MIN, 51},
          std::array{50, INT_MIN, 51, INT_MAX}, std::array{-1000000000, 99, 1000000000, 0}}) {
        Plots plots = LineAA(x0, y0, x1, y1);
        EXPECT_FALSE(plots.empty());
        // A line covers at most two pixels per column, or per row when steep, so 100 steps allow
        // 200 calls.
        EXPECT_LE(plots.size(), 200u);
        EXPECT_EQ(Inside(plots, {0, 0, 99, 99}).size(), plots.size());
    }
}

TEST(YBitmapLineAA, CheckerOperatorAlternatesAlongARow)
{
    YBitmap bitmap = MakeBitmap(8, 2, [](int, int) { return Grey(100); });
    bitmap.LineAA(0, 0, 7, 0, YCheckerPixelOp{Grey(0), Grey(255)});
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(bitmap.GetColor(x, 0), Grey(x % 2 ? 254 : 0)) << x;
        EXPECT_EQ(bitmap.GetColor(x, 1), Grey(100)) << x;
    }
}

// Samples lie one unit of length apart, as many as the whole part of the length plus one. The
// second sample of the first line is near (1.95, 1.32), so pixel (2, 1) gets about 0.95 * 0.68 *
// 255 = 165 and its three neighbours smaller shares.
TEST(YBitmapLineD, SamplesSpreadOverTwoByTwoPixels)
{
    // Length sqrt(10): four samples; the end point itself is not one.
    EXPECT_EQ(LineD(1, 1, 4, 2),
              (Plots{Covered(1, 1, 255), Covered(2, 2, 75), Covered(2, 1, 165), Covered(1, 2, 4),
                     Covered(1, 1, 10), Covered(3, 2, 144), Covered(3, 1, 84), Covered(2, 2, 17),
                     Covered(2, 1, 10), Covered(4, 2, 203), Covered(4, 1, 11), Covered(3, 2, 38),
                     Covered(3, 1, 2)}));
    EXPECT_EQ(LineD(2, 2, 2, 4),
              (Plots{Covered(2, 2, 255), Covered(2, 3, 255), Covered(2, 4, 255)}));
    EXPECT_EQ(LineD(2.5, 2, 2.5, 3), (Plots{Covered(3, 2, 127), Covered(2, 2, 128),
                                            Covered(3, 3, 127), Covered(2, 3, 128)}));
    EXPECT_EQ(LineD(7, 7, 7, 7), (Plots{Covered(7, 7, 255)}));
}

TEST(YBitmapLineD, NearlyVerticalLinesWalkDownFromTheUpperEnd)
{
    Plots plots = LineD(10, 1000, 10.9, 0, 20, 1010);
    ASSERT_GE(plots.size(), 2u);
    // The call starts at the lower end, y = 1000, but the first sample is the upper one at x =
    // 10.9: column 11 gets 0.9 * 255 = 229 and column 10 the remaining 26.
    EXPECT_EQ(plots[0], Covered(11, 0, 229));
    EXPECT_EQ(plots[1], Covered(10, 0, 26));
    // One sample per row down to y = 1000, its x falling towards 10.
    int lowest = 0;
    for (const Plot& p : plots) {
        EXPECT_TRUE(p.x == 10 || p.x == 11) << p.x;
        lowest = std::max(lowest, p.y);
    }
    EXPECT_EQ(lowest, 1000);
    EXPECT_EQ(plots.back().x, 10);
}

TEST(YBitmapLineD, ClippedEndPointsStayFractional)
{
    YBitmap bitmap(20, 20, false);
    bitmap.SetClipRect({0, 0, 9, 9});
    YPointD p0{-5, 3}, p1{14, 8};
    ASSERT_TRUE(bitmap.ClipLineD(p0, p1));
    // x = 0 lies 5 of 19 columns along a line that moves 5 rows, so y is 3 + 25 / 19 = 82 / 19.
    // The integer clipper rounds the same crossing to 4.
    EXPECT_DOUBLE_EQ(p0.x, 0);
    EXPECT_DOUBLE_EQ(p0.y, 82.0 / 19);
    EXPECT_DOUBLE_EQ(p1.x, 9);
    EXPECT_DOUBLE_EQ(p1.y, 127.0 / 19);

    // Unlike the integer clipper, a single column or row accepts nothing.
    for (YRect clip : {YRect{4, 0, 4, 19}, YRect{0, 4, 19, 4}, YRect{5, 5, 4, 4}})
        EXPECT_TRUE(Recorded(20, 20, clip,
                             [](YBitmap& b, RecordingOp op) {
                                 b.LineD(0.5, 0.5, 18.5, 17.5, op);
                                 b.LineD(4, 0, 4, 19, op);
                             })
                        .empty())
            << clip.left << ' ' << clip.top << ' ' << clip.right << ' ' << clip.bottom;
}

TEST(YBitmapLineD, NonFiniteOrHugeEndPointsDrawNothingOrStayInside)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(LineD(nan, 1, 5, 5).empty());
    EXPECT_TRUE(LineD(1, 1, 5, nan).empty());
    EXPECT_TRUE(LineD(-inf, 3, inf, 3).empty());
    EXPECT_TRUE(LineD(1, 1, 1, inf).empty());
    // The squared length of the first and last of these lines overflows a double, so it cannot be
    // taken before clipping. Drawing nothing passes too; the bound allows four pixels for each of
    // 300 samples, about twice the clip's diagonal.
    for (auto [x0, y0, x1, y1] :
         {std::array{-1e300, -1e300, 1e300, 1e300}, std::array{-1e18, 50.5, 1e18, 50.25},
          std::array{3.0, -1e200, 4.0, 1e200}}) {
        Plots plots = LineD(x0, y0, x1, y1);
        EXPECT_LE(plots.size(), 4 * 300u);
        EXPECT_EQ(Inside(plots, {0, 0, 99, 99}).size(), plots.size());
    }
}

TEST(YBitmapLineToD, MovesTheCurrentPointUnlessTheMoveIsBelow1e50)
{
    YBitmap bitmap(10, 10, false);
    Plots plots;
    RecordingOp op{&plots};
    bitmap.currentXD = 2;
    bitmap.currentYD = 2;
    // A move this short draws nothing and leaves the current point, although LineD from a point to
    // itself draws one pixel.
    bitmap.LineToD({2 + 1e-51, 2 - 1e-51}, op);
    EXPECT_TRUE(plots.empty());
    EXPECT_EQ(bitmap.currentXD, 2);
    EXPECT_EQ(bitmap.currentYD, 2);

    bitmap.LineToD({2, 4}, op);
    EXPECT_EQ(plots, (Plots{Covered(2, 2, 255), Covered(2, 3, 255), Covered(2, 4, 255)}));
    EXPECT_EQ(bitmap.currentYD, 4);

    // Moved also where nothing is visible.
    plots.clear();
    bitmap.currentXD = -50;
    bitmap.LineToD({-40, 1e9}, op);
    EXPECT_EQ(bitmap.currentXD, -40);
    EXPECT_EQ(bitmap.currentYD, 1e9);
    // A NaN target is stored as well, and plots, not cleared since the line before, has to be
    // empty for both calls.
    bitmap.LineToD({std::nan(""), 3}, op);
    EXPECT_TRUE(plots.empty());
    EXPECT_TRUE(std::isnan(bitmap.currentXD));
    EXPECT_EQ(bitmap.currentYD, 3);
}
