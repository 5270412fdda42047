// The whole program over the demo product whose sample presets are kept as the user changed them:
// a repair merges the factory presets into the user's file, keeping the old one as its backup.
// Killed at each step of that merge, the next repair still finds the user's presets at the
// product's name, merges them again and keeps them in the backup; nothing temporary stays.
#include "app/YFileProcessor.h"
#include "tests/e2e/YKilledRunFixture.h"

#include <set>
#include <string>

namespace e2e {
namespace killedpresetmerge {

constexpr const char* kPresetsFolder = "root/var/lib/Quillmere Notes/Presets";
constexpr const char* kName = "quillmere.presets.xml";
constexpr const char* kBackup = "quillmere.presets.xmlbackup";
constexpr const char* kUsersPresets =
    "<presets><preset name=\"My own nib\" width=\"7\"/></presets>";

class YKilledPresetMerge : public YKilledRunTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller({{"path=\"presets\" configurations=\"typical\"",
                         "path=\"presets\" configurations=\"typical\" rewritable=\"0\""}});
        MakeSystemFolders();
        ASSERT_EQ(Install().status, 0) << Err();
        m_box.WriteFile(std::string(kPresetsFolder) + "/" + kName, kUsersPresets);
        SaveSandbox("changed");
    }

    std::string Presets(const std::string& name) const
    {
        return ReadFile(Path(std::string(kPresetsFolder) + "/" + name));
    }
};

TEST_F(YKilledPresetMerge, ARepairKilledInTheMergeLeavesTheUsersPresetsForTheNext)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const auto modeOfTemporaryOf = [](const std::string& file) -> At {
        return [file](const YSyscallKillCall& call) {
            return call.kind == YSyscallKillCall::SetMode && YIsSetupTemporaryOf(call.name, file);
        };
    };
    const auto renameTo = [](const std::string& name) -> At {
        return [name](const YSyscallKillCall& call) {
            return call.kind == YSyscallKillCall::Rename && call.newName == name;
        };
    };
    const struct {
        const char* what;
        At at;
    } cases[] = {
        {"the merged file put in place", renameTo(kName)},
        {"the backup put in place", renameTo(kBackup)},
        {"the merged file complete", modeOfTemporaryOf(kName)},
        {"the backup's copy complete", modeOfTemporaryOf(kBackup)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreSandbox("changed");
        const Ending killed = InstallKilled(c.at);
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));

        const Ending repair = Install();
        ASSERT_FALSE(repair.killed) << ReadFile(Path("log"));
        EXPECT_EQ(repair.status, 0) << Err();
        const std::string merged = Presets(kName);
        for (const char* preset : {"My own nib", "Fountain pen", "Ruled"})
            EXPECT_NE(merged.find(preset), std::string::npos) << preset << " in " << merged;
        EXPECT_EQ(Presets(kBackup), kUsersPresets);
        EXPECT_EQ(SandboxTree(Path(kPresetsFolder)), (std::set<std::string>{kName, kBackup}));
    }
}

} // namespace killedpresetmerge
} // namespace e2e
