#pragma once
// YSplitter: a grid of cells, one control per cell, between movable separators. Column widths and
// row heights are reals that act as proportions: a resize scales them together and then raises
// each to its minimum. Dragging a separator moves space between its two neighbours; dragging a
// crossing moves a row and a column at once. The sizes are kept in the saved state.
#include "ui/YWindow.h"

#include <cstdint>
#include <vector>

class YSplitter : public YPanel {
public:
    // One column or row: its size in pixels (also its proportion across resizes) and the minimum
    // found at the last layout.
    struct Line {
        double size = 100.0;
        int32_t minimum = 1;
    };

    // Without background the splitter draws only its separators.
    YSplitter(YControl* parent, const YString& name, bool background);
    ~YSplitter() override;

    // The most cells a description may ask for.
    static constexpr int64_t kMaxCells = 4096;

    // "background", "columns", "rows" (at most kMaxCells cells: the rows are cut to fit the
    // columns); the element's controls fill the cells row by row.
    void LoadFromXml(YXMLItem& item) override;
    void GetMinimalClientSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    // "row{0}" and "columns{0}" per row and column; a loaded value that is no finite number or is
    // negative leaves the size as it is.
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // New lines get the size 100; cells that fall away let go of their controls.
    void SetGrid(int columns, int rows);
    // The control (a child of the splitter, or null) and its minimal size go into the cell; its
    // layout ratios become the column's and the row's sizes. "Index out of range." outside the grid.
    void SetCell(int column, int row, YControl* control);
    YControl* GetCell(int column, int row) const;
    int GetColumnCount() const;
    int GetRowCount() const;
    Line GetColumn(int index) const;
    Line GetRow(int index) const;
    void SetColumnSize(int index, double size);
    void SetRowSize(int index, double size);

    // Each line's minimum from the minimal sizes of its cells, plus one.
    void ComputeMinimums();
    // Scales the lines to fill available and then gives lines below their minimum what the others
    // have beyond theirs, the earliest giving first; when that is not enough the scaled sizes stay.
    static void Distribute(int64_t available, std::vector<Line>& lines);
    // The separators at x, y (relative to the splitter): the column and the row separator hit, -1
    // each for none; with remember the pointer's offset into them is kept for a drag.
    void HitTestSeparator(int x, int y, bool remember, int& column, int& row);
    int GetDraggedColumn() const;
    int GetDraggedRow() const;

private:
    struct Cell {
        int32_t minimalWidth = 0;
        int32_t minimalHeight = 0;
        YControl* control = nullptr;  // not owned: a child of the splitter
    };

    int ColumnSeparator() const;
    int RowSeparator() const;
    // The control of a cell while it is still a child of the splitter.
    YControl* LiveControl(const Cell& cell) const;
    // pointer measured from the client area's edge.
    static void MoveSeparator(int64_t pointer, int index, int separator, int grab,
                              std::vector<Line>& lines);

    std::vector<std::vector<Cell>> m_cells;  // rows of columns
    std::vector<Line> m_rows;
    std::vector<Line> m_columns;
    int32_t m_draggedColumn = -1;
    int32_t m_draggedRow = -1;
    int32_t m_grabX = 0;
    int32_t m_grabY = 0;
};
