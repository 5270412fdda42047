/*
 * Implements tree items that own their children and read themselves, with all descendants, from
 * nested XML elements. Loading alternates between LoadFromXml, which creates a child for each
 * nested "item", and AppendChild, which links it to its parent and siblings.
 */
#include "lists/YTreeControlItem.h"

#include "drawer/YTextFlags.h"
#include "io/xml/YXMLItem.h"
#include "lists/YTreeControlTImpl.h"

template class YTreeControlT<YTreeControlItem>;

namespace {

constexpr uint8_t kLeftCentred = 1;

void SetFlag(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

} // namespace

YTreeControlItem::YTreeControlItem() : content(YString(), kSingleLineText)
{
    content.Edit().alignment = kLeftCentred;
}

YTreeControlItem::~YTreeControlItem()
{
    attached.Reset();
    content.Release();
    DeleteChildren();
}

YString YTreeControlItem::GetText(YControl*) const
{
    return content.IsNull() ? YString() : content.GetText();
}

void YTreeControlItem::GetContent(YContentDataRef& out, YControl*, int) const
{
    out = content;
}

void YTreeControlItem::DeleteChildren()
{
    children.DeleteAll();
}

// The depth is taken from this item once and not updated later, so an item must be linked before
// it gets children of its own: root 0, child 1, grandchild 2.
void YTreeControlItem::AppendChild(YTreeControlItem* child)
{
    child->parent = this;
    child->depth = depth + 1;
    child->next = nullptr;
    child->previous = children.IsEmpty() ? nullptr : children[children.GetCount() - 1];
    if (child->previous)
        child->previous->next = child;
    children.Add(child);
}

YTreeControlItem* YTreeControlItem::LoadFromXml(YXMLItem& element)
{
    content.LoadFromXml(element);
    // An absent attribute leaves its flag unchanged. GetCachedAttribute returns what the
    // HasAttribute call just before it found, so the two must stay together.
    if (element.HasAttribute("check"))
        flags = uint8_t((flags & ~YTreeItemFlags::kCheckMask) |
                        (element.GetCachedAttribute().ToInt64() & YTreeItemFlags::kCheckMask));
    if (element.HasAttribute("hascheckbox"))
        SetFlag(flags, YTreeItemFlags::kHasCheckBox, element.GetCachedAttribute().ToInt64() != 0);
    if (element.HasAttribute("enabled"))
        SetFlag(flags, YTreeItemFlags::kEnabled, element.GetCachedAttribute().ToInt64() != 0);
    if (element.HasAttribute("open"))
        SetFlag(flags, YTreeItemFlags::kOpen, element.GetCachedAttribute().ToInt64() != 0);
    YTreeControlItem* result = element.GetAttribute("selected", "0").ToInt64() != 0 ? this : nullptr;
    for (int i = 0; i < element.GetChildCount(); ++i) {
        YXMLItem* sub = element.GetChild(i);
        if (YString::CompareNoCase(sub->GetName(), "item") != 0)
            continue;
        auto* child = new YTreeControlItem;
        AppendChild(child);
        // A later or deeper mark replaces an earlier one, including this item's own; null from a
        // child keeps the result so far.
        if (YTreeControlItem* selected = child->LoadFromXml(*sub))
            result = selected;
    }
    return result;
}
