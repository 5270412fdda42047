// Line breaking, justification, single lines, table columns, width for height and objects, with
// exact numbers from the fixed-metric fonts of the test drawer (normal: 10 wide, 10 high, ascent
// 8; masks 2 x 3 one pixel right and two down of the pen).
#include "controls/stml/YSTML.h"
#include "controls/stml/YSTMLObject.h"
#include "controls/stml/YSTMLParagraph.h"
#include "controls/stml/YSTMLTable.h"
#include "core/YRect.h"
#include "tests/controls/YSTMLTestDrawer.h"
#include "tests/support/YTestException.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Colours equal but for the blend's rounding.
bool NearLayoutColour(YColor a, YColor b)
{
    return std::abs(a.R - b.R) <= 3 && std::abs(a.G - b.G) <= 3 && std::abs(a.B - b.B) <= 3;
}

struct Document {
    explicit Document(const char* text, bool singleLine = false)
    {
        stml.SetSingleLine(singleLine);
        stml.Parse(YString::FromBytes(text));
    }
    int32_t Height(int32_t width, int32_t* used = nullptr)
    {
        return stml.GetHeightForWidth(&drawer, width, used, -1);
    }
    void Draw(int32_t right, int32_t bottom = 299)
    {
        stml.Draw(&drawer, 0, 0, right, bottom, 0, -1, YColor{0, 0, 0, 0});
    }
    // The x of each glyph drawn (its mask's left minus the mask offset).
    std::vector<int> GlyphX() const
    {
        std::vector<int> xs;
        for (const YPoint& p : drawer.masks)
            xs.push_back(p.x - 1);
        return xs;
    }
    template <class T> T& Child(int index) { return dynamic_cast<T&>(*stml.children[index]); }

    YSTML stml;
    STMLTestDrawer drawer;
};

TEST(YSTMLLayout, BreaksAtTheLastBlankAndCutsWordsThatDoNotFit)
{
    struct Case {
        const char* text;
        int width;
        int height;
        int used;
    };
    const Case cases[] = {
        {"Hello world", 200, 10, 110},
        {"Hello world", 80, 20, 50},   // the blank ends the first line and is not counted
        {"Hello world", 60, 20, 50},   // the blank itself does not fit
        {"abcdefghij", 35, 40, 30},    // cut after the last character that fits
        {"abcdefghij", 5, 10, 0},      // narrower than one character: nothing fits, one empty line
        {"a&#10;&#10;b", 200, 30, 10}, // forced breaks, an empty line between
        {"<l1>A</l1>b", 200, 20, 30},  // the line as high as its tallest font
        {"<p><p>x", 200, 20, 10},      // an empty paragraph is a line of its font
    };
    for (const Case& c : cases) {
        Document document(c.text);
        int32_t used = -1;
        EXPECT_EQ(document.Height(c.width, &used), c.height) << c.text << " at " << c.width;
        EXPECT_EQ(used, c.used) << c.text << " at " << c.width;
    }

    Document tab("<left>Hello\tworld");
    tab.Draw(79);
    EXPECT_EQ(tab.GlyphX(), (std::vector<int>{0, 10, 20, 30, 40, 0, 10, 20, 30, 40}));
    EXPECT_EQ(tab.drawer.masks[5].y, 12);  // second line
    Document narrow("abcdefghij");
    narrow.Draw(4);
    EXPECT_EQ(narrow.stml.children[0]->laidOutHeight, 10);  // an empty paragraph's height
    EXPECT_TRUE(narrow.drawer.masks.empty());
}

TEST(YSTMLLayout, JustifySpreadsTheExtraOverElementsThenBlanks)
{
    // Three lines in 85 pixels: 'ab cd ef ' (80 wide, nine elements, two blanks that stretch),
    // the same again, and 'mn' left-aligned. Extra 5: nothing per element, 2 and 3 to the blanks.
    Document small("ab cd ef gh ij kl mn");
    small.Draw(84);
    EXPECT_EQ(small.GlyphX(), (std::vector<int>{0, 10, 32, 42, 65, 75, 0, 10, 32, 42, 65, 75, 0,
                                                10}));
    // In 95 pixels the extra is 15: 1 per element (eight gaps), the rest 7 as 3 and 4.
    Document wide("ab cd ef gh");
    wide.Draw(94);
    EXPECT_EQ(wide.GlyphX(), (std::vector<int>{0, 11, 36, 47, 73, 84, 0, 10}));
    // Lines ended by a forced break or the end are not stretched; other alignments place them.
    Document forced("ab cd&#10;ef<center>ab<right>ab");
    forced.Draw(99);
    EXPECT_EQ(forced.GlyphX(), (std::vector<int>{0, 10, 30, 40, 0, 10, 40, 50, 80, 90}));
}

TEST(YSTMLLayout, SingleLineParagraphs)
{
    Document feed("ab&#10;cd", true);
    int32_t used = 0;
    EXPECT_EQ(feed.Height(5, &used), 10);
    EXPECT_EQ(used, 20);
    EXPECT_FALSE(feed.stml.CanWrap());
    EXPECT_EQ(feed.stml.GetMinimalWidth(&feed.drawer, -1), 20);
    feed.Draw(5);
    EXPECT_EQ(feed.GlyphX(), (std::vector<int>{0, 10}));

    // A trailing blank is measured but not drawn (the test font draws tabs).
    YSTML document;
    auto paragraph = std::make_unique<YSTMLParagraph>();
    paragraph->flags = YSTMLParagraph::kSingleLine;
    auto run = std::make_unique<YSTMLRun>();
    run->text = "ab\t";
    paragraph->runs.Add(run.release());
    document.children.Add(paragraph.release());
    STMLTestDrawer drawer;
    EXPECT_EQ(document.GetMinimalWidth(&drawer, -1), 30);
    document.Draw(&drawer, 0, 0, 99, 99, 0, -1, YColor{0, 0, 0, 0});
    EXPECT_EQ(drawer.masks.size(), 2u);

    // A single line holding only an image shows the image, centred in nothing taller.
    Document image("<img icon=ok>", true);
    EXPECT_EQ(image.Height(1), STMLTestDrawer::kIconHeight);
    image.Draw(99);
    EXPECT_TRUE(NearLayoutColour(image.drawer.Pixel(0, 0), STMLTestDrawer::IconColor(29)));
    EXPECT_EQ(image.drawer.Pixel(STMLTestDrawer::kIconWidth, 0), STMLTestDrawer::kBackground);
}

TEST(YSTMLLayout, TableColumns)
{
    Document open("<tr><td>a</td><td>b</td></tr>");
    int32_t used = 0;
    EXPECT_EQ(open.Height(100, &used), 14);
    EXPECT_EQ(used, 28);  // 'a' and padding, scaled up to its 50 percent
    auto& row = open.Child<YSTMLTableRow>(0);
    EXPECT_EQ(row.cells[0]->columnWidth, 50);
    EXPECT_EQ(row.cells[1]->columnWidth, 50);
    EXPECT_EQ(row.cells[1]->width.value, 50);  // the share stays in the cell

    Document full("<tr><td width=100%>a</td><td>b</td></tr>");
    EXPECT_EQ(full.Height(100, &used), 14);
    EXPECT_EQ(used, 14);
    EXPECT_EQ(full.stml.GetMinimalWidth(&full.drawer, -1), 14);
    auto& fullRow = full.Child<YSTMLTableRow>(0);
    EXPECT_EQ(fullRow.cells[1]->width.value, 0);
    EXPECT_EQ(fullRow.cells[1]->columnWidth, 0);

    Document autosize("<tr padding=1 cellspaces=3><td autosize=1>abc</td><td>x</td>"
                      "<td width=MaxStdIconSizeX padding=0 border=1>y</td><td width=7>z</td>"
                      "</tr>");
    autosize.Draw(199);
    auto& cells = autosize.Child<YSTMLTableRow>(0).cells;
    EXPECT_EQ(cells[0]->columnWidth, 38);  // 30 wide content, padding 2 counted twice a side
    EXPECT_EQ(cells[2]->columnWidth, 29 + 2);
    EXPECT_EQ(cells[3]->columnWidth, 7 + 4);
    EXPECT_EQ(cells[1]->columnWidth, 200 - 2 - 9 - (38 + 31 + 11));
    EXPECT_EQ(autosize.stml.GetMinimalWidth(&autosize.drawer, -1),
              38 + 31 + 11 + 14 + 9 + 2);
    autosize.drawer.scaleX = 300;
    autosize.Draw(199);
    EXPECT_EQ(cells[3]->columnWidth, 21 + 4);

    Document percent("<p>x<tr height=100%><td>a</td></tr><tr height=12><td>b</td></tr>");
    percent.Draw(199, 49);
    EXPECT_EQ(percent.stml.children[1]->laidOutHeight, 40);
    EXPECT_EQ(percent.stml.children[2]->laidOutHeight, 0);  // at most the height left: none
    percent.Draw(199, 99);
    EXPECT_EQ(percent.stml.children[1]->laidOutHeight, 90);
    EXPECT_EQ(percent.Height(200), 10 + 14 + 12);
}

TEST(YSTMLLayout, CellContentIsPlacedByItsVerticalAlignment)
{
    Document cells("<tr><td padding=0>a&#10;b&#10;c</td><td valign=center padding=0>x</td>"
                   "<td valign=bottom padding=0>y</td></tr>");
    cells.Draw(299);
    ASSERT_EQ(cells.drawer.masks.size(), 5u);
    EXPECT_EQ(cells.drawer.masks[3].y - 2, 10);  // (0 + 29) / 2 - (10 - 1) / 2
    EXPECT_EQ(cells.drawer.masks[4].y - 2, 20);
}

TEST(YSTMLLayout, WidthForHeightIsTheSmallestWidthThatFits)
{
    Document document("ab cd ef gh");
    EXPECT_EQ(document.stml.GetWidthForHeight(&document.drawer, 10, -1), 110);
    EXPECT_EQ(document.stml.GetWidthForHeight(&document.drawer, 20, -1), 50);
    // The minimal width itself only when it is the unwrapped one.
    EXPECT_EQ(document.stml.GetWidthForHeight(&document.drawer, 1000, -1), 21);
    Document word("abc");
    EXPECT_EQ(word.stml.GetWidthForHeight(&word.drawer, 10, -1), 30);
}

TEST(YSTMLLayout, LineHeightAndFonts)
{
    Document document("a<l2>b</l2><p>c<tr><td padding=1>d</td></tr><hline>");
    EXPECT_EQ(document.stml.GetLineHeight(&document.drawer, -1), 20 + 10 + 12 + 13);
    EXPECT_TRUE(document.stml.CanWrap());
    // The caller's font serves runs without their own.
    Document plain("abc");
    EXPECT_EQ(plain.stml.GetMinimalWidth(&plain.drawer, 4), 60);
    EXPECT_EQ(plain.stml.GetMinimalWidth(&plain.drawer, -1), 30);
}

TEST(YSTMLLayout, Objects)
{
    Document line("<hline>");
    line.Draw(299);
    EXPECT_EQ(line.stml.children[0]->laidOutHeight, 13);
    const YColor white = STMLTestDrawer::kBackground;
    EXPECT_NE(line.drawer.Pixel(6, 5), white);
    EXPECT_NE(line.drawer.Pixel(293, 5), white);
    EXPECT_EQ(line.drawer.Pixel(5, 5), white);
    EXPECT_EQ(line.drawer.Pixel(294, 5), white);
    EXPECT_EQ(line.drawer.Pixel(6, 4), white);
    EXPECT_EQ(line.drawer.Pixel(6, 6), white);
    EXPECT_NEAR(line.drawer.Pixel(6, 5).R, 255 - (255 - 128) * 200 / 255, 2);

    Document rectangle("<rectangle width=50% height=8 color=00FF0080>");
    rectangle.Draw(199);
    EXPECT_EQ(rectangle.stml.children[0]->laidOutHeight, 8);
    EXPECT_GE(rectangle.drawer.Pixel(99, 7).G, 253);
    EXPECT_NEAR(rectangle.drawer.Pixel(99, 7).R, 127, 1);
    EXPECT_EQ(rectangle.drawer.Pixel(100, 7), white);
    EXPECT_EQ(rectangle.drawer.Pixel(99, 8), white);
    Document tall("<rectangle width=50% height=8 color=00FF0080>");
    tall.drawer.scaleY = 200;
    tall.Draw(199);
    EXPECT_EQ(tall.stml.children[0]->laidOutHeight, 16);

    Document indicator("<indicator value=0.75 width=101 height=10>");
    indicator.Draw(299);
    EXPECT_GT(indicator.drawer.Pixel(75, 4).R, 230);
    EXPECT_LT(indicator.drawer.Pixel(75, 4).G, 30);
    EXPECT_EQ(indicator.drawer.Pixel(76, 4), white);
    EXPECT_EQ(indicator.drawer.Pixel(0, 4), (YColor{0, 0, 0, 255}));   // the mark at the middle
    EXPECT_EQ(indicator.drawer.Pixel(99, 4), (YColor{0, 0, 0, 255}));  // the frame
    EXPECT_EQ(indicator.drawer.Pixel(100, 4), white);

    Document icon("a<img icon=ok>b<img bitmap=no valign=top><img number=3>");
    EXPECT_EQ(icon.Height(300), 14);
    EXPECT_EQ(icon.stml.GetMinimalWidth(&icon.drawer, -1), 10 + 12 + 10 + 16);
    icon.Draw(299);
    // The icon centred in the 14-pixel line; the bitmap fills it.
    EXPECT_EQ(icon.drawer.Pixel(10, 0), white);
    EXPECT_TRUE(NearLayoutColour(icon.drawer.Pixel(10, 1), STMLTestDrawer::IconColor(29)));
    EXPECT_TRUE(NearLayoutColour(icon.drawer.Pixel(21, 10), STMLTestDrawer::IconColor(29)));
    EXPECT_EQ(icon.drawer.Pixel(21, 11), white);
    EXPECT_NEAR(icon.drawer.Pixel(32, 0).G, 200, 3);
}

TEST(YSTMLLayout, IndicatorWithoutARangeStaysAtTheLeftEdge)
{
    const YColor white = STMLTestDrawer::kBackground;
    const char* texts[] = {
        "<indicator value=0.5 min=1 max=1 middle=3 width=101 height=10 bordercolor=00000000>",
        "<indicator value=0.5 max=1e999 width=101 height=10 bordercolor=00000000>",
        "<indicator value=1e999 width=101 height=10 bordercolor=00000000>",
    };
    for (const char* text : texts) {
        Document document(text);
        document.Draw(299);
        EXPECT_EQ(document.drawer.Pixel(1, 4), white) << text;
        EXPECT_EQ(document.drawer.Pixel(50, 4), white) << text;
    }
    Document bar("<indicator value=0.5 width=101 height=10 bordercolor=00000000>");
    bar.Draw(299);
    EXPECT_NE(bar.drawer.Pixel(50, 4), white);
}

TEST(YSTMLLayout, ImageSlots)
{
    YBitmap small, large;
    small.Create(YSize{3, 4}, false);
    large.Create(YSize{7, 8}, false);
    Document document("<img number=5><img id=logo><img number=9><img number=10>");
    document.stml.InsertImage(5, YSTMLImageSlots::kBitmap, &small);
    document.stml.InsertImage(5, YSTMLImageSlots::kBitmap, &large);
    document.stml.InsertImage(YString("logo").ToFourCharCode(), YSTMLImageSlots::kBitmap, &large);
    document.stml.InsertImage(9, YSTMLImageSlots::kStdIcon,
                              reinterpret_cast<YObject*>(intptr_t(1)));
    document.stml.InsertImage(10, YSTMLImageSlots::kStdBitmap,
                              reinterpret_cast<YObject*>(intptr_t(2)));
    int32_t used = 0;
    EXPECT_EQ(document.Height(300, &used), 14);
    EXPECT_EQ(used, 3 + 7 + STMLTestDrawer::kIconWidth + STMLTestDrawer::kBitmapWidth);
    Document missing("<img number=5>x");
    EXPECT_EQ(missing.stml.GetMinimalWidth(&missing.drawer, -1), 10);

    // 64 images fill the table; the next one is refused and nothing changes.
    YSTML full;
    for (uint32_t tag = 0; tag < 64; ++tag)
        full.InsertImage(tag * 64, YSTMLImageSlots::kBitmap, &small);
    EXPECT_YEXCEPTION(full.InsertImage(7, YSTMLImageSlots::kBitmap, &large),
                      "Index out of range.", 0);
    EXPECT_EQ(full.GetImages().Find(7), -1);
    EXPECT_EQ(full.GetImages().Find(63 * 64), 63);
    EXPECT_YEXCEPTION(document.stml.InsertImage(0xFFFFFFFF, YSTMLImageSlots::kBitmap, &small),
                      "Index out of range.", 0);
}

TEST(YSTMLLayout, MeasuresStayFiniteForHugeAndNegativeSizes)
{
    const char* texts[] = {
        ("<tr height=2147483647 padding=32767><td width=2147483647 padding=-32768>x</td></tr>"
         "<tr height=2147483647><td>y</td></tr>"),
        "<hline size=2147483647 hspace=2147483647 vspace=-2147483648>",
        "<tr cellspaces=32767><td width=300%>a<td width=-5%>b<td autosize=1 border=32767>c</tr>",
        "<rectangle width=2147483647% height=2147483647 bordercolor=000000FF>",
        "<indicator value=1 middle=-1e300 width=50 height=9>",
    };
    for (const char* text : texts) {
        Document document(text);
        document.drawer.scaleX = 100000;
        int32_t used = 0;
        document.Height(200, &used);
        document.stml.GetWidthForHeight(&document.drawer, 10, -1);
        document.stml.GetLineHeight(&document.drawer, -1);
        document.Draw(199);
    }
}

TEST(YSTMLLayout, LineThicknessStaysWithinZeroAndItsBound)
{
    // Digits beyond 32 bits are held at the largest number, never wrapped to a negative one.
    struct Case {
        const char* text;
        int32_t lineHeight;  // the line item's; the word's paragraph starts below it
        int32_t firstRow;    // the rows the line paints (none when first > last)
        int32_t lastRow;
    };
    const Case cases[] = {
        {"<hline size=-2147483648>word", 12, 1, 0},
        {"<hline size=2147483648>word", 32767 + 12, 5, 5 + 32767 - 1},
        {"<hline size=-1>word", 12, 1, 0},
        {"<hline size=4294967297>word", 32767 + 12, 5, 5 + 32767 - 1},
        {"<hline size=2147483647>word", 32767 + 12, 5, 5 + 32767 - 1},
        {"<hline size=99999 vspace=0>word", 32767, 0, 32767 - 1},
        {"<hline size=3 vspace=-2147483648>word", 0, 1, 0},
    };
    const YColor white = STMLTestDrawer::kBackground;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document document(c.text);
        EXPECT_EQ(document.Height(200), c.lineHeight + 10);
        EXPECT_EQ(document.stml.GetLineHeight(&document.drawer, -1), c.lineHeight + 10);
        document.Draw(199, 65535);
        EXPECT_EQ(document.stml.children[0]->laidOutHeight, c.lineHeight);
        ASSERT_EQ(document.drawer.masks.size(), 4u);
        for (const YPoint& glyph : document.drawer.masks)
            EXPECT_EQ(glyph.y - 2, c.lineHeight);
        for (int32_t row = 0; row < std::min(c.lineHeight, 300); ++row)
            EXPECT_EQ(document.drawer.Pixel(150, row) != white,
                      row >= c.firstRow && row <= c.lastRow)
                << "row " << row;
    }
}

// What a document shows for one text: its measures, the laid-out height of every item and the
// width of every column after a paint, and the painted picture.
struct STMLNumberOutcome {
    std::vector<int64_t> measures;
    std::vector<YColor> pixels;
};

void CollectSTMLItemSizes(YSTMLItem& item, std::vector<int64_t>& sizes)
{
    sizes.push_back(item.laidOutHeight);
    if (auto* cell = dynamic_cast<YSTMLTableCell*>(&item))
        sizes.push_back(cell->columnWidth);
    if (auto* container = dynamic_cast<YSTMLContainer*>(&item))
        for (YSTMLItem* child : container->children)
            CollectSTMLItemSizes(*child, sizes);
    if (auto* row = dynamic_cast<YSTMLTableRow*>(&item))
        for (YSTMLTableCell* cell : row->cells)
            CollectSTMLItemSizes(*cell, sizes);
    if (auto* paragraph = dynamic_cast<YSTMLParagraph*>(&item))
        for (YSTMLRun* run : paragraph->runs)
            if (run->object)
                CollectSTMLItemSizes(*run->object, sizes);
}

STMLNumberOutcome STMLNumberOutcomeOf(const std::string& text)
{
    YBitmap slot0, slot1;
    slot0.Create(YSize{3, 4}, false);
    slot1.Create(YSize{7, 8}, false);
    Document document(text.c_str());
    document.stml.InsertImage(0, YSTMLImageSlots::kBitmap, &slot0);
    document.stml.InsertImage(1, YSTMLImageSlots::kBitmap, &slot1);
    YSTML& stml = document.stml;
    STMLNumberOutcome outcome;
    std::vector<int64_t>& m = outcome.measures;
    for (int32_t width : {200, std::numeric_limits<int32_t>::max()}) {
        int32_t used = -1;
        m.push_back(document.Height(width, &used));
        m.push_back(used);
    }
    m.push_back(stml.GetMinimalWidth(&document.drawer, -1));
    m.push_back(stml.GetLineHeight(&document.drawer, -1));
    m.push_back(stml.GetWidthForHeight(&document.drawer, 10, -1));
    // Laid out with all the room there is below, then into the picture.
    stml.Draw(&document.drawer, 0, 0, 399, std::numeric_limits<int32_t>::max(), 0, -1,
              YColor{0, 0, 0, 0});
    CollectSTMLItemSizes(stml, m);
    document.drawer.Bitmap().Fill(STMLTestDrawer::kBackground);
    document.Draw(399);
    CollectSTMLItemSizes(stml, m);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x)
            outcome.pixels.push_back(document.drawer.Pixel(x, y));
    return outcome;
}

bool operator==(const STMLNumberOutcome& a, const STMLNumberOutcome& b)
{
    return a.measures == b.measures && a.pixels == b.pixels;
}

// Every decimal number of every attribute, at and beyond the bounds of 32 and 64 bits: a number
// beyond its attribute's bound (32 or 16 bits) lays out, measures and paints as the bound does,
// never as the low bits that are left of it; "1e30" is its digits before the "e", 1; and no
// measure, laid-out height or column width is ever negative. Sizes are also read as percentages.
TEST(YSTMLLayout, NumbersBeyondTheirBoundsSaturateInEveryAttribute)
{
    struct Attribute {
        const char* text;  // "#" stands for the number
        int bits;          // 16 or 32
    };
    const Attribute attributes[] = {
        {"<p singleline=#>aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv", 32},
        {"<p invert=#>word", 32},
        {"<tr height=#><td>x", 32},
        {"<tr height=#%><td>x", 32},
        {"<tr padding=#><td>x", 16},
        {"<tr cellspaces=#><td>x<td>y", 16},
        {"<tr border=#><td>x", 16},
        {"<tr><td width=#>x<td>y", 32},
        {"<tr><td width=#%>x<td>y", 32},
        {"<tr><td padding=#>x", 16},
        {"<tr><td border=#>x", 16},
        {"<tr><td autosize=#>x<td>y", 32},
        {"<tr><td invert=#>x", 32},
        {"<img icon=question width=#>x", 32},
        {"<img icon=question width=#%>x", 32},
        {"<img icon=question height=#>x", 32},
        {"<img icon=question height=#%>x", 32},
        {"<img number=#>x", 32},
        {"<hline width=#>", 32},
        {"<hline width=#%>", 32},
        {"<hline height=#>", 32},
        {"<hline height=#%>", 32},
        {"<hline size=#>", 32},
        {"<hline alpha=#>", 32},
        {"<hline hspace=#>", 32},
        {"<hline vspace=#>", 32},
        {"<rectangle width=#>", 32},
        {"<rectangle width=#%>", 32},
        {"<rectangle height=#>", 32},
        {"<rectangle height=#%>", 32},
        {"<indicator value=1 width=#>", 32},
        {"<indicator value=1 width=#%>", 32},
        {"<indicator value=1 height=#>", 32},
        {"<indicator value=1 height=#%>", 32},
        {"<li size=#>x", 32},
    };
    // Each group lays out as its first number.
    const std::vector<std::vector<const char*>> groups = {
        {"2147483647", "2147483648", "4294967295", "4294967296", "9223372036854775807",
         "99999999999999999999"},
        {"-2147483648", "-9223372036854775808", "-99999999999999999999"},
        {"1", "1e30"},
        {"-1"},
    };
    const auto replace = [](std::string text, const std::string& number) {
        return text.replace(text.find('#'), 1, number);
    };
    for (const Attribute& attribute : attributes) {
        for (std::vector<const char*> group : groups) {
            // A 16-bit attribute's bounds.
            if (attribute.bits == 16 && group[0] == std::string("2147483647"))
                group.insert(group.begin(), "32767");
            if (attribute.bits == 16 && group[0] == std::string("-2147483648"))
                group.insert(group.begin(), "-32768");
            const STMLNumberOutcome first = STMLNumberOutcomeOf(replace(attribute.text, group[0]));
            for (const char* number : group) {
                const std::string text = replace(attribute.text, number);
                SCOPED_TRACE(text);
                const STMLNumberOutcome outcome =
                    number == group[0] ? first : STMLNumberOutcomeOf(text);
                for (size_t i = 0; i < outcome.measures.size(); ++i)
                    EXPECT_GE(outcome.measures[i], 0) << "measure " << i;
                EXPECT_TRUE(outcome == first) << "not as " << group[0];
            }
        }
    }

    // The indicator's real numbers are read as the C library reads them ("1e30" is 1e30), and
    // none of them makes a measure negative.
    const std::vector<const char*> reals = {"2147483648", "9223372036854775807",
                                            "99999999999999999999", "-2147483648", "-1", "1e30",
                                            "-1e30", "1e400"};
    for (const char* attribute : {"value", "min", "max", "middle"}) {
        for (const char* number : reals) {
            const std::string text =
                std::string("<indicator ") + attribute + "=" + number + " width=50 height=9>";
            SCOPED_TRACE(text);
            const STMLNumberOutcome outcome = STMLNumberOutcomeOf(text);
            for (size_t i = 0; i < outcome.measures.size(); ++i)
                EXPECT_GE(outcome.measures[i], 0) << "measure " << i;
        }
    }

    // The numbers the markup gave and what became of them, told exactly.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* text;
        int32_t width;
        int32_t height;
        int32_t used;
    };
    const Case cases[] = {
        {"<tr height=2147483648><td>x", 200, kMax, 10 + 4},
        {"<tr height=9223372036854775807><td>x", 200, kMax, 10 + 4},
        {"<tr><td width=99999999999999999999>x", 200, 10 + 4, kMax},
        {"<tr><td width=4294967295>x", 200, 10 + 4, kMax},
        // 1 percent: a column of 2 pixels, where only the cell's padding (4) is used.
        {"<tr><td width=1e30%>x<td>y", 200, 10 + 4, 4 * 100},
        // No room is left inside a padding of 32767: the cell keeps only its own padding.
        {"<tr padding=4294967295><td>x", 200, 10 + 4 + 2 * 32767, 4 + 2 * 32767},
        {"<hline size=4294967297>", 200, 32767 + 12, 13},
    };
    for (const Case& c : cases) {
        Document document(c.text);
        int32_t used = -1;
        EXPECT_EQ(document.Height(c.width, &used), c.height) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(YSTMLLayout, HugeTablesLayOutAndDrawWithoutOverflow)
{
    // Each pushes a cell, a row or an object to an edge of the 32-bit plane or past it, where
    // sizes and positions must saturate instead of wrapping.
    const char* texts[] = {
        // A bordered cell right of a column as wide as the plane.
        "<tr><td width=2147483647><td width=1 border=3 fill=FF0000>c",
        // A bordered row below one as high as the plane.
        "<tr height=2147483647><td>a</td></tr><tr border=3><td border=3 fillalpha=80>b",
        // Fixed columns summing far beyond 32 bits beside the largest percentage.
        ("<tr><td width=2147483647><td width=2147483647><td width=2147483647>"
         "<td width=2147483647><td width=2147483647% border=2>c"),
        // Borders, paddings and cell spaces at their limits, both signs.
        ("<tr border=32767 padding=32767 cellspaces=32767><td width=2147483647 border=32767 "
         "padding=32767>a<td border=-32768 padding=-32768 valign=bottom>b<td autosize=1 "
         "border=32767 valign=center>c"),
        // Rows nested in cells as wide as the plane.
        ("<tr><td width=2147483647 border=1><tr><td width=2147483647 border=2><td border=3>x"
         "<tr cellspaces=-32768><td width=2147483647><td border=3>y"),
        // Objects at the largest percentages and sizes, inside a column of the largest share.
        ("<tr><td width=2147483647% border=1><rectangle width=2147483647% height=2147483647% "
         "bordercolor=000000FF><indicator width=2147483647% height=2147483647 value=1>"
         "<hline size=2147483647 width=2147483647% hspace=-2147483648><img icon=question "
         "width=2147483647% valign=bottom align=right>"),
        // Percentages whose digits wrap to the negative extremes.
        ("<tr><td width=4294967295% border=1>a<td width=2147483648% border=1>b"
         "<td width=2147483648>c"),
    };
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const YRect rects[] = {{0, 0, 199, 299},
                           {kMax - 50, kMax - 50, kMax, kMax},
                           {kMin, kMin, kMin + 99, kMin + 99},
                           {kMin, kMin, kMax, kMax}};
    for (const char* text : texts) {
        for (int32_t scale : {100, 100000}) {
            SCOPED_TRACE(std::string(text) + " at scale " + std::to_string(scale));
            Document document(text);
            document.drawer.scaleX = document.drawer.scaleY = scale;
            for (int32_t width : {0, 200, kMax}) {
                int32_t used = 0;
                document.Height(width, &used);
            }
            EXPECT_GE(document.stml.GetMinimalWidth(&document.drawer, -1), 0);
            document.stml.GetWidthForHeight(&document.drawer, 10, -1);
            document.stml.GetLineHeight(&document.drawer, -1);
            for (const YRect& rect : rects)
                document.stml.Draw(&document.drawer, rect.left, rect.top, rect.right,
                                   rect.bottom, 0, -1, YColor{0, 0, 0, 0});
        }
    }
    // A column as wide as the plane saturates the measures instead of wrapping them.
    Document wide("<tr><td width=2147483647><td width=1 border=3>c");
    EXPECT_EQ(wide.stml.GetMinimalWidth(&wide.drawer, -1), kMax);
    int32_t used = 0;
    EXPECT_EQ(wide.Height(200, &used), 10 + 2 * (2 + 3));
    EXPECT_EQ(used, kMax);
}

} // namespace
