// The whole program over the demo product whose places lie two levels and more below folders
// that are missing (its program folder in "acme/tools" below the system's folder of programs, and
// neither the menus' folder nor the two levels above it, as on a new account): a first
// installation killed at each call that gives a new folder or file its mode leaves levels above a
// place made, or their temporaries (a folder's mode is set between noting it and renaming it into
// place, after the level above was made); the installation run again and the uninstaller after it
// leave nothing.
#include "tests/e2e/YKilledRunFixture.h"

#include <string>
#include <vector>

namespace e2e {
namespace {

class YKilledDeepPlaces : public YKilledRunTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        ASSERT_NO_FATAL_FAILURE(
            BuildInstaller({{"default=\"{programfiles}/Quillmere Notes\"",
                             "default=\"{programfiles}/acme/tools/Quillmere Notes\""}}));
        RestoreNewAccount();
        m_before = Sandbox();
    }

    // As before installation, on a new account: no menus' folder nor the levels above it.
    void RestoreNewAccount()
    {
        RestoreBefore();
        fs::remove_all(Root("usr"));
    }

    std::string DeepMain(const std::string& relative) const
    {
        return Root("opt/acme/tools/Quillmere Notes/" + relative);
    }
};

} // namespace

TEST_F(YKilledDeepPlaces, AtEachModeTheNextInstallationAndUninstallLeaveNothing)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string calls = Path("calls");
    const Ending whole = InstallKilled(RecordCalls(calls, &SetsMode));
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    ASSERT_TRUE(fs::exists(DeepMain("quillmere.sh")));
    ASSERT_TRUE(fs::is_directory(Root("usr/share/applications/Quillmere Notes")));
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 10u);

    for (const size_t point : KillPoints(names.size())) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        RestoreNewAccount();
        const Ending killed = InstallKilled(KillAtCall(&SetsMode, point));
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        ASSERT_NO_FATAL_FAILURE(InstallAgainAndUninstall(DeepMain("setup.exe")));
    }
}

} // namespace e2e
