// Tree control input through the headless backend: clicks on rows, check boxes and expand
// columns, double clicks, the keys, the wheel, and removals, each case a tree and a sequence of
// actions with the selection, open items, check states, top row and events that must result.
#include "controls/YScrollBar.h"
#include "lists/YTreeControlT.h"
#include "tests/lists/YTreeTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Drives a tree from a table of small text scripts and compares the outcome as text. The
// parameterised test builds the tree of a case, shows it, empties the event log and hands each
// action to Run, which turns item names and columns into mouse points through Find and At.
// Afterwards Text and Collect write the selection, open items and check states back in the table's
// own format. These helpers share the fixture's window and tree pointer, so the pointer must be
// set before they are called. The plain tests at the end build their own windows to look at focus,
// cursors and an exception.
struct Case {
    const char* name;
    // Parentheses hold children; a prefix changes one item: "-" starts it closed, "!" disables it,
    // "#" leaves it without a check box.
    const char* tree;
    uint8_t treeFlags;  // kShowRoot, kItemChecks
    // Height of the view in rows, which decides when a step scrolls. In the sample tree of nine
    // rows, End selects c3 at index 8, so with 4 rows the top becomes index 8 - 3 = 5, which is c.
    int rows;
    const char* actions;
    const char* selected;
    const char* open;     // items with children that are open, pre-order
    const char* checked;  // "text:state" of the items whose check state is not 0
    // First row in view at the end. Closing c while the sample tree is scrolled to its end leaves
    // six rows, so a view of 4 can start no lower than index 2, and a1 is expected.
    const char* top;
    // Logged in order of arrival: S for the selection, F for the top row, O(item) for opening or
    // closing, C(item) for a check. Order matters: Page Down gives "FS", while Down past the last
    // row in view ends in "SF".
    const char* events;
};

// Both flag sets carry kOwnsRoot because the test hands the tree a new root and never deletes it.
constexpr uint8_t kShown = YLazyTree::kShowRoot | YLazyTree::kOwnsRoot;
constexpr uint8_t kHidden = YLazyTree::kOwnsRoot;
constexpr uint8_t kChecks = YLazyTree::kItemChecks;
// The branches of kSampleTree in pre-order. Giving another sample item children means changing
// this string and the cases that spell out their open items.
constexpr const char* kAllOpen = "root a c";

// Actions, separated by spaces:
//   click:ITEM:COLUMN, dbl:ITEM:COLUMN  (COLUMN row, check or expand; ITEM "-" is below the rows)
//   key:CODE, wheel:DELTA, hidebar, select:ITEM (no event), remove:ITEM (with notification)
const Case kCases[] = {
    {"click on a row selects", kSampleTree, kShown, 4, "click:a2:row", "a2", kAllOpen, "", "root",
     "S"},
    {"click below the rows", "root(a)", kShown, 4, "click:-:row", "root", "root", "", "root", ""},
    {"click on a check box toggles, no selection", kSampleTree, kShown | kChecks, 4,
     "click:a:check", "root", kAllOpen, "a:1", "root", "C(a)"},
    {"check box without item checks is part of the row", kSampleTree, kShown, 4, "click:a:check",
     "a", kAllOpen, "", "root", "S"},
    {"disabled check box: consumed, nothing", "root(!a)", kShown | kChecks, 4, "click:a:check",
     "root", "root", "", "root", ""},
    {"check state 2 turns to 0", "root(a)", kShown | kChecks, 4, "set2:a click:a:check", "root",
     "root", "", "root", "C(a)"},
    {"expand column closes, selection stays", kSampleTree, kShown, 4, "click:a:expand", "root",
     "root c", "", "root", "O(a)"},
    {"double click on a leaf only selects", kSampleTree, kShown, 4, "dbl:a1:row", "a1", kAllOpen,
     "", "root", "S"},
    {"double click on a branch selects and closes", kSampleTree, kShown, 4, "dbl:a:row", "a",
     "root c", "", "root", "SO(a)"},
    {"double click on a check box acts twice", kSampleTree, kShown | kChecks, 4, "dbl:a:check",
     "root", kAllOpen, "", "root", "C(a)C(a)"},
    {"double click on an expand column acts twice", kSampleTree, kShown, 4, "dbl:a:expand", "root",
     kAllOpen, "", "root", "O(a)O(a)"},
    {"space with an active check box", kSampleTree, kShown | kChecks, 4, "key:32", "root", kAllOpen,
     "root:1", "root", "C(root)"},
    {"space without item checks opens and closes", kSampleTree, kShown, 4, "key:32", "root", "", "",
     "root", "O(root)"},
    {"space on an item without check box", "#root(a)", kShown | kChecks, 4, "key:32", "root", "",
     "", "root", "O(root)"},
    {"space on a disabled item: nothing", "!root(a)", kShown | kChecks, 4, "key:32", "root",
     "root", "", "root", ""},
    {"enter closes, then opens scrolling to the last child and back", kSampleTree, kShown, 4,
     "key:13 key:13", "root", kAllOpen, "", "root", "O(root)FFO(root)"},
    {"page down", kSampleTree, kShown, 4, "key:34", "b", kAllOpen, "", "a", "FS"},
    {"page down on the last item still notifies", kSampleTree, kShown, 4, "key:35 key:34", "c3",
     kAllOpen, "", "c", "SFS"},
    {"end then home", kSampleTree, kShown, 4, "key:35 key:36", "root", kAllOpen, "", "root",
     "SFSF"},
    {"up at the top, root hidden", kSampleTree, kHidden, 4, "key:38", "a", kAllOpen, "", "a", ""},
    {"page up at the top, root hidden", kSampleTree, kHidden, 4, "key:33", "a", kAllOpen, "", "a",
     "S"},
    {"down at the bottom", kSampleTree, kHidden, 4, "key:35 key:40", "c3", kAllOpen, "", "c", "SF"},
    {"up and down", kSampleTree, kShown, 4, "key:40 key:40 key:38", "a", kAllOpen, "", "root",
     "SSS"},
    {"down below the view scrolls", kSampleTree, kShown, 4, "key:40 key:40 key:40 key:40", "b",
     kAllOpen, "", "a", "SSSSF"},
    {"home and end on an empty hidden root", "root", kHidden, 4, "key:36 key:35 key:40 key:34",
     "-", "", "", "-", ""},
    {"wheel with the bar scrolls the view", kSampleTree, kShown, 4, "wheel:-120", "root", kAllOpen,
     "", "a", "F"},
    {"wheel without the bar moves the selection", kSampleTree, kShown, 4,
     "hidebar wheel:-240 wheel:-120 wheel:120 wheel:120 wheel:120", "root", kAllOpen, "", "root",
     "SSSS"},
    {"closing above the selection moves it silently", kSampleTree, kShown, 4,
     "click:a1:row click:a:expand", "a", "root c", "", "root", "SO(a)"},
    {"closing above a scrolled view", kSampleTree, kShown, 4, "key:35 select:c2 click:c:expand",
     "c", "root a", "", "a1", "SFO(c)"},
    {"closing the branch that holds the top row", "root(a,c(c1,c2,c3,c4,c5))", kShown, 4,
     "key:35 select:c key:13", "c", "root", "", "root", "SFO(c)"},
    {"opening near the bottom shows the last child", "root(a,b,-c(c1,c2))", kShown, 4,
     "click:c:expand", "root", "root c", "", "b", "FO(c)"},
    {"opening keeps the item in the top row", "root(a,b,c,-d(d1,d2,d3,d4,d5))", kShown, 4,
     "key:35 key:13", "d", "root d", "", "d", "SFFFO(d)"},
    {"removing the selection selects the row before", kSampleTree, kShown, 4, "select:c1 remove:c1",
     "c", kAllOpen, "", "root", "S"},
    {"removing an item whose branch holds the selection", kSampleTree, kShown, 4,
     "select:a2 remove:a", "root", "root c", "", "root", "S"},
    {"removing the ancestor of the top row", kSampleTree, kShown, 4, "key:35 remove:c", "b",
     "root a", "", "root", "SFS"},
    {"removing the root empties the tree", kSampleTree, kShown, 4, "remove:root key:40", "-", "",
     "", "-", "S"},
};

class YTreeInputTest : public testing::TestWithParam<Case> {
protected:
    // Items are addressed by their text, so a case needs distinct texts for the items its actions
    // name.
    YLazyTestItem* Find(const std::string& text)
    {
        return YTreeFind(tree->GetRoot(), text.c_str());
    }

    // The point in the tree of a column of an item's row.
    YPoint At(const std::string& item, const std::string& column)
    {
        const YRect client = tree->GetContentRect();
        const int h = tree->GetRowHeight();
        // One pixel above the bottom edge is free of rows only if the tree is shorter than the
        // view, as with "root(a)": two rows in a view of four.
        if (item == "-")
            return {client.left + 60, client.bottom - 1};
        YLazyTestItem* p = Find(item);
        const int index = tree->GetVisibleIndex(p);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The point is still computed after a failure.
        EXPECT_GE(index, 0) << item;
        // Aims at the middle of the row, counted from the top row in view: at index 3 and a row
        // height of 20, y is 3 * 20 + 10 = 70 below the content's top.
        const int y = client.top + index * h + h / 2;
        // The columns are found relative to the item's own x, so the offsets hold at any depth:
        // the expand column lies to the left, the check box starts at x. Without kItemChecks the
        // same "check" point falls on the row, which one case relies on.
        const int x = tree->GetItemX(p);
        if (column == "check")
            return {x + 2, y};
        if (column == "expand")
            return {x - 7, y};
        return {x + 40, y};
    }

    void Run(const std::string& action)
    {
        // Splits at the first colon, then the rest at the next: "click:a:check" gives click, a and
        // check; "key:34" leaves 34 in rest; "hidebar" has no colon and is all verb.
        const size_t colon = action.find(':');
        const std::string verb = action.substr(0, colon);
        std::string rest = colon == std::string::npos ? "" : action.substr(colon + 1);
        const std::string item = rest.substr(0, rest.find(':'));
        const std::string column =
            rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
        if (verb == "click" || verb == "dbl") {
            // Separates this click from one made by an earlier action, so that two click actions
            // in a row don't count as a double click.
            w.Wait();
            // Computed once for both clicks of a double click. On an expand column the first click
            // closes the branch, yet its own row stays put, so the second click meets the same
            // column.
            YPoint at = At(item, column);
            w.Click(tree, at.x, at.y);
            if (verb == "dbl")
                w.Click(tree, at.x, at.y);
        } else if (verb == "key") {
            w.Key(std::stoi(rest));
        } else if (verb == "wheel") {
            w.Wheel(tree, 40, 30, std::stoi(rest));
        } else if (verb == "hidebar") {
            // With the bar hidden, the wheel moves the selection instead of the view. The case
            // expects one row per wheel action whatever the delta: two down, two up, and a fifth
            // that finds the top and logs nothing.
            tree->GetScrollBar()->SetVisible(false);
        } else if (verb == "select") {
            tree->SetSelected(Find(item), false);
        } else if (verb == "remove") {
            tree->RemoveItem(Find(item), true);
            w.g.Pump();
        } else if (verb == "set2") {
            // Writes the state into the low two bits and leaves the other flags alone. The tree
            // isn't told, so the C(a) in that case comes from the click alone.
            Find(item)->flags = uint8_t((Find(item)->flags & ~3) | 2);
        } else {
            // Leaves Run only; Sequence carries on with the next action, but the test is already
            // marked as failed.
            FAIL() << "unknown action " << action;
        }
    }

    // A null item becomes "-", the table's way of writing that nothing is selected or displayed.
    std::string Text(YLazyTestItem* item) { return item ? YTreeAscii(item->GetText()) : "-"; }

    // Walks in pre-order, the order in which the table lists items, and appends to both strings as
    // it goes. The item must not be null; the caller checks the root.
    void Collect(YLazyTestItem* item, std::string& open, std::string& checked)
    {
        auto add = [](std::string& to, const std::string& text) {
            to += (to.empty() ? "" : " ") + text;
        };
        // The test for children keeps a leaf that carries kOpen out of the list.
        if (item->HasChildren() && (item->flags & YTreeItemFlags::kOpen))
            add(open, Text(item));
        if (item->flags & YTreeItemFlags::kCheckMask)
            add(checked, Text(item) + ":" + std::to_string(item->flags & 3));
        for (int i = 0; i < item->children.GetCount(); ++i)
            Collect(item->children[i], open, checked);
    }

    YTreeWindow w;
    // Null until Sequence places the tree; Find, At and Run use it unchecked.
    YLazyTree* tree = nullptr;
};

TEST_P(YTreeInputTest, Sequence)
{
    const Case& c = GetParam();
    tree = w.Place(new YLazyTree(w.window.get(), "tree"), c.rows);
    tree->SetTreeFlags(c.treeFlags);
    tree->SetRoot(new YLazyTestItem(YTreeBlueprint::Parse(c.tree)));
    YTreeEventLog<YLazyTestItem> events;
    events.Attach(tree);
    w.Show();
    // The selection starts on the first row, without an event.
    w.g.Pump();
    // Drops whatever building and first showing the tree have logged, so the expected events are
    // those of the actions alone.
    events.log.clear();
    std::istringstream actions(c.actions);
    for (std::string action; actions >> action;)
        Run(action);
    w.g.Pump();

    EXPECT_EQ(Text(tree->GetSelected()), c.selected);
    std::string open, checked;
    // After "remove:root" there is no tree to walk, and both strings stay empty as the case
    // expects.
    if (tree->GetRoot())
        Collect(tree->GetRoot(), open, checked);
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(Text(tree->GetFirstVisibleItem()), c.top);
    // Compares the whole log, so a missing, extra or reordered event fails the case.
    EXPECT_EQ(events.log, c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, YTreeInputTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "page
                             // down" becomes "page_down". Case names must still differ after this
                             // replacement. The cast is needed because isalnum is undefined for
                             // negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(YTreeInput, WithoutRootEverythingGoesToTheControl)
{
    YTreeWindow w;
    auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), 4);
    // Gives the focus somewhere to go when the tree leaves the key to the control.
    auto* other = new YControl(w.window.get(), "other");
    other->SetPosition(YPoint{200, 10});
    other->SetSize(40, 40);
    w.Show();
    w.Click(tree, 30, 10);
    EXPECT_EQ(w.window->GetFocusedControl(), tree);
    // Down is the tree's own key only when there is a tree to move in.
    w.Key(40);
    EXPECT_EQ(w.window->GetFocusedControl(), other);
}

TEST(YTreeInput, LeftAndRightReachTheControl)
{
    YTreeWindow w;
    auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), 4);
    tree->SetRoot(new YLazyTestItem(YTreeBlueprint::Parse(kSampleTree)));
    auto* other = new YControl(w.window.get(), "other");
    other->SetPosition(YPoint{200, 10});
    other->SetSize(40, 40);
    w.Show();
    w.Click(tree, 60, 10);
    ASSERT_EQ(w.window->GetFocusedControl(), tree);
    w.Key(39);
    EXPECT_EQ(w.window->GetFocusedControl(), other);
    // Without the pause the second click at this point could pair with the first, and a double
    // click on the root would close it.
    w.Wait();
    w.Click(tree, 60, 10);
    w.Key(37);
    EXPECT_NE(w.window->GetFocusedControl(), tree);
    EXPECT_EQ(tree->GetSelected(), tree->GetRoot());
    // Along with the unchanged selection, this shows that neither key acted on the items before
    // moving the focus.
    EXPECT_EQ(YTreeOrder(tree), "root a a1 a2 b c c1 c2 c3");
}

TEST(YTreeInput, CursorOnBoxesAndColumns)
{
    YTreeWindow w;
    auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), 4);
    // Added to the default flags; without item checks, x + 2 would be part of the row and not a
    // check box.
    tree->SetTreeFlags(uint8_t(tree->GetTreeFlags() | YLazyTree::kItemChecks));
    tree->SetRoot(new YLazyTestItem(YTreeBlueprint::Parse("root(a)")));
    w.Show();
    const YRect client = tree->GetContentRect();
    const int y = client.top + tree->GetRowHeight() / 2;
    const int x = tree->GetItemX(tree->GetRoot());
    for (int at : {x - 7, x + 2}) {
        // Starts at -1 so that a call that sets nothing can't pass for the link cursor.
        int cursor = -1;
        YCursor* custom = nullptr;
        tree->GetCursor(at, y, cursor, custom);
        EXPECT_EQ(cursor, int(YStdCursor::Link)) << at;
    }
    int cursor = -1;
    YCursor* custom = nullptr;
    tree->GetCursor(x + 60, y, cursor, custom);
    EXPECT_NE(cursor, int(YStdCursor::Link));
}

TEST(YTreeInput, ForeignItemIsRefusedWithTheTreeUnchanged)
{
    YTreeWindow w;
    auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), 4);
    tree->SetRoot(new YLazyTestItem(YTreeBlueprint::Parse(kSampleTree)));
    w.Show();
    YLazyTestItem other(YTreeBlueprint::Parse("x(y,z)"));
    // A child with a sibling, so that unlinking it before the refusal would show in the count or
    // in its next pointer.
    YLazyTestItem* y = other.GetChild(0);
    YLazyTestItem* c1 = YTreeFind(tree->GetRoot(), "c1");
    tree->SetSelected(c1, false);
    EXPECT_THROW(tree->RemoveItem(y, true), YException);
    EXPECT_EQ(other.children.GetCount(), 2);
    EXPECT_EQ(y->next, other.GetChild(1));
    EXPECT_EQ(tree->GetSelected(), c1);
    EXPECT_EQ(YTreeOrder(tree), "root a a1 a2 b c c1 c2 c3");
}

} // namespace
