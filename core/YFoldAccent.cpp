/*
 * Finds a character's base by binary search in the sorted folding table.
 */
#include "core/YFoldAccent.h"

YChar YFoldAccent(YChar unit) noexcept
{
    if (unit < 0xC0)
        return unit;
    int low = 0, high = kYFoldingTableSize - 1;
    while (low < high) {
        int probe = low + (high - low) / 2;
        YChar character = kYFoldingTable[probe].character;
        if (unit == character)
            return kYFoldingTable[probe].base;
        if (unit < character)
            high = probe - 1;
        else
            low = probe + 1;
    }
    // low == high leaves one entry not yet compared; low > high means none is left.
    return (low == high && kYFoldingTable[low].character == unit) ? kYFoldingTable[low].base : unit;
}
