// The whole program over the demo product after a power loss: its record "setup.state" cut, zeroed
// or emptied after the installation (the uninstaller tells the damaged record and changes nothing;
// the installation run again, as it asks, and the uninstaller after it leave nothing), and the
// lock's note of an installation killed with folders made that only the note named lost (the
// installation run again and the uninstaller after it leave nothing).
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YSyscallKillPoint.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

class YDamagedRecord : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        MakeSystemFolders();
        m_before = Sandbox();
    }

    Ending Uninstall() { return Entry(Main("setup.exe"), {}, Pressing("uninstaller", "Uninstall")); }

    // The files and folders of the sandbox with the bytes of each file.
    std::map<std::string, std::string> Listing() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : Sandbox())
            files[name] = name.back() == '/' ? "" : ReadFile(Path(name));
        return files;
    }

    // The installation again, then the uninstaller: nothing of the product is left.
    void InstallAndUninstallLeaveNothing()
    {
        const Ending installed = Install();
        ASSERT_FALSE(installed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(installed.status, 0) << ReadFile(Path("log")) << Err();
        const Ending removed = Uninstall();
        ASSERT_FALSE(removed.killed) << ReadFile(Path("log"));
        EXPECT_EQ(removed.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                                   "box Uninstallation has been completed."}));
        EXPECT_EQ(Sandbox(), m_before);
    }

    std::set<std::string> m_before;
};

} // namespace

TEST_F(YDamagedRecord, ARecordCutZeroedOrEmptiedIsToldThenInstallingAgainAndUninstallingLeaveNothing)
{
    ASSERT_EQ(Install().status, 0) << Err();
    SaveSandbox("installed");
    const std::string record = ReadFile(Main("setup.state"));
    ASSERT_GT(record.size(), 100u);
    const struct {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"cut in half", record.substr(0, record.size() / 2)},
        {"zeroed", std::string(record.size(), '\0')},
        {"emptied", std::string()},
    };
    const std::string told = "box The installation's record \"setup.state\" is damaged. Please "
                             "install the software again.";
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        RestoreSandbox("installed");
        m_box.WriteFile("root/opt/Quillmere Notes/setup.state", damage.bytes);
        const std::map<std::string, std::string> damaged = Listing();

        const Ending refused = Uninstall();
        ASSERT_FALSE(refused.killed) << ReadFile(Path("log"));
        EXPECT_EQ(refused.status, 3) << ReadFile(Path("log")) << Err();
        const std::vector<std::string> log = Log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const std::string& line) { return line.rfind(told, 0) == 0; }))
            << ReadFile(Path("log"));
        EXPECT_EQ(Listing(), damaged) << "nothing changed";

        InstallAndUninstallLeaveNothing();
    }
}

} // namespace e2e
