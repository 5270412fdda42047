#pragma once
// STML table rows ("tr", and the bullet rows of "li") and their cells, which are containers again.
#include "controls/stml/YSTMLItem.h"

#include <cstdint>
#include <memory>

class YSTMLTableCell : public YSTMLContainer {
public:
    YSTMLTableCell() { width = YSTMLSize{YSTMLSize::kPercent, 0, 0}; }

    std::unique_ptr<YSTMLItem> Clone() const override;
    int32_t Layout(YSTMLContext& context, int32_t width, int32_t heightLeft) override;
    int32_t GetHeightForWidth(YSTMLContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(YSTMLContext& context) override;
    int32_t GetLineHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint8_t state) override;

    // Padding and border: what the content lies inside on each side.
    int64_t Inset() const noexcept { return int64_t(padding) + border; }

    int32_t columnWidth = 0;  // from the row's last column computation
    YSTMLSize width;
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t valign = 0;  // YVerticalObjectLayout
    bool autosize = false;
};

class YSTMLTableRow : public YSTMLItem {
public:
    YSTMLTableRow() = default;
    YSTMLTableRow(const YSTMLTableRow& other);

    std::unique_ptr<YSTMLItem> Clone() const override;
    int32_t Layout(YSTMLContext& context, int32_t width, int32_t heightLeft) override;
    int32_t GetHeightForWidth(YSTMLContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(YSTMLContext& context) override;
    int32_t GetLineHeight(YSTMLContext& context) override;
    void Draw(YSTMLContext& context, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint8_t state) override;
    bool CanWrap() const override;

    YOwnedList<YSTMLTableCell> cells;
    YSTMLSize height;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpaces = 0;

private:
    int64_t Inset() const noexcept { return int64_t(padding) + border; }
    int64_t Spaces() const noexcept
    {
        return int64_t(cellSpaces) * std::max(cells.GetCount() - 1, 0);
    }
    // Column widths for the inner width; returns F, the sum of the fixed columns.
    int64_t ComputeColumns(YSTMLContext& context, int64_t inner);
};
