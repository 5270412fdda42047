#pragma once
// YModule: the base of the application object. It holds the argument list, the module's file name
// and name, the global resource library, the console stream and a table of named services through
// which a host or a loaded library reaches the module by name; it computes the per-user data
// folder. One instance per process.
//
// Process-wide services: COM needs nothing here; the codec registry, the code pages and the
// system-font list belong to YProgramGlobals, which outlives the application object; FreeType is
// started by the font code at first use and stopped by the executable once the application object
// is gone (this library does not link the graphics). The destructor removes the translation table.
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"

#include <array>
#include <cstdint>
#include <memory>

class YConsoleStream;
class YDynamicLibrary;
class YModule;
class YResourceLibrary;
class YServiceArgs;

using YServiceHandler = int32_t (*)(YModule& module, YServiceArgs& args);

// A named service: the name is a literal the module does not own.
struct YServiceEntry {
    const char* name = nullptr;
    YServiceHandler handler = nullptr;
};

class YModule : public YObject {
public:
    static constexpr int kMaxServices = 64;

    YModule();
    ~YModule() override;
    YModule(const YModule&) = delete;
    YModule& operator=(const YModule&) = delete;

    // Hands the module's services to a library the host has just loaded: its
    // "YLibraryDLLInitialize" gets the host's memory functions, event lock and the library's name,
    // and the module object it returns becomes the library's service entry. Failures are dropped.
    virtual void DLLLoaded(YDynamicLibrary& library);
    // Records the module file name (the running executable, '/'-separated) and, unless one was
    // set, the module name (its file title); loads the built-in resource library and, when that
    // leaves the library empty, the ".yrf" file of the executable's name beside it. Failures are
    // dropped; what succeeded stays.
    virtual void Initialize();
    // The exit code of the main routine.
    virtual int Run() { return 0; }
    // Reached through the service "YRegisterAllPlugins".
    virtual void RegisterAllPlugins(const YString& name) { (void)name; }

    // The per-user data folder for name: "Korvanta/<name>" in the user's data folder, created when
    // missing (a failure to create it is dropped). A folder of that name left directly in the
    // user's data folder by earlier versions is moved there, or copied and deleted when the move
    // fails. A name that is empty, ".", holds '/', '\' or "..", throws "Could not create path
    // \"{0}\".": the migration must never take a folder that holds the result.
    YString GetDataPath(const YString& name);
    // GetDataPath of the module name.
    YString GetDataPath();

    // "YRegisterAllPlugins" (ASCII letters in any case) calls RegisterAllPlugins with the text of
    // the first argument slot and answers 0; otherwise the first registered service of that name
    // (compared the same way) answers; -1 when none has it.
    int32_t CallService(const char* name, YServiceArgs& args);
    // Appends a service; the 65th throws "The service table is full.".
    void RegisterService(const char* name, YServiceHandler handler);
    int GetServiceCount() const noexcept { return m_serviceCount; }
    const YServiceEntry& GetService(int index) const { return m_services.at(size_t(index)); }

    const YString& GetModuleFileName() const noexcept { return m_moduleFileName; }
    const YString& GetModuleName() const noexcept { return m_moduleName; }
    // Set before Initialize, it stays.
    void SetModuleName(const YString& name) { m_moduleName = name; }
    YResourceLibrary& GetGlobalResources() noexcept { return *m_globalResources; }
    // Replaces the global resource library (a failed load leaves the old one in place).
    void SetGlobalResources(std::unique_ptr<YResourceLibrary> library);
    YStringList& GetArguments() noexcept { return m_arguments; }
    YConsoleStream& GetConsole() noexcept { return *m_console; }

private:
    YString m_moduleFileName;
    YString m_moduleName;
    std::unique_ptr<YResourceLibrary> m_globalResources;
    std::array<YServiceEntry, kMaxServices> m_services{};
    int32_t m_serviceCount = 0;
    YStringList m_arguments;
    std::unique_ptr<YConsoleStream> m_console;
};

// Loads the resource library registered as the program's built-in block (YProgramGlobals) into
// module's global resources; nothing when none is registered. Failures are dropped.
void YLoadGlobalResources(YModule& module);
