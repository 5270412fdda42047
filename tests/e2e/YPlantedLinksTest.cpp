// The whole program over the demo product with links planted in the menu: a link at a
// shortcut's own name when installing, the product's menu folder replaced by a link when
// uninstalling. What the links lead to (a folder of the user's) stays exactly as it was.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YLinkSwapRace.h"

namespace e2e {
namespace {

class YPlantedLinks : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        m_box.WriteFile("user/victim.desktop", "the user's own");
        m_box.WriteFile("user/Manual.desktop", "the user's own manual");
        m_box.WriteFile("user/Quillmere Notes.desktop", "the user's own entry");
    }
    std::string Menu(const std::string& relative = "") const
    {
        return Root("usr/share/applications/Quillmere Notes") +
               (relative.empty() ? "" : "/" + relative);
    }
};

} // namespace

TEST_F(YPlantedLinks, InstallAndUninstallNeverChangeWhatPlantedMenuLinksLeadTo)
{
    const std::string user = YListTree(Path("user"));
    m_box.MakeDirectory("root/usr/share/applications/Quillmere Notes");
    fs::create_symlink(Path("user/victim.desktop"), Menu("Manual.desktop"));
    const Ending installed = Install();
    ASSERT_FALSE(installed.killed);
    EXPECT_EQ(installed.status, 0);
    EXPECT_FALSE(fs::is_symlink(Menu("Manual.desktop"))) << "the link is replaced";
    EXPECT_NE(ReadFile(Menu("Manual.desktop")).find("[Desktop Entry]"), std::string::npos);
    EXPECT_EQ(YListTree(Path("user")), user);

    // The menu folder becomes a link to the user's folder before the uninstallation.
    fs::remove_all(Menu());
    fs::create_symlink(Path("user"), Menu());
    Script script;
    script.act = [](Driver& driver, YControl& window) {
        if (Utf8(window.GetName()) == "uninstaller")
            driver.Press(window, "Uninstall", "uninstall");
    };
    const Ending uninstalled = Entry(Main("setup.exe"), {}, script);
    ASSERT_FALSE(uninstalled.killed);
    EXPECT_TRUE(fs::is_symlink(Menu())) << "a linked folder is left";
    EXPECT_EQ(YListTree(Path("user")), user);
}

} // namespace e2e
