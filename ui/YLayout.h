#pragma once
// YLayout: the base of the layouts that place a control's children in its client area. A layout
// holds some children (not owned) in the order they were added; the kinds place them in the part
// of the client area the layouts before them left, and add up what they need in the size passes.
#include "core/YList.h"
#include "core/YMulDiv.h"
#include "core/YObject.h"
#include "core/YRect.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

class YControl;
class YXMLItem;

class YLayout : public YObject {
public:
    // What a size pass has added up so far.
    struct SizeRecord {
        // Taken by strips along the left and right edges (W) and the top and bottom edges (H),
        // each with its spacing.
        int32_t W = 0, H = 0;
        // The least extent the area still free must have.
        int32_t CW = 0, CH = 0;
        // Spacing on each side of the free area that is not needed when nothing ends up there.
        int32_t pL = 0, pT = 0, pR = 0, pB = 0;
    };
    enum class Edge { Left, Top, Right, Bottom };

    // The extent a control needs in a cell, twice its layout border included.
    class SizeComputer {
    public:
        virtual ~SizeComputer() = default;
        virtual int Width(YControl& control) const = 0;
        virtual int Height(YControl& control) const = 0;
    };
    // The minimum; a control that does not stretch on an axis never asks for less than it has.
    class MinimalSizeComputer : public SizeComputer {
    public:
        int Width(YControl& control) const override;
        int Height(YControl& control) const override;
    };
    // The present size; a plastic control asks for its minimum.
    class CurrentSizeComputer : public SizeComputer {
    public:
        int Width(YControl& control) const override;
        int Height(YControl& control) const override;
    };
    static const MinimalSizeComputer& MinimalComputer() noexcept;
    static const CurrentSizeComputer& CurrentComputer() noexcept;

    // With an owner the layout joins the end of its layouts, which own it from then on.
    explicit YLayout(YControl* owner = nullptr);
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;
    // Removes its controls, always the first remaining one.
    ~YLayout() override;

    // "layoutspace", "deflayoutborderx", "deflayoutbordery", each when present.
    virtual void LoadFromXml(YXMLItem& element);
    virtual void LoadChildFromXml(YControl* control, YXMLItem& element);
    // Marks the control placed by this layout and gives it the default borders that are set.
    virtual void AddControl(YControl* control);
    // "Index out of range." when the layout does not hold the control.
    virtual void RemoveControl(YControl* control);
    virtual void AddControlNoSpace(YControl* control);
    virtual void RemoveControl2(YControl* control);
    // Places the controls in a share of rect and returns what is left.
    virtual YRect Arrange(YControl* control, const YRect& rect);
    // Adds what the controls need to the record.
    virtual void ComputeSize(YControl* control, SizeRecord& sizes, const SizeComputer& computer);
    virtual void GetMinimalSize(YControl* control, SizeRecord& sizes);
    virtual void GetCurrentSize(YControl* control, SizeRecord& sizes);
    // 1 can use more width, 2 more height.
    virtual int IsStretchable();

    // -1 keeps a control's own border on that axis.
    std::pair<int, int> SetDefaultBorders(int x, int y);
    // The style's layout spacing plus "layoutspace"; 0 without controls.
    int GetSpacing() const;
    const YList<YControl*>& GetControls() const noexcept { return m_controls; }

    // A strip of thickness across the edge that needs length along it, with its spacing.
    static void AddStrip(SizeRecord& sizes, Edge edge, int thickness, int length, int spacing);

protected:
    YList<YControl*> m_controls;
    int32_t m_space = 0;
    int32_t m_defaultBorderX = -1;  // -1 keeps the control's own
    int32_t m_defaultBorderY = -1;
};
