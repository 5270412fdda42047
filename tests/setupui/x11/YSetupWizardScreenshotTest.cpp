// The wizard through every page on the X11 backend under Xvfb, with the built-in style and its
// DejaVu font. Each page's window image goes to the build tree's test-output/setupui/ for people
// to look at; the images are checked only for validity, size and content, never pixel by pixel.
#include "app/YSfx.h"
#include "controls/YButton.h"
#include "controls/YCheckBox.h"
#include "controls/YEdit.h"
#include "graphics/YBitmap.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "platform/YPlatformProcess.h"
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

TEST(YSetupWizardScreenshotTest, EveryPageIsSavedAndLooksDifferent)
{
    YTestSandbox box;
    YUseSandboxFolders(box);
    YX11SetupGui gui;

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

} // namespace
