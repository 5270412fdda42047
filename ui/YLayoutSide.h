#pragma once
// Layouts that stack their controls in one line: a side layout takes a strip along one edge of
// the free area and hands the rest on; a client layout fills the whole free area. Controls with
// a ratio on the stacking axis share what the others leave, in proportion to their ratios.
#include "ui/YLayout.h"

#include <cstdint>

class YLayoutSideBase : public YLayout {
public:
    // What one pass over the visible controls of a line found.
    struct Measure {
        int64_t ratioSum = 0;
        int64_t fixed = 0;               // fixed extents, spacings and extra space
        int64_t plasticWithRatio = 0;    // extents of plastic controls that stretch
        int64_t plasticWithoutRatio = 0; // extents of plastic controls that do not
        int visible = 0;
    };

    // Column forms stack top to bottom, row forms left to right. A plastic control's extent
    // along the line is rewritten for the available extent across it.
    Measure MeasureColumn(int available, const SizeComputer& computer);
    Measure MeasureRow(int available, const SizeComputer& computer);
    void PlaceColumn(const YRect& rect, int64_t fixed, int64_t ratioSum);
    void PlaceRow(const YRect& rect, int64_t fixed, int64_t ratioSum);
    // The least length along the line that gives every stretchable control its extent.
    int LeastColumnLength(int64_t base, int64_t ratioSum, const SizeComputer& computer);
    int LeastRowLength(int64_t base, int64_t ratioSum, const SizeComputer& computer);
    // The largest extent across the line of a visible control; visible counts them.
    int ColumnThickness(const SizeComputer& computer, int& visible);
    int RowThickness(const SizeComputer& computer, int& visible);

    // "space": extra room after the control in the line.
    void LoadChildFromXml(YControl* control, YXMLItem& element) override;

protected:
    YLayoutSideBase(YControl* owner, int32_t field) : YLayout(owner), m_field(field) {}

    Measure MeasureLine(bool row, int available, const SizeComputer& computer);
    void PlaceLine(bool row, const YRect& rect, int64_t fixed, int64_t ratioSum);
    int LeastLength(bool row, int64_t base, int64_t ratioSum, const SizeComputer& computer);
    int Thickness(bool row, const SizeComputer& computer, int& visible);

    int32_t m_field;  // the side of a side layout, the direction of a client layout
};

// A strip along one edge: 0 left, 1 top, 2 right, 3 bottom.
class YLayoutSide : public YLayoutSideBase {
public:
    YLayoutSide(YControl* owner, int32_t side) : YLayoutSideBase(owner, side) {}
    int GetSide() const noexcept { return m_field; }

    // "Invalid side-layout direction." for a side outside 0 to 3 once controls are held.
    YRect Arrange(YControl* control, const YRect& rect) override;
    void ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer& computer) override;
    void GetMinimalSize(YControl* control, SizeRecord& sizes) override;
    int IsStretchable() override;

private:
    void CheckSide() const;
};

class YLayoutLeft : public YLayoutSide {
public:
    explicit YLayoutLeft(YControl* owner = nullptr) : YLayoutSide(owner, 0) {}
};
class YLayoutTop : public YLayoutSide {
public:
    explicit YLayoutTop(YControl* owner = nullptr) : YLayoutSide(owner, 1) {}
};
class YLayoutRight : public YLayoutSide {
public:
    explicit YLayoutRight(YControl* owner = nullptr) : YLayoutSide(owner, 2) {}
};
class YLayoutBottom : public YLayoutSide {
public:
    explicit YLayoutBottom(YControl* owner = nullptr) : YLayoutSide(owner, 3) {}
};

// Fills the whole free area: direction 0 a row, 1 a column. Nothing is left after it.
class YLayoutClient : public YLayoutSideBase {
public:
    YLayoutClient(YControl* owner, int32_t direction) : YLayoutSideBase(owner, direction) {}
    int GetDirection() const noexcept { return m_field; }

    YRect Arrange(YControl* control, const YRect& rect) override;
    void ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer& computer) override;
    int IsStretchable() override;
};

class YLayoutHorizontal : public YLayoutClient {
public:
    explicit YLayoutHorizontal(YControl* owner = nullptr) : YLayoutClient(owner, 0) {}
};
class YLayoutVertical : public YLayoutClient {
public:
    explicit YLayoutVertical(YControl* owner = nullptr) : YLayoutClient(owner, 1) {}
};
