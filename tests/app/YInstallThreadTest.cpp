#include "app/YInstallThread.h"
#include "app/YPathMacros.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupWizardContext.h"
#include "app/YSfx.h"
#include "io/YLargeResourceLibrary.h"
#include "io/YSystemText.h"
#include "platform/YPlatformProcess.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingDisplays.h"
#include "tests/support/YTestSandbox.h"
#include "tools/ypack/YPackWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Noise(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator());
    return bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A small product: two components in two directories, a copy that renames by extension, a preset
// file, a licence, a Start-menu folder with a link, an internet shortcut and the uninstaller, and
// a link on the desktop.
const char* const kDefinition = R"(<install name="Sample Product" installationname="SampleProduct">
    <licence name="licence.txt"/>
    <directory id="main" name="Program" default="{programfiles}/Sample Product"/>
    <directory id="shared" name="Shared data" default="{data}/Sample Product"/>
    <files name="Program" destination="{main}" path="program">
        <file name="sample.bin" op="create"/>
        <dir name="docs" op="create"><file name="readme.txt" op="create"/></dir>
        <copy name="Plug-in" destination="{shared}/Plugins"><extension src="bin" dst="plugin"/></copy>
    </files>
    <files name="Presets" destination="{shared}/Presets" path="presets" rewritable="0">
        <file name="factory.presets.xml" op="create"/>
    </files>
    <shortcutdirectory name="Sample Product">
        <shortcut name="Sample" destination="{main}/sample.bin">Runs the sample</shortcut>
        <shortcut name="Web site" destination="http://example.org/sample"/>
        <shortcut name="Uninstall" preset="uninstall"/>
    </shortcutdirectory>
    <shortcut name="Readme" destination="{main}/docs/readme.txt" desktop="1"/>
    </install>)";

// The product's files, relative to the product folder.
const std::pair<const char*, std::string> kSources[] = {
    {"program/sample.bin", Noise(300000, 1)},
    {"program/docs/readme.txt", "Read me first.\n"},
    {"presets/factory.presets.xml",
     R"(<presets><preset name="Init"/><Directory Name="Pads"><preset name="Warm"/></Directory></presets>)"},
    {"licence.txt", "You may use this sample.\n"},
};

// The program the installer is made of; ypack puts the payload behind it.
const std::string kStub = "#!/bin/sh\n# the installer's program\nexit 0\n" + Noise(5000, 7);

// The wizard window over the running executable's payload, as the main routine opens it.
class Wizard : public YSetupWizardContext {
public:
    Wizard() { m_library.Open(&m_sfx); }

    YXMLItem& GetDefinition() override { return m_library; }
    YLargeResourceLibrary& GetLibrary() override { return m_library; }
    YPathMacros& GetPathMacros() override { return m_macros; }
    YString GetInstalledCopyPath() override { return m_installedCopy; }
    void SetInstalledCopyPath(const YString& path) override { m_installedCopy = path; }
    int32_t GetAdminRights() override { return 1; }

    YSfx m_sfx;
    YLargeResourceLibrary m_library;
    YPathMacros m_macros;
    YString m_installedCopy;
};

// The processing page with recording controls.
class Page : public YProcessingPageContext {
public:
    explicit Page(Wizard& wizard) : m_wizard(wizard) {}

    YSetupWizardContext& GetWizard() override { return m_wizard; }
    YString GetMainPath() override { return m_mainPath; }
    YStatusDisplay& GetInfo() override { return m_info; }
    YStatusDisplay& GetFileInfo() override { return m_fileInfo; }
    YProgressDisplay& GetOpProgress() override { return m_opProgress; }
    YProgressDisplay& GetTotalProgress() override { return m_totalProgress; }

    Wizard& m_wizard;
    YString m_mainPath;
    YDisplayLog m_log;
    YRecordingStatus m_info{"info", m_log};
    YRecordingStatus m_fileInfo{"file", m_log};
    YRecordingProgress m_opProgress{"op", m_log};
    YRecordingProgress m_totalProgress{"total", m_log};
};

std::set<std::string> Tree(const std::string& folder)
{
    std::set<std::string> entries;
    if (!fs::exists(folder))
        return entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(entry.path(), folder).string();
        entries.insert(entry.is_directory() ? relative + "/" : relative);
    }
    return entries;
}

class YInstallThreadTest : public ::testing::Test {
protected:
    // The product folder and the installer built from it by ypack, made the running executable.
    YInstallThreadTest()
    {
        for (const auto& [path, bytes] : kSources)
            m_box.WriteFile(std::string("product/") + path, bytes);
        m_box.WriteFile("setup.xml", kDefinition);
        m_box.WriteFile("stub", kStub);
        fs::permissions(m_box.Path("stub"), fs::perms(0755));
        YPackBuild(Y("setup.xml"), Y("product"), Y("setup.dat"));
        YPackWriteSfx(Y("stub"), Y("setup.dat"), Y("installer"));
        YPlatformSetExecutablePath(m_box.Path("installer"));
    }
    ~YInstallThreadTest() override
    {
        YPlatformSetExecutablePath("");
        YPlatformRegistryDenyWrites(false);
    }

    YString Y(const std::string& relative) const { return YFromSystemText(m_box.Path(relative)); }
    std::string Root(const std::string& relative) const { return m_box.Path("root/" + relative); }

    // The wizard's pages: every directory at its proposed path, every component and copy chosen
    // (unless choose says otherwise); then the processing page starts the thread and the test
    // waits for its end. Returns the error text.
    std::string Install(const std::function<void(YSetupDefinition&)>& choose = {})
    {
        Wizard wizard;
        YSetupDefinition definition(wizard.GetDefinition());
        for (YDefinitionDirectory& directory : definition.GetDirectories())
            directory.SetPath(directory.GetDefault());
        for (YDefinitionComponent& component : definition.GetComponents()) {
            component.SetEnabled(true);
            for (YDefinitionCopy& copy : component.GetCopies())
                copy.SetEnabled(true);
        }
        if (choose)
            choose(definition);
        wizard.m_macros.CreatePathMacros();
        Page page(wizard);
        page.m_mainPath = YAddDirectoryMacros(wizard);

        YInstallThread thread;
        thread.SetPage(&page);
        thread.Start();
        EXPECT_TRUE(thread.WaitForEnd(-1));
        EXPECT_EQ(thread.GetExitCode(), -2) << "forgotten once it ended";
        m_log = page.m_log;
        m_installedCopy = Utf8(wizard.GetInstalledCopyPath());
        return Utf8(thread.GetErrorText());
    }

    YTestSandbox m_box;
    YDisplayLog m_log;
    std::string m_installedCopy;
};

} // namespace

TEST_F(YInstallThreadTest, AWholeInstallationWithoutWindows)
{
    ASSERT_EQ(Install(), "");
    const std::string main = Root("opt/Sample Product");
    const std::string shared = Root("var/lib/Sample Product");

    // The files, byte for byte, the copy renamed by its rule; the licence stays in the payload.
    const std::pair<std::string, const char*> installed[] = {
        {main + "/sample.bin", "program/sample.bin"},
        {main + "/docs/readme.txt", "program/docs/readme.txt"},
        {shared + "/Plugins/sample.plugin", "program/sample.bin"},
        {shared + "/Plugins/docs/readme.txt", "program/docs/readme.txt"},
        {shared + "/Presets/factory.presets.xml", "presets/factory.presets.xml"},
    };
    for (const auto& [path, source] : installed)
        EXPECT_TRUE(ReadFile(path) == m_box.ReadFile(std::string("product/") + source)) << path;
    EXPECT_EQ(Tree(main), (std::set<std::string>{"sample.bin", "docs/", "docs/readme.txt",
                                                 "setup.exe", "setup.state"}));

    // The installed copy: the program without the payload, executable.
    EXPECT_EQ(m_installedCopy, main + "/setup.exe");
    EXPECT_TRUE(ReadFile(main + "/setup.exe") == kStub);
    EXPECT_NE(fs::status(main + "/setup.exe").permissions() & fs::perms::owner_exec, fs::perms::none);

    // The uninstall entry.
    YRegistryKey key;
    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    key.Open(key.GetHandle(), "SampleProduct");
    std::string windowsPath = main + "/setup.exe";
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", "Sample Product"},
        {"InstallLocation", windowsPath.substr(0, windowsPath.rfind('\\'))},
        {"UninstallString", windowsPath},
        {"DisplayIcon", windowsPath},
        {"Publisher", "Korvanta"},
        {"URLInfoAbout", kYMakerWebAddress},
        {"NoModify", "1"},
        {"NoRepair", "1"},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(Utf8(key.GetString(name)), value) << name;

    // The shortcuts: desktop entries, an internet shortcut, one on the desktop.
    EXPECT_EQ(Tree(Root("usr/share/applications")),
              (std::set<std::string>{"Sample Product/", "Sample Product/Sample.desktop",
                                     "Sample Product/Web site.url",
                                     "Sample Product/Uninstall.desktop"}));
    EXPECT_EQ(Tree(Root("usr/share/desktop")), std::set<std::string>{"Readme.desktop"});
    EXPECT_NE(ReadFile(Root("usr/share/applications/Sample Product/Uninstall.desktop"))
                  .find("Exec=\"" + main + "/setup.exe\" uninstall\n"),
              std::string::npos);

    // The state file: the definition with the choices and the run-time attributes.
    auto state = ParseXML(ReadFile(main + "/setup.state"));
    YSetupDefinition saved(*state);
    EXPECT_EQ(Utf8(saved.GetMainPath()), main);
    EXPECT_EQ(Utf8(state->GetAttribute("adminrights", "")), "1");
    const std::vector<YDefinitionComponent> components = saved.GetComponents();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_TRUE(components[0].IsEnabled());
    EXPECT_EQ(Utf8(components[0].GetCurrentPath()), main);
    EXPECT_EQ(Utf8(components[0].GetCopies().at(0).GetCurrentPath()), shared + "/Plugins");
    EXPECT_EQ(Utf8(components[1].GetCurrentPath()), shared + "/Presets");

    // The status line, in its order.
    std::vector<std::string> infos;
    for (const std::string& line : m_log)
        if (line.rfind("info: ", 0) == 0)
            infos.push_back(line);
    EXPECT_EQ(infos, (std::vector<std::string>{"info: Checking installation...",
                                               "info: Copying files...",
                                               "info: Creating shortcuts..."}));

    // Installing again over it: the installed copy and the entry are written anew.
    WriteFile(main + "/setup.exe", "an older installer");
    fs::permissions(main + "/setup.exe", fs::perms(0644));
    key.SetString("DisplayName", "Older Product");
    ASSERT_EQ(Install(), "");
    EXPECT_EQ(Utf8(key.GetString("DisplayName")), "Sample Product");
    EXPECT_TRUE(ReadFile(main + "/setup.exe") == kStub);
    EXPECT_NE(fs::status(main + "/setup.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Tree(main).count("setup.exe.ysetup-partial"), 0u);
}

TEST_F(YInstallThreadTest, AChosenCopyOfAComponentNotChosenIsInstalledAlone)
{
    ASSERT_EQ(Install([](YSetupDefinition& definition) {
                  definition.GetComponents().at(0).SetEnabled(false);
              }),
              "");
    EXPECT_EQ(Tree(Root("opt/Sample Product")), (std::set<std::string>{"setup.exe", "setup.state"}));
    EXPECT_TRUE(ReadFile(Root("var/lib/Sample Product/Plugins/sample.plugin")) ==
                m_box.ReadFile("product/program/sample.bin"));
    auto state = ParseXML(ReadFile(Root("opt/Sample Product/setup.state")));
    YXMLItem* program = state->FindSubItem("files");
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->HasAttribute("currentpath"));
    EXPECT_TRUE(program->FindSubItem("copy")->HasAttribute("currentpath"));
    // The shortcut to the program that was not installed is skipped; the others are there.
    EXPECT_EQ(Tree(Root("usr/share/applications")),
              (std::set<std::string>{"Sample Product/", "Sample Product/Web site.url",
                                     "Sample Product/Uninstall.desktop"}));
}

TEST_F(YInstallThreadTest, AFailedRunEndsWithItsErrorTextAndWithoutStateOrShortcuts)
{
    struct Case {
        const char* what;
        std::function<void(YTestSandbox&)> prepare;
        std::string error;  // the beginning of the error text
        bool entry;         // whether the uninstall entry was written
        std::set<std::string> desktop;  // the shortcuts made before the failure
    };
    const Case cases[] = {
        {"a file where a folder must go",
         [](YTestSandbox& box) { box.WriteFile("root/opt/Sample Product/docs", "a file"); },
         "Could not create path", false, {}},
        {"no rights in the registry",
         [](YTestSandbox&) { YPlatformRegistryDenyWrites(true); },
         "Cannot create registry key SampleProduct.", false, {}},
        // The desktop link comes first in the definition, the folder after it.
        {"a file where the Start menu folder must go",
         [](YTestSandbox& box) { box.WriteFile("root/usr/share/applications/Sample Product", ""); },
         "Could not create path", true, {"Readme.desktop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YTestSandbox box;  // a fresh system root and home for each case
        c.prepare(box);
        const std::string error = Install();
        YPlatformRegistryDenyWrites(false);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_FALSE(box.Exists("root/opt/Sample Product/setup.state"));
        EXPECT_EQ(Tree(box.Path("root/usr/share/desktop")), c.desktop);
        const std::set<std::string> menu = Tree(box.Path("root/usr/share/applications"));
        EXPECT_TRUE(menu.empty() || menu == std::set<std::string>{"Sample Product"});
        YRegistryKey key;
        key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
        EXPECT_EQ(Failure([&] { key.Open(key.GetHandle(), "SampleProduct"); }).empty(), c.entry);
    }
}
