// The selector: cell division, the index of an enumeration value, clamped selections, keys at the
// ends, hover, saved state and the painted background and tab look.
#include "controls/YSelector.h"
#include "io/values/YValueEnum.h"
#include "io/values/YValueNumber.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestNotices.h"
#include "ui/YKeyCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks a selector, a row or stack of equal cells of which one is selected, on a window that is
// shown before the first selector is made. Cells come from added items or from a value, and the
// same cell rectangles serve hit testing, hover and painting. Selections arrive from calls, keys,
// clicks, a bound integer or saved state, and are clamped to the cells there are. Notices are
// counted after pumping, as they are delivered through the queue.
class YSelectorTest : public testing::Test {
protected:
    void SetUp() override { g.Show(window.get()); }

    // Makes items labelled 0 to items - 1. The layout is updated before returning, so a test can
    // ask for cell rectangles at once. Selectors of one test share the notice counter.
    YSelector* Make(int items, int width, int height = 24, uint8_t options = 0)
    {
        auto* selector = new YSelector(window.get(), "choice");
        selector->SetOptions(options);
        for (int i = 0; i < items; ++i)
            selector->AddItem(YContentDataRef(YString::FromInt(i), uint8_t(24)));
        selector->SetPosition({20, 20});
        selector->SetSize(width, height);
        selector->UpdateLayout();
        selector->GetNotifyEvent().Connect(&notices, &YTestNotices::On);
        g.Pump();
        return selector;
    }
    void Key(int key)
    {
        // Sends the press and the release, so the counts in the tests cover a whole key stroke.
        g.Key(window.get(), key, true);
        g.Key(window.get(), key, false);
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow(300, 200);
    YTestNotices notices;
};

// 100 pixels over 7 cells is 14 each with 2 left over, and the last two cells take one more pixel
// each.
TEST_F(YSelectorTest, CellsShareTheWidthWithTheRemainderAtTheEnd)
{
    YSelector* selector = Make(7, 100);
    const YRect area = selector->GetContentRect();
    ASSERT_EQ(area.right - area.left + 1, 100);
    std::vector<int> widths;
    // Follows the edge where the next cell must begin. Edges are inclusive, hence right + 1; a gap
    // or an overlap shows up at the cell where it starts.
    int32_t next = area.left;
    for (int i = 0; i < 7; ++i) {
        const YRect cell = selector->GetItemRect(i);
        EXPECT_EQ(cell.left, next) << "cells touch";
        EXPECT_EQ(cell.top, area.top);
        EXPECT_EQ(cell.bottom, area.bottom);
        widths.push_back(cell.right - cell.left + 1);
        next = cell.right + 1;
        // Both outer corners must lead back to the same index, so hit testing and the rectangles
        // have to round alike.
        EXPECT_EQ(selector->GetItemAt(cell.left, cell.top), i);
        EXPECT_EQ(selector->GetItemAt(cell.right, cell.bottom), i);
    }
    EXPECT_EQ(widths, (std::vector<int>{14, 14, 14, 14, 14, 15, 15}));
    // An index just past either end gives an empty rectangle instead of one outside the selector.
    EXPECT_TRUE(selector->GetItemRect(7).IsEmpty());
    EXPECT_TRUE(selector->GetItemRect(-1).IsEmpty());

    // Stacked cells divide the height the same way.
    selector->SetOptions(YSelector::kVertical);
    const YRect first = selector->GetItemRect(0), last = selector->GetItemRect(6);
    EXPECT_EQ(first.left, area.left);
    EXPECT_EQ(first.right, area.right);
    EXPECT_EQ(last.bottom, area.bottom);

    // Without items nothing is hit and nothing divides by zero.
    YSelector* empty = Make(0, 100);
    EXPECT_TRUE(empty->GetItemRect(0).IsEmpty());
    EXPECT_EQ(empty->GetItemAt(30, 30), -1);
    // Narrower than its cells: empty cells, never negative widths.
    YSelector* narrow = Make(3, 2);
    for (int i = 0; i < 3; ++i) {
        const YRect cell = narrow->GetItemRect(i);
        EXPECT_GE(cell.right - cell.left + 1, 0);
    }
}

// A value from 0 to a maximum gives maximum + 1 choices, and the index is the value's share of the
// range times the last index, rounded. For 0.5 of 0..4 that is 0.125 * 4 = 0.5, which rounds up to
// 1.
TEST_F(YSelectorTest, AValueGivesTheCellsAndItsIndexRoundsHalfUp)
{
    struct Case {
        double maximum, value;
        int index;
    } cases[] = {
        {3, 1.5, 2},   // 0.5 over 4 choices: 1.5 rounds up
        {3, 1.47, 1},  {3, 3, 3}, {3, 0, 0},
        {0.5, 0.25, 0},  // a single choice
        {4, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.value);
        YValueDouble value(YValueBinding<double>::Own(c.value), 0, c.maximum);
        EXPECT_EQ(YSelector::GetValueIndex(value), c.index);
    }

    auto value = std::make_unique<YValueDouble>(YValueBinding<double>::Own(1.5), 0, 3);
    YValueDouble* seen = value.get();
    YSelector* selector = Make(0, 120);
    // Releasing the pointer does not give it to the selector: without the ownership argument the
    // selector just refers to it. That is why seen is deleted by hand below.
    selector->SetValue(value.release());
    EXPECT_EQ(selector->GetCount(), 4);
    EXPECT_EQ(selector->GetSelected(), 2);
    // Choosing a cell moves the value.
    selector->SetSelected(3, true);
    EXPECT_DOUBLE_EQ(seen->GetValue(), 3);
    // The value has to be detached before it is deleted, or the selector would be left with a
    // pointer to freed memory. Its cells came from the value and go with it.
    selector->SetValue(nullptr);  // the value is not the selector's: the caller still owns it
    delete seen;
    EXPECT_EQ(selector->GetCount(), 0);

    // An owned enumeration dies with the selector (the sanitizer build checks).
    new YSelector(window.get(), "owned", new YValueEnum<YStdBitmap>(YValueBinding<int32_t>::Own(2)),
                  true);
}

// An index too high ends on the last cell. The notice depends on the clamped result and not on the
// argument, so asking for 9 twice counts once.
TEST_F(YSelectorTest, SelectionsAreClampedAndNotifyOnlyWhenTheyChange)
{
    YSelector* three = Make(3, 90);
    three->SetSelected(9, true);
    EXPECT_EQ(three->GetSelected(), 2);
    three->SetSelected(9, true);
    g.Pump();
    EXPECT_EQ(notices.count, 1) << "the second call ends where the first did";
    YSelector* none = Make(0, 90);
    // Without items there is no last cell to clamp to; the selection is 0 and not -1.
    none->SetSelected(9, false);
    EXPECT_EQ(none->GetSelected(), 0);

    // A caller's integer carries the selection from now on.
    int32_t bound = 1;
    // Binding takes the integer's value as the selection, and SetSelected then writes to the
    // integer. The selector's own index, 2, is left as it was.
    three->BindSelected(&bound, false);
    EXPECT_EQ(three->GetSelected(), 1);
    three->SetSelected(0, false);
    EXPECT_EQ(bound, 0);
    // Also needed because bound is a local: the selector lives on with the window after this
    // function returns.
    three->BindSelected(nullptr, false);
    EXPECT_EQ(three->GetSelected(), 2) << "back on its own index";
}

// A new selector starts at 0, so the first key has nowhere to go. Of three steps right two succeed
// and the last key goes one back, which makes three changes.
TEST_F(YSelectorTest, ArrowsStopSilentlyAtTheEnds)
{
    YSelector* selector = Make(3, 90);
    // Key() sends to the window, and the keys reach the selector because it has the focus.
    selector->SetFocus();
    Key(kKeyLeft);
    EXPECT_EQ(selector->GetSelected(), 0);
    Key(kKeyRight);
    Key(kKeyRight);
    Key(kKeyRight);
    EXPECT_EQ(selector->GetSelected(), 2);
    Key(kKeyLeft);
    EXPECT_EQ(selector->GetSelected(), 1);
    g.Pump();
    EXPECT_EQ(notices.count, 3) << "no notice for the steps past the ends";
}

// Cell rectangles are relative to the selector, so its origin is added for points in the window.
// The hover follows moves without touching the selection.
TEST_F(YSelectorTest, PressesSelectAndMovesTrackTheHoverCell)
{
    YSelector* selector = Make(4, 120);
    const YPoint origin = selector->GetOrigin();
    const YRect cell = selector->GetItemRect(2);
    const YBackendWindow native = g.gui.Native(window.get());
    g.gui.backend->InjectMouseMove(native, origin.x + cell.left + 3, origin.y + 5);
    g.Pump();
    EXPECT_EQ(selector->GetHover(), 2);
    g.Click(window.get(), {origin.x + cell.left + 3, origin.y + 5});
    EXPECT_EQ(selector->GetSelected(), 2);
    // The press selects and the release changes nothing more, so a click is one notice.
    EXPECT_EQ(notices.count, 1);
    // When the pointer leaves the window no further move arrives, so the hover has to be cleared
    // by the leave event itself.
    g.gui.backend->InjectLeave(native);
    g.Pump();
    EXPECT_EQ(selector->GetHover(), -1);
    int cursor = -1;
    YCursor* custom = nullptr;
    selector->GetCursor(0, 0, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Link));
}

// Saved state may come from a selector with other cells, so an index outside 0..3 is pulled to the
// nearer end: 7 becomes 3 and -4 becomes 0.
TEST_F(YSelectorTest, SavedSelectionIsClampedToTheCells)
{
    YSelector* selector = Make(4, 120);
    selector->SetSelected(1, false);
    YXMLItem state;
    EXPECT_TRUE(selector->SaveState(state));
    EXPECT_EQ(state.GetAttribute("selected", ""), YString("1"));
    state.SetIntAttribute("selected", 7);
    selector->LoadState(state);
    EXPECT_EQ(selector->GetSelected(), 3);
    state.SetIntAttribute("selected", -4);
    selector->LoadState(state);
    EXPECT_EQ(selector->GetSelected(), 0);
    g.Pump();
    EXPECT_EQ(notices.count, 0) << "restoring does not notify";
}

TEST_F(YSelectorTest, BackgroundWithFocusAndTheRaisedTabLook)
{
    YSelector* selector = Make(3, 90, 30);
    const YPoint origin = selector->GetOrigin();
    // This is cell 1, which is not selected as the selection starts at 0; a selected cell could
    // hide the shading looked for here.
    const YRect first = selector->GetItemRect(1);
    // A point of an unselected cell away from its text.
    const YPoint spot{origin.x + first.left + 1, origin.y + first.bottom - 1};
    // A pixel is read back from what was last painted, so each sample needs a repaint and a pump
    // before it.
    selector->Invalidate();
    g.Pump();
    const uint32_t plain = g.Pixel(window.get(), spot.x, spot.y);
    selector->SetFocus();
    selector->Invalidate();
    g.Pump();
    EXPECT_NE(g.Pixel(window.get(), spot.x, spot.y), plain) << "a focused selector is shaded";

    // The tab look is drawn for the selected cell, so cell 0 is sampled for the gradient and cell
    // 1 serves as the unfilled one.
    selector->SetOptions(YSelector::kTabLook);
    selector->SetSelected(0, false);
    selector->Invalidate();
    g.Pump();
    const YRect tab = selector->GetItemRect(0);
    const int x = origin.x + tab.left + 1;
    // Top and middle are taken in the same column near the left edge, away from the text, so a
    // difference comes from the fill.
    const uint32_t top = g.Pixel(window.get(), x, origin.y + tab.top);
    const uint32_t middle = g.Pixel(window.get(), x, origin.y + (tab.top + tab.bottom) / 2);
    EXPECT_NE(top, middle) << "the selected tab is a gradient";
    EXPECT_NE(top, g.Pixel(window.get(), spot.x, origin.y + tab.top)) << "others are not filled";
}

} // namespace
