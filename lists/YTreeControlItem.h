#pragma once
// YTreeControlItem: the general-purpose tree item, a node that shows its own content (text, icon
// or rich text) and carries the tree item flags. The XML tree control (lists/YTreeControl.h)
// builds whole trees of them from its description.
#include "core/YList.h"
#include "core/YObjectSlot.h"
#include "lists/YTreeItemTraits.h"
#include "ui/YControlContent.h"

#include <cstdint>

class YControl;
class YXMLItem;

class YTreeControlItem {
public:
    // Enabled, open, with a check box; an empty single-line text aligned left and centred.
    YTreeControlItem();
    // The owned attached object, the content, then the children with their subtrees.
    ~YTreeControlItem();
    YTreeControlItem(const YTreeControlItem&) = delete;
    YTreeControlItem& operator=(const YTreeControlItem&) = delete;

    // The content's text: the id of the item in saved state paths.
    YString GetText(YControl* tree = nullptr) const;
    // A new reference to the item's own content.
    void GetContent(YContentDataRef& out, YControl* tree, int flags) const;
    int GetChildCount() const { return children.GetCount(); }
    YTreeControlItem* GetChild(int index) const { return children[index]; }
    bool HasChildren() const { return !children.IsEmpty(); }
    void Close() { flags &= uint8_t(~YTreeItemFlags::kOpen); }
    void ResetState() { flags &= uint8_t(~(YTreeItemFlags::kOpen | YTreeItemFlags::kCheckMask)); }
    void DeleteChildren();
    // Links child as the last child.
    void AppendChild(YTreeControlItem* child);

    // Reads this item and its descendants from an "item" element; the item to select (the last
    // one marked "selected" in document order), or null.
    YTreeControlItem* LoadFromXml(YXMLItem& element);

    YTreeControlItem* parent = nullptr;
    YTreeControlItem* next = nullptr;
    YTreeControlItem* previous = nullptr;
    int32_t depth = 0;
    YList<YTreeControlItem, 2> children;
    uint8_t flags = YTreeItemFlags::kNew;
    YContentDataRef content;
    YObjectSlot attached;
};

static_assert(YTreeItem<YTreeControlItem>);
