#pragma once
// What the tree control template asks of its item type. An item is a record with the links
//   Item* parent (null for the root), Item* next, Item* previous (siblings), int32_t depth
//   (0 for the root), YList<Item, 2> children (the children it holds now, owned), and a flags
//   field whose low bits are the YTreeItemFlags below,
// and these operations, reached through YTreeItemTraits<Item> so that an item type whose
// operations are named otherwise can specialise it:
//   text, drawn content, child count and child at an index (may fill the children on first use),
//   has-children (may be a cheaper probe), closing (clears the open flag; may drop the children),
//   resetting (open flag and check state of the item alone), deleting with the subtree.
// Whoever links items keeps the parent, sibling and depth fields consistent.
#include "core/YString.h"
#include "ui/YControlContent.h"

#include <concepts>
#include <cstdint>

class YControl;

namespace YTreeItemFlags {
constexpr uint8_t kCheckMask = 0x03;   // 0 unchecked, 1 checked, 2 and 3 drawn by the style
constexpr uint8_t kEnabled = 0x04;
constexpr uint8_t kSelected = 0x08;    // only in the copy handed to the style
constexpr uint8_t kOpen = 0x10;
constexpr uint8_t kHasCheckBox = 0x20;
constexpr uint8_t kNew = kEnabled | kOpen | kHasCheckBox;
} // namespace YTreeItemFlags

template <class Item>
concept YTreeItem = requires(Item& item, const Item& constItem, YControl* tree,
                             YContentDataRef& content, int index) {
    { item.parent } -> std::convertible_to<Item*>;
    { item.next } -> std::convertible_to<Item*>;
    { item.previous } -> std::convertible_to<Item*>;
    { item.depth } -> std::convertible_to<int32_t>;
    { item.flags } -> std::convertible_to<uint32_t>;
    { item.children.GetCount() } -> std::convertible_to<int>;
    { constItem.GetText(tree) } -> std::convertible_to<YString>;
    item.GetContent(content, tree, index);
    { item.GetChildCount() } -> std::convertible_to<int>;
    { item.GetChild(index) } -> std::convertible_to<Item*>;
    { item.HasChildren() } -> std::convertible_to<bool>;
    item.Close();
    item.ResetState();
};

template <class Item> struct YTreeItemTraits {
    static YString GetText(const Item& item, YControl* tree) { return item.GetText(tree); }
    static void GetContent(Item& item, YContentDataRef& out, YControl* tree, int flags)
    {
        item.GetContent(out, tree, flags);
    }
    static int GetChildCount(Item& item) { return item.GetChildCount(); }
    static Item* GetChild(Item& item, int index) { return item.GetChild(index); }
    static bool HasChildren(Item& item) { return item.HasChildren(); }
    static void Close(Item& item) { item.Close(); }
    static void Reset(Item& item) { item.ResetState(); }
    static void Delete(Item* item) { delete item; }
    // The object an item stands for, compared by FindItemByData; items without one give null.
    static const void* GetData(const Item& item)
    {
        if constexpr (requires { item.GetData(); })
            return item.GetData();
        else
            return nullptr;
    }
};
