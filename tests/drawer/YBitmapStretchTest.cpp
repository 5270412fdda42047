// The stretched copies that repeat one axis, and the drawer's three stretched copies.
#include "drawer/YBitmapStretch.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Red, green and blue differ, so no copy of a grey source can produce this colour; a pixel that
// still holds it was not drawn.
const YColor kUntouched = RGB(1, 2, 3, 4);

// Row (column) n of these sources is uniformly grey 20 n + 10, which a Copy at alpha 255 turns
// into 20 n + 8 whatever the sample position along the other axis.
YBitmap RowBands(int width, int height)
{
    // Band 3 is grey 70. Each of the two sampling steps gives (b * 255) >> 8, so 70 becomes 69 and
    // then 68, and an alpha of 255 becomes 253 the same way.
    return MakeBitmap(width, height, [](int, int y) { return Grey(20 * y + 10); });
}

YBitmap ColumnBands(int width, int height)
{
    return MakeBitmap(width, height, [](int x, int) { return Grey(20 * x + 10); });
}

// The band a copied pixel came from, '.' where nothing was drawn, '?' for anything else.
char BandOf(YColor c)
{
    if (c == kUntouched)
        return '.';
    // Blue alone suggests the band; the comparison then demands the full grey and alpha 253. Blue
    // 48 gives 2 and passes as Grey(48, 253), while a mix of two bands with blue 58 also gives 2
    // but shows as '?'. The limit on n rejects blue 208 and above, which would run past the digit
    // 9.
    int n = (c.B - 8) / 20;
    return c == Grey(20 * n + 8, 253) && n < 10 ? char('0' + n) : '?';
}

YBitmap Untouched(int width, int height)
{
    YBitmap b(width, height, false);
    b.Fill(kUntouched);
    return b;
}

// The source row of each target row, read down column x, top to bottom.
std::string RowsDown(const YBitmap& b, int x)
{
    std::string rows;
    for (int y = 0; y < b.GetHeight(); ++y)
        rows += BandOf(b.GetColor(x, y));
    return rows;
}

// The source column of each target column, read along row y.
std::string ColumnsAcross(const YBitmap& b, int y)
{
    std::string columns;
    for (int x = 0; x < b.GetWidth(); ++x)
        columns += BandOf(b.GetColor(x, y));
    return columns;
}

// The repeated axis, the same cases for rows (StretchBltH) and columns (StretchBltV): a source
// of 6 bands onto 10 target pixels.
struct RepeatCase {
    // Ranges include both ends: 0 to 7 is eight pixels, and band 2 to 4 is three source lines.
    // Once the band has been cut to the source, target pixel p shows its line number (p - first)
    // mod the band's length, counted from 0.
    const char* what;
    int clipFirst, clipLast;
    int first, last;  // destination
    int band1, band2;
    const char* expected;  // the band shown at each of the 10 target pixels
};

// In the second case pixel 4 is the first one visible and shows 2 + 4 mod 3 = 3; a destination
// from -4 puts pixel 0 at the same offset. Cutting comes before repeating: 4 to 9 becomes 4 to 5
// with a period of 2, and -2 to 1 becomes 0 to 1, so the pixel at the destination's start shows 0.
const RepeatCase kRepeatCases[] = {
    {"band of 3 onto 8", 0, 9, 0, 7, 2, 4, "23423423.."},
    {"the first 4 clipped away: the pattern does not shift", 4, 9, 0, 7, 2, 4, "....3423.."},
    {"destination starting outside: measured from its own first pixel", 0, 9, -4, 9, 2, 4,
     "3423423423"},
    {"band reaching beyond the source is cut to it", 0, 9, 0, 9, 4, 9, "4545454545"},
    {"band starting on the source's last one repeats it", 0, 9, 0, 9, 5, 7, "5555555555"},
    {"band starting beyond the source", 0, 9, 0, 9, 6, 7, ".........."},
    {"band starting before the source starts at 0", 0, 9, 2, 9, -2, 1, "..01010101"},
    {"band wholly before the source", 0, 9, 0, 9, -3, -1, ".........."},
    {"reversed band", 0, 9, 0, 9, 4, 2, ".........."},
    {"reversed destination", 0, 9, 6, 5, 0, 1, ".........."},
    {"destination wholly past the clip", 0, 4, 5, 9, 0, 1, ".........."},
    {"huge destination", 0, 9, INT_MIN, INT_MAX, 0, 2, "2012012012"},
};

} // namespace

TEST(YBitmapStretchBltH, RepeatsTheBandRowsDownwardsFromTheDestinationTop)
{
    // INT_MIN = -2^31 and 2^31 mod 3 = 2: row 0 shows the band's third row.
    YBitmap source = RowBands(4, 6);
    // Each band is uniform along its row, so stretching 4 source columns over 5 target columns
    // cannot change the digits, and every column must read the same string.
    for (const RepeatCase& c : kRepeatCases) {
        YBitmap target = Untouched(5, 10);
        target.SetClipRect({0, c.clipFirst, 4, c.clipLast});
        target.StretchBltH(0, c.first, 4, c.last, source, 0.0f, c.band1, 3.0f, c.band2, kCopy);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(RowsDown(target, x), c.expected) << c.what << ", column " << x;
    }
}

TEST(YBitmapStretchBltV, RepeatsTheBandColumnsAcrossFromTheDestinationLeft)
{
    YBitmap source = ColumnBands(6, 4);
    for (const RepeatCase& c : kRepeatCases) {
        YBitmap target = Untouched(10, 5);
        target.SetClipRect({c.clipFirst, 0, c.clipLast, 4});
        target.StretchBltV(c.first, 0, c.last, 4, source, c.band1, 0.0f, c.band2, 3.0f, kCopy);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(ColumnsAcross(target, y), c.expected) << c.what << ", row " << y;
    }
}

TEST(YBitmapStretchBltH, TenRowsIntoTwentyFive)
{
    YBitmap source = RowBands(3, 10);
    YBitmap target = Untouched(2, 25);
    // The band is the whole source, so the pattern wraps after row 9 and stops partway: row 24
    // shows 24 mod 10 = 4.
    target.StretchBltH(0, 0, 1, 24, source, 0.0f, 0, 2.0f, 9, kCopy);
    EXPECT_EQ(RowsDown(target, 0), "0123456789012345678901234");
}

TEST(YBitmapStretchBltV, OneColumnBandFillsEveryColumnWithThatColumnStretched)
{
    YBitmap source = MakeBitmap(5, 3, [](int x, int y) { return RGB(x * 50, y * 100, 7); });
    YBitmap target = Untouched(6, 7);
    target.StretchBltV(0, 0, 5, 6, source, 3, 0.0f, 3, 2.0f, kCopy);
    // The reference is one target column whose two horizontal source positions are both 3, so it
    // samples source column 3 alone while the rows stretch from 0 to 2.
    YBitmap column = Untouched(1, 7);
    column.StretchBlt(0, 0, 0, 6, source, 3.0f, 0.0f, 3.0f, 2.0f, kCopy);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(target.GetColor(x, y), column.GetColor(0, y)) << x << ", " << y;
    // Without a difference between two rows, a copy that did not stretch at all could pass the
    // loop above.
    EXPECT_NE(column.GetColor(0, 0), column.GetColor(0, 3));
}

// With a band of one row (column), the repeated copies are the stretched copy with a zero step
// on that axis: the stretched axis is clipped and sampled exactly as there.
TEST(YBitmapStretchBltH, StretchedAxisIsTheStretchedCopysOwn)
{
    YBitmap source =
        MakeBitmap(7, 5, [](int x, int y) { return RGB(x * 37, y * 60, x * y, 90 + x); });
    std::mt19937 random(7);
    auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Quarter steps from -3 to 9 are exact as floats and reach past both ends of the 7 by 5
    // source.
    auto position = [&] { return float(between(-12, 36)) / 4; };
    // About one coordinate in ten comes from the whole int range, where x2 - x1 may not fit an
    // int; the others stay near the 15 by 10 target.
    auto coordinate = [&] { return between(0, 9) ? between(-15, 30) : between(INT_MIN, INT_MAX); };
    for (int round = 0; round < 400; ++round) {
        YRect clip{between(0, 14), between(0, 9), between(0, 14), between(0, 9)};
        int x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
        float s1 = position(), s2 = position();
        int band = between(0, 4);
        YBitmap repeated = Untouched(15, 10), stretched = Untouched(15, 10);
        for (YBitmap* b : {&repeated, &stretched})
            b->SetClipRect(clip);
        repeated.StretchBltH(x1, y1, x2, y2, source, s1, band, s2, band, kCopy);
        stretched.StretchBlt(x1, y1, x2, y2, source, s1, float(band), s2, float(band), kCopy);
        ASSERT_TRUE(SamePixels(repeated, stretched)) << "H, round " << round;

        // Pixels left from the first half would otherwise hide ones the second half failed to
        // draw.
        repeated.Fill(kUntouched);
        stretched.Fill(kUntouched);
        repeated.StretchBltV(x1, y1, x2, y2, source, band, s1, band, s2, kCopy);
        stretched.StretchBlt(x1, y1, x2, y2, source, float(band), s1, float(band), s2, kCopy);
        ASSERT_TRUE(SamePixels(repeated, stretched)) << "V, round " << round;
    }
}

TEST(YBitmapStretchBltH, AppliesTheOperatorOncePerClippedPixelInRowOrder)
{
    YBitmap source = RowBands(3, 4);
    YBitmap target(8, 8, false);
    // The destination spans 24 columns by 14 rows, but the clip leaves 4 by 6, so the operator
    // must run 24 times.
    target.SetClipRect({2, 1, 5, 6});
    std::vector<Plot> plots;
    target.StretchBltH(-3, -1, 20, 12, source, 0.0f, 1, 2.0f, 3, RecordingOp{&plots});
    std::vector<Plot> expected;
    for (int y = 1; y <= 6; ++y)
        for (int x = 2; x <= 5; ++x)
            expected.push_back({x, y, -1, {}});
    ASSERT_EQ(plots.size(), expected.size());
    for (size_t i = 0; i < plots.size(); ++i)
        EXPECT_EQ((YPoint{plots[i].x, plots[i].y}), (YPoint{expected[i].x, expected[i].y})) << i;
}

TEST(YBitmapStretchBltH, EmptySourcePalettedSourceAndPalettedTarget)
{
    // An empty source with a zero step on both axes still draws nothing.
    for (int x2 : {0, 3}) {
        YBitmap target = Untouched(4, 3);
        target.StretchBltH(0, 0, x2, 2, YBitmap(), 0.0f, 0, 0.0f, 0, kCopy);
        target.StretchBltV(0, 0, x2, 2, YBitmap(), 0, 0.0f, 0, 0.0f, kCopy);
        target.StretchBlt(0, 0, x2, 2, YBitmap(), 0.0f, 0.0f, 0.0f, 0.0f, kCopy);
        EXPECT_EQ(RowsDown(target, 0), "...") << x2;
    }

    // A paletted source is read through its palette.
    YColor palette[256];
    // Each index gets its own colour, so a wrong index shows. The mask keeps 5 i in a byte: for
    // 100, 500 becomes 244.
    for (int i = 0; i < 256; ++i)
        palette[i] = RGB(i, 255 - i, (5 * i) & 255, 128 + i / 2);
    YBitmap paletted;
    paletted.CreatePaletted({4, 3}, palette);
    for (int i = 0; i < 12; ++i)
        paletted.GetIndices()[i] = uint8_t(i * 21);
    YBitmap expanded = MakeBitmap(4, 3, [&](int x, int y) { return paletted.GetColor(x, y); });
    YBitmap fromPaletted = Untouched(9, 8), fromExpanded = Untouched(9, 8);
    fromPaletted.StretchBltH(0, 0, 8, 3, paletted, 0.5f, 0, 3.0f, 2, kCopy);
    fromExpanded.StretchBltH(0, 0, 8, 3, expanded, 0.5f, 0, 3.0f, 2, kCopy);
    // The column copy fills rows 4 to 7, below the row copy in 0 to 3, so one comparison covers
    // both. The check at the last pixel, (8, 7), rules out two targets that agree there only
    // because neither was drawn.
    fromPaletted.StretchBltV(0, 4, 8, 7, paletted, 1, 0.0f, 3, 2.0f, kCopy);
    fromExpanded.StretchBltV(0, 4, 8, 7, expanded, 1, 0.0f, 3, 2.0f, kCopy);
    EXPECT_TRUE(SamePixels(fromPaletted, fromExpanded));
    EXPECT_NE(fromPaletted.GetColor(8, 7), kUntouched);

    // Nothing is drawn into a paletted target.
    paletted.StretchBltH(0, 0, 3, 2, expanded, 0.0f, 0, 3.0f, 2, kCopy);
    paletted.StretchBltV(0, 0, 3, 2, expanded, 0, 0.0f, 3, 2.0f, kCopy);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(paletted.GetIndices()[i], uint8_t(i * 21));
}

TEST(YDrawerToYBitmap, StretchedCopiesDrawTheRoutineOfTheirOperation)
{
    YBitmap source =
        MakeBitmap(5, 4, [](int x, int y) { return RGB(x * 60, y * 80, 200, 50 + x * 40); });
    const YRect clip{1, 1, 10, 8};
    const YColor background = RGB(90, 160, 30, 200);
    // One side goes through the drawer with integer positions and an operator chosen at run time,
    // the other calls the bitmap's copy with the typed operator. std::function gives the different
    // lambdas one type for the table.
    struct Case {
        const char* what;
        std::function<void(YDrawer&)> draw;
        std::function<void(YBitmap&)> expected;
    };
    // Only the low byte of the alpha counts.
    const int alpha = 0x17F80;
    const YColorOp op = YColorOp::Lighten;
    // 0x17F80 & 0xFF is 0x80, so the drawer has to arrive at this same operator.
    const YPixelOp<YColorOp::Lighten> lighten{{0, 0, 0, 0x80}};
    const Case cases[] = {
        {"StretchBlt",
         [&](YDrawer& d) { d.StretchBlt(-2, 0, 9, 11, &source, 0, 1, 4, 3, alpha, op); },
         [&](YBitmap& b) { b.StretchBlt(-2, 0, 9, 11, source, 0.0f, 1.0f, 4.0f, 3.0f, lighten); }},
        {"StretchBltH",
         [&](YDrawer& d) { d.StretchBltH(-2, 0, 9, 11, &source, 0, 1, 4, 3, alpha, op); },
         [&](YBitmap& b) { b.StretchBltH(-2, 0, 9, 11, source, 0.0f, 1, 4.0f, 3, lighten); }},
        {"StretchBltV",
         [&](YDrawer& d) { d.StretchBltV(-2, 0, 9, 11, &source, 1, 0, 3, 3, alpha, op); },
         [&](YBitmap& b) { b.StretchBltV(-2, 0, 9, 11, source, 1, 0.0f, 3, 3.0f, lighten); }},
    };
    for (const Case& c : cases) {
        YBitmap drawn = MakeBitmap(12, 10, [&](int, int) { return background; });
        YBitmap expected = MakeBitmap(12, 10, [&](int, int) { return background; });
        drawn.SetClipRect(clip);
        expected.SetClipRect(clip);
        YDrawerToYBitmap drawer(&drawn);
        c.draw(drawer);
        c.expected(expected);
        EXPECT_TRUE(SamePixels(drawn, expected)) << c.what;
        // (5, 5) lies inside the clip and must change; (0, 0) lies inside the destination but
        // outside the clip and must not.
        EXPECT_NE(drawn.GetColor(5, 5), background) << c.what;
        EXPECT_EQ(drawn.GetColor(0, 0), background) << c.what;
        // Nothing was prepared for a system blend.
        EXPECT_EQ(source.GetAlphaSysBitmap(), nullptr) << c.what;
    }
}

TEST(YDrawerToYBitmap, StretchedCopiesOfNothingDrawNothing)
{
    YBitmap source = MakeBitmap(2, 2, [](int, int) { return Grey(200); });
    YBitmap empty;
    YBitmap target = Untouched(4, 4);
    YDrawerToYBitmap drawer(&target);
    for (YColorOp op : {YColorOp::None, YColorOp(17)}) {
        drawer.StretchBlt(0, 0, 3, 3, &source, 0, 0, 1, 1, 255, op);
        drawer.StretchBltH(0, 0, 3, 3, &source, 0, 0, 1, 1, 255, op);
        drawer.StretchBltV(0, 0, 3, 3, &source, 0, 0, 1, 1, 255, op);
    }
    // The cast gives both elements the type YBitmap*, without which the list's type could not be
    // deduced.
    for (YBitmap* nothing : {&empty, static_cast<YBitmap*>(nullptr)}) {
        drawer.StretchBlt(0, 0, 0, 3, nothing, 0, 0, 0, 0, 255, YColorOp::Copy);
        drawer.StretchBltH(0, 0, 0, 3, nothing, 0, 0, 0, 0, 255, YColorOp::Copy);
        drawer.StretchBltV(0, 0, 0, 3, nothing, 0, 0, 0, 0, 255, YColorOp::Copy);
    }
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(RowsDown(target, x), "....") << x;
    // Without a target nothing happens either.
    YDrawerToYBitmap none;
    // Source and operator are valid, so the absent target alone must stop these calls; returning
    // without a crash is the whole check.
    none.StretchBlt(0, 0, 3, 3, &source, 0, 0, 1, 1, 255, YColorOp::Copy);
    none.StretchBltH(0, 0, 3, 3, &source, 0, 0, 1, 1, 255, YColorOp::Copy);
    none.StretchBltV(0, 0, 3, 3, &source, 0, 0, 1, 1, 255, YColorOp::Copy);
}

TEST(YDrawerToYBitmap, OnePixelSourceStretchedWithCopyLosesOneStep)
{
    // (b * 255) >> 8 in every byte: only the vertical step of the sample runs.
    struct Case { int b, expected; };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{100, 99}, Case{255, 254}}) {
        // Alpha equals the grey, so all four bytes test the rounding: 100 gives 25500 >> 8 = 99,
        // and 1 gives 255 >> 8 = 0.
        YBitmap source = MakeBitmap(1, 1, [&](int, int) { return Grey(c.b, c.b); });
        YBitmap target = Untouched(3, 3);
        YDrawerToYBitmap drawer(&target);
        // Each copy has one row of the target to itself, so y in a failure message tells which
        // copy went wrong.
        drawer.StretchBlt(0, 0, 2, 0, &source, 0, 0, 0, 0, 255, YColorOp::Copy);
        drawer.StretchBltH(0, 1, 2, 1, &source, 0, 0, 0, 0, 255, YColorOp::Copy);
        drawer.StretchBltV(0, 2, 2, 2, &source, 0, 0, 0, 0, 255, YColorOp::Copy);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(target.GetColor(x, y), Grey(c.expected, c.expected))
                    << c.b << " at " << x << ", " << y;
    }
}
