// The web downloader as the whole program: ysetup beside a downloader definition (or carrying a
// compressed one), every box answered as a person would once it is up, the exit status read.
// Mirrors that fail in every way, a cancel, a good mirror whose installer runs, and a download
// folder into which another user planted files or which another user's link stands for.
#include "platform/YPlatformDirectory.h"
#include "platform/YPlatformRunLock.h"
#include "tests/e2e/YDownloaderFixture.h"
#include "tests/support/YAccessList.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YSmallDisk.h"
#include "tests/support/YTestCertificates.h"
#include "tests/support/YTestClosedPort.h"
#include "tests/support/YTestZlib.h"

#include <functional>
#include <memory>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

namespace e2e {
namespace {

constexpr const char* kNoServer =
    "Could not connect to any download server. Please check your internet connection.";
constexpr const char* kRunInstaller =
    "The software has successfuly been downloaded. Do you want to run the installer now?";

std::string Unverified(int reason)
{
    return std::string("The certificate of localhost could not be verified: ")
           + X509_verify_cert_error_string(reason) + ".";
}

class YWebDownloaderRun : public YDownloaderTest {
protected:
    // A run of program whose boxes are answered by answer (the first button when null); every box
    // that stayed up until it was answered is noted, once, in Answered().
    Ending Download(const std::function<std::string(const std::string&)>& answer = nullptr,
                    Script script = {}, const std::string& program = "media/quill.exe")
    {
        const std::string answers = Path("answers");
        fs::remove(answers);
        auto last = std::make_shared<std::string>();
        script.answer = [answers, answer, last](const std::string& text) {
            if (text != *last)
                std::ofstream(answers, std::ios::app) << text << "\n";
            *last = text;
            return answer ? answer(text) : std::string("Button0");
        };
        return Entry(Path(program), {}, std::move(script));
    }
    std::vector<std::string> Answered() const { return Lines(ReadFile(Path("answers"))); }

    // Waits (20 s at most) until the file holds expected (a shell makes the file before it
    // writes it); what it held last.
    static std::string Await(const std::string& path, const std::string& expected)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const std::string text = ReadFile(path);
            if (text == expected || std::chrono::steady_clock::now() >= limit)
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // An installer that leaves word in the marker file; two parts.
    DownloadFile Installer(const std::string& word) const
    {
        const std::string script = "#!/bin/sh\necho " + word + " > '" + Path("marker") + "'\n";
        return {"setup.exe", "setup", {script.substr(0, 10), script.substr(10)}};
    }
};

} // namespace

// Each failure leaves its box up until it is answered (the progress window does not take it down
// with it) and ends the program with its status: 4 for mirrors that cannot be reached or
// understood (a certificate, a client certificate refused or a redirect out of TLS said as what it
// is) or serve a part that never matches its digest, 1 for a file whose parts match but whose
// whole fails its check, 3 for a damaged definition.
TEST_F(YWebDownloaderRun, EveryFailureStaysUntilAnsweredAndEndsWithItsStatus)
{
    const YTestCertificates& certificates = YTestCertificateSet();
    ASSERT_EQ(certificates.error, "");
    YTestTrustScope trust(certificates.authority);
    Publish("m", {{"notes.txt", "notes", {"some ", "notes\n"}}});
    Publish("bad", {{"notes.txt", "notes", {"some ", "notes\n"}, true}});
    // Its second part served with other bytes than the index's digest of it.
    const DownloadFile notes{"notes.txt", "notes", {"some ", "notes\n"}};
    Publish("badpart", {notes});
    m_box.WriteFile("www" + notes.PartRoute("badpart", 1), "notes?\n");
    std::map<std::string, std::unique_ptr<YUpdateFixtureServer>> secure;
    for (const auto& [name, certificate] :
         {std::pair<std::string, std::string>{"expired", certificates.expired},
          {"self-signed", certificates.selfSigned},
          {"wrong host", certificates.wrongHost},
          {"good", certificates.good}}) {
        secure[name] = std::make_unique<YUpdateFixtureServer>(Path("tls/" + name), certificate,
                                                              certificates.key);
        ASSERT_EQ(secure[name]->Error(), "") << name;
    }
    // One that wants a certificate of its client, which has none.
    secure["client certificate"] = std::make_unique<YUpdateFixtureServer>(
        Path("tls/client"), certificates.good, certificates.key, certificates.authority);
    ASSERT_EQ(secure["client certificate"]->Error(), "");
    // The index moved to plain http, where the tests' server would serve it.
    secure["good"]->SetFault("/m/Quill/INDEX.ZIP",
                             "{\"location\": \"" + Mirror("m") + "/Quill/INDEX.ZIP\"}");
    auto https = [&](const std::string& name) {
        return "https://localhost:" + std::to_string(secure[name]->Port()) + "/m";
    };

    const struct {
        const char* name;
        std::string definition;
        std::string box;
        int status;
    } cases[] = {
        {"a mirror that refuses the connection",
         Definition("http://127.0.0.1:" + std::to_string(TestClosedPort()) + "/m"), kNoServer, 4},
        {"a mirror that answers 404", Definition(Mirror("nothing")), kNoServer, 4},
        {"an expired certificate", Definition(https("expired")),
         Unverified(X509_V_ERR_CERT_HAS_EXPIRED), 4},
        {"a self-signed certificate", Definition(https("self-signed")),
         Unverified(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT), 4},
        {"a certificate of another host", Definition(https("wrong host")),
         Unverified(X509_V_ERR_HOSTNAME_MISMATCH), 4},
        {"https redirected to plain http", Definition(https("good")),
         "A redirect from https to plain http was refused.", 4},
        // In the update manager's words as well.
        {"a client certificate required", Definition(https("client certificate")),
         "The secure connection to localhost failed: tlsv13 alert certificate required.", 4},
        {"a file that never matches its digest", Definition(Mirror("bad")),
         "The downloaded file is damaged. Please try again later.", 1},
        // What the mirror serves cannot be used, as an index that does not parse.
        {"a part that never matches its digest", Definition(Mirror("badpart")),
         "No mirrors are available. Please check your internet connection.", 4},
        {"a definition without its ID",
         "<downloader><Mirror>" + Mirror("m") + "</Mirror></downloader>",
         "Could not find required attribute (ID).", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media(c.definition);
        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
        EXPECT_EQ(ending.status, c.status);
        std::vector<std::string> shown = {kDownloaderWindow, "box " + c.box};
        if (c.status == 3)
            shown.erase(shown.begin());
        EXPECT_EQ(Log(), shown) << Err();
        EXPECT_EQ(Answered(), std::vector<std::string>{c.box});
    }
    // Neither the certificates that failed nor the redirect let anything reach plain http.
    for (const std::string& request : m_server.Requests())
        EXPECT_EQ(request.find("/m/"), std::string::npos) << request;
}

// Cancel, confirmed while a part is under way: the parts before it are kept for the next run, no
// message follows, and the status says the user cancelled.
TEST_F(YWebDownloaderRun, ACancelDuringATransferEndsWithTwo)
{
    Publish("m", {{"notes.txt", "notes", {"first part, ", "second part\n"}}});
    m_server.SetFault("/m/Quill/notes.b.zip", "{\"gate\": \"" + Path("never") + "\"}");
    Media(Definition(Mirror("m")));
    const YUpdateFixtureServer* server = &m_server;
    Script script;
    script.actWhileBusy = true;
    script.act = [server](Driver& driver, YControl& window) {
        if (Utf8(window.GetCaption()) != "Quill downloader")
            return;
        for (const std::string& request : server->Requests())
            if (request.find("notes.b.zip") != std::string::npos)
                driver.Press(window, "cancel", "progress");
    };
    const Ending ending = Download(nullptr, std::move(script));
    ASSERT_FALSE(ending.killed) << "the cancel did not end the downloader";
    EXPECT_EQ(ending.status, 2);
    const std::string confirm = "Are you sure you want to cancel the operation?";
    EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, "box " + confirm})) << Err();
    EXPECT_EQ(Answered(), std::vector<std::string>{confirm});
    EXPECT_EQ(ReadFile(Path("media/quill/notes.txt")), "first part, ");
}

// A good mirror, named by a compressed definition whose root has a name of its own, carried by
// the program itself as ypack makes it: everything is downloaded and the installer runs.
TEST_F(YWebDownloaderRun, AGoodMirrorDownloadsEverythingAndRunsTheInstaller)
{
    Publish("m", {{"docs/notes.txt", "notes", {"some ", "notes\n"}}, Installer("ours")},
            {"docs"});
    m_box.MakeDirectory("media");
    m_box.WriteFile("definition.dat",
                    YTestZlib("<product ID=\"Quill\"><Mirror>" + Mirror("m") + "</Mirror></product>"));
    YPackWriteSfx(Y(Executable()), Y(Path("definition.dat")), Y(Path("media/quill-setup.exe")));
    fs::permissions(Path("media/quill-setup.exe"), fs::perms(0755));

    const Ending ending = Download(nullptr, {}, "media/quill-setup.exe");
    ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Log(),
              (std::vector<std::string>{kDownloaderWindow, std::string("box ") + kRunInstaller}));
    EXPECT_EQ(Answered(), std::vector<std::string>{kRunInstaller});
    EXPECT_EQ(Await(Path("marker"), "ours\n"), "ours\n");
    EXPECT_EQ(ReadFile(Path("media/quill-setup/docs/notes.txt")), "some notes\n");
}

// The download folder on a disk that is full where the run makes its lock, saves its state or
// writes it: told by the folder and what to do, as every full disk is, status 1, and nothing of
// the run left there.
TEST_F(YWebDownloaderRun, AFullDiskIsToldByTheFolderAndWhatToDo)
{
    Publish("m", {{"data.bin", "data", {std::string(20000, 'd')}}});
    Media(Definition(Mirror("m")));
    YSmallDisk disk;
    const std::string roomy = "size=4m,nr_inodes=100,mode=0755";
    if (const std::string why = disk.Mount(Path("media/quill"), roomy); !why.empty())
        GTEST_SKIP() << "a file system cannot be mounted here: " << why;
    // A file of the user's there: it stays, and a disk holding nothing could not be limited.
    m_box.WriteFile("media/quill/mine.txt", "mine\n");
    struct Room {
        const char* what;
        uint64_t files;
        uint64_t pages;
    };
    const Room rooms[] = {
        {"no file for the lock", 0, 100},
        {"no file for the state's temporary", 1, 100},
        {"no page for the state", 100, 0},
    };
    const std::string full = "box The disk that holds \"" + Path("media/quill")
                             + "\" is full. Please free some space on it and try again.";
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.what);
        ASSERT_TRUE(disk.Limit(roomy));
        ASSERT_TRUE(disk.Leave(room.files, room.pages));
        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 1) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, full}));
        EXPECT_EQ(SandboxTree(Path("media/quill")), std::set<std::string>{"mine.txt"});
    }
    ASSERT_TRUE(disk.Limit(roomy));
    const Ending ending = Download();
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(SandboxTree(Path("media/quill")),
              (std::set<std::string>{"data.bin", "downloader.dat", "mine.txt"}));
}

// Another user made the download folder beforehand, or left it open to others, and planted their
// own installer (anyone may write it) and a hard link to a file of the user's at a download's
// name. A folder of theirs or one open to others is refused; in the user's own folder both names
// are replaced. Either way nothing is written through the link and nothing of theirs runs.
TEST_F(YWebDownloaderRun, FilesPlantedInTheFolderAreNeverWrittenThroughOrRun)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another user are planted by root";
    const DownloadFile notes = {"notes.txt", "notes", {std::string(40000, 'a'), "and the rest\n"}};
    Publish("m", {notes, Installer("ours")});
    m_box.WriteFile("outside/victim.txt", "victim bytes");
    const std::string theirs = "#!/bin/sh\necho theirs > '" + Path("marker") + "'\n";
    const std::string folder = Path("media/quill");

    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        std::string box;
        int status;
    } cases[] = {
        {"a folder of another user", 65534, 0755,
         "The folder \"" + folder + "\" belongs to another user; nothing is downloaded into it.", 1},
        {"a folder others may write to", 0, 01777,
         "Others may write to the folder \"" + folder + "\"; nothing is downloaded into it.", 1},
        {"the user's own folder", 0, 0755, kRunInstaller, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media(Definition(Mirror("m")));
        fs::remove(Path("marker"));
        m_box.WriteFile("media/quill/setup.exe", theirs);
        ASSERT_EQ(chown(Path("media/quill/setup.exe").c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(Path("media/quill/setup.exe").c_str(), 0666), 0);
        fs::create_hard_link(Path("outside/victim.txt"), Path("media/quill/notes.txt"));
        ASSERT_EQ(chown(folder.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        const std::string outside = YChecksumListing(Path("outside"));

        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
        EXPECT_EQ(ending.status, c.status);
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, "box " + c.box})) << Err();
        EXPECT_EQ(Answered(), std::vector<std::string>{c.box});
        EXPECT_EQ(YChecksumListing(Path("outside")), outside);
        struct stat installer {};
        ASSERT_EQ(stat(Path("media/quill/setup.exe").c_str(), &installer), 0);
        if (c.status == 0) {
            EXPECT_EQ(Await(Path("marker"), "ours\n"), "ours\n");
            EXPECT_EQ(installer.st_uid, 0u);
            EXPECT_EQ(installer.st_nlink, 1u);
            EXPECT_TRUE(ReadFile(Path("media/quill/notes.txt")) == notes.Contents());
        } else {
            // Nothing ran: no question was asked, and the installer is run only after it.
            EXPECT_EQ(installer.st_uid, 65534u);
            EXPECT_EQ(ReadFile(Path("media/quill/setup.exe")), theirs);
            EXPECT_TRUE(m_server.Requests().empty());
        }
        EXPECT_EQ(fs::hard_link_count(Path("outside/victim.txt")), c.status == 0 ? 1u : 2u);
    }
}

// The download folder planted as a link of another user's to a folder elsewhere: refused with the
// link's name before anything is written there or fetched.
TEST_F(YWebDownloaderRun, ADownloadFolderLinkOfAnotherUserIsRefused)
{
    Publish("m", {Installer("ours")});
    Media(Definition(Mirror("m")));
    m_box.WriteFile("elsewhere/kept.txt", "kept");
    if (!m_box.MakeForeignLink(Path("elsewhere"), "media/quill"))
        GTEST_SKIP() << "a link of another user is planted by root";
    const std::string before = YChecksumListing(Path("elsewhere"));

    const Ending ending = Download();
    ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
    EXPECT_EQ(ending.status, 1);
    const std::string box = "Could not create path \"" + Path("media/quill")
                            + "\". A link is in the way, and it is not followed.";
    EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, "box " + box})) << Err();
    EXPECT_EQ(Answered(), std::vector<std::string>{box});
    EXPECT_EQ(YChecksumListing(Path("elsewhere")), before);
    // Nothing was fetched, so nothing could be run.
    EXPECT_TRUE(m_server.Requests().empty());
}

// The download folder as a link whose way leads through a level another user could change: their
// link further down the chain, their link deeper in a link's target, their folder that a link
// passes through, or root's that they may write into. Each is refused as a link in the way before anything is fetched or written,
// wherever the user pointed it meanwhile. A chain of the user's own links, relative ones
// included, is followed to its end.
TEST_F(YWebDownloaderRun, ADownloadFolderReachedThroughALevelOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links and folders of another user are planted by root";
    Publish("m", {Installer("ours")});
    const std::string refused = "Could not create path \"" + Path("media/quill")
                                + "\". A link is in the way, and it is not followed.";
    const auto link = [this](const std::string& target, const std::string& name) {
        fs::create_symlink(target, Path(name));
    };
    const auto foreignLink = [this](const std::string& target, const std::string& name) {
        ASSERT_TRUE(m_box.MakeForeignLink(target, name));
    };
    const struct {
        const char* name;
        std::function<void()> plant;
        std::string kept;  // the folder the chain ends at
        std::string box;
    } cases[] = {
        {"root's link to another user's link to root's folder",
         [&] {
             foreignLink(Path("chain/target"), "chain/theirs");
             link(Path("chain/theirs"), "media/quill");
         },
         "chain/target", refused},
        {"another user's link deeper in a link's target",
         [&] {
             m_box.MakeDirectory("chain/real/target");
             foreignLink(Path("chain/real"), "chain/theirs");
             link(Path("chain/theirs/target"), "media/quill");
         },
         "chain/real/target", refused},
        {"another user's folder a link passes through",
         [&] {
             m_box.MakeDirectory("chain/owned/target");
             ASSERT_EQ(chown(Path("chain/owned").c_str(), 65534, 65534), 0);
             link(Path("chain/owned/target"), "media/quill");
         },
         "chain/owned/target", refused},
        // Passed through by a link, a folder of root's is judged as the product's places judge
        // it: others may not write into it, by its mode or an access list.
        {"root's folder open to all that a link passes through",
         [&] {
             m_box.MakeDirectory("chain/open/target");
             ASSERT_EQ(chmod(Path("chain/open").c_str(), 0777), 0);
             link(Path("chain/open/target"), "media/quill");
         },
         "chain/open/target", refused},
        {"root's folder another user may write by its access list that a link passes through",
         [&] {
             m_box.MakeDirectory("chain/listed/target");
             ASSERT_TRUE(YGrantWriteByList(Path("chain/listed"), 65534));
             link(Path("chain/listed/target"), "media/quill");
         },
         "chain/listed/target", refused},
        {"a chain of root's own links, relative ones included",
         [&] {
             link("target", "chain/first");
             link("../chain/first", "media/quill");
         },
         "chain/target", kRunInstaller},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media(Definition(Mirror("m")));
        std::error_code ignored;
        fs::remove_all(Path("chain"), ignored);
        m_box.MakeDirectory("chain/target");
        m_box.WriteFile("chain/target/kept.txt", "kept");
        c.plant();
        // Where it leads is closed to others whatever the umask.
        ASSERT_EQ(chmod(Path(c.kept).c_str(), 0755), 0);
        const std::string before = YChecksumListing(Path("chain"));
        m_server.ClearRequests();
        fs::remove(Path("marker"));

        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, "box " + c.box})) << Err();
        EXPECT_EQ(Answered(), std::vector<std::string>{c.box});
        if (c.box == refused) {
            EXPECT_EQ(ending.status, 1);
            EXPECT_EQ(YChecksumListing(Path("chain")), before);
            EXPECT_TRUE(m_server.Requests().empty());
        } else {
            EXPECT_EQ(ending.status, 0);
            EXPECT_EQ(Await(Path("marker"), "ours\n"), "ours\n");
            EXPECT_TRUE(fs::is_regular_file(Path(c.kept + "/setup.exe")));
        }
    }
}

// A "downloader.dat" someone else could have written (another user's, or one open to others or
// to its group) is not the user's progress: it is not read, nothing is said about it, and the run
// fetches the mirror's index as a first one does and saves the state as its own. The user's own
// state, planted alike, is resumed from: what it names is fetched and run.
TEST_F(YWebDownloaderRun, AStateFileOthersCouldHaveWrittenIsNotResumedFrom)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another user are planted by root";
    Publish("m", {Installer("ours")});
    // What the planted state names, served by the mirror as well.
    const std::string planted = "#!/bin/sh\necho planted > '" + Path("marker") + "'\n";
    const std::vector<std::string> parts = {planted.substr(0, 10), planted.substr(10)};
    m_box.WriteFile("www/m/Quill/planted.a.zip", parts[0]);
    m_box.WriteFile("www/m/Quill/planted.b.zip", parts[1]);
    const std::string state =
        "<download Size=\"" + std::to_string(planted.size()) + "\"><File ID=\"planted\" md5=\""
        + DownloadMD5(planted) + "\">setup.exe<Part md5=\"" + DownloadMD5(parts[0])
        + "\">a</Part><Part md5=\"" + DownloadMD5(parts[1]) + "\">b</Part></File></download>";
    const std::string path = Path("media/quill/downloader.dat");

    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool resumed;
    } cases[] = {
        {"another user's", 65534, 0644, false},
        {"open to others", 0, 0666, false},
        {"open to its group", 0, 0664, false},
        {"the user's own", 0, 0644, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media(Definition(Mirror("m")));
        m_box.MakeDirectory("media/quill");
        ASSERT_EQ(chmod(Path("media/quill").c_str(), 0755), 0);
        m_box.WriteFile("media/quill/downloader.dat", state);
        ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        m_server.ClearRequests();
        fs::remove(Path("marker"));

        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(Log(),
                  (std::vector<std::string>{kDownloaderWindow, std::string("box ") + kRunInstaller}))
            << Err();
        EXPECT_EQ(Answered(), std::vector<std::string>{kRunInstaller});
        const std::vector<std::string> requests = m_server.Requests();
        ASSERT_FALSE(requests.empty());
        bool plantedAsked = false;
        for (const std::string& request : requests)
            plantedAsked = plantedAsked || request.find("/planted.") != std::string::npos;
        EXPECT_EQ(plantedAsked, c.resumed);
        EXPECT_EQ(requests.front().find("/m/Quill/INDEX.ZIP") != std::string::npos, !c.resumed)
            << requests.front();
        const std::string word = c.resumed ? "planted\n" : "ours\n";
        EXPECT_EQ(Await(Path("marker"), word), word);
        // Saved anew as the user's own, closed to others.
        struct stat saved {};
        ASSERT_EQ(lstat(path.c_str(), &saved), 0);
        EXPECT_EQ(saved.st_uid, 0u);
        EXPECT_EQ(saved.st_mode & 022, 0u);
        EXPECT_NE(ReadFile(path), state);
    }
}

} // namespace e2e

namespace e2e {

// What a mirror serves decides only what is downloaded, never the downloader's own files or
// progress: an index naming the state, the runs' lock or its guard is refused ("Invalid file
// contents.", status 4) before anything is written there; progress an index claims
// (a file finished, parts confirmed) is not taken, so a stale file of the user's at that name is
// downloaded again; and the state another download left in the folder (a downloader of the same
// name) is not resumed: this download's index is fetched and its installer run.
TEST_F(YWebDownloaderRun, OnlyThisDownloadsOwnRunsDecideItsStateAndProgress)
{
    for (const char* name : {"downloader.dat", ".downloader.lock", ".downloader.lock.clearing"}) {
        SCOPED_TRACE(name);
        Publish("m", {{name, "own", {"served ", "bytes\n"}}, Installer("ours")});
        Media(Definition(Mirror("m")));
        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 4) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, "box Invalid file contents."}));
        EXPECT_FALSE(fs::exists(Path(std::string("media/quill/") + name)));
    }

    {
        SCOPED_TRACE("progress in the index");
        const DownloadFile notes{"notes.txt", "notes", {"new ", "notes\n"}};
        Publish("m", {notes, Installer("ours")});
        std::string index = ReadFile(Path("www/m/Quill/INDEX.ZIP"));
        index.replace(index.find("<File ID=\"notes\""), 16,
                      "<File Finished=\"1\" NextPartIndex=\"2\" NextPartSize=\"10\" ID=\"notes\"");
        index.replace(index.find("<download "), 10, "<download Downloaded=\"10\" ");
        m_box.WriteFile("www/m/Quill/INDEX.ZIP", index);
        Media(Definition(Mirror("m")));
        m_box.WriteFile("media/quill/notes.txt", "old notes\n");
        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(ReadFile(Path("media/quill/notes.txt")), notes.Contents());
    }

    SCOPED_TRACE("another download's state");
    Publish("m", {Installer("ours")});
    const std::string theirs = "#!/bin/sh\necho theirs > '" + Path("marker") + "'\n";
    m_box.WriteFile("www/o/Other/INDEX.ZIP",
                    "<download Size=\"" + std::to_string(theirs.size()) + "\"><File ID=\"setup\" md5=\""
                        + DownloadMD5(theirs) + "\">setup.exe<Part md5=\"" + DownloadMD5(theirs)
                        + "\">a</Part></File></download>");
    m_box.WriteFile("www/o/Other/setup.a.zip", theirs);
    Media("<downloader ID=\"Other\"><Mirror>" + Mirror("o") + "</Mirror></downloader>");
    ASSERT_EQ(Download().status, 0) << Err();
    ASSERT_EQ(Await(Path("marker"), "theirs\n"), "theirs\n");
    fs::remove(Path("marker"));
    m_box.WriteFile("media/setup.dat", Definition(Mirror("m")));
    const Ending ending = Download();
    ASSERT_FALSE(ending.killed) << ReadFile(Path("log"));
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Await(Path("marker"), "ours\n"), "ours\n");
}

} // namespace e2e

namespace e2e {

// The downloader's own files are judged by the names the walk into the download folder makes of
// an index's name ('\' as '/', "." and empty levels dropped), for files, folders and names below
// them: each such spelling is refused as the bare name is ("Invalid file contents.", status 4)
// before anything else is fetched, and a live run's lock and everything else in the folder stay
// as they were. Names that only look alike are downloaded.
TEST_F(YWebDownloaderRun, EverySpellingOfItsOwnFilesIsRefusedAsTheBareName)
{
    const DownloadFile notes{"notes.txt", "notes", {"some ", "notes\n"}};
    const struct {
        std::string name;
        bool folder;
    } cases[] = {
        {"downloader.dat", false},
        {"./downloader.dat", false},
        {".\\downloader.dat", false},
        {".//downloader.dat", false},
        {"././downloader.dat", false},
        {"./.downloader.lock", false},
        {"./.downloader.lock.clearing", false},
        {"downloader.dat\\sub", false},
        {"downloader.dat/sub", false},
        {".downloader.lock\\x", false},
        {".\\.downloader.lock.clearing/x", false},
        {"docs/../downloader.dat", false},
        {"./.downloader.lock.clearing", true},
        {"downloader.dat", true},
        {".downloader.lock", true},
        {"./downloader.dat/", true},
        {".downloader.lock.clearing/", true},
        {".\\.downloader.lock\\inside", true},
        {"././/downloader.dat/sub", true},
        {"docs/../.downloader.lock", true},
    };
    const std::string folder = Path("media/quill");
    const std::string lock = folder + "/.downloader.lock";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder ? "folder " : "file ") + c.name);
        if (c.folder)
            Publish("m", {notes}, {c.name});
        else
            Publish("m", {{c.name, "own", {"served ", "bytes\n"}}, notes});
        Media(Definition(Mirror("m")));
        m_box.MakeDirectory("media/quill");
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        // Another run of the download under way holds the runs' lock.
        YPlatformDirectory directory;
        ASSERT_EQ(directory.Open(folder), 0);
        YPlatformRunLock live;
        ASSERT_EQ(live.Take(directory, ".downloader.lock"), 0);
        ASSERT_EQ(live.Share(), 0);
        struct stat held {};
        ASSERT_EQ(lstat(lock.c_str(), &held), 0);
        const std::string before = YChecksumListing(folder);
        m_server.ClearRequests();

        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
        EXPECT_EQ(ending.status, 4) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, "box Invalid file contents."}))
            << Err();
        EXPECT_EQ(Answered(), std::vector<std::string>{"Invalid file contents."});
        EXPECT_EQ(YChecksumListing(folder), before);
        struct stat after {};
        ASSERT_EQ(lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, held.st_ino);
        for (const std::string& request : m_server.Requests())
            EXPECT_NE(request.find("/m/Quill/INDEX.ZIP"), std::string::npos) << request;
    }

    SCOPED_TRACE("names that look alike");
    const std::vector<DownloadFile> alike = {
        {"docs/downloader.dat", "inner", {"inner ", "state\n"}},
        {"Downloader.dat", "capital", {"capital\n"}},
        {"downloader.dat.txt", "longer", {"longer\n"}},
        {"./.downloader.locks", "locks", {"locks\n"}},
    };
    Publish("m", alike, {"docs", "./sub/.downloader.lock.clearing"});
    Media(Definition(Mirror("m")));
    const Ending ending = Download();
    ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
    EXPECT_EQ(ending.status, 0) << Err();
    EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow,
                                               "box The software has successfuly been downloaded."}))
        << Err();
    for (const DownloadFile& file : alike)
        EXPECT_EQ(ReadFile(folder + "/" + file.name), file.Contents()) << file.name;
    EXPECT_TRUE(fs::is_directory(folder + "/sub/.downloader.lock.clearing"));
    EXPECT_TRUE(fs::is_regular_file(folder + "/downloader.dat"));
    EXPECT_FALSE(fs::exists(lock));
}

} // namespace e2e

namespace e2e {

// The example of the docs (examples/downloader): its definition, made a program by ypack as the
// docs make it, downloads the files its mirror's index lists, each whole as the demo's own; run
// again it finds nothing left to fetch.
TEST_F(YWebDownloaderRun, TheDocsExampleDownloadsFromItsMirror)
{
    const std::string example = Y_TEST_SOURCE_DIR "/examples/downloader";
    fs::copy(example + "/mirror", Path("www/example"), fs::copy_options::recursive);
    std::string definition = ReadFile(example + "/quillmere.xml");
    const std::string docsMirror = "http://127.0.0.1:8080";
    ASSERT_NE(definition.find(docsMirror), std::string::npos) << definition;
    definition.replace(definition.find(docsMirror), docsMirror.size(), Mirror("example"));
    m_box.WriteFile("quillmere.xml", definition);
    m_box.MakeDirectory("media");
    YPackWriteSfx(Y(Executable()), Y(Path("quillmere.xml")), Y(Path("media/quillmere")));
    fs::permissions(Path("media/quillmere"), fs::perms(0755));

    const std::string downloaded = "The software has successfuly been downloaded.";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        m_server.ClearRequests();
        const Ending ending = Download(nullptr, {}, "media/quillmere");
        ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window (Quillmere downloader)",
                                                   "box " + downloaded}))
            << Err();
        EXPECT_EQ(Answered(), std::vector<std::string>{downloaded});
        const std::string folder = Path("media/quillmere.download");
        for (const auto& [name, original] :
             {std::pair<std::string, std::string>{"licence.txt", "licence.txt"},
              {"docs/manual.txt", "program/docs/manual.txt"},
              {"docs/changes.txt", "program/docs/changes.txt"}})
            EXPECT_TRUE(ReadFile(folder + "/" + name) == ReadFile(DemoFolder() + "/files/" + original))
                << name;
        EXPECT_TRUE(fs::is_regular_file(folder + "/downloader.dat"));
        // Three files in six parts and the index the first time, nothing the second.
        EXPECT_EQ(m_server.Requests().size(), run == 1 ? 7u : 0u);
    }
}

} // namespace e2e

namespace e2e {

// The installer is judged by the name the file system gets: at the top of the download folder,
// however the index spells it, it is offered and run; one in a folder below is not the
// installer; a name through ".." never gets as far as the offer.
TEST_F(YWebDownloaderRun, TheInstallerIsJudgedByTheNameTheFileSystemGets)
{
    const std::string downloaded = "The software has successfuly been downloaded.";
    const struct {
        std::string name;
        std::string box;
        int status;
    } cases[] = {
        {"./setup.exe", kRunInstaller, 0},
        {".\\setup.exe", kRunInstaller, 0},
        {"././/setup.exe", kRunInstaller, 0},
        {"sub/setup.exe", downloaded, 0},
        {"sub\\setup.exe", downloaded, 0},
        {"sub/../setup.exe", "Invalid file contents.", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadFile installer = Installer("ours");
        installer.name = c.name;
        Publish("m", {installer}, {"sub"});
        Media(Definition(Mirror("m")));
        fs::remove(Path("marker"));

        const Ending ending = Download();
        ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
        EXPECT_EQ(ending.status, c.status) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{kDownloaderWindow, "box " + c.box})) << Err();
        if (c.box == kRunInstaller) {
            EXPECT_EQ(Await(Path("marker"), "ours\n"), "ours\n");
            EXPECT_TRUE(fs::is_regular_file(Path("media/quill/setup.exe")));
        } else {
            // Nothing was asked, so nothing ran.
            EXPECT_FALSE(fs::exists(Path("marker")));
        }
        if (c.box == downloaded) {
            EXPECT_TRUE(ReadFile(Path("media/quill/sub/setup.exe")) == installer.Contents());
        }
    }
}

} // namespace e2e
