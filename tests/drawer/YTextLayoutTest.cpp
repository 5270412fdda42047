// The text layouter and the text measures, with a font of fixed 10-pixel advances and 10-pixel
// lines, so that every break, width and position can be stated exactly.
#include "drawer/YTextLayout.h"
#include "tests/drawer/YFakeFont.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kCentered = YTextLayout::kCentered;
constexpr int kRight = YTextLayout::kRight;
constexpr int kJustified = YTextLayout::kJustified;
constexpr int kBottom = YTextLayout::kBottom;
constexpr int kVerticalCenter = YTextLayout::kVerticalCenter;
constexpr int kSingleLine = YTextLayout::kSingleLine;

// Characters as a test writes them: control characters as \n, \t, \1.
std::string Shown(const YString& text, int from, int count)
{
    std::string shown;
    for (int i = from; i < from + count; ++i) {
        YChar c = text[i];
        // Line feed and tab have to be tested before the general case, as both are below 32 and
        // would otherwise show as \10 and \9.
        if (c == 10)
            shown += "\\n";
        else if (c == 9)
            shown += "\\t";
        else if (c < 32)
            shown += "\\" + std::to_string(c);
        else
            shown += char(c);
    }
    return shown;
}

// The current line: what it draws, how many characters it takes, its width, its top-left
// corner and, when justified, step + remainder.
std::string Describe(const YTextLayout& layout)
{
    // "'ab' 3 w20 (0,0)" reads: two characters drawn, three taken with the blank that ended the
    // line, 20 pixels wide, at the origin.
    std::string line = "'" + Shown(layout.source->text, layout.LineStart(), layout.drawCount) +
                       "' " + std::to_string(layout.lineLength) + " w" +
                       std::to_string(layout.lineWidth) + " (" + std::to_string(layout.lineLeft) +
                       "," + std::to_string(layout.lineTop) + ")";
    // Either part may be zero alone: 5 spare pixels beside a single character have no gap to go to
    // and show as j0+5. With three characters the same 5 pixels fill two gaps, j2+1.
    if (layout.justificationStep || layout.justificationRemainder)
        line += " j" + std::to_string(layout.justificationStep) + "+" +
                std::to_string(layout.justificationRemainder);
    return line;
}

struct Laid {
    std::vector<std::string> lines;
    int64_t textHeight;
    int64_t textWidth;
    int32_t lineCount;
};

// Start and every further line.
Laid Lay(YFont& font, const YString& text, const YRect& box, int flags)
{
    YTextSource source{text, &font, 0};
    YTextLayout layout;
    // The layout holds a pointer to source and reads the text through it later, so source has to
    // outlive the layout.
    layout.Start(box.left, box.top, box.right, box.bottom, &source, flags);
    // The totals are complete after Start, before the further lines are visited.
    Laid laid{{}, layout.textHeight, layout.textWidth, layout.lineCount};
    // A lineLength of 0 means that nothing was laid out, as for an empty text. The guard ends the
    // loop if NextLine kept reporting lines.
    for (int guard = 0; layout.lineLength > 0 && guard < 100; ++guard) {
        EXPECT_EQ(source.position, layout.LineStart()) << "the source waits at the line's start";
        // Has to come before NextLine, which replaces the current line.
        laid.lines.push_back(Describe(layout));
        if (!layout.NextLine())
            break;
    }
    return laid;
}

// A box W pixels wide and 100 tall at the origin.
YRect Wide(int32_t width) { return {0, 0, width - 1, 99}; }

} // namespace

TEST(YTextLayout, BreaksPlacesAndCountsLines)
{
    // How breaks are chosen: in 45 pixels "ab c" fits and the d does not, so the line falls back
    // to the blank, taking three characters and drawing two. In "ab c/defgh" at 55 pixels the
    // blank wins although the '/' after it fits as well; on the next line no blank is left, and
    // the '/' ends it. Without either, the word is cut at the last character that fits.
    struct Case {
        const char* name;
        const char* text;
        // Right and bottom are inclusive: Wide(45) ends at column 44.
        YRect box;
        int flags;
        std::vector<std::string> lines;
        // Ten pixels per line. In a box 35 tall, two lines leave 15 spare: centring starts at 7,
        // rounded down, and bottom alignment at the box's top plus 15.
        int64_t textHeight;
    } cases[] = {
        {"empty text", "", Wide(100), 0, {}, 0},
        {"box narrower than the first character", "abc", Wide(5), 0, {}, 0},
        {"break after the blank", "ab cd", Wide(45), 0,
         {"'ab' 3 w20 (0,0)", "'cd' 2 w20 (0,10)"}, 20},
        {"a blank that does not fit breaks too", "ab cd", Wide(25), 0,
         {"'ab' 3 w20 (0,0)", "'cd' 2 w20 (0,10)"}, 20},
        {"word longer than the box cut where it stops fitting", "abcdefg", Wide(35), 0,
         {"'abc' 3 w30 (0,0)", "'def' 3 w30 (0,10)", "'g' 1 w10 (0,20)"}, 30},
        {"a path longer than the box cut after its last '/' that fits", "ab/cd/efgh", Wide(75), 0,
         {"'ab/cd/' 6 w60 (0,0)", "'efgh' 4 w40 (0,10)"}, 20},
        {"a blank before the path breaks first, then the path at its '/'", "ab c/defgh",
         Wide(55), 0,
         {"'ab' 3 w20 (0,0)", "'c/' 2 w20 (0,10)", "'defgh' 5 w50 (0,20)"}, 30},
        {"line feed taken, not drawn", "abc\ndef", Wide(100), 0,
         {"'abc' 4 w30 (0,0)", "'def' 3 w30 (0,10)"}, 20},
        {"a closing line feed adds no line", "abc\n", Wide(100), 0, {"'abc' 4 w30 (0,0)"}, 10},
        {"empty lines between line feeds", "a\n\nb", Wide(100), 0,
         {"'a' 2 w10 (0,0)", "'' 1 w0 (0,10)", "'b' 1 w10 (0,20)"}, 30},
        {"a wrapped text's closing blank is drawn", "ab ", Wide(100), 0, {"'ab ' 3 w30 (0,0)"}, 10},
        {"control characters are taken without width", "a\1b", Wide(100), 0,
         {"'a\\1b' 3 w20 (0,0)"}, 10},
        {"a control character is a break", "ab\1cdef", Wide(45), 0,
         {"'ab' 3 w20 (0,0)", "'cdef' 4 w40 (0,10)"}, 20},
        {"single line ends at the line feed", "abc\ndef", Wide(100), kSingleLine,
         {"'abc' 3 w30 (0,0)"}, 10},
        {"single line is never cut", "abcdef", Wide(25), kSingleLine, {"'abcdef' 6 w60 (0,0)"}, 10},
        {"single line's closing blank is taken and drawn", "ab ", Wide(100), kSingleLine,
         {"'ab ' 3 w30 (0,0)"}, 10},
        {"single line's closing tab is taken and drawn", "ab\t", Wide(100), kSingleLine,
         {"'ab\\t' 3 w30 (0,0)"}, 10},
        {"single line's closing control character is taken (the glyph loop skips it)", "ab\1",
         Wide(100), kSingleLine, {"'ab\\1' 3 w20 (0,0)"}, 10},
        {"single line keeps a blank before its line feed", "ab \ncd", Wide(100), kSingleLine,
         {"'ab ' 3 w30 (0,0)"}, 10},
        {"centred, 10 pixels in 11", "a", Wide(11), kCentered, {"'a' 1 w10 (1,0)"}, 10},
        {"centred, 10 pixels in 12", "a", Wide(12), kCentered, {"'a' 1 w10 (1,0)"}, 10},
        {"centred in a box away from the origin", "ab", {100, 50, 199, 149}, kCentered,
         {"'ab' 2 w20 (140,50)"}, 10},
        {"right", "a\nbc", Wide(32), kRight, {"'a' 2 w10 (22,0)", "'bc' 2 w20 (12,10)"}, 20},
        {"centred single line wider than the box", "abcd", Wide(21), kCentered | kSingleLine,
         {"'abcd' 4 w40 (-9,0)"}, 10},
        // 50 of 57 pixels: 7 over the 5 gaps of the 6 characters taken.
        {"justified: all lines but the last", "a b c dddd", Wide(57), kJustified,
         {"'a b c' 6 w50 (0,0) j1+2", "'dddd' 4 w40 (0,10)"}, 20},
        {"justified: a line cut without a break", "abcdefg", Wide(35), kJustified,
         {"'abc' 3 w30 (0,0) j2+1", "'def' 3 w30 (0,10) j2+1", "'g' 1 w10 (0,20)"}, 30},
        {"justified: one character takes the rest", "abcd", Wide(15), kJustified,
         {"'a' 1 w10 (0,0) j0+5", "'b' 1 w10 (0,10) j0+5", "'c' 1 w10 (0,20) j0+5",
          "'d' 1 w10 (0,30)"}, 40},
        {"justified: lines ended by a line feed stay", "a b\nc d", Wide(100), kJustified,
         {"'a b' 4 w30 (0,0)", "'c d' 3 w30 (0,10)"}, 20},
        {"centred vertically", "a\nb", {0, 0, 99, 34}, kVerticalCenter,
         {"'a' 2 w10 (0,7)", "'b' 1 w10 (0,17)"}, 20},
        {"at the bottom", "a\nb", {0, 5, 99, 39}, kBottom,
         {"'a' 2 w10 (0,20)", "'b' 1 w10 (0,30)"}, 20},
        {"vertical centring wins over the bottom", "a\nb", {0, 0, 99, 34},
         kVerticalCenter | kBottom, {"'a' 2 w10 (0,7)", "'b' 1 w10 (0,17)"}, 20},
        {"a block taller than the box starts at its top", "a\nb\nc", {0, 3, 99, 17},
         kVerticalCenter, {"'a' 2 w10 (0,3)", "'b' 2 w10 (0,13)", "'c' 1 w10 (0,23)"}, 30},
        {"bottom with a taller block starts at the top too", "a\nb\nc", {0, 3, 99, 17},
         kBottom, {"'a' 2 w10 (0,3)", "'b' 2 w10 (0,13)", "'c' 1 w10 (0,23)"}, 30},
    };
    FakeFont font;
    for (const Case& c : cases) {
        Laid laid = Lay(font, c.text, c.box, c.flags);
        EXPECT_EQ(laid.lines, c.lines) << c.name;
        EXPECT_EQ(laid.textHeight, c.textHeight) << c.name;
        // The count for a single line is checked in BlockTotals.
        if (!(c.flags & kSingleLine)) {
            EXPECT_EQ(laid.lineCount, int32_t(c.lines.size())) << c.name;
        }
    }
}

TEST(YTextLayout, BlockTotals)
{
    FakeFont font;
    // The widest line counts; the empty text has no line, a single line always one.
    Laid wrapped = Lay(font, "ab\nabcd\nabc", Wide(100), 0);
    EXPECT_EQ(wrapped.lineCount, 3);
    EXPECT_EQ(wrapped.textWidth, 40);
    EXPECT_EQ(wrapped.textHeight, 30);
    Laid empty = Lay(font, "", Wide(100), 0);
    EXPECT_EQ(empty.lineCount, 0);
    EXPECT_EQ(empty.textWidth, 0);
    // The line feed ends the single line, so the width is that of "ab" and not of the wider second
    // line.
    Laid single = Lay(font, "ab\nabcd", Wide(100), kSingleLine);
    EXPECT_EQ(single.lineCount, 1);
    EXPECT_EQ(single.textWidth, 20);
}

TEST(YTextLayout, AdvancesAreGlyphAdvancePlusSpacing)
{
    FakeFont font;
    // Must precede the first layout: FakeFont keeps a glyph with the advance it had when first
    // asked for.
    font.SetAdvance('W', 17);
    font.SetCharSpacing(2);
    // 'W' 19, 'a' 12, ' ' 12: "Wa a" is 55 wide, "Wa" 31.
    EXPECT_EQ(Lay(font, "Wa a", Wide(55), 0).lines,
              (std::vector<std::string>{"'Wa a' 4 w55 (0,0)"}));
    // One pixel less than the text needs. The spacing after a line's last character counts too, so
    // "a" alone is 12 wide.
    EXPECT_EQ(Lay(font, "Wa a", Wide(54), 0).lines,
              (std::vector<std::string>{"'Wa' 3 w31 (0,0)", "'a' 1 w12 (0,10)"}));
}

TEST(YTextLayout, CoordinatesAtTheEndsOfTheRangeStayExact)
{
    FakeFont font;
    // 2^32 pixels wide: wider than any 32-bit width, so nothing wraps.
    Laid wide = Lay(font, "ab cd", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, kRight);
    // The left edge is 2147483647 + 1 - 50. The sum in the middle does not fit in 32 bits, so the
    // position has to be worked out in a wider type.
    EXPECT_EQ(wide.lines, (std::vector<std::string>{"'ab cd' 5 w50 (2147483598,-2147483648)"}));
    // A reversed box takes nothing.
    EXPECT_TRUE(Lay(font, "ab", {10, 10, 0, 0}, 0).lines.empty());
}

TEST(YTextMeasure, LongestWord)
{
    struct Case {
        const char* text;
        int32_t width;
        int32_t advance = 10;
    } cases[] = {
        {"a bb ccc", 30}, {"ccc bb a", 30}, {"   ", 0}, {"", 0}, {"ab\ncd\1efg", 30}, {"a\tbb", 20},
    };
    FakeFont font;
    for (const Case& c : cases) {
        // The source does not start at 0 here, yet the widths cover the whole text: "ccc bb a"
        // still gives 30.
        YTextSource source{c.text, &font, 5};
        EXPECT_EQ(YTextMeasure::GetLongestWordWidth(source), c.width) << c.text;
    }
}

TEST(YTextMeasure, HeightAndWidthForAWidth)
{
    FakeFont font;
    // One source serves all the calls below, so a measure must not depend on where the one before
    // left it.
    YTextSource source{"aa bb cc", &font, 0};
    int32_t used = -1;
    // "aa bb" fills 50 of the 55 pixels and "cc" wraps; the blank at the break is not part of the
    // width used.
    EXPECT_EQ(YMeasureTextForWidth(source, 55, &used, 0), 20);
    EXPECT_EQ(used, 50);
    EXPECT_EQ(YMeasureTextForWidth(source, 1000, &used, 0), 10);
    EXPECT_EQ(used, 80);
    EXPECT_EQ(YMeasureTextForWidth(source, 55, nullptr, kSingleLine), 10);
    // Narrower than the first character: nothing is laid out.
    EXPECT_EQ(YMeasureTextForWidth(source, 9, &used, 0), 0);
    EXPECT_EQ(used, 0);
    // A negative width counts as too narrow. width - 1 would overflow 32 bits here.
    EXPECT_EQ(YMeasureTextForWidth(source, INT32_MIN, &used, 0), 0);
}

TEST(YTextMeasure, MinimalWidth)
{
    FakeFont font;
    YTextSource source{"aa bbb c\nzz", &font, 0};
    EXPECT_EQ(YTextMeasure::GetMinimalWidth(source, 0), 30);
    EXPECT_EQ(YTextMeasure::GetMinimalWidth(source, kCentered), 30);
    // A single line: its whole width up to the line feed.
    EXPECT_EQ(YTextMeasure::GetMinimalWidth(source, kSingleLine), 80);
    // Words that may be cut: the widest character.
    EXPECT_EQ(YTextMeasure::GetMinimalWidth(source, YTextLayout::kBreakLongWords), 10);
}

TEST(YTextMeasure, WidthForAHeight)
{
    // At height 20 two lines are allowed, and "aa bb" over "cc dd" needs 50; one pixel less puts
    // each word on its own line, 40 high. With advance 1, "aaaaa bb ccc d" takes three lines at 5
    // ("aaaaa", "bb", "ccc d") and also at 6 ("aaaaa", "bb ccc", "d"), so the search must not stop
    // at 6. Two lines need 8, the width of "aaaaa bb".
    struct Case {
        const char* text;
        int32_t height;
        int flags;
        int32_t width;
        int32_t advance = 10;
    } cases[] = {
        // Searched between 20 (the longest word) and 110 (one line).
        {"aa bb cc dd", 20, 0, 50},
        {"aa bb cc dd", 10, 0, 110},
        {"aa bb cc dd", 40, 0, 20},
        {"aa bb cc dd", 1000, 0, 20},
        // Too little height for any width: the unwrapped width.
        {"aa bb cc dd", 5, 0, 110},
        {"", 10, 0, 0},
        // One long word: as wide as it is, unless words may be cut.
        {"abcdefgh", 40, 0, 80},
        {"abcdefgh", 40, YTextLayout::kBreakLongWords, 20},
        // A single line: its widest line, the height not asked.
        {"aa\nbbbb cc", 10, kSingleLine, 70},
        // Three lines at the longest word's width, and at one pixel more ("bb ccc" then shares
        // a line): the narrower one.
        {"aaaaa bb ccc d", 30, 0, 5, 1},
        {"aaaaa bb ccc d", 20, 0, 8, 1},
    };
    for (const Case& c : cases) {
        // The default advance is fixed at construction, so each case gets its own font.
        FakeFont font(10, 8, c.advance);
        YTextSource source{c.text, &font, 0};
        EXPECT_EQ(YTextMeasure::GetWidthForHeight(source, c.height, c.flags), c.width)
            << c.text << " in " << c.height;
    }
}

TEST(YTextMeasure, TextSizeOfAFont)
{
    FakeFont font(12);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(font.GetTextSize("a\nbb"), (YSize{20, 24}));
    EXPECT_EQ(font.GetTextSize(""), (YSize{0, 0}));
    // Never wrapped, whatever its length.
    YString longText = "abc ";
    // Ten doublings turn 4 characters into 4096, so the one line is 40960 pixels wide, closing
    // blank included.
    for (int i = 0; i < 10; ++i)
        longText = longText + longText;
    EXPECT_EQ(font.GetTextSize(longText), (YSize{40 * 1024, 12}));
}
