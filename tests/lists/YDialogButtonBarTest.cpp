/*
 * Checks the button bar that a dialog gets along its bottom edge, in its Ok, Ok with Cancel, and
 * Close forms. The first test builds each form on a fresh dialog and inspects the layout, names,
 * texts, modal values and least heights without showing it. The second shows the dialog modally,
 * lets the window-shown hook press a button or Enter, and compares what ShowModal returns.
 */
#include "lists/dialogs/YDialogButtonBar.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class YDialogButtonBarTest : public ::testing::Test {
public:
    std::unique_ptr<YWindow> MakeDialog()
    {
        auto dialog = std::make_unique<YWindow>(nullptr, "Dialog", "Dialog", true);
        dialog->SetFlag(YControlFlag::AutoSaveState, false);
        return dialog;
    }
    // A test's dialogs are locals of its body, so they are destroyed before this member and the
    // GUI outlives them.
    YDialogsGui g;
};

} // namespace

TEST_F(YDialogButtonBarTest, BothFormsMakeTheirNamedButtons)
{
    struct Case {
        const char* what;
        // The bar comes back by value, while its layout and button pointers refer to objects
        // attached to the dialog passed in.
        std::function<YDialogButtonBar(YControl*)> make;
        const char* first;
        const char* firstText;
        YModalValue firstModal;
        const char* second;  // null: none
        int minimalHeight;
    };
    const Case cases[] = {
        {"ok", [](YControl* c) { return YDialogButtonBar(c, false); }, "okbutton", "Ok",
         YModalValue::Ok, nullptr, 20},
        {"ok and cancel", [](YControl* c) { return YDialogButtonBar(c, true); }, "okbutton", "Ok",
         YModalValue::Ok, "cancelbutton", 20},
        {"close", [](YControl* c) { return YDialogButtonBar(c); }, "closebutton", "Close",
         YModalValue::Cancel, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = MakeDialog();
        // The count before the call is also the index of the layout the bar adds: with n layouts
        // before, the new one is at n.
        const int layoutsBefore = dialog->GetLayoutCount();
        YDialogButtonBar bar = c.make(dialog.get());
        // Fatal on purpose, since the next line indexes the list at layoutsBefore.
        ASSERT_EQ(dialog->GetLayoutCount(), layoutsBefore + 1);
        EXPECT_EQ(bar.layout, dialog->GetLayouts()[layoutsBefore]);
        EXPECT_NE(dynamic_cast<YLayoutBottom*>(bar.layout), nullptr);

        ASSERT_NE(bar.first, nullptr);
        EXPECT_EQ(bar.first->GetName(), YString(c.first));
        EXPECT_EQ(bar.first->GetParent(), dialog.get());
        EXPECT_EQ(bar.first->GetContent().GetText(), YString(c.firstText));
        EXPECT_EQ(bar.first->GetModalValue(), c.firstModal);
        EXPECT_TRUE(bar.first->IsDefault());
        EXPECT_EQ(bar.first->GetMinimalClientSizeField().height, c.minimalHeight);
        EXPECT_EQ(bar.first->GetOwningLayout(), bar.layout);

        if (c.second) {
            ASSERT_NE(bar.second, nullptr);
            EXPECT_EQ(bar.second->GetName(), YString(c.second));
            EXPECT_EQ(bar.second->GetContent().GetText(), YString("Cancel"));
            EXPECT_EQ(bar.second->GetModalValue(), YModalValue::Cancel);
            EXPECT_FALSE(bar.second->IsDefault());
            EXPECT_EQ(bar.second->GetMinimalClientSizeField().height, 0);
            // The order matters: Ok is at index 0 and Cancel at 1. The count is asserted first so
            // that the index is valid.
            ASSERT_EQ(bar.layout->GetControls().GetCount(), 2);
            EXPECT_EQ(bar.layout->GetControls()[1], bar.second);
        } else {
            EXPECT_EQ(bar.second, nullptr);
            EXPECT_EQ(bar.layout->GetControls().GetCount(), 1);
        }
    }
}

TEST_F(YDialogButtonBarTest, TheButtonsEndTheDialogWithTheirModalValues)
{
    struct Case {
        const char* what;
        bool withCancel;
        const char* press;  // null: Enter
        int expected;
    };
    const Case cases[] = {
        {"Ok", true, "okbutton", 1},
        {"Cancel", true, "cancelbutton", 2},
        {"Enter takes the default button", true, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = MakeDialog();
        YDialogButtonBar bar(dialog.get(), c.withCancel);
        // Must be set before ShowModal, which returns only once the dialog has ended; the press
        // has to come from inside that call. Each round replaces the previous hook.
        g.gui.backend->SetOnWindowShown([&](YControl* shown) {
            if (c.press)
                g.Press(shown, c.press);
            else
                g.Key(shown, kKeyEnter);
        });
        EXPECT_EQ(dialog->ShowModal(nullptr), c.expected);
        // The default Ok button is never lower than 20.
        EXPECT_GE(bar.first->GetSize().height, 20);
    }
    auto dialog = MakeDialog();
    YDialogButtonBar bar(dialog.get());
    g.gui.backend->SetOnWindowShown([&](YControl* shown) { g.Press(shown, "closebutton"); });
    // Close carries the Cancel modal value, so it returns 2 just as the Cancel button does.
    EXPECT_EQ(dialog->ShowModal(nullptr), 2);
}
