// The whole program run by root while a second user of the machine (nobody, uid 65534) prepares
// what root's runs meet: a link at the program folder's name in a shared sticky folder, a program
// folder of theirs or one they may write into (sticky or not), a folder an access list lets them
// write that root's link passes through, a record they may write, and files and folders in the
// registry's store. None of it leads root's installation, update or uninstallation anywhere or
// removes anything; what is root's own, a shared sticky folder on the way and a user's own
// folders still install and uninstall. The second user is played by root dropping its rights in a child process.
#include "controls/YEdit.h"
#include "controls/YProgressBar.h"
#include "setupui/YSetupWindow.h"
#include "setupui/YUninstallWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YAccessList.h"
#include "tests/support/YOtherUser.h"

#include <sys/stat.h>

namespace e2e {
namespace {

constexpr uid_t kOtherUser = 65534;
constexpr const char* kChooseAnother = "Please choose another folder.";

// Runs body as the other user in a child process; its result. body may only make system calls (the
// child is forked from a process with threads).
template <class Body> bool AsOtherUser(Body body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!YBecomeUser(kOtherUser))
            _exit(3);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

// Bytes, mode and owner of every file and folder below folder, links as links: what must stay as
// it was.
std::string Listing(const std::string& folder)
{
    std::string listing;
    if (!fs::exists(fs::symlink_status(folder)))
        return "missing";
    std::vector<std::string> names{""};
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = name.empty() ? folder : folder + "/" + name;
        struct stat info {};
        lstat(path.c_str(), &info);
        listing += name + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_uid);
        if (S_ISREG(info.st_mode))
            listing += " " + ReadFile(path);
        listing += "\n";
    }
    return listing;
}

class YSecondUser : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the second user is played by root";
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        // The other user may look into the sandbox, as into any folder of the machine.
        ASSERT_EQ(chmod(Path().c_str(), 0755), 0);
    }

    // A fresh system whose program-files folder is shared by everyone, as /tmp is (sticky).
    void SharedSystem()
    {
        fs::remove_all(Path("root"));
        MakeSystemFolders();
        ASSERT_EQ(chmod(Root("opt").c_str(), 01777), 0);
    }

    // Every default but the program folder, typed as main on the folders page when given: a
    // refusal there is answered and the wizard left on that page with Exit, and so is the error
    // page of a failed installation. The processing page is noted when it is reached.
    Ending InstallOrLeave(const std::string& main = "")
    {
        m_server.SetIndex("<updates/>");
        Script script;
        const auto told = std::make_shared<bool>(false);
        script.answer = [told](const std::string& text) {
            *told = *told || text.find("Please choose another folder.") != std::string::npos;
            return std::string("Button0");
        };
        script.act = [main, told](Driver& driver, YControl& window) {
            auto* wizard = dynamic_cast<YSetupWindow*>(&window);
            const std::string page = wizard && wizard->GetCurrentPage()
                                         ? Utf8(wizard->GetCurrentPage()->GetName())
                                         : std::string();
            if (page == "onerror" || page == "onabort" || (page == "directories" && *told)) {
                driver.Press(window, "Exit", page);
                return;
            }
            if (page == "processing")
                driver.Note("page processing");
            if (page == "directories" && !main.empty())
                if (auto* edit = dynamic_cast<YEdit*>(Driver::Find(&window, "main")))
                    if (Utf8(edit->GetText()) != main)
                        edit->SetText(YFromSystemText(main));
            AcceptDefaults(driver, window);
        };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }
    Ending Uninstall()
    {
        return Entry(Main("setup.exe"), {}, Pressing("uninstaller", "Uninstall"));
    }
    Ending UpdateManager()
    {
        m_server.SetIndex("<updates/>");
        return Entry(Main("setup.exe"), {"update"}, Pressing("updater", "Close"));
    }
    // The run of program, as the other user when asUser: the child drops its rights once it holds
    // its program's file, and the log the driver writes is theirs.
    static Ending RunAs(bool asUser, const std::string& program,
                        const std::vector<std::string>& arguments, Script script,
                        const std::string& log)
    {
        fs::remove(log);
        script.beforeEntry = [asUser, log] {
            if (!asUser)
                return true;
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            return fd >= 0 && fchown(fd, kOtherUser, kOtherUser) == 0 && close(fd) == 0
                   && YBecomeUser(kOtherUser);
        };
        return RunEntry(program, arguments, std::move(script), log, 60);
    }
    bool Reached(const std::string& line) const
    {
        const std::vector<std::string> log = Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::string Box() const
    {
        for (const std::string& line : Log())
            if (line.rfind("box ", 0) == 0)
                return line.substr(4);
        return "";
    }
};

// Root installs into a program folder inside a folder every user may write into (sticky, as /tmp),
// where the other user got there first: a link of theirs to a private folder of root's, a folder
// of theirs open to all, or a folder of root's that others may write into. The folders page
// refuses it, naming the folder, why and what to do, before the installation starts; what the
// link leads to stays.
TEST_F(YSecondUser, AProgramFolderAnotherUserCouldChangeIsRefusedBeforeAnythingIsInstalled)
{
    struct Case {
        const char* what;
        std::function<bool(const std::string& main, const std::string& privateFolder)> prepare;
        const char* why;
    };
    const Case cases[] = {
        {"their link to a private folder of root's",
         [](const std::string& main, const std::string& privateFolder) {
             return AsOtherUser([&] { return symlink(privateFolder.c_str(), main.c_str()) == 0; });
         },
         "it is a link that another user could change."},
        {"their folder, open to all",
         [](const std::string& main, const std::string&) {
             return AsOtherUser([&] {
                 return mkdir(main.c_str(), 0777) == 0 && chmod(main.c_str(), 0777) == 0;
             });
         },
         "it belongs to another user."},
        {"a folder of root's open to all",
         [](const std::string& main, const std::string&) {
             return mkdir(main.c_str(), 0777) == 0 && chmod(main.c_str(), 0777) == 0;
         },
         "other users may write into it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedSystem();
        fs::remove_all(Path("private"));
        m_box.WriteFile("private/quillmere.sh", "#!/bin/sh\necho root's own\n");
        ASSERT_EQ(chmod(Path("private").c_str(), 0700), 0);
        ASSERT_TRUE(c.prepare(Main(), Path("private")));
        const std::string privateBefore = Listing(Path("private"));
        const std::string mainBefore = Listing(Main());
        const std::set<std::string> before = Sandbox();

        const Ending ending = InstallOrLeave();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 2) << ReadFile(Path("log"));
        EXPECT_EQ(Box(), "The folder \"" + Main() + "\" cannot be used: " + c.why + " "
                             + kChooseAnother)
            << ReadFile(Path("log"));
        EXPECT_FALSE(Reached("page processing")) << ReadFile(Path("log"));
        EXPECT_TRUE(Listing(Path("private")) == privateBefore) << "what the link leads to changed";
        EXPECT_TRUE(Listing(Main()) == mainBefore) << "the program folder changed";
        EXPECT_EQ(Sandbox(), before) << "nothing is installed anywhere";
    }
}

// The program folder is a folder others may add names to, though it is sticky: the shared folder
// itself (as the program folder chosen to be /tmp), or a folder of root's in it made sticky and
// open to all. The other user got there first with a folder at a name the product needs and a
// file of theirs. The product's files may not go where others put names of their own: the
// folders page refuses it, naming the folder; theirs stay as they were.
TEST_F(YSecondUser, AProgramFolderOthersMayWriteIntoIsRefusedThoughSticky)
{
    struct Case {
        const char* what;
        std::string main;
        bool chosen;  // typed on the folders page; else the default
    };
    const Case cases[] = {
        {"the shared sticky folder itself", Root("opt"), true},
        {"a folder of root's in it, sticky and open to all", Main(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedSystem();
        if (!c.chosen) {
            m_box.MakeDirectory("root/opt/Quillmere Notes");
            ASSERT_EQ(chmod(c.main.c_str(), 01777), 0);
        }
        const std::string docs = c.main + "/docs";
        const std::string notes = c.main + "/notes.txt";
        ASSERT_TRUE(AsOtherUser([&] {
            const int fd = open(notes.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            return mkdir(docs.c_str(), 0755) == 0 && fd >= 0 && close(fd) == 0;
        }));
        const std::string mainBefore = Listing(c.main);
        const std::set<std::string> before = Sandbox();

        const Ending ending = InstallOrLeave(c.chosen ? c.main : "");
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 2) << ReadFile(Path("log"));
        EXPECT_EQ(Box(), "The folder \"" + c.main
                             + "\" cannot be used: other users may write into it. "
                             + kChooseAnother)
            << ReadFile(Path("log"));
        EXPECT_FALSE(Reached("page processing")) << ReadFile(Path("log"));
        EXPECT_TRUE(Listing(c.main) == mainBefore) << "the program folder changed";
        EXPECT_EQ(Sandbox(), before) << "nothing is installed anywhere";
    }
}

// Root's own link on the way to the program folder, leading through a folder of root's whose
// access list lets the other user write: they could swap what the link leads to once root has
// installed there (the uninstaller the menu runs among it). Refused as the same folder open to all
// by its mode is, naming that folder (the one to mend, not the link), on the folders page; where
// the link leads stays as it was.
TEST_F(YSecondUser, ALinkThroughAFolderAnotherUserMayWriteByAnAccessListIsRefused)
{
    m_box.MakeDirectory("listed/programs/Quillmere Notes");
    ASSERT_TRUE(YGrantWriteByList(Path("listed"), kOtherUser))
        << "the temporary folder's file system keeps no access lists";
    const std::string theirs = Path("listed/theirs");
    ASSERT_TRUE(AsOtherUser([&] { return mkdir(theirs.c_str(), 0755) == 0; }))
        << "the list lets them write";
    struct Case {
        const char* what;
        std::string link;
        std::string target;
    };
    const Case cases[] = {
        {"the program folder", Main(), Path("listed/programs/Quillmere Notes")},
        {"the program-files folder above it", Root("opt"), Path("listed/programs")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        MakeSystemFolders();
        fs::remove(Root("opt"));
        if (c.link == Main())
            m_box.MakeDirectory("root/opt");
        fs::create_symlink(c.target, c.link);
        const std::string listedBefore = Listing(Path("listed"));
        const std::set<std::string> before = Sandbox();

        const Ending ending = InstallOrLeave();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 2) << ReadFile(Path("log"));
        EXPECT_EQ(Box(), "The folder \"" + Path("listed")
                             + "\" cannot be used: other users may write into it. "
                             + kChooseAnother)
            << ReadFile(Path("log"));
        EXPECT_FALSE(Reached("page processing")) << ReadFile(Path("log"));
        EXPECT_TRUE(Listing(Path("listed")) == listedBefore) << "where the link leads changed";
        EXPECT_EQ(Sandbox(), before) << "nothing is installed anywhere";
    }
}

// A record of an installation by root that someone else could have written, edited to name a
// file of root's outside the product as the product's: no run of root's removes anything through
// it. The uninstaller and the update manager say the record is damaged (status 3).
TEST_F(YSecondUser, ARecordOthersMayWriteRemovesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;  // leaves the edited record in place
        const char* cause;
    };
    const std::string secret = Path("secret/Presets/quillmere.presets.xml");
    const std::string state = Main("setup.state");
    // The record naming the folder of root's secret in place of the shared data folder.
    const auto edited = [this] {
        std::string record = ReadFile(Main("setup.state"));
        const std::string from = Root("var/lib/Quillmere Notes");
        for (size_t at; (at = record.find(from)) != std::string::npos;)
            record.replace(at, from.size(), Path("secret"));
        return record;
    };
    // Written by the other user over the file at path, or as a new file of theirs at its name.
    const auto writeAsOther = [](const std::string& path, const std::string& bytes, bool fresh) {
        return AsOtherUser([&] {
            if (fresh && unlink(path.c_str()) != 0)
                return false;
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
            return fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())
                   && close(fd) == 0;
        });
    };
    const Case cases[] = {
        {"root's record made writable by all",
         [&] {
             ASSERT_EQ(chmod(state.c_str(), 0666), 0);
             ASSERT_TRUE(writeAsOther(state, edited(), false));
         },
         "The file \"{state}\" cannot be used: other users may write into it."},
        {"the program folder and its record another user's",
         [&] {
             ASSERT_EQ(chown(Main().c_str(), kOtherUser, kOtherUser), 0);
             ASSERT_TRUE(writeAsOther(state, edited(), true));
         },
         "The folder \"{main}\" cannot be used: it belongs to another user."},
        {"a record of another user's in root's program folder open to all",
         [&] {
             ASSERT_EQ(chmod(Main().c_str(), 0777), 0);
             ASSERT_TRUE(writeAsOther(state, edited(), true));
         },
         "The file \"{state}\" cannot be used: it belongs to another user."},
    };
    const auto fill = [&](std::string text) {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{state}", state},
                                          {"{main}", Main()}})
            if (const size_t at = text.find(mark); at != std::string::npos)
                text.replace(at, mark.size(), value);
        return text;
    };
    m_box.MakeDirectory("root");
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    fs::rename(Path("root"), Path("installed"));
    for (const Case& c : cases)
        for (const char* mode : {"the uninstaller", "the update manager"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + mode);
            fs::remove_all(Path("root"));
            fs::copy(Path("installed"), Path("root"), fs::copy_options::recursive);
            fs::remove_all(Path("secret"));
            m_box.WriteFile("secret/Presets/quillmere.presets.xml", "root's own presets\n");
            m_box.WriteFile("secret/Plugins/quillmere.plugin", "root's own plug-in\n");
            ASSERT_EQ(chmod(Path("secret").c_str(), 0700), 0);
            c.prepare();
            const std::string secretBefore = Listing(Path("secret"));
            const std::set<std::string> before = Sandbox();

            const Ending ending =
                std::string(mode) == "the uninstaller" ? Uninstall() : UpdateManager();
            ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
            EXPECT_EQ(ending.status, 3) << ReadFile(Path("log"));
            EXPECT_EQ(Box(), "The installation's record \"setup.state\" is damaged. Please install "
                             "the software again.\\n" + fill(c.cause))
                << ReadFile(Path("log"));
            EXPECT_TRUE(Listing(Path("secret")) == secretBefore) << "root's files changed";
            EXPECT_EQ(Sandbox(), before) << "nothing of the product is removed";
        }
}

// What is root's own, the shared sticky folder on the way (the program folder made in it, and a
// whole system below one) and a user's own folders, with the user installing, still install and
// uninstall, leaving nothing.
TEST_F(YSecondUser, OwnFoldersAndSharedStickyFoldersStillInstallAndUninstall)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool asUser;
    };
    const Case cases[] = {
        {"root's own folders", [this] { MakeSystemFolders(); }, false},
        {"the program folder made in a shared sticky folder", [this] { SharedSystem(); }, false},
        {"a folder of root's already there in the shared sticky folder",
         [this] {
             SharedSystem();
             m_box.MakeDirectory("root/opt/Quillmere Notes");
         },
         false},
        {"the user's own system and home", [this] { MakeSystemFolders(); }, true},
    };
    const std::string log = Path("user/log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        fs::remove_all(Path("home"));
        fs::remove_all(Path("user"));
        c.prepare();
        m_box.MakeDirectory("user");
        if (c.asUser) {
            for (const std::string& folder : {Path("user"), Path("root"), Path("home")}) {
                ASSERT_EQ(lchown(folder.c_str(), kOtherUser, kOtherUser), 0);
                for (const auto& entry : fs::recursive_directory_iterator(folder))
                    ASSERT_EQ(lchown(entry.path().c_str(), kOtherUser, kOtherUser), 0);
            }
        }
        const std::set<std::string> before = Sandbox();
        const auto run = [&](const std::string& program, Script script) {
            return RunAs(c.asUser, program, {}, std::move(script), log);
        };
        m_server.SetIndex("<updates/>");
        Script install;
        install.act = &AcceptDefaults;
        Ending ending = run(Path("build/quillmere-setup"), std::move(install));
        ASSERT_FALSE(ending.killed) << ReadFile(log);
        ASSERT_EQ(ending.status, 0) << ReadFile(log) << ReadFile(log + ".err");
        ASSERT_TRUE(fs::exists(Main("setup.exe")));
        struct stat installed {};
        ASSERT_EQ(stat(Main("setup.state").c_str(), &installed), 0);
        EXPECT_EQ(installed.st_uid, c.asUser ? kOtherUser : 0u);

        ending = run(Main("setup.exe"), Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(ending.killed) << ReadFile(log);
        EXPECT_EQ(ending.status, 0) << ReadFile(log);
        EXPECT_NE(ReadFile(log).find("box Uninstallation has been completed."), std::string::npos)
            << ReadFile(log);
        EXPECT_EQ(Sandbox(), before) << "nothing of the product is left";
    }
}

// The product's own folders as an earlier build under umask 000 left them, open to all: a run of
// root's over them narrows them and goes on (a reinstallation, an uninstallation), while the
// record in the program folder is still root's alone.
TEST_F(YSecondUser, TheProductsOwnFoldersAnEarlierBuildLeftOpenAreNarrowed)
{
    MakeSystemFolders();
    const std::set<std::string> before = Sandbox();
    const std::vector<std::string> own = {Main(), Main("docs"), Root("var/lib/Quillmere Notes"),
                                          Root("var/lib/Quillmere Notes/Presets"),
                                          Root("usr/share/applications/Quillmere Notes")};
    const auto open = [&] {
        for (const std::string& folder : own)
            ASSERT_EQ(chmod(folder.c_str(), 0777), 0) << folder;
    };
    const auto narrowed = [&] {
        for (const std::string& folder : own) {
            struct stat info {};
            ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
            EXPECT_EQ(info.st_mode & 07777, 0755u) << folder;
        }
    };
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    open();
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    narrowed();
    open();
    const Ending ending = Uninstall();
    EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
    EXPECT_EQ(Box(), "Uninstallation has been completed.");
    EXPECT_EQ(Sandbox(), before) << "nothing of the product is left";
}

// The registry's store as an earlier build could leave it, its folders open to all, where the other
// user put a file at the product's lock name: every run of root's refuses, naming that file, and
// the store's folders are no longer theirs to write. A folder of the store that is the other
// user's refuses the run, named, and so does a folder of theirs in the product's key, which the
// uninstallation does not remove. Once those are gone, the product uninstalls.
TEST_F(YSecondUser, TheRegistryStoreIsNotLeftToAnotherUser)
{
    m_box.MakeDirectory("root");
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    const std::string store = Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE");
    const std::string list = store + "/software/microsoft/windows/currentversion/uninstall";
    const std::string lock = list + "/.quillmerenotes.lock";
    std::vector<std::string> storeFolders;
    for (std::string folder = list; folder.size() >= Root("var/lib/ysetup").size();
         folder = fs::path(folder).parent_path().string())
        storeFolders.push_back(folder);
    for (const std::string& folder : storeFolders)
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_TRUE(AsOtherUser([&] {
        const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && close(fd) == 0;
    }));

    const Ending refused = Uninstall();
    ASSERT_FALSE(refused.killed) << ReadFile(Path("log"));
    EXPECT_EQ(refused.status, 1) << ReadFile(Path("log"));
    EXPECT_EQ(Box(), "Cannot create registry key QuillmereNotes. The file \"" + lock
                         + "\" is in the way: it is not this program's own. Please remove it and "
                           "try again.");
    for (const std::string& folder : storeFolders) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0755u) << folder << " is narrowed";
    }
    EXPECT_FALSE(AsOtherUser([&] {
        const int fd = open((list + "/theirs").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0;
    })) << "the other user can no longer write into the store";

    // A folder of the store that is theirs is named.
    ASSERT_EQ(unlink(lock.c_str()), 0);
    const std::string microsoft = store + "/software/microsoft";
    ASSERT_EQ(chown(microsoft.c_str(), kOtherUser, kOtherUser), 0);
    const Ending theirs = Uninstall();
    EXPECT_EQ(theirs.status, 1) << ReadFile(Path("log"));
    EXPECT_EQ(Box(), "The folder \"" + microsoft
                         + "\" cannot be used: it belongs to another user. Nothing has been "
                           "removed.");
    EXPECT_TRUE(fs::exists(Main("setup.state"))) << "nothing is removed";

    ASSERT_EQ(chown(microsoft.c_str(), 0, 0), 0);
    // A folder of theirs in the product's key, its folder left open too: the key stays with their
    // folder, which is named with what to do.
    const std::string key = list + "/QuillmereNotes";
    const std::string folder = key + "/theirs";
    ASSERT_EQ(chmod(key.c_str(), 0777), 0);
    ASSERT_TRUE(AsOtherUser([&] {
        const int fd = mkdir(folder.c_str(), 0755) == 0
                           ? open((folder + "/file").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)
                           : -1;
        return fd >= 0 && close(fd) == 0;
    }));
    const Ending inTheWay = Uninstall();
    EXPECT_EQ(inTheWay.status, 1) << ReadFile(Path("log"));
    EXPECT_EQ(Box(), "Cannot delete registry key QuillmereNotes. The folder \"" + folder
                         + "\" cannot be used: it belongs to another user. Please remove it and "
                           "try again.");
    EXPECT_TRUE(fs::exists(folder + "/file")) << "their folder is not removed";

    fs::remove_all(folder);
    const Ending ending = Uninstall();
    EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
    EXPECT_EQ(Box(), "Uninstallation has been completed.");
    EXPECT_FALSE(fs::exists(Main()));
    EXPECT_FALSE(fs::exists(key));
}

// The registry's store as an earlier build left it open to all, where the other user put an entry
// of theirs at the product's key name (a folder, a link, a file), or at its values file (a pipe, a
// link, a second name of their file): root's installation is refused, naming what is in the way,
// and once root has removed it the installation goes through.
TEST_F(YSecondUser, AnotherUsersEntryInTheStoreIsNamedInTheRefusal)
{
    m_box.MakeDirectory("root");
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    fs::rename(Path("root"), Path("installed"));
    const std::string list = Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                                  "windows/currentversion/uninstall");
    const std::string key = list + "/QuillmereNotes";
    const std::string values = key + "/.values";
    const std::string theirs = Path("theirs/values");
    struct Case {
        const char* what;
        std::string at;
        std::function<bool()> plant;  // as the other user
        std::string refusal;
    };
    const std::string inTheWay = "\" is in the way: it is not this program's own. Please remove it "
                                 "and try again.";
    const Case cases[] = {
        {"their folder at the key's name", key, [&] { return mkdir(key.c_str(), 0755) == 0; },
         "Cannot set registry value DisplayName. The folder \"" + key
             + "\" cannot be used: it belongs to another user. Please remove it and try again."},
        {"their link at the key's name", key,
         [&] { return symlink(Path("theirs").c_str(), key.c_str()) == 0; },
         "Cannot create registry key QuillmereNotes. The file \"" + key + inTheWay},
        {"their file at the key's name", key,
         [&] {
             const int fd = open(key.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
             return fd >= 0 && close(fd) == 0;
         },
         "Cannot create registry key QuillmereNotes. The file \"" + key + inTheWay},
        {"a pipe at the values file", values, [&] { return mkfifo(values.c_str(), 0644) == 0; },
         "Cannot set registry value DisplayName. The file \"" + values + inTheWay},
        {"a link at the values file", values,
         [&] { return symlink(theirs.c_str(), values.c_str()) == 0; },
         "Cannot set registry value DisplayName. The file \"" + values + inTheWay},
        {"a second name of their file at the values file", values,
         [&] { return link(theirs.c_str(), values.c_str()) == 0; },
         "Cannot set registry value DisplayName. The file \"" + values + inTheWay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        fs::copy(Path("installed"), Path("root"), fs::copy_options::recursive);
        fs::remove_all(Path("theirs"));
        m_box.WriteFile("theirs/values", "REG_SZ\tDisplayName\ttheirs\n");
        ASSERT_EQ(chown(Path("theirs").c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        // Open to all, as an earlier build under umask 000 left the store.
        for (std::string folder = c.at == key ? list : key;
             folder.size() >= Root("var/lib/ysetup").size();
             folder = fs::path(folder).parent_path().string())
            ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        if (c.at == key)
            fs::remove_all(key);
        else
            fs::remove(values);
        ASSERT_TRUE(AsOtherUser(c.plant));

        const Ending refused = InstallOrFail();
        ASSERT_FALSE(refused.killed) << ReadFile(Path("log"));
        EXPECT_EQ(refused.status, 1) << ReadFile(Path("log"));
        EXPECT_EQ(Box(), c.refusal) << ReadFile(Path("log"));
        EXPECT_EQ(ReadFile(theirs), "REG_SZ\tDisplayName\ttheirs\n");

        // Removed as the text says, the installation goes through.
        fs::remove_all(c.at);
        const Ending ending = InstallOrFail();
        EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
    }
}

// A user who may not change the list of installed programs (nobody, at root's installation):
// the uninstaller tells them so before anything is removed, as the installer does, with its status
// line and bar as they were (status 1); the installer's folder page tells them what to do about
// the machine's program folder they cannot make, and the page stays.
TEST_F(YSecondUser, AUserWithoutTheRightsIsToldWhatToDo)
{
    MakeSystemFolders();
    ASSERT_EQ(InstallOrFail().status, 0) << ReadFile(Path("log"));
    const std::set<std::string> installed = Sandbox();
    // The uninstaller's status line and bar when its box comes up.
    Script uninstall = Pressing("uninstaller", "Uninstall");
    uninstall.answer = [](const std::string&) {
        for (YControl* window : YGetWindows()->GetWindowList())
            if (auto* uninstaller = dynamic_cast<YUninstallWindow*>(window))
                g_driver->Note("status " + Driver::TextOf(uninstaller->GetInfo()) + ", bar "
                               + std::to_string(uninstaller->GetProgressBar()->GetValue()));
        return std::string("Button0");
    };
    const std::string log = Path("user/log");
    m_box.MakeDirectory("user");
    Ending ending = RunAs(true, Main("setup.exe"), {}, std::move(uninstall), log);
    ASSERT_FALSE(ending.killed) << ReadFile(log);
    EXPECT_EQ(ending.status, 1) << ReadFile(log);
    EXPECT_EQ(Lines(ReadFile(log)),
              (std::vector<std::string>{
                  "window uninstaller",
                  "box The list of installed programs cannot be changed; nothing has been removed. "
                  "Please start the uninstallation as a user who may install software. Permission "
                  "denied.",
                  "status Preparing..., bar 0.000000"}));
    EXPECT_EQ(Sandbox(), installed) << "nothing is removed";

    // The installer as that user, with every default: told at the folder page, which stays; Exit.
    fs::remove_all(Path("root"));
    MakeSystemFolders();
    Script install;
    const auto told = std::make_shared<bool>(false);
    install.act = [told](Driver& driver, YControl& window) {
        auto* wizard = dynamic_cast<YSetupWindow*>(&window);
        const std::string page =
            wizard && wizard->GetCurrentPage() ? Utf8(wizard->GetCurrentPage()->GetName()) : "";
        if (page == "directories" && *told)
            driver.Press(window, "Exit", page);
        else if (page == "onabort")
            driver.Press(window, "Exit", page);
        else
            AcceptDefaults(driver, window);
    };
    install.answer = [told](const std::string& text) {
        *told = *told || text.rfind("Could not create path", 0) == 0;
        return std::string("Button0");
    };
    ending = RunAs(true, Path("build/quillmere-setup"), {}, std::move(install), log);
    ASSERT_FALSE(ending.killed) << ReadFile(log);
    EXPECT_EQ(ending.status, 2) << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("box Could not create path \"" + Main()
                                 + "\". Permission denied. Please choose a folder of your own, or "
                                   "start the installation as a user who may install software."),
              std::string::npos)
        << ReadFile(log);
}

} // namespace
} // namespace e2e
