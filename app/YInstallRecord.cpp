#include "app/YInstallRecord.h"

#include "app/YContainedName.h"
#include "app/YFileProcessor.h"
#include "app/YInstallFolders.h"
#include "app/YPathMacros.h"
#include "app/YSetupDefinition.h"
#include "app/YShortcuts.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "platform/YPlatformClock.h"
#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

bool HasName(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.name, name) == 0;
}

bool RewritableEntry(const YXMLItem& item)
{
    return item.GetAttribute("rewritable", "1").ToInt64(10) != 0;
}

// What makes entries stand for the same file or folder: their kind, their "name", and for a
// folder its "rewritable" setting (a folder whose files are kept stays apart from one whose files
// are deleted). Empty for other children.
std::u16string EntryKey(const YXMLItem& entry)
{
    const bool dir = HasName(entry, "dir");
    if (!dir && !HasName(entry, "file"))
        return std::u16string();
    std::u16string key(1, dir ? (RewritableEntry(entry) ? u'd' : u'k') : u'f');
    const YString name = entry.GetAttribute("name", YString());
    for (int i = 0; i < name.GetLength(); ++i)
        key.push_back(char16_t(name[i]));
    return key;
}

constexpr const char* kEarlierPlaces = "earlierplaces";

// Whether two elements say the same but for their "file" and "dir" entries and their text: the
// same attributes, and the same other children ("copy" and its "extension" rules).
bool SameSettings(const YXMLItem& x, const YXMLItem& y)
{
    if (YString::CompareNoCase(x.name, y.name) != 0
        || x.GetAttributes().GetCount() != y.GetAttributes().GetCount())
        return false;
    for (int i = 0; i < x.GetAttributes().GetCount(); ++i) {
        const YAttribute* a = x.GetAttributes()[i];
        const YAttribute* b = y.GetAttributes()[i];
        if (YString::CompareNoCase(a->name, b->name) != 0 || !(a->value == b->value))
            return false;
    }
    const auto settings = [](const YXMLItem& item) {
        std::vector<const YXMLItem*> children;
        for (const YXMLItem* child : item.GetChildren())
            if (!HasName(*child, "file") && !HasName(*child, "dir"))
                children.push_back(child);
        return children;
    };
    const std::vector<const YXMLItem*> xs = settings(x);
    const std::vector<const YXMLItem*> ys = settings(y);
    if (xs.size() != ys.size())
        return false;
    for (size_t i = 0; i < xs.size(); ++i)
        if (!SameSettings(*xs[i], *ys[i]))
            return false;
    return true;
}

std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

YPlatformFileKind KindAt(const std::string& path)
{
    YPlatformFileStatus status;
    return YPlatformGetStatus(path, false, status) == 0 ? status.kind : YPlatformFileKind::Other;
}

// The shortcut files of element's folders below folder (the menu's), each with the top folder of
// the menu it lies in; those directly in the menu have none.
void CollectShortcutFiles(YXMLItem* element, const std::string& folder, const std::string& top,
                          std::vector<std::pair<std::string, std::string>>& files)
{
    const YDefinitionShortcutGroup group(element);
    if (!top.empty())
        for (YDefinitionShortcut& shortcut : group.GetShortcuts())
            YCatchAll("A shortcut of the definition", [&] {
                const YString name = shortcut.GetName();
                if (!shortcut.IsDesktop() && YIsContainedName(name, true))
                    for (const char* extension : {".desktop", ".url"})
                        files.emplace_back(folder + "/" + YToSystemText(name) + extension, top);
            });
    for (YDefinitionShortcutDirectory& directory : group.GetShortcutDirectories())
        YCatchAll("A shortcut folder of the definition", [&] {
            const YString name = directory.GetName();
            if (!YIsContainedName(name, true))
                return;
            const std::string below =
                YFolderPathOf(YFromSystemText(folder + "/" + YToSystemText(name)));
            if (!below.empty())
                CollectShortcutFiles(directory.GetItem(), below, top.empty() ? below : top, files);
        });
}

// The places where a destination is written, each once: the component's if it is chosen, and
// those of its chosen copies.
std::vector<std::string> DestinationsOf(YXMLItem& component)
{
    std::vector<std::string> places;
    const auto add = [&places](const YDefinitionDestination& destination) {
        const std::string place =
            YFolderPathOf(destination.GetItem()->GetAttribute("currentpath", YString()));
        if (destination.IsEnabled() && !place.empty())
            places.push_back(place);
    };
    const YDefinitionComponent definition(&component);
    add(definition);
    for (const YDefinitionCopy& copy : definition.GetCopies())
        add(copy);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

} // namespace

void YInstallRecord::Plan(const std::vector<YPlannedTarget>& targets)
{
    std::unordered_map<const YXMLItem*, int> places;
    std::unordered_map<const YXMLItem*, bool> taken;
    for (const YPlannedTarget& target : targets) {
        ++places[target.file];
        // A kept file (a folder that is not rewritable) is never touched, by either side.
        if (target.rewritable && YFileExists(target.path))
            taken[target.file] = true;
    }
    m_pending.clear();
    for (const auto& [file, count] : places)
        if (taken.count(file))
            m_pending[file] = count;
}

void YInstallRecord::KeepEarlierEntries(const YXMLItem& earlier)
{
    m_earlier.Assign(earlier);
}

void YInstallRecord::Save()
{
    m_lastSave = YPlatformMilliseconds();
    m_unsaved = false;
    if (m_pending.empty() && m_earlier.GetChildCount() == 0) {
        YSaveSetupState(m_root, m_path, kYSetupStateMode, true);
        return;
    }
    YXMLItem copy;
    copy.Assign(m_root);
    // Pruned while the copy has the root's shape.
    Prune(m_root, copy);
    AddEarlierEntries(copy);
    YSaveSetupState(copy, m_path, kYSetupStateMode, true);
}

void YInstallRecord::AddEarlierEntries(YXMLItem& record)
{
    // The pairing of updates: by position, earlier places passed over. The component at the same
    // places takes the earlier one's entries; with another setting of "rewritable" there, the new
    // one rules them. An earlier component whose places the new one does not have (it is chosen
    // for other places now, or not at all, or an update moved it) keeps its files where they lie,
    // recorded apart, as the earlier places do.
    YXMLItemIterator components(&record, "files");
    YXMLItemIterator earlier(&m_earlier, "files");
    std::vector<const YXMLItem*> apart;
    for (YXMLItem* b = earlier.Next(); b; b = earlier.Next()) {
        if (YIsEarlierPlaces(*b)) {
            apart.push_back(b);
            continue;
        }
        YXMLItem* a = components.Next();
        YCatchAll("An earlier component", [&] {
            const std::vector<std::string> places = DestinationsOf(*b);
            if (places.empty() || YDefinitionComponent(b).GetEntries().empty())
                return;
            if (!a || DestinationsOf(*a) != places) {
                apart.push_back(b);
                return;
            }
            if (RewritableEntry(*a) != RewritableEntry(*b))
                return;
            // A file without a name of its own had the earlier component's.
            YXMLItem entries;
            entries.Assign(*b);
            for (YXMLItem* file : entries.GetChildren())
                if (HasName(*file, "file") && file->GetAttribute("name", YString()).IsEmpty())
                    file->SetAttribute("name", YGetFileNamePart(b->GetRequiredAttribute("path")));
            YRecordEntries(*a, entries, false);
        });
    }
    for (const YXMLItem* component : apart)
        YKeepEarlierPlaces(record, *component);
}

void YInstallRecord::Written(YXMLItem* file)
{
    const auto found = m_pending.find(file);
    if (found == m_pending.end())
        return;
    if (--found->second > 0)
        return;
    m_pending.erase(found);
    m_unsaved = true;
    if (YPlatformMilliseconds() - m_lastSave >= kSaveIntervalMilliseconds)
        Save();
}

void YInstallRecord::Prune(const YXMLItem& original, YXMLItem& copy) const
{
    // The copy has the original's shape: children pair up by position.
    for (int i = original.GetChildCount() - 1; i >= 0; --i) {
        const YXMLItem* child = original.GetChild(i);
        if (m_pending.count(child))
            copy.GetChild(i)->Remove();
        else if (child->GetChildCount() > 0)
            Prune(*child, *copy.GetChild(i));
    }
}

void YRecordEntries(YXMLItem& recorded, const YXMLItem& added, bool replace)
{
    // A product's folder may hold thousands of files: each is looked up once.
    std::unordered_map<std::u16string, YXMLItem*> entries;
    for (YXMLItem* entry : recorded.GetChildren())
        if (const std::u16string key = EntryKey(*entry); !key.empty())
            entries.emplace(key, entry);
    for (const YXMLItem* entry : added.GetChildren()) {
        if (HasName(*entry, "copy"))
            continue;
        const std::u16string key = EntryKey(*entry);
        const auto same = key.empty() ? entries.end() : entries.find(key);
        if (same == entries.end()) {
            YXMLItem* copy = recorded.AddSubItem(entry->name);
            copy->Assign(*entry);
            if (!key.empty())
                entries.emplace(key, copy);
        } else if (key[0] != u'f') {
            YRecordEntries(*same->second, *entry, replace);
        } else if (replace) {
            same->second->Assign(*entry);
        }
    }
}

bool YIsEarlierPlaces(const YXMLItem& component)
{
    return component.GetAttribute(kEarlierPlaces, "0").ToInt64(10) != 0;
}

void YKeepEarlierPlaces(YXMLItem& root, const YXMLItem& component)
{
    YXMLItem kept;
    kept.Assign(component);
    kept.SetAttribute(kEarlierPlaces, "1");
    // Each move of a component between the same places would add the same places again.
    YXMLItemIterator components(&root, "files");
    while (YXMLItem* recorded = components.Next())
        if (YIsEarlierPlaces(*recorded) && SameSettings(*recorded, kept)) {
            YRecordEntries(*recorded, kept, false);
            return;
        }
    root.AddSubItem(kept.name)->Assign(kept);
}

std::vector<YString> YFoldersOfLostRecord(YXMLItem& root, const YString& mainPath,
                                          const YPathMacros& macros, int32_t adminRights)
{
    std::vector<std::string> system;
    for (int kind = 0; kind < 16; ++kind)
        YCatchAll("A system folder",
                  [&] { system.push_back(YFolderPathOf(YGetSystemPath(kind))); });
    const auto isSystem = [&system](const std::string& folder) {
        return std::any_of(system.begin(), system.end(), [&](const std::string& path) {
            return !path.empty() && YFolderPathWithin(path, folder);
        });
    };

    // The product's places, and the files found in them with the place each lies in (the menu's
    // files with the top folder of the menu they lie in).
    const std::string main = YFolderPathOf(YMakeAbsolutePath(mainPath));
    if (main.empty())
        return {};
    std::vector<std::string> places{main};
    YSetupDefinition definition(root);
    for (const YDefinitionDirectory& directory : definition.GetDirectories())
        YCatchAll("A directory of the definition", [&] {
            places.push_back(
                YFolderPathOf(YMakeAbsolutePath(macros.ExpandMacros(directory.GetPath()))));
        });
    for (YDefinitionComponent& component : definition.GetComponents())
        YCatchAll("A component of the definition", [&] {
            for (const std::string& place : DestinationsOf(*component.GetItem()))
                places.push_back(place);
        });
    std::vector<std::pair<std::string, std::string>> files;
    for (const YString& name :
         {YString("setup") + kYExecutableExtension, YString(kYSetupStateFileName)})
        files.emplace_back(main + "/" + YToSystemText(name), std::string());
    std::vector<YPlannedTarget> targets;
    YCatchAll("The files of the definition", [&] { YFileProcessor::PlanTargets(&root, targets); });
    for (const YPlannedTarget& target : targets)
        files.emplace_back(YFolderPathOf(target.path), std::string());
    YCatchAll("The menu of the definition", [&] {
        if (const std::string menu = YFolderPathOf(YGetStartMenuFolder(adminRights)); !menu.empty())
            CollectShortcutFiles(&root, menu, std::string(), files);
    });

    std::vector<YString> folders;
    // Each folder is looked at once for each place: a product's files share most of their folders.
    std::set<std::pair<std::string, std::string>> seen;
    std::set<std::string> adopted;
    for (const auto& [file, top] : files) {
        if (file.empty() || KindAt(file) != YPlatformFileKind::File)
            continue;
        // The outermost place that holds the file: the levels up to it are the product's.
        std::string place = top;
        for (const std::string& candidate : places)
            if (top.empty() && !candidate.empty() && YFolderPathWithin(file, candidate)
                && (place.empty() || candidate.size() < place.size()))
                place = candidate;
        if (place.empty())
            continue;
        for (std::string folder = ParentFolder(file);
             YFolderPathWithin(folder, place) && seen.emplace(folder, place).second;
             folder = ParentFolder(folder)) {
            if (!isSystem(folder) && KindAt(folder) == YPlatformFileKind::Directory
                && adopted.insert(folder).second)
                folders.push_back(YFromSystemText(folder));
            if (folder == place)
                break;
        }
    }
    return folders;
}
