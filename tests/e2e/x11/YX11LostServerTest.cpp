// The X server killed under the running program while it works: the installation, the removal
// and the update under way go on to their end without a window, the loss and what became of the
// work are told on standard error, and the exit status is the work's (0), never the 255 of a run
// that did nothing; a loss before anything was done still ends with 255 and changes nothing. The
// program is held at one of its file-system calls (a seccomp filter, as the killed-run tests do)
// while the server is killed, so the loss comes in the middle of the work every time.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/e2e/x11/YX11LostServerSupport.h"
#include "tests/e2e/x11/YX11ProgramScript.h"
#include "tests/support/YXvfbServer.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

bool Renames(const YSyscallKillCall& call, const std::string& into)
{
    return call.kind == YSyscallKillCall::Rename && call.newName == into;
}

class YX11LostServer : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        MakeSystemFolders();
    }

    // A person at the display: the script's lines run against program (its process id) until it
    // ends; they stop mattering once the server is gone.
    pid_t Person(const std::string& display, pid_t program, const std::string& lines)
    {
        m_box.WriteScript("person.sh", "program=" + std::to_string(program) + "\n" + lines);
        return StartExecutable("/bin/sh", {Path("person.sh")}, Path(), Path("person"),
                               {{"DISPLAY", display}});
    }

    // Runs path with arguments on a server of its own, held at the call pick chooses while a
    // person does what lines say; once held, the server is killed and the program let go on.
    // Returns how the program ended.
    Ending LoseServerAt(const std::string& path, const std::vector<std::string>& arguments,
                        std::function<bool(const YSyscallKillCall&)> pick, const std::string& lines,
                        const std::function<void()>& whileHeld = {})
    {
        YXvfbServer server;
        CallHold hold;
        fs::remove(Path("log.out"));
        fs::remove(Path("log.err"));
        const pid_t program = StartOnDisplay(path, arguments, server.Display(),
                                             hold.At(std::move(pick)), Path("log"));
        const pid_t person = Person(server.Display(), program, lines);
        const bool reached = hold.Reached(program);
        if (reached && whileHeld)
            whileHeld();
        server.Kill();
        hold.Release();
        const Ending ending = Reap(program, YTestSecondsLeft());
        if (person > 0) {
            kill(-person, SIGKILL);
            Reap(person, 10);
        }
        EXPECT_TRUE(reached) << "the program never came to the call (status " << ending.status
                             << ")\n" << Out() << Err() << ReadFile(Path("person.err"))
                             << ReadFile(Path("person.out"));
        return ending;
    }
};

// The wizard walked through from outside; the person's clicks end with the server.
std::string WalkThrough()
{
    return "'" Y_TEST_SOURCE_DIR "/scripts/demo-walkthrough.sh' 'Quillmere Notes installer' "
           "pictures $program 600\n";
}

TEST_F(YX11LostServer, AnInstallationGoesOnToItsEndAndTheRunEndsWithZero)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    // What an installation leaves when nothing goes wrong.
    SaveSandbox("clean");
    ASSERT_EQ(Install().status, 0) << Err();
    const std::set<std::string> installed = Sandbox();
    const std::string state = ReadFile(Main("setup.state"));
    RestoreSandbox("clean");

    const Ending ending = LoseServerAt(Path("build/quillmere-setup"), {},
                                       [](const YSyscallKillCall& call) {
                                           return Renames(call, "quillmere.png");
                                       },
                                       WalkThrough(), [&] {
                                           // Caught in the middle of the copying.
                                           EXPECT_TRUE(fs::exists(Main("quillmere.sh")));
                                           EXPECT_FALSE(fs::exists(Main("quillmere.png")));
                                       });
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Err(), std::string(kX11LostText) + "The installation has been completed.\n");
    EXPECT_EQ(Sandbox(), installed);
    EXPECT_EQ(ReadFile(Main("setup.state")).size(), state.size());

    // The next run of the installer finds a whole installation and installs over it.
    ASSERT_EQ(Install().status, 0) << Err();
    EXPECT_EQ(Sandbox(), installed);
}

TEST_F(YX11LostServer, ARemovalGoesOnToItsEndAndTheRunEndsWithZero)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    SaveSandbox("clean");
    ASSERT_EQ(Install().status, 0) << Err();
    SaveSandbox("installed");
    ASSERT_EQ(Entry(Main("setup.exe"), {}, Pressing("uninstaller", "Uninstall")).status, 0) << Err();
    const std::set<std::string> removed = Sandbox();
    RestoreSandbox("installed");

    // The Uninstall button is the first third of the row along the window's bottom.
    const std::string lines = X11WindowFunction() +
                              "window=$(window $program --name '^Uninstaller$') || exit 1\n"
                              "while kill -0 $program 2>/dev/null; do\n"
                              "  eval \"$(xdotool getwindowgeometry --shell $window)\" || exit 1\n"
                              "  xdotool mousemove --window $window $((WIDTH / 6)) $((HEIGHT - 35)) "
                              "click 1 || exit 1\n"
                              "  sleep 0.5\n"
                              "done\n";
    const Ending ending = LoseServerAt(Main("setup.exe"), {},
                                       [](const YSyscallKillCall& call) {
                                           return call.kind == YSyscallKillCall::Remove
                                                  && call.name == "quillmere.png";
                                       },
                                       lines);
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Err(), std::string(kX11LostText) + "Uninstallation has been completed.\n");
    EXPECT_EQ(Sandbox(), removed);
}

TEST_F(YX11LostServer, AnUpdateGoesOnToItsEndAndTheRunEndsWithZero)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    ASSERT_EQ(Install().status, 0) << Err();
    // One update offered by the server: a new file and a changed one.
    m_box.WriteFile("offer/files/program/docs/changes.txt", "1.1\n1.0\n");
    m_box.WriteFile("offer/files/program/v11.txt", "1.1\n");
    m_box.WriteFile("offer/install.xml",
                    "<install name=\"Quillmere Notes\" installationname=\"QuillmereNotes\">"
                    "<files name=\"Notebook\" path=\"program\"><dir name=\"docs\" op=\"update\">"
                    "<file name=\"changes.txt\" op=\"update\"/></dir>"
                    "<file name=\"v11.txt\" op=\"create\"/></files></install>");
    Pack("offer", "update.dat");
    const std::string file = Path("offer/update.dat");
    m_server.SetUpdate("q11", file);
    m_server.SetIndex("<updates><update name=\"Quillmere 1.1\" size=\""
                      + std::to_string(fs::file_size(file))
                      + "\" time=\"2027-02-01 10:00:00\" filename=\"q11.dat\">New.</update></updates>");

    // "Download and install" is the left half of the row along the window's bottom; it is
    // pressed until the offer has come and the update begins.
    const std::string lines = X11WindowFunction() +
                              "window=$(window $program --name '^Update installer$') || exit 1\n"
                              "while kill -0 $program 2>/dev/null; do\n"
                              "  eval \"$(xdotool getwindowgeometry --shell $window)\" || exit 1\n"
                              "  xdotool mousemove --window $window $((WIDTH / 4)) $((HEIGHT - 35)) "
                              "click 1 || exit 1\n"
                              "  sleep 0.5\n"
                              "done\n";
    const Ending ending = LoseServerAt(Main("setup.exe"), {"update"},
                                       [](const YSyscallKillCall& call) {
                                           return Renames(call, "v11.txt");
                                       },
                                       lines);
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Err(), std::string(kX11LostText) + "Updates has been successfuly installed.\n");
    EXPECT_EQ(ReadFile(Main("v11.txt")), "1.1\n");
    EXPECT_EQ(ReadFile(Main("docs/changes.txt")), "1.1\n1.0\n");
    // The record holds the update's time as the product's.
    EXPECT_NE(ReadFile(Main("setup.state")).find(" time=\"2027-02-01 10:00:00\""), std::string::npos);
}

// The "md5" mode lost its display as it puts the digest file in place: the file is what it was
// for, so the run ends with 0 whatever became of the clipboard and the box after it.
TEST_F(YX11LostServer, TheDigestModeEndsWithZeroOnceItsFileIsWritten)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const Ending ending = LoseServerAt(Path("build/quillmere-setup"), {"md5", Path("build/setup.dat")},
                                       [](const YSyscallKillCall& call) {
                                           return Renames(call, "setup.dat.md5");
                                       },
                                       "");
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_NE(Err().find(kX11LostText), std::string::npos) << Err();
    EXPECT_EQ(ReadFile(Path("build/setup.dat.md5")).size(), 33u);
}

// Before anything is done, the loss ends the run as a run without a display: 255, nothing made.
TEST_F(YX11LostServer, ALossBeforeAnythingIsDoneChangesNothingAndEndsWith255)
{
    SaveSandbox("clean");
    const std::set<std::string> clean = Sandbox();
    YXvfbServer server;
    fs::remove(Path("log.err"));
    const pid_t program = StartOnDisplay(Path("build/quillmere-setup"), {}, server.Display(), {},
                                         Path("log"));
    const pid_t person = Person(server.Display(), program,
                                X11WindowFunction() +
                                    "window $program --name '^Quillmere Notes installer$' "
                                    "> /dev/null\n");
    ASSERT_GT(person, 0);
    const Ending shown = Reap(person, YTestSecondsLeft());
    ASSERT_EQ(shown.status, 0) << "the wizard's window did not come";
    server.Kill();
    const Ending ending = Reap(program, YTestSecondsLeft());
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 255);
    EXPECT_EQ(Err(), kX11LostText);
    EXPECT_EQ(Sandbox(), clean);
}

} // namespace
} // namespace e2e
