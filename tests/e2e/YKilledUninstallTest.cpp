// The whole program over the demo product, its uninstallation killed at each call that deletes a
// file or a folder: one further run of what the user still has (the uninstaller where it is still
// there, else the installer, left at its first page) leaves nothing of the product.
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YKilledRunFixture.h"

#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

bool Deletes(const YSyscallKillCall& call)
{
    return call.kind == YSyscallKillCall::Remove || call.kind == YSyscallKillCall::RemoveFolder;
}

class YKilledUninstall : public YKilledRunTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(YKilledRunTest::SetUp());
        ASSERT_EQ(Install().status, 0) << Err();
        SaveSandbox("installed");
    }
};

} // namespace

TEST_F(YKilledUninstall, AtEachDeletionOneFurtherRunLeavesNothingOfTheProduct)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    // The deleting calls of a whole uninstallation, as the watcher sees them: one line each.
    const std::string calls = Path("calls");
    const Ending whole = Uninstall(RecordCalls(calls, &Deletes));
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    ASSERT_EQ(Sandbox(), m_before) << "a whole uninstallation leaves nothing";
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 20u);

    for (const size_t point : KillPoints(names.size())) {
        SCOPED_TRACE("killed before deleting call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        RestoreSandbox("installed");
        const Ending killed = Uninstall(KillAtCall(&Deletes, point));
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        const bool uninstaller = fs::exists(Main("setup.exe")) && fs::exists(Main("setup.state"));
        const Ending next = uninstaller ? Uninstall() : StartInstallerAndLeave();
        SCOPED_TRACE(uninstaller ? "then the uninstaller" : "then the installer, left at once");
        ASSERT_FALSE(next.killed) << ReadFile(Path("log"));
        // The uninstaller finds everything it removes in its place, or already gone.
        if (uninstaller) {
            EXPECT_EQ(next.status, 0) << Err();
            EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller", kEverythingRemoved}));
        } else {
            EXPECT_EQ(Log(), (std::vector<std::string>{
                                 "window YSetupWindow",
                                 "box Are you sure you want to exit the installation."}));
        }
        EXPECT_EQ(Sandbox(), m_before);
    }
}

// Killed with its entry deleted and its installed copy about to go: the uninstaller is still
// there, so the installer's start, left at its first page, leaves it whole, and it then finishes.
TEST_F(YKilledUninstall, TheInstallersStartLeavesAWorkingUninstallerToFinish)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string list = "root/var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                             "windows/currentversion/uninstall/";
    const auto product = [this, &list] {
        std::set<std::string> names;
        for (const std::string& name : Sandbox())
            if (name.rfind(list, 0) != 0 || name.find(".lock") != std::string::npos)
                names.insert(name);
        return names;
    };
    ASSERT_TRUE(fs::exists(Path(list + "QuillmereNotes")));
    const Ending killed = Uninstall([](const YSyscallKillCall& call) {
        return call.kind == YSyscallKillCall::Remove && call.name == "setup.exe";
    });
    ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
    ASSERT_FALSE(fs::exists(Path(list + "QuillmereNotes"))) << "the entry is gone";
    const std::set<std::string> left = product();
    ASSERT_TRUE(left.count("root/opt/Quillmere Notes/setup.exe"));

    const Ending idle = StartInstallerAndLeave();
    ASSERT_FALSE(idle.killed) << ReadFile(Path("log"));
    EXPECT_EQ(product(), left);

    UninstallLeavesNothing();
}

} // namespace e2e
