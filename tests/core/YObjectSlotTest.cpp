/*
 * Checks who deletes an object held by a slot, by an owning pointer, by a set of service arguments
 * or by a fixed-size tagged table. Probe objects write their number to a shared log when they are
 * destroyed, and the tests compare that log with the expected deletions. The table tests also
 * follow the probing: an entry goes to the first free position from its tag's start index,
 * wrapping at the end.
 */
#include "core/YObjectSlot.h"
#include "core/YString.h"
#include "core/YTaggedSlots.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records the order in which objects are deleted.
struct SlotProbe : YObject {
    // One log serves all tests, so each test that reads it clears it first. Probes on the stack
    // are logged too, when their scope ends.
    static inline std::vector<int> deleted;
    explicit SlotProbe(int id) : id(id) {}
    ~SlotProbe() override { deleted.push_back(id); }
    int id;
};

uint32_t Tag(const char* code) { return YString(code).ToFourCharCode(); }

// Two different tags with the same start index in a table of N slots.
template <int N> std::pair<uint32_t, uint32_t> CollidingTags()
{
    // Counts upwards from the first tag until another one shares its start index, so the collision
    // holds whatever way the index is computed.
    uint32_t first = Tag("YBCP");
    for (uint32_t other = first + 1;; ++other)
        if (YTaggedSlots<N>::StartIndex(other) == YTaggedSlots<N>::StartIndex(first))
            return {first, other};
}

} // namespace

TEST(YObjectSlot, OnlyAnOwnedObjectIsDeletedOnReset)
{
    struct Case { int32_t kind; bool deleted; };
    // Kind 7 is none of the named kinds: its object is not deleted, but the slot is still emptied.
    for (Case c : {Case{YObjectSlot::kEmpty, false}, {YObjectSlot::kBorrowed, false},
                   {YObjectSlot::kOwned, true}, {7, false}}) {
        SlotProbe::deleted.clear();
        SlotProbe probe(1);
        // Only the owned case gets a heap object. The others point at the probe on the stack,
        // which must never be deleted through the slot.
        YObjectSlot slot(c.kind, c.deleted ? new SlotProbe(2) : &probe);
        slot.Reset();
        EXPECT_EQ(SlotProbe::deleted.size(), c.deleted ? 1u : 0u) << "kind " << c.kind;
        EXPECT_EQ(slot.GetKind(), YObjectSlot::kEmpty);
        EXPECT_EQ(slot.Get(), nullptr);
        slot.Reset();
        EXPECT_EQ(SlotProbe::deleted.size(), c.deleted ? 1u : 0u)
            << "a second reset deletes nothing";
    }
    // The stack probe of the last pass logged itself after the checks, so the log has to be
    // emptied again.
    SlotProbe::deleted.clear();
    {
        YObjectSlot owned(YObjectSlot::kOwned, new SlotProbe(3));
        YObjectSlot moved = std::move(owned);
        EXPECT_EQ(owned.Get(), nullptr);
    }
    EXPECT_EQ(SlotProbe::deleted, std::vector<int>{3}) << "deleted once, by the slot it moved to";
}

TEST(YObjectSlot, OwnedPtrResetKeepsItsFlag)
{
    SlotProbe::deleted.clear();
    SlotProbe borrowed(1);
    YOwnedPtr a(&borrowed, false), b(new SlotProbe(2), true);
    a.Reset();
    b.Reset();
    // A borrowed pointer survives the reset. An owned one becomes null but stays marked as owned.
    EXPECT_EQ(a.Get(), &borrowed);
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_TRUE(b.IsOwned());
    EXPECT_EQ(SlotProbe::deleted, std::vector<int>{2});
}

TEST(YObjectSlot, ServiceArgsResetTheirSlotsLastFirst)
{
    SlotProbe::deleted.clear();
    // Declared outside the block so that its own destruction is not yet in the log when the order
    // is compared.
    SlotProbe borrowed(0);
    {
        YServiceArgs args(YObjectSlot::kOwned, new SlotProbe(1), YObjectSlot::kBorrowed, &borrowed,
                          YObjectSlot::kOwned, new SlotProbe(3), YObjectSlot::kOwned,
                          new SlotProbe(4));
        EXPECT_EQ(args[1].Get(), &borrowed);
    }
    EXPECT_EQ(SlotProbe::deleted, (std::vector<int>{4, 3, 1}));
}

TEST(YTaggedSlots, ProbingFindsEntriesAcrossFreedSlots)
{
    auto [first, second] = CollidingTags<8>();
    YTaggedSlots<8> slots;
    int start = YTaggedSlots<8>::StartIndex(first);
    EXPECT_EQ(slots.Insert(first, YObjectSlot::kBorrowed, nullptr), start);
    // The mask wraps the next position in a table of 8: after start index 7 comes 0.
    EXPECT_EQ(slots.Insert(second, YObjectSlot::kBorrowed, nullptr), (start + 1) & 7);
    EXPECT_EQ(slots.Find(first), start);
    EXPECT_EQ(slots.Find(second), (start + 1) & 7);

    slots[start].Free();
    EXPECT_EQ(slots.Find(second), (start + 1) & 7) << "a freed slot does not stop the search";
    EXPECT_EQ(slots.Find(first), -1);
    EXPECT_EQ(slots.Insert(first, YObjectSlot::kBorrowed, nullptr), start) << "the freed slot is reused";
}

TEST(YTaggedSlots, ProbingWrapsAndEqualTagsMakeTwoEntries)
{
    uint32_t tag = 0;
    // Looks for a tag that starts at the last of the 16 positions, so that a second entry has to
    // wrap.
    while (YTaggedSlots<16>::StartIndex(tag) != 15)
        ++tag;
    YTaggedSlots<16> slots;
    EXPECT_EQ(slots.Insert(tag, YObjectSlot::kBorrowed, nullptr), 15);
    EXPECT_EQ(slots.Insert(tag, YObjectSlot::kBorrowed, nullptr), 0) << "wraps to the front";
    EXPECT_EQ(slots.Find(tag), 15) << "the entry nearer the start index";
    slots[15].Free();
    EXPECT_EQ(slots.Find(tag), 0);
}

TEST(YTaggedSlots, AFullTableTakesNoMoreAndFindsNoAbsentTag)
{
    SlotProbe::deleted.clear();
    {
        YTaggedSlots<8> slots;
        // Eight tags fill the eight positions wherever each of them starts, since probing reaches
        // every position.
        for (uint32_t tag = 0; tag < 8; ++tag)
            EXPECT_GE(slots.Insert(tag, YObjectSlot::kBorrowed, nullptr), 0);
        SlotProbe kept(9);
        // A refused insert does not take the object over, even when it is passed as owned. The
        // probe lives on the stack and logs 9 once, as it leaves the scope.
        EXPECT_EQ(slots.Insert(100, YObjectSlot::kOwned, &kept), -1);
        EXPECT_EQ(slots.Find(100), -1);
        EXPECT_EQ(slots.Find(7), 7);
    }
    EXPECT_EQ(SlotProbe::deleted, std::vector<int>{9}) << "only the caller's own object went";
}

TEST(YTaggedSlots, DestroyDeletesOwnedObjectsAndLeavesBorrowedOnes)
{
    SlotProbe::deleted.clear();
    SlotProbe borrowed(1);
    YTaggedSlots<64> slots;
    slots.Insert(Tag("YBCP"), YObjectSlot::kBorrowed, &borrowed);
    slots.Insert(Tag("ICON"), YObjectSlot::kOwned, new SlotProbe(2));
    slots.Insert(Tag("MASK"), YObjectSlot::kOwned, new SlotProbe(3));
    slots.Destroy();
    // The order of deletion may depend on where the tags landed, so only the set of deleted
    // objects is compared.
    std::sort(SlotProbe::deleted.begin(), SlotProbe::deleted.end());
    EXPECT_EQ(SlotProbe::deleted, (std::vector<int>{2, 3}));
    EXPECT_EQ(slots.Find(Tag("YBCP")), -1);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(slots[i].tag, YTaggedSlot::kFree);
    slots.Destroy();
    EXPECT_EQ(SlotProbe::deleted.size(), 2u);

    {
        YTaggedSlots<16> scoped;
        scoped.Insert(Tag("ICON"), YObjectSlot::kOwned, new SlotProbe(4));
    }
    EXPECT_EQ(SlotProbe::deleted.back(), 4) << "the destructor destroys too";
}
