#pragma once
// Holders that point at an object and know whether they own it, so one field can hold either a
// borrowed or an owned object: YOwnedPtr, YObjectSlot and the argument record YServiceArgs.
#include "core/YObject.h"

#include <cstdint>
#include <utility>

// An object pointer with an owned flag; an owned object is deleted by Reset and the destructor.
class YOwnedPtr {
public:
    YOwnedPtr() noexcept = default;
    YOwnedPtr(YObject* object, bool owned) noexcept : m_object(object), m_owned(owned) {}
    YOwnedPtr(YOwnedPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)), m_owned(other.m_owned) {}
    YOwnedPtr& operator=(YOwnedPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
            m_owned = other.m_owned;
        }
        return *this;
    }
    ~YOwnedPtr() { Reset(); }

    YObject* Get() const noexcept { return m_object; }
    bool IsOwned() const noexcept { return m_owned != 0; }

    // Deletes an owned object and forgets it; a borrowed one is left as it is. The flag stays.
    void Reset() noexcept
    {
        if (m_owned && m_object)
            delete std::exchange(m_object, nullptr);
    }

private:
    YObject* m_object = nullptr;
    int32_t m_owned = 0;
};

// {kind, object}: kind 0 empty, 1 borrowed, 2 owned. Only an owned object is ever deleted;
// any kind other than 2 counts as borrowed.
class YObjectSlot {
public:
    enum Kind : int32_t { kEmpty = 0, kBorrowed = 1, kOwned = 2 };

    YObjectSlot() noexcept = default;
    YObjectSlot(int32_t kind, YObject* object) noexcept : m_kind(kind), m_object(object) {}
    YObjectSlot(YObjectSlot&& other) noexcept
        : m_kind(std::exchange(other.m_kind, kEmpty)),
          m_object(std::exchange(other.m_object, nullptr)) {}
    YObjectSlot& operator=(YObjectSlot&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_kind = std::exchange(other.m_kind, kEmpty);
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ~YObjectSlot() { Reset(); }

    int32_t GetKind() const noexcept { return m_kind; }
    YObject* Get() const noexcept { return m_object; }

    // Holds object with kind; an owned object held so far is deleted unless it is this one.
    void Set(int32_t kind, YObject* object) noexcept
    {
        if (object != m_object)
            Reset();
        m_kind = kind;
        m_object = object;
    }

    // Deletes an owned object; the kind becomes 0 in every case. The slot forgets the object.
    void Reset() noexcept
    {
        if (m_kind == kOwned && m_object)
            delete m_object;
        m_object = nullptr;
        m_kind = kEmpty;
    }

private:
    int32_t m_kind = kEmpty;
    YObject* m_object = nullptr;
};

// The argument record of a named module service: four slots, reset last first when it goes.
class YServiceArgs {
public:
    YServiceArgs(int32_t kind1, YObject* object1, int32_t kind2 = YObjectSlot::kBorrowed,
                 YObject* object2 = nullptr, int32_t kind3 = YObjectSlot::kBorrowed,
                 YObject* object3 = nullptr, int32_t kind4 = YObjectSlot::kBorrowed,
                 YObject* object4 = nullptr) noexcept
        : m_slots{{kind1, object1}, {kind2, object2}, {kind3, object3}, {kind4, object4}} {}
    YServiceArgs(const YServiceArgs&) = delete;
    YServiceArgs& operator=(const YServiceArgs&) = delete;
    ~YServiceArgs()
    {
        for (int i = 3; i >= 0; --i)
            m_slots[i].Reset();
    }

    // Slot index 0 to 3.
    YObjectSlot& operator[](int index) noexcept { return m_slots[index]; }
    const YObjectSlot& operator[](int index) const noexcept { return m_slots[index]; }

private:
    YObjectSlot m_slots[4];
};
