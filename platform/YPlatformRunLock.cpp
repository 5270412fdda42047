#include "platform/YPlatformRunLock.h"

#include "platform/YPlatformFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock no other user can hold: flock needs only a descriptor, which read access gives.
bool RunLockIsPrivate(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
           && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

int RunLockFlock(int fd, int operation)
{
    for (;;) {
        if (flock(fd, operation) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

constexpr int kRunLockOpenAttempts = 10;

} // namespace

int YPlatformRunLock::Take(const YPlatformDirectory& folder, const std::string& name,
                           const Wait& wait)
{
    Release();
    if (int error = folder.OpenPath(std::string(), false, m_folder))
        return error;
    m_name = name;
    for (;;) {
        if (int error = Open())
            return Fail(error);
        int error = RunLockFlock(m_fd, LOCK_EX | LOCK_NB);
        m_alone = error == 0;
        if (error == EWOULDBLOCK)
            error = WaitShared(wait);
        if (error != 0)
            return Fail(error);
        // The run that let it go last may have removed the file meanwhile: the lock is the file
        // at the name.
        if (StillNamed())
            return 0;
        close(m_fd);
        m_fd = -1;
    }
}

int YPlatformRunLock::Share(const Wait& wait)
{
    if (m_fd < 0)
        return EBADF;
    if (!m_alone)
        return 0;
    m_alone = false;
    for (;;) {
        if (int error = WaitShared(wait))
            return Fail(error);
        if (StillNamed())
            return 0;
        close(m_fd);
        m_fd = -1;
        if (int error = Open())
            return Fail(error);
    }
}

void YPlatformRunLock::Release() noexcept
{
    if (m_fd >= 0) {
        // Alone, this is the last run: the file goes while the name still holds it (only a run
        // that holds it alone removes it, so nobody swaps it in between).
        if (RunLockFlock(m_fd, LOCK_EX | LOCK_NB) == 0 && StillNamed())
            unlinkat(m_folder.Descriptor(), m_name.c_str(), 0);
        close(m_fd);
        m_fd = -1;
    }
    m_alone = false;
    m_folder.Close();
}

int YPlatformRunLock::Open()
{
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < kRunLockOpenAttempts; ++attempt) {
        const int fd = openat(m_folder.Descriptor(), m_name.c_str(), flags, kYPlatformNewFileMode);
        if (fd >= 0 && RunLockIsPrivate(fd)) {
            m_fd = fd;
            return 0;
        }
        const int error = fd >= 0 ? EPERM : errno;
        if (fd >= 0)
            close(fd);
        if (error == EEXIST) {
            // Made by another run since the name was cleared.
            flags &= ~O_EXCL;
            continue;
        }
        if (error != EPERM && error != ELOOP)
            return error;
        // A link, or a file others may open: no lock of this program's. Made anew, alone.
        const int removed = m_folder.DeleteFile(m_name);
        if (removed != 0 && removed != ENOENT)
            return removed;
        flags |= O_EXCL;
    }
    return EAGAIN;
}

int YPlatformRunLock::WaitShared(const Wait& wait)
{
    if (!wait)
        return RunLockFlock(m_fd, LOCK_SH);
    for (;;) {
        const int error = RunLockFlock(m_fd, LOCK_SH | LOCK_NB);
        if (error != EWOULDBLOCK)
            return error;
        if (!wait())
            return ECANCELED;
    }
}

bool YPlatformRunLock::StillNamed() const
{
    struct stat held {}, named {};
    return fstat(m_fd, &held) == 0
           && fstatat(m_folder.Descriptor(), m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int YPlatformRunLock::Fail(int error) noexcept
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_alone = false;
    m_folder.Close();
    return error;
}
