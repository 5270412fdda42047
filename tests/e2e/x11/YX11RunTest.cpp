// The built ysetup on the X11 backend of an Xvfb server of the test's own, driven from outside
// with XTEST as a person would (scripts/demo-walkthrough.sh): every default accepted, the files
// installed, and a picture of each page that is not blank.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YXvfbServer.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(YX11Run, TheWizardWalkedThroughFromOutsideInstallsTheProduct)
{
    YTestSandbox box;
    YXvfbServer server;
    auto Y = [](const std::string& text) { return YFromSystemText(text); };
    YPackBuild(Y(DemoFolder() + "/install.xml"), Y(DemoFolder() + "/files"), Y(box.Path("setup.dat")));
    YPackWriteSfx(Y(Executable()), Y(box.Path("setup.dat")), Y(box.Path("quillmere-setup")));
    fs::permissions(box.Path("quillmere-setup"), fs::perms(0755));

    // The installer in the background, the walkthrough in front; both see only the test's server.
    const std::map<std::string, std::string> environment = {{"DISPLAY", server.Display()},
                                                            {"Y_WINDOW_BACKEND", ""}};
    const std::string script =
        "'" + box.Path("quillmere-setup") + "' > '" + box.Path("installer.log") + "' 2>&1 &\n"
        "installer=$!\n"
        "'" Y_TEST_SOURCE_DIR "/scripts/demo-walkthrough.sh' 'Quillmere Notes installer' '" +
        box.Path("pictures") + "' $installer || { kill $installer; wait $installer; exit 10; }\n"
        "wait $installer\n";
    box.WriteScript("run.sh", script);
    const ProgramRun run = RunExecutable("/bin/sh", {box.Path("run.sh")}, box.Path(),
                                         box.Path("run"), environment, 120);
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
                                               box.Path(), box.Path("png"), {}, 30);
        EXPECT_EQ(check.ending.status, 0) << entry.path() << check.out;
    }
    EXPECT_EQ(pictures, 6);
}

} // namespace
} // namespace e2e
