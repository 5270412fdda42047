// Updates and packages installed into a product installed for real by the fixture; then the
// update-package mode's lookup of the installed copy and its replacement of "setup.exe".
#include "app/YFileProcessor.h"
#include "app/YInstallFolders.h"
#include "app/YRegistryKey.h"
#include "app/YUpdateContext.h"
#include "app/YUpdateInstall.h"
#include "io/files/YFileSystem.h"
#include "platform/YPlatformRegistry.h"
#include "tests/app/YInstallFixture.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/support/YTestException.h"

#include <chrono>
#include <iterator>
#include <map>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kAlreadyInstalled = "This update is already installed.";
constexpr const char* kRestartMessage =
    "The update requires the installer to exit. Please run the update installer again later.";
constexpr const char* kNotFound =
    "No installation has been found on this computer. You either didn't install the software or a "
    "buggy antivirus/registry cleaner removed important components. Please reinstall the "
    "software.";

// The update window: recording controls in one log.
class YQuietUpdateWindow : public YUpdateWindowContext {
public:
    YStatusDisplay& GetMainStatus() override { return m_main; }
    YStatusDisplay& GetOperationStatus() override { return m_operation; }
    YProgressDisplay& GetTotalProgress() override { return m_total; }
    YProgressDisplay& GetOperationProgress() override { return m_operationBar; }
    bool IsPackageTicked(int) override { return false; }
    void RefreshLists() override {}
    void Close(int) override {}
    YObject* GetDialogOwner() override { return &m_owner; }

    YDisplayLog m_log;
    YObject m_owner;
    YRecordingStatus m_main{"main", m_log};
    YRecordingStatus m_operation{"op", m_log};
    YRecordingProgress m_total{"total", m_log};
    YRecordingProgress m_operationBar{"opbar", m_log};
};

// An element written as a document of its own.
std::string SerializedCopy(const YXMLItem& element)
{
    YXMLItem copy;
    copy.Assign(element);
    return Serialized(copy);
}

// Every file below folder with its bytes (a link as "-> target").
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            files[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[relative] = YReadFile(entry.path().string());
        else
            files[relative + "/"] = "";
    }
    return files;
}

// The entries of folder that carry the temporaries' marker, the installed copy's among them (or
// the name an older run gave its one temporary, "setup.exe.ysetup-partial").
size_t UpdatePartialCount(const std::string& folder)
{
    size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().find(".ysetup-partial") != std::string::npos;
    return count;
}

// A folder at a product's "setup.state" while it lives: the state cannot be saved.
class YUnsavableState {
public:
    YUnsavableState(const std::string& main, const std::string& keptAs)
        : m_state(main + "/setup.state"), m_kept(keptAs)
    {
        fs::rename(m_state, m_kept);
        fs::create_directory(m_state);
    }
    ~YUnsavableState()
    {
        fs::remove(m_state);
        fs::rename(m_kept, m_state);
    }
    YUnsavableState(const YUnsavableState&) = delete;
    YUnsavableState& operator=(const YUnsavableState&) = delete;

private:
    std::string m_state, m_kept;
};

// While it lives the process may open only headroom more files than it has open now.
class YOpenFileLimit {
public:
    explicit YOpenFileLimit(rlim_t headroom)
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = rlim_t(std::distance(fs::directory_iterator("/proc/self/fd"),
                                                fs::directory_iterator())) + headroom;
        m_set = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~YOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }
    YOpenFileLimit(const YOpenFileLimit&) = delete;
    YOpenFileLimit& operator=(const YOpenFileLimit&) = delete;
    bool IsSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

// Names in folder with the temporaries' marker.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".ysetup-partial-") != std::string::npos)
            names.push_back(entry.path().string());
    return names;
}

class YUpdateInstallTest : public YInstallFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(YInstallFixture::Install(), "");
        m_main = Root("opt/Sample Product");
        m_shared = Root("var/lib/Sample Product");
        m_oldDirectory = fs::current_path();
        fs::current_path(m_main);
        m_context.LoadInstalledState();
        // The processing thread does not rely on the current directory.
        fs::current_path(m_box.Path(""));
    }
    void TearDown() override { fs::current_path(m_oldDirectory); }

    // A package built by ypack from a definition and its files (relative to the source folder),
    // held in memory.
    std::unique_ptr<YMemoryStream>
    Package(const std::string& definition,
            const std::vector<std::pair<std::string, std::string>>& files = {})
    {
        const std::string folder = "package" + std::to_string(++m_packages) + "/";
        m_box.WriteFile(folder + "def.xml", definition);
        fs::create_directories(m_box.Path(folder + "src"));
        for (const auto& [path, bytes] : files)
            m_box.WriteFile(folder + "src/" + path, bytes);
        YPackBuild(Y(folder + "def.xml"), Y(folder + "src"), Y(folder + "package.dat"));
        return InMemory(YReadFile(m_box.Path(folder + "package.dat")));
    }
    static std::unique_ptr<YMemoryStream> InMemory(const std::string& bytes)
    {
        auto stream = std::make_unique<YMemoryStream>();
        stream->Write(bytes.data(), int(bytes.size()));
        return stream;
    }

    bool Install(const std::string& offerXml, YStream& package)
    {
        m_offer = ParseXML(offerXml);
        return YInstallUpdate(m_context, *m_offer, package);
    }
    std::unique_ptr<YXMLItem> SavedState() { return ParseXML(YReadFile(m_main + "/setup.state")); }
    // The context's state, changed by a test, as the product's record: an update reads the record
    // again once it holds the product's lock.
    void RecordInstalledState()
    {
        YSaveSetupState(m_context.GetInstalledState(), YFromSystemText(m_main + "/setup.state"));
    }

    std::string m_main, m_shared;
    fs::path m_oldDirectory;
    YSetupUIFakes m_ui;
    YQuietUpdateWindow m_window;
    YUpdateContext m_context{m_window};
    std::unique_ptr<YXMLItem> m_offer;
    int m_packages = 0;
};

const std::string kNewSample = Noise(70000, 21);

// Replaces the program, adds a file and deletes the readme.
const std::string kUpdateDefinition = R"(<install name="Update">
    <files name="Program" path="program">
        <file name="sample.bin" op="update"/>
        <file name="new.txt" op="create"/>
        <dir name="docs" op="create"><file name="readme.txt" op="delete"/></dir>
    </files></install>)";

TEST_F(YUpdateInstallTest, UpdateWritesFilesRecordsItsTimeAndIsNotInstalledTwice)
{
    auto package = Package(kUpdateDefinition, {{"program/sample.bin", kNewSample},
                                               {"program/new.txt", "new file\n"}});
    const std::string presets = YReadFile(m_shared + "/Presets/factory.presets.xml");
    EXPECT_FALSE(Install(R"(<update name="Fix &amp; more" time="2999-01-02 03:04:05"/>)", *package));

    EXPECT_TRUE(YReadFile(m_main + "/sample.bin") == kNewSample);
    EXPECT_TRUE(YReadFile(m_shared + "/Plugins/sample.plugin") == kNewSample) << "the copy too";
    EXPECT_EQ(YReadFile(m_main + "/new.txt"), "new file\n");
    EXPECT_FALSE(fs::exists(m_main + "/docs/readme.txt"));
    EXPECT_TRUE(YReadFile(m_shared + "/Presets/factory.presets.xml") == presets);
    EXPECT_FALSE(fs::exists(m_box.Path("setup.state"))) << "saved where it was read";
    auto saved = SavedState();
    EXPECT_EQ(Utf8(saved->GetAttribute("time", "")), "2999-01-02 03:04:05");
    EXPECT_TRUE(Serialized(*saved) == Serialized(m_context.GetInstalledState()));
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{}) << "no boxes";

    // The status texts in order, the total bar moved once after the files.
    std::vector<std::string> steps;
    for (const std::string& line : m_window.m_log)
        if (line.rfind("main:", 0) == 0 || line.rfind("op: Installing", 0) == 0
            || line.rfind("op: Updating", 0) == 0 || line == "total += 1")
            steps.push_back(line);
    EXPECT_EQ(steps, (std::vector<std::string>{"main: <b>Installing <i>Fix & more</i>...",
                                               "op: Installing Fix & more...",
                                               "op: Updating installation state...",
                                               "total += 1"}));
    EXPECT_EQ(m_window.m_log.back(), "total += 1");

    // The next update manager reads the new time.
    fs::current_path(m_main);
    YUpdateContext again(m_window);
    again.LoadInstalledState();
    fs::current_path(m_box.Path(""));
    const auto before = Snapshot(m_box.Path("root"));
    m_offer = ParseXML(R"(<update name="Fix" time="2999-01-02 03:04:05"/>)");
    EXPECT_YEXCEPTION(YInstallUpdate(again, *m_offer, *package), kAlreadyInstalled, 0);
    EXPECT_TRUE(Snapshot(m_box.Path("root")) == before);
}

TEST_F(YUpdateInstallTest, TheTotalBarCountsOffersButFollowsTheBytesOfALonePackage)
{
    auto package = Package(kUpdateDefinition, {{"program/sample.bin", kNewSample},
                                               {"program/new.txt", "new file\n"}});
    auto totals = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : m_window.m_log)
            if (line.rfind("total ", 0) == 0)
                lines.push_back(line);
        return lines;
    };
    // One offer of a run: the range set for the run stays, the offer is one step.
    EXPECT_FALSE(Install(R"(<update name="U" time="2999-01-02 03:04:05"/>)", *package));
    EXPECT_EQ(totals(), std::vector<std::string>{"total += 1"});

    // A package on its own is the whole run: the bar follows its bytes.
    m_window.m_log.clear();
    YXMLItem local;
    m_context.SetLocalPackage(&local, package.get());
    EXPECT_FALSE(Install(R"(<update name="P" package="1"/>)", *package));
    const std::vector<std::string> lines = totals();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().rfind("total 0..", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), "total += 1");
}

TEST_F(YUpdateInstallTest, PackagesAreRecordedWholeWithoutChangingTheTime)
{
    for (const char* kind : {"1", "256", "4294967296"}) {
        SCOPED_TRACE(kind);
        const std::string time = Utf8(SavedState()->GetAttribute("time", ""));
        auto package = Package(R"(<install name="Extra"><files name="Program" path="program">
            <file name="extra.txt" op="create"/></files></install>)",
                               {{"program/extra.txt", kind}});
        const std::string offer = std::string(R"(<update package=")") + kind
                                  + R"(" name="Extra" time="1990-01-01 00:00:00" size="9">About <i a="1">it</i></update>)";
        EXPECT_FALSE(Install(offer, *package));

        EXPECT_EQ(YReadFile(m_main + "/extra.txt"), kind);
        EXPECT_TRUE(fs::exists(m_main + "/sample.bin")) << "files the package does not name stay";
        auto saved = SavedState();
        EXPECT_EQ(Utf8(saved->GetAttribute("time", "")), time);
        YXMLItem* record = saved->GetChild(saved->GetChildCount() - 1);
        auto expected = ParseXML(offer);
        expected->name = "package";
        EXPECT_EQ(SerializedCopy(*record), Serialized(*expected));
    }
}

// A package is recorded by its time: installed again (as after a run killed once its record was
// saved) it is listed once, as it was offered the last time; other packages stay listed.
TEST_F(YUpdateInstallTest, APackageInstalledAgainIsRecordedOnce)
{
    auto package = Package(R"(<install name="Extra"><files name="Program" path="program">
        <file name="extra.txt" op="create"/></files></install>)",
                           {{"program/extra.txt", "extra"}});
    const char* const offers[] = {
        R"(<update package="1" name="Extra" time="1990-01-01 00:00:00"/>)",
        R"(<update package="1" name="Other" time="1990-02-01 00:00:00"/>)",
        R"(<update package="1" name="Extra again" time="1990-01-01 00:00:00"/>)",
    };
    for (const char* offer : offers)
        EXPECT_FALSE(Install(offer, *package)) << offer;

    std::vector<std::string> records;
    auto saved = SavedState();
    YXMLItemIterator found(saved.get(), "package");
    while (YXMLItem* record = found.Next())
        records.push_back(Utf8(record->GetAttribute("name", "")));
    EXPECT_EQ(records, (std::vector<std::string>{"Other", "Extra again"}));
}

TEST_F(YUpdateInstallTest, OnlyPairedComponentsAreProcessed)
{
    // Writable presets: were the unpaired component processed, its file would be rewritten from
    // an entry of the original payload read out of this package.
    YList<YXMLItem*> components;
    m_context.GetInstalledState().CollectSubItems("files", components);
    ASSERT_EQ(components.GetCount(), 2);
    YXMLItem* presetsComponent = components[1];
    presetsComponent->SetAttribute("rewritable", "1");
    RecordInstalledState();
    const std::string presetsElement = SerializedCopy(*presetsComponent);
    const auto presetsFolder = Snapshot(m_shared + "/Presets");

    auto fewer = Package(R"(<install name="Fewer"><files name="Program" path="program">
        <file name="a.txt" op="create"/></files></install>)",
                         {{"program/a.txt", Noise(400000, 5)}});
    EXPECT_FALSE(Install(R"(<update name="Fewer" time="2999-01-01 00:00:00"/>)", *fewer));
    EXPECT_TRUE(Snapshot(m_shared + "/Presets") == presetsFolder);
    components.DeleteAll();
    m_context.GetInstalledState().CollectSubItems("files", components);
    ASSERT_EQ(components.GetCount(), 2);
    EXPECT_EQ(SerializedCopy(*components[1]), presetsElement);
    EXPECT_TRUE(fs::exists(m_main + "/a.txt"));

    auto more = Package(R"(<install name="More">
        <files name="Program" path="program"><file name="b.txt" op="create"/></files>
        <files name="Presets" path="presets"><file name="c.txt" op="create"/></files>
        <files name="Third" path="third"><file name="d.txt" op="create"/></files>
        </install>)",
                        {{"program/b.txt", "b"}, {"presets/c.txt", "c"}, {"third/d.txt", "d"}});
    EXPECT_FALSE(Install(R"(<update name="More" package="1"/>)", *more));
    EXPECT_EQ(YReadFile(m_main + "/b.txt"), "b");
    EXPECT_EQ(YReadFile(m_shared + "/Presets/c.txt"), "c");
    for (const auto& [path, bytes] : Snapshot(m_box.Path("root")))
        EXPECT_EQ(path.find("d.txt"), std::string::npos) << path;
    YList<YXMLItem*> saved;
    SavedState()->CollectSubItems("files", saved);
    EXPECT_EQ(saved.GetCount(), 2);
}

// Where the record says the files of root lie: each file's place ("create" and "update" entries
// of every chosen place), as the uninstaller walks them.
std::multiset<std::string> RecordedPlaces(YXMLItem& root)
{
    std::vector<YPlannedTarget> targets;
    YFileProcessor::PlanTargets(&root, targets);
    std::multiset<std::string> places;
    for (const YPlannedTarget& target : targets)
        places.insert(Utf8(target.path));
    return places;
}

TEST_F(YUpdateInstallTest, RemoveLastFileFromPathCutsFileNamesOfChosenDestinations)
{
    struct Case {
        const char* enabled;
        const char* path;
        const char* copyPath;
        const char* expected;
        const char* copyExpected;
        // The folder the component's installed entries are recorded in now, "" when they stay
        // as they were, "-" when no one folder holds them at every place: they are recorded
        // apart then, with the places as they were.
        const char* folder;
    };
    const Case cases[] = {
        {"1", "prog/x.exe", "prog/x.exe", "prog", "prog", "x.exe"},
        {"1", "prog/folder", "prog/folder", "prog/folder", "prog/folder", ""},
        {"0", "prog/x.exe", "prog/x.exe", "prog/x.exe", "prog/x.exe", ""},
        // The entries cannot lie in two folders at once, nor in one and not in the other.
        {"1", "prog/x.exe", "prog/y.exe", "prog", "prog", "-"},
        {"1", "prog/x.exe", "prog/folder", "prog", "prog/folder", "-"},
    };
    const std::string entries = SerializedCopy(*m_context.GetInstalledState().FindSubItem("files"));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path + std::string(" and ") + row.copyPath + " enabled " + row.enabled);
        m_context.GetInstalledState().DeleteSubItems("files");
        YXMLItem* component = m_context.GetInstalledState().AddSubItem("files");
        component->Assign(*ParseXML(entries));
        const std::string base = m_box.Path("dest");
        component->SetAttribute("enabled", row.enabled);
        component->SetAttribute("currentpath", YFromSystemText(base + "/" + row.path));
        YXMLItem* copy = component->FindSubItem("copy");
        copy->SetAttribute("enabled", row.enabled);
        copy->SetAttribute("currentpath", YFromSystemText(base + "/copy/" + row.copyPath));
        RecordInstalledState();
        const std::multiset<std::string> installed = RecordedPlaces(m_context.GetInstalledState());

        auto package = Package(R"(<install name="Fix"><files removelastfilefrompath="1"/></install>)");
        EXPECT_FALSE(Install(R"(<update name="Fix" package="1"/>)", *package));
        auto state = SavedState();
        YXMLItem* saved = state->FindSubItem("files");
        EXPECT_EQ(Utf8(saved->GetAttribute("currentpath", "")), base + "/" + row.expected);
        EXPECT_EQ(Utf8(saved->FindSubItem("copy")->GetAttribute("currentpath", "")),
                  base + "/copy/" + row.copyExpected);
        // The installed files are still recorded where they lie, and nowhere else: the
        // uninstaller removes them and no file of that name elsewhere.
        EXPECT_EQ(RecordedPlaces(*state), installed);
        std::vector<std::string> entryNames;
        for (const YXMLItem* child : saved->GetChildren())
            if (Utf8(child->name) != "copy")
                entryNames.push_back(Utf8(child->name) + " " + Utf8(child->GetAttribute("name", "")));
        YList<YXMLItem*> components;
        state->CollectSubItems("files", components);
        if (std::string(row.folder) == "-") {
            // Below the new paths only what updates put there from now on.
            EXPECT_TRUE(entryNames.empty());
            ASSERT_EQ(components.GetCount(), 2);
            EXPECT_EQ(Utf8(components[1]->GetAttribute("currentpath", "")), base + "/" + row.path);
        } else if (*row.folder) {
            ASSERT_EQ(entryNames, std::vector<std::string>{"dir " + std::string(row.folder)});
            const YXMLItem* folder = saved->FindSubItem("dir");
            ASSERT_EQ(folder->GetChildCount(), 2);
            EXPECT_EQ(Utf8(folder->GetChild(0)->GetAttribute("name", "")), "sample.bin");
            EXPECT_EQ(Utf8(folder->GetChild(1)->GetAttribute("name", "")), "docs");
        } else {
            EXPECT_EQ(entryNames, (std::vector<std::string>{"file sample.bin", "dir docs"}));
        }
        if (std::string(row.folder) != "-") {
            EXPECT_EQ(components.GetCount(), 1);
        }
    }

    // The entries kept apart are never paired with a package's component: a second one is
    // ignored as a component the product does not have, and the first goes where it belongs.
    std::string kept;
    {
        auto state = SavedState();
        YList<YXMLItem*> components;
        state->CollectSubItems("files", components);
        ASSERT_EQ(components.GetCount(), 2);
        kept = SerializedCopy(*components[1]);
    }
    auto more = Package(R"(<install name="More">
        <files name="Program" path="program"><file name="b.txt" op="create"/></files>
        <files name="Other" path="other"><file name="c.txt" op="create"/></files>
        </install>)",
                        {{"program/b.txt", "b"}, {"other/c.txt", "c"}});
    EXPECT_FALSE(Install(R"(<update name="More" package="1"/>)", *more));
    const std::string base = m_box.Path("dest");
    EXPECT_EQ(YReadFile(base + "/prog/b.txt"), "b");
    EXPECT_EQ(YReadFile(base + "/copy/prog/folder/b.txt"), "b");
    EXPECT_FALSE(fs::exists(base + "/prog/x.exe/c.txt"));
    auto state = SavedState();
    YList<YXMLItem*> components;
    state->CollectSubItems("files", components);
    ASSERT_EQ(components.GetCount(), 2);
    EXPECT_EQ(SerializedCopy(*components[1]), kept);
}

TEST_F(YUpdateInstallTest, TheFoldersAnUpdateMakesAreRecordedWithThoseOfTheInstallation)
{
    const auto recorded = [this](bool& complete) {
        std::vector<YString> folders;
        complete = YReadCreatedFolders(*SavedState(), folders);
        std::set<std::string> paths;
        for (const YString& folder : folders)
            paths.insert(Utf8(folder));
        return paths;
    };
    for (const std::string name : {"help", "manual"}) {
        // The second over a state written before the record of the folders existed: what it
        // makes is recorded all the same, as a part of the product's folders.
        const bool wasComplete = name == "help";
        SCOPED_TRACE(wasComplete ? "a complete record" : "a state without the record");
        if (!wasComplete) {
            m_context.GetInstalledState().DeleteSubItems("createdfolders");
            RecordInstalledState();
        }
        bool complete = false;
        std::set<std::string> expected = recorded(complete);
        // Neither entry makes its folder: the file needs them.
        auto package = Package(R"(<install name="U"><files name="Program" path="program"><dir name=")"
                                   + name + R"(" op="update"><dir name="x" op="update">)"
                                   + R"(<file name="a.txt" op="create"/></dir></dir></files></install>)",
                               {{"program/" + name + "/x/a.txt", "a"}});
        EXPECT_FALSE(Install(R"(<update name="U" package="1"/>)", *package));
        for (const std::string& place : {m_main, m_shared + "/Plugins"})
            for (const std::string& folder : {"/" + name, "/" + name + "/x"})
                expected.insert(place + folder);
        EXPECT_EQ(recorded(complete), expected);
        EXPECT_EQ(complete, wasComplete);
    }
}

TEST_F(YUpdateInstallTest, FailuresChangeNothing)
{
    const std::string state = YReadFile(m_main + "/setup.state");
    const std::string memory = Serialized(m_context.GetInstalledState());
    const auto before = Snapshot(m_box.Path(""));
    auto garbage = InMemory("this is not a library, just some bytes of text");
    EXPECT_YEXCEPTION(Install(R"(<update name="U" time="2999-01-01 00:00:00"/>)", *garbage),
                      "The update has not been downloaded correctly. Please try again.", 0);
    EXPECT_TRUE(Snapshot(m_box.Path("")) == before);

    // A file where the package needs a folder, after a file it could write.
    WriteFile(m_main + "/blocker", "a file");
    auto blocked = Package(R"(<install name="B"><files name="Program" path="program">
        <file name="first.txt" op="create"/>
        <dir name="blocker" op="create"><file name="n.txt" op="create"/></dir></files></install>)",
                           {{"program/first.txt", "1"}, {"program/blocker/n.txt", "n"}});
    const auto beforeBlocked = Snapshot(m_box.Path("root"));
    EXPECT_NE(Failure([&] { Install(R"(<update name="B" package="1"/>)", *blocked); }), "");
    EXPECT_TRUE(Snapshot(m_box.Path("root")) == beforeBlocked) << "the first file is not there either";
    EXPECT_EQ(YReadFile(m_main + "/setup.state"), state);
    EXPECT_EQ(Serialized(m_context.GetInstalledState()), memory) << "nothing half merged";

    // A folder where the second file goes: the first, put in place already, goes back.
    fs::create_directories(m_main + "/taken/inside");
    auto second = Package(R"(<install name="S"><files name="Program" path="program">
        <file name="sample.bin" op="update"/><file name="taken" op="create"/></files></install>)",
                          {{"program/sample.bin", kNewSample}, {"program/taken", "t"}});
    const auto beforeSecond = Snapshot(m_box.Path("root"));
    EXPECT_YEXCEPTION(Install(R"(<update name="S" package="1"/>)", *second),
                      "Could not write file \"" + m_main + "/taken\". Is a directory.", 0);
    EXPECT_TRUE(Snapshot(m_box.Path("root")) == beforeSecond);

    // A state that cannot be saved (a folder at its name) once every file is in place: each one
    // goes back, the replaced, the new and the deleted.
    auto update = Package(kUpdateDefinition, {{"program/sample.bin", kNewSample},
                                              {"program/new.txt", "new file\n"}});
    fs::rename(m_main + "/setup.state", m_box.Path("state.kept"));
    fs::create_directory(m_main + "/setup.state");
    const auto beforeUnsaved = Snapshot(m_box.Path("root"));
    EXPECT_NE(Failure([&] { Install(R"(<update name="U" time="2999-01-01 00:00:00"/>)", *update); }), "");
    EXPECT_TRUE(Snapshot(m_box.Path("root")) == beforeUnsaved);
    EXPECT_EQ(Serialized(m_context.GetInstalledState()), memory);
    fs::remove(m_main + "/setup.state");
    fs::rename(m_box.Path("state.kept"), m_main + "/setup.state");

    // A hostile entry name, in a library written by hand.
    YMemoryStream hostile;
    {
        YPayloadWriter writer(hostile);
        auto index = ParseXML(R"(<install name="H"><files name="Program">
            <file name="../../escape" op="create"/></files></install>)");
        YMemoryStream contents;
        contents.Write("escaped", 7);
        contents.Seek(0, Y_SEEK_BEGIN);
        writer.AddEntry(*index->FindSubItem("files")->FindSubItem("file"), contents);
        writer.Finish(*index);
    }
    const auto beforeHostile = Snapshot(m_box.Path(""));
    EXPECT_YEXCEPTION(Install(R"(<update name="H" package="1"/>)", hostile),
                      "The update \"H\" is damaged; nothing of it has been installed. Please "
                      "download it again.\nInvalid file contents.",
                      256);
    EXPECT_TRUE(Snapshot(m_box.Path("")) == beforeHostile);
    EXPECT_EQ(YReadFile(m_main + "/setup.state"), state);
}

// The record of an installation that did not reach its end (killed, or failed) is refused with
// the folder named and status corrupt, nothing changed: when the update manager starts, and when
// it reads the record again under the product's lock. A mark of "0", or none, is a finished one.
TEST_F(YUpdateInstallTest, AnInstallationNotFinishedIsRefusedBeforeAnythingChanges)
{
    const std::string unfinished = "The installation in \"" + m_main
                                   + "\" has not been finished. Please install the software again.";
    const std::string finished = YReadFile(m_main + "/setup.state");
    const auto marked = [&](const char* mark) {
        auto state = ParseXML(finished);
        state->SetAttribute(kYUnfinishedAttribute, mark);
        YSaveSetupState(*state, YFromSystemText(m_main + "/setup.state"));
    };
    const auto status = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const YException& e) {
            return YExitStatusOf(e, YExitStatus::kFailed);
        }
        return YExitStatus::kSuccess;
    };

    // Installed meanwhile, and killed: the update that waited for the lock finds the mark.
    auto update = Package(kUpdateDefinition, {{"program/sample.bin", kNewSample},
                                              {"program/new.txt", "new file\n"}});
    marked("1");
    const auto before = Snapshot(m_box.Path(""));
    const char* offer = R"(<update name="U" time="2999-01-01 00:00:00"/>)";
    EXPECT_YEXCEPTION(Install(offer, *update), unfinished, Y_ERROR_STREAM);
    EXPECT_EQ(status([&] { Install(offer, *update); }), YExitStatus::kCorrupt);
    EXPECT_TRUE(Snapshot(m_box.Path("")) == before);

    // At the start of the update manager.
    fs::current_path(m_main);
    YUpdateContext starting(m_window);
    EXPECT_YEXCEPTION(starting.LoadInstalledState(), unfinished, Y_ERROR_STREAM);
    EXPECT_EQ(status([&] { starting.LoadInstalledState(); }), YExitStatus::kCorrupt);
    EXPECT_TRUE(Snapshot(m_box.Path("")) == before);
    for (const char* mark : {"0", ""}) {
        SCOPED_TRACE(std::string("marked \"") + mark + "\"");
        marked(mark);
        EXPECT_NO_THROW(starting.LoadInstalledState());
    }
    fs::current_path(m_box.Path(""));
    EXPECT_FALSE(Install(offer, *update));
    EXPECT_TRUE(YReadFile(m_main + "/sample.bin") == kNewSample);
}

TEST_F(YUpdateInstallTest, AnUpdateMayTouchMoreFoldersThanTheProcessMayHoldOpen)
{
    // A file in each of many folders, under a limit of open files far below their number: put in
    // place, and put back when the state cannot be saved.
    constexpr int kFolders = 300;
    std::string definition = R"(<install name="Many"><files name="Program" path="program">)";
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < kFolders; ++i) {
        const std::string folder = "many" + std::to_string(i);
        definition += "<dir name=\"" + folder + R"(" op="create"><file name="f.txt" op="create"/></dir>)";
        files.emplace_back("program/" + folder + "/f.txt", folder);
    }
    definition += "</files></install>";
    auto package = Package(definition, files);
    const auto before = Snapshot(m_box.Path("root"));
    {
        YOpenFileLimit limit(64);
        ASSERT_TRUE(limit.IsSet());
        {
            YUnsavableState unsavable(m_main, m_box.Path("state.kept"));
            EXPECT_NE(Failure([&] { Install(R"(<update name="Many" package="1"/>)", *package); }), "");
        }
        EXPECT_TRUE(Snapshot(m_box.Path("root")) == before);
        EXPECT_EQ(Failure([&] { Install(R"(<update name="Many" package="1"/>)", *package); }), "");
    }
    int placed = 0;
    for (const auto& [path, bytes] : files)
        placed += YReadFile(m_main + "/" + path.substr(8)) == bytes;
    EXPECT_EQ(placed, kFolders);
    EXPECT_EQ(Temporaries(m_main), std::vector<std::string>{});
}

TEST_F(YUpdateInstallTest, AFileWithANameNearTheLongestIsDeletedAndPutBack)
{
    // No room for the temporaries' marker after the name: moved aside under a short name.
    int serial = 0;
    for (size_t length : {250, 255}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".txt";
        WriteFile(m_main + "/" + name, "old bytes");
        auto package = Package(R"(<install name="L"><files name="Program" path="program"><file name=")"
                               + name + R"(" op="delete"/></files></install>)");
        const std::string offer = "<update name=\"L\" package=\"" + std::to_string(++serial) + "\"/>";
        const auto before = Snapshot(m_box.Path("root"));
        {
            YUnsavableState unsavable(m_main, m_box.Path("state.kept"));
            EXPECT_NE(Failure([&] { Install(offer, *package); }), "");
        }
        EXPECT_TRUE(Snapshot(m_box.Path("root")) == before);

        EXPECT_EQ(Failure([&] { Install(offer, *package); }), "");
        EXPECT_FALSE(fs::exists(m_main + "/" + name));
        EXPECT_EQ(Temporaries(m_main), std::vector<std::string>{});
    }
}

TEST_F(YUpdateInstallTest, AKeptPresetFileGetsTheNewPresetsAndKeepsItsBackup)
{
    const std::string presets = m_shared + "/Presets/factory.presets.xml";
    const std::string old = YReadFile(presets);
    auto package = Package(R"(<install name="P"><files name="Program" path="program"/>
        <files name="Presets" path="presets"><file name="factory.presets.xml" op="update"/></files>
        </install>)",
                           {{"presets/factory.presets.xml", R"(<presets><preset name="Bright"/></presets>)"}});
    EXPECT_FALSE(Install(R"(<update name="P" package="1"/>)", *package));
    const std::string merged = YReadFile(presets);
    EXPECT_NE(merged.find("Bright"), std::string::npos) << merged;
    EXPECT_NE(merged.find("Warm"), std::string::npos) << merged;
    EXPECT_EQ(YReadFile(presets + "backup"), old);
    for (const fs::directory_entry& entry : fs::directory_iterator(m_shared + "/Presets"))
        EXPECT_EQ(entry.path().filename().string().find(".ysetup-partial-"), std::string::npos);
}

TEST_F(YUpdateInstallTest, ShowInfoAndRestart)
{
    auto package = Package(R"(<install name="P"><files name="Program" path="program"/></install>)");
    EXPECT_FALSE(Install(R"(<update name="P" package="1" showinfo="&lt;b&gt;Done&lt;/b&gt;"/>)",
                         *package));
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{"information: <b>Done</b> (stml)"});
    EXPECT_EQ(m_ui.dialogs.owners, std::vector<YObject*>{&m_window.m_owner});

    m_ui.log.Clear();
    EXPECT_TRUE(Install(R"(<update name="P" package="2" restart="1"/>)", *package));
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{std::string("information: ") + kRestartMessage});

    m_ui.log.Clear();
    YXMLItem local;
    m_context.SetLocalPackage(&local, package.get());
    EXPECT_TRUE(Install(R"(<update name="P" package="3" restart="1"/>)", *package));
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{}) << "the package mode ends anyway";
}

// A package run from the disk puts its own program (without its payload) in place of the installed
// copy once its files and record are in place, still under the product's lock: through a fresh
// temporary (a link at the old fixed temporary name is never written through), never after a
// failure, and a folder at the copy's name stays as it was while the package stays installed. An
// offer from the server leaves the copy alone.
TEST_F(YUpdateInstallTest, APackageFromTheDiskReplacesTheInstalledCopyOnceItIsInPlace)
{
    auto package = Package(R"(<install name="P"><files name="Program" path="program"/></install>)");
    const std::string installed = m_main + "/setup.exe";
    WriteFile(installed, "the old copy");
    EXPECT_FALSE(Install(R"(<update name="P" package="1"/>)", *package));
    EXPECT_EQ(YReadFile(installed), "the old copy") << "an offer from the server";

    YXMLItem local;
    m_context.SetLocalPackage(&local, package.get());
    auto damaged = InMemory("no library");
    EXPECT_THROW(Install(R"(<update name="P" package="2"/>)", *damaged), YException);
    EXPECT_EQ(YReadFile(installed), "the old copy") << "a package that failed";

    m_box.WriteFile("outside/victim", "precious");
    fs::create_symlink(m_box.Path("outside/victim"), installed + ".ysetup-partial");
    EXPECT_FALSE(Install(R"(<update name="P" package="3"/>)", *package));
    EXPECT_TRUE(YReadFile(installed) == kStub);
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(YReadFile(m_box.Path("outside/victim")), "precious");
    EXPECT_TRUE(fs::is_symlink(installed + ".ysetup-partial")) << "not ours to remove";
    EXPECT_EQ(UpdatePartialCount(m_main), 1u) << "only the planted link";

    fs::remove(installed);
    fs::create_directory(installed);
    WriteFile(installed + "/inside", "the folder's");
    EXPECT_FALSE(Install(R"(<update name="P" package="4"/>)", *package));
    EXPECT_EQ(YReadFile(installed + "/inside"), "the folder's");
    EXPECT_EQ(UpdatePartialCount(m_main), 1u) << "the temporary went again";
    EXPECT_NE(YReadFile(m_main + "/setup.state").find("package=\"4\""), std::string::npos);
}

TEST_F(YUpdateInstallTest, ExecuteRunsAProgramOfTheProductInItsFolder)
{
    // Waits (at most ten seconds) for "go", then leaves a marker in its working directory.
    WriteFile(m_main + "/tools.sh",
              "#!/bin/sh\ni=0\nwhile [ ! -f go ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); "
              "done\necho ran > marker\n");
    fs::permissions(m_main + "/tools.sh", fs::perms(0755));
    auto package = Package(R"(<install name="P"><files name="Program" path="program"/></install>)");

    WriteFile(m_main + "/go", "");
    EXPECT_FALSE(Install(R"(<update name="P" package="1" execute="tools.sh"/>)", *package));
    EXPECT_EQ(YReadFile(m_main + "/marker"), "ran\n") << "waited for";

    fs::remove(m_main + "/go");
    fs::remove(m_main + "/marker");
    EXPECT_TRUE(Install(R"(<update name="P" package="2" execute="tools.sh" restart="1"/>)", *package));
    EXPECT_FALSE(fs::exists(m_main + "/marker")) << "not waited for";
    WriteFile(m_main + "/go", "");
    for (int i = 0; i < 200 && !fs::exists(m_main + "/marker"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(m_main + "/marker"));
}

TEST_F(YUpdateInstallTest, ExecuteRefusesProgramsOutsideTheProduct)
{
    WriteFile(m_box.Path("outside.sh"), "#!/bin/sh\necho ran > \"$HOME/../ran\"\n");
    fs::permissions(m_box.Path("outside.sh"), fs::perms(0755));
    fs::create_symlink(m_box.Path("outside.sh"), m_main + "/link.sh");
    auto package = Package(R"(<install name="P"><files name="Program" path="program"/></install>)");
    int serial = 0;
    for (const char* value : {"../x", "/bin/sh", "a/../../x", "..\\outside.sh", "link.sh", "docs",
                              "missing.sh", "C:/x"}) {
        SCOPED_TRACE(value);
        const std::string kind = std::to_string(++serial);
        m_offer = ParseXML("<update name=\"P\" package=\"" + kind + "\"/>");
        m_offer->SetAttribute("execute", YFromSystemText(value));
        EXPECT_YEXCEPTION(YInstallUpdate(m_context, *m_offer, *package),
                          std::string("Could not execute file \"") + value + "\".", 0);
        auto state = SavedState();
        YXMLItem* record = state->GetChild(state->GetChildCount() - 1);
        EXPECT_EQ(Utf8(record->GetAttribute("package", "")), kind) << "saved first";
    }
    EXPECT_FALSE(fs::exists(m_box.Path("ran")));
}

// The update-package mode.
class YRunUpdatePackageTest : public YUpdateInstallTest {
protected:
    void SetUp() override
    {
        YUpdateInstallTest::SetUp();
        WriteFile(m_main + "/setup.exe", "the old copy");
        m_definition = ParseXML(kDefinition);
        m_definition->AddSubItem("updateinformation")->SetAttribute("name", "Pack");
    }

    void Run() { YRunUpdatePackage(*m_definition, m_source); }
    static void SetValue(const YString& key, const YString& name, const YString& value)
    {
        YRegistryKey holder;
        holder.Create(Y_HKEY_LOCAL_MACHINE, YString(kYUninstallListPath) + key);
        holder.SetString(name, value);
    }

    std::unique_ptr<YXMLItem> m_definition;
    YMemoryStream m_source;
};

TEST_F(YRunUpdatePackageTest, RunsInTheInstalledFolder)
{
    struct Case {
        const char* uninstallString;  // null: as the installation wrote it
        const char* directory;        // relative to the sandbox
    };
    for (const Case& row : {Case{nullptr, ""}, Case{"Sample Product\\setup.exe", "root/opt"},
                            Case{"../opt/Sample Product/setup.exe", "root/usr"}}) {
        SCOPED_TRACE(row.uninstallString ? row.uninstallString : "installed");
        if (row.uninstallString)
            SetValue("\\SampleProduct", "UninstallString", YFromSystemText(row.uninstallString));
        fs::create_directories(m_box.Path(row.directory));
        fs::current_path(m_box.Path(row.directory));
        WriteFile(m_main + "/setup.exe", "the old copy");
        m_ui.runners.directories.clear();
        m_ui.log.Clear();

        Run();
        EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{"package installer"});
        EXPECT_EQ(m_ui.runners.directories, std::vector<std::string>{m_main});
        EXPECT_EQ(m_ui.runners.lastPackage, m_definition->FindSubItem("updateinformation"));
        EXPECT_EQ(m_ui.runners.lastSource, &m_source);
    }
}

TEST_F(YRunUpdatePackageTest, WithoutAnEntryTheOldCopyStays)
{
    // Keys a lookup by these names could reach: the list itself and a nested key.
    const std::string installed = m_main + "/setup.exe";
    SetValue("", "UninstallString", YFromSystemText(installed));
    SetValue("\\Vendor\\Product", "UninstallString", YFromSystemText(installed));
    struct Case {
        const char* name;
        bool installationName;
    };
    for (const Case& row : {Case{"", true}, Case{"Vendor\\Product", true}, Case{"Nothing", true},
                            Case{"Vendor\\Product", false}}) {
        SCOPED_TRACE(row.name);
        m_definition = ParseXML(kDefinition);
        m_definition->AddSubItem("updateinformation");
        if (row.installationName)
            m_definition->SetAttribute("installationname", row.name);
        else
            m_definition = ParseXML(R"(<install name="Vendor\Product"><updateinformation/></install>)");
        m_ui.log.Clear();
        Run();
        EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{std::string("error: ") + kNotFound});
        EXPECT_EQ(YReadFile(m_main + "/setup.exe"), "the old copy");
    }

}

} // namespace
