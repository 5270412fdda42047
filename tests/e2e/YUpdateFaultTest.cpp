// The whole program when an update goes wrong: an update with a damaged entry, run from the disk
// or fetched from the server, changes nothing of the product; the self-replacement into a folder
// that cannot be written gives up at once with its reason; and each way an update or package run
// can fail ends with its exit status.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestNoise.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace e2e {
namespace {

constexpr const char* kUpdateFaultName = "Quillmere 1.1";

class YUpdateFault : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }

    // An update of the demo product in package/: "update.dat" replaces the list of changes and
    // then adds a file, whose stored bytes are damaged when asked (the index and its digest stay
    // sound), and "quillmere-update" is the program carrying it.
    void BuildUpdate(bool damaged)
    {
        m_box.WriteFile("package/install.xml",
                        std::string("<install name=\"Quillmere Notes\" installationname=\"QuillmereNotes\">"
                                    "<updateinformation name=\"") + kUpdateFaultName +
                            "\" time=\"2027-02-01 10:00:00\">Search.</updateinformation>"
                            "<files name=\"Notebook\" path=\"program\">"
                            "<dir name=\"docs\" op=\"update\"><file name=\"changes.txt\" op=\"update\"/></dir>"
                            "<file name=\"new.bin\" op=\"create\"/>"
                            "</files></install>");
        m_box.WriteFile("package/files/program/docs/changes.txt", "1.1  notes can be searched\n");
        m_box.WriteFile("package/files/program/new.bin", Noise(64 << 10, 7));
        YPackBuild(Y(Path("package/install.xml")), Y(Path("package/files")), Y(Path("package/update.dat")));
        if (damaged)
            DamageLastEntry(Path("package/update.dat"));
        YPackWriteSfx(Y(Executable()), Y(Path("package/update.dat")), Y(Path("package/quillmere-update")));
        fs::permissions(Path("package/quillmere-update"), fs::perms(0755));
    }

    // Offers the update from the server: the index names it, the package is update.dat.
    void OfferUpdate()
    {
        const std::string size = std::to_string(fs::file_size(Path("package/update.dat")));
        m_server.SetUpdate(kUpdateFaultName, Path("package/update.dat"));
        m_server.SetIndex(std::string("<updates><update name=\"") + kUpdateFaultName + "\" size=\"" +
                          size + "\" time=\"2027-02-01 10:00:00\" filename=\"" + kUpdateFaultName +
                          ".dat\">Search.</update></updates>");
    }

    static Script Processing()
    {
        Script script;
        script.act = [](Driver& driver, YControl& window) {
            if (Utf8(window.GetName()) == "updateinstaller")
                driver.Press(window, "Process", "process");
        };
        return script;
    }
};

TEST_F(YUpdateFault, AnUpdateWithADamagedEntryChangesNothingOfTheProduct)
{
    ASSERT_EQ(Install().status, 0);
    // Not the package's program: a replaced copy would show.
    m_box.WriteFile("root/opt/Quillmere Notes/setup.exe", "the old copy");
    BuildUpdate(true);
    OfferUpdate();
    struct Case {
        const char* way;
        std::string program;
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        // The damaged file is the one the person has: download it again.
        {"a package run from the disk", Path("package/quillmere-update"), {}, 3},
        // What the server sent could not be used: try again later.
        {"an update from the server", Main("setup.exe"), {"update"}, 4},
    };
    const std::string before = YChecksumListing(Root(""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const Ending ending = Entry(c.program, c.arguments, Processing());
        ASSERT_FALSE(ending.killed) << "the update did not end within its bound";
        EXPECT_EQ(ending.status, c.status);
        const std::vector<std::string> log = Log();
        ASSERT_EQ(log.size(), 2u) << ReadFile(Path("log"));
        EXPECT_EQ(log[0], "window updateinstaller");
        // The message names the update and the decoder's reason follows it.
        EXPECT_EQ(log[1].rfind(std::string("box The update \"") + kUpdateFaultName + "\" is damaged", 0), 0u)
            << log[1];
        EXPECT_EQ(log[1].find("installer"), std::string::npos) << log[1];
        EXPECT_NE(log[1].find("\\nSource compressed stream has invalid content."), std::string::npos)
            << log[1];
        // Every file, folder and mode as it was, "setup.state" and the installed copy included;
        // no temporary left behind.
        EXPECT_EQ(YChecksumListing(Root("")), before);
    }

    // The same update, sound, then installs whole: the replaced and the new file, the state, and
    // the package's program as the installed copy.
    BuildUpdate(false);
    const Ending ending = Entry(Path("package/quillmere-update"), {}, Processing());
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                               "box Updates has been successfuly installed."}));
    EXPECT_EQ(ReadFile(Main("docs/changes.txt")), "1.1  notes can be searched\n");
    EXPECT_TRUE(ReadFile(Main("new.bin")) == Noise(64 << 10, 7));
    EXPECT_NE(ReadFile(Main("setup.state")).find("time=\"2027-02-01 10:00:00\""), std::string::npos);
    EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()));
    for (const auto& entry : fs::recursive_directory_iterator(Root("")))
        EXPECT_EQ(entry.path().string().find(".ysetup-partial-"), std::string::npos) << entry.path();
}

TEST_F(YUpdateFault, UpdateSetupIntoAFolderThatCannotBeWrittenGivesUpAtOnce)
{
    ASSERT_EQ(Install().status, 0);
    fs::copy_file(Executable(), Main("updatesetup.exe"));
    fs::permissions(Main("updatesetup.exe"), fs::perms(0755));
    m_box.WriteFile("root/opt/Quillmere Notes/setup.exe", "the old copy");
    // The product's folder read-only, as a read-only volume is (root writes anywhere else).
    if (mount(Main().c_str(), Main().c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a folder cannot be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{Main()};
    ASSERT_EQ(mount(nullptr, Main().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    // The retry waits only for a file that is busy: this cannot clear, and one attempt says so.
    const ProgramRun run = RunExecutable(Main("updatesetup.exe"), {}, Path(), Path("replace"),
                                         {{"Y_WINDOW_BACKEND", "headless"}}, 30);
    ASSERT_FALSE(run.ending.killed) << "the self-replacement still waits";
    EXPECT_EQ(run.ending.status, 255);
    EXPECT_EQ(run.err, "Could not replace the installed copy \"" + Main("setup.exe") +
                           "\": Read-only file system.\n");
    EXPECT_EQ(ReadFile(Main("setup.exe")), "the old copy");
}

TEST_F(YUpdateFault, EachFailureOfAnUpdateRunEndsWithItsStatus)
{
    struct Case {
        const char* how;
        bool installed;                 // needs the product installed (once, for all that follow)
        std::function<void()> prepare;
        std::string program;
        std::vector<std::string> arguments;
        std::string box;  // the last one shown
        int status;
    };
    // The one that damages the installation last.
    const Case cases[] = {
        {"an update package without an installation", false, [] {},
         Path("package/quillmere-update"), {}, kNoInstallationText, 1},
        {"a package the server does not have", true,
         [this] {
             OfferUpdate();
             m_server.SetFault(std::string("getupdate:") + kUpdateFaultName, R"({"status": 404})");
         },
         Main("setup.exe"), {"update"},
         "Could not download a file from the update server (HTTP status 404 Not Found).", 4},
        {"a package reply that is no HTTP", true,
         [this] {
             OfferUpdate();
             m_server.SetFault(std::string("getupdate:") + kUpdateFaultName, R"({"close": true})");
         },
         Main("setup.exe"), {"update"},
         "The update server sent a reply that could not be understood. Please try again later.", 4},
        {"the update manager beside a record without \"adminrights\"", true,
         [this] {
             std::string state = ReadFile(Main("setup.state"));
             const size_t at = state.find(" adminrights=\"");
             ASSERT_NE(at, std::string::npos);
             state.erase(at, state.find('"', state.find('"', at) + 1) + 1 - at);
             m_box.WriteFile("root/opt/Quillmere Notes/setup.state", state);
         },
         Main("setup.exe"), {"update"},
         "The installation's record \"setup.state\" is damaged. Please install the software "
         "again.\\nCould not find required attribute (adminrights).",
         3},
        {"the update manager beside a state file it cannot read", true,
         [this] { m_box.WriteFile("root/opt/Quillmere Notes/setup.state", "not a definition"); },
         Main("setup.exe"), {"update"},
         "The installation's record \"setup.state\" is damaged. Please install the software "
         "again.\\nThe file \"" + Main("setup.state") + "\" cannot be read: it is cut short or "
         "its contents are damaged.",
         3},
        {"the uninstaller beside a state file it cannot read", true,
         [this] { m_box.WriteFile("root/opt/Quillmere Notes/setup.state", "not a definition"); },
         Main("setup.exe"), {},
         "The installation's record \"setup.state\" is damaged. Please install the software "
         "again.\\nThe file \"" + Main("setup.state") + "\" cannot be read: it is cut short or "
         "its contents are damaged.",
         3},
    };
    BuildUpdate(false);
    bool installed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.installed && !installed) {
            ASSERT_EQ(Install().status, 0);
            installed = true;
        }
        m_server.ClearFaults();
        c.prepare();
        const Ending ending = Entry(c.program, c.arguments, Processing());
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, c.status);
        const std::vector<std::string> log = Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "box " + c.box);
    }
}

} // namespace
} // namespace e2e
