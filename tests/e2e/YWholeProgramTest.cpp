// The whole program over the demo product: installed with every default, its payload's digest,
// "setup.dat" beside the program (damaged or not), an update from the server, an update package,
// the self-replacement, the web downloader, the uninstallation, and a start without any display.
// Window-free modes run the built ysetup; modes with windows run its entry function in a child
// process on the headless backend.
#include "app/YRegistryKey.h"
#include "editors/YCPUFeatures.h"
#include "io/hash/YMD5Stream.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "setupui/YLicenceSetupPage.h"
#include "setupui/YSetupWindow.h"
#include "styles/YBaseStyle.h"
#include "tests/e2e/YWholeProgramFixture.h"
#include "ui/YStyle.h"

#include <algorithm>
#include <functional>
#include <set>

namespace e2e {

namespace {

constexpr const char* kCorrupt = "The installer is corrupt, please download it again.";
constexpr const char* kDamaged =
    "We are very sorry, but the installer is corrupt. It is strongly recommended to download it "
    "again.\\n\\nDo you want to try to install the software anyway?";

std::set<std::string> Tree(const std::string& folder)
{
    std::set<std::string> names;
    if (!fs::exists(folder))
        return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : ""));
    return names;
}

std::string Attribute(const std::string& xml, const std::string& name)
{
    const std::string marker = " " + name + "=\"";
    const size_t at = xml.find(marker);
    if (at == std::string::npos)
        return "(none)";
    const size_t start = at + marker.size();
    return xml.substr(start, xml.find('"', start) - start);
}

class YWholeProgram : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
    }
    std::string Registry() const { return Root("var/lib/ysetup/registry"); }
    bool EntryExists() const
    {
        for (const std::string& name : Tree(Registry()))
            if (name.find("QuillmereNotes") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(YWholeProgram, InstallWithEveryDefault)
{
    // What the program's first window finds of its style: the generated one, built in.
    Script script;
    script.act = &AcceptDefaults;
    script.onFirstWindow = [](Driver& driver) {
        YStyle* style = YGetWindows()->GetDefaultStyle();
        YStyleDescription description;
        style->GetDescription(description);
        driver.Note("style " + Utf8(description.name));
        int tiny = 0;
        if (auto* base = dynamic_cast<YBaseStyle*>(style)) {
            for (int i = 0; i < YBaseStyle::kBitmaps; ++i)
                if (YBitmap* bitmap = base->GetStdBitmap(i, nullptr, 0);
                    !bitmap || bitmap->GetWidth() * bitmap->GetHeight() <= 1)
                    ++tiny;
            for (int i = 0; i < YBaseStyle::kIcons; ++i)
                if (YBitmap* icon = base->GetStdIcon(i, nullptr, 0);
                    !icon || icon->GetWidth() * icon->GetHeight() <= 1)
                    ++tiny;
        } else {
            tiny = -1;
        }
        driver.Note("tiny bitmaps " + std::to_string(tiny));
        // The start-up probed the processor (every x86-64 processor has SSE2).
        driver.Note("sse2 " + std::to_string(YProcessorFeatures.sse2));
    };
    m_server.SetIndex("<updates/>");
    const Ending ending = Entry(Path("build/quillmere-setup"), {}, std::move(script));
    ASSERT_FALSE(ending.killed) << "the wizard did not end within its bound";
    EXPECT_EQ(ending.status, 0);
    // The update search at the end is offered unticked: accepting every default skips it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"window YSetupWindow", "style YTexturedStyle",
                                               "tiny bitmaps 0", "sse2 1"}));

    // The files, byte for byte; the plug-in copy renamed by its extension rule.
    const std::string files = DemoFolder() + "/files/";
    const std::string shared = Root("var/lib/Quillmere Notes");
    const std::pair<std::string, std::string> installed[] = {
        {Main("quillmere.sh"), "program/quillmere.sh"},
        {Main("quillmere.png"), "program/quillmere.png"},
        {Main("docs/manual.txt"), "program/docs/manual.txt"},
        {Main("docs/changes.txt"), "program/docs/changes.txt"},
        {shared + "/Plugins/quillmere.plugin", "program/quillmere.sh"},
        {shared + "/Plugins/docs/manual.txt", "program/docs/manual.txt"},
        {shared + "/Presets/quillmere.presets.xml", "presets/quillmere.presets.xml"},
    };
    for (const auto& [path, source] : installed)
        EXPECT_TRUE(fs::exists(path) && ReadFile(path) == ReadFile(files + source)) << path;
    EXPECT_EQ(Tree(Main()).count("licence.txt"), 0u) << "the licence stays in the payload";

    // The installed copy: the program without its payload, executable.
    EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()));
    EXPECT_NE(fs::status(Main("setup.exe")).permissions() & fs::perms::owner_exec, fs::perms::none);

    // The uninstall entry names the installed copy.
    ASSERT_TRUE(EntryExists());
    YRegistryKey key;
    key.Open(Y_HKEY_LOCAL_MACHINE, kYUninstallListPath);
    key.Open(key.GetHandle(), "QuillmereNotes");
    std::string uninstall = Main("setup.exe");
    std::replace(uninstall.begin(), uninstall.end(), '/', '\\');
    EXPECT_EQ(Utf8(key.GetString("UninstallString")), uninstall);
    EXPECT_EQ(Utf8(key.GetString("DisplayName")), "Quillmere Notes");

    // The menu folder: desktop entries that pass the validator: the program, the manual, the web
    // link, the uninstaller.
    const std::string menu = Root("usr/share/applications/Quillmere Notes");
    EXPECT_EQ(Tree(menu), (std::set<std::string>{"Quillmere Notes.desktop", "Manual.desktop",
                                                 "Quillmere on the web.desktop",
                                                 "Uninstall Quillmere Notes.desktop"}));
    for (const char* entry : {"Quillmere Notes.desktop", "Manual.desktop",
                              "Quillmere on the web.desktop", "Uninstall Quillmere Notes.desktop"}) {
        const ProgramRun check = RunExecutable("/usr/bin/desktop-file-validate", {menu + "/" + entry},
                                               Path(), Path("validate"), {}, 30);
        EXPECT_EQ(check.ending.status, 0) << entry << "\n" << check.out << check.err;
    }
    EXPECT_NE(ReadFile(menu + "/Uninstall Quillmere Notes.desktop").find("setup.exe\" uninstall"),
              std::string::npos);
    const std::string link = ReadFile(menu + "/Quillmere on the web.desktop");
    EXPECT_NE(link.find("\nType=Link\n"), std::string::npos) << link;
    EXPECT_NE(link.find("\nURL=http://quillmere.example/notes\n"), std::string::npos) << link;

    // The state file: the definition with the choices and the run-time attributes.
    const std::string state = ReadFile(Main("setup.state"));
    EXPECT_EQ(Attribute(state, "mainpath"), Main());
    EXPECT_EQ(Attribute(state, "adminrights"), "1");
    EXPECT_EQ(Attribute(state, "updateaddress"), m_server.Address());
    EXPECT_NE(state.find("currentpath=\"" + shared + "/Plugins\""), std::string::npos);
}

TEST_F(YWholeProgram, Md5ModeWritesTheSameDigestAsYpackAndMd5sum)
{
    // In a folder of its own, which the mode does not leave: the digest is written beside the file.
    m_box.MakeDirectory("alone");
    fs::copy_file(Path("build/setup.dat"), Path("alone/setup.dat"));
    fs::current_path(Path("alone"));
    Script script;
    script.act = [](Driver& driver, YControl& window) {
        if (Utf8(window.GetName()) == "EditDialog")
            driver.Press(window, "Ok", "digest");
    };
    const Ending ending = Entry(Executable(), {"MD5", "setup.dat"}, std::move(script));
    ASSERT_FALSE(ending.killed) << "the md5 mode did not end within its bound";
    EXPECT_EQ(ending.status, 0) << Err();

    const std::string digest = ReadFile(Path("alone/setup.dat.md5"));
    EXPECT_EQ(digest, ReadFile(Path("build/setup.dat.md5"))) << "ypack md5's";
    const ProgramRun sum = RunExecutable("/usr/bin/md5sum", {"setup.dat"}, Path("alone"), Path("sum"), {}, 30);
    std::string expected = sum.out.substr(0, 32);
    std::transform(expected.begin(), expected.end(), expected.begin(), ::toupper);
    EXPECT_EQ(digest, expected + "\n");
    EXPECT_EQ(Out(), "Generate MD5\nsetup.dat\nProcessing...\nResulting hash: " + expected + "\n");
    EXPECT_EQ(Log(), (std::vector<std::string>{"window (Generating MD5...)", "window EditDialog"}));
    EXPECT_EQ(Tree(Path("alone")), (std::set<std::string>{"setup.dat", "setup.dat.md5"}));
}

TEST_F(YWholeProgram, ADamagedSetupDataIsRefusedWhenTheQuestionIsAnsweredNo)
{
    // The program without a payload, beside "setup.dat" and a digest that does not match it.
    m_box.MakeDirectory("media");
    fs::copy_file(Executable(), Path("media/ysetup"));
    fs::copy_file(Path("build/setup.dat"), Path("media/setup.dat"));
    m_box.WriteFile("media/setup.dat.md5", "0123456789ABCDEF0123456789ABCDEF");
    Script script;
    script.act = &AcceptDefaults;
    script.answer = [](const std::string&) { return std::string("Button1"); };
    const Ending ending = Entry(Path("media/ysetup"), {}, std::move(script));
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 255);
    // The check's progress, the question, and no wizard.
    EXPECT_EQ(Log(), (std::vector<std::string>{"window (Checking installer integrity...)",
                                               std::string("box ") + kDamaged}));
    EXPECT_FALSE(fs::exists(Main()));
}

TEST_F(YWholeProgram, SetupDataBesideTheProgramInstallsWithAMatchingDigestOrAfterAYes)
{
    struct Case {
        const char* name;
        std::string digest;  // of "setup.dat.md5"
        std::vector<std::string> log;
    };
    const std::string matching = ReadFile(Path("build/setup.dat.md5"));
    const Case cases[] = {
        {"the digest matches", matching,
         {"window (Checking installer integrity...)", "window YSetupWindow"}},
        {"a damaged one, installed anyway", "0123456789ABCDEF0123456789ABCDEF\n",
         {"window (Checking installer integrity...)", std::string("box ") + kDamaged,
          "window YSetupWindow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Path("root"));
        m_box.MakeDirectory("root");
        fs::remove_all(Path("media"));
        m_box.MakeDirectory("media");
        fs::copy_file(Executable(), Path("media/ysetup"));
        fs::copy_file(Path("build/setup.dat"), Path("media/setup.dat"));
        m_box.WriteFile("media/setup.dat.md5", c.digest);
        m_server.SetIndex("<updates/>");
        Script script;
        script.act = &AcceptDefaults;
        const Ending ending = Entry(Path("media/ysetup"), {}, std::move(script));
        ASSERT_FALSE(ending.killed) << "the installer did not end within its bound";
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(Log(), c.log);
        EXPECT_TRUE(ReadFile(Main("docs/manual.txt")) ==
                    ReadFile(DemoFolder() + "/files/program/docs/manual.txt"));
        EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()));
        EXPECT_EQ(Attribute(ReadFile(Main("setup.state")), "mainpath"), Main());
    }
}

TEST_F(YWholeProgram, ADamagedPayloadIsACorruptInstallerWhicheverReaderMeetsIt)
{
    // Every entry's stored bytes, in payload order: the banner and the licence the wizard reads
    // when it opens, then the product's files it installs, of which the first stands for all.
    std::vector<std::pair<int64_t, std::string>> entries;
    int64_t entriesEnd = 0;
    {
        YLargeResourceLibrary library;
        library.GetFileStream().Open(Y(Path("build/setup.dat")), Y_FILE_READ);
        library.Open(&library.GetFileStream());
        std::function<void(YXMLItem&)> collect = [&](YXMLItem& item) {
            for (YXMLItem* child : item.GetChildren()) {
                if (child->HasAttribute("filestart"))
                    entries.push_back({child->GetAttribute("filestart", "").ToInt64(10),
                                       Utf8(child->GetName()) + " " + Utf8(child->GetAttribute("name", ""))});
                collect(*child);
            }
        };
        collect(library);
        entriesEnd = library.GetEntriesEnd();
    }
    std::sort(entries.begin(), entries.end());
    ASSERT_EQ(entries.size(), 7u);
    ASSERT_EQ(entries[0].second, "topimage banner.tga");
    ASSERT_EQ(entries[1].second, "licence licence.txt");
    const int64_t payloadStart = int64_t(fs::file_size(Path("build/quillmere-setup"))) - 16 -
                                 int64_t(fs::file_size(Path("build/setup.dat")));
    const std::string installer = ReadFile(Path("build/quillmere-setup"));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(entries[i].second);
        const int64_t start = entries[i].first;
        const int64_t end = i + 1 < entries.size() ? entries[i + 1].first : entriesEnd;
        // 40 bytes changed in the middle (the whole entry but its first bytes when smaller).
        const int64_t from = std::max(start + 4, (start + end) / 2 - 20);
        std::string damaged = installer;
        for (int64_t at = from; at < std::min(from + 40, end); ++at)
            damaged[size_t(payloadStart + at)] ^= 0x5A;
        m_box.WriteFile("build/damaged-setup", damaged);
        fs::permissions(Path("build/damaged-setup"), fs::perms(0755));
        fs::remove_all(Root(""));
        m_box.MakeDirectory("root");

        Script script;
        script.act = &AcceptDefaults;
        const Ending ending = Entry(Path("build/damaged-setup"), {}, std::move(script));
        ASSERT_FALSE(ending.killed) << "the installer did not end within its bound";
        EXPECT_EQ(ending.status, 3);
        const std::vector<std::string> log = Log();
        ASSERT_FALSE(log.empty());
        // The reader's own words come after the installer's.
        EXPECT_EQ(log.back().rfind(std::string("box ") + kCorrupt + "\\n", 0), 0u) << log.back();
    }
}

TEST_F(YWholeProgram, AnUpdatePackageInstallsIntoTheInstalledProduct)
{
    ASSERT_EQ(Install().status, 0);
    // The installed copy is older than the package's program, which replaces it.
    m_box.WriteFile("root/opt/Quillmere Notes/setup.exe", "the old copy");
    m_box.WriteFile("package/install.xml",
                    "<install name=\"Quillmere Notes\" installationname=\"QuillmereNotes\">"
                    "<updateinformation name=\"Quillmere Extras\" package=\"1\" "
                    "time=\"2027-03-01 08:00:00\">A page of tips.</updateinformation>"
                    "<files name=\"Notebook\" path=\"program\">"
                    "<dir name=\"docs\" op=\"update\"><file name=\"tips.txt\" op=\"create\"/></dir>"
                    "</files></install>");
    m_box.WriteFile("package/files/program/docs/tips.txt", "Write first, sort later.\n");
    Pack("package", "extras.dat", "quillmere-extras");

    Script script;
    script.act = [](Driver& driver, YControl& window) {
        if (Utf8(window.GetName()) == "updateinstaller")
            driver.Press(window, "Process", "package");
    };
    const Ending ending = Entry(Path("package/quillmere-extras"), {}, std::move(script));
    ASSERT_FALSE(ending.killed) << "the package installer did not end within its bound";
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                               "box Updates has been successfuly installed."}));
    EXPECT_EQ(ReadFile(Main("docs/tips.txt")), "Write first, sort later.\n");
    EXPECT_TRUE(ReadFile(Main("docs/manual.txt")) ==
                ReadFile(DemoFolder() + "/files/program/docs/manual.txt"))
        << "the rest of the product stays";
    EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()))
        << "the installed copy is now the package's program";
    EXPECT_FALSE(fs::exists(Path("package/docs"))) << "nothing lands beside the package";
}

TEST_F(YWholeProgram, UpdateSetupCopiesTheRunningProgramOverTheInstalledCopy)
{
    ASSERT_EQ(Install().status, 0);
    m_box.WriteFile("root/opt/Quillmere Notes/setup.exe", "the old copy");
    struct Case {
        const char* name;
        std::string program;  // in the product's folder
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"by its argument", "ysetup-new", {"updatesetup"}},
        {"by its file title", "updatesetup.exe", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_box.WriteFile("root/opt/Quillmere Notes/setup.exe", "the old copy");
        fs::copy_file(Executable(), Main(c.program), fs::copy_options::overwrite_existing);
        fs::permissions(Main(c.program), fs::perms(0755));
        const ProgramRun run = RunExecutable(Main(c.program), c.arguments, Path(), Path("replace"),
                                             {{"Y_WINDOW_BACKEND", "headless"}}, 60);
        ASSERT_FALSE(run.ending.killed);
        EXPECT_EQ(run.ending.status, 0) << run.err;
        EXPECT_TRUE(ReadFile(Main("setup.exe")) == ReadFile(Executable()));
        EXPECT_NE(fs::status(Main("setup.exe")).permissions() & fs::perms::owner_exec,
                  fs::perms::none);
        EXPECT_TRUE(fs::exists(Main("setup.state"))) << "still the installed product";
    }
}

TEST_F(YWholeProgram, TheWebDownloaderFetchesTheFilesItsDefinitionNames)
{
    // One mirror with the index and two parts of one file, each with its digest.
    const std::string first(40000, 'a'), second = "and the rest\n";
    auto md5 = [](const std::string& bytes) {
        return Utf8(YGetMD5Hex(bytes.data(), int(bytes.size())));
    };
    m_box.WriteFile("www/m/Quill/INDEX.ZIP",
                    "<download Size=\"" + std::to_string(first.size() + second.size()) + "\">"
                    "<Directory>notes</Directory>"
                    "<File ID=\"notes\" md5=\"" + md5(first + second) + "\">notes/big.txt"
                    "<Part md5=\"" + md5(first) + "\">a</Part>"
                    "<Part md5=\"" + md5(second) + "\">b</Part></File></download>");
    m_box.WriteFile("www/m/Quill/notes.a.zip", first);
    m_box.WriteFile("www/m/Quill/notes.b.zip", second);
    m_server.SetFolder(Path("www"));

    // The program without a payload, beside a "setup.dat" that is a downloader definition.
    m_box.MakeDirectory("media");
    fs::copy_file(Executable(), Path("media/quill.exe"));
    m_box.WriteFile("media/setup.dat", "<downloader ID=\"Quill\"><Mirror>http://" +
                                           m_server.Address("/m") + "</Mirror></downloader>");
    Script script;
    const Ending ending = Entry(Path("media/quill.exe"), {}, std::move(script));
    ASSERT_FALSE(ending.killed) << "the downloader did not end within its bound";
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "window (Quill downloader)",
                         "box The software has successfuly been downloaded."}));
    EXPECT_TRUE(ReadFile(Path("media/quill/notes/big.txt")) == first + second);
    const std::vector<std::string> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].find("/m/Quill/INDEX.ZIP"), std::string::npos) << requests[0];
    EXPECT_FALSE(fs::exists(Main()));
}

TEST_F(YWholeProgram, UpdateFromTheServer)
{
    ASSERT_EQ(Install().status, 0);
    // One newer update with a blank in its file name, changing the list of changes.
    m_box.WriteFile("update/install.xml",
                    "<install name=\"Quillmere Notes\"><files name=\"Notebook\" path=\"program\">"
                    "<dir name=\"docs\" op=\"update\"><file name=\"changes.txt\" op=\"update\"/></dir>"
                    "</files></install>");
    const std::string changes = "1.1  notes can be searched\n1.0  first release\n";
    m_box.WriteFile("update/files/program/docs/changes.txt", changes);
    YPackBuild(Y(Path("update/install.xml")), Y(Path("update/files")), Y(Path("update/update.dat")));
    const std::string size = std::to_string(fs::file_size(Path("update/update.dat")));
    m_server.SetUpdate("Quillmere 1.1", Path("update/update.dat"));
    m_server.SetIndex("<updates><update name=\"Quillmere 1.1\" size=\"" + size +
                      "\" time=\"2027-02-01 10:00:00\" filename=\"Quillmere 1.1.dat\">Search.</update></updates>");

    Script script;
    int answered = 0;
    script.answer = [&answered](const std::string&) {
        ++answered;
        return std::string("Button0");
    };
    script.act = [](Driver& driver, YControl& window) {
        if (Utf8(window.GetName()) == "updateinstaller")
            driver.Press(window, "Process", "update");
    };
    const Ending ending = Entry(Main("setup.exe"), {"update"}, std::move(script));
    ASSERT_FALSE(ending.killed) << "the update manager did not end within its bound";
    EXPECT_EQ(ending.status, 0);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "window updateinstaller");
    EXPECT_EQ(log[1], "box Updates has been successfuly installed.");
    EXPECT_EQ(ReadFile(Main("docs/changes.txt")), changes);
    EXPECT_EQ(Attribute(ReadFile(Main("setup.state")), "time"), "2027-02-01 10:00:00");
    EXPECT_NE(ReadFile(Path("server/requests.log")).find("updatename=Quillmere%201.1 "), std::string::npos)
        << ReadFile(Path("server/requests.log"));
}

// The server is asked for an update by the name its index gave, changed only where the request
// would otherwise break: a blank, and '+', '&' and '#', which a server reading the query would
// take for a blank, the next field and the end.
TEST_F(YWholeProgram, AnUpdateIsAskedForByTheNameTheIndexGave)
{
    ASSERT_EQ(Install().status, 0);
    m_box.WriteFile("update/install.xml",
                    "<install name=\"Quillmere Notes\"><files name=\"Notebook\" path=\"program\">"
                    "<dir name=\"docs\" op=\"update\"><file name=\"changes.txt\" op=\"update\"/></dir>"
                    "</files></install>");
    struct Case {
        const char* title;
        const char* inIndex;  // as the index's XML writes it
        const char* asked;
        const char* time;
    };
    const Case cases[] = {
        {"new.v2 beta", "new.v2 beta", "updatename=new.v2%20beta HTTP/1.0", "2027-02-01 10:00:00"},
        {"fix+1 & (more)#2", "fix+1 &amp; (more)#2", "updatename=fix%2B1%20%26%20(more)%232 HTTP/1.0",
         "2027-03-01 10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string changes = std::string(c.title) + "\n";
        m_box.WriteFile("update/files/program/docs/changes.txt", changes);
        YPackBuild(Y(Path("update/install.xml")), Y(Path("update/files")), Y(Path("update/update.dat")));
        const std::string file = Path(std::string("update/") + c.time + ".dat");
        fs::rename(Path("update/update.dat"), file);
        m_server.SetUpdate(c.title, file);
        m_server.SetIndex(std::string("<updates><update name=\"Notes\" size=\"") +
                          std::to_string(fs::file_size(file)) + "\" time=\"" + c.time +
                          "\" filename=\"" + c.inIndex + ".dat\">Notes.</update></updates>");
        m_server.ClearRequests();
        const Ending ending =
            Entry(Main("setup.exe"), {"update"}, Pressing("updateinstaller", "Process"));
        ASSERT_FALSE(ending.killed) << "the update manager did not end within its bound";
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller",
                                                   "box Updates has been successfuly installed."}));
        const std::vector<std::string> requests = m_server.Requests();
        ASSERT_EQ(requests.size(), 2u) << ReadFile(Path("server/requests.log"));
        EXPECT_NE(requests[1].find(c.asked), std::string::npos) << requests[1];
        EXPECT_EQ(ReadFile(Main("docs/changes.txt")), changes);
    }
}

TEST_F(YWholeProgram, UninstallRemovesEverythingWithTheInstalledCopy)
{
    ASSERT_EQ(Install().status, 0);
    // A copy of the installed program kept outside the sandbox, run again once the product is gone.
    fs::create_directories(Path("kept"));
    fs::copy_file(Main("setup.exe"), Path("kept/setup.exe"));
    // The web shortcut as an earlier installation wrote it goes too.
    m_box.WriteFile("root/usr/share/applications/Quillmere Notes/Quillmere on the web.url",
              "[InternetShortcut]\nURL=http://quillmere.example/notes\n");
    Script script;
    script.act = [](Driver& driver, YControl& window) {
        if (Utf8(window.GetName()) == "uninstaller")
            driver.Press(window, "Uninstall", "uninstall");
    };
    Ending ending = Entry(Main("setup.exe"), {}, script);
    ASSERT_FALSE(ending.killed) << "the uninstaller did not end within its bound";
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller",
                                               "box Uninstallation has been completed."}));
    // The running copy removed itself, and the folders it leaves empty went with it: nothing is
    // left that would only say the installer is corrupt.
    EXPECT_FALSE(fs::exists(Main()));
    EXPECT_FALSE(fs::exists(Root("var/lib/Quillmere Notes")));
    EXPECT_EQ(Tree(Root("usr/share/applications")), std::set<std::string>{});
    EXPECT_FALSE(EntryExists());
    EXPECT_FALSE(fs::exists(Root("var/lib/ysetup")));

    // Without "setup.state", a payload or "setup.dat" beside it the copy says what is missing:
    // the definition (3).
    ending = Entry(Path("kept/setup.exe"), {}, script);
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.status, 3);
    EXPECT_EQ(Log(), std::vector<std::string>{
                         "box Sorry. The software definition file has not been found."});
}

TEST_F(YWholeProgram, WithoutADisplayTheProgramEndsAtOnceWithTheWindowSystemsMessage)
{
    const ProgramRun run = RunExecutable(Path("build/quillmere-setup"), {}, Path(), Path("nodisplay"),
                                         {{"DISPLAY", ""}, {"Y_WINDOW_BACKEND", ""}}, 10);
    // It waits for nothing: a run that is still there after the bound hangs.
    ASSERT_FALSE(run.ending.killed);
    EXPECT_EQ(run.ending.status, 255);
    EXPECT_EQ(run.err, "No display is available. Start the program on a desktop, or set DISPLAY "
                       "to the display to use (such as :0).\n");
    EXPECT_FALSE(fs::exists(Main()));
}

} // namespace
} // namespace e2e
