// The lists library's popup services as the controls below see them: a menu of rows shown at the
// cursor that reports its end once per showing, and the error box.
#include "controls/YPopupServices.h"
#include "controls/YStatic.h"
#include "lists/YPopupServicesImpl.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/lists/YMenuTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture for the menu tests. The menu handle is used for building and showing only; the window it
// opens is caught by the backend's shown hook in shownMenu, and the values reported by the end
// callback collect in ends, in order.
class YPopupServicesMenuTest : public testing::Test {
protected:
    YPopupServicesMenuTest()
    {
        YRegisterPopupServices();
        g.gui.backend->SetOnWindowShown([this](YControl* window) {
            if (auto* menu = dynamic_cast<YMenu*>(window))
                shownMenu = menu;
        });
        // RowsAreShownAtTheCursorWithTheirEnabling expects the menu's position to be exactly this
        // point.
        g.gui.backend->SetPointer(150, 150);
    }
    // The hook captures this, so it is taken out while g and shownMenu still exist; members are
    // destroyed only after this body has run.
    ~YPopupServicesMenuTest() override { g.gui.backend->SetOnWindowShown(nullptr); }

    // A menu of "Copy" (disabled), "Paste" and "Cut" valued 0, 1, 2.
    std::unique_ptr<YPopupMenu> MakeMenu()
    {
        auto menu = YGetPopupServices().CreateMenu(YString());
        menu->AddRow("Copy", YStdIcon::ClipboardCopy, 0, false);
        menu->AddRow("Paste", YStdIcon::ClipboardPaste, 1, true);
        menu->AddRow("Cut", YStdIcon::Delete, 2, true);
        return menu;
    }
    void Show(YPopupMenu& menu)
    {
        // Cleared first, so that a non-null shownMenu afterwards proves this showing opened a
        // menu, not an earlier one.
        shownMenu = nullptr;
        menu.ShowModelessAtCursor(g.window.get(), [this](int32_t value) { ends.push_back(value); });
        g.Pump();
    }

    YMenuGui g;
    YMenu* shownMenu = nullptr;
    std::vector<int32_t> ends;
};

TEST_F(YPopupServicesMenuTest, RowsAreShownAtTheCursorWithTheirEnabling)
{
    auto menu = MakeMenu();
    EXPECT_EQ(menu->GetRowCount(), 3);
    Show(*menu);
    ASSERT_NE(shownMenu, nullptr);
    EXPECT_TRUE(shownMenu->IsWindowVisible());
    EXPECT_EQ(shownMenu->GetPosition().x, 150);
    EXPECT_EQ(shownMenu->GetPosition().y, 150);
    ASSERT_EQ(shownMenu->GetItemCount(), 3);
    EXPECT_FALSE(shownMenu->GetItem(0)->IsEnabled());
    EXPECT_TRUE(shownMenu->GetItem(1)->IsEnabled());
    EXPECT_EQ(shownMenu->GetItem(2)->GetValue(), 2);
    EXPECT_TRUE(ends.empty());
}

TEST_F(YPopupServicesMenuTest, EachShowingEndsOnceWithTheChoiceOrMinusOne)
{
    auto menu = MakeMenu();
    Show(*menu);
    ASSERT_NE(shownMenu, nullptr);
    g.ClickRow(shownMenu, 2);
    EXPECT_EQ(ends, (std::vector<int32_t>{2}));

    // A disabled row is not a choice; Escape then cancels.
    Show(*menu);
    ASSERT_NE(shownMenu, nullptr);
    g.ClickRow(shownMenu, 0);
    g.KeyTo(shownMenu, kKeyEscape);
    // The 2 is left from the first showing. The click on the disabled "Copy" must add nothing, or
    // a 0 would stand between the two values.
    EXPECT_EQ(ends, (std::vector<int32_t>{2, -1}));
    EXPECT_FALSE(shownMenu->IsWindowVisible());
}

TEST_F(YPopupServicesMenuTest, DeletingTheHandleClosesTheMenuWithoutAnEnd)
{
    auto menu = MakeMenu();
    Show(*menu);
    ASSERT_NE(shownMenu, nullptr);
    menu.reset();
    // An end that was merely queued when the handle went would be delivered here, so the empty
    // list below really means none was sent.
    g.Pump();
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 1); // the test's window alone
}

TEST(YPopupServicesErrorTest, ErrorBoxShowsTheMessageUnderTheErrorCaption)
{
    YDialogsGui g;
    YRegisterPopupServices();
    std::u16string title;
    std::string info;
    int shown = 0;
    // The box is answered from inside this callback because the checks follow ShowError directly,
    // with no pump between them. Title and text are copied out before the press, while the box is
    // still open.
    g.OnBoxShown([&](YMessageDialogWindow& box) {
        ++shown;
        title = g.Title(&box);
        info = YDialogsGui::TextOf(box.GetInfo());
        g.Press(&box, "Button0");
    });
    YGetPopupServices().ShowError(YContentDataRef("Clipboard is busy.", uint8_t(0x18)), nullptr,
                                  YString());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, u"Error");
    EXPECT_EQ(info, "Clipboard is busy.");
}

} // namespace
