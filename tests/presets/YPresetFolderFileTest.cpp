// Preset folder files: a folder (or the whole document) written out, and a file's contents put in
// place of a folder's, with the question, the save, the rebuilt tree, and the refusals that
// leave everything as it was.
#include "tests/presets/YPresetWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Unnamed presets stay plain, so the texts below are what the files hold.
const char* const kDocument =
    "<ytestpresetspresets ExchangeIndex=\"4\" LastOnlineExchange=\"2026-01-02 03:04:05\">"
    "<preset value=\"r0\"/>"
    "<Directory Name=\"A\"><preset value=\"a0\"/><preset value=\"a1\"/>"
    "<Directory Name=\"A1\"><preset value=\"x\"/></Directory></Directory>"
    "<Directory Name=\"Empty\"/>"
    "</ytestpresetspresets>";

// Compared in full with the questions the window records, so a change of wording in the window has
// to be made here too.
const char* const kQuestion =
    "This function will replace remove all presets in selected directory and replace them with "
    "presets loaded from the file. Are you sure you want to continue?";

// Only line feeds go; spaces and tabs stay and still count in a comparison. The text is taken by
// value, so the caller's string is not changed.
std::string Compact(std::string text)
{
    std::erase(text, '\n');
    return text;
}

// Each TEST_F gets a fresh fixture, but the cases looped over inside one test share g. What g
// records (questions, errors) therefore piles up from case to case, and a loop that checks exact
// contents clears the lists first.
class PresetFolderFileTest : public ::testing::Test {
protected:
    PresetFolderFileTest() : g(false) {}

    std::string Path(const std::string& name) { return g.box.Path(name); }
    // A folder file written by the test.
    std::string Folder(const std::string& name, const std::string& contents)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(Path(name), std::ios::binary) << contents;
        return Path(name);
    }
    // A file as the presets reader reads it, compactly.
    std::string Read(const std::string& path)
    {
        // A null document becomes a marker text, so an unparsable file shows up as a failed
        // comparison and not as a null dereference.
        auto document = ParseXML(YReadFile(path));
        return document ? Compact(ToText(*document)) : "(unreadable)";
    }
    // The tree's nodes, parents before children.
    std::vector<std::string> Folders()
    {
        // The depth is not recorded, only the order: kDocument gives (root), A, A1, Empty, where
        // A1 is inside A and Empty beside it.
        std::vector<std::string> names;
        Walk(g.Tree()->GetRoot(), names);
        return names;
    }
    static void Walk(YPresetTree* node, std::vector<std::string>& names)
    {
        // The root is recognised by having no parent, whatever its name is, so it reads the same
        // in all expectations.
        names.push_back(node->parent ? YToSystemText(node->name) : "(root)");
        for (int i = 0; i < node->GetChildCount(); ++i)
            Walk(node->GetChild(i), names);
    }

    YPresetWindowGui g;
};

} // namespace

TEST_F(PresetFolderFileTest, ExportWritesTheFolderOrTheWholeDocumentAndChangesNothing)
{
    struct Case {
        const char* folder;  // "" for the root
        std::string file;
    };
    // The root case expects the document element with its attributes, while a folder case expects
    // the Directory element itself as the top of the file, not just its children.
    const Case cases[] = {
        {"A",
         "<Directory Name=\"A\"><preset value=\"a0\"/><preset value=\"a1\"/>"
         "<Directory Name=\"A1\"><preset value=\"x\"/></Directory></Directory>"},
        {"", kDocument},
        {"Empty", "<Directory Name=\"Empty\"/>"},
    };
    // Written and opened once for all cases, as an export must leave the document usable for the
    // next one. The bytes taken here are compared after the loop, which covers the three exports
    // together.
    g.WriteFile(kDocument);
    g.Open();
    const std::string before = g.FileBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        g.SelectFolder(c.folder);
        const std::string path = Path("out.ypresets");
        g.window->ExportFolder(YFromSystemText(path));
        const std::string bytes = YReadFile(path);
        // With a start position of 0, rfind can match only at the very beginning, so 0 means the
        // declaration is a prefix and anything else gives npos.
        EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << bytes;
        // The expected text goes through the same parser and writer as the file, so only the
        // content can differ, not the formatting.
        EXPECT_EQ(Read(path), Compact(ToText(*ParseXML(c.file))));
        // Needs xmllint on the PATH: a shell that cannot find it returns a non-zero status, which
        // fails the check just like malformed XML. The quotes keep a path with spaces in one
        // argument.
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
        EXPECT_TRUE(g.errors.empty());
    }
    EXPECT_EQ(g.FileBytes(), before);
    EXPECT_TRUE(g.questions.empty());

    // A place that cannot be written: the writer's message, no file.
    g.window->ExportFolder(YFromSystemText(Path("no/such/folder/out.ypresets")));
    // The list was empty after every case above, so the single entry comes from this export.
    EXPECT_EQ(g.errors.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Path("no/such/folder/out.ypresets")));
}

TEST_F(PresetFolderFileTest, ImportReplacesTheFolderAfterTheQuestion)
{
    // The element name "other" and its attributes appear in no expected text below: an import
    // takes the children of the file's top element and leaves the target's own name and attributes
    // alone. ExchangeIndex thus stays 4 and does not become 99.
    const std::string rootFile = Folder(
        "root.ypresets",
        "<other ExchangeIndex=\"99\" Foreign=\"1\"><preset value=\"n0\"/>"
        "<Directory Name=\"N\"><preset value=\"n1\"/></Directory></other>");
    struct Case {
        const char* what;
        const char* folder;
        bool yes;
        std::string file;  // the presets file afterwards; "" for unchanged
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"into an empty subfolder", "Empty", true,
         "<ytestpresetspresets ExchangeIndex=\"4\" LastOnlineExchange=\"2026-01-02 03:04:05\">"
         "<preset value=\"r0\"/>"
         "<Directory Name=\"A\"><preset value=\"a0\"/><preset value=\"a1\"/>"
         "<Directory Name=\"A1\"><preset value=\"x\"/></Directory></Directory>"
         "<Directory Name=\"Empty\"><preset value=\"n0\"/>"
         "<Directory Name=\"N\"><preset value=\"n1\"/></Directory></Directory>"
         "</ytestpresetspresets>",
         {"(root)", "A", "A1", "Empty", "N"}},
        {"into the root", "", true,
         "<ytestpresetspresets ExchangeIndex=\"4\" LastOnlineExchange=\"2026-01-02 03:04:05\">"
         "<preset value=\"n0\"/><Directory Name=\"N\"><preset value=\"n1\"/></Directory>"
         "</ytestpresetspresets>",
         {"(root)", "N"}},
        {"answered No", "A", false, "", {"(root)", "A", "A1", "Empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written and opened again for each case, because a confirmed import saves and would leave
        // the next case with a changed document.
        g.WriteFile(kDocument);
        g.Open();
        const std::string before = g.FileBytes();
        g.SelectFolder(c.folder);
        g.questions.clear();
        // Set before the call, since the import asks and takes its answer while it runs.
        g.questionAnswers = {c.yes};
        g.window->ImportFolder(YFromSystemText(rootFile));
        EXPECT_EQ(g.questions, std::vector<std::string>{kQuestion});
        EXPECT_TRUE(g.errors.empty());
        EXPECT_EQ(Folders(), c.folders);
        // An empty expectation marks the declined import: bytes and selection must be as before,
        // and the checks for a finished import are skipped.
        if (c.file.empty()) {
            EXPECT_EQ(g.FileBytes(), before);
            EXPECT_EQ(g.SelectedFolder(), c.folder);
            continue;
        }
        EXPECT_EQ(Compact(g.FileText()), Compact(ToText(*ParseXML(c.file))));
        // The document in memory and the saved file must agree, so the import cannot have changed
        // just one of them.
        EXPECT_EQ(Compact(g.DocumentText()), Compact(g.FileText()));
        // The rebuilt tree selects the root, even when the import went into a subfolder.
        EXPECT_EQ(g.SelectedFolder(), "(root)");
        std::vector<std::string> rows;
        for (int i = 0; i < g.List()->GetItemCount(); ++i)
            rows.push_back(YToSystemText(g.window->GetRowPreset(i)->GetAttribute("value", "")));
        // The list shows the direct presets of the selected root. An import into Empty leaves r0
        // there; an import into the root puts n0 in its place, while n1 stays out of the list
        // because it lies in folder N.
        EXPECT_EQ(rows, c.folder[0] ? std::vector<std::string>{"r0"}
                                    : std::vector<std::string>{"n0"});
    }
}

// Builds its own window with the default constructor argument, where the fixture passes false. The
// preset has a name here, and the save is expected to pack it.
TEST(PresetFolderFileNamedTest, ImportedNamedPresetsArePackedByTheSave)
{
    YPresetWindowGui named;
    named.WriteFile("<ytestpresetspresets><Directory Name=\"A\"/></ytestpresetspresets>");
    named.Open();
    const std::string path = named.box.Path("named.ypresets");
    // The stream closes at the end of the statement, so the import below finds a complete file.
    std::ofstream(path) << "<f><preset name=\"Lead\" value=\"7\"/></f>";
    named.SelectFolder("A");
    named.questionAnswers = {true};
    named.window->ImportFolder(YFromSystemText(path));
    // Parses what the save wrote, not the document in memory, as the packing is checked on the
    // file. The ASSERTs that follow stop the test before a null item would be used.
    auto file = ParseXML(named.FileBytes());
    ASSERT_NE(file, nullptr);
    YXMLItem* folder = file->FindSubItem("Directory");
    ASSERT_NE(folder, nullptr);
    YXMLItem* preset = folder->FindSubItem("preset");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(YToSystemText(preset->GetAttribute("compressed", "")), "1");
    // The name stays readable as an attribute of the packed item, without unpacking it.
    EXPECT_EQ(YToSystemText(preset->GetAttribute("name", "")), "Lead");
    YXMLItem plain;
    YDecompressPreset(*preset, plain);
    EXPECT_EQ(ToText(plain), "<preset name=\"Lead\" value=\"7\"/>");
}

TEST_F(PresetFolderFileTest, AFileThatCannotBeImportedIsRefusedBeforeTheQuestion)
{
    struct Case {
        const char* what;
        std::string contents;  // "" for a missing file
        const char* error;     // "" for any message
    };
    // The nameless Directory sits inside a named one, so a check of the top level alone would miss
    // it and the question would be asked.
    const Case cases[] = {
        {"a folder without Name",
         "<f><Directory Name=\"ok\"><Directory><preset value=\"1\"/></Directory></Directory></f>",
         "Could not find required attribute (Name)."},
        {"not XML", "just text", ""},
        {"missing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.WriteFile(kDocument);
        g.Open();
        const std::string before = g.FileBytes();
        const std::string document = g.DocumentText();
        g.SelectFolder("A");
        g.questions.clear();
        g.errors.clear();
        // Takes away the previous case's file, otherwise the "missing" case would find the one
        // from "not XML". Removing a file that does not exist is no error here.
        std::filesystem::remove(Path("bad.ypresets"));
        if (!c.contents.empty())
            Folder("bad.ypresets", c.contents);
        g.window->ImportFolder(YFromSystemText(Path("bad.ypresets")));
        EXPECT_TRUE(g.questions.empty());
        ASSERT_EQ(g.errors.size(), 1u);
        // Only the first case fixes the wording; for the others it is enough that exactly one
        // error was reported.
        if (*c.error) {
            EXPECT_EQ(g.errors[0], c.error);
        }
        EXPECT_EQ(g.FileBytes(), before);
        // The refusal has to leave the document in memory alone as well as the file on disk.
        EXPECT_EQ(g.DocumentText(), document);
        EXPECT_EQ(g.SelectedFolder(), "A");
        EXPECT_EQ(Folders(), (std::vector<std::string>{"(root)", "A", "A1", "Empty"}));
    }
}

TEST_F(PresetFolderFileTest, TheButtonsChooseTheFileInTheSharedFileDialog)
{
    g.WriteFile(kDocument);
    g.Open();
    const std::string before = g.FileBytes();
    g.SelectFolder("A");
    // Presses a button and pumps the events, so that the outcome can be checked on the next line.
    auto press = [&](const char* button) {
        g.gui.PressAfterInputBlock(g.window, button);
        g.Pump();
    };

    // Cancel in either dialog: nothing written, nothing asked, nothing changed.
    press("export");
    press("import");
    // No answer for the dialogs is set yet, so both end without a file. The captions are recorded
    // in the order of opening, which also shows that each button opens its own dialog.
    EXPECT_EQ(g.fileDialogs,
              (std::vector<std::string>{"Export preset directory", "Import preset directory"}));
    EXPECT_TRUE(g.questions.empty());
    EXPECT_TRUE(g.errors.empty());
    EXPECT_EQ(g.FileBytes(), before);
    EXPECT_EQ(g.SelectedFolder(), "A");

    // Ok: the export lands in the chosen folder with the type's extension, and the import of that
    // file into another folder reads it back.
    const std::string folder = Path("exports");
    std::filesystem::create_directories(folder);
    std::vector<std::string> captions;
    // Captures locals of this test by reference, so it must not run after the test body has ended.
    // Both presses below use it.
    g.fileDialogAnswer = [&](YFileDialog& dialog) {
        captions.push_back(YToSystemText(dialog.GetFilterCaption(0)));
        dialog.SetRelativeDirectory(YFromSystemText(folder), false);
        // Saving types a bare "out", leaving the extension to the dialog; opening names the
        // existing file in full.
        if (dialog.IsSaveMode())
            dialog.GetFileNameEdit()->SetText("out");
        else
            dialog.SetFileName("out.ypresets", false);
        g.gui.PressButton(&dialog, "ok");
    };
    // Folder A is still selected, since the cancelled dialogs left the selection alone.
    press("export");
    EXPECT_EQ(Read(folder + "/out.ypresets"),
              Compact(ToText(*ParseXML("<Directory Name=\"A\"><preset value=\"a0\"/>"
                                       "<preset value=\"a1\"/><Directory Name=\"A1\">"
                                       "<preset value=\"x\"/></Directory></Directory>"))));
    g.SelectFolder("Empty");
    g.questionAnswers = {true};
    press("import");
    EXPECT_EQ(captions, (std::vector<std::string>{"Preset directories (ypresets)",
                                                  "Preset directories (ypresets)"}));
    EXPECT_EQ(g.questions, std::vector<std::string>{kQuestion});
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(g.errors.empty()) << g.errors.front();
    // A1 is listed twice, once under A and once under Empty. The exported folder A is the file's
    // top element, so only its contents arrive and no second A appears.
    EXPECT_EQ(Folders(), (std::vector<std::string>{"(root)", "A", "A1", "Empty", "A1"}));
}
