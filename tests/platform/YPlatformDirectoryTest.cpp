/*
 * Runs YPlatformDirectory against real files, folders and links in a YTestSandbox. A test opens a
 * folder by its path, hands that object names relative to it, and compares the errno value
 * returned (0 for success) with the one expected, then looks at what is on disk. Tests built on
 * DirectoryWalkBox also compare a listing of the folder beside the tree with one taken at the
 * start, so that an effect which slipped through a link shows there. Cases that need a second user
 * run only as root. The umask belongs to the whole process, so tests that change it put it back
 * before an assertion can end them.
 */
#include "platform/YPlatformDirectory.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestSandbox.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A sandbox with a tree "in" and, beside it, the folder "outside" that links inside lead to.
struct DirectoryWalkBox {
    YTestSandbox box;
    // The listing of "outside" as the constructor left it, which tests compare with Outside()
    // after their operations.
    std::string before;
    // Builds one link to a folder and one to a file, both leading out of "in". The link
    // in/real/victim has the same name as the file it leads to, so an operation on "victim" that
    // followed it would land on the precious one.
    DirectoryWalkBox()
    {
        box.WriteFile("outside/victim", "precious");
        box.WriteFile("outside/deeper/victim", "precious too");
        box.MakeDirectory("in/real");
        box.MakeLink(box.Path("outside"), "in/link");
        box.MakeLink(box.Path("outside/victim"), "in/real/victim");
        // Taken once both files of "outside" are written; any earlier and the later comparisons
        // would differ without a fault in the code tested. The links lie under "in" and play no
        // part in this listing.
        before = YListTree(box.Path("outside"));
    }
    // Lists the folder anew at each call, so it shows the state at the moment of asking.
    std::string Outside() const { return YListTree(box.Path("outside")); }
};

} // namespace

TEST(PlatformDirectory, WalksRefuseLinksAndLevelsAbove)
{
    DirectoryWalkBox fixture;
    YPlatformDirectory root;
    ASSERT_EQ(root.Open(fixture.box.Path("in")), 0);
    struct Case { const char* relative; bool create; int error; };
    // The cases share one tree and run in order: the second makes real/new/deeper, which the
    // checks after the loop rely on. "link/deeper" exists in "outside", so a walk that followed
    // the link would succeed, and "link/made" would appear there. "real/../link" gives EINVAL, not
    // ELOOP: the ".." decides, although a link stands at the end.
    const Case cases[] = {
        {"real", false, 0},           {"real/new/deeper", true, 0}, {"link", false, ELOOP},
        {"link/deeper", true, ELOOP}, {"link/made", true, ELOOP},   {"real/victim", false, ELOOP},
        {"missing", false, ENOENT},   {"../in", false, EINVAL},     {"real/../link", true, EINVAL},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so that IsOpen speaks of this walk and not of a folder
        // left open by the one before.
        YPlatformDirectory result;
        EXPECT_EQ(root.OpenPath(c.relative, c.create, result), c.error) << c.relative;
        EXPECT_EQ(result.IsOpen(), c.error == 0) << c.relative;
    }
    // An ordinary file, to tell "not a folder" (ENOTDIR) from the ELOOP a link gives.
    fixture.box.WriteFile("in/file", "");
    YPlatformDirectory child;
    EXPECT_EQ(root.OpenChild("file", child), ENOTDIR);
    // real/new is there by now, so EINVAL comes from the slash in the name and not from a missing
    // folder.
    EXPECT_EQ(root.OpenChild("real/new", child), EINVAL) << "one level at a time";
    EXPECT_TRUE(fixture.box.Exists("in/real/new/deeper"));
    EXPECT_EQ(fixture.Outside(), fixture.before);
}

// A walk that follows the user's own links follows a link only when the link, every further link
// and every folder its way passes through are the user's or root's: anyone else could point a
// link of theirs, or one inside a folder of theirs, anywhere. Where the chain ends is the caller's
// to judge. Relative contents, ".." among them, resolve from the link's own folder.
TEST(PlatformDirectory, OwnLinksAreFollowedOnlyThroughLevelsOfTheUserOrRoot)
{
    YTestSandbox box;
    box.MakeDirectory("in");
    box.MakeDirectory("target/deeper");
    box.WriteFile("file", "");
    box.MakeLink(box.Path("target"), "in/own");
    // Relative to "in", where the link lies: "../target/deeper" goes up to the sandbox and down
    // again, whatever the working directory of the test is.
    box.MakeLink("../target/deeper", "in/relative");
    box.MakeLink("relative", "in/chain");
    // Resolved step by step: chain leads to relative, that to target/deeper, and ".." from there
    // is target. Cancelling "chain/.." as text would give "in" instead, which the inode comparison
    // below would catch.
    box.MakeLink("chain/..", "in/up");
    // A link to itself never reaches a folder, so the walk has to give up on its own; it reports
    // ELOOP, the value a refused link gives too.
    box.MakeLink("loop", "in/loop");
    box.MakeLink(box.Path("missing"), "in/dangling");
    box.MakeLink(box.Path("file"), "in/file");
    // Giving a file or folder to another user takes root, so without it the foreign cases are
    // neither set up nor run.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_TRUE(box.MakeForeignLink(box.Path("target"), "theirs"));
        box.MakeDirectory("owned/sub");
        // chown changes this one folder and not what is in it: owned/sub stays root's. So
        // "through-owned" is refused for the level passed on the way, not for the folder it ends
        // at.
        ASSERT_EQ(chown(box.Path("owned").c_str(), 65534, 65534), 0);
        ASSERT_TRUE(box.MakeForeignLink(box.Path("target"), "in/foreign"));
        // The next two links are the user's own, but their way leads over a foreign one: the first
        // ends at it, the second passes through it to "deeper". A check of the first link's owner
        // alone would let both through.
        box.MakeLink(box.Path("theirs"), "in/to-theirs");
        box.MakeLink(box.Path("theirs/deeper"), "in/through-theirs");
        box.MakeLink(box.Path("owned/sub"), "in/through-owned");
        box.MakeLink(box.Path("owned"), "in/to-owned");
    }
    struct Case {
        const char* link;
        int error;
        // Null where the walk is expected to fail and there is no folder to compare.
        const char* reached;  // below the sandbox
        // Set for cases that rest on another user's link or folder.
        bool needsRoot;
    } cases[] = {
        {"own", 0, "target", false},
        {"relative", 0, "target/deeper", false},
        {"chain", 0, "target/deeper", false},
        {"up", 0, "target", false},
        {"loop", ELOOP, nullptr, false},
        {"dangling", ENOENT, nullptr, false},
        {"file", ENOTDIR, nullptr, false},
        {"foreign", ELOOP, nullptr, true},
        {"to-theirs", ELOOP, nullptr, true},
        {"through-theirs", ELOOP, nullptr, true},
        {"through-owned", ELOOP, nullptr, true},
        {"to-owned", 0, "owned", true},
        // Walked on below it, what a link leads to must be trusted too: its owner could move the
        // levels below.
        {"to-owned/sub", ELOOP, nullptr, true},
        {"own/deeper", 0, "target/deeper", false},
    };
    YPlatformDirectory in;
    ASSERT_EQ(in.Open(box.Path("in")), 0);
    for (const Case& c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.link);
        YPlatformDirectory result;
        // The last argument gives leave to follow links; the call at the end of the loop leaves it
        // out and must be refused for the same names.
        EXPECT_EQ(in.OpenPath(c.link, false, result, true), c.error);
        EXPECT_EQ(result.IsOpen(), c.error == 0);
        if (c.reached && result.IsOpen()) {
            // An open folder is known by its descriptor and not by a path, so the two are compared
            // by inode number: the one reached by the walk against the one named by its plain
            // path.
            struct stat reached {}, expected {};
            ASSERT_EQ(fstat(result.Descriptor(), &reached), 0);
            ASSERT_EQ(stat(box.Path(c.reached).c_str(), &expected), 0);
            EXPECT_EQ(reached.st_ino, expected.st_ino);
        }
        // Without leave to follow, every one of them is a link in the way.
        EXPECT_EQ(in.OpenPath(c.link, false, result), ELOOP);
    }
}

// Folders made for a caller that keeps others out are closed from the start, whatever the umask
// would let through.
TEST(PlatformDirectory, LevelsAreMadeWithTheGivenPermissions)
{
    YTestSandbox box;
    box.MakeDirectory("in");
    YPlatformDirectory root, made;
    ASSERT_EQ(root.Open(box.Path("in")), 0);
    // With umask 0 nothing is taken off the modes asked for, so a mode wider than the given one
    // would show on disk.
    const mode_t umaskBefore = umask(0);
    const int error = root.OpenPath("a/b", true, made, false, 0750);
    const int single = root.MakeDirectory("c", 0700);
    // Put back before the assertions: a failing ASSERT leaves the test at once, and the tests
    // after it would run under umask 0.
    umask(umaskBefore);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(single, 0);
    // Both levels made by the walk are looked at, since "a" was made on the way to "a/b" and must
    // be no wider than the last one.
    for (const auto& [name, mode] : {std::pair<const char*, uint32_t>{"a", 0750}, {"a/b", 0750},
                                     {"c", 0700}}) {
        struct stat info {};
        ASSERT_EQ(stat(box.Path(std::string("in/") + name).c_str(), &info), 0) << name;
        // The mask drops the file type and keeps the permission bits together with set-user-ID,
        // set-group-ID and sticky, so a stray one of those fails as well.
        EXPECT_EQ(info.st_mode & 07777, mode) << name;
    }
}

TEST(PlatformDirectory, ReplacingAFileReplacesALinkAtItsNameAndLeavesNoTemporary)
{
    DirectoryWalkBox fixture;
    YPlatformDirectory real;
    ASSERT_EQ(real.Open(fixture.box.Path("in/real")), 0);
    // "victim" is a link to outside/victim here. Written through, the bytes would land there;
    // instead the name itself comes to stand for a new file.
    ASSERT_EQ(real.ReplaceFile("victim", "entry", 0755), 0);
    EXPECT_EQ(fixture.box.ReadFile("in/real/victim"), "entry");
    YPlatformFileStatus status;
    ASSERT_EQ(real.Status("victim", status), 0);
    EXPECT_EQ(status.kind, YPlatformFileKind::File);
    // Asks for the owner's execute bit alone, because the bits for group and others depend on the
    // umask the tests are run with.
    EXPECT_NE(status.permissions & 0100, 0u);
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    ASSERT_EQ(real.List(entries), 0);
    // "victim" was the one entry of the folder, so a count of one rules out a temporary left
    // behind, and shows as well that List leaves out "." and "..".
    EXPECT_EQ(entries.size(), 1u) << "the temporary is gone";
    EXPECT_EQ(fixture.Outside(), fixture.before);
}

// A folder renamed into a free name only: whatever stands at the name, an empty folder included,
// stays, and so does the folder that was to take its place.
TEST(PlatformDirectory, RenamingToAFreeNameNeverReplacesWhatIsThere)
{
    YTestSandbox box;
    box.MakeDirectory("in/made/inside");
    YPlatformDirectory in;
    ASSERT_EQ(in.Open(box.Path("in")), 0);
    // The names stay taken from round to round, and "made" must outlive each refusal: it is the
    // source of the next round and of the rename that succeeds at the end.
    for (const char* taken : {"empty", "file", "link"}) {
        SCOPED_TRACE(taken);
        if (std::string(taken) == "empty")
            box.MakeDirectory(std::string("in/") + taken);
        else if (std::string(taken) == "file")
            box.WriteFile(std::string("in/") + taken, "someone's");
        else
            box.MakeLink(box.Path("in/made"), std::string("in/") + taken);
        // Taken after the name is occupied, so the comparison covers both the thing standing there
        // and the folder that was to replace it.
        const std::string before = YListTree(box.Path("in"));
        EXPECT_EQ(in.RenameToFree("made", taken), EEXIST);
        EXPECT_EQ(YListTree(box.Path("in")), before);
    }
    ASSERT_EQ(in.RenameToFree("made", "free"), 0);
    YPlatformFileStatus status;
    EXPECT_EQ(in.Status("made", status), ENOENT);
    YPlatformDirectory free;
    ASSERT_EQ(in.OpenChild("free", free), 0);
    // The folder moved with its contents: what was made/inside is found below the new name.
    ASSERT_EQ(free.Status("inside", status), 0);
    EXPECT_EQ(status.kind, YPlatformFileKind::Directory);
}

TEST(PlatformDirectory, UniqueFilesAreNewFilesNamedByTheirPrefixOpenToReadAndWrite)
{
    DirectoryWalkBox fixture;
    YPlatformDirectory real;
    ASSERT_EQ(real.Open(fixture.box.Path("in/real")), 0);
    std::string first, second;
    int fd = -1, other = -1;
    // Twice the same prefix, so the names can differ only in the part the call adds.
    ASSERT_EQ(real.CreateUnique("victim.part-", fd, first), 0);
    ASSERT_EQ(real.CreateUnique("victim.part-", other, second), 0);
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.rfind("victim.part-", 0), 0u) << name;
        // Six characters follow the prefix: 12 for "victim.part-" and 6 more make 18. IsUniqueName
        // counts on exactly that length.
        EXPECT_EQ(name.size(), std::string("victim.part-").size() + 6) << name;
    }
    // Written and read back through the one descriptor: nothing opens the name again.
    ASSERT_EQ(write(fd, "entry", 5), 5);
    char back[8] = {};
    EXPECT_EQ(pread(fd, back, sizeof back, 0), 5);
    EXPECT_STREQ(back, "entry");
    YPlatformFileStatus status;
    ASSERT_EQ(real.Status(first, status), 0);
    EXPECT_EQ(status.kind, YPlatformFileKind::File);
    EXPECT_EQ(status.permissions & 0777, 0600u);
    close(fd);
    close(other);
    EXPECT_EQ(real.CreateUnique("a/b", fd, first), EINVAL) << "one level only";
    // fd still held the number closed above. A failed call sets it to -1, so a caller cannot go on
    // to use a number that may by then belong to another file.
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(fixture.Outside(), fixture.before);
}

TEST(PlatformDirectory, TemporariesOfTheLongestNameAreNoLongerThanAnyOthers)
{
    DirectoryWalkBox fixture;
    YPlatformDirectory real;
    ASSERT_EQ(real.Open(fixture.box.Path("in/real")), 0);
    // 255 bytes is the longest name common Linux file systems take, so a temporary named by adding
    // to the file's own name could not be made.
    const std::string longest(255, 'x');
    // The tag stands for the name across runs and builds: a later run finds by it what a killed
    // one left.
    EXPECT_EQ(YPlatformDirectory::TemporaryTag("setup.exe"), "00c2f26ed6efdce8");
    EXPECT_NE(YPlatformDirectory::TemporaryTag(longest), YPlatformDirectory::TemporaryTag("x"));
    EXPECT_EQ(YPlatformDirectory::TemporaryPrefix(longest, ".m-"),
              YPlatformDirectory::TemporaryTag(longest) + ".m-");
    // Filled in pairs, the unique name and then the numbered temporary: 0 and 1 are for "x", 2 and
    // 3 for the longest name.
    std::vector<std::string> names;
    for (const std::string& name : {std::string("x"), longest}) {
        int fd = -1;
        std::string made;
        ASSERT_EQ(real.CreateUnique(YPlatformDirectory::TemporaryPrefix(name, ".m-"), fd, made), 0);
        close(fd);
        names.push_back(made);
        ASSERT_EQ(real.CreateTemporary(name, fd, made), 0) << name.size();
        close(fd);
        // Renaming onto the real name shows that the long name itself is usable and the temporary
        // lies in the same folder. The string made keeps the old name, which is what gets
        // measured.
        ASSERT_EQ(real.Rename(made, real, name), 0);
        names.push_back(made);
    }
    // Both are 25 long: 16 digits of tag, 3 of the marker and the 6 added characters.
    EXPECT_EQ(names[0].size(), names[2].size());
    // Only the counter's digits may grow.
    EXPECT_LE(names[3].size(), names[1].size() + 1);
    // The name exists already from the rename above, so this replaces a file at full name length,
    // temporary included.
    EXPECT_EQ(real.ReplaceFile(longest, "whole"), 0);
    EXPECT_EQ(fixture.box.ReadFile("in/real/" + longest), "whole");
}

// A clean-up removes a temporary by its name: only the exact forms CreateTemporary and
// CreateUnique write are taken, never a name a user may give a file of theirs.
TEST(PlatformDirectory, OnlyTheFormsTheProgramWritesAreTakenForItsTemporaries)
{
    DirectoryWalkBox fixture;
    YPlatformDirectory real;
    ASSERT_EQ(real.Open(fixture.box.Path("in/real")), 0);
    const std::string marker = ".m-";
    // Names with a dot inside, with a leading dot and of full length: whichever the name, its
    // temporaries must be found again by the tag.
    for (const std::string& name : {std::string("setup.exe"), std::string("Manual.desktop"),
                                    std::string(255, 'x'), std::string(".values")}) {
        SCOPED_TRACE(name.substr(0, 20));
        // One character more than the name. For the longest that is 256, too long for a file, but
        // it is only ever turned into a tag and never created.
        const std::string other = name + "2";
        int fd = -1;
        std::string made;
        ASSERT_EQ(real.CreateTemporary(name, fd, made), 0);
        close(fd);
        int pid = 0;
        EXPECT_TRUE(YPlatformDirectory::IsTemporaryOf(made, name, &pid)) << made;
        // The process id is read back out of the name, which lets a caller tell whose temporary it
        // found.
        EXPECT_EQ(pid, getpid());
        EXPECT_TRUE(YPlatformDirectory::IsTemporaryName(made));
        EXPECT_FALSE(YPlatformDirectory::IsTemporaryOf(made, other));
        // The two forms exclude each other, here and in the last check of the loop: a numbered
        // temporary is not taken for a unique file, nor the other way round.
        EXPECT_FALSE(YPlatformDirectory::IsUniqueName(made, marker));
        ASSERT_EQ(real.CreateUnique(YPlatformDirectory::TemporaryPrefix(name, marker), fd, made), 0);
        close(fd);
        EXPECT_TRUE(YPlatformDirectory::IsUniqueOf(made, marker, name)) << made;
        EXPECT_TRUE(YPlatformDirectory::IsUniqueName(made, marker));
        EXPECT_FALSE(YPlatformDirectory::IsUniqueOf(made, marker, other));
        EXPECT_FALSE(YPlatformDirectory::IsUniqueName(made, ".n-"));
        EXPECT_FALSE(YPlatformDirectory::IsTemporaryName(made));
    }

    const std::string tag = YPlatformDirectory::TemporaryTag("notes.txt");
    // Upper-casing changes the tag only where it holds a letter. With digits alone it would equal
    // tag, and the refusals expected of it below could not hold.
    std::string upper = tag;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string running = std::to_string(getpid());
    struct Case {
        std::string name;
        bool taken;
    };
    // Any tag.
    const Case numbered[] = {
        {"." + tag + ".1.0.tmp", true},
        {"." + tag + "." + running + ".17.tmp", true},
        {"." + tag + ".2147483647.4294967295.tmp", true},
        // A user's names of that shape.
        {".notes.2024.1.tmp", false},
        {"..2024.1.tmp", false},
        {".report.7.3.tmp", false},
        {".a.b.1.2.tmp", false},
        {".draft.2026.1.tmp", false},
        {".notes." + running + ".1.tmp", false},
        {".0123456789abcdef.notes.1.2.tmp", false},
        // Near the form, but never written so.
        {"." + tag + ".017067.4.tmp", false},
        {"." + tag + ".1.04.tmp", false},
        {"." + tag + ".0.1.tmp", false},
        {"." + tag + ".+1.2.tmp", false},
        {"." + tag + ".-1.2.tmp", false},
        {"." + tag + ".1 .2.tmp", false},
        {"." + tag + ".2147483648.1.tmp", false},
        {"." + tag + ".1.4294967296.tmp", false},
        {"." + tag + ".1.99999999999999999999999.tmp", false},
        {"." + tag + ".1.tmp", false},
        {"." + tag + ".1.2.3.tmp", false},
        {"." + tag + "..2.tmp", false},
        {"." + tag + ".1..tmp", false},
        {"." + tag + ".1.2.TMP", false},
        {"." + tag + ".1.2.tmp.bak", false},
        {"." + upper + ".1.2.tmp", false},
        {"." + tag.substr(1) + ".1.2.tmp", false},
        {"." + tag + "0.1.2.tmp", false},
        {tag + ".1.2.tmp", false},
        {"", false},
        {".tmp", false},
    };
    for (const Case& c : numbered)
        EXPECT_EQ(YPlatformDirectory::IsTemporaryName(c.name), c.taken) << c.name;
    // Of one file: its tag only. The file's own name in the tag's place, as an earlier build
    // wrote it, is a name a user's file can have.
    const std::string state = YPlatformDirectory::TemporaryTag("downloader.dat");
    // The second entry has a valid form but the tag of notes.txt: IsTemporaryName would take it,
    // IsTemporaryOf must not.
    const Case numberedOf[] = {
        {"." + state + ".12.3.tmp", true},
        {"." + tag + ".12.3.tmp", false},
        {".downloader.dat.12.3.tmp", false},
        {".downloader.dat.012.3.tmp", false},
        {".downloader.dat2.12.3.tmp", false},
        {".downloader.dat.12.3.tmp.old", false},
        {".x.downloader.dat.12.3.tmp", false},
    };
    for (const Case& c : numberedOf)
        EXPECT_EQ(YPlatformDirectory::IsTemporaryOf(c.name, "downloader.dat"), c.taken) << c.name;

    // After the marker come exactly six lower-case letters or digits: five, seven, capitals and a
    // dash are refused. The "x" in front makes the part before the marker 17 characters long, and
    // the last entry is right but for its marker.
    const Case unique[] = {
        {tag + marker + "abc123", true},
        {tag + marker + "000000", true},
        {tag + marker + "ABCDEF", false},
        {tag + marker + "abc12", false},
        {tag + marker + "abc1234", false},
        {tag + marker + "abc-12", false},
        {upper + marker + "abc123", false},
        {"x" + tag + marker + "abc123", false},
        {marker + "abc123", false},
        {"notes.txt" + marker + "abc123", false},
        {tag + ".n-abc123", false},
    };
    for (const Case& c : unique)
        EXPECT_EQ(YPlatformDirectory::IsUniqueName(c.name, marker), c.taken) << c.name;
    // Of one file as above: "backup" and "mycopy" are six letters.
    const Case uniqueOf[] = {
        {tag + marker + "abc123", true},
        {YPlatformDirectory::TemporaryTag("notes") + marker + "abc123", false},
        {"notes.txt" + marker + "abc123", false},
        {"notes.txt" + marker + "backup", false},
        {"notes.txt" + marker + "mycopy", false},
    };
    for (const Case& c : uniqueOf)
        EXPECT_EQ(YPlatformDirectory::IsUniqueOf(c.name, marker, "notes.txt"), c.taken) << c.name;
    // Tag and ending both fit here; with no marker to set them apart, the answer is still no.
    EXPECT_FALSE(YPlatformDirectory::IsUniqueOf(tag + "abc123", "", "notes.txt"));
}

TEST(PlatformDirectory, CopiesRefuseALinkAtTheTargetAndKeepTheSourceItself)
{
    DirectoryWalkBox fixture;
    fixture.box.WriteFile("in/real/source", "new bytes");
    YPlatformDirectory real;
    ASSERT_EQ(real.Open(fixture.box.Path("in/real")), 0);
    // Starts as true so that the check after the call proves it was set to false, and not merely
    // left alone.
    bool sourceFailed = true;
    EXPECT_EQ(real.CopyFile(real, "source", "victim", sourceFailed), ELOOP);
    EXPECT_FALSE(sourceFailed);
    // Copying a file onto itself succeeds and leaves its bytes. A copy that emptied the target
    // before reading would lose them here.
    EXPECT_EQ(real.CopyFile(real, "source", "source", sourceFailed), 0);
    EXPECT_EQ(fixture.box.ReadFile("in/real/source"), "new bytes");
    // The same ELOOP as for the linked target above; sourceFailed is what tells the caller which
    // end was at fault.
    EXPECT_EQ(real.CopyFile(real, "victim", "copy", sourceFailed), ELOOP);
    EXPECT_TRUE(sourceFailed) << "a linked source is not read through either";

    // A link is copied as a link, over a file or link of that name.
    YPlatformDirectory in;
    ASSERT_EQ(in.Open(fixture.box.Path("in")), 0);
    // "source" is an ordinary file until now, and the link takes its place. The check reads the
    // link's own text, so it sees where the link points without going there.
    ASSERT_EQ(real.CopyLink(in, "link", "source"), 0);
    EXPECT_EQ(std::filesystem::read_symlink(fixture.box.Path("in/real/source")),
              fixture.box.Path("outside"));
    EXPECT_EQ(fixture.Outside(), fixture.before);
}

TEST(PlatformDirectory, TreeDeletionRemovesLinksAsLinksAndNamesTheFailure)
{
    DirectoryWalkBox fixture;
    fixture.box.WriteFile("in/real/a/b/c", "x");
    YPlatformDirectory sandbox;
    ASSERT_EQ(sandbox.Open(fixture.box.Path()), 0);
    std::string failed;
    bool directory = false;
    // With true the folder itself stays and only its contents go; with false, as further down, the
    // folder goes too.
    ASSERT_EQ(sandbox.DeleteTree("in", true, failed, directory), 0);
    EXPECT_TRUE(fixture.box.Exists("in"));
    EXPECT_TRUE(std::filesystem::is_empty(fixture.box.Path("in")));
    EXPECT_EQ(fixture.Outside(), fixture.before);

    // A failure is named by its path below the directory.
    fixture.box.WriteFile("in/held/file", "x");
    // Root is not held back by permission bits, so the failure can be brought about only as an
    // ordinary user.
    if (geteuid() != 0) {
        // Taking a file out needs write permission on its folder, so 0500 lets the deletion look
        // into "held" but not remove the file. The file is therefore named as the failure, and
        // directory is false.
        chmod(fixture.box.Path("in/held").c_str(), 0500);
        EXPECT_EQ(sandbox.DeleteTree("in", false, failed, directory), EACCES);
        EXPECT_EQ(failed, "in/held/file");
        EXPECT_FALSE(directory);
        // Write permission is given back, or the deletion that follows would fail at the same
        // file.
        chmod(fixture.box.Path("in/held").c_str(), 0700);
    }
    ASSERT_EQ(sandbox.DeleteTree("in", false, failed, directory), 0);
    EXPECT_FALSE(fixture.box.Exists("in"));
}

TEST(PlatformDirectory, TreeDeletionNeverEntersAFolderSwappedForALink)
{
    DirectoryWalkBox fixture;
    YPlatformDirectory in;
    ASSERT_EQ(in.Open(fixture.box.Path("in")), 0);
    fixture.box.MakeDirectory("held");
    YLinkSwapRace race(fixture.box.Path("in/real"), fixture.box.Path("outside"),
                       fixture.box.Path("held/real"));
    std::string failed;
    bool directory = false;
    // Each deletion takes the tree away, so it is built anew every time. Its names are those of
    // "outside", victim and deeper/victim: a deletion led through the link would find them there
    // and remove them.
    auto rebuildAndDelete = [&] {
        YWriteBelowNoFollow(fixture.box.Path("in"), "real/victim", "inside");
        YWriteBelowNoFollow(fixture.box.Path("in"), "real/deeper/victim", "inside");
        return in.DeleteTree("real", false, failed, directory);
    };
    // What the deletions return during the race is not checked, since a swap may well make one
    // fail; what counts is that "outside" is unchanged.
    race.Run(rebuildAndDelete);
    // Without a single swap the comparison below would prove nothing.
    EXPECT_GT(race.Swaps(), 0);
    EXPECT_EQ(fixture.Outside(), fixture.before);
    EXPECT_EQ(rebuildAndDelete(), 0) << "without the race";
    EXPECT_FALSE(fixture.box.Exists("in/real"));
}

// Under umask 000 every way of making a file or folder makes it closed to others from the start:
// files their owner's alone until they are complete and given their mode, folders never
// writable by others. A finished file the user keeps gets what the umask leaves, without group or
// other write.
TEST(PlatformDirectory, NothingIsEverMadeOpenToOthersWhateverTheUmask)
{
    YTestSandbox box;
    box.MakeDirectory("in");
    box.WriteFile("program", "#!/bin/sh\n");
    ASSERT_EQ(chmod(box.Path("program").c_str(), 0755), 0);
    YPlatformDirectory in, from, walked;
    ASSERT_EQ(in.Open(box.Path("in")), 0);
    ASSERT_EQ(from.Open(box.Path()), 0);
    // A file that cannot be looked at gives 07777, which no case expects, so a failed creation
    // shows up as a wrong mode.
    const auto modeOf = [&box](const std::string& name) {
        struct stat info {};
        return stat(box.Path("in/" + name).c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
    };
    // Reads the mode from the descriptor just handed out, before the file gets its final mode, and
    // closes it, so the next case can use the same variable.
    const auto openMode = [](int fd) {
        struct stat info {};
        const mode_t mode = fstat(fd, &info) == 0 ? info.st_mode & 07777 : 07777;
        close(fd);
        return mode;
    };
    // From here until the umask is put back the results are only collected; the modes are compared
    // afterwards, and nothing in between can leave the test early.
    const mode_t before = umask(0);
    struct Made { const char* how; mode_t mode, expected; };
    std::vector<Made> made;
    int fd = -1;
    std::string name;
    in.CreateUnique("unique-", fd, name);
    made.push_back({"a unique file", openMode(fd), 0600});
    in.CreateTemporary("temporary", fd, name);
    made.push_back({"a temporary", openMode(fd), 0600});
    in.OpenFile("opened", O_WRONLY | O_CREAT, fd);
    made.push_back({"a file opened to be made", openMode(fd), 0600});
    bool created = false;
    YPlatformCreateFile(box.Path("in/created"), fd, created);
    made.push_back({"a file created by path", openMode(fd), 0600});
    EXPECT_TRUE(created);
    in.MakeDirectory("folder");
    made.push_back({"a folder", modeOf("folder"), 0755});
    // Asks for 0777 and must get 0755: write for group and others is dropped even when the caller
    // wants it.
    in.MakeDirectory("wide", 0777);
    made.push_back({"a folder asked for wide open", modeOf("wide"), 0755});
    in.OpenPath("walk/deeper", true, walked);
    made.push_back({"levels of a walk", modeOf("walk/deeper"), 0755});
    YPlatformCreateDirectory(box.Path("in/by-path"));
    made.push_back({"a folder made by path", modeOf("by-path"), 0755});
    // Seen by name after the call, so this is the final mode: 0644, where the temporaries above
    // are 0600 while being written.
    in.ReplaceFile("replaced", "bytes");
    made.push_back({"a replaced file, once written", modeOf("replaced"), 0644});
    bool sourceFailed = false;
    in.CopyFile(from, "program", "copy", sourceFailed);
    made.push_back({"a copied program, once copied", modeOf("copy"), 0755});
    // The mode follows the umask of the moment: 0666 without group and other write is 0644 under
    // umask 0, and umask 077 leaves 0600 of it.
    const uint32_t open = YPlatformUserFileMode();
    umask(077);
    const uint32_t closed = YPlatformUserFileMode();
    umask(before);
    for (const Made& m : made)
        EXPECT_EQ(m.mode, m.expected) << m.how;
    EXPECT_EQ(open, 0644u);
    EXPECT_EQ(closed, 0600u);
}

// A user walks through a folder they may pass but not read (mode 0711), as a path through it
// would go; what lies below is theirs to use.
TEST(PlatformDirectory, AFolderThatMayOnlyBePassedIsWalkedThrough)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user is played by root";
    YTestSandbox box;
    // The other user has to get into the sandbox before "pass" can be tried at all.
    ASSERT_EQ(chmod(box.Path().c_str(), 0755), 0);
    box.MakeDirectory("pass/theirs");
    ASSERT_EQ(chmod(box.Path("pass").c_str(), 0711), 0);
    ASSERT_EQ(chown(box.Path("pass/theirs").c_str(), 65534, 65534), 0);
    const std::string top = box.Path();
    // The change of user cannot be taken back, so a child process makes it and the test goes on as
    // root.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user id is no longer root's, the process may not change
        // its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        YPlatformDirectory root, reached;
        int error = root.Open(top);
        if (error == 0)
            error = root.OpenPath("pass/theirs/made", true, reached);
        YPlatformFileStatus status;
        if (error == 0)
            error = reached.Status(".", status);
        // The errno value travels as the exit status, where 0 means the walk and the look at its
        // end both worked. _exit leaves without running the exit handlers and flushing the buffers
        // copied from the test program.
        _exit(error);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << std::strerror(WEXITSTATUS(status));
    EXPECT_TRUE(box.Exists("pass/theirs/made"));
}

// A name holding a NUL byte would be read by the system only up to it ("..\0x" as ".."): every
// operation on a name below a folder refuses it, and nothing above or beside is touched.
TEST(PlatformDirectory, ANameHoldingANulByteIsRefusedByEveryOperation)
{
    DirectoryWalkBox fixture;
    YTestSandbox& box = fixture.box;
    box.WriteFile("in/real/file", "x");
    YPlatformDirectory in, real;
    ASSERT_EQ(in.Open(box.Path("in")), 0);
    ASSERT_EQ(real.Open(box.Path("in/real")), 0);
    // Lists the whole sandbox and not just "outside", because a name cut at the NUL would hit
    // things inside the tree.
    const std::string before = YListTree(box.Path());
    YPlatformDirectory child;
    YPlatformFileStatus status;
    int fd = -1;
    std::string made, failed;
    bool failedDirectory = false, sourceFailed = false;
    // The lengths are given because a plain literal would end at the NUL. Cut there, the names
    // become "..", "file" and "real", all of which exist, so an operation that passed them on
    // would find something to act on.
    for (const std::string& name :
         {std::string("..\0x", 4), std::string("file\0", 5), std::string("real\0/x", 7)}) {
        SCOPED_TRACE(name.substr(0, name.find('\0')));
        // The list runs every operation in order before any result is checked. Where a call takes
        // two names the other one is valid, so EINVAL can come only from the name with the NUL.
        const std::vector<std::pair<const char*, int>> results = {
            {"OpenChild", real.OpenChild(name, child)},
            {"OpenOwnLink", real.OpenOwnLink(name, child, true)},
            {"OpenPath", in.OpenPath(name, true, child)},
            {"Status", real.Status(name, status)},
            {"MakeDirectory", real.MakeDirectory(name)},
            {"RemoveDirectory", in.RemoveDirectory(name)},
            {"DeleteFile", real.DeleteFile(name)},
            {"DeleteTree", in.DeleteTree(name, false, failed, failedDirectory)},
            {"OpenFile", real.OpenFile(name, O_WRONLY | O_CREAT, fd)},
            {"CreateTemporary", real.CreateTemporary(name, fd, made)},
            {"CreateUnique", real.CreateUnique(name, fd, made)},
            {"Rename from", real.Rename(name, real, "moved")},
            {"Rename to", real.Rename("file", real, name)},
            {"Exchange", real.Exchange("file", name)},
            {"ReplaceFile", real.ReplaceFile(name, "bytes")},
            {"CopyFile from", real.CopyFile(real, name, "copy", sourceFailed)},
            {"CopyFile to", real.CopyFile(real, "file", name, sourceFailed)},
            {"CopyLink", real.CopyLink(in, "link", name)},
        };
        for (const auto& [operation, error] : results)
            EXPECT_EQ(error, EINVAL) << operation;
        // A refused call leaves its outputs alone or closed: no folder is open and no descriptor
        // was handed out by any of the operations.
        EXPECT_FALSE(child.IsOpen());
        EXPECT_EQ(fd, -1);
    }
    EXPECT_EQ(YListTree(box.Path()), before);
    EXPECT_EQ(fixture.Outside(), fixture.before);
}
