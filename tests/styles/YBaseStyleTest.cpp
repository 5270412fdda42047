// The base style's queries over a loaded definition: colours by state and inversion, content
// rendering along the parent chain, scaling and default sizes.
#include "core/YSystemText.h"
#include "core/YTextConversion.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YStyleDefinitionFixture.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

namespace {

// Runs a base style over a definition held in memory and checks what its queries return. Most
// tests first edit the XML items of the definition, then call Load to hand them to the style, and
// only then make controls and ask for colours, flags or sizes. Controls without a parent are kept
// by the fixture, which is declared so that they go before the style and the GUI they rely on. The
// image tests go through a helper that turns a failed load into its message, so that success and
// refusal can be compared as text.
class YBaseStyleTest : public testing::Test {
protected:
    void Load()
    {
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }
    // A control of that type under parent, owned by the test.
    YControl* Make(YControl* parent, YControlType type)
    {
        auto* control = new YControl(parent, YString());
        control->SetControlType(type);
        // Only a control without a parent goes into the list; a child is left to its parent.
        if (!parent)
            roots.emplace_back(control);
        return control;
    }

    YTestSandbox sandbox;
    YHeadlessFixture gui;
    YStyleDefinitionFixture definition;
    YTestBaseStyle style;
    // Declared last and so destroyed first, while the style and the headless GUI still exist.
    std::vector<std::unique_ptr<YControl>> roots;
};

TEST_F(YBaseStyleTest, StateFactorsScaleTheAlphaOfControlsOnly)
{
    YXMLItem* colors = definition.definition.FindSubItem("colors");
    colors->SetAttribute("disabledalpha", "0.2581");
    colors->SetAttribute("focusedalpha", "0.5");
    colors->SetAttribute("highlightedalpha", "2");
    colors->SetAttribute("clickedalpha", "0.25");
    Load();
    YControl* control = Make(nullptr, YControlType::Static);
    // The bits in flags are 1 enabled, 2 focused, 4 highlighted and 8 clicked. The stored alpha is
    // 0xEC = 236; the factors of the set bits are multiplied together, and the disabled factor
    // joins in when bit 1 is missing.
    struct Case {
        int flags;
        int alpha;
    } cases[] = {
        {0, 60},            // 236 x 0.2581 = 60.9, truncated
        {1, 236},           // enabled: factor 1
        {1 | 2, 118},       // focused
        {1 | 4, 255},       // highlighted: 472 clamped
        {1 | 2 | 4 | 8, 59},  // 0.5 x 2 x 0.25
        {2, 30},            // disabled and focused: 236 x 0.12905
    };
    for (const Case& c : cases) {
        YColor out{};
        style.GetStdColor(out, int(YStdColor::Text), control, c.flags);
        EXPECT_EQ(int(out.A), c.alpha) << "flags " << c.flags;
        EXPECT_EQ(out.R, 0);
    }
    // With no control there is no state to apply: flags 0 gave 60 on a control, but here the
    // stored alpha comes back unchanged.
    YColor stored{};
    style.GetStdColor(stored, int(YStdColor::Text), nullptr, 0);
    EXPECT_EQ(stored.A, 0xEC);
}

TEST_F(YBaseStyleTest, InvertedContentInvertsTheValueOfTheFirstFiveColours)
{
    Load();
    YControl* control = Make(nullptr, YControlType::Static);
    control->SetFlag(YControlFlag::InvertedContent, true);

    // The expected colour takes the same way through 8-bit HSV as the style's, so rounding is
    // equal on both sides. A value of 204 would become 255 - 204 = 51, with hue and saturation
    // kept.
    YColor highlight{}, expected = YColorFromHexText("3366CCFF");
    style.GetStdColor(highlight, int(YStdColor::Highlight), control, 1);
    uint8_t hue, saturation, value;
    expected.ToHSV(hue, saturation, value);
    expected.FromHSV(hue, saturation, uint8_t(255 - value));
    EXPECT_EQ((std::array{highlight.R, highlight.G, highlight.B, highlight.A}),
              (std::array{expected.R, expected.G, expected.B, uint8_t(255)}));
    uint8_t h2, s2, v2;
    highlight.ToHSV(h2, s2, v2);
    EXPECT_EQ(v2, 255 - value);

    // The control is still flagged as inverted, yet this colour keeps its channels because it is
    // not among the inverted ones.
    YColor red{};
    style.GetStdColor(red, int(YStdColor::Red), control, 1);
    EXPECT_EQ((std::array{red.R, red.G, red.B}), (std::array<uint8_t, 3>{255, 0, 0}));

    // An inverted frame cancels an inverted content.
    control->SetFlag(YControlFlag::InvertedFrame, true);
    YColor plain{};
    style.GetStdColor(plain, int(YStdColor::Highlight), control, 1);
    EXPECT_EQ((std::array{plain.R, plain.G, plain.B}), (std::array<uint8_t, 3>{0x33, 0x66, 0xCC}));
}

TEST_F(YBaseStyleTest, PrepareControlTakesTheFirstDecidedInvertUpTheParents)
{
    YXMLItem* rendering = definition.definition.AddSubItem("contentrendering");
    rendering->AddSubItem("edit")->SetAttribute("invert", "0");
    rendering->AddSubItem("window")->SetAttribute("invert", "1");
    rendering->AddSubItem("static")->SetAttribute("textshadowalpha", "300");
    Load();
    YControl* window = Make(nullptr, YControlType::Window);
    YControl* edit = Make(window, YControlType::Edit);
    YControl* staticInWindow = Make(window, YControlType::Static);
    YControl* panel = Make(nullptr, YControlType::Panel);
    YControl* staticInPanel = Make(panel, YControlType::Static);
    for (YControl* control : {edit, staticInWindow, staticInPanel}) {
        // Each flag starts as the opposite of what is expected, so PrepareControl has to write it
        // both when it sets and when it clears.
        control->SetFlag(YControlFlag::InvertedContent, control != staticInWindow);
        style.PrepareControl(control);
    }
    // The edit's own entry says 0 and ends the search before the window's 1 is reached. The
    // static's entry has no invert, so its parent decides: the window says 1, while the panel has
    // no entry and the chain ends without inversion.
    EXPECT_FALSE(edit->GetFlag(YControlFlag::InvertedContent));
    EXPECT_TRUE(staticInWindow->GetFlag(YControlFlag::InvertedContent));
    EXPECT_FALSE(staticInPanel->GetFlag(YControlFlag::InvertedContent));
    // The alpha keeps only its low byte: 300 becomes 44 and is not clamped to 255. The edit's
    // entry names no shadow alpha, so it gets 100.
    EXPECT_EQ(style.GetTextShadowAlpha(staticInPanel), 300 & 0xFF);
    EXPECT_EQ(style.GetTextShadowAlpha(edit), 100);
}

TEST_F(YBaseStyleTest, ScalingMultipliesAndTruncatesTowardZero)
{
    // Negative values show the direction of rounding: -3 x 1.5 = -4.5 gives -4, where rounding
    // down would give -5. The last case would overflow an int and stays at the largest one.
    struct Case {
        const char* resize;
        int value, scaled;
    } cases[] = {
        {"1.5", 7, 10}, {"1.5", -3, -4}, {"1.5", 0, 0},     {"1", 123456, 123456},
        {"1", -7, -7},  {"0.5", 5, 2},   {"0.5", -5, -2},   {"8", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        definition.definition.SetAttribute("ResizeX", c.resize);
        definition.definition.SetAttribute("ResizeY", c.resize);
        // The factors reach the style through loading, so each case loads the changed definition
        // into the same style again.
        Load();
        EXPECT_EQ(style.ScaleX(c.value), c.scaled) << c.resize << " x " << c.value;
        EXPECT_EQ(style.ScaleY(c.value), c.scaled) << c.resize << " x " << c.value;
    }
}

TEST_F(YBaseStyleTest, DefaultSizeIsTheLargerOfDefaultAndMinimal)
{
    YXMLItem* minimals = definition.definition.FindSubItem("minimalcontrolsizes");
    minimals->SetAttribute("editx", "300");
    minimals->SetAttribute("edity", "2");
    Load();
    int width = -1, height = -1;
    style.GetDefaultSize(Make(nullptr, YControlType::Edit), width, height);
    EXPECT_EQ(width, 300);
    // The per-type default falls back to the larger of the type's minimal and the general minimal.
    EXPECT_EQ(height, 8);
    // The variables still hold 300 and 8, so the zeros show that both outputs are written even for
    // a type without sizes.
    style.GetDefaultSize(Make(nullptr, YControlType::Window), width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    style.GetDefaultSize(Make(nullptr, YControlType(22)), width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(YBaseStyleTest, WithoutALibraryTheDefinitionCannotBeRead)
{
    // Load is not called in this test, so the style has no resources, and saving or reading
    // settings fails just as asking for them does.
    EXPECT_FALSE(style.HasResources());
    EXPECT_YEXCEPTION(style.GetResources(), "Style resources have not been loaded.", 0);
    YMemoryStream out;
    EXPECT_YEXCEPTION(style.SaveLibrary(out), "Style resources have not been loaded.", 0);
    YResourceLibrary settings;
    EXPECT_YEXCEPTION(style.LoadSettings(settings), "Style resources have not been loaded.", 0);
}

}  // namespace

namespace {

// What Initialize makes of the definition: "loaded", or the failure's message.
std::string Outcome(YStyleDefinitionFixture& definition, YTestBaseStyle& style)
{
    // Both steps are inside the try, since either may refuse the definition.
    try {
        definition.LoadInto(style);
        style.Initialize(nullptr);
    } catch (const YException& e) {
        return YToSystemText(e.message);
    }
    return "loaded";
}

} // namespace

// A style's images are bounded before they are decoded or scaled: each side, stored and scaled,
// and the pixels of all of them together (many entries naming one large image).
TEST_F(YBaseStyleTest, ImagesAreBoundedBeforeTheyCostAnything)
{
    const std::string tooLarge = "The style image iconleft is too large.";
    // The bound itself is allowed. A width of 4000 fits unscaled, but 4000 x 8 = 32000 does not;
    // 500 x 8 = 4000 does.
    struct Case {
        const char* what;
        int width, height;
        const char* resize;
        std::string outcome;
    } cases[] = {
        {"a side above the bound", YBaseStyle::kMaxImageSide + 1, 1, "1", tooLarge},
        {"at the bound", YBaseStyle::kMaxImageSide, 2, "1", "loaded"},
        {"scaled above the bound", 4000, 1, "8", tooLarge},
        {"scaled within the bound", 500, 1, "8", "loaded"},
    };
    for (const Case& c : cases) {
        definition.AddResource("iconleft", YTestTGA(c.width, c.height, 1, 2, 3, 255), true);
        definition.definition.SetAttribute("ResizeX", c.resize);
        EXPECT_EQ(Outcome(definition, style), c.outcome) << c.what;
    }

    // One image of 4M pixels named by many entries: as many as fit the style's budget beside its
    // small images load; one more fails the style.
    definition.definition.SetAttribute("ResizeX", "1");
    const std::string large = YTestZlib(YTestTGA(YBaseStyle::kMaxImageSide, 1024, 9, 9, 9, 255));
    // One large image's worth of the budget is left for the small images. If the budget held 16
    // large ones, 15 would load and the sixteenth would go over it together with the small ones.
    const int fitting =
        int(YBaseStyle::kMaxStylePixels / (int64_t(YBaseStyle::kMaxImageSide) * 1024)) - 1;
    // Every large entry needs an icon name of its own, the refused one included.
    ASSERT_LE(fitting + 1, YBaseStyle::kIcons);
    auto name = [](int i) { return std::string("icon") + YEnumNames<YStdIcon>::kNames[i]; };
    for (int i = 0; i < fitting; ++i)
        definition.resources[name(i)] = {large, true, {}};
    EXPECT_EQ(Outcome(definition, style), "loaded");
    definition.resources[name(fitting)] = {large, true, {}};
    const std::string refused = Outcome(definition, style);
    // Only the start and end of the message are compared, so the test does not depend on which
    // image goes over the budget.
    EXPECT_EQ(refused.rfind("The style image ", 0), 0u) << refused;
    EXPECT_NE(refused.find(" is too large."), std::string::npos) << refused;
    // The budget is the style's, counted afresh by each Initialize.
    definition.resources.erase(name(fitting));
    // The first load follows a refused one and the second a successful one. The set nearly fills
    // the budget, so pixels carried over from either would make the next load fail.
    EXPECT_EQ(Outcome(definition, style), "loaded");
    EXPECT_EQ(Outcome(definition, style), "loaded");
}
