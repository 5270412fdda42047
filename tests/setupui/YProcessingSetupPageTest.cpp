// The processing page over real payloads: the directories, files and state it installs, a failing
// installation, close requests and destruction while the thread runs, and the wizard's runner with
// the update search that follows it.
#include "controls/YButton.h"
#include "controls/YEdit.h"
#include "controls/YCheckBox.h"
#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "setupui/YDirectorySetupPage.h"
#include "tests/setupui/YSetupWizardFixture.h"
#include "tests/support/YTestNoise.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The tests pack an install description with payload files, open the wizard, let its thread
// install into the sandbox, then check the files, the current page, the boxes shown and the exit
// status. Packing comes before opening, and a gate on a file must be set before opening too, since
// passing the directory page starts the thread. The last tests use the wizard's runner, whose
// modal loop is driven by posted calls. Each key here is the payload path: a files element's path
// followed by the file's name.
const std::map<std::string, std::string> kProcessingFiles = {
    {"program/a.bin", Noise(70000, 1)},
    {"program/b.bin", Noise(150000, 2)},
    {"data/c.txt", "Shared text.\n"},
};

// Two chosen directories around one the directory page never shows, with a fixed path.
const std::string kTwoDirectories =
    "<install name='Sample' time='2020-01-01 00:00:00'>"
    "<directory id='main' name='Program' default='{programfiles}/Sample'/>"
    "<directory id='hidden' name='Hidden' windows='0' path='{data}/Sample Hidden'/>"
    "<directory id='shared' name='Shared' default='{data}/Sample Shared'/>"
    "<configuration id='all' name='All' setup='0'/>"
    "<files name='Program' destination='{main}' path='program' enabled='1'>"
    "<file name='a.bin' op='create'/><file name='b.bin' op='create'/></files>"
    "<files name='Data' destination='{shared}/sub' path='data' enabled='1'>"
    "<file name='c.txt' op='create'/></files>"
    "<onsuccess><info type='success'/></onsuccess><onerror><info type='error'/></onerror>"
    "</install>";

// A plain Open in these tests goes past the directory page and so starts the installation. A test
// that has to stop on that page calls the base's version by its qualified name.
class YProcessingPageTest : public YSetupWizardTest {
protected:
    // The window past the directory page (its defaults taken), when it shows one.
    YSetupWindow& Open()
    {
        // The qualified name is needed: the plain one would call this method again without end.
        YSetupWindow& window = YSetupWizardTest::Open();
        // A description without directory elements shows no such page and nothing is pressed.
        // Going on can also be refused, and the window then stays on this page.
        if (Current() == "directories")
            window.GetCurrentPage()->GoNext();
        return window;
    }
    YSetupWindow& Build(const std::string& xml, const std::map<std::string, std::string>& files = {})
    {
        Pack(xml, files);
        return Open();
    }
    // Fits only the two-directory description: {main} becomes opt/Sample and {shared}/sub becomes
    // var/lib/Sample Shared/sub, both below the sandbox's root.
    void ExpectInstalled()
    {
        EXPECT_EQ(m_box.ReadFile("root/opt/Sample/a.bin"), kProcessingFiles.at("program/a.bin"));
        EXPECT_EQ(m_box.ReadFile("root/opt/Sample/b.bin"), kProcessingFiles.at("program/b.bin"));
        EXPECT_EQ(m_box.ReadFile("root/var/lib/Sample Shared/sub/c.txt"),
                  kProcessingFiles.at("data/c.txt"));
        EXPECT_TRUE(fs::exists(Root("opt/Sample/setup.state")));
    }
    void InjectClose()
    {
        m_gui->gui.backend->InjectClose(m_gui->gui.Native(m_window.get()));
        // Processes the request here, so that the checks after the call see its effect.
        m_gui->gui.system->ProcessPendingMessages();
    }
};

TEST_F(YProcessingPageTest, InstallsThePayloadIntoTheChosenDirectories)
{
    YSetupWindow& window = Build(kTwoDirectories, kProcessingFiles);
    ASSERT_EQ(Current(), "processing");
    // Every macro stands before the thread starts, the hidden directory's with its own path.
    EXPECT_EQ(Utf8(window.GetPathMacros().ExpandMacros("{main}|{shared}|{hidden}")),
              Root("opt/Sample") + "|" + Root("var/lib/Sample Shared") + "|" +
                  Root("var/lib/Sample Hidden"));
    EXPECT_EQ(Utf8(window.GetProcessingPage()->GetMainPath()), Root("opt/Sample"));
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{});
    ExpectInstalled();
    // No files element names this directory, yet it is made because the description declares it.
    EXPECT_TRUE(fs::is_directory(Root("var/lib/Sample Hidden")));
    EXPECT_EQ(Utf8(window.GetInstalledCopyPath()), Root("opt/Sample/setup.exe"));
    // The installer leaves a copy of itself beside the state, byte for byte the stub the test ran
    // from.
    EXPECT_EQ(m_box.ReadFile("root/opt/Sample/setup.exe"), m_box.ReadFile("stub"));
}

TEST_F(YProcessingPageTest, WithoutDirectoriesTheStateGetsAFolderOfItsOwn)
{
    Build("<install name='Sample' installationname='Sample Install'>"
          "<configuration id='all' name='All' setup='0'/>"
          "<files name='Program' destination='{programfiles}/Tool' path='program' enabled='1'>"
          "<file name='a.bin' op='create'/></files>"
          "<onsuccess><info type='success'/></onsuccess></install>",
          kProcessingFiles);
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
    // The folder takes the installationname, "Sample Install", and not the name "Sample".
    EXPECT_TRUE(fs::exists(Root("var/lib/Sample Install/setup.state")));
    EXPECT_TRUE(fs::exists(Root("var/lib/Sample Install/setup.exe")));
    EXPECT_FALSE(fs::exists(Root("var/lib/setup.state"))) << "nothing loose in the data folder";
    EXPECT_EQ(m_box.ReadFile("root/opt/Tool/a.bin"), kProcessingFiles.at("program/a.bin"));
}

TEST_F(YProcessingPageTest, FailuresShowTheirMessageThenTheErrorPage)
{
    struct Case {
        const char* what;
        // The blocker's place decides who meets it. At opt/Sample/sub the main folder can still be
        // made and the thread fails later; at opt/Sample the directory page itself fails on Next.
        const char* blocker;  // a file where a folder must go
        bool threadRan;
        bool refusedOnTheDirectoryPage;
    };
    const Case cases[] = {
        {"the thread cannot write a component's folder", "opt/Sample/sub", true, false},
        // The chosen folder is tried on Next: the user stays to choose another.
        {"the main directory cannot be created", "opt/Sample", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case installed or blocked, or its files would decide this case.
        fs::remove_all(Root("opt"));
        m_box.WriteFile(std::string("root/") + c.blocker, "in the way");
        // The recorded boxes add up over both cases, so each case counts from here.
        const size_t before = m_gui->BoxTexts().size();
        // The exit status outlives a window. Without the reset the first case's failure would
        // still be reported in the second, which expects success.
        YResetExitStatus();
        YSetupWindow& window = Build(
            "<install name='Sample'>"
            "<directory id='main' name='Program' default='{programfiles}/Sample'/>"
            "<configuration id='all' name='All' setup='0'/>"
            "<files name='Program' destination='{main}/sub' path='program' enabled='1'>"
            "<file name='a.bin' op='create'/></files>"
            "<onsuccess><info type='success'/></onsuccess><onerror><info type='error'/></onerror>"
            "</install>",
            kProcessingFiles);
        // Also called for the case in which no thread was started, where there is nothing to wait
        // for.
        FinishInstallation();
        EXPECT_EQ(Current(), c.refusedOnTheDirectoryPage ? "directories" : "onerror");
        const std::vector<YSeenBox> boxes = m_gui->Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        const YString error = window.GetProcessingPage()->GetInstallThread().GetErrorText();
        // The thread's error text is filled only by the thread, so an empty one shows that the
        // refusal came earlier.
        EXPECT_EQ(!error.IsEmpty(), c.threadRan);
        // The thread's message must be shown unchanged. For the refusal only the beginning is
        // compared, since more text may follow the path.
        if (c.threadRan)
            EXPECT_EQ(boxes.back().text, Utf8(error));
        else
            EXPECT_EQ(boxes.back().text.rfind("Could not create path \"" + Root("opt/Sample") + "\".", 0), 0u)
                << boxes.back().text;
        EXPECT_EQ(boxes.back().owner, "YSetupWindow");
        // A run that got under way keeps its record for the uninstaller.
        EXPECT_EQ(fs::exists(Root("opt/Sample/setup.state")), c.threadRan);
        // Next remains for a user who can still choose another folder and is gone on the error
        // page, while Exit is offered in both.
        EXPECT_EQ(window.GetNextButton()->GetFlag(YControlFlag::Visible),
                  c.refusedOnTheDirectoryPage);
        EXPECT_TRUE(window.GetExitButton()->GetFlag(YControlFlag::Visible));
        // A refused folder is not a failed installation: the user may still correct it, so the
        // status stays at success.
        EXPECT_EQ(YGetReportedExitStatus(),
                  c.refusedOnTheDirectoryPage ? YExitStatus::kSuccess : YExitStatus::kFailed);
    }
}

TEST_F(YProcessingPageTest, AChosenFolderThatCannotBeMadeOnEntrySendsTheUserBackToChooseAnother)
{
    Pack("<install name='Sample'>"
         "<directory id='main' name='Program' default='{programfiles}/Sample'/>"
         "<configuration id='all' name='All' setup='0'/>"
         "<files name='Program' destination='{main}' path='program' enabled='1'>"
         "<file name='a.bin' op='create'/></files>"
         "<onsuccess><info type='success'/></onsuccess><onerror><info type='error'/></onerror>"
         "</install>",
         kProcessingFiles);
    // The base's version, because the test must stop on the directory page and change things
    // behind it.
    YSetupWindow& window = YSetupWizardTest::Open();
    window.Show();
    m_gui->Pump();
    ASSERT_EQ(Current(), "directories");
    auto* directories = static_cast<YDirectorySetupPage*>(window.GetCurrentPage());
    const YDirectorySetupPage::Row& row = directories->GetRows().at(0);
    const std::string typed = Root("opt/Sample");
    ASSERT_EQ(Utf8(row.edit->GetText()), typed);
    // Next found the folder could be made; then a file took its place before the page entered.
    row.element->SetAttribute("path", Y("root/opt/Sample"));
    m_box.WriteFile("root/opt/Sample", "in the way");
    // Does by hand what leaving the page does. Pressing Next would try the folder again and be
    // refused there, and the processing page's own check would not be reached.
    directories->SetVisible(false);
    window.GetProcessingPage()->Activate(0);
    m_gui->Pump();

    // The message, then the directory page as it was left: nothing installed, nothing failed.
    const std::vector<std::string> boxes = m_gui->BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // A search from position 0 that finds 0 means the text begins with the expected sentence.
    EXPECT_EQ(boxes[0].rfind("Could not create path \"" + typed + "\".", 0), 0u) << boxes[0];
    EXPECT_EQ(Current(), "directories");
    EXPECT_TRUE(directories->GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(window.GetNextButton()->GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(window.GetNextButton()->IsEnabled());
    EXPECT_EQ(Utf8(row.edit->GetText()), typed);
    // A wait of no time succeeds at once only if no thread is running.
    EXPECT_TRUE(window.GetProcessingPage()->GetInstallThread().WaitForEnd(0))
        << "no thread started";
    EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kSuccess);

    // Another folder, and the installation finishes.
    row.edit->SetText(Y("root/elsewhere/Sample"));
    // This time the real button is used, so the page that was returned to must still work in full:
    // it reads the new folder, tries it and enters processing again.
    m_gui->Press(&window, "Next");
    m_gui->Pump();
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
    // The file lies in the second folder, so the path tried first was not kept from the refused
    // attempt.
    EXPECT_EQ(m_box.ReadFile("root/elsewhere/Sample/a.bin"), kProcessingFiles.at("program/a.bin"));
    EXPECT_TRUE(fs::exists(Root("elsewhere/Sample/setup.state")));
    EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kSuccess);
}

TEST_F(YProcessingPageTest, AHiddenDirectoryWithoutAPathRefusesTheInstallationUntouched)
{
    // Files name the directory the page never showed: there is no folder to put them in.
    YSetupWindow& window = Build(
        "<install name='Sample'>"
        "<directory id='main' name='Program' default='{programfiles}/Sample'/>"
        "<directory id='hidden' name='Hidden' default='{programfiles}/Hidden' windows='0'/>"
        "<configuration id='all' name='All' setup='0'/>"
        "<files name='Program' destination='{hidden}/x' path='program' enabled='1'>"
        "<file name='a.bin' op='create'/></files>"
        "<onsuccess><info type='success'/></onsuccess><onerror><info type='error'/></onerror>"
        "</install>",
        kProcessingFiles);
    // The hidden directory has a default but no path. Only the directory page would turn a default
    // into a path, and it does not show this one.
    FinishInstallation();
    EXPECT_EQ(window.GetCurrentPage(), window.GetErrorPage());
    EXPECT_EQ(m_gui->BoxTexts(),
              std::vector<std::string>{"Could not find required attribute (path)."});
    EXPECT_TRUE(window.GetProcessingPage()->GetInstallThread().GetErrorText().IsEmpty())
        << "the thread never ran";
    // The missing path is found before any folder is made, so even the valid main directory stays
    // absent.
    EXPECT_FALSE(fs::exists(Root("opt/Sample"))) << "not even the chosen directory is made";
    EXPECT_FALSE(fs::exists(Root("opt/Hidden")));
    // An unexpanded macro would be taken as a folder's literal name. Both places are checked: the
    // current directory and the sandbox.
    EXPECT_FALSE(fs::exists("{hidden}"));
    EXPECT_FALSE(fs::exists(m_box.Path("{hidden}")));
}

TEST_F(YProcessingPageTest, CloseRequestsWaitForTheInstallation)
{
    // Before the installation a close request is the Exit button: it asks, and No stays.
    Build("<install name='Sample'><onstart><info>Hello</info></onstart>"
          "<onsuccess><info>x</info></onsuccess></install>");
    m_window->Show();
    // For people to look at, each page as the user sees it.
    m_gui->Pump();
    EXPECT_GT(m_gui->SaveFrame(m_window.get(), "setupui-wizard-start"), 8u);
    // The answer has to be ready before the close request, which brings up the question and does
    // not return until it is answered.
    m_gui->ThenAnswer("Button1");
    InjectClose();
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{"Are you sure you want to exit the installation."});
    EXPECT_EQ(Current(), "onstart");
    EXPECT_TRUE(m_window->IsWindowVisible());

    // While the thread is inside the second file, a close request changes nothing.
    Pack(kTwoDirectories, kProcessingFiles);
    // Stops the thread at the second file. It must precede opening, or the thread could be past
    // that file already.
    GateAt("b.bin");
    YSetupWindow& window = Open();
    window.Show();
    // Returns once the thread stands at the gate, so the checks below look at an installation that
    // is surely under way.
    m_sfx->reached.Wait();
    InjectClose();
    EXPECT_EQ(Current(), "processing");
    EXPECT_FALSE(window.GetExitButton()->GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_EQ(window.GetWizardResult(), 0);
    // The one box is the question from the first half of the test.
    EXPECT_EQ(m_gui->BoxTexts().size(), 1u) << "no question while installing";
    // The file is not complete yet, which proves that the close request really arrived in the
    // middle of the work.
    EXPECT_NE(m_box.ReadFile("root/opt/Sample/b.bin"), kProcessingFiles.at("program/b.bin"));
    m_gui->Pump();
    EXPECT_GT(m_gui->SaveFrame(&window, "setupui-wizard-processing"), 8u);
    // Each label stands left of its control, on the same row.
    YProcessingSetupPage* page = window.GetProcessingPage();
    const YControl* controls[] = {page->GetInfoControl(), page->GetFileInfoControl(),
                                  page->GetTotalProgressBar(), page->GetOpProgressBar()};
    for (const YControl* control : controls) {
        // The link leads from the control to its label, so a control without a label is reported
        // here.
        YControl* label = control->GetLinkedControl();
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(Name(label));
        const YRect left = label->GetRectInParent(), right = control->GetRectInParent();
        // The label must end where the control begins or before it. The next two checks ask for a
        // vertical overlap: with a label from 10 to 30 and a control from 12 to 28, both 10 < 28
        // and 12 < 30 hold.
        EXPECT_LE(left.right, right.left);
        EXPECT_LT(left.top, right.bottom);
        EXPECT_LT(right.top, left.bottom);
    }
    // Must come before the wait below, which could not end while the thread is held at the gate.
    m_sfx->released.Set();
    FinishInstallation();
    EXPECT_EQ(Current(), "onsuccess");
    ExpectInstalled();
    m_gui->Pump();
    EXPECT_GT(m_gui->SaveFrame(&window, "setupui-wizard-success"), 8u);

    // On the final page it is Exit there: the wizard ends with 2.
    InjectClose();
    // The result was 0 while the window was in use. No second question is asked, since nothing is
    // left to abandon.
    EXPECT_EQ(window.GetWizardResult(), 2);
    EXPECT_EQ(m_gui->BoxTexts().size(), 1u);
}

// Destroying the window has to let the thread finish and not cut it off: it uses the page's state,
// and half the files would be missing.
TEST_F(YProcessingPageTest, DestroyingTheWindowWaitsForTheThread)
{
    Pack(kTwoDirectories, kProcessingFiles);
    GateAt("b.bin");
    Open();
    m_sfx->reached.Wait();
    // The wait keeps running posted calls: this one lets the thread go on.
    m_gui->gui.windows->PostToGuiThread([this] { m_sfx->released.Set(); });
    // Blocks until the thread ends. The release posted above can run only inside this wait; a wait
    // that ran no posted calls would hang here.
    m_window.reset();
    ExpectInstalled();
    // Runs whatever the thread posted before it ended. The window is gone by now, and none of it
    // may bring up a box.
    m_gui->Pump();
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{});
}

// Runs the whole wizard as one blocking call against a local update server. The steps a user would
// take are therefore prepared beforehand and carried out from inside the wizard's modal loop.
class YRunSetupWizardTest : public YProcessingPageTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        // The offered update dates from 2000 and the installed product from 2020, so the search
        // finds nothing newer and ends with a message.
        m_server.SetIndex(R"(<u><update name="Old" size="1" time="2000-01-01 00:00:00"/></u>)");
    }
    // The wizard as the main routine runs it: the test waits on the success page, sets the update
    // box and leaves by Exit.
    void Run(bool searchUpdates)
    {
        // The server's address goes into the package, which is where the update search gets it
        // from.
        Pack("<install name='Sample' time='2020-01-01 00:00:00' updateaddress='" + m_server.Address() +
                 "'><directory id='main' name='Program' default='{programfiles}/Sample'/>"
                 "<onsuccess><info type='success'/></onsuccess></install>");
        // The hook runs while the window is being shown, under its lock: the rest runs from the
        // modal loop.
        m_gui->OnWindow("YSetupWindow", [this, searchUpdates](YControl& control) {
            auto* window = static_cast<YSetupWindow*>(&control);
            m_gui->gui.windows->PostToGuiThread([this, searchUpdates, window] {
                // The thread's end alone does not change the page. The events it posted are run
                // next, and only then is the success page current.
                YWaitForThreadEnd(window->GetProcessingPage()->GetInstallThread());
                m_gui->gui.windows->ExecutePendingEvents();
                auto* success = dynamic_cast<YInfoSetupPage*>(window->GetCurrentPage());
                ASSERT_NE(success, nullptr);
                EXPECT_EQ(Name(success), "onsuccess");
                if (searchUpdates) {
                    // Setting the box from code does not count as a click, so the handler is
                    // called by hand with the box as its sender.
                    success->GetUpdateBox()->SetCheck(1);
                    YOnNotifyParams params;
                    params.sender = success->GetUpdateBox();
                    YInfoSetupPage::OnCheckBoxClick(success, &params);
                }
                // Ends the modal loop, and with it the blocking call below.
                m_gui->Press(window, "Exit");
            });
        });
        // Returns only after the wizard has closed and any update search has finished, so the hook
        // must be in place before it.
        YRunSetupWizard(*m_library);
    }
    // The log exists only once a request has come in, so its absence shows that no contact was
    // made.
    bool ServerAsked() const { return fs::exists(m_box.Path("server/requests.log")); }

    // Uses the sandbox of the base class, which is constructed before this member and destroyed
    // after it.
    YUpdateFixtureServer m_server{m_box.Path("server")};
};

TEST_F(YRunSetupWizardTest, TheTickedBoxRunsTheUpdateManager)
{
    Run(true);
    // The order counts: the update window opens after the wizard and not over it.
    EXPECT_EQ(m_gui->Windows(), (std::vector<std::string>{"YSetupWindow", "updateinstaller"}));
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{"No updates or packages are available at the moment."});
    EXPECT_TRUE(ServerAsked());
    // The runner leaves the process in the installed program's folder.
    EXPECT_EQ(fs::current_path().string(), Root("opt/Sample"));
}

TEST_F(YRunSetupWizardTest, AnUntickedBoxAsksNoServer)
{
    Run(false);
    EXPECT_EQ(m_gui->Windows(), std::vector<std::string>{"YSetupWindow"});
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{});
    EXPECT_FALSE(ServerAsked());
    // Leaving the box unticked skips only the search; the installation itself is complete.
    EXPECT_TRUE(fs::exists(Root("opt/Sample/setup.state")));
}

} // namespace
