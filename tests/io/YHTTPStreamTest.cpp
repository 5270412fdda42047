#include "core/YException.h"
#include "io/net/YHTTPStream.h"
#include "io/net/YSendFeedback.h"
#include "io/net/YTCPClient.h"
#include "tests/io/YTestHTTPServer.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Resolves the names the tests use to 127.0.0.1, answers every reverse lookup with
// "reverse.test", and records the names it was asked for.
class FakeResolver : public YNameResolver {
public:
    bool GetLocalHostName(YString& name) override
    {
        name = YString::FromBytes(localName.c_str());
        return hasLocalName;
    }
    bool ResolveName(const YString& name, YString& official, uint32_t& address) override
    {
        std::string text;
        for (int i = 0; i < name.GetLength(); ++i)
            text += char(name[i]);
        lookups.push_back(text);
        if (!known.count(text))
            return false;
        official = YString::FromBytes((text + ".official").c_str());
        address = known[text];
        return true;
    }
    bool ResolveAddress(uint32_t, YString& name) override
    {
        name = "reverse.test";
        return true;
    }

    static constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order
    std::string localName = "testhost";
    bool hasLocalName = true;
    std::map<std::string, uint32_t> known{{"testhost", kLoopback},
                                          {"server.test", kLoopback},
                                          {"other.test", kLoopback},
                                          {"feedback.test", kLoopback}};
    std::vector<std::string> lookups;
};

class NetworkTest : public testing::Test {
protected:
    NetworkTest() { YSetNameResolver(&resolver); }
    ~NetworkTest() override { YSetNameResolver(nullptr); }

    FakeResolver resolver;
};

// The body from the current position until Read gives nothing more.
std::string Body(YStream& stream)
{
    std::string body;
    char piece[1000];
    int count;
    while ((count = stream.Read(piece, sizeof piece)) > 0)
        body.append(piece, size_t(count));
    return body;
}

std::string Narrowed(const YString& text)
{
    std::string bytes;
    for (int i = 0; i < text.GetLength(); ++i)
        bytes += char(text[i]);
    return bytes;
}

YHTTPFieldList Fields(const std::vector<std::pair<std::string, std::u16string>>& pairs)
{
    YHTTPFieldList list;
    for (const auto& [name, value] : pairs) {
        list.Add(new YHTTPField{YString::FromBytes(name.c_str()),
                                YString::FromUnits(value.data(), int(value.size()))});
    }
    return list;
}

const char kOK[] = "HTTP/1.0 200 OK\nContent-Length: 2\n\nok";

} // namespace

// ---------------------------------------------------------------- URLs and encodings

TEST(YHTTPURLTest, SplitURL)
{
    struct Case { const char* url; const char* host; const char* path; int port; bool secure; };
    const Case cases[] = {
        {"host.test", "host.test", "/", 80, false},
        {"x://h:0/p", "h", "/p", 80, false},
        {"x://h:8080/a/b?c=1", "h", "/a/b?c=1", 8080, false},
        {"http://h/a", "h", "/a", 80, false},
        {"https://h/a", "h", "/a", 443, true},
        {"HTTPS://h:8443", "h", "/", 8443, true},
        {"https://h:0/p", "h", "/p", 443, true},
        {"https:/h/a", "https", "/h/a", 80, false},  // no "://": no scheme
        {"h:81", "h", "/", 81, false},
        {"h:/p", "h", "/p", 80, false},
        {"h:65535/p", "h", "/p", 65535, false}, {"h:00080", "h", "/", 80, false},
        // A scheme only at the start; the host ends at a query or a fragment too.
        {"h/login?next=http://other:8080/", "h", "/login?next=http://other:8080/", 80, false},
        {"1http://h/a", "1http", "//h/a", 80, false},
        {"http://h?x=1", "h", "/?x=1", 80, false},
        {"https://h:8443#top", "h", "/", 8443, true},
        {"http://h/a/b#part?x", "h", "/a/b", 80, false},
    };
    for (const Case& c : cases) {
        YString host, path;
        uint16_t port = 1;
        bool secure = !c.secure;
        YSplitURL(c.url, host, path, port, secure);
        EXPECT_EQ(Narrowed(host), c.host) << c.url;
        EXPECT_EQ(Narrowed(path), c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(secure, c.secure) << c.url;
    }

    // Ports that do not fit in 16 bits or hold more than digits are refused, not cut to another
    // port; a user part is refused rather than taken for the host or the port.
    const std::u16string badPort = u"Invalid port number in the URL.";
    const std::u16string userName = u"A URL with a user name is refused.";
    const struct {
        const char* url;
        const std::u16string& message;
    } refused[] = {
        {"h:65536/p", badPort}, {"x://h:70000", badPort}, {"h:80080", badPort},
        {"h:18446744073709551696/", badPort}, {"h:-1", badPort}, {"h:-65456/p", badPort},
        {"h:-0", badPort}, {"h:12ab/p", badPort}, {"http://h:8080%2F.other/p", badPort},
        {"http://h:80%00", badPort}, {"http://h: 80/", badPort},
        {"http://127.0.0.1:24420@127.0.0.1:24399/x", userName},
        {"https://user:secret@h/p", userName}, {"@h", userName},
    };
    for (const auto& c : refused) {
        YString host, path;
        uint16_t port = 1;
        bool secure = false;
        YException e = Thrown([&] { YSplitURL(c.url, host, path, port, secure); });
        EXPECT_EQ(U16(e.message), c.message) << c.url;
        EXPECT_EQ(e.code, Y_ERROR_HTTP) << c.url;
    }
}

TEST(YHTTPURLTest, PercentEncodings)
{
    // query: a form field's value; path: a path; value: a query's value as little changed as
    // it can be.
    struct Case { std::u16string text; const char* query; const char* path; const char* value; };
    const Case cases[] = {
        {u"get index", "get%20index", "get%20index", "get%20index"},
        {u"new.v2 beta", "new%2Ev2%20beta", "new.v2%20beta", "new.v2%20beta"},
        {u"a&b-c/d?e%", "a%26b%2Dc%2Fd%3Fe%25", "a&b-c/d%3Fe%", "a%26b-c/d?e%25"},
        {u"what?#2.txt", "what%3F%232%2Etxt", "what%3F%232.txt", "what?%232.txt"},
        // '+' reads as a blank and ';' as '&' to some servers; '=' after the first is the value's.
        {u"a+b;c=d", "a%2Bb%3Bc%3Dd", "a+b;c=d", "a%2Bb%3Bc=d"},
        {u"~_.-'()*!,:@$", "%7E%5F%2E%2D%27%28%29%2A%21%2C%3A%40%24", "~_.-'()*!,:@$",
         "~_.-'()*!,:@$"},
        // Characters no URL may hold.
        {u"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D", "\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {u"\u00E9", "%C3%A9", "%C3%A9", "%C3%A9"},
        {u"AZaz09", "AZaz09", "AZaz09", "AZaz09"},
        {u"\t\x7F!", "%09%7F%21", "%09\x7F!", "%09%7F!"},
        {u"\r\nX: y", "%0D%0AX%3A%20y", "%0D%0AX:%20y", "%0D%0AX:%20y"},
        {std::u16string(1, u'\0') + u"\x1F", "%00%1F", "%00%1F", "%00%1F"},
        {u"", "", "", ""},
    };
    for (const Case& c : cases) {
        YString text = YString::FromUnits(c.text.data(), int(c.text.size()));
        EXPECT_EQ(Narrowed(YURLEncode(text)), c.query);
        EXPECT_EQ(Narrowed(YURLEncodePath(text)), c.path);
        EXPECT_EQ(Narrowed(YURLEncodeQueryValue(text)), c.value);
    }
}

// ---------------------------------------------------------------- sockets and TCP

TEST(YSocketStreamTest, WithoutSocket)
{
    YSocketStream stream;
    char byte = 0;
    const std::u16string notInitialized = u"The network socket stream has not been initialized.";
    struct Case { std::function<void()> call; std::u16string message; int code; };
    const Case cases[] = {
        {[&] { stream.Read(&byte, 0); }, notInitialized, 512},
        {[&] { stream.Read(&byte, 1); }, notInitialized, 512},
        {[&] { stream.SendDatagram(&byte, 1, 0, 0, 0); }, notInitialized, 512},
        {[&] { stream.Write(&byte, 0); }, u"Could not write to socket stream.", 512},
        {[&] { stream.GetPosition(); }, u"Service \"get stream position\" is not implemented.", 1},
        {[&] { stream.GetSize(); }, u"Service \"stream size detection\" is not implemented.", 1},
        {[&] { stream.AtEnd(); }, u"Service \"end of stream test\" is not implemented.", 1},
    };
    for (const Case& c : cases) {
        YException e = Thrown(c.call);
        EXPECT_EQ(U16(e.message), c.message);
        EXPECT_EQ(e.code, c.code);
    }
    EXPECT_TRUE(stream.IsOpen());
}

TEST_F(NetworkTest, ConnectsToDottedAddressWithoutLookup)
{
    TestHTTPServer server({{"abc"}});
    YTCPClient client;
    client.Connect(server.Port(), "127.0.0.1");
    // Only the machine's own name was looked up; the remote address came from the text.
    EXPECT_EQ(resolver.lookups, std::vector<std::string>{"testhost"});
    EXPECT_EQ(client.GetRemote().address, FakeResolver::kLoopback);
    EXPECT_EQ(U16(client.GetRemote().hostName), u"reverse.test");
    EXPECT_EQ(client.GetRemote().port, server.Port());
    EXPECT_EQ(client.GetRemote().resolved, 1);
    EXPECT_EQ(U16(client.hostName), u"testhost.official");
    EXPECT_EQ(client.address, FakeResolver::kLoopback);

    char buffer[8];
    EXPECT_EQ(client.Read(buffer, 0), 0);
    client.Write(buffer, 0);
    client.Write("x\n\n", 3);
    EXPECT_EQ(server.Request(0), "x\n\n");
    EXPECT_EQ(client.Read(buffer, 8), 3);  // the peer closed after three bytes
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(client.Read(buffer, 8), -1);

    // Writing on to the closed peer fails with an exception, not a signal that ends the process.
    YException e("no exception", -1);
    for (int i = 0; i < 100000 && e.code == -1; ++i)
        e = Thrown([&] { client.Write("y", 1); });
    EXPECT_EQ(U16(e.message), u"All data were not sent before target disconnected.");
    EXPECT_EQ(e.code, 512);
}

TEST_F(NetworkTest, ConnectFailures)
{
    uint16_t closed = TestClosedPort();
    struct Case {
        const char* host;
        std::function<void()> setUp;
        std::u16string message;
    };
    const Case cases[] = {
        {"nowhere.test", [] {}, u"Could not resolve network name \"nowhere.test\"."},
        {"127.0.0.1", [] {},
         u"Could not connect to a TCP server (host 127.0.0.1, port " +
             std::u16string(U16(YString::FromInt(closed))) + u", code -1)."},
        {"127.0.0.1", [this] { resolver.hasLocalName = false; },
         u"Could not resolve host network name."},
        {"127.0.0.1", [this] { resolver.localName = "unknown-self"; },
         u"Could not resolve network name \"unknown-self\"."},
    };
    for (const Case& c : cases) {
        resolver = FakeResolver();
        c.setUp();
        YTCPClient client;
        YException e = Thrown([&] { client.Connect(closed, c.host); });
        EXPECT_EQ(U16(e.message), c.message) << c.host;
        EXPECT_EQ(e.code, 512);
    }
}

TEST_F(NetworkTest, ConnectToPortZeroKeepsThePort)
{
    TestHTTPServer server({{"1"}, {"2"}});
    YTCPClient client;
    client.Connect(server.Port(), "server.test");
    client.Write("a\n\n", 3);
    EXPECT_EQ(server.Request(0), "a\n\n");
    client.CreateSocket();  // a new socket in place of the first
    client.ConnectToPort(0);
    client.Write("b\n\n", 3);
    EXPECT_EQ(server.Request(1), "b\n\n");
    char byte;
    EXPECT_EQ(client.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '2');
}

// ---------------------------------------------------------------- requests on the wire

TEST_F(NetworkTest, RequestBytes)
{
    struct Case {
        const char* name;
        std::function<void(YHTTPStream&, uint16_t)> prepare;
        std::string expected;  // "{P}" stands for the port; lines end in CR LF on the wire
    };
    YHTTPFieldList query = Fields({{"op", u"get index"}, {"name", u"a&b"}});
    YHTTPFieldList form = Fields({{"email", u"me@x.test"}, {"text", u"\u00E9t\u00E9 ok"}});
    const Case cases[] = {
        {"GET with query",
         [&](YHTTPStream& s, uint16_t port) { s.Get("server.test", "/path", &query, port); },
         "GET /path?op=get%20index&name=a%26b HTTP/1.0\r\nHost: server.test:{P}\r\n"
         "Connection: Close\r\n\r\n"},
        {"GET of a path with a space",
         [&](YHTTPStream& s, uint16_t port) { s.Get("server.test", "/my dir/a", nullptr, port); },
         "GET /my%20dir/a HTTP/1.0\r\nHost: server.test:{P}\r\nConnection: Close\r\n\r\n"},
        {"GET of a path that carries its query",
         [&](YHTTPStream& s, uint16_t port) {
             s.Get("server.test", "/u p/?name=a b&op=x?y#z", nullptr, port);
         },
         "GET /u%20p/?name=a%20b&op=x?y#z HTTP/1.0\r\nHost: server.test:{P}\r\nConnection: Close\r\n\r\n"},
        {"GET of a file name with '?' and '#'",
         [&](YHTTPStream& s, uint16_t port) {
             const std::string base = "http://server.test:" + std::to_string(port) + "/ID/";
             s.SetURL(YString::FromBytes(base.c_str()) + YURLEncodePath("what?#2.zip"));
         },
         "GET /ID/what%3F%232.zip HTTP/1.0\r\nHost: server.test:{P}\r\nConnection: Close\r\n\r\n"},
        {"GET of a path with '#'",
         [&](YHTTPStream& s, uint16_t port) { s.Get("server.test", "/a#b", nullptr, port); },
         "GET /a%23b HTTP/1.0\r\nHost: server.test:{P}\r\nConnection: Close\r\n\r\n"},
        {"GET with extra headers",
         [&](YHTTPStream& s, uint16_t port) {
             s.Get("server.test", "/", nullptr, port);
             s.GetRequestHeaders().Add(new YHTTPField{"X-One", "1"});
             s.GetRequestHeaders().Add(new YHTTPField{"X-Two", "two words"});
         },
         "GET / HTTP/1.0\r\nHost: server.test:{P}\r\nConnection: Close\r\nX-One: 1\r\n"
         "X-Two: two words\r\n\r\n"},
        {"GET of a URL keeps its query",
         [&](YHTTPStream& s, uint16_t port) {
             s.SetURL(YString::FromBytes(
                 ("http://server.test:" + std::to_string(port) + "/a/b?c=1&d=%41").c_str()));
         },
         "GET /a/b?c=1&d=%41 HTTP/1.0\r\nHost: server.test:{P}\r\nConnection: Close\r\n\r\n"},
        {"POST of a form",
         [&](YHTTPStream& s, uint16_t port) { s.Post("server.test", "/form.php", &form, port); },
         "POST /form.php HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 43\r\nHost: server.test:{P}\r\nConnection: Close\r\n\r\n"
         "email=me%40x%2Etest&text=%C3%A9t%C3%A9%20ok"},
        {"POST without parameters",
         [&](YHTTPStream& s, uint16_t port) { s.Post("server.test", "/p", nullptr, port); },
         "POST /p HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 0\r\nHost: server.test:{P}\r\nConnection: Close\r\n\r\n"},
    };
    for (const Case& c : cases) {
        TestHTTPServer server({{kOK}});
        YHTTPStream stream;
        c.prepare(stream, server.Port());
        EXPECT_TRUE(stream.Execute(0)) << c.name;
        std::string expected = c.expected;
        expected.replace(expected.find("{P}"), 3, std::to_string(server.Port()));
        EXPECT_EQ(server.Request(0), expected) << c.name;
        EXPECT_EQ(Body(stream), "ok") << c.name;
    }
}

TEST_F(NetworkTest, LineBreaksInTheRequestAreRefused)
{
    struct Case { const char* name; std::function<void(YHTTPStream&, uint16_t)> prepare; };
    const Case cases[] = {
        {"path", [](YHTTPStream& s, uint16_t port) {
             s.Get("server.test", "/a\r\nX-Injected: 1", nullptr, port);
         }},
        {"query of a URL", [](YHTTPStream& s, uint16_t port) {
             s.SetURL(YString::FromBytes(("server.test:" + std::to_string(port) +
                                          "/a?b=1\nX-Injected: 1").c_str()));
         }},
        {"parameter name", [](YHTTPStream& s, uint16_t port) {
             YHTTPFieldList query = Fields({{"a\nX-Injected: 1", u"v"}});
             s.Get("server.test", "/", &query, port);
         }},
        {"header value", [](YHTTPStream& s, uint16_t port) {
             s.Get("server.test", "/", nullptr, port);
             s.GetRequestHeaders().Add(new YHTTPField{"X-A", "1\rX-Injected: 1"});
         }},
        {"header name", [](YHTTPStream& s, uint16_t port) {
             s.Get("server.test", "/", nullptr, port);
             s.GetRequestHeaders().Add(new YHTTPField{"X-A: 1\nX-Injected", "1"});
         }},
    };
    for (const Case& c : cases) {
        TestHTTPServer server({{kOK}});
        {
            YHTTPStream stream;
            c.prepare(stream, server.Port());
            YException e = Thrown([&] { stream.Execute(0); });
            EXPECT_EQ(U16(e.message), u"Line breaks are not allowed in an HTTP request.") << c.name;
            EXPECT_EQ(e.code, 513) << c.name;
        }
        EXPECT_EQ(server.Request(0), "") << c.name;  // nothing was sent
    }
}

// ---------------------------------------------------------------- reply headers

TEST_F(NetworkTest, ReplyHeaders)
{
    struct Header { const char* name; const char* value; };
    struct Case {
        std::string reply;
        bool success;
        int status;
        const char* reason;
        int64_t size;
        std::vector<Header> headers;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK\nContent-Length: 2\n\nok", true, 200, "OK", 2,
         {{"content-length", "2"}}},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nServer: x\r\n\r\nok", true, 200, "OK", 2,
         {{"SERVER", "x"}}},
        {"HTTP/1.0 200\r\ncontent-LENGTH:  1234 \r\n\r\n", true, 200, "", 1234, {}},
        {"HTTP/1.0 404   Not  Found \nX-Empty:\n  Spaced-Name  :   a  b:c \n\n", false, 404,
         "Not  Found", 0, {{"x-empty", ""}, {"spaced-name", "a  b:c"}}},
        {"HTTP/1.0 204 No Content\nContent-Length: nothing\n\n", true, 204, "No Content", 0, {}},
        {"HTTP/1.0 200 OK\nTransfer-Encoding: Identity\n\n", true, 200, "OK", 0, {}},
    };
    for (const Case& c : cases) {
        TestHTTPServer server({{c.reply}});
        YHTTPStream stream;
        stream.Get("server.test", "/", nullptr, server.Port());
        EXPECT_EQ(stream.Execute(0), c.success) << c.reply;
        EXPECT_EQ(stream.GetStatus(), c.status) << c.reply;
        EXPECT_EQ(Narrowed(stream.GetReason()), c.reason) << c.reply;
        EXPECT_EQ(stream.GetSize(), c.size) << c.reply;
        for (const Header& h : c.headers)
            EXPECT_EQ(Narrowed(stream.GetHeader(h.name)), h.value) << c.reply << h.name;
        YException missing = Thrown([&] { stream.GetHeader("Absent"); });
        EXPECT_EQ(U16(missing.message), u"Requested HTTP header not found.");
        EXPECT_EQ(missing.code, 513);
    }
}

TEST_F(NetworkTest, MalformedReplies)
{
    struct Case { std::string reply; std::u16string message; };
    const Case cases[] = {
        {"", u"Invalid HTTP reply header."},
        {"garbage\n\n", u"Invalid HTTP reply header line."},
        {"HTTP/1.0 200 OK\ngarbage\n\n", u"YHTTPStream invalid HTTP reply header line."},
        {"HTTP/1.0 200 OK\nA: b\n", u"YHTTPStream reading HTTP reply header."},
        {"HTTP/1.0 200 OK\nA: " + std::string(70000, 'a') + "\n\n",
         u"The HTTP reply header is too long."},
        // a coded body would be handed over with its framing as data
        {"HTTP/1.0 200 OK\nTransfer-Encoding: chunked\n\n5\r\nhello\r\n0\r\n\r\n",
         u"Unsupported HTTP transfer coding."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\ntransfer-encoding: gzip, chunked\r\n\r\nhello",
         u"Unsupported HTTP transfer coding."},
    };
    for (const Case& c : cases) {
        TestHTTPServer server({{c.reply}});
        YHTTPStream stream;
        stream.Get("server.test", "/", nullptr, server.Port());
        YException e = Thrown([&] { stream.Execute(0); });
        EXPECT_EQ(U16(e.message), c.message) << c.reply.substr(0, 40);
        EXPECT_EQ(e.code, 513);
    }
}

// ---------------------------------------------------------------- redirects

TEST_F(NetworkTest, Redirects)
{
    struct Case {
        const char* name;
        const char* path;
        std::vector<std::string> replies;
        int redirects;
        bool success;
        std::vector<std::string> requestLines;  // "{P}" stands for the port
        const char* lastLocation = nullptr;     // of the final reply, when it has one
    };
    const std::string found = "HTTP/1.0 302 Found\nLocation: ";
    const Case cases[] = {
        {"relative", "/dir/page.php", {found + "next.php\n\n", kOK}, 1, true,
         {"GET /dir/page.php HTTP/1.0", "GET /dir/next.php HTTP/1.0"}},
        {"relative, upwards", "/a/b/c", {found + "../up/x?y=1\n\n", kOK}, 1, true,
         {"GET /a/b/c HTTP/1.0", "GET /a/up/x?y=1 HTTP/1.0"}},
        {"relative from the root", "/page", {found + "next\n\n", kOK}, 1, true,
         {"GET /page HTTP/1.0", "GET /next HTTP/1.0"}},
        {"absolute path", "/dir/page.php", {found + "/other/x\n\n", kOK}, 1, true,
         {"GET /dir/page.php HTTP/1.0", "GET /other/x HTTP/1.0"}},
        {"absolute URL", "/dir/page.php",
         {found + "http://other.test:{PORT}/abs?q=1\n\n", kOK}, 1, true,
         {"GET /dir/page.php HTTP/1.0", "GET /abs?q=1 HTTP/1.0\r\nHost: other.test:{P}"}},
        {"two hops", "/one",
         {found + "two\n\n", "HTTP/1.0 301 Moved\nLocation: three\n\n", kOK}, 2, true,
         {"GET /one HTTP/1.0", "GET /two HTTP/1.0", "GET /three HTTP/1.0"}},
        {"more hops than allowed", "/one",
         {found + "two\n\n", "HTTP/1.0 301 Moved\nLocation: three\n\n"}, 1, false,
         {"GET /one HTTP/1.0", "GET /two HTTP/1.0"}, "three"},
        {"no redirects allowed", "/one", {found + "two\n\n"}, 0, false, {"GET /one HTTP/1.0"},
         "two"},
        // Absolute only when it starts with a scheme: "://" in a query stays on this host.
        {"relative, with an address in its query", "/dir/page",
         {found + "/login?next=http://other.test:{PORT}/\n\n", kOK}, 1, true,
         {"GET /dir/page HTTP/1.0",
          "GET /login?next=http://other.test:{P}/ HTTP/1.0\r\nHost: server.test:{P}"}},
        {"a fragment is not sent", "/dir/page", {found + "next#top\n\n", kOK}, 1, true,
         {"GET /dir/page HTTP/1.0", "GET /dir/next HTTP/1.0"}},
        {"scheme in capitals", "/dir/page", {found + "HTTP://other.test:{PORT}/abs\n\n", kOK}, 1,
         true, {"GET /dir/page HTTP/1.0", "GET /abs HTTP/1.0\r\nHost: other.test:{P}"}},
    };
    for (const Case& c : cases) {
        std::vector<TestReply> replies;
        for (const std::string& r : c.replies)
            replies.push_back({r});
        TestHTTPServer server(replies);
        std::string port = std::to_string(server.Port());
        YHTTPStream stream;
        stream.Get("server.test", c.path, nullptr, server.Port());
        EXPECT_EQ(stream.Execute(c.redirects), c.success) << c.name;
        for (size_t i = 0; i < c.requestLines.size(); ++i) {
            std::string line = c.requestLines[i];
            for (size_t at; (at = line.find("{P}")) != std::string::npos;)
                line.replace(at, 3, port);
            EXPECT_EQ(server.Request(i).substr(0, line.size()), line) << c.name << " " << i;
        }
        // Only the last reply's headers remain: an earlier "Location" is gone.
        if (c.lastLocation)
            EXPECT_EQ(Narrowed(stream.GetHeader("Location")), c.lastLocation) << c.name;
        else
            EXPECT_EQ(Thrown([&] { stream.GetHeader("Location"); }).code, 513) << c.name;
    }
}

// A redirect that leaves HTTP, hides its host behind a user part or escapes its port is refused
// before a second connection is made; the server would answer one.
TEST_F(NetworkTest, RedirectsOutOfHTTPAreRefused)
{
    const std::u16string otherScheme =
        u"A redirect to an address that is not http or https was refused.";
    const struct {
        const char* location;
        std::u16string message;
    } cases[] = {
        {"ftp://server.test:{PORT}/pub/file", otherScheme},
        {"file:///etc/passwd", otherScheme},
        {"javascript:alert(1)", otherScheme},
        {"mailto:someone@server.test", otherScheme},
        {"http:next", otherScheme},
        {"http://127.0.0.1:{PORT}@other.test:1/x", u"A URL with a user name is refused."},
        {"http://server.test:{PORT}%2F.other.test/x", u"Invalid port number in the URL."},
    };
    for (const auto& c : cases) {
        TestHTTPServer server({{std::string("HTTP/1.0 302 Found\nLocation: ") + c.location + "\n\n"},
                               {kOK}});
        YHTTPStream stream;
        stream.Get("server.test", "/dir/page", nullptr, server.Port());
        YException e = Thrown([&] { stream.Execute(3); });
        EXPECT_EQ(U16(e.message), c.message) << c.location;
        EXPECT_EQ(e.code, Y_ERROR_HTTP) << c.location;
        EXPECT_EQ(server.RequestCount(), 1u) << c.location;
    }
}

TEST_F(NetworkTest, RedirectWithoutLocation)
{
    TestHTTPServer server({{"HTTP/1.0 302 Found\nX: y\n\n"}});
    YHTTPStream stream;
    stream.Get("server.test", "/", nullptr, server.Port());
    YException e = Thrown([&] { stream.Execute(1); });
    EXPECT_EQ(U16(e.message), u"Requested HTTP header not found.");
    EXPECT_EQ(e.code, 513);
}

TEST_F(NetworkTest, RedirectedPostSendsItsBodyAgain)
{
    TestHTTPServer server({{"HTTP/1.0 303 See Other\nLocation: b\n\n"}, {kOK}});
    YHTTPFieldList form = Fields({{"k", u"v w"}});
    YHTTPStream stream;
    stream.Post("server.test", "/a", &form, server.Port());
    EXPECT_TRUE(stream.Execute(1));
    const std::string rest = " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 7\r\nHost: server.test:" +
                             std::to_string(server.Port()) + "\r\nConnection: Close\r\n\r\nk=v%20w";
    EXPECT_EQ(server.Request(0), "POST /a" + rest);
    EXPECT_EQ(server.Request(1), "POST /b" + rest);
}

// ---------------------------------------------------------------- reply bodies

TEST_F(NetworkTest, BodyEndsWithTheConnectionWithoutLength)
{
    std::string body(10000, 'x');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    TestHTTPServer server({{"HTTP/1.0 200 OK\n\n" + body}});
    YHTTPStream stream;
    stream.Get("server.test", "/", nullptr, server.Port());
    ASSERT_TRUE(stream.Execute(0));
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(Body(stream), body);
    char byte;
    EXPECT_EQ(stream.Read(&byte, 1), -1);
}

TEST_F(NetworkTest, BodyEndsAtItsLength)
{
    // Bytes after the length are not part of the body. The connection stays open: the body
    // ends at its length, not at a time-out (the stream's own, 30 s).
    TestHTTPServer server({{"HTTP/1.0 200 OK\nContent-Length: 5\n\nhello and more", TestReply::Hold}});
    YHTTPStream stream;
    stream.Get("server.test", "/", nullptr, server.Port());
    ASSERT_TRUE(stream.Execute(0));
    char buffer[64];
    EXPECT_EQ(stream.Read(buffer, 64), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(stream.Read(buffer, 64), -1);
}

TEST_F(NetworkTest, ConnectionEndingBeforeTheLengthThrows)
{
    for (TestReply::End end : {TestReply::Close, TestReply::Reset}) {
        TestHTTPServer server({{"HTTP/1.0 200 OK\nContent-Length: 100\n\n0123456789", end}});
        YHTTPStream stream;
        stream.Get("server.test", "/", nullptr, server.Port());
        ASSERT_TRUE(stream.Execute(0));
        char buffer[100];
        YException e = Thrown([&] { stream.Read(buffer, 100); });
        EXPECT_EQ(U16(e.message), u"The connection ended before the whole HTTP reply body arrived.");
        EXPECT_EQ(e.code, 512);
    }
}

TEST_F(NetworkTest, StalledServerTimesOut)
{
    struct Case { const char* name; std::string reply; bool inBody; };
    const Case cases[] = {
        {"no reply", "", false},
        {"half a header", "HTTP/1.0 200 OK\nContent-", false},
        {"half a body", "HTTP/1.0 200 OK\nContent-Length: 100\n\n0123456789", true},
        {"body without length", "HTTP/1.0 200 OK\n\n0123456789", true},
    };
    for (const Case& c : cases) {
        TestHTTPServer server({{c.reply, TestReply::Hold}});
        YHTTPStream stream;
        stream.SetTimeout(200);
        stream.Get("server.test", "/", nullptr, server.Port());
        char buffer[100];
        YException e = Thrown([&] {
            if (stream.Execute(0) && c.inBody)
                stream.Read(buffer, 100);
        });
        EXPECT_EQ(U16(e.message), u"The network connection timed out.") << c.name;
        EXPECT_EQ(e.code, 512) << c.name;
    }
}

// A peer that keeps sending a byte now and then never lets one wait time out: the overall bounds
// end the transfer instead, and a stop from another thread ends any wait at once.
TEST_F(NetworkTest, TricklingPeersAndStopsEndTheTransfer)
{
    struct Case {
        const char* name;
        std::string reply;
        bool stop;             // a stop from another thread after 100 ms instead of a time-out
        YNetFailure failure;
        const char16_t* message;
    };
    const Case cases[] = {
        {"header a byte at a time", "HTTP/1.0 200 OK\r\nX-Slow: ", false, YNetFailure::kTimeout,
         u"The network connection timed out."},
        {"body a byte at a time", "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n", false,
         YNetFailure::kTimeout, u"The network connection timed out."},
        {"stop while the header trickles", "HTTP/1.0 200 OK\r\nX-Slow: ", true,
         YNetFailure::kStopped, u"The transfer was stopped."},
        {"stop while the body trickles", "HTTP/1.0 200 OK\r\n\r\n", true, YNetFailure::kStopped,
         u"The transfer was stopped."},
    };
    for (const Case& c : cases) {
        TestHTTPServer server({{c.reply, TestReply::Trickle}});
        YNetStop stop;
        YHTTPStream stream;
        stream.SetStop(&stop);
        // Each trickled byte would reset a wait of this length for ever.
        stream.SetTimeout(c.stop ? 30000 : 300);
        const auto start = std::chrono::steady_clock::now();
        std::thread stopper;
        if (c.stop)
            stopper = std::thread([&stop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                stop.Stop();
            });
        YException e = Thrown([&] {
            stream.Get("server.test", "/", nullptr, server.Port());
            stream.Execute(0);
            char buffer[4096];
            while (stream.Read(buffer, sizeof buffer) > 0) {
            }
        });
        if (stopper.joinable())
            stopper.join();
        // The trickle goes on for as long as it is read; a loaded machine may be slow to end it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name;
        EXPECT_EQ(U16(e.message), c.message) << c.name;
        EXPECT_EQ(e.code, 512) << c.name;
        EXPECT_EQ(stream.GetFailure(), c.failure) << c.name;
    }

    // A stop holds: the next transfer ends before it connects.
    TestHTTPServer server(std::vector<TestReply>{});
    YNetStop stop;
    stop.Stop();
    YHTTPStream stream;
    stream.SetStop(&stop);
    YException e = Thrown([&] { stream.Get("server.test", "/", nullptr, server.Port()); });
    EXPECT_EQ(U16(e.message), u"The transfer was stopped.");
    EXPECT_EQ(server.RequestCount(), 0u);
}

// ---------------------------------------------------------------- form sender

TEST_F(NetworkTest, FeedbackFormFields)
{
    struct Case {
        const char* name;
        std::u16string subject, origin, email, attachmentName;
        bool hex;
        std::string body;
    };
    const Case cases[] = {
        {"plain", u"Subject", u"origin", u"me@example.test", u"", true,
         "email=me%40example%2Etest&text=Hello%21&subject=Subject"
         "&hash=2F0351CBC1E39228FE20D22797761701"},
        {"all empty", u"", u"", u"", u"", false,
         "email=&text=Hello%21&subject=&hash=D41D8CD98F00B204E9800998ECF8427E"},
        // The hash folds the accent; the field keeps it.
        {"accented subject", u"D\u00E9sinstallation Produit", u"x", u"a@b.test", u"", false,
         "email=a%40b%2Etest&text=Hello%21&subject=D%C3%A9sinstallation%20Produit"
         "&hash=7CFE500F4FAD8F928C1EB83330D177B0"},
        {"attachment", u"", u"", u"", u"log.txt", false,
         "email=&text=Hello%21&subject=&hash=D41D8CD98F00B204E9800998ECF8427E"
         "&attachementname=log%2Etxt&attachement=A%20B"},
        {"hexadecimal attachment", u"", u"", u"", u"log.txt", true,
         "email=&text=Hello%21&subject=&hash=D41D8CD98F00B204E9800998ECF8427E"
         "&attachementname=log%2Etxt&attachementhex=A%20B"},
    };
    auto y = [](const std::u16string& text) {
        return YString::FromUnits(text.data(), int(text.size()));
    };
    for (const Case& c : cases) {
        TestHTTPServer server({{"HTTP/1.0 200 OK\n\n"}});
        std::string url = "http://feedback.test:" + std::to_string(server.Port()) + "/form.php";
        YSendFeedback(YString::FromBytes(url.c_str()), y(c.subject), y(c.origin), "Hello!",
                      y(c.email), y(c.attachmentName), "A B", c.hex);
        std::string request = server.Request(0);
        EXPECT_EQ(request.substr(0, 21), "POST /form.php HTTP/1") << c.name;
        EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), c.body) << c.name;
    }
}

TEST_F(NetworkTest, FeedbackReplies)
{
    struct Case { std::vector<std::string> replies; std::u16string message; int code; };
    const Case cases[] = {
        {{"HTTP/1.0 200 OK\n\n"}, u"no exception", -1},
        {{"HTTP/1.0 302 Found\nLocation: ok.php\n\n", "HTTP/1.0 200 OK\nContent-Length: 0\n\n"},
         u"no exception", -1},
        {{"HTTP/1.0 200 OK\n\nRefused"}, u"Refused", 0},
        {{"HTTP/1.0 403 Forbidden\nContent-Length: 7\n\nGo away"}, u"Go away", 0},
        {{"HTTP/1.0 500 Internal Server Error\n\n"},
         u"The form was refused (HTTP status 500 Internal Server Error).", 513},
    };
    for (const Case& c : cases) {
        std::vector<TestReply> replies;
        for (const std::string& r : c.replies)
            replies.push_back({r});
        TestHTTPServer server(replies);
        std::string url = "feedback.test:" + std::to_string(server.Port()) + "/form.php";
        YException e = Thrown([&] {
            YSendFeedback(YString::FromBytes(url.c_str()), "s", "o", "t", "e", "", "", false);
        });
        EXPECT_EQ(U16(e.message), c.message);
        EXPECT_EQ(e.code, c.code);
    }
}
