#pragma once
// YListBox: the list box of interface descriptions ("listbox"): a list of YListBoxItem rows read
// from its "item" children. YRegisterListBox adds the element to the interface loader; the program
// calls it once at start-up.
#include "core/YList.h"
#include "lists/YListBoxItem.h"
#include "lists/YListBoxT.h"

extern template class YListBoxT<YList<YListBoxItem, 2>>;

class YListBox : public YListBoxT<YList<YListBoxItem, 2>> {
public:
    YListBox(YControl* parent, const YString& name);

    // The list's attributes, then one row per "item" child, then "selected" again now that the
    // rows exist.
    void LoadFromXml(YXMLItem& item) override;
};

void YRegisterListBox();
