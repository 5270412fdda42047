// Directory tree: folders read from real folders in the sandbox (order, links, leaves, drives
// without a medium), closing and reopening, per-folder fonts and icons, lookups by path, paths
// of items and the saved state.
#include "core/YSystemText.h"
#include "graphics/YBitmap.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"
#include "lists/YDirectoryTreeControl.h"
#include "platform/YPlatformFiles.h"
#include "tests/lists/YTreeTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YStyle.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Item = YDirectoryTreeDynamic;

// Real folders in box are shown by trees placed in the window of w. A test may make several trees;
// they share that window and the one event log.
class YDirectoryTreeTest : public testing::Test {
protected:
    YString P(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }
    // Icons also switch on the reading of each folder's settings file. The window is not shown
    // here, so tests that open rows, scroll or paint call w.Show themselves.
    YDirectoryTreeControl* Make(const std::string& root, bool icons = true, int rows = 8)
    {
        auto* tree = w.Place(new YDirectoryTreeControl(w.window.get(), "tree",
                                                       root.empty() ? YString() : P(root), icons),
                             rows);
        events.Attach(tree);
        return tree;
    }
    // The names of the item's children, read from the disk when needed.
    static std::string Children(Item* item)
    {
        // Asking for the child count is what makes an item read its folder, so calling this turns
        // IsScanned from false to true.
        std::string out;
        for (int i = 0; i < item->GetChildCount(); ++i)
            out += (out.empty() ? "" : " ") + YToSystemText(item->GetChild(i)->name);
        return out;
    }
    // Compares names exactly, case included, and returns null when there is no such child. Like
    // Children, it makes the item read its folder.
    static Item* Child(Item* item, const char* name)
    {
        for (int i = 0; i < item->GetChildCount(); ++i)
            if (YToSystemText(item->GetChild(i)->name) == name)
                return item->GetChild(i);
        return nullptr;
    }
    // The rows below the root (the root's own text is its path).
    static std::string Rows(YDirectoryTreeControl* tree)
    {
        // The order begins with the root's path, so everything up to the first space is cut off:
        // "/s/t a b" gives "a b", and a closed root gives an empty string. This relies on a
        // sandbox path without spaces.
        std::string order = YTreeOrder(tree);
        const size_t space = order.find(' ');
        return space == std::string::npos ? std::string() : order.substr(space + 1);
    }
    // A PNG of one colour.
    void WritePng(const std::string& relative, YColor colour, int size = 4)
    {
        YBitmap bitmap(size, size, false);
        bitmap.Fill(colour);
        // The folder has to exist before the picture can be saved in it, so callers may name one
        // that is not there yet.
        box.MakeDirectory(std::filesystem::path(relative).parent_path().string());
        bitmap.SavePNGFile(P(relative));
    }
    static YColor PixelOf(const YBitmap& bitmap)
    {
        // Takes the middle pixel of rows stored one after another: in a 16 by 16 bitmap that is 8
        // + 8 * 16 = 136.
        return bitmap.GetPixels()[bitmap.GetWidth() / 2 + bitmap.GetHeight() / 2 * bitmap.GetWidth()];
    }

    YTestSandbox box;
    YTreeWindow w;
    YTreeEventLog<Item> events;
};

// The channels are ordered blue, green, red, alpha, so red is the third value.
constexpr YColor kRed{0, 0, 255, 255};
constexpr YColor kGreen{0, 255, 0, 255};

// Of the three links only the one to a folder is listed; the link to a file and the dead one are
// left out, as is the plain file. Ärger comes right after A because names are compared folded; by
// plain character codes it would come last.
TEST_F(YDirectoryTreeTest, ListsFoldersAndLinksToFoldersSortedByFoldedName)
{
    for (const char* folder : {"t/b", "t/A", "t/c/deep", "t/Ärger", "outside/x"})
        box.MakeDirectory(folder);
    box.WriteFile("t/file", "");
    box.MakeLink(box.Path("outside"), "t/link");
    box.MakeLink(box.Path("t/file"), "t/filelink");
    box.MakeLink(box.Path("gone"), "t/dead");
    YDirectoryTreeControl* tree = Make("t");
    Item* root = tree->GetRoot();
    EXPECT_FALSE(root->IsScanned()) << "nothing is read before it is needed";
    EXPECT_EQ(Children(root), "A Ärger b c link");
    EXPECT_TRUE(root->IsScanned());
    EXPECT_EQ(YToSystemText(tree->BuildItemPath(Child(root, "c"))), box.Path("t/c"));
    EXPECT_EQ(Children(Child(root, "link")), "x") << "a link to a folder lists its folder";
    // Siblings are linked both ways in listing order, with null before the first and after the
    // last.
    for (int i = 0; i < root->GetChildCount(); ++i) {
        Item* child = root->GetChild(i);
        EXPECT_EQ(child->parent, root);
        EXPECT_EQ(child->depth, 1);
        EXPECT_EQ(child->previous, i > 0 ? root->GetChild(i - 1) : nullptr);
        EXPECT_EQ(child->next, i + 1 < root->GetChildCount() ? root->GetChild(i + 1) : nullptr);
        EXPECT_EQ(child->flags, 0x24u);
    }
}

// A folder counts as a leaf when it holds no folder and no link to one. Plain files do not count,
// so "files" is a leaf, while "linked" is not, although the folder its link leads to is empty.
TEST_F(YDirectoryTreeTest, LeafTestReadsNoListingAndKeepsItsAnswer)
{
    box.WriteFile("t/files/one", "");
    box.WriteFile("t/files/two", "");
    box.MakeDirectory("t/folders/sub");
    box.MakeDirectory("t/empty");
    box.MakeDirectory("outside");
    box.MakeDirectory("t/linked");
    box.MakeLink(box.Path("outside"), "t/linked/link");
    YDirectoryTreeControl* tree = Make("t");
    struct Case {
        const char* name;
        bool leaf;
    } cases[] = {{"files", true}, {"folders", false}, {"empty", true}, {"linked", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item* item = Child(tree->GetRoot(), c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->IsLeaf(), c.leaf);
        // The answer must come without a listing, or drawing the expand boxes of one level would
        // read in all the folders below it.
        EXPECT_FALSE(item->IsScanned());
        EXPECT_TRUE(item->children.IsEmpty());
    }
    // The answer is kept until the folder is scanned.
    box.MakeDirectory("t/files/new");
    // Three steps in a fixed order: the kept answer still says leaf although "new" now exists,
    // listing the children scans the folder, and from then on the answer follows the real
    // children.
    Item* files = Child(tree->GetRoot(), "files");
    EXPECT_TRUE(files->IsLeaf());
    EXPECT_EQ(Children(files), "new");
    EXPECT_FALSE(files->IsLeaf());
}

TEST_F(YDirectoryTreeTest, DriveWithoutMediumOpensEmptyAndLosesItsBox)
{
    box.MakeDirectory("t/in");
    // An empty path maps the drive without a medium: it is listed, but its folder cannot be read.
    YPlatformMapDrive('T', "");
    YDirectoryTreeControl* tree = Make("");
    w.Show();
    Item* root = tree->GetRoot();
    EXPECT_EQ(Children(root), "/ T:");
    Item* drive = Child(root, "T:");
    EXPECT_EQ(YToSystemText(tree->BuildItemPath(drive)), "T:");
    EXPECT_TRUE(drive->HasChildren()) << "a drive that does not answer shows an expand box";
    // Only opening shows that the drive has nothing to list; the expand box goes away then.
    tree->ToggleOpen(drive);
    EXPECT_EQ(drive->children.GetCount(), 0);
    EXPECT_FALSE(drive->HasChildren());

    // With its medium the drive lists the mapped folder.
    YPlatformMapDrive('T', box.Path("t"));
    // Setting the same root again builds new items, which is needed because the old one would keep
    // its empty listing. The earlier drive pointer is dead after this, so it is looked up again.
    tree->SetRootPath(YString());
    drive = Child(tree->GetRoot(), "T:");
    EXPECT_EQ(Children(drive), "in");
    // A drive's own path has no slash at its end; one is put in when a child is added, giving
    // "T:/in".
    EXPECT_EQ(YToSystemText(tree->BuildItemPath(Child(drive, "in"))), "T:/in");
}

TEST_F(YDirectoryTreeTest, ClosingDropsChildrenAndReopeningReadsTheFolderAgain)
{
    for (const char* folder : {"t/a/a1/deep", "t/a/a2", "t/b"})
        box.MakeDirectory(folder);
    // Three visible rows are fewer than the open tree has, so the first visible item set below is
    // a real scroll position.
    YDirectoryTreeControl* tree = Make("t", true, 3);
    w.Show();
    Item* a = Child(tree->GetRoot(), "a");
    tree->ToggleOpen(a);
    Item* a1 = Child(a, "a1");
    tree->ToggleOpen(a1);
    // The selection is two levels below a and the first visible row is a child of a, so closing a
    // destroys both items and the tree must let go of each.
    tree->SetSelected(Child(a1, "deep"), false);
    tree->SetFirstVisibleItem(Child(a, "a2"));
    w.g.Pump();
    events.log.clear();

    box.MakeDirectory("t/a/a3");
    // After this call a1 and everything below it are gone; only a may still be used.
    tree->ToggleOpen(a);
    w.g.Pump();
    EXPECT_EQ(tree->GetSelected(), a) << "the selection leaves the dropped children";
    EXPECT_EQ(events.log.find('S'), std::string::npos) << "without a selection event";
    EXPECT_TRUE(a->children.IsEmpty());
    EXPECT_FALSE(a->IsScanned());
    EXPECT_EQ(Rows(tree), "a b");

    tree->ToggleOpen(a);
    w.g.Pump();
    // The folder a1 comes back closed: what was open inside a dropped folder is not remembered, so
    // deep is not shown.
    EXPECT_EQ(Rows(tree), "a a1 a2 a3 b") << "the folder is read again";

    // Closing through the ancestors of an item (a, then the root) drops the same way.
    tree->SetSelected(Child(a, "a3"), false);
    // Closes the ancestors of the item, the root among them, so the call destroys the very item it
    // was given. Selection and scroll position both fall back to the root, the only item left.
    tree->SetOpenPath(Child(a, "a3"), false);
    w.g.Pump();
    EXPECT_TRUE(tree->GetRoot()->children.IsEmpty());
    EXPECT_EQ(tree->GetSelected(), tree->GetRoot());
    EXPECT_EQ(tree->GetFirstVisibleItem(), tree->GetRoot());
}

TEST_F(YDirectoryTreeTest, DirectorySettingsChooseTheRowFont)
{
    // The font is -1 when nothing was chosen: no file, no font attribute, or text that does not
    // parse. An attribute that is there but empty or unknown gives 0 instead. Names are matched
    // folded, so "lÁrge1" finds 4, and the element's own name does not matter.
    struct Case {
        const char* folder;
        const char* settings;  // null: no file
        int32_t font;
    } cases[] = {
        {"bold", "<dir font=\"Bold\"/>", 1},
        {"folded", "<settings font=\"lÁrge1\"/>", 4},
        {"unknown", "<dir font=\"Huge\"/>", 0},
        {"empty", "<dir font=\"\"/>", 0},
        {"nofont", "<dir colour=\"red\"/>", -1},
        {"malformed", "<dir font=\"Bold\"", -1},
        {"text", "just text", -1},
        {"none", nullptr, -1},
    };
    for (const Case& c : cases) {
        if (c.settings)
            box.WriteFile(std::string("t/") + c.folder + "/.dirsettings", c.settings);
        else
            box.MakeDirectory(std::string("t/") + c.folder);
    }
    YDirectoryTreeControl* tree = Make("t");
    // The same folders without icons, to show that the settings files are then left unread.
    YDirectoryTreeControl* plain = Make("t", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Item* item = Child(tree->GetRoot(), c.folder);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetFont(), c.font);
        YContentDataRef content;
        item->GetContent(content, tree, 0);
        // The row passes the item's font on as it is, including -1 for no choice.
        EXPECT_EQ(content->font, c.font);
        EXPECT_EQ(YToSystemText(content.GetText()), c.folder);
        EXPECT_EQ(content->textFlags & 0x18, 0x18);
        EXPECT_EQ(Child(plain->GetRoot(), c.folder)->GetFont(), -1) << "icons off reads no settings";
    }
    // Read once per item: a changed file shows only in items made after closing.
    box.WriteFile("t/bold/.dirsettings", "<dir font=\"Small\"/>");
    // The item still answers with the font it read first, although the file now names another.
    EXPECT_EQ(Child(tree->GetRoot(), "bold")->GetFont(), 1);
}

TEST_F(YDirectoryTreeTest, DirectoryIconsAreInheritedFromTheNearestFolder)
{
    box.MakeDirectory("t/A/B/C");
    box.MakeDirectory("t/plain");
    WritePng("t/A/.directoryicon", kRed);
    YDirectoryTreeControl* tree = Make("t");
    // An item keeps the icon it loaded, so the root is set again before each look; this builds new
    // items, and C is found anew from the top. An empty icon gives a default colour, because there
    // are no pixels to read.
    auto iconOfC = [&] {
        tree->SetRootPath(P("t"));
        Item* c = Child(Child(Child(tree->GetRoot(), "A"), "B"), "C");
        return c->GetIcon().IsEmpty() ? YColor{} : PixelOf(c->GetIcon());
    };
    EXPECT_EQ(iconOfC(), kRed) << "A's picture reaches its grandchild";
    WritePng("t/A/B/.directoryicon", kGreen);
    EXPECT_EQ(iconOfC(), kGreen) << "the nearer one wins";
    // Overwrites the green picture with text, so the search has to go past B up to A.
    box.WriteFile("t/A/B/.directoryicon", "not a picture");
    EXPECT_EQ(iconOfC(), kRed) << "a broken one is skipped";

    // Without any: the style's folder icon at 16 pixels.
    Item* plain = Child(tree->GetRoot(), "plain");
    ASSERT_FALSE(plain->GetIcon().IsEmpty());
    EXPECT_EQ(plain->GetIcon().GetWidth(), 16);
    EXPECT_EQ(plain->GetIcon().GetHeight(), 16);
    YBitmap expected;
    // Asks for the icon directly at the row's size, so the whole pictures can be compared: 16 by
    // 16 pixels of four bytes each, or 256 values.
    YGetFileIcon(P("t/plain"), expected, 16);
    const YBitmap& shown = plain->GetIcon();
    EXPECT_EQ(std::vector<uint32_t>(reinterpret_cast<const uint32_t*>(expected.GetPixels()),
                                    reinterpret_cast<const uint32_t*>(expected.GetPixels()) + 256),
              std::vector<uint32_t>(reinterpret_cast<const uint32_t*>(shown.GetPixels()),
                                    reinterpret_cast<const uint32_t*>(shown.GetPixels()) + 256));
    YContentDataRef content;
    plain->GetContent(content, tree, 0);
    EXPECT_TRUE(content->flags & YContentData::kIcon);
    EXPECT_EQ(content->iconKind, YContentData::kIconBitmap);

    // A large picture is brought down to the row's icon size; icons off loads none.
    WritePng("t/plain/.directoryicon", kGreen, 64);
    // New items are needed here as well, since the old one already holds the style's icon.
    tree->SetRootPath(P("t"));
    EXPECT_EQ(Child(tree->GetRoot(), "plain")->GetIcon().GetWidth(), 16);
    // A has a picture of its own, so an empty icon here comes from the icons being off and not
    // from a missing file.
    EXPECT_TRUE(Child(Make("t", false)->GetRoot(), "A")->GetIcon().IsEmpty());
}

TEST_F(YDirectoryTreeTest, FileIconsStandInForTheShell)
{
    box.WriteFile("t/file.txt", "x");
    YStyle* style = w.g.gui.windows->GetDefaultStyle();
    struct Case {
        std::string path;
        YStdIcon icon;  // the style's icon expected, or Close for "unchanged"
    } cases[] = {
        {box.Path("t"), YStdIcon::Directory},
        {box.Path("t/file.txt"), YStdIcon::Report},
        {"T:", YStdIcon::Directory},
        {box.Path("t/missing"), YStdIcon::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The odd size marks the bitmap as untouched: a width still 3 means no icon was put in,
        // while a found icon makes it 16.
        YBitmap bitmap(3, 3, false);
        YGetFileIcon(YFromSystemText(c.path), bitmap, 16);
        if (c.icon == YStdIcon::Close) {
            EXPECT_EQ(bitmap.GetWidth(), 3) << "no icon leaves the bitmap as it was";
            continue;
        }
        YBitmap expected;
        // Scaled from the style's icon to the same size, so that the middle pixels can be
        // compared.
        expected.ResizeFrom(*style->GetStdIcon(int(c.icon), nullptr, 0), {16, 16});
        ASSERT_EQ(bitmap.GetWidth(), 16);
        EXPECT_EQ(PixelOf(bitmap), PixelOf(expected));
    }
}

// Fonts and fonts are two folders here, which needs a file system that tells case apart. Each is
// found by its exact name, and only a name without an exact match, such as SYSTEM, is matched
// folded.
TEST_F(YDirectoryTreeTest, FindsItemsByPathExactBeforeFolded)
{
    for (const char* folder : {"t/Windows/Fonts", "t/Windows/fonts", "t/Windows/System", "t/x"})
        box.MakeDirectory(folder);
    YDirectoryTreeControl* tree = Make("t");
    // The root's relative path is empty, so a missing item is reported as "null" to keep the two
    // apart.
    auto found = [&](const char* path, bool partial) {
        Item* item = tree->FindItemByPath(path, partial);
        return item ? YToSystemText(tree->GetItemRelativePath(item)) : std::string("null");
    };
    // Slashes at the ends are ignored and an empty path means the root. With partial set, the
    // deepest folder found is returned: "Windows/none" gives Windows, and "none/deeper" gives the
    // root because not even its first part exists.
    struct Case {
        const char* path;
        bool partial;
        const char* found;
    } cases[] = {
        {"Windows/Fonts", false, "Windows/Fonts"},
        {"Windows/fonts", false, "Windows/fonts"},
        {"windows/SYSTEM", false, "Windows/System"},
        {"Windows/none", true, "Windows"},
        {"Windows/none", false, "null"},
        {"", false, ""},
        {"/x/", false, "x"},
        {"none/deeper", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.path, c.partial), c.found) << c.path;
}

TEST_F(YDirectoryTreeTest, AllDrivesTreeReachesAbsolutePathsThroughTheSlashDrive)
{
    box.MakeDirectory("t/a/b");
    YDirectoryTreeControl* tree = Make("");
    Item* item = tree->FindItemByPath(P("t/a"), false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(YToSystemText(tree->BuildItemPath(item)), box.Path("t/a"));
    Item* slash = Child(tree->GetRoot(), "/");
    ASSERT_NE(slash, nullptr);
    // The drive "/" already ends in a slash, so no second one may be put before the child's name.
    EXPECT_EQ(YToSystemText(tree->BuildItemPath(slash->GetChild(0))),
              "/" + YToSystemText(slash->GetChild(0)->name));

    w.Show();
    tree->SelectSubdirectory(P("t/a/b"), false);
    EXPECT_EQ(YToSystemText(tree->GetPath()), box.Path("t/a/b"));
    // With no root folder to cut off, the relative path is the whole absolute path.
    EXPECT_EQ(YToSystemText(tree->GetRelativePath()), box.Path("t/a/b"));
}

TEST_F(YDirectoryTreeTest, PathsOfTheSelection)
{
    box.MakeDirectory("t/a/b");
    box.MakeDirectory("other");
    YDirectoryTreeControl* tree = Make("t");
    w.Show();
    // With nothing selected, the paths fall back to the root: the full path is the root folder and
    // the relative one is empty.
    tree->SetSelected(nullptr, false);
    EXPECT_EQ(YToSystemText(tree->GetPath()), box.Path("t"));
    EXPECT_EQ(YToSystemText(tree->GetRelativePath()), "");
    EXPECT_EQ(YToSystemText(tree->GetItemPath(nullptr)), box.Path("t"));
    tree->SetSelected(tree->GetRoot(), false);
    EXPECT_EQ(YToSystemText(tree->GetPath()), box.Path("t"));
    EXPECT_EQ(YToSystemText(tree->GetRootPath()), box.Path("t"));

    events.log.clear();
    // Passing true asks for the selection event that is checked below; the folders on the way are
    // opened as well.
    tree->SelectSubdirectory(P("t/a/b"), true);
    w.g.Pump();
    EXPECT_EQ(YToSystemText(tree->GetPath()), box.Path("t/a/b"));
    EXPECT_EQ(YToSystemText(tree->GetRelativePath()), "a/b");
    EXPECT_NE(events.log.find('S'), std::string::npos);
    EXPECT_TRUE(Child(tree->GetRoot(), "a")->flags & YTreeItemFlags::kOpen);

    // Outside the root, or missing below it: the root, or the deepest folder found.
    tree->SelectSubdirectory(P("other"), false);
    EXPECT_EQ(tree->GetSelected(), tree->GetRoot());
    tree->SelectSubdirectory(P("t/a/missing"), false);
    EXPECT_EQ(YToSystemText(tree->GetRelativePath()), "a");
}

TEST_F(YDirectoryTreeTest, SavedStateFindsFoldersByNameAfterTheTreeIsReadAgain)
{
    for (const char* folder : {"t/a/a1/deep", "t/a/a2", "t/b/b1"})
        box.MakeDirectory(folder);
    YDirectoryTreeControl* tree = Make("t", true, 3);
    w.Show();
    tree->SelectSubdirectory(P("t/a/a1/deep"), false);
    // The scroll position is put on a1, which is a's first child now but its second once a0
    // exists, so a state kept by position would bring back the wrong row.
    tree->SetFirstVisibleItem(Child(Child(tree->GetRoot(), "a"), "a1"));
    YXMLItem state;
    state.name = "tree";
    tree->SaveState(state);

    // A rebuilt tree, and the same tree with other folders open: both come back to the state,
    // reading the folders again (a new one shows).
    box.MakeDirectory("t/a/a0");
    // The new tree starts from its own root item and the old one has b open as well, so loading
    // has to open what the state names and close what it does not.
    YDirectoryTreeControl* rebuilt = Make("t", true, 3);
    tree->ToggleOpen(Child(tree->GetRoot(), "b"));
    for (YDirectoryTreeControl* target : {rebuilt, tree}) {
        target->LoadState(state);
        w.g.Pump();
        EXPECT_EQ(YToSystemText(target->GetRelativePath()), "a/a1/deep");
        // The new a0 shows because a was read again, and b is closed in both trees.
        EXPECT_EQ(Rows(target), "a a0 a1 deep a2 b");
        EXPECT_EQ(YToSystemText(target->GetFirstVisibleItem()->name), "a1");
    }
}

TEST_F(YDirectoryTreeTest, XmlElementMakesAnAllDrivesTreeWithIcons)
{
    // Made before the element is created, so that the last child of the window is the loader's
    // tree.
    YDirectoryTreeControl* plain = Make("", false);
    auto element = YTreeXml("<directorytree minvisiblerows=\"3\"/>");
    YRegisterDirectoryTree();
    YControl::YXmlLoader& loader = YControl::YXmlLoader::Get();
    loader.RegisterAll();
    ASSERT_NE(loader.FindCreator("directorytree"), nullptr);
    loader.FindCreator("directorytree")->Create(w.window.get(), *element, false);
    // The new control is picked up as the window's last child, so nothing may be added to the
    // window between its creation and this line.
    auto* tree = dynamic_cast<YDirectoryTreeControl*>(w.window->GetChildren()[w.window->GetChildren().GetCount() - 1]);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(YToSystemText(tree->GetRootPath()), "");
    // A tree with icons needs rows high enough for its pictures of 16 pixels; the plain tree is
    // compared with the bare template further down.
    EXPECT_GE(tree->GetItemHeight(), 18);
    EXPECT_TRUE(tree->GetRoot()->mode & YDirectoryTreeDynamic::kIcons);
    EXPECT_FALSE(plain->GetRoot()->mode & YDirectoryTreeDynamic::kIcons);
    EXPECT_EQ(plain->GetItemHeight(), YTreeControlT<YLazyTestItem>(w.window.get(), "x").GetItemHeight())
        << "icons off keeps the template's row height";
    YContentDataRef root;
    // The root of an all-drives tree has no path to show, so its row has a fixed text in italics.
    tree->GetRoot()->GetContent(root, tree, 0);
    EXPECT_EQ(YToSystemText(root.GetText()), "Root");
    EXPECT_EQ(root->font, int32_t(YStdFont::Italic));
    // The last argument asks for files as well, which the constructor refuses with an exception.
    EXPECT_THROW(YDirectoryTreeControl(w.window.get(), "files", YString(), true, true), YException)
        << "the tree lists no files";
}

TEST_F(YDirectoryTreeTest, PaintsOpenFoldersWithIcons)
{
    for (const char* folder : {"t/a/a1", "t/b", "t/c"})
        box.MakeDirectory(folder);
    // Already at the row's icon size, so the red reaches the frame without being scaled.
    WritePng("t/b/.directoryicon", kRed, 16);
    box.WriteFile("t/c/.dirsettings", "<d font=\"bold\"/>");
    YDirectoryTreeControl* tree = Make("t", true, 6);
    // Selecting a1 opens a, so the first frame shows an open folder above b.
    tree->SelectSubdirectory(P("t/a/a1"), false);
    w.Show();
    YHeadlessWindowBackend::Frame frame = w.g.gui.backend->GetFrame(w.g.gui.Native(w.window.get()));
    ASSERT_GT(frame.width, 0);
    bool red = false;
    // The red byte must be nearly full and the low 16 bits nearly zero: 0xFFFF0000 passes, while
    // white, 0xFFFFFFFF, fails on its low bits.
    for (uint32_t pixel : frame.pixels)
        red = red || (((pixel >> 16) & 0xFF) >= 0xF0 && (pixel & 0xFFFF) < 0x1010);
    EXPECT_TRUE(red) << "b's picture is drawn in its row";
}

} // namespace
