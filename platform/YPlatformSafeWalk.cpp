#include "platform/YPlatformSafeWalk.h"

#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

bool SafeWalkTrustedGroup(uint32_t group) { return group == 0 || group == uint32_t(getegid()); }

bool SafeWalkOpenToOthers(uint32_t group, uint32_t mode)
{
    return (mode & S_IWOTH) != 0 || ((mode & S_IWGRP) != 0 && !SafeWalkTrustedGroup(group));
}

// With an access list the group bits are its mask: write there may be any named user's or group's.
bool SafeWalkListsWriters(int fd, uint32_t mode)
{
    if ((mode & S_IWGRP) == 0)
        return false;
    constexpr const char* kList = "system.posix_acl_access";
    ssize_t size = fgetxattr(fd, kList, nullptr, 0);
    // A folder only passed through is held by a path descriptor, which takes no attribute calls.
    if (size < 0 && errno == EBADF)
        size = getxattr(("/proc/self/fd/" + std::to_string(fd)).c_str(), kList, nullptr, 0);
    if (size >= 0)
        return size > 0;
    // A list that cannot be read may name anyone.
    return errno != ENODATA && errno != ENOTSUP;
}

std::string SafeWalkJoin(const std::string& base, const std::string& name)
{
    return base == "/" ? "/" + name : base + "/" + name;
}

int SafeWalkRefuse(YPlatformSafeWalk& walk, const std::string& path, YPlatformUnsafeReason reason)
{
    walk.level = path;
    walk.reason = reason;
    return EPERM;
}

// Whether level can be narrowed by its descriptor: 0 when it is the user's own and held to be
// written (info then its status), EPERM for another's, EBADF for one held only to be passed
// through, or the system's error.
int SafeWalkNarrowable(const YPlatformDirectory& level, struct stat& info)
{
    if (fstat(level.Descriptor(), &info) != 0)
        return errno;
    if (info.st_uid != geteuid())
        return EPERM;
    return (fcntl(level.Descriptor(), F_GETFL) & O_PATH) == 0 ? 0 : EBADF;
}

} // namespace

int YPlatformLevelSafety(const YPlatformDirectory& level, bool shared,
                         YPlatformUnsafeReason& reason)
{
    reason = YPlatformUnsafeReason::None;
    struct stat info {};
    if (fstat(level.Descriptor(), &info) != 0)
        return errno;
    const uint32_t mode = uint32_t(info.st_mode);
    if (info.st_uid != geteuid() && info.st_uid != 0)
        reason = YPlatformUnsafeReason::ForeignOwner;
    // In a sticky folder others may add entries of their own, never move or remove another's.
    else if ((!shared || (mode & S_ISVTX) == 0)
             && (SafeWalkOpenToOthers(uint32_t(info.st_gid), mode)
                 || SafeWalkListsWriters(level.Descriptor(), mode)))
        reason = YPlatformUnsafeReason::OpenToOthers;
    return 0;
}

int YPlatformJudgeLevel(const YPlatformDirectory& level, const std::string& path,
                        YPlatformSafeWalk& walk, bool shared)
{
    YPlatformUnsafeReason reason = YPlatformUnsafeReason::None;
    if (int error = YPlatformLevelSafety(level, shared, reason))
        return error;
    // Only a folder of the user's own can be narrowed, and only by its descriptor: a folder held
    // only to be passed through cannot, and stays refused. A look ahead asks only whether it could.
    struct stat info {};
    if (reason == YPlatformUnsafeReason::OpenToOthers && walk.narrow && walk.narrow(path)
        && (walk.lookOnly ? SafeWalkNarrowable(level, info) : YPlatformNarrowLevel(level)) == 0)
        reason = YPlatformUnsafeReason::None;
    return reason == YPlatformUnsafeReason::None ? 0 : SafeWalkRefuse(walk, path, reason);
}

namespace {

int SafeWalkBelow(YPlatformDirectory current, std::string base, const std::string& relative,
                  bool create, YPlatformDirectory& folder, YPlatformSafeWalk& walk)
{
    std::vector<std::string> names;
    if (int error = YPlatformPathNames(relative, names))
        return error;
    // A walk that ends where it starts judges its start as the folder it ends at.
    if (names.empty() && walk.filesGoIn)
        if (int error = YPlatformJudgeLevel(current, base, walk, false))
            return error;
    for (size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        const std::string path = SafeWalkJoin(base, name);
        YPlatformDirectory next;
        int error = current.OpenChild(name, next);
        if (error == ENOENT && create) {
            error = walk.make ? walk.make(current, name, path) : current.MakeDirectory(name);
            // Someone else's folder made meanwhile is judged as found.
            if (error == 0 || error == EEXIST)
                error = current.OpenChild(name, next);
        }
        if (error == ELOOP && walk.ownLinks) {
            YPlatformLinkObstacle obstacle;
            obstacle.base = base;
            error = current.OpenOwnLink(name, next, true, &obstacle);
            if (error == ELOOP) {
                if (obstacle.level != path) {
                    walk.cause = obstacle.level;
                    walk.causeReason = obstacle.reason;
                }
                return SafeWalkRefuse(walk, path, YPlatformUnsafeReason::ForeignLink);
            }
        }
        if (error != 0) {
            walk.level = path;
            return error;
        }
        const bool end = index + 1 == names.size();
        if ((error = YPlatformJudgeLevel(next, path, walk, !(end && walk.filesGoIn))) != 0)
            return error;
        current = std::move(next);
        base = path;
    }
    folder = std::move(current);
    return 0;
}

} // namespace

int YPlatformOpenSafeFolder(const std::string& path, bool create, YPlatformDirectory& folder,
                            YPlatformSafeWalk& walk)
{
    folder.Close();
    const std::string native = YPlatformNativePath(path);
    if (native.empty() || native[0] != '/')
        return EINVAL;
    YPlatformDirectory top;
    if (int error = top.Open("/"))
        return error;
    if (int error = YPlatformJudgeLevel(top, "/", walk))
        return error;
    return SafeWalkBelow(std::move(top), "/", native.substr(1), create, folder, walk);
}

int YPlatformOpenSafeFolderBelow(const YPlatformDirectory& top, const std::string& base,
                                 const std::string& relative, bool create,
                                 YPlatformDirectory& folder, YPlatformSafeWalk& walk)
{
    folder.Close();
    YPlatformDirectory start;
    if (int error = top.OpenPath("", false, start))
        return error;
    return SafeWalkBelow(std::move(start), base, relative, create, folder, walk);
}

int YPlatformNarrowLevel(const YPlatformDirectory& level)
{
    struct stat info {};
    if (const int error = SafeWalkNarrowable(level, info))
        return error;
    return fchmod(level.Descriptor(), info.st_mode & 07755) == 0 ? 0 : errno;
}

int YPlatformOpenSafeFile(const YPlatformDirectory& folder, const std::string& name, int& fd,
                          YPlatformUnsafeFile& why)
{
    fd = -1;
    why = YPlatformUnsafeFile::None;
    if (!YPlatformIsName(name))
        return EINVAL;
    // Looked at before it is opened: a device or a pipe is never opened.
    struct stat named {};
    if (fstatat(folder.Descriptor(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISREG(named.st_mode)) {
        why = YPlatformUnsafeFile::NotRegular;
        return EPERM;
    }
    const int opened = openat(folder.Descriptor(), name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return errno;
    struct stat info {};
    if (fstat(opened, &info) != 0) {
        const int error = errno;
        close(opened);
        return error;
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != named.st_dev || info.st_ino != named.st_ino)
        why = YPlatformUnsafeFile::NotRegular;
    else if (info.st_uid != geteuid() && info.st_uid != 0)
        why = YPlatformUnsafeFile::ForeignOwner;
    else if (SafeWalkOpenToOthers(uint32_t(info.st_gid), uint32_t(info.st_mode))
             || SafeWalkListsWriters(opened, uint32_t(info.st_mode)))
        why = YPlatformUnsafeFile::OpenToOthers;
    else if (info.st_nlink != 1)
        why = YPlatformUnsafeFile::SeveralNames;
    if (why != YPlatformUnsafeFile::None) {
        close(opened);
        return EPERM;
    }
    // Reads from here on wait like any file's.
    fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    fd = opened;
    return 0;
}
