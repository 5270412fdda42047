// The update manager window, headless, against the tests' update server: the rows and summary an
// index gives, the package mode's wording, and the processing with its stop, failures and close
// requests.
#include "app/YExitStatus.h"
#include "app/YFormatByteSize.h"
#include "app/YRegistryKey.h"
#include "controls/YButton.h"
#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "core/YFormatter.h"
#include "io/net/YNetEntity.h"
#include "setupui/YUpdateInstallerWindow.h"
#include "tests/setupui/YSetupUiFixture.h"
#include "tests/support/YTestClosedPort.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Drives the update window without a screen and compares the markup in its controls, its message
// boxes and the reported exit status with expected text. A typical test writes a "setup.state"
// into the sandbox, makes that folder current, gives the server an index or a fault, and only then
// opens the window, because state and index are read from there. Some tests hold the window
// themselves and inspect its lists, summary and buttons. Others call the runner, which blocks
// until the window is gone, so whatever is to answer a box or press a button has to be arranged
// beforehand.
constexpr const char* kTemplate =
    "<tr><td valign=center width=140><center>{0}<center><i>{1}</i></td><td><justify><b>{2}</b>"
    "</justify>{3}</td></tr>";

// Arguments are filled in by position: {0} size, {1} time, {2} name, {3} description. Size and
// time pass through the program's own formatting, so a row checks which values reach which place;
// the literal sizes handed to Summary pin the byte format itself.
std::string Row(int64_t size, const char* time, const char* name, const char* description)
{
    return Utf8(YFormatter(YString(kTemplate))
                    .Arg(YFormatByteSize(size))
                    .Arg(YDateTime::Parse(YString(time)).ToDisplayText())
                    .Arg(YString(name))
                    .Arg(YString(description))
                    .GetText());
}

// Sizes come in as finished text so that the tests state the exact wording, such as "10239 B"
// against "10 kB". The total is a parameter of its own because it covers the updates plus the
// ticked packages only: with one package offered and none ticked it stays "0 B".
std::string Summary(int updates, const char* updatesSize, int ticked, int packages,
                    const char* packagesSize, const char* total)
{
    return "<tr><td><p>Number of updates: " + std::to_string(updates) + "<p>Size: " + updatesSize
           + "</td><td><p>Number of packages: " + std::to_string(ticked) + " of "
           + std::to_string(packages) + "<p>Size: " + packagesSize
           + "</td><td valign=center><p><b>To download: <cred>" + total + "</cred></b>";
}

// Resolves "localhost" only, noting how often the update window had been presented by then: the
// lookup is the last step before the connection is made.
class YPresentCountingResolver : public YNameResolver {
public:
    bool GetLocalHostName(YString& name) override
    {
        name = "localhost";
        return true;
    }
    bool ResolveName(const YString& name, YString& official, uint32_t& address) override
    {
        // Without a known window the count keeps its -1, so a lookup made before the window exists
        // fails the test's check for a value above 0.
        if (backend && window)
            presentsAtLookup = int64_t(backend->GetPresentCount(window.load()));
        official = name;
        // The address is handed over in network byte order, hence htonl.
        address = htonl(INADDR_LOOPBACK);
        return name == YString("localhost");
    }
    bool ResolveAddress(uint32_t, YString&) override { return false; }

    YHeadlessWindowBackend* backend = nullptr;
    // Atomic, as is the count below, because the lookup may run on another thread than the one
    // that sets or reads these.
    std::atomic<YBackendWindow> window{};
    std::atomic<int64_t> presentsAtLookup{-1};
};

// A template, so one helper reads both the updates and the packages list whatever their types; it
// needs only GetItemCount and GetItem(i)->GetText().
template <class List> std::vector<std::string> Rows(List* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->GetItemCount(); ++i)
        rows.push_back(Utf8(list->GetItem(i)->GetText()));
    return rows;
}

class YUpdateWindowTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so a server that did not
    // start is reported once instead of as a series of odd window errors.
    void SetUp() override { ASSERT_EQ(m_server.Error(), ""); }

    // "setup.state" of a product in the sandbox, made the current directory.
    void WriteState(const std::string& attributes, const std::string& children = "")
    {
        // Attributes and children go into the XML as they are, so callers supply well-formed text
        // with its quotes. A second call replaces the record, which lets the table-driven tests
        // write a new one for each case.
        YWriteTestFile(m_box.Path("product/setup.state"),
                       "<install name=\"Sample\" adminrights=\"1\" mainpath=\""
                           + m_box.Path("product") + "\" " + attributes + ">" + children
                           + "</install>");
        // The window looks for "setup.state" in the current directory, so this has to happen
        // before one is constructed.
        fs::current_path(m_box.Path("product"));
    }
    std::string Address() const { return "updateaddress=\"" + m_server.Address() + "\""; }

    // The update mode as its runner starts it: shown, then the index fetched.
    std::unique_ptr<YUpdateInstallerWindow> OpenAndFetch()
    {
        auto window = std::make_unique<YUpdateInstallerWindow>(nullptr);
        window->Show();
        // Called directly instead of through the runner, so the test keeps the window and can
        // inspect it after the fetch; the runner would return only once it is closed.
        window->GetContext().FetchUpdateIndex();
        m_gui.Pump();
        return window;
    }

    // Declaration order matters: the server's folder is taken from the sandbox, which must
    // therefore be built first and is destroyed last.
    YTestSandbox m_box;
    YSetupUiGui m_gui;
    YUpdateFixtureServer m_server{m_box.Path("server")};
};

TEST_F(YUpdateWindowTest, IndexGivesRowsSummaryAndActionState)
{
    // The cases sit on the edges of the rules. 10239 bytes is still shown in bytes while 10240
    // becomes "10 kB"; the line break &#10; inside a description vanishes, giving "Firstline"; and
    // an installed package is left out although its time reads "REL" in the state and "rel" in the
    // index. The state's time holds back older updates but not packages: the ones from 2001 and
    // 2002 are listed against a state of 2020.
    struct Case {
        const char* what;
        std::string state;  // children of the state
        bool stateTime;
        std::string index;
        std::vector<std::string> updates;
        std::vector<std::string> packages;
        std::string summary;
        bool enabled;
    } cases[] = {
        {"updates only, 10239 bytes", "", true,
         R"(<u><update name="One" size="10239" time="2030-01-02 03:04:05">First&#10;line</update></u>)",
         {Row(10239, "2030-01-02 03:04:05", "One", "Firstline")}, {},
         Summary(1, "10239 B", 0, 0, "0 B", "10239 B"), true},
        {"updates only, 10240 bytes", "", true,
         R"(<u><update name="Two" size="10240" time="2030-01-02 03:04:05"/></u>)",
         {Row(10240, "2030-01-02 03:04:05", "Two", "")}, {},
         Summary(1, "10 kB", 0, 0, "0 B", "10 kB"), true},
        {"packages only", "", true,
         R"(<u><update name="P" package="1" size="20480" time="2001-01-01 00:00:00">Extra</update></u>)",
         {}, {Row(20480, "2001-01-01 00:00:00", "P", "Extra")},
         Summary(0, "0 B", 0, 1, "0 B", "0 B"), false},
        {"an installed package whose time differs only in case", R"(<package time="2001-01-01 00:00:00 REL"/>)",
         true,
         R"(<u><update name="Installed" package="1" size="1" time="2001-01-01 00:00:00 rel"/>
             <update name="New" package="1" size="2" time="2002-01-01 00:00:00"/></u>)",
         {}, {Row(2, "2002-01-01 00:00:00", "New", "")},
         Summary(0, "0 B", 0, 1, "0 B", "0 B"), false},
        {"a state without time lists every update", "", false,
         R"(<u><update name="Old" size="5" time="1990-01-01 00:00:00"/>
             <update name="Older" size="6" time="1985-01-01 00:00:00"/></u>)",
         {Row(5, "1990-01-01 00:00:00", "Old", ""), Row(6, "1985-01-01 00:00:00", "Older", "")}, {},
         Summary(2, "11 B", 0, 0, "0 B", "11 B"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteState(Address() + (c.stateTime ? " time=\"2020-01-01 00:00:00\"" : ""), c.state);
        m_server.SetIndex(c.index);
        auto window = OpenAndFetch();
        EXPECT_EQ(Rows(window->GetUpdatesList()), c.updates);
        EXPECT_EQ(Rows(window->GetPackagesList()), c.packages);
        EXPECT_EQ(YDialogsGui::TextOf(window->GetSummary()), c.summary);
        EXPECT_EQ(window->GetProcessButton()->IsEnabled(), c.enabled);
        // Updates count as selected without any tick, while packages do not, so the number equals
        // the updates listed even where packages are offered.
        EXPECT_EQ(window->GetContext().GetSelectedCount(), int(c.updates.size()));
    }
    // An index that offers only packages still counts as an offer, so no case may bring up the box
    // saying that nothing is available.
    EXPECT_EQ(m_gui.Boxes().size(), 0u);
}

TEST_F(YUpdateWindowTest, TickingPackagesCountsThemAndEnablesTheAction)
{
    WriteState(Address() + " time=\"2020-01-01 00:00:00\"");
    m_server.SetIndex(R"(<u>
        <update name="A" package="1" size="10240" time="2001-01-01 00:00:00"/>
        <update name="B" package="1" size="3" time="2002-01-01 00:00:00"/></u>)");
    auto window = OpenAndFetch();
    auto* packages = window->GetPackagesList();
    ASSERT_EQ(packages->GetItemCount(), 2);
    EXPECT_FALSE(window->GetProcessButton()->IsEnabled());

    // Row 1 is package B with 3 bytes, ticked first so that a mix-up of rows would show 10 kB
    // instead of 3 B.
    m_gui.ClickCheck(window.get(), packages, 1);
    m_gui.Pump();
    EXPECT_TRUE(window->IsPackageTicked(1));
    // For people to look at: the lists with one package ticked.
    EXPECT_GT(m_gui.SaveFrame(window.get(), "setupui-update-window"), 8u);
    EXPECT_TRUE(window->GetProcessButton()->IsEnabled());
    EXPECT_EQ(YDialogsGui::TextOf(window->GetSummary()), Summary(0, "0 B", 1, 2, "3 B", "3 B"));

    m_gui.ClickCheck(window.get(), packages, 0);
    m_gui.Pump();
    // 10240 + 3 = 10243 bytes, which the display rounds to "10 kB".
    EXPECT_EQ(YDialogsGui::TextOf(window->GetSummary()), Summary(0, "0 B", 2, 2, "10 kB", "10 kB"));
    EXPECT_EQ(window->GetContext().GetSelectedCount(), 2);

    // A click toggles, so clicking both rows again takes the ticks away, and with no updates in
    // the index the action has to become unavailable once more.
    m_gui.ClickCheck(window.get(), packages, 0);
    m_gui.Pump();
    m_gui.ClickCheck(window.get(), packages, 1);
    m_gui.Pump();
    EXPECT_FALSE(window->IsPackageTicked(0));
    EXPECT_FALSE(window->GetProcessButton()->IsEnabled());
    EXPECT_EQ(window->GetContext().GetSelectedCount(), 0);
}

TEST_F(YUpdateWindowTest, PackageModeWording)
{
    // No update address is needed: a window given a package element takes its text from that
    // element, and nothing is fetched here.
    WriteState("");
    // A missing "package" attribute and "0" both mean an update; 7 shows that the value for a
    // package need not be 1.
    struct Case {
        const char* attributes;
        const char* intro;
    } cases[] = {
        {"", "You are going to install an update with following information:"},
        {"package=\"0\"", "You are going to install an update with following information:"},
        {"package=\"7\"", "You are going to install a package with following information:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Declared before the window, which receives a plain pointer to it, so the element
        // outlives the window.
        auto package = ParseXML(std::string("<updateinformation name=\"Pack\" ") + c.attributes
                                + ">Adds things.</updateinformation>");
        YUpdateInstallerWindow window(package.get());
        EXPECT_EQ(YDialogsGui::TextOf(window.GetPackageInfo()),
                  std::string("<justify>") + c.intro + "<p><p><b>Pack</b><p><p>Adds things.");
        // The summary and the updates list do not exist in this mode, so code that works in both
        // modes has to expect null from these getters.
        EXPECT_EQ(window.GetSummary(), nullptr);
        EXPECT_EQ(window.GetUpdatesList(), nullptr);
        EXPECT_TRUE(window.GetProcessButton()->IsEnabled());
        EXPECT_EQ(YDialogsGui::TextOf(window.GetProcessButton()), "Install");
    }
}

TEST_F(YUpdateWindowTest, StateFailuresLeaveTheConstructor)
{
    fs::create_directories(m_box.Path("empty"));
    fs::current_path(m_box.Path("empty"));
    // The expected text ends in a slash and the error's number: 0 for a record that is not there,
    // 256 for one that is damaged.
    EXPECT_EQ(Failure([] { YUpdateInstallerWindow window(nullptr); }),
              "Software definition file has not been found. Please reinstall the application./0");
    // Through the runner, the same exception passes to the caller and no window stays.
    EXPECT_EQ(Failure([] { YRunUpdateInstaller(); }),
              "Software definition file has not been found. Please reinstall the application./0");
    EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);

    // A record that is there but lacks what every run reads is damaged, not missing.
    YWriteTestFile(m_box.Path("empty/setup.state"), "<install mainpath=\"/x\"/>");
    EXPECT_EQ(Failure([] { YUpdateInstallerWindow window(nullptr); }),
              "The installation's record \"setup.state\" is damaged. Please install the software "
              "again.\nCould not find required attribute (name)./256");
}

TEST_F(YUpdateWindowTest, NothingOfferedClosesWithoutAModalLoop)
{
    WriteState(Address() + " time=\"2020-01-01 00:00:00\"");
    m_server.SetIndex(R"(<u><update name="Old" size="1" time="2000-01-01 00:00:00"/></u>)");
    // Nothing is posted to press a button in the window, so this call returns only because the
    // window closes by itself. The update from 2000 is older than the state's 2020 and therefore
    // is not offered.
    YRunUpdateInstaller();
    EXPECT_EQ(m_gui.BoxTexts(), std::vector<std::string>{"No updates or packages are available at the moment."});
    EXPECT_EQ(m_gui.Boxes()[0].owner, "updateinstaller");
    // Windows() still names the window after it has gone, whereas the list below holds the open
    // ones; together they show that it was opened and closed again.
    EXPECT_EQ(m_gui.Windows(), std::vector<std::string>{"updateinstaller"});
    EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);
}

// Every way the server can let the user down is told with its reason, and ends as unreachable.
// Only the stalls run under a short time-out, the stall being the case: a loaded machine may keep
// the tests' server from answering that soon, so every other case has the program's own.
TEST_F(YUpdateWindowTest, ServerFailuresAreShownWithTheirReason)
{
    const std::string notAnswering = "The update server is not answering. Please try again later.";
    // Well below both stalls: one reply is held for 30 s, and the other leaves about a second
    // between bytes.
    constexpr int kStallTimeoutMs = 500;
    struct Case {
        const char* name;
        std::string fault;  // of the index route; "" for a port where nothing listens
        std::string index;
        std::string box;
        bool stall;
    };
    // The oversized reply is 5 << 20 = 5242880 spaces inside a well-formed element, so its length
    // is the only thing to object to.
    const Case cases[] = {
        {"refused", "", "<u/>",
         std::string("Could not connect to the update server. The computer probably does not have "
                     "internet access. Please check ")
             + kYMakerWebAddress + " for potential updates.",
         false},
        {"404", R"({"status": 404})", "<u/>",
         "Could not download a file from the update server (HTTP status 404 Not Found).", false},
        {"never answers", R"({"stall": 30})", "<u/>", notAnswering, true},
        {"a byte a second", R"({"trickle": 1})", "<u/>", notAnswering, true},
        {"reply over its limit", "{}", "<u>" + std::string(5 << 20, ' ') + "</u>",
         "The update server's reply is larger than expected.", false},
        {"redirect loop", R"({"redirect_loop": true})", "<u/>",
         "The update server redirected the request too many times.", false},
        {"closed without a reply", R"({"close": true})", "<u/>",
         "The update server sent a reply that could not be understood. Please try again later.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.SetIndex(c.index);
        // Set in every turn, with "{}" for no fault, so that the previous case's fault does not
        // carry over.
        m_server.SetFault("getindex", c.fault.empty() ? "{}" : c.fault);
        WriteState(c.fault.empty()
                       ? "updateaddress=\"127.0.0.1:" + std::to_string(TestClosedPort()) + "\""
                       : Address());
        // Queued before the run, because the run does not return until its box has been answered.
        m_gui.ThenAnswer("Button0");
        // Seen boxes add up over the cases, so each one is checked for exactly one box more than
        // before.
        const size_t boxes = m_gui.Boxes().size();
        // Without this, the unreachable status left by the previous case would satisfy the check
        // below.
        YResetExitStatus();
        const auto start = std::chrono::steady_clock::now();
        if (c.stall)
            YRunUpdateInstaller(kStallTimeoutMs);
        else
            YRunUpdateInstaller();
        if (c.stall) {
            // Ended by the time-out, not by the server: it holds the reply 30 s and more.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        }
        const std::vector<YSeenBox> seen = m_gui.Boxes();
        ASSERT_EQ(seen.size(), boxes + 1);
        EXPECT_EQ(seen.back().text, c.box);
        EXPECT_EQ(seen.back().owner, "updateinstaller");
        EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kUnreachable);
        EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);
    }
    YResetExitStatus();
}

// The window is painted before the first byte goes out, and Exit or a close request while the
// server keeps silent ends the run at once, leaving no thread behind.
TEST_F(YUpdateWindowTest, ASilentServerCanBeLeftAtOnce)
{
    // Registered by address for the whole test, so it has to be taken out again before this local
    // goes out of scope.
    YPresentCountingResolver resolver;
    resolver.backend = m_gui.gui.backend.get();
    YSetNameResolver(&resolver);
    m_server.SetFault("getindex", R"({"stall": 30})");
    // Set up once for both turns; it hands the resolver the native window as soon as the runner's
    // window appears, which has to precede the lookup.
    m_gui.OnWindow("updateinstaller", [&](YControl& window) { resolver.window = m_gui.gui.Native(&window); });
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close request" : "Exit");
        // The helper takes any recorded request as the sign that the server was reached, so one
        // left from the first turn would make it press too early and would spoil the count of one
        // below.
        m_server.ClearRequests();
        // The server is addressed by name so that the connection has to go through the resolver
        // above.
        WriteState("updateaddress=\"localhost:" + std::to_string(m_server.Port()) + "\"");
        resolver.presentsAtLookup = -1;
        std::atomic<int64_t> pressed{0};
        // The runner blocks this thread, so a second one waits for the request to arrive. After 20
        // s it goes on regardless, so that the run is still ended and the checks can report what
        // was missing.
        std::thread helper([&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (m_server.Requests().empty() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Controls are touched on the GUI thread only. The time is taken there too, so a delay
            // before the posted call runs does not count against the window.
            m_gui.gui.windows->PostToGuiThread([&] {
                pressed = std::chrono::steady_clock::now().time_since_epoch().count();
                // The runner owns its window and gives no handle to it, so it is looked up by name
                // among the open ones.
                for (YControl* window : m_gui.gui.windows->GetWindowList())
                    if (Utf8(window->GetName()) == "updateinstaller") {
                        if (byClose)
                            m_gui.gui.backend->InjectClose(m_gui.gui.Native(window));
                        else
                            m_gui.Press(window, "Exit");
                    }
            });
        });
        YResetExitStatus();
        YRunUpdateInstaller();  // each wait up to 30 s
        // Taken before the join, so that waiting for the helper is not measured.
        const auto ended = std::chrono::steady_clock::now().time_since_epoch().count();
        helper.join();
        // Zero means that the posted call never ran; the difference below would then be the
        // clock's whole reading and not a delay.
        ASSERT_NE(pressed.load(), 0);
        // At once, not at the end of the server's silence (30 s): a loaded machine may take
        // its time.
        EXPECT_LT(std::chrono::steady_clock::duration(ended - pressed.load()),
                  std::chrono::seconds(10));
        EXPECT_GT(resolver.presentsAtLookup.load(), 0);
        // Exactly one request: leaving does not make the program ask the server again.
        EXPECT_EQ(m_server.Requests().size(), 1u);
        EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kAborted);
        EXPECT_EQ(m_gui.gui.windows->GetWindowList().GetCount(), 0);
    }
    // Neither way of leaving asks for confirmation while the index is still being fetched.
    EXPECT_EQ(m_gui.BoxTexts(), std::vector<std::string>{});
    YSetNameResolver(nullptr);
    YResetExitStatus();
}

} // namespace
