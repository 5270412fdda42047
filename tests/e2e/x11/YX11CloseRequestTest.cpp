// Close requests from outside (a task bar's or pager's WM_DELETE_WINDOW) to the wizard while it
// asks whether to leave: the question comes to the front and stays the only one, and one click
// answers it. A drag source over the wizard, which takes no files, finds no drop target.
#include "platform/YPlatformClock.h"
#include "platform/YX11ClipboardPeer.h"
#include "platform/YX11Probe.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/e2e/x11/YX11ProgramScript.h"
#include "tests/support/YXvfbServer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace e2e {
namespace {

TEST(YX11CloseRequest, CloseRequestsDuringTheExitQuestionLeaveOneQuestionThatOneClickAnswers)
{
    YTestSandbox box;
    YXvfbServer server;
    BuildDemoInstaller(box);
    const std::map<std::string, std::string> environment = X11Environment(server);
    const pid_t installer = StartExecutable(box.Path("quillmere-setup"), {}, box.Path(),
                                            box.Path("installer"), environment);
    ASSERT_GT(installer, 0);
    auto sh = [&](const std::string& name, const std::string& lines) {
        box.WriteScript(name + ".sh", "program=" + std::to_string(installer) + "\n"
                                          + X11WindowFunction() + lines);
        return RunExecutable("/bin/sh", {box.Path(name + ".sh")}, box.Path(), box.Path(name),
                             environment, YTestSecondsLeft());
    };
    // Exit is the right third of the row along the wizard's bottom.
    const ProgramRun asked = sh("ask", "wizard=$(window $program --name '^Quillmere Notes installer$') || exit 1\n"
                                       "eval \"$(xdotool getwindowgeometry --shell $wizard)\"\n"
                                       "xdotool mousemove --window $wizard $((WIDTH * 5 / 6)) $((HEIGHT - 22)) click 1\n"
                                       "window $program --onlyvisible --name '^Question$' > /dev/null || exit 1\n"
                                       "echo $wizard\n");
    ASSERT_EQ(asked.ending.status, 0) << asked.out << asked.err << ReadFile(box.Path("installer.err"));
    const unsigned long wizard = std::stoul(asked.out);

    YX11Probe probe(server.Display());
    // No control of the wizard takes files: it is offered to no drag source, and a drop on it is
    // not taken.
    EXPECT_TRUE(probe.GetProperty32(wizard, "XdndAware").empty());
    const YBackendRect place = probe.GetGeometry(wizard);
    bool statusAccepted = true;
    EXPECT_FALSE(probe.DragAndDrop(wizard, place.x + place.width / 2, place.y + place.height / 2,
                                   "text/uri-list", "file://" + box.Path("setup.dat") + "\r\n",
                                   [] {}, &statusAccepted));
    EXPECT_FALSE(statusAccepted);
    for (int i = 0; i < 5; ++i) {
        probe.SendDelete(wizard);
        probe.Sync();
        usleep(100000);
    }
    // A question the program would still be opening shows within this while.
    usleep(1000000);
    auto questions = [&] {
        const ProgramRun counted = sh("count", "xdotool search --onlyvisible --name '^Question$' | wc -l\n");
        return counted.out;
    };
    EXPECT_EQ(questions(), "1\n");

    // One click on Yes (the left half of the question's buttons) answers it; the wizard turns to
    // its last page, whose Exit ends the run as left by the user.
    const ProgramRun answered =
        sh("answer", "question=$(xdotool search --onlyvisible --name '^Question$' | head -n 1)\n"
                     "eval \"$(xdotool getwindowgeometry --shell $question)\"\n"
                     "xdotool mousemove --window $question $((WIDTH / 4)) $((HEIGHT - 21)) click 1\n"
                     "for wait in $(seq 50); do\n"
                     "  xdotool search --onlyvisible --name '^Question$' > /dev/null || exit 0\n"
                     "  kill -0 $program || exit 1\n"
                     "  sleep 0.1\n"
                     "done\n"
                     "exit 1\n");
    EXPECT_EQ(answered.ending.status, 0) << "a question stayed 5 s after the click\n"
                                          << answered.out << answered.err;
    EXPECT_EQ(questions(), "0\n");
    if (answered.ending.status != 0) {
        kill(-installer, SIGKILL);
        Reap(installer, 10);
        return;
    }
    sh("leave", "wizard=$(window $program --name '^Quillmere Notes installer$') || exit 1\n"
                     "while kill -0 $program 2>/dev/null; do\n"
                                        "  eval \"$(xdotool getwindowgeometry --shell $wizard)\" || exit 0\n"
                                        "  xdotool mousemove --window $wizard $((WIDTH / 2)) $((HEIGHT - 22)) click 1 || exit 0\n"
                                        "  sleep 0.5\n"
                                        "done\n");
    const Ending ending = Reap(installer, YTestSecondsLeft());
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 2) << ReadFile(box.Path("installer.err"));
}

class YX11PasteAndClose : public YWholeProgramTest {};

// A paste from a program that trickles its answer (a byte every 0.9 s) into the uninstaller's
// comments, then a close request from outside: the paste is given up without a word and the
// close request is answered at once, as Cancel (status 2), no error box in between.
TEST_F(YX11PasteAndClose, ACloseRequestDuringAPasteFromATricklingOwnerIsAnsweredAtOnce)
{
    ASSERT_EQ(m_server.Error(), "");
    BuildInstaller();
    MakeSystemFolders();
    ASSERT_EQ(Install().status, 0) << Err();
    YXvfbServer server;
    const std::map<std::string, std::string> environment = X11Environment(server);
    const pid_t program = StartExecutable(Main("setup.exe"), {}, Main(), Path("uninstaller"),
                                          environment);
    ASSERT_GT(program, 0);
    YX11ClipboardPeer owner(server.Display());
    owner.Own({{"UTF8_STRING", std::vector<uint8_t>(20, 'x')}}, true, 1, -1, 900);
    auto sh = [&](const std::string& name, const std::string& lines) {
        m_box.WriteScript(name + ".sh", "program=" + std::to_string(program) + "\n"
                                            + X11WindowFunction() + lines);
        return RunExecutable("/bin/sh", {Path(name + ".sh")}, Path(), Path(name), environment,
                             YTestSecondsLeft());
    };
    // The window once it holds still where it shows.
    const ProgramRun found = sh("find", "window=$(window $program --onlyvisible --name '^Uninstaller$') || exit 1\n"
                                        "was=\n"
                                        "while now=$(xdotool getwindowgeometry $window) && [ \"$now\" != \"$was\" ]; do\n"
                                        "  was=$now\n"
                                        "  sleep 0.3\n"
                                        "done\n"
                                        "echo $window\n");
    ASSERT_EQ(found.ending.status, 0) << found.out << found.err;
    const std::string window = found.out.substr(0, found.out.find('\n'));
    // A click into the comments box (across the window's middle, two thirds down), then Ctrl+V,
    // until the paste has begun: the owner sends its pieces. A busy machine may take the first
    // click before the box takes the focus.
    bool began = false;
    while (!began && YTestSecondsLeft() > 30) {
        const ProgramRun pasted =
            sh("paste", "window=" + window + "\n"
                        "eval \"$(xdotool getwindowgeometry --shell $window)\"\n"
                        "xdotool mousemove --window $window $((WIDTH / 2)) $((HEIGHT * 69 / 100)) click 1\n"
                        "xdotool windowfocus --sync $window key ctrl+v\n");
        ASSERT_EQ(pasted.ending.status, 0) << pasted.out << pasted.err;
        const int64_t from = YPlatformMilliseconds();
        while (!(began = owner.SentPieces() >= 1) && YPlatformMilliseconds() - from < 3000)
            usleep(10000);
    }
    ASSERT_TRUE(began) << "no paste began";
    YX11Probe probe(server.Display());
    const unsigned long id = std::stoul(window);
    const int64_t asked = YPlatformMilliseconds();
    probe.SendDelete(id);
    probe.Sync();
    sh("closed", "for wait in $(seq 500); do\n"
                 "  xdotool search --onlyvisible --name '^Uninstaller$' > /dev/null || exit 0\n"
                 "  sleep 0.02\n"
                 "done\n");
    const int64_t answered = YPlatformMilliseconds() - asked;
    EXPECT_LT(answered, 1500) << "the close request waited for the paste";
    const Ending ending = Reap(program, YTestSecondsLeft());
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 2) << ReadFile(Path("uninstaller.err"));
    EXPECT_LT(owner.SentPieces(), 5);
    // Nothing was removed.
    EXPECT_TRUE(fs::exists(Main("setup.state")));
}

} // namespace
} // namespace e2e
