// The built installer at rest: with its wizard shown and nobody touching it, none of its threads
// wakes periodically.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/e2e/x11/YX11ProgramScript.h"
#include "tests/support/YXvfbServer.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(YX11Idle, AShownWizardWakesAlmostNever)
{
    YTestSandbox box;
    YXvfbServer server;
    auto Y = [](const std::string& text) { return YFromSystemText(text); };
    YPackBuild(Y(DemoFolder() + "/install.xml"), Y(DemoFolder() + "/files"), Y(box.Path("setup.dat")));
    YPackWriteSfx(Y(Executable()), Y(box.Path("setup.dat")), Y(box.Path("quillmere-setup")));
    fs::permissions(box.Path("quillmere-setup"), fs::perms(0755));

    // Voluntary context switches (a thread that woke and waits again; a busy machine's taking
    // the processor from a running thread is no wake-up) summed over every thread of the
    // installer between two looks 2.5 s apart, the first 2 s after its window came. A thread
    // that ended meanwhile drops out; one that started counts from 0.
    const std::map<std::string, std::string> environment = X11Environment(server);
    const std::string script =
        X11BackgroundProgram(box.Path("quillmere-setup"), box.Path("installer.log"), "installer") +
        X11WindowFunction() +
        "window $installer --name '^Quillmere Notes installer$' > /dev/null || exit 10\n"
        "sleep 2\n"
        "look() {\n"
        "  for task in /proc/$installer/task/[0-9]*; do\n"
        "    awk -v id=\"${task##*/}\" '/^voluntary_ctxt_switches/ { n += $2 } END { print id, n }' \"$task/status\"\n"
        "  done 2>/dev/null\n"
        "}\n"
        "look > before\n"
        "sleep 2.5\n"
        "look > after\n"
        "kill -0 $installer || exit 11\n"
        "awk 'NR == FNR { was[$1] = $2; next } { n += $2 - was[$1] } END { print n + 0 }' before after\n";
    box.WriteScript("idle.sh", script);
    const ProgramRun run = RunExecutable("/bin/sh", {box.Path("idle.sh")}, box.Path(), box.Path("idle"),
                                         environment, YTestSecondsLeft());
    ASSERT_EQ(run.ending.status, 0) << "10: the installer ended without its window, 11: it ended "
                                       "while looked at\n"
                                    << run.out << run.err << ReadFile(box.Path("installer.log"));
    const int wakeUps = std::stoi(run.out);
    // Loose for a loaded machine: 50 in 10 s. Threads that poll at 10 or 50 ms wake hundreds of
    // times in that time.
    EXPECT_LE(wakeUps, 12) << "voluntary context switches in 2.5 s";
    std::printf("idle installer: %d voluntary context switches in 2.5 s\n", wakeUps);
}

} // namespace
} // namespace e2e
