/*
 * Arranges child controls in a grid whose column widths and row heights are real numbers, and lets
 * the pointer move space between neighbouring lines. SetGrid creates the lines; SetCell then ties
 * a child to a cell, records its minimal size and takes its layout ratios as the sizes of its
 * column and row. On a size change the minimums are computed first, Distribute fits the sizes to
 * the client area, and the children are placed from the result. Painting and hit testing derive
 * the separators from those same sizes, so a drag only changes two sizes and asks for a new
 * layout. Several methods call each other while holding the control's lock and take it again
 * inside.
 */
#include "controls/YSplitter.h"

#include "controls/YRealAttribute.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "ui/YLayout.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <cmath>

namespace {

// Drops the fraction, so 99.7 gives 99. NaN is caught first because casting it to an integer is
// undefined, and the bound of 9.0e18 lies below the int64_t maximum of about 9.22e18, which keeps
// the cast defined for infinities too.
int64_t Truncated(double value)
{
    if (std::isnan(value))
        return 0;
    return int64_t(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
}

// Where the separator after line i starts, measured from the client edge.
int64_t SeparatorStart(const std::vector<YSplitter::Line>& lines, int i, int separator)
{
    int64_t at = 0;
    for (int j = 0; j <= i; ++j)
        at += Truncated(lines[size_t(j)].size);
    return at + int64_t(i) * separator;
}

// The separator of lines under p (from the client edge), or -1.
int HitLine(const std::vector<YSplitter::Line>& lines, int64_t p, int separator, int32_t& grab,
            bool remember)
{
    // The last line has no separator behind it, so the loop stops one short. Both ends of the
    // range count: a start of 100 and a separator of 4 cover 100 to 103, while a separator of 0
    // covers nothing.
    for (int i = 0; i + 1 < int(lines.size()); ++i) {
        const int64_t start = SeparatorStart(lines, i, separator);
        if (p >= start && p <= start + separator - 1) {
            if (remember)
                grab = YClampInt32(p - start);
            return i;
        }
    }
    return -1;
}

YString Key(const char* format, int index)
{
    return YFormatter(format).Arg(index).GetText();
}

void CheckIndex(int index, size_t count)
{
    if (index < 0 || size_t(index) >= count)
        throw YException("Index out of range.", 0);
}

} // namespace

YSplitter::YSplitter(YControl* parent, const YString& name, bool background)
    : YPanel(parent, name, background)
{
    if (!background)
        SetControlType(YControlType::NoBackground);
    SetFlag(YControlFlag::Hot, true);
    // The cells' help counts as the splitter's own.
    SetFlag(YControlFlag::Container, true);
    ResetSizeFromStyle();
}

YSplitter::~YSplitter() = default;

// The bars between columns stand upright, hence the V metric. Without a style, or with a negative
// metric, the thickness is 0 and HitLine finds nothing to drag.
int YSplitter::ColumnSeparator() const
{
    YStyle* style = GetStyle();
    return style ? std::max(0, style->GetMetric(int(YStdMetric::VSplitterSize))) : 0;
}

int YSplitter::RowSeparator() const
{
    YStyle* style = GetStyle();
    return style ? std::max(0, style->GetMetric(int(YStdMetric::HSplitterSize))) : 0;
}

// Compares the stored pointer with the children and does not follow it, so a stale pointer is
// never dereferenced. Use this instead of reading cell.control wherever the control itself is
// needed.
YControl* YSplitter::LiveControl(const Cell& cell) const
{
    if (!cell.control)
        return nullptr;
    // A cell's control that was deleted since is no longer among the children.
    const YList<YControl*>& children = GetChildren();
    return std::find(children.begin(), children.end(), cell.control) != children.end()
               ? cell.control
               : nullptr;
}

void YSplitter::SetGrid(int columns, int rows)
{
    {
        auto guard = WriteLock();
        columns = std::max(columns, 0);
        rows = std::max(rows, 0);
        // Resizing keeps the cells and lines that remain, so a grid can grow without losing its
        // controls. m_cells must keep the same dimensions as m_rows and m_columns, because the
        // loops in the other methods index it by their counts.
        m_cells.resize(size_t(rows));
        for (std::vector<Cell>& row : m_cells)
            row.resize(size_t(columns));
        m_rows.resize(size_t(rows));
        m_columns.resize(size_t(columns));
        // A drag in progress could refer to a line that has just been removed, so it ends here.
        m_draggedColumn = m_draggedRow = -1;
    }
    if (GetTopWindow()->GetFlag(YControlFlag::NativeWindow))
        UpdateLayout();
}

void YSplitter::SetCell(int column, int row, YControl* control)
{
    auto guard = WriteLock();
    CheckIndex(row, m_rows.size());
    CheckIndex(column, m_columns.size());
    Cell& cell = m_cells[size_t(row)][size_t(column)];
    cell.control = control;
    if (!control) {
        cell.minimalWidth = cell.minimalHeight = 1;
        return;
    }
    // The minimal size is brought up to date and then copied into the cell. ComputeMinimums reads
    // only that copy, so a later change in the child counts only after another SetCell.
    control->ComputeMinimalSize();
    const YSize minimal = control->GetMinimalSizeField();
    cell.minimalWidth = minimal.width;
    cell.minimalHeight = minimal.height;
    const YPoint ratio = control->GetLayoutRatio();
    // The control set last in a column or row decides its size, replacing what an earlier cell or
    // SetColumnSize left there. A ratio of 0 is allowed: Distribute raises it to 1.
    m_columns[size_t(column)].size = ratio.x;
    m_rows[size_t(row)].size = ratio.y;
}

YControl* YSplitter::GetCell(int column, int row) const
{
    auto guard = ReadLock();
    CheckIndex(row, m_rows.size());
    CheckIndex(column, m_columns.size());
    return LiveControl(m_cells[size_t(row)][size_t(column)]);
}

int YSplitter::GetColumnCount() const
{
    auto guard = ReadLock();
    return int(m_columns.size());
}

int YSplitter::GetRowCount() const
{
    auto guard = ReadLock();
    return int(m_rows.size());
}

YSplitter::Line YSplitter::GetColumn(int index) const
{
    auto guard = ReadLock();
    CheckIndex(index, m_columns.size());
    return m_columns[size_t(index)];
}

YSplitter::Line YSplitter::GetRow(int index) const
{
    auto guard = ReadLock();
    CheckIndex(index, m_rows.size());
    return m_rows[size_t(index)];
}

// Only the number changes here. The children move at the next layout, which treats the size as a
// proportion.
void YSplitter::SetColumnSize(int index, double size)
{
    auto guard = WriteLock();
    CheckIndex(index, m_columns.size());
    m_columns[size_t(index)].size = size;
}

void YSplitter::SetRowSize(int index, double size)
{
    auto guard = WriteLock();
    CheckIndex(index, m_rows.size());
    m_rows[size_t(index)].size = size;
}

int YSplitter::GetDraggedColumn() const
{
    auto guard = ReadLock();
    return m_draggedColumn;
}

int YSplitter::GetDraggedRow() const
{
    auto guard = ReadLock();
    return m_draggedRow;
}

void YSplitter::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    auto guard = WriteLock();
    if (item.HasAttribute("background"))
        SetControlType(item.GetCachedAttribute().ToInt64() != 0 ? YControlType::Control
                                                                  : YControlType::NoBackground);
    const int64_t columns = item.GetAttribute("columns", "1").ToInt64();
    const int64_t rows = item.GetAttribute("rows", "1").ToInt64();
    // The grid is bounded by its cells, not by each side: 4096 x 4096 would be millions.
    const int64_t boundedColumns = std::clamp<int64_t>(columns, 0, kMaxCells);
    // With 100 columns, 4096 / 100 leaves at most 40 rows. Zero columns are counted as one here to
    // avoid dividing by zero.
    const int64_t boundedRows =
        std::clamp<int64_t>(rows, 0, kMaxCells / std::max<int64_t>(boundedColumns, 1));
    SetGrid(int(boundedColumns), int(boundedRows));
    // The element's controls fill the cells row by row.
    const YList<YControl*> children = GetChildren();
    // Three children in a grid of two columns and two rows fill the first row and the first cell
    // of the second; the last cell stays empty. Children beyond the last cell are assigned to
    // none.
    size_t next = 0;
    for (size_t row = 0; row < m_rows.size(); ++row)
        for (size_t column = 0; column < m_columns.size(); ++column) {
            if (next >= size_t(children.GetCount()))
                return;
            SetCell(int(column), int(row), children[int(next++)]);
        }
}

// Columns are reset to 1 and raised cell by cell while the rows are walked; a row's minimum is
// settled at the end of its own pass. Minimal heights of 20 and 35 in one row give 36. The one is
// added in int64_t, so a size at the int32_t limit is clamped instead of wrapping.
void YSplitter::ComputeMinimums()
{
    auto guard = WriteLock();
    for (Line& column : m_columns)
        column.minimum = 1;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        int64_t tallest = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const Cell& cell = m_cells[r][c];
            tallest = std::max<int64_t>(tallest, cell.minimalHeight);
            m_columns[c].minimum =
                YClampInt32(std::max<int64_t>(m_columns[c].minimum, int64_t(cell.minimalWidth) + 1));
        }
        m_rows[r].minimum = YClampInt32(tallest + 1);
    }
}

void YSplitter::Distribute(int64_t available, std::vector<Line>& lines)
{
    // Every line counts as at least one pixel, in the sum and in its share alike, so that the
    // shares add up to the space and a distributed set distributes to itself.
    double sum = 0;
    for (Line& line : lines) {
        // An infinite or NaN size counts as 1. The floor also keeps sum at 1 or more for a
        // non-empty set, so the division below is never by zero.
        line.size = std::isfinite(line.size) ? std::max(line.size, 1.0) : 1.0;
        sum += line.size;
    }
    const double target = available < 1 ? 0.0 : double(available);
    // Sizes that already fill the space, within a small relative tolerance, are not rescaled, so
    // repeated layouts do not gather rounding errors. Otherwise 200 pixels for sizes 100 and 300
    // become 50 and 150.
    if (std::abs(target - sum) > 1e-9 * std::max(1.0, target))
        for (Line& line : lines) {
            const double scaled = target * line.size / sum;
            line.size = (scaled < 1 || target < 1 || !std::isfinite(scaled)) ? 1.0
                                                                           : std::min(scaled, target);
        }
    // Lines below their minimum get it from the earliest others, in exact amounts: what one
    // gains another gives up.
    double deficit = 0, surplus = 0;
    // Carrying on with 50 and 150 and minimums of 60 and 1, the deficit is 10 and the surplus 149.
    // The first line is then set to 60 and the second gives 10, which leaves 140 and keeps the
    // total at 200.
    for (const Line& line : lines) {
        const double d = line.size - line.minimum;
        (d < 0 ? deficit : surplus) += std::abs(d);
    }
    // Not enough to go round: the sizes stay proportional.
    if (deficit <= 0 || surplus < deficit)
        return;
    double remaining = deficit;
    for (Line& line : lines) {
        const double d = line.size - line.minimum;
        if (d < 0) {
            line.size = line.minimum;
        } else {
            // A line gives no more than its own excess, so giving cannot push it below its
            // minimum.
            const double give = std::min(d, remaining);
            line.size -= give;
            remaining -= give;
        }
    }
}

void YSplitter::GetMinimalClientSize(int& width, int& height)
{
    // This has to come before the read lock, because it writes the minimums under the write lock.
    ComputeMinimums();
    auto guard = ReadLock();
    int64_t w = int64_t(ColumnSeparator()) * std::max<int64_t>(0, int64_t(m_columns.size()) - 1);
    for (const Line& column : m_columns)
        w += column.minimum;
    int64_t h = int64_t(RowSeparator()) * std::max<int64_t>(0, int64_t(m_rows.size()) - 1);
    for (const Line& row : m_rows)
        h += row.minimum;
    width = YClampInt32(w);
    height = YClampInt32(h);
}

void YSplitter::GetLayoutFlags(int& bits)
{
    auto guard = ReadLock();
    bits = 0;
    for (const std::vector<Cell>& row : m_cells)
        for (const Cell& cell : row) {
            YControl* control = LiveControl(cell);
            // Empty cells and hidden children have no say. One visible child with a positive ratio
            // is enough to set the bit for the whole splitter.
            if (!control || !control->GetFlag(YControlFlag::Visible))
                continue;
            const YPoint ratio = control->GetLayoutRatio();
            if (ratio.x > 0)
                bits |= kStretchH;
            if (ratio.y > 0)
                bits |= kStretchV;
        }
}

void YSplitter::OnSizeChanged()
{
    auto guard = WriteLock();
    YControl::OnSizeChanged();
    // Distribute reads the minimums, so they must be current before it runs.
    ComputeMinimums();
    const YRect client = GetFreeClientRect();
    const int columnSeparator = ColumnSeparator(), rowSeparator = RowSeparator();
    const int64_t columnSeparators =
        int64_t(columnSeparator) * std::max<int64_t>(0, int64_t(m_columns.size()) - 1);
    const int64_t rowSeparators =
        int64_t(rowSeparator) * std::max<int64_t>(0, int64_t(m_rows.size()) - 1);
    // Rectangle edges are inclusive, hence the + 1: a client from 0 to 203 is 204 pixels wide, and
    // one separator of 4 leaves 200 for two columns.
    Distribute(int64_t(client.right) - client.left + 1 - columnSeparators, m_columns);
    Distribute(int64_t(client.bottom) - client.top + 1 - rowSeparators, m_rows);
    int64_t y = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const int64_t y2 = Truncated(double(y) + m_rows[r].size - 1);
        int64_t x = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            // x2 is the last pixel of the cell. Two columns of 100 with a separator of 4 give 0 to
            // 99, then a start at 99 + 4 + 1 = 104 and an end at 203.
            const int64_t x2 = Truncated(double(x) + m_columns[c].size - 1);
            if (YControl* control = LiveControl(m_cells[r][c]))
                control->PlaceInRect(
                    {YClampInt32(x), YClampInt32(y), YClampInt32(x2), YClampInt32(y2)});
            x = x2 + columnSeparator + 1;
        }
        y = y2 + rowSeparator + 1;
    }
}

void YSplitter::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    YStyle* style = GetStyle();
    if (!style)
        return;
    const YRect client = GetFreeClientRect();
    const int columnSeparator = ColumnSeparator(), rowSeparator = RowSeparator();
    for (int i = 0; i + 1 < int(m_columns.size()); ++i) {
        const int64_t x = client.left + SeparatorStart(m_columns, i, columnSeparator);
        style->DrawSplitter(this, drawer, YClampInt32(x), client.top,
                            YClampInt32(x + columnSeparator - 1), client.bottom, 2,
                            i == m_draggedColumn);
    }
    for (int i = 0; i + 1 < int(m_rows.size()); ++i) {
        const int64_t y = client.top + SeparatorStart(m_rows, i, rowSeparator);
        style->DrawSplitter(this, drawer, client.left, YClampInt32(y), client.right,
                            YClampInt32(y + rowSeparator - 1), 1, i == m_draggedRow);
    }
}

void YSplitter::HitTestSeparator(int x, int y, bool remember, int& column, int& row)
{
    // Remembering writes the grab offsets and so needs the write lock; a plain test only reads.
    auto guard = remember ? WriteLock() : ReadLock();
    column = row = -1;
    const YRect client = GetFreeClientRect();
    // HitLine knows nothing of the client's extent, so points outside it are turned away here.
    if (x < client.left || x > client.right || y < client.top || y > client.bottom)
        return;
    // The two directions are tested independently, so a point on a crossing reports both a column
    // and a row.
    column = HitLine(m_columns, int64_t(x) - client.left, ColumnSeparator(), m_grabX, remember);
    row = HitLine(m_rows, int64_t(y) - client.top, RowSeparator(), m_grabY, remember);
}

void YSplitter::MoveSeparator(int64_t pointer, int index, int separator, int grab,
                              std::vector<Line>& lines)
{
    // The last line has no neighbour to trade space with, so the line after index must exist.
    if (index < 0 || size_t(index) + 1 >= lines.size())
        return;
    // Becomes the new size of line index once the grab offset and everything in front of that line
    // are taken off. With three lines of 100, a separator of 4, index 1, pointer 230 and grab 2,
    // it is 228 - 104 = 124.
    int64_t wanted = pointer - grab;
    for (int j = 0; j < index; ++j)
        wanted -= Truncated(lines[size_t(j)].size) + separator;
    Line& line = lines[size_t(index)];
    Line& next = lines[size_t(index) + 1];
    // The pair's total stays fixed, so the lines after it do not move. In the example 200 splits
    // into 124 and 76; with minimums of 20, a pointer at 400 would stop at 180 and 20.
    const int64_t total = Truncated(line.size + next.size);
    wanted = std::max<int64_t>(std::min<int64_t>(wanted, total - next.minimum), line.minimum);
    line.size = double(wanted);
    next.size = double(total - wanted);
}

bool YSplitter::ProcessEvent(YSystemEvent& event)
{
    const YPoint origin = GetOrigin();
    const int x = YClampInt32(int64_t(event.x) - origin.x);
    const int y = YClampInt32(int64_t(event.y) - origin.y);
    switch (event.kind) {
    case YSystemEvent::LeftDown: {
        int column = -1, row = -1;
        // Passing true stores where inside the separator the press landed. MoveSeparator subtracts
        // that offset, so the separator does not jump when the drag begins.
        HitTestSeparator(x, y, true, column, row);
        if (column >= 0 || row >= 0) {
            auto guard = WriteLock();
            m_draggedColumn = column;
            m_draggedRow = row;
            Invalidate();
        }
        return true;
    }
    case YSystemEvent::LeftUp: {
        auto guard = WriteLock();
        m_draggedColumn = m_draggedRow = -1;
        Invalidate();
        return true;
    }
    case YSystemEvent::MouseMove: {
        bool moved = false;
        {
            auto guard = WriteLock();
            if (GetFlag(YControlFlag::LeftPressed)) {
                const YRect client = GetFreeClientRect();
                if (m_draggedColumn >= 0)
                    MoveSeparator(int64_t(x) - client.left, m_draggedColumn, ColumnSeparator(),
                                  m_grabX, m_columns);
                if (m_draggedRow >= 0)
                    MoveSeparator(int64_t(y) - client.top, m_draggedRow, RowSeparator(), m_grabY,
                                  m_rows);
                moved = m_draggedColumn >= 0 || m_draggedRow >= 0;
            }
        }
        // The layout is requested after both directions have been moved and the guard above has
        // ended, so dragging a crossing costs one layout per move.
        if (moved)
            UpdateLayout();
        return true;
    }
    default:
        return YControl::ProcessEvent(event);
    }
}

void YSplitter::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    int column = -1, row = -1;
    {
        auto guard = ReadLock();
        column = m_draggedColumn;
        row = m_draggedRow;
    }
    // During a drag the dragged indices pick the cursor, even when a minimum has stopped the
    // separator and the pointer has run past it. The hover test passes false to leave the stored
    // grab offsets alone.
    if (column < 0 && row < 0)
        HitTestSeparator(x, y, false, column, row);
    if (column >= 0 && row >= 0) {
        custom = nullptr;
        cursor = int(YStdCursor::Size);
    } else if (column >= 0) {
        custom = nullptr;
        cursor = int(YStdCursor::ArrowLR);
    } else if (row >= 0) {
        custom = nullptr;
        cursor = int(YStdCursor::ArrowUD);
    } else {
        YControl::GetCursor(x, y, cursor, custom);
    }
}

void YSplitter::WriteHelp(YXMLItem& item)
{
    auto guard = ReadLock();
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Splitter"));
    item.SetAttribute("control", YTranslate("Splitter is typically used to subdivide an area "
                                            "between multiple editors. "));
    static const char* const kLines[] = {
        "<control>Drag a separator</control> to resize a row or column.",
        ("<control>Drag a crossing of two separators</control> to resize all affected rows "
         "and columns."),
    };
    for (const char* line : kLines)
        item.AddSubItem("controlitem")->text = YTranslate(line);
}

bool YSplitter::HasHelpContent()
{
    return true;
}

bool YSplitter::SaveState(YXMLItem& item)
{
    YControl::SaveState(item);
    auto guard = WriteLock();
    // The prefixes are "row" and "columns", giving names such as row0 and columns0. LoadState must
    // use the same ones, or saved sizes are no longer found.
    for (size_t i = 0; i < m_rows.size(); ++i)
        item.SetAttributeDouble(Key("row{0}", int(i)), m_rows[i].size);
    for (size_t i = 0; i < m_columns.size(); ++i)
        item.SetAttributeDouble(Key("columns{0}", int(i)), m_columns[i].size);
    return true;
}

void YSplitter::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    auto guard = WriteLock();
    // A saved size that is no number or negative is not a proportion: the size stays.
    auto load = [&item](const YString& key, Line& line) {
        double size = line.size;
        if (YReadFiniteAttribute(item, key, size) && size >= 0)
            line.size = size;
    };
    // Only lines of the present grid are looked up, so the grid must be set up before its state is
    // loaded. No layout is requested here; the sizes take effect at the next one.
    for (size_t i = 0; i < m_rows.size(); ++i)
        load(Key("row{0}", int(i)), m_rows[i]);
    for (size_t i = 0; i < m_columns.size(); ++i)
        load(Key("columns{0}", int(i)), m_columns[i]);
}
