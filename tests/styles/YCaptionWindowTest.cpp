// Caption buttons of a real top window on the headless backend: clicks on Close end a modal
// window with "cancel", and a double click on the caption bar maximizes the window and leaves
// its Maximize button switched.
#include "core/YSystemEvent.h"
#include "styles/YCaptionButtonFactory.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTexturedStyleFixture.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A caption button that keeps nothing but its switched state, in a public field the test reads;
// the icon, content and binding setters drop what they are given.
class SwitchButton : public YControl, public YStyleCaptionButton {
public:
    SwitchButton(YControl* panel, const YString& name) : YControl(panel, name)
    {
        // The button starts at the same 16 x 12 it reports as its minimal size, so it has an area
        // that can be clicked.
        SetSizeField({16, 12});
    }
    void GetMinimalSize(int& width, int& height) override
    {
        width = 16;
        height = 12;
    }
    YControl& GetControl() override { return *this; }
    void SetIconContent(YStdIcon) override {}
    void SetContent(const YContentDataRef*) override {}
    void SetSwitchable(bool) override {}
    void SetUnswitchable(bool) override {}
    bool IsSwitched() const override { return switched; }
    void SetSwitched(bool on) override { switched = on; }
    void SetSwitchedContent(const YContentDataRef*) override {}
    void ClearSwitchedContent() override {}
    void BindSwitched(uint8_t*) override {}

    bool switched = false;
};

// Registered by the fixture, so a button found in the caption can be cast back to SwitchButton by
// the test.
YStyleCaptionButton* MakeSwitchButton(YControl* panel, const YString& name)
{
    return new SwitchButton(panel, name);
}

// A window whose characters run scripted steps, so that a step runs after the input before it.
class CaptionedWindow : public YWindow {
public:
    CaptionedWindow() : YWindow(nullptr, "Dialog", "Dialog", true) {}
    // A scripted character is consumed here and does not reach YWindow; a character without a step
    // is passed on like the other events.
    bool ProcessEvent(YSystemEvent& event) override
    {
        if (event.kind == YSystemEvent::Character) {
            auto found = steps.find(event.character);
            if (found != steps.end()) {
                found->second();
                return true;
            }
        }
        return YWindow::ProcessEvent(event);
    }
    std::map<char16_t, std::function<void()>> steps;
};

// Called while the fixture's members are being initialised, so definition must be declared before
// gui; the definition is loaded into the style before the headless fixture receives it.
YStyle* LoadedStyle(YTexturedDefinitionFixture& definition)
{
    auto* style = new YTexturedStyleTestStyle;
    definition.LoadInto(*style);
    return style;
}

class YCaptionWindowTest : public testing::Test {
protected:
    YCaptionWindowTest() : m_previous(YRegisterCaptionButtonFactory(&MakeSwitchButton)) {}
    ~YCaptionWindowTest() override
    {
        // Drop the handler first: the tests' handlers capture their locals by reference, and those
        // are gone by the time this runs.
        gui.backend->SetOnWindowShown(nullptr);
        YRegisterCaptionButtonFactory(m_previous);
    }

    std::unique_ptr<CaptionedWindow> MakeWindow()
    {
        auto window = std::make_unique<CaptionedWindow>();
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        window->SetFlag(YControlFlag::ResizableH, true);
        window->SetFlag(YControlFlag::ResizableV, true);
        window->SetCaptionType(YCaptionType::Normal);
        gui.system->SetNativeRect(window.get(), {100, 100, 399, 299});
        return window;
    }
    // The ASSERT leaves just this helper when the name is not found; the failure is recorded, but
    // the calling test runs on.
    void Click(YControl* window, const YString& name, uint8_t button)
    {
        YControl* control = YHeadlessFixture::Find(window, name);
        ASSERT_NE(control, nullptr);
        YHeadlessFixture::ClickMiddle(*gui.backend, gui.Native(window), control, button);
    }

    YTestSandbox sandbox;
    YTexturedDefinitionFixture definition;
    YHeadlessFixture gui{LoadedStyle(definition)};

private:
    YCaptionButtonFactory m_previous;
};

}  // namespace

TEST_F(YCaptionWindowTest, LeftOrRightClickOnCloseEndsTheModalWindowWithCancel)
{
    for (uint8_t button : {uint8_t(YRawInput::Left), uint8_t(YRawInput::Right)}) {
        SCOPED_TRACE(int(button));
        // Hiding the window before blocks presses for a moment of the clock.
        YFakeClock::Advance(1000);
        auto window = MakeWindow();
        // ShowModal does not return until the window closes, so the click has to come from the
        // handler that runs once the window is shown.
        gui.backend->SetOnWindowShown([&](YControl* shown) { Click(shown, "Close", button); });
        EXPECT_EQ(window->ShowModal(nullptr), 2);
        EXPECT_FALSE(window->IsWindowVisible());
    }
}

// ShowModal runs the whole script: two clicks, then 'a', whose step injects 'b', whose step reads
// the state and closes with 1. The detour over 'a' puts the check behind input that was already
// queued when 'a' was handled.
TEST_F(YCaptionWindowTest, DoubleClickOnTheCaptionMaximizesAndSwitchesTheMaximizeButton)
{
    auto window = MakeWindow();
    SwitchButton* maximize = nullptr;
    bool maximized = false;
    window->steps[u'a'] = [&] { gui.backend->InjectCharacter(gui.Native(window.get()), u'b'); };
    window->steps[u'b'] = [&] {
        maximized = window->IsMaximized();
        // Looked up as late as this because the size change rebuilds the caption buttons, and a
        // pointer taken earlier could belong to the old set.
        maximize = dynamic_cast<SwitchButton*>(YHeadlessFixture::Find(window.get(), "Maximize"));
        window->Close(1);
    };
    gui.backend->SetOnWindowShown([&](YControl* shown) {
        Click(shown, "CaptionPanel", YRawInput::Left);
        Click(shown, "CaptionPanel", YRawInput::Left);
        gui.backend->InjectCharacter(gui.Native(shown), u'a');
    });
    EXPECT_EQ(window->ShowModal(nullptr), 1);
    EXPECT_TRUE(maximized);
    ASSERT_NE(maximize, nullptr);
    EXPECT_TRUE(maximize->switched) << "switched by the rebuild after the size change";
}
