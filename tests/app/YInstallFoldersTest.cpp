// The folders of an installation: those a run made are removed again when empty, from the folder
// above them reached without a link, and what a run that died left in the product's lock is
// cleared by the next run.
#include "app/YFileProcessor.h"
#include "app/YInstallFolders.h"
#include "app/YProductLock.h"
#include "app/YSetupDefinition.h"
#include "platform/YPlatformDirectory.h"
#include "tests/app/YRecordingDisplays.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class YInstallFoldersTest : public ::testing::Test {
protected:
    std::string At(const std::string& relative) const { return m_box.Path(relative); }
    YString Y(const std::string& relative) const { return YFromSystemText(At(relative)); }

    // A run of "Product" that made its folders below "p" and died: the note names them (and
    // folders elsewhere), and they hold its temporaries, a copy without its record and files.
    void LeaveARunThatDied()
    {
        // A folder of someone else's that a run was about to make when it died, or found taken.
        m_box.MakeDirectory("other");
        {
            // A run that made its folders, noting each, and ended without emptying the note.
            YProductLock lock(YString("Product"), m_status, {});
            YInstallFolders folders(lock, {Y("p/main"), Y("p/data")}, {});
            folders.MakePath(Y("p/main"));
            folders.MakePathBelow(Y("p"), YString("data/sub"));
            EXPECT_EQ(folders.GetFolders(),
                      (std::vector<YString>{Y("p"), Y("p/main"), Y("p/data"), Y("p/data/sub")}));
            lock.NoteMaking(Y("other"), Temporary("other"));
            // Folders elsewhere in the note: not the product's places, whoever wrote them there.
            lock.NoteMadeFolder(Y("elsewhere"));
            lock.NoteMadeFolder(Y("elsewhere/empty"));
        }
        m_box.MakeDirectory("elsewhere/empty");
        // The installation's temporaries, the record's in the main path, a menu entry's, and in
        // the main path a copy without its record, are the dead run's; a file of another name is
        // the product's, and keeps its folder.
        for (const std::string& file :
             {std::string("p/main/setup.exe"),
              "p/main/" + YSetupTemporaryPrefix("setup.exe") + "a1b2c3", "p/main/" + StateTemporary(),
              "p/data/sub/" + SmallFileTemporary("x.desktop"), std::string("p/data/notes.txt"),
              "p/data/sub/" + YSetupTemporaryPrefix("notes.txt") + "zzzzzz",
              std::string("p/data/setup.state"), std::string("other/setup.exe"),
              std::string("other/notes.txt.ysetup-partial-zzzzzz"), std::string("elsewhere/setup.exe"),
              std::string("elsewhere/notes.txt.ysetup-partial-zzzzzz")})
            m_box.WriteFile(file, "left");
        // A user's files that only look like temporaries stay: among them the forms an earlier
        // build named after their files, and the record's temporary away from the record.
        for (const std::string& file : UsersLookAlikes())
            m_box.WriteFile(file, "not a temporary");
    }

    static std::vector<std::string> UsersLookAlikes()
    {
        return {"p/data/sub/setup.state.backup", "p/data/sub/.x.desktop.123.4.tmp",
                "p/data/sub/.notes.2024.1.tmp", "p/data/sub/setup.state.tmp-backup",
                "p/data/sub/notes.txt.ysetup-partial-mycopy",
                "p/data/sub/notes.txt.ysetup-partial-zzzzzz",
                "p/data/sub/" + StateTemporary()};
    }

    // The record's temporary, as a save of "setup.state" killed before its rename leaves it.
    static std::string StateTemporary()
    {
        return YPlatformDirectory::TemporaryPrefix(kYSetupStateFileName,
                                                   kYSetupStateTemporaryMarker)
               + "qwe123";
    }

    // The files of p as the sweeps leave them: the product's and the user's look-alikes, with
    // more.
    static std::set<std::string> LeftInP(std::set<std::string> more)
    {
        more.insert({"data/", "data/notes.txt", "data/setup.state", "data/sub/"});
        for (const std::string& file : UsersLookAlikes())
            more.insert(file.substr(2));
        return more;
    }

    // The product's files of that run, in its folders.
    void OwnFiles(YInstallFolders& folders) const
    {
        folders.AddOwnFiles({Y("p/main/setup.exe"), Y("p/main/setup.state"), Y("p/data/notes.txt"),
                             Y("p/data/sub/notes.txt"), Y("p/data/sub/x.desktop")});
    }

    // What a small file's write leaves when killed before its rename (CreateTemporary's form).
    static std::string SmallFileTemporary(const std::string& name)
    {
        return "." + YPlatformDirectory::TemporaryTag(name) + ".4242.7.tmp";
    }

    // A temporary name of the form a folder named name is made under.
    static std::string Temporary(const std::string& name)
    {
        return YPlatformDirectory::TemporaryPrefix(name, kYFolderTemporaryMarker) + "abc123";
    }

    YTestSandbox m_box;
    YDisplayLog m_log;
    YRecordingStatus m_status{"status", m_log};
};

TEST_F(YInstallFoldersTest, FoldersARunMadeGoWhenEmptyAndNeverThroughALink)
{
    // Made by a run below "base", which was there before it.
    const std::vector<std::string> made = {"base/a", "base/a/b", "base/a/b/c", "base/a/d"};
    struct Case {
        const char* what;
        std::function<void(YTestSandbox&)> prepare;
        std::set<std::string> left;  // below the sandbox's "base" and "outside"
    };
    const Case cases[] = {
        {"all empty", [](YTestSandbox&) {}, {"base/"}},
        {"a file of the user's deep down keeps the folders above it",
         [](YTestSandbox& box) { box.WriteFile("base/a/b/c/mine.txt", "mine"); },
         {"base/", "base/a/", "base/a/b/", "base/a/b/c/", "base/a/b/c/mine.txt"}},
        {"a folder replaced by a link to one of the user's with empty folders",
         [](YTestSandbox& box) {
             fs::remove_all(box.Path("base/a/b"));
             box.MakeDirectory("outside/c");
             fs::create_directory_symlink(box.Path("outside"), box.Path("base/a/b"));
         },
         {"base/", "base/a/", "base/a/b", "outside/", "outside/c/"}},
        {"the top folder replaced by such a link",
         [](YTestSandbox& box) {
             fs::remove_all(box.Path("base/a"));
             for (const char* folder : {"outside/b/c", "outside/d"})
                 box.MakeDirectory(folder);
             fs::create_directory_symlink(box.Path("outside"), box.Path("base/a"));
         },
         {"base/", "base/a", "outside/", "outside/b/", "outside/b/c/", "outside/d/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(At("base"));
        fs::remove_all(At("outside"));
        std::vector<YString> folders;
        for (const std::string& folder : made) {
            m_box.MakeDirectory(folder);
            folders.push_back(Y(folder));
        }
        c.prepare(m_box);
        YRemoveCreatedFolders(folders);
        // Links listed as themselves, not followed.
        std::set<std::string> left;
        for (const char* top : {"base", "outside"}) {
            if (!fs::exists(At(top)))
                continue;
            left.insert(std::string(top) + "/");
            for (const auto& entry : fs::recursive_directory_iterator(At(top)))
                left.insert(entry.path().lexically_relative(At("")).string()
                            + (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
        }
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(YInstallFoldersTest, WhatARunThatDiedLeftIsClearedByTheNextRun)
{
    LeaveARunThatDied();
    YProductLock lock(YString("product"), m_status, {});
    EXPECT_EQ(lock.GetLeftFolders(),
              (std::vector<YString>{Y("p"), Y("p/main"), Y("p/data"), Y("p/data/sub"),
                                    Y("elsewhere"), Y("elsewhere/empty")}));
    YInstallFolders folders(lock, {Y("p/main"), Y("p/data")}, {});
    OwnFiles(folders);
    EXPECT_EQ(folders.ClearLeftFolders(Y("p/main")),
              (std::vector<YString>{Y("p"), Y("p/data"), Y("p/data/sub")}));
    EXPECT_EQ(Tree(At("p")), LeftInP({}));
    EXPECT_EQ(Tree(At("other")),
              (std::set<std::string>{"setup.exe", "notes.txt.ysetup-partial-zzzzzz"}));
    EXPECT_EQ(Tree(At("elsewhere")),
              (std::set<std::string>{"empty/", "setup.exe", "notes.txt.ysetup-partial-zzzzzz"}));
    lock.ClearNote();
}

// A run that records nothing (one that starts and acts on nothing) takes the lock only while no
// other run holds it, and then clears the temporaries in the noted folders and nothing else: the
// folders, the copy and the note stay for the next run that records them.
TEST_F(YInstallFoldersTest, ARunThatRecordsNothingClearsOnlyTheTemporariesOfTheNotedFolders)
{
    LeaveARunThatDied();
    {
        YProductLock live(YString("Product"), m_status, {});
        EXPECT_EQ(YProductLock::TryTake(YString("product")), nullptr);
    }
    {
        const std::unique_ptr<YProductLock> lock = YProductLock::TryTake(YString("product"));
        ASSERT_NE(lock, nullptr);
        YInstallFolders folders(*lock, {Y("p/main"), Y("p/data")}, {});
        OwnFiles(folders);
        EXPECT_EQ(folders.ClearLeftTemporaries(),
                  (std::vector<YString>{Y("p"), Y("p/main"), Y("p/data"), Y("p/data/sub")}));
    }
    EXPECT_EQ(Tree(At("p")), LeftInP({"main/", "main/setup.exe"}));
    EXPECT_EQ(Tree(At("other")),
              (std::set<std::string>{"setup.exe", "notes.txt.ysetup-partial-zzzzzz"}));
    EXPECT_EQ(Tree(At("elsewhere")),
              (std::set<std::string>{"empty/", "setup.exe", "notes.txt.ysetup-partial-zzzzzz"}));

    YProductLock next(YString("Product"), m_status, {});
    EXPECT_EQ(next.GetLeftFolders(),
              (std::vector<YString>{Y("p"), Y("p/main"), Y("p/data"), Y("p/data/sub"),
                                    Y("elsewhere"), Y("elsewhere/empty")}));
    next.ClearNote();
}

// A run that died making a folder: it is made under a temporary name beside its place, noted
// before, and noted with its identity before it is renamed into place. The next run removes the
// temporary, and takes the folder at the place as made only where it is the one noted; a level a
// run made on its way to a place the note lists goes as well.
TEST_F(YInstallFoldersTest, AFolderARunDiedMakingIsTheNextRunsOnlyWhereItIsTheOneNoted)
{
    const std::string temporary = Temporary("main");
    const auto noteMade = [&](YProductLock& lock, const std::string& path, const std::string& at) {
        struct stat made {};
        ASSERT_EQ(stat(At(at).c_str(), &made), 0);
        lock.NoteMade(Y(path), Temporary(fs::path(path).filename().string()),
                      uint64_t(made.st_dev), uint64_t(made.st_ino));
    };
    struct Case {
        const char* what;
        std::function<void(YProductLock&)> leave;  // "p" is there before
        std::vector<YString> made;                 // as the next run finds them noted
        std::set<std::string> after;               // below the sandbox, once it has run
    };
    const Case cases[] = {
        {"killed once the temporary was made",
         [&](YProductLock& lock) {
             lock.NoteMaking(Y("p/main"), temporary);
             m_box.MakeDirectory("p/" + temporary);
         },
         {}, {"p/"}},
        {"killed before the rename",
         [&](YProductLock& lock) {
             lock.NoteMaking(Y("p/main"), temporary);
             m_box.MakeDirectory("p/" + temporary);
             noteMade(lock, "p/main", "p/" + temporary);
         },
         {}, {"p/"}},
        {"killed after the rename, the folder empty",
         [&](YProductLock& lock) {
             m_box.MakeDirectory("p/main");
             noteMade(lock, "p/main", "p/main");
         },
         {Y("p/main")}, {"p/"}},
        {"killed after the rename, a file put in the folder",
         [&](YProductLock& lock) {
             m_box.WriteFile("p/main/notes.txt", "the product's");
             noteMade(lock, "p/main", "p/main");
         },
         {Y("p/main")}, {"p/", "p/main/", "p/main/notes.txt"}},
        {"the name taken by someone else meanwhile",
         [&](YProductLock& lock) {
             lock.NoteMaking(Y("p/main"), temporary);
             m_box.MakeDirectory("p/" + temporary);
             noteMade(lock, "p/main", "p/" + temporary);
             m_box.MakeDirectory("p/main");
         },
         {}, {"p/", "p/main/"}},
        {"a level made on the way to a place, the place not yet",
         [&](YProductLock& lock) {
             m_box.MakeDirectory("q");
             noteMade(lock, "q", "q");
             lock.NoteMaking(Y("q/menu"), Temporary("menu"));
         },
         {Y("q")}, {"p/"}},
        // Killed between making a level and noting the one below it: two or more levels above a
        // place were missing.
        {"a level made two above a place, the next not noted yet",
         [&](YProductLock& lock) {
             m_box.MakeDirectory("r");
             noteMade(lock, "r", "r");
         },
         {Y("r")}, {"p/"}},
        {"a level made two above a place, the next made under its temporary",
         [&](YProductLock& lock) {
             m_box.MakeDirectory("r");
             noteMade(lock, "r", "r");
             lock.NoteMaking(Y("r/s"), Temporary("s"));
             m_box.MakeDirectory("r/" + Temporary("s"));
         },
         {Y("r")}, {"p/"}},
        {"the temporary of a level two above a place",
         [&](YProductLock& lock) {
             lock.NoteMaking(Y("r"), Temporary("r"));
             m_box.MakeDirectory(Temporary("r"));
         },
         {}, {"p/"}},
    };
    const std::vector<std::string> tops = {"p", "q", "r", Temporary("r")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& top : tops)
            fs::remove_all(At(top));
        m_box.MakeDirectory("p");
        {
            YProductLock lock(YString("Product"), m_status, {});
            c.leave(lock);
        }
        YProductLock next(YString("Product"), m_status, {});
        EXPECT_EQ(next.GetLeftFolders(), c.made);
        YInstallFolders folders(next, {Y("p/main")}, {Y("q/menu"), Y("r/s/menu")});
        folders.ClearLeftFolders(Y("p/main"));
        std::set<std::string> after;
        for (const std::string& top : tops)
            if (fs::exists(At(top))) {
                after.insert(top + "/");
                for (const std::string& entry : Tree(At(top)))
                    after.insert(top + "/" + entry);
            }
        EXPECT_EQ(after, c.after);
        next.ClearNote();
    }
}

// A run of the product killed while it made a folder in another place ("o/second", not one of
// this run's): this run holds the lock, so that run is gone. Its temporary goes when it is the
// empty folder of the program's own form in a folder no other user can change, and then the note
// forgets the folder; anything else stays, noted, for a run that acts there.
TEST_F(YInstallFoldersTest, AFolderARunDiedMakingElsewhereGoesOnlyWhereItIsSurelyItsEmptyTemporary)
{
    const std::string temporary = Temporary("second");
    struct Case {
        const char* what;
        std::function<void(YProductLock&)> leave;  // "o" is there before, 0755
        std::set<std::string> after;               // below "o", once the next run has run
        bool noted;                                 // whether the note still names the folder
    };
    const auto made = [&](YProductLock& lock, const std::string& at) {
        struct stat status {};
        ASSERT_EQ(stat(At(at).c_str(), &status), 0);
        lock.NoteMade(Y("o/second"), temporary, uint64_t(status.st_dev), uint64_t(status.st_ino));
    };
    const auto making = [&](YProductLock& lock) {
        lock.NoteMaking(Y("o/second"), temporary);
        m_box.MakeDirectory("o/" + temporary);
    };
    const Case cases[] = {
        {"killed before the temporary was made",
         [&](YProductLock& lock) { lock.NoteMaking(Y("o/second"), temporary); }, {}, false},
        {"killed once the temporary was made", making, {}, false},
        {"killed before the rename",
         [&](YProductLock& lock) {
             making(lock);
             made(lock, "o/" + temporary);
         },
         {}, false},
        {"the temporary holding a file",
         [&](YProductLock& lock) {
             making(lock);
             m_box.WriteFile("o/" + temporary + "/notes.txt", "someone's");
         },
         {temporary + "/", temporary + "/notes.txt"}, true},
        {"a link at the temporary's name",
         [&](YProductLock& lock) {
             lock.NoteMaking(Y("o/second"), temporary);
             fs::create_directory_symlink(At("p"), At("o/" + temporary));
         },
         {temporary + "@"}, true},
        {"in a folder others may write",
         [&](YProductLock& lock) {
             making(lock);
             fs::permissions(At("o"), fs::perms(0777));
         },
         {temporary + "/"}, true},
        {"in a sticky folder others may write",
         [&](YProductLock& lock) {
             making(lock);
             fs::permissions(At("o"), fs::perms(01777));
         },
         {temporary + "/"}, true},
        {"renamed into place",
         [&](YProductLock& lock) {
             m_box.MakeDirectory("o/second");
             made(lock, "o/second");
         },
         {"second/"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(At("o"));
        m_box.MakeDirectory("o");
        m_box.MakeDirectory("p");
        fs::permissions(At("o"), fs::perms(0755));
        {
            YProductLock lock(YString("Product"), m_status, {});
            c.leave(lock);
        }
        {
            YProductLock next(YString("Product"), m_status, {});
            YInstallFolders folders(next, {Y("p/main")}, {});
            folders.ClearLeftFolders(Y("p/main"));
            next.ClearNote();
        }
        fs::permissions(At("o"), fs::perms(0755));
        // A link as itself, a folder with a '/'.
        std::set<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(At("o")))
            left.insert(entry.path().lexically_relative(At("o")).string()
                        + (entry.is_symlink() ? "@" : entry.is_directory() ? "/" : ""));
        EXPECT_EQ(left, c.after);
        YProductLock after(YString("Product"), m_status, {});
        EXPECT_EQ(!after.GetLeftMakings().empty(), c.noted);
        after.ClearNote();
    }
}

// The temporaries killed runs left in folders of the product's that no note names (made by an
// earlier run, listed in its record) go: files of the program's own temporary forms, a small
// file's only with the tag of a file of the product's there, the record's only beside the record,
// and only at the product's places. A user's files that look like them stay, those named as an
// earlier build named its temporaries too.
TEST_F(YInstallFoldersTest, TheTemporariesInTheProductsFoldersGoWhicheverRunMadeThem)
{
    const std::string desktop = YPlatformDirectory::TemporaryTag("x.desktop");
    const std::set<std::string> temporaries = {
        SmallFileTemporary("x.desktop"), "." + YPlatformDirectory::TemporaryTag("notes.txt") + ".1.0.tmp",
        YSetupTemporaryPrefix("notes.txt") + "zzzzzz", YSetupTemporaryPrefix("new.txt") + "abc123"};
    const std::set<std::string> others = {
        "notes.txt", ".hidden.tmp", ".x.desktop.12.3.tmp", ".notes.2024.1.tmp", "x.12.3.tmp",
        // Of a file that is not the product's there, or numbers it never writes.
        SmallFileTemporary("mine.txt"), "." + desktop + ".0123.4.tmp", "." + desktop + ".0.4.tmp",
        "new.txt.ysetup-partial-abc123", "notes.txt.ysetup-partial-ZZZZZZ",
        // An earlier build's forms, the file's own name for its tag, which a user's names share.
        "notes.txt.ysetup-partial-zzzzzz", "notes.txt.ysetup-partial-mycopy",
        "setup.state.tmp-qwe123", "setup.state.tmp-backup"};
    // Beside the record only.
    const std::string state = StateTemporary();
    const std::vector<std::string> listed = {"p/main", "p/main/docs", "menu/Product", "elsewhere"};
    for (const std::string& folder : listed) {
        for (const std::set<std::string>* names : {&temporaries, &others})
            for (const std::string& name : *names)
                m_box.WriteFile(folder + "/" + name, "left");
        m_box.WriteFile(folder + "/" + state, "left");
    }
    YProductLock lock(YString("Product"), m_status, {});
    YInstallFolders folders(lock, {Y("p/main")}, {Y("menu/Product")});
    for (const std::string& folder : listed)
        folders.AddOwnFiles({Y(folder + "/notes.txt"), Y(folder + "/x.desktop")});
    folders.AddOwnFiles({Y("p/main/setup.state")});
    folders.ClearTemporaries({Y("p/main"), Y("p/main/docs"), Y("menu/Product"), Y("elsewhere")});
    std::set<std::string> withState = others;
    withState.insert(state);
    std::set<std::string> main = others;
    main.insert("docs/");
    for (const std::string& name : withState)
        main.insert("docs/" + name);
    EXPECT_EQ(Tree(At("p/main")), main);
    EXPECT_EQ(Tree(At("p/main/docs")), withState);
    EXPECT_EQ(Tree(At("menu/Product")), withState);
    std::set<std::string> all = withState;
    all.insert(temporaries.begin(), temporaries.end());
    EXPECT_EQ(Tree(At("elsewhere")), all);
}

// Each kind of the program's temporaries is known by its exact form: a file's (and one moved
// aside), the record's, a folder's, each with a tag. A name a user gives a file of theirs is none
// of them, also one of the form an earlier build wrote.
TEST_F(YInstallFoldersTest, EachKindOfTemporaryIsKnownOnlyByTheFormItIsWritten)
{
    const std::string tag = YPlatformDirectory::TemporaryTag("notes.txt");
    struct Case {
        std::string name;
        bool file, fileOfNotes, state, folderOfNotes;
    };
    const Case cases[] = {
        {YSetupTemporaryPrefix("notes.txt") + "abc123", true, true, false, false},
        {YSetupTemporaryPrefix("other.txt") + "abc123", true, false, false, false},
        {YPlatformDirectory::TemporaryPrefix("setup.state", ".tmp-") + "qwe123", false, false, true,
         false},
        {Temporary("notes.txt"), false, false, false, true},
        // An earlier build's forms, the file's own name for the tag: a user's names have them.
        {"notes.txt.ysetup-partial-abc123", false, false, false, false},
        {"notes.txt.ysetup-partial-mycopy", false, false, false, false},
        {"setup.state.tmp-qwe123", false, false, false, false},
        {"setup.state.tmp-backup", false, false, false, false},
        // Near the forms, never written so.
        {"notes.txt.ysetup-folder-abc123", false, false, false, false},
        {YSetupTemporaryPrefix("notes.txt") + "ABC123", false, false, false, false},
        {YSetupTemporaryPrefix("notes.txt") + "abc1234", false, false, false, false},
        {".ysetup-partial-abc123", false, false, false, false},
        {"x" + YSetupTemporaryPrefix("notes.txt") + "abc123", false, false, false, false},
        {"notes.ysetup-partial-abc123", false, false, false, false},
        {"setup.state.tmp-qwe123.txt", false, false, false, false},
        {"my setup.state.tmp-qwe123", false, false, false, false},
        {"." + tag + ".12.3.tmp", false, false, false, false},
        {".notes.2024.1.tmp", false, false, false, false},
        {"notes.txt", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YIsSetupTemporaryName(c.name), c.file);
        EXPECT_EQ(YIsSetupTemporaryOf(c.name, "notes.txt"), c.fileOfNotes);
        EXPECT_EQ(YIsSetupStateTemporaryName(c.name), c.state);
        EXPECT_EQ(YIsFolderTemporaryOf(c.name, "notes.txt"), c.folderOfNotes);
    }
}

// A line of the note names the temporary a folder was made under: only a name of the form the
// product gives that folder is the product's. Any other line names nothing, and the empty
// folder of that name beside the noted one stays.
TEST_F(YInstallFoldersTest, ANotedTemporaryOfAnotherFormIsNotTheProducts)
{
    const std::string own = Temporary("main");
    const std::string foreign[] = {
        "Q",
        Temporary("other"),
        "main.ysetup-folder-abc123",
        own.substr(0, own.size() - 1) + "X",
        own + "7",
    };
    for (const std::string& name : foreign) {
        SCOPED_TRACE(name);
        fs::remove_all(At("p"));
        m_box.MakeDirectory("p/" + name);
        m_box.MakeDirectory("p/" + own);
        struct stat made {};
        ASSERT_EQ(stat(At("p/" + name).c_str(), &made), 0);
        {
            YProductLock lock(YString("Product"), m_status, {});
            lock.NoteMaking(Y("p/main"), name);
            lock.NoteMade(Y("p/main"), name, uint64_t(made.st_dev), uint64_t(made.st_ino));
            lock.NoteMaking(Y("p/main"), own);
        }
        YProductLock next(YString("Product"), m_status, {});
        ASSERT_EQ(next.GetLeftMakings().size(), 1u);
        EXPECT_EQ(next.GetLeftMakings()[0].temporary, own);
        YInstallFolders folders(next, {Y("p/main")}, {});
        folders.ClearLeftFolders(Y("p/main"));
        EXPECT_EQ(Tree(At("p")), std::set<std::string>{name + "/"});
        next.ClearNote();
    }
}

// A level of the product that the record does not list (there before the run) replaced by a link
// to someone else's folder: the folder made below it is reached from the product's root, never
// through the link.
TEST_F(YInstallFoldersTest, AFolderBelowAnUnlistedLevelIsReachedFromTheProductsRoot)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "the level replaced by a link" : "the level as it was");
        fs::remove_all(At("product"));
        fs::remove_all(At("outside"));
        m_box.MakeDirectory("product/level/made");
        m_box.MakeDirectory("outside/made");
        if (linked) {
            fs::remove_all(At("product/level"));
            fs::create_directory_symlink(At("outside"), At("product/level"));
        }
        YRemoveCreatedFolders({Y("product/level/made")}, {Y("product")});
        EXPECT_EQ(fs::exists(At("product/level/made")), linked);
        EXPECT_TRUE(fs::is_directory(At("outside/made")));
    }
}

// A record of made folders is believed only for the product's places: what lies at or below a root
// (the main path, the chosen directories, the destinations), a folder the shortcuts use, and the
// levels above those that the record lists all the way down.
TEST(YProductFoldersTest, OnlyTheProductsPlacesAndTheLevelsMadeToReachThemAreKept)
{
    const std::vector<YString> roots = {"/p/main", "/d/shared/"};
    const std::vector<YString> places = {"/menu/apps", "/menu/apps/Product", "/desk"};
    struct Case {
        const char* what;
        std::vector<YString> recorded;
        std::vector<YString> kept;  // the others refused
    };
    const Case cases[] = {
        {"roots, what lies below them and the shortcuts' folders",
         {"/p/main", "/p/main/docs/deep", "/d/shared", "/menu/apps/Product", "/desk"},
         {"/p/main", "/p/main/docs/deep", "/d/shared", "/menu/apps/Product", "/desk"}},
        {"levels made on the way, listed down to the place",
         {"/p", "/p/main", "/menu", "/menu/apps", "/menu/apps/Product", "/d/shared/x"},
         {"/p", "/p/main", "/menu", "/menu/apps", "/menu/apps/Product", "/d/shared/x"}},
        {"a level above a place that was there before the run",
         {"/p", "/d", "/d/shared/x", "/menu"},
         {"/d/shared/x"}},
        {"below a folder of the shortcuts, beside a place, elsewhere",
         {"/desk/x", "/menu/apps/Other", "/menu/apps/Product/sub", "/home/user/Desktop/x", "/"},
         {}},
        {"paths that do not read as they resolve, or not absolute",
         {"/p/main/../victim", "/p/main/./docs", "/p/main/docs/..", "p/main", "", "\\p\\main"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<YString> refused;
        EXPECT_EQ(YProductFolders(c.recorded, roots, places, refused), c.kept);
        std::vector<YString> others;
        for (const YString& folder : c.recorded)
            if (std::find(c.kept.begin(), c.kept.end(), folder) == c.kept.end())
                others.push_back(folder);
        EXPECT_EQ(refused, others);
    }
}

} // namespace
