#pragma once
// YHashTable<Bucket, N>: N sorted bucket lists, an entry count and an attached object. Users pick
// a bucket from a key's hash, insert sorted into it and find entries by binary search there.
// YStringMap is the small table of {text key, 32-bit value} entries.
#include "core/YList.h"
#include "core/YObjectSlot.h"
#include "core/YString.h"

#include <cstdint>
#include <utility>

template <class Bucket, int N> class YHashTable {
    static_assert(N > 0 && (N & (N - 1)) == 0, "the bucket count is a power of two");

public:
    using Entry = typename Bucket::Element;
    static constexpr int kBuckets = N;

    // A found entry: its bucket and its index there, or index -1.
    struct Position {
        int bucket;
        int index;
        explicit operator bool() const noexcept { return index >= 0; }
    };

    YHashTable() = default;
    YHashTable(const YHashTable&) = delete;
    YHashTable& operator=(const YHashTable&) = delete;
    ~YHashTable() { Clear(); }

    // The bucket of a key with this hash: its low bits.
    static int BucketOf(uint32_t hash) noexcept { return int(hash & uint32_t(N - 1)); }

    Bucket& GetBucket(int index) noexcept { return m_buckets[index]; }
    const Bucket& GetBucket(int index) const noexcept { return m_buckets[index]; }
    int GetCount() const noexcept { return m_count; }
    YObjectSlot& GetAttachedObject() noexcept { return m_attached; }

    // Inserts entry sorted into the bucket of hash (in front of equal entries) and counts it.
    template <class Order = YDefaultOrder>
    Position Insert(uint32_t hash, Entry entry, Order order = {})
    {
        int bucket = BucketOf(hash);
        int index = m_buckets[bucket].InsertSorted(std::move(entry), order);
        ++m_count;
        return {bucket, index};
    }

    // The entry equal to key in the bucket of hash.
    template <class Key, class Order = YDefaultOrder>
    Position Find(uint32_t hash, const Key& key, Order order = {}) const
    {
        int bucket = BucketOf(hash);
        const Bucket& list = m_buckets[bucket];
        return {bucket, list.BinarySearch(0, list.GetCount() - 1, key, order)};
    }

    // Destroys every entry as its list does, frees the buckets' storage, sets the count to 0
    // and resets the attached object (an owned one is deleted).
    void Clear() noexcept
    {
        m_count = 0;
        for (Bucket& bucket : m_buckets)
            bucket.DeleteAll(false);
        m_attached.Reset();
    }

protected:
    Bucket m_buckets[N];
    int32_t m_count = 0;
    YObjectSlot m_attached;
};

// An entry of a YStringMap; entries order by their keys under YString::CompareNoCase.
struct YStringMapEntry {
    YString key;
    int32_t value = 0;
};
inline int YCompare(const YStringMapEntry& a, const YStringMapEntry& b)
{
    return YString::CompareNoCase(a.key, b.key);
}
inline int YCompare(const YStringMapEntry& entry, const YString& key)
{
    return YString::CompareNoCase(entry.key, key);
}

// Eight buckets of {text key, 32-bit value}, chosen by YString::HashNoCase of the key.
class YStringMap : public YHashTable<YList<YStringMapEntry>, 8> {
public:
    // Adds the pair; an equal key already present is kept beside it.
    Position Insert(const YString& key, int32_t value)
    {
        return YHashTable::Insert(key.HashNoCase(), YStringMapEntry{key, value});
    }
    // The entry of key, or null.
    const YStringMapEntry* Find(const YString& key) const
    {
        Position at = YHashTable::Find(key.HashNoCase(), key);
        return at ? &m_buckets[at.bucket].GetData()[at.index] : nullptr;
    }
    // The same lookup under its other name: a binary search in the key's sorted bucket.
    const YStringMapEntry* BinarySearch(const YString& key) const { return Find(key); }
};
