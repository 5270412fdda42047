// The whole program's refusals told where the person can act on them, with what to do: a folder
// that other users may write into is refused by the folders page, which can change it, naming the
// folder that is the reason; the places that page does not show are still refused by the
// installation before anything is installed; and a disk that fills up under the list of installed
// programs is told by its folder, as every full disk is.
#include "controls/YEdit.h"
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YAccessList.h"
#include "tests/support/YSmallDisk.h"

#include <memory>
#include <sys/stat.h>

namespace e2e {
namespace {

constexpr uid_t kListedUser = 65534;
constexpr const char* kOthersMayWrite = "\" cannot be used: other users may write into it. ";

// The wizard's page on show, "" when there is none.
std::string CurrentPage()
{
    for (YControl* window : YGetWindows()->GetWindowList())
        if (auto* wizard = dynamic_cast<YSetupWindow*>(window))
            if (YSetupPage* page = wizard->GetCurrentPage())
                return Utf8(page->GetName());
    return "";
}

// A person answering every box, noting on which page of the wizard it came.
Script NotingPages()
{
    Script script;
    script.answer = [](const std::string&) {
        g_driver->Note("on page " + CurrentPage());
        return std::string("Button0");
    };
    return script;
}

class YRefusalWithWhatToDo : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }
    void FreshSystem()
    {
        fs::remove_all(Path("root"));
        fs::remove_all(Path("home"));
        MakeSystemFolders();
    }
    // The names below folder, '/' after a folder's.
    static std::set<std::string> Names(const std::string& folder) { return SandboxTree(folder); }
};

// A folder others may write into (the shared temporary folder, one open to all or sticky, or one
// below a folder that an access list opens to another user) typed into a row of the folders
// page: its Next refuses it, naming the folder that is the reason and what to do, and the page
// stays. The person types the default back, and the installation goes through; nothing went into
// the refused folder.
TEST_F(YRefusalWithWhatToDo, AFolderOthersMayWriteIntoIsRefusedByTheFoldersPage)
{
    m_box.MakeDirectory("open");
    ASSERT_EQ(chmod(Path("open").c_str(), 0777), 0);
    m_box.MakeDirectory("sticky");
    ASSERT_EQ(chmod(Path("sticky").c_str(), 01777), 0);
    m_box.MakeDirectory("listed");
    const bool lists = YGrantWriteByList(Path("listed"), kListedUser);
    struct stat shared {};
    const bool tmpShared = stat("/tmp", &shared) == 0 && (shared.st_mode & S_IWOTH) != 0;
    struct Case {
        const char* what;
        const char* row;
        std::string typed;
        std::string named;  // the folder that is the reason
        bool possible;
    };
    const Case cases[] = {
        {"the shared temporary folder as the program folder", "main", "/tmp", "/tmp", tmpShared},
        {"a folder in a folder open to all", "main", Path("open/Quillmere Notes"), Path("open"),
         true},
        {"a sticky folder open to all as the shared data", "shared", Path("sticky"),
         Path("sticky"), true},
        {"a folder in a folder an access list opens to another user", "main",
         Path("listed/Quillmere Notes"), Path("listed"), lists},
    };
    const std::set<std::string> product = {"setup.exe", "setup.state", "quillmere.sh", "docs",
                                           "Plugins", "Presets"};
    for (const Case& c : cases) {
        if (!c.possible)
            continue;
        SCOPED_TRACE(c.what);
        FreshSystem();
        // Other processes come and go in the shared temporary folder: there only the product's
        // own names are looked for, never the whole tree.
        const auto present = [&product] {
            std::set<std::string> found;
            std::error_code error;
            for (const std::string& name : product)
                if (fs::exists("/tmp/" + name, error))
                    found.insert(name);
            return found;
        };
        const std::set<std::string> before = c.named == "/tmp" ? present() : Names(c.named);
        Script script;
        const auto refused = std::make_shared<bool>(false);
        script.answer = [refused](const std::string&) {
            *refused = true;
            g_driver->Note("on page " + CurrentPage());
            return std::string("Button0");
        };
        const std::string row = c.row, typed = c.typed;
        const auto defaultPath = std::make_shared<std::string>();
        script.act = [=](Driver& driver, YControl& window) {
            auto* edit = dynamic_cast<YEdit*>(Driver::Find(&window, YFromSystemText(row)));
            if (edit && CurrentPage() == "directories") {
                if (defaultPath->empty())
                    *defaultPath = Utf8(edit->GetText());
                const std::string wanted = *refused ? *defaultPath : typed;
                if (Utf8(edit->GetText()) != wanted)
                    edit->SetText(YFromSystemText(wanted));
            }
            AcceptDefaults(driver, window);
        };
        const Ending ending = Entry(Path("build/quillmere-setup"), {}, std::move(script));
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
        EXPECT_EQ(Log(), (std::vector<std::string>{
                             "window YSetupWindow",
                             "box The folder \"" + c.named + kOthersMayWrite
                                 + "Please choose another folder.",
                             "on page directories"}));
        EXPECT_TRUE(fs::is_regular_file(Main("setup.state")));
        EXPECT_TRUE(fs::is_regular_file(Root("var/lib/Quillmere Notes/Plugins/quillmere.plugin")));
        if (c.named == "/tmp") {
            EXPECT_EQ(present(), before) << "nothing went into the refused folder";
        } else {
            EXPECT_EQ(Names(c.named), before) << "nothing went into the refused folder";
        }
    }
}

// Places the folders page does not show are judged by the installation as before: the menu's
// folder or a component's folder below a chosen one, open to all, or the menu's folder as root's
// link through a folder an access list opens to another user (named, not the link). Refused
// before anything is installed, naming the folder; the error page, status 1.
TEST_F(YRefusalWithWhatToDo, ThePlacesTheFoldersPageDoesNotShowAreRefusedBeforeInstalling)
{
    const std::string menu = Root("usr/share/applications/Quillmere Notes");
    const std::string presets = Root("var/lib/Quillmere Notes/Presets");
    struct Case {
        const char* what;
        std::function<bool()> prepare;
        std::string named;
    };
    const auto openToAll = [this](const std::string& folder) {
        m_box.MakeDirectory(fs::relative(folder, Path()).string());
        return chmod(folder.c_str(), 0777) == 0;
    };
    const Case cases[] = {
        {"the menu's folder open to all", [&] { return openToAll(menu); }, menu},
        {"the presets' folder open to all, in the shared data's own",
         [&] { return openToAll(presets); }, presets},
        {"the menu's folder a link through a folder an access list opens",
         [&] {
             m_box.MakeDirectory("listed/menu");
             fs::create_symlink(Path("listed/menu"), menu);
             return YGrantWriteByList(Path("listed"), kListedUser);
         },
         Path("listed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSystem();
        fs::remove_all(Path("listed"));
        if (!c.prepare()) {
            EXPECT_EQ(c.named, Path("listed")) << "only access lists may be missing here";
            continue;
        }
        const std::set<std::string> before = Sandbox();
        Script script = NotingPages();
        script.act = [](Driver& driver, YControl& window) {
            if (CurrentPage() == "onerror")
                driver.Press(window, "Exit", "onerror");
            else
                AcceptDefaults(driver, window);
        };
        const Ending ending = Entry(Path("build/quillmere-setup"), {}, std::move(script));
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 1) << ReadFile(Path("log"));
        EXPECT_EQ(Log(), (std::vector<std::string>{
                             "window YSetupWindow",
                             "box The folder \"" + c.named + kOthersMayWrite
                                 + "Nothing has been installed.",
                             "on page processing"}));
        EXPECT_EQ(Sandbox(), before) << "nothing is installed anywhere";
    }
}

// The list of installed programs on a disk of its own that fills up: at the product's lock, at
// its entry's key or at its values, the installation ends (status 1) with the disk told by the
// folder that was written and what to do, never the store's own words or the system's alone.
// What it made before holds the product's uninstaller, so nothing is left that cannot be removed;
// with room made the installation goes through.
TEST_F(YRefusalWithWhatToDo, AFullDiskUnderTheListOfInstalledProgramsIsToldByItsFolder)
{
    YSmallDisk disk;
    const std::string store = Root("var/lib/ysetup");
    if (const std::string why = disk.Mount(store, "size=1m,nr_inodes=1000,mode=0755");
        !why.empty())
        GTEST_SKIP() << "a file system cannot be mounted here: " << why;
    const std::string list =
        store + "/registry/HKEY_LOCAL_MACHINE/software/microsoft/windows/currentversion/uninstall";
    const auto full = [](const std::string& folder) {
        return "box The disk that holds \"" + folder
               + "\" is full. Please free some space on it and try again.";
    };
    // Room for ever more files and folders, then, with plenty of those, for ever more pages: every
    // step of the store's that makes one or writes one meets the full disk in turn.
    std::set<std::string> named;
    // A fresh system around the disk.
    const auto fresh = [&] {
        fs::remove_all(Path("home"));
        for (const std::string& kept : {Path("root"), Root("var"), Root("var/lib"), store})
            for (const auto& entry : fs::directory_iterator(kept))
                if (entry.path() != Root("var") && entry.path() != Root("var/lib")
                    && entry.path() != store)
                    fs::remove_all(entry.path());
        MakeSystemFolders();
    };
    const auto installWithRoom = [&](uint64_t files, uint64_t pages) {
        SCOPED_TRACE("room for " + std::to_string(files) + " files, " + std::to_string(pages)
                     + " pages");
        fresh();
        EXPECT_TRUE(disk.Limit("size=1m,nr_inodes=1000") && disk.Leave(files, pages));
        const Ending ending = InstallOrFail();
        if (ending.killed || ending.status == 0)
            return !ending.killed;
        EXPECT_EQ(ending.status, 1);
        const std::vector<std::string> log = Log();
        if (log.size() == 2 && (log[1] == full(list) || log[1] == full(list + "/QuillmereNotes")))
            named.insert(log[1]);
        else
            ADD_FAILURE() << ReadFile(Path("log"));
        // Nothing of the product, or its uninstaller.
        for (const std::string& name : SandboxTree(Root("opt")))
            EXPECT_TRUE(name == "Quillmere Notes/" || name == "Quillmere Notes/setup.exe"
                        || name == "Quillmere Notes/setup.state")
                << name;
        return false;
    };
    uint64_t files = 0, pages = 1;
    while (files < 40 && !installWithRoom(files, 100) && !HasFailure())
        ++files;
    EXPECT_LT(files, 40u) << "the installation never went through";
    while (pages < 40 && !installWithRoom(100, pages) && !HasFailure())
        ++pages;
    EXPECT_LT(pages, 40u) << "the installation never went through";
    // The list's folder (the lock, the entry's key) and the entry's own (its values).
    EXPECT_EQ(named, (std::set<std::string>{full(list), full(list + "/QuillmereNotes")}));

    // The uninstaller left by a failure at the values removes what the run made.
    fresh();
    const std::set<std::string> before = Sandbox();
    ASSERT_TRUE(disk.Limit("size=1m,nr_inodes=1000"));
    ASSERT_TRUE(disk.Leave(100, 1));
    ASSERT_EQ(InstallOrFail().status, 1) << ReadFile(Path("log"));
    ASSERT_EQ(Log().back(), full(list + "/QuillmereNotes"));
    ASSERT_TRUE(disk.Limit("size=1m,nr_inodes=1000"));
    const Ending ending = Entry(Main("setup.exe"), {}, Pressing("uninstaller", "Uninstall"));
    EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                               "box Uninstallation has been completed."}));
    EXPECT_EQ(Sandbox(), before) << "nothing of the product is left";
}

} // namespace
} // namespace e2e
