#pragma once
// Test helpers of the edits: the headless GUI singleton with the built-in style answering a
// fixed-metric font (lines 10 px high, every character 10 px wide), a shown window to put edits
// in, and input sent straight to an edit or through the window.
#include "controls/YControls.h"
#include "controls/YEdit.h"
#include "core/YSystemEvent.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/drawer/YFakeFont.h"
#include "tests/support/YTestNotices.h"

#include <memory>

class YEditTestStyle : public YControlsTestStyle {
public:
    YFont* GetStdFont(int, YControl*, int) override { return &font; }

    FakeFont font{10, 8, 10};
};

class YEditGui {
public:
    static constexpr int kCharWidth = 10, kLineHeight = 10;

    YEditGui() : style(new YEditTestStyle), gui(style)
    {
        YLoadBuiltInStyle(gui, *style, m_block, builtIn);
        YRegisterControls();
        window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        gui.system->SetNativeRect(window.get(), {100, 100, 499, 399});
    }
    ~YEditGui() { window.reset(); }

    // An edit at (20, 20) of width x height in the window.
    template <class Edit = YEdit>
    Edit* Add(const char* text, int width = 200, int height = 24, const char* name = "edit")
    {
        auto* edit = new Edit(window.get(), name, YString(text));
        edit->SetPosition({20, 20});
        edit->SetSize(width, height);
        return edit;
    }
    void Show()
    {
        window->Show();
        Pump();
        gui.backend->InjectFocus(gui.Native(window.get()));
        Pump();
    }
    void Pump()
    {
        for (int i = 0; i < 20 && gui.system->ProcessPendingMessages() > 0; ++i) {
        }
        gui.windows->ExecutePendingEvents();
    }

    // The text rectangle in window coordinates.
    static YRect TextRect(YEdit* edit)
    {
        const YRect r = edit->GetTextArea();
        const YPoint o = edit->GetOrigin();
        return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }
    // An event of kind straight to the edit's ProcessEvent; the result is whether it took it.
    static bool Send(YEdit* edit, int kind, int key, uint8_t modifiers = 0, char16_t character = 0)
    {
        YSystemEvent event;
        event.kind = kind;
        event.key = key;
        event.modifiers = modifiers;
        event.character = character;
        return edit->ProcessEvent(event);
    }
    static bool KeyDown(YEdit* edit, int key, uint8_t modifiers = 0)
    {
        return Send(edit, YSystemEvent::KeyDown, key, modifiers);
    }
    static void Type(YEdit* edit, const std::u16string& text)
    {
        for (char16_t c : text)
            Send(edit, YSystemEvent::Character, 0, 0, c);
    }
    // A mouse event at window coordinates x, y, straight to the edit.
    static bool Mouse(YEdit* edit, int kind, int x, int y, uint8_t modifiers = 0)
    {
        YSystemEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.modifiers = modifiers;
        return edit->ProcessEvent(event);
    }
    uint32_t Pixel(int x, int y) { return gui.backend->GetPixel(gui.Native(window.get()), x, y); }

private:
    YMemoryStream m_block;

public:
    YResourceLibrary builtIn;
    YEditTestStyle* style;
    YHeadlessFixture gui;
    std::unique_ptr<YWindow> window;
};

// The selection as [first, last] the edit reports.
inline std::pair<int32_t, int32_t> YEditSelection(YEdit* edit)
{
    int32_t first = 0, last = 0;
    edit->GetSelection(first, last);
    return {first, last};
}
