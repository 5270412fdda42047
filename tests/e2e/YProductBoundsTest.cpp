// The whole program over the demo product, at the bounds of what is the product's: a folder that
// was there before the installation, the modes of what it makes under any umask, a record naming
// places outside the product, pipes and devices where the program reads its files, a record that
// is gone, and the uninstaller left without removing anything.
#include "app/YRegistryKey.h"
#include "controls/YEdit.h"
#include "platform/YPlatformRegistry.h"
#include "setupui/YSetupWindow.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YLinkSwapRace.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace e2e {
namespace {

constexpr const char* kCompleted = "box Uninstallation has been completed.";
constexpr const char* kNoDefinition = "box Sorry. The software definition file has not been found.";

// The first bytes of a program: an ELF header or "#!".
bool BoundsIsProgram(const std::string& path)
{
    const std::string head = ReadFile(path).substr(0, 4);
    return head.rfind("#!", 0) == 0 || head == "\x7f" "ELF";
}

class YProductBounds : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }
    // The installed copy, as the uninstall entry starts it, with one of its buttons pressed.
    Ending Uninstall(const char* button = "Uninstall")
    {
        return Entry(Main("setup.exe"), {}, Pressing("uninstaller", button));
    }
    // "setup.state" with from replaced by to.
    void EditState(const std::string& from, const std::string& to, const std::string& path = "")
    {
        const std::string file = path.empty() ? Main("setup.state") : path;
        std::string state = ReadFile(file);
        const size_t at = state.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        m_box.WriteFile(fs::relative(file, Path()).string(), state.replace(at, from.size(), to));
    }
    // The installer with every default but the program folder, typed as folder ("" keeps it).
    Ending InstallInto(const std::string& folder)
    {
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = [folder](Driver& driver, YControl& window) {
            auto* wizard = dynamic_cast<YSetupWindow*>(&window);
            if (!folder.empty() && wizard && wizard->GetCurrentPage()
                && Utf8(wizard->GetCurrentPage()->GetName()) == "directories")
                if (auto* edit = dynamic_cast<YEdit*>(Driver::Find(&window, "main")))
                    edit->SetText(YFromSystemText(folder));
            AcceptDefaults(driver, window);
        };
        return Entry(Path("build/quillmere-setup"), {}, std::move(script));
    }
};

TEST_F(YProductBounds, AFolderThatWasThereBeforeTheInstallationStays)
{
    struct Case {
        const char* what;
        std::string folder;  // typed as the program folder; "" keeps the default
        bool oldRecord;      // "setup.state" as written before it recorded the folders made
        bool again;          // then installed over once more
        std::set<std::string> left;  // besides what was there before
        bool lost = false;           // "setup.state" deleted before installing again
        std::string usersFile = "";  // there before, named as a file of the product's
    };
    const std::set<std::string> topFolders = {"root/opt/Quillmere Notes/",
                                              "root/var/lib/Quillmere Notes/"};
    const Case cases[] = {
        {"the user's empty desktop chosen as the program folder", Path("home/Desktop"), false,
         false, {}},
        {"the default program folder, there and empty", "", false, false, {}},
        // Only the folders the definition names go (destinations, their folders, the menu's).
        {"a record without the folders made", "", true, false, topFolders},
        {"a record without the folders made, installed over", "", true, true, topFolders},
        // The folders that hold the product's files are an earlier installation's; the user's
        // own desktop stays all the same.
        {"the record lost, installed again", "", false, true, {}, true},
        {"the user's desktop as the program folder, the record lost, installed again",
         Path("home/Desktop"), false, true, {}, true},
        // Not an earlier installation's (neither its copy nor its entry is there): the folders
        // are the user's, though the product replaced a file in them.
        {"the default program folder holding a file the product also installs", "", false, false,
         {}, false, "root/opt/Quillmere Notes/docs/manual.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        fs::remove_all(Path("home"));
        MakeSystemFolders();
        if (c.folder.empty() && !c.oldRecord && !c.lost)
            m_box.MakeDirectory("root/opt/Quillmere Notes");
        if (!c.usersFile.empty())
            m_box.WriteFile(c.usersFile, "the user's own\n");
        std::set<std::string> before = Sandbox();
        // The product's now, it goes with the product.
        before.erase(c.usersFile);
        const std::string main = c.folder.empty() ? Main() : c.folder;
        ASSERT_EQ(InstallInto(c.folder).status, 0) << Err();
        ASSERT_TRUE(fs::exists(main + "/setup.state"));
        if (c.oldRecord) {
            std::string state = ReadFile(main + "/setup.state");
            const size_t start = state.find("<createdfolders>");
            const size_t end = state.find("</createdfolders>");
            ASSERT_NE(end, std::string::npos);
            m_box.WriteFile(fs::relative(main + "/setup.state", Path()).string(),
                            state.erase(start, end + 17 - start));
        }
        if (c.lost)
            fs::remove(main + "/setup.state");
        if (c.again) {
            ASSERT_EQ(InstallInto(c.folder).status, 0) << Err();
        }

        const Ending ending =
            Entry(main + "/setup.exe", {}, Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller", kCompleted}));
        std::set<std::string> expected = before;
        expected.insert(c.left.begin(), c.left.end());
        EXPECT_EQ(Sandbox(), expected);
    }
}

// The product installed in two folders: the uninstall entry names the one installed last, and the
// uninstaller of the other leaves it to it.
TEST_F(YProductBounds, TheEntryOfTheProductInstalledElsewhereStays)
{
    MakeSystemFolders();
    const std::string first = Path("home/first");
    ASSERT_EQ(InstallInto(first).status, 0) << Err();
    ASSERT_EQ(InstallInto("").status, 0) << Err();
    const auto entryNames = [] {
        YRegistryKey key;
        key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
        YPlatformRegistryHandle entry = nullptr;
        if (YPlatformRegistryOpenKey(key.GetHandle(), "QuillmereNotes", false, entry) != 0)
            return std::string();
        YPlatformRegistryValue value;
        YPlatformRegistryGetValue(entry, "UninstallString", value);
        YPlatformRegistryCloseKey(entry);
        return value.text;
    };
    std::string other = Main("setup.exe");
    std::replace(other.begin(), other.end(), '/', '\\');
    ASSERT_EQ(entryNames(), other);

    Ending ending = Entry(first + "/setup.exe", {}, Pressing("uninstaller", "Uninstall"));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u) << ReadFile(Path("log"));
    EXPECT_NE(log[1].find("could not be deleted"), std::string::npos) << log[1];
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(entryNames(), other);

    // The other's uninstaller takes it.
    ending = Uninstall();
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(entryNames(), "");
}

// Also over an earlier installation whose files another umask left open to everyone.
TEST_F(YProductBounds, WhatTheInstallationMakesHasFixedModesWhateverTheUmask)
{
    const auto expectFixedModes = [this] {
        size_t programs = 0;
        for (const auto& entry : fs::recursive_directory_iterator(Root(""))) {
            const std::string path = entry.path().string();
            struct stat status {};
            ASSERT_EQ(lstat(path.c_str(), &status), 0) << path;
            const mode_t mode = status.st_mode & 07777;
            if (S_ISDIR(status.st_mode)) {
                EXPECT_EQ(mode, 0755u) << path;
            } else {
                ASSERT_TRUE(S_ISREG(status.st_mode)) << path;
                const bool program = BoundsIsProgram(path);
                programs += program ? 1 : 0;
                EXPECT_EQ(mode, program ? 0755u : 0644u) << path;
            }
        }
        // The installed copy, the notebook and its plug-in copy.
        EXPECT_EQ(programs, 3u);
    };
    for (const mode_t mask : {mode_t(0), mode_t(077)}) {
        SCOPED_TRACE(mask);
        fs::remove_all(Path("root"));
        m_box.MakeDirectory("root");
        // The child the installer runs in takes the umask along.
        const mode_t saved = umask(mask);
        const Ending ending = Install();
        umask(saved);
        ASSERT_FALSE(ending.killed);
        ASSERT_EQ(ending.status, 0) << Err();
        expectFixedModes();

        for (const auto& entry : fs::recursive_directory_iterator(Root("opt")))
            if (entry.is_regular_file())
                fs::permissions(entry.path(), fs::perms(0666));
        umask(mask);
        const Ending again = Install();
        umask(saved);
        ASSERT_EQ(again.status, 0) << Err();
        SCOPED_TRACE("installed over");
        expectFixedModes();
    }
}

TEST_F(YProductBounds, ARecordNamingPlacesOutsideTheProductDeletesNothingThere)
{
    MakeSystemFolders();
    ASSERT_EQ(Install().status, 0) << Err();
    fs::rename(Path("root"), Path("installed"));
    const std::string victim = Path("victim");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits;  // of "setup.state"
        bool fromVictim;  // the record and the installed copy copied there and started there
        int status;
        std::string box;  // "" for the completion with files left
        bool planted = false;  // a link to that folder planted at "linked" in the program folder
    };
    const Case cases[] = {
        {"a destination elsewhere",
         {{"currentpath=\"" + Main() + "\"", "currentpath=\"" + victim + "\""}}, false, 0, ""},
        {"a destination climbing out of the product",
         {{"currentpath=\"" + Main() + "\"", "currentpath=\"" + Main() + "/../../../victim\""}},
         false, 0, ""},
        {"a main path and a destination that are not absolute, started from another folder",
         {{"mainpath=\"" + Main() + "\"", "mainpath=\".\""},
          {"currentpath=\"" + Root("var/lib/Quillmere Notes/Plugins") + "\"",
           "currentpath=\"Plugins\""}},
         true, 0, ""},
        // Folders of the user's, one of them reached by climbing out of the product.
        {"a record of made folders naming places outside the product",
         {{"<createdfolders>", "<createdfolders><folder path=\"" + victim
                                   + "/empty\"/><folder path=\"" + victim
                                   + "\"/><folder path=\"" + Path("home/Desktop/x")
                                   + "\"/><folder path=\"" + Main("../../../victim/empty")
                                   + "\"/>"}},
         false, 0, ""},
        // The levels above them unlisted: each is reached from the program folder, not through
        // the link.
        {"a record of made folders below a link planted in the program folder",
         {{"<createdfolders>", "<createdfolders><folder path=\"" + Main("linked/empty")
                                   + "\"/><folder path=\"" + Main("linked/Plugins/docs")
                                   + "\"/>"}},
         false, 0, "", true},
        // A damaged record.
        {"a file name climbing out of the product",
         {{"name=\"quillmere.sh\"", "name=\"../../../victim/quillmere.sh\""}}, false, 3,
         "box The installation's record names \"../../../victim/quillmere.sh\", which lies "
         "outside the product; nothing has been removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("root"));
        fs::copy(Path("installed"), Path("root"), fs::copy_options::recursive);
        // A folder of someone else's holding files of the product's names and an empty folder.
        fs::remove_all(victim);
        for (const char* name : {"quillmere.sh", "quillmere.png", "docs/manual.txt",
                                 "docs/changes.txt", "Plugins/quillmere.plugin"})
            m_box.WriteFile(std::string("victim/") + name, "someone else's");
        m_box.MakeDirectory("victim/empty");
        m_box.MakeDirectory("victim/Plugins/docs");
        m_box.MakeDirectory("home/Desktop/x");
        if (c.planted)
            fs::create_directory_symlink(victim, Main("linked"));
        std::string statePath = Main("setup.state");
        if (c.fromVictim) {
            fs::copy_file(Main("setup.exe"), victim + "/setup.exe");
            fs::copy_file(Main("setup.state"), victim + "/setup.state");
            statePath = victim + "/setup.state";
        }
        for (const auto& [from, to] : c.edits)
            EditState(from, to, statePath);
        const std::string before = YChecksumListing(victim);

        const Ending ending = Entry(c.fromVictim ? victim + "/setup.exe" : Main("setup.exe"), {},
                                   Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, c.status);
        const std::vector<std::string> log = Log();
        ASSERT_EQ(log.size(), 2u) << ReadFile(Path("log"));
        if (c.box.empty()) {
            EXPECT_NE(log[1].find("could not be deleted"), std::string::npos) << log[1];
        } else {
            EXPECT_EQ(log[1], c.box);
        }
        EXPECT_EQ(YChecksumListing(victim), before);
        EXPECT_TRUE(fs::is_directory(Path("home/Desktop/x")));
    }
}

TEST_F(YProductBounds, PipesAndDevicesWhereTheProgramReadsEndAtOnceWithTheirMessage)
{
    m_box.MakeDirectory("media");
    fs::copy_file(Executable(), Path("media/ysetup"));
    Script exiting;
    exiting.act = [](Driver& driver, YControl& window) {
        if (dynamic_cast<YSetupWindow*>(&window))
            driver.Press(window, "Exit", "exit");
    };
    enum Kind { kPipe, kZeroDevice, kFolder };
    struct Case {
        const char* what;
        const char* name;   // beside the program
        Kind kind;
        bool setupData;     // a good "setup.dat" beside it as well
        std::vector<std::string> arguments;
        int status;
        std::string first;  // the first thing shown
    };
    const std::string corrupt = "box The installer is corrupt, please download it again.";
    const std::string md5 = Path("media/setup.dat");
    const std::string notAFile =
        "box File \"" + md5 + "\" could not be open. It is not a regular file.";
    // A record that is there but no file is damaged, not missing.
    const std::string damaged = "box The installation's record \"setup.state\" is damaged. Please "
                                "install the software again.\\nThe file \""
                                + Path("media/setup.state")
                                + "\" cannot be used: it is not a regular file.";
    const Case cases[] = {
        {"the record, a pipe", "setup.state", kPipe, false, {}, 3, damaged},
        {"the record, the zero device", "setup.state", kZeroDevice, false, {}, 3, damaged},
        {"the payload, a pipe", "setup.dat", kPipe, false, {}, 3, corrupt},
        {"the payload, the zero device", "setup.dat", kZeroDevice, false, {}, 3, corrupt},
        // A digest that is there but no file leaves the payload unchecked: a damaged installer.
        {"the digest, a pipe", "setup.dat.md5", kPipe, true, {}, 3, corrupt},
        {"the digest, the zero device", "setup.dat.md5", kZeroDevice, true, {}, 3, corrupt},
        {"the digest, a folder", "setup.dat.md5", kFolder, true, {}, 3, corrupt},
        // Nothing to make a digest of: refused before anything waits on it or reads it.
        {"a digest made of a pipe", "setup.dat", kPipe, false, {"md5", md5}, 1, notAFile},
        {"a digest made of the zero device", "setup.dat", kZeroDevice, false, {"md5", md5}, 1,
         notAFile},
        {"a digest made of a folder", "setup.dat", kFolder, false, {"md5", md5}, 1, notAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"setup.state", "setup.dat", "setup.dat.md5"})
            fs::remove_all(Path(std::string("media/") + name));
        if (c.setupData)
            fs::copy_file(Path("build/setup.dat"), Path("media/setup.dat"));
        const std::string special = Path(std::string("media/") + c.name);
        if (c.kind == kPipe)
            ASSERT_EQ(mkfifo(special.c_str(), 0644), 0);
        else if (c.kind == kZeroDevice)
            fs::create_symlink("/dev/zero", special);
        else
            fs::create_directory(special);
        const Ending ending = Entry(Path("media/ysetup"), c.arguments, exiting);
        ASSERT_FALSE(ending.killed) << "the program waited on the " << c.name;
        EXPECT_EQ(ending.status, c.status);
        const std::vector<std::string> log = Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], c.first);
        if (!c.arguments.empty()) {
            EXPECT_FALSE(fs::exists(md5 + ".md5")) << "no digest written";
        }
    }
}

// An installer whose last bytes are missing (a download that stopped short, the program in front
// of its payload whole) is a damaged installer; an installed copy, which carries no payload, beside
// its lost record misses that record.
TEST_F(YProductBounds, ACutInstallerIsCorruptAndAnInstalledCopyWithoutItsRecordSaysWhatIsMissing)
{
    MakeSystemFolders();
    ASSERT_EQ(Install().status, 0) << Err();
    fs::remove(Main("setup.state"));
    const Ending ending = Uninstall();
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 3);
    EXPECT_EQ(Log(), std::vector<std::string>{kNoDefinition});

    m_box.MakeDirectory("downloads");
    const uintmax_t whole = fs::file_size(Path("build/quillmere-setup"));
    for (const uintmax_t missing : {uintmax_t(1000), uintmax_t(16), uintmax_t(1)}) {
        SCOPED_TRACE(std::to_string(missing) + " bytes missing");
        const std::string cut = Path("downloads/quillmere-setup");
        fs::copy_file(Path("build/quillmere-setup"), cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, whole - missing);
        const Ending cutEnding = Entry(cut, {}, Script{});
        ASSERT_FALSE(cutEnding.killed);
        EXPECT_EQ(cutEnding.status, 3);
        EXPECT_EQ(Log(), std::vector<std::string>{
                             "box The installer is corrupt, please download it again."});
    }
}

// The program as a tool that strips its section headers leaves it: its header naming none, the
// file ending where its segments end.
std::string BoundsWithoutSectionHeaders(std::string program)
{
    Elf64_Ehdr header;
    std::memcpy(&header, program.data(), sizeof header);
    uint64_t end = header.e_phoff + uint64_t(header.e_phnum) * header.e_phentsize;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, program.data() + header.e_phoff + uint64_t(i) * header.e_phentsize,
                    sizeof segment);
        end = std::max(end, segment.p_offset + segment.p_filesz);
    }
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = 0;
    std::memcpy(program.data(), &header, sizeof header);
    program.resize(end);
    return program;
}

// The installer built as the README builds it (its program stripped with "strip -o", then "ypack
// sfx") and cut inside its program: the cut took the program's unloaded tail (its section
// headers), so it starts, and it is a damaged installer, not a program without a definition. A
// cut through the loaded part never starts: the system ends it. The stripped program whole, with
// nothing beside it or installed as the product's copy, is what it was.
TEST_F(YProductBounds, AnInstallerCutInsideItsProgramIsCorrupt)
{
    const ProgramRun strip = RunExecutable("/usr/bin/strip",
                                           {"-o", Path("build/ysetup-stub"), Executable()}, Path(),
                                           Path("strip"), {}, 60);
    ASSERT_EQ(strip.ending.status, 0) << strip.err;
    YPackWriteSfx(Y(Path("build/ysetup-stub")), Y(Path("build/setup.dat")),
                  Y(Path("build/stripped-setup")));
    const std::string program = ReadFile(Path("build/ysetup-stub"));
    const std::string installer = ReadFile(Path("build/stripped-setup"));
    ASSERT_LT(program.size(), fs::file_size(Executable())) << "stripped";
    ASSERT_EQ(installer.compare(0, program.size(), program), 0);
    const std::string unsectioned = BoundsWithoutSectionHeaders(program);
    ASSERT_LT(unsectioned.size() + 2000, program.size());

    const std::string corrupt = "box The installer is corrupt, please download it again.";
    struct Case {
        const char* what;
        std::string bytes;
        std::string box;
    };
    const Case cases[] = {
        {"the installer cut 16 bytes before its program's end",
         installer.substr(0, program.size() - 16), corrupt},
        {"the installer cut 2,000 bytes before its program's end",
         installer.substr(0, program.size() - 2000), corrupt},
        {"a program without section headers cut 16 bytes short",
         unsectioned.substr(0, unsectioned.size() - 16), corrupt},
        {"the stripped program alone", program, kNoDefinition},
        {"a program without section headers alone", unsectioned, kNoDefinition},
    };
    m_box.MakeDirectory("downloads");
    const std::string file = Path("downloads/quillmere-setup");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_box.WriteFile("downloads/quillmere-setup", c.bytes);
        fs::permissions(file, fs::perms(0755));
        const Ending ending = Entry(file, {}, Script{});
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 3);
        EXPECT_EQ(Log(), std::vector<std::string>{c.box});
    }

    // Started for real without a display: a cut in the unloaded tail starts and ends with the
    // window system's message (before it would look at its file); a cut through the loaded part
    // ends before the program runs, as the shell says, 128 + SIGSEGV, and without a message.
    const std::string noDisplay = "No display is available.";
    const struct {
        const char* what;
        size_t missing;
        const char* status;
        bool ran;
    } starts[] = {{"cut 16 bytes before the program's end", 16, "255\n", true},
                  {"cut 100,000 bytes before the program's end", 100000, "139\n", false}};
    for (const auto& c : starts) {
        SCOPED_TRACE(c.what);
        m_box.WriteFile("downloads/quillmere-setup",
                        installer.substr(0, program.size() - c.missing));
        fs::permissions(file, fs::perms(0755));
        const ProgramRun run =
            RunExecutable("/bin/sh", {"-c", "\"$0\"; echo $?", file}, Path(), Path("started"),
                          {{"DISPLAY", ""}, {"Y_WINDOW_BACKEND", ""}}, 60);
        ASSERT_FALSE(run.ending.killed);
        EXPECT_EQ(run.out, c.status) << run.err;
        EXPECT_EQ(run.err.find(noDisplay) != std::string::npos, c.ran) << run.err;
    }

    // Installed from the stripped installer, its copy is the stripped program and uninstalls.
    MakeSystemFolders();
    m_server.SetIndex("<updates/>");
    Script install;
    install.act = &AcceptDefaults;
    ASSERT_EQ(Entry(Path("build/stripped-setup"), {}, std::move(install)).status, 0) << Err();
    EXPECT_TRUE(ReadFile(Main("setup.exe")) == program);
    const Ending uninstalled = Uninstall();
    ASSERT_FALSE(uninstalled.killed);
    EXPECT_EQ(uninstalled.status, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller", kCompleted}));
}

// A record or a payload that cannot be used, whatever is wrong with it, ends the run with the
// damaged status and says which of the two is damaged; nothing is removed or installed.
TEST_F(YProductBounds, ADamagedRecordOrAHostilePayloadEndsAsDamagedAndSaysWhich)
{
    MakeSystemFolders();
    ASSERT_EQ(Install().status, 0) << Err();
    fs::rename(Path("root"), Path("installed"));
    const std::string record = "box The installation's record \"setup.state\" is damaged. Please "
                               "install the software again.\\n";
    // The first of the attribute's occurrences, the root's, taken out.
    auto without = [](const std::string& attribute) {
        return [attribute](std::string state) {
            const size_t at = state.find(" " + attribute + "=\"");
            return at == std::string::npos
                       ? state
                       : state.erase(at, state.find('"', at + attribute.size() + 3) + 1 - at);
        };
    };
    auto replacing = [](const std::string& from, const std::string& to) {
        return [from, to](std::string state) {
            const size_t at = state.find(from);
            return at == std::string::npos ? state : state.replace(at, from.size(), to);
        };
    };
    struct RecordCase {
        const char* what;
        std::function<std::string(std::string)> edit;
        std::vector<std::string> log;
    };
    const RecordCase records[] = {
        {"without \"adminrights\"", without("adminrights"),
         {record + "Could not find required attribute (adminrights)."}},
        {"without \"name\"", without("name"), {record + "Could not find required attribute (name)."}},
        {"without \"mainpath\"", without("mainpath"),
         {record + "Could not find required attribute (mainpath)."}},
        {"not a document", [](std::string) { return std::string("<install name=\"cut"); },
         {record + "The file \"" + Main("setup.state")
          + "\" cannot be read: it is cut short or its contents are damaged."}},
        {"an entry without its op", replacing("name=\"quillmere.png\" op=\"create\"", "name=\"quillmere.png\""),
         {"window uninstaller", record + "Could not find required attribute (op)."}},
        {"a file name climbing out of the product",
         replacing("name=\"quillmere.sh\"", "name=\"../../quillmere.sh\""),
         {"window uninstaller", "box The installation's record names \"../../quillmere.sh\", "
                                "which lies outside the product; nothing has been removed."}},
    };
    for (const RecordCase& c : records) {
        SCOPED_TRACE(std::string("a record ") + c.what);
        fs::remove_all(Path("root"));
        fs::copy(Path("installed"), Path("root"), fs::copy_options::recursive);
        const std::string state = ReadFile(Main("setup.state"));
        const std::string edited = c.edit(state);
        ASSERT_NE(edited, state);
        m_box.WriteFile(fs::relative(Main("setup.state"), Path()).string(), edited);
        const std::set<std::string> before = Sandbox();
        const Ending ending = Uninstall();
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 3);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(Sandbox(), before) << "nothing removed";
    }

    // Payloads naming a place above their destination, by a file's name or a folder's, and
    // definitions without what the wizard or the installation reads.
    fs::remove_all(Path("root"));
    MakeSystemFolders();
    fs::copy(DemoFolder() + "/files", Path("hostile"), fs::copy_options::recursive);
    m_box.WriteFile("hostile/escaped.txt", "out of the product");
    for (const char* name : {"manual.txt", "changes.txt"})
        fs::copy_file(DemoFolder() + "/files/program/docs/" + name, Path(std::string("hostile/") + name));
    const std::string corrupt = "box The installer is corrupt, please download it again.\\n";
    struct PayloadCase {
        const char* what;
        std::string from, to;  // in the demo's definition
        std::string box;
    };
    const PayloadCase payloads[] = {
        {"a file name with '..'", "<file name=\"quillmere.png\" op=\"create\"/>",
         "<file name=\"../escaped.txt\" op=\"create\"/>", corrupt + "Invalid file contents."},
        {"a folder named '..'", "<dir name=\"docs\" op=\"create\">",
         "<dir name=\"..\" op=\"create\">", corrupt + "Invalid file contents."},
        {"a folder choice without its id", "<directory id=\"shared\" ", "<directory ",
         corrupt + "Could not find required attribute (id)."},
        {"a shortcut without its name", "<shortcut name=\"Manual\" ", "<shortcut ",
         corrupt + "Could not find required attribute (name)."},
    };
    for (const PayloadCase& c : payloads) {
        SCOPED_TRACE(c.what);
        std::string definition = ReadFile(DemoFolder() + "/install.xml");
        const size_t at = definition.find(c.from);
        ASSERT_NE(at, std::string::npos);
        m_box.WriteFile("hostile.xml", definition.replace(at, c.from.size(), c.to));
        YPackBuild(Y(Path("hostile.xml")), Y(Path("hostile")), Y(Path("hostile.dat")));
        YPackWriteSfx(Y(Executable()), Y(Path("hostile.dat")), Y(Path("hostile-setup")));
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        const Ending ending = Entry(Path("hostile-setup"), {}, std::move(script));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 3);
        const std::vector<std::string> log = Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), c.box), 1) << ReadFile(Path("log"));
        EXPECT_FALSE(fs::exists(Root("opt/escaped.txt")));
        EXPECT_FALSE(fs::exists(Root("opt/manual.txt")));
    }
}

TEST_F(YProductBounds, LeavingTheUninstallerWithoutRemovingIsAnAbort)
{
    MakeSystemFolders();
    ASSERT_EQ(Install().status, 0) << Err();
    const std::set<std::string> installed = Sandbox();
    // By its Cancel button, and by the window's close button.
    Ending ending = Uninstall("Cancel");
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(Log(), std::vector<std::string>{"window uninstaller"});

    Script closing;
    closing.act = [](Driver& driver, YControl& window) {
        if (Utf8(window.GetName()) == "uninstaller")
            driver.backend->InjectClose(driver.system->GetBackendWindow(&window));
    };
    ending = Entry(Main("setup.exe"), {}, std::move(closing));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(Sandbox(), installed);
}

} // namespace
} // namespace e2e
