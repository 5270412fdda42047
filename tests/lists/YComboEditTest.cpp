// The combo edit: its rows from XML, the drop-down opened by Down and by its button, and what a
// choice or a cancel does to the text.
#include "controls/YButton.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "lists/YComboEdit.h"
#include "lists/YLists.h"
#include "tests/lists/YMenuTestSupport.h"
#include "tests/support/YTestXml.h"
#include "ui/YKeyCodes.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Rows(YComboEdit* combo)
{
    std::vector<std::string> rows;
    YComboEdit::DropDown& menu = combo->GetDropDown();
    for (int i = 0; i < menu.GetItemCount(); ++i)
        rows.push_back(YToSystemText(menu.GetItem(i)->GetText()));
    return rows;
}

class YComboEditTest : public testing::Test {
protected:
    YComboEditTest() { YRegisterLists(); }

    // A combo made by the loader from the markup of its element, inside the window.
    YComboEdit* Load(const std::string& markup)
    {
        root = YTestParseXml("<window>" + markup + "</window>");
        YControl::YXmlLoader::Get().CreateChildren(g.window.get(), *root, false);
        auto* combo = dynamic_cast<YComboEdit*>(YHeadlessFixture::Find(g.window.get(), "combo"));
        if (combo) {
            // The test window measures nothing itself: the button's size comes from here.
            combo->ComputeMinimalSize();
            combo->SetPosition({20, 20});
            combo->SetSize(200, 24);
            g.Pump();
            combo->SetFocus();
        }
        return combo;
    }
    // A click on a row of the drop-down.
    void ClickRow(YComboEdit::DropDown& menu, int index)
    {
        const YRect row = menu.GetItemRect(index);
        const YPoint at =
            YListGui::At(&menu, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
        YFakeClock::Advance(2000);
        YBackendWindow native = g.gui.Native(&menu);
        g.gui.backend->InjectMouseMove(native, at.x, at.y);
        g.gui.backend->InjectButton(native, YRawInput::Left, true, at.x, at.y);
        g.gui.backend->InjectButton(native, YRawInput::Left, false, at.x, at.y);
        g.Pump();
    }
    void Key(YComboEdit* combo, int kind, int key, bool expected)
    {
        YSystemEvent event;
        event.kind = kind;
        event.key = key;
        EXPECT_EQ(combo->ProcessEvent(event), expected);
        g.Pump();
    }

    YMenuGui g;
    std::unique_ptr<YXMLItem> root;
};

TEST_F(YComboEditTest, RowsComeFromTheItemsElement)
{
    YComboEdit* combo = Load(
        "<comboedit id=\"combo\" text=\"44100\"><items><item text=\"44100\"/><item text=\"48000\"/>"
        "<other text=\"x\"/><item text=\"96000\"/></items></comboedit>");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Rows(combo), (std::vector<std::string>{"44100", "48000", "96000"}));
    EXPECT_EQ(combo->GetText(), YString("44100"));
    EXPECT_NE(combo->GetMenuButton(), nullptr);
    EXPECT_EQ(combo->GetMenuButton()->GetName(), YString("Menu"));
    EXPECT_EQ(combo->GetDropDown().GetItem(0)->GetValue(), 0);

    // Without "items" the drop-down is empty, and the element gains an empty "items".
    YXMLItem bare;
    bare.name = "comboedit";
    combo->LoadFromXml(bare);
    EXPECT_TRUE(Rows(combo).empty());
    YXMLItem* items = bare.FindSubItem("items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetChildCount(), 0);
}

TEST_F(YComboEditTest, AnItemWithoutTextFailsTheLoad)
{
    YComboEdit* combo = Load("<comboedit id=\"combo\"/>");
    ASSERT_NE(combo, nullptr);
    auto element = YTestParseXml("<comboedit><items><item text=\"a\"/><item/></items></comboedit>");
    try {
        combo->LoadFromXml(*element);
        ADD_FAILURE() << "loaded";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not find required attribute (text)."));
    }
}

TEST_F(YComboEditTest, DownOpensTheDropDownAndAChoiceReplacesTheText)
{
    YComboEdit* combo = Load(
        "<comboedit id=\"combo\" text=\"data files\"><items><item text=\"Data\"/>"
        "<item text=\"data files\"/></items></comboedit>");
    ASSERT_NE(combo, nullptr);
    YComboEdit::DropDown& menu = combo->GetDropDown();
    combo->SetCursorPosition(10);
    combo->SetSelection(2, 6);

    Key(combo, YSystemEvent::KeyDown, kKeyDown, true);
    EXPECT_TRUE(menu.IsWindowVisible());
    EXPECT_EQ(menu.GetOwner(), g.window.get());
    EXPECT_EQ(combo->GetCursorPosition(), 10) << "the caret stays";
    Key(combo, YSystemEvent::KeyUp, kKeyDown, true);
    EXPECT_TRUE(menu.IsWindowVisible());

    // A cancel changes nothing.
    g.KeyTo(&menu, kKeyEscape);
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_EQ(combo->GetText(), YString("data files"));
    EXPECT_TRUE(combo->HasSelection());

    // The button opens it as well; the chosen row replaces the text, even one that differs only
    // in letter case from a name.
    combo->SetText("data");
    combo->SetSelection(0, 2);
    g.Press(YListGui::At(combo->GetMenuButton(), 5, 5));
    g.Release(YListGui::At(combo->GetMenuButton(), 5, 5));
    ASSERT_TRUE(menu.IsWindowVisible());
    ClickRow(menu, 0);
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_EQ(combo->GetText(), YString("Data"));
    EXPECT_FALSE(combo->HasSelection());
    EXPECT_LE(combo->GetCursorPosition(), 4);

    // Like any menu, the drop-down neither finds its rows by text nor saves the chosen one.
    EXPECT_EQ(menu.FindItemByText("Data"), -1);
    YXMLItem saved;
    menu.SaveState(saved);
    EXPECT_FALSE(saved.HasAttribute("selected"));

    // The chosen text is edited like any other.
    combo->SetCursorPosition(4);
    YSystemEvent typed;
    typed.kind = YSystemEvent::Character;
    typed.character = u's';
    combo->ProcessEvent(typed);
    EXPECT_EQ(combo->GetText(), YString("Datas"));
}

TEST_F(YComboEditTest, HelpAddsTheMenuLineToTheEditsLines)
{
    YComboEdit* combo = Load("<comboedit id=\"combo\"/>");
    ASSERT_NE(combo, nullptr);
    YXMLItem help;
    combo->WriteHelp(help);
    EXPECT_EQ(help.GetAttribute("controlname", ""), YString("Combo-edit"));
    ASSERT_EQ(help.GetChildCount(), 6);
    EXPECT_EQ(help.GetChild(5)->GetText(),
              YString("<control>Up or Down key</control> or a click on the button shows the "
                      "menu."));

    // Space types a blank like in any edit; it does not open the drop-down.
    YSystemEvent space;
    space.kind = YSystemEvent::KeyDown;
    space.key = ' ';
    combo->ProcessEvent(space);
    g.Pump();
    EXPECT_FALSE(combo->GetDropDown().IsWindowVisible());
}

} // namespace
