// The whole program's words where a person can only act on what they are told: a record cut short
// or changed is told as such by the uninstaller and the update manager (not in the XML reader's
// words), and a disk that fills up during an update names the product's folder and what to do
// (not the update's journal or a temporary, files the person never made).
#include "app/YSetupDefinition.h"
#include "app/YUpdateJournal.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YSmallDisk.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

// A product of two small files in its program folder, and an update that replaces one of them.
constexpr const char* kWordsDefinition = R"(<install name="Quillmere Notes" installationname="QuillmereNotes" time="2026-12-01 09:00:00">
    <directory id="main" name="Program folder" default="{programfiles}/Quillmere Notes"/>
    <files name="Notebook" destination="{main}" path="program">
        <file name="a.txt" op="create"/>
        <file name="b.txt" op="create"/>
    </files>
</install>)";
constexpr const char* kWordsUpdate = R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Quillmere 1.1" time="2027-02-01 10:00:00">Notes.</updateinformation>
    <files name="Notebook" path="program">
        <file name="a.txt" op="update"/>
        <file name="b.txt" op="leave"/>
    </files>
</install>)";

class YUserWords : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        m_box.WriteFile("product/install.xml", kWordsDefinition);
        m_box.WriteFile("product/files/program/a.txt", "first\n");
        m_box.WriteFile("product/files/program/b.txt", "second\n");
        Pack("product", "setup.dat", "quillmere-setup");
        m_box.WriteFile("update/install.xml", kWordsUpdate);
        m_box.WriteFile("update/files/program/a.txt", "first, amended\n");
        Pack("update", "update.dat", "quillmere-update");
        m_box.MakeDirectory("root/var/lib");
    }

    // The product's files (the installed copy by its size: it is tens of megabytes) and folders.
    std::map<std::string, std::string> Product() const
    {
        std::map<std::string, std::string> product;
        for (const std::string& name : SandboxTree(Root("opt")))
            product[name] = name.back() == '/' ? std::string()
                            : name.find("setup.exe") != std::string::npos
                                ? std::to_string(fs::file_size(Root("opt/" + name)))
                                : ReadFile(Root("opt/" + name));
        return product;
    }
};

TEST_F(YUserWords, ADiskThatFillsUpDuringAnUpdateNamesTheProductsFolderAndChangesNothing)
{
    // The program folder on a file system of its own, room left for the installation.
    YSmallDisk disk;
    const std::string roomy =
        "size=" + std::to_string(fs::file_size(Executable()) + (8 << 20)) + ",nr_inodes=1000";
    if (const std::string why = disk.Mount(Root("opt"), roomy); !why.empty())
        GTEST_SKIP() << "a file system cannot be mounted here: " << why;
    ASSERT_EQ(InstallOrFail(Path("product/quillmere-setup")).status, 0) << ReadFile(Path("log"));
    const std::map<std::string, std::string> installed = Product();
    ASSERT_EQ(installed.at("Quillmere Notes/a.txt"), "first\n");

    // The update needs a page for the new file, and a file each for its temporary, the journal
    // and the record's temporary, in that order; each of them is told the same way.
    struct Room {
        const char* what;
        uint64_t files;
        uint64_t pages;
    };
    const Room rooms[] = {
        {"no page for the new file", 100, 0},
        {"no file for the new file's temporary", 0, 100},
        {"no file for the journal", 1, 100},
        {"no file for the record's temporary", 2, 100},
    };
    const std::string full = "box The disk that holds \"" + Main() + "\" is full. Please free some "
                             "space on it and try again.";
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.what);
        ASSERT_TRUE(disk.Limit(roomy));
        ASSERT_TRUE(disk.Leave(room.files, room.pages));
        const Ending ending = Entry(Path("update/quillmere-update"), {},
                                    Pressing("updateinstaller", "Process"));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 1);
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller", full}));
        EXPECT_EQ(Product(), installed) << "nothing changed, nothing left";
    }

    // With one file more it goes through.
    ASSERT_TRUE(disk.Limit(roomy));
    ASSERT_TRUE(disk.Leave(3, 100));
    const Ending ending =
        Entry(Path("update/quillmere-update"), {}, Pressing("updateinstaller", "Process"));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
    EXPECT_EQ(ReadFile(Main("a.txt")), "first, amended\n");
    EXPECT_FALSE(fs::exists(Main(kYUpdateJournalFileName)));
}

TEST_F(YUserWords, ARecordCutShortOrChangedIsToldSoByTheUninstallerAndTheUpdateManager)
{
    ASSERT_EQ(InstallOrFail(Path("product/quillmere-setup")).status, 0) << ReadFile(Path("log"));
    const std::string record = ReadFile(Main(kYSetupStateFileName));
    ASSERT_NE(record.find("/>"), std::string::npos);
    std::string changed = record;
    changed[0] = '[';  // text before the first element
    struct Case {
        const char* what;
        std::string record;
    };
    const Case cases[] = {
        {"cut to nothing", ""},
        {"cut in half", record.substr(0, record.size() / 2)},
        {"cut after a '/'", record.substr(0, record.find("/>") + 1)},
        {"with a byte changed", changed},
    };
    const std::string damaged = "box The installation's record \"setup.state\" is damaged. Please "
                                "install the software again.\\nThe file \"" +
                                Main(kYSetupStateFileName) +
                                "\" cannot be read: it is cut short or its contents are damaged.";
    for (const Case& c : cases)
        for (const bool update : {false, true}) {
            SCOPED_TRACE(std::string(c.what)
                         + (update ? ", the update manager" : ", the uninstaller"));
            m_box.WriteFile(fs::relative(Main(kYSetupStateFileName), Path()).string(), c.record);
            const std::set<std::string> before = Sandbox();
            const Ending ending =
                update ? Entry(Main("setup.exe"), {"update"}, Script())
                       : Entry(Main("setup.exe"), {}, Pressing("uninstaller", "Uninstall"));
            ASSERT_FALSE(ending.killed);
            EXPECT_EQ(ending.status, 3);
            EXPECT_EQ(Log(), std::vector<std::string>{damaged});
            EXPECT_EQ(Sandbox(), before) << "nothing removed";
        }
}

} // namespace
} // namespace e2e
