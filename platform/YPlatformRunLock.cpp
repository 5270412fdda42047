#include "platform/YPlatformRunLock.h"

#include "platform/YPlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Something at a name that is not a lock of the user's alone.
constexpr int kRunLockStranger = EEXIST;
// What a run writes into a lock file it finds empty: a file of the user's that holds it is a
// run's lock even where it has since been given a second name or opened to others.
constexpr char kRunLockMark[] = "ysetup runs' lock\n";
constexpr size_t kRunLockMarkSize = sizeof kRunLockMark - 1;
// Opens of a name whose file the last run let go and removed meanwhile, and clearings of the
// name of one take.
constexpr int kRunLockOpenAttempts = 100;
constexpr int kRunLockClearings = 10;

enum class RunLockFile {
    // A lock no other user can hold: flock needs only a descriptor, which read access gives, and a
    // second name (a hard link) could be one others may open.
    Lock,
    // Removed as it was looked at: nobody's.
    Gone,
    Folder,
    Stranger,
};

RunLockFile RunLockJudge(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return RunLockFile::Folder;
    if (info.st_nlink == 0)
        return RunLockFile::Gone;
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid()
                   && (info.st_mode & 077) == 0
               ? RunLockFile::Lock
               : RunLockFile::Stranger;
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

// Takes operation, blocking without wait, else trying again after each wait.
int RunLockWait(int fd, int operation, const YPlatformRunLock::Wait& wait)
{
    if (!wait)
        return RunLockFlock(fd, operation);
    for (;;) {
        const int error = RunLockFlock(fd, operation | LOCK_NB);
        if (error != EWOULDBLOCK)
            return error;
        if (!wait())
            return ECANCELED;
    }
}

// Opens the lock of the user's alone at name, made when missing (with create). Anything else
// there is kRunLockStranger and, seen first, is never opened (a pipe or a device opened may act);
// a folder is EISDIR. A file that the last run let go of and removed meanwhile has no name left:
// it is nobody's, so the name is opened again and nothing is deleted.
int RunLockOpen(int folder, const std::string& name, bool create, int& fd)
{
    fd = -1;
    for (int attempt = 0; attempt < kRunLockOpenAttempts; ++attempt) {
        struct stat named {};
        if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
            const RunLockFile kind = RunLockJudge(named);
            if (kind == RunLockFile::Folder)
                return EISDIR;
            if (kind == RunLockFile::Stranger)
                return kRunLockStranger;
        } else if (errno != ENOENT || !create) {
            return errno;
        }
        const int opened =
            openat(folder, name.c_str(),
                   O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0),
                   kYPlatformNewFileMode);
        if (opened < 0) {
            // Changed since it was seen: judged again.
            if (errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == ENOENT
                || errno == EACCES)
                continue;
            return errno;
        }
        struct stat held {};
        const int error = fstat(opened, &held) == 0 ? 0 : errno;
        const RunLockFile kind = error == 0 ? RunLockJudge(held) : RunLockFile::Gone;
        if (kind == RunLockFile::Lock) {
            // Marked as a run's; without the mark (a full disk) it is only never joined as one.
            if (held.st_size == 0)
                (void)!pwrite(opened, kRunLockMark, kRunLockMarkSize, 0);
            fd = opened;
            return 0;
        }
        close(opened);
        if (error != 0)
            return error;
        if (kind == RunLockFile::Stranger)
            return kRunLockStranger;
    }
    return EAGAIN;
}

} // namespace

int YPlatformRunLock::Take(const YPlatformDirectory& folder, const std::string& name,
                           const Wait& wait)
{
    Release();
    m_failedName = name;
    if (int error = folder.OpenPath(std::string(), false, m_folder))
        return Fail(error);
    m_name = name;
    if (int error = Acquire(true, wait))
        return Fail(error);
    if (m_alone)
        SweepGuard();
    return 0;
}

int YPlatformRunLock::Share(const Wait& wait)
{
    if (m_fd < 0)
        return EBADF;
    if (!m_alone)
        return 0;
    m_alone = false;
    // Not one step: another run may take it alone in between, and remove it as it ends.
    if (int error = RunLockWait(m_fd, LOCK_SH, wait))
        return Fail(error);
    if (m_folder.Holds(m_name, m_fd))
        return 0;
    CloseHeld();
    if (int error = Acquire(false, wait))
        return Fail(error);
    return 0;
}

void YPlatformRunLock::Release() noexcept
{
    if (m_fd >= 0) {
        // Alone, this is the last run: the file goes while the name still holds it. Nobody swaps
        // it in between: only a run that holds it alone removes it, and anything else at the
        // name goes only once judged so under the guard.
        if (RunLockFlock(m_fd, LOCK_EX | LOCK_NB) == 0
            && m_folder.Holds(m_name, m_fd))
            unlinkat(m_folder.Descriptor(), m_name.c_str(), 0);
        CloseHeld();
    }
    m_alone = false;
    m_folder.Close();
}

int YPlatformRunLock::Acquire(bool alone, const Wait& wait)
{
    const int folder = m_folder.Descriptor();
    for (int clearings = 0;;) {
        int error = RunLockOpen(folder, m_name, true, m_fd);
        if (error == kRunLockStranger) {
            if (++clearings > kRunLockClearings)
                return EAGAIN;
            if ((error = ClearName(wait, m_fd)) != 0)
                return error;
            if (m_fd < 0)
                continue;
        } else if (error != 0) {
            return error;
        }
        error = alone ? RunLockFlock(m_fd, LOCK_EX | LOCK_NB) : EWOULDBLOCK;
        m_alone = error == 0;
        if (error == EWOULDBLOCK)
            error = RunLockWait(m_fd, LOCK_SH, wait);
        if (error != 0)
            return error;
        // The run that let it go last may have removed the file meanwhile: the lock is the file
        // at the name.
        if (m_folder.Holds(m_name, m_fd))
            return 0;
        CloseHeld();
    }
}

int YPlatformRunLock::ClearName(const Wait& wait, int& joined)
{
    // Runs that meet a stranger at the name at once clear it one at a time, each holding the
    // guard (a lock of the same kind, never cleared: whatever else is at its name is refused).
    const int folder = m_folder.Descriptor();
    const std::string guardName = m_name + kGuardSuffix;
    int guard = -1;
    int error = 0;
    for (;;) {
        if ((error = RunLockOpen(folder, guardName, true, guard)) != 0
            || (error = RunLockWait(guard, LOCK_EX, wait)) != 0
            || m_folder.Holds(guardName, guard))
            break;
        close(guard);
        guard = -1;
    }
    if (error != 0) {
        if (guard >= 0)
            close(guard);
        if (error != ECANCELED)
            m_failedName = guardName;
        return error;
    }
    // Under the guard nobody else removes anything at the name, and a run makes a file there only
    // where nothing is: what is judged now is what goes, and a lock made meanwhile stays.
    struct stat named {};
    if (fstatat(folder, m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno == ENOENT ? 0 : errno;
    else if (const RunLockFile kind = RunLockJudge(named); kind == RunLockFile::Folder)
        error = EISDIR;
    else if (kind == RunLockFile::Stranger)
        error = ClearStranger(named, joined);
    if (m_folder.Holds(guardName, guard))
        unlinkat(folder, guardName.c_str(), 0);
    close(guard);
    return error;
}

int YPlatformRunLock::ClearStranger(const struct stat& named, int& joined) const
{
    const int folder = m_folder.Descriptor();
    // A run's lock (the user's own file, marked) may have been given a second name or opened to
    // others since it was made: held, it is a live run's, and is joined as the lock. Anything
    // else held is another's hold, which keeps no run out.
    if (S_ISREG(named.st_mode) && named.st_uid == geteuid()
        && named.st_size == off_t(kRunLockMarkSize)) {
        const int opened = openat(folder, m_name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (opened < 0)
            return errno == ENOENT ? 0 : errno;
        struct stat held {};
        char mark[kRunLockMarkSize] = {};
        int error = fstat(opened, &held) == 0 ? 0 : errno;
        if (error == 0 && (held.st_dev != named.st_dev || held.st_ino != named.st_ino))
            error = EAGAIN;  // changed since it was judged: judged again
        else if (error == 0)
            error = RunLockFlock(opened, LOCK_EX | LOCK_NB);
        if (error == EWOULDBLOCK
            && pread(opened, mark, kRunLockMarkSize, 0) == ssize_t(kRunLockMarkSize)
            && std::equal(mark, mark + kRunLockMarkSize, kRunLockMark)) {
            joined = opened;
            return 0;
        }
        // Not a run's, or nobody's now: nobody else removes anything at the name under the guard.
        if (error == EWOULDBLOCK)
            error = 0;
        if (error == 0 && m_folder.Holds(m_name, opened)
            && unlinkat(folder, m_name.c_str(), 0) != 0 && errno != ENOENT)
            error = errno;
        close(opened);
        return error == EAGAIN ? 0 : error;
    }
    return unlinkat(folder, m_name.c_str(), 0) != 0 && errno != ENOENT ? errno : 0;
}

void YPlatformRunLock::SweepGuard() noexcept
{
    // A guard a killed run left: removed as its holder would, while nobody holds it.
    const int folder = m_folder.Descriptor();
    const std::string guardName = m_name + kGuardSuffix;
    int guard = -1;
    if (RunLockOpen(folder, guardName, false, guard) != 0)
        return;
    if (RunLockFlock(guard, LOCK_EX | LOCK_NB) == 0 && m_folder.Holds(guardName, guard))
        unlinkat(folder, guardName.c_str(), 0);
    close(guard);
}

void YPlatformRunLock::CloseHeld() noexcept
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_alone = false;
}

int YPlatformRunLock::Fail(int error) noexcept
{
    CloseHeld();
    m_folder.Close();
    return error;
}
