#pragma once
// YEnumNameTable<N>: the name -> value lookup of one enumeration stored by name. The names are a
// constant array in value order (value -> name is an index); the lookup is a small hash table
// over as many leading characters as it takes to spread the names, built at the first lookup.
// Names compare with YString::CompareNoCase.
#include "core/YString.h"

#include <mutex>

class YEnumNameTableBase {
public:
    YEnumNameTableBase(const YEnumNameTableBase&) = delete;
    YEnumNameTableBase& operator=(const YEnumNameTableBase&) = delete;

    // The hash of a text under a prefix length: its first characters, folded to lower case.
    static int Hash(const YString& text, int prefixLength) noexcept;
    int Hash(const YString& text) const noexcept { return Hash(text, m_prefixLength); }

    // Chooses the prefix length and places the names. Runs once, also when the first lookups
    // come from several threads at the same time.
    void Build();
    // The value whose name equals text, or -1; builds the table first.
    int IndexOf(const YString& text);

    int GetCount() const noexcept { return m_count; }
    // The name of value (0 to count - 1) as a view of the constant text; null entries read as "".
    YString GetName(int value) const noexcept { return YString(m_names[value]); }
    // The number of leading characters hashed; builds the table first.
    int GetPrefixLength();

protected:
    YEnumNameTableBase(const char* const* names, int count, int* slots, int* next) noexcept
        : m_names(names), m_count(count), m_slots(slots), m_next(next) {}
    ~YEnumNameTableBase() = default;

private:
    int SlotOf(const YString& text, int prefixLength) const noexcept;
    void Place();

    const char* const* m_names;
    int m_count;
    int* m_slots;  // the value of the name stored in each slot
    int* m_next;   // the next slot of the same chain; m_count ends a chain
    int m_prefixLength = 1;
    std::once_flag m_built;
};

template <int N> class YEnumNameTable : public YEnumNameTableBase {
public:
    // names: N texts in value order; they must outlive the table.
    explicit YEnumNameTable(const char* const* names) noexcept
        : YEnumNameTableBase(names, N, m_slotArray, m_nextArray) {}

private:
    int m_slotArray[N] = {};
    int m_nextArray[N] = {};
};
