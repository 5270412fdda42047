// Check boxes: clamping, cycles, keys, the style's shape, binding, groups, state images and
// saved state, on a shown headless window with the default style.
#include "controls/YCheckBox.h"
#include "core/YException.h"
#include "core/YSystemEvent.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestNotices.h"

#include <gtest/gtest.h>

namespace {

// Checks check boxes by clicking them, sending them events and loading stored state, then reading
// back the state, the bound byte or the repaint mark. Each test builds its boxes with AddBox and
// binds, groups or configures them as needed. Clicks go through the window, while Event builds
// input that a test hands to a box directly to see whether it is consumed. ClearDirty and Dirty
// work as a pair around a call, to tell whether that call asked for a repaint.
class YCheckBoxTest : public testing::Test {
protected:
    // The new box is already among the window's children when its position is worked out, hence
    // the minus one: as the only child it sits at y 20, as the second at 50. Boxes 24 high at
    // steps of 30 do not overlap, so a click at a centre reaches one box.
    YCheckBox* AddBox(const char* name, uint8_t* state = nullptr, int value = 0)
    {
        auto* box = new YCheckBox(window.get(), name, YContentDataRef(YString(name), uint8_t(24)),
                                  state, value);
        box->SetPosition({20, 20 + 30 * int(window->GetChildren().GetCount() - 1)});
        box->SetSize(120, 24);
        return box;
    }
    // Aims at the centre of the box as it is laid out now; a test that wants a miss moves the
    // coordinates afterwards.
    YSystemEvent Event(YControl* box, int kind, int key = 0)
    {
        YSystemEvent event{};
        event.kind = kind;
        event.key = key;
        YPoint at = g.Centre(box);
        event.x = at.x;
        event.y = at.y;
        return event;
    }
    // Clears the repaint marks of the boxes.
    void ClearDirty(std::initializer_list<YControl*> boxes)
    {
        std::lock_guard<std::mutex> lock(window->GetPaintLock());
        for (YControl* box : boxes)
            box->SetPendingPaint(YRect{}, false);
    }
    bool Dirty(YControl* box)
    {
        // The mark is read under the same lock that ClearDirty holds while writing it.
        std::lock_guard<std::mutex> lock(window->GetPaintLock());
        return box->IsDirty();
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow(300, 300);
};

TEST_F(YCheckBoxTest, ConstructorClampsTheStateItIsGiven)
{
    // Values are held to 0 to 2. A bound byte is read as signed: 0xFF is -1 and 0x80 is -128, so
    // both give 0. The int 0xFF alone would have been clamped to 2, which shows that the byte
    // decides.
    struct Case {
        bool bound;
        int given;
        uint8_t expected;
    } cases[] = {
        {true, 7, 2}, {true, 0xFF, 0}, {true, 0x80, 0}, {true, 1, 1},
        {false, 7, 2}, {false, -1, 0}, {false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bound << " " << c.given);
        uint8_t byte = uint8_t(c.given);
        YCheckBox box(window.get(), "", YContentDataRef("x", 24), c.bound ? &byte : nullptr,
                      c.given);
        EXPECT_EQ(box.GetCheck(), c.expected);
        if (c.bound) {
            EXPECT_EQ(byte, c.expected) << "written back";
        }
        YXMLItem state;
        // The item has content but no "check" entry, so LoadState has to fall back on the default
        // state.
        state.SetAttribute("other", "1");
        box.LoadState(state);
        EXPECT_EQ(box.GetCheck(), c.expected) << "the default state is the clamped one";
    }
}

TEST_F(YCheckBoxTest, ClicksAndEnterCycleTheState)
{
    YCheckBox* plain = AddBox("plain");
    YCheckBox* three = AddBox("three");
    three->SetThreeState(true);
    YTestNotices notices;
    plain->GetNotifyEvent().Connect(&notices, &YTestNotices::On);
    g.Show(window.get());

    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        g.Click(window.get(), g.Centre(plain));
        seen.push_back(plain->GetCheck());
    }
    // A box with two states alternates between 0 and 1; the one with three, below, goes on to 2
    // before it returns to 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(notices.count, 3);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        g.Click(window.get(), g.Centre(three));
        seen.push_back(three->GetCheck());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));

    // A plain box holding 2 from outside goes to 0.
    uint8_t outside = 2;
    // From here on the box works on this byte, so the checks below read the variable instead of
    // asking the box.
    plain->SetCheck(&outside);
    g.Click(window.get(), g.Centre(plain));
    EXPECT_EQ(outside, 0);

    // Enter toggles on the press; the release is taken without effect.
    plain->SetFocus();
    YSystemEvent down = Event(plain, YSystemEvent::KeyDown, 13);
    YSystemEvent up = Event(plain, YSystemEvent::KeyUp, 13);
    EXPECT_TRUE(plain->ProcessEvent(down));
    EXPECT_EQ(outside, 1);
    EXPECT_TRUE(plain->ProcessEvent(up));
    EXPECT_EQ(outside, 1);

    // A press outside the style's shape is consumed and changes nothing.
    YSystemEvent away = Event(plain, YSystemEvent::LeftDown);
    // Well outside the window, which is 300 wide. The event still counts as handled, but the byte
    // stays at 1.
    away.x += 1000;
    EXPECT_TRUE(plain->ProcessEvent(away));
    EXPECT_EQ(outside, 1);
}

TEST_F(YCheckBoxTest, BoundByteIsShownAndChanged)
{
    uint8_t setting = 1;
    YCheckBox* box = AddBox("box", &setting);
    g.Show(window.get());
    EXPECT_EQ(box->GetCheck(), 1);
    g.Click(window.get(), g.Centre(box));
    EXPECT_EQ(setting, 0);
    // The click above left a repaint mark; it has to go before the calls that should leave none.
    ClearDirty({box});
    box->SetCheck(&setting);
    EXPECT_FALSE(Dirty(box)) << "rebinding the same byte does nothing";
    // The byte is 0 since the click, so this writes the value it already has.
    box->SetCheck(0);
    EXPECT_FALSE(Dirty(box)) << "writing the same value does nothing";

    // Unbound, the box shows its own state again and leaves the caller's byte alone.
    setting = 1;
    // The cast selects the overload that binds a byte; a plain 0, as above, sets the value.
    box->SetCheck(static_cast<uint8_t*>(nullptr));
    EXPECT_TRUE(Dirty(box));
    EXPECT_EQ(box->GetCheck(), 0);
    box->Toggle();
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_EQ(setting, 1);
    setting = 0;
    EXPECT_EQ(box->GetCheck(), 1);
}

TEST_F(YCheckBoxTest, GroupKeepsOneBoxOnAndRepaintsEachChangedBoxOnce)
{
    // Two boxes start on, which a group does not allow: the one added first keeps its state and
    // the second is switched off as it joins.
    YCheckBox* first = AddBox("first", nullptr, 1);
    YCheckBox* second = AddBox("second", nullptr, 1);
    YCheckBox* third = AddBox("third");
    // Held by pointer so that the group can be destroyed below while its boxes still live.
    auto group = std::make_unique<YCheckBoxGroup>();
    group->Add(first);
    group->Add(second);
    group->Add(third);
    EXPECT_EQ(first->GetCheck(), 1);
    EXPECT_EQ(second->GetCheck(), 0) << "forced off by the selected member";
    EXPECT_TRUE(first->IsRadioButton());
    g.Show(window.get());

    ClearDirty({first, second, third});
    g.Click(window.get(), g.Centre(third));
    EXPECT_EQ(first->GetCheck(), 0);
    EXPECT_EQ(second->GetCheck(), 0);
    EXPECT_EQ(third->GetCheck(), 1);
    EXPECT_EQ(group->GetSelected(), third);
    g.Click(window.get(), g.Centre(third));
    EXPECT_EQ(third->GetCheck(), 1) << "clicking the box that is on leaves it on";

    // Repaints: taken straight from the calls, before any paint pass clears them.
    ClearDirty({first, second, third});
    // The third box was on, so this changes the first and the third. The second was off and stays
    // off, and must not be repainted.
    first->Toggle();
    EXPECT_TRUE(Dirty(first));
    EXPECT_FALSE(Dirty(second));
    EXPECT_TRUE(Dirty(third));

    // A destroyed box leaves its group; a destroyed group lets go of its boxes.
    delete second;
    EXPECT_EQ(group->GetMembers().GetCount(), 2);
    group.reset();
    EXPECT_EQ(first->GetGroup(), nullptr);
    EXPECT_FALSE(first->IsRadioButton());
}

TEST_F(YCheckBoxTest, StateImagesAndTheirErrors)
{
    YCheckBox* box = AddBox("box");
    YBitmap* marker = reinterpret_cast<YBitmap*>(box);  // never drawn: only handed back
    box->SetStateImage(2, marker, 77);
    uint8_t alpha = 0;
    EXPECT_EQ(box->GetStateImage(2, alpha), marker);
    EXPECT_EQ(alpha, 77);
    // A state without an image gives null and also resets the alpha to 255, so the 77 from the
    // call before does not linger.
    EXPECT_EQ(box->GetStateImage(0, alpha), nullptr);
    EXPECT_EQ(alpha, 255);
    // The nearest values on either side of the valid states 0 to 2. If the call does not throw,
    // the next line records a failure.
    for (int state : {3, -1}) {
        try {
            box->GetStateImage(state, alpha);
            ADD_FAILURE() << state;
        } catch (const YException& e) {
            EXPECT_EQ(e.message, YString("Invalid checkbox state to get image to."));
            EXPECT_EQ(e.code, 0);
        }
    }
    // The pointer does not lead to a real bitmap, so it is taken out before anything could use it.
    box->SetStateImage(2, nullptr, 255);
}

TEST_F(YCheckBoxTest, XmlAndSavedState)
{
    YCheckBox* box = AddBox("box");
    YXMLItem description;
    description.SetAttribute("threestate", "1");
    description.SetAttribute("default", "5");
    description.SetAttribute("check", "2");
    box->LoadFromXml(description);
    EXPECT_TRUE(box->IsThreeState());
    EXPECT_EQ(box->GetCheck(), 1) << "a grayed state cannot come from a description";

    // Stored numbers are clamped, not refused: "3" loads as 2 and is saved again as "2", while
    // "-1" loads as 0.
    struct Case {
        const char* stored;
        uint8_t loaded;
    } cases[] = {{"2", 2}, {"3", 2}, {"-1", 0}, {"0", 0}, {"1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        YXMLItem state;
        state.SetAttribute("check", c.stored);
        box->LoadState(state);
        EXPECT_EQ(box->GetCheck(), c.loaded);
        YXMLItem saved;
        EXPECT_TRUE(box->SaveState(saved));
        EXPECT_EQ(saved.GetAttribute("check", ""), YString::FromInt(c.loaded));
    }
    // No key stored: the default state ("default" 5 means on).
    YXMLItem empty;
    box->LoadState(empty);
    EXPECT_EQ(box->GetCheck(), 1);
    // A two-state box takes a stored grayed state too.
    YCheckBox* plain = AddBox("plain");
    YXMLItem grayed;
    grayed.SetAttribute("check", "2");
    plain->LoadState(grayed);
    EXPECT_EQ(plain->GetCheck(), 2);
    g.Show(window.get());  // paints every state without throwing
}

}  // namespace
