// Seeded random trees of items that read their children lazily and drop them when closed, under
// random sequences of opening, closing, removing, selecting, scrolling, resizing, input and
// state round trips: the selection and the top row always stay items of the tree, and painting
// succeeds after every step.
#include "controls/YScrollBar.h"
#include "io/xml/YXMLItem.h"
#include "tests/lists/YTreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Runs random operations on random trees and compares the tree's own answers with a fresh walk
// after each step. RandomBlueprint makes the shape, Collect lists the items present, and the seed
// decides both the tree and the steps. The first test checks that reported pointers belong to the
// tree and that no item leaks; the second checks the row counters and the scroll bar. A step may
// delete items, so the lists of pointers are rebuilt before each step and never carried over.
std::shared_ptr<YTreeBlueprint> RandomBlueprint(std::mt19937& random, int depth)
{
    auto node = std::make_shared<YTreeBlueprint>();
    node->text = "n" + std::to_string(random() % 5);  // siblings may share texts
    // A node starts open and enabled; about one in three is closed here and one in six disabled
    // below.
    if (random() % 3 == 0)
        node->flags &= uint8_t(~YTreeItemFlags::kOpen);
    if (random() % 6 == 0)
        node->flags &= uint8_t(~YTreeItemFlags::kEnabled);
    // Ends the recursion. From depth 0 there are at most five levels of up to four children each,
    // 1 + 4 + 16 + 64 + 256 = 341 items; from depth 1 at most 85.
    const int children = depth >= 4 ? 0 : int(random() % 5);
    for (int i = 0; i < children; ++i)
        node->children.push_back(RandomBlueprint(random, depth + 1));
    return node;
}

// Reads the children list directly and so gathers the items that exist now, parents before
// children. The item must not be null.
void Collect(YLazyTestItem* item, std::vector<YLazyTestItem*>& items)
{
    items.push_back(item);
    for (int i = 0; i < item->children.GetCount(); ++i)
        Collect(item->children[i], items);
}

class YTreePropertyTest : public testing::TestWithParam<unsigned> {};

TEST_P(YTreePropertyTest, SelectionAndTopRowStayInTheTree)
{
    // The standard fixes this generator's output for a seed, and the remainders taken below keep
    // the draws independent of a library's distributions, so a failing seed can be run again.
    std::mt19937 random(GetParam());
    // Items are counted against this baseline, so any that exist outside this test don't matter.
    const int aliveBefore = YLazyTestItem::alive;
    {
        YTreeWindow w;
        auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), 5);
        uint8_t flags = YLazyTree::kOwnsRoot;
        if (random() % 2)
            flags |= YLazyTree::kShowRoot;
        if (random() % 2)
            flags |= YLazyTree::kItemChecks;
        tree->SetTreeFlags(flags);
        tree->SetRoot(new YLazyTestItem(RandomBlueprint(random, 0)));
        w.Show();
        // Loading may be drawn before any saving, so LoadState also meets this blank state, and
        // later one saved from a tree that has since lost items.
        YXMLItem saved;
        saved.name = "tree";

        for (int step = 0; step < 80; ++step) {
            std::vector<YLazyTestItem*> items;
            if (tree->GetRoot())
                Collect(tree->GetRoot(), items);
            // Null once the root has been removed. The calls below, apart from RemoveItem, then
            // run with a null item on an empty tree.
            YLazyTestItem* any = items.empty() ? nullptr : items[random() % items.size()];
            const int action = int(random() % 14);
            SCOPED_TRACE(testing::Message() << "step " << step << " action " << action);
            switch (action) {
            case 0:
                tree->ToggleOpen(any);
                break;
            case 1:
                tree->SetOpenPath(any, random() % 2 == 0);
                break;
            case 2:
                // The root is let through only one time in eight, since removing it leaves an
                // empty tree for all remaining steps.
                if (any && (any != tree->GetRoot() || random() % 8 == 0))
                    tree->RemoveItem(any, random() % 2 == 0);
                break;
            case 3:
                tree->SetSelected(any, random() % 2 == 0);
                break;
            case 4:
                tree->SetFirstVisibleItem(any);
                break;
            case 5:
                tree->EnsureVisible(any);
                break;
            case 6:
                // Placing the tree again resizes it to between 0 and 7 rows; sometimes the height
                // is then set to 0 to 11 directly, so views without room for rows are covered too.
                w.Place(tree, int(random() % 8));
                if (random() % 4 == 0)
                    tree->SetSize(150, int(random() % 12));
                break;
            case 7:
                tree->SaveState(saved);
                break;
            case 8:
                tree->LoadState(saved);
                break;
            case 9: {
                static const int keys[] = {13, 32, 33, 34, 35, 36, 38, 40};
                w.Key(keys[random() % 8]);
                break;
            }
            case 10: {
                const YRect client = tree->GetContentRect();
                w.Wait();
                w.Click(tree, client.left + int(random() % 80), client.top + int(random() % 120));
                // About a third of the time another click follows with no Wait in between.
                if (random() % 3 == 0)
                    w.Click(tree, client.left + 20, client.top + 10);
                break;
            }
            case 11:
                w.Wheel(tree, 30, 20, random() % 2 ? 120 : -240);
                break;
            case 12:
                tree->PageDown();
                tree->PageUp();
                break;
            case 13:
                tree->ToggleCheck(any);
                break;
            }
            w.g.Pump();
            // Forces a repaint even when the step changed nothing visible; the second Pump carries
            // it out.
            tree->Invalidate();
            w.g.Pump();

            // Asked first: filling in the top row may read a root's children again.
            YLazyTestItem* top = tree->GetFirstVisibleItem();
            YLazyTestItem* selected = tree->GetSelected();
            std::vector<YLazyTestItem*> now;
            if (tree->GetRoot())
                Collect(tree->GetRoot(), now);
            // Only addresses are compared, so a stale pointer is reported without being
            // dereferenced.
            const std::set<YLazyTestItem*> inTree(now.begin(), now.end());
            ASSERT_TRUE(!selected || inTree.count(selected));
            ASSERT_TRUE(!top || inTree.count(top));
            // Ties the live items to those reachable from the root: one dropped from the tree but
            // not deleted makes the left side larger. With no root, both must be 0.
            ASSERT_EQ(YLazyTestItem::alive - aliveBefore, int(now.size()));
        }
    }
    // Checked after the block has destroyed the window and the tree, so the root and all its items
    // must be gone too.
    EXPECT_EQ(YLazyTestItem::alive, aliveBefore);
}

// Page, line and wheel steps move the top row's index and keep the count without counting the
// tree again; after every step, opening, closing and removal they must agree with a full walk.
TEST_P(YTreePropertyTest, CountersAgreeWithAWalkAfterSteps)
{
    // The factor keeps these sequences apart from the first test's: seeds 1 to 40 become 7919 to
    // 316760.
    std::mt19937 random(GetParam() * 7919u);
    YTreeWindow w;
    auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), 4 + int(random() % 4));
    uint8_t flags = YLazyTree::kOwnsRoot;
    if (random() % 2)
        flags |= YLazyTree::kShowRoot;
    tree->SetTreeFlags(flags);
    tree->SetRoot(new YLazyTestItem(RandomBlueprint(random, 1)));
    w.Show();
    YScrollBar* bar = tree->GetScrollBar();
    for (int step = 0; step < 120; ++step) {
        std::vector<YLazyTestItem*> items;
        if (tree->GetRoot())
            Collect(tree->GetRoot(), items);
        YLazyTestItem* any = items.empty() ? nullptr : items[random() % items.size()];
        const int action = int(random() % 10);
        SCOPED_TRACE(testing::Message() << "step " << step << " action " << action);
        switch (action) {
        // Two of the ten actions page down and one pages up, so the view tends to move away from
        // the top.
        case 0:
        case 1:
            tree->PageDown();
            break;
        case 2:
            tree->PageUp();
            break;
        case 3: {
            static const int keys[] = {33, 34, 35, 36, 38, 40, 40, 38};
            w.Key(keys[random() % 8]);
            break;
        }
        case 4:
            w.Wheel(tree, 30, 20, random() % 2 ? 120 : -240);
            break;
        case 5:
            tree->EnsureVisible(any);
            break;
        case 6:
            tree->SetFirstVisibleItem(any);
            break;
        case 7:
            tree->ToggleOpen(any);
            break;
        case 8:
            // The root stays for the whole run, yet the walk can still be empty when the root is
            // hidden and has no children left.
            if (any && any != tree->GetRoot())
                tree->RemoveItem(any, false);
            break;
        case 9:
            tree->SetSelected(any, false);
            tree->EnsureVisible(tree->GetSelected());
            break;
        }
        w.g.Pump();
        YLazyTestItem* top = tree->GetFirstVisibleItem();
        // Recounts the displayed rows from scratch and notes the top row's index on the way; -1
        // means the top row wasn't met.
        int count = 0, topRow = -1;
        for (YLazyTestItem* p = tree->GetFirstItem(); p; p = tree->GetNextItem(p), ++count)
            if (p == top)
                topRow = count;
        ASSERT_EQ(tree->GetDisplayedCount(), count);
        // The bar's maximum is the last row's index: 8 for nine rows, and -1 when nothing is
        // displayed.
        ASSERT_EQ(bar->GetMaximum(), count - 1);
        // Nothing displayed: no top row to compare.
        if (topRow < 0)
            continue;
        ASSERT_EQ(tree->GetFirstVisibleIndex(), topRow);
        ASSERT_EQ(tree->GetItemRow(top), topRow);
        // Near the end fewer rows are left than fit: with 9 rows, the top at 6 and room for 5, 3
        // are in use; with the top at 2 all 5 are.
        ASSERT_EQ(tree->GetRowsInUse(), std::min(count - topRow, tree->GetVisibleRows()));
        ASSERT_EQ(bar->GetScrollPosition(), topRow);
        // A page step leaves the selection, when displayed, in view.
        if (action <= 2 && tree->GetSelected()) {
            // Negative when the selection isn't displayed, and then there is nothing to compare.
            // Otherwise, with the top at 3 and four visible rows, it must lie in 3 to 6.
            const int row = tree->GetItemRow(tree->GetSelected());
            if (row >= 0) {
                EXPECT_GE(row, topRow);
                EXPECT_LT(row, topRow + tree->GetVisibleRows());
            }
        }
    }
}

// The end of the range is excluded, so seeds 1 to 40 run, each through both tests.
INSTANTIATE_TEST_SUITE_P(Seeds, YTreePropertyTest, testing::Range(1u, 41u));

} // namespace
