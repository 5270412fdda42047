/*
 * Checks sorting, sorted insertion and searching in lists of values and of pointers. Small helpers
 * turn plain vectors into lists and back, so results can be compared as a whole. The id of a Keyed
 * record is its starting position, which shows how equal keys were rearranged and whether an
 * element was lost or doubled. Ranges are given as inclusive first and last indexes, so a whole
 * empty list is 0..-1.
 */
#include "core/YHashTable.h"
#include "core/YList.h"
#include "tests/support/YTestStringList.h"
#include "tests/support/YTestText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

namespace {

// A record sorted by key alone, so the arrangement of equal keys shows what a sort did.
struct Keyed {
    int key;
    int id;
};

struct KeyOrder {
    // A pointer, so that copies of the order made during a sort still count into the same int.
    // Null turns counting off.
    int* comparisons = nullptr;
    int operator()(const Keyed& a, const Keyed& b) const
    {
        if (comparisons)
            ++*comparisons;
        // Gives 1, 0 or -1: keys 5 and 3 give 1 - 0 = 1. A plain difference of the keys could
        // overflow.
        return (a.key > b.key) - (a.key < b.key);
    }
};

YList<Keyed> FromKeys(const std::vector<int>& keys)
{
    YList<Keyed> list;
    // The count is read before the element is added, so ids run 0, 1, 2 in input order.
    for (int key : keys)
        list.Add(Keyed{key, list.GetCount()});
    return list;
}

std::vector<int> Ids(const YList<Keyed>& list)
{
    std::vector<int> ids;
    for (const Keyed& k : list)
        ids.push_back(k.id);
    return ids;
}

std::vector<int> Keys(const YList<Keyed>& list)
{
    std::vector<int> keys;
    for (const Keyed& k : list)
        keys.push_back(k.key);
    return keys;
}

YStringList Texts(std::initializer_list<const char*> texts)
{
    YStringList list;
    for (const char* text : texts)
        list.Add(YString::FromBytes(text));
    return list;
}

// A named record for pointer lists, looked up by its name.
struct Named {
    YString name;
    int value;
};
int YCompare(const Named& a, const Named& b) { return YString::CompareNoCase(a.name, b.name); }
// Comparing a record with a bare name lets BinarySearch look for a text without building a Named
// first.
int YCompare(const Named& a, const YString& name) { return YString::CompareNoCase(a.name, name); }

} // namespace

TEST(YListSort, SortsAnyInputLikeAReferenceSort)
{
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::vector<int>> inputs;
    // The sizes crowd around 7 and 8, where Sort changes its method, and around 16.
    for (int n : {0, 1, 2, 3, 6, 7, 8, 9, 15, 16, 17, 100, 1000}) {
        // A range of 1 makes all keys equal, 3 gives many duplicates and 1000 gives mostly
        // different keys.
        for (int range : {1, 3, 1000}) {
            std::vector<int> keys(size_t(n), 0);
            for (int& key : keys)
                key = int(random() % unsigned(range));
            inputs.push_back(keys);
        }
        std::vector<int> ascending(size_t(n), 0);
        std::iota(ascending.begin(), ascending.end(), 0);
        inputs.push_back(ascending);
        inputs.push_back({ascending.rbegin(), ascending.rend()});
        std::vector<int> organPipe = ascending;
        // Rises and then falls: for n = 6 the keys are 0 1 2 5 4 3.
        std::reverse(organPipe.begin() + n / 2, organPipe.end());
        inputs.push_back(organPipe);
    }
    for (const std::vector<int>& keys : inputs) {
        YList<Keyed> list = FromKeys(keys);
        list.Sort(0, list.GetCount() - 1, KeyOrder());
        std::vector<int> expected = keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Keys(list), expected) << keys.size() << " elements";
        // Matching keys alone would not reveal an element overwritten by another with the same
        // key. The sorted ids must therefore be exactly 0..n-1.
        std::vector<int> ids = Ids(list);
        std::sort(ids.begin(), ids.end());
        std::vector<int> all(keys.size(), 0);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(ids, all) << "every element once";
    }
}

TEST(YListSort, SevenElementsGoToTheSelectionSortAndEightArePartitionedFirst)
{
    // The selection sort moves the first of equal maxima to the end, so equal keys rotate;
    // the partition leaves a run of equal keys as it is.
    struct Case { std::vector<int> keys; std::vector<int> ids; int comparisons; };
    // With seven equal keys the first pass swaps ids 0 and 6, giving 6 1 2 3 4 5 0, the next swaps
    // 6 and 5, and so on down to 1 2 3 4 5 6 0. The passes take 6 + 5 + 4 + 3 + 2 + 1 = 21
    // comparisons. A count of -1 means that it is not checked.
    for (const Case& c : {
             Case{{1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 0}, 21},
             Case{{2, 1, 2, 1, 2, 1, 2}, {1, 3, 5, 4, 2, 6, 0}, 21},
             Case{{1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7}, -1},
             Case{{2, 1, 2, 1, 2, 1, 2, 1}, {7, 1, 5, 3, 2, 6, 0, 4}, -1},
         }) {
        YList<Keyed> list = FromKeys(c.keys);
        int comparisons = 0;
        list.Sort(0, list.GetCount() - 1, KeyOrder{&comparisons});
        EXPECT_EQ(Ids(list), c.ids) << c.keys.size() << " elements";
        if (c.comparisons >= 0) {
            EXPECT_EQ(comparisons, c.comparisons) << "n(n-1)/2: the selection sort alone";
        }
    }
}

TEST(YListSort, SortsASubrangeOnly)
{
    YList<Keyed> list = FromKeys({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 5});
    // Positions 1 to 9 hold 8 down to 0 and get sorted; the 9 in front and the 5 behind must stay
    // in place.
    list.Sort(1, 9, KeyOrder());
    EXPECT_EQ(Keys(list), (std::vector<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 5}));
    list.Sort(5, 4, KeyOrder());  // reversed: nothing to do
    list.Sort(3, 3, KeyOrder());
    EXPECT_EQ(Keys(list), (std::vector<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 5}));
    // The last index is 10, so 11 is one too far. A range that leaves the list throws, while a
    // reversed one inside it does nothing.
    EXPECT_THROW(list.Sort(0, 11, KeyOrder()), YException);
    EXPECT_THROW(list.Sort(-1, 3, KeyOrder()), YException);
}

TEST(YListSort, TextsSortWithoutCaseAndPointerListsByTheirObjects)
{
    YStringList texts = Texts({"b", "A", "a", "B"});
    // "A" and "a" compare as equal, so their order comes from the swaps: b A a B, B A a b, a A B
    // b, A a B b.
    texts.Sort(0, 3);
    EXPECT_EQ(U16Pieces(texts), (std::vector<std::u16string>{u"A", u"a", u"B", u"b"}));

    // Nine records are more than the selection sort takes at once, so partitioning is tested on
    // pointers too.
    YList<Named, 2> named;
    for (const char* name : {"delta", "Alpha", "charlie", "Bravo", "echo", "foxtrot", "golf",
                             "hotel", "India"})
        named.Add(new Named{YString::FromBytes(name), named.GetCount()});
    named.Sort(0, named.GetCount() - 1);
    std::vector<std::u16string> order;
    for (const Named* n : named)
        order.push_back(U16(n->name));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Alpha", u"Bravo", u"charlie", u"delta",
                                                  u"echo", u"foxtrot", u"golf", u"hotel",
                                                  u"India"}));
    // The search depends on the sort above, using the same order without case.
    EXPECT_EQ(named.BinarySearch(0, named.GetCount() - 1, YString("INDIA")), 8);
    EXPECT_EQ(named.BinarySearch(0, named.GetCount() - 1, YString("juliet")), -1);
}

TEST(YListSort, BubbleSortIsStableAndStopsAfterOnePassOverAnOrderedList)
{
    YList<Keyed> list = FromKeys({3, 1, 2, 1, 3, 2, 1});
    list.BubbleSort(KeyOrder());
    // Stable means that equal keys keep their input order: the 1s have ids 1, 3, 6, the 2s have 2,
    // 5 and the 3s have 0, 4.
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 6, 2, 5, 0, 4}));

    int comparisons = 0;
    list.BubbleSort(KeyOrder{&comparisons});
    // Seven ordered elements have six neighbouring pairs, and a pass without a swap ends the sort.
    EXPECT_EQ(comparisons, 6) << "one upward pass";

    YList<Keyed> one = FromKeys({5}), none;
    one.BubbleSort(KeyOrder());
    none.BubbleSort(KeyOrder());
    EXPECT_EQ(Keys(one), std::vector<int>{5});
}

TEST(YListSort, BubbleSortPutsFlaggedEnvelopePointsFirstAtEqualPositions)
{
    struct Point { double position; unsigned char flags; };
    auto order = [](const Point* a, const Point* b) {
        double d = a->position - b->position;
        // The sign is returned rather than the difference, because 0.25 converted to int would be
        // 0 and look equal.
        if (d > 1e-50 || d < -1e-50)
            return d > 0 ? 1 : -1;
        bool aBoth = (a->flags & 3) == 3, bBoth = (b->flags & 3) == 3;
        // Gives -1 when just the first point has both low bits set, which puts it in front. Flags
        // 0x01 have one of the two bits and do not qualify.
        return int(bBoth) - int(aBoth);
    };
    YList<Point, 2> points;
    points.Add(new Point{0.5, 0x01});
    points.Add(new Point{0.5, 0x03});
    points.Add(new Point{0.25, 0x00});
    points.BubbleSort(order);
    EXPECT_EQ(points[0]->position, 0.25);
    EXPECT_EQ(points[1]->flags, 0x03);
    EXPECT_EQ(points[2]->flags, 0x01);
}

TEST(YListSort, InsertSortedPutsANewElementInFrontOfEqualOnes)
{
    struct Case { std::vector<const char*> keys; const char* key; int index; std::vector<int> values; };
    for (const Case& c : {
             Case{{}, "m", 0, {99}},
             Case{{"a", "m", "z"}, "M", 1, {0, 99, 1, 2}},
             Case{{"a", "m", "m", "z"}, "m", 1, {0, 99, 1, 2, 3}},
             Case{{"b", "c"}, "a", 0, {99, 0, 1}},
             Case{{"b", "c"}, "d", 2, {0, 1, 99}},
             Case{{"b", "c"}, "C", 1, {0, 99, 1}},
         }) {
        YList<YStringMapEntry> list;
        for (const char* key : c.keys)
            list.Add(YStringMapEntry{key, list.GetCount()});
        // The value 99 marks the new entry. Inserting "M" into a, m, z must return 1, in front of
        // the equal "m", because case is ignored.
        EXPECT_EQ(list.InsertSorted(YStringMapEntry{c.key, 99}), c.index) << c.key;
        std::vector<int> values;
        for (const YStringMapEntry& e : list)
            values.push_back(e.value);
        EXPECT_EQ(values, c.values) << c.key;
    }
}

TEST(YListSort, BinarySearchFindsEqualElementsOrGivesMinusOne)
{
    YStringList list = Texts({"a", "c", "e", "g"});
    struct Case { int first, last; const char* key; int index; };
    // "g" sits at index 3, so a search of 0..2 must miss it. Empty ranges such as 0..-1 and 3..1
    // give -1 instead of throwing.
    for (const Case& c : {
             Case{0, 3, "a", 0}, {0, 3, "c", 1}, {0, 3, "E", 2}, {0, 3, "g", 3},
             {0, 3, "0", -1}, {0, 3, "d", -1}, {0, 3, "z", -1},
             {0, 2, "g", -1}, {1, 3, "a", -1}, {2, 2, "e", 2}, {2, 2, "c", -1},
             {0, -1, "a", -1}, {3, 1, "c", -1},
         })
        EXPECT_EQ(list.BinarySearch(c.first, c.last, YString(c.key)), c.index)
            << c.key << " in " << c.first << ".." << c.last;

    EXPECT_EQ(YStringList().BinarySearch(0, -1, YString("a")), -1);
    EXPECT_THROW(list.BinarySearch(0, 4, YString("a")), YException) << "range beyond the list";

    YStringList runs = Texts({"a", "b", "b", "b", "c"});
    int found = runs.BinarySearch(0, 4, YString("B"));
    // With several equal elements the search may stop at whichever it meets first, so callers
    // cannot count on getting the first or last of a run.
    EXPECT_TRUE(found >= 1 && found <= 3) << found;
}

TEST(YListSort, FindIntervalClampsIntoTheGrid)
{
    YList<double> grid;
    for (double v : {0.0, 0.5, 1.0})
        grid.Add(v);
    struct Case { double x; int interval; };
    // Interval i runs from value i to value i + 1, so three values make intervals 0 and 1. An
    // inner value belongs to the interval it starts, so 0.5 gives 1; the end value 1 and anything
    // beyond stay in the last interval.
    for (Case c : {Case{0.2, 0}, {0.7, 1}, {-3, 0}, {7, 1}, {0, 0}, {0.5, 1}, {1, 1}})
        EXPECT_EQ(grid.FindInterval(0, 2, c.x), c.interval) << c.x;
    EXPECT_EQ(grid.FindInterval(0, 0, 0.2), -1) << "a single value";
    // 0.2 lies below the range 0.5..1, but with a single interval there is no other answer.
    EXPECT_EQ(grid.FindInterval(1, 2, 0.2), 1) << "two values: the one interval";
    EXPECT_EQ(YList<double>().FindInterval(0, -1, 0.2), -1);
    // For the same x, false gives the interval that contains 0.2 and true gives the other one.
    EXPECT_EQ(grid.BisectInterval(0, 2, 0.2, true), 1);
    EXPECT_EQ(grid.BisectInterval(0, 2, 0.2, false), 0);

    // Unevenly spaced values, unsorted at first, then sorted as the graph editors do.
    YList<double> values;
    std::mt19937 random(3);
    for (int i = 0; i < 37; ++i)
        values.Add(double(random() % 1000) / 1000.0);
    // The added 0 and 1 make sure that the values enclose every x tried below.
    values.Add(0.0);
    values.Add(1.0);
    values.Sort(0, values.GetCount() - 1, YGridValueOrder());
    ASSERT_TRUE(std::is_sorted(values.begin(), values.end()));
    int last = values.GetCount() - 1;
    // The values are whole thousandths and x starts half a thousandth off with steps of 0.01, so x
    // falls between values and not on one.
    for (double x = 0.0005; x < 1; x += 0.01) {
        int i = values.FindInterval(0, last, x);
        ASSERT_TRUE(i >= 0 && i < last);
        EXPECT_LE(values[i], x);
        EXPECT_GE(values[i + 1], x);
    }
}

TEST(YListSort, PointerListsOfNamedItemsFindByName)
{
    struct Item {
        YString name;
        YString GetText() const { return name; }
    };
    YList<Item, 2> items;
    items.Add(new Item{"readme.txt"});
    items.Add(new Item{"Setup.exe"});
    EXPECT_EQ(items.IndexOf("SETUP.EXE"), 1);
    // The whole text has to match; the beginning of "Setup.exe" is not enough.
    EXPECT_EQ(items.IndexOf("setup"), -1);
}
