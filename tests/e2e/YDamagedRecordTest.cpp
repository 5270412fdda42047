// The whole program over the demo product after a power loss soon after its installation: the
// record "setup.state" cut, zeroed or emptied, the lock's note lost (as the installation leaves
// it) or kept (its emptying not on the disk). The uninstaller tells the damaged record and changes
// nothing; the installation run again, as it asks, and the uninstaller after it leave nothing.
#include "tests/e2e/YKilledRunFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace e2e {
namespace {

// The damages a power loss can leave in a record that was not on the disk yet.
struct Damage {
    const char* what;
    std::string (*bytes)(const std::string& record);
};
const Damage kDamages[] = {
    {"cut in half", [](const std::string& record) { return record.substr(0, record.size() / 2); }},
    {"zeroed", [](const std::string& record) { return std::string(record.size(), '\0'); }},
    {"emptied", [](const std::string&) { return std::string(); }},
};

class YDamagedRecord : public YKilledRunTest {
protected:
    // The lock's folder in the registry's store, and its file.
    std::string LockFolder() const
    {
        return Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/windows/"
                    "currentversion/uninstall/.locks");
    }
    std::string LockFile() const { return LockFolder() + "/quillmerenotes.lock"; }

    // The files and folders of the sandbox with the bytes of each file.
    std::map<std::string, std::string> Listing() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : Sandbox())
            files[name] = name.back() == '/' ? "" : ReadFile(Path(name));
        return files;
    }

    // The demo installed anew, every default accepted; with keepNote, the lock's note as the
    // installation had written it when its last record went into place (read from outside as the
    // record's rename is made), else "".
    std::string InstallFresh(bool keepNote)
    {
        RestoreBefore();
        const std::string note = Path("note");
        const std::string lock = LockFile();
        fs::remove(note);
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        if (keepNote)
            script.beforeEntry = [note, lock] {
                return YKillAtSyscall([note, lock](const YSyscallKillCall& call) {
                    // By calls the watcher does not watch: it would wait on itself.
                    if (call.kind == YSyscallKillCall::Rename && call.newName == "setup.state") {
                        const std::string bytes = ReadFile(lock);
                        const int fd =
                            open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                        if (fd >= 0 && write(fd, bytes.data(), bytes.size()) < 0)
                            std::perror(note.c_str());
                        if (fd >= 0)
                            close(fd);
                    }
                    return false;  // watched, never killed
                });
            };
        const Ending installed = Entry(Path("build/quillmere-setup"), {}, std::move(script));
        EXPECT_FALSE(installed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(installed.status, 0) << Err();
        EXPECT_FALSE(fs::exists(lock)) << "the note went with the installation's end";
        return keepNote ? ReadFile(note) : std::string();
    }

    // The demo installed, then its record damaged as a power loss can leave it and, unless empty,
    // note back as the lock's (as the note's emptying and its file's removal were not on the disk
    // yet): the uninstaller tells the damaged record and changes nothing; the installation again
    // and the uninstaller after it leave nothing of the product.
    void DamagedThenInstalledAgain(const Damage& damage, bool keepNote)
    {
        SCOPED_TRACE(damage.what);
        const std::string note = InstallFresh(keepNote);
        if (keepNote) {
            ASSERT_NE(note.find("/root/var/lib/Quillmere Notes\n"), std::string::npos) << note;
            fs::create_directories(LockFolder());
            fs::permissions(LockFolder(), fs::perms::owner_all);
            m_box.WriteFile(fs::relative(LockFile(), Path()).string(), note);
            fs::permissions(LockFile(), fs::perms::owner_read | fs::perms::owner_write);
        }
        m_box.WriteFile("root/opt/Quillmere Notes/setup.state",
                        damage.bytes(ReadFile(Main("setup.state"))));
        const std::map<std::string, std::string> damaged = Listing();

        const Ending refused = Uninstall();
        ASSERT_FALSE(refused.killed) << ReadFile(Path("log"));
        EXPECT_EQ(refused.status, 3) << ReadFile(Path("log")) << Err();
        const std::string told = "box The installation's record \"setup.state\" is damaged. "
                                 "Please install the software again.";
        const std::vector<std::string> log = Log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const std::string& line) { return line.rfind(told, 0) == 0; }))
            << ReadFile(Path("log"));
        EXPECT_EQ(Listing(), damaged) << "nothing changed";

        InstallAgainAndUninstall();
    }
};

} // namespace

// The lock's note gone with the installation's end, as every installation leaves it: the folders
// the product made are known by what they hold.
TEST_F(YDamagedRecord, WithTheNoteLostInstallingAgainAndUninstallingLeaveNothing)
{
    for (const Damage& damage : kDamages)
        DamagedThenInstalledAgain(damage, false);
}

// The note's lines on the disk (they are written through), its emptying not: the folders it
// names are the product's as well.
TEST_F(YDamagedRecord, WithTheNoteKeptInstallingAgainAndUninstallingLeaveNothing)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    for (const Damage& damage : kDamages)
        DamagedThenInstalledAgain(damage, true);
}

} // namespace e2e

namespace e2e {

// A run killed while appending to the lock's note left its last line cut short. The next run,
// killed once it has made a folder under a temporary name and noted only that it was about to,
// notes on a line of its own: the run after removes that folder, and installing again and
// uninstalling leave nothing.
TEST_F(YDamagedRecord, ANoteCutShortByAKillNeverSwallowsTheNextRunsLine)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    for (const char* cut : {"+/ro", "-/root/opt/Quill", "?"}) {
        SCOPED_TRACE(cut);
        RestoreBefore();
        fs::create_directories(LockFolder());
        fs::permissions(LockFolder(), fs::perms::owner_all);
        m_box.WriteFile(fs::relative(LockFile(), Path()).string(), cut);
        fs::permissions(LockFile(), fs::perms::owner_read | fs::perms::owner_write);
        const Ending killed = InstallKilled([seen = 0](const YSyscallKillCall& call) mutable {
            return call.kind == YSyscallKillCall::Write && call.name == "quillmerenotes.lock"
                   && ++seen == 2;
        });
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        EXPECT_NE(("\n" + ReadFile(LockFile())).find("\n?"), std::string::npos)
            << "the folder noted on a line of its own: " << ReadFile(LockFile());
        InstallAgainAndUninstall();
    }
}

} // namespace e2e
