// The style configuration windows over the generated default style: live colour changes and
// their presets, cancel, loading and saving whole definitions, and the textured window's choice of
// style file and scale. Other windows of the style are watched through a shown edit.
#include "controls/YButton.h"
#include "controls/YControlValue.h"
#include "controls/YEdit.h"
#include "controls/YStatic.h"
#include "editors/YColorEditor.h"
#include "editors/YEditors.h"
#include "editors/styleconfig/YBaseStyleConfiguration.h"
#include "editors/styleconfig/YTexturedStyleConfiguration.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YStdFileStream.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "styles/YStyleConfigurationHook.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YSavedFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs the handler once after the sender's own handlers ran.
class After : public YEventTarget {
public:
    // Connecting here, in the constructor, puts this handler behind those the sender already has.
    // It therefore has to be created once the window has connected its own handler, or the action
    // would run before the window has taken the notification.
    After(YEvent<YOnNotifyParams>& event, std::function<void()> action) : m_action(std::move(action))
    {
        event.Connect(this, &OnEvent);
    }

private:
    static void OnEvent(YEventTarget* target, const YOnNotifyParams*)
    {
        auto* self = static_cast<After*>(target);
        // The action is moved into a local before it is called, so it stays alive while it runs
        // even if it destroys or replaces this object.
        if (auto action = std::move(self->m_action))
            action();
    }
    std::function<void()> m_action;
};

// Each test drives real windows through the backend's window-shown hook. OnShown recognises file
// dialogs, message boxes and configuration windows, notes what it saw and answers at once, so a
// modal call such as ShowConfiguration can return without a user. Tests set fileDialogAnswer or
// onConfiguration before the action that opens the window, then compare the style, its definition
// and the observer's frame.
class StyleConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Disabled, the edit never has the focus (no caret blinks) and its frame takes main
        // colour 2; laid out as dialogs are, its height follows the style's sizes.
        observer = g.Host<YEdit>([](YControl* w) {
            auto* edit = new YEdit(w, "edit", "text");
            edit->SetEnabled(false);
            return edit;
        }, 320, 120);
        // The flag is set after the edit was hosted, so the style change is announced by hand to
        // have the window laid out under it. Tests that compare the observer's height before and
        // after a style change depend on this.
        g.window->SetFlag(YControlFlag::AutoDetectMinimalSize, true);
        g.window->OnStyleChanged();
        g.Pump();
        // The hook is set only after the observer's window is up, so the windows it sees are those
        // a test opens. It captures this fixture, which is why TearDown clears it.
        g.gui.backend->SetOnWindowShown([this](YControl* shown) { OnShown(shown); });
        // WriteStyle and the tests' own text files go into this folder, and opening a file for
        // writing does not create its directory.
        std::filesystem::create_directories(box.Path("styles"));
    }
    // The backend belongs to the fixture's member g and still exists while the members are
    // destroyed. Without the reset it would hold a hook that points into a half-destroyed fixture.
    void TearDown() override { g.gui.backend->SetOnWindowShown(nullptr); }

    YTexturedStyle& Style() { return *g.style; }
    std::vector<uint32_t> ObserverFrame()
    {
        // Pumping first lets pending layout and painting reach the backend. The pixels are
        // returned by value, so a frame kept as "before" is not altered by later painting.
        g.Pump();
        return g.gui.backend->GetFrame(g.Native()).pixels;
    }
    std::string Definition(const char* attribute)
    {
        // Reads the text stored in the definition, which can differ from the value the style works
        // with until Initialize has run. A missing attribute gives "-", which can't be mistaken
        // for a colour or a size.
        return YText(Style().GetResources().GetAttribute(attribute, "-"));
    }

    // The default definition as a library of its own.
    void CopyDefinition(YResourceLibrary& library)
    {
        YMemoryStream bytes;
        Style().SaveLibrary(bytes);
        // Saving leaves the stream's position behind the last byte, so without the seek loading
        // would find nothing to read.
        bytes.Seek(0, Y_SEEK_BEGIN);
        library.LoadFromStream(bytes);
    }
    // A style file: the default definition with edits `editHeight` pixels high at least, and
    // with breakAfterImages a definition that reads but fails at its fonts (main colour 2 red).
    std::string WriteStyle(const std::string& name, int editHeight, bool breakAfterImages = false)
    {
        YResourceLibrary library;
        CopyDefinition(library);
        // Both the minimal and the default height are set, so that EditMinimalHeight reports the
        // number and the laid out observer grows with it.
        library.GetRequiredSubItem("minimalcontrolsizes")->SetAttribute("edity", YString::FromInt(editHeight));
        library.GetRequiredSubItem("defaultcontrolsizes")->SetAttribute("edity", YString::FromInt(editHeight));
        if (breakAfterImages) {
            // The red colour is a marker: if a failed load had taken over part of this definition
            // before reaching the missing fonts, main colour 2 would show it.
            library.SetAttribute("maincolor2", "FF0000FF");
            library.DeleteSubItems("fonts");
        }
        const std::string path = box.Path("styles/" + name);
        // The stream is a local, so the file is closed when the function returns and callers can
        // load it straight away.
        YStdFileStream file(Y(path), Y_FILE_WRITE | Y_FILE_CREATE);
        library.Save(file);
        return path;
    }
    void UseStylesFolder(const std::string& folder) { Style().SetStylesDirectoryOverride(Y(folder)); }
    // Chooses the style file as the user's settings do at start-up.
    void ChooseStyle(const char* name)
    {
        // The settings start as a copy of the current ones and only the style name is replaced, so
        // the scale and the rest stay as they are. The file must already be in the styles folder
        // in use, since Initialize comes right after; the propagation then has the open windows
        // laid out with the new sizes.
        YXMLItem settings;
        Style().SaveSettings(settings);
        settings.SetAttribute("Style", name);
        Style().LoadSettings(settings);
        Style().Initialize(g.gui.windows.get());
        g.gui.windows->PropagateStyleChange(&Style());
        g.Pump();
    }
    int EditMinimalHeight() { return Style().GetMinimalControlSize(YControlType::Edit).y; }

    // A shown window built in the test, as ShowConfiguration builds it.
    template <class Window, class... Args> std::unique_ptr<Window> Open(Args&&... args)
    {
        // The window is not modal here: Show returns and the test goes on with the window open,
        // pressing its buttons through Press. The hook still sees it, so opened is counted and
        // onConfiguration runs if it is set. Saving of state is turned off before Show so that one
        // test window leaves nothing for the next.
        auto window = std::make_unique<Window>(nullptr, std::forward<Args>(args)...);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->Show();
        g.Pump();
        return window;
    }
    size_t SaveFrame(YControl* window, const std::string& name)
    {
        return YSaveFrame(*g.gui.backend, g.gui.Native(window), name);
    }
    // Past the input block of a window hidden a moment ago; the loop running delivers it.
    void Inject(YControl* window, const char* name)
    {
        // Only queues the press and does not pump, which makes it the right call from inside the
        // hook or a handler, where the modal loop that is about to run picks it up.
        g.gui.PressAfterInputBlock(window, name);
    }
    void Press(YControl* window, const char* name)
    {
        // For windows made with Open, where no modal loop is running: the pump delivers the press,
        // and any dialog it opens is answered by the hook before this returns.
        Inject(window, name);
        g.Pump();
    }

    // ---- the window-shown hook ----
    void OnShown(YControl* shown)
    {
        if (auto* dialog = dynamic_cast<YFileDialog*>(shown)) {
            fileDialogs.push_back(YText(dialog->GetCaption()));
            // A window ignores input for kInputBlockMilliseconds after certain changes of windows;
            // one millisecond more on the fake clock puts the press of the answer outside that
            // span.
            YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
            // Without an answer set, the dialog is cancelled, so an unexpected file dialog can't
            // leave the test waiting in a modal loop.
            if (fileDialogAnswer)
                fileDialogAnswer(*dialog);
            else
                g.gui.PressButton(dialog, "cancel");
            return;
        }
        if (auto* box = dynamic_cast<YMessageDialogWindow*>(shown)) {
            // The kind of box is told from its buttons: two make a question, any other number
            // counts as an error. Tests that expect no error check that the errors list stayed
            // empty.
            const bool question = box->GetButtonCount() == 2;
            (question ? questions : errors).push_back(YText(box->GetInfo()->GetContent().GetText()));
            g.gui.PressAfterInputBlock(box, "Button0");  // "Yes" to a question
            return;
        }
        if (auto* window = dynamic_cast<YBaseStyleConfiguration*>(shown)) {
            configuration = window;
            ++opened;
            if (onConfiguration)
                onConfiguration(*window);
        }
    }
    // Answers the next file dialog in folder with the file name.
    void AnswerFileDialog(const std::string& folder, const std::string& file)
    {
        // Folder and file are captured by value because the function is kept in a member and runs
        // long after this call. It also stays in place for later dialogs until a test sets
        // another. When saving, the name is typed into the edit, as the file need not exist yet;
        // when loading, it is chosen as the dialog's file.
        fileDialogAnswer = [this, folder, file](YFileDialog& dialog) {
            dialog.SetRelativeDirectory(Y(folder), false);
            if (dialog.IsSaveMode())
                dialog.GetFileNameEdit()->SetText(Y(file));
            else
                dialog.SetFileName(Y(file), false);
            g.gui.PressButton(&dialog, "ok");
        };
    }

    YEditorsGui g;
    YTestSandbox box;  // after the fixture, whose application keeps a sandbox of its own
    YEdit* observer = nullptr;
    // Empty means that the hook cancels file dialogs. Answers that capture a test's locals by
    // reference may only be used while that test's body runs.
    std::function<void(YFileDialog&)> fileDialogAnswer;
    // Runs from the window-shown hook, so for a modal window it is called before ShowConfiguration
    // has returned and may queue the press that ends it.
    std::function<void(YBaseStyleConfiguration&)> onConfiguration;
    // Captions of the file dialogs and texts of the message boxes, in the order they were shown.
    // They pile up over a whole test unless the test clears them.
    std::vector<std::string> fileDialogs, errors, questions;
    YBaseStyleConfiguration* configuration = nullptr;
    int opened = 0;
};

// ---------------------------------------------------------------- showing and the hook

TEST_F(StyleConfigurationTest, WithoutRegisteredWindowsShowConfigurationAnswersFalse)
{
    // The setter hands back the windows registered before. They are held in one place for the
    // whole process, so they must be put back at the end or later tests would find no
    // configuration.
    YStyleConfigurationWindows* registered = YSetStyleConfigurationWindows(nullptr);
    EXPECT_FALSE(Style().ShowConfiguration(observer));
    // The qualified call goes round the textured style's override, so the base style's own answer
    // is checked as well.
    EXPECT_FALSE(Style().YBaseStyle::ShowConfiguration(observer));
    EXPECT_EQ(opened, 0);
    YSetStyleConfigurationWindows(registered);
}

TEST_F(StyleConfigurationTest, TheEditorsRegisterTheirWindowsOnlyOnce)
{
    YStyleConfigurationWindows* registered = YGetStyleConfigurationWindows();
    ASSERT_NE(registered, nullptr) << "the fixture registered the editors";
    // The destructor puts the windows back on each way out of the test, including an early return
    // from a failed assertion placed after it.
    struct Restore {
        YStyleConfigurationWindows* windows;
        ~Restore() { YSetStyleConfigurationWindows(windows); }
    } restore{registered};
    // A hook cleared after the first registration stays cleared when the editors are registered
    // again.
    YSetStyleConfigurationWindows(nullptr);
    YRegisterEditors();
    EXPECT_EQ(YGetStyleConfigurationWindows(), nullptr);
}

TEST_F(StyleConfigurationTest, CancelAtOnceReinitialisesFromTheSnapshotAndAnswersTrue)
{
    // A colour written into the definition but not yet taken by the style: only a new
    // Initialize shows it.
    struct Case {
        const char* name;
        bool withFolder;
        const char* style;  // chosen before the window opens; null: the start-up definition
    } cases[] = {
        {"no styles folder, start-up definition", false, nullptr},
        {"the style file chosen before", true, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the folder is set and the files are written before ChooseStyle, which
        // loads "a" at once. That gives the second case an edit height of 30, which must still be
        // there after cancel.
        if (c.withFolder) {
            UseStylesFolder(box.Path("styles"));
            WriteStyle("a.yrf", 30);
            WriteStyle("Default.yrf", 24);
            ChooseStyle(c.style);
        } else {
            UseStylesFolder(box.Path("missing"));
        }
        const int editHeight = EditMinimalHeight();
        // The window takes its snapshot when it opens, so the snapshot holds this colour while the
        // style still uses the old one. Cancel initialises the style from it, and main colour 1
        // becomes 11, 22, 33 in hexadecimal; the last pair, FF, is the opacity.
        Style().GetResources().SetAttribute("maincolor1", "112233FF");
        onConfiguration = [this](YBaseStyleConfiguration& window) {
            EXPECT_EQ(YText(window.GetName()), "YBaseStyleConfiguration");
            EXPECT_EQ(g.gui.backend->GetTitle(g.gui.Native(&window)), u"Style configuration");
            EXPECT_NE(dynamic_cast<YTexturedStyleConfiguration*>(&window), nullptr);
            EXPECT_TRUE(window.GetFlag(YControlFlag::AutoSaveState));
            EXPECT_FALSE(window.GetFlag(YControlFlag::SaveSubControlState));
            Inject(&window, "cancel");
        };
        EXPECT_TRUE(Style().ShowConfiguration(observer));
        EXPECT_EQ(Style().GetMainColor(1), Rgba(0x11, 0x22, 0x33));
        EXPECT_EQ(YText(Style().GetStyleName()), c.style ? c.style : "");
        EXPECT_EQ(EditMinimalHeight(), editHeight);
    }
    // One window for each of the two cases; a higher count would mean that a call had opened the
    // window twice.
    EXPECT_EQ(opened, 2);
}

TEST_F(StyleConfigurationTest, ColourButtonTwoChangesTheStyleLiveInEveryWindow)
{
    UseStylesFolder(box.Path("missing"));
    const std::vector<uint32_t> before = ObserverFrame();
    onConfiguration = [this](YBaseStyleConfiguration& window) {
        auto* button = static_cast<YColorSelectButton*>(YHeadlessFixture::Find(&window, "maincoloreditor2"));
        // What the button does when its editor closes: the colour, then its notification; ok
        // once the window has taken it.
        static std::unique_ptr<After> after;
        // The object is static so that it outlives this lambda, and it is made only now, when the
        // window has connected its own handler to the button. By the time the action runs the
        // window has therefore applied the colour, and IsChanged can be checked before ok is
        // queued.
        after = std::make_unique<After>(button->GetNotifyEvent(), [this, &window] {
            EXPECT_TRUE(window.IsChanged());
            Inject(&window, "ok");
        });
        // Setting the colour alone tells the window nothing; the notification that follows makes
        // it read the button and apply the colour. That is why the two calls come in this order.
        button->SetColor(Rgba(255, 0, 0));
        button->FireNotify();
    };
    EXPECT_TRUE(Style().ShowConfiguration(observer));
    EXPECT_EQ(Definition("maincolor2"), "FF0000FF");
    EXPECT_EQ(Style().GetMainColor(2), Rgba(255, 0, 0));
    EXPECT_NE(ObserverFrame(), before) << "the edit is tinted by main colour 2";
}

TEST_F(StyleConfigurationTest, OkAfterNothingAnswersFalse)
{
    UseStylesFolder(box.Path("missing"));
    // No control is touched before ok, so there is no change to report and the answer is false.
    // The count of one window shows that false does not come from a window that never opened, as
    // it does without registered windows.
    onConfiguration = [this](YBaseStyleConfiguration& window) { Inject(&window, "ok"); };
    EXPECT_FALSE(Style().ShowConfiguration(observer));
    EXPECT_EQ(opened, 1);
}

// ---------------------------------------------------------------- the base window

TEST_F(StyleConfigurationTest, BaseWindowHoldsItsControls)
{
    auto window = Open<YBaseStyleConfiguration>(Style(), false);
    const char* labels[] = {"General control background", "Control title background",
                            "Background of editors", "Highlight of selectors"};
    // The controls are found by built names: row 2, for instance, has the button
    // "maincoloreditor2" and the label "maincoloreditor2Label". Renaming either in the window
    // breaks this lookup.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const YString name = YString("maincoloreditor") + YString::FromInt(i);
        auto* button = dynamic_cast<YColorSelectButton*>(YHeadlessFixture::Find(window.get(), name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(YText(button->GetCaption()), "Main color " + std::to_string(i));
        EXPECT_EQ(button->GetShownColor(), Style().GetMainColor(i)) << "bound to the style";
        auto* label = static_cast<YControlContent*>(YHeadlessFixture::Find(window.get(), name + YString("Label")));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(YText(label->GetContent().GetText()), labels[i]);
        EXPECT_EQ(button->GetLinkedControl(), label);
    }
    for (const char* name : {"loaddef", "savedef", "ok", "cancel"})
        EXPECT_NE(YHeadlessFixture::Find(window.get(), name), nullptr) << name;
    EXPECT_GT(SaveFrame(window.get(), "style-configuration-base"), 10u);
    auto* ok = static_cast<YButton*>(YHeadlessFixture::Find(window.get(), "ok"));
    EXPECT_EQ(ok->GetModalValue(), YModalValue::Ok);
    // The snapshot equals the definition at opening, which is what cancel relies on to bring the
    // old state back.
    EXPECT_EQ(YText(window->GetSnapshot().GetAttribute("maincolor3", "-")), Definition("maincolor3"));
    EXPECT_FALSE(window->GetFlag(YControlFlag::SaveSubControlState));
    EXPECT_FALSE(window->IsChanged());
}

TEST_F(StyleConfigurationTest, PresetsCarryTheFourColoursAndShowFourSwatches)
{
    auto window = Open<YBaseStyleConfiguration>(Style(), false);
    EXPECT_EQ(YText(window->GetPresetManager().GetId()), "ybasestyleconfiguration");
    YXMLItem saved;
    // The four colours are stored as "value0" to "value3", in the text form of a colour. The
    // preset built by hand below uses the same names.
    ASSERT_TRUE(window->SavePreset(&saved, 0, nullptr, false));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(YText(saved.GetAttribute(YString("value") + YString::FromInt(i), "-")),
                  YText(Style().GetMainColor(i).ToText()));

    // A preset without "value3": the fourth colour stays, the others are taken and applied.
    const YColor fourth = Style().GetMainColor(3);
    YXMLItem preset;
    preset.SetAttribute("value0", "102030FF");
    preset.SetAttribute("value1", "405060FF");
    preset.SetAttribute("value2", "708090FF");
    const std::vector<uint32_t> before = ObserverFrame();
    ASSERT_TRUE(window->LoadPreset(&preset, nullptr));
    EXPECT_EQ(Style().GetMainColor(0), Rgba(0x10, 0x20, 0x30));
    EXPECT_EQ(Style().GetMainColor(2), Rgba(0x70, 0x80, 0x90));
    EXPECT_EQ(Style().GetMainColor(3), fourth);
    // A preset has to reach the definition as well as the running style; otherwise a saved
    // definition would lack the colours on screen.
    EXPECT_EQ(Definition("maincolor1"), "405060FF");
    EXPECT_TRUE(window->IsChanged());
    EXPECT_NE(ObserverFrame(), before);

    // The preview: four swatches of the scaled 24 x 24, the missing one opaque black.
    struct Case {
        double scale;
        int swatch;
    } cases[] = {{1.0, 24}, {1.5, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // Only the two scales differ from the current settings, so the colours the preset set
        // before remain. The qualified LoadSettings runs the base style's part alone, and
        // Initialize then makes the new scale count.
        YXMLItem settings;
        Style().SaveSettings(settings);
        settings.SetAttributeDouble("ResizeX", c.scale);
        settings.SetAttributeDouble("ResizeY", c.scale);
        Style().YBaseStyle::LoadSettings(settings);
        Style().Initialize(g.gui.windows.get());
        YContentDataRef content;
        ASSERT_TRUE(window->DrawPresetPreview(&preset, content, nullptr));
        auto* bitmap = dynamic_cast<YBitmap*>(content->GetAttachment());
        ASSERT_NE(bitmap, nullptr) << "the content owns its image";
        EXPECT_EQ(content->GetAttachmentKind(), 2);
        // The swatches stand side by side in one row: at scale 1.5 each is 24 * 1.5 = 36 pixels
        // wide, which makes the image 144 x 36.
        ASSERT_EQ(bitmap->GetWidth(), 4 * c.swatch);
        ASSERT_EQ(bitmap->GetHeight(), c.swatch);
        const YColor expected[4] = {Rgba(0x10, 0x20, 0x30), Rgba(0x40, 0x50, 0x60),
                                    Rgba(0x70, 0x80, 0x90), Rgba(0, 0, 0)};
        // Checks the four corners of each swatch, so a swatch that is shifted or one pixel too
        // narrow is found. At scale 1.0, swatch 2 covers columns 48 to 71, and rows 0 and 23 are
        // read.
        for (int i = 0; i < 4; ++i)
            for (int x : {i * c.swatch, i * c.swatch + c.swatch - 1})
                for (int y : {0, c.swatch - 1})
                    EXPECT_EQ(bitmap->GetPixels()[y * bitmap->GetWidth() + x], expected[i])
                        << "swatch " << i << " at " << x << ", " << y;
    }
}

TEST_F(StyleConfigurationTest, LoadingWhatIsNoStyleShowsTheErrorAndKeepsTheStyle)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any dialog loads it.
    std::ofstream(box.Path("styles/notes.yrf")) << "just some text\n";
    WriteStyle("half.yrf", 40, true);
    auto window = Open<YBaseStyleConfiguration>(Style(), false);
    // The style is announced before the first frame is taken, just as it is after each failed
    // load, so both frames come from the same layout pass and differ only if the style does.
    g.gui.windows->PropagateStyleChange(&Style());
    const std::vector<uint32_t> before = ObserverFrame();
    const YColor colour2 = Style().GetMainColor(2);
    const int editHeight = EditMinimalHeight();
    for (const char* file : {"notes.yrf", "half.yrf"}) {
        SCOPED_TRACE(file);
        // Cleared in each round, so the comparison below proves one message for this file and not
        // one left from the round before.
        errors.clear();
        AnswerFileDialog(box.Path("styles"), file);
        Press(window.get(), "loaddef");
        EXPECT_EQ(errors, std::vector<std::string>{"Error loading specified style definition."});
        EXPECT_EQ(Style().GetMainColor(2), colour2);
        EXPECT_EQ(EditMinimalHeight(), editHeight);
        EXPECT_EQ(Definition("maincolor2"), YText(colour2.ToText()));
        // The half definition has no fonts, so finding them shows that the definition itself was
        // kept as well as the values taken from it.
        EXPECT_NE(Style().GetResources().FindSubItem("fonts"), nullptr);
        g.gui.windows->PropagateStyleChange(&Style());
        EXPECT_EQ(ObserverFrame(), before) << "frames unchanged";
        EXPECT_FALSE(window->IsChanged());
    }
    EXPECT_EQ(fileDialogs, (std::vector<std::string>{"Load style definition", "Load style definition"}));
}

TEST_F(StyleConfigurationTest, LoadedDefinitionAppliesAndCancelPutsTheOpeningOneBack)
{
    WriteStyle("tall.yrf", 40);
    const int editHeight = EditMinimalHeight();
    // The height is in pixels of the laid out edit, while EditMinimalHeight is the style's number.
    // Checking both shows that the new size also reached a window other than the configuration.
    const int observerHeight = observer->GetSize().height;
    auto window = Open<YBaseStyleConfiguration>(Style(), false);
    AnswerFileDialog(box.Path("styles"), "tall.yrf");
    Press(window.get(), "loaddef");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(EditMinimalHeight(), 40);
    EXPECT_GT(observer->GetSize().height, observerHeight) << "every window laid out again";
    EXPECT_TRUE(window->IsChanged());

    // The start-up definition is found by no name: cancel puts back the one the window opened
    // with, not another file.
    UseStylesFolder(box.Path("styles"));
    // The folder now holds tall.yrf while the style has no name. Cancel must therefore work from
    // the snapshot, and the height has to return to its old value and not stay at 40.
    Press(window.get(), "cancel");
    EXPECT_EQ(EditMinimalHeight(), editHeight);
    EXPECT_EQ(observer->GetSize().height, observerHeight);
    EXPECT_EQ(YText(Style().GetStyleName()), "");
}

TEST_F(StyleConfigurationTest, SaveWritesTheDefinitionWhereTheLoadDialogWasLeft)
{
    const std::string folder = box.Path("styles/mine");
    std::filesystem::create_directories(folder);
    WriteStyle("mine/tall.yrf", 40);
    auto window = Open<YBaseStyleConfiguration>(Style(), false);
    AnswerFileDialog(folder, "tall.yrf");
    Press(window.get(), "loaddef");
    ASSERT_EQ(EditMinimalHeight(), 40);

    // The save dialog opens in the folder of the last load; so does the next load.
    std::vector<std::string> openedIn;
    fileDialogAnswer = [&](YFileDialog& dialog) {
        // The folder is noted before the dialog is answered, so it is the one the dialog opened
        // in. The save and the load that follow must both give the folder of the first load.
        openedIn.push_back(YText(dialog.GetRelativePath()));
        if (dialog.IsSaveMode()) {
            // The name is typed without an ending; the listing below expects "copy.yrf", so the
            // ending is added on the way to the file.
            dialog.GetFileNameEdit()->SetText("copy");
            g.gui.PressButton(&dialog, "ok");
        } else {
            g.gui.PressButton(&dialog, "cancel");
        }
    };
    Press(window.get(), "savedef");
    Press(window.get(), "loaddef");
    EXPECT_EQ(openedIn, (std::vector<std::string>{folder, folder}));
    EXPECT_EQ(fileDialogs.back(), "Load style definition");
    EXPECT_EQ(fileDialogs[1], "Save style definition");
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    // The names are gathered in a set because a directory is listed in no fixed order. Anything
    // beyond the two style files would make the comparison fail.
    EXPECT_EQ(names, (std::set<std::string>{"copy.yrf", "tall.yrf"})) << "no temporary left";
    YResourceLibrary written;
    // Read by a library of its own and not through the style, so the 40 comes from the bytes on
    // disk.
    written.LoadFromFile(Y(folder + "/copy.yrf"));
    EXPECT_EQ(YText(written.GetRequiredSubItem("minimalcontrolsizes")->GetAttribute("edity", "-")), "40");

    // A link planted at a name a temporary might have leads nowhere: the other file stays.
    const std::string good = YReadFile(folder + "/copy.yrf");
    box.WriteFile("outside/victim", "precious");
    std::filesystem::create_symlink(box.Path("outside/victim"), folder + "/copy.yrf.tmp");
    fileDialogAnswer = [&](YFileDialog& dialog) {
        dialog.GetFileNameEdit()->SetText("copy");
        g.gui.PressButton(&dialog, "ok");
    };
    Press(window.get(), "savedef");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(YReadFile(box.Path("outside/victim")), "precious");
    // The style has not changed since the first save, so the second one must write the same bytes.
    EXPECT_EQ(YReadFile(folder + "/copy.yrf"), good);

    // A failed save (a name longer than a file's name may be) says so and leaves nothing behind.
    const std::string longName(252, 'c');
    fileDialogAnswer = [&](YFileDialog& dialog) {
        dialog.GetFileNameEdit()->SetText(YFromSystemText(longName));
        g.gui.PressButton(&dialog, "ok");
    };
    const auto listing = [&folder] {
        std::set<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            entries.insert(entry.path().filename().string());
        return entries;
    };
    // Taken just before the failing save, so what the earlier steps left in the folder counts as
    // expected and only a leftover of this save would show.
    const std::set<std::string> before = listing();
    Press(window.get(), "savedef");
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text. The next check asks for something after it, the reason of the failure.
    EXPECT_EQ(errors[0].rfind("Error saving style definition. ", 0), 0u) << errors[0];
    EXPECT_GT(errors[0].size(), std::string("Error saving style definition. ").size());
    EXPECT_EQ(listing(), before) << "no temporary left";
    EXPECT_EQ(EditMinimalHeight(), 40) << "saving changes nothing in the style";
}

// ---------------------------------------------------------------- the textured window

class TexturedConfigurationTest : public StyleConfigurationTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, as it creates the folder the files are written to and
        // the style they are copied from.
        StyleConfigurationTest::SetUp();
        UseStylesFolder(box.Path("styles"));
        WriteStyle("B.yrf", 40);
        WriteStyle("a.yrf", 30);
        WriteStyle("Default.yrf", 24);
        // Lies among the style files to show that the list leaves out names without the style
        // ending.
        std::ofstream(box.Path("styles/readme.txt")) << "not a style\n";
    }
    std::vector<std::string> Titles(YTexturedStyleConfiguration& window)
    {
        std::vector<std::string> titles;
        auto* list = window.GetStyleList();
        for (int i = 0; i < list->GetItemCount(); ++i)
            titles.push_back(YText(list->GetItem(i)->GetText()));
        return titles;
    }
    void Select(YTexturedStyleConfiguration& window, int index)
    {
        // Takes the way of a user's choice: the list notifies the window, which loads the file.
        // The pump then lets the other windows lay themselves out.
        window.GetStyleList()->SetSelected(index, true);
        g.Pump();
    }
};

TEST_F(TexturedConfigurationTest, ListsTheStyleFilesInFoldingOrderWithTheCurrentSelected)
{
    ChooseStyle("B");
    for (const char* stored : {"B", "b", "default", "DEFAULT", ""}) {
        SCOPED_TRACE(stored);
        Style().SetStyleName(Y(stored));
        auto window = Open<YTexturedStyleConfiguration>(Style());
        EXPECT_EQ(Titles(*window), (std::vector<std::string>{"a", "B", "Default"}));
        const std::string name = stored;
        // The stored name is matched without regard to case, so "b" finds B at index 1 and
        // "DEFAULT" finds Default at index 2. An empty name selects nothing and gives -1. Plain
        // byte order would have put "a" last, after the capitals.
        const int expected = name.empty() ? -1 : (name == "B" || name == "b") ? 1 : 2;
        EXPECT_EQ(window->GetChosenStyle(), expected);
        if (expected >= 0) {
            EXPECT_EQ(window->GetStyleList()->GetSelected(), expected);
        }
        EXPECT_EQ(YText(window->GetStylesDirectory()), box.Path("styles"));
    }
}

TEST_F(TexturedConfigurationTest, SelectingAStyleLoadsItAndCancelLoadsTheOneBefore)
{
    const int startupHeight = EditMinimalHeight();
    // The start-up case has to stay first: no file holds that definition, so once ChooseStyle has
    // loaded "a" it could not be chosen again.
    struct Case {
        const char* before;  // "": the start-up definition, which no file holds
        int height;
    } cases[] = {{"", startupHeight}, {"a", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        if (*c.before)
            ChooseStyle(c.before);
        ASSERT_EQ(EditMinimalHeight(), c.height);
        const int observerHeight = observer->GetSize().height;
        auto window = Open<YTexturedStyleConfiguration>(Style());
        // Index 1 is B with its height of 40, which differs from the height before in both cases,
        // so a load that did nothing would be noticed.
        Select(*window, 1);
        EXPECT_EQ(YText(Style().GetStyleName()), "B");
        EXPECT_EQ(EditMinimalHeight(), 40);
        EXPECT_GT(observer->GetSize().height, observerHeight) << "every window laid out again";
        EXPECT_TRUE(window->IsChanged());

        Press(window.get(), "cancel");
        EXPECT_EQ(YText(Style().GetStyleName()), c.before);
        EXPECT_EQ(EditMinimalHeight(), c.height);
        EXPECT_EQ(observer->GetSize().height, observerHeight);
    }
}

TEST_F(TexturedConfigurationTest, ScaleTrackersApplyAtOnceWithinTheirLimits)
{
    ChooseStyle("a");
    auto window = Open<YTexturedStyleConfiguration>(Style());
    YTracker* x = window->GetTracker(false);
    EXPECT_EQ(YText(x->GetName()), "resizex");
    EXPECT_EQ(YText(window->GetTracker(true)->GetName()), "resizey");
    EXPECT_NE(YHeadlessFixture::Find(window.get(), "resizexLabel"), nullptr);

    // The tracker runs from 0 to 1 over scales from 0.8 to 2.0, a span of 1.2. Scale 1.5 is thus
    // at 0.7 / 1.2, about 0.583. The last column is 24 pixels scaled to whole ones: 24 * 0.8 =
    // 19.2 gives 19.
    struct Case {
        double normalized;
        double resize;
        int scaled24;
    } cases[] = {
        {(1.5 - 0.8) / 1.2, 1.5, 36},
        {0.0, 0.8, 19},
        {1.0, 2.0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resize);
        x->SetNormalized(c.normalized, false);
        g.Pump();
        EXPECT_NEAR(Style().GetResizeX(), c.resize, 1e-9);
        EXPECT_EQ(Style().ScaleX(24), c.scaled24);
        // The height's scale must not move with the width's, as each tracker sets its own
        // direction.
        EXPECT_NEAR(Style().GetResizeY(), 1.0, 1e-9);
    }
    // The last case left the tracker at its upper end, so a step up has nowhere to go. The 100
    // steps down that follow are more than the whole range and must stop at the lower end.
    x->Step(100, false);
    g.Pump();
    EXPECT_NEAR(Style().GetResizeX(), 2.0, 1e-9) << "never above 200 %";
    x->Step(-100, false);
    g.Pump();
    EXPECT_NEAR(Style().GetResizeX(), 0.8, 1e-9) << "never below 80 %";
    EXPECT_EQ(YText(Style().GetStyleName()), "a");
    EXPECT_TRUE(window->IsChanged());

    Press(window.get(), "cancel");
    EXPECT_NEAR(Style().GetResizeX(), 1.0, 1e-9);
}

TEST_F(TexturedConfigurationTest, WithoutSelectionAScaleChangeKeepsTheStyleFile)
{
    // The start-up definition: no file is selected, and none may be loaded.
    const int editHeight = EditMinimalHeight();
    auto window = Open<YTexturedStyleConfiguration>(Style());
    ASSERT_EQ(window->GetChosenStyle(), -1);
    // Scale 1.2 is at 0.4 / 1.2, a third of the way along the tracker. Applying it goes the same
    // way as choosing a file, but with a choice of -1 only the scale may change.
    window->GetTracker(true)->SetNormalized((1.2 - 0.8) / 1.2, false);
    g.Pump();
    EXPECT_NEAR(Style().GetResizeY(), 1.2, 1e-9);
    EXPECT_EQ(EditMinimalHeight(), editHeight) << "the definition's sizes stay";
    EXPECT_EQ(YText(Style().GetStyleName()), "");
    EXPECT_TRUE(window->IsChanged());
}

TEST_F(TexturedConfigurationTest, AStyleFileThatFailsLeavesTheStyleAsItWas)
{
    ChooseStyle("a");
    // Written after "a" was chosen and before the window opens, so the list includes it. Both bad
    // files shift the indices: broken is at 2, Default moves to 3 and text is at 4.
    WriteStyle("broken.yrf", 50, true);
    std::ofstream(box.Path("styles/text.yrf")) << "just some text\n";
    auto window = Open<YTexturedStyleConfiguration>(Style());
    ASSERT_EQ(Titles(*window), (std::vector<std::string>{"a", "B", "broken", "Default", "text"}));
    const std::vector<uint32_t> before = ObserverFrame();
    for (int index : {2, 4}) {
        SCOPED_TRACE(index);
        // Chosen in the list: the failure ends in the event dispatch; applied again: it is
        // passed on.
        window->GetStyleList()->SetSelected(index, true);
        g.Pump();
        // The list keeps the failed choice although the style still runs on "a". ApplySettings
        // therefore tries the same file again, and this time the exception reaches the caller.
        EXPECT_EQ(window->GetChosenStyle(), index);
        EXPECT_THROW(window->ApplySettings(), YException);
        EXPECT_EQ(YText(Style().GetStyleName()), "a");
        EXPECT_EQ(EditMinimalHeight(), 30);
        // Not the red that WriteStyle puts into the broken file, so nothing of that definition was
        // kept.
        EXPECT_EQ(Definition("maincolor2"), "EEF1F5FF");
        EXPECT_EQ(ObserverFrame(), before);
    }
}

TEST_F(TexturedConfigurationTest, ColourRowsAndPresetsSitInTheColoursPanel)
{
    auto window = Open<YTexturedStyleConfiguration>(Style());
    YControl* colors = YHeadlessFixture::Find(window.get(), "colors");
    ASSERT_NE(colors, nullptr);
    for (int i = 0; i < 4; ++i) {
        // The search starts at the panel and not at the window, and the parent is compared as
        // well, so a row placed elsewhere or nested deeper fails.
        YControl* button = YHeadlessFixture::Find(colors, YString("maincoloreditor") + YString::FromInt(i));
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->GetParent(), colors);
    }
    EXPECT_FALSE(colors->GetCaptionButtons().IsEmpty()) << "the preset buttons";
    for (const char* name : {"warning", "styles", "size", "ok", "cancel"})
        EXPECT_NE(YHeadlessFixture::Find(window.get(), name), nullptr) << name;
    // This window picks definitions from its list of style files, so the base window's button for
    // loading one must be absent.
    EXPECT_EQ(YHeadlessFixture::Find(window.get(), "loaddef"), nullptr);
    EXPECT_GT(SaveFrame(window.get(), "style-configuration-textured"), 10u);
}

} // namespace
