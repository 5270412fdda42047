/*
 * Exercises the file system layer on real files: system folders, drives, listings, creating,
 * renaming, deleting, tree walks, copying and starting programs. A test lays out files through the
 * fixture's box, calls the Y functions with paths from P() or drive names, then checks the outcome
 * mostly through box or std::filesystem, so that the code under test does not vouch for itself.
 * Many failures are compared by their full message, so the wording, the path quoted and the
 * system's reason are part of the contract. Environment variables and drive mappings are state of
 * the whole process, so a test sets what it needs before the call that reads it.
 */
#include "core/YException.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "core/YSystemText.h"
#include "platform/YPlatformFiles.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A sandbox whose paths come back as YString.
class FileSystem : public ::testing::Test {
protected:
    // Without an argument this gives the top of the sandbox, which the tests use as the base for
    // relative lists.
    YString P(const std::string& relative = "") const
    {
        return YFromSystemText(box.Path(relative));
    }

    // Keeps the order of the list, so comparing with a vector checks sorting as well as content.
    // Listing() below returns a set and drops the order.
    static std::vector<std::string> Names(const YStringList& list)
    {
        std::vector<std::string> names;
        for (const YString& item : list)
            names.push_back(YToSystemText(item));
        return names;
    }

    // The framework builds a new fixture object for each test, so no test works in the box object
    // of another.
    YTestSandbox box;
};

// Drains an enumerator into a set, so the expectations do not depend on the order in which entries
// arrive. A directory gets a slash after its name: folder "sub" becomes "sub/", and the root
// drive, already named "/", becomes "//".
std::set<std::string> Listing(const YString& path, bool directories, bool files,
                              const YFileFilterList* filters = nullptr)
{
    std::set<std::string> names;
    YFileEnumerator enumerator(path, directories, files, filters);
    YFileEntry entry;
    while (enumerator.Next(entry))
        names.insert(YToSystemText(entry.name) + (entry.directory ? "/" : ""));
    return names;
}

} // namespace

// ---------------------------------------------------------------- system folders

TEST_F(FileSystem, SystemFoldersLieUnderTheRootAndTheHome)
{
    // Has to exist before the table is checked: without this folder Y_PATH_DOCUMENTS gives the
    // user's documents instead, as SystemFoldersFallBackOrFail shows.
    box.MakeDirectory("root/srv/documents");
    box.MakeDirectory("tmp");
    // The slash at the end is on purpose: the Y_PATH_TEMP row expects the folder without it.
    YTestSandbox::Set("TMPDIR", box.Path("tmp") + "/");
    const std::string root = box.Path("root"), home = box.Path("home");
    // Machine-wide kinds are expected below root and the user's kinds below home. The two start
    // menu kinds share their folder with the matching programs kinds, so a repeated path here is
    // intended.
    const std::pair<int, std::string> table[] = {
        {Y_PATH_DATA, root + "/var/lib"},
        {Y_PATH_USERDATA, home + "/.local/share"},
        {Y_PATH_USER, home},
        {Y_PATH_DOCUMENTS, root + "/srv/documents"},
        {Y_PATH_USERDOCUMENTS, home + "/Documents"},
        {Y_PATH_PROGRAMFILES, root + "/opt"},
        {Y_PATH_COMPONENTS, root + "/opt/common"},
        {Y_PATH_STARTMENU, root + "/usr/share/applications"},
        {Y_PATH_USERSTARTMENU, home + "/.local/share/applications"},
        {Y_PATH_STARTMENUPROGRAMS, root + "/usr/share/applications"},
        {Y_PATH_USERSTARTMENUPROGRAMS, home + "/.local/share/applications"},
        {Y_PATH_DESKTOP, root + "/usr/share/desktop"},
        {Y_PATH_USERDESKTOP, home + "/Desktop"},
        {Y_PATH_SYSTEM, root + "/usr/lib"},
        {Y_PATH_FONTS, root + "/usr/share/fonts"},
        {Y_PATH_TEMP, box.Path("tmp")},
    };
    for (const auto& [kind, folder] : table)
        EXPECT_EQ(YToSystemText(YGetSystemPath(kind)), folder) << "kind " << kind;
}

TEST_F(FileSystem, SystemFoldersFollowXdgVariablesAndTheDefaultRoot)
{
    // The slash at the end must be gone from the answer, "/x/data".
    YTestSandbox::Set("XDG_DATA_HOME", "/x/data/");
    YTestSandbox::Set("XDG_DOCUMENTS_DIR", "/x/docs");
    YTestSandbox::Set("XDG_DESKTOP_DIR", "relative/desk");  // not absolute: ignored
    YTestSandbox::Set("HOME", box.Path("home") + "/");
    EXPECT_EQ(YToSystemText(YGetSystemPath(Y_PATH_USERDATA)), "/x/data");
    EXPECT_EQ(YToSystemText(YGetSystemPath(Y_PATH_USERDOCUMENTS)), "/x/docs");
    EXPECT_EQ(YToSystemText(YGetSystemPath(Y_PATH_USERDESKTOP)), box.Path("home") + "/Desktop");
    EXPECT_EQ(YToSystemText(YGetSystemPath(Y_PATH_USER)), box.Path("home"));

    // An unset root and a root of "/" must both add no prefix. Plainly joining "/" with
    // "/usr/share/fonts" would give "//usr/share/fonts".
    YTestSandbox::Unset("Y_SYSTEM_ROOT");
    EXPECT_EQ(U16(YGetSystemPath(Y_PATH_PROGRAMFILES)), u"/opt");
    YTestSandbox::Set("Y_SYSTEM_ROOT", "/");
    EXPECT_EQ(U16(YGetSystemPath(Y_PATH_FONTS)), u"/usr/share/fonts");
}

TEST_F(FileSystem, SystemFoldersFallBackOrFail)
{
    // No machine-wide documents folder: the user's documents.
    EXPECT_EQ(YToSystemText(YGetSystemPath(Y_PATH_DOCUMENTS)), box.Path("home") + "/Documents");
    // A temporary folder that is not there: "temp" in the system folder.
    YTestSandbox::Set("TMPDIR", box.Path("missing"));
    EXPECT_EQ(YToSystemText(YGetSystemPath(Y_PATH_TEMP)), box.Path("root") + "/usr/lib/temp");

    // Y_PATH_DOCUMENTS belongs in this list because it has no machine-wide folder here and so
    // falls back to the home, which is now unknown too.
    YTestSandbox::Unset("HOME");
    for (int kind : {Y_PATH_USER, Y_PATH_USERDATA, Y_PATH_USERSTARTMENU, Y_PATH_DOCUMENTS})
        EXPECT_EQ(ThrownMessage([&] { YGetSystemPath(kind); }),
                  "Could not retrieve system path. No such file or directory.")
            << "kind " << kind;
    // A number that is no known kind fails with another reason than a missing HOME, so a caller
    // can tell the two apart.
    EXPECT_EQ(ThrownMessage([] { YGetSystemPath(16); }),
              "Could not retrieve system path. Invalid argument.");
    // A machine-wide folder does not depend on HOME and still resolves.
    EXPECT_EQ(YToSystemText(YGetSystemPath(Y_PATH_DATA)), box.Path("root") + "/var/lib");
}

// ---------------------------------------------------------------- existence, drives

TEST_F(FileSystem, ExistenceTests)
{
    box.WriteFile("file", "x");
    box.MakeDirectory("dir");
    box.MakeLink(box.Path("dir"), "dirlink");
    box.MakeLink(box.Path("file"), "filelink");
    box.MakeLink(box.Path("gone"), "dangling");
    // One path with the answers expected from YFileExists, YDirectoryExists and
    // YVolumeDirectoryExists, in that order.
    struct Case { YString path; bool file, directory, volumeDirectory; };
    // YFileExists asks whether a name is present, so directories count as well. No drive Q is
    // mapped: the bare name "Q:" passes as a directory without being looked up, while "Q:/" is
    // looked up and fails. The last row goes below a plain file, which must answer false and not
    // throw.
    const Case cases[] = {
        {"", true, true, true},
        {"Q:", false, true, false},  // a drive name is not asked
        {"Q:/", false, false, false},
        {P("file"), true, false, false},
        {P("dir"), true, true, true},
        {P("dir") + "/", true, true, true},
        {P("dirlink"), true, true, true},
        {P("filelink"), true, false, false},
        {P("dangling"), true, false, false},  // the name is there
        {P("missing"), false, false, false},
        {P("file") + "/x", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YFileExists(c.path), c.file) << YToSystemText(c.path);
        EXPECT_EQ(YDirectoryExists(c.path), c.directory) << YToSystemText(c.path);
        EXPECT_EQ(YVolumeDirectoryExists(c.path), c.volumeDirectory) << YToSystemText(c.path);
    }
}

TEST_F(FileSystem, DrivesAreTheRootAndMappedLetters)
{
    box.WriteFile("t/inside.txt", "x");
    // Mapped with a small letter, yet listed as "T:" below.
    YPlatformMapDrive('t', box.Path("t"));
    YStringList drives;
    YGetLogicalDrives(drives);
    EXPECT_EQ(Names(drives), (std::vector<std::string>{"/", "T:"}));
    EXPECT_TRUE(YVolumeDirectoryExists("T:/"));
    // A backslash separates path parts just as a slash does.
    EXPECT_TRUE(YFileExists("T:\\inside.txt"));
    // The empty path lists the drives. They count as directories, which is why the next check,
    // asking for files alone, finds nothing.
    EXPECT_EQ(Listing("", true, true), (std::set<std::string>{"//", "T:/"}));
    EXPECT_TRUE(Listing("", false, true).empty());
    EXPECT_EQ(Listing("T:", true, true), (std::set<std::string>{"inside.txt"}));

    // A drive without a medium: listed, but nothing on it answers.
    YPlatformMapDrive('T', "");
    // The mapping made with 't' has been replaced through 'T': both cases mean the same drive. The
    // file still lies in the sandbox but can no longer be reached by the drive's name.
    EXPECT_FALSE(YVolumeDirectoryExists("T:/"));
    EXPECT_FALSE(YFileExists("T:/inside.txt"));
    EXPECT_EQ(ThrownMessage([] { YFileEnumerator e("T:/", true, true, nullptr); }),
              "Could not access path \"T:/\" to get file list.");
    // The message names "T:/new", the first level that could not be made, and not the whole path
    // asked for.
    EXPECT_EQ(ThrownMessage([] { YCreatePath("T:/new/dir"); }),
              "Could not create path \"T:/new\". No such file or directory.");
}

// ---------------------------------------------------------------- listings

TEST_F(FileSystem, EnumeratorListsDotNamesButNeverDotAndDotDot)
{
    box.WriteFile("d/.a", "");
    box.WriteFile("d/..b", "");
    box.MakeDirectory("d/sub");
    // The name "..b" begins with two dots but is an ordinary file, so the enumerator has to
    // compare whole names when it leaves out "." and "..".
    EXPECT_EQ(Listing(P("d"), true, true), (std::set<std::string>{".a", "..b", "sub/"}));
    EXPECT_EQ(Listing(P("d"), false, true), (std::set<std::string>{".a", "..b"}));
    EXPECT_EQ(Listing(P("d"), true, false), (std::set<std::string>{"sub/"}));
    // The constructor itself throws, so a caller learns of an unreadable folder before the first
    // Next().
    EXPECT_EQ(ThrownMessage([&] { YFileEnumerator e(P("nothing"), true, true, nullptr); }),
              "Could not access path \"" + P("nothing") + "\" to get file list.");
}

TEST_F(FileSystem, FiltersMatchExtensionsWithoutCaseOrAccents)
{
    for (const char* name : {"A.TXT", "b.log", "c.png", "a.doc", "noext", "é.Pñg"})
        box.WriteFile(std::string("d/") + name, "");
    box.MakeDirectory("d/sub.txt");
    YFileFilterList filters;
    // A filter takes a title and a list of extensions separated by semicolons. A file is listed
    // when one of the filters matches, so the two filters here add up.
    filters.Add(new YFileFilter("Texts", "txt;log"));
    filters.Add(new YFileFilter("Images", YFromSystemText("PNG;pÑg")));
    // "A.TXT" matches "txt", and "é.Pñg" matches "pÑg", so ignoring case must reach beyond ASCII
    // letters. "a.doc" and "noext" match neither filter and drop out.
    EXPECT_EQ(Listing(P("d"), true, true, &filters),
              (std::set<std::string>{"A.TXT", "b.log", "c.png", "é.Pñg", "sub.txt/"}));
    filters.Add(new YFileFilter("All", ""));
    // The six are the files written above, now with "a.doc" and "noext"; "sub.txt" is missing
    // because directories are not asked for.
    EXPECT_EQ(Listing(P("d"), false, true, &filters).size(), 6u) << "an empty filter takes all";
}

TEST_F(FileSystem, FileListsAreAbsoluteOrRelativeAndSortedWithoutRecursion)
{
    for (const char* name : {"b.txt", "A.txt", "c/z.txt", "c/y/x.txt", "D/w.txt"})
        box.WriteFile(std::string("t/") + name, "");
    YStringList list;
    // An empty base gives absolute paths. Sorting ignores case: A, b, c, D, where plain byte order
    // would put D before b. The folder c is listed but not entered.
    YGetFileList(true, true, "", P("t"), false, list, nullptr, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{box.Path("t/A.txt"), box.Path("t/b.txt"),
                                                     box.Path("t/c"), box.Path("t/D")}));

    list.DeleteAll();
    list.Add("zzz");  // entries already there are sorted with the rest
    // The list is added to and not cleared, hence the DeleteAll() calls between cases. The slash
    // after the folder must not leave its mark on the relative names.
    YGetFileList(false, true, P("t"), P("t") + "/", false, list, nullptr, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A.txt", "b.txt", "zzz"}));

    list.DeleteAll();
    YGetFileList(true, true, P(), P("t"), true, list, nullptr, nullptr);
    std::vector<std::string> names = Names(list);
    // Five files and the three folders c, c/y and D.
    ASSERT_EQ(names.size(), 8u);
    // Gives the position of a name, or names.size() when it is absent.
    auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_LT(at("t/c"), at("t/c/z.txt"));
    EXPECT_LT(at("t/c"), at("t/c/y"));
    EXPECT_EQ(at("t/c/y") + 1, at("t/c/y/x.txt")) << "a directory's items follow it at once";
    EXPECT_EQ(at("t/D") + 1, at("t/D/w.txt"));

    list.DeleteAll();
    YGetFileList(false, true, P(), P("t"), true, list, nullptr, nullptr);
    // The same five files, including "c/y/x.txt" two folders down, although the folders on the way
    // are not listed.
    EXPECT_EQ(list.GetCount(), 5) << "recursion without directories still descends";

    // A file path lists itself when the filters take it; a missing path lists nothing.
    YFileFilterList filters;
    filters.Add(new YFileFilter("Images", "png"));
    list.DeleteAll();
    // Three calls fill one list. The first adds "b.txt", the second adds nothing because "png"
    // does not match "A.txt", and the third meets a missing path and stays silent, where
    // YFileEnumerator throws.
    YGetFileList(false, true, P("t"), P("t/b.txt"), false, list, nullptr, nullptr);
    YGetFileList(false, true, P("t"), P("t/A.txt"), false, list, &filters, nullptr);
    YGetFileList(true, true, "", P("none"), true, list, nullptr, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b.txt"}));
}

TEST_F(FileSystem, DirectoryFilterDecidesWhichDirectoriesAreListed)
{
    box.WriteFile("t/keep/a", "");
    box.WriteFile("t/skip/b", "");
    // Looks at the last part of the path alone, so a "skip" higher up in the sandbox's own path
    // cannot matter. FindNoCase gives a negative number when the text is absent, which here means
    // that the directory is listed.
    struct SkipFilter : YDirectoryFilter {
        bool IsListed(const YString& directory) override
        {
            return YGetFileNamePart(directory).FindNoCase("skip") < 0;
        }
    } filter;
    YStringList list;
    // Directories are not asked for, yet the filter is still consulted on the way down: refusing
    // "skip" also keeps "skip/b" out.
    YGetFileList(false, true, P("t"), P("t"), true, list, nullptr, &filter);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"keep/a"}));
}

// ---------------------------------------------------------------- creating, renaming, deleting

TEST_F(FileSystem, CreatePathMakesEveryLevelAndNamesTheOneThatFailed)
{
    box.MakeDirectory("a");
    YCreatePath(P("a/b/c"));
    EXPECT_TRUE(fs::is_directory(box.Path("a/b/c")));
    YCreatePath(P("a/b/c"));  // already there
    // Making a single directory that exists is no failure either.
    YCreateDirectory(P("a"));

    box.WriteFile("a/file", "x");
    // The level in the way is "a/file", a plain file, so the message names that level and not
    // "a/file/c/d".
    EXPECT_EQ(ThrownMessage([&] { YCreatePath(P("a/file/c/d")); }),
              "Could not create path \"" + P("a/file") + "\". File exists.");
    // YCreateDirectory makes one level and does not make the missing parent "x".
    EXPECT_EQ(ThrownMessage([&] { YCreateDirectory(P("x/y")); }),
              "Could not create path \"" + P("x/y") + "\". No such file or directory.");
    EXPECT_FALSE(box.Exists("a/file/c"));
}

TEST_F(FileSystem, CreatePathRacingAnotherCreatorSucceeds)
{
    // Each level is checked, then made: a folder another thread makes in between is no failure.
    for (int round = 0; round < 20; ++round) {
        // A new top folder per round, so that all six levels from the "race" folder down to "e"
        // are missing when the threads start.
        const YString path = P("race" + std::to_string(round) + "/a/b/c/d/e");
        // Each thread writes to its own slot, so no lock is needed. The vector has its full size
        // from the start, because growing it would break the references the threads hold.
        std::vector<YString> failures(4);
        std::vector<std::thread> threads;
        for (YString& failure : failures)
            threads.emplace_back([&path, &failure] {
                // An exception that leaves a thread's function ends the whole process, so it is
                // turned into text here and checked after the join.
                try {
                    YCreatePath(path);
                } catch (const YException& e) {
                    failure = e.message;
                }
            });
        // The slots may be read only once their threads have ended.
        for (std::thread& thread : threads)
            thread.join();
        for (const YString& failure : failures)
            EXPECT_EQ(failure, YString()) << "round " << round;
    }
}

TEST_F(FileSystem, RenameNeverReplacesAndSkipsOnlyIdenticalNames)
{
    box.WriteFile("x.txt", "x");
    box.WriteFile("other", "o");
    YRenameFile(P("x.txt"), P("X.txt"));  // names differ by case: a real rename
    EXPECT_FALSE(box.Exists("x.txt"));
    EXPECT_EQ(box.ReadFile("X.txt"), "x");

    YRenameFile(P("X.txt"), P("X.txt"));
    // The file does not exist, so success shows that the names are compared before the disk is
    // touched.
    YRenameFile(P("missing"), P("missing"));  // identical: nothing is asked

    box.WriteFile("cafe", "c");
    YRenameFile(P("cafe"), YFromSystemText(box.Path("café")));  // equal only when accents fold
    EXPECT_FALSE(box.Exists("cafe"));
    EXPECT_EQ(box.ReadFile("café"), "c");

    // A plain POSIX rename would silently replace "other". Both files are read afterwards to show
    // that the refusal changed neither.
    EXPECT_EQ(ThrownMessage([&] { YRenameFile(P("X.txt"), P("other")); }),
              "Could not rename file \"" + P("X.txt") + "\" to \"" + P("other") +
                  "\". File exists.");
    EXPECT_EQ(box.ReadFile("X.txt"), "x");
    EXPECT_EQ(box.ReadFile("other"), "o");

    box.MakeDirectory("d1");
    box.MakeDirectory("d2");
    // Folders need the refusal as well, since a POSIX rename replaces an empty directory such as
    // "d2".
    EXPECT_THROW(YRenameFile(P("d1"), P("d2")), YException);
    EXPECT_TRUE(fs::is_directory(box.Path("d1")));
}

TEST_F(FileSystem, DeletingFilesAndDirectories)
{
    box.WriteFile("d/f", "x");
    EXPECT_YEXCEPTION(YRemoveDirectory(P("d")),
                      "Could not remove directory \"" + P("d") + "\". Directory not empty.", 0);
    EXPECT_YEXCEPTION(YDeleteFile(P("d")),
                      "Could not delete file \"" + P("d") + "\". Is a directory.", 0);
    // The folder can go only after its file, which is why removing it failed above and succeeds
    // below.
    YDeleteFile(P("d/f"));
    EXPECT_YEXCEPTION(YDeleteFile(P("d/f")),
                      "Could not delete file \"" + P("d/f") + "\". No such file or directory.", 0);
    YRemoveDirectory(P("d"));
    EXPECT_FALSE(box.Exists("d"));
}

// ---------------------------------------------------------------- trees and links

namespace {

// A visitor for YWalkTree. The user pointer must lead to a vector of std::string, as the cast
// checks nothing. Directories are marked with " D", so a test can tell how an entry was reported.
void Record(const YString& path, void* user, bool directory)
{
    static_cast<std::vector<std::string>*>(user)->push_back(YToSystemText(path) +
                                                            (directory ? " D" : ""));
}

// Counts before it throws, so the caller's int holds the number of visits made, the failing one
// included. The user pointer must lead to an int.
void ThrowAtSecond(const YString&, void* user, bool)
{
    if (++*static_cast<int*>(user) == 2)
        throw YException("stop");
}

} // namespace

TEST_F(FileSystem, WalkVisitsContentsBeforeTheirDirectoryAndStopsOnAThrow)
{
    box.WriteFile("t/a/b/f", "");
    box.WriteFile("t/g", "");
    std::vector<std::string> visits;
    YWalkTree(P("t"), &Record, &visits, false);
    std::string t = box.Path("t");
    std::set<std::string> seen(visits.begin(), visits.end());
    // The content is compared as a set because siblings may come in either order. The checks that
    // follow pin the order that matters: contents before their folder, and the root last. Deleting
    // relies on this order, as a folder must be empty before it can be removed.
    EXPECT_EQ(seen, (std::set<std::string>{t + "/a/b/f", t + "/a/b D", t + "/a D", t + "/g",
                                          t + " D"}));
    auto at = [&](const std::string& v) { return std::find(visits.begin(), visits.end(), v); };
    EXPECT_LT(at(t + "/a/b/f"), at(t + "/a/b D"));
    EXPECT_LT(at(t + "/a/b D"), at(t + "/a D"));
    EXPECT_EQ(visits.back(), t + " D");

    visits.clear();
    // When the root is a file it is visited despite the flag, which is true here.
    YWalkTree(P("t/g"), &Record, &visits, true);
    EXPECT_EQ(visits, (std::vector<std::string>{t + "/g"})) << "a file is visited alone";

    int count = 0;
    EXPECT_THROW(YWalkTree(P("t"), &ThrowAtSecond, &count, false), YException);
    // The tree has five entries to visit, so a count of two shows that the walk ended at the
    // throw.
    EXPECT_EQ(count, 2);
}

TEST_F(FileSystem, DeleteTreeRemovesEverythingOrKeepsTheRoot)
{
    box.WriteFile("t/a/b/f", "");
    box.WriteFile("t/.hidden", "");
    // Keeping the root still empties it, dot names included.
    YDeleteTree(P("t"), true);
    EXPECT_TRUE(fs::is_directory(box.Path("t")));
    EXPECT_TRUE(fs::is_empty(box.Path("t")));
    YDeleteTree(P("t"), false);
    EXPECT_FALSE(box.Exists("t"));

    box.WriteFile("file", "");
    // The keep flag protects folders only: a root that is a file is deleted.
    YDeleteTree(P("file"), true);
    EXPECT_FALSE(box.Exists("file"));
}

TEST_F(FileSystem, TreeOperationsHandleLinksAsLinks)
{
    box.WriteFile("outside/precious", "keep");
    box.WriteFile("tree/own", "mine");
    box.MakeDirectory("tree/sub");
    box.MakeLink(box.Path("outside"), "tree/sub/dirlink");
    box.MakeLink(box.Path("outside/precious"), "tree/filelink");
    // This relative target resolves to "outside" from "tree" and from "copy" alike, because both
    // lie directly in the sandbox.
    box.MakeLink("../outside", "tree/relative");

    YStringList list;
    YGetFileList(true, true, P("tree"), P("tree"), true, list, nullptr, nullptr);
    // The name "precious" exists only outside the tree, so a listed path that contains it must
    // have been reached through a link.
    for (const std::string& name : Names(list))
        EXPECT_EQ(name.find("precious"), std::string::npos) << "listing went through " << name;

    std::vector<std::string> visits;
    YWalkTree(P("tree"), &Record, &visits, false);
    // Record would have added " D" if the link had been reported as a directory, so finding the
    // bare path proves how it was seen.
    EXPECT_NE(std::find(visits.begin(), visits.end(), box.Path("tree/sub/dirlink")), visits.end())
        << "the link is visited as a file";

    YCopyDirectory(P("tree"), P("copy"));
    // read_symlink gives the stored target text, so these checks show that links are copied as
    // they are written and not resolved or replaced by their contents.
    EXPECT_TRUE(fs::is_symlink(box.Path("copy/sub/dirlink")));
    EXPECT_EQ(fs::read_symlink(box.Path("copy/relative")), "../outside");
    EXPECT_EQ(fs::read_symlink(box.Path("copy/filelink")), box.Path("outside/precious"));
    EXPECT_EQ(box.ReadFile("copy/own"), "mine");

    box.MakeDirectory("taken");
    // The source is itself a link, so the copy has to create a link, and the existing folder of
    // that name prevents it.
    EXPECT_YEXCEPTION(YCopyDirectory(P("tree/relative"), P("taken")),
                      "File \"" + P("taken") + "\" could not be created. Make sure there is no "
                      "write-protected file already existing. File exists.",
                      257)
        << "a link copied over a directory";

    YDeleteTree(P("tree"), false);
    YDeleteTree(P("copy"), false);
    EXPECT_FALSE(box.Exists("tree"));
    EXPECT_FALSE(box.Exists("copy"));
    // Read after both trees are gone: deleting must have removed the links without going through
    // them.
    EXPECT_EQ(box.ReadFile("outside/precious"), "keep");

    // A root that is itself a link: the link goes, what it points at stays.
    box.MakeLink(box.Path("outside"), "rootlink");
    // Asking to keep the root does not save it here, since a link is not a folder to be emptied.
    YDeleteTree(P("rootlink"), true);
    EXPECT_FALSE(box.Exists("rootlink"));
    EXPECT_EQ(box.ReadFile("outside/precious"), "keep");
}

// A folder of the tree is swapped for a link to "outside" and back while the operation runs again
// and again: what the link leads to must stay as it was.
TEST_F(FileSystem, TreeOperationsNeverFollowAFolderSwappedForALink)
{
    // The same outside for each case: what one case did there is not blamed on the next.
    const auto plantOutside = [&] {
        fs::remove_all(box.Path("outside"));
        box.WriteFile("outside/victim", "precious");
        box.WriteFile("outside/sub/victim", "precious too");
    };
    plantOutside();
    // The names mirror those in "outside". If "copy/sub" were followed as a link,
    // "source/sub/victim" would land on "outside/victim" and "source/sub/sub/victim" on
    // "outside/sub/victim", so a followed link would show as changed content.
    box.WriteFile("source/sub/victim", "copied");
    box.WriteFile("source/sub/sub/victim", "copied too");
    box.MakeDirectory("held");
    // The state to compare with after each case; plantOutside() recreates the same files before a
    // case starts.
    const std::string before = YListTree(box.Path("outside"));
    // The operation to repeat, and the folder, relative to the sandbox, that is swapped while it
    // runs.
    struct Case {
        const char* name;
        const char* swapped;
        std::function<void()> operation;
    };
    const Case cases[] = {
        {"delete", "tree/sub",
         [&] {
             // The tree is filled anew on each run because the delete below empties it. These
             // writes must not follow links either, or the setup itself could change "outside" in
             // the middle of a swap.
             YWriteBelowNoFollow(box.Path("tree"), "sub/victim", "inside");
             YWriteBelowNoFollow(box.Path("tree"), "sub/sub/victim", "inside");
             YDeleteTree(P("tree"), true);
         }},
        {"copy", "copy/sub", [&] { YCopyDirectory(P("source"), P("copy")); }},
    };
    for (const Case& c : cases) {
        plantOutside();
        // The folder has to be there before the race starts, or there would be nothing to swap.
        box.MakeDirectory(c.swapped);
        YLinkSwapRace race(box.Path(c.swapped), box.Path("outside"), box.Path("held/swapped"));
        // An operation that meets the link may succeed or refuse. A refusal is accepted as long as
        // its message names a path in the sandbox.
        race.Run([&] {
            try {
                c.operation();
            } catch (const YException& failure) {
                // Refused: the message names what could not be done and why.
                EXPECT_NE(YToSystemText(failure.message).find(box.Path()), std::string::npos)
                    << YToSystemText(failure.message);
            }
        });
        // Without a single swap the case would pass without testing anything.
        EXPECT_GT(race.Swaps(), 0) << c.name;
        EXPECT_EQ(YListTree(box.Path("outside")), before) << c.name;
        // Once the race is over the operation must work again, so a refusal leaves nothing behind
        // that blocks later runs.
        EXPECT_NO_THROW(c.operation()) << c.name << " without the race";
    }
}

TEST_F(FileSystem, UserFoldersAreMadeBelowTheHomeFollowingOnlyTheUsersOwnLinks)
{
    box.MakeDirectory("outside");
    // Someone else's link in the home is refused, for making folders and for writing files.
    if (box.MakeForeignLink(box.Path("outside"), "home/.local")) {
        // Runs only where the foreign link could be made. The message names the whole path asked
        // for, unlike that of YCreatePath, which names the level that failed.
        EXPECT_EQ(ThrownMessage([&] { YCreateUserPath(P("home/.local/share/Maker")); }),
                  "Could not create path \"" + P("home/.local/share/Maker") +
                      "\". A link is in the way, and it is not followed.");
        // With "share" present behind the link, a missing folder can no longer be the reason for
        // the failure.
        box.MakeDirectory("outside/share");
        EXPECT_NE(ThrownMessage([&] { YWriteUserFile(P("home/.local/share/state"), "saved"); }),
                  "");
        // Removing a folder that is not empty throws, so this step would also fail if the file had
        // been written through the link.
        fs::remove(box.Path("outside/share"));
        EXPECT_TRUE(fs::is_empty(box.Path("outside")));
        // Removes the link itself, freeing the name for the user's own link.
        fs::remove(box.Path("home/.local"));
    }
    // The user's own link (their dotfiles, another disk) is theirs to follow.
    box.MakeLink(box.Path("outside"), "home/.local");
    YCreateUserPath(P("home/.local/share/Maker"));
    YWriteUserFile(P("home/.local/share/Maker/state"), "saved");
    // Read below "outside", which shows that both the folder and the file went through the user's
    // link.
    EXPECT_EQ(box.ReadFile("outside/share/Maker/state"), "saved");

    YCreateUserPath(P("home/Documents/Maker/Product"));
    EXPECT_TRUE(fs::is_directory(box.Path("home/Documents/Maker/Product")));
    YCreateUserPath(P("elsewhere/data"));
    EXPECT_TRUE(fs::is_directory(box.Path("elsewhere/data"))) << "outside the home: as given";
    box.MakeLink(box.Path("outside"), "home/kept");
    YCreateUserPath(P("home/kept"));
    EXPECT_TRUE(fs::is_symlink(box.Path("home/kept"))) << "an existing folder is left as it is";
}

TEST_F(FileSystem, DeleteTreeRefusesTheRootsOfVolumes)
{
    box.WriteFile("t/precious", "keep");
    box.WriteFile("t/sub/deeper", "keep");
    // From here on the folder "t" is the root of a drive, so even its plain path P("t") must be
    // refused.
    YPlatformMapDrive('T', box.Path("t"));
    // The empty path would list the drives; the others name "/" or the mapped drive's folder.
    const YString roots[] = {"", "/", "//", "\\", "/tmp/..", "T:", "T:/", "T:\\", "T:/sub/..",
                             P("t"), P("t/")};
    for (const YString& root : roots) {
        // The message carries no system reason and quotes the root as it was given. "/tmp/.." and
        // "T:/sub/.." become roots only when their dots are resolved, so comparing the text of the
        // path would miss them.
        for (bool keepRoot : {false, true})
            EXPECT_EQ(YToSystemText(ThrownMessage([&] { YDeleteTree(root, keepRoot); })),
                      "Could not remove directory \"" + YToSystemText(root) + "\".")
                << YToSystemText(root);
    }
    EXPECT_EQ(box.ReadFile("t/precious"), "keep");
    EXPECT_EQ(box.ReadFile("t/sub/deeper"), "keep");

    // A link to a root is only a link.
    box.MakeLink("/", "rootlink");
    // Resolving this path would give "/", so the check for roots must look at the link itself and
    // not at its target.
    YDeleteTree(P("rootlink"), false);
    EXPECT_FALSE(box.Exists("rootlink"));
    EXPECT_TRUE(fs::is_directory("/tmp"));
    // Below the drive's root deleting goes on as before.
    YDeleteTree("T:/sub", false);
    EXPECT_FALSE(box.Exists("t/sub"));
    EXPECT_EQ(box.ReadFile("t/precious"), "keep");
}

// ---------------------------------------------------------------- copying

TEST_F(FileSystem, CopyFileCopiesBytesAndExecutePermission)
{
    // The values wrap at 256, so 37 * 7 = 259 is stored as 3, and the pattern runs through all
    // byte values, zero included. A copy that treats the data as text would show.
    std::string bytes(10000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    box.WriteFile("src", bytes);
    // Twice as long as the source, so a copy that only wrote over the start would leave 10000 x
    // behind.
    box.WriteFile("dst", std::string(20000, 'x'));
    YCopyFile(P("src"), P("dst"));
    EXPECT_EQ(box.ReadFile("dst"), bytes) << "an existing destination is emptied first";

    box.WriteScript("tool", "exit 0\n");
    YCopyFile(P("tool"), P("tool2"));
    EXPECT_NE(fs::status(box.Path("tool2")).permissions() & fs::perms::owner_exec,
              fs::perms::none);

    EXPECT_EQ(ThrownMessage([&] { YCopyFile(P("none"), P("dst")); }),
              "File \"" + P("none") + "\" could not be open. Make sure it exists.");
}

TEST_F(FileSystem, CopyFileOntoItselfKeepsTheFile)
{
    // One file under four names: the same path, a path with dots, a symbolic link and a hard link.
    // Emptying the destination before reading would destroy the source. The hard link has a path
    // of its own that resolves to nothing else, so comparing paths is not enough to recognise it.
    box.WriteFile("d/src", "contents");
    box.MakeLink(box.Path("d/src"), "alias");
    fs::create_hard_link(box.Path("d/src"), box.Path("hard"));
    for (const char* other : {"d/src", "d/../d/src", "alias", "hard"}) {
        YCopyFile(P("d/src"), P(other));
        EXPECT_EQ(box.ReadFile("d/src"), "contents") << other;
    }
}

TEST_F(FileSystem, CopyDirectoryCopiesTheTree)
{
    box.WriteFile("src/a.txt", "A");
    // The length is given because the data starts with a zero byte, at which a plain literal would
    // end.
    box.WriteFile("src/sub/deep/b.bin", std::string("\0\1\2", 3));
    box.MakeDirectory("src/empty");
    // The parent "out" does not exist yet and is made along the way.
    YCopyDirectory(P("src"), P("out/dst"));
    EXPECT_EQ(box.ReadFile("out/dst/a.txt"), "A");
    EXPECT_EQ(box.ReadFile("out/dst/sub/deep/b.bin"), std::string("\0\1\2", 3));
    EXPECT_TRUE(fs::is_directory(box.Path("out/dst/empty")));

    // A source that is a file is copied as a single file.
    YCopyDirectory(P("src/a.txt"), P("single.txt"));
    EXPECT_EQ(box.ReadFile("single.txt"), "A");
}

// ---------------------------------------------------------------- running programs

TEST_F(FileSystem, ExecuteReturnsTheExitCodeAndRunsInTheWorkingDirectory)
{
    box.MakeDirectory("work");
    // The script writes to relative names, so the place where its files appear shows the directory
    // it ran in. The brackets make the empty argument visible and show that "one two" stayed one
    // argument.
    box.WriteScript("bin/tool", "pwd > where.txt\n"
                                "for a in \"$@\"; do echo \"[$a]\"; done > args.txt\n"
                                "exit 3\n");
    YString before = YGetCurrentDirectory();
    YStringList arguments;
    arguments.Add("one two");
    arguments.Add(YFromSystemText("café"));
    arguments.Add("");
    EXPECT_EQ(YExecuteFile(P("bin/tool"), &arguments, P("work"), true), 3);
    EXPECT_EQ(YToSystemText(YGetCurrentDirectory()), YToSystemText(before))
        << "the caller's current directory stays";
    // The path is made canonical because the shell may report its directory with links resolved.
    EXPECT_EQ(box.ReadFile("work/where.txt"), fs::canonical(box.Path("work")).string() + "\n");
    EXPECT_EQ(box.ReadFile("work/args.txt"), "[one two]\n[café]\n[]\n");

    // Found through $PATH, relative to the working directory, and without waiting.
    YTestSandbox::Set("PATH", box.Path("bin") + ":/usr/bin:/bin");
    EXPECT_EQ(YExecuteFile("tool", nullptr, P("work"), true), 3);
    // A name with a slash is not searched for in PATH. It is taken from the working directory,
    // here "work/../bin/tool", and not from the caller's directory.
    EXPECT_EQ(YExecuteFile("../bin/tool", nullptr, P("work"), true), 3);
    box.WriteScript("bin/later", "echo done > \"$1\"\n");
    YStringList target;
    // An absolute path, since no working directory is passed to this call.
    target.Add(P("done.txt"));
    // Without waiting there is no exit code to report, so a successful start gives 0.
    EXPECT_EQ(YExecuteFile("later", &target, "", false), 0);
    // Waits up to 1000 * 10 ms, about ten seconds, and stops as soon as the text is complete. The
    // content is compared because the shell creates the file before it writes to it.
    for (int i = 0; i < 1000 && box.ReadFile("done.txt") != "done\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(box.ReadFile("done.txt"), "done\n");
}

TEST_F(FileSystem, ExecuteOpensDocumentsAndAddressesAndReportsWhatCannotRun)
{
    // A stand-in for the desktop's opener records what it was asked to open.
    box.WriteScript("bin/xdg-open", "echo \"$1\" >> \"$HOME/opened\"\nexit 5\n");
    YTestSandbox::Set("PATH", box.Path("bin") + ":/usr/bin:/bin");
    box.WriteFile("readme.txt", "text");
    EXPECT_EQ(YExecuteFile(P("readme.txt"), nullptr, "", true), 5);
    EXPECT_EQ(YExecuteFile("https://example.invalid/page", nullptr, "", true), 5);
    EXPECT_EQ(box.ReadFile("home/opened"),
              box.Path("readme.txt") + "\nhttps://example.invalid/page\n");

    // A missing file is reported as such, even though an opener is available at this point.
    EXPECT_EQ(ThrownMessage([&] { YExecuteFile(P("missing"), nullptr, "", true); }),
              "Could not execute file \"" + P("missing") + "\". No such file or directory.");
    // Now no opener can be found. The message still names the document the caller passed, and the
    // failed start is reported although the call does not wait.
    YTestSandbox::Set("PATH", box.Path("nothing"));
    EXPECT_EQ(ThrownMessage([&] { YExecuteFile(P("readme.txt"), nullptr, "", false); }),
              "Could not execute file \"" + P("readme.txt") + "\". No such file or directory.");
}
