// The edits as people see them, with the built-in style and its real font: a picture under the
// build tree's test-output/ for looking at, asserted only for not being blank.
#include "controls/YEdit.h"
#include "controls/YScrollBar.h"
#include "lists/YComboEdit.h"
#include "lists/YLists.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

namespace {

// Four edits are stacked in one window, each in another state, and the frame is saved only after
// the last focus and caret change has been pumped through.
TEST(YEditGalleryTest, EditsInTheirStatesAreSavedAsAPicture)
{
    YDialogsGui g;
    YRegisterLists();
    auto window = std::make_unique<YWindow>(nullptr, "Edits", "Edits", true);
    window->SetFlag(YControlFlag::AutoSaveState, false);
    window->SetFlag(YControlFlag::MoveToScreenCenter, false);
    // With inclusive corners this is 360 by 280, so edits at x 10 that are 340 wide keep a margin
    // of 10 on both sides.
    g.gui.system->SetNativeRect(window.get(), {100, 100, 459, 379});
    auto place = [](YControl* control, int y, int height) {
        control->SetPosition({10, y});
        control->SetSize(340, height);
    };
    auto* plain = new YEdit(window.get(), "plain", "A single line with a selection");
    place(plain, 10, 24);
    plain->SetSelection(2, 8);
    auto* password = new YEdit(window.get(), "password", "secret");
    password->SetDisplayChar(0x25CF);
    place(password, 44, 24);
    auto* combo = new YComboEdit(window.get(), "combo", "48000");
    YList<YString> rates;
    rates.Add("44100");
    rates.Add("48000");
    combo->SetItems(rates);
    place(combo, 78, 24);
    auto* lines = new YMultiLineEdit(window.get(), "lines",
                                     "Several lines of text that wrap at the edge of the edit, "
                                     "with a caret.\nA second paragraph.\n\nAnd one after an "
                                     "empty line, long enough to need the scroll bar as well.");
    place(lines, 112, 70);
    window->ComputeMinimalSize();
    window->Show();
    g.Pump();
    // Focus and caret are set after the first pump, when the window is shown and laid out; the
    // second pump brings them into the picture.
    lines->SetFocus();
    lines->SetCursorPosition(20);
    g.Pump();
    EXPECT_GT(g.SaveFrame(window.get(), "edits"), 2u);
    // At 340 by 70 the wrapped text must overflow, otherwise the picture would lack the scroll bar
    // it is meant to show.
    EXPECT_TRUE(lines->GetVerticalBar()->GetFlag(YControlFlag::Visible));
    window.reset();
}

} // namespace
