// Context help: the text composed from a control, the controls it stands for and its parts; when
// the viewer opens and when nothing does; the Help button's routes.
#include "core/YSystemEvent.h"
#include "io/files/YFileSystem.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/ui/YHelpTestSupport.h"
#include "ui/YCaptionButton.h"
#include "ui/YContextHelp.h"
#include "ui/YDocumentation.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

namespace {

// Expected at the front of each composed text that isn't empty. The tests compare whole strings,
// so the order of the sets and their spacing count.
const std::string kTagSets =
    "<tagset name=\"name\"><b><cred></tagset>"
    "<tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset>"
    "<tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset>"
    "<tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset>"
    "<tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset>";
// Goes before each info text, the first one included, not just between two of them.
const std::string kSep = "<justify><s/></justify>";
const std::string kMeaning = "<center invert=1 singleline=1><l2>Control meaning</l2></center>";
// Opens a table row and cell that the expected texts close with </td></tr> after the list of usage
// lines.
const std::string kUsage =
    "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><justify></justify>";
// Expected just once, at the end, when the help lists parts of the control.
const std::string kHint =
    "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about it. "
    "If the F1 key is captured by another application, try using Ctrl+F1, Shift+F1 or another "
    "combination.</cgreen></i></p>";

// Members are built in declaration order, so gui and dialogs exist before the window and outlive
// it.
class ContextHelpTest : public testing::Test {
protected:
    ContextHelpTest() : window(nullptr, "main", "Main", true)
    {
        YRegisterFakeDocument();
        window.SetFlag(YControlFlag::AutoSaveState, false);
        // Part help off: only the control asked about speaks, unless a case turns it on.
        window.SetFlag(YControlFlag::HelpOption1, false);
    }
    // Runs before the members are destroyed, so the factory is already cleared when the window
    // goes. It also keeps the fake document from leaking into other tests.
    ~ContextHelpTest() override { YRichTextDocument::SetFactory(nullptr); }

    YHeadlessFixture gui;
    YFakeHelpDialogs dialogs;
    YWindow window;
};

TEST_F(ContextHelpTest, ComposesInfoHeadingsAndUsageLines)
{
    auto* plain = new YControl(&window, "plain");
    auto* helped = new YControl(&window, "helped");
    helped->SetHelp("Volume of the <name>left</name> channel.");
    auto* edit = new YDescribedControl(&window, "edit", "Type the name here.", "Edit",
                                       "Edit control provides text. ", {"one", "two"});
    auto* bare = new YDescribedControl(&window, "bare", "", "Edit", "Edit text. ", {"one"});
    auto* linesOnly = new YDescribedControl(&window, "lines", "", nullptr, nullptr, {"only"});

    // The "Control meaning" heading needs both an info text and a class description; with one of
    // them missing there is nothing to tell apart. The usage heading appears as soon as there is a
    // description or a usage line, even when the class name is null.
    struct Case {
        const char* name;
        YControl* control;
        std::string expected;  // empty: nothing to say
    } cases[] = {
        {"nothing", plain, ""},
        {"help alone has no headings", helped, kTagSets + kSep + "Volume of the <name>left</name> channel."},
        {"help and a class description", edit,
         kTagSets + kMeaning + kSep + "Type the name here." + "<p/>" + kUsage +
             "Edit control provides text. <li>one</li><li>two</li></td></tr>"},
        {"a class description alone", bare,
         kTagSets + kUsage + "Edit text. <li>one</li></td></tr>"},
        {"usage lines alone", linesOnly, kTagSets + kUsage + "<li>only</li></td></tr>"},
    };
    // The control is reported as described even in the first case, where the text is empty, so
    // callers must test the text and not the pointer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YControl* described = nullptr;
        EXPECT_EQ(YToSystemText(YComposeHelp(c.control, described)), c.expected);
        EXPECT_EQ(described, c.control);
    }
    // Starts as a real control to show that a null control resets the output instead of leaving
    // the old value in it.
    YControl* described = plain;
    EXPECT_TRUE(YComposeHelp(nullptr, described).IsEmpty());
    EXPECT_EQ(described, nullptr);
}

// Info and description are replaced on the way up, but usage lines add up, nearest control first:
// "click" from the button, then "plus" from the zoomer. An ancestor with an empty info text leaves
// the earlier one standing, which is why the button's help survives the first walk.
TEST_F(ContextHelpTest, UseParentHelpWalksUpAndTheLastInfoAndDescriptionWin)
{
    auto* zoomer = new YDescribedControl(&window, "zoomer", "", "Zoomer", "Zooms. ", {"plus"});
    // The walk ends at the zoomer, whose own part help would otherwise be free to list the button
    // as a part.
    zoomer->SetFlag(YControlFlag::HelpOption1, false);
    auto* button = new YDescribedControl(zoomer, "button", "The button's help.", "Button",
                                         "Presses. ", {"click"});
    button->SetFlag(YControlFlag::UseParentHelp, true);
    // The walk passes the button, then stops at the zoomer, which has no parent help flag.
    YControl* described = nullptr;
    EXPECT_EQ(YToSystemText(YComposeHelp(button, described)),
              kTagSets + kMeaning + kSep + "The button's help." + "<p/>" + kUsage +
                  "Zooms. <li>click</li><li>plus</li></td></tr>");
    EXPECT_EQ(described, zoomer);

    // An ancestor with its own info replaces the button's; a top window ends the walk even with
    // the flag set.
    zoomer->SetHelp("The zoomer's help.");
    // Now the walk runs button, zoomer, window. The window supplies the info but has no class
    // description, so "Zooms. " stays, and the window is what gets reported as described.
    zoomer->SetFlag(YControlFlag::UseParentHelp, true);
    window.SetHelp("The window's help.");
    EXPECT_EQ(YToSystemText(YComposeHelp(button, described)),
              kTagSets + kMeaning + kSep + "The window's help." + "<p/>" + kUsage +
                  "Zooms. <li>click</li><li>plus</li></td></tr>");
    EXPECT_EQ(described, &window);
}

// Caption buttons come first, then the children in the order they were created. Parts contribute
// their info text alone: the class name "Tracker" shows up nowhere in the result.
TEST_F(ContextHelpTest, PartsOfTheWindowFollowItsInfoWithTheF1Hint)
{
    window.SetFlag(YControlFlag::HelpOption1, true);
    window.SetHelp("The mixer.");
    auto* pin = new YCaptionButton;
    pin->SetHelp("Pins it.");
    window.AddCaptionButton(pin);
    auto* group = new YDescribedControl(&window, "group", "never asked", "Group");
    // A container is passed over in favour of its children, so "never asked" is missing and
    // "Gain." takes its place.
    group->SetFlag(YControlFlag::Container, true);
    new YDescribedControl(group, "gain", "Gain.", "Tracker");
    new YDescribedControl(&window, "pan", "Pan.");

    YControl* described = nullptr;
    EXPECT_EQ(YToSystemText(YComposeHelp(&window, described)),
              kTagSets + kSep + "The mixer." + kSep + "Pins it." + kSep + "Gain." + kSep + "Pan." +
                  kHint);

    // Without info of its own the window still shows its parts.
    window.SetHelp("");
    EXPECT_EQ(YToSystemText(YComposeHelp(&window, described)),
              kTagSets + kSep + "Pins it." + kSep + "Gain." + kSep + "Pan." + kHint);
}

// The first argument of ShowHelp is the mode: 0 stays silent when there is nothing to say, 1 opens
// the viewer with an apology.
TEST_F(ContextHelpTest, F1ShowsNothingToSayWhileTheHelpButtonApologises)
{
    auto* plain = new YControl(&window, "plain");
    plain->ShowHelp(0, plain);
    EXPECT_TRUE(dialogs.viewers.empty()) << "F1 over a control with nothing to say";

    plain->ShowHelp(1, plain);
    ASSERT_EQ(dialogs.viewers.size(), 1u);
    // The apology travels as plain text, so the parsed document is empty; real help below arrives
    // the other way, through the document.
    EXPECT_EQ(dialogs.viewers[0].text, "Sorry, no help is defined for this control.");
    EXPECT_EQ(dialogs.viewers[0].parsed, "");
    // The viewer belongs to the top window even though ShowHelp was called on a child.
    EXPECT_EQ(dialogs.viewers[0].owner, &window);
    EXPECT_EQ(dialogs.viewers[0].caption, "");

    auto* helped = new YControl(&window, "helped");
    helped->SetHelp("Some help.");
    helped->ShowHelp(0, helped);
    ASSERT_EQ(dialogs.viewers.size(), 2u);
    EXPECT_EQ(dialogs.viewers[1].parsed, kTagSets + kSep + "Some help.");
    EXPECT_EQ(dialogs.viewers[1].owner, &window);

    // Nothing happens for no control at all, whatever the mode.
    window.ShowHelp(1, nullptr);
    EXPECT_EQ(dialogs.viewers.size(), 2u);

    // Before the program registered its viewer, help shows nothing and fails nothing.
    YHelpDialogs* registered = YSetHelpDialogs(nullptr);
    YRichTextDocument::SetFactory(nullptr);
    EXPECT_NO_THROW(helped->ShowHelp(1, helped));
    EXPECT_NO_THROW(YOnHelpButton(&window));
    YSetHelpDialogs(registered);
    EXPECT_EQ(dialogs.viewers.size(), 2u);
}

TEST_F(ContextHelpTest, TheViewerOpensWithoutTheCursorOverrideAndGivesItBack)
{
    window.SetHelp("Main window.");
    // With a wait cursor forced, the user would see it over the open viewer. The viewer must see
    // -1, meaning no override, and the earlier value must be back once ShowHelp returns.
    gui.windows->SetCursorOverride(int32_t(YStdCursor::Wait));
    window.ShowHelp(1, &window);
    ASSERT_EQ(dialogs.viewers.size(), 1u);
    EXPECT_EQ(dialogs.viewers[0].cursorOverride, -1);
    EXPECT_EQ(gui.windows->GetCursorOverride(), int32_t(YStdCursor::Wait));
    gui.windows->SetCursorOverride(-1);
}

// Ctrl+Alt alone still gives ordinary help; adding Shift turns the click into a request to
// generate a page, and then no viewer opens.
TEST_F(ContextHelpTest, HelpButtonShowsHelpUnlessCtrlAltShiftAskForAPage)
{
    window.SetHelp("Main window.");
    struct Case {
        uint8_t modifiers;
        size_t viewers, questions;
    } cases[] = {
        {0, 1, 0},
        {Y_MODIFIER_CTRL | Y_MODIFIER_ALT, 1, 0},
        {Y_MODIFIER_CTRL | Y_MODIFIER_ALT | Y_MODIFIER_SHIFT, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        // Both records are emptied so the counts belong to one case and don't add up over the
        // loop.
        dialogs.viewers.clear();
        dialogs.questions.clear();
        gui.backend->SetModifiers(c.modifiers);
        YOnHelpButton(&window);
        EXPECT_EQ(dialogs.viewers.size(), c.viewers);
        // An assertion, not an expectation: it ends the test on a wrong count, so the index 0 used
        // after the loop is sure to exist.
        ASSERT_EQ(dialogs.questions.size(), c.questions);
    }
    // The last case: the page is asked for in the user's documents, and cancelled.
    const YFakeHelpDialogs::Question& question = dialogs.questions[0];
    EXPECT_EQ(question.owner, &window);
    EXPECT_EQ(question.stateId, "generatedocumentation");
    EXPECT_EQ(question.title, "Generate documentation");
    ASSERT_EQ(question.filters.size(), 1u);
    EXPECT_EQ(question.filters[0].first, "HTM files");
    EXPECT_EQ(question.filters[0].second, std::vector<std::string>{"htm"});
    EXPECT_EQ(question.directory, YToSystemText(YGetSystemPath(Y_PATH_USERDOCUMENTS)));
    gui.backend->SetModifiers(0);
}

} // namespace
