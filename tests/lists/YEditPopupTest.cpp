// The edit's context menu and clipboard errors with the lists library's real popup services:
// the menu that opens on a right click, its rows and their effect, and the error box.
#include "controls/YEdit.h"
#include "controls/YPopupServices.h"
#include "controls/YStatic.h"
#include "core/YSystemText.h"
#include "io/streams/YClipboard.h"
#include "lists/YPopupServicesImpl.h"
#include "lists/dialogs/YMessageDialog.h"
#include "tests/lists/YMenuTestSupport.h"
#include "ui/YKeyCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One focused edit sits in the window of g, and the tests reach its menu and error box through
// injected mouse and key input, catching each popup in the window-shown hook.
class YEditPopupTest : public testing::Test {
protected:
    YEditPopupTest()
    {
        YRegisterPopupServices();
        edit = new YEdit(g.window.get(), "edit", "abcdef");
        edit->SetPosition({20, 20});
        edit->SetSize(200, 24);
        g.Pump();
        edit->SetFocus();
        g.gui.backend->SetPointer(300, 300);
    }
    // A test may leave a hook that captures its own locals by reference, and those are gone by
    // now.
    ~YEditPopupTest() override { g.gui.backend->SetOnWindowShown(nullptr); }

    // A right click in the middle of the edit; returns the menu it opened.
    YMenu* RightClick()
    {
        YMenu* shown = nullptr;
        // The hook notes the menu while the click is being handled; if none opens, the result
        // stays null and the caller's ASSERT_NE reports it.
        g.gui.backend->SetOnWindowShown([&shown](YControl* window) {
            if (auto* menu = dynamic_cast<YMenu*>(window))
                shown = menu;
        });
        const YPoint at = YListGui::At(edit, 50, 12);
        YFakeClock::Advance(2000);
        g.gui.backend->InjectMouseMove(g.Native(), at.x, at.y);
        g.gui.backend->InjectButton(g.Native(), YRawInput::Right, true, at.x, at.y);
        g.gui.backend->InjectButton(g.Native(), YRawInput::Right, false, at.x, at.y);
        g.Pump();
        // The hook refers to the local variable shown, so it has to go before this method returns.
        g.gui.backend->SetOnWindowShown(nullptr);
        return shown;
    }

    YMenuGui g;
    YEdit* edit = nullptr;
};

TEST_F(YEditPopupTest, RightClickOpensTheMenuWhoseCutLeavesTheClipboard)
{
    edit->SetSelection(1, 4);
    edit->SetReadOnly(true);
    YMenu* menu = RightClick();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 4);
    // Row 0 is Copy, row 1 pastes and row 2 cuts, as the clicks below show.
    const bool expected[] = {true, false, false, false};  // readonly: Copy only
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->GetItem(i)->IsEnabled(), expected[i]) << i;
        EXPECT_EQ(menu->GetItem(i)->GetValue(), i);
    }
    g.KeyTo(menu, kKeyEscape);
    EXPECT_EQ(edit->GetText(), YString("abcdef"));

    edit->SetReadOnly(false);
    // A known clipboard text goes in first: if the cut copied what it removes, "bcd" would replace
    // it.
    YSetClipboardText("before");
    menu = RightClick();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->GetItem(2)->IsEnabled());
    // SetSelection(1, 4) covers the characters 1 to 3, so cutting "bcd" out of "abcdef" leaves
    // "aef" with the caret behind the "a", where the paste below lands.
    g.ClickRow(menu, 2);
    EXPECT_FALSE(menu->IsWindowVisible());
    EXPECT_EQ(edit->GetText(), YString("aef"));
    EXPECT_EQ(YGetClipboardText(), YString("before"));

    // Each showing replaces the menu of before.
    menu = RightClick();
    ASSERT_NE(menu, nullptr);
    g.ClickRow(menu, 1);
    EXPECT_EQ(edit->GetText(), YString("abeforeef"));
    // Three menus have been opened by now, so a count of 2 means that the first two have left the
    // window list.
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 2) << "the window and one menu";
}

TEST_F(YEditPopupTest, FailingClipboardShowsTheErrorBoxAndKeepsTheText)
{
    edit->SetSelection(0, 3);
    int boxes = 0;
    std::u16string title;
    std::string info;
    YControl* owner = nullptr;
    // Everything is copied out here because the press at the end closes the box, and there is
    // nothing left to read once the key call is back.
    g.gui.backend->SetOnWindowShown([&](YControl* window) {
        auto* box = dynamic_cast<YMessageDialogWindow*>(window);
        if (!box)
            return;
        ++boxes;
        title = g.gui.backend->GetTitle(g.gui.Native(box));
        info = YToSystemText(box->GetInfo()->GetContent().GetText());
        owner = box->GetOwner();
        g.gui.PressAfterInputBlock(box, "Button0");
    });
    YSetClipboardText("kept");
    g.gui.backend->GetClipboard().FailNextOpen("another program holds it");
    // If this key copied, it would use up the armed failure, and the real Ctrl+C would then
    // replace "kept" with "abc".
    g.KeyTo(g.window.get(), 'C');  // without Ctrl a letter key: nothing happens
    g.gui.backend->SetModifiers(Y_MODIFIER_CTRL);
    g.KeyTo(g.window.get(), 'C');
    g.gui.backend->SetModifiers(0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, u"Error");
    EXPECT_NE(info.find("another program holds it"), std::string::npos);
    EXPECT_EQ(owner, g.window.get());
    EXPECT_EQ(edit->GetText(), YString("abcdef"));
    EXPECT_EQ(YGetClipboardText(), YString("kept"));
}

} // namespace
