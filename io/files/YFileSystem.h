#pragma once
// File-system operations: well-known folders, existence tests, the current directory, drives,
// creating, renaming and deleting, walking and copying trees, and running programs. Every failure
// is a YException (code 0) whose message ends with the system's description of the error.
//
// Linux rules: paths are handed to the platform layer, which turns '\' into '/' and maps drive
// letters; names compare exactly; a rename never replaces an existing target. Walking, copying and
// deleting trees handle a symbolic link as a link and never go through it: an uninstaller running
// as root must not be led outside its tree by a planted link. They go from folder to folder by
// descriptors, so a folder swapped for a link while they run is not followed either.
#include "core/YException.h"
#include "core/YList.h"
#include "core/YString.h"

#include <initializer_list>
#include <string>

// The kinds of YGetSystemPath, in the order and with the names of the path macros.
enum YSystemPathKind : int {
    Y_PATH_DATA = 0,
    Y_PATH_USERDATA = 1,
    Y_PATH_USER = 2,
    Y_PATH_DOCUMENTS = 3,
    Y_PATH_USERDOCUMENTS = 4,
    Y_PATH_PROGRAMFILES = 5,
    Y_PATH_COMPONENTS = 6,
    Y_PATH_STARTMENU = 7,
    Y_PATH_USERSTARTMENU = 8,
    Y_PATH_STARTMENUPROGRAMS = 9,
    Y_PATH_USERSTARTMENUPROGRAMS = 10,
    Y_PATH_DESKTOP = 11,
    Y_PATH_USERDESKTOP = 12,
    Y_PATH_SYSTEM = 13,
    Y_PATH_FONTS = 14,
    Y_PATH_TEMP = 15,
};

// The failure of a file-system operation: format translated and filled with texts, then a blank
// and the system's description of error when error is not 0.
class YStream;
class YStdFileStream;

YException YFileSystemError(const char* format, int error,
                            std::initializer_list<YString> texts = {});

// The folder of a kind, absolute and without a trailing '/'. The documents folder falls back to
// the user's documents, the temporary folder to "temp" in the system folder; any other folder the
// system cannot give throws "Could not retrieve system path.".
YString YGetSystemPath(int kind);

// The bytes of a small file a user keeps (saved states, presets, settings) into target (written
// at its position): only a regular file, through a link only to a file of the same folder, never
// waiting on a pipe or device, and at most limit bytes. Throws "File \"{0}\" could not be open.
// Make sure it exists." (code 257) when it cannot be read, "Invalid file contents." (code 256)
// when it is no regular file or larger than limit.
void YReadUserFile(const YString& path, int64_t limit, YStream& target);

// True when the name exists (a link counts, even one whose target is gone); true for "".
bool YFileExists(const YString& path);
// True for a directory or a link to one; true for "" and for a drive such as "T:" (not asked).
bool YDirectoryExists(const YString& path);
// True for ""; else the path's volume must answer (a mapped drive needs its medium) and the path
// must be a directory.
bool YVolumeDirectoryExists(const YString& path);

// The current directory, '/'-separated, without a trailing '/' (the root stays "/").
YString YGetCurrentDirectory();
// A failure is ignored.
void YSetCurrentDirectory(const YString& path);
// Appends every drive root: "/" and the mapped drives ("T:").
void YGetLogicalDrives(YStringList& drives);

// Creates one directory unless it exists: "Could not create path \"{0}\".".
void YCreateDirectory(const YString& path);
// Creates every missing level of a '/'-separated path; the message names the level that failed.
void YCreatePath(const YString& path);
// YCreatePath for a folder where a user's data is kept: nothing when it exists; below the user's
// folder ($HOME) the levels are walked and the missing ones made by descriptors from it, and a
// folder link among them is followed only when the effective user or root owns it (the user's
// own arrangement), anyone else's refused; elsewhere the same as YCreatePath.
void YCreateUserPath(const YString& path);
// Writes a whole small file a user keeps (saved states, presets) into an exclusively created
// temporary beside it and renames that over it: a link at its name, or at any name a temporary
// might have, is replaced or avoided, never written through, and a failure leaves the old file as
// it was. Below the user's folder ($HOME) its folder is reached by descriptors from there, links
// on the way followed or refused as for YCreateUserPath; elsewhere the folder is taken as it
// resolves. The
// folder must exist. "Could not create file \"{0}\"." or, when only the rename failed, "Could
// not rename file \"{0}\" to \"{1}\".", with the reason.
void YWriteUserFile(const YString& path, const std::string& bytes);
// Nothing when the two texts are identical; an existing new path is never replaced:
// "Could not rename file \"{0}\" to \"{1}\".".
void YRenameFile(const YString& oldPath, const YString& newPath);
// Deletes a file or a link: "Could not delete file \"{0}\".".
void YDeleteFile(const YString& path);
// Removes an empty directory: "Could not remove directory \"{0}\".".
void YRemoveDirectory(const YString& path);

// Changes below a root folder the caller chose: the relative part ('/'-separated, without "..")
// is walked a level at a time by descriptors from the root, and a link on the way is refused
// (the system's "too many levels of symbolic links"), never followed. The messages name the root
// and relative part joined.
//
// Creates the missing levels: "Could not create path \"{0}\".".
void YCreatePathBelow(const YString& root, const YString& relative);
// Writes bytes to a temporary beside the file and renames it over the file: a link at the name is
// replaced, never written through. "Could not create file \"{0}\"." and the reason.
void YWriteFileBelow(const YString& root, const YString& relative, const std::string& bytes);
// Deletes a file or a link (as itself): "Could not delete file \"{0}\".".
void YDeleteFileBelow(const YString& root, const YString& relative);
// Removes an empty folder: "Could not remove directory \"{0}\".".
void YRemoveDirectoryBelow(const YString& root, const YString& relative);
// Whether the relative part or a folder on its way is a link.
bool YIsLinkBelow(const YString& root, const YString& relative);
// The folder of relative below a held root and the last name ('/' or '\' between names), the
// folders reached a level at a time by descriptors (made when create); ".." is EINVAL. 0 or an
// errno value.
class YPlatformDirectory;
int YOpenFolderBelow(const YPlatformDirectory& root, const YString& relative, bool create,
                     YPlatformDirectory& folder, std::string& name);

using YTreeVisitor = void (*)(const YString& path, void* user, bool directory);
// Visits every file and directory under path, a directory after its contents, and the root last
// unless keepRoot. A path that is not a directory (a link to one included) is visited alone.
// An exception from the visitor ends the walk and passes on.
void YWalkTree(const YString& path, YTreeVisitor visitor, void* user, bool keepRoot);
// Deletes the tree (the root directory stays, emptied, with keepRoot); a file or a link alone is
// deleted. Links inside are deleted as links. The root of a volume ("", "/", "T:", "T:/" or a
// path that leads to one) is refused before anything is touched:
// "Could not remove directory \"{0}\".".
void YDeleteTree(const YString& path, bool keepRoot);
// The visitor of YDeleteTree: YRemoveDirectory for a directory, YDeleteFile otherwise.
void YDeleteTreeEntry(const YString& path, void* user, bool directory);

// Copies a file's bytes over the destination (created, or emptied first). A destination that is the
// source itself is left as it is. Execute permission goes along.
void YCopyFile(const YString& source, const YString& destination);
// Copies a directory tree (or one file); links are copied as links. Times and other attributes
// are not copied. Below the destination nothing is followed: a link where a folder or file of
// the copy is to go is refused.
void YCopyDirectory(const YString& source, const YString& destination);

// Runs a program (searched in $PATH when the name has no '/') with the arguments, in the working
// directory when one is given (the caller's current directory stays); a document or an address
// that cannot be run is opened with xdg-open. Returns the exit code when waiting, else 0:
// "Could not execute file \"{0}\".".
int YExecuteFile(const YString& file, const YStringList* arguments,
                 const YString& workingDirectory, bool wait);
