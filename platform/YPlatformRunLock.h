#pragma once
// The lock of the runs that work in one folder, held on a file of that folder that only the
// running user can open: a lock on the folder itself, or on a file others may read, anyone who can
// read it could take and hold. Every run holds it shared while it works; a run that finds it free
// takes it alone first, to clear what killed runs left, then shares it. The last run to let it go
// removes the file.
#include "platform/YPlatformDirectory.h"

#include <functional>
#include <string>

struct stat;

class YPlatformRunLock {
public:
    YPlatformRunLock() = default;
    YPlatformRunLock(const YPlatformRunLock&) = delete;
    YPlatformRunLock& operator=(const YPlatformRunLock&) = delete;
    ~YPlatformRunLock() { Release(); }

    // Called between the tries of a wait for a run that holds the lock alone: it sleeps a moment
    // and returns whether to go on waiting. Without one the wait blocks.
    using Wait = std::function<bool()>;

    // Takes the lock file name in folder, made when missing: alone when no other run holds it,
    // else shared, waiting while another has it alone (ECANCELED when wait stops it). Anything at
    // the name but a file of the user's alone (a link, a file others may open, a pipe, a socket, a
    // device) is removed first, by one run at a time under a second lock, name + GuardSuffix,
    // unless it is a file of the user's that somebody holds (a live run's lock opened to others
    // since): that one is joined as the lock. A folder there is refused (EISDIR), and so is
    // anything but a lock of the user's at the second name (EEXIST). 0 or an errno value; on a
    // failure nothing is held and FailedName says which name failed.
    int Take(const YPlatformDirectory& folder, const std::string& name, const Wait& wait = {});
    bool IsAlone() const noexcept { return m_alone; }
    // From alone to shared, waiting as Take does: another run may take it alone in between, the
    // change not being one step. 0 or an errno value (nothing is held then).
    int Share(const Wait& wait = {});
    // Lets it go, and removes the file when no other run holds it.
    void Release() noexcept;

    const std::string& FailedName() const noexcept { return m_failedName; }
    static constexpr const char* kGuardSuffix = ".clearing";

private:
    int Acquire(bool alone, const Wait& wait);
    // Clears what is not a lock at the name, or sets joined to a held file of the user's there.
    int ClearName(const Wait& wait, int& joined);
    int ClearStranger(const struct stat& named, int& joined) const;
    void SweepGuard() noexcept;
    void CloseHeld() noexcept;
    int Fail(int error) noexcept;

    YPlatformDirectory m_folder;
    std::string m_name;
    std::string m_failedName;
    int m_fd = -1;
    bool m_alone = false;
};
