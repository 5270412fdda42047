// List geometry and scrolling: fixed rows in one and several columns, variable rows with column
// flow and the pull-back of the last page, lists lower than a row, empty lists, and the divisors
// that must never reach 0.
#include "tests/lists/YListBoxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Counts the rows painted.
class CountingList : public YListBox {
public:
    using YListBox::YListBox;
    void DrawItem(YDrawer& drawer, int left, int top, int right, int bottom, int index) override
    {
        drawn.push_back(index);
        YListBox::DrawItem(drawer, left, top, right, bottom, index);
    }
    std::vector<int> drawn;
};

class YListBoxGeometryTest : public testing::Test {
protected:
    YListBox* FixedList(int items, int height)
    {
        YListBox* list = g.Add<YListBox>(100, height);
        for (int i = 0; i < items; ++i)
            list->AddItem(YTextRow(YString::FromInt(i)));
        counts.Connect(*list);
        return list;
    }
    YListBox* VariableList(std::initializer_list<int> heights, int columns)
    {
        YListBox* list = g.Add<YListBox>(100, 60);
        list->SetItemHeight(0);
        list->SetColumnCount(columns);
        for (int h : heights)
            list->AddItem(YRowOfHeight(h));
        counts.Connect(*list);
        return list;
    }
    // A rectangle relative to the client's top-left corner.
    static YRect Rel(YListBox* list, int left, int top, int right, int bottom)
    {
        const YRect c = list->GetFreeClientRect();
        return {c.left + left, c.top + top, c.left + right, c.top + bottom};
    }
    static int Hit(YListBox* list, int x, int y)
    {
        const YRect c = list->GetFreeClientRect();
        return list->HitTestItem(c.left + x, c.top + y);
    }
    int Scrolls()
    {
        g.Pump();
        return std::exchange(counts.scroll, 0);
    }

    YListGui g;
    YListEventCounts counts;
};

TEST_F(YListBoxGeometryTest, FixedRowsInOneColumn)
{
    // Rows of 12 in a client 65 high: five whole rows and part of a sixth.
    YListBox* list = FixedList(20, 65);
    YScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ(list->GetFullyVisibleCount(), 5);
    EXPECT_EQ(list->GetVisibleCount(), 6);
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 19);
    EXPECT_EQ(bar->GetPageSize(), 5);
    EXPECT_TRUE(bar->GetFlag(YControlFlag::Enabled));

    EXPECT_EQ(list->GetItemRect(0), Rel(list, 0, 0, 99, 11));
    EXPECT_EQ(list->GetItemRect(5), Rel(list, 0, 60, 99, 71)) << "the partly visible row";
    EXPECT_TRUE(list->GetItemRect(6).IsEmpty());
    EXPECT_EQ(list->GetCheckBoxRect(1), Rel(list, 4, 14, 11, 21));

    struct HitCase {
        int x, y, index;
    } hits[] = {{5, 0, 0}, {5, 13, 1}, {99, 59, 4}, {5, 62, 5}, {5, -5, 0}, {5, -13, 0},
                {5, 200, 16}, {500, 500, 19}};
    for (const HitCase& h : hits)
        EXPECT_EQ(Hit(list, h.x, h.y), h.index) << h.x << ", " << h.y;

    struct ScrollCase {
        int to, first;
        bool scrolled;
    } scrolls[] = {{3, 3, true}, {3, 3, false}, {18, 15, true}, {-4, 0, true}, {99, 15, true}};
    for (const ScrollCase& s : scrolls) {
        list->SetFirstVisibleItem(s.to);
        EXPECT_EQ(list->GetFirstVisibleItem(), s.first) << s.to;
        EXPECT_EQ(bar->GetScrollPosition(), s.first) << s.to;
        EXPECT_EQ(Scrolls(), s.scrolled ? 1 : 0) << s.to;
    }
    EXPECT_EQ(list->GetItemRect(15), Rel(list, 0, 0, 99, 11));
    EXPECT_EQ(Hit(list, 5, 25), 17);

    // The bar's own moves scroll the list when its notification runs.
    bar->SetPosition(7, true);
    g.Pump();
    EXPECT_EQ(list->GetFirstVisibleItem(), 7);
    EXPECT_EQ(counts.scroll, 1);
}

TEST_F(YListBoxGeometryTest, FixedRowsInThreeColumns)
{
    YListBox* list = FixedList(20, 65);
    list->SetColumnCount(3);
    YScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ(list->GetColumnWidth(), 33);
    EXPECT_EQ(list->GetFullyVisibleCount(), 15);
    EXPECT_EQ(list->GetVisibleCount(), 18);
    EXPECT_EQ(bar->GetMaximum(), 21) << "three times the seven rows that hold items";
    EXPECT_EQ(bar->GetPageSize(), 15);

    EXPECT_EQ(list->GetItemRect(4), Rel(list, 33, 12, 65, 23));
    EXPECT_EQ(list->GetItemRect(17), Rel(list, 66, 60, 98, 71));
    EXPECT_TRUE(list->GetItemRect(18).IsEmpty());
    struct HitCase {
        int x, y, index;
    } hits[] = {{70, 30, 8}, {0, 0, 0}, {32, 0, 0}, {33, 0, 1}, {150, 0, 2}, {-20, 13, 3},
                {70, 500, 19}};
    for (const HitCase& h : hits)
        EXPECT_EQ(Hit(list, h.x, h.y), h.index) << h.x << ", " << h.y;

    // The first visible item stays at a multiple of the column count.
    struct ScrollCase {
        int to, first;
    } scrolls[] = {{4, 3}, {10, 6}, {8, 6}, {1, 0}, {20, 6}};
    for (const ScrollCase& s : scrolls) {
        list->SetFirstVisibleItem(s.to);
        EXPECT_EQ(list->GetFirstVisibleItem(), s.first) << s.to;
    }
    // The bar holds its position to maximum - page + 1, which need not be such a multiple.
    list->SetFirstVisibleItem(0);
    EXPECT_EQ(Hit(list, 70, 30), 8);
    EXPECT_EQ(bar->GetScrollPosition(), 0);

    // Computed columns: the client width over the column width.
    list->SetColumnWidth(25);
    list->SetComputeColumnCount(true);
    EXPECT_EQ(list->GetColumnCount(), 4);
    EXPECT_EQ(list->GetFullyVisibleCount(), 20);
}

TEST_F(YListBoxGeometryTest, VariableRowsFlowAndPullBack)
{
    // Client 100 x 60, one column: 20 and 30 fit, 25 shows in part.
    YListBox* list = VariableList({20, 30, 25, 40, 15, 10, 35}, 1);
    EXPECT_EQ(list->GetVisibleCount(), 3);
    EXPECT_EQ(list->GetFullyVisibleCount(), 2);
    EXPECT_EQ(list->GetScrollBar()->GetMaximum(), 6);
    EXPECT_EQ(list->GetScrollBar()->GetPageSize(), 2);
    EXPECT_EQ(list->GetItemRect(1), Rel(list, 0, 20, 99, 49));
    EXPECT_EQ(list->GetItemRect(2), Rel(list, 0, 50, 99, 74));
    EXPECT_TRUE(list->GetItemRect(3).IsEmpty());
    EXPECT_EQ(list->MeasureItemHeight(3), 40);
    struct HitCase {
        int y, index;
    } hits[] = {{0, 0}, {19, 0}, {20, 1}, {49, 1}, {55, 3} /* the part shown hits the next */,
                {70, 3}, {-30, 0}, {500, 6}};
    for (const HitCase& h : hits)
        EXPECT_EQ(Hit(list, 5, h.y), h.index) << h.y;

    // Scrolled to the end, the first item is pulled back while the page still has room.
    list->SetFirstVisibleItem(5);
    EXPECT_EQ(list->GetFirstVisibleItem(), 4);
    EXPECT_EQ(list->GetVisibleCount(), 3);
    EXPECT_EQ(list->GetFullyVisibleCount(), 3);
    EXPECT_EQ(list->GetItemRect(6), Rel(list, 0, 25, 99, 59));
    EXPECT_EQ(Scrolls(), 1);
}

TEST_F(YListBoxGeometryTest, VariableRowsInTwoColumns)
{
    YListBox* list = VariableList({20, 30, 25, 40, 15, 10, 35}, 2);
    // 25 does not fit under 20 and 30 and opens the second column; 40 shows there in part.
    EXPECT_EQ(list->GetVisibleCount(), 4);
    EXPECT_EQ(list->GetFullyVisibleCount(), 3);
    EXPECT_EQ(list->GetItemRect(2), Rel(list, 50, 0, 99, 24));
    EXPECT_EQ(list->GetItemRect(3), Rel(list, 50, 25, 99, 64));
    EXPECT_EQ(Hit(list, 60, 10), 2);
    EXPECT_EQ(Hit(list, 60, 40), 4) << "the partly visible item of the last column hits the next";
    EXPECT_EQ(Hit(list, 10, 30), 1);

    // From 4 everything to the end fits, and so it does from 3; from 2 the 40 would be cut.
    list->SetFirstVisibleItem(4);
    EXPECT_EQ(list->GetFirstVisibleItem(), 3);
    EXPECT_EQ(list->GetVisibleCount(), 4);
    EXPECT_EQ(list->GetFullyVisibleCount(), 4);
    EXPECT_EQ(list->GetItemRect(5), Rel(list, 50, 0, 99, 9));
}

TEST_F(YListBoxGeometryTest, ListLowerThanARowDrawsNothing)
{
    YListBox* list = g.Add<CountingList>(100, 8);
    for (int i = 0; i < 5; ++i)
        list->AddItem(YTextRow("row"));
    auto* counting = static_cast<CountingList*>(list);
    counting->drawn.clear();
    list->Invalidate();
    g.Pump();
    EXPECT_EQ(list->GetVisibleCount(), 1) << "the column count";
    EXPECT_EQ(list->GetFullyVisibleCount(), 0);
    EXPECT_TRUE(list->GetItemRect(0).IsEmpty());
    EXPECT_TRUE(counting->drawn.empty());
}

TEST_F(YListBoxGeometryTest, PaintingTouchesOnlyVisibleRows)
{
    auto* list = g.Add<CountingList>(100, 65);
    for (int i = 0; i < 500; ++i)
        list->AddItem(YTextRow("row"));
    list->SetFirstVisibleItem(200);
    list->drawn.clear();
    list->Invalidate();
    g.Pump();
    EXPECT_EQ(list->drawn, (std::vector<int>{200, 201, 202, 203, 204, 205}));
}

TEST_F(YListBoxGeometryTest, EmptyListLeavesInputToTheControl)
{
    YListBox* list = g.Add<YListBox>(100, 60);
    YScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 0);
    EXPECT_EQ(bar->GetPageSize(), 1);
    EXPECT_FALSE(bar->GetFlag(YControlFlag::Enabled));
    EXPECT_EQ(list->HitTestItem(10, 10), -1);
    EXPECT_TRUE(list->GetItemRect(0).IsEmpty());
    EXPECT_EQ(list->GetSelectedItem(), nullptr);

    // What the list would take (wheel, Home, a click) goes to the control's own handling.
    const YPoint inside = YListGui::At(list, list->GetFreeClientRect().left + 5,
                                      list->GetFreeClientRect().top + 5);
    for (int kind : {int(YSystemEvent::MouseWheel), int(YSystemEvent::KeyDown)}) {
        YSystemEvent event;
        event.kind = kind;
        event.x = inside.x;
        event.y = inside.y;
        event.key = 36;
        event.wheelDelta = 120;
        EXPECT_FALSE(list->ProcessEvent(event)) << kind;
    }
    list->AddItem(YTextRow("one"));
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(bar->GetFlag(YControlFlag::Enabled));
}

TEST_F(YListBoxGeometryTest, DivisorsNeverReachZero)
{
    // Column counts and widths of 0 from descriptions or computed on a narrow client, and row
    // heights scaled to nothing, all leave a list that lays out and hit-tests.
    struct Case {
        const char* name;
        int columnCount, columnWidth;
        bool compute;
        int itemHeight, scale;
    } cases[] = {
        {"column count 0", 0, 10, false, 12, 100},
        {"column width 0, computed", 3, 0, true, 12, 100},
        {"client narrower than the column", 1, 500, true, 12, 100},
        {"height scaled to 0", 1, 10, false, 12, 0},
        {"negative height", 1, 10, false, -5, 100},
        {"variable, column count 0", 0, 0, false, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.style->scale = c.scale;
        auto* list = new YListBox(g.window.get(), "");
        YXMLItem element;
        element.SetIntAttribute("columncount", c.columnCount);
        element.SetIntAttribute("columnwidth", c.columnWidth);
        element.SetIntAttribute("computecolumncount", c.compute ? 1 : 0);
        element.SetIntAttribute("itemheight", c.itemHeight);
        list->LoadFromXml(element);
        for (int i = 0; i < 30; ++i)
            list->AddItem(c.itemHeight == 0 ? YRowOfHeight(9) : YTextRow("x"));
        list->SetPosition(YPoint{10, 10});
        list->SetSize(140, 120);
        g.Pump();
        if (c.compute) {
            EXPECT_GE(list->GetColumnCount(), 1);
        } else {
            EXPECT_GE(list->GetColumnWidth(), 1);
        }
        EXPECT_FALSE(list->GetItemRect(list->GetFirstVisibleItem()).IsEmpty());
        if (c.itemHeight != 0) {
            EXPECT_EQ(list->GetItemHeight(), c.scale == 0 || c.itemHeight < 0 ? 1 : 12);
        }
        const YRect client = list->GetFreeClientRect();
        for (int y : {-50, 0, 30, 500}) {
            const int index = list->HitTestItem(client.left + 3, client.top + y);
            EXPECT_GE(index, 0);
            EXPECT_LT(index, 30);
        }
        EXPECT_GE(list->GetFullyVisibleCount(), 1);
        list->SetFirstVisibleItem(29);
        list->EnsureItemVisible(0);
        EXPECT_EQ(list->GetFirstVisibleItem(), 0);
        delete list;
        g.style->scale = 100;
    }
}

} // namespace
