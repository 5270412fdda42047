// The envelope editor window and control, headless: Cancel and Ok around injected edits, the
// lent envelope, presets through either host, the preset preview icon and the graph's help.
#include "core/YTranslationTable.h"
#include "editors/YEnvelopeEditor.h"
#include "editors/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YTestXml.h"
#include "ui/YCaptionButton.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A copy by value, so it stays usable after the editor deletes or moves the points it came from.
// Equality is exact and covers position and flags, not the curve type or smoothing.
struct PointState {
    double x, y;
    uint8_t flags;
    bool operator==(const PointState&) const = default;
};

std::vector<PointState> States(const YEnvelopeData& data)
{
    std::vector<PointState> out;
    for (const YEnvelopePoint* p : data.points)
        out.push_back({p->x, p->y, p->flags});
    return out;
}

// Lets a test check that a button exists before using Click, which does nothing for an unknown
// key.
std::vector<std::string> CaptionKeys(YControl* control)
{
    std::vector<std::string> keys;
    for (YCaptionButton* b : control->GetCaptionButtons())
        keys.push_back(YText(b->GetStateKey()));
    return keys;
}

// Drives the editor through injected input. At maps envelope positions to window pixels, Press
// sends one button change, and DoubleClick and Drag are built from both directions of it. Run
// plays such a script while the modal window is open. Click takes a shorter way and raises a
// caption button's event directly, so it also works on a window that was never shown.
class EnvelopeEditorTest : public ::testing::Test {
protected:
    EnvelopeEditorTest()
    {
        Fill(envelope);
        envelope.SnapToGridY = true;
    }
    // Three free points, the middle one selected.
    static void Fill(YEnvelopeData& data)
    {
        data.points.DeleteAll();
        data.points.Add(new YEnvelopePoint(0.125, 0.25));
        data.points.Add(new YEnvelopePoint(0.5, 0.75));
        data.points.Add(new YEnvelopePoint(0.875, 0.5));
        for (YEnvelopePoint* p : data.points)
            p->flags = 12;
        // Added with |= so that the 12 set just above is kept.
        data.points[1]->flags |= YEnvelopePoint::kSelected;
    }
    // Window coordinates of an envelope position in the editor's graph.
    YPoint At(YEnvelopeEditor& editor, double x, double y)
    {
        // Adds the graph's origin inside the window to its own coordinates; the 0.5 rounds to the
        // nearest pixel. The result depends on the current size and ranges, so it is worked out at
        // the moment of use and not stored across changes.
        const YPoint o = editor.GetGraphEditor()->GetOrigin();
        return {o.x + int(editor.GetGraph().ToScreenX(x) + 0.5),
                o.y + int(editor.GetGraph().ToScreenY(y) + 0.5)};
    }
    void Press(YEnvelopeEditor& editor, YPoint p, bool down)
    {
        const YBackendWindow native = g.gui.Native(&editor);
        // The pointer has to be over the target before the button goes down. A release needs no
        // move, because the caller has already brought the pointer there.
        if (down)
            g.gui.backend->InjectMouseMove(native, p.x, p.y);
        g.gui.backend->InjectButton(native, YRawInput::Left, down, p.x, p.y);
        g.Pump();
    }
    void DoubleClick(YEnvelopeEditor& editor, YPoint p)
    {
        // Moves the fake clock on so that an earlier click cannot pair with the first one here.
        // The clock is not advanced between the two clicks, which lets them count as a double
        // click.
        YFakeClock::Advance(1000);
        for (int i = 0; i < 2; ++i) {
            Press(editor, p, true);
            Press(editor, p, false);
        }
    }
    void Drag(YEnvelopeEditor& editor, YPoint from, YPoint to)
    {
        // Separates this press from a preceding click, which could otherwise turn the start of the
        // drag into a double click.
        YFakeClock::Advance(1000);
        Press(editor, from, true);
        g.gui.backend->InjectMouseMove(g.gui.Native(&editor), (from.x + to.x) / 2,
                                       (from.y + to.y) / 2);
        g.gui.backend->InjectMouseMove(g.gui.Native(&editor), to.x, to.y);
        // Handles both moves while the button is still down; the release follows as a separate
        // step.
        g.Pump();
        Press(editor, to, false);
    }
    // ShowModal returns only when the window closes, so the script runs from the shown hook and
    // has to close the editor itself. The result is the modal value of the button that closed it.
    int Run(YEnvelopeEditor& editor, const std::function<void()>& script)
    {
        // Filtering on the editor keeps other windows from starting the script.
        g.OnceShown([&](YControl* shown) { return shown == &editor; },
                    [&](YControl*) { script(); });
        const int result = editor.ShowModal(g.window.get());
        // The lambdas above refer to this call's parameters, so the hook must not outlast it.
        g.gui.backend->SetOnWindowShown(nullptr);
        return result;
    }
    void Click(YControl* host, const char* key)
    {
        for (YCaptionButton* button : host->GetCaptionButtons())
            if (YText(button->GetStateKey()) == key) {
                // Stands in for a mouse click: the event gets the host and the button, and Pump
                // then lets whatever was posted take effect.
                YOnItemParams<YCaptionButton*> params;
                params.control = host;
                params.item = button;
                button->GetItemEvent().Call(params);
                g.Pump();
            }
    }

    YEditorsGui g;
    YEnvelopeData envelope;
};

TEST_F(EnvelopeEditorTest, CancelRestoresTheOpeningStateOkKeepsTheEdits)
{
    // Provides g.window, which Run passes to ShowModal as the parent.
    g.Host<YPanel>([](YControl* w) { return new YPanel(w, "host", false); }, 200, 100);
    for (const char* button : {"cancelbutton", "okbutton"}) {
        // Resets everything the previous pass may have changed, so both buttons start from the
        // same state.
        Fill(envelope);
        envelope.SnapToGridY = true;
        envelope.maxy = 1;
        // Taken before the editor is constructed, so it is the caller's state that Cancel has to
        // bring back.
        const auto opening = States(envelope);
        YEnvelopeEditor editor("EnvelopeEditor", "Envelope", &envelope);
        // Two counters: this one on the graph's first change event, the next on the notifications
        // the editor itself sends. Comparing them shows what the editor passes on.
        YNotifyCounter first;
        first.Watch(editor.GetGraph().GetFirstChangeEvent());
        YNotifyCounter notes;
        notes.Watch(&editor);
        std::vector<PointState> whileOpen;
        int notesBeforeSecond = 0, notesAfterSecond = 0;
        const int result = Run(editor, [&] {
            ASSERT_TRUE(editor.GetGraph().valid);
            DoubleClick(editor, At(editor, 0.125, 0.25));              // deletes the first point
            DoubleClick(editor, At(editor, 0.3125, 0.125));            // inserts one
            Drag(editor, At(editor, 0.875, 0.5), At(editor, 0.75, 0.625));  // moves the last
            // Edits of the opener's own made while the window is up.
            envelope.maxy = 2;
            envelope.SnapToGridY = false;
            envelope.DrawingMode = true;
            // Recorded after the last edit and before the button press, as the reference for Ok.
            whileOpen = States(envelope);
            notesBeforeSecond = notes.count;
            // Raises the second change event by hand, without any edit, so a rise in the count
            // could only come from forwarding.
            YOnNotifyParams params;
            editor.GetGraph().GetSecondChangeEvent().Call(params);
            g.Pump();
            notesAfterSecond = notes.count;
            // Closes the window and so lets ShowModal return.
            g.gui.PressAfterInputBlock(&editor, button);
        });
        // One point deleted and one inserted leaves three, in the order 0.3125, 0.5, 0.75.
        ASSERT_EQ(whileOpen.size(), 3u) << button;
        EXPECT_NE(whileOpen, opening) << button;
        // The tolerance covers the rounding of positions to whole pixels in At.
        EXPECT_NEAR(whileOpen[0].x, 0.3125, 1e-2) << button;
        EXPECT_NEAR(whileOpen[2].x, 0.75, 1e-2) << button;
        EXPECT_NEAR(whileOpen[2].y, 0.625, 1e-2) << button;
        EXPECT_GT(first.count, 0) << button;
        // Each first change of the graph gives exactly one notification of the editor.
        EXPECT_EQ(notesBeforeSecond, first.count) << button;
        EXPECT_EQ(notesAfterSecond, notesBeforeSecond) << button << ": second change forwarded";
        if (std::string(button) == "cancelbutton") {
            EXPECT_EQ(result, int(YModalValue::Cancel));
            EXPECT_EQ(States(envelope), opening);
            EXPECT_TRUE(envelope.points[1]->flags & YEnvelopePoint::kSelected);
            // Cancel also takes back the range and the switches, though these were set directly on
            // the envelope and not through the editor.
            EXPECT_EQ(envelope.maxy, 1);
            EXPECT_TRUE(envelope.SnapToGridY);
            EXPECT_FALSE(envelope.DrawingMode);
        } else {
            EXPECT_EQ(result, int(YModalValue::Ok));
            // The edits went straight into the lent envelope, so Ok has nothing left to alter in
            // the points.
            EXPECT_EQ(States(envelope), whileOpen);
            EXPECT_EQ(envelope.maxy, 2);
            EXPECT_TRUE(envelope.DrawingMode);
        }
    }
}

TEST_F(EnvelopeEditorTest, ControlEditsALentEnvelopeOrItsOwnDisabled)
{
    auto* own = g.Host<YEnvelopeEditorControl>(
        [](YControl* w) { return new YEnvelopeEditorControl(w, "Envelope", nullptr); });
    // With a null envelope the control still gives its graph valid data, an empty list with ranges
    // 0 to 1, but stays disabled.
    EXPECT_FALSE(own->IsEnabled());
    const YEnvelopeData* data = own->GetGraph().GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->points.GetCount(), 0);
    EXPECT_EQ(data->minx, 0);
    EXPECT_EQ(data->maxx, 1);
    EXPECT_EQ(data->miny, 0);
    EXPECT_EQ(data->maxy, 1);
    EXPECT_EQ(YText(own->GetGraphEditor()->GetName()), "Graph");
    EXPECT_EQ(own->GetGraphEditor()->GetControlType(), YControlType::NoBackground);

    auto* lent = g.Host<YEnvelopeEditorControl>(
        [this](YControl* w) { return new YEnvelopeEditorControl(w, "Envelope", &envelope); });
    EXPECT_TRUE(lent->IsEnabled());
    // The same object and not a copy: edits in the control appear in the caller's envelope at
    // once.
    EXPECT_EQ(lent->GetGraph().GetData(), &envelope);
    YNotifyCounter notes;
    notes.Watch(lent);
    lent->GetGraph().NotifyChanged();
    g.Pump();
    EXPECT_EQ(notes.count, 1);
    const auto before = States(envelope);
    g.window.reset();  // the control goes with its window
    // Destroying the control must leave the lent envelope alone. Unlike Cancel in the window, it
    // restores nothing, and the envelope remains the caller's.
    EXPECT_EQ(States(envelope), before);
    EXPECT_TRUE(envelope.SnapToGridY);
}

// Either host: the caption buttons, saving, loading and stepping through the presets file.
TEST_F(EnvelopeEditorTest, PresetsInEitherHost)
{
    auto* control = g.Host<YEnvelopeEditorControl>(
        [this](YControl* w) { return new YEnvelopeEditorControl(w, "Envelope", &envelope); });
    YEnvelopeData windowEnvelope;
    Fill(windowEnvelope);
    // This window is never shown; its presets work without ShowModal.
    YEnvelopeEditor window("EnvelopeEditor", "Envelope", &windowEnvelope);
    // Written after both hosts exist, so the presets have to be found when a button is used.
    // Preset "b" leaves out miny, maxy and DrawingMode on purpose, and its x range differs from
    // the current one.
    YWriteUserPresets("yenvelopepresets.xml",
                      "<yenvelopepresets>"
                      "<preset name=\"a\" minx=\"0\" maxx=\"1\" miny=\"0\" maxy=\"1\" "
                      "DrawingMode=\"1\">"
                      "<Point x=\"0.25\" y=\"0.5\"/></preset>"
                      "<preset name=\"b\" minx=\"5\" maxx=\"9\" SnapToGridX=\"1\">"
                      "<Point x=\"0.5\" y=\"1\"/><Point x=\"0.75\" y=\"0.25\"/></preset>"
                      "</yenvelopepresets>");
    struct Host {
        YControl* host;
        YEnvelopeGraphPresetManager& presets;
        YEnvelopeData& data;
    } hosts[] = {{control, control->GetPresets(), envelope},
                 {&window, window.GetPresets(), windowEnvelope}};
    // Both hosts step through the same file, yet each starts at the first preset, so the position
    // is not shared between them.
    for (Host& h : hosts) {
        const std::string name = YText(h.host->GetName());
        const auto keys = CaptionKeys(h.host);
        for (const char* key : {"presetbutton", "presetprevious", "presetnext"})
            EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << name << key;
        EXPECT_EQ(YText(h.presets.GetId()), "yenvelope");
        EXPECT_EQ(h.presets.GetOwnerControl(), h.host);
        EXPECT_EQ(h.presets.GetTarget()->GetData(), &h.data);

        // The first preset counts as the current one: the next is "b", made for other ranges.
        h.data.maxy = 3;
        // Goes from "a" to "b". The points arrive as stored, without being rescaled from the range
        // 5 to 9.
        Click(h.host, "presetnext");
        ASSERT_EQ(h.data.points.GetCount(), 2) << name;
        EXPECT_EQ(h.data.points[0]->x, 0.5) << name;
        EXPECT_EQ(h.data.points[1]->y, 0.25) << name;
        EXPECT_TRUE(h.data.SnapToGridX);
        EXPECT_FALSE(h.data.DrawingMode);
        EXPECT_EQ(h.data.minx, 0) << name << ": loading keeps the ranges";
        EXPECT_EQ(h.data.maxy, 3) << name;
        // "b" is the last preset, so the next step wraps round to "a" with its single point.
        Click(h.host, "presetnext");
        ASSERT_EQ(h.data.points.GetCount(), 1) << name;
        EXPECT_TRUE(h.data.DrawingMode);
        // "a" has no SnapToGridX attribute, and the switch that "b" turned on is off again: a
        // missing attribute reads as false and does not keep the old value.
        EXPECT_FALSE(h.data.SnapToGridX);

        // Saved without asking anything: the preset has no name, its picture shows it.
        int shownWindows = 0;
        // Counts every window that appears during the save, so a question to the user would be
        // noticed.
        g.gui.backend->SetOnWindowShown([&](YControl*) { ++shownWindows; });
        YXMLItem preset;
        preset.name = "preset";
        ASSERT_TRUE(h.presets.GetTarget()->SavePreset(&preset, 2, g.window.get(), false));
        g.gui.backend->SetOnWindowShown(nullptr);
        EXPECT_EQ(shownWindows, 0) << name;
        EXPECT_FALSE(preset.HasAttribute("name")) << name;
        // Ranges are saved although loading ignores them. The 3 is the current maxy, not the 1
        // stored in preset "a"; the preview compares these attributes with the ranges in use.
        EXPECT_EQ(preset.GetAttribute("maxy", YString()).ToDouble(), 3) << name;
        EXPECT_EQ(preset.GetAttribute("maxx", YString()).ToDouble(), 1) << name;
        EXPECT_EQ(YText(preset.GetAttribute("DrawingMode", YString())), "1");
        ASSERT_EQ(preset.GetChildren().GetCount(), 1) << name;
        EXPECT_EQ(preset.GetChildren()[0]->GetAttribute("x", YString()).ToDouble(), 0.25);
    }
}

// markup is just the opening tag; the test appends the points and the closing tag.
struct PreviewCase {
    const char* markup;
    bool drawn;
    const char* why;
};

TEST_F(EnvelopeEditorTest, PresetPreview)
{
    auto* control = g.Host<YEnvelopeEditorControl>(
        [this](YControl* w) { return new YEnvelopeEditorControl(w, "Envelope", &envelope); });
    YEnvelopeGraph& graph = control->GetGraph();
    const std::string points = "<Point x=\"0\" y=\"0.2\"/><Point x=\"1\" y=\"0.8\"/>";
    // Judged against the fixture's ranges of 0 to 1. A range attribute that is present has to
    // match, and one that is absent counts as matching. The text 1e999 is beyond the range of a
    // double, so it is refused like "nan".
    const PreviewCase cases[] = {
        {"<p minx=\"0\" maxx=\"1\" miny=\"0\" maxy=\"1\">", true, "same ranges"},
        {"<p>", true, "no ranges: the current ones"},
        {"<p maxx=\"2\">", false, "made for another maximum x"},
        {"<p miny=\"-1\">", false, "made for another minimum y"},
        {"<p maxx=\"nan\">", false, "not a number"},
        {"<p maxy=\"1e999\">", false, "infinite"},
    };
    for (const auto& c : cases) {
        auto preset = YTestParseXml(std::string(c.markup) + points + "</p>");
        // New content for each case, so an icon from an earlier one cannot pass for a result.
        YContentDataRef content(YString("row"), YStdIcon(0), 0);
        EXPECT_EQ(graph.DrawPresetPreview(preset.get(), content, control), c.drawn) << c.why;
        // A refused preview must also leave the row without an attachment.
        EXPECT_EQ(content->GetAttachment() != nullptr, c.drawn) << c.why;
    }

    // The icon: transparent ground, a faint frame, the curve in the shape colour.
    auto preset = YTestParseXml("<p>" + points + "</p>");
    YContentDataRef content(YString("row"), YStdIcon(0), 0);
    ASSERT_TRUE(graph.DrawPresetPreview(preset.get(), content, control));
    auto* icon = dynamic_cast<YBitmap*>(content->GetAttachment());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(content->GetAttachmentKind(), 2);
    // Supplies the same scaling and style colours as the control, so the expected size and colours
    // hold for other scales and styles too.
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(control, control->GetStyle());
    ASSERT_EQ(icon->GetWidth(), drawer.ScaleX(48));
    ASSERT_EQ(icon->GetHeight(), drawer.ScaleY(48));
    const YColor blue = drawer.GetStdColor(YStdColor::Blue);
    const YColor shape = drawer.GetStdColor(YStdColor::Shape);
    const int w = icon->GetWidth(), h = icon->GetHeight();
    int curve = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const YColor p = icon->GetColor(x, y);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                // The frame is blue at an eighth of its opacity: with an alpha of 255 this is (256
                // * 32) >> 8 = 32. It is one pixel wide and tested apart, so the checks below see
                // the inside only.
                ASSERT_EQ(p.A, ((blue.A + 1) * 32) >> 8) << x << "," << y;
                ASSERT_EQ(p.R, blue.R);
                continue;
            }
            // Fully transparent pixels are ground and have no colour worth comparing.
            if (p.A == 0)
                continue;
            ++curve;
            // Overlay rounds the antialiased edge by a step at most.
            ASSERT_NEAR(p.R, shape.R, 2) << x << "," << y;
            ASSERT_NEAR(p.G, shape.G, 2) << x << "," << y;
            ASSERT_NEAR(p.B, shape.B, 2) << x << "," << y;
        }
    // The curve runs from x = 0 to x = 1, so each of the w - 2 inner columns should hold at least
    // one pixel. The upper limit allows for a thick, antialiased line but not for a filled area.
    EXPECT_GE(curve, w - 2);
    EXPECT_LT(curve, 4 * w) << "only the curve is drawn";

    // For people to look at, beside the other test pictures.
    const std::filesystem::path folder = YTestOutputFolder();
    icon->SavePNGFile(YFromSystemText((folder / "envelope-preset-preview.png").string()));

    // A second preview into the same row replaces the icon it owned.
    ASSERT_TRUE(graph.DrawPresetPreview(preset.get(), content, control));
    EXPECT_NE(content->GetAttachment(), nullptr);

    // Without range attributes the current ranges count as they are, also when six decimals
    // cannot write them.
    envelope.maxx = 1.0 / 3.0;
    {
        YContentDataRef row(YString("row"), YStdIcon(0), 0);
        // Written with six decimals, 1/3 would come back as 0.333333 and no longer equal the
        // current maximum. The preview must therefore not send the current ranges through text.
        EXPECT_TRUE(graph.DrawPresetPreview(preset.get(), row, control));
    }
    // The control's graph still shows this envelope, so the normal range is put back.
    envelope.maxx = 1;

    // Ranges without extent give no preview.
    for (auto flatten : {+[](YEnvelopeData& d) { d.maxx = d.minx; },
                         +[](YEnvelopeData& d) { d.maxy = d.miny; }}) {
        YEnvelopeData flat;
        // Empties the x range in the first pass and the y range in the second. The unary plus
        // turns both lambdas into plain function pointers, giving the loop's list a single element
        // type.
        flatten(flat);
        YEnvelopeGraph other;
        // flat is a local declared before the graph, so it outlives it and must not be deleted by
        // it.
        other.SetData(&flat, false);
        YContentDataRef row(YString("row"), YStdIcon(0), 0);
        EXPECT_FALSE(other.DrawPresetPreview(preset.get(), row, control));
        EXPECT_EQ(row->GetAttachment(), nullptr);
    }
}

TEST_F(EnvelopeEditorTest, HelpListsSixTranslatedItems)
{
    auto table = std::make_unique<YTranslationTable>();
    const char* mouseWheel = "<control>Mouse wheel</control> over a point modifies its smoothing "
                             "controller. If the point is selected, the entire selection is "
                             "modified.";
    // The whole English text is the key, so it has to match the help text character for character.
    // Changing the wording in one place means changing it in the other.
    table->Add(mouseWheel, "", "Rad");
    YInstallTranslationTable(std::move(table));
    YEnvelopeGraph graph;
    YXMLItem item;
    graph.WriteHelp(item);
    // Removed before the first assertion, so a failure cannot leave the translation installed for
    // later tests.
    YRemoveTranslationTable();
    const auto& children = item.GetChildren();
    ASSERT_EQ(children.GetCount(), 6);
    // Beginnings only, in the order of the help. The fifth is the translated item, the others have
    // no entry in the table and stay in English.
    const char* starts[] = {"<control>Left mouse button</control> can",
                            "<control>Left mouse button double click</control>",
                            "<control>Right mouse button</control>",
                            "<control>Middle mouse button</control>", "Rad",
                            "<control>Ctrl+A</control>"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(YText(children[i]->GetName()), "controlitem");
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with the expected words.
        EXPECT_EQ(YText(children[i]->text).rfind(starts[i], 0), 0u) << i;
    }
    // Compared in full, since the prefix check would also accept text following the translation.
    EXPECT_EQ(YText(children[4]->text), "Rad");
}

} // namespace
