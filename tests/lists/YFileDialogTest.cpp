// The file dialog on sandbox folders, driven as a person would: modal runs scripted from the
// window-shown hook, message boxes answered there; Ok's checks, the overwrite question, the file
// types and their button and menu, the "Path" line, and what is remembered (and what a cancelled
// dialog leaves alone).
#include "controls/YButton.h"
#include "controls/YEdit.h"
#include "controls/YStatic.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YFileListBox.h"
#include "lists/YFileSelector.h"
#include "lists/YMenu.h"
#include "lists/dialogs/YFileDialog.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test builds dialogs on the sandbox folder "r" and drives them in one of two ways: Open
// shows the dialog without a modal loop and the test acts on it directly, or script is set and
// ShowModal runs it from the hook. Message boxes are answered in the same hook, and their texts
// are collected in seen for the assertions.
class YFileDialogTest : public testing::Test {
protected:
    YFileDialogTest()
    {
        // Make roots its dialogs here, so the folder has to exist before any test runs.
        box.MakeDirectory("r");
        // Closing the last visible window would end the program's loop: this one stays.
        host = std::make_unique<YWindow>(nullptr, "Host", "Host", true);
        host->SetFlag(YControlFlag::AutoSaveState, false);
        host->Show();
        // Set after the host is shown, so only the windows that the tests open reach OnShown.
        g.gui.backend->SetOnWindowShown([this](YControl* shown) { OnShown(shown); });
    }
    ~YFileDialogTest() override
    {
        // The hook captures the fixture and has to go before the members do.
        g.gui.backend->SetOnWindowShown(nullptr);
        host.reset();
    }

    YString P(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }
    // The id selects the remembered state: dialogs made with the same id read what an accepted one
    // stored, so cases that must not influence each other need different ids.
    std::unique_ptr<YFileDialog> Make(int mode, const YFileFilterList* filters,
                                      const char* id = "Files", uint16_t flags = 0x76)
    {
        return std::make_unique<YFileDialog>(id, mode, "Choose", filters, P("r"), flags);
    }
    // Without a modal loop: the test drives it and reads the result afterwards.
    void Open(YFileDialog& dialog)
    {
        dialog.ShowModeless(nullptr);
        g.Pump();
    }
    // Questions answered yes or no from answers (no when empty), information and error boxes
    // closed; every text recorded; afterBox runs once after the next box was answered.
    void OnShown(YControl* shown)
    {
        if (YAnswerBox(g, shown, answers, seen)) {
            if (afterBox) {
                // Moved out and cleared before the call, so that the action runs once and may
                // itself set a new afterBox for a later box.
                auto next = std::move(afterBox);
                afterBox = nullptr;
                next();
            }
            return;
        }
        // Only the first file dialog shown after script was set runs it; with no script the dialog
        // just stays open for the test to drive.
        if (auto* dialog = dynamic_cast<YFileDialog*>(shown); dialog && script) {
            auto next = std::move(script);
            script = nullptr;
            next(*dialog);
        }
    }
    // A press and release of the left button in the middle of the list's row (window
    // coordinates); twice at once makes a double click.
    void ClickRow(YFileDialog& dialog, const char* name, int times = 1)
    {
        YFileListBox* list = dialog.GetSelector()->GetFileList();
        const int index = list->FindItemByName(name);
        // A fatal assertion leaves only this helper, so the test goes on without the click and
        // usually fails again further down.
        ASSERT_GE(index, 0) << name;
        const YRect row = list->GetItemRect(index);
        // The corners are inclusive, so left may equal right; a row scrolled out of view would
        // have no middle to click.
        ASSERT_LE(row.left, row.right) << "row shown";
        const YPoint origin = list->GetOrigin();
        // The row's rectangle is relative to the list, so the list's origin in the window is added
        // to get the point that the backend expects.
        const int x = origin.x + (row.left + row.right) / 2;
        const int y = origin.y + (row.top + row.bottom) / 2;
        // Input is ignored for a while after a window appears; one millisecond more than that lets
        // the click through.
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        const YBackendWindow native = g.gui.Native(&dialog);
        g.gui.backend->InjectMouseMove(native, x, y);
        // The clock stands still between the rounds, which is what makes two clicks a double
        // click.
        for (int i = 0; i < times; ++i) {
            g.gui.backend->InjectButton(native, YRawInput::Left, true, x, y);
            g.gui.backend->InjectButton(native, YRawInput::Left, false, x, y);
        }
    }
    void ChooseMenuRow(YMenu* menu, int index)
    {
        // The menu has to be laid out before its row rectangles can be used.
        g.Pump();
        YFakeClock::Advance(2000);
        const YRect row = menu->GetItemRect(index);
        const YPoint origin = menu->GetOrigin();
        const int x = origin.x + (row.left + row.right) / 2;
        const int y = origin.y + (row.top + row.bottom) / 2;
        // The menu is a window of its own, so the click goes to its native window and not to the
        // dialog's.
        const YBackendWindow native = g.gui.Native(menu);
        g.gui.backend->InjectMouseMove(native, x, y);
        g.gui.backend->InjectButton(native, YRawInput::Left, true, x, y);
        g.gui.backend->InjectButton(native, YRawInput::Left, false, x, y);
        g.Pump();
    }
    static void Type(YFileDialog& dialog, const char* text)
    {
        // Sets the line directly instead of sending keys, so the text replaces whatever was there.
        // Use it on save dialogs only: a load dialog has no name edit and returns null.
        dialog.GetFileNameEdit()->SetText(YFromSystemText(text));
    }
    static std::string Names(YFileDialog& dialog)
    {
        // Joins the names in list order, for example "a.aif|b.wav", so one comparison checks
        // filter, order and count; an empty list gives an empty string.
        YFileListBox* list = dialog.GetSelector()->GetFileList();
        std::string out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            out += (i ? "|" : "") + YToSystemText(list->GetItem(i)->name);
        return out;
    }

    // Declared first and so destroyed last: the folders outlive the windows that show them.
    YTestSandbox box;
    YDialogsGui g;
    std::unique_ptr<YWindow> host;
    // The replies for questions. A test that expects an overwrite must put "yes" here, or the
    // dialog stays open.
    std::vector<std::string> answers;
    // Grows with every box answered, so tests with several cases clear it before each one.
    std::vector<std::string> seen;
    std::function<void()> afterBox;
    std::function<void(YFileDialog&)> script;
};

YFileFilterList Filters(std::initializer_list<std::pair<const char*, const char*>> filters)
{
    YFileFilterList list;
    for (const auto& [caption, extensions] : filters) {
        // An empty extension string selects the default filter, which lists every file. That one
        // has no caption yet, which is why the caption is set again below for both kinds.
        auto* filter = *extensions ? new YFileFilter(YString(caption), YString(extensions))
                                   : new YFileFilter;
        filter->caption = YString(caption);
        list.Add(filter);
    }
    return list;
}

// Each case runs a whole modal dialog: 1 means a file was taken and 2 that the dialog was
// cancelled.
TEST_F(YFileDialogTest, LoadModeNeedsAFileAndADoubleClickTakesOne)
{
    box.WriteFile("r/a/x.txt", "");
    box.WriteFile("r/a/y.txt", "");
    struct Case {
        const char* name;
        std::function<void(YFileDialog&)> act;
        int result;
        const char* path;    // relative to the sandbox after 1
        const char* shown;   // the information box, or null
    } cases[] = {
        {"Ok in a folder without files",
         [this](YFileDialog& d) {
             g.Press(&d, "ok");
             // The box comes up only after this script has returned, so it is early enough to set
             // afterBox behind the press. Escape then ends the dialog, which the refused Ok left
             // open; otherwise ShowModal would not return.
             afterBox = [this, &d] { g.Key(&d, kKeyEscape); };
         },
         2, nullptr, "You have to select a file."},
        {"a double click",
         [this](YFileDialog& d) {
             d.SetRelativeDirectory("a", false);
             // No Ok follows: the double click itself must end the dialog with the file.
             ClickRow(d, "y.txt", 2);
         },
         1, "r/a/y.txt", nullptr},
        {"a file and Ok",
         [this](YFileDialog& d) {
             d.SetRelativeDirectory("a", false);
             ClickRow(d, "x.txt");
             YFakeClock::Advance(2000);
             g.Press(&d, "ok");
         },
         1, "r/a/x.txt", nullptr},
        {"Cancel", [this](YFileDialog& d) { g.Press(&d, "cancel"); }, 2, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        // The case's name serves as the id, so a folder remembered by an accepted case does not
        // turn up in the next one.
        auto dialog = Make(YFileDialog::Load, nullptr, c.name);
        EXPECT_EQ(dialog->GetFileNameEdit(), nullptr);
        script = c.act;
        // The hook runs the script during this call, which comes back once the script has brought
        // the dialog to an end.
        EXPECT_EQ(dialog->ShowModal(nullptr), c.result);
        if (c.path) {
            EXPECT_EQ(YToSystemText(dialog->GetPath()), box.Path(c.path));
        }
        EXPECT_EQ(seen, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
}

// The path is worked out from the name line on demand, so most of the cases need no Ok.
TEST_F(YFileDialogTest, SaveModeAppendsTheOneExtensionOnlyWhenMissing)
{
    box.WriteFile("r/a/x.wav", "");
    box.WriteFile("r/a/a.b.wav", "");
    const YFileFilterList wav = Filters({{"Wave files", "wav"}});
    auto dialog = Make(YFileDialog::Save, &wav);
    Open(*dialog);
    dialog->SetRelativeDirectory("a", false);
    // In save mode the name line has the focus from the start, so a person can type right away.
    EXPECT_EQ(dialog->GetFocusedControl(), dialog->GetFileNameEdit());
    // The comparison ignores case, so "take.WAV" stays as typed. Only the last extension counts:
    // "take.wav.mp3" does not end in "wav" and gets it appended.
    struct Case {
        const char* typed;
        const char* path;
    } cases[] = {
        {"take", "r/a/take.wav"},
        {"take.WAV", "r/a/take.WAV"},
        {"take.wav.mp3", "r/a/take.wav.mp3.wav"},
        {"x.wav", "r/a/x.wav"},
    };
    for (const Case& c : cases) {
        Type(*dialog, c.typed);
        EXPECT_EQ(YToSystemText(dialog->GetPath()), box.Path(c.path)) << c.typed;
    }

    // Typed for real, then Ok.
    dialog->GetFileNameEdit()->SetText(YString());
    // Sent as key input this time, to cover the way from the keyboard to the line as well as the
    // path built from it.
    g.gui.TypeInto(dialog.get(), "filename", u"song");
    g.Pump();
    EXPECT_EQ(YToSystemText(dialog->GetFileNameEdit()->GetText()), "song");
    dialog->OnOk();
    g.Pump();
    // No song.wav exists yet, so Ok must not ask anything.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(dialog->GetModalResult(), 1);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(YToSystemText(dialog->GetPath()), box.Path("r/a/song.wav"));
}

// With one extension the line can drop it, because the path adds it again. With several the dialog
// could not tell which to add, so the full name stays.
TEST_F(YFileDialogTest, ClickingAListedFileFillsTheNameLineWithoutTheExtension)
{
    box.WriteFile("r/x.wav", "");
    box.WriteFile("r/a.b.wav", "");
    box.WriteFile("r/n.txt", "");
    const YFileFilterList wav = Filters({{"Wave files", "wav"}});
    const YFileFilterList both = Filters({{"Sound and text", "wav;txt"}});
    // "a.b.wav" becomes "a.b": only the last extension is cut and the inner dot survives.
    struct Case {
        const YFileFilterList* filters;
        const char* row;
        const char* line;
    } cases[] = {
        {&wav, "x.wav", "x"},
        {&wav, "a.b.wav", "a.b"},
        {&both, "x.wav", "x.wav"},
        {&both, "n.txt", "n.txt"},
    };
    for (const Case& c : cases) {
        auto dialog = Make(YFileDialog::Save, c.filters);
        Open(*dialog);
        ClickRow(*dialog, c.row);
        g.Pump();
        EXPECT_EQ(YToSystemText(dialog->GetFileNameEdit()->GetText()), c.line) << c.row;
        int32_t first = 0, last = 0;
        dialog->GetFileNameEdit()->GetSelection(first, last);
        EXPECT_EQ(first, 0);
        // The last index is inclusive: for "x" the selection is 0 to 0, and 0 + 1 is its length.
        EXPECT_EQ(last + 1, int32_t(std::string(c.line).size())) << "all of it selected";
        // Whether the line was shortened or not, the path must lead back to the clicked file.
        EXPECT_EQ(YToSystemText(dialog->GetPath()), box.Path(std::string("r/") + c.row));
    }
}

TEST_F(YFileDialogTest, OkRefusesWhatIsNoFileAndAsksBeforeOverwriting)
{
    box.WriteFile("r/old.wav", "keep");
    // The folder carries the extension on purpose: typing "folder" gives "folder.wav", which
    // exists but is no file.
    box.MakeDirectory("r/folder.wav");
    const YFileFilterList wav = Filters({{"Wave files", "wav"}});
    struct Case {
        const char* name;
        int mode;
        // Null in the load case, which enters the empty folder instead of typing a name.
        const char* typed;           // save mode
        std::vector<std::string> answers;
        std::vector<std::string> seen;
        int result;                  // 0: still open
    } cases[] = {
        {"save without a name", YFileDialog::Save, "", {}, {"You have to select a file."}, 0},
        {"save onto a folder", YFileDialog::Save, "folder", {}, {"You have to select a file."}, 0},
        {"load in a folder without files", YFileDialog::Load, nullptr, {},
         {"You have to select a file."}, 0},
        {"overwrite: No", YFileDialog::Save, "old", {"no"},
         {"Are you sure you want to rewrite file \"" + box.Path("r/old.wav") + "\"?"}, 0},
        {"overwrite: Yes", YFileDialog::Save, "old", {"yes"},
         {"Are you sure you want to rewrite file \"" + box.Path("r/old.wav") + "\"?"}, 1},
        {"a new file", YFileDialog::Save, "new", {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        answers = c.answers;
        auto dialog = Make(c.mode, &wav);
        Open(*dialog);
        if (c.typed)
            Type(*dialog, c.typed);
        else
            dialog->SetRelativeDirectory("folder.wav", false);
        // Ok is called directly, and a refusal leaves the result at 0 with the dialog still
        // visible.
        dialog->OnOk();
        g.Pump();
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(dialog->GetModalResult(), c.result);
        EXPECT_EQ(dialog->IsWindowVisible(), c.result == 0);
    }
    // Checked after the case answered with Yes: accepting a path leaves the file's content alone,
    // and writing is up to the caller.
    EXPECT_EQ(box.ReadFile("r/old.wav"), "keep") << "the dialog itself writes nothing";

    // Cancel never asks, even with an existing file typed.
    seen.clear();
    auto dialog = Make(YFileDialog::Save, &wav, "Cancelled");
    script = [this](YFileDialog& d) {
        // "old" would raise the overwrite question on Ok, so an empty seen proves that Cancel
        // skips the check.
        Type(d, "old");
        g.Press(&d, "cancel");
    };
    EXPECT_EQ(dialog->ShowModal(nullptr), 2);
    EXPECT_TRUE(seen.empty());
}

TEST_F(YFileDialogTest, TheFilterButtonFollowsTheNumberOfFileTypes)
{
    box.WriteFile("r/a.aif", "");
    box.WriteFile("r/b.wav", "");
    box.WriteFile("r/c.txt", "");
    // The extensions are given as "wav;aif" but captions show "aif;wav", so the expected texts use
    // the sorted order. An empty list and a null one are separate cases with the same outcome.
    const YFileFilterList none, one = Filters({{"Audio files", "wav;aif"}}),
                                two = Filters({{"Audio files", "wav;aif"}, {"Texts", "txt"}}),
                                all = Filters({{"All", ""}, {"Texts", "txt"}});
    struct Case {
        const char* name;
        const YFileFilterList* filters;
        bool button, enabled;
        const char* caption;
        const char* rows;
        // The index is written only when there is a choice to remember, that is, with two or more
        // filters.
        bool savesIndex;
    } cases[] = {
        {"no list", nullptr, false, false, nullptr, "a.aif|b.wav|c.txt", false},
        {"an empty list", &none, false, false, nullptr, "a.aif|b.wav|c.txt", false},
        {"one filter", &one, true, false, "Audio files (aif;wav)", "a.aif|b.wav", false},
        {"two filters", &two, true, true, "Audio files (aif;wav)", "a.aif|b.wav", true},
        {"a filter without extensions", &all, true, true, "All", "a.aif|b.wav|c.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = Make(YFileDialog::Load, c.filters);
        Open(*dialog);
        YButton* button = dialog->GetFilterButton();
        // With a single filter the button still appears, to name the type, but it is disabled
        // because its menu would offer nothing else.
        EXPECT_EQ(button != nullptr, c.button);
        EXPECT_EQ(YHeadlessFixture::Find(dialog.get(), "filter") != nullptr, c.button);
        if (button) {
            EXPECT_TRUE(button->GetFlag(YControlFlag::Visible));
            EXPECT_EQ(button->IsEnabled(), c.enabled);
            EXPECT_EQ(YDialogsGui::TextOf(button), c.caption);
        }
        // The first filter applies on opening, so c.txt is missing from the list unless the filter
        // has no extensions.
        EXPECT_EQ(Names(*dialog), c.rows);
        YXMLItem state;
        // Saves into an item in memory, so the attribute can be checked without accepting the
        // dialog.
        dialog->SaveState(state);
        EXPECT_EQ(state.HasAttribute("filterindex"), c.savesIndex);
    }
}

// One choice has to reach four places: the current index, the button's caption, the list of files
// and the extension added to a typed name.
TEST_F(YFileDialogTest, TheFilterMenuChoosesTheFileTypeAndRelists)
{
    box.WriteFile("r/a.aif", "");
    box.WriteFile("r/b.wav", "");
    box.WriteFile("r/c.txt", "");
    const YFileFilterList two = Filters({{"Audio files", "wav;aif"}, {"Texts", "txt"}});
    auto dialog = Make(YFileDialog::Save, &two);
    Open(*dialog);
    // The first menu is opened through the button, the second one below by calling the dialog
    // directly.
    g.Press(dialog.get(), "filter");
    g.Pump();
    YMenu* menu = dialog->GetFilterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsWindowVisible());
    ASSERT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(YToSystemText(menu->GetItem(1)->GetContentRef().GetText()), "Texts (txt)");
    ChooseMenuRow(menu, 1);
    EXPECT_EQ(dialog->GetCurrentFilter(), 1);
    EXPECT_EQ(YDialogsGui::TextOf(dialog->GetFilterButton()), "Texts (txt)");
    EXPECT_EQ(Names(*dialog), "c.txt");
    Type(*dialog, "notes");
    // "Texts" has the single extension "txt", so it is appended; under "Audio files" with its two
    // extensions there would be no single one to add.
    EXPECT_EQ(YToSystemText(dialog->GetFileName()), "notes.txt") << "the chosen type's extension";

    dialog->ShowFilterMenu();
    YMenu* second = dialog->GetFilterMenu();
    EXPECT_NE(second, menu);
    second->Cancel();
    g.Pump();
    EXPECT_EQ(dialog->GetCurrentFilter(), 1) << "a cancelled menu changes nothing";
    EXPECT_EQ(Names(*dialog), "c.txt");
}

TEST_F(YFileDialogTest, ThePathLineEntersFoldersBelowTheRootOnly)
{
    box.MakeDirectory("r/a/b");
    box.WriteFile("r/a/b/in.txt", "");
    // This folder really exists beside the root, so its refusal below comes from leaving the root
    // and not from a missing folder.
    box.MakeDirectory("outside");
    auto dialog = Make(YFileDialog::Load, nullptr);
    Open(*dialog);
    YEdit* path = dialog->GetPathEdit();
    EXPECT_EQ(YDialogsGui::TextOf(YHeadlessFixture::Find(dialog.get(), "pathLabel")), "Path");
    // Paths on this line are relative to the dialog's root, so "a/b" means r/a/b in the sandbox.
    g.gui.TypeInto(dialog.get(), "path", u"a/b");
    g.Key(dialog.get(), kKeyEnter);
    g.Pump();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(YToSystemText(dialog->GetRelativePath()), "a/b");
    EXPECT_EQ(Names(*dialog), "in.txt");

    // A missing folder, one outside the root and a file instead of a folder all get the same box,
    // and the dialog stays in "a/b".
    for (const char* typed : {"a/missing", "../outside", "a/b/in.txt"}) {
        seen.clear();
        path->SetText(YFromSystemText(typed));
        // Enter goes to the focused control, so the path line needs the focus again in each round.
        path->SetFocus();
        g.Key(dialog.get(), kKeyEnter);
        g.Pump();
        EXPECT_EQ(seen, std::vector<std::string>{"Sorry, this directory is not accessible."})
            << typed;
        EXPECT_EQ(YToSystemText(dialog->GetRelativePath()), "a/b") << typed;
    }

    // The line follows the tree.
    YDirectoryTreeControl* tree = dialog->GetSelector()->GetDirectoryTree();
    // The other direction: a selection in the tree must rewrite the line, which still holds the
    // last refused text.
    tree->SetSelected(tree->FindItemByPath("a", false), true);
    g.Pump();
    EXPECT_EQ(YToSystemText(path->GetText()), "a");

    // 0xF6 is the usual 0x76 with 0x80 added. With that bit the path line and its label still
    // exist but are hidden.
    auto noTree = Make(YFileDialog::Load, nullptr, "notree", 0xF6);
    Open(*noTree);
    EXPECT_FALSE(noTree->GetPathEdit()->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(YHeadlessFixture::Find(noTree.get(), "pathLabel")->GetFlag(YControlFlag::Visible));
}

// The dialogs that share the id "Remembered" run one after another, and each gives way to the next
// before that one is made. The order matters: the later blocks rely on what the first one stored.
TEST_F(YFileDialogTest, StateIsRememberedWhenAcceptedAndLeftAloneWhenCancelled)
{
    box.WriteFile("r/a/song.txt", "");
    box.WriteFile("r/a/other.txt", "");
    box.MakeDirectory("r/b");
    const YFileFilterList two = Filters({{"Audio files", "wav;aif"}, {"Texts", "txt"}});
    {
        auto first = Make(YFileDialog::Save, &two, "Remembered");
        Open(*first);
        first->SetRelativeDirectory("a", false);
        first->ShowFilterMenu();
        // The type is chosen before Ok so that "song" becomes "song.txt"; this is the index 1
        // expected in the state.
        ChooseMenuRow(first->GetFilterMenu(), 1);
        Type(*first, "song");
        // song.txt exists already, so Ok asks about overwriting, and without this answer the
        // dialog would stay open.
        answers = {"yes"};
        first->OnOk();
        g.Pump();
        ASSERT_EQ(first->GetModalResult(), 1);
    }
    // This dialog is only asked for the name of its state file and is dropped again without being
    // shown.
    const std::string stateFile = YToSystemText(Make(YFileDialog::Save, &two, "Remembered")->GetStateFileName());
    const std::string remembered = YReadFile(stateFile);
    ASSERT_FALSE(remembered.empty());
    // The folder is stored relative to the root, and the file name with its extension, although
    // the name line shows just "song".
    for (const char* key : {"Selector", "Path=\"a\"", "FileName=\"song.txt\"", "filterindex=\"1\""})
        EXPECT_NE(remembered.find(key), std::string::npos) << key << " in " << remembered;

    {
        auto second = Make(YFileDialog::Save, &two, "Remembered");
        // The remembered state is applied while the dialog opens, so it is checked only from here
        // on.
        Open(*second);
        EXPECT_EQ(YToSystemText(second->GetRelativePath()), "a");
        EXPECT_EQ(YToSystemText(second->GetPathEdit()->GetText()), "a");
        EXPECT_EQ(second->GetCurrentFilter(), 1);
        EXPECT_EQ(YToSystemText(second->GetFileNameEdit()->GetText()), "song");
        EXPECT_EQ(YToSystemText(second->GetSelector()->GetSelectedFileName()), "song.txt");
        // Moved elsewhere, then cancelled: nothing of it is remembered.
        second->SetRelativeDirectory("b", false);
        Type(*second, "else");
        g.Press(second.get(), "cancel");
        g.Pump();
        EXPECT_EQ(second->GetModalResult(), 2);
        EXPECT_FALSE(second->IsWindowVisible());
    }
    // The whole text of the file is compared, so an extra or reordered entry would be noticed too.
    EXPECT_EQ(YReadFile(stateFile), remembered);

    // A load-mode dialog restores the selected file by name.
    {
        // The state was written by a save dialog; a load dialog with the same id has no name line
        // and uses the stored name to select the file in its list.
        auto load = Make(YFileDialog::Load, &two, "Remembered");
        Open(*load);
        EXPECT_EQ(YToSystemText(load->GetPath()), box.Path("r/a/song.txt"));
    }

    // A remembered type the list does not have is ignored.
    struct Case {
        // Two filters make 0 and 1 the valid indexes. 2 is the first one past the end and -1 lies
        // below the start; both fall back to 0, as 7 does.
        const char* index;
        int current;
    } cases[] = {{"7", 0}, {"2", 0}, {"-1", 0}, {"1", 1}};
    for (const Case& c : cases) {
        auto dialog = Make(YFileDialog::Save, &two, "Other");
        YXMLItem state;
        state.SetAttribute("filterindex", c.index);
        // The state is passed in directly, so the dialog need not be opened and no state file
        // takes part.
        dialog->LoadState(state);
        EXPECT_EQ(dialog->GetCurrentFilter(), c.current) << c.index;
        EXPECT_EQ(YDialogsGui::TextOf(dialog->GetFilterButton()),
                  c.current ? "Texts (txt)" : "Audio files (aif;wav)");
    }

    // A caller's own folder and name win over the remembered ones.
    {
        auto kept = Make(YFileDialog::Save, &two, "Remembered");
        // True marks the folder as the caller's choice, which the state loaded on opening must not
        // replace. Both calls therefore come before Open; the other calls in this test pass false.
        kept->SetRelativeDirectory("b", true);
        kept->SetFileName("mine", true);
        Open(*kept);
        EXPECT_EQ(YToSystemText(kept->GetRelativePath()), "b");
        EXPECT_EQ(YToSystemText(kept->GetFileNameEdit()->GetText()), "mine");
    }

    // A remembered folder that is gone: the box, and the dialog opens on what is left.
    box.MakeDirectory("r/g");
    {
        auto before = Make(YFileDialog::Save, &two, "Gone");
        Open(*before);
        before->SetRelativeDirectory("g", false);
        Type(*before, "x");
        // Accepting is what stores "g" as the folder; the name x does not exist there, so no
        // question comes up.
        before->OnOk();
        g.Pump();
        ASSERT_EQ(before->GetModalResult(), 1);
    }
    // The folder disappears between the two dialogs, so the second one loads a state that points
    // nowhere.
    fs::remove_all(box.Path("r/g"));
    seen.clear();
    {
        auto gone = Make(YFileDialog::Load, &two, "Gone");
        Open(*gone);
        // The box was shown and closed by the hook during Open, so its text is already there.
        EXPECT_EQ(seen, std::vector<std::string>{"Sorry, this directory is not accessible."});
        EXPECT_TRUE(gone->IsWindowVisible());
        EXPECT_EQ(YToSystemText(gone->GetRelativePath()), "");
        // The dialog fell back to the root, which holds only the folders a and b, and the file
        // list shows no folders.
        EXPECT_EQ(Names(*gone), "");
    }
}

TEST_F(YFileDialogTest, TheShortConstructorShowsAllDrivesAndPlacesTheCustomControl)
{
    // Created without a parent, because the dialog can take over only a control that has none.
    // From then on it belongs to the dialog's custom area and is not deleted here.
    auto* custom = new YStatic(nullptr, "mine", YContentDataRef("Extra", 0x18), false);
    YFileDialog dialog("Short", "Export", nullptr, YFileDialog::Save, custom);
    EXPECT_EQ(custom->GetParent(), dialog.GetCustomArea());
    EXPECT_EQ(custom->GetTopWindow(), &dialog);
    EXPECT_EQ(dialog.GetSelector()->GetSelectorFlags(), YFileSelector::kDefaultFlags);
    // An empty root means that the tree starts at the drives and not in a given folder.
    EXPECT_EQ(YToSystemText(dialog.GetRootPath()), "");
    EXPECT_TRUE(dialog.IsSaveMode());
    EXPECT_EQ(YToSystemText(dialog.GetCaption()), "Export");
    Open(dialog);
    EXPECT_TRUE(custom->IsDisplayed());
    // Nothing to save into while no folder is chosen.
    Type(dialog, "file");
    // A name alone is not enough: with no folder chosen there is no path to build, so Ok refuses
    // as it does for a missing name.
    dialog.OnOk();
    g.Pump();
    EXPECT_EQ(seen, std::vector<std::string>{"You have to select a file."});
    EXPECT_THROW(dialog.GetCustomArea()->AdoptChild(custom), YException)
        << "a control that has a parent stays where it is";

    // Without a custom control the area still exists but stays empty, so callers need no null
    // check for it.
    YFileDialog plain("ShortLoad", "Import", nullptr, YFileDialog::Load, nullptr);
    EXPECT_FALSE(plain.IsSaveMode());
    EXPECT_TRUE(plain.GetCustomArea()->GetChildren().IsEmpty());
}

} // namespace

namespace {

// Pictures for people to look at (test-output/), and the parts laid out without overlapping.
TEST_F(YFileDialogTest, DialogsAreLaidOutAndPainted)
{
    // One file in the root and one in a subfolder give both the list and the tree something to
    // show in the picture.
    box.WriteFile("r/a/song.wav", "");
    box.WriteFile("r/tune.wav", "");
    const YFileFilterList two = Filters({{"Audio files", "wav;aif"}, {"Texts", "txt"}});
    for (int mode : {int(YFileDialog::Load), int(YFileDialog::Save)}) {
        SCOPED_TRACE(mode);
        // Telling the modes apart this way relies on Load being 0. Separate ids keep the state of
        // the two pictures apart.
        auto dialog = Make(mode, &two, mode ? "PictureSave" : "PictureLoad");
        Open(*dialog);
        g.Pump();
        std::vector<YControl*> parts;
        for (const char* name : {"path", "fileselector", "filter", "ok", "cancel",
                                 "filename", "filenamelabel"}) {
            YControl* part = YHeadlessFixture::Find(dialog.get(), name);
            // Some parts depend on the mode, such as the name edit that a load dialog lacks, so a
            // name that is not found is skipped.
            if (!part)
                continue;
            parts.push_back(part);
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            // The rectangles are relative to the parent and are compared as they are, which works
            // only for parts that share a parent.
            const YRect a = parts[i]->GetRectInParent();
            EXPECT_GT(a.right, a.left) << YToSystemText(parts[i]->GetName());
            // Starting at i + 1 checks each pair once and no part against itself; seven parts make
            // 21 pairs.
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const YRect b = parts[j]->GetRectInParent();
                // The corners are inclusive, so the comparison is strict: a part ending at x 100
                // and one starting at x 100 share a column and count as overlapping.
                const bool apart = a.right < b.left || b.right < a.left || a.bottom < b.top ||
                                   b.bottom < a.top;
                EXPECT_TRUE(apart) << YToSystemText(parts[i]->GetName()) << " and "
                                   << YToSystemText(parts[j]->GetName());
            }
        }
        // This limit only guards against a blank picture; how the dialog looks is left to the
        // person who opens the file.
        EXPECT_GT(g.SaveFrame(dialog.get(), mode ? "file-dialog-save" : "file-dialog-load"), 8u);
    }
}

} // namespace
