// The caption panel of the textured style: which standard buttons a control shows and in which
// order, the descriptors' buttons with their gaps, tags and handlers, the caption double click,
// what the descriptors' buttons show, and the removal of the panel; on a recording button made
// through the style's factory.
#include "tests/support/YFakeCaptionButton.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"
#include "tests/support/YTexturedStyleFixture.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using T = YControlType;
using Instance = YTexturedStyle::ControlCaptionInstance;

using FakeButton = YFakeCaptionButton;

// Prepares windows with a textured style and examines the caption panel that results: which child
// buttons are visible, where they lie and what is connected to them. A test sets the window's
// bits, flags and descriptors first, then calls PrepareControl, which builds the panel or brings
// an existing one up to date. Buttons are found by name, and their positions count only after the
// panel's layout has run. Clicks are raised directly on the events, without a mouse, and this
// recorder collects the items that the descriptors report.
struct ItemRecorder : YEventTarget {
    static void OnItem(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params)
    {
        // Connect gets the recorder as the target and passes it back here, so the cast holds as
        // long as a recorder is what was connected.
        auto* self = static_cast<ItemRecorder*>(target);
        self->items.push_back(params->item);
    }
    std::vector<YCaptionButton*> items;
};

class YCaptionButtonsTest : public testing::Test {
protected:
    YCaptionButtonsTest()
    {
        // The style is ready before each test body starts. A test that edits the definition
        // afterwards has to repeat both steps, or the style goes on using the old values.
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }

    // The window comes back unprepared and without a panel, so that a test can still add
    // descriptors or change flags. In bits, 4 stands for Minimize, 8 for Help, and 15 covers all
    // the standard buttons. The caller owns the window and must drop it before the style goes.
    std::unique_ptr<YControl> MakeWindow(uint8_t bits, bool resizable = true)
    {
        auto window = std::make_unique<YControl>(nullptr, "w");
        window->SetOwnStyle(&style);
        window->SetControlType(T::Window);
        window->SetCaptionType(YCaptionType::Normal);
        window->SetShowHelp(bits);
        window->SetFlag(YControlFlag::ResizableH, resizable);
        window->SetFlag(YControlFlag::ResizableV, resizable);
        window->SetSizeField({200, 100});
        return window;
    }
    static YControl* Panel(YControl& control)
    {
        // A null result means that the control has no caption instance. A hidden panel is still
        // returned, so its visibility has to be checked separately.
        Instance* instance = YTexturedStyle::FindCaptionInstance(&control);
        return instance ? instance->panel : nullptr;
    }
    // The names of the panel's visible buttons, left to right, after its layout.
    static std::string Shown(YControl& control)
    {
        YControl* panel = Panel(control);
        // Kept apart from the empty string, which means a panel with no visible button, as with
        // bits 0.
        if (!panel)
            return "(no panel)";
        panel->ComputeLayout();
        std::vector<YControl*> shown;
        for (YControl* child : panel->GetChildren())
            if (child->GetFlag(YControlFlag::Visible))
                shown.push_back(child);
        // The children may be in another order than on the screen, so they are sorted by their
        // left edge, which the layout above has just set.
        std::sort(shown.begin(), shown.end(), [](YControl* a, YControl* b) {
            return a->GetPosition().x < b->GetPosition().x;
        });
        std::string names;
        for (YControl* button : shown)
            names += (names.empty() ? "" : " ") + YTestUtf8(button->GetName());
        return names;
    }
    // Finds hidden buttons as well as visible ones and gives null for an unknown name. The control
    // must already have a panel.
    static YControl* Button(YControl& control, const char* name)
    {
        for (YControl* child : Panel(control)->GetChildren())
            if (child->GetName() == YString(name))
                return child;
        return nullptr;
    }

    // Declared first, so it is in place before the style is initialized and outlives the style and
    // its definition.
    YFakeCaptionButtonFactory factory;
    YTestSandbox sandbox;
    YTexturedDefinitionFixture definition;
    YTexturedStyleTestStyle style;
};

}  // namespace

TEST_F(YCaptionButtonsTest, StandardButtonsFollowTheBitsAndTheWindow)
{
    struct Row {
        const char* name;
        uint8_t bits;
        bool resizable, collapsable, collapsed, useParentHelp;
        const char* shown;
    };
    // Each row changes one thing against the first, apart from the collapsed one, which also needs
    // Collapsable. Bits alone do not decide: a fixed size or a collapsed window takes Maximize
    // away although its bit is set, and UseParentHelp takes Help away.
    const Row rows[] = {
        {"all bits", 15, true, false, false, false, "Help Minimize Maximize Close"},
        {"bits 0, as message boxes", 0, true, false, false, false, ""},
        {"bits 4", 4, true, false, false, false, "Minimize"},
        {"fixed size: no Maximize", 15, false, false, false, false, "Help Minimize Close"},
        {"collapsable", 15, true, true, false, false, "Help Collapse Minimize Maximize Close"},
        {"collapsed: no Maximize", 15, true, true, true, false, "Help Collapse Minimize Close"},
        {"help of the parent", 15, true, false, false, true, "Minimize Maximize Close"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto window = MakeWindow(row.bits, row.resizable);
        window->SetFlag(YControlFlag::Collapsable, row.collapsable);
        window->SetFlag(YControlFlag::Collapsed, row.collapsed);
        window->SetFlag(YControlFlag::UseParentHelp, row.useParentHelp);
        style.PrepareControl(window.get());
        EXPECT_EQ(Shown(*window), row.shown);
        YControl* panel = Panel(*window);
        // This holds for the row with bits 0 too: a panel without visible buttons is itself still
        // visible.
        EXPECT_TRUE(panel->GetFlag(YControlFlag::Visible));
        EXPECT_TRUE(panel->GetFlag(YControlFlag::OverlayControl));
        EXPECT_FALSE(panel->GetFlag(YControlFlag::EnableSaveState));
    }

    // Icons and handlers: Close closes on either click; the Help button's right click is free.
    auto window = MakeWindow(15);
    style.PrepareControl(window.get());
    auto* close = dynamic_cast<FakeButton*>(Button(*window, "Close"));
    // The cast gives null unless the button came from the recording factory, and the assertion
    // stops the test before the pointer is used.
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->icon, int(YStdIcon::Close));
    EXPECT_EQ(close->GetControlType(), T::CaptionButton);
    EXPECT_FALSE(close->GetFlag(YControlFlag::TabStop));
    EXPECT_FALSE(close->GetFlag(YControlFlag::HelpOption1)) << "no parts help of its own";
    EXPECT_EQ(close->GetClickEvent(YControl::Click).GetHandlerCount(), 1);
    EXPECT_EQ(close->GetClickEvent(YControl::RightClick).GetHandlerCount(), 1);
    EXPECT_EQ(Button(*window, "Help")->GetClickEvent(YControl::Click).GetHandlerCount(), 1);
    auto* maximize = dynamic_cast<FakeButton*>(Button(*window, "Maximize"));
    EXPECT_TRUE(maximize->switchable);
    EXPECT_FALSE(maximize->switched) << "no window system: not maximized";

    // Buttons are kept between rebuilds: a cleared bit hides, a set one shows the same button.
    window->SetShowHelp(4);
    style.PrepareControl(window.get());
    EXPECT_EQ(Shown(*window), "Minimize");
    // Close is hidden now but still a child of the panel, so the lookup finds it. The handler
    // count then shows that a second PrepareControl did not connect it again.
    EXPECT_EQ(Button(*window, "Close"), close);
    EXPECT_EQ(close->GetClickEvent(YControl::Click).GetHandlerCount(), 1) << "connected once";
}

TEST_F(YCaptionButtonsTest, PanelSitsOverTheBarAndFollowsTheCollapsedWidth)
{
    YXMLItem* caption = definition.Element("window")->FindSubItem("normalcaption");
    caption->SetAttribute("contentleftborder", "3");
    caption->SetAttribute("contentrightborder", "5");
    caption->SetAttribute("contenttopborder", "2");
    caption->SetAttribute("contentbottomborder", "1");
    // The fixture loaded the definition before these borders were added, so it has to be loaded
    // and initialized again.
    definition.LoadInto(style);
    style.Initialize(nullptr);
    auto window = MakeWindow(15);
    style.PrepareControl(window.get());
    YControl* panel = Panel(*window);
    EXPECT_EQ(panel->GetPosition(), (YPoint{3, 2}));
    // The borders are taken off the bar on both sides: 200 - (3 + 5) = 192 wide and 16 - (2 + 1) =
    // 13 high, starting at the left and top borders.
    EXPECT_EQ(panel->GetSize(), (YSize{200 - 8, 16 - 3}));

    window->SetFlag(YControlFlag::Collapsable, true);
    window->SetFlag(YControlFlag::Collapsed, true);
    window->SetCollapsedSize({120, 20});
    style.PrepareControl(window.get());
    // The width now comes from the collapsed size and no longer from the 200 of the window: 120 -
    // 8 = 112.
    EXPECT_EQ(panel->GetSize().width, 120 - 8);

    // Without a caption the panel is hidden, and it comes back with one.
    window->SetCaptionType(YCaptionType::None);
    style.PrepareControl(window.get());
    EXPECT_FALSE(panel->GetFlag(YControlFlag::Visible));
    window->SetCaptionType(YCaptionType::Small);
    style.PrepareControl(window.get());
    // The same pointer shows that the panel was only hidden in between, not deleted and made
    // again.
    EXPECT_EQ(Panel(*window), panel);
    EXPECT_TRUE(panel->GetFlag(YControlFlag::Visible));

    // A type without caption bars gets no panel at all.
    auto button = std::make_unique<YControl>(nullptr, "b");
    button->SetOwnStyle(&style);
    button->SetControlType(T::Button);
    button->SetCaptionType(YCaptionType::Normal);
    style.PrepareControl(button.get());
    EXPECT_EQ(Panel(*button), nullptr);
}

TEST_F(YCaptionButtonsTest, CaptionedPanelInAWindowShowsOnlyCollapseAndHelp)
{
    auto window = MakeWindow(15);
    auto* inner = new YControl(window.get(), "inner");
    inner->SetControlType(T::Panel);
    inner->SetCaptionType(YCaptionType::Normal);
    inner->SetSizeField({150, 60});
    inner->SetFlag(YControlFlag::Collapsable, true);
    style.PrepareControl(inner);
    EXPECT_EQ(Shown(*inner), "Help Collapse");

    // A double click on its bar collapses it, another opens it again.
    YOnClickParams click;
    // The event is raised by hand, so the parameters must name the panel as the clicked control.
    // The flag changes within the call, with no PrepareControl between the two clicks.
    click.control = Panel(*inner);
    Panel(*inner)->GetClickEvent(YControl::DoubleClick).Call(click);
    EXPECT_TRUE(inner->GetFlag(YControlFlag::Collapsed));
    Panel(*inner)->GetClickEvent(YControl::DoubleClick).Call(click);
    EXPECT_FALSE(inner->GetFlag(YControlFlag::Collapsed));
}

TEST_F(YCaptionButtonsTest, DescriptorsBecomeButtonsLeftOfHelpWithTheirGaps)
{
    auto window = MakeWindow(8);  // Help only
    for (int i = 0; i < 3; ++i) {
        auto* descriptor = new YCaptionButton;
        descriptor->SetHelp(YString::Format("help %d", i));
        // Only the middle descriptor is separated, which leaves an ordinary gap on its left to
        // compare with the one on its right.
        descriptor->SetFlag(YCaptionButton::Separated, i == 1);
        window->AddCaptionButton(descriptor);
    }
    style.PrepareControl(window.get());
    EXPECT_EQ(Shown(*window), "Button0 Button1 Button2 Help");
    YControl* b0 = Button(*window, "Button0");
    YControl* b1 = Button(*window, "Button1");
    YControl* b2 = Button(*window, "Button2");
    YControl* help = Button(*window, "Help");
    // The free space between two neighbours, from the right edge of one to the left edge of the
    // next. It relies on the layout that Shown ran above.
    auto gapAfter = [](YControl* left, YControl* right) {
        return right->GetPosition().x - (left->GetPosition().x + left->GetSize().width);
    };
    // The extra 8 lies to the right of the separated button. The gap on its left and the one
    // before Help stay equal.
    EXPECT_EQ(gapAfter(b1, b2) - gapAfter(b0, b1), 8) << "descriptor 1 is separated";
    EXPECT_EQ(gapAfter(b2, help), gapAfter(b0, b1));
    EXPECT_EQ(b1->GetHelp(), YString("help 1"));
    const YList<YCaptionButton*>& descriptors = window->GetCaptionButtons();
    for (int i = 0; i < 3; ++i) {
        YControl* button = Button(*window, ("Button" + std::to_string(i)).c_str());
        auto& slots = button->GetTaggedSlots();
        const int at = slots.Find(YTexturedStyle::kCaptionButtonInfoTag);
        // A negative index means that the tag is missing, so the slot must not be read before this
        // check.
        ASSERT_GE(at, 0);
        EXPECT_EQ(slots[at].slot.Get(), descriptors[i]);
        // The link back is borrowed: the descriptor belongs to the window, and a button that goes
        // away must not delete it.
        EXPECT_EQ(slots[at].slot.GetKind(), YObjectSlot::kBorrowed);
    }

    // Hidden, a descriptor keeps a hidden button, and its back-link is set again every rebuild.
    descriptors[0]->SetFlag(YCaptionButton::Visible, false);
    auto& slots = b0->GetTaggedSlots();
    // Emptied by hand, so the link can only be there afterwards if PrepareControl set it again,
    // even for a button whose descriptor is now hidden.
    slots[slots.Find(YTexturedStyle::kCaptionButtonInfoTag)].Free();
    style.PrepareControl(window.get());
    EXPECT_EQ(Shown(*window), "Button1 Button2 Help");
    EXPECT_EQ(Button(*window, "Button0"), b0);
    EXPECT_GE(b0->GetTaggedSlots().Find(YTexturedStyle::kCaptionButtonInfoTag), 0);

    // Removing the caption deletes the descriptors' buttons and the panel; the window and its
    // descriptors are then destroyed without touching them again.
    style.RemoveCaption(window.get());
    // The panel was the window's only child and its buttons were the panel's, so b0 and the other
    // button pointers must not be used from here on.
    EXPECT_EQ(window->GetChildren().GetCount(), 0);
    // The tag on the descriptor's side is gone as well, so the descriptor, which lives on, keeps
    // no link to a deleted button.
    EXPECT_LT(descriptors[0]->GetTaggedSlots().Find(YTexturedStyle::SpecialCaptionButtonTag::kTag), 0);
}

TEST_F(YCaptionButtonsTest, ADescriptorsButtonSizeIsScaledOnce)
{
    // Reloads the style with the given factor and returns the minimal size of one descriptor's
    // button. The button's field stays in style units, and the factor is applied when the minimal
    // size is computed.
    auto minimalAt = [&](const char* resize) {
        definition.definition.SetAttribute("ResizeX", resize);
        definition.definition.SetAttribute("ResizeY", resize);
        definition.LoadInto(style);
        style.Initialize(nullptr);
        auto window = MakeWindow(0);
        auto* descriptor = new YCaptionButton;
        descriptor->SetButtonSize({60, 30});
        window->AddCaptionButton(descriptor);
        style.PrepareControl(window.get());
        YControl* button = Button(*window, "Button0");
        EXPECT_EQ(button->GetMinimalClientSizeField(), (YSize{60, 30})) << "in style units";
        button->ComputeMinimalSize();
        return button->GetMinimalSizeField();
    };
    // The caption button has no frame in the test definition, and its other minimums are
    // smaller, so the size is the scaled client size alone.
    EXPECT_EQ(minimalAt("1"), (YSize{60, 30}));
    // Twice 60 x 30. Scaling already on the way from the descriptor to the button would make it
    // 240 x 120.
    EXPECT_EQ(minimalAt("2"), (YSize{120, 60}));
}

TEST_F(YCaptionButtonsTest, SeparatedFirstButtonGetsNoGap)
{
    auto window = MakeWindow(0);
    auto* descriptor = new YCaptionButton;
    // The gap of a separated button goes on its right side, and here nothing follows on the right.
    descriptor->SetFlag(YCaptionButton::Separated, true);
    window->AddCaptionButton(descriptor);
    style.PrepareControl(window.get());
    EXPECT_EQ(Shown(*window), "Button0");
    YControl* panel = Panel(*window);
    YControl* button = Button(*window, "Button0");
    // The layout's right edge is the last column inside, hence the 1 added to compare it with x +
    // width. With a right edge of 191 and a border of 2, the button ends at 190.
    EXPECT_EQ(button->GetPosition().x + button->GetSize().width,
              panel->GetLayoutRect().right + 1 - button->GetLayoutBorder().x);
}

TEST_F(YCaptionButtonsTest, CustomClickWritesTheSwitchedStateAndRaisesTheItemEvent)
{
    auto window = MakeWindow(0);
    auto* descriptor = new YCaptionButton;
    descriptor->SetFlag(YCaptionButton::Switchable, true);
    window->AddCaptionButton(descriptor);
    uint8_t appState = 0;
    // The byte is bound and the recorder connected before PrepareControl, which hands the byte on
    // to the button it makes.
    descriptor->BindState(&appState);
    ItemRecorder recorder;
    descriptor->GetItemEvent().Connect(&recorder, &ItemRecorder::OnItem);
    style.PrepareControl(window.get());
    auto* button = dynamic_cast<FakeButton*>(Button(*window, "Button0"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->switchable);
    EXPECT_EQ(button->bound, &appState) << "the button switches the application's byte";

    YOnClickParams click;
    click.control = button;
    // Raising the event does not switch the button, so the test does this first. After the click
    // the application's byte holds 1.
    button->SetSwitched(true);
    button->GetClickEvent(YControl::Click).Call(click);
    EXPECT_EQ(appState, 1);
    ASSERT_EQ(recorder.items.size(), 1u);
    // The item reported is the descriptor the application made, not the button on the panel.
    EXPECT_EQ(recorder.items[0], descriptor);
    // A right click is reported through the same event, which brings the count to two.
    button->GetClickEvent(YControl::RightClick).Call(click);
    EXPECT_EQ(recorder.items.size(), 2u);
}

TEST_F(YCaptionButtonsTest, DescriptorsGiveTheirButtonsTheirContentAndSwitchedContent)
{
    auto window = MakeWindow(0);
    struct Row {
        const char* content;
        bool switchable;
        const char* switchedContent;  // null: none
    };
    // The rows cover a switchable button with switched content, a plain one, and a switchable one
    // without switched content.
    const Row rows[] = {
        {"Go", true, "Stop"},
        {"Info", false, nullptr},
        {"Mute", true, nullptr},
    };
    for (const Row& row : rows) {
        auto* descriptor = new YCaptionButton;
        descriptor->SetContent(YContentDataRef(row.content, 24));
        descriptor->SetFlag(YCaptionButton::Switchable, row.switchable);
        if (row.switchedContent)
            descriptor->SetSwitchedContent(YContentDataRef(row.switchedContent, 24));
        window->AddCaptionButton(descriptor);
    }
    style.PrepareControl(window.get());
    const YList<YCaptionButton*>& descriptors = window->GetCaptionButtons();
    auto fake = [&](int i) {
        return dynamic_cast<FakeButton*>(Button(*window, ("Button" + std::to_string(i)).c_str()));
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].content);
        FakeButton* button = fake(i);
        ASSERT_NE(button, nullptr);
        // Checked before the content is followed in the next line.
        ASSERT_TRUE(button->content);
        EXPECT_TRUE(button->content->SharesWith(descriptors[i]->GetContent()))
            << "the descriptor's record, not a copy";
        EXPECT_EQ(FakeButton::Text(button->switchedContent),
                  YString(rows[i].switchedContent ? rows[i].switchedContent : "(none)"));
        // Switched content is given or dropped only for switchable buttons.
        EXPECT_EQ(button->switchedContentCalls, rows[i].switchable ? 1 : 0);
    }

    // The next rebuild follows the descriptors: a new content, switched content dropped on one
    // and added on another; the buttons are the same.
    FakeButton* go = fake(0);
    descriptors[0]->SetContent(YContentDataRef("Run", 24));
    descriptors[0]->ClearSwitchedContent();
    descriptors[2]->SetSwitchedContent(YContentDataRef("Muted", 24));
    style.PrepareControl(window.get());
    // The pointer from before the rebuild is compared, so the new contents below were given to the
    // existing button.
    EXPECT_EQ(fake(0), go);
    EXPECT_EQ(FakeButton::Text(go->content), YString("Run"));
    EXPECT_EQ(FakeButton::Text(go->switchedContent), YString("(none)"));
    EXPECT_EQ(FakeButton::Text(fake(2)->switchedContent), YString("Muted"));
    EXPECT_EQ(FakeButton::Text(fake(1)->content), YString("Info"));

    // A descriptor that was given no content shows an empty one.
    auto* bare = new YCaptionButton;
    // Added after three others, it gets the name Button3, and the earlier buttons keep theirs.
    window->AddCaptionButton(bare);
    style.PrepareControl(window.get());
    // The content must be present though empty; a null one would stop the test here, before the
    // next line follows it.
    ASSERT_TRUE(fake(3)->content);
    EXPECT_TRUE(fake(3)->content->Get().IsEmpty(*fake(3)->content));
}
