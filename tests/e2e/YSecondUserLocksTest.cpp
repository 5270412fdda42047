// Root's runs beside a second user of the machine (nobody, uid 65534) who holds an exclusive
// flock on every file and folder of the registry's store and of the installed product they can
// open, the whole time, also on what an earlier build's killed runs left (the product's lock file
// beside the keys, open to others to read, and a key moved aside to be deleted): no install,
// update or uninstall of root's waits for them. A real second run of root's holding the product's
// lock is waited for, saying so, and the wait can be cancelled in every mode, changing nothing.
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YOtherUser.h"
#include "tests/support/YSyscallKillPoint.h"
#include "tests/support/YTestPython.h"

#include <sys/stat.h>

namespace e2e {
namespace {

constexpr uid_t kLockingUser = 65534;
constexpr const char* kWaiting = "Waiting for another installation of this software to end...";
constexpr const char* kUninstalled = "box Uninstallation has been completed.";
constexpr const char* kUpdated = "box Updates has been successfuly installed.";
constexpr const char* kList = "var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                              "windows/currentversion/uninstall";

bool ShowsText(YControl& control, const std::string& text)
{
    if (Driver::TextOf(&control).find(text) != std::string::npos)
        return true;
    for (YControl* child : control.GetChildren())
        if (ShowsText(*child, text))
            return true;
    return false;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class YSecondUserLocks : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the second user is played by root";
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        // The other user may look into the sandbox, as into any folder of the machine.
        ASSERT_EQ(chmod(Path().c_str(), 0755), 0);
        MakeSystemFolders();
    }
    void TearDown() override
    {
        if (m_holder > 0) {
            kill(m_holder, SIGKILL);
            waitpid(m_holder, nullptr, 0);
        }
    }

    // Starts the other user taking every lock they can below the system and the home folder, and
    // again on whatever appears there; returns the paths held once their first look is done.
    std::vector<std::string> HoldEveryLock()
    {
        m_box.WriteFile("holder/holder.py", ReadFile(Y_TEST_SOURCE_DIR "/tests/support/ylock_holder.py"));
        EXPECT_EQ(chmod(Path("holder").c_str(), 0777), 0);
        const std::string listing = Path("holder/held");
        std::vector<std::string> args = {YTestPython(), Path("holder/holder.py"), listing, Root(""),
                                         Path("home")};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        m_holder = fork();
        if (m_holder == 0) {
            if (YBecomeUser(kLockingUser))
                execv(argv[0], argv.data());
            _exit(127);
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(listing) && std::chrono::steady_clock::now() < limit
               && waitpid(m_holder, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Lines(ReadFile(listing));
    }

    // The run of script, noting "waiting" in the log while a window of it says that it waits for
    // another run of the product.
    Ending Watched(const std::string& program, const std::vector<std::string>& arguments,
                   Script script)
    {
        script.act = [act = script.act, told = std::make_shared<bool>(false)](Driver& driver,
                                                                               YControl& window) {
            if (!*told && ShowsText(window, kWaiting)) {
                *told = true;
                driver.Note("waiting");
            }
            if (act)
                act(driver, window);
        };
        fs::remove(Path("log"));
        return RunEntry(program, arguments, std::move(script), Path("log"), 60);
    }
    Ending WatchedInstall()
    {
        Script script;
        script.act = &AcceptDefaults;
        return Watched(Path("build/quillmere-setup"), {}, std::move(script));
    }
    Ending WatchedUninstall()
    {
        return Watched(Main("setup.exe"), {}, Pressing("uninstaller", "Uninstall"));
    }
    Ending WatchedUpdate(const std::vector<std::string>& arguments, const std::string& program)
    {
        return Watched(program, arguments, Pressing("updateinstaller", "Process"));
    }
    bool Logged(const std::string& line) const { return Contains(Log(), line); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        for (const std::string& line : Log())
            if (line.rfind("box ", 0) == 0)
                boxes.push_back(line.substr(4));
        return boxes;
    }

    // An update of the demo product, offered by the server and also as a package run from the
    // disk ("package/quillmere-update"): it replaces the list of changes.
    void BuildUpdate()
    {
        m_box.WriteFile("package/install.xml",
                        "<install name=\"Quillmere Notes\" installationname=\"QuillmereNotes\">"
                        "<updateinformation name=\"Quillmere 1.1\" time=\"2027-02-01 10:00:00\">"
                        "Search.</updateinformation><files name=\"Notebook\" path=\"program\">"
                        "<dir name=\"docs\" op=\"update\"><file name=\"changes.txt\" op=\"update\"/>"
                        "</dir></files></install>");
        m_box.WriteFile("package/files/program/docs/changes.txt", "1.1  notes can be searched\n");
        Pack("package", "update.dat", "quillmere-update");
        const std::string size = std::to_string(fs::file_size(Path("package/update.dat")));
        m_server.SetUpdate("Quillmere 1.1", Path("package/update.dat"));
        m_server.SetIndex("<updates><update name=\"Quillmere 1.1\" size=\"" + size
                          + "\" time=\"2027-02-01 10:00:00\" filename=\"Quillmere 1.1.dat\">"
                            "Search.</update></updates>");
    }

    pid_t m_holder = -1;
};

// The other user holds every lock they can take, and takes the new ones as they appear, all
// through an uninstallation, an installation, an update and another uninstallation of root's:
// none of them waits, each ends as it does alone, and nothing of the product is left.
TEST_F(YSecondUserLocks, LocksAnotherUserHoldsHoldUpNoRunOfRoots)
{
    const std::set<std::string> before = Sandbox();
    ASSERT_EQ(WatchedInstall().status, 0) << ReadFile(Path("log"));
    BuildUpdate();
    // What killed runs of an earlier build left.
    const std::string list = Root(kList);
    m_box.WriteFile(std::string("root/") + kList + "/.quillmerenotes.lock", "");
    ASSERT_EQ(chmod((list + "/.quillmerenotes.lock").c_str(), 0644), 0);
    m_box.WriteFile(std::string("root/") + kList + "/.deleted.4242.0/.values",
                    "REG_SZ\tDisplayName\tgone\n");

    const std::vector<std::string> held = HoldEveryLock();
    for (const std::string& path :
         {list, list + "/QuillmereNotes", list + "/QuillmereNotes/.values",
          list + "/.quillmerenotes.lock", list + "/.deleted.4242.0", Main(), Main("docs")})
        EXPECT_TRUE(Contains(held, path)) << path << " is not held by the other user";

    struct Step {
        const char* what;
        std::function<Ending()> run;
        const char* shown;  // a line the log must hold, or null
    };
    const Step steps[] = {
        {"the uninstallation", [this] { return WatchedUninstall(); }, kUninstalled},
        {"the installation", [this] { return WatchedInstall(); }, nullptr},
        {"the update", [this] { return WatchedUpdate({"update"}, Main("setup.exe")); }, kUpdated},
        {"the uninstallation after it", [this] { return WatchedUninstall(); }, kUninstalled},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Ending ending = step.run();
        ASSERT_FALSE(ending.killed) << "held up: " << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
        EXPECT_FALSE(Logged("waiting")) << ReadFile(Path("log"));
        if (step.shown) {
            EXPECT_TRUE(Logged(step.shown)) << ReadFile(Path("log"));
        }
        std::printf("%s beside the other user's locks: %.1f s\n", step.what, ending.seconds);
    }
    EXPECT_GT(Lines(ReadFile(Path("holder/held"))).size(), held.size())
        << "the other user took the locks of what the runs made too";
    // Only the earlier build's lock file stays while they hold it (a run of that build might be
    // writing it): once they let go, the next run's start takes its note over and removes it.
    std::set<std::string> left = before;
    left.insert(std::string("root/") + kList + "/.quillmerenotes.lock");
    for (std::string folder = kList; folder.find('/') != std::string::npos;
         folder = fs::path(folder).parent_path().string())
        left.insert("root/" + folder + "/");
    EXPECT_EQ(Sandbox(), left) << "nothing of the product is left";
    kill(m_holder, SIGKILL);
    waitpid(m_holder, nullptr, 0);
    m_holder = -1;
    Script leave;
    leave.act = [](Driver& driver, YControl& window) {
        if (dynamic_cast<YSetupWindow*>(&window))
            driver.Press(window, "Exit", "leave");
    };
    EXPECT_EQ(Watched(Path("build/quillmere-setup"), {}, std::move(leave)).status, 2)
        << ReadFile(Path("log"));
    EXPECT_EQ(Sandbox(), before) << "nothing of the product is left";
}

// A run of root's holds the product's lock (an uninstallation held just before it removes its
// first file): an installation, an uninstallation, the update manager and an update package
// started meanwhile each say that they wait for it, and each is cancelled: status 2, nothing
// changed. Let go on, the held run uninstalls the product whole.
TEST_F(YSecondUserLocks, ARealSecondRunIsWaitedForAndEachWaitCanBeCancelled)
{
    if (!YSyscallKillPointUnsupported().empty())
        GTEST_SKIP() << YSyscallKillPointUnsupported();
    const std::set<std::string> before = Sandbox();
    ASSERT_EQ(WatchedInstall().status, 0) << ReadFile(Path("log"));
    BuildUpdate();

    const std::string heldFile = Path("held"), release = Path("release");
    Script held = Pressing("uninstaller", "Uninstall");
    held.beforeEntry = [heldFile, release] {
        return YKillAtSyscall([heldFile, release, done = false](const YSyscallKillCall& call) mutable {
            if (done || call.kind != YSyscallKillCall::Remove || call.name != "changes.txt")
                return false;
            done = true;
            std::ofstream{heldFile};
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!fs::exists(release) && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return false;
        });
    };
    const pid_t first = StartEntry(Main("setup.exe"), {}, std::move(held), Path("held-log"));
    ASSERT_GT(first, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(heldFile) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(heldFile)) << ReadFile(Path("held-log"));
    const std::set<std::string> whileHeld = Sandbox();

    // A person who presses button of the window named window once it says that it waits.
    const auto cancelling = [](Script script, const std::string& window, const std::string& button) {
        script.act = [act = script.act, window, button](Driver& driver, YControl& shown) {
            // Noted on the reading it acts on: the wait may begin between two readings.
            if (Utf8(shown.GetName()) == window && ShowsText(shown, kWaiting)) {
                driver.Note("waiting");
                driver.Press(shown, button, "cancel");
                return;
            }
            if (act)
                act(driver, shown);
        };
        return script;
    };
    Script install;
    install.act = [](Driver& driver, YControl& window) {
        auto* wizard = dynamic_cast<YSetupWindow*>(&window);
        if (wizard && wizard->GetCurrentPage()
            && Utf8(wizard->GetCurrentPage()->GetName()) == "onabort") {
            driver.Press(window, "Exit", "onabort");
            return;
        }
        AcceptDefaults(driver, window);
    };
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        Script script;
        std::vector<std::string> boxes;  // every box the run shows, in order
    };
    const std::string stopped = "The installation has been stopped: 0 of 1 items have been installed.";
    const std::string terminate = "Are you sure you want to terminate the installation?";
    const Case cases[] = {
        {"the installer", Path("build/quillmere-setup"), {},
         cancelling(install, "YSetupWindow", "Exit"),
         {"Are you sure you want to exit the installation."}},
        {"the uninstaller", Main("setup.exe"), {},
         cancelling(Pressing("uninstaller", "Uninstall"), "uninstaller", "Cancel"), {}},
        {"the update manager", Main("setup.exe"), {"update"},
         cancelling(Pressing("updateinstaller", "Process"), "updateinstaller", "Exit"),
         {terminate, stopped}},
        {"an update package", Path("package/quillmere-update"), {},
         cancelling(Pressing("updateinstaller", "Process"), "updateinstaller", "Exit"),
         {terminate, stopped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ending ending = Watched(c.program, c.arguments, c.script);
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log")) << Err();
        EXPECT_EQ(ending.status, 2) << ReadFile(Path("log"));
        EXPECT_TRUE(Logged("waiting")) << ReadFile(Path("log"));
        EXPECT_EQ(Boxes(), c.boxes) << ReadFile(Path("log"));
        EXPECT_EQ(Sandbox(), whileHeld) << "the cancelled run changed something";
    }

    m_box.WriteFile("release", "");
    const Ending ending = Reap(first, 60);
    ASSERT_FALSE(ending.killed) << ReadFile(Path("held-log"));
    EXPECT_EQ(ending.status, 0) << ReadFile(Path("held-log"));
    EXPECT_TRUE(Contains(Lines(ReadFile(Path("held-log"))), kUninstalled))
        << ReadFile(Path("held-log"));
    EXPECT_EQ(Sandbox(), before) << "nothing of the product is left";
}

} // namespace
} // namespace e2e
