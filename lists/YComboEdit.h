#pragma once
// YComboEdit: an edit with a drop-down menu of ready texts, opened by the "Menu" button at its
// right end or by the Up and Down keys; choosing a row puts its text into the edit, and any other
// text can still be typed. From XML: "comboedit" with "item" elements (attribute "text") inside
// an "items" element.
#include "controls/YEdit.h"
#include "core/YList.h"
#include "lists/YMenuItem.h"
#include "lists/YMenuT.h"

class YButton;

class YComboEdit : public YEdit {
public:
    // A row of the drop-down: shows its text and puts it into the edit when chosen.
    class MenuItem : public YMenuItem {
    public:
        explicit MenuItem(const YString& text);
        ~MenuItem() override;

        YString GetText() const { return m_valueText; }

    private:
        YString m_valueText;
    };
    using DropDown = YMenuT<YList<MenuItem, 2>>;

    YComboEdit(YControl* parent, const YString& name, const YString& text);
    ~YComboEdit() override;

    // The edit's attributes, then the drop-down anew from the "item" children of "items" (an
    // "items" element is added when there is none); an "item" without "text" fails.
    void LoadFromXml(YXMLItem& item) override;
    void WriteHelp(YXMLItem& item) override;
    // Up and Down open the drop-down; everything else is the edit's.
    bool ProcessEvent(YSystemEvent& event) override;

    // The drop-down's rows become texts, in order.
    void SetItems(const YList<YString>& texts);
    // Shows the drop-down at the pointer without a modal loop; a choice arrives later.
    void ShowDropDown();

    DropDown& GetDropDown() noexcept { return m_dropDown; }
    YButton* GetMenuButton() const noexcept { return m_menuButton; }

private:
    void CreateMenuButton();
    static void OnMenuButton(YEventTarget* target, const YOnClickParams* params);
    static void OnItemChosen(YEventTarget* target, const YOnNotifyParams* params);

    DropDown m_dropDown;
    YButton* m_menuButton = nullptr;
};

// Like every menu row, a drop-down row is not found by text and keeps no saved state: the list
// does not see the text it puts into the edit.
template <> struct YListItemTraits<YComboEdit::MenuItem> : YListItemTraits<YMenuItem> {};

extern template class YListBoxT<YList<YComboEdit::MenuItem, 2>>;
extern template class YMenuT<YList<YComboEdit::MenuItem, 2>>;

// Adds "comboedit" to the interface loader; YRegisterLists calls it.
void YRegisterComboEdit();
