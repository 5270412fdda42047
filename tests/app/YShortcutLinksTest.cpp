// The shortcut walks against links planted in the menu and on the desktop, still and swapped in
// while they run: what a link leads to is never written, replaced or deleted.
#include "app/YPathMacros.h"
#include "app/YShortcuts.h"
#include "io/files/YFileSystem.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// The shortcuts inside Product and Inner are called victim so that they match files in the outside
// folder. If a walk followed a link at Product, it would hit outside/victim.desktop and
// outside/Inner/victim.desktop.
const std::string kShortcutLinksDefinition = R"(<install name="P">
    <shortcut name="Readme" destination="{main}/readme.txt"/>
    <shortcut name="Desk" destination="{main}/readme.txt" desktop="1"/>
    <shortcutdirectory name="Product">
        <shortcut name="victim" destination="{main}/readme.txt"/>
        <shortcutdirectory name="Inner"><shortcut name="victim" preset="update"/></shortcutdirectory>
    </shortcutdirectory>
    </install>)";

// Sets up an installed product, the menu and desktop folders, and an outside folder with files
// that must survive. Each test lets the walks loose on planted links and compares the outside tree
// with the listing kept in m_outside.
class ShortcutLinksTest : public ::testing::Test {
protected:
    ShortcutLinksTest()
    {
        m_box.WriteScript("root/opt/P/setup.exe", "exit 0\n");
        m_box.WriteFile("root/opt/P/readme.txt", "read me");
        m_box.WriteFile("outside/victim.desktop", "precious");
        m_box.WriteFile("outside/Inner/victim.desktop", "precious too");
        m_macros.CreatePathMacros();
        m_macros.AddPathMacro("main", YFromSystemText(m_box.Path("root/opt/P")));
        m_settings.adminRights = 1;
        m_settings.mainPath = YFromSystemText(m_box.Path("root/opt/P"));
        m_settings.macros = &m_macros;
        m_menu = YGetStartMenuFolder(1);
        // Both folders must exist before a test can plant a link in them.
        YCreatePath(m_menu);
        YCreatePath(YGetSystemPath(Y_PATH_DESKTOP));
        // Taken after the bait files are written, so later listings can be compared with it
        // directly.
        m_outside = YListTree(m_box.Path("outside"));
    }
    std::string Menu(const std::string& relative) const
    {
        return Utf8(m_menu) + "/" + relative;
    }

    YTestSandbox m_box;
    YPathMacros m_macros;
    YShortcutSettings m_settings;
    YString m_menu;
    std::string m_outside;
};

} // namespace

TEST_F(ShortcutLinksTest, PlantedLinksAreReplacedSkippedOrCountedNeverFollowed)
{
    auto root = ParseXML(kShortcutLinksDefinition);
    // A folder of the menu and the names of two shortcuts lead outside.
    std::filesystem::create_symlink(m_box.Path("outside"), Menu("Product"));
    std::filesystem::create_symlink(m_box.Path("outside/victim.desktop"), Menu("Readme.desktop"));
    const std::string desktop = Utf8(YGetSystemPath(Y_PATH_DESKTOP));
    std::filesystem::create_symlink(m_box.Path("outside/victim.desktop"), desktop + "/Desk.desktop");

    // Both single shortcuts come before the Product folder in the definition, so they are already
    // written when the linked folder ends the walk with a failure.
    EXPECT_NE(Failure([&] { YCreateShortcuts(m_settings, m_menu, root.get()); }), "")
        << "a linked folder cannot be made a folder of shortcuts";
    EXPECT_FALSE(std::filesystem::is_symlink(Menu("Readme.desktop")));
    EXPECT_NE(YReadFile(Menu("Readme.desktop")).find("[Desktop Entry]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::is_symlink(desktop + "/Desk.desktop"));
    EXPECT_EQ(YListTree(m_box.Path("outside")), m_outside);

    // Starts at -1, which is no possible count, so a removal that failed before returning would
    // show.
    int skipped = -1;
    EXPECT_EQ(Failure([&] { skipped = YRemoveShortcuts(m_settings, m_menu, root.get()); }), "");
    // The linked folder counts once; the shortcuts the definition lists below it are not counted
    // separately.
    EXPECT_EQ(skipped, 1) << "the linked folder is left and counted";
    EXPECT_TRUE(std::filesystem::is_symlink(Menu("Product")));
    EXPECT_FALSE(std::filesystem::exists(Menu("Readme.desktop")));
    EXPECT_FALSE(std::filesystem::exists(desktop + "/Desk.desktop"));
    EXPECT_EQ(YListTree(m_box.Path("outside")), m_outside);
}

TEST_F(ShortcutLinksTest, AMenuFolderSwappedForALinkWhileTheWalksRunIsNeverFollowed)
{
    auto root = ParseXML(kShortcutLinksDefinition);
    // The race's third path lies in this folder, so it is made before the race starts.
    m_box.MakeDirectory("held");
    YCreatePath(YFromSystemText(Menu("Product")));
    YLinkSwapRace race(Menu("Product"), m_box.Path("outside"), m_box.Path("held/Product"));
    race.Run([&] {
        // Either walk may fail or succeed depending on when the swap happens, so the results are
        // dropped. Only the state of the outside tree matters.
        Failure([&] { YCreateShortcuts(m_settings, m_menu, root.get()); });
        Failure([&] { YRemoveShortcuts(m_settings, m_menu, root.get()); });
        // The removal took the folder when it was there: made again for the next round.
        mkdir(Menu("Product").c_str(), 0755);
    });
    // Without a single swap the comparison below would prove nothing.
    EXPECT_GT(race.Swaps(), 0);
    EXPECT_EQ(YListTree(m_box.Path("outside")), m_outside);
    // Shows that the definition itself is sound, so failures during the race came from the swapped
    // folder.
    EXPECT_EQ(Failure([&] { YCreateShortcuts(m_settings, m_menu, root.get()); }), "")
        << "without the race";
    EXPECT_TRUE(std::filesystem::exists(Menu("Product/Inner/victim.desktop")));
}
