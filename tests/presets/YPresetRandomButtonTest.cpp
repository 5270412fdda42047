// The "Random" caption button on a real window: the textured style makes its button, and a click
// injected through the headless backend breeds and applies one mixture and raises one change
// event.
#include "core/YRandom.h"
#include "presets/YPresetManager.h"
#include "tests/presets/YPresetTestSupport.h"
#include "tests/support/YFakeCaptionButton.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTexturedStyleFixture.h"
#include "ui/YCaptionButton.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

namespace {

using Manager = YPresetManagerT<YTestPresetTarget>;

// Returns a style already filled from the definition, so it can be passed straight to the GUI
// fixture's constructor.
YStyle* LoadedStyle(YTexturedDefinitionFixture& definition)
{
    auto* style = new YTexturedStyleTestStyle;
    definition.LoadInto(*style);
    return style;
}

class PresetRandomButtonTest : public ::testing::Test {
protected:
    PresetRandomButtonTest()
    {
        manager.SetId("ytest");
        manager.SetTarget(&target);
        manager.GetChangeEvent().Connect(&changes, &YPresetChangeCounter::OnChange);
        box.MakeDirectory("home/.local");
        box.MakeDirectory("home/.local/share");
        std::string presets;
        // Each preset gets its own value, so the four differ in more than their names.
        for (int i = 0; i < 4; ++i)
            presets += "<preset name=\"p" + std::to_string(i) + "\" value=\"" + std::to_string(i) +
                       "\"/>";
        box.WriteFile("home/.local/share/ytestpresets.xml",
                      "<ytestpresetspresets>" + presets + "</ytestpresetspresets>");
    }
    // The handler set in the test captures locals that are gone by now. The destructor body runs
    // before any member is destroyed, so the backend can still be reached here.
    ~PresetRandomButtonTest() override { gui.backend->SetOnWindowShown(nullptr); }

    std::unique_ptr<YWindow> MakeWindow()
    {
        auto window = std::make_unique<YWindow>(nullptr, "Editor", "Editor", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        window->SetCaptionType(YCaptionType::Normal);
        gui.system->SetNativeRect(window.get(), {100, 100, 399, 299});
        return window;
    }

    YFakeCaptionButtonFactory factory;
    YTexturedDefinitionFixture definition;
    // Members are built in the order of declaration, and this initializer loads the style from
    // definition, which therefore has to stay above it.
    YHeadlessFixture gui{LoadedStyle(definition)};
    YTestSandbox box;  // after the fixture, whose application keeps a sandbox of its own
    YTestPresetTarget target;
    Manager manager;
    YPresetChangeCounter changes;
};

}  // namespace

TEST_F(PresetRandomButtonTest, AClickOnTheStyleMadeButtonAppliesOneMixtureAndRaisesOneEvent)
{
    auto window = MakeWindow();
    // The button is added before the window is shown, so the style can make it along with the
    // window.
    manager.AddRandomButton(window.get());
    // A fixed seed makes the random choices, and with them the mixture, the same on every run.
    YRandomSeed(5);
    YFakeCaptionButton* shownButton = nullptr;
    // Runs inside ShowModal, once the window's controls exist. It only stores the button: an
    // ASSERT in here would leave just the lambda and not the test, so the check waits until after
    // the modal loop.
    gui.backend->SetOnWindowShown([&](YControl* shown) {
        shownButton = dynamic_cast<YFakeCaptionButton*>(YHeadlessFixture::Find(shown, "Button0"));
        // The click, then Close, which ends the window once the click was handled.
        gui.PressButton(shown, "Button0");
        gui.PressButton(shown, "Close");
    });
    EXPECT_EQ(window->ShowModal(nullptr), 2);

    ASSERT_NE(shownButton, nullptr) << "the style made a button for the descriptor";
    EXPECT_EQ(YFakeCaptionButton::Text(shownButton->content), YString("Random"));
    // Has to be an ASSERT, as the lines below index the first entry of loaded and of controls.
    ASSERT_EQ(target.loaded.size(), 1u) << "one mixture applied";
    auto mixture = ParseXML(target.loaded[0]);
    // A mixture carries an ActivePreset item marked as edited, which tells it from one of the four
    // presets applied unchanged.
    YXMLItem* active = mixture->FindSubItem("ActivePreset");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetAttribute("Edit", ""), YString("1"));
    EXPECT_EQ(target.controls[0], nullptr) << "no owner control was set";

    // Runs the loop once more for an event still in the queue, so that the count is final when it
    // is checked.
    gui.windows->ProcessEvents();
    EXPECT_EQ(changes.count, 1);
}
