/*
 * Checks how lists grow and shrink, treat bad indexes, share texts, and own the objects behind
 * pointer lists. Ownership is followed through a count of live Tracked objects, which tests reset
 * before they use it. Memory shortage is simulated by a replaced non-throwing allocation that a
 * per-thread flag can make fail, leaving ordinary allocations alone.
 */
#include "core/YList.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

// Set to make the lists' storage requests fail, as they do when memory runs out.
thread_local bool t_refuseStorage = false;

} // namespace

// The lists take their storage with the non-throwing allocation; this one can be told to refuse.
// It hands out blocks of the ordinary allocation, so the ordinary release matches them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Null is how a non-throwing allocation reports failure, so to a list this looks like real
    // memory shortage.
    if (t_refuseStorage)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        // The function is noexcept, so an exception that got out would end the program.
        return nullptr;
    }
}

namespace {

// Counts live instances, so tests see which objects a list destroyed.
struct Tracked {
    static inline int alive = 0;
    explicit Tracked(int value) : value(value) { ++alive; }
    // Copies have to count as well, because their destructors subtract; otherwise copying a list
    // would drive the count below zero.
    Tracked(const Tracked& other) : value(other.value) { ++alive; }
    ~Tracked() { --alive; }
    int value;
};

std::vector<int> Values(const YList<int>& list) { return {list.begin(), list.end()}; }

YList<int> Numbers(int count)
{
    YList<int> list;
    for (int i = 0; i < count; ++i)
        list.Add(i);
    return list;
}

} // namespace

TEST(YList, CapacityFollowsTheRuleAsItGrowsAndShrinks)
{
    YList<int> list;
    std::vector<int> capacities;
    for (int i = 0; i < 9; ++i) {
        list.Add(i);
        capacities.push_back(list.GetCapacity());
    }
    // The capacity is the smallest power of two that holds the elements: the fifth moves it from 4
    // to 8, the ninth from 8 to 16.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));

    YList<int> five = Numbers(5);
    // Four elements are left, so the capacity drops from 8 to 4. Removing the last one later
    // releases the block altogether.
    five.Remove(0);
    EXPECT_EQ(five.GetCapacity(), 4);
    five.Remove(0);
    five.Remove(0);
    EXPECT_EQ(five.GetCapacity(), 2);
    five.Remove(0);
    five.Remove(0);
    EXPECT_EQ(five.GetCapacity(), 0);
    EXPECT_EQ(five.GetData(), nullptr);

    EXPECT_EQ(YListCapacityFor(0), 0);
    EXPECT_EQ(YListCapacityFor(3), 4);
    EXPECT_EQ(YListCapacityFor(1025), 2048);
}

TEST(YList, InsertClampsAndRemoveChecksTheIndex)
{
    YList<int> list = Numbers(3);
    EXPECT_EQ(list.Insert(-5, 10), 0);
    // Positions past the end mean append: the list holds four elements by now, so 20 lands at
    // index 4.
    EXPECT_EQ(list.Insert(list.GetCount() + 3, 20), 4);
    EXPECT_EQ(list.Insert(2, 30), 2);
    EXPECT_EQ(Values(list), (std::vector<int>{10, 0, 30, 1, 2, 20}));

    // Six is the element count and so the first index past the end. Unlike Insert, Remove and the
    // index operator do not clamp.
    for (int bad : {-1, 6}) {
        EXPECT_YEXCEPTION(list.Remove(bad), u"Index out of range.", 0) << bad;
        EXPECT_YEXCEPTION((void)list[bad], u"Index out of range.", 0) << bad;
    }
    EXPECT_EQ(Values(list), (std::vector<int>{10, 0, 30, 1, 2, 20})) << "unchanged";
    list.Remove(2);
    EXPECT_EQ(Values(list), (std::vector<int>{10, 0, 1, 2, 20}));
}

TEST(YList, TruncateAndMove)
{
    YList<int> list = Numbers(5);
    // A length beyond the count changes nothing, and a negative one, as below, empties the list.
    list.Truncate(7);
    EXPECT_EQ(list.GetCount(), 5);
    list.Truncate(2);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1}));
    list.Truncate(-3);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 0);

    struct Case { int from, to; std::vector<int> expected; };
    // Both positions are clamped, so 7 to -2 moves the last element to the front. The target is
    // the index the element has afterwards: 0 to 2 turns 0 1 2 into 1 2 0.
    for (const Case& c : {Case{7, -2, {2, 0, 1}}, {0, 2, {1, 2, 0}}, {1, 1, {0, 1, 2}}, {2, 1, {0, 2, 1}}}) {
        YList<int> three = Numbers(3);
        three.Move(c.from, c.to);
        EXPECT_EQ(Values(three), c.expected) << c.from << " to " << c.to;
    }
    YList<int> empty;
    empty.Move(0, 3);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(YList, TextListsShareJoinAndFindWithoutCase)
{
    YStringList list;
    list.Add(YString::FromBytes("Alpha"));
    YStringList copy = list;
    EXPECT_EQ(copy[0].GetUnits(), list[0].GetUnits()) << "copies share their characters";
    EXPECT_EQ(U16(copy.Join(", ")), u"Alpha") << "one element: no separator";
    list.Add("beta");
    list.Add(YString(u"Caf\u00E9"));
    EXPECT_EQ(U16(list.Join(", ")), u"Alpha, beta, Caf\u00E9");
    EXPECT_EQ(U16(YStringList().Join(",")), u"");
    EXPECT_EQ(list.IndexOf("BETA"), 1);
    // The lookup ignores the accent as well as the case.
    EXPECT_EQ(list.IndexOf("cafe"), 2);
    EXPECT_EQ(list.IndexOf("gamma"), -1);
}

TEST(YList, PointerListsOwnTheirObjectsUnlessTold)
{
    Tracked::alive = 0;
    {
        YList<Tracked, 2> list;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(list.Add(new Tracked(i)), i + 1);
        // Fetched first, because the list forgets the pointer when told to keep the object, and
        // the test then has to delete it.
        Tracked* kept = list[1];
        list.Delete(1, true);
        EXPECT_EQ(Tracked::alive, 4) << "kept alive";
        delete kept;
        list.Delete(0);
        EXPECT_EQ(Tracked::alive, 2);
        EXPECT_YEXCEPTION(list.Delete(2), u"Index out of range.", 0);

        YList<Tracked, 2> copy;
        copy.Assign(list);
        EXPECT_EQ(Tracked::alive, 4) << "Assign copies the objects";
        EXPECT_NE(copy[0], list[0]);
        // Objects 1 and 0 are gone by now, so the remaining list starts with 2.
        EXPECT_EQ(copy[0]->value, 2);

        // The pointers are saved because DeleteAll(true) empties the list without deleting. The
        // test deletes these two, and the list destructors handle the copies.
        std::vector<Tracked*> objects(list.begin(), list.end());
        list.DeleteAll(true);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(Tracked::alive, 4);
        for (Tracked* object : objects)
            delete object;
    }
    EXPECT_EQ(Tracked::alive, 0) << "the destructor deletes what is left";
}

TEST(YList, PointerListsDeleteTheObjectTheyCouldNotTake)
{
    Tracked::alive = 0;
    YOwnedList<Tracked> list;
    list.Add(new Tracked(0));
    list.Add(new Tracked(1));  // full: the next one needs new storage
    for (bool insert : {false, true}) {
        // This affects the list's storage alone; new Tracked uses the ordinary allocation and
        // still succeeds.
        t_refuseStorage = true;
        if (insert)
            EXPECT_YEXCEPTION(list.Insert(0, new Tracked(2)), u"Out of memory.", 0);
        else
            EXPECT_YEXCEPTION(list.Add(new Tracked(2)), u"Out of memory.", 0);
        t_refuseStorage = false;
        // The count is back at 2, so the list deleted the object it could not store. A caller
        // gives up ownership with the call, even when it throws, and must not delete the object
        // again.
        EXPECT_EQ(Tracked::alive, 2) << (insert ? "Insert" : "Add");
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list[1]->value, 1);
    }
}

TEST(YList, AppendAllMovesEveryElementWithoutDeleting)
{
    Tracked::alive = 0;
    YList<Tracked, 2> source, target;
    source.Add(new Tracked(1));
    source.Add(new Tracked(2));
    const Tracked* const* block = source.GetData();
    // The list it is called on is emptied into the argument. With an empty target the block
    // changes hands, so its address stays the same.
    source.AppendAll(target);
    EXPECT_EQ(target.GetData(), block) << "an empty target takes the block";
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(Tracked::alive, 2);

    source.Add(new Tracked(3));
    // The target now has elements of its own, so the pointer is added behind them, and three
    // elements need a capacity of 4.
    source.AppendAll(target);
    ASSERT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target[2]->value, 3);
    EXPECT_EQ(target.GetCapacity(), 4);
    EXPECT_EQ(Tracked::alive, 3);
}
