// Tree control: display order, row geometry, hit columns, the layout pass, scrolling and the
// lines and boxes handed to the style, on small trees with the root shown and hidden.
#include "controls/YScrollBar.h"
#include "io/xml/YXMLItem.h"
#include "lists/YTreeControl.h"
#include "lists/YTreeControlTImpl.h"
#include "tests/lists/YTreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Compiles every member of the tree template for the test item, including those no test calls. It
// has to stand outside the unnamed namespace, because an explicit instantiation must be in a
// namespace that encloses the template.
template class YTreeControlT<YLazyTestItem>;

namespace {

// Fixture that builds trees from a short text: a name is followed by its children in brackets, and
// a leading minus marks an item that is closed. The window in w hosts the trees and gives them a
// height counted in rows.
class YTreeGeometryTest : public testing::Test {
protected:
    // The root is shown by default, so only the hidden case touches the flags, and it does so
    // before there are any items. The tree becomes a child of the test window; tests that build
    // one per round delete it before the next.
    YLazyTree* MakeTree(const char* text, bool showRoot, int rows)
    {
        auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), rows);
        if (!showRoot)
            tree->SetTreeFlags(uint8_t(tree->GetTreeFlags() & ~YLazyTree::kShowRoot));
        tree->SetRoot(new YLazyTestItem(YTreeBlueprint::Parse(text)));
        return tree;
    }
    YLazyTestItem* Find(YLazyTree* tree, const char* text) { return YTreeFind(tree->GetRoot(), text); }

    YTreeWindow w;
};

TEST_F(YTreeGeometryTest, DisplayOrderWithRootShownAndHidden)
{
    // A closed item is listed but its children are not. In the fourth tree a1 is closed, so x is
    // missing, while a2 is open and y follows it.
    struct Case {
        const char* tree;
        bool showRoot;
        const char* order;
    } cases[] = {
        {kSampleTree, true, "root a a1 a2 b c c1 c2 c3"},
        {kSampleTree, false, "a a1 a2 b c c1 c2 c3"},
        {"root(-a(a1,a2),b,-c(c1))", true, "root a b c"},
        {"root(a(-a1(x),a2(y)),b)", false, "a a1 a2 y b"},
        {"-root(a,b)", true, "root"},
        {"-root(a,b)", false, "a b"},  // a hidden root's children are the top level
        {"root", false, ""},
        {"root", true, "root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + (c.showRoot ? " shown" : " hidden"));
        YLazyTree* tree = MakeTree(c.tree, c.showRoot, 4);
        EXPECT_EQ(YTreeOrder(tree), c.order);
        // Walking back visits the same items in reverse and never reaches a hidden root.
        std::vector<YLazyTestItem*> forward;
        // The walk from GetFirstItem through GetNextItem gives the reference order for all the
        // checks below.
        for (YLazyTestItem* p = tree->GetFirstItem(); p; p = tree->GetNextItem(p))
            forward.push_back(p);
        std::vector<YLazyTestItem*> backward;
        // Starts from the last item and inserts at the front, so the backward walk ends up in
        // forward order and the lists compare directly. With nothing displayed it starts at null
        // and both lists stay empty.
        for (YLazyTestItem* p = forward.empty() ? nullptr : forward.back(); p;
             p = tree->GetPreviousItem(p))
            backward.insert(backward.begin(), p);
        EXPECT_EQ(forward, backward);
        // Item to row and row to item must be exact inverses, counting from 0 at the first
        // displayed item.
        for (size_t i = 0; i < forward.size(); ++i) {
            EXPECT_EQ(tree->GetItemRow(forward[i]), int(i));
            EXPECT_EQ(tree->GetItemAtRow(int(i)), forward[i]);
        }
        // One past the last row and the row before the first both give null; a hidden root, in
        // turn, has row -1.
        EXPECT_EQ(tree->GetItemAtRow(int(forward.size())), nullptr);
        EXPECT_EQ(tree->GetItemAtRow(-1), nullptr);
        EXPECT_EQ(tree->GetLastItem(), forward.empty() ? nullptr : forward.back());
        if (!c.showRoot) {
            EXPECT_EQ(tree->GetItemRow(tree->GetRoot()), -1);
        }
        delete tree;
    }
}

TEST_F(YTreeGeometryTest, TreeWithoutRoot)
{
    auto* tree = w.Place(new YLazyTree(w.window.get(), "tree"), 4);
    // The layout runs here without a root, and every lookup below, by row, by height or by point,
    // has to answer null.
    w.Show();
    EXPECT_EQ(tree->GetFirstItem(), nullptr);
    EXPECT_EQ(tree->GetLastItem(), nullptr);
    EXPECT_EQ(tree->GetFirstVisibleItem(), nullptr);
    EXPECT_EQ(tree->GetItemAtRow(0), nullptr);
    EXPECT_EQ(tree->GetItemAt(5), nullptr);
    EXPECT_EQ(tree->HitExpandBox({10, 5}), nullptr);
    // Only the control's own state: no paths, no items.
    YXMLItem state;
    tree->SaveState(state);
    EXPECT_EQ(state.FindSubItem("selected"), nullptr);
    EXPECT_EQ(state.FindSubItem("firstvisible"), nullptr);
    EXPECT_EQ(state.FindSubItem("item"), nullptr);
}

TEST_F(YTreeGeometryTest, RowsAndHitColumns)
{
    for (bool showRoot : {true, false}) {
        SCOPED_TRACE(showRoot ? "shown" : "hidden");
        YLazyTree* tree = MakeTree(kSampleTree, showRoot, 4);
        tree->SetTreeFlags(uint8_t(tree->GetTreeFlags() | YLazyTree::kItemChecks));
        w.Show();
        const YRect client = tree->GetContentRect();
        const int h = tree->GetRowHeight();
        YLazyTestItem* a = Find(tree, "a");
        YLazyTestItem* b = Find(tree, "b");
        // Level on screen: depth + 1 with the root shown, the depth with it hidden.
        const int xa = client.left + 2 + 14 * (showRoot ? 2 : 1);
        // Item a is one level below the root. With the root shown it is on level 2, at client.left
        // + 30; with the root hidden it is on level 1, at client.left + 16. Each deeper level adds
        // 14.
        EXPECT_EQ(tree->GetItemX(a), xa);
        EXPECT_EQ(tree->GetItemX(Find(tree, "a1")), xa + 14);

        // The visible index counts from the top row of the view: 1 for a below a shown root, 0
        // when the root is hidden.
        const int rowA = tree->GetVisibleIndex(a);
        ASSERT_GE(rowA, 0);
        YRect rect;
        EXPECT_EQ(tree->GetItemRect(a, rect), rowA);
        // The right and bottom edges belong to the rectangle, hence the h - 1. A row covers the
        // full width of the client area however deep its item is indented.
        EXPECT_EQ(rect, (YRect{client.left, client.top + rowA * h, client.right,
                               client.top + rowA * h + h - 1}));
        // Any y inside the row counts.
        EXPECT_EQ(tree->GetItemAt(rect.top), a);
        EXPECT_EQ(tree->GetItemAt(rect.bottom), a);
        EXPECT_NE(tree->GetItemAt(rect.bottom + 1), a);

        // The right edge is inclusive, so the width needs the + 1.
        const int c = tree->GetCheckBoxRect(a, 0).right - tree->GetCheckBoxRect(a, 0).left + 1;
        // The expand column runs from xa - 14 to xa and the check column from xa to xa + c, both
        // ends included. They share the pixel at xa, where both tests hit, so code asking for both
        // has to decide which goes first.
        struct Hit {
            int x;
            bool expand;
            bool check;
        } hits[] = {
            {xa - 15, false, false}, {xa - 14, true, false}, {xa - 1, true, false},
            {xa, true, true},        {xa + c, false, true},  {xa + c + 1, false, false},
        };
        for (const Hit& hit : hits) {
            SCOPED_TRACE(hit.x - xa);
            // The two tests use different heights within the row, near its top and on its last
            // line, because only x decides between the columns.
            EXPECT_EQ(tree->HitExpandBox({hit.x, rect.top + 1}), hit.expand ? a : nullptr);
            EXPECT_EQ(tree->HitCheckBox({hit.x, rect.bottom}), hit.check ? a : nullptr);
        }
        // b has no children: no expand column; without its check-box flag, no check box.
        YRect rectB;
        ASSERT_GE(tree->GetItemRect(b, rectB), 0);
        // This x lies in the middle of the expand column, where a was hit above, so only the lack
        // of children can make it miss.
        EXPECT_EQ(tree->HitExpandBox({xa - 7, rectB.top}), nullptr);
        // A check box needs two things, this flag on the item and kItemChecks on the tree. The
        // item's flag is cleared here, the tree's further down.
        b->flags &= uint8_t(~YTreeItemFlags::kHasCheckBox);
        EXPECT_EQ(tree->HitCheckBox({xa + 1, rectB.top}), nullptr);
        // Item checks off: no check box anywhere.
        tree->SetTreeFlags(uint8_t(tree->GetTreeFlags() & ~YLazyTree::kItemChecks));
        EXPECT_EQ(tree->HitCheckBox({xa + 1, rect.top}), nullptr);
        delete tree;
    }
}

TEST_F(YTreeGeometryTest, LayoutPassDefaultsSelectionFillsUpAndSetsTheBar)
{
    YLazyTree* tree = MakeTree(kSampleTree, true, 4);
    YTreeEventLog<YLazyTestItem> events;
    // Attached before the window is shown, so that an event raised by the very first layout would
    // be in the log as well.
    events.Attach(tree);
    w.Show();
    EXPECT_EQ(tree->GetSelected(), tree->GetRoot());
    EXPECT_EQ(tree->GetVisibleRows(), 4);
    EXPECT_EQ(tree->GetDisplayedCount(), 9);
    EXPECT_EQ(tree->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(tree->GetRowsInUse(), 4);
    YScrollBar* bar = tree->GetScrollBar();
    EXPECT_EQ(bar->GetMinimum(), 0);
    // The bar counts in rows: nine items make 0 to 8. With a page of 4 the furthest position is 8
    // - 4 + 1 = 5.
    EXPECT_EQ(bar->GetMaximum(), 8);
    EXPECT_EQ(bar->GetPageSize(), 4);
    EXPECT_EQ(bar->GetScrollPosition(), 0);

    // A view that would end above the bottom edge is pulled down: c3 sits in the last row.
    tree->SetFirstVisibleItem(Find(tree, "c2"));
    // c2 has index 7 and would leave only two rows filled. The top row is limited to 9 - 4 = 5,
    // which is c.
    EXPECT_EQ(tree->GetFirstVisibleItem(), Find(tree, "c"));
    EXPECT_EQ(tree->GetFirstVisibleIndex(), 5);
    EXPECT_EQ(tree->GetRowsInUse(), 4);
    EXPECT_EQ(bar->GetScrollPosition(), 5);

    // EnsureVisible puts an item below the view into the last whole row, and one above it on top.
    tree->SetFirstVisibleItem(tree->GetRoot());
    tree->EnsureVisible(Find(tree, "c1"));
    // c1 has index 6; to be the last of four rows it needs 6 - 3 = 3 at the top, which is a2.
    EXPECT_EQ(tree->GetFirstVisibleItem(), Find(tree, "a2"));
    tree->EnsureVisible(Find(tree, "a1"));
    EXPECT_EQ(tree->GetFirstVisibleItem(), Find(tree, "a1"));
    tree->EnsureVisible(Find(tree, "a2"));  // already in view
    EXPECT_EQ(tree->GetFirstVisibleItem(), Find(tree, "a1"));

    // The defaulted selection raised nothing; each moved top row did.
    w.g.Pump();
    // One F for each change of the top row: to c, back to the root, to a2 and to a1. The last
    // EnsureVisible moved nothing and adds none.
    EXPECT_EQ(events.log, "FFFF");

    // Everything fits: the whole tree from the top, the bar without a range to scroll.
    w.Place(tree, 12);
    w.g.Pump();
    // The view stood at a1, index 2. Twelve rows hold all nine items, so the top goes back to 0
    // and three rows stay empty.
    EXPECT_EQ(tree->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(tree->GetRowsInUse(), 9);
    EXPECT_FALSE(bar->IsEnabled());
}

TEST_F(YTreeGeometryTest, ClientHeightZeroLeavesCountersUntouched)
{
    YLazyTree* tree = MakeTree(kSampleTree, true, 4);
    w.Show();
    // Moves the view off the top first, since an index wrongly reset to 0 could not be told from
    // one that was already 0.
    tree->SetFirstVisibleItem(Find(tree, "a2"));
    const int rows = tree->GetVisibleRows(), count = tree->GetDisplayedCount(),
              index = tree->GetFirstVisibleIndex();
    tree->SetSize(150, 4);
    w.g.Pump();
    // Makes sure the small size really leaves no client height; otherwise the checks below would
    // test an ordinary layout.
    ASSERT_LE(tree->GetContentRect().bottom - tree->GetContentRect().top + 1, 0);
    tree->SetFirstVisibleItem(Find(tree, "c3"));
    tree->Refresh();
    // The request for c3 is dropped, not kept for later: without a client height the top item
    // cannot be changed.
    EXPECT_EQ(tree->GetFirstVisibleItem(), Find(tree, "a2"));
    EXPECT_EQ(tree->GetVisibleRows(), rows);
    EXPECT_EQ(tree->GetDisplayedCount(), count);
    EXPECT_EQ(tree->GetFirstVisibleIndex(), index);
    // A height below one row stops the pass before counting as well.
    tree->SetSize(150, 10);
    w.g.Pump();
    // Here the number of whole rows is worked out, as 0, before the pass stops. The count of
    // displayed items comes later in the pass and keeps its old value.
    EXPECT_EQ(tree->GetVisibleRows(), 0);
    EXPECT_EQ(tree->GetDisplayedCount(), count);
}

TEST_F(YTreeGeometryTest, RowHeightNeverZero)
{
    // The style's own height is the fallback for a value that is no positive number.
    const int metric = w.g.style->GetMetric(int(YStdMetric::DefaultTreeItemHeight));
    struct Case {
        const char* attribute;
        int height;
    } cases[] = {{"7", 7}, {"0", metric}, {"-3", metric}, {"abc", metric}, {nullptr, metric}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute ? c.attribute : "(absent)");
        // A new control for each case, so that a height from the case before cannot hide a missing
        // fallback.
        YTreeControl tree(w.window.get(), "xml");
        YXMLItem element;
        element.name = "treecontrol";
        if (c.attribute)
            element.SetAttribute("itemheight", YString::FromBytes(c.attribute));
        tree.LoadFromXml(element);
        EXPECT_EQ(tree.GetItemHeight(), c.height);
        // Must hold for every input, as the row height is used as a divisor when rows are counted.
        EXPECT_GE(tree.GetRowHeight(), 1);
    }
    YTreeControl tree(w.window.get(), "set");
    tree.SetItemHeight(12);
    tree.SetItemHeight(0);
    // Zero brings back the style's height, not the 12 set before it.
    EXPECT_EQ(tree.GetItemHeight(), metric);
}

// Records what the tree hands the style and passes it on.
class YTreeRecordingStyle : public YControlsTestStyle {
public:
    void DrawTreeLine(YControl* control, YDrawer& drawer, int x1, int y1, int x2, int y2) override
    {
        calls.push_back(Format("line %d %d %d %d", x1, y1, x2, y2));
        YControlsTestStyle::DrawTreeLine(control, drawer, x1, y1, x2, y2);
    }
    // The x and y arguments are passed on but not recorded; the expected calls cover only the
    // rectangle and the open state.
    void DrawTreeCross(YControl* control, YDrawer& drawer, const YRect& rect, int x, int y,
                       bool opened) override
    {
        calls.push_back(Format("box %d %d %d %d %d", rect.left, rect.top, rect.right, rect.bottom,
                             opened ? 1 : 0));
        YControlsTestStyle::DrawTreeCross(control, drawer, rect, x, y, opened);
    }
    void DrawCheckIcon(YControl* control, YDrawer& drawer, int state, const YRect& rect) override
    {
        calls.push_back(Format("check %d %d %d", state, rect.left, rect.top));
        YControlsTestStyle::DrawCheckIcon(control, drawer, state, rect);
    }
    void DrawItem(YControl* control, YDrawer& drawer, const YRect& rect, int flags,
                  bool cursor) override
    {
        // The flags are written in hexadecimal, the form in which the expected rows below give
        // them.
        calls.push_back(Format("row %d %d %d %d %x %d", rect.left, rect.top, rect.right,
                             rect.bottom, flags, cursor ? 1 : 0));
        YControlsTestStyle::DrawItem(control, drawer, rect, flags, cursor);
    }
    std::vector<std::string> calls;

    // Used for both the recorded and the expected calls, so that they can differ only in their
    // numbers. vsnprintf cuts off text longer than the buffer, so a longer format would need a
    // bigger one.
    static std::string Format(const char* format, ...)
    {
        char buffer[128];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        return buffer;
    }
};

TEST_F(YTreeGeometryTest, PaintsConnectorsBoxesAndChecksWhereTheColumnsAre)
{
    YTreeRecordingStyle style;
    style.ready = true;
    style.Initialize(w.g.gui.windows.get());
    w.window->SetOwnStyle(&style);
    // Gives four displayed rows: root, a, a1 and b. Together they cover an open item, a leaf, and
    // a closed item that is the last child.
    YLazyTree* tree = MakeTree("root(a(a1),-b(b1))", true, 5);
    tree->SetTreeFlags(uint8_t(tree->GetTreeFlags() | YLazyTree::kItemChecks));
    w.Show();
    // The lowest flag bit is the state handed to DrawCheckIcon, so a1 is the only row expected as
    // "check 1".
    Find(tree, "a1")->flags |= 1;
    Find(tree, "a")->flags &= uint8_t(~YTreeItemFlags::kEnabled);
    // Drops what was recorded while the window was first shown, so the list holds only the paint
    // asked for below, with the changed flags.
    style.calls.clear();
    tree->Invalidate();
    w.g.Pump();

    const YRect client = tree->GetContentRect();
    const int h = tree->GetRowHeight(), l = client.left, t = client.top;
    // The middle line of a row, rounded up the screen: with a row height of 16 it is 7 below the
    // row's top.
    auto my = [&](int row) { return t + row * h + (h - 1) / 2; };
    const int c = tree->GetCheckBoxRect(tree->GetRoot(), 0).right -
                  tree->GetCheckBoxRect(tree->GetRoot(), 0).left + 1;
    // Row height and box size are halved separately, and the order of rounding matters: a height
    // of 16 and a box of 13 give 8 - 6 = 2.
    auto checkTop = [&](int row) { return t + row * h + h / 2 - c / 2; };
    // The root's connector and box at left + 7, each level 14 further; a sibling below keeps the
    // parent's line going through the rows of its children.
    std::vector<std::string> expected = {
        YTreeRecordingStyle::Format("row %d %d %d %d %x %d", l + 2, t, client.right - 2, t + h - 1,
                                    0x3C, 1),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 7, t, l + 7, my(0)),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 7, my(0), l + 16 - 4, my(0)),
        YTreeRecordingStyle::Format("box %d %d %d %d 1", l + 3, my(0) - 4, l + 12, my(0) + 5),
        YTreeRecordingStyle::Format("check 0 %d %d", l + 16, checkTop(0)),
        YTreeRecordingStyle::Format("row %d %d %d %d %x %d", l + 2, t + h, client.right - 2,
                                    t + 2 * h - 1, 0x30, 0),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 21, t + h, l + 21, t + 2 * h - 1),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 21, my(1), l + 30 - 4, my(1)),
        YTreeRecordingStyle::Format("box %d %d %d %d 1", l + 17, my(1) - 4, l + 26, my(1) + 5),
        YTreeRecordingStyle::Format("check 0 %d %d", l + 30, checkTop(1)),
        YTreeRecordingStyle::Format("row %d %d %d %d %x %d", l + 2, t + 2 * h, client.right - 2,
                                    t + 3 * h - 1, 0x35, 0),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 35, t + 2 * h, l + 35, my(2)),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 35, my(2), l + 44 - 4, my(2)),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 21, t + 2 * h, l + 21, t + 3 * h - 1),
        YTreeRecordingStyle::Format("check 1 %d %d", l + 44, checkTop(2)),
        YTreeRecordingStyle::Format("row %d %d %d %d %x %d", l + 2, t + 3 * h, client.right - 2,
                                    t + 4 * h - 1, 0x24, 0),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 21, t + 3 * h, l + 21, my(3)),
        YTreeRecordingStyle::Format("line %d %d %d %d", l + 21, my(3), l + 30 - 4, my(3)),
        YTreeRecordingStyle::Format("box %d %d %d %d 0", l + 17, my(3) - 4, l + 26, my(3) + 5),
        YTreeRecordingStyle::Format("check 0 %d %d", l + 30, checkTop(3)),
    };
    // The order counts as well: each row is drawn first, then its lines, its box and its check.
    // Connectors stand at l + 7, l + 21 and l + 35 for the three levels. The line at l + 21
    // crosses the rows of a and a1 in full because b still follows, and stops at the middle of b's
    // row, the last child. a1 has no children and so gets no box.
    EXPECT_EQ(style.calls, expected);
    // The tree and then the window go before the test returns, because the window holds a pointer
    // to the local style, which is destroyed earlier than the fixture's members.
    delete tree;
    w.window.reset();
}

} // namespace
