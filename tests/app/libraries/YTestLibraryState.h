#pragma once
// What the service library saw of its host, read by the loader tests through the library's export
// "YTestLibraryGetState".
#include <string>

struct YTestLibraryState {
    const void* memoryFunctions = nullptr;
    const void* eventLock = nullptr;
    std::string name;
    const void* windows = nullptr;  // the GUI singleton as the library's module knows it
    std::string plugins;            // the text its RegisterAllPlugins received
    int initializations = 0;
};

using YTestLibraryGetStateFunction = const YTestLibraryState* (*)();
