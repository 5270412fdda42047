#include "app/YInstallFolders.h"
#include "app/YInstallThread.h"
#include "app/YFileProcessor.h"
#include "app/YRegistryKey.h"
#include "app/YSetupDefinition.h"
#include "tests/app/YInstallFixture.h"
#include "tests/app/YTemporarySwapTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class YInstallThreadTest : public YInstallFixture {};

} // namespace

TEST_F(YInstallThreadTest, AWholeInstallationWithoutWindows)
{
    ASSERT_EQ(Install(), "");
    const std::string main = Root("opt/Sample Product");
    const std::string shared = Root("var/lib/Sample Product");

    // The files, byte for byte, the copy renamed by its rule; the licence stays in the payload.
    const std::pair<std::string, const char*> installed[] = {
        {main + "/sample.bin", "program/sample.bin"},
        {main + "/docs/readme.txt", "program/docs/readme.txt"},
        {shared + "/Plugins/sample.plugin", "program/sample.bin"},
        {shared + "/Plugins/docs/readme.txt", "program/docs/readme.txt"},
        {shared + "/Presets/factory.presets.xml", "presets/factory.presets.xml"},
    };
    for (const auto& [path, source] : installed)
        EXPECT_TRUE(YReadFile(path) == m_box.ReadFile(std::string("product/") + source)) << path;
    EXPECT_EQ(Tree(main), (std::set<std::string>{"sample.bin", "docs/", "docs/readme.txt",
                                                 "setup.exe", "setup.state"}));

    // The installed copy: the program without the payload, executable.
    EXPECT_EQ(m_installedCopy, main + "/setup.exe");
    EXPECT_TRUE(YReadFile(main + "/setup.exe") == kStub);
    EXPECT_NE(fs::status(main + "/setup.exe").permissions() & fs::perms::owner_exec, fs::perms::none);

    // The uninstall entry.
    YRegistryKey key;
    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    key.Open(key.GetHandle(), "SampleProduct");
    std::string windowsPath = main + "/setup.exe";
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", "Sample Product"},
        {"InstallLocation", windowsPath.substr(0, windowsPath.rfind('\\'))},
        {"UninstallString", windowsPath},
        {"DisplayIcon", windowsPath},
        {"Publisher", "Korvanta"},
        {"URLInfoAbout", kYMakerWebAddress},
        {"NoModify", "1"},
        {"NoRepair", "1"},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(Utf8(key.GetString(name)), value) << name;

    // The shortcuts: desktop entries, a web link, one on the desktop.
    EXPECT_EQ(Tree(Root("usr/share/applications")),
              (std::set<std::string>{"Sample Product/", "Sample Product/Sample.desktop",
                                     "Sample Product/Web site.desktop",
                                     "Sample Product/Uninstall.desktop"}));
    EXPECT_EQ(Tree(Root("usr/share/desktop")), std::set<std::string>{"Readme.desktop"});
    EXPECT_NE(YReadFile(Root("usr/share/applications/Sample Product/Uninstall.desktop"))
                  .find("Exec=\"" + main + "/setup.exe\" uninstall\n"),
              std::string::npos);

    // The state file: the definition with the choices and the run-time attributes.
    auto state = ParseXML(YReadFile(main + "/setup.state"));
    YSetupDefinition saved(*state);
    EXPECT_EQ(Utf8(saved.GetMainPath()), main);
    EXPECT_EQ(Utf8(state->GetAttribute("adminrights", "")), "1");
    EXPECT_FALSE(state->HasAttribute(kYUnfinishedAttribute)) << "the last save takes the mark";
    const std::vector<YDefinitionComponent> components = saved.GetComponents();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_TRUE(components[0].IsEnabled());
    EXPECT_EQ(Utf8(components[0].GetCurrentPath()), main);
    EXPECT_EQ(Utf8(components[0].GetCopies().at(0).GetCurrentPath()), shared + "/Plugins");
    EXPECT_EQ(Utf8(components[1].GetCurrentPath()), shared + "/Presets");

    // The status line, in its order.
    std::vector<std::string> infos;
    for (const std::string& line : m_log)
        if (line.rfind("info: ", 0) == 0)
            infos.push_back(line);
    EXPECT_EQ(infos, (std::vector<std::string>{"info: Checking installation...",
                                               "info: Copying files...",
                                               "info: Creating shortcuts..."}));

    // Installing again over it: the installed copy and the entry are written anew.
    WriteFile(main + "/setup.exe", "an older installer");
    fs::permissions(main + "/setup.exe", fs::perms(0644));
    key.SetString("DisplayName", "Older Product");
    ASSERT_EQ(Install(), "");
    EXPECT_EQ(Utf8(key.GetString("DisplayName")), "Sample Product");
    EXPECT_TRUE(YReadFile(main + "/setup.exe") == kStub);
    EXPECT_NE(fs::status(main + "/setup.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const std::string& name : Tree(main))
        EXPECT_EQ(name.find(".ysetup-partial"), std::string::npos) << name;
}

TEST_F(YInstallThreadTest, TheInstalledCopyIsNeverWrittenThroughALinkSwappedForItsTemporary)
{
    // The copy's temporary was made by one open and written by a second open of its name: a link
    // put in its place in between led the copy into any file. Another process watches the main
    // folder and swaps every new temporary of the copy for a link to a victim.
    ASSERT_EQ(Install(), "");
    const std::string main = Root("opt/Sample Product");
    m_box.WriteFile("outside/victim", "precious");
    const std::string victim = m_box.Path("outside/victim");
    YTemporaryLinkSwapper swapper(main, YSetupTemporaryPrefix("setup.exe"), victim);
    if (!swapper.IsWatching())
        GTEST_SKIP() << "the folder cannot be watched here";
    for (int run = 0; run < 8; ++run)
        Install();  // A success or a failure; what matters is where it wrote.
    swapper.Stop();
    EXPECT_GT(swapper.Swaps(), 0) << "the race was run";
    EXPECT_EQ(YReadFile(victim), "precious");

    ASSERT_EQ(Install(), "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(main + "/setup.exe")));
    EXPECT_TRUE(YReadFile(main + "/setup.exe") == kStub);
}

TEST_F(YInstallThreadTest, AChosenCopyOfAComponentNotChosenIsInstalledAlone)
{
    ASSERT_EQ(Install([](YSetupDefinition& definition) {
                  definition.GetComponents().at(0).SetEnabled(false);
              }),
              "");
    EXPECT_EQ(Tree(Root("opt/Sample Product")), (std::set<std::string>{"setup.exe", "setup.state"}));
    EXPECT_TRUE(YReadFile(Root("var/lib/Sample Product/Plugins/sample.plugin")) ==
                m_box.ReadFile("product/program/sample.bin"));
    auto state = ParseXML(YReadFile(Root("opt/Sample Product/setup.state")));
    YXMLItem* program = state->FindSubItem("files");
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->HasAttribute("currentpath"));
    EXPECT_TRUE(program->FindSubItem("copy")->HasAttribute("currentpath"));
    // The shortcut to the program that was not installed is skipped; the others are there.
    EXPECT_EQ(Tree(Root("usr/share/applications")),
              (std::set<std::string>{"Sample Product/", "Sample Product/Web site.desktop",
                                     "Sample Product/Uninstall.desktop"}));
}

TEST_F(YInstallThreadTest, AFailedRunEndsWithItsErrorTextAndARecordOfWhatItDid)
{
    struct Case {
        const char* what;
        std::function<void(YTestSandbox&)> prepare;
        std::string error;  // the beginning of the error text
        bool record;        // whether "setup.state" and the uninstall entry were written
        std::set<std::string> desktop;  // the shortcuts made before the failure
    };
    const Case cases[] = {
        {"a file where a folder must go",
         [](YTestSandbox& box) { box.WriteFile("root/opt/Sample Product/docs", "a file"); },
         "Could not create path", true, {}},
        // Told before anything is written, with the reason.
        {"no rights in the registry",
         [](YTestSandbox&) { YPlatformRegistryDenyWrites(true); },
         "The list of installed programs cannot be changed; nothing has been installed. Please "
         "start the installation as a user who may install software. Permission denied.",
         false, {}},
        {"a file where the menu folder must go",
         [](YTestSandbox& box) { box.WriteFile("root/usr/share", "a file"); },
         "The menu folder \"", false, {}},
        // The desktop link comes first in the definition, the folder after it.
        {"a file where the Start menu folder must go",
         [](YTestSandbox& box) { box.WriteFile("root/usr/share/applications/Sample Product", ""); },
         "Could not create path", true, {"Readme.desktop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YTestSandbox box;  // a fresh system root and home for each case
        c.prepare(box);
        const std::string error = Install();
        YPlatformRegistryDenyWrites(false);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kFailed);
        EXPECT_EQ(box.Exists("root/opt/Sample Product/setup.state"), c.record);
        // Its record says the installation was not finished: no update goes over it.
        if (c.record) {
            EXPECT_TRUE(YIsInstallationUnfinished(
                *ParseXML(YReadFile(box.Path("root/opt/Sample Product/setup.state")))));
        }
        // The wizard made the chosen folders before the run; a refused run adds nothing to them.
        EXPECT_EQ(box.Exists("root/opt/Sample Product/setup.exe"), c.record);
        EXPECT_EQ(Tree(box.Path("root/usr/share/desktop")), c.desktop);
        YRegistryKey key;
        key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
        EXPECT_EQ(Failure([&] { key.Open(key.GetHandle(), "SampleProduct"); }).empty(), c.record);
    }
}

TEST_F(YInstallThreadTest, AnyExceptionInTheRunIsAFailureNeverASuccess)
{
    // The status line is the first thing the run touches after its checks.
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string error;
    };
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "The installation has failed: std::bad_alloc"},
        {"a thread that could not start",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         "The installation has failed: Resource temporarily unavailable"},
        {"something else", [] { throw 7; }, "The installation has failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YTestSandbox box;
        m_preparePage = [&c](YFakeProcessingPage& page) {
            page.m_info.probe = [&c]() -> std::string {
                c.fault();
                return "";
            };
        };
        EXPECT_EQ(Install(), c.error);
        EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kFailed);
    }
    m_preparePage = nullptr;
}

TEST_F(YInstallThreadTest, TwoRunsOfOneProductTakeTurns)
{
    // A second installation of the product waits while the first holds its lock, and says so.
    YPlatformRegistryHandle list = nullptr;
    ASSERT_EQ(YPlatformRegistryOpenKey(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath, false, list), 0);
    YPlatformRegistryLock first;
    ASSERT_EQ(YPlatformRegistryTryLock(list, "SampleProduct", first), 0);
    YPlatformRegistryLock again;
    // flock locks belong to open files: a second open in the same process is refused too.
    EXPECT_EQ(YPlatformRegistryTryLock(list, "sampleproduct", again), EWOULDBLOCK);
    std::thread release([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        YPlatformRegistryUnlock(first);
    });
    EXPECT_EQ(Install(), "");
    release.join();
    YPlatformRegistryCloseKey(list);
    EXPECT_NE(std::find(m_log.begin(), m_log.end(),
                        "info: Waiting for another installation of this software to end..."),
              m_log.end());
    EXPECT_TRUE(fs::exists(Root("opt/Sample Product/setup.state")));
    // The lock file goes with its holder.
    for (const std::string& name : Tree(Root("var/lib/ysetup/registry")))
        EXPECT_EQ(name.find(".lock"), std::string::npos) << name;
}

namespace {

// The folders the record of the product in main lists as made.
std::set<std::string> RecordedFolders(const std::string& main)
{
    auto state = ParseXML(YReadFile(main + "/setup.state"));
    std::vector<YString> folders;
    EXPECT_TRUE(YReadCreatedFolders(*state, folders)) << "a complete record";
    std::set<std::string> paths;
    for (const YString& folder : folders)
        paths.insert(Utf8(folder));
    return paths;
}

// How often each name appears as an entry's "name" in the record's first component.
std::map<std::string, int> ProgramEntries(const std::string& main)
{
    auto state = ParseXML(YReadFile(main + "/setup.state"));
    std::map<std::string, int> names;
    std::function<void(const YXMLItem&)> count = [&](const YXMLItem& element) {
        for (const YXMLItem* child : element.GetChildren())
            if (Utf8(child->name) == "file" || Utf8(child->name) == "dir") {
                ++names[Utf8(child->GetAttribute("name", ""))];
                count(*child);
            }
    };
    count(*state->FindSubItem("files"));
    return names;
}

TEST_F(YInstallThreadTest, AfterTheRecordIsLostTheFoldersHoldingTheProductsFilesAreRecordedAgain)
{
    // The presets go straight into a folder of the system, which is never the product's.
    const auto choose = [](YSetupDefinition& definition) {
        definition.GetComponents()[1].GetItem()->SetAttribute("destination", "{system}");
    };
    ASSERT_EQ(Install(choose), "");
    const std::string main = Root("opt/Sample Product");
    const std::string shared = Root("var/lib/Sample Product");
    const std::set<std::string> product = {
        main, main + "/docs", shared, shared + "/Plugins", shared + "/Plugins/docs",
        Root("usr/share/applications/Sample Product")};
    // The first run made the system's folders as well: this sandbox had none.
    std::set<std::string> first = RecordedFolders(main);
    EXPECT_TRUE(std::includes(first.begin(), first.end(), product.begin(), product.end()));
    EXPECT_TRUE(first.count(Root("usr/lib")));

    // A folder of the definition that holds nothing of the product, and one the user made in the
    // product's folder, are not the earlier installation's: they may have been the user's.
    fs::create_directories(main + "/mine");
    fs::remove(shared + "/Plugins/docs/readme.txt");
    fs::remove(main + "/setup.state");
    ASSERT_EQ(Install(choose), "");
    std::set<std::string> expected = product;
    expected.erase(shared + "/Plugins/docs");
    EXPECT_EQ(RecordedFolders(main), expected);

    // Without even the installed copy, the product's files still tell.
    fs::remove(main + "/setup.state");
    fs::remove(main + "/setup.exe");
    ASSERT_EQ(Install(choose), "");
    EXPECT_EQ(RecordedFolders(main), product);
}

TEST_F(YInstallThreadTest, AnInstallationOverAnUpdatedOneKeepsWhatTheUpdatesAddedInItsRecord)
{
    struct Case {
        const char* what;
        bool copyAgain;  // the copy is chosen again
        bool kept;
    };
    const Case cases[] = {
        {"the same places", true, true},
        // The earlier entries named files at a place the new record no longer walks.
        {"the copy not chosen this time", false, false},
    };
    const std::string main = Root("opt/Sample Product");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_box.Path("root"));
        fs::create_directory(m_box.Path("root"));
        ASSERT_EQ(Install(), "");
        // What an update added to the program's component: a file, and one in its folder.
        std::string state = YReadFile(main + "/setup.state");
        const std::string docs = R"(<dir name="docs" op="create">)";
        const size_t at = state.find(docs);
        ASSERT_NE(at, std::string::npos) << state;
        state.insert(at + docs.size(), R"(<file name="more.txt" op="create"/>)");
        state.insert(at, R"(<file name="added.txt" op="create"/>)");
        WriteFile(main + "/setup.state", state);

        ASSERT_EQ(Install([&c](YSetupDefinition& definition) {
                      definition.GetComponents()[0].GetCopies()[0].SetEnabled(c.copyAgain);
                  }),
                  "");
        std::map<std::string, int> expected = {{"sample.bin", 1}, {"docs", 1}, {"readme.txt", 1}};
        if (c.kept)
            expected.insert({{"added.txt", 1}, {"more.txt", 1}});
        EXPECT_EQ(ProgramEntries(main), expected);
    }
}

} // namespace
