// Value controls on a shown headless window with the built-in style: the interval order, the
// switcher's menu and steps, the dial and tracker drags with the pointer held at the press point,
// resets, typed values through the prompt, keys, saved state and the description elements.
#include "controls/YButton.h"
#include "controls/YControlValue.h"
#include "core/YSystemEvent.h"
#include "io/values/YValueEnum.h"
#include "io/values/YValueNumber.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/controls/YPopupServicesFake.h"
#include "ui/YKeyCodes.h"
#include "ui/YStyle.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

namespace {

// Drives trackers, switchers, rotators and knobs with injected input or direct calls, then
// compares the bound values, the notices sent and the popups opened. The fixture shows one window
// before a test body runs; Place lays a control out in it, connects the notice counter and zeroes
// it, so counts start after set-up. The input helpers set the modifiers, inject an event and pump,
// which handles pending messages first and queued events second. A fake popup service records
// menus and prompts, and the tests answer them by hand. The last test builds its controls from an
// XML tree, with a GUI and window of its own.
struct SenderNotices : YEventTarget {
    // Connected as a plain static function, so the object that counts arrives as target and has to
    // be cast back. The sender is overwritten by a later notice; only the count accumulates.
    static void On(YEventTarget* target, const YOnNotifyParams* params)
    {
        auto* self = static_cast<SenderNotices*>(target);
        self->count++;
        self->sender = params->sender;
    }
    int count = 0;
    YObject* sender = nullptr;
};

// The default range 0 to 100 makes the expected numbers easy to follow: a normalized 0.9 reads as
// 90, and a key step of one thousandth of the range reads as 0.1.
std::unique_ptr<YValueDouble> Number(double start, double minimum = 0, double maximum = 100)
{
    return std::make_unique<YValueDouble>(YValueBinding<double>::Own(start), minimum, maximum);
}

class YControlValueTest : public testing::Test {
protected:
    void SetUp() override { g.Show(window.get()); }

    template <class C> C* Place(C* control, int x, int y, int width, int height)
    {
        control->SetPosition({x, y});
        // What the window's layout pass does: children measured, then the control laid out.
        control->ComputeMinimalSize();
        control->SetSize(width, height);
        control->UpdateLayout();
        control->GetNotifyEvent().Connect(&notices, &SenderNotices::On);
        // Events queued while the control was built and laid out must run before the count is
        // cleared; otherwise the first pump in the test would add them to its notices.
        g.Pump();
        notices.count = 0;
        return control;
    }
    YBackendWindow Native() { return g.gui.Native(window.get()); }
    void Button(uint8_t button, bool down, YPoint at, uint8_t modifiers = 0)
    {
        // The modifiers are set on each call, so the default 0 also clears what an earlier call
        // left behind. A Shift or Ctrl from one step can therefore not leak into the next.
        g.gui.backend->SetModifiers(modifiers);
        g.gui.backend->InjectButton(Native(), button, down, at.x, at.y);
        g.Pump();
    }
    void Click(uint8_t button, YPoint at, uint8_t modifiers = 0)
    {
        Button(button, true, at, modifiers);
        Button(button, false, at, modifiers);
    }
    void Move(YPoint at, uint8_t modifiers = 0)
    {
        g.gui.backend->SetModifiers(modifiers);
        g.gui.backend->InjectMouseMove(Native(), at.x, at.y);
        g.Pump();
    }
    void Key(int key, uint8_t modifiers = 0)
    {
        g.gui.backend->SetModifiers(modifiers);
        g.Key(window.get(), key, true);
        g.Key(window.get(), key, false);
    }
    // Window coordinates of a point relative to control.
    static YPoint At(YControl* control, int x, int y)
    {
        // With an origin of (20, 20), the point (60, 12) in the control becomes (80, 32) in the
        // window, which is what the inject calls expect.
        const YPoint origin = control->GetOrigin();
        return {origin.x + x, origin.y + y};
    }
    YPoint Pointer()
    {
        int32_t x = 0, y = 0;
        g.gui.backend->GetPointer(x, y);
        return {x, y};
    }

    // Members are destroyed in reverse order, so the GUI has to come first: the window and its
    // controls are gone before the backend and the style go away.
    YControlsGui g;
    // Outlives the window: the controls close their menus and prompts when they are destroyed.
    YPopupServicesFake popups;
    std::unique_ptr<YWindow> window = g.MakeWindow(400, 300);
    SenderNotices notices;
};

TEST_F(YControlValueTest, IntervalTrackerOrdersItsEndsAndShowsBoth)
{
    // The values start in the wrong order on purpose. The control swaps the numbers held by the
    // two value objects, not the pointers, so low itself reads 20 afterwards.
    auto low = Number(70), high = Number(20);
    auto* tracker = Place(new YTracker(window.get(), "range", low.get(), false, high.get(), false),
                          20, 20, 200, 24);
    EXPECT_DOUBLE_EQ(low->GetValue(), 20);
    EXPECT_DOUBLE_EQ(high->GetValue(), 70);
    EXPECT_EQ(tracker->GetContent().GetText(),
              low->GetDisplayText() + " .. " + high->GetDisplayText());
    EXPECT_EQ(tracker->GetValueCount(), 2);
    EXPECT_LT(tracker->GetNormalizedValue(0), tracker->GetNormalizedValue(1));

    // A later change that crosses the ends is ordered again by the next refresh.
    tracker->SetNormalized(0.9, false);
    // The call moves the first value from 20 to 90, which is above the second at 70. Ordering then
    // leaves 70 in low and 90 in high.
    EXPECT_DOUBLE_EQ(low->GetValue(), 70);
    EXPECT_DOUBLE_EQ(high->GetValue(), 90);
    g.Pump();
    // Two values changed in the swap, yet listeners hear of it once.
    EXPECT_EQ(notices.count, 1);

    // Without a value the control shows nothing and has nothing for the style.
    auto* empty = Place(new YTracker(window.get(), "none"), 20, 60, 200, 24);
    EXPECT_EQ(empty->GetContent().GetText(), YString());
    EXPECT_EQ(empty->GetValueCount(), 0);
    // With no value to work on, these calls have to return without effect; the prompt in
    // particular must not open, as there would be nothing to store the answer in.
    empty->Step(5, false);
    empty->ResetToDefault();
    empty->PromptValue(false);
    EXPECT_TRUE(popups.prompts.empty());
}

TEST_F(YControlValueTest, SwitcherOverAnEnumerationChoosesFromItsMenu)
{
    YValueEnum<YStdBitmap> choice(YValueBinding<int32_t>::Own(0));
    auto* switcher = Place(new YSwitcher(window.get(), "mode", &choice), 20, 20, 200, 24);
    ASSERT_TRUE(switcher->IsEnumeration());
    Click(YRawInput::Left, At(switcher, 20, 12));
    ASSERT_EQ(popups.menus.size(), 1u);
    YPopupServicesFake::Menu* menu = popups.menus.back();
    ASSERT_EQ(menu->rows.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // The row value is the index in the enumeration, so ending the menu with 3 further down
        // selects the entry with index 3.
        EXPECT_EQ(menu->rows[size_t(i)].value, i);
        EXPECT_EQ(menu->rows[size_t(i)].text, choice.GetTextForIndex(i));
    }
    EXPECT_EQ(menu->owner, switcher);
    EXPECT_EQ(menu->columns, 0) << "a value without a column count leaves the menu's own";

    // A result of -1 stands for a menu closed without a choice. It must not be taken as an index.
    popups.EndMenu(-1);
    g.Pump();
    EXPECT_EQ(choice.GetValue(), 0);
    EXPECT_EQ(notices.count, 0) << "a cancelled menu changes nothing";

    // Enter opens the menu again; the new one replaces (and closes) the old.
    switcher->SetFocus();
    Key(kKeyEnter);
    ASSERT_EQ(popups.menus.size(), 2u);
    // The fake keeps the slot of a closed menu and sets it to null, so the positions of later
    // menus do not shift.
    EXPECT_EQ(popups.menus[0], nullptr);
    popups.EndMenu(3);
    g.Pump();
    EXPECT_EQ(choice.GetValue(), 3);
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(switcher->GetContent().GetText(), choice.GetDisplayText());

    int cursor = -1;
    YCursor* custom = nullptr;
    switcher->GetCursor(20, 12, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Link));
}

TEST_F(YControlValueTest, TheValueMenuTakesTheValuesColumnCount)
{
    struct ThreeColumns : YValueEnum<YStdBitmap> {
        using YValueEnum<YStdBitmap>::YValueEnum;
        // The override is the only difference from the plain enumeration in the test before, where
        // the menu gets 0 columns; the 3 can therefore only come from the value.
        int GetColumnCount() override { return 3; }
    } choice(YValueBinding<int32_t>::Own(0));
    auto* switcher = Place(new YSwitcher(window.get(), "mode", &choice), 20, 20, 200, 24);
    Click(YRawInput::Left, At(switcher, 20, 12));
    ASSERT_EQ(popups.menus.size(), 1u);
    EXPECT_EQ(popups.menus.back()->columns, 3);
}

TEST_F(YControlValueTest, NumberSwitcherStepsWithoutAMenu)
{
    // Every whole number of the range would be an item: far too many for a menu.
    YValueInt32 number(YValueBinding<int>::Own(500), 0, 100000);
    auto* switcher = Place(new YSwitcher(window.get(), "count", &number), 20, 20, 200, 24);
    EXPECT_FALSE(switcher->IsEnumeration());
    Click(YRawInput::Left, At(switcher, 20, 12));
    EXPECT_TRUE(popups.menus.empty());
    int cursor = -1;
    YCursor* custom = nullptr;
    switcher->GetCursor(20, 12, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Arrow));

    switcher->SetFocus();
    Key(kKeyUp);
    // One step is a thousandth of the range: 100000 / 1000 = 100, so 500 becomes 600. The two Down
    // keys then take it to 400.
    EXPECT_EQ(number.GetValue(), 600);
    Key(kKeyDown);
    Key(kKeyDown);
    EXPECT_EQ(number.GetValue(), 400);
    // Two notches arrive in a single event. Counting notches would give 600 from 400; the expected
    // 500 is one step.
    g.gui.backend->InjectWheel(Native(), At(switcher, 20, 12).x, At(switcher, 20, 12).y,
                               2 * YSystemEvent::kWheelNotch);
    g.Pump();
    EXPECT_EQ(number.GetValue(), 500) << "an integer value steps once per wheel event";
    // The arrow buttons step too.
    YRepeaterButton* up = switcher->GetUpButton();
    ASSERT_NE(up, nullptr);
    Click(YRawInput::Left, g.Centre(up));
    EXPECT_EQ(number.GetValue(), 600);
    Click(YRawInput::Left, g.Centre(switcher->GetDownButton()));
    EXPECT_EQ(number.GetValue(), 500);
    g.Pump();
    // One Up key, two Down keys, one wheel event and two arrow buttons make six changes. The first
    // click, which opened no menu, adds none.
    EXPECT_EQ(notices.count, 6);
}

TEST_F(YControlValueTest, RotatorDragStepsFourPerPixelOrOneWithCtrlAndEscapeRestores)
{
    // A step is 0.1 here. Ten pixels up at four steps each add 4, giving 54; with Ctrl or the
    // middle button it is one step per pixel, giving 51. The modifiers are passed only with the
    // move, so the drag has to read them there and not at the press.
    struct Case {
        uint8_t modifiers;
        double expected;
    } cases[] = {{0, 54.0}, {Y_MODIFIER_CTRL, 51.0}, {Y_MODIFIER_MIDDLE_BUTTON, 51.0}};
    auto value = Number(50);
    auto* rotator = Place(new YRotator(window.get(), "dial", value.get()), 20, 20, 60, 60);
    const YPoint press = At(rotator, 30, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        Button(YRawInput::Left, true, press);
        EXPECT_TRUE(rotator->IsDragging());
        Move({press.x, press.y - 10}, c.modifiers);
        EXPECT_NEAR(value->GetValue(), c.expected, 1e-9);
        // Escape also prepares the next case, as each expected value assumes a start at 50.
        Key(kKeyEscape);
        EXPECT_NEAR(value->GetValue(), 50.0, 1e-9) << "restored to the value at the press";
        Button(YRawInput::Left, false, press);
        EXPECT_FALSE(rotator->IsDragging());
    }
    int cursor = -1;
    YCursor* custom = nullptr;
    rotator->GetCursor(30, 30, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::ArrowUD));
}

TEST_F(YControlValueTest, TrackerCtrlDragHoldsThePointerAtThePressPoint)
{
    auto value = Number(50);
    auto* tracker = Place(new YTracker(window.get(), "fine", value.get()), 20, 20, 200, 24);
    const YPoint press = At(tracker, 60, 12);
    const YBackendRect frame = g.gui.backend->GetGeometry(Native());
    // The pointer is parked elsewhere first, so that finding it at the press point later shows
    // that the drag put it there.
    g.gui.backend->SetPointer(-1, -1);
    Button(YRawInput::Left, true, press, Y_MODIFIER_CTRL);
    EXPECT_DOUBLE_EQ(value->GetValue(), 50) << "a Ctrl press does not jump to the point";
    // Only the vertical distance counts: 10 pixels up add 10 * 0.1 = 1, and the 7 pixels sideways
    // add nothing.
    Move({press.x + 7, press.y - 10}, Y_MODIFIER_CTRL);
    EXPECT_NEAR(value->GetValue(), 51.0, 1e-9);
    // The backend reports the pointer in screen coordinates, while press is relative to the
    // window, so the window's frame position is added.
    EXPECT_EQ(Pointer().x, frame.x + press.x);
    EXPECT_EQ(Pointer().y, frame.y + press.y);
    int cursor = -1;
    YCursor* custom = nullptr;
    tracker->GetCursor(60, 12, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Hollow));
    // The next move counts from the press point again.
    Move({press.x, press.y - 15}, Y_MODIFIER_CTRL);
    // 15 pixels from the press point add 1.5 to 51. Measured from the previous move it would be 5
    // pixels, and the result would be 51.5.
    EXPECT_NEAR(value->GetValue(), 52.5, 1e-9);
    Button(YRawInput::Left, false, press);

    // Where the pointer cannot be moved back, the drag goes on from where the pointer is.
    g.gui.backend->SetWarpFails(true);
    value->SetNormalized(0.5);
    Button(YRawInput::Left, true, press, Y_MODIFIER_CTRL);
    Move({press.x, press.y - 10}, Y_MODIFIER_CTRL);
    Move({press.x, press.y - 15}, Y_MODIFIER_CTRL);
    // Here the second move counts only the 5 pixels since the first: 50 + 1 + 0.5 = 51.5. Counting
    // from the press point again would add the first 10 pixels twice and give 52.5.
    EXPECT_NEAR(value->GetValue(), 51.5, 1e-9);
    Button(YRawInput::Left, false, press);
    g.gui.backend->SetWarpFails(false);
}

TEST_F(YControlValueTest, RightButtonResetsASingleTrackerAndDragsAnIntervalsUpperEnd)
{
    auto value = Number(50);
    value->defaultValue = 25;
    auto* single = Place(new YTracker(window.get(), "single", value.get()), 20, 20, 200, 24);
    Click(YRawInput::Right, At(single, 100, 12));
    EXPECT_DOUBLE_EQ(value->GetValue(), 25);

    auto low = Number(10), high = Number(20);
    auto* interval =
        Place(new YTracker(window.get(), "range", low.get(), false, high.get(), false), 20, 60,
              200, 24);
    YStyle* style = interval->GetStyle();
    ASSERT_NE(style, nullptr);
    Button(YRawInput::Right, true, At(interval, 100, 12));
    // The expected fraction is asked from the style, not computed as 100 / 200, because the track
    // has margins inside the control's width.
    EXPECT_NEAR(high->GetNormalized(), double(style->GetValueFromPosition(interval, 100)), 1e-9);
    // The held button is passed as a modifier, since a move event carries no button of its own.
    Move(At(interval, 140, 12), Y_MODIFIER_RIGHT_BUTTON);
    EXPECT_NEAR(high->GetNormalized(), double(style->GetValueFromPosition(interval, 140)), 1e-9);
    Button(YRawInput::Right, false, At(interval, 140, 12));
    EXPECT_DOUBLE_EQ(low->GetValue(), 10) << "the lower end stays";
    EXPECT_FALSE(interval->IsDragging());
    EXPECT_TRUE(popups.prompts.empty());
}

TEST_F(YControlValueTest, ShiftClicksPromptAndANewPromptCutsOffTheOldOne)
{
    auto low = Number(10), high = Number(20);
    auto* tracker = Place(new YTracker(window.get(), "range", low.get(), false, high.get(), false),
                          20, 20, 200, 24);
    const YPoint point = At(tracker, 40, 12);
    Click(YRawInput::Left, point, Y_MODIFIER_SHIFT);
    ASSERT_EQ(popups.prompts.size(), 1u);
    EXPECT_EQ(popups.prompts[0]->promptText, YString("Enter new value"));
    EXPECT_EQ(popups.prompts[0]->text, low->GetDisplayText());
    EXPECT_TRUE(popups.prompts[0]->withCancel);
    EXPECT_EQ(popups.prompts[0]->owner, tracker);
    EXPECT_DOUBLE_EQ(low->GetValue(), 10) << "a Shift press does not move the value";
    // The handler is copied now because the fake clears its slot when the second prompt replaces
    // this one. Calling the copy later plays the part of an answer that arrives after the prompt
    // was closed.
    YPopupTextPrompt::TextHandler late = popups.prompts[0]->handler;

    Click(YRawInput::Right, point, Y_MODIFIER_SHIFT);
    ASSERT_EQ(popups.prompts.size(), 2u);
    EXPECT_EQ(popups.prompts[0], nullptr) << "the first prompt was closed";
    EXPECT_EQ(popups.prompts[1]->promptText, YString("Enter new maximum value"));
    late("15");
    EXPECT_DOUBLE_EQ(low->GetValue(), 10) << "a late answer of the old prompt is ignored";

    // 42 stays above the lower end at 10, so the ends are not swapped and the typed number can be
    // read from high.
    popups.prompts[1]->handler("42");
    g.Pump();
    EXPECT_DOUBLE_EQ(high->GetValue(), 42);
    EXPECT_EQ(notices.count, 1);

    // The dials prompt on Shift-click too; the knob also on its label area.
    auto value = Number(5);
    auto* rotator = Place(new YRotator(window.get(), "dial", value.get()), 20, 60, 40, 40);
    Click(YRawInput::Left, At(rotator, 20, 20), Y_MODIFIER_SHIFT);
    ASSERT_EQ(popups.prompts.size(), 3u);
    EXPECT_EQ(popups.prompts[2]->promptText, YString("Enter new value"));
    auto* knob = Place(new YKnob(window.get(), "knob", value.get()), 100, 60, 120, 40);
    // No Shift is passed here: x = 80 lies on the label, where a plain click is enough to prompt,
    // while x = 20 below lies on the dial.
    Click(YRawInput::Left, At(knob, 80, 20));
    ASSERT_EQ(popups.prompts.size(), 4u);
    Click(YRawInput::Left, At(knob, 20, 20));
    EXPECT_EQ(popups.prompts.size(), 4u) << "a plain click on the dial drags";

    // Typed entry switched off: Shift-click drags instead.
    tracker->SetTypedEntry(false);
    Click(YRawInput::Left, point, Y_MODIFIER_SHIFT);
    EXPECT_EQ(popups.prompts.size(), 4u);
}

TEST_F(YControlValueTest, KeysMoveTheValueAndBackspaceRestoresDuringADrag)
{
    auto value = Number(50);
    auto* tracker = Place(new YTracker(window.get(), "keys", value.get()), 20, 20, 200, 24);
    tracker->SetFocus();
    // The cases build on each other, so their order matters: Home gives 0, Right and Up add 0.1
    // each, End gives 100, and Left and Down take 0.1 off each.
    struct Case {
        int key;
        double expected;
    } cases[] = {{kKeyHome, 0},   {kKeyRight, 0.1}, {kKeyUp, 0.2},     {kKeyEnd, 100},
                 {kKeyLeft, 99.9}, {kKeyDown, 99.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Key(c.key);
        EXPECT_NEAR(value->GetValue(), c.expected, 1e-9);
    }
    g.Pump();
    EXPECT_EQ(notices.count, 6);

    // An absolute drag moves the value; Backspace brings back the value from the press.
    const double before = value->GetValue();
    // Without Ctrl the press itself moves the value to the point, so no move event is needed. x =
    // 30 lies near the left end, far from the 99.8 left by the keys.
    Button(YRawInput::Left, true, At(tracker, 30, 12));
    EXPECT_NE(value->GetValue(), before);
    Key(kKeyBackspace);
    EXPECT_NEAR(value->GetValue(), before, 1e-9);
    Button(YRawInput::Left, false, At(tracker, 30, 12));
    // Outside a drag Backspace is not the tracker's.
    Key(kKeyBackspace);
    EXPECT_NEAR(value->GetValue(), before, 1e-9);
}

TEST_F(YControlValueTest, PressPositionsFollowTheStyleFractionEvenOnANarrowTracker)
{
    auto value = Number(50);
    struct Case {
        int width;
        int x;
        // These bounds apply to the fraction the style reports. The click is then compared with
        // that exact fraction, so drawing and input have to agree.
        double low, high;  // the expected normalized value
    } cases[] = {
        {200, 0, 0, 0},        // at the left margin and before it
        {200, 199, 1, 1},      // at the right end
        {200, 60, 0.05, 0.6},  // somewhere inside
        {2, 1, 0, 0},          // no wider than the track's margins: the start, no division
        {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.x);
        auto* tracker = Place(new YTracker(window.get(), "t", value.get()), 20, 20, c.width, 24);
        tracker->SetDecoration(false);
        // Starting from the middle makes sure that a result of 0 or 1 comes from the press and is
        // not left over from the case before.
        value->SetNormalized(0.5);
        const double fraction = double(tracker->GetStyle()->GetValueFromPosition(tracker, c.x));
        EXPECT_GE(fraction, c.low);
        EXPECT_LE(fraction, c.high);
        Button(YRawInput::Left, true, At(tracker, c.x, 12));
        Button(YRawInput::Left, false, At(tracker, c.x, 12));
        EXPECT_NEAR(value->GetNormalized(), fraction, 1e-9);
        // The next case places its tracker at the same position, so this one is removed to keep it
        // from taking the press.
        delete tracker;
    }
}

TEST_F(YControlValueTest, IntervalStateRoundTripsAndLoadingCallsTheClosedCallback)
{
    auto low = Number(12.5), high = Number(80);
    auto* tracker = Place(new YTracker(window.get(), "range", low.get(), false, high.get(), false),
                          20, 20, 200, 24);
    YXMLItem state;
    state.name = "range";
    EXPECT_TRUE(tracker->SaveState(state));
    // The upper end is stored in a sub-item of its own; without it, loading could bring back only
    // the lower end.
    ASSERT_NE(state.FindSubItem("MaxValue"), nullptr);

    // Both ends are moved away from the saved 12.5 and 80, so the checks after loading cannot pass
    // on unchanged values.
    low->SetNormalized(0.9);
    high->SetNormalized(0.95);
    SenderNotices closed;
    tracker->GetClosedEvent().Connect(&closed, &SenderNotices::On);
    tracker->LoadState(state);
    EXPECT_DOUBLE_EQ(low->GetValue(), 12.5);
    EXPECT_DOUBLE_EQ(high->GetValue(), 80);
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(closed.sender, tracker);
    EXPECT_EQ(tracker->GetContent().GetText(),
              low->GetDisplayText() + " .. " + high->GetDisplayText());
}

TEST(YControlValueXml, ElementsMakeValueControlsOwningTheirValues)
{
    YControlsGui g;
    auto window = g.MakeWindow();
    YXMLItem root;
    root.name = "window";
    // The returned pointers are used after more items were added to root, tracker even at the end
    // of the test, so AddSubItem has to leave earlier items where they are.
    YXMLItem* tracker = root.AddSubItem("tracker");
    tracker->SetAttribute("id", "range");
    YXMLItem* value = tracker->AddSubItem("value");
    value->SetAttribute("type", "double");
    value->SetAttribute("value", "60");
    YXMLItem* maximum = tracker->AddSubItem("maxvalue");
    maximum->SetAttribute("type", "double");
    maximum->SetAttribute("value", "30");
    root.AddSubItem("switcher")->SetAttribute("id", "empty");
    YXMLItem* knob = root.AddSubItem("knob");
    knob->SetAttribute("id", "knob");
    knob->AddSubItem("value")->SetAttribute("type", "nosuchtype");
    root.AddSubItem("rotator")->SetAttribute("id", "dial");
    YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);

    auto* range = dynamic_cast<YTracker*>(YHeadlessFixture::Find(window.get(), "range"));
    ASSERT_NE(range, nullptr);
    ASSERT_NE(range->GetValue(), nullptr);
    ASSERT_NE(range->GetMaximumValue(), nullptr);
    // The element gives 60 as value and 30 as maximum; loading swaps them as the constructor does,
    // so the first value reads 30.
    EXPECT_EQ(range->GetValue()->GetText(), YString("30.000000")) << "ordered on loading";
    EXPECT_EQ(range->GetControlType(), YControlType::Tracker);
    auto* empty = dynamic_cast<YSwitcher*>(YHeadlessFixture::Find(window.get(), "empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetValue(), nullptr);
    auto* dial = dynamic_cast<YKnob*>(YHeadlessFixture::Find(window.get(), "knob"));
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->GetValue(), nullptr) << "an unknown type leaves no value";
    EXPECT_NE(dynamic_cast<YRotator*>(YHeadlessFixture::Find(window.get(), "dial")), nullptr);

    // Loading again replaces the owned values (the sanitizer build sees a leak or a double free).
    range->LoadFromXml(*tracker);
    ASSERT_NE(range->GetValue(), nullptr);
}

} // namespace
