/*
 * Keeps three process-wide atomic slots: the current GUI singleton, the style factory and the
 * window system factory. Making a singleton and publishing it are separate steps: YCreateWindows
 * leaves the slot alone, and the caller publishes with YExchangeWindows. The YWindows constructor
 * calls back here for whatever it was not given, so a style factory must be registered before a
 * singleton is built without a style.
 */
#include "ui/YWindowsServices.h"

#include "core/YObjectSlot.h"
#include "core/YServiceText.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"

#include <atomic>

namespace {

std::atomic<YWindows*> g_windows{nullptr};
std::atomic<YStyleFactory> g_styleFactory{nullptr};
std::atomic<YWindowSystemFactory> g_windowSystemFactory{nullptr};

} // namespace

YWindows* YGetWindows() noexcept
{
    return g_windows.load();
}

YWindows* YExchangeWindows(YWindows* windows) noexcept
{
    return g_windows.exchange(windows);
}

YWindows* YCreateWindows(YApplicationInfo* application, YStyle* style, YWindowSystem* windowSystem)
{
    return new YWindows(application, style, windowSystem);
}

void YRegisterStyleFactory(YStyleFactory factory) noexcept
{
    g_styleFactory.store(factory);
}

YStyle* YCreateStyle(const YString& name)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // registers meanwhile.
    YStyleFactory factory = g_styleFactory.load();
    return factory ? factory(name) : nullptr;
}

YStyle* YCreateStyle(const YServiceArgs& args)
{
    return YCreateStyle(YServiceTextOf(args[0].Get()));
}

void YRegisterWindowSystemFactory(YWindowSystemFactory factory) noexcept
{
    g_windowSystemFactory.store(factory);
}

YWindowSystem* YCreateWindowSystem()
{
    YWindowSystemFactory factory = g_windowSystemFactory.load();
    // Without a registered factory: the portable window system on the chosen backend.
    return factory ? factory() : YCreatePortableWindowSystem();
}
