#include "platform/YPlatformSafeWalk.h"
#include "tests/support/YAccessList.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestSandbox.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOther = 65534;

uint32_t ModeOf(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? uint32_t(info.st_mode & 07777) : 0;
}

} // namespace

// The walk from the top takes a level only when no other user can change it: owned by the user or
// root, and closed to others' writes (by its mode or an access list) unless sticky. Links are
// followed only through such levels.
// Each row prepares one level "level" (below a sandbox of root's) and walks to "level/below".
TEST(PlatformSafeWalk, ALevelAnotherUserCouldChangeIsRefusedAndNamed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "other users' levels are made by root";
    YTestSandbox box;
    ASSERT_EQ(chmod(box.Path().c_str(), 0755), 0);
    box.MakeDirectory("elsewhere");
    box.MakeDirectory("open");
    ASSERT_EQ(chmod(box.Path("open").c_str(), 0777), 0);
    box.MakeDirectory("open/target/below");
    box.MakeDirectory("theirs");
    ASSERT_EQ(chown(box.Path("theirs").c_str(), kOther, kOther), 0);
    box.MakeDirectory("shared/target");
    ASSERT_EQ(chmod(box.Path("shared").c_str(), 01777), 0);
    box.MakeDirectory("listed/target/below");
    const bool lists = YGrantWriteByList(box.Path("listed"), kOther);
    // A folder of this mode and owner, or (with a target) a link of that owner to it. A link
    // refused for a folder on its way names that folder as the cause.
    struct Case {
        const char* what;
        uint32_t mode;
        uid_t owner;
        gid_t group;
        const char* target;            // below the sandbox
        YPlatformUnsafeReason reason;  // None: walked
        const char* cause = nullptr;   // below the sandbox
        YPlatformUnsafeReason causeReason = YPlatformUnsafeReason::None;
    };
    const Case cases[] = {
        {"root's folder", 0755, 0, 0, nullptr, YPlatformUnsafeReason::None},
        {"sticky, open to all", 01777, 0, 0, nullptr, YPlatformUnsafeReason::None},
        {"group write for root's group", 0775, 0, 0, nullptr, YPlatformUnsafeReason::None},
        {"open to all", 0777, 0, 0, nullptr, YPlatformUnsafeReason::OpenToOthers},
        {"group write for another group", 0775, 0, kOther, nullptr,
         YPlatformUnsafeReason::OpenToOthers},
        {"another user's, closed", 0755, kOther, kOther, nullptr,
         YPlatformUnsafeReason::ForeignOwner},
        {"another user's, sticky", 01777, kOther, kOther, nullptr,
         YPlatformUnsafeReason::ForeignOwner},
        {"root's link to root's folder", 0, 0, 0, "elsewhere", YPlatformUnsafeReason::None},
        {"another user's link", 0, kOther, kOther, "elsewhere", YPlatformUnsafeReason::ForeignLink},
        {"root's link through a folder open to all", 0, 0, 0, "open/target",
         YPlatformUnsafeReason::ForeignLink, "open", YPlatformUnsafeReason::OpenToOthers},
        // A folder a link passes through is judged as any level on the way.
        {"root's link through a folder another user may write by its access list", 0, 0, 0,
         "listed/target", YPlatformUnsafeReason::ForeignLink, "listed",
         YPlatformUnsafeReason::OpenToOthers},
        {"root's link through a folder of another user's", 0, 0, 0, "theirs/target",
         YPlatformUnsafeReason::ForeignLink, "theirs", YPlatformUnsafeReason::ForeignOwner},
        {"root's link through a sticky folder open to all", 0, 0, 0, "shared/target",
         YPlatformUnsafeReason::None},
        {"root's link to a folder of another user's", 0, 0, 0, "theirs",
         YPlatformUnsafeReason::ForeignOwner},
    };
    for (const Case& c : cases) {
        if (!lists && c.target && std::string(c.target) == "listed/target")
            continue;
        SCOPED_TRACE(c.what);
        const std::string level = box.Path("level");
        std::filesystem::remove_all(level);
        if (c.target) {
            ASSERT_EQ(symlink(box.Path(c.target).c_str(), level.c_str()), 0);
            ASSERT_EQ(lchown(level.c_str(), c.owner, c.group), 0);
        } else {
            ASSERT_EQ(mkdir(level.c_str(), 0), 0);
            ASSERT_EQ(chown(level.c_str(), c.owner, c.group), 0);
            ASSERT_EQ(chmod(level.c_str(), c.mode), 0);
        }
        for (const bool create : {false, true}) {
            YPlatformSafeWalk walk;
            YPlatformDirectory folder;
            const int error =
                YPlatformOpenSafeFolder(box.Path("level/below"), create, folder, walk);
            if (c.reason == YPlatformUnsafeReason::None) {
                EXPECT_EQ(error, create ? 0 : ENOENT) << walk.level;
                EXPECT_EQ(folder.IsOpen(), create);
            } else {
                EXPECT_EQ(error, EPERM);
                EXPECT_EQ(walk.reason, c.reason);
                EXPECT_EQ(walk.level, level);
                EXPECT_EQ(walk.cause, c.cause ? box.Path(c.cause) : "");
                EXPECT_EQ(walk.causeReason, c.causeReason);
                EXPECT_FALSE(folder.IsOpen());
            }
        }
        for (const char* folder : {"open", "listed", "elsewhere"})
            EXPECT_FALSE(std::filesystem::exists(box.Path(folder) + "/target/below/below"));
    }
}

// An access list giving another user write: the group bits are its mask, so group write there is
// not only the group's.
TEST(PlatformSafeWalk, AFolderWhoseAccessListLetsAnotherUserWriteIsRefused)
{
    YTestSandbox box;
    box.MakeDirectory("listed");
    if (!YGrantWriteByList(box.Path("listed"), kOther))
        GTEST_SKIP() << "no access lists here";
    ASSERT_EQ(ModeOf(box.Path("listed")) & 0070, 0070u);
    YPlatformSafeWalk walk;
    YPlatformDirectory folder;
    EXPECT_EQ(YPlatformOpenSafeFolder(box.Path("listed"), false, folder, walk), EPERM);
    EXPECT_EQ(walk.reason, YPlatformUnsafeReason::OpenToOthers);
    EXPECT_EQ(walk.level, box.Path("listed"));
}

// The folder a walk ends at when the run's own files go into it (filesGoIn) must be closed to
// others' writes even when sticky: names others put into a shared folder would be taken for the
// run's. The same folder on the way, or as an end without filesGoIn, passes. A folder of the
// user's own that narrow accepts is narrowed and keeps its sticky bit.
TEST(PlatformSafeWalk, TheFolderFilesGoIntoIsClosedToOthersEvenWhenSticky)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "other users' groups are given by root";
    YTestSandbox box;
    ASSERT_EQ(chmod(box.Path().c_str(), 0755), 0);
    struct Case {
        const char* what;
        uint32_t mode;
        gid_t group;
        bool listed;  // another user may write by an access list
        bool link;    // place is root's link to the folder
        bool refused;
    };
    const Case cases[] = {
        {"sticky, open to all", 01777, 0, false, false, true},
        {"sticky, group write for another group", 01775, kOther, false, false, true},
        {"sticky, another user may write by its access list", 01755, 0, true, false, true},
        {"root's link to a sticky folder open to all", 01777, 0, false, true, true},
        {"sticky, closed", 01755, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(box.Path("place"));
        std::filesystem::remove_all(box.Path("folder"));
        const std::string folderPath = box.Path(c.link ? "folder" : "place");
        ASSERT_EQ(mkdir(folderPath.c_str(), 0), 0);
        ASSERT_EQ(chown(folderPath.c_str(), 0, c.group), 0);
        ASSERT_EQ(chmod(folderPath.c_str(), c.mode), 0);
        if (c.listed && !YGrantWriteByList(folderPath, kOther))
            continue;
        if (c.link) {
            ASSERT_EQ(symlink(folderPath.c_str(), box.Path("place").c_str()), 0);
        }
        const auto walkTo = [](const std::string& path, bool filesGoIn, YPlatformSafeWalk& walk) {
            walk.filesGoIn = filesGoIn;
            YPlatformDirectory folder;
            const int error = YPlatformOpenSafeFolder(path, true, folder, walk);
            EXPECT_EQ(folder.IsOpen(), error == 0);
            return error;
        };
        YPlatformSafeWalk into, passed, below;
        EXPECT_EQ(walkTo(box.Path("place"), true, into), c.refused ? EPERM : 0);
        if (c.refused) {
            EXPECT_EQ(into.reason, YPlatformUnsafeReason::OpenToOthers);
            EXPECT_EQ(into.level, box.Path("place"));
        }
        EXPECT_EQ(walkTo(box.Path("place"), false, passed), 0) << passed.level;
        EXPECT_EQ(walkTo(box.Path("place/below"), true, below), 0) << below.level;
        // A walk that ends where it starts judges its start as its end.
        YPlatformDirectory top, folder;
        ASSERT_EQ(top.Open(box.Path("place")), 0);
        YPlatformSafeWalk start;
        start.filesGoIn = true;
        EXPECT_EQ(YPlatformOpenSafeFolderBelow(top, box.Path("place"), "", false, folder, start),
                  c.refused ? EPERM : 0);
        EXPECT_EQ(ModeOf(folderPath), c.mode | (c.listed ? 0070 : 0)) << "nothing narrowed";
    }

    // The user's own folder left open, sticky: narrowed, not refused; only looked at, it passes
    // as it stands (the run that follows narrows it).
    box.MakeDirectory("own");
    ASSERT_EQ(chmod(box.Path("own").c_str(), 01777), 0);
    YPlatformSafeWalk looking;
    looking.filesGoIn = true;
    looking.lookOnly = true;
    looking.narrow = [&](const std::string& level) { return level == box.Path("own"); };
    YPlatformDirectory looked;
    EXPECT_EQ(YPlatformOpenSafeFolder(box.Path("own"), false, looked, looking), 0);
    EXPECT_EQ(ModeOf(box.Path("own")), 01777u);
    YPlatformSafeWalk narrowing;
    narrowing.filesGoIn = true;
    narrowing.narrow = [&](const std::string& level) { return level == box.Path("own"); };
    YPlatformDirectory folder;
    EXPECT_EQ(YPlatformOpenSafeFolder(box.Path("own"), false, folder, narrowing), 0);
    EXPECT_EQ(ModeOf(box.Path("own")), 01755u);
}

// A level the walk may narrow (a folder the program made that an earlier build left open) loses
// group and other write and is walked; another user's is never narrowed. A level someone else made
// at a missing name while the walk makes it is judged like one that was there.
TEST(PlatformSafeWalk, OwnFoldersAreNarrowedAndFoldersMadeMeanwhileAreJudged)
{
    YTestSandbox box;
    box.MakeDirectory("made/inner");
    ASSERT_EQ(chmod(box.Path("made").c_str(), 0777), 0);
    ASSERT_EQ(chmod(box.Path("made/inner").c_str(), 0777), 0);
    std::set<std::string> asked;
    YPlatformSafeWalk walk;
    walk.narrow = [&](const std::string& level) {
        asked.insert(level);
        return level == box.Path("made");
    };
    YPlatformDirectory folder;
    EXPECT_EQ(YPlatformOpenSafeFolder(box.Path("made/inner"), false, folder, walk), EPERM);
    EXPECT_EQ(walk.level, box.Path("made/inner")) << "only what narrow accepts is narrowed";
    EXPECT_EQ(ModeOf(box.Path("made")), 0755u);
    EXPECT_EQ(ModeOf(box.Path("made/inner")), 0777u);
    EXPECT_EQ(asked, (std::set<std::string>{box.Path("made"), box.Path("made/inner")}));

    if (geteuid() != 0)
        return;
    // Made meanwhile by someone else: the walk's own make finds the name taken.
    ASSERT_EQ(chmod(box.Path().c_str(), 0755), 0);
    YPlatformSafeWalk racing;
    racing.make = [](const YPlatformDirectory& parent, const std::string& name,
                     const std::string&) {
        mkdirat(parent.Descriptor(), name.c_str(), 0777);
        fchownat(parent.Descriptor(), name.c_str(), kOther, kOther, AT_SYMLINK_NOFOLLOW);
        return parent.MakeDirectory(name);
    };
    EXPECT_EQ(YPlatformOpenSafeFolder(box.Path("raced/deeper"), true, folder, racing), EPERM);
    EXPECT_EQ(racing.reason, YPlatformUnsafeReason::ForeignOwner);
    EXPECT_EQ(racing.level, box.Path("raced"));
    EXPECT_FALSE(std::filesystem::exists(box.Path("raced/deeper")));
    // Theirs is never narrowed.
    ASSERT_EQ(chown(box.Path("made").c_str(), kOther, kOther), 0);
    ASSERT_EQ(chmod(box.Path("made").c_str(), 0777), 0);
    YPlatformSafeWalk theirs;
    theirs.narrow = [](const std::string&) { return true; };
    EXPECT_EQ(YPlatformOpenSafeFolder(box.Path("made"), false, folder, theirs), EPERM);
    EXPECT_EQ(ModeOf(box.Path("made")), 0777u);
}

// A file a run of root's acts on (its record) is read only when it is a regular file with one
// name, the user's or root's, that nobody else may write; it is never opened otherwise.
TEST(PlatformSafeWalk, AFileIsTakenOnlyWhenNoOtherUserCouldHaveWrittenIt)
{
    YTestSandbox box;
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> prepare;
        YPlatformUnsafeFile why;
        bool needsRoot;
    };
    const auto file = [&](uint32_t mode, uid_t owner) {
        return [&box, mode, owner](const std::string& path) {
            box.WriteFile("record", "x");
            chmod(path.c_str(), mode);
            chown(path.c_str(), owner, owner);
        };
    };
    const Case cases[] = {
        {"the user's own", file(0644, 0), YPlatformUnsafeFile::None, false},
        {"writable by all", file(0666, 0), YPlatformUnsafeFile::OpenToOthers, false},
        {"another user's", file(0644, kOther), YPlatformUnsafeFile::ForeignOwner, true},
        {"a second name",
         [&](const std::string& path) {
             box.WriteFile("other", "x");
             link(box.Path("other").c_str(), path.c_str());
         },
         YPlatformUnsafeFile::SeveralNames, false},
        {"a link to the user's file",
         [&](const std::string& path) {
             box.WriteFile("other", "x");
             symlink(box.Path("other").c_str(), path.c_str());
         },
         YPlatformUnsafeFile::NotRegular, false},
        {"a pipe", [](const std::string& path) { mkfifo(path.c_str(), 0644); },
         YPlatformUnsafeFile::NotRegular, false},
    };
    YPlatformDirectory folder;
    ASSERT_EQ(folder.Open(box.Path()), 0);
    for (const Case& c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.what);
        std::filesystem::remove(box.Path("record"));
        std::filesystem::remove(box.Path("other"));
        c.prepare(box.Path("record"));
        int fd = -1;
        YPlatformUnsafeFile why = YPlatformUnsafeFile::None;
        const int error = YPlatformOpenSafeFile(folder, "record", fd, why);
        EXPECT_EQ(error, c.why == YPlatformUnsafeFile::None ? 0 : EPERM);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(fd >= 0, error == 0);
        if (fd >= 0)
            close(fd);
    }
    int fd = -1;
    YPlatformUnsafeFile why = YPlatformUnsafeFile::None;
    EXPECT_EQ(YPlatformOpenSafeFile(folder, "missing", fd, why), ENOENT);
}

// The system reads a name up to its first NUL byte: a level named "..\0x" would climb as "..".
// Every name holding one is refused, wherever it stands in the path, before anything is opened
// or made. The last row is how a fuzz target climbed from a folder to the system's /etc.
TEST(PlatformSafeWalk, ANameHoldingANulByteIsRefused)
{
    YTestSandbox box;
    box.MakeDirectory("in/deep/er");
    std::string toEtc;
    for (int level = 0; level < 32; ++level)
        toEtc += std::string("..\0/", 4);
    toEtc += "etc";
    const std::string cases[] = {
        std::string("..\0x", 4),
        std::string("er/..\0", 6),
        std::string("er\0x/made", 9),
        std::string(".\0", 2),
        toEtc,
    };
    YPlatformDirectory deep;
    ASSERT_EQ(deep.Open(box.Path("in/deep")), 0);
    const std::string before = YListTree(box.Path());
    for (const std::string& relative : cases) {
        SCOPED_TRACE(relative.substr(0, 12));
        for (const bool create : {false, true}) {
            YPlatformSafeWalk below, fromTop;
            YPlatformDirectory folder;
            EXPECT_EQ(YPlatformOpenSafeFolderBelow(deep, box.Path("in/deep"), relative, create,
                                                   folder, below),
                      EINVAL);
            EXPECT_FALSE(folder.IsOpen());
            EXPECT_EQ(YPlatformOpenSafeFolder(box.Path("in/deep/") + relative, create, folder,
                                              fromTop),
                      EINVAL);
            EXPECT_FALSE(folder.IsOpen());
        }
    }
    EXPECT_EQ(YListTree(box.Path()), before) << "nothing made";
}
