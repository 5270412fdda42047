#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformRandom.h"
#include "platform/YPlatformSafeWalk.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int DirHandleResult(int rc) { return rc == 0 ? 0 : errno; }

bool DirHandleIsName(const std::string& name) { return YPlatformIsName(name); }

std::string DirHandleJoin(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder == "." ? name : folder + "/" + name;
}

int DirHandleReadLink(int dirFd, const std::string& name, std::string& contents)
{
    contents.assign(256, '\0');
    for (;;) {
        const ssize_t n = readlinkat(dirFd, name.c_str(), contents.data(), contents.size());
        if (n < 0)
            return errno;
        if (size_t(n) < contents.size()) {
            contents.resize(size_t(n));
            return 0;
        }
        contents.resize(contents.size() * 2);
    }
}

int DirHandleDeleteTree(const YPlatformDirectory& parent, const std::string& name,
                        const std::string& shown, bool keepRoot, std::string& failedPath,
                        bool& failedDirectory)
{
    YPlatformDirectory directory;
    int error = parent.OpenChild(name, directory);
    if (error == ELOOP || error == ENOTDIR) {
        // A file, or a link: removed as itself, never entered.
        error = parent.DeleteFile(name);
        if (error != 0 && error != ENOENT) {
            failedPath = shown;
            failedDirectory = false;
            return error;
        }
        return 0;
    }
    if (error != 0) {
        failedPath = shown;
        failedDirectory = true;
        return error;
    }
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    if ((error = directory.List(entries)) != 0) {
        failedPath = shown;
        failedDirectory = true;
        return error;
    }
    for (const auto& [entry, kind] : entries) {
        const std::string path = DirHandleJoin(shown, entry);
        if (kind == YPlatformFileKind::Directory) {
            error = DirHandleDeleteTree(directory, entry, path, false, failedPath,
                                        failedDirectory);
        } else {
            error = directory.DeleteFile(entry);
            // Made a folder since it was listed: deleted as one.
            if (error == EISDIR)
                error = DirHandleDeleteTree(directory, entry, path, false, failedPath,
                                            failedDirectory);
            else if (error != 0) {
                failedPath = path;
                failedDirectory = false;
            }
        }
        if (error == ENOENT)
            error = 0;
        if (error != 0)
            return error;
    }
    if (!keepRoot && (error = parent.RemoveDirectory(name)) != 0) {
        failedPath = shown;
        failedDirectory = true;
    }
    return error;
}

// Whom a level must belong to for a link through it to be followed.
bool DirHandleTrusted(const struct stat& info)
{
    return info.st_uid == geteuid() || info.st_uid == 0;
}

// A folder a link passes through: the effective user's or root's, and with closed also judged as
// the safe walk judges its levels (a level others may write, by its mode or an access list, they
// may swap); 0, ELOOP with reason telling why, or the system's error.
int DirHandleJudgePassed(const YPlatformDirectory& level, bool closed,
                         YPlatformUnsafeReason& reason)
{
    reason = YPlatformUnsafeReason::None;
    if (closed) {
        if (int error = YPlatformLevelSafety(level, true, reason))
            return error;
        return reason == YPlatformUnsafeReason::None ? 0 : ELOOP;
    }
    struct stat info {};
    if (fstat(level.Descriptor(), &info) != 0)
        return errno;
    if (DirHandleTrusted(info))
        return 0;
    reason = YPlatformUnsafeReason::ForeignOwner;
    return ELOOP;
}

// The path of name inside the folder at path, ".." as the folder above; "" while untracked.
std::string DirHandleLevelPath(const std::string& path, const std::string& name)
{
    if (path.empty())
        return "";
    if (name == "..") {
        const size_t slash = path.rfind('/');
        return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return path == "/" ? "/" + name : path + "/" + name;
}

// The most links one resolution follows, as many as the system itself does.
constexpr int kDirHandleMaxLinks = 40;

// Where a link's way is traced: the path of the folder reached ("" when not traced), and what
// stopped it.
struct DirHandleTrace {
    std::string path;
    YPlatformLinkObstacle* obstacle = nullptr;
};

int DirHandleFollowLink(const YPlatformDirectory& folder, const std::string& name, int& links,
                        YPlatformDirectory& result, bool closed, DirHandleTrace& trace);

// The folder at name: a folder there is opened as itself, a link followed as
// DirHandleFollowLink allows. trace's path moves to the folder reached.
int DirHandleOpenLevel(const YPlatformDirectory& folder, const std::string& name, int& links,
                       YPlatformDirectory& result, bool closed, DirHandleTrace& trace)
{
    const int error = folder.OpenChild(name, result);
    if (error == ELOOP)
        return DirHandleFollowLink(folder, name, links, result, closed, trace);
    if (error == 0)
        trace.path = DirHandleLevelPath(trace.path, name);
    return error;
}

// Follows the link at name a level at a time: the link, every further link on its way and every
// folder its contents pass through must belong to the effective user or root (with closed, and
// pass the safe walk's judge of a level on its way), or it is ELOOP, and trace's obstacle names
// the level and why. Anyone else could point a link of theirs, or one inside a folder of theirs,
// anywhere. Where it leads is the caller's to judge. trace's path goes from folder's to result's.
int DirHandleFollowLink(const YPlatformDirectory& folder, const std::string& name, int& links,
                        YPlatformDirectory& result, bool closed, DirHandleTrace& trace)
{
    result.Close();
    const std::string linkPath = DirHandleLevelPath(trace.path, name);
    const auto refuse = [&trace](const std::string& level, YPlatformUnsafeReason reason) {
        if (trace.obstacle && !level.empty()) {
            trace.obstacle->level = level;
            trace.obstacle->reason = reason;
        }
        return ELOOP;
    };
    // The link itself is held while it is judged and read: one swapped in meanwhile is not read.
    const int fd = openat(folder.Descriptor(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat link {};
    std::string target;
    int error = fstat(fd, &link) == 0 ? 0 : errno;
    if (error == 0 && (!S_ISLNK(link.st_mode) || !DirHandleTrusted(link)))
        error = refuse(linkPath, YPlatformUnsafeReason::ForeignLink);
    if (error == 0)
        error = DirHandleReadLink(fd, "", target);
    close(fd);
    if (error != 0)
        return error;
    if (++links > kDirHandleMaxLinks)
        return ELOOP;
    if (target.empty())
        return ENOENT;

    std::vector<std::string> levels;
    for (size_t start = 0; start <= target.size();) {
        size_t end = target.find('/', start);
        if (end == std::string::npos)
            end = target.size();
        const std::string level = target.substr(start, end - start);
        if (!level.empty() && level != ".")
            levels.push_back(level);
        start = end + 1;
    }
    YPlatformDirectory current;
    DirHandleTrace reached{trace.path, trace.obstacle};
    if (target[0] == '/') {
        error = current.Open("/");
        reached.path = "/";
    } else {
        error = folder.OpenPath("", false, current);
    }
    for (size_t i = 0; error == 0 && i < levels.size(); ++i) {
        // Every folder the link passes through; with closed the one it starts from too (the top,
        // or the link's own folder), which the caller need not have judged.
        YPlatformUnsafeReason reason = YPlatformUnsafeReason::None;
        if ((i > 0 || closed) && (error = DirHandleJudgePassed(current, closed, reason)) != 0) {
            if (error == ELOOP)
                refuse(reached.path, reason);
            break;
        }
        YPlatformDirectory next;
        // ".." is the folder above the one reached, as the system resolves it.
        error = DirHandleOpenLevel(current, levels[i], links, next, closed, reached);
        if (error != 0)
            break;
        current = std::move(next);
    }
    if (error == 0) {
        result = std::move(current);
        trace.path = reached.path;
    }
    return error;
}

} // namespace

YPlatformDirectory::~YPlatformDirectory() { Close(); }

YPlatformDirectory& YPlatformDirectory::operator=(YPlatformDirectory&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int YPlatformDirectory::Open(const std::string& path)
{
    Close();
    const std::string native = YPlatformNativePath(path);
    if (native.empty())
        return ENOENT;
    const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    m_fd = fd;
    return 0;
}

void YPlatformDirectory::Close() noexcept
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

int YPlatformDirectory::OpenChild(const std::string& name, YPlatformDirectory& child) const
{
    child.Close();
    if (!DirHandleIsName(name))
        return EINVAL;
    int fd = openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder the user may pass through but not read (mode 0711) still leads below, as a path
    // through it would.
    if (fd < 0 && errno == EACCES)
        fd = openat(m_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        child.m_fd = fd;
        return 0;
    }
    int error = errno;
    if (error == ENOTDIR) {
        // The system may say either for a link: tell them apart.
        struct stat info {};
        if (fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            error = ELOOP;
    }
    return error;
}

int YPlatformDirectory::OpenOwnLink(const std::string& name, YPlatformDirectory& child,
                                    bool closed, YPlatformLinkObstacle* obstacle) const
{
    child.Close();
    if (!DirHandleIsName(name))
        return EINVAL;
    int links = 0;
    DirHandleTrace trace{obstacle ? obstacle->base : std::string(), obstacle};
    return DirHandleFollowLink(*this, name, links, child, closed, trace);
}

int YPlatformDirectory::OpenPath(const std::string& relative, bool create,
                                 YPlatformDirectory& result, bool ownLinks,
                                 uint32_t permissions, const MakeLevel& make) const
{
    result.Close();
    const int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    YPlatformDirectory current;
    current.m_fd = fd;
    std::vector<std::string> names;
    if (int error = YPlatformPathNames(relative, names))
        return error;
    std::string reached;
    for (size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        reached = reached.empty() ? name : reached + "/" + name;
        YPlatformDirectory next;
        int error = current.OpenChild(name, next);
        if (error == ENOENT && create) {
            error = make ? make(current, name, reached) : current.MakeDirectory(name, permissions);
            if (error == 0 || error == EEXIST)
                error = current.OpenChild(name, next);
        }
        if (error == ELOOP && ownLinks) {
            error = current.OpenOwnLink(name, next);
            // A folder a link led to that the walk passes through must be as trusted as the
            // folders the link passed through: its owner could move what is below it.
            struct stat level {};
            if (error == 0 && index + 1 < names.size()
                && (fstat(next.m_fd, &level) != 0 || !DirHandleTrusted(level)))
                error = ELOOP;
        }
        if (error != 0)
            return error;
        current = std::move(next);
    }
    result = std::move(current);
    return 0;
}

bool YPlatformDirectory::Holds(const std::string& name, int fd) const noexcept
{
    struct stat held {}, named {};
    return fstat(fd, &held) == 0
           && fstatat(m_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int YPlatformDirectory::Status(const std::string& name, YPlatformFileStatus& status) const
{
    if (!name.empty() && !DirHandleIsName(name))
        return EINVAL;
    struct stat info {};
    if (fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    status.kind = YPlatformFileKindOfMode(info.st_mode);
    status.permissions = uint32_t(info.st_mode & 07777);
    status.device = uint64_t(info.st_dev);
    status.inode = uint64_t(info.st_ino);
    return 0;
}

int YPlatformDirectory::List(std::vector<std::pair<std::string, YPlatformFileKind>>& entries) const
{
    entries.clear();
    // A description of its own: the reading position is not shared with this descriptor.
    const int fd = openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        YPlatformFileKind kind = YPlatformFileKind::Other;
        switch (entry->d_type) {
        case DT_REG: kind = YPlatformFileKind::File; break;
        case DT_DIR: kind = YPlatformFileKind::Directory; break;
        case DT_LNK: kind = YPlatformFileKind::Link; break;
        case DT_UNKNOWN: {
            YPlatformFileStatus status;
            if (Status(name, status) == 0)
                kind = status.kind;
            break;
        }
        default: break;
        }
        entries.emplace_back(name, kind);
    }
    closedir(dir);
    return error;
}

int YPlatformDirectory::MakeDirectory(const std::string& name, uint32_t permissions) const
{
    return DirHandleIsName(name)
               ? DirHandleResult(mkdirat(m_fd, name.c_str(), YPlatformNewFolderMode(permissions)))
               : EINVAL;
}

int YPlatformDirectory::RemoveDirectory(const std::string& name) const
{
    return DirHandleIsName(name) ? DirHandleResult(unlinkat(m_fd, name.c_str(), AT_REMOVEDIR))
                                 : EINVAL;
}

int YPlatformDirectory::DeleteFile(const std::string& name) const
{
    return DirHandleIsName(name) ? DirHandleResult(unlinkat(m_fd, name.c_str(), 0)) : EINVAL;
}

int YPlatformDirectory::DeleteTree(const std::string& name, bool keepRoot,
                                   std::string& failedPath, bool& failedDirectory) const
{
    failedPath.clear();
    failedDirectory = false;
    if (name != "." && !DirHandleIsName(name))
        return EINVAL;
    return DirHandleDeleteTree(*this, name, name, keepRoot, failedPath, failedDirectory);
}

int YPlatformDirectory::OpenFile(const std::string& name, int flags, int& fd) const
{
    fd = -1;
    if (!DirHandleIsName(name))
        return EINVAL;
    const int opened = openat(m_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              kYPlatformNewFileMode);
    if (opened < 0)
        return errno;
    struct stat info {};
    if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(opened);
        return EINVAL;
    }
    fd = opened;
    return 0;
}

int YPlatformDirectory::CreateTemporary(const std::string& name, int& fd,
                                        std::string& temporary) const
{
    static std::atomic<unsigned> counter{0};
    if (!DirHandleIsName(name)) {
        fd = -1;
        return EINVAL;
    }
    const std::string tag = TemporaryTag(name);
    return CreateExclusive(O_WRONLY, fd, temporary, [&](std::string& next) {
        next = "." + tag + "." + std::to_string(getpid()) + "." +
               std::to_string(counter.fetch_add(1)) + ".tmp";
        return 0;
    });
}

namespace {

constexpr size_t kDirHandleTagLength = 16;

// TemporaryTag's digits, without allocating.
void DirHandleTag(std::string_view name, char (&tag)[kDirHandleTagLength]) noexcept
{
    // 64-bit FNV-1a: stable across runs and builds, which a later run's sweep relies on.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = kDirHandleTagLength; i-- > 0; hash >>= 4)
        tag[i] = kDigits[hash & 15];
}

} // namespace

std::string YPlatformDirectory::TemporaryTag(const std::string& name)
{
    char tag[kDirHandleTagLength];
    DirHandleTag(name, tag);
    return std::string(tag, sizeof tag);
}

std::string YPlatformDirectory::TemporaryPrefix(const std::string& name, const std::string& marker)
{
    return TemporaryTag(name) + marker;
}

namespace {

constexpr char kDirHandleUniqueLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kDirHandleUniqueLength = 6;

bool DirHandleIsUniqueSuffix(std::string_view text) noexcept
{
    return text.size() == kDirHandleUniqueLength
           && text.find_first_not_of(kDirHandleUniqueLetters) == std::string_view::npos;
}

bool DirHandleIsTag(std::string_view text) noexcept
{
    return text.size() == kDirHandleTagLength
           && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A decimal number as std::to_string writes it: digits only, no leading zero, at most limit.
bool DirHandleIsWrittenNumber(std::string_view text, uint64_t limit, uint64_t& value) noexcept
{
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > (limit - uint64_t(c - '0')) / 10)
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

// "pid.counter", each number as written, the process id above 0.
bool DirHandleIsProcessCount(std::string_view numbers, int* pid) noexcept
{
    const size_t dot = numbers.find('.');
    uint64_t process = 0, counter = 0;
    if (dot == std::string_view::npos
        || !DirHandleIsWrittenNumber(numbers.substr(0, dot), INT32_MAX, process) || process == 0
        || !DirHandleIsWrittenNumber(numbers.substr(dot + 1), UINT32_MAX, counter))
        return false;
    if (pid)
        *pid = int(process);
    return true;
}

// The stem a temporary's name starts with: any tag (file null), or file's tag. Never the file's
// own name: an earlier build wrote that form, but a user's file ("notes.txt.tmp-backup") can have
// it too, so what that build left stays.
struct DirHandleStems {
    const std::string* file = nullptr;
    char tag[kDirHandleTagLength] = {};
    explicit DirHandleStems(const std::string* of) noexcept : file(of)
    {
        if (file)
            DirHandleTag(*file, tag);
    }
    // Whether text starts with it; what follows goes to rest.
    bool Take(std::string_view text, std::string_view& rest) const noexcept
    {
        const std::string_view tagged = text.substr(0, kDirHandleTagLength);
        if (tagged.size() != kDirHandleTagLength
            || !(file ? tagged == std::string_view(tag, sizeof tag) : DirHandleIsTag(tagged)))
            return false;
        rest = text.substr(kDirHandleTagLength);
        return true;
    }
};

// "." stem "." pid "." counter ".tmp", stem one of stems.
bool DirHandleIsTemporary(std::string_view name, const DirHandleStems& stems, int* pid) noexcept
{
    constexpr std::string_view tail = ".tmp";
    if (name.size() <= tail.size() + 1 || name[0] != '.'
        || name.substr(name.size() - tail.size()) != tail)
        return false;
    const std::string_view text = name.substr(1, name.size() - 1 - tail.size());
    std::string_view rest;
    return stems.Take(text, rest) && !rest.empty() && rest[0] == '.'
           && DirHandleIsProcessCount(rest.substr(1), pid);
}

// stem marker suffix, stem one of stems.
bool DirHandleIsUnique(std::string_view name, std::string_view marker,
                       const DirHandleStems& stems) noexcept
{
    std::string_view rest;
    return !marker.empty() && stems.Take(name, rest) && rest.size() > marker.size()
           && rest.substr(0, marker.size()) == marker
           && DirHandleIsUniqueSuffix(rest.substr(marker.size()));
}

} // namespace

bool YPlatformDirectory::IsUniqueSuffix(const std::string& text) noexcept
{
    return DirHandleIsUniqueSuffix(text);
}

bool YPlatformDirectory::IsTemporaryName(const std::string& name, int* pid) noexcept
{
    return DirHandleIsTemporary(name, DirHandleStems(nullptr), pid);
}

bool YPlatformDirectory::IsTemporaryOf(const std::string& name, const std::string& file,
                                       int* pid) noexcept
{
    return !file.empty() && DirHandleIsTemporary(name, DirHandleStems(&file), pid);
}

bool YPlatformDirectory::IsNumberedName(const std::string& name, const std::string& prefix,
                                        int* pid) noexcept
{
    return !prefix.empty() && name.compare(0, prefix.size(), prefix) == 0
           && DirHandleIsProcessCount(std::string_view(name).substr(prefix.size()), pid);
}

bool YPlatformDirectory::IsUniqueName(const std::string& name, const std::string& marker) noexcept
{
    return DirHandleIsUnique(name, marker, DirHandleStems(nullptr));
}

bool YPlatformDirectory::IsUniqueOf(const std::string& name, const std::string& marker,
                                    const std::string& file) noexcept
{
    return !file.empty() && DirHandleIsUnique(name, marker, DirHandleStems(&file));
}

int YPlatformDirectory::CreateUnique(const std::string& prefix, int& fd,
                                     std::string& created) const
{
    if (!DirHandleIsName(prefix)) {
        fd = -1;
        return EINVAL;
    }
    return CreateExclusive(O_RDWR, fd, created, [&](std::string& next) {
        unsigned char random[kDirHandleUniqueLength];
        if (!YPlatformRandomBytes(random, sizeof random))
            return EIO;
        next = prefix;
        for (unsigned char byte : random)
            next += kDirHandleUniqueLetters[byte % 36];
        return 0;
    });
}

template <class NextName>
int YPlatformDirectory::CreateExclusive(int access, int& fd, std::string& created,
                                        NextName nextName) const
{
    fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (const int error = nextName(created))
            return error;
        const int opened = openat(m_fd, created.c_str(),
                                  access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  kYPlatformNewFileMode);
        if (opened >= 0) {
            fd = opened;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int YPlatformDirectory::Rename(const std::string& from, const YPlatformDirectory& toDirectory,
                               const std::string& to) const
{
    if (!DirHandleIsName(from) || !DirHandleIsName(to))
        return EINVAL;
    return DirHandleResult(renameat(m_fd, from.c_str(), toDirectory.m_fd, to.c_str()));
}

int YPlatformDirectory::Exchange(const std::string& first, const std::string& second) const
{
    if (!DirHandleIsName(first) || !DirHandleIsName(second))
        return EINVAL;
    return DirHandleResult(renameat2(m_fd, first.c_str(), m_fd, second.c_str(), RENAME_EXCHANGE));
}

int YPlatformDirectory::RenameToFree(const std::string& from, const std::string& to) const
{
    if (!DirHandleIsName(from) || !DirHandleIsName(to))
        return EINVAL;
    if (renameat2(m_fd, from.c_str(), m_fd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without the flag: looked at first, which leaves only a moment's race.
    struct stat there {};
    if (fstatat(m_fd, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return DirHandleResult(renameat(m_fd, from.c_str(), m_fd, to.c_str()));
}

int YPlatformDirectory::ReplaceFile(const std::string& name, const std::string& bytes,
                                    uint32_t permissions, bool exact) const
{
    int fd = -1;
    std::string temporary;
    int error = CreateTemporary(name, fd, temporary);
    if (error != 0)
        return error;
    error = YPlatformWriteAll(fd, bytes.data(), bytes.size());
    const uint32_t mode = exact ? permissions & 07777 : YPlatformUserFileMode(permissions);
    if (error == 0 && fchmod(fd, mode_t(mode)) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = Rename(temporary, *this, name);
    if (error != 0)
        unlinkat(m_fd, temporary.c_str(), 0);
    return error;
}

int YPlatformDirectory::CopyFile(const YPlatformDirectory& from, const std::string& fromName,
                                 const std::string& name, bool& sourceFailed) const
{
    sourceFailed = true;
    int input = -1;
    int error = from.OpenFile(fromName, O_RDONLY, input);
    if (error != 0)
        return error;
    struct stat source {};
    fstat(input, &source);
    sourceFailed = false;
    int output = -1;
    // Made here (its owner's alone until copied), or else the file that is there.
    bool made = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if ((error = OpenFile(name, O_WRONLY | O_CREAT | O_EXCL, output)) == 0) {
            made = true;
            break;
        }
        if (error != EEXIST || (error = OpenFile(name, O_WRONLY, output)) != ENOENT)
            break;
    }
    if (error != 0) {
        close(input);
        return error;
    }
    struct stat target {};
    fstat(output, &target);
    // Emptying the destination when it is the source would lose the data.
    if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
        close(input);
        close(output);
        return 0;
    }
    error = DirHandleResult(ftruncate(output, 0));
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = read(input, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            sourceFailed = true;
            break;
        }
        if (n == 0)
            break;
        error = YPlatformWriteAll(output, buffer, size_t(n));
    }
    // A copied program must stay runnable: execute permission for whoever may read the copy.
    const mode_t mode = made ? mode_t(YPlatformUserFileMode()) : target.st_mode & 07777;
    if (error == 0) {
        const mode_t execute = source.st_mode & 0111 & ((mode & 0444) >> 2);
        if ((made || execute != 0) && fchmod(output, mode | execute) != 0)
            error = errno;
    }
    close(input);
    if (close(output) != 0 && error == 0)
        error = errno;
    return error;
}

int YPlatformDirectory::CopyLink(const YPlatformDirectory& from, const std::string& fromName,
                                 const std::string& name) const
{
    if (!DirHandleIsName(fromName) || !DirHandleIsName(name))
        return EINVAL;
    std::string contents;
    int error = DirHandleReadLink(from.m_fd, fromName, contents);
    if (error != 0)
        return error;
    YPlatformFileStatus status;
    // A folder is never replaced by a link.
    if (Status(name, status) == 0 && status.kind == YPlatformFileKind::Directory)
        return EEXIST;
    // Made beside it and renamed over it: a file or link at name is replaced in one step.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = "." + name + "." + std::to_string(getpid()) + "." +
                                      std::to_string(counter.fetch_add(1)) + ".link";
        if (symlinkat(contents.c_str(), m_fd, temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        error = Rename(temporary, *this, name);
        if (error != 0)
            unlinkat(m_fd, temporary.c_str(), 0);
        return error;
    }
    return EEXIST;
}

int YPlatformPathNames(const std::string& relative, std::vector<std::string>& names)
{
    names.clear();
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        std::string name = relative.substr(start, end - start);
        start = end + 1;
        // The system reads a name up to its first NUL byte: "..\0x" would climb as "..".
        if (name == ".." || name.find('\0') != std::string::npos)
            return EINVAL;
        if (!name.empty() && name != ".")
            names.push_back(std::move(name));
    }
    return 0;
}

int YPlatformOpenParent(const std::string& path, YPlatformDirectory& parent, std::string& name)
{
    std::string native = YPlatformNativePath(path);
    if (native.find('\0') != std::string::npos)
        return EINVAL;
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty())
        return ENOENT;
    const size_t slash = native.find_last_of('/');
    std::string folder;
    if (native == "/") {
        folder = "/";
        name = ".";
    } else if (slash == std::string::npos) {
        folder = ".";
        name = native;
    } else {
        folder = slash == 0 ? "/" : native.substr(0, slash);
        name = native.substr(slash + 1);
    }
    if (name == "..") {
        // Its own folder is above it: the path is opened as it stands.
        folder = native;
        name = ".";
    }
    // Already native: the drive mapping must not apply twice (a folder named "C:x" stays).
    return parent.Open(folder.size() >= 2 && folder[1] == ':' ? "./" + folder : folder);
}

bool YPlatformIsName(const std::string& name)
{
    // A name with '/' in it would be resolved by the system, links and all, and one with a NUL
    // byte read only up to it ("..\0x" as "..").
    return !name.empty() && name.find('/') == std::string::npos
           && name.find('\0') == std::string::npos;
}
