// Input from the backend through the window procedure and the control tree: activation, double
// clicks, the wheel, the input block, focus loss, dispatch, focus, capture, hover, cursors and
// dropped files. Input is injected on the headless backend; only the pure dispatch cases call
// DispatchEvent directly.
#include "core/YException.h"
#include "io/files/YPath.h"
#include "tests/support/YFakeGeometryStyle.h"
#include "tests/support/YHeadlessFixture.h"
#include "ui/YWindowProc.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Cuts each element down to one char, so the result is faithful for plain ASCII only. The control
// names used here are all ASCII.
std::string Text(const YString& text)
{
    std::string result;
    for (int i = 0; i < text.GetLength(); ++i)
        result.push_back(char(text[i]));
    return result;
}

// The fake geometry without frames, recording which standard cursor was asked for last.
class CursorStyle : public YFakeGeometryStyle {
public:
    // Does not call the base class, and hands out no cursor. Tests judge the choice of cursor by
    // the recorded number alone.
    YCursor* GetStdCursor(int cursor, YControl*, int) override
    {
        lastCursor = cursor;
        ++cursorRequests;
        return nullptr;
    }
    // The event hook: records the controls it is asked for, and takes events of one kind.
    int QueryZero(YControl* control, YSystemEvent& event) override
    {
        // Recorded before the decision below, so a control whose event is taken still shows up in
        // the list.
        hooked.push_back(Text(control->GetName()));
        // The 5 is a marker: it is unlike the 0 and 1 the other tests expect from a dispatch, so a
        // test can tell that this very value came back. 0 leaves the event to the controls.
        return event.kind == takeKind ? 5 : 0;
    }
    int lastCursor = -1;
    int cursorRequests = 0;
    // With -1 the hook only records. A test sets it to the event kind to take and must put it back
    // before it sends events of that kind to the controls again.
    int takeKind = -1;
    std::vector<std::string> hooked;
};

// The fields are copied out when the control gets the event, so a record stays as it was even if
// the event changes later. Positions are relative to the window, not to the control: the button
// starts at x 30, yet a press at window x 52 is recorded as 52.
struct Seen {
    std::string control;
    int kind;
    int x;
    int y;
    int wheelSteps;
    uint8_t modifiers = 0;
};

// A control recording what reaches its ProcessEvent; it may take double clicks, dropped files
// and help requests.
class Probe : public YControl {
public:
    // The log is kept as a bare pointer. It may be null, which turns recording off, and otherwise
    // must outlive the probe.
    Probe(YControl* parent, const char* name, std::vector<Seen>* log)
        : YControl(parent, YString(name)), m_log(log) {}

    bool ProcessEvent(YSystemEvent& event) override
    {
        // Written before anything is handled, so a record shows that the event arrived, not that
        // the control accepted it.
        if (m_log)
            m_log->push_back({Text(GetName()), event.kind, event.x, event.y, event.GetWheelSteps(),
                              event.modifiers});
        // True tells the caller that the double click was used. Otherwise the event goes on to the
        // base class and the second click ends up as a plain press.
        if (handlesDoubleClicks && event.kind == YSystemEvent::LeftDoubleClick)
            return true;
        return YControl::ProcessEvent(event);
    }
    bool OnFilesDropped(const YList<YString>& files) override
    {
        // The files are kept even when the drop is then turned down, so tests can tell a refused
        // drop from one that was not offered.
        dropped.push_back(files);
        return takesFiles;
    }
    void ShowHelp(int mode, YControl* control) override
    {
        ++helpShown;
        helpMode = mode;
        helpControl = control;
    }

    bool handlesDoubleClicks = false;
    bool takesFiles = true;
    std::vector<YList<YString>> dropped;
    int helpShown = 0;
    int helpMode = -1;
    YControl* helpControl = nullptr;

private:
    std::vector<Seen>* m_log;
};

// Receives the click events of controls.
struct Clicks : YEventTarget {
    std::vector<std::string> seen;
    // The cast holds because Watch connects this object itself as the target.
    static void OnClick(YEventTarget* target, const YOnClickParams* params)
    {
        static_cast<Clicks*>(target)->seen.push_back(Text(params->control->GetName()));
    }
    void Watch(YControl& control, YControl::ClickKind kind = YControl::Click)
    {
        control.GetClickEvent(kind).Connect(this, &Clicks::OnClick);
    }
};

// A 300 x 200 window at (100, 100) holding a panel (10, 10, 120 x 100) with a button inside
// (20, 20, 60 x 30), and a second button beside the panel (150, 10, 60 x 30).
class DispatchTest : public ::testing::Test {
protected:
    // The order of the members matters. The style is assigned inside the initializer of gui, and
    // the log is built before the probes that get its address. Destruction runs backwards, so the
    // log and gui outlive the four controls.
    DispatchTest()
        : gui(style = new CursorStyle), window(nullptr, "window", &log),
          panel(&window, "panel", &log), button(&panel, "button", &log),
          other(&window, "other", &log)
    {
        // Without frames, positions simply add up. In window coordinates the panel covers (10, 10)
        // to (130, 110), the button (30, 30) to (90, 60) and the other button (150, 10) to (210,
        // 40). So (50, 45) hits the button, (170, 20) the other one, (15, 15) the bare panel and
        // (250, 150) the bare window.
        style->frameX = style->frameY = 0;
        Place(panel, 10, 10, 120, 100);
        Place(button, 20, 20, 60, 30);
        Place(other, 150, 10, 60, 30);
        gui.MakeNative(&window, 100, 100, 300, 200);
        Arrange(window);
        window.BuildTabRing();
        gui.system->ShowNativeWindow(&window);
    }

    static void Place(YControl& control, int x, int y, int width, int height)
    {
        control.SetPosition({x, y});
        control.SetSizeField({width, height});
    }
    // Handles the parent before its children, so that a child's origin is worked out when its
    // parent's is already up to date. Call it after the positions and sizes have been set.
    static void Arrange(YControl& control)
    {
        control.ComputeClientRects();
        control.ComputeOrigin();
        for (YControl* child : control.GetChildren())
            Arrange(*child);
    }
    YBackendWindow Native() { return gui.Native(&window); }
    void Pump() { gui.system->ProcessPendingMessages(); }
    // Activates the window as the user would, then forgets what that recorded.
    void Focus()
    {
        gui.backend->InjectFocus(Native());
        Pump();
        log.clear();
    }
    // Only queues the move; nothing reaches the controls before Pump. The position is relative to
    // the window, unlike SetPointer on the backend, which takes screen coordinates.
    void Move(int x, int y) { gui.backend->InjectMouseMove(Native(), x, y); }
    void Button(bool down, int x, int y, uint8_t which = YRawInput::Left)
    {
        gui.backend->InjectButton(Native(), which, down, x, y);
    }
    // Names come in order of arrival. An event passed on from a control to its parents is listed
    // once for each probe that got it, so an unhandled move over the other button gives "other",
    // "window".
    std::vector<std::string> Kinds(int kind)
    {
        std::vector<std::string> names;
        for (const Seen& seen : log)
            if (seen.kind == kind)
                names.push_back(seen.control);
        return names;
    }
    // Goes straight to the window's dispatch, past the backend and the window procedure, and hands
    // back its result. The pending events are run before returning, so click handlers have been
    // called by the time a test looks at what they recorded.
    int Dispatch(int kind, int x = 0, int y = 0, int32_t key = 0, uint8_t modifiers = 0)
    {
        YSystemEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.key = key;
        event.modifiers = modifiers;
        int result = window.DispatchEvent(event);
        gui.windows->ExecutePendingEvents();
        return result;
    }

    CursorStyle* style;  // owned by the singleton
    YHeadlessFixture gui;
    std::vector<Seen> log;
    Probe window;
    Probe panel;
    Probe button;
    Probe other;
};

using Strings = std::vector<std::string>;

// ---- the window procedure ----

TEST_F(DispatchTest, ASecondClickIsOnePressForAPressOnlyControlAndADoubleClickForAnother)
{
    Focus();
    Clicks clicks;
    clicks.Watch(button, YControl::DoubleClick);
    Move(50, 45);
    Button(true, 50, 45);
    Button(false, 50, 45);
    Pump();
    // The pointer has moved on a little when the second press is handled.
    Button(true, 51, 46);
    // These are screen coordinates. The window's corner is at (100, 100), so this is (52, 47) in
    // the window, one pixel away from the queued press at (51, 46).
    gui.backend->SetPointer(100 + 52, 100 + 47);
    Pump();
    Button(false, 52, 47);
    Pump();
    std::vector<Seen> presses;
    for (const Seen& seen : log)
        if (seen.control == "button" &&
            (seen.kind == YSystemEvent::LeftDown || seen.kind == YSystemEvent::LeftDoubleClick))
            presses.push_back(seen);
    // Three records for two clicks: the first press, the second one offered as a double click, and
    // then that same one again as a plain press, because the probe did not take the offer.
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[1].kind, YSystemEvent::LeftDoubleClick) << "offered as a double click first";
    EXPECT_EQ(presses[2].kind, YSystemEvent::LeftDown);
    EXPECT_EQ(presses[2].x, 52) << "the press is where the mouse is now";
    EXPECT_EQ(presses[2].y, 47);
    EXPECT_EQ(clicks.seen, Strings{"button"}) << "the double-click event is raised all the same";

    log.clear();
    button.handlesDoubleClicks = true;
    gui.backend->SetPointer(100 + 50, 100 + 45);
    // Starts the second round without a capture left from the first.
    gui.system->SetMouseCapture(&window, false);
    // Moves the fake clock on, so that the next press counts as a first click and does not pair up
    // with the clicks above.
    YFakeClock::Advance(1000);
    Button(true, 50, 45);
    Button(false, 50, 45);
    Button(true, 50, 45);
    Button(false, 50, 45);
    Pump();
    EXPECT_EQ(Kinds(YSystemEvent::LeftDoubleClick), Strings{"button"});
    EXPECT_EQ(Kinds(YSystemEvent::LeftDown), Strings{"button"}) << "only the first press";
}

TEST_F(DispatchTest, WheelTurnsBecomeStepsAtTheControlUnderThePointer)
{
    Focus();
    // A full step is 120 units, so 240 gives 2 and -360 gives -3. A smaller turn is not lost but
    // counts as one step in its direction: 60 gives 1 and -30 gives -1.
    const struct {
        int delta;
        int steps;
    } cases[] = {{240, 2}, {60, 1}, {-30, -1}, {-360, -3}};
    for (const auto& c : cases) {
        log.clear();
        gui.backend->InjectWheel(Native(), 170, 20, c.delta);
        Pump();
        std::vector<Seen> wheels;
        for (const Seen& seen : log)
            if (seen.kind == YSystemEvent::MouseWheel)
                wheels.push_back(seen);
        // Must stop the test here if nothing arrived, since the next lines read the first record.
        // Only the first is checked, because parents may get the event too.
        ASSERT_FALSE(wheels.empty()) << c.delta;
        EXPECT_EQ(wheels[0].control, "other") << c.delta;
        EXPECT_EQ(wheels[0].wheelSteps, c.steps) << c.delta;
    }
}

TEST_F(DispatchTest, AnInactiveWindowOnlyUpdatesItsCursorOnMovesAndActivatesOnAPress)
{
    YControl elsewhere(nullptr, "elsewhere");
    gui.MakeNative(&elsewhere, 600, 100, 100, 100);
    gui.system->ShowNativeWindow(&elsewhere);
    // Giving the focus to the second window is what makes the fixture's window inactive; the
    // assertion below makes sure of it before the real checks start.
    gui.backend->InjectFocus(gui.Native(&elsewhere));
    Pump();
    ASSERT_FALSE(window.GetFlag(YControlFlag::WindowActive));
    log.clear();

    const int cursorsBefore = style->cursorRequests;
    Move(50, 45);
    Pump();
    EXPECT_TRUE(Kinds(YSystemEvent::MouseMove).empty()) << "no move reaches an inactive window";
    EXPECT_GT(style->cursorRequests, cursorsBefore) << "but its cursor is set";

    // The release is queued before the focus notice the activation brings, as on an X server.
    Button(true, 50, 45);
    Button(false, 50, 45);
    Pump();
    EXPECT_EQ(gui.backend->GetActiveWindow(), Native()) << "the press activates the window";
    EXPECT_TRUE(window.GetFlag(YControlFlag::WindowActive));
    EXPECT_EQ(Kinds(YSystemEvent::LeftDown), Strings{"button"}) << "and is delivered";
    EXPECT_EQ(Kinds(YSystemEvent::LeftUp), Strings{"button"}) << "so is its release";

    // A slow click: the focus notice is handled while the button is still down.
    Clicks clicks;
    clicks.Watch(button);
    gui.backend->InjectFocus(gui.Native(&elsewhere));
    Pump();
    // Keeps this press from being taken as the second half of a double click with the press above
    // at the same point.
    YFakeClock::Advance(1000);
    Button(true, 50, 45);
    // Pumping between press and release is the point of this part. Above, both were queued
    // together, so the release was already waiting when the focus notice came.
    Pump();
    EXPECT_TRUE(button.HasCapture()) << "the focus notice keeps the capture";
    Button(false, 50, 45);
    Pump();
    EXPECT_EQ(clicks.seen, Strings{"button"});

    // A menu-like window hears moves while inactive.
    gui.backend->InjectFocus(gui.Native(&elsewhere));
    Pump();
    log.clear();
    window.SetFlag(YControlFlag::MouseWhileInactive, true);
    Move(170, 20);
    Pump();
    EXPECT_EQ(Kinds(YSystemEvent::MouseMove), (Strings{"other", "window"}));
}

TEST_F(DispatchTest, PressesWithin100MsOfHidingAPopUpAreSwallowedMovesAreNot)
{
    Focus();
    YControl popup(nullptr, "popup");
    gui.MakeNative(&popup, 150, 150, 50, 50);
    gui.system->ShowNativeWindow(&popup);
    // Hiding the pop-up starts the 100 ms block. Time stands on the fake clock, so the limits can
    // be tested to the millisecond.
    popup.Hide();
    gui.backend->Activate(Native());
    Pump();
    log.clear();

    // 99 ms is still inside the block. The move and the press are sent together to show that the
    // block tells them apart.
    YFakeClock::Advance(99);
    Move(170, 20);
    Button(true, 170, 20);
    Pump();
    EXPECT_EQ(Kinds(YSystemEvent::MouseMove), (Strings{"other", "window"}));
    EXPECT_TRUE(Kinds(YSystemEvent::LeftDown).empty()) << "swallowed on another window";
    // This press is built by hand and given to the window procedure directly, because its return
    // value cannot be seen when input goes through the backend.
    YWindowMessage press;
    press.message = WM_LBUTTONDOWN;
    press.window = &window;
    press.event.x = 170;
    press.event.y = 20;
    popup.Hide();
    EXPECT_EQ(gui.system->GetWindowProc().WndProcMouse(press, YSystemEvent::LeftDown, 0, false, true),
              1)
        << "a swallowed press counts as handled";

    // At least 101 ms have now passed since the last Hide, so the same press at the same point is
    // delivered.
    YFakeClock::Advance(101);
    Button(true, 170, 20);
    Pump();
    EXPECT_EQ(Kinds(YSystemEvent::LeftDown), Strings{"other"}) << "after the block it gets through";
    Button(false, 170, 20);
    Pump();
}

TEST_F(DispatchTest, MousePositionsBeyondSixteenBitsAreHeldAtTheirEnds)
{
    Focus();
    window.SetFlag(YControlFlag::MouseWhileInactive, true);
    // The range is the same on both sides: -70000 is held at -32767, not at -32768. Values within
    // it, such as -5 and 32767 itself, pass unchanged.
    const struct {
        int32_t in;
        int32_t out;
    } cases[] = {{70000, 32767}, {-70000, -32767}, {32767, 32767}, {-5, -5}};
    for (const auto& c : cases) {
        log.clear();
        Move(c.in, c.in);
        Pump();
        ASSERT_FALSE(Kinds(YSystemEvent::MouseMove).empty()) << c.in;
        EXPECT_EQ(log.back().x, c.out) << c.in;
        EXPECT_EQ(log.back().y, c.out) << c.in;
    }
}

TEST_F(DispatchTest, FocusLossToAMixerKeepsACloseWhenDeactivatedPopUpOpen)
{
    Focus();
    Probe popup(nullptr, "popup", &log);
    popup.SetOwner(&window);
    popup.SetFlag(YControlFlag::ShownByOwner, true);
    popup.SetFlag(YControlFlag::CloseWhenDeactivated, true);
    gui.MakeNative(&popup, 150, 150, 50, 50);
    gui.system->ShowNativeWindow(&popup);

    // The title of the window under the pointer decides. It counts as a mixer if "mixer" occurs in
    // it, in upper or lower case and after other words too; any other title, the empty one
    // included, lets the pop-up close.
    const struct {
        const char16_t* title;
        bool keptOpen;
    } cases[] = {{u"Audio MIXER", true}, {u"mIxEr", true}, {u"Volume", false}, {u"", false}};
    for (const auto& c : cases) {
        // The same pop-up serves all four cases, so a Cancel left from one case must be cleared
        // before the next.
        popup.SetModalResult(0);
        gui.backend->InjectFocus(gui.Native(&popup));
        Pump();
        // Has to be set before the focus moves, since the title is looked at while the loss of
        // focus is handled.
        gui.backend->SetTitleUnderPointer(c.title);
        gui.backend->InjectFocus(Native());
        Pump();
        std::string title(c.title, c.title + std::char_traits<char16_t>::length(c.title));
        if (c.keptOpen) {
            EXPECT_EQ(popup.GetModalResult(), 0) << title;
            // Keeping it open also means that the pop-up is the active window again, although the
            // focus was given to its owner.
            EXPECT_EQ(gui.backend->GetActiveWindow(), gui.Native(&popup)) << title;
        } else {
            EXPECT_EQ(popup.GetModalResult(), int(YModalValue::Cancel)) << title;
        }
    }
}

// ---- dispatch ----

TEST_F(DispatchTest, AReleaseWithoutItsPressIsNotAClick)
{
    Focus();
    Clicks clicks;
    clicks.Watch(button);
    Dispatch(YSystemEvent::LeftUp, 50, 45);
    EXPECT_TRUE(clicks.seen.empty());
    EXPECT_TRUE(Kinds(YSystemEvent::LeftUp).empty()) << "nobody's ProcessEvent sees it";
}

TEST_F(DispatchTest, AClickNeedsTheReleaseInsideAndADragOutAndBackStillClicks)
{
    Focus();
    Clicks clicks;
    clicks.Watch(button);
    // The moves come between press and release. What counts is where the button is let go: leaving
    // the control on the way does not spoil the click, as the last case shows with its return to
    // (35, 35).
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> moves;
        std::pair<int, int> release;
        bool clicked;
    } cases[] = {
        {"in place", {}, {50, 45}, true},
        {"released outside", {{250, 150}}, {250, 150}, false},
        {"out and back in", {{250, 150}, {35, 35}}, {35, 35}, true},
    };
    for (const auto& c : cases) {
        clicks.seen.clear();
        Move(50, 45);
        Button(true, 50, 45);
        for (auto [x, y] : c.moves)
            Move(x, y);
        Button(false, c.release.first, c.release.second);
        Pump();
        EXPECT_EQ(clicks.seen.size(), c.clicked ? 1u : 0u) << c.name;
        // Checked for the release outside as well: it raises no click but must still end the
        // press.
        EXPECT_FALSE(button.GetFlag(YControlFlag::LeftPressed)) << c.name;
        // All cases press at the same point, so without this pause the next press could count as a
        // double click.
        YFakeClock::Advance(1000);
    }
}

TEST_F(DispatchTest, ADisabledChildOrAChildOfADisabledParentLeavesThePressToTheParent)
{
    Focus();
    button.SetFlag(YControlFlag::Enabled, false);
    Dispatch(YSystemEvent::LeftDown, 50, 45);
    EXPECT_EQ(Kinds(YSystemEvent::LeftDown), Strings{"panel"});
    // Ends the press, so that neither pressed state nor capture carries over into the second half.
    Dispatch(YSystemEvent::LeftUp, 50, 45);

    log.clear();
    button.SetFlag(YControlFlag::Enabled, true);
    panel.SetFlag(YControlFlag::Enabled, false);
    // The button's own flag is set again, but IsEnabled also takes the parents into account, and
    // the panel is disabled.
    EXPECT_FALSE(button.IsEnabled());
    Dispatch(YSystemEvent::LeftDown, 50, 45);
    EXPECT_EQ(Kinds(YSystemEvent::LeftDown), Strings{"window"});
    Dispatch(YSystemEvent::LeftUp, 50, 45);
}

TEST_F(DispatchTest, TabMovesRoundTheRingAndOneFocusableControlKeepsTheFocus)
{
    Focus();
    // Leaves two stops in the ring, the button and the other button. With two, a step forward and
    // a step back both land on the one that is not focused, so the expected names simply
    // alternate.
    window.SetFlag(YControlFlag::TabStop, false);
    panel.SetFlag(YControlFlag::TabStop, false);
    button.SetFocus();
    ASSERT_TRUE(button.IsFocused());
    EXPECT_TRUE(panel.ContainsFocus());
    EXPECT_FALSE(other.ContainsFocus());

    const struct {
        int32_t key;
        uint8_t modifiers;
        const char* focused;
    } steps[] = {{9, 0, "other"}, {9, 0, "button"}, {9, Y_MODIFIER_SHIFT, "other"},
                 {39, 0, "button"}, {38, 0, "other"}};
    for (const auto& step : steps) {
        // Set before the key is injected, because a key carries the modifiers held at the moment
        // it is queued.
        gui.backend->SetModifiers(step.modifiers);
        gui.backend->InjectKey(Native(), step.key, true);
        gui.backend->InjectKey(Native(), step.key, false);
        Pump();
        ASSERT_NE(window.GetFocusedControl(), nullptr);
        EXPECT_EQ(Text(window.GetFocusedControl()->GetName()), step.focused) << step.key;
    }
    gui.backend->SetModifiers(0);
    // Five steps, five losses: the control giving up the focus records it and its parents do not.
    EXPECT_EQ(Kinds(YSystemEvent::FocusLost).size(), 5u);

    other.SetFlag(YControlFlag::TabStop, false);
    button.SetFocus();
    gui.backend->InjectKey(Native(), 9, true);
    Pump();
    EXPECT_TRUE(button.IsFocused()) << "the only focusable control";
}

TEST_F(DispatchTest, KeysCarryTheModifiersHeldWhenTheyCame)
{
    // Ctrl+A, then "s" after Ctrl's release, then Ctrl pressed again: all queued before the
    // program looks. Each key keeps the modifiers of its own moment.
    Focus();
    button.SetFocus();
    log.clear();
    gui.backend->SetModifiers(Y_MODIFIER_CTRL);
    gui.backend->InjectKey(Native(), 'A', true);
    // Character 1 is the control character that Ctrl+A produces.
    gui.backend->InjectCharacter(Native(), 1);
    gui.backend->SetModifiers(0);
    gui.backend->InjectKey(Native(), 'A', false);
    gui.backend->InjectKey(Native(), 'S', true);
    gui.backend->InjectCharacter(Native(), 's');
    gui.backend->InjectKey(Native(), 'S', false);
    // Ctrl is down while the queue is worked off. If modifiers were read at that time, all six
    // events would carry Ctrl and the comparison below would fail.
    gui.backend->SetModifiers(Y_MODIFIER_CTRL);
    Pump();
    gui.backend->SetModifiers(0);
    std::vector<std::pair<int, int>> keys;
    for (const Seen& seen : log)
        if (seen.control == "button")
            keys.emplace_back(seen.kind, seen.modifiers);
    const std::vector<std::pair<int, int>> expected = {
        {YSystemEvent::KeyDown, Y_MODIFIER_CTRL}, {YSystemEvent::Character, Y_MODIFIER_CTRL},
        {YSystemEvent::KeyUp, 0}, {YSystemEvent::KeyDown, 0}, {YSystemEvent::Character, 0},
        {YSystemEvent::KeyUp, 0}};
    EXPECT_EQ(keys, expected);
}

TEST_F(DispatchTest, EscapeClosesOnlyWithCloseOnEscape)
{
    Focus();
    window.SetFlag(YControlFlag::CloseOnEscape, false);
    EXPECT_EQ(Dispatch(YSystemEvent::KeyDown, 0, 0, 27), 0);
    EXPECT_EQ(Dispatch(YSystemEvent::KeyUp, 0, 0, 27), 0);
    EXPECT_TRUE(window.IsWindowVisible());

    window.SetFlag(YControlFlag::CloseOnEscape, true);
    // 1 means the key was handled; with the flag off the same key gave 0 and the window stayed.
    EXPECT_EQ(Dispatch(YSystemEvent::KeyDown, 0, 0, 27), 1);
    EXPECT_FALSE(window.IsWindowVisible()) << "the close request hid it";
}

TEST_F(DispatchTest, PreShortcutsFireBeforeTheFocusedControlOthersOnlyWhenUnhandled)
{
    Focus();
    struct Receiver : YEventTarget {
        std::vector<int> phases;
        static void On(YEventTarget* target, const YOnKeyboardShortcutParams* params)
        {
            static_cast<Receiver*>(target)->phases.push_back(params->phase);
        }
    } receiver;
    // Fills in a handler record by hand, since the phase has to be chosen: 1 fires before the
    // focused control gets the key, 0 only if nobody handled it. The record points at the local
    // receiver.
    auto shortcut = [&](int32_t key, uint8_t phase) {
        YOnKeyboardShortcut::Handler record{};
        record.key = key;
        record.phase = phase;
        record.target = &receiver;
        record.handler = &Receiver::On;
        record.thunk = &YEventHandlerThunk<YOnKeyboardShortcutParams>;
        window.GetKeyboardShortcuts().Connect(record);
    };
    shortcut('P', 1);
    shortcut('O', 0);
    shortcut(9, 0);  // Tab is the focused control's own
    button.SetFocus();
    log.clear();

    EXPECT_EQ(Dispatch(YSystemEvent::KeyDown, 0, 0, 'P'), 1);
    EXPECT_TRUE(Kinds(YSystemEvent::KeyDown).empty()) << "a pre shortcut stops the key";
    EXPECT_EQ(receiver.phases, std::vector<int>{1});

    EXPECT_EQ(Dispatch(YSystemEvent::KeyDown, 0, 0, 'O'), 1);
    EXPECT_EQ(Kinds(YSystemEvent::KeyDown), Strings{"button"}) << "the focused control saw it first";
    EXPECT_EQ(receiver.phases, (std::vector<int>{1, 0}));

    // A shortcut for Tab is connected too, but the focused control uses Tab to move the focus. The
    // key is therefore handled and the number of recorded phases stays at 2.
    Dispatch(YSystemEvent::KeyDown, 0, 0, 9);
    EXPECT_EQ(receiver.phases.size(), 2u) << "a handled key raises no ordinary shortcut";
    EXPECT_EQ(Dispatch(YSystemEvent::KeyUp, 0, 0, 'O'), 1) << "a release matching a shortcut";
    EXPECT_EQ(Dispatch(YSystemEvent::KeyUp, 0, 0, 'Q'), 0);
}

TEST_F(DispatchTest, F1ShowsHelpOnlyWithF1HelpAndPressesReportDragOnAreas)
{
    Focus();
    window.SetFlag(YControlFlag::F1Help, false);
    Dispatch(YSystemEvent::KeyDown, 50, 45, 112);
    EXPECT_EQ(button.helpShown, 0);
    window.SetFlag(YControlFlag::F1Help, true);
    // The key event carries a position, and help is asked of the control at that position: (50,
    // 45) lies on the button.
    Dispatch(YSystemEvent::KeyDown, 50, 45, 112);
    EXPECT_EQ(button.helpShown, 1) << "the deepest control under the point";
    EXPECT_EQ(button.helpMode, 0);
    EXPECT_EQ(button.helpControl, &button);

    // Nobody handles a press on the bare window, yet it reports 1 while drag on areas only is set.
    EXPECT_EQ(Dispatch(YSystemEvent::LeftDown, 250, 150), 1);
    Dispatch(YSystemEvent::LeftUp, 250, 150);
    window.SetFlag(YControlFlag::DragOnAreasOnly, false);
    EXPECT_EQ(Dispatch(YSystemEvent::LeftDown, 250, 150), 0);
    Dispatch(YSystemEvent::LeftUp, 250, 150);
}

TEST_F(DispatchTest, TheStyleSeesEachEventFirstAtEveryLevelAndMayTakeIt)
{
    Focus();
    button.SetFocus();
    struct Case {
        const char* name;
        int kind;
        int x, y;
        // Dispatch goes from the window down, and the style is asked at each level before that
        // level's control gets the event. An event that stays at the window asks it once.
        Strings hooked;  // the controls whose dispatch asked the style, in order
    };
    const Case cases[] = {
        {"a press down to the button", YSystemEvent::LeftDown, 50, 45,
         {"window", "panel", "button"}},
        {"a key along the focus path", YSystemEvent::KeyDown, 0, 0, {"window", "panel", "button"}},
        {"another kind at the window", YSystemEvent::FocusGained, 0, 0, {"window"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style->hooked.clear();
        log.clear();
        Dispatch(c.kind, c.x, c.y);
        EXPECT_EQ(style->hooked, c.hooked);
        EXPECT_FALSE(Kinds(c.kind).empty()) << "the controls still see what the style leaves";
        // Ends the press while the style still takes nothing, so the second half does not start
        // with the button pressed and captured.
        if (c.kind == YSystemEvent::LeftDown)
            Dispatch(YSystemEvent::LeftUp, c.x, c.y);

        // Taken by the style at the window, it goes no further and its result comes back.
        style->takeKind = c.kind;
        // Cleared again because the release above went through the hook as well.
        style->hooked.clear();
        log.clear();
        EXPECT_EQ(Dispatch(c.kind, c.x, c.y), 5);
        EXPECT_EQ(style->hooked, Strings{"window"});
        EXPECT_TRUE(Kinds(c.kind).empty());
        style->takeKind = -1;
    }
}

// ---- capture and hover ----

TEST_F(DispatchTest, APressCapturesTheReleaseComesBackAndCaptureLossClearsThePress)
{
    Focus();
    Move(50, 45);
    Button(true, 50, 45);
    Pump();
    EXPECT_EQ(gui.backend->GetGrab(), Native());
    // The capture is kept as a path: the panel points to its child that holds it. HasCapture is
    // true for the end of that path, the button, and not for the panel on the way.
    EXPECT_EQ(panel.GetCaptureChild(), &button);
    EXPECT_TRUE(button.HasCapture());
    EXPECT_FALSE(panel.HasCapture());

    log.clear();
    Move(170, 20);  // over the other button
    Button(false, 170, 20);
    Pump();
    // Without a capture this move would be listed for "other" and "window". Now the button alone
    // hears it, though the pointer is outside it.
    EXPECT_EQ(Kinds(YSystemEvent::MouseMove), Strings{"button"}) << "the capture holds the moves";
    EXPECT_EQ(Kinds(YSystemEvent::LeftUp), Strings{"button"});
    EXPECT_EQ(gui.backend->GetGrab(), 0u);

    // Another window takes the capture: the pressed control hears kind 12 and forgets the press.
    Move(50, 45);
    Button(true, 50, 45);
    Pump();
    ASSERT_TRUE(button.GetFlag(YControlFlag::LeftPressed));
    log.clear();
    YControl thief(nullptr, "thief");
    gui.MakeNative(&thief, 600, 100, 50, 50);
    // Called directly and not queued, so the effects can be checked without pumping.
    gui.system->SetMouseCapture(&thief, true);
    EXPECT_FALSE(button.GetFlag(YControlFlag::LeftPressed));
    EXPECT_EQ(Kinds(YSystemEvent::MouseLeave), (Strings{"button", "panel", "window"}));
    EXPECT_EQ(panel.GetCaptureChild(), nullptr);
    // The thief is a local and goes before the fixture does, so it must give the capture back
    // first.
    gui.system->SetMouseCapture(&thief, false);
}

TEST_F(DispatchTest, EnterAndLeaveComeInPairsAsThePointerCrossesNestedControls)
{
    Focus();
    // Each row starts where the previous one ended, so the order matters. Entering a child does
    // not leave its parent: going from the panel to the button gives one enter and no leave.
    // Moving on to the other button leaves the button first and then the panel, while the window
    // stays entered.
    const struct {
        int x, y;
        Strings entered, left;
    } steps[] = {
        {250, 150, {"window"}, {}},
        {15, 15, {"panel"}, {}},
        {50, 45, {"button"}, {}},
        {170, 20, {"other"}, {"button", "panel"}},
        {250, 150, {}, {"other"}},
    };
    for (const auto& step : steps) {
        log.clear();
        Move(step.x, step.y);
        Pump();
        EXPECT_EQ(Kinds(YSystemEvent::MouseEnter), step.entered) << step.x;
        EXPECT_EQ(Kinds(YSystemEvent::MouseLeave), step.left) << step.x;
    }
    log.clear();
    gui.backend->InjectLeave(Native());
    Pump();
    EXPECT_EQ(Kinds(YSystemEvent::MouseLeave), Strings{"window"});
    EXPECT_FALSE(window.GetFlag(YControlFlag::Hovered));
}

// ---- cursor ----

TEST_F(DispatchTest, BorderCursorsLinkCursorAndTheOverride)
{
    Focus();
    // A 300 x 300 window, nothing in it near the edges.
    YControl big(nullptr, "big");
    gui.MakeNative(&big, 0, 0, 300, 300);
    // Set by hand, because this window is never shown or given the focus. The cursor is then
    // chosen by calling SetCursorFor directly, with no mouse input.
    big.SetFlag(YControlFlag::WindowActive, true);
    // A corner reaches further along an edge than the edge is thick. At y 3, x 20 still belongs to
    // the corner, while x 30 is plain top edge and gives the up-down arrow.
    const struct {
        int x, y;
        YStdCursor cursor;
    } cases[] = {
        {150, 150, YStdCursor::Arrow}, {2, 150, YStdCursor::ArrowLR},
        {297, 150, YStdCursor::ArrowLR}, {150, 1, YStdCursor::ArrowUD},
        {150, 298, YStdCursor::ArrowUD}, {3, 3, YStdCursor::Size},
        {296, 296, YStdCursor::Size}, {20, 3, YStdCursor::Size},  // the wider corner zone
        {30, 3, YStdCursor::ArrowUD},
    };
    for (const auto& c : cases) {
        big.SetCursorFor(c.x, c.y);
        EXPECT_EQ(style->lastCursor, int(c.cursor)) << c.x << "," << c.y;
    }
    big.SetFlag(YControlFlag::ResizableH, false);
    big.SetFlag(YControlFlag::ResizableV, false);
    big.SetCursorFor(2, 2);
    EXPECT_EQ(style->lastCursor, int(YStdCursor::Arrow)) << "not resizable";

    other.SetFlag(YControlFlag::Link, true);
    Move(170, 20);
    Pump();
    EXPECT_EQ(style->lastCursor, int(YStdCursor::Link));
    gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    // The override is seen when a cursor is next chosen, so the pointer has to move again, here by
    // one pixel over the same link.
    Move(171, 20);
    Pump();
    EXPECT_EQ(style->lastCursor, int(YStdCursor::Wait)) << "the override wins";
    gui.windows->SetCursorOverride(-1);
}

// ---- dropped files ----

TEST_F(DispatchTest, DroppedPathsReachTheNearestAcceptingAncestorAsAbsolutePaths)
{
    Focus();
    panel.SetFlag(YControlFlag::AcceptsDroppedFiles, true);
    Pump();
    // A control's flag alone does not offer the window for drops.
    EXPECT_FALSE(gui.backend->AcceptsDrops(Native()));
    EXPECT_FALSE(gui.backend->InjectDrop(Native(), 50, 45, {u"/x"}));
    Pump();
    EXPECT_TRUE(panel.dropped.empty());

    // The window's own flag does, from its next paint on.
    window.SetFlag(YControlFlag::AcceptsDroppedFiles, true);
    // Asks for a paint, since it is while painting that the window's offer to take drops is
    // brought in line with its flag.
    gui.system->InvalidateNative(&window, {0, 0, 10, 10}, true);
    Pump();
    EXPECT_TRUE(gui.backend->AcceptsDrops(Native()));
    EXPECT_TRUE(gui.backend->InjectDrop(Native(), 50, 45,
                                        {u"/data/a.wav", u"relative/b.wav", u"/c d/e.txt"}));
    Pump();
    // The button lies under the point but does not accept files, so the search goes up to the
    // panel. It stops there, although the window accepts them too.
    EXPECT_TRUE(button.dropped.empty());
    // The three files come in one call, in the order they were dropped.
    ASSERT_EQ(panel.dropped.size(), 1u);
    const YList<YString>& files = panel.dropped[0];
    ASSERT_EQ(files.GetCount(), 3);
    EXPECT_EQ(Text(files[0]), "/data/a.wav");
    EXPECT_EQ(Text(files[1]), Text(YMakeAbsolutePath(YString("relative/b.wav"))));
    // Checks the result by itself: the comparison above would also hold if the helper left the
    // path relative.
    EXPECT_EQ(Text(files[1]).front(), '/');
    EXPECT_EQ(Text(files[2]), "/c d/e.txt");

    // Over the other button only the window accepts them; it turns them down, and the drop ends
    // as not taken.
    window.takesFiles = false;
    // True here only says that the window was offered the drop. That it was turned down shows
    // later, in the list of drop ends.
    EXPECT_TRUE(gui.backend->InjectDrop(Native(), 170, 20, {u"/x"}));
    Pump();
    EXPECT_EQ(panel.dropped.size(), 1u);
    EXPECT_TRUE(other.dropped.empty());
    EXPECT_EQ(window.dropped.size(), 1u);
    // One entry for each drop that got through: the panel took the first, the window refused the
    // second. The very first attempt, made while the window offered nothing, left no entry.
    EXPECT_EQ(gui.backend->GetDropEnds(Native()), (std::vector<bool>{true, false}));

    // Once it accepts none again, it is no longer offered them.
    window.SetFlag(YControlFlag::AcceptsDroppedFiles, false);
    gui.system->InvalidateNative(&window, {0, 0, 10, 10}, true);
    Pump();
    EXPECT_FALSE(gui.backend->AcceptsDrops(Native()));
    EXPECT_FALSE(gui.backend->InjectDrop(Native(), 50, 45, {u"/x"}));
}

} // namespace
