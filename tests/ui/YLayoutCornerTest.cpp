/*
 * Checks three layouts that carve space out of a rect: one with controls in corners and lines
 * along the edges, one that reserves plain margins, and one that shows a single child at a time.
 * Most cases fill a layout, call Arrange with a rect and compare both the controls' positions and
 * the returned rest, which is what remains for later layouts. Measuring is checked apart from
 * arranging, through a size record of eight values that starts with W, H, CW and CH. Rects include
 * their last pixel, so {0, 0, 99, 49} is 100 by 50, and the test style's spacing is 5.
 */
#include "tests/support/YTestException.h"
#include "tests/ui/YTestLayoutTree.h"
#include "ui/YLayoutCorner.h"

#include <gtest/gtest.h>

namespace {

class YLayoutCornerTest : public testing::Test, protected YTestLayoutTree {
protected:
    // Places a control by its target name through the same two calls, in the same order, as
    // loading from a description. The name is matched without regard to case, as the mixed
    // spellings in the tests show.
    static void Target(YLayoutCorner& corner, YControl& control, const char* target)
    {
        corner.AddControlNoSpace(&control);  // what the loader does first: nothing here
        YXMLItem element;
        element.SetAttribute("target", target);
        corner.LoadChildFromXml(&control, element);
    }
};

// A top window that counts its layout passes.
class CountingWindow : public YControl {
public:
    CountingWindow() : YControl(nullptr, "counting") {}
    void OnSizeChanged() override
    {
        // Counted before the base class does its work, so a pass is recorded whatever that work
        // leads to.
        ++passes;
        YControl::OnSizeChanged();
    }
    int passes = 0;
};

} // namespace

TEST_F(YLayoutCornerTest, ACornerControlTakesItsCornerAndTheSpacingFramesTheRest)
{
    YLayoutCorner corner;
    YControl& topLeft = Child(20, 10);
    Target(corner, topLeft, "corner0");
    EXPECT_EQ(corner.GetCorner(0), &topLeft);
    // The rest starts one spacing past the corner: 20 + 5 = 25 across and 10 + 5 = 15 down.
    EXPECT_EQ(corner.Arrange(&parent, {0, 0, 99, 49}), (YRect{25, 15, 99, 49}));
    EXPECT_EQ(RectOf(topLeft), (YRect{0, 0, 19, 9}));
    EXPECT_EQ(YTestRecord(Measure(corner, parent)), (std::array<int, 8>{25, 15, 0, 0, 0, 0, 0, 0}));

    // Corners on both sides of an edge count one spacing across it.
    YControl& bottomRight = Child(30, 20);
    Target(corner, bottomRight, "CORNER3");
    // The far edges move in as well: 99 - 30 - 5 = 64 and 49 - 20 - 5 = 24.
    EXPECT_EQ(corner.Arrange(&parent, {0, 0, 99, 49}), (YRect{25, 15, 64, 24}));
    EXPECT_EQ(RectOf(bottomRight), (YRect{70, 30, 99, 49}));
    // The record goes in partly filled. W becomes 20 + 5 + 30 = 55 and H 10 + 5 + 20 = 35; CW
    // shrinks from 100 to 45, CH stays at 0 instead of going negative, and the 5 in pT is cleared.
    YLayout::SizeRecord sizes;
    sizes.CW = 100;
    sizes.pT = 5;
    corner.GetCurrentSize(&parent, sizes);
    EXPECT_EQ(YTestRecord(sizes), (std::array<int, 8>{55, 35, 45, 0, 0, 0, 0, 0}));
}

TEST_F(YLayoutCornerTest, EdgeLinesFillTheBandsBetweenTheCorners)
{
    YLayoutCorner corner;
    YControl& top = Child(30, 8);
    YControl& left = Child(12, 40);
    Target(corner, top, "TOP");
    Target(corner, left, "left");
    EXPECT_EQ(corner.GetControls().GetCount(), 0) << "the lines hold them";
    ASSERT_EQ(corner.GetTop().GetControls().GetCount(), 1);
    EXPECT_EQ(corner.GetLeft().GetControls()[0], &left);
    // The bands are the lines' minimal sizes, their own spacing included: left 5 + 12, top
    // 5 + 8; the rest is moved in by one more spacing.
    EXPECT_EQ(corner.Arrange(&parent, {0, 0, 99, 49}), (YRect{22, 18, 99, 49}));
    // The 8 high control is centred in the 13 high band: (13 - 8) / 2 gives 2. It starts at 17,
    // where the left band ends.
    EXPECT_EQ(RectOf(top), (YRect{17, 2, 46, 9}));
    // The column starts under the top band and keeps its height of 40, so it runs to 52, past the
    // rect's bottom at 49.
    EXPECT_EQ(RectOf(left), (YRect{0, 13, 11, 52}));
    // The free area must be as wide as the top line and as high as the left column.
    EXPECT_EQ(YTestRecord(Measure(corner, parent)), (std::array<int, 8>{17, 13, 30, 40, 0, 0, 0, 0}));
}

TEST_F(YLayoutCornerTest, TargetsAreCheckedAndALaterCornerReplacesTheFirst)
{
    YLayoutCorner corner;
    YControl& first = Child(10, 10);
    YControl& second = Child(10, 10);
    Target(corner, first, "corner1");
    Target(corner, second, "Corner1");
    EXPECT_EQ(corner.GetCorner(1), &second);
    // The replaced control is released by the layout, not just dropped from the corner.
    EXPECT_FALSE(first.GetFlag(YControlFlag::LayoutManaged));
    EXPECT_EQ(corner.GetControls().GetCount(), 1);

    YControl& stray = Child(10, 10);
    EXPECT_YEXCEPTION(Target(corner, stray, "middle"), "Invalid target for corner layout.", 0);
    YXMLItem untargeted;
    EXPECT_YEXCEPTION(corner.LoadChildFromXml(&stray, untargeted),
                      "Could not find required attribute (target).", 0);
    EXPECT_FALSE(stray.GetFlag(YControlFlag::LayoutManaged)) << "left unplaced";

    // A corner control deleted while held leaves its corner empty.
    delete &second;
    EXPECT_EQ(corner.GetCorner(1), nullptr);
    // An emptied corner takes no spacing either, so the whole rect comes back.
    EXPECT_EQ(corner.Arrange(&parent, {0, 0, 99, 49}), (YRect{0, 0, 99, 49}));
}

TEST_F(YLayoutCornerTest, CornerControlsAreCentredInTheirCornerCells)
{
    YLayoutCorner corner;
    YControl& small = Child(20, 10);
    YControl& large = Child(40, 30);
    // A placement set beforehand would compete with the centring, so taking a corner resets it to
    // 0.
    small.SetLayoutPlacement(2 + 8);  // right, bottom: replaced
    Target(corner, small, "corner0");
    Target(corner, large, "corner2");
    EXPECT_EQ(small.GetLayoutPlacement(), 0);
    // Corners 0 and 2 share the left side, whose width is the larger 40. The small control is
    // centred in it at (40 - 20) / 2 = 10, and the large one ends at the bottom, from 50 - 30 =
    // 20.
    corner.Arrange(&parent, {0, 0, 99, 49});
    EXPECT_EQ(RectOf(small), (YRect{10, 0, 29, 9})) << "in a cell as wide as the larger corner";
    EXPECT_EQ(RectOf(large), (YRect{0, 20, 39, 49}));
}

TEST_F(YLayoutCornerTest, TheCornersSpacingIsTheDefaultStylesEvenWithoutControls)
{
    YLayoutCorner corner;
    YXMLItem element;
    element.SetAttribute("layoutspace", "2");
    // The 2 is added to the style's spacing of 5 and applies between a band and the rest, not
    // inside the edge lines.
    corner.LoadFromXml(element);
    EXPECT_EQ(corner.Arrange(&parent, {0, 0, 99, 49}), (YRect{0, 0, 99, 49})) << "no bands";
    YLayoutVertical& line = corner.GetRight();
    YControl& c = Child(10, 10, 0, 0);
    line.AddControl(&c);
    // Band 5 + 10 from the line's own spacing, then 5 + 2 more.
    EXPECT_EQ(corner.Arrange(&parent, {0, 0, 99, 49}), (YRect{0, 0, 77, 49}));
    EXPECT_EQ(corner.IsStretchable(), 0);
}

TEST_F(YLayoutCornerTest, ABorderLayoutReservesItsMargins)
{
    // The four numbers are the margins expected after loading. The layout is built with 1, 2, 3
    // and 4, and a missing x1, y1 or x2 keeps its built value. A missing y2 takes the top margin
    // instead, so the built 4 does not survive loading. When margins cross, as 80 and 80 in 100
    // pixels, the right edge stops at the left one.
    struct Row {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        int left, top, right, bottom;
        YRect rest;
    };
    const Row rows[] = {
        {"x1 y1 x2", {{"x1", "4"}, {"y1", "6"}, {"x2", "8"}}, 4, 6, 8, 6, {4, 6, 91, 93}},
        {"with y2", {{"x1", "4"}, {"y1", "6"}, {"x2", "8"}, {"y2", "2"}}, 4, 6, 8, 2, {4, 6, 91, 97}},
        {"nothing: bottom from top", {}, 1, 2, 3, 2, {1, 2, 96, 97}},
        {"y2 only", {{"y2", "9"}}, 1, 2, 3, 9, {1, 2, 96, 90}},
        {"margins cross", {{"x1", "80"}, {"x2", "80"}}, 80, 2, 80, 2, {80, 2, 80, 97}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YLayoutOccupyBorder border(nullptr, 1, 2, 3, 4);
        YXMLItem element;
        YTestSetAttributes(element, row.attributes);
        border.LoadFromXml(element);
        EXPECT_EQ((std::array<int, 4>{border.GetLeft(), border.GetTop(), border.GetRight(),
                                      border.GetBottom()}),
                  (std::array<int, 4>{row.left, row.top, row.right, row.bottom}));
        EXPECT_EQ(border.Arrange(&parent, {0, 0, 99, 99}), row.rest);
    }

    YLayoutOccupyBorder right(nullptr, 0, 0, 8, 0);
    EXPECT_EQ(right.Arrange(&parent, {0, 0, 99, 49}), (YRect{0, 0, 91, 49}));
    EXPECT_EQ(YTestRecord(Measure(right, parent)), (std::array<int, 8>{8, 0, 0, 0, 0, 0, 0, 0}));
    YLayoutOccupyBorder around(nullptr, 1, 2, 3, 4);
    YLayout::SizeRecord sizes;
    sizes.CW = 50;
    sizes.CH = 50;
    sizes.pL = 5;
    // W and H are the margin sums 1 + 3 and 2 + 4, taken off CW and CH: 50 - 4 = 46 and 50 - 6 =
    // 44. The bottom margin is the built 4 here, as nothing was loaded, and the 5 in pL is
    // cleared.
    around.GetMinimalSize(&parent, sizes);
    EXPECT_EQ(YTestRecord(sizes), (std::array<int, 8>{4, 6, 46, 44, 0, 0, 0, 0}));
}

TEST_F(YLayoutCornerTest, ABorderLayoutTakesNoControlsFromADescription)
{
    YLayoutOccupyBorder border(nullptr, 0, 0, 0, 0);
    YControl& c = Child(10, 10);
    // The loader's way in is refused and leaves the list empty, while AddControl below accepts the
    // same control.
    EXPECT_YEXCEPTION(border.AddControlNoSpace(&c),
                      "Service \"add control to occupy-space layout\" is not implemented.", 1);
    EXPECT_EQ(border.GetControls().GetCount(), 0);
    border.AddControl(&c);
    c.SetPosition({3, 3});
    border.Arrange(&parent, {0, 0, 99, 99});
    EXPECT_EQ(c.GetPosition(), (YPoint{3, 3})) << "held but never placed";
}

TEST_F(YLayoutCornerTest, ASwitchPlacesItsFirstVisibleChild)
{
    // The child is 30 by 20. A direction with ratio 0 keeps that size and one with ratio 100 fills
    // the rect. When both fill, the rest is an empty rect whose right and bottom are -1.
    struct Row {
        const char* name;
        int ratioX, ratioY;
        YRect child, rest;
    };
    const Row rows[] = {
        {"fixed", 0, 0, {0, 0, 29, 19}, {35, 25, 99, 99}},
        {"filling", 100, 100, {0, 0, 99, 99}, {0, 0, -1, -1}},
        {"wide", 100, 0, {0, 0, 99, 19}, {0, 25, 99, 99}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YLayoutSwitch layout;
        YControl& hidden = Child(50, 50);
        YControl& shown = Child(30, 20, row.ratioX, row.ratioY);
        hidden.SetFlag(YControlFlag::Visible, false);
        hidden.SetPosition({7, 7});
        // Added first, so the layout has to step over it to reach the visible child.
        layout.AddControl(&hidden);
        layout.AddControl(&shown);
        EXPECT_EQ(layout.Arrange(&parent, {0, 0, 99, 99}), row.rest);
        EXPECT_EQ(RectOf(shown), row.child);
        EXPECT_EQ(hidden.GetPosition(), (YPoint{7, 7}));
    }
    // A child larger than the rect keeps its size and leaves the rect's far edge.
    YLayoutSwitch layout;
    YControl& huge = Child(300, 300);
    layout.AddControl(&huge);
    // The rest would start at 300 + 5, beyond the rect, so it is held at the far edge 99.
    EXPECT_EQ(layout.Arrange(&parent, {0, 0, 99, 99}), (YRect{99, 99, 99, 99}));
}

TEST_F(YLayoutCornerTest, ASwitchIsSizedForItsLargestChildShownOrNot)
{
    YLayoutSwitch layout;
    YControl& small = Child(30, 20);
    YControl& large = Child(80, 60);
    large.SetFlag(YControlFlag::Visible, false);
    layout.AddControl(&small);
    layout.AddControl(&large);
    YLayout::SizeRecord sizes;
    sizes.W = 7;
    sizes.pB = 5;
    layout.GetMinimalSize(&parent, sizes);
    // The W of 7 passes through untouched, CW and CH take the largest child's 80 by 60, and the 5
    // in pB is dropped.
    EXPECT_EQ(YTestRecord(sizes), (std::array<int, 8>{7, 0, 80, 60, 0, 0, 0, 0}));

    // A plastic child is measured at the tallest child's height.
    YTestPlasticControl& text = Plastic();
    layout.AddControl(&text);
    EXPECT_EQ(Measure(layout, parent).CW, 600 / 5) << "five lines in 60";

    EXPECT_EQ(layout.IsStretchable(), 0);
    YControl& stretching = Stretching(2, 0, 0);
    stretching.SetFlag(YControlFlag::Visible, false);
    layout.AddControl(&stretching);
    EXPECT_EQ(layout.IsStretchable(), 2) << "hidden children count";
}

TEST(YLayoutSwitch, ShowOnlyShowsOneChildAndLaysTheParentOutOnce)
{
    YTestWindows windows(new YFakeGeometryStyle);
    CountingWindow window;
    YLayoutSwitch* layout = new YLayoutSwitch(&window);
    YControl a(&window, "a"), b(&window, "b"), linked(&window, "linked");
    layout->AddControl(&a);
    layout->AddControl(&b);
    // The linked control is not in the layout, so ShowOnly can reach it only through b.
    b.SetLinkedControl(&linked);
    b.SetFlag(YControlFlag::Visible, false);
    linked.SetFlag(YControlFlag::Visible, false);
    // Set after the controls are in place. ShowOnly must hand the flag back as it found it, which
    // is checked after the first call.
    window.SetFlag(YControlFlag::WindowCreated, true);

    layout->ShowOnly(&b, false);
    EXPECT_FALSE(a.GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(b.GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(linked.GetFlag(YControlFlag::Visible)) << "the linked control follows";
    EXPECT_EQ(window.passes, 0);
    EXPECT_TRUE(window.GetFlag(YControlFlag::WindowCreated)) << "restored";

    // Null hides each child together with its linked control, and still lays the parent out once.
    layout->ShowOnly(nullptr, true);
    EXPECT_FALSE(a.GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(b.GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(linked.GetFlag(YControlFlag::Visible));
    EXPECT_EQ(window.passes, 1);

    layout->ShowOnly(&a, true);
    EXPECT_TRUE(a.GetFlag(YControlFlag::Visible));
    EXPECT_EQ(window.passes, 2);

    // Without a parent or children the call must do nothing, even when asked to lay out.
    YLayoutSwitch empty;
    empty.ShowOnly(nullptr, true);
    EXPECT_EQ(window.passes, 2);
}
