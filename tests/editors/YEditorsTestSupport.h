#pragma once
// Test helper of the editor controls: the headless GUI singleton with the built-in style, the
// controls, lists, dialogs and editors registered (the fake application keeps HOME in a sandbox,
// where presets and window states land), a shown window to put controls in, injected input and notification counting,
// colours and texts from plain values.
#include "controls/YControls.h"
#include "controls/YEdit.h"
#include "core/YColor.h"
#include "core/YSystemText.h"
#include "editors/YEditors.h"
#include "graphics/YBitmap.h"
#include "lists/YLists.h"
#include "lists/dialogs/YDialogs.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YSavedFrame.h"
#include "ui/YLayoutSide.h"
#include "ui/YQuestion.h"
#include "ui/YWindow.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

constexpr int kYEditorKeyEnter = 13;

inline YColor Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return YColor{b, g, r, a}; }

// An owned copy of 8-bit text.
inline YString Y(const std::string& text)
{
    return YString::FromBytes(text.c_str(), int(text.size()));
}

// Counts the notify events a control (or any notification event) raised, delivered through the
// singleton's queue.
class YNotifyCounter : public YEventTarget {
public:
    void Watch(YControl* control) { Watch(control->GetNotifyEvent()); }
    void Watch(YEvent<YOnNotifyParams>& event) { event.Connect(this, &OnNotify); }
    int count = 0;
    std::vector<YObject*> senders;  // in the order heard

private:
    static void OnNotify(YEventTarget* target, const YOnNotifyParams* params)
    {
        auto* counter = static_cast<YNotifyCounter*>(target);
        ++counter->count;
        counter->senders.push_back(params ? params->sender : nullptr);
    }
};

// Writes the user's presets file of that name into the data folder below $HOME; its path.
inline std::string YWriteUserPresets(const std::string& fileName, const std::string& body)
{
    const std::string folder = std::string(std::getenv("HOME")) + "/.local/share";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + fileName;
    std::ofstream(path) << body;
    return path;
}

class YEditorsGui {
public:
    // The style may be a subclass (a fixed-metric font); the singleton owns it.
    explicit YEditorsGui(YControlsTestStyle* testStyle = new YControlsTestStyle)
        : style(testStyle), gui(style)
    {
        YLoadBuiltInStyle(gui, *style, m_block, builtIn);
        YRegisterControls();
        YRegisterLists();
        YRegisterDialogs();
        YRegisterEditors();
    }
    ~YEditorsGui()
    {
        gui.backend->SetOnWindowShown(nullptr);
        YSetQuestionAsker(nullptr);
    }

    // A shown window of width x height whose only layout fills it with the control made by make.
    template <class T, class Make> T* Host(Make make, int width = 640, int height = 480)
    {
        window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        gui.system->SetNativeRect(window.get(), {0, 0, width - 1, height - 1});
        T* control = make(window.get());
        (new YLayoutTop(window.get()))->AddControlNoSpace(control);
        window->ComputeMinimalSize();
        window->Show();
        Pump();
        gui.backend->InjectFocus(gui.Native(window.get()));
        Pump();
        return control;
    }
    void Pump()
    {
        for (int i = 0; i < 20 && gui.system->ProcessPendingMessages() > 0; ++i) {
        }
        gui.windows->ExecutePendingEvents();
    }
    YBackendWindow Native() { return gui.Native(window.get()); }
    // One-shot hook for a modal window: on the first shown window that accept takes, the hook
    // removes itself, lets the window settle and take focus past the input block, then runs
    // script, which must close it.
    void OnceShown(std::function<bool(YControl*)> accept, std::function<void(YControl*)> script)
    {
        gui.backend->SetOnWindowShown(
            [this, accept = std::move(accept), script = std::move(script)](YControl* shown) {
                if (!accept(shown))
                    return;
                gui.backend->SetOnWindowShown(nullptr);
                Pump();
                YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
                gui.backend->InjectFocus(gui.Native(shown));
                Pump();
                script(shown);
            });
    }
    // The presented frame into the build tree's test-output/<name>.png; its number of colours.
    size_t SaveFrame(const std::string& name) { return YSaveFrame(*gui.backend, Native(), name); }
    void MouseMove(YPoint at)
    {
        gui.backend->InjectMouseMove(Native(), at.x, at.y);
        Pump();
    }
    // A press moves the mouse there first; a release happens where the mouse is.
    void Button(YPoint at, bool down)
    {
        if (down)
            gui.backend->InjectMouseMove(Native(), at.x, at.y);
        gui.backend->InjectButton(Native(), YRawInput::Left, down, at.x, at.y);
        Pump();
    }
    void Click(YPoint at)
    {
        // A window hidden a moment ago blocks presses for a while of the program clock.
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        Button(at, true);
        Button(at, false);
    }
    static YPoint Centre(YControl* control)
    {
        const YPoint origin = control->GetOrigin();
        const YSize size = control->GetSize();
        return {origin.x + size.width / 2, origin.y + size.height / 2};
    }
    // A point relative to the control's content rectangle, in window coordinates.
    static YPoint At(YControl* control, int x, int y)
    {
        const YPoint origin = control->GetOrigin();
        const YRect content = control->GetContentRect();
        return {origin.x + content.left + x, origin.y + content.top + y};
    }
    // Clicks into the edit, replaces its text by typing and presses Enter.
    void Enter(YControl* window, YControl* edit, const std::u16string& text)
    {
        YBackendWindow native = gui.Native(window);
        YHeadlessFixture::ClickMiddle(*gui.backend, native, edit);
        Pump();
        static_cast<YEdit*>(edit)->SetText(YString());
        gui.backend->InjectCharacters(native, text);
        gui.backend->InjectKey(native, kYEditorKeyEnter, true);
        gui.backend->InjectKey(native, kYEditorKeyEnter, false);
        Pump();
    }

private:
    YMemoryStream m_block;

public:
    YResourceLibrary builtIn;
    YControlsTestStyle* style;
    YHeadlessFixture gui;
    std::unique_ptr<YWindow> window;
};

inline std::string YText(const YString& text) { return YToSystemText(text); }
