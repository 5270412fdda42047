// The X server killed under the web downloader. A download under way stops as Cancel stops it:
// what was fetched stays, the state is the one a Cancel leaves, the loss and the stop are told on
// standard error, the status is 2, and the next run goes on from there. A download that was
// complete, or had failed, when the server went (its last box up) ends with its own status and
// says so on standard error; a loss before anything was saved ends with 255 and writes nothing.
// The tests' server holds a reply back, so the loss comes while the downloader waits for it.
#include "tests/e2e/YDownloaderFixture.h"
#include "tests/e2e/x11/YX11LostServerSupport.h"
#include "tests/e2e/x11/YX11ProgramScript.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YXvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace e2e {
namespace {

constexpr const char* kStoppedText =
    "The download has been stopped. Start the downloader again to continue it.\n";
constexpr const char* kDownloadedText = "The software has successfuly been downloaded.\n";

class YX11LostServerDownload : public YDownloaderTest {
protected:
    // Whether the tests' server was asked for route.
    bool Asked(const std::string& route) const
    {
        for (const std::string& request : m_server.Requests())
            if (request.find(" " + route + " ") != std::string::npos)
                return true;
        return false;
    }

    // Whether a visible window titled title is on display.
    bool Shows(const std::string& display, const std::string& title) const
    {
        const ProgramRun search =
            RunExecutable("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"},
                          Path(), Path("search"), {{"DISPLAY", display}}, YTestSecondsLeft());
        return search.ending.status == 0 && !search.out.empty();
    }

    // The downloader ("media/quill.exe") on a server of its own, the server killed once ready
    // (asked with the display and the program's process id while the program runs) says so; how
    // the program ended.
    Ending LoseServerWhen(const std::function<bool(const std::string& display, pid_t program)>& ready)
    {
        YXvfbServer server;
        fs::remove(Path("log.out"));
        fs::remove(Path("log.err"));
        const pid_t program =
            StartOnDisplay(Path("media/quill.exe"), {}, server.Display(), {}, Path("log"));
        bool met = false;
        while (!met && YTestMillisecondsLeft() > 0) {
            siginfo_t info{};
            if (waitid(P_PID, id_t(program), &info, WEXITED | WNOHANG | WNOWAIT) != 0
                || info.si_pid == program)
                break;
            met = ready(server.Display(), program);
            if (!met)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        server.Kill();
        const Ending ending = Reap(program, YTestSecondsLeft());
        EXPECT_TRUE(met) << "the program never came to where the server is killed (status "
                         << ending.status << ")\n" << Err();
        return ending;
    }
};

// The server killed while the second part is half-way, or while the question of its Cancel is up:
// the state and the files are byte for byte those a Cancel at the same place leaves, the lock is
// given back, and the next run fetches only what is missing.
TEST_F(YX11LostServerDownload, ADownloadUnderWayStopsAsCancelStopsItAndEndsWithTwo)
{
    const DownloadFile notes{"notes.txt", "notes", {"first part, ", std::string(40000, 's')}};
    Publish("m", {notes});
    const std::string route = notes.PartRoute("m", 1);
    m_server.SetFault(route, "{\"gate\": " + YJsonText(Path("gate")) + ", \"gate_at\": 8192}");
    const std::string folder = Path("media/quill");

    // What a Cancel leaves, pressed while the part is held.
    Media(Definition(Mirror("m")));
    const YUpdateFixtureServer* server = &m_server;
    Script script;
    script.actWhileBusy = true;
    script.act = [server, route](Driver& driver, YControl& window) {
        if (Utf8(window.GetCaption()) != "Quill downloader")
            return;
        for (const std::string& request : server->Requests())
            if (request.find(" " + route + " ") != std::string::npos)
                driver.Press(window, "cancel", "progress");
    };
    const Ending cancel = Entry(Path("media/quill.exe"), {}, std::move(script));
    ASSERT_FALSE(cancel.killed) << "the cancel did not end the downloader";
    ASSERT_EQ(cancel.status, 2) << Err();
    ASSERT_EQ(ReadFile(folder + "/notes.txt"), notes.parts[0]);
    const std::string cancelled = YChecksumListing(folder);

    for (const bool question : {false, true}) {
        SCOPED_TRACE(question ? "at the question of Cancel" : "while the part is held");
        Media(Definition(Mirror("m")));
        m_server.ClearRequests();
        // Cancel is the row along the progress window's bottom.
        m_box.WriteScript("cancel.sh", X11WindowFunction() +
                                           "window=$(window $1 --name '^Quill downloader$') || exit 1\n"
                                           "eval \"$(xdotool getwindowgeometry --shell $window)\"\n"
                                           "until xdotool search --onlyvisible --name '^Question$'; do\n"
                                           "  xdotool mousemove --window $window $((WIDTH / 2)) "
                                           "$((HEIGHT - 10)) click 1 || exit 1\n"
                                           "  sleep 0.3\n"
                                           "done\n");
        pid_t person = -1;
        const Ending ending = LoseServerWhen([&](const std::string& display, pid_t program) {
            if (!Asked(route))
                return false;
            if (!question)
                return true;
            if (person < 0)
                person = StartExecutable("/bin/sh", {Path("cancel.sh"), std::to_string(program)},
                                         Path(), Path("person"), {{"DISPLAY", display}});
            return Shows(display, "Question");
        });
        if (person > 0) {
            kill(-person, SIGKILL);
            Reap(person, 10);
        }
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 2) << Err();
        EXPECT_EQ(Err(), std::string(kX11LostText) + kStoppedText);
        EXPECT_EQ(YChecksumListing(folder), cancelled);
    }

    // Headless, with the part let through: only it is fetched.
    m_box.WriteFile("gate", "");
    m_server.ClearRequests();
    const Ending next = Entry(Path("media/quill.exe"), {}, Script());
    ASSERT_FALSE(next.killed);
    EXPECT_EQ(next.status, 0) << Err();
    EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow,
                                               "box The software has successfuly been downloaded."}));
    const std::vector<std::string> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find(" " + route + " "), std::string::npos) << requests[0];
    EXPECT_TRUE(ReadFile(folder + "/notes.txt") == notes.Contents());
}

// The server killed at the run's last box, or while the index is held before anything is saved.
TEST_F(YX11LostServerDownload, TheLastBoxLostTellsTheOutcomeAndALossBeforeAnythingEndsWith255)
{
    const std::string installer = "#!/bin/sh\necho ran > '" + Path("marker") + "'\n";
    const DownloadFile notes{"notes.txt", "notes", {"some ", "notes\n"}};
    Publish("installer", {notes, {"setup.exe", "setup", {installer.substr(0, 10), installer.substr(10)}}});
    Publish("plain", {notes});
    Publish("damaged", {{"notes.txt", "notes", {"some ", "notes\n"}, true}});
    Publish("held", {notes});
    m_server.SetFault("/held/Quill/INDEX.ZIP", "{\"gate\": " + YJsonText(Path("never")) + "}");

    const struct {
        const char* name;
        std::string mirror;
        std::string window;  // the box up when the server is killed; none: the index held
        int status;
        std::string err;
        std::set<std::string> folder;
    } cases[] = {
        {"the question whether to run the installer", "installer", "Question", 0,
         std::string(kX11LostText) + kDownloadedText, {"downloader.dat", "notes.txt", "setup.exe"}},
        {"the box of a complete download", "plain", "Information", 0,
         std::string(kX11LostText) + kDownloadedText, {"downloader.dat", "notes.txt"}},
        {"the box of a failed download", "damaged", "Error", 1,
         std::string(kX11LostText) + "The downloaded file is damaged. Please try again later.\n",
         {"downloader.dat"}},
        {"the index held", "held", "", 255, kX11LostText, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media(Definition(Mirror(c.mirror)));
        fs::remove(Path("marker"));
        const Ending ending = LoseServerWhen([&](const std::string& display, pid_t) {
            return c.window.empty() ? Asked("/held/Quill/INDEX.ZIP") : Shows(display, c.window);
        });
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, c.status) << Err();
        EXPECT_EQ(Err(), c.err);
        EXPECT_EQ(SandboxTree(Path("media/quill")), c.folder);
        // Nobody said yes.
        EXPECT_FALSE(fs::exists(Path("marker")));
    }
}

} // namespace
} // namespace e2e
