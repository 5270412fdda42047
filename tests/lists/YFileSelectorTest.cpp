// The file selector on sandbox folders: how its flags build it, the list following the tree, a
// folder that is gone, the order in which saved state applies, and the "fileselector" element.
#include "controls/YSplitter.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YFileListBox.h"
#include "lists/YFileSelector.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestXml.h"
#include "ui/YWindow.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks the file selector, which pairs a directory tree with a file list, on sandbox folders in a
// headless window. Make passes a root, filters and flags to the constructor, which already lists
// the root's files. From then on the folder chosen in the tree, or through
// SelectRelativeDirectory, decides what the list holds, and the filters narrow it. The tests
// follow that path through a filled, an empty and a deleted folder, and through saved state, where
// the folder has to come back before the file in it.
class YFileSelectorTest : public testing::Test {
protected:
    YFileSelectorTest()
    {
        window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        g.gui.system->SetNativeRect(window.get(), {100, 100, 699, 599});
    }
    ~YFileSelectorTest() override { window.reset(); }

    YString P(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }
    // Creates the selector under the window and makes it the overlay control. A test that keeps
    // several alive gives each its own name, as the default is the same for all.
    YFileSelector* Make(const std::string& root, const YFileFilterList* filters, uint16_t flags,
                        const char* name = "selector")
    {
        auto* selector = new YFileSelector(window.get(), name, P(root), filters, flags);
        window->SetOverlayControl(selector);
        window->Show();
        g.Pump();
        return selector;
    }
    static std::string Names(YFileListBox* list)
    {
        std::string out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            out += (i ? "|" : "") + YToSystemText(list->GetItem(i)->name);
        return out;
    }
    // Goes through the tree, with the path relative to the selector's root. A missing folder ends
    // only this helper; the calling test runs on.
    static void SelectFolder(YFileSelector* selector, const char* relative)
    {
        YDirectoryTreeControl* tree = selector->GetDirectoryTree();
        YDirectoryTreeDynamic* item = tree->FindItemByPath(relative, false);
        ASSERT_NE(item, nullptr) << relative;
        tree->SetSelected(item, true);
    }

    YTestSandbox box;
    YDialogsGui g;
    std::unique_ptr<YWindow> window;
};

TEST_F(YFileSelectorTest, FlagsChooseCaptionsPanelsIconsAndTheTree)
{
    box.WriteFile("r/a.wav", "");
    const YFileFilterList wav = YFileFilters({"wav"}), two = YFileFilters({"wav;txt"});
    // 0x76 and 0x36 differ in bit 0x40 alone. With the same one-extension filter, the file icons
    // are missing when that bit is set and present when it is not; with two extensions 0x76 shows
    // them as well.
    struct Case {
        const char* name;
        uint16_t flags;
        const YFileFilterList* filters;
        bool captions, treeActions, fileActions, treeIcons, fileIcons, tree;
    } cases[] = {
        {"the loader's flags, one extension", 0x76, &wav, false, true, true, true, false, true},
        {"the loader's flags, two extensions", 0x76, &two, false, true, true, true, true, true},
        {"file icons whatever the filters", 0x36, &wav, false, true, true, true, true, true},
        {"captions only", 0x01, nullptr, true, false, false, false, false, true},
        {"no tree", 0xA0, nullptr, false, false, false, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "s" + std::to_string(n++);
        YFileSelector* s = Make("r", c.filters, c.flags, name.c_str());
        YDirectoryTreeControl* tree = s->GetDirectoryTree();
        YFileListBox* list = s->GetFileList();
        EXPECT_EQ(tree->GetCaptionType() == YCaptionType::Small, c.captions);
        if (c.captions) {
            EXPECT_EQ(YToSystemText(tree->GetCaption()), "Directory tree");
            EXPECT_EQ(YToSystemText(list->GetCaption()), "Available files");
        }
        EXPECT_EQ(YHeadlessFixture::Find(tree, "create") != nullptr, c.treeActions);
        EXPECT_EQ(YHeadlessFixture::Find(list, "rename") != nullptr, c.fileActions);
        EXPECT_EQ(YHeadlessFixture::Find(list, "delete") != nullptr, c.fileActions);
        EXPECT_EQ((tree->GetRoot()->mode & YDirectoryTreeDynamic::kIcons) != 0, c.treeIcons);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(!list->GetItem(0)->icon.IsEmpty(), c.fileIcons);
        if (c.tree) {
            ASSERT_NE(s->GetSplitter(), nullptr);
            EXPECT_EQ(s->GetOverlayControl(), s->GetSplitter());
            EXPECT_EQ(s->GetSplitter()->GetCell(0, 0), tree);
            EXPECT_EQ(s->GetSplitter()->GetCell(1, 0), list);
            EXPECT_TRUE(tree->GetFlag(YControlFlag::Visible));
        } else {
            // Without a tree there is no splitter, and the list becomes the overlay control
            // itself. The tree object still exists but is hidden, which is why the calls on it
            // above hold for this case too.
            EXPECT_EQ(s->GetSplitter(), nullptr);
            EXPECT_EQ(s->GetOverlayControl(), list);
            EXPECT_FALSE(tree->GetFlag(YControlFlag::Visible));
            // The window spans 100 to 699, that is 600 pixels, so a width above 300 means more
            // than half of it.
            EXPECT_GT(list->GetSize().width, 300) << "the list fills the selector";
        }
        int bits = 0;
        s->GetLayoutFlags(bits);
        EXPECT_EQ(bits, 3);
        // Each selector is deleted before the next case puts its own in the window's overlay
        // place.
        delete s;
    }
}

TEST_F(YFileSelectorTest, TheListFollowsTheTreeAndAFolderThatIsGoneLeavesItDisabled)
{
    box.WriteFile("r/top.txt", "");
    box.WriteFile("r/a/x.txt", "");
    box.WriteFile("r/a/y.wav", "");
    box.MakeDirectory("r/b");
    const YFileFilterList txt = YFileFilters({"txt"});
    YFileSelector* s = Make("r", nullptr, 0x76);
    int folderEvents = 0;
    struct Counter : YEventTarget {
        int* count;
    } counter;
    counter.count = &folderEvents;
    // Connected after Make, so the first listing of the root is not counted and the single event
    // below comes from choosing folder a.
    s->FolderChanged.Connect(&counter, [](YEventTarget* target, const YOnNotifyParams*) {
        ++*static_cast<Counter*>(target)->count;
    });
    YFileListBox* list = s->GetFileList();
    EXPECT_EQ(Names(list), "top.txt") << "the root's files at first";

    SelectFolder(s, "a");
    g.Pump();
    EXPECT_EQ(folderEvents, 1);
    EXPECT_EQ(Names(list), "x.txt|y.wav");
    EXPECT_EQ(YToSystemText(s->GetPath()), box.Path("r/a"));
    EXPECT_EQ(YToSystemText(s->GetRelativePath()), "a");

    s->SelectFile("y.wav");
    EXPECT_EQ(YToSystemText(s->GetSelectedFileName()), "y.wav");
    // The selected y.wav drops out under the txt filter. Removing the filter later must keep x.txt
    // selected across the new listing.
    s->SetFilters(&txt);
    EXPECT_EQ(Names(list), "x.txt");
    s->SelectFile("x.txt");
    s->SetFilters(nullptr);
    EXPECT_EQ(YToSystemText(s->GetSelectedFileName()), "x.txt") << "the file stays selected";

    // b exists but is empty: there are no rows, yet the list stays enabled, which sets it apart
    // from the folder that is gone below. The rows are expected to change without a pump.
    s->SelectRelativeDirectory("b", YString());
    EXPECT_EQ(Names(list), "");
    EXPECT_TRUE(list->IsEnabled());
    s->SelectRelativeDirectory("a", "y.wav");
    EXPECT_EQ(YToSystemText(s->GetSelectedFileName()), "y.wav");

    fs::remove_all(box.Path("r/a"));
    // The list's own SetDirectory throws for a missing folder. The selector is expected to return
    // normally here, with the list empty, disabled and without a selected file.
    s->UpdateFileList(YString());
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_TRUE(s->GetSelectedFileName().IsEmpty());
    s->SelectRelativeDirectory("b", YString());
    EXPECT_TRUE(list->IsEnabled()) << "a readable folder enables it again";
}

TEST_F(YFileSelectorTest, AMissingRootIsCreatedAndOneThatCannotBeThrows)
{
    // Even r has to be created here, since no file was written under it. new/deeper then needs two
    // levels at once.
    Make("r", nullptr, 0x76);
    YFileSelector* made = Make("new/deeper", nullptr, 0x76, "made");
    EXPECT_TRUE(fs::is_directory(box.Path("new/deeper")));
    EXPECT_EQ(YToSystemText(made->GetRootPath()), box.Path("new/deeper"));
    box.WriteFile("file", "");
    try {
        // Since file is a regular file, no folder can be created beneath it. The constructor
        // throws, so the local object never comes into being and its destructor does not run.
        YFileSelector failing(window.get(), "failing", P("file/sub"), nullptr, 0x76);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(YToSystemText(e.message).rfind("Could not create path", 0), 0u)
            << YToSystemText(e.message);
    }
}

TEST_F(YFileSelectorTest, StateRestoresTheFolderBeforeTheFileInIt)
{
    // Both folders hold "x.txt": the saved selection must land in the folder the tree restores,
    // not in the one listed before.
    box.WriteFile("r/x.txt", "");
    box.WriteFile("r/z.txt", "");
    box.WriteFile("r/a/w.txt", "");
    box.WriteFile("r/a/x.txt", "");
    box.WriteFile("r/a/y.txt", "");
    YFileSelector* first = Make("r", nullptr, 0x76, "first");
    SelectFolder(first, "a");
    g.Pump();
    first->SelectFile("y.txt");
    YXMLItem state;
    first->SaveState(state);

    auto* second = new YFileSelector(window.get(), "second", P("r"), nullptr, 0x76);
    EXPECT_EQ(Names(second->GetFileList()), "x.txt|z.txt");
    // z.txt exists only in the root, so this selection cannot pass for a restored one. The saved
    // file is y.txt, which the root lacks: looked up before the folder changes to a, it would not
    // be found.
    second->SelectFile("z.txt");
    second->LoadState(state);
    EXPECT_EQ(YToSystemText(second->GetPath()), box.Path("r/a"));
    EXPECT_EQ(Names(second->GetFileList()), "w.txt|x.txt|y.txt");
    EXPECT_EQ(YToSystemText(second->GetSelectedFileName()), "y.txt");
    EXPECT_TRUE(second->GetDirectoryTree()->GetFlag(YControlFlag::EnableSaveState));
    EXPECT_TRUE(second->GetFileList()->GetFlag(YControlFlag::EnableSaveState));
}

TEST_F(YFileSelectorTest, XmlElementMakesAnAllDrivesSelectorWithTheDefaultFlags)
{
    YRegisterFileSelector();
    YControl::YXmlLoader& loader = YControl::YXmlLoader::Get();
    loader.RegisterAll();
    ASSERT_NE(loader.FindCreator("fileselector"), nullptr);
    auto element = YTestParseXml("<fileselector id=\"fromxml\"/>");
    // The element gives no root, so the path stays empty, which stands for all drives and lists no
    // files.
    loader.FindCreator("fileselector")->Create(window.get(), *element, false);
    auto* s = dynamic_cast<YFileSelector*>(YHeadlessFixture::Find(window.get(), "fromxml"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSelectorFlags(), YFileSelector::kDefaultFlags);
    EXPECT_EQ(YToSystemText(s->GetRootPath()), "");
    EXPECT_EQ(s->GetFilters(), nullptr);
    EXPECT_EQ(s->GetFileList()->GetItemCount(), 0) << "all drives: no folder, no files";
    EXPECT_TRUE(s->GetFileList()->GetFolder().IsEmpty());
    // The empty path passes the volume test, so the list stays enabled, with nothing in it.
    EXPECT_TRUE(s->GetFileList()->IsEnabled());
    YXMLItem help;
    s->WriteHelp(help);
    EXPECT_EQ(YToSystemText(help.GetAttribute("controlname", "")), "File selector");
}

} // namespace
