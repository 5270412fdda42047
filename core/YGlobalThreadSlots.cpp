#include "core/YGlobalThreadSlots.h"

#include <atomic>

namespace {

constinit std::atomic<YGlobalThreadSlots*> g_slots{nullptr};

} // namespace

YGlobalThreadSlots::~YGlobalThreadSlots()
{
    // The members go in reverse order of declaration: slot2, slot1, mutex.
    owned.reset();
}

YGlobalThreadSlots* YGetGlobalThreadSlots()
{
    return g_slots.load(std::memory_order_acquire);
}

void YSetGlobalThreadSlots(YGlobalThreadSlots* slots)
{
    g_slots.store(slots, std::memory_order_release);
}
