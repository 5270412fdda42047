#pragma once
// The shortcuts of a setup definition: its "shortcut" elements as links in the Start menu or on
// the desktop and its "shortcutdirectory" elements as folders of them. The installation creates
// them, the uninstallation walks the same tree to delete them again, so each is found under the
// name and in the folder where it was made.
#include "core/YString.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>
#include <vector>

class YFolderMaker;
class YPathMacros;

// What the walks need of the thread that runs them.
struct YShortcutSettings {
    // Not 0: the all-users folders (the wizard's installations always), else the user's own.
    int32_t adminRights = 1;
    // Creation only: the product's main path, where the installed copy of the installer lies,
    // and the macros that expand destinations.
    YString mainPath;
    const YPathMacros* macros = nullptr;
    // Creation: the folders are made through it (not owned; null makes them directly).
    YFolderMaker* folders = nullptr;
    // Removal only: the folders stay (the uninstaller removes those the installation made).
    bool keepFolders = false;
};

// The Start menu programs folder of the rights: the all-users one or the user's.
YString YGetStartMenuFolder(int32_t adminRights);

// folder is the root of the walk: the subfolders below it are reached by descriptors, and a
// subfolder or a name that is a link is never followed.
//
// Creates the links of element's "shortcut" children in folder (a "desktop" one on the desktop
// instead), then a subfolder for each "shortcutdirectory" child and its links in it. A shortcut
// whose target is neither an existing file nor a web address is skipped; a link that cannot be
// written, or whose name would lead out of its folder, is dropped. A missing "name" or
// "destination", a subfolder that cannot be made (a link there among them) and a folder name that
// would lead out throw. A link at a shortcut's own name is replaced.
void YCreateShortcuts(const YShortcutSettings& settings, const YString& folder, YXMLItem* element);
// Deletes the links again and removes the subfolders that are empty then. A shortcut that cannot
// be deleted is passed over; a "shortcutdirectory" without a usable "name" throws. A subfolder
// that is a link is skipped, not entered; returns how many such links (on the way to a shortcut
// or as a subfolder) were met: what lies behind them stays, a failure of the uninstallation. A
// menu or desktop folder another user could change (the safe walk refuses it) is left alone and
// counted the same way.
int YRemoveShortcuts(const YShortcutSettings& settings, const YString& folder, YXMLItem* element);
// The folders the shortcuts of element use: folder itself, the subfolder of each
// "shortcutdirectory" (those with a usable name) and the desktop when a shortcut goes there.
std::vector<YString> YShortcutFolders(int32_t adminRights, const YString& folder,
                                      YXMLItem* element);
// The files the links of element are written to (YCreateShortcuts with folder): each shortcut's
// with a usable name, in the subfolders of the "shortcutdirectory" children or on the desktop.
std::vector<YString> YShortcutFiles(int32_t adminRights, const YString& folder, YXMLItem* element);
