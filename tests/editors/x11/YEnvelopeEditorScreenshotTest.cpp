// The envelope editor window and a preset preview on the X11 backend under Xvfb with the
// built-in style. The images go to the build tree's test-output/editors/ for people to look at;
// they are checked only for size and content, never pixel by pixel.
#include "editors/YEnvelopeEditor.h"
#include "editors/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformProcess.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YTestXml.h"
#include "tests/controls/YX11ControlsGui.h"
#include "tests/support/YSavedFrame.h"
#include "ui/YControlContent.h"
#include "ui/YWindowSystemPortable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The X11 GUI with the lists, dialogs and editors registered too.
class YX11EditorsGui : public YX11ControlsGui {
public:
    YX11EditorsGui()
    {
        YRegisterLists();
        YRegisterDialogs();
        YRegisterEditors();
    }
};

TEST(YEnvelopeEditorScreenshotTest, EditorWindowAndPresetPreviewAreSaved)
{
    YX11EditorsGui gui;
    const fs::path folder = YTestOutputFolder() / "editors";
    fs::create_directories(folder);

    YEnvelopeData envelope;
    envelope.points.Add(new YEnvelopePoint(0, 0.1));
    envelope.points.Add(new YEnvelopePoint(0.3, 0.9));
    envelope.points.Add(new YEnvelopePoint(0.7, 0.4));
    envelope.points.Add(new YEnvelopePoint(1, 0.6));
    envelope.points[1]->c = 0.5;
    envelope.points[1]->Type = 2;
    auto editor = std::make_unique<YEnvelopeEditor>("EnvelopeEditor", "Envelope", &envelope);
    editor->SetFlag(YControlFlag::AutoSaveState, false);
    gui.system->SetNativeRect(editor.get(), {50, 50, 50 + 479, 50 + 359});
    editor->Show();
    gui.Settle();

    YBitmap image;
    ASSERT_TRUE(gui.system->CaptureWindowImage(editor.get(), image));
    EXPECT_EQ(image.GetWidth(), editor->GetSize().width);
    EXPECT_GT(YCountColours(image), 2u);
    const fs::path window = folder / "envelope-editor.png";
    fs::remove(window);
    image.SavePNGFile(YFromSystemText(window.string()));
    EXPECT_TRUE(fs::exists(window));

    auto preset = YTestParseXml("<preset><Point x=\"0\" y=\"0.9\"/><Point x=\"0.5\" y=\"0.2\"/>"
                                "<Point x=\"1\" y=\"0.7\"/></preset>");
    YContentDataRef row(YString("row"), YStdIcon(0), 0);
    ASSERT_TRUE(editor->GetGraph().DrawPresetPreview(preset.get(), row, editor.get()));
    auto* icon = dynamic_cast<YBitmap*>(row->GetAttachment());
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(YCountColours(*icon), 2u);
    const fs::path preview = folder / "envelope-preset-preview.png";
    fs::remove(preview);
    icon->SavePNGFile(YFromSystemText(preview.string()));
    EXPECT_TRUE(fs::exists(preview));

    editor.reset();
    gui.Settle();
}

} // namespace
