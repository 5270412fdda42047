/*
 * Carries out file operations with Linux calls and hands back errno values. Path functions
 * generally translate their path with YPlatformNativePath, which looks up one drive table that
 * threads share under its lock, and pass the result to the system. Functions taking a descriptor
 * act on the open file instead, whatever its name leads to by then. The careful readers combine
 * both: they open by path, check the type by descriptor and only then read.
 * YPlatformDirectoryReader keeps its translated path from Open for use in Next.
 */
#include "platform/YPlatformFiles.h"

#include "platform/YPlatformRandom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DriveMap {
    std::mutex lock;
    std::map<char, std::string> folders;  // upper-case letter -> folder ("" = no medium)
};

// Built on first use, so code running before main can already map or translate a path.
DriveMap& Drives()
{
    static DriveMap drives;
    return drives;
}

// Looks at the first two characters only: "t:\x" gives 'T', "/t:" gives 0, which callers take as
// no drive.
char DriveLetter(const std::string& path)
{
    if (path.size() < 2 || path[1] != ':')
        return 0;
    char c = path[0];
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    return (c >= 'A' && c <= 'Z') ? c : 0;
}

// Must wrap the call directly, while errno still belongs to it; temporary path strings in the same
// return expression are destroyed only afterwards.
int Result(int rc) { return rc == 0 ? 0 : errno; }

} // namespace

YPlatformFileKind YPlatformFileKindOfMode(uint32_t mode)
{
    if (S_ISREG(mode))
        return YPlatformFileKind::File;
    if (S_ISDIR(mode))
        return YPlatformFileKind::Directory;
    if (S_ISLNK(mode))
        return YPlatformFileKind::Link;
    return YPlatformFileKind::Other;
}

std::string YPlatformNativePath(const std::string& path)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // With T mapped to /tmp/x, "t:\a" is "t:/a" by now and gives "/tmp/x/a"; "T:a" gives the same,
    // since the missing '/' is put in, and "T:" gives "/tmp/x".
    if (char letter = DriveLetter(native)) {
        DriveMap& drives = Drives();
        std::lock_guard guard(drives.lock);
        auto it = drives.folders.find(letter);
        if (it != drives.folders.end()) {
            if (it->second.empty())
                return std::string();
            std::string mapped = it->second;
            if (native.size() > 2 && native[2] != '/')
                mapped += '/';
            mapped.append(native, 2, std::string::npos);
            return mapped;
        }
    }
    return native;
}

std::vector<std::string> YPlatformLogicalDrives()
{
    std::vector<std::string> roots{"/"};
    DriveMap& drives = Drives();
    std::lock_guard guard(drives.lock);
    for (const auto& [letter, folder] : drives.folders)
        roots.push_back(std::string{letter, ':', '/'});
    return roots;
}

void YPlatformMapDrive(char letter, const std::string& folder)
{
    letter = DriveLetter(std::string{letter, ':'});
    if (!letter)
        return;
    DriveMap& drives = Drives();
    std::lock_guard guard(drives.lock);
    drives.folders[letter] = folder;
}

void YPlatformUnmapDrive(char letter)
{
    // Anything but a letter becomes 0, a key YPlatformMapDrive never stores, so nothing is erased.
    letter = DriveLetter(std::string{letter, ':'});
    DriveMap& drives = Drives();
    std::lock_guard guard(drives.lock);
    drives.folders.erase(letter);
}

bool YPlatformVolumeExists(const std::string& path)
{
    char letter = DriveLetter(path);
    if (!letter)
        return true;
    std::string folder;
    {
        // The folder is copied out so that stat runs without the lock: a slow disk does not hold
        // up path translation in other threads.
        DriveMap& drives = Drives();
        std::lock_guard guard(drives.lock);
        auto it = drives.folders.find(letter);
        if (it == drives.folders.end() || it->second.empty())
            return false;
        folder = it->second;
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int YPlatformGetStatus(const std::string& path, bool followLinks, YPlatformFileStatus& status)
{
    std::string native = YPlatformNativePath(path);
    struct stat info {};
    int rc = followLinks ? stat(native.c_str(), &info) : lstat(native.c_str(), &info);
    if (rc != 0)
        return errno;
    // Filled in only on success; after a failure status keeps what the caller had in it.
    status.kind = YPlatformFileKindOfMode(info.st_mode);
    status.permissions = uint32_t(info.st_mode & 07777);
    status.device = uint64_t(info.st_dev);
    status.inode = uint64_t(info.st_ino);
    return 0;
}

int YPlatformSetPermissions(const std::string& path, uint32_t permissions)
{
    return Result(chmod(YPlatformNativePath(path).c_str(), mode_t(permissions & 07777)));
}

bool YPlatformIsProgram(int fd, bool* script)
{
    // pread leaves the descriptor's position alone, so the caller can go on where it was. A failed
    // read counts as no program.
    char start[4] = {};
    ssize_t got;
    do {
        got = pread(fd, start, sizeof start, 0);
    } while (got < 0 && errno == EINTR);
    const bool shebang = got >= 2 && start[0] == '#' && start[1] == '!';
    if (script)
        *script = shebang;
    return shebang
           || (got >= 4 && start[0] == '\x7f' && start[1] == 'E' && start[2] == 'L' && start[3] == 'F');
}

int YPlatformMarkProgramExecutable(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode) || !YPlatformIsProgram(fd))
        return 0;
    // Each read bit shifted down by two is the execute bit of the same class: 0644 gives 0444 >> 2
    // = 0111 and so 0755, while 0640 gives 0750.
    const mode_t mode = info.st_mode & 07777;
    return fchmod(fd, mode | ((mode & 0444) >> 2)) == 0 ? 0 : errno;
}

int YPlatformWriteThrough(int fd)
{
    while (fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The 0644 comes first because the execute bits are derived from the read bits then in place. fd
// must be open for reading too, or the program test cannot see the start and a program stays 0644.
int YPlatformSetInstalledFileMode(int fd)
{
    if (fchmod(fd, 0644) != 0)
        return errno;
    return YPlatformMarkProgramExecutable(fd);
}

int YPlatformMarkProgramExecutable(const std::string& path)
{
    const int file = open(YPlatformNativePath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return errno;
    const int error = YPlatformMarkProgramExecutable(file);
    close(file);
    return error;
}

std::string YPlatformGetCurrentDirectory()
{
    std::string buffer(256, '\0');
    // getcwd reports ERANGE for a buffer too small, so it doubles from 256 bytes; another error,
    // or ERANGE with more than 1 MiB, gives the empty string.
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

int YPlatformSetCurrentDirectory(const std::string& path)
{
    return Result(chdir(YPlatformNativePath(path).c_str()));
}

int YPlatformCreateDirectory(const std::string& path)
{
    return Result(mkdir(YPlatformNativePath(path).c_str(), YPlatformNewFolderMode(0755)));
}

uint32_t YPlatformUmask()
{
    // umask(2) can only be read by setting it, which races with every other thread's creations.
    std::FILE* status = std::fopen("/proc/self/status", "re");
    // sscanf changes mask only when a line matches, so 022 stands when the file cannot be opened
    // or has no such line.
    unsigned mask = 022;
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return uint32_t(mask & 0777);
}

uint32_t YPlatformUserFileMode(uint32_t permissions)
{
    // 0666 with umask 002 is 0664 after the umask and 0644 after the last term; with umask 077 it
    // is 0600.
    return permissions & 07777 & ~YPlatformUmask() & ~uint32_t(022);
}

int YPlatformCreateFile(const std::string& path, int& fd, bool& created)
{
    const std::string native = YPlatformNativePath(path);
    created = false;
    // Made exclusively, or else opened as it is: never made with a wider mode in between.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fd = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kYPlatformNewFileMode);
        if (fd >= 0) {
            created = true;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
        fd = open(native.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
        if (fd >= 0)
            return 0;
        // ENOENT means the name the exclusive try found taken no longer leads to a file, so both
        // tries are made again, up to the loop's limit.
        if (errno != ENOENT)
            return errno;
    }
    return EEXIST;
}

int YPlatformRemoveDirectory(const std::string& path)
{
    return Result(rmdir(YPlatformNativePath(path).c_str()));
}

int YPlatformDeleteFile(const std::string& path)
{
    return Result(unlink(YPlatformNativePath(path).c_str()));
}

int YPlatformRename(const std::string& oldPath, const std::string& newPath)
{
    std::string from = YPlatformNativePath(oldPath), to = YPlatformNativePath(newPath);
    // With the flag the kernel tests and renames in one step, so a target appearing at the last
    // moment is not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace flag: test first (not atomic, but the best it allows).
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return Result(rename(from.c_str(), to.c_str()));
}

int YPlatformReplaceFile(const std::string& oldPath, const std::string& newPath)
{
    return Result(rename(YPlatformNativePath(oldPath).c_str(), YPlatformNativePath(newPath).c_str()));
}

int YPlatformWriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked: when 4 of 10 are taken, the next round starts at
        // the fifth with 6 left.
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        size -= size_t(n);
    }
    return 0;
}

int YPlatformCheckCreatable(const std::string& path)
{
    std::string folder = YPlatformNativePath(path);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Climbs until something exists: for /a/b/c with only /a there, /a/b/c and /a/b give ENOENT
    // and /a is judged. A bare name that does not exist leads to ".", the current directory.
    for (;;) {
        struct stat info {};
        if (stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
            // Making an entry needs both write and search permission on the folder. access judges
            // by the real user and group ids, not the effective ones.
            return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
        }
        if (errno != ENOENT)
            return errno;
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos)
            folder = ".";
        else
            folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

int YPlatformProbeFolderUnnamed(const std::string& path)
{
    const int fd = open(YPlatformNativePath(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A kernel without unnamed files takes the flag for a folder opened to write.
        return errno == EISDIR ? EOPNOTSUPP : errno;
    }
    // As a folder made there would: a full disk refuses the byte.
    const int error = YPlatformWriteAll(fd, "", 1);
    close(fd);
    return error;
}

namespace {

// The folder part of a path ("." for a bare name).
std::string YPlatformFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The canonical path, empty when it cannot be resolved.
std::string YPlatformRealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

} // namespace

int YPlatformReadUserFile(const std::string& path, int64_t limit, std::string& bytes)
{
    bytes.clear();
    const std::string native = YPlatformNativePath(path);
    // O_NOFOLLOW turns a link at the last name into ELOOP, handled below; O_NONBLOCK lets the open
    // of a pipe without a writer return at once, so that YPlatformReadOpenFile can refuse it by
    // its type.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(native.c_str(), flags);
    if (fd < 0 && errno == ELOOP) {
        // A link: followed only to a file of the same folder.
        const std::string target = YPlatformRealPath(native);
        // Both sides are resolved, so links higher up do not make equal folders look different. If
        // /s/a links to b, both folders are /s and the file is read; if it links to ../x, the
        // target's folder is / and the result is ELOOP.
        const std::string folder = YPlatformRealPath(YPlatformFolderOf(native));
        if (target.empty() || folder.empty() || YPlatformFolderOf(target) != folder)
            return ELOOP;
        // O_NOFOLLOW applies again: a target that has become a link since it was resolved fails
        // here.
        fd = open(target.c_str(), flags);
    }
    if (fd < 0)
        return errno;
    const int error = YPlatformReadOpenFile(fd, limit, bytes);
    close(fd);
    return error;
}

YPlatformHeldFile::~YPlatformHeldFile()
{
    if (fd >= 0)
        close(fd);
}

// Reads on from the descriptor's current position, so it must be at the start for the whole file
// to arrive.
int YPlatformReadOpenFile(int fd, int64_t limit, std::string& bytes)
{
    bytes.clear();
    struct stat info {};
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    else if (info.st_size > limit)
        error = EFBIG;
    char buffer[8192];
    while (error == 0) {
        // Never more than one byte past the limit: enough to tell that the file is too large.
        const int64_t room = limit + 1 - int64_t(bytes.size());
        // With limit 10 the first read asks for 11 bytes. If it gets 10, the next asks for 1:
        // getting 0 means the file fits, getting 1 means EFBIG. room never falls below 1, so a
        // result of 0 is the end of the file.
        const ssize_t n = read(fd, buffer, size_t(std::min<int64_t>(room, sizeof buffer)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        // The file may grow while it is read: the limit holds for what is read.
        if (int64_t(bytes.size()) + n > limit) {
            error = EFBIG;
            break;
        }
        bytes.append(buffer, size_t(n));
    }
    if (error != 0)
        bytes.clear();
    return error;
}

namespace {

// Without /proc: the path again, never waiting, and only while it leads to the file looked at
// (-1 with errno set otherwise).
int OpenSameFile(const std::string& path, const struct stat& info)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The caller still holds its O_PATH descriptor, so the inode number cannot have passed to
    // another file. O_NONBLOCK served the open alone and is cleared before the descriptor is
    // handed out.
    struct stat opened {};
    if (fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino
        && fcntl(fd, F_SETFL, O_RDONLY) == 0)
        return fd;
    close(fd);
    errno = EINVAL;
    return -1;
}

} // namespace

int YPlatformOpenRegularFile(const std::string& path, int& fd)
{
    fd = -1;
    const std::string native = YPlatformNativePath(path);
    // Opened through the process's descriptor of what was looked at.
    const int place = open(native.c_str(), O_PATH | O_CLOEXEC);
    if (place < 0)
        return errno;
    struct stat info {};
    int error = 0;
    if (fstat(place, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else {
        // O_PATH located the file without opening it, so no pipe waited and no device was touched.
        // This open reaches the same inode even if the name has changed since, and checks read
        // permission.
        fd = open(("/proc/self/fd/" + std::to_string(place)).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            fd = OpenSameFile(native, info);
        if (fd < 0)
            error = errno;
    }
    // Closed only now: its number is part of the /proc path, and it keeps the inode in existence
    // for OpenSameFile.
    close(place);
    return error;
}

// This is a fresh open, so read permission is checked anew and even a write-only descriptor can
// yield a readable copy.
int YPlatformReopenForReading(int fd, int& copy)
{
    // The process's link to the descriptor reaches the file whatever became of its name.
    copy = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    return copy < 0 ? errno : 0;
}

YPlatformDirectoryReader::~YPlatformDirectoryReader() { Close(); }

// An earlier directory is closed first, so a reader can be reused. With a relative path the
// current directory must stay the same while entries are read, because Next may build paths from
// m_path.
int YPlatformDirectoryReader::Open(const std::string& path)
{
    Close();
    m_path = YPlatformNativePath(path);
    DIR* dir = opendir(m_path.c_str());
    if (!dir)
        return errno;
    m_dir = dir;
    return 0;
}

// Clearing m_dir lets Next close at the end and the destructor call this again without a second
// closedir.
void YPlatformDirectoryReader::Close() noexcept
{
    if (m_dir)
        closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
}

bool YPlatformDirectoryReader::Next(std::string& name, YPlatformFileKind& kind)
{
    if (!m_dir)
        return false;
    errno = 0;
    dirent* entry = readdir(static_cast<DIR*>(m_dir));
    if (!entry) {
        Close();
        return false;
    }
    name = entry->d_name;
    switch (entry->d_type) {
    case DT_REG: kind = YPlatformFileKind::File; break;
    case DT_DIR: kind = YPlatformFileKind::Directory; break;
    case DT_LNK: kind = YPlatformFileKind::Link; break;
    case DT_UNKNOWN: {
        // Some file systems do not say: ask, without following a link.
        struct stat info {};
        std::string full = m_path.empty() || m_path.back() == '/' ? m_path + name
                                                                  : m_path + "/" + name;
        // An entry removed since readdir returned it is still reported, as Other.
        kind = lstat(full.c_str(), &info) == 0 ? YPlatformFileKindOfMode(info.st_mode) : YPlatformFileKind::Other;
        break;
    }
    default: kind = YPlatformFileKind::Other; break;
    }
    return true;
}

// Acts on the descriptor beneath the stream, whose position does not move; a greater length adds
// zero bytes. A negative length gives false before ftruncate is reached.
bool YPlatformTruncateFile(std::FILE* file, int64_t length)
{
    int descriptor = fileno(file);
    return descriptor >= 0 && length >= 0 && ftruncate(descriptor, off_t(length)) == 0;
}
