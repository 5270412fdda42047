// The whole program when an installation, an update or an uninstallation goes wrong: a run
// killed at any step, a payload damaged inside, a disk that fills up, two runs of one product at
// once, a user without the rights, and the exit status of each way a run can end. Each leaves
// either nothing or what the uninstaller (after a kill: the next run of the product) removes to
// the last folder and lock file, and removes no file or folder that was not the product's.
#include "app/YFileProcessor.h"
#include "app/YReplacingFile.h"
#include "app/YSetupDefinition.h"
#include "app/YRegistryKey.h"
#include "io/streams/YStdFileStream.h"
#include "platform/YPlatformRegistry.h"
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YSyscallKillPoint.h"
#include "tests/support/YTestNoise.h"

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace e2e {
namespace {

// A product of a few small files and one large one, a copy of them elsewhere, and a menu folder.
constexpr const char* kFailureDefinition = R"(<install name="Quillmere Notes" installationname="QuillmereNotes" time="2026-12-01 09:00:00">
    <directory id="main" name="Program folder" default="{programfiles}/Quillmere Notes"/>
    <directory id="shared" name="Shared data" default="{data}/Quillmere Notes"/>
    <files name="Notebook" destination="{main}" path="program">
        <file name="a.txt" op="create"/>
        <file name="big.bin" op="create"/>
        <dir name="docs" op="create">
            <file name="manual.txt" op="create"/>
            <file name="changes.txt" op="create"/>
        </dir>
        <file name="z.txt" op="create"/>
        <copy name="Plug-in" destination="{shared}/Plugins"/>
    </files>
    <shortcutdirectory name="Quillmere Notes">
        <shortcut name="Manual" destination="{main}/docs/manual.txt"/>
        <shortcut name="Uninstall Quillmere Notes" preset="uninstall"/>
    </shortcutdirectory>
</install>)";

constexpr const char* kFailureCorrupt = "The installer is corrupt, please download it again.";

// An update of that product: it replaces the list of changes, adds a file and a folder of samples
// (in the program folder and in the copy's), deletes a log file of the program's, and lists the
// files it keeps.
constexpr const char* kFailureUpdate = R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Quillmere 1.1" time="2027-02-01 10:00:00">Samples.</updateinformation>
    <files name="Notebook" path="program">
        <file name="a.txt" op="leave"/>
        <file name="big.bin" op="leave"/>
        <file name="{log}" op="delete"/>
        <dir name="docs" op="update">
            <file name="manual.txt" op="leave"/>
            <file name="changes.txt" op="update"/>
        </dir>
        <dir name="extras" op="create">
            <dir name="samples" op="create"><file name="sample.txt" op="create"/></dir>
        </dir>
        <file name="z.txt" op="leave"/>
        <file name="new.bin" op="create"/>
    </files>
</install>)";
constexpr const char* kFailureUpdatedChanges = "1.1  samples\n1.0  first release\n";

// The product's files below "program".
const std::pair<const char*, std::string>& FailureSource(size_t index)
{
    static const std::pair<const char*, std::string> sources[] = {
        {"a.txt", "first\n"},
        // Large enough that the run is caught writing it.
        {"big.bin", Noise(1 << 20, 11)},
        {"docs/manual.txt", "Write first, sort later.\n"},
        {"docs/changes.txt", "1.0  first release\n"},
        {"z.txt", "last\n"},
    };
    return sources[index];
}
constexpr size_t kFailureSources = 5;

class YInstallFailure : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < kFailureSources; ++i)
            m_box.WriteFile(std::string("product/program/") + FailureSource(i).first,
                            FailureSource(i).second);
        m_box.WriteFile("product/install.xml", kFailureDefinition);
        m_box.MakeDirectory("build");
        YPackBuild(Y(Path("product/install.xml")), Y(Path("product")), Y(Path("build/setup.dat")));
        YPackWriteSfx(Y(Executable()), Y(Path("build/setup.dat")), Y(Path("build/quillmere-setup")));
        fs::permissions(Path("build/quillmere-setup"), fs::perms(0755));
    }

    std::string Shared(const std::string& relative) const
    {
        return Root("var/lib/Quillmere Notes/Plugins/" + relative);
    }

    // Every file below the system root but the registry's, relative to it.
    std::set<std::string> Files() const
    {
        std::set<std::string> files;
        if (!fs::exists(Root("")))
            return files;
        for (const auto& entry : fs::recursive_directory_iterator(Root("")))
            if (!entry.is_directory()) {
                const std::string name = fs::relative(entry.path(), Root("")).string();
                if (name.rfind("var/lib/ysetup/", 0) != 0)
                    files.insert(name);
            }
        return files;
    }

    // A system root with the one folder every system has that a run goes into: the data folder,
    // where the registry store lives.
    void FreshRoot()
    {
        fs::remove_all(Root(""));
        m_box.MakeDirectory("root/var/lib");
    }
    static std::set<std::string> System() { return {"var/", "var/lib/"}; }

    // Every file and folder below the system root, the registry's included ('/' after a folder).
    std::set<std::string> Everything() const { return SandboxTree(Root("")); }

    bool EntryExists() const
    {
        YRegistryKey key;
        key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
        YPlatformRegistryHandle entry = nullptr;
        if (YPlatformRegistryOpenKey(key.GetHandle(), "QuillmereNotes", false, entry) != 0)
            return false;
        YPlatformRegistryCloseKey(entry);
        return true;
    }

    // No file of the product is short or wrong under its final name, in either place.
    void ExpectNoShortFile() const
    {
        for (size_t i = 0; i < kFailureSources; ++i) {
            const auto& [name, bytes] = FailureSource(i);
            for (const std::string& path : {Main(name), Shared(name)}) {
                if (fs::exists(path)) {
                    EXPECT_TRUE(ReadFile(path) == bytes) << path << " is not the product's file";
                }
            }
        }
    }

    // The uninstall entry never points at a folder without a record.
    void ExpectEntryHasARecord() const
    {
        if (EntryExists()) {
            EXPECT_TRUE(fs::exists(Main("setup.state")) && fs::exists(Main("setup.exe")));
        }
    }

    static Script Installing()
    {
        Script script;
        script.act = [](Driver& driver, YControl& window) {
            auto* wizard = dynamic_cast<YSetupWindow*>(&window);
            if (!wizard || !wizard->GetCurrentPage())
                return;
            const std::string page = Utf8(wizard->GetCurrentPage()->GetName());
            if (page == "processing")
                return;
            if (page == "onsuccess" || page == "onerror" || page == "onabort") {
                driver.Press(window, "Exit", page);
                return;
            }
            driver.Press(window, "Next", page);
        };
        return script;
    }

    Ending RunInstaller(Script script, const std::string& log = "log")
    {
        fs::remove(Path(log));
        return RunEntry(Path("build/quillmere-setup"), {}, std::move(script), Path(log), 60);
    }

    // The installed copy, as the uninstall entry starts it, with its button pressed.
    Ending RunUninstaller(Script script = Uninstalling())
    {
        return Entry(Main("setup.exe"), {}, std::move(script));
    }

    // After the uninstaller: the files that were there before, the uninstaller itself aside, no
    // temporaries, no entry.
    void ExpectUninstalledTo(const std::set<std::string>& before)
    {
        ASSERT_TRUE(fs::exists(Main("setup.state"))) << "no record to uninstall from";
        const Ending ending = RunUninstaller();
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 0) << ReadFile(Path("log"));
        std::set<std::string> after = Files();
        after.erase("opt/Quillmere Notes/setup.exe");
        EXPECT_EQ(after, before);
        EXPECT_FALSE(EntryExists());
    }

    std::string LogText() const { return ReadFile(Path("log")); }

    // After a kill, what the user does next: the uninstaller when the product has one, else the
    // installer again and then its uninstaller. Nothing is left then, not a lock file, not an empty
    // folder, and the uninstaller says that everything went.
    void ExpectTheNextRunsLeaveNothing(const std::set<std::string>& before = System())
    {
        if (!fs::exists(Main("setup.exe")) || !fs::exists(Main("setup.state"))) {
            EXPECT_FALSE(EntryExists()) << "an entry without an uninstaller";
            const Ending again = RunInstaller(Installing());
            ASSERT_FALSE(again.killed);
            EXPECT_EQ(again.status, 0) << LogText();
            ExpectNoShortFile();
        }
        const Ending ending = RunUninstaller();
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 0) << LogText();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                                   "box Uninstallation has been completed."}));
        EXPECT_EQ(Everything(), before);
    }

    // Two runs at once, with the logs "log1" and "log2"; both end by themselves, with 0. between
    // runs once the first has ended.
    void RunBothAtOnce(const std::string& first, Script one, const std::string& second, Script two,
                       const std::function<void()>& between = {})
    {
        const pid_t firstRun = StartEntry(first, {}, std::move(one), Path("log1"));
        const pid_t secondRun = StartEntry(second, {}, std::move(two), Path("log2"));
        ASSERT_GT(firstRun, 0);
        ASSERT_GT(secondRun, 0);
        const Ending firstEnd = Reap(firstRun, 60);
        if (between)
            between();
        const Ending secondEnd = Reap(secondRun, 60);
        ASSERT_FALSE(firstEnd.killed || secondEnd.killed);
        EXPECT_EQ(firstEnd.status, 0) << ReadFile(Path("log1"));
        EXPECT_EQ(secondEnd.status, 0) << ReadFile(Path("log2"));
    }

    // A run whose process is killed the moment it is about to make the call at chooses, before
    // the call is made.
    static Script KilledAt(Script script, std::function<bool(const YSyscallKillCall&)> at)
    {
        script.beforeEntry = [at] { return YKillAtSyscall(at); };
        return script;
    }
    // Whether a case killed at a call cannot run here; noted in skipped when so.
    static bool CannotKillAtACall(const Script& script, const char* point,
                                  std::vector<std::string>& skipped)
    {
        if (!script.beforeEntry || YSyscallKillPointUnsupported().empty())
            return false;
        skipped.push_back(point);
        return true;
    }
    // Ends a test whose table skipped the cases this system cannot run.
    static std::string Skipped(const std::vector<std::string>& skipped)
    {
        std::string text = "this system cannot stop a process at a call ("
                           + YSyscallKillPointUnsupported() + "); skipped:";
        for (const std::string& point : skipped)
            text += " \"" + point + "\"";
        return text;
    }
    // Why a run that was to be killed ended by itself.
    std::string NotKilled(const Ending& ending) const
    {
        if (ending.status == 124 || ending.status == kYKillPointRefused)
            return "this system cannot stop a process at a call";
        return "the run ended before the point: " + LogText() + Err();
    }
    static std::function<bool(const YSyscallKillCall&)> Renaming(const std::string& prefix)
    {
        return [prefix](const YSyscallKillCall& call) {
            return call.kind == YSyscallKillCall::Rename && call.name.rfind(prefix, 0) == 0;
        };
    }
    static std::function<bool(const YSyscallKillCall&)> Removing(YSyscallKillCall::Kind kind,
                                                                const std::string& name)
    {
        return [kind, name](const YSyscallKillCall& call) {
            return call.kind == kind && call.name == name;
        };
    }
    static Script Uninstalling() { return Pressing("uninstaller", "Uninstall"); }
    // The start of the names of the record's temporaries.
    static std::string StateTemporaries()
    {
        return YTemporaryPrefix(kYSetupStateFileName, kYSetupStateTemporaryMarker);
    }

    // Overwrites bytes of the installer in place (it is tens of megabytes): count bytes from
    // offset, each changed by change.
    void DamageInstaller(uint64_t offset, size_t count, const std::function<char(char)>& change)
    {
        std::fstream file(Path("build/quillmere-setup"), std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes(count, '\0');
        file.seekg(std::streamoff(offset));
        file.read(bytes.data(), std::streamsize(count));
        for (char& byte : bytes)
            byte = change(byte);
        file.seekp(std::streamoff(offset));
        file.write(bytes.data(), std::streamsize(count));
        ASSERT_TRUE(file.good());
    }

    // The program's log, which the update deletes: a name as long as a name may be, moved aside
    // under a temporary's name all the same.
    static std::string LongLogName() { return Longest('n', ".log"); }
    // A name of 255 bytes: letter repeated, then ending.
    static std::string Longest(char letter, const std::string& ending)
    {
        std::string name(255 - ending.size(), letter);
        return name.append(ending);
    }

    // The update as a package run from the disk ("package/quillmere-update"); with damaged, its
    // new file's stored bytes are changed.
    void BuildUpdate(bool damaged = false)
    {
        std::string definition = kFailureUpdate;
        definition.replace(definition.find("{log}"), 5, LongLogName());
        m_box.WriteFile("package/install.xml", definition);
        m_box.WriteFile("package/files/program/docs/changes.txt", kFailureUpdatedChanges);
        m_box.WriteFile("package/files/program/extras/samples/sample.txt", "a sample\n");
        m_box.WriteFile("package/files/program/new.bin", Noise(64 << 10, 13));
        const std::string payload = Path("package/update.dat");
        YPackBuild(Y(Path("package/install.xml")), Y(Path("package/files")), Y(payload));
        if (damaged)
            DamageLastEntry(payload);
        YPackWriteSfx(Y(Executable()), Y(payload), Y(Path("package/quillmere-update")));
        fs::permissions(Path("package/quillmere-update"), fs::perms(0755));
    }
    static Script Updating() { return Pressing("updateinstaller", "Process"); }
    Ending RunUpdate(Script script = Updating())
    {
        return Entry(Path("package/quillmere-update"), {}, std::move(script));
    }
    // The installed copy's update manager, which finds nothing on the tests' server.
    Ending RunUpdateManager()
    {
        m_server.SetIndex("<updates/>");
        return Entry(Main("setup.exe"), {"update"}, Script());
    }
    // The installer, left on its first page.
    static Script Leaving()
    {
        Script script;
        script.act = [](Driver& driver, YControl& window) {
            if (dynamic_cast<YSetupWindow*>(&window))
                driver.Press(window, "Exit", "exit");
        };
        return script;
    }
    // A run of the product after another one, named for the traces.
    struct Next {
        const char* what;
        std::function<Ending()> run;
    };
    // A run of each mode that starts and acts on nothing.
    std::vector<Next> IdleRuns()
    {
        return {
            {"the installer, left at once", [this] { return RunInstaller(Leaving()); }},
            {"the uninstaller, left without removing",
             [this] { return RunUninstaller(Pressing("uninstaller", "Cancel")); }},
            {"the update manager, with nothing offered", [this] { return RunUpdateManager(); }},
        };
    }
    // An installation whose record asks the tests' server for updates, kept in "installed", and
    // the update package.
    void InstallForUpdates()
    {
        FreshRoot();
        ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
        std::string state = ReadFile(Main("setup.state"));
        const size_t at = state.find("<install ");
        ASSERT_NE(at, std::string::npos);
        state.insert(at + 9, "updateaddress=\"" + m_server.Address() + "\" ");
        m_box.WriteFile("root/opt/Quillmere Notes/setup.state", state);
        fs::rename(Root(""), Path("installed"));
        BuildUpdate();
    }
    // The names below the system root of the installation's temporaries.
    std::set<std::string> Temporaries() const
    {
        std::set<std::string> found;
        for (const std::string& name : Everything())
            if (name.find(kYSetupTemporaryMarker) != std::string::npos)
                found.insert(name);
        return found;
    }

    // An installer ("build/quillmere-setup", as the fixture's) or an update package
    // ("package/quillmere-update") built from definition with the files below folder, each name
    // standing for its bytes.
    void BuildFrom(const std::string& folder, const std::string& definition,
                   const std::map<std::string, std::string>& files, bool package = false)
    {
        fs::remove_all(Path(folder));
        m_box.WriteFile(folder + "/install.xml", definition);
        for (const auto& [name, bytes] : files)
            m_box.WriteFile(folder + "/files/" + name, bytes);
        m_box.MakeDirectory(folder + "/files");
        m_box.MakeDirectory("build");
        m_box.MakeDirectory("package");
        const std::string payload = Path(folder + "/payload.dat");
        const std::string program = Path(package ? "package/quillmere-update" : "build/quillmere-setup");
        YPackBuild(Y(Path(folder + "/install.xml")), Y(Path(folder + "/files")), Y(payload));
        YPackWriteSfx(Y(Executable()), Y(payload), Y(program));
        fs::permissions(program, fs::perms(0755));
    }

    // The installation kept in "installed", put back as the system root.
    void RestoreInstalled()
    {
        fs::remove_all(Root(""));
        fs::copy(Path("installed"), Root(""), fs::copy_options::recursive);
    }

    // A run held, alive, the moment it is about to make the call at chooses, until the file
    // "release" exists; it writes the file "held" then.
    Script HeldAt(Script script, std::function<bool(const YSyscallKillCall&)> at) const
    {
        const std::string held = Path("held"), release = Path("release");
        script.beforeEntry = [at, held, release] {
            auto hold = [at, held, release, done = false](const YSyscallKillCall& call) mutable {
                if (done || !at(call))
                    return false;
                done = true;
                std::ofstream{held};
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!fs::exists(release) && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return false;
            };
            return YKillAtSyscall(hold);
        };
        return script;
    }
    // The run of script, which also writes the file "told" once a window of it says that it waits
    // for another run of the product, or its last box is up.
    Script Telling(Script script) const
    {
        const std::string told = Path("told");
        script.act = [act = script.act, told](Driver& driver, YControl& window) {
            if (Shows(window, "Waiting for another installation of this software to end..."))
                std::ofstream{told};
            act(driver, window);
        };
        script.answer = [answer = script.answer, told](const std::string& text) {
            std::ofstream{told};
            return answer(text);
        };
        return script;
    }
    static bool Shows(YControl& control, const std::string& text)
    {
        if (Driver::TextOf(&control).find(text) != std::string::npos)
            return true;
        for (YControl* child : control.GetChildren())
            if (Shows(*child, text))
                return true;
        return false;
    }
    // Waits for the file the run pid writes; false when the run ends first or not within a minute.
    bool AwaitFile(const std::string& name, pid_t pid) const
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(Path(name))) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The entry of program held at a call (script as HeldAt makes it) while next starts and ends:
    // the temporaries there were while it was held, those left once next ended, and how both runs
    // ended (the held one after it was let go on).
    struct BesideHeld {
        bool held = false;
        std::set<std::string> temporaries, left;
        Ending idle, run;
    };
    BesideHeld RunBesideHeld(const Next& next, const std::string& program,
                             const std::vector<std::string>& arguments, Script script,
                             const std::string& log)
    {
        for (const std::string& file : {std::string("held"), std::string("release"), log})
            fs::remove(Path(file));
        BesideHeld result;
        const pid_t held = StartEntry(program, arguments, std::move(script), Path(log));
        if (held <= 0)
            return result;
        result.held = AwaitFile("held", held);
        result.temporaries = Temporaries();
        result.idle = next.run();
        result.left = Temporaries();
        m_box.WriteFile("release", "");
        result.run = Reap(held, 60);
        return result;
    }

    // An installing run killed by a thread of its own the moment the condition holds.
    static Script KilledWhen(std::function<bool()> condition)
    {
        Script script = Installing();
        script.onFirstWindow = [condition](Driver&) {
            std::thread([condition] {
                for (;;) {
                    if (condition())
                        kill(getpid(), SIGKILL);
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }).detach();
        };
        return script;
    }
};

TEST_F(YInstallFailure, AKilledRunLeavesNoShortFileAndWhatItWroteCanBeRemoved)
{
    const std::string main = Main();
    const std::string registry = Root("var/lib/ysetup/registry");
    struct Case {
        const char* point;
        Script script;
        bool rerun;  // install again before the uninstaller runs
    };
    const Case cases[] = {
        // The first moments: nothing refers to what they made yet.
        {"while the installed copy is written", KilledAt(Installing(), Renaming(YSetupTemporaryPrefix("setup.exe"))),
         false},
        {"while the first record is written", KilledAt(Installing(), Renaming(StateTemporaries())),
         false},
        // Killed when seen from a thread, and at the latest before the next folder is made or
        // the large file's temporary renamed: a slow run must not go on to a folder made after
        // the point, where a kill between the folder's making and its note leaves it to nobody.
        {"just after the uninstall entry",
         KilledAt(KilledWhen([registry] {
                      std::error_code ignored;
                      for (auto it = fs::recursive_directory_iterator(registry, ignored);
                           it != fs::recursive_directory_iterator(); it.increment(ignored))
                          if (it->path().filename() == "QuillmereNotes")
                              return true;
                      return false;
                  }),
                  [entry = false](const YSyscallKillCall& call) mutable {
                      entry = entry
                              || (call.kind == YSyscallKillCall::Rename && call.newName == ".values");
                      return entry && call.kind == YSyscallKillCall::MakeFolder
                             && call.name == "Quillmere Notes";
                  }),
         false},
        // Or, missed, just after it.
        {"in the middle of the large file",
         KilledAt(KilledWhen([main] {
                      std::error_code ignored;
                      for (const auto& entry : fs::directory_iterator(main, ignored))
                          if (entry.path().filename().string().rfind(YSetupTemporaryPrefix("big.bin"), 0) == 0
                              && fs::file_size(entry.path(), ignored) > 0)
                              return true;
                      return false;
                  }),
                  Renaming(YSetupTemporaryPrefix("big.bin"))),
         false},
        {"after the first file, then installed again",
         KilledAt(KilledWhen([main] { return fs::exists(main + "/a.txt"); }),
                  Renaming(YSetupTemporaryPrefix("big.bin"))),
         true},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        if (CannotKillAtACall(c.script, c.point, skipped))
            continue;
        FreshRoot();
        const Ending ending = RunInstaller(c.script);
        if (!ending.killed) {
            ADD_FAILURE() << NotKilled(ending);
            continue;
        }
        ExpectNoShortFile();
        ExpectEntryHasARecord();
        if (c.rerun) {
            const Ending again = RunInstaller(Installing());
            ASSERT_FALSE(again.killed);
            EXPECT_EQ(again.status, 0) << LogText();
            ExpectNoShortFile();
            for (size_t i = 0; i < kFailureSources; ++i)
                EXPECT_TRUE(fs::exists(Main(FailureSource(i).first)));
            for (const std::string& name : Everything())
                EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << name;
        }
        ExpectTheNextRunsLeaveNothing();
    }
    if (!skipped.empty())
        GTEST_SKIP() << Skipped(skipped);
}

// The uninstaller killed at each of its steps: what it leaves is a working uninstaller, or what
// the next run of the product removes.
TEST_F(YInstallFailure, AKilledUninstallationIsFinishedByTheNextRun)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    fs::rename(Root(""), Path("installed"));
    struct Case {
        const char* point;
        std::function<bool(const YSyscallKillCall&)> at;
    };
    const Case cases[] = {
        {"while the files are deleted", Removing(YSyscallKillCall::Remove, "big.bin")},
        {"with the entry gone", Removing(YSyscallKillCall::Remove, "setup.exe")},
        {"between the installed copy and the record",
         Removing(YSyscallKillCall::Remove, "setup.state")},
        {"while the folders are removed", Removing(YSyscallKillCall::RemoveFolder, "docs")},
        {"giving the lock back", Removing(YSyscallKillCall::Remove, "quillmerenotes.lock")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        fs::remove_all(Root(""));
        fs::copy(Path("installed"), Root(""), fs::copy_options::recursive);
        const Ending ending = RunUninstaller(KilledAt(Uninstalling(), c.at));
        if (!ending.killed) {
            ADD_FAILURE() << NotKilled(ending);
            continue;
        }
        ExpectEntryHasARecord();
        ExpectTheNextRunsLeaveNothing();
    }
}

TEST_F(YInstallFailure, ADamagedPayloadStopsTheRunWithCorruptAndLeavesItRemovable)
{
    // A byte inside the large file's stored data: the index still reads, the entry does not.
    const uint64_t payload = fs::file_size(Path("build/setup.dat"));
    const uint64_t start = fs::file_size(Path("build/quillmere-setup")) - 16 - payload;
    DamageInstaller(start + payload / 2, 1, [](char byte) { return char(byte ^ 0x55); });

    const Ending ending = RunInstaller(Installing());
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 3);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u) << LogText();
    EXPECT_EQ(log[1].rfind(std::string("box ") + kFailureCorrupt, 0), 0u) << log[1];
    ExpectNoShortFile();
    ExpectEntryHasARecord();
    ExpectUninstalledTo({});
}

TEST_F(YInstallFailure, ExitStatusSaysHowTheRunEnded)
{
    Script pressingExit;
    pressingExit.act = [](Driver& driver, YControl& window) {
        if (dynamic_cast<YSetupWindow*>(&window))
            driver.Press(window, "Exit", "exit");
    };
    struct Case {
        const char* how;
        std::function<void()> prepare;
        Script script;
        int status;
    };
    // The damaged payload last: the installer is changed for good.
    const Case cases[] = {
        {"installed", [] {}, Installing(), 0},
        {"the installation failed",
         [this] { m_box.WriteFile("root/opt/Quillmere Notes/docs", "mine"); }, Installing(), 1},
        // The question is answered Yes.
        {"aborted by the user", [] {}, pressingExit, 2},
        // The trailer names a payload whose index is gone.
        {"a payload that does not open",
         [this] {
             DamageInstaller(fs::file_size(Path("build/quillmere-setup")) - 80, 64,
                             [](char) { return 'x'; });
         },
         Installing(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove_all(Root(""));
        m_box.MakeDirectory("root");
        c.prepare();
        const Ending ending = RunInstaller(c.script);
        ASSERT_FALSE(ending.killed) << LogText();
        EXPECT_EQ(ending.status, c.status) << LogText();
    }
}

TEST_F(YInstallFailure, AUserWithoutRightsIsToldBeforeAnythingIsInstalled)
{
    Script script = Installing();
    script.onFirstWindow = [](Driver&) { YPlatformRegistryDenyWrites(true); };
    const Ending ending = RunInstaller(std::move(script));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 1);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u) << LogText();
    EXPECT_EQ(log[1], "box The list of installed programs cannot be changed; nothing has been "
                      "installed. Please start the installation as a user who may install "
                      "software. Permission denied.");
    // Not a folder either.
    EXPECT_EQ(Everything(), std::set<std::string>{});
}

TEST_F(YInstallFailure, TwoInstallersOfOneProductAtOnceBothSucceed)
{
    FreshRoot();
    RunBothAtOnce(Path("build/quillmere-setup"), Installing(), Path("build/quillmere-setup"),
                  Installing());
    ExpectNoShortFile();
    for (size_t i = 0; i < kFailureSources; ++i)
        EXPECT_TRUE(fs::exists(Main(FailureSource(i).first)) && fs::exists(Shared(FailureSource(i).first)));
    for (const std::string& file : Files())
        EXPECT_EQ(file.find(".ysetup-partial-"), std::string::npos) << file;
    EXPECT_TRUE(fs::exists(Main("setup.state")));
    ExpectUninstalledTo({});
}

// An installation and an uninstallation of one product at once: whichever takes the product's
// lock first ends before the other goes on, so the product is then installed soundly, or gone.
TEST_F(YInstallFailure, AnInstallationAndAnUninstallationAtOnceLeaveOneSoundInstallationOrNone)
{
    const std::string lock = Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                                  "windows/currentversion/uninstall/.locks/quillmerenotes.lock");
    const std::string installed = Path("installer-ended");
    struct Case {
        const char* what;
        bool whileInstalling;  // Uninstall pressed once the installer holds the lock
    };
    for (const Case c : {Case{"pressed at once", false},
                         Case{"pressed while the installation runs", true}}) {
        SCOPED_TRACE(c.what);
        FreshRoot();
        fs::remove(installed);
        ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
        Script uninstalling;
        uninstalling.act = [c, lock, installed](Driver& driver, YControl& window) {
            // Pressed when the lock is seen, or else once the installer is known to have ended.
            if (Utf8(window.GetName()) == "uninstaller"
                && (!c.whileInstalling || fs::exists(lock) || fs::exists(installed)))
                driver.Press(window, "Uninstall", "uninstall");
        };
        RunBothAtOnce(Path("build/quillmere-setup"), Installing(), Main("setup.exe"), uninstalling,
                      [this] { m_box.WriteFile("installer-ended", ""); });
        ExpectNoShortFile();
        if (!EntryExists()) {
            EXPECT_EQ(Everything(), System());
            continue;
        }
        for (size_t i = 0; i < kFailureSources; ++i)
            EXPECT_TRUE(fs::exists(Main(FailureSource(i).first))
                        && fs::exists(Shared(FailureSource(i).first)));
        ExpectTheNextRunsLeaveNothing();
    }
}

// Two uninstallers of one product at once: the second finds nothing left to do, and says so,
// whether it got as far as its window or its file was gone as it started.
TEST_F(YInstallFailure, TwoUninstallersAtOnceBothEndWell)
{
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    // Each presses once both windows are up: both have read the record.
    auto pressingWhenBothShown = [this](const std::string& mine) {
        Script script;
        const std::string shown = Path(mine), other = Path(mine == "shown1" ? "shown2" : "shown1");
        script.onFirstWindow = [shown](Driver&) { std::ofstream{shown}; };
        script.act = [other](Driver& driver, YControl& window) {
            if (Utf8(window.GetName()) == "uninstaller" && fs::exists(other))
                driver.Press(window, "Uninstall", "uninstall");
        };
        return script;
    };
    RunBothAtOnce(Main("setup.exe"), pressingWhenBothShown("shown1"), Main("setup.exe"),
                  pressingWhenBothShown("shown2"));
    const std::multiset<std::string> bothEndings = {
        "box The software has already been uninstalled.", "box Uninstallation has been completed."};
    std::multiset<std::string> boxes;
    for (const char* log : {"log1", "log2"}) {
        const std::vector<std::string> lines = Lines(ReadFile(Path(log)));
        ASSERT_EQ(lines.size(), 2u) << ReadFile(Path(log));
        boxes.insert(lines[1]);
    }
    EXPECT_EQ(boxes, bothEndings);
    EXPECT_EQ(Everything(), System());

    // A double click: the second starts, and the first, pressed at once, removes the product with
    // the second's own file while the second is still starting. The second goes on once that file
    // and the record are gone, or once the file is gone and the record is still there (the first
    // held just before it deletes the record, until the second waits for the product's lock).
    struct Late {
        const char* what;
        bool recordStays;
        std::vector<std::string> second;  // what the second shows
    };
    const Late lates[] = {
        {"its file and the record gone", false, {"box The software has already been uninstalled."}},
        {"its file gone, the record still there", true,
         {"window uninstaller", "box The software has already been uninstalled."}},
    };
    std::vector<std::string> skipped;
    for (const Late& c : lates) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            FreshRoot();
            ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
            for (const char* file : {"held", "release", "told", "log1", "log2"})
                fs::remove(Path(file));
            const std::string copy = Main("setup.exe"), record = Main("setup.state");
            Script first = c.recordStays
                               ? HeldAt(Uninstalling(), Removing(YSyscallKillCall::Remove, "setup.state"))
                               : Uninstalling();
            if (CannotKillAtACall(first, c.what, skipped))
                break;
            Script second = Telling(Uninstalling());
            second.beforeEntry = [copy, record, c] {
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while ((fs::exists(copy) || (!c.recordStays && fs::exists(record)))
                       && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            };
            const pid_t firstRun = StartEntry(copy, {}, std::move(first), Path("log1"));
            const pid_t secondRun = StartEntry(copy, {}, std::move(second), Path("log2"));
            ASSERT_GT(firstRun, 0);
            ASSERT_GT(secondRun, 0);
            if (c.recordStays) {
                EXPECT_TRUE(AwaitFile("held", firstRun));
                EXPECT_TRUE(AwaitFile("told", secondRun)) << "the second waits for the first";
                m_box.WriteFile("release", "");
            }
            const Ending firstEnd = Reap(firstRun, 60), secondEnd = Reap(secondRun, 60);
            ASSERT_FALSE(firstEnd.killed || secondEnd.killed);
            EXPECT_EQ(firstEnd.status, 0) << ReadFile(Path("log1"));
            EXPECT_EQ(secondEnd.status, 0) << ReadFile(Path("log2"));
            EXPECT_EQ(Lines(ReadFile(Path("log1"))),
                      (std::vector<std::string>{"window uninstaller",
                                                "box Uninstallation has been completed."}));
            EXPECT_EQ(Lines(ReadFile(Path("log2"))), c.second);
            EXPECT_EQ(Everything(), System());
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << Skipped(skipped);
}

// A program whose file is removed the moment it has started (a downloaded installer deleted, an
// installed copy whose product another uninstaller removes) reads the file it was started from.
TEST_F(YInstallFailure, AProgramWhoseFileIsRemovedAsItStartsStillReadsIt)
{
    FreshRoot();
    const std::string downloaded = Path("downloaded-setup");
    fs::copy_file(Path("build/quillmere-setup"), downloaded);
    Script installing = Installing();
    installing.beforeEntry = [downloaded] { return fs::remove(downloaded); };
    const Ending ending = RunEntry(downloaded, {}, std::move(installing), Path("log"), 60);
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << LogText();
    EXPECT_FALSE(fs::exists(downloaded));
    for (size_t i = 0; i < kFailureSources; ++i)
        EXPECT_TRUE(ReadFile(Main(FailureSource(i).first)) == FailureSource(i).second)
            << FailureSource(i).first;
    EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable())) << "the program part";

    // The real program, as the update manager starts the new copy that replaces the installed
    // one, whose own file is removed right after its start: it copies what it was started from.
    m_box.WriteFile(fs::relative(Main("setup.exe"), Path()).string(), "the old copy");
    const std::string replacing = Main("updatesetup.exe");
    fs::copy_file(Executable(), replacing);
    fs::permissions(replacing, fs::perms(0755));
    const pid_t pid = StartExecutable(replacing, {}, Path(), Path("replace"),
                                      {{"Y_WINDOW_BACKEND", "headless"}});
    ASSERT_GT(pid, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code error;
    while (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) != fs::path(replacing)
           && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_TRUE(fs::remove(replacing));
    const Ending replaced = Reap(pid, 60);
    ASSERT_FALSE(replaced.killed);
    EXPECT_EQ(replaced.status, 0) << ReadFile(Path("replace.err"));
    EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()));
}

TEST_F(YInstallFailure, ADiskThatFillsUpNamesTheFolderAndWhatToDoAndLeavesNothingOnceRemoved)
{
    // The program folder on a small file system of its own (of whole pages).
    const uintmax_t copy = fs::file_size(Executable());
    const uintmax_t room = copy + (1 << 20);
    struct Case {
        const char* what;
        std::string options;
        bool record;      // whether the run got as far as its record
    };
    // Whatever file the disk fills up with (a temporary of the installed copy's or the record's
    // too), the person is told the folder they chose and what to do, not a file's name.
    const std::string full = "box The disk that holds \"" + Main() + "\" is full. Please free some "
                             "space on it and try again.";
    const Case cases[] = {
        {"room for the installed copy and the record, not for the large file",
         "size=" + std::to_string(room / 1024 + 1) + "k", true},
        {"room for the bytes, not for as many files",
         "size=" + std::to_string(4 * room / 1024) + "k,nr_inodes=8", true},
        // What the run made before it failed goes again.
        {"no room for the installed copy", "size=" + std::to_string((uintmax_t(2) << 20) / 1024) + "k",
         false},
        // The file system's root and the program folder.
        {"no inode left for the installed copy", "nr_inodes=2", false},
        {"room for the installed copy, not for the record",
         "size=" + std::to_string((copy + 4095) / 4096 * 4) + "k", false},
        {"no inode left for the record", "nr_inodes=3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshRoot();
        m_box.MakeDirectory("root/opt");
        if (mount("tmpfs", Root("opt").c_str(), "tmpfs", 0, c.options.c_str()) != 0)
            GTEST_SKIP() << "a file system cannot be mounted here: " << std::strerror(errno);
        struct Unmount {
            std::string path;
            ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
        } unmount{Root("opt")};

        const Ending ending = RunInstaller(Installing());
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 1);
        const std::vector<std::string> log = Log();
        ASSERT_EQ(log.size(), 2u) << LogText();
        EXPECT_EQ(log[1], full);
        ExpectNoShortFile();
        ExpectEntryHasARecord();
        EXPECT_EQ(fs::exists(Main("setup.state")), c.record);
        if (c.record)
            ExpectUninstalledTo({});
        std::set<std::string> before = System();
        before.insert("opt/");
        EXPECT_EQ(Everything(), before);
    }
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// An update and an uninstallation of one product at once: the one that holds the product's lock
// ends before the other goes on. An update after the uninstallation finds nothing to update and
// says so; an uninstallation after the update removes what the update brought too. Either way
// nothing is left.
TEST_F(YInstallFailure, AnUpdateAndAnUninstallationAtOnceLeaveNoOrphan)
{
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    fs::rename(Root(""), Path("installed"));
    BuildUpdate();
    struct Case {
        const char* first;
        bool updateFirst;  // held just before it puts its files in place, else the uninstaller
                           // before it deletes the first file
        int updateStatus;
        std::string updateBox;
    };
    const Case cases[] = {
        {"the uninstallation", false, 1, kNoInstallationText},
        {"the update", true, 0, "Updates has been successfuly installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + std::string(" holds the lock"));
        RestoreInstalled();
        for (const char* file : {"held", "release", "told", "log-update", "log-uninstall"})
            fs::remove(Path(file));
        const std::string update = Path("package/quillmere-update"), uninstaller = Main("setup.exe");
        const std::string updateLog = Path("log-update"), uninstallLog = Path("log-uninstall");
        const pid_t first =
            c.updateFirst
                ? StartEntry(update, {}, HeldAt(Updating(), Renaming(StateTemporaries())), updateLog)
                : StartEntry(uninstaller, {},
                             HeldAt(Uninstalling(), Removing(YSyscallKillCall::Remove, "a.txt")),
                             uninstallLog);
        ASSERT_GT(first, 0);
        const bool held = AwaitFile("held", first);
        const pid_t second = c.updateFirst
                                 ? StartEntry(uninstaller, {}, Telling(Uninstalling()), uninstallLog)
                                 : StartEntry(update, {}, Telling(Updating()), updateLog);
        ASSERT_GT(second, 0);
        // The second waits for the lock (a run that does not has ended by then).
        const bool told = AwaitFile("told", second);
        m_box.WriteFile("release", "");
        const Ending firstEnd = Reap(first, 60), secondEnd = Reap(second, 60);
        ASSERT_TRUE(held) << NotKilled(firstEnd);
        ASSERT_TRUE(told);
        const Ending& updateEnd = c.updateFirst ? firstEnd : secondEnd;
        const Ending& uninstallEnd = c.updateFirst ? secondEnd : firstEnd;
        ASSERT_FALSE(updateEnd.killed || uninstallEnd.killed);
        EXPECT_EQ(uninstallEnd.status, 0) << ReadFile(uninstallLog);
        EXPECT_EQ(Lines(ReadFile(uninstallLog)),
                  (std::vector<std::string>{"window uninstaller",
                                            "box Uninstallation has been completed."}));
        EXPECT_EQ(updateEnd.status, c.updateStatus) << ReadFile(updateLog);
        EXPECT_EQ(Lines(ReadFile(updateLog)),
                  (std::vector<std::string>{"window updateinstaller", "box " + c.updateBox}));
        EXPECT_EQ(Everything(), System());
    }
}

// The folders an update makes are the product's: the uninstaller removes them after the update,
// and the update itself when it fails, never a folder that was there before.
TEST_F(YInstallFailure, TheFoldersAnUpdateMakesGoWithTheProductAndNoOther)
{
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    // The user's own folder where the update puts its samples.
    m_box.MakeDirectory("root/opt/Quillmere Notes/extras");
    const std::set<std::string> before = Everything();

    // Its new file damaged: after the samples' folder was made, before the copy's.
    BuildUpdate(true);
    Ending ending = RunUpdate();
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 3) << LogText();
    EXPECT_EQ(Everything(), before);

    BuildUpdate();
    ending = RunUpdate();
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << LogText();
    EXPECT_TRUE(fs::exists(Main("extras/samples/sample.txt"))
                && fs::exists(Shared("extras/samples/sample.txt")));

    ending = RunUninstaller();
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << LogText();
    // The folders that hold the user's stay.
    std::set<std::string> expected = System();
    expected.insert({"opt/", "opt/Quillmere Notes/", "opt/Quillmere Notes/extras/"});
    EXPECT_EQ(Everything(), expected);
}

// An update killed on its way: the uninstaller then takes it back (a file it moved aside back in
// its place, as the program's own file the uninstaller leaves) and removes the product, the
// temporaries and the folders the update made included; or the update run again installs whole
// and leaves nothing of the killed run.
TEST_F(YInstallFailure, AKilledUpdateIsRemovedByTheUninstallerOrFinishedByARerun)
{
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    fs::rename(Root(""), Path("installed"));
    BuildUpdate();
    struct Case {
        const char* point;
        std::function<bool(const YSyscallKillCall&)> at;
        bool log;    // the program's log is there, and moved aside by then
        bool rerun;  // the update runs again before the uninstaller
    };
    const Case cases[] = {
        {"with every file unpacked, before the first is put in place",
         Renaming(StateTemporaries()), false, false},
        {"among the renames", Renaming(YSetupTemporaryPrefix("new.bin")), true, false},
        {"among the renames, then run again", Renaming(YSetupTemporaryPrefix("new.bin")), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        RestoreInstalled();
        if (c.log)
            m_box.WriteFile("root/opt/Quillmere Notes/" + LongLogName(), "the program's log\n");
        const Ending ending = RunUpdate(KilledAt(Updating(), c.at));
        ASSERT_TRUE(ending.killed) << NotKilled(ending);
        if (c.log) {
            bool aside = false;
            for (const auto& entry : fs::directory_iterator(Main()))
                aside = aside || YIsSetupTemporaryOf(entry.path().filename().string(), LongLogName());
            EXPECT_TRUE(aside) << "the log moved aside under a temporary's name";
        }
        if (c.rerun) {
            const Ending again = RunUpdate();
            ASSERT_FALSE(again.killed);
            EXPECT_EQ(again.status, 0) << LogText();
            EXPECT_EQ(ReadFile(Main("docs/changes.txt")), kFailureUpdatedChanges);
            EXPECT_TRUE(ReadFile(Main("new.bin")) == Noise(64 << 10, 13));
            EXPECT_FALSE(fs::exists(Main(LongLogName())));
            for (const std::string& name : Everything()) {
                EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << name;
                EXPECT_EQ(name.find(".lock"), std::string::npos) << name;
            }
        } else if (c.log) {
            const Ending uninstalled = RunUninstaller();
            ASSERT_FALSE(uninstalled.killed);
            EXPECT_EQ(uninstalled.status, 0) << LogText();
            EXPECT_EQ(ReadFile(Main(LongLogName())), "the program's log\n");
            std::set<std::string> expected = System();
            expected.insert({"opt/", "opt/Quillmere Notes/", "opt/Quillmere Notes/" + LongLogName()});
            EXPECT_EQ(Everything(), expected);
            continue;
        }
        ExpectTheNextRunsLeaveNothing();
    }
}

// A product of three files and an update that replaces all three, killed at each step that puts
// it in place, and at each step of the next run that takes back what it left: a run of the update
// manager that finds nothing to do then leaves one version byte for byte, a record that names
// that version, and no temporary; and the uninstaller leaves nothing.
TEST_F(YInstallFailure, AnUpdateKilledAtAnyStepLeavesOneVersionAfterTheNextRun)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    const char* const names[] = {"one.txt", "two.bin", "three.txt"};
    const auto version = [&names](int minor) {
        std::map<std::string, std::string> files;
        for (const char* name : names)
            files[std::string("program/") + name] =
                name + std::string(" 1.") + std::to_string(minor) + "\n" + Noise(20000, minor);
        return files;
    };
    BuildFrom("three", R"(<install name="Quillmere Notes" installationname="QuillmereNotes" time="2026-12-01 09:00:00">
    <directory id="main" name="Program folder" default="{programfiles}/Quillmere Notes"/>
    <files name="Notebook" destination="{main}" path="program">
        <file name="one.txt" op="create"/>
        <file name="two.bin" op="create"/>
        <file name="three.txt" op="create"/>
    </files>
</install>)",
              version(0));
    BuildFrom("three-update", R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Quillmere 1.1" time="2027-02-01 10:00:00">All three.</updateinformation>
    <files name="Notebook" path="program">
        <file name="one.txt" op="update"/>
        <file name="two.bin" op="update"/>
        <file name="three.txt" op="update"/>
    </files>
</install>)",
              version(1), true);
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    // The update manager asks the tests' server, which offers nothing.
    std::string state = ReadFile(Main("setup.state"));
    state.insert(state.find("<install ") + 9, "updateaddress=\"" + m_server.Address() + "\" ");
    m_box.WriteFile("root/opt/Quillmere Notes/setup.state", state);
    fs::rename(Root(""), Path("installed"));

    using At = std::function<bool(const YSyscallKillCall&)>;
    // The n-th call at picks.
    const auto nth = [](int n, At at) {
        return At([n, at, seen = 0](const YSyscallKillCall& call) mutable {
            return at(call) && ++seen == n;
        });
    };
    const auto productFile = [&names](const std::string& name) {
        return std::find(std::begin(names), std::end(names), name) != std::end(names);
    };
    // A new file taking its place (one step, swapped with the old one), or an old one put back.
    const At exchange = [productFile](const YSyscallKillCall& call) {
        return call.kind == YSyscallKillCall::Rename && productFile(call.newName);
    };
    const auto renamedTo = [](const std::string& name) {
        return At([name](const YSyscallKillCall& call) {
            return call.kind == YSyscallKillCall::Rename && call.newName == name;
        });
    };
    const At oldFileGoes = [](const YSyscallKillCall& call) {
        return call.kind == YSyscallKillCall::Remove
               && call.name.find(kYSetupTemporaryMarker) != std::string::npos;
    };
    struct Case {
        const char* point;
        At at;
        At recovering;  // the next run killed too, here; then one more run
        int version;    // the version the files are then
    };
    const Case cases[] = {
        {"before the journal is in place", renamedTo("setup.journal"), {}, 0},
        {"before the record lists the update's files", nth(1, renamedTo("setup.state")), {}, 0},
        {"at the first exchange", nth(1, exchange), {}, 0},
        {"at the second exchange", nth(2, exchange), {}, 0},
        {"at the third exchange", nth(3, exchange), {}, 0},
        {"before the record of the update", nth(2, renamedTo("setup.state")), {}, 0},
        {"before the journal goes", Removing(YSyscallKillCall::Remove, "setup.journal"), {}, 0},
        {"while the old files go", oldFileGoes, {}, 1},
        {"at the second exchange, then as the first old file is put back",
         nth(2, exchange), nth(1, exchange), 0},
        {"at the second exchange, then as the record is put back", nth(2, exchange),
         renamedTo("setup.state"), 0},
        {"at the second exchange, then as the journal goes", nth(2, exchange),
         Removing(YSyscallKillCall::Remove, "setup.journal"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        RestoreInstalled();
        const Ending ending = RunUpdate(KilledAt(Updating(), c.at));
        ASSERT_TRUE(ending.killed) << NotKilled(ending);
        if (c.recovering) {
            const Ending killed = Entry(Main("setup.exe"), {"update"}, KilledAt(Script(), c.recovering));
            ASSERT_TRUE(killed.killed) << NotKilled(killed);
        }
        const Ending after = RunUpdateManager();
        ASSERT_FALSE(after.killed) << LogText();
        EXPECT_EQ(after.status, 0) << LogText();
        const std::map<std::string, std::string> expected = version(c.version);
        for (const auto& [file, bytes] : expected)
            EXPECT_TRUE(ReadFile(Main(file.substr(8))) == bytes)
                << file.substr(8) << " is not of version 1." << c.version;
        const std::string record = ReadFile(Main("setup.state"));
        EXPECT_NE(record.find(c.version == 0 ? "time=\"2026-12-01 09:00:00\""
                                             : "time=\"2027-02-01 10:00:00\""),
                  std::string::npos)
            << record;
        for (const std::string& name : Everything()) {
            EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << name;
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            EXPECT_EQ(name.find("setup.journal"), std::string::npos) << name;
        }
        ExpectTheNextRunsLeaveNothing();
    }
}

// Names as long as a name may be (255 bytes): a file, a folder and a file in it in the program
// folder, a file in a system folder the product shares with others, and a menu entry. Their
// temporaries are no longer than any other file's, so they install, update and uninstall; and what
// a run killed while writing them leaves, the uninstaller or the next installation removes.
TEST_F(YInstallFailure, NamesAsLongAsANameMayBeInstallUpdateAndUninstall)
{
    const std::string file = Longest('f', ".txt");
    const std::string folder = Longest('d', "");
    const std::string shared = Longest('s', ".bin");
    const std::string shortcut = Longest('m', ".desktop").substr(0, 247);  // and ".desktop"
    auto fill = [&](std::string text) {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{file}", file},
                                         {"{folder}", folder}, {"{shared}", shared},
                                         {"{shortcut}", shortcut}})
            for (size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        return text;
    };
    BuildFrom("long", fill(R"(<install name="Quillmere Notes" installationname="QuillmereNotes" time="2026-12-01 09:00:00">
    <directory id="main" name="Program folder" default="{programfiles}/Quillmere Notes"/>
    <files name="Notebook" destination="{main}" path="program">
        <file name="{file}" op="create"/>
        <dir name="{folder}" op="create"><file name="{file}" op="create"/></dir>
    </files>
    <files name="System part" destination="{system}" path="system">
        <file name="{shared}" op="create"/>
    </files>
    <shortcutdirectory name="Quillmere Notes">
        <shortcut name="{shortcut}" destination="{main}/{file}"/>
        <shortcut name="Uninstall Quillmere Notes" preset="uninstall"/>
    </shortcutdirectory>
</install>)"),
              {{"program/" + file, "first\n"}, {"program/" + folder + "/" + file, "inside\n"},
               {"system/" + shared, Noise(1 << 20, 5)}});
    BuildFrom("long-update", fill(R"(<install name="Quillmere Notes" installationname="QuillmereNotes">
    <updateinformation name="Quillmere 1.1" time="2027-02-01 10:00:00">Longer.</updateinformation>
    <files name="Notebook" path="program">
        <file name="{file}" op="update"/>
        <dir name="{folder}" op="update"><file name="{file}" op="update"/></dir>
    </files>
    <files name="System part" path="system"><file name="{shared}" op="update"/></files>
</install>)"),
              {{"program/" + file, "second\n"}, {"program/" + folder + "/" + file, "inside 2\n"},
               {"system/" + shared, "shared 2\n"}},
              true);
    // The system folder is there before, and stays, with another product's temporary in it.
    const std::string foreign = "usr/lib/" + YSetupTemporaryPrefix("other.bin") + "k2j4h6";
    const auto freshRoot = [this, foreign] {
        FreshRoot();
        m_box.WriteFile("root/" + foreign, "another installation's");
    };
    std::set<std::string> before = System();
    before.insert({"usr/", "usr/lib/", foreign});
    const auto expectNoTemporary = [this, foreign] {
        for (const std::string& name : Everything())
            EXPECT_TRUE(name == foreign || name.find(kYSetupTemporaryMarker) == std::string::npos)
                << name;
    };

    freshRoot();
    Ending ending = RunInstaller(Installing());
    ASSERT_FALSE(ending.killed);
    ASSERT_EQ(ending.status, 0) << LogText();
    EXPECT_EQ(ReadFile(Main(file)), "first\n");
    EXPECT_EQ(ReadFile(Main(folder + "/" + file)), "inside\n");
    EXPECT_TRUE(ReadFile(Root("usr/lib/" + shared)) == Noise(1 << 20, 5));
    EXPECT_TRUE(fs::exists(Root("usr/share/applications/Quillmere Notes/" + shortcut + ".desktop")));
    expectNoTemporary();

    ending = RunUpdate();
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << LogText();
    EXPECT_EQ(ReadFile(Main(file)), "second\n");
    EXPECT_EQ(ReadFile(Main(folder + "/" + file)), "inside 2\n");
    EXPECT_EQ(ReadFile(Root("usr/lib/" + shared)), "shared 2\n");
    expectNoTemporary();

    ending = RunUninstaller();
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << LogText();
    EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                               "box Uninstallation has been completed."}));
    EXPECT_EQ(Everything(), before);

    // Killed just before a temporary takes its file's place: the program folder's is the
    // product's alone, the system folder's is found by the file it stands for.
    struct Case {
        const char* point;
        std::string temporary;  // the start of its name
        bool rerun;             // installed again before the uninstaller runs
    };
    const Case cases[] = {
        {"writing the program folder's file", YSetupTemporaryPrefix(file), false},
        {"writing the system folder's file", YSetupTemporaryPrefix(shared), false},
        {"writing the system folder's file, then installed again", YSetupTemporaryPrefix(shared),
         true},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const Script script = KilledAt(Installing(), Renaming(c.temporary));
        if (CannotKillAtACall(script, c.point, skipped))
            continue;
        freshRoot();
        ending = RunInstaller(script);
        if (!ending.killed) {
            ADD_FAILURE() << NotKilled(ending);
            continue;
        }
        bool left = false;
        for (const std::string& name : Everything())
            left = left || name.find(c.temporary) != std::string::npos;
        EXPECT_TRUE(left) << "the killed run's temporary is there to be found";
        if (c.rerun) {
            ending = RunInstaller(Installing());
            ASSERT_FALSE(ending.killed);
            EXPECT_EQ(ending.status, 0) << LogText();
            expectNoTemporary();
        }
        ExpectTheNextRunsLeaveNothing(before);
    }
    if (!skipped.empty())
        GTEST_SKIP() << Skipped(skipped);
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// The product's lock file, where something else stands at its name: a hard link to a file of
// root's, a link, another user's file or a pipe. Every run of the product is refused with its
// message, and what stands there, or what it leads to, is left exactly as it was.
TEST_F(YInstallFailure, ALockFileThatIsNotTheProductsOwnRefusesTheRunAndIsLeftAsItWas)
{
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    fs::rename(Root(""), Path("installed"));
    BuildUpdate();
    const std::string lock = Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                                  "windows/currentversion/uninstall/.quillmerenotes.lock");
    const std::string secret = Path("secret.conf");
    struct Kind {
        const char* what;
        std::function<void()> plant;
        std::string watched;  // the file whose bytes and mode must stay
    };
    const Kind kinds[] = {
        {"a hard link to a file of root's", [&] { fs::create_hard_link(secret, lock); }, secret},
        {"a link to a file of root's", [&] { fs::create_symlink(secret, lock); }, secret},
        {"another user's file",
         [&] {
             m_box.WriteFile(fs::relative(lock, Path()).string(), "another user's\n");
             ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
         },
         lock},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, ""},
    };
    struct Mode {
        const char* what;
        std::function<Ending()> run;
    };
    const Mode modes[] = {
        {"the installer", [this] { return RunInstaller(Installing()); }},
        {"the update", [this] { return RunUpdate(); }},
        {"the uninstaller", [this] { return RunUninstaller(); }},
    };
    const auto fileState = [](const std::string& path) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0)
            return std::string("missing");
        return std::to_string(status.st_mode) + " " + std::to_string(status.st_nlink) + " "
               + std::to_string(status.st_uid) + " " + ReadFile(path);
    };
    for (const Kind& kind : kinds)
        for (const Mode& mode : modes) {
            // Only root gives a file away.
            if (std::string(kind.what) == "another user's file" && geteuid() != 0)
                continue;
            SCOPED_TRACE(std::string(kind.what) + ", " + mode.what);
            RestoreInstalled();
            fs::remove(secret);
            m_box.WriteFile("secret.conf", "root's own settings\n");
            fs::permissions(secret, fs::perms(0600));
            kind.plant();
            const std::string before = kind.watched.empty() ? "" : fileState(kind.watched);
            const std::set<std::string> installed = Files();

            const Ending ending = mode.run();
            ASSERT_FALSE(ending.killed) << LogText();
            EXPECT_EQ(ending.status, 1) << LogText();
            const std::vector<std::string> log = Log();
            ASSERT_EQ(log.size(), 2u) << LogText();
            EXPECT_EQ(log[1], "box Cannot create registry key QuillmereNotes. The file \"" + lock
                                  + "\" is in the way: it is not this program's own. Please "
                                    "remove it and try again.");
            if (!kind.watched.empty()) {
                EXPECT_EQ(fileState(kind.watched), before);
            }
            EXPECT_EQ(Files(), installed) << "nothing of the product changed";
        }
}

// A note in the product's lock naming folders elsewhere, directly or below a link planted in the
// product's folder, where someone else keeps temporaries of the product's names and empty folders:
// no run of the product acts on them, while a folder of the note at the product's places still
// goes.
TEST_F(YInstallFailure, ALockNoteNamingFoldersOutsideTheProductActsOnNothingThere)
{
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    fs::rename(Root(""), Path("installed"));
    BuildUpdate();
    const std::string lock = Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                                  "windows/currentversion/uninstall/.quillmerenotes.lock");
    const std::string victim = Path("victim");
    struct Mode {
        const char* what;
        std::function<Ending()> run;
    };
    const Mode modes[] = {
        {"the installer", [this] { return RunInstaller(Installing()); }},
        {"the update", [this] { return RunUpdate(); }},
        {"the uninstaller", [this] { return RunUninstaller(); }},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.what);
        RestoreInstalled();
        fs::remove_all(victim);
        for (const std::string& name :
             {"z.txt" + std::string(kYSetupTemporaryMarker) + "a1b2c3", std::string("setup.exe"),
              "deep/a.txt" + std::string(kYSetupTemporaryMarker) + "d4e5f6"})
            m_box.WriteFile("victim/" + name, "someone else's");
        for (const char* folder : {"victim/empty", "victim/deep/empty"})
            m_box.MakeDirectory(folder);
        fs::create_directory_symlink(victim, Main("linked"));
        m_box.MakeDirectory("root/opt/Quillmere Notes/left");
        std::string note;
        for (const std::string& folder :
             {victim, victim + "/empty", victim + "/deep", victim + "/deep/empty", Main("linked"),
              Main("linked/empty"), Main("linked/deep/empty"), Main("left")})
            note += "+" + folder + "\n";
        m_box.WriteFile(fs::relative(lock, Path()).string(), note);
        const std::string before = YChecksumListing(victim);

        const Ending ending = mode.run();
        ASSERT_FALSE(ending.killed) << LogText();
        EXPECT_EQ(ending.status, 0) << LogText();
        EXPECT_EQ(YChecksumListing(victim), before);
        EXPECT_FALSE(fs::exists(Main("left"))) << "the product's own folder of the note";
        EXPECT_TRUE(fs::is_symlink(Main("linked")));
        EXPECT_FALSE(fs::exists(lock)) << "the note has served";
    }
}

// A note of an uninstallation in its last steps naming a folder that is not the product's main
// path, with a record there that is not the product's own for that folder, and empty folders
// noted below it: the installer's start, left at its first page, leaves all of it.
TEST_F(YInstallFailure, ANoteOfAnUnfinishedUninstallationRemovesNoRecordButItsOwn)
{
    FreshRoot();
    ASSERT_EQ(RunInstaller(Installing()).status, 0) << LogText();
    const std::string record = ReadFile(Main("setup.state"));
    const std::string victim = Path("victim");
    const std::string mainPath = "mainpath=\"" + Main() + "\"";
    const std::string name = "installationname=\"QuillmereNotes\"";
    ASSERT_NE(record.find(mainPath), std::string::npos);
    ASSERT_NE(record.find(name), std::string::npos);
    std::string other = record;
    other.replace(other.find(mainPath), mainPath.size(), "mainpath=\"" + victim + "\"");
    other.replace(other.find(name), name.size(), "installationname=\"OtherNotes\"");
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"the product's record of its own main path", record},
        {"another product's record of that folder", other},
    };
    const std::string lock = Root("var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/"
                                  "windows/currentversion/uninstall/.quillmerenotes.lock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshRoot();
        fs::remove_all(victim);
        m_box.WriteFile("victim/setup.state", c.record);
        m_box.MakeDirectory("victim/empty");
        std::string note = "-" + victim + "\n";
        for (const std::string& folder : {Path(), victim, victim + "/empty"})
            note += "+" + folder + "\n";
        m_box.WriteFile(fs::relative(lock, Path()).string(), note);
        const std::string before = YChecksumListing(victim);

        const Ending ending = RunInstaller(Leaving());
        ASSERT_FALSE(ending.killed) << LogText();
        EXPECT_EQ(YChecksumListing(victim), before);
    }
}

// What a killed run leaves that no record names: the folder a key being deleted was moved aside
// to, and the temporaries of an update. The next run of the product, whichever it is, removes them
// (one that acts on nothing at once, at its start), and after the product's uninstaller nothing is
// left.
TEST_F(YInstallFailure, WhatAKilledRunLeftGoesWithTheNextRunOfAnyMode)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    InstallForUpdates();
    const Next acting[] = {
        {"the installer", [this] { return RunInstaller(Installing()); }},
        {"the update", [this] { return RunUpdate(); }},
        {"the uninstaller", [this] { return RunUninstaller(); }},
    };
    const std::vector<Next> idle = IdleRuns();
    struct Case {
        const char* point;
        bool update;  // the update killed, else the uninstaller
        std::function<bool(const YSyscallKillCall&)> at;
    };
    const Case cases[] = {
        {"while the entry is moved aside", false,
         [](const YSyscallKillCall& call) {
             return call.kind == YSyscallKillCall::Rename && call.name == "QuillmereNotes";
         }},
        {"while the entry's values are deleted", false,
         Removing(YSyscallKillCall::Remove, ".values")},
        {"while the entry's folder is removed", false,
         [](const YSyscallKillCall& call) {
             return call.kind == YSyscallKillCall::RemoveFolder
                    && call.name.rfind(".deleted.", 0) == 0;
         }},
        {"with every file of an update unpacked", true, Renaming(StateTemporaries())},
        {"among the renames of an update", true, Renaming(YSetupTemporaryPrefix("new.bin"))},
    };
    for (const Case& c : cases) {
        std::vector<const Next*> nexts;
        for (const Next& next : acting)
            nexts.push_back(&next);
        for (const Next& next : idle)
            nexts.push_back(&next);
        for (const Next* next : nexts) {
            SCOPED_TRACE(std::string(c.point) + ", then " + next->what);
            RestoreInstalled();
            const Ending ending = c.update ? RunUpdate(KilledAt(Updating(), c.at))
                                           : RunUninstaller(KilledAt(Uninstalling(), c.at));
            ASSERT_TRUE(ending.killed) << NotKilled(ending);
            bool left = false;
            for (const std::string& name : Everything())
                left = left || name.find(".deleted.") != std::string::npos
                       || name.find(kYSetupTemporaryMarker) != std::string::npos;
            EXPECT_TRUE(left) << "the kill left nothing to sweep";

            const Ending after = next->run();
            ASSERT_FALSE(after.killed) << LogText();
            for (const std::string& name : Everything()) {
                EXPECT_EQ(name.find(".deleted."), std::string::npos) << name;
                EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << name;
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            }
            ExpectTheNextRunsLeaveNothing();
        }
    }
}

// A run that starts while an update of the product is on its way, and acts on nothing, leaves
// the update's temporaries alone: the update then puts them in place and ends well.
TEST_F(YInstallFailure, ARunStartedWhileAnUpdateIsOnItsWayLeavesTheUpdatesTemporaries)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    InstallForUpdates();
    for (const Next& next : IdleRuns()) {
        SCOPED_TRACE(next.what);
        RestoreInstalled();
        // Every file unpacked into its temporary, none put in place yet.
        const BesideHeld runs =
            RunBesideHeld(next, Path("package/quillmere-update"), {},
                          HeldAt(Updating(), Renaming(StateTemporaries())), "log-update");
        const Ending& updateEnd = runs.run;
        ASSERT_TRUE(runs.held) << NotKilled(updateEnd);
        EXPECT_FALSE(runs.idle.killed) << LogText();
        EXPECT_FALSE(runs.temporaries.empty());
        EXPECT_EQ(runs.left, runs.temporaries);

        ASSERT_FALSE(updateEnd.killed);
        EXPECT_EQ(updateEnd.status, 0) << ReadFile(Path("log-update"));
        EXPECT_EQ(Lines(ReadFile(Path("log-update"))),
                  (std::vector<std::string>{"window updateinstaller",
                                            "box Updates has been successfuly installed."}));
        for (const std::string& path : {Main(""), Shared("")}) {
            EXPECT_EQ(ReadFile(path + "/docs/changes.txt"), kFailureUpdatedChanges) << path;
            EXPECT_EQ(ReadFile(path + "/extras/samples/sample.txt"), "a sample\n") << path;
            EXPECT_TRUE(ReadFile(path + "/new.bin") == Noise(64 << 10, 13)) << path;
        }
        EXPECT_EQ(Temporaries(), std::set<std::string>());
        ExpectTheNextRunsLeaveNothing();
    }
}

// The installed copy replaced by "updatesetup", held with its new copy written under its temporary
// name: a run that starts meanwhile leaves that temporary alone, and the replacement then ends
// well.
TEST_F(YInstallFailure, ARunStartedWhileTheInstalledCopyIsReplacedLeavesItsTemporary)
{
    Y_SKIP_WITHOUT_KILL_POINT();
    InstallForUpdates();
    for (const Next& next : IdleRuns()) {
        SCOPED_TRACE(next.what);
        RestoreInstalled();
        fs::copy_file(Executable(), Main("ysetup-new"));
        struct stat old {};
        ASSERT_EQ(stat(Main("setup.exe").c_str(), &old), 0);
        const BesideHeld runs =
            RunBesideHeld(next, Main("ysetup-new"), {"updatesetup"},
                          HeldAt(Script(), Renaming(YSetupTemporaryPrefix("setup.exe"))),
                          "log-replace");
        const Ending& replaceEnd = runs.run;
        ASSERT_TRUE(runs.held) << NotKilled(replaceEnd);
        EXPECT_FALSE(runs.idle.killed) << LogText();
        EXPECT_EQ(runs.temporaries.size(), 1u);
        EXPECT_EQ(runs.left, runs.temporaries);

        ASSERT_FALSE(replaceEnd.killed);
        EXPECT_EQ(replaceEnd.status, 0) << ReadFile(Path("log-replace.err"));
        struct stat now {};
        ASSERT_EQ(stat(Main("setup.exe").c_str(), &now), 0);
        EXPECT_NE(now.st_ino, old.st_ino) << "the installed copy was replaced";
        EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()));
        EXPECT_EQ(Temporaries(), std::set<std::string>());
        fs::remove(Main("ysetup-new"));
    }
}

} // namespace
} // namespace e2e
