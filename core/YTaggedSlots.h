#pragma once
// YTaggedSlots<N>: extra objects hung on an owner under four-character tags (first character in
// the low byte), kept in N slots addressed openly by tag.
#include "core/YObjectSlot.h"

#include <cstdint>

// One slot: a tag (kFree when unused) and an object slot.
struct YTaggedSlot {
    static constexpr uint32_t kFree = 0xFFFFFFFF;

    uint32_t tag = kFree;
    YObjectSlot slot;

    // Frees the slot: an owned object is deleted.
    void Free() noexcept
    {
        tag = kFree;
        slot.Reset();
    }
};

template <int N> class YTaggedSlots {
    static_assert(N > 0 && (N & (N - 1)) == 0, "the slot count is a power of two");

public:
    YTaggedSlots() = default;
    YTaggedSlots(const YTaggedSlots&) = delete;
    YTaggedSlots& operator=(const YTaggedSlots&) = delete;
    ~YTaggedSlots() { Destroy(); }

    // Where probing for tag starts: the four bytes xor-ed, masked to the slot count.
    static int StartIndex(uint32_t tag) noexcept
    {
        return int((tag ^ (tag >> 8) ^ (tag >> 16) ^ (tag >> 24)) & uint32_t(N - 1));
    }

    // Stores tag, kind and object in the first free slot from the start index on, wrapping, and
    // returns its index. An equal tag already present is not looked for. With every slot taken
    // nothing is stored and the result is -1: the object stays with the caller.
    int Insert(uint32_t tag, int32_t kind, YObject* object) noexcept
    {
        int start = StartIndex(tag);
        for (int step = 0; step < N; ++step) {
            int index = (start + step) & (N - 1);
            if (m_slots[index].tag == YTaggedSlot::kFree) {
                m_slots[index].tag = tag;
                m_slots[index].slot.Set(kind, object);
                return index;
            }
        }
        return -1;
    }

    // The first slot holding tag in probe order, or -1. Free slots do not stop the search, so an
    // entry stays reachable however the slots before it were freed.
    int Find(uint32_t tag) const noexcept
    {
        int start = StartIndex(tag);
        for (int step = 0; step < N; ++step) {
            int index = (start + step) & (N - 1);
            if (m_slots[index].tag == tag)
                return index;
        }
        return -1;
    }

    // Frees every used slot, deleting owned objects.
    void Destroy() noexcept
    {
        for (YTaggedSlot& slot : m_slots)
            if (slot.tag != YTaggedSlot::kFree)
                slot.Free();
    }

    // The slot at index 0 to N - 1.
    YTaggedSlot& operator[](int index) noexcept { return m_slots[index]; }
    const YTaggedSlot& operator[](int index) const noexcept { return m_slots[index]; }

private:
    YTaggedSlot m_slots[N];
};
