// The whole program over the demo product, killed where a run leaves something no record names
// yet: its installation at each call that gives a new folder or file its mode and at each write
// of the lock's note (the next installation and the uninstaller after it leave nothing), and the
// self-replacement before its new copy is renamed into place (the next run of any mode removes the
// copy's temporary).
#include "app/YFileProcessor.h"
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YSyscallKillPoint.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

using At = std::function<bool(const YSyscallKillCall&)>;

// A call that gives something its mode, writes the lock's note (the only file written at an
// offset) or puts a folder made under a temporary name in its place.
bool SetsModeOrNotes(const YSyscallKillCall& call)
{
    return call.kind == YSyscallKillCall::SetMode || call.kind == YSyscallKillCall::Write
           || (call.kind == YSyscallKillCall::Rename
               && call.name.find(".ysetup-folder-") != std::string::npos);
}

class YKilledInstall : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        MakeSystemFolders();
        m_before = Sandbox();
    }

    // The sandbox as it was before anything was installed.
    void RestoreBefore()
    {
        for (const char* part : {"root", "home"})
            fs::remove_all(Path(part));
        MakeSystemFolders();
    }

    // The installation kept in "installed", and put back.
    void SaveInstalled()
    {
        fs::remove_all(Path("installed"));
        m_box.MakeDirectory("installed");
        for (const char* part : {"root", "home"})
            fs::copy(Path(part), Path(std::string("installed/") + part),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    void RestoreInstalled()
    {
        for (const char* part : {"root", "home"}) {
            fs::remove_all(Path(part));
            fs::copy(Path(std::string("installed/") + part), Path(part),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        }
    }

    // The installer accepting every default; with at, killed before the call it picks.
    Ending InstallKilled(At at)
    {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }

    // The uninstaller with its button pressed; with cancel, left without removing.
    Ending Uninstall(bool cancel = false)
    {
        return Entry(Main("setup.exe"), {},
                     Pressing("uninstaller", cancel ? "Cancel" : "Uninstall"));
    }

    // The installer, left at its first page.
    Ending StartInstallerAndLeave()
    {
        Script script;
        script.act = [](Driver& driver, YControl& window) {
            if (dynamic_cast<YSetupWindow*>(&window))
                driver.Press(window, "Exit", "exit");
        };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }

    // Appends the call's kind and name to the file calls, one line each.
    static At Recording(const std::string& calls, bool (*which)(const YSyscallKillCall&))
    {
        return [calls, which](const YSyscallKillCall& call) {
            if (!which(call))
                return false;
            const char* what = call.kind == YSyscallKillCall::Write    ? "note "
                               : call.kind == YSyscallKillCall::SetMode ? "mode "
                                                                        : "rename ";
            const std::string line = what + call.name + "\n";
            const int fd = open(calls.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd >= 0) {
                if (write(fd, line.data(), line.size()) < 0)
                    std::perror(calls.c_str());
                close(fd);
            }
            return false;
        };
    }

    std::set<std::string> m_before;
};

} // namespace

// Killed at each call of a whole installation that gives a new folder or file its mode, and at
// each write of the lock's note: the installation run again and the uninstaller after it leave
// nothing, and the uninstaller says that everything went.
TEST_F(YKilledInstall, AtEachModeAndNoteTheNextInstallationAndUninstallLeaveNothing)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string calls = Path("calls");
    const Ending whole = InstallKilled(Recording(calls, &SetsModeOrNotes));
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 30u);

    const auto start = std::chrono::steady_clock::now();
    for (size_t point = 1; point <= names.size(); ++point) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        RestoreBefore();
        const Ending killed = InstallKilled([point, seen = size_t(0)](const YSyscallKillCall& call) mutable {
            return SetsModeOrNotes(call) && ++seen == point;
        });
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        const Ending again = Install();
        ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
        EXPECT_EQ(again.status, 0) << Err();
        const Ending removed = Uninstall();
        ASSERT_FALSE(removed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(removed.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                                   "box Uninstallation has been completed."}));
        EXPECT_EQ(Sandbox(), m_before);
    }
    std::printf("%zu points in %.1f s\n", names.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// "updatesetup" killed with its new copy written, just before it is renamed into place: the next
// run of the product, whatever its mode and whether or not it acts, removes the temporary.
TEST_F(YKilledInstall, AReplacementKilledBeforeItsRenameLeavesNoTemporaryAfterAnyRun)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    ASSERT_EQ(Install().status, 0) << Err();
    fs::copy_file(Executable(), Main("updatesetup.exe"));
    SaveInstalled();
    const auto temporaries = [this] {
        std::set<std::string> found;
        for (const std::string& name : Sandbox())
            if (name.find(kYSetupTemporaryMarker) != std::string::npos)
                found.insert(name);
        return found;
    };
    struct Next {
        const char* what;
        std::function<Ending()> run;
        int status;
    };
    const Next nexts[] = {
        {"the installer, left at once", [this] { return StartInstallerAndLeave(); }, 2},
        {"the uninstaller, left without removing", [this] { return Uninstall(true); }, 2},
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
        RestoreInstalled();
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

} // namespace e2e
