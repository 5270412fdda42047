#pragma once
// Test helper of the setup wizard: installers built by ypack from XML text and a folder of files,
// made the running executable, and the real wizard window over them on the headless backend; a
// payload stream that can hold the installation thread inside an entry; recorder scripts.
#include "app/YExitStatus.h"
#include "app/YSfx.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformProcess.h"
#include "setupui/YInfoSetupPage.h"
#include "setupui/YProcessingSetupPage.h"
#include "setupui/YSetupWindow.h"
#include "tests/setupui/YSetupUiFixture.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestSync.h"
#include "tools/ypack/YPackWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The running executable's payload; once armed, the first read inside [start, end) waits until
// the test releases it. Reads never start inside an entry but for that entry, so the thread is
// then inside that file.
class YGatedSfx : public YSfx {
public:
    void Arm(int64_t start, int64_t end)
    {
        m_start = start;
        m_end = end;
        m_armed = true;
    }
    int Read(void* buffer, int count) override
    {
        const int64_t at = GetPosition();
        if (m_armed && at >= m_start && at < m_end && !m_held.exchange(true)) {
            reached.Set();
            released.Wait();
        }
        return YSfx::Read(buffer, count);
    }

    TestSignal reached;
    TestSignal released;

private:
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_held{false};
    int64_t m_start = 0;
    int64_t m_end = 0;
};

class YSetupWizardTest : public ::testing::Test {
protected:
    YSetupWizardTest()
    {
        m_gui = std::make_unique<YSetupUiGui>();
        YUseSandboxFolders(m_box);
        YResetExitStatus();
        m_box.WriteFile("stub", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(m_box.Path("stub"), std::filesystem::perms(0755));
    }
    ~YSetupWizardTest() override
    {
        m_window.reset();
        m_library.reset();
        m_sfx.reset();
        YPlatformSetExecutablePath("");
        m_gui.reset();
        YResetExitStatus();
    }

    // Attributes are written with single quotes here for reading; the files get double quotes.
    static std::string Quoted(std::string xml)
    {
        for (char& c : xml)
            if (c == '\'')
                c = '"';
        return xml;
    }
    std::string Root(const std::string& relative) const { return m_box.Path("root/" + relative); }

    // The installer of xml with the product files (relative path → bytes), opened as the main
    // routine opens it; the window is built by Open.
    void Pack(const std::string& xml, const std::map<std::string, std::string>& files = {})
    {
        m_window.reset();
        m_library.reset();
        m_sfx.reset();
        std::filesystem::remove_all(m_box.Path("product"));
        m_box.MakeDirectory("product");
        for (const auto& [path, bytes] : files)
            m_box.WriteFile("product/" + path, bytes);
        m_box.WriteFile("setup.xml", Quoted(xml));
        YPackBuild(Y("setup.xml"), Y("product"), Y("setup.dat"));
        const std::string installer = "installer" + std::to_string(++m_builds);
        YPackWriteSfx(Y("stub"), Y("setup.dat"), Y(installer));
        YPlatformSetExecutablePath(m_box.Path(installer));
        m_sfx = std::make_unique<YGatedSfx>();
        m_library = std::make_unique<YLargeResourceLibrary>();
        m_library->Open(m_sfx.get());
    }
    YSetupWindow& Open()
    {
        try {
            m_window = std::make_unique<YSetupWindow>(*m_library);
        } catch (const YException& e) {
            ADD_FAILURE() << Utf8(e.message);
            throw;
        }
        return *m_window;
    }
    YSetupWindow& Build(const std::string& xml, const std::map<std::string, std::string>& files = {})
    {
        Pack(xml, files);
        return Open();
    }

    // Holds the installation thread at the first read of the payload entry of the named "file".
    void GateAt(const std::string& name)
    {
        YXMLItem* found = nullptr;
        Find(*m_library, name, found);
        ASSERT_NE(found, nullptr) << name;
        const int64_t start = found->GetAttribute("filestart", "-1").ToInt64(10);
        m_sfx->Arm(start, m_library->GetEntriesEnd());
    }

    // Lets a running installation end and its end reach the page (the error box, the next page).
    void FinishInstallation()
    {
        YProcessingSetupPage* page = m_window->GetProcessingPage();
        ASSERT_NE(page, nullptr);
        YWaitForThreadEnd(page->GetInstallThread());
        m_gui->Pump();
    }

    static std::string Name(YControl* control) { return control ? Utf8(control->GetName()) : "(none)"; }
    std::string Current() const { return Name(m_window->GetCurrentPage()); }
    // Current after a click that led to the processing page: a small installation may already
    // have ended while the click's messages were pumped (a busy machine), and then its end has
    // moved the wizard on to the success page; both mean the click reached processing.
    std::string CurrentAfterProcessingStarted() const
    {
        const std::string current = Current();
        return current == "onsuccess" ? "processing" : current;
    }
    std::vector<std::string> PageNames() const
    {
        std::vector<std::string> names;
        for (YSetupPage* page : m_window->GetPages())
            names.push_back(Name(page));
        return names;
    }
    YSetupPage* Page(const std::string& name) const
    {
        for (YSetupPage* page : m_window->GetPages())
            if (Name(page) == name)
                return page;
        return nullptr;
    }

    // A script that appends its name (and its arguments) to the log.
    std::string Recorder(const std::string& name)
    {
        const std::string path = m_box.Path(name);
        m_box.WriteFile(name, "#!/bin/sh\necho " + name + " \"$@\" >> '" + m_box.Path("log") + "'\n");
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        return path;
    }
    std::string Log() { return std::filesystem::exists(m_box.Path("log")) ? m_box.ReadFile("log") : ""; }

    YString Y(const std::string& relative) const { return YFromSystemText(m_box.Path(relative)); }

    YTestSandbox m_box;
    std::unique_ptr<YSetupUiGui> m_gui;
    std::unique_ptr<YGatedSfx> m_sfx;
    std::unique_ptr<YLargeResourceLibrary> m_library;
    std::unique_ptr<YSetupWindow> m_window;

private:
    static void Find(YXMLItem& item, const std::string& name, YXMLItem*& found)
    {
        for (YXMLItem* child : item.GetChildren()) {
            if (found)
                return;
            if (Utf8(child->GetName()) == "file" && Utf8(child->GetAttribute("name", "")) == name)
                found = child;
            else
                Find(*child, name, found);
        }
    }

    int m_builds = 0;
};
