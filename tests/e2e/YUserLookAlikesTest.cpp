// The whole program over the demo product with a user's files in its folders whose names only
// look like the temporaries the program writes, or wrote in an earlier build: a repair, the
// uninstaller and the sweep at the start of a run after a killed one remove the program's own
// temporaries beside them, and leave every one of the user's.
#include "app/YFileProcessor.h"
#include "app/YSetupDefinition.h"
#include "platform/YPlatformDirectory.h"
#include "tests/e2e/YKilledRunFixture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

std::string Tag(const std::string& name) { return YPlatformDirectory::TemporaryTag(name); }

// A small file's temporary of name (a menu entry's) as a run that no longer runs left it.
std::string SmallFileTemporary(const std::string& name) { return "." + Tag(name) + ".4242.3.tmp"; }

class YUserLookAlikes : public YKilledRunTest {
protected:
    // Below the sandbox: the product's folders that a user keeps files in, with a file of the
    // product's in each.
    struct Folder {
        std::string path;
        std::string own;
    };
    static std::vector<Folder> Folders()
    {
        return {{"root/opt/Quillmere Notes", "quillmere.sh"},
                {"root/opt/Quillmere Notes/docs", "manual.txt"},
                {"root/var/lib/Quillmere Notes/Presets", "quillmere.presets.xml"},
                {"root/usr/share/applications/Quillmere Notes", "Manual.desktop"}};
    }

    // The user's files: names of the temporaries' shape (one holding the id of a process that
    // runs: this one), names near the program's forms that it never writes, names of the forms
    // an earlier build wrote (a file's own name for its tag: "backup" and "mycopy" are six
    // letters; in the menu, web shortcuts of the user's own named as an earlier installation
    // named the product's), and plain ones.
    static std::vector<std::string> LookAlikes(const std::string& own)
    {
        std::vector<std::string> names = NamedLikeTemporaries(own);
        if (own == "Manual.desktop")
            names.insert(names.end(), {"Manual.url", "Quillmere on the web.url"});
        return names;
    }
    static std::vector<std::string> NamedLikeTemporaries(const std::string& own)
    {
        const std::string running = std::to_string(getpid());
        return {".notes.2024.1.tmp",
                "..2024.1.tmp",
                ".report.7.3.tmp",
                ".a.b.1.2.tmp",
                ".draft.2026.1.tmp",
                ".notes." + running + ".1.tmp",
                "." + Tag(own) + ".017067.4.tmp",
                "." + Tag("mine.txt") + "." + running + ".1.tmp",
                own + ".ysetup-partial-ABCDEF",
                own + ".ysetup-partial-mycopy",
                own + ".ysetup-partial-x1y2z3",
                "setup.state.tmp-backup",
                "." + own + ".4242.3.tmp",
                "mine.ysetup-partial-abc123",
                "mine.txt",
                "notes.txt"};
    }

    // The program's own temporaries that a killed run left: a small file's, a file's, the
    // record's.
    static std::vector<std::string> OwnTemporaries(const Folder& folder)
    {
        std::vector<std::string> names = {YSetupTemporaryPrefix(folder.own) + "abc123"};
        if (folder.own == "Manual.desktop")
            names.push_back(SmallFileTemporary(folder.own));
        if (folder.own == "quillmere.sh")
            names.push_back(YPlatformDirectory::TemporaryPrefix(kYSetupStateFileName,
                                                                kYSetupStateTemporaryMarker)
                            + "qwe123");
        return names;
    }

    // Plants the user's files (and with own the program's temporaries) in every folder; returns
    // the user's, their paths below the sandbox.
    std::map<std::string, std::string> Plant(bool own)
    {
        std::map<std::string, std::string> planted;
        for (const Folder& folder : Folders()) {
            for (const std::string& name : LookAlikes(folder.own)) {
                const std::string path = folder.path + "/" + name;
                planted[path] = "mine: " + name + "\n";
                m_box.WriteFile(path, planted[path]);
            }
            if (own)
                for (const std::string& name : OwnTemporaries(folder))
                    m_box.WriteFile(folder.path + "/" + name, "left by a killed run\n");
        }
        return planted;
    }

    // Every file of the user's is there as it was, and none of the program's planted temporaries.
    void UserFilesStayAndOwnTemporariesGo(const std::map<std::string, std::string>& planted)
    {
        for (const auto& [path, bytes] : planted)
            EXPECT_EQ(ReadFile(Path(path)), bytes) << path;
        for (const Folder& folder : Folders())
            for (const std::string& name : OwnTemporaries(folder))
                EXPECT_FALSE(fs::exists(Path(folder.path + "/" + name))) << folder.path << "/" << name;
    }

    // In the product's folders no file of the program's temporary forms is left but the user's.
    void NoTemporaryOfTheProgramsIsLeft(const std::map<std::string, std::string>& planted)
    {
        for (const std::string& name : Sandbox()) {
            const std::string leaf = name.substr(name.rfind('/') + 1);
            const bool temporary =
                YPlatformDirectory::IsTemporaryName(leaf)
                || YPlatformDirectory::IsUniqueName(leaf, kYSetupTemporaryMarker)
                || YIsSetupStateTemporaryName(leaf);
            const bool product = name.find("Quillmere Notes/") != std::string::npos;
            if (temporary && product) {
                EXPECT_EQ(planted.count(name), 1u) << name;
            }
        }
    }

    // Uninstalled: the sandbox as before installation, with the user's files and their folders.
    void UninstallLeavesOnlyTheUsersFiles(const std::map<std::string, std::string>& planted)
    {
        const Ending removed = Uninstall();
        ASSERT_FALSE(removed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(removed.status, 0) << Err();
        std::set<std::string> expected = m_before;
        for (const auto& [path, bytes] : planted) {
            expected.insert(path);
            for (std::string level = path.substr(0, path.rfind('/'));
                 !expected.count(level + "/"); level = level.substr(0, level.rfind('/')))
                expected.insert(level + "/");
        }
        EXPECT_EQ(Sandbox(), expected);
        UserFilesStayAndOwnTemporariesGo(planted);
    }
};

} // namespace

TEST_F(YUserLookAlikes, ARepairAndTheUninstallerLeaveTheUsersFiles)
{
    ASSERT_EQ(Install().status, 0) << Err();
    const std::map<std::string, std::string> planted = Plant(true);
    {
        SCOPED_TRACE("a repair");
        const Ending repair = Install();
        ASSERT_FALSE(repair.killed) << ReadFile(Path("log"));
        EXPECT_EQ(repair.status, 0) << Err();
        UserFilesStayAndOwnTemporariesGo(planted);
        NoTemporaryOfTheProgramsIsLeft(planted);
    }
    SCOPED_TRACE("the uninstaller");
    Plant(true);
    UninstallLeavesOnlyTheUsersFiles(planted);
}

// A repair killed at each call that gives a new file or folder its mode leaves temporaries of its
// own beside the user's files; the next run's sweep at its start removes them and nothing of the
// user's, and so does the uninstaller after it.
TEST_F(YUserLookAlikes, TheSweepAfterAKilledRepairLeavesTheUsersFiles)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    ASSERT_EQ(Install().status, 0) << Err();
    const std::map<std::string, std::string> planted = Plant(true);
    SaveSandbox("planted");
    KillEachInstallation(
        &SetsMode, [this] { RestoreSandbox("planted"); },
        [&] {
            {
                SCOPED_TRACE("the sweep at the installer's start");
                const Ending started = StartInstallerAndLeave();
                ASSERT_FALSE(started.killed) << ReadFile(Path("log"));
                UserFilesStayAndOwnTemporariesGo(planted);
                NoTemporaryOfTheProgramsIsLeft(planted);
            }
            SCOPED_TRACE("then the uninstaller");
            UninstallLeavesOnlyTheUsersFiles(planted);
        });
}

} // namespace e2e
