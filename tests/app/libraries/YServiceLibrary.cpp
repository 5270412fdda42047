// A library module with a module object of its own: it answers "TestAnswer" and the window
// services, and records what its host handed over.
#include "app/YDynamicLibrary.h"
#include "app/YWindowsModule.h"
#include "core/YObjectSlot.h"
#include "core/YSystemText.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/app/libraries/YTestLibraryState.h"

#include <memory>

namespace {

YTestLibraryState g_state;
YSetupLog g_log;
YFakeWindowsHost g_host(g_log);

class LibraryModule : public YWindowsModule {
public:
    void Initialize() override
    {
        YWindowsModule::Initialize();
        RegisterService("TestAnswer", &Answer);
    }
    void RegisterAllPlugins(const YString& name) override { g_state.plugins = YToSystemText(name); }

    // 42 with an object in the first slot, 41 without.
    static int32_t Answer(YModule&, YServiceArgs& args) { return args[0].Get() ? 42 : 41; }
};

std::unique_ptr<LibraryModule> g_module;

} // namespace

extern "C" __attribute__((visibility("default"))) YModule*
YLibraryDLLInitialize(YLibraryInitParams* params)
{
    g_state.memoryFunctions = params->memoryFunctions;
    g_state.eventLock = params->eventLock;
    g_state.name = YToSystemText(params->name);
    ++g_state.initializations;
    YSetWindowsHost(&g_host);
    g_module = std::make_unique<LibraryModule>();
    g_module->Initialize();
    return g_module.get();
}

extern "C" __attribute__((visibility("default"))) const YTestLibraryState* YTestLibraryGetState()
{
    g_state.windows = g_host.windows;
    return &g_state;
}
