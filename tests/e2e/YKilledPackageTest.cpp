// The whole program over the demo product installed, then a package run from the disk and killed
// before each call of its run that acts on the file system (the calls counted in a whole run
// first, the installation put back for each), then run again: it ends well, its files are in
// place, nothing of the killed run is left, and the product's record lists the package once. An
// update package killed so and run again puts its program in place of the installed copy too.
#include "app/YFileProcessor.h"
#include "app/YUpdateJournal.h"
#include "tests/e2e/YKilledRunFixture.h"

#include <map>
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
        return YKilledRunTest::RunPackage(Path("package/quillmere-package"), std::move(at));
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

namespace {

constexpr const char* kUpdateTime = "2027-02-01 10:00:00";

class YKilledUpdatePackage : public YKilledRunTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(YKilledRunTest::SetUp());
        ASSERT_EQ(Install().status, 0) << Err();
        for (const auto& [name, bytes] : m_updated)
            m_box.WriteFile("update/files/program/" + name, bytes);
        m_program = BuildPackage("update", kUpdateTime);
        SaveSandbox("installed");
    }

    // An update package carrying the update of time, its program told from every other by a mark
    // after the program's own bytes; returns that program.
    std::string BuildPackage(const std::string& folder, const char* time)
    {
        m_box.WriteFile(folder + "/install.xml",
                        std::string(R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Quillmere 1.1" time=")") + time + R"(">Notes.</updateinformation>
    <files name="Notebook" path="program">
        <file name="quillmere.sh" op="update"/>
        <dir name="docs" op="update"><file name="changes.txt" op="update"/></dir>
        <file name="tips.txt" op="create"/>
    </files>
</install>)");
        if (folder != "update")
            fs::copy(Path("update/files"), Path(folder + "/files"), fs::copy_options::recursive);
        const std::string program = ReadFile(Executable()) + "\n[the program of " + folder + "]\n";
        m_box.WriteFile(folder + "/program", program);
        Pack(folder, "update.dat");
        YPackWriteSfx(Y(Path(folder + "/program")), Y(Path(folder + "/update.dat")),
                      Y(Path(folder + "/quillmere-update")));
        fs::permissions(Path(folder + "/quillmere-update"), fs::perms(0755));
        return program;
    }

    Ending RunPackage(const std::string& folder = "update", At at = {})
    {
        return YKilledRunTest::RunPackage(Path(folder + "/quillmere-update"), std::move(at));
    }

    // The update installed and recorded, the installed copy the package's program, and nothing of
    // a killed run left.
    void ExpectUpdated()
    {
        for (const auto& [name, bytes] : m_updated)
            EXPECT_EQ(ReadFile(Main(name)), bytes) << name;
        EXPECT_TRUE(ReadFile(Main("setup.exe")) == m_program) << "the installed copy is not the package's program";
        const std::string state = ReadFile(Main("setup.state"));
        EXPECT_NE(state.find(std::string(" time=\"") + kUpdateTime + "\""), std::string::npos) << state;
        EXPECT_EQ(state.find("<package"), std::string::npos) << state;
        for (const std::string& name : Sandbox()) {
            EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << name;
            EXPECT_EQ(name.find(kYUpdateJournalFileName), std::string::npos) << name;
        }
    }

    const std::map<std::string, std::string> m_updated = {
        {"quillmere.sh", "#!/bin/sh\necho 1.1\n"},
        {"docs/changes.txt", "1.1  notes\n"},
        {"tips.txt", "a tip\n"},
    };
    std::string m_program;
};

} // namespace

// Run again after a kill at any step, the package installs the update or finds it installed (a
// kill after its record was saved); either way its program is the installed copy. A package of an
// older update leaves the newer program in place.
TEST_F(YKilledUpdatePackage, KilledAtAnyStepAndRunAgainItsProgramIsInPlace)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const std::string calls = Path("calls");
    const Ending whole = RunPackage("update", RecordCalls(calls, &EveryCall));
    ASSERT_FALSE(whole.killed) << ReadFile(Path("log"));
    ASSERT_EQ(whole.status, 0) << Err();
    ExpectUpdated();
    const std::vector<std::string> names = Lines(ReadFile(calls));
    ASSERT_GT(names.size(), 20u);

    size_t installedBefore = 0;
    for (const size_t point : KillPoints(names.size())) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of "
                     + std::to_string(names.size()) + ", \"" + names[point - 1] + "\"");
        RestoreSandbox("installed");
        const Ending killed = RunPackage("update", KillAtCall(&EveryCall, point));
        ASSERT_TRUE(killed.killed) << "ended by itself: " << ReadFile(Path("log"));
        const Ending again = RunPackage();
        ASSERT_FALSE(again.killed) << ReadFile(Path("log"));
        if (again.status == 1) {
            ++installedBefore;
            EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                                       "box This update is already installed."}));
        } else {
            EXPECT_EQ(again.status, 0) << ReadFile(Path("log")) << Err();
            EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                                       "box Updates has been successfuly installed."}));
        }
        ExpectUpdated();
    }
    EXPECT_GT(installedBefore, 0u) << "no kill came after the record was saved";

    // Run as a whole again, and then a package of an older update: each is refused, the one
    // installed puts its program in place once more, the older one does not.
    const std::string older = BuildPackage("older", "2027-01-01 10:00:00");
    for (const char* folder : {"update", "older"}) {
        SCOPED_TRACE(folder);
        const Ending refused = RunPackage(folder);
        EXPECT_EQ(refused.status, 1) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                                   "box This update is already installed."}));
        ExpectUpdated();
    }
    EXPECT_FALSE(ReadFile(Main("setup.exe")) == older);
}

} // namespace e2e
