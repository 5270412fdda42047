#pragma once
// A per-thread value owned by one object. Slots live in the thread's own storage, so any number
// of them can exist without using up the system's thread keys.
#include <cstdint>

class YThreadLocalSlot {
public:
    YThreadLocalSlot();
    YThreadLocalSlot(const YThreadLocalSlot&) = delete;
    YThreadLocalSlot& operator=(const YThreadLocalSlot&) = delete;
    ~YThreadLocalSlot();

    // The calling thread's value; 0 until the thread sets one.
    uintptr_t GetValue() const;
    void SetValue(uintptr_t value);

private:
    int m_index;          // place in each thread's table, reused once the slot is gone
    uint64_t m_identity;  // never reused: a reused place holding a stale value reads as 0
};
