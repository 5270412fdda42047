#pragma once
// Counts the notifications an event delivered (through the singleton's queue, once it ran).
#include "core/YEvent.h"

struct YTestNotices : YEventTarget {
    static void On(YEventTarget* target, const YOnNotifyParams*)
    {
        ++static_cast<YTestNotices*>(target)->count;
    }
    int count = 0;
};
