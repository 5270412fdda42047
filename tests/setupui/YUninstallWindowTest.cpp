// The uninstaller window end to end over a product installed for real: the feedback form it posts,
// the removal and its completion message, and the ways out (Cancel, Update, close requests).
#include "app/YExitStatus.h"
#include "app/YRegistryKey.h"
#include "controls/YCheckBox.h"
#include "controls/YEdit.h"
#include "controls/YProgressBar.h"
#include "io/hash/YMD5Stream.h"
#include "setupui/YFeedbackAddress.h"
#include "setupui/YUninstallWindow.h"
#include "tests/app/YInstallFixture.h"
#include "tests/io/YTestHTTPServer.h"
#include "tests/setupui/YSetupUiFixture.h"
#include "tests/support/YTestSync.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs the uninstaller window against a product installed in a sandbox and checks its return
// value, message boxes, posted feedback, files and registry entry. FreshInstall makes the
// product's folder current, which is where the window looks for setup.state. Clicks are posted to
// the GUI thread before ShowModal blocks, so the modal loop carries them out. The list of boxes
// grows through a whole test, so repeated runs within one test compare only its tail. ShowModal
// gives 1 after Uninstall or Update and 2 after Cancel.
constexpr const char* kCompleted = "Uninstallation has been completed.";
constexpr const char* kFilesLeft =
    "<b>Uninstallation has been completed.</b><p><p>Some of the files could not be deleted. You "
    "may delete them manually, but they are completely harmless.";
const std::string kAccepted = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";

// The same key object first opens the list, then the product's subkey through its own handle; an
// empty text from Failure means the subkey opened.
bool EntryExists()
{
    YRegistryKey key;
    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    return Failure([&] { key.Open(key.GetHandle(), "SampleProduct"); }).empty();
}

// The fields of a form posted in a raw request.
std::map<std::string, std::string> FormFields(const std::string& request)
{
    std::map<std::string, std::string> fields;
    size_t start = request.find("\r\n\r\n");
    start = start == std::string::npos ? request.find("\n\n") + 2 : start + 4;
    std::string body = request.substr(start);
    size_t at = 0;
    // Each pass starts one past the last ampersand: for a=1&b=2, seven characters, at goes 0, 4, 8
    // and the loop ends. An empty body still gets one pass and yields a field with an empty name.
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(at, end - at);
        const size_t equals = pair.find('=');
        std::string value;
        const std::string encoded = pair.substr(equals + 1);
        for (size_t i = 0; i < encoded.size(); ++i) {
            // Two characters must follow the percent sign: in %2E, i is 0 and 2 is below the size
            // 3, giving 46, a full stop. A percent sign too near the end is kept as it is, and so
            // is a plus sign.
            if (encoded[i] == '%' && i + 2 < encoded.size() + 0) {
                value += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += encoded[i];
            }
        }
        fields[pair.substr(0, equals)] = value;
        at = end + 1;
    }
    return fields;
}

// Holds the removal's first progress report until the test lets it go.
class YGatedProgress : public YProgressDisplay {
public:
    explicit YGatedProgress(YProgressDisplay& inner) : m_inner(inner) {}
    void SetRange(double minimum, double maximum, double value) override
    {
        Hold();
        m_inner.SetRange(minimum, maximum, value);
    }
    void AddValue(double delta) override
    {
        Hold();
        m_inner.AddValue(delta);
    }

    TestSignal reached;
    TestSignal released;

private:
    void Hold()
    {
        // Only the first report is held; exchange lets later ones through at once, from whichever
        // thread they come.
        if (m_held.exchange(true))
            return;
        // Signalled before the wait, since the test releases the gate only after it has seen this.
        reached.Set();
        released.Wait();
    }

    YProgressDisplay& m_inner;
    std::atomic<bool> m_held{false};
};

// GetProgress is virtual, and this override puts the gate between the removal and the real
// progress display, so the test can stop the removal at its first report.
class YGatedUninstallWindow : public YUninstallWindow {
public:
    YGatedUninstallWindow() : YUninstallWindow(nullptr) {}
    YProgressDisplay& GetProgress() override { return m_gate; }

    // The qualified call takes the base class's display. A plain GetProgress() would return m_gate
    // itself, and its reports would then call themselves without end.
    YGatedProgress m_gate{YUninstallWindow::GetProgress()};
};

class YUninstallWindowTest : public YInstallFixture {
protected:
    void SetUp() override
    {
        m_gui = std::make_unique<YSetupUiGui>();
        YUseSandboxFolders(m_box);
    }
    void TearDown() override
    {
        // Joined before m_gui goes, because the helper posts through it; a thread still joinable
        // when destroyed would end the program.
        if (m_helper.joinable())
            m_helper.join();
        m_gui.reset();
        YSetFeedbackAddress(YString());
    }

    std::string Main(const std::string& relative = "") const
    {
        return Root("opt/Sample Product") + (relative.empty() ? "" : "/" + relative);
    }
    // A fresh installation, its folder made current; keep says whether the preset file stays
    // (the installation's one removal that fails).
    void FreshInstall(bool presetStays)
    {
        // An earlier call leaves the current folder inside the tree removed next, so step out
        // first.
        fs::current_path(m_box.Path());
        fs::remove_all(m_box.Path("root"));
        fs::remove_all(m_box.Path("home"));
        m_box.MakeDirectory("root");
        m_box.MakeDirectory("home");
        ASSERT_EQ(Install(), "");
        if (!presetStays) {
            std::string state = YReadFile(Main("setup.state"));
            const std::string from = "path=\"presets\"";
            // The entry keeps its path and gains uninstall="0", so the removal leaves that file
            // alone and has nothing to fail on. If the text were absent, replace would throw on
            // npos.
            state.replace(state.find(from), from.size(), from + " uninstall=\"0\"");
            WriteFile(Main("setup.state"), state);
        }
        fs::current_path(Main());
    }
    void UseFeedbackServer(const TestHTTPServer& server)
    {
        YSetFeedbackAddress(YFromSystemText("http://127.0.0.1:" + std::to_string(server.Port()) + "/feedback/"));
    }
    void OnGuiThread(std::function<void()> call) { m_gui->gui.windows->PostToGuiThread(std::move(call)); }
    // The modal run, started by a click on the named button.
    int RunWith(YUninstallWindow& window, const char* button)
    {
        OnGuiThread([this, &window, button] { m_gui->Press(&window, button); });
        return window.ShowModal(nullptr);
    }
    void ExpectRemoved()
    {
        EXPECT_FALSE(fs::exists(Main("setup.state")));
        EXPECT_FALSE(fs::exists(Main("sample.bin")));
        EXPECT_FALSE(EntryExists());
        EXPECT_FALSE(fs::exists(Main("setup.exe")));
    }
    void ExpectUntouched()
    {
        EXPECT_TRUE(fs::exists(Main("setup.state")));
        EXPECT_TRUE(fs::exists(Main("sample.bin")));
        EXPECT_TRUE(EntryExists());
    }

    std::unique_ptr<YSetupUiGui> m_gui;
    std::thread m_helper;
};

TEST_F(YUninstallWindowTest, FeedbackFormThenRemoval)
{
    const std::string product = "Sample Product";
    struct Case {
        const char* what;
        std::vector<int> reasons;
        std::u16string comment;
        bool sent;
        // Each reason ends in a line break, then come two more and the trimmed comment: reason 4
        // without a comment ends in three, and a comment alone starts with two.
        std::string text;
    } cases[] = {
        {"no reason and a blank comment", {}, u"   ", false, ""},
        {"reason 4 alone", {4}, u"", true,
         "It does not work... <i>(please specify what it does)</i>\n\n\n"},
        {"a comment alone", {}, u"  Too big  ", true, "\n\nToo big"},
        {"both", {0, 6}, u"More later.", true,
         "I like it, I will install it again.\nSomething else... <i>(please specify)</i>\n\n\nMore later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case removes the product, so each needs its own installation, and its own server so
        // that requests count from zero.
        FreshInstall(false);
        TestHTTPServer server({{kAccepted}});
        UseFeedbackServer(server);
        const size_t before = m_gui->Boxes().size();
        {
            YUninstallWindow window(nullptr);
            ASSERT_TRUE(window.IsBuilt());
            for (int reason : c.reasons)
                window.GetReason(reason)->SetCheck(1);
            // Capturing by reference holds because the script runs inside ShowModal below, while
            // window and c still exist. The comment is typed before the press that sends it.
            OnGuiThread([&] {
                if (!c.comment.empty())
                    m_gui->gui.TypeInto(&window, "details", c.comment);
                m_gui->Press(&window, "Uninstall");
            });
            EXPECT_EQ(window.ShowModal(nullptr), 1);
            EXPECT_EQ(window.GetProgressBar()->GetNormalizedValue(), 1.0);
        }
        EXPECT_EQ(server.RequestCount(), c.sent ? 1u : 0u);
        if (c.sent) {
            const std::string request = server.Request(0);
            EXPECT_EQ(request.rfind("POST /feedback/ HTTP/1.0", 0), 0u) << request;
            auto fields = FormFields(request);
            const std::string subject = "UNINSTALLATION - " + product;
            EXPECT_EQ(fields["subject"], subject);
            EXPECT_EQ(fields["text"], c.text);
            EXPECT_EQ(fields["email"], "");
            // The hash is the MD5 of the feedback number followed by the subject; the test makes
            // the number again, so both calls must give the same one.
            EXPECT_EQ(fields["hash"], Utf8(YGetTextMD5Hex(YMakeFeedbackNumber() + YFromSystemText(subject))));
            // Counted, not indexed, because indexing would add the missing name and read as empty.
            EXPECT_EQ(fields.count("attachementname"), 0u);
        }
        const std::vector<std::string> texts = m_gui->BoxTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + long(before), texts.end()),
                  std::vector<std::string>{kCompleted});
        ExpectRemoved();
    }
}

TEST_F(YUninstallWindowTest, FailedRemovalsAndAnEarlyEndChangeTheMessage)
{
    FreshInstall(true);
    {
        YUninstallWindow window(nullptr);
        EXPECT_EQ(RunWith(window, "Uninstall"), 1);
    }
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{kFilesLeft});
    ExpectRemoved();

    // A record the thread cannot use (changed after the window read it) ends the run early: the
    // error says the record is damaged.
    const std::string damaged = "The installation's record \"setup.state\" is damaged. Please "
                                "install the software again.\nCould not find required attribute "
                                "(adminrights).";
    FreshInstall(false);
    std::string state = YReadFile(Main("setup.state"));
    // 16 is the length of the attribute with its leading space: 1 for the space, 11 for the name,
    // 1 for the equals sign, 3 for the quoted digit.
    state.replace(state.find(" adminrights=\"1\""), 16, "");
    YResetExitStatus();
    {
        YUninstallWindow window(nullptr);
        // Written after the window has read the good record, so only the removal thread meets the
        // damaged one.
        WriteFile(Main("setup.state"), state);
        EXPECT_EQ(RunWith(window, "Uninstall"), 1);
    }
    EXPECT_EQ(m_gui->BoxTexts().back(), damaged);
    EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kCorrupt);
    ExpectUntouched();

    // Such a record from the start: the window says so and offers nothing.
    YResetExitStatus();
    {
        // The damaged record from the run above is still on disk, and the constructor alone
        // reports it.
        YUninstallWindow window(nullptr);
        EXPECT_FALSE(window.IsBuilt());
    }
    EXPECT_EQ(m_gui->BoxTexts().back(), damaged);
    EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kCorrupt);
    ExpectUntouched();
}

// A record whose "mainpath" is not the folder that holds it (one an earlier build wrote below a
// folder whose name it could not keep) is damaged: nothing runs, and nothing says the product is
// gone. Another spelling of that folder is the folder.
TEST_F(YUninstallWindowTest, ARecordNamingAnotherMainFolderIsDamaged)
{
    struct Case {
        const char* what;
        std::string mainPath;
        bool damaged;
    };
    // The first literal is split after \xBD because d is a hex digit and would otherwise become
    // part of the escape. The second path exists, but the record lies one folder below it, so
    // existence alone is not enough.
    const Case cases[] = {
        {"a name with U+FFFD in a byte's place", Root("opt/Sample Pr\xEF\xBF\xBD" "duct"), true},
        {"another folder that is there", Root("opt"), true},
        {"the folder through a link", m_box.Path("link"), false},
        {"the folder with a dot at its end", Main() + "/.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshInstall(true);
        // The link lies outside the folders FreshInstall clears, and creating it over an old one
        // would throw. Removing a link that is not there is no error, and the target is not
        // touched.
        fs::remove(m_box.Path("link"));
        fs::create_directory_symlink(Main(), m_box.Path("link"));
        std::string state = YReadFile(Main("setup.state"));
        const std::string from = "mainpath=\"" + Main() + "\"";
        ASSERT_NE(state.find(from), std::string::npos);
        state.replace(state.find(from), from.size(), "mainpath=\"" + c.mainPath + "\"");
        WriteFile(Main("setup.state"), state);
        YResetExitStatus();
        const size_t boxes = m_gui->BoxTexts().size();
        {
            YUninstallWindow window(nullptr);
            EXPECT_EQ(window.IsBuilt(), !c.damaged);
        }
        if (c.damaged) {
            EXPECT_EQ(m_gui->BoxTexts().size(), boxes + 1);
            EXPECT_EQ(m_gui->BoxTexts().back(),
                      "The installation's record \"setup.state\" is damaged. Please install the "
                      "software again.\nIt names \"" + c.mainPath + "\" as the product's folder, "
                      "which does not hold it.");
            EXPECT_EQ(YGetReportedExitStatus(), YExitStatus::kCorrupt);
        } else {
            EXPECT_EQ(m_gui->BoxTexts().size(), boxes);
        }
        ExpectUntouched();
    }
}

TEST_F(YUninstallWindowTest, ASilentFeedbackServerDelaysOnlyByTheTimeout)
{
    FreshInstall(false);
    TestHTTPServer server({{"", TestReply::Hold}});
    UseFeedbackServer(server);
    {
        YUninstallWindow window(nullptr);
        window.SetFeedbackTimeout(200);
        // Without a reason or comment nothing is posted, and the timeout would not come into play.
        window.GetReason(1)->SetCheck(1);
        EXPECT_EQ(RunWith(window, "Uninstall"), 1);
    }
    // The unanswered request is sent once and neither stops the removal nor adds a box of its own.
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{kCompleted});
    ExpectRemoved();
}

TEST_F(YUninstallWindowTest, CancelAndUpdateRemoveNothing)
{
    FreshInstall(false);
    {
        YUninstallWindow window(nullptr);
        // For people to look at, as the user first sees it.
        size_t colours = 0;
        // Posted ahead of the Cancel click in RunWith, so the frame is saved while the window is
        // still open.
        OnGuiThread([&] {
            m_gui->Pump();
            colours = m_gui->SaveFrame(&window, "setupui-uninstaller");
        });
        EXPECT_EQ(RunWith(window, "Cancel"), 2);
        EXPECT_GT(colours, 8u);
    }
    ExpectUntouched();
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{});

    // The installed state names no update server: the update manager says so and closes.
    {
        YUninstallWindow window(nullptr);
        // Update returns 1 as Uninstall does, so only the checks below tell that nothing was
        // removed.
        EXPECT_EQ(RunWith(window, "Update"), 1);
    }
    ExpectUntouched();
    EXPECT_EQ(m_gui->Windows(),
              (std::vector<std::string>{"uninstaller", "uninstaller", "updateinstaller"}));
    EXPECT_EQ(m_gui->BoxTexts(),
              std::vector<std::string>{"Sorry. This software does not support automatic updates."});
    EXPECT_EQ(m_gui->gui.windows->GetWindowList().GetCount(), 0);
}

TEST_F(YUninstallWindowTest, ACloseRequestWhileRemovingIsIgnored)
{
    FreshInstall(false);
    {
        YGatedUninstallWindow window;
        // The gate is awaited on a helper thread because this one is busy running the modal loop.
        m_helper = std::thread([&] {
            window.m_gate.reached.Wait();
            OnGuiThread([&] {
                m_gui->gui.backend->InjectClose(m_gui->gui.Native(&window));
                // The close request is handled here, while the removal is still held; with the
                // release first, the removal could end before the request arrived.
                m_gui->gui.system->ProcessPendingMessages();
                window.m_gate.released.Set();
            });
        });
        EXPECT_EQ(RunWith(window, "Uninstall"), 1);
    }
    EXPECT_EQ(m_gui->BoxTexts(), std::vector<std::string>{kCompleted});
    ExpectRemoved();
}

TEST_F(YUninstallWindowTest, AMissingStateIsReportedAndNothingRuns)
{
    fs::create_directories(m_box.Path("empty"));
    fs::current_path(m_box.Path("empty"));
    // No click is posted, so the call has to return by itself without a modal run.
    YRunUninstallWindow();
    EXPECT_EQ(m_gui->BoxTexts(),
              std::vector<std::string>{"Sorry. The software definition file has not been found."});
    EXPECT_EQ(m_gui->gui.windows->GetWindowList().GetCount(), 0);

    // The runner registered at start-up is the same.
    YGetSetupRunners().RunUninstallWindow();
    EXPECT_EQ(m_gui->BoxTexts().size(), 2u);
}

} // namespace
