// The whole program over the demo product installed, then an update package run from the disk and
// killed before each call of its run that acts on the file system (the calls counted in a whole
// run first, the installation put back for each), then run again: it ends well, its files are in
// place, nothing of the killed run is left, and the product's record lists the package once.
#include "app/YFileProcessor.h"
#include "app/YUpdateJournal.h"
#include "tests/e2e/YKilledRunFixture.h"

#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr const char* kPackageTime = "2027-03-01 08:00:00";

class YKilledPackage : public YKilledRunTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(YKilledRunTest::SetUp());
        ASSERT_EQ(Install().status, 0) << Err();
        m_box.WriteFile("package/install.xml",
                        std::string(R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Quillmere Notes 1.1" package="1" time=")") + kPackageTime
                            + R"(">Notes.</updateinformation>
    <files name="Notebook" path="program">
        <dir name="docs" op="update"><file name="changes.txt" op="update"/></dir>
        <dir name="help" op="create"><file name="index.txt" op="create"/></dir>
    </files>
</install>)");
        m_box.WriteFile("package/files/program/docs/changes.txt", "1.1  help\n");
        m_box.WriteFile("package/files/program/help/index.txt", "Help.\n");
        Pack("package", "package.dat", "quillmere-package");
        SaveSandbox("installed");
    }

    Ending RunPackage(At at = {})
    {
        Script script = Pressing("updateinstaller", "Process");
        if (at)
            script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return Entry(Path("package/quillmere-package"), {}, std::move(script));
    }

    // The package installed, recorded once, and nothing of a killed run left.
    void ExpectInstalledOnce()
    {
        EXPECT_EQ(ReadFile(Main("docs/changes.txt")), "1.1  help\n");
        EXPECT_EQ(ReadFile(Main("help/index.txt")), "Help.\n");
        const std::string state = ReadFile(Main("setup.state"));
        size_t records = 0;
        for (size_t at = state.find("<package "); at != std::string::npos;
             at = state.find("<package ", at + 1))
            ++records;
        EXPECT_EQ(records, 1u) << state;
        EXPECT_NE(state.find(std::string("time=\"") + kPackageTime + "\""), std::string::npos);
        for (const std::string& name : Sandbox()) {
            EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << name;
            EXPECT_EQ(name.find(kYUpdateJournalFileName), std::string::npos) << name;
        }
    }
};

} // namespace

TEST_F(YKilledPackage, KilledAtAnyStepAndRunAgainItIsRecordedOnce)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string calls = Path("calls");
    const Ending whole = RunPackage(RecordCalls(calls, &EveryCall));
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    ExpectInstalledOnce();
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 20u);

    for (const size_t point : KillPoints(names.size())) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        RestoreSandbox("installed");
        const Ending killed = RunPackage(KillAtCall(&EveryCall, point));
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        const Ending again = RunPackage();
        ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
        EXPECT_EQ(again.status, 0) << ReadFile(Path("log")) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                                   "box Updates has been successfuly installed."}));
        ExpectInstalledOnce();
    }
}

} // namespace e2e
