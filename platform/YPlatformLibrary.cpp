/*
 * Passes dynamic loader handles through unchanged; a failed load's null is accepted by lookup and
 * release.
 */
#include "platform/YPlatformLibrary.h"

#include "platform/YPlatformFiles.h"

#include <dlfcn.h>

void* YPlatformLoadLibrary(const std::string& path, std::string& error)
{
    // Clears any older pending error, so the text read below belongs to this load.
    dlerror();
    void* library = dlopen(YPlatformNativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* text = dlerror();
        error = text ? text : "";
    }
    return library;
}

void* YPlatformGetSymbol(void* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

void YPlatformFreeLibrary(void* library)
{
    if (library)
        dlclose(library);
}
