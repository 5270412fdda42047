// The online preset exchange: against a Python server that speaks its wire format over a store of
// indexed presets (merging, indexes, what is sent and stamped), against scripted replies that
// fail in every way (what is written then), and the preset window's opening that triggers it.
#include "core/YDateTime.h"
#include "io/streams/YMemoryStream.h"
#include "platform/YPlatformTime.h"
#include "tests/io/YTestHTTPServer.h"
#include "tests/presets/YPresetWindowTestSupport.h"
#include "tests/support/YPythonHTTPServer.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The wall clock of every test here: 2026-03-04 05:06:07, local and universal alike.
YPlatformCalendarTime FixedNow(bool)
{
    return YPlatformCalendarTime{2026, 3, 4, 5, 6, 7, 0};
}
constexpr const char* kNow = "2026-03-04 05:06:07";

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// A preset of the server's store.
struct Stored {
    int index;  // -1: none
    std::string name;
    std::string folder;  // "" for the root
};

// The Python exchange server over a store; the requests it saw, and the documents sent to it.
// The server reads its state for every request, so one server serves a whole table.
class ExchangeServer {
public:
    ExchangeServer(YTestSandbox& box, const std::vector<Stored>& store,
                   const std::string& sendReply = "OK\n")
        : m_state(box.Path("exchange-state.json")), m_log(box.Path("exchange-log"))
    {
        Reset(store, sendReply);
        m_server = std::make_unique<PythonHTTPServer>(PythonHTTPServer::Fixture(
            std::string(Y_TEST_SOURCE_DIR) + "/tests/presets/exchange_server.py", m_state));
    }

    // A new store and reply, and an empty log.
    void Reset(const std::vector<Stored>& store, const std::string& sendReply = "OK\n")
    {
        std::filesystem::remove_all(m_log);
        std::filesystem::create_directories(m_log);
        std::string json = "{\"log_dir\": " + JsonText(m_log) + ", \"send_reply\": " +
                           JsonText(sendReply) + ", \"store\": {\"ytest\": [";
        for (size_t i = 0; i < store.size(); ++i) {
            json += i ? ", " : "";
            json += "{\"index\": " +
                    (store[i].index < 0 ? std::string("null") : std::to_string(store[i].index)) +
                    ", \"name\": " + JsonText(store[i].name) + ", \"folder\": " +
                    JsonText(store[i].folder) + "}";
        }
        json += "]}}";
        std::ofstream(m_state) << json;
    }

    const std::string& Error() const { return m_server->Error(); }
    YString URL() const
    {
        return Y("http://127.0.0.1:" + std::to_string(m_server->Port()) + "/exchange");
    }
    // One line per request: its field names joined by '&', a space, its "cmd".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_log + "/requests.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The document of the n-th request, as the server decoded it, written compactly.
    std::string Sent(size_t n) const
    {
        auto document = ParseXML(YReadFile(m_log + "/sent" + std::to_string(n) + ".xml"));
        if (!document)
            return "(none)";
        std::string text = ToText(*document);
        std::erase(text, '\n');
        return text;
    }

private:
    std::string m_state, m_log;
    std::unique_ptr<PythonHTTPServer> m_server;
};

class PresetExchangeTest : public ::testing::Test {
protected:
    PresetExchangeTest() { YPlatformSetNow(&FixedNow); }
    ~PresetExchangeTest() override
    {
        YPlatformSetNow(nullptr);
        YPresetManagerBase::SetExchangeTimeout(YPresetManagerBase::kExchangeTimeoutMilliseconds);
    }

    // The presets file as written, compactly; "(missing)" when there is none.
    std::string File()
    {
        if (!std::filesystem::exists(g.FilePath()))
            return "(missing)";
        // The indented file keeps its line breaks as the root's text.
        std::string text = g.FileText();
        std::erase(text, '\n');
        return text;
    }

    YPresetWindowGui g;
};

// A scripted reply with a body.
TestReply Reply(const std::string& body)
{
    return {"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body};
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string Zlib(const std::string& text)
{
    uLongf size = compressBound(uLong(text.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    packed.resize(size);
    return packed;
}

// A port nothing listens on.
uint16_t ClosedPort()
{
    TestHTTPServer probe({});
    return probe.Port();
}

} // namespace

// ---- against the exchange server ----

TEST_F(PresetExchangeTest, MergesWhatArrivesAndSendsTheUsersOwnNamedPresets)
{
    struct Case {
        const char* what;
        std::string local;  // "" for no file
        std::vector<Stored> store;
        std::string sendReply;
        int added;
        std::string file;
        std::vector<std::string> requests;
        std::string sent;  // of the second request
    };
    const Case cases[] = {
        {"a first exchange keeps indexed presets and drops the others",
         "",
         {{0, "Zero", ""}, {4, "Four", "F"}, {-1, "Loose", ""}},
         "OK\n",
         2,
         "<presets ExchangeIndex=\"5\" LastOnlineExchange=\"2026-03-04 05:06:07\">"
         "<preset ExchangeIndex=\"5\" name=\"Zero\"/>"
         "<Directory Name=\"F\"><preset ExchangeIndex=\"5\" name=\"Four\"/></Directory></presets>",
         {"id&cmd receive"},
         ""},
        {"local index 12 drops 3 and 11, merges 12 and 15 with 16",
         "<mine ExchangeIndex=\"12\"><preset ExchangeIndex=\"2\" name=\"Old\"/></mine>",
         {{3, "Three", ""}, {11, "Eleven", ""}, {12, "Twelve", ""}, {15, "Fifteen", ""}},
         "OK\n",
         2,
         "<mine ExchangeIndex=\"16\" LastOnlineExchange=\"2026-03-04 05:06:07\">"
         "<preset ExchangeIndex=\"2\" name=\"Old\"/><preset ExchangeIndex=\"16\" name=\"Twelve\"/>"
         "<preset ExchangeIndex=\"16\" name=\"Fifteen\"/></mine>",
         {"id&cmd receive"},
         ""},
        {"a same-named preset of the same folder is not added",
         "<mine><Directory Name=\"Leads\"><preset ExchangeIndex=\"0\" name=\"Saw\"/></Directory>"
         "</mine>",
         {{1, "SAW", "leads"}, {1, "Saw", ""}},
         "OK\n",
         1,
         "<mine ExchangeIndex=\"2\" LastOnlineExchange=\"2026-03-04 05:06:07\">"
         "<Directory Name=\"Leads\"><preset ExchangeIndex=\"0\" name=\"Saw\"/></Directory>"
         "<preset ExchangeIndex=\"2\" name=\"Saw\"/></mine>",
         {"id&cmd receive"},
         ""},
        {"only a preset with a name of the user's own is sent; all are stamped",
         "<mine><preset name=\"Preset 3\"/><preset name=\"preset7\"/>"
         "<Directory Name=\"D\"><preset name=\"Lead 1\"/></Directory><Directory Name=\"E\"/>"
         "</mine>",
         {{0, "Theirs", ""}},
         "OK\n",
         1,
         "<mine ExchangeIndex=\"1\" LastOnlineExchange=\"2026-03-04 05:06:07\">"
         "<preset ExchangeIndex=\"0\" name=\"Preset 3\"/><preset ExchangeIndex=\"0\" name=\"preset7\"/>"
         "<Directory Name=\"D\"><preset ExchangeIndex=\"0\" name=\"Lead 1\"/></Directory>"
         "<Directory Name=\"E\"/><preset ExchangeIndex=\"1\" name=\"Theirs\"/></mine>",
         {"id&cmd receive", "id&cmd&data send"},
         "<mine LastOnlineExchange=\"2026-03-04 05:06:07\"><Directory Name=\"D\">"
         "<preset name=\"Lead 1\"/></Directory><Directory Name=\"E\"/></mine>"},
        {"a reply \"ok\" with blank lines after it counts as OK",
         "<mine><preset name=\"Mine\"/></mine>",
         {{0, "Theirs", ""}},
         "ok\r\n\r\n\r\n",
         1,
         "<mine ExchangeIndex=\"1\" LastOnlineExchange=\"2026-03-04 05:06:07\">"
         "<preset ExchangeIndex=\"0\" name=\"Mine\"/><preset ExchangeIndex=\"1\" name=\"Theirs\"/>"
         "</mine>",
         {"id&cmd receive", "id&cmd&data send"},
         "<mine LastOnlineExchange=\"2026-03-04 05:06:07\"><preset name=\"Mine\"/></mine>"},
    };
    ExchangeServer server(g.box, {});
    ASSERT_EQ(server.Error(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(g.FilePath());
        if (!c.local.empty())
            g.WriteFile(c.local);
        server.Reset(c.store, c.sendReply);
        EXPECT_EQ(g.manager.ExchangePresets(server.URL(), nullptr), c.added);
        EXPECT_EQ(File(), c.file);
        EXPECT_EQ(server.Requests(), c.requests);
        if (!c.sent.empty()) {
            EXPECT_EQ(server.Sent(1), c.sent);
        }
    }
}

// ---- failures ----

TEST_F(PresetExchangeTest, AServerThatCannotBeUsedFailsAndSavesOnlyWhatTheAttemptAllows)
{
    const std::string local = "<mine><preset name=\"Mine\" v=\"1\"/></mine>";
    const std::string dated =
        "<mine LastOnlineExchange=\"2026-03-04 05:06:07\"><preset name=\"Mine\" v=\"1\"/></mine>";
    const std::string goodReceive =
        Hex(Zlib("<presets><preset name=\"Theirs\" ExchangeIndex=\"0\"/></presets>"));
    struct Case {
        const char* what;
        std::vector<TestReply> replies;  // none: a closed port
        bool dateSaved;                  // else the file stays byte-identical
    };
    const Case cases[] = {
        {"closed port", {}, true},
        {"reset", {{"", TestReply::Reset}}, true},
        {"held connection", {{"", TestReply::Hold}}, true},
        {"error status", {{"HTTP/1.0 500 Oops\r\n\r\n" + goodReceive}}, true},
        {"not hexadecimal", {Reply("78DAZZ")}, true},
        {"empty document", {Reply(Hex("<presets/>"))}, true},
        {"body over the cap",
         {Reply(std::string(size_t(YPresetManagerBase::kExchangeReplyLimit) + 2, 'A'))},
         true},
        {"send answered NO", {Reply(goodReceive), Reply("NO\r\n")}, false},
        {"send answered nothing", {Reply(goodReceive), Reply("")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.WriteFile(local);
        const std::string before = g.FileBytes();
        std::unique_ptr<TestHTTPServer> server;
        uint16_t port = ClosedPort();
        // A short time-out only for the silent server, the silence being the case: a loaded
        // machine may keep the others' replies longer.
        const bool silent = !c.replies.empty() && c.replies.back().end == TestReply::Hold;
        YPresetManagerBase::SetExchangeTimeout(
            silent ? 300 : YPresetManagerBase::kExchangeTimeoutMilliseconds);
        if (!c.replies.empty()) {
            server = std::make_unique<TestHTTPServer>(c.replies);
            port = server->Port();
        }
        const YString url = Y("127.0.0.1:" + std::to_string(port) + "/x");
        EXPECT_YEXCEPTION(g.manager.ExchangePresets(url, nullptr),
                          "Could not access the preset exchange server.", 0);
        if (c.dateSaved)
            EXPECT_EQ(File(), dated);
        else
            EXPECT_EQ(g.FileBytes(), before);
    }
}

TEST_F(PresetExchangeTest, AReceivedPresetWithoutNameOrAnUnreadableFileWritesNothing)
{
    // A received preset without "name": 0, and not even the date is written.
    g.WriteFile("<mine><preset name=\"Mine\"/></mine>");
    std::string before = g.FileBytes();
    {
        TestHTTPServer server(
            {Reply(Hex(Zlib("<presets><preset ExchangeIndex=\"3\" v=\"x\"/></presets>")))});
        EXPECT_EQ(g.manager.ExchangePresets(Y("127.0.0.1:" + std::to_string(server.Port())), nullptr),
                  0);
        EXPECT_EQ(server.RequestCount(), 1u);
    }
    EXPECT_EQ(g.FileBytes(), before);

    // A file that is there but does not load is the user's: its load error, and no request.
    g.WriteFile("<mine><preset name=\"Mine\"");
    before = g.FileBytes();
    TestHTTPServer server({});
    EXPECT_THROW(g.manager.ExchangePresets(Y("127.0.0.1:" + std::to_string(server.Port())), nullptr),
                 YException);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(g.FileBytes(), before);

    // A local preset without "name" cannot be merged: nothing is saved.
    g.WriteFile("<mine><preset v=\"1\"/></mine>");
    before = g.FileBytes();
    TestHTTPServer third({Reply(Hex("<presets><preset name=\"A\" ExchangeIndex=\"1\"/></presets>"))});
    EXPECT_YEXCEPTION(
        g.manager.ExchangePresets(Y("127.0.0.1:" + std::to_string(third.Port())), nullptr),
        "Could not find required attribute (name).", 0);
    EXPECT_EQ(g.FileBytes(), before);
}

// ---- the preset window's opening ----

TEST_F(PresetExchangeTest, TheWindowExchangesOnlyWhenAnURLIsSetAndTheIntervalHasPassed)
{
    const int64_t now = YDateTime::Parse(kNow).ToSeconds();
    auto at = [](int64_t seconds) { return YToSystemText(YDateTime(seconds).ToText()); };
    struct Case {
        const char* what;
        bool url;
        std::string last;  // "" for none
        bool exchanges;
    };
    const Case cases[] = {
        {"no URL, no date", false, "", false},
        {"no date", true, "", true},
        {"exactly the interval", true, at(now - 7 * 86400), false},
        {"one second more", true, at(now - 7 * 86400 - 1), true},
        {"a date that does not read", true, "20260101", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.WriteFile("<mine" +
                    (c.last.empty() ? std::string() : " LastOnlineExchange=\"" + c.last + "\"") +
                    "><Directory Name=\"A\"/></mine>");
        // The server closes at once: a failed exchange, which still dates the file.
        TestHTTPServer server({{"", TestReply::Close}});
        g.manager.SetExchangeURL(c.url ? Y("127.0.0.1:" + std::to_string(server.Port())) : YString());
        g.Open();
        ASSERT_NE(g.window, nullptr);
        EXPECT_EQ(server.RequestCount(), c.exchanges ? 1u : 0u);
        const std::string expectedDate = c.exchanges ? kNow : c.last;
        EXPECT_EQ(YToSystemText(g.window->GetDocument().GetAttribute("LastOnlineExchange", "")),
                  expectedDate)
            << "the window shows the file as the exchange left it";
        EXPECT_NE(g.Node("A"), nullptr);
    }
}

TEST_F(PresetExchangeTest, AfterAnExchangeTheWindowsNextSaveKeepsTheStampsAndTheDate)
{
    // The user's named preset is sent and stamped; nothing new arrives.
    g.WriteFile("<mine ExchangeIndex=\"5\"><preset name=\"Lead\" v=\"1\"/></mine>");
    ExchangeServer server(g.box, {{2, "Old", ""}});
    ASSERT_EQ(server.Error(), "");
    g.manager.SetExchangeURL(server.URL());
    g.Open();
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"id&cmd receive", "id&cmd&data send"}));

    g.promptAnswers.push_back("New");
    g.window->OnNewFolder();
    auto file = ParseXML(g.FileBytes());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(YToSystemText(file->GetAttribute("LastOnlineExchange", "")), kNow);
    EXPECT_EQ(YToSystemText(file->GetAttribute("ExchangeIndex", "")), "3");
    YXMLItem* lead = file->FindSubItem("preset");
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(YToSystemText(lead->GetAttribute("ExchangeIndex", "-")), "0");
    EXPECT_NE(file->FindSubItemWithAttribute("Directory", "Name", "New"), nullptr);

    // The next opening is within the interval: no further exchange.
    g.Open();
    EXPECT_EQ(server.Requests().size(), 2u);
}
