#include "drawer/YPolygonFill.h"
#include "core/YList.h"
#include "tests/drawer/YShapeTestSupport.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

YPointList Reversed(const YPointList& points)
{
    YPointList list;
    for (int i = points.GetCount() - 1; i >= 0; --i)
        list.Add(points[i]);
    return list;
}

std::vector<Plot> Fill(const YPointList& points, const YRect& clip = {0, 0, 59, 59})
{
    return Recorded(60, 60, clip, [&](YBitmap& b, RecordingOp op) { b.FillPolygon(points, op); });
}

}  // namespace

TEST(YBitmapFillPolygon, FillsFromEachEdgeToTheNextOfTheOtherDirection)
{
    std::vector<Plot> triangle = Fill(Points({{5, 0}, {10, 10}, {0, 10}}));
    CoverageMap map = ByPixel(triangle);
    EXPECT_EQ(map.size(), triangle.size());
    for (int x = 0; x <= 10; ++x) {
        EXPECT_EQ(CoverageOf(map, x, 0), x == 5 ? 255 : -1) << x;
        EXPECT_EQ(CoverageOf(map, x, 10), 255) << x;
        EXPECT_EQ(CoverageOf(map, x, 11), -1) << x;
    }

    // Both edges and both rows included.
    std::vector<Plot> rectangle = Fill(Points({{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    EXPECT_EQ(rectangle.size(), 11u * 6u);
    EXPECT_EQ(Inside(rectangle, {0, 0, 10, 5}).size(), rectangle.size());
    EXPECT_EQ(ByPixel(rectangle).size(), rectangle.size());

    // Two points: both sides coincide with opposite directions, one pixel per row.
    std::vector<Plot> line = Fill(Points({{0, 0}, {10, 5}}));
    std::vector<Plot> expected;
    for (int y = 0; y <= 5; ++y)
        expected.push_back(Covered(2 * y, y, 255));
    EXPECT_EQ(line, expected);
}

TEST(YBitmapFillPolygon, DirectionOfTheListDoesNotMatter)
{
    const YPointList shapes[] = {
        Points({{5, 0}, {10, 10}, {0, 10}}),
        Points({{0, 0}, {10, 0}, {10, 5}, {0, 5}}),
        // An arrow: concave, with horizontal sides.
        Points({{2, 10}, {20, 10}, {20, 3}, {35, 18}, {20, 33}, {20, 26}, {2, 26}}),
        // A comb with three teeth.
        Points({{1, 40}, {1, 20}, {6, 30}, {11, 20}, {16, 30}, {21, 20}, {21, 40}}),
        Points({{30, 1}, {57, 9}, {44, 22}, {58, 40}, {31, 55}, {40, 28}}),
    };
    for (const YPointList& shape : shapes) {
        CoverageMap forward = ByPixel(Fill(shape)), backward = ByPixel(Fill(Reversed(shape)));
        EXPECT_FALSE(forward.empty());
        EXPECT_EQ(forward, backward) << shape[0].x << ", " << shape[0].y;
    }
}

TEST(YBitmapFillPolygon, ClipCutsTheSpans)
{
    const YPointList shape = Points({{-30, 5}, {-5, 5}, {-5, 20}, {-30, 20}});
    EXPECT_TRUE(Fill(shape).empty());
    EXPECT_TRUE(Fill(Points({{10, 10}, {20, 10}, {15, 20}}), {25, 0, 59, 59}).empty());
    EXPECT_TRUE(Fill(Points({{10, 10}, {20, 10}, {15, 20}}), {0, 21, 59, 59}).empty());

    // Cut at the clip's right edge.
    const YPointList wide = Points({{40, 5}, {80, 5}, {80, 8}, {40, 8}});
    std::vector<Plot> plots = Fill(wide, {0, 0, 49, 59});
    EXPECT_EQ(plots.size(), 10u * 4u);
    EXPECT_EQ(Inside(plots, {40, 5, 49, 8}).size(), plots.size());

    // Nothing for no points, one point, or only horizontal sides.
    EXPECT_TRUE(Fill(YPointList()).empty());
    EXPECT_TRUE(Fill(Points({{3, 3}})).empty());
    EXPECT_TRUE(Fill(Points({{3, 3}, {9, 3}, {20, 3}})).empty());
}

// The scan starts at the clip's top: the rows below it are those of a scan from the polygon's top,
// also where edges cross or meet.
TEST(YBitmapFillPolygon, StartingBelowTheTopGivesTheSameRows)
{
    const YPointList shapes[] = {
        // A pentagram, whose sides cross.
        Points({{30, 2}, {48, 56}, {2, 22}, {58, 22}, {12, 56}}),
        // Bow ties crossing at whole pixels, the crossing sides in the same and in opposite
        // directions.
        Points({{4, 4}, {44, 44}, {44, 4}, {4, 44}}),
        Points({{4, 4}, {44, 44}, {4, 44}, {44, 4}}),
        Points({{4, 4}, {24, 44}, {4, 44}, {24, 4}, {44, 44}, {44, 4}}),
        // Two triangles touching at a vertex, and a spike.
        Points({{10, 10}, {30, 30}, {50, 10}, {50, 50}, {30, 30}, {10, 50}}),
        Points({{20, 0}, {22, 50}, {21, 50}, {20, 20}, {19, 50}, {18, 50}}),
        // Sides that meet at one x on the first row kept in the order of the row above.
        Points({{2, 9}, {5, 5}, {11, 3}, {9, 6}, {9, 5}}),
        Points({{0, 10}, {0, 1}, {10, 7}, {0, 5}, {3, 5}}),
        Points({{4, 11}, {1, 10}, {11, 9}, {5, 0}, {9, 8}, {1, 0}}),
    };
    for (const YPointList& shape : shapes) {
        std::vector<Plot> whole = Fill(shape);
        ASSERT_FALSE(whole.empty());
        for (int top = 1; top < 58; ++top)
            EXPECT_EQ(Fill(shape, {0, top, 59, 59}), Inside(whole, {0, top, 59, 59}))
                << shape[0].x << ", " << shape[0].y << ", top " << top;
    }
}

TEST(YBitmapFillPolygon, FarCoordinatesReturnQuickly)
{
    // Top a billion rows above the clip: x on each row comes from the end points.
    std::vector<Plot> plots = Fill(Points({{30, -1000000000}, {59, 59}, {0, 59}}));
    std::vector<Plot> expected;
    for (int64_t y = 0; y < 60; ++y) {
        int64_t down = y + 1000000000, height = 1000000059;
        for (int64_t x = 30 - 30 * down / height; x <= 30 + 29 * down / height; ++x)
            expected.push_back(Covered(int32_t(x), int32_t(y), 255));
    }
    EXPECT_EQ(plots, expected);
    plots = Fill(
        Points({{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}}));
    EXPECT_EQ(plots.size(), 60u * 60u);
    // A sliver: both long sides meet x = 0 for a billion rows before the clip.
    plots = Fill(Points({{0, -1000000000}, {1, 1000000000}, {0, 1000000000}}));
    EXPECT_EQ(plots.size(), 60u);
    EXPECT_EQ(Inside(plots, {0, 0, 0, 59}).size(), 60u);
}
