// The preset caption buttons and the preset menu on an editor's window: what the buttons are, what
// a click does with and without Ctrl, the arrows' wrap, and every way out of the menu.
#include "core/YRandom.h"
#include "core/YSystemEvent.h"
#include "core/YTranslationTable.h"
#include "lists/YMenu.h"
#include "tests/presets/YPresetWindowTestSupport.h"
#include "ui/YCaptionButton.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

namespace {

constexpr int kEscape = 27;

// Three root presets r0 r1 r2, then a folder with f0.
const char* const kRootAndFolder = "<ytestpresetspresets>"
                                   "<preset name=\"r0\" value=\"0\"/>"
                                   "<Directory Name=\"F\"><preset name=\"f0\" value=\"9\"/></Directory>"
                                   "<preset name=\"r1\" value=\"1\"/><preset name=\"r2\" value=\"2\"/>"
                                   "</ytestpresetspresets>";

// Gives each test a fresh editor window on the test GUI, with helpers that click its caption
// buttons and answer the menu such a click may show. The presets applied are read back from
// g.target.
class PresetButtonsTest : public ::testing::Test {
protected:
    PresetButtonsTest()
    {
        editor = std::make_unique<YWindow>(nullptr, "Editor", "Editor", true);
        editor->SetFlag(YControlFlag::AutoSaveState, false);
        g.gui.MakeNative(editor.get(), 100, 100, 300, 200);
        editor->SetFlag(YControlFlag::WindowCreated, true);
    }
    // Clears the Ctrl that a test may have set. The body runs before the members are destroyed, so
    // g is still usable here.
    ~PresetButtonsTest() override { g.gui.backend->SetModifiers(0); }

    // Looks a button up by its state key, the identifier the tests use, and returns null when the
    // editor has no such button.
    YCaptionButton* Button(const char* name)
    {
        for (YCaptionButton* button : editor->GetCaptionButtons())
            if (button->GetStateKey() == YString(name))
                return button;
        return nullptr;
    }
    // The click as the style delivers it: the editor's window and the descriptor.
    void Click(const char* name)
    {
        YCaptionButton* button = Button(name);
        // A failed ASSERT returns from Click only: the calling test carries on, with no click
        // delivered.
        ASSERT_NE(button, nullptr) << name;
        YOnItemParams<YCaptionButton*> params;
        params.control = editor.get();
        params.item = button;
        button->GetItemEvent().Call(params);
        g.Pump();
    }
    // The list grows with every preset loaded, in order, so a test that checks several clicks
    // separately has to clear g.target.loaded between them.
    std::vector<std::string> Applied() const { return g.target.loaded; }

    // The rows of the menu last shown: the text of a preset's row, the value of the others.
    std::vector<std::string> menuRows;
    // Chooses the row (Enter on it), or dismisses the menu with Escape for -1.
    void AnswerMenuWith(int row)
    {
        // Must be called before the click, since the answer is given from inside the notification
        // that the menu is shown. The row is captured by value because the callback runs after
        // this function has returned. It stays installed for later menus and ignores other
        // windows, such as the preset window.
        g.gui.backend->SetOnWindowShown([this, row](YControl* shown) {
            auto* menu = dynamic_cast<YMenu*>(shown);
            if (!menu)
                return;
            menuRows.clear();
            for (int i = 0; i < menu->GetItemCount(); ++i) {
                YMenuItem* item = menu->GetItem(i);
                const std::string text = YToSystemText(item->GetContent(menu, 0).GetText());
                // A row without text is recorded by its value, which is how the Edit and Close
                // rows appear as "100000" and "-1".
                menuRows.push_back(text.empty() ? std::to_string(item->GetValue()) : text);
            }
            // The selection has to be made before the key goes in, because Enter acts on the
            // selected row. Escape needs none.
            if (row >= 0)
                menu->SetSelected(row, false);
            const int key = row >= 0 ? kYKeyEnter : kEscape;
            g.gui.backend->InjectKey(g.gui.Native(menu), key, true);
            g.gui.backend->InjectKey(g.gui.Native(menu), key, false);
        });
    }

    // Declared before the editor so that it is destroyed after it: the editor's native window
    // belongs to this GUI.
    YPresetWindowGui g;
    std::unique_ptr<YWindow> editor;
};

} // namespace

TEST_F(PresetButtonsTest, ThreeButtonsInOrderWithTheirContentsHelpAndGap)
{
    g.manager.AddRandomButton(editor.get());
    g.manager.CreatePresetButtons(editor.get(), true, false);
    const auto& buttons = editor->GetCaptionButtons();
    // Fatal on a mismatch, because the loop below indexes all four buttons.
    ASSERT_EQ(buttons.GetCount(), 4);
    struct Expected {
        const char* name;
        const char* text;
        int icon;
        bool gap;
        const char* help;
    };
    // An icon of -1 means the icon is not checked. The gap is set on Random and on presetnext, so
    // the three preset buttons stand together as one group.
    const Expected expected[] = {
        {"Random", "Random", -1, true,
         "<name>Random button</name> generates random settings using existing presets."},
        {"presetbutton", "Presets", int(YStdIcon::Process), false,
         "<name>Presets button</name> displays a window where you can load and manage available "
         "presets. Hold <control>Ctrl</control> to load a random preset instead."},
        {"presetprevious", "", int(YStdIcon::Left), false,
         "<name><img icon=left> button</name> loads previous preset."},
        {"presetnext", "", int(YStdIcon::Right), true,
         "<name><img icon=right> button</name> loads next preset."},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        YCaptionButton* button = buttons[i];
        EXPECT_EQ(YToSystemText(button->GetStateKey()), expected[i].name);
        const YContentDataRef content = button->GetContent();
        EXPECT_EQ(YToSystemText(content.GetText()), expected[i].text);
        if (expected[i].icon >= 0) {
            EXPECT_EQ(content->iconKind, YContentData::kIconStdIcon);
            EXPECT_EQ(content->GetIconIndex(), expected[i].icon);
        }
        EXPECT_EQ(button->GetFlag(YCaptionButton::Separated), expected[i].gap);
        EXPECT_EQ(YToSystemText(button->GetHelp()), expected[i].help);
    }
    EXPECT_EQ(g.manager.GetLastCaptionButton(), buttons[1]) << "the preset button, not Random";

    // Without text the preset button is the icon alone.
    YWindow other(nullptr, "Other", "Other", true);
    g.manager.CreatePresetButtons(&other, false, false);
    const YContentDataRef icon = other.GetCaptionButtons()[0]->GetContent();
    EXPECT_TRUE(icon.GetText().IsEmpty());
    EXPECT_EQ(icon->GetIconIndex(), int(YStdIcon::Process));
}

TEST_F(PresetButtonsTest, CtrlClickAppliesARandomPresetOfFiveInFoldersAndOpensNoWindow)
{
    // All five presets lie in folders and none in the root, so a pick that looked only at the root
    // would find nothing.
    g.WriteFile("<ytestpresetspresets><Directory Name=\"A\"><preset name=\"p0\"/>"
                "<preset name=\"p1\"/></Directory><Directory Name=\"B\"><preset name=\"p2\"/>"
                "<preset name=\"p3\"/><preset name=\"p4\"/></Directory></ytestpresetspresets>");
    g.manager.CreatePresetButtons(editor.get(), true, false);
    g.gui.backend->SetModifiers(Y_MODIFIER_CTRL);
    // Seeding twice with the same value lets the test draw the number the click will draw. If that
    // number were 7, 7 % 5 = 2 would select p2, the first preset of folder B. This relies on the
    // click using the first number after the seed.
    YRandomSeed(3);
    const int expected = YRandomNext() % 5;
    YRandomSeed(3);
    Click("presetbutton");
    ASSERT_EQ(Applied().size(), 1u);
    EXPECT_EQ(Applied()[0], "<preset name=\"p" + std::to_string(expected) + "\"/>");
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), expected);
    EXPECT_EQ(g.target.controls[0], editor.get());
    EXPECT_EQ(g.manager.GetPresetWindow(), nullptr);
}

TEST_F(PresetButtonsTest, PlainClickOpensTheWindowOverTheEditorAndASecondReplacesIt)
{
    g.WriteFile(kRootAndFolder);
    g.manager.CreatePresetButtons(editor.get(), true, false);
    Click("presetbutton");
    YPresetWindowBase* first = g.manager.GetPresetWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwner(), editor.get());
    EXPECT_TRUE(first->IsWindowVisible());
    // Opening the window must not load a preset by itself.
    EXPECT_TRUE(Applied().empty());

    Click("presetbutton");
    YPresetWindowBase* second = g.manager.GetPresetWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetOwner(), editor.get());
    ASSERT_EQ(editor->GetOwnedWindows().GetCount(), 1) << "the first window is gone";
    EXPECT_EQ(editor->GetOwnedWindows()[0], second);
}

TEST_F(PresetButtonsTest, ArrowsStepThroughTheCollectionOrderAndWrap)
{
    g.WriteFile(kRootAndFolder);  // collected as r0 r1 r2 f0
    g.manager.CreatePresetButtons(editor.get(), true, false);
    // Index 3 is f0, the last of four. Next wraps to 0 (r0), the first previous wraps back to 3
    // (f0), and the second goes to 2 (r2).
    g.manager.SetCurrentPresetIndex(3);
    Click("presetnext");
    Click("presetprevious");
    Click("presetprevious");
    EXPECT_EQ(Applied(), (std::vector<std::string>{"<preset name=\"r0\" value=\"0\"/>",
                                                   "<preset name=\"f0\" value=\"9\"/>",
                                                   "<preset name=\"r2\" value=\"2\"/>"}));
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 2);
    for (YControl* control : g.target.controls)
        EXPECT_EQ(control, editor.get());

    // A preset that fails to apply ends the click quietly.
    g.target.throws = true;
    Click("presetnext");
    // The step would have led to index 3, f0. As the load failed, the index stays on the last
    // preset that was applied.
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 2);
}

TEST_F(PresetButtonsTest, MenuListsTheRootPresetsThenEditAndClose)
{
    g.WriteFile(kRootAndFolder);
    // With true as the last argument a plain click shows the menu, where the tests above pass
    // false and get the window.
    g.manager.CreatePresetButtons(editor.get(), true, true);
    // Starts away from r1, so that choosing r1 would show up as a change to 1 if the menu moved
    // the index.
    g.manager.SetCurrentPresetIndex(0);
    struct Case {
        const char* what;
        int row;
        std::vector<std::string> applied;
        bool windowOpens;
    };
    // Rows 0 to 2 are r0, r1 and r2, which puts Edit at 3 and Close at 4. The preset f0 has no row
    // because it lies in a folder.
    const Case cases[] = {
        {"the second entry", 1, {"<preset name=\"r1\" value=\"1\"/>"}, false},
        {"Edit", 3, {}, true},
        {"Close", 4, {}, false},
        {"dismissed", -1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.target.loaded.clear();
        AnswerMenuWith(c.row);
        // The window opened by the Edit case is still there in the later cases, so each case
        // compares with the window before its own click instead of with null.
        YPresetWindowBase* before = g.manager.GetPresetWindow();
        Click("presetbutton");
        EXPECT_EQ(menuRows, (std::vector<std::string>{"r0", "r1", "r2", "100000", "-1"}));
        EXPECT_EQ(Applied(), c.applied);
        EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 0) << "the menu leaves the index";
        EXPECT_EQ(g.manager.GetPresetWindow() != before, c.windowOpens);
    }
}

TEST_F(PresetButtonsTest, MenuOfAMissingFileOpensTheWindowAndOfAnEmptyOneHoldsOnlyEditAndClose)
{
    g.manager.CreatePresetButtons(editor.get(), true, true);
    bool menuShown = false;
    // Only notes that a menu appeared and does not answer it. AnswerMenuWith replaces this
    // callback further down.
    g.gui.backend->SetOnWindowShown([&](YControl* shown) {
        if (dynamic_cast<YMenu*>(shown))
            menuShown = true;
    });
    Click("presetbutton");
    EXPECT_FALSE(menuShown);
    EXPECT_NE(g.manager.GetPresetWindow(), nullptr);

    // The file now exists but holds no presets, which is enough for the menu to be shown, with its
    // two fixed rows.
    g.WriteFile("<ytestpresetspresets/>");
    AnswerMenuWith(-1);
    // Calls the menu directly instead of through the button, so that its result can be checked:
    // false when Escape dismisses it.
    EXPECT_FALSE(g.manager.ShowPresetMenu(editor.get(), "edit this", "close this"));
    EXPECT_EQ(menuRows, (std::vector<std::string>{"100000", "-1"}));
}
