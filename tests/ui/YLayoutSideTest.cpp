/*
 * Checks where side layouts put their controls along an edge, which rect they hand on and what
 * sizes they report. A typical test makes children through the shared fixture, adds them to a
 * layout and calls Arrange with an inclusive rect, which places the children and returns the rect
 * left for later layouts. Measure then collects the same layout's needs in a record, from the
 * controls' minimal or present sizes. Order matters where both are used: Arrange stretches
 * controls, so a measurement of present sizes depends on the Arrange before it.
 */
#include "tests/support/YTestException.h"
#include "tests/ui/YTestLayoutTree.h"
#include "ui/YLayoutSide.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class YLayoutSideTest : public testing::Test, protected YTestLayoutTree {};

} // namespace

// Two fixed controls 30 x 20 and 40 x 25, spacing 5, stacked along each edge of (0, 0, 199, 99).
TEST_F(YLayoutSideTest, EachSideStacksAlongItsEdgeAndHandsTheRestOn)
{
    // Rects are inclusive at both ends: {0, 0, 29, 19} is 30 wide and 20 high.
    struct Row {
        int side;
        YRect first, second, rest;
        std::array<int, 8> record;  // W, H, CW, CH, pL, pT, pR, pB of the minimal pass
    };
    // In the columns the second control starts at 20 + 5 = 25 and the rest begins 40 + 5 = 45 from
    // the edge. The record repeats this: W or H is the thickness plus one spacing, CH = 20 + 5 +
    // 25 = 50 or CW = 30 + 5 + 40 = 75 is the stacked length, and the p value of the used edge
    // holds the spacing of 5.
    const Row rows[] = {
        // A column 40 wide; the narrower control sits at the cell's left, centred vertically.
        {0, {0, 0, 29, 19}, {0, 25, 39, 49}, {45, 0, 199, 99}, {45, 0, 0, 50, 5, 0, 0, 0}},
        {2, {160, 0, 189, 19}, {160, 25, 199, 49}, {0, 0, 154, 99}, {45, 0, 0, 50, 0, 0, 5, 0}},
        // A row 25 high: the 20-high control is centred in it.
        {1, {0, 2, 29, 21}, {35, 0, 74, 24}, {0, 30, 199, 99}, {0, 30, 75, 0, 0, 5, 0, 0}},
        {3, {0, 77, 29, 96}, {35, 75, 74, 99}, {0, 0, 199, 69}, {0, 30, 75, 0, 0, 0, 0, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.side);
        // The layout has no owner, so the parent and the rect are passed to each call.
        YLayoutSide layout(nullptr, row.side);
        YControl& a = Child(30, 20);
        YControl& b = Child(40, 25);
        layout.AddControlNoSpace(&a);
        layout.AddControlNoSpace(&b);
        EXPECT_EQ(layout.Arrange(&parent, {0, 0, 199, 99}), row.rest);
        EXPECT_EQ(RectOf(a), row.first);
        EXPECT_EQ(RectOf(b), row.second);
        EXPECT_EQ(YTestRecord(Measure(layout, parent)), row.record);
    }
    EXPECT_EQ(YLayoutLeft().GetSide(), 0);
    EXPECT_EQ(YLayoutTop().GetSide(), 1);
    EXPECT_EQ(YLayoutRight().GetSide(), 2);
    EXPECT_EQ(YLayoutBottom().GetSide(), 3);
    EXPECT_EQ(YLayoutHorizontal().GetDirection(), 0);
    EXPECT_EQ(YLayoutVertical().GetDirection(), 1);
}

TEST_F(YLayoutSideTest, StretchableControlsShareTheFreeLengthByRatio)
{
    YLayoutVertical column;
    YControl& a = Child(50, 10, 100, 100);
    YControl& b = Child(50, 10, 100, 50);
    column.AddControl(&a);
    column.AddControl(&b);
    // 105 high less one spacing leaves 100 to share: 100 × 100 / 150, the rest to the last.
    EXPECT_EQ(column.Arrange(&parent, {0, 0, 49, 104}), YRect{});
    // 100 × 100 / 150 is cut to 66, rows 0 to 65. After a spacing of 5 the last control starts at
    // 71 and takes the remaining 34, so rounding leaves no gap at the end.
    EXPECT_EQ(RectOf(a), (YRect{0, 0, 49, 65}));
    EXPECT_EQ(RectOf(b), (YRect{0, 71, 49, 104}));

    // The same in a row, with a fixed control between them.
    YLayoutHorizontal row;
    YControl& c = Child(10, 10, 100, 0);
    // With ratio 0 this control keeps its width of 20, which is taken off before the rest is
    // shared.
    YControl& fixed = Child(20, 10, 0, 0);
    YControl& d = Child(10, 10, 50, 0);
    for (YControl* control : {&c, &fixed, &d})
        row.AddControl(control);
    row.Arrange(&parent, {0, 0, 129, 9});  // 130 − 20 − 2 × 5 = 100 to share
    EXPECT_EQ(RectOf(c), (YRect{0, 0, 65, 9}));
    EXPECT_EQ(RectOf(fixed), (YRect{71, 0, 90, 9}));
    EXPECT_EQ(RectOf(d), (YRect{96, 0, 129, 9}));
}

TEST_F(YLayoutSideTest, SpaceAfterAControlComesFromItsElement)
{
    YLayoutLeft layout;
    YControl& a = Child(30, 20);
    YControl& b = Child(30, 20);
    YControl& c = Child(30, 20);
    // The second element holds text that is no number, to show that loading it neither throws nor
    // adds space.
    YXMLItem spaced, unreadable;
    spaced.SetAttribute("space", "10");
    unreadable.SetAttribute("space", "x");
    layout.AddControlNoSpace(&a);
    layout.LoadChildFromXml(&a, spaced);
    layout.AddControlNoSpace(&b);
    layout.LoadChildFromXml(&b, unreadable);
    layout.AddControlNoSpace(&c);
    layout.Arrange(&parent, {0, 0, 99, 99});
    EXPECT_EQ(a.GetLayoutExtra(), 10);
    EXPECT_EQ(b.GetLayoutExtra(), 0) << "not a number: 0";
    // The first control's 20, the layout's spacing of 5 and the extra 10 add up: the extra comes
    // on top of the spacing and does not replace it.
    EXPECT_EQ(RectOf(b).top, 20 + 5 + 10);
    EXPECT_EQ(RectOf(c).top, 35 + 20 + 5);
    // The extra counts in the least length too: 3 × 20 + 3 × 5 + 10 − 5.
    EXPECT_EQ(Measure(layout, parent).CH, 80);
}

TEST_F(YLayoutSideTest, InvisibleControlsTakeNoRoomAndAddNothing)
{
    YLayoutTop top;
    YControl& a = Child(30, 20);
    YControl& b = Child(40, 25);
    top.AddControl(&a);
    top.AddControl(&b);
    a.SetFlag(YControlFlag::Visible, false);
    b.SetFlag(YControlFlag::Visible, false);
    // A position that stacking would not produce, so that a write to the hidden control would
    // show.
    b.SetPosition({7, 7});
    EXPECT_EQ(top.Arrange(&parent, {0, 0, 199, 99}), (YRect{0, 0, 199, 99}));
    EXPECT_EQ(b.GetPosition(), (YPoint{7, 7})) << "not placed";
    EXPECT_EQ(YTestRecord(Measure(top, parent)), (std::array<int, 8>{}));

    // A visible one between hidden ones is stacked as if they were not there.
    b.SetFlag(YControlFlag::Visible, true);
    // Just the visible control counts: 25 high plus one spacing makes 30, with nothing for the
    // hidden control before it.
    EXPECT_EQ(top.Arrange(&parent, {0, 0, 199, 99}), (YRect{0, 30, 199, 99}));
    EXPECT_EQ(RectOf(b), (YRect{0, 0, 39, 24}));

    // An empty layout hands the rect on and adds nothing either.
    YLayoutLeft empty;
    EXPECT_EQ(empty.Arrange(&parent, {1, 2, 3, 4}), (YRect{1, 2, 3, 4}));
    EXPECT_EQ(YTestRecord(Measure(empty, parent)), (std::array<int, 8>{}));
}

TEST_F(YLayoutSideTest, AClientLayoutLeavesNothingForTheLayoutsAfterIt)
{
    YLayoutVertical client;
    YControl& a = Child(30, 20);
    YControl& b = Child(40, 25);
    client.AddControl(&a);
    client.AddControl(&b);
    // With right and bottom at -1 the inclusive rect is 0 wide and 0 high, although the two
    // controls cover just a part of the area.
    EXPECT_EQ(client.Arrange(&parent, {0, 0, 199, 99}), (YRect{0, 0, -1, -1}));
    EXPECT_EQ(RectOf(b), (YRect{0, 25, 39, 49}));
    // It needs its thickest control's width beside the free area and its column's length.
    EXPECT_EQ(YTestRecord(Measure(client, parent)),
              (std::array<int, 8>{45, 0, 0, 50, 0, 0, 0, 0}));

    YLayoutHorizontal row;
    row.AddControl(&a);
    row.AddControl(&b);
    // The record starts as if earlier strips had left spacings on all four edges and a free area
    // 100 high. The row takes 25 + 5 = 30 of that height, leaving CH 70, and the spacings come
    // back as 0 because the row fills the free area.
    YLayout::SizeRecord sizes;
    sizes.pL = sizes.pT = sizes.pR = sizes.pB = 5;
    sizes.CH = 100;
    row.GetMinimalSize(&parent, sizes);
    EXPECT_EQ(YTestRecord(sizes), (std::array<int, 8>{0, 30, 75, 70, 0, 0, 0, 0}));
}

TEST_F(YLayoutSideTest, ACollapsedControlKeepsItsHeightInAColumnAndStretchesInARow)
{
    for (bool inRow : {false, true}) {
        SCOPED_TRACE(inRow ? "row" : "column");
        // The cast gives the conditional a common pointer type, as the two classes are not
        // convertible to each other.
        std::unique_ptr<YLayoutClient> layout(inRow ? static_cast<YLayoutClient*>(new YLayoutHorizontal)
                                                    : new YLayoutVertical);
        YControl& collapsed = Child(40, 20, 100, 100);
        YControl& other = Child(40, 20, 100, 100);
        collapsed.SetCollapsedSize({0, 7});  // only its height collapses
        collapsed.SetFlag(YControlFlag::Collapsed, true);
        layout->AddControl(&collapsed);
        layout->AddControl(&other);
        layout->Arrange(&parent, {0, 0, 99, 99});
        if (!inRow) {
            EXPECT_EQ(RectOf(collapsed), (YRect{0, 0, 99, 6}));
            EXPECT_EQ(collapsed.GetSize().height, 20) << "its own height is kept";
            // The collapsed control takes 7 rows, so the next one starts at 7 + 5 = 12. In the
            // minimal length below it still adds its spacing: 10 is two spacings, and the last 5
            // is taken back.
            EXPECT_EQ(RectOf(other), (YRect{0, 12, 99, 99}));
            // Its minimal height is 0: the column needs only the other's minimum.
            EXPECT_EQ(Measure(*layout, parent).CH, 20 + 10 - 5);
        } else {
            EXPECT_EQ(RectOf(collapsed), (YRect{0, 0, 46, 6})) << "95 shared: 47 and 48";
            EXPECT_EQ(RectOf(other), (YRect{52, 0, 99, 99}));
        }
    }
}

TEST_F(YLayoutSideTest, APlasticControlIsMeasuredForTheStripItGets)
{
    // Width × height stays 4000.
    auto area = [](int, int extent) { return extent <= 0 ? 4000 : 4000 / extent; };
    YLayoutLeft left;
    // The function ignores the axis and returns 4000 for an extent of 0 or less, which avoids a
    // division by zero. For the strip's height of 200 it gives 4000 / 200 = 20, and the rest
    // starts at 20 + 5 = 25.
    YTestPlasticControl& plastic = Plastic(area);
    left.AddControl(&plastic);
    EXPECT_EQ(left.Arrange(&parent, {0, 0, 299, 199}), (YRect{25, 0, 299, 199}));
    EXPECT_EQ(plastic.GetMinimalSizeField().width, 20) << "the width for a height of 200";
    EXPECT_EQ(RectOf(plastic), (YRect{0, 0, 19, 199}));

    // The minimal pass measures it for the owner's minimal client extent.
    YLayoutTop top;
    YTestPlasticControl& text = Plastic();
    top.AddControl(&text);
    // There is no Arrange in this part, so the width of 150 the text is measured for must come
    // from this field.
    parent.SetMinimalClientSizeField({150, 0});
    const YLayout::SizeRecord sizes = Measure(top, parent);
    EXPECT_EQ(text.GetMinimalSizeField().height, 48) << "four lines at 150";
    EXPECT_EQ(sizes.H, 48 + 5);

    // Beside a fixed control in a column the plastic one stretches; its length is not needed.
    YLayoutRight right;
    YControl& fixed = Child(100, 30);
    YTestPlasticControl& wrapped = Plastic();
    right.AddControl(&fixed);
    right.AddControl(&wrapped);
    // The column is 100 thick and stands at 100 to 199. The fixed control takes 30 and a spacing
    // 5, which leaves 200 - 35 = 165 for the plastic one.
    wrapped.SetMinimalSizeField({100, 0});
    right.Arrange(&parent, {0, 0, 199, 199});
    EXPECT_EQ(wrapped.GetSize().height, 165) << "stretched to the rest of the column";
    EXPECT_EQ(RectOf(wrapped), (YRect{100, 35, 199, 199}));
    EXPECT_EQ(Measure(right, parent).CH, 30 + 10 - 5);
}

TEST_F(YLayoutSideTest, TheLeastLengthGivesEachStretchableControlItsMinimum)
{
    // Minimal heights 30 (ratio 100) and 30 (ratio 50): 150 × 30 / 50 = 90, plus two spacings
    // less the last one.
    YLayoutLeft left;
    // The first control alone would need 150 × 30 / 100 = 45, the second needs 90, and the larger
    // need decides. At 90 the shares are 60 and 30, so neither falls below its minimum.
    YControl& a = Child(10, 30, 0, 100);
    YControl& b = Child(10, 30, 0, 50);
    left.AddControl(&a);
    left.AddControl(&b);
    EXPECT_EQ(YTestRecord(Measure(left, parent)), (std::array<int, 8>{15, 0, 0, 95, 5, 0, 0, 0}));
    EXPECT_EQ(left.LeastColumnLength(10, 150, YLayout::MinimalComputer()), 95);

    // Stretched to 200 now, they still ask only for their minimum in the minimal pass and for
    // what they have in the current one.
    left.Arrange(&parent, {0, 0, 9, 204});
    // Of 205 rows one spacing goes off, and 200 × 100 / 150 is cut to 133. The second control gets
    // the other 67.
    EXPECT_EQ(RectOf(a).bottom - RectOf(a).top + 1, 133);
    EXPECT_EQ(Measure(left, parent).CH, 95);
    // 150 × 67 / 50 = 201, so the result is 206, one more than the 205 just arranged: the
    // rounded-up share of the second control is scaled back to the whole.
    EXPECT_EQ(Measure(left, parent, false).CH, 150 * 67 / 50 + 10 - 5) << "b has 67 of 50 × 200 / 150";
}

TEST_F(YLayoutSideTest, AnInvalidSideThrowsOnceControlsAreHeld)
{
    YLayoutSide layout(nullptr, 4);
    // An empty layout returns before its side matters, so these checks have to come before the
    // first control is added.
    EXPECT_EQ(layout.Arrange(&parent, {0, 0, 9, 9}), (YRect{0, 0, 9, 9}));
    EXPECT_NO_THROW(Measure(layout, parent));
    EXPECT_EQ(layout.IsStretchable(), 0);
    YControl& a = Child(10, 10);
    layout.AddControl(&a);
    EXPECT_YEXCEPTION(layout.Arrange(&parent, {0, 0, 9, 9}), "Invalid side-layout direction.", 0);
    EXPECT_YEXCEPTION(Measure(layout, parent), "Invalid side-layout direction.", 0);
    YLayoutSide negative(nullptr, -1);
    negative.AddControl(&Child(10, 10));
    EXPECT_YEXCEPTION(negative.Arrange(&parent, {0, 0, 9, 9}), "Invalid side-layout direction.",
                      0);
}

TEST_F(YLayoutSideTest, StretchBitsComeFromVisibleControlsThatStretchAlongTheEdge)
{
    struct Row {
        const char* name;
        int bits, ratioX, ratioY;
        bool visible;
        int left, top, client;
    };
    // Bit 1 stands for width and bit 2 for height. The left layout reports just bit 2 and needs a
    // vertical ratio above 0, the top layout does the same with bit 1 and the horizontal ratio,
    // and the client layout reports both.
    const Row rows[] = {
        {"both ways", 3, 100, 100, true, 2, 1, 3},
        {"ratio x 0", 3, 0, 100, true, 2, 0, 2},
        {"ratio y 0", 3, 100, 0, true, 0, 1, 1},
        {"cannot stretch", 0, 100, 100, true, 0, 0, 0},
        {"only wider", 1, 100, 100, true, 0, 1, 1},
        {"hidden", 3, 100, 100, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YControl& c = Stretching(row.bits, row.ratioX, row.ratioY);
        c.SetFlag(YControlFlag::Visible, row.visible);
        YLayoutLeft left;
        YLayoutTop top;
        YLayoutVertical client;
        // Adding and removing the control once first makes the checks below run on layouts that
        // have already been emptied.
        for (YLayout* layout : std::vector<YLayout*>{&left, &top, &client}) {
            layout->AddControl(&c);
            layout->RemoveControl(&c);
        }
        left.AddControl(&c);
        EXPECT_EQ(left.IsStretchable(), row.left);
        // The control leaves each layout before it joins the next, so that one layout at a time
        // holds it.
        left.RemoveControl(&c);
        top.AddControl(&c);
        EXPECT_EQ(top.IsStretchable(), row.top);
        top.RemoveControl(&c);
        client.AddControl(&c);
        EXPECT_EQ(client.IsStretchable(), row.client);
        client.RemoveControl(&c);
    }
}

TEST_F(YLayoutSideTest, HugeRatiosAndExtentsAreClampedNotWrapped)
{
    YLayoutLeft left;
    // The ratios sum to INT32_MAX + 1, which no longer fits 32 bits, and the second control's need
    // is that sum times its minimum of 1000000000.
    YControl& a = Child(10, 1000000000, 0, INT32_MAX);
    YControl& b = Child(10, 1000000000, 0, 1);
    left.AddControl(&a);
    left.AddControl(&b);
    EXPECT_EQ(Measure(left, parent).CH, INT32_MAX);
    // From 0 to INT32_MAX - 1 is INT32_MAX rows, the largest inclusive height an int can hold. The
    // checks ask for ordered, bounded edges and not for exact shares.
    left.Arrange(&parent, {0, 0, 9, INT32_MAX - 1});
    EXPECT_GE(RectOf(a).bottom, RectOf(a).top);
    EXPECT_LE(RectOf(b).bottom, INT32_MAX - 1);
}
