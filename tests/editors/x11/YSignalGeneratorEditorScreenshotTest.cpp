// The signal generator editor in both modes on the X11 backend under Xvfb with the built-in
// style. The images go to the build tree's test-output/editors/ for people to look at; they are
// checked only for size and content, never pixel by pixel.
#include "controls/YScroller.h"
#include "core/YSystemText.h"
#include "editors/YEditors.h"
#include "editors/YSignalGeneratorEditor.h"
#include "graphics/YBitmap.h"
#include "lists/YLists.h"
#include "lists/dialogs/YDialogs.h"
#include "tests/controls/YX11ControlsGui.h"
#include "tests/support/YSavedFrame.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Captures the same window twice, before and after the generator is converted in place. Normal
// mode has to come first, because nothing here converts the generator back.
TEST(YSignalGeneratorEditorScreenshotTest, BothModesAreSaved)
{
    YX11ControlsGui gui;
    YRegisterLists();
    YRegisterDialogs();
    YRegisterEditors();
    const fs::path folder = YTestOutputFolder() / "editors";
    fs::create_directories(folder);

    YSignalGenerator generator;
    generator.shapePosition = 6.5;
    generator.envelopeDepth = 0.4;
    generator.smoothness = 0.1;
    // The fields above are set directly, so the recomputation comes after the last of them and
    // before the editor is built.
    generator.Recompute();
    auto window = std::make_unique<YWindow>(nullptr, "SignalGeneratorWindow", "Signal generator",
                                            true);
    window->SetFlag(YControlFlag::AutoSaveState, false);
    // The holder takes the address of the local generator, which is declared before the window and
    // so outlives it, even when an assertion leaves the test early.
    YSignalGeneratorHolder source(&generator);
    auto* editor = new YSignalGeneratorEditor(window.get(), "SignalGenerator", source, false);
    (new YLayoutTop(window.get()))->AddControlNoSpace(editor);
    gui.system->SetNativeRect(window.get(), {40, 40, 40 + 559, 40 + 379});
    window->Show();
    gui.Settle();

    for (const char* mode : {"normal", "harmonics"}) {
        if (std::string(mode) == "harmonics") {
            // The generator changes behind the editor's back, so the editor is refreshed and laid
            // out again, and the GUI settles before the capture.
            generator.ConvertToHarmonics();
            editor->Refresh();
            editor->UpdateLayout();
            gui.Settle();
        }
        YBitmap image;
        ASSERT_TRUE(gui.system->CaptureWindowImage(window.get(), image)) << mode;
        EXPECT_EQ(image.GetWidth(), window->GetSize().width) << mode;
        // A blank or barely drawn window would have too few colours to pass.
        EXPECT_GT(YCountColours(image), 8u) << mode;
        const fs::path file = folder / (std::string("signal-generator-editor-") + mode + ".png");
        // Removing an earlier run's image makes the existence check prove that this run wrote one.
        fs::remove(file);
        image.SavePNGFile(YFromSystemText(file.string()));
        EXPECT_TRUE(fs::exists(file)) << mode;
    }
    EXPECT_TRUE(editor->GetHarmonicsPanel()->IsDisplayed());

    // The window goes while the GUI still exists to settle afterwards.
    window.reset();
    gui.Settle();
}

} // namespace
