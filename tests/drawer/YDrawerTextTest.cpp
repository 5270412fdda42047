// Text output of the drawer into a bitmap. The fake font's glyphs are 2 x 3 masks of full coverage
// at (1, 2) from the pen, 10 pixels apart, so touch maps show where each glyph went; one smoke
// test with a real font asserts relations only.
#include "core/YException.h"
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YFontEngine.h"
#include "tests/drawer/YDrawerTestSupport.h"
#include "tests/drawer/YFakeFont.h"
#include "tests/support/YDebugLogRecorder.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// With AddAndOverflow each glyph pixel adds 1 to B; the alpha only has to be above 0.
const YColor kTextCount{1, 0, 0, 255};
constexpr YColorOp kCounting = YColorOp::AddAndOverflow;

YBitmap Blank(int width, int height)
{
    return MakeBitmap(width, height, [](int, int) { return YColor{0, 0, 0, 0}; });
}

// The first column of every run of touched pixels in a row: where the glyphs of a line start.
std::vector<int> GlyphColumns(const YBitmap& bitmap, int y)
{
    std::vector<int> columns;
    for (int x = 0; x < bitmap.GetWidth(); ++x)
        if (Touches(bitmap, x, y) && (x == 0 || !Touches(bitmap, x - 1, y)))
            columns.push_back(x);
    return columns;
}

} // namespace

TEST(YDrawerText, GlyphMasksLandAtThePenPlusTheirOffsets)
{
    FakeFont font;
    YBitmap bitmap = Blank(36, 6);
    YDrawerToYBitmap drawer(&bitmap);
    // A control character is skipped without advancing; a tab is drawn like any glyph.
    drawer.AlignedTextOut(&font, 0, 0, 39, 5, "A\1B\tC", 0, kTextCount, kCounting);
    EXPECT_EQ(TouchMap(bitmap), "....................................\n"
                                "....................................\n"
                                ".11........11........11........11...\n"
                                ".11........11........11........11...\n"
                                ".11........11........11........11...\n"
                                "....................................\n");

    // The box's corner is the pen's start; the masks' offsets come from the glyphs.
    FakeFont shifted;
    shifted.left = -1;
    shifted.top = 1;
    YBitmap moved = Blank(12, 6);
    YDrawerToYBitmap(&moved).AlignedTextOut(&shifted, 4, 2, 40, 20, "A", 0, kTextCount, kCounting);
    EXPECT_EQ(TouchMap(moved), "............\n"
                               "............\n"
                               "............\n"
                               "...11.......\n"
                               "...11.......\n"
                               "...11.......\n");
}

TEST(YDrawerText, JustifiedLinesSpreadStepAndRemainder)
{
    FakeFont font;
    YBitmap bitmap = Blank(60, 16);
    YDrawerToYBitmap drawer(&bitmap);
    // 7 spare pixels: 1 after each of the 5 drawn characters, the 2 left shared by the blanks.
    drawer.AlignedTextOut(&font, 0, 0, 56, 99, "a b c dddd", YTextLayout::kJustified, kTextCount,
                          kCounting);
    EXPECT_EQ(GlyphColumns(bitmap, 2), (std::vector<int>{1, 24, 47}));
    // The last line is not stretched.
    EXPECT_EQ(GlyphColumns(bitmap, 12), (std::vector<int>{1, 11, 21, 31}));
}

TEST(YDrawerText, JustifiedLineBrokenAtAControlCharacterHasNoBlankToShareWith)
{
    // The line breaks at \1, which takes its one blank off the count: the blank drawn then gets
    // no share of the remainder (there is no blank left to divide it by).
    FakeFont font;
    YBitmap bitmap = Blank(40, 30);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.AlignedTextOut(&font, 0, 0, 34, 99, "a b\1cccc", YTextLayout::kJustified, kTextCount,
                          kCounting);
    EXPECT_EQ(GlyphColumns(bitmap, 2), (std::vector<int>{1, 23}));
    EXPECT_EQ(GlyphColumns(bitmap, 12), (std::vector<int>{1, 13, 25}));
}

TEST(YDrawerText, ShadowOneDownAndRightInTheInverseColour)
{
    // Pixels (1, 2) only the text covers, (3, 5) only its shadow.
    struct Case {
        int32_t lineHeight;
        uint8_t shadowAlpha;
        uint8_t alpha;
        bool text;
        int shadow;  // the shadow pixel's alpha, 0 for none
    } cases[] = {
        {11, 255, 255, true, 255},
        {11, 100, 255, true, 100},  // ((255 + 1) * 100) >> 8, then the Copy weight
        {11, 255, 128, true, 128},
        {10, 255, 255, true, 0},   // too small a font
        {11, 0, 255, true, 0},     // no shadow asked
        {11, 255, 0, false, 0},    // ((0 + 1) * 255) >> 8 = 0: nothing at all
    };
    for (const Case& c : cases) {
        FakeFont font(c.lineHeight);
        YBitmap bitmap = Blank(8, 8);
        YDrawerToYBitmap drawer(&bitmap);
        drawer.SetTextShadowAlpha(c.shadowAlpha);
        drawer.AlignedTextOut(&font, 0, 0, 99, 99, "a", 0, {10, 20, 30, c.alpha}, YColorOp::Copy);
        SCOPED_TRACE(testing::Message() << "line height " << c.lineHeight << ", shadow alpha "
                                        << int(c.shadowAlpha) << ", alpha " << int(c.alpha));
        const YColor none{0, 0, 0, 0};
        const YColor text{10, 20, 30, c.alpha};
        const YColor shadow{245, 235, 225, uint8_t(c.shadow)};
        EXPECT_EQ(bitmap.GetColor(1, 2), c.text ? text : none);
        EXPECT_EQ(bitmap.GetColor(3, 5), c.shadow ? shadow : none);
    }
}

TEST(YDrawerText, LinesEndWhenTheNextWouldStartBelowTheBox)
{
    FakeFont font;
    YBitmap bitmap = Blank(4, 40);
    YDrawerToYBitmap drawer(&bitmap);
    // The third line starts on the box's last row (20) and is drawn whole beyond it; the fourth
    // would start at 30.
    drawer.AlignedTextOut(&font, 0, 0, 9, 20, "a\nb\nc\nd", 0, kTextCount, kCounting);
    std::vector<int> rows;
    for (int y = 0; y < 40; ++y)
        if (Touches(bitmap, 1, y))
            rows.push_back(y);
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4, 12, 13, 14, 22, 23, 24}));

    // A single line draws its first line only.
    YBitmap single = Blank(4, 40);
    YDrawerToYBitmap(&single).AlignedTextOut(&font, 0, 0, 9, 99, "a\nb", YTextLayout::kSingleLine,
                                             kTextCount, kCounting);
    EXPECT_EQ(GlyphColumns(single, 2), (std::vector<int>{1}));
    EXPECT_EQ(GlyphColumns(single, 12), (std::vector<int>{}));

    // Without a line feed every character is drawn, a closing tab too.
    YBitmap tab = Blank(24, 6);
    YDrawerToYBitmap(&tab).AlignedTextOut(&font, 0, 0, 23, 5, "A\t", YTextLayout::kSingleLine,
                                          kTextCount, kCounting);
    EXPECT_EQ(GlyphColumns(tab, 2), (std::vector<int>{1, 11}));
}

TEST(YDrawerText, OnlyTheClipRectangleBoundsThePixels)
{
    FakeFont font;
    YBitmap bitmap = Blank(30, 10);
    bitmap.SetClipRect({12, 0, 29, 3});
    YDrawerToYBitmap drawer(&bitmap);
    // A box one pixel tall: the glyphs reach below it, and the clip cuts them.
    drawer.AlignedTextOut(&font, 0, 0, 29, 0, "abc", 0, kTextCount, kCounting);
    EXPECT_EQ(TouchMap(bitmap), "..............................\n"
                                "..............................\n"
                                "............1........11.......\n"
                                "............1........11.......\n"
                                "..............................\n"
                                "..............................\n"
                                "..............................\n"
                                "..............................\n"
                                "..............................\n"
                                "..............................\n");
}

TEST(YDrawerText, NothingToDraw)
{
    FakeFont font;
    YBitmap bitmap = Blank(20, 10);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.AlignedTextOut(&font, 0, 0, 19, 9, "ab", 0, kTextCount, YColorOp::None);
    drawer.AlignedTextOut(&font, 0, 0, 19, 9, "ab", 0, kTextCount, YColorOp(17));
    drawer.AlignedTextOut(nullptr, 0, 0, 19, 9, "ab", 0, kTextCount, kCounting);
    drawer.AlignedTextOut(&font, 0, 0, 19, 9, "", 0, kTextCount, kCounting);
    drawer.AlignedTextOut(&font, 0, 0, 8, 9, "ab", 0, kTextCount, kCounting);  // narrower than 'a'
    YDrawerToYBitmap(nullptr).AlignedTextOut(&font, 0, 0, 19, 9, "ab", 0, kTextCount, kCounting);
    EXPECT_EQ(TouchMap(bitmap), TouchMap(Blank(20, 10)));
}

TEST(YDrawerText, AFailingGlyphEndsTheCallSilently)
{
    g_recordedDebugLog.clear();
    YSetDebugLogObserver(&RecordDebugLog);
    FakeFont font;
    YBitmap bitmap = Blank(40, 10);
    YDrawerToYBitmap drawer(&bitmap);

    font.throwOn = 'c';
    EXPECT_NO_THROW(drawer.AlignedTextOut(&font, 0, 0, 39, 9, "abc", 0, kTextCount, kCounting));
    EXPECT_TRUE(g_recordedDebugLog.empty());
    font.foreign = true;
    EXPECT_NO_THROW(drawer.AlignedTextOut(&font, 0, 0, 39, 9, "abc", 0, kTextCount, kCounting));
    EXPECT_EQ(g_recordedDebugLog, (std::vector<std::u16string>{
                            u"SYSTEM EXCEPTION! YDrawerToYBitmap::AlignedTextOut"}));
    YSetDebugLogObserver(nullptr);
    // The layout met the glyph before anything was drawn; the drawer works on.
    EXPECT_EQ(TouchMap(bitmap), TouchMap(Blank(40, 10)));
    drawer.AlignedTextOut(&font, 0, 0, 39, 9, "ab", 0, kTextCount, kCounting);
    EXPECT_EQ(GlyphColumns(bitmap, 2), (std::vector<int>{1, 11}));
}

TEST(YDrawerText, BlendedTextIsThePlainBlendWhateverWasDrawnBefore)
{
    // Graded glyphs ("abc", 6 x 5 at (1, 2) from the pen, 10 apart; coverage 0 at their corner)
    // drawn one after another on this thread over changing backgrounds and in changing colours:
    // each must come out as the blend of its own colour over its own background.
    FakeFont font;
    font.maskWidth = 6;
    font.maskHeight = 5;
    font.coverage = [](int32_t x, int32_t y) { return uint8_t((x * 40 + y * 50) % 256); };
    const YColor white = Grey(255), grey = Grey(180), dark = RGB(20, 40, 60);
    auto flat = [](YColor colour) { return [=](int, int) { return colour; }; };
    struct Case {
        const char* what;
        std::function<YColor(int, int)> background;
        YColor colour;
    } cases[] = {
        {"first text", flat(white), dark},
        {"another colour", flat(white), RGB(200, 10, 90)},
        {"another background", flat(grey), RGB(200, 10, 90)},
        {"the same background at another alpha", flat(Grey(180, 0)), RGB(200, 10, 90)},
        {"striped background", [=](int x, int) { return x % 3 ? grey : white; },
         RGB(200, 10, 90)},
        {"the first pixel unlike the rest",
         [=](int x, int y) { return x == 2 && y == 3 ? grey : white; }, RGB(200, 10, 90)},
        {"translucent colour", flat(white), RGB(200, 10, 90, 90)},
        {"back to the first", flat(white), dark},
    };
    for (const Case& c : cases) {
        YBitmap bitmap = MakeBitmap(32, 8, c.background);
        YBitmap expected = MakeBitmap(32, 8, c.background);
        for (int glyph = 0; glyph < 3; ++glyph)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x) {
                    const int coverage = font.coverage(x, y);
                    YColor& pixel = expected.GetPixels()[(y + 2) * 32 + glyph * 10 + 1 + x];
                    if (coverage > 0)
                        pixel = YPixelOp<YColorOp::Alphablend>::Combine(
                            pixel, c.colour, (coverage * (c.colour.A + 1)) >> 8);
                }
        YDrawerToYBitmap(&bitmap).AlignedTextOut(&font, 0, 0, 31, 7, "abc", 0, c.colour,
                                                 YColorOp::Alphablend);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(bitmap.GetColor(x, y), expected.GetColor(x, y))
                    << c.what << " at " << x << ", " << y;
    }
}

// A real font: DejaVu Sans from a sandboxed font folder.
class YDrawerTextDejaVu : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        ASSERT_TRUE(std::filesystem::exists(source)) << source << " is missing";
        sandbox.WriteFile("root/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", YReadFile(source));
        YGetFontEngine().ClearSystemFonts();
        font.SelectFace("DejaVu Sans", false, false, false);
        font.SetSize(-12, 0);
    }
    void TearDown() override { YGetFontEngine().ClearSystemFonts(); }

    YTestSandbox sandbox;
    YFont font;
};

TEST_F(YDrawerTextDejaVu, MeasuresAndOutputAgree)
{
    const int32_t line = font.GetLineHeight();
    ASSERT_GT(line, 10);
    EXPECT_EQ(font.GetTextSize("a\nbb"), (YSize{font.GetTextWidth("bb"), 2 * line}));

    // Wrapped narrower, the paragraph grows taller and uses no more than its width.
    YTextSource source{"The quick brown fox jumps over the lazy dog.", &font, 0};
    int32_t wide = 0, narrow = 0;
    EXPECT_EQ(YMeasureTextForWidth(source, 10000, &wide, 0), line);
    EXPECT_EQ(wide, font.GetTextWidth(source.text));
    int32_t height = YMeasureTextForWidth(source, 100, &narrow, 0);
    EXPECT_GT(height, line);
    EXPECT_LE(narrow, 100);
    EXPECT_GE(narrow, YTextMeasure::GetLongestWordWidth(source));
    // The width found for two lines lays the text out in two lines.
    int32_t forTwo = YTextMeasure::GetWidthForHeight(source, 2 * line, 0);
    EXPECT_LT(forTwo, wide);
    EXPECT_GE(forTwo, YTextMeasure::GetLongestWordWidth(source));
    EXPECT_EQ(YMeasureTextForWidth(source, forTwo, nullptr, 0), 2 * line);

    // The glyphs land inside the line's cell.
    YBitmap bitmap = Blank(200, 60);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.AlignedTextOut(&font, 20, 10, 199, 59, "Hello", 0, kTextCount, kCounting);
    int touched = 0;
    int32_t width = font.GetTextWidth("Hello");
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (Touches(bitmap, x, y)) {
                ++touched;
                EXPECT_TRUE(x >= 20 && x < 20 + width && y >= 10 && y < 10 + line)
                    << x << ", " << y;
            }
    EXPECT_GT(touched, 20);
}
