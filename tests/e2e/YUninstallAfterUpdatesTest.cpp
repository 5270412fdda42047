// The whole program over the demo product, installed and then updated from the server, in one
// run and in several, or by an update package, or moved by an update and installed again: the
// uninstaller removes everything the installation and the updates put there, and nothing that was
// there before.
#include "tests/e2e/YWholeProgramFixture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr const char* kRemovedAll = "box Uninstallation has been completed.";
constexpr const char* kUpdatesInstalled = "box Updates has been successfuly installed.";

// One update of the demo product: its "files" elements (the notebook's, then the presets') and
// the files they bring, below "program/" and "presets/".
struct Offer {
    std::string name;
    std::string time;
    std::string notebook;
    std::string presets;
    std::map<std::string, std::string> files;
    // The notebook's element carries removelastfilefrompath="1".
    bool cut = false;
};

// The first replaces the list of changes and adds a folder of help (to the program folder and to
// the plug-in copy); the second replaces the program, adds to that folder, into a folder no entry
// makes, and to the presets; the third adds a folder of its own.
const Offer kFirst{"Quillmere 1.1", "2027-02-01 10:00:00",
                   "<dir name=\"docs\" op=\"update\"><file name=\"changes.txt\" op=\"update\"/></dir>"
                   "<dir name=\"help\" op=\"create\"><file name=\"index.txt\" op=\"create\"/></dir>",
                   "",
                   {{"program/docs/changes.txt", "1.1  help\n1.0  first release\n"},
                    {"program/help/index.txt", "Help.\n"}}};
const Offer kSecond{"Quillmere 1.2", "2027-03-01 10:00:00",
                    "<file name=\"quillmere.sh\" op=\"update\"/>"
                    "<dir name=\"help\" op=\"update\"><file name=\"search.txt\" op=\"create\"/>"
                    "<dir name=\"pictures\" op=\"update\"><file name=\"find.txt\" op=\"create\"/></dir></dir>",
                    "<file name=\"ink.presets.xml\" op=\"create\"/>",
                    {{"program/quillmere.sh", "#!/bin/sh\necho 1.2\n"},
                     {"program/help/search.txt", "Search.\n"},
                     {"program/help/pictures/find.txt", "Find.\n"},
                     {"presets/ink.presets.xml", "<presets/>\n"}}};
const Offer kThird{"Quillmere 1.3", "2027-04-01 10:00:00",
                   "<dir name=\"extras\" op=\"create\"><file name=\"notes.txt\" op=\"create\"/></dir>",
                   "",
                   {{"program/extras/notes.txt", "Notes.\n"}}};
// Cuts the notebook's places where their last name has a '.' (the plug-in copy's has none), then
// adds a file and a folder of help at the places cut.
const Offer kCut{"Quillmere 1.2", "2027-03-01 10:00:00",
                 "<file name=\"moved.txt\" op=\"create\"/>"
                 "<dir name=\"help\" op=\"update\"><file name=\"search.txt\" op=\"create\"/></dir>",
                 "",
                 {{"program/moved.txt", "Moved.\n"}, {"program/help/search.txt", "Search.\n"}},
                 true};

class YUninstallAfterUpdates : public YWholeProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_server.Error(), "");
        BuildInstaller();
        MakeSystemFolders();
    }

    // The offer's library in folder, and with info (an "updateinformation" element) the program
    // carrying it.
    void Build(const std::string& folder, const Offer& offer, const std::string& info = "")
    {
        std::string xml = "<install name=\"Quillmere Notes\" installationname=\"QuillmereNotes\">" +
                          info + "<files name=\"Notebook\" path=\"program\"" +
                          (offer.cut ? " removelastfilefrompath=\"1\"" : "") + ">" +
                          offer.notebook + "</files>";
        if (!offer.presets.empty())
            xml += "<files name=\"Sample presets\" path=\"presets\">" + offer.presets + "</files>";
        m_box.WriteFile(folder + "/install.xml", xml + "</install>");
        for (const auto& [path, bytes] : offer.files)
            m_box.WriteFile(folder + "/files/" + path, bytes);
        Pack(folder, "update.dat", info.empty() ? "" : "program");
    }

    // The server offers these updates in this order; the update manager installs those newer
    // than the product.
    void Offers(const std::vector<const Offer*>& offers)
    {
        std::string index = "<updates>";
        for (const Offer* offer : offers) {
            const std::string folder = "offers/" + offer->time.substr(0, 10);
            Build(folder, *offer);
            m_server.SetUpdate(offer->name, Path(folder + "/update.dat"));
            index += "<update name=\"" + offer->name + "\" size=\"" +
                     std::to_string(fs::file_size(Path(folder + "/update.dat"))) + "\" time=\"" +
                     offer->time + "\" filename=\"" + offer->name + ".dat\">New.</update>";
        }
        m_server.SetIndex(index + "</updates>");
    }

    // A run of program (the installed copy with "update", or a package) that installs.
    void Update(const std::string& program, const std::vector<std::string>& arguments)
    {
        const Ending ending = Entry(program, arguments, Pressing("updateinstaller", "Process"));
        ASSERT_FALSE(ending.killed) << "the update did not end within its bound";
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window updateinstaller", kUpdatesInstalled}));
    }
    // The uninstaller says it completed and leaves the sandbox as it was before the installation:
    // files, folders, menu entries, the registry's keys.
    void UninstallLeaves(const std::set<std::string>& before,
                         const std::string& box = kRemovedAll)
    {
        UninstallLeaves(Main("setup.exe"), before, box);
    }
    void UninstallLeaves(const std::string& program, const std::set<std::string>& before,
                         const std::string& box)
    {
        const Ending ending = Entry(program, {}, Pressing("uninstaller", "Uninstall"));
        ASSERT_FALSE(ending.killed) << "the uninstaller did not end within its bound";
        EXPECT_EQ(ending.status, 0) << Err();
        EXPECT_EQ(Log(), (std::vector<std::string>{"window uninstaller", box}));
        EXPECT_EQ(Sandbox(), before);
    }
};

TEST_F(YUninstallAfterUpdates, OneUpdateAndThenTwoFromTheServerAreRemovedWithTheProduct)
{
    const std::set<std::string> before = Sandbox();
    ASSERT_EQ(Install().status, 0) << Err();
    const std::set<std::string> installed = Sandbox();

    Offers({&kFirst});
    Update(Main("setup.exe"), {"update"});
    // The two newer ones in one run; the first is not offered again.
    Offers({&kFirst, &kSecond, &kThird});
    Update(Main("setup.exe"), {"update"});

    const std::string shared = Root("var/lib/Quillmere Notes");
    for (const auto& [path, bytes] : std::map<std::string, std::string>{
             {Main("docs/changes.txt"), "1.1  help\n1.0  first release\n"},
             {Main("help/index.txt"), "Help.\n"},
             {shared + "/Plugins/help/index.txt", "Help.\n"},
             {Main("help/pictures/find.txt"), "Find.\n"},
             {Main("quillmere.sh"), "#!/bin/sh\necho 1.2\n"},
             {shared + "/Plugins/quillmere.plugin", "#!/bin/sh\necho 1.2\n"},
             {shared + "/Presets/ink.presets.xml", "<presets/>\n"},
             {Main("extras/notes.txt"), "Notes.\n"}})
        EXPECT_EQ(ReadFile(path), bytes) << path;
    // The installation's files the updates did not touch are still there.
    for (const std::string& name : installed)
        EXPECT_TRUE(fs::exists(Path(name))) << name;
    // Every file once: the record does not grow with the updates beyond what they bring.
    const std::string state = ReadFile(Main("setup.state"));
    for (const char* file : {"\"changes.txt\"", "\"manual.txt\"", "\"quillmere.sh\"",
                             "\"index.txt\"", "\"search.txt\"", "\"find.txt\"", "\"notes.txt\""}) {
        const size_t first = state.find(file);
        EXPECT_NE(first, std::string::npos) << file;
        EXPECT_EQ(state.find(file, first + 1), std::string::npos) << file << " twice:\n" << state;
    }

    UninstallLeaves(before);
}

TEST_F(YUninstallAfterUpdates, APackageAndAnUpdateAfterItAreRemovedWithTheProduct)
{
    const std::set<std::string> before = Sandbox();
    ASSERT_EQ(Install().status, 0) << Err();
    Build("package", kSecond,
          "<updateinformation name=\"Quillmere Extras\" package=\"1\" time=\"2027-03-01 "
          "08:00:00\">Extras.</updateinformation>");
    Update(Path("package/program"), {});
    EXPECT_EQ(ReadFile(Main("help/pictures/find.txt")), "Find.\n");
    Offers({&kThird});
    Update(Main("setup.exe"), {"update"});
    EXPECT_EQ(ReadFile(Main("extras/notes.txt")), "Notes.\n");
    EXPECT_EQ(ReadFile(Main("help/search.txt")), "Search.\n") << "the package's files stay";

    // A file of the user's in a folder an update made stays, with the folders that hold it.
    m_box.WriteFile("root/opt/Quillmere Notes/help/mine.txt", "mine\n");
    std::set<std::string> left = before;
    left.insert({"root/opt/Quillmere Notes/", "root/opt/Quillmere Notes/help/",
                 "root/opt/Quillmere Notes/help/mine.txt"});
    // Their folders are told as what could not be deleted.
    UninstallLeaves(left, "box <b>Uninstallation has been completed.</b><p><p>Some of the files "
                          "could not be deleted. You may delete them manually, but they are "
                          "completely harmless.");
    EXPECT_EQ(ReadFile(Main("help/mine.txt")), "mine\n");
}

// The demo product with its notebook in a folder whose name has a '.', which an update cuts off:
// the places of the notebook's files change under the installation's record, and a reinstallation
// over it writes them where they were first. Either the notebook has a folder of its own, or it is
// the program folder, with the installed copy and its record. The system's folder of programs is
// not there before: the installation makes it.
TEST_F(YUninstallAfterUpdates, AnUpdateMovingTheNotebookAndAReinstallationAreRemovedWithIt)
{
    struct Product {
        const char* name;
        std::map<std::string, std::string> changes;  // in the demo's definition
        const char* mainPath;                        // below the system root
    };
    const Product products[] = {
        {"a folder of its own",
         {{"destination=\"{main}\"", "destination=\"{programfiles}/Q.app\""},
          {"destination=\"{shared}/Plugins\"", "destination=\"{data}/QP\""}},
         "opt/Quillmere Notes"},
        {"the program folder",
         {{"default=\"{programfiles}/Quillmere Notes\"", "default=\"{programfiles}/Q.app\""},
          {"destination=\"{shared}/Plugins\"", "destination=\"{data}/QP\""}},
         "opt/Q.app"},
    };
    const std::string notebook = Root("opt/Q.app");
    const std::string plugins = Root("var/lib/QP");
    for (const Product& product : products) {
        SCOPED_TRACE(product.name);
        for (const char* part : {"root", "home", "saved"})
            fs::remove_all(Path(part));
        MakeSystemFolders();
        fs::remove(Root("opt"));
        std::string definition = ReadFile(Path("build/install.xml"));
        for (const auto& [from, to] : product.changes) {
            const size_t at = definition.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            definition.replace(at, from.size(), to);
        }
        m_box.WriteFile("moved/install.xml", definition);
        YPackBuild(Y(Path("moved/install.xml")), Y(DemoFolder() + "/files"),
                   Y(Path("moved/setup.dat")));
        YPackWriteMD5(Y(Path("moved/setup.dat")));
        YPackWriteSfx(Y(Executable()), Y(Path("moved/setup.dat")),
                      Y(Path("build/quillmere-setup")));
        const std::string program = Root(std::string(product.mainPath) + "/setup.exe");

        const std::set<std::string> before = Sandbox();
        ASSERT_EQ(Install().status, 0) << Err();
        Offers({&kFirst, &kCut});
        Update(program, {"update"});
        // The installed files and the first update's stay where they were; the cut one's go to
        // the cut place.
        for (const auto& [path, bytes] : std::map<std::string, std::string>{
                 {notebook + "/help/index.txt", "Help.\n"},
                 {plugins + "/help/index.txt", "Help.\n"},
                 {Root("opt/moved.txt"), "Moved.\n"},
                 {Root("opt/help/search.txt"), "Search.\n"},
                 {plugins + "/moved.txt", "Moved.\n"}})
            EXPECT_EQ(ReadFile(path), bytes) << path;

        // The same installer again puts the notebook back in its folder; then another update.
        ASSERT_EQ(Install().status, 0) << Err();
        EXPECT_EQ(ReadFile(notebook + "/quillmere.sh"),
                  ReadFile(DemoFolder() + "/files/program/quillmere.sh"));
        Offers({&kThird});
        Update(program, {"update"});
        EXPECT_EQ(ReadFile(notebook + "/extras/notes.txt"), "Notes.\n");
        EXPECT_EQ(ReadFile(plugins + "/extras/notes.txt"), "Notes.\n");

        SaveSandbox("saved");
        // Files of the user's in the folders of the notebook, at every place it had: they stay,
        // with the folders that hold them, and are told.
        std::set<std::string> left = before;
        for (const char* folder : {"opt/Q.app/help", "opt/help", "var/lib/QP"}) {
            m_box.WriteFile(std::string("root/") + folder + "/mine.txt", "mine\n");
            for (std::string level = folder; level != "opt" && level != "var/lib";
                 level = level.substr(0, level.rfind('/')))
                left.insert("root/" + level + "/");
            left.insert(std::string("root/") + folder + "/mine.txt");
        }
        left.insert("root/opt/");
        UninstallLeaves(program, left,
                        "box <b>Uninstallation has been completed.</b><p><p>Some of the files "
                        "could not be deleted. You may delete them manually, but they are "
                        "completely harmless.");

        // Without them nothing is left, and nothing is told.
        RestoreSandbox("saved");
        UninstallLeaves(program, before, kRemovedAll);
    }
}

} // namespace
} // namespace e2e
