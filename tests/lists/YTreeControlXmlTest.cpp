// The XML tree control: items, their flags and the selection from the description, through the
// interface loader and on screen.
#include "lists/YTreeControl.h"
#include "tests/lists/YTreeTestSupport.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

namespace {

// Trees are built from XML descriptions, with the event log connected before the description is
// read.
class YTreeControlXmlTest : public testing::Test {
protected:
    // A tree of rows whole rows from the description, shown.
    YTreeControl* Load(const std::string& description, int rows = 6)
    {
        auto* tree = w.Place(new YTreeControl(w.window.get(), "tree"), rows);
        // Attached before LoadFromXml so that an event raised by loading would reach the log;
        // tests that expect an empty log depend on this order.
        events.Attach(tree);
        tree->LoadFromXml(*YTreeXml(description));
        w.Show();
        w.g.Pump();
        return tree;
    }
    YTreeControlItem* Find(YTreeControl* tree, const char* text)
    {
        return YTreeFind(tree->GetRoot(), text);
    }
    // Presses at an item's check box.
    void ClickCheck(YTreeControl* tree, YTreeControlItem* item)
    {
        const YRect client = tree->GetContentRect();
        const int index = tree->GetVisibleIndex(item);
        // A failed assertion here leaves just this helper, and the test itself goes on.
        ASSERT_GE(index, 0);
        // Without the pause, two presses in a row could count as a double click.
        w.Wait();
        // Aims 2 pixels into the item and at the middle of its row: index 3 is pressed three and a
        // half row heights below the top of the content.
        w.Click(tree, tree->GetItemX(item) + 2,
                client.top + index * tree->GetRowHeight() + tree->GetRowHeight() / 2);
    }

    YTreeWindow w;
    YTreeEventLog<YTreeControlItem> events;
};

// A description without items still makes a root with empty text. Shown, it takes one row; hidden,
// it leaves the tree with no rows and no first item.
TEST_F(YTreeControlXmlTest, WithoutItemsTheRootIsEmpty)
{
    YTreeControl* shown = Load(R"(<treecontrol/>)");
    ASSERT_NE(shown->GetRoot(), nullptr);
    EXPECT_TRUE(shown->GetRoot()->GetText().IsEmpty());
    EXPECT_EQ(shown->GetDisplayedCount(), 1);
    EXPECT_EQ(shown->GetFirstItem(), shown->GetRoot());

    YTreeControl* hidden = Load(R"(<treecontrol showroot="0"/>)");
    EXPECT_EQ(hidden->GetFirstItem(), nullptr);
    EXPECT_EQ(hidden->GetDisplayedCount(), 0);
}

// The expected flags are made of 0x10 for open, 0x20 for a check box, 0x04 for enabled and the
// check state in the low two bits. A plain item is 0x34; "closed" lacks 0x10, "nobox" lacks 0x20,
// and "off" lacks 0x04 but has check 1, giving 0x31. Check 7 is cut to 3, giving 0x37.
TEST_F(YTreeControlXmlTest, ItemAttributesGiveTheFlags)
{
    YTreeControl* tree = Load(R"(<treecontrol itemchecks="1">
        <item text="root">
          <item text="closed" open="0"><item text="inside"/></item>
          <item text="nobox" hascheckbox="0"/>
          <item text="grey" check="2"/>
          <item text="three" check="7"/>
          <item text="off" enabled="0" check="1"/>
          <item text="plain"/>
        </item></treecontrol>)",
                              8);
    EXPECT_EQ(YTreeOrder(tree), "root closed nobox grey three off plain");
    struct Case {
        const char* text;
        uint8_t flags;
    } cases[] = {
        {"root", 0x34},  {"closed", 0x24}, {"inside", 0x34}, {"nobox", 0x14},
        {"grey", 0x36},  {"three", 0x37},  {"off", 0x31},    {"plain", 0x34},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(tree, c.text)->flags, c.flags) << c.text;
    // The item is built and linked although its parent is closed, so its depth can be read without
    // opening anything.
    EXPECT_EQ(Find(tree, "inside")->depth, 2);
    EXPECT_EQ(Find(tree, "nobox")->previous, Find(tree, "closed"));
    EXPECT_EQ(Find(tree, "nobox")->next, Find(tree, "grey"));

    // A click turns state 2 to 0; a disabled item's box takes the click and changes nothing, yet
    // the item can still be selected and a box without the flag is just part of the row.
    ClickCheck(tree, Find(tree, "grey"));
    ClickCheck(tree, Find(tree, "off"));
    ClickCheck(tree, Find(tree, "nobox"));
    w.g.Pump();
    EXPECT_EQ(Find(tree, "grey")->flags & 3, 0);
    EXPECT_EQ(Find(tree, "off")->flags & 3, 1);
    EXPECT_EQ(tree->GetSelected(), Find(tree, "nobox"));
    // The single S belongs to the click on nobox: a press on the boxes of grey and off does not
    // move the selection.
    EXPECT_EQ(events.log, "C(grey)S");
    tree->SetSelected(Find(tree, "off"), true);
    tree->ToggleOpen(Find(tree, "closed"));
    EXPECT_EQ(YTreeOrder(tree), "root closed inside nobox grey three off plain");
}

// Items are read parents first, so the marked ones come in the order root, a, a1, b, and b is the
// last to be selected.
TEST_F(YTreeControlXmlTest, TheLastSelectedItemWinsWithoutEvent)
{
    YTreeControl* tree = Load(R"(<treecontrol>
        <item text="root" selected="1">
          <item text="a" selected="1"><item text="a1" selected="1"/></item>
          <item text="b" selected="1"/>
          <item text="c"/>
        </item></treecontrol>)");
    EXPECT_EQ(tree->GetSelected(), Find(tree, "b"));
    EXPECT_EQ(events.log, "");
}

TEST_F(YTreeControlXmlTest, IconOnlyItemsAreLeftOutOfPaths)
{
    YTreeControl* tree = Load(R"(<treecontrol>
        <item text="root"><item icon="directory"><item text="leaf"/></item></item></treecontrol>)");
    YTreeControlItem* icon = tree->GetRoot()->GetChild(0);
    EXPECT_TRUE(icon->GetText().IsEmpty());
    // The path runs through the icon item, which has no text to be named by, so leaf is the one
    // entry saved.
    tree->SetSelected(Find(tree, "leaf"), false);
    YXMLItem state;
    state.name = "tree";
    tree->SaveState(state);
    EXPECT_EQ(YTreeXmlText(*state.FindSubItem("selected")),
              R"(<selected><item id="leaf"/></selected>)");
    // Nor is it saved as an item of its own.
    EXPECT_EQ(state.FindSubItem("item"), nullptr);
}

TEST_F(YTreeControlXmlTest, LoaderMakesTheElementAndLoadingAgainRebuilds)
{
    // The element has to be registered before CreateChildren runs, or the loader has no control to
    // make for it.
    YRegisterTreeControl();
    auto description = YTreeXml(R"(<window>
        <treecontrol id="fromxml" showroot="0" itemchecks="1" minvisiblerows="3">
          <item text="r"><item text="x"/><item text="y" selected="1"/></item>
        </treecontrol></window>)");
    YControl::YXmlLoader::Get().CreateChildren(w.window.get(), *description, false);
    auto* tree = dynamic_cast<YTreeControl*>(YHeadlessFixture::Find(w.window.get(), "fromxml"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetControlType(), YControlType::TreeControl);
    // The showroot="0" attribute shows up as the missing kShowRoot flag.
    EXPECT_EQ(tree->GetTreeFlags(), YTreeControl::kItemChecks | YTreeControl::kOwnsRoot);
    EXPECT_EQ(YTreeOrder(tree), "x y");
    EXPECT_EQ(YTreeAscii(tree->GetSelected()->GetText()), "y");
    int width = -1, height = -1;
    tree->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 0);
    // Three rows come from minvisiblerows; no width is asked for.
    EXPECT_EQ(height, 3 * tree->GetRowHeight());

    // The second description does not mention showroot and the root stays hidden, so a root
    // without children leaves no rows. The former selection went with the old items.
    tree->LoadFromXml(*YTreeXml(R"(<treecontrol><item text="new"/></treecontrol>)"));
    EXPECT_EQ(YTreeOrder(tree), "");
    EXPECT_EQ(YTreeAscii(tree->GetRoot()->GetText()), "new");
    EXPECT_EQ(tree->GetSelected(), nullptr);

    YXMLItem help;
    tree->WriteHelp(help);
    EXPECT_EQ(help.GetAttribute("controlname", ""), YString("Tree-control"));
    // Pins the number of help entries and the place of the Enter entry, so adding or moving a help
    // line means changing this test.
    EXPECT_EQ(help.GetChildCount(), 5);
    EXPECT_EQ(help.GetChild(2)->text, YString("<control>Enter</control> opens/closes selected item."));
    EXPECT_TRUE(tree->HasHelpContent());
}

} // namespace
