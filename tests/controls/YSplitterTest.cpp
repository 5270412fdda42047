// Splitters: distributing space over columns and rows, dragging separators and crossings,
// cursors, saved state and the description element, on a headless window.
#include "controls/YSplitter.h"
#include "core/YException.h"
#include "core/YSystemEvent.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Line = YSplitter::Line;

// Pulls only the sizes out of the lines, so that a whole distribution can be compared with an
// expected list, or with the result of a second run, as one vector.
std::vector<double> Sizes(const std::vector<Line>& lines)
{
    std::vector<double> sizes;
    for (const Line& line : lines)
        sizes.push_back(line.size);
    return sizes;
}

// Table test of Distribute, which rewrites the given lines in place. Sizes are first scaled by
// their share of the total, with a size below 1 counted as 1. Lines short of their minimum are
// then raised at the cost of the earliest lines that have room to give.
TEST(YSplitterDistribute, ScalesThenGivesMinimumsFromTheEarliest)
{
    // A line is written as {size, minimum}. In the ratio 0 case the sizes count as 1, 100 and 100,
    // so 300 pixels scale to about 1.49, 149.25 and 149.25. The first line lacks 48.51 of its
    // minimum of 50, the second alone gives it, and the result is about 50, 100.75 and 149.25.
    struct Case {
        const char* what;
        int64_t available;
        std::vector<Line> lines;
        // With two givers all three lines scale to 100 and the last lacks 100: the first can spare
        // 10 and the second gives the other 90, hence 90, 10, 200. In 150 pixels with minimums 200
        // and 10 both lines scale to 75; the first lacks 125 but the second can spare only 65, so
        // nothing is moved.
        std::vector<double> expected;
    } cases[] = {
        {"two halves of 305 less a 5-pixel separator", 300, {{100, 1}, {100, 1}}, {150, 150}},
        {"then 405", 400, {{150, 1}, {150, 1}}, {200, 200}},
        {"a column of ratio 0 takes its minimum from the earliest others", 300,
         {{0, 50}, {100, 1}, {100, 1}},
         {50, 300.0 * 100 / 201 - (50 - 300.0 / 201), 300.0 * 100 / 201}},
        {"lines below one pixel count as one in their share too", 90, {{0.3, 1}, {67, 1}},
         {90.0 / 68, 90.0 * 67 / 68}},
        {"fractional minimum shortfalls are given in exact amounts", 100,
         {{10.5, 20}, {89.5, 1}}, {20, 80}},
        {"a deficit covered by the first line alone", 300, {{100, 1}, {100, 1}, {100, 150}},
         {50, 100, 150}},
        {"a deficit spread over two givers", 300, {{100, 90}, {100, 1}, {100, 200}},
         {90, 10, 200}},
        {"surplus below the deficit stays proportional", 150, {{100, 200}, {100, 10}}, {75, 75}},
        {"no room at all", 0, {{100, 1}, {100, 1}}, {1, 1}},
        {"a single line takes everything", 77, {{3, 1}}, {77}},
        {"already fitting", 300, {{120, 1}, {180, 1}}, {120, 180}},
    };
    // The reference is not const because Distribute writes its result into c.lines, and the second
    // call below must start from exactly that result.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        YSplitter::Distribute(c.available, c.lines);
        const std::vector<double> sizes = Sizes(c.lines);
        ASSERT_EQ(sizes.size(), c.expected.size());
        // Shares such as 300.0 / 201 have no exact double, so the sizes are compared within a
        // tolerance instead of for equality.
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_NEAR(sizes[i], c.expected[i], 1e-9) << "line " << i;
        // Distributed lines fill the space whenever it holds a pixel per line, and distribute
        // to themselves.
        double total = 0;
        for (double size : sizes)
            total += size;
        // A line keeps at least one pixel even without room: two lines in 0 pixels end as 1 and 1,
        // a total of 2. The sum can therefore match the space only from one pixel per line
        // upwards.
        if (c.available >= int64_t(sizes.size())) {
            EXPECT_NEAR(total, double(c.available), 1e-9);
        }
        YSplitter::Distribute(c.available, c.lines);
        // This comparison is exact, unlike the one with the expected sizes: a layout that runs
        // again on its own result must not let the sizes drift.
        EXPECT_EQ(Sizes(c.lines), sizes) << "a second distribution changes nothing";
    }
}

// Runs the splitter tests on a 500 by 400 window. A test builds its grid with AddSplitter, names
// points of the client area through At and hands them to Mouse, which injects raw input at the
// backend, so that hit testing and dragging run as they would for a real pointer.
class YSplitterTest : public testing::Test {
protected:
    // A splitter without background at (10, 10) with a plain control in every cell.
    YSplitter* AddSplitter(int columns, int rows, YSize size)
    {
        auto* splitter = new YSplitter(window.get(), "splitter", false);
        splitter->SetPosition(YPoint{10, 10});
        splitter->SetSize(size.width, size.height);
        // Lines added by SetGrid start with size 100, so the columns share the width equally until
        // a test loads, sets or drags a size.
        splitter->SetGrid(columns, rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                auto* cell = new YControl(splitter, "");
                // The minimums differ by line, so a mix-up between neighbours shows: cells in
                // columns 0, 1 and 2 ask for widths of 20, 30 and 40, those in rows 0, 1 and 2 for
                // heights of 15, 20 and 25.
                cell->SetMinimalClientSizeField({20 + 10 * c, 15 + 5 * r});
                splitter->SetCell(c, r, cell);
            }
        return splitter;
    }
    // Width of the separator between two columns, taken from the style. Tests add it to the
    // splitter's width so that the columns themselves get round numbers; the gap between rows is a
    // metric of its own, HSplitterSize.
    int Separator() { return g.style->GetMetric(int(YStdMetric::VSplitterSize)); }
    // The window point at x, y of the splitter's client area.
    YPoint At(YSplitter* splitter, int x, int y)
    {
        // The client rectangle is relative to the control, so reaching window coordinates takes
        // both its corner and the control's origin.
        const YRect client = splitter->GetFreeClientRect();
        return {splitter->GetOrigin().x + client.left + x, splitter->GetOrigin().y + client.top + y};
    }
    // Injects one left-button or move event and pumps, so its effect can be checked as soon as the
    // call returns. A kind other than MouseMove and LeftDown counts as a release.
    void Mouse(int kind, YPoint at)
    {
        YBackendWindow native = g.gui.Native(window.get());
        if (kind == YSystemEvent::MouseMove)
            g.gui.backend->InjectMouseMove(native, at.x, at.y);
        else
            g.gui.backend->InjectButton(native, YRawInput::Left, kind == YSystemEvent::LeftDown,
                                        at.x, at.y);
        g.Pump();
    }

    YControlsGui g;
    // Declared after g because it is built from it; members are destroyed in reverse order, so the
    // window also goes before the GUI it lives in.
    std::unique_ptr<YWindow> window = g.MakeWindow(500, 400);
};

TEST_F(YSplitterTest, ResizingKeepsProportions)
{
    const int s = Separator();
    YSplitter* splitter = AddSplitter(2, 1, {300 + s, 100});
    g.Show(window.get());
    // The rectangle's right edge is inclusive, hence the + 1. The exact sizes below hold only if
    // the client area is as wide as the size that was set.
    ASSERT_EQ(splitter->GetFreeClientRect().right - splitter->GetFreeClientRect().left + 1, 300 + s);
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, 150);
    EXPECT_DOUBLE_EQ(splitter->GetColumn(1).size, 150);
    YControl* second = splitter->GetCell(1, 0);
    EXPECT_EQ(second->GetOrigin().x, At(splitter, 150 + s, 0).x) << "after the separator";
    EXPECT_EQ(second->GetEffectiveWidth(), 150);

    // The separator keeps its width, so the extra 100 pixels go to the columns alone: 150 and 150
    // become 200 and 200.
    splitter->SetSize(400 + s, 100);
    g.Pump();
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, 200);
    EXPECT_DOUBLE_EQ(splitter->GetColumn(1).size, 200);

    int width = 0, height = 0;
    splitter->GetMinimalClientSize(width, height);
    // The separator is part of the minimal width, while a single row has no separator to add to
    // the height.
    EXPECT_EQ(width, splitter->GetColumn(0).minimum + splitter->GetColumn(1).minimum + s);
    EXPECT_EQ(height, splitter->GetRow(0).minimum);
    EXPECT_GT(splitter->GetColumn(1).minimum, splitter->GetColumn(0).minimum);
}

TEST_F(YSplitterTest, DraggingASeparatorMovesOnlyItsNeighbours)
{
    // Two separators are added to the width, which leaves 100 pixels for each of the three
    // columns. The first separator then starts at x = 100, and grab is an offset near its middle.
    const int s = Separator();
    YSplitter* splitter = AddSplitter(3, 1, {300 + 2 * s, 100});
    g.Show(window.get());
    YControl* third = splitter->GetCell(2, 0);
    const YPoint thirdAt = third->GetOrigin();
    const int grab = s / 2;

    Mouse(YSystemEvent::MouseMove, At(splitter, 100 + grab, 50));
    Mouse(YSystemEvent::LeftDown, At(splitter, 100 + grab, 50));
    // A separator is named after the column to its left; -1 means that no separator of that
    // direction is being dragged.
    EXPECT_EQ(splitter->GetDraggedColumn(), 0);
    EXPECT_EQ(splitter->GetDraggedRow(), -1);
    Mouse(YSystemEvent::MouseMove, At(splitter, 100 + grab, 50));
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, 100) << "a move by 0 pixels";
    // The drag follows the distance from the grabbed point and not the pointer itself: 130 + grab
    // lies 30 pixels on, so column 0 grows to 130 and its neighbour shrinks to 70.
    Mouse(YSystemEvent::MouseMove, At(splitter, 130 + grab, 50));
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, 130);
    EXPECT_DOUBLE_EQ(splitter->GetColumn(1).size, 70);
    Mouse(YSystemEvent::MouseMove, At(splitter, 290, 50));
    EXPECT_DOUBLE_EQ(splitter->GetColumn(1).size, splitter->GetColumn(1).minimum)
        << "never below the neighbour's minimum";
    // The two neighbours trade within their common 200 pixels, so what column 1 keeps as its
    // minimum is the limit for column 0.
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, 200 - splitter->GetColumn(1).minimum);
    EXPECT_DOUBLE_EQ(splitter->GetColumn(2).size, 100);
    EXPECT_EQ(third->GetOrigin(), thirdAt) << "the third column does not move";
    // The pointer is now left of the splitter. The drag goes on outside the control and stops at
    // the minimum of column 0.
    Mouse(YSystemEvent::MouseMove, At(splitter, -50, 50));
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, splitter->GetColumn(0).minimum);
    Mouse(YSystemEvent::LeftUp, At(splitter, -50, 50));
    EXPECT_EQ(splitter->GetDraggedColumn(), -1);

    // A move without a drag changes nothing.
    const double before = splitter->GetColumn(0).size;
    Mouse(YSystemEvent::MouseMove, At(splitter, 150, 50));
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, before);
}

TEST_F(YSplitterTest, CrossingDragsBothWaysAndCursors)
{
    const int s = Separator();
    const int rs = g.style->GetMetric(int(YStdMetric::HSplitterSize));
    // Leaves 200 pixels for two columns and 160 for two rows, so the separators start at x = 100
    // and y = 80 and cross at (100, 80).
    YSplitter* splitter = AddSplitter(2, 2, {200 + s, 160 + rs});
    g.Show(window.get());
    ASSERT_DOUBLE_EQ(splitter->GetColumn(0).size, 100);
    ASSERT_DOUBLE_EQ(splitter->GetRow(0).size, 80);
    const YRect client = splitter->GetFreeClientRect();
    struct Case {
        int x, y;
        YStdCursor cursor;
    } cases[] = {
        {100, 80, YStdCursor::Size},    {100, 20, YStdCursor::ArrowLR},
        {20, 80, YStdCursor::ArrowUD},  {99, 79, YStdCursor::Arrow},
        {100 + s, 20, YStdCursor::Arrow},
    };
    // The points probe the edges: (99, 79) is the last pixel of the first cell and x = 100 + s the
    // first one behind the separator, so both must give the plain arrow.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int cursor = -1;
        YCursor* custom = nullptr;
        // GetCursor takes coordinates relative to the control, so the client corner is added here
        // but not the origin that At includes.
        splitter->GetCursor(client.left + c.x, client.top + c.y, cursor, custom);
        EXPECT_EQ(cursor, int(c.cursor));
    }

    Mouse(YSystemEvent::MouseMove, At(splitter, 100, 80));
    Mouse(YSystemEvent::LeftDown, At(splitter, 100, 80));
    EXPECT_EQ(splitter->GetDraggedColumn(), 0);
    EXPECT_EQ(splitter->GetDraggedRow(), 0);
    // Moves 20 to the right and 20 up: column 0 goes from 100 to 120 and row 0 from 80 to 60, with
    // the opposite change in column 1 and row 1.
    Mouse(YSystemEvent::MouseMove, At(splitter, 120, 60));
    EXPECT_DOUBLE_EQ(splitter->GetColumn(0).size, 120);
    EXPECT_DOUBLE_EQ(splitter->GetColumn(1).size, 80);
    EXPECT_DOUBLE_EQ(splitter->GetRow(0).size, 60);
    EXPECT_DOUBLE_EQ(splitter->GetRow(1).size, 100);
    int cursor = -1;
    YCursor* custom = nullptr;
    splitter->GetCursor(client.left + 5, client.top + 5, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Size)) << "the dragged separators, wherever the pointer";
    Mouse(YSystemEvent::LeftUp, At(splitter, 120, 60));
}

TEST_F(YSplitterTest, StateHoldsEveryRowAndColumn)
{
    YSplitter* saved = AddSplitter(2, 3, {300, 300});
    // The window is not shown in this test, and the sizes are expected back exactly as set, not
    // scaled to the 300 pixels.
    saved->SetColumnSize(1, 123.456789);
    saved->SetRowSize(2, 7);
    YXMLItem state;
    EXPECT_TRUE(saved->SaveState(state));
    // The attribute names are the stored format: rows use "row" but columns use "columns".
    // Renaming either would leave sizes saved under the old name unread.
    for (const char* key : {"row0", "row1", "row2", "columns0", "columns1"})
        EXPECT_TRUE(state.HasAttribute(key)) << key;
    EXPECT_FALSE(state.HasAttribute("row3"));
    EXPECT_FALSE(state.HasAttribute("columns2"));
    EXPECT_FALSE(state.HasAttribute("column0"));
    EXPECT_EQ(state.GetAttribute("columns1", ""), YString("123.456789"));

    YSplitter* loaded = AddSplitter(2, 3, {300, 300});
    loaded->LoadState(state);
    EXPECT_DOUBLE_EQ(loaded->GetColumn(1).size, 123.456789);
    EXPECT_DOUBLE_EQ(loaded->GetRow(2).size, 7);

    // Rejected values must leave the sizes of the previous load in place, which is why the same
    // splitter is loaded twice.
    YXMLItem bad;
    bad.SetAttribute("columns0", "-40");
    bad.SetAttribute("columns1", "nan");
    bad.SetAttribute("row0", "inf");
    bad.SetAttribute("row1", "0");
    loaded->LoadState(bad);
    EXPECT_DOUBLE_EQ(loaded->GetColumn(0).size, 100) << "a negative size is ignored";
    EXPECT_DOUBLE_EQ(loaded->GetColumn(1).size, 123.456789);
    EXPECT_DOUBLE_EQ(loaded->GetRow(0).size, 100);
    EXPECT_DOUBLE_EQ(loaded->GetRow(1).size, 0) << "zero is a proportion like any other";
}

// A partial state is laid out once with the clamped sizes; what is then saved is what is shown,
// and loads back to itself.
TEST_F(YSplitterTest, APartialStateSavesWhatIsShownAndReloadsToItself)
{
    YSplitter* first = AddSplitter(2, 2, {200, 90});
    g.Show(window.get());
    YXMLItem partial;
    // Only row 0 is given, and at less than a pixel, so this covers both a missing attribute and a
    // size that the layout has to raise.
    partial.SetAttribute("row0", "0.3");
    first->LoadState(partial);
    first->UpdateLayout();
    g.Pump();
    // Height left for the two rows: the inclusive client height less the one separator between
    // them.
    const int rows = first->GetFreeClientRect().bottom - first->GetFreeClientRect().top + 1 -
                     g.style->GetMetric(int(YStdMetric::HSplitterSize));
    EXPECT_NEAR(first->GetRow(0).size + first->GetRow(1).size, rows, 1e-9);
    YXMLItem saved;
    first->SaveState(saved);

    YSplitter* second = AddSplitter(2, 2, {200, 90});
    second->LoadState(saved);
    second->UpdateLayout();
    g.Pump();
    YXMLItem again;
    second->SaveState(again);
    // The saved texts are compared, not the sizes, so writing a number, reading it back and laying
    // it out must reproduce each of them.
    for (const char* key : {"row0", "row1", "columns0", "columns1"})
        EXPECT_EQ(YToSystemText(again.GetAttribute(key, "")), YToSystemText(saved.GetAttribute(key, "")))
            << key;
}

// A description asking for a huge grid gets at most kMaxCells cells, whatever its sides.
TEST_F(YSplitterTest, DescriptionGridsAreBoundedByTheirCells)
{
    struct Case {
        const char* columns;
        const char* rows;
        int expectedColumns, expectedRows;
    } cases[] = {
        {"4096", "4096", 4096, 1},
        {"64", "4096", 64, 64},
        {"3", "100000", 3, 1365},
        {"0", "5000", 0, 4096},
        {"10", "7", 10, 7},
    };
    for (const Case& c : cases) {
        YXMLItem root;
        YXMLItem* element = root.AddSubItem("splitter");
        element->SetAttribute("id", "grid");
        element->SetAttribute("columns", c.columns);
        element->SetAttribute("rows", c.rows);
        YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);
        auto* splitter = dynamic_cast<YSplitter*>(YHeadlessFixture::Find(window.get(), "grid"));
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->GetColumnCount(), c.expectedColumns) << c.columns << " x " << c.rows;
        EXPECT_EQ(splitter->GetRowCount(), c.expectedRows) << c.columns << " x " << c.rows;
        // The next round looks up the same id "grid", so this splitter has to be gone before then.
        delete splitter;
    }
}

TEST_F(YSplitterTest, GridAndCells)
{
    YSplitter* splitter = AddSplitter(2, 2, {200, 200});
    YControl* kept = splitter->GetCell(0, 0);
    YControl* dropped = splitter->GetCell(1, 1);
    // Shrinking the grid takes the control out of its cell but does not destroy it; dropped is
    // placed in another cell further down.
    splitter->SetGrid(1, 1);
    EXPECT_EQ(splitter->GetCell(0, 0), kept);
    EXPECT_THROW(splitter->GetCell(1, 1), YException);
    splitter->SetGrid(3, 2);
    EXPECT_EQ(splitter->GetCell(1, 1), nullptr) << "a cell that fell away lost its control";
    EXPECT_DOUBLE_EQ(splitter->GetColumn(2).size, 100);
    // With 3 columns the last valid index is 2, so 3 is just past the end; the second call tests
    // the negative side.
    EXPECT_THROW(splitter->SetCell(3, 0, dropped), YException);
    EXPECT_THROW(splitter->SetCell(0, -1, dropped), YException);

    // A control deleted while in a cell is forgotten there.
    splitter->SetCell(2, 1, dropped);
    delete dropped;
    EXPECT_EQ(splitter->GetCell(2, 1), nullptr);
    g.Show(window.get());
    // Lays out a grid that has cells without a control, which the layout has to skip.
    splitter->UpdateLayout();

    int bits = 0;
    splitter->GetLayoutFlags(bits);
    EXPECT_EQ(bits, 3);
    kept->SetLayoutRatio(0, 0);
    // Leaves kept, now with ratio 0 both ways, as the only cell. Since bits still holds 3 from the
    // first call, a result of 0 also shows that GetLayoutFlags clears what no longer applies.
    splitter->SetGrid(1, 1);
    splitter->GetLayoutFlags(bits);
    EXPECT_EQ(bits, 0);
}

TEST_F(YSplitterTest, DescriptionElementFillsTheCellsRowByRow)
{
    YXMLItem root;
    YXMLItem* element = root.AddSubItem("splitter");
    element->SetAttribute("id", "split");
    element->SetAttribute("columns", "2");
    element->SetAttribute("rows", "2");
    element->SetAttribute("background", "1");
    // Three children for four cells: a and b fill the first row, c starts the second, and cell (1,
    // 1) stays empty.
    for (const char* name : {"a", "b", "c"})
        element->AddSubItem("control")->SetAttribute("id", name);
    YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);
    auto* splitter = dynamic_cast<YSplitter*>(YHeadlessFixture::Find(window.get(), "split"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetControlType(), YControlType::Control);
    EXPECT_EQ(splitter->GetColumnCount(), 2);
    EXPECT_EQ(splitter->GetRowCount(), 2);
    EXPECT_EQ(splitter->GetCell(0, 0), YHeadlessFixture::Find(window.get(), "a"));
    EXPECT_EQ(splitter->GetCell(1, 0), YHeadlessFixture::Find(window.get(), "b"));
    EXPECT_EQ(splitter->GetCell(0, 1), YHeadlessFixture::Find(window.get(), "c"));
    EXPECT_EQ(splitter->GetCell(1, 1), nullptr);

    YXMLItem help;
    splitter->WriteHelp(help);
    EXPECT_EQ(help.GetAttribute("controlname", ""), YString("Splitter"));
    EXPECT_EQ(help.GetChildCount(), 2);
}

} // namespace
