/*
 * Measures, lays out and draws one row of cells side by side, each cell being a container inside
 * its own padding and border. Layout, Draw and the width measurements first run ComputeColumns,
 * which leaves a columnWidth in each cell; it fits only the width last computed for. Layout has to
 * run before Draw, because a cell places its content by the laidOutHeight that Layout stored.
 */
#include "controls/stml/YSTMLTable.h"

#include "core/YEnumNames.h"
#include "core/YMulDiv.h"

#include <algorithm>
#include <limits>

using namespace YSTMLMath;

namespace {

constexpr int32_t kUnbounded = std::numeric_limits<int32_t>::max();

bool IsPercentColumn(const YSTMLTableCell& cell)
{
    // Autosize wins over the width: a new cell's width is 0 percent, so without this test an
    // autosize cell would also count as an open percent column.
    return !cell.autosize && cell.width.kind == YSTMLSize::kPercent;
}

// x / y rounded up, for y above 0.
int64_t DivideUp(int64_t x, int64_t y) { return x >= 0 ? (x + y - 1) / y : x / y; }

} // namespace

// ---------------------------------------------------------------- cell

std::unique_ptr<YSTMLItem> YSTMLTableCell::Clone() const
{
    return std::make_unique<YSTMLTableCell>(*this);
}

int32_t YSTMLTableCell::Layout(YSTMLContext& context, int32_t width, int32_t heightLeft)
{
    const int64_t d2 = 2 * Inset();
    int64_t content = YSTMLContainer::Layout(context, YClampInt32(width - d2), YClampInt32(heightLeft - d2));
    // Room for less than the padding and border leaves the cell the height left, as the content's
    // own bound would, without that content going below nothing.
    laidOutHeight = ClampSize(std::min<int64_t>(content + d2, heightLeft));
    return laidOutHeight;
}

int32_t YSTMLTableCell::GetHeightForWidth(YSTMLContext& context, int32_t width,
                                          int32_t& usedWidth)
{
    const int64_t d2 = 2 * Inset();
    int64_t result = YSTMLContainer::GetHeightForWidth(context, YClampInt32(width - d2), usedWidth);
    usedWidth = ClampSize(usedWidth + d2);
    return ClampSize(result + d2);
}

int32_t YSTMLTableCell::GetMinimalWidth(YSTMLContext& context)
{
    int64_t result = YSTMLContainer::GetMinimalWidth(context);
    // A percentage depends on the row's width, which is not known here, so such a cell asks only
    // for its content's minimum; other widths act as a lower bound.
    if (width.kind != YSTMLSize::kPercent)
        result = std::max(result, Resolve(context, width, 0, false));
    return ClampSize(result + 2 * Inset());
}

int32_t YSTMLTableCell::GetLineHeight(YSTMLContext& context)
{
    return ClampSize(YSTMLContainer::GetLineHeight(context) + 2 * Inset());
}

void YSTMLTableCell::Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint8_t state)
{
    uint8_t content = DrawBackground(context, left, top, right, bottom, state, border, borderAlpha);
    const int64_t d = Inset();
    // The distance from the content's first pixel row to its last, as bottom is inclusive. With
    // top 0, bottom 99, an inset of 2 and a laid-out height of 24 it is 19: bottom alignment runs
    // from 78 to 97, centring starts at 40.
    const int64_t contentHeight = int64_t(laidOutHeight) - 2 * d - 1;
    int64_t y = top + d;
    if (valign == int32_t(YVerticalObjectLayout::Center)) {
        int64_t centred = (int64_t(top) + bottom) / 2 - contentHeight / 2;
        y = std::max(y, centred);
    } else if (valign == int32_t(YVerticalObjectLayout::Bottom)) {
        y = std::max(y, bottom - d - contentHeight);
    }
    DrawChildren(context, YClampInt32(left + d), YClampInt32(y), YClampInt32(right - d), content);
}

// ---------------------------------------------------------------- row

YSTMLTableRow::YSTMLTableRow(const YSTMLTableRow& other)
    : YSTMLItem(other), height(other.height), padding(other.padding),
      borderAlpha(other.borderAlpha), border(other.border), cellSpaces(other.cellSpaces)
{
    for (const YSTMLTableCell* cell : other.cells)
        cells.Add(new YSTMLTableCell(*cell));
}

std::unique_ptr<YSTMLItem> YSTMLTableRow::Clone() const
{
    return std::make_unique<YSTMLTableRow>(*this);
}

// Works in three passes: widths that do not depend on the row, along with the sum of percentages;
// shares for the open cells (0 percent); then percent widths, which need the complete fixed sum.
// With inner 300 and 100 fixed, a 25 percent column gets 50.
int64_t YSTMLTableRow::ComputeColumns(YSTMLContext& context, int64_t inner)
{
    int64_t fixed = 0, total = 0, open = 0;
    for (YSTMLTableCell* cell : cells) {
        const int64_t d2 = 2 * cell->Inset();
        if (cell->autosize) {
            int32_t used = 0;
            cell->GetHeightForWidth(context, kUnbounded, used);
            cell->columnWidth = ClampSize(used + d2);
            fixed += cell->columnWidth;
        } else if (cell->width.kind != YSTMLSize::kPercent) {
            cell->columnWidth = ClampSize(Resolve(context, cell->width, 0, false) + d2);
            fixed += cell->columnWidth;
        } else {
            total += cell->width.value;
            if (cell->width.value == 0)
                ++open;
        }
    }
    // Dividing what is left by the cells still open passes the rounding remainder on to the last
    // ones: three open cells and nothing taken give 33, 33 and 34.
    int64_t left = 100 - total;
    for (YSTMLTableCell* cell : cells) {
        if (open == 0)
            break;
        if (IsPercentColumn(*cell) && cell->width.value == 0) {
            // Percentages beyond 100 leave the open cells nothing, never less.
            int64_t share = std::max<int64_t>(left / open, 0);
            // Written into the cell itself, so the next computation counts it as an ordinary
            // percentage; a share of 0 leaves the cell open again.
            cell->width.value = YClampInt32(share);
            left -= share;
            --open;
        }
    }
    for (YSTMLTableCell* cell : cells) {
        if (IsPercentColumn(*cell))
            cell->columnWidth = ClampSize(YMulDiv(inner - fixed, cell->width.value, 100));
    }
    return fixed;
}

int32_t YSTMLTableRow::Layout(YSTMLContext& context, int32_t width, int32_t heightLeft)
{
    const int64_t p2 = 2 * Inset();
    ComputeColumns(context, int64_t(width) - Spaces() - p2);
    int64_t tallest = 0;
    for (YSTMLTableCell* cell : cells)
        tallest = std::max<int64_t>(tallest, cell->Layout(context, cell->columnWidth,
                                                          YClampInt32(heightLeft - p2)));
    int64_t result = tallest + p2;
    // A percentage is taken of the height left and can only raise the row: 30 percent of 200 gives
    // 60, but content needing 80 keeps 80.
    if (height.kind == YSTMLSize::kPercent) {
        if (height.value > 0)
            result = std::max(result, int64_t(heightLeft) * height.value / 100);
    } else if (height.IsFixed()) {
        result = std::max(result, std::min<int64_t>(Resolve(context, height, 0, true), heightLeft));
    }
    laidOutHeight = ClampSize(result);
    return laidOutHeight;
}

int32_t YSTMLTableRow::GetHeightForWidth(YSTMLContext& context, int32_t width,
                                         int32_t& usedWidth)
{
    if (height.IsFixed()) {
        usedWidth = GetMinimalWidth(context);
        return ClampSize(Resolve(context, height, 0, true));
    }
    const int64_t p2 = 2 * Inset();
    int64_t used = Spaces() + p2;
    ComputeColumns(context, width - used);
    int64_t tallest = 0, widestShare = 0;
    for (YSTMLTableCell* cell : cells) {
        int32_t cellUsed = 0;
        tallest = std::max<int64_t>(tallest,
                                    cell->GetHeightForWidth(context, cell->columnWidth, cellUsed));
        // A percent column needs the shared remainder to be wide enough for its part: 50 used at
        // 25 percent asks for 200. The largest demand covers the others too, hence a maximum, not
        // a sum.
        if (!IsPercentColumn(*cell))
            used += cell->columnWidth;
        else if (cell->width.value > 0)
            widestShare = std::max(widestShare, DivideUp(int64_t(cellUsed) * 100, cell->width.value));
    }
    usedWidth = ClampSize(used + widestShare);
    return ClampSize(tallest + p2);
}

int32_t YSTMLTableRow::GetMinimalWidth(YSTMLContext& context)
{
    // Called with no inner width just for the fixed sum and the open shares; the percent widths it
    // stores are of no use for layout.
    int64_t fixed = ComputeColumns(context, 0);
    int64_t widestShare = 0;
    for (YSTMLTableCell* cell : cells) {
        // The test for above 0 also keeps a zero divisor out. Rounding up matters: 10 at 33
        // percent needs 31, as 30 would yield 9.9.
        if (IsPercentColumn(*cell) && cell->width.value > 0)
            widestShare = std::max(
                widestShare,
                DivideUp(int64_t(cell->GetMinimalWidth(context)) * 100, cell->width.value));
    }
    return ClampSize(fixed + widestShare + Spaces() + 2 * Inset());
}

int32_t YSTMLTableRow::GetLineHeight(YSTMLContext& context)
{
    if (height.IsFixed())
        return ClampSize(Resolve(context, height, 0, true));
    int64_t tallest = 0;
    for (YSTMLTableCell* cell : cells)
        tallest = std::max<int64_t>(tallest, cell->GetLineHeight(context));
    return ClampSize(tallest + 2 * Inset());
}

void YSTMLTableRow::Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, uint8_t state)
{
    uint8_t content = DrawBackground(context, left, top, right, bottom, state, border, borderAlpha);
    const int64_t p = Inset();
    // Recomputed because a measuring call may have overwritten the widths since Layout. The + 1 is
    // there because right is the last pixel column inside the box.
    ComputeColumns(context, int64_t(right) - left + 1 - Spaces() - 2 * p);
    int64_t x = left + p;
    for (YSTMLTableCell* cell : cells) {
        cell->Draw(context, YClampInt32(x), YClampInt32(top + p), YClampInt32(x + cell->columnWidth - 1),
                   YClampInt32(bottom - p), content);
        x += int64_t(cell->columnWidth) + cellSpaces;
    }
}

bool YSTMLTableRow::CanWrap() const
{
    // A row without cells cannot wrap.
    return std::any_of(cells.begin(), cells.end(),
                       [](const YSTMLTableCell* cell) { return cell->CanWrap(); });
}
