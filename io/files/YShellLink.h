#pragma once
// Shortcuts in menus and on desktops: desktop entries (".desktop"), a link for a web address, an
// application for a file or folder. Callers name the shortcut without an extension.
#include "core/YString.h"

// A target holding "://" gives a link entry (Type=Link, URL=) that menus open in the browser. Any
// other target must exist and gives an application entry: a program runs with the arguments (a
// text split at blanks, double quotes grouping) in the program's folder; a document or folder is
// opened with xdg-open. The comment is the description; without one the entry has none.
// Failures: "Could not resolve path {0}." (nothing written), "Could not create file link at
// \"{0}\" to \"{1}\".".
void YCreateFileLink(const YString& target, const YString& name, const YString& arguments,
                     const YString& description);
// Deletes name + ".desktop" (whose absence throws "Could not delete file \"{0}\"."), and, for a
// shortcut to webAddress, the name + ".url" an earlier installation wrote for it (then the entry
// may be absent): only a file holding exactly what it wrote, never a user's own of that name.
void YDeleteFileLink(const YString& name, const YString& webAddress = YString());
// The absolute form of an existing file or folder; else "Could not resolve path {0}.".
YString YParseShellPath(const YString& path);
// The same below a root folder: the folders of relative (a name with its shortcut folders, without
// "..") are walked a level at a time from root and a link among them is refused, never followed;
// a link at the shortcut's own name is replaced by the new file (created) or deleted as itself.
void YCreateFileLinkBelow(const YString& root, const YString& relative, const YString& target,
                          const YString& arguments, const YString& description);
void YDeleteFileLinkBelow(const YString& root, const YString& relative,
                          const YString& webAddress = YString());
// The file a shortcut named name is written to.
YString YFileLinkFileName(const YString& name);
