// The lock of the runs that work in one folder: alone for the first, shared by the others, on a
// file only its user can open, gone with the last run.
#include "platform/YPlatformRunLock.h"
#include "tests/support/YTestSandbox.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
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
// (made there before), does not hold the runs' lock: such a file, or a link there, is replaced.
// A folder at its name is refused.
TEST(PlatformRunLock, OnlyAFileOfTheRunningUsersAloneIsTheLock)
{
    RunLockBox fixture;
    const int held = open(fixture.box.Path("work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    fixture.box.WriteFile("target", "precious");
    std::vector<int> others;
    struct Case {
        const char* what;
        std::function<void()> plant;
        int error;
    };
    const Case cases[] = {
        {"nothing there", [] {}, 0},
        {"a file others may open, held by them",
         [&] {
             fixture.box.WriteFile(std::string("work/") + kRunLockName, "");
             ASSERT_EQ(chmod(fixture.Lock().c_str(), 0644), 0);
             const int other = open(fixture.Lock().c_str(), O_RDONLY | O_CLOEXEC);
             ASSERT_GE(other, 0);
             ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
             // Kept open and locked for the rest of the test, as another user would.
             others.push_back(other);
         },
         0},
        {"a link to a file", [&] { fixture.box.MakeLink(fixture.box.Path("target"), std::string("work/") + kRunLockName); }, 0},
        {"a folder", [&] { fixture.box.MakeDirectory(std::string("work/") + kRunLockName + "/inside"); }, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fixture.Lock());
        c.plant();
        YPlatformRunLock lock;
        EXPECT_EQ(lock.Take(fixture.folder, kRunLockName), c.error);
        if (c.error == 0) {
            EXPECT_TRUE(lock.IsAlone());
            struct stat info {};
            ASSERT_EQ(lstat(fixture.Lock().c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 077, 0u);
        } else {
            EXPECT_TRUE(fs::is_directory(fixture.Lock() + "/inside")) << "left as it was";
        }
    }
    EXPECT_EQ(fixture.box.ReadFile("target"), "precious");
    close(held);
    for (const int other : others)
        close(other);
}
