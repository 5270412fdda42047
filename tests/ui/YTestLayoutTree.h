#pragma once
// Test helper: a control tree without a window for the layout kinds. The fake geometry style
// (layout spacing 5) is the default style; children of the parent have fixed sizes.
#include "io/xml/YXMLItem.h"
#include "tests/support/YFakeGeometryStyle.h"
#include "tests/support/YTestWindows.h"
#include "tests/ui/YTestStripLayout.h"
#include "ui/YControl.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <utility>

inline void PrintTo(const YRect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// A plastic control whose extents depend on each other through the given function
// (axis 0: the height for a width; axis 1: the width for a height).
class YTestPlasticControl : public YControl {
public:
    YTestPlasticControl(YControl* parent, std::function<int(int, int)> plastic)
        : YControl(parent, ""), m_plastic(std::move(plastic))
    {
        SetFlag(YControlFlag::Plastic, true);
    }
    int ComputePlasticSize(int axis, int extent) override { return m_plastic(axis, extent); }

private:
    std::function<int(int, int)> m_plastic;
};

// A wrapped text of 60 characters 10 px wide in lines 12 px high, as a fixed-metric font
// measures it.
inline int YTestTextExtent(int axis, int extent)
{
    const int text = 600, line = 12;
    if (axis == 0)
        return extent <= 0 ? text / 10 * line : (text + extent - 1) / extent * line;
    const int lines = extent < line ? 1 : extent / line;
    return (text + lines - 1) / lines;
}

class YTestLayoutTree {
public:
    YTestLayoutTree() : style(new YFakeGeometryStyle), windows(style) {}

    // A child of the parent with size and minimal size width x height and the given ratios.
    YControl& Child(int width, int height, int ratioX = 0, int ratioY = 0)
    {
        YControl* c = new YControl(&parent, "");  // the parent deletes it
        c->SetMinimalSizeField({width, height});
        c->SetSize(width, height);
        c->SetLayoutRatio(ratioX, ratioY);
        return *c;
    }
    YTestPlasticControl& Plastic(std::function<int(int, int)> plastic = YTestTextExtent)
    {
        return *new YTestPlasticControl(&parent, std::move(plastic));
    }
    // A child whose layout flags report the stretch bits.
    YControl& Stretching(int bits, int ratioX, int ratioY)
    {
        YControl& c = Child(10, 10, ratioX, ratioY);
        new YTestStripLayout(&c, YLayout::Edge::Top, 0, bits);
        return c;
    }
    static YRect RectOf(const YControl& c)
    {
        const YPoint p = c.GetPosition();
        const YSize s = c.GetEffectiveSize();
        return {p.x, p.y, p.x + s.width - 1, p.y + s.height - 1};
    }
    static YLayout::SizeRecord Measure(YLayout& layout, YControl& owner, bool minimal = true)
    {
        YLayout::SizeRecord sizes;
        if (minimal)
            layout.GetMinimalSize(&owner, sizes);
        else
            layout.GetCurrentSize(&owner, sizes);
        return sizes;
    }

    YFakeGeometryStyle* style;  // spacing 5; owned by the singleton
    YTestWindows windows;
    YControl parent{nullptr, "parent"};
};

// An element with the attributes given as name/value pairs.
inline void YTestSetAttributes(YXMLItem& element,
                               std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    for (const auto& [name, value] : attributes)
        element.SetAttribute(name, value);
}

inline std::array<int, 8> YTestRecord(const YLayout::SizeRecord& r)
{
    return {r.W, r.H, r.CW, r.CH, r.pL, r.pT, r.pR, r.pB};
}
