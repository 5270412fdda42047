// Context help and the documentation tools with the real windows: the help viewer with an edit's
// description, and the Help caption button's page and screenshot through the file dialog.
#include "controls/YEdit.h"
#include "controls/YScroller.h"
#include "controls/YStatic.h"
#include "core/YSystemEvent.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YViewerWindow.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "ui/YCaptionButton.h"
#include "ui/YContextHelp.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Runs the real help viewer and documentation output against a headless backend. The fixture
// builds a window holding an edit and a Pin caption button, each with its own help text. Windows
// opened during a test are dealt with inside the window-shown callback, which records what it sees
// in the test's locals and presses the window's button; the checks follow once the triggering call
// is over. The backend's modifier keys are shared state that decides what a click on Help does, so
// they are set before the click that needs them.
constexpr uint8_t kCtrlAltShift = Y_MODIFIER_CTRL | Y_MODIFIER_ALT | Y_MODIFIER_SHIFT;

class HelpViewerTest : public testing::Test {
protected:
    HelpViewerTest()
    {
        host = std::make_unique<YWindow>(nullptr, "main", "Main", true);
        host->SetFlag(YControlFlag::AutoSaveState, false);
        host->SetHelp("The main window.");
        edit = new YEdit(host.get(), "edit", "");
        edit->SetHelp("Type the name here.");
        auto* pin = new YCaptionButton;
        // The page test expects the text inside the name tag, with its icon replaced by a picture,
        // as this button's h3 heading.
        pin->SetHelp("<name><img icon=eye> Pin</name>Keeps the window on top.");
        // The page test expects this button's picture as images/main_pin.png, the window's name
        // followed by this key, so the three have to change together.
        pin->SetStateKey("pin");
        pin->SetContent(YContentDataRef(YStdIcon::Eye, 0));
        host->AddCaptionButton(pin);
        host->Show();
        g.Pump();
    }
    ~HelpViewerTest() override
    {
        g.gui.backend->SetModifiers(0);
        // The callback captures locals of the test body by reference, and these no longer exist
        // when the fixture is destroyed, so it is dropped before the window goes.
        g.gui.backend->SetOnWindowShown(nullptr);
        host.reset();
    }

    fs::path Documents() const { return YToSystemText(YGetSystemPath(Y_PATH_USERDOCUMENTS)); }
    // A click of the given button in the middle of the caption bar's Help button.
    void ClickHelp(uint8_t button)
    {
        YControl* help = YHeadlessFixture::Find(host.get(), "Help");
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(help->GetFlag(YControlFlag::Visible));
        // Moves the fake clock one millisecond past the input block interval, so that a block of
        // that length has run out before the click arrives.
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        YHeadlessFixture::ClickMiddle(*g.gui.backend, g.gui.Native(host.get()), help, button);
        g.Pump();
    }

    // Declared before host, so it is destroyed after it and the backend outlives the window.
    YDialogsGui g;
    std::unique_ptr<YWindow> host;
    YEdit* edit;
};

TEST_F(HelpViewerTest, AnEditsHelpOpensASmallUnsavedViewerTitledInformation)
{
    YControl* described = nullptr;
    const std::string text = YToSystemText(YComposeHelp(edit, described));
    EXPECT_EQ(described, edit);
    const std::string expectedBody =
        "<center invert=1 singleline=1><l2>Control meaning</l2></center>"
        "<justify><s/></justify>Type the name here.<p/>"
        "<center invert=1 singleline=1><l2>General control usage</l2></center>"
        "<tr><td><justify></justify>Edit control provides standard way to specify any kind of text "
        "string. It can have limited length or limited set of allowed characters. "
        "<li><control>Shift+arrows/home/end</control> modifies selection.</li>"
        "<li><control>Ctrl+C</control> copies selected text to clipboard.</li>"
        "<li><control>Ctrl+V</control> pastes text from clipboard replacing selected text or "
        "inserting it into current cursor position.</li>"
        "<li><control>Ctrl+A</control> selects the whole text.</li>"
        "<li><control>Ctrl+Tab</control> inserts a tabulator character. This combination is "
        "provided because tab key alone moves keyboard focus to the next control.</li></td></tr>";
    // Only the end of the text is compared. Were it shorter than the expected part, the unsigned
    // subtraction below would wrap and substr would throw.
    ASSERT_GE(text.size(), expectedBody.size());
    EXPECT_EQ(text.substr(text.size() - expectedBody.size()), expectedBody);

    int shown = 0;
    std::u16string title;
    int viewerWidth = 0;
    bool document = false;
    g.gui.backend->SetOnWindowShown([&](YControl* window) {
        auto* viewer = dynamic_cast<YViewerWindow*>(window);
        if (!viewer)
            return;
        ++shown;
        title = g.Title(viewer);
        viewerWidth = viewer->GetViewer()->GetSize().width;
        document = YDialogsGui::ContentOf(viewer->GetViewer()->GetStatic())->GetDocument() != nullptr;
        EXPECT_EQ(viewer->GetName(), YString("help"));
        EXPECT_EQ(viewer->GetCaptionType(), YCaptionType::Small);
        g.Press(viewer, "okbutton");
    });
    // Turns the library's exception into a failure that shows its message, and lets the checks
    // below still run.
    try {
        edit->ShowHelp(0, edit);
    } catch (const YException& e) {
        ADD_FAILURE() << YToSystemText(e.message);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, u"Information");
    EXPECT_GE(viewerWidth, 400);
    EXPECT_TRUE(document);
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), -1);
    const fs::path data = YToSystemText(g.gui.application.GetDataDirectory());
    // The viewer is named "help", so a saved state would be looked for under that name.
    EXPECT_FALSE(fs::exists(data / "help.winstate"));
}

TEST_F(HelpViewerTest, TheHelpButtonWritesAPageOrAScreenshotWithCtrlAltShift)
{
    // Two words show how the name is used: the page title carries all of it, the screenshot's file
    // name only the second word.
    g.gui.application.moduleName = "Korvanta Tool";
    int viewers = 0, dialogs = 0;
    std::u16string dialogTitle;
    std::string startFolder;
    g.gui.backend->SetOnWindowShown([&](YControl* window) {
        if (auto* viewer = dynamic_cast<YViewerWindow*>(window)) {
            ++viewers;
            g.Press(viewer, "okbutton");
        } else if (auto* dialog = dynamic_cast<YFileDialog*>(window)) {
            ++dialogs;
            dialogTitle = g.Title(dialog);
            startFolder =
                YToSystemText(YPathJoin(dialog->GetRootPath(), dialog->GetRelativePath()));
            // Given without an extension; the page is expected as manual.htm.
            dialog->GetFileNameEdit()->SetText("manual");
            // Releases the keys held for the click on Help, so that they do not affect the press
            // of the dialog's button.
            g.gui.backend->SetModifiers(0);
            g.Press(dialog, "ok");
        }
    });

    // Without the three keys the button explains the window; the right click does nothing.
    ClickHelp(YRawInput::Left);
    EXPECT_EQ(viewers, 1);
    // Two of the three keys are held, so a partial combination is covered too.
    g.gui.backend->SetModifiers(Y_MODIFIER_CTRL | Y_MODIFIER_SHIFT);
    ClickHelp(YRawInput::Right);
    EXPECT_FALSE(fs::exists(Documents() / "Tool00.png"));

    g.gui.backend->SetModifiers(kCtrlAltShift);
    ClickHelp(YRawInput::Left);
    // The counters run through the whole test: still 1 means that this click opened no further
    // viewer.
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialogTitle, u"Generate documentation");
    EXPECT_EQ(startFolder, Documents().string());
    const fs::path page = Documents() / "manual.htm";
    ASSERT_TRUE(fs::exists(page));
    std::string html;
    {
        // The inner block closes the file as soon as its text is read.
        YStdFileStream file(YFromSystemText(page.string()), Y_FILE_READ);
        html = YToSystemText(file.ReadAllText(true));
    }
    EXPECT_NE(html.find("<title>Korvanta Tool</title>"), std::string::npos);
    EXPECT_NE(html.find("<h1>main</h1>\n<img src=\"images/main.png\" align=\"center\" />"),
              std::string::npos);
    EXPECT_NE(html.find("<h2>Edit</h2>"), std::string::npos);
    EXPECT_NE(html.find("<li><span class=\"control\">Ctrl+A</span> selects the whole text.</li>"),
              std::string::npos);
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Documents() / "images"))
        if (entry.path().extension() == ".png") {
            ++pictures;
            // The status is a wait status, hence WIFEXITED before WEXITSTATUS. The pngcheck tool
            // must be installed: without it the shell exits with a nonzero code and every picture
            // fails.
            const int status = std::system(
                ("pngcheck -q '" + entry.path().string() + "' >/dev/null 2>&1").c_str());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << entry.path();
        }
    EXPECT_EQ(pictures, 3) << "the window, the Pin button and the edit's class";
    EXPECT_NE(html.find("<h3><img src=\"images/main_pin.png\" /> Pin</h3>"), std::string::npos);

    // Set again because the dialog's callback cleared them.
    g.gui.backend->SetModifiers(kCtrlAltShift);
    ClickHelp(YRawInput::Right);
    // The same file was absent after the earlier right click, so this click wrote it.
    EXPECT_TRUE(fs::exists(Documents() / "Tool00.png"));
    EXPECT_EQ(g.gui.windows->GetCursorOverride(), -1);
}

} // namespace
