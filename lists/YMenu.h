#pragma once
// YMenu: the popup menu of YMenuItem rows, with items (and nested submenus) read from "item"
// elements; YWindowMenu: a plain window with a menu's popup settings, for context menus made of
// arbitrary controls. Menus are built by code; descriptions have no element for them.
#include "core/YList.h"
#include "lists/YMenuItem.h"
#include "lists/YMenuT.h"
#include "ui/YWindow.h"

extern template class YListBoxT<YList<YMenuItem, 2>>;
extern template class YMenuT<YList<YMenuItem, 2>>;

class YMenu : public YMenuT<YList<YMenuItem, 2>> {
public:
    YMenu(YControl* parent, const YString& name);

    // The list's attributes, then a row per "item" child ("text", "icon", "id"); an item element
    // with "item" children of its own gets an owned submenu read from it.
    void LoadFromXml(YXMLItem& item) override;
    // A disabled row with a horizontal line.
    void AddSeparator();
};

class YWindowMenu : public YWindow {
public:
    explicit YWindowMenu(const YString& name);
    ~YWindowMenu() override;
};
