#include "styles/YStyleConfigurationHook.h"

#include <atomic>

namespace {

// Registered once at start-up; read on the GUI thread.
std::atomic<YStyleConfigurationWindows*> g_windows{nullptr};

} // namespace

YStyleConfigurationWindows* YSetStyleConfigurationWindows(YStyleConfigurationWindows* windows) noexcept
{
    return g_windows.exchange(windows);
}

YStyleConfigurationWindows* YGetStyleConfigurationWindows() noexcept
{
    return g_windows.load();
}
