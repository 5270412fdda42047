// Fonts over FreeType with DejaVu fonts in a sandboxed font folder: the system-font scan and
// lookup, loading, sizes, synthetic styles, the glyph cache and the text measures. Glyph pixels
// vary with FreeType's version, so the tests assert relations between measures, not pixels.
#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"
#include "graphics/YFontEngine.h"
#include "core/YSystemText.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <memory>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Where Debian installs the DejaVu fonts (fonts-dejavu-core and fonts-dejavu-extra).
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// The fixture's fonts: the machine's folder (in a subfolder, as Debian keeps them) and the
// user's own folder.
const char* const kSystemFonts[] = {"DejaVuSans.ttf",         "DejaVuSans-Bold.ttf",
                                    "DejaVuSerif.ttf",        "DejaVuSerif-Bold.ttf",
                                    "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"};
const char* const kUserFont = "DejaVuSansMono.ttf";

std::string Message(const YException& e)
{
    return YToSystemText(e.message) + "/" + std::to_string(e.code);
}

std::string FileName(const YString& path)
{
    return std::filesystem::path(YToSystemText(path)).filename().string();
}

} // namespace

class YFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        YGetFontEngine().ClearSystemFonts();
        for (const char* name : kSystemFonts)
            Install(kDejaVu + name, "root/usr/share/fonts/truetype/dejavu/" + std::string(name));
        Install(kDejaVu + kUserFont, "home/.local/share/fonts/" + std::string(kUserFont));
        // Not a font: FreeType does not know it, and the scan goes on past it.
        sandbox.WriteFile("root/usr/share/fonts/truetype/dejavu/aaa-readme.txt", "DejaVu fonts\n");
    }
    void TearDown() override { YGetFontEngine().ClearSystemFonts(); }

    void Install(const std::string& source, const std::string& target)
    {
        ASSERT_TRUE(std::filesystem::exists(source)) << source << " is missing";
        sandbox.WriteFile(target, YReadFile(source));
    }
    YString SystemPath(const std::string& relative) const
    {
        return YFromSystemText(sandbox.Path("root/usr/share/fonts/truetype/dejavu/" + relative));
    }

    // A font selected from the fixture at a pixel size.
    void Select(YFont& font, const char* family, bool bold, bool italic, double pixels)
    {
        font.SelectFace(family, bold, italic, true);
        font.SetSize(-pixels, 0);
    }

    YTestSandbox sandbox;
};

TEST_F(YFontTest, ScanFindsEveryFontInTheFoldersAndSortsThem)
{
    YFont::ReScanSystemFonts();
    const auto& fonts = YGetFontEngine().GetSystemFonts();
    std::vector<std::string> listed;
    for (int i = 0; i < fonts.GetCount(); ++i) {
        const YFontDescriptor* d = &YFontEngine::GetSystemFont(i);
        listed.push_back(YToSystemText(d->family) + (d->IsBold() ? " +bold" : "") +
                         (d->IsItalic() ? " +italic" : "") + " " + FileName(d->path));
    }
    // A style name other than regular, bold or italic joins the family; the text file is not
    // listed.
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{
                          "DejaVu Sans +bold DejaVuSans-Bold.ttf",
                          "DejaVu Sans DejaVuSans.ttf",
                          "DejaVu Sans Mono DejaVuSansMono.ttf",
                          "DejaVu Serif +bold DejaVuSerif-Bold.ttf",
                          "DejaVu Serif +italic DejaVuSerif-Italic.ttf",
                          "DejaVu Serif Bold Italic +bold +italic DejaVuSerif-BoldItalic.ttf",
                          "DejaVu Serif DejaVuSerif.ttf",
                      }));
    // In the list's order: families, then regular before bold.
    for (int i = 1; i < fonts.GetCount(); ++i)
        EXPECT_LE(YFontEngine::GetSystemFont(i - 1).Compare(YFontEngine::GetSystemFont(i)), 0)
            << listed[i - 1] << " / " << listed[i];
    EXPECT_EQ(listed[0], "DejaVu Sans DejaVuSans.ttf");
    EXPECT_EQ(listed[1], "DejaVu Sans +bold DejaVuSans-Bold.ttf");
    EXPECT_EQ(YToSystemText(YFontEngine::GetSystemFont(0).path),
              YToSystemText(SystemPath("DejaVuSans.ttf")));
}

TEST_F(YFontTest, ScanNeverThrows)
{
    // No home: the machine's fonts are still found.
    YTestSandbox::Unset("HOME");
    EXPECT_NO_THROW(YFont::ReScanSystemFonts());
    EXPECT_EQ(YGetFontEngine().GetSystemFonts().GetCount(), 6);
    // No font folder at all.
    YGetFontEngine().ClearSystemFonts();
    YTestSandbox::Set("Y_SYSTEM_ROOT", sandbox.Path("nowhere"));
    EXPECT_NO_THROW(YFont::ReScanSystemFonts());
    EXPECT_EQ(YGetFontEngine().GetSystemFonts().GetCount(), 0);
}

TEST_F(YFontTest, LookupByFamilyAndStyle)
{
    struct Case {
        const char* family;
        bool bold, italic, accept;
        std::string found;  // a file name, or the failure
    } cases[] = {
        {"DejaVu Serif", false, false, false, "DejaVuSerif.ttf"},
        {"dejavu serif", true, false, false, "DejaVuSerif-Bold.ttf"},
        {"DejaVu Serif", false, true, false, "DejaVuSerif-Italic.ttf"},
        {"DejaVu Serif", true, true, true, "DejaVuSerif.ttf"},
        {"DejaVu Serif Bold Italic", true, true, false, "DejaVuSerif-BoldItalic.ttf"},
        // the family that sorts first, with each of its styles
        {"DejaVu Sans", false, false, false, "DejaVuSans.ttf"},
        {"DejaVu Sans", true, false, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", false, true, true, "DejaVuSans.ttf"},
        {"DejaVu Sans", false, true, false,
         "Font DejaVu Sans was not found in the system with correct styles./0"},
        {"DejaVu Sans Mono", false, false, false, "DejaVuSansMono.ttf"},
        {"DejaVu", false, false, true, "Font DejaVu was not found in the system./0"},
        {"Zapf", false, false, true, "Font Zapf was not found in the system./0"},
    };
    EXPECT_FALSE(YGetFontEngine().IsScanned());
    for (const Case& c : cases) {
        std::string found;
        try {
            found = FileName(YFindSystemFont(c.family, c.bold, c.italic, c.accept).path);
        } catch (const YException& e) {
            found = Message(e);
        }
        EXPECT_EQ(found, c.found) << c.family << " bold " << c.bold << " italic " << c.italic
                                  << " accept " << c.accept;
    }
    // The first lookup scanned the folders, the others used the list.
    EXPECT_TRUE(YGetFontEngine().IsScanned());
    EXPECT_EQ(YGetFontEngine().GetSystemFonts().GetCount(), 7);
}

TEST_F(YFontTest, FilesThatAreNoFontsFailToLoad)
{
    YFont font;
    YFontDescriptor text;
    text.path = SystemPath("aaa-readme.txt");
    YFontDescriptor missing;
    missing.path = SystemPath("missing.ttf");
    std::string garbage;
    for (int i = 0; i < 100; ++i)
        garbage += "no font in here, only words\n";
    struct Case {
        const char* what;
        std::function<void()> load;
        const char* message;
    } cases[] = {
        {"text file", [&] { font.LoadFile(text); },
         "Invalid file contents. Unknown font file format."},
        {"missing file", [&] { font.LoadFile(missing); },
         "Invalid file contents. Invalid font file format."},
        {"text in memory", [&] { font.LoadFromMemory(garbage.data(), int64_t(garbage.size())); },
         "Invalid file contents. Unknown font file format."},
    };
    for (const Case& c : cases) {
        EXPECT_YEXCEPTION(c.load(), c.message, Y_ERROR_STREAM) << c.what;
        EXPECT_FALSE(font.IsLoaded()) << c.what;
    }
}

TEST_F(YFontTest, LoadingFromFileAndFromMemory)
{
    YFont fromFile;
    YFontDescriptor bold;
    bold.path = SystemPath("DejaVuSans-Bold.ttf");
    fromFile.LoadFile(bold);
    EXPECT_EQ(YToSystemText(fromFile.family), "DejaVu Sans");
    EXPECT_TRUE(fromFile.IsBold());
    EXPECT_EQ(YToSystemText(fromFile.path), YToSystemText(bold.path));

    std::string bytes = YReadFile(kDejaVu + "DejaVuSerif-Italic.ttf");
    YFont fromMemory;
    fromMemory.path = "kept";
    fromMemory.LoadFromMemory(bytes.data(), int64_t(bytes.size()));
    EXPECT_EQ(YToSystemText(fromMemory.family), "DejaVu Serif");
    EXPECT_TRUE(fromMemory.IsItalic());
    EXPECT_FALSE(fromMemory.IsBold());
    EXPECT_EQ(YToSystemText(fromMemory.path), "kept");

    // Paths reach FreeType as UTF-8.
    Install(kDejaVu + "DejaVuSans.ttf", "Schrift\xC3\xA4/D\xC3\xA9j\xC3\xA0Vu.ttf");
    YFontDescriptor accented;
    accented.path = YFromSystemText(sandbox.Path("Schrift\xC3\xA4/D\xC3\xA9j\xC3\xA0Vu.ttf"));
    YFont fromAccentedPath;
    fromAccentedPath.LoadFile(accented);
    EXPECT_EQ(YToSystemText(fromAccentedPath.family), "DejaVu Sans");

    // Loading again drops the size's metrics until the next SetSize.
    fromFile.SetSize(-16, 0);
    EXPECT_GT(fromFile.GetAscent(), 0);
    fromFile.LoadFile(bold);
    EXPECT_EQ(fromFile.GetAscent(), 0);
    EXPECT_EQ(fromFile.GetLineHeight(), 0);
}

TEST_F(YFontTest, PixelAndPointSizes)
{
    YFont font;
    font.SelectFace("DejaVu Sans", false, false, false);
    const YString text = "Sizing text";

    font.SetSize(-12, 0);  // 12 pixels
    EXPECT_EQ(font.GetHeight(), -12);
    int32_t pixels12 = font.GetTextWidth(text);
    int32_t ascent12 = font.GetAscent();
    int32_t line12 = font.GetLineHeight();
    EXPECT_GT(ascent12, 0);
    EXPECT_GT(font.GetDescent(), 0);
    EXPECT_GE(line12, ascent12 + font.GetDescent());

    font.SetSize(12, 0);  // 12 points at 72 dpi: the same
    EXPECT_EQ(font.GetTextWidth(text), pixels12);
    EXPECT_EQ(font.GetAscent(), ascent12);
    EXPECT_EQ(font.GetLineHeight(), line12);

    font.SetSize(-24, 0);
    EXPECT_GT(font.GetTextWidth(text), pixels12 * 17 / 10);
    EXPECT_GT(font.GetLineHeight(), line12 * 17 / 10);

    // A width of its own widens the glyphs, not the lines.
    font.SetSize(-12, -24);
    EXPECT_GT(font.GetTextWidth(text), pixels12 * 17 / 10);
    EXPECT_EQ(font.GetLineHeight(), line12);
    font.SetSize(12, 24);
    EXPECT_GT(font.GetTextWidth(text), pixels12 * 17 / 10);
}

TEST_F(YFontTest, SizesThatCannotBeTaken)
{
    YFont unloaded;
    EXPECT_YEXCEPTION(unloaded.SetSize(-12, 0), "Unable to accept required font size.", 0)
        << "sized without a face";
    EXPECT_EQ(unloaded.GetHeight(), 0);
    // Sizes from a style file out of every range do not crash: each is taken, giving lines of some
    // height, or refused the usual way.
    YFont font;
    font.SelectFace("DejaVu Sans", false, false, false);
    struct Size { double height, width; };
    for (Size size : {Size{-1e300, 0.0}, {1e300, 1e300}, {-5.0, 7.0}, {std::nan(""), 0.0}}) {
        SCOPED_TRACE(testing::Message() << size.height << " x " << size.width);
        const YException e = Thrown([&] { font.SetSize(size.height, size.width); });
        if (e.code == -1)
            EXPECT_GT(font.GetLineHeight(), 0);
        else
            EXPECT_EQ(Message(e), "Unable to accept required font size./0");
    }
}

TEST_F(YFontTest, SyntheticStyles)
{
    YFont regular, bold, synthetic;
    Select(regular, "DejaVu Sans", false, false, 20);
    Select(bold, "DejaVu Sans", true, false, 20);
    // Italic is not there: the regular face, slanted and widened by the transform.
    Select(synthetic, "DejaVu Sans", true, true, 20);
    EXPECT_EQ(FileName(synthetic.path), "DejaVuSans.ttf");
    EXPECT_TRUE(synthetic.IsBold());
    EXPECT_TRUE(synthetic.IsItalic());

    const YString text = "Hello, world";
    EXPECT_GT(bold.GetTextWidth(text), regular.GetTextWidth(text));
    EXPECT_GT(synthetic.GetTextWidth(text), regular.GetTextWidth(text) * 6 / 5);

    // A face that is bold itself takes no transform.
    int32_t before = bold.GetTextWidth(text);
    bold.SetStyle(true, false);
    EXPECT_EQ(bold.GetTextWidth(text), before);
    // Each call replaces the transform: italic alone no longer widens.
    synthetic.LoadFile(synthetic);
    EXPECT_FALSE(synthetic.IsBold() || synthetic.IsItalic());  // the face's own style again
    synthetic.SetSize(-20, 0);
    synthetic.SetStyle(true, false);
    synthetic.SetStyle(false, true);
    EXPECT_LT(synthetic.GetTextWidth(text), regular.GetTextWidth(text) * 6 / 5);
}

TEST_F(YFontTest, GlyphsAreRenderedOnceAndCached)
{
    YFont font;
    Select(font, "DejaVu Sans", false, false, 24);
    YGlyph* h = font.GetGlyph(u'H');
    EXPECT_EQ(font.GetGlyphCount(), 1);
    EXPECT_EQ(font.GetGlyph(u'H'), h);
    // The same bucket (64 apart), kept in order.
    YGlyph* other = font.GetGlyph(u'H' + 64);
    YGlyph* before = font.GetGlyph(u'H' - 64);
    EXPECT_EQ(font.GetGlyphCount(), 3);
    EXPECT_NE(other, h);
    EXPECT_EQ(font.GetGlyph(u'H'), h);
    EXPECT_EQ(font.GetGlyph(u'H' + 64), other);
    EXPECT_EQ(font.GetGlyph(u'H' - 64), before);
    EXPECT_EQ(font.GetGlyphCount(), 3);

    font.ClearGlyphCache();
    EXPECT_EQ(font.GetGlyphCount(), 0);
    font.GetGlyph(u'H');
    font.SetSize(-30, 0);
    EXPECT_EQ(font.GetGlyphCount(), 0);
}

TEST_F(YFontTest, GlyphMasksAndMetrics)
{
    YFont font;
    Select(font, "DejaVu Sans", false, false, 24);
    const YGlyph& h = *font.GetGlyph(u'H');
    EXPECT_EQ(h.rendered, 1);
    ASSERT_NE(h.mask, nullptr);
    EXPECT_GT(h.mask->GetWidth(), 0);
    EXPECT_LE(h.mask->GetWidth(), h.advanceX);
    EXPECT_EQ(h.advanceY, 0);
    // 'H' stands on the baseline; 'g' reaches below it.
    EXPECT_GE(h.top, 0);
    EXPECT_LE(h.top + h.mask->GetHeight(), font.GetAscent() + 1);
    const YGlyph& g = *font.GetGlyph(u'g');
    ASSERT_NE(g.mask, nullptr);
    EXPECT_GT(g.top + g.mask->GetHeight(), font.GetAscent());
    // The stems are covered fully, and the spans list exactly the covered runs.
    int full = 0;
    int64_t covered = 0;
    for (int y = 0; y < h.mask->GetHeight(); ++y)
        for (int x = 0; x < h.mask->GetWidth(); ++x) {
            full += h.mask->GetCoverage(x, y) == 255;
            covered += h.mask->GetCoverage(x, y) != 0;
        }
    EXPECT_GT(full, 0);
    ASSERT_NE(h.mask->GetSpans(), nullptr);
    int64_t inSpans = 0;
    for (const YAlphaMaskSpan& span : *h.mask->GetSpans())
        inSpans += span.last - span.first + 1;
    EXPECT_EQ(inSpans, covered);

    // A blank advances without pixels.
    const YGlyph& space = *font.GetGlyph(u' ');
    EXPECT_EQ(space.mask, nullptr);
    EXPECT_GT(space.advanceX, 0);

    // Without a face every glyph is empty, and cached all the same.
    YFont unloaded;
    const YGlyph& none = *unloaded.GetGlyph(u'H');
    EXPECT_EQ(none.rendered, 1);
    EXPECT_EQ(none.advanceX, 0);
    EXPECT_EQ(none.mask, nullptr);
    EXPECT_EQ(unloaded.GetGlyphCount(), 1);
}

TEST_F(YFontTest, TextWidthAddsUpAdvancesAndSpacing)
{
    YFont font;
    Select(font, "DejaVu Sans", false, false, 16);
    auto advance = [&](YChar c) { return font.GetGlyph(c)->advanceX; };
    EXPECT_EQ(font.GetTextWidth(""), 0);
    EXPECT_EQ(font.GetTextWidth("Wax"), advance(u'W') + advance(u'a') + advance(u'x'));
    // Control characters are measured like the others here.
    EXPECT_EQ(font.GetTextWidth("a\x01"), advance(u'a') + advance(1));
    int32_t widths[2] = {font.GetTextWidth("Wax"), font.GetTextWidth("Wa")};
    font.SetCharSpacing(1);
    EXPECT_EQ(font.GetTextWidth("Wax"), widths[0] + 3);
    EXPECT_EQ(font.GetTextWidth("Wa") + font.GetTextWidth("x"), font.GetTextWidth("Wax"));
    font.SetCharSpacing(-2);
    EXPECT_EQ(font.GetTextWidth("Wa"), widths[1] - 4);
}

// Wrap and fit positions in a monospaced font, whose every character has one advance a.
TEST_F(YFontTest, WrapAndFitPositions)
{
    YFont font;
    Select(font, "DejaVu Sans Mono", false, false, 16);
    for (int spacing : {0, 1}) {
        font.SetCharSpacing(spacing);
        const int a = font.GetGlyph(u'a')->advanceX + spacing;
        ASSERT_GT(a, 1);
        ASSERT_EQ(font.GetGlyph(u'Z')->advanceX + spacing, a);
        struct Case {
            const char* text;
            int32_t width;
            int wrap, wrapWidth, fit, fitWidth;
        } cases[] = {
            // breaks after the last blank before the character that does not fit
            {"ab cd", 4 * a, 3, 2 * a, 4, 4 * a},
            {"ab cd", 5 * a - 1, 3, 2 * a, 4, 4 * a},
            {"ab cd", 5 * a, 5, 5 * a, 5, 5 * a},
            // no blank: cut where it stops fitting, possibly at nothing
            {"abcdef", 3 * a, 3, 3 * a, 3, 3 * a},
            {"abcdef", a - 1, 0, 0, 0, 0},
            // a line feed ends the line and belongs to it; fitting stops before it
            {"ab\ncd", 100 * a, 3, 2 * a, 2, 2 * a},
            {"\ncd", 100 * a, 1, 0, 0, 0},
            // control characters other than tab take no width, and count as blanks
            {"a\x01" "bc de", 3 * a, 5, 3 * a, 4, 3 * a},
            {"a\x01" "b cde", 3 * a, 4, 2 * a, 4, 3 * a},
            {"", 10, 0, 0, 0, 0},
        };
        for (const Case& c : cases) {
            int32_t wrapWidth = -1, fitWidth = -1;
            EXPECT_EQ(font.GetWrapPosition(c.text, c.width, &wrapWidth), c.wrap)
                << '"' << c.text << "\" in " << c.width << ", spacing " << spacing;
            EXPECT_EQ(wrapWidth, c.wrapWidth) << '"' << c.text << '"';
            EXPECT_EQ(font.GetFittingLength(c.text, c.width, &fitWidth), c.fit)
                << '"' << c.text << "\" in " << c.width << ", spacing " << spacing;
            EXPECT_EQ(fitWidth, c.fitWidth) << '"' << c.text << '"';
        }
        // Tabs are measured.
        EXPECT_EQ(font.GetFittingLength("a\tb", 1000), 3);
        EXPECT_EQ(font.GetWrapPosition("a\tb", 1000), 3);
        EXPECT_EQ(font.GetWrapPosition("ab", 1000, nullptr), 2);
    }
}

// A font in a static outlives the engine, which the program stops at exit: its face keeps
// FreeType alive until it goes, and rendering through it still works after the stop.
TEST_F(YFontTest, AFontOutlivingTheEngineStaysUsableAndIsReleasedSafely)
{
    auto font = std::make_unique<YFont>();
    Select(*font, "DejaVu Sans", false, false, 16);
    const int32_t width = font->GetTextWidth("Outlived");
    YGetFontEngine().Stop();
    EXPECT_FALSE(YGetFontEngine().IsStarted());
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_NE(font->GetGlyph(u'Q'), nullptr);
    EXPECT_EQ(font->GetTextWidth("Outlived"), width);
    font.reset();  // the last face ends FreeType

    // Started again, the engine serves new faces.
    YFont again;
    Select(again, "DejaVu Sans", false, false, 16);
    EXPECT_EQ(again.GetTextWidth("Outlived"), width);
}
