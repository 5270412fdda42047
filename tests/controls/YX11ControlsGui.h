#pragma once
// Test helper: the GUI singleton over the X11 backend on an Xvfb server of the test's own, on the
// real clock, with the built-in style and the controls registered. Published as the
// process-wide singleton for its lifetime; windows made through it must be deleted before it.
#include "controls/YControls.h"
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "platform/YPlatformClock.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YFakeApplicationInfo.h"
#include "tests/support/YXvfbServer.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <memory>

class YX11ControlsGui {
public:
    YX11ControlsGui()
        : backend(YCreateX11WindowBackend(server.Display().c_str())), style(new YControlsTestStyle)
    {
        system = new YWindowSystemPortable(backend);
        windows = std::make_unique<YWindows>(&application, style, system);
        m_previous = YExchangeWindows(windows.get());
        YResourceBlock embedded = YGetEmbeddedResources();
        m_block.AttachBuffer(const_cast<void*>(embedded.data), embedded.size);
        builtIn.LoadFromMemory(m_block);
        application.builtInResources = &builtIn;
        style->ready = true;
        style->Initialize(windows.get());
        YRegisterControls();
    }
    ~YX11ControlsGui()
    {
        YExchangeWindows(m_previous);
        windows.reset();
    }
    // Messages and queued events until nothing is left for a moment.
    void Settle()
    {
        for (int quiet = 0; quiet < 5;) {
            const int handled = system->ProcessPendingMessages();
            windows->ExecutePendingEvents();
            quiet = handled > 0 ? 0 : quiet + 1;
            backend->Wait(YPlatformMilliseconds() + 20);
        }
    }

    YXvfbServer server;
    std::shared_ptr<YWindowBackend> backend;
    YFakeApplicationInfo application;
    YControlsTestStyle* style;
    YWindowSystemPortable* system = nullptr;
    std::unique_ptr<YWindows> windows;
    YResourceLibrary builtIn;

private:
    YMemoryStream m_block;
    YWindows* m_previous = nullptr;
};
