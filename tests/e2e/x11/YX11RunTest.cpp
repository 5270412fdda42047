// The built ysetup on the X11 backend of an Xvfb server of the test's own, driven from outside
// with XTEST as a person would (scripts/demo-walkthrough.sh): every default accepted, the files
// installed, and a picture of each page that is not blank.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/e2e/x11/YX11ProgramScript.h"
#include "tests/support/YTestClosedPort.h"
#include "tests/support/YXvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {
namespace {

TEST(YX11Run, TheWizardWalkedThroughFromOutsideInstallsTheProduct)
{
    YTestSandbox box;
    YXvfbServer server;
    BuildDemoInstaller(box);

    // The installer in the background, the walkthrough in front; both see only the test's server.
    const std::map<std::string, std::string> environment = X11Environment(server);
    const std::string script =
        "'" + box.Path("quillmere-setup") + "' > '" + box.Path("installer.log") + "' 2>&1 &\n"
        "installer=$!\n"
        "'" Y_TEST_SOURCE_DIR "/scripts/demo-walkthrough.sh' 'Quillmere Notes installer' '" +
        box.Path("pictures") + "' $installer " + std::to_string(std::max(YTestSecondsLeft() - 10, 1)) +
        " || { kill $installer; wait $installer; exit 10; }\n"
        "wait $installer\n";
    box.WriteScript("run.sh", script);
    const ProgramRun run = RunExecutable("/bin/sh", {box.Path("run.sh")}, box.Path(),
                                         box.Path("run"), environment, YTestSecondsLeft());
    ASSERT_FALSE(run.ending.killed) << run.out << run.err;
    EXPECT_EQ(run.ending.status, 0) << run.out << run.err << ReadFile(box.Path("installer.log"));

    const std::string main = box.Path("root/opt/Quillmere Notes");
    for (const char* file : {"quillmere.sh", "quillmere.png", "docs/manual.txt", "setup.exe", "setup.state"})
        EXPECT_TRUE(fs::exists(main + "/" + file)) << file;
    EXPECT_TRUE(ReadFile(main + "/docs/manual.txt") == ReadFile(DemoFolder() + "/files/program/docs/manual.txt"));

    // One picture a page; the walkthrough refuses blank ones, pngcheck checks the files.
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(box.Path("pictures"))) {
        ++pictures;
        const ProgramRun check = RunExecutable("/usr/bin/pngcheck", {"-q", entry.path().string()},
                                               box.Path(), box.Path("png"), {}, YTestSecondsLeft());
        EXPECT_EQ(check.ending.status, 0) << entry.path() << check.out;
    }
    EXPECT_EQ(pictures, 6);
}

// The downloader whose only mirror refuses the connection, on the X11 backend: its error box
// stays on the screen until a key from outside answers it, and the program then ends with the
// status of a server that could not be reached.
TEST(YX11Run, TheDownloadersErrorBoxStaysUntilAnswered)
{
    YTestSandbox box;
    YXvfbServer server;
    box.MakeDirectory("media");
    fs::copy_file(Executable(), box.Path("media/quill.exe"));
    box.WriteFile("media/setup.dat", "<downloader ID=\"Quill\"><Mirror>http://127.0.0.1:"
                                         + std::to_string(TestClosedPort())
                                         + "/m</Mirror></downloader>");
    // The box is looked for until it comes; once found, the program must still be waiting on it
    // (it has not ended), and Return answers it.
    const std::string script =
        X11BackgroundProgram(box.Path("media/quill.exe"), box.Path("quill.log"), "quill") +
        X11WindowFunction() +
        "window=$(window $quill --onlyvisible --name '^Error$') ||\n"
        "  { wait $quill; echo \"ended with $? and no box\"; exit 10; }\n"
        "kill -0 $quill || exit 11\n"
        "xdotool windowfocus --sync \"$window\" key Return\n"
        "wait $quill\n"
        "echo $?\n";
    box.WriteScript("answer.sh", script);
    const ProgramRun run = RunExecutable("/bin/sh", {box.Path("answer.sh")}, box.Path(),
                                         box.Path("answer"), X11Environment(server), YTestSecondsLeft());
    ASSERT_FALSE(run.ending.killed) << run.out << run.err;
    ASSERT_EQ(run.ending.status, 0) << "10: no box came, 11: the program ended with the box up\n"
                                    << run.out << run.err << ReadFile(box.Path("quill.log"));
    EXPECT_EQ(run.out, "4\n") << ReadFile(box.Path("quill.log"));
}

} // namespace
} // namespace e2e
