#pragma once
// The lock of the runs that work in one folder, held on a file of that folder that only the
// running user can open: a lock on the folder itself, or on a file others may read, anyone who can
// read it could take and hold. Every run holds it shared while it works; a run that finds it free
// takes it alone first, to clear what killed runs left, then shares it. The last run to let it go
// removes the file.
#include "platform/YPlatformDirectory.h"

#include <functional>
#include <string>

class YPlatformRunLock {
public:
    YPlatformRunLock() = default;
    YPlatformRunLock(const YPlatformRunLock&) = delete;
    YPlatformRunLock& operator=(const YPlatformRunLock&) = delete;
    ~YPlatformRunLock() { Release(); }

    // Called between the tries of a wait for a run that holds the lock alone: it sleeps a moment
    // and returns whether to go on waiting. Without one the wait blocks.
    using Wait = std::function<bool()>;

    // Takes the lock file name in folder, made when missing (a link or a file others may open at
    // its name is replaced; a folder there is refused): alone when no other run holds it, else
    // shared, waiting while another has it alone (ECANCELED when wait stops it). 0 or an errno
    // value; on a failure nothing is held.
    int Take(const YPlatformDirectory& folder, const std::string& name, const Wait& wait = {});
    bool IsAlone() const noexcept { return m_alone; }
    // From alone to shared, waiting as Take does: another run may take it alone in between, the
    // change not being one step. 0 or an errno value (nothing is held then).
    int Share(const Wait& wait = {});
    // Lets it go, and removes the file when no other run holds it.
    void Release() noexcept;

private:
    int Open();
    int WaitShared(const Wait& wait);
    bool StillNamed() const;
    int Fail(int error) noexcept;

    YPlatformDirectory m_folder;
    std::string m_name;
    int m_fd = -1;
    bool m_alone = false;
};
