#include "core/YList.h"
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

const YColor kShapeCount = TouchCounter().color;

// A zeroed bitmap: with the touch counter's colour and AddAndOverflow, B counts applications.
YBitmap ZeroedCanvas(int width = 12, int height = 8) { return YBitmap(width, height, false); }

}  // namespace

TEST(YDrawerToYBitmapLines, LineToDrawsFromTheCurrentPointAndMovesIt)
{
    YBitmap bitmap = ZeroedCanvas();
    YDrawerToYBitmap drawer(&bitmap);
    drawer.MoveTo({3, 3});
    drawer.LineTo({3, 3}, kShapeCount, YColorOp::AddAndOverflow);
    EXPECT_EQ(TouchMap(bitmap), TouchMap(ZeroedCanvas()));

    // Copy of an opaque colour writes the coverage into the alpha byte.
    drawer.MoveTo({0, 0});
    drawer.LineTo({10, 0}, RGB(9, 8, 7), YColorOp::Copy);
    for (int x = 0; x <= 10; ++x)
        EXPECT_EQ(bitmap.GetColor(x, 0), RGB(9, 8, 7)) << x;
    EXPECT_EQ(bitmap.GetColor(11, 0), YColor{});
    EXPECT_EQ(bitmap.currentX, 10);

    // Clipped away, the current point still moves to the point passed.
    drawer.LineTo({-5, 50}, kShapeCount, YColorOp::AddAndOverflow);
    EXPECT_EQ(bitmap.currentX, -5);
    EXPECT_EQ(bitmap.currentY, 50);
    drawer.LineTo({-100, -100}, kShapeCount, YColorOp::AddAndOverflow);
    EXPECT_EQ(bitmap.currentX, -100);

    // Another drawer on the same bitmap starts where the first left off.
    YBitmap shared = ZeroedCanvas();
    YDrawerToYBitmap(&shared).MoveTo({2, 5});
    YDrawerToYBitmap(&shared).LineTo({6, 5}, kShapeCount, YColorOp::AddAndOverflow);
    EXPECT_EQ(TouchMap(shared), "............\n"
                                "............\n"
                                "............\n"
                                "............\n"
                                "............\n"
                                "..11111.....\n"
                                "............\n"
                                "............\n");
}

TEST(YDrawerToYBitmapLines, PolyLineIsOpenAndSkipsRepeatedPoints)
{
    YBitmap bitmap = ZeroedCanvas();
    YDrawerToYBitmap drawer(&bitmap);
    drawer.PolyLine(Points({{0, 0}, {0, 0}, {5, 0}}), kShapeCount, YColorOp::AddAndOverflow);
    drawer.PolyLine(Points({{7, 2}, {10, 2}, {10, 5}, {7, 5}}),
                    kShapeCount, YColorOp::AddAndOverflow);
    // Inner vertices are the end of one segment and the start of the next; the figure is not
    // closed.
    EXPECT_EQ(TouchMap(bitmap), "111111......\n"
                                "............\n"
                                ".......1112.\n"
                                "..........1.\n"
                                "..........1.\n"
                                ".......1112.\n"
                                "............\n"
                                "............\n");
    EXPECT_EQ(bitmap.currentX, 7);
    EXPECT_EQ(bitmap.currentY, 5);

    // One point draws nothing but becomes the current point; no point changes nothing.
    YBitmap single = ZeroedCanvas();
    YDrawerToYBitmap other(&single);
    other.PolyLine(Points({{4, 4}}), kShapeCount, YColorOp::AddAndOverflow);
    EXPECT_EQ(single.currentX, 4);
    other.PolyLine(YPointList(), kShapeCount, YColorOp::AddAndOverflow);
    EXPECT_EQ(single.currentX, 4);
    EXPECT_EQ(single.currentY, 4);
    EXPECT_EQ(TouchMap(single), TouchMap(ZeroedCanvas()));
}

TEST(YDrawerToYBitmapLines, LineToDDrawsTheDoubleLine)
{
    YBitmap bitmap = ZeroedCanvas();
    YDrawerToYBitmap drawer(&bitmap);
    drawer.MoveToD({2.5, 2});
    drawer.LineToD({2.5, 3}, RGB(1, 2, 3), YColorOp::Copy);
    EXPECT_EQ(bitmap.GetColor(3, 2), RGB(1, 2, 3, 127));
    EXPECT_EQ(bitmap.GetColor(2, 2), RGB(1, 2, 3, 128));
    EXPECT_EQ(bitmap.GetColor(2, 3), RGB(1, 2, 3, 128));
    EXPECT_EQ(bitmap.currentXD, 2.5);
    EXPECT_EQ(bitmap.currentYD, 3);
}

// Each operation reaches the raster routine of its shape with the colour operation asked for;
// None and values beyond the last draw nothing and leave the current points alone.
TEST(YDrawerToYBitmapShapes, OperationsPickTheirRoutineOrDrawNothing)
{
    using Draw = std::function<void(YDrawerToYBitmap&, YColor, YColorOp)>;
    const Draw shapes[] = {
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) {
            d.LineTo({9, 6}, c, op);
        },
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) {
            d.LineToD({9, 6}, c, op);
        },
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) {
            d.PolyLine(Points({{1, 1}, {9, 1}, {9, 6}}), c, op);
        },
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) { d.RoundRectangle(1, 1, 10, 6, 2, c, op); },
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) {
            d.FillRoundRectangle(1, 1, 10, 6, 2, c, op);
        },
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) { d.Circle(5, 4, 3, c, op); },
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) { d.FillCircle(5, 4, 3, c, op); },
        [](YDrawerToYBitmap& d, YColor c, YColorOp op) {
            d.FillPolygon(Points({{1, 1}, {9, 2}, {4, 6}}), c, op);
        },
    };
    int index = 0;
    for (const Draw& draw : shapes) {
        YBitmap copied = ZeroedCanvas(), counted = ZeroedCanvas(), none = ZeroedCanvas();
        YDrawerToYBitmap toCopied(&copied), toCounted(&counted), toNone(&none);
        draw(toCopied, RGB(200, 100, 50, 255), YColorOp::Copy);
        draw(toCounted, kShapeCount, YColorOp::AddAndOverflow);
        // The same pixels, written by each operation its own way.
        int touched = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                int n = Touches(counted, x, y);
                touched += n > 0;
                EXPECT_EQ(n > 0, copied.GetColor(x, y).R == 200)
                    << index << " at " << x << ", " << y;
            }
        EXPECT_GT(touched, 3) << index;
        for (YColorOp op : {YColorOp::None, YColorOp(17), YColorOp(-1)}) {
            draw(toNone, RGB(200, 100, 50, 255), op);
            EXPECT_EQ(TouchMap(none), TouchMap(ZeroedCanvas())) << index;
            EXPECT_EQ(none.currentX, 0) << index;
            EXPECT_EQ(none.currentXD, 0) << index;
        }
        // Without a target, or into a paletted one, nothing happens.
        YDrawerToYBitmap bare;
        draw(bare, kShapeCount, YColorOp::AddAndOverflow);
        YColor palette[256] = {};
        YBitmap paletted;
        paletted.CreatePaletted({12, 8}, palette);
        YDrawerToYBitmap toPaletted(&paletted);
        draw(toPaletted, kShapeCount, YColorOp::AddAndOverflow);
        for (int i = 0; i < 12 * 8; ++i)
            EXPECT_EQ(paletted.GetIndices()[i], 0) << index;
        EXPECT_EQ(paletted.GetPalette()[0], YColor{}) << index;
        ++index;
    }
}
