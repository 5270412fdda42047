// The message box that ends an uninstallation, as the built ysetup shows it on an X server that a
// window manager (openbox) manages: the box keeps the size it is laid out at, sits in the middle
// of the work area, and its message reads in whole words. What the screen shows is read back
// against the same box drawn on the headless backend.
#include "controls/YCheckBox.h"
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/e2e/x11/YX11ProgramScript.h"
#include "tests/lists/YMessageBoxTestSupport.h"
#include "tests/support/YOpenboxSession.h"

#include <gtest/gtest.h>

#include <sstream>

namespace e2e {
namespace {

// A person taking every default of the wizard: agrees to the licence, goes on, and leaves at
// the end.
void TakeTheDefaults(Driver& driver, YControl& window)
{
    auto* wizard = dynamic_cast<YSetupWindow*>(&window);
    YControl* page = wizard ? wizard->GetCurrentPage() : nullptr;
    if (!page || Utf8(page->GetName()) == "processing")
        return;
    const std::string name = Utf8(page->GetName());
    auto* agreement = dynamic_cast<YCheckBox*>(Driver::Find(page, "licenceagree"));
    const char* press = name == "onsuccess"                       ? "Exit"
                        : agreement && agreement->GetCheck() != 1 ? "licenceagree"
                                                                  : "Next";
    driver.Press(window, press, name);
}

// The rows of a PNG's pixels as the headless backend keeps a frame.
YHeadlessWindowBackend::Frame FrameOf(const std::string& png)
{
    YBitmap bitmap;
    bitmap.LoadPNGFile(YFromSystemText(png));
    YHeadlessWindowBackend::Frame frame;
    frame.width = bitmap.GetWidth();
    frame.height = bitmap.GetHeight();
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const YColor c = bitmap.GetColor(x, y);
            frame.pixels.push_back(0xFF000000u | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B);
        }
    return frame;
}

TEST(YX11MessageBox, TheUninstallersLastBoxShowsItsMessageInWholeWordsInTheMiddleOfTheScreen)
{
    YTestSandbox box;
    BuildDemoInstaller(box);
    Script install;
    install.act = &TakeTheDefaults;
    const Ending installed =
        RunEntry(box.Path("quillmere-setup"), {}, install, box.Path("install.log"), YTestSecondsLeft());
    ASSERT_EQ(installed.status, 0) << ReadFile(box.Path("install.log"));
    const std::string uninstaller = box.Path("root/opt/Quillmere Notes/setup.exe");
    ASSERT_TRUE(fs::exists(uninstaller));

    // The uninstaller under the window manager: Uninstall pressed where the button row puts it
    // (the left third of the bottom row), then the box it ends with looked at once it holds still,
    // and closed with Enter.
    YOpenboxSession session;
    const std::map<std::string, std::string> environment = {{"DISPLAY", session.Display()},
                                                            {"Y_WINDOW_BACKEND", ""}};
    // The program's windows are waited for as long as they take, and each is looked at once its
    // picture holds still and is not blank (a window not yet painted takes no click); the run's
    // bound is the test's deadline.
    const std::string script =
        "'" + uninstaller + "' > uninstaller.log 2>&1 &\n"
        "program=$!\n"
        "trap 'kill -KILL $program 2>/dev/null' EXIT\n" +
        X11WindowFunction() +
        "still() {\n"
        "  last=''\n"
        "  while kill -0 $program 2>/dev/null; do\n"
        "    now=''\n"
        "    xwd -silent -id \"$1\" > still.xwd 2>/dev/null && now=$(md5sum < still.xwd)\n"
        "    [ -n \"$now\" ] && [ \"$now\" = \"$last\" ] &&\n"
        "      python3 '" Y_TEST_SOURCE_DIR "/scripts/xwd2png.py' still.xwd still.png > /dev/null &&\n"
        "      return 0\n"
        "    last=$now\n"
        "    sleep 0.1\n"
        "  done\n"
        "  return 1\n"
        "}\n"
        "window=$(window $program --name '^Uninstaller$') || exit 10\n"
        "still \"$window\" || exit 10\n"
        "eval \"$(xdotool getwindowgeometry --shell \"$window\")\"\n"
        "xdotool mousemove --window \"$window\" $((WIDTH / 6)) $((HEIGHT - 35))\n"
        "sleep 0.2\n"
        "xdotool click 1\n"
        "box=$(window $program --name '^Information$') || exit 11\n"
        "still \"$box\" || exit 11\n"
        "xwd -silent -id \"$box\" > box.xwd || exit 12\n"
        "python3 '" Y_TEST_SOURCE_DIR "/scripts/xwd2png.py' box.xwd box.png > /dev/null || exit 13\n"
        "eval \"$(xdotool getwindowgeometry --shell \"$box\")\"\n"
        "echo \"$X $Y $WIDTH $HEIGHT\"\n"
        "xprop -root _NET_WORKAREA | tr -dc '0-9 ,' | tr ',' ' '\n"
        "echo\n"
        "xdotool key --window \"$box\" Return\n"
        "trap - EXIT\n"
        "wait $program\n";
    box.WriteScript("uninstall.sh", script);
    const ProgramRun run = RunExecutable("/bin/sh", {box.Path("uninstall.sh")}, box.Path(),
                                         box.Path("uninstall"), environment, YTestSecondsLeft());
    ASSERT_FALSE(run.ending.killed) << "the uninstaller did not end by the test's deadline\n"
                                    << run.out << run.err << ReadFile(box.Path("uninstaller.log"));
    ASSERT_EQ(run.ending.status, 0) << "10: the uninstaller ended without its window, 11: without "
                                       "its last box, 12: the box could not be read\n"
                                    << run.out << run.err << ReadFile(box.Path("uninstaller.log"));
    std::istringstream shown(run.out);
    YRect rect{};
    int width = 0, height = 0;
    YRect area{};
    shown >> rect.left >> rect.top >> width >> height >> area.left >> area.top >> area.right >>
        area.bottom;
    ASSERT_TRUE(shown) << run.out;
    rect.right = rect.left + width - 1;
    rect.bottom = rect.top + height - 1;
    area.right += area.left - 1;
    area.bottom += area.top - 1;
    EXPECT_FALSE(fs::exists(uninstaller)) << "the uninstallation did not complete";

    // In the middle of the work area, not only as first placed.
    EXPECT_LE(std::abs((rect.left + rect.right) - (area.left + area.right)), 1)
        << "box from " << rect.left << " to " << rect.right;
    EXPECT_LE(std::abs((rect.top + rect.bottom) - (area.top + area.bottom)), 1)
        << "box from " << rect.top << " to " << rect.bottom;

    // The same box on the headless backend with this work area; the screen's pixels against it
    // without its message give the message's ink.
    YDialogsGui g;
    g.gui.backend->SetMonitors({{{area.left, area.top, area.right - area.left + 1,
                                  area.bottom - area.top + 1},
                                 {area.left, area.top, area.right - area.left + 1,
                                  area.bottom - area.top + 1}}});
    const std::string text = "Uninstallation has been completed.";
    const YShownBox expected = YShowBoxAndRead(g, text);
    ASSERT_EQ(expected.read.firstUnmatched, -1);
    EXPECT_EQ(width, expected.rect.right - expected.rect.left + 1);
    EXPECT_EQ(height, expected.rect.bottom - expected.rect.top + 1);
    const YHeadlessWindowBackend::Frame screen = FrameOf(box.Path("box.png"));
    ASSERT_EQ(screen.width, width);
    const YString message = YString::FromBytes(text.c_str());
    const YReadLines read =
        YReadInkLines(YInkBetween(screen, expected.bare, expected.infoRect), expected.font, message);
    EXPECT_EQ(read.firstUnmatched, -1) << YJoinedLines(read.lines);
    EXPECT_TRUE(read.allRead) << YJoinedLines(read.lines);
    EXPECT_TRUE(YLinesEndWithWords(read, message)) << YJoinedLines(read.lines);
    EXPECT_EQ(read.lines, expected.read.lines);
}

} // namespace
} // namespace e2e
