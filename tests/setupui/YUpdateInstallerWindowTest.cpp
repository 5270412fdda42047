// The update manager window, headless, against the tests' update server: the rows and summary an
// index gives, the package mode's wording, and the processing with its stop, failures and close
// requests.
#include "app/YFormatByteSize.h"
#include "controls/YButton.h"
#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "core/YFormatter.h"
#include "setupui/YUpdateInstallerWindow.h"
#include "tests/setupui/YSetupUiFixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTemplate =
    "<tr><td valign=center width=140><center>{0}<center><i>{1}</i></td><td><justify><b>{2}</b>"
    "</justify>{3}</td></tr>";

std::string Row(int64_t size, const char* time, const char* name, const char* description)
{
    return Utf8(YFormatter(YString(kTemplate))
                    .Arg(YFormatByteSize(size))
                    .Arg(YDateTime::Parse(YString(time)).ToDisplayText())
                    .Arg(YString(name))
                    .Arg(YString(description))
                    .GetText());
}

std::string Summary(int updates, const char* updatesSize, int ticked, int packages,
                    const char* packagesSize, const char* total)
{
    return "<tr><td><p>Number of updates: " + std::to_string(updates) + "<p>Size: " + updatesSize
           + "</td><td><p>Number of packages: " + std::to_string(ticked) + " of "
           + std::to_string(packages) + "<p>Size: " + packagesSize
           + "</td><td valign=center><p><b>To download: <cred>" + total + "</cred></b>";
}

template <class List> std::vector<std::string> Rows(List* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->GetItemCount(); ++i)
        rows.push_back(Utf8(list->GetItem(i)->GetText()));
    return rows;
}

class YUpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_server.Error(), ""); }

    // "setup.state" of a product in the sandbox, made the current directory.
    void WriteState(const std::string& attributes, const std::string& children = "")
    {
        YWriteTestFile(m_box.Path("product/setup.state"),
                       "<install name=\"Sample\" mainpath=\"" + m_box.Path("product") + "\" "
                           + attributes + ">" + children + "</install>");
        fs::current_path(m_box.Path("product"));
    }
    std::string Address() const { return "updateaddress=\"" + m_server.Address() + "\""; }

    // The update mode as its runner starts it: shown, then the index fetched.
    std::unique_ptr<YUpdateInstallerWindow> OpenAndFetch()
    {
        auto window = std::make_unique<YUpdateInstallerWindow>(nullptr);
        window->Show();
        window->GetContext().FetchUpdateIndex();
        m_gui.Pump();
        return window;
    }

    YTestSandbox m_box;
    YSetupUiGui m_gui;
    YUpdateFixtureServer m_server{m_box.Path("server")};
};

TEST_F(YUpdateWindowTest, IndexGivesRowsSummaryAndActionState)
{
    struct Case {
        const char* what;
        std::string state;  // children of the state
        bool stateTime;
        std::string index;
        std::vector<std::string> updates;
        std::vector<std::string> packages;
        std::string summary;
        bool enabled;
    } cases[] = {
        {"updates only, 10239 bytes", "", true,
         R"(<u><update name="One" size="10239" time="2030-01-02 03:04:05">First&#10;line</update></u>)",
         {Row(10239, "2030-01-02 03:04:05", "One", "Firstline")}, {},
         Summary(1, "10239 B", 0, 0, "0 B", "10239 B"), true},
        {"updates only, 10240 bytes", "", true,
         R"(<u><update name="Two" size="10240" time="2030-01-02 03:04:05"/></u>)",
         {Row(10240, "2030-01-02 03:04:05", "Two", "")}, {},
         Summary(1, "10 kB", 0, 0, "0 B", "10 kB"), true},
        {"packages only", "", true,
         R"(<u><update name="P" package="1" size="20480" time="2001-01-01 00:00:00">Extra</update></u>)",
         {}, {Row(20480, "2001-01-01 00:00:00", "P", "Extra")},
         Summary(0, "0 B", 0, 1, "0 B", "0 B"), false},
        {"an installed package whose time differs only in case", R"(<package time="2001-01-01 00:00:00 REL"/>)",
         true,
         R"(<u><update name="Installed" package="1" size="1" time="2001-01-01 00:00:00 rel"/>
             <update name="New" package="1" size="2" time="2002-01-01 00:00:00"/></u>)",
         {}, {Row(2, "2002-01-01 00:00:00", "New", "")},
         Summary(0, "0 B", 0, 1, "0 B", "0 B"), false},
        {"a state without time lists every update", "", false,
         R"(<u><update name="Old" size="5" time="1990-01-01 00:00:00"/>
             <update name="Older" size="6" time="1985-01-01 00:00:00"/></u>)",
         {Row(5, "1990-01-01 00:00:00", "Old", ""), Row(6, "1985-01-01 00:00:00", "Older", "")}, {},
         Summary(2, "11 B", 0, 0, "0 B", "11 B"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteState(Address() + (c.stateTime ? " time=\"2020-01-01 00:00:00\"" : ""), c.state);
        m_server.SetIndex(c.index);
        auto window = OpenAndFetch();
        EXPECT_EQ(Rows(window->GetUpdatesList()), c.updates);
        EXPECT_EQ(Rows(window->GetPackagesList()), c.packages);
        EXPECT_EQ(YDialogsGui::TextOf(window->GetSummary()), c.summary);
        EXPECT_EQ(window->GetProcessButton()->IsEnabled(), c.enabled);
        EXPECT_EQ(window->GetContext().GetSelectedCount(), int(c.updates.size()));
    }
    EXPECT_EQ(m_gui.Boxes().size(), 0u);
}

TEST_F(YUpdateWindowTest, TickingPackagesCountsThemAndEnablesTheAction)
{
    WriteState(Address() + " time=\"2020-01-01 00:00:00\"");
    m_server.SetIndex(R"(<u>
        <update name="A" package="1" size="10240" time="2001-01-01 00:00:00"/>
        <update name="B" package="1" size="3" time="2002-01-01 00:00:00"/></u>)");
    auto window = OpenAndFetch();
    auto* packages = window->GetPackagesList();
    ASSERT_EQ(packages->GetItemCount(), 2);
    EXPECT_FALSE(window->GetProcessButton()->IsEnabled());

    m_gui.ClickCheck(window.get(), packages, 1);
    m_gui.Pump();
    EXPECT_TRUE(window->IsPackageTicked(1));
    // For people to look at: the lists with one package ticked.
    EXPECT_GT(m_gui.SaveFrame(window.get(), "setupui-update-window"), 8u);
    EXPECT_TRUE(window->GetProcessButton()->IsEnabled());
    EXPECT_EQ(YDialogsGui::TextOf(window->GetSummary()), Summary(0, "0 B", 1, 2, "3 B", "3 B"));

    m_gui.ClickCheck(window.get(), packages, 0);
    m_gui.Pump();
    EXPECT_EQ(YDialogsGui::TextOf(window->GetSummary()), Summary(0, "0 B", 2, 2, "10 kB", "10 kB"));
    EXPECT_EQ(window->GetContext().GetSelectedCount(), 2);

    m_gui.ClickCheck(window.get(), packages, 0);
    m_gui.Pump();
    m_gui.ClickCheck(window.get(), packages, 1);
    m_gui.Pump();
    EXPECT_FALSE(window->IsPackageTicked(0));
    EXPECT_FALSE(window->GetProcessButton()->IsEnabled());
    EXPECT_EQ(window->GetContext().GetSelectedCount(), 0);
}

TEST_F(YUpdateWindowTest, PackageModeWording)
{
    WriteState("");
    struct Case {
        const char* attributes;
        const char* intro;
    } cases[] = {
        {"", "You are going to install an update with following information:"},
        {"package=\"0\"", "You are going to install an update with following information:"},
        {"package=\"7\"", "You are going to install a package with following information:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto package = ParseXML(std::string("<updateinformation name=\"Pack\" ") + c.attributes
                                + ">Adds things.</updateinformation>");
        YUpdateInstallerWindow window(package.get());
        EXPECT_EQ(YDialogsGui::TextOf(window.GetPackageInfo()),
                  std::string("<justify>") + c.intro + "<p><p><b>Pack</b><p><p>Adds things.");
        EXPECT_EQ(window.GetSummary(), nullptr);
        EXPECT_EQ(window.GetUpdatesList(), nullptr);
        EXPECT_TRUE(window.GetProcessButton()->IsEnabled());
        EXPECT_EQ(YDialogsGui::TextOf(window.GetProcessButton()), "Install");
    }
}

TEST_F(YUpdateWindowTest, StateFailuresLeaveTheConstructor)
{
    fs::create_directories(m_box.Path("empty"));
    fs::current_path(m_box.Path("empty"));
    EXPECT_EQ(Failure([] { YUpdateInstallerWindow window(nullptr); }),
              "Software definition file has not been found. Please reinstall the application./0");
    // Through the runner, the same exception passes to the caller and no window stays.
    EXPECT_EQ(Failure([] { YRunUpdateInstaller(); }),
              "Software definition file has not been found. Please reinstall the application./0");
    EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);

    YWriteTestFile(m_box.Path("empty/setup.state"), "<install mainpath=\"/x\"/>");
    EXPECT_EQ(Failure([] { YUpdateInstallerWindow window(nullptr); }),
              "Could not find required attribute (name)./0");
}

TEST_F(YUpdateWindowTest, NothingOfferedClosesWithoutAModalLoop)
{
    WriteState(Address() + " time=\"2020-01-01 00:00:00\"");
    m_server.SetIndex(R"(<u><update name="Old" size="1" time="2000-01-01 00:00:00"/></u>)");
    YRunUpdateInstaller();
    EXPECT_EQ(m_gui.BoxTexts(), std::vector<std::string>{"No updates or packages are available at the moment."});
    EXPECT_EQ(m_gui.Boxes()[0].owner, "updateinstaller");
    EXPECT_EQ(m_gui.Windows(), std::vector<std::string>{"updateinstaller"});
    EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);
}

} // namespace
