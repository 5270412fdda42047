/*
 * Keeps one window-system object shared between a program and the libraries it loads. Initialize
 * offers the services, CreateWindows has the host make the object, and DLLLoaded passes it on to a
 * library once that is loaded. m_createdWindows records ownership, so a module that was merely
 * handed the object leaves it alone on destruction.
 */
#include "app/YWindowsModule.h"

#include "app/YDynamicLibrary.h"
#include "app/YServiceText.h"
#include "app/YSetupUserInterface.h"
#include "core/YException.h"
#include "core/YObjectSlot.h"

YWindowsModule::~YWindowsModule()
{
    DestroyWindows();
}

void YWindowsModule::Initialize()
{
    YModule::Initialize();
    RegisterService("YWindowsConfiguration", &YWindowsModule::OnWindowsConfiguration);
    RegisterService("YWindowsCreateStyle", &YWindowsModule::OnWindowsCreateStyle);
    RegisterService("YWindowsRegisterStyle", &YWindowsModule::OnWindowsRegisterStyle);
}

void YWindowsModule::CreateWindows(YObject* style, YObject* windowSystem)
{
    YWindowsHost& host = YGetWindowsHost();
    // Returning here leaves m_createdWindows as it was, so an object handed in from elsewhere
    // stays unowned and a second call changes nothing.
    if (host.GetWindows())
        return;
    m_createdWindows = host.CreateWindows(*this, style, windowSystem);
}

void YWindowsModule::DestroyWindows() noexcept
{
    YObject* windows = m_createdWindows;
    if (!windows)
        return;
    // Cleared before the delete, so a nested call out of the object's destructor finds null and
    // returns.
    m_createdWindows = nullptr;
    YWindowsHost* host = YFindWindowsHost();  // registered: it made the object
    // Compared while the object still exists; after the delete only the result is used.
    const bool published = host && host->GetWindows() == windows;
    delete windows;
    if (published)
        host->SetWindows(nullptr);
}

void YWindowsModule::DLLLoaded(YDynamicLibrary& library)
{
    YModule::DLLLoaded(library);
    YCatchAll("YWindowsModule::DLLLoaded", [&library] {
        YWindowsHost* host = YFindWindowsHost();
        YObject* windows = host ? host->GetWindows() : nullptr;
        if (!windows)
            return;
        YServiceArgs args(YObjectSlot::kBorrowed, windows);
        library.CallService("YWindowsConfiguration", args);
    });
}

int32_t YWindowsModule::OnWindowsConfiguration(YModule& module, YServiceArgs& args)
{
    (void)module;
    YGetWindowsHost().SetWindows(args[0].Get());
    return 0;
}

int32_t YWindowsModule::OnWindowsCreateStyle(YModule& module, YServiceArgs& args)
{
    auto& windowsModule = static_cast<YWindowsModule&>(module);
    YObject* style = windowsModule.CreateStyle(YServiceTextOf(args[0].Get()));
    if (!style)
        return 0;
    args[1].Set(YObjectSlot::kOwned, style);
    return 1;
}

int32_t YWindowsModule::OnWindowsRegisterStyle(YModule& module, YServiceArgs& args)
{
    static_cast<YWindowsModule&>(module).RegisterStyle(args[0].Get() != nullptr);
    return 0;
}
