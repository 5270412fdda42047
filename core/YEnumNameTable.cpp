#include "core/YEnumNameTable.h"

#include "core/YFoldAccent.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

int YEnumNameTableBase::Hash(const YString& text, int prefixLength) noexcept
{
    int n = std::min(prefixLength, text.GetLength());
    if (n < 1)
        return 1;
    int h = 1;
    for (int i = 0; i < n; ++i) {
        // Accents fold as the comparison folds them, or an accented text would miss its chain.
        YChar u = YFoldAccent(text[i]);
        if (u >= u'A' && u <= u'Z')
            u = YChar(u + 0x20);
        auto d = int8_t(u & 0xFF);  // the low byte, signed
        h ^= d * (i + 5);
    }
    return h;
}

int YEnumNameTableBase::SlotOf(const YString& text, int prefixLength) const noexcept
{
    return int(uint32_t(Hash(text, prefixLength)) % uint32_t(m_count));
}

void YEnumNameTableBase::Build()
{
    std::call_once(m_built, [this] { Place(); });
}

void YEnumNameTableBase::Place()
{
    int maxLength = 0;
    for (int v = 0; v < m_count; ++v)
        maxLength = std::max(maxLength, GetName(v).GetLength());

    // Longer prefixes spread the names better but cost more to hash: stop at the first length
    // that beats the bar while no slot holds three names, else take the cheapest one tried.
    std::vector<int> perSlot(size_t(m_count), 0);
    int length = 1;
    if (maxLength >= 1) {
        int best = 1;
        int64_t bar = INT_MAX;
        for (;;) {
            std::fill(perSlot.begin(), perSlot.end(), 0);
            for (int v = 0; v < m_count; ++v)
                ++perSlot[size_t(SlotOf(GetName(v), length))];
            int maxChain = 0;
            int64_t collisions = 0;
            for (int count : perSlot) {
                maxChain = std::max(maxChain, count);
                if (count >= 1)
                    collisions += count - 1;
            }
            int64_t cost = length + maxChain * collisions;
            if (cost < bar) {
                best = length;
                if (maxChain < 3)
                    break;
                bar = length / 4 + maxChain * collisions;
            }
            if (++length > maxLength) {
                length = best;
                break;
            }
        }
    }
    m_prefixLength = length;

    // First every name whose home slot is free, then the rest, each in the lowest free slot,
    // chained right after its home slot.
    std::vector<bool> taken(size_t(m_count), false), placed(size_t(m_count), false);
    for (int s = 0; s < m_count; ++s)
        m_next[s] = m_count;
    for (int v = 0; v < m_count; ++v) {
        int s = SlotOf(GetName(v), length);
        if (!taken[size_t(s)]) {
            taken[size_t(s)] = true;
            m_slots[s] = v;
            placed[size_t(v)] = true;
        }
    }
    int free = 0;
    for (int v = 0; v < m_count; ++v) {
        if (placed[size_t(v)])
            continue;
        while (taken[size_t(free)])
            ++free;
        int home = SlotOf(GetName(v), length);
        m_slots[free] = v;
        taken[size_t(free)] = true;
        m_next[free] = m_next[home];
        m_next[home] = free;
        ++free;
    }
}

int YEnumNameTableBase::IndexOf(const YString& text)
{
    Build();
    for (int s = SlotOf(text, m_prefixLength); s != m_count; s = m_next[s]) {
        if (YString::CompareNoCase(text, GetName(m_slots[s])) == 0)
            return m_slots[s];
    }
    return -1;
}

int YEnumNameTableBase::GetPrefixLength()
{
    Build();
    return m_prefixLength;
}
