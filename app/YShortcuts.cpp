#include "app/YShortcuts.h"

#include "app/YFolderMaker.h"
#include "app/YPathMacros.h"
#include "app/YSafePlaces.h"
#include "app/YSetupDefinition.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/files/YShellLink.h"

#include <algorithm>

namespace {

// Names come from the payload or from "setup.state": one that is absolute or climbs out with ".."
// would place or delete a link anywhere, and so would one the file system gets altered.
YString ContainedName(const YString& name)
{
    bool outside = !YIsExactSystemText(name) || name.IsEmpty() || name[0] == u'/' || name[0] == u'\\' ||
                   (name.GetLength() >= 2 && name[1] == u':');
    for (int start = 0; !outside && start <= name.GetLength();) {
        int end = start;
        while (end < name.GetLength() && name[end] != u'/' && name[end] != u'\\')
            ++end;
        outside = end - start == 2 && name[start] == u'.' && name[start + 1] == u'.';
        start = end + 1;
    }
    if (outside)
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    return name;
}

YString DesktopFolder(int32_t adminRights)
{
    return YGetSystemPath(adminRights != 0 ? Y_PATH_DESKTOP : Y_PATH_USERDESKTOP);
}

bool IsWebAddress(const YString& target) { return target.FindNoCase("://") >= 0; }

// Whether folder is reached only through levels no other user can change (the safe walk): where
// it is not, a removal leaves what is there.
bool SafeToRemoveIn(const YString& folder)
{
    YPlatformSafeWalk walk;
    YPlatformDirectory opened;
    return !YPlatformSafeWalkRefused(YOpenProductFolder(folder, false, opened, walk), walk);
}

// A name below the walk's root: the folder part is empty at the root itself.
YString ShortcutsBelow(const YString& relative, const YString& name)
{
    return relative.IsEmpty() ? name : YPathJoin(relative, name);
}

// root is the folder the caller chose; relative (below it) is walked by descriptors, so a folder
// swapped for a link is refused rather than followed.
void CreateShortcut(const YShortcutSettings& settings, const YString& root,
                    const YString& relative, YDefinitionShortcut& shortcut)
{
    YString target;
    YString arguments;
    if (shortcut.GetItem()->HasAttribute("preset")) {
        // The installed copy opens the update manager with "update" and, as an argument it does
        // not know, runs as the uninstaller with "uninstall". Any other preset has no target, and
        // the link operation refuses an empty one.
        const YString preset = shortcut.GetPreset();
        if (YString::CompareNoCase(preset, "uninstall") == 0 ||
            YString::CompareNoCase(preset, "update") == 0) {
            target = YPathJoin(settings.mainPath, YString("setup") + kYExecutableExtension);
            arguments = preset;
        }
    } else {
        target = shortcut.GetDestination();
        if (settings.macros)
            target = settings.macros->ExpandMacros(target);
        arguments = shortcut.GetArguments();
    }
    // A document of a component that was not chosen.
    if (!YFileExists(target) && !IsWebAddress(target))
        return;
    const YString name = shortcut.GetName();
    const YString description = shortcut.GetText();
    YCatchAll("Links", [&] {
        if (shortcut.IsDesktop()) {
            const YString desktop = DesktopFolder(settings.adminRights);
            // Every Windows system has its desktop folder; here it may not be made yet.
            if (settings.folders)
                settings.folders->MakePath(desktop);
            else
                YCreatePath(desktop);
            YCreateFileLinkBelow(desktop, ContainedName(name), target, arguments, description);
        } else {
            YCreateFileLinkBelow(root, ShortcutsBelow(relative, ContainedName(name)), target,
                                 arguments, description);
        }
    });
}

void CreateShortcutsBelow(const YShortcutSettings& settings, const YString& root,
                          const YString& relative, YXMLItem* element)
{
    const YDefinitionShortcutGroup group(element);
    for (YDefinitionShortcut& shortcut : group.GetShortcuts())
        CreateShortcut(settings, root, relative, shortcut);
    for (YDefinitionShortcutDirectory& directory : group.GetShortcutDirectories()) {
        const YString subfolder = ShortcutsBelow(relative, ContainedName(directory.GetName()));
        if (settings.folders)
            settings.folders->MakePathBelow(root, subfolder);
        else
            YCreatePathBelow(root, subfolder);
        CreateShortcutsBelow(settings, root, subfolder, directory.GetItem());
    }
}

// The web address a shortcut leads to, or empty: what an earlier installation's ".url" for it
// held.
YString WebAddressOf(const YShortcutSettings& settings, YDefinitionShortcut& shortcut)
{
    YXMLItem& item = *shortcut.GetItem();
    if (item.HasAttribute("preset") || !item.HasAttribute("destination"))
        return YString();
    YString target = shortcut.GetDestination();
    try {
        if (settings.macros)
            target = settings.macros->ExpandMacros(target);
    } catch (const YException&) {
        return YString();
    }
    return IsWebAddress(target) ? target : YString();
}

int RemoveShortcutsBelow(const YShortcutSettings& settings, const YString& root,
                         const YString& relative, YXMLItem* element)
{
    int failures = 0;
    const YDefinitionShortcutGroup group(element);
    for (YDefinitionShortcut& shortcut : group.GetShortcuts()) {
        YString base = root;
        YString name;
        try {
            name = ContainedName(shortcut.GetName());
            if (shortcut.IsDesktop()) {
                base = DesktopFolder(settings.adminRights);
                if (!SafeToRemoveIn(base)) {
                    ++failures;
                    continue;
                }
            } else
                name = ShortcutsBelow(relative, name);
            YDeleteFileLinkBelow(base, name, WebAddressOf(settings, shortcut));
        } catch (const YException&) {
            // Deleted already, or never made: the next one. A link on the way is not followed,
            // and what lies behind it stays: that counts.
            if (!name.IsEmpty() && YIsLinkBelow(base, name))
                ++failures;
        }
    }
    for (YDefinitionShortcutDirectory& directory : group.GetShortcutDirectories()) {
        const YString subfolder = ShortcutsBelow(relative, ContainedName(directory.GetName()));
        if (YIsLinkBelow(root, subfolder)) {
            ++failures;
            continue;
        }
        failures += RemoveShortcutsBelow(settings, root, subfolder, directory.GetItem());
        if (settings.keepFolders)
            continue;
        try {
            YRemoveDirectoryBelow(root, subfolder);
        } catch (const YException&) {
            // The user keeps files of his own there, or it is gone.
        }
    }
    return failures;
}

// Walks element's shortcuts as the creation places them, folder being the one they go in:
// shortcut(folder, shortcut) for each, then subfolder(path) for each "shortcutdirectory" and its
// shortcuts below it. A folder without a usable name is passed over with what it holds.
template <class Shortcut, class Subfolder>
void WalkRecordedShortcuts(const YString& folder, YXMLItem* element, Shortcut& shortcut,
                           Subfolder& subfolder)
{
    const YDefinitionShortcutGroup group(element);
    for (YDefinitionShortcut& item : group.GetShortcuts())
        shortcut(folder, item);
    for (YDefinitionShortcutDirectory& directory : group.GetShortcutDirectories()) {
        YCatchAll("A shortcut folder of the record", [&] {
            const YString path = YPathJoin(folder, ContainedName(directory.GetName()));
            subfolder(path);
            WalkRecordedShortcuts(path, directory.GetItem(), shortcut, subfolder);
        });
    }
}

} // namespace

YString YGetStartMenuFolder(int32_t adminRights)
{
    return YGetSystemPath(adminRights != 0 ? Y_PATH_STARTMENUPROGRAMS
                                           : Y_PATH_USERSTARTMENUPROGRAMS);
}

void YCreateShortcuts(const YShortcutSettings& settings, const YString& folder, YXMLItem* element)
{
    CreateShortcutsBelow(settings, folder, YString(), element);
}

int YRemoveShortcuts(const YShortcutSettings& settings, const YString& folder, YXMLItem* element)
{
    if (!SafeToRemoveIn(folder))
        return 1;
    return RemoveShortcutsBelow(settings, folder, YString(), element);
}

std::vector<YString> YShortcutFolders(int32_t adminRights, const YString& folder, YXMLItem* element)
{
    std::vector<YString> folders{folder};
    auto shortcut = [&](const YString&, YDefinitionShortcut& item) {
        if (!item.IsDesktop())
            return;
        const YString desktop = DesktopFolder(adminRights);
        if (std::find(folders.begin(), folders.end(), desktop) == folders.end())
            folders.push_back(desktop);
    };
    auto subfolder = [&](const YString& path) { folders.push_back(path); };
    WalkRecordedShortcuts(folder, element, shortcut, subfolder);
    return folders;
}

std::vector<YString> YShortcutFiles(int32_t adminRights, const YString& folder, YXMLItem* element)
{
    std::vector<YString> files;
    auto shortcut = [&](const YString& in, YDefinitionShortcut& item) {
        YCatchAll("A shortcut of the record", [&] {
            const YString name = ContainedName(item.GetName());
            files.push_back(
                YFileLinkFileName(YPathJoin(item.IsDesktop() ? DesktopFolder(adminRights) : in, name)));
        });
    };
    auto subfolder = [](const YString&) {};
    WalkRecordedShortcuts(folder, element, shortcut, subfolder);
    return files;
}
