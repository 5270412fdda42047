#pragma once
// YGlobalThreadSlots: a program-wide object the globals build second and destroy second to last.
// Nothing reads it yet; it holds what it holds so that its place in the order is kept.
#include "core/YLock.h"
#include "core/YObject.h"
#include "core/YThreadLocalSlot.h"

#include <cstdint>
#include <memory>

class YGlobalThreadSlots {
public:
    YGlobalThreadSlots() = default;
    YGlobalThreadSlots(const YGlobalThreadSlots&) = delete;
    YGlobalThreadSlots& operator=(const YGlobalThreadSlots&) = delete;
    // The owned object goes first, then the second slot, the first, and last the mutex.
    ~YGlobalThreadSlots();

    std::unique_ptr<YObject> owned;
    uint32_t count1 = 0;
    uint32_t count2 = 0;
    YMutex mutex;
    uint32_t count3 = 0;
    YThreadLocalSlot slot1;
    YThreadLocalSlot slot2;
};

// The object the program-wide globals built, or null before they are built and after.
YGlobalThreadSlots* YGetGlobalThreadSlots();
void YSetGlobalThreadSlots(YGlobalThreadSlots* slots);
