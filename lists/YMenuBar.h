#pragma once
// YMenuBar: the menu bar of interface descriptions ("menubar"): one entry per "item" child, with
// an owned YMenu read from the same element when it has "item" children of its own.
#include "lists/YMenu.h"
#include "lists/YMenuBarT.h"

extern template class YMenuBarT<YMenu>;

class YMenuBar : public YMenuBarT<YMenu> {
public:
    YMenuBar(YControl* parent, const YString& name);

    void LoadFromXml(YXMLItem& item) override;
};

void YRegisterMenuBar();
