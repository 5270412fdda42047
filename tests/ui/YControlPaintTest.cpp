/*
 * Tests the way from a change on a control to the pixels of its window's frame. Setters and
 * InvalidateRect gather a pending rect relative to the control, and Pump runs the paint pass,
 * which draws and presents that rect and leaves it empty. Shown then reads the frame back, so a
 * test can change a colour and see by the old and new pixels exactly what was repainted. Other
 * tests follow hiding, disabling and collapsing to the events sent and to the focus.
 */
#include "graphics/YBitmap.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YPaintingStyle.h"
#include "tests/support/YTestColours.h"
#include "tests/support/YTestPainting.h"
#include "ui/YMSWindowsWindowDescriptor.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A created 40 x 30 window (blue) with a free 8 x 8 child (red) at 10, 5.
class ControlPaintTest : public ::testing::Test {
protected:
    ControlPaintTest() : style(new YPaintingStyle), gui(style), window(nullptr, "window")
    {
        YTestPlaceClipped(window, YControlType::Window, 0, 0, 40, 30);
        gui.MakeNative(&window, 0, 0, 40, 30);
        window.SetFlag(YControlFlag::WindowCreated, true);
        child = new YControl(&window, "child");
        YTestPlaceClipped(*child, YControlType::Control, 10, 5, 8, 8);
        style->SetColour(&window, kPureBlue);
        style->SetColour(child, kPureRed);
    }

    void Pump() { YTestPumpAll(*gui.system); }
    YColor Shown(int x, int y)
    {
        YHeadlessWindowBackend::Frame frame = gui.backend->GetFrame(gui.Native(&window));
        // A missing or wrongly sized frame gives a colour that no test expects, so the comparison
        // fails and no pixel outside the frame is read.
        if (frame.width != 40 || frame.height != 30)
            return YColor{1, 2, 3, 4};
        return YTestFramePixel(frame, x, y);
    }

    YPaintingStyle* style;  // owned by the singleton
    YHeadlessFixture gui;
    YControl window;
    YControl* child;
};

} // namespace

TEST_F(ControlPaintTest, RequestsReachTheFrameThroughThePaintPass)
{
    window.Invalidate();
    Pump();
    EXPECT_EQ(Shown(0, 0), kPureBlue);
    EXPECT_EQ(Shown(10, 5), kPureRed);
    EXPECT_EQ(Shown(17, 12), kPureRed);
    EXPECT_EQ(Shown(18, 12), kPureBlue);
    EXPECT_TRUE(window.GetPendingPaintRect().IsEmpty());
    EXPECT_FALSE(window.IsDirty());

    // Only the requested rect is drawn and presented.
    style->SetColour(child, kPureGreen);
    // Becomes 12, 7 to 13, 8 in the window. The pixels at 11 and 14 keep the red although the
    // child's colour is already green, as nothing asked for them.
    child->InvalidateRect({2, 2, 3, 3});
    Pump();
    EXPECT_EQ(Shown(12, 7), kPureGreen);
    EXPECT_EQ(Shown(13, 8), kPureGreen);
    EXPECT_EQ(Shown(11, 7), kPureRed);
    EXPECT_EQ(Shown(14, 8), kPureRed);

    // One past the visible rect (exclusive style) covers exactly the last column and row.
    style->SetColour(child, kPureYellow);
    child->InvalidateRect({7, 7, 8, 8});
    EXPECT_EQ(child->GetPendingPaintRect(), (YRect{7, 7, 7, 7}));
    Pump();
    EXPECT_EQ(Shown(17, 12), kPureYellow);
    EXPECT_EQ(Shown(16, 12), kPureRed);
    EXPECT_EQ(Shown(17, 11), kPureRed);
    EXPECT_EQ(Shown(18, 12), kPureBlue);
}

TEST_F(ControlPaintTest, RequestsAreDroppedUntilTheWindowIsCreatedAndWhileFrozen)
{
    struct Case {
        const char* name;
        bool created;
        bool frozen;
        YRect rect;  // empty: the whole control through Invalidate
    };
    const Case cases[] = {
        {"never shown", false, false, {}},
        {"frozen", true, true, {}},
        {"frozen, a rect", true, true, {0, 0, 3, 3}},
        {"empty rect", true, false, {0, 0, -1, 5}},
    };
    for (const Case& c : cases) {
        window.SetFlag(YControlFlag::WindowCreated, c.created);
        window.SetFlag(YControlFlag::Frozen, c.frozen);
        // The last case's rect is empty as well but differs from the default one, so it goes
        // through InvalidateRect.
        if (c.rect == YRect())
            child->Invalidate();
        else
            child->InvalidateRect(c.rect);
        EXPECT_FALSE(child->IsDirty()) << c.name;
        EXPECT_EQ(gui.system->ProcessPendingMessages(), 0) << c.name;
    }
    EXPECT_EQ(style->drawCount.load(), 0);
}

TEST_F(ControlPaintTest, HidingAFreeChildRepaintsOnlyItsOldArea)
{
    window.Invalidate();
    Pump();
    // The picture must exist first, or finding none after hiding would prove nothing.
    ASSERT_NE(YRenderer_YBitmap::FindControlBitmap(child), nullptr);

    // The window's new colour appears only where it is drawn again, so blue pixels mark what the
    // hiding left alone.
    style->SetColour(&window, kPureYellow);
    child->SetVisible(false);
    EXPECT_EQ(YRenderer_YBitmap::FindControlBitmap(child), nullptr) << "hiding frees the picture";
    EXPECT_EQ(window.GetPendingPaintRect(), (YRect{10, 5, 17, 12}));
    Pump();
    EXPECT_EQ(Shown(10, 5), kPureYellow);
    EXPECT_EQ(Shown(17, 12), kPureYellow);
    EXPECT_EQ(Shown(9, 5), kPureBlue);
    EXPECT_EQ(Shown(0, 0), kPureBlue);
}

TEST_F(ControlPaintTest, HidingALayoutManagedChildRenewsTheWholeParent)
{
    struct Case {
        bool layoutManaged;
        YRect parentPending;
    };
    // A free child at 2, 3 of size 4 x 4 leaves only its own area, 2, 3 to 5, 6. With
    // LayoutManaged set the whole 20 x 20 panel is due, 0, 0 to 19, 19.
    const Case cases[] = {{false, {2, 3, 5, 6}}, {true, {0, 0, 19, 19}}};
    for (const Case& c : cases) {
        auto* panel = new YControl(&window, "panel");
        YTestPlaceClipped(*panel, YControlType::Panel, 20, 0, 20, 20);
        auto* inner = new YControl(panel, "inner");
        YTestPlaceClipped(*inner, YControlType::Control, 2, 3, 4, 4);
        inner->SetFlag(YControlFlag::LayoutManaged, c.layoutManaged);
        // Clears what building the panel requested, so the rect checked below comes from the
        // hiding alone.
        panel->SetPendingPaint(YRect(), false);
        inner->SetVisible(false);
        EXPECT_EQ(panel->GetPendingPaintRect(), c.parentPending) << c.layoutManaged;
        delete panel;
    }
}

TEST_F(ControlPaintTest, AHiddenChildsPendingAreaIsDiscarded)
{
    child->InvalidateRect({0, 0, 3, 3});
    ASSERT_TRUE(child->IsDirty());
    // Setting the flag directly bypasses SetVisible, so the child's area is still pending when the
    // paint pass meets it hidden.
    child->SetFlag(YControlFlag::Visible, false);
    Pump();
    EXPECT_FALSE(child->IsDirty());
    EXPECT_TRUE(child->GetPendingPaintRect().IsEmpty());
    EXPECT_EQ(style->CountOf("DrawControl child"), 0);
}

TEST_F(ControlPaintTest, SettersAskForARepaintOnlyOnAChange)
{
    child->SetEnabled(true);
    EXPECT_FALSE(child->IsDirty());
    child->SetEnabled(false);
    EXPECT_EQ(child->GetPendingPaintRect(), (YRect{0, 0, 7, 7}));
    Pump();

    child->SetCollapsedSize({8, 2});
    child->ToggleCollapsed();
    EXPECT_TRUE(child->GetFlag(YControlFlag::Collapsed));
    EXPECT_TRUE(window.IsDirty()) << "the parent is arranged and repainted";
    // Already collapsed, so this changes nothing, and the toggle after it expands the child again.
    child->SetCollapsed(true);
    child->ToggleCollapsed();
    EXPECT_FALSE(child->GetFlag(YControlFlag::Collapsed));
}

// Records the kinds of the events that reach it.
class EventRecorder : public YControl {
public:
    using YControl::YControl;
    // Keeps the kind and returns false without calling the base, so the base's own handling of
    // events does not run for these controls.
    bool ProcessEvent(YSystemEvent& event) override
    {
        kinds.push_back(event.kind);
        return false;
    }
    std::vector<int> kinds;
};

TEST_F(ControlPaintTest, HidingAndCollapsingTellTheControlsConcerned)
{
    auto* panel = new EventRecorder(&window, "panel");
    YTestPlaceClipped(*panel, YControlType::Panel, 20, 0, 20, 20);
    auto* shown = new EventRecorder(panel, "shown");
    YTestPlaceClipped(*shown, YControlType::Control, 0, 0, 4, 4);
    auto* hidden = new EventRecorder(panel, "hidden");
    YTestPlaceClipped(*hidden, YControlType::Control, 5, 0, 4, 4);
    // Hidden through the flag, which sends no event, so its list is still empty when the panel is
    // hidden.
    hidden->SetFlag(YControlFlag::Visible, false);

    panel->SetVisible(false);
    EXPECT_EQ(panel->kinds, std::vector<int>{YSystemEvent::Hidden});
    EXPECT_EQ(shown->kinds, std::vector<int>{YSystemEvent::Hidden}) << "visible children too";
    EXPECT_TRUE(hidden->kinds.empty()) << "a child already hidden is not told again";

    panel->SetVisible(true);
    panel->kinds.clear();
    panel->SetCollapsed(true);
    EXPECT_EQ(panel->kinds, std::vector<int>{YSystemEvent::CollapseChanged});
    window.SetFlag(YControlFlag::WindowCreated, false);
    panel->SetCollapsed(false);
    EXPECT_EQ(panel->kinds.size(), 1u) << "not before the window is created";
}

TEST_F(ControlPaintTest, HidingOrDisablingTheFocusedControlMovesTheFocusOn)
{
    auto* second = new YControl(&window, "second");
    YTestPlaceClipped(*second, YControlType::Control, 20, 5, 8, 8);
    // Built once second exists, so the ring holds a control for the focus to move on to.
    window.BuildTabRing();
    const struct {
        const char* change;
        void (*apply)(YControl*);
    } cases[] = {
        {"hidden", [](YControl* c) { c->SetVisible(false); }},
        {"disabled", [](YControl* c) { c->SetEnabled(false); }},
    };
    for (const auto& c : cases) {
        // The case before left the child hidden or disabled, so both are undone before it takes
        // the focus.
        child->SetVisible(true);
        child->SetEnabled(true);
        child->SetFocus();
        ASSERT_TRUE(child->IsFocused()) << c.change;
        c.apply(child);
        EXPECT_TRUE(second->IsFocused()) << c.change;
        EXPECT_FALSE(child->ContainsFocus()) << c.change;
    }
}

TEST_F(ControlPaintTest, PaintFollowsTheWindowExtentAndPresentsOnlyTheUpdateArea)
{
    window.Invalidate();
    Pump();
    // Only the control's own fields change here; the native window is not resized, and the next
    // paint pass must fit bitmap and frame to the new extent.
    window.SetSizeField({50, 40});
    window.SetVisibleRect({0, 0, 49, 39});
    style->SetColour(&window, kPureGreen);
    // Right and bottom are exclusive here, unlike in InvalidateRect: 0, 0, 2, 2 covers the pixels
    // 0 and 1, so 2, 2 is not presented.
    gui.system->InvalidateNative(&window, {0, 0, 2, 2}, true);
    Pump();
    YBitmap& bitmap = YMSWindowsWindowDescriptor::Of(&window)->GetBitmap();
    ASSERT_EQ(bitmap.GetWidth(), 50);
    ASSERT_EQ(bitmap.GetHeight(), 40);
    EXPECT_EQ(bitmap.GetPixels()[39 * 50 + 49], kPureGreen) << "a new window bitmap is drawn whole";
    YHeadlessWindowBackend::Frame frame = gui.backend->GetFrame(gui.Native(&window));
    ASSERT_EQ(frame.width, 50);
    EXPECT_EQ(YTestFramePixel(frame, 1, 1), kPureGreen);
    EXPECT_EQ(YTestFramePixel(frame, 2, 2), (YColor{0, 0, 0, 0}))
        << "only the update area is presented";
}
