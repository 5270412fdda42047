// The whole program over the demo product (its time 2026-12, "1.0"): two updates offered in
// either order end installed as the newer one leaves the product, never the older over it, and the
// run succeeds; the same update package run twice is refused the second time; and an installation
// followed by an update search that cannot reach its server ends as the installation did.
#include "app/YRegistryKey.h"
#include "controls/YCheckBox.h"
#include "setupui/YInfoSetupPage.h"
#include "tests/e2e/YWholeProgramFixture.h"

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace e2e {
// Named: the unity build puts this file beside others with offers of their own.
namespace update_outcome {
namespace {

constexpr const char* kUpdatesInstalled = "box Updates has been successfuly installed.";

// An update of the notebook: the list of changes replaced and a file of its own added.
struct Offer {
    std::string name;
    std::string title;  // of its file on the server
    std::string time;
    std::map<std::string, std::string> files;  // below the program folder
};

const Offer k11{"Quillmere 1.1", "q11", "2027-02-01 10:00:00",
                {{"docs/changes.txt", "1.1\n1.0\n"}, {"v11.txt", "1.1\n"}}};
const Offer k12{"Quillmere 1.2", "q12", "2027-03-01 10:00:00",
                {{"docs/changes.txt", "1.2\n1.1\n1.0\n"}, {"v12.txt", "1.2\n"}}};

class YUpdateOutcome : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        MakeSystemFolders();
    }
    void TearDown() override
    {
        if (m_refusing >= 0)
            close(m_refusing);
    }

    // The offer's library in folder; with info (its "updateinformation") also the program
    // carrying it, "folder/program".
    void Build(const std::string& folder, const Offer& offer, const std::string& info = "")
    {
        std::string xml = "<install name=\"Quillmere Notes\" installationname=\"QuillmereNotes\">"
                          + info + "<files name=\"Notebook\" path=\"program\">"
                          "<dir name=\"docs\" op=\"update\"><file name=\"changes.txt\" "
                          "op=\"update\"/></dir>";
        for (const auto& [path, bytes] : offer.files) {
            m_box.WriteFile(folder + "/files/program/" + path, bytes);
            if (path.find('/') == std::string::npos)
                xml += "<file name=\"" + path + "\" op=\"create\"/>";
        }
        m_box.WriteFile(folder + "/install.xml", xml + "</files></install>");
        Pack(folder, "update.dat", info.empty() ? "" : "program");
    }
    // The server's index lists the offers in this order.
    void Offers(const std::vector<const Offer*>& offers)
    {
        std::string index = "<updates>";
        for (const Offer* offer : offers) {
            Build("offers/" + offer->title, *offer);
            const std::string file = Path("offers/" + offer->title + "/update.dat");
            m_server.SetUpdate(offer->title, file);
            index += "<update name=\"" + offer->name + "\" size=\""
                     + std::to_string(fs::file_size(file)) + "\" time=\"" + offer->time
                     + "\" filename=\"" + offer->title + ".dat\">New.</update>";
        }
        m_server.SetIndex(index + "</updates>");
    }
    std::string StateTime() const
    {
        const std::string state = ReadFile(Main("setup.state"));
        const std::string marker = " time=\"";
        const size_t at = state.find(marker);
        if (at == std::string::npos)
            return "(none)";
        const size_t start = at + marker.size();
        return state.substr(start, state.find('"', start) - start);
    }

    // A loopback port where nothing listens: bound, so that nobody else takes it meanwhile.
    std::string RefusingAddress()
    {
        m_refusing = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_refusing < 0 || bind(m_refusing, reinterpret_cast<sockaddr*>(&address), length) != 0
            || getsockname(m_refusing, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return "";
        return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

    int m_refusing = -1;
};

TEST_F(YUpdateOutcome, TwoUpdatesInEitherOrderLeaveTheNewerInstalled)
{
    ASSERT_EQ(Install().status, 0) << Err();
    SaveSandbox("installed");
    struct Case {
        const char* order;
        std::vector<const Offer*> offers;
        std::vector<std::string> downloads;
        std::vector<std::string> present, absent;  // files of the program folder
    };
    const Case cases[] = {
        // The older one is passed over: the newer already holds what it would bring.
        {"newer first", {&k12, &k11}, {"q12"}, {"v12.txt"}, {"v11.txt"}},
        {"older first", {&k11, &k12}, {"q11", "q12"}, {"v11.txt", "v12.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        RestoreSandbox("installed");
        Offers(c.offers);
        m_server.ClearRequests();
        const Ending ending = Entry(Main("setup.exe"), {"update"},
                                    Pressing("updateinstaller", "Process"));
        ASSERT_FALSE(ending.killed) << "the update did not end within its bound";
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller", kUpdatesInstalled}));
        EXPECT_EQ(m_server.Downloads(), c.downloads);
        EXPECT_EQ(ReadFile(Main("docs/changes.txt")), "1.2\n1.1\n1.0\n");
        for (const std::string& name : c.present)
            EXPECT_TRUE(fs::exists(Main(name))) << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(fs::exists(Main(name))) << name;
        EXPECT_EQ(StateTime(), k12.time);
    }
}

TEST_F(YUpdateOutcome, TheSameUpdatePackageRunTwiceIsRefusedTheSecondTime)
{
    ASSERT_EQ(Install().status, 0) << Err();
    Build("package", k11,
          "<updateinformation name=\"" + k11.name + "\" time=\"" + k11.time
              + "\">Changes.</updateinformation>");
    Ending ending = Entry(Path("package/program"), {}, Pressing("updateinstaller", "Process"));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller", kUpdatesInstalled}));
    EXPECT_EQ(ReadFile(Main("v11.txt")), "1.1\n");

    const std::set<std::string> before = Sandbox();
    const std::string state = ReadFile(Main("setup.state"));
    ending = Entry(Path("package/program"), {}, Pressing("updateinstaller", "Process"));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 1) << Err();
    EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                               "box This update is already installed."}));
    EXPECT_EQ(Sandbox(), before);
    EXPECT_EQ(ReadFile(Main("setup.state")), state);
}

// An offer without what its row shows is an index that cannot be used: said in a box, status 4,
// nothing downloaded, never an empty window left to the user.
TEST_F(YUpdateOutcome, AnOfferWithoutItsNameOrSizeIsToldAndNothingIsDone)
{
    ASSERT_EQ(Install().status, 0) << Err();
    const std::set<std::string> before = Sandbox();
    struct Case {
        const char* missing;
        std::string offer;
    };
    const Case cases[] = {
        {"size", "<update name=\"" + k11.name + "\" time=\"" + k11.time
                     + "\" filename=\"q11.dat\">New.</update>"},
        {"name", "<update size=\"300\" time=\"" + k11.time + "\" filename=\"q11.dat\">New.</update>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        m_server.SetIndex("<updates>" + c.offer + "</updates>");
        m_server.ClearRequests();
        const Ending ending = Entry(Main("setup.exe"), {"update"},
                                    Pressing("updateinstaller", "Process"));
        ASSERT_FALSE(ending.killed) << "the update manager was left open";
        EXPECT_EQ(ending.status, 4) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{
                             "window updateinstaller",
                             "box Could not find required attribute (" + std::string(c.missing)
                                 + ")."}));
        EXPECT_EQ(m_server.Downloads(), std::vector<std::string>());
        EXPECT_EQ(Sandbox(), before);
    }
}

// "Search for updates" ticked on the success page, and nothing listening at the update address.
TEST_F(YUpdateOutcome, AnInstallationEndsAsSuchWhenItsUpdateSearchCannotReachTheServer)
{
    const std::string refusing = RefusingAddress();
    ASSERT_NE(refusing, "");
    std::string definition = ReadFile(Path("build/install.xml"));
    const size_t at = definition.find(m_server.Address());
    ASSERT_NE(at, std::string::npos);
    definition.replace(at, m_server.Address().size(), refusing);
    m_box.WriteFile("build/install.xml", definition);
    YPackBuild(Y(Path("build/install.xml")), Y(DemoFolder() + "/files"),
               Y(Path("build/setup.dat")));
    YPackWriteMD5(Y(Path("build/setup.dat")));
    YPackWriteSfx(Y(Executable()), Y(Path("build/setup.dat")), Y(Path("build/quillmere-setup")));

    Script script;
    script.act = [clicked = std::make_shared<int64_t>(0)](Driver& driver, YControl& window) {
        auto* wizard = dynamic_cast<YSetupWindow*>(&window);
        auto* page = wizard ? dynamic_cast<YInfoSetupPage*>(wizard->GetCurrentPage()) : nullptr;
        if (page && Utf8(page->GetName()) == "onsuccess" && page->GetUpdateBox()
            && page->GetUpdateBox()->GetCheck() != 1) {
            // Once, and again only when a click has had a moment to take effect.
            const int64_t now = YPlatformMilliseconds();
            if (now - *clicked > 300) {
                *clicked = now;
                YHeadlessFixture::ClickMiddle(*driver.backend,
                                              driver.system->GetBackendWindow(&window),
                                              page->GetUpdateBox());
            }
            return;
        }
        AcceptDefaults(driver, window);
    };
    const Ending ending = Entry(Path("build/quillmere-setup"), {}, std::move(script));
    ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
    EXPECT_EQ(ending.status, 0) << ReadFile(Path("log")) << Err();
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{
                  "window updateinstaller",
                  "box Could not connect to the update server. The computer probably does not "
                  "have internet access. Please check " + std::string(kYMakerWebAddress)
                      + " for potential updates."}))
        << ReadFile(Path("log"));
    EXPECT_TRUE(fs::exists(Main("setup.state")));
    EXPECT_EQ(ReadFile(Main("docs/changes.txt")),
              ReadFile(DemoFolder() + "/files/program/docs/changes.txt"));
}

} // namespace
} // namespace update_outcome
} // namespace e2e
