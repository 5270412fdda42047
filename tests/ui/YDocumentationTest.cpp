// The documentation page of a small window written into a sandbox: the HTML as a whole, the
// pictures cut out of the window frame and their numbering, the pictures of an earlier run
// replaced without touching anything else; names of controls as paths; the screenshot tool.
#include "graphics/YBitmap.h"
#include "io/files/YFileSystem.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YPaintingStyle.h"
#include "tests/support/YTestPainting.h"
#include "tests/support/YTestSandbox.h"
#include "tests/ui/YHelpTestSupport.h"
#include "ui/YCaptionButton.h"
#include "ui/YDocumentation.h"
#include "ui/YWindow.h"
#include "ui/YWindowSystemPortable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The members are in the order blue, green, red, alpha, which is why kBlue begins with 200 and
// kRed has 220 in third place.
constexpr YColor kGrey{90, 90, 90, 255};
constexpr YColor kBlue{200, 40, 10, 255};
constexpr YColor kGreen{10, 200, 40, 255};
constexpr YColor kRed{30, 20, 220, 128};  // drawn translucent: pictures must keep what is shown

YString S(const std::string& text)
{
    return YString::FromBytes(text.c_str());
}

// Returns the exit code of pngcheck, with 0 for a well-formed file, or -1 if the command did not
// end normally. Without the tool installed the shell returns 127, so the tests fail rather than
// pass unchecked.
int PngCheck(const std::string& path)
{
    const int status = std::system(("pngcheck -q '" + path + "' >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A main window of 80 x 60: a panel with a 6-pixel light and a blank sub-panel, two edits, a
// hidden and an undocumented control, and two caption-bar buttons with help.
class DocumentationTest : public testing::Test {
protected:
    // The initialisers rely on the order of the members: style is created before gui, which
    // receives it, and the window comes after both.
    DocumentationTest() : style(new YPaintingStyle), gui(style), window(nullptr, "main")
    {
        box.MakeDirectory("doc");
        YTestPlaceClipped(window, YControlType::Window, 0, 0, 80, 60);
        gui.MakeNative(&window, 0, 0, 80, 60);
        window.SetFlag(YControlFlag::WindowCreated, true);
        window.SetHelp("The mixer <img icon> window.");
        style->SetColour(&window, kGrey);

        auto* pin = new YCaptionButton;
        pin->SetHelp("<name>Pin</name>Keeps it on top.");
        pin->SetStateKey("pin");
        window.AddCaptionButton(pin);
        auto* more = new YCaptionButton;
        more->SetHelp("No name part.");
        window.AddCaptionButton(more);

        // The help text has an icon on each side of the name, so its heading needs two pictures.
        // With the panel's own picture that makes three of the same control, which is what tests
        // the numbering.
        mixer = new YDescribedControl(&window, "mixer",
                                      "<name><img icon> Channels <img icon></name>All channels.");
        YTestPlaceClipped(*mixer, YControlType::Panel, 4, 4, 40, 30);
        style->SetColour(mixer, kBlue);
        // At 6 by 6 pixels it is documented in text but gets no picture.
        auto* led = new YDescribedControl(mixer, "led", "The <name>LED</name> lights.");
        YTestPlaceClipped(*led, YControlType::Static, 2, 2, 6, 6);
        style->SetColour(led, kRed);
        // A plain control without help: it still gets a picture and a heading, but the heading is
        // empty and no paragraph follows.
        auto* blank = new YControl(mixer, "blank");
        YTestPlaceClipped(*blank, YControlType::Panel, 10, 10, 20, 10);
        style->SetColour(blank, kGreen);

        first = new YDescribedControl(&window, "first", "First.", "Edit", "Edit text. ",
                                      {"<control>Ctrl+A</control> selects all."});
        YTestPlaceClipped(*first, YControlType::Edit, 50, 4, 20, 10);
        style->SetColour(first, kGreen);
        // Has the same control class as first but a different class text. The page describes each
        // class once, with the text and picture of the first control found, so "Other. " must not
        // appear.
        auto* second = new YDescribedControl(&window, "second", "Second.", "Edit", "Other. ");
        YTestPlaceClipped(*second, YControlType::Edit, 50, 20, 20, 10);
        // This control and the two after it are to be left out, each for another reason: it is
        // hidden, it has its help option off, or it follows its parent's enabling. They share the
        // class Knob, which no other control has, so one slipping through would also add a Knob
        // section.
        auto* hidden = new YDescribedControl(&window, "hidden", "Hidden.", "Knob");
        hidden->SetVisible(false);
        auto* undocumented = new YDescribedControl(&window, "undocumented", "Undocumented.", "Knob");
        undocumented->SetFlag(YControlFlag::HelpOption2, false);
        auto* follower = new YDescribedControl(&window, "follower", "Follows.", "Knob");
        follower->SetFlag(YControlFlag::FollowsParentEnable, true);
    }

    std::string Page() const { return box.Path("doc/page.htm"); }
    std::string Read(const std::string& relative) const { return box.ReadFile(relative); }
    void Generate() { YGenerateDocumentation(&window, S(Page())); }
    // The picture equals the window's frame at the control's origin.
    void ExpectCrop(const std::string& picture, YControl& control)
    {
        // Compares the saved picture with a fresh capture of the window, beginning at the
        // control's origin. Differing pixels are counted and checked once, so a wrong picture
        // gives one failure instead of one for each pixel.
        SCOPED_TRACE(picture);
        EXPECT_EQ(PngCheck(box.Path(picture)), 0);
        YBitmap saved;
        saved.LoadPNGFile(S(box.Path(picture)));
        YBitmap frame;
        gui.system->CaptureWindowImage(&window, frame);
        const YSize size = control.GetSize();
        // Stops at a wrong size, because the loops would otherwise read outside the saved picture.
        ASSERT_EQ(saved.GetWidth(), size.width);
        ASSERT_EQ(saved.GetHeight(), size.height);
        const YPoint origin = control.GetOrigin();
        int differing = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (!(saved.GetColor(x, y) == frame.GetColor(origin.x + x, origin.y + y)))
                    ++differing;
        EXPECT_EQ(differing, 0);
    }

    // First member, so the folder outlives the window and everything else that may still use files
    // in it.
    YTestSandbox box;
    YPaintingStyle* style;  // owned by the singleton
    YHeadlessFixture gui;
    YFakeHelpDialogs dialogs;
    YControl window;
    YControl* mixer;
    YControl* first;
};

const char* const kHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n<title>ytest</title>\n"
    "<link rel=\"stylesheet\" href=\"styles.css\" type=\"text/css\" />\n</head>\n<body>\n";

TEST_F(DocumentationTest, WritesThePageWithPicturesAndOneEntryPerControlClass)
{
    // The intro goes right after the page head, the numbered text after the control entries and
    // the outro just before the closing body tag.
    box.WriteFile("doc/GENDOC_INTRO.txt", "intro\n");
    box.WriteFile("doc/GENDOC_3.txt", "three\n");
    box.WriteFile("doc/GENDOC_OUTRO.txt", "outro\n");
    Generate();
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{});

    // An icon tag becomes a picture in a heading, but the word "the" in running text. The first
    // picture of a control carries its plain path, and further ones count up from 0: main_mixer,
    // main_mixer0, main_mixer1.
    const std::string expected =
        std::string(kHead) + "intro\n" +
        "\n\n<h1>main</h1>\n<img src=\"images/main.png\" align=\"center\" />\n"
        "\n<p>\nThe mixer the window.\n</p>"
        "\n<h3>Pin</h3>\n\n<p>\n<span class=\"name\">Pin</span>Keeps it on top.\n</p>"
        "\n<h3>Pin</h3>\n\n<p>\nNo name part.\n</p>"
        "\n\n<h2><img src=\"images/main_mixer.png\" /> Channels <img "
        "src=\"images/main_mixer0.png\" /></h2>\n"
        "<img src=\"images/main_mixer1.png\" align=\"center\" />\n"
        "\n<p>\n<span class=\"name\">the Channels the</span>All channels.\n</p>"
        "\n\n<h3>LED</h3>\n<p>\nThe <span class=\"name\">LED</span> lights.\n</p>"
        "\n\n<h2></h2>\n<img src=\"images/main_mixer_blank.png\" align=\"center\" />\n"
        "\n\n<h3></h3>\n<p>\nFirst.\n</p>"
        "\n\n<h3></h3>\n<p>\nSecond.\n</p>"
        "three\n"
        "\n\n\n\n<br /><h1>Control specification</h1><br />\n\n"
        "<p>Here we will discuss the general properties of all application controls. As a most "
        "important rule you should note, that you can always use any question mark button or F1 "
        "key with mouse cursor at a specified control to get detailed information about what it "
        "does and how to use it. If the F1 key does not work, it is possible that some other "
        "application is using it, so please try holding Ctrl, Alt, Shift or any combination.</p>\n"
        "<h2>Edit</h2>\n\n<img src=\"images/controls/main_first.png\" align=\"center\" />\n\n"
        "<div class=\"controltypeinfo\">Edit text. </div>\n\n"
        "<ul><li><span class=\"control\">Ctrl+A</span> selects all.</li>\n</ul>\n\n\n"
        "outro\n</body>\n";
    EXPECT_EQ(Read("doc/page.htm"), expected);

    ExpectCrop("doc/images/main.png", window);
    // All three show the whole mixer; they differ in name, not in content.
    for (const char* name : {"main_mixer", "main_mixer0", "main_mixer1"})
        ExpectCrop(std::string("doc/images/") + name + ".png", *mixer);
    ExpectCrop("doc/images/controls/main_first.png", *first);
    ExpectCrop("doc/images/main_mixer_blank.png", *YHeadlessFixture::Find(&window, "blank"));
    EXPECT_FALSE(box.Exists("doc/images/main_mixer_led.png")) << "too small for a picture";
}

TEST_F(DocumentationTest, ASecondRunReplacesOnlyThePicturesItWrote)
{
    box.WriteFile("doc/images/mine.png", "the user's own file");
    box.WriteFile("doc/keep.txt", "outside the images folder");
    Generate();
    // Kept for comparison: the second run has to choose the same picture names again to produce an
    // equal page.
    const std::string firstPage = Read("doc/page.htm");
    // A list that names files elsewhere is not followed.
    box.WriteFile("doc/images/.gendoc-files",
                  Read("doc/images/.gendoc-files") + "../keep.txt\n/etc/hostname\nmine.png/\n");
    // Its name would be next in the mixer's numbering, but it is not in the list, so it must stay
    // although it looks like a generated picture.
    box.WriteFile("doc/images/main_mixer2.png", "left by hand");
    Generate();
    EXPECT_EQ(Read("doc/page.htm"), firstPage) << "the numbering starts again";
    EXPECT_EQ(Read("doc/images/mine.png"), "the user's own file");
    EXPECT_EQ(Read("doc/keep.txt"), "outside the images folder");
    EXPECT_EQ(Read("doc/images/main_mixer2.png"), "left by hand");
    EXPECT_FALSE(box.Exists("doc/images/main3.png"));
    EXPECT_TRUE(box.Exists("doc/images/main_mixer1.png"));

    // Include files come from Y_GENDOC_DIR when it is set.
    box.WriteFile("inc/GENDOC_OUTRO.txt", "from elsewhere\n");
    box.WriteFile("doc/GENDOC_OUTRO.txt", "beside the page\n");
    // The environment belongs to the whole process, so the variable is removed straight after the
    // run to keep it from affecting other tests.
    setenv("Y_GENDOC_DIR", box.Path("inc").c_str(), 1);
    Generate();
    unsetenv("Y_GENDOC_DIR");
    EXPECT_NE(Read("doc/page.htm").find("from elsewhere\n</body>"), std::string::npos);
    // The folder from the variable replaces the page's own folder; the two are not merged.
    EXPECT_EQ(Read("doc/page.htm").find("beside the page"), std::string::npos);
}

TEST_F(DocumentationTest, AnOwnedDialogHasNoControlSectionAndAFailureIsReported)
{
    YWindow dialog(&window, "dialog", "Dialog", false);
    dialog.SetFlag(YControlFlag::AutoSaveState, false);
    dialog.SetSizeField({50, 40});
    // Carries a class name and text that would create a control section in a main window, so its
    // absence comes from the dialog being owned.
    new YDescribedControl(&dialog, "name", "A name.", "Edit", "Edit text. ");
    YGenerateDocumentation(&dialog, S(Page()));
    const std::string page = Read("doc/page.htm");
    EXPECT_EQ(page.find("Control specification"), std::string::npos) << page;
    EXPECT_NE(page.find("<h1>dialog</h1>\n<img src=\"images/dialog.png\" align=\"center\" />"),
              std::string::npos) << page;

    // A window without a native one has no image: its pictures have no file.
    YControl bare(nullptr, "bare");
    // It never gets a native window, so there is nothing to capture. The page is still written,
    // with an empty file name after "images/", and no error is reported.
    YTestPlace(bare, YControlType::Window, 0, 0, 30, 20);
    YGenerateDocumentation(&bare, S(Page()));
    EXPECT_NE(Read("doc/page.htm").find("<h1>bare</h1>\n<img src=\"images/\" align=\"center\" />"),
              std::string::npos);
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{});

    // A folder where the page should go: the error box tells, once.
    box.MakeDirectory("taken.htm");
    YGenerateDocumentation(&window, S(box.Path("taken.htm")));
    // Exactly one message, which also makes reading the first entry valid.
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("taken.htm"), std::string::npos);
}

TEST_F(DocumentationTest, NamePathsJoinTheNamedAncestors)
{
    auto* volume = new YControl(mixer, "volume");
    auto* odd = new YControl(mixer, "a/b\\c");
    // The length limits each part of the path, not the whole: with 3, main, mixer and volume
    // become mai, mix and vol. A length of -1 keeps the names whole. Separators inside a name are
    // left as they are at this stage.
    struct Case {
        YControl* control;
        int length;
        const char* path;
    } cases[] = {
        {&window, -1, "main"},
        {volume, -1, "main_mixer_volume"},
        {volume, 3, "mai_mix_vol"},
        {odd, -1, "main_mixer_a/b\\c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YToSystemText(c.control->GetNamePath(c.length)), c.path);

    // In a picture name the '/' goes and the backslash cannot lead anywhere.
    YBitmap frame;
    gui.system->CaptureWindowImage(&window, frame);
    YTestPlaceClipped(*odd, YControlType::Control, 1, 1, 3, 3);
    box.MakeDirectory("pictures");
    // The name "a/b\c" becomes "ab_c": the slash is dropped and the backslash turns into an
    // underscore, so the picture stays in the folder it was given.
    EXPECT_EQ(YToSystemText(odd->SaveImage(frame, S(box.Path("pictures")))), "main_mixer_ab_c.png");
    // An empty frame has nothing to cut from, so no name is returned.
    EXPECT_EQ(YToSystemText(odd->SaveImage(YBitmap(), S(box.Path("pictures")))), "");
}

TEST_F(DocumentationTest, ScreenshotsAreNumberedInTheDocumentsFolderOnlyWithCtrlAltShift)
{
    // The files are named after the last word of the module name, followed by a two-digit number.
    gui.application.moduleName = "Korvanta Tool";
    const fs::path documents = YToSystemText(YGetSystemPath(Y_PATH_USERDOCUMENTS));
    // Each of these combinations lacks at least one of the three keys, so none may write a file.
    for (uint8_t modifiers : {0, Y_MODIFIER_CTRL | Y_MODIFIER_SHIFT, Y_MODIFIER_ALT | Y_MODIFIER_SHIFT}) {
        gui.backend->SetModifiers(modifiers);
        YCheckScreenshotKeys(&window);
    }
    EXPECT_FALSE(fs::exists(documents / "Tool00.png"));

    gui.backend->SetModifiers(Y_MODIFIER_CTRL | Y_MODIFIER_ALT | Y_MODIFIER_SHIFT);
    // Starting from a child gives a picture of the whole window, as the sizes below show. The
    // second call finds number 00 taken and writes 01.
    YCheckScreenshotKeys(mixer);
    YCheckScreenshotKeys(&window);
    // Releases the keys again, so that nothing later in the test counts as a screenshot request.
    gui.backend->SetModifiers(0);
    // The tool must not leave a changed cursor behind.
    EXPECT_EQ(gui.windows->GetCursorOverride(), -1);
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(documents / "Tool00.png"));
    ASSERT_TRUE(fs::exists(documents / "Tool01.png"));
    EXPECT_FALSE(fs::exists(documents / "Tool02.png"));

    YBitmap frame;
    gui.system->CaptureWindowImage(&window, frame);
    for (const char* name : {"Tool00.png", "Tool01.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PngCheck((documents / name).string()), 0);
        YBitmap shot;
        shot.LoadPNGFile(S((documents / name).string()));
        ASSERT_EQ(shot.GetWidth(), 80);
        ASSERT_EQ(shot.GetHeight(), 60);
        // Each pixel must match the frame and be fully opaque, including the area of the light,
        // which was drawn with an alpha of 128.
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                if (!(shot.GetColor(x, y) == frame.GetColor(x, y)) || shot.GetColor(x, y).A != 255)
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
