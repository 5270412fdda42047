#pragma once
// Three less common layouts: a frame of corner controls and edge lines around the free area,
// fixed margins around it, and alternative children of which one is shown at a time.
#include "ui/YLayoutSide.h"

#include <array>
#include <cstdint>

// A control in each corner and a column or row along each edge between them.
class YLayoutCorner : public YLayout {
public:
    explicit YLayoutCorner(YControl* owner = nullptr);
    ~YLayoutCorner() override;

    // Corner indexes: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    YControl* GetCorner(int index) const { return m_corners.at(size_t(index)); }
    YLayoutVertical& GetLeft() noexcept { return m_left; }
    YLayoutVertical& GetRight() noexcept { return m_right; }
    YLayoutHorizontal& GetTop() noexcept { return m_top; }
    YLayoutHorizontal& GetBottom() noexcept { return m_bottom; }

    // "target": "corner0" … "corner3", "left", "top", "right" or "bottom", any case.
    void LoadChildFromXml(YControl* control, YXMLItem& element) override;
    // A removed corner control leaves its corner empty.
    void RemoveControl(YControl* control) override;
    // Children are placed only through their "target".
    void AddControlNoSpace(YControl* control) override;
    YRect Arrange(YControl* control, const YRect& rect) override;
    // The edges and corners are measured by their minimal sizes whatever the computer.
    void ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer& computer) override;
    int IsStretchable() override;

private:
    struct Borders {
        int64_t left = 0, top = 0, right = 0, bottom = 0;
        int64_t freeWidth = 0, freeHeight = 0;  // what the edge lines need between the corners
    };
    Borders MeasureBorders(YControl* control);

    YLayoutVertical m_left;
    YLayoutVertical m_right;
    YLayoutHorizontal m_top;
    YLayoutHorizontal m_bottom;
    std::array<YControl*, 4> m_corners{};
};

// Reserves margins around the free area and places nothing.
class YLayoutOccupyBorder : public YLayout {
public:
    YLayoutOccupyBorder(YControl* owner, int left, int top, int right, int bottom);

    int GetLeft() const noexcept { return m_left; }
    int GetTop() const noexcept { return m_top; }
    int GetRight() const noexcept { return m_right; }
    int GetBottom() const noexcept { return m_bottom; }

    // "x1", "y1", "x2", "y2"; without "y2" the bottom takes the top's value.
    void LoadFromXml(YXMLItem& element) override;
    // Throws: a border layout holds no controls from a description.
    void AddControlNoSpace(YControl* control) override;
    YRect Arrange(YControl* control, const YRect& rect) override;
    void ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer& computer) override;

private:
    int32_t m_left, m_top, m_right, m_bottom;
};

// Alternative children: the first visible one is placed; the size fits the largest.
class YLayoutSwitch : public YLayout {
public:
    explicit YLayoutSwitch(YControl* owner = nullptr) : YLayout(owner) {}

    // Shows the given control and hides the others (all of them for null); with relayout the
    // parent is laid out again once.
    void ShowOnly(YControl* control, bool relayout);

    YRect Arrange(YControl* control, const YRect& rect) override;
    void ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer& computer) override;
    int IsStretchable() override;
};
