/*
 * Checks rectangles, sizes, a 2D vector, a row array and a multiply-divide against small tables of
 * inputs with worked results. Rectangles use whole coordinates and include their right and bottom
 * edges, so {0, 0, 9, 9} is ten units wide. The tests share no data, just the stream operator that
 * prints a rectangle when a check fails.
 */
#include "core/YArray2D.h"
#include "core/YMulDiv.h"
#include "core/YRect.h"
#include "core/YSize.h"
#include "core/YVector2D.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

// Global, so that gtest's messages find it beside YRect.
static std::ostream& operator<<(std::ostream& out, const YRect& r)
{
    return out << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

TEST(YRect, IntersectionMayBeEmpty)
{
    struct Case { YRect a, b, expected; bool empty; };
    for (const Case& c : {
             Case{{0, 0, 9, 9}, {10, 0, 19, 9}, {10, 0, 9, 9}, true},
             Case{{0, 0, 9, 9}, {9, 9, 19, 19}, {9, 9, 9, 9}, false},
             Case{{0, 0, 9, 9}, {2, 3, 4, 5}, {2, 3, 4, 5}, false},
             Case{{-5, -5, 5, 5}, {0, -10, 20, 0}, {0, -5, 5, 0}, false},
             Case{{0, 0, 9, 9}, {}, {0, 0, -1, -1}, true},
         }) {
        // The overlap has the larger left and top and the smaller right and bottom: 0..9 and
        // 10..19 give left 10 and right 9. Right below left marks it as empty, while the shared
        // corner 9, 9 still counts as one unit.
        YRect r = YRect::Intersect(c.a, c.b);
        EXPECT_EQ(r, c.expected) << c.a << " and " << c.b;
        EXPECT_EQ(r.IsEmpty(), c.empty) << r;
    }
    EXPECT_TRUE(YRect().IsEmpty());
}

TEST(YRect, ContainsItsEdges)
{
    YRect r{0, 0, 9, 9};
    struct Case { int x, y; bool inside; };
    for (Case c : {Case{0, 0, true}, {9, 9, true}, {0, 9, true}, {9, 0, true}, {5, 5, true},
                   {10, 5, false}, {-1, 5, false}, {5, 10, false}, {5, -1, false}})
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    EXPECT_FALSE(YRect().Contains(0, 0));
}

TEST(YSize, FitIntoKeepsTheProportion)
{
    struct Case { YSize size; int wb, hb; YSize expected; };
    for (const Case& c : {
             Case{{200, 100}, 50, 50, {50, 25}},
             Case{{100, 200}, 50, 50, {25, 50}},
             Case{{10, 10}, 50, 30, {30, 30}},       // grows to fit
             Case{{3, 2}, 100, 100, {100, 66}},      // truncated toward zero
             Case{{0, 100}, 50, 50, {0, 100}},
             Case{{100, 0}, 50, 50, {100, 0}},
             Case{{200, 100}, 0, 50, {200, 100}},
             Case{{200, 100}, 50, -1, {200, 100}},
         }) {
        // The tighter side sets the scale: 200 x 100 into 50 x 50 is limited by the width, so the
        // height becomes 100 * 50 / 200 = 25. A zero side, or a box side of zero or less, gives no
        // usable scale and leaves the size as it was.
        YSize fitted = c.size.FitInto(c.wb, c.hb);
        EXPECT_EQ(fitted.width, c.expected.width) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(fitted.height, c.expected.height) << c.size.width << "x" << c.size.height;
    }
}

TEST(YVector2D, NormalizeLeavesTheZeroVector)
{
    YVector2D v = YVector2D{3, 4}.Normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    // The length is 0 here, and dividing by it would give NaN instead of zeros.
    YVector2D zero = YVector2D{}.Normalize();
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
}

TEST(YArray2D, RowsAreSeparateBlocksFreedTogether)
{
    YArray2D<int> cells;
    cells.Allocate(3, 2);
    EXPECT_EQ(cells.GetColumns(), 3);
    EXPECT_EQ(cells.GetRows(), 2);
    // The row comes first, then the column, so this is the last cell of 3 columns by 2 rows. Fresh
    // cells read 0.
    EXPECT_EQ(cells[1][2], 0);
    cells[1][2] = 7;
    cells[0][0] = 1;
    EXPECT_EQ(cells[1][2], 7);
    cells.Free();
    EXPECT_EQ(cells.GetColumns(), 0);
    EXPECT_EQ(cells.GetRows(), 0);
}

TEST(YMulDiv, ExactBeyondSixtyFourBitProductsAndClampedBeyondTheRange)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t a, b, c, expected;
    } cases[] = {
        {7, 3, 2, 10},         // truncated
        {-7, 3, 2, -10},       // toward zero
        {max, 3, 3, max},      // the product needs more than 64 bits, the quotient does not
        {max, 4, 2, max},      // clamped
        {min, 4, 2, min},
        {5, 9, 0, 0},          // a ratio sum of 0 shares nothing
    };
    // Twice max does not fit in the result, so max * 4 / 2 stops at max, and the same holds for
    // min.
    for (const auto& c : cases)
        EXPECT_EQ(YMulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}
