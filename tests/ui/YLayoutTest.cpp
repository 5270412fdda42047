/*
 * Checks the layout base class together with the control's own size passes: who holds which
 * control, how sizes are collected from strips and free children, and how a control is placed in
 * its cell. Layouts created with an owner are kept by that control, which runs them in order, each
 * taking a strip from the rect the one before has left. In the size passes the strips add up in a
 * record, children outside any layout fill the free area, and the frame is added around the
 * result. Fake style geometry fixes the spacing and the frame, so the expected numbers can be
 * worked out by hand.
 */
#include "drawer/YTextLayout.h"
#include "graphics/YFont.h"
#include "graphics/YFontEngine.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YFakeGeometryStyle.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestWindows.h"
#include "tests/ui/YTestStripLayout.h"
#include "ui/YControl.h"
#include "ui/YLayout.h"
#include "ui/YLayoutSide.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Edge = YLayout::Edge;

// A plastic control whose two extents depend on each other through the given functions.
class PlasticControl : public YControl {
public:
    // The function is called long after construction, so whatever it captures by reference must
    // live as long as the control is measured.
    PlasticControl(YControl* parent, std::function<int(int, int)> plastic)
        : YControl(parent, ""), m_plastic(std::move(plastic))
    {
        SetFlag(YControlFlag::Plastic, true);
    }
    // Axis 0 passes a width and expects the height for it; axis 1 passes a height and expects the
    // width.
    int ComputePlasticSize(int axis, int extent) override { return m_plastic(axis, extent); }

private:
    std::function<int(int, int)> m_plastic;
};

class YLayoutPasses : public testing::Test {
protected:
    // The style pointer is declared before the windows object because members are set up in that
    // order and the second one takes the first.
    YLayoutPasses() : style(new YFakeGeometryStyle), windows(style)
    {
        window.SetControlType(YControlType::Window);  // frame 2 x 3
        // With the frame of 2 x 3 on both sides the client area is (2, 3, 97, 76), 96 x 74.
        window.SetSize(100, 80);
    }
    YFakeGeometryStyle* style;  // spacing 5
    YTestWindows windows;
    // Declared last, so it is destroyed first, while the windows object still exists.
    YControl window{nullptr, "window"};
};

} // namespace

TEST_F(YLayoutPasses, SpacingIsTheStylesPlusLayoutspaceOnlyOnceControlsAreHeld)
{
    YLayout* layout = new YLayout(&window);
    EXPECT_EQ(window.GetLayoutCount(), 1) << "the owner holds it";
    EXPECT_EQ(layout->GetSpacing(), 0);
    YXMLItem element;
    element.SetAttribute("LayoutSpace", "3");
    element.SetAttribute("deflayoutborderx", "6");
    layout->LoadFromXml(element);
    EXPECT_EQ(layout->GetSpacing(), 0) << "still no controls";
    YControl child(&window, "child");
    layout->AddControl(&child);
    // The style's 5 plus the 3 from the element. The element was loaded before there was a
    // control, so the value has to be kept until one is added.
    EXPECT_EQ(layout->GetSpacing(), 8);
    // The element gives no vertical default, so that border stays 0.
    EXPECT_EQ(child.GetLayoutBorder(), (YPoint{6, 0}));
}

TEST_F(YLayoutPasses, DefaultBordersReplaceAControlsBordersOnlyWhereSet)
{
    YLayout layout;
    YControl kept(&window, "kept"), changed(&window, "changed");
    kept.SetLayoutBorder(4, 4);
    changed.SetLayoutBorder(4, 4);
    // Added before the defaults are set, so its borders stay; defaults act at the moment a control
    // is added.
    layout.AddControl(&kept);
    EXPECT_EQ(kept.GetLayoutBorder(), (YPoint{4, 4}));
    // A default of -1 means not set: the second control takes 3 across and keeps its own 4 down.
    EXPECT_EQ(layout.SetDefaultBorders(3, -1), (std::pair<int, int>{3, -1}));
    layout.AddControlNoSpace(&changed);
    EXPECT_EQ(changed.GetLayoutBorder(), (YPoint{3, 4}));
    EXPECT_TRUE(changed.GetFlag(YControlFlag::LayoutManaged));
    EXPECT_EQ(changed.GetOwningLayout(), &layout);
}

TEST_F(YLayoutPasses, RemovingAForeignControlThrowsAndChangesNothing)
{
    YLayout mine, other;
    YControl held(&window, "held"), foreign(&window, "foreign");
    mine.AddControl(&held);
    other.AddControl(&foreign);

    EXPECT_YEXCEPTION(mine.RemoveControl(&foreign), u"Index out of range.", 0);
    // The failed removal must leave both sides intact: the list of this layout and the flag and
    // owner of the foreign control.
    ASSERT_EQ(mine.GetControls().GetCount(), 1);
    EXPECT_EQ(mine.GetControls()[0], &held);
    EXPECT_TRUE(foreign.GetFlag(YControlFlag::LayoutManaged));
    EXPECT_EQ(foreign.GetOwningLayout(), &other);

    mine.RemoveControl2(&held);
    EXPECT_FALSE(held.GetFlag(YControlFlag::LayoutManaged));
    EXPECT_EQ(held.GetOwningLayout(), nullptr);
}

TEST_F(YLayoutPasses, DeletingLayoutsLetsGoOfTheirControls)
{
    YControl a(&window, "a"), b(&window, "b");
    (new YLayout(&window))->AddControl(&a);
    (new YLayout(&window))->AddControl(&b);
    // The controls outlive their layouts here, so deletion has to clear the flag and the owner
    // pointer, or they would point to freed layouts.
    window.DeleteLayouts();
    EXPECT_EQ(window.GetLayoutCount(), 0);
    EXPECT_FALSE(a.GetFlag(YControlFlag::LayoutManaged));
    EXPECT_EQ(b.GetOwningLayout(), nullptr);
}

// A control's own part beside its content (a scroll bar beside rows) is placed by its trailing
// layout: strips added later take their edges first and the part gets what they leave.
TEST_F(YLayoutPasses, ATrailingLayoutStaysLastAndGetsWhatLaterLayoutsLeave)
{
    YControl bar(&window, "bar"), button(&window, "button");
    bar.SetMinimalSizeField({10, 10});
    bar.SetSize(10, 10);
    button.SetMinimalSizeField({30, 20});
    button.SetSize(30, 20);
    auto* side = new YLayoutRight(&window);
    side->AddControlNoSpace(&bar);
    // The trailing layout is still the last one at this point, but it gives up that role as soon
    // as another layout is added.
    window.SetTrailingLayout(side);
    EXPECT_EQ(window.GetLastLayout(), side);
    auto* row = new YLayoutBottom(&window);
    row->AddControlNoSpace(&button);
    ASSERT_EQ(window.GetLayoutCount(), 2);
    EXPECT_EQ(window.GetLayouts()[0], row);
    EXPECT_EQ(window.GetLayouts()[1], side);
    EXPECT_EQ(window.GetLastLayout(), row) << "controls loaded later join the layout added last";

    // Client (2, 3, 97, 76): the row takes the bottom 20 and a spacing of 5, the bar stands
    // beside what is left above it.
    window.ComputeLayout();
    EXPECT_EQ(button.GetRectInParent(), (YRect{2, 57, 97, 76})) << "under the bar's column too";
    // The row starts at 76 - 20 + 1 = 57, so the free area above its spacing ends at 57 - 5 - 1 =
    // 51. The bar takes columns 88 to 97, and the free rect ends at 88 - 5 - 1 = 82.
    EXPECT_EQ(bar.GetRectInParent(), (YRect{88, 3, 97, 51}));
    EXPECT_EQ(window.GetFreeClientRect(), (YRect{2, 3, 82, 51}));

    // Another layout made trailing moves to the end; after DeleteLayouts layouts are appended.
    window.SetTrailingLayout(row);
    EXPECT_EQ(window.GetLayouts()[0], side);
    EXPECT_EQ(window.GetLayouts()[1], row);
    // This drops the trailing role too, so the next two layouts stay in the order they are
    // created.
    window.DeleteLayouts();
    auto* first = new YLayoutTop(&window);
    auto* second = new YLayoutTop(&window);
    EXPECT_EQ(window.GetLayouts()[0], first);
    EXPECT_EQ(window.GetLayouts()[1], second);
    EXPECT_EQ(window.GetLastLayout(), second);
}

TEST_F(YLayoutPasses, SizeComputersAskForMinimumOrPresentSizePlusBorders)
{
    struct Row {
        const char* name;
        int ratio;
        bool plastic, collapsed;
        int collapsedExtent;
        int minimalW, minimalH, currentW, currentH;
    };
    // Size 50 x 40, minimal size 30 x 10, layout border 2 x 3.
    const Row rows[] = {
        {"ratio 0 keeps its size", 0, false, false, 0, 54, 46, 54, 46},
        {"ratio 100 asks for its minimum", 100, false, false, 0, 34, 16, 54, 46},
        {"plastic asks for its minimum", 0, true, false, 0, 34, 16, 34, 16},
        {"collapsed: no minimal height", 0, false, true, 0, 54, 0, 54, 46},
        {"collapsed at 9", 100, false, true, 9, 34, 0, 54, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YControl c(&window, "");
        c.SetSize(50, 40);
        c.SetMinimalSizeField({30, 10});
        c.SetLayoutBorder(2, 3);
        c.SetLayoutRatio(row.ratio, row.ratio);
        c.SetFlag(YControlFlag::Plastic, row.plastic);
        c.SetFlag(YControlFlag::Collapsed, row.collapsed);
        c.SetCollapsedSize({0, row.collapsedExtent});
        const auto& minimal = YLayout::MinimalComputer();
        const auto& current = YLayout::CurrentComputer();
        EXPECT_EQ(minimal.Width(c), row.minimalW);
        EXPECT_EQ(minimal.Height(c), row.minimalH);
        EXPECT_EQ(current.Width(c), row.currentW);
        EXPECT_EQ(current.Height(c), row.currentH);
    }
    YControl huge(&window, "");
    // The width alone is at the limit, so adding the border on either side would overflow a plain
    // int.
    huge.SetSize(INT32_MAX, 1);
    huge.SetLayoutBorder(INT32_MAX, 0);
    EXPECT_EQ(YLayout::CurrentComputer().Width(huge), INT32_MAX) << "clamped, not wrapped";
}

TEST(YLayoutStrip, StripsAddUpThroughTheRecord)
{
    // Thickness is measured away from the edge and length along it. Thickness plus spacing goes to
    // W or H, and the length raises what the free area must hold.
    struct Step {
        Edge edge;
        int thickness, length, spacing;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        YLayout::SizeRecord expected;  // W, H, CW, CH, pL, pT, pR, pB
    };
    // The p values hold spacing that could be given back if nothing follows the strip. In the
    // third row the left strip's 15 comes out of the 30 needed, leaving CW 15, and no spacing is
    // left to give back. In the fourth the need of 12 is used up, so CW is 0 and 15 - 12 = 3 stays
    // in pR. Two strips on the bottom edge add up to 25 + 14 = 39, with just the last spacing
    // open.
    const Row rows[] = {
        {"top strip", {{Edge::Top, 20, 30, 5}}, {0, 25, 30, 0, 0, 5, 0, 0}},
        {"left strip", {{Edge::Left, 10, 40, 5}}, {15, 0, 0, 40, 5, 0, 0, 0}},
        // The left strip fits inside the width the top strip needs: its spacing is needed.
        {"top then left", {{Edge::Top, 20, 30, 5}, {Edge::Left, 10, 40, 5}},
         {15, 25, 15, 40, 0, 0, 0, 0}},
        // Of the right strip's 15 the free area needed only 12: 3 of its spacing can go back.
        {"top then right", {{Edge::Top, 20, 12, 5}, {Edge::Right, 10, 0, 5}},
         {15, 25, 0, 0, 0, 0, 3, 0}},
        {"bottom then bottom", {{Edge::Bottom, 20, 0, 5}, {Edge::Bottom, 10, 0, 4}},
         {0, 39, 0, 0, 0, 0, 0, 4}},
        {"huge strip", {{Edge::Top, INT32_MAX, 0, 5}}, {0, INT32_MAX, 0, 0, 0, 5, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The record starts at zero and is carried through the steps, so their order is part of
        // the case.
        YLayout::SizeRecord r;
        for (const Step& step : row.steps)
            YLayout::AddStrip(r, step.edge, step.thickness, step.length, step.spacing);
        const auto& e = row.expected;
        EXPECT_EQ((std::array<int, 8>{r.W, r.H, r.CW, r.CH, r.pL, r.pT, r.pR, r.pB}),
                  (std::array<int, 8>{e.W, e.H, e.CW, e.CH, e.pL, e.pT, e.pR, e.pB}));
    }
}

TEST_F(YLayoutPasses, TheStripsSpacingCountsOnlyWhenTheFreeAreaHoldsSomething)
{
    YTestStripLayout* strip = new YTestStripLayout(&window, Edge::Top, 20, YControl::kStretchH |
                                                                           YControl::kStretchV);
    // The bar belongs to the strip and not to the free area, so with it alone the spacing of 5 is
    // still left out.
    YControl bar(&window, "bar");
    strip->AddControl(&bar);
    window.ComputeMinimalSize();
    EXPECT_EQ(window.GetMinimalSizeField(), (YSize{4, 20 + 6})) << "strip 20, no spacing, frame";
    EXPECT_EQ(window.GetSize(), (YSize{100, 80})) << "a window that stretches keeps its size";

    // This child joins no layout and so counts as content of the free area: the height becomes 20
    // + 5 + 10 and the frame's 6.
    YControl free(&window, "free");
    free.SetSize(30, 10);
    window.ComputeMinimalSize();
    EXPECT_EQ(window.GetMinimalSizeField(), (YSize{30 + 4, 25 + 10 + 6}));

    // Sized minimal children widen the strip.
    bar.SetFlag(YControlFlag::Visible, true);
    // The window's pass also updates its children, so the bar's minimal size becomes 60 x 0. The
    // window takes the larger of 60 and the free child's 30, not their sum.
    bar.SetMinimalClientSizeField({60, 0});
    window.ComputeMinimalSize();
    EXPECT_EQ(bar.GetMinimalSizeField(), (YSize{60, 0}));
    EXPECT_EQ(window.GetMinimalSizeField(), (YSize{60 + 4, 25 + 10 + 6}));
}

TEST_F(YLayoutPasses, AWindowThatCannotStretchIsExactlyItsMinimumAChildOnlyGrows)
{
    // Without the vertical stretch bit the window's height is forced to 20 + 6 = 26, while its
    // width may stay at 100.
    YTestStripLayout* strip = new YTestStripLayout(&window, Edge::Top, 20, YControl::kStretchH);
    YControl panel(&window, "panel");
    strip->AddControl(&panel);
    panel.SetControlType(YControlType::Panel);
    // The panel has the same kind of layout as the window, so the different outcome comes from the
    // control type.
    new YTestStripLayout(&panel, Edge::Top, 20, YControl::kStretchH);
    panel.SetSize(300, 300);
    window.ComputeMinimalSize();
    EXPECT_EQ(window.GetSize(), (YSize{100, 26})) << "height to the minimum, width kept";
    EXPECT_EQ(panel.GetSize(), (YSize{300, 300})) << "a child is not shrunk";

    YControl small(&window, "small");
    small.SetControlType(YControlType::Panel);
    // No stretch bits are passed, and the control still grows from 1 x 1 to the frame's 4 and 20 +
    // 6.
    new YTestStripLayout(&small, Edge::Top, 20);
    small.SetSize(1, 1);
    small.ComputeMinimalSize();
    EXPECT_EQ(small.GetSize(), (YSize{4, 26})) << "a child grows to its minimum";
}

TEST_F(YLayoutPasses, APlasticOverlayTakesTheCandidateThatGrowsTheFreeAreaLess)
{
    struct Row {
        const char* name;
        // Growth is counted as added width plus added height over 4 x 6. Width-driven adds 4;
        // height-driven adds 8 - 4 = 4, a tie that goes to width-driven, or 7 - 4 = 3, which wins.
        int widthForHeight, border;
        YSize minimal;  // of the window: frame 2 x 3 around the chosen candidate
    };
    // Height-driven: (widthForHeight, 6); width-driven: (4, 10); overlay minimum 4 x 6.
    const Row rows[] = {
        {"equal growth: width-driven", 8, 0, {4 + 4, 10 + 6}},
        {"height-driven grows less", 7, 0, {7 + 4, 6 + 6}},
        {"borders added after the choice", 8, 2, {8 + 4, 14 + 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YControl parent(nullptr, "parent");
        parent.SetControlType(YControlType::Window);
        // The function ignores the given extent, so each candidate is a fixed size whatever it is
        // asked for.
        PlasticControl overlay(&parent, [&](int axis, int) {
            return axis == 0 ? 10 : row.widthForHeight;
        });
        overlay.SetFlag(YControlFlag::FixedMinimalSize, true);
        overlay.SetMinimalSizeField({4, 6});
        // The border is added on both sides of the chosen candidate: 4 x 10 becomes 8 x 14 before
        // the frame.
        overlay.SetLayoutBorder(row.border, row.border);
        parent.SetOverlayControl(&overlay);
        parent.ComputeMinimalSize();
        EXPECT_EQ(parent.GetMinimalSizeField(), row.minimal);
    }
}

TEST_F(YLayoutPasses, AdaptSizeGrowsToItsContentAndNeverShrinks)
{
    YControl panel(&window, "panel");
    panel.SetControlType(YControlType::Panel);
    YTestStripLayout* strip = new YTestStripLayout(&panel, Edge::Top, 20);
    YControl bar(&panel, "bar");
    strip->AddControl(&bar);
    bar.SetSize(120, 20);  // present sizes count, not minimums
    YControl free(&panel, "free");
    free.SetSize(50, 50);
    panel.SetSize(10, 10);

    panel.AdaptSize();
    // The width is the larger of the bar's 120 and the free child's 50; the height adds the
    // strip's 25 and the free child's 50.
    EXPECT_EQ(panel.GetSize(), (YSize{120 + 4, 25 + 50 + 6}));
    EXPECT_EQ(panel.GetMinimalSizeField(), (YSize{124, 81}));

    panel.SetSize(300, 300);
    free.SetSize(1, 1);
    // The smaller content lowers the minimal size to 124 x 32, while the present size stays as it
    // was set.
    panel.AdaptSize();
    EXPECT_EQ(panel.GetSize(), (YSize{300, 300}));
    EXPECT_EQ(panel.GetMinimalSizeField(), (YSize{124, 25 + 1 + 6}));
}

TEST_F(YLayoutPasses, PlaceInRectStoresTheWidthAlwaysAndTheHeightUnlessCollapsed)
{
    YControl c(&window, "c");
    c.SetSize(10, 10);
    c.SetLayoutRatio(0, 0);
    c.SetLayoutPlacement(2 + 8);  // right, bottom
    c.SetLayoutBorder(1, 1);
    window.SetOrigin({100, 200});
    // The cell is 20 x 30. At x = 8 the control covers columns 8 to 17, its border is column 18,
    // and column 19 stays free.
    c.PlaceInRect({0, 0, 19, 29});
    EXPECT_EQ(c.GetPosition(), (YPoint{8, 18})) << "ends one short of the cell, less the border";
    // The origin is the parent's origin plus the new position, so the window's origin has to be
    // set before placing.
    EXPECT_EQ(c.GetOrigin(), (YPoint{108, 218}));

    c.SetLayoutRatio(100, 100);
    c.SetFlag(YControlFlag::Collapsed, true);
    c.PlaceInRect({0, 0, 19, 29});
    // The width stretches to 20 - 2 = 18. The height would be 28, but a collapsed control keeps
    // its own 10 for when it opens again.
    EXPECT_EQ(c.GetSize(), (YSize{18, 10}));
    EXPECT_EQ(c.GetPosition(), (YPoint{1, 1}));
}

// With a real font: a wrapped text needs more height the narrower it gets.
TEST(YLayoutDejaVu, APlasticTextGrowsTallerAsItGetsNarrower)
{
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(source)) << source << " is missing";
    YTestSandbox sandbox;
    // The font is copied to the same path under the sandbox root, and the engine's font list is
    // cleared before a face is selected, so that the lookup starts afresh with the copy in place.
    sandbox.WriteFile("root/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", YReadFile(source));
    YGetFontEngine().ClearSystemFonts();
    YFont font;
    font.SelectFace("DejaVu Sans", false, false, false);
    font.SetSize(-12, 0);

    auto* style = new YFakeGeometryStyle;
    // The style keeps a pointer to the local font, which is declared earlier and so outlives the
    // windows object.
    style->font = &font;
    YTestWindows windows(style);
    YControl window(nullptr, "window");
    // The function needs the label's own font, but the label does not exist yet when the function
    // is made. It captures this pointer by reference, and the pointer must be set before the first
    // measurement.
    YControl* text = nullptr;
    PlasticControl label(&window, [&](int axis, int extent) {
        YTextSource words{"The quick brown fox jumps over the lazy dog.", text->GetDrawFont(), 0};
        return axis == 0 ? YMeasureTextForWidth(words, extent, nullptr, 0)
                         : YTextMeasure::GetWidthForHeight(words, extent, 0);
    });
    text = &label;
    label.SetControlType(YControlType::Panel);  // with a frame

    const int line = font.GetLineHeight();
    // The other extent includes the frame, 3 above and 3 below, so one line at a width of 1000
    // comes to its height plus 6.
    const int wide = label.PlasticOtherExtent(0, 1000);
    const int medium = label.PlasticOtherExtent(0, 150);
    const int narrow = label.PlasticOtherExtent(0, 80);
    EXPECT_EQ(wide, line + 6) << "one line plus the frame";
    EXPECT_LT(wide, medium);
    EXPECT_LT(medium, narrow);
    EXPECT_LT(label.PlasticOtherExtent(1, medium), 1000) << "its height fits a narrower width";
    // The engine is shared by the whole program, so its fonts are cleared again and later tests do
    // not find those of this sandbox.
    YGetFontEngine().ClearSystemFonts();
}
