/*
 * Carries out file and directory work on YString paths: it converts them to system text, calls the
 * platform layer and turns error numbers into exceptions through YFileSystemError. Two styles
 * stand side by side. Functions such as YRenameFile hand a whole path to the system, while those
 * with Below in their names start from a root folder and reach the target through open
 * directories; deleting and copying trees work through open directories too. Platform calls that
 * return an error number use 0 for success, which the chained error checks rely on.
 */
#include "io/files/YFileSystem.h"

#include "core/YFormatter.h"
#include "core/YSystemErrorText.h"
#include "core/YTranslationTable.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformFolders.h"
#include "platform/YPlatformProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

std::string SystemPath(const YString& path) { return YToSystemText(path); }

int Status(const YString& path, bool followLinks, YPlatformFileStatus& status)
{
    return YPlatformGetStatus(SystemPath(path), followLinks, status);
}

bool IsDriveName(const YString& path) { return path.GetLength() == 2 && path[1] == u':'; }

// Whether path names the root of a volume: "", "/", a drive ("T:", "T:/"), or a directory that is
// one of them reached otherwise ("/tmp/..", a mapped drive's folder). A link is not: deleting it
// removes the link alone.
bool IsVolumeRoot(const YString& path)
{
    // "T:\" becomes "T:" and "/a//" becomes "/a", while the length test lets "/" survive.
    YString text = path;
    text.ReplaceChar(u'\\', "/");
    while (text.GetLength() > 1 && text[text.GetLength() - 1] == u'/')
        text.Delete(text.GetLength() - 1, 1);
    if (text.IsEmpty() || text == "/" || IsDriveName(text))
        return true;
    YPlatformFileStatus own;
    if (Status(text, false, own) != 0 || own.kind != YPlatformFileKind::Directory)
        return false;
    // Device and inode together identify a directory whatever path led to it, which catches
    // spellings the text test above misses.
    for (const std::string& root : YPlatformLogicalDrives()) {
        YPlatformFileStatus status;
        if (YPlatformGetStatus(root, true, status) == 0 && status.device == own.device &&
            status.inode == own.inode)
            return true;
    }
    return false;
}

// Whether path lies strictly below the user's folder; home and the rest after it when it does.
bool FileSystemBelowHome(const YString& path, YString& home, YString& relative)
{
    std::string folder;
    if (YPlatformGetFolder(Y_PATH_USER, folder) != 0)
        return false;
    const YString absolute = YMakeAbsolutePath(path);
    home = YMakeAbsolutePath(YFromSystemText(folder));
    const int length = home.GetLength();
    // With home "/home/u" (length 7), "/home/u/a" passes and gives "a". "/home/u" and "/home/u/"
    // are too short, "/home/u2/x" fails the slash test at index 7, and a home of "/" is refused by
    // its length.
    if (length <= 1 || absolute.GetLength() <= length + 1 || absolute.Substring(0, length) != home
        || absolute[length] != u'/')
        return false;
    relative = absolute.Substring(length + 1, absolute.GetLength() - length - 1);
    return true;
}

} // namespace

// Builds the exception and returns it, so the caller throws it and may change its code first. The
// format is translated before the texts go in, so a translation must keep the placeholders. With
// error 0 the message carries no reason.
YException YFileSystemError(const char* format, int error, std::initializer_list<YString> texts)
{
    YFormatter formatter(YTranslate(format));
    for (const YString& text : texts)
        formatter.Arg(text);
    YString message = formatter.GetText();
    if (error != 0) {
        // The walks open every level without following links: ELOOP there is a link in the way,
        // which the system's "Too many levels of symbolic links" would hide.
        YString reason = error == ELOOP ? YTranslate("A link is in the way, and it is not followed.")
                                        : YSystemErrorSentence(error);
        if (!reason.IsEmpty())
            message.Append(" ").Append(reason);
    }
    return YException(message, Y_ERROR_GENERAL);
}

// A missing temp folder falls back to "temp" under the system folder, and Y_PATH_DOCUMENTS to
// Y_PATH_USERDOCUMENTS. Each fallback asks for a kind that has none itself, so the recursion ends
// after one step.
YString YGetSystemPath(int kind)
{
    std::string folder;
    int error = YPlatformGetFolder(kind, folder);
    if (error != 0) {
        if (kind == Y_PATH_TEMP)
            return YPathJoin(YGetSystemPath(Y_PATH_SYSTEM), "temp");
        if (kind == Y_PATH_DOCUMENTS)
            return YGetSystemPath(Y_PATH_USERDOCUMENTS);
        throw YFileSystemError("Could not retrieve system path.", error);
    }
    return YMakeAbsolutePath(YFromSystemText(folder));
}

// The contents are read in full before target is touched, so a failed read writes nothing to it.
// EINVAL and EFBIG are reported as invalid contents, other errors as a file that cannot be opened.
void YReadUserFile(const YString& path, int64_t limit, YStream& target)
{
    std::string bytes;
    const int error = YPlatformReadUserFile(YToSystemText(path), limit, bytes);
    if (error == EINVAL || error == EFBIG)
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    if (error != 0)
        throw YException(YFormatter(YTranslate("File \"{0}\" could not be open. Make sure it "
                                               "exists."))
                             .Arg(path)
                             .GetText(),
                         Y_ERROR_OPEN);
    if (!bytes.empty())
        target.Write(bytes.data(), int(bytes.size()));
}

// An empty path counts as existing, so callers that need a real name must test for that. A link is
// not followed: one whose target is gone still exists here, though YDirectoryExists answers false
// for it.
bool YFileExists(const YString& path)
{
    YPlatformFileStatus status;
    return path.IsEmpty() || Status(path, false, status) == 0;
}

bool YDirectoryExists(const YString& path)
{
    if (path.IsEmpty() || IsDriveName(path))
        return true;
    YPlatformFileStatus status;
    return Status(path, true, status) == 0 && status.kind == YPlatformFileKind::Directory;
}

bool YVolumeDirectoryExists(const YString& path)
{
    if (path.IsEmpty())
        return true;
    return YPlatformVolumeExists(SystemPath(path)) && YDirectoryExists(path);
}

YString YGetCurrentDirectory()
{
    YString directory = YFromSystemText(YPlatformGetCurrentDirectory());
    directory.ReplaceChar(u'\\', "/");
    int n = directory.GetLength();
    // The root "/" keeps its slash; a longer path loses one at the end.
    if (n > 1 && directory[n - 1] == u'/')
        directory.Delete(n - 1, 1);
    return directory;
}

void YSetCurrentDirectory(const YString& path)
{
    YPlatformSetCurrentDirectory(SystemPath(path));
}

void YGetLogicalDrives(YStringList& drives)
{
    for (const std::string& root : YPlatformLogicalDrives())
        drives.Add(YMakeAbsolutePath(YFromSystemText(root)));
}

void YCreateDirectory(const YString& path)
{
    if (YDirectoryExists(path))
        return;
    if (int error = YPlatformCreateDirectory(SystemPath(path))) {
        // Another process may have made it between the check and the call.
        if (error == EEXIST && YDirectoryExists(path))
            return;
        throw YFileSystemError("Could not create path \"{0}\".", error, {path});
    }
}

void YCreatePath(const YString& path)
{
    if (YDirectoryExists(path))
        return;
    // For "/a/b/c" the slashes at 0, 2 and 4 give "", "/a" and "/a/b"; the empty level and drive
    // names are skipped, and the full path is made after the loop. Only '/' separates levels here,
    // not '\'.
    for (int slash = path.Find(u'/'); slash >= 0; slash = path.Find(u'/', slash + 1)) {
        YString level = path.Substring(0, slash);
        if (!level.IsEmpty() && !IsDriveName(level))
            YCreateDirectory(level);
    }
    YCreateDirectory(path);
    if (!YDirectoryExists(path)) {
        YPlatformFileStatus status;
        // Status succeeds when something other than a directory stands at the path, so ENOTDIR
        // then supplies the reason.
        int error = Status(path, true, status);
        throw YFileSystemError("Could not create path \"{0}\".", error ? error : ENOTDIR, {path});
    }
}

void YRenameFile(const YString& oldPath, const YString& newPath)
{
    if (oldPath == newPath)
        return;
    if (int error = YPlatformRename(SystemPath(oldPath), SystemPath(newPath)))
        throw YFileSystemError("Could not rename file \"{0}\" to \"{1}\".", error,
                               {oldPath, newPath});
}

void YDeleteFile(const YString& path)
{
    if (int error = YPlatformDeleteFile(SystemPath(path)))
        throw YFileSystemError("Could not delete file \"{0}\".", error, {path});
}

void YRemoveDirectory(const YString& path)
{
    if (int error = YPlatformRemoveDirectory(SystemPath(path)))
        throw YFileSystemError("Could not remove directory \"{0}\".", error, {path});
}

namespace {

// The folder part and the last name of a relative path ('/' or '\').
void FileSystemSplitRelative(const std::string& relative, std::string& folder, std::string& name)
{
    // "a/b/c" gives "a/b" and "c"; a text without a separator gives an empty folder and the whole
    // text as name.
    const size_t slash = relative.find_last_of("/\\");
    folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    name = slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// Tells whether a component is exactly "..", so "a/../b" is caught and "a/..b" is not. After the
// last separator end becomes the size, and start = end + 1 then exceeds it and ends the loop.
bool FileSystemClimbs(const std::string& relative)
{
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// The folder of relative below root, opened level by level (made when create), and its last name.
int FileSystemOpenFolderBelow(const YPlatformDirectory& root, const YString& relative, bool create,
                              YPlatformDirectory& folder, std::string& name, bool ownLinks)
{
    // A ".." is refused with EINVAL before a folder below root is opened or made, so nothing is
    // left behind in that case.
    const std::string text = SystemPath(relative);
    if (FileSystemClimbs(text))
        return EINVAL;
    std::string folderPart;
    FileSystemSplitRelative(text, folderPart, name);
    return root.OpenPath(folderPart, create, folder, ownLinks);
}

// Opens root by its path and goes on from that handle. ownLinks is set only for paths below the
// user's folder: by YWriteUserFile here, and by YCreateUserPath through FileSystemCreateBelow.
int FileSystemOpenBelow(const YString& root, const YString& relative, bool create,
                        YPlatformDirectory& folder, std::string& name, bool ownLinks = false)
{
    YPlatformDirectory top;
    const int error = top.Open(SystemPath(root));
    return error ? error : FileSystemOpenFolderBelow(top, relative, create, folder, name, ownLinks);
}

// Visits depth first, each folder after its contents, so a deleting visitor reaches a folder once
// its entries have been handled.
void FileSystemWalk(const YPlatformDirectory& directory, const YString& path,
                    YTreeVisitor visitor, void* user)
{
    // A folder that cannot be read has nothing to visit.
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    directory.List(entries);
    for (const auto& [entry, kind] : entries) {
        const YString full = YPathJoin(path, YFromSystemText(entry));
        YPlatformDirectory child;
        // Entries that are not directories get ENOTDIR without being opened, which sends them down
        // the same branch as a folder that turned into something else.
        const int error =
            kind == YPlatformFileKind::Directory ? directory.OpenChild(entry, child) : ENOTDIR;
        // Swapped for a link (or a file) since it was listed: visited as what it is now.
        if (error == ELOOP || error == ENOTDIR) {
            visitor(full, user, false);
            continue;
        }
        if (error == ENOENT)
            continue;  // gone meanwhile
        // With another error, such as refused access, the contents are skipped but the folder
        // itself is still visited.
        if (error == 0)
            FileSystemWalk(child, full, visitor, user);
        // Closed before the visit, so this handle is not held on a folder the visitor may remove.
        child.Close();
        visitor(full, user, true);
    }
}

YException FileSystemCreateError(const YString& path, int error)
{
    // The failure of creating the copy, as the file stream reports it for a file.
    YException failure = YFileSystemError(
        "File \"{0}\" could not be created. Make sure there is no write-protected file "
        "already existing.",
        error, {path});
    failure.code = Y_ERROR_OPEN;
    return failure;
}

// Copies level by level through the open folders; source and destination serve to build the paths
// named in errors. The first failure throws and leaves in place what was copied until then.
void FileSystemCopyTree(const YPlatformDirectory& from, const YString& source,
                        const YPlatformDirectory& to, const YString& destination)
{
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (int error = from.List(entries))
        throw YFileSystemError("Could not open directory \"{0}\".", error, {source});
    for (const auto& [entry, kind] : entries) {
        const YString name = YFromSystemText(entry);
        const YString sourcePath = YPathJoin(source, name);
        const YString targetPath = YPathJoin(destination, name);
        if (kind == YPlatformFileKind::Link) {
            if (int error = to.CopyLink(from, entry, entry))
                throw FileSystemCreateError(targetPath, error);
        } else if (kind == YPlatformFileKind::Directory) {
            YPlatformDirectory sourceChild, targetChild;
            if (int error = from.OpenChild(entry, sourceChild))
                throw YFileSystemError("Could not open directory \"{0}\".", error, {sourcePath});
            int error = to.MakeDirectory(entry);
            // A folder already present is no error: the copy is merged into it. Opening it
            // afterwards still fails when the name belongs to something that is not a folder.
            if (error == 0 || error == EEXIST)
                error = to.OpenChild(entry, targetChild);
            if (error != 0)
                throw YFileSystemError("Could not create path \"{0}\".", error, {targetPath});
            FileSystemCopyTree(sourceChild, sourcePath, targetChild, targetPath);
        } else {
            bool sourceFailed = false;
            if (int error = to.CopyFile(from, entry, entry, sourceFailed)) {
                if (!sourceFailed)
                    throw FileSystemCreateError(targetPath, error);
                YException failure = YFileSystemError(
                    "File \"{0}\" could not be open. Make sure it exists.", error, {sourcePath});
                failure.code = Y_ERROR_OPEN;
                throw failure;
            }
        }
    }
}

} // namespace

int YOpenFolderBelow(const YPlatformDirectory& root, const YString& relative, bool create,
                     YPlatformDirectory& folder, std::string& name)
{
    return FileSystemOpenFolderBelow(root, relative, create, folder, name, false);
}

namespace {

void FileSystemCreateBelow(const YString& root, const YString& relative, bool ownLinks)
{
    YPlatformDirectory top, folder;
    const std::string text = SystemPath(relative);
    int error = FileSystemClimbs(text) ? EINVAL : top.Open(SystemPath(root));
    if (error == 0)
        error = top.OpenPath(text, true, folder, ownLinks);
    if (error != 0)
        throw YFileSystemError("Could not create path \"{0}\".", error,
                               {YPathJoin(root, relative)});
}

} // namespace

void YCreatePathBelow(const YString& root, const YString& relative)
{
    FileSystemCreateBelow(root, relative, false);
}

void YCreateUserPath(const YString& path)
{
    if (YDirectoryExists(path))
        return;
    YString home, relative;
    if (FileSystemBelowHome(path, home, relative))
        FileSystemCreateBelow(home, relative, true);  // the user's own links followed
    else
        YCreatePath(path);
}

void YWriteFileBelow(const YString& root, const YString& relative, const std::string& bytes)
{
    YPlatformDirectory folder;
    std::string name;
    int error = FileSystemOpenBelow(root, relative, false, folder, name);
    if (error == 0)
        error = folder.ReplaceFile(name, bytes);
    if (error != 0)
        throw YFileSystemError("Could not create file \"{0}\".", error,
                               {YPathJoin(root, relative)});
}

void YWriteUserFile(const YString& path, const std::string& bytes)
{
    YPlatformDirectory folder;
    std::string name;
    YString home, relative;
    // Below the user's folder the parent is reached from home with the user's links followed;
    // elsewhere the platform opens the parent directly. Both ways leave the file's own name in
    // name.
    int error = FileSystemBelowHome(path, home, relative)
                    ? FileSystemOpenBelow(home, relative, false, folder, name, true)
                    : YPlatformOpenParent(SystemPath(path), folder, name);
    int fd = -1;
    std::string temporary;
    // The bytes go to a temporary file in the same folder, and only the rename at the end replaces
    // the old file. A failure before that leaves the old contents untouched.
    if (error == 0)
        error = folder.CreateTemporary(name, fd, temporary);
    if (error == 0) {
        error = YPlatformWriteAll(fd, bytes.data(), bytes.size());
        // The mode is set before the rename, so the file does not appear under its name with the
        // temporary's permissions. close runs even after a failed write, and its error counts only
        // when nothing failed earlier.
        if (error == 0 && fchmod(fd, mode_t(YPlatformUserFileMode())) != 0)
            error = errno;
        if (close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            folder.DeleteFile(temporary);
    }
    if (error != 0)
        throw YFileSystemError("Could not create file \"{0}\".", error, {path});
    if ((error = folder.Rename(temporary, folder, name)) != 0) {
        folder.DeleteFile(temporary);
        throw YFileSystemError("Could not create file \"{0}\".", error, {path});
    }
}

void YDeleteFileBelow(const YString& root, const YString& relative)
{
    YPlatformDirectory folder;
    std::string name;
    int error = FileSystemOpenBelow(root, relative, false, folder, name);
    if (error == 0)
        error = folder.DeleteFile(name);
    if (error != 0)
        throw YFileSystemError("Could not delete file \"{0}\".", error,
                               {YPathJoin(root, relative)});
}

void YRemoveDirectoryBelow(const YString& root, const YString& relative)
{
    YPlatformDirectory folder;
    std::string name;
    int error = FileSystemOpenBelow(root, relative, false, folder, name);
    if (error == 0)
        error = folder.RemoveDirectory(name);
    if (error != 0)
        throw YFileSystemError("Could not remove directory \"{0}\".", error,
                               {YPathJoin(root, relative)});
}

bool YIsLinkBelow(const YString& root, const YString& relative)
{
    YPlatformDirectory folder;
    std::string name;
    const int error = FileSystemOpenBelow(root, relative, false, folder, name);
    // ELOOP means a folder on the way is itself a link, which counts as true; other failures, such
    // as a missing folder, answer false.
    if (error != 0)
        return error == ELOOP;
    YPlatformFileStatus status;
    return folder.Status(name, status) == 0 && status.kind == YPlatformFileKind::Link;
}

// Calls visitor for the contents of path and then, unless keepRoot is set, for path itself.
// keepRoot has no effect when path is not a folder, since that branch returns first.
void YWalkTree(const YString& path, YTreeVisitor visitor, void* user, bool keepRoot)
{
    YPlatformDirectory parent, root;
    std::string name;
    int error = YPlatformOpenParent(SystemPath(path), parent, name);
    if (error == 0)
        error = parent.OpenChild(name, root);
    // Not a folder (a link to one included), or gone: visited alone.
    if (error == ELOOP || error == ENOTDIR || error == ENOENT || !parent.IsOpen()) {
        visitor(path, user, false);
        return;
    }
    parent.Close();
    // If opening failed for some other reason, such as missing permission, the contents are
    // skipped and at most path itself is visited.
    if (error == 0)
        FileSystemWalk(root, path, visitor, user);
    root.Close();
    if (!keepRoot)
        visitor(path, user, true);
}

// Fits as the visitor of YWalkTree: folders arrive after their contents, so they can be removed
// once emptied. A failure throws and so ends the walk.
void YDeleteTreeEntry(const YString& path, void*, bool directory)
{
    if (directory)
        YRemoveDirectory(path);
    else
        YDeleteFile(path);
}

void YDeleteTree(const YString& path, bool keepRoot)
{
    // Refused before anything is opened; even with keepRoot the contents of a volume root are not
    // deleted.
    if (IsVolumeRoot(path))
        throw YFileSystemError("Could not remove directory \"{0}\".", 0, {path});
    YPlatformDirectory parent;
    std::string name;
    int error = YPlatformOpenParent(SystemPath(path), parent, name);
    if (error != 0)
        throw YFileSystemError("Could not remove directory \"{0}\".", error, {path});
    std::string failed;
    bool directory = false;
    // The tree's own link (or file) goes whatever keepRoot says, as a walk visits it alone.
    YPlatformFileStatus status;
    if ((error = parent.Status(name, status)) != 0)
        throw YFileSystemError("Could not delete file \"{0}\".", error, {path});
    if (status.kind != YPlatformFileKind::Directory)
        keepRoot = false;
    error = parent.DeleteTree(name, keepRoot, failed, directory);
    if (error == 0)
        return;
    // The failed entry by the caller's path: the tree's own name stands for path itself.
    YString failedPath = path;
    // failed begins with name: for "tree" and "tree/a/b", substr(5) gives "a/b", which is joined
    // to path. When failed equals name, path itself is reported.
    if (failed != name && failed.size() > name.size())
        failedPath = YPathJoin(path, YFromSystemText(failed.substr(name.size() + 1)));
    if (directory)
        throw YFileSystemError("Could not remove directory \"{0}\".", error, {failedPath});
    throw YFileSystemError("Could not delete file \"{0}\".", error, {failedPath});
}

void YCopyFile(const YString& source, const YString& destination)
{
    YPlatformFileStatus from, to;
    bool known = Status(source, true, from) == 0;
    // Creating the destination empties it: when it is the source, that would lose the data.
    if (known && Status(destination, true, to) == 0 && from.device == to.device &&
        from.inode == to.inode)
        return;
    {
        YStdFileStream input(source, Y_FILE_READ);
        YStdFileStream output(destination, Y_FILE_WRITE | Y_FILE_CREATE);
        input.CopyTo(output);
        output.Close();
    }
    // A copied program must stay runnable: execute permission for whoever may read the copy.
    if (known && (from.permissions & 0111) && Status(destination, true, to) == 0) {
        // Shifting the read bits right by 2 puts them on the execute bits. Source 0755 and copy
        // 0640: 0440 >> 2 is 0110, so the copy becomes 0750; others, who may not read it, get no
        // execute bit.
        uint32_t execute = from.permissions & ((to.permissions & 0444) >> 2);
        YPlatformSetPermissions(SystemPath(destination), to.permissions | execute);
    }
}

// Handles three kinds of source: a link is copied as a link, a folder with its whole tree, and
// anything else, a source that cannot be examined included, goes to YCopyFile.
void YCopyDirectory(const YString& source, const YString& destination)
{
    YPlatformDirectory sourceParent, targetParent, from;
    std::string sourceName, targetName;
    int error = YPlatformOpenParent(SystemPath(source), sourceParent, sourceName);
    YPlatformFileStatus status;
    if (error == 0)
        error = sourceParent.Status(sourceName, status);
    if (error == 0 && status.kind == YPlatformFileKind::Link) {
        error = YPlatformOpenParent(SystemPath(destination), targetParent, targetName);
        if (error == 0)
            error = targetParent.CopyLink(sourceParent, sourceName, targetName);
        if (error != 0)
            throw FileSystemCreateError(destination, error);
        return;
    }
    if (error != 0 || sourceParent.OpenChild(sourceName, from) != 0) {
        YCopyFile(source, destination);
        return;
    }
    // The destination is the caller's; below it nothing is followed.
    YCreatePath(destination);
    YPlatformDirectory to;
    if ((error = to.Open(SystemPath(destination))) != 0)
        throw YFileSystemError("Could not create path \"{0}\".", error, {destination});
    FileSystemCopyTree(from, source, to, destination);
}

// Runs file directly and, if that fails, may pass it to xdg-open. The result is the exit code the
// successful spawn stored, or 0 if it stored none. Null arguments stand for an empty list.
int YExecuteFile(const YString& file, const YStringList* arguments,
                 const YString& workingDirectory, bool wait)
{
    std::vector<std::string> texts;
    if (arguments)
        for (const YString& argument : *arguments)
            texts.push_back(YToSystemText(argument));
    std::string directory = SystemPath(workingDirectory);
    int exitCode = 0;
    int error = YPlatformSpawn(SystemPath(file), texts, directory, wait, exitCode);
    if (error == 0)
        return exitCode;
    // Not a program: a document or an address goes to the desktop's opener.
    bool address = file.FindNoCase("://") >= 0;
    // The empty test is needed because YFileExists answers true for an empty path.
    if (address || (!file.IsEmpty() && YFileExists(file))) {
        std::string target = address ? YToSystemText(file) : YPlatformNativePath(SystemPath(file));
        // The arguments are not passed on to the opener. If it fails too, its error replaces the
        // first one in the exception.
        error = YPlatformSpawn("xdg-open", {target}, directory, wait, exitCode);
        if (error == 0)
            return exitCode;
    }
    throw YFileSystemError("Could not execute file \"{0}\".", error, {file});
}
