// The preset window over a recording target: the folder tree built from the document, showing and
// counting presets, what opening does to the file and to the saved state, and the commands,
// with the file read back after each of them.
#include "core/YTranslationTable.h"
#include "tests/presets/YPresetWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Root presets r0 r1, folder A (a0, empty subfolder A1), folder B (b0 b1 b2): collected as
// r0 r1 a0 b0 b1 b2.
const char* const kFolders =
    "<ytestpresetspresets>"
    "<preset name=\"r0\" value=\"0\"/><preset name=\"r1\" value=\"1\"/>"
    "<Directory Name=\"A\"><preset name=\"a0\" value=\"2\"/><Directory Name=\"A1\"/></Directory>"
    "<Directory Name=\"B\"><preset name=\"b0\" value=\"3\"/><preset name=\"b1\" value=\"4\"/>"
    "<preset name=\"b2\" value=\"5\"/></Directory>"
    "</ytestpresetspresets>";

// The element of the preset named name in the window's document.
YXMLItem* PresetNamed(YPresetWindowBase* window, const std::string& name)
{
    // Searches all folders in document order and returns the first match, or null. Packed presets
    // are found too, since their name stays readable. A preset without the attribute reads as an
    // empty name.
    YList<YXMLItem*> presets;
    YCollectPresets(&window->GetDocument(), presets);
    for (YXMLItem* preset : presets)
        if (YToSystemText(preset->GetAttribute("name", "")) == name)
            return preset;
    return nullptr;
}

// The plain form of a preset, written compactly.
std::string Unpacked(YXMLItem* preset)
{
    // Unpacks into a separate element, so the preset in the window's document stays packed and
    // later comparisons with the file still hold.
    YXMLItem plain;
    YDecompressPreset(*preset, plain);
    return ToText(plain);
}

// Each test gets its own window, manager and target. This one names its presets; tests of unnamed
// presets build a second YPresetWindowGui with false.
class PresetWindowTest : public ::testing::Test {
protected:
    YPresetWindowGui g;
};

} // namespace

// ---- the folder tree ----

TEST_F(PresetWindowTest, TreeHasANodePerFolderAndNoneForPresets)
{
    g.WriteFile(kFolders);
    g.Open();
    std::vector<std::tuple<std::string, int, bool>> nodes;
    // Walks the tree in the order of its rows, a folder before its subfolders, so the list below
    // checks order and depth together.
    for (YPresetTree* node = g.Tree()->GetFirstItem(); node; node = g.Tree()->GetNextItem(node))
        nodes.emplace_back(YToSystemText(node->name), node->depth,
                           (node->flags & YTreeItemFlags::kOpen) != 0);
    const std::vector<std::tuple<std::string, int, bool>> expected = {
        {"", 0, true}, {"A", 1, true}, {"A1", 2, true}, {"B", 1, true}};
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(g.Node("A1")->parent, g.Node("A"));
    EXPECT_EQ(g.Node("A")->next, g.Node("B"));
    EXPECT_EQ(g.Node("B")->previous, g.Node("A"));
    EXPECT_EQ(g.Node("A1")->children.GetCount(), 0);
    // Nodes refer to elements of the window's own document, not to copies; the commands rely on
    // this to change the document through the selected node.
    EXPECT_EQ(g.Node("")->folder, &g.window->GetDocument());
    EXPECT_EQ(YToSystemText(g.Node("B")->folder->GetAttribute("Name", "")), "B");
}

TEST_F(PresetWindowTest, RootRowReadsDefaultInItalicWhateverItsName)
{
    // Both the document's Name and the node's name are set to "Mine", so the caption can only come
    // from the node being the root.
    g.WriteFile("<ytestpresetspresets Name=\"Mine\"><Directory Name=\"A\"/></ytestpresetspresets>");
    g.Open();
    YPresetTree* root = g.Tree()->GetRoot();
    root->name = "Mine";
    YContentDataRef content;
    root->GetContent(content, g.Tree(), 0);
    EXPECT_EQ(content.GetText(), YTranslate("Default"));
    EXPECT_EQ(content->font, int32_t(YStdFont::Italic));
    // The same content object is passed again after the root left it italic, so a folder row has
    // to set its own font and not inherit the last one.
    g.Node("A")->GetContent(content, g.Tree(), 0);
    EXPECT_EQ(YToSystemText(content.GetText()), "A");
    EXPECT_NE(content->font, int32_t(YStdFont::Italic));
}

TEST_F(PresetWindowTest, FolderWithoutNameOpensNoWindowAndKeepsTheOldOne)
{
    g.WriteFile(kFolders);
    g.Open();
    YPresetWindowBase* old = g.window;
    // The nameless folder sits one level down, so the name has to be demanded while building
    // subfolders as well as at the top.
    g.WriteFile("<ytestpresetspresets><Directory Name=\"A\"><Directory/></Directory>"
                "</ytestpresetspresets>");
    // Written as try and catch because the message is checked too, not just the type of the
    // exception.
    try {
        g.manager.ShowPresetWindow(nullptr);
        ADD_FAILURE() << "the window opened";
    } catch (const YException& e) {
        EXPECT_EQ(YToSystemText(e.message), "Could not find required attribute (Name).");
    }
    EXPECT_EQ(g.manager.GetPresetWindow(), old);
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 1);
    // The old window still shows its own document although the file has changed, so the new tree
    // must be built before the old window is given up.
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"r0", "r1"}));
}

// ---- showing a preset and the current index ----

TEST_F(PresetWindowTest, SelectPresetShowsItsFolderAndRow)
{
    g.WriteFile(kFolders);
    g.Open();
    struct Case {
        const char* preset;
        const char* folder;
        int row;
        int index;
    };
    // The row counts within the folder, the index over the whole document: b2 is row 2 of B, and 2
    // root presets + 1 in A + 2 gives index 5. Each case after the first lies in another folder
    // than the one before.
    const Case cases[] = {
        {"r1", "(root)", 1, 1}, {"b2", "B", 2, 5}, {"a0", "A", 0, 2}, {"b1", "B", 1, 4},
        {"r0", "(root)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        YXMLItem* preset = PresetNamed(g.window, c.preset);
        g.window->SelectPreset(preset);
        EXPECT_EQ(g.SelectedFolder(), c.folder);
        EXPECT_EQ(g.List()->GetSelected(), c.row);
        EXPECT_EQ(g.window->GetRowPreset(c.row), preset);
        g.window->SetCurrentPreset(preset);
        EXPECT_EQ(g.manager.GetCurrentPresetIndex(), c.index);
    }
}

TEST_F(PresetWindowTest, ForeignPresetIsNoCurrentPresetAndNextAppliesTheFirst)
{
    g.WriteFile(kFolders);
    g.Open();
    // It bears the name of a real preset but is not in the document, so the current preset has to
    // be found by element and not by name.
    YXMLItem stranger;
    stranger.name = "preset";
    stranger.SetAttribute("name", "b1");
    g.window->SetCurrentPreset(&stranger);
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), -1);
    // From -1 a step of 1 leads to 0, so having no current preset needs no special treatment by
    // the caller.
    ASSERT_TRUE(g.manager.StepPreset(nullptr, 1));
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 0);
    ASSERT_FALSE(g.target.loaded.empty());
    EXPECT_NE(g.target.loaded.back().find("name=\"r0\""), std::string::npos);
}

// ---- opening ----

TEST_F(PresetWindowTest, ButtonsFollowTheFolderAndTheRows)
{
    g.WriteFile(kFolders);
    g.Open();
    YControl* tree = g.Tree();
    YControl* list = g.List();
    // The two flags are independent: the tree's buttons depend on whether a folder other than the
    // root is selected, the list's on whether the folder has rows.
    struct Case {
        const char* folder;
        bool folderButtons;
        bool presetButtons;
    };
    // The root (two presets), an empty folder, a folder with presets.
    const Case cases[] = {{"", false, true}, {"A1", true, false}, {"B", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        g.SelectFolder(c.folder);
        EXPECT_EQ(YPresetWindowGui::ButtonOf(tree, "rename")->IsEnabled(), c.folderButtons);
        EXPECT_EQ(YPresetWindowGui::ButtonOf(tree, "delete")->IsEnabled(), c.folderButtons);
        EXPECT_TRUE(YPresetWindowGui::ButtonOf(tree, "add")->IsEnabled());
        EXPECT_TRUE(YPresetWindowGui::ButtonOf(tree, "export")->IsEnabled());
        EXPECT_TRUE(YPresetWindowGui::ButtonOf(tree, "import")->IsEnabled());
        // "delete" exists at both controls, so each button is looked up under the tree or the list
        // and not in the whole window.
        for (const char* name : {"load", "replace", "delete"})
            EXPECT_EQ(YPresetWindowGui::ButtonOf(list, name)->IsEnabled(), c.presetButtons) << name;
        EXPECT_TRUE(YPresetWindowGui::ButtonOf(list, "add")->IsEnabled());
    }
}

TEST_F(PresetWindowTest, OnlyRootPresetsShowTheRootAlone)
{
    g.WriteFile("<ytestpresetspresets><preset name=\"x\"/><preset name=\"y\"/></ytestpresetspresets>");
    g.Open();
    EXPECT_EQ(g.Tree()->GetNextItem(g.Tree()->GetFirstItem()), nullptr);
    EXPECT_EQ(g.SelectedFolder(), "(root)");
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(YPresetWindowGui::ButtonOf(g.Tree(), "rename")->IsEnabled());
    EXPECT_FALSE(YPresetWindowGui::ButtonOf(g.Tree(), "delete")->IsEnabled());
    EXPECT_EQ(g.window->GetCaption(), YTranslate("Presets"));
    EXPECT_EQ(g.window->GetName(), YString("ytestpresets"));
    EXPECT_NE(YHeadlessFixture::Find(g.window, "closebutton"), nullptr);
}

TEST_F(PresetWindowTest, CurrentPresetOverridesTheSavedFolder)
{
    // A first window leaves folder B and its second row in the saved state.
    g.WriteFile(kFolders);
    // Without a current preset nothing is preselected, so the folder and row chosen below are what
    // the closing window saves.
    g.manager.SetCurrentPresetIndex(-1);
    g.Open();
    g.SelectFolder("B");
    g.SelectRow(1);
    g.window->CloseModeless();
    g.Pump();
    // The cases below depend on this file; without it they would fail for a misleading reason.
    ASSERT_TRUE(std::filesystem::exists(
        YToSystemText(g.gui.application.GetDataDirectory()) + "/ytestpresets.winstate"));

    struct Case {
        int index;
        const char* folder;
        int row;
    };
    // a0 is the third preset; -1 and 6 find none, so the saved state stands.
    const Case cases[] = {{2, "A", 0}, {-1, "B", 1}, {6, "B", 1}, {5, "B", 2}};
    // The six presets have indices 0 to 5, so 6 is just past the end and must act like -1. Index 5
    // picks row 2 of B, which tells it apart from the saved row 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        g.manager.SetCurrentPresetIndex(c.index);
        g.Open();
        EXPECT_EQ(g.SelectedFolder(), c.folder);
        EXPECT_EQ(g.List()->GetSelected(), c.row);
        // Closing writes the state again, as it was read when nothing was preselected.
        g.SelectFolder("B");
        // Restores folder B and row 1, so each case starts from the same saved state whatever the
        // one before selected.
        g.SelectRow(1);
        g.window->CloseModeless();
        g.Pump();
    }
}

TEST_F(PresetWindowTest, ColumnWidthIsTheWidestRowPlusTen)
{
    // Characters are 10 pixels wide: the longest name is 120 pixels.
    g.WriteFile("<ytestpresetspresets><preset name=\"short\"/><preset name=\"twelve chars\"/>"
                "<preset name=\"x\"/></ytestpresetspresets>");
    g.Open();
    EXPECT_EQ(g.List()->GetColumnWidth(), 130);
    EXPECT_TRUE(g.List()->GetListFlags() & YListBox::kComputeColumnCount);
    // A resize refills the list and keeps the measure.
    g.window->SetSize(g.window->GetSize().width + 200, g.window->GetSize().height);
    // The resize takes effect when the pending events are handled. The three rows checked below
    // also show that the refill replaces the old rows and does not add to them.
    g.Pump();
    EXPECT_EQ(g.List()->GetColumnWidth(), 130);
    EXPECT_EQ(g.Rows().size(), 3u);
}

TEST_F(PresetWindowTest, UnnamedPresetsShowSwatchesAndNamedOnesWithoutNameNoRow)
{
    {
        // Lives in its own scope so that this second window and its manager are gone before the
        // named one is opened.
        YPresetWindowGui unnamed(false);
        unnamed.WriteFile("<ytestpresetspresets><preset value=\"FF0000FF\"/>"
                          "<preset value=\"00FF00FF\"/></ytestpresetspresets>");
        unnamed.Open();
        EXPECT_EQ(unnamed.List()->GetItemCount(), 2);
        EXPECT_EQ(unnamed.List()->GetColumnWidth(), YTestSwatch::kWidth + 10);
    }
    // A named window leaves out a preset without "name" and shows an empty one as such.
    g.WriteFile("<ytestpresetspresets><preset value=\"1\"/><preset name=\"\"/><preset name=\"n\"/>"
                "</ytestpresetspresets>");
    g.Open();
    // Three presets give two rows, so a row number is not a position in the folder: row 1 is the
    // third preset. Commands must go through the row's preset.
    ASSERT_EQ(g.List()->GetItemCount(), 2);
    EXPECT_EQ(YToSystemText(g.List()->GetItem(0)->GetText()), "Unnamed preset");
    EXPECT_EQ(YToSystemText(g.List()->GetItem(1)->GetText()), "n");
}

TEST_F(PresetWindowTest, FirstOpeningPacksPlainPresetsAndASecondWritesNothing)
{
    g.WriteFile(kFolders);
    g.Open();
    const std::string packed = g.FileBytes();
    EXPECT_NE(packed.find("compressed=\"1\""), std::string::npos);
    // The settings are readable only after unpacking, so no plain "value" attribute may remain in
    // the file.
    EXPECT_EQ(packed.find("value="), std::string::npos);
    EXPECT_EQ(g.FileText(), g.DocumentText());
    EXPECT_EQ(Unpacked(PresetNamed(g.window, "b1")), "<preset name=\"b1\" value=\"4\"/>");

    // Equal bytes alone would not reveal a rewrite with the same content, so the file is dated a
    // day back and has to keep that time.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(g.FilePath(), old);
    g.Open();
    EXPECT_EQ(g.FileBytes(), packed);
    EXPECT_EQ(std::filesystem::last_write_time(g.FilePath()), old);
}

TEST_F(PresetWindowTest, OpeningAgainReplacesTheWindow)
{
    g.WriteFile(kFolders);
    g.Open();
    // Only the address is compared later; the window behind it is not used again once the second
    // one is open.
    YPresetWindowBase* first = g.window;
    g.Open();
    EXPECT_NE(g.window, first);
    EXPECT_EQ(g.gui.windows->GetWindowList().GetCount(), 1);
    EXPECT_EQ(g.gui.windows->GetWindowList()[0], g.window);
    EXPECT_TRUE(g.window->IsWindowVisible());
}

TEST_F(PresetWindowTest, MissingFileOpensEmptyAndCreatesNothing)
{
    g.Open();
    EXPECT_EQ(g.List()->GetItemCount(), 0);
    EXPECT_EQ(g.Tree()->GetNextItem(g.Tree()->GetFirstItem()), nullptr);
    // Merely looking at the presets must not leave a file behind; the document exists only in
    // memory, with the root name that a saved file would have.
    EXPECT_FALSE(std::filesystem::exists(g.FilePath()));
    EXPECT_EQ(g.window->GetDocument().GetName(), YString("ytestpresetspresets"));
}

TEST_F(PresetWindowTest, WithTheStyleFontLongerNamesTakeWiderColumns)
{
    // Has to be set before the window opens, because the columns are measured then.
    g.style->realFont = true;
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("B");
    const int narrow = g.List()->GetColumnWidth();
    EXPECT_GT(narrow, 10);
    g.promptAnswers = {std::string("A much longer name than the others")};
    g.window->OnSave();
    // Saving closes the window, so it is opened again to measure the list with the longer name.
    g.Open();
    g.SelectFolder("B");
    EXPECT_GT(g.List()->GetColumnWidth(), narrow);
    // The new preset was appended after b0, b1 and b2, so its row is 3.
    g.SelectRow(3);
    g.window->InvalidateAndUpdate();
    g.Pump();
    // Kept for people to look at; a real window has many colours.
    EXPECT_GT(g.SaveFrame("preset_window"), 8u);
    const YSize size = g.window->GetSize();
    const YRect tree = g.Tree()->GetRectInParent();
    const YRect list = g.List()->GetRectInParent();
    EXPECT_LT(tree.right, list.left);
    EXPECT_LE(list.right, size.width);
}

// ---- commands ----

TEST_F(PresetWindowTest, LoadAppliesTheRowAndMovesTheCurrentIndex)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("B");
    // Folder B begins at index 3, so row 2 is index 5. In kFolders each value equals the preset's
    // index, which lets the expected text be built from these two numbers.
    for (const auto& [row, index] : {std::pair{2, 5}, std::pair{0, 3}}) {
        g.SelectRow(row);
        g.window->OnLoad();
        EXPECT_EQ(g.manager.GetCurrentPresetIndex(), index);
        // The document is packed once the window is open, so this also checks that the target
        // receives the unpacked form.
        EXPECT_EQ(g.target.loaded.back(),
                  "<preset name=\"b" + std::to_string(row) + "\" value=\"" +
                      std::to_string(index) + "\"/>");
    }
    // Enter in the list loads too, and the window stays open.
    g.SelectRow(1);
    g.gui.backend->InjectKey(g.gui.Native(g.window), kYKeyEnter, true);
    g.gui.backend->InjectKey(g.gui.Native(g.window), kYKeyEnter, false);
    g.Pump();
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 4);
    // So does a double click on a row.
    const YRect row = g.List()->GetItemRect(2);
    const YPoint origin = g.List()->GetOrigin();
    // The item's rectangle is relative to the list, so the list's origin is added to aim at the
    // middle of the row.
    const int x = origin.x + (row.left + row.right) / 2, y = origin.y + (row.top + row.bottom) / 2;
    const YBackendWindow native = g.gui.Native(g.window);
    // Moves the fake clock just past the time during which input is blocked, so that the clicks
    // count.
    YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
    g.gui.backend->InjectMouseMove(native, x, y);
    // The clock is not advanced between the two clicks, so they fall close enough together to make
    // a double click.
    for (int click = 0; click < 2; ++click) {
        g.gui.backend->InjectButton(native, YRawInput::Left, true, x, y);
        g.gui.backend->InjectButton(native, YRawInput::Left, false, x, y);
        g.Pump();
    }
    EXPECT_EQ(g.List()->GetSelected(), 2);
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 5);
    // Loading leaves the window open, whereas saving and replacing close it.
    EXPECT_TRUE(g.window->IsWindowVisible());
    EXPECT_EQ(g.FileText(), g.DocumentText());
}

TEST_F(PresetWindowTest, SaveAsksForANameUntilOneIsGiven)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("B");
    g.promptAnswers = {std::string(), std::string("Mine")};
    g.window->OnSave();
    // B holds three presets, so the first suggestion is number 4. The second prompt starts from
    // the empty answer just given and not from the suggestion again.
    const std::vector<std::pair<std::string, std::string>> prompts = {
        {"Enter name of the new preset", "Preset 4"}, {"Enter name of the new preset", ""}};
    EXPECT_EQ(g.prompts, prompts);
    YXMLItem* saved = PresetNamed(g.window, "Mine");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->parent, g.Node("B")->folder);
    EXPECT_EQ(saved->GetPrevious(), PresetNamed(g.window, "b2"));
    EXPECT_EQ(Unpacked(saved), "<preset name=\"Mine\" value=\"saved\"/>");
    // The new preset comes last in B: 2 root presets + 1 in A + 3 in B gives index 6.
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 6);
    EXPECT_FALSE(g.window->IsWindowVisible());
    EXPECT_EQ(g.window->GetModalResult(), int(YModalValue::Cancel));
    EXPECT_EQ(g.FileText(), g.DocumentText());
}

TEST_F(PresetWindowTest, CancelledNameLeavesNoTrace)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("A");
    const std::string document = g.DocumentText();
    const std::string bytes = g.FileBytes();
    // No value stands for a cancelled prompt. It differs from an empty string, which makes the
    // prompt come back.
    g.promptAnswers = {std::nullopt};
    g.window->OnSave();
    ASSERT_EQ(g.prompts.size(), 1u);
    // Only presets directly in the folder count: A has one and its subfolder A1 is not included,
    // which gives number 2.
    EXPECT_EQ(g.prompts[0].second, "Preset 2");
    EXPECT_EQ(g.DocumentText(), document);
    EXPECT_EQ(g.FileBytes(), bytes);
    EXPECT_TRUE(g.window->IsWindowVisible());
    // Cancelling is an ordinary outcome, so it neither reports an error nor closes the window.
    EXPECT_TRUE(g.errors.empty());
}

TEST_F(PresetWindowTest, UnnamedTargetSavesWithoutAPrompt)
{
    YPresetWindowGui unnamed(false);
    unnamed.WriteFile("<ytestpresetspresets><preset value=\"FF0000FF\"/></ytestpresetspresets>");
    unnamed.Open();
    unnamed.target.saveValue = "00FF00FF";
    unnamed.window->OnSave();
    EXPECT_TRUE(unnamed.prompts.empty());
    YXMLItem& document = unnamed.window->GetDocument();
    // The new preset is added at the end of the selected folder, here the root, and so becomes
    // index 1.
    ASSERT_EQ(document.GetChildCount(), 2);
    EXPECT_EQ(ToText(*document.GetChild(1)), "<preset value=\"00FF00FF\"/>");
    EXPECT_EQ(unnamed.manager.GetCurrentPresetIndex(), 1);
    // Unnamed presets stay plain.
    EXPECT_EQ(unnamed.FileText(), unnamed.DocumentText());
    EXPECT_EQ(unnamed.FileBytes().find("compressed"), std::string::npos);
}

TEST_F(PresetWindowTest, ReplaceKeepsTheNameAndPacksTheFreshState)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("B");
    g.SelectRow(1);
    YXMLItem* b1 = PresetNamed(g.window, "b1");
    // Stamped after packing, as the exchange does.
    b1->SetAttribute("ExchangeIndex", "7");
    g.target.saveValue = "fresh";
    g.questionAnswers = {true};
    g.window->OnReplace();
    EXPECT_EQ(g.questions,
              std::vector<std::string>{"Are you sure you want to replace selected preset?"});
    EXPECT_TRUE(g.prompts.empty());
    // The same element is filled anew, so its folder, its place among its neighbours and pointers
    // to it stay valid.
    EXPECT_EQ(PresetNamed(g.window, "b1"), b1);
    // The stamp was on the packed element. Replacing unpacks it, saves over it and packs it again,
    // so the stamp moves inside and appears only in the unpacked text below.
    EXPECT_EQ(ToText(*b1).find("ExchangeIndex"), std::string::npos);
    EXPECT_EQ(b1->GetAttribute("compressed", ""), YString("1"));
    EXPECT_EQ(Unpacked(b1), "<preset ExchangeIndex=\"7\" name=\"b1\" value=\"fresh\"/>");
    EXPECT_EQ(g.manager.GetCurrentPresetIndex(), 4);
    EXPECT_FALSE(g.window->IsWindowVisible());
    EXPECT_EQ(g.FileText(), g.DocumentText());
}

// No answers are queued, so each question counts as answered with no.
TEST_F(PresetWindowTest, AnsweringNoChangesNothing)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("B");
    g.SelectRow(0);
    const std::string document = g.DocumentText();
    const std::string bytes = g.FileBytes();
    g.window->OnReplace();
    g.window->OnDeletePreset();
    g.window->OnDeleteFolder();
    EXPECT_EQ(g.questions.size(), 3u);
    // The question has to come before the target is asked to save; otherwise a refused replacement
    // would already have run its code.
    EXPECT_EQ(g.target.saves, 0);
    EXPECT_EQ(g.DocumentText(), document);
    EXPECT_EQ(g.FileBytes(), bytes);
}

TEST_F(PresetWindowTest, DeletingAFolderTakesItsPresetsAndSubfoldersAndSelectsTheParent)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("A");
    g.questionAnswers = {true};
    g.window->OnDeleteFolder();
    EXPECT_EQ(g.questions, std::vector<std::string>{"Are you sure you want to delete selected "
                                                    "folder including all presets and subfolders?"});
    EXPECT_EQ(g.Node("A"), nullptr);
    EXPECT_EQ(g.Node("A1"), nullptr);
    EXPECT_EQ(PresetNamed(g.window, "a0"), nullptr);
    // The selected node is gone along with the folder, so the selection must move to a node that
    // still exists; the parent of A is the root.
    EXPECT_EQ(g.SelectedFolder(), "(root)");
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"r0", "r1"}));
    EXPECT_EQ(g.FileText(), g.DocumentText());
    EXPECT_EQ(g.FileText().find("\"A1\""), std::string::npos);
}

TEST_F(PresetWindowTest, DeletingAPresetSelectsTheRowThatHeldIt)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("B");
    g.SelectRow(1);
    g.questionAnswers = {true};
    g.window->OnDeletePreset();
    EXPECT_EQ(g.questions,
              std::vector<std::string>{"Are you sure you want to delete selected preset?"});
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"b0", "b2"}));
    // Row 1 held b1 and now holds b2, so deleting several presets in a row needs no new selection.
    EXPECT_EQ(g.List()->GetSelected(), 1);
    EXPECT_EQ(g.FileText(), g.DocumentText());
}

TEST_F(PresetWindowTest, FolderNamesComeFromThePrompt)
{
    g.WriteFile(kFolders);
    g.Open();
    // A new folder under A, then B renamed to an empty name, which is accepted.
    g.SelectFolder("A");
    g.promptAnswers = {std::string("Fresh")};
    g.window->OnNewFolder();
    ASSERT_NE(g.Node("Fresh"), nullptr);
    using Prompt = std::pair<std::string, std::string>;
    EXPECT_EQ(g.prompts.back(), Prompt("Enter name of the new folder", "New folder "));
    EXPECT_EQ(g.Node("Fresh")->parent, g.Node("A"));
    EXPECT_EQ(g.Node("Fresh")->depth, 2);
    EXPECT_EQ(g.SelectedFolder(), "Fresh");
    // The tree's parent and the document's parent are changed separately, so both are checked; if
    // they differed, the next opening would show another tree.
    EXPECT_EQ(g.Node("Fresh")->folder->parent, g.Node("A")->folder);
    EXPECT_EQ(g.FileText(), g.DocumentText());

    g.SelectFolder("B");
    // An empty folder name is accepted at once, unlike an empty preset name, which is asked for
    // again.
    g.promptAnswers = {std::string()};
    g.window->OnRenameFolder();
    EXPECT_EQ(g.prompts.back(), Prompt("Enter new name of the folder", "B"));
    EXPECT_EQ(g.Node("B"), nullptr);
    EXPECT_EQ(g.Tree()->GetSelected()->name, YString());
    // The default "-" tells an empty attribute from a missing one. It must stay present, since a
    // folder without Name keeps the window from opening.
    EXPECT_EQ(g.Tree()->GetSelected()->folder->GetAttribute("Name", "-"), YString());
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"b0", "b1", "b2"}));
    EXPECT_EQ(g.FileText(), g.DocumentText());

    // Cancel leaves the folders as they are.
    const std::string document = g.DocumentText();
    // One cancelled answer for each of the two commands below.
    g.promptAnswers = {std::nullopt, std::nullopt};
    g.window->OnNewFolder();
    g.window->OnRenameFolder();
    EXPECT_EQ(g.DocumentText(), document);
}

// ---- faults mended ----

TEST_F(PresetWindowTest, FailingTargetLeavesDocumentAndFileAsTheyWere)
{
    g.WriteFile(kFolders);
    g.Open();
    g.SelectFolder("B");
    g.SelectRow(2);
    const std::string document = g.DocumentText();
    const std::string bytes = g.FileBytes();
    // The target writes "value" into the element before it throws, so the commands must not let a
    // half-filled element reach the document.
    g.target.savesThrow = true;
    g.promptAnswers = {std::string("Mine")};
    g.window->OnSave();
    g.questionAnswers = {true};
    g.window->OnReplace();
    // Both commands got as far as the target, so the unchanged document is not due to an earlier
    // exit.
    EXPECT_EQ(g.target.saves, 2);
    EXPECT_EQ(g.errors, (std::vector<std::string>(2, "The settings cannot be saved.")));
    EXPECT_EQ(g.DocumentText(), document);
    EXPECT_EQ(g.FileBytes(), bytes);
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"b0", "b1", "b2"}));
    EXPECT_TRUE(g.window->IsWindowVisible());
}

TEST_F(PresetWindowTest, RootFolderIsNeitherDeletedNorRenamed)
{
    g.WriteFile(kFolders);
    g.Open();
    // The commands act on the selected folder, so this test means nothing unless the root is
    // selected.
    ASSERT_EQ(g.SelectedFolder(), "(root)");
    const std::string document = g.DocumentText();
    // Answers are queued so that a command which did ask would go ahead and change the document,
    // making the failure plain.
    g.questionAnswers = {true};
    g.promptAnswers = {std::string("Renamed")};
    g.window->OnDeleteFolder();
    g.window->OnRenameFolder();
    EXPECT_TRUE(g.questions.empty());
    EXPECT_TRUE(g.prompts.empty());
    EXPECT_EQ(g.DocumentText(), document);
    EXPECT_EQ(g.Tree()->GetRoot()->folder, &g.window->GetDocument());
}

TEST_F(PresetWindowTest, UnreadableFileIsKeptBeforeTheFirstSave)
{
    struct Case {
        const char* name;
        bool earlierBackup;  // a ".bak" is there already
    };
    // The second case has ".bak" taken already, so the copy must go to ".1.bak" and leave the
    // earlier one as it was.
    for (const Case& c : {Case{"fresh", false}, Case{"numbered", true}}) {
        SCOPED_TRACE(c.name);
        YPresetWindowGui w;
        // Breaks off in the middle of a tag, so the text cannot be parsed although its first
        // preset is complete.
        const std::string corrupt = "<ytestpresetspresets><preset name=\"lost\" value=\"9\"/><Dir";
        w.WriteFile(corrupt);
        if (c.earlierBackup)
            std::ofstream(w.FilePath() + ".bak") << "earlier";
        w.Open();
        EXPECT_EQ(w.List()->GetItemCount(), 0);
        // Opening shows an empty list but leaves the file alone; the unreadable content is
        // replaced only when something is saved.
        EXPECT_EQ(w.FileBytes(), corrupt);

        w.promptAnswers = {std::string("New")};
        w.window->OnSave();
        ASSERT_TRUE(w.errors.empty());
        const std::string backup = w.FilePath() + (c.earlierBackup ? ".1.bak" : ".bak");
        EXPECT_EQ(YToSystemText(w.window->GetBackupPath()), backup);
        // The copy must hold the exact bytes, since the save has just overwritten the only other
        // place where they were.
        EXPECT_EQ(YReadFile(backup), corrupt);
        if (c.earlierBackup) {
            EXPECT_EQ(YReadFile(w.FilePath() + ".bak"), "earlier");
        }
        EXPECT_EQ(w.FileText(), w.DocumentText());
        EXPECT_NE(w.FileText().find("name=\"New\""), std::string::npos);

        // The second save leaves the backup alone.
        w.promptAnswers = {std::string("Newer")};
        w.window->OnSave();
        EXPECT_EQ(YReadFile(backup), corrupt);
        // After the first save the file is readable, so a second one must not produce another
        // backup under the next free name.
        EXPECT_FALSE(std::filesystem::exists(w.FilePath() + (c.earlierBackup ? ".2.bak" : ".1.bak")));
        EXPECT_NE(w.FileText().find("name=\"Newer\""), std::string::npos);
    }
}

TEST_F(PresetWindowTest, FailedSaveShowsWhyAndKeepsTheChange)
{
    // A file where the presets' folder should be: nothing can be written.
    std::filesystem::create_directories(g.box.Path("home/.local"));
    std::ofstream(g.box.Path("home/.local/share")) << "in the way";
    // Opening succeeds because it only reads; the blocked folder matters first when the new folder
    // is to be written.
    g.Open();
    g.promptAnswers = {std::string("Kept")};
    g.window->OnNewFolder();
    ASSERT_EQ(g.errors.size(), 1u);
    // The folder stays in the tree and the document although writing failed, so a later save can
    // still store it. A target that throws, by contrast, leaves the document as it was.
    EXPECT_NE(g.Node("Kept"), nullptr);
    EXPECT_EQ(g.SelectedFolder(), "Kept");
    EXPECT_NE(g.DocumentText().find("Name=\"Kept\""), std::string::npos);
}
