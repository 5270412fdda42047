/*
 * Runs YCreateShortcuts and YRemoveShortcuts over small install definitions and compares the
 * resulting folders and desktop entry files. Creation and removal are given the same settings,
 * menu folder and definition, because removal finds its links by walking the definition again. The
 * first test covers sound definitions for both kinds of rights; the others cover broken elements,
 * line breaks in values and names that lead out of the menu. The fixture supplies a sandbox with
 * an installed product and the macros that resolve {main}.
 */
#include "app/YPathMacros.h"
#include "app/YShortcuts.h"
#include "io/files/YFileSystem.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/support/YTestSandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Holds one example of each kind: a web address with its scheme in capitals, a target that does
// not exist, a document with a comment, presets in both letter cases, a desktop link inside a menu
// folder, nested folders and an empty one.
const std::string kShortcutsDefinition = R"(<install name="P">
    <shortcut name="Web" destination="HTTP://example.org/p"/>
    <shortcut name="Not installed" destination="{main}/missing.txt"/>
    <shortcut name="Readme" destination="{main}/readme.txt">Read me</shortcut>
    <shortcutdirectory name="Product">
        <shortcut name="Uninstall" preset="UNINSTALL"/>
        <shortcut name="On desktop" destination="{main}/readme.txt" desktop="1"/>
        <shortcutdirectory name="Inner"><shortcut name="Update" preset="update"/></shortcutdirectory>
    </shortcutdirectory>
    <shortcutdirectory name="Empty"/>
    </install>)";

class YShortcutsTest : public ::testing::Test {
protected:
    // The preset shortcuts get setup.exe in the main folder as their target, so it must exist
    // along with the document.
    YShortcutsTest()
    {
        m_box.WriteScript("root/opt/P/setup.exe", "exit 0\n");
        m_box.WriteFile("root/opt/P/readme.txt", "read me");
        m_macros.CreatePathMacros();
        m_macros.AddPathMacro("main", YFromSystemText(m_box.Path("root/opt/P")));
    }

    // The settings hold a pointer to the fixture's macros, so they must not outlive the fixture.
    YShortcutSettings Settings(int32_t adminRights) const
    {
        YShortcutSettings settings;
        settings.adminRights = adminRights;
        settings.mainPath = YFromSystemText(m_box.Path("root/opt/P"));
        settings.macros = &m_macros;
        return settings;
    }

    YTestSandbox m_box;
    YPathMacros m_macros;
};

} // namespace

TEST_F(YShortcutsTest, LinksGoWhereTheRightsSayAndRemovalFindsThemThere)
{
    struct Case {
        int32_t adminRights;
        const char* menu;
        const char* desktop;
    };
    // Rights of 1 lead to the shared folders under the sandbox root, and 0 to those in the user's
    // home.
    const Case cases[] = {
        {1, "root/usr/share/applications", "root/usr/share/desktop"},
        {0, "home/.local/share/applications", "home/Desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        auto root = ParseXML(kShortcutsDefinition);
        const YString menu = YGetStartMenuFolder(c.adminRights);
        EXPECT_EQ(Utf8(menu), m_box.Path(c.menu));
        YCreatePath(menu);
        ASSERT_EQ(Failure([&] { YCreateShortcuts(Settings(c.adminRights), menu, root.get()); }), "");

        EXPECT_EQ(Tree(m_box.Path(c.menu)),
                  (std::set<std::string>{"Web.desktop", "Readme.desktop", "Product/", "Empty/",
                                         "Product/Uninstall.desktop", "Product/Inner/",
                                         "Product/Inner/Update.desktop"}))
            << "a web address needs no local file; a missing document is skipped";
        EXPECT_EQ(Tree(m_box.Path(c.desktop)), std::set<std::string>{"On desktop.desktop"})
            << "directly on the desktop, not in a folder there";
        // A web link is compared whole, so an extra or reordered line would fail. The program
        // links below are only searched for the line that matters.
        EXPECT_EQ(m_box.ReadFile(std::string(c.menu) + "/Web.desktop"),
                  "[Desktop Entry]\nType=Link\nName=Web\nURL=HTTP://example.org/p\n");
        const std::string uninstall = m_box.ReadFile(std::string(c.menu) + "/Product/Uninstall.desktop");
        EXPECT_NE(uninstall.find("Exec=" + m_box.Path("root/opt/P/setup.exe") + " UNINSTALL\n"),
                  std::string::npos)
            << "the preset as written is the argument:\n" << uninstall;
        EXPECT_NE(m_box.ReadFile(std::string(c.menu) + "/Product/Inner/Update.desktop")
                      .find("setup.exe update\n"),
                  std::string::npos);
        EXPECT_NE(m_box.ReadFile(std::string(c.menu) + "/Readme.desktop").find("Comment=Read me\n"),
                  std::string::npos);

        // The user's own file keeps its folder.
        m_box.WriteFile(std::string(c.menu) + "/Product/mine.txt", "mine");
        ASSERT_EQ(Failure([&] { YRemoveShortcuts(Settings(c.adminRights), menu, root.get()); }), "");
        // Inner and Empty are removed because nothing is left in them, while Product stays for the
        // sake of the user's file.
        EXPECT_EQ(Tree(m_box.Path(c.menu)), (std::set<std::string>{"Product/", "Product/mine.txt"}));
        EXPECT_EQ(Tree(m_box.Path(c.desktop)), std::set<std::string>{});
        // A second removal finds nothing and says nothing.
        EXPECT_EQ(Failure([&] { YRemoveShortcuts(Settings(c.adminRights), menu, root.get()); }), "");
    }
}

TEST_F(YShortcutsTest, BrokenElementsEndTheWalkAndBrokenLinksAreDropped)
{
    struct Case {
        const char* xml;
        const char* created;  // the failure, "" for none
        const char* removed;
    };
    // The second and third fields are the expected failures of creation and of removal. A shortcut
    // without a name or destination ends creation, but removal passes over it; a folder with a
    // missing or unusable name ends both walks, since neither can tell where to go on.
    const Case cases[] = {
        {R"(<shortcut destination="{main}/readme.txt"/>)",
         "Could not find required attribute (name)./0", ""},
        {R"(<shortcut name="x"/>)", "Could not find required attribute (destination)./0", ""},
        {"<shortcutdirectory/>", "Could not find required attribute (name)./0",
         "Could not find required attribute (name)./0"},
        {R"(<shortcutdirectory name="../out"/>)", "Invalid file contents./256",
         "Invalid file contents./256"},
        {R"(<shortcutdirectory name="/abs"/>)", "Invalid file contents./256",
         "Invalid file contents./256"},
        // Names that lead out of the folder make no link, and the walk goes on.
        {R"(<shortcut name="..\..\out" destination="http://x"/><shortcut name="" destination="http://x"/>)",
         "", ""},
        // A preset of its own has no target: no link.
        {R"(<shortcut name="Other" preset="other"/>)", "", ""},
        // A destination whose macro has no folder.
        {R"(<shortcut name="x" destination="{userdesktop}/x"/>)", "Could not retrieve system path./0",
         ""},
    };
    // HOME has to go before the macros are rebuilt, so that {userdesktop} in the last case has no
    // folder to stand for. The main macro is then added to the rebuilt set.
    YTestSandbox::Unset("HOME");
    m_macros.CreatePathMacros();
    m_macros.AddPathMacro("main", YFromSystemText(m_box.Path("root/opt/P")));
    for (const Case& c : cases) {
        auto root = ParseXML("<install>" + std::string(c.xml) + "</install>");
        // The menu lies two levels below the sandbox root so that escapes can be seen. A folder
        // "../out" would turn up in menu, and "..\..\out" would end up as out.desktop in the root,
        // which is checked separately.
        const YString menu = YFromSystemText(m_box.Path("menu/programs"));
        YCreatePath(menu);
        EXPECT_EQ(Failure([&] { YCreateShortcuts(Settings(1), menu, root.get()); }), c.created)
            << c.xml;
        EXPECT_EQ(Tree(m_box.Path("menu")), std::set<std::string>{"programs/"}) << c.xml;
        EXPECT_FALSE(m_box.Exists("out.desktop")) << c.xml;
        EXPECT_EQ(Failure([&] { YRemoveShortcuts(Settings(1), menu, root.get()); }), c.removed)
            << c.xml;
    }
}

// A line break in a web address is a broken shortcut, dropped while the walk goes on. A desktop
// entry escapes its values, so no field adds a line of its own.
TEST_F(YShortcutsTest, LineBreaksInAShortcutNeverAddLinesToItsFile)
{
    auto root = ParseXML(R"(<install>
        <shortcut name="Evil" destination="http://example.org/&#10;[Desktop Entry]&#10;Exec=evil"/>
        <shortcut name="Evil CR" destination="http://example.org/"/>
        <shortcut name="Doc" destination="{main}/readme.txt">Read&#10;[Desktop Entry]&#10;Exec=evil</shortcut>
        <shortcut name="Tool" destination="{main}/setup.exe" arguments="a&#10;Exec=evil">x&#10;Exec=evil</shortcut>
        <shortcut name="Good" destination="http://example.org/"/>
        </install>)");
    // A carriage return never comes through the markup (lines are read without it); a definition
    // built in memory can hold one.
    root->FindSubItemWithAttribute("shortcut", "name", "Evil CR")
        ->SetAttribute("destination", "http://example.org/\rExec=evil");
    const YString menu = YFromSystemText(m_box.Path("menu"));
    YCreatePath(menu);
    ASSERT_EQ(Failure([&] { YCreateShortcuts(Settings(1), menu, root.get()); }), "");
    // Both Evil shortcuts are missing, and Good, which comes after them, shows that the walk went
    // on.
    EXPECT_EQ(Tree(m_box.Path("menu")),
              (std::set<std::string>{"Doc.desktop", "Tool.desktop", "Good.desktop"}));
    // The searches begin with a line break because the injected text may remain inside an escaped
    // value; it only must not start a line. The file's own [Desktop Entry] header is its first
    // line, so it does not match.
    for (const char* file : {"menu/Doc.desktop", "menu/Tool.desktop"}) {
        const std::string entry = m_box.ReadFile(file);
        EXPECT_EQ(entry.find("\nExec=evil"), std::string::npos) << entry;
        EXPECT_EQ(entry.find('\r'), std::string::npos) << entry;
        EXPECT_EQ(entry.find("\n[Desktop Entry]"), std::string::npos) << entry;
    }
}

// Names from a definition or a state file that hold a lone surrogate used to pass the ".." check
// and lose the surrogate on their way to the file system.
TEST_F(YShortcutsTest, NamesTheFileSystemWouldGetAlteredReachNothingOutsideTheMenu)
{
    // If the lone surrogate is lost, the first and the last name both become "../victim", which
    // leads from menu/programs to menu/victim.
    const std::u16string names[] = {u".\xDC00./victim", u".\xD800../victim", u"..\xDC00/victim"};
    // These two files and the folder below sit where such an altered name would lead, so a write
    // or a removal there changes the tree.
    m_box.WriteFile("menu/victim.desktop", "someone else's");
    m_box.WriteFile("menu/victim.url", "someone else's");
    std::filesystem::create_directories(m_box.Path("menu/victim"));
    const YString programs = YFromSystemText(m_box.Path("menu/programs"));
    YCreatePath(programs);
    const std::set<std::string> before = Tree(m_box.Path("menu"));
    for (const std::u16string& name : names) {
        const YString unit = YString::FromUnits(name.data(), int(name.size()));
        SCOPED_TRACE(Utf8(unit));
        auto root = ParseXML(R"(<install><shortcut name="a" destination="{main}/readme.txt"/>
            <shortcut name="b" destination="http://example.org/"/></install>)");
        // The names are set on the parsed tree, so the markup never has to carry a lone surrogate.
        root->FindSubItemWithAttribute("shortcut", "name", "a")->SetAttribute("name", unit);
        root->FindSubItemWithAttribute("shortcut", "name", "b")->SetAttribute("name", unit);
        // Whether the walk fails or skips the name is left open here; what counts is that the tree
        // stays as it was, with no link inside programs either.
        Failure([&] { YCreateShortcuts(Settings(1), programs, root.get()); });
        EXPECT_EQ(Tree(m_box.Path("menu")), before);
        Failure([&] { YRemoveShortcuts(Settings(1), programs, root.get()); });
        EXPECT_EQ(Tree(m_box.Path("menu")), before);

        auto folders = ParseXML(R"(<install><shortcutdirectory name="d"/></install>)");
        folders->FindSubItem("shortcutdirectory")->SetAttribute("name", unit);
        // A folder with such a name must end the walk with an error, because everything below it
        // would be looked for in the wrong place.
        EXPECT_EQ(Failure([&] { YRemoveShortcuts(Settings(1), programs, folders.get()); }),
                  "Invalid file contents./256");
        EXPECT_EQ(Tree(m_box.Path("menu")), before);
    }
}
