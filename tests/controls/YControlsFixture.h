#pragma once
// Test helper: the headless GUI singleton with the generated default style (from the built-in
// block), the controls registered, and a shown top window to put controls in.
#include "controls/YControls.h"
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "styles/YTexturedStyle.h"
#include "tests/support/YHeadlessFixture.h"
#include "ui/YWindow.h"

#include <memory>

// Loads only once the built-in resources are handed over (the singleton initializes its style
// before a test can set them).
class YControlsTestStyle : public YTexturedStyle {
public:
    void Initialize(YWindows* windows) override
    {
        if (ready)
            YTexturedStyle::Initialize(windows);
    }
    // Cleared, every control is painted over its background as if no frame hid it.
    bool HidesBackground(YControl* control, const YRect& area) override
    {
        return hideBackgrounds && YTexturedStyle::HidesBackground(control, area);
    }
    bool ready = false;
    bool hideBackgrounds = true;
};

// Hands the built-in resource block to the singleton through library (which reads it from
// block) and initialises the style from it.
inline void YLoadBuiltInStyle(YHeadlessFixture& gui, YControlsTestStyle& style,
                              YMemoryStream& block, YResourceLibrary& library)
{
    YResourceBlock embedded = YGetEmbeddedResources();
    block.AttachBuffer(const_cast<void*>(embedded.data), embedded.size);
    library.LoadFromMemory(block);
    gui.application.builtInResources = &library;
    style.ready = true;
    style.Initialize(gui.windows.get());
}

class YControlsGui {
public:
    YControlsGui() : style(new YControlsTestStyle), gui(style)
    {
        YLoadBuiltInStyle(gui, *style, m_block, builtIn);
        YRegisterControls();
    }

    // A top window of width x height at (100, 100), not yet shown.
    std::unique_ptr<YWindow> MakeWindow(int width = 300, int height = 200)
    {
        auto window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        gui.system->SetNativeRect(window.get(), {100, 100, 100 + width - 1, 100 + height - 1});
        return window;
    }
    void Show(YControl* window)
    {
        window->Show();
        Pump();
        gui.backend->InjectFocus(gui.Native(window));
        Pump();
    }
    // Messages, then the queued events of the singleton.
    void Pump()
    {
        for (int i = 0; i < 20 && gui.system->ProcessPendingMessages() > 0; ++i) {
        }
        gui.windows->ExecutePendingEvents();
    }
    YPoint Centre(YControl* control)
    {
        YPoint at = control->GetOrigin();
        YSize size = control->GetEffectiveSize();
        return {at.x + size.width / 2, at.y + size.height / 2};
    }
    void Click(YControl* window, YPoint at)
    {
        YBackendWindow native = gui.Native(window);
        gui.backend->InjectMouseMove(native, at.x, at.y);
        gui.backend->InjectButton(native, YRawInput::Left, true, at.x, at.y);
        gui.backend->InjectButton(native, YRawInput::Left, false, at.x, at.y);
        Pump();
    }
    void Key(YControl* window, int key, bool down)
    {
        gui.backend->InjectKey(gui.Native(window), key, down);
        Pump();
    }
    // The presented pixel (BGRA) at window coordinates.
    uint32_t Pixel(YControl* window, int x, int y)
    {
        return gui.backend->GetPixel(gui.Native(window), x, y);
    }

private:
    YMemoryStream m_block;

public:
    YResourceLibrary builtIn;
    YControlsTestStyle* style;
    YHeadlessFixture gui;
};
