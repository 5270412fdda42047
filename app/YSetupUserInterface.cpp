/*
 * Keeps one atomic pointer per window interface: setters swap it, and the throwing getters share
 * one template that checks it.
 */
#include "app/YSetupUserInterface.h"

#include "core/YException.h"

#include <atomic>

namespace {

// Registered at start-up, read from worker threads as well (the message boxes).
std::atomic<YWindowsHost*> g_host{nullptr};
std::atomic<YSetupDialogs*> g_dialogs{nullptr};
std::atomic<YSetupRunners*> g_runners{nullptr};

template <class T>
T& Registered(const std::atomic<T*>& slot, const char* name)
{
    // A single load, so the pointer tested is the one returned even if a setter swaps the slot
    // meanwhile.
    if (T* registered = slot.load())
        return *registered;
    throw YNotImplemented(name);
}

} // namespace

YWindowsHost* YSetWindowsHost(YWindowsHost* host) noexcept
{
    // Swapping in one step leaves no gap in which another thread's registration could go
    // unreported.
    return g_host.exchange(host);
}

YWindowsHost& YGetWindowsHost()
{
    return Registered(g_host, "YWindowsHost");
}

YWindowsHost* YFindWindowsHost() noexcept
{
    // Bypasses Registered, whose throw would terminate the process from a noexcept function.
    return g_host.load();
}

YSetupDialogs* YSetSetupDialogs(YSetupDialogs* dialogs) noexcept
{
    return g_dialogs.exchange(dialogs);
}

YSetupDialogs& YGetSetupDialogs()
{
    return Registered(g_dialogs, "YSetupDialogs");
}

YSetupRunners* YSetSetupRunners(YSetupRunners* runners) noexcept
{
    return g_runners.exchange(runners);
}

YSetupRunners& YGetSetupRunners()
{
    return Registered(g_runners, "YSetupRunners");
}
