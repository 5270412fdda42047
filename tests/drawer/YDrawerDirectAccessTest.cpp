// The drawer draws every primitive with its raster routine, also where the target or the source
// has a direct-access system bitmap: both give the same pixels.
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YAlphaMask.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs each table entry twice, once with plain bitmaps as target and source and once with bitmaps
// that have a system bitmap, then compares the two targets pixel by pixel. Both targets start with
// the same background and clip rectangle, and both sources hold the same picture. Each entry must
// also change some pixel, since two untouched targets would be equal too.
struct DirectAccessPrimitive {
    const char* name;
    std::function<void(YDrawer&, YBitmap& source)> draw;
};

// The conditions under which a system path could be taken: Copy, opaque or nearly opaque
// Alphablend, Alphablend blits.
const DirectAccessPrimitive kDirectAccessPrimitives[] = {
    {"Rectangle Copy",
     [](YDrawer& d, YBitmap&) { d.Rectangle(1, 2, 8, 6, {10, 20, 30, 100}, YColorOp::Copy); }},
    {"Rectangle Alphablend 240",
     [](YDrawer& d, YBitmap&) {
         d.Rectangle(1, 2, 8, 6, {10, 20, 30, 240}, YColorOp::Alphablend);
     }},
    {"FillRectangle Copy",
     [](YDrawer& d, YBitmap&) { d.FillRectangle(1, 2, 8, 6, {10, 20, 30, 0}, YColorOp::Copy); }},
    {"FillRectangle Alphablend 250",
     [](YDrawer& d, YBitmap&) {
         d.FillRectangle(1, 2, 8, 6, {10, 20, 30, 250}, YColorOp::Alphablend);
     }},
    {"BitBlt Alphablend",
     [](YDrawer& d, YBitmap& s) { d.BitBlt(-1, 1, 9, 6, &s, 0, 0, 200, YColorOp::Alphablend); }},
    {"BitBlt Copy",
     [](YDrawer& d, YBitmap& s) { d.BitBlt(2, 1, 9, 6, &s, 1, 0, 0, YColorOp::Copy); }},
    {"PatBlt Alphablend",
     [](YDrawer& d, YBitmap& s) {
         d.PatBlt(-1, -1, 9, 7, &s, 1, 1, 3, 2, 255, YColorOp::Alphablend);
     }},
    {"DrawAlphaMask Copy",
     [](YDrawer& d, YBitmap&) {
         // The destination, 7 by 6 pixels with its ends included, is larger than the 4 by 3 mask,
         // so the call also covers pixels the mask doesn't have.
         YAlphaMask mask;
         mask.Create(4, 3);
         mask.SetCoverage(1, 1, 200);
         mask.SetCoverage(3, 2, 255);
         d.DrawAlphaMask(2, 2, 8, 7, &mask, 0, 0, {10, 20, 30, 255}, YColorOp::Copy);
     }},
};

// Neighbouring pixels differ, so a shifted copy shows up. The values fit a byte: the last pixel
// (9, 7) is 180, 210, 90, 103.
YColor Background(int x, int y) { return RGB(x * 20, y * 30, 90, 40 + x * y); }
YColor Picture(int x, int y) { return RGB(250 - x * 30, 60 + y * 40, x * y * 9, x * 50); }

} // namespace

TEST(YDrawerToYBitmap, DirectAccessAndPlainBitmapsGetTheSamePixels)
{
    for (const DirectAccessPrimitive& p : kDirectAccessPrimitives) {
        YBitmap plain = MakeBitmap(10, 8, Background, false);
        YBitmap direct = MakeBitmap(10, 8, Background, true);
        YBitmap plainSource = MakeBitmap(5, 4, Picture, false);
        YBitmap directSource = MakeBitmap(5, 4, Picture, true);
        // Without these two checks, a platform that gave no system bitmap would compare plain with
        // plain and pass.
        ASSERT_NE(direct.GetSysBitmap(), nullptr);
        ASSERT_NE(directSource.GetSysBitmap(), nullptr);
        // Leaves out row 0 and column 9, which several of the calls reach into.
        for (YBitmap* target : {&plain, &direct})
            target->SetClipRect({0, 1, 8, 7});
        YDrawerToYBitmap toPlain(&plain), toDirect(&direct);
        p.draw(toPlain, plainSource);
        p.draw(toDirect, directSource);
        bool changed = false;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                ASSERT_EQ(direct.GetColor(x, y), plain.GetColor(x, y))
                    << p.name << " at " << x << ' ' << y;
                // Looking at the plain target is enough, as the assertion above has just found
                // both pixels equal.
                changed |= !(plain.GetColor(x, y) == Background(x, y));
            }
        EXPECT_TRUE(changed) << p.name;
        // Nothing was prepared for a system blend.
        EXPECT_EQ(directSource.GetAlphaSysBitmap(), nullptr) << p.name;
    }
}
