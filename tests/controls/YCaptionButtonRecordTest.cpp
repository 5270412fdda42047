// Caption-button records of a window drawn with the default style: the caption bar makes real
// buttons from them, a click stores the switch state in the record and raises its item event.
#include "controls/YButton.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "ui/YCaptionButton.h"

#include <gtest/gtest.h>

namespace {

// Follows a click from the button in the caption bar to the record behind it and on into the
// window's saved state. Items counts the item events and keeps the record that came with the last
// one. Both records are added before the window is shown, and the buttons made from them are then
// found by name.
struct Items : YEventTarget {
    static void On(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params)
    {
        auto* self = static_cast<Items*>(target);
        self->count++;
        self->last = params->item;
    }
    int count = 0;
    YCaptionButton* last = nullptr;
};

TEST(YCaptionButtonRecord, CaptionBarBuildsButtonsThatSwitchTheRecord)
{
    YControlsGui g;
    auto window = g.MakeWindow(320, 200);
    window->SetCaptionType(YCaptionType::Normal);
    auto* pin = new YCaptionButton;
    pin->SetFlag(YCaptionButton::Switchable, true);
    pin->SetStateKey("pin");
    pin->SetHelp("Keeps the window on top.");
    auto* plain = new YCaptionButton;
    Items items;
    pin->GetItemEvent().Connect(&items, &Items::On);
    window->AddCaptionButton(pin);
    window->AddCaptionButton(plain);
    g.Show(window.get());

    // The number in the name follows the order of adding, so Button0 belongs to pin. The cast
    // gives null both for a missing control and for one that is no YButton.
    auto* button = dynamic_cast<YButton*>(YHeadlessFixture::Find(window.get(), "Button0"));
    ASSERT_NE(button, nullptr) << "the registered factory makes real buttons";
    ASSERT_NE(dynamic_cast<YButton*>(YHeadlessFixture::Find(window.get(), "Button1")), nullptr);
    EXPECT_EQ(button->GetControlType(), YControlType::CaptionButton);
    EXPECT_TRUE(button->IsSwitchable());
    EXPECT_EQ(button->GetHelp(), YString("Keeps the window on top."));

    g.Click(window.get(), g.Centre(button));
    EXPECT_EQ(pin->GetState(), 1);
    EXPECT_TRUE(button->IsSwitched());
    EXPECT_EQ(items.count, 1);
    EXPECT_EQ(items.last, pin);

    YXMLItem state;
    window->SaveState(state);
    // The record's state key, "pin", is the attribute name under which its state of 1 is stored.
    EXPECT_EQ(state.GetAttribute("pin", ""), YString("1"));

    g.Click(window.get(), g.Centre(button));
    EXPECT_EQ(pin->GetState(), 0);
    EXPECT_EQ(items.count, 2);
}

}  // namespace
