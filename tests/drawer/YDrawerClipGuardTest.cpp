/*
 * Checks that YDrawerClipGuard replaces or narrows a drawer's clip for one scope and puts the
 * earlier clip back at its end, even when an exception leaves the scope. Results are read from the
 * drawer's clip and from the pixels of the bitmap beneath.
 */
#include "drawer/YDrawerClipGuard.h"
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <gtest/gtest.h>

TEST(YDrawerClipGuard, IntersectingWithARectangleOutsideTheClipDrawsNothing)
{
    YBitmap bitmap(100, 100, false);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.SetClipRect({10, 10, 49, 49});
    {
        YDrawerClipGuard guard(drawer, {60, 60, 80, 80}, true);
        EXPECT_TRUE(drawer.GetClipRect().IsEmpty());
        // The points come from the former clip and from the guard's rectangle, as an empty
        // intersection must fall back to neither.
        for (YPoint p : {YPoint{10, 10}, YPoint{49, 49}, YPoint{60, 60}, YPoint{70, 70}})
            drawer.SetPixel(p, {1, 1, 1, 1});
    }
    EXPECT_EQ(drawer.GetClipRect(), (YRect{10, 10, 49, 49}));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(bitmap.GetColor(x, y), (YColor{0, 0, 0, 0})) << x << ", " << y;
}

TEST(YDrawerClipGuard, SetsOrIntersectsAndRestoresAlsoOnAnException)
{
    struct Case { YRect clip; bool intersect; YRect inside; };
    // The first two cases share a rectangle: set, it is cut to the 100 by 100 bitmap and ends at
    // 99; intersected, it is also cut to the current 10 to 49.
    for (Case c : {Case{{30, 0, 200, 20}, false, {30, 0, 99, 20}},
                   Case{{30, 0, 200, 20}, true, {30, 10, 49, 20}},
                   Case{{0, 0, -1, -1}, false, {0, 0, -1, -1}}}) {
        YBitmap bitmap(100, 100, false);
        YDrawerToYBitmap drawer(&bitmap);
        drawer.SetClipRect({10, 10, 49, 49});
        EXPECT_THROW(
            {
                YDrawerClipGuard guard(drawer, c.clip, c.intersect);
                EXPECT_EQ(drawer.GetClipRect(), c.inside);
                throw YException("drawing failed");
            },
            YException);
        EXPECT_EQ(drawer.GetClipRect(), (YRect{10, 10, 49, 49}));
    }
}
