// Saved tree state: open and check flags, the selection and the top row by item texts, compared
// as XML text, and loaded into rebuilt trees.
#include "lists/YTreeControl.h"
#include "tests/lists/YTreeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Make builds a tree of lazy items from a blueprint text, Saved and Load turn its state into text
// and back, and Flags reads the outcome from the items themselves. The event log is shared by all
// trees of a test, so a test that judges a single step pumps and clears the log first.
class YTreeStateTest : public testing::Test {
protected:
    YLazyTree* Make(const char* text, uint8_t flags, int rows = 4)
    {
        auto* tree = w.Place(new YLazyTree(w.window.get(), ""), rows);
        tree->SetTreeFlags(flags);
        tree->SetRoot(new YLazyTestItem(YTreeBlueprint::Parse(text)));
        events.Attach(tree);
        return tree;
    }
    YLazyTestItem* Find(YLazyTree* tree, const char* text)
    {
        return YTreeFind(tree->GetRoot(), text);
    }
    // The tree's own part of its saved state (the scroll bar keeps its own element).
    std::string Saved(YLazyTree* tree)
    {
        YXMLItem state;
        state.name = "tree";
        tree->SaveState(state);
        state.DeleteSubItems("VScrollBar");
        return YTreeXmlText(state);
    }
    // The parsed element is a temporary that is gone when the call returns; a test that looks at
    // the state afterwards has to hold it itself.
    void Load(YLazyTree* tree, const std::string& text) { tree->LoadState(*YTreeXml(text)); }
    // Items with a set open flag and those with a check state, pre-order over loaded items.
    std::string Flags(YLazyTestItem* item)
    {
        // Walks the children list directly instead of calling GetChild, which would fill closed
        // items and so change what is being looked at. An open root with a child b in check state
        // 2 gives " +root b=2".
        std::string out;
        if (item->flags & YTreeItemFlags::kOpen)
            out += " +" + YTreeAscii(item->GetText());
        if (item->flags & 3)
            out += " " + YTreeAscii(item->GetText()) + "=" + std::to_string(item->flags & 3);
        for (int i = 0; i < item->children.GetCount(); ++i)
            out += Flags(item->children[i]);
        return out;
    }

    static constexpr uint8_t kChecks = YLazyTree::kItemChecks | YLazyTree::kShowRoot |
                                       YLazyTree::kOwnsRoot;
    static constexpr uint8_t kPlain = YLazyTree::kShowRoot | YLazyTree::kOwnsRoot;
    // Without kShowRoot the root has no row, so the first row is its first child.
    static constexpr uint8_t kHiddenChecks = YLazyTree::kItemChecks | YLazyTree::kOwnsRoot;

    YTreeWindow w;
    YTreeEventLog<YLazyTestItem> events;
};

// Saves a tree, loads the text into a second tree whose flags differ, and saves that one again.
// The a1 item is put in check state 2 and b1 in state 1, yet both are written as check="1", so the
// text does not tell the two states apart.
TEST_F(YTreeStateTest, RoundTripsAsText)
{
    struct Case {
        const char* name;
        uint8_t flags;
        const char* saved;
    } cases[] = {
        {"item checks: checked items in closed branches are kept", kChecks,
         R"(<tree open="1"><selected><item id="a"/><item id="a2"/></selected>)"
         R"(<firstvisible><item id="a"/></firstvisible>)"
         R"(<item id="a" open="1"><item check="1" id="a1"/></item>)"
         R"(<item id="b"><item check="1" id="b1"/></item></tree>)"},
        {"no item checks: nothing below a closed item, no checks", kPlain,
         R"(<tree open="1"><selected><item id="a"/><item id="a2"/></selected>)"
         R"(<firstvisible><item id="a"/></firstvisible><item id="a" open="1"/></tree>)"},
        {"hidden root saved open", kHiddenChecks,
         R"(<tree open="1"><selected><item id="a"/><item id="a2"/></selected>)"
         R"(<firstvisible><item id="a"/></firstvisible>)"
         R"(<item id="a" open="1"><item check="1" id="a1"/></item>)"
         R"(<item id="b"><item check="1" id="b1"/></item></tree>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YLazyTree* tree = Make("root(a(-a1,-a2),-b(-b1),-c)", c.flags, 3);
        w.Show();
        Find(tree, "a1")->flags |= 2;
        // GetChild fills b whatever its open flag says, so b1 exists and can be checked while b
        // stays closed.
        tree->GetRoot()->GetChild(1)->GetChild(0)->flags |= 1;  // b1, inside the closed b
        // A hidden root is closed by hand here; the text must still say open="1", and the flag
        // must be set again once the state has been saved.
        if (!(c.flags & YLazyTree::kShowRoot))
            tree->GetRoot()->flags &= uint8_t(~YTreeItemFlags::kOpen);
        tree->SetSelected(Find(tree, "a2"), false);
        tree->SetFirstVisibleItem(Find(tree, "a"));
        // Fill counts each item it reads, even one without children, so asking a closed a1 or c
        // for its children while saving would raise this number. The count is taken after b was
        // filled by the test itself.
        const int fills = YLazyTestItem::fills;
        const std::string saved = Saved(tree);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(YLazyTestItem::fills, fills) << "saving read closed items";
        EXPECT_TRUE(tree->GetRoot()->flags & YTreeItemFlags::kOpen);

        // A rebuilt tree, everything open and nothing checked, takes the state back.
        YLazyTree* rebuilt = Make("root(a(a1,a2),b(b1),c)", c.flags, 3);
        // Delivers what building the tree raised, so that the log cleared next holds just the
        // events of loading.
        w.g.Pump();
        events.log.clear();
        Load(rebuilt, saved);
        w.g.Pump();
        // One selection event is all that loading raises: the changed open flags, checks and top
        // row are not announced.
        EXPECT_EQ(events.log, "S");
        EXPECT_EQ(rebuilt->GetSelected(), Find(rebuilt, "a2"));
        EXPECT_EQ(rebuilt->GetFirstVisibleItem(), Find(rebuilt, "a"));
        EXPECT_EQ(Saved(rebuilt), saved);
        delete tree;
        delete rebuilt;
    }
}

// Each state is loaded into a fresh tree and judged by flags, selection and top row. The number
// cases show that low bits decide: open 256 reads as closed but 257 as open, and check 6 gives 6 &
// 3 = 2. In the path case "A" finds a, "a1" is found below it, and "none" ends the walk, so a1 is
// selected although its child deep is named next.
TEST_F(YTreeStateTest, LoadingReadsWhatTheTextsSay)
{
    struct Case {
        const char* name;
        const char* tree;
        uint8_t flags;
        const char* state;
        const char* result;  // open flags and checks after loading
        const char* selected;  // empty: none
        // Text of the top row. With three rows, root, a and b all fit in the path case, so asking
        // for b as the top row still leaves root there.
        const char* top;
    } cases[] = {
        {"unmentioned items end closed and unchecked", "root(a(a1),b)", kChecks,
         R"(<tree open="1"/>)", " +root", "", "root"},
        {"open 256 and text read closed; check masked to 3", "root(a(a1),b(b1),c(c1))", kChecks,
         R"(<tree open="1"><item id="a" open="256"/><item id="b" open="x" check="6"/>)"
         R"(<item id="c" open="257"/></tree>)",
         " +root b=2 +c", "", "root"},
        {"without item checks no check is read", "root(a,b)", kPlain,
         R"(<tree open="1"><item id="a" check="1"/></tree>)", " +root", "", "root"},
        {"identical text first", "root(Data,data)", kChecks,
         R"(<tree open="1"><item id="data" check="1"/></tree>)", " +root data=1", "", "root"},
        {"folded text when none is identical", "root(Data,data)", kChecks,
         R"(<tree open="1"><item id="DÁTA" check="1"/></tree>)", " +root Data=1", "", "root"},
        {"same text twice: the first gets the state", "root(x(-p),x(-q))", kChecks,
         R"(<tree open="1"><item id="x" open="1"/></tree>)", " +root +x", "", "root"},
        {"paths by text, folded, stopping at the first unknown", "root(a(a1(deep)),b)", kChecks,
         R"(<tree open="1"><selected><item id="A"/><item id="a1"/><item id="none"/>)"
         R"(<item id="deep"/></selected><firstvisible><item id="b"/></firstvisible></tree>)",
         " +root", "a1", "root"},
        {"a top row path yielding the hidden root keeps the first row", "root(a,b)", kHiddenChecks,
         R"(<tree open="1"><firstvisible/></tree>)", " +root", "", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YLazyTree* tree = Make(c.tree, c.flags, 3);
        w.Show();
        Load(tree, c.state);
        EXPECT_EQ(Flags(tree->GetRoot()), c.result);
        YLazyTestItem* selected = tree->GetSelected();
        EXPECT_EQ(selected ? YTreeAscii(selected->GetText()) : "", c.selected);
        tree->Refresh();
        EXPECT_EQ(YTreeAscii(tree->GetFirstVisibleItem()->GetText()), c.top);
        delete tree;
    }
}

// A state without a selection leaves the tree without one, raises no event and is not written
// to; an empty selection path (the root was selected when it was saved) selects the root.
TEST_F(YTreeStateTest, StateWithoutSelectionSelectsNothingAndStaysAsItWas)
{
    YLazyTree* tree = Make("root(a,b)", kPlain);
    w.Show();
    // Gives the tree a selection that loading must take away; its own event is pumped and cleared
    // before the load.
    tree->SetSelected(Find(tree, "b"), false);
    w.g.Pump();
    events.log.clear();
    // Has to be in the exact form the writer produces, because the state is written out again
    // below and compared with it as text.
    const std::string text = R"(<tree open="1"><item id="a" open="1"/></tree>)";
    auto state = YTreeXml(text);
    tree->LoadState(*state);
    w.g.Pump();
    EXPECT_EQ(tree->GetSelected(), nullptr);
    EXPECT_EQ(events.log, "");
    EXPECT_EQ(YTreeXmlText(*state), text) << "the state read is not changed";

    // Paths leave out the root, so a selected root and a root in the top row are both saved as
    // empty elements.
    tree->SetSelected(tree->GetRoot(), false);
    EXPECT_EQ(Saved(tree),
              R"(<tree open="1"><selected/><firstvisible/><item id="a" open="1"/></tree>)");
    // Moves the selection off the root; otherwise loading the empty path would change nothing and
    // there would be no event to expect.
    tree->SetSelected(Find(tree, "a"), false);
    w.g.Pump();
    events.log.clear();
    Load(tree, R"(<tree open="1"><selected/></tree>)");
    w.g.Pump();
    EXPECT_EQ(tree->GetSelected(), tree->GetRoot());
    EXPECT_EQ(events.log, "S");
}

// With no root there is nothing to follow the saved path through, so the selection stays null and
// no event is raised.
TEST_F(YTreeStateTest, LoadingIntoATreeWithoutRoot)
{
    auto* tree = w.Place(new YLazyTree(w.window.get(), ""), 4);
    events.Attach(tree);
    w.Show();
    auto state = YTreeXml(R"(<tree open="1"><selected><item id="a"/></selected></tree>)");
    tree->LoadState(*state);
    w.g.Pump();
    EXPECT_EQ(tree->GetSelected(), nullptr);
    EXPECT_EQ(events.log, "");
}

TEST_F(YTreeStateTest, XmlTreeRoundTrip)
{
    auto* tree = w.Place(new YTreeControl(w.window.get(), "xml"), 4);
    tree->LoadFromXml(*YTreeXml(R"(<treecontrol itemchecks="1">
        <item text="Root"><item text="Ä" check="1"><item text="x" open="0"/></item>
        <item text="b" open="0"><item text="y" check="2"/></item></item></treecontrol>)"));
    w.Show();
    // The y item lies inside the closed b. It can be selected there, and its path b, y is saved in
    // full.
    tree->SetSelected(YTreeFind(tree->GetRoot(), "y"), false);
    YXMLItem state;
    state.name = "tree";
    tree->SaveState(state);
    state.DeleteSubItems("VScrollBar");
    const std::string saved = YTreeXmlText(state);
    // The closed, unchecked x has nothing to record and is left out, while b is written as the
    // parent of the checked y. State 2 of y is saved as 1 here too.
    EXPECT_EQ(saved, R"(<tree open="1"><selected><item id="b"/><item id="y"/></selected>)"
                     R"(<firstvisible/><item check="1" id="Ä" open="1"/>)"
                     R"(<item id="b"><item check="1" id="y" open="1"/></item></tree>)");
}

} // namespace
