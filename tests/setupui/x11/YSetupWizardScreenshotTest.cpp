// The wizard through every page on the X11 backend under Xvfb, with the built-in style and its
// DejaVu font. Each page's window image goes to the build tree's test-output/setupui/ for people
// to look at; the images are checked only for validity, size and content, never pixel by pixel.
// The directory page's edit is typed into from outside, through XTEST.
#include "app/YSfx.h"
#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YEdit.h"
#include "graphics/YBitmap.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "platform/YPlatformProcess.h"
#include "platform/YX11Probe.h"
#include "setupui/YDirectorySetupPage.h"
#include "setupui/YLicenceSetupPage.h"
#include "setupui/YProcessingSetupPage.h"
#include "setupui/YSetupWindow.h"
#include "tests/setupui/YSetupUiFixture.h"
#include "tests/controls/YX11ControlsGui.h"
#include "tests/support/YSavedFrame.h"
#include "tools/ypack/YPackWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kInstaller =
    "<install name=\"Sample\" time=\"2020-01-01 00:00:00\">"
    "<onstart><info>Welcome to the sample product.</info></onstart>"
    "<licence name=\"licence.txt\"/>"
    "<configuration id=\"full\" name=\"Full\">Everything.</configuration>"
    "<configuration id=\"custom\" name=\"Custom\">Your choice.</configuration>"
    "<directory id=\"main\" name=\"Program\" default=\"{programfiles}/Sample\">Where the program goes.</directory>"
    "<files name=\"Core\" destination=\"{main}\" path=\"core\">Program files.<file name=\"core.bin\" op=\"create\"/></files>"
    "<files name=\"Manual\" destination=\"{main}/docs\" path=\"docs\">The manual.<file name=\"manual.txt\" op=\"create\"/></files>"
    "<onsuccess><info type=\"success\"/></onsuccess>"
    "</install>";

// The X11 GUI with the dialogs and the setup windows registered too.
class YX11SetupGui : public YX11ControlsGui {
public:
    YX11SetupGui()
    {
        YRegisterDialogs();
        YRegisterSetupUserInterface();
    }
    ~YX11SetupGui()
    {
        YSetSetupRunners(nullptr);
        YSetSetupDialogs(nullptr);
        YSetWindowsHost(nullptr);
    }
};

// The sample product's installer in the box, made the running executable.
void MakeSampleInstaller(YTestSandbox& box)
{
    box.WriteFile("stub", "#!/bin/sh\nexit 0\n");
    fs::permissions(box.Path("stub"), fs::perms(0755));
    box.WriteFile("product/licence.txt", "You may use this product on any number of machines.\nNo warranty.\n");
    box.WriteFile("product/core/core.bin", "core");
    box.WriteFile("product/docs/manual.txt", "manual");
    box.WriteFile("setup.xml", kInstaller);
    auto Y = [&box](const char* name) { return YFromSystemText(box.Path(name)); };
    YPackBuild(Y("setup.xml"), Y("product"), Y("setup.dat"));
    YPackWriteSfx(Y("stub"), Y("setup.dat"), Y("installer"));
    YPlatformSetExecutablePath(box.Path("installer"));
}

TEST(YSetupWizardScreenshotTest, EveryPageIsSavedAndLooksDifferent)
{
    YTestSandbox box;
    YUseSandboxFolders(box);
    YX11SetupGui gui;
    MakeSampleInstaller(box);
    YSfx sfx;
    YLargeResourceLibrary library;
    library.Open(&sfx);

    const fs::path folder = YTestOutputFolder() / "setupui";
    fs::create_directories(folder);

    auto window = std::make_unique<YSetupWindow>(library);
    window->Show();
    gui.Settle();

    std::vector<uint32_t> previous;
    int shot = 0;
    auto capture = [&](const std::string& page) {
        SCOPED_TRACE(page);
        gui.Settle();
        ASSERT_EQ(Utf8(window->GetCurrentPage()->GetName()), page);
        YBitmap image;
        ASSERT_TRUE(gui.system->CaptureWindowImage(window.get(), image));
        const YSize size = window->GetSize();
        EXPECT_EQ(image.GetWidth(), size.width);
        EXPECT_EQ(image.GetHeight(), size.height);
        std::vector<uint32_t> pixels(size_t(image.GetWidth()) * size_t(image.GetHeight()));
        std::memcpy(pixels.data(), image.GetPixels(), pixels.size() * sizeof(uint32_t));
        EXPECT_GT(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 1u) << "one flat colour";
        EXPECT_NE(pixels, previous) << "the same image as the page before";
        previous = pixels;
        ++shot;
        const std::string number = (shot < 10 ? "0" : "") + std::to_string(shot);
        const fs::path file = folder / (number + "-" + page + ".png");
        fs::remove(file);
        image.SavePNGFile(YFromSystemText(file.string()));
        const std::string command = "pngcheck -q '" + file.string() + "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << file;
    };

    capture("onstart");
    window->GetCurrentPage()->GoNext();
    capture("licence");
    auto* licence = static_cast<YLicenceSetupPage*>(window->GetCurrentPage());
    licence->GetAgreementBox()->Toggle();
    window->GetCurrentPage()->GoNext();
    capture("configuration");
    window->GetCurrentPage()->GoNext();
    capture("components");
    window->GetCurrentPage()->GoNext();
    capture("directories");
    window->GetCurrentPage()->GoNext();
    ASSERT_EQ(Utf8(window->GetCurrentPage()->GetName()), "processing");
    YWaitForThreadEnd(window->GetProcessingPage()->GetInstallThread());
    capture("onsuccess");
    window->GetCurrentPage()->Exit();
    EXPECT_EQ(window->GetWizardResult(), 2);
    window.reset();
    gui.Settle();
    YPlatformSetExecutablePath("");
}

// The key after Ctrl+A is shown, however long the text it replaced: typed from outside as a
// person types (Shift pressed and released around every capital, fast), the field showed "low1"
// for "slow1" once a text wider than the field had been typed (the first character stayed
// scrolled out of sight at the left). BackSpace or Ctrl+C between them changes nothing. Every
// chord is on the server before the program reads any of it (Ctrl is up again when it reads the
// A): the key is taken with the modifiers it came with.
TEST(YSetupWizardKeysTest, TheKeyAfterCtrlAIsShownAfterALongText)
{
    constexpr unsigned long kShift = 0xFFE1, kControl = 0xFFE3, kBackSpace = 0xFF08,
                            kTab = 0xFF09, kEnd = 0xFF57;
    YTestSandbox box;
    YUseSandboxFolders(box);
    YX11SetupGui gui;
    MakeSampleInstaller(box);
    YSfx sfx;
    YLargeResourceLibrary library;
    library.Open(&sfx);
    YX11Probe probe(gui.server.Display());

    auto window = std::make_unique<YSetupWindow>(library);
    window->Show();
    gui.Settle();
    window->GetCurrentPage()->GoNext();
    static_cast<YLicenceSetupPage*>(window->GetCurrentPage())->GetAgreementBox()->Toggle();
    for (int page = 0; page < 3; ++page)
        window->GetCurrentPage()->GoNext();
    gui.Settle();
    ASSERT_EQ(Utf8(window->GetCurrentPage()->GetName()), "directories");
    auto* page = static_cast<YDirectorySetupPage*>(window->GetCurrentPage());
    ASSERT_FALSE(page->GetRows().empty());
    YEdit* edit = page->GetRows().front().edit;

    // Until done() holds, or the test's deadline: a loaded machine makes it slow, never red.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        while (!done() && YTestMillisecondsLeft() > 0) {
            while (gui.system->ProcessPendingMessages() > 0) {
            }
            gui.windows->ExecutePendingEvents();
            if (!done())
                gui.backend->Wait(YPlatformMilliseconds() + 20);
        }
        return done();
    };
    auto key = [&](unsigned long keysym) {
        probe.Key(keysym, true);
        probe.Key(keysym, false);
    };
    auto chord = [&](unsigned long modifier, unsigned long keysym) {
        // As xdotool sends it: the modifier goes up before the key.
        probe.Key(modifier, true);
        probe.Key(keysym, true);
        probe.Key(modifier, false);
        probe.Key(keysym, false);
    };
    auto type = [&](const std::string& text) {
        for (char c : text) {
            if (c >= 'A' && c <= 'Z')
                chord(kShift, (unsigned long)(c - 'A' + 'a'));
            else
                key((unsigned long)(unsigned char)(c));
        }
    };
    const YBackendRect client =
        gui.backend->GetGeometry(gui.system->GetBackendWindow(window.get()));
    const YPoint origin = edit->GetOrigin();
    const YSize size = edit->GetSize();
    int clicks = 0;
    auto clickIntoEdit = [&] {
        // Each click elsewhere: two at one place within half a second are a double click.
        const int x = size.width / 4 + 10 * clicks++;
        probe.MovePointer(client.x + origin.x + x, client.y + origin.y + size.height / 2);
        probe.Click(1);
        ASSERT_TRUE(pumpUntil([&] { return edit->IsFocused(); }));
    };
    // The edit's pixels on the screen, its caret away: the focus is taken to the next control.
    auto shown = [&] {
        key(kTab);
        EXPECT_TRUE(pumpUntil([&] { return !edit->IsFocused(); }));
        gui.Settle();
        return probe.Capture({client.x + origin.x, client.y + origin.y, size.width, size.height});
    };

    // What "slow1" looks like where no text was scrolled away.
    clickIntoEdit();
    chord(kControl, 'a');
    type("slow1");
    ASSERT_TRUE(pumpUntil([&] { return Utf8(edit->GetText()) == "slow1"; }))
        << Utf8(edit->GetText());
    const std::vector<uint32_t> expected = shown();

    std::string longText;
    for (int i = 0; i < 4; ++i)
        longText += "The Quick Brown Fox Jumps Over The Lazy Dog AND Then 1234 ";
    const struct {
        const char* what;
        unsigned long between;  // a key between Ctrl+A and the text, 0 for none
        bool control;
    } cases[] = {
        {"Ctrl+A, slow1", 0, false},
        {"Ctrl+A, BackSpace, slow1", kBackSpace, false},
        {"Ctrl+A, Ctrl+C, slow1", 'c', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickIntoEdit();
        key(kEnd);
        type(longText);
        ASSERT_TRUE(pumpUntil([&] { return Utf8(edit->GetText()).size() > longText.size(); }));
        edit->UpdateWindow();  // the paint keeps the caret in view
        ASSERT_GT(edit->GetHorizontalScroll(), 0) << "the long text scrolls the edit";
        chord(kControl, 'a');
        if (c.between)
            c.control ? chord(kControl, c.between) : key(c.between);
        type("slow1");
        ASSERT_TRUE(pumpUntil([&] { return Utf8(edit->GetText()) == "slow1"; }))
            << Utf8(edit->GetText());
        edit->UpdateWindow();
        EXPECT_EQ(edit->GetHorizontalScroll(), 0) << "the first character is the first shown";
        EXPECT_TRUE(shown() == expected) << "the screen shows another text than slow1";
    }
    window.reset();
    gui.Settle();
    YPlatformSetExecutablePath("");
}

} // namespace
