// The wizard window over installers built by ypack: the page chain, the information pages' steps
// and boxes, the ways out, and the removal of earlier installations.
#include "app/YRegistryKey.h"
#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "tests/setupui/YSetupWizardFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tests pack a small XML definition into an installer, open the wizard window on it and drive
// the pages by calling GoNext, GoPrevious and Exit directly instead of clicking. Boxes are
// answered while they are being shown, so an answer must be queued before the call that raises the
// box; with none queued, Button0 is pressed. An installation runs on its own thread, so its
// outcome is checked only after FinishInstallation.
class YSetupWindowTest : public YSetupWizardTest {};

// In these cases the optional start element only adds a page at the front; the processing,
// success, abort and error pages are there even when the definition has no element for them.
TEST_F(YSetupWindowTest, ChainAndFirstPage)
{
    struct Case {
        std::string body;
        std::vector<std::string> pages;
        std::string first;  // current once the constructor returned
        // In the second case this is still the start page: its info step waits for Next, which the
        // test does not call, so no installation begins.
        std::string last;   // current once the installation ended
        // 0 means the wizard still stands on a page and 1 that the chain ran off its end. Leaving
        // through Exit on a last page gives 2, as the later tests show.
        int result;         // the chain's result by then
    };
    const std::vector<Case> cases = {
        // Nothing optional: the installation starts inside the constructor.
        {"<onsuccess><info title='Done'>All set</info></onsuccess>",
         {"processing", "onsuccess", "onabort", "onerror"}, "processing", "onsuccess", 0},
        {"<onstart><info>Hello</info></onstart><onsuccess><info>x</info></onsuccess>",
         {"onstart", "processing", "onsuccess", "onabort", "onerror"}, "onstart", "onstart", 0},
        // Only execute steps: the start page skips itself forward.
        {"<onstart><execute destination='/nonexistent/tool'/></onstart><onsuccess><info>x</info></onsuccess>",
         {"onstart", "processing", "onsuccess", "onabort", "onerror"}, "processing", "onsuccess", 0},
        // No success element: a page without steps, and the chain runs off its end.
        {"", {"processing", "onsuccess", "onabort", "onerror"}, "processing", "processing", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The cases share one system root. Without this, the second case, which installs nothing,
        // would find the setup.state left by the first and fail the last check.
        fs::remove_all(Root("var/lib/Sample"));
        YSetupWindow& window = Build("<install name='Sample'>" + c.body + "</install>");
        EXPECT_EQ(PageNames(), c.pages);
        EXPECT_EQ(Current(), c.first);
        // The main folder is chosen before the thread starts; the thread makes it.
        if (c.first == "processing") {
            EXPECT_EQ(Utf8(window.GetProcessingPage()->GetMainPath()), Root("var/lib/Sample"));
        }
        // An installation started inside the constructor must still leave the window open.
        EXPECT_FALSE(window.IsClosedDuringConstruction());
        EXPECT_EQ(window.GetAdminRights(), 1);
        FinishInstallation();
        EXPECT_EQ(Current(), c.last);
        EXPECT_EQ(window.GetWizardResult(), c.result);
        // The state file appears exactly when the installation ran: in cases one, three and four,
        // but not in the second, which stops at its start page.
        EXPECT_EQ(fs::exists(Root("var/lib/Sample/setup.state")), c.first == "processing");
    }
}

TEST_F(YSetupWindowTest, NavigationButtonsAndExit)
{
    YSetupWindow& window = Build(
        "<install name='Sample'>"
        "<onstart><info>One</info><info>Two</info></onstart>"
        "<onsuccess><info type='SUCCESS'/></onsuccess></install>");
    // Kept so that the check after the first GoNext can tell a new step of the same page object
    // from a change of page.
    YSetupPage* start = window.GetCurrentPage();
    ASSERT_EQ(Name(start), "onstart");
    EXPECT_FALSE(window.GetPreviousButton()->IsEnabled());
    EXPECT_TRUE(window.GetNextButton()->IsEnabled());

    // Next shows the second info step of the same page, then moves on to the installation, which
    // offers no way on, back or out while it runs.
    start->GoNext();
    EXPECT_EQ(window.GetCurrentPage(), start);
    start->GoNext();
    ASSERT_EQ(Current(), "processing");
    EXPECT_FALSE(window.GetNextButton()->IsEnabled());
    EXPECT_FALSE(window.GetPreviousButton()->IsEnabled());
    EXPECT_FALSE(window.GetExitButton()->GetFlag(YControlFlag::Visible));
    // These calls bypass the disabled buttons, so the processing page itself has to refuse to
    // move.
    window.GetCurrentPage()->GoNext();
    window.GetCurrentPage()->GoPrevious();
    EXPECT_EQ(Current(), "processing");
    FinishInstallation();
    ASSERT_EQ(Current(), "onsuccess");
    EXPECT_FALSE(window.GetNextButton()->GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(window.GetExitButton()->GetFlag(YControlFlag::Visible));
    // The cast relies on the name check above: the page called onsuccess is an information page.
    auto* success = static_cast<YInfoSetupPage*>(window.GetCurrentPage());
    EXPECT_NE(YSetupUiGui::TextOf(success->GetHeader()).find("Installation successfuly finished."),
              std::string::npos);
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{}) << "success says nothing in a box";
    success->Exit();
    EXPECT_EQ(window.GetWizardResult(), 2);
}

// Leaving before the installation takes two stages: Exit asks, No keeps the page and Yes turns to
// the abort page, where a second Exit ends the wizard.
TEST_F(YSetupWindowTest, ExitBeforeProcessingAsksThenAborts)
{
    struct Case {
        const char* attribute;
        const char* question;
    };
    // The first attribute begins with a space because it is pasted straight after name='Sample'.
    // The second case leaves it out and gets the built-in question.
    const Case cases[] = {
        {" exitconfirm='Really leave?'", "Really leave?"},
        {"", "Are you sure you want to exit the installation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        YSetupWindow& window = Build(std::string("<install name='Sample'") + c.attribute + ">"
                                     "<onstart><info>One</info></onstart><onsuccess><info>x</info></onsuccess>"
                                     "<onabort><info type='abort'/></onabort></install>");
        YSetupPage* first = window.GetCurrentPage();
        // The record of boxes keeps growing over the cases, so this case's two questions are found
        // at before and before + 1, not at 0 and 1.
        const size_t before = m_gui->BoxTexts().size();
        // Without the reset, the second case would still see kAborted from the first when it
        // checks that No leaves the status at success.
        YResetExitStatus();
        // Button1 is No and Button0 is Yes. Each answer serves one box, so one is queued before
        // each Exit.
        m_gui->ThenAnswer("Button1");
        first->Exit();
        EXPECT_EQ(window.GetCurrentPage(), first) << "No stays";
        EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kSuccess);
        m_gui->ThenAnswer("Button0");
        first->Exit();
        EXPECT_EQ(window.GetCurrentPage(), window.GetAbortPage());
        EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kAborted);
        EXPECT_FALSE(window.GetNextButton()->GetFlag(YControlFlag::Visible));
        const std::vector<std::string> texts = m_gui->BoxTexts();
        ASSERT_EQ(texts.size(), before + 2);
        EXPECT_EQ(texts[before], c.question);
        EXPECT_EQ(texts[before + 1], c.question);
        window.GetCurrentPage()->Exit();
        EXPECT_EQ(window.GetWizardResult(), 2);
        EXPECT_FALSE(fs::exists(Root("var/lib/Sample"))) << "nothing installed";
    }
}

TEST_F(YSetupWindowTest, StepTextsAndBoxes)
{
    // Three steps give two check boxes: the execute steps with a text get one each, the info step
    // none.
    YSetupWindow& window = Build(
        "<install name='Sample'><onstart>"
        "<info>Hello</info>"
        "<execute destination='/nonexistent/a' enabled='0'>Run A</execute>"
        "<execute destination='/nonexistent/b'>Run B</execute>"
        "</onstart><onsuccess><info>x</info></onsuccess></install>");
    auto* start = static_cast<YInfoSetupPage*>(window.GetPages().front());
    std::vector<int> checks;
    for (YControl* child : start->GetChildren())
        if (auto* box = dynamic_cast<YCheckBox*>(child))
            checks.push_back(box->GetCheck());
    // Created from the last step to the first: B ticked, A (disabled) unticked.
    EXPECT_EQ(checks, (std::vector<int>{1, 0}));

    struct Case {
        const char* xml;
        const char* title;
        const char* textStart;
    };
    // SUCCESS and Abort show that the type is matched whatever its case. A title and text of the
    // step's own are used as they stand, and a plain info step has an empty title.
    const Case cases[] = {
        {"<info type='SUCCESS'/>", "Installation successfuly finished.", "<p>Thank you for choosing Sample."},
        {"<info type='introduction'/>", "Welcome to Sample installation wizard.",
         "<p>This wizard will guide you through the installation of Sample.<p>It is recommended "
         "that you close all other applications before continuing. Click Next to continue or Exit "
         "to leave Sample installation wizard."},
        {"<info type='error'/>", "Installation has not been completed.", "An error occured"},
        {"<info type='Abort'/>", "Installation has been aborted.", "You have aborted"},
        {"<info type='notice' title='Own'>Own text</info>", "Own", "Own text"},
        {"<info>Plain</info>", "", "Plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        m_box.WriteFile("step.xml", Quoted(c.xml));
        YXMLItem step;
        step.LoadFromFile(YFromSystemText(m_box.Path("step.xml")));
        YString title;
        // The page is handed steps that are not its own. The product name in the built-in texts
        // therefore comes from the window's definition, as the step's XML does not hold it.
        const std::string text = Utf8(start->GetStepTexts(step, title));
        EXPECT_EQ(Utf8(title), c.title);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test; the longer built-in texts are not compared to their end.
        EXPECT_EQ(text.rfind(c.textStart, 0), 0u) << text;
    }
}

// The faulty step comes before the info step, so it is reached while the window is being built:
// the box has been shown and the error page is current by the time Build returns.
TEST_F(YSetupWindowTest, StepWithoutDestinationTurnsToTheErrorPage)
{
    YSetupWindow& window = Build(
        "<install name='Sample'><onstart><execute/><info>x</info></onstart>"
        "<onsuccess><info>x</info></onsuccess><onerror><info type='error'/></onerror></install>");
    EXPECT_EQ(window.GetCurrentPage(), window.GetErrorPage());
    const std::vector<std::string> texts = m_gui->BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Could not find required attribute (destination).");
    EXPECT_FALSE(fs::exists(Root("var/lib/Sample"))) << "nothing installed";
    // A failure reports a status of its own, unlike the kAborted of a user who leaves.
    EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kFailed);
}

} // namespace

namespace {

// These tests use small recorder commands that add their names to a shared log, so the log's text
// proves which steps ran, how often and in what order.
class YSetupWindowStepsTest : public YSetupWindowTest {
protected:
    // The log as it stood when the window was shown. Reading the log afterwards could not tell
    // whether the uninstaller ran before or after that moment.
    std::string m_logWhenShown;
};

TEST_F(YSetupWindowStepsTest, ExecuteStepsRunAroundTheScreens)
{
    const std::string a = Recorder("a"), b = Recorder("b"), c = Recorder("c"), d = Recorder("d");
    // Addresses go to the desktop's opener: a fake one first on the path logs them.
    m_box.MakeDirectory("bin");
    m_box.WriteFile("bin/xdg-open", "#!/bin/sh\necho open \"$@\" >> '" + m_box.Path("log") + "'\n");
    // The path search passes over a file without execute permission, and the desktop's real opener
    // could then be started.
    fs::permissions(m_box.Path("bin/xdg-open"), fs::perms(0755));
    const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    YTestSandbox::Set("PATH", m_box.Path("bin") + ":" + path);

    // With wait='1' a step has finished before the wizard goes on, so the log can be read right
    // after each call. The upper-case HTTP checks that an address is recognised in either case and
    // reaches the opener unchanged.
    YSetupWindow& window = Build(
        "<install name='Sample'>"
        "<onstart><execute destination='" + a + "' wait='1'/><info>One</info>"
        "<execute destination='" + b + "' wait='1'/>"
        "<execute destination='HTTP://example.org/welcome' wait='1'/></onstart>"
        "<onsuccess><info>Done</info><execute destination='" + c + "' wait='1'>Run C</execute>"
        "<execute destination='" + d + "' wait='1'>Run D</execute></onsuccess>"
        "<onabort><info type='abort'/></onabort></install>");
    // Steps ahead of the first info step run during construction, before any Next.
    EXPECT_EQ(Log(), "a\n");
    YSetupPage* start = window.GetCurrentPage();
    start->GoNext();
    EXPECT_EQ(Log(), "a\nb\nopen HTTP://example.org/welcome\n");
    FinishInstallation();
    auto* success = static_cast<YInfoSetupPage*>(window.GetCurrentPage());
    ASSERT_EQ(Name(success), "onsuccess");
    EXPECT_EQ(Log(), "a\nb\nopen HTTP://example.org/welcome\n") << "steps after the screen wait for Exit";

    // Unticking D's box writes "enabled" 0: only C runs on Exit.
    for (YControl* child : success->GetChildren())
        if (auto* box = dynamic_cast<YCheckBox*>(child); box && box->GetCheck() &&
                                                           YSetupUiGui::TextOf(box).find("Run D") != std::string::npos) {
            // The handler is called by hand with the box as sender, so the tick has to be changed
            // first: it is this new state that gets written to the step.
            box->SetCheck(0);
            YOnNotifyParams params;
            params.sender = box;
            YInfoSetupPage::OnCheckBoxClick(success, &params);
        }
    success->Exit();
    EXPECT_EQ(Log(), "a\nb\nopen HTTP://example.org/welcome\nc\n");
    EXPECT_EQ(window.GetWizardResult(), 2);
}

// Going back to a start page without a screen would run its steps again, so a second "a" in the
// log would show that the processing page had let Previous through.
TEST_F(YSetupWindowStepsTest, ASkippedStartRunsItsStepsOnceAndProcessingIgnoresPrevious)
{
    const std::string a = Recorder("a");
    YSetupWindow& window = Build("<install name='Sample'><onstart><execute destination='" + a +
                                 "' wait='1'/></onstart><onsuccess><info>Done</info></onsuccess></install>");
    ASSERT_EQ(Current(), "processing");
    EXPECT_EQ(Log(), "a\n");
    window.GetCurrentPage()->GoPrevious();
    EXPECT_EQ(Log(), "a\n");
    EXPECT_EQ(Current(), "processing");
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
    EXPECT_EQ(window.GetWizardResult(), 0);
}

// Here the licence page does allow Previous. The start page has no screen to stop at, so its step
// runs a second time and the wizard ends with 1 without reaching the installation.
TEST_F(YSetupWindowStepsTest, PreviousAfterASkippedStartRunsItsStepsAgainAndEndsWithOne)
{
    const std::string a = Recorder("a");
    YSetupWindow& window = Build("<install name='Sample'><onstart><execute destination='" + a +
                                     "' wait='1'/></onstart><licence name='licence.txt'/>"
                                     "<onsuccess><info>Done</info></onsuccess></install>",
                                 {{"licence.txt", "Terms"}});
    ASSERT_EQ(Current(), "licence");
    EXPECT_EQ(Log(), "a\n");
    EXPECT_TRUE(window.GetPreviousButton()->IsEnabled());
    window.GetCurrentPage()->GoPrevious();
    EXPECT_EQ(Log(), "a\na\n");
    EXPECT_EQ(window.GetWizardResult(), 1);
    EXPECT_FALSE(fs::exists(Root("var/lib/Sample"))) << "nothing installed";
}

// An update address alone gives the success page its update box and the definition an
// executeupdate item, which the XML does not contain. The item starts disabled, so the update is
// opt-in. The test stops before Exit and checks only the attribute.
TEST_F(YSetupWindowStepsTest, UpdateBoxWritesExecuteUpdate)
{
    YSetupWindow& window = Build("<install name='Sample' updateaddress='http://127.0.0.1:1/'>"
                                 "<onsuccess><info>Done</info></onsuccess></install>");
    auto* success = static_cast<YInfoSetupPage*>(Page("onsuccess"));
    ASSERT_NE(success, nullptr);
    ASSERT_NE(success->GetUpdateBox(), nullptr);
    YXMLItem* update = window.GetDefinition().FindSubItem("executeupdate");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(Utf8(update->GetAttribute("enabled", "")), "0");
    FinishInstallation();
    ASSERT_EQ(window.GetCurrentPage(), success);
    success->GetUpdateBox()->SetCheck(1);
    YOnNotifyParams params;
    params.sender = success->GetUpdateBox();
    YInfoSetupPage::OnCheckBoxClick(success, &params);
    EXPECT_EQ(Utf8(update->GetAttribute("enabled", "")), "1");
}

// Of the three names, Unknown has no registry entry and the command of Stale points to a missing
// file, so the question lists only Old.
TEST_F(YSetupWindowStepsTest, EarlierInstallationsAreOfferedForRemoval)
{
    const std::string old = Recorder("old");
    // Registers an earlier installation: a key of its own below the uninstall list, with the
    // command to run in UninstallString.
    auto entry = [](const char* name, const std::string& command) {
        YRegistryKey key;
        key.Create(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
        key.Create(key.GetHandle(), name);
        key.SetString("UninstallString", YFromSystemText(command));
    };
    entry("Stale", m_box.Path("nothing-here"));
    entry("Old", old);
    const std::string xml = "<install name='Sample'><uninstall>Unknown</uninstall><uninstall>Stale</uninstall>"
                            "<uninstall>Old</uninstall><onsuccess><info>x</info></onsuccess></install>";
    // This answer is used up by the first Build. The later Open finds the queue empty, so its box
    // gets Button0, which is Yes.
    m_gui->ThenAnswer("Button1");
    Build(xml);
    EXPECT_EQ(Log(), "") << "No runs nothing";
    // Yes runs the uninstaller and waits for it: its mark is there before the window is shown.
    m_gui->OnWindow("YSetupWindow", [this](YControl&) { m_logWhenShown = Log(); });
    // Packing, opening and showing are done one by one here, to pin down that the uninstaller runs
    // on opening and not earlier or later.
    Pack(xml);
    EXPECT_EQ(Log(), "");
    Open();
    EXPECT_EQ(Log(), "old uninstall\n");
    m_window->Show();
    EXPECT_EQ(m_logWhenShown, "old uninstall\n");
    const std::vector<std::string> texts = m_gui->BoxTexts();
    // One question for each of the two openings; the second is the one compared.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Setup needs to uninstall following software from your computer.\n\nOld\n\n"
                        "Do you want to proceed?");
    const size_t before = m_gui->BoxTexts().size();
    Build("<install name='Sample'><onsuccess><info>x</info></onsuccess></install>");
    EXPECT_EQ(m_gui->BoxTexts().size(), before) << "nothing to remove, no question";
}

} // namespace

namespace {

// A 2 x 2 uncompressed 24-bit TGA.
std::string TinyTga()
{
    // The 18-byte header stays zero but for the image type, the low bytes of width and height, and
    // the bits per pixel; the zeros mean no identification field and no colour map.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    // Four pixels of three bytes make the 12 bytes that follow the header.
    return tga + std::string(12, '\x40');
}

TEST_F(YSetupWindowTest, PicturesComeFromThePayload)
{
    YSetupWindow& window =
        Build("<install name='Sample'><topimage name='top.tga'/><leftimage name='left.tga'/>"
              "<onsuccess><info>x</info></onsuccess></install>",
              {{"top.tga", TinyTga()}, {"left.tga", TinyTga()}});
    // Only the left picture is looked up by its control name; the top one just has to load without
    // disturbing the run.
    bool left = false;
    for (YControl* child : window.GetChildren())
        left = left || Utf8(child->GetName()) == "leftimage";
    EXPECT_TRUE(left);
    // With no start page the installation is already running, so it is brought to its end before
    // the test finishes.
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
}

} // namespace
