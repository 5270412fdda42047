// The wizard's folder choice in the whole program: folders that cannot be used are refused on the
// directory page with their reason before anything is written, the page stays for another
// choice, and "~" stands for the home folder.
#include "app/YRegistryKey.h"
#include "controls/YButton.h"
#include "controls/YEdit.h"
#include "platform/YPlatformRegistry.h"
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace e2e {
namespace {

class YWizardFolderChoice : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }

    // A person choosing these folders for the program and the shared data, and every other
    // default.
    static Script ChoosingFolders(const std::string& main, const std::string& shared)
    {
        Script script;
        script.act = [main, shared](Driver& driver, YControl& window) {
            auto* wizard = dynamic_cast<YSetupWindow*>(&window);
            YSetupPage* page = wizard ? wizard->GetCurrentPage() : nullptr;
            if (page && Utf8(page->GetName()) == "directories")
                for (const auto& [row, path] : {std::pair{"main", main}, std::pair{"shared", shared}})
                    if (auto* edit = dynamic_cast<YEdit*>(Driver::Find(&window, row)))
                        if (Utf8(edit->GetText()) != path)
                            edit->SetText(YFromSystemText(path));
            YWholeProgramTest::AcceptDefaults(driver, window);
        };
        return script;
    }
};

// The names made, removed or moved in some folders while it lives.
class YNameWatch {
public:
    explicit YNameWatch(const std::vector<std::string>& folders)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const std::string& folder : folders)
            m_folders[inotify_add_watch(m_fd, folder.c_str(),
                                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)] = folder;
    }
    ~YNameWatch() { close(m_fd); }
    YNameWatch(const YNameWatch&) = delete;
    YNameWatch& operator=(const YNameWatch&) = delete;

    bool Watching() const { return m_fd >= 0 && !m_folders.count(-1); }
    // "folder/name" of each change so far.
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> changes;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return changes;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const auto folder = m_folders.find(event->wd);
                changes.push_back((folder == m_folders.end() ? "?" : folder->second) + "/"
                                  + (event->len ? event->name : ""));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    std::map<int, std::string> m_folders;
};

// The product's lock, as an uninstallation holds it while it removes the product's folders.
struct YHeldProductLock {
    YHeldProductLock()
    {
        YPlatformRegistryHandle list = nullptr;
        error = YPlatformRegistryOpenKey(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath, false, list);
        if (error == 0) {
            error = YPlatformRegistryTryLock(list, "QuillmereNotes", lock);
            YPlatformRegistryCloseKey(list);
        }
    }
    ~YHeldProductLock() { YPlatformRegistryUnlock(lock); }
    YHeldProductLock(const YHeldProductLock&) = delete;
    YHeldProductLock& operator=(const YHeldProductLock&) = delete;

    int error = 0;
    YPlatformRegistryLock lock;
};

// The directory page checks that its folders can be used without naming anything in them, even
// for an instant: an uninstallation of the product running meanwhile must find the folders it
// removes empty, or one stays behind that the next installation takes for someone else's.
TEST_F(YWizardFolderChoice, CheckingTheFoldersNamesNothingInThem)
{
    struct Case {
        const char* what;
        bool installed;
    };
    for (const Case c : {Case{"over the installed product", true},
                         Case{"folders still to be made", false}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        m_box.MakeDirectory("root/opt");
        if (c.installed) {
            ASSERT_EQ(Install().status, 0) << Err();
        }
        YHeldProductLock held;
        ASSERT_EQ(held.error, 0) << std::strerror(held.error);
        // Of each folder on the page, the deepest level there is.
        std::vector<std::string> watched;
        for (std::string folder : {Main(), Root("var/lib/Quillmere Notes")}) {
            while (!fs::exists(folder))
                folder = fs::path(folder).parent_path().string();
            watched.push_back(folder);
        }
        const YNameWatch watch(watched);
        ASSERT_TRUE(watch.Watching()) << std::strerror(errno);

        // Once the page has let the person on, the installation waits for the lock.
        auto noted = std::make_shared<bool>(false);
        Script script;
        // The run is forked from here: its copies of the descriptors must not keep the lock.
        script.beforeEntry = [fd = held.lock.fd, folder = held.lock.folder] {
            return close(fd) == 0 && close(folder) == 0;
        };
        script.actWhileBusy = true;
        script.act = [noted](Driver& driver, YControl& window) {
            auto* wizard = dynamic_cast<YSetupWindow*>(&window);
            YSetupPage* page = wizard ? wizard->GetCurrentPage() : nullptr;
            if (!*noted && page && Utf8(page->GetName()) == "processing") {
                driver.Note("processing");
                *noted = true;
            }
            YWholeProgramTest::AcceptDefaults(driver, window);
        };
        fs::remove(Path("log"));
        const pid_t run = StartEntry(Path("build/quillmere-setup"), {}, std::move(script), Path("log"));
        ASSERT_GT(run, 0);
        const auto started = std::chrono::steady_clock::now();
        while (Log().size() < 2 && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
            usleep(20000);
        const std::vector<std::string> changes = watch.Changes();
        YPlatformRegistryUnlock(held.lock);
        const Ending ending = Reap(run, 60);
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window YSetupWindow", "processing"}));
        EXPECT_EQ(changes, std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(Main("setup.state")));
    }
}

TEST_F(YWizardFolderChoice, FoldersThatCannotBeUsedAreRefusedUntilOneCan)
{
    m_box.WriteFile("blocker", "a file where a folder should be");
    // Typed one after another into the program folder's row; only the last one can be used.
    const std::vector<std::string> typed = {"/proc/quillmere", Path("blocker/Quillmere"),
                                            "rel/Quillmere", "~/Apps/Quillmere"};
    // Boxes answered so far: each refusal moves the person on to the next folder.
    auto answered = std::make_shared<size_t>(0);
    auto lastBox = std::make_shared<std::string>();
    Script script;
    script.answer = [answered, lastBox](const std::string& text) {
        if (text != *lastBox) {
            *lastBox = text;
            ++*answered;
        }
        return std::string("Button0");
    };
    script.act = [typed, answered](Driver& driver, YControl& window) {
        auto* wizard = dynamic_cast<YSetupWindow*>(&window);
        YSetupPage* page = wizard ? wizard->GetCurrentPage() : nullptr;
        const size_t attempt = *answered;
        if (!page || Utf8(page->GetName()) != "directories" || attempt >= typed.size()) {
            YWholeProgramTest::AcceptDefaults(driver, window);
            return;
        }
        auto* edit = dynamic_cast<YEdit*>(Driver::Find(&window, "main"));
        if (!edit)
            return;
        if (Utf8(edit->GetText()) != typed[attempt]) {
            // What the person sees before typing: the page with its buttons, never a blank one.
            const bool shown = page->GetFlag(YControlFlag::Visible) &&
                               wizard->GetNextButton()->GetFlag(YControlFlag::Visible) &&
                               wizard->GetNextButton()->IsEnabled();
            driver.Note("typed " + typed[attempt] + (shown ? "" : " on a blank page"));
            edit->SetText(YFromSystemText(typed[attempt]));
        }
        driver.Press(window, "Next", "attempt " + std::to_string(attempt));
    };
    const Ending ending = Entry(Path("build/quillmere-setup"), {}, std::move(script));
    ASSERT_FALSE(ending.killed) << "the wizard did not end within its bound";
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "window YSetupWindow",
                         "typed /proc/quillmere",
                         "box Could not create path \"/proc/quillmere\". No such file or "
                         "directory.",
                         "typed " + typed[1],
                         "box Could not create path \"" + typed[1] + "\". Not a directory.",
                         "typed rel/Quillmere",
                         "box Please enter a full path.",
                         "typed ~/Apps/Quillmere",
                     }));

    // The product went under the home folder; nothing was written where the refused ones point.
    const std::string home = Path("home/Apps/Quillmere");
    EXPECT_TRUE(ReadFile(home + "/docs/manual.txt") ==
                ReadFile(DemoFolder() + "/files/program/docs/manual.txt"));
    EXPECT_NE(ReadFile(home + "/setup.state").find("mainpath=\"" + home + "\""), std::string::npos);
    EXPECT_FALSE(fs::exists(Main())) << "the default folder stays unused";
    EXPECT_FALSE(fs::exists(Path("rel")));
    EXPECT_FALSE(fs::exists(Path("~")));
    EXPECT_TRUE(fs::is_regular_file(Path("blocker")));
}

// A folder's name is bytes: one that is no UTF-8 ("caf\xE9" in ISO-8859-1) or that holds line
// ends or a tab is installed to and recorded as it stands, so that the uninstallation finds the
// product there and removes all of it.
TEST_F(YWizardFolderChoice, FolderNamesOfAnyBytesInstallAndUninstallWhole)
{
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"a byte that is no UTF-8", "caf\xE9"},
        {"a carriage return", "a\rb"},
        {"a line feed, a tab and an ampersand", "a\n\tb & c"},
        {"a lone byte at the end", "notes\xC3"},
    };
    m_server.SetIndex("<updates/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        fs::remove_all(Path("home"));
        MakeSystemFolders();
        const std::set<std::string> before = Sandbox();
        const std::string main = Root("opt/" + c.name + "/Quillmere Notes");
        const std::string shared = Root("var/lib/" + c.name + "/Quillmere Notes");
        Ending ending = Entry(Path("build/quillmere-setup"), {}, ChoosingFolders(main, shared));
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), std::vector<std::string>{"window YSetupWindow"});
        const std::string manual = ReadFile(DemoFolder() + "/files/program/docs/manual.txt");
        EXPECT_EQ(ReadFile(main + "/docs/manual.txt"), manual);
        EXPECT_EQ(ReadFile(shared + "/Plugins/docs/manual.txt"), manual);
        ASSERT_TRUE(fs::is_regular_file(main + "/setup.state"));

        ending = Entry(main + "/setup.exe", {}, Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                                   "box Uninstallation has been completed."}));
        EXPECT_EQ(Sandbox(), before) << "nothing of the product is left";
        if (HasFailure())
            break;
    }
}

// The record an earlier build wrote below such a folder names another one: the uninstaller says
// the record is damaged and removes nothing, never that the product is gone. Installed again,
// the product has a sound record, and its uninstallation removes every file of it; only folders
// the earlier installation made stay, empty: their names are lost with its record.
TEST_F(YWizardFolderChoice, ARecordThatLostAFolderNameIsDamagedUntilTheProductIsInstalledAgain)
{
    struct Case {
        const char* what;
        std::string name;
        std::string kept, lost;  // the name in the record, and as an earlier build wrote it
    };
    const Case cases[] = {
        {"a byte that is no UTF-8", "caf\xE9", "&#56553;", "\xEF\xBF\xBD"},
        {"a carriage return", "a\rb", "&#13;", "\r"},
    };
    m_server.SetIndex("<updates/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        fs::remove_all(Path("home"));
        MakeSystemFolders();
        const std::set<std::string> before = Sandbox();
        const std::string main = Root("opt/" + c.name + "/Quillmere Notes");
        const std::string shared = Root("var/lib/" + c.name + "/Quillmere Notes");
        ASSERT_EQ(Entry(Path("build/quillmere-setup"), {}, ChoosingFolders(main, shared)).status, 0)
            << Err();
        const std::set<std::string> installed = Sandbox();
        std::string record = ReadFile(main + "/setup.state");
        for (size_t at = record.find(c.kept); at != std::string::npos; at = record.find(c.kept, at))
            record.replace(at, c.kept.size(), c.lost);
        std::ofstream(main + "/setup.state", std::ios::binary | std::ios::trunc) << record;

        Ending ending = Entry(main + "/setup.exe", {}, Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 3);
        const std::string named = c.lost == "\r" ? Root("opt/ab/Quillmere Notes")
                                                 : Root("opt/caf\xEF\xBF\xBD/Quillmere Notes");
        EXPECT_EQ(Log(), std::vector<std::string>{
                             "box The installation's record \"setup.state\" is damaged. Please "
                             "install the software again.\\nIt names \"" + named
                             + "\" as the product's folder, which does not hold it."});
        EXPECT_EQ(Sandbox(), installed) << "nothing is removed";

        ASSERT_EQ(Entry(Path("build/quillmere-setup"), {}, ChoosingFolders(main, shared)).status, 0)
            << Err();
        ending = Entry(main + "/setup.exe", {}, Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                                   "box Uninstallation has been completed."}));
        for (const std::string& name : Sandbox())
            EXPECT_TRUE(before.count(name) || name.back() == '/') << name;
        if (HasFailure())
            break;
    }
}

TEST_F(YWizardFolderChoice, TwoInstallersAtOnceNeverRefuseEachOthersFolders)
{
    // A small product with the demo's two folders: the directory page, the installation and the
    // success page.
    m_box.WriteFile("small/install.xml",
                    R"(<install name="Quillmere Notes" installationname="QuillmereNotes" time="2026-12-01 09:00:00">
    <directory id="main" name="Program folder" default="{programfiles}/Quillmere Notes"/>
    <directory id="shared" name="Shared data" default="{data}/Quillmere Notes"/>
    <files name="Notebook" destination="{main}" path="program">
        <dir name="docs" op="create"><file name="manual.txt" op="create"/></dir>
        <copy name="Plug-in" destination="{shared}/Plugins"/>
    </files>
    <onsuccess><info type="success"/></onsuccess>
</install>)");
    YPackBuild(Y(Path("small/install.xml")), Y(DemoFolder() + "/files"), Y(Path("small/setup.dat")));
    YPackWriteSfx(Y(Executable()), Y(Path("small/setup.dat")), Y(Path("small/quillmere-setup")));
    fs::permissions(Path("small/quillmere-setup"), fs::perms(0755));

    // Each round on a machine without the product's folders, which both wizards check and make.
    const std::string manual = ReadFile(DemoFolder() + "/files/program/docs/manual.txt");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(Path("root"));
        m_box.MakeDirectory("root");
        pid_t runs[2];
        for (int i = 0; i < 2; ++i) {
            Script script;
            script.act = &AcceptDefaults;
            fs::remove(Path("log" + std::to_string(i)));
            runs[i] = StartEntry(Path("small/quillmere-setup"), {}, std::move(script),
                                 Path("log" + std::to_string(i)));
            ASSERT_GT(runs[i], 0);
        }
        for (int i = 0; i < 2; ++i) {
            const Ending ending = Reap(runs[i], 60);
            ASSERT_FALSE(ending.killed);
            EXPECT_EQ(ending.status, 0);
            // No box at all: no refusal on the directory page, no failed installation.
            EXPECT_EQ(Lines(ReadFile(Path("log" + std::to_string(i)))),
                      std::vector<std::string>{"window YSetupWindow"});
        }
        // One sound installation: the files, the copy, the record; nothing of the runs' own.
        EXPECT_EQ(ReadFile(Main("docs/manual.txt")), manual);
        EXPECT_EQ(ReadFile(Root("var/lib/Quillmere Notes/Plugins/docs/manual.txt")), manual);
        EXPECT_TRUE(fs::file_size(Main("setup.exe")) == fs::file_size(Executable()));
        EXPECT_NE(ReadFile(Main("setup.state")).find("mainpath=\"" + Main() + "\""), std::string::npos);
        for (const auto& entry : fs::recursive_directory_iterator(Path("root"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find(".ysetup-") == std::string::npos && name.find(".lock") == std::string::npos)
                << entry.path();
        }
        if (HasFailure())
            break;
    }
}

} // namespace
} // namespace e2e
