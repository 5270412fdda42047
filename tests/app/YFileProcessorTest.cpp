/*
 * Installs and uninstalls real files in a sandbox and compares the folders, messages and counts
 * left behind. A test writes a definition, Build packs it with its contents into a payload and
 * opens it as the library, and Install or Uninstall runs the processor over it and returns the
 * failure as text, empty on success. Uninstalling works from a record made from the library's
 * tree, so a test may change that tree first. The later tests put obstacles in the way, such as
 * full disks, links and names that lead out, and check that foreign files stay as they were.
 */
#include "app/YFileProcessor.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/streams/YStdFileStream.h"
#include "core/YSystemText.h"
#include "tests/app/YAppTestSupport.h"
#include "tests/app/YRecordingDisplays.h"
#include "tests/support/YLinkSwapRace.h"
#include "tests/support/YSmallDisk.h"
#include "tests/support/YTestSandbox.h"
#include "tools/ypack/YPackWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;
using Listing = std::vector<std::string>;

// size bytes of numbered lines: two pieces of a large file never look alike.
std::string Lines(size_t size)
{
    // Whole lines are added until there is enough, then the surplus is cut. Lines(30) makes two
    // lines of 25 bytes, 50 in all, and keeps the first line and five bytes of the second; a size
    // of 0 gives an empty text.
    std::string bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "line " + std::to_string(line) + " of a payload file\n";
    bytes.resize(size);
    return bytes;
}

// Everything under folder, relative and sorted; folders end in '/'.
Listing ListTree(const std::string& folder)
{
    // A folder that is not there lists as empty, so callers need no check of their own, but they
    // cannot tell it from an empty one either.
    Listing entries;
    if (!fs::exists(folder))
        return entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(entry.path(), folder).string();
        // A link to a folder is listed by its bare name and its target is not entered, so a
        // planted link cannot pass for a folder.
        entries.push_back(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// One sandbox, one library and one processor for a test, with recorders in place of the windows.
// The four recorders are given m_log, so it is declared before them, and they share that one list,
// which makes the order between texts and bars testable. A test that builds again closes the
// library's stream first, as the loops below do.
class YFileProcessorTest : public ::testing::Test {
protected:
    // The payload of a definition ('@' stands for the sandbox folder), written with the payload
    // writer. Every "file" of op "create" or "update" stores contents[its name], else the text of
    // its "data" attribute, else "size" bytes of lines. tamper may change the index before it is
    // stored, after the entries.
    void Build(std::string definition, const Contents& contents = {},
               const std::function<void(YXMLItem&)>& tamper = {})
    {
        std::unique_ptr<YXMLItem> index = ParseXML(Sandboxed(definition));
        const YString path = Y(m_box.Path("setup.dat"));
        YStdFileStream out(path, Y_FILE_WRITE | Y_FILE_CREATE);
        YPayloadWriter writer(out);
        // After this step the index elements hold where each entry starts and how long it is, and
        // the tamper functions rely on finding those values. The index itself is stored last, by
        // Finish, so a change made in between reaches the payload.
        AddEntries(writer, *index, contents);
        if (tamper)
            tamper(*index);
        writer.Finish(*index);
        out.Close();
        OpenLibrary();
    }

    void OpenLibrary()
    {
        m_library.GetFileStream().Open(Y(m_box.Path("setup.dat")), Y_FILE_READ);
        m_library.Open(&m_library.GetFileStream());
    }

    std::string Install()
    {
        // The library serves twice: as the tree of the definition and as the source of the packed
        // bytes. The final 0 asks for an installation, as against the 1 in Uninstall.
        return Failure([&] {
            m_processor.CheckAndCopyFiles(&m_library, &m_library, &m_status, &m_fileText,
                                          &m_fileBar, &m_totalBar, 0);
        });
    }

    // Uninstalls with a state file written from the library's tree as it stands.
    std::string Uninstall(YFileProcessor& processor)
    {
        // Serializing and parsing gives a tree of its own without the payload behind it, as a
        // record on disk would be. The null pointers stand for the bytes, the file text and the
        // file bar, which a removal does without.
        std::unique_ptr<YXMLItem> state = ParseXML(Serialized(m_library));
        return Failure([&] {
            processor.CheckAndCopyFiles(state.get(), nullptr, &m_status, nullptr, nullptr,
                                        &m_totalBar, 1);
        });
    }

    std::string Sandboxed(std::string text) const
    {
        // Each search starts at the beginning again, so the loop relies on the sandbox path
        // holding no '@' itself. With the sandbox at /tmp/x, "@/app" becomes "/tmp/x/app".
        for (size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, m_box.Path());
        return text;
    }
    static YString Y(const std::string& text) { return YFromSystemText(text); }

    YTestSandbox m_box;
    YDisplayLog m_log;
    YRecordingStatus m_status{"info", m_log};
    YRecordingStatus m_fileText{"file", m_log};
    YRecordingProgress m_fileBar{"op", m_log};
    YRecordingProgress m_totalBar{"total", m_log};
    YLargeResourceLibrary m_library;
    YFileProcessor m_processor;

private:
    static void AddEntries(YPayloadWriter& writer, YXMLItem& element, const Contents& contents)
    {
        for (YXMLItem* child : element.GetChildren()) {
            // Lower case first, because the processor takes "Update" for "update", and the bytes
            // of such an entry must be packed likewise.
            const std::string op = Utf8(child->GetAttribute("op", "").ToLower());
            if (Utf8(child->name) == "file" && (op == "create" || op == "update")) {
                const std::string name = Utf8(child->GetAttribute("name", ""));
                std::string bytes;
                // The sources are tried in order. HasAttribute leaves the value it found for
                // GetCachedAttribute, so no other look-up may come between the two.
                if (contents.count(name))
                    bytes = contents.at(name);
                else if (child->HasAttribute("data"))
                    bytes = Utf8(child->GetCachedAttribute());
                else
                    bytes = Lines(size_t(child->GetAttribute("size", "0").ToInt64()));
                YMemoryStream source;
                source.Write(bytes.data(), int(bytes.size()));
                source.Seek(0, Y_SEEK_BEGIN);
                writer.AddEntry(*child, source);
            }
            AddEntries(writer, *child, contents);
        }
    }
};

} // namespace

TEST_F(YFileProcessorTest, CreatesLeavesAndDeletesAsEachEntrySays)
{
    Build(R"(<install name="P"><files enabled="1" currentpath="@/app">
               <file name="new.txt" op="create" data="fresh"/>
               <file name="keep.txt" op="leave"/>
               <file name="old.txt" op="delete"/>
               <file name="upd.txt" op="Update" data="v2"/>
             </files></install>)");
    m_box.WriteFile("app/keep.txt", "mine");
    m_box.WriteFile("app/old.txt", "obsolete");
    // Longer than what replaces it: were the new bytes written over the start of the old file, the
    // rest of the old text would remain behind them.
    m_box.WriteFile("app/upd.txt", "v1, longer than the new one");

    ASSERT_EQ(Install(), "");
    EXPECT_EQ(ListTree(m_box.Path("app")), (Listing{"keep.txt", "new.txt", "upd.txt"}));
    EXPECT_EQ(m_box.ReadFile("app/new.txt"), "fresh");
    EXPECT_EQ(m_box.ReadFile("app/keep.txt"), "mine");
    EXPECT_EQ(m_box.ReadFile("app/upd.txt"), "v2");
    // "leave" is no entry; the other three are, and the written ones bring their sizes.
    EXPECT_EQ(m_processor.GetTotalEntries(), 3);
    EXPECT_EQ(m_processor.GetDoneEntries(), 3);
    // Five bytes of "fresh" and two of "v2"; the deletion is counted as an entry but adds no
    // bytes.
    EXPECT_EQ(m_processor.GetTotalBytes(), 7);
    EXPECT_EQ(m_processor.GetDoneBytes(), 7);
    EXPECT_EQ(m_processor.GetFailures(), 0);
}

// The file has no name of its own, so "bin/Synth.dll" serves for both ends: the whole path finds
// the source below src, and its last part, Synth.dll, becomes the installed name.
TEST_F(YFileProcessorTest, AnEmptyNameTakesTheLastPartOfTheComponentsPath)
{
    // Built by the tool from a source folder, as a product ships.
    m_box.WriteFile("src/bin/Synth.dll", "plug-in image");
    m_box.WriteFile("definition.xml",
                    Sandboxed(R"(<install name="P"><files name="Synth" path="bin/Synth.dll"
                                   enabled="1" currentpath="@/plugins">
                                   <file name="" op="create"/></files></install>)"));
    YPackBuild(Y(m_box.Path("definition.xml")), Y(m_box.Path("src")), Y(m_box.Path("setup.dat")));
    OpenLibrary();

    ASSERT_EQ(Install(), "");
    EXPECT_EQ(ListTree(m_box.Path("plugins")), (Listing{"Synth.dll"}));
    EXPECT_EQ(m_box.ReadFile("plugins/Synth.dll"), "plug-in image");
}

// For Synth.dll the rules are tried from the top: "abc" does not match, "DLL" does when case is
// ignored, so the file becomes Synth.plg and the later rule from "dll" to "so" is not reached.
// Folder names follow the same rules, and names without a match or without an extension stay.
TEST_F(YFileProcessorTest, CopyRenamesExtensionsByTheFirstMatchingRuleIgnoringCase)
{
    // The component itself is not chosen: only its copy is installed.
    Build(R"(<install name="P"><files name="Synth" enabled="0" currentpath="@/unchosen">
               <file name="Synth.dll" op="create" data="plug-in"/>
               <file name="Readme.TXT" op="create" data="text"/>
               <file name="Old.Abc" op="create" data="abc"/>
               <file name="NoExtension" op="create" data="plain"/>
               <dir name="Res.dll" op="create"><file name="inner.DLL" op="create" data="i"/></dir>
               <copy enabled="1" currentpath="@/copy">
                 <extension src="abc" dst="plg"/>
                 <extension src="DLL" dst="plg"/>
                 <extension src="dll" dst="so"/>
               </copy>
             </files></install>)");

    ASSERT_EQ(Install(), "");
    EXPECT_FALSE(m_box.Exists("unchosen"));
    EXPECT_EQ(ListTree(m_box.Path("copy")),
              (Listing{"NoExtension", "Old.plg", "Readme.TXT", "Res.plg/", "Res.plg/inner.plg",
                       "Synth.plg"}));
    EXPECT_EQ(m_box.ReadFile("copy/Synth.plg"), "plug-in");
    // Five files are installed once each, through the copy; the folder and the unchosen component
    // add nothing.
    EXPECT_EQ(m_processor.GetTotalEntries(), 5);
}

TEST_F(YFileProcessorTest, IgnoredSubfoldersFlattenPlainFoldersAndKeepDottedOnesWhole)
{
    // A dot in the destination turns flattening off, as the second case shows, so one in the
    // sandbox path would spoil the other two.
    ASSERT_EQ(m_box.Path().find('.'), std::string::npos) << "the sandbox path must hold no '.'";
    // Mac and Deep have no dot and dissolve, bringing a.txt and b.txt to the top. Synth.bundle has
    // one and counts as a unit, so its Contents folder stays although that name has no dot.
    const std::string entries = R"(
        <file name="top.txt" op="create" data="t"/>
        <dir name="Mac" op="create"><file name="a.txt" op="create" data="a"/>
          <dir name="Deep" op="create"><file name="b.txt" op="create" data="b"/></dir></dir>
        <dir name="Synth.bundle" op="create">
          <dir name="Contents" op="create"><file name="c.txt" op="create" data="c"/></dir></dir>)";
    struct Case {
        const char* what;
        std::string component;
        Listing tree;
    };
    const Case cases[] = {
        {"flattened", R"(<files enabled="1" ignoresubdirs="1" currentpath="@/out">)",
         {"Synth.bundle/", "Synth.bundle/Contents/", "Synth.bundle/Contents/c.txt", "a.txt",
          "b.txt", "top.txt"}},
        {"a destination with a dot keeps every folder",
         R"(<files enabled="1" ignoresubdirs="1" currentpath="@/out/x.d">)",
         {"x.d/", "x.d/Mac/", "x.d/Mac/Deep/", "x.d/Mac/Deep/b.txt", "x.d/Mac/a.txt",
          "x.d/Synth.bundle/", "x.d/Synth.bundle/Contents/", "x.d/Synth.bundle/Contents/c.txt",
          "x.d/top.txt"}},
        {"a copy flattens by its own flag and renames the bundle",
         R"(<files enabled="0" currentpath="@/unused"><copy enabled="1" ignoresubdirs="1"
              currentpath="@/out"><extension src="bundle" dst="vst"/></copy>)",
         {"Synth.vst/", "Synth.vst/Contents/", "Synth.vst/Contents/c.txt", "a.txt", "b.txt",
          "top.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A leftover of the case before would show in the listing, and the payload file must be
        // closed before Build writes it anew.
        std::filesystem::remove_all(m_box.Path("out"));
        m_library.GetFileStream().Close();
        Build("<install name=\"P\">" + c.component + entries + "</files></install>");
        ASSERT_EQ(Install(), "");
        EXPECT_EQ(ListTree(m_box.Path("out")), c.tree);
    }
}

// Three outcomes meet in one run under rewritable="0": an existing plain file stays, an existing
// presets file takes in what it lacks, and a missing file is written. The flag narrows downwards:
// a folder can forbid rewriting within a rewritable component, but not allow it within one that
// forbids it.
TEST_F(YFileProcessorTest, NotRewritableKeepsExistingFilesAndMergesPresetFiles)
{
    const Contents contents = {
        {"Factory presets.xml",
         R"(<presets><preset name="Warm" v="factory"/><preset name="Bright"/></presets>)"},
        {"Same presets.xml", R"(<presets><preset name="Warm"/></presets>)"},
        {"Broken presets.xml", R"(<presets><preset name="New"/></presets>)"},
    };
    Build(R"(<install name="P">
               <files enabled="1" currentpath="@/data" rewritable="0">
                 <file name="config.ini" op="create" data="factory"/>
                 <file name="Factory presets.xml" op="create"/>
                 <file name="Same presets.xml" op="create"/>
                 <file name="Broken presets.xml" op="create"/>
                 <dir name="sub" op="create" rewritable="1">
                   <file name="kept.txt" op="create" data="factory"/></dir>
                 <file name="new.ini" op="create" data="new"/>
               </files>
               <files enabled="1" currentpath="@/app">
                 <file name="exe" op="create" data="new program"/>
                 <dir name="user" op="create" rewritable="0">
                   <file name="settings.txt" op="create" data="factory"/></dir>
               </files></install>)",
          contents);
    // The user's "warm" differs from the factory's "Warm" in case and value, so the merge must
    // neither add a second one nor change v="user".
    const std::string userPresets =
        R"(<presets><preset name="Mine"/><preset name="warm" v="user"/></presets>)";
    m_box.WriteFile("data/config.ini", "user");
    m_box.WriteFile("data/Factory presets.xml", userPresets);
    // An unusual mode, to see it carried over to the backup.
    fs::permissions(m_box.Path("data/Factory presets.xml"), fs::perms(0640));
    // A folder at the backup's name gives way.
    m_box.WriteFile("data/Factory presets.xmlbackup/old.xml", "old");
    m_box.WriteFile("data/Same presets.xml", R"(<presets><preset name="Warm"/></presets>)");
    m_box.WriteFile("data/Broken presets.xml", "<presets><preset name='x'></oops>");
    m_box.WriteFile("data/sub/kept.txt", "user");
    m_box.WriteFile("app/exe", "old program");
    m_box.WriteFile("app/user/settings.txt", "user");

    ASSERT_EQ(Install(), "");
    EXPECT_EQ(m_box.ReadFile("data/config.ini"), "user");
    EXPECT_EQ(m_box.ReadFile("data/sub/kept.txt"), "user") << "a folder cannot switch it back on";
    EXPECT_EQ(m_box.ReadFile("data/new.ini"), "new");
    EXPECT_EQ(m_box.ReadFile("app/exe"), "new program");
    EXPECT_EQ(m_box.ReadFile("app/user/settings.txt"), "user");
    // New presets are added after the user's; a name in another case is the same preset.
    std::unique_ptr<YXMLItem> merged = ParseXML(m_box.ReadFile("data/Factory presets.xml"));
    // Both sides pass through the same parser and writer, so the layout of the file on disk does
    // not matter, while the order of the presets does.
    EXPECT_EQ(Serialized(*merged),
              Serialized(*ParseXML(R"(<presets><preset name="Mine"/><preset name="warm" v="user"/>
                                      <preset name="Bright" ExchangeIndex="0"/></presets>)")));
    EXPECT_EQ(m_box.ReadFile("data/Factory presets.xmlbackup"), userPresets);
    EXPECT_EQ(fs::status(m_box.Path("data/Factory presets.xmlbackup")).permissions(),
              fs::perms(0640));
    // Nothing new, or a file that does not load: both stay, without a backup.
    EXPECT_EQ(m_box.ReadFile("data/Same presets.xml"), R"(<presets><preset name="Warm"/></presets>)");
    EXPECT_EQ(m_box.ReadFile("data/Broken presets.xml"), "<presets><preset name='x'></oops>");
    EXPECT_FALSE(m_box.Exists("data/Same presets.xmlbackup"));
    EXPECT_FALSE(m_box.Exists("data/Broken presets.xmlbackup"));
    // Kept files are not done: the run ends behind its total.
    EXPECT_EQ(m_processor.GetTotalEntries(), 8);
    // Six files in data and two in app make the eight. Done are new.ini and exe; the merged
    // presets file does not count, although it was changed.
    EXPECT_EQ(m_processor.GetDoneEntries(), 2);
}

// The 1500000 bytes and the 5 of "hello" give the total of 1500005. The large file is reported
// after a first piece of 1048576 bytes and again at its end, the total bar before the file's bar
// each time. Each written file starts its own bar at 0 again, while the total goes on from
// 1500000.
TEST_F(YFileProcessorTest, ReportsStatusTextsAndProgressInOrder)
{
    Build(R"(<install name="P"><files enabled="1" currentpath="@/app">
               <dir name="sub" op="create"><file name="big.bin" op="create" size="1500000"/></dir>
               <file name="small.txt" op="create" data="hello"/>
               <file name="gone.txt" op="delete"/>
             </files></install>)");
    // Runs when a status is recorded and adds whether the destination exists at that moment: the
    // check must report before the first folder is made.
    m_status.probe = [this] { return m_box.Exists("app") ? " (folder made)" : " (no folder)"; };

    ASSERT_EQ(Install(), "");
    const std::string app = m_box.Path("app");
    EXPECT_EQ(m_log, (YDisplayLog{
                         "info: Checking installation... (no folder)",
                         "info: Copying files... (folder made)",
                         "file: creating directory " + app + "/sub (0 of 3)",
                         "file: creating file " + app + "/sub/big.bin (0 of 3)",
                         "total 0..1500005 = 0",
                         "op 0..1500000 = 0",
                         "total 0..1500005 = 1048576",
                         "op 0..1500000 = 1048576",
                         "total 0..1500005 = 1500000",
                         "op 0..1500000 = 1500000",
                         "file: creating file " + app + "/small.txt (1 of 3)",
                         "total 0..1500005 = 1500000",
                         "op 0..5 = 0",
                         "total 0..1500005 = 1500005",
                         "op 0..5 = 5",
                         "file: deleting file " + app + "/gone.txt (2 of 3)",
                     }));
    // A plain comparison in EXPECT_TRUE, so that a mismatch does not print one and a half
    // megabytes twice.
    EXPECT_TRUE(m_box.ReadFile("app/sub/big.bin") == Lines(1500000));
}

// The components differ in what a removal may take: installed files with a renamed copy, a presets
// file kept because it is not rewritable, a file held back by uninstall="0", and a component that
// was not chosen.
TEST_F(YFileProcessorTest, UninstallRemovesWhatWasInstalledAndCountsWhatItCouldNot)
{
    Build(R"(<install name="P">
               <files name="Main" enabled="1" currentpath="@/app">
                 <file name="a.txt" op="create" data="a"/>
                 <file name="left.txt" op="leave"/>
                 <dir name="lib" op="create"><file name="b.txt" op="create" data="b"/></dir>
                 <copy enabled="1" currentpath="@/copy"><extension src="txt" dst="dat"/></copy>
               </files>
               <files name="Presets" enabled="1" currentpath="@/presets" rewritable="0">
                 <file name="p.xml" op="create" data="&lt;presets/&gt;"/>
               </files>
               <files name="Shared" enabled="1" currentpath="@/shared" uninstall="0">
                 <file name="s.txt" op="create" data="s"/>
               </files>
               <files name="Unchosen" enabled="0" currentpath="@/unchosen">
                 <file name="u.txt" op="create" data="u"/>
               </files></install>)");
    m_box.WriteFile("app/left.txt", "left by an earlier version");
    // A file at the path of the unchosen component, there before the installation: neither run may
    // touch it.
    m_box.WriteFile("unchosen/u.txt", "not ours");
    ASSERT_EQ(Install(), "");
    ASSERT_EQ(ListTree(m_box.Path("copy")), (Listing{"a.dat", "lib/", "lib/b.dat"}));
    // Added after the installation, so the record does not name it; it must stay, and with it the
    // folder.
    m_box.WriteFile("app/notes.txt", "the user's");
    // Drops the installation's lines, so the log below holds the removal alone. Its total of 8 is
    // three files of Main, the same three again in the copy, one in Presets and one in Shared. The
    // last report stands at 6; the files of Presets and Shared stay on the disk.
    m_log.clear();

    YFileProcessor uninstaller;
    ASSERT_EQ(Uninstall(uninstaller), "");
    // left.txt is gone although the installation had merely left it alone, and the copy went under
    // its renamed names, a.dat and lib/b.dat. This test does not make home/ and root/; they belong
    // to the sandbox.
    EXPECT_EQ(ListTree(m_box.Path()),
              (Listing{"app/", "app/notes.txt", "home/", "presets/", "presets/p.xml", "root/",
                       "setup.dat", "shared/", "shared/s.txt", "unchosen/", "unchosen/u.txt"}));
    // The product folder holds the user's file; the presets folder its kept file.
    EXPECT_EQ(uninstaller.GetFailures(), 2);
    // Every file of a chosen component counts, "leave" and "uninstall" 0 included; folders show
    // the count without adding to it.
    EXPECT_EQ(m_log, (YDisplayLog{"info: Checking installation...", "info: Copying files...",
                                  "total 0..8 = 0", "total 0..8 = 1", "total 0..8 = 2",
                                  "total 0..8 = 3", "total 0..8 = 3", "total 0..8 = 4",
                                  "total 0..8 = 5", "total 0..8 = 6", "total 0..8 = 6"}));
}

// One refused name stops the whole run, so the names have to be checked over the entire definition
// before the first write.
TEST_F(YFileProcessorTest, NamesLeadingOutOfTheDestinationAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        std::string entries;
    };
    // Backslashes count as separators and a drive letter as a root, whatever the platform takes
    // them for. The rename rule shows that the final name is what gets checked: a.txt turns into
    // a.txt/../../../evil, which from dest/c leads up to the sandbox itself. With an empty name,
    // the ".." at the end of the component's path x/.. becomes the name.
    const Case cases[] = {
        {"parent step", R"(<file name="../evil" op="create" data="x"/>)"},
        {"parent step inside", R"(<file name="sub/../../evil" op="create" data="x"/>)"},
        {"backslashes", R"(<file name="..\evil" op="create" data="x"/>)"},
        {"absolute", R"(<file name="/tmp/evil" op="create" data="x"/>)"},
        {"absolute with a backslash", R"(<file name="\tmp\evil" op="create" data="x"/>)"},
        {"drive", R"(<file name="T:evil" op="create" data="x"/>)"},
        {"drive and root", R"(<file name="c:/evil" op="create" data="x"/>)"},
        {"folder", R"(<dir name=".." op="create"><file name="evil" op="create" data="x"/></dir>)"},
        {"nested folder", R"(<dir name="ok" op="create"><dir name="..\.." op="delete"/></dir>)"},
        {"a file that is the folder itself", R"(<file name="sub/." op="create" data="x"/>)"},
        {"from the component's path", R"(<file name="" op="create" data="x"/>)"},
        {"made by a rename rule",
         R"(<file name="a.txt" op="create" data="x"/><copy enabled="1" currentpath="@/dest/c">
              <extension src="txt" dst="txt/../../../evil"/></copy>)"},
        {"deleted", R"(<file name="../../keep/old.txt" op="delete"/>)"},
    };
    m_box.WriteFile("keep/old.txt", "must stay");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_library.GetFileStream().Close();
        // The hostile entry comes after a good one: that one is not written either.
        Build(R"(<install name="P"><files enabled="1" path="x/.." currentpath="@/dest/app">
                   <file name="good.txt" op="create" data="g"/>)"
              + c.entries + "</files></install>");
        const Listing before = ListTree(m_box.Path());
        EXPECT_EQ(Install(), "The installer is corrupt, please download it again.\n"
                             "Invalid file contents./256");
        EXPECT_EQ(ListTree(m_box.Path()), before);
    }
}

// Nothing is installed here: the files are laid out by hand, so the record alone leads to them.
// mine.txt stands first and would be deleted before the bad name is met if the names were not
// checked beforehand.
TEST_F(YFileProcessorTest, UninstallRefusesAStateNamingFilesOutsideBeforeDeletingAny)
{
    Build(R"(<install name="P"><files enabled="1" currentpath="@/app">
               <file name="mine.txt" op="create" data="m"/>
               <file name="../victim.txt" op="create" data="v"/>
             </files></install>)");
    m_box.WriteFile("app/mine.txt", "installed");
    m_box.WriteFile("victim.txt", "someone else's");
    const Listing before = ListTree(m_box.Path());

    YFileProcessor uninstaller;
    // Unlike an installation, which blames the installer, this names the entry of the record that
    // stopped it.
    EXPECT_EQ(Uninstall(uninstaller), "The installation's record names \"../victim.txt\", which "
                                      "lies outside the product; nothing has been removed./256");
    EXPECT_EQ(ListTree(m_box.Path()), before);
}

TEST_F(YFileProcessorTest, AFailedWriteLeavesTheOldFileAsItWasAndNoShortFile)
{
    // Makes a tamper function that shifts one number of the index. The captures are by value,
    // because the returned function runs after this call has ended, inside Build.
    auto setAttribute = [](const char* name, const char* attribute, int64_t delta) {
        return [=](YXMLItem& index) {
            YXMLItem* file = index.FindSubItem("files")->FindSubItemWithAttribute("file", "name",
                                                                                  name);
            file->SetInt64Attribute(attribute, file->GetRequiredAttribute(attribute).ToInt64() + delta);
        };
    };
    struct Case {
        const char* what;
        std::function<void(YXMLItem&)> tamper;
        std::string failure;
    };
    // A payload that cannot be read is a corrupt installer; the reader's reason follows.
    const std::string corrupt = "The installer is corrupt, please download it again.\n";
    // Adding 100 to filesize asks for 3000100 bytes of an entry that holds 3000000, so the data
    // runs out. Starting 7 bytes late makes the decoding fail with a reason the test does not pin
    // down; "?" marks that case, where just the beginning of the message is compared.
    const Case cases[] = {
        {"an entry shorter than its size", setAttribute("target.txt", "filesize", 100),
         corrupt + "Could not read required data from stream./256"},
        {"an entry that does not decode", setAttribute("target.txt", "filestart", 7), "?"},
        {"an entry without its start",
         [](YXMLItem& index) {
             YXMLItem* file = index.FindSubItem("files")->FindSubItem("file");
             YXMLItem replacement;
             replacement.name = "file";
             replacement.SetAttribute("name", "target.txt");
             replacement.SetAttribute("op", "create");
             replacement.SetAttribute("filesize", file->GetRequiredAttribute("filesize"));
             file->Assign(replacement);
         },
         corrupt + "Could not find required attribute (filestart)./256"},
    };
    for (const Case& c : cases) {
        // Over an old file the failure must leave its text, and without one it must leave nothing.
        // At 3000000 bytes the entry is longer than two pieces of 1048576, so a failure can come
        // when part of it is already written.
        for (bool old : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (old ? ", over an old file" : ", a new file"));
            m_library.GetFileStream().Close();
            fs::remove_all(m_box.Path("app"));
            Build(R"(<install name="P"><files enabled="1" currentpath="@/app">
                       <file name="target.txt" op="create" size="3000000"/></files></install>)",
                  {}, c.tamper);
            if (old)
                m_box.WriteFile("app/target.txt", "the old file");

            const std::string failure = Install();
            if (c.failure == "?")
                EXPECT_EQ(failure.rfind(corrupt, 0), 0u) << failure;
            else
                EXPECT_EQ(failure, c.failure);
            // An empty listing fits an empty app folder as well as a missing one; the folder
            // itself may remain.
            EXPECT_EQ(ListTree(m_box.Path("app")), old ? Listing{"target.txt"} : Listing{})
                << "no temporary or short file is left";
            if (old) {
                EXPECT_TRUE(m_box.ReadFile("app/target.txt") == "the old file");
            }
        }
    }
}

// Two kinds of failure: an obstacle on the disk is told with the path and the system's reason,
// code 0, while a definition that lacks a needed attribute is told as a corrupt installer, code
// 256.
TEST_F(YFileProcessorTest, FailuresThatEndTheRun)
{
    struct Case {
        const char* what;
        std::string definition;
        std::string failure;
    };
    // A definition without what the walk needs is a damaged payload, found before the walk.
    const std::string corrupt = "The installer is corrupt, please download it again.\n";
    // The definitions are left open at the end; the loop closes them. The component without
    // currentpath has no files at all, so a chosen component must name its folder even when it is
    // empty.
    const Case cases[] = {
        {"a file where the destination must go",
         R"(<files enabled="1" currentpath="@/blocker/app"><file name="a" op="create" data="a"/>)",
         "Could not create path \"@/blocker/app\". Not a directory./0"},
        {"a file without its op",
         R"(<files enabled="1" currentpath="@/app"><file name="a" data="a"/>)",
         corrupt + "Could not find required attribute (op)./256"},
        {"a chosen component without its folder", R"(<files enabled="1">)",
         corrupt + "Could not find required attribute (currentpath)./256"},
    };
    m_box.WriteFile("blocker", "a file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_library.GetFileStream().Close();
        Build("<install name=\"P\">" + c.definition + "</files></install>");
        EXPECT_EQ(Install(), Sandboxed(c.failure));
    }
}

// A full disk is told by the destination the person chose, whatever file or folder below it
// could not be made or written; when a file system of its own is mounted below the destination,
// by the folder it is mounted at: that is the disk that is full.
TEST_F(YFileProcessorTest, AFullDiskNamesTheFolderWhoseDiskIsFull)
{
    // Built once for the four cases, since the payload lies in the sandbox outside the small disk
    // and stays open between the runs.
    Build(R"(<install name="P"><files enabled="1" currentpath="@/app">
               <file name="a.txt" op="create" data="a"/>
               <dir name="data" op="create"><dir name="deep" op="create">
                 <file name="b.bin" op="create" size="100000"/>
               </dir></dir>
             </files></install>)");
    struct Case {
        const char* what;
        std::string mounted;  // the small disk's folder
        // What the small disk still has to give: files counts what can still be created, folders
        // included, and pages what can still be written.
        uint64_t files;
        uint64_t pages;
        std::string named;
    };
    // With app/data as the small disk, the failing entry is app/data/deep/b.bin, or the folder
    // deep itself when nothing more can be created. Either way the message names app/data, not the
    // chosen app and not the entry.
    const Case cases[] = {
        {"no page for a file", "app", 64, 0, "@/app"},
        {"no file for a file", "app", 0, 64, "@/app"},
        {"no page for a file on a disk below", "app/data", 64, 0, "@/app/data"},
        {"no folder on a disk below", "app/data", 0, 64, "@/app/data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_box.Path("app"));
        YSmallDisk disk;
        if (const std::string why = disk.Mount(m_box.Path(c.mounted), "size=1m,nr_inodes=64");
            !why.empty())
            GTEST_SKIP() << "a file system cannot be mounted here: " << why;
        // What fills it: a page of a file that was there.
        m_box.WriteFile(c.mounted + "/earlier", "x");
        ASSERT_TRUE(disk.Leave(c.files, c.pages));
        EXPECT_EQ(Install(), Sandboxed("The disk that holds \"" + c.named + "\" is full. Please "
                                       "free some space on it and try again./256"));
        // Failing on a full disk must also clear up: what the attempt made under a temporary name
        // has to be gone.
        for (const std::string& name : ListTree(m_box.Path(c.mounted)))
            EXPECT_EQ(name.find(kYSetupTemporaryMarker), std::string::npos) << "left: " << name;
    }
}

// The new bytes come in a file that takes the old one's place, so the mode has to be carried over;
// 0750 is unlike what a new file would usually get.
TEST_F(YFileProcessorTest, AReplacedFileKeepsItsPermissions)
{
    Build(R"(<install name="P"><files enabled="1" currentpath="@/app">
               <file name="tool" op="update" data="new"/></files></install>)");
    m_box.WriteFile("app/tool", "old");
    fs::permissions(m_box.Path("app/tool"), fs::perms(0750));

    ASSERT_EQ(Install(), "");
    EXPECT_EQ(m_box.ReadFile("app/tool"), "new");
    EXPECT_EQ(fs::status(m_box.Path("app/tool")).permissions(), fs::perms(0750));
}

// Below the destination a folder that is a link is refused for each kind of entry tried here:
// writing a file, deleting one, and removing the folder itself, whether the link is named by a dir
// element or inside a file's name.
TEST_F(YFileProcessorTest, InstallingNeverWritesThroughAFolderLinkPlantedInTheDestination)
{
    // The refusal names the link in the way, as the walks do.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<dir name="linkdir" op="create"><file name="through.txt" op="create" data="x"/></dir>)",
         "linkdir"},
        {R"(<file name="linkdir/through.txt" op="create" data="x"/>)", "linkdir"},
        {R"(<dir name="linkdir" op="create"><file name="victim.txt" op="delete"/></dir>)",
         "linkdir"},
        {R"(<file name="linkdir/victim.txt" op="delete"/>)", "linkdir"},
        {R"(<dir name="linkdir" op="delete"/>)", "linkdir"},
        {R"(<dir name="real/inner" op="create">)"
         R"(<file name="through.txt" op="create" data="x"/></dir>)",
         "real/inner"},
    };
    m_box.WriteFile("outside/victim.txt", "someone else's");
    // Makes real an ordinary folder, so that the link inner lies one level deeper.
    m_box.WriteFile("dest/app/real/keep", "");
    fs::create_directory_symlink(m_box.Path("outside"), m_box.Path("dest/app/linkdir"));
    fs::create_directory_symlink(m_box.Path("outside"), m_box.Path("dest/app/real/inner"));
    for (const auto& [entries, link] : cases) {
        SCOPED_TRACE(entries);
        m_library.GetFileStream().Close();
        Build(R"(<install name="P"><files enabled="1" currentpath="@/dest/app">)" + entries
              + "</files></install>");
        EXPECT_EQ(Install(), "Could not create path \"" + m_box.Path("dest/app/" + link)
                                 + "\". A link is in the way, and it is not followed./0");
        EXPECT_EQ(ListTree(m_box.Path("outside")), Listing{"victim.txt"});
        EXPECT_EQ(m_box.ReadFile("outside/victim.txt"), "someone else's");
    }
}

TEST_F(YFileProcessorTest, ALinkedMainPathIsUsedAndAFileLinkInItIsReplaced)
{
    // The main path may be a link: the user chose it.
    m_box.WriteFile("outside/victim.txt", "someone else's");
    fs::create_directory(m_box.Path("real"));
    fs::create_directory_symlink(m_box.Path("real"), m_box.Path("app"));
    fs::create_symlink(m_box.Path("outside/victim.txt"), m_box.Path("real/f.txt"));
    Build(R"(<install name="P" mainpath="@/app"><files enabled="1" currentpath="@/app">
               <file name="f.txt" op="create" data="new"/>
               <dir name="sub" op="create"><file name="g.txt" op="create" data="g"/></dir>
             </files></install>)");
    ASSERT_EQ(Install(), "");
    EXPECT_EQ(m_box.ReadFile("outside/victim.txt"), "someone else's");
    EXPECT_FALSE(fs::is_symlink(m_box.Path("real/f.txt")));
    EXPECT_EQ(m_box.ReadFile("real/f.txt"), "new");
    EXPECT_EQ(m_box.ReadFile("real/sub/g.txt"), "g");
}

// A destination below the main path or a system folder, or a level between them, that is a link
// was planted there: installations made those levels. Nothing is written or made through it.
TEST_F(YFileProcessorTest, ALinkedDestinationBelowItsBaseIsRefused)
{
    struct Case {
        const char* link;         // replaced by a link to outside
        const char* destination;  // the component's folder
        // Becomes the createpath attribute, so that the refusal is seen with either value.
        bool createPath;
    };
    // The link is the destination itself or a level above it. For main/data/deeper the link is
    // main/data, so making the missing last folder would create it in the linked folder; the same
    // goes for Shared above Presets.
    const Case cases[] = {
        {"main/data", "@/main/data", false},
        {"main/data", "@/main/data", true},
        {"main/data", "@/main/data/deeper", true},
        {"root/var/lib/Shared", "@/root/var/lib/Shared/Presets", true},
        {"root/var/lib/Shared/Presets", "@/root/var/lib/Shared/Presets", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + (c.createPath ? " made" : ""));
        // remove_all takes away a link without following it, so clearing main and root/var does
        // not empty outside through the link of the case before.
        fs::remove_all(m_box.Path("main"));
        fs::remove_all(m_box.Path("root/var"));
        fs::remove_all(m_box.Path("outside"));
        m_box.WriteFile("outside/f.txt", "someone else's");
        m_box.WriteFile("main/keep", "");
        fs::create_directories(fs::path(m_box.Path(c.link)).parent_path());
        fs::create_directory_symlink(m_box.Path("outside"), m_box.Path(c.link));
        const Listing before = ListTree(m_box.Path("outside"));
        m_library.GetFileStream().Close();
        Build(std::string(R"(<install name="P" mainpath="@/main"><files enabled="1" )")
              + (c.createPath ? "createpath=\"1\" " : "createpath=\"0\" ") + "currentpath=\"" + c.destination
              + R"("><file name="f.txt" op="create" data="ours"/>
                   <dir name="sub" op="create"><file name="g.txt" op="create" data="g"/></dir>
                 </files></install>)");
        const std::string failure = Install();
        // The folder named differs from case to case, so the start and the reason are compared,
        // not the whole message.
        EXPECT_EQ(failure.rfind(Sandboxed("Could not create path \"@/"), 0), 0u) << failure;
        EXPECT_NE(failure.find("A link is in the way"), std::string::npos) << failure;
        EXPECT_EQ(ListTree(m_box.Path("outside")), before);
        EXPECT_EQ(m_box.ReadFile("outside/f.txt"), "someone else's");
    }
}

// A folder of the destination swapped for a link to a folder of someone else's, over and over
// while installing: nothing is written or made through it, whatever moment the swap hits.
TEST_F(YFileProcessorTest, AFolderSwappedForALinkDuringInstallsIsNeverWrittenThrough)
{
    Build(R"(<install name="P"><files enabled="1" currentpath="@/dest/app">
               <dir name="lib" op="create">
                 <file name="victim.txt" op="create" data="ours"/>
                 <file name="gone.txt" op="delete"/>
                 <dir name="deep" op="create"><file name="victim.txt" op="create" data="ours"/></dir>
               </dir></files></install>)");
    // The same names as in the definition, on the level where the entries of lib would land: the
    // creations and the deletion would each have something to damage if the link were followed
    // once.
    m_box.WriteFile("outside/victim.txt", "someone else's");
    m_box.WriteFile("outside/gone.txt", "someone else's");
    m_box.WriteFile("outside/deep/victim.txt", "someone else's");
    const std::string before = YListTree(m_box.Path("outside"));

    // Puts a link to outside where lib was and brings lib back, again and again. Without a single
    // swap the test would show nothing, which is why the count is checked afterwards.
    YLinkSwapRace race(m_box.Path("dest/app/lib"), m_box.Path("outside"), m_box.Path("held/lib"));
    std::set<std::string> failures;
    // By time rather than by swaps: each run is long next to a swap.
    race.Run(
        [&] {
            const std::string failure = Install();
            if (!failure.empty())
                failures.insert(failure);
        },
        2.0, std::numeric_limits<int>::max());
    EXPECT_GT(race.Swaps(), 0);
    EXPECT_EQ(YListTree(m_box.Path("outside")), before);
    // Refused by the check before the walk, or by the walk itself naming what it could not make
    // (the folder it made may be replaced by the one put back, leaving it nowhere to write).
    for (const std::string& failure : failures)
        EXPECT_TRUE(failure == "The installer is corrupt, please download it again.\n"
                               "Invalid file contents./256"
                    || failure.find('"' + m_box.Path("dest/app/lib")) != std::string::npos)
            << failure;
    // The same library and processor succeed once the folder stays in place, so the refusals above
    // came from the swaps.
    EXPECT_EQ(Install(), "") << "without the race";
    EXPECT_EQ(m_box.ReadFile("dest/app/lib/deep/victim.txt"), "ours");
}

// The destination swapped for a link while uninstalling, with many files in it to widen the
// window of each run.
TEST_F(YFileProcessorTest, ADestinationSwappedForALinkDuringUninstallsLeavesWhatItLeadsTo)
{
    constexpr int kFiles = 100;
    std::string entries;
    for (int i = 0; i < kFiles; ++i)
        entries += "<file name=\"f" + std::to_string(i) + ".txt\" op=\"create\" data=\"ours\"/>";
    // Not installed: the payload supplies the tree for the record, and the files are laid out by
    // hand before each removal.
    Build(R"(<install name="P"><files enabled="1" currentpath="@/dest/app">)"
          R"(<dir name="lib" op="create">)" + entries + "</dir></files></install>");
    // The same relative paths as in the product, so a followed link would lead each deletion to a
    // file that exists.
    for (int i = 0; i < kFiles; ++i)
        m_box.WriteFile("outside/lib/f" + std::to_string(i) + ".txt", "someone else's");
    const std::string before = YListTree(m_box.Path("outside"));

    YLinkSwapRace race(m_box.Path("dest/app"), m_box.Path("outside"), m_box.Path("held/app"));
    std::set<std::string> failures;
    // By time rather than by swaps: each run is long next to a swap.
    race.Run(
        [&] {
            // From the sandbox: the uninstallation removes "dest" too when it empties it.
            for (int i = 0; i < kFiles; ++i)
                YWriteBelowNoFollow(m_box.Path(), "dest/app/lib/f" + std::to_string(i) + ".txt",
                                    "ours");
            YFileProcessor uninstaller;
            const std::string failure = Uninstall(uninstaller);
            if (!failure.empty())
                failures.insert(failure);
        },
        2.0, std::numeric_limits<int>::max());
    EXPECT_GT(race.Swaps(), 0);
    EXPECT_EQ(YListTree(m_box.Path("outside")), before);
    // What could not be deleted is counted, never thrown.
    EXPECT_EQ(failures, std::set<std::string>{});
}

// What killed runs left, swept by a run that does nothing else: in the product's own folders every
// temporary of the installation, in a folder it shares with others only those of its files there;
// no other file, nothing through a link, nothing made, and nothing at all for a record the walk
// cannot follow.
TEST_F(YFileProcessorTest, LeftTemporariesGoFromTheProductsFoldersAndNothingElse)
{
    // app is later given as the product's own folder, while system is shared and known through the
    // files the record lists in it. gone and linked are taken away or replaced after the
    // installation, to see that the sweep neither makes folders nor goes through links.
    Build(R"(<install name="P">
               <files name="Main" enabled="1" currentpath="@/app">
                 <file name="a.txt" op="create" data="a"/>
                 <dir name="lib" op="create"><file name="b.txt" op="create" data="b"/></dir>
                 <dir name="linked" op="create"><file name="c.txt" op="create" data="c"/></dir>
               </files>
               <files name="System part" enabled="1" currentpath="@/system">
                 <file name="s.dll" op="create" data="s"/>
                 <file name="s.presets.xml" op="create" data="p"/>
               </files>
               <files name="Gone" enabled="1" currentpath="@/gone">
                 <file name="g.txt" op="create" data="g"/>
               </files></install>)");
    ASSERT_EQ(Install(), "");
    fs::remove_all(m_box.Path("gone"));
    fs::remove_all(m_box.Path("app/linked"));
    fs::create_directory_symlink(m_box.Path("outside"), m_box.Path("app/linked"));
    // Builds a leftover's name as the program forms it: the prefix made from the file's name, then
    // a tag.
    const auto temporary = [](const std::string& file, const char* suffix) {
        return YSetupTemporaryPrefix(file) + suffix;
    };
    // Of a file, of one only a killed update brought, and of a presets file's backup.
    const std::vector<std::string> stale = {
        "app/" + temporary("a.txt", "a1b2c3"), "app/" + temporary("new.bin", "d4e5f6"),
        "app/lib/" + temporary("b.txt", "qwe123"), "system/" + temporary("s.dll", "aaa111"),
        "system/" + temporary("s.presets.xmlbackup", "eee555")};
    // The first differs from a swept name in its tag alone, capitals in place of small letters and
    // digits.
    const std::vector<std::string> kept = {
        "app/" + temporary("a.txt", "ABCDEF"), "app/lib/notes.txt",
        // The marker with no tag, and the form an earlier build wrote (the file's own name for
        // the tag), which a user's names share: of a file there, in a shared folder too, and of a
        // file nobody names.
        std::string("app/lib/") + kYSetupTemporaryMarker + "x1y2z3",
        std::string("app/lib/b.txt") + kYSetupTemporaryMarker + "x1y2z3",
        std::string("app/lib/b.txt") + kYSetupTemporaryMarker + "mycopy",
        std::string("system/s.dll") + kYSetupTemporaryMarker + "backup",
        std::string("app/lib/new.bin") + kYSetupTemporaryMarker + "x1y2z3",
        // Another product's in the shared folder, one whose file is not named, and a backup's
        // of a file that is no presets file.
        "system/" + temporary("other.dll", "bbb222"),
        "system/" + temporary("s.dllbackup", "fff666"),
        std::string("system/") + kYSetupTemporaryMarker + "ccc333",
        // Below the link.
        "outside/" + temporary("c.txt", "ddd444")};
    for (const std::vector<std::string>* list : {&stale, &kept})
        for (const std::string& name : *list)
            m_box.WriteFile(name, "left");
    const Listing before = ListTree(m_box.Path());
    std::unique_ptr<YXMLItem> state = ParseXML(Serialized(m_library));

    // One name that leads out: the record is not followed at all.
    std::string text = Serialized(m_library);
    // Finds the start of the element that holds g.txt, the last file of the last component. The
    // bad name thus comes after app and system, and a sweep that went ahead folder by folder would
    // already have removed their leftovers.
    const size_t at = text.rfind("<file", text.find("\"g.txt\""));
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "<file name=\"../escape.txt\" op=\"create\"/>");
    std::unique_ptr<YXMLItem> damaged = ParseXML(text);
    YFileProcessor sweep;
    sweep.SetProductFolders({Y(m_box.Path("app"))});
    EXPECT_NE(Failure([&] { sweep.RemoveLeftTemporaries(damaged.get()); }), "");
    EXPECT_EQ(ListTree(m_box.Path()), before);

    // The same object goes on after the refused record, and now removes the five leftovers and
    // nothing more.
    EXPECT_EQ(Failure([&] { sweep.RemoveLeftTemporaries(state.get()); }), "");
    // Everything from before except the stale names, so a file lost or made anywhere in the
    // sandbox shows.
    Listing expected;
    for (const std::string& name : before)
        if (std::find(stale.begin(), stale.end(), name) == stale.end())
            expected.push_back(name);
    EXPECT_EQ(ListTree(m_box.Path()), expected);
}

namespace {

// Takes the units by count and unconverted, so lone surrogates and a zero unit arrive in the name
// as written.
YString Units(const std::u16string& text) { return YString::FromUnits(text.data(), int(text.size())); }

} // namespace

// A name holding a lone surrogate is checked as it stands, but the conversion for the file system
// used to drop the surrogate (and the unit after a high one), turning ".<surrogate>." into "..".
TEST_F(YFileProcessorTest, NamesTheFileSystemWouldGetAlteredAreRefusedInEveryMode)
{
    // In the first name, losing the lone DC00 between the two dots leaves "..". In the second,
    // losing D800 and the dot after it leaves ".." as well, and both then lead to dest/outside.
    // The last name holds a zero unit, where a name passed on as a C string would end after
    // "victim".
    const std::u16string names[] = {
        u".\xDC00./outside/victim",
        u".\xD800../outside/victim",
        u"..\xD800/outside/victim",
        u"sub/.\xDC00./../outside/victim",
        u"victim" + std::u16string(1, 0) + u"/../../outside/victim",
    };
    for (const std::u16string& name : names) {
        // "uninstall" reads the name from a record, the other two from the installer's own tree,
        // with an entry that deletes or creates.
        for (const char* mode : {"uninstall", "delete", "create"}) {
            SCOPED_TRACE(Utf8(Units(name)) + " in " + mode);
            fs::remove_all(m_box.Path("dest"));
            m_box.WriteFile("dest/outside/victim", "someone else's");
            m_box.WriteFile("dest/app/mine", "installed");
            m_library.GetFileStream().Close();
            const std::string op = std::string(mode) == "delete" ? "delete" : "create";
            // The placeholder is renamed on the parsed tree afterwards, because the definition is
            // UTF-8 text, which cannot hold a lone surrogate in valid form.
            Build(R"(<install name="P"><files enabled="1" currentpath="@/dest/app">
                       <file name="mine" op="create" data="m"/>
                       <file name="placeholder" op=")" + op + R"(" data="evil"/>
                     </files></install>)");
            const Listing before = ListTree(m_box.Path());
            if (std::string(mode) == "uninstall") {
                std::unique_ptr<YXMLItem> state = ParseXML(Serialized(m_library));
                state->FindSubItem("files")
                    ->FindSubItemWithAttribute("file", "name", "placeholder")
                    ->SetAttribute("name", Units(name));
                YFileProcessor uninstaller;
                const std::string failure = Failure([&] {
                    uninstaller.CheckAndCopyFiles(state.get(), nullptr, nullptr, nullptr, nullptr,
                                                  &m_totalBar, 1);
                });
                // The odd name in the middle is left out of the comparison; the text before and
                // after it is constant.
                EXPECT_EQ(failure.rfind("The installation's record names \"", 0), 0u) << failure;
                EXPECT_NE(failure.find("\", which lies outside the product; nothing has been "
                                       "removed./256"),
                          std::string::npos)
                    << failure;
            } else {
                m_library.FindSubItem("files")
                    ->FindSubItemWithAttribute("file", "name", "placeholder")
                    ->SetAttribute("name", Units(name));
                EXPECT_EQ(Install(), "The installer is corrupt, please download it again.\n"
                                     "Invalid file contents./256");
            }
            EXPECT_EQ(ListTree(m_box.Path()), before);
            EXPECT_EQ(m_box.ReadFile("dest/outside/victim"), "someone else's");
        }
    }
}

// Every name the processor accepts, as the text the file system gets, stays inside its folder:
// names of up to three parts from pieces with dots and surrogates in every position.
TEST_F(YFileProcessorTest, NoAcceptedNameReachesOutsideItsFolder)
{
    // Ten pieces in three places give 1000 names. Some turn into a parent step only when a
    // surrogate is lost, others are well formed, like the pair D800 DC00, and the empty piece
    // yields doubled or leading slashes.
    const std::u16string pieces[] = {u".",        u"..",      u"a",         u"\xDC00",
                                     u".\xDC00.", u"\xD800.", u".\xD800..", u"\xD800\xDC00",
                                     u"..\xDC00", u""};
    // Three parent steps, the most a name of three parts holds, lead from here up to "a", still
    // below the sandbox folder.
    const std::string folder = m_box.Path("a/b/c/in");
    fs::create_directories(folder);
    int accepted = 0;
    for (const auto& p1 : pieces) {
        for (const auto& p2 : pieces) {
            for (const auto& p3 : pieces) {
                const std::u16string name = p1 + u"/" + p2 + u"/" + p3;
                // Where a name leads is judged by the converted text, since that is what the file
                // system would get, not the units the check saw.
                const std::string system = Utf8(Units(name));
                const fs::path resolved = (fs::path(folder) / system).lexically_normal();
                const std::string relative = resolved.lexically_relative(folder).string();
                const bool outside = relative.empty() || relative == ".." || relative.rfind("../", 0) == 0;
                // A file is set at the place outside, so that a deletion reaching it would be
                // noticed.
                if (outside) {
                    fs::create_directories(resolved.parent_path());
                    std::ofstream(resolved) << "canary";
                }
                YXMLItem element;
                element.name = "files";
                YXMLItem* file = element.AddSubItem("file");
                file->SetAttribute("name", Units(name));
                file->SetAttribute("op", "delete");
                YStringListPair options;
                // With uninstall set and the op "delete", the processor is asked to remove the
                // named file, so a name that led out would cost the canary.
                options.uninstall = 1;
                YFileProcessor processor;
                // Refused or accepted, both are fine here; what counts is whether the file outside
                // is still there.
                const std::string failure = Failure(
                    [&] { processor.ExecuteFileOperations(Y(folder), &element, 1, options); });
                if (failure.empty())
                    ++accepted;
                if (outside) {
                    EXPECT_TRUE(fs::exists(resolved)) << system << " reached " << resolved;
                    std::error_code ignored;
                    fs::remove(resolved, ignored);
                }
            }
        }
    }
    // Were every name refused, the loop would say nothing about accepted ones.
    EXPECT_GT(accepted, 0);
}
