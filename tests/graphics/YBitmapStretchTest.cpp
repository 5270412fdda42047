/*
 * Pins the exact bytes that bilinear stretching and resizing produce, including what rounding
 * takes away. A sample is weighted across and then down, and each step multiplies by up to 255 and
 * shifts right by 8, so white comes out as 253, or as 254 where the step across is left out. Twice
 * and TwiceAll repeat that arithmetic to give the expected values. Targets are filled with
 * kUntouched beforehand where a test must tell drawn pixels from those left alone.
 */
#include "graphics/YBitmap.h"
#include "graphics/YBitmapRaster.h"
#include "graphics/YPixelOp.h"
#include "tests/graphics/YGraphicsTestSupport.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// Plain copying at full blit alpha, which is the fourth number.
const YPixelOp<YColorOp::Copy> kCopy{{0, 0, 0, 255}};
// Its channels differ, so no grey sample can be mistaken for it.
const YColor kUntouched = RGB(1, 2, 3, 4);

// A byte through both steps of a sample at its own position: b - 2 for b >= 2, else 0.
int Twice(int b) { return (((b * 255) >> 8) * 255) >> 8; }

// Alpha goes through the same two steps as the colours, so an opaque pixel comes out with alpha
// 253.
YColor TwiceAll(YColor c)
{
    return {uint8_t(Twice(c.B)), uint8_t(Twice(c.G)), uint8_t(Twice(c.R)), uint8_t(Twice(c.A))};
}

// A one-row target filled with kUntouched.
YBitmap Row(int width)
{
    YBitmap target(width, 1, false);
    target.Fill(kUntouched);
    return target;
}

} // namespace

TEST(YBitmapStretch, BlackToWhiteOntoFivePixels)
{
    YBitmap source = MakeBitmap(2, 1, [](int x, int) { return Grey(x * 255); });
    YBitmap target = Row(5);
    // Each column moves the source position by 1 / 4. The 61 at column 1 fits a weight of 63 for
    // white (0.25 * 255, cut down): (255 * 63) >> 8 = 62, then (62 * 255) >> 8 = 61. The alpha is
    // 253 throughout, since both source pixels are opaque.
    target.StretchBlt(0, 0, 4, 0, source, 0.0f, 0.0f, 1.0f, 0.0f, kCopy);
    const int expected[] = {0, 61, 125, 189, 253};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(target.GetColor(x, 0), Grey(expected[x], 253)) << x;
}

TEST(YBitmapStretch, UniformSourceLosesOnePerStep)
{
    // The horizontal step runs for a source wider than one pixel, the vertical one always.
    struct Case { int width, height, expected; };
    for (Case c : {Case{1, 1, 254}, Case{1, 3, 254}, Case{3, 1, 253}, Case{2, 2, 253},
                   Case{4, 3, 253}}) {
        YBitmap source = MakeBitmap(c.width, c.height, [](int, int) { return Grey(255); });
        YBitmap target(5, 4, false);
        // Start and end are inclusive on both sides: 0 to 4 fills five columns, and the source
        // ends at its last column, not at its width. A source one pixel wide thus runs from 0 to
        // 0.
        target.StretchBlt(0, 0, 4, 3, source, 0.0f, 0.0f, float(c.width - 1),
                          float(c.height - 1), kCopy);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(target.GetColor(x, y), Grey(c.expected, c.expected))
                    << c.width << " x " << c.height << " at " << x << ", " << y;
    }
}

TEST(YBitmapStretch, SameSizeSamplesEveryPixelAtItsOwnPosition)
{
    // The small bytes show where the loss stops at 0: 0, 1 and 2 all become 0, and 3 becomes 1.
    // Each channel gets its own value below, so swapped channels would show.
    const int bytes[] = {0, 1, 2, 3, 100, 255};
    YBitmap source = MakeBitmap(3, 2, [&](int x, int y) {
        int b = bytes[y * 3 + x];
        return YColor{uint8_t(b), uint8_t(255 - b), uint8_t(b / 2), uint8_t(b)};
    });
    YBitmap target(3, 2, false);
    target.StretchBlt(0, 0, 2, 1, source, 0.0f, 0.0f, 2.0f, 1.0f, kCopy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.GetColor(x, y), TwiceAll(source.GetColor(x, y))) << x << ", " << y;
}

TEST(YBitmapStretch, ClippedAndOutOfSourceEdges)
{
    // Each column has its own grey, so the colour of a drawn pixel tells which source column was
    // sampled.
    YBitmap source = MakeBitmap(20, 1, [](int x, int) { return Grey(10 * x); });
    struct Case {
        const char* what;
        int clipLeft, clipRight, x1, x2;
        float sx1, sx2;
        int firstDrawn, lastDrawn;  // lastDrawn < firstDrawn: nothing drawn
        int firstSample, lastSample;  // the source columns landing on them
    };
    // The source step is (sx2 - sx1) / (x2 - x1). With the end clipped it is 38 / 19 = 2, so
    // column 5 samples source column 10. With the start at -2.5 it is 4.5 / 9 = 0.5, so 2.5 / 0.5
    // = 5 columns are skipped and column 9 lands on 2. A single column has no distance to divide
    // by and takes sx1 as it is.
    const Case cases[] = {
        // 10 columns left of the clip: sampling starts at sx1 + 10 * dx.
        {"start clipped", 10, 29, 0, 19, 0.0f, 19.0f, 10, 19, 10, 19},
        {"end clipped", 0, 5, 0, 19, 0.0f, 38.0f, 0, 5, 0, 10},
        // A source start of -2.5 with dx 0.5 starts drawing 5 columns right, at source 0.
        {"source start before the source", 0, 29, 0, 9, -2.5f, 2.0f, 5, 9, 0, 2},
        // A source end beyond the last column shortens the destination to sample at most 19.
        {"source end beyond the source", 0, 29, 0, 29, 0.0f, 29.0f, 0, 19, 0, 19},
        {"one column samples sx1 only", 0, 29, 3, 3, 4.0f, 9.0f, 3, 3, 4, 4},
        {"wholly right of the clip", 0, 9, 10, 29, 0.0f, 40.0f, 0, -1, 0, 0},
        {"source wholly beyond the source", 0, 29, 0, 29, 20.0f, 49.0f, 0, -1, 0, 0},
        {"reversed destination", 0, 29, 5, 4, 0.0f, 1.0f, 0, -1, 0, 0},
        {"reversed source", 0, 29, 0, 4, 3.0f, 1.0f, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YBitmap target = Row(30);
        // The clip is inclusive too: 0 to 5 leaves six columns.
        target.SetClipRect({c.clipLeft, 0, c.clipRight, 0});
        target.StretchBlt(c.x1, 0, c.x2, 0, source, c.sx1, 0.0f, c.sx2, 0.0f, kCopy);
        for (int x = 0; x < 30; ++x) {
            if (x < c.firstDrawn || x > c.lastDrawn) {
                EXPECT_EQ(target.GetColor(x, 0), kUntouched) << x;
            }
        }
        if (c.lastDrawn < c.firstDrawn)
            continue;
        // The two ends are enough to show both the starting sample and the step, since an error in
        // either would move the last one.
        EXPECT_EQ(target.GetColor(c.firstDrawn, 0), Grey(Twice(10 * c.firstSample), 253));
        EXPECT_EQ(target.GetColor(c.lastDrawn, 0), Grey(Twice(10 * c.lastSample), 253));
    }
}

TEST(YBitmapStretch, EmptySourceOrPalettedTargetDrawsNothing)
{
    YBitmap target = Row(3);
    target.StretchBlt(0, 0, 2, 0, YBitmap(), 0.0f, 0.0f, 0.0f, 0.0f, kCopy);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(target.GetColor(x, 0), kUntouched);

    std::array<YColor, 256> palette{};
    YBitmap paletted;
    paletted.CreatePaletted({3, 1}, palette.data());
    paletted.StretchBlt(0, 0, 2, 0, target, 0.0f, 0.0f, 2.0f, 0.0f, kCopy);
    // Neither the palette nor the indices may change: the target stays as it was created.
    EXPECT_EQ(paletted.GetPalette()[0], YColor{});
    EXPECT_EQ(paletted.GetIndices()[2], 0);
}

TEST(YBitmapStretch, CopyKeepsTheSampleAlphaAtFullBlitAlpha)
{
    // The weight (alpha * (sample alpha + 1)) >> 8 is the sample's alpha at blit alpha 255.
    YBitmap source = MakeBitmap(1, 1, [](int, int) { return RGB(255, 255, 255, 129); });
    struct Case { int blitAlpha, expectedAlpha; };
    // A source one pixel wide takes one step, so alpha 129 becomes 128 and white 254. The weight
    // is then (255 * 129) >> 8 = 128 at full blit alpha and (128 * 129) >> 8 = 64 at 128. The
    // colour itself is not scaled, not even at weight 0.
    for (Case c : {Case{255, 128}, Case{128, 64}, Case{0, 0}}) {
        YBitmap target = Row(1);
        YPixelOp<YColorOp::Copy> op{{0, 0, 0, uint8_t(c.blitAlpha)}};
        target.StretchBlt(0, 0, 0, 0, source, 0.0f, 0.0f, 0.0f, 0.0f, op);
        EXPECT_EQ(target.GetColor(0, 0), RGB(254, 254, 254, c.expectedAlpha)) << c.blitAlpha;
    }
}

TEST(YBitmapResize, WhiteBecomes253)
{
    YBitmap b = MakeBitmap(2, 2, [](int, int) { return Grey(255); });
    b.Resize({4, 3});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.GetColor(x, y), Grey(253, 253)) << x << ", " << y;
}

TEST(YBitmapResize, ToWidthOneTakesTheLeftColumn)
{
    YBitmap b = MakeBitmap(3, 2, [](int x, int y) { return Grey(100 * x + 10 * y + 5); });
    // The single column samples source column 0 and does not average the row: 5 becomes 3 and 15
    // becomes 13, while the columns to the right have no influence.
    b.Resize({1, 2});
    EXPECT_EQ(b.GetColor(0, 0), Grey(Twice(5), 253));
    EXPECT_EQ(b.GetColor(0, 1), Grey(Twice(15), 253));
}

TEST(YBitmapResize, PalettedSourceIsReadThroughItsPalette)
{
    std::array<YColor, 256> palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = RGB(255 - i, i, (7 * i) & 255, 255 - i / 2);
    YBitmap paletted;
    paletted.CreatePaletted({3, 3}, palette.data());
    // Nine different indices, 0 to 248, so each pixel has a colour of its own.
    for (int i = 0; i < 9; ++i)
        paletted.GetIndices()[i] = uint8_t(31 * i);
    // The same picture with its colours written out. Resizing both must give equal pixels, which
    // blending the indices instead of the colours would not.
    YBitmap expanded = MakeBitmap(3, 3, [&](int x, int y) { return paletted.GetColor(x, y); });

    YBitmap fromPaletted, fromExpanded;
    fromPaletted.ResizeFrom(paletted, {5, 4});
    fromExpanded.ResizeFrom(expanded, {5, 4});
    ASSERT_FALSE(fromPaletted.IsPaletted());
    ASSERT_NE(fromPaletted.GetSysBitmap(), nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(fromPaletted.GetColor(x, y), fromExpanded.GetColor(x, y)) << x << ", " << y;
    // Position (1, 2) is pixel 2 * 3 + 1 = 7, whose index is 31 * 7. It falls exactly on that
    // pixel, so only the rounding of the two steps changes the colour.
    EXPECT_EQ(paletted.SampleBilinear(1.0f, 2.0f), TwiceAll(palette[31 * 7]));

    // At the source's own size the result is a plain copy, still paletted.
    YBitmap same;
    same.ResizeFrom(paletted, {3, 3});
    EXPECT_TRUE(same.IsPaletted());
    EXPECT_EQ(same.GetSysBitmap(), nullptr);
    // A copy does no sampling, so the palette colour comes back without the usual loss of 2.
    EXPECT_EQ(same.GetColor(2, 2), palette[31 * 8]);
}

TEST(YBitmapResize, EmptySourceGivesAZeroedBitmap)
{
    YBitmap b = MakeBitmap(2, 2, [](int, int) { return Grey(9); });
    b.ResizeFrom(YBitmap(), {3, 2});
    ASSERT_EQ(b.GetWidth(), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.GetPixels()[i], YColor{});
    // Source and target are the same object here, so the old pixels have to be read before their
    // storage is replaced.
    b.ResizeFrom(b, {2, 2});  // from itself: a resize
    EXPECT_EQ(b.GetWidth(), 2);
}

TEST(YBitmapResize, ResizeFromFillsTheWholeTargetWhateverItHeld)
{
    YBitmap source = MakeBitmap(2, 2, [](int, int) { return Grey(255); });
    YBitmap target(3, 2, false);  // already the requested size, with a narrow clip
    target.Fill(kUntouched);
    // If this one-pixel clip stayed in force, five of the six pixels would keep kUntouched.
    target.SetClipRect({0, 0, 0, 0});
    target.ResizeFrom(source, {3, 2});
    ASSERT_NE(target.GetSysBitmap(), nullptr);
    EXPECT_EQ(target.GetClipRect(), (YRect{0, 0, 2, 1}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(target.GetPixels()[i], Grey(253, 253)) << i;
}
