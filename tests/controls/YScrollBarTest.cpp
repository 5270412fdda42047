// Scroll bars: the range model, the thumb geometry, wheel, keys and the mouse on arrows, track and
// thumb, cursors, saved state and the description element, on a headless window.
#include "controls/YScrollBar.h"
#include "core/YSystemEvent.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestNotices.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

namespace {

// Checks a scroll bar on a headless window, partly through calls on the bar itself and partly
// through input injected into the backend. The fixture places a bar at a known spot, connects its
// notification to a shared counter and turns offsets along the bar into window points. Tests then
// set a range, act, and compare position, thumb edges, cursor or number of notices. Where the
// mouse goes through the window, the arrow size is set in the style first and the queue is pumped
// after a new range, so that the press meets an up-to-date thumb.
class YScrollBarTest : public testing::Test {
protected:
    // A bar placed at (20, 10) of length along its orientation and 12 across.
    YScrollBar* AddBar(int orientation, int length)
    {
        // The numbers after the orientation are minimum, maximum, position, page and increase. The
        // window is passed as the parent, and no test here deletes a bar itself.
        auto* bar = new YScrollBar(window.get(), "", orientation, 0, 100, 0, 10, 1);
        bar->SetPosition(YPoint{20, 10});
        if (orientation == YScrollBar::kHorizontal)
            bar->SetSize(length, 12);
        else
            bar->SetSize(12, length);
        // Bars added by one test share this counter, so Notified() gives their sum and not the
        // count of one bar.
        bar->GetNotifyEvent().Connect(&notices, &YTestNotices::On);
        return bar;
    }
    // Runs the queued notifications; the count they made since the last call.
    int Notified()
    {
        // Notifications wait in a queue, so the queue has to run before the counter is read.
        // Reading first would miss those of the action just tested.
        g.gui.windows->ExecutePendingEvents();
        int count = notices.count;
        notices.count = 0;
        return count;
    }
    // The window point at offset along the bar, in the middle across it.
    YPoint Along(YScrollBar* bar, int offset)
    {
        // The offset is not limited to the bar: -40 gives a point above a vertical bar, which the
        // drag test uses to pull past the start.
        YPoint at = bar->GetOrigin();
        if (bar->IsHorizontal())
            return {at.x + offset, at.y + bar->GetEffectiveHeight() / 2};
        return {at.x + bar->GetEffectiveWidth() / 2, at.y + offset};
    }
    // A press comes after a move to the point; a release comes alone (a move with the button
    // held is an event of its own).
    void Button(YPoint at, bool down)
    {
        YBackendWindow native = g.gui.Native(window.get());
        // Moving first on a release would drag the thumb once more. In the drag test a move to 40
        // would put the position at 35, while the release must leave it at 10.
        if (down)
            g.gui.backend->InjectMouseMove(native, at.x, at.y);
        g.gui.backend->InjectButton(native, YRawInput::Left, down, at.x, at.y);
        g.Pump();
    }
    void Move(YPoint at)
    {
        g.gui.backend->InjectMouseMove(g.gui.Native(window.get()), at.x, at.y);
        g.Pump();
    }
    // Sets both orientations alike, so a test need not care which way its bar lies. With
    // minimalThumb left at 0 the thumb keeps its computed length.
    void Arrows(int length, int minimalThumb = 0)
    {
        g.style->vScrollBar.arrowSize = g.style->hScrollBar.arrowSize = length;
        g.style->vScrollBar.minimalLocatorLength = g.style->hScrollBar.minimalLocatorLength =
            minimalThumb;
    }

    // Members are built in this order and destroyed in reverse: the window is made by g and so has
    // to come after it, and it is gone before g is.
    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow(300, 300);
    YTestNotices notices;
};

// The horizontal bar starts beyond its range and the other one before it, so the constructor is
// seen to clamp at both ends. An orientation of 1 lies flat; 2 and the unlisted 7 stand upright.
TEST_F(YScrollBarTest, ConstructorAndOrientation)
{
    YScrollBar* vertical = AddBar(2, 100);
    YScrollBar* horizontal = new YScrollBar(window.get(), "h", 1, 0, 100, 250, 10, 3);
    YScrollBar* other = new YScrollBar(window.get(), "o", 7, 0, 100, -4, 10, 1);
    EXPECT_EQ(vertical->GetControlType(), YControlType::VScrollBar);
    // The layout ratio gives 100 along the bar and 0 across it, so it has to change together with
    // the orientation.
    EXPECT_EQ(vertical->GetLayoutRatio(), (YPoint{0, 100}));
    EXPECT_EQ(horizontal->GetControlType(), YControlType::HScrollBar);
    EXPECT_EQ(horizontal->GetLayoutRatio(), (YPoint{100, 0}));
    EXPECT_EQ(other->GetControlType(), YControlType::VScrollBar) << "any other value is vertical";
    // The last full page starts at maximum - page + 1, here 100 - 10 + 1 = 91, so 250 ends there
    // and not at 100.
    EXPECT_EQ(horizontal->GetScrollPosition(), 91) << "clamped to the last full page";
    EXPECT_EQ(other->GetScrollPosition(), 0);
    EXPECT_EQ(horizontal->GetIncrease(), 3);
    EXPECT_FALSE(vertical->GetFlag(YControlFlag::TabStop));
    EXPECT_TRUE(vertical->GetFlag(YControlFlag::UseParentHelp));
    // -1 means that no thumb is held; 0 would be a real offset, a press on the thumb's first
    // pixel.
    EXPECT_EQ(vertical->GetDragOffset(), -1);
    EXPECT_EQ(Notified(), 0) << "construction does not notify";

    // Turning an existing bar has to replace both the control type and the layout ratio. One left
    // behind would describe a bar lying the other way.
    horizontal->SetOrientation(2);
    EXPECT_EQ(horizontal->GetControlType(), YControlType::VScrollBar);
    EXPECT_EQ(horizontal->GetLayoutRatio(), (YPoint{0, 100}));
}

// Both ends of the range count, so 0..99 holds 100 values and a page of 10 can start at 90 at the
// latest. Minimum and maximum are kept as given even when inverted; page, position and the Enabled
// flag are what SetRange adjusts.
TEST_F(YScrollBarTest, SetRangeHoldsPageAndPosition)
{
    // In the last row the number of values does not fit in 32 bits. The last page starts at
    // INT32_MAX - INT32_MAX + 1 = 1, which comes out right only if the sum is done without
    // wrapping.
    struct Case {
        int minimum, maximum, position, page;
        int expectedPage, expectedPosition;
        bool enabled;
    } cases[] = {
        {0, 9, 5, 10, 10, 0, false},   // the page shows everything
        {0, 99, 95, 10, 10, 90, true}, // the last full page
        {5, 3, 0, 10, 0, 5, false},    // an inverted range
        {0, 0, 0, 1, 1, 0, false},     // an empty list
        {0, 99, -7, 10, 10, 0, true},
        {0, 99, 30, -5, 0, 30, true},  // a negative page is none
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1, true},  // no overflow
    };
    YScrollBar* bar = AddBar(2, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position
                                        << " page " << c.page);
        bar->SetRange(c.minimum, c.maximum, c.position, c.page, false);
        EXPECT_EQ(bar->GetPageSize(), c.expectedPage);
        EXPECT_EQ(bar->GetScrollPosition(), c.expectedPosition);
        EXPECT_EQ(bar->GetMinimum(), c.minimum);
        EXPECT_EQ(bar->GetMaximum(), c.maximum);
        EXPECT_EQ(bar->GetFlag(YControlFlag::Enabled), c.enabled);
        EXPECT_EQ(Notified(), 0);
    }
    bar->SetRange(0, 99, 50, 10, true);
    EXPECT_EQ(Notified(), 1) << "asked to notify, even without a change";
    // 95 is clamped to 90 at once, so GoToMaximum finds the bar at its end already and has nothing
    // to report.
    bar->SetRange(0, 99, 95, 10, false);
    bar->GoToMaximum(true);
    EXPECT_EQ(bar->GetScrollPosition(), 90);
    EXPECT_EQ(Notified(), 0) << "no change, no notification";
    // From 85 a page of 10 would lead to 95; the move stops at 90 and, being a real change, still
    // counts as one notification.
    bar->SetPosition(85, false);
    bar->PageForward(true);
    EXPECT_EQ(bar->GetScrollPosition(), 90);
    EXPECT_EQ(Notified(), 1);
    bar->GoToMinimum(false);
    EXPECT_EQ(bar->GetScrollPosition(), 0);
    EXPECT_EQ(Notified(), 0);

    // A disabled bar goes to 0..100 with a page of 100 at position 0, whatever range it had. The
    // scroller test for content that fits expects these same numbers.
    bar->Disable(false);
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 100);
    EXPECT_EQ(bar->GetPageSize(), 100);
    EXPECT_EQ(bar->GetScrollPosition(), 0);
    EXPECT_FALSE(bar->GetFlag(YControlFlag::Enabled));
}

// Start and end are the track's start plus the position, or position plus page, scaled to the
// track. With 0..99 on 100 pixels a value is one pixel, so position 90 and page 10 give 12 + 90 =
// 102 and 12 + 100 = 112. The minimal length is applied to that result and the thumb is then kept
// inside 12..112.
TEST_F(YScrollBarTest, ThumbLiesInsideTheTrack)
{
    // A vertical bar 124 long with arrows of 12: a track of 100 pixels.
    struct Case {
        int minimum, maximum, position, page, minimalThumb;
        int start, end;
    } cases[] = {
        {0, 99, 0, 10, 0, 12, 22},
        {0, 99, 90, 10, 0, 102, 112},
        {0, 999, 500, 20, 10, 59, 68},   // widened to 10 around the computed thumb
        {0, 999, 0, 20, 10, 12, 21},     // widened, then shifted to the track's start
        {0, 999, 980, 20, 10, 103, 112}, // widened, then shifted back to the track's end
        {10, 109, 0, 10, 0, 12, 12},     // a position before the minimum, as XML may leave it
        {10, 109, 0, 10, 10, 12, 21},
        {0, 9, 0, 50, 0, 12, 112},       // a page beyond the range
        {5, 3, 0, 10, 4, 12, 112},       // an inverted range: the whole track
        {0, 99, 0, 10, 300, 12, 112},    // a minimal thumb longer than the track
    };
    YScrollBar* bar = AddBar(2, 124);
    YXMLItem description;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position
                                        << " page " << c.page << " minimal " << c.minimalThumb);
        // Stored as they come, without the setters' clamps.
        description.SetIntAttribute("mmin", c.minimum);
        description.SetIntAttribute("mmax", c.maximum);
        description.SetIntAttribute("position", c.position);
        description.SetIntAttribute("pagesize", c.page);
        // The description has no "vertical" attribute, which makes the bar vertical, so loading
        // does not turn it.
        bar->LoadFromXml(description);
        bar->SetSize(12, 124);
        // The arrow length and minimal thumb are passed in directly, so the style plays no part in
        // these numbers. The bar needs its size by now, since the track is what the arrows leave
        // of it.
        bar->ComputeThumb(12, c.minimalThumb);
        EXPECT_EQ(bar->GetThumbStart(), c.start);
        EXPECT_EQ(bar->GetThumbEnd(), c.end);
    }
    YScrollBar* horizontal = AddBar(1, 64);
    horizontal->SetRange(0, 99, 50, 25, false);
    // Arrows of 2 leave 60 of the 64 pixels: the start is 2 + 50 * 60 / 100 = 32 and the end 2 +
    // 75 * 60 / 100 = 47.
    horizontal->ComputeThumb(2, 0);
    EXPECT_EQ(horizontal->GetThumbStart(), 32);
    EXPECT_EQ(horizontal->GetThumbEnd(), 47);
}

// A delta of 120 is worth one increase. A positive turn lowers a vertical position and raises a
// horizontal one.
TEST_F(YScrollBarTest, WheelStepsByIncreases)
{
    struct Case {
        int delta, increase;
        int vertical, horizontal;  // the position after the turn, from 50
    } cases[] = {
        {60, 1, 49, 51}, {240, 1, 48, 52}, {180, 1, 48, 52}, {180, 3, 45, 55},
        {-60, 1, 51, 49}, {-180, 1, 51, 49}, {-180, 3, 54, 46}, {0, 1, 50, 50},
        {1200, 10, 0, 150},
    };
    YScrollBar* vertical = AddBar(2, 100);
    YScrollBar* horizontal = AddBar(1, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta " << c.delta << " increase " << c.increase);
        for (YScrollBar* bar : {vertical, horizontal}) {
            bar->SetRange(0, 199, 50, 40, false);
            bar->SetIncrease(c.increase);
            YSystemEvent wheel;
            wheel.kind = YSystemEvent::MouseWheel;
            wheel.wheelDelta = c.delta;
            // The event counts as handled even when delta 0 leaves the position alone.
            EXPECT_TRUE(bar->ProcessEvent(wheel));
            const int expected = bar == vertical ? c.vertical : c.horizontal;
            EXPECT_EQ(bar->GetScrollPosition(), expected) << (bar == vertical ? "vertical" : "horizontal");
            // One turn gives one notification however many increases it covers, and none if the
            // position stays at 50.
            EXPECT_EQ(Notified(), expected != 50 ? 1 : 0);
        }
    }
}

// Codes 33 and 34 page by 10, 35 and 36 jump to the ends, and the last four step by one. Both
// pairs of step keys work although the bar is vertical. The far end is 199 - 10 + 1 = 190.
TEST_F(YScrollBarTest, KeysStepPageAndJump)
{
    struct Case {
        int key, expected;
    } cases[] = {
        {33, 40}, {34, 60}, {35, 190}, {36, 0}, {37, 49}, {38, 49}, {39, 51}, {40, 51},
    };
    YScrollBar* bar = AddBar(2, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        bar->SetRange(0, 199, 50, 10, false);
        YSystemEvent down;
        down.kind = YSystemEvent::KeyDown;
        down.key = c.key;
        EXPECT_TRUE(bar->ProcessEvent(down));
        EXPECT_EQ(bar->GetScrollPosition(), c.expected);
        EXPECT_EQ(Notified(), 1);
        // The bar handles the release of a key too, but must not step on it, or a key stroke would
        // move twice.
        YSystemEvent up = down;
        up.kind = YSystemEvent::KeyUp;
        EXPECT_TRUE(bar->ProcessEvent(up));
        EXPECT_EQ(bar->GetScrollPosition(), c.expected);
    }
    YSystemEvent other;
    other.kind = YSystemEvent::KeyDown;
    other.key = 65;
    // The position is still 51 from the last case. Whether the bar handles the unknown key is left
    // open; it just must not move.
    bar->ProcessEvent(other);
    EXPECT_EQ(bar->GetScrollPosition(), 51);
    EXPECT_EQ(Notified(), 0);
}

TEST_F(YScrollBarTest, ClicksOnArrowsAndTrack)
{
    // The style has to carry the arrows before the window is shown and painted, because clicks
    // that come through the window use the style's arrow size.
    Arrows(12);
    YScrollBar* bar = AddBar(2, 124);
    g.Show(window.get());

    // A click on an arrow steps at the press and again at the release.
    bar->SetRange(0, 99, 50, 10, false);
    g.Click(window.get(), Along(bar, 5));
    EXPECT_EQ(bar->GetScrollPosition(), 48);
    EXPECT_EQ(Notified(), 2);
    g.Click(window.get(), Along(bar, 120));
    EXPECT_EQ(bar->GetScrollPosition(), 50);
    EXPECT_EQ(Notified(), 2);

    // On the track: pages at the press and, still on the track, at the release.
    bar->SetRange(0, 99, 0, 10, false);
    // Pumping repaints the bar and so brings the thumb to the new range. It now covers 12..22,
    // which leaves offset 100 on the track.
    g.Pump();
    Button(Along(bar, 100), true);
    EXPECT_EQ(bar->GetScrollPosition(), 10);
    // After the first page the thumb lies at 22..32 and the pointer is still beyond it, so the
    // release pages again, from 10 to 20.
    Button(Along(bar, 100), false);
    EXPECT_EQ(bar->GetScrollPosition(), 20);
    EXPECT_EQ(Notified(), 2);

    // A release that the paged thumb now covers only ends the press.
    bar->SetRange(0, 99, 0, 50, false);
    g.Pump();
    EXPECT_EQ(bar->GetThumbEnd(), 62);
    // The thumb covers 12..62, so 70 is on the track. Paging by 50 moves the thumb to 62..112,
    // under the pointer, and the release there must neither page again nor leave a drag behind.
    Button(Along(bar, 70), true);
    EXPECT_EQ(bar->GetScrollPosition(), 50);
    EXPECT_EQ(bar->GetThumbStart(), 62) << "repainted";
    Button(Along(bar, 70), false);
    EXPECT_EQ(bar->GetScrollPosition(), 50);
    EXPECT_EQ(Notified(), 1);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->GetDragOffset(), -1);
}

TEST_F(YScrollBarTest, ThumbDragReachesBothEnds)
{
    Arrows(12);
    YScrollBar* bar = AddBar(2, 124);
    g.Show(window.get());
    // A minimum other than 0 is chosen so that a drag which forgot to add it would show.
    bar->SetRange(10, 109, 10, 10, false);
    g.Pump();
    ASSERT_EQ(bar->GetThumbStart(), 12);
    Button(Along(bar, 15), true);
    EXPECT_TRUE(bar->IsDragging());
    // The offset is the distance from the thumb's start to the pointer, 15 - 12 = 3. It is kept
    // for the whole drag so that the thumb does not jump under the pointer.
    EXPECT_EQ(bar->GetDragOffset(), 3);
    EXPECT_EQ(bar->GetScrollPosition(), 10);
    // The thumb's start goes to 65 - 3 = 62, which is 50 pixels into the track of 100. That is 50
    // values on, and 10 is added for the minimum.
    Move(Along(bar, 65));
    EXPECT_EQ(bar->GetScrollPosition(), 60) << "the minimum is added";
    // The pointer asks for 108 pixels into the track, more than there are. The position stops at
    // 109 - 10 + 1 = 100.
    Move(Along(bar, 123));
    EXPECT_EQ(bar->GetScrollPosition(), 100) << "the last full page";
    Move(Along(bar, -40));
    EXPECT_EQ(bar->GetScrollPosition(), 10);
    EXPECT_EQ(Notified(), 3);
    // Offset 5 lies on an arrow, where the cursor would be Link without the drag.
    EXPECT_EQ(bar->GetCursorAt(12, 5, 5), int(YStdCursor::Move)) << "anywhere while dragging";
    Button(Along(bar, 40), false);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->GetScrollPosition(), 10) << "the release ends the drag only";
}

// Arrows of 12 on a bar 24 long leave a track of 0 pixels, and on a bar 10 long a negative one. A
// drag divides by the track's length, so both have to be caught before the position is worked out.
TEST_F(YScrollBarTest, BarNoLongerThanItsArrowsStillSteps)
{
    YScrollBar* bar = AddBar(2, 24);
    bar->SetRange(0, 99, 50, 10, false);
    bar->ComputeThumb(12, 0);
    YPoint origin = bar->GetOrigin();
    YSystemEvent press;
    press.kind = YSystemEvent::LeftDown;
    press.x = origin.x + 6;
    press.y = origin.y + 3;
    // HandleMouse takes the arrow length as an argument and window coordinates in the event, hence
    // the bar's origin in x and y.
    bar->HandleMouse(12, press);
    EXPECT_EQ(bar->GetScrollPosition(), 49) << "the upper arrow";
    press.y = origin.y + 12;  // between the arrows: the thumb
    bar->HandleMouse(12, press);
    EXPECT_TRUE(bar->IsDragging());
    YSystemEvent move = press;
    move.kind = YSystemEvent::MouseMove;
    move.y = origin.y + 13;
    bar->HandleMouse(12, move);
    EXPECT_EQ(bar->GetScrollPosition(), 49) << "no track to drag along";

    YScrollBar* none = AddBar(2, 10);  // shorter than its arrows
    none->SetRange(0, 99, 50, 10, false);
    none->ComputeThumb(12, 0);
    move.y = none->GetOrigin().y + 5;
    // The drag state is set by hand, so that the move alone is tested on a bar with no room
    // between its arrows.
    none->SetDragOffset(0);
    none->SetDragging(true);
    none->HandleMouse(12, move);
    EXPECT_EQ(none->GetScrollPosition(), 50);
}

// The bar's length is split at 12, 52, 72 and 112. With one pixel per value, position 40 and page
// 20 put the thumb at 12 + 40 = 52 to 12 + 60 = 72.
TEST_F(YScrollBarTest, CursorPerArea)
{
    YScrollBar* bar = AddBar(1, 124);
    bar->SetRange(0, 99, 40, 20, false);
    bar->ComputeThumb(12, 0);
    ASSERT_EQ(bar->GetThumbStart(), 52);
    ASSERT_EQ(bar->GetThumbEnd(), 72);
    struct Case {
        int x;
        YStdCursor cursor;
    } cases[] = {
        {-3, YStdCursor::Link}, {0, YStdCursor::Link}, {11, YStdCursor::Link},
        {12, YStdCursor::Arrow}, {51, YStdCursor::Arrow}, {52, YStdCursor::Move},
        {72, YStdCursor::Move}, {73, YStdCursor::Arrow}, {112, YStdCursor::Arrow},
        {113, YStdCursor::Link}, {130, YStdCursor::Link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bar->GetCursorAt(12, c.x, 5), int(c.cursor));
    }
    bar->SetDragging(true);
    EXPECT_EQ(bar->GetCursorAt(12, 0, 5), int(YStdCursor::Move)) << "while dragging";
    bar->SetDragging(false);

    // Through the style, relative to the bar; the default style's bars have no arrows.
    Arrows(0);
    int cursor = -1;
    YCursor* custom = nullptr;
    bar->GetCursor(0, 5, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Arrow));
    bar->GetCursor(60, 5, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Move));
}

// The saved state names the position "pos", whereas a description element names it "position". The
// two formats are read by different methods and must not be mixed.
TEST_F(YScrollBarTest, StateRoundTripWithoutNotification)
{
    YScrollBar* saved = AddBar(2, 100);
    saved->SetRange(-20, 500, 120, 50, false);
    YXMLItem state;
    EXPECT_TRUE(saved->SaveState(state));
    EXPECT_EQ(state.GetAttribute("mmin", ""), YString("-20"));
    EXPECT_EQ(state.GetAttribute("mmax", ""), YString("500"));
    EXPECT_EQ(state.GetAttribute("pos", ""), YString("120"));
    EXPECT_EQ(state.GetAttribute("pagesize", ""), YString("50"));
    EXPECT_FALSE(state.HasAttribute("position"));

    YScrollBar* loaded = AddBar(2, 100);
    loaded->LoadState(state);
    EXPECT_EQ(loaded->GetMinimum(), -20);
    EXPECT_EQ(loaded->GetMaximum(), 500);
    EXPECT_EQ(loaded->GetScrollPosition(), 120);
    EXPECT_EQ(loaded->GetPageSize(), 50);
    EXPECT_TRUE(loaded->GetFlag(YControlFlag::Enabled));

    // Missing keys keep the current values; what is loaded goes through the clamps.
    YXMLItem partial;
    partial.SetAttribute("pos", "9999");
    loaded->LoadState(partial);
    // The kept range -20..500 and page 50 set the limit for the new position: 500 - 50 + 1 = 451.
    EXPECT_EQ(loaded->GetScrollPosition(), 451);
    EXPECT_EQ(loaded->GetMinimum(), -20);
    EXPECT_EQ(Notified(), 0);
}

// The page of 50 exceeds the 11 values of 10..20 and the position lies before the minimum.
// LoadFromXml has to keep both, as the setters' clamps belong to SetRange.
TEST_F(YScrollBarTest, DescriptionElement)
{
    YXMLItem root;
    YXMLItem* element = root.AddSubItem("scrollbar");
    element->SetAttribute("name", "bar");
    element->SetAttribute("vertical", "0");
    element->SetAttribute("mmin", "10");
    element->SetAttribute("mmax", "20");
    element->SetAttribute("pagesize", "50");
    element->SetAttribute("increase", "4");
    element->SetAttribute("position", "-3");
    YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);
    ASSERT_EQ(window->GetChildren().GetCount(), 1);
    auto* bar = dynamic_cast<YScrollBar*>(window->GetChildren()[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsHorizontal());
    // Stored as given; the first SetRange brings them into shape.
    EXPECT_EQ(bar->GetMinimum(), 10);
    EXPECT_EQ(bar->GetMaximum(), 20);
    EXPECT_EQ(bar->GetPageSize(), 50);
    EXPECT_EQ(bar->GetIncrease(), 4);
    EXPECT_EQ(bar->GetScrollPosition(), -3);

    YXMLItem plain;
    // Loading an empty element into a horizontal bar turns it, so a missing "vertical" is a
    // default and not a request to keep the orientation.
    bar->LoadFromXml(plain);
    EXPECT_FALSE(bar->IsHorizontal()) << "without \"vertical\" a bar is vertical";
}

} // namespace
