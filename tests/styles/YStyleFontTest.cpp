// Fonts of a style definition: the element's size and scaling, large4 made from large3, system
// faces tried before the library's font, the size retries, and sizes out of bounds.
#include "tests/support/YStyleDefinitionFixture.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class YStyleFontTest : public testing::Test {
protected:
    // May be called again within a test: changes to the definition reach the style through this,
    // and Initialize then makes the fonts anew. Fetch fonts again through StyleFont afterwards
    // instead of keeping earlier pointers.
    void Load()
    {
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }
    // Gives the element in the fixture's definition, not in the style, so edits have no effect
    // until Load. The result is null when the definition has no such font.
    YXMLItem* Font(const char* name) { return definition.definition.FindSubItem("fonts")->FindSubItem(name); }
    YFont* StyleFont(YStdFont font) { return style.GetStdFont(int(font), nullptr, 0); }

    YTestSandbox sandbox;
    YStyleDefinitionFixture definition;
    YTestBaseStyle style;
};

TEST_F(YStyleFontTest, SizesAreScaledAndLarge4DefaultsToThreeTimesLarge3)
{
    Font("large3")->SetAttribute("height", "10");
    Font("large3")->SetAttribute("width", "4");
    Font("small")->SetAttribute("spacebetweenchars", "2");
    definition.definition.SetAttribute("ResizeY", "1.5");
    Load();
    // Heights follow ResizeY: 12 becomes 18 and 10 becomes 15. Widths do not, so large3 keeps its
    // 4. large4 has no element of its own here and is three times large3 in both directions: 3 *
    // 15 = 45 and 3 * 4 = 12.
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Normal)->GetHeight(), 18);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Large3)->GetHeight(), 15);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Large3)->GetWidth(), 4);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Large4)->GetHeight(), 45);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Large4)->GetWidth(), 12);
    EXPECT_EQ(StyleFont(YStdFont::Small)->GetCharSpacing(), 2);
    EXPECT_GT(StyleFont(YStdFont::Large4)->GetLineHeight(), StyleFont(YStdFont::Large3)->GetLineHeight());

    // Without a height large3 is 12, and large4 three times that.
    definition.definition.FindSubItem("fonts")->DeleteSubItems("large3");
    // The new element has neither height nor width. It needs the id again, because an element
    // without an installed face cannot do without one.
    definition.definition.FindSubItem("fonts")->AddSubItem("large3")->SetAttribute("id", "fontsans");
    definition.definition.SetAttribute("ResizeY", "1");
    Load();
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Large3)->GetHeight(), 12);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Large4)->GetHeight(), 36);

    definition.definition.SetAttribute("ResizeY", "1.5");
    YXMLItem* large4 = definition.definition.FindSubItem("fonts")->AddSubItem("large4");
    large4->SetAttribute("id", "fontsans");
    large4->SetAttribute("height", "20");
    Load();
    // An element of its own ends the derivation from large3: the result is 20 * 1.5 = 30, not 3 *
    // 12 * 1.5 = 54.
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Large4)->GetHeight(), 30);
}

TEST_F(YStyleFontTest, AnInstalledFaceIsUsedBeforeTheLibraryFont)
{
    std::filesystem::create_directories(sandbox.Path("root/usr/share/fonts/dejavu"));
    // The font comes from the machine running the test; copy_file throws when it is not installed
    // there. The rescan has to follow the copy for the new file to be found.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               sandbox.Path("root/usr/share/fonts/dejavu/DejaVuSans.ttf"));
    YFont::ReScanSystemFonts();

    YXMLItem* normal = Font("normal");
    normal->AddSubItem("face")->SetAttribute("name", "");  // skipped
    normal->AddSubItem("face")->SetAttribute("name", "No Such Family");
    YXMLItem* sans = normal->AddSubItem("face");
    sans->SetAttribute("name", "DejaVu Sans");
    sans->SetAttribute("height", "9");
    // A face without its own height keeps the element's, scaled once.
    Font("bold")->AddSubItem("face")->SetAttribute("name", "DejaVu Sans");
    definition.definition.SetAttribute("ResizeY", "2");
    Load();
    EXPECT_EQ(StyleFont(YStdFont::Normal)->family, YString("DejaVu Sans"));
    // The height of the face replaces that of the element: 9 * 2 = 18, where the element's 12
    // would have given 24. Bold has no height on its face and does give 24; scaling it twice would
    // show as 48.
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Normal)->GetHeight(), 18);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Bold)->GetHeight(), 24);

    // Without an installed face the element's "id" is required.
    YStyleDefinitionFixture other;
    other.definition.FindSubItem("fonts")->DeleteSubItems("italic");
    YXMLItem* italic = other.definition.FindSubItem("fonts")->AddSubItem("italic");
    italic->AddSubItem("face")->SetAttribute("name", "No Such Family");
    YTestBaseStyle fresh;
    other.LoadInto(fresh);
    EXPECT_YEXCEPTION(fresh.Initialize(nullptr), "Could not find required attribute (id).", 0);
}

// A font that refuses every size above a limit and records what it was asked.
class RefusingFont : public YFont {
public:
    explicit RefusingFont(double limit) : m_limit(limit) {}
    void SetSize(double height, double width) override
    {
        // The height is recorded before the check, so refused sizes are counted as well.
        // "accepted" stays at -1, -1 until a size is taken.
        asked.push_back(height);
        if (height > m_limit)
            throw YException("Unable to accept required font size.", 0);
        accepted = {height, width};
    }
    std::vector<double> asked;
    std::pair<double, double> accepted{-1, -1};

private:
    double m_limit;
};

TEST_F(YStyleFontTest, RefusedSizesAreRetriedAtNinetyPercentWithinBounds)
{
    RefusingFont font(85);
    YBaseStyle::ApplyFontSize(font, 100, 5, "normal");
    // Stops here on a wrong count, because the next lines index into the vector. 100 and 90 are
    // above the limit of 85 and 81 is the first below it. The width arrives as the 5 that was
    // passed in and is not reduced along with the height.
    ASSERT_EQ(font.asked.size(), 3u);
    EXPECT_DOUBLE_EQ(font.asked[1], 90);
    EXPECT_DOUBLE_EQ(font.asked[2], 81);
    EXPECT_DOUBLE_EQ(font.accepted.first, 81);
    EXPECT_DOUBLE_EQ(font.accepted.second, 5);

    // A font that never accepts stops once the height falls below 1, never looping on the width.
    RefusingFont never(0);
    EXPECT_YEXCEPTION(YBaseStyle::ApplyFontSize(never, 2, 500, "large2"),
                      "Unable to accept required font size (large2).", 0);
    EXPECT_EQ(never.asked.size(), 7u);  // 2, 1.8, ... 1.06; 0.96 is not tried
    // ... and after at most 64 attempts.
    RefusingFont huge(0);
    // Starting from 1000, the 64th height is 1000 * 0.9^63, about 1.31. That is still above 1, so
    // it is the count of attempts that ends this loop and not the lower bound.
    EXPECT_ANY_THROW(YBaseStyle::ApplyFontSize(huge, 1000, 0, "normal"));
    EXPECT_EQ(huge.asked.size(), size_t(YBaseStyle::kFontSizeAttempts));
}

TEST_F(YStyleFontTest, FontSizesOutOfBoundsAreClamped)
{
    // Sizes out of range are not an error: Load must succeed, with too large a height or width
    // brought down to kMaxFontSize and a negative height raised to 1.
    Font("normal")->SetAttribute("height", "1000000000");
    Font("bold")->SetAttribute("height", "-5");
    Font("italic")->SetAttribute("width", "1e12");
    Load();
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Normal)->GetHeight(), YBaseStyle::kMaxFontSize);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Bold)->GetHeight(), 1);
    EXPECT_DOUBLE_EQ(StyleFont(YStdFont::Italic)->GetWidth(), YBaseStyle::kMaxFontSize);
}

TEST_F(YStyleFontTest, AFontOtherThanTrueTypeFails)
{
    definition.AddResource("fontsans", "not a font at all", false);
    // The load is outside the check and has to succeed. The contents of a font are looked at when
    // Initialize builds it.
    definition.LoadInto(style);
    EXPECT_YEXCEPTION(style.Initialize(nullptr),
                      "Invalid file contents. Invalid font file format.", 256);
}

}  // namespace

namespace {

TEST_F(YStyleFontTest, FontsOutliveTheLibraryTheyWereLoadedFrom)
{
    Load();
    YStyleDefinitionFixture other;
    // The style still hands out the fonts made by the first Initialize, while the library they
    // were read from has been replaced. They must therefore not depend on that library's memory.
    other.LoadInto(style);  // the first library is gone; Initialize has not run again
    YFont* normal = StyleFont(YStdFont::Normal);
    // With the cache emptied, the width cannot come from glyphs measured earlier; the font has to
    // go back to its own data.
    normal->ClearGlyphCache();
    EXPECT_GT(normal->GetTextWidth("Width"), 0);
}

TEST_F(YStyleFontTest, AFontResourceMustBeStoredUncompressed)
{
    // The bytes are those of a valid font, so the compressed flag is what makes this fail. The
    // resource is attached through a memory stream instead of being unpacked first.
    definition.AddResource("fontsans", YTestFontBytes(), true);
    definition.LoadInto(style);
    EXPECT_YEXCEPTION(style.Initialize(nullptr),
                      "Attempt to attach compressed resource using memory-stream.", 0);
}

}  // namespace
