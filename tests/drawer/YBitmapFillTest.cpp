// Rectangle fills, one-pixel spans and outlines, and the pattern fill.
#include "drawer/YBitmapFill.h"
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Starting from zero lets TouchMap show how often TouchCounter visited a pixel: an untouched one
// reads '.', a second visit gives '2'.
YBitmap Zeroed(int width, int height)
{
    return MakeBitmap(width, height, [](int, int) { return YColor{0, 0, 0, 0}; });
}

// The touch map of a width x height bitmap with count in every pixel of area, '.' elsewhere.
std::string MapOf(int width, int height, const YRect& area, char count = '1')
{
    // Rows end in a newline, so a failed comparison prints two small pictures. An empty area gives
    // dots only, which is how cases say that nothing is drawn.
    std::string map;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            map += area.Contains(x, y) ? count : '.';
        map += '\n';
    }
    return map;
}

// The source column and row a Numbered source left at (x, y) of a Copy pattern fill.
YPoint SourceAt(const YBitmap& b, int x, int y)
{
    // Numbered keeps a pixel's column in B and its row in G, so a copied pixel tells where it came
    // from.
    return {b.GetColor(x, y).B, b.GetColor(x, y).G};
}

} // namespace

TEST(YBitmapFill, FillRectangleCoversTheClippedRectangleOnce)
{
    const YRect clip{0, 0, 9, 9};
    // Corners are inclusive: {2, 3, 2, 3} is one pixel. In the last case right - left does not fit
    // an int, so the rectangle has to be cut to the clip before a width is taken from it.
    struct Case {
        YRect rect;
        YRect filled;
    } cases[] = {
        {{-5, -5, 5, 5}, {0, 0, 5, 5}},
        {{2, 3, 2, 3}, {2, 3, 2, 3}},
        {{5, 0, 4, 9}, {}},  // x2 < x1
        {{0, 5, 9, 4}, {}},  // y2 < y1
        {{10, 0, 20, 9}, {}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, clip},
    };
    for (const Case& c : cases) {
        // The bitmap has two columns and one row beyond the clip, so a write past the clip's right
        // or bottom edge lands on a real pixel and shows up in the map.
        YBitmap b = Zeroed(12, 11);
        b.SetClipRect(clip);
        b.FillRectangle(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, TouchCounter());
        EXPECT_EQ(TouchMap(b), MapOf(12, 11, c.filled)) << c.rect.left << ' ' << c.rect.top;
    }
}

TEST(YBitmapFill, DrawerStoresCopyAndOpaqueAlphablendFillsExactly)
{
    // Alpha 17 tells storing from blending: a stored colour brings its own alpha, a blended one
    // leaves 17. Add gives 200 + 10 = 210 in the first channel, and the operation value 17 draws
    // nothing, as None does.
    const YColor below{200, 200, 200, 17};
    struct Case {
        YColorOp op;
        YColor colour;
        YColor stored;
    } cases[] = {
        {YColorOp::Alphablend, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {YColorOp::Copy, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {YColorOp::Copy, {255, 255, 255, 0}, {255, 255, 255, 0}},
        // Not opaque: the operator blends and keeps the pixel's alpha.
        {YColorOp::Alphablend, {10, 20, 30, 254}, {10, 20, 30, 17}},
        {YColorOp::Add, {10, 20, 30, 255}, {210, 220, 230, 17}},
        {YColorOp::None, {10, 20, 30, 255}, below},
        {YColorOp(17), {10, 20, 30, 255}, below},
    };
    for (const Case& c : cases) {
        YBitmap b = MakeBitmap(4, 4, [&](int, int) { return below; });
        YDrawerToYBitmap(&b).FillRectangle(1, 1, 2, 2, c.colour, c.op);
        EXPECT_EQ(b.GetColor(1, 2), c.stored) << int(c.op);
        EXPECT_EQ(b.GetColor(0, 0), below);
        EXPECT_EQ(b.GetColor(3, 3), below);
    }
    // The Alphablend member itself loses 1/256 of the colour.
    YBitmap b = MakeBitmap(2, 2, [&](int, int) { return below; });
    // The numbers fit (10 * 255 + 200 * 0) >> 8 = 2550 >> 8 = 9, where the drawer's opaque fill
    // above keeps 10. The drawer therefore may not pass an opaque Alphablend fill through this
    // operator.
    b.FillRectangle(0, 0, 1, 1, YPixelOp<YColorOp::Alphablend>{{10, 20, 30, 255}});
    EXPECT_EQ(b.GetColor(1, 1), (YColor{9, 19, 29, 17}));
}

TEST(YBitmapFill, FillSolidSetsAllFourBytesInsideTheClip)
{
    YBitmap b = SentinelBitmap(8, 6, {1, 1, 6, 4});
    // Columns -100 to 100 are cut to the clip's 1 to 6. Alpha 0 has to be stored like the other
    // three bytes and must not make the fill invisible.
    b.FillSolid(-100, 2, 100, 3, {1, 2, 3, 0});
    EXPECT_EQ(ChangedSentinels(b, {1, 1, 6, 4}), 0);
    for (int x = 1; x <= 6; ++x) {
        EXPECT_EQ(b.GetColor(x, 2), (YColor{1, 2, 3, 0}));
        EXPECT_EQ(b.GetColor(x, 3), (YColor{1, 2, 3, 0}));
        EXPECT_NE(b.GetColor(x, 1), (YColor{1, 2, 3, 0}));
    }
}

TEST(YBitmapFill, FillSolidAgreesWithAPixelLoopForAnyRectangleAndClip)
{
    // Widths of 1 to past the bitmap, reversed corners, rectangles beside the clip.
    std::mt19937 random(62);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + int(random() % 70), height = 1 + int(random() % 20);
        // Left and top range from -1 to 3, right and bottom from 4 short of the size to the size
        // itself, one past the last pixel. On small bitmaps the clip can come out empty.
        const YRect clip{int(random() % 5) - 1, int(random() % 5) - 1,
                         width - int(random() % 5), height - int(random() % 5)};
        auto at = [&] { return int(random() % 100) - 20; };
        const int x1 = at(), y1 = at(), x2 = at(), y2 = at();
        const YColor colour{uint8_t(round), uint8_t(random()), uint8_t(random()),
                            uint8_t(random())};
        YBitmap b = MakeBitmap(width, height, [](int x, int y) { return RGB(x, y, 5, 6); });
        b.SetClipRect(clip);
        b.FillSolid(x1, y1, x2, y2, colour);
        // The clip can reach beyond the bitmap, so the expected area is cut by the bitmap's own
        // bounds as well. Reversed corners have to intersect to an area that contains no pixel.
        const YRect filled = YRect::Intersect(
            YRect::Intersect({x1, y1, x2, y2}, clip), {0, 0, width - 1, height - 1});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(b.GetColor(x, y), filled.Contains(x, y) ? colour : RGB(x, y, 5, 6))
                    << "round " << round << " at " << x << ", " << y;
    }
}

TEST(YBitmapFill, SpansTakeTheirEndsInEitherOrderAndStayInTheClip)
{
    const YRect clip{1, 1, 8, 4};
    // HorizontalLine takes (x1, y, x2) and VerticalLine (x, y1, y2), as the maps show: (8, 3, 2)
    // covers columns 2 to 8 of row 3.
    struct Case {
        const char* name;
        std::function<void(YBitmap&)> draw;
        const char* map;
    } cases[] = {
        {"HorizontalLine (8, 3, 2)", [](YBitmap& b) { b.HorizontalLine(8, 3, 2, TouchCounter()); },
         "..........\n"
         "..........\n"
         "..........\n"
         "..1111111.\n"
         "..........\n"
         "..........\n"},
        {"HorizontalLine beyond both sides",
         [](YBitmap& b) { b.HorizontalLine(INT_MIN, 1, INT_MAX, TouchCounter()); },
         "..........\n"
         ".11111111.\n"
         "..........\n"
         "..........\n"
         "..........\n"
         "..........\n"},
        {"HorizontalLine on a row outside the clip",
         [](YBitmap& b) {
             b.HorizontalLine(0, 0, 9, TouchCounter());
             b.HorizontalLine(0, 5, 9, TouchCounter());
         },
         "..........\n"
         "..........\n"
         "..........\n"
         "..........\n"
         "..........\n"
         "..........\n"},
        {"VerticalLine (2, 9, -9) and on columns outside the clip",
         [](YBitmap& b) {
             b.VerticalLine(2, 9, -9, TouchCounter());
             b.VerticalLine(0, 0, 5, TouchCounter());
             b.VerticalLine(9, 0, 5, TouchCounter());
         },
         "..........\n"
         "..1.......\n"
         "..1.......\n"
         "..1.......\n"
         "..1.......\n"
         "..........\n"},
    };
    for (const Case& c : cases) {
        YBitmap b = Zeroed(10, 6);
        b.SetClipRect(clip);
        c.draw(b);
        EXPECT_EQ(TouchMap(b), c.map) << c.name;
    }
}

TEST(YBitmapFill, OutlineDrawsEachPixelOfTheRectangleOnceAndNothingOutsideIt)
{
    // The top and bottom rows include the corners, the side columns cover the rows strictly
    // between them. For {3, 0, 3, 4} that gives rows 0 and 4 one visit and rows 1 to 3 two,
    // because both sides are column 3.
    struct Case {
        YRect rect;
        const char* map;
    } cases[] = {
        {{1, 1, 6, 4},
         "........\n"
         ".111111.\n"
         ".1....1.\n"
         ".1....1.\n"
         ".111111.\n"
         "........\n"},
        // Bottom = top: the row twice, nothing above or below it.
        {{0, 2, 7, 2},
         "........\n"
         "........\n"
         "22222222\n"
         "........\n"
         "........\n"
         "........\n"},
        // Bottom = top + 1: each pixel once.
        {{2, 2, 5, 3},
         "........\n"
         "........\n"
         "..1111..\n"
         "..1111..\n"
         "........\n"
         "........\n"},
        // Left = right: the inner pixels of the column twice.
        {{3, 0, 3, 4},
         "...1....\n"
         "...2....\n"
         "...2....\n"
         "...2....\n"
         "...1....\n"
         "........\n"},
        // Cut by the clip (0, 0, 7, 5) on three sides.
        {{-2, 3, 100, 100},
         "........\n"
         "........\n"
         "........\n"
         "11111111\n"
         "........\n"
         "........\n"},
        {{-2, -1, 4, 100},
         "....1...\n"
         "....1...\n"
         "....1...\n"
         "....1...\n"
         "....1...\n"
         "....1...\n"},
        // Reversed vertically: the two rows only.
        {{1, 4, 6, 1},
         "........\n"
         ".111111.\n"
         "........\n"
         "........\n"
         ".111111.\n"
         "........\n"},
    };
    for (const Case& c : cases) {
        YBitmap b = Zeroed(8, 6);
        b.Rectangle(c.rect, TouchCounter());
        EXPECT_EQ(TouchMap(b), c.map) << c.rect.left << ' ' << c.rect.top;
    }
    YBitmap big = Zeroed(10, 10);
    // Adding 1 per visit makes the drawer's outline countable too: a 10 x 10 border has 4 * 10 - 4
    // = 36 pixels, and a corner drawn by both a row and a column would show as '2'.
    YDrawerToYBitmap(&big).Rectangle(0, 0, 9, 9, {1, 0, 0, 0}, YColorOp::AddAndOverflow);
    std::string map = TouchMap(big);
    EXPECT_EQ(std::count(map.begin(), map.end(), '1'), 36) << map;
    EXPECT_EQ(std::count(map.begin(), map.end(), '2'), 0) << map;
}

TEST(YBitmapFill, PatternRepeatsFromTheOriginWhateverTheClip)
{
    YBitmap source = Numbered(8, 8);
    // A 4 x 4 source rectangle at (2, 1) into (0, 0, 9, 9), the clip from column 3.
    YBitmap b = Zeroed(10, 10);
    b.SetClipRect({3, 0, 9, 9});
    // The last two arguments are the pattern's origin. Column 3 is the first visible one and shows
    // source column 2 + 3 % 4 = 5; a pattern restarted at the clip edge would show 2 there.
    b.PatBlt(0, 0, 9, 9, source, 2, 1, 5, 4, kCopy, 0, 0);
    EXPECT_EQ(SourceAt(b, 3, 0), (YPoint{5, 1}));
    for (int y = 0; y <= 9; ++y)
        for (int x = 3; x <= 9; ++x)
            ASSERT_EQ(SourceAt(b, x, y), (YPoint{2 + x % 4, 1 + y % 4})) << x << ' ' << y;
    EXPECT_EQ(b.GetColor(2, 0), (YColor{0, 0, 0, 0}));

    // 2 x 2 onto 5 x 5: column 4 shows column 0 again.
    YBitmap small = Zeroed(5, 5);
    small.PatBlt(0, 0, 4, 4, source, 0, 0, 1, 1, kCopy, 0, 0);
    EXPECT_EQ(SourceAt(small, 4, 4), (YPoint{0, 0}));
    EXPECT_EQ(SourceAt(small, 3, 2), (YPoint{1, 0}));

    // The drawer puts the origin at the rectangle's own corner, also outside the clip.
    YBitmap drawn = Zeroed(6, 6);
    // Pixel (0, 0) is 5 columns and 2 rows from the corner (-5, -2), so with a 3 x 3 pattern it
    // shows source (1 + 2, 1 + 2) = (3, 3); (5, 5) is 10 and 7 away and shows (2, 2).
    YDrawerToYBitmap(&drawn).PatBlt(-5, -2, 5, 5, &source, 1, 1, 3, 3, 255, YColorOp::Copy);
    EXPECT_EQ(SourceAt(drawn, 0, 0), (YPoint{1 + 5 % 3, 1 + 2 % 3}));
    EXPECT_EQ(SourceAt(drawn, 5, 5), (YPoint{1 + 10 % 3, 1 + 7 % 3}));
    EXPECT_EQ(drawn.GetColor(5, 5).R, 99);
}

TEST(YBitmapFill, PatternReadsOnlyTheSourceRectanglePartInsideTheSource)
{
    YBitmap source = Numbered(4, 3);
    // The source rectangle is cut to the 4 x 3 source first, and the pattern's period is the size
    // of what is left: {-2, -2, 1, 1} repeats source columns 0 and 1, with column 0 at the origin.
    struct Case {
        const char* name;
        YRect sourceRect;
        YRect used;  // empty: nothing drawn
    } cases[] = {
        {"w = 0", {2, 0, 1, 2}, {}},
        {"h = 0", {0, 2, 3, 1}, {}},
        {"reversed", {3, 2, 0, 0}, {}},
        {"left of the source", {-9, 0, -1, 2}, {}},
        {"beyond the bottom", {0, 3, 3, 9}, {}},
        {"partly left and above", {-2, -2, 1, 1}, {0, 0, 1, 1}},
        {"far beyond", {1, 1, INT_MAX, INT_MAX}, {1, 1, 3, 2}},
        {"whole", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        YBitmap b = Zeroed(7, 7);
        YRect s = c.sourceRect;
        b.PatBlt(0, 0, 6, 6, source, s.left, s.top, s.right, s.bottom, kCopy, 0, 0);
        // Leaving the round here keeps an empty rectangle's size away from the modulo below.
        if (c.used.IsEmpty()) {
            EXPECT_EQ(TouchMap(b), MapOf(7, 7, {})) << c.name;
            continue;
        }
        int w = c.used.right - c.used.left + 1, h = c.used.bottom - c.used.top + 1;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(SourceAt(b, x, y), (YPoint{c.used.left + x % w, c.used.top + y % h}))
                    << c.name << " at " << x << ' ' << y;
    }
}

TEST(YBitmapFill, PatternAppliesTheSourceFormOfItsOperation)
{
    YColor palette[256] = {};
    palette[7] = {255, 255, 255, 255};
    palette[8] = {100, 100, 100, 0};
    YBitmap paletted;
    paletted.CreatePaletted({2, 1}, palette);
    paletted.GetIndices()[0] = 7;
    paletted.GetIndices()[1] = 8;
    const YColor below{200, 0, 10, 33};
    // Alphablend at a palette alpha of 0 still gives 200 * 255 >> 8 = 199. Copy at 128 stores a
    // reduced alpha beside the unchanged colour. AddAndOverflow ignores both alphas and wraps: 200
    // + 255 - 256 = 199 and 200 + 100 - 256 = 44.
    struct Case {
        YColorOp op;
        int alpha;
        YColor first, second;  // at columns 0 and 1
    } cases[] = {
        {YColorOp::Alphablend, 255, {254, 254, 254, 33}, {199, 0, 9, 33}},
        {YColorOp::Copy, 255, {255, 255, 255, 255}, {100, 100, 100, 0}},
        {YColorOp::Copy, 128, {255, 255, 255, 128}, {100, 100, 100, 0}},
        {YColorOp::AddAndOverflow, 0, {199, 255, 9, 33}, {44, 100, 110, 33}},
    };
    for (const Case& c : cases) {
        YBitmap b = MakeBitmap(4, 1, [&](int, int) { return below; });
        YDrawerToYBitmap(&b).PatBlt(0, 0, 3, 0, &paletted, 0, 0, 1, 0, c.alpha, c.op);
        EXPECT_EQ(b.GetColor(0, 0), c.first) << int(c.op);
        EXPECT_EQ(b.GetColor(1, 0), c.second) << int(c.op);
        EXPECT_EQ(b.GetColor(2, 0), c.first) << int(c.op);
    }
    // No source, an empty one or no operation: nothing.
    YBitmap b = MakeBitmap(2, 2, [&](int, int) { return below; });
    YBitmap empty;
    YDrawerToYBitmap drawer(&b);
    // The three calls share bitmap b, so the one check after them covers a null source, a source
    // without pixels and the operation None.
    drawer.PatBlt(0, 0, 1, 1, nullptr, 0, 0, 0, 0, 255, YColorOp::Copy);
    drawer.PatBlt(0, 0, 1, 1, &empty, 0, 0, 0, 0, 255, YColorOp::Copy);
    drawer.PatBlt(0, 0, 1, 1, &paletted, 0, 0, 0, 0, 255, YColorOp::None);
    EXPECT_EQ(b.GetColor(1, 1), below);
}
