#pragma once
// Shortcuts in menus and on desktops: an internet shortcut (".url") for a web address, a desktop
// entry (".desktop") for a file or folder. Callers name the shortcut without an extension.
#include "core/YString.h"

// A target holding "://" gives name + ".url" ("[InternetShortcut]" and "URL=" lines). Any other
// target must exist and gives name + ".desktop": a program runs with the arguments (a text split
// at blanks, double quotes grouping) in the program's folder; a document or folder is opened with
// xdg-open. The comment is the description; without one the entry has none. Failures:
// "Could not resolve path {0}." (nothing written), "Could not create file link at \"{0}\" to
// \"{1}\".", or the file stream's own for a ".url".
void YCreateFileLink(const YString& target, const YString& name, const YString& arguments,
                     const YString& description);
// Deletes name + ".url" when it exists, else name + ".desktop" (whose absence throws
// "Could not delete file \"{0}\".").
void YDeleteFileLink(const YString& name);
// The absolute form of an existing file or folder; else "Could not resolve path {0}.".
YString YParseShellPath(const YString& path);
// The same below a root folder: the folders of relative (a name with its shortcut folders, without
// "..") are walked a level at a time from root and a link among them is refused, never followed;
// a link at the shortcut's own name is replaced by the new file (created) or deleted as itself.
void YCreateFileLinkBelow(const YString& root, const YString& relative, const YString& target,
                          const YString& arguments, const YString& description);
void YDeleteFileLinkBelow(const YString& root, const YString& relative);
