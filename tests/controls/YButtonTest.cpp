// Buttons on a shown headless window with the default style: clicks by mouse and Enter, the
// default button, switching, modal values, the standard kinds, radio rings and the repeater.
#include "controls/YButton.h"
#include "core/YSystemEvent.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Puts buttons through clicks, keys and timers on a headless window and compares counts, states
// and pixels. AddButton connects each button it makes to one shared Clicks recorder, so a test
// that must tell two buttons apart connects a second recorder. Input goes in either as events
// handed straight to a button or as raw input for the window, and where a click may still be
// queued the test calls Pump before it reads the recorder. Time comes from a fake clock, which
// lets the repeater be checked to the millisecond.
struct Clicks : YEventTarget {
    // Casts without checking on both sides, so connect it only with a Clicks object as target and
    // only to the click event of a YButton.
    static void On(YEventTarget* target, const YOnClickParams* params)
    {
        auto* self = static_cast<Clicks*>(target);
        self->count++;
        auto* button = static_cast<YButton*>(params->control);
        // Read inside the handler, so the list holds the state a handler sees during the click,
        // not the one left at the end of the test.
        self->switched.push_back(button->IsSwitched());
        self->times.push_back(YFakeClock::now.load());
    }
    int count = 0;
    std::vector<bool> switched;
    std::vector<int64_t> times;
};

class YButtonTest : public testing::Test {
protected:
    // The name doubles as the label. All buttons land on the same 80 by 26 spot, so a test that
    // uses the mouse or pixels with more than one has to move the others.
    YButton* AddButton(const char* name)
    {
        auto* button = new YButton(window.get(), name, YContentDataRef(YString(name), uint8_t(24)),
                                   &clicks, &Clicks::On);
        button->SetPosition({20, 20});
        button->SetSize(80, 26);
        return button;
    }

    // Declared before the window because members are destroyed in reverse order: the window goes
    // first, while the GUI that made it still exists.
    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow();
    Clicks clicks;
};

// Offsets in the table count from the button's corner. With a size of 80 by 26, x 120 is 40 past
// the right edge and y 40 is below the bottom. The last case shows that the place of the release
// decides, not that of the press.
TEST_F(YButtonTest, ReleaseClicksOnlyInsideTheStyleShape)
{
    YButton* button = AddButton("b");
    g.Show(window.get());
    const YPoint o = button->GetOrigin();
    struct Case {
        int downX, downY, upX, upY;
        int clicks;
    } cases[] = {
        {40, 13, 40, 13, 1},   // press and release inside
        {40, 13, 120, 13, 0},  // released beside it
        {40, 13, 40, 40, 0},   // released below it
        {-10, 13, 40, 13, 1},  // pressed outside, released inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.downX << "," << c.upX << "," << c.upY);
        // The recorder is shared by all cases, so a click left over from the one before would be
        // counted again.
        clicks.count = 0;
        YSystemEvent down{}, up{};
        down.kind = YSystemEvent::LeftDown;
        down.x = o.x + c.downX;
        down.y = o.y + c.downY;
        up.kind = YSystemEvent::LeftUp;
        up.x = o.x + c.upX;
        up.y = o.y + c.upY;
        // Both events go to the button directly, so the press at x -10 reaches it although it lies
        // outside.
        button->ProcessEvent(down);
        button->ProcessEvent(up);
        g.Pump();
        EXPECT_EQ(clicks.count, c.clicks);
    }
}

TEST_F(YButtonTest, EnterClicksOnKeyUpAndTheDefaultButtonTakesWhatNobodyElseTook)
{
    YButton* focused = AddButton("focused");
    YButton* other = AddButton("other");
    other->SetPosition({120, 20});
    Clicks defaultClicks;
    // This button now reports to two recorders, the shared one from AddButton and its own. A click
    // on it raises both, a click on the focused button only the shared one.
    other->GetButtonClickEvent().Connect(&defaultClicks, &Clicks::On);
    other->MakeDefault();
    g.Show(window.get());
    focused->SetFocus();

    g.Key(window.get(), 13, true);
    EXPECT_EQ(clicks.count, 0) << "no click on the press";
    g.Key(window.get(), 13, false);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(defaultClicks.count, 0) << "the focused button consumed the key";

    // A focused control that does not take Enter: the default button clicks once, on release.
    auto* plain = new YControl(window.get(), "plain");
    plain->SetPosition({20, 100});
    plain->SetSize(20, 20);
    plain->SetFocus();
    // Without the focus here, Enter would still go to the first button and the rest would prove
    // nothing about the default button.
    ASSERT_TRUE(plain->IsFocused());
    // Starting again from 0, one click of the default button gives 1 in the shared recorder; a
    // further click by the first button would make it 2.
    clicks.count = 0;
    g.Key(window.get(), 13, true);
    EXPECT_EQ(defaultClicks.count, 0);
    g.Key(window.get(), 13, false);
    EXPECT_EQ(defaultClicks.count, 1);
    EXPECT_EQ(clicks.count, 1) << "the default button's own handler; the other button stays";
}

TEST_F(YButtonTest, SwitchableTogglesHandlersSeeTheNewStateAndStateIsSaved)
{
    YButton* button = AddButton("b");
    button->SetSwitchable(true);
    g.Show(window.get());
    // The button starts off, so three clicks give on, off, on, and it is on when its state is
    // saved below.
    g.Click(window.get(), g.Centre(button));
    g.Click(window.get(), g.Centre(button));
    g.Click(window.get(), g.Centre(button));
    EXPECT_EQ(clicks.switched, (std::vector<bool>{true, false, true}));

    YXMLItem state;
    EXPECT_TRUE(button->SaveState(state));
    EXPECT_EQ(state.GetAttribute("switched", ""), YString("1"));
    // The stored value is turned to 0 while the button is still on, so LoadState has to change
    // something to pass.
    state.SetIntAttribute("switched", 0);
    button->LoadState(state);
    EXPECT_FALSE(button->IsSwitched());

    // A plain button keeps no state.
    YButton* plain = AddButton("plain");
    YXMLItem none;
    plain->SaveState(none);
    EXPECT_FALSE(none.HasAttribute("switched"));
}

TEST_F(YButtonTest, ModalValueEndsTheDialogAfterQueueingTheClick)
{
    YButton* button = AddButton("cancel");
    YXMLItem description;
    description.SetAttribute("modalvalue", "cancel");
    button->LoadFromXml(description);
    // Set before ShowModal, which returns only when the dialog ends: the press has to come from
    // inside the call, once the window is up.
    g.gui.backend->SetOnWindowShown([&](YControl* shown) {
        g.gui.PressButton(shown, "cancel");
    });
    // The value "cancel" from the description comes back as the number 2.
    EXPECT_EQ(window->ShowModal(nullptr), 2);
    // The callback refers to this test's own objects and would press a button in any window shown
    // later.
    g.gui.backend->SetOnWindowShown(nullptr);
    // The dialog has already returned here, and the click is delivered from the queue afterwards.
    g.Pump();
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(YButtonTest, StandardKinds)
{
    // Kinds share icons and results: Close has the icon and the modal value of Cancel, Yes the
    // icon of Ok, No that of Cancel. Process carries no modal value.
    struct Case {
        YButton::StandardKind kind;
        const char* label;
        YStdIcon icon;
        YModalValue modal;
    } cases[] = {
        {YButton::Ok, "Ok", YStdIcon::Ok, YModalValue::Ok},
        {YButton::Cancel, "Cancel", YStdIcon::Cancel, YModalValue::Cancel},
        {YButton::Close, "Close", YStdIcon::Cancel, YModalValue::Cancel},
        {YButton::Yes, "Yes", YStdIcon::Ok, YModalValue::Yes},
        {YButton::No, "No", YStdIcon::Cancel, YModalValue::No},
        {YButton::Process, "Process", YStdIcon::Process, YModalValue::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A local object, so each button is destroyed at the end of its round while its parent
        // window lives on.
        YButton button(window.get(), "", c.kind);
        YContentDataRef content = button.GetContent();
        EXPECT_EQ(content.GetText(), YString(c.label));
        EXPECT_EQ(content->iconKind, YContentData::kIconStdIcon);
        EXPECT_EQ(content->GetIconIndex(), int(c.icon));
        EXPECT_EQ(content->alignment, 0) << "buttons centre their content";
        EXPECT_EQ(button.GetModalValue(), c.modal);
    }
}

TEST_F(YButtonTest, RadioRingSwitchesOneMemberAndRepaintsTheOldOne)
{
    // The ring's state lives in this variable: a member is on when the variable equals its own
    // number, so 0 turns members[0] on from the start.
    int32_t variable = 0;
    YButton* members[3];
    for (int i = 0; i < 3; ++i) {
        members[i] = AddButton(i == 0 ? "r0" : i == 1 ? "r1" : "r2");
        members[i]->SetPosition({10 + 90 * i, 20});
        // The first member starts the ring with no neighbour; the others join through members[0],
        // which therefore has to be set up first.
        members[i]->SetGroup(&variable, i, i == 0 ? nullptr : members[0]);
    }
    g.Show(window.get());
    EXPECT_TRUE(members[0]->IsSwitched());

    {
        // Repaint marks are read and written under the paint lock. Clearing them here means that
        // marks found later come from SetSwitched alone; the braces release the lock before that
        // call.
        std::lock_guard<std::mutex> lock(members[0]->GetPaintLock());
        for (YButton* member : members)
            member->SetPendingPaint(YRect{}, false);
    }
    members[2]->SetSwitched(true);
    EXPECT_EQ(variable, 2);
    {
        // Nothing is pumped since the switch, so no paint pass of this thread has cleared the
        // marks yet.
        std::lock_guard<std::mutex> lock(members[0]->GetPaintLock());
        EXPECT_TRUE(members[0]->IsDirty()) << "the member that held the old value";
        EXPECT_FALSE(members[1]->IsDirty());
        EXPECT_TRUE(members[2]->IsDirty());
    }
    EXPECT_FALSE(members[0]->IsSwitched());
    EXPECT_TRUE(members[2]->IsSwitched());

    members[2]->SetSwitched(true);
    EXPECT_EQ(variable, 2) << "clicking the switched member again changes nothing";
    // Once unswitchable, switching on the member that is already on turns it off. The variable
    // becomes -1, which matches none of the numbers 0 to 2.
    members[2]->SetUnswitchable(true);
    members[2]->SetSwitched(true);
    EXPECT_EQ(variable, -1);

    // A member destroyed leaves the ring whole.
    delete members[1];
    // Switching from members[0] to members[2] has to work across the place where the destroyed
    // member was linked.
    members[0]->SetSwitched(true);
    EXPECT_EQ(variable, 0);
    members[2]->SetSwitched(true);
    EXPECT_EQ(variable, 2);
}

TEST_F(YButtonTest, RepeaterClicksAtOnceThenFasterAndNeverOnRelease)
{
    auto* button = new YRepeaterButton(window.get(), "repeat", YContentDataRef("r", 24));
    button->SetPosition({20, 20});
    button->SetSize(80, 26);
    button->GetButtonClickEvent().Connect(&clicks, &Clicks::On);
    g.Show(window.get());
    const YPoint at = g.Centre(button);
    YBackendWindow native = g.gui.Native(window.get());
    g.gui.backend->InjectMouseMove(native, at.x, at.y);
    // Taken just before the press, so the first click is expected at offset 0.
    const int64_t start = YFakeClock::now.load();
    g.gui.backend->InjectButton(native, YRawInput::Left, true, at.x, at.y);
    g.Pump();
    // Let virtual time run through the timers for a second.
    while (YFakeClock::now.load() < start + 1000) {
        // Steps of one millisecond let each timer run at the moment it is due. A larger step would
        // shift the recorded times.
        YFakeClock::Advance(1);
        g.Pump();
    }
    g.gui.backend->InjectButton(native, YRawInput::Left, false, at.x, at.y);
    g.Pump();
    const int before = clicks.count;
    // Longer than the widest gap of 200, so a timer still running would click at least once.
    YFakeClock::Advance(500);
    g.Pump();
    EXPECT_EQ(clicks.count, before) << "the timer stopped with the release";

    // Stops the test before the loop below would read past the end of the list.
    ASSERT_GE(clicks.times.size(), 5u);
    // The gaps shrink by a tenth each time, rounded down: 200, 180, 162, 145 (from 145.8). Later
    // gaps are only checked against the lower bound of 40.
    const int64_t expected[] = {0, 200, 380, 542, 687};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(clicks.times[i] - start, expected[i]) << i;
    for (size_t i = 1; i < clicks.times.size(); ++i)
        EXPECT_GE(clicks.times[i] - clicks.times[i - 1], 40);
}

TEST_F(YButtonTest, FlatButtonFillsFaintlyUnderTheMouseAndInvertedWhenPressed)
{
    YButton* button = AddButton("flat");
    // Without a label no text covers the centre, so the pixel read there shows only the fill.
    button->SetContent(YContentDataRef(YString(), uint8_t(24)));
    button->SetControlType(YControlType::NoBackground);
    g.Show(window.get());
    const YPoint at = g.Centre(button);
    const uint32_t rest = g.Pixel(window.get(), at.x, at.y);
    // The centre is 40 from the right edge, so 100 further on is bare window.
    const uint32_t beside = g.Pixel(window.get(), at.x + 100, at.y);
    EXPECT_EQ(rest, beside) << "invisible at rest";

    // The fill's strength, as a share of the way from the window's colour to its own.
    auto distance = [](uint32_t a, uint32_t b) {
        // Takes the largest difference among the three low bytes and ignores the top one. For
        // 0xFF808080 and 0xFF80A070 the differences are 16, 32 and 0, so the result is 32.
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return most;
    };
    YBackendWindow native = g.gui.Native(window.get());
    g.gui.backend->InjectMouseMove(native, at.x, at.y);
    g.Pump();
    int bits = 0;
    button->GetDrawState(bits);
    EXPECT_TRUE(bits & YControl::kDrawHighlighted) << bits << " hovered " << button->GetFlag(YControlFlag::Hovered);
    const int hover = distance(g.Pixel(window.get(), at.x, at.y), rest);
    g.gui.backend->InjectButton(native, YRawInput::Left, true, at.x, at.y);
    g.Pump();
    const int pressed = distance(g.Pixel(window.get(), at.x, at.y), rest);
    EXPECT_GT(hover, 0) << "a faint fill under the mouse";
    // In whole numbers 255 * 31 / 256 is 30, and one more is allowed for rounding, which makes the
    // limit 31.
    EXPECT_LE(hover, 255 * 31 / 256 + 1);
    EXPECT_GT(pressed, 3 * hover) << "a strong inverted fill while pressed";
    g.gui.backend->InjectButton(native, YRawInput::Left, false, at.x, at.y);
    // Far outside the button, so neither the hover nor the pressed fill may remain and the pixel
    // returns to its resting colour.
    g.gui.backend->InjectMouseMove(native, at.x + 150, at.y + 60);
    g.Pump();
    EXPECT_EQ(g.Pixel(window.get(), at.x, at.y), rest);
}

}  // namespace
