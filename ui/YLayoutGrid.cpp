/*
 * Arranges controls in a table of cells with column and row spans. Controls are filled in at an
 * insertion point that moves left to right and then down, opening rows on demand; their spans are
 * kept packed in the control's layout extra value. Placing and size computation follow a similar
 * path: row heights are measured, column widths derived, spans and column groups applied, and rows
 * of plastic controls only are sized last from the widths. The heights and ratios stored in the
 * rows are working values that each pass measures anew.
 */
#include "ui/YLayoutGrid.h"

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControl.h"

#include <algorithm>

namespace {

bool IsShownInGrid(const YControl* c)
{
    return c->GetFlag(YControlFlag::Visible);
}

// Clamps in 64 bits before narrowing, so a huge attribute value ends at the upper bound instead of
// wrapping to a small number.
int ClampInt(int64_t value, int low, int high)
{
    return int(std::clamp<int64_t>(value, low, high));
}

// The border counts twice, once for each side of the control.
int64_t Width(YControl* c)
{
    return int64_t(c->GetEffectiveWidth()) + 2 * int64_t(c->GetLayoutBorder().x);
}

int64_t Height(YControl* c)
{
    return int64_t(c->GetEffectiveHeight()) + 2 * int64_t(c->GetLayoutBorder().y);
}

// The width a plastic control needs at a height, and the height at a width.
int64_t PlasticWidth(YControl* c, int64_t height)
{
    return c->PlasticOtherExtent(1, YClampInt32(height));
}

int64_t PlasticHeight(YControl* c, int64_t width)
{
    return c->PlasticOtherExtent(0, YClampInt32(width));
}

} // namespace

YLayoutGrid::YLayoutGrid(YControl* owner, int columns, int rows)
    : YLayout(owner), m_columns(ClampInt(columns, 1, kMaxColumns))
{
    m_rows.resize(size_t(ClampInt(rows, 0, kMaxRows)));
}

// ---- spans ----

int YLayoutGrid::GetColumnSpan(const YControl* control)
{
    return int(uint32_t(control->GetLayoutExtra()) & 0xFFFF);
}

// The shift is done unsigned so that a large row span is not read back as a negative number.
int YLayoutGrid::GetRowSpan(const YControl* control)
{
    return int(uint32_t(control->GetLayoutExtra()) >> 16);
}

// Column span in the low 16 bits, row span above: 3 columns by 2 rows is stored as 0x00020003. An
// extra value of 0 reads as spans of 0, which is why callers raise spans to at least 1.
void YLayoutGrid::SetSpans(YControl* control, int columnSpan, int rowSpan)
{
    control->SetLayoutExtra(int32_t((uint32_t(rowSpan) << 16) | (uint32_t(columnSpan) & 0xFFFF)));
}

// Cuts the span at the right edge of the grid, so loops over the spanned columns stay in range: a
// span of 3 at column 2 of 4 columns gives 2.
int YLayoutGrid::SpanAt(const YControl* control, int column) const
{
    return std::max(1, std::min(GetColumnSpan(control), m_columns - column));
}

// ---- cells ----

void YLayoutGrid::SetCell(int column, int row, YControl* control)
{
    if (column < 0 || column >= m_columns || row < 0 || row >= GetRowCount())
        throw YException("Index out of range.", 0);
    YControl*& cell = m_rows[size_t(row)].cells[size_t(column)];
    if (YControl* old = cell) {
        // Emptied first, so the row the new control goes into is not removed.
        cell = nullptr;
        RemoveControl(old);
    }
    cell = control;
    AddControl(control);
    // A new occupant starts with one cell, so spans must be set after this call; earlier ones are
    // lost.
    SetSpans(control, 1, 1);
}

YControl* YLayoutGrid::GetCell(int column, int row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= GetRowCount())
        throw YException("Index out of range.", 0);
    return m_rows[size_t(row)].cells[size_t(column)];
}

void YLayoutGrid::AppendRow()
{
    m_rows.emplace_back();
    m_insertRow = GetRowCount() - 1;
    m_insertColumn = 0;
}

// The insertion row may lie one past the last row, and that row is created only when a cell in it
// is used or skipped. Leaving the last column therefore adds no empty row by itself.
void YLayoutGrid::NextCell()
{
    if (m_insertRow >= GetRowCount())
        AppendRow();
    if (++m_insertColumn >= m_columns) {
        ++m_insertRow;
        m_insertColumn = 0;
    }
}

void YLayoutGrid::SkipCells(int n)
{
    for (int i = 0; i < n; ++i)
        NextCell();
}

void YLayoutGrid::SetColumnSpan(YControl* control, int span, bool skip)
{
    span = std::clamp(span, 1, kMaxColumns);
    SetSpans(control, span, std::max(1, GetRowSpan(control)));
    // One less than the span, because adding the control has already moved the insertion point
    // past its first cell. With a span of 3 placed at column 0, the point goes from 1 to 3.
    if (skip)
        SkipCells(span - 1);
}

void YLayoutGrid::SetColumns(int n)
{
    n = std::clamp(n, 1, kMaxColumns);
    for (Row& row : m_rows) {
        for (int j = n; j < m_columns; ++j) {
            if (YControl* c = row.cells[size_t(j)]) {
                // Emptied before the removal so that RemoveControl does not find the cell. It
                // could otherwise erase a row from the list this loop is walking.
                row.cells[size_t(j)] = nullptr;
                RemoveControl(c);
            }
        }
    }
    // Changed only after the loop, which needs the old count to reach the dropped columns.
    m_columns = n;
    if (m_insertColumn >= m_columns) {
        ++m_insertRow;
        m_insertColumn = 0;
    }
    // A row index equal to the row count is valid here and means that the next control opens a new
    // row.
    m_insertRow = std::min(m_insertRow, GetRowCount());
}

void YLayoutGrid::SetRowCount(int n)
{
    m_rows.resize(size_t(std::clamp(n, 0, kMaxRows)));
    m_insertRow = std::min(m_insertRow, GetRowCount());
}

void YLayoutGrid::AddControlNoSpace(YControl* control)
{
    if (m_insertRow >= GetRowCount())
        AppendRow();
    // The cell may already be occupied, in which case SetCell removes the old control from the
    // layout.
    SetCell(m_insertColumn, m_insertRow, control);
    if (++m_insertColumn >= m_columns) {
        ++m_insertRow;
        m_insertColumn = 0;
    }
}

// Removing the last control of a row deletes the row, and the rows below move up by one. Row
// indexes kept by a caller across this call can therefore point to a different row.
void YLayoutGrid::RemoveControl(YControl* control)
{
    YLayout::RemoveControl(control);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto& cells = m_rows[i].cells;
        // Only the first m_columns cells of a row are in use; the search and the emptiness test
        // both stop there.
        auto end = cells.begin() + m_columns;
        auto found = std::find(cells.begin(), end, control);
        if (found == end)
            continue;
        *found = nullptr;
        if (std::all_of(cells.begin(), end, [](YControl* c) { return c == nullptr; })) {
            m_rows.erase(m_rows.begin() + std::ptrdiff_t(i));
            m_insertRow = std::clamp(m_insertRow - 1, 0, GetRowCount());
        }
        return;
    }
}

// ---- XML ----

void YLayoutGrid::LoadFromXml(YXMLItem& element)
{
    YLayout::LoadFromXml(element);
    if (element.HasAttribute("columns"))
        SetColumns(ClampInt(element.GetCachedAttribute().ToInt64(), 1, kMaxColumns));
    if (element.HasAttribute("rows"))
        SetRowCount(ClampInt(element.GetCachedAttribute().ToInt64(), 0, kMaxRows));
    if (element.HasAttribute("verticalfill"))
        m_verticalFill = element.GetCachedAttribute().ToInt64() != 0;
    // The period used by ApplyColumnGroups; 0, a negative number or one not below the column count
    // turns grouping off.
    if (element.HasAttribute("columnspancount"))
        m_period = YClampInt32(element.GetCachedAttribute().ToInt64());
}

// Needs the control to be in its cell already: SetCell would reset the spans, and the skip count
// assumes that the insertion point stands just after the control.
void YLayoutGrid::LoadChildFromXml(YControl* control, YXMLItem& element)
{
    if (element.HasAttribute("hspan")) {
        const int span = ClampInt(element.GetCachedAttribute().ToInt64(), 1, kMaxColumns);
        SetSpans(control, span, std::max(1, GetRowSpan(control)));
        SkipCells(span - 1);
    }
    // The insertion point does not move for the rows covered below, so those cells still receive
    // later controls unless they are skipped.
    if (element.HasAttribute("vspan")) {
        const int span = ClampInt(element.GetCachedAttribute().ToInt64(), 1, kMaxRows);
        SetSpans(control, std::max(1, GetColumnSpan(control)), span);
    }
}

int YLayoutGrid::IsStretchable()
{
    int result = 0;
    for (const Row& row : m_rows) {
        for (int j = 0; j < m_columns; ++j) {
            YControl* c = row.cells[size_t(j)];
            if (!c || !IsShownInGrid(c))
                continue;
            int bits = 0;
            c->GetLayoutFlags(bits);
            const YPoint ratio = c->GetLayoutRatio();
            if (ratio.x >= 1 && (bits & YControl::kStretchH))
                result |= YControl::kStretchH;
            // Extra height is shared among rows only with vertical fill, so without it the grid
            // does not claim to stretch downwards.
            if (m_verticalFill && ratio.y > 0 && (bits & YControl::kStretchV))
                result |= YControl::kStretchV;
        }
    }
    return result;
}

// ---- the passes ----

bool YLayoutGrid::MeasureRows(const SizeComputer* computer)
{
    // Without a computer the present sizes and the row ratios are collected, as placing needs
    // them; with one the ratios stay 0. Controls spanning several rows do not raise any row's
    // height.
    bool anyAllPlastic = false;
    for (Row& row : m_rows) {
        // Holds until a visible single-row control that is not plastic turns up, so an empty row
        // keeps the mark, with height 0.
        row.allPlastic = true;
        int64_t height = 0, ratio = 0;
        for (int j = 0; j < m_columns; ++j) {
            YControl* c = row.cells[size_t(j)];
            if (!c || !IsShownInGrid(c) || GetRowSpan(c) > 1)
                continue;
            if (!c->GetFlag(YControlFlag::Plastic))
                row.allPlastic = false;
            height = std::max<int64_t>(height, computer ? computer->Height(*c) : Height(c));
            if (!computer)
                ratio = std::max<int64_t>(ratio, c->GetLayoutRatio().y);
        }
        row.height = YClampInt32(height);
        row.ratio = YClampInt32(ratio);
        anyAllPlastic |= row.allPlastic;
    }
    return anyAllPlastic;
}

// A control spanning columns column … column + span − 1 needs at least needed across them.
void YLayoutGrid::WidenForSpan(Columns& cols, int column, int span, int64_t needed) const
{
    // The sum stops at the first stretchable column, and nothing is widened if the columns up to
    // there already suffice.
    int64_t sum = 0;
    bool stretchable = false;
    for (int i = column; i < column + span; ++i) {
        sum += cols.width[size_t(i)];
        if (cols.ratio[size_t(i)] != 0) {
            stretchable = true;
            break;
        }
    }
    if (sum >= needed)
        return;
    if (!stretchable) {
        // The first column takes the remainder of the division: 10 missing over 3 columns adds 4,
        // 3 and 3.
        const int64_t missing = needed - sum, each = missing / span;
        for (int i = column + 1; i < column + span; ++i)
            cols.width[size_t(i)] += each;
        cols.width[size_t(column)] += missing - (span - 1) * each;
        return;
    }
    // Fixed columns keep their width and the stretchable ones share the rest by ratio, without
    // ever getting narrower. For 200 needed over a fixed 50 and ratios of 100 and 50, the shares
    // are 100 and 50.
    int64_t ratioSum = 0;
    for (int i = column; i < column + span; ++i) {
        if (cols.ratio[size_t(i)] == 0)
            needed -= cols.width[size_t(i)];
        ratioSum += cols.ratio[size_t(i)];
    }
    if (ratioSum == 0)
        return;
    for (int i = column; i < column + span; ++i)
        if (cols.ratio[size_t(i)] != 0)
            cols.width[size_t(i)] =
                std::max(cols.width[size_t(i)], YMulDiv(needed, cols.ratio[size_t(i)], ratioSum));
}

// A group with fixed and stretchable columns makes them all fixed at its largest width.
void YLayoutGrid::ApplyColumnGroups(Columns& cols) const
{
    if (m_period <= 0 || m_period >= m_columns)
        return;
    // Group j holds columns j, j + period and so on: with 4 columns and a period of 2, columns 0
    // and 2 form one group, 1 and 3 the other.
    for (int j = 0; j < m_period; ++j) {
        int64_t largestRatio = INT64_MIN, smallestRatio = INT64_MAX, largestWidth = 0;
        for (int i = j; i < m_columns; i += m_period) {
            largestRatio = std::max(largestRatio, cols.ratio[size_t(i)]);
            smallestRatio = std::min(smallestRatio, cols.ratio[size_t(i)]);
            largestWidth = std::max(largestWidth, cols.width[size_t(i)]);
        }
        // Skips groups that are entirely fixed or entirely stretchable. In a mixed one, a
        // stretchable column of width 0 beside a fixed 60 becomes fixed at 60.
        if (largestRatio <= 0 || smallestRatio > 0)
            continue;
        for (int i = j; i < m_columns; i += m_period) {
            if (cols.ratio[size_t(i)] > 0) {
                cols.ratio[size_t(i)] = 0;
                cols.width[size_t(i)] = largestWidth;
            }
        }
    }
}

// A row of plastic controls only is as tall as its tallest text at its column's width.
void YLayoutGrid::SizeAllPlasticRows(const Columns& cols)
{
    // Has to follow the column widths, since the height of plastic text depends on them. These
    // rows were left out when the widths were measured, so they do not widen a column.
    for (Row& row : m_rows) {
        if (!row.allPlastic)
            continue;
        int64_t height = 0;
        for (int j = 0; j < m_columns; ++j) {
            YControl* c = row.cells[size_t(j)];
            if (c && IsShownInGrid(c) && GetRowSpan(c) <= 1 && c->GetFlag(YControlFlag::Plastic))
                height = std::max(height, PlasticHeight(c, cols.width[size_t(j)]));
        }
        row.height = YClampInt32(height);
    }
}

// The order matters: row heights must be known before plastic widths can be asked for, and column
// widths must be final before the all-plastic rows are sized.
YRect YLayoutGrid::Arrange(YControl*, const YRect& rect)
{
    const int64_t s = GetSpacing();
    const int n = m_columns;
    const bool anyAllPlastic = MeasureRows(nullptr);

    if (m_verticalFill) {
        // Rows with ratio 0 keep their measured height and the others divide what is left after
        // the gaps. Rows with neither height nor ratio get no gap.
        int64_t available = int64_t(rect.bottom) - rect.top + 1, ratioSum = 0, counted = 0;
        for (const Row& row : m_rows) {
            if (row.ratio > 0 || row.height > 0)
                ++counted;
            if (row.ratio == 0)
                available -= row.height;
            ratioSum += row.ratio;
        }
        available -= std::max<int64_t>(0, counted - 1) * s;
        for (Row& row : m_rows) {
            if (row.ratio == 0 || ratioSum == 0)
                continue;
            // Each share is taken from what remains, so rounding loses no pixel: 100 over three
            // equal ratios gives one row 34 and two 33.
            const int64_t height = YMulDiv(available, row.ratio, ratioSum);
            row.height = YClampInt32(height);
            available -= height;
            ratioSum -= row.ratio;
        }
    }

    Columns cols;
    for (int j = 0; j < n; ++j) {
        int64_t width = 0, ratio = 0;
        for (const Row& row : m_rows) {
            YControl* c = row.cells[size_t(j)];
            // Controls spanning several columns wait for the next loop, which widens columns only
            // where the single-column widths fall short.
            if (row.allPlastic || !c || SpanAt(c, j) > 1)
                continue;
            if (c->GetFlag(YControlFlag::Plastic))
                width = std::max(width, PlasticWidth(c, row.height));
            else if (c->GetLayoutRatio().x == 0)
                width = std::max(width, Width(c));
            else
                ratio = std::max<int64_t>(ratio, c->GetLayoutRatio().x);
        }
        // A column without anything fixed takes a share of the extra width.
        cols.width[size_t(j)] = width;
        cols.ratio[size_t(j)] = width == 0 && ratio == 0 ? 100 : ratio;
    }

    for (int j = 0; j < n; ++j) {
        for (const Row& row : m_rows) {
            YControl* c = row.cells[size_t(j)];
            if (!c || c->GetLayoutRatio().x != 0 || SpanAt(c, j) < 2)
                continue;
            const int64_t needed =
                c->GetFlag(YControlFlag::Plastic) ? PlasticWidth(c, row.height) : Width(c);
            WidenForSpan(cols, j, SpanAt(c, j), needed);
        }
    }

    ApplyColumnGroups(cols);

    int64_t available = int64_t(rect.right) - rect.left + 1 - int64_t(n - 1) * s, ratioSum = 0;
    for (int j = 0; j < n; ++j) {
        if (cols.ratio[size_t(j)] == 0)
            available -= cols.width[size_t(j)];
        ratioSum += cols.ratio[size_t(j)];
    }
    for (int j = 0; j < n; ++j) {
        const int64_t ratio = cols.ratio[size_t(j)];
        if (ratio <= 0 || ratioSum == 0)
            continue;
        // The measured width is a lower bound, and a column exceeding its share leaves less for
        // those after it. With 100 available, equal ratios and a first column needing 70, the
        // second gets 30.
        const int64_t width = std::max(YMulDiv(available, ratio, ratioSum), cols.width[size_t(j)]);
        cols.width[size_t(j)] = width;
        available -= width;
        ratioSum -= ratio;
    }

    if (anyAllPlastic)
        SizeAllPlasticRows(cols);

    const int rowCount = GetRowCount();
    int64_t y = rect.top;
    for (int i = 0; i < rowCount; ++i) {
        const Row& row = m_rows[size_t(i)];
        // A row without height takes no gap, and the controls that start in it are not placed.
        if (row.height <= 0)
            continue;
        int64_t x = rect.left;
        for (int k = 0; k < n; ++k) {
            if (YControl* c = row.cells[size_t(k)]) {
                const int m = SpanAt(c, k);
                const int q = std::max(1, std::min(GetRowSpan(c), rowCount - i));
                // A spanning control also covers the gaps between its cells: columns of 40 and 60
                // with a spacing of 4 give a width of 104.
                int64_t width = int64_t(m - 1) * s, height = int64_t(q - 1) * s;
                for (int u = k; u < k + m; ++u)
                    width += cols.width[size_t(u)];
                for (int v = i; v < i + q; ++v)
                    height += m_rows[size_t(v)].height;
                c->PlaceInRect({YClampInt32(x), YClampInt32(y), YClampInt32(x + width - 1),
                                YClampInt32(y + height - 1)});
            }
            x += cols.width[size_t(k)] + s;
        }
        y += row.height + s;
    }
    // The remainder lies below the grid and already excludes a gap after the last row: from top 0,
    // rows of 20 and 30 with a spacing of 4 leave it starting at 58.
    return {rect.left, YClampInt32(y), rect.right, rect.bottom};
}

// Unlike placing, this pass also counts the widths of stretchable controls, because the columns
// must be able to hold them.
void YLayoutGrid::ComputeSize(YControl*, SizeRecord& sizes, const SizeComputer& computer)
{
    const int64_t s = GetSpacing();
    const int n = m_columns;
    const bool anyAllPlastic = MeasureRows(&computer);

    Columns cols;
    int counted = 0;
    for (int j = 0; j < n; ++j) {
        int64_t width = 0, ratio = 0;
        for (const Row& row : m_rows) {
            YControl* c = row.cells[size_t(j)];
            if (row.allPlastic || !c || !IsShownInGrid(c) || SpanAt(c, j) > 1)
                continue;
            ++counted;
            if (c->GetFlag(YControlFlag::Plastic)) {
                width = std::max(width, PlasticWidth(c, row.height));
            } else {
                width = std::max<int64_t>(width, computer.Width(*c));
                ratio = std::max<int64_t>(ratio, c->GetLayoutRatio().x);
            }
        }
        cols.width[size_t(j)] = width;
        cols.ratio[size_t(j)] = ratio;
    }
    // With no cell accepted by the loop above, the record is left unchanged, without even a gap.
    if (counted == 0)
        return;

    for (int j = 0; j < n; ++j) {
        for (const Row& row : m_rows) {
            YControl* c = row.cells[size_t(j)];
            if (row.allPlastic || !c || !IsShownInGrid(c) || SpanAt(c, j) < 2)
                continue;
            WidenForSpan(cols, j, SpanAt(c, j), computer.Width(*c));
        }
    }

    // Every stretchable column gets at least its width when the total is shared by ratio.
    int64_t ratioSum = 0, total = 0;
    for (int j = 0; j < n; ++j)
        ratioSum += cols.ratio[size_t(j)];
    // The total is the smallest that satisfies the most demanding column. Widths of 30 and 50 with
    // ratios of 1 and 2 ask for 90 and 75, so 90 is shared out as 30 and 60.
    for (int j = 0; j < n; ++j)
        if (cols.ratio[size_t(j)] > 0)
            total = std::max(total, YMulDiv(cols.width[size_t(j)], ratioSum, cols.ratio[size_t(j)]));
    if (ratioSum > 0)
        for (int j = 0; j < n; ++j)
            if (cols.ratio[size_t(j)] > 0)
                cols.width[size_t(j)] = YMulDiv(cols.ratio[size_t(j)], total, ratioSum);

    if (anyAllPlastic)
        SizeAllPlasticRows(cols);
    ApplyColumnGroups(cols);

    int64_t width = int64_t(n - 1) * s, height = 0;
    for (int j = 0; j < n; ++j)
        width += cols.width[size_t(j)];
    for (const Row& row : m_rows)
        if (row.height > 0)
            height += row.height + s;
    // Takes back the gap counted after the last row; the lower bound covers a grid in which no row
    // has height.
    height = std::max<int64_t>(0, height - s);
    // The grid is reported as a strip along the top edge, matching Arrange, which returns the area
    // below it.
    AddStrip(sizes, Edge::Top, YClampInt32(height), YClampInt32(width), int(s));
}
