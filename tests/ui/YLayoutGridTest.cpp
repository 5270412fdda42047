/*
 * Checks a layout that puts controls into cells of columns and rows, with spans, stretching by
 * ratio and column groups. Controls enter at an insertion cell that moves on in reading order, and
 * a span loaded afterwards can push it further. Arrange then fixes the column widths, derives the
 * row heights, which may depend on those widths, places the controls and returns the rect left
 * below. Measuring gives the minimal size from the same columns and rows. Cells are addressed as
 * column, then row; rects include their last pixel, and the test style's spacing is 5.
 */
#include "tests/support/YTestException.h"
#include "tests/ui/YTestLayoutTree.h"
#include "ui/YLayoutGrid.h"

#include <gtest/gtest.h>

namespace {

class YLayoutGridTest : public testing::Test, protected YTestLayoutTree {
protected:
    // Can also be called on a grid that already has controls, as some tests do: it changes the
    // settings and keeps the cells.
    static void Load(YLayoutGrid& grid,
                     std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        YXMLItem element;
        YTestSetAttributes(element, attributes);
        grid.LoadFromXml(element);
    }
    // Adds the control as the loader does: into the insertion cell, then its element.
    static void Add(YLayoutGrid& grid, YControl& control,
                    std::initializer_list<std::pair<const char*, const char*>> attributes = {})
    {
        // The control must have its cell before its element is read, because a span in the element
        // belongs to a control already in the grid and moves the insertion cell on from there.
        grid.AddControlNoSpace(&control);
        YXMLItem element;
        YTestSetAttributes(element, attributes);
        grid.LoadChildFromXml(&control, element);
    }
};

} // namespace

TEST_F(YLayoutGridTest, ControlsFillCellsInReadingOrder)
{
    YLayoutGrid grid(nullptr, 1, 0);
    // Overrides the single column the grid was built with.
    Load(grid, {{"columns", "2"}});
    YControl &a = Child(10, 10), &b = Child(10, 10), &c = Child(10, 10);
    Add(grid, a);
    Add(grid, b);
    Add(grid, c);
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetCell(0, 0), &a);
    EXPECT_EQ(grid.GetCell(1, 0), &b);
    EXPECT_EQ(grid.GetCell(0, 1), &c);
    EXPECT_EQ(grid.GetInsertionRow(), 1);
    EXPECT_EQ(grid.GetInsertionColumn(), 1);
    EXPECT_EQ(YLayoutGrid::GetColumnSpan(&c), 1);
    EXPECT_EQ(YLayoutGrid::GetRowSpan(&c), 1);

    // NextCell leaves a cell empty; SetColumnSpan with skip moves past the spanned cells.
    grid.NextCell();
    YControl& d = Child(10, 10);
    Add(grid, d);
    EXPECT_EQ(grid.GetCell(0, 2), &d);
    // The insertion cell stood at column 1 of row 2. That cell is now covered by the span, so
    // skipping it leads to row 3.
    grid.SetColumnSpan(&d, 2, true);
    EXPECT_EQ(grid.GetInsertionRow(), 3);
    // A negative count is ignored and does not move backwards.
    grid.SkipCells(-4);
    EXPECT_EQ(grid.GetInsertionRow(), 3);
    EXPECT_EQ(grid.GetRowCount(), 3) << "rows are added only when filled or skipped";
    // Both calls are one past the end: column 2 of 2 and row 3 of 3. SetCell does not add the row,
    // although the insertion cell already stands there.
    EXPECT_YEXCEPTION(grid.SetCell(2, 0, &d), "Index out of range.", 0);
    EXPECT_YEXCEPTION(grid.SetCell(0, 3, &d), "Index out of range.", 0);
}

TEST_F(YLayoutGridTest, SpansWidenTheCellAndHspanSkipsTheSpannedCells)
{
    YLayoutGrid grid(nullptr, 2, 0);
    YControl& wide = Child(10, 20, 100, 0);
    YControl& below = Child(30, 10);
    // After the span the insertion cell is at the start of row 1, so the next control lands below
    // and column 1 of row 0 stays empty.
    Add(grid, wide, {{"hspan", "2"}});
    Add(grid, below);
    EXPECT_EQ(grid.GetCell(0, 1), &below);
    EXPECT_EQ(grid.GetCell(1, 0), nullptr);
    // Column 0 is 30 wide, the empty column 1 takes the remaining 65.
    EXPECT_EQ(grid.Arrange(&parent, {0, 0, 99, 99}), (YRect{0, 40, 99, 99}));
    EXPECT_EQ(RectOf(wide), (YRect{0, 0, 99, 19}));
    EXPECT_EQ(RectOf(below), (YRect{0, 25, 29, 34}));

    // A control two rows high: the cell below it is still filled by the next control.
    YLayoutGrid tall(nullptr, 2, 0);
    YControl& spanning = Child(10, 10, 0, 100);
    YControl &right = Child(20, 20), &under = Child(30, 25), &last = Child(10, 10);
    // Unlike a column span, a row span does not move the insertion cell past what it covers. The
    // controls go to columns 0 and 1 of row 0, then of row 1, where the span and the third control
    // share a cell.
    Add(tall, spanning, {{"vspan", "2"}});
    Add(tall, right);
    Add(tall, under);
    Add(tall, last);
    EXPECT_EQ(YLayoutGrid::GetRowSpan(&spanning), 2);
    EXPECT_EQ(tall.GetCell(0, 1), &under);
    tall.Arrange(&parent, {0, 0, 99, 99});
    // It covers both rows and the spacing between them: 20 + 5 + 25 = 50 pixels, so it ends at 49.
    EXPECT_EQ(RectOf(spanning), (YRect{0, 0, 9, 20 + 5 + 25 - 1}));
    EXPECT_EQ(RectOf(under).top, 25);
}

TEST_F(YLayoutGridTest, AFixedControlSpanningColumnsWidensThem)
{
    // Columns of 30 and 20 under a 100-wide control: each of the later columns grows by
    // 50 / 2, the first by the rest.
    YLayoutGrid grid(nullptr, 2, 0);
    YControl& wide = Child(100, 10);
    YControl &b = Child(30, 10), &c = Child(20, 10);
    Add(grid, wide, {{"hspan", "2"}});
    Add(grid, b);
    Add(grid, c);
    // The shortfall is 100 - 30 - 20 = 50, and the spacing of 5 between the columns is not counted
    // against it. The widths become 55 and 45.
    grid.Arrange(&parent, {0, 0, 299, 99});
    EXPECT_EQ(RectOf(c).left, 55 + 5);
    EXPECT_EQ(Measure(grid, parent).CW, 55 + 45 + 5);

    // With a stretchable second column only that column grows, by what the first leaves.
    c.SetLayoutRatio(100, 0);
    EXPECT_EQ(Measure(grid, parent).CW, 30 + 70 + 5);
}

TEST_F(YLayoutGridTest, ColumnsShareTheExtraWidthByRatio)
{
    // The last number is the measured width, which does not depend on the rect. For the narrow
    // row, 80 at ratio 100 needs a total of 120, so the columns are 80 and 40 and the grid 125
    // with its spacing. Arranged in 55 pixels, the 50 left after spacing are split into 33 and 17.
    struct Row {
        const char* name;
        int ratioA, ratioB, minimalA, minimalB;
        YRect rect, a, b;
        int minimalWidth;
    };
    const Row rows[] = {
        {"100 and 50 share 150", 100, 50, 0, 0, {0, 0, 154, 9}, {0, 0, 99, 9}, {105, 0, 154, 9}, 5},
        // Each stretchable column gets at least its minimum when the total is shared by ratio:
        // 30 at ratio 50 needs a total of 90, so 60 and 30.
        {"minimums kept", 100, 50, 30, 30, {0, 0, 154, 9}, {0, 0, 99, 9}, {105, 0, 154, 9}, 95},
        // Below its minimum the grid still shares what there is: that minimum is the owner's.
        {"too narrow", 100, 50, 80, 10, {0, 0, 54, 9}, {0, 0, 32, 9}, {38, 0, 54, 9}, 125},
        {"fixed and stretchable", 0, 100, 40, 10, {0, 0, 99, 9}, {0, 0, 39, 9}, {45, 0, 99, 9}, 55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YLayoutGrid grid(nullptr, 2, 0);
        YControl& a = Child(row.minimalA, 10, row.ratioA, 0);
        YControl& b = Child(row.minimalB, 10, row.ratioB, 0);
        Add(grid, a);
        Add(grid, b);
        grid.Arrange(&parent, row.rect);
        EXPECT_EQ(RectOf(a), row.a);
        EXPECT_EQ(RectOf(b), row.b);
        EXPECT_EQ(Measure(grid, parent).CW, row.minimalWidth);
    }
}

TEST_F(YLayoutGridTest, AnEmptyColumnStretchesInTheArrangementButAddsOnlyItsSpacing)
{
    YLayoutGrid grid(nullptr, 3, 0);
    YControl &a = Child(30, 10), &b = Child(40, 10);
    Add(grid, a);
    // Leaves the middle column without a control.
    grid.NextCell();
    Add(grid, b);
    // Column 1 gets 120, so b starts at 30 + 5 + 120 + 5 = 160. When measured, the same column
    // counts as 0.
    EXPECT_EQ(grid.Arrange(&parent, {0, 0, 199, 99}), (YRect{0, 15, 199, 99}));
    EXPECT_EQ(RectOf(b), (YRect{160, 0, 199, 9})) << "column 1 took 200 − 10 − 70";
    // A top strip 10 high, 30 + 5 + 0 + 5 + 40 long.
    EXPECT_EQ(YTestRecord(Measure(grid, parent)), (std::array<int, 8>{0, 15, 80, 0, 0, 5, 0, 0}));
}

TEST_F(YLayoutGridTest, RowsTakeTheirTallestControlAndInvisibleRowsNothing)
{
    YLayoutGrid grid(nullptr, 1, 0);
    YControl &a = Child(10, 20), &hidden = Child(10, 30), &c = Child(10, 10);
    Add(grid, a);
    Add(grid, hidden);
    Add(grid, c);
    hidden.SetFlag(YControlFlag::Visible, false);
    // 20 + 5 + 10 + 5 = 40: the two visible rows, each with its spacing.
    EXPECT_EQ(grid.Arrange(&parent, {0, 0, 99, 99}), (YRect{0, 40, 99, 99}));
    EXPECT_EQ(RectOf(c).top, 25) << "the hidden row takes no spacing either";
    EXPECT_EQ(Measure(grid, parent).H, 20 + 5 + 10 + 5);

    // Nothing visible: the grid adds nothing at all.
    a.SetFlag(YControlFlag::Visible, false);
    c.SetFlag(YControlFlag::Visible, false);
    EXPECT_EQ(YTestRecord(Measure(grid, parent)), (std::array<int, 8>{}));
    EXPECT_EQ(grid.Arrange(&parent, {0, 0, 99, 99}), (YRect{0, 0, 99, 99}));
}

TEST_F(YLayoutGridTest, VerticalFillSharesTheHeightLeftByFixedRows)
{
    // The last number is where the rest starts. With filling on it is 199 + 1 + 5 = 205, outside
    // the rect, since the rows use the full height. With it off the vertical ratios are ignored
    // and the rows keep 20, 10 and 10.
    struct Row {
        const char* fill;
        YRect b, c;
        int rest;
    };
    // Rows: fixed 20, then ratios 100 and 50 of 10 each, in a rect 200 high: 200 − 20 − 2 × 5
    // = 170 shared as 113 and 57.
    const Row rows[] = {
        {"1", {0, 25, 99, 137}, {0, 143, 99, 199}, 205},
        {"0", {0, 25, 99, 34}, {0, 40, 99, 49}, 55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fill);
        YLayoutGrid grid(nullptr, 1, 0);
        Load(grid, {{"verticalfill", row.fill}});
        // Vertical ratio 0 keeps this row at 20 even when the grid fills the height.
        YControl& a = Child(10, 20, 100, 0);
        YControl& b = Child(10, 10, 100, 100);
        YControl& c = Child(10, 10, 100, 50);
        Add(grid, a);
        Add(grid, b);
        Add(grid, c);
        EXPECT_EQ(grid.Arrange(&parent, {0, 0, 99, 199}).top, row.rest);
        EXPECT_EQ(RectOf(a), (YRect{0, 0, 99, 19}));
        EXPECT_EQ(RectOf(b), row.b);
        EXPECT_EQ(RectOf(c), row.c);
    }
}

TEST_F(YLayoutGridTest, AColumnGroupWithAFixedColumnMakesItsStretchableOnesFixed)
{
    // With a period of 2, columns 0 and 2 form one group and 1 and 3 another; 0 turns grouping
    // off.
    for (const char* period : {"2", "0"}) {
        SCOPED_TRACE(period);
        YLayoutGrid grid(nullptr, 4, 0);
        Load(grid, {{"columnspancount", period}});
        EXPECT_EQ(grid.GetColumnGroupPeriod(), period[0] - '0');
        YControl& stretching = Child(10, 10, 100, 0);
        Add(grid, stretching);
        Add(grid, Child(10, 10));
        Add(grid, Child(60, 10));
        Add(grid, Child(10, 10));
        grid.Arrange(&parent, {0, 0, 499, 9});
        // Ungrouped, the 500 pixels lose three spacings and the fixed columns 10, 60 and 10, which
        // leaves 405 for column 0.
        const bool grouped = period[0] == '2';
        // Grouped with the 60-wide column 2 it is fixed at 60; alone it takes the extra width.
        EXPECT_EQ(RectOf(stretching), (YRect{0, 0, grouped ? 59 : 500 - 15 - 80 - 1, 9}));
        EXPECT_EQ(Measure(grid, parent).CW, grouped ? 15 + 60 + 10 + 60 + 10 : 15 + 90);
    }
}

TEST_F(YLayoutGridTest, ARowOfPlasticTextIsAsTallAsTheTextWrappedToItsColumn)
{
    struct Row {
        int width, lines;
    };
    // 60 characters of 10 px in lines of 12 px; the label column is 50 wide.
    const Row rows[] = {{305, 3}, {155, 6}, {655, 1}};
    // The text column gets the width less 50 and a spacing. At 305 that is 250, or 25 characters a
    // line, so 60 characters need 3 lines; at 155 it is 100 and 6 lines.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        YLayoutGrid grid(nullptr, 2, 0);
        Add(grid, Child(50, 10));
        // Its ratio is what stretches column 1, and so sets the width the text wraps to.
        Add(grid, Child(10, 10, 100, 0));
        // Puts the text under the stretching column and leaves the cell below the label empty.
        grid.NextCell();
        YTestPlasticControl& text = Plastic();
        Add(grid, text);
        const YRect rest = grid.Arrange(&parent, {0, 0, row.width - 1, 199});
        EXPECT_EQ(RectOf(text), (YRect{55, 15, row.width - 1, 15 + row.lines * 12 - 1}));
        EXPECT_EQ(rest.top, 15 + row.lines * 12 + 5);
    }
}

TEST_F(YLayoutGridTest, RemovingTheLastControlOfARowRemovesTheRow)
{
    YLayoutGrid grid(nullptr, 1, 0);
    YControl &a = Child(10, 10), &b = Child(10, 10);
    Add(grid, a);
    Add(grid, b);
    ASSERT_EQ(grid.GetInsertionRow(), 2);
    grid.RemoveControl(&b);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetInsertionRow(), 1) << "moved back with the row";
    EXPECT_FALSE(b.GetFlag(YControlFlag::LayoutManaged));
    YControl& c = Child(10, 10);
    Add(grid, c);
    EXPECT_EQ(grid.GetCell(0, 1), &c);

    // Replacing a row's only control keeps the row.
    YControl& d = Child(10, 10);
    // The old control is released and the new one takes its cell in one step, so the row is never
    // treated as empty.
    grid.SetCell(0, 0, &d);
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetCell(0, 0), &d);
    EXPECT_EQ(a.GetOwningLayout(), nullptr);

    // The replaced control is no longer in the grid, so removing it fails and changes nothing.
    EXPECT_YEXCEPTION(grid.RemoveControl(&a), "Index out of range.", 0);
    EXPECT_EQ(grid.GetRowCount(), 2);

    // A control deleted while in the grid leaves no cell behind.
    delete &d;
    // Row 0 goes with its only control: c moves up to row 0 and the insertion row follows from 2
    // to 1.
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetCell(0, 0), &c);
    EXPECT_EQ(grid.GetInsertionRow(), 1);
    grid.Arrange(&parent, {0, 0, 99, 99});
    EXPECT_EQ(RectOf(c).top, 0);
}

TEST_F(YLayoutGridTest, ShrinkingTheGridLetsGoOfTheCutCells)
{
    YLayoutGrid grid(nullptr, 3, 2);
    YControl &a = Child(10, 10), &b = Child(10, 10), &c = Child(10, 10);
    Add(grid, a);
    Add(grid, b);
    Add(grid, c);
    // Cutting columns releases the controls in them: b and c leave the layout, not just their
    // cells.
    grid.SetColumns(1);
    EXPECT_EQ(grid.GetControls().GetCount(), 1);
    EXPECT_FALSE(b.GetFlag(YControlFlag::LayoutManaged));
    EXPECT_EQ(grid.GetRowCount(), 2) << "the row keeps a";

    // Rows cut off the end keep their controls in the layout, without a cell.
    Add(grid, b);
    EXPECT_EQ(grid.GetCell(0, 1), &b);
    grid.SetRowCount(1);
    EXPECT_EQ(grid.GetControls().GetCount(), 2);
    EXPECT_EQ(grid.GetInsertionRow(), 1) << "kept within the rows";
    // Arranging must cope with b, which the layout still holds but no cell shows.
    grid.Arrange(&parent, {0, 0, 99, 99});
    Add(grid, c);
    EXPECT_EQ(grid.GetCell(0, 1), &c);
}

// Values from descriptions that would give negative extents or read past the 32 cells.
TEST_F(YLayoutGridTest, OutOfRangeDescriptionsAreClamped)
{
    struct Row {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> grid, child;
        int columns, rows, columnSpan, rowSpan;  // rows once two controls are in
    };
    // Columns are held between 1 and 32, a column span between 1 and 32, a row span between 1 and
    // 65535, and rows between 0 and 65535. A span of 32 fills its row, so the second control
    // starts another and the row count is 2.
    const Row rows[] = {
        {"columns 40", {{"columns", "40"}}, {}, 32, 1, 1, 1},
        {"columns 0", {{"columns", "0"}}, {}, 1, 2, 1, 1},
        {"columns -5", {{"columns", "-5"}}, {}, 1, 2, 1, 1},
        {"hspan 0", {{"columns", "2"}}, {{"hspan", "0"}}, 2, 1, 1, 1},
        {"hspan -3", {{"columns", "2"}}, {{"hspan", "-3"}}, 2, 1, 1, 1},
        {"hspan 99", {{"columns", "32"}}, {{"hspan", "99"}}, 32, 2, 32, 1},
        {"vspan 0", {}, {{"vspan", "0"}}, 1, 2, 1, 1},
        {"vspan huge", {}, {{"vspan", "99999999"}}, 1, 2, 1, 65535},
        {"rows huge", {{"rows", "99999999"}}, {}, 1, 65535, 1, 1},
        {"rows -1", {{"rows", "-1"}}, {}, 1, 2, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YLayoutGrid grid(nullptr, 1, 0);
        Load(grid, row.grid);
        YControl& c = Child(10, 10, 100, 100);
        Add(grid, c, row.child);
        Add(grid, Child(10, 10));
        EXPECT_EQ(grid.GetColumns(), row.columns);
        EXPECT_EQ(grid.GetRowCount(), row.rows);
        EXPECT_EQ(YLayoutGrid::GetColumnSpan(&c), row.columnSpan);
        EXPECT_EQ(YLayoutGrid::GetRowSpan(&c), row.rowSpan);
        // Every cell and extent stays inside the grid and the rect.
        grid.Arrange(&parent, {0, 0, 199, 99});
        // A right edge one less than the left means a width of 0, which is allowed; anything lower
        // would be a negative extent.
        EXPECT_GE(RectOf(c).right, RectOf(c).left - 1);
        EXPECT_GE(RectOf(c).bottom, RectOf(c).top - 1);
        EXPECT_LE(RectOf(c).right, 199);
        // The result is not compared: measuring just has to get through the clamped values.
        Measure(grid, parent);
    }
    // The constructor and SetColumns apply the same limits as a description.
    YLayoutGrid built(nullptr, 99, -3);
    EXPECT_EQ(built.GetColumns(), 32);
    EXPECT_EQ(built.GetRowCount(), 0);
    built.SetColumns(33);
    EXPECT_EQ(built.GetColumns(), 32);
}

TEST_F(YLayoutGridTest, StretchBitsNeedVerticalFillForHeight)
{
    YLayoutGrid grid(nullptr, 1, 0);
    YControl& c = Stretching(3, 100, 100);
    Add(grid, c);
    // Bit 1 stands for width and bit 2 for height. The control asks for both, but height counts
    // only while the grid fills vertically.
    EXPECT_EQ(grid.IsStretchable(), 1);
    Load(grid, {{"verticalfill", "1"}});
    EXPECT_TRUE(grid.GetVerticalFill());
    EXPECT_EQ(grid.IsStretchable(), 3);
    // The ratio matters too: with a width ratio of 0, bit 1 disappears although the control itself
    // has not changed.
    c.SetLayoutRatio(0, 100);
    EXPECT_EQ(grid.IsStretchable(), 2);
    // Hidden controls do not count here, unlike in the switch layout.
    c.SetFlag(YControlFlag::Visible, false);
    EXPECT_EQ(grid.IsStretchable(), 0);
}

TEST_F(YLayoutGridTest, HugeRatiosAndExtentsAreClampedNotWrapped)
{
    YLayoutGrid grid(nullptr, 2, 0);
    // To give the second column its minimum at ratio 1 beside INT32_MAX, the total would be about
    // a billion times two billion, so the measured width stops at INT32_MAX.
    Add(grid, Child(1000000000, 10, INT32_MAX, 0));
    Add(grid, Child(1000000000, 10, 1, 0));
    Add(grid, Child(10, 2000000000, 0, INT32_MAX));
    grid.NextCell();
    Add(grid, Child(10, 1000000000, 0, 1));
    Load(grid, {{"verticalfill", "1"}});
    EXPECT_EQ(Measure(grid, parent).CW, INT32_MAX);
    // Rows of two billion and one billion add up to more than 32 bits can hold, so the height
    // stops there too.
    EXPECT_EQ(Measure(grid, parent).H, INT32_MAX);
    // This rect is 2^32 pixels wide and high, more than an int32_t can express, so its extents
    // have to be clamped as well.
    const YRect rest = grid.Arrange(&parent, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(rest.bottom, INT32_MAX);
}
