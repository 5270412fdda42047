// The whole program over the demo product installed (and updated), then installed again over it
// (a repair) and killed at each call that gives a new file or folder its mode: its temporaries
// stand in folders earlier runs made, which no note of the killed run names. The uninstaller at
// once, or the installer again and the uninstaller, leave nothing of the product.
#include "tests/e2e/YKilledRunFixture.h"

#include <string>
#include <vector>

namespace e2e {
namespace {

class YKilledRepair : public YKilledRunTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(YKilledRunTest::SetUp());
        ASSERT_EQ(Install().status, 0) << Err();
    }

    // An update package run from the disk: the program replaced, a folder of help added.
    void Update()
    {
        m_box.WriteFile("update/install.xml", R"(<install name="Quillmere Notes"
            installationname="QuillmereNotes">
        <updateinformation name="Quillmere 1.1" time="2027-02-01 10:00:00">Notes.
            </updateinformation>
        <files name="Notebook" path="program">
            <file name="quillmere.sh" op="update"/>
            <dir name="help" op="create"><file name="index.txt" op="create"/></dir>
        </files>
    </install>)");
        m_box.WriteFile("update/files/program/quillmere.sh", "#!/bin/sh\necho 1.1\n");
        m_box.WriteFile("update/files/program/help/index.txt", "Help.\n");
        Pack("update", "update.dat", "quillmere-update");
        const Ending ending =
            Entry(Path("update/quillmere-update"), {}, Pressing("updateinstaller", "Process"));
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        ASSERT_EQ(ending.status, 0) << Err();
        ASSERT_EQ(ReadFile(Main("help/index.txt")), "Help.\n");
    }

    // A repair over the product as it stands, killed at each call that gives a new file or
    // folder its mode; then the uninstaller at once, and the installer again and the uninstaller.
    void KillEachRepairAndRemove()
    {
        SaveSandbox("installed");
        KillEachInstallation(
            &SetsMode, [this] { RestoreSandbox("installed"); },
            [this] {
                SaveSandbox("killed");
                {
                    SCOPED_TRACE("then the uninstaller");
                    UninstallLeavesNothing();
                }
                SCOPED_TRACE("then the installer and the uninstaller");
                RestoreSandbox("killed");
                ASSERT_NO_FATAL_FAILURE(InstallAgainAndUninstall());
            });
    }
};

} // namespace

TEST_F(YKilledRepair, AtEachModeOfARepairTheUninstallerLeavesNothing)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    KillEachRepairAndRemove();
}

TEST_F(YKilledRepair, AtEachModeOfARepairAfterAnUpdateTheUninstallerLeavesNothing)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    Update();
    KillEachRepairAndRemove();
}

} // namespace e2e
