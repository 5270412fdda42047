// Painting on the bitmap drawer: backgrounds (inversion, fill alpha, the bevel, borders,
// highlights) and where glyphs go, each checked at a few chosen pixels. Then one paragraph with a
// real font, asserting relations only.
#include "controls/stml/YSTML.h"
#include "graphics/YFont.h"
#include "tests/controls/YSTMLTestDrawer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Colours equal but for the blend's rounding.
bool NearPaintedColour(YColor a, YColor b)
{
    return std::abs(a.R - b.R) <= 2 && std::abs(a.G - b.G) <= 2 && std::abs(a.B - b.B) <= 2;
}

struct Painted {
    explicit Painted(const char* text, int32_t right = 99, int32_t bottom = 49)
    {
        stml.Parse(YString::FromBytes(text));
        stml.Draw(&drawer, 0, 0, right, bottom, 0, -1, YColor{0, 0, 0, 0});
    }
    int R(int x, int y) { return drawer.Pixel(x, y).R; }

    YSTML stml;
    STMLTestDrawer drawer;
};

TEST(YSTMLPaint, InversionTogglesForEachInvertedLevel)
{
    // The cell fills with the text colour (black) and draws inverted; the paragraph inside fills
    // with the inverted text colour (white) and draws its glyph normally, in black.
    Painted twice("<tr><td invert=1 padding=3><p invert=1>x");
    EXPECT_LT(twice.R(1, 1), 20);
    EXPECT_GT(twice.R(20, 3), 230);
    EXPECT_EQ(twice.R(4, 5), 0);
    // Inverted once, the glyph's value is inverted: white on black.
    Painted once("<tr><td invert=1 padding=3>x");
    EXPECT_LT(once.R(20, 3), 20);
    EXPECT_GT(once.R(4, 5), 240);
    // A fill colour on an inverted background has its value inverted: C8 becomes 37.
    Painted fill("<tr><td invert=1 padding=3><p fill=C8C8C8>x");
    EXPECT_NEAR(fill.R(20, 3), 0x37, 2);
}

TEST(YSTMLPaint, FillsAreVerticalBevels)
{
    // F at the top, B (brightness moved by 16 away from the middle) halfway, F again at the bottom.
    Painted light("<p fill=C8C8C8>x");
    int darkest = 255;
    for (int y = 0; y < 10; ++y)
        darkest = std::min(darkest, light.R(50, y));
    EXPECT_NEAR(light.R(50, 0), 200, 2);
    EXPECT_NEAR(darkest, 184, 2);
    EXPECT_LT(darkest, light.R(50, 0) - 12);
    Painted dark("<p fill=402000>x");
    int brightest = 0;
    for (int y = 0; y < 10; ++y)
        brightest = std::max(brightest, dark.R(50, y));
    EXPECT_NEAR(dark.R(50, 0), 0x40, 2);
    EXPECT_NEAR(brightest, 0x50, 2);
    EXPECT_GT(brightest, dark.R(50, 0) + 12);
    EXPECT_EQ(dark.R(50, 10), 255);  // nothing below the paragraph

    // Fill alpha: the text colour at (0x80 + 1) x 255 >> 8 = 128 over white.
    Painted alpha("<p fillalpha=80>x");
    EXPECT_NEAR(alpha.R(50, 0), 127, 2);
    Painted none("<p fillalpha=0>x");
    EXPECT_EQ(none.R(50, 0), 255);
}

TEST(YSTMLPaint, BordersHighlightsAndColours)
{
    Painted border("<tr border=2><td padding=0>x");
    EXPECT_EQ(border.R(0, 5), 0);
    EXPECT_EQ(border.R(1, 5), 0);
    EXPECT_EQ(border.R(2, 5), 255);
    EXPECT_EQ(border.R(99, 5), 0);
    Painted faint("<tr border=1 borderalpha=0><td padding=0>x");
    EXPECT_GE(faint.R(0, 5), 253);

    // A highlighted run: its cell in the text colour, its glyph's value inverted.
    Painted highlight("<left><ci>a</ci>b");
    EXPECT_EQ(highlight.R(0, 0), 0);
    EXPECT_EQ(highlight.R(9, 9), 0);
    EXPECT_GT(highlight.R(1, 2), 240);
    EXPECT_EQ(highlight.R(10, 0), 255);
    EXPECT_EQ(highlight.R(11, 2), 0);

    Painted red("<left><cred>a</cred><cblue>b");
    EXPECT_TRUE(NearPaintedColour(red.drawer.Pixel(1, 2), STMLTestDrawer::StdColor(5)));
    EXPECT_TRUE(NearPaintedColour(red.drawer.Pixel(11, 2), STMLTestDrawer::StdColor(7)));
    Painted caller("<left>a");
    caller.drawer.masks.clear();
    caller.stml.Draw(&caller.drawer, 0, 20, 99, 49, 0, -1, YColor{1, 2, 3, 255});
    EXPECT_TRUE(NearPaintedColour(caller.drawer.Pixel(1, 22), (YColor{1, 2, 3, 255})));
}

TEST(YSTMLPaint, GlyphsSitOnTheLineBaseline)
{
    // Both glyphs on one baseline at ascent 16: the small font's mask lower by 16 - 8.
    Painted mixed("<left>a<l1>b", 199);
    ASSERT_EQ(mixed.drawer.masks.size(), 2u);
    EXPECT_EQ(mixed.drawer.masks[0], (YPoint{1, 10}));
    EXPECT_EQ(mixed.drawer.masks[1], (YPoint{11, 2}));
    Painted centred("<center>ab<right>ab<p>ab", 99);
    ASSERT_EQ(centred.drawer.masks.size(), 6u);
    EXPECT_EQ(centred.drawer.masks[0], (YPoint{41, 2}));
    EXPECT_EQ(centred.drawer.masks[2], (YPoint{81, 12}));
    EXPECT_EQ(centred.drawer.masks[4], (YPoint{81, 22}));  // alignment stays for later paragraphs
    // A paragraph stops before a line that starts below its box; the first line always shows.
    // The document does not cut its children: they keep their laid-out heights.
    Painted cut("<left>a&#10;b&#10;c", 99, 12);
    EXPECT_EQ(cut.drawer.masks.size(), 3u);
    YSTMLContext context{&cut.stml, &cut.drawer, 0, YColor{0, 0, 0, 255}};
    cut.drawer.masks.clear();
    cut.stml.children[0]->Draw(context, 0, 0, 99, 12, 0);
    EXPECT_EQ(cut.drawer.masks.size(), 2u);
    cut.drawer.masks.clear();
    cut.stml.children[0]->Draw(context, 0, 0, 99, -5, 0);
    EXPECT_EQ(cut.drawer.masks.size(), 1u);
}

// DejaVu Sans at 12 pixels for every standard font.
class DejaVuDrawer : public STMLTestDrawer {
public:
    DejaVuDrawer()
    {
        YFontDescriptor descriptor;
        descriptor.path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        font.LoadFile(descriptor);
        font.SetSize(-12, 0);
    }
    YFont* GetStdFont(YStdFont) override { return &font; }

    YFont font;
};

TEST(YSTMLPaint, RealFontParagraphWrapsIntoMoreLinesWhenNarrower)
{
    ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    DejaVuDrawer drawer;
    YSTML document;
    document.Parse("<b>Options</b><justify>The quick brown fox jumps over the lazy dog, and "
                   "the <cred>red</cred> fox runs on.<li>one</li><li>two</li>");
    const int32_t line = drawer.font.GetLineHeight();
    int32_t wideUsed = 0, narrowUsed = 0;
    const int32_t wide = document.GetHeightForWidth(&drawer, 2000, &wideUsed, -1);
    const int32_t narrow = document.GetHeightForWidth(&drawer, 120, &narrowUsed, -1);
    EXPECT_GT(narrow, wide);
    EXPECT_GE(narrow - wide, 2 * line);
    EXPECT_LE(narrowUsed, 120);
    EXPECT_GT(wideUsed, narrowUsed);
    const int32_t minimal = document.GetMinimalWidth(&drawer, -1);
    EXPECT_LT(minimal, narrowUsed);
    const int32_t fitted = document.GetWidthForHeight(&drawer, narrow, -1);
    EXPECT_LE(fitted, 120);
    EXPECT_LE(document.GetHeightForWidth(&drawer, fitted, nullptr, -1), narrow);
    document.Draw(&drawer, 0, 0, 119, 299, 0, -1, YColor{0, 0, 0, 0});
    EXPECT_FALSE(drawer.masks.empty());
}

} // namespace
