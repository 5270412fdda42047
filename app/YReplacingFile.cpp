/*
 * Writes a file's new contents to a temporary in the same folder and swaps it in with a rename at
 * the end. Create holds the folder, makes the temporary and gives the stream a second descriptor
 * for it; the caller writes through that stream and then calls Commit. Destruction without a
 * successful rename deletes the temporary. Create and Commit return errno values, which the two
 * error builders turn into messages, while failures of the stream itself are thrown.
 */
#include "app/YReplacingFile.h"

#include "app/YDiskFull.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::string YTemporaryPrefix(const std::string& name, const char* marker)
{
    return YPlatformDirectory::TemporaryPrefix(name, marker);
}

namespace {

// The folder whose disk a write of the file at path fills.
YString FolderOf(const YString& path) { return YGetDirectoryPart(YMakeAbsolutePath(path)); }

} // namespace

// The code is overwritten after either exception is built, so a caller can recognise a failed
// creation by Y_ERROR_OPEN whether or not the disk was full.
YException YTemporaryCreationError(const YString& path, int error)
{
    if (YIsDiskFull(error)) {
        YException failure = YDiskFullError(FolderOf(path));
        failure.code = Y_ERROR_OPEN;
        return failure;
    }
    YException failure = YFileSystemError(
        "File \"{0}\" could not be created. Make sure there is no write-protected file "
        "already existing.",
        error, {path});
    failure.code = Y_ERROR_OPEN;
    return failure;
}

YException YCommitError(const YString& path, int error)
{
    if (YIsDiskFull(error))
        return YDiskFullError(FolderOf(path));
    return YFileSystemError("Could not write file \"{0}\".", error, {path});
}

// Runs one base-class step and, when it throws, checks the stream's recorded write error: a full
// disk replaces the exception, anything else passes on unchanged. The decltype return lets one
// wrapper serve steps that yield a value, such as Read, and steps that yield nothing.
template <class Step> auto YReplacingFile::Stream::Telling(Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const YException&) {
        if (YIsDiskFull(GetWriteError()))
            throw YDiskFullError(folder);
        throw;
    }
}

void YReplacingFile::Stream::Write(const void* bytes, int count)
{
    Telling([&] { YStdFileStream::Write(bytes, count); });
}

int YReplacingFile::Stream::Read(void* buffer, int count)
{
    return Telling([&] { return YStdFileStream::Read(buffer, count); });
}

void YReplacingFile::Stream::Seek(int64_t offset, int origin)
{
    Telling([&] { YStdFileStream::Seek(offset, origin); });
}

void YReplacingFile::Stream::Flush()
{
    Telling([&] { YStdFileStream::Flush(); });
}

void YReplacingFile::Stream::Truncate()
{
    Telling([&] { YStdFileStream::Truncate(); });
}

int64_t YReplacingFile::Stream::GetSize()
{
    return Telling([&] { return YStdFileStream::GetSize(); });
}

void YReplacingFile::Stream::Close()
{
    Telling([&] { YStdFileStream::Close(); });
}

YReplacingFile::YReplacingFile(const YString& path, const char* marker)
{
    if (const int error = Create(path, marker))
        throw YTemporaryCreationError(path, error);
}

int YReplacingFile::Create(const YString& path, const char* marker)
{
    // A second Create would overwrite the descriptor and names needed to clean up the first
    // temporary.
    if (m_fd >= 0 || m_folder.IsOpen())
        return EBUSY;
    YPlatformDirectory folder;
    std::string name;
    int error = YPlatformOpenParent(YToSystemText(path), folder, name);
    // The root of a volume has no folder to be replaced in.
    if (error == 0 && (name == "." || name == ".."))
        error = EISDIR;
    if (error != 0)
        return error;
    return Create(std::move(folder), name, path, marker);
}

int YReplacingFile::Create(YPlatformDirectory folder, const std::string& name, const YString& path,
                           const char* marker, uint32_t permissions)
{
    if (m_fd >= 0 || m_folder.IsOpen())
        return EBUSY;
    m_folder = std::move(folder);
    m_name = name;
    m_permissions = YPlatformUserFileMode(permissions);
    int error = m_folder.CreateUnique(YTemporaryPrefix(m_name, marker), m_fd, m_temporary);
    if (error != 0) {
        m_folder.Close();
        return error;
    }
    // The stream has a descriptor of its own: permissions are set through this one after it is
    // closed, and the temporary is never opened again by its name.
    const int copy = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    // errno means something only after fcntl has returned -1; after a success it may hold an older
    // error.
    error = copy < 0 ? errno : 0;
    if (error == 0) {
        try {
            // A failure is told about the file being written, not its temporary; a full disk
            // by the folder.
            m_stream.OpenDescriptor(copy, path);
            m_stream.folder = FolderOf(path);
        } catch (const YException&) {
            // This method reports by errno value, so the exception is reduced to one and the undo
            // below still runs.
            error = ENOMEM;
        }
    }
    if (error != 0) {
        // The temporary is deleted through the folder, so the folder is closed after it. Resetting
        // m_fd and m_temporary keeps the destructor from closing or deleting a second time.
        close(std::exchange(m_fd, -1));
        m_folder.DeleteFile(m_temporary);
        m_folder.Close();
        m_temporary.clear();
    }
    return error;
}

YReplacingFile::~YReplacingFile()
{
    try {
        m_stream.Close();
    } catch (const YException&) {
        // The temporary goes anyway.
    }
    if (m_fd >= 0)
        close(m_fd);
    if (!m_committed && !m_temporary.empty())
        m_folder.DeleteFile(m_temporary);
}

int YReplacingFile::Commit()
{
    m_stream.Close();
    // fchmod ignores the umask: 0755 stays 0755 even under umask 077.
    if (fchmod(m_fd, mode_t(m_permissions)) != 0)
        return errno;
    if (m_writeThrough) {
        if (const int error = YPlatformWriteThrough(m_fd))
            return error;
    }
    const int error = m_folder.Rename(m_temporary, m_folder, m_name);
    // Set before the folder is synced: if that sync fails, Commit returns an error although the
    // new file is already in place, so a nonzero result does not prove that the old file is still
    // there.
    m_committed = error == 0;
    // Renamed, the file is the path's whatever happens next; the folder's entry reaches the disk.
    if (error == 0 && m_writeThrough)
        return YPlatformWriteThrough(m_folder.Descriptor());
    return error;
}
