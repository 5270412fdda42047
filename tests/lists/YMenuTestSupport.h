#pragma once
// Test helpers for menus: the list test GUI with one monitor whose work area is 1000 x 600 at the
// origin, rows of a known height, and a recorder of the menu's closed callback and the items'
// chosen events in the order they arrive.
#include "controls/stml/YSTMLContent.h"
#include "lists/YMenu.h"
#include "tests/lists/YListBoxTestSupport.h"

#include <string>
#include <vector>

inline YMenuItem* YMenuRow(int height, int32_t value)
{
    YContentDataRef content;
    content.Edit().SetCustomObject(std::make_unique<YRowObject>(height));
    return new YMenuItem(content, value);
}

class YMenuGui : public YListGui {
public:
    static constexpr int kWorkWidth = 1000, kWorkHeight = 600;

    YMenuGui()
    {
        YRegisterSTMLContent();
        gui.backend->SetMonitors({{{0, 0, 1200, 800}, {0, 0, kWorkWidth, kWorkHeight}}});
    }

    YBackendWindow NativeOf(YControl* window) { return gui.Native(window); }
    // Mouse moved over the middle of a row of the menu.
    void Hover(YMenu* menu, int index)
    {
        const YRect row = menu->GetItemRect(index);
        const YPoint origin = menu->GetOrigin();
        gui.backend->InjectMouseMove(NativeOf(menu), origin.x + (row.left + row.right) / 2,
                                     origin.y + (row.top + row.bottom) / 2);
        Pump();
    }
    void ClickRow(YMenu* menu, int index)
    {
        const YRect row = menu->GetItemRect(index);
        const YPoint origin = menu->GetOrigin();
        const int x = origin.x + (row.left + row.right) / 2;
        const int y = origin.y + (row.top + row.bottom) / 2;
        YFakeClock::Advance(2000);
        gui.backend->InjectMouseMove(NativeOf(menu), x, y);
        gui.backend->InjectButton(NativeOf(menu), YRawInput::Left, true, x, y);
        gui.backend->InjectButton(NativeOf(menu), YRawInput::Left, false, x, y);
        Pump();
    }
    void KeyTo(YControl* window, int key)
    {
        gui.backend->InjectKey(NativeOf(window), key, true);
        gui.backend->InjectKey(NativeOf(window), key, false);
        Pump();
    }
    static bool Active(YControl* window) { return window->GetFlag(YControlFlag::WindowActive); }
};

// What reached the test, in order: "closed <value>" and "chosen <value>".
struct YMenuLog : YEventTarget {
    void Attach(YMenu* root)
    {
        menu = root;
        root->GetClosedEvent().Connect(this, [](YEventTarget* t, const YOnNotifyParams*) {
            auto* self = static_cast<YMenuLog*>(t);
            self->lines.push_back("closed " + std::to_string(self->menu->GetChosenValue()));
        });
    }
    void Watch(YMenuItem* item)
    {
        item->GetChosenEvent().Connect(this, [](YEventTarget* t, const YOnNotifyParams* p) {
            auto* self = static_cast<YMenuLog*>(t);
            self->lines.push_back("chosen " +
                                  std::to_string(static_cast<YMenuItem*>(p->sender)->GetValue()));
        });
    }
    YMenu* menu = nullptr;
    std::vector<std::string> lines;
};
