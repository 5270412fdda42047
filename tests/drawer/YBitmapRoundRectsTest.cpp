/*
 * Draws outlines and fills of rounded rectangles and checks which pixels the operator gets and at
 * what coverage. RoundRectOutline and RoundRectFill record the calls on a square bitmap; ByPixel
 * then groups them by pixel, so a pixel drawn twice shows as a longer coverage list and a smaller
 * map. CoverageOf reads that map and gives -1 for a pixel not visited, which differs from a visit
 * at coverage 0. Exact numbers are tested on small shapes, symmetry, clipping and cost on larger
 * ones.
 */
#include "drawer/YBitmapRoundRects.h"
#include "tests/drawer/YShapeTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

using Plots = std::vector<Plot>;

constexpr int kRoundRectSize = 40;

Plots RoundRectOutline(YRect rect, int r,
                       const YRect& clip = {0, 0, kRoundRectSize - 1, kRoundRectSize - 1})
{
    return Recorded(kRoundRectSize, kRoundRectSize, clip, [&](YBitmap& b, RecordingOp op) {
        b.RoundRectangle(rect.left, rect.top, rect.right, rect.bottom, r, op);
    });
}

Plots RoundRectFill(YRect rect, int r,
                    const YRect& clip = {0, 0, kRoundRectSize - 1, kRoundRectSize - 1})
{
    return Recorded(kRoundRectSize, kRoundRectSize, clip, [&](YBitmap& b, RecordingOp op) {
        b.FillRoundRectangle(rect.left, rect.top, rect.right, rect.bottom, r, op);
    });
}

std::vector<int> RoundRectRow(const CoverageMap& map, int y, int from, int to)
{
    std::vector<int> row;
    for (int x = from; x <= to; ++x)
        row.push_back(CoverageOf(map, x, y));
    return row;
}

std::vector<int> Column(const CoverageMap& map, int x, int from, int to)
{
    std::vector<int> column;
    for (int y = from; y <= to; ++y)
        column.push_back(CoverageOf(map, x, y));
    return column;
}

// A coverage of -1 means that the operator must not reach the pixel.
struct Pixel {
    int x, y, coverage;
};

}  // namespace

TEST(YBitmapRoundRectangle, CornerArcsShareTheirCoverageBetweenTwoPixels)
{
    // One column from the arc's centre the circle of radius 2 is sqrt(3) = 1.73 rows away. Row
    // offset 2 gets 0.73 * 255 = 186 and offset 1 the other 69. Near the ends of the arc rows and
    // columns swap roles, so (0, 1) matches (1, 0).
    CoverageMap small = ByPixel(RoundRectOutline({0, 0, 6, 6}, 2));
    const Pixel smallPixels[] = {{1, 0, 186}, {0, 1, 186}, {5, 0, 186}, {6, 1, 186},
                                 {0, 5, 186}, {1, 6, 186}, {6, 5, 186}, {5, 6, 186},
                                 {1, 1, 69},  {5, 1, 69},  {1, 5, 69},  {5, 5, 69},
                                 {0, 0, -1},  {6, 0, -1},  {0, 6, -1},  {6, 6, -1}};
    for (const Pixel& p : smallPixels)
        EXPECT_EQ(CoverageOf(small, p.x, p.y), p.coverage) << p.x << ", " << p.y;
    for (int i = 2; i <= 4; ++i)
        for (auto [x, y] : {std::pair{i, 0}, std::pair{0, i}, std::pair{i, 6}, std::pair{6, i}})
            EXPECT_EQ(CoverageOf(small, x, y), 255) << x << ", " << y;
    // Three full pixels on each of the 4 sides and three pixels on each of the 4 corner arcs make
    // 24.
    EXPECT_EQ(small.size(), 24u);

    // With radius 3 the row offsets are sqrt(8) = 2.83 and sqrt(5) = 2.24, which give 211 and 60
    // in the outer row and 44 and 195 in the next.
    CoverageMap wide = ByPixel(RoundRectOutline({0, 0, 8, 6}, 3));
    EXPECT_EQ(RoundRectRow(wide, 0, 1, 7), (std::vector<int>{60, 211, 255, 255, 255, 211, 60}));
    EXPECT_EQ(RoundRectRow(wide, 1, 1, 7), (std::vector<int>{195, 44, -1, -1, -1, 44, 195}));
    EXPECT_EQ(Column(wide, 0, 2, 4), (std::vector<int>{211, 255, 211}));

    // At column offset 3 the circle of radius 5 passes exactly through row offset 4.
    CoverageMap round = ByPixel(RoundRectOutline({0, 0, 10, 10}, 5));
    // The exact hit puts 255 on row offset 4 and 0 on offset 5, so (2, 0) is visited at coverage
    // 0, where a pixel not visited would read -1.
    EXPECT_EQ(RoundRectRow(round, 0, 2, 8), (std::vector<int>{0, 148, 229, 255, 229, 148, 0}));
    EXPECT_EQ(CoverageOf(round, 8, 1), 255);
    EXPECT_EQ(CoverageOf(round, 9, 2), 255);
    EXPECT_EQ(CoverageOf(round, 10, 2), 0);

    // Radius 1: the corner pixels get the operator at coverage 0.
    CoverageMap one = ByPixel(RoundRectOutline({0, 0, 4, 4}, 1));
    EXPECT_EQ(RoundRectRow(one, 0, 0, 4), (std::vector<int>{0, 255, 255, 255, 0}));
    EXPECT_EQ(Column(one, 4, 0, 4), (std::vector<int>{0, 255, 255, 255, 0}));
    YBitmap bitmap = MakeBitmap(5, 5, [](int, int) { return Grey(200); });
    // Coverage 0 is not without effect: Copy stores the colour with alpha 0 in the corner.
    bitmap.RoundRectangle(0, 0, 4, 4, 1, YPixelOp<YColorOp::Copy>{RGB(10, 20, 30)});
    EXPECT_EQ(bitmap.GetColor(0, 0), RGB(10, 20, 30, 0));
    EXPECT_EQ(bitmap.GetColor(2, 0), RGB(10, 20, 30, 255));
    EXPECT_EQ(bitmap.GetColor(2, 2), Grey(200));
}

TEST(YBitmapFillRoundRectangle, CornerRowsWeightTheirOutermostPixels)
{
    CoverageMap small = ByPixel(RoundRectFill({0, 0, 6, 6}, 2));
    EXPECT_EQ(small.size(), 49u);
    for (int x = 0; x <= 6; ++x)
        for (int y = 0; y <= 6; ++y) {
            bool corner = (x == 0 || x == 6) && (y == 0 || y == 6);
            // The comparison != binds tighter than &&, so beside means exactly one coordinate on
            // the border and the other one step from a corner, eight pixels in all.
            bool beside =
                (x == 0 || x == 6) != (y == 0 || y == 6) && (x == 1 || x == 5 || y == 1 || y == 5);
            EXPECT_EQ(CoverageOf(small, x, y), corner ? 43 : beside ? 194 : 255) << x << ", " << y;
        }

    CoverageMap one = ByPixel(RoundRectFill({0, 0, 4, 4}, 1));
    EXPECT_EQ(RoundRectRow(one, 0, 0, 4), (std::vector<int>{149, 255, 255, 255, 149}));
    EXPECT_EQ(RoundRectRow(one, 2, 0, 4), (std::vector<int>{255, 255, 255, 255, 255}));
    EXPECT_EQ(RoundRectRow(one, 4, 0, 4), (std::vector<int>{149, 255, 255, 255, 149}));

    CoverageMap round = ByPixel(RoundRectFill({0, 0, 10, 10}, 5));
    EXPECT_EQ(RoundRectRow(round, 0, 1, 9),
              (std::vector<int>{-1, 43, 156, 229, 255, 229, 156, 43, -1}));
    EXPECT_EQ(RoundRectRow(round, 1, 0, 10),
              (std::vector<int>{-1, 87, 255, 255, 255, 255, 255, 255, 255, 87, -1}));
    EXPECT_EQ(CoverageOf(round, 0, 2), 43);
    EXPECT_EQ(CoverageOf(round, 10, 2), 43);
}

TEST(YBitmapRoundRectangle, RadiusIsLimitedToHalfTheSmallerSide)
{
    // The limit is (4 - 0) / 2 = 2. The fill with radius 1 has to differ, or the fills would also
    // compare equal with a radius that is ignored.
    EXPECT_EQ(ByPixel(RoundRectOutline({0, 0, 20, 4}, 10)),
              ByPixel(RoundRectOutline({0, 0, 20, 4}, 2)));
    EXPECT_EQ(ByPixel(RoundRectFill({0, 0, 20, 4}, 10)), ByPixel(RoundRectFill({0, 0, 20, 4}, 2)));
    EXPECT_NE(ByPixel(RoundRectFill({0, 0, 20, 4}, 1)), ByPixel(RoundRectFill({0, 0, 20, 4}, 2)));

    // One or two pixels across: radius 0, every pixel of the rectangle or its border once.
    for (YRect rect : {YRect{3, 3, 3, 9}, YRect{3, 3, 4, 9}, YRect{3, 3, 9, 3}, YRect{3, 3, 9, 4},
                       YRect{5, 5, 5, 5}}) {
        CoverageMap outline = ByPixel(RoundRectOutline(rect, 7));
        CoverageMap filled = ByPixel(RoundRectFill(rect, 7));
        // At most two pixels across, the border is the whole rectangle, so outline and fill have
        // the same count and the same full coverage.
        int area = (rect.right - rect.left + 1) * (rect.bottom - rect.top + 1);
        EXPECT_EQ(int(outline.size()), area);
        EXPECT_EQ(int(filled.size()), area);
        for (const auto& [pixel, coverages] : filled) {
            EXPECT_EQ(coverages, std::vector<int>{255});
            EXPECT_EQ(outline.at(pixel), std::vector<int>{255});
        }
    }
    // A negative radius draws square corners; a reversed rectangle nothing.
    CoverageMap square = ByPixel(RoundRectOutline({2, 2, 8, 6}, -4));
    // The rectangle has 7 columns and 5 rows: two full rows plus two columns of the 3 rows
    // between. The fill below has 7 * 5 = 35 pixels, and its radius INT_MIN has no positive
    // counterpart in int, so it may not be negated.
    EXPECT_EQ(square.size(), 2u * 7 + 2u * 3);
    EXPECT_EQ(CoverageOf(square, 2, 2), 255);
    EXPECT_EQ(ByPixel(RoundRectFill({2, 2, 8, 6}, INT_MIN)).size(), 35u);
    EXPECT_TRUE(RoundRectOutline({8, 2, 2, 6}, 2).empty());
    EXPECT_TRUE(RoundRectOutline({2, 6, 8, 2}, 0).empty());
    EXPECT_TRUE(RoundRectFill({8, 2, 2, 6}, 2).empty());
    EXPECT_TRUE(RoundRectFill({2, 6, 8, 2}, -1).empty());
}

// For r >= 1 nothing outside the rectangle, no pixel twice, both axes of symmetry, and any clip
// gives the unclipped drawing restricted to it.
TEST(YBitmapRoundRectangle, ShapesAreSymmetricDrawnOnceAndClipByRestriction)
{
    const YRect rects[] = {{0, 0, 6, 6}, {3, 4, 30, 12}, {1, 1, 38, 38}, {5, 2, 11, 30}};
    const YRect clips[] = {
        {0, 0, 39, 6}, {4, 4, 20, 20}, {15, 0, 39, 39}, {0, 9, 9, 39}, {6, 6, 6, 6}};
    for (const YRect& rect : rects)
        for (int r : {1, 2, 3, 4, 7, 12, 100}) {
            std::string what = std::to_string(rect.left) + ' ' + std::to_string(rect.top) + ' ' +
                               std::to_string(rect.right) + ' ' + std::to_string(rect.bottom) +
                               " r " + std::to_string(r);
            for (bool fill : {false, true}) {
                Plots plots = fill ? RoundRectFill(rect, r) : RoundRectOutline(rect, r);
                CoverageMap map = ByPixel(plots);
                EXPECT_EQ(map.size(), plots.size()) << what << (fill ? " fill" : "");
                EXPECT_EQ(Inside(plots, rect).size(), plots.size()) << what;
                for (const auto& [pixel, coverages] : map) {
                    auto [x, y] = pixel;
                    // These are the mirror images: for columns 3 to 30, x = 3 maps to 33 - 3 = 30.
                    // Comparing coverages[0] is enough, since a second entry already fails the
                    // size check above.
                    int mx = rect.left + rect.right - x, my = rect.top + rect.bottom - y;
                    EXPECT_EQ(CoverageOf(map, mx, y), coverages[0])
                        << what << " at " << x << ", " << y;
                    EXPECT_EQ(CoverageOf(map, x, my), coverages[0])
                        << what << " at " << x << ", " << y;
                }
                // The lists are compared in order, so a clip may drop calls but not reorder them
                // or change a coverage.
                for (const YRect& clip : clips)
                    EXPECT_EQ(fill ? RoundRectFill(rect, r, clip) : RoundRectOutline(rect, r, clip),
                              Inside(plots, clip))
                        << what << (fill ? " fill" : "") << " clip " << clip.left << ' '
                        << clip.top;
            }
        }
}

TEST(YBitmapRoundRectangle, HugeRectanglesAndRadiiStayQuickAndInside)
{
    // Only the rows and arc columns that reach the clip are visited.
    const YRect huge[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                          {-1000000, -1000000, 1000000, 50},
                          {50, -2000000000, 2000000000, 60},
                          {-5, -5, 2000000000, 2000000000},
                          {5, INT_MAX, 5, INT_MAX},
                          {INT_MIN, 5, INT_MAX, 5},
                          {10, INT_MIN, 10, INT_MAX},
                          {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
                          {-2000000000, 0, 2000000000, 2000000000},
                          {-2000000000, -2000000000, 2000000000, 39}};
    // INT_MAX - INT_MIN does not fit an int, and a side of 4 billion pixels walked in full would
    // stall the test. The radius limit is half the smaller side, which is 0 for the one-pixel
    // lines.
    for (const YRect& rect : huge)
        for (int r : {0, 100000, 1000000000, INT_MAX}) {
            Plots outline = RoundRectOutline(rect, r), filled = RoundRectFill(rect, r);
            // The bitmap has 1600 pixels, so a fill may not exceed that; an outline crosses it in
            // a few arcs and lines and has to stay well below.
            EXPECT_LE(outline.size(), 1000u);
            EXPECT_LE(filled.size(), 40u * 40u);
            EXPECT_EQ(ByPixel(filled).size(), filled.size());
            EXPECT_EQ(ByPixel(outline).size(), outline.size());
            EXPECT_EQ(Inside(outline, {0, 0, kRoundRectSize - 1, kRoundRectSize - 1}).size(),
                      outline.size());
            EXPECT_EQ(Inside(filled, {0, 0, kRoundRectSize - 1, kRoundRectSize - 1}).size(),
                      filled.size());
        }
}
