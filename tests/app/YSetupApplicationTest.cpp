// The main routine's modes, each run against a fixture executable (an installer made by ypack, or
// a plain file) and the files beside it, with the recording setup windows; then the checksum
// generator and the self-replacement in detail.
#include "app/YRegistryKey.h"
#include "app/YSetupApplication.h"
#include "core/YSystemText.h"
#include "io/hash/YMD5Stream.h"
#include "io/streams/YStdFileStream.h"
#include "platform/YPlatformProcess.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/support/YPythonHTTPServer.h"
#include "tests/support/YSmallDisk.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tools/ypack/YPackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The part before the colon is how the recording windows mark an error box in the log; the message
// follows it.
constexpr const char* kCorrupt = "error: The installer is corrupt, please download it again.";
constexpr const char* kNoDefinition =
    "error: Sorry. The software definition file has not been found.";
// The reply to this question is taken from the answers a row sets in ui.dialogs.
constexpr const char* kQuestion =
    "question: We are very sorry, but the installer is corrupt. It is strongly recommended to "
    "download it again.\n\nDo you want to try to install the software anyway?";

// The temporaries the checksum generator and the self-replacement leave in folder.
size_t SetupAppPartials(const std::string& folder)
{
    size_t count = 0;
    // Looks at the folder itself and not below it. The mark may stand anywhere in a name, so a
    // temporary with more text behind the mark is counted too.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().find(".ysetup-partial") != std::string::npos;
    return count;
}

const char* const kSampleDefinition = R"(<install name="Sample" installationname="SampleProduct">
    <files name="Program" path="program"><file name="a.bin" op="create"/></files></install>)";
// The updateinformation element is the only difference from the definition above; with it the run
// ends in the package installer and not in the wizard.
const char* const kPackageDefinition = R"(<install name="Sample" installationname="SampleProduct">
    <updateinformation name="Pack"/>
    <files name="Program" path="program"><file name="a.bin" op="create"/></files></install>)";

// The program part of every installer.
const std::string kProgramStub = "#!/bin/sh\n# the installer's program\nexit 0\n";

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

uint32_t Mode(const std::string& path)
{
    // The mask keeps the nine read, write and execute bits, so the result compares directly with
    // an octal mode such as 0755.
    return uint32_t(fs::status(path).permissions() & fs::perms::all);
}

// Plants a link at a name again and again (whenever nothing is there) until stopped.
class SetupAppLinkPlanter {
public:
    // The thread starts inside the initializer list and takes its own copies of both strings, as
    // the caller's may be gone while it still runs. symlink fails while the name is taken, which
    // is the usual case, so its result is ignored.
    SetupAppLinkPlanter(const std::string& target, const std::string& name)
        : m_thread([this, target, name] {
              while (!m_stop.load(std::memory_order_relaxed))
                  (void)symlink(target.c_str(), name.c_str());
          })
    {
    }
    // Destroying a thread that is still joinable would end the process, so the planter is stopped
    // on every way out of the test.
    ~SetupAppLinkPlanter() { Stop(); }
    void Stop()
    {
        m_stop = true;
        // Lets Stop be called twice, by the test and then by the destructor.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Declared before the thread: members are initialised in this order, and the thread reads the
    // flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class YSetupApplicationTest : public testing::Test {
protected:
    // The path that Run sets is held by the platform layer and would otherwise outlast the test.
    ~YSetupApplicationTest() override { YPlatformSetExecutablePath(""); }

    YString Y(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }

    // A payload library made by ypack from the definition and a file of size bytes.
    std::string Library(const std::string& definition, size_t size = 3000)
    {
        // The counter names the folder and also seeds the noise, so the libraries of one test
        // differ: the first is library1 with seed 1, the second library2 with seed 2.
        const std::string folder = "library" + std::to_string(++m_libraries);
        box.WriteFile(folder + "/def.xml", definition);
        // The path below src repeats the definition's path="program" and its file name a.bin.
        box.WriteFile(folder + "/src/program/a.bin", Noise(size, unsigned(m_libraries)));
        YPackBuild(Y(folder + "/def.xml"), Y(folder + "/src"), Y(folder + "/setup.dat"),
                   YPackMethod::ZLib);
        return box.ReadFile(folder + "/setup.dat");
    }
    // An executable at relative: the stub with payload behind it, or a plain file without one.
    void Installer(const std::string& relative, const std::string& payload)
    {
        // "stub" and "payload" are scratch files written anew by each call; only the joined file
        // at relative is kept.
        box.WriteFile("stub", kProgramStub);
        fs::permissions(box.Path("stub"), fs::perms(0755));
        box.WriteFile("payload", payload);
        fs::create_directories(fs::path(box.Path(relative)).parent_path());
        YPackWriteSfx(Y("stub"), Y("payload"), Y(relative));
    }
    // The extra last line makes a plain executable differ from the bare stub, so a comparison can
    // tell which of the two was copied.
    void Plain(const std::string& relative, const std::string& bytes = kProgramStub + "# plain\n")
    {
        box.WriteFile(relative, bytes);
        fs::permissions(box.Path(relative), fs::perms(0755));
    }

    // Runs the application over the executable at relative with the arguments (none: the
    // executable's path, as the entry function gives them).
    int Run(const std::string& relative, const std::vector<std::string>& arguments)
    {
        // Set before the application is made, because the mode depends on the executable's name
        // and on the files beside it.
        YPlatformSetExecutablePath(box.Path(relative));
        YSetupApplication application;
        if (arguments.empty())
            application.GetArguments().Add(Y(relative));
        for (const std::string& argument : arguments)
            application.GetArguments().Add(YFromSystemText(argument));
        application.Initialize();
        // Takes the place of the default patience, so that a replacement that cannot succeed fails
        // at once.
        application.SetReplaceAttempts(3, 0);
        const int result = application.Run();
        // Has to be read while the application still exists: its destructor, which runs on return,
        // deletes the windows left over.
        windowsAfterRun = ui.host.windows != nullptr;
        return result;
    }

    // The log without the GUI singleton's own lines (its deletion is counted by the host).
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines = ui.log.Lines();
        // rfind with position 0 matches only at the start, so "SetWindows" drops a line whatever
        // follows it.
        std::erase_if(lines, [](const std::string& line) {
            return line == "CreateWindows" || line.rfind("SetWindows", 0) == 0;
        });
        return lines;
    }

    YTestSandbox box;
    YSetupUIFakes ui;
    bool windowsAfterRun = false;
    int m_libraries = 0;
};

// The lines of the integrity check of a setup.dat of size bytes: the bar moves after each MiB.
std::vector<std::string> CheckLines(int64_t size)
{
    std::vector<std::string> lines = {"progress window:  0.." + YSetupLog::Number(double(size))
                                          + " = 0 [Checking installer integrity...]",
                                      "progress show"};
    // For a size of 2621440 the positions are 1048576, 2097152 and 2621440: the third step would
    // be 3145728 and is cut to the size. A size of exactly one MiB gives a single position, and so
    // does an empty file.
    for (int64_t at = 1 << 20;; at += 1 << 20) {
        lines.push_back("progress position 0: " + YSetupLog::Number(double(std::min(at, size))));
        if (at >= size)
            break;
    }
    lines.push_back("progress hide");
    lines.push_back("progress closed");
    return lines;
}

// Takes the first list by value, so the lines from CheckLines can be extended without touching
// another list.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Runs every row in a folder of its own and compares the whole log, the exit code, the folder each
// runner worked in and the fate of the windows. All rows share one sandbox, one registry and one
// set of recording windows, so whatever a row leaves there has to be reset or allowed for.
TEST_F(YSetupApplicationTest, ModesFollowTheArgumentsAndTheFilesBeside)
{
    const std::string installer = Library(kSampleDefinition);
    const std::string package = Library(kPackageDefinition);
    // Larger than two pieces of the check, so that the bar moves more than once.
    const std::string data = Library(kSampleDefinition, (5 << 20) / 2);
    const auto dataSize = int64_t(data.size());
    // Taken from the library itself; rows with a wrong digest use that of other bytes.
    const std::string digest = MD5Hex(data);
    const std::string state = "<install name=\"Sample\" mainpath=\"x\"/>";

    // The package's installed product, found through its uninstall entry, with its record.
    box.WriteFile("installed/setup.exe", "the old copy");
    box.WriteFile("installed/setup.state", state);
    {
        // The last part of the key is the installationname in the package's definition. That is
        // the link from the package to the folder "installed", where its runner has to work.
        YRegistryKey key;
        key.Create(Y_HKEY_LOCAL_MACHINE, YString(kYUninstallListPath) + "\\SampleProduct");
        key.SetString("UninstallString", Y("installed/setup.exe"));
    }

    enum Kind { kInstaller, kPackage, kPlain };
    struct Row {
        std::string name;
        Kind kind;
        std::string executable;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> beside;
        // As Log returns it, without the lines about creating and setting the windows.
        std::vector<std::string> log;
        // The rows expect 0 for a finished run, 1 when the wizard throws, 3 for a missing or
        // corrupt payload or a failed update manager, and 255 when the question is declined.
        int exitCode = 0;
        bool keepsWindows = false;  // for the module's destructor to delete
        std::deque<bool> answers = {};
        // Called while a runner runs; throwing from it stands for a runner that fails.
        std::function<void()> onRun = {};
        std::string runnerFolder = "";  // relative to the sandbox; empty: the executable's
    };
    // Together the rows fix an order of precedence: a payload inside the executable first, then
    // the keywords "update" and "updatesetup", then setup.state, and setup.dat last. Keywords
    // match in any case, and a file title of "updatesetup" counts like the keyword.
    const std::vector<Row> rows = {
        {"a payload wins over setup.state and update", kInstaller, "setup.exe", {"update"},
         {{"setup.state", state}}, {"wizard"}},
        {"a payload with arguments", kInstaller, "product-setup.exe", {"whatever", "x"}, {}, {"wizard"}},
        {"the update manager in any case", kPlain, "setup.exe", {"UPDATE"},
         {{"setup.state", state}}, {"update manager"}, 0, true},
        {"an installed copy without a keyword uninstalls", kPlain, "setup.exe", {},
         {{"setup.state", state}}, {"uninstaller"}},
        {"setup.state wins over setup.dat", kPlain, "setup.exe", {"install"},
         {{"setup.state", state}, {"setup.dat", installer}}, {"uninstaller"}},
        {"updatesetup by its file title", kPlain, "updatesetup.exe", {},
         {{"setup.state", state}, {"setup.exe", "old"}}, {}, 0, true},
        {"updatesetup of the installed copy itself", kPlain, "setup.exe", {"UpdateSetup"},
         {{"setup.state", state}}, {}, 0, true},
        {"setup.dat without a digest", kPlain, "setup.exe", {}, {{"setup.dat", data}}, {"wizard"}},
        {"setup.dat with an empty digest file", kPlain, "setup.exe", {},
         {{"setup.dat", data}, {"setup.dat.md5", ""}}, {"wizard"}},
        {"setup.dat with its digest in lower case", kPlain, "setup.exe", {},
         {{"setup.dat", data}, {"setup.dat.md5", Lower(digest) + "\r\n"}},
         Joined(CheckLines(dataSize), {"wizard"})},
        {"a wrong digest, declined", kPlain, "setup.exe", {},
         {{"setup.dat", data}, {"setup.dat.md5", MD5Hex("other") + "\n"}},
         Joined(CheckLines(dataSize), {kQuestion}), 255, true, {false}},
        {"a wrong digest, accepted", kPlain, "setup.exe", {},
         {{"setup.dat", data}, {"setup.dat.md5", MD5Hex("other") + "\n"}},
         Joined(CheckLines(dataSize), {kQuestion, "wizard"}), 0, false, {true}},
        // A missing or corrupt payload ends with status 3; without any, the record of an
        // installed copy is what is missing.
        {"nothing beside", kPlain, "setup.exe", {}, {}, {kNoDefinition}, 3},
        {"a setup.dat that is neither a library nor a downloader definition", kPlain, "setup.exe",
         {}, {{"setup.dat", "not a library and not XML"}}, {kCorrupt}, 3},
        {"an empty setup.dat", kPlain, "setup.exe", {}, {{"setup.dat", ""}}, {kCorrupt}, 3},
        {"a setup.dat of blanks only", kPlain, "setup.exe", {}, {{"setup.dat", " \r\n\t \n"}},
         {kCorrupt}, 3},
        {"an update package", kPackage, "setup.exe", {}, {}, {"package installer"}, 0, false, {},
         {}, "installed"},
        {"the wizard fails offline: its error, no downloader", kInstaller, "setup.exe", {}, {},
         {"wizard", "error: offline"}, 1, false, {},
         [] { throw YException("offline"); }},
        {"the update manager fails", kPlain, "setup.exe", {"update"}, {{"setup.state", state}},
         {"update manager", kCorrupt}, 3, false, {},
         [] { throw YException("no server"); }},
    };

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        // Named by index, so the files beside one row's executable are never found by another row.
        const std::string folder = "row" + std::to_string(i);
        const std::string executable = folder + "/" + row.executable;
        if (row.kind == kPlain)
            Plain(executable);
        else
            Installer(executable, row.kind == kInstaller ? installer : package);
        for (const auto& [name, bytes] : row.beside)
            box.WriteFile(folder + "/" + name, bytes);
        // The log, the runners' folders, the failure hook and the answers are set afresh for each
        // row. The host's counters are not, which does no harm as they are only compared with each
        // other.
        ui.log.Clear();
        ui.runners.directories.clear();
        ui.runners.onRun = row.onRun;
        ui.dialogs.answers = row.answers;

        EXPECT_EQ(Run(executable, row.arguments), row.exitCode);
        // Read from the raw log, since Log drops this line.
        EXPECT_EQ(ui.log.Lines().front(), "CreateWindows");
        EXPECT_EQ(Log(), row.log);
        // Every runner ran in the executable's folder (the package's: in the installed one).
        const auto runners = std::count_if(row.log.begin(), row.log.end(), [](const std::string& line) {
            return line == "wizard" || line == "update manager" || line == "package installer"
                   || line == "uninstaller";
        });
        const std::string runnerFolder =
            box.Path(row.runnerFolder.empty() ? folder : row.runnerFolder);
        // One entry is expected for each runner named in the row's log. A declined question names
        // none, so the list must be empty.
        EXPECT_EQ(ui.runners.directories, std::vector<std::string>(size_t(runners), runnerFolder));
        // Read inside Run before the application was destroyed; the next check looks at the state
        // afterwards.
        EXPECT_EQ(windowsAfterRun, row.keepsWindows);
        EXPECT_EQ(ui.host.deletions, ui.host.created) << "the module deletes what it made";
        // A download folder would be named after the executable without its extension, "setup" for
        // setup.exe, as the downloader test shows.
        EXPECT_FALSE(box.Exists(folder + "/" + fs::path(row.executable).stem().string()))
            << "no downloader folder";
        if (row.kind == kPlain && row.executable == "updatesetup.exe") {
            // setup.exe held "old" before the run, so equality means that the running file was
            // copied over it.
            EXPECT_EQ(box.ReadFile(folder + "/setup.exe"), box.ReadFile(executable));
        }
    }
    // Equal to the stub alone: the payload behind the package's program was left out of the
    // installed copy.
    EXPECT_EQ(box.ReadFile("installed/setup.exe"), kProgramStub)
        << "replaced by the package's program";
}

// A downloader definition, as the payload or as "setup.dat", is handed to the web downloader:
// its first request reaches the mirror.
TEST_F(YSetupApplicationTest, ADefinitionThatIsNoLibraryGoesToTheDownloader)
{
    const std::string config = box.Path("server.json");
    box.WriteFile("server.json", "{\"log\": \"" + box.Path("requests.log") + "\", \"folder\": \""
                                     + box.Path("www") + "\"}");
    // Left empty, so that each request for an index fails.
    box.MakeDirectory("www");
    PythonHTTPServer server(
        PythonHTTPServer::Fixture(Y_TEST_SOURCE_DIR "/tests/support/yhttp_fixture.py", config));
    // Without a running server the port in the definition below would mean nothing, so the test
    // stops here.
    ASSERT_EQ(server.Error(), "");
    const std::string definition = "<downloader ID=\"Prod\"><Mirror>http://127.0.0.1:"
                                   + std::to_string(server.Port()) + "/m</Mirror></downloader>";

    // Both rounds use the same server and definition; only the place of the definition changes.
    for (bool asPayload : {true, false}) {
        SCOPED_TRACE(asPayload ? "payload" : "setup.dat");
        const std::string folder = asPayload ? "in-payload" : "in-data";
        if (asPayload) {
            Installer(folder + "/setup.exe", definition);
        } else {
            Plain(folder + "/setup.exe");
            box.WriteFile(folder + "/setup.dat", definition);
        }
        // Emptied so that the first line read below is this round's request.
        box.WriteFile("requests.log", "");
        ui.log.Clear();

        // No mirror serves an index: the server could not be understood.
        EXPECT_EQ(Run(folder + "/setup.exe", {}), 4);
        std::istringstream requests(box.ReadFile("requests.log"));
        std::string first;
        std::getline(requests, first);
        // The path joins the mirror's address, the definition's ID and the index name: /m, then
        // Prod, then INDEX.ZIP. Only the first request is compared, so later attempts do not
        // matter.
        EXPECT_EQ(first, "GET /m/Prod/INDEX.ZIP HTTP/1.0");
        const std::vector<std::string> log = Log();
        // Guards the access to the last line but one. Lines before those two are progress and are
        // not compared.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "error: Could not connect to any download server. Please "
                                       "check your internet connection.");
        EXPECT_EQ(log.back(), "progress closed");
        EXPECT_TRUE(box.Exists(folder + "/setup")) << "the download folder";
        EXPECT_EQ(ui.runners.directories, std::vector<std::string>{}) << "no wizard";
    }
}

TEST_F(YSetupApplicationTest, MD5ModeWritesTheDigestInTheCurrentDirectory)
{
    Plain("bin/setup.exe");
    box.MakeDirectory("work");
    // The current directory is set apart from the executable's folder, so the test can tell in
    // which of them the digest lands.
    fs::current_path(box.Path("work"));
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
    };
    // A name as long as a digest file's may be: its temporary is no longer.
    const std::string longest = std::string(247, 'l') + ".dat";
    // 247 letters and ".dat" make 251 characters, and ".md5" brings the name to 255, the longest
    // that common Linux file systems take. A temporary named by adding to it could not be created.
    for (const Case& row : {Case{{"md5"}, "setup.dat"}, Case{{"MD5", "a b.dat"}, "a b.dat"},
                            Case{{"md5", longest}, longest}}) {
        SCOPED_TRACE(row.file);
        const std::string bytes = Noise(10000, 3);
        box.WriteFile("work/" + row.file, bytes);
        // A longer digest file of an earlier run is replaced whole.
        box.WriteFile("work/" + row.file + ".md5", std::string(100, 'x'));
        const std::string digest = MD5Hex(bytes);
        ui.log.Clear();

        // Only the run is captured. The capture ends before the first check, so that the messages
        // of failed checks are not swallowed.
        testing::internal::CaptureStdout();
        const int result = Run("bin/setup.exe", row.arguments);
        const std::string output = testing::internal::GetCapturedStdout();

        EXPECT_EQ(result, 0);
        // A digest and its newline take 33 bytes. Had the new text been written over the old 100
        // bytes in place, 67 of them would remain behind it.
        EXPECT_EQ(box.ReadFile("work/" + row.file + ".md5"), digest + "\n");
        EXPECT_EQ(output, "Generate MD5\n" + row.file + "\nProcessing...\nResulting hash: " + digest
                              + "\n");
        // The clipboard and the prompt come after the progress window has closed. No position line
        // is expected here, unlike in the integrity check of a setup.dat.
        EXPECT_EQ(Log(),
                  (std::vector<std::string>{"progress window:  0..1 = 0 [Generating MD5...]",
                                            "progress show", "progress hide", "progress closed",
                                            "clipboard: " + digest,
                                            "text prompt: Resulting MD5 hash is = " + digest}));
        // The run has to leave the current directory as it found it.
        EXPECT_EQ(fs::current_path(), fs::path(box.Path("work")));
        EXPECT_TRUE(windowsAfterRun) << "left to the module's destructor";
        EXPECT_EQ(SetupAppPartials(box.Path("work")), 0u);
        EXPECT_FALSE(box.Exists("bin/" + row.file + ".md5"));
    }
}

TEST_F(YSetupApplicationTest, MD5ModeFailuresWriteNothing)
{
    Plain("bin/setup.exe");
    box.MakeDirectory("work");
    fs::current_path(box.Path("work"));
    const std::string missing = box.Path("work/missing.dat");
    // The expected text comes from opening the same missing file directly, so the test does not
    // spell out the stream's own wording.
    const std::string openError =
        Utf8(Thrown([&] { YStdFileStream file(YFromSystemText(missing), Y_FILE_READ); }).message);
    box.WriteFile("work/setup.dat", "payload");
    // A folder that already has the digest's name makes the write fail, while the payload itself
    // can be read.
    box.MakeDirectory("work/folder.dat.md5");
    box.WriteFile("work/folder.dat", "payload");
    // A name too long for its digest file's: the failure names the digest file, not its temporary.
    const std::string blocked = std::string(248, 'b') + ".dat";
    // 248 letters and ".dat" make 252 characters, which can still be created; with ".md5" the name
    // has 256, one more than a name may have.
    box.WriteFile("work/" + blocked, "payload");

    struct Case {
        std::string file;
        std::string error;  // the start of the error box
        std::string digestFile;
    };
    for (const Case& row : {Case{missing, "error: " + openError, ""},
                            Case{"folder.dat", "error: Could not write file \"folder.dat.md5\". Is a "
                                               "directory", ""},
                            Case{blocked, "error: Could not write file \"" + blocked + ".md5\". File "
                                          "name too long", ""}}) {
        SCOPED_TRACE(row.file);
        ui.log.Clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run("bin/setup.exe", {"md5", row.file}), 1) << "a digest not written";
        const std::string output = testing::internal::GetCapturedStdout();
        const std::vector<std::string> log = Log();
        ASSERT_FALSE(log.empty());
        // Only the start is compared. The error box has to be the last line, after any progress.
        EXPECT_EQ(log.back().rfind(row.error, 0), 0u) << log.back();
        // No digest may reach the clipboard or the prompt when none was written.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.rfind("clipboard", 0) == 0
                                           || line.rfind("text prompt", 0) == 0;
                                }),
                  0);
        if (row.file == missing) {
            // The output stops before "Processing...", so the missing file is noticed before any
            // hashing is announced.
            EXPECT_EQ(output, "Generate MD5\n" + missing + "\n");
            EXPECT_FALSE(box.Exists("work/missing.dat.md5"));
        }
        if (!row.digestFile.empty()) {
            EXPECT_EQ(box.ReadFile("work/" + row.file + ".md5"), row.digestFile);
        }
        EXPECT_EQ(SetupAppPartials(box.Path("work")), 0u) << "a failed write leaves no temporary";
    }
    // The folder in the way is still a folder: the failed write has neither removed nor replaced
    // it.
    EXPECT_TRUE(fs::is_directory(box.Path("work/folder.dat.md5")));
}

TEST_F(YSetupApplicationTest, SelfReplacementCopiesTheRunningExecutable)
{
    struct Case {
        std::string executable;
        std::vector<std::string> arguments;
        bool installedCopy;  // a setup.exe to replace
    };
    const std::string program = kProgramStub + Noise(200000, 9);
    // The three ways in: by file title with no arguments, by keyword under another name, and by a
    // title in mixed case with an unrelated argument. The last has no setup.exe to replace, so the
    // copy is created.
    for (const Case& row : {Case{"updatesetup.exe", {}, true}, Case{"new.bin", {"updatesetup"}, true},
                            Case{"UpdateSetup.exe", {"else"}, false}}) {
        SCOPED_TRACE(row.executable);
        // Each row starts from an empty product folder, or the third would find the setup.exe made
        // by the second.
        fs::remove_all(box.Path("product"));
        Plain("product/" + row.executable, program);
        // The running file gets 0700 here and the old copy 0600 below, so the 0755 expected later
        // can come from neither of them.
        fs::permissions(box.Path("product/" + row.executable), fs::perms(0700));
        box.WriteFile("product/setup.state", "<install/>");
        if (row.installedCopy) {
            box.WriteFile("product/setup.exe", "the old copy");
            fs::permissions(box.Path("product/setup.exe"), fs::perms(0600));
        }
        ui.log.Clear();

        testing::internal::CaptureStderr();
        EXPECT_EQ(Run("product/" + row.executable, row.arguments), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Compared as a bool, which keeps more than 200000 bytes of noise out of a failure
        // message.
        EXPECT_TRUE(box.ReadFile("product/setup.exe") == program);
        EXPECT_EQ(Mode(box.Path("product/setup.exe")), 0755u);
        // The source stays where it is: it is copied, not moved.
        EXPECT_TRUE(box.ReadFile("product/" + row.executable) == program);
        EXPECT_EQ(SetupAppPartials(box.Path("product")), 0u);
        // A replacement that succeeds shows no box and no progress.
        EXPECT_EQ(Log(), std::vector<std::string>{});
    }
}

TEST_F(YSetupApplicationTest, SelfReplacementOntoItselfReturnsAtOnce)
{
    // The running file as "setup.exe" itself, and as a second name of the same file.
    struct Case {
        std::string executable;
        std::vector<std::string> arguments;
    };
    for (const Case& row : {Case{"setup.exe", {"updatesetup"}}, Case{"updatesetup.exe", {}}}) {
        SCOPED_TRACE(row.executable);
        fs::remove_all(box.Path("product"));
        Plain("product/setup.exe", kProgramStub + "# installed\n");
        fs::permissions(box.Path("product/setup.exe"), fs::perms(0700));
        // A hard link is a second path to the same file, so comparing paths would not reveal that
        // source and target are one.
        if (row.executable != "setup.exe")
            fs::create_hard_link(box.Path("product/setup.exe"), box.Path("product/" + row.executable));
        box.WriteFile("product/setup.state", "<install/>");
        struct stat before {};
        ASSERT_EQ(stat(box.Path("product/setup.exe").c_str(), &before), 0);
        // Were it to wait for the file, the default patience would outlast the test.
        YPlatformSetExecutablePath(box.Path("product/" + row.executable));
        // Built here and not through Run, which would shorten the patience and add the
        // executable's path as an argument.
        YSetupApplication application;
        for (const std::string& argument : row.arguments)
            application.GetArguments().Add(YFromSystemText(argument));
        application.Initialize();

        testing::internal::CaptureStderr();
        EXPECT_EQ(application.Run(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        struct stat after {};
        ASSERT_EQ(stat(box.Path("product/setup.exe").c_str(), &after), 0);
        // A new file moved into place would have another inode number, even with the same bytes.
        EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
        // A real replacement sets 0755, so the unchanged 0700 also shows that nothing was done.
        EXPECT_EQ(Mode(box.Path("product/setup.exe")), 0700u);
        EXPECT_EQ(box.ReadFile("product/setup.exe"), kProgramStub + "# installed\n");
        EXPECT_EQ(SetupAppPartials(box.Path("product")), 0u);
    }
}

TEST_F(YSetupApplicationTest, SelfReplacementGivesUpWithAnError)
{
    Plain("product/updatesetup.exe");
    box.WriteFile("product/setup.state", "<install/>");
    // Writing a file below it makes setup.exe a folder with contents, and a file cannot be renamed
    // onto a folder.
    box.WriteFile("product/setup.exe/inside", "a folder in the way");

    testing::internal::CaptureStderr();
    // Run allows only a few attempts without a pause, so giving up takes no noticeable time.
    EXPECT_EQ(Run("product/updatesetup.exe", {}), 255);
    const std::string error = testing::internal::GetCapturedStderr();

    // Only the start is fixed; the reason after the colon is left open.
    EXPECT_EQ(error.rfind("Could not replace the installed copy \"" + box.Path("product/setup.exe")
                              + "\": ",
                          0),
              0u)
        << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line";
    EXPECT_EQ(box.ReadFile("product/setup.exe/inside"), "a folder in the way");
    EXPECT_EQ(SetupAppPartials(box.Path("product")), 0u);
    EXPECT_EQ(Log(), std::vector<std::string>{});
}

// A full disk is told by the folder whose disk it is, and what to do; the installed copy stays.
TEST_F(YSetupApplicationTest, SelfReplacementOnAFullDiskNamesTheFolderToFree)
{
    YSmallDisk disk;
    const std::string product = box.Path("product");
    // Mounting needs rights that not every machine grants; the reason returned becomes the skip
    // message.
    if (const std::string why = disk.Mount(product, "size=1m,nr_inodes=64"); !why.empty())
        GTEST_SKIP() << "a file system cannot be mounted here: " << why;
    // All three files are written while there is still room, before the limits below take it away.
    Plain("product/updatesetup.exe");
    box.WriteFile("product/setup.state", "<install/>");
    box.WriteFile("product/setup.exe", "the old copy");
    struct Room {
        const char* what;
        uint64_t inodes;
        uint64_t pages;
    };
    // Two ways for a disk to be full: with no inode left the temporary cannot be created, and with
    // no page left it is created but cannot be filled.
    for (const Room& room :
         {Room{"no file can be made", 0, 64}, Room{"no page can be written", 64, 0}}) {
        SCOPED_TRACE(room.what);
        // Both rounds use one mount. The limits are set again first because the first round leaves
        // no inodes and the second needs 64.
        ASSERT_TRUE(disk.Limit("size=1m,nr_inodes=64"));
        ASSERT_TRUE(disk.Leave(room.inodes, room.pages));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run("product/updatesetup.exe", {}), 255);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Could not replace the installed copy \"" + product + "/setup.exe\": The disk "
                  "that holds \"" + product + "\" is full. Please free some space on it and try "
                  "again.\n");
        EXPECT_EQ(box.ReadFile("product/setup.exe"), "the old copy");
        // In the second round a temporary could be created before its data failed to fit, so this
        // checks that it was removed again.
        EXPECT_EQ(SetupAppPartials(product), 0u);
    }
}

TEST_F(YSetupApplicationTest, ALinkPlantedAtTheOldTemporaryNameIsNeverWrittenThrough)
{
    // A stale temporary was deleted and then created by the same fixed name: a link planted in
    // between led the write into any file. Another process plants it again and again while the
    // digest and the self-replacement are written.
    const std::string program = kProgramStub + Noise(20000, 5);
    Plain("bin/setup.exe");
    Plain("product/updatesetup.exe", program);
    box.WriteFile("product/setup.state", "<install/>");
    box.WriteFile("work/setup.dat", Noise(5000, 4));
    fs::current_path(box.Path("work"));
    struct Case {
        std::string executable;
        std::vector<std::string> arguments;
        // Contains the mark that SetupAppPartials looks for, so the planted link itself is counted
        // at the end.
        std::string link;     // the old temporary's name
        std::string written;  // the file the run writes
        std::string expected;
    };
    // The digest is worked out here once, as setup.dat stays the same through all the runs.
    const Case cases[] = {
        {"bin/setup.exe", {"md5"}, "work/setup.dat.md5.ysetup-partial", "work/setup.dat.md5",
         MD5Hex(box.ReadFile("work/setup.dat")) + "\n"},
        {"product/updatesetup.exe", {}, "product/setup.exe.ysetup-partial", "product/setup.exe",
         program},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.link);
        // Written again for each case, so damage found in the first does not show up in the
        // second.
        box.WriteFile("outside/victim", "precious");
        const std::string link = box.Path(row.link);
        const std::string victim = box.Path("outside/victim");
        SetupAppLinkPlanter planter(victim, link);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        int runs = 0;
        // Ends after 200 runs or 400 milliseconds, whichever comes first. Many runs are needed
        // because the planter works alongside them and hits a different moment each time.
        for (; runs < 200 && std::chrono::steady_clock::now() < end; ++runs) {
            // Puts old contents back, so a run that writes nothing cannot pass on the result of
            // the one before.
            box.WriteFile(row.written, "the old one");
            testing::internal::CaptureStdout();
            const int result = Run(row.executable, row.arguments);
            // The captured text is dropped, but the capture has to be ended before the next run
            // can start one.
            testing::internal::GetCapturedStdout();
            ui.log.Clear();
            const bool intact = box.ReadFile("outside/victim") == "precious";
            const bool written = box.ReadFile(row.written) == row.expected;
            EXPECT_TRUE(intact) << "written through the link in run " << runs;
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(written);
            // Stops at the first bad run, which keeps one failure from being reported up to 200
            // times.
            if (!intact || !written || result != 0)
                break;
        }
        // Stopped before the checks, so that the folder no longer changes while it is examined.
        planter.Stop();
        // Without at least one run the checks inside the loop would have proved nothing.
        EXPECT_GT(runs, 0);
        EXPECT_TRUE(fs::is_symlink(link)) << "not ours to remove";
        // The one match is the planted link; a second would be a temporary left by one of the
        // runs.
        EXPECT_EQ(SetupAppPartials(fs::path(link).parent_path().string()), 1u) << "only the link";
    }
}

} // namespace
