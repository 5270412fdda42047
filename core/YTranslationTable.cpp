/*
 * Finds a translation by hashing text and context to one bucket and binary-searching it. Lookup
 * and Add must use the same BucketOf and EntryOrder, or stored entries could no longer be found.
 * The installed table is owned through one atomic pointer, which YInstallTranslationTable swaps
 * and YTranslate reads on each call.
 */
#include "core/YTranslationTable.h"

#include <atomic>

namespace {

// Installed before the threads that translate start, removed after they end; read without a lock.
std::atomic<YTranslationTable*> g_installed{nullptr};

// The key of a lookup, ordered against entries by text first, then by context.
struct Key {
    const YString& text;
    const YString& context;
};

struct EntryOrder {
    int operator()(const YTranslationEntry* entry, const Key& key) const
    {
        int c = YString::CompareNoCase(entry->text, key.text);
        return c != 0 ? c : YString::CompareNoCase(entry->context, key.context);
    }
    // Forwards to the key comparison, so entries are inserted in the very order the searches rely
    // on.
    int operator()(const YTranslationEntry* entry, const YTranslationEntry* other) const
    {
        return (*this)(entry, Key{other->text, other->context});
    }
};

} // namespace

int YTranslationTable::BucketOf(const YString& text, const YString& context) noexcept
{
    // Ignores case as the comparison does, since equal keys must meet in one bucket. Hashes 0x1234
    // and 0x00FF give 0x12CB, so bucket 0xCB.
    return int((text.HashNoCase() ^ context.HashNoCase()) & 0xFF);
}

YString YTranslationTable::Lookup(const YString& text, const YString& context) const
{
    const auto& bucket = m_buckets[BucketOf(text, context)];
    int index = bucket.BinarySearch(0, bucket.GetCount() - 1, Key{text, context}, EntryOrder());
    return index >= 0 ? bucket.GetData()[index]->translation : text;
}

void YTranslationTable::Add(const YString& text, const YString& context,
                            const YString& translation)
{
    auto& bucket = m_buckets[BucketOf(text, context)];
    int index = bucket.BinarySearch(0, bucket.GetCount() - 1, Key{text, context}, EntryOrder());
    if (index >= 0) {
        bucket.GetData()[index]->translation = translation;
        return;
    }
    auto entry = std::make_unique<YTranslationEntry>(YTranslationEntry{text, context, translation});
    bucket.InsertSorted(entry.release(), EntryOrder());
    ++m_count;
}

YTranslationTable* YGetTranslationTable() noexcept
{
    // Acquire pairs with the exchange in YInstallTranslationTable: a thread that sees the pointer
    // also sees the entries added before installation.
    return g_installed.load(std::memory_order_acquire);
}

void YInstallTranslationTable(std::unique_ptr<YTranslationTable> table)
{
    // The new pointer is in place before the old table is cleared, so g_installed never names a
    // table being deleted.
    std::unique_ptr<YTranslationTable> previous(
        g_installed.exchange(table.release(), std::memory_order_acq_rel));
    if (previous)
        previous->Clear();
}

void YRemoveTranslationTable()
{
    YInstallTranslationTable(nullptr);
}

YString YTranslate(const YString& text, const YString& context)
{
    if (const YTranslationTable* table = YGetTranslationTable())
        return table->Lookup(text, context);
    return text;
}
