#pragma once
// YCodePage: one of the single-byte character sets of the table codecs. Bytes below 0x80 are ASCII
// everywhere; each record names its code page and aliases and gives the characters of the upper
// 128 bytes. Encoding goes through a reverse table built the first time the page encodes.
#include "core/YHashTable.h"
#include "core/YList.h"
#include "core/YString.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// An entry of a reverse table; entries order by code point.
struct YCodePageReverseEntry {
    uint16_t codePoint;
    uint8_t byte;
};
inline int YCompare(const YCodePageReverseEntry& a, const YCodePageReverseEntry& b)
{
    return int(a.codePoint) - int(b.codePoint);
}
inline int YCompare(const YCodePageReverseEntry& entry, uint16_t codePoint)
{
    return int(entry.codePoint) - int(codePoint);
}

// Bytes by character, in 32 buckets chosen by the character's low bits. Built once under a lock,
// so two threads that encode with a page for the first time at once are safe; read without one.
class YCodePageReverseTable {
public:
    constexpr YCodePageReverseTable() noexcept = default;
    YCodePageReverseTable(const YCodePageReverseTable&) = delete;
    YCodePageReverseTable& operator=(const YCodePageReverseTable&) = delete;

    // The byte of codePoint in the page whose upper bytes carry upper, or -1; builds the table
    // from upper first when it is empty.
    int Find(const uint16_t (&upper)[128], uint16_t codePoint);
    // Frees the entries; the next Find builds them again. Not while another thread finds.
    void Clear();
    // 0 until built, then 128.
    int GetCount() const noexcept { return m_built.load(std::memory_order_acquire) ? m_table.GetCount() : 0; }

private:
    YHashTable<YList<YCodePageReverseEntry>, 32> m_table;
    std::atomic<bool> m_built{false};
    std::mutex m_lock;
};

struct YCodePage {
    static constexpr int kMaxNames = 7;

    // The name, then the aliases; null after the last.
    const char* names[kMaxNames];
    // The characters of the bytes 0x80 + i; U+FFFD where the page leaves a byte undefined.
    uint16_t upper[128];
    mutable YCodePageReverseTable reverse;

    YString GetName() const noexcept { return YString(names[0]); }
    YChar Decode(uint8_t byte) const noexcept { return byte < 0x80 ? YChar(byte) : YChar(upper[byte - 0x80]); }
    // The byte that encodes a character above U+007F, or -1 when the page has none. Every byte has
    // an entry, so U+FFFD finds one of the undefined bytes (0x8F in windows-1252).
    int Encode(YChar character) const { return reverse.Find(upper, uint16_t(character)); }
    // Frees the reverse table; the next Encode builds it again. Not while another thread encodes.
    void ClearReverse() const { reverse.Clear(); }
};

constexpr int kYCodePageCount = 28;
// The code pages in the order the table codecs serve them (io/YCodePageTables.cpp, generated).
extern const YCodePage kYCodePages[kYCodePageCount];

// Clears the reverse table of every code page (module teardown).
void YClearCodePageReverseTables();
