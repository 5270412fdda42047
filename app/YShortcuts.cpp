#include "app/YShortcuts.h"

#include "app/YPathMacros.h"
#include "app/YSetupDefinition.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/files/YShellLink.h"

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

void CreateShortcut(const YShortcutSettings& settings, const YString& folder,
                    YDefinitionShortcut& shortcut)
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
        YString base = folder;
        if (shortcut.IsDesktop()) {
            base = DesktopFolder(settings.adminRights);
            // Every Windows system has its desktop folder; here it may not be made yet.
            YCreatePath(base);
        }
        YCreateFileLink(target, YPathJoin(base, ContainedName(name)), arguments, description);
    });
}

} // namespace

YString YGetStartMenuFolder(int32_t adminRights)
{
    return YGetSystemPath(adminRights != 0 ? Y_PATH_STARTMENUPROGRAMS
                                           : Y_PATH_USERSTARTMENUPROGRAMS);
}

void YCreateShortcuts(const YShortcutSettings& settings, const YString& folder, YXMLItem* element)
{
    const YDefinitionShortcutGroup group(element);
    for (YDefinitionShortcut& shortcut : group.GetShortcuts())
        CreateShortcut(settings, folder, shortcut);
    for (YDefinitionShortcutDirectory& directory : group.GetShortcutDirectories()) {
        const YString subfolder = YPathJoin(folder, ContainedName(directory.GetName()));
        YCreatePath(subfolder);
        YCreateShortcuts(settings, subfolder, directory.GetItem());
    }
}

void YRemoveShortcuts(const YShortcutSettings& settings, const YString& folder, YXMLItem* element)
{
    const YDefinitionShortcutGroup group(element);
    for (YDefinitionShortcut& shortcut : group.GetShortcuts()) {
        try {
            const YString name = ContainedName(shortcut.GetName());
            const YString base = shortcut.IsDesktop() ? DesktopFolder(settings.adminRights) : folder;
            YDeleteFileLink(YPathJoin(base, name));
        } catch (const YException&) {
            // Deleted already, or never made: the next one.
        }
    }
    for (YDefinitionShortcutDirectory& directory : group.GetShortcutDirectories()) {
        const YString subfolder = YPathJoin(folder, ContainedName(directory.GetName()));
        YRemoveShortcuts(settings, subfolder, directory.GetItem());
        try {
            YRemoveDirectory(subfolder);
        } catch (const YException&) {
            // The user keeps files of his own there, or it is gone.
        }
    }
}
