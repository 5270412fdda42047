// The update manager against the tests' HTTP server (tests/support/yhttp_fixture.py): the request
// prefix, the index, the downloads and the processing thread installing real packages built by
// ypack into a product installed by the fixture. Every request line the server saw is checked.
#include "app/YFormatByteSize.h"
#include "app/YUpdateContext.h"
#include "io/hash/YMD5Stream.h"
#include "io/net/YHTTPStream.h"
#include "io/net/YNetEntity.h"
#include "tests/app/YInstallFixture.h"
#include "tests/app/YRecordingSetupUI.h"
#include "tests/support/YTestCertificates.h"
#include "tests/support/YUpdateFixtureServer.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestClosedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// These texts are compared word for word. kNoSupport and kNothing are expected in message boxes,
// where the log puts "error: " or "information: " in front. The others are expected as the text of
// an exception from FetchUpdateIndex or as the context's error text after processing.
constexpr const char* kNoSupport = "Sorry. This software does not support automatic updates.";
constexpr const char* kNothing = "No updates or packages are available at the moment.";
constexpr const char* kBadDownload = "The update has not been downloaded correctly. Please try again.";
constexpr const char* kNotAnswering = "The update server is not answering. Please try again later.";
constexpr const char* kNotUnderstood =
    "The update server sent a reply that could not be understood. Please try again later.";
constexpr const char* kTooManyRedirects = "The update server redirected the request too many times.";
constexpr const char* kTooLarge = "The update server's reply is larger than expected.";

// The status is the code together with its reason phrase, such as "404 Not Found". The same
// sentence is expected from a failed index request and from a failed package download.
std::string StatusMessage(const std::string& status)
{
    return "Could not download a file from the update server (HTTP status " + status + ").";
}

// Expected both when the host name does not resolve and when the connection itself is refused; the
// two cases are not told apart.
std::string ConnectionMessage()
{
    return std::string("Could not connect to the update server. The computer probably does not "
                       "have internet access. Please check ")
           + kYMakerWebAddress + " for potential updates.";
}

// The update window: recording controls in one log, the rows' check marks from ticks, and the
// list refreshes and closes as lines of the same log.
class YLoggingUpdateWindow : public YUpdateWindowContext {
public:
    YStatusDisplay& GetMainStatus() override { return m_main; }
    YStatusDisplay& GetOperationStatus() override { return m_operation; }
    YProgressDisplay& GetTotalProgress() override { return m_total; }
    YProgressDisplay& GetOperationProgress() override { return m_operationBar; }
    // An index past the end of ticks reads as not ticked, so a test that leaves ticks empty
    // installs updates only. The index counts within the packages list, not within the whole index
    // file.
    bool IsPackageTicked(int index) override
    {
        return index < int(ticks.size()) && ticks[size_t(index)];
    }
    // Refreshes and closes go into the same log as the controls, so comparing the whole log with
    // one line such as "refresh" also proves that nothing else was shown.
    void RefreshLists() override { m_log.push_back("refresh"); }
    void Close(int result) override { m_log.push_back("close " + std::to_string(result)); }
    YObject* GetDialogOwner() override { return &m_owner; }

    // rfind with position 0 tries the match at the start of the line only. The prefix has to be
    // long enough to separate the controls: "op" would also match the "opbar" lines, "op: " does
    // not.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::vector<bool> ticks;
    // Members are constructed in the order of declaration, and the four recorders below receive
    // m_log when they are constructed. Keep it above them.
    YDisplayLog m_log;
    YObject m_owner;
    YRecordingStatus m_main{"main", m_log};
    YRecordingStatus m_operation{"op", m_log};
    YRecordingProgress m_total{"total", m_log};
    YRecordingProgress m_operationBar{"opbar", m_log};
};

// Keeps the order of the list. An offer without a name appears as an empty string rather than
// being left out, so the number of names equals the number of offers.
std::vector<std::string> Names(const YList<YXMLItem*>& offers)
{
    std::vector<std::string> names;
    for (YXMLItem* offer : offers)
        names.push_back(Utf8(offer->GetAttribute("name", "")));
    return names;
}

// Only the loopback address and the machine's own name resolve; any other host fails at once.
class YLoopbackResolver : public YNameResolver {
public:
    bool GetLocalHostName(YString& name) override
    {
        name = "localhost";
        return true;
    }
    bool ResolveName(const YString& name, YString& official, uint32_t& address) override
    {
        if (name != YString("localhost"))
            return false;
        official = name;
        // The address is handed over in network byte order, hence htonl around the host-order
        // constant.
        address = htonl(INADDR_LOOPBACK);
        return true;
    }
    bool ResolveAddress(uint32_t, YString&) override { return false; }
};

// An installed state written into the sandbox, loaded by a context over the fake window.
class YUpdateServerTest : public ::testing::Test {
protected:
    // The resolver is set for the whole process, not for one context. The constructor body runs
    // after m_resolver has been constructed and the destructor body before it is destroyed, so the
    // registered pointer stays valid for as long as it is set.
    YUpdateServerTest() { YSetNameResolver(&m_resolver); }
    ~YUpdateServerTest() override { YSetNameResolver(nullptr); }

    // A fatal assertion in SetUp keeps the test body from running, so a server that did not start
    // is reported once with its own error instead of as a series of failed requests.
    void SetUp() override { ASSERT_EQ(m_server.Error(), ""); }

    // A state with the attributes (XML attribute text) and children.
    void LoadState(const std::string& attributes, const std::string& children = "")
    {
        // The attributes go into the XML as they stand, so callers escape them themselves: an id
        // of "a b&c" is passed as "a b&amp;c". The fixed time is what offered updates are measured
        // against: 07:08:09 on that day is already installed, 07:08:10 is newer.
        m_box.WriteFile("product/setup.state",
                        "<install name=\"Sample\" adminrights=\"1\" mainpath=\""
                            + m_box.Path("product") + "\" time=\"2020-05-06 07:08:09\" "
                            + attributes + ">" + children + "</install>");
        // Each call makes a new context, so host, port, prefix and time-out from an earlier state
        // do not carry over. The window is shared, however, and tests that compare its whole log
        // clear it after loading.
        m_context = std::make_unique<YUpdateContext>(m_window);
        // The fixture also stands in as the default server, so a state with only an id still
        // reaches it instead of the build's own server.
        m_context->SetDefaultServer(YFromSystemText(m_server.Address()));
        // LoadInstalledState takes no path, so the product folder is made the current one around
        // the call. The current folder belongs to the whole process and is set back to the sandbox
        // afterwards.
        fs::current_path(m_box.Path("product"));
        m_context->LoadInstalledState();
        fs::current_path(m_box.Path());
    }
    // Gives a ready attribute for LoadState. Without a path it names just the server's host and
    // port, the shortest address form tested.
    std::string AddressAttribute(const std::string& path = "") const
    {
        return "updateaddress=\"" + m_server.Address(path) + "\"";
    }

    YTestSandbox m_box;
    YLoopbackResolver m_resolver;
    YSetupUIFakes m_ui;
    // The server's folder lies inside the sandbox, so m_box has to be declared before it.
    YUpdateFixtureServer m_server{m_box.Path("server")};
    YLoggingUpdateWindow m_window;
    // Null until LoadState has run. Declared last, it is destroyed first, while the window that
    // the context was given still exists.
    std::unique_ptr<YUpdateContext> m_context;
};

// The time is later than the one LoadState writes, so the update counts as newer and is kept.
const std::string kOneUpdate = R"(<updates><update name="U" time="2030-01-01 00:00:00"/></updates>)";

// Checks how the request is put together from the state. A path in the address gets a closing
// slash if it lacks one: "/updates" becomes "/updates/?". The id is sent only when the default
// server is used; next to an explicit address it is ignored, as the fourth case shows.
TEST_F(YUpdateServerTest, RequestPrefixes)
{
    m_server.SetIndex(kOneUpdate);
    struct Case {
        std::string attributes;
        std::string line;
    } cases[] = {
        {AddressAttribute(), "GET /?op=getindex HTTP/1.0"},
        {AddressAttribute("/updates"), "GET /updates/?op=getindex HTTP/1.0"},
        {AddressAttribute("/a/b/"), "GET /a/b/?op=getindex HTTP/1.0"},
        {AddressAttribute("/a/b/") + " id=\"ignored\"", "GET /a/b/?op=getindex HTTP/1.0"},
        // The default server: the id encoded only where it would change the request.
        {"id=\"a b&amp;c\"", "GET /updates/?name=a%20b%26c&op=getindex HTTP/1.0"},
        {"id=\"quill-notes_2.x~\"", "GET /updates/?name=quill-notes_2.x~&op=getindex HTTP/1.0"},
        {"id=\"a+b%c\"", "GET /updates/?name=a%2Bb%25c&op=getindex HTTP/1.0"},
        {"id=\"x#y\"", "GET /updates/?name=x%23y&op=getindex HTTP/1.0"},
    };
    // In the encoded cases "a b&amp;c" is first read from the XML as "a b&c" and then sent as
    // "a%20b%26c". A plus sign and a percent sign are encoded too, while hyphen, underscore, dot
    // and tilde pass unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        LoadState(c.attributes);
        m_window.m_log.clear();
        m_context->FetchUpdateIndex();
        // The server's list grows over the cases, so only its last entry belongs to the current
        // one.
        EXPECT_EQ(m_server.Requests().back(), c.line);
        EXPECT_EQ(Names(m_context->GetUpdates()), std::vector<std::string>{"U"});
        EXPECT_EQ(m_window.m_log, std::vector<std::string>{"refresh"});
        EXPECT_EQ(Utf8(m_context->GetServerHost()), "127.0.0.1");
        EXPECT_EQ(m_context->GetServerPort(), m_server.Port());
    }
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{});

    // Neither an address nor an id: no request at all.
    const size_t requests = m_server.Requests().size();
    // With nothing to ask, the user gets one error box owned by the window, and the window closes
    // with 1. The method returns normally here instead of throwing, and the request count must not
    // move.
    LoadState("");
    m_window.m_log.clear();
    m_context->FetchUpdateIndex();
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{std::string("error: ") + kNoSupport});
    EXPECT_EQ(m_ui.dialogs.owners, std::vector<YObject*>{&m_window.m_owner});
    EXPECT_EQ(m_window.m_log, std::vector<std::string>{"close 1"});
    EXPECT_EQ(m_server.Requests().size(), requests);
}

TEST_F(YUpdateServerTest, ServerAddressesAndPorts)
{
    // Hosts other than the loopback address do not resolve here: the request fails at once, and
    // what was read from the address stays on the context.
    struct Case {
        // The port has to consist of digits alone and fit into 16 bits. 65535 is kept, while
        // 65536, an empty port, "80a", "-1" and "+80" are all read as 0. They do not fall back to
        // 80, which applies only when the address has no colon at all.
        const char* address;
        const char* host;
        int port;
        const char* prefix;
    } cases[] = {
        {"update.test", "update.test", 80, "/?"},
        {"update.test/x", "update.test", 80, "/x/?"},
        {"update.test:8123/updates", "update.test", 8123, "/updates/?"},
        {"update.test:1", "update.test", 1, "/?"},
        {"update.test:65535/", "update.test", 65535, "/?"},
        {"update.test:0/x", "update.test", 0, "/x/?"},
        {"update.test:65536", "update.test", 0, "/?"},
        {"update.test:", "update.test", 0, "/?"},
        {"update.test:80a", "update.test", 0, "/?"},
        {"update.test:-1", "update.test", 0, "/?"},
        {"127.0.0.1:+80", "127.0.0.1", 0, "/?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        LoadState(std::string("updateaddress=\"") + c.address + "\"");
        // The request has to fail, yet host, port and prefix are readable afterwards: the address
        // is taken apart and stored before the connection is tried. The numeric address in the
        // last case fails because its port was read as 0.
        EXPECT_YEXCEPTION(m_context->FetchUpdateIndex(), ConnectionMessage(), 0);
        EXPECT_EQ(Utf8(m_context->GetServerHost()), c.host);
        EXPECT_EQ(m_context->GetServerPort(), c.port);
        EXPECT_EQ(Utf8(m_context->GetRequestPrefix()), c.prefix);
    }
    EXPECT_EQ(m_server.Requests(), std::vector<std::string>{});

    // A scheme in front: "https" picks TLS and its port, any other is dropped.
    struct SchemeCase {
        const char* address;
        int port;
        const char* prefix;
        bool secure;
    } schemes[] = {
        {"https://update.test", 443, "/?", true},
        {"HTTPS://update.test:8443/x", 8443, "/x/?", true},
        {"http://update.test/x", 80, "/x/?", false},
    };
    for (const SchemeCase& c : schemes) {
        SCOPED_TRACE(c.address);
        LoadState(std::string("updateaddress=\"") + c.address + "\"");
        EXPECT_YEXCEPTION(m_context->FetchUpdateIndex(), ConnectionMessage(), 0);
        EXPECT_EQ(Utf8(m_context->GetServerHost()), "update.test");
        EXPECT_EQ(m_context->GetServerPort(), c.port);
        EXPECT_EQ(Utf8(m_context->GetRequestPrefix()), c.prefix);
        EXPECT_EQ(m_context->IsServerSecure(), c.secure);
    }

    // The build's default server, when the state names none.
    LoadState("id=\"p\"");
    // A second context that never had SetDefaultServer called, so it falls back on kYUpdateServer.
    // It takes its state from m_context by Assign, which saves loading the file again. The
    // resolver refuses the host, so the built-in server is not contacted.
    YUpdateContext plain(m_window);
    plain.GetInstalledState().Assign(m_context->GetInstalledState());
    EXPECT_YEXCEPTION(plain.FetchUpdateIndex(), ConnectionMessage(), 0);
    const std::string server = kYUpdateServer;
    // The host is the part before the colon. If the constant has no port, find returns npos and
    // substr yields the whole string, so the check holds for both forms.
    EXPECT_EQ(Utf8(plain.GetServerHost()), server.substr(0, server.find(':')));
    EXPECT_EQ(Utf8(plain.GetRequestPrefix()), "/updates/?name=p&");
}

// A server that refuses the client's certificate (this client has none) is told as it is, in the
// words the web downloader uses for it too, not as a computer without internet access.
TEST_F(YUpdateServerTest, ARefusedClientCertificateIsToldAsTheDownloaderTellsIt)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    // The third certificate argument makes this server demand a client certificate signed by that
    // authority, while the first two are its own identity.
    YUpdateFixtureServer strict(m_box.Path("strict"), certificates.good, certificates.key,
                                certificates.authority);
    ASSERT_EQ(strict.Error(), "");
    strict.SetIndex(kOneUpdate);
    // The client trusts the server's authority, so checking the server's certificate succeeds and
    // the failure can only come from the server's refusal of the client.
    YTestTrustScope trust(certificates.authority);
    LoadState("updateaddress=\"https://localhost:" + std::to_string(strict.Port()) + "\"");
    // The reason after the colon is OpenSSL's wording. In TLS 1.3 the client can finish its side
    // of the handshake before the server has judged its certificate, so the alert may arrive only
    // when the reply is read. It must still end in this message and not in the one for an
    // unreadable reply.
    EXPECT_YEXCEPTION(m_context->FetchUpdateIndex(),
                      "The secure connection to localhost failed: tlsv13 alert certificate required.",
                      0);
    EXPECT_EQ(strict.Requests(), std::vector<std::string>{});
}

// Two rules are tested side by side. An update is kept only if its time is strictly later than the
// state's. A package is kept whatever its age, unless the state records a package with the same
// time, compared without regard to case.
TEST_F(YUpdateServerTest, IndexKeepsNewerUpdatesAndPackagesNotInstalled)
{
    // The large package values guard the number's conversion: 256 has a zero low byte, and
    // 4294967296 is 2^32, with 32 zero low bits. If either were cut down to a narrower type it
    // would read as 0, and the offer would be dropped as an old update. Element names match in
    // capitals too, and elements other than update are passed over.
    m_server.SetIndex(R"(<offers>
        <update name="older" time="2020-05-06 07:08:08"/>
        <update name="equal" time="2020-05-06 07:08:09"/>
        <update name="newer" time="2020-05-06 07:08:10"/>
        <note name="not an offer" time="2030-01-01 00:00:00"/>
        <UPDATE name="capitals" time="2021-01-01 00:00:00"/>
        <update name="installed" package="1" time="2019-01-01 00:00:00 Extra"/>
        <update name="other case" package="1" time="2019-02-02 00:00:00 extra"/>
        <update name="new package" package="1" time="2019-03-03 00:00:00"/>
        <update name="256" package="256" time="2019-04-04 00:00:00"/>
        <update name="high bits" package="4294967296" time="2019-05-05 00:00:00"/>
        <update name="explicit update" package="0" time="2022-01-01 00:00:00"/>
    </offers>)");
    // The recorded names "a" and "b" differ from the offered "installed" and "other case", so the
    // match can rest only on the time.
    LoadState(AddressAttribute(), R"(<package name="a" time="2019-01-01 00:00:00 Extra"/>
        <package name="b" time="2019-02-02 00:00:00 EXTRA"/>)");
    m_context->FetchUpdateIndex();
    EXPECT_EQ(Names(m_context->GetUpdates()),
              (std::vector<std::string>{"newer", "capitals", "explicit update"}));
    EXPECT_EQ(Names(m_context->GetPackages()),
              (std::vector<std::string>{"new package", "256", "high bits"}));
    EXPECT_EQ(m_window.m_log, std::vector<std::string>{"refresh"});
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{});
    EXPECT_EQ(m_server.Requests(), std::vector<std::string>{"GET /?op=getindex HTTP/1.0"});
}

TEST_F(YUpdateServerTest, IndexFailures)
{
    // 5 << 20 is 5,242,880 spaces, and the tags add 7 bytes. The text is well-formed XML, so size
    // alone can be the reason for refusing it.
    const std::string tooLarge = "<u>" + std::string(5 << 20, ' ') + "</u>";
    struct Case {
        // The name only labels the case in a failure's trace.
        const char* name;
        std::string index;
        // JSON text handed to the server for this route; "{}" means a normal reply.
        std::string fault;  // of the index route
        std::string thrown; // "" when FetchUpdateIndex returns
        // The whole window log expected. It stays empty when an exception is thrown: the window is
        // neither refreshed nor closed, even in the first case, where a valid offer comes before
        // the one without a time.
        std::vector<std::string> window;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no time", R"(<u><update name="a" time="2030-01-01 00:00:00"/><update name="b"/></u>)", "{}",
         "Could not find required attribute (time).", {}, {}},
        {"only old", R"(<u><update name="a" time="2001-01-01 00:00:00"/></u>)", "{}", "",
         {"close 1"}, {std::string("information: ") + kNothing}},
        {"empty index", "<u/>", "{}", "", {"close 1"}, {std::string("information: ") + kNothing}},
        {"not XML", "Service temporarily unavailable", "{}", kNotUnderstood, {}, {}},
        {"empty reply", "", "{}", kNotUnderstood, {}, {}},
        {"broken XML", "<u><update name=\"a\" time=\"2030-01-01 00:00:00\"></u>", "{}", kNotUnderstood, {}, {}},
        {"404", kOneUpdate, R"({"status": 404})", StatusMessage("404 Not Found"), {}, {}},
        {"500", kOneUpdate, R"({"status": 500})", StatusMessage("500 Internal Server Error"), {}, {}},
        {"5 redirects", kOneUpdate, R"({"redirects": 5})", "", {"refresh"}, {}},
        {"6 redirects", kOneUpdate, R"({"redirects": 6})", kTooManyRedirects, {}, {}},
        {"closed without reply", kOneUpdate, R"({"close": true})", kNotUnderstood, {}, {}},
        {"5 MiB", tooLarge, "{}", kTooLarge, {}, {}},
        {"5 MiB without a length", tooLarge, R"({"no_length": true})", kTooLarge, {}, {}},
        {"no length", kOneUpdate, R"({"no_length": true})", "", {"refresh"}, {}},
    };
    // Five redirects are followed and a sixth is refused. Both redirect cases therefore make six
    // requests, the first one and five hops, so the 14 cases come to 14 + 5 + 5 = 24. The total
    // also shows that a connection closed without a reply is not tried again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.SetIndex(c.index);
        // Set in every round, so that a "{}" case also clears the fault left by the one before it.
        m_server.SetFault("getindex", c.fault);
        LoadState(AddressAttribute());
        m_window.m_log.clear();
        m_ui.log.Clear();
        // Failure gives an empty string if nothing was thrown, otherwise the message followed by a
        // slash and a number, 0 in these cases.
        const std::string thrown = Failure([&] { m_context->FetchUpdateIndex(); });
        EXPECT_EQ(thrown, c.thrown.empty() ? "" : c.thrown + "/0");
        EXPECT_EQ(m_window.m_log, c.window);
        EXPECT_EQ(m_ui.log.Lines(), c.boxes);
    }
    // Every index request: one per case, and the redirect hops.
    EXPECT_EQ(m_server.Requests().size(), std::size(cases) + 5 + 5);
}

TEST_F(YUpdateServerTest, UnreachableAndStalledServers)
{
    // Nothing listens on this port, so the connection is refused although the address itself is
    // valid. The text is the same as for a host that does not resolve.
    LoadState("updateaddress=\"127.0.0.1:" + std::to_string(TestClosedPort()) + "\"");
    EXPECT_YEXCEPTION(m_context->FetchUpdateIndex(), ConnectionMessage(), 0);

    m_server.SetIndex(kOneUpdate);
    m_server.SetFault("getindex", R"({"stall": 30})");
    LoadState(AddressAttribute());
    // Has to come after LoadState, which replaces the context and with it the time-out. Here the
    // connection succeeds and only the reply is missing, so the message is that the server is not
    // answering, not that it could not be reached.
    m_context->SetTimeout(200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_YEXCEPTION(m_context->FetchUpdateIndex(), kNotAnswering, 0);
    // Ended by the time-out, not by the server's reply 30 s later.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The server also serves plain files with the same faults (the web downloader's mirrors).
TEST_F(YUpdateServerTest, FixtureServesPlainFiles)
{
    m_box.WriteFile("mirror/dir/file one.bin", "mirrored bytes");
    // Lies beside the mirror folder, so it exists but is outside what the server may hand out.
    m_box.WriteFile("secret.txt", "outside");
    m_server.SetFolder(m_box.Path("mirror"));
    // The fault is keyed by the decoded path, with a real space, while the request below sends
    // %20.
    m_server.SetFault("/dir/file one.bin", R"({"redirects": 2})");
    const auto fetch = [&](const std::string& path, std::string& body) {
        YHTTPStream http;
        http.SetURL(YFromSystemText("http://" + m_server.Address(path)));
        http.Execute(5);
        // A single read of up to 64 bytes is enough for the 14 bytes expected. A negative result
        // counts as 0, which leaves the body empty instead of asking resize for a huge size.
        body.assign(64, '\0');
        body.resize(size_t(std::max(http.Read(body.data(), 64), 0)));
        return http.GetStatus();
    };
    std::string body;
    EXPECT_EQ(fetch("/dir/file%20one.bin", body), 200);
    EXPECT_EQ(body, "mirrored bytes");
    EXPECT_EQ(m_server.Requests().size(), 3u) << "two hops";
    EXPECT_EQ(fetch("/missing.bin", body), 404);
    // Followed step by step from the mirror folder, this path leads to the secret.txt written
    // above, which exists. The 404 therefore is not for want of the file.
    EXPECT_EQ(fetch("/dir/../../secret.txt", body), 404);
}

TEST(YFormatByteSizeTest, Table)
{
    // A unit is kept until the value reaches 10240 of it, and the division drops the remainder:
    // 10239 stays in bytes, 10240 becomes 10 kB, and 10485759 is still 10239 kB. GB is the largest
    // unit, however big the number gets. Negative values stay in bytes, including INT64_MIN, which
    // has no positive counterpart.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 B"},
        {-5, "-5 B"},
        {INT64_MIN, "-9223372036854775808 B"},
        {10239, "10239 B"},
        {10240, "10 kB"},
        {10485759, "10239 kB"},
        {10485760, "10 MB"},
        {10737418239, "10239 MB"},
        {10737418240, "10 GB"},
        {INT64_MAX, "8589934591 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Utf8(YFormatByteSize(bytes)), text) << bytes;
}

// A product installed for real, an update server offering packages built from it, and the
// processing thread installing them.
class YUpdateProcessingTest : public YInstallFixture {
protected:
    // The order matters: the product has to be installed before its state can be loaded, and the
    // address is set on the loaded state before that is saved back. Unlike in the fixture above,
    // one context serves the whole test, however often the index is fetched.
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        ASSERT_EQ(YInstallFixture::Install(), "");
        m_main = Root("opt/Sample Product");
        // The product folder is current only while the state is loaded; afterwards the sandbox
        // root is.
        fs::current_path(m_main);
        m_context.LoadInstalledState();
        fs::current_path(m_box.Path(""));
        m_context.GetInstalledState().SetAttribute("updateaddress",
                                                   YFromSystemText(m_server.Address()));
        // As recorded: an update reads the record again.
        YSaveSetupState(m_context.GetInstalledState(), YFromSystemText(m_main + "/setup.state"));
    }

    // A package that writes one file, name, into the program folder with the bytes; served for
    // the title. Returns its bytes.
    std::string Offer(const std::string& title, const std::string& name, const std::string& bytes)
    {
        // The title is the name under which the server hands out the package. It has to equal the
        // last part of the index's filename without its extension: "u1.dat" and "dir/u1.dat" both
        // ask for "u1".
        const std::string folder = "packages/" + title + "/";
        m_box.WriteFile(folder + "def.xml", R"(<install name="P"><files name="Program" path="program">
            <file name=")" + name + R"(" op="create"/></files></install>)");
        m_box.WriteFile(folder + "src/program/" + name, bytes);
        YPackBuild(Y(folder + "def.xml"), Y(folder + "src"), Y(folder + "package.dat"));
        m_server.SetUpdate(title, m_box.Path(folder + "package.dat"));
        // The bytes are read back from the built package so that a test can work out its true size
        // and MD5.
        return YReadFile(m_box.Path(folder + "package.dat"));
    }

    // Fetches the index, ticks the packages as given and counts the selection as the window does.
    void Fetch(const std::string& index, std::vector<bool> ticks = {})
    {
        m_server.SetIndex(index);
        m_context.FetchUpdateIndex();
        m_window.ticks = ticks;
        // Updates are installed without being asked for, so each one counts; packages count only
        // if ticked. Two updates and one ticked package give 3, which becomes the range of the
        // whole progress bar, "total 0..3".
        int selected = m_context.GetUpdates().GetCount();
        for (bool tick : ticks)
            selected += tick ? 1 : 0;
        m_context.SetSelectedCount(selected);
    }

    // Runs the processing thread to its end; its result.
    int RunThread()
    {
        // The exit code is -2 until the thread has finished, so it is polled every 2 ms for up to
        // 60 seconds. If the limit passes, the result is still -2 and the caller's comparison
        // fails. The result is 1 when a restart ends the work and otherwise 0, even after a failed
        // item, so tests look at the error text as well.
        YUpdateProcessingThread& thread = m_context.GetProcessingThread();
        thread.Start();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (thread.GetExitCode() == -2 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int result = thread.GetExitCode();
        EXPECT_TRUE(thread.WaitForEnd(-1));
        return result;
    }

    std::string StateTime() const
    {
        // Reads the file on disk and not the context's state, so it proves what was really
        // recorded. The parsed tree is a temporary that lives until the end of the statement, by
        // which time the text has been copied.
        return Utf8(ParseXML(YReadFile(m_main + "/setup.state"))->GetAttribute("time", ""));
    }
    std::vector<std::string> RecordedPackages() const
    {
        std::vector<std::string> names;
        // Kept in a variable because the iterator and the records it returns point into this tree.
        auto state = ParseXML(YReadFile(m_main + "/setup.state"));
        YXMLItemIterator records(state.get(), "package");
        while (YXMLItem* record = records.Next())
            names.push_back(Utf8(record->GetAttribute("name", "")));
        return names;
    }

    YSetupUIFakes m_ui;
    YUpdateFixtureServer m_server{m_box.Path("server")};
    YLoggingUpdateWindow m_window;
    // Constructed from m_window, which therefore has to be declared before it.
    YUpdateContext m_context{m_window};
    std::string m_main;
};

TEST_F(YUpdateProcessingTest, UpdatesThenTickedPackagesInOrder)
{
    Offer("u1", "one.txt", "first update\n");
    Offer("u2", "two.txt", "second update\n");
    Offer("pa", "a.txt", "package a\n");
    Offer("pb", "b.txt", "package b\n");
    // Updates and packages are mixed on purpose to show that the order of work is not that of the
    // index: the updates go first, then the ticked packages. The two ticks belong to Package A and
    // Package B, in the order of the packages alone.
    Fetch(R"(<offers>
        <update name="Package A" package="1" time="2001-01-01 00:00:00" filename="pa.dat"/>
        <update name="Update 1" time="2999-01-01 00:00:01" filename="u1.dat">First</update>
        <update name="Package B" package="1" time="2002-02-02 00:00:00" filename="pb.dat"/>
        <update name="Update 2" time="2999-01-01 00:00:02" filename="dir/u2.dat"/>
    </offers>)",
          {true, false});

    EXPECT_EQ(RunThread(), 0);
    EXPECT_EQ(Utf8(m_context.GetErrorText()), "");
    EXPECT_EQ(YReadFile(m_main + "/one.txt"), "first update\n");
    EXPECT_EQ(YReadFile(m_main + "/two.txt"), "second update\n");
    EXPECT_EQ(YReadFile(m_main + "/a.txt"), "package a\n");
    EXPECT_FALSE(fs::exists(m_main + "/b.txt"));
    // The product's time is that of the last update. Package A is installed later but carries a
    // time in 2001, and it only adds a record of its own.
    EXPECT_EQ(StateTime(), "2999-01-01 00:00:02");
    EXPECT_EQ(RecordedPackages(), std::vector<std::string>{"Package A"});
    EXPECT_EQ(m_server.Downloads(), (std::vector<std::string>{"u1", "u2", "pa"}));

    // Each item writes two such texts, first with the plain name and then with the name in
    // italics. The stop test below counts on this number.
    EXPECT_EQ(m_window.Lines("main: <b>Installing "),
              (std::vector<std::string>{
                  "main: <b>Installing Update 1...", "main: <b>Installing <i>Update 1</i>...",
                  "main: <b>Installing Update 2...", "main: <b>Installing <i>Update 2</i>...",
                  "main: <b>Installing Package A...", "main: <b>Installing <i>Package A</i>..."}));
    EXPECT_EQ(m_window.Lines("op: Downloading"),
              (std::vector<std::string>{"op: Downloading Update 1...", "op: Downloading Update 2...",
                                        "op: Downloading Package A..."}));
    // The whole bar counts the items: its range is set once for the run, never per item.
    std::vector<std::string> totals = m_window.Lines("total ");
    EXPECT_EQ(totals, (std::vector<std::string>{"total 0..3 = 0", "total += 1", "total += 1",
                                                "total += 1"}));
    // The operation bar follows each download to its length.
    const std::string length =
        std::to_string(YReadFile(m_box.Path("packages/u1/package.dat")).size());
    // A line with the value equal to the upper end shows that the bar was filled at the package's
    // true size. How many steps led there depends on how the data arrived, so that is not checked.
    const std::vector<std::string> bars = m_window.Lines("opbar 0.." + length + " = " + length);
    EXPECT_FALSE(bars.empty());
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{});
}

// An "https://" update address: the index and the packages come over TLS from a server whose
// certificate verifies, and from none whose certificate does not.
TEST_F(YUpdateProcessingTest, HTTPSServerIsVerified)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    YUpdateFixtureServer secure(m_box.Path("secure"), certificates.good, certificates.key);
    ASSERT_EQ(secure.Error(), "");
    // This also registers the package with the plain server, which must nevertheless see no
    // request at the end.
    Offer("pa", "a.txt", "package a over tls\n");
    secure.SetUpdate("pa", m_box.Path("packages/pa/package.dat"));
    secure.SetIndex(R"(<offers><update name="Package A" package="1" time="2001-01-01 00:00:00"
        filename="pa.dat"/></offers>)");
    // Replaces the plain address set in SetUp, in the loaded state from which the index request is
    // made.
    m_context.GetInstalledState().SetAttribute(
        "updateaddress", YFromSystemText("https://localhost:" + std::to_string(secure.Port())));

    {
        // The same server, its authority unknown: nothing is asked of it, and the user is told
        // so, not that the computer is offline.
        YTestTrustScope trust(certificates.selfSigned);
        // The reason is fetched from OpenSSL rather than written out, so the check follows the
        // wording of the library in use. The handshake fails before any HTTP is sent, so the
        // server records no request.
        EXPECT_YEXCEPTION(m_context.FetchUpdateIndex(),
                          "The certificate of localhost could not be verified: "
                              + std::string(X509_verify_cert_error_string(
                                  X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY))
                              + ".",
                          0);
        EXPECT_EQ(secure.Requests(), std::vector<std::string>{});
    }

    // Lasts to the end of the test. The scope before it ended with its block, so the two trust
    // settings do not overlap.
    YTestTrustScope trust(certificates.authority);
    // A redirect out of TLS is refused, and said to be.
    secure.SetFault("getindex", "{\"location\": \"http://" + m_server.Address("/") + "\"}");
    EXPECT_YEXCEPTION(m_context.FetchUpdateIndex(),
                      "A redirect from https to plain http was refused.", 0);
    // The refusal has to come before the redirect is followed: the plain server must not even see
    // a connection's request line.
    EXPECT_EQ(m_server.Requests(), std::vector<std::string>{});
    secure.ClearFaults();
    // Drops the redirected request, so the final list holds exactly the index request and the
    // download.
    secure.ClearRequests();
    m_context.FetchUpdateIndex();
    // Set by hand because Fetch would put the index on the plain server.
    m_window.ticks = {true};
    m_context.SetSelectedCount(1);
    EXPECT_EQ(RunThread(), 0);
    EXPECT_EQ(Utf8(m_context.GetErrorText()), "");
    EXPECT_EQ(YReadFile(m_main + "/a.txt"), "package a over tls\n");
    EXPECT_EQ(secure.Requests(), (std::vector<std::string>{"GET /?op=getindex HTTP/1.0",
                                                           "GET /?op=getupdate&updatename=pa HTTP/1.0"}));
    EXPECT_EQ(m_server.Requests(), std::vector<std::string>{});
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{});
}

// A reply without a length cannot say how far it is: the bar stays at its start, never full.
TEST_F(YUpdateProcessingTest, WithoutALengthTheOperationBarStaysAtItsStart)
{
    Offer("u1", "u1.txt", "1");
    m_server.SetFault("getupdate:u1", R"({"no_length": true})");
    Fetch(R"(<offers><update name="1" time="2999-01-01 00:00:01" filename="u1.dat"/></offers>)");
    // ProcessSelected does the work on the calling thread, so no waiting is needed and its result
    // is at hand at once.
    EXPECT_EQ(m_context.ProcessSelected(), 0);
    EXPECT_EQ(Utf8(m_context.GetErrorText()), "");
    EXPECT_EQ(YReadFile(m_main + "/u1.txt"), "1");
    // The space after the second 0 closes the number. A range of 0..0 must not appear, since
    // nothing could be shown on it.
    EXPECT_EQ(m_window.Lines("opbar 0..0 "), std::vector<std::string>{});
    EXPECT_EQ(m_window.Lines("opbar 0..100 = 0").size(), 1u);
}

TEST_F(YUpdateProcessingTest, StopIsHonouredBetweenItems)
{
    for (const char* title : {"u1", "u2", "u3"})
        Offer(title, std::string(title) + ".txt", title);
    Fetch(R"(<offers>
        <update name="1" time="2999-01-01 00:00:01" filename="u1.dat"/>
        <update name="2" time="2999-01-01 00:00:02" filename="u2.dat"/>
        <update name="3" time="2999-01-01 00:00:03" filename="u3.dat"/>
    </offers>)");
    // Asked to stop as the second item starts, on the processing thread itself.
    int mainTexts = 0;
    // The first item writes two main texts, so the third is the start of the second item. The stop
    // is signalled there, and that item is still downloaded, installed and recorded; only the
    // third is not begun.
    m_window.m_main.probe = [&] {
        if (++mainTexts == 3)
            m_context.GetProcessingThread().SignalStop();
        return std::string();
    };
    EXPECT_EQ(RunThread(), 0);
    EXPECT_EQ(m_server.Downloads(), (std::vector<std::string>{"u1", "u2"}));
    EXPECT_EQ(YReadFile(m_main + "/u2.txt"), "u2");
    EXPECT_FALSE(fs::exists(m_main + "/u3.txt"));
    EXPECT_EQ(StateTime(), "2999-01-01 00:00:02");
    EXPECT_EQ(Utf8(m_context.GetErrorText()), "");
}

// The index lists a newer update before an older one: the newer is installed and the older
// passed over, never downloaded nor installed over it, and the run is no failure.
TEST_F(YUpdateProcessingTest, AnUpdateOlderThanOneInstalledInTheRunIsPassedOver)
{
    Offer("u1", "one.txt", "1");
    Offer("u2", "two.txt", "2");
    // All three are newer than the installed product, so the index keeps them all. The times are
    // compared again as each item's turn comes, now against the update installed in this run. An
    // equal time is passed over as well, as the third offer shows, with the same text.
    Fetch(R"(<offers>
        <update name="Update 2" time="2999-01-01 00:00:02" filename="u2.dat"/>
        <update name="Update 1" time="2999-01-01 00:00:01" filename="u1.dat"/>
        <update name="Update 2 again" time="2999-01-01 00:00:02" filename="u2.dat"/>
    </offers>)");
    EXPECT_EQ(RunThread(), 0);
    EXPECT_EQ(Utf8(m_context.GetErrorText()), "");
    EXPECT_EQ(m_server.Downloads(), std::vector<std::string>{"u2"});
    EXPECT_EQ(YReadFile(m_main + "/two.txt"), "2");
    EXPECT_FALSE(fs::exists(m_main + "/one.txt"));
    EXPECT_EQ(StateTime(), "2999-01-01 00:00:02");
    EXPECT_EQ(m_window.Lines("op: Passing over"),
              (std::vector<std::string>{
                  "op: Passing over Update 1: a newer update has been installed.",
                  "op: Passing over Update 2 again: a newer update has been installed."}));
    // Each passed over is a step of the whole bar: it ends full.
    EXPECT_EQ(m_window.Lines("total "), (std::vector<std::string>{"total 0..3 = 0", "total += 1",
                                                                  "total += 1", "total += 1"}));
    EXPECT_EQ(m_ui.log.Lines(), std::vector<std::string>{});
}

TEST_F(YUpdateProcessingTest, RestartEndsTheWork)
{
    Offer("u1", "u1.txt", "1");
    Offer("u2", "u2.txt", "2");
    Fetch(R"(<offers>
        <update name="1" time="2999-01-01 00:00:01" filename="u1.dat" restart="1"/>
        <update name="2" time="2999-01-01 00:00:02" filename="u2.dat"/>
    </offers>)");
    // A result of 1 tells the caller that a restart is due. The item that asks for it is installed
    // and recorded first; what follows is not even downloaded.
    EXPECT_EQ(RunThread(), 1);
    EXPECT_EQ(m_server.Downloads(), std::vector<std::string>{"u1"});
    EXPECT_EQ(StateTime(), "2999-01-01 00:00:01");
    EXPECT_EQ(m_ui.log.Lines().size(), 1u) << "the restart notice";
}

TEST_F(YUpdateProcessingTest, AFailureKeepsWhatWasInstalledAndBecomesTheErrorText)
{
    Offer("u1", "u1.txt", "1");
    Offer("u3", "u3.txt", "3");
    Fetch(R"(<offers>
        <update name="1" time="2999-01-01 00:00:01" filename="u1.dat"/>
        <update name="2" time="2999-01-01 00:00:02" filename="u2.dat"/>
        <update name="3" time="2999-01-01 00:00:03" filename="u3.dat"/>
    </offers>)");
    // The key joins the operation and the title, so only the second download fails.
    m_server.SetFault("getupdate:u2", R"({"status": 404})");
    // The result is 0 although an item failed; the failure shows only in the error text. The first
    // update stays installed and recorded, and the third is not tried.
    EXPECT_EQ(RunThread(), 0);
    EXPECT_EQ(Utf8(m_context.GetErrorText()), StatusMessage("404 Not Found"));
    // The list counts requests for a package, so the download that was answered with 404 is in it
    // too.
    EXPECT_EQ(m_server.Downloads(), (std::vector<std::string>{"u1", "u2"}));
    EXPECT_EQ(StateTime(), "2999-01-01 00:00:01");
    EXPECT_FALSE(fs::exists(m_main + "/u3.txt"));

    // An item without "name" or "filename" fails the same way, when it is processed.
    for (const char* offer : {R"(<update time="2999-02-01 00:00:00" filename="u3.dat"/>)",
                              R"(<update name="3" time="2999-02-01 00:00:00"/>)"}) {
        SCOPED_TRACE(offer);
        // These offers pass the index because only a missing time is refused there. The missing
        // attribute is noticed when the item is processed, and it is then reported through the
        // error text instead of an exception.
        Fetch(std::string("<offers>") + offer + "</offers>");
        EXPECT_EQ(m_context.ProcessSelected(), 0);
        EXPECT_NE(Utf8(m_context.GetErrorText()).find("Could not find required attribute"),
                  std::string::npos);
    }
}

TEST_F(YUpdateProcessingTest, DamagedDownloadsAreRefusedBeforeInstalling)
{
    const std::string package = Offer("u1", "u1.txt", "1");
    const std::string size = std::to_string(package.size());
    const std::string md5 = Utf8(YGetMD5Hex(package.data(), int(package.size())));
    struct Case {
        // The size is checked against what was received even when the reply gives no length, and
        // size="0" is a real demand, not the absence of one. The shortened digest goes with the
        // right size, so the digest alone must cause the refusal.
        std::string attributes;
        std::string fault;
        // The same extra_length fault has two outcomes. Without a size in the offer the reply is
        // called not understood; with one, even the true one, the download is called bad.
        std::string error;
    } cases[] = {
        {"size=\"" + std::to_string(package.size() + 1) + "\"", "{}", kBadDownload},
        {"size=\"" + std::to_string(package.size() - 1) + "\"", "{}", kBadDownload},
        {"size=\"" + std::to_string(package.size() - 1) + "\"", R"({"no_length": true})", kBadDownload},
        {"size=\"0\"", "{}", kBadDownload},
        {"md5=\"00000000000000000000000000000000\"", "{}", kBadDownload},
        {"size=\"" + size + "\" md5=\"" + md5.substr(1) + "\"", "{}", kBadDownload},
        {"", R"({"extra_length": 10})",
         kNotUnderstood},
        {"size=\"" + size + "\"", R"({"extra_length": 10})", kBadDownload},
    };
    // Taken before the first case and compared byte for byte after each, so a refused download
    // must not touch the record at all.
    const std::string state = YReadFile(m_main + "/setup.state");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes + " " + c.fault);
        // Replaces the fault of the case before, since the title is the same throughout.
        m_server.SetFault("getupdate:u1", c.fault);
        Fetch(R"(<offers><update name="1" time="2999-01-01 00:00:01" filename="u1.dat" )"
              + c.attributes + "/></offers>");
        EXPECT_EQ(m_context.ProcessSelected(), 0);
        EXPECT_EQ(Utf8(m_context.GetErrorText()), c.error);
        EXPECT_FALSE(fs::exists(m_main + "/u1.txt"));
        EXPECT_TRUE(YReadFile(m_main + "/setup.state") == state);
    }

    // The same offer, intact, with both checks (a digest in small letters counts).
    m_server.SetFault("getupdate:u1", "{}");
    std::string lower = md5;
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    Fetch(R"(<offers><update name="1" time="2999-01-01 00:00:01" filename="u1.dat" size=")" + size
          + "\" md5=\"" + lower + "\"/></offers>");
    EXPECT_EQ(m_context.ProcessSelected(), 0);
    EXPECT_EQ(Utf8(m_context.GetErrorText()), "");
    // The same package installs once its size and digest agree, which shows that the refusals
    // above came from the checks and not from the package itself.
    EXPECT_EQ(YReadFile(m_main + "/u1.txt"), "1");
}

TEST_F(YUpdateProcessingTest, FileTitlesAreEncodedInTheQuery)
{
    Offer("my file&x.v2", "enc.txt", "encoded");
    // The ampersand is escaped for the XML and read back as a plain one. Only the last extension
    // is taken off, so "my file&x.v2.dat" asks for "my file&x.v2", sent as "my%20file%26x.v2".
    Fetch(R"(<offers><update name="E" time="2999-01-01 00:00:01" filename="my file&amp;x.v2.dat"/></offers>)");
    EXPECT_EQ(m_context.ProcessSelected(), 0);
    EXPECT_EQ(Utf8(m_context.GetErrorText()), "");
    EXPECT_EQ(YReadFile(m_main + "/enc.txt"), "encoded");
    EXPECT_EQ(m_server.Requests().back(),
              "GET /?op=getupdate&updatename=my%20file%26x.v2 HTTP/1.0");

    // A line break reaches the server as part of one encoded value, never as a header.
    Fetch(R"(<offers><update name="F" time="2999-01-01 00:00:02" filename="x.dat"/></offers>)");
    // Set on the parsed offer, because an XML parser turns a literal line break in an attribute
    // into a space. After ".dat" is removed, the break is sent as %0D%0A and the space as %20,
    // while the colon stays as it is.
    m_context.GetUpdates()[0]->SetAttribute("filename", YFromSystemText("\r\nX: y.dat"));
    EXPECT_EQ(m_context.ProcessSelected(), 0);
    // No package is served under that title, so the request arrives whole and is answered with
    // 404.
    EXPECT_EQ(Utf8(m_context.GetErrorText()), StatusMessage("404 Not Found"));
    EXPECT_EQ(m_server.Requests().back(), "GET /?op=getupdate&updatename=%0D%0AX:%20y HTTP/1.0");
}

} // namespace
