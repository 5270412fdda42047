#pragma once
// What the control framework needs of the application that runs it: its names, its data folder
// (window state files) and its built-in resources (the start-up style). The application shell
// supplies it; tests fake it with a temporary folder.
#include "core/YString.h"

class YResourceLibrary;

class YApplicationInfo {
public:
    virtual ~YApplicationInfo() = default;

    // The program file's name without folder and extension, unless the application names itself.
    virtual YString GetModuleName() = 0;
    // The full path of the program file.
    virtual YString GetModuleFileName() = 0;
    // The application's data folder, created when it is missing.
    virtual YString GetDataDirectory() = 0;
    // The library built into the program; null when there is none.
    virtual YResourceLibrary* GetBuiltInResources() = 0;
};
