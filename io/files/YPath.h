#pragma once
// Path strings: taking paths apart and putting them together as texts, without the file system
// (except YMakeAbsolutePath, which asks for the current directory of a relative path).
//
// Paths the framework builds use '/' and never end in '/', except the root "/" itself; a drive
// root is a letter and ':' ("T:"). The functions that split a name off also accept '\' (paths
// from command lines and stored settings may be in Windows form): a '\' anywhere in the text
// outranks every '/'. Joining and relating know '/' only.
//
// Linux rules: a path starting with '/' (or '\') is absolute, as is one with a drive letter; a '\'
// becomes '/' before any system call (YPlatformNativePath); file names compare exactly, case
// included, so YGetRelativePath matches components unit by unit.
#include "core/YString.h"

// The text before the last separator; empty when there is none.
YString YGetDirectoryPart(const YString& path);
// The text after the last separator; the whole path when there is none.
YString YGetFileNamePart(const YString& path);
// The file-name part cut before its last '.'; the whole file-name part when it has no '.'.
YString YGetFileTitle(const YString& path);
// The text after the last '.' of the file-name part; empty when it has none.
YString YGetFileExtension(const YString& path);
// The path without its last extension and that extension's dot ('a/b.tar.gz' gives 'a/b.tar';
// 'x.' stays as it is).
YString YRemoveFileExtension(const YString& path);
// The path with its extension replaced, or with "." and the extension appended when the file-name
// part has no '.'.
YString YChangeFileExtension(const YString& path, const YString& extension);
// base and relative joined with '/', leading "../" steps taken off the base. A step above the
// base's first component empties a relative base; on an absolute base it stops at the root.
YString YPathJoin(const YString& base, const YString& relative);
// YPathJoin of the directory part of path and relative.
YString YPathJoinToDirectory(const YString& path, const YString& relative);
// path written relative to the base directory; the path unchanged when they share no component,
// the empty text when they are equal.
YString YGetRelativePath(const YString& path, const YString& base);
// A relative path put after the current directory; '\' made '/' and one trailing '/' removed.
YString YMakeAbsolutePath(const YString& path);
