#pragma once
// The end-to-end installation fixture: a small product built into an installer by ypack and made
// the running executable, a wizard and a processing page of recording fakes, and a run of the
// installation thread over a fresh system root and home.
#include "app/YExitStatus.h"
#include "app/YInstallThread.h"
#include "app/YPathMacros.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "app/YSetupWizardContext.h"
#include "app/YSfx.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "core/YSystemText.h"
#include "platform/YPlatformProcess.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingDisplays.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestNoise.h"
#include "tests/support/YTestSandbox.h"
#include "tools/ypack/YPackWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A small product: two components in two directories, a copy that renames by extension, a preset
// file, a licence, a Start-menu folder with a link, an internet shortcut and the uninstaller, and
// a link on the desktop.
inline const char* const kDefinition = R"(<install name="Sample Product" installationname="SampleProduct">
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
inline const std::pair<const char*, std::string> kSources[] = {
    {"program/sample.bin", Noise(300000, 1)},
    {"program/docs/readme.txt", "Read me first.\n"},
    {"presets/factory.presets.xml",
     R"(<presets><preset name="Init"/><Directory Name="Pads"><preset name="Warm"/></Directory></presets>)"},
    {"licence.txt", "You may use this sample.\n"},
};

// The program the installer is made of; ypack puts the payload behind it.
inline const std::string kStub = "#!/bin/sh\n# the installer's program\nexit 0\n" + Noise(5000, 7);

// The wizard window over the running executable's payload, as the main routine opens it.
class YFakeWizard : public YSetupWizardContext {
public:
    YFakeWizard() { m_library.Open(&m_sfx); }

    YXMLItem& GetDefinition() override { return m_library; }
    YLargeResourceLibrary& GetLibrary() override { return m_library; }
    YPathMacros& GetPathMacros() override { return m_macros; }
    YString GetInstalledCopyPath() override { return m_installedCopy; }
    void SetInstalledCopyPath(const YString& path) override { m_installedCopy = path; }
    int32_t GetAdminRights() override { return m_adminRights; }

    YSfx m_sfx;
    YLargeResourceLibrary m_library;
    YPathMacros m_macros;
    YString m_installedCopy;
    int32_t m_adminRights = 1;
};

// The processing page with recording controls.
class YFakeProcessingPage : public YProcessingPageContext {
public:
    explicit YFakeProcessingPage(YFakeWizard& wizard) : m_wizard(wizard) {}

    YSetupWizardContext& GetWizard() override { return m_wizard; }
    YString GetMainPath() override { return m_mainPath; }
    YStatusDisplay& GetInfo() override { return m_info; }
    YStatusDisplay& GetFileInfo() override { return m_fileInfo; }
    YProgressDisplay& GetOpProgress() override { return m_opProgress; }
    YProgressDisplay& GetTotalProgress() override { return m_totalProgress; }

    YFakeWizard& m_wizard;
    YString m_mainPath;
    YDisplayLog m_log;
    YRecordingStatus m_info{"info", m_log};
    YRecordingStatus m_fileInfo{"file", m_log};
    YRecordingProgress m_opProgress{"op", m_log};
    YRecordingProgress m_totalProgress{"total", m_log};
};

class YInstallFixture : public ::testing::Test {
protected:
    // The product folder and the installer built from it by ypack, made the running executable.
    YInstallFixture()
    {
        for (const auto& [path, bytes] : kSources)
            m_box.WriteFile(std::string("product/") + path, bytes);
        m_box.WriteFile("setup.xml", kDefinition);
        m_box.WriteFile("stub", kStub);
        std::filesystem::permissions(m_box.Path("stub"), std::filesystem::perms(0755));
        YPackBuild(Y("setup.xml"), Y("product"), Y("setup.dat"));
        YPackWriteSfx(Y("stub"), Y("setup.dat"), Y("installer"));
        YPlatformSetExecutablePath(m_box.Path("installer"));
    }
    ~YInstallFixture() override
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
        YFakeWizard wizard;
        wizard.m_adminRights = m_adminRights;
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
        YFakeProcessingPage page(wizard);
        page.m_mainPath = YAddDirectoryMacros(wizard);
        if (m_preparePage)
            m_preparePage(page);

        YResetExitStatus();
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
    // What the wizard reports: 1 in every real installation; tests of the user's folders set 0.
    int32_t m_adminRights = 1;
    YDisplayLog m_log;
    std::string m_installedCopy;
    // Called with the processing page before the thread starts (faults of the page's controls).
    std::function<void(YFakeProcessingPage&)> m_preparePage;
};

