/*
 * Checks the XML tree in memory: attributes sorted and matched without regard to case, child
 * lookup and sibling links, copying, destruction, and the iterators over it. The tests build small
 * trees through Parent, Chain or AddSubItem, change them, and compare node pointers or the text
 * Describe makes of the tree. Two caches recur: a successful HasAttribute or HasSubItem keeps its
 * hit for the matching GetCached call, and a miss or a deletion clears it. Failures are pinned by
 * exact message and code, 0 for failed lookups and 256 for trees nested too deep.
 */
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "tests/io/YXMLTestTree.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A root with children of the given names.
std::unique_ptr<YXMLItem> Parent(std::initializer_list<const char*> children)
{
    auto root = std::make_unique<YXMLItem>();
    root->name = "root";
    // Children keep the order of the list, duplicates included, so tests can address them by
    // index: {"a", "b", "a", "a"} gives "b" at index 1 and the last "a" at 3.
    for (const char* name : children)
        root->AddSubItem(name);
    return root;
}

// Counts its own destruction in an int that belongs to the test. The int must outlive the probe,
// so tests declare it before the tree or the probe that refers to it.
struct Probe : YObject {
    explicit Probe(int* deleted) : deleted(deleted) {}
    ~Probe() override { ++*deleted; }
    int* deleted;
};

} // namespace

// ---------------------------------------------------------------- attributes

TEST(YXMLItemAttributes, StayOneSortedEntryPerNameUnderFoldedComparison)
{
    YXMLItem item;
    // Inserted out of order on purpose. SmoothingType and SmoothX1 tell the two orders apart:
    // folded, "i" sorts before "x", while by raw character codes "X" (0x58) would come before "i"
    // (0x69).
    for (const char* name : {"name", "Flags", "id", "SmoothX1", "SmoothingType"})
        item.SetAttribute(name, "1");
    item.SetAttribute("Value", "old");
    // Folds to the same name as "Value", so the existing entry gets the new text and no second
    // entry appears. "ID" does the same to "id", whose value goes from 1 to 2.
    item.SetAttribute("value", "new");
    item.SetAttribute("ID", "2");
    EXPECT_EQ(Describe(item), "{Flags=1,id=2,name=1,SmoothingType=1,SmoothX1=1,Value=new}")
        << "a replaced value keeps the stored name's letter case";
    EXPECT_EQ(U16(item.GetAttribute("NAME", "x")), u"1");
    // A name that is just the beginning of a stored one is no match, so the default comes back.
    EXPECT_EQ(U16(item.GetAttribute("nam", "x")), u"x");
}

TEST(YXMLItemAttributes, NumbersAreDecimalText)
{
    YXMLItem item;
    item.SetIntAttribute("i", -42);
    // This is -(2^53 + 1), which a double cannot hold. A conversion by way of double would give
    // -9007199254740992 instead.
    item.SetInt64Attribute("l", INT64_C(-9007199254740993));
    item.SetAttributeDouble("d1", 1.0);
    item.SetAttributeDouble("d2", 0.1);
    // Doubles are written with up to twelve significant digits and no trailing zeros, so 1.0
    // becomes "1" and a third stops after twelve 3s. Floats have six fixed decimals, hence
    // "0.000000".
    item.SetAttributeDouble("d3", 1.0 / 3);
    item.SetAttributeFloat("f", 0.0f);
    item.SetAttributeFloat("g", 2.5f);
    EXPECT_EQ(Describe(item),
              "{d1=1,d2=0.1,d3=0.333333333333,f=0.000000,g=2.500000,i=-42,l=-9007199254740993}");
}

TEST(YXMLItemAttributes, CacheHoldsTheLastHitAndForgetsItOnAMiss)
{
    YXMLItem item;
    item.SetAttribute("type", "dir");
    const std::u16string noCache = u"There is no attribute in the cache. Previous call to "
                                   u"HasAttribute probably did not succeed.";
    EXPECT_YEXCEPTION(item.GetCachedAttribute(), noCache, 0);

    ASSERT_TRUE(item.HasAttribute("TYPE"));
    EXPECT_EQ(U16(item.GetCachedAttribute()), u"dir");
    EXPECT_EQ(U16(item.GetAttribute("absent", "fallback")), u"fallback");
    EXPECT_EQ(U16(item.GetCachedAttribute()), u"dir") << "GetAttribute leaves the cache alone";
    // "a" sorts before "type" and moves that entry from position 0 to 1, so a cache that
    // remembered a position would now yield "first". "z" adds an entry behind it.
    item.SetAttribute("a", "first");
    item.SetAttribute("z", "last");
    EXPECT_EQ(U16(item.GetCachedAttribute()), u"dir") << "insertion moves only pointers";

    // The earlier hit, "type", is still in the item, yet a failed lookup clears the cache, so a
    // caller who ignores the result gets an exception and not a stale value.
    EXPECT_FALSE(item.HasAttribute("size"));
    EXPECT_YEXCEPTION(item.GetCachedAttribute(), noCache, 0);
}

TEST(YXMLItemAttributes, RemovingDeletesTheNameUnderFoldedComparisonAndForgetsTheCache)
{
    YXMLItem item;
    item.SetAttribute("a", "1");
    item.SetAttribute("Maximized", "1");
    item.SetAttribute("z", "2");
    ASSERT_TRUE(item.HasAttribute("maximized"));
    EXPECT_TRUE(item.RemoveAttribute("MAXIMIZED"));
    // The first call removed the one entry of that name, so a second finds nothing and reports
    // false without throwing.
    EXPECT_FALSE(item.RemoveAttribute("maximized"));
    EXPECT_FALSE(item.HasAttribute("maximized"));
    EXPECT_THROW(item.GetCachedAttribute(), YException) << "no pointer to the deleted entry";
    ASSERT_EQ(item.GetAttributes().GetCount(), 2);
    EXPECT_EQ(U16(item.GetAttribute("a", "")), u"1");
    EXPECT_EQ(U16(item.GetAttribute("z", "")), u"2");

    // The name may be the stored one of the entry that goes.
    EXPECT_TRUE(item.RemoveAttribute(item.GetAttributes()[0]->name));
    EXPECT_EQ(item.GetAttributes().GetCount(), 1);
}

TEST(YXMLItemAttributes, RequiredAttributeNamesTheMissingOneAfterTranslation)
{
    YXMLItem item;
    item.SetAttribute("id", "7");
    EXPECT_EQ(U16(item.GetRequiredAttribute("ID")), u"7");
    EXPECT_YEXCEPTION(item.GetRequiredAttribute("filesize"),
                      u"Could not find required attribute (filesize).", 0);

    auto table = std::make_unique<YTranslationTable>();
    table->Add("Could not find required attribute ({0}).", "", "Attribut {0} fehlt.");
    // The table is handed over and applies beyond this item, so the test must take it out again
    // before it ends.
    YInstallTranslationTable(std::move(table));
    // The attribute name looks like a placeholder itself. It is put into the translated text as it
    // stands, which shows that inserted text is not scanned for further placeholders.
    EXPECT_YEXCEPTION(item.GetRequiredAttribute("{1}"), u"Attribut {1} fehlt.", 0);
    // Left installed, the translation would change the English message that other tests in the
    // same process compare with.
    YRemoveTranslationTable();
}

// ---------------------------------------------------------------- children

TEST(YXMLItemChildren, LookupsTakeTheFirstChildOfTheName)
{
    // "file" and "File" are equal when folded, so a lookup for either has two candidates, at 0 and
    // 2, and must settle on index 0 whatever letter case was asked for.
    auto root = Parent({"file", "dir", "File"});
    YXMLItem* first = root->GetChild(0);
    EXPECT_EQ(root->FindSubItem("FILE"), first);
    EXPECT_EQ(root->FindSubItem("link"), nullptr);
    EXPECT_EQ(root->GetRequiredSubItem("Dir"), root->GetChild(1));
    EXPECT_YEXCEPTION(root->GetRequiredSubItem("link"), u"Could not find required subitem (link).",
                      0);

    const std::u16string noCache = u"There is no subitem in the cache. Previous call to "
                                   u"HasSubItem probably did not succeed.";
    ASSERT_TRUE(root->HasSubItem("file"));
    EXPECT_EQ(root->GetCachedSubItem(), first);
    EXPECT_FALSE(root->HasSubItem("link"));
    EXPECT_YEXCEPTION(root->GetCachedSubItem(), noCache, 0);
}

TEST(YXMLItemChildren, GetOrCreateAppendsOneLevelDeeperAndLinked)
{
    YXMLItem root;
    // Chain returns the item at the requested depth, here 3, so a child created under it must be
    // at 4. Starting below the root shows that depth is derived from the parent.
    YXMLItem* deep = Chain(root, 3);
    deep->AddSubItem("existing");
    EXPECT_EQ(deep->GetDepth(), 3);

    YXMLItem* created = deep->GetOrCreateSubItem("updateinformation");
    EXPECT_EQ(created->GetDepth(), 4);
    EXPECT_EQ(deep->GetChildCount(), 2);
    EXPECT_EQ(deep->GetChild(1), created);
    EXPECT_EQ(created->GetPrevious(), deep->GetChild(0));
    EXPECT_EQ(deep->GetChild(0)->GetNext(), created);
    // The name differs from the created child's just in letter case, so that child is found and
    // the count stays 2.
    EXPECT_EQ(deep->GetOrCreateSubItem("UpdateInformation"), created);
    EXPECT_EQ(deep->GetChildCount(), 2);
    ExpectLinked(root);
}

TEST(YXMLItemChildren, FindWithAttributeComparesValuesWithoutCaseAndCachesPerChild)
{
    auto root = Parent({"file", "dir", "file", "file"});
    root->GetChild(0)->SetAttribute("name", "readme.txt");
    root->GetChild(1)->SetAttribute("name", "Setup.EXE");
    root->GetChild(2)->SetAttribute("name", "Setup.EXE");
    root->GetChild(3)->SetAttribute("name", "other");

    // Child 0 has the name but another value, child 1 the value but another name, and child 2 is
    // the first with both. The search stops there, so child 3 is not looked at.
    EXPECT_EQ(root->FindSubItemWithAttribute("FILE", "Name", "setup.exe"), root->GetChild(2));
    // The search looks the attribute up in each candidate before comparing its value, so a child
    // that had "name" with the wrong value still holds it in its cache.
    EXPECT_EQ(U16(root->GetChild(0)->GetCachedAttribute()), u"readme.txt");
    EXPECT_THROW(root->GetChild(1)->GetCachedAttribute(), YException) << "not a file: unexamined";
    EXPECT_THROW(root->GetChild(3)->GetCachedAttribute(), YException) << "after the hit";

    EXPECT_EQ(root->FindSubItemWithAttribute("file", "size", "1"), nullptr);
    EXPECT_THROW(root->GetChild(0)->GetCachedAttribute(), YException) << "a miss clears it";
}

TEST(YXMLItemChildren, CollectListsEachMatchBeforeItsDescendants)
{
    YXMLItem root;
    // The root bears the searched name as well, so it would be listed a second time if
    // CollectSubItems tested the item it is called on.
    root.name = "file";
    YXMLItem* outer = root.AddSubItem("dir")->AddSubItem("FILE");
    outer->SetAttribute("id", "outer");
    outer->AddSubItem("file")->SetAttribute("id", "inner");
    outer->GetChild(0)->AddSubItem("File")->SetAttribute("id", "innermost");
    root.AddSubItem("file")->SetAttribute("id", "last");

    YList<YXMLItem*> found;
    // An entry put in beforehand shows that the list is extended and not cleared. The root has no
    // "id", so the default below makes it appear as "root".
    found.Add(&root);
    root.CollectSubItems("file", found);
    std::vector<std::string> ids;
    for (YXMLItem* item : found)
        ids.push_back(Utf8(item->GetAttribute("id", "root")));
    EXPECT_EQ(ids, (std::vector<std::string>{"root", "outer", "inner", "innermost", "last"}))
        << "appended after what the list held; the item itself is not tested";
}

TEST(YXMLItemChildren, DeletingRepairsLinksAndClearsCachedHits)
{
    // The matches are at 0, 2 and 3. The last two are neighbours, so a loop that stepped over the
    // child following a deleted one would leave an "a" behind.
    auto root = Parent({"a", "b", "a", "a"});
    // Caches a child that the next call deletes; if the cache were kept, GetCachedSubItem would
    // return a dangling pointer.
    ASSERT_TRUE(root->HasSubItem("a"));
    root->DeleteSubItems("A");
    EXPECT_EQ(Describe(*root), "root(b)");
    EXPECT_EQ(root->GetChild(0)->GetPrevious(), nullptr);
    EXPECT_EQ(root->GetChild(0)->GetNext(), nullptr);
    EXPECT_THROW(root->GetCachedSubItem(), YException);

    auto three = Parent({"x", "y", "z"});
    ASSERT_TRUE(three->HasSubItem("y"));
    three->GetChild(1)->Remove();
    EXPECT_EQ(Describe(*three), "root(x z)");
    ExpectLinked(*three);
    EXPECT_THROW(three->GetCachedSubItem(), YException);

    three->DeleteChildren();
    EXPECT_EQ(three->GetChildCount(), 0);

    // Allocated with plain new because Remove deletes the item. A smart pointer or a local
    // variable would destroy it a second time.
    YXMLItem* loose = new YXMLItem;
    loose->AddSubItem("child");
    loose->Remove();  // without a parent it deletes itself; the sanitizer build sees any leak
}

TEST(YXMLItemChildren, DestroyingDeletesOnlyOwnedUserObjects)
{
    int deleted = 0;
    // Lives on the stack, so the tree must not delete it. It outlives the inner block and is
    // destroyed after the check, while the counter still exists.
    Probe borrowed(&deleted);
    {
        YXMLItem root;
        root.userData.Set(YObjectSlot::kOwned, new Probe(&deleted));
        root.AddSubItem("owned")->userData.Set(YObjectSlot::kOwned, new Probe(&deleted));
        root.AddSubItem("borrowed")->userData.Set(YObjectSlot::kBorrowed, &borrowed);
    }
    // Two owned probes are gone, one on the root and one on a child. The borrowed one is still
    // alive and would raise the count to 3 if the tree had deleted it.
    EXPECT_EQ(deleted, 2);
}

// ---------------------------------------------------------------- copies

TEST(YXMLItemCopies, AssignCopiesContentButKeepsPlaceAndUserData)
{
    YXMLItem source;
    source.name = "package";
    source.text = "body";
    source.SetAttribute("version", "2");
    source.AddSubItem("file")->AddSubItem("part")->SetAttribute("n", "1");
    source.AddSubItem("dir");

    int deleted = 0;  // outlives state, whose items delete the probe
    YXMLItem state;
    // The target sits two levels down, so the copy can be checked for keeping the target's own
    // parent and depth instead of taking over those of the source, which is a root.
    YXMLItem* target = Chain(state, 2);
    target->SetAttribute("old", "x");
    target->AddSubItem("old");
    target->userData.Set(YObjectSlot::kOwned, new Probe(&deleted));
    // Fills the cache with an attribute that Assign replaces, so the later GetCachedAttribute must
    // throw and not reach the old entry.
    ASSERT_TRUE(target->HasAttribute("old"));

    target->Assign(source);
    EXPECT_EQ(Describe(*target), "package{version=2}'body'(file(part{n=1}) dir)");
    EXPECT_EQ(target->GetDepth(), 2);
    EXPECT_EQ(target->parent, state.GetChild(0));
    EXPECT_EQ(deleted, 0);
    EXPECT_NE(target->userData.Get(), nullptr);
    EXPECT_THROW(target->GetCachedAttribute(), YException);
    ExpectLinked(state);
    EXPECT_EQ(Describe(source), "package{version=2}'body'(file(part{n=1}) dir)");
}

TEST(YXMLItemCopies, AssignFromAPartOfItselfCopiesBeforeDeleting)
{
    YXMLItem root;
    root.name = "root";
    YXMLItem* child = root.AddSubItem("child");
    child->SetAttribute("a", "1");
    child->AddSubItem("grandchild");
    // The source is inside the tree being replaced. Deleting the children first would destroy it
    // before it was read. The pointer child is invalid after this call, since the item it named is
    // gone.
    root.Assign(*child);
    EXPECT_EQ(Describe(root), "child{a=1}(grandchild)");
    ExpectLinked(root);
    root.Assign(root);
    EXPECT_EQ(Describe(root), "child{a=1}(grandchild)");
}

TEST(YXMLItemCopies, CopyChildrenAppendsAfterExistingChildren)
{
    YXMLItem source;
    source.AddSubItem("b")->AddSubItem("b1");
    source.AddSubItem("c");
    YXMLItem target;
    target.name = "t";
    target.AddSubItem("a");
    YXMLItem holder;
    // The last two arguments become the target's parent and depth. With 5 for the target, the
    // copied "b" is at 6 and its "b1" at 7, although they were at 1 and 2 in the source.
    target.CopyChildren(source, &holder, 5);
    EXPECT_EQ(Describe(target), "t(a b(b1) c)");
    EXPECT_EQ(target.parent, &holder);
    EXPECT_EQ(target.GetDepth(), 5);
    EXPECT_EQ(target.GetChild(1)->GetDepth(), 6);
    EXPECT_EQ(target.GetChild(1)->GetChild(0)->GetDepth(), 7);
    // The seam between the old child "a" and the first copied one must be linked in both
    // directions, like the links among the copies.
    EXPECT_EQ(target.GetChild(0)->GetNext(), target.GetChild(1));
    EXPECT_EQ(target.GetChild(1)->GetPrevious(), target.GetChild(0));
    EXPECT_EQ(target.GetChild(2)->GetPrevious(), target.GetChild(1));
    ExpectLinked(*target.GetChild(1));
}

TEST(YXMLItemCopies, TreesNestedTooDeepAreRefusedUnchanged)
{
    YXMLItem deep;
    // One level more than a copy accepts. The refusal must come before the target loses its name
    // or child, as the description checked below shows.
    Chain(deep, kYXMLMaxDepth + 1);
    YXMLItem target;
    target.name = "kept";
    target.AddSubItem("child");
    EXPECT_YEXCEPTION(target.Assign(deep), u"Invalid file contents.", 256);
    EXPECT_YEXCEPTION(target.CopyChildren(deep, nullptr, 0), u"Invalid file contents.", 256);
    EXPECT_EQ(Describe(target), "kept(child)");

    YXMLItem limit;
    Chain(limit, kYXMLMaxDepth);
    target.Assign(limit);
    EXPECT_EQ(target.GetChildCount(), 1);
}

TEST(YXMLItemCopies, DestroyingAVeryDeepTreeNeedsNoDeepStack)
{
    auto root = std::make_unique<YXMLItem>();
    // Chain can build past the limit that copies enforce, so the destructor has to cope with
    // depths that Assign would refuse.
    YXMLItem* last = Chain(*root, 200000);
    last->AddSubItem("leaf");
    root.reset();  // recursion this deep would overflow the stack
    // Getting here is the result: a stack overflow would end the process and not just fail an
    // expectation.
    SUCCEED();
}

// ---------------------------------------------------------------- iteration

TEST(YXMLItemIterator, VisitsChildrenOfOneNameOrPrefix)
{
    // "faces" begins with the searched name but is not equal to it, so Next must pass over it.
    // NextWithPrefix, tested below, accepts such names.
    auto root = Parent({"face", "size", "Face", "faces"});
    YXMLItemIterator faces(root.get(), "FACE");
    // The iterator starts before the first child, so Current has nothing to return until Next has
    // succeeded, and again after Next has returned null.
    EXPECT_THROW(faces.Current(), YException);
    std::vector<YXMLItem*> seen;
    while (YXMLItem* item = faces.Next()) {
        EXPECT_EQ(faces.Current(), item);
        seen.push_back(item);
    }
    EXPECT_EQ(seen, (std::vector<YXMLItem*>{root->GetChild(0), root->GetChild(2)}));
    EXPECT_YEXCEPTION(faces.Current(), u"XML item iterator has not been initialized.", 0);
    EXPECT_EQ(faces.Next(), nullptr) << "stays at the end";

    auto library = Parent({"resource", "res", "resources", "RESOURCE1", "data"});
    YXMLItemIterator resources(library.get(), "resource");
    std::vector<std::string> names;
    // "res" is shorter than the prefix and fails, while "RESOURCE1" matches because the prefix is
    // compared without regard to case.
    while (YXMLItem* item = resources.NextWithPrefix())
        names.push_back(Utf8(item->name));
    EXPECT_EQ(names, (std::vector<std::string>{"resource", "resources", "RESOURCE1"}));
}

TEST(YXMLTreeWalker, VisitsDescendantsInPreOrder)
{
    YXMLTreeWalker walker;
    EXPECT_EQ(walker.Next(), nullptr);
    EXPECT_YEXCEPTION(walker.Current(), u"XML item iterator has not been initialized.", 0);

    YXMLItem lonely;
    // Reset puts the walker on the root itself, so Current works at once. Next moves on from there
    // and therefore yields descendants but not the root.
    walker.Reset(&lonely);
    EXPECT_EQ(walker.Current(), &lonely);
    EXPECT_EQ(walker.Next(), nullptr);

    YXMLItem root;
    root.AddSubItem("only")->SetAttribute("a", "1");
    walker.Reset(&root);
    EXPECT_EQ(walker.Next(), root.GetChild(0));
    EXPECT_EQ(walker.Next(), nullptr);
    // At the end the walker stays put; it neither starts over nor climbs above the item given to
    // Reset.
    EXPECT_EQ(walker.Next(), nullptr);

    YXMLItem tree;
    YXMLItem* a = tree.AddSubItem("a");
    a->AddSubItem("a1")->AddSubItem("a11");
    a->AddSubItem("a2");
    tree.AddSubItem("b");
    // From "a11" the walker has to climb past "a1" to find the sibling "a2", and from "a2" past
    // "a" to find "b".
    walker.Reset(&tree);
    std::vector<std::string> order;
    while (YXMLItem* item = walker.Next())
        order.push_back(Utf8(item->name));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "a11", "a2", "b"}));
}
