/*
 * Tests saving a window's place and its controls' settings to an XML file in the data directory
 * and reading them back. SaveState and LoadState pass YXMLItem objects down the control tree,
 * while SaveStateToFile and LoadStateFromFile add the file handling around them. The file calls
 * return true on failure, whereas SaveState returns true when it has written something, so the two
 * senses must not be mixed up. Later tests put damaged files, pipes and links in the state file's
 * place and check that a refused load keeps the window as it was and a save leaves outside files
 * unchanged.
 */
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YHangWatch.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YReadFile.h"
#include "ui/YCaptionButton.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Utf8(const YString& text)
{
    return YToSystemText(text);
}

// A control that writes and reads one attribute of its own after the base.
class ValueControl : public YControl {
public:
    using YControl::YControl;
    // Returns true because the value is written every time; a child that writes nothing gets no
    // item in its parent, as the plain control below shows.
    bool SaveState(YXMLItem& item) override
    {
        YControl::SaveState(item);
        item.SetIntAttribute("value", value);
        return true;
    }
    void LoadState(YXMLItem& item) override
    {
        YControl::LoadState(item);
        // The present value is the default, so a missing attribute leaves it as it is.
        value = int(item.GetAttribute("value", YString::FromInt64(value)).ToInt64(10));
    }
    int value = 0;
};

// A 300 x 200 window "Main" at 100, 50 on the headless backend's one monitor, whose work area is
// 0, 0 to 1919, 1039.
class ControlStateTest : public ::testing::Test {
protected:
    ControlStateTest() : window(new YControl(nullptr, "Main"))
    {
        window->SetControlType(YControlType::Window);
        gui.MakeNative(window.get(), 100, 50, 300, 200);
    }
    // Destroys the window while gui, which made its native window, still exists.
    ~ControlStateTest() override { window.reset(); }

    fs::path DataFile(const std::string& name)
    {
        return fs::path(Utf8(gui.application.GetDataDirectory())) / name;
    }
    // Every name below folder, relative to it.
    static std::vector<std::string> Entries(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        // The iterator's order is unspecified, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    YRect Rect()
    {
        // Edges are inclusive: 300 x 200 at 100, 50 gives 100, 50, 399, 249.
        YPoint p = window->GetPosition();
        YSize s = window->GetSize();
        return {p.x, p.y, p.x + s.width - 1, p.y + s.height - 1};
    }

    YHeadlessFixture gui;
    std::unique_ptr<YControl> window;
};

TEST_F(ControlStateTest, TheFileIsNamedAfterTheWindowAndHoldsItsPlace)
{
    EXPECT_EQ(Utf8(window->GetStateFileName()), DataFile("Main.winstate").string());
    EXPECT_FALSE(window->SaveStateToFile());
    const std::string text = YReadFile(DataFile("Main.winstate"));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<ControlState"), std::string::npos) << text;
    EXPECT_EQ(Entries(DataFile("")), (std::vector<std::string>{"Main.winstate"}))
        << "no temporary is left";

    YXMLItem root;
    root.LoadFromFile(window->GetStateFileName());
    EXPECT_EQ(Utf8(root.GetAttribute("windowposx", "")), "100");
    EXPECT_EQ(Utf8(root.GetAttribute("windowposy", "")), "50");
    EXPECT_EQ(Utf8(root.GetAttribute("windowsizex", "")), "300");
    EXPECT_EQ(Utf8(root.GetAttribute("windowsizey", "")), "200");
    EXPECT_FALSE(root.HasAttribute("maximized"));
}

TEST_F(ControlStateTest, NamesThatWouldLeaveTheDataDirectoryAreMadeSafe)
{
    // Slashes, backslashes and the tab become underscores, and a name that is just one or two dots
    // gets an underscore in front: .. turns into _.. and, with the ending, _...winstate.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"../x", ".._x.winstate"}, {"a/b", "a_b.winstate"},    {"a\\b", "a_b.winstate"},
        {"..", "_...winstate"},    {".", "_..winstate"},       {"tab\there", "tab_here.winstate"},
    };
    for (const auto& c : cases) {
        YControl named(nullptr, c.name);
        EXPECT_EQ(Utf8(named.GetStateFileName()), DataFile(c.file).string()) << c.name;
        EXPECT_FALSE(named.SaveStateToFile()) << c.name;
        EXPECT_TRUE(fs::is_regular_file(DataFile(c.file))) << c.name;
    }
    size_t files = 0;
    // An empty name leaves a trailing separator. The first parent_path only drops it and the
    // second reaches the folder above the data directory, so a file that got out by one level
    // would be counted.
    for (const auto& entry : fs::recursive_directory_iterator(DataFile("").parent_path().parent_path())) {
        if (entry.is_regular_file())
            ++files;
    }
    EXPECT_EQ(files, 5u) << "nothing written outside the data directory (two names share a file)";
}

TEST_F(ControlStateTest, AMaximizedWindowWritesOnlyThatAndRestoringWritesTheSizeAgain)
{
    window->Maximize();
    ASSERT_TRUE(window->IsMaximized());
    YXMLItem root;
    window->SaveState(root);
    EXPECT_EQ(Utf8(root.GetAttribute("maximized", "")), "1");
    EXPECT_FALSE(root.HasAttribute("windowsizex"));

    window->Restore();
    EXPECT_EQ(Rect(), (YRect{100, 50, 399, 249})) << "restore is exact";
    // Written into the same item as before, so SaveState must also remove the maximized attribute
    // that is no longer true.
    window->SaveState(root);
    EXPECT_FALSE(root.HasAttribute("maximized"));
    EXPECT_EQ(Utf8(root.GetAttribute("windowsizex", "")), "300");

    YControl fixed(nullptr, "fixed");
    gui.MakeNative(&fixed, 0, 0, 50, 50);
    fixed.SetFlag(YControlFlag::ResizableH, false);
    fixed.SetFlag(YControlFlag::ResizableV, false);
    fixed.Maximize();
    EXPECT_FALSE(fixed.IsMaximized()) << "a window that cannot be resized is not maximized";
}

TEST_F(ControlStateTest, ChildrenTakePartOnlyWhenTheyWriteSomething)
{
    YControl* plain = new YControl(window.get(), "plain");
    YControl* folding = new YControl(window.get(), "folding");
    folding->SetFlag(YControlFlag::Collapsable, true);
    folding->SetFlag(YControlFlag::Collapsed, true);
    ValueControl* valued = new ValueControl(window.get(), "valued");
    valued->value = 7;
    ValueControl* excluded = new ValueControl(window.get(), "excluded");
    excluded->SetFlag(YControlFlag::EnableSaveState, false);
    (void)plain;

    YXMLItem root;
    EXPECT_TRUE(window->SaveState(root));
    EXPECT_EQ(root.FindSubItem("plain"), nullptr);
    EXPECT_EQ(root.FindSubItem("excluded"), nullptr);
    ASSERT_NE(root.FindSubItem("folding"), nullptr);
    EXPECT_EQ(Utf8(root.FindSubItem("folding")->GetAttribute("collapsed", "")), "1");
    ASSERT_NE(root.FindSubItem("valued"), nullptr);
    EXPECT_EQ(Utf8(root.FindSubItem("valued")->GetAttribute("value", "")), "7");

    // Read back into a changed tree; without the flag the children are not read.
    folding->SetCollapsed(false);
    // Both values are moved away from the saved ones, so only a real load can bring them back.
    valued->value = 0;
    window->LoadState(root);
    EXPECT_TRUE(folding->GetFlag(YControlFlag::Collapsed));
    EXPECT_EQ(valued->value, 7);
    valued->value = 0;
    window->SetFlag(YControlFlag::SaveSubControlState, false);
    window->LoadState(root);
    EXPECT_EQ(valued->value, 0);
}

TEST_F(ControlStateTest, CaptionButtonsAreWrittenAlwaysButReadOnlyWithSubControlState)
{
    auto* button = new YCaptionButton;
    button->SetStateKey("pinned");
    button->SetFlag(YCaptionButton::Switchable, true);
    uint8_t bound = 1;
    // The button works on this byte from here on: it is the state that is saved, and loading
    // writes to it.
    button->BindState(&bound);
    window->AddCaptionButton(button);
    auto* plainButton = new YCaptionButton;
    plainButton->SetStateKey("help");
    window->AddCaptionButton(plainButton);

    window->SetFlag(YControlFlag::SaveSubControlState, false);
    YXMLItem root;
    window->SaveState(root);
    EXPECT_EQ(Utf8(root.GetAttribute("pinned", "")), "1");
    EXPECT_FALSE(root.HasAttribute("help")) << "only switchable buttons";

    root.SetIntAttribute("pinned", 0);
    window->LoadState(root);
    EXPECT_EQ(bound, 1) << "not read without savesubcontrolstate";
    EXPECT_FALSE(button->IsChanged());

    window->SetFlag(YControlFlag::SaveSubControlState, true);
    // 0x102 is 258; its low byte 0x02 is what arrives in the bound uint8_t.
    root.SetIntAttribute("pinned", 0x102);
    window->LoadState(root);
    EXPECT_EQ(bound, 2) << "the low 8 bits";
    EXPECT_TRUE(button->IsChanged());
    // bound ends with the test body while the button stays with the window until the fixture is
    // destroyed, so the pointer must be dropped first.
    button->BindState(nullptr);
}

TEST_F(ControlStateTest, PlacementKeepsTheWindowOnTheWorkArea)
{
    // A place too far off is refused as a whole, a nearer one is moved: 1670 + 300 - 1 = 1969 is
    // 50 past 1919, so x becomes 1620. A bottom of 2000 + 200 - 1 = 2199 lies beyond 2 x 1040 =
    // 2080 and is refused. The two rows with positions at the ends of 64 bits must be refused
    // before any narrowing: cut to 32 bits they would be -1 and 1, which look acceptable.
    const struct {
        const char* attributes;  // x y w h; "-" leaves an attribute out
        YRect expected;
        bool restored;
    } cases[] = {
        {"- - - -", {100, 50, 399, 249}, false},
        {"10 20 400 300", {10, 20, 409, 319}, true},
        {"1670 20 300 200", {1620, 20, 1919, 219}, true},  // 50 px beyond the right edge
        {"-40 -30 300 200", {0, 0, 299, 199}, true},
        {"-1921 20 300 200", {100, 50, 399, 249}, false},  // more than a work area to the left
        {"20 2000 300 200", {100, 50, 399, 249}, false},   // bottom past twice the height
        {"0 0 2500 1500", {0, 0, 1919, 1039}, true},       // cut to the work area
        {"10 20 0 -5", {10, 20, 309, 219}, true},          // sizes below 1 keep the current one
        {"10 20 - -", {10, 20, 309, 219}, true},
        {"9223372036854775807 0 9223372036854775807 1", {100, 50, 399, 249}, false},
        {"-9223372036854775807 0 300 200", {100, 50, 399, 249}, false},
    };
    const char* names[] = {"windowposx", "windowposy", "windowsizex", "windowsizey"};
    for (const auto& c : cases) {
        // Place and flag are reset for each row, as a row that is refused must show exactly these.
        gui.system->SetNativeRect(window.get(), {100, 50, 399, 249});
        window->SetFlag(YControlFlag::PositionRestored, false);
        YXMLItem root;
        std::istringstream in(c.attributes);
        for (const char* name : names) {
            std::string value;
            in >> value;
            if (value != "-")
                root.SetAttribute(name, YString::FromBytes(value.c_str()));
        }
        window->LoadState(root);
        EXPECT_EQ(Rect(), c.expected) << c.attributes;
        EXPECT_EQ(window->GetFlag(YControlFlag::PositionRestored), c.restored) << c.attributes;
    }

    YXMLItem maximized;
    maximized.SetIntAttribute("maximized", 1);
    // The position is given too but has no effect: the maximized window covers the work area from
    // 0, 0.
    maximized.SetIntAttribute("windowposx", 500);
    window->LoadState(maximized);
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(Rect(), (YRect{0, 0, 1919, 1039}));
    EXPECT_TRUE(window->GetFlag(YControlFlag::PositionRestored));
}

TEST_F(ControlStateTest, FilesThatCannotBeReadLeaveTheBuiltState)
{
    EXPECT_TRUE(window->LoadStateFromFile()) << "no file";

    const fs::path file = DataFile("Main.winstate");
    // None of these holds a complete root element, so there is nothing to load and the call
    // reports failure.
    for (const char* text : {"no markup at all", "<?xml version=\"1.0\"?>", "<"}) {
        // The unnamed stream is closed at the end of the statement, so the text is in the file
        // before it is loaded.
        std::ofstream(file) << text;
        EXPECT_TRUE(window->LoadStateFromFile()) << text;
        EXPECT_EQ(Rect(), (YRect{100, 50, 399, 249})) << text;
    }

    {
        std::ofstream out(file);
        out << "<ControlState windowposx=\"10\" windowposy=\"20\">";
        // 1 << 20 is 1048576 spaces, exactly 1 MiB, and the tags take the file over the limit. The
        // markup is complete and its position valid, so only the size can be the reason for
        // refusing it.
        out << std::string(1 << 20, ' ') << "</ControlState>";
    }
    EXPECT_TRUE(window->LoadStateFromFile()) << "larger than 1 MiB";
    EXPECT_EQ(Rect(), (YRect{100, 50, 399, 249}));

    std::ofstream(file) << "<Anything windowposx=\"10\" windowposy=\"20\"/>";
    EXPECT_FALSE(window->LoadStateFromFile()) << "the root's name is not examined";
    // The file names no size, so 300 x 200 is kept: 10 + 299 = 309 and 20 + 199 = 219.
    EXPECT_EQ(Rect(), (YRect{10, 20, 309, 219}));
}

// A state file is read only when it is a regular file of the data directory: a device, a pipe or
// a link leading out is refused at once, without waiting on it or reading it without end.
TEST_F(ControlStateTest, StateFilesThatAreNoRegularFilesAreRefusedAtOnce)
{
    const fs::path file = DataFile("Main.winstate");
    const std::string state = "<ControlState windowposx=\"10\" windowposy=\"20\"/>";
    const fs::path outside = fs::path(testing::TempDir()) / ("winstate-outside-" +
                                                              std::to_string(getpid()));
    std::ofstream(outside) << state;
    std::ofstream(DataFile("Kept.winstate")) << state;
    struct Case {
        const char* what;
        std::function<void()> make;
        bool loads;
    } cases[] = {
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }, false},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, false},
        {"a link to a state outside the folder", [&] { fs::create_symlink(outside, file); },
         false},
        {"a link to a state in the folder", [&] { fs::create_symlink("Kept.winstate", file); },
         true},
        {"a folder", [&] { fs::create_directory(file); }, false},
    };
    for (const Case& c : cases) {
        // Removes a link itself and not its target, so the state outside and Kept.winstate stay
        // for the later cases.
        fs::remove_all(file);
        c.make();
        gui.system->SetNativeRect(window.get(), {100, 50, 399, 249});
        {
            // Opening a pipe without a writer can block and /dev/zero never ends, so the load is
            // watched for hanging.
            YHangWatch watch(c.what);
            EXPECT_EQ(window->LoadStateFromFile(), !c.loads) << c.what;
        }
        const YRect expected = c.loads ? YRect{10, 20, 309, 219} : YRect{100, 50, 399, 249};
        EXPECT_EQ(Rect(), expected) << c.what;
    }
    fs::remove_all(file);
    fs::remove(outside);
}

TEST_F(ControlStateTest, AFailedWriteLeavesTheOldFileWhole)
{
    ASSERT_FALSE(window->SaveStateToFile());
    const std::string before = YReadFile(DataFile("Main.winstate"));
    // Gives the next save different content, so an unchanged file shows that nothing of it was
    // written.
    gui.system->SetNativeRect(window.get(), {7, 8, 306, 207});
    {
        // A full disk: no file of this process may grow past a few bytes.
        rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the limit sends SIGXFSZ, which would end the process; ignored, the write
        // fails with an error that the save can report.
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = old;
        // Only the soft limit is lowered, so the old one can be set again without privileges.
        tiny.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // Kept in a variable and checked after the limit is lifted, since a failure message may
        // itself go to a file.
        const bool failed = window->SaveStateToFile();
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(failed);
    }
    EXPECT_EQ(YReadFile(DataFile("Main.winstate")), before);
    EXPECT_EQ(Entries(DataFile("")), (std::vector<std::string>{"Main.winstate"}))
        << "the temporary is removed";

    EXPECT_FALSE(window->SaveStateToFile());
    EXPECT_NE(YReadFile(DataFile("Main.winstate")), before);

    // Moved away first, so the place checked below can only come from the file.
    gui.system->SetNativeRect(window.get(), {100, 50, 399, 249});
    EXPECT_FALSE(window->LoadStateFromFile());
    EXPECT_EQ(Rect(), (YRect{7, 8, 306, 207})) << "the round trip";
}

// The save writes a fresh temporary of its own and renames it: a link planted at the file's name
// or at the name the temporary once had is replaced or left alone, and a data folder below the
// user's folder that was swapped for a link is refused; the file the links lead to never changes.
TEST_F(ControlStateTest, PlantedLinksAreNeverWrittenThrough)
{
    const fs::path home = std::getenv("HOME");
    const fs::path data = home / ".local/share/ytest";
    const fs::path outside = home.parent_path() / "outside";
    gui.application.dataDirectory = YString::FromBytes(data.string().c_str());
    const struct {
        const char* what;
        // Returns false when the link could not be made, and the case is then skipped.
        std::function<bool()> plant;
        bool saves;
    } cases[] = {
        {"a link at the old temporary's name",
         [&] { fs::create_symlink(outside / "victim", data / "Main.winstate.partial"); return true; },
         true},
        {"a link at the file's name",
         [&] { fs::create_symlink(outside / "victim", data / "Main.winstate"); return true; }, true},
        {"a link to a missing file at the file's name",
         [&] { fs::create_symlink(outside / "missing", data / "Main.winstate"); return true; },
         true},
        // Folders swapped for someone else's links (the user's own links are theirs to follow).
        {"the data folder swapped for a link",
         [&] {
             fs::remove_all(data);
             return YMakeForeignLink(outside.string(), data.string());
         },
         false},
        {"a folder on the way swapped for a link",
         [&] {
             // The target holds a ytest folder, so the path through the link is complete and a
             // refusal is due to the link, not to a missing folder.
             fs::create_directories(outside / "share/ytest");
             fs::remove_all(home / ".local/share");
             return YMakeForeignLink((outside / "share").string(), (home / ".local/share").string());
         },
         false},
    };
    for (const auto& c : cases) {
        fs::remove_all(home / ".local");
        fs::remove_all(outside);
        fs::create_directories(data);
        fs::create_directories(outside);
        std::ofstream(outside / "victim") << "the user's";
        if (!c.plant())
            continue;  // links cannot be given away here (not root)
        // Listed after planting because a case may add folders outside. Equal lists afterwards
        // also show that the missing file was not created through its link.
        const auto before = Entries(outside);

        EXPECT_EQ(window->SaveStateToFile(), !c.saves) << c.what;
        EXPECT_EQ(YReadFile(outside / "victim"), "the user's") << c.what;
        EXPECT_EQ(Entries(outside), before) << c.what;
        if (c.saves) {
            // symlink_status does not follow links, so regular means the planted link itself was
            // replaced by the new file.
            EXPECT_EQ(fs::symlink_status(data / "Main.winstate").type(), fs::file_type::regular)
                << c.what;
            EXPECT_NE(YReadFile(data / "Main.winstate").find("<ControlState"), std::string::npos)
                << c.what;
        }
    }
    fs::remove_all(home / ".local");
    fs::remove_all(outside);
}

} // namespace
