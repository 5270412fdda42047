/*
 * Runs lists in a shown window over a headless backend, with fixed metrics so that tests can work
 * out pixel positions and row counts. YListGui injects raw input, and its Pump first processes the
 * window messages and then the events these queued, which is when the handlers of YListEventCounts
 * run. Add sizes a list by its client area, and the row helpers make items of a known height or
 * text. Counts are therefore meaningful only after a Pump, which the input helpers do themselves.
 */
#pragma once
// Test helpers for lists: the headless GUI singleton with the built-in style answering a
// fixed-metric font (lines 10 px, characters 10 px), default row height 12, check boxes of 8 and
// no scaling; a shown window to put lists in, sized by their client rectangle; rows of a known
// height; and counters of the six list events, read after the queue ran.
#include "controls/YScrollBar.h"
#include "core/YSystemEvent.h"
#include "lists/YListBox.h"
#include "lists/YListBoxItem.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/drawer/YFakeFont.h"
#include "ui/YControlContent.h"

#include <map>
#include <memory>

class YListTestStyle : public YControlsTestStyle {
public:
    YFont* GetStdFont(int, YControl*, int) override { return &font; }
    int GetMetric(int metric) override
    {
        // Entries in metrics come first, so a test can replace even the values fixed below.
        if (auto found = metrics.find(metric); found != metrics.end())
            return found->second;
        if (metric == int(YStdMetric::DefaultListBoxItemHeight))
            return 12;
        if (metric == int(YStdMetric::ListBoxItemCheckBoxSize))
            return 8;
        // Contents without the style's spacing, so rows are exactly as high as asked.
        if (metric >= int(YStdMetric::XSpaceInYContent) && metric <= int(YStdMetric::YBorderInYContent))
            return 0;
        return YControlsTestStyle::GetMetric(metric);
    }
    // Multiplies in 64 bits so that large values do not overflow, then drops the fraction: 15 at a
    // scale of 150 gives 22.
    int ScaleX(int value) override { return int(int64_t(value) * scale / 100); }
    int ScaleY(int value) override { return int(int64_t(value) * scale / 100); }

    FakeFont font{10, 8, 10};
    int scale = 100;  // percent
    std::map<int, int> metrics;  // answered in place of the style's
};

// A content of a fixed height at any width.
class YRowObject : public YContentObject {
public:
    explicit YRowObject(int height) : m_height(height) {}
    std::unique_ptr<YContentObject> Clone() const override
    {
        // A copy keeps the height, so a row measures the same whichever copy of its content is
        // asked.
        return std::make_unique<YRowObject>(m_height);
    }
    void Draw(const YContentDataRef&, YDrawer&, const YRect&) override {}
    void GetSize(const YContentDataRef&, YDrawer&, int32_t& width, int32_t& height) override
    {
        width = 10;
        height = m_height;
    }
    bool CanWrap(const YContentDataRef&) override { return true; }
    int32_t GetWidthForHeight(const YContentDataRef&, YDrawer&, int32_t) override { return 10; }
    int32_t GetHeightForWidth(const YContentDataRef&, YDrawer&, int32_t, int32_t* used) override
    {
        // The used width is optional, so null is accepted.
        if (used)
            *used = 10;
        return m_height;
    }
    int32_t GetMinimalWidth(const YContentDataRef&, YDrawer&) override { return 10; }
    int32_t GetMinimalHeight(const YContentDataRef&, YDrawer&) override { return m_height; }

private:
    int m_height;
};

// The item is allocated here and handed to a list with AddItem, which then owns it.
inline YListBoxItem* YRowOfHeight(int height)
{
    YContentDataRef content;
    content.Edit().SetCustomObject(std::make_unique<YRowObject>(height));
    return new YListBoxItem(content);
}

inline YListBoxItem* YTextRow(const YString& text)
{
    // The same text flags as the content of YStringListBoxItem.
    return new YListBoxItem(YContentDataRef(text, uint8_t(0x18)));
}

// Handler counts of the six events.
struct YListEventCounts : YEventTarget {
    int selection = 0, check = 0, scroll = 0, moving = 0, moved = 0, activate = 0;
    template <class L> void Connect(L& list, bool activate = true)
    {
        using Item = typename L::Item;
        // The handlers capture nothing and get their target back as a YEventTarget; the cast is
        // valid because this is what was connected.
        list.OnSelectionChange.Connect(this, [](YEventTarget* t, const YOnNotifyParams*) {
            static_cast<YListEventCounts*>(t)->selection++;
        });
        list.OnItemCheckChange.Connect(this, [](YEventTarget* t, const YOnItemParams<Item*>* p) {
            auto* self = static_cast<YListEventCounts*>(t);
            self->check++;
            self->lastItem = p->item;
        });
        list.OnScroll.Connect(this, [](YEventTarget* t, const YOnNotifyParams*) {
            static_cast<YListEventCounts*>(t)->scroll++;
        });
        list.OnItemsMoving.Connect(this, [](YEventTarget* t, const YOnNotifyParams*) {
            static_cast<YListEventCounts*>(t)->moving++;
        });
        list.OnItemsMoved.Connect(this, [](YEventTarget* t, const YOnNotifyParams*) {
            static_cast<YListEventCounts*>(t)->moved++;
        });
        // Left out on request, because the list consumes Enter without item checks only if a
        // handler is connected.
        if (activate)
            list.OnActivate.Connect(this, [](YEventTarget* t, const YOnNotifyParams*) {
                static_cast<YListEventCounts*>(t)->activate++;
            });
    }
    // Clears the counts but leaves the handlers connected.
    void Reset()
    {
        selection = check = scroll = moving = moved = activate = 0;
        lastItem = nullptr;
    }
    // Untyped, so that one counter type serves lists of different item classes.
    const void* lastItem = nullptr;
};

class YListGui {
public:
    YListGui() : style(new YListTestStyle), gui(style)
    {
        // The style is loaded and the controls are registered before the window is created.
        YLoadBuiltInStyle(gui, *style, m_block, builtIn);
        YRegisterControls();
        YRegisterListBox();
        window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        // Right and bottom are inclusive, which makes the window 500 x 400.
        gui.system->SetNativeRect(window.get(), {100, 100, 599, 499});
        window->Show();
        Pump();
        gui.backend->InjectFocus(Native());
        Pump();
    }
    // Destroys the window, and the lists still in it, while gui is alive.
    ~YListGui() { window.reset(); }

    YBackendWindow Native() { return gui.Native(window.get()); }

    // A list at (20, 20) of the window whose client rectangle is width x height.
    template <class L> L* Add(int width, int height)
    {
        auto* list = new L(window.get(), "List");
        list->SetPosition(YPoint{20, 20});
        // The first size is a guess used to measure the frame. With a width of 100 it is 140; if
        // the client then measures 136, the second call sets 140 + (100 - 136) = 104. The + 1 is
        // there because the rectangles include their last pixel.
        list->SetSize(width + 40, height + 40);
        const YRect client = list->GetFreeClientRect();
        list->SetSize(width + 40 + (width - (client.right - client.left + 1)),
                      height + 40 + (height - (client.bottom - client.top + 1)));
        Pump();
        return list;
    }

    void Pump()
    {
        // The limit of 20 rounds keeps messages that post new ones from hanging a test.
        for (int i = 0; i < 20 && gui.system->ProcessPendingMessages() > 0; ++i) {
        }
        gui.windows->ExecutePendingEvents();
    }
    // Window point of a point in the control's coordinates.
    static YPoint At(YControl* control, int x, int y)
    {
        const YPoint origin = control->GetOrigin();
        return {origin.x + x, origin.y + y};
    }
    void Press(YPoint at, uint8_t modifiers = 0)
    {
        YFakeClock::Advance(2000);  // never a double click
        // Set before the input is injected, and left held after the press; Release clears them.
        gui.backend->SetModifiers(modifiers);
        gui.backend->InjectMouseMove(Native(), at.x, at.y);
        gui.backend->InjectButton(Native(), YRawInput::Left, true, at.x, at.y);
        Pump();
    }
    void Release(YPoint at, uint8_t modifiers = 0)
    {
        gui.backend->SetModifiers(modifiers);
        gui.backend->InjectButton(Native(), YRawInput::Left, false, at.x, at.y);
        Pump();
        gui.backend->SetModifiers(0);
    }
    void Click(YPoint at, uint8_t modifiers = 0)
    {
        Press(at, modifiers);
        Release(at, modifiers);
    }
    void Move(YPoint at, uint8_t modifiers = 0)
    {
        // Replaces the modifiers held since a Press, so a drag with Ctrl must pass them again
        // here.
        gui.backend->SetModifiers(modifiers);
        gui.backend->InjectMouseMove(Native(), at.x, at.y);
        Pump();
    }
    void Wheel(YPoint at, int delta)
    {
        // Brings the pointer over the target first. In a list that selects on move, this alone can
        // change the current item.
        gui.backend->InjectMouseMove(Native(), at.x, at.y);
        gui.backend->InjectWheel(Native(), at.x, at.y, delta);
        Pump();
    }
    // Key down and up with the modifiers held.
    void Key(int key, uint8_t modifiers = 0)
    {
        gui.backend->SetModifiers(modifiers);
        gui.backend->InjectKey(Native(), key, true);
        gui.backend->InjectKey(Native(), key, false);
        Pump();
        gui.backend->SetModifiers(0);
    }
    // The presented pixel (BGRA) at window coordinates.
    uint32_t Pixel(int x, int y) { return gui.backend->GetPixel(Native(), x, y); }
    // The presented frame, for reading many pixels of one picture.
    YHeadlessWindowBackend::Frame Frame() { return gui.backend->GetFrame(Native()); }
    static uint32_t PixelOf(const YHeadlessWindowBackend::Frame& frame, int x, int y)
    {
        // Points outside the frame read as 0 instead of past the pixels. Inside, rows follow one
        // another: x 3, y 2 in a width of 500 is index 1003.
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
            return 0;
        return frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
    }

private:
    // Declared first and so destroyed last, after the library and the fixture that were set up
    // with it.
    YMemoryStream m_block;

public:
    YResourceLibrary builtIn;
    // Must stay ahead of gui, whose constructor takes it: members are initialised in the order of
    // declaration.
    YListTestStyle* style;
    YHeadlessFixture gui;
    std::unique_ptr<YWindow> window;
};
