/*
 * Pushes, erases, prepends, swaps, trims and clears a chunked integer ring, and compares its
 * contents by draining them from the front, so each such check also leaves the ring empty.
 */
#include "ui/YMessageRing.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Small chunks, so that every operation crosses chunk boundaries.
using Ring = YMessageRing<int, 4>;

std::vector<int> Drain(Ring& ring)
{
    std::vector<int> values;
    while (!ring.empty()) {
        values.push_back(ring.front());
        ring.pop_front();
    }
    return values;
}

} // namespace

TEST(YMessageRing, KeepsOrderAcrossChunksSwapsEraseAndPrepend)
{
    Ring ring;
    for (int i = 0; i < 10; ++i)
        ring.push_back(i);
    EXPECT_EQ(ring.size(), 10u);
    // Erases 0, 3, 6 and 9 from the front, middle and back, leaving 1, 2, 4, 5, 7, 8.
    ring.erase_if([](int value) { return value % 3 == 0; });
    EXPECT_EQ(ring.size(), 6u);
    // Five values need more than one chunk of four, and they must come out ahead of the survivors
    // in the order given.
    ring.prepend(std::vector<int>{100, 101, 102, 103, 104});
    Ring other;
    other.push_back(-1);
    ring.swap(other);
    EXPECT_EQ(Drain(ring), (std::vector<int>{-1}));
    EXPECT_EQ(Drain(other), (std::vector<int>{100, 101, 102, 103, 104, 1, 2, 4, 5, 7, 8}));

    // Emptied chunks are used again, and trimming leaves a working ring.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 9; ++i)
            other.push_back(i);
        other.trim(0);  // only free chunks go
        EXPECT_EQ(Drain(other), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        other.trim(0);
    }
    other.push_back(5);
    other.clear();
    EXPECT_TRUE(other.empty());
    other.push_back(6);
    EXPECT_EQ(Drain(other), (std::vector<int>{6}));
}
