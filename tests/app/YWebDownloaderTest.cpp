// The web downloader against the tests' HTTP server (tests/support/yhttp_fixture.py) serving
// mirrors as folders: one that answers 404 to everything ("dead"), one that closes every
// connection without a reply ("closed") and some that serve the real files. The setup windows
// are the recording fakes, the millisecond clock is replaced (the start mirror and the speed
// follow from it), and every request line the server saw is checked.
#include "app/YExitStatus.h"
#include "app/YModule.h"
#include "app/YWebDownloader.h"
#include "core/YException.h"
#include "io/hash/YMD5Stream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformClock.h"
#include "platform/YPlatformProcess.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YTestCertificates.h"
#include "tests/support/YUpdateFixtureServer.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestZlib.h"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kID = "Prod";
constexpr const char* kNoMirrors =
    "error: No mirrors are available. Please check your internet connection.";
constexpr const char* kNoServer =
    "error: Could not connect to any download server. Please check your internet connection.";
constexpr const char* kDamaged = "error: The downloaded file is damaged. Please try again later.";
constexpr const char* kDownloaded = "information: The software has successfuly been downloaded.";
constexpr const char* kRunInstaller = "question: The software has successfuly been downloaded. "
                                      "Do you want to run the installer now?";
constexpr const char* kInvalid = "error: Invalid file contents.";

// Every reading of the clock moves it on by kClockStep: a part takes exactly that long.
constexpr int64_t kClockStep = 500;
std::atomic<int64_t> g_now{0};
int64_t FakeClock() { return g_now.fetch_add(kClockStep); }

// A first reading that makes the downloader start at mirror wanted of count.
int64_t ClockForStartMirror(int wanted, int count)
{
    for (uint32_t t = 1000;; ++t) {
        const uint32_t state = t * 214013u + 2531011u;
        if (int((state >> 16) % uint32_t(count)) == wanted)
            return t;
    }
}

// size bytes that differ from file to file.
std::string Bytes(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + size_t(seed) * 17 + i / 7) % 251);
    return bytes;
}

// A file of the index: its text (path in the download folder), "ID", parts and their names.
struct SourceFile {
    std::string text;
    std::string id;
    std::vector<std::string> parts;
    std::vector<std::string> partNames;
    std::string md5;  // of the whole file unless set

    std::string Contents() const
    {
        std::string all;
        for (const std::string& part : parts)
            all += part;
        return all;
    }
};

SourceFile MakeFile(const std::string& text, const std::string& id,
                    const std::vector<std::string>& parts)
{
    return SourceFile{text, id, parts, {"a", "b", "c", "d", "e"}, ""};
}

// Two files of three parts of 3000 bytes each (18000 bytes), one in a folder the index makes, one
// whose "ID" holds a blank.
std::vector<SourceFile> TwoFiles()
{
    return {MakeFile("bin/data.bin", "data file", {Bytes(3000, 1), Bytes(3000, 2), Bytes(3000, 3)}),
            MakeFile("readme.txt", "readme", {Bytes(3000, 4), Bytes(3000, 5), Bytes(3000, 6)})};
}

std::string IndexXML(const std::vector<SourceFile>& files, const std::vector<std::string>& folders)
{
    int64_t size = 0;
    for (const SourceFile& file : files)
        size += int64_t(file.Contents().size());
    std::string xml = "<download Size=\"" + std::to_string(size) + "\">\n";
    for (const std::string& folder : folders)
        xml += "  <Directory>" + folder + "</Directory>\n";
    for (const SourceFile& file : files) {
        xml += "  <File ID=\"" + file.id + "\" md5=\""
               + (file.md5.empty() ? MD5Hex(file.Contents()) : file.md5) + "\">" + file.text
               + "\n";
        for (size_t i = 0; i < file.parts.size(); ++i)
            xml += "    <Part md5=\"" + MD5Hex(file.parts[i]) + "\">" + file.partNames[i]
                   + "</Part>\n";
        xml += "  </File>\n";
    }
    return xml + "</download>\n";
}

std::string Definition(const std::vector<std::string>& mirrors)
{
    std::string xml = std::string("<downloader ID=\"") + kID + "\">";
    for (const std::string& mirror : mirrors)
        xml += "<Mirror>" + mirror + "</Mirror>";
    return xml + "</downloader>";
}

// The paths of the GET request lines, in order.
std::vector<std::string> Paths(const std::vector<std::string>& requests)
{
    std::vector<std::string> paths;
    for (const std::string& line : requests) {
        const size_t start = line.find(' ') + 1;
        paths.push_back(line.substr(start, line.find(' ', start) - start));
    }
    return paths;
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// The server with its mirror folders below "www", in a folder of its own. One serves every test
// (starting Python is slow on a busy machine); Reset gives each test an empty one.
class MirrorServer {
public:
    // A secure one speaks TLS with the test authority's certificate for "localhost".
    explicit MirrorServer(bool secure = false) : m_secure(secure)
    {
        std::string pattern = (fs::temp_directory_path() / "ymirrors-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern + "/";
        const YTestCertificates& certificates = YTestCertificateSet();
        m_server = secure ? std::make_unique<YUpdateFixtureServer>(m_folder, certificates.good,
                                                                   certificates.key)
                          : std::make_unique<YUpdateFixtureServer>(m_folder);
        m_server->SetFolder(m_folder + "www");
        Reset();
    }
    ~MirrorServer()
    {
        m_server.reset();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    static MirrorServer& Shared()
    {
        static MirrorServer server;
        return server;
    }
    static MirrorServer& SharedSecure()
    {
        static MirrorServer server(true);
        return server;
    }

    // No mirror folders, no request seen, every path of "closed" closing without a reply.
    void Reset()
    {
        fs::remove_all(m_folder + "www");
        fs::create_directories(m_folder + "www");
        ClearRequests();
        m_server->ClearFaults();
        m_server->SetFault("/closed/*", "{\"close\": true}");
    }

    const std::string& Error() const { return m_server->Error(); }
    // The server's folder ("www/" below it holds the mirrors).
    const std::string& Root() const { return m_folder; }
    std::string Mirror(const std::string& name) const
    {
        if (m_secure)
            return "https://localhost:" + std::to_string(m_server->Port()) + "/" + name;
        return "http://" + m_server->Address("/" + name);
    }
    // Publishes the index (compressed or plain) and every part under the mirror's name.
    void Publish(const std::string& mirror, const std::vector<SourceFile>& files,
                 const std::vector<std::string>& folders, bool compressed = false) const
    {
        const std::string base = m_folder + "www/" + mirror + "/" + kID + "/";
        fs::create_directories(base);
        const std::string index = IndexXML(files, folders);
        std::ofstream(base + "INDEX.ZIP", std::ios::binary)
            << (compressed ? YTestZlib(index) : index);
        for (const SourceFile& file : files)
            for (size_t i = 0; i < file.parts.size(); ++i)
                std::ofstream(base + file.id + "." + file.partNames[i] + ".zip", std::ios::binary)
                    << file.parts[i];
    }
    // A fault of a path (as the server decodes it) or of every path below one ("/x/*").
    void SetFault(const std::string& route, const std::string& fault)
    {
        m_server->SetFault(route, fault);
    }
    void ClearFault(const std::string& route) { m_server->ClearFault(route); }

    std::vector<std::string> Requests() const { return m_server->Requests(); }
    void ClearRequests() const { m_server->ClearRequests(); }

private:
    bool m_secure;
    std::string m_folder;
    std::unique_ptr<YUpdateFixtureServer> m_server;
};

class YWebDownloaderTest : public testing::Test {
protected:
    YWebDownloaderTest()
    {
        box.WriteFile("dl/product.exe", "stub");
        YPlatformSetExecutablePath(box.Path("dl/product.exe"));
        module.Initialize();
        server.Reset();
        YPlatformSetClock(&FakeClock);
        SetStartMirror(0, 1);
    }
    ~YWebDownloaderTest() override
    {
        YPlatformSetClock(nullptr);
        YPlatformSetExecutablePath("");
    }

    void SetStartMirror(int wanted, int count) { g_now = ClockForStartMirror(wanted, count); }

    // One run over the definition; the log of the setup windows afterwards (and cleared), the
    // exit status it reported in status.
    std::vector<std::string> Run(const std::string& definition)
    {
        ui.log.Clear();
        YResetExitStatus();
        YMemoryStream payload;
        payload.Write(definition.data(), int(definition.size()));
        payload.Seek(0, Y_SEEK_BEGIN);
        YRunWebDownloader(module, payload);
        status = YGetReportedExitStatus();
        return ui.log.Lines();
    }

    std::string Folder(const std::string& relative = "") const
    {
        return box.Path("dl/product") + (relative.empty() ? "" : "/" + relative);
    }
    std::string Read(const std::string& relative) const { return box.ReadFile("dl/product/" + relative); }
    // A folder (and those above it in the sandbox) made by the test as the downloader makes its
    // own: closed to others whatever the umask, or the downloader refuses it.
    void MakeClosedFolder(const std::string& relative) const
    {
        fs::create_directories(box.Path(relative));
        for (fs::path folder = relative; !folder.empty(); folder = folder.parent_path())
            fs::permissions(box.Path(folder.string()), fs::perms(0755));
    }

    // A state of an earlier run, as the downloader leaves it: the user's own and closed to others
    // whatever the umask, or it is not resumed from.
    void WriteState(const std::string& bytes) const
    {
        box.WriteFile("dl/product/downloader.dat", bytes);
        fs::permissions(Folder("downloader.dat"), fs::perms(0644));
    }

    // The saved state, and one File of it by "ID".
    std::unique_ptr<YXMLItem> State() const
    {
        auto state = std::make_unique<YXMLItem>();
        state->LoadCompressedFile(YFromSystemText(Folder("downloader.dat")));
        return state;
    }
    static std::string Attribute(YXMLItem& item, const char* name)
    {
        return Utf8(item.GetAttribute(name, "-"));
    }
    static YXMLItem& File(YXMLItem& state, const std::string& id)
    {
        YXMLItem* file = state.FindSubItemWithAttribute("File", "ID", YFromSystemText(id));
        EXPECT_NE(file, nullptr) << id;
        return *file;
    }

    YTestSandbox box;
    MirrorServer& server = MirrorServer::Shared();
    YModule module;
    YSetupUIFakes ui;
    YExitStatus status = YExitStatus::kSuccess;
};

// How a failed run ends: the progress window hidden, the box shown, and only then the window
// closed (closing the last window first would end the box's loop at once).
std::vector<std::string> FailedEnd(const std::string& error)
{
    return {"progress hide", error, "progress closed"};
}
std::vector<std::string> Last(const std::vector<std::string>& log, size_t count)
{
    return std::vector<std::string>(log.end() - std::ptrdiff_t(std::min(count, log.size())), log.end());
}

// The line before the last (the last box of a run that ended well), or a note when there is none.
std::string NextToLast(const std::vector<std::string>& log)
{
    return log.size() < 2 ? "(fewer than two lines)" : log[log.size() - 2];
}

std::vector<double> Positions(const std::vector<std::string>& log)
{
    std::vector<double> positions;
    for (const std::string& line : Matching(log, "progress position 0: "))
        positions.push_back(std::stod(line.substr(21)));
    return positions;
}

TEST_F(YWebDownloaderTest, FirstRunFetchesFromTheFirstMirrorThatAnswers)
{
    ASSERT_EQ(server.Error(), "");
    const std::vector<SourceFile> files = TwoFiles();
    server.Publish("good", files, {"bin", "docs/empty"}, true);
    SetStartMirror(2, 3);

    const std::vector<std::string> log =
        Run(Definition({server.Mirror("dead"), server.Mirror("closed"), server.Mirror("good")}));

    const std::vector<std::string> expected = {
        "progress window: Connecting the download server... 0..0 = 0 with cancel [Prod downloader]",
        "progress cancel check off",
        "progress show",
        "progress cancel button shown",
        "progress info 0: Downloading files...",
        "progress range 0: 0..18000",
        "progress position 0: 0",
        "progress base",
        "progress position 0: 3000",
        "progress position 0: 6000",
        "progress position 0: 9000",
        "progress info 0: Checking file integrity...",
        "progress info 0: Downloading...",
        "progress position 0: 12000",
        // After the fourth part: each took one clock step (0.5 s) for 3000 bytes.
        "progress statistics: Speed: 6000 B/s\nDownloaded: 11 kB\nTotal size: 17 kB",
        "progress position 0: 15000",
        "progress position 0: 18000",
        "progress info 0: Checking file integrity...",
        "progress info 0: Downloading...",
        "progress hide",
        kDownloaded,
        "progress closed",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(status, YExitStatus::kSuccess);
    EXPECT_EQ(ui.dialogs.owners, std::vector<YObject*>(2, nullptr));

    const std::vector<std::string> requests = {
        "/dead/Prod/INDEX.ZIP", "/closed/Prod/INDEX.ZIP", "/good/Prod/INDEX.ZIP",
        "/good/Prod/data%20file.a.zip", "/good/Prod/data%20file.b.zip",
        "/good/Prod/data%20file.c.zip", "/good/Prod/readme.a.zip", "/good/Prod/readme.b.zip",
        "/good/Prod/readme.c.zip"};
    EXPECT_EQ(Paths(server.Requests()), requests);

    EXPECT_EQ(Read("bin/data.bin"), files[0].Contents());
    EXPECT_EQ(Read("readme.txt"), files[1].Contents());
    EXPECT_TRUE(fs::is_directory(Folder("docs/empty")));

    // Stored compressed, every file finished with its size, the counters at the total.
    EXPECT_EQ(Read("downloader.dat").substr(0, 1), "\x78");
    auto state = State();
    EXPECT_EQ(Attribute(*state, "Size"), "18000");
    EXPECT_EQ(Attribute(*state, "Downloaded"), "18000");
    EXPECT_EQ(Attribute(*state, "DownloadedTotal"), "18000");
    for (const char* id : {"data file", "readme"}) {
        YXMLItem& file = File(*state, id);
        EXPECT_EQ(Attribute(file, "Finished"), "1") << id;
        EXPECT_EQ(Attribute(file, "NextPartIndex"), "3") << id;
        EXPECT_EQ(Attribute(file, "NextPartSize"), "9000") << id;
    }

    // A second run finds everything done and asks the mirrors nothing.
    server.ClearRequests();
    EXPECT_EQ(Matching(Run(Definition({server.Mirror("good")})), "information: "),
              std::vector<std::string>{kDownloaded});
    EXPECT_TRUE(server.Requests().empty());
}

// An "https://" mirror is fetched over TLS once its certificate verifies, and not at all before;
// a mirror that cannot be verified, or that redirects to plain http, is told as such, even when
// another mirror was merely unreachable.
TEST_F(YWebDownloaderTest, HTTPSMirrorsAreVerified)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    MirrorServer& secure = MirrorServer::SharedSecure();
    ASSERT_EQ(secure.Error(), "");
    secure.Reset();
    const std::vector<SourceFile> files = TwoFiles();
    secure.Publish("good", files, {"bin"});

    {
        YTestTrustScope trust(certificates.selfSigned);  // the authority unknown
        const std::string unverified =
            std::string("error: The certificate of localhost could not be verified: ")
            + X509_verify_cert_error_string(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY) + ".";
        for (const auto& mirrors :
             {std::vector<std::string>{secure.Mirror("good")},
              std::vector<std::string>{server.Mirror("dead"), secure.Mirror("good")},
              std::vector<std::string>{secure.Mirror("good"), server.Mirror("closed")}}) {
            EXPECT_EQ(Last(Run(Definition(mirrors)), 3), FailedEnd(unverified)) << mirrors[0];
            EXPECT_EQ(status, YExitStatus::kUnreachable);
        }
        EXPECT_EQ(secure.Requests(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(Folder("readme.txt")));
    }
    server.ClearRequests();

    YTestTrustScope trust(certificates.authority);
    // The index moved to plain http: refused before the plain mirror is asked.
    server.Publish("plain", files, {"bin"});
    secure.SetFault("/good/Prod/INDEX.ZIP",
                    "{\"location\": \"" + server.Mirror("plain") + "/Prod/INDEX.ZIP\"}");
    EXPECT_EQ(Last(Run(Definition({secure.Mirror("good")})), 3),
              FailedEnd("error: A redirect from https to plain http was refused."));
    EXPECT_EQ(status, YExitStatus::kUnreachable);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{});
    // A session that breaks after its verified handshake is a mirror that could not serve, not
    // someone between the user and it.
    secure.SetFault("/good/Prod/INDEX.ZIP", "{\"in_clear\": \"HTTP/1.0 200 OK\\r\\n\\r\\n\"}");
    EXPECT_EQ(Last(Run(Definition({secure.Mirror("good")})), 3), FailedEnd(kNoServer));
    EXPECT_EQ(status, YExitStatus::kUnreachable);
    secure.ClearFault("/good/Prod/INDEX.ZIP");
    secure.ClearRequests();

    EXPECT_EQ(Matching(Run(Definition({secure.Mirror("good")})), "information: "),
              std::vector<std::string>{kDownloaded});
    EXPECT_EQ(Read("bin/data.bin"), files[0].Contents());
    EXPECT_EQ(Read("readme.txt"), files[1].Contents());
    EXPECT_EQ(Paths(secure.Requests()),
              (std::vector<std::string>{"/good/Prod/INDEX.ZIP", "/good/Prod/data%20file.a.zip",
                                        "/good/Prod/data%20file.b.zip",
                                        "/good/Prod/data%20file.c.zip", "/good/Prod/readme.a.zip",
                                        "/good/Prod/readme.b.zip", "/good/Prod/readme.c.zip"}));
    EXPECT_EQ(server.Requests(), std::vector<std::string>{});
}

// A mirror that refuses the client's certificate (this client has none) is told as it is, in the
// words the update manager uses for it too, not as a computer without internet access.
TEST_F(YWebDownloaderTest, ARefusedClientCertificateIsToldAsTheUpdateManagerTellsIt)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    YUpdateFixtureServer strict(box.Path("strict"), certificates.good, certificates.key,
                                certificates.authority);
    ASSERT_EQ(strict.Error(), "");
    YTestTrustScope trust(certificates.authority);
    const std::string mirror = "https://localhost:" + std::to_string(strict.Port()) + "/good";
    EXPECT_EQ(Last(Run(Definition({mirror})), 3),
              FailedEnd("error: The secure connection to localhost failed: tlsv13 alert "
                        "certificate required."));
    EXPECT_EQ(status, YExitStatus::kUnreachable);
    EXPECT_EQ(strict.Requests(), std::vector<std::string>{});
}

TEST_F(YWebDownloaderTest, MirrorTextsWithAndWithoutSlashGiveTheSameRequests)
{
    server.Publish("good", {MakeFile("one.bin", "one", {Bytes(100, 1)})}, {});
    std::vector<std::vector<std::string>> seen;
    for (const std::string& mirror : {server.Mirror("good"), server.Mirror("good") + "/"}) {
        fs::remove_all(Folder());
        server.ClearRequests();
        EXPECT_EQ(Matching(Run(Definition({mirror})), "information: "),
                  std::vector<std::string>{kDownloaded});
        seen.push_back(Paths(server.Requests()));
    }
    EXPECT_EQ(seen[0], (std::vector<std::string>{"/good/Prod/INDEX.ZIP", "/good/Prod/one.a.zip"}));
    EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(YWebDownloaderTest, WithoutMirrorsOrAnswersTheRunEndsWithItsMessage)
{
    // A definition without mirrors or without its "ID" is damaged: nothing is created, not even
    // the folder.
    EXPECT_EQ(Run(Definition({})), std::vector<std::string>{kNoMirrors});
    EXPECT_EQ(status, YExitStatus::kCorrupt);
    EXPECT_EQ(Run("<downloader><Mirror>" + server.Mirror("dead") + "</Mirror></downloader>"),
              std::vector<std::string>{"error: Could not find required attribute (ID)."});
    EXPECT_EQ(status, YExitStatus::kCorrupt);
    EXPECT_FALSE(fs::exists(Folder()));

    // Mirrors that answer 404 or nothing at all.
    const std::vector<std::string> log =
        Run(Definition({server.Mirror("dead"), server.Mirror("closed")}));
    EXPECT_EQ(Matching(log, "error: "), std::vector<std::string>{kNoServer});
    EXPECT_EQ(Last(log, 3), FailedEnd(kNoServer));
    EXPECT_EQ(status, YExitStatus::kUnreachable);
    EXPECT_EQ(Paths(server.Requests()),
              (std::vector<std::string>{"/dead/Prod/INDEX.ZIP", "/closed/Prod/INDEX.ZIP"}));
    EXPECT_FALSE(fs::exists(Folder("downloader.dat")));
}

// The definition is read up to a bound, also when a few compressed bytes inflate far beyond it;
// that failure, like any failure to read the definition, is the caller's to show.
TEST_F(YWebDownloaderTest, DefinitionsBeyondTheBoundAreRefused)
{
    const std::string padding(size_t(kYMaxDownloaderDefinitionBytes), ' ');
    const std::string large = Definition({server.Mirror("good")}) + padding;
    for (const std::string& definition : {large, YTestZlib(large)}) {
        EXPECT_YEXCEPTION(Run(definition), "Invalid file contents.", Y_ERROR_STREAM);
        EXPECT_TRUE(ui.log.Lines().empty());
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(YWebDownloaderTest, AFailedPartMovesToTheNextMirrorAndStaysThere)
{
    const std::vector<SourceFile> files = TwoFiles();
    server.Publish("m1", files, {"bin"});
    server.Publish("m2", files, {"bin"});
    server.SetFault("/m1/Prod/data file.b.zip", "{\"status\": 500}");
    SetStartMirror(0, 2);

    const std::vector<std::string> log = Run(Definition({server.Mirror("m1"), server.Mirror("m2")}));
    EXPECT_EQ(NextToLast(log), kDownloaded);
    const std::vector<std::string> requests = {
        "/m1/Prod/INDEX.ZIP",          "/m1/Prod/data%20file.a.zip", "/m1/Prod/data%20file.b.zip",
        "/m2/Prod/data%20file.b.zip", "/m2/Prod/data%20file.c.zip", "/m2/Prod/readme.a.zip",
        "/m2/Prod/readme.b.zip",      "/m2/Prod/readme.c.zip"};
    EXPECT_EQ(Paths(server.Requests()), requests);
    EXPECT_EQ(Read("bin/data.bin"), files[0].Contents());
}

TEST_F(YWebDownloaderTest, APartThatFailsTenTimesSavesTheProgressForTheNextRun)
{
    const std::vector<SourceFile> files = TwoFiles();
    server.Publish("m1", files, {"bin"});
    server.Publish("m2", files, {"bin"});
    server.SetFault("/m1/Prod/readme.b.zip", "{\"status\": 500}");
    // A body that breaks off before its announced length fails like a missing one.
    server.SetFault("/m2/Prod/readme.b.zip", "{\"extra_length\": 10}");
    SetStartMirror(0, 2);
    const std::string definition = Definition({server.Mirror("m1"), server.Mirror("m2")});

    const std::vector<std::string> log = Run(definition);
    EXPECT_EQ(Last(log, 3), FailedEnd(kNoMirrors));
    EXPECT_EQ(status, YExitStatus::kUnreachable);
    EXPECT_EQ(Matching(log, "error: ").size(), 1u);
    const std::vector<std::string> paths = Paths(server.Requests());
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/m1/Prod/readme.b.zip"), 5);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/m2/Prod/readme.b.zip"), 5);
    EXPECT_EQ(paths.back(), "/m2/Prod/readme.b.zip");

    auto state = State();
    YXMLItem& readme = File(*state, "readme");
    EXPECT_EQ(Attribute(readme, "NextPartIndex"), "1");
    EXPECT_EQ(Attribute(readme, "NextPartSize"), "3000");
    EXPECT_EQ(Attribute(readme, "Finished"), "-");
    EXPECT_EQ(Attribute(*state, "Downloaded"), "9000");
    EXPECT_EQ(Attribute(*state, "DownloadedTotal"), "12000");

    // The next run starts where the last one stopped.
    server.ClearFault("/m1/Prod/readme.b.zip");
    server.ClearFault("/m2/Prod/readme.b.zip");
    server.ClearRequests();
    SetStartMirror(1, 2);
    const std::vector<std::string> resumed = Run(definition);
    const std::vector<std::string> resumedPositions = Matching(resumed, "progress position 0: ");
    ASSERT_FALSE(resumedPositions.empty());
    EXPECT_EQ(resumedPositions.front(), "progress position 0: 12000");
    EXPECT_EQ(NextToLast(resumed), kDownloaded);
    EXPECT_EQ(Paths(server.Requests()),
              (std::vector<std::string>{"/m2/Prod/readme.b.zip", "/m2/Prod/readme.c.zip"}));
    EXPECT_EQ(Read("readme.txt"), files[1].Contents());
    EXPECT_EQ(Attribute(*State(), "Downloaded"), "18000");
}

TEST_F(YWebDownloaderTest, ACancelledRunResumesAfterItsLastConfirmedPart)
{
    const std::vector<SourceFile> files = TwoFiles();
    server.Publish("good", files, {"bin"});
    const std::string definition = Definition({server.Mirror("good")});

    // Four progress calls before the first part; the Cancel comes during the third part's.
    ui.dialogs.cancelAfter = 7;
    const std::vector<std::string> log = Run(definition);
    EXPECT_TRUE(Matching(log, "error: ").empty());
    EXPECT_TRUE(Matching(log, "information: ").empty());
    EXPECT_EQ(log.back(), "progress closed");
    EXPECT_EQ(status, YExitStatus::kAborted);
    auto state = State();
    YXMLItem& data = File(*state, "data file");
    EXPECT_EQ(Attribute(data, "NextPartIndex"), "3");
    EXPECT_EQ(Attribute(data, "NextPartSize"), "9000");
    EXPECT_EQ(Attribute(*state, "DownloadedTotal"), "9000");

    // Bytes an unfinished write left behind the confirmed ones are cut.
    std::ofstream(Folder("bin/data.bin"), std::ios::binary | std::ios::app) << "left over";
    ui.dialogs.cancelAfter = -1;
    EXPECT_EQ(Matching(Run(definition), "information: "), std::vector<std::string>{kDownloaded});
    EXPECT_EQ(Read("bin/data.bin"), files[0].Contents());
    EXPECT_EQ(Read("readme.txt"), files[1].Contents());

    std::vector<std::string> paths = Paths(server.Requests());
    const std::vector<std::string> once = {
        "/good/Prod/INDEX.ZIP",         "/good/Prod/data%20file.a.zip",
        "/good/Prod/data%20file.b.zip", "/good/Prod/data%20file.c.zip",
        "/good/Prod/readme.a.zip",      "/good/Prod/readme.b.zip",
        "/good/Prod/readme.c.zip"};
    EXPECT_EQ(paths, once);
}

TEST_F(YWebDownloaderTest, ACancelBetweenFailedAttemptsEndsTheRun)
{
    server.Publish("good", TwoFiles(), {"bin"});
    server.SetFault("/good/Prod/data file.a.zip", "{\"status\": 404}");
    // The four progress calls before the first part: the Cancel is confirmed by then.
    ui.dialogs.cancelAfter = 4;
    const std::vector<std::string> log = Run(Definition({server.Mirror("good")}));
    EXPECT_EQ(log.back(), "progress closed");
    EXPECT_EQ(status, YExitStatus::kAborted);
    EXPECT_TRUE(Matching(log, "error: ").empty());
    const std::vector<std::string> paths = Paths(server.Requests());
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/good/Prod/data%20file.a.zip"), 1);
    EXPECT_EQ(Attribute(File(*State(), "data file"), "NextPartIndex"), "0");
}

// A part sent a byte a second: the Cancel, confirmed while the GUI thread waits on it, closes the
// connection and ends the run at once, not at the transfer's time-out, keeping the parts
// confirmed before it.
TEST_F(YWebDownloaderTest, ACancelDuringATricklingPartEndsTheRunAtOnce)
{
    // The socket's time-outs read the clock: the real one, or the fake's steps would end the
    // trickle first.
    YPlatformSetClock(nullptr);
    server.Publish("good", TwoFiles(), {"bin"});
    server.SetFault("/good/Prod/data file.b.zip", "{\"trickle\": 1}");
    std::chrono::steady_clock::time_point confirmed{};
    ui.dialogs.cancelWhen = [&] {
        const std::vector<std::string> paths = Paths(server.Requests());
        if (std::find(paths.begin(), paths.end(), "/good/Prod/data%20file.b.zip") == paths.end())
            return false;
        confirmed = std::chrono::steady_clock::now();
        return true;
    };
    const std::vector<std::string> log = Run(Definition({server.Mirror("good")}));
    const auto waited = std::chrono::steady_clock::now() - confirmed;
    ui.dialogs.cancelWhen = nullptr;

    ASSERT_NE(confirmed, std::chrono::steady_clock::time_point{});
    EXPECT_LT(waited, std::chrono::seconds(10)) << "the trickle would hold it far longer";
    EXPECT_EQ(log.back(), "progress closed");
    EXPECT_EQ(status, YExitStatus::kAborted);
    EXPECT_TRUE(Matching(log, "error: ").empty());
    EXPECT_EQ(Paths(server.Requests()),
              (std::vector<std::string>{"/good/Prod/INDEX.ZIP", "/good/Prod/data%20file.a.zip",
                                        "/good/Prod/data%20file.b.zip"}));
    auto state = State();
    EXPECT_EQ(Attribute(File(*state, "data file"), "NextPartIndex"), "1");
    EXPECT_EQ(Attribute(File(*state, "data file"), "NextPartSize"), "3000");
}

TEST_F(YWebDownloaderTest, AFinishedFileDeletedByHandIsFetchedAgainAndCountedOnce)
{
    const std::vector<SourceFile> files = TwoFiles();
    server.Publish("good", files, {"bin"});
    const std::string definition = Definition({server.Mirror("good")});
    Run(definition);
    fs::remove(Folder("readme.txt"));
    server.ClearRequests();

    const std::vector<std::string> log = Run(definition);
    EXPECT_EQ(NextToLast(log), kDownloaded);
    EXPECT_EQ(Paths(server.Requests()),
              (std::vector<std::string>{"/good/Prod/readme.a.zip", "/good/Prod/readme.b.zip",
                                        "/good/Prod/readme.c.zip"}));
    EXPECT_EQ(Read("readme.txt"), files[1].Contents());
    for (double position : Positions(log))
        EXPECT_LE(position, 18000);
    auto state = State();
    EXPECT_EQ(Attribute(*state, "Downloaded"), "18000");
    EXPECT_EQ(Attribute(*state, "DownloadedTotal"), "18000");
}

// A state file that cannot be used (unreadable, or failing the checks an index must pass) is
// deleted and the index fetched again; counters out of their range in one that loads are held to
// it.
TEST_F(YWebDownloaderTest, BrokenStateFilesAreReplacedOrHeldToTheirRange)
{
    const std::vector<SourceFile> files = TwoFiles();
    server.Publish("good", files, {"bin"});
    const std::string definition = Definition({server.Mirror("good")});

    std::string withoutDigest = IndexXML(files, {"bin"});
    withoutDigest.replace(withoutDigest.find("<Part md5="), 10, "<Part sum=");
    const struct {
        const char* what;
        std::string state;
    } broken[] = {
        {"not a state file", "not a state file"},
        {"cut short", YTestZlib(IndexXML(files, {"bin"})).substr(0, 40)},
        {"a name out of the folder",
         YTestZlib(IndexXML({MakeFile("../escaped.bin", "escaped", {Bytes(10, 7)})}, {}))},
        {"a part without its digest", YTestZlib(withoutDigest)},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        MakeClosedFolder("dl/product");
        WriteState(c.state);
        fs::remove_all(Folder("bin"));
        server.ClearRequests();
        const std::vector<std::string> log = Run(definition);
        EXPECT_EQ(NextToLast(log), kDownloaded);
        EXPECT_EQ(status, YExitStatus::kSuccess);
        const std::vector<std::string> paths = Paths(server.Requests());
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.front(), "/good/Prod/INDEX.ZIP");
        EXPECT_EQ(Read("bin/data.bin"), files[0].Contents());
        EXPECT_FALSE(fs::exists(box.Path("dl/escaped.bin")));
        // What is saved now is the mirror's index.
        EXPECT_EQ(Attribute(File(*State(), "readme"), "Finished"), "1");
    }

    // Counters a hand changed: below 0 counts as 0, a position beyond the size stops there, and
    // bytes the file does not have start it again.
    std::string index = IndexXML(files, {"bin"});
    index.replace(index.find("Size=\"18000\""), 12,
                  "Size=\"18000\" Downloaded=\"-500\" DownloadedTotal=\"99999\"");
    index.replace(index.find("md5="), 4, "NextPartIndex=\"2\" NextPartSize=\"6000\" md5=");
    WriteState(YTestZlib(index));
    box.WriteFile("dl/product/bin/data.bin", "short");
    server.ClearRequests();
    const std::vector<std::string> log = Run(definition);
    const std::vector<std::string> positions = Matching(log, "progress position 0: ");
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), "progress position 0: 18000");
    for (double position : Positions(log))
        EXPECT_LE(position, 18000);
    EXPECT_EQ(Paths(server.Requests()).size(), 6u);
    EXPECT_EQ(Read("bin/data.bin"), files[0].Contents());
    EXPECT_EQ(Attribute(*State(), "Downloaded"), "18000");
}

// Bytes an earlier run confirmed are taken only from a file nobody else could have written and
// that nobody reads through another name. Planted at a part's name under a state that points into
// it, a hard link to a secret elsewhere, another user's file or one open to others is never copied
// from: the file starts again from its first part, and what ends in place holds only that part.
TEST_F(YWebDownloaderTest, AnEarlierFileOthersCouldChangeIsNotResumedFrom)
{
    const std::vector<SourceFile> files = TwoFiles();
    server.Publish("good", files, {"bin"});
    // The second part never arrives: the run ends with the file as far as it got.
    server.SetFault("/good/Prod/data file.b.zip", "{\"status\": 500}");
    std::string state = IndexXML(files, {"bin"});
    state.replace(state.find("md5="), 4, "NextPartIndex=\"1\" NextPartSize=\"3000\" md5=");
    const std::string secret = Bytes(3000, 9);
    box.WriteFile("outside/secret.bin", secret);
    fs::permissions(box.Path("outside/secret.bin"), fs::perms(0600));
    const std::string path = Folder("bin/data.bin");
    const struct {
        const char* what;
        std::function<bool()> plant;  // false: cannot be done here
    } cases[] = {
        {"a hard link to a secret",
         [&] {
             fs::create_hard_link(box.Path("outside/secret.bin"), path);
             return true;
         }},
        {"another user's file",
         [&] {
             box.WriteFile("dl/product/bin/data.bin", secret);
             return chown(path.c_str(), 65534, 65534) == 0;
         }},
        {"a file open to others",
         [&] {
             box.WriteFile("dl/product/bin/data.bin", secret);
             return chmod(path.c_str(), 0666) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeClosedFolder("dl/product/bin");
        fs::remove(path);
        WriteState(YTestZlib(state));
        if (!c.plant())
            continue;
        server.ClearRequests();

        EXPECT_EQ(Last(Run(Definition({server.Mirror("good")})), 3), FailedEnd(kNoMirrors));
        EXPECT_EQ(status, YExitStatus::kUnreachable);
        const std::vector<std::string> paths = Paths(server.Requests());
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.front(), "/good/Prod/data%20file.a.zip");
        EXPECT_TRUE(Read("bin/data.bin") == files[0].parts[0]);
        EXPECT_EQ(Attribute(File(*State(), "data file"), "NextPartSize"), "3000");
        EXPECT_TRUE(box.ReadFile("outside/secret.bin") == secret);
        EXPECT_EQ(fs::hard_link_count(box.Path("outside/secret.bin")), 1u);
    }
}

// Names from the index never lead out of the download folder: the run fails before anything is
// made from it, and the index is not kept.
TEST_F(YWebDownloaderTest, IndexNamesOutsideTheFolderFailTheRun)
{
    const std::string outside = box.Path("outside");
    const struct {
        const char* element;
        std::string name;
    } cases[] = {
        {"File", "../outside"},        {"Directory", "../outside"}, {"File", "bin/../../outside"},
        {"File", outside},             {"Directory", outside},      {"File", "C:/outside"},
        {"File", "..\\outside"},       {"File", "bin/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.name);
        server.Reset();
        std::vector<SourceFile> files = {MakeFile("good.bin", "good", {Bytes(10, 1)})};
        std::vector<std::string> folders = {"bin"};
        if (std::string(c.element) == "File")
            files.push_back(MakeFile(c.name, "bad", {Bytes(10, 2)}));
        else
            folders.push_back(c.name);
        server.Publish("good", files, folders);
        server.ClearRequests();

        EXPECT_EQ(Matching(Run(Definition({server.Mirror("good")})), "error: "),
                  std::vector<std::string>{kInvalid});
        EXPECT_EQ(status, YExitStatus::kUnreachable);
        EXPECT_EQ(Paths(server.Requests()), std::vector<std::string>{"/good/Prod/INDEX.ZIP"});
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(box.Path("dl/outside")));
        EXPECT_FALSE(fs::exists(Folder("bin")));
        EXPECT_FALSE(fs::exists(Folder("downloader.dat")));
    }

    // A part without its digest: the index is not understood, and nothing is made from it.
    server.Reset();
    server.Publish("good", {MakeFile("bin/good.bin", "good", {Bytes(10, 1)})}, {"bin"});
    std::string index = IndexXML({MakeFile("bin/good.bin", "good", {Bytes(10, 1)})}, {"bin"});
    index.replace(index.find("<Part md5="), 10, "<Part sum=");
    box.WriteFile("index.xml", index);
    fs::copy_file(box.Path("index.xml"), server.Root() + "www/good/Prod/INDEX.ZIP",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(Matching(Run(Definition({server.Mirror("good")})), "error: "),
              std::vector<std::string>{"error: Could not find required attribute (md5)."});
    EXPECT_EQ(status, YExitStatus::kUnreachable);
    EXPECT_FALSE(fs::exists(Folder("bin")));
}

TEST_F(YWebDownloaderTest, AFileWhoseIndexMD5IsWrongIsTriedThreeTimes)
{
    std::vector<SourceFile> files = TwoFiles();
    files[1].md5 = MD5Hex("something else");
    server.Publish("good", files, {"bin"});

    const std::vector<std::string> log = Run(Definition({server.Mirror("good")}));
    EXPECT_EQ(Last(log, 3), FailedEnd(kDamaged));
    EXPECT_EQ(status, YExitStatus::kFailed);
    EXPECT_EQ(Matching(log, "progress info 0: Download failed, retrying...").size(), 3u);
    const std::vector<std::string> paths = Paths(server.Requests());
    for (const char* part : {"a", "b", "c"})
        EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string("/good/Prod/readme.") + part + ".zip"), 3)
            << part;

    auto state = State();
    YXMLItem& readme = File(*state, "readme");
    EXPECT_EQ(Attribute(readme, "NextPartIndex"), "0");
    EXPECT_EQ(Attribute(readme, "NextPartSize"), "0");
    EXPECT_EQ(Attribute(File(*state, "data file"), "Finished"), "1");
    EXPECT_EQ(Attribute(*state, "DownloadedTotal"), "9000");
}

// The installer that the index lists: a script split into three parts (too few for a speed text).
class YWebDownloaderInstallerTest : public YWebDownloaderTest {
protected:
    YWebDownloaderInstallerTest()
    {
        const std::string script = "#!/bin/sh\necho ran > '" + box.Path("marker") + "'\n";
        const size_t third = script.size() / 3;
        installer = MakeFile("Product-SETUP.exe", "setup",
                             {script.substr(0, third), script.substr(third, third),
                              script.substr(2 * third)});
        server.Publish("good", {installer}, {});
        definition = Definition({server.Mirror("good")});
    }

    // What the installer left in the marker once it holds "ran\n" (the shell makes the file
    // before it writes it), or what it held when 20 s were up.
    std::string AwaitMarker() const
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const std::string text = box.ReadFile("marker");
            if (text == "ran\n" || std::chrono::steady_clock::now() >= limit)
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    SourceFile installer;
    std::string definition;
};

TEST_F(YWebDownloaderInstallerTest, YesRunsTheListedInstallerAndNoDoesNot)
{
    // A "setup.exe" that the index does not list is never offered.
    MakeClosedFolder("dl/product");
    box.WriteScript("dl/product/a-setup.exe", "echo wrong > '" + box.Path("wrong") + "'\n");

    ui.dialogs.answers = {false};
    std::vector<std::string> log = Run(definition);
    EXPECT_EQ(NextToLast(log), kRunInstaller);
    EXPECT_TRUE(Matching(log, "progress statistics").empty());
    EXPECT_EQ(fs::status(Folder("Product-SETUP.exe")).permissions() & fs::perms::all,
              fs::perms(0755));

    ui.dialogs.answers = {true};
    log = Run(definition);
    EXPECT_EQ(NextToLast(log), kRunInstaller);
    EXPECT_EQ(AwaitMarker(), "ran\n");
    EXPECT_FALSE(fs::exists(box.Path("wrong")));
}

TEST_F(YWebDownloaderInstallerTest, AnInstallerChangedOnDiskIsNotRun)
{
    ui.dialogs.answers = {false};
    Run(definition);
    std::ofstream(Folder("Product-SETUP.exe"), std::ios::app) << "echo changed\n";

    ui.dialogs.answers = {true, true};
    std::vector<std::string> log = Run(definition);
    EXPECT_EQ(Last(log, 3), FailedEnd(kDamaged));
    EXPECT_EQ(status, YExitStatus::kFailed);
    EXPECT_TRUE(Matching(log, "question: ").empty());
    EXPECT_EQ(Attribute(File(*State(), "setup"), "Finished"), "0");
    EXPECT_EQ(Attribute(*State(), "Downloaded"), "0");

    // The next run fetches it again and runs it.
    server.ClearRequests();
    log = Run(definition);
    EXPECT_EQ(NextToLast(log), kRunInstaller);
    EXPECT_EQ(Paths(server.Requests()),
              (std::vector<std::string>{"/good/Prod/setup.a.zip", "/good/Prod/setup.b.zip",
                                        "/good/Prod/setup.c.zip"}));
    EXPECT_EQ(AwaitMarker(), "ran\n");
    EXPECT_EQ(Attribute(*State(), "Downloaded"), std::to_string(installer.Contents().size()));
}

// What is planted at the installer's name is never checked, changed or run through: a link to
// an exact copy elsewhere (whose mode a run by name would change) and a pipe (which a read by
// name would wait on) end the run with the reason and count the installer as not downloaded.
TEST_F(YWebDownloaderInstallerTest, AnythingButAFileAtTheInstallersNameIsRefused)
{
    box.WriteFile("outside/copy.exe", installer.Contents());
    fs::permissions(box.Path("outside/copy.exe"), fs::perms(0600));
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"a link to a copy",
         [&] { fs::create_symlink(box.Path("outside/copy.exe"), Folder("Product-SETUP.exe")); },
         "A link is in the way, and it is not followed."},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(Folder("Product-SETUP.exe").c_str(), 0600), 0); },
         "Invalid argument."},
    };
    for (const auto& c : cases) {
        ui.dialogs.answers = {false};
        Run(definition);
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(Folder("Product-SETUP.exe")))) << c.what;
        fs::remove(Folder("Product-SETUP.exe"));
        c.plant();
        const std::string outside = YListTree(box.Path("outside"));

        ui.dialogs.answers = {true};
        const std::vector<std::string> log = Run(definition);
        EXPECT_EQ(Matching(log, "error: "),
                  std::vector<std::string>{"error: Could not execute file \"" +
                                           Folder("Product-SETUP.exe") + "\". " + c.reason})
            << c.what;
        // Nothing ran: the installer is started only after the question.
        EXPECT_TRUE(Matching(log, "question: ").empty()) << c.what;
        EXPECT_EQ(YListTree(box.Path("outside")), outside) << c.what;
        EXPECT_EQ(fs::status(box.Path("outside/copy.exe")).permissions() & fs::perms::all,
                  fs::perms(0600))
            << c.what;
        EXPECT_EQ(Attribute(File(*State(), "setup"), "Finished"), "0") << c.what;
        fs::remove(Folder("Product-SETUP.exe"));
    }
}

// An installer an earlier run finished is offered only while nobody else could have changed it
// since: the effective user's, writable by nobody else, with no other name. Otherwise it counts
// as not downloaded, and the next run fetches a copy of its own.
TEST_F(YWebDownloaderInstallerTest, AnEarlierRunsInstallerThatOthersCouldChangeIsNotRun)
{
    const std::string path = Folder("Product-SETUP.exe");
    const struct {
        const char* what;
        std::function<bool()> change;  // false: cannot be done here
        const char* reason;
    } cases[] = {
        {"another user's", [&] { return chown(path.c_str(), 65534, 65534) == 0; },
         "Another user owns it."},
        {"open to others", [&] { return chmod(path.c_str(), 0666) == 0; }, "Others may write to it."},
        {"with a second name",
         [&] {
             fs::create_hard_link(path, box.Path("second.exe"));
             return true;
         },
         "It has another name as well (a hard link)."},
    };
    for (const auto& c : cases) {
        ui.dialogs.answers = {false};
        Run(definition);
        ASSERT_EQ(Attribute(File(*State(), "setup"), "Finished"), "1") << c.what;
        if (!c.change())
            continue;

        ui.dialogs.answers = {true};
        const std::vector<std::string> log = Run(definition);
        EXPECT_EQ(Last(log, 3),
                  FailedEnd("error: Could not execute file \"" + path + "\". " + c.reason))
            << c.what;
        EXPECT_EQ(status, YExitStatus::kFailed) << c.what;
        // Nothing ran: the installer is started only after the question.
        EXPECT_TRUE(Matching(log, "question: ").empty()) << c.what;
        EXPECT_EQ(Attribute(File(*State(), "setup"), "Finished"), "0") << c.what;
        fs::remove(box.Path("second.exe"));
    }
    // The copy fetched again is the run's own, and runs.
    ui.dialogs.answers = {true};
    EXPECT_EQ(Matching(Run(definition), "question: "), std::vector<std::string>{kRunInstaller});
    EXPECT_EQ(AwaitMarker(), "ran\n");
}

// The state file is read only as a regular file of the folder: a link to a state elsewhere is not
// resumed from, a pipe is not waited on; either is deleted as itself and the index fetched again.
TEST_F(YWebDownloaderInstallerTest, AnythingButAFileAtTheStateFilesNameIsReplaced)
{
    ui.dialogs.answers = {false};
    Run(definition);
    fs::copy_file(Folder("downloader.dat"), box.Path("outside-state.dat"));
    const std::string stored = box.ReadFile("outside-state.dat");
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to a state elsewhere",
         [&] { fs::create_symlink(box.Path("outside-state.dat"), Folder("downloader.dat")); }},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(Folder("downloader.dat").c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        fs::remove(Folder("downloader.dat"));
        c.plant();
        server.ClearRequests();
        ui.dialogs.answers = {false};
        const std::vector<std::string> log = Run(definition);
        EXPECT_EQ(NextToLast(log), kRunInstaller) << c.what;
        const std::vector<std::string> paths = Paths(server.Requests());
        EXPECT_NE(std::find(paths.begin(), paths.end(), "/good/Prod/INDEX.ZIP"), paths.end())
            << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Folder("downloader.dat")))) << c.what;
        EXPECT_EQ(box.ReadFile("outside-state.dat"), stored) << c.what;
    }
}

TEST_F(YWebDownloaderTest, AFolderSwappedForALinkWhileFilesAreWrittenIsNeverWrittenThrough)
{
    ASSERT_EQ(server.Error(), "");
    box.WriteFile("outside/victim.bin", "precious");
    const std::string before = YListTree(box.Path("outside"));
    server.Publish("good", {MakeFile("bin/victim.bin", "victim", {Bytes(2000, 1), Bytes(2000, 2)})},
                   {"bin"});
    box.MakeDirectory("held");
    MakeClosedFolder("dl/product/bin");
    YLinkSwapRace race(Folder("bin"), box.Path("outside"), box.Path("held/bin"));
    race.Run([&] {
        Run(Definition({server.Mirror("good")}));
        // The next round fetches everything again.
        fs::remove(Folder("downloader.dat"));
    });
    EXPECT_GT(race.Swaps(), 0);
    EXPECT_EQ(YListTree(box.Path("outside")), before);
    const std::vector<std::string> log = Run(Definition({server.Mirror("good")}));
    EXPECT_NE(std::find(log.begin(), log.end(), kDownloaded), log.end()) << "without the race";
}

// A link in the download folder's place that the user (or root) owns is their own arrangement
// and followed; where it leads must still be closed to others. (Another user's link is refused:
// the whole-program tests plant one.)
TEST_F(YWebDownloaderTest, ADownloadFolderLinkOfTheUsersOwnIsFollowed)
{
    const std::vector<SourceFile> files = {MakeFile("one.bin", "one", {Bytes(100, 1)})};
    server.Publish("good", files, {});
    MakeClosedFolder("elsewhere");
    box.MakeLink(box.Path("elsewhere"), "dl/product");
    EXPECT_EQ(Matching(Run(Definition({server.Mirror("good")})), "information: "),
              std::vector<std::string>{kDownloaded});
    EXPECT_EQ(box.ReadFile("elsewhere/one.bin"), files[0].Contents());

    fs::remove(box.Path("elsewhere/downloader.dat"));
    fs::permissions(box.Path("elsewhere"), fs::perms(0777));
    EXPECT_EQ(Last(Run(Definition({server.Mirror("good")})), 2),
              (std::vector<std::string>{"error: Others may write to the folder \"" + Folder()
                                            + "\"; nothing is downloaded into it.",
                                        "progress closed"}));
    EXPECT_EQ(status, YExitStatus::kFailed);
    EXPECT_FALSE(fs::exists(box.Path("elsewhere/downloader.dat")));
}

TEST(YWebDownloader, DownloadFolderBesideTheExecutable)
{
    const struct {
        const char* executable;
        const char* folder;
    } cases[] = {
        {"/opt/x/setup.exe", "/opt/x/setup"},
        {"/opt/x/setup", "/opt/x/setup.download"},
        {"/opt/x.d/setup", "/opt/x.d/setup.download"},
        {"/opt/x/setup.tar.exe", "/opt/x/setup.tar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(YGetDownloadFolder(c.executable)), c.folder) << c.executable;
}

} // namespace
