// The whole program over the demo product, killed where a run leaves something no record names
// yet: its installation at each call that gives a new folder or file its mode and at each write
// of the lock's note (the next installation and the uninstaller after it leave nothing), the
// self-replacement before its new copy is renamed into place (the next run of any mode removes the
// copy's temporary), and an update among its exchanges with its journal then cut short, zeroed or
// changed as damaged storage could (the next run tells the damaged journal and leaves the record
// as it is, or installs one version anew); an installation killed after its first record (no
// update goes over it until it is installed again), and one killed while it makes a folder in
// another place (the next run of the first installation removes what it left there).
#include "app/YFileProcessor.h"
#include "app/YProductLock.h"
#include "controls/YEdit.h"
#include "core/YSystemText.h"
#include "io/hash/YMD5Stream.h"
#include "platform/YPlatformDirectory.h"
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YKilledRunFixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

// A call that gives something its mode, or writes the lock's note (the only file written at an
// offset).
bool SetsModeOrNotes(const YSyscallKillCall& call)
{
    return call.kind == YSyscallKillCall::SetMode || call.kind == YSyscallKillCall::Write;
}

class YKilledInstall : public YKilledRunTest {
protected:
    // The installer with every default but the program folder, typed as main; with at, killed
    // before the call it picks.
    Ending InstallInto(const std::string& main, At at = {})
    {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = [main](Driver& driver, YControl& window) {
            auto* wizard = dynamic_cast<YSetupWindow*>(&window);
            if (wizard && wizard->GetCurrentPage()
                && Utf8(wizard->GetCurrentPage()->GetName()) == "directories")
                if (auto* edit = dynamic_cast<YEdit*>(Driver::Find(&window, "main")))
                    edit->SetText(YFromSystemText(main));
            AcceptDefaults(driver, window);
        };
        if (at)
            script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }
};

} // namespace

// Killed at each call of a whole installation that gives a new folder or file its mode, and at
// each write of the lock's note: the installation run again and the uninstaller after it leave
// nothing, and the uninstaller says that everything went.
TEST_F(YKilledInstall, AtEachModeAndNoteTheNextInstallationAndUninstallLeaveNothing)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string calls = Path("calls");
    const Ending whole =
        InstallKilled(RecordCalls(calls, &SetsModeOrNotes, [](const YSyscallKillCall& call) {
            return (call.kind == YSyscallKillCall::Write ? "note " : "mode ") + call.name;
        }));
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 30u);

    for (const size_t point : KillPoints(names.size())) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        RestoreBefore();
        const Ending killed = InstallKilled(KillAtCall(&SetsModeOrNotes, point));
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        ASSERT_NO_FATAL_FAILURE(InstallAgainAndUninstall());
    }
}

// "updatesetup" killed with its new copy written, just before it is renamed into place: the next
// run of the product, whatever its mode and whether or not it acts, removes the temporary.
TEST_F(YKilledInstall, AReplacementKilledBeforeItsRenameLeavesNoTemporaryAfterAnyRun)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    ASSERT_EQ(Install().status, 0) << Err();
    fs::copy_file(Executable(), Main("updatesetup.exe"));
    SaveSandbox("installed");
    const auto temporaries = [this] { return SandboxNamesWith(kYSetupTemporaryMarker); };
    struct Next {
        const char* what;
        std::function<Ending()> run;
        int status;
    };
    const Next nexts[] = {
        {"the installer, left at once", [this] { return StartInstallerAndLeave(); }, 2},
        {"the uninstaller, left without removing",
         [this] { return Entry(Main("setup.exe"), {}, Pressing("uninstaller", "Cancel")); }, 2},
        {"the update manager, with nothing offered",
         [this] {
             m_server.SetIndex("<updates/>");
             return Entry(Main("setup.exe"), {"update"}, Script());
         },
         0},
        {"the replacement again", [this] { return Entry(Main("updatesetup.exe"), {}, Script()); },
         0},
    };
    for (const Next& next : nexts) {
        SCOPED_TRACE(next.what);
        RestoreSandbox("installed");
        const std::string prefix = YSetupTemporaryPrefix("setup.exe");
        Script script;
        script.beforeEntry = [prefix] {
            return YKillAtSyscall([prefix](const YSyscallKillCall& call) {
                return call.kind == YSyscallKillCall::Rename && call.name.rfind(prefix, 0) == 0;
            });
        };
        const Ending killed = Entry(Main("updatesetup.exe"), {}, std::move(script));
        ASSERT_TRUE(killed.killed) << "ended by itself: " << Err();
        ASSERT_EQ(temporaries().size(), 1u);
        const Ending after = next.run();
        ASSERT_FALSE(after.killed) << ReadFile(Path("log"));
        EXPECT_EQ(after.status, next.status) << Err();
        EXPECT_EQ(temporaries(), std::set<std::string>());
    }
}

// An update killed among its exchanges, its journal then cut in half, its bytes zeroed (all, or a
// stretch of them with its length kept), one byte of its record changed, put in an earlier build's
// form without a check, or checked anew over an old file's number that is nowhere: the product
// holds files of both versions and nothing says which. The update manager, the uninstaller and the update
// again tell the damaged journal by its path (3) and change nothing, the whole record least of
// all; the installer, as the message asks, installs one version byte for byte, and the
// uninstaller after it leaves nothing.
TEST_F(YKilledInstall, AnUpdatesJournalCutOrZeroedIsADamagedRecordUntilInstalledAgain)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    ASSERT_EQ(Install().status, 0) << Err();
    m_box.WriteFile("update/install.xml", R"(<install name="Quillmere Notes"
        installationname="QuillmereNotes">
    <updateinformation name="Quillmere 1.1" time="2027-02-01 10:00:00">Notes.</updateinformation>
    <files name="Notebook" path="program">
        <file name="quillmere.sh" op="update"/>
        <file name="quillmere.png" op="leave"/>
        <dir name="docs" op="update">
            <file name="manual.txt" op="update"/>
            <file name="changes.txt" op="update"/>
        </dir>
        <file name="tips.txt" op="create"/>
    </files>
</install>)");
    const std::map<std::string, std::string> updated = {
        {"quillmere.sh", "#!/bin/sh\necho 1.1\n"},
        {"docs/manual.txt", "Write first, sort later. 1.1\n"},
        {"docs/changes.txt", "1.1  notes\n"},
        {"tips.txt", "a tip\n"},
    };
    for (const auto& [name, bytes] : updated)
        m_box.WriteFile("update/files/program/" + name, bytes);
    Pack("update", "update.dat", "quillmere-update");
    const auto version = [this](const std::string& name) {
        const std::string bytes = ReadFile(Main(name));
        return bytes == ReadFile(DemoFolder() + "/files/program/" + name) ? 0
               : bytes == ReadFile(Path("update/files/program/" + name)) ? 1
                                                                          : -1;
    };
    // Killed at its second exchange of a file with the old one.
    Script updating = Pressing("updateinstaller", "Process");
    updating.beforeEntry = [] {
        return YKillAtSyscall([seen = 0](const YSyscallKillCall& call) mutable {
            return call.kind == YSyscallKillCall::Rename
                   && (call.newName == "quillmere.sh" || call.newName == "manual.txt"
                       || call.newName == "changes.txt")
                   && ++seen == 2;
        });
    };
    const Ending killed = Entry(Path("update/quillmere-update"), {}, std::move(updating));
    ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log")) << Err();
    const std::string journal = ReadFile(Main("setup.journal"));
    ASSERT_GT(journal.size(), 100u);
    std::set<int> versions;
    for (const char* name : {"quillmere.sh", "docs/manual.txt", "docs/changes.txt"})
        versions.insert(version(name));
    ASSERT_EQ(versions, (std::set<int>{0, 1})) << "the kill left both versions";
    SaveSandbox("killed");
    // The product's files with their bytes (the lock's file goes with a run that gives it back).
    const auto listing = [this] {
        std::map<std::string, std::string> files;
        for (const std::string& name : Sandbox())
            if (name.find(".lock") == std::string::npos)
                files[name] = name.back() == '/' ? "" : ReadFile(Path(name));
        return files;
    };

    // The journal named, not the record, which is whole.
    const std::string damaged =
        "box The installation's record \"setup.journal\" is damaged. Please install the software "
        "again.\\nAn update was interrupted, and its list of the files it changed, \""
        + Main("setup.journal") + "\", is cut short or damaged.";
    const std::string record = ReadFile(Main("setup.state"));
    struct Next {
        const char* what;
        std::function<Ending()> run;
    };
    const Next telling[] = {
        {"the update manager",
         [this] {
             m_server.SetIndex("<updates/>");
             return Entry(Main("setup.exe"), {"update"}, Script());
         }},
        {"the uninstaller", [this] { return Uninstall(); }},
        {"the update again",
         [this] {
             return Entry(Path("update/quillmere-update"), {},
                          Pressing("updateinstaller", "Process"));
         }},
    };
    // Damaged in place, its length kept: a stretch zeroed, one byte of the record changed.
    std::string tailZeroed = journal;
    std::fill(tailZeroed.begin() + long(journal.size() * 3 / 10),
              tailZeroed.begin() + long(journal.size() * 9 / 10), '\0');
    const size_t recordLine = journal.find("\nR ");
    ASSERT_NE(recordLine, std::string::npos);
    const size_t recordStart = journal.find('\n', recordLine + 1) + 1;
    ASSERT_LT(recordStart, journal.size());
    std::string flipped = journal;
    flipped[(recordStart + journal.size()) / 2] ^= 1;
    // Its files and record after the check line: as an earlier build wrote them (no check), and
    // checked anew with the old program's inode number changed (a journal written for other
    // files, as after the installation was copied: the old program's only copy is a temporary).
    const std::string rest = journal.substr(journal.find('\n', journal.find('\n') + 1) + 1);
    std::string program = "f ";
    for (const unsigned char c : std::string("quillmere.sh")) {
        program += "0123456789abcdef"[c >> 4];
        program += "0123456789abcdef"[c & 15];
    }
    std::string elsewhere = rest;
    const size_t programLine = elsewhere.find(program + " ");
    ASSERT_NE(programLine, std::string::npos);
    elsewhere[elsewhere.find('\n', programLine) - 1] ^= 1;
    const std::string rechecked =
        journal.substr(0, journal.find('\n') + 1) + std::to_string(elsewhere.size()) + " "
        + YToSystemText(YGetMD5Hex(elsewhere.data(), int(elsewhere.size()))) + "\n" + elsewhere;
    const std::pair<const char*, std::string> damages[] = {
        {"in an earlier build's form", "ysetup update journal 1\n" + rest},
        {"checked anew, naming an old program that is nowhere", rechecked},
        {"cut in half", journal.substr(0, journal.size() / 2)},
        {"zeroed", std::string(journal.size(), '\0')},
        {"zeroed from 30 % to 90 %", tailZeroed},
        {"with a byte of its record flipped", flipped},
    };
    for (const auto& [how, bytes] : damages) {
        SCOPED_TRACE(std::string("the journal ") + how);
        RestoreSandbox("killed");
        m_box.WriteFile("root/opt/Quillmere Notes/setup.journal", bytes);
        SaveSandbox("installed");
        const std::map<std::string, std::string> before = listing();
        for (const Next& next : telling) {
            SCOPED_TRACE(next.what);
            RestoreSandbox("installed");
            const Ending ending = next.run();
            ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
            EXPECT_EQ(ending.status, 3) << ReadFile(Path("log")) << Err();
            const std::vector<std::string> log = Log();
            EXPECT_NE(std::find(log.begin(), log.end(), damaged), log.end())
                << ReadFile(Path("log"));
            EXPECT_EQ(ReadFile(Main("setup.state")), record) << "the record replaced";
            EXPECT_EQ(listing(), before) << "nothing changed";
        }

        SCOPED_TRACE("the installer");
        RestoreSandbox("installed");
        const Ending installed = Install();
        ASSERT_FALSE(installed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(installed.status, 0) << ReadFile(Path("log")) << Err();
        for (const char* name :
             {"quillmere.sh", "quillmere.png", "docs/manual.txt", "docs/changes.txt"})
            EXPECT_EQ(version(name), 0) << name;
        for (const std::string& name : Sandbox()) {
            EXPECT_EQ(name.find("setup.journal"), std::string::npos) << name;
            EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << name;
        }
        UninstallLeavesNothing();
    }
}

// An installation killed once its first record is saved: right after it (before the uninstall
// entry) and at the rename of one of its files into place. The product lacks some of what it
// installs. The update manager and the update packages of both kinds tell that the installation
// in its folder was not finished and ask to install again (3), and change nothing, the killed
// run's temporaries and lock included; without the uninstall entry a package finds no
// installation (1). The installer run again finishes it, and the update manager then updates the
// product, which is the same as one installed whole and updated.
TEST_F(YKilledInstall, AnInstallationKilledAfterItsFirstRecordTakesNoUpdateUntilInstalledAgain)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    // Update 1.1, offered by the server and as an update package; a package of another file.
    const std::string files = R"(
    <files name="Notebook" path="program">
        <file name="quillmere.sh" op="update"/>
        <dir name="docs" op="update"><file name="changes.txt" op="update"/></dir>
        <file name="tips.txt" op="create"/>
    </files>
</install>)";
    m_box.WriteFile("update/install.xml",
                    R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Quillmere 1.1" time="2027-02-01 10:00:00">Notes.</updateinformation>)"
                        + files);
    m_box.WriteFile("package/install.xml",
                    R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Tips" package="1" time="2027-03-01 08:00:00">Tips.</updateinformation>)"
                        + files);
    for (const char* folder : {"update", "package"}) {
        m_box.WriteFile(std::string(folder) + "/files/program/quillmere.sh", "#!/bin/sh\necho 1.1\n");
        m_box.WriteFile(std::string(folder) + "/files/program/docs/changes.txt", "1.1  notes\n");
        m_box.WriteFile(std::string(folder) + "/files/program/tips.txt", "a tip\n");
        Pack(folder, "update.dat", "quillmere-" + std::string(folder));
    }
    m_server.SetUpdate("Quillmere 1.1", Path("update/update.dat"));
    const auto offerUpdate = [this] {
        m_server.SetIndex("<updates><update name=\"Quillmere 1.1\" size=\""
                          + std::to_string(fs::file_size(Path("update/update.dat")))
                          + "\" time=\"2027-02-01 10:00:00\" filename=\"Quillmere 1.1.dat\">Notes."
                            "</update></updates>");
    };
    const auto updateManager = [this] {
        return Entry(Main("setup.exe"), {"update"}, Pressing("updateinstaller", "Process"));
    };
    // Every file and folder of the sandbox with its bytes.
    const auto listing = [this] {
        std::map<std::string, std::string> tree;
        for (const std::string& name : Sandbox())
            tree[name] = name.back() == '/' ? "" : ReadFile(Path(name));
        return tree;
    };

    // The product installed whole and updated.
    ASSERT_EQ(Install().status, 0) << Err();
    offerUpdate();
    ASSERT_EQ(updateManager().status, 0) << Err();
    const std::map<std::string, std::string> updated = listing();
    ASSERT_EQ(updated.at("root/opt/Quillmere Notes/tips.txt"), "a tip\n");

    const std::string unfinished = "box The installation in \"" + Main()
                                   + "\" has not been finished. Please install the software again.";
    const std::string noInstallation = std::string("box ") + kNoInstallationText;
    const struct {
        const char* what;
        At at;
        bool entry;  // whether the uninstall entry names the installed copy
    } kills[] = {
        {"right after its first record",
         [seen = false](const YSyscallKillCall& call) mutable {
             if (seen)
                 return true;
             seen = call.kind == YSyscallKillCall::Rename && call.newName == "setup.state";
             return false;
         },
         false},
        {"at the rename of quillmere.png into place",
         [](const YSyscallKillCall& call) {
             return call.kind == YSyscallKillCall::Rename && call.newName == "quillmere.png";
         },
         true},
    };
    for (const auto& kill : kills) {
        SCOPED_TRACE(std::string("killed ") + kill.what);
        RestoreBefore();
        const Ending killed = InstallKilled(kill.at);
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        ASSERT_TRUE(fs::exists(Main("setup.state")));
        ASSERT_FALSE(fs::exists(Main("quillmere.png")));
        // Not put back from a copy between the runs: the lock's note knows its folders by their
        // identity.
        const std::map<std::string, std::string> before = listing();

        const struct {
            const char* what;
            std::function<Ending()> run;
            bool needsEntry;
        } refusing[] = {
            {"the update manager", updateManager, false},
            {"the update package", [this] { return RunPackage(Path("update/quillmere-update")); },
             true},
            {"the package", [this] { return RunPackage(Path("package/quillmere-package")); }, true},
        };
        for (const auto& next : refusing) {
            SCOPED_TRACE(next.what);
            offerUpdate();
            m_server.ClearRequests();
            const Ending ending = next.run();
            ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
            const bool found = kill.entry || !next.needsEntry;
            EXPECT_EQ(ending.status, found ? 3 : 1) << ReadFile(Path("log")) << Err();
            EXPECT_EQ(Log(), std::vector<std::string>{found ? unfinished : noInstallation});
            EXPECT_EQ(m_server.Requests(), std::vector<std::string>()) << "nothing asked for";
            EXPECT_EQ(listing(), before) << "nothing changed";
        }

        SCOPED_TRACE("installed again, then updated");
        const Ending again = Install();
        ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
        ASSERT_EQ(again.status, 0) << ReadFile(Path("log")) << Err();
        offerUpdate();
        const Ending update = updateManager();
        ASSERT_FALSE(update.killed) << ReadFile(Path("log"));
        EXPECT_EQ(update.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                                   "box Updates has been successfuly installed."}));
        EXPECT_EQ(listing(), updated);
    }
}

// An installation into a second folder, killed while it makes that folder under a temporary name
// (before the temporary is made, before its mode is set, before it is renamed into place): the
// lock's note names the folder and the temporary. The next run of the first installation (its
// uninstaller, or a repair) holds the product's lock, so the killed run is gone: the empty
// temporary of the program's own form goes, its lines with it, and so does the lock's file; the
// uninstaller leaves the sandbox as it was before anything was installed. The second folder still
// installs, and its uninstaller leaves nothing.
TEST_F(YKilledInstall, AFolderARunKilledInAnotherPlaceWasMakingGoesWithTheNextRunOfTheFirst)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    ASSERT_EQ(Install().status, 0) << Err();
    SaveSandbox("first");
    const std::string other = Root("opt/Other Notes");
    const std::string prefix =
        YPlatformDirectory::TemporaryPrefix("Other Notes", kYFolderTemporaryMarker);
    const std::string lock = Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                                  "windows/currentversion/uninstall/.locks/quillmerenotes.lock");
    const struct {
        const char* what;
        YSyscallKillCall::Kind kind;
    } kills[] = {
        {"before its temporary is made", YSyscallKillCall::MakeFolder},
        {"before its temporary's mode is set", YSyscallKillCall::SetMode},
        {"before its temporary is renamed into place", YSyscallKillCall::Rename},
    };
    const struct {
        const char* next;
        bool uninstalled;
        std::function<Ending()> run;
    } nexts[] = {
        {"the first installation's uninstaller", true, [this] { return Uninstall(); }},
        {"a repair of the first installation", false, [this] { return Install(); }},
    };
    // The folder temporaries in the sandbox.
    const auto temporaries = [this] { return SandboxNamesWith(kYFolderTemporaryMarker); };
    for (const auto& kill : kills)
        for (const auto& next : nexts) {
            SCOPED_TRACE(std::string("killed ") + kill.what + ", then " + next.next);
            RestoreSandbox("first");
            const Ending killed = InstallInto(other, [&](const YSyscallKillCall& call) {
                return call.kind == kill.kind
                       && (kill.kind == YSyscallKillCall::Rename ? call.newName == "Other Notes"
                                                                 : call.name.rfind(prefix, 0) == 0);
            });
            ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
            ASSERT_FALSE(fs::exists(other));
            ASSERT_NE(ReadFile(lock).find(prefix), std::string::npos) << ReadFile(lock);
            EXPECT_EQ(temporaries().size(), kill.kind == YSyscallKillCall::MakeFolder ? 0u : 1u);

            const Ending ran = next.run();
            ASSERT_FALSE(ran.killed) << ReadFile(Path("log"));
            EXPECT_EQ(ran.status, 0) << Err();
            EXPECT_EQ(temporaries(), std::set<std::string>());
            EXPECT_FALSE(fs::exists(lock)) << ReadFile(lock);
            if (next.uninstalled) {
                EXPECT_EQ(Sandbox(), m_before);
            } else {
                ASSERT_NO_FATAL_FAILURE(UninstallLeavesNothing());
            }
            const Ending again = InstallInto(other);
            ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
            ASSERT_EQ(again.status, 0) << Err();
            UninstallLeavesNothing(other + "/setup.exe");
        }
}

} // namespace e2e
