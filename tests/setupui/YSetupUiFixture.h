#pragma once
// Test helper of the setup windows: the headless GUI singleton with the built-in style, the
// controls, dialogs and setup adapters registered, a record of every window and message box shown
// (boxes answered by a script), and the tests' update server.
#include "controls/YStatic.h"
#include "setupui/YSetupUserInterfaceImpl.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YUpdateFixtureServer.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// What a shown message box said, and the window that owned it.
struct YSeenBox {
    std::string text;
    std::string owner;  // the owner window's name, "" without one
};

class YSetupUiGui : public YDialogsGui {
public:
    using BoxAction = std::function<void(YMessageDialogWindow&)>;
    using WindowAction = std::function<void(YControl&)>;

    YSetupUiGui()
    {
        YRegisterSetupUserInterface();
        gui.backend->SetOnWindowShown([this](YControl* window) { Shown(window); });
    }
    ~YSetupUiGui()
    {
        YSetSetupRunners(nullptr);
        YSetSetupDialogs(nullptr);
        YSetWindowsHost(nullptr);
    }

    // The next box shown runs the action (queued in order); without one a box is closed with its
    // first button (Yes, OK or Close).
    void ThenBox(BoxAction action)
    {
        std::lock_guard lock(m_mutex);
        m_boxActions.push_back(std::move(action));
    }
    void ThenAnswer(const char* button)
    {
        ThenBox([this, button](YMessageDialogWindow& box) { Press(&box, button); });
    }
    // Runs each time a window of that name is shown.
    void OnWindow(const std::string& name, WindowAction action) { m_windowActions[name] = std::move(action); }
    // Runs for every window shown but message boxes (windows without a name of their own).
    void OnEveryWindow(WindowAction action) { m_everyWindow = std::move(action); }

    std::vector<YSeenBox> Boxes()
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const YSeenBox& box : Boxes())
            texts.push_back(box.text);
        return texts;
    }
    std::vector<std::string> Windows()
    {
        std::lock_guard lock(m_mutex);
        return m_windows;
    }

    // A left click in the middle of the row's check box of a list.
    template <class List> void ClickCheck(YControl* window, List* list, int index)
    {
        const YRect box = list->GetCheckBoxRect(index);
        const YPoint origin = list->GetOrigin();
        const int x = origin.x + (box.left + box.right) / 2;
        const int y = origin.y + (box.top + box.bottom) / 2;
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        gui.backend->InjectMouseMove(gui.Native(window), x, y);
        gui.backend->InjectButton(gui.Native(window), YRawInput::Left, true, x, y);
        gui.backend->InjectButton(gui.Native(window), YRawInput::Left, false, x, y);
    }

private:
    void Shown(YControl* window)
    {
        if (auto* box = dynamic_cast<YMessageDialogWindow*>(window)) {
            BoxAction action;
            {
                std::lock_guard lock(m_mutex);
                YControl* owner = box->GetOwner();
                m_boxes.push_back({TextOf(box->GetInfo()), owner ? Utf8(owner->GetName()) : ""});
                if (!m_boxActions.empty()) {
                    action = std::move(m_boxActions.front());
                    m_boxActions.pop_front();
                }
            }
            if (action)
                action(*box);
            else
                Press(box, "Button0");
            return;
        }
        const std::string name = Utf8(window->GetName());
        {
            std::lock_guard lock(m_mutex);
            m_windows.push_back(name);
        }
        auto found = m_windowActions.find(name);
        if (found != m_windowActions.end())
            found->second(*window);
        if (m_everyWindow)
            m_everyWindow(*window);
    }

    std::mutex m_mutex;
    std::deque<BoxAction> m_boxActions;
    std::vector<YSeenBox> m_boxes;
    std::vector<std::string> m_windows;
    std::map<std::string, WindowAction> m_windowActions;
    WindowAction m_everyWindow;
};

// The GUI singleton's fake application keeps a sandbox of its own, which points the system root
// and the home at itself: this points them back at box (the other sandbox restores them all).
inline void YUseSandboxFolders(const YTestSandbox& box)
{
    setenv("Y_SYSTEM_ROOT", box.Path("root").c_str(), 1);
    setenv("HOME", box.Path("home").c_str(), 1);
}
