/*
 * Builds small control trees under a fake style with known frame sizes and checks where controls
 * land, how they are clipped and how often they are laid out. Most tests set up children of the
 * fixture's window, call Arrange, and then compare rects or the style's call counts. Rects include
 * their last pixel, so a width of 100 starting at 0 ends at 99. Size and caption changes start a
 * layout by themselves after WindowCreated is set, which is why Arrange sets it first.
 */
#include "tests/support/YFakeGeometryStyle.h"
#include "tests/support/YTestText.h"
#include "tests/support/YTestWindows.h"
#include "tests/ui/YTestStripLayout.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"
#include "ui/YLayout.h"
#include "ui/YWindow.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// A window of 100 x 80 with a frame of 2 x 3 under the fake geometry style.
class YControlGeometry : public testing::Test {
protected:
    // The style pointer must be declared before windows, which is initialised from it; the window
    // comes last, so it is destroyed while both are still there.
    YControlGeometry() : style(new YFakeGeometryStyle), windows(style)
    {
        window.SetControlType(YControlType::Window);
        window.SetSize(100, 80);
    }
    // Lets layouts run and arranges the tree.
    void Arrange()
    {
        // No system window is made here, so the flag is set by hand; without it the controls would
        // treat the tree as not yet ready for layout.
        window.SetFlag(YControlFlag::WindowCreated, true);
        window.ArrangeTree();
    }

    YFakeGeometryStyle* style;
    YTestWindows windows;
    YControl window{nullptr, "window"};
};

} // namespace

TEST_F(YControlGeometry, PositionInParentAndOriginFollowTheKindOfChild)
{
    struct Row {
        const char* name;
        bool overlay, managed, absolute;
        YPoint expected;  // in the parent, whose free client rect starts at (2, 3)
    };
    // All rows start from position (5, 6) and scroll offset (10, 20). The free child adds both and
    // the corner of the free client rect: 5 + 10 + 2 = 17 and 6 + 20 + 3 = 29. The managed child
    // leaves out the corner, giving (15, 26).
    const Row rows[] = {
        {"overlay: position as stored", true, false, false, {5, 6}},
        {"layout-managed: plus scroll offset", false, true, false, {15, 26}},
        {"absolute in layout: scroll ignored", false, true, true, {5, 6}},
        {"free: plus scroll and free client rect", false, false, false, {17, 29}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new parent for each row, so flags and layouts from one kind of child can't affect the
        // next.
        YControl parent(nullptr, "parent");
        parent.SetControlType(YControlType::Window);
        parent.SetSize(100, 80);
        YControl child(&parent, "child");
        YControl grandchild(&child, "grandchild");
        YLayout holder(nullptr);  // marks the child managed without placing it
        if (row.managed)
            holder.AddControl(&child);
        child.SetFlag(YControlFlag::OverlayControl, row.overlay);
        child.SetFlag(YControlFlag::AbsoluteInLayout, row.absolute);
        child.SetPosition({5, 6});
        child.SetScrollOffset({10, 20});
        child.SetSize(30, 30);
        grandchild.SetPosition({1, 1});
        grandchild.SetOverlayControl(nullptr);
        parent.SetFlag(YControlFlag::WindowCreated, true);
        parent.ArrangeTree();

        EXPECT_EQ(child.GetPositionInParent(), row.expected);
        EXPECT_EQ(child.GetOrigin(), row.expected) << "the window's origin is (0, 0)";
        // A size of 30 ends 29 past the start, as the right and bottom edges belong to the rect.
        EXPECT_EQ(child.GetRectInParent(),
                  (YRect{row.expected.x, row.expected.y, row.expected.x + 29, row.expected.y + 29}));
        // The grandchild is free inside a control without frame: (1, 1) in its parent.
        EXPECT_EQ(grandchild.GetOrigin(), (YPoint{row.expected.x + 1, row.expected.y + 1}));
        // The layout gives the child up while both still exist.
        if (row.managed)
            holder.RemoveControl(&child);
    }
}

TEST_F(YControlGeometry, ACollapsedControlUsesItsCollapsedSizeOnlyWhereItIsNotZero)
{
    YControl child(&window, "child");
    child.SetSize(30, 40);
    child.SetFlag(YControlFlag::Collapsed, true);
    EXPECT_EQ(child.GetEffectiveSize(), (YSize{30, 40})) << "collapsed size 0 keeps the size";
    EXPECT_EQ(child.GetRectInParent(), (YRect{0, 0, 29, 39}));

    // The layout pass gives it the style's collapsed size: no width, the caption strip's height.
    Arrange();
    // Each axis is decided separately: the collapsed width of 0 leaves 30 in force, while the
    // collapsed height of 7 replaces 40.
    EXPECT_EQ(child.GetCollapsedSize(), (YSize{0, 7}));
    EXPECT_EQ(child.GetEffectiveSize(), (YSize{30, 7}));
    EXPECT_EQ(child.GetSize(), (YSize{30, 40})) << "the size itself is kept";
    child.SetFlag(YControlFlag::Collapsed, false);
    EXPECT_EQ(child.GetEffectiveSize(), (YSize{30, 40}));
}

TEST_F(YControlGeometry, VisibleRectsAreClippedToWhereTheParentShowsEachKindOfChild)
{
    // A top strip of 20 with spacing 5 leaves the free client rect {2, 28, 97, 76}; the layout
    // rect stays the whole client area {2, 3, 97, 76}.
    YTestStripLayout* strip = new YTestStripLayout(&window, YLayout::Edge::Top, 20);
    YControl inStrip(&window, "in strip");
    strip->AddControl(&inStrip);
    YLayout* holder = new YLayout(&window);
    YControl managed(&window, "managed");
    holder->AddControl(&managed);
    managed.SetSize(50, 50);
    YControl free(&window, "free");
    free.SetPosition({60, 40});
    free.SetSize(50, 50);
    YControl overlay(&window, "overlay");
    overlay.SetFlag(YControlFlag::OverlayControl, true);
    overlay.SetPosition({-5, -5});
    overlay.SetSize(20, 20);
    Arrange();

    // Visible rects are in each control's own coordinates, while the layout and free client rects
    // are in the window's.
    EXPECT_EQ(window.GetVisibleRect(), (YRect{0, 0, 99, 79}));
    EXPECT_EQ(window.GetLayoutRect(), (YRect{2, 3, 97, 76}));
    EXPECT_EQ(window.GetFreeClientRect(), (YRect{2, 28, 97, 76}));
    // The child sits at (0, 0), so the layout rect's corner cuts off its first 2 columns and 3
    // rows; its own far edge, 49, lies well inside.
    EXPECT_EQ(managed.GetVisibleRect(), (YRect{2, 3, 49, 49})) << "clipped to the layout rect";
    // At (62, 68) in the window: what lies inside the free client rect, in its own coordinates.
    EXPECT_EQ(free.GetVisibleRect(), (YRect{0, 0, 35, 8})) << "clipped to the free client rect";
    // Placed at -5, its first five columns and rows fall outside the window, and its last pixel is
    // 19.
    EXPECT_EQ(overlay.GetVisibleRect(), (YRect{5, 5, 19, 19})) << "only the window clips it";
    EXPECT_EQ(window.GetContentRectField(), (YRect{2, 28, 97, 76}));
    // The frame of 2 x 3 comes off every side of the stored rect: 2 + 2, 28 + 3, 97 - 2 and 76 -
    // 3.
    EXPECT_EQ(window.GetContentRect(), (YRect{4, 31, 95, 73})) << "less the frame";
}

TEST_F(YControlGeometry, OnlyAControlVisibleUpTheChainWithAnAreaIsDisplayed)
{
    YControl panel(&window, "panel");
    YControl child(&panel, "child");
    panel.SetSize(10, 10);
    child.SetSize(5, 5);
    EXPECT_TRUE(child.IsDisplayed());
    panel.SetFlag(YControlFlag::Visible, false);
    EXPECT_FALSE(child.IsDisplayed()) << "hidden parent";
    // Hiding the parent leaves the child's own flag set, so the flag alone doesn't tell whether
    // the child can be seen.
    EXPECT_TRUE(child.GetFlag(YControlFlag::Visible));
    panel.SetFlag(YControlFlag::Visible, true);
    child.SetSize(5, 0);
    child.SetSize(0, 5);
    // An area needs both sides: a height of 5 doesn't help when the width is 0.
    EXPECT_FALSE(child.IsDisplayed()) << "no width";
}

TEST(YControlPlaceOnAxis, PlacesInTheCellByRatioFlagsAndBorder)
{
    // The cell runs from start to end inclusive, so 0 to 9 is 10 long. The extent goes in by
    // reference and comes back changed when the control is stretched.
    struct Row {
        const char* name;
        int ratio;
        bool plastic;
        int border, start, end;
        bool nearEdge, farEdge;
        int extent, position, extentAfter;
    };
    // Centring 4 in 10 gives (10 - 4) / 2 = 3. The far edge gives 9 - 4 = 5, less a border of 2 is
    // 3. Filling takes the border off both ends: 10 - 2 * 2 = 6, starting at 2. For 15 in 10 the
    // half of -5 is truncated towards zero, giving -2. In the last two rows the results stop at
    // the limits of a 32-bit integer.
    const Row rows[] = {
        {"centred", 0, false, 0, 0, 9, false, false, 4, 3, 4},
        {"centred ignores the border", 0, false, 2, 0, 9, false, false, 4, 3, 4},
        {"far edge ends one short of the end", 0, false, 0, 0, 9, false, true, 4, 5, 4},
        {"far edge with border", 0, false, 2, 0, 9, false, true, 4, 3, 4},
        {"near edge with border", 0, false, 2, 10, 19, true, false, 4, 12, 4},
        {"stretchable fills less borders", 100, false, 2, 0, 9, true, false, 4, 2, 6},
        {"plastic fills less borders", 0, true, 1, 0, 9, false, false, 4, 1, 8},
        {"larger than the cell starts before it", 0, false, 0, 0, 9, false, false, 15, -2, 15},
        {"a huge cell does not wrap", 100, false, 0, 0, INT32_MAX, false, false, 4, 0, INT32_MAX},
        {"a huge border does not wrap", 100, false, INT32_MAX, 0, 9, false, false, 4, INT32_MAX,
         INT32_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YControl control(nullptr, "");
        control.SetFlag(YControlFlag::Plastic, row.plastic);
        int extent = row.extent;
        EXPECT_EQ(control.PlaceOnAxis(row.ratio, row.border, row.start, row.end, row.nearEdge,
                                      row.farEdge, extent),
                  row.position);
        EXPECT_EQ(extent, row.extentAfter);
    }
}

TEST_F(YControlGeometry, SetSizeKeepsTheMinimumAndLaysOutOnlyACreatedWindow)
{
    YControl child(&window, "child");
    // The minimum works per axis: asking for 10 x 50 raises the width to 30 and leaves the height
    // at 50.
    child.SetMinimalSizeField({30, 20});
    child.SetSize(10, 50);
    EXPECT_EQ(child.GetSize(), (YSize{30, 50}));
    EXPECT_EQ(style->PreparedCount(&child), 0) << "no layout before the window is created";

    Arrange();
    // Read after Arrange, because that pass prepares the child too; the difference then belongs to
    // SetSize alone.
    const int before = style->PreparedCount(&child);
    child.SetSize(60, 60);
    EXPECT_EQ(child.GetSize(), (YSize{60, 60}));
    EXPECT_EQ(style->PreparedCount(&child), before + 1) << "re-laid out once";
    EXPECT_TRUE(window.GetFlag(YControlFlag::WindowCreated)) << "the flag is restored";

    // While collapsed, the stored size is what the control returns to when opened, so SetSize must
    // not overwrite it.
    child.SetFlag(YControlFlag::Collapsed, true);
    child.SetSize(70, 70);
    EXPECT_EQ(child.GetSize(), (YSize{60, 60})) << "a collapsed control keeps its size";
}

TEST_F(YControlGeometry, ALayoutManagedChildResizedIsPlacedAgainByItsParent)
{
    YTestStripLayout* strip = new YTestStripLayout(&window, YLayout::Edge::Top, 20);
    YControl child(&window, "child");
    strip->AddControl(&child);  // ratio 100: fills the strip
    Arrange();
    // The strip spans the client area from 2 to 97, which is 96 pixels with both ends counted, and
    // starts at the frame's corner (2, 3).
    EXPECT_EQ(child.GetSize(), (YSize{96, 20}));
    EXPECT_EQ(child.GetPosition(), (YPoint{2, 3}));

    // The requested 10 x 10 doesn't last: the parent's layout runs again and ratio 100 stretches
    // the child back over the strip.
    child.ApplySize({10, 10});
    EXPECT_EQ(child.GetSize(), (YSize{96, 20})) << "the parent's layout placed it again";
}

TEST_F(YControlGeometry, SetCaptionLaysOutOnlyWhenTextOrTypeChange)
{
    YControl child(&window, "child");
    child.SetSize(30, 30);
    Arrange();
    // This is the expected count from here on. It is raised inside the checks where a layout must
    // follow and compared as it stands where none may.
    int prepared = style->PreparedCount(&child);

    child.SetCaption("Options", YCaptionType::Small);
    EXPECT_EQ(style->PreparedCount(&child), ++prepared);
    // The call is dropped as a whole, so the old spelling stays too and the caption still reads
    // "Options".
    child.SetCaption("OPTIONS", YCaptionType::Small);
    EXPECT_EQ(style->PreparedCount(&child), prepared) << "equal ignoring case: no layout";
    EXPECT_EQ(U16(child.GetCaption()), u"Options");
    child.SetCaption("OPTIONS", YCaptionType::Normal);
    EXPECT_EQ(style->PreparedCount(&child), ++prepared);
    EXPECT_EQ(child.GetCaptionType(), YCaptionType::Normal);
    child.SetCaptionType(YCaptionType::Normal);
    EXPECT_EQ(style->PreparedCount(&child), ++prepared) << "the type setter always lays out";
    // Passing the current buttons back in changes nothing, so no layout follows.
    child.SetShowHelp(child.GetCaptionButtonsShown());
    EXPECT_EQ(style->PreparedCount(&child), prepared);
}

// The button stays for the control's own help text. Failing that, a control that is not a
// container keeps it for a visible child that has help or is a container, or for a visible caption
// button with help. Hidden parts don't count.
TEST_F(YControlGeometry, TheHelpButtonGoesWhenNothingHasHelpToShow)
{
    struct Row {
        const char* name;
        bool ownHelp, container, childHelp, childContainer, childVisible;
        // 0 none, 1 a visible caption button with help, 2 a hidden one with help.
        int buttonHelp;
        bool keeps;
    };
    const Row rows[] = {
        {"nothing to show", false, false, false, false, true, 0, false},
        {"own help text", true, false, false, false, true, 0, true},
        {"a child with help", false, false, true, false, true, 0, true},
        {"a child container", false, false, false, true, true, 0, true},
        {"a hidden child with help", false, false, true, false, false, 0, false},
        {"a container ignores its children", false, true, true, false, true, 0, false},
        {"a caption button with help", false, false, false, false, true, 1, true},
        {"a hidden caption button with help", false, false, false, false, true, 2, false},
        {"a container ignores its caption buttons", false, true, false, false, true, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YControl control(&window, "control");
        YControl child(&control, "child");
        control.SetCaption("Caption", YCaptionType::Normal);
        if (row.ownHelp)
            control.SetHelp("help");
        control.SetFlag(YControlFlag::Container, row.container);
        if (row.childHelp)
            child.SetHelp("help");
        child.SetFlag(YControlFlag::Container, row.childContainer);
        child.SetFlag(YControlFlag::Visible, row.childVisible);
        if (row.buttonHelp != 0) {
            auto* button = new YCaptionButton;
            button->SetFlag(YCaptionButton::Visible, row.buttonHelp == 1);
            button->SetHelp("button help");
            control.AddCaptionButton(button);
        }
        // Called directly because this test doesn't run Arrange, so no layout would work out the
        // buttons again.
        control.OnSizeChanged();
        // The shown buttons are a set of bits; the mask picks out the help button and leaves the
        // others unjudged.
        EXPECT_EQ((control.GetCaptionButtonsShown() & YControl::kCaptionHelp) != 0, row.keeps);
    }
}

TEST_F(YControlGeometry, AStyleChangeReleasesStyleDataAndLaysOutAgain)
{
    YControl child(&window, "child");
    // Keeps the window's 100 x 80: the layout pass leaves the minimal size to come.
    window.SetFlag(YControlFlag::AutoDetectMinimalSize, false);
    Arrange();
    // Shows that the style holds data for this control, which the old style has to release before
    // a new one takes over.
    EXPECT_TRUE(child.GetFlag(YControlFlag::StyleData));
    // Set by hand as a marker: it must survive setting the same style and be cleared by a
    // different one, whose frames make the old minimum wrong.
    window.SetFlag(YControlFlag::MinimalSizeKnown, true);

    window.SetStyle(style);
    EXPECT_EQ(style->CountOf("RemoveCaption child"), 0) << "the same style changes nothing";
    EXPECT_TRUE(window.GetFlag(YControlFlag::MinimalSizeKnown));

    // Lives on the stack and is destroyed before the fixture's window, so the window must stop
    // using it by the end of the test.
    YFakeGeometryStyle other;
    other.frameX = 10;
    window.SetStyle(&other);
    EXPECT_EQ(style->CountOf("RemoveCaption child"), 1) << "the old style lets go of its data";
    EXPECT_EQ(style->CountOf("RemoveCaption window"), 1);
    EXPECT_FALSE(window.GetFlag(YControlFlag::MinimalSizeKnown));
    // With a frame 10 wide the client area runs from 10 to 99 - 10 = 89; the height of the frame
    // is still 3, so it ends at 79 - 3 = 76.
    EXPECT_EQ(window.GetFreeClientRect(), (YRect{10, 3, 89, 76})) << "laid out with the new one";
    EXPECT_EQ(other.PreparedCount(&child), 1);

    YControl another(nullptr, "another");
    another.SetStyleFrom(&window);
    EXPECT_EQ(another.GetStyle(), &other);
    window.SetStyle(nullptr);  // back to the default before the other style goes
}

TEST_F(YControlGeometry, HugeSizesClampInsteadOfWrapping)
{
    YControl child(&window, "child");
    // Starting 5 below the limit with a width of 100, the right edge would overflow and turn
    // negative; it must stop at INT32_MAX.
    child.SetPosition({INT32_MAX - 5, 0});
    child.SetSize(100, 10);
    EXPECT_EQ(child.GetRectInParent().right, INT32_MAX);

    // The window has to enclose that child, so its minimum reaches the limit as well, and adding
    // the frame must not push it over.
    window.ComputeMinimalSize();
    EXPECT_EQ(window.GetMinimalSizeField().width, INT32_MAX);
    EXPECT_GT(window.GetSize().width, 0);
}

TEST_F(YControlGeometry, ASpacerIsScaledOnceByTheSizePass)
{
    style->scale = 2;
    YSpacer spacer(&window, "spacer", {8, 8});
    // The stored 8 x 8 stays unscaled, and the size pass multiplies by 2 to get 16. Scaling when
    // it is stored as well would give 32.
    EXPECT_EQ(spacer.GetMinimalClientSizeField(), (YSize{8, 8})) << "kept in style units";
    spacer.ComputeMinimalSize();
    EXPECT_EQ(spacer.GetMinimalSizeField(), (YSize{16, 16}));
}
