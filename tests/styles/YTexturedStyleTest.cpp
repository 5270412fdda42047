// Initialising the textured style from a definition: the radio button's fallback and frame, the
// knob's size from its value button, the rotator and knob that may fail alone, tree defaults,
// repeated initialisation, the description and the style factory of the GUI singleton.
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "core/YTextConversion.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YFakeApplicationInfo.h"
#include "tests/support/YRecordingWindowSystem.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTexturedStyleFixture.h"
#include "ui/YRenderer_YBitmap.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using T = YControlType;
using Size = YBaseStyle::Size;

// Each test edits the XML tree in `definition` through Element, then calls Load, so an edit
// reaches the style at the next Load and not before. Several tests load the same style more than
// once, which makes whatever the earlier run left in it part of what they check; where leftovers
// would blur the result, a test makes a style of its own.
class YTexturedStyleTest : public testing::Test {
protected:
    void Load()
    {
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }
    YXMLItem* Element(const char* name) { return definition.Element(name); }
    void ExpectSize(Size size, int x, int y)
    {
        EXPECT_EQ(size.x, x);
        EXPECT_EQ(size.y, y);
    }

    YTestSandbox sandbox;
    YTexturedDefinitionFixture definition;
    YTexturedStyleTestStyle style;
};

}  // namespace

// The first row has no radio button, so its image must come from the check box and is 8 wide. The
// second row gives it sets made from "checkon", 5 wide, which must win over the fallback.
TEST_F(YTexturedStyleTest, WithoutARadioButtonTheCheckBoxStandsInForIt)
{
    struct Row {
        const char* name;
        int radioBorder;  // 0: no "radiobutton" element
        int frameBorder;
    };
    const Row rows[] = {{"no radio button", 0, 2}, {"radio button of its own", 3, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removed on every pass, so that a row starts without the element whatever the definition
        // or the row before it held. The second row then builds it anew.
        definition.definition.DeleteSubItems("radiobutton");
        if (row.radioBorder) {
            YXMLItem* radio = Element("radiobutton");
            for (const char* name : {"image", "on", "off", "grayed"})
                definition.AddSet(*radio, name, {row.radioBorder, 1, 0, 0}, "checkon");
        }
        Load();
        // The entry read is the check box's, yet it moves with the radio button: 2 while the check
        // box stands alone, 3 once the radio button brings sets with a border of 3.
        EXPECT_EQ(style.GetFrameEntry(T::CheckBox).borderX, row.frameBorder);
        const YStyleImageState& radioOn = style.radioButton.on.states[0];
        // Has to stop the test here, as the next lines index the first image.
        ASSERT_EQ(radioOn.images.size(), 1u);
        EXPECT_EQ(radioOn.images[0]->bitmap.GetWidth(), row.radioBorder ? 5 : 8);
        if (!row.radioBorder) {
            EXPECT_NE(radioOn.images[0].get(), style.checkBox.on.states[0].images[0].get())
                << "the radio button owns copies";
        }
    }
}

// The value button replaces the sizes in the definition instead of being compared with them: 70 is
// larger on both axes and still loses. The image is 46 by 40, and ResizeY turns the height into 40
// * 1.5 = 60.
TEST_F(YTexturedStyleTest, TheKnobTakesItsSizeFromItsValueButton)
{
    Element("defaultcontrolsizes")->SetAttribute("knobx", "70");
    Element("minimalcontrolsizes")->SetAttribute("knoby", "70");
    definition.definition.SetAttribute("ResizeY", "1.5");
    Load();
    ExpectSize(style.GetDefaultControlSize(T::Knob), 46, 60);
    ExpectSize(style.GetMinimalControlSize(T::Knob), 46, 60);

    // A knob element that lacks its value button gives 0 by 0, not the 70 of the definition. This
    // needs a fresh style, because one that was loaded before keeps its old knob sets.
    Element("knob")->DeleteSubItems("valuebutton");
    YTexturedStyleTestStyle fresh;
    definition.LoadInto(fresh);
    fresh.Initialize(nullptr);
    ExpectSize(fresh.GetDefaultControlSize(T::Knob), 0, 0);
    ExpectSize(fresh.GetMinimalControlSize(T::Knob), 0, 0);
}

TEST_F(YTexturedStyleTest, RotatorAndKnobMayFailAloneTheRestStillLoads)
{
    // The rotator's selector is malformed: its image is kept, the sets after it and every
    // later element still load.
    YXMLItem* rotator = Element("rotator");
    rotator->FindSubItem("selector")->DeleteSubItems("normal");
    // Two markers for how far loading gets. The angle is read after the selector, so 1.5 must not
    // arrive; the scroll bar belongs to a later step, so its 17 must.
    rotator->SetAttribute("baseangle", "1.5");
    Element("vscrollbar")->SetAttribute("arrowsize", "17");
    Load();
    EXPECT_FALSE(style.rotator.image.states[0].images.empty());
    EXPECT_TRUE(style.rotator.selector.states[0].images.empty());
    EXPECT_FALSE(style.rotator.selector.states[0].present);
    EXPECT_DOUBLE_EQ(style.rotator.baseAngle, 0.785398) << "the step ended before its angle";
    EXPECT_FALSE(style.knob.valueButton.states[0].images.empty());
    EXPECT_EQ(style.vScrollBar.arrowSize, 17);
    EXPECT_FALSE(style.splitterHorizontal.states[0].images.empty());

    // No knob at all: the knob keeps its sets and the sizes the definition gives.
    definition.definition.DeleteSubItems("knob");
    // The same style is loaded again, so its knob sets come from the first Load. With no knob
    // element the sizes are not taken from the value button, and 33 and 31 replace the earlier
    // result.
    Element("defaultcontrolsizes")->SetAttribute("knobx", "33");
    Element("minimalcontrolsizes")->SetAttribute("knobx", "31");
    Load();
    EXPECT_FALSE(style.knob.valueButton.states[0].images.empty());
    EXPECT_EQ(style.GetDefaultControlSize(T::Knob).x, 33);
    EXPECT_EQ(style.GetMinimalControlSize(T::Knob).x, 31);
}

// Unlike the rotator and the knob, these elements end Initialize with an exception that names the
// missing one.
TEST_F(YTexturedStyleTest, RequiredElementsAreReportedByName)
{
    struct Row {
        const char* element;
        const char* message;
    };
    const Row rows[] = {
        {"window", "Could not find required subitem (window)."},
        {"splitter", "Could not find required subitem (splitter)."},
        {"treecontrol", "Could not find required subitem (treecontrol)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        // A definition and a style per row keep one element missing at a time. With a shared
        // definition the removals would pile up, and the message would depend on which element is
        // looked up first.
        YTexturedDefinitionFixture damaged;
        damaged.definition.DeleteSubItems(row.element);
        YTexturedStyleTestStyle broken;
        damaged.LoadInto(broken);
        EXPECT_EQ(ThrownMessage([&] { broken.Initialize(nullptr); }), YString(row.message));
    }
}

TEST_F(YTexturedStyleTest, TreeDefaultsAndCheckIcons)
{
    Load();
    EXPECT_EQ(style.treeLineColor, YColorFromHexText("000000A0"));
    EXPECT_EQ(style.treeFillColor, YColorFromHexText("C0C0C0C0"));
    EXPECT_EQ(style.treeParentCrossOffset, 3);
    EXPECT_EQ(style.controlCheckIcons.alpha, 255);

    Element("treecontrol")->SetAttribute("linecolor", "11223344");
    Element("treecontrol")->SetAttribute("parentcrossoffset", "7");
    // Must be clamped, not cut to its low byte, which would give 300 - 256 = 44.
    Element("controlcheckbox")->SetAttribute("alpha", "300");
    Load();
    EXPECT_EQ(style.treeLineColor, YColorFromHexText("11223344"));
    EXPECT_EQ(style.treeParentCrossOffset, 7);
    EXPECT_EQ(style.controlCheckIcons.alpha, 255) << "held within a byte";
}

TEST_F(YTexturedStyleTest, InitializingTwiceKeepsOneRendererAndTheSameSizes)
{
    // Sets larger than the definition's sizes raise them; a second run must not add up.
    definition.AddSet(*Element("button"), "image", {4, 2, 0, 0}, "knobbutton");
    Load();
    auto* renderer = dynamic_cast<YRenderer_YBitmap*>(style.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSystemShapes(), 0);
    EXPECT_EQ(renderer->GetClearBackground(), 1);
    // Copies, so the second run cannot change the values it is compared with. The image is 46 by
    // 40 and each axis takes the larger value: the default width stays 80, while the default
    // height and both minimal sizes come from the image.
    Size button = style.GetDefaultControlSize(T::Button);
    Size minimal = style.GetMinimalControlSize(T::Button);
    EXPECT_EQ(button.x, 80) << "the definition's width is larger than the image";
    EXPECT_EQ(button.y, 40);
    EXPECT_EQ(minimal.x, 46);
    EXPECT_EQ(minimal.y, 40);

    // Called without loading the definition again, so the style works from what it already holds.
    // The renderer must be the same object, and the border must stay 4, not grow to 8.
    style.Initialize(nullptr);
    EXPECT_EQ(style.GetRenderer(), renderer);
    ExpectSize(style.GetDefaultControlSize(T::Button), button.x, button.y);
    ExpectSize(style.GetMinimalControlSize(T::Button), minimal.x, minimal.y);
    EXPECT_EQ(style.GetFrameEntry(T::Button).borderX, 4);
}

TEST_F(YTexturedStyleTest, TheFrameTableFollowsTheElementsOfEachType)
{
    Load();
    struct Row {
        T type;
        int bx, by, ox, oy;
    };
    // Border x and y, then content offset x and y. The rotator has an offset without a border, so
    // the two pairs must be filled independently.
    const Row rows[] = {
        {T::Empty, 0, 0, 0, 0},    {T::NoBackground, 0, 0, 0, 0}, {T::Static, 0, 0, 0, 0},
        {T::Window, 3, 4, 1, 0},   {T::Panel, 2, 2, 0, 0},        {T::Control, 1, 1, 0, 0},
        {T::ListBox, 1, 1, 0, 0},  {T::TreeControl, 1, 1, 0, 0},  {T::Edit, 2, 3, 0, 1},
        {T::Switcher, 2, 3, 0, 1}, {T::Menu, 1, 2, 0, 0},         {T::Button, 4, 2, 0, 0},
        {T::Rotator, 0, 0, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(YToSystemText(YIdentifierName(row.type)));
        const YTexturedStyle::FrameEntry& entry = style.GetFrameEntry(row.type);
        EXPECT_EQ(entry.borderX, row.bx);
        EXPECT_EQ(entry.borderY, row.by);
        EXPECT_EQ(entry.contentOffsetX, row.ox);
        EXPECT_EQ(entry.contentOffsetY, row.oy);
    }
}

TEST(YTexturedStyleFactory, DescriptionAndTheDefaultStyleOfTheGuiSingleton)
{
    YStyleDescription description;
    YTexturedStyle().GetDescription(description);
    EXPECT_EQ(description.name, YString("YTexturedStyle"));
    EXPECT_EQ(description.description, YString("Universal textured style using XML definition"));
    EXPECT_EQ(description.number, 0);
    EXPECT_EQ(description.kind, 1);
    EXPECT_FALSE(description.notice.IsEmpty());

    // The factory answers null for a name it does not know and matches its own without regard to
    // case. The caller owns the style it gets.
    EXPECT_EQ(YCreateTexturedStyle(YString("Other")), nullptr);
    std::unique_ptr<YStyle> named(YCreateTexturedStyle(YString("ytexturedstyle")));
    EXPECT_NE(dynamic_cast<YTexturedStyle*>(named.get()), nullptr);

    // A singleton given no style makes a textured one, which finds "ystyle.yrf" beside the
    // program and initialises from it.
    YFakeApplicationInfo application;
    YTexturedDefinitionFixture definition;
    std::string bytes = definition.Pack();
    YString path = YPathJoinToDirectory(application.GetModuleFileName(), "ystyle.yrf");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the singleton looks for it.
    std::ofstream(YToSystemText(path), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    YRegisterTexturedStyleFactory();
    {
        // The inner block destroys the singleton before the factory is taken away and while the
        // application it points to still lives.
        YWindows windows(&application, nullptr, new YRecordingWindowSystem);
        auto* style = dynamic_cast<YTexturedStyle*>(windows.GetDefaultStyle());
        ASSERT_NE(style, nullptr);
        auto* renderer = dynamic_cast<YRenderer_YBitmap*>(style->GetRenderer());
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetWindows(), &windows);
        EXPECT_EQ(style->GetFrameEntry(T::Window).borderX, 3);
    }
    // The registration is global to the process; clearing it keeps it from leaking into later
    // tests.
    YRegisterStyleFactory(nullptr);
}

TEST_F(YTexturedStyleTest, SettingsChooseTheStyleFileAndRecordItsName)
{
    // One definition is packed twice with a different "origin", which later tells which of the two
    // files was loaded.
    definition.definition.SetAttribute("origin", "default");
    sandbox.WriteFile("styles/Default.yrf", definition.Pack());
    definition.definition.SetAttribute("origin", "dark");
    sandbox.WriteFile("styles/Dark.yrf", definition.Pack());
    style.SetStylesDirectoryOverride(YString::FromBytes(sandbox.Path("styles").c_str()));
    EXPECT_EQ(style.GetStylesDirectory(), YString::FromBytes(sandbox.Path("styles").c_str()));

    YXMLItem settings;
    settings.SetAttribute("Style", "Dark");
    style.LoadSettings(settings);
    // No definition is handed over here: Initialize has to read the file that LoadSettings chose.
    style.Initialize(nullptr);
    EXPECT_EQ(style.GetStyleName(), YString("Dark"));
    EXPECT_EQ(style.GetResources().GetAttribute("origin", ""), YString("dark"));

    // A name without a file falls back to the default style, and that name is what is saved.
    settings.SetAttribute("Style", "Missing");
    // The fallback is settled inside LoadSettings, as the name is already "Default" without
    // another Initialize.
    style.LoadSettings(settings);
    EXPECT_EQ(style.GetStyleName(), YString("Default"));
    YXMLItem saved;
    style.SaveSettings(saved);
    EXPECT_EQ(saved.GetAttribute("Style", ""), YString("Default"));
    EXPECT_EQ(saved.GetAttribute("maincolor1", ""), YString("00FF0080"));
}
