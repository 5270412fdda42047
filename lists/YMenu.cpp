/*
 * Builds popup menus from nested item elements or by code. LoadFromXml turns each item child into
 * a row and calls itself through a new YMenu for deeper levels, so nested elements become a tree
 * of owned submenus. AddSeparator appends a line as an ordinary but disabled row, and the window
 * class only applies the settings of a menu-like popup.
 */
#include "lists/YMenu.h"

#include "core/YEnumNames.h"
#include "io/xml/YXMLItem.h"
#include "lists/YMenuTImpl.h"

#include <memory>

// Compiles the shared templates once, here; the header declares them extern.
template class YListBoxT<YList<YMenuItem, 2>>;
template class YMenuT<YList<YMenuItem, 2>>;

YMenu::YMenu(YControl* parent, const YString& name) : YMenuT(parent, name) {}

void YMenu::LoadFromXml(YXMLItem& item)
{
    YMenuT::LoadFromXml(item);
    EnsureItemList();
    for (YXMLItem* child : item.GetChildren()) {
        if (child->GetName() != "item")
            continue;
        // GetCachedAttribute takes no name: it goes with the HasAttribute call just before it, so
        // keep the two together.
        const YString text = child->HasAttribute("text") ? child->GetCachedAttribute() : YString();
        int icon = -1;
        if (child->HasAttribute("icon"))
            icon = int(YParseIdentifier<YStdIcon>(child->GetCachedAttribute()));
        int32_t value = 0;
        if (child->HasAttribute("id"))
            value = int32_t(child->GetCachedAttribute().ToInt64());
        auto row = std::make_unique<YMenuItem>(text, icon, value);
        bool nested = false;
        // Only direct children count; the recursive call finds deeper levels.
        for (YXMLItem* grandChild : child->GetChildren())
            nested = nested || grandChild->GetName() == "item";
        if (nested) {
            auto submenu = std::make_unique<YMenu>(nullptr, YString());
            submenu->LoadFromXml(*child);
            row->SetSubmenu(submenu.release(), true);
        }
        AddItem(row.release());
    }
}

void YMenu::AddSeparator()
{
    YContentDataRef content;
    YContentData& data = content.Edit();
    data.SetSTML("<hline>");
    // Left, centred vertically.
    data.alignment = 1;
    auto row = std::make_unique<YMenuItem>(content, 0);
    row->SetEnabled(false);
    AddItem(row.release());
}

YWindowMenu::YWindowMenu(const YString& name) : YWindow(nullptr, name, YString(), false)
{
    SetFlag(YControlFlag::MoveToScreenCenter, false);
    SetFlag(YControlFlag::AutoSaveState, false);
    SetFlag(YControlFlag::MouseWhileInactive, true);
    SetFlag(YControlFlag::CloseWhenDeactivated, true);
    SetShowHelp(kCaptionClose);
    SetControlType(YControlType::Menu);
    SetCaptionType(YCaptionType::None);
}

YWindowMenu::~YWindowMenu() = default;
