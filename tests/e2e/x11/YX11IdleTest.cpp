// The built installer at rest: with its wizard shown and nobody touching it, none of its threads
// wakes periodically.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/e2e/x11/YX11ProgramScript.h"
#include "tests/support/YXvfbServer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace e2e {
namespace {

TEST(YX11Idle, AShownWizardWakesAlmostNever)
{
    YTestSandbox box;
    YXvfbServer server;
    BuildDemoInstaller(box);

    // Voluntary context switches (a thread that woke and waits again; a busy machine's taking
    // the processor from a running thread is no wake-up) summed over every thread of the
    // installer in spans of 2.5 s, the first starting 2 s after its window came. A thread that
    // ended meanwhile drops out; one that started counts from 0. The window comes before the
    // first page is painted: on a loaded machine that painting can outlast the 2 s, so spans
    // follow one another until one is quiet; a program that wakes periodically has none.
    constexpr int kMostWakeUps = 12, kSpans = 12;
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
        "for span in $(seq " + std::to_string(kSpans) + "); do\n"
        "  sleep 2.5\n"
        "  look > after\n"
        "  kill -0 $installer || exit 11\n"
        "  n=$(awk 'NR == FNR { was[$1] = $2; next } { n += $2 - was[$1] } END { print n + 0 }' before after)\n"
        "  echo $n\n"
        "  [ $n -le " + std::to_string(kMostWakeUps) + " ] && break\n"
        "  mv after before\n"
        "done\n";
    box.WriteScript("idle.sh", script);
    const ProgramRun run = RunExecutable("/bin/sh", {box.Path("idle.sh")}, box.Path(), box.Path("idle"),
                                         environment, YTestSecondsLeft());
    ASSERT_EQ(run.ending.status, 0) << "10: the installer ended without its window, 11: it ended "
                                       "while looked at\n"
                                    << run.out << run.err << ReadFile(box.Path("installer.log"));
    std::vector<int> spans;
    std::istringstream counts(run.out);
    for (int count; counts >> count;)
        spans.push_back(count);
    ASSERT_FALSE(spans.empty()) << run.out << run.err;
    // Loose for a loaded machine: 50 in 10 s. Threads that poll at 10 or 50 ms wake hundreds of
    // times in that time.
    EXPECT_LE(spans.back(), kMostWakeUps)
        << "voluntary context switches in each 2.5 s: " << run.out;
    std::printf("idle installer: voluntary context switches in each 2.5 s: %s",
                run.out.c_str());
}

} // namespace
} // namespace e2e
