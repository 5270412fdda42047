// The whole program under real conditions: an update server that lets the user down, the web
// downloader against a real web server, the feedback form's bytes on the wire, the uninstallation
// leaving nothing behind, and the menu entries a desktop reads.
#include "app/YRegistryKey.h"
#include "io/hash/YMD5Stream.h"
#include "setupui/YFeedbackAddress.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "tests/support/YTestClosedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>

namespace e2e {
namespace {

// Tries one connection to the port on loopback and closes it without sending a byte. The
// downloader's test polls it to learn when its web server has begun to listen; a port with no
// listener gives false.
bool RealConditionsAccepts(uint16_t port)
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool accepted = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return accepted;
}

// The lines of a desktop entry's group, key → value with the value's escapes undone.
std::map<std::string, std::string> RealConditionsEntry(const std::string& text)
{
    // Lines without '=', such as group headers and blank ones, are passed over. Groups are not
    // kept apart, so a key that comes twice ends with its last value.
    std::map<std::string, std::string> keys;
    for (const std::string& line : Lines(text)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value;
        for (size_t i = equals + 1; i < line.size(); ++i) {
            // A backslash that ends the line has nothing to escape and is kept as it is; without
            // the length check the read below would run past the text.
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char next = line[++i];
                // Other escaped characters stand for themselves, so two backslashes in the file
                // give one in the value.
                value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
            } else {
                value += line[i];
            }
        }
        keys[line.substr(0, equals)] = value;
    }
    return keys;
}

// Each test gets an installer built afresh. A failed assertion in SetUp keeps the test's body from
// running, so no test works against a server that did not start.
class YRealConditions : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }
    std::vector<std::string> DesktopEntries() const
    {
        std::vector<std::string> entries;
        for (const char* part : {"root", "home"})
            for (const std::string& name : SandboxTree(Path(part)))
                if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
                    entries.push_back(Path(part) + "/" + name);
        return entries;
    }
};

// "setup.exe update" against a server that cannot help: the reason in a box, and status 4.
TEST_F(YRealConditions, AnUpdateServerThatFailsIsReportedAndEndsWithItsStatus)
{
    MakeSystemFolders();
    ASSERT_EQ(Install().status, 0);
    // Read once before the loop: every case edits its own copy, so the closed port of the first
    // case does not carry over into the next.
    const std::string state = ReadFile(Main("setup.state"));
    struct Case {
        const char* name;
        std::string fault;  // "" for a port where nothing listens
        std::string box;
        // Cases that give no fourth value get this empty but well-formed index, so that only their
        // fault can be the reason for the box.
        std::string index = "<updates/>";
    };
    const Case cases[] = {
        {"refused", "",
         std::string("box Could not connect to the update server. The computer probably does not have "
                     "internet access. Please check ")
             + kYMakerWebAddress + " for potential updates."},
        {"404", R"({"status": 404})",
         "box Could not download a file from the update server (HTTP status 404 Not Found)."},
        {"redirect loop", R"({"redirect_loop": true})",
         "box The update server redirected the request too many times."},
        // A sound HTTP reply whose document is cut short: the server was reached, not understood.
        {"a cut index", "{}",
         "box The update server sent a reply that could not be understood. Please try again later.",
         "<updates><update name=\"Quillmere 1.1\" size=\"10\" time=\"2027-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited = state;
        if (c.fault.empty()) {
            const std::string address = m_server.Address();
            const size_t at = edited.find(address);
            // Without this stop a missing address would hand npos to replace, which throws.
            ASSERT_NE(at, std::string::npos);
            edited.replace(at, address.size(), "127.0.0.1:" + std::to_string(TestClosedPort()));
        }
        // Written for every case, which also puts the server's real address back after the refused
        // one.
        m_box.WriteFile("root/opt/Quillmere Notes/setup.state", edited);
        // The fault set here stays on the server until it is replaced, so a case without one sets
        // "{}".
        m_server.SetFault("getindex", c.fault.empty() ? "{}" : c.fault);
        m_server.SetIndex(c.index);
        Script script;
        const Ending ending = Entry(Main("setup.exe"), {"update"}, std::move(script));
        ASSERT_FALSE(ending.killed);
        EXPECT_EQ(ending.status, 4);
        // The whole log is compared: a second box or another window fails the case as well.
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller", c.box}));
    }
}

TEST_F(YRealConditions, UninstallLeavesOnlyWhatTheUserPutThere)
{
    MakeSystemFolders();
    // Taken after the system folders are made, so these count as there before and must outlive the
    // uninstallation.
    const std::set<std::string> before = Sandbox();
    ASSERT_EQ(Install().status, 0);
    m_box.WriteFile("root/opt/Quillmere Notes/docs/my notes.txt", "mine");

    // The reasons go to the feedback form of the tests' server.
    Script script;
    const std::string form = "http://" + m_server.Address("/feedback/");
    script.onFirstWindow = [form](Driver&) { YSetFeedbackAddress(YFromSystemText(form)); };
    script.act = [](Driver& driver, YControl& window) {
        if (Utf8(window.GetName()) != "uninstaller")
            return;
        // An already ticked box is left alone, so the step can be repeated on the same window
        // without changing the reason.
        if (auto* reason = dynamic_cast<YCheckBox*>(Driver::Find(&window, "option2")); reason && !reason->GetCheck())
            reason->SetCheck(1);
        driver.Press(window, "Uninstall", "uninstall");
    };
    const Ending ending = Entry(Main("setup.exe"), {}, std::move(script));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0);
    // The user's file kept its folder: a removal that failed, and harmless.
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "window uninstaller");
    EXPECT_EQ(log[1].rfind("box ", 0), 0u) << log[1];
    // Searched for inside the box rather than compared whole, since the folder that could not be
    // removed may add words of its own.
    EXPECT_NE(log[1].find("Uninstallation has been completed."), std::string::npos) << log[1];

    std::set<std::string> expected = before;
    for (const char* left : {"root/opt/Quillmere Notes/", "root/opt/Quillmere Notes/docs/",
                             "root/opt/Quillmere Notes/docs/my notes.txt"})
        expected.insert(left);
    // Equality works both ways: it catches a leftover of the product and also the loss of anything
    // that was there before.
    EXPECT_EQ(Sandbox(), expected);

    // The form went out with every line ended by CR LF, as HTTP has it.
    std::vector<std::string> posts;
    for (const std::string& request : m_server.WireRequests())
        if (request.rfind("POST ", 0) == 0)
            posts.push_back(request);
    ASSERT_EQ(posts.size(), 1u);
    // The recorded requests spell CR and LF as the two characters of their escapes, so the blank
    // line that ends the head is 8 characters long. Were it missing, npos + 8 would wrap to 7,
    // leaving "POST /f", and the next check would fail.
    const std::string head = posts[0].substr(0, posts[0].find("\\r\\n\\r\\n") + 8);
    EXPECT_EQ(head.rfind("POST /feedback/ HTTP/1.0\\r\\n", 0), 0u) << head;
    size_t lines = 0;
    // Looks at the two characters before each written LF. In a\r\n the LF's escape starts at 3, so
    // 1 and 2 must be the CR's. The step of 2 passes over the escape just checked.
    for (size_t at = head.find("\\n"); at != std::string::npos; at = head.find("\\n", at + 2), ++lines)
        EXPECT_EQ(head.compare(at - 2, 2, "\\r"), 0) << "a line ended by LF alone: " << head;
    // Keeps the loop from passing on a head with hardly any lines: five are the request line, the
    // closing blank one and three headers.
    EXPECT_GE(lines, 5u);
}

TEST_F(YRealConditions, TheProgramsEntryStartsItAndEveryEntryValidates)
{
    MakeSystemFolders();
    ASSERT_EQ(Install().status, 0);
    EXPECT_EQ(fs::status(Main("quillmere.sh")).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(fs::status(Main("docs/manual.txt")).permissions() & fs::perms::owner_exec, fs::perms::none);

    const std::string menu = Root("usr/share/applications/Quillmere Notes/");
    auto program = RealConditionsEntry(ReadFile(menu + "Quillmere Notes.desktop"));
    EXPECT_EQ(program["Comment"], "Opens the notebook");
    // Fatal on a mismatch, because the value is handed to a shell next. The quotes matter there:
    // the installed path has spaces and must stay one word.
    ASSERT_EQ(program["Exec"], "\"" + Main("quillmere.sh") + "\"");
    // The Exec value's quoting is the shell's double quoting.
    const ProgramRun run = RunExecutable("/bin/sh", {"-c", program["Exec"]}, Path(), Path("exec"), {}, 20);
    ASSERT_FALSE(run.ending.killed);
    EXPECT_EQ(run.ending.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Quillmere Notes is installed in " + Main() + "\n", 0), 0u) << run.out;

    auto uninstall = RealConditionsEntry(ReadFile(menu + "Uninstall Quillmere Notes.desktop"));
    // Asked with count, since operator[] would create the missing key; the message that uses it is
    // evaluated only on failure.
    EXPECT_EQ(uninstall.count("Comment"), 0u) << uninstall["Comment"];
    EXPECT_EQ(uninstall["Exec"], "\"" + Main("setup.exe") + "\" uninstall");

    // The web shortcut is a link entry that menus list and open in the browser.
    auto link = RealConditionsEntry(ReadFile(menu + "Quillmere on the web.desktop"));
    EXPECT_EQ(link["Type"], "Link");
    EXPECT_EQ(link["URL"], "http://quillmere.example/notes");

    const std::vector<std::string> entries = DesktopEntries();
    // Makes sure the loop below has something to check; three of the four are the entries read
    // above.
    EXPECT_EQ(entries.size(), 4u);
    for (const std::string& entry : entries) {
        const ProgramRun check = RunExecutable("/usr/bin/desktop-file-validate", {entry}, Path(),
                                               Path("validate"), {}, 20);
        EXPECT_EQ(check.ending.status, 0) << entry << "\n" << check.out << check.err;
        // The validator can print warnings and still exit with 0, so its silence is required too.
        EXPECT_EQ(check.out + check.err, "") << entry;
    }
}

// The web downloader against a real web server, which refuses request lines ended by LF alone.
TEST_F(YRealConditions, TheWebDownloaderFetchesFromARealWebServer)
{
    const std::string server = "/usr/sbin/lighttpd";
    if (!fs::exists(server))
        GTEST_SKIP() << server << " is not installed (apt-get install lighttpd)";
    const std::string first(40000, 'a'), second = "and the rest\n";
    auto md5 = [](const std::string& bytes) { return Utf8(YGetMD5Hex(bytes.data(), int(bytes.size()))); };
    // The index describes one file cut in two: Size is the total, 40000 + 13 = 40013, the File's
    // md5 covers the joined bytes and each Part's its own. The part files are named by the file's
    // ID and the part's letter, notes.a.zip and notes.b.zip, and hold the plain bytes.
    m_box.WriteFile("www/m/Quill/INDEX.ZIP",
                    "<download Size=\"" + std::to_string(first.size() + second.size()) + "\">"
                    "<File ID=\"notes\" md5=\"" + md5(first + second) + "\">big.txt"
                    "<Part md5=\"" + md5(first) + "\">a</Part>"
                    "<Part md5=\"" + md5(second) + "\">b</Part></File></download>");
    m_box.WriteFile("www/m/Quill/notes.a.zip", first);
    m_box.WriteFile("www/m/Quill/notes.b.zip", second);
    // The port is chosen before the server starts, as both its configuration and the downloader's
    // mirror address must name it.
    const uint16_t port = TestClosedPort();
    m_box.WriteFile("lighttpd.conf", "server.document-root = \"" + Path("www") + "\"\n"
                                     "server.port = " + std::to_string(port) + "\n"
                                     "server.bind = \"127.0.0.1\"\n"
                                     "server.errorlog = \"" + Path("lighttpd.log") + "\"\n"
                                     "mimetype.assign = ( \"\" => \"application/octet-stream\" )\n");
    const pid_t web = fork();
    if (web == 0) {
        setpgid(0, 0);
        // Redirected before the exec, so that the server's complaints about its start land in the
        // file shown when it never accepts.
        if (!RedirectChildOutput(Path("lighttpd.out"), Path("lighttpd.err")))
            _exit(126);
        // With -D the server stays in the foreground, so the forked pid is the server itself and
        // can be signalled and waited for.
        execl(server.c_str(), server.c_str(), "-D", "-f", Path("lighttpd.conf").c_str(), nullptr);
        // The child is a copy of the test process: _exit ends it without running the tests' exit
        // handlers or flushing their buffered output a second time.
        _exit(127);
    }
    // Must come before the Stopper: after a failed fork its pid would be -1, and kill(-1) signals
    // every process the user may signal.
    ASSERT_GT(web, 0);
    // Ends and reaps the server however the test is left, also when an ASSERT below returns early.
    struct Stopper {
        pid_t pid;
        ~Stopper()
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stopper{web};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!RealConditionsAccepts(port) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asked once more, because the loop also ends when the 20 seconds run out.
    ASSERT_TRUE(RealConditionsAccepts(port)) << ReadFile(Path("lighttpd.err"));

    m_box.MakeDirectory("media");
    fs::copy_file(Executable(), Path("media/quill.exe"));
    // The mirror's /m and the ID Quill together lead to www/m/Quill, where the index and the parts
    // were written.
    m_box.WriteFile("media/setup.dat", "<downloader ID=\"Quill\"><Mirror>http://127.0.0.1:" +
                                           std::to_string(port) + "/m</Mirror></downloader>");
    Script script;
    const Ending ending = Entry(Path("media/quill.exe"), {}, std::move(script));
    ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"window (Quill downloader)",
                                               "box The software has successfuly been downloaded."}));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print some 40000 characters.
    EXPECT_TRUE(ReadFile(Path("media/quill/big.txt")) == first + second);
}

} // namespace
} // namespace e2e
