#pragma once
// The GUI the fuzz targets of windows need: the headless window system with the built-in style and
// the standard controls registered, made once per process.
#include "tests/controls/YControlsFixture.h"
#include "ui/YWindow.h"

#include <memory>

inline YControlsGui& YFuzzGui()
{
    static YControlsGui* gui = new YControlsGui;  // lives as long as the process
    return *gui;
}

// A shown-size top window that does not save its state to a file.
inline std::unique_ptr<YWindow> YFuzzWindow()
{
    return YFuzzGui().MakeWindow(400, 300);
}
