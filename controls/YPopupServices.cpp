#include "controls/YPopupServices.h"

#include "core/YException.h"

#include <atomic>

namespace {

// Registered once at start-up; controls may be built on any thread.
std::atomic<YPopupServices*> g_services{nullptr};

} // namespace

YPopupServices* YSetPopupServices(YPopupServices* services) noexcept
{
    return g_services.exchange(services);
}

YPopupServices& YGetPopupServices()
{
    if (YPopupServices* services = g_services.load())
        return *services;
    throw YNotImplemented("YPopupServices");
}
