// The blit clip, the one-to-one copies and the drawer's BitBlt.
#include "drawer/YBitmapBlit.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A paletted bitmap whose pixel (x, y) has index x + y and whose entry i is (i, 2i, 3i, 255 - i).
YBitmap Paletted(int width, int height)
{
    YColor palette[256];
    // Components wrap at 256: entry 100 is (100, 200, 44, 155).
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), uint8_t(255 - i)};
    YBitmap b;
    b.CreatePaletted({width, height}, palette);
    // Rows of indices follow each other without padding, so pixel (2, 1) of a bitmap 6 wide is
    // index byte 8 and holds 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.GetIndices()[y * width + x] = uint8_t(x + y);
    return b;
}

// The same picture with 32-bit pixels, each colour taken through the palette, as the reference for
// blits from a paletted source.
YBitmap Expanded(const YBitmap& paletted)
{
    return MakeBitmap(paletted.GetWidth(), paletted.GetHeight(),
                      [&](int x, int y) { return paletted.GetColor(x, y); });
}

} // namespace

TEST(YBitmapBlit, ClipBlitRectMovesTheSourcePointWithTheClippedEdges)
{
    // Right and bottom edges are inclusive. In the first case the left edge moves from -5 to 0, so
    // the source column moves from 0 to 5. A source point of -3 works the other way: the target's
    // left edge moves to 3 and the source column becomes 0. Starting at column 12 of 15 leaves
    // three columns, 0 to 2.
    struct Case {
        const char* name;
        YRect clip;
        YRect rect;
        YPoint point;
        int sourceWidth, sourceHeight;
        // What ClipBlitRect returns: true when no pixel is left to draw.
        bool nothing;
        YRect clipped;
        YPoint from;
    } cases[] = {
        {"left of the clip", {0, 0, 19, 19}, {-5, 0, 9, 9}, {0, 0}, 15, 10, false,
         {0, 0, 9, 9}, {5, 0}},
        {"above the clip", {2, 3, 19, 19}, {2, 0, 9, 9}, {1, 1}, 15, 15, false,
         {2, 3, 9, 9}, {1, 4}},
        {"source point left of the source", {0, 0, 19, 19}, {0, 0, 9, 9}, {-3, 0}, 15, 10, false,
         {3, 0, 9, 9}, {0, 0}},
        {"source point above the source", {0, 0, 19, 19}, {0, 0, 9, 9}, {0, -4}, 15, 10, false,
         {0, 4, 9, 9}, {0, 0}},
        {"right and bottom of the clip", {0, 0, 5, 6}, {1, 2, 9, 9}, {0, 0}, 15, 15, false,
         {1, 2, 5, 6}, {0, 0}},
        {"wider than the rest of the source", {0, 0, 19, 19}, {0, 0, 9, 9}, {12, 7}, 15, 10,
         false, {0, 0, 2, 2}, {12, 7}},
        {"source point at the source's width", {0, 0, 19, 19}, {0, 0, 9, 9}, {15, 0}, 15, 10,
         true, {}, {}},
        {"reversed", {0, 0, 19, 19}, {10, 10, 9, 20}, {4, 4}, 15, 10, true, {}, {}},
        {"empty source", {0, 0, 19, 19}, {0, 0, 9, 9}, {0, 0}, 0, 0, true, {}, {}},
        {"empty clip", {5, 5, 4, 4}, {0, 0, 9, 9}, {0, 0}, 15, 10, true, {}, {}},
        {"outside the clip", {0, 0, 19, 19}, {20, 0, 29, 9}, {0, 0}, 15, 10, true, {}, {}},
        // Edges at the ends of the integer range: the source point moves by 2^31 and back.
        {"extreme edges", {0, 0, 19, 19}, {INT_MIN, 0, INT_MAX, 0}, {INT_MIN, 0}, 15, 10, false,
         {0, 0, 14, 0}, {0, 0}},
        {"extreme source point", {0, 0, 19, 19}, {0, INT_MIN, 9, INT_MAX}, {0, INT_MAX}, 15, 10,
         true, {}, {}},
        {"source point far left", {0, 0, 19, 19}, {0, 0, 9, 9}, {INT_MIN, 0}, 15, 10, true, {},
         {}},
    };
    for (const Case& c : cases) {
        YBitmap target(20, 20, false);
        target.SetClipRect(c.clip);
        YBitmap source(c.sourceWidth, c.sourceHeight, false);
        // The call changes rectangle and point in place, so it works on copies and the case stays
        // to compare with.
        YRect rect = c.rect;
        YPoint point = c.point;
        EXPECT_EQ(target.ClipBlitRect(rect, source, point), c.nothing) << c.name;
        if (c.nothing) {
            // Nothing to draw leaves both as they were.
            EXPECT_EQ(rect, c.rect) << c.name;
            EXPECT_EQ(point, c.point) << c.name;
        } else {
            EXPECT_EQ(rect, c.clipped) << c.name;
            EXPECT_EQ(point, c.from) << c.name;
        }
    }
}

TEST(YBitmapBlit, CopiesClippedSourceColumnsOntoTheTarget)
{
    // (-5, 0)-(9, 9) from (0, 0): source columns 5 to 14 land on columns 0 to 9.
    YBitmap source = Numbered(20, 10);
    YBitmap target = Filled(12, 10, {0, 0, 0, 0});
    YDrawerToYBitmap(&target).BitBlt(-5, 0, 9, 9, &source, 0, 0, 255, YColorOp::Copy);
    for (int x = 0; x <= 9; ++x)
        EXPECT_EQ(target.GetColor(x, 3), (YColor{uint8_t(x + 5), 3, 99, 255})) << x;
    // Column 10 is the first one right of the rectangle; the target is wider than the blit so that
    // a column too many would show.
    EXPECT_EQ(target.GetColor(10, 3), (YColor{0, 0, 0, 0}));

    // The recording operator sees the same mapping, rows top to bottom, pixels left to right.
    std::vector<Plot> plots;
    // The clip's corner (1, 1) lies one pixel inside the rectangle, so the source point (10, 4)
    // moves to (11, 5).
    target.SetClipRect({1, 1, 2, 2});
    target.BitBlt(0, 0, 5, 5, source, 10, 4, RecordingOp{&plots});
    EXPECT_EQ(plots, (std::vector<Plot>{Sourced(1, 1, {11, 5, 99, 255}),
                                        Sourced(2, 1, {12, 5, 99, 255}),
                                        Sourced(1, 2, {11, 6, 99, 255}),
                                        Sourced(2, 2, {12, 6, 99, 255})}));
}

TEST(YBitmapBlit, DrawerBlitsThroughTheSourceFormOfTheOperation)
{
    // Alpha 33 occurs in no source, so the stored alpha tells whether an operation kept the
    // target's alpha or, like Copy, wrote the source's.
    const YColor below{200, 200, 200, 33};
    struct Case {
        const char* name;
        YColorOp op;
        int alpha;
        YColor source;
        // The expected blends fit a division by 256 with the fraction dropped: 255 * 255 / 256
        // gives 254, and 200 * 255 / 256 gives 199. The sum wraps instead of stopping at 255: 200
        // + 100 = 300 is stored as 44.
        YColor stored;
    } cases[] = {
        {"Copy keeps the source alpha", YColorOp::Copy, 255, {10, 20, 30, 77}, {10, 20, 30, 77}},
        {"Copy ignores the blit alpha", YColorOp::Copy, 0, {10, 20, 30, 0}, {10, 20, 30, 0}},
        {"opaque white blends to 254", YColorOp::Alphablend, 255, {255, 255, 255, 255},
         {254, 254, 254, 33}},
        {"alpha 0 still rounds 200 down", YColorOp::Alphablend, 0, {255, 255, 255, 255},
         {199, 199, 199, 33}},
        {"only the low byte of the alpha counts", YColorOp::Alphablend, 256 + 255,
         {255, 255, 255, 255}, {254, 254, 254, 33}},
        {"AddAndOverflow adds whatever the alphas", YColorOp::AddAndOverflow, 0,
         {100, 100, 100, 0}, {44, 44, 44, 33}},
        {"None draws nothing", YColorOp::None, 255, {1, 2, 3, 4}, below},
        {"17 draws nothing", YColorOp(17), 255, {1, 2, 3, 4}, below},
    };
    for (const Case& c : cases) {
        YBitmap source = Filled(2, 2, c.source);
        YBitmap target = Filled(3, 3, below);
        YDrawerToYBitmap(&target).BitBlt(1, 1, 2, 2, &source, 0, 0, c.alpha, c.op);
        EXPECT_EQ(target.GetColor(2, 2), c.stored) << c.name;
        EXPECT_EQ(target.GetColor(0, 0), below) << c.name;
    }
}

TEST(YBitmapBlit, ScaledAlphaCopyKeepsTheColoursAndScalesTheAlpha)
{
    // The alpha 16 * y + x takes each value from 0 to 255 once, so the comparison at full scale
    // covers them all.
    YBitmap source = MakeBitmap(16, 16, [](int x, int y) {
        return YColor{uint8_t(x), uint8_t(y), 7, uint8_t(16 * y + x)};
    });
    YBitmap exact = Filled(16, 16, {1, 1, 1, 1});
    // Scale 255 must change nothing, unlike the blend above, where full alpha turns 255 into 254.
    exact.BitBltScaledAlpha(0, 0, 15, 15, source, 0, 0, 255);
    EXPECT_TRUE(SamePixels(exact, source));

    YBitmap transparent = Filled(16, 16, {1, 1, 1, 1});
    transparent.BitBltScaledAlpha(0, 0, 15, 15, source, 0, 0, 0);
    EXPECT_EQ(transparent.GetColor(15, 15), (YColor{15, 15, 7, 0}));
    YBitmap half = Filled(16, 16, {1, 1, 1, 1});
    half.BitBltScaledAlpha(0, 0, 15, 15, source, 0, 0, 128);
    EXPECT_EQ(half.GetColor(15, 15), (YColor{15, 15, 7, 128}));
    EXPECT_EQ(half.GetColor(0, 0), (YColor{0, 0, 7, 0}));
}

TEST(YBitmapBlit, PalettedSourceIsBlittedInItsPaletteColours)
{
    YBitmap paletted = Paletted(6, 4);
    YBitmap expanded = Expanded(paletted);
    for (YColorOp op : {YColorOp::Copy, YColorOp::Alphablend, YColorOp::Overlay}) {
        YBitmap fromPaletted = Filled(8, 6, {50, 60, 70, 80});
        YBitmap fromExpanded = Filled(8, 6, {50, 60, 70, 80});
        // Target columns 0 to 4 read source columns 1 to 5; columns 5 to 7 and row 5 lie past the
        // source and keep the background.
        YDrawerToYBitmap(&fromPaletted).BitBlt(-1, 1, 7, 5, &paletted, 0, 0, 200, op);
        YDrawerToYBitmap(&fromExpanded).BitBlt(-1, 1, 7, 5, &expanded, 0, 0, 200, op);
        EXPECT_TRUE(SamePixels(fromPaletted, fromExpanded)) << int(op);
    }
    YBitmap copied = Filled(6, 4, {0, 0, 0, 0});
    copied.CopyRect(0, 0, 5, 3, paletted, 0, 0);
    EXPECT_TRUE(SamePixels(copied, expanded));
    // Index 5 + 3 = 8 selects (8, 16, 24, 255 - 8).
    EXPECT_EQ(copied.GetColor(5, 3), (YColor{8, 16, 24, 247}));
}

TEST(YBitmapBlit, NothingIsBlittedFromOrIntoWhatHasNoPixels)
{
    const YColor below{1, 2, 3, 4};
    YBitmap empty;
    YBitmap target = Filled(3, 3, below);
    YDrawerToYBitmap drawer(&target);
    for (YColorOp op : {YColorOp::Copy, YColorOp::Alphablend, YColorOp::AddAndOverflow}) {
        // A missing source and one of size zero both have to end the call before a pixel is read.
        drawer.BitBlt(0, 0, 2, 2, nullptr, 0, 0, 255, op);
        drawer.BitBlt(0, 0, 2, 2, &empty, 0, 0, 255, op);
    }
    EXPECT_TRUE(SamePixels(target, Filled(3, 3, below)));

    // A paletted target has no 32-bit pixels to draw into.
    YBitmap palettedTarget = Paletted(3, 3);
    YBitmap source = Numbered(3, 3);
    YDrawerToYBitmap onto(&palettedTarget);
    onto.BitBlt(0, 0, 2, 2, &source, 0, 0, 255, YColorOp::Copy);
    onto.BitBlt(0, 0, 2, 2, &source, 0, 0, 255, YColorOp::Alphablend);
    onto.PatBlt(0, 0, 2, 2, &source, 0, 0, 2, 2, 255, YColorOp::Copy);
    onto.FillRectangle(0, 0, 2, 2, {9, 9, 9, 255}, YColorOp::Copy);
    onto.FillRectangle(0, 0, 2, 2, {9, 9, 9, 9}, YColorOp::Add);
    onto.Rectangle(0, 0, 2, 2, {9, 9, 9, 9}, YColorOp::Add);
    // Comparing with a fresh Paletted bitmap shows that the six calls above changed no pixel.
    EXPECT_TRUE(SamePixels(palettedTarget, Paletted(3, 3)));

    // Without a target every one of them draws nothing.
    YDrawerToYBitmap none;
    // There is no result to compare: the test is that these calls return.
    none.BitBlt(0, 0, 2, 2, &source, 0, 0, 255, YColorOp::Copy);
    none.PatBlt(0, 0, 2, 2, &source, 0, 0, 2, 2, 255, YColorOp::Copy);
    none.FillRectangle(0, 0, 2, 2, {9, 9, 9, 255}, YColorOp::Copy);
    none.Rectangle(0, 0, 2, 2, {9, 9, 9, 9}, YColorOp::Add);
}

TEST(YBitmapBlit, RowPathAgreesWithThePerPixelPathForEveryOperation)
{
    // The fixed seed gives the same rounds on each run, so a reported round can be repeated.
    std::mt19937 random(62);
    auto byte = [&] { return int(random() % 256); };
    for (int round = 0; round < 48; ++round) {
        const int w = 1 + int(random() % 30), h = 1 + int(random() % 30);
        // About a third of the pixels are given alpha 0, so that fully transparent source pixels
        // are met often among the random ones.
        YBitmap source = MakeBitmap(w, h, [&](int, int) {
            return YColor{uint8_t(byte()), uint8_t(byte()), uint8_t(byte()),
                          uint8_t(random() % 3 == 0 ? 0 : byte())};
        });
        YBitmap paletted = Paletted(w, h);
        const YBitmap& from = round % 4 == 3 ? paletted : source;
        // Left and top lie in 0 to 5, right and bottom in 20 to 38, so the clip is never empty and
        // stays inside the 40 x 40 target.
        const YRect clip{int(random() % 6), int(random() % 6), 20 + int(random() % 19),
                         20 + int(random() % 19)};
        const int x = int(random() % 50) - 10, y = int(random() % 50) - 10;
        const int sx = int(random() % 3) - 1, sy = int(random() % 3) - 1;
        // The 48 rounds take operations 1 to 16 three times each.
        const YColorOp op = YColorOp(1 + round % 16);
        YBitmap fast = Numbered(40, 40, 7, 200);
        YBitmap plain = Numbered(40, 40, 7, 200);
        fast.SetClipRect(clip);
        plain.SetClipRect(clip);
        YDispatchColorOp(op, YColor{0, 0, 0, uint8_t(byte())}, [&](auto pixelOp) {
            // The rectangle is two pixels wider and higher than the source: with sx = -1 it covers
            // source columns -1 to w, one too many on each side, so the blit also has to be
            // clipped to the source.
            fast.BitBlt(x, y, x + w + 1, y + h + 1, from, sx, sy, pixelOp);
            // The wrapper keeps BitBlt to its pixel by pixel path while applying the same
            // operation with the same alpha.
            plain.BitBlt(x, y, x + w + 1, y + h + 1, from, sx, sy,
                         PerPixelOp<decltype(pixelOp)>{pixelOp});
        });
        ASSERT_TRUE(SamePixels(fast, plain))
            << "round " << round << ", op " << int(op) << ", source " << w << " x " << h
            << " at " << x << ", " << y;
    }
}
