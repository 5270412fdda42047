#include "platform/YPlatformRegistry.h"

#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformFiles.h"
#include "platform/YPlatformSafeWalk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

struct YPlatformRegistryKey {
    bool predefined = false;
    std::string hive;                  // the hive's folder, fixed when the key was opened
    std::vector<std::string> folders;  // the folder of each level below the hive, as stored
    std::vector<std::string> names;    // the same levels as key names
};

namespace {

constexpr const char* kValuesFile = ".values";
// A values file is a few lines; anything far larger is not one of ours.
constexpr off_t kMaxValuesFileSize = 1 << 20;
// The keys every system holds, in lower case.
constexpr const char* kSystemKeys[] = {"software\\microsoft\\windows\\currentversion\\uninstall"};

YPlatformRegistryKey g_localMachine{true, {}, {}, {}};
std::atomic<bool> g_denyWrites{false};
// Serialises the read-modify-write of values files and the deletion of keys within the process.
std::mutex g_storeLock;

struct NamedValue {
    std::string name;
    YPlatformRegistryValue value;
};

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

std::string HiveFolder()
{
    const char* root = std::getenv("Y_SYSTEM_ROOT");
    std::string folder = root ? root : "";
    // The store is reached from the top: a relative root is taken from the current directory.
    if (!folder.empty() && folder[0] != '/')
        folder = YPlatformGetCurrentDirectory() + "/" + folder;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/var/lib/ysetup/registry/HKEY_LOCAL_MACHINE";
}

// A key name as a folder name: '/' and zeros cannot stand in one, and a leading '.' would make "."
// and ".." or clash with the store's own hidden files.
std::string EncodeName(const std::string& name)
{
    std::string folder;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '%')
            folder += "%25";
        else if (c == '/')
            folder += "%2F";
        else if (c == '\0')
            folder += "%00";
        else if (c == '.' && i == 0)
            folder += "%2E";
        else
            folder += c;
    }
    return folder;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string DecodeName(const std::string& folder)
{
    std::string name;
    for (size_t i = 0; i < folder.size(); ++i) {
        int high, low;
        if (folder[i] == '%' && i + 2 < folder.size() && (high = HexDigit(folder[i + 1])) >= 0 &&
            (low = HexDigit(folder[i + 2])) >= 0) {
            name += char(high * 16 + low);
            i += 2;
        } else {
            name += folder[i];
        }
    }
    return name;
}

// Whether the first count names of the key lead to or are one of the system's keys.
bool IsSystemKey(const std::vector<std::string>& names, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        if (i != 0)
            path += '\\';
        for (char c : names[i])
            path += Fold(c);
    }
    for (const char* system : kSystemKeys) {
        std::string known = system;
        if (known == path || (known.size() > path.size() && known.compare(0, path.size(), path) == 0 &&
                              known[path.size()] == '\\'))
            return true;
    }
    return false;
}

// The folder of the key called name inside folder (links are not keys). 0, or ENOENT.
int FindKeyFolder(const YPlatformDirectory& folder, const std::string& name, std::string& found)
{
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (int error = folder.List(entries))
        return error;
    for (const auto& [entryName, kind] : entries) {
        if (entryName[0] == '.' || kind != YPlatformFileKind::Directory ||
            !SameName(DecodeName(entryName), name))
            continue;
        found = entryName;
        return 0;
    }
    return ENOENT;
}

// The store is the machine's: its folders are 0755 whatever the umask of the process that makes
// them (a narrower umask is widened on the folder just made, by its descriptor).
constexpr mode_t kStoreFolderMode = 0755;

int WidenStoreFolder(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return errno;
    if ((info.st_mode & 07777) != kStoreFolderMode && fchmod(fd, kStoreFolderMode) != 0)
        return errno;
    return 0;
}

// A key's folder inside parent: EEXIST when something stands at the name.
int MakeKeyFolder(const YPlatformDirectory& parent, const std::string& name)
{
    if (int error = parent.MakeDirectory(name, kStoreFolderMode))
        return error;
    YPlatformDirectory made;
    if (int error = parent.OpenChild(name, made))
        return error;
    return WidenStoreFolder(made.Descriptor());
}

// What stood in the way of this thread's last store operation that ended with EPERM.
thread_local YPlatformRegistryObstacle t_obstacle;

int StoreObstacle(const std::string& path, bool folder, YPlatformUnsafeReason reason,
                  bool inStore = true)
{
    t_obstacle.path = path;
    t_obstacle.folder = folder;
    t_obstacle.reason = reason;
    t_obstacle.inStore = inStore;
    return EPERM;
}

// The path of the key's folder of its first count levels.
std::string KeyFolderPath(const YPlatformRegistryKey& key, size_t count)
{
    std::string path = key.hive;
    for (size_t i = 0; i < count; ++i)
        path += "/" + key.folders[i];
    return path;
}

// The store's own folders ("ysetup" and everything below it, where the hive lies) may be narrowed
// where an earlier build left them open to others; the folders of the system above are judged
// only.
bool IsStoreFolder(const std::string& hive, const std::string& level)
{
    std::string top = hive;
    for (int up = 0; up < 2 && top.rfind('/') != std::string::npos; ++up)
        top = top.substr(0, top.rfind('/'));
    return level == top || (level.size() > top.size() && level.compare(0, top.size(), top) == 0
                            && level[top.size()] == '/');
}

// Opens the hive by the safe walk from the top, with make the missing levels made (0755): no other
// user can lead the store elsewhere or put keys of theirs into it. EPERM names the level.
int OpenHive(const std::string& hive, bool make, YPlatformDirectory& folder)
{
    YPlatformSafeWalk walk;
    walk.narrow = [&hive](const std::string& level) { return IsStoreFolder(hive, level); };
    walk.make = [](const YPlatformDirectory& parent, const std::string& name, const std::string&) {
        return MakeKeyFolder(parent, name);
    };
    const int error = YPlatformOpenSafeFolder(hive, make, folder, walk);
    return YPlatformSafeWalkRefused(error, walk)
               ? StoreObstacle(walk.level, true, walk.reason, IsStoreFolder(hive, walk.level))
               : error;
}

// A key's folder just opened: one of another user's is refused (EPERM), one of the user's that an
// earlier build left open to others narrowed.
int JudgeKeyFolder(const YPlatformDirectory& folder, const std::string& path)
{
    YPlatformSafeWalk walk;
    walk.narrow = [](const std::string&) { return true; };
    const int error = YPlatformJudgeLevel(folder, path, walk);
    return YPlatformSafeWalkRefused(error, walk) ? StoreObstacle(path, true, walk.reason) : error;
}

// Opens the key's folder, the hive as OpenHive opens it, then level by level and never through a
// link. With make, the folders that do not exist yet are made: the hive and the system keys; a
// missing folder of any other key means it was deleted since it was opened (ENOENT).
int OpenKeyFolder(const YPlatformRegistryKey& key, size_t levels, bool make,
                  YPlatformDirectory& folder)
{
    int error = OpenHive(key.hive, make, folder);
    for (size_t i = 0; error == 0 && i < levels; ++i) {
        YPlatformDirectory next;
        error = folder.OpenChild(key.folders[i], next);
        if (error == ENOENT && make && IsSystemKey(key.names, i + 1)) {
            error = MakeKeyFolder(folder, key.folders[i]);
            if (error == 0 || error == EEXIST)
                error = folder.OpenChild(key.folders[i], next);
        }
        // A link or a file where a key's folder was: not a key.
        if (error == ELOOP || error == ENOTDIR)
            error = ENOENT;
        if (error == 0)
            error = JudgeKeyFolder(next, KeyFolderPath(key, i + 1));
        folder = std::move(next);
    }
    if (error != 0)
        folder.Close();
    return error;
}

int SplitPath(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    if (path.empty())
        return 0;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name.empty())
            return EINVAL;
        names.push_back(name);
        if (end == std::string::npos)
            return 0;
        start = end + 1;
    }
}

// ---------------------------------------------------------------- the values file

// Lines "type<TAB>name<TAB>data": names and texts with '\\', tab, line ends and zeros escaped.
std::string Escape(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\0': escaped += "\\0"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

bool Unescape(const std::string& text, std::string& plain)
{
    plain.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': plain += '\\'; break;
        case 't': plain += '\t'; break;
        case 'n': plain += '\n'; break;
        case 'r': plain += '\r'; break;
        case '0': plain += '\0'; break;
        default: return false;
        }
    }
    return true;
}

struct TypeName {
    uint32_t type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {Y_REG_SZ, "REG_SZ"},       {Y_REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {Y_REG_MULTI_SZ, "REG_MULTI_SZ"},
    {Y_REG_DWORD, "REG_DWORD"}, {Y_REG_QWORD, "REG_QWORD"},
};

bool IsNumberType(uint32_t type) { return type == Y_REG_DWORD || type == Y_REG_QWORD; }

// A decimal number of at most max; no sign, no blanks.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& number)
{
    if (text.empty() || text.size() > 20)
        return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        uint64_t digit = uint64_t(c - '0');
        if (number > (max - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    return true;
}

// Other types are written with their number.
std::string FormatType(uint32_t type)
{
    for (const TypeName& known : kTypeNames) {
        if (known.type == type)
            return known.name;
    }
    return std::to_string(type);
}

bool ParseType(const std::string& text, uint32_t& type)
{
    for (const TypeName& known : kTypeNames) {
        if (text == known.name) {
            type = known.type;
            return true;
        }
    }
    uint64_t number = 0;
    if (!ParseNumber(text, 0xFFFFFFFFu, number))
        return false;
    type = uint32_t(number);
    return !IsNumberType(type);
}

bool ParseLine(const std::string& line, NamedValue& entry)
{
    size_t first = line.find('\t');
    size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos)
        return false;
    std::string data;
    if (!ParseType(line.substr(0, first), entry.value.type) ||
        !Unescape(line.substr(first + 1, second - first - 1), entry.name) ||
        !Unescape(line.substr(second + 1), data))
        return false;
    if (entry.value.type == Y_REG_DWORD)
        return ParseNumber(data, 0xFFFFFFFFu, entry.value.number);
    if (entry.value.type == Y_REG_QWORD)
        return ParseNumber(data, UINT64_MAX, entry.value.number);
    entry.value.text = data;
    return true;
}

std::string FormatLine(const NamedValue& entry)
{
    const YPlatformRegistryValue& value = entry.value;
    std::string data = IsNumberType(value.type) ? std::to_string(value.number) : value.text;
    return FormatType(value.type) + "\t" + Escape(entry.name) + "\t" + Escape(data) + "\n";
}

// The values of the key folder (at path); none when it has no values file (or no folder yet).
int LoadValues(const YPlatformDirectory& folder, const std::string& path,
               std::vector<NamedValue>& values)
{
    values.clear();
    if (!folder.IsOpen())
        return 0;
    int fd = -1;
    // Only a file the store wrote: one of another user's, or one others may write, is not.
    YPlatformUnsafeFile why = YPlatformUnsafeFile::None;
    int error = YPlatformOpenSafeFile(folder, kValuesFile, fd, why);
    if (error == EPERM)
        return StoreObstacle(path + "/" + kValuesFile, false, YPlatformUnsafeReason::None);
    if (error != 0)
        return error == ENOENT ? 0 : error;
    std::string bytes;
    // Too large, or not a regular file: not a values file this store wrote.
    error = YPlatformReadOpenFile(fd, kMaxValuesFileSize, bytes);
    if (error == EFBIG)
        error = EINVAL;
    close(fd);
    if (error)
        return error;

    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            return EINVAL;  // a file cut short
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        NamedValue entry;
        if (!ParseLine(line, entry))
            return EINVAL;
        values.push_back(std::move(entry));
    }
    return 0;
}

// Whether name is a temporary of the values file that a writer killed before its rename left:
// of the form CreateTemporary gives it, naming a process that no longer runs.
bool IsLeftValuesTemporary(const std::string& name)
{
    int pid = 0;
    if (!YPlatformDirectory::IsTemporaryOf(name, kValuesFile, &pid))
        return false;
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int SaveValues(const YPlatformDirectory& folder, const std::vector<NamedValue>& values)
{
    // What writers killed before their rename left goes first: nothing else finds it.
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (folder.List(entries) == 0)
        for (const auto& [name, kind] : entries)
            if (kind == YPlatformFileKind::File && IsLeftValuesTemporary(name))
                folder.DeleteFile(name);
    std::string bytes;
    for (const NamedValue& entry : values)
        bytes += FormatLine(entry);
    std::string temporary;
    int fd = -1;
    int error = folder.CreateTemporary(kValuesFile, fd, temporary);
    if (error)
        return error;
    error = YPlatformWriteAll(fd, bytes.data(), bytes.size());
    if (!error && fchmod(fd, 0644) != 0)
        error = errno;
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error)
        error = folder.Rename(temporary, folder, kValuesFile);
    if (error)
        folder.DeleteFile(temporary);
    return error;
}

// The folders of the system keys of key's first levels that hold neither values nor keys now,
// deepest first, then the store's own folders when nothing is left in them. A system key exists
// whether its folder does or not, so a reader sees no change; a key of anyone else stays, empty or
// not. Each folder is removed from the descriptor of the level above: only an empty folder goes,
// never a link. A level already gone (a process killed while removing them) leaves the next one
// up to look at.
void RemoveEmptyStoreFolders(const YPlatformRegistryKey& key, size_t levels)
{
    for (size_t count = levels; count > 0; --count) {
        if (!IsSystemKey(key.names, count))
            return;
        YPlatformDirectory parent;
        int error = OpenKeyFolder(key, count - 1, false, parent);
        if (error == 0)
            error = parent.RemoveDirectory(key.folders[count - 1]);
        if (error != 0 && error != ENOENT)
            return;
    }
    // The hive, "registry" and "ysetup": made by the store, gone with its last key (rmdir takes
    // an empty folder only, and no link).
    std::string folder = key.hive;
    for (int level = 0; level < 3; ++level) {
        if (rmdir(folder.c_str()) != 0 && errno != ENOENT)
            return;
        folder = folder.substr(0, folder.rfind('/'));
    }
}

// Whether the open file is a lock no other user can hold: flock needs only a descriptor, which
// read access gives, so a lock is a regular file of the effective user's, with one name, that
// nobody else may open.
bool IsPrivateLockFile(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid()
           && (info.st_mode & 077) == 0;
}

bool IsPrivateLockFile(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && IsPrivateLockFile(info);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A key being deleted is first moved aside to a folder of this prefix below its parent. Its
// deleting process holds the lock file kDeletingLock in the key's folder from before the move
// until the folder is gone, and removes the file last: a folder moved aside without a held lock
// is what a process killed on its way left.
constexpr const char* kDeletedPrefix = ".deleted.";
constexpr const char* kDeletingLock = ".deleting";

// Opens the deletion lock in a key's folder, made when missing. Anything else at its name (another
// user's file, a link, a file others may open) is no lock of the store's: it goes, as the whole
// key is about to, and the lock is made anew.
int OpenDeletingLock(const YPlatformDirectory& folder, YPlatformHeldFile& lock)
{
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0;; ++attempt) {
        lock.fd = openat(folder.Descriptor(), kDeletingLock, flags, kYPlatformNewFileMode);
        if (lock.fd >= 0 && IsPrivateLockFile(lock.fd))
            return 0;
        const int error = lock.fd >= 0 ? EPERM : errno;
        if (lock.fd >= 0)
            close(lock.fd);
        lock.fd = -1;
        if (attempt > 0 || (error != EPERM && error != ELOOP && error != EISDIR))
            return error;
        std::string failed;
        bool failedDirectory = false;
        const int removed = folder.DeleteTree(kDeletingLock, false, failed, failedDirectory);
        if (removed != 0 && removed != ENOENT)
            return removed;
        flags |= O_EXCL;
    }
}

// Empties the folder a deleted key was moved aside to (open as aside, at name in parent) and
// removes it, its deletion lock last, and the folder only while the name still holds it.
void RemoveAside(const YPlatformDirectory& parent, const std::string& name,
                 const YPlatformDirectory& aside)
{
    std::vector<std::pair<std::string, YPlatformFileKind>> inside;
    if (aside.List(inside) != 0)
        return;
    std::string failed;
    bool failedDirectory = false;
    for (const auto& entry : inside)
        if (entry.first != kDeletingLock)
            aside.DeleteTree(entry.first, false, failed, failedDirectory);
    aside.DeleteFile(kDeletingLock);
    if (parent.Holds(name, aside.Descriptor()))
        parent.RemoveDirectory(name);
}

// The folders of keys being deleted in folder that no process deletes any more: what a process
// killed while deleting a key left. One whose lock a deletion holds is left to it; only the exact
// name a deletion gives, on a folder of the user's own, is the store's (a link, a file, another
// user's folder or another name of the kind stay).
void SweepDeletedKeys(const YPlatformDirectory& folder)
{
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (folder.List(entries) != 0)
        return;
    for (const auto& [name, kind] : entries) {
        if (kind != YPlatformFileKind::Directory
            || !YPlatformDirectory::IsNumberedName(name, kDeletedPrefix))
            continue;
        YPlatformDirectory aside;
        struct stat info {};
        if (folder.OpenChild(name, aside) != 0 || fstat(aside.Descriptor(), &info) != 0
            || info.st_uid != geteuid())
            continue;
        YPlatformHeldFile lock;
        lock.fd = openat(aside.Descriptor(), kDeletingLock,
                         O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lock.fd >= 0 && IsPrivateLockFile(lock.fd) && flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        RemoveAside(folder, name, aside);
    }
}

// The locks of runs on names below a key live in a folder of this name in the key's folder, made
// its holder's alone: no other user can open a lock file there, let alone hold its lock.
constexpr const char* kLocksFolder = ".locks";
constexpr mode_t kLocksFolderMode = 0700;
// A note is a few lines a folder; anything far larger was not written by a holder.
constexpr off_t kMaxLockNoteSize = off_t(16) << 20;

// Opens the folder of the locks in a key's folder (keyPath), made when make. One of another
// user's, or anything else at its name, is refused (EPERM, named); one of the user's that others
// may enter is closed again.
int OpenLocksFolder(const YPlatformDirectory& keyFolder, const std::string& keyPath, bool make,
                    YPlatformDirectory& locks)
{
    const std::string path = keyPath + "/" + kLocksFolder;
    int error = keyFolder.OpenChild(kLocksFolder, locks);
    if (error == ENOENT && make) {
        error = keyFolder.MakeDirectory(kLocksFolder, kLocksFolderMode);
        if (error == 0 || error == EEXIST)
            error = keyFolder.OpenChild(kLocksFolder, locks);
    }
    if (error == ELOOP || error == ENOTDIR)
        return StoreObstacle(path, false, YPlatformUnsafeReason::None);
    if (error != 0)
        return error;
    struct stat info {};
    if (fstat(locks.Descriptor(), &info) != 0)
        return errno;
    if (info.st_uid != geteuid())
        return StoreObstacle(path, true, YPlatformUnsafeReason::ForeignOwner);
    if ((info.st_mode & 07777) != kLocksFolderMode
        && fchmod(locks.Descriptor(), kLocksFolderMode) != 0)
        return errno;
    return 0;
}

// Opens an earlier build's lock file (name in keyFolder) for reading, judged as a values file is:
// a regular file of the user's own, with one name, that no other user may write (EPERM
// otherwise: the note in it would not be a run's).
int OpenEarlierLock(const YPlatformDirectory& keyFolder, const std::string& name, int& fd)
{
    YPlatformUnsafeFile why = YPlatformUnsafeFile::None;
    int error = YPlatformOpenSafeFile(keyFolder, name, fd, why);
    struct stat info {};
    if (error == 0 && fstat(fd, &info) != 0)
        error = errno;
    else if (error == 0 && info.st_uid != geteuid())
        error = EPERM;
    if (error != 0 && fd >= 0) {
        close(fd);
        fd = -1;
    }
    return error;
}

// An earlier build kept a lock's file beside the keys (name in the key's folder), open to others
// to read: what a run of it that was killed left holds a note the next holder takes over. left
// tells whether one is there; anything at the name that is not the user's own such file (others
// may write it, a link, another name of a file) is refused (EPERM, named).
int JudgeEarlierLock(const YPlatformDirectory& keyFolder, const std::string& path,
                     const std::string& name, bool& left)
{
    struct stat info {};
    left = fstatat(keyFolder.Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!left)
        return errno == ENOENT ? 0 : errno;
    YPlatformHeldFile earlier;
    const int error = OpenEarlierLock(keyFolder, name, earlier.fd);
    // Taken over by another holder meanwhile.
    if (error == ENOENT)
        left = false;
    if (error == EPERM)
        return StoreObstacle(path, false, YPlatformUnsafeReason::None);
    return error == ENOENT ? 0 : error;
}

// Appends the note of the earlier build's lock file (name in keyFolder) to the held lock's note
// and removes that file. A line cut short by a kill names nothing, and must not run into the next
// one: the held note loses its own such line first, and the earlier note's is left out. A file
// that cannot be read stays for the next holder, and so does one held now: a run of the earlier
// build may still be writing its note (or anyone may hold it; never waited for).
void TakeOverEarlierLock(const YPlatformDirectory& keyFolder, const std::string& name, int held)
{
    YPlatformHeldFile earlier;
    if (OpenEarlierLock(keyFolder, name, earlier.fd) != 0
        || flock(earlier.fd, LOCK_EX | LOCK_NB) != 0)
        return;
    std::string note, kept;
    if (YPlatformReadOpenFile(earlier.fd, kMaxLockNoteSize, note) != 0
        || YPlatformReadOpenFile(held, kMaxLockNoteSize, kept) != 0)
        return;
    note.resize(note.rfind('\n') == std::string::npos ? 0 : note.rfind('\n') + 1);
    const size_t whole = kept.rfind('\n') == std::string::npos ? 0 : kept.rfind('\n') + 1;
    if ((whole != kept.size() && ftruncate(held, off_t(whole)) != 0)
        || pwrite(held, note.data(), note.size(), off_t(whole)) != ssize_t(note.size()))
        return;
    if (keyFolder.Holds(name, earlier.fd))
        unlinkat(keyFolder.Descriptor(), name.c_str(), 0);
}

// Cuts a note (of size bytes, updated) back to just after its last line feed: a line cut short by
// a kill names nothing, and the next line appended must not run into it.
int DropCutLine(int fd, off_t& size)
{
    if (size == 0)
        return 0;
    char buffer[4096];
    // The last byte first; then the rest, a chunk at a time from its end.
    off_t end = size;
    off_t start = size - 1;
    for (;;) {
        const ssize_t n = pread(fd, buffer, size_t(end - start), start);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // Shorter than the size its holder saw: not the note it holds.
        if (n != end - start)
            return EIO;
        const size_t found = std::string_view(buffer, size_t(n)).rfind('\n');
        if (found != std::string_view::npos) {
            if (end == size)
                return 0;
            start += off_t(found) + 1;
            break;
        }
        if (start == 0)
            break;
        end = start;
        start = end > off_t(sizeof buffer) ? end - off_t(sizeof buffer) : 0;
    }
    while (ftruncate(fd, start) != 0) {
        if (errno != EINTR)
            return errno;
    }
    size = start;
    return 0;
}

// A folder of another user's in a key's folder (one an earlier build left open to others) is no
// key of the store's, and what it holds is not the deletion's to remove: named (EPERM) so that
// someone who may can remove it.
int JudgeKeyEntries(const YPlatformDirectory& folder, const std::string& path)
{
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (int error = folder.List(entries))
        return error;
    for (const auto& [name, kind] : entries) {
        struct stat info {};
        if (kind != YPlatformFileKind::Directory
            || fstatat(folder.Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode) && info.st_uid != geteuid())
            return StoreObstacle(path + "/" + name, true, YPlatformUnsafeReason::ForeignOwner);
    }
    return 0;
}

bool HasSubkeys(const YPlatformDirectory& folder)
{
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if (folder.List(entries) != 0)
        return false;
    for (const auto& [name, kind] : entries) {
        if (name[0] != '.' && kind == YPlatformFileKind::Directory)
            return true;
    }
    return false;
}

// The parent's levels with the hive it lives in; the machine root's hive is looked up anew.
YPlatformRegistryKey Levels(YPlatformRegistryHandle parent)
{
    YPlatformRegistryKey levels = *parent;
    levels.predefined = false;
    if (parent->predefined)
        levels.hive = HiveFolder();
    return levels;
}

} // namespace

const YPlatformRegistryHandle Y_HKEY_LOCAL_MACHINE = &g_localMachine;

int YPlatformRegistryOpenKey(YPlatformRegistryHandle parent, const std::string& path, bool create,
                             YPlatformRegistryHandle& key)
{
    t_obstacle = {};
    if (!parent)
        return EINVAL;
    std::vector<std::string> names;
    if (int error = SplitPath(path, names))
        return error;
    YPlatformRegistryKey opened = Levels(parent);
    std::lock_guard guard(g_storeLock);
    for (const std::string& name : names) {
        std::string found;
        YPlatformDirectory folder;
        int error = OpenKeyFolder(opened, opened.folders.size(), false, folder);
        if (error == 0)
            error = FindKeyFolder(folder, name, found);
        if (error == ENOENT) {
            found = EncodeName(name);
            const size_t levels = opened.folders.size();
            opened.names.push_back(name);
            if (!IsSystemKey(opened.names, opened.names.size())) {
                if (!create)
                    return ENOENT;
                if (g_denyWrites)
                    return EACCES;
                if ((error = OpenKeyFolder(opened, levels, true, folder)) != 0)
                    return error;
                error = MakeKeyFolder(folder, found);
                if (error == EEXIST) {
                    // Made meanwhile: a key only when it is a folder. Anything else at its name
                    // (a file, a link, a pipe) is named, so that it can be removed.
                    YPlatformFileStatus status;
                    if (folder.Status(found, status) == 0 &&
                        status.kind == YPlatformFileKind::Directory)
                        error = 0;
                    else
                        error = StoreObstacle(KeyFolderPath(opened, levels) + "/" + found, false,
                                              YPlatformUnsafeReason::None);
                }
                if (error != 0)
                    return error;
            }
            opened.folders.push_back(found);
            continue;
        }
        if (error)
            return error;
        opened.folders.push_back(found);
        opened.names.push_back(DecodeName(found));
    }
    key = std::make_unique<YPlatformRegistryKey>(std::move(opened)).release();
    return 0;
}

void YPlatformRegistryCloseKey(YPlatformRegistryHandle key) noexcept
{
    if (key && !key->predefined)
        delete key;
}

int YPlatformRegistryDeleteKey(YPlatformRegistryHandle key, const std::string& path)
{
    t_obstacle = {};
    if (path.empty())
        return EINVAL;
    YPlatformRegistryHandle target = nullptr;
    if (int error = YPlatformRegistryOpenKey(key, path, false, target))
        return error;
    const std::unique_ptr<YPlatformRegistryKey> held(target);
    if (g_denyWrites)
        return EACCES;
    std::lock_guard guard(g_storeLock);
    YPlatformDirectory parent, folder;
    const size_t levels = held->folders.size();
    int error = OpenKeyFolder(*held, levels - 1, false, parent);
    if (error == 0)
        error = parent.OpenChild(held->folders.back(), folder);
    if (error == ELOOP || error == ENOTDIR)
        error = ENOENT;
    if (error != 0)
        return error;  // ENOENT: a system key never stored
    // Narrowed first where others could write into it, so nothing of theirs comes in meanwhile.
    const std::string keyPath = KeyFolderPath(*held, levels);
    if ((error = JudgeKeyFolder(folder, keyPath)) != 0
        || (error = JudgeKeyEntries(folder, keyPath)) != 0)
        return error;
    if (HasSubkeys(folder))
        return ENOTEMPTY;
    // Held until the key's folder is gone: a process killed on the way leaves it to the next
    // sweep, and a live one keeps it from the sweep of another. Only this store's deletions can
    // hold it, so a wait here is for one of them.
    YPlatformHeldFile lock;
    if ((error = OpenDeletingLock(folder, lock)) != 0)
        return error;
    if (flock(lock.fd, LOCK_EX) != 0)
        return errno;
    // Deleted by another process while this one waited.
    if (!parent.Holds(held->folders.back(), folder.Descriptor()))
        return ENOENT;
    SweepDeletedKeys(parent);
    // Moved aside in one step first: readers see the whole key or none.
    static std::atomic<unsigned> asideCounter{0};
    std::string aside;
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = kDeletedPrefix + std::to_string(getpid()) + "." +
                std::to_string(asideCounter.fetch_add(1));
        if ((error = parent.MakeDirectory(aside)) != EEXIST)
            break;
    }
    if (error != 0)
        return error;
    if ((error = parent.Rename(held->folders.back(), parent, aside)) != 0) {
        parent.RemoveDirectory(aside);
        return error;
    }
    RemoveAside(parent, aside, folder);
    folder.Close();
    parent.Close();
    // After a key went: the folders above it that it leaves empty.
    RemoveEmptyStoreFolders(*held, levels - 1);
    return 0;
}

int YPlatformRegistryGetValue(YPlatformRegistryHandle key, const std::string& name,
                              YPlatformRegistryValue& value)
{
    t_obstacle = {};
    if (!key)
        return EINVAL;
    const YPlatformRegistryKey levels = Levels(key);
    std::lock_guard guard(g_storeLock);
    YPlatformDirectory folder;
    const int opened = OpenKeyFolder(levels, levels.folders.size(), false, folder);
    if (opened != 0 && opened != ENOENT)
        return opened;
    std::vector<NamedValue> values;
    if (int error = LoadValues(folder, KeyFolderPath(levels, levels.folders.size()), values))
        return error;
    for (const NamedValue& entry : values) {
        if (SameName(entry.name, name)) {
            value = entry.value;
            return 0;
        }
    }
    return ENOENT;
}

int YPlatformRegistrySetValue(YPlatformRegistryHandle key, const std::string& name,
                              const YPlatformRegistryValue& value)
{
    t_obstacle = {};
    if (!key || (value.type == Y_REG_DWORD && value.number > 0xFFFFFFFFu))
        return EINVAL;
    if (g_denyWrites)
        return EACCES;
    const YPlatformRegistryKey levels = Levels(key);
    std::lock_guard guard(g_storeLock);
    YPlatformDirectory folder;
    if (int error = OpenKeyFolder(levels, levels.folders.size(), true, folder))
        return error;
    std::vector<NamedValue> values;
    if (int error = LoadValues(folder, KeyFolderPath(levels, levels.folders.size()), values))
        return error;
    bool replaced = false;
    for (NamedValue& entry : values) {
        if (SameName(entry.name, name)) {
            entry.value = value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        values.push_back({name, value});
    return SaveValues(folder, values);
}

int YPlatformRegistryCheckWritable(YPlatformRegistryHandle key)
{
    t_obstacle = {};
    if (!key)
        return EINVAL;
    if (g_denyWrites)
        return EACCES;
    const YPlatformRegistryKey levels = Levels(key);
    YPlatformDirectory folder;
    // The store is made when first written, in folders of the system reached by the safe walk.
    std::lock_guard guard(g_storeLock);
    if (const int error = OpenHive(levels.hive, false, folder))
        return error == ENOENT ? YPlatformCheckCreatable(levels.hive) : error;
    // The nearest level that exists, reached as OpenKeyFolder reaches it: a link or a file where
    // a key's folder would be leaves no place for one.
    for (size_t i = 0; i < levels.folders.size(); ++i) {
        YPlatformDirectory next;
        int error = folder.OpenChild(levels.folders[i], next);
        if (error == ENOENT)
            break;
        if (error == 0)
            error = JudgeKeyFolder(next, KeyFolderPath(levels, i + 1));
        if (error != 0)
            return error == ELOOP ? ENOTDIR : error;
        folder = std::move(next);
    }
    return faccessat(folder.Descriptor(), ".", W_OK | X_OK, 0) == 0 ? 0 : errno;
}

int YPlatformRegistryTryLock(YPlatformRegistryHandle key, const std::string& name,
                             YPlatformRegistryLock& lock, bool onlyLeft)
{
    t_obstacle = {};
    if (!key || name.empty())
        return EINVAL;
    if (g_denyWrites)
        return EACCES;
    auto levels = std::make_shared<YPlatformRegistryKey>(Levels(key));
    const std::string keyPath = KeyFolderPath(*levels, levels->folders.size());
    // The name folded as keys compare.
    std::string folded;
    for (char c : name)
        folded += Fold(c);
    const std::string file = EncodeName(folded) + ".lock";
    const std::string earlier = "." + file;
    // A holder giving its lock back (in another process too) removes the folders it leaves
    // empty: one removed between its making and the next level's, or the file's, is made again.
    constexpr int kAttempts = 100;
    for (int attempt = 0;; ++attempt) {
        // Two processes taking and giving back the lock in turn can each remove the folders the
        // other has just made: a pause that grows with the attempts ends that dance.
        if (attempt > 1)
            std::this_thread::sleep_for(std::chrono::microseconds(100 * std::min(attempt, 20)));
        YPlatformDirectory folder;
        {
            std::lock_guard guard(g_storeLock);
            const int error =
                OpenKeyFolder(*levels, levels->folders.size(), !onlyLeft, folder);
            if (error == ENOENT && attempt < kAttempts && !onlyLeft)
                continue;
            if (error != 0)
                return error;
        }
        // What an earlier build left, with a note to take over, makes a lock to take it over with.
        bool earlierLeft = false;
        if (const int error = JudgeEarlierLock(folder, keyPath + "/" + earlier, earlier,
                                               earlierLeft))
            return error;
        const bool make = !onlyLeft || earlierLeft;
        YPlatformDirectory locks;
        if (const int error = OpenLocksFolder(folder, keyPath, make, locks)) {
            if (error == ENOENT && make && attempt < kAttempts)
                continue;
            return error;
        }
        const std::string filePath = keyPath + "/" + kLocksFolder + "/" + file;
        // Made its holder's alone, or else the file that is there, never emptied by the open: a
        // name that leads elsewhere (a link, a hard link to another file, someone else's file, a
        // pipe) is refused, not written through.
        int fd = make ? openat(locks.Descriptor(), file.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               kYPlatformNewFileMode)
                      : -1;
        if (fd < 0 && (!make || errno == EEXIST))
            fd = openat(locks.Descriptor(), file.c_str(),
                        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT && make && attempt < kAttempts)
                continue;
            // Something that is no file of the program's stands at the name (a link, a folder,
            // a socket): it is named, so that it can be removed.
            struct stat standing {};
            if (error != ENOENT && error != EACCES
                && fstatat(locks.Descriptor(), file.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0
                && !S_ISREG(standing.st_mode))
                return StoreObstacle(filePath, false, YPlatformUnsafeReason::None);
            return error;
        }
        YPlatformHeldFile opened;
        opened.fd = fd;
        struct stat info {};
        if (fstat(fd, &info) != 0)
            return errno;
        // Removed by a holder giving the lock back since it was opened: looked for again.
        if (info.st_nlink == 0 && S_ISREG(info.st_mode) && attempt < kAttempts)
            continue;
        if (!IsPrivateLockFile(info))
            return StoreObstacle(filePath, false, YPlatformUnsafeReason::None);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            return errno == EAGAIN ? EWOULDBLOCK : errno;
        // A holder that gave the lock back removed the file: the lock of a removed file is none.
        if (!locks.Holds(file, fd))
            continue;
        if (earlierLeft)
            TakeOverEarlierLock(folder, earlier, fd);
        // The folder stays open with the lock: the file is removed from where it was made.
        const int kept = fcntl(locks.Descriptor(), F_DUPFD_CLOEXEC, 0);
        if (kept < 0)
            return errno;
        lock.fd = std::exchange(opened.fd, -1);
        lock.folder = kept;
        lock.name = file;
        lock.key = std::move(levels);
        return 0;
    }
}

int YPlatformRegistrySweepDeletedKeys(YPlatformRegistryHandle key)
{
    if (!key)
        return EINVAL;
    if (g_denyWrites)
        return EACCES;
    const YPlatformRegistryKey levels = Levels(key);
    std::lock_guard guard(g_storeLock);
    YPlatformDirectory folder;
    const int error = OpenKeyFolder(levels, levels.folders.size(), false, folder);
    if (error == 0) {
        SweepDeletedKeys(folder);
        // Left empty by a holder killed giving its lock back (or making it).
        folder.RemoveDirectory(kLocksFolder);
    }
    folder.Close();
    if (error == 0 || error == ENOENT)
        RemoveEmptyStoreFolders(levels, levels.folders.size());
    return error == ENOENT ? 0 : error;
}

void YPlatformRegistryUnlock(YPlatformRegistryLock& lock) noexcept
{
    if (lock.fd < 0)
        return;
    // Only the file this lock holds, and only with an empty note: whatever else stands at its
    // name now stays, and so does a note for the next holder.
    struct stat held {}, named {};
    bool removed = false;
    if (fstat(lock.fd, &held) == 0 && held.st_size == 0
        && fstatat(lock.folder, lock.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && SameFile(held, named))
        removed = unlinkat(lock.folder, lock.name.c_str(), 0) == 0;
    close(lock.fd);
    close(lock.folder);
    if (removed && lock.key) {
        try {
            std::lock_guard guard(g_storeLock);
            YPlatformDirectory folder;
            if (OpenKeyFolder(*lock.key, lock.key->folders.size(), false, folder) == 0)
                folder.RemoveDirectory(kLocksFolder);
            folder.Close();
            RemoveEmptyStoreFolders(*lock.key, lock.key->folders.size());
        } catch (...) {
            // Empty folders left are harmless; the lock is given back all the same.
        }
    }
    lock.fd = -1;
    lock.folder = -1;
    lock.name.clear();
    lock.key.reset();
}

int YPlatformRegistryReadLockNote(const YPlatformRegistryLock& lock, int64_t limit,
                                  std::string& bytes)
{
    bytes.clear();
    if (lock.fd < 0)
        return EBADF;
    char buffer[8192];
    for (;;) {
        const ssize_t n = pread(lock.fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (int64_t(bytes.size()) + n > limit) {
            bytes.clear();
            return EFBIG;
        }
        bytes.append(buffer, size_t(n));
    }
}

int YPlatformRegistryAppendLockNote(const YPlatformRegistryLock& lock, const std::string& bytes)
{
    if (lock.fd < 0)
        return EBADF;
    struct stat info {};
    if (fstat(lock.fd, &info) != 0)
        return errno;
    // What a run killed while appending left of its last line goes before this run's first.
    if (const int error = DropCutLine(lock.fd, info.st_size))
        return error;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(lock.fd, bytes.data() + done, bytes.size() - done,
                                 off_t(info.st_size) + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += size_t(n);
    }
    // On the disk before what it names is made; with the first line, the file's entry in the
    // folder of the locks too, and that folder's (made again by each run that takes a lock).
    if (const int error = YPlatformWriteThrough(lock.fd))
        return error;
    if (info.st_size != 0)
        return 0;
    if (const int error = YPlatformWriteThrough(lock.folder))
        return error;
    YPlatformHeldFile key;
    key.fd = openat(lock.folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return key.fd < 0 ? errno : YPlatformWriteThrough(key.fd);
}

int YPlatformRegistryClearLockNote(const YPlatformRegistryLock& lock)
{
    if (lock.fd < 0)
        return EBADF;
    return ftruncate(lock.fd, 0) == 0 ? 0 : errno;
}

void YPlatformRegistryDenyWrites(bool deny) noexcept { g_denyWrites = deny; }

const YPlatformRegistryObstacle& YPlatformRegistryLastObstacle() noexcept { return t_obstacle; }

std::string YPlatformRegistryKeyFolder(YPlatformRegistryHandle key)
{
    if (!key)
        return "";
    const YPlatformRegistryKey levels = Levels(key);
    return KeyFolderPath(levels, levels.folders.size());
}
