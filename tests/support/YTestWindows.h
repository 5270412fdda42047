#pragma once
// Test helper: a GUI singleton over the recording style and window system, published as the
// process-wide one for the lifetime of the object.
#include "tests/support/YFakeApplicationInfo.h"
#include "tests/support/YRecordingStyle.h"
#include "tests/support/YRecordingWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <memory>

class YTestWindows {
public:
    YTestWindows()
        : style(new YRecordingStyle), windowSystem(new YRecordingWindowSystem),
          windows(std::make_unique<YWindows>(&application, style, windowSystem))
    {
        m_previous = YExchangeWindows(windows.get());
    }
    ~YTestWindows()
    {
        YExchangeWindows(m_previous);
        windows.reset();
    }

    YFakeApplicationInfo application;
    YRecordingStyle* style;                // owned by the singleton
    YRecordingWindowSystem* windowSystem;  // owned by the singleton
    std::unique_ptr<YWindows> windows;

private:
    YWindows* m_previous = nullptr;
};
