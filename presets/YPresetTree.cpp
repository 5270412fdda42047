/*
 * Builds the folder nodes over a presets document and gives each its row content. LoadFolders
 * walks the elements depth first, with AppendChild setting the parent, depth and sibling links as
 * it goes. GetContent tells the root from a real folder by its missing parent.
 */
#include "presets/YPresetTree.h"

#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "io/xml/YXMLItem.h"
#include "lists/YTreeControlTImpl.h"
#include "ui/YControlContent.h"

template class YTreeControlT<YPresetTree>;

namespace {

constexpr uint8_t kLeftCentred = 1;

} // namespace

YPresetTree::~YPresetTree()
{
    children.DeleteAll();
}

void YPresetTree::LoadFolders(YPresetTree* node, YXMLItem* element)
{
    node->folder = element;
    for (YXMLItem* child : element->GetChildren()) {
        if (YString::CompareNoCase(child->name, "Directory") != 0)
            continue;
        auto* folder = new YPresetTree;
        // Linked before the name is read, so that if "Name" is missing and the read throws, the
        // node already belongs to its parent and is deleted with it.
        node->AppendChild(folder);
        folder->name = child->GetRequiredAttribute("Name");
        LoadFolders(folder, child);
    }
}

YContentDataRef YPresetTree::GetContent(const YPresetTree* node)
{
    if (node->parent) {
        YContentDataRef content(node->name, kSingleLineText);
        content.Edit().alignment = kLeftCentred;
        return content;
    }
    YContentDataRef content(YTranslate("Default"), kSingleLineText);
    content.Edit().alignment = kLeftCentred;
    content.Edit().font = int32_t(YStdFont::Italic);
    return content;
}

void YPresetTree::GetContent(YContentDataRef& out, YControl*, int) const
{
    out = GetContent(this);
}

void YPresetTree::AppendChild(YPresetTree* child)
{
    child->parent = this;
    child->depth = depth + 1;
    child->next = nullptr;
    // Taken before the Add below, while the last entry is still the old last child.
    child->previous = children.IsEmpty() ? nullptr : children[children.GetCount() - 1];
    if (child->previous)
        child->previous->next = child;
    children.Add(child);
}
