#include "app/UninstallThread.h"
#include "app/YFileProcessor.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "io/net/YSendFeedback.h"
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformTime.h"
#include "tests/app/YInstallFixture.h"
#include "tests/support/YLinkSwapRace.h"

#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The uninstaller window over "setup.state", with recording controls.
class YFakeUninstallWindow : public YUninstallWindowContext {
public:
    explicit YFakeUninstallWindow(const std::string& statePath)
        : m_state(ParseXML(YReadFile(statePath))),
          m_mainPath(m_state->GetRequiredAttribute("mainpath")) {}

    YXMLItem& GetStateDocument() override { return *m_state; }
    YString GetMainPath() override { return m_mainPath; }
    YStatusDisplay& GetStatus() override { return m_status; }
    YProgressDisplay& GetProgress() override { return m_progress; }

    std::unique_ptr<YXMLItem> m_state;
    YString m_mainPath;
    YDisplayLog m_log;
    YRecordingStatus m_status{"status", m_log};
    YRecordingProgress m_progress{"progress", m_log};
};

struct UninstallOutcome {
    int32_t failures = 0;
    std::string error;
    std::string completion;
    YDisplayLog log;
};

bool EntryExists()
{
    YRegistryKey key;
    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    return Failure([&] { key.Open(key.GetHandle(), "SampleProduct"); }).empty();
}

const char* const kCompleted = "Uninstallation has been completed.";
const char* const kFilesLeft =
    "<b>Uninstallation has been completed.</b><p><p>Some of the files could not be deleted. You "
    "may delete them manually, but they are completely harmless.";

class UninstallThreadTest : public YInstallFixture {
public:
    // For the cases of a table, which reach the fixture through a reference.
    using YInstallFixture::m_box;
    using YInstallFixture::Root;

    std::string Main(const std::string& relative = "") const
    {
        return Root("opt/Sample Product") + (relative.empty() ? "" : "/" + relative);
    }
    std::string Shared(const std::string& relative = "") const
    {
        return Root("var/lib/Sample Product") + (relative.empty() ? "" : "/" + relative);
    }
    std::string State() const { return Main("setup.state"); }

    // "setup.state" as the installation left it, with from replaced by to.
    void EditState(const std::string& from, const std::string& to) const
    {
        std::string text = YReadFile(State());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        WriteFile(State(), text.replace(at, from.size(), to));
    }

    // The window as the uninstaller builds it, its Uninstall button, and the finished event.
    UninstallOutcome Uninstall() const
    {
        YFakeUninstallWindow window(State());
        UninstallThread thread;
        thread.SetWindow(&window);
        thread.Start();
        EXPECT_TRUE(thread.WaitForEnd(-1));
        return {thread.GetFailures(), Utf8(thread.GetErrorText()),
                Utf8(YUninstallCompletionText(thread)), window.m_log};
    }
};

} // namespace

TEST_F(UninstallThreadTest, RemovesWhatTheInstallationLeftBehind)
{
    ASSERT_EQ(Install(), "");
    ASSERT_TRUE(EntryExists());
    const UninstallOutcome outcome = Uninstall();
    EXPECT_EQ(outcome.error, "");
    // The preset component is not rewritable: its file stays, and its folder cannot go.
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.completion, kFilesLeft);

    // The installed copy goes last, and its folder with it: nothing else was in there.
    EXPECT_FALSE(fs::exists(Main()));
    // The components' folders go; the data folder above them was never a component's.
    EXPECT_EQ(Tree(Shared()), (std::set<std::string>{"Presets/", "Presets/factory.presets.xml"}));
    EXPECT_EQ(Tree(Root("usr/share/applications")), std::set<std::string>{});
    EXPECT_EQ(Tree(Root("usr/share/desktop")), std::set<std::string>{});
    EXPECT_FALSE(EntryExists());

    // Status first and last; the bar in between, by the 5 file entries of the three folders.
    ASSERT_GE(outcome.log.size(), 3u);
    EXPECT_EQ(outcome.log.front(), "status: Removing files...");
    EXPECT_EQ(outcome.log.back(), "status: Done.");
    for (size_t i = 1; i + 1 < outcome.log.size(); ++i)
        EXPECT_EQ(outcome.log[i].rfind("progress 0..5 = ", 0), 0u) << outcome.log[i];
}

TEST_F(UninstallThreadTest, VariantsOfTheStateAndTheMachine)
{
    struct Case {
        const char* what;
        int32_t adminRights;
        std::function<void(UninstallThreadTest&)> prepare;
        int32_t failures;
        std::string error;
        std::function<void(UninstallThreadTest&)> check;
    };
    // The preset component's kept file counts once in every case that removes files.
    const Case cases[] = {
        {"installed for the user alone: the user's menu and desktop", 0,
         [](UninstallThreadTest& t) {
             ASSERT_EQ(Tree(t.m_box.Path("home/.local/share/applications")).count(
                           "Sample Product/Sample.desktop"),
                       1u);
             ASSERT_TRUE(t.m_box.Exists("home/Desktop/Readme.desktop"));
             // An all-users link of the same name is not the user's to remove.
             t.m_box.WriteFile("root/usr/share/desktop/Readme.desktop", "another product's");
         },
         1, "",
         [](UninstallThreadTest& t) {
             EXPECT_EQ(Tree(t.m_box.Path("home/.local/share/applications")),
                       std::set<std::string>{});
             EXPECT_EQ(Tree(t.m_box.Path("home/Desktop")), std::set<std::string>{});
             EXPECT_TRUE(t.m_box.Exists("root/usr/share/desktop/Readme.desktop"));
         }},
        {"the uninstall entry removed by hand", 1,
         [](UninstallThreadTest&) {
             YRegistryKey list;
             list.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
             YRegistryKey::DeleteKey(list.GetHandle(), "SampleProduct");
         },
         1, "", {}},
        {"a read-only state file", 1,
         [](UninstallThreadTest& t) { fs::permissions(t.State(), fs::perms(0444)); }, 1, "", {}},
        // Its folder, made by the installation, is no longer one the record's shortcuts name:
        // left, and counted too.
        {"a shortcut folder without a name: counted, and the run goes on", 1,
         [](UninstallThreadTest& t) {
             t.EditState("<shortcutdirectory name=\"Sample Product\"", "<shortcutdirectory");
         },
         3, "",
         [](UninstallThreadTest& t) {
             EXPECT_EQ(Tree(t.Root("usr/share/applications")).count("Sample Product/Sample.desktop"),
                       1u);
         }},
        {"a component that stays on uninstallation", 1,
         [](UninstallThreadTest& t) { t.EditState("path=\"presets\"", "path=\"presets\" uninstall=\"0\""); },
         0, "",
         [](UninstallThreadTest& t) {
             EXPECT_EQ(Tree(t.Shared()),
                       (std::set<std::string>{"Presets/", "Presets/factory.presets.xml"}));
         }},
        {"a component folder gone already", 1,
         [](UninstallThreadTest& t) { fs::remove_all(t.Shared("Plugins")); }, 1, "", {}},
        // Its folder moved there and gone by hand: the record names a place outside the product.
        {"a destination outside the product that is not there: nothing is left there", 1,
         [](UninstallThreadTest& t) {
             fs::remove_all(t.Shared("Plugins"));
             t.EditState("currentpath=\"" + t.Shared("Plugins") + "\"",
                         "currentpath=\"" + t.m_box.Path("outside/Plugins") + "\"");
         },
         1, "", {}},
        {"a destination outside the product that is there: left, and counted", 1,
         [](UninstallThreadTest& t) {
             fs::remove_all(t.Shared("Plugins"));
             t.m_box.WriteFile("outside/Plugins/sample.plugin", "not the product's");
             t.EditState("currentpath=\"" + t.Shared("Plugins") + "\"",
                         "currentpath=\"" + t.m_box.Path("outside/Plugins") + "\"");
         },
         2, "",
         [](UninstallThreadTest& t) {
             EXPECT_EQ(t.m_box.ReadFile("outside/Plugins/sample.plugin"), "not the product's");
         }},
        {"files the user added stay, with their folders: counted", 1,
         [](UninstallThreadTest& t) {
             WriteFile(t.Main("notes.txt"), "mine");
             WriteFile(t.Main("docs/more.txt"), "mine too");
         },
         3, "",
         [](UninstallThreadTest& t) {
             EXPECT_EQ(Tree(t.Main()), (std::set<std::string>{"notes.txt", "docs/", "docs/more.txt"}));
         }},
        {"a folder replaced by a link out of the tree is not followed", 1,
         [](UninstallThreadTest& t) {
             t.m_box.WriteFile("outside/readme.txt", "not the product's");
             fs::remove_all(t.Main("docs"));
             fs::create_directory_symlink(t.m_box.Path("outside"), t.Main("docs"));
         },
         3, "",  // the link, the folder holding it, the presets
         [](UninstallThreadTest& t) {
             EXPECT_EQ(t.m_box.ReadFile("outside/readme.txt"), "not the product's");
             EXPECT_TRUE(fs::is_symlink(t.Main("docs")));
         }},
        {"a file replaced by a link: the link goes, not its target", 1,
         [](UninstallThreadTest& t) {
             t.m_box.WriteFile("outside/sample.bin", "not the product's");
             fs::remove(t.Main("sample.bin"));
             fs::create_symlink(t.m_box.Path("outside/sample.bin"), t.Main("sample.bin"));
         },
         1, "",
         [](UninstallThreadTest& t) {
             EXPECT_EQ(t.m_box.ReadFile("outside/sample.bin"), "not the product's");
         }},
        {"an installation name whose surrogate the store would drop: another entry stays", 1,
         [](UninstallThreadTest& t) {
             YRegistryKey list;
             list.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
             YRegistryKey::DeleteKey(list.GetHandle(), "SampleProduct");
             YRegistryKey other;
             other.Create(list.GetHandle(), "Other");
             t.EditState("installationname=\"SampleProduct\"", "installationname=\"Other\xED\xB0\x80\"");
         },
         1, "",
         [](UninstallThreadTest&) {
             YRegistryKey list;
             list.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
             EXPECT_EQ(Failure([&] { list.Open(list.GetHandle(), "Other"); }), "");
         }},
        {"a state without \"adminrights\": nothing is removed", 1,
         [](UninstallThreadTest& t) { t.EditState(" adminrights=\"1\"", ""); }, 0,
         "The installation's record \"setup.state\" is damaged. Please install the software "
         "again.\nCould not find required attribute (adminrights).",
         [](UninstallThreadTest& t) {
             EXPECT_TRUE(fs::exists(t.Main("sample.bin")));
             EXPECT_TRUE(EntryExists());
             EXPECT_TRUE(fs::exists(t.State()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UninstallThreadTest& t = *this;
        fs::remove_all(m_box.Path("root"));
        fs::remove_all(m_box.Path("home"));
        fs::remove_all(m_box.Path("outside"));
        m_box.MakeDirectory("root");
        m_box.MakeDirectory("home");
        m_adminRights = c.adminRights;
        ASSERT_EQ(Install(), "");
        c.prepare(t);
        const UninstallOutcome outcome = Uninstall();
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.failures, c.failures);
        EXPECT_EQ(outcome.completion,
                  !c.error.empty() ? c.error : c.failures > 0 ? kFilesLeft : kCompleted);
        if (c.error.empty()) {
            EXPECT_FALSE(fs::exists(State()));
            EXPECT_FALSE(EntryExists());
            EXPECT_FALSE(fs::exists(Main("setup.exe")));
            EXPECT_FALSE(fs::exists(Shared("Plugins")));
            EXPECT_FALSE(fs::exists(Main("sample.bin")));
            EXPECT_EQ(outcome.log.back(), "status: Done.");
        } else {
            EXPECT_EQ(outcome.log, YDisplayLog{}) << "ended before its first step";
        }
        if (c.check)
            c.check(t);
    }
}

// A folder of the installation replaced by a link to a folder of the user's that holds files of
// the same names: the uninstallation leaves the link and what it leads to, and counts it.
TEST_F(UninstallThreadTest, ALinkedDestinationOrMenuFolderIsLeftAndCounted)
{
    struct Case {
        const char* what;
        std::function<std::string(UninstallThreadTest&)> folder;
        int32_t failures;
    };
    const Case cases[] = {
        {"a component's folder", [](UninstallThreadTest& t) { return t.Shared("Plugins"); }, 2},
        {"the shared-data folder", [](UninstallThreadTest& t) { return t.Shared(); }, 2},
        {"a folder of the menu",
         [](UninstallThreadTest& t) { return t.Root("usr/share/applications/Sample Product"); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_box.Path("root"));
        fs::remove_all(m_box.Path("user"));
        m_box.MakeDirectory("root");
        ASSERT_EQ(Install(), "");
        const std::string folder = c.folder(*this);
        fs::copy(folder, m_box.Path("user"), fs::copy_options::recursive);
        const std::string before = YListTree(m_box.Path("user"));
        ASSERT_NE(before, "");
        fs::remove_all(folder);
        fs::create_directory_symlink(m_box.Path("user"), folder);

        const UninstallOutcome outcome = Uninstall();
        EXPECT_EQ(outcome.failures, c.failures);
        EXPECT_TRUE(fs::is_symlink(folder));
        EXPECT_EQ(YListTree(m_box.Path("user")), before);
    }
}

// The main path the user chose may itself be a link (to a larger disk, say): the product goes
// where it leads and comes out of there again, the link and the user's own files stay.
TEST_F(UninstallThreadTest, AMainPathThatIsALinkIsInstalledAndUninstalledThroughIt)
{
    m_box.WriteFile("disk/Sample/own.txt", "the user's");
    fs::create_directories(Root("opt"));
    fs::create_directory_symlink(m_box.Path("disk/Sample"), Main());
    ASSERT_EQ(Install(), "");
    EXPECT_TRUE(fs::exists(m_box.Path("disk/Sample/setup.state")));

    const UninstallOutcome outcome = Uninstall();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.failures, 1) << "the kept preset file only";
    EXPECT_TRUE(fs::is_symlink(Main()));
    EXPECT_EQ(Tree(m_box.Path("disk/Sample")), std::set<std::string>{"own.txt"});
}

TEST(YMakeFeedbackNumber, TheUtcYearTimesTheBuildsMultiplierIn32Bits)
{
    static int year;
    YPlatformSetNow([](bool local) {
        YPlatformCalendarTime now;
        now.year = year;
        now.month = local ? 1 : 12;  // only the universal time counts
        now.day = 31;
        return now;
    });
    const int64_t multiplier = YGetFeedbackMultiplier();
    for (int y : {2012, 2013, 1980, 9999}) {
        year = y;
        // The product reduced into [-2^31, 2^31).
        int64_t expected = (int64_t(y) * multiplier) % (int64_t(1) << 32);
        if (expected < 0)
            expected += int64_t(1) << 32;
        if (expected >= (int64_t(1) << 31))
            expected -= int64_t(1) << 32;
        EXPECT_EQ(Utf8(YMakeFeedbackNumber()), std::to_string(expected)) << y;
    }
    YPlatformSetNow(nullptr);
}

namespace {

// The files below the system root but the registry's, relative to it.
std::set<std::string> FilesBelow(const std::string& root)
{
    std::set<std::string> files;
    for (const std::string& name : Tree(root))
        if (name.back() != '/' && name.rfind("var/lib/ysetup/", 0) != 0)
            files.insert(name);
    return files;
}

} // namespace

TEST_F(UninstallThreadTest, AfterAFailureAtEachStepTheUninstallerRemovesWhatWasInstalled)
{
    const std::string registryList =
        "root/var/lib/ysetup/registry/HKEY_LOCAL_MACHINE/software/microsoft/windows/"
        "currentversion/uninstall/";
    struct Case {
        const char* step;
        std::function<void(YTestSandbox&)> prepare;
        bool record;                // whether the run got as far as its record
        std::set<std::string> gone;  // files that were there before and are the run's now
        // Files of a folder that is not rewritable: every uninstallation leaves them.
        std::set<std::string> kept = {};
    };
    const Case cases[] = {
        {"the installed copy",
         [](YTestSandbox& box) { box.WriteFile("root/opt/Sample Product/setup.exe/keep", "mine"); },
         false, {}},
        {"the uninstall entry",
         [&registryList](YTestSandbox& box) { box.WriteFile(registryList + "SampleProduct", "x"); },
         true, {}},
        {"the files",
         [](YTestSandbox& box) { box.WriteFile("root/opt/Sample Product/docs", "mine"); }, true,
         {}},
        // A file the run replaced is the run's; one it never reached stays the user's.
        {"the copy's files",
         [](YTestSandbox& box) {
             box.WriteFile("root/opt/Sample Product/sample.bin", "mine");
             box.WriteFile("root/var/lib/Sample Product/Plugins/docs", "mine");
         },
         true, {"opt/Sample Product/sample.bin"}},
        // Over an earlier installation: its files are the product's, also those not reached.
        {"the files, over an earlier installation",
         [this](YTestSandbox& box) {
             ASSERT_EQ(Install(), "");
             fs::remove_all(Main("docs"));
             box.WriteFile("root/opt/Sample Product/docs", "mine");
         },
         true,
         {"opt/Sample Product/sample.bin", "opt/Sample Product/setup.state",
          "var/lib/Sample Product/Plugins/sample.plugin",
          "var/lib/Sample Product/Plugins/docs/readme.txt", "usr/share/desktop/Readme.desktop",
          "usr/share/applications/Sample Product/Sample.desktop",
          "usr/share/applications/Sample Product/Web site.desktop",
          "usr/share/applications/Sample Product/Uninstall.desktop"},
         {}},
        {"the shortcuts",
         [](YTestSandbox& box) {
             box.WriteFile("root/opt/Sample Product/sample.bin", "mine");
             box.WriteFile("root/usr/share/applications/Sample Product", "mine");
         },
         true, {"opt/Sample Product/sample.bin"}, {"var/lib/Sample Product/Presets/factory.presets.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        YTestSandbox& box = m_box;  // a fresh system root for each case
        fs::remove_all(box.Path("root"));
        box.MakeDirectory("root");
        c.prepare(box);
        const std::set<std::string> before = FilesBelow(box.Path("root"));
        const std::string error = Install();
        EXPECT_NE(error, "");
        ASSERT_EQ(fs::exists(State()), c.record) << error;
        EXPECT_EQ(EntryExists(), c.record && std::string(c.step) != "the uninstall entry");
        if (c.record) {
            const UninstallOutcome outcome = Uninstall();
            EXPECT_EQ(outcome.error, "");
        }
        std::set<std::string> expected = before;
        for (const std::string& file : c.gone)
            expected.erase(file);
        expected.insert(c.kept.begin(), c.kept.end());
        std::set<std::string> after = FilesBelow(box.Path("root"));
        if (c.record) {
            after.erase("opt/Sample Product/setup.exe");  // the uninstaller itself
            expected.erase("opt/Sample Product/setup.exe");
        }
        EXPECT_EQ(after, expected);
        EXPECT_FALSE(EntryExists());
    }
}

TEST_F(UninstallThreadTest, StaleTemporariesOfAnInterruptedRunGoWithTheProduct)
{
    ASSERT_EQ(Install(), "");
    // What a run killed while writing leaves: temporaries beside the files, the copy, the state;
    // and those of files only a killed update brought, which no record names.
    for (const std::string& stale :
         {YSetupTemporaryPrefix("sample.bin") + "a1b2c3",
          "docs/" + YSetupTemporaryPrefix("readme.txt") + "zz9y8x",
          YSetupTemporaryPrefix("setup.exe") + "000000",
          YPlatformDirectory::TemporaryPrefix(kYSetupStateFileName, kYSetupStateTemporaryMarker)
              + "qwerty",
          YSetupTemporaryPrefix("notes") + "abcdef", "docs/" + YSetupTemporaryPrefix("new.txt") + "qq0000"})
        WriteFile(Main(stale), "part");
    // Names that are no temporary's of this program: the form an earlier build gave the files'
    // temporaries (named after their files), which a user's names share, that form for a file
    // nobody names, the marker with no tag, a longer or an upper-case suffix.
    const std::set<std::string> kept = {"sample.bin.backup", "sample.bin.ysetup-partial-a1b2c3",
                                        "sample.bin.ysetup-partial-mycopy",
                                        "docs/readme.txt.ysetup-partial-zz9y8x",
                                        "setup.exe.ysetup-partial-000000", "setup.state.tmp-qwerty",
                                        "setup.state.tmp-backup", "notes.ysetup-partial-abcdef",
                                        ".ysetup-partial-x1y2z3", "notes.ysetup-partial-abcdef.txt",
                                        YSetupTemporaryPrefix("notes") + "ABCDEF"};
    for (const std::string& name : kept)
        WriteFile(Main(name), "not a temporary");
    const UninstallOutcome outcome = Uninstall();
    EXPECT_EQ(outcome.error, "");
    // The installed copy went too; the folders stay for the files that are not the product's.
    std::set<std::string> left = kept;
    left.insert("docs/");
    EXPECT_EQ(Tree(Main()), left);
}

// A component's folder swapped for a link to a folder of someone else's, over and over while the
// uninstaller runs: nothing there is deleted, whatever moment the swap hits.
TEST_F(UninstallThreadTest, AFolderSwappedForALinkDuringUninstallsLeavesWhatItLeadsTo)
{
    ASSERT_EQ(Install(), "");
    // The installation as it stands, to put back before each run.
    std::vector<std::pair<std::string, std::string>> installed;
    for (const std::string& top : {Main(), Shared()})
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top))
            if (entry.is_regular_file() && !entry.is_symlink())
                installed.emplace_back(fs::relative(entry.path(), Root("")).string(),
                                       YReadFile(entry.path().string()));
    const std::string folder = Shared("Plugins");
    fs::copy(folder, m_box.Path("outside"), fs::copy_options::recursive);
    const std::string before = YListTree(m_box.Path("outside"));
    ASSERT_NE(before, "");

    YLinkSwapRace race(folder, m_box.Path("outside"), m_box.Path("held/Plugins"));
    std::set<std::string> errors;
    // By time rather than by swaps: each run is long next to a swap.
    race.Run(
        [&] {
            for (const auto& [relative, bytes] : installed)
                YWriteBelowNoFollow(Root(""), relative, bytes);
            const UninstallOutcome outcome = Uninstall();
            if (!outcome.error.empty())
                errors.insert(outcome.error);
        },
        2.0, std::numeric_limits<int>::max());
    EXPECT_GT(race.Swaps(), 0);
    EXPECT_EQ(YListTree(m_box.Path("outside")), before);
    for (const std::string& error : errors)
        EXPECT_EQ(error.rfind("Could not", 0), 0u) << error;
}
