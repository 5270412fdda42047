// The edit controls on a shown headless window with a fixed-metric font: hit testing, scrolling,
// the key table, typing and pasting limits, word selection, the context menu (recording fake),
// the masked edit, the caret's blink and what XML and saved state give it.
#include "controls/YEdit.h"
#include "controls/YButton.h"
#include "controls/YScrollBar.h"
#include "core/YCharFilter.h"
#include "core/YSystemText.h"
#include "io/streams/YClipboard.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YEditTestSupport.h"
#include "tests/controls/YPopupServicesFake.h"
#include "tests/support/YTestXml.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Sends keys, characters, mouse events and menu choices to single-line and multi-line edits and
// compares the text, caret, selection, scroll position and notifications that follow. Most tests
// get a focused edit from Make or a differently sized one from g.Add, act on it through YEditGui,
// and call g.Pump before they read notification counts or pixels. The edits belong to the window
// of the shared YEditGui; loops delete theirs so that each case starts afresh. The clipboard, the
// menus and errors kept by the fake and the notice counter live on between steps, so tests reset
// them or fill them with a known value where it matters.
constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kSpace = 32, kPageDown = 34, kEnd = 35,
              kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDelete = 46, kA = 65,
              kC = 67, kK = 75, kV = 86;
constexpr uint8_t kCtrl = Y_MODIFIER_CTRL, kShift = Y_MODIFIER_SHIFT;

using Selection = std::pair<int32_t, int32_t>;
// A selection is given as its first and last character, both included, so all of "abc" is {0, 2}.
// The value -1 is no character index and cannot be mistaken for a real selection.
const Selection kNone{-1, -1};

// The selection the edit reports, with "none" for every form of no selection.
Selection Selected(YEdit* edit)
{
    // HasSelection is asked first because the raw pair varies when nothing is selected: an edit
    // with its caret at 3 and no selection can report {-1, 2}.
    return edit->HasSelection() ? YEditSelection(edit) : kNone;
}

std::string Text(YEdit* edit)
{
    return YToSystemText(edit->GetText());
}

class YEditTest : public testing::Test {
protected:
    // An anchor of -1 stands for the caret, and an end of -1 for no selection. The end is a caret
    // position, one past the last character: Make("abcd", 3, 1, 3) selects "bc", which Selected
    // reports as {1, 2}. The anchor may also lie after the end, as when a selection was made
    // leftwards. The counter is connected last, after the edit has been set up.
    YEdit* Make(const char* text, int caret, int anchor = -1, int end = -1)
    {
        YEdit* edit = g.Add(text);
        g.Show();
        edit->SetFocus();
        edit->SetCursorPosition(caret);
        edit->SetSelection(anchor == -1 ? caret : anchor, end);
        edit->GetNotifyEvent().Connect(&notices, &YTestNotices::On);
        return edit;
    }

    // Outlives the window, whose edits hold its menus.
    YPopupServicesFake fake;
    // Members are destroyed in reverse order of declaration, so the window in here goes before the
    // fake above it.
    YEditGui g;
    YTestNotices notices;
};

TEST_F(YEditTest, KeyTableOfASingleLineEdit)
{
    struct Case {
        const char* name;
        const char* text;
        int caret, anchor, end;
        int key;
        uint8_t modifiers;
        const char* expected;
        int expectedCaret;
        Selection selection;
        // Backspace and Delete count one notice even where there is nothing to remove, while keys
        // that only move the caret or select count none.
        int notices;
    } cases[] = {
        {"backspace at 0 still notifies", "abc", 0, -1, -1, kBackspace, 0, "abc", 0, kNone, 1},
        {"backspace", "abc", 2, -1, -1, kBackspace, 0, "ac", 1, kNone, 1},
        {"backspace on a selection", "abcd", 3, 1, 3, kBackspace, 0, "ad", 1, kNone, 1},
        {"delete", "abc", 1, -1, -1, kDelete, 0, "ac", 1, kNone, 1},
        {"delete at the end", "abc", 3, -1, -1, kDelete, 0, "abc", 3, kNone, 1},
        {"ctrl+tab inserts a tab", "abc", 1, -1, -1, kTab, kCtrl, "a\tbc", 2, kNone, 1},
        {"shift+home selects to the start", "abc", 2, -1, -1, kHome, kShift, "abc", 0, {0, 1}, 0},
        {"end", "abc", 0, -1, -1, kEnd, 0, "abc", 3, kNone, 0},
        {"left collapses to the left end", "abcd", 3, 1, 3, kLeft, 0, "abcd", 1, kNone, 0},
        {"right collapses to the right end", "abcd", 1, 3, 1, kRight, 0, "abcd", 3, kNone, 0},
        {"shift+left extends", "abc", 2, -1, -1, kLeft, kShift, "abc", 1, {1, 1}, 0},
        {"an empty selection is none for left", "abc", 2, 2, 2, kLeft, 0, "abc", 1, kNone, 0},
        {"nor for backspace", "abc", 2, 2, 2, kBackspace, 0, "ac", 1, kNone, 1},
        {"left at the start stays", "abc", 0, -1, -1, kLeft, 0, "abc", 0, kNone, 0},
        {"right at the end stays", "abc", 3, -1, -1, kRight, 0, "abc", 3, kNone, 0},
        {"ctrl+a selects all", "abc", 1, -1, -1, kA, kCtrl, "abc", 3, {0, 2}, 0},
        {"space waits for its character", "abc", 1, -1, -1, kSpace, 0, "abc", 1, kNone, 0},
        {"a letter waits for its character", "abc", 1, -1, -1, kK, 0, "abc", 1, kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEdit* edit = Make(c.text, c.caret, c.anchor, c.end);
        // The counter is shared by the edits of all rows, so it starts from zero for each.
        notices.count = 0;
        // The edit claims the key in every row, even where it changes nothing. Space and letters
        // are claimed here as well, although their text comes only with the separate character
        // event.
        EXPECT_TRUE(YEditGui::KeyDown(edit, c.key, c.modifiers));
        EXPECT_TRUE(YEditGui::Send(edit, YSystemEvent::KeyUp, c.key, c.modifiers));
        g.Pump();
        EXPECT_EQ(Text(edit), c.expected);
        EXPECT_EQ(edit->GetCursorPosition(), c.expectedCaret);
        EXPECT_EQ(Selected(edit), c.selection);
        EXPECT_EQ(notices.count, c.notices);
        // Deleting the edit takes it out of the window, so the next row does not share the window
        // with it.
        delete edit;
    }
}

TEST_F(YEditTest, ReadOnlyEditPassesEditingKeysOnButNavigatesAndCopies)
{
    YEdit* edit = Make("abc", 1);
    edit->SetReadOnly(true);
    // With text on the clipboard, the refusal of Ctrl+V below comes from the read-only state and
    // not from having nothing to paste. The later copy must also replace this text.
    YSetClipboardText("before");
    // False means the edit leaves the key to others. Space is refused here although a writable
    // edit claims it, since no character will be taken.
    for (int key : {kBackspace, kDelete, kSpace})
        EXPECT_FALSE(YEditGui::KeyDown(edit, key)) << key;
    EXPECT_FALSE(YEditGui::KeyDown(edit, kV, kCtrl));
    YEditGui::Type(edit, u"xy");
    EXPECT_EQ(Text(edit), "abc");

    EXPECT_TRUE(YEditGui::KeyDown(edit, kEnd));
    EXPECT_EQ(edit->GetCursorPosition(), 3);
    EXPECT_TRUE(YEditGui::KeyDown(edit, kA, kCtrl));
    EXPECT_EQ(Selected(edit), Selection(0, 2));
    EXPECT_TRUE(YEditGui::KeyDown(edit, kC, kCtrl));
    EXPECT_EQ(YGetClipboardText(), YString("abc"));
    g.Pump();
    // Neither moving the caret, selecting nor copying counts as a change of the edit.
    EXPECT_EQ(notices.count, 0);
}

TEST_F(YEditTest, EnterGoesToTheEnterHandlerOrToTheWindow)
{
    YEdit* edit = Make("abc", 1);
    // Without a handler Enter is the window's: its default button clicks.
    int clicks = 0;
    // The handler is a static function that gets its target as the base type, so it casts back to
    // reach the counter of this test.
    struct Counter : YEventTarget {
        static void On(YEventTarget* t, const YOnClickParams*) { ++*static_cast<Counter*>(t)->n; }
        int* n;
    } counter;
    counter.n = &clicks;
    auto* button = new YButton(g.window.get(), "ok", YContentDataRef("ok", uint8_t(24)), &counter,
                               &Counter::On);
    button->SetPosition({20, 80});
    button->SetSize(60, 24);
    button->MakeDefault();
    // Focus is set again after the button is added, so that Enter reaches the edit first and the
    // button only by way of the window.
    edit->SetFocus();
    // Calling the edit directly shows just its refusal. The injected key that follows takes the
    // whole route through the window, and the one click counted belongs to that.
    EXPECT_FALSE(YEditGui::KeyDown(edit, kEnter));
    g.gui.backend->InjectKey(g.gui.Native(g.window.get()), kEnter, true);
    g.gui.backend->InjectKey(g.gui.Native(g.window.get()), kEnter, false);
    g.Pump();
    EXPECT_EQ(clicks, 1);

    YTestNotices entered;
    edit->GetEnterEvent().Connect(&entered, &YTestNotices::On);
    // With a handler connected the edit keeps Enter for itself, so the count of button clicks
    // stays at 1.
    EXPECT_TRUE(YEditGui::KeyDown(edit, kEnter));
    EXPECT_TRUE(YEditGui::Send(edit, YSystemEvent::KeyUp, kEnter));
    g.Pump();
    EXPECT_EQ(entered.count, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Text(edit), "abc");

    // A multi-line edit takes Enter as a line break and raises nothing.
    edit->SetMultiLine(true);
    // The break goes in at the caret, which is still at 1, so "abc" becomes "a", a break and "bc".
    EXPECT_TRUE(YEditGui::KeyDown(edit, kEnter));
    g.Pump();
    EXPECT_EQ(Text(edit), "a\nbc");
    EXPECT_EQ(entered.count, 1);
}

TEST_F(YEditTest, TypingStopsAtTheMaximumButBreaksAndTabsDoNot)
{
    YEdit* edit = g.Add<YMultiLineEdit>("", 200, 60);
    g.Show();
    edit->SetMaxLength(3);
    // The fourth character is dropped. The break and the tab that follow go in although the text
    // already has its three characters, and bring it to five.
    YEditGui::Type(edit, u"abcd");
    EXPECT_EQ(Text(edit), "abc");
    YEditGui::KeyDown(edit, kEnter);
    YEditGui::KeyDown(edit, kTab, kCtrl);
    EXPECT_EQ(Text(edit), "abc\n\t");
    // Characters below 32 and those the filter refuses are dropped.
    edit->SetMaxLength(100);
    // The filter judges what is typed from now on; the letters, break and tab already in the text
    // stay.
    edit->SetFilter(YCharFilter::theIntegerFilter);
    // The literal is in two pieces because a hex escape takes in all hex digits that follow, so
    // the 5 would become part of the character code. The filter drops "x", the code below 32 drops
    // the next, and "5-" passes because characters are judged one by one, not as a whole number.
    YEditGui::Type(edit, u"x\x01" u"5-");
    EXPECT_EQ(Text(edit), "abc\n\t5-");
}

TEST_F(YEditTest, SetMaxLengthCutsTheTextAndKeepsTheCaretInside)
{
    // Both the caret at 6 and the selection from 2 to 6 reach beyond the three characters that
    // will be left.
    YEdit* edit = Make("abcdef", 6, 2, 6);
    edit->SetMaxLength(3);
    EXPECT_EQ(Text(edit), "abc");
    EXPECT_EQ(edit->GetCursorPosition(), 3);
    EXPECT_EQ(Selected(edit), kNone);
    // Backspace shows that the caret really stands behind the "c" and is not merely reported
    // there.
    YEditGui::KeyDown(edit, kBackspace);
    EXPECT_EQ(Text(edit), "ab");
    // A negative maximum is held at 0, and 0 means no text at all rather than no limit.
    edit->SetMaxLength(-5);
    EXPECT_EQ(edit->GetMaxLength(), 0);
    EXPECT_EQ(Text(edit), "");
    EXPECT_EQ(edit->GetCursorPosition(), 0);
}

TEST_F(YEditTest, SetTextReplacesAnyDifferentTextAndClampsTheCaret)
{
    YEdit* edit = Make("data", 4, 1, 3);
    // Setting the same text must return without touching the selection, which runs from 1 to 3 and
    // so covers characters 1 and 2.
    edit->SetText("data");
    EXPECT_EQ(Selected(edit), Selection(1, 2)) << "the same text changes nothing";
    edit->SetText("Data");
    EXPECT_EQ(Text(edit), "Data") << "a case variant is another name";
    EXPECT_EQ(Selected(edit), kNone);
    // The bytes are the UTF-8 form of one accented letter. A comparison that ignores case and
    // accents would take this text for the one already there and keep the old one.
    edit->SetText(YFromSystemText("d\xC3\xA1ta"));
    EXPECT_EQ(edit->GetText(), YFromSystemText("d\xC3\xA1ta"));
    edit->SetText("ab");
    EXPECT_EQ(edit->GetCursorPosition(), 2);
    g.Pump();
    EXPECT_EQ(notices.count, 0) << "no notification";
}

TEST_F(YEditTest, PasteTurnsControlsToSpacesFiltersAndStopsAtTheMaximum)
{
    struct Case {
        const char* name;
        const char* clipboard;
        bool multiLine;
        bool integers;
        // The room is the maximum less the present length. With a maximum of 5 and "abc" in the
        // edit, two of the five digits go in and the caret moves from 2 to 4.
        int maxLength;
        const char* expected;
        // The caret ends behind what was inserted, counted after filtering: "x-1y2z" leaves "-12",
        // so it moves from 2 to 5.
        int caret;
    } cases[] = {
        {"single line: tab and break become spaces", "1\t2\n3", false, false, 100, "ab1 2 3c", 7},
        {"multi-line keeps them", "1\t2\n3", true, false, 100, "ab1\t2\n3c", 7},
        {"int filter keeps digits and minus", "x-1y2z", false, true, 100, "ab-12c", 5},
        {"cut to the room left", "12345", false, false, 5, "ab12c", 4},
        {"a full edit takes nothing", "12345", false, false, 3, "abc", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEdit* edit = Make("abc", 2);
        edit->SetMultiLine(c.multiLine);
        if (c.integers)
            edit->SetFilter(YCharFilter::theIntegerFilter);
        // The smallest maximum in the table is 3, the length of "abc", so setting it never cuts
        // the text before the paste.
        edit->SetMaxLength(c.maxLength);
        YSetClipboardText(c.clipboard);
        notices.count = 0;
        EXPECT_TRUE(YEditGui::KeyDown(edit, kV, kCtrl));
        g.Pump();
        EXPECT_EQ(Text(edit), c.expected);
        EXPECT_EQ(edit->GetCursorPosition(), c.caret);
        delete edit;
    }
    // The selection is replaced; at the maximum it is only deleted.
    YEdit* edit = Make("abcd", 3, 1, 3);
    YSetClipboardText("XY");
    edit->Paste();
    EXPECT_EQ(Text(edit), "aXYd");
    EXPECT_EQ(edit->GetCursorPosition(), 3);
    edit->SetMaxLength(4);
    // This selects "aX" in a text that is at its maximum of 4. Removing the selection leaves "Yd"
    // and room for two characters, so "XY" goes in whole at the start and the result is "XYYd".
    edit->SetSelection(0, 2);
    edit->Paste();
    EXPECT_EQ(Text(edit), "XYYd");
}

// A character outside the basic plane is two units of the text; no key, limit or paste may
// leave half of it behind.
TEST_F(YEditTest, CharactersOfTwoUnitsStayWhole)
{
    const std::u16string pair = u"\U0001F600";
    // The units are "a" at 0, the pair at 1 and 2, and "b" at 3. Caret positions 0, 1, 3 and 4 are
    // valid; 2 would lie inside the character.
    const std::u16string text = u"a" + pair + u"b";
    struct Case {
        const char* name;
        int caret;
        int key;
        std::u16string expected;
        int expectedCaret;
    } cases[] = {
        {"backspace after the pair", 3, kBackspace, u"ab", 1},
        {"delete before the pair", 1, kDelete, u"ab", 1},
        {"left over the pair", 3, kLeft, text, 1},
        {"right over the pair", 1, kRight, text, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEdit* edit = Make("", 0);
        edit->SetText(YString(text.c_str()));
        // The caret is set after the text, because SetText holds it within the text of that moment
        // and the edit starts out empty.
        edit->SetCursorPosition(c.caret);
        YEditGui::KeyDown(edit, c.key);
        EXPECT_EQ(edit->GetText(), YString(c.expected.c_str()));
        EXPECT_EQ(edit->GetCursorPosition(), c.expectedCaret);
        delete edit;
    }
    // One unit of room left: the pair is dropped whole, not its first half kept.
    YEdit* edit = Make("ab", 2);
    edit->SetMaxLength(3);
    YEditGui::Type(edit, pair);
    EXPECT_EQ(Text(edit), "ab");
    // A cut of the maximum or of a paste ends before the pair, not inside it.
    edit->SetMaxLength(100);
    edit->SetText(YString(text.c_str()));
    // A plain cut after two units would keep "a" and the first half of the pair, so the cut moves
    // back to 1.
    edit->SetMaxLength(2);
    EXPECT_EQ(Text(edit), "a");
    edit->SetMaxLength(3);
    edit->SetText("");
    YSetClipboardText(YString((u"xy" + pair).c_str()));
    // The clipboard holds four units and the edit has room for three, which again would split the
    // pair; only "xy" goes in.
    edit->Paste();
    EXPECT_EQ(Text(edit), "xy");
    // A click between the two units puts the caret before the character.
    edit->SetText(YString(text.c_str()));
    const YRect r = YEditGui::TextRect(edit);
    // Two character widths from the left is index 2, between the halves, so the caret goes back to
    // 1.
    YEditGui::Mouse(edit, YSystemEvent::LeftDown, r.left + 2 * YEditGui::kCharWidth, r.top + 5);
    EXPECT_EQ(edit->GetCursorPosition(), 1);
}

TEST_F(YEditTest, HitTestingPlacesTheCaretInSingleAndMultiLineEdits)
{
    YEdit* single = Make("abcdef", 0);
    const YRect r = YEditGui::TextRect(single);
    // A click puts the caret before the character under it and does not round to the nearer gap:
    // 25 pixels at 10 per character give 2, not 3. Left of the text gives 0 and beyond its end
    // gives its length, 6.
    struct Case {
        int x;
        int caret;
    } singleCases[] = {{r.left + 25, 2}, {r.left + 30, 3}, {r.left - 15, 0}, {r.right, 6}};
    for (const Case& c : singleCases) {
        YEditGui::Mouse(single, YSystemEvent::LeftDown, c.x, r.top + 5);
        EXPECT_EQ(single->GetCursorPosition(), c.caret) << c.x - r.left;
    }
    // Shift+click extends from where the caret was.
    YEditGui::Mouse(single, YSystemEvent::LeftDown, r.left + 10, r.top + 5);
    // The plain click at 10 pixels put the caret at 1, and this one moves it to 4, so characters 1
    // to 3 are selected.
    YEditGui::Mouse(single, YSystemEvent::LeftDown, r.left + 40, r.top + 5, kShift);
    EXPECT_EQ(Selected(single), Selection(1, 3));

    // The lines start at indices 0, 3 and 8, as each break takes an index of its own. A click 35
    // pixels into the second line is therefore 3 + 3 = 6.
    YEdit* multi = g.Add<YMultiLineEdit>("ab\ncdef\ng", 200, 80, "multi");
    g.Pump();
    const YRect m = YEditGui::TextRect(multi);
    struct MultiCase {
        int x, y;
        int caret;
    } multiCases[] = {
        {m.left + 35, m.top + 15, 6},   // line 1, three characters in
        {m.left + 95, m.top + 5, 2},    // past the end of line 0
        {m.left + 5, m.bottom - 1, 8},  // below the last line: the last line
        {m.left - 20, m.top + 15, 3},   // left of the text: the line's start
    };
    for (const MultiCase& c : multiCases) {
        YEditGui::Mouse(multi, YSystemEvent::LeftDown, c.x, c.y);
        EXPECT_EQ(multi->GetCursorPosition(), c.caret) << c.x - m.left << "," << c.y - m.top;
    }
}

TEST_F(YEditTest, CentredTextKeepsTheCaretWhereItIsOnClicks)
{
    YEdit* edit = Make("abcdef", 4);
    auto xml = YTestParseXml("<edit centertext=\"1\"/>");
    edit->LoadFromXml(*xml);
    const YRect r = YEditGui::TextRect(edit);
    // Hit testing from the left edge would put the caret at 0 here; with centred text the click
    // must leave it at 4.
    YEditGui::Mouse(edit, YSystemEvent::LeftDown, r.left + 5, r.top + 5);
    EXPECT_EQ(edit->GetCursorPosition(), 4);

    // The caret is drawn in the centred text, not from the left edge.
    g.Pump();
    const int width = r.right - r.left + 1;
    // Six characters are 60 pixels wide and the caret stands behind four of them, at 40. In a text
    // area 180 wide, the text starts at (180 - 60 + 1) / 2 = 60 and the caret is at 100.
    const int x = r.left + (width - 60 + 1) / 2 + 40;
    const int y = (r.top + r.bottom) / 2;
    ASSERT_TRUE(edit->IsCaretShown());
    // The second pixel is the control sample: when the caret blinks off, its own column must
    // change and the left edge must not.
    const uint32_t on = g.Pixel(x, y), onLeft = g.Pixel(r.left, y);
    YFakeClock::Advance(200);
    g.Pump();
    ASSERT_FALSE(edit->IsCaretShown());
    EXPECT_NE(g.Pixel(x, y), on);
    EXPECT_EQ(g.Pixel(r.left, y), onLeft);
}

TEST_F(YEditTest, SingleLineScrollsToKeepTheCaretInViewWhileTyping)
{
    YEdit* edit = g.Add("", 100, 24);
    g.Show();
    edit->SetFocus();
    const YRect r = YEditGui::TextRect(edit);
    // Right is inclusive, so this is one less than the width of the area. A caret at this offset
    // still falls on the last visible column.
    const int width = r.right - r.left;
    for (int i = 0; i < 30; ++i) {
        YEditGui::Type(edit, u"x");
        g.Pump();
        // The scroll position of a single-line edit counts characters, so the difference is the
        // number of characters between the left edge and the caret.
        const int shown = edit->GetCursorPosition() - edit->GetHorizontalScroll();
        ASSERT_GE(shown, 0);
        ASSERT_LE(shown * YEditGui::kCharWidth, width) << i;
    }
    EXPECT_GT(edit->GetHorizontalScroll(), 0);
    // Only as far as needed: one character more would not fit.
    const int shown = edit->GetCursorPosition() - edit->GetHorizontalScroll();
    // Together with the upper bound in the loop this pins the scroll position exactly: less would
    // hide the caret, more would waste a character's width.
    EXPECT_GT((shown + 1) * YEditGui::kCharWidth, width);
    YEditGui::KeyDown(edit, kHome);
    g.Pump();
    EXPECT_EQ(edit->GetHorizontalScroll(), 0);
}

TEST_F(YEditTest, AShorterTextComesBackIntoViewWhenItFits)
{
    // A long text scrolled to its end, then shortened: what is left is shown from its first
    // character when it fits, else it fills the edit up to the caret at its end.
    const struct {
        const char* what;
        // The keys are pressed in order, each with its modifiers, before anything is typed. Ctrl+C
        // is in the table because copying leaves the selection in place, so the next character
        // still replaces everything.
        std::vector<std::pair<int, uint8_t>> keys;
        const char16_t* typed;
        const char* text;
    } cases[] = {
        {"Ctrl+A, a key", {{kA, kCtrl}}, u"slow1", "slow1"},
        {"Ctrl+A, BackSpace", {{kA, kCtrl}, {kBackspace, 0}}, u"slow1", "slow1"},
        {"Ctrl+A, Ctrl+C", {{kA, kCtrl}, {kC, kCtrl}}, u"slow1", "slow1"},
        {"Shift+Home, Delete", {{kHome, kShift}, {kDelete, 0}}, u"", ""},
        {"BackSpace five times",
         {{kBackspace, 0}, {kBackspace, 0}, {kBackspace, 0}, {kBackspace, 0}, {kBackspace, 0}},
         u"",
         "xxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        YEdit* edit = g.Add("", 100, 24, c.what);
        g.Show();
        edit->SetFocus();
        const YRect r = YEditGui::TextRect(edit);
        const int width = r.right - r.left;
        YEditGui::Type(edit, std::u16string(30, u'x'));
        g.Pump();
        ASSERT_GT(edit->GetHorizontalScroll(), 0);
        for (const auto& [key, modifiers] : c.keys) {
            YEditGui::KeyDown(edit, key, modifiers);
            // Pumping after each key lets the edit update its view at each stage, including the
            // empty one, and not just once at the end.
            g.Pump();
        }
        for (const char16_t* t = c.typed; *t; ++t) {
            YEditGui::Type(edit, std::u16string(1, *t));
            g.Pump();
        }
        EXPECT_EQ(Text(edit), c.text);
        const int length = int(std::string(c.text).size());
        // The area is less than 100 pixels wide or about that, so "slow1" with its 50 pixels fits
        // and 25 characters with 250 do not.
        if (length * YEditGui::kCharWidth <= width) {
            EXPECT_EQ(edit->GetHorizontalScroll(), 0);
        } else {
            // The caret is at the end of the text, so the length serves as its position.
            const int shown = length - edit->GetHorizontalScroll();
            EXPECT_LE(shown * YEditGui::kCharWidth, width);
            EXPECT_GT((shown + 1) * YEditGui::kCharWidth, width);
        }
        delete edit;
    }
}

TEST_F(YEditTest, MultiLineKeysMoveBetweenLinesAndKeepTheCaretInView)
{
    YEdit* edit = g.Add<YMultiLineEdit>("abcd\nef\nghijk\nlm\nnopq\nrs\ntuv\nwx", 200, 44);
    g.Show();
    edit->SetFocus();
    const int visible = edit->GetVisibleLines();
    // At least two lines but not all eight must be visible, or the paging and scrolling below
    // would have nothing to show.
    ASSERT_GE(visible, 2);
    ASSERT_LT(visible, 8);
    EXPECT_TRUE(edit->GetVerticalBar()->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(edit->GetHorizontalBar()->GetFlag(YControlFlag::Visible)) << "wrapping";

    edit->SetCursorPosition(3);
    EXPECT_TRUE(YEditGui::KeyDown(edit, kUp)) << "nothing above the first line";
    EXPECT_EQ(edit->GetCursorPosition(), 3);
    YEditGui::KeyDown(edit, kDown);
    EXPECT_EQ(edit->GetCursorPosition(), 7) << "the end of the shorter line";
    YEditGui::KeyDown(edit, kDown);
    EXPECT_EQ(edit->GetCursorPosition(), 10) << "the x of the caret, not its column of before";
    YEditGui::KeyDown(edit, kUp, kShift);
    EXPECT_EQ(edit->GetCursorPosition(), 7);
    // Going up from 10 to 7 selects the break at 7 and the "gh" behind it.
    EXPECT_EQ(Selected(edit), Selection(7, 9));
    YEditGui::KeyDown(edit, kEnd);
    EXPECT_EQ(edit->GetCursorPosition(), 7);
    YEditGui::KeyDown(edit, kHome);
    EXPECT_EQ(edit->GetCursorPosition(), 5);

    YEditGui::KeyDown(edit, kPageDown);
    EXPECT_EQ(edit->GetCaretLine(), 1 + visible);
    // Ten steps are more than the eight lines, so the last ones must stop at the final line
    // instead of running past it.
    for (int i = 0; i < 10; ++i)
        YEditGui::KeyDown(edit, kDown);
    EXPECT_EQ(edit->GetCaretLine(), 7);
    EXPECT_EQ(edit->GetFirstVisibleLine(), 8 - visible) << "the last line in view";
    EXPECT_EQ(edit->GetVerticalBar()->GetScrollPosition(), 8 - visible);
    YEditGui::KeyDown(edit, kHome, kCtrl);
    for (int i = 0; i < 10; ++i)
        YEditGui::KeyDown(edit, kUp);
    EXPECT_EQ(edit->GetFirstVisibleLine(), 0);

    // The wheel goes to the vertical bar, whose notification scrolls the lines.
    YSystemEvent wheel;
    wheel.kind = YSystemEvent::MouseWheel;
    // A negative delta turns the wheel towards later lines. The scrolling is checked after the
    // pump, since it comes by way of the bar's notification.
    wheel.wheelDelta = -YSystemEvent::kWheelNotch;
    EXPECT_TRUE(edit->ProcessEvent(wheel));
    g.Pump();
    EXPECT_GT(edit->GetFirstVisibleLine(), 0);
}

TEST_F(YEditTest, LinesWithoutWrappingScrollSidewaysToTheCaret)
{
    YEdit* edit = g.Add<YMultiLineEdit>("", 120, 60);
    auto xml = YTestParseXml("<multilineedit wraplines=\"0\"/>");
    edit->LoadFromXml(*xml);
    edit->SetText("short\nthis line is much longer than the edit\nend");
    g.Show();
    EXPECT_TRUE(edit->GetHorizontalBar()->GetFlag(YControlFlag::Visible));
    ASSERT_EQ(edit->GetLayout().GetLineCount(), 3);
    EXPECT_EQ(edit->GetLayout().GetWidestLine(), 38 * YEditGui::kCharWidth);
    // Index 6 is the start of the second line, behind the five letters of "short" and their break.
    // End then goes to the end of that line, not of the text.
    edit->SetCursorPosition(6);
    YEditGui::KeyDown(edit, kEnd);
    const YRect r = YEditGui::TextRect(edit);
    const int width = r.right - r.left + 1;
    // Here the scroll position is in pixels, unlike in a single-line edit. The caret stands at 380
    // and needs a column of its own: in an area 100 wide the scroll is 281, which puts it at 99,
    // the last column.
    EXPECT_EQ(edit->GetHorizontalScroll(), 38 * YEditGui::kCharWidth + 1 - width);
    YEditGui::KeyDown(edit, kHome);
    EXPECT_EQ(edit->GetHorizontalScroll(), 0);
}

TEST_F(YEditTest, TheEditLaysItsTextOutInItsTextRectangle)
{
    YEdit* edit = g.Add<YMultiLineEdit>("a\n", 200, 60);
    g.Show();
    // A line is its start and its length without the break. A final break opens an empty line at
    // 2, and an empty text below still has one line, so the caret always has a line to stand on
    // while there is room.
    EXPECT_EQ(edit->GetLayout().GetLines(),
              (std::vector<YEditLine>{{0, 1}, {2, 0}}));
    edit->SetText("");
    EXPECT_EQ(edit->GetLayout().GetLines(), (std::vector<YEditLine>{{0, 0}}));
    // Wrapping after the last blank that fits the text rectangle's width - 1.
    const YRect r = edit->GetTextArea();
    const int fit = (r.right - r.left) / YEditGui::kCharWidth;  // characters in width - 1
    // The word and its blank fit, but not the four letters after them. If 18 characters fit, the
    // word takes 0 to 15, the blank is 16, and "next" starts the second line at 17, which is fit -
    // 1.
    std::string words(size_t(fit - 2), 'w');
    words += " next";
    edit->SetText(YString(words.c_str()));
    EXPECT_EQ(edit->GetLayout().GetLines(),
              (std::vector<YEditLine>{{0, fit - 2}, {fit - 1, 4}}));

    // An edit with no room for text has no lines, and nothing fails on it.
    edit->SetSize(0, 0);
    g.Pump();
    // No width means no lines at all, not even the empty one. The keys, the typing and the hit
    // test that follow must not count on a current line; the hit test answers 0.
    EXPECT_EQ(edit->GetLayout().GetLineCount(), 0);
    for (int key : {kUp, kDown, kPageDown, kHome, kEnd, kLeft})
        YEditGui::KeyDown(edit, key);
    YEditGui::Type(edit, u"z");
    EXPECT_EQ(edit->GetCharIndexAt(5, 5), 0);
    g.Pump();
}

TEST_F(YEditTest, DoubleClickSelectsTheWordUnderThePointer)
{
    YEdit* edit = Make("", 0);
    // The accented letter is two bytes here but one character in the edit, so the third word
    // covers 11 to 15 and not 11 to 16.
    edit->SetText(YFromSystemText("well-known caf\xC3\xA9s x"));
    const YRect r = YEditGui::TextRect(edit);
    struct Case {
        int index;
        Selection selection;
    } cases[] = {
        {7, {5, 9}},    // "known", the hyphen ends it
        {2, {0, 3}},    // "well"
        {12, {11, 15}}, // accented letters count as letters
    };
    for (const Case& c : cases) {
        // The extra 5 pixels aim at the middle of a character that is 10 wide, so that the click
        // cannot fall on a border between two.
        YEditGui::Mouse(edit, YSystemEvent::LeftDoubleClick, r.left + c.index * 10 + 5,
                        r.top + 5);
        EXPECT_EQ(YEditSelection(edit), c.selection) << c.index;
    }
}

TEST_F(YEditTest, ContextMenuEnablesItsRowsByState)
{
    struct Case {
        const char* name;
        bool readOnly;
        bool selection;
        const char* text;
        bool masked;
        // Copy needs a selection and an unmasked text, and Cut also needs a writable edit. Paste
        // asks only for a writable edit, whatever its text. Clear needs a writable edit with some
        // text but no selection, and it works on a masked one.
        bool copy, paste, cut, clear;
    } cases[] = {
        {"plain with a selection", false, true, "abc", false, true, true, true, true},
        {"plain without", false, false, "abc", false, false, true, false, true},
        {"empty", false, false, "", false, false, true, false, false},
        {"readonly with a selection", true, true, "abc", false, true, false, false, false},
        {"masked with a selection", false, true, "abc", true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEdit* edit = Make(c.text, 0, 0, c.selection ? 2 : -1);
        edit->SetReadOnly(c.readOnly);
        if (c.masked)
            edit->SetDisplayChar('*');
        EXPECT_TRUE(YEditGui::Send(edit, YSystemEvent::RightDown, 0));
        EXPECT_TRUE(YEditGui::Send(edit, YSystemEvent::RightUp, 0));
        // The list is checked before back() is used, which is undefined on an empty vector.
        ASSERT_FALSE(fake.menus.empty());
        YPopupServicesFake::Menu* menu = fake.menus.back();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->shown);
        EXPECT_EQ(menu->owner, edit);
        ASSERT_EQ(menu->rows.size(), 4u);
        EXPECT_EQ(menu->rows[0].text, YString("Copy"));
        EXPECT_EQ(menu->rows[0].icon, YStdIcon::ClipboardCopy);
        EXPECT_EQ(menu->rows[3].text, YString("Clear"));
        EXPECT_EQ(menu->rows[3].icon, YStdIcon::Cancel);
        EXPECT_EQ(menu->Enabled(YEdit::MenuCopy), c.copy);
        EXPECT_EQ(menu->Enabled(YEdit::MenuPaste), c.paste);
        EXPECT_EQ(menu->Enabled(YEdit::MenuCut), c.cut);
        EXPECT_EQ(menu->Enabled(YEdit::MenuClear), c.clear);
        // The rows have to be read before this, as the menu is destroyed along with its edit and
        // the fake then keeps a null pointer in its place.
        delete edit;
        EXPECT_EQ(fake.menus.back(), nullptr) << "the edit's menu goes with it";
    }
}

TEST_F(YEditTest, ContextMenuChoicesActOnTheEdit)
{
    YEdit* edit = Make("abcdef", 4, 1, 4);
    // Releasing the right button opens the menu, and EndMenu closes it with the given value as if
    // the user had chosen it. The pump lets notifications arrive before the caller checks them.
    auto choose = [&](int32_t value) {
        YEditGui::Send(edit, YSystemEvent::RightUp, 0);
        fake.EndMenu(value);
        g.Pump();
    };
    YSetClipboardText("before");
    // Neither value stands for an action of the edit, so the text stays and no notice is sent.
    choose(-1);
    choose(7);
    EXPECT_EQ(Text(edit), "abcdef");
    EXPECT_EQ(notices.count, 0);

    choose(YEdit::MenuCopy);
    EXPECT_EQ(YGetClipboardText(), YString("bcd"));
    // The copy has just filled the clipboard with the very text that Cut removes, so a different
    // text is needed to see whether Cut writes to it.
    YSetClipboardText("before");
    choose(YEdit::MenuCut);
    EXPECT_EQ(Text(edit), "aef");
    EXPECT_EQ(edit->GetCursorPosition(), 1);
    EXPECT_EQ(YGetClipboardText(), YString("before")) << "Cut leaves the clipboard alone";
    EXPECT_EQ(notices.count, 1);
    choose(YEdit::MenuPaste);
    // Cut left the caret at 1, so the clipboard's text goes between "a" and "ef".
    EXPECT_EQ(Text(edit), "abeforeef");
    choose(YEdit::MenuClear);
    EXPECT_EQ(Text(edit), "");
    // Cut, Paste and Clear gave one notice each; Copy gave none.
    EXPECT_EQ(notices.count, 3);
    EXPECT_TRUE(fake.errors.empty());
}

TEST_F(YEditTest, FailingClipboardIsReportedAndChangesNothing)
{
    YEdit* edit = Make("abcdef", 4, 1, 4);
    // Only the next attempt to open the clipboard fails, so this error belongs to the copy and the
    // one from the paste has a cause of its own.
    g.gui.backend->GetClipboard().FailNextOpen("the clipboard is busy");
    edit->Copy();
    // Nothing to paste is a failure of the clipboard too.
    g.gui.backend->GetClipboard().Clear();
    edit->Paste();
    ASSERT_EQ(fake.errors.size(), 2u);
    EXPECT_NE(YToSystemText(fake.errors[0].message).find("the clipboard is busy"),
              std::string::npos);
    for (const YPopupServicesFake::Error& error : fake.errors) {
        EXPECT_FALSE(error.message.IsEmpty());
        EXPECT_EQ(error.owner, edit);
        EXPECT_TRUE(error.caption.IsEmpty());
    }
    EXPECT_EQ(Text(edit), "abcdef");
    // The paste would have replaced the selection. It must therefore find out that there is
    // nothing to insert before it removes anything.
    EXPECT_EQ(Selected(edit), Selection(1, 3));
    g.Pump();
    EXPECT_EQ(notices.count, 0);
}

TEST_F(YEditTest, MaskedEditShowsAndHitTestsTheMaskAndKeepsThePasswordIn)
{
    YEdit* edit = Make("secret", 0);
    edit->SetDisplayChar('*');
    // The mask character is made twice as wide as the others so that the two ways of measuring
    // differ: 45 pixels are 2 characters on the mask but 4 on the real text.
    g.style->font.SetAdvance(u'*', 20);
    EXPECT_EQ(edit->GetDisplayText(), YString("******"));
    EXPECT_EQ(Text(edit), "secret");
    const YRect r = YEditGui::TextRect(edit);
    YEditGui::Mouse(edit, YSystemEvent::LeftDown, r.left + 45, r.top + 5);
    EXPECT_EQ(edit->GetCursorPosition(), 2) << "measured on the mask";

    YSetClipboardText("before");
    YEditGui::KeyDown(edit, kA, kCtrl);
    // The edit still claims Ctrl+C although nothing is copied. The direct call to Copy is refused
    // as well, so the rule does not depend on the key.
    EXPECT_TRUE(YEditGui::KeyDown(edit, kC, kCtrl));
    edit->Copy();
    EXPECT_EQ(YGetClipboardText(), YString("before"));

    YXMLItem state;
    edit->SaveState(state);
    EXPECT_FALSE(state.HasAttribute("text"));
    // A multi-line edit never masks.
    edit->SetMultiLine(true);
    // The display character is still set; switching to several lines is enough to show the text,
    // and the saved state then includes it again.
    EXPECT_EQ(edit->GetDisplayText(), YString("secret"));
    YXMLItem shown;
    edit->SaveState(shown);
    EXPECT_EQ(shown.GetAttribute("text", ""), YString("secret"));
}

TEST_F(YEditTest, CaretBlinksWhileFocusedAndStopsWithTheFocus)
{
    YEdit* edit = g.Add("abc", 200, 24, "first");
    YEdit* other = g.Add("", 200, 24, "second");
    // The second edit is moved down so that it does not cover the first one, whose pixels are read
    // below.
    other->SetPosition({20, 60});
    g.Show();
    edit->SetFocus();
    // At position 0 the caret is drawn in the first column of the text area, which is the pixel
    // sampled in the loop.
    edit->SetCursorPosition(0);
    g.Pump();
    const YRect r = YEditGui::TextRect(edit);
    const int y = (r.top + r.bottom) / 2;
    std::vector<bool> phases;
    std::vector<uint32_t> pixels;
    // Each pass takes its sample before it advances the clock, so the first one sees the caret as
    // it is right after the focus. The reported phase and the picture are recorded together and
    // must alternate alike.
    for (int i = 0; i < 4; ++i) {
        phases.push_back(edit->IsCaretShown());
        pixels.push_back(g.Pixel(r.left, y));
        YFakeClock::Advance(200);
        g.Pump();
    }
    EXPECT_EQ(phases, (std::vector<bool>{true, false, true, false}));
    EXPECT_NE(pixels[0], pixels[1]);
    EXPECT_EQ(pixels[0], pixels[2]);
    EXPECT_EQ(pixels[1], pixels[3]);

    other->SetFocus();
    g.Pump();
    EXPECT_TRUE(other->IsCaretShown());
    EXPECT_FALSE(edit->IsCaretShown());
    // With the timer stopped nothing can switch the caret on again, which the loop confirms over
    // three more blink steps.
    EXPECT_FALSE(edit->GetFlag(YControlFlag::TimerActive));
    for (int i = 0; i < 3; ++i) {
        YFakeClock::Advance(200);
        g.Pump();
        EXPECT_FALSE(edit->IsCaretShown());
    }
}

TEST_F(YEditTest, XmlElementsAndAttributes)
{
    YXMLItem root;
    root.name = "window";
    YXMLItem* single = root.AddSubItem("edit");
    single->SetAttribute("id", "single");
    single->SetAttribute("text", "abcdef");
    single->SetAttribute("cursorpos", "3");
    single->SetAttribute("showchar", "#");
    // The name is written in capitals and must still find the float filter.
    single->SetAttribute("filter", "FLOAT");
    YXMLItem* multi = root.AddSubItem("multilineedit");
    multi->SetAttribute("id", "multi");
    multi->SetAttribute("readonly", "1");
    multi->SetAttribute("maxlength", "4");
    multi->SetAttribute("text", "xy");
    // The start lies before the text and is held at 0. The end is a caret position, so 1 selects
    // only the first character.
    multi->SetAttribute("selectionstart", "-5");
    multi->SetAttribute("selectionend", "1");
    YControl::YXmlLoader::Get().CreateChildren(g.window.get(), root, false);
    g.Show();

    auto* a = dynamic_cast<YEdit*>(YHeadlessFixture::Find(g.window.get(), "single"));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsMultiLine());
    EXPECT_EQ(a->GetLayoutRatio().y, 0);
    EXPECT_EQ(a->GetDisplayChar(), YChar('#'));
    EXPECT_EQ(&a->GetFilter(), &YCharFilter::theFloatFilter);
    // No selection attributes: no selection, the anchor at the caret.
    EXPECT_EQ(YEditSelection(a), Selection(-1, 2));
    // The first extension shows where the anchor is: from the caret at 3 it selects character 3
    // alone. An anchor left at 0 would give {0, 3}.
    YEditGui::KeyDown(a, kRight, kShift);
    EXPECT_EQ(Selected(a), Selection(3, 3));

    auto* b = dynamic_cast<YMultiLineEdit*>(YHeadlessFixture::Find(g.window.get(), "multi"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsMultiLine());
    EXPECT_TRUE(b->IsReadOnly());
    EXPECT_EQ(b->GetLayoutRatio().y, 100);
    EXPECT_EQ(b->GetMaxLength(), 4);
    EXPECT_EQ(Selected(b), Selection(0, 0)) << "the anchor is held inside the text";

    // An empty "showchar" keeps the character; an unknown filter accepts everything; a single
    // end given moves only that end.
    auto again = YTestParseXml("<edit showchar=\"\" filter=\"words\" selectionend=\"5\"/>");
    // Loading into an existing edit changes what the attributes name. The anchor remains at 3 from
    // the step before, so an end of 5 selects characters 3 and 4.
    a->LoadFromXml(*again);
    EXPECT_EQ(a->GetDisplayChar(), YChar('#'));
    EXPECT_EQ(&a->GetFilter(), &YCharFilter::theAllFilter);
    EXPECT_EQ(Selected(a), Selection(3, 4));
}

TEST_F(YEditTest, SavedStateGivesTheTextAndTheCaretFollows)
{
    YEdit* edit = Make("abcdef", 6, 2, 6);
    YTestNotices closed;
    edit->GetClosedEvent().Connect(&closed, &YTestNotices::On);
    YXMLItem state;
    state.SetAttribute("text", "xy");
    // The loaded text is shorter than the caret position and the selection, so the caret is held
    // at 2 and the selection is dropped.
    edit->LoadState(state);
    EXPECT_EQ(Text(edit), "xy");
    EXPECT_EQ(edit->GetCursorPosition(), 2);
    EXPECT_EQ(Selected(edit), kNone);
    // The count is read without a pump, so LoadState has to raise the event before it returns.
    EXPECT_EQ(closed.count, 1);
    YEditGui::KeyDown(edit, kBackspace);
    EXPECT_EQ(Text(edit), "x");

    YXMLItem saved;
    EXPECT_TRUE(edit->SaveState(saved));
    EXPECT_EQ(saved.GetAttribute("text", ""), YString("x"));
    YXMLItem none;
    // A state without the attribute differs from one with an empty text: it must not clear the
    // edit.
    edit->LoadState(none);
    EXPECT_EQ(Text(edit), "x") << "no text in the state keeps the edit's";
}

} // namespace
