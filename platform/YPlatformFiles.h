#pragma once
// The file system as the framework sees it: paths in its own form (UTF-8, '/' or '\', optional
// drive letters) mapped onto Linux paths, file status, directory reading and the changes the
// file operations make. Every function that can fail returns 0 or an errno value.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The Linux path of a framework path. '\' becomes '/' (Linux would take it as part of a name). A
// letter and ':' at the start names a drive: a mapped drive's folder replaces them, a drive mapped
// without a medium gives the empty path (which every call refuses), an unmapped letter stays as
// written.
std::string YPlatformNativePath(const std::string& path);

// Drives: "/" always, plus the letters tests map ("T:" onto a folder, or onto nothing to act as a
// drive without a medium). The roots in order: "/", then "A:/" to "Z:/" for the mapped letters.
std::vector<std::string> YPlatformLogicalDrives();
// An empty folder maps a drive without a medium.
void YPlatformMapDrive(char letter, const std::string& folder);
void YPlatformUnmapDrive(char letter);
// Whether the volume of path answers: true for "/" and relative paths, for a drive letter when it
// is mapped onto an existing folder.
bool YPlatformVolumeExists(const std::string& path);

enum class YPlatformFileKind { File, Directory, Link, Other };
// The kind of a file from its stat mode (st_mode).
YPlatformFileKind YPlatformFileKindOfMode(uint32_t mode);

struct YPlatformFileStatus {
    YPlatformFileKind kind = YPlatformFileKind::Other;
    uint32_t permissions = 0;  // the mode's permission bits (07777)
    uint64_t device = 0;
    uint64_t inode = 0;
};

// stat (followLinks) or lstat of the path; a link is reported as Link only without following.
int YPlatformGetStatus(const std::string& path, bool followLinks, YPlatformFileStatus& status);
int YPlatformSetPermissions(const std::string& path, uint32_t permissions);
// A regular file that is a program (an ELF header or a "#!" line at its start) may be executed by
// whoever may read it; any other file is left as it is. Links are not followed.
int YPlatformMarkProgramExecutable(const std::string& path);
// The same for an open file.
int YPlatformMarkProgramExecutable(int fd);
// Writes what the file or folder open at fd holds (a folder: its entries) through to the disk: 0
// or an errno value.
int YPlatformWriteThrough(int fd);
// Every file the programs make is created readable and writable by its owner alone, whatever the
// umask, and gets its final mode by its descriptor once it is complete: nobody else can open it
// while it is written and keep a descriptor to write through once it has its name.
inline constexpr uint32_t kYPlatformNewFileMode = 0600;
// A folder is made with permissions less group and other write (the umask applies on top).
inline constexpr uint32_t YPlatformNewFolderMode(uint32_t permissions)
{
    return permissions & 07755;
}
// The process's umask, read without changing it (022 where the system does not tell).
uint32_t YPlatformUmask();
// The final mode of a finished file the user keeps: permissions less the umask, and never
// writable by group or others.
uint32_t YPlatformUserFileMode(uint32_t permissions = 0666);
// Creates path for reading and writing (emptied when it exists; a link at its name is followed,
// as the user named it). created says whether this call made it: a made file is kNewFileMode
// until the caller gives it its final mode.
int YPlatformCreateFile(const std::string& path, int& fd, bool& created);
// The modes of what an installation writes, whatever the umask and the mode an earlier file had:
// 0644, and 0755 for a program (as YPlatformMarkProgramExecutable tells them).
int YPlatformSetInstalledFileMode(int fd);
// Whether an open file starts as a program: an ELF header, or a "#!" line (script set then).
bool YPlatformIsProgram(int fd, bool* script = nullptr);

// The process's current directory ('/'-separated, as the system gives it); empty on failure.
std::string YPlatformGetCurrentDirectory();
int YPlatformSetCurrentDirectory(const std::string& path);

int YPlatformCreateDirectory(const std::string& path);
int YPlatformRemoveDirectory(const std::string& path);
// Removes a file or a link (never what a link points at); a directory gives EISDIR.
int YPlatformDeleteFile(const std::string& path);
// Renames; an existing target is never replaced (EEXIST), as the framework's callers expect.
int YPlatformRename(const std::string& oldPath, const std::string& newPath);
// Renames over an existing target in one step: a reader finds the old file or the new one, never
// neither. For replacing a file with a completely written temporary beside it.
int YPlatformReplaceFile(const std::string& oldPath, const std::string& newPath);
// Writes all of data to fd, again after an interrupted write: 0 or the errno value of the failure.
int YPlatformWriteAll(int fd, const void* data, size_t size);
// 0 when a folder could be created at path, or path is a folder files can be created in: the
// nearest existing folder on its way is writable. ENOTDIR when a file stands on the way,
// EACCES or EROFS when writing is refused.
int YPlatformCheckCreatable(const std::string& path);
// 0 when a file can be made in the folder at path and take a byte, tried with a file that is
// never given a name there (nothing appears in the folder, which another process may be removing
// meanwhile); the system's reason otherwise. EOPNOTSUPP where the folder's file system has no
// unnamed files.
int YPlatformProbeFolderUnnamed(const std::string& path);

// Reads a small file a user keeps (saved states, presets, settings) into bytes: only a regular
// file, reached through a link only when the link leads to a file in the same folder, opened
// without blocking (a pipe or device is refused before anything waits on it), and never more than
// limit bytes (limit + 1 are read at most). 0, or ENOENT, ELOOP (a link leading out), EINVAL (not
// a regular file), EFBIG (above limit) or the system's error.
int YPlatformReadUserFile(const std::string& path, int64_t limit, std::string& bytes);
// The whole of an open file, which must be a regular file of at most limit bytes (limit + 1 are
// read at most, so a file growing meanwhile is caught); the descriptor stays open. 0, or EINVAL
// (not a regular file), EFBIG (above limit) or the system's error; bytes is empty on failure.
int YPlatformReadOpenFile(int fd, int64_t limit, std::string& bytes);
// An open file descriptor (fd, -1 for none), closed with its holder.
struct YPlatformHeldFile {
    int fd = -1;
    YPlatformHeldFile() = default;
    YPlatformHeldFile(const YPlatformHeldFile&) = delete;
    YPlatformHeldFile& operator=(const YPlatformHeldFile&) = delete;
    ~YPlatformHeldFile();
};
// Opens the regular file path leads to for reading: what it leads to is looked at before it is
// opened (a pipe or a device is never opened), then that same file is opened. 0 with the
// descriptor in fd, EINVAL for anything but a regular file, or the system's error.
int YPlatformOpenRegularFile(const std::string& path, int& fd);
// Opens the file open at fd once more, for reading, with a position of its own (a duplicate would
// share one); its name may be gone. 0 with the descriptor in copy, or the system's error.
int YPlatformReopenForReading(int fd, int& copy);

// Reads one directory's entries, "." and ".." included, in the system's order.
class YPlatformDirectoryReader {
public:
    YPlatformDirectoryReader() = default;
    ~YPlatformDirectoryReader();
    YPlatformDirectoryReader(const YPlatformDirectoryReader&) = delete;
    YPlatformDirectoryReader& operator=(const YPlatformDirectoryReader&) = delete;

    int Open(const std::string& path);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_dir != nullptr; }
    // The next entry and its kind (a link is a Link, whatever it points at); false at the end, and
    // the reader is closed then.
    bool Next(std::string& name, YPlatformFileKind& kind);

private:
    void* m_dir = nullptr;  // DIR*
    std::string m_path;     // the Linux path, for entries whose kind must be asked
};

// Sets the length of the file behind an open stdio stream (flushed first by the caller) to length
// bytes; false when the system refuses.
bool YPlatformTruncateFile(std::FILE* file, int64_t length);
