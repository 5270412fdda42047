#pragma once
// What the list template asks of an item type: its flags byte, its content for a list and a set
// of draw flags, and, for item types that have one, a text (finding items and saving their
// state). Item types that answer differently specialise YListItemTraits.
#include "core/YString.h"
#include "ui/YControlContent.h"

#include <concepts>
#include <cstdint>


// The item flags byte shared by every list item type; other bits belong to the item type.
struct YListItemFlags {
    static constexpr uint8_t kCheckMask = 0x03;  // 0 unchecked, 1 checked, 2 third state
    static constexpr uint8_t kEnabled = 0x04;
    static constexpr uint8_t kSelected = 0x08;   // multiple selection
    static constexpr uint8_t kHasCheckBox = 0x20;
    // New items: enabled, with a check box, unchecked, not selected.
    static constexpr uint8_t kNew = kEnabled | kHasCheckBox;
};

template <class Item> struct YListItemTraits {
    static uint8_t GetFlags(const Item& item) { return item.GetFlags(); }
    static void SetFlags(Item& item, uint8_t flags) { item.SetFlags(flags); }
    // A reference the list releases after painting or measuring with it.
    static YContentDataRef GetContent(Item& item, YControl* list, int drawFlags)
    {
        return item.GetContent(list, drawFlags);
    }

    static constexpr bool kHasText = requires(const Item& item) {
        { item.GetText() } -> std::convertible_to<YString>;
    };
    static YString GetText(const Item& item)
        requires kHasText
    {
        return item.GetText();
    }
};
