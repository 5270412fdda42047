/*
 * Checks that hashed entries land in the right bucket, stay sorted there, can be found without
 * regard to case, and are released once. A bucket is a list kept in name order, which lets a
 * lookup search it by halving. The last test follows share counts and a deletion counter to see
 * what the table holds and what it gives up on clearing or destruction.
 */
#include "core/YHashTable.h"
#include "tests/support/YDeletionCounter.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Names that fall into the same bucket of an 8-bucket table, in the order generated.
std::vector<YString> SameBucketNames(int count)
{
    std::vector<YString> names;
    int bucket = -1;
    for (int i = 0; int(names.size()) < count; ++i) {
        YString name = YString::FromBytes("key") + YString::FromInt(i);
        int b = YStringMap::BucketOf(name.HashNoCase());
        // The first name, key0, fixes the bucket; later names that hash elsewhere are skipped
        // until enough are found. As names go in at the front, key0 ends up last.
        if (bucket < 0)
            bucket = b;
        if (b == bucket)
            names.insert(names.begin(), name);  // reversed, so inserts must sort them
    }
    return names;
}

} // namespace

TEST(YStringMap, EntriesGoToTheBucketOfTheirKeyHashAndAreFoundThere)
{
    YStringMap map;
    const char* keys[] = {"alpha", "Beta", "gamma", "delta", "Epsilon", "zeta", "eta", "theta",
                          "iota", "kappa", "lambda"};
    for (int i = 0; i < 11; ++i) {
        YStringMap::Position at = map.Insert(keys[i], i);
        // With 8 buckets the low three bits of the hash choose one: a hash of 13 goes to bucket 5.
        EXPECT_EQ(at.bucket, int(YString(keys[i]).HashNoCase() & 7)) << keys[i];
        // Checked right after the insert, because a later key in the same bucket may shift this
        // index.
        EXPECT_EQ(map.GetBucket(at.bucket).GetData()[at.index].value, i);
    }
    EXPECT_EQ(map.GetCount(), 11);

    struct Case { const char* key; int value; };
    for (Case c : {Case{"ALPHA", 0}, {"beta", 1}, {"epsilon", 4}, {"Lambda", 10}, {"omega", -1},
                   {"", -1}, {"alph", -1}}) {
        const YStringMapEntry* entry = map.Find(c.key);
        EXPECT_EQ(entry ? entry->value : -1, c.value) << c.key;
        // Both lookups must return the same entry, or null for a missing key such as "alph", which
        // is just the start of a stored one.
        EXPECT_EQ(map.BinarySearch(c.key), entry) << c.key;
    }
    EXPECT_EQ(YStringMap().Find("alpha"), nullptr) << "empty table";
}

TEST(YStringMap, KeysSharingABucketStayInNameOrder)
{
    std::vector<YString> names = SameBucketNames(6);
    YStringMap map;
    for (size_t i = 0; i < names.size(); ++i)
        map.Insert(names[i], int(i));
    const auto& bucket = map.GetBucket(YStringMap::BucketOf(names[0].HashNoCase()));
    ASSERT_EQ(bucket.GetCount(), 6);
    // The names differ, so neighbours must compare strictly less, not equal.
    for (int i = 1; i < bucket.GetCount(); ++i)
        EXPECT_LT(YString::CompareNoCase(bucket[i - 1].key, bucket[i].key), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(map.Find(names[i]), nullptr);
        EXPECT_EQ(map.Find(names[i])->value, int(i));
    }
}

TEST(YHashTable, ClearReleasesEveryEntryOnceAndResetsTheAttachedObject)
{
    using TextSet = YHashTable<YList<YString>, 32>;
    std::vector<YString> texts;
    for (int i = 0; i < 40; ++i)
        texts.push_back(YString::FromBytes("name") + YString::FromInt(i));
    DeletionCounter::deleted = 0;
    {
        TextSet set;
        for (const YString& text : texts)
            set.Insert(text.HashNoCase(), text);
        // One share belongs to the vector and one to the set.
        EXPECT_EQ(texts[5].GetShareCount(), 2);
        set.GetAttachedObject().Set(YObjectSlot::kOwned, new DeletionCounter);
        set.Clear();
        EXPECT_EQ(set.GetCount(), 0);
        for (int b = 0; b < TextSet::kBuckets; ++b) {
            EXPECT_EQ(set.GetBucket(b).GetCount(), 0);
            // Clearing gives back the bucket's storage too, not just its elements.
            EXPECT_EQ(set.GetBucket(b).GetData(), nullptr);
        }
        for (const YString& text : texts)
            EXPECT_EQ(text.GetShareCount(), 1);
        EXPECT_EQ(DeletionCounter::deleted, 1);
        EXPECT_EQ(set.GetAttachedObject().GetKind(), YObjectSlot::kEmpty);

        set.Clear();  // an empty slot touches no object
        EXPECT_EQ(DeletionCounter::deleted, 1);

        // Declared after the set, so it is destroyed first. The set's destructor then meets a
        // borrowed pointer that it must not delete; a deletion there would raise the count to 3.
        DeletionCounter borrowed;
        set.GetAttachedObject().Set(YObjectSlot::kBorrowed, &borrowed);
        set.Insert(texts[0].HashNoCase(), texts[0]);
    }
    EXPECT_EQ(DeletionCounter::deleted,
              2) << "only the borrowed probe itself, at the end of its scope";
    EXPECT_EQ(texts[0].GetShareCount(), 1) << "the destructor clears";
}
