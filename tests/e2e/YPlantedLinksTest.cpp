// The whole program over the demo product with links planted where it installs: a component's
// destination folder, the shared-data folder and the menu folder each replaced by a link to a
// folder of the user's holding files of the same names, and a link at a shortcut's own name. An
// installation into a fresh system and an uninstallation after a clean one both leave what the
// links lead to exactly as it was.
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YLinkSwapRace.h"

#include <limits>

namespace e2e {
namespace {

// A link planted at planted (below the system root) to target (below the sandbox), after the
// user's files (below the sandbox) were written. A linked folder is refused by an installation
// (status 1, the box names the path) and left by an uninstallation, which says it could not
// delete everything; a link at a file's name is replaced by the file, and removed as a link.
struct PlantedLinkCase {
    const char* what;
    const char* planted;
    const char* target;
    std::vector<std::pair<const char*, const char*>> userFiles;
    bool folder;
};

const std::vector<PlantedLinkCase>& PlantedLinkCases()
{
    static const std::vector<PlantedLinkCase> cases = {
        {"a component's destination folder", "var/lib/Quillmere Notes/Presets", "user/presets",
         {{"user/presets/quillmere.presets.xml", "the user's own presets"}}, true},
        {"the shared-data folder", "var/lib/Quillmere Notes", "user/shared",
         {{"user/shared/Presets/quillmere.presets.xml", "the user's own presets"},
          {"user/shared/Plugins/quillmere.plugin", "the user's own plug-in"},
          {"user/shared/Plugins/docs/manual.txt", "the user's own manual"}},
         true},
        {"the menu folder", "usr/share/applications/Quillmere Notes", "user/menu",
         {{"user/menu/Manual.desktop", "the user's own manual"},
          {"user/menu/Quillmere Notes.desktop", "the user's own entry"},
          {"user/menu/Quillmere on the web.desktop", "the user's own link"},
          {"user/menu/Uninstall Quillmere Notes.desktop", "the user's own uninstaller"}},
         true},
        {"a shortcut's own name", "usr/share/applications/Quillmere Notes/Manual.desktop",
         "user/victim.desktop", {{"user/victim.desktop", "the user's own"}}, false},
    };
    return cases;
}

class YPlantedLinks : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }

    // A fresh system root and the case's files of the user; returns their listing.
    std::string Prepare(const PlantedLinkCase& c)
    {
        fs::remove_all(Root(""));
        fs::remove_all(Path("user"));
        m_box.MakeDirectory("root");
        m_box.MakeDirectory("user");
        for (const auto& [name, bytes] : c.userFiles)
            m_box.WriteFile(name, bytes);
        return YChecksumListing(Path("user"));
    }

    // What was at the planted name (made if missing) replaced by the link.
    void Plant(const PlantedLinkCase& c)
    {
        const fs::path planted = Root(c.planted);
        fs::remove_all(planted);
        fs::create_directories(planted.parent_path());
        fs::create_symlink(Path(c.target), planted);
    }

    // The installed copy, as the uninstall entry starts it, with its button pressed.
    Ending Uninstall()
    {
        Script script;
        script.act = [](Driver& driver, YControl& window) {
            if (Utf8(window.GetName()) == "uninstaller")
                driver.Press(window, "Uninstall", "uninstall");
        };
        return Entry(Main("setup.exe"), {}, std::move(script));
    }
};

} // namespace

TEST_F(YPlantedLinks, InstallingNeverChangesWhatAPlantedLinkLeadsTo)
{
    for (const PlantedLinkCase& c : PlantedLinkCases()) {
        SCOPED_TRACE(c.what);
        const std::string before = Prepare(c);
        Plant(c);
        const Ending ending = InstallOrFail();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        const std::vector<std::string> log = Log();
        if (c.folder) {
            EXPECT_EQ(ending.status, 1) << ReadFile(Path("log"));
            const std::string box = log.size() == 2 ? log[1] : "";
            EXPECT_EQ(box.rfind("box ", 0), 0u) << ReadFile(Path("log"));
            EXPECT_NE(box.find(Root(c.planted)), std::string::npos) << box;
            EXPECT_TRUE(fs::is_symlink(Root(c.planted))) << "the user's link is left";
        } else {
            EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
            EXPECT_FALSE(fs::is_symlink(Root(c.planted))) << "the link is replaced";
            EXPECT_NE(ReadFile(Root(c.planted)).find("[Desktop Entry]"), std::string::npos);
        }
        EXPECT_EQ(YChecksumListing(Path("user")), before);
    }
}

TEST_F(YPlantedLinks, UninstallingNeverChangesWhatAPlantedLinkLeadsTo)
{
    // One clean installation, put back for every case.
    m_box.MakeDirectory("root");
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    fs::rename(Path("root"), Path("installed"));
    for (const PlantedLinkCase& c : PlantedLinkCases()) {
        SCOPED_TRACE(c.what);
        const std::string before = Prepare(c);
        fs::remove(Path("root"));
        fs::copy(Path("installed"), Path("root"), fs::copy_options::recursive);
        Plant(c);
        const Ending ending = Uninstall();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
        const std::vector<std::string> log = Log();
        const std::string box = log.size() == 2 ? log[1] : "";
        EXPECT_NE(box.find("Uninstallation has been completed."), std::string::npos)
            << ReadFile(Path("log"));
        EXPECT_EQ(box.find("could not be deleted") != std::string::npos, c.folder) << box;
        EXPECT_EQ(fs::is_symlink(Root(c.planted)), c.folder)
            << "a linked folder is left, a link at a file's name removed";
        EXPECT_EQ(YChecksumListing(Path("user")), before);
        EXPECT_FALSE(fs::exists(Main("setup.state"))) << "the record is gone";
    }
}

// The shared-data folder replaced by a link to a folder of the user's holding empty folders of the
// product's names: the uninstallation leaves them, also while the link is swapped in and out all
// the time it runs.
TEST_F(YPlantedLinks, EmptyFoldersBehindAPlantedLinkStay)
{
    m_box.MakeDirectory("root");
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    // The installation's files, written back below the system root for each run.
    std::vector<std::pair<std::string, std::string>> installed;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root("")))
        if (entry.is_regular_file() && !entry.is_symlink())
            installed.emplace_back(fs::relative(entry.path(), Root("")).string(),
                                   ReadFile(entry.path().string()));
    for (const char* folder : {"user/shared/Presets", "user/shared/Plugins/docs"})
        m_box.MakeDirectory(folder);
    const std::string before = YChecksumListing(Path("user"));
    const std::string shared = Root("var/lib/Quillmere Notes");
    // Put back without going through a link: the swapper may have one in place.
    auto reinstall = [&] {
        for (const char* part : {"opt", "usr", "var/lib/ysetup"})
            fs::remove_all(Root(part));
        for (const auto& [relative, bytes] : installed)
            YWriteBelowNoFollow(Root(""), relative, bytes);
    };

    fs::remove_all(shared);
    fs::create_directory_symlink(Path("user/shared"), shared);
    reinstall();
    Ending ending = Uninstall();
    ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
    EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
    EXPECT_TRUE(fs::is_symlink(shared));
    EXPECT_EQ(YChecksumListing(Path("user")), before);

    fs::remove(shared);
    YLinkSwapRace race(shared, Path("user/shared"), Path("held/Quillmere Notes"));
    int runs = 0;
    race.Run(
        [&] {
            reinstall();
            ending = Uninstall();
            ++runs;
            ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
            ASSERT_EQ(YChecksumListing(Path("user")), before) << "run " << runs;
        },
        2.0, std::numeric_limits<int>::max());
    EXPECT_GT(race.Swaps(), 0);
}

} // namespace e2e
