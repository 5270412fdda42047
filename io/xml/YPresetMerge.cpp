#include "io/xml/YPresetMerge.h"

#include "core/YFoldAccent.h"
#include "core/YHashTable.h"
#include "core/YList.h"
#include "io/xml/YXMLItem.h"

#include <vector>

namespace {

constexpr const char* kPreset = "preset";
constexpr const char* kFolder = "Directory";
constexpr const char* kIndex = "ExchangeIndex";

bool IsMergeItemNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.name, name) == 0;
}

// The bucket key of a name: names that compare equal (case and accents aside) share it.
uint32_t NameHash(const YString& name)
{
    YString folded;
    folded.Reserve(name.GetLength() + 1);
    for (int i = 0; i < name.GetLength(); ++i) {
        YChar unit = YFoldAccent(name[i]);
        folded.AppendUnits(&unit, 1);
    }
    return folded.HashNoCase();
}

struct NoCaseOrder {
    int operator()(const YString& a, const YString& b) const
    {
        return YString::CompareNoCase(a, b);
    }
};

// The preset names of one folder.
class NameSet {
public:
    void Add(const YString& name)
    {
        if (!Contains(name))
            m_table.Insert(NameHash(name), name, NoCaseOrder{});
    }
    bool Contains(const YString& name) const
    {
        return bool(m_table.Find(NameHash(name), name, NoCaseOrder{}));
    }

private:
    YHashTable<YStringList, 32> m_table;
};

struct FolderEntry {
    YString name;
    YXMLItem* folder = nullptr;
};

struct FolderOrder {
    int operator()(const FolderEntry& a, const FolderEntry& b) const
    {
        return YString::CompareNoCase(a.name, b.name);
    }
    int operator()(const FolderEntry& a, const YString& name) const
    {
        return YString::CompareNoCase(a.name, name);
    }
};

// The subfolders of one folder by name; of two with the same name the first stays.
class FolderMap {
public:
    void Add(const YString& name, YXMLItem* folder)
    {
        if (!Find(name))
            m_table.Insert(NameHash(name), FolderEntry{name, folder}, FolderOrder{});
    }
    YXMLItem* Find(const YString& name) const
    {
        auto at = m_table.Find(NameHash(name), name, FolderOrder{});
        return at ? m_table.GetBucket(at.bucket)[at.index].folder : nullptr;
    }

private:
    YHashTable<YList<FolderEntry>, 8> m_table;
};

// A deep copy of source appended to target's children.
YXMLItem& AppendCopy(YXMLItem& target, const YXMLItem& source)
{
    YXMLItem* copy = target.AddSubItem(source.name);
    copy->Assign(source);
    return *copy;
}

// Folders of one name inside a folder that arrived whole become one, as the next merge sees them:
// each later one merges into the first and goes. Left apart, the next merge would find only the
// first and add the others' presets to it.
void JoinSameNamedFolders(YXMLItem& folder, int32_t index)
{
    FolderMap seen;
    std::vector<YXMLItem*> joined;
    for (YXMLItem* child : folder.GetChildren()) {
        if (!IsMergeItemNamed(*child, kFolder))
            continue;
        const YString name = child->GetRequiredAttribute("Name");
        if (YXMLItem* first = seen.Find(name)) {
            YMergePresets(*first, *child, index);
            joined.push_back(child);
        } else {
            seen.Add(name, child);
        }
    }
    for (YXMLItem* child : joined)
        child->Remove();
    for (YXMLItem* child : folder.GetChildren()) {
        if (IsMergeItemNamed(*child, kFolder))
            JoinSameNamedFolders(*child, index);
    }
}

} // namespace

int32_t YMergePresets(YXMLItem& target, const YXMLItem& source, int32_t index)
{
    const YString indexText = YString::Format("%d", index);
    int32_t added = 0;

    NameSet names;
    FolderMap folders;
    for (YXMLItem* child : target.GetChildren()) {
        if (IsMergeItemNamed(*child, kPreset))
            names.Add(child->GetRequiredAttribute("name"));
    }
    // The set is not told about presets added here: two new presets of one name both arrive.
    for (YXMLItem* child : source.GetChildren()) {
        if (IsMergeItemNamed(*child, kPreset) && !names.Contains(child->GetRequiredAttribute("name"))) {
            AppendCopy(target, *child).SetAttribute(kIndex, indexText);
            ++added;
        }
    }

    for (YXMLItem* child : target.GetChildren()) {
        if (IsMergeItemNamed(*child, kFolder))
            folders.Add(child->GetRequiredAttribute("Name"), child);
    }
    for (YXMLItem* child : source.GetChildren()) {
        if (!IsMergeItemNamed(*child, kFolder))
            continue;
        const YString name = child->GetRequiredAttribute("Name");
        if (YXMLItem* existing = folders.Find(name)) {
            added += YMergePresets(*existing, *child, index);
        } else {
            // A later arriving folder of this name merges into this one: appended twice, the
            // next merge would find the first and add the second's presets again.
            YXMLItem& copy = AppendCopy(target, *child);
            JoinSameNamedFolders(copy, index);
            folders.Add(name, &copy);
            added += YStampExchangeIndex(copy, 1, indexText);
        }
    }
    return added;
}

int32_t YStampExchangeIndex(YXMLItem& folder, uint8_t overwrite, const YString& index)
{
    int32_t stamped = 0;
    for (YXMLItem* child : folder.GetChildren()) {
        if (IsMergeItemNamed(*child, kPreset) && (overwrite || !child->HasAttribute(kIndex))) {
            child->SetAttribute(kIndex, index);
            ++stamped;
        }
    }
    for (YXMLItem* child : folder.GetChildren()) {
        if (IsMergeItemNamed(*child, kFolder))
            stamped += YStampExchangeIndex(*child, overwrite, index);
    }
    return stamped;
}
