#include "io/text/YCodePages.h"

int YCodePageReverseTable::Find(const uint16_t (&upper)[128], uint16_t codePoint)
{
    if (!m_built.load(std::memory_order_acquire)) {
        std::lock_guard guard(m_lock);
        if (!m_built.load(std::memory_order_relaxed)) {
            // Each entry goes before its equals, so the undefined bytes stand highest first; that
            // order decides which of them U+FFFD finds.
            for (int i = 0; i < 128; ++i)
                m_table.Insert(upper[i], YCodePageReverseEntry{upper[i], uint8_t(0x80 + i)});
            m_built.store(true, std::memory_order_release);
        }
    }
    auto at = m_table.Find(codePoint, codePoint);
    return at ? m_table.GetBucket(at.bucket).GetData()[at.index].byte : -1;
}

void YCodePageReverseTable::Clear()
{
    std::lock_guard guard(m_lock);
    m_table.Clear();
    m_built.store(false, std::memory_order_release);
}

void YClearCodePageReverseTables()
{
    for (const YCodePage& page : kYCodePages)
        page.ClearReverse();
}
