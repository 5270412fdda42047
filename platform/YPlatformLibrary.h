#pragma once
// Library modules loaded at run time: dlopen, dlsym and dlclose in place of LoadLibrary,
// GetProcAddress and FreeLibrary.
#include <string>

// Loads the shared object at path (resolving every symbol now, keeping them to itself); null on
// failure, with the system's description in error.
void* YPlatformLoadLibrary(const std::string& path, std::string& error);
// The address of the exported symbol, or null.
void* YPlatformGetSymbol(void* library, const char* name);
void YPlatformFreeLibrary(void* library);
