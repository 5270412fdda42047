// The directory tree's action panel and the directory dialog, on real folders in the sandbox:
// create, rename and delete with their prompts and questions answered from the window-shown
// hook, the refusals, what deleting may and may not touch, quick places, the drives menu and the
// dialog's modal results.
#include "controls/YButton.h"
#include "controls/YStatic.h"
#include "core/YSystemText.h"
#include "io/files/YFileSystem.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YMenu.h"
#include "lists/dialogs/YDirectoryDialog.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "platform/YPlatformFiles.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/lists/YTreeTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Item = YDirectoryTreeDynamic;

// Every entry below a folder, links not followed: kind, size and a hash of the contents (or the
// link's target), by path.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    // The default iterator options list a link to a folder as one entry and do not go into it, so
    // files behind a link appear only under their real path.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        // The status has to be the link's own. Following it would record a link to a folder as
        // "dir", and swapping the link for a real folder would go unnoticed.
        const fs::file_status status = fs::symlink_status(path);
        std::string record;
        if (fs::is_symlink(status)) {
            record = "link " + fs::read_symlink(path).string();
        } else if (fs::is_directory(status)) {
            record = "dir";
        } else {
            std::string bytes = YReadFile(path);
            // The hash need only be stable within one run of the program, because both snapshots
            // of a comparison are taken in the same test.
            record = "file " + std::to_string(bytes.size()) + " " +
                     std::to_string(std::hash<std::string>{}(bytes));
        }
        entries[path.string()] = record;
    }
    return entries;
}

// The entries outside target (target itself and everything below it left out).
std::map<std::string, std::string> Outside(std::map<std::string, std::string> entries,
                                           const std::string& target)
{
    // Without this return the prefix tested below would be "/", and with an empty target every
    // absolute path would count as inside and be erased.
    if (target.empty())
        return entries;
    for (auto it = entries.begin(); it != entries.end();) {
        // The slash keeps neighbours apart: with target "/s/t/a", the entry "/s/t/a/x" is inside
        // while "/s/t/ab" is not.
        const bool inside = it->first == target || it->first.rfind(target + "/", 0) == 0;
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and has
        // no increment of its own.
        it = inside ? entries.erase(it) : std::next(it);
    }
    return entries;
}

// Holds one window with one action-panel tree at a time. A test fills answers and texts before it
// starts an action; the hook uses them up as windows appear and records what they said in seen,
// which the test then checks in order.
class YDirectoryActionsTest : public testing::Test {
protected:
    YDirectoryActionsTest()
    {
        window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        g.gui.system->SetNativeRect(window.get(), {100, 100, 499, 599});
        // The hook captures this fixture, so the destructor has to take it out again. The dialog
        // test puts its own hook in its place.
        g.gui.backend->SetOnWindowShown([this](YControl* shown) { OnShown(shown); });
    }
    ~YDirectoryActionsTest() override
    {
        g.gui.backend->SetOnWindowShown(nullptr);
        // The members declared after window, such as the event log attached to the tree, would
        // otherwise be destroyed before it. Resetting it here takes the window down while they
        // still exist.
        window.reset();
    }

    YString P(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }
    // A tree with its action panel filling the window; rootPath "" for all drives.
    YDirectoryTreeControl* Make(const std::string& root)
    {
        // An empty root must stay an empty string to mean all drives; sent through P it would
        // become a sandbox path.
        tree = new YDirectoryTreeControl(window.get(), "tree", root.empty() ? YString() : P(root),
                                         true);
        tree->BuildActionPanel(nullptr);
        window->SetOverlayControl(tree);
        window->Show();
        g.Pump();
        g.gui.backend->InjectFocus(g.gui.Native(window.get()));
        g.Pump();
        // Attached last, so the log holds nothing raised while the tree was built and first shown.
        events.Attach(tree);
        return tree;
    }
    // Takes a path relative to the sandbox and checks that the tree really arrived there. A failed
    // ASSERT only leaves this helper; the calling test carries on.
    void Select(const std::string& relative)
    {
        tree->SelectSubdirectory(P(relative), false);
        ASSERT_EQ(YToSystemText(tree->GetPath()), box.Path(relative));
    }
    // The pump after the press lets queued work finish, so the checks that follow see the state
    // after the action and not one halfway through it.
    void Press(const char* button)
    {
        g.Press(window.get(), button);
        g.Pump();
    }
    std::string Selected() const { return YToSystemText(tree->GetPath()); }
    static std::string Names(Item* item)
    {
        // Names are joined with single spaces, so the folders compared this way must have no space
        // in their names.
        std::string out;
        for (int i = 0; i < item->GetChildCount(); ++i)
            out += (out.empty() ? "" : " ") + YToSystemText(item->GetChild(i)->name);
        return out;
    }
    // The path is relative to the tree's root, unlike the one Select takes: in a tree on "t",
    // Find("x") and Select("t/x") mean the same folder.
    Item* Find(const std::string& relative) { return tree->FindItemByPath(YFromSystemText(relative), false); }

    // Questions answered from answers, prompts from texts; every box and prompt recorded.
    void OnShown(YControl* shown)
    {
        // YAnswerPrompt gets only the windows that YAnswerBox did not take. Both record into the
        // same list, so a prompt followed by an error box leaves the prompt first and the error
        // last.
        if (!YAnswerBox(g, shown, answers, seen))
            YAnswerPrompt(g, shown, texts, seen);
    }

    // Declared first and so destroyed last: the folders outlive the window and the tree that show
    // them.
    YTestSandbox box;
    YDialogsGui g;
    std::unique_ptr<YWindow> window;
    // Null until Make runs. A test that needs a second tree deletes the first one itself before
    // calling Make again.
    YDirectoryTreeControl* tree = nullptr;
    YTreeEventLog<Item> events;
    std::vector<std::string> answers;  // "yes" or "no", one per question
    std::vector<std::string> seen;     // the texts of the boxes and prompts shown
    std::vector<std::optional<std::u16string>> texts;  // one per prompt; nullopt cancels
};

TEST_F(YDirectoryActionsTest, PanelOfARootedTreeHasTheFolderButtonsOnly)
{
    box.MakeDirectory("t");
    Make("t");
    for (const char* name : {"create", "rename", "delete"}) {
        auto* button = dynamic_cast<YButton*>(YHeadlessFixture::Find(tree, name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->GetParent(), tree);
        // Tab passes over the panel's buttons.
        EXPECT_FALSE(button->GetFlag(YControlFlag::TabStop));
        EXPECT_EQ(button->GetControlType(), YControlType::Button);
    }
    EXPECT_EQ(YDialogsGui::TextOf(YHeadlessFixture::Find(tree, "create")), "Create");
    // The numbered places and the drives button belong to a tree of all drives;
    // QuickPlacesMakeTheirFolderTheRoot checks that they are present there.
    for (const char* name : {"0", "1", "2", "3", "Drives"})
        EXPECT_EQ(YHeadlessFixture::Find(tree, name), nullptr) << name;
}

TEST_F(YDirectoryActionsTest, CreateMakesTheFolderBelowTheSelectionAndSelectsIt)
{
    box.MakeDirectory("t/x/old");
    box.WriteFile("t/x/file", "");
    Make("t");
    // The cases run in order on the same folders and what one makes stays for the next, but each
    // begins with t/x selected again. Spaces around the answer and empty parts are dropped: "
    // a//b/c/ " makes a, a/b and a/b/c and selects the deepest. An empty answer counts as a
    // cancel, while "..", "." or a leading slash is refused with an error.
    struct Case {
        const char* name;
        std::optional<std::u16string> answer;
        const char* selected;  // relative to t afterwards
        const char* made;      // a folder that must exist afterwards, or null
        const char* error;     // the start of the error box's text, or null
    } cases[] = {
        {"one level", u"new", "x/new", "t/x/new", nullptr},
        {"three levels", u"  a//b/c/ ", "x/a/b/c", "t/x/a/b/c", nullptr},
        {"empty", u"", "x", nullptr, nullptr},
        {"a file on the way", u"file/sub", "x", nullptr, "Could not create path"},
        {"a step up", u"../up", "x", nullptr, "Could not create path"},
        {"a dot inside", u"a/./b", "x", nullptr, "Could not create path"},
        {"absolute", u"/abs", "x", nullptr, "Could not create path"},
        {"cancelled", std::nullopt, "x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select("t/x");
        // Taken again for each case, so folders made by earlier cases are part of the baseline. It
        // covers the whole sandbox, which also catches a folder made beside t/x, as "../up" would
        // do.
        const auto before = Snapshot(box.Path());
        seen.clear();
        events.log.clear();
        texts = {c.answer};
        Press("create");
        EXPECT_EQ(seen.front(), "Enter new directory name");
        EXPECT_EQ(Selected(), box.Path(std::string("t/") + c.selected));
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(box.Path(c.made)));
            // An 'S' in the log stands for a selection event. The log was cleared after Select, so
            // it can only come from the new folder being selected.
            EXPECT_NE(events.log.find('S'), std::string::npos);
        } else {
            EXPECT_EQ(Snapshot(box.Path()), before) << "nothing made";
        }
        // The first entry is the prompt itself, so a second one can only be the error box.
        const bool errorShown = seen.size() > 1;
        EXPECT_EQ(errorShown, c.error != nullptr);
        if (c.error && errorShown) {
            // A search from the end limited to position 0 is a starts-with test; the rest of the
            // message is left open.
            EXPECT_EQ(seen.back().rfind(c.error, 0), 0u) << seen.back();
        }
    }
    // The folder was listed again: the new folders show below it.
    EXPECT_EQ(Names(Find("x")), "a new old");
}

// Each case starts from the name the one before it left: x becomes z, then Z, and the refusals all
// work on Z. The rows keep their places, so link, x, y end as "moved Z y", where a fresh sort
// would put y before Z.
TEST_F(YDirectoryActionsTest, RenameRenamesOnDiskAndInTheRowOrRefuses)
{
    box.MakeDirectory("t/x/inner");
    box.MakeDirectory("t/y");
    box.MakeDirectory("outside");
    box.MakeLink(box.Path("outside"), "t/link");
    Make("t");
    // The answer is trimmed, so " z " gives z, but one of blanks alone is an error here, not a
    // cancel as it is in create. For "taken", y is an empty folder, which a POSIX rename would
    // silently replace, so the refusal cannot be left to the system call.
    struct Case {
        const char* name;
        const char* from;
        std::optional<std::u16string> answer;
        const char* exists;    // afterwards, relative to t
        const char* error;     // the error box's text, or null
    } cases[] = {
        {"same name", "x", u"x", "x", nullptr},
        {"new name", "x", u" z ", "z/inner", nullptr},
        {"case only", "z", u"Z", "Z/inner", nullptr},
        {"a step up", "Z", u"../w", "Z", "rename"},
        {"a slash", "Z", u"a/b", "Z", "rename"},
        {"empty", "Z", u"   ", "Z", "rename"},
        {"dot", "Z", u".", "Z", "rename"},
        {"taken", "Z", u"y", "Z", "rename"},
        {"cancelled", "Z", std::nullopt, "Z", nullptr},
        {"a link", "link", u"moved", "moved", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(std::string("t/") + c.from);
        seen.clear();
        texts = {c.answer};
        Press("rename");
        // Paths such as "z/inner" also prove that the contents moved along with the folder.
        EXPECT_TRUE(box.Exists(std::string("t/") + c.exists));
        const bool errorShown = seen.size() > 1;
        EXPECT_EQ(errorShown, c.error != nullptr);
        if (c.error && errorShown) {
            EXPECT_EQ(seen.back().rfind("Could not rename file \"" + box.Path(std::string("t/") + c.from) + "\" to", 0), 0u) << seen.back();
        }
        EXPECT_EQ(seen.front(), std::string("Rename directory \"") + c.from + "\" to");
    }
    EXPECT_TRUE(fs::is_symlink(box.Path("t/moved"))) << "the link itself was renamed";
    EXPECT_TRUE(fs::is_directory(box.Path("outside")));
    EXPECT_EQ(YToSystemText(tree->GetPath()), box.Path("t/moved"));
    // The rows carry the new names (in the order they were listed).
    EXPECT_EQ(Names(tree->GetRoot()), "moved Z y");
}

TEST_F(YDirectoryActionsTest, DeleteAsksThenRemovesTheRowAndMovesTheSelection)
{
    for (const char* folder : {"t/a", "t/b/inner", "t/c"})
        box.MakeDirectory(folder);
    box.WriteFile("t/b/inner/file", "data");
    Make("t");
    Select("t/b");
    // Cleared after the selection, so an 'S' found later comes from the deletion.
    events.log.clear();

    answers = {"no"};
    Press("delete");
    // Has to be an ASSERT, because the next line reads the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Are you sure you want to delete directory \"b\" and all subdirectories?");
    EXPECT_TRUE(box.Exists("t/b/inner/file")) << "No changes nothing";
    EXPECT_EQ(Selected(), box.Path("t/b"));

    answers = {"yes"};
    Press("delete");
    EXPECT_FALSE(box.Exists("t/b"));
    EXPECT_EQ(Names(tree->GetRoot()), "a c");
    EXPECT_EQ(Selected(), box.Path("t/a")) << "the row before the removed one";
    EXPECT_NE(events.log.find('S'), std::string::npos) << "the selection event is raised";
    // The list is not cleared between the two presses: one question each makes two, and an error
    // box would make three.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(YDirectoryActionsTest, DeleteFailureShowsTheErrorAndKeepsTheRow)
{
    box.MakeDirectory("t/a");
    Make("t");
    Select("t/a");
    // Gone behind the tree's back: the first removal fails.
    fs::remove(box.Path("t/a"));
    answers = {"yes"};
    tree->OnDeleteDirectory();
    // The question comes first and the error second; the folder's absence is noticed only when the
    // removal is tried.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].rfind("Could not delete file \"" + box.Path("t/a") + "\".", 0), 0u) << seen[1];
    // A failed deletion does not read the parent again, so the row stays although its folder is
    // gone from the disk.
    EXPECT_EQ(Names(tree->GetRoot()), "a");
}

// What a deletion may touch: every target, accepted or refused, leaves everything outside it as
// it was; the refused ones change nothing at all and ask nothing.
TEST_F(YDirectoryActionsTest, DeletionNeverReachesOutsideItsTarget)
{
    struct Case {
        const char* name;
        const char* root;       // "" for all drives
        const char* select;     // a path relative to the root (absolute for an all-drives tree)
        const char* target;     // what may go, relative to the sandbox; null when refused
    } cases[] = {
        {"the root item", "t", nullptr, nullptr},
        {"the drive /", "", "/", nullptr},
        {"the drive T:", "", "T:", nullptr},
        {"the all-drives root", "", "", nullptr},
        {"a folder holding a link to a tree outside", "t", "holder", "t/holder"},
        {"a selected link to a tree outside", "t", "link", "t/link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The contents are laid out anew on each pass, because an accepted case has removed
        // t/holder or t/link. The links are made only where they are missing, since the refused
        // cases leave them standing.
        box.WriteFile("sentinel/keep/deep", "precious");
        box.WriteFile("sentinel/top", "precious too");
        box.WriteFile("t/holder/own", "mine");
        box.MakeDirectory("t/other");
        if (!box.Exists("t/holder/out"))
            box.MakeLink(box.Path("sentinel"), "t/holder/out");
        if (!box.Exists("t/link"))
            box.MakeLink(box.Path("sentinel"), "t/link");
        // Gives the drive T: real contents, so a deletion that was not refused would show in the
        // snapshot.
        YPlatformMapDrive('T', box.Path("t"));
        if (tree)
            delete tree;
        Make(c.root);
        // A null select stands for the root item, while "" goes through the path lookup, which
        // finds the root for an empty path. The Select helper cannot be used, as it would turn "/"
        // or "T:" into a sandbox path.
        if (!c.select) {
            tree->SetSelected(tree->GetRoot(), false);
        } else {
            Item* item = tree->FindItemByPath(c.select, false);
            ASSERT_NE(item, nullptr);
            tree->SetSelected(item, false);
        }
        seen.clear();
        // A "yes" waits even for the refused targets: if a question did come up, the deletion
        // would go ahead and the snapshots would differ.
        answers = {"yes"};
        const auto before = Snapshot(box.Path());
        tree->OnDeleteDirectory();
        const auto after = Snapshot(box.Path());
        if (!c.target) {
            EXPECT_TRUE(seen.empty()) << "a refused target asks nothing";
            EXPECT_EQ(after, before);
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_FALSE(box.Exists(c.target));
            // Comparing everything outside the target proves both halves at once: for t/holder,
            // the link t/holder/out goes with its folder while sentinel/keep/deep keeps its size
            // and hash.
            EXPECT_EQ(after, Outside(before, box.Path(c.target)));
        }
        YPlatformUnmapDrive('T');
    }
}

TEST_F(YDirectoryActionsTest, QuickPlacesMakeTheirFolderTheRoot)
{
    box.MakeDirectory("home/Documents/letters");
    box.MakeDirectory("home/Desktop");
    // The GUI fixture's own sandbox took HOME over.
    YTestSandbox::Set("HOME", box.Path("home"));
    Make("");
    for (const char* name : {"create", "rename", "delete", "0", "1", "2", "3", "Drives"})
        EXPECT_NE(YHeadlessFixture::Find(tree, name), nullptr) << name;
    struct Case {
        const char* button;
        std::string root;
    } cases[] = {
        {"1", box.Path("home/Documents")},
        {"2", box.Path("home")},
        {"3", box.Path("home/Desktop")},
        {"0", ""},
    };
    // The buttons are pressed one after another on the same tree, so each press also shows that
    // the panel survived the previous change of root. "0" comes last and returns from a folder to
    // all drives.
    for (const Case& c : cases) {
        Press(c.button);
        EXPECT_EQ(YToSystemText(tree->GetRootPath()), c.root) << c.button;
        EXPECT_EQ(YToSystemText(YDialogsGui::ContentOf(YHeadlessFixture::Find(tree, "Drives")).GetText()), "Drives")
            << "the panel stays";
    }
    tree->OnQuickPlace(Y_PATH_USERDOCUMENTS);
    EXPECT_EQ(Names(tree->GetRoot()), "letters");
}

TEST_F(YDirectoryActionsTest, DrivesMenuReplacesItselfAndItsChoiceBecomesTheRoot)
{
    box.MakeDirectory("t/in");
    YPlatformMapDrive('T', box.Path("t"));
    Make("");
    Press("Drives");
    YMenu* first = tree->GetDrivesMenu();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsWindowVisible());
    ASSERT_EQ(first->GetItemCount(), 2);
    // The paths run parallel to the menu's rows, so row 1 clicked below is T:.
    EXPECT_EQ(YToSystemText(tree->GetDrivePaths()[0]), "/");
    EXPECT_EQ(YToSystemText(tree->GetDrivePaths()[1]), "T:");
    first->Cancel();
    g.Pump();
    EXPECT_EQ(YToSystemText(tree->GetRootPath()), "") << "a cancelled menu changes nothing";

    tree->OnDrives();
    YMenu* second = tree->GetDrivesMenu();
    EXPECT_NE(second, first);
    ASSERT_EQ(second->GetItemCount(), 2);
    g.Pump();
    YFakeClock::Advance(2000);
    const YRect row = second->GetItemRect(1);
    const YPoint origin = second->GetOrigin();
    // The row's rectangle is relative to the menu's origin, so the origin is added to the middle
    // of the row: with an origin of 2 and a row from 0 to 100, x is 52.
    const int x = origin.x + (row.left + row.right) / 2, y = origin.y + (row.top + row.bottom) / 2;
    YBackendWindow native = g.gui.Native(second);
    g.gui.backend->InjectMouseMove(native, x, y);
    g.gui.backend->InjectButton(native, YRawInput::Left, true, x, y);
    g.gui.backend->InjectButton(native, YRawInput::Left, false, x, y);
    g.Pump();
    EXPECT_EQ(YToSystemText(tree->GetRootPath()), "T:");
    EXPECT_EQ(Names(tree->GetRoot()), "in");
    EXPECT_NE(YHeadlessFixture::Find(tree, "Drives"), nullptr) << "the panel made for all drives stays";
}

TEST_F(YDirectoryActionsTest, DialogAnswersOkOnEnterAndCancelLeavesTheCallersFolder)
{
    box.MakeDirectory("t/a/b");
    // Cancel and Escape both end the dialog with 2 and Enter with 1. The actions return void
    // because ASSERT_EQ can only be used in a function that returns nothing.
    struct Case {
        const char* name;
        std::function<void(YDirectoryDialog&)> act;
        int result;
    } cases[] = {
        {"Cancel", [this](YDirectoryDialog& d) { g.Press(&d, "cancelbutton"); }, 2},
        {"Escape", [this](YDirectoryDialog& d) { g.Key(&d, kKeyEscape); }, 2},
        {"Enter", [this](YDirectoryDialog& d) {
             ASSERT_EQ(d.GetFocusedControl(), d.GetTree());
             g.Key(&d, kKeyEnter);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YDirectoryDialog dialog(YString(), "Select directory", YString(), true);
        EXPECT_NE(YHeadlessFixture::Find(&dialog, "custom"), nullptr);
        EXPECT_NE(YHeadlessFixture::Find(&dialog, "Drives"), nullptr);
        dialog.GetTree()->SelectSubdirectory(P("t/a/b"), false);
        // Must be in place before ShowModal, which returns only once the dialog has been ended
        // from inside this hook. Other windows that appear are ignored.
        g.gui.backend->SetOnWindowShown([&](YControl* shown) {
            if (shown == &dialog)
                c.act(dialog);
        });
        EXPECT_EQ(dialog.ShowModal(nullptr), c.result);
        // The path follows the tree's selection whatever the result, so a caller has to look at
        // the result to tell a choice from a cancel.
        EXPECT_EQ(YToSystemText(dialog.GetSelectedPath()), box.Path("t/a/b"));
        EXPECT_EQ(dialog.GetPath(), dialog.GetSelectedPath());
    }
    // Built with false as its last argument, the dialog has no button bar, and GetButtonBar then
    // returns null.
    YDirectoryDialog bare(YString(), "Select directory", P("t"), false);
    EXPECT_EQ(bare.GetButtonBar(), nullptr);
    EXPECT_EQ(YHeadlessFixture::Find(&bare, "okbutton"), nullptr);
    EXPECT_EQ(YHeadlessFixture::Find(&bare, "Drives"), nullptr);
    EXPECT_EQ(YToSystemText(bare.GetPath()), box.Path("t"));
}

} // namespace
