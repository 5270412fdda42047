#pragma once
// YLayoutGrid: controls in rows and columns, put into cells in reading order; a control may span
// columns and rows. It takes the height of its rows from the top of the free area and hands the
// rest on.
#include "ui/YLayout.h"

#include <array>
#include <cstdint>
#include <vector>

class YLayoutGrid : public YLayout {
public:
    static constexpr int kMaxColumns = 32;
    static constexpr int kMaxRows = 65535;

    // columns is clamped to 1 to 32, rows to 0 to 65535.
    YLayoutGrid(YControl* owner, int columns, int rows);

    // Puts the control into the cell (replacing what was there) with spans of 1.
    // "Index out of range." for a cell outside the grid.
    void SetCell(int column, int row, YControl* control);
    YControl* GetCell(int column, int row) const;
    // Appends an empty row; the next control goes to its first cell.
    void AppendRow();
    // Leaves the insertion cell empty and moves on.
    void NextCell();
    void SkipCells(int n);
    void SetColumnSpan(YControl* control, int span, bool skip);
    // Cells beyond the new count are emptied and their controls leave the layout.
    void SetColumns(int n);
    // Rows taken off the end may hold controls: they stay in the layout without a cell.
    void SetRowCount(int n);

    int GetColumns() const noexcept { return m_columns; }
    int GetRowCount() const noexcept { return int(m_rows.size()); }
    int GetInsertionRow() const noexcept { return m_insertRow; }
    int GetInsertionColumn() const noexcept { return m_insertColumn; }
    int GetColumnGroupPeriod() const noexcept { return m_period; }
    bool GetVerticalFill() const noexcept { return m_verticalFill; }
    // The spans a grid keeps in a control's layout extra.
    static int GetColumnSpan(const YControl* control);
    static int GetRowSpan(const YControl* control);

    // "columns", "rows", "verticalfill", "columnspancount".
    void LoadFromXml(YXMLItem& element) override;
    // "hspan", "vspan".
    void LoadChildFromXml(YControl* control, YXMLItem& element) override;
    // Empties the control's cell; a row left without controls is removed.
    void RemoveControl(YControl* control) override;
    // Fills the insertion cell and moves on.
    void AddControlNoSpace(YControl* control) override;
    YRect Arrange(YControl* control, const YRect& rect) override;
    void ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer& computer) override;
    int IsStretchable() override;

private:
    struct Row {
        std::array<YControl*, kMaxColumns> cells{};
        int32_t height = 0;  // scratch of one arrangement or sizing
        int32_t ratio = 0;
        bool allPlastic = false;
    };
    // Widths and ratios of the columns during one call.
    struct Columns {
        std::array<int64_t, kMaxColumns> width{};
        std::array<int64_t, kMaxColumns> ratio{};
    };

    static void SetSpans(YControl* control, int columnSpan, int rowSpan);
    // The span of a control in column j, cut at the last column.
    int SpanAt(const YControl* control, int column) const;
    // Heights, ratios and all-plastic marks of the rows; whether any row is all plastic.
    bool MeasureRows(const SizeComputer* computer);
    void WidenForSpan(Columns& columns, int column, int span, int64_t needed) const;
    void ApplyColumnGroups(Columns& columns) const;
    void SizeAllPlasticRows(const Columns& columns);

    int32_t m_columns;
    int32_t m_insertRow = 0;
    int32_t m_insertColumn = 0;
    int32_t m_period = 0;  // columns this far apart form a group; 0 none
    bool m_verticalFill = false;
    std::vector<Row> m_rows;
};
