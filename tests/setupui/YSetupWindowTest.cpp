#include "controls/YButton.h"
#include "app/YRegistryKey.h"
#include "controls/YCheckBox.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "setupui/YInfoSetupPage.h"
#include "setupui/YSetupWindow.h"
#include "tests/setupui/YSetupUiFixture.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class YSetupWindowTest : public ::testing::Test {
protected:
    YSetupWindowTest() { m_gui = std::make_unique<YSetupUiGui>(); }
    ~YSetupWindowTest() override
    {
        m_window.reset();
        m_gui.reset();
    }

    // Attributes are written with single quotes here for reading; the files get double quotes.
    static std::string Quoted(std::string xml)
    {
        for (char& c : xml)
            if (c == '\'')
                c = '"';
        return xml;
    }
    YSetupWindow& Build(const std::string& xml)
    {
        m_box.WriteFile("setup.xml", Quoted(xml));
        m_library.LoadFromFile(YFromSystemText(m_box.Path("setup.xml")));
        try {
            m_window = std::make_unique<YSetupWindow>(m_library);
        } catch (const YException& e) {
            ADD_FAILURE() << Utf8(e.message);
            throw;
        }
        return *m_window;
    }
    static std::string Name(YControl* control) { return control ? Utf8(control->GetName()) : "(none)"; }
    std::vector<std::string> PageNames() const
    {
        std::vector<std::string> names;
        for (YSetupPage* page : m_window->GetPages())
            names.push_back(Name(page));
        return names;
    }

    YTestSandbox m_box;
    std::unique_ptr<YSetupUiGui> m_gui;
    YLargeResourceLibrary m_library;
    std::unique_ptr<YSetupWindow> m_window;
};

TEST_F(YSetupWindowTest, ChainAndFirstPage)
{
    struct Case {
        std::string body;
        std::vector<std::string> pages;
        std::string current;
        int result;  // the chain's result when it ran off during construction
    };
    const std::vector<Case> cases = {
        {"<onsuccess><info title='Done'>All set</info></onsuccess>",
         {"onsuccess", "onabort", "onerror"}, "onsuccess", 0},
        {"<onstart><info>Hello</info></onstart><onsuccess><info>x</info></onsuccess>",
         {"onstart", "onsuccess", "onabort", "onerror"}, "onstart", 0},
        // Only execute steps: the start page skips itself forward.
        {"<onstart><execute destination='/nonexistent/tool'/></onstart><onsuccess><info>x</info></onsuccess>",
         {"onstart", "onsuccess", "onabort", "onerror"}, "onsuccess", 0},
        // No success element: a page without steps, and the chain runs off its end.
        {"", {"onsuccess", "onabort", "onerror"}, "(none)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        YSetupWindow& window = Build("<install name='Sample'>" + c.body + "</install>");
        EXPECT_EQ(PageNames(), c.pages);
        EXPECT_EQ(Name(window.GetCurrentPage()), c.current);
        EXPECT_EQ(window.IsClosedDuringConstruction(), c.result != 0);
        EXPECT_EQ(window.GetWizardResult(), c.result);
        EXPECT_EQ(window.GetAdminRights(), 1);
        m_window.reset();
    }
}

TEST_F(YSetupWindowTest, NavigationButtonsAndExit)
{
    YSetupWindow& window = Build(
        "<install name='Sample' exitconfirm='Really leave?'>"
        "<onstart><info>One</info><info>Two</info></onstart>"
        "<onsuccess><info type='SUCCESS'/></onsuccess></install>");
    YSetupPage* start = window.GetCurrentPage();
    ASSERT_EQ(Name(start), "onstart");
    EXPECT_FALSE(window.GetPreviousButton()->IsEnabled());
    EXPECT_TRUE(window.GetNextButton()->IsEnabled());

    // Next shows the second info step of the same page, then moves on.
    start->GoNext();
    EXPECT_EQ(window.GetCurrentPage(), start);
    start->GoNext();
    ASSERT_EQ(Name(window.GetCurrentPage()), "onsuccess");
    EXPECT_FALSE(window.GetNextButton()->GetFlag(YControlFlag::Visible));
    auto* success = static_cast<YInfoSetupPage*>(window.GetCurrentPage());
    EXPECT_EQ(YSetupUiGui::TextOf(success->GetHeader()).find("Installation successfuly finished.") !=
                  std::string::npos,
              true);

    // Exit before the end asks the definition's question verbatim; No stays, Yes aborts.
    YSetupWindow& again = Build(
        "<install name='Sample' exitconfirm='Really leave?'>"
        "<onstart><info>One</info></onstart><onsuccess><info>x</info></onsuccess>"
        "<onabort><info type='abort'/></onabort></install>");
    YSetupPage* first = again.GetCurrentPage();
    m_gui->ThenAnswer("Button1");
    first->Exit();
    EXPECT_EQ(again.GetCurrentPage(), first) << "No stays";
    m_gui->ThenAnswer("Button0");
    first->Exit();
    EXPECT_EQ(again.GetCurrentPage(), again.GetAbortPage());
    const std::vector<std::string> texts = m_gui->BoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Really leave?");
    again.GetCurrentPage()->Exit();
    EXPECT_EQ(again.GetWizardResult(), 2);
}

TEST_F(YSetupWindowTest, StepTextsAndBoxes)
{
    YSetupWindow& window = Build(
        "<install name='Sample'><onstart>"
        "<info>Hello</info>"
        "<execute destination='/nonexistent/a' enabled='0'>Run A</execute>"
        "<execute destination='/nonexistent/b'>Run B</execute>"
        "</onstart><onsuccess><info>x</info></onsuccess></install>");
    auto* start = static_cast<YInfoSetupPage*>(window.GetPages().front());
    std::vector<int> checks;
    for (YControl* child : start->GetChildren())
        if (auto* box = dynamic_cast<YCheckBox*>(child))
            checks.push_back(box->GetCheck());
    // Created from the last step to the first: B ticked, A (disabled) unticked.
    EXPECT_EQ(checks, (std::vector<int>{1, 0}));

    struct Case {
        const char* xml;
        const char* title;
        const char* textStart;
    };
    const Case cases[] = {
        {"<info type='SUCCESS'/>", "Installation successfuly finished.", "<p>Thank you for choosing Sample."},
        {"<info type='error'/>", "Installation has not been completed.", "An error occured"},
        {"<info type='Abort'/>", "Installation has been aborted.", "You have aborted"},
        {"<info type='notice' title='Own'>Own text</info>", "Own", "Own text"},
        {"<info>Plain</info>", "", "Plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        m_box.WriteFile("step.xml", Quoted(c.xml));
        YXMLItem step;
        step.LoadFromFile(YFromSystemText(m_box.Path("step.xml")));
        YString title;
        const std::string text = Utf8(start->GetStepTexts(step, title));
        EXPECT_EQ(Utf8(title), c.title);
        EXPECT_EQ(text.rfind(c.textStart, 0), 0u) << text;
    }
}

TEST_F(YSetupWindowTest, StepWithoutDestinationTurnsToTheErrorPage)
{
    YSetupWindow& window = Build(
        "<install name='Sample'><onstart><execute/><info>x</info></onstart>"
        "<onsuccess><info>x</info></onsuccess><onerror><info type='error'/></onerror></install>");
    EXPECT_EQ(window.GetCurrentPage(), window.GetErrorPage());
    const std::vector<std::string> texts = m_gui->BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("destination"), std::string::npos) << texts[0];
}

} // namespace

namespace {

class YSetupWindowStepsTest : public YSetupWindowTest {
protected:
    // A script that appends its name (and its arguments) to the log.
    std::string Recorder(const std::string& name)
    {
        const std::string path = m_box.Path(name);
        m_box.WriteFile(name, "#!/bin/sh\necho " + name + " \"$@\" >> '" + m_box.Path("log") + "'\n");
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        return path;
    }
    std::string Log() { return std::filesystem::exists(m_box.Path("log")) ? m_box.ReadFile("log") : ""; }
};

TEST_F(YSetupWindowStepsTest, ExecuteStepsRunAroundTheScreens)
{
    const std::string a = Recorder("a"), b = Recorder("b"), c = Recorder("c"), d = Recorder("d");
    YSetupWindow& window = Build(
        "<install name='Sample'>"
        "<onstart><execute destination='" + a + "' wait='1'/><info>One</info>"
        "<execute destination='" + b + "' wait='1'/></onstart>"
        "<onsuccess><info>Done</info><execute destination='" + c + "' wait='1'>Run C</execute>"
        "<execute destination='" + d + "' wait='1'>Run D</execute></onsuccess>"
        "<onabort><info type='abort'/></onabort></install>");
    EXPECT_EQ(Log(), "a\n");
    YSetupPage* start = window.GetCurrentPage();
    start->GoNext();
    EXPECT_EQ(Log(), "a\nb\n");
    auto* success = static_cast<YInfoSetupPage*>(window.GetCurrentPage());
    ASSERT_EQ(Name(success), "onsuccess");
    EXPECT_EQ(Log(), "a\nb\n") << "steps after the screen wait for Exit";

    // Unticking D's box writes "enabled" 0: only C runs on Exit.
    for (YControl* child : success->GetChildren())
        if (auto* box = dynamic_cast<YCheckBox*>(child); box && box->GetCheck() &&
                                                           YSetupUiGui::TextOf(box).find("Run D") != std::string::npos) {
            box->SetCheck(0);
            YOnNotifyParams params;
            params.sender = box;
            YInfoSetupPage::OnCheckBoxClick(success, &params);
        }
    success->Exit();
    EXPECT_EQ(Log(), "a\nb\nc\n");
    EXPECT_EQ(window.GetWizardResult(), 2);
}

TEST_F(YSetupWindowStepsTest, PreviousRunsASkippedStartAgainAndEnds)
{
    const std::string a = Recorder("a");
    YSetupWindow& window = Build("<install name='Sample'><onstart><execute destination='" + a +
                                 "' wait='1'/></onstart><onsuccess><info>Done</info></onsuccess></install>");
    ASSERT_EQ(Name(window.GetCurrentPage()), "onsuccess");
    EXPECT_EQ(Log(), "a\n");
    window.GetCurrentPage()->GoPrevious();
    EXPECT_EQ(Log(), "a\na\n");
    EXPECT_EQ(window.GetWizardResult(), 1);
}

TEST_F(YSetupWindowStepsTest, UpdateBoxWritesExecuteUpdate)
{
    YSetupWindow& window = Build("<install name='Sample' updateaddress='http://127.0.0.1:1/'>"
                                 "<onsuccess><info>Done</info></onsuccess></install>");
    auto* success = static_cast<YInfoSetupPage*>(window.GetPages().front());
    ASSERT_NE(success->GetUpdateBox(), nullptr);
    YXMLItem* update = window.GetDefinition().FindSubItem("executeupdate");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(Utf8(update->GetAttribute("enabled", "")), "0");
    success->GetUpdateBox()->SetCheck(1);
    YOnNotifyParams params;
    params.sender = success->GetUpdateBox();
    YInfoSetupPage::OnCheckBoxClick(success, &params);
    EXPECT_EQ(Utf8(update->GetAttribute("enabled", "")), "1");
}

TEST_F(YSetupWindowStepsTest, EarlierInstallationsAreOfferedForRemoval)
{
    YUseSandboxFolders(m_box);
    const std::string old = Recorder("old");
    auto entry = [](const char* name, const std::string& command) {
        YRegistryKey key;
        key.Create(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
        key.Create(key.GetHandle(), name);
        key.SetString("UninstallString", YFromSystemText(command));
    };
    entry("Stale", m_box.Path("nothing-here"));
    entry("Old", old);
    const std::string xml = "<install name='Sample'><uninstall>Unknown</uninstall><uninstall>Stale</uninstall>"
                            "<uninstall>Old</uninstall><onsuccess><info>x</info></onsuccess></install>";
    m_gui->ThenAnswer("Button1");
    Build(xml);
    EXPECT_EQ(Log(), "") << "No runs nothing";
    m_window.reset();
    Build(xml);
    EXPECT_EQ(Log(), "old uninstall\n");
    const std::vector<std::string> texts = m_gui->BoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Setup needs to uninstall following software from your computer.\n\nOld\n\n"
                        "Do you want to proceed?");
    m_window.reset();
    const size_t before = m_gui->BoxTexts().size();
    Build("<install name='Sample'><onsuccess><info>x</info></onsuccess></install>");
    EXPECT_EQ(m_gui->BoxTexts().size(), before) << "nothing to remove, no question";
}

} // namespace

#include "app/YSfx.h"
#include "platform/YPlatformProcess.h"
#include "tools/ypack/YPackWriter.h"

namespace {

// A 2 x 2 uncompressed 24-bit TGA.
std::string TinyTga()
{
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    return tga + std::string(12, '\x40');
}

TEST_F(YSetupWindowTest, PicturesComeFromThePayload)
{
    m_box.WriteFile("product/top.tga", TinyTga());
    m_box.WriteFile("product/left.tga", TinyTga());
    m_box.WriteFile("packed.xml", "<install name=\"Sample\"><topimage name=\"top.tga\"/>"
                                  "<leftimage name=\"left.tga\"/><onsuccess><info>x</info></onsuccess></install>");
    m_box.WriteFile("stub", "#!/bin/sh\nexit 0\n");
    YPackBuild(YFromSystemText(m_box.Path("packed.xml")), YFromSystemText(m_box.Path("product")),
               YFromSystemText(m_box.Path("setup.dat")));
    YPackWriteSfx(YFromSystemText(m_box.Path("stub")), YFromSystemText(m_box.Path("setup.dat")),
                  YFromSystemText(m_box.Path("installer")));
    YPlatformSetExecutablePath(m_box.Path("installer"));
    {
        YSfx sfx;
        YLargeResourceLibrary library;
        library.Open(&sfx);
        YSetupWindow window(library);
        bool left = false;
        for (YControl* child : window.GetChildren())
            left = left || Utf8(child->GetName()) == "leftimage";
        EXPECT_TRUE(left);
        EXPECT_EQ(Name(window.GetCurrentPage()), "onsuccess");
    }
    YPlatformSetExecutablePath("");
}

} // namespace
