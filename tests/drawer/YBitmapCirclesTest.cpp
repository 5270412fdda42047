/*
 * Checks circle outlines and filled discs by the coverage each pixel receives. Outline and Disc
 * draw around the centre of a small bitmap with a recording operator, ByPixel turns the list of
 * plots into a map, and At and CircleRow read that map by offset from the centre. Small radii are
 * compared with fixed values, clipped drawings with the restricted unclipped ones, and last come
 * radii and centres at the ends of the integer range.
 */
#include "drawer/YBitmapCircles.h"
#include "tests/drawer/YShapeTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

using Plots = std::vector<Plot>;

constexpr int kCircleSize = 41;
constexpr int kCentre = 20;

// Keeps the plots as a list in drawing order, so that pixels drawn twice and the order itself can
// be checked.
Plots Outline(int r, const YRect& clip = {0, 0, kCircleSize - 1, kCircleSize - 1})
{
    return Recorded(kCircleSize, kCircleSize, clip,
                    [&](YBitmap& b, RecordingOp op) { b.Circle(kCentre, kCentre, r, op); });
}

Plots Disc(int r, const YRect& clip = {0, 0, kCircleSize - 1, kCircleSize - 1})
{
    return Recorded(kCircleSize, kCircleSize, clip,
                    [&](YBitmap& b, RecordingOp op) { b.FillCircle(kCentre, kCentre, r, op); });
}

// The coverage at an offset from the centre.
int At(const CoverageMap& map, int dx, int dy)
{
    // -1 stands for a pixel that was not drawn, which differs from one drawn with coverage 0.
    return CoverageOf(map, kCentre + dx, kCentre + dy);
}

// The coverages of row dy over the offsets dx = from .. to.
std::vector<int> CircleRow(const CoverageMap& map, int dy, int from, int to)
{
    std::vector<int> row;
    for (int dx = from; dx <= to; ++dx)
        row.push_back(At(map, dx, dy));
    return row;
}

struct Offset {
    int dx, dy, coverage;
};

}  // namespace

TEST(YBitmapCircle, OctantOfRadius10AndItsMirrorImages)
{
    // The two pixels of a column share 255 by where the arc passes between them: at dx = 1 it is
    // at height sqrt(99) = 9.95, so row 10 gets 0.95 * 255 = 242 and row 9 the other 13. At dx = 6
    // the height is exactly 8, so row 9 gets 0.
    const Offset octant[] = {{0, 10, 255}, {1, 10, 242}, {1, 9, 13},  {2, 10, 203}, {2, 9, 52},
                             {3, 10, 137}, {3, 9, 118},  {4, 10, 42}, {4, 9, 213},  {5, 9, 168},
                             {5, 8, 87},   {6, 9, 0},    {6, 8, 255}, {7, 8, 36},   {7, 7, 219}};
    Plots plots = Outline(10);
    CoverageMap map = ByPixel(plots);
    for (const Offset& o : octant)
        for (int sx : {1, -1})
            for (int sy : {1, -1}) {
                EXPECT_EQ(At(map, sx * o.dx, sy * o.dy), o.coverage) << o.dx << ", " << o.dy;
                EXPECT_EQ(At(map, sy * o.dy, sx * o.dx), o.coverage) << o.dy << ", " << o.dx;
            }
    // Nothing else, and no pixel twice: 4 axis, 4 diagonal and 13 x 8 octant pixels.
    EXPECT_EQ(plots.size(), 112u);
    EXPECT_EQ(map.size(), 112u);
}

TEST(YBitmapCircle, SmallRadii)
{
    CoverageMap one = ByPixel(Outline(1));
    // The corners count among the eight, drawn with coverage 0.
    EXPECT_EQ(one.size(), 8u);
    for (int s : {1, -1}) {
        EXPECT_EQ(At(one, 0, s), 255);
        EXPECT_EQ(At(one, s, 0), 255);
        EXPECT_EQ(At(one, s, s), 0);
        EXPECT_EQ(At(one, s, -s), 0);
    }
    // The four axis pixels of radius 0 are all the centre.
    EXPECT_EQ(Outline(0), Plots(4, Covered(kCentre, kCentre, 255)));
    // The 3-4-5 point lies exactly on a pixel.
    CoverageMap five = ByPixel(Outline(5));
    EXPECT_EQ(At(five, 3, 5), 0);
    EXPECT_EQ(At(five, 3, 4), 255);
    EXPECT_EQ(At(five, 4, 4), 0);
}

TEST(YBitmapFillCircle, EdgePixelsAreWeightedByTheirDistance)
{
    CoverageMap one = ByPixel(Disc(1));
    EXPECT_EQ(one.size(), 9u);
    // The drawn edge pixels fit (r + 1 - distance) * 255 with the fraction dropped: a corner at
    // distance 1.414 gets 0.586 * 255 = 149.
    EXPECT_EQ(CircleRow(one, -1, -1, 1), (std::vector<int>{149, 255, 149}));
    EXPECT_EQ(CircleRow(one, 0, -1, 1), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(CircleRow(one, 1, -1, 1), (std::vector<int>{149, 255, 149}));

    CoverageMap three = ByPixel(Disc(3));
    for (int s : {1, -1}) {
        EXPECT_EQ(CircleRow(three, 3 * s, -3, 3),
                  (std::vector<int>{-1, 100, 213, 255, 213, 100, -1}));
        EXPECT_EQ(CircleRow(three, 2 * s, -3, 3),
                  (std::vector<int>{100, 255, 255, 255, 255, 255, 100}));
        EXPECT_EQ(CircleRow(three, s, -4, 4),
                  (std::vector<int>{-1, 213, 255, 255, 255, 255, 255, 213, -1}));
    }
    EXPECT_EQ(CircleRow(three, 0, -4, 4),
              (std::vector<int>{-1, 255, 255, 255, 255, 255, 255, 255, -1}));
    EXPECT_EQ(three.size(), 45u);

    CoverageMap ten = ByPixel(Disc(10));
    EXPECT_EQ(CircleRow(ten, -10, -4, 4),
              (std::vector<int>{-1, 142, 204, 242, 255, 242, 204, 142, -1}));
    EXPECT_EQ(CircleRow(ten, -9, -6, 6),
              (std::vector<int>{-1, 179, 255, 255, 255, 255, 255, 255, 255, 255, 255, 179, -1}));
}

TEST(YBitmapCircle, ClippedDrawingIsTheUnclippedOneRestricted)
{
    const YRect clips[] = {{20, 0, 40, 40}, {0, 0, 40, 18},   {13, 11, 27, 29}, {0, 24, 40, 40},
                           {5, 5, 17, 35},  {20, 20, 20, 20}, {0, 0, 40, 10}};
    for (int r : {1, 2, 3, 5, 7, 10, 13, 19}) {
        Plots outline = Outline(r), disc = Disc(r);
        for (const YRect& clip : clips) {
            std::string where = "r " + std::to_string(r) + ", clip " + std::to_string(clip.left) +
                                ' ' + std::to_string(clip.top) + ' ' + std::to_string(clip.right) +
                                ' ' + std::to_string(clip.bottom);
            // Outlines must agree plot by plot, order included; discs are compared by pixel, so
            // their order may differ under a clip.
            EXPECT_EQ(Outline(r, clip), Inside(outline, clip)) << where;
            EXPECT_EQ(ByPixel(Disc(r, clip)), ByPixel(Inside(disc, clip))) << where;
        }
    }
}

TEST(YBitmapCircle, NegativeOrMissingCirclesDrawNothingAndHugeOnesStayQuick)
{
    EXPECT_TRUE(Outline(-1).empty());
    EXPECT_TRUE(Disc(-3).empty());
    EXPECT_TRUE(Outline(INT_MIN).empty());
    // The bounding square misses the clip.
    EXPECT_TRUE(Outline(5, {26, 0, 40, 40}).empty());
    // Radius 5 reaches from 15 to 25, so the clips starting at column 26 and ending at row 14 each
    // miss it by one pixel.
    EXPECT_TRUE(Disc(5, {0, 0, 40, 14}).empty());

    // The centre far away, the arc crossing a small clip: only the columns that reach it are
    // visited.
    for (int r : {1000000000, INT_MAX}) {
        Plots outline = Recorded(100, 100, [&](YBitmap& b, RecordingOp op) {
            b.Circle(50, 50 - r, r, op);
            // INT_MIN + 50 + INT_MAX = 49, so the rightmost point of this circle lies at column
            // 49, inside the bitmap.
            b.Circle(INT_MIN + 50, -5, INT_MAX, op);
        });
        EXPECT_FALSE(outline.empty());
        EXPECT_LE(outline.size(), 1000u);
        EXPECT_EQ(Inside(outline, {0, 0, 99, 99}).size(), outline.size());
        Plots disc = Recorded(100, 100, [&](YBitmap& b, RecordingOp op) {
            b.FillCircle(50, 50 - r, r, op);
            // Centre plus radius exceeds an int here, and the disc is too far away to reach the
            // bitmap.
            b.FillCircle(INT_MAX, INT_MAX, r, op);
        });
        // Two discs can cover the 100 x 100 pixels once each, hence 20000.
        EXPECT_LE(disc.size(), 20000u);
        EXPECT_EQ(Inside(disc, {0, 0, 99, 99}).size(), disc.size());
    }
}
