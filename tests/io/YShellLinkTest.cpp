/*
 * Checks how desktop shortcuts are created and deleted, using real files in a sandbox folder. The
 * target decides the entry: a web address becomes a link entry, a program an entry that runs it,
 * and a document one that opens it with xdg-open. Tests compare the written bytes and also pass
 * entries to desktop-file-validate, so both the exact text and its validity are covered. Deletion
 * tests make sure that files of the user's own stay in place. The last test plants symbolic links
 * and compares a folder outside the menu before and after.
 */
#include "core/YException.h"
#include "io/files/YShellLink.h"
#include "core/YSystemText.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <cstdio>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// googletest makes a new fixture object for each test, so each one starts with its own sandbox and
// no files from another.
class ShellLink : public ::testing::Test {
protected:
    // Turns a path inside the sandbox into the library's string type, while the box methods take
    // the relative form.
    YString P(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }

    // desktop-file-validate's verdict: its output, empty when the entry is valid. A missing tool
    // fails the test.
    std::string Validate(const std::string& relative) const
    {
        // Single quotes let the path contain spaces, but it must not contain a single quote
        // itself. Standard error is merged in because any message at all counts as a failure.
        std::string command = "desktop-file-validate '" + box.Path(relative) + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return "could not run desktop-file-validate";
        std::string output;
        char buffer[512];
        // Reads to the end before closing the pipe, so the tool can write all of its output and
        // none is lost.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        int status = pclose(pipe);
        // 127 is the shell's exit status for a command it cannot find. Checking it first gives a
        // clear message in place of the shell's own.
        if (WEXITSTATUS(status) == 127)
            return "desktop-file-validate is missing (desktop-file-utils)";
        // An empty result means valid, so a failure without any output needs a text of its own.
        if (status != 0 && output.empty())
            output = "failed";
        return output;
    }

    YTestSandbox box;
};

} // namespace

TEST_F(ShellLink, WebAddressesBecomeLinkEntriesMenusShow)
{
    box.MakeDirectory("menu");
    // The old file is longer than the new entry, so leftovers would show if it were overwritten
    // without being cut short.
    box.WriteFile("menu/Site.desktop", "old contents that are longer than the new ones .......");
    // The caller gives the path without an extension: ".desktop" is added, and the last part of
    // the path becomes the name. Arguments have no place in a link entry and are dropped.
    YCreateFileLink("x://host/page", P("menu/Site"), "ignored", "");
    EXPECT_EQ(box.ReadFile("menu/Site.desktop"),
              "[Desktop Entry]\nType=Link\nName=Site\nURL=x://host/page\n");

    // The address goes into the entry unchanged. Its percent sign is not doubled as it would be in
    // an Exec line, and the non-ASCII letter stays as it is.
    YCreateFileLink(YFromSystemText("https://example.invalid/ü?a=1&b=%20"), P("menu/Ü"), "",
                    "The site");
    EXPECT_EQ(box.ReadFile("menu/Ü.desktop"),
              "[Desktop Entry]\nType=Link\nName=Ü\nComment=The site\n"
              "URL=https://example.invalid/ü?a=1&b=%20\n");
    EXPECT_EQ(Validate("menu/Site.desktop"), "");
    EXPECT_EQ(Validate("menu/Ü.desktop"), "");
    EXPECT_FALSE(box.Exists("menu/Site.url"));
}

TEST_F(ShellLink, ProgramsBecomeValidDesktopEntries)
{
    box.WriteScript("opt/My App/run app", "exit 0\n");
    box.MakeDirectory("menu");
    // Arguments with characters that are special in an Exec line: quotes, a percent sign, a dollar
    // sign and a backslash.
    YCreateFileLink(P("opt/My App/run app"), P("menu/My App"),
                    YFromSystemText("--mode \"two words\" 100% $HOME \\x"), "");
    std::string folder = box.Path("opt/My App");
    // A lone percent sign would begin a field code, so "100%" is written as "100%%". Quoting for
    // Exec puts a backslash before the dollar sign, and the escaping of string values then doubles
    // it, which makes two in the file. The single backslash of \x becomes two by quoting and four
    // by escaping. The words of the quoted argument stay together.
    EXPECT_EQ(box.ReadFile("menu/My App.desktop"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=My App\n"
              "Exec=\"" + folder + "/run app\" --mode \"two words\" 100%% \"\\\\$HOME\" "
              "\"\\\\\\\\x\"\n"
              "Path=" + folder + "\n");
    EXPECT_EQ(Validate("menu/My App.desktop"), "");

    box.WriteScript("opt/tool", "exit 0\n");
    // The line break in the description must become a backslash and an n, as a real one would end
    // the Comment line. This program's path needs no quotes, so it gets none.
    YCreateFileLink(P("opt/tool"), P("menu/Tool"), "", YFromSystemText("Runs the tool.\nÜber"));
    EXPECT_EQ(box.ReadFile("menu/Tool.desktop"),
              "[Desktop Entry]\nType=Application\nName=Tool\nComment=Runs the tool.\\nÜber\n"
              "Exec=" + box.Path("opt/tool") + "\nPath=" + box.Path("opt") + "\n");
    EXPECT_EQ(Validate("menu/Tool.desktop"), "");
}

TEST_F(ShellLink, DocumentsAndFoldersOpenThroughTheDesktop)
{
    box.WriteFile("opt/App/manual (en).txt", "text");
    box.MakeDirectory("menu");
    // The target is no program, so the entry opens it with xdg-open, drops the arguments and has
    // no Path line. The space and the parentheses make the quotes necessary.
    YCreateFileLink(P("opt/App/manual (en).txt"), P("menu/Manual"), "--ignored", "The manual");
    EXPECT_EQ(box.ReadFile("menu/Manual.desktop"),
              "[Desktop Entry]\nType=Application\nName=Manual\nComment=The manual\n"
              "Exec=xdg-open \"" + box.Path("opt/App/manual (en).txt") + "\"\n");
    EXPECT_EQ(Validate("menu/Manual.desktop"), "");

    YCreateFileLink(P("opt/App"), P("menu/Folder"), "", "");
    EXPECT_EQ(Validate("menu/Folder.desktop"), "");
}

TEST_F(ShellLink, FailuresWriteNothing)
{
    box.MakeDirectory("menu");
    // The target is resolved before anything is written, so a missing one leaves no entry behind.
    EXPECT_EQ(ThrownMessage([&] { YCreateFileLink(P("opt/none.exe"), P("menu/None"), "", ""); }),
              "Could not resolve path " + P("opt/none.exe") + ".");
    EXPECT_FALSE(box.Exists("menu/None.desktop"));

    box.WriteScript("tool", "exit 0\n");
    // Here the target exists but the folder for the shortcut does not. That folder is not created;
    // the system's reason ends the message.
    EXPECT_EQ(ThrownMessage([&] { YCreateFileLink(P("tool"), P("gone/Tool"), "", ""); }),
              "Could not create file link at \"" + P("gone/Tool.desktop") + "\" to \"" + P("tool") +
                  "\". No such file or directory.");
    // An address is not looked up as a file, so the failure comes from writing the entry.
    EXPECT_EQ(ThrownMessage([&] { YCreateFileLink("http://a/b", P("gone/Site"), "", ""); }),
              "Could not create file link at \"" + P("gone/Site.desktop") +
                  "\" to \"http://a/b\". No such file or directory.");
}

TEST_F(ShellLink, DeletingRemovesWhatCreationWroteAndAnEarlierWebShortcut)
{
    box.WriteScript("tool", "exit 0\n");
    YCreateFileLink(P("tool"), P("Tool"), "", "");
    YCreateFileLink("http://a/b", P("Site"), "", "");
    // Deletion takes the same path without extension that creation took.
    YDeleteFileLink(P("Tool"));
    YDeleteFileLink(P("Site"));
    EXPECT_FALSE(box.Exists("Tool.desktop"));
    EXPECT_FALSE(box.Exists("Site.desktop"));
    // Deleting a second time is an error, not a silent success.
    EXPECT_EQ(ThrownMessage([&] { YDeleteFileLink(P("Site")); }),
              "Could not delete file \"" + P("Site.desktop") + "\". No such file or directory.");

    // An earlier installation's ".url" for the shortcut's address, alone or beside the entry that
    // replaced it.
    box.WriteFile("Old.url", "[InternetShortcut]\nURL=http://a/b\n");
    // With the address given, a ".url" is deleted if its contents are exactly the two lines for
    // that address. There is no "Old.desktop" here, and its absence is not an error once the older
    // file was found.
    YDeleteFileLink(P("Old"), "http://a/b");
    EXPECT_FALSE(box.Exists("Old.url"));
    box.WriteFile("Both.url", "[InternetShortcut]\nURL=http://a/b\n");
    YCreateFileLink("http://a/b", P("Both"), "", "");
    YDeleteFileLink(P("Both"), "http://a/b");
    EXPECT_FALSE(box.Exists("Both.url"));
    EXPECT_FALSE(box.Exists("Both.desktop"));

    // A ".url" of the user's own at such a name stays: another address, other bytes, a shortcut to
    // no address, a link to one written so.
    box.WriteFile("outside.url", "[InternetShortcut]\nURL=http://a/b\n");
    // Each row plants a "Mine.url" that must survive, with the address passed to the deletion. The
    // differences are small on purpose: another last letter, CRLF line ends, or one line more than
    // expected.
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* address;
    } users[] = {
        {"another address", [&] { box.WriteFile("Mine.url", "[InternetShortcut]\nURL=http://a/c\n"); }, "http://a/b"},
        {"other bytes", [&] { box.WriteFile("Mine.url", "[InternetShortcut]\r\nURL=http://a/b\r\n"); }, "http://a/b"},
        {"more after it", [&] { box.WriteFile("Mine.url", "[InternetShortcut]\nURL=http://a/b\nIconIndex=0\n"); }, "http://a/b"},
        {"a shortcut to no address", [&] { box.WriteFile("Mine.url", "[InternetShortcut]\nURL=http://a/b\n"); }, ""},
        {"a link", [&] { box.MakeLink(box.Path("outside.url"), "Mine.url"); }, "http://a/b"},
    };
    for (const auto& user : users) {
        SCOPED_TRACE(user.what);
        // Clears the file of the round before. Nothing is there in the first round, which
        // std::filesystem::remove does not treat as an error.
        std::filesystem::remove(box.Path("Mine.url"));
        user.plant();
        // Gives the deletion an entry of its own to remove, so that it succeeds and the planted
        // file is the only thing in question.
        YCreateFileLink("http://a/b", P("Mine"), "", "");
        YDeleteFileLink(P("Mine"), user.address);
        EXPECT_FALSE(box.Exists("Mine.desktop"));
        // symlink_status does not follow links, so in the last row this asks about the link itself
        // and not the file it points to.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(box.Path("Mine.url"))));
    }
    // The link's target has exactly the contents that would be deleted under its own name, and it
    // must be untouched too.
    EXPECT_EQ(box.ReadFile("outside.url"), "[InternetShortcut]\nURL=http://a/b\n");
}

TEST_F(ShellLink, PlantedLinksAreReplacedOrRefusedButNeverWrittenThrough)
{
    box.WriteScript("tool", "exit 0\n");
    box.WriteFile("outside/victim.desktop", "precious");
    box.WriteFile("outside/Run.desktop", "precious");
    box.WriteFile("outside/Site.desktop", "precious");
    box.MakeDirectory("menu");
    // Two kinds of link are planted: a folder on the way to a shortcut, and files at the
    // shortcut's own name.
    box.MakeLink(box.Path("outside"), "menu/Group");
    box.MakeLink(box.Path("outside/victim.desktop"), "menu/Run.desktop");
    box.MakeLink(box.Path("outside/victim.desktop"), "menu/Site.desktop");
    // Taken after all outside files are written, so any difference at the end comes from the calls
    // under test.
    const std::string before = YListTree(box.Path("outside"));

    // A link at the shortcut's own name is replaced by the shortcut.
    YCreateFileLink(P("tool"), P("menu/Run"), "", "");
    YCreateFileLink("http://a/b", P("menu/Site"), "", "");
    // is_symlink looks at the path itself, so false here means that an ordinary file has taken the
    // link's place.
    EXPECT_FALSE(std::filesystem::is_symlink(box.Path("menu/Run.desktop")));
    EXPECT_FALSE(std::filesystem::is_symlink(box.Path("menu/Site.desktop")));
    EXPECT_NE(box.ReadFile("menu/Site.desktop").find("URL=http://a/b"), std::string::npos);

    // A linked folder on the way below the root is refused, for creating and for deleting.
    const char* loop = "A link is in the way, and it is not followed.";
    // The variants with a root take the folder and the path below it separately. "Group" is a link
    // within that path, so the call is refused although the place it leads to exists and could be
    // written.
    EXPECT_EQ(ThrownMessage([&] { YCreateFileLinkBelow(P("menu"), "Group/Run", P("tool"), "", ""); }),
              "Could not create file link at \"" + P("menu/Group/Run.desktop") + "\" to \"" +
                  P("tool") + "\". " + loop);
    EXPECT_EQ(ThrownMessage([&] { YCreateFileLinkBelow(P("menu"), "Group/Site", "http://a/b", "", ""); }),
              "Could not create file link at \"" + P("menu/Group/Site.desktop") +
                  "\" to \"http://a/b\". " + loop);
    EXPECT_EQ(ThrownMessage([&] { YDeleteFileLinkBelow(P("menu"), "Group/victim"); }),
              "Could not delete file \"" + P("menu/Group/victim.desktop") + "\". " + loop);
    // A path that climbs out of the root is refused as well. Only the beginning of the message is
    // checked: FindNoCase returns position 0 when the text starts with the phrase.
    EXPECT_EQ(ThrownMessage([&] { YCreateFileLinkBelow(P("menu"), "../outside/Run", P("tool"), "", ""); })
                  .FindNoCase("Could not create file link"),
              0);

    // Deleting a shortcut that is a link deletes the link.
    box.MakeLink(box.Path("outside/Run.desktop"), "menu/Old.desktop");
    // Removes the directory entry and not what it points to, which the comparison below confirms
    // for "outside/Run.desktop".
    YDeleteFileLink(P("menu/Old"));
    EXPECT_FALSE(box.Exists("menu/Old.desktop"));
    EXPECT_EQ(YListTree(box.Path("outside")), before);
}
