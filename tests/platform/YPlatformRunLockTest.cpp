// The lock of the runs that work in one folder: alone for the first, shared by the others, on a
// file only its user can open, gone with the last run.
#include "platform/YPlatformRunLock.h"
#include "tests/support/YTestDeadline.h"
#include "tests/support/YTestSandbox.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kRunLockName = ".runs.lock";

struct RunLockBox {
    YTestSandbox box;
    YPlatformDirectory folder;
    RunLockBox()
    {
        box.MakeDirectory("work");
        EXPECT_EQ(folder.Open(box.Path("work")), 0);
    }
    std::string Lock() const { return box.Path("work/") + kRunLockName; }
};

} // namespace

TEST(PlatformRunLock, TheFirstRunHoldsItAloneTheOthersShareAndTheLastRemovesIt)
{
    RunLockBox fixture;
    YPlatformRunLock first, second, third;
    ASSERT_EQ(first.Take(fixture.folder, kRunLockName), 0);
    EXPECT_TRUE(first.IsAlone());
    struct stat info {};
    ASSERT_EQ(lstat(fixture.Lock().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 077, 0u) << "nobody else may open it";

    // While it is held alone a newcomer waits: told to stop, it holds nothing.
    int waits = 0;
    EXPECT_EQ(second.Take(fixture.folder, kRunLockName, [&] { return ++waits < 3; }), ECANCELED);
    EXPECT_EQ(waits, 3);
    // Once the first shares it, the newcomers share it too.
    ASSERT_EQ(first.Share(), 0);
    EXPECT_FALSE(first.IsAlone());
    ASSERT_EQ(second.Take(fixture.folder, kRunLockName, [] { return false; }), 0);
    EXPECT_FALSE(second.IsAlone());
    ASSERT_EQ(third.Take(fixture.folder, kRunLockName), 0);
    EXPECT_FALSE(third.IsAlone());

    first.Release();
    second.Release();
    EXPECT_TRUE(fs::exists(fixture.Lock())) << "a run still holds it";
    third.Release();
    EXPECT_FALSE(fs::exists(fixture.Lock()));
}

// A run waiting for one that holds the lock alone, while that one ends and removes the file: the
// waiter holds the file at the name, never the removed one.
TEST(PlatformRunLock, AWaiterHoldsTheFileAtTheNameAfterTheLastRunRemovedIt)
{
    RunLockBox fixture;
    YPlatformRunLock first, second;
    ASSERT_EQ(first.Take(fixture.folder, kRunLockName), 0);
    ASSERT_TRUE(first.IsAlone());
    ASSERT_EQ(second.Take(fixture.folder, kRunLockName, [&] {
        first.Release();
        return true;
    }),
              0);
    EXPECT_TRUE(second.IsAlone()) << "nobody else holds it now";
    ASSERT_TRUE(fs::exists(fixture.Lock()));
    // Held: another open of the file at the name cannot take it.
    const int fd = open(fixture.Lock().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_SH | LOCK_NB), 0);
    close(fd);
}

// Whoever holds a lock on the folder itself, or on a file at the lock's name that others may open
// (made there before), does not hold the runs' lock: such a file, a link, a second name of a file, a
// pipe or a socket there is replaced, never opened or followed. A folder at its name is refused,
// and so is anything but a lock of the user's at the name of the guard that clears it.
TEST(PlatformRunLock, OnlyAFileOfTheRunningUsersAloneIsTheLock)
{
    RunLockBox fixture;
    const int held = open(fixture.box.Path("work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    fixture.box.WriteFile("target", "precious");
    const std::string lockName = std::string("work/") + kRunLockName;
    const std::string guardName = lockName + YPlatformRunLock::kGuardSuffix;
    const std::string guard = fixture.box.Path(guardName);
    std::vector<int> others;
    struct Case {
        const char* what;
        std::function<void()> plant;
        int error;
        // What stays at the lock's name, and at the guard's, when the take is refused.
        std::function<bool()> left;
        const char* failedName;
    };
    const Case cases[] = {
        {"nothing there", [] {}, 0, {}, ""},
        {"a file others may open, held by them",
         [&] {
             fixture.box.WriteFile(lockName, "");
             ASSERT_EQ(chmod(fixture.Lock().c_str(), 0644), 0);
             const int other = open(fixture.Lock().c_str(), O_RDONLY | O_CLOEXEC);
             ASSERT_GE(other, 0);
             ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
             // Kept open and locked for the rest of the test, as another user would.
             others.push_back(other);
         },
         0, {}, ""},
        {"a link to a file", [&] { fixture.box.MakeLink(fixture.box.Path("target"), lockName); }, 0, {}, ""},
        {"a second name of a file",
         [&] { ASSERT_EQ(link(fixture.box.Path("target").c_str(), fixture.Lock().c_str()), 0); }, 0, {}, ""},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(fixture.Lock().c_str(), 0600), 0); }, 0, {}, ""},
        {"a socket", [&] { ASSERT_TRUE(fixture.box.MakeSocket(lockName)); }, 0, {}, ""},
        {"the guard a killed run left, beside a link",
         [&] {
             fixture.box.WriteFile(guardName, "");
             ASSERT_EQ(chmod(guard.c_str(), 0600), 0);
             fixture.box.MakeLink(fixture.box.Path("target"), lockName);
         },
         0, {}, ""},
        {"a folder", [&] { fixture.box.MakeDirectory(lockName + "/inside"); }, EISDIR,
         [&] { return fs::is_directory(fixture.Lock() + "/inside"); }, kRunLockName},
        {"a link at the guard's name, beside a link",
         [&] {
             fixture.box.MakeLink(fixture.box.Path("target"), guardName);
             fixture.box.MakeLink(fixture.box.Path("target"), lockName);
         },
         EEXIST, [&] { return fs::is_symlink(guard) && fs::is_symlink(fixture.Lock()); }, ".runs.lock.clearing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fixture.Lock());
        fs::remove_all(guard);
        c.plant();
        YPlatformRunLock lock;
        EXPECT_EQ(lock.Take(fixture.folder, kRunLockName), c.error);
        if (c.error == 0) {
            EXPECT_TRUE(lock.IsAlone());
            struct stat info {};
            ASSERT_EQ(lstat(fixture.Lock().c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 077, 0u);
            EXPECT_EQ(info.st_nlink, 1u);
            EXPECT_FALSE(fs::exists(fs::symlink_status(guard))) << "the guard goes with its run";
        } else {
            EXPECT_TRUE(c.left()) << "left as it was";
            EXPECT_EQ(lock.FailedName(), c.failedName);
        }
    }
    EXPECT_EQ(fixture.box.ReadFile("target"), "precious");
    close(held);
    for (const int other : others)
        close(other);
}

// A live run's lock that the user gives a second name (a backup by hard links) or opens to the
// group (chmod -R) while the run works stays its lock: the next run shares it, never removes it to
// hold a lock of its own alone; the last run to let go removes the name, and the user's backup
// stays. Waits for a run alone are refused here, so a next run that waited would fail.
TEST(PlatformRunLock, ALiveRunsLockOpenedToOthersIsNeverTakenAway)
{
    RunLockBox fixture;
    const std::string backup = fixture.box.Path("backup");
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a second name", [&] { ASSERT_EQ(link(fixture.Lock().c_str(), backup.c_str()), 0); }},
        {"opened to the group", [&] { ASSERT_EQ(chmod(fixture.Lock().c_str(), 0640), 0); }},
        {"both", [&] {
             ASSERT_EQ(chmod(fixture.Lock().c_str(), 0644), 0);
             ASSERT_EQ(link(fixture.Lock().c_str(), backup.c_str()), 0);
         }},
    };
    const auto inode = [](const std::string& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        fs::remove(backup);
        YPlatformRunLock working, next;
        ASSERT_EQ(working.Take(fixture.folder, kRunLockName), 0);
        ASSERT_TRUE(working.IsAlone());
        ASSERT_EQ(working.Share(), 0);
        const ino_t held = inode(fixture.Lock());
        c.change();
        ASSERT_EQ(next.Take(fixture.folder, kRunLockName, [] { return false; }), 0);
        EXPECT_FALSE(next.IsAlone()) << "alone while another run works";
        EXPECT_EQ(inode(fixture.Lock()), held) << "the working run's lock taken away";
        working.Release();
        next.Release();
        EXPECT_FALSE(fs::exists(fs::symlink_status(fixture.Lock())));
        EXPECT_EQ(fs::exists(backup), inode(backup) == held);
    }
}

// Runs on threads, each with its own descriptor as a process has, counting while they hold the lock
// alone (the sweep of what killed runs left) and while they work: a run alone never meets another.
// Waits sleep, so that runs stay quick beside busy processors.
class RunLockRuns {
public:
    explicit RunLockRuns(const YPlatformDirectory& folder) : m_folder(folder) {}

    // One run: takes the lock, sweeps when alone, shares it and works, lets it go.
    bool Run()
    {
        bool waited = false;
        const YPlatformRunLock::Wait wait = [this, &waited] {
            if (!waited) {
                waited = true;
                ++m_waiting;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            return true;
        };
        YPlatformRunLock lock;
        if (const int error = lock.Take(m_folder, kRunLockName, wait))
            return Failed(error);
        if (lock.IsAlone()) {
            ++m_alones;
            if (m_alone.fetch_add(1) != 0 || m_working.load() != 0)
                ++m_meetings;
            // Long enough for the others to come and go meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (m_alone.fetch_sub(1) != 1 || m_working.load() != 0)
                ++m_meetings;
            if (const int error = lock.Share(wait))
                return Failed(error);
        }
        m_working.fetch_add(1);
        if (m_alone.load() != 0)
            ++m_meetings;
        m_working.fetch_sub(1);
        lock.Release();
        return true;
    }

    int Meetings() const { return m_meetings.load(); }
    int Alones() const { return m_alones.load(); }
    // Runs that have waited at least once.
    int Waiting() const { return m_waiting.load(); }
    int Failures() const { return m_failures.load(); }
    // strerror of the first failure.
    std::string FirstError() const { return m_failures.load() ? strerror(m_firstError.load()) : ""; }

private:
    bool Failed(int error)
    {
        if (m_failures++ == 0)
            m_firstError = error;
        return false;
    }

    const YPlatformDirectory& m_folder;
    std::atomic<int> m_alone{0}, m_working{0}, m_meetings{0}, m_alones{0}, m_waiting{0};
    std::atomic<int> m_failures{0}, m_firstError{0};
};

// Four runs over and over: the last of a round removes the file while the next ones open it. A
// file opened as it loses its name is nobody's; no run deletes the one another has just made.
TEST(PlatformRunLock, ARunAloneNeverMeetsAnotherRun)
{
    RunLockBox fixture;
    RunLockRuns runs(fixture.folder);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&runs] {
            for (int round = 0; round < 4000 && runs.Run(); ++round) {
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(runs.Failures(), 0) << runs.FirstError();
    EXPECT_EQ(runs.Meetings(), 0) << "of " << runs.Alones() << " runs alone";
    EXPECT_FALSE(fs::exists(fixture.Lock()));
}

// Four runs start at once over something at the lock's name that is not a lock of the user's
// alone: one of them clears it, and what another makes meanwhile is never taken away. Each round
// the test holds the guard, as a run clearing the name would, until all four have met the stranger
// and wait for it: none may clear the name or hold the lock meanwhile; then it lets go and the
// four race for the guard together.
TEST(PlatformRunLock, RunsThatMeetAStrangerAtTheNameAtOnceAreNeverAloneTogether)
{
    RunLockBox fixture;
    fixture.box.WriteFile("target", "precious");
    const std::string lockName = std::string("work/") + kRunLockName;
    const std::string guardPath = fixture.Lock() + YPlatformRunLock::kGuardSuffix;
    const std::function<void()> plants[] = {
        [&] {
            fixture.box.WriteFile(lockName, "");
            ASSERT_EQ(chmod(fixture.Lock().c_str(), 0644), 0);
        },
        [&] { fixture.box.MakeLink(fixture.box.Path("target"), lockName); },
        [&] { ASSERT_EQ(mkfifo(fixture.Lock().c_str(), 0600), 0); },
    };
    const auto strangerThere = [&] {
        struct stat info {};
        return lstat(fixture.Lock().c_str(), &info) == 0
               && (!S_ISREG(info.st_mode) || (info.st_mode & 077) != 0);
    };
    constexpr int kRuns = 4;
    RunLockRuns runs(fixture.folder);
    for (int round = 0; round < 30 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(fixture.Lock());
        plants[round % 3]();
        const int guard = open(guardPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(guard, 0) << strerror(errno);
        ASSERT_EQ(flock(guard, LOCK_EX | LOCK_NB), 0);
        const int waitingBefore = runs.Waiting();
        const int alonesBefore = runs.Alones();
        std::vector<std::thread> threads;
        for (int i = 0; i < kRuns; ++i)
            threads.emplace_back([&runs] { runs.Run(); });
        const auto deadline = YTestDeadline();
        while (runs.Waiting() - waitingBefore < kRuns && runs.Alones() == alonesBefore
               && runs.Failures() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        EXPECT_EQ(runs.Waiting() - waitingBefore, kRuns) << "runs that wait for the guard";
        EXPECT_EQ(runs.Alones(), alonesBefore) << "a run alone while another clears the name";
        EXPECT_TRUE(strangerThere()) << "cleared while another holds the guard";
        // Let go as a clearing run does: the name goes while it is held.
        EXPECT_EQ(unlink(guardPath.c_str()), 0);
        close(guard);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_GT(runs.Alones(), alonesBefore) << "nobody cleared the name";
    }
    EXPECT_EQ(runs.Failures(), 0) << runs.FirstError();
    EXPECT_EQ(runs.Meetings(), 0) << "of " << runs.Alones() << " runs alone";
    EXPECT_EQ(fixture.box.ReadFile("target"), "precious");
    EXPECT_FALSE(fs::exists(fs::symlink_status(guardPath)));
}
