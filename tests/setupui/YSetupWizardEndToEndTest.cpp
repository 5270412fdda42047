// The whole wizard as a new user meets it: an installer built by ypack with every kind of page,
// clicked through from the start page to Exit inside the window's own modal loop.
#include "controls/YButton.h"
#include "controls/YEdit.h"
#include "setupui/YDirectorySetupPage.h"
#include "tests/setupui/YSetupWizardFixture.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Packs a small product, opens the real wizard over it and compares what a scripted user sees with
// what lands on disk. The script is posted from a window hook, so it runs inside ShowModal and
// lists the name of each page it meets. After the loop ends, the installed files and the
// setup.state record are checked against these bytes and the user's choices. Pack must come before
// Open, which builds the window from the library Pack opened.
const std::map<std::string, std::string> kWizardFiles = {
    {"licence.txt", "You may use this product.\nNo warranty.\n"},
    {"core/core.bin", std::string("\x00\x01\x02core\xff", 8)},
    {"docs/manual.txt", "The manual.\n"},
    {"shared/data.bin", std::string(3000, '\x5a')},
};

// Pack turns the single quotes into double ones before writing the XML. Data belongs to custom
// alone, Manual to both configurations, and Core names none yet is installed too, so custom is the
// choice that can install all three.
const std::string kInstaller =
    "<install name='Sample' time='2020-01-01 00:00:00'>"
    "<onstart><info>Welcome.</info></onstart>"
    "<licence name='licence.txt' agreetext='I accept.'/>"
    "<configuration id='full' name='Full'>Everything.</configuration>"
    "<configuration id='custom' name='Custom'>Your choice.</configuration>"
    "<directory id='main' name='Program' default='{programfiles}/Sample'>Where the program goes.</directory>"
    "<directory id='shared' name='Data' default='{data}/Sample Data'>Shared data.</directory>"
    "<files name='Core' destination='{main}' path='core'><file name='core.bin' op='create'/></files>"
    "<files name='Manual' configurations='full,custom' destination='{main}/docs' path='docs'>"
    "<file name='manual.txt' op='create'/></files>"
    "<files name='Data' configurations='custom' destination='{shared}' path='shared'>"
    "<file name='data.bin' op='create'/></files>"
    "<onsuccess><info type='success'/></onsuccess>"
    "</install>";

class YSetupWizardEndToEndTest : public YSetupWizardTest {
protected:
    void Click(const char* name)
    {
        // Pumping straight after the press lets its messages run, so the next line of the script
        // already sees their effect.
        m_gui->Press(m_window.get(), name);
        m_gui->Pump();
    }
};

TEST_F(YSetupWizardEndToEndTest, ANewUserInstallsTheChosenParts)
{
    Pack(kInstaller, kWizardFiles);
    const std::string typed = m_box.Path("My Programs/Sample");
    std::vector<std::string> steps;
    m_gui->OnWindow("YSetupWindow", [&](YControl& control) {
        // The cast relies on the class name given to OnWindow. The pointer is copied into the
        // posted script because this local is gone when the script runs.
        auto* window = static_cast<YSetupWindow*>(&control);
        // The hook runs while the window is being shown: the user acts from the modal loop.
        m_gui->gui.windows->PostToGuiThread([&, window] {
            steps.push_back(Current());
            Click("Next");
            steps.push_back(Current());
            EXPECT_FALSE(window->GetNextButton()->IsEnabled());
            Click("Next");  // disabled until the box is ticked
            // The second licence entry in the expected list shows that the click on the disabled
            // button moved nothing.
            steps.push_back(Current());
            Click("licenceagree");
            Click("Next");
            steps.push_back(Current());
            Click("custom");
            Click("Next");
            steps.push_back(Current());
            // Manual is the second of the three groups; the record read below must show it with 0.
            Click("CheckBox1");  // no manual
            Click("Next");
            steps.push_back(Current());
            auto* directories = static_cast<YDirectorySetupPage*>(window->GetCurrentPage());
            // Emptied first, so the typed path replaces the default instead of joining it.
            directories->GetRows()[0].edit->SetText(YString());
            // The fake clock steps one millisecond past the input block, so the typing falls
            // outside it without a real wait.
            YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
            m_gui->gui.TypeInto(window, "main", U16(YFromSystemText(typed)));
            m_gui->Pump();
            EXPECT_EQ(Utf8(directories->GetRows()[0].edit->GetText()), typed);
            Click("Next");
            steps.push_back(CurrentAfterProcessingStarted());
            FinishInstallation();
            steps.push_back(Current());
            Click("Exit");
        });
    });
    Open();
    // Blocks until the script clicks Exit, so steps is complete on return.
    const int result = m_window->ShowModal(nullptr);

    EXPECT_EQ(steps, (std::vector<std::string>{"onstart", "licence", "licence", "configuration", "components",
                                               "directories", "processing", "onsuccess"}));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(m_box.ReadFile("My Programs/Sample/core.bin"), kWizardFiles.at("core/core.bin"));
    EXPECT_EQ(m_box.ReadFile("root/var/lib/Sample Data/data.bin"),
              kWizardFiles.at("shared/data.bin"));
    EXPECT_FALSE(fs::exists(typed + "/docs")) << "the unticked component";
    EXPECT_FALSE(fs::exists(Root("opt/Sample"))) << "the default was replaced by the typed path";

    YXMLItem state;
    state.LoadFromFile(YFromSystemText(typed + "/setup.state"));
    std::map<std::string, std::string> enabled;
    std::map<std::string, std::string> paths;
    for (YXMLItem* child : state.GetChildren()) {
        const std::string kind = Utf8(child->GetName());
        if (kind == "files")
            enabled[Utf8(child->GetAttribute("name", ""))] = Utf8(child->GetAttribute("enabled", ""));
        if (kind == "directory")
            paths[Utf8(child->GetAttribute("id", ""))] = Utf8(child->GetAttribute("path", ""));
    }
    // An unticked group stays in the record with 0; it is not left out.
    EXPECT_EQ(enabled, (std::map<std::string, std::string>{{"Core", "1"}, {"Manual", "0"}, {"Data", "1"}}));
    EXPECT_EQ(paths, (std::map<std::string, std::string>{{"main", typed}, {"shared", Root("var/lib/Sample Data")}}));
}

} // namespace
