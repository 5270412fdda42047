#pragma once
// YPresetTree: a node of the preset window's folder tree. The root node stands for the presets
// document itself, every other node for one "Directory" element; presets get no nodes. The
// nodes only point into the document, which the window owns.
#include "core/YList.h"
#include "core/YString.h"
#include "lists/YTreeControlT.h"
#include "lists/YTreeItemTraits.h"

#include <cstdint>

class YContentDataRef;
class YControl;
class YXMLItem;

class YPresetTree {
public:
    // Enabled and open, so every folder starts expanded.
    static constexpr uint32_t kNewFlags = YTreeItemFlags::kNew;

    YPresetTree() = default;
    // Deletes the children with their subtrees.
    ~YPresetTree();
    YPresetTree(const YPresetTree&) = delete;
    YPresetTree& operator=(const YPresetTree&) = delete;

    // Sets node's folder element to element and builds its child nodes from the element's
    // "Directory" children, recursively. A folder without "Name" throws "Could not find required
    // attribute ({0})." filled with "Name".
    static void LoadFolders(YPresetTree* node, YXMLItem* element);
    // The folder's name as text; the root shows the translated "Default" in italic whatever its
    // name.
    static YContentDataRef GetContent(const YPresetTree* node);

    // Links child as the last child, one level deeper.
    void AppendChild(YPresetTree* child);

    // The tree control's item requirements (lists/YTreeItemTraits.h).
    YString GetText(YControl* = nullptr) const { return name; }
    void GetContent(YContentDataRef& out, YControl* tree, int flags) const;
    int GetChildCount() const { return children.GetCount(); }
    YPresetTree* GetChild(int index) const { return children[index]; }
    bool HasChildren() const { return !children.IsEmpty(); }
    void Close() { flags &= ~uint32_t(YTreeItemFlags::kOpen); }
    void ResetState() { flags &= ~uint32_t(YTreeItemFlags::kOpen | YTreeItemFlags::kCheckMask); }
    const void* GetData() const { return folder; }

    uint32_t flags = kNewFlags;
    YPresetTree* parent = nullptr;
    YPresetTree* next = nullptr;
    YPresetTree* previous = nullptr;
    int32_t depth = 0;
    YList<YPresetTree, 2> children;  // owned
    YString name;
    YXMLItem* folder = nullptr;  // not owned: an element of the window's document
};

static_assert(YTreeItem<YPresetTree>);

extern template class YTreeControlT<YPresetTree>;
using YPresetTreeControl = YTreeControlT<YPresetTree>;
