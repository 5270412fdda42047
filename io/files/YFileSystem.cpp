#include "io/files/YFileSystem.h"

#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "platform/YPlatformError.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformFolders.h"
#include "platform/YPlatformProcess.h"

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string SystemPath(const YString& path) { return YToSystemText(path); }

int Status(const YString& path, bool followLinks, YPlatformFileStatus& status)
{
    return YPlatformGetStatus(SystemPath(path), followLinks, status);
}

// A directory itself, not a link to one: what tree operations may enter.
bool IsRealDirectory(const YString& path)
{
    YPlatformFileStatus status;
    return Status(path, false, status) == 0 && status.kind == YPlatformFileKind::Directory;
}

bool IsLink(const YString& path)
{
    YPlatformFileStatus status;
    return Status(path, false, status) == 0 && status.kind == YPlatformFileKind::Link;
}

bool IsDriveName(const YString& path) { return path.GetLength() == 2 && path[1] == u':'; }

// Whether path names the root of a volume: "", "/", a drive ("T:", "T:/"), or a directory that is
// one of them reached otherwise ("/tmp/..", a mapped drive's folder). A link is not: deleting it
// removes the link alone.
bool IsVolumeRoot(const YString& path)
{
    YString text = path;
    text.ReplaceChar(u'\\', "/");
    while (text.GetLength() > 1 && text[text.GetLength() - 1] == u'/')
        text.Delete(text.GetLength() - 1, 1);
    if (text.IsEmpty() || text == "/" || IsDriveName(text))
        return true;
    YPlatformFileStatus own;
    if (Status(text, false, own) != 0 || own.kind != YPlatformFileKind::Directory)
        return false;
    for (const std::string& root : YPlatformLogicalDrives()) {
        YPlatformFileStatus status;
        if (YPlatformGetStatus(root, true, status) == 0 && status.device == own.device &&
            status.inode == own.inode)
            return true;
    }
    return false;
}

} // namespace

YException YFileSystemError(const char* format, int error, std::initializer_list<YString> texts)
{
    YFormatter formatter(YTranslate(format));
    for (const YString& text : texts)
        formatter.Arg(text);
    YString message = formatter.GetText();
    if (error != 0) {
        YString reason = YFromSystemText(YPlatformErrorText(error));
        if (!reason.IsEmpty())
            message.Append(" ").Append(reason);
    }
    return YException(message, Y_ERROR_GENERAL);
}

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
    for (int slash = path.Find(u'/'); slash >= 0; slash = path.Find(u'/', slash + 1)) {
        YString level = path.Substring(0, slash);
        if (!level.IsEmpty() && !IsDriveName(level))
            YCreateDirectory(level);
    }
    YCreateDirectory(path);
    if (!YDirectoryExists(path)) {
        YPlatformFileStatus status;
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

void YWalkTree(const YString& path, YTreeVisitor visitor, void* user, bool keepRoot)
{
    if (!IsRealDirectory(path)) {
        visitor(path, user, false);
        return;
    }
    {
        YFileEnumerator enumerator(path, true, true, nullptr);
        YFileEntry entry;
        while (enumerator.Next(entry)) {
            YString full = YPathJoin(path, entry.name);
            if (entry.directory)
                YWalkTree(full, visitor, user, false);
            else
                visitor(full, user, false);
        }
    }
    if (!keepRoot)
        visitor(path, user, true);
}

void YDeleteTreeEntry(const YString& path, void*, bool directory)
{
    if (directory)
        YRemoveDirectory(path);
    else
        YDeleteFile(path);
}

void YDeleteTree(const YString& path, bool keepRoot)
{
    if (IsVolumeRoot(path))
        throw YFileSystemError("Could not remove directory \"{0}\".", 0, {path});
    YWalkTree(path, &YDeleteTreeEntry, nullptr, keepRoot);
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
        uint32_t execute = from.permissions & ((to.permissions & 0444) >> 2);
        YPlatformSetPermissions(SystemPath(destination), to.permissions | execute);
    }
}

void YCopyDirectory(const YString& source, const YString& destination)
{
    if (IsLink(source)) {
        if (int error = YPlatformCopyLink(SystemPath(source), SystemPath(destination))) {
            // The failure of creating the copy, as the file stream reports it for a file.
            YException failure = YFileSystemError(
                "File \"{0}\" could not be created. Make sure there is no write-protected file "
                "already existing.",
                error, {destination});
            failure.code = Y_ERROR_OPEN;
            throw failure;
        }
        return;
    }
    if (!IsRealDirectory(source)) {
        YCopyFile(source, destination);
        return;
    }
    YCreatePath(destination);
    YStringList names;
    YGetFileList(true, true, source, source, false, names, nullptr, nullptr);
    for (const YString& name : names)
        YCopyDirectory(YPathJoin(source, name), YPathJoin(destination, name));
}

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
    if (address || (!file.IsEmpty() && YFileExists(file))) {
        std::string target = address ? YToSystemText(file) : YPlatformNativePath(SystemPath(file));
        error = YPlatformSpawn("xdg-open", {target}, directory, wait, exitCode);
        if (error == 0)
            return exitCode;
    }
    throw YFileSystemError("Could not execute file \"{0}\".", error, {file});
}
