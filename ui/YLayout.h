#pragma once
// YLayout: the base of the layouts that place a control's children in its client area. A layout
// holds some children (not owned) in the order they were added; the kinds place them.
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YRect.h"

#include <cstdint>

class YControl;
class YXMLItem;

class YLayout : public YObject {
public:
    YLayout() = default;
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
    virtual YRect Arrange(YControl* control, const YRect& rect);
    // 1 can use more width, 2 more height.
    virtual int IsStretchable();

    const YList<YControl*>& GetControls() const noexcept { return m_controls; }

protected:
    YList<YControl*> m_controls;
    int32_t m_space = 0;
    int32_t m_defaultBorderX = -1;  // -1 keeps the control's own
    int32_t m_defaultBorderY = -1;
};
