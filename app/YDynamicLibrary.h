#pragma once
// YDynamicLibrary: the holder of a library module loaded at run time, and the record the host
// hands to the library's "YLibraryDLLInitialize" so that both share one set of memory functions
// and one event lock. The library's module object (its service entry) answers named services.
#include "core/YString.h"

#include <cstdint>

class YModule;
class YServiceArgs;
class YSynchronizer;
struct YMemoryFunctionTable;

struct YLibraryInitParams {
    const YMemoryFunctionTable* memoryFunctions = nullptr;
    YSynchronizer* eventLock = nullptr;
    YString name;
};

// The library's export "YLibraryDLLInitialize": its module object, or null when it offers none.
// A library defines it as
//     extern "C" YModule* YLibraryDLLInitialize(YLibraryInitParams* params);
using YLibraryInitializeFunction = YModule* (*)(YLibraryInitParams* params);
inline constexpr const char* kYLibraryInitializeName = "YLibraryDLLInitialize";

class YDynamicLibrary {
public:
    YDynamicLibrary() = default;
    YDynamicLibrary(const YDynamicLibrary&) = delete;
    YDynamicLibrary& operator=(const YDynamicLibrary&) = delete;
    // Releases the library.
    ~YDynamicLibrary();

    // Loads the library at path, releasing the one held before: "Dynamic link library \"{0}\"
    // could not be loaded." followed by the system's reason. Code in the library runs as it loads.
    void Load(const YString& path);
    // Releases the library; the holder is empty again.
    void Release() noexcept;
    bool IsLoaded() const noexcept { return m_handle != nullptr; }

    // The address of the exported function of that name, or null. Like every operation below, an
    // empty holder throws "Dynamic link library has not been loaded.".
    void* GetFunction(const YString& name) const;
    // The library module's answer to the service; a library without a service entry throws "The
    // library does not support Korvanta service access.".
    int32_t CallService(const char* name, YServiceArgs& args) const;

    const YString& GetName() const noexcept { return m_name; }
    YModule* GetServiceEntry() const noexcept { return m_serviceEntry; }
    // Set by the host's DLLLoaded from the library's initialisation.
    void SetServiceEntry(YModule* entry);

private:
    void CheckLoaded() const;

    YString m_name;
    void* m_handle = nullptr;
    YModule* m_serviceEntry = nullptr;  // the library's own object, never deleted here
};
