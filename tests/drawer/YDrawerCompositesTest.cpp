// Composite drawing through the drawer's own operations, seen as the calls a recording drawer
// receives: tiled and striped blits of the child area, fitted and nine-part bitmaps, the double
// gradient, the selection rectangle and the double polyline.
#include "core/YList.h"
#include "drawer/YDrawer.h"
#include "tests/drawer/YRecordingDrawer.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Op = YColorOp;
using Calls = std::vector<std::string>;

// A recording drawer whose bitmaps are named "bitmap" (10 x 10) and "empty".
struct Recorder : RecordingDrawer {
    YBitmap bitmap{10, 10, false};
    YBitmap empty;
    Recorder()
    {
        Name(&bitmap, "bitmap");
        Name(&empty, "empty");
    }
    // The calls so far, forgotten.
    Calls Take()
    {
        // Swapping empties the log as it hands it over, so each check sees just the calls made
        // since the one before.
        Calls taken;
        taken.swap(calls);
        return taken;
    }
};

} // namespace

TEST(YDrawerComposites, PatBltLaysBitBltTilesFromTheTopLeftCorner)
{
    Recorder d;
    // The YDrawer:: prefix picks the base implementation, because a plain PatBlt call would only
    // be logged; the BitBlt calls inside it still reach the recorder. Tiles are 10 wide, so they
    // start at 0, 10 and 20, and the last one ends at 24 with the destination.
    d.YDrawer::PatBlt(0, 0, 24, 9, &d.bitmap, 0, 0, 9, 9, 200, Op::Add);
    EXPECT_EQ(d.Take(), (Calls{"GetClipRect()", "BitBlt(0, 0, 9, 9, bitmap, 0, 0, 200, 7)",
                               "BitBlt(10, 0, 19, 9, bitmap, 0, 0, 200, 7)",
                               "BitBlt(20, 0, 24, 9, bitmap, 0, 0, 200, 7)"}));

    // Rows of tiles too, the last row cut at the bottom.
    d.YDrawer::PatBlt(5, 5, 9, 12, &d.bitmap, 2, 3, 6, 7, 255, Op::Copy);
    // Source 2 to 6 by 3 to 7 is a tile of 5 by 5, so the second tile starts at row 10 and keeps
    // only its top 3 rows.
    EXPECT_EQ(d.Take(), (Calls{"GetClipRect()", "BitBlt(5, 5, 9, 9, bitmap, 2, 3, 255, 3)",
                               "BitBlt(5, 10, 9, 12, bitmap, 2, 3, 255, 3)"}));
}

TEST(YDrawerComposites, TiledBlitsVisitOnlyTilesInsideTheClipKeepingTheirPlaces)
{
    // Tiles of 3 x 2 from -2^30: the tile that holds column 0 starts at -1.
    Recorder d;
    d.clip = {0, 0, 2, 1};
    // 2^30 mod 3 = 1, so column 0 is the second column of its tile; 2^30 is even, so row 0 starts
    // a tile. Stepping from the left edge would pass about 358 million tiles first. The clip
    // selects tiles but does not trim them: the second runs to 4 although the clip ends at 2.
    const int32_t far = 1 << 30;
    d.YDrawer::PatBlt(-far, -far, far, far, &d.bitmap, 0, 0, 2, 1, 255, Op::Copy);
    EXPECT_EQ(d.Take(), (Calls{"GetClipRect()", "BitBlt(-1, 0, 1, 1, bitmap, 0, 0, 255, 3)",
                               "BitBlt(2, 0, 4, 1, bitmap, 0, 0, 255, 3)"}));

    // Only the repeated axis is split; the columns go to StretchBlt whole, as their scale depends
    // on the full width. Strips of 3 rows cover -2 to 0 and 1 to 3, which is enough for clip rows
    // 0 and 1.
    d.YDrawer::StretchBltH(INT_MIN, INT_MIN, INT_MAX, INT_MAX, &d.bitmap, 1, 0, 8, 2, 9, Op::Copy);
    // 2^31 = 3 * 715827882 + 2: the strip holding row 0 starts at -2.
    EXPECT_EQ(d.Take(),
              (Calls{"GetClipRect()",
                     "StretchBlt(-2147483648, -2, 2147483647, 0, bitmap, 1, 0, 8, 2, 9, 3)",
                     "StretchBlt(-2147483648, 1, 2147483647, 3, bitmap, 1, 0, 8, 2, 9, 3)"}));

    d.clip = {5, 0, 4, 99};  // empty
    d.YDrawer::StretchBltV(0, 0, 99, 99, &d.bitmap, 0, 0, 0, 9, 255, Op::Copy);
    EXPECT_EQ(d.Take(), (Calls{"GetClipRect()"}));
}

TEST(YDrawerComposites, StripedBlitsStretchAlongOneAxisAndRepeatAlongTheOther)
{
    // A band of 10 rows into 25: strips of 10, 10 and 5 rows, the last taking the top 5.
    Recorder d;
    d.YDrawer::StretchBltH(0, 0, 49, 24, &d.bitmap, 0, 0, 9, 9, 128, Op::Alphablend);
    EXPECT_EQ(d.Take(),
              (Calls{"GetClipRect()", "StretchBlt(0, 0, 49, 9, bitmap, 0, 0, 9, 9, 128, 1)",
                     "StretchBlt(0, 10, 49, 19, bitmap, 0, 0, 9, 9, 128, 1)",
                     "StretchBlt(0, 20, 49, 24, bitmap, 0, 0, 9, 4, 128, 1)"}));

    // The band is 3 columns wide, so strips start at 3, 6 and 9. The last has one column left and
    // takes source column 4 alone; shortening the source with the target keeps the repeated axis
    // at its own scale.
    d.YDrawer::StretchBltV(3, 1, 9, 40, &d.bitmap, 4, 2, 6, 8, 128, Op::Alphablend);
    EXPECT_EQ(d.Take(),
              (Calls{"GetClipRect()", "StretchBlt(3, 1, 5, 40, bitmap, 4, 2, 6, 8, 128, 1)",
                     "StretchBlt(6, 1, 8, 40, bitmap, 4, 2, 6, 8, 128, 1)",
                     "StretchBlt(9, 1, 9, 40, bitmap, 4, 2, 4, 8, 128, 1)"}));
}

TEST(YDrawerComposites, TiledBlitsOfNothingReturnAtOnce)
{
    // A reversed source rectangle along a tiled axis would give tiles that never advance.
    Recorder d;
    // The expected log is wholly empty, without even GetClipRect, so the source must be checked
    // first. With columns 5 to 2 the tile width would be 2 - 5 + 1 = -2.
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    YBitmap* bitmap = &d.bitmap;
    const Case cases[] = {
        {"PatBlt, columns reversed",
         [&] { d.YDrawer::PatBlt(0, 0, 99, 99, bitmap, 5, 0, 2, 9, 255, Op::Copy); }},
        {"PatBlt, rows reversed",
         [&] { d.YDrawer::PatBlt(0, 0, 99, 99, bitmap, 0, 5, 9, 2, 255, Op::Copy); }},
        {"PatBlt, empty bitmap",
         [&] { d.YDrawer::PatBlt(0, 0, 99, 99, &d.empty, 0, 0, 9, 9, 255, Op::Copy); }},
        {"PatBlt, no bitmap",
         [&] { d.YDrawer::PatBlt(0, 0, 99, 99, nullptr, 0, 0, 9, 9, 255, Op::Copy); }},
        {"StretchBltH, rows reversed",
         [&] { d.YDrawer::StretchBltH(0, 0, 99, 99, bitmap, 0, 5, 9, 2, 255, Op::Copy); }},
        {"StretchBltH, empty bitmap",
         [&] { d.YDrawer::StretchBltH(0, 0, 99, 99, &d.empty, 0, 0, 9, 9, 255, Op::Copy); }},
        {"StretchBltV, columns reversed",
         [&] { d.YDrawer::StretchBltV(0, 0, 99, 99, bitmap, 5, 0, 2, 9, 255, Op::Copy); }},
        {"StretchBltV, no bitmap",
         [&] { d.YDrawer::StretchBltV(0, 0, 99, 99, nullptr, 0, 0, 9, 9, 255, Op::Copy); }},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(d.Take(), Calls{}) << c.what;
    }
}

TEST(YDrawerComposites, DrawBitmapFittedPlacesWithoutEnlarging)
{
    struct Case {
        const char* what;
        YRect destination, source;
        int flags;
        const char* expected;  // "" for nothing
    };
    // Sizes here are right minus left, so these are 100 and 10 wide, and an unscaled bitmap is
    // centred at (100 - 10) / 2 = 45. A source that is too large shrinks by one factor on both
    // axes: 200 by 100 becomes 100 by 50, with its top at 25.
    const YRect d100{0, 0, 100, 100}, s10{0, 0, 10, 10};
    // Flags 1, 2 and 4 act on columns, 8, 16 and 32 on rows; an axis without a flag is centred.
    // With only 4 or 32 set, one axis fills the destination and the other does not follow, so
    // proportions change. In the last case the height is 50 * (2^31 - 1) / (2^32 - 1), just under
    // 25 and cut to 24, which puts the top at (100 - 24) / 2 = 38.
    const Case cases[] = {
        {"smaller: unscaled, centred", d100, s10, 0,
         "BitBlt(45, 45, 55, 55, bitmap, 0, 0, 77, 2)"},
        {"centred from the destination's corner", {10, 20, 110, 120}, {3, 4, 13, 14}, 0,
         "BitBlt(55, 65, 65, 75, bitmap, 3, 4, 77, 2)"},
        {"wider: width-limited", d100, {0, 0, 200, 100}, 0,
         "StretchBlt(0, 25, 100, 75, bitmap, 0, 0, 200, 100, 77, 2)"},
        {"taller: height-limited", d100, {0, 0, 100, 200}, 0,
         "StretchBlt(25, 0, 75, 100, bitmap, 0, 0, 100, 200, 77, 2)"},
        {"1 left", d100, s10, 1, "BitBlt(0, 45, 10, 55, bitmap, 0, 0, 77, 2)"},
        {"2 right", d100, s10, 2, "BitBlt(90, 45, 100, 55, bitmap, 0, 0, 77, 2)"},
        {"1 before 2", d100, s10, 3, "BitBlt(0, 45, 10, 55, bitmap, 0, 0, 77, 2)"},
        {"4 full width", d100, s10, 4 | 1,
         "StretchBlt(0, 45, 100, 55, bitmap, 0, 0, 10, 10, 77, 2)"},
        {"8 top", d100, s10, 8, "BitBlt(45, 0, 55, 10, bitmap, 0, 0, 77, 2)"},
        {"16 bottom", d100, s10, 16, "BitBlt(45, 90, 55, 100, bitmap, 0, 0, 77, 2)"},
        {"32 full height", d100, s10, 32 | 8,
         "StretchBlt(45, 0, 55, 100, bitmap, 0, 0, 10, 10, 77, 2)"},
        {"full both ways at the source's size", {0, 0, 10, 10}, {5, 5, 15, 15}, 4 | 32,
         "BitBlt(0, 0, 10, 10, bitmap, 5, 5, 77, 2)"},
        {"one-pixel-wide source", d100, {0, 0, 0, 10}, 0, ""},
        {"reversed destination", {100, 0, 0, 100}, {0, 0, 10, 10}, 0, ""},
        {"flat destination", {0, 0, 100, 0}, {0, 0, 10, 10}, 0, ""},
        // Products of these sizes need more than 32 bits.
        {"sizes near 2^32", {0, 0, INT_MAX, 100}, {INT_MIN, 0, INT_MAX, 50}, 0,
         "StretchBlt(0, 38, 2147483647, 62, bitmap, -2147483648, 0, 2147483647, 50, 77, 2)"},
    };
    for (const Case& c : cases) {
        Recorder d;
        d.YDrawer::DrawBitmapFitted(c.destination, &d.bitmap, c.source, c.flags, 77, Op::Modulate);
        EXPECT_EQ(d.Take(), *c.expected ? Calls{c.expected} : Calls{}) << c.what;
    }
}

TEST(YDrawerComposites, DrawBitmapWithFillPicksTheOperationOfTheFill)
{
    Recorder d;
    const YRect to{1, 2, 30, 40}, from{3, 4, 5, 6};
    const std::string arguments = "(1, 2, 30, 40, bitmap, 3, 4, 5, 6, 9, 4)";
    struct Case { YBitmapFill fill; const char* operation; };
    // The pattern names cross over: HPattern repeats along x, which is StretchBltV, and VPattern
    // repeats along y, which is StretchBltH. Rectangles, alpha and operator must go through
    // unchanged, so all four cases share one argument string.
    for (Case c : {Case{YBitmapFill::Stretch, "StretchBlt"},
                   Case{YBitmapFill::HPattern, "StretchBltV"},
                   Case{YBitmapFill::VPattern, "StretchBltH"},
                   Case{YBitmapFill::Pattern, "PatBlt"}}) {
        d.DrawBitmapWithFill(to, &d.bitmap, from, c.fill, 9, Op::Overlay);
        EXPECT_EQ(d.Take(), Calls{c.operation + arguments}) << int(c.fill);
        // Nothing for an empty bitmap.
        d.DrawBitmapWithFill(to, &d.empty, from, c.fill, 9, Op::Overlay);
        d.DrawBitmapWithFill(to, nullptr, from, c.fill, 9, Op::Overlay);
        EXPECT_EQ(d.Take(), Calls{}) << int(c.fill);
    }
    // These values match none of the four fills and must raise the error instead of picking one;
    // the check after the loop shows that nothing was drawn first.
    for (int fill : {4, -1}) {
        EXPECT_YEXCEPTION(
            d.DrawBitmapWithFill(to, &d.bitmap, from, YBitmapFill(fill), 9, Op::Overlay),
            u"Invalid bitmap layout flags specified for processing.", 0)
            << "fill " << fill;
    }
    EXPECT_EQ(d.Take(), Calls{});
}

TEST(YDrawerComposites, DrawBitmapWithCornersDrawsItsPartsInOrder)
{
    // Both ranges include their ends, so a corner 3 wide takes source columns 7 to 9 on the right,
    // starting at 9 - 3 + 1, and target columns 147 to 149. The middle keeps what is left: 3 to 6
    // in the source and 103 to 146 in the target.
    const YRect to{100, 200, 149, 229}, from{0, 0, 9, 9};
    const auto stretch = YBitmapFill::Stretch, hpattern = YBitmapFill::HPattern,
               vpattern = YBitmapFill::VPattern;
    struct Case {
        const char* what;
        YRect destination;
        YSize corners;
        Calls expected;
    };
    // Corners keep their pixel size through BitBlt, while the other parts follow the fills, passed
    // in the order centre, top and bottom, left and right. A corner width of 0 leaves out the
    // corners and the side edges, and the remaining parts take the full width; a height of 0 does
    // the same for rows.
    const Case cases[] = {
        {"nine parts",
         to,
         {3, 2},
         {"StretchBltV(103, 200, 146, 201, bitmap, 3, 0, 6, 1, 50, 1)",  // top
          "StretchBltV(103, 228, 146, 229, bitmap, 3, 8, 6, 9, 50, 1)",  // bottom
          "BitBlt(100, 200, 102, 201, bitmap, 0, 0, 50, 1)",  // top left
          "BitBlt(100, 228, 102, 229, bitmap, 0, 8, 50, 1)",  // bottom left
          "BitBlt(147, 200, 149, 201, bitmap, 7, 0, 50, 1)",  // top right
          "BitBlt(147, 228, 149, 229, bitmap, 7, 8, 50, 1)",  // bottom right
          "StretchBltH(100, 202, 102, 227, bitmap, 0, 2, 2, 7, 50, 1)",  // left
          "StretchBltH(147, 202, 149, 227, bitmap, 7, 2, 9, 7, 50, 1)",  // right
          "StretchBlt(103, 202, 146, 227, bitmap, 3, 2, 6, 7, 50, 1)"}},  // centre
        {"no corner width: top, bottom and centre",
         to,
         {0, 2},
         {"StretchBltV(100, 200, 149, 201, bitmap, 0, 0, 9, 1, 50, 1)",
          "StretchBltV(100, 228, 149, 229, bitmap, 0, 8, 9, 9, 50, 1)",
          "StretchBlt(100, 202, 149, 227, bitmap, 0, 2, 9, 7, 50, 1)"}},
        {"no corner height: left, right and centre",
         to,
         {3, 0},
         {"StretchBltH(100, 200, 102, 229, bitmap, 0, 0, 2, 9, 50, 1)",
          "StretchBltH(147, 200, 149, 229, bitmap, 7, 0, 9, 9, 50, 1)",
          "StretchBlt(103, 200, 146, 229, bitmap, 3, 0, 6, 9, 50, 1)"}},
        {"the source's own size: one BitBlt",
         {20, 30, 29, 39},
         {3, 2},
         {"BitBlt(20, 30, 29, 39, bitmap, 0, 0, 50, 1)"}},
    };
    for (const Case& c : cases) {
        Recorder d;
        d.DrawBitmapWithCorners(c.destination, &d.bitmap, from, c.corners, stretch, hpattern,
                                vpattern, 50, Op::Alphablend);
        EXPECT_EQ(d.Take(), c.expected) << c.what;
        d.DrawBitmapWithCorners(c.destination, &d.empty, from, c.corners, stretch, hpattern,
                                vpattern, 50, Op::Alphablend);
        EXPECT_EQ(d.Take(), Calls{}) << c.what;
    }

    // A bad fill of a part passes through.
    Recorder d;
    // The bad value is the centre's fill, the first of the three; the test asks only that the
    // exception reaches the caller, not which parts were drawn before it.
    EXPECT_THROW(d.DrawBitmapWithCorners(to, &d.bitmap, from, {3, 2}, YBitmapFill(7), hpattern,
                                         vpattern, 50, Op::Alphablend),
                 YException);
}

TEST(YDrawerComposites, DoubleGradientMeetsInTheMiddle)
{
    const YColor a{1, 2, 3, 4}, b{5, 6, 7, 8};
    struct Case {
        const char* what;
        YRect rect;
        int direction;
        Calls expected;
    };
    // Rows 10 to 21 split at 31 / 2 = 15, and the second half starts one later with the colours
    // swapped, so both halves reach the second colour at the middle. The halving rounds towards
    // zero: -7 / 2 = -3 gives the first half 5 columns and the second 3. When the middle is
    // already the last line, the second half would start at INT_MAX + 1, so it is left out.
    const Case cases[] = {
        {"rows split at (top + bottom) / 2", {0, 10, 5, 21}, 2,
         {"FillRectangleGradient(0, 10, 5, 15, {1 2 3 4}, {5 6 7 8}, 2, 7)",
          "FillRectangleGradient(0, 16, 5, 21, {5 6 7 8}, {1 2 3 4}, 2, 7)"}},
        {"columns for direction 1", {-7, 0, 0, 5}, 1,
         {"FillRectangleGradient(-7, 0, -3, 5, {1 2 3 4}, {5 6 7 8}, 1, 7)",
          "FillRectangleGradient(-2, 0, 0, 5, {5 6 7 8}, {1 2 3 4}, 1, 7)"}},
        {"columns for any other direction, passed on as it is", {0, 0, 9, 5}, 0,
         {"FillRectangleGradient(0, 0, 4, 5, {1 2 3 4}, {5 6 7 8}, 0, 7)",
          "FillRectangleGradient(5, 0, 9, 5, {5 6 7 8}, {1 2 3 4}, 0, 7)"}},
        {"the middle computed without overflow", {0, INT_MAX - 2, 5, INT_MAX}, 2,
         {"FillRectangleGradient(0, 2147483645, 5, 2147483646, {1 2 3 4}, {5 6 7 8}, 2, 7)",
          "FillRectangleGradient(0, 2147483647, 5, 2147483647, {5 6 7 8}, {1 2 3 4}, 2, 7)"}},
        {"no second half after the last line", {0, INT_MAX, 5, INT_MAX}, 2,
         {"FillRectangleGradient(0, 2147483647, 5, 2147483647, {1 2 3 4}, {5 6 7 8}, 2, 7)"}},
    };
    for (const Case& c : cases) {
        Recorder d;
        d.FillRectangleDoubleGradient(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, a, b,
                                      c.direction, Op::Add);
        EXPECT_EQ(d.Take(), c.expected) << c.what;
    }
}

TEST(YDrawerComposites, SelectionRectangleIsAFaintFillAndAnOpaqueOutline)
{
    Recorder d;
    d.pixel = {10, 20, 30, 199};  // the standard colour: alpha ((199 + 1) * 50) >> 8 = 39
    // The fill comes first so that the outline lies on top of it; the two share a colour and
    // differ in alpha, 39 against 255.
    const Calls expected{"GetStdColor(6)", "FillRectangle(2, 3, 8, 9, {10 20 30 39}, 1)",
                         "Rectangle(2, 3, 8, 9, {10 20 30 255}, 1)"};
    d.DrawSelectionRectangle(2, 3, 8, 9, YStdColor::Green);
    EXPECT_EQ(d.Take(), expected);
    // The edges are put in order separately on each axis: here both pairs are reversed, in the
    // next call only left and right.
    d.DrawSelectionRectangle(8, 9, 2, 3, YStdColor::Green);
    EXPECT_EQ(d.Take(), expected);
    d.DrawSelectionRectangle(8, 3, 2, 9, YStdColor::Green);
    EXPECT_EQ(d.Take(), expected);
}

TEST(YDrawerComposites, PolyLineDMovesToTheFirstPointAndDrawsToEachNext)
{
    Recorder d;
    // Neither an empty list nor a single point makes a line, so not even MoveToD may be sent.
    YList<YPointD> points;
    d.PolyLineD(points, {1, 2, 3, 4}, Op::Copy);
    points.Add({1.5, 2});
    d.PolyLineD(points, {1, 2, 3, 4}, Op::Copy);
    EXPECT_EQ(d.Take(), Calls{});
    points.Add({3, 4.25});
    points.Add({-1, 0});
    d.PolyLineD(points, {1, 2, 3, 4}, Op::Copy);
    EXPECT_EQ(d.Take(), (Calls{"MoveToD(1.5, 2)", "LineToD(3, 4.25, {1 2 3 4}, 3)",
                               "LineToD(-1, 0, {1 2 3 4}, 3)"}));
}
