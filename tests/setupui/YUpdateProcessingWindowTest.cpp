// The update window's processing over a product installed for real: the stop asked through Exit
// (and through a close request) during a download and while an update is put in place, a failed
// download, and the window destroyed while its thread waits for a message box.
#include "controls/YButton.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "setupui/YUpdateInstallerWindow.h"
#include "tests/app/YInstallFixture.h"
#include "tests/setupui/YSetupUiFixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class YUpdateProcessingWindowTest : public YInstallFixture {
protected:
    void SetUp() override
    {
        m_gui = std::make_unique<YSetupUiGui>();
        YUseSandboxFolders(m_box);
        m_server = std::make_unique<YUpdateFixtureServer>(m_box.Path("server"));
        ASSERT_EQ(m_server->Error(), "");
        ASSERT_EQ(Install(), "");
        m_main = Root("opt/Sample Product");
        auto state = ParseXML(YReadFile(m_main + "/setup.state"));
        state->SetAttribute("updateaddress", YFromSystemText(m_server->Address()));
        state->SaveToFile(YFromSystemText(m_main + "/setup.state"), false, "UTF-8");
        fs::current_path(m_main);
    }
    void TearDown() override
    {
        if (m_helper.joinable())
            m_helper.join();
        m_window.reset();
        m_gui.reset();
    }

    // An update that writes one file, name, into the program folder; served for the title.
    // Returns the package's size.
    std::string Offer(const std::string& title, const std::string& name, const std::string& bytes)
    {
        const std::string folder = "packages/" + title + "/";
        m_box.WriteFile(folder + "def.xml", R"(<install name="P"><files name="Program" path="program">
            <file name=")" + name + R"(" op="create"/></files></install>)");
        m_box.WriteFile(folder + "src/program/" + name, bytes);
        YPackBuild(Y(folder + "def.xml"), Y(folder + "src"), Y(folder + "package.dat"));
        m_server->SetUpdate(title, m_box.Path(folder + "package.dat"));
        return std::to_string(fs::file_size(m_box.Path(folder + "package.dat")));
    }
    // Three updates, u1 to u3, each writing its own file.
    void OfferThree()
    {
        std::string index = "<offers>";
        for (int i = 1; i <= 3; ++i) {
            const std::string title = "u" + std::to_string(i);
            const std::string size = Offer(title, title + ".txt", title);
            index += "<update name=\"" + std::to_string(i) + "\" size=\"" + size
                     + "\" time=\"2999-01-01 00:00:0" + std::to_string(i) + "\" filename=\"" + title
                     + ".dat\"/>";
        }
        m_server->SetIndex(index + "</offers>");
    }

    void OpenAndFetch()
    {
        m_window = std::make_unique<YUpdateInstallerWindow>(nullptr);
        m_window->Show();
        m_window->GetContext().FetchUpdateIndex();
        m_gui->Pump();
    }
    // Runs on the GUI thread once its loop takes posted calls again.
    void OnGuiThread(std::function<void()> call) { m_gui->gui.windows->PostToGuiThread(std::move(call)); }
    // Once the title's download has reached the server, action on the GUI thread.
    void WhenDownloading(const std::string& title, std::function<void()> action)
    {
        m_helper = std::thread([this, title, action] {
            EXPECT_TRUE(m_server->WaitForDownload(title));
            OnGuiThread(action);
        });
    }
    // The modal run, started by a click on the action button.
    int ProcessModally()
    {
        OnGuiThread([this] { m_gui->Press(m_window.get(), "Process"); });
        return m_window->ShowModal(YControl::KeepOwner());
    }
    // Presses the action button of the update window the GUI thread runs next.
    void ProcessOnceShown()
    {
        OnGuiThread([this] {
            for (YControl* window : m_gui->gui.windows->GetWindowList())
                if (Utf8(window->GetName()) == "updateinstaller")
                    m_gui->Press(window, "Process");
        });
    }
    // "Process" and "Exit" of window, each when enabled.
    static std::string EnabledButtons(YControl* window)
    {
        std::string names;
        for (const char* name : {"Process", "Exit"})
            if (YHeadlessFixture::Find(window, name)->IsEnabled())
                names += names.empty() ? name : std::string(" ") + name;
        return names;
    }
    // Message boxes on the screen.
    int VisibleBoxes() const
    {
        int count = 0;
        for (YControl* window : m_gui->gui.windows->GetWindowList())
            if (dynamic_cast<YMessageDialogWindow*>(window) && window->IsWindowVisible())
                ++count;
        return count;
    }
    void OpenGate() { m_box.WriteFile("gate", ""); }
    std::string GateFault() const { return R"({"gate": )" + YJsonText(m_box.Path("gate")) + "}"; }

    std::unique_ptr<YSetupUiGui> m_gui;
    std::unique_ptr<YUpdateFixtureServer> m_server;
    std::unique_ptr<YUpdateInstallerWindow> m_window;
    std::thread m_helper;
    std::string m_main;
};

TEST_F(YUpdateProcessingWindowTest, ExitDuringProcessingStopsBeforeTheNextItem)
{
    OfferThree();
    m_server->SetFault("getupdate:u2", GateFault());
    OpenAndFetch();
    ASSERT_EQ(m_window->GetUpdatesList()->GetItemCount(), 3);

    // While it works only Exit stays enabled: it is the way to stop.
    std::string enabled;
    WhenDownloading("u2", [this, &enabled] {
        enabled = EnabledButtons(m_window.get());
        m_gui->Press(m_window.get(), "Exit");
    });
    m_gui->ThenAnswer("Button0");  // Yes, terminate
    // The download ends at once: the end's box alone tells it.
    int open = -1;
    m_gui->ThenBox([this, &open](YMessageDialogWindow& box) {
        open = VisibleBoxes();
        // Only now may the held download go on.
        OpenGate();
        m_gui->Press(&box, "Button0");
    });
    EXPECT_EQ(ProcessModally(), 1);
    EXPECT_EQ(enabled, "Exit");

    EXPECT_EQ(m_gui->BoxTexts(),
              (std::vector<std::string>{"Are you sure you want to terminate the installation?",
                                        "The installation has been stopped: 1 of 3 items have been installed."}));
    EXPECT_EQ(open, 1);
    // The download under way ends with the stop: the server may hold it for ever.
    EXPECT_EQ(m_server->Downloads(), (std::vector<std::string>{"u1", "u2"}));
    EXPECT_EQ(YReadFile(m_main + "/u1.txt"), "u1");
    EXPECT_FALSE(fs::exists(m_main + "/u2.txt"));
    EXPECT_FALSE(fs::exists(m_main + "/u3.txt"));
}

// Exit while an update is being put in place (its program runs): that update is completed, which
// the user is told, and the end's box follows once that notice is closed, never over it.
TEST_F(YUpdateProcessingWindowTest, ExitWhileAnUpdateIsInstalledLetsItEndFirst)
{
    // Says it runs, then waits (at most a minute) for "go" in its working directory.
    YWriteTestFile(m_main + "/hold.sh",
                    "#!/bin/sh\n: > running\ni=0\nwhile [ ! -f go ] && [ $i -lt 600 ]; do "
                    "sleep 0.1; i=$((i+1)); done\n");
    fs::permissions(m_main + "/hold.sh", fs::perms(0755));
    const std::string size1 = Offer("u1", "u1.txt", "u1");
    const std::string size2 = Offer("u2", "u2.txt", "u2");
    m_server->SetIndex("<offers><update name=\"1\" size=\"" + size1
                       + "\" time=\"2999-01-01 00:00:01\" filename=\"u1.dat\" execute=\"hold.sh\"/>"
                       + "<update name=\"2\" size=\"" + size2
                       + "\" time=\"2999-01-01 00:00:02\" filename=\"u2.dat\"/></offers>");
    OpenAndFetch();
    m_helper = std::thread([this] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(m_main + "/running") && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        OnGuiThread([this] { m_gui->Press(m_window.get(), "Exit"); });
    });
    m_gui->ThenAnswer("Button0");  // Yes, terminate
    m_gui->ThenBox([this](YMessageDialogWindow& box) {
        // The update ends while its notice is still open.
        YWriteTestFile(m_main + "/go", "");
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_window->GetContext().GetProcessingThread().GetExitCode() == -2
               && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_gui->Press(&box, "Button0");
    });
    int open = -1;
    m_gui->ThenBox([this, &open](YMessageDialogWindow& box) {
        open = VisibleBoxes();
        m_gui->Press(&box, "Button0");
    });
    EXPECT_EQ(ProcessModally(), 1);
    EXPECT_EQ(m_gui->BoxTexts(),
              (std::vector<std::string>{
                  "Are you sure you want to terminate the installation?",
                  "Program will terminate as soon as current update is installed.",
                  "The installation has been stopped: 1 of 2 items have been installed."}));
    EXPECT_EQ(open, 1) << "the end's box came over the notice";
    EXPECT_EQ(m_server->Downloads(), std::vector<std::string>{"u1"});
    EXPECT_EQ(YReadFile(m_main + "/u1.txt"), "u1");
    EXPECT_FALSE(fs::exists(m_main + "/u2.txt"));
}

TEST_F(YUpdateProcessingWindowTest, ACloseRequestDuringProcessingAsksTheTerminateQuestion)
{
    OfferThree();
    m_server->SetFault("getupdate:u1", GateFault());
    OpenAndFetch();
    WhenDownloading("u1", [this] { m_gui->gui.backend->InjectClose(m_gui->gui.Native(m_window.get())); });
    m_gui->ThenBox([this](YMessageDialogWindow& box) {
        OpenGate();
        // The work ends while the question is still open; its end may reach the window inside
        // the question's loop.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_window->GetContext().GetProcessingThread().GetExitCode() == -2
               && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_gui->Press(&box, "Button1");  // No: go on
    });
    EXPECT_EQ(ProcessModally(), 1);
    EXPECT_EQ(m_gui->BoxTexts(),
              (std::vector<std::string>{"Are you sure you want to terminate the installation?",
                                        "Updates has been successfuly installed."}));
    EXPECT_EQ(m_server->Downloads(), (std::vector<std::string>{"u1", "u2", "u3"}));
    EXPECT_EQ(YReadFile(m_main + "/u3.txt"), "u3");
}

TEST_F(YUpdateProcessingWindowTest, AFailedDownloadShowsItsMessageAsTheError)
{
    OfferThree();
    m_server->SetFault("getupdate:u2", R"({"status": 404})");
    OpenAndFetch();
    EXPECT_EQ(ProcessModally(), 1);
    EXPECT_EQ(m_gui->BoxTexts(),
              std::vector<std::string>{
                  "Could not download a file from the update server (HTTP status 404 Not Found)."});
    EXPECT_EQ(m_gui->Boxes()[0].owner, "updateinstaller");
    EXPECT_EQ(YReadFile(m_main + "/u1.txt"), "u1");
    EXPECT_FALSE(fs::exists(m_main + "/u2.txt"));
}

TEST_F(YUpdateProcessingWindowTest, DestroyingTheWindowAnswersTheThreadsBox)
{
    // The update shows a notice from the processing thread once installed: the thread waits for
    // the GUI thread, which is in the window's destructor by then.
    const std::string size1 = Offer("u1", "u1.txt", "u1");
    const std::string size2 = Offer("u2", "u2.txt", "u2");
    m_server->SetIndex("<offers><update name=\"1\" size=\"" + size1
                       + "\" time=\"2999-01-01 00:00:01\" filename=\"u1.dat\" showinfo=\"Read me\"/>"
                       + "<update name=\"2\" size=\"" + size2
                       + "\" time=\"2999-01-01 00:00:02\" filename=\"u2.dat\"/></offers>");
    OpenAndFetch();
    m_window->OnProcess();
    ASSERT_TRUE(m_server->WaitForDownload("u1"));
    m_window.reset();
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{"Read me"});
    EXPECT_EQ(YReadFile(m_main + "/u1.txt"), "u1");
    EXPECT_EQ(m_server->Downloads(), std::vector<std::string>{"u1"});
    EXPECT_EQ(m_gui->gui.windows->GetWindowList().GetCount(), 0);
}

TEST_F(YUpdateProcessingWindowTest, PackageModeReportsWhetherThePackageWasInstalled)
{
    Offer("pk", "pk.txt", "package file");
    auto offer = ParseXML(
        R"(<updateinformation name="Pack" package="1" time="2030-01-01 00:00:00">Extras</updateinformation>)");
    YStdFileStream source(Y("packages/pk/package.dat"), Y_FILE_READ);
    // The work's end finds both buttons as the work left them: a package is not stopped halfway.
    std::string enabled = "(no box)";
    m_gui->ThenBox([this, &enabled](YMessageDialogWindow& box) {
        enabled = EnabledButtons(box.GetOwner());
        m_gui->Press(&box, "Button0");
    });
    ProcessOnceShown();
    EXPECT_TRUE(YRunPackageInstaller(*offer, source));
    EXPECT_EQ(enabled, "");
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{"Updates has been successfuly installed."});
    EXPECT_EQ(YReadFile(m_main + "/pk.txt"), "package file");
    EXPECT_NE(YReadFile(m_main + "/setup.state").find("name=\"Pack\""), std::string::npos);

    // A stream that holds no package: its error, and nothing installed.
    YMemoryStream junk;
    junk.Write("not a package", 13);
    ProcessOnceShown();
    EXPECT_FALSE(YRunPackageInstaller(*offer, junk));
    EXPECT_EQ(m_gui->BoxTexts().back(), "The update has not been downloaded correctly. Please try again.");

    // Closed without processing: not installed either.
    OnGuiThread([this] {
        for (YControl* window : m_gui->gui.windows->GetWindowList())
            if (Utf8(window->GetName()) == "updateinstaller")
                m_gui->Press(window, "Exit");
    });
    EXPECT_FALSE(YRunPackageInstaller(*offer, source));
    EXPECT_EQ(m_gui->BoxTexts().back(), "Are you sure you want to close the application?");
}

} // namespace
