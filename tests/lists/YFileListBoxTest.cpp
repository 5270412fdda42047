// The file list on real folders in the sandbox: what it lists and how it shows and orders it,
// rename and delete with their prompts and questions answered from the window-shown hook, the
// refusals, what deleting may touch, and the saved state by file name.
#include "controls/YStatic.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "lists/YFileListBox.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestXml.h"
#include "ui/YXmlLoader.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs one file list box in a headless window over real sandbox folders and compares its rows,
// selection and dialogs with what is on disk. A test writes its files, calls Make to build and
// show the list, then points it at a folder with SetDirectory. Rename and delete open prompts and
// boxes, which OnShown answers from texts and answers while recording their wording in seen.
// Answers must therefore be in place before a handler is called. Since seen keeps growing within a
// test, it is cleared before a later dialog is checked from the start.
class YFileListBoxTest : public testing::Test {
protected:
    YFileListBoxTest()
    {
        window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        g.gui.system->SetNativeRect(window.get(), {100, 100, 499, 599});
        g.gui.backend->SetOnWindowShown([this](YControl* shown) { OnShown(shown); });
    }
    // The hook captures this and fills members declared after g, so it is taken off before they
    // are destroyed. The window then goes while g is still alive.
    ~YFileListBoxTest() override
    {
        g.gui.backend->SetOnWindowShown(nullptr);
        window.reset();
    }

    YString P(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }
    // Shows the list but gives it no folder; the test calls SetDirectory itself. Rows, Names and
    // Select read the list member set here, so they work only after this call.
    YFileListBox* Make(bool icons = false)
    {
        list = new YFileListBox(window.get(), "files", icons);
        window->SetOverlayControl(list);
        window->Show();
        g.Pump();
        return list;
    }
    // The display texts in row order, separated by '|'.
    std::string Rows() const
    {
        std::string out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            out += (i ? "|" : "") + YToSystemText(list->GetItem(i)->displayText);
        return out;
    }
    std::string Names() const
    {
        std::string out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            out += (i ? "|" : "") + YToSystemText(list->GetItem(i)->name);
        return out;
    }
    // Takes the real file name, not the display text. The fatal assertion leaves only this helper,
    // so after a missing name the calling test goes on with its old selection.
    void Select(const char* name)
    {
        const int index = list->FindItemByName(name);
        ASSERT_GE(index, 0) << name;
        list->SetSelected(index, false);
    }

    // Questions answered from answers, prompts from texts; every box and prompt recorded.
    void OnShown(YControl* shown)
    {
        if (!YAnswerBox(g, shown, answers, seen))
            YAnswerPrompt(g, shown, texts, seen);
    }

    // Declared first and so destroyed last: the folders outlive the window and its controls.
    YTestSandbox box;
    YDialogsGui g;
    std::unique_ptr<YWindow> window;
    YFileListBox* list = nullptr;
    std::vector<std::string> answers;
    std::vector<std::string> seen;
    // One entry per expected prompt; nullopt cancels it, which is not the same as typing an empty
    // name.
    std::vector<std::optional<std::u16string>> texts;
};

TEST_F(YFileListBoxTest, ListsTheFilesTakenByTheFiltersInDisplayOrder)
{
    // The accented name is split after \x89 because a hex escape takes in every hex digit that
    // follows, and the c of clair is one.
    for (const char* name : {"Zeta.wav", "alpha.wav", "\xC3\x89" "clair.wav", "echo.wav", "a.b.wav",
                             "note.txt", "plain"})
        box.WriteFile(std::string("d/") + name, "x");
    // A folder whose name matches the wav filter. It is in none of the expected rows, so the type
    // of an entry counts as well as its name.
    box.MakeDirectory("d/sub.wav");
    Make();
    // A null pointer and an empty list both take every file. The extension is hidden only when the
    // filters come down to a single one: wav turns a.b.wav into a.b, cutting just the last part,
    // while wav and txt together keep full names, written as one filter or two.
    const YFileFilterList none, wav = YFileFilters({"wav"}), two = YFileFilters({"wav;txt"}),
                                split = YFileFilters({"wav", "txt"});
    // The expected order is not byte order, which would put Zeta first and the accented name last.
    // Case is ignored and the accented e sorts as e, so echo comes before it because h precedes l.
    struct Case {
        const char* name;
        const YFileFilterList* filters;
        const char* rows;
    } cases[] = {
        {"no filter list", nullptr,
         "a.b.wav|alpha.wav|echo.wav|\xC3\x89" "clair.wav|note.txt|plain|Zeta.wav"},
        {"an empty filter list", &none,
         "a.b.wav|alpha.wav|echo.wav|\xC3\x89" "clair.wav|note.txt|plain|Zeta.wav"},
        {"one extension: shown without it", &wav, "a.b|alpha|echo|\xC3\x89" "clair|Zeta"},
        {"two extensions in one filter", &two,
         "a.b.wav|alpha.wav|echo.wav|\xC3\x89" "clair.wav|note.txt|Zeta.wav"},
        {"two filters of one extension", &split,
         "a.b.wav|alpha.wav|echo.wav|\xC3\x89" "clair.wav|note.txt|Zeta.wav"},
    };
    for (const Case& c : cases) {
        list->SetDirectory(P("d"), c.filters);
        EXPECT_EQ(Rows(), c.rows) << c.name;
        EXPECT_EQ(list->GetFolder(), P("d")) << c.name;
    }
    list->SetDirectory(P("d"), &wav);
    Select("a.b.wav");
    EXPECT_EQ(YToSystemText(list->GetSelectedFileName()), "a.b.wav");
    EXPECT_EQ(YToSystemText(list->GetSelectedName()), "a.b");
    EXPECT_EQ(YToSystemText(list->GetSelectedFilePath()), box.Path("d/a.b.wav"));
    // No such file exists in the folder; the display name is worked out from the text under the
    // current wav filter.
    EXPECT_EQ(YToSystemText(list->GetItemDisplayName("q.r.wav")), "q.r");
}

TEST_F(YFileListBoxTest, IconsRaiseTheRowHeightAndEveryRowCarriesOne)
{
    box.WriteFile("d/a.txt", "x");
    box.WriteFile("d/b.txt", "x");
    YFileListBox* plain = Make(false);
    const int plainHeight = plain->GetItemHeightField();
    plain->SetDirectory(P("d"), nullptr);
    ASSERT_EQ(plain->GetItemCount(), 2);
    EXPECT_TRUE(plain->GetItem(0)->icon.IsEmpty());

    auto* icons = new YFileListBox(window.get(), "icons", true);
    // The 16 pixel icon asks for a row of at least 18. A plain row that is already taller keeps
    // its height, hence the maximum instead of a constant.
    EXPECT_EQ(icons->GetItemHeightField(), std::max(plainHeight, 18));
    icons->SetDirectory(P("d"), nullptr);
    ASSERT_EQ(icons->GetItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(icons->GetItem(i)->icon.GetWidth(), 16);
        EXPECT_EQ(icons->GetItem(i)->icon.GetHeight(), 16);
    }
    // The fourth argument must not be false: the constructor refuses rather than build a list of
    // folders.
    EXPECT_THROW(YFileListBox(window.get(), "folders", true, false), YException)
        << "folders belong to the tree";
}

TEST_F(YFileListBoxTest, AFolderThatIsGoneThrowsWithTheListEmptied)
{
    box.WriteFile("d/a.txt", "x");
    Make();
    list->SetDirectory(P("d"), nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    // The folder was listed once before it goes, so the zero count at the end shows that old rows
    // were dropped, not that none were ever loaded.
    fs::remove_all(box.Path("d"));
    try {
        list->SetDirectory(P("d"), nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(YToSystemText(e.message),
                  "Could not access path \"" + box.Path("d") + "\" to get file list.");
    }
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(list->GetSelectedFilePath().IsEmpty());
}

// Each case supplies one prompt answer, then checks the folder, the dialogs and the rows. With a
// single filter extension c becomes c.wav, while c.WAV is trimmed of its blanks and gets nothing
// appended, because its ending matches in any case. A refused name brings a second box and leaves
// the file names as they were.
TEST_F(YFileListBoxTest, RenameAppliesTheExtensionRulesAndRefusesBadAnswers)
{
    const YFileFilterList wav = YFileFilters({"wav"}), two = YFileFilters({"wav;txt"});
    struct Case {
        const char* name;
        const YFileFilterList* filters;
        std::optional<std::u16string> answer;
        const char* names;  // the folder's files afterwards
        bool error;
    } cases[] = {
        {"extension appended", &wav, u"c", "c.wav|z.wav", false},
        {"extension already typed", &wav, u"c.wav", "c.wav|z.wav", false},
        {"typed in other case", &wav, u" c.WAV ", "c.WAV|z.wav", false},
        {"two extensions: as typed", &two, u"c", "c|z.wav", false},
        {"no filters: as typed", nullptr, u"c.txt", "c.txt|z.wav", false},
        {"cancelled", &wav, std::nullopt, "a.b.wav|z.wav", false},
        {"empty", &wav, u"", "a.b.wav|z.wav", true},
        {"blank", &wav, u"   ", "a.b.wav|z.wav", true},
        {"dot", &wav, u".", "a.b.wav|z.wav", true},
        {"dot dot", &wav, u"..", "a.b.wav|z.wav", true},
        {"slash", &wav, u"up/c", "a.b.wav|z.wav", true},
        {"backslash", &wav, u"up\\c", "a.b.wav|z.wav", true},
        {"target exists", &wav, u"z", "a.b.wav|z.wav", true},
    };
    Make();
    for (const Case& c : cases) {
        // Rebuilt for each case because a successful rename changes the folder. z.wav is there for
        // the collision: the answer z turns into z.wav, which already exists.
        fs::remove_all(box.Path("d"));
        box.WriteFile("d/a.b.wav", "a");
        box.WriteFile("d/z.wav", "z");
        list->SetDirectory(P("d"), c.filters);
        Select("a.b.wav");
        const std::string before = Rows();
        seen.clear();
        texts = {c.answer};
        list->OnRenameFile();
        g.Pump();
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(box.Path("d")))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        std::string joined;
        for (const std::string& f : files)
            joined += (joined.empty() ? "" : "|") + f;
        EXPECT_EQ(joined, c.names) << c.name;
        ASSERT_FALSE(seen.empty()) << c.name;
        // The prompt names the file as its row shows it, so only the single wav filter hides the
        // extension; the error box gives the full path.
        EXPECT_EQ(seen[0], c.filters == &wav ? "Rename file \"a.b\" to"
                                             : "Rename file \"a.b.wav\" to")
            << c.name;
        if (c.error) {
            ASSERT_EQ(seen.size(), 2u) << c.name;
            EXPECT_EQ(seen[1].rfind("Could not rename file \"" + box.Path("d/a.b.wav") + "\" to ",
                                    0),
                      0u)
                << c.name << ": " << seen[1];
            EXPECT_EQ(Rows(), before) << c.name;
        } else {
            EXPECT_EQ(seen.size(), 1u) << c.name;
        }
        // The list follows the folder, and the renamed file stays selected.
        std::vector<std::string> listed;
        for (int i = 0; i < list->GetItemCount(); ++i)
            listed.push_back(YToSystemText(list->GetItem(i)->name));
        std::sort(listed.begin(), listed.end());
        // Both sides are sorted, so this compares content, not row order. With two extensions the
        // file ends up as plain c, which neither wav nor txt would take, yet its row is still
        // expected after the rename.
        EXPECT_EQ(listed, files) << c.name;
        if (!c.error && c.answer) {
            // In each successful case the new name begins with c and sorts before z.wav, so the
            // first entry is the renamed file.
            EXPECT_EQ(YToSystemText(list->GetSelectedFileName()), files[0]) << c.name;
        }
    }
}

// The renamed row moves from first place to last, as omega sorts after gamma, and the selection
// has to move with it instead of staying at index 0.
TEST_F(YFileListBoxTest, RenameReordersTheRows)
{
    box.WriteFile("d/alpha.txt", "");
    box.WriteFile("d/beta.txt", "");
    box.WriteFile("d/gamma.txt", "");
    Make();
    list->SetDirectory(P("d"), nullptr);
    Select("alpha.txt");
    texts = {u"omega.txt"};
    list->OnRenameFile();
    g.Pump();
    EXPECT_EQ(Rows(), "beta.txt|gamma.txt|omega.txt");
    EXPECT_EQ(YToSystemText(list->GetSelectedFileName()), "omega.txt");
}

TEST_F(YFileListBoxTest, DeleteRemovesTheFileOrTheLinkAndNothingElse)
{
    box.WriteFile("d/a.txt", "a");
    box.WriteFile("d/b.txt", "b");
    box.WriteFile("sentinel/keep.txt", "keep");
    // A link to a folder is listed like a file, although a real folder is not. The sentinel file
    // behind it shows whether a deletion went through to the target.
    fs::create_directory_symlink(box.Path("sentinel"), box.Path("d/link"));
    Make();
    list->SetDirectory(P("d"), nullptr);
    ASSERT_EQ(Names(), "a.txt|b.txt|link");

    // Nothing on "No".
    Select("a.txt");
    answers = {"no"};
    list->OnDeleteFile();
    g.Pump();
    EXPECT_TRUE(box.Exists("d/a.txt"));
    EXPECT_EQ(seen, std::vector<std::string>{"Are you sure you want to delete file \"a.txt\"?"});

    answers = {"yes"};
    list->OnDeleteFile();
    g.Pump();
    EXPECT_FALSE(box.Exists("d/a.txt"));
    EXPECT_EQ(Names(), "b.txt|link");
    EXPECT_EQ(YToSystemText(list->GetSelectedFileName()), "b.txt");

    // The link goes as a link: the question is about a file, the folder it leads to stays.
    seen.clear();
    Select("link");
    answers = {"yes"};
    list->OnDeleteFile();
    g.Pump();
    EXPECT_EQ(seen, std::vector<std::string>{"Are you sure you want to delete file \"link\"?"});
    // symlink_status does not follow the link, so this looks at the entry in d itself.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(box.Path("d/link"))));
    EXPECT_TRUE(box.Exists("sentinel/keep.txt"));
    EXPECT_EQ(Names(), "b.txt");

    // The last file leaves the list empty; then both handlers do nothing.
    answers = {"yes"};
    // Nothing is selected by hand here: link was the last row, so the handler finds b.txt only
    // because the selection fell back to the row above.
    list->OnDeleteFile();
    g.Pump();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(box.Exists("d/b.txt"));
    seen.clear();
    list->OnDeleteFile();
    list->OnRenameFile();
    g.Pump();
    EXPECT_TRUE(seen.empty());
}

TEST_F(YFileListBoxTest, DeleteThatFailsShowsTheErrorAndKeepsTheRow)
{
    box.WriteFile("d/a.txt", "a");
    Make();
    list->SetDirectory(P("d"), nullptr);
    Select("a.txt");
    // The file is removed behind the list's back, so the confirmed deletion has nothing to delete.
    // The question comes first in seen and the error second, and the stale row stays.
    fs::remove(box.Path("d/a.txt"));
    answers = {"yes"};
    list->OnDeleteFile();
    g.Pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].rfind("Could not delete file \"" + box.Path("d/a.txt") + "\".", 0), 0u)
        << seen[1];
    EXPECT_EQ(Names(), "a.txt");
}

TEST_F(YFileListBoxTest, FindingAndStateGoByTheExactNameFirst)
{
    box.WriteFile("d/a.txt", "lower");
    // Needs a file system that tells case apart; otherwise this would write to a.txt again and the
    // count of three below would fail.
    box.WriteFile("d/A.txt", "upper");
    box.WriteFile("d/b.txt", "");
    Make();
    list->SetDirectory(P("d"), nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    for (const char* name : {"a.txt", "A.txt"}) {
        const int index = list->FindItemByName(name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(YToSystemText(list->GetItem(index)->name), name);
    }
    // No file has exactly this name, so the search falls back to ignoring case. For a.txt and
    // A.txt the exact match has to win over that.
    EXPECT_EQ(YToSystemText(list->GetItem(list->FindItemByName("B.TXT"))->name), "b.txt");
    EXPECT_EQ(list->FindItemByName("c.txt"), -1);

    for (const char* name : {"a.txt", "A.txt"}) {
        Select(name);
        YXMLItem state;
        ASSERT_TRUE(list->SaveState(state));
        auto* other = new YFileListBox(window.get(), YString("other").Append(name), false);
        other->SetDirectory(P("d"), nullptr);
        // Selecting b.txt first gives LoadState something to change, so a load that did nothing
        // would be noticed.
        other->SetSelected(other->FindItemByName("b.txt"), false);
        other->LoadState(state);
        EXPECT_EQ(YToSystemText(other->GetSelectedFileName()), name);
    }
}

TEST_F(YFileListBoxTest, XmlElementMakesAListWithIcons)
{
    box.WriteFile("d/a.txt", "x");
    Make();
    YRegisterFileListBox();
    YControl::YXmlLoader& loader = YControl::YXmlLoader::Get();
    loader.RegisterAll();
    ASSERT_NE(loader.FindCreator("filelistbox"), nullptr);
    auto element = YTestParseXml("<filelistbox id=\"fromxml\" multiselect=\"1\"/>");
    loader.FindCreator("filelistbox")->Create(window.get(), *element, false);
    auto* made = dynamic_cast<YFileListBox*>(YHeadlessFixture::Find(window.get(), "fromxml"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetListFlags() & YFileListBox::kMultiSelect) << "the template's attributes apply";
    EXPECT_GE(made->GetItemHeightField(), 18);
    made->SetDirectory(P("d"), nullptr);
    ASSERT_EQ(made->GetItemCount(), 1);
    EXPECT_EQ(made->GetItem(0)->icon.GetWidth(), 16) << "icons are on";
}

TEST_F(YFileListBoxTest, SelectOnlyLeavesOneSelectedRowInAMultipleSelection)
{
    for (const char* name : {"a", "b", "c", "d"})
        box.WriteFile(std::string("d/") + name, "");
    Make();
    list->SetListFlag(YFileListBox::kMultiSelect, true);
    list->SetDirectory(P("d"), nullptr);
    // All four rows start out selected, so SelectOnly has to clear the others and not just add
    // one.
    list->SelectAll(true, false);
    int notified = 0;
    struct Counter : YEventTarget {
        int* count;
    } counter;
    counter.count = &notified;
    list->OnSelectionChange.Connect(&counter, [](YEventTarget* target, const YOnNotifyParams*) {
        ++*static_cast<Counter*>(target)->count;
    });
    const auto selectedRows = [this] {
        std::string out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItem(i)->flags & YListItemFlags::kSelected)
                out += YToSystemText(list->GetItem(i)->name);
        return out;
    };
    list->SelectOnly(2, false);
    g.Pump();
    EXPECT_EQ(selectedRows(), "c");
    EXPECT_EQ(list->GetSelected(), 2);
    EXPECT_EQ(notified, 0);
    list->SelectOnly(1, true);
    g.Pump();
    EXPECT_EQ(selectedRows(), "b");
    EXPECT_EQ(notified, 1);
    // The four rows have indexes 0 to 3, so 7 is out of range: b stays selected and no event is
    // sent, although notification is asked for.
    list->SelectOnly(7, true);
    g.Pump();
    EXPECT_EQ(selectedRows(), "b") << "an index outside the rows changes nothing";
    EXPECT_EQ(notified, 1);
}

TEST_F(YFileListBoxTest, ClicksInsideARowRaiseTheFileEvents)
{
    box.WriteFile("d/a", "");
    box.WriteFile("d/b", "");
    Make();
    list->SetDirectory(P("d"), nullptr);
    g.Pump();
    std::string log;
    struct Recorder : YEventTarget {
        std::string* log;
    } recorder;
    recorder.log = &log;
    list->OnFileClick.Connect(&recorder, [](YEventTarget* target, const YOnNotifyParams*) {
        *static_cast<Recorder*>(target)->log += 'C';
    });
    list->OnFileDoubleClick.Connect(&recorder, [](YEventTarget* target, const YOnNotifyParams*) {
        *static_cast<Recorder*>(target)->log += 'D';
    });
    const YPoint origin = list->GetOrigin();
    const YRect row = list->GetItemRect(1);
    // The row rectangle is relative to the list, so the list's origin is added to reach the middle
    // of the second row in window coordinates.
    const int x = origin.x + (row.left + row.right) / 2, y = origin.y + (row.top + row.bottom) / 2;
    const auto click = [&](int atY) {
        g.gui.backend->InjectMouseMove(g.gui.Native(window.get()), x, atY);
        g.gui.backend->InjectButton(g.gui.Native(window.get()), YRawInput::Left, true, x, atY);
        g.gui.backend->InjectButton(g.gui.Native(window.get()), YRawInput::Left, false, x, atY);
    };
    click(y);
    g.Pump();
    EXPECT_EQ(log, "C");
    EXPECT_EQ(list->GetSelected(), 1);
    // The clock has not moved, so this click pairs with the one before and is reported as D,
    // without another C.
    click(y);
    g.Pump();
    EXPECT_EQ(log, "CD") << "the second press of a double click";
    // Moving the clock on ends that pair, so the next click counts as a fresh one.
    YFakeClock::Advance(2000);
    // Row 1 is the last row, and three row heights below it is empty list area. The rectangle's
    // edges are inclusive, hence the + 1 in the height.
    click(origin.y + row.bottom + 3 * (row.bottom - row.top + 1));
    g.Pump();
    EXPECT_EQ(log, "CD") << "below the rows";
}

} // namespace
