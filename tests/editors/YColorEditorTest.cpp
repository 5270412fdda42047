/*
 * Drives a colour editor in a headless window and checks that its sliders, hex text, colour field
 * and strip keep showing the same colour. The fixture hosts a new editor for each test and counts
 * its change notifications. Colours set from code or loaded directly from a preset stay silent,
 * while slider moves, Enter in the hex edit, palette clicks, pastes and presets applied through
 * the manager notify. After a slider move or a paste the tests pump the window before they read
 * the count. Further tests cover the clipboard document, preset previews, saved state and creation
 * from XML.
 */
#include "controls/YControlValue.h"
#include "controls/YEdit.h"
#include "core/YTextConversion.h"
#include "controls/YColorPaint.h"
#include "editors/YColorEditor.h"
#include "editors/YVector2DEditor.h"
#include "io/streams/YClipboard.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "lists/YListBox.h"
#include "presets/YPresetWindow.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestXml.h"
#include "ui/YCaptionButton.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes ints so that tests can pass expressions such as 255 - y directly. All three components
// must lie in 0 to 255, since the casts keep just the low eight bits.
YColor HSV(int h, int s, int v)
{
    YColor c{0, 0, 0, 255};
    c.FromHSV(uint8_t(h), uint8_t(s), uint8_t(v));
    return c;
}

// Puts blue in the lowest byte, then green, red and alpha, to match the pixels of a captured
// frame. Opaque orange (255, 128, 0) becomes 0xFFFF8000.
uint32_t Packed(YColor c)
{
    return uint32_t(c.B) | uint32_t(c.G) << 8 | uint32_t(c.R) << 16 | uint32_t(c.A) << 24;
}

// Members are destroyed in reverse order, so the counter goes before the GUI support that hosts
// the editor it watches. The editor pointer is only borrowed; no test deletes it.
class ColorEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The empty binding leaves the editor without a caller's variable to write to, so it works
        // on its own colour.
        editor = g.Host<YColorEditor>(
            [](YControl* w) { return new YColorEditor(w, "editor", YColorBinding{}); }, 800, 600);
        notes.Watch(editor);
    }
    std::string Hex() { return YText(editor->GetHexEdit()->GetText()); }
    int C(YColorEditor::Component c) { return editor->GetComponent(c); }
    // Places raw bytes under the editor's own clipboard format, with no XML added, so that a test
    // can also offer malformed documents. The string's terminating zero is not written.
    void PutOnClipboard(const std::string& bytes)
    {
        YMemoryStream data;
        data.Write(bytes.data(), int(bytes.size()));
        YSetClipboardData(YRegisterClipboardFormat(YColorEditor::kClipboardFormat), data);
    }

    YEditorsGui g;
    YColorEditor* editor = nullptr;
    YNotifyCounter notes;
};

TEST_F(ColorEditorTest, StartsAtFullComponentsAndEmptyHexUntilTheFirstSetColor)
{
    // The sliders start at 255 while the field starts at hue 0 and 128 for the other two. The
    // parts need not agree before the first SetColor.
    for (int c = 0; c < YColorEditor::kComponents; ++c)
        EXPECT_EQ(C(YColorEditor::Component(c)), 255) << c;
    EXPECT_EQ(Hex(), "");
    EXPECT_EQ(editor->GetField()->hue, 0);
    EXPECT_EQ(editor->GetField()->saturation, 128);
    EXPECT_EQ(editor->GetField()->value, 128);
    EXPECT_EQ(editor->GetModeBox(0)->GetCheck(), 1);
    EXPECT_EQ(editor->GetModeBox(1)->GetCheck(), 0);
    // The labels and sliders by their names, the hex edit with its label.
    for (const char* name : {"Redlabel", "Alphalabel", "Huelabel", "Valuelabel", "Red", "Value",
                             "hex", "hexLabel", "field"})
        EXPECT_NE(YHeadlessFixture::Find(editor, name), nullptr) << name;
}

TEST_F(ColorEditorTest, ShowsAllItsPartsInTheWindow)
{
    editor->SetColor(Rgba(40, 160, 220, 200));
    g.Pump();
    EXPECT_GT(g.SaveFrame("coloreditor"), 100u);
    // Everything fits inside the editor.
    const YSize size = editor->GetSize();
    for (YControl* child : editor->GetChildren()) {
        // Child rectangles are relative to the editor, so its size is the limit wherever it sits
        // in the window.
        const YRect r = child->GetRectInParent();
        EXPECT_GE(r.left, 0) << YText(child->GetName());
        EXPECT_LE(r.right, size.width) << YText(child->GetName());
        EXPECT_LE(r.bottom, size.height) << YText(child->GetName());
    }
}

TEST_F(ColorEditorTest, SetColorKeepsHueAndSaturationWhereTheColourLeavesThemOpen)
{
    const YColor orange = Rgba(255, 128, 0);
    uint8_t h = 0, s = 0, v = 0;
    orange.ToHSV(h, s, v);
    // Hue is scaled to a byte, not given in degrees: pure blue, at 240 of 360 degrees, comes out
    // as 170.
    struct Case {
        YColor color;
        int hue, saturation, value;
        const char* hex;
    } cases[] = {
        {orange, h, s, v, "FF8000FF"},
        {Rgba(0, 0, 0), h, s, 0, "000000FF"},            // black: hue and saturation stay
        {Rgba(100, 100, 100, 7), h, 0, 100, "64646407"},  // grey: hue stays
        {Rgba(0, 0, 255), 170, 255, 255, "0000FFFF"},
    };
    // The rows run in order on one editor and each builds on the one before. Black takes over the
    // hue and saturation of orange, and grey then takes the hue that black kept. Reordering the
    // rows changes the expected numbers.
    for (const Case& c : cases) {
        editor->SetColor(c.color);
        EXPECT_EQ(C(YColorEditor::Hue), c.hue) << c.hex;
        EXPECT_EQ(C(YColorEditor::Saturation), c.saturation) << c.hex;
        EXPECT_EQ(C(YColorEditor::Value), c.value) << c.hex;
        EXPECT_EQ(C(YColorEditor::Red), c.color.R) << c.hex;
        EXPECT_EQ(C(YColorEditor::Alpha), c.color.A) << c.hex;
        EXPECT_EQ(Hex(), c.hex);
        EXPECT_EQ(editor->GetColor(), c.color) << c.hex;
        // The field follows with the same rule.
        EXPECT_EQ(editor->GetField()->hue, c.hue) << c.hex;
        EXPECT_EQ(editor->GetField()->value, c.value) << c.hex;
    }
    g.Pump();
    // Setting a colour from code notifies nobody, even after pending events have been handled.
    EXPECT_EQ(notes.count, 0);

    // From black, dragging Value back up brings the old hue back.
    editor->SetColor(orange);
    editor->SetColor(Rgba(0, 0, 0, 255));
    // Raising Value uses the hue and saturation kept while the colour was black. Had they been
    // reset to 0, the result would be white instead of a bright orange.
    static_cast<YControlValue*>(editor->GetTracker(YColorEditor::Value))->SetNormalized(1.0, false);
    g.Pump();
    EXPECT_EQ(editor->GetColor(), HSV(h, s, 255));
    EXPECT_EQ(notes.count, 1);
}

TEST_F(ColorEditorTest, SetColorBindsWritesAndReturnsToItsOwnColour)
{
    // This local dies before the fixture's editor does, so the test must end with the editor
    // unbound from it.
    YColor caller = Rgba(1, 2, 3, 4);
    // Binding reads the variable's present colour into the editor; from then on, setting a colour
    // also writes it back.
    editor->SetColor(YColorBinding::To(caller), true);
    EXPECT_TRUE(editor->IsBound());
    EXPECT_EQ(Hex(), "01020304");
    editor->SetColor(Rgba(9, 8, 7, 6));
    EXPECT_EQ(caller, Rgba(9, 8, 7, 6));
    // An empty binding releases the caller's variable, which keeps the last colour written to it.
    editor->SetColor(YColorBinding{}, true);
    EXPECT_FALSE(editor->IsBound());
    EXPECT_EQ(caller, Rgba(9, 8, 7, 6));
}

TEST_F(ColorEditorTest, HexTakesEffectOnEnterAndNotifiesOncePerChange)
{
    editor->SetColor(Rgba(10, 20, 30));
    g.Pump();
    // Eight digits carry their own alpha, six get 255, and letters are shown in upper case. Text
    // that does not begin with a hex digit reads as opaque black; it does not leave the old colour
    // in place.
    const struct {
        std::u16string typed;
        YColor expected;
        const char* shown;
    } cases[] = {
        {u"FF000080", Rgba(255, 0, 0, 128), "FF000080"},
        {u"00ff00", Rgba(0, 255, 0), "00FF00FF"},
        {u"#FF0000", Rgba(0, 0, 0), "000000FF"},  // seven characters, no digit first
        {u"", Rgba(0, 0, 0), "000000FF"},
    };
    int expectedNotes = 0;
    for (const auto& c : cases) {
        g.Enter(g.window.get(), editor->GetHexEdit(), c.typed);
        // Enter counts even when the colour stays the same: the empty text follows a row that
        // already ended in opaque black, and one more notification is still due.
        ++expectedNotes;
        EXPECT_EQ(editor->GetColor(), c.expected) << c.shown;
        EXPECT_EQ(Hex(), c.shown);
        EXPECT_EQ(notes.count, expectedNotes) << c.shown;
    }
    // Typing alone changes nothing until Enter.
    g.gui.backend->InjectCharacters(g.Native(), u"12");
    g.Pump();
    EXPECT_EQ(editor->GetColor(), Rgba(0, 0, 0));
    EXPECT_EQ(notes.count, expectedNotes);
}

TEST_F(ColorEditorTest, PaletteAndSlidersSetTheColourAndNotify)
{
    // Alpha 77 is there to be replaced. If the palette click kept the editor's alpha, the
    // comparison with opaque red would fail.
    editor->SetColor(Rgba(0, 0, 0, 77));
    g.Pump();
    // Palette entry 1 is red; the palette colour comes with its own opaque alpha.
    g.Click(g.Centre(editor->GetPaletteButton(1)));
    EXPECT_EQ(editor->GetColor(), Rgba(255, 0, 0));
    EXPECT_EQ(notes.count, 1);
    // Full green on top of the palette's red gives yellow, which shows that a slider changes its
    // own component and leaves the others alone.
    static_cast<YControlValue*>(editor->GetTracker(YColorEditor::Green))->SetNormalized(1.0, false);
    g.Pump();
    EXPECT_EQ(editor->GetColor(), Rgba(255, 255, 0));
    EXPECT_EQ(Hex(), "FFFF00FF");
    EXPECT_EQ(notes.count, 2);
    EXPECT_EQ(YColorEditor::GetPalette()[15], Rgba(64, 64, 64));
}

TEST_F(ColorEditorTest, FieldAndStripPixelsFollowTheMode)
{
    editor->SetColor(HSV(40, 200, 180));
    YColorEditorField* field = editor->GetField();
    const int points[][2] = {{0, 0}, {255, 255}, {17, 200}, {128, 64}};
    // Mode 0 is the starting mode, so it comes last; that way each click really switches the
    // field.
    for (int mode : {1, 2, 0}) {
        // A click on the mode's box switches the field over.
        g.Click(g.At(editor->GetModeBox(mode), 4, 4));
        ASSERT_EQ(field->mode, mode);
        const int h = field->hue, s = field->saturation, v = field->value;
        for (const auto& p : points) {
            // Rows count downwards while the component grows upwards, so row 0 stands for 255 and
            // row 255 for 0.
            const int x = p[0], y = p[1], j = 255 - y;
            // The mode picks the component shown on the strip (0 hue, 1 saturation, 2 value), and
            // the field spans the other two. In mode 1 the point (17, 200) therefore has hue 17
            // and value 55, with the current saturation.
            const YColor expected = mode == 0 ? HSV(h, x, j) : mode == 1 ? HSV(x, s, j) : HSV(x, j, v);
            EXPECT_EQ(field->GetFieldBitmap().GetColor(x, y), expected) << mode << " " << x << "," << y;
            // The hue strip is drawn at full saturation and value whatever the current colour. The
            // other two strips use the current components, so they change with it.
            const YColor strip = mode == 0 ? HSV(j, 255, 255) : mode == 1 ? HSV(h, j, v) : HSV(h, s, j);
            // The colour depends on the row alone, so any column of the strip will do. The
            // remainder keeps the column below 24: x = 255 reads column 15.
            EXPECT_EQ(field->GetStripBitmap().GetColor(x % 24, y), strip) << mode << " row " << y;
        }
    }
    // The mode change notifies nothing.
    g.Pump();
    EXPECT_EQ(notes.count, 0);
}

TEST_F(ColorEditorTest, FieldClicksSetTwoComponentsAndStripClicksOne)
{
    editor->SetColor(HSV(40, 200, 180));
    YColorEditorField* field = editor->GetField();
    // Each row starts from the components the previous one left. At (100, 55) saturation is 100
    // and value 255 - 55 = 200. The strip click at row 105 sets hue to 255 - 105 = 150 and keeps
    // the other two. The last row ends at x = 0 and y = 255 after clamping, so saturation and
    // value are both 0.
    struct Case {
        int x, y;
        int hue, saturation, value;
    } cases[] = {
        {100, 55, 40, 100, 200},    // the field, mode 0: saturation right, value up
        {260, 0, 40, 255, 255},     // between field and strip: x = 255
        {300, 105, 150, 255, 255},  // the strip: hue only
        {-20, 400, 150, 0, 0},      // dragged out of the field: clamped
    };
    for (const Case& c : cases) {
        if (c.x < 0) {
            // The point at x = -20 lies outside the field, so the press has to happen inside it
            // first; the move then goes on as a drag beyond the edge.
            g.Button(g.At(field, 10, 10), true);
            g.MouseMove(g.At(field, c.x, c.y));
            g.Button(g.At(field, c.x, c.y), false);
        } else {
            g.Click(g.At(field, c.x, c.y));
        }
        EXPECT_EQ(field->hue, c.hue) << c.x;
        EXPECT_EQ(field->saturation, c.saturation) << c.x;
        EXPECT_EQ(field->value, c.value) << c.x;
        // The editor takes the field's colour with its own alpha.
        EXPECT_EQ(editor->GetColor(), HSV(c.hue, c.saturation, c.value)) << c.x;
    }
    EXPECT_EQ(editor->GetColor(), HSV(150, 0, 0));
    // Only a lower bound is checked, because the last row is a press followed by a move and both
    // can change the colour.
    EXPECT_GE(notes.count, 4);
    // A move without the button changes nothing.
    const int before = notes.count;
    // If the field reacted to this move, saturation would become 30.
    g.MouseMove(g.At(field, 30, 30));
    EXPECT_EQ(field->saturation, 0);
    EXPECT_EQ(notes.count, before);
}

TEST_F(ColorEditorTest, FieldMarkerIsDrawnInTheContrastColour)
{
    YColorEditorField* field = editor->GetField();
    // One light and one dark colour make sure the marker is checked against both kinds of
    // background.
    for (const YColor color : {Rgba(250, 250, 240), Rgba(10, 10, 40)}) {
        editor->SetColor(color);
        g.Pump();
        YColorFieldView view;
        view.components[0] = field->hue;
        view.components[1] = field->saturation;
        view.components[2] = field->value;
        uint8_t strip = 0;
        // The position comes from the current components through YColorFieldMarker, so the test
        // holds no fixed coordinates. The strip position is returned as well but is not needed
        // here.
        const YPoint marker = YColorFieldMarker(view, strip);
        const YColor under = field->GetFieldBitmap().GetColor(marker.x, marker.y);
        // The circle of radius 4 passes through the point 4 pixels left or right of the marker.
        const int x = marker.x >= 8 ? marker.x - 4 : marker.x + 4;
        // A marker at column 5 is sampled at column 9, to its right; from column 8 on the sample
        // lies to its left. This keeps the point from falling off the left edge.
        const YPoint at = g.At(field, x, marker.y);
        const YHeadlessWindowBackend::Frame frame = g.gui.backend->GetFrame(g.Native());
        const uint32_t pixel = frame.pixels[size_t(at.y) * size_t(frame.width) + size_t(at.x)];
        const uint32_t expected = Packed(under.GetContrastColor());
        // Blue, green and red are compared separately, each with a tolerance of 2. A difference
        // taken on the whole packed number would let one channel swamp the others. The alpha byte
        // is left out.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((expected >> shift) & 0xFF), 2) << shift;
    }
}

TEST_F(ColorEditorTest, CopyWritesAColourDocumentAndPasteReadsItBack)
{
    editor->SetColor(Rgba(255, 0, 0, 128));
    editor->Copy();
    YMemoryStream data;
    // The format name is written out instead of taken from kClipboardFormat, so that a change to
    // the constant fails here.
    YGetClipboardData(YRegisterClipboardFormat("Korvanta Color"), data);
    YXMLItem document;
    ASSERT_TRUE(document.Load(data));
    EXPECT_EQ(YText(document.name), "YColor");
    EXPECT_EQ(YText(document.text), "FF000080");
    EXPECT_EQ(document.GetChildCount(), 0);
    EXPECT_NE(YTestWrittenXml(document).find("<YColor>FF000080</YColor>"), std::string::npos);

    // A different colour has to be showing first, or a paste that did nothing would pass. Setting
    // it is silent, so the single notification belongs to the paste.
    editor->SetColor(Rgba(0, 0, 255));
    editor->Paste();
    g.Pump();
    EXPECT_EQ(editor->GetColor(), Rgba(255, 0, 0, 128));
    EXPECT_EQ(Hex(), "FF000080");
    EXPECT_EQ(notes.count, 1);

    // Another root name is read the same way: only the root's text counts.
    PutOnClipboard("<Other a=\"1\">00ff00<b>0000FF</b></Other>");
    // The root text has six lower-case digits, so the pasted colour gets alpha 255.
    editor->Paste();
    g.Pump();
    EXPECT_EQ(editor->GetColor(), Rgba(0, 255, 0));
    EXPECT_EQ(notes.count, 2);
}

TEST_F(ColorEditorTest, PasteOfAnythingElseChangesNothingAndSaysNothing)
{
    editor->SetColor(Rgba(1, 2, 3, 4));
    g.Pump();
    // The document is well formed and starts with a valid green; 70 KB of blanks are all that is
    // wrong with it. Without a size limit the paste would succeed and the colour would change.
    const std::string big = "<YColor>00FF00FF" + std::string(70 * 1024, ' ') + "</YColor>";
    // Each entry replaces the clipboard just before its paste. The last one holds the long string
    // by reference, so that string has to outlive the loop.
    const std::function<void()> cases[] = {
        [] { YSetClipboardText("FF0000FF"); },            // no colour on the clipboard
        [this] { PutOnClipboard("<!-- nothing -->"); },   // a document without elements
        [this] { PutOnClipboard("   "); },                // blanks only
        [this] { PutOnClipboard("FF0000FF"); },           // text outside of any element
        [this] { PutOnClipboard("<YColor>FF0000FF"); },   // unclosed
        [this, &big] { PutOnClipboard(big); },            // larger than a colour document can be
    };
    for (const auto& put : cases) {
        put();
        editor->Paste();
        g.Pump();
        // The starting colour differs from the red and green in the documents, so a paste that
        // wrongly took effect would be seen.
        EXPECT_EQ(editor->GetColor(), Rgba(1, 2, 3, 4));
        EXPECT_EQ(Hex(), "01020304");
    }
    EXPECT_EQ(notes.count, 0);
}

TEST_F(ColorEditorTest, CaptionButtonsCopyPasteAndStepThroughPresets)
{
    // The keys are compared as an ordered list, so adding, removing or moving a caption button
    // fails here too.
    std::vector<std::string> keys;
    for (YCaptionButton* button : editor->GetCaptionButtons())
        keys.push_back(YText(button->GetStateKey()));
    EXPECT_EQ(keys, (std::vector<std::string>{"copy", "paste", "Random", "presetbutton",
                                              "presetprevious", "presetnext"}));

    YWriteUserPresets("ycolorpresets.xml",
                      "<ycolorpresets><preset value=\"FF0000FF\"/><preset value=\"00FF0080\"/>"
                      "</ycolorpresets>");
    const int before = notes.count;
    // Raises the button's item event directly, without a mouse click, so the button's position
    // does not matter. A key that matches no button does nothing.
    auto click = [&](const char* key) {
        for (YCaptionButton* button : editor->GetCaptionButtons())
            if (YText(button->GetStateKey()) == key) {
                YOnItemParams<YCaptionButton*> params;
                params.control = editor;
                params.item = button;
                button->GetItemEvent().Call(params);
                g.Pump();
            }
    };
    // The first preset counts as the current one until another is applied.
    click("presetnext");
    // With two presets numbered 0 and 1, the current one goes from 0 to 1, wraps to 0, goes on to
    // 1, and the step back returns to 0.
    EXPECT_EQ(Hex(), "00FF0080");
    click("presetnext");
    EXPECT_EQ(Hex(), "FF0000FF") << "the last preset wraps to the first";
    click("presetnext");
    EXPECT_EQ(Hex(), "00FF0080");
    click("presetprevious");
    EXPECT_EQ(Hex(), "FF0000FF");
    // Each of the four steps applies a preset through the user interface, so each one notifies
    // once, the wrapping step included.
    EXPECT_EQ(notes.count - before, 4);
}

TEST_F(ColorEditorTest, PresetsSaveOnlyTheValueAndLoadWithoutNotifying)
{
    // Four different bytes make the order visible in the saved text: red, green, blue, alpha.
    editor->SetColor(Rgba(0x12, 0x34, 0x56, 0x78));
    YXMLItem preset;
    preset.name = "preset";
    EXPECT_TRUE(editor->SavePreset(&preset, 3, g.window.get(), false));
    EXPECT_EQ(YTestWrittenXml(preset).find("name="), std::string::npos);
    EXPECT_EQ(YText(preset.GetAttribute("value", "")), "12345678");

    struct {
        const char* value;  // null: no attribute
        YColor expected;
    } cases[] = {{"00FF0080", Rgba(0, 255, 0, 128)}, {nullptr, Rgba(0, 0, 0)}, {"zz", Rgba(0, 0, 0)}};
    // A missing or unreadable value is not an error: the preset still loads and gives opaque
    // black. Each row starts from the colour of the one before, so the missing value after green
    // shows that the old colour is not kept.
    for (const auto& c : cases) {
        YXMLItem item;
        item.name = "preset";
        if (c.value)
            item.SetAttribute("value", c.value);
        EXPECT_TRUE(editor->LoadPreset(&item, nullptr));
        EXPECT_EQ(editor->GetColor(), c.expected);
        // The field must agree with the sliders after a load, so its colour is compared with one
        // built from their three components.
        EXPECT_EQ(editor->GetField()->GetColor(), HSV(C(YColorEditor::Hue),
                                                      C(YColorEditor::Saturation),
                                                      C(YColorEditor::Value)));
    }
    g.Pump();
    EXPECT_EQ(notes.count, 0);

    // Applied through the manager, the manager's change event reaches the editor's owners.
    YXMLItem item;
    item.name = "preset";
    item.SetAttribute("value", "FFFFFFFF");
    // The same kind of item loaded directly was silent above; going through the manager adds
    // exactly one notification.
    EXPECT_TRUE(editor->GetPresetManager().ApplyPreset(&item, editor));
    g.Pump();
    EXPECT_EQ(editor->GetColor(), Rgba(255, 255, 255));
    EXPECT_EQ(notes.count, 1);
}

TEST_F(ColorEditorTest, PresetPreviewIsAScaledSwatchOwnedByTheContent)
{
    YStyle* style = editor->GetStyle();
    ASSERT_NE(style, nullptr);
    // The empty string stands for a preset without a value attribute, whose swatch must be opaque
    // black.
    for (const char* value : {"FF000080", ""}) {
        YXMLItem item;
        item.name = "preset";
        if (*value)
            item.SetAttribute("value", value);
        YContentDataRef content(YString("keep"), uint8_t(24));
        // A second reference to the same content makes the copy visible. Drawing into shared
        // content would also change what this holder sees.
        const YContentDataRef other = content;
        EXPECT_TRUE(editor->DrawPresetPreview(&item, content, editor));
        EXPECT_FALSE(content.SharesWith(other));  // copied, not changed under another holder
        EXPECT_EQ(YText(other.GetText()), "keep");
        EXPECT_EQ(content->GetAttachmentKind(), 2);
        // The bitmap belongs to the content, so the pointer is valid only while the content lives
        // and must not be deleted here.
        auto* bitmap = dynamic_cast<YBitmap*>(content->GetAttachment());
        ASSERT_NE(bitmap, nullptr);
        // The swatch measures 48 by 24 before scaling. Asking the style for the expected size
        // keeps the test valid at other display scales.
        EXPECT_EQ(bitmap->GetWidth(), style->ScaleX(48));
        EXPECT_EQ(bitmap->GetHeight(), style->ScaleY(24));
        const YColor expected = *value ? Rgba(255, 0, 0, 128) : Rgba(0, 0, 0, 255);
        // Two opposite corners stand for the whole fill. The red swatch keeps its alpha of 128 and
        // is not blended onto a background.
        EXPECT_EQ(bitmap->GetColor(0, 0), expected);
        EXPECT_EQ(bitmap->GetColor(bitmap->GetWidth() - 1, bitmap->GetHeight() - 1), expected);
    }
}

TEST_F(ColorEditorTest, PresetWindowListsSwatches)
{
    const std::string presets =
        YWriteUserPresets("ycolorpresets.xml",
                          "<ycolorpresets><preset value=\"FF0000FF\"/><preset value=\"00FF00FF\"/>"
                          "<preset/></ycolorpresets>");
    editor->GetPresetManager().ShowPresetWindow(editor);
    g.Pump();
    YPresetWindowBase* window = editor->GetPresetManager().GetPresetWindow();
    ASSERT_NE(window, nullptr);
    // The third preset has no value, yet it still gets its own entry in the list.
    ASSERT_EQ(window->GetList()->GetItemCount(), 3);
    // A narrower column would cut off the scaled swatches.
    EXPECT_GE(window->GetList()->GetColumnWidth(), editor->GetStyle()->ScaleX(48));
    // The file did not change by opening: unnamed presets stay plain.
    const std::string text = YReadFile(presets);
    EXPECT_NE(text.find("FF0000FF"), std::string::npos);
}

TEST_F(ColorEditorTest, XmlAndStateCarryTheColourAndTheMode)
{
    // "color" from a description.
    auto element = YTestParseXml("<coloreditor color=\"00FF0080\"/>");
    editor->LoadFromXml(*element);
    EXPECT_EQ(editor->GetColor(), Rgba(0, 255, 0, 128));

    YXMLItem saved;
    saved.name = "editor";
    EXPECT_TRUE(editor->SaveState(saved));
    EXPECT_EQ(YText(saved.GetAttribute("color", "")), "00FF0080");

    // Children's state is not restored with the editor's by default.
    auto state = YTestParseXml("<editor color=\"0000FFFF\"><Valuelabel check=\"1\"/>"
                               "<Huelabel check=\"0\"/></editor>");
    editor->LoadState(*state);
    EXPECT_EQ(editor->GetColor(), Rgba(0, 255, 0, 128));
    EXPECT_EQ(editor->GetField()->mode, 0);

    // With the child-state flag the colour and the ticked mode box come back.
    editor->SetFlag(YControlFlag::SaveSubControlState, true);
    // This is the same state that was ignored above, so the flag alone makes the difference. The
    // ticked Valuelabel selects mode 2, and the box of mode 0 loses its tick.
    editor->LoadState(*state);
    EXPECT_EQ(editor->GetColor(), Rgba(0, 0, 255));
    EXPECT_EQ(editor->GetField()->mode, 2);
    EXPECT_EQ(editor->GetModeBox(0)->GetCheck(), 0);
    EXPECT_EQ(editor->GetModeBox(2)->GetCheck(), 1);
    // Without "color" the current colour stays.
    auto bare = YTestParseXml("<editor/>");
    // The flag is still set here, so the colour stays because the attribute is missing, not
    // because loading is turned off.
    editor->LoadState(*bare);
    EXPECT_EQ(editor->GetColor(), Rgba(0, 0, 255));
}

TEST_F(ColorEditorTest, LoaderMakesTheEditorsFromTheirElements)
{
    auto panel = YTestParseXml("<panel><coloreditor color=\"11223344\"/>"
                               "<colorselectbutton color=\"55667788\"/>"
                               "<vector2deditor value=\"3;4\"/></panel>");
    auto* host = new YPanel(g.window.get(), "host", false);
    YControl::YXmlLoader::Get().CreateChildren(host, *panel, false);
    ASSERT_EQ(host->GetChildren().GetCount(), 3);
    // Children are created in document order, so the casts also check that each element name leads
    // to the right class.
    auto* made = dynamic_cast<YColorEditor*>(host->GetChildren()[0]);
    auto* button = dynamic_cast<YColorSelectButton*>(host->GetChildren()[1]);
    auto* vector = dynamic_cast<YVector2DEditor*>(host->GetChildren()[2]);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(vector, nullptr);
    EXPECT_FALSE(made->IsBound());
    EXPECT_EQ(made->GetColor(), Rgba(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(button->GetShownColor(), Rgba(0x55, 0x66, 0x77, 0x88));
    // The editor normalises its vector: (3, 4) has length 5, which gives 3 / 5 = 0.6 and 4 / 5 =
    // 0.8.
    EXPECT_DOUBLE_EQ(vector->GetValue().x, 0.6);
    EXPECT_DOUBLE_EQ(vector->GetValue().y, 0.8);
}

} // namespace
