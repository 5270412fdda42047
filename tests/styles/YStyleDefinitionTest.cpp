// Reading a style definition into the base style: sizes with their fallbacks and scaling,
// metrics, fonts, cursors, images, colours and content rendering, and definitions that are
// damaged or out of bounds.
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YStyleDefinitionFixture.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using Size = YBaseStyle::Size;

class YStyleDefinitionTest : public testing::Test {
protected:
    // Tests change the definition first and load afterwards; a repeated call reads the changed
    // definition into the same style object.
    void Load()
    {
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }
    // The pointer leads into the definition tree, so it must be fetched again after the element is
    // deleted and added anew.
    YXMLItem* Element(const char* name) { return definition.definition.FindSubItem(name); }
    Size Default(YControlType type) { return style.GetDefaultControlSize(type); }
    Size Minimal(YControlType type) { return style.GetMinimalControlSize(type); }
    int Metric(YStdMetric metric) { return style.GetMetric(int(metric)); }

    YTestSandbox sandbox;
    YStyleDefinitionFixture definition;
    YTestBaseStyle style;
};

TEST_F(YStyleDefinitionTest, ControlSizesCrossTheGeneralValuesAndScaleOnlyDefaults)
{
    // Start from two empty elements, so that values of the fixture cannot hide a fallback. They
    // are added back because Initialize refuses a definition without minimalcontrolsizes.
    definition.definition.DeleteSubItems("defaultcontrolsizes");
    definition.definition.DeleteSubItems("minimalcontrolsizes");
    definition.definition.AddSubItem("defaultcontrolsizes");
    definition.definition.AddSubItem("minimalcontrolsizes");
    YXMLItem* defaults = Element("defaultcontrolsizes");
    YXMLItem* minimals = Element("minimalcontrolsizes");
    defaults->SetAttribute("y", "9");
    defaults->SetAttribute("buttonx", "20");
    minimals->SetAttribute("buttonx", "20");
    minimals->SetAttribute("x", "16");
    minimals->SetAttribute("panely", "3");
    minimals->SetAttribute("windowx", "99");  // never read
    definition.definition.SetAttribute("ResizeX", "1.5");
    definition.definition.SetAttribute("ResizeY", "2");
    Load();

    // No general default "x": every type without its own minimal x gets 12.
    EXPECT_EQ(Minimal(YControlType::Edit).x, 12);
    // The minimal size falls back to the general default, not to the general minimal: y takes the
    // 9 from defaultcontrolsizes, and x above stayed at 12 although the general minimal x is 16.
    EXPECT_EQ(Minimal(YControlType::Edit).y, 9);
    // The general minimal floors the fallback of the per-type default, which is then scaled.
    EXPECT_EQ(Default(YControlType::Edit).x, 24);  // max(12, 16) x 1.5
    EXPECT_EQ(Default(YControlType::Edit).y, 24);  // max(9, 12) x 2
    // The button's own default gives 20 x 1.5 = 30, while its minimal 20 is left unscaled.
    EXPECT_EQ(Default(YControlType::Button).x, 30);
    EXPECT_EQ(Minimal(YControlType::Button).x, 20);
    EXPECT_EQ(Minimal(YControlType::Panel).y, 3);
    EXPECT_EQ(Default(YControlType::Panel).y, 24);
    // These three types have no size of their own: they stay at 0 in spite of the general values
    // and of windowx.
    for (YControlType type : {YControlType::Empty, YControlType::NoBackground, YControlType::Window}) {
        EXPECT_EQ(Default(type).x, 0);
        EXPECT_EQ(Minimal(type).x, 0);
        EXPECT_EQ(Minimal(type).y, 0);
    }
}

// With both widths at 0 the icon size alone decides: max(0, 20) = 20. Scaling that by ResizeX
// would give 30, so the floor has to be applied after the scaling.
TEST_F(YStyleDefinitionTest, CheckBoxIconSizeFloorsTheCheckBoxWidthUnscaled)
{
    definition.definition.SetAttribute("checkboxiconsize", "20");
    definition.definition.SetAttribute("ResizeX", "1.5");
    Element("defaultcontrolsizes")->SetAttribute("checkboxx", "0");
    Element("minimalcontrolsizes")->SetAttribute("checkboxx", "0");
    Load();
    EXPECT_EQ(Default(YControlType::CheckBox).x, 20);
    EXPECT_EQ(Minimal(YControlType::CheckBox).x, 20);
    EXPECT_EQ(Metric(YStdMetric::CheckBoxIconSize), 20);
}

// Just ResizeX is set, so the x metrics grow and the y metrics stay. Results are cut to whole
// pixels: 3 x 1.5 = 4.5 gives 4 and 5 x 1.5 = 7.5 gives 7. The layout space keeps its 7, and the
// tab set size, which the test does not set, reads 0.
TEST_F(YStyleDefinitionTest, MetricsScaleByTheirOwnAxisOnly)
{
    const char* const values[][2] = {
        {"vsplittersize", "6"},  {"hsplittersize", "6"},          {"xspaceinycontent", "3"},
        {"yspaceinycontent", "3"}, {"windowbordersizex", "5"},    {"windowbordersizey", "5"},
        {"defaultlistboxitemheight", "17"}, {"maxstdiconsizex", "16"}, {"deflayoutspace", "7"}};
    for (const auto& [name, value] : values)
        definition.definition.SetAttribute(name, value);
    definition.definition.SetAttribute("ResizeX", "1.5");
    Load();
    struct Case {
        YStdMetric metric;
        int value;
    } cases[] = {
        {YStdMetric::VSplitterSize, 9},     {YStdMetric::HSplitterSize, 6},
        {YStdMetric::XSpaceInYContent, 4},  {YStdMetric::YSpaceInYContent, 3},
        {YStdMetric::WindowBorderSizeX, 7}, {YStdMetric::WindowBorderSizeY, 5},
        {YStdMetric::DefaultListBoxItemHeight, 17}, {YStdMetric::MaxStdIconSizeX, 24},
        {YStdMetric::DefLayoutSpace, 7},    {YStdMetric::TabSetLeftSize, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Metric(c.metric), c.value) << YEnumNames<YStdMetric>::kNames[int(c.metric)];
}

// Positive finite factors are held to 0.25 ... 8; zero, negatives, infinity and NaN fall back to
// 1. The expected values are exact in binary, so plain equality works.
TEST_F(YStyleDefinitionTest, ScaleFromTheDefinitionIsBounded)
{
    struct Case {
        const char* text;
        double resize;
    } cases[] = {{"nan", 1.0}, {"1e9", 8.0}, {"-2", 1.0}, {"0", 1.0},
                 {"inf", 1.0}, {"0.1", 0.25}, {"1.25", 1.25}};
    for (const Case& c : cases) {
        definition.definition.SetAttribute("ResizeX", c.text);
        definition.definition.SetAttribute("ResizeY", c.text);
        Load();
        EXPECT_EQ(style.GetResizeX(), c.resize) << c.text;
        EXPECT_EQ(style.GetResizeY(), c.resize) << c.text;
    }
}

TEST_F(YStyleDefinitionTest, ColoursAndFactorsComeFromColors)
{
    Element("colors")->SetAttribute("focusedalpha", "0.5");
    Load();
    YColor text{};
    style.GetStdColor(text, int(YStdColor::Text), nullptr, 0);
    EXPECT_EQ(text.A, 0xEC);
    EXPECT_EQ(style.GetStateFactor(YBaseStyle::kFocusedFactor), 0.5f);
    EXPECT_EQ(style.GetStateFactor(YBaseStyle::kClickedFactor), 1.0f);
    EXPECT_EQ(style.GetMainColor(1).G, 0xFF);
    EXPECT_EQ(style.GetMainColor(1).A, 0x80);
    EXPECT_EQ(style.GetIconColor().R, 0x10);

    definition.definition.DeleteSubItems("colors");
    // LoadInto and Initialize are called separately here, since the throwing call has to stand
    // inside the macro. The message names the attribute and not the element: a missing colors
    // element is replaced by an empty one, and reading text from it fails.
    definition.LoadInto(style);
    EXPECT_YEXCEPTION(style.Initialize(nullptr), "Could not find required attribute (text).", 0);
    // The empty element stays in the definition.
    EXPECT_NE(style.GetResources().FindSubItem("colors"), nullptr);
}

TEST_F(YStyleDefinitionTest, RequiredPartsAreNamedWhenMissing)
{
    struct Case {
        std::function<void(YStyleDefinitionFixture&)> change;
        const char* message;
    } cases[] = {
        {[](auto& d) { d.definition.DeleteSubItems("fonts"); },
         "Could not find required subitem (fonts)."},
        {[](auto& d) { d.definition.DeleteSubItems("minimalcontrolsizes"); },
         "Could not find required subitem (minimalcontrolsizes)."},
        {[](auto& d) { d.definition.FindSubItem("fonts")->DeleteSubItems("large1"); },
         "Could not find required subitem (large1)."},
        {[](auto& d) { d.resources.erase("cursorhollow"); },
         "Cannot find requested resource (cursorhollow)."},
        {[](auto& d) { d.definition.FindSubItem("fonts")->FindSubItem("small")->SetAttribute("id", "nofont"); },
         "Cannot find requested resource (nofont)."},
    };
    for (Case& c : cases) {
        // A new fixture and a new style for each case, so that a part removed in one case cannot
        // cause the message of the next and no half-initialised style is used again.
        YStyleDefinitionFixture fixture;
        c.change(fixture);
        YTestBaseStyle fresh;
        fixture.LoadInto(fresh);
        EXPECT_YEXCEPTION(fresh.Initialize(nullptr), c.message, 0);
    }
}

// The style fills the gap in its own resources with one child for each control type, named after
// the enum value, so an entry can be looked up by name afterwards.
TEST_F(YStyleDefinitionTest, MissingContentRenderingIsAddedWithDefaults)
{
    Load();
    YXMLItem* rendering = style.GetResources().FindSubItem("contentrendering");
    ASSERT_NE(rendering, nullptr);
    EXPECT_EQ(rendering->GetChildCount(), YBaseStyle::kControlTypes);
    for (int t = 0; t < YBaseStyle::kControlTypes; ++t) {
        YBaseStyle::ContentRendering entry = style.GetContentRendering(YControlType(t));
        EXPECT_EQ(entry.invert, -1);
        EXPECT_EQ(entry.textShadowAlpha, 100);
        EXPECT_NE(rendering->FindSubItem(YEnumNames<YControlType>::kNames[t]), nullptr);
    }
}

// Wait gets its own attributes and Arrow keeps the defaults, so both paths are seen: minimum alpha
// 7 against the default 50, and hot spot 3, 2 against 0.
TEST_F(YStyleDefinitionTest, CursorsTakeHotSpotMinimumAlphaAndIndex)
{
    definition.resources["cursorwait"].attributes = {{"hotx", "3"}, {"hoty", "2"}, {"minalpha", "7"}};
    Load();
    YCursor* arrow = style.GetStdCursor(int(YStdCursor::Arrow), nullptr, 0);
    YCursor* wait = style.GetStdCursor(int(YStdCursor::Wait), nullptr, 0);
    EXPECT_EQ(arrow->GetMinimumAlpha(), 50);
    EXPECT_EQ(arrow->GetHotSpotX(), 0);
    EXPECT_EQ(wait->GetMinimumAlpha(), 7);
    EXPECT_EQ(wait->GetHotSpotX(), 3);
    EXPECT_EQ(wait->GetHotSpotY(), 2);
    ASSERT_NE(wait->GetImage(), nullptr);
    EXPECT_EQ(wait->GetImage()->GetWidth(), 4);
    int slot = wait->GetTaggedSlots().Find(YBaseStyle::kCursorIndexTag);
    ASSERT_GE(slot, 0);
    // The slot holds the index itself as its pointer value, so it is converted back to a number
    // and must not be followed.
    EXPECT_EQ(reinterpret_cast<intptr_t>(wait->GetTaggedSlots()[slot].slot.Get()), 1);
}

// Factors from 1 up to but not including 1.5 leave the bitmap at 8 x 6, as 1.4 shows; 0.5 halves
// it to 4 x 3 and 1.5 makes it 12 x 9.
TEST_F(YStyleDefinitionTest, ImagesScaleOutsideOneToOneAndAHalfAndMissingOnesAreTransparent)
{
    struct Case {
        const char* resize;
        int width, height;  // of the 8 x 6 icon
    } cases[] = {{"0.5", 4, 3}, {"1.5", 12, 9}, {"1.4", 8, 6}, {"1", 8, 6}};
    for (const Case& c : cases) {
        definition.definition.SetAttribute("ResizeX", c.resize);
        definition.definition.SetAttribute("ResizeY", c.resize);
        Load();
        YBitmap* icon = style.GetStdIcon(int(YStdIcon::Left), nullptr, 0);
        EXPECT_EQ(icon->GetWidth(), c.width) << c.resize;
        EXPECT_EQ(icon->GetHeight(), c.height) << c.resize;
    }
    // An icon that is missing from the definition gives a 1 x 1 transparent bitmap instead of
    // null, so a caller can draw the result without a check.
    YBitmap* missing = style.GetStdIcon(int(YStdIcon::Phone), nullptr, 0);
    EXPECT_EQ(missing->GetWidth(), 1);
    EXPECT_EQ(missing->GetHeight(), 1);
    EXPECT_EQ(missing->GetColor(0, 0).A, 0);

    definition.definition.SetAttribute("ResizeX", "1");
    definition.definition.SetAttribute("ResizeY", "1");
    definition.definition.SetAttribute("invertbitmaps", "1");
    Load();
    YColor pixel = style.GetStdBitmap(int(YStdBitmap::Yes), nullptr, 0)->GetColor(0, 0);
    // Inverting turns a channel c into 255 - c, so 254, 253, 252 stand for 1, 2, 3, while alpha
    // ends opaque. The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ((std::array{pixel.B, pixel.G, pixel.R, pixel.A}),
              (std::array<uint8_t, 4>{254, 253, 252, 255}));
}

}  // namespace
