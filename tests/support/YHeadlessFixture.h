#pragma once
// Test helper: the GUI singleton over the portable window system on the headless backend, with
// the program clock replaced by a virtual one (a loop waiting for a timer moves it on at once) and
// the recording style unless another is given. Published as the process-wide singleton for the
// lifetime of the object; windows made through it must be deleted before it.
#include "core/YException.h"
#include "platform/YHeadlessWindowBackend.h"
#include "platform/YPlatformClock.h"
#include "tests/support/YFakeApplicationInfo.h"
#include "tests/support/YRecordingStyle.h"
#include "ui/YControl.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The virtual clock: milliseconds that only tests and waiting loops move.
struct YFakeClock {
    static inline std::atomic<int64_t> now{1000000};
    static int64_t Read() { return now.load(); }
    static void AdvanceTo(int64_t deadline)
    {
        int64_t current = now.load();
        while (current < deadline && !now.compare_exchange_weak(current, deadline)) {
        }
    }
    static void Advance(int64_t milliseconds) { now.fetch_add(milliseconds); }
};

class YHeadlessFixture {
public:
    explicit YHeadlessFixture(YStyle* givenStyle = nullptr)
        : backend(std::make_shared<YHeadlessWindowBackend>())
    {
        YPlatformSetClock(&YFakeClock::Read);
        backend->SetClockAdvancer(&YFakeClock::AdvanceTo);
        system = new YWindowSystemPortable(backend);
        windows = std::make_unique<YWindows>(&application,
                                             givenStyle ? givenStyle : new YRecordingStyle, system);
        m_previous = YExchangeWindows(windows.get());
    }
    ~YHeadlessFixture()
    {
        YExchangeWindows(m_previous);
        windows.reset();
        YPlatformSetClock(nullptr);
    }

    // Gives a top-level control its lock and native window (client rectangle at x, y of width x
    // height on the screen) and lists it in the singleton, as showing a window will.
    void MakeNative(YControl* window, int x, int y, int width, int height,
                    bool applicationWindow = true)
    {
        window->CreateWindowLock();
        system->CreateNativeWindow(window, window->GetName(), applicationWindow, {x, y},
                                   {width, height}, 0);
        window->SetFlag(YControlFlag::NativeWindow, true);
        window->SetPosition({x, y});
        window->SetSizeField({width, height});
        windows->AddWindow(window);
    }
    YBackendWindow Native(YControl* window) { return system->GetBackendWindow(window); }

    // The first control named name in the window's tree (the window itself included).
    static YControl* Find(YControl* control, const YString& name)
    {
        if (control->GetName() == name)
            return control;
        for (YControl* child : control->GetChildren())
            if (YControl* found = Find(child, name))
                return found;
        return nullptr;
    }
    // A click of the button (left unless given) in the middle of the control, through the
    // window's native window.
    static void ClickMiddle(YHeadlessWindowBackend& backend, YBackendWindow native, YControl* control,
                            uint8_t button = YRawInput::Left)
    {
        const YPoint origin = control->GetOrigin();
        const YSize size = control->GetSize();
        const int x = origin.x + size.width / 2;
        const int y = origin.y + size.height / 2;
        backend.InjectMouseMove(native, x, y);
        backend.InjectButton(native, button, true, x, y);
        backend.InjectButton(native, button, false, x, y);
    }
    // A left click in the middle of the named control (window coordinates).
    void PressButton(YControl* window, const YString& name)
    {
        YControl* control = Find(window, name);
        if (!control)
            throw YException(YString("No control named ") + name);
        ClickMiddle(*backend, Native(window), control);
    }
    // Moves the virtual clock past the block on presses that hiding a window leaves, then clicks
    // the named control.
    void PressAfterInputBlock(YControl* window, const YString& name)
    {
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        PressButton(window, name);
    }
    // Clicks into the named control, then types the text as characters.
    void TypeInto(YControl* window, const YString& name, const std::u16string& text)
    {
        PressButton(window, name);
        backend->InjectCharacters(Native(window), text);
    }

    YFakeApplicationInfo application;
    std::shared_ptr<YHeadlessWindowBackend> backend;
    YWindowSystemPortable* system = nullptr;  // owned by the singleton
    std::unique_ptr<YWindows> windows;

private:
    YWindows* m_previous = nullptr;
};
