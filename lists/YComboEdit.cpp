/*
 * Joins an edit field with a modeless menu of ready texts. The button and the Up and Down keys
 * both lead to ShowDropDown, which does not wait for an answer; the choice comes back through the
 * menu's closed event, where OnItemChosen copies the row's text into the edit. That event is
 * connected during construction and disconnected first thing in the destructor. Rows are replaced
 * as a whole by SetItems, which LoadFromXml also uses.
 */
#include "lists/YComboEdit.h"

#include "controls/YButton.h"
#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "lists/YMenuTImpl.h"
#include "ui/YKeyCodes.h"
#include "ui/YLayoutSide.h"
#include "ui/YXmlLoader.h"

#include <memory>
#include <mutex>

// The header declares both templates extern, so their code has to be instantiated here, where
// YMenuTImpl.h is included.
template class YListBoxT<YList<YComboEdit::MenuItem, 2>>;
template class YMenuT<YList<YComboEdit::MenuItem, 2>>;

namespace {

// A row: one line, centred vertically.
constexpr uint8_t kRowTextFlags = 0x18;

} // namespace

// The text is held twice: in the content that the row shows, and in m_valueText, which GetText
// hands to the edit.
YComboEdit::MenuItem::MenuItem(const YString& text)
    : YMenuItem(YContentDataRef(text, kRowTextFlags), 0), m_valueText(text)
{
}

YComboEdit::MenuItem::~MenuItem() = default;

YComboEdit::YComboEdit(YControl* parent, const YString& name, const YString& text)
    : YEdit(parent, name, text), m_dropDown(nullptr, YString())
{
    CreateMenuButton();
}

YComboEdit::~YComboEdit()
{
    // The open drop-down closes while it is destroyed: its closed event must not reach a combo
    // whose parts are already gone.
    m_dropDown.GetClosedEvent().DisconnectTarget(this);
}

void YComboEdit::CreateMenuButton()
{
    m_menuButton = new YButton(this, "Menu", YContentDataRef(YStdIcon::Down, 0), this,
                               &YComboEdit::OnMenuButton);
    m_menuButton->SetFlag(YControlFlag::UseParentHelp, true);
    m_dropDown.GetClosedEvent().Connect(this, &YComboEdit::OnItemChosen);
    (new YLayoutRight(this))->AddControl(m_menuButton);
}

void YComboEdit::OnMenuButton(YEventTarget* target, const YOnClickParams*)
{
    // The target is the combo that CreateMenuButton passed to the button, which is what makes the
    // downcast valid.
    static_cast<YComboEdit*>(static_cast<YControl*>(target))->ShowDropDown();
}

void YComboEdit::OnItemChosen(YEventTarget* target, const YOnNotifyParams*)
{
    auto* combo = static_cast<YComboEdit*>(static_cast<YControl*>(target));
    // Every row carries 0; a cancel leaves -1.
    if (combo->m_dropDown.GetChosenValue() < 0)
        return;
    if (MenuItem* item = combo->m_dropDown.GetChosenItem())
        combo->SetText(item->GetText());
}

void YComboEdit::SetItems(const YList<YString>& texts)
{
    // Held over both clearing and refilling, so code taking the same lock does not meet a
    // half-filled menu.
    auto guard = WriteLock();
    m_dropDown.DeleteAllItems();
    for (const YString& text : texts)
        m_dropDown.AddItem(new MenuItem(text));
}

void YComboEdit::ShowDropDown()
{
    m_dropDown.ShowModeless(this);
}

void YComboEdit::LoadFromXml(YXMLItem& item)
{
    YEdit::LoadFromXml(item);
    YXMLItem* items = item.GetOrCreateSubItem("items");
    // All texts are collected before SetItems runs, so an "item" that fails leaves the old rows in
    // place. With no "item" at all the list stays empty and the menu is emptied.
    YList<YString> texts;
    for (YXMLItem* child : items->GetChildren())
        if (child->GetName() == "item")
            texts.Add(child->GetRequiredAttribute("text"));
    SetItems(texts);
}

void YComboEdit::WriteHelp(YXMLItem& item)
{
    YEdit::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Combo-edit"));
    item.SetAttribute("control",
                      YTranslate("Combo-edit control is editable like normal editor, however you "
                                 "can use button located on the right side to show a menu "
                                 "containing predefined values "));
    item.AddSubItem("controlitem")->text = YTranslate(
        "<control>Up or Down key</control> or a click on the button shows the menu.");
}

bool YComboEdit::ProcessEvent(YSystemEvent& event)
{
    // The release of either key is consumed as well, so the edit does not get a key-up for a press
    // it never saw.
    if ((event.kind == YSystemEvent::KeyDown || event.kind == YSystemEvent::KeyUp) &&
        (event.key == kKeyUp || event.key == kKeyDown)) {
        if (event.kind == YSystemEvent::KeyDown)
            ShowDropDown();
        return true;
    }
    return YEdit::ProcessEvent(event);
}

namespace {

void RegisterElements(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    loader.Register(std::make_unique<Loader::Control<YComboEdit>>(
        "comboedit",
        [](YControl* parent) { return new YComboEdit(parent, YString(), YString()); }));
}

} // namespace

void YRegisterComboEdit()
{
    static std::once_flag once;
    std::call_once(once, [] { YControl::YXmlLoader::AddRegistrar(&RegisterElements); });
}
