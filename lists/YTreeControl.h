#pragma once
// YTreeControl: the tree control over YTreeControlItem whose whole tree, item contents and flags
// come from its description element ("treecontrol", with nested "item" elements).
#include "lists/YTreeControlItem.h"
#include "lists/YTreeControlT.h"

// Instantiated once, in lists/YTreeControlItem.cpp.
extern template class YTreeControlT<YTreeControlItem>;

class YTreeControl : public YTreeControlT<YTreeControlItem> {
public:
    using YTreeControlT<YTreeControlItem>::YTreeControlT;

    // The tree's attributes, then a new tree from the first "item" element (an empty root when
    // there is none); the item marked "selected" last is selected without an event.
    void LoadFromXml(YXMLItem& item) override;
    // A new default item becomes the (owned) root; the old tree is deleted.
    void CreateDefaultRoot();
};

// Start-up: registers the element "treecontrol" with the interface loader.
void YRegisterTreeControl();
