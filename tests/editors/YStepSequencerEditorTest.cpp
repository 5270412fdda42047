// The step sequencer window, headless: editing the owner's table in place, Cancel and Ok, the
// count slider, presets in and out.
#include "controls/YControlValue.h"
#include "editors/YGraphEditor.h"
#include "editors/YStepSequencerEditor.h"
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YTestXml.h"
#include "ui/YCaptionButton.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

// Plays the owner of the edited data: the editor gets pointers to count and values and writes
// straight into them, while original keeps what a cancelled edit must bring back.
class StepSequencerTest : public ::testing::Test {
protected:
    StepSequencerTest()
    {
        // The steps run from -0.25 to 0.234375 in 1/64 units. They are all different, exact as
        // floats and never 1, so a dragged bar stands out and tables can be compared with ==.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i) / 64.0f - 0.25f;
        original = values;
    }
    // Shows the window modally; script runs once it is up and must close it.
    int Run(YStepSequencerEditor& editor, const std::function<void(YControl*)>& script)
    {
        // Installed before ShowModal, which returns only once the window is closed. The callback
        // is told about other windows too, hence the comparison with the editor.
        g.gui.backend->SetOnWindowShown([&](YControl* shown) {
            if (shown == &editor)
                script(shown);
        });
        const int result = editor.ShowModal(g.window.get());
        // The callback refers to this call's arguments, so it must not stay installed after the
        // return.
        g.gui.backend->SetOnWindowShown(nullptr);
        return result;
    }
    // Drags with the left button over the first four bars at the top of the graph area.
    void DragBars(YStepSequencerEditor& editor)
    {
        YGraphEditor* graph = editor.GetGraphEditor();
        const YRect r = graph->GetGraphRect();
        const YPoint o = graph->GetOrigin();
        const YBackendWindow native = g.gui.Native(&editor);
        const int w = r.right - r.left + 1;
        // Moves the fake clock just past the input block period, so that the events below count as
        // input.
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        g.gui.backend->InjectFocus(native);
        // The x is the middle of bar 0. In general bar i is hit at (2i + 1) * w / (2 * count):
        // with w = 160 and 8 bars that is 10, 30, 50 and 70. The graph rectangle is relative to
        // the graph's origin, so the origin is added.
        g.gui.backend->InjectMouseMove(native, o.x + r.left + w / (2 * count), o.y + r.top);
        g.gui.backend->InjectButton(native, YRawInput::Left, true, o.x + r.left + w / (2 * count),
                                    o.y + r.top);
        for (int i = 1; i < 4; ++i)
            g.gui.backend->InjectMouseMove(native, o.x + r.left + (2 * i + 1) * w / (2 * count),
                                           o.y + r.top);
        // Released at the middle of bar 3, where the last move ended, so no further bar is
        // touched.
        g.gui.backend->InjectButton(native, YRawInput::Left, false,
                                    o.x + r.left + 7 * w / (2 * count), o.y + r.top);
    }

    YEditorsGui g;
    int32_t count = 8;
    std::array<float, 32> values{};
    std::array<float, 32> original{};
};

TEST_F(StepSequencerTest, CancelRestoresTheTableExactlyOkKeepsIt)
{
    // Gives g.window some content, as it is the parent the editor is shown over.
    g.Host<YPanel>([](YControl* w) { return new YPanel(w, "host", false); }, 200, 100);
    for (const char* button : {"cancelbutton", "okbutton"}) {
        // Both are reset for each button, since an Ok run leaves 32 steps and edited bars behind.
        count = 8;
        values = original;
        YStepSequencerEditor editor("StepSequencerEditor", "Step sequencer", &count, values.data());
        YNotifyCounter notes;
        notes.Watch(&editor);
        int countWhileOpen = 0;
        std::array<float, 32> whileOpen{};
        const int result = Run(editor, [&](YControl* shown) {
            // The drag comes before the slider because its positions depend on count. At 32 steps
            // in 160 pixels a bar is 5 wide, and x = 30 would hit bar 6 instead of bar 1.
            DragBars(editor);
            g.gui.backend->SetOnWindowShown(nullptr);
            g.Pump();
            editor.GetCountSlider()->SetNormalized(1.0, false);
            g.Pump();
            // Taken before the button is pressed: this proves that the owner's data changes while
            // the window is open, and Cancel would undo it afterwards.
            countWhileOpen = count;
            whileOpen = values;
            g.gui.PressAfterInputBlock(shown, button);
        });
        EXPECT_EQ(countWhileOpen, 32) << button;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(whileOpen[size_t(i)], 1.0f) << button << " bar " << i;
        // The bar next to the dragged ones keeps its value.
        EXPECT_EQ(whileOpen[4], original[4]);
        EXPECT_GE(notes.count, 2) << button;  // the bars and the slider
        if (std::string(button) == "cancelbutton") {
            EXPECT_EQ(result, int(YModalValue::Cancel));
            EXPECT_EQ(count, 8);
            EXPECT_EQ(values, original);
        } else {
            EXPECT_EQ(result, int(YModalValue::Ok));
            EXPECT_EQ(count, 32);
            EXPECT_EQ(values, whileOpen);
        }
    }
}

TEST_F(StepSequencerTest, PartsAndTheSliderAgreeWithTheBars)
{
    count = 40;  // more than the table holds: held to 32 at once
    YStepSequencerEditor editor("StepSequencerEditor", "Step sequencer", &count, values.data());
    // The constructor itself writes the limited count back to the owner, before anything is shown.
    EXPECT_EQ(count, 32);
    // Comparing addresses shows that the bars work on the owner's data and not on a copy.
    EXPECT_EQ(editor.GetBars().count, &count);
    EXPECT_EQ(editor.GetBars().values, values.data());
    EXPECT_EQ(editor.GetBars().minimum, -1);
    EXPECT_EQ(editor.GetBars().maximum, 1);
    EXPECT_EQ(editor.GetBars().base, 0);
    EXPECT_EQ(YText(editor.GetGraphEditor()->GetName()), "graph");
    EXPECT_EQ(YText(editor.GetCountSlider()->GetName()), "Count");
    EXPECT_EQ(editor.GetGraphEditor()->GetOptions() &
                  (YGraphEditor::kZoomX | YGraphEditor::kZoomY), 0);
    EXPECT_EQ(YText(editor.GetPresets().GetId()), "StepSequence");
    std::vector<std::string> keys;
    // Collected into a list so that the check does not depend on the order of the buttons.
    for (YCaptionButton* b : editor.GetCaptionButtons())
        keys.push_back(YText(b->GetStateKey()));
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Random"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "presetbutton"), keys.end());
    // The slider writes the owner's count within 2 ... 32.
    editor.GetCountSlider()->SetNormalized(0.0, false);
    EXPECT_EQ(count, 2);
}

TEST_F(StepSequencerTest, LoadingPresets)
{
    count = 8;
    YStepSequencerEditor editor("StepSequencerEditor", "Step sequencer", &count, values.data());
    // The order matters: count is not reset between cases, so the preset without a Count has to
    // come first to find the 8 set above. After the second case it would keep 12.
    const struct {
        const char* markup;
        int count;
    } cases[] = {
        {"<preset Item0=\"0.5\" Item31=\"-0.75\"/>", 8},  // no "Count": kept
        {"<preset Count=\"12\" Item1=\"0.25\"/>", 12},
        {"<preset Count=\"1000\"/>", 32},
        {"<preset Count=\"-3\"/>", 2},
    };
    for (const auto& c : cases) {
        // Restored so that each case starts from nonzero steps, and a step the preset leaves out
        // has to be cleared by the load itself.
        values = original;
        auto preset = YTestParseXml(c.markup);
        EXPECT_TRUE(editor.LoadPreset(preset.get(), &editor)) << c.markup;
        EXPECT_EQ(count, c.count) << c.markup;
        // Every value not in the preset loads as 0.
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string name = "Item" + std::to_string(i);
            // The cached attribute is the one HasAttribute has just found, so it is read only when
            // that call succeeds. In the first case Item0 expects 0.5, Item31 -0.75 and the steps
            // between them 0.
            const float expected =
                preset->HasAttribute(name.c_str()) ? float(preset->GetCachedAttribute().ToDouble()) : 0.0f;
            EXPECT_FLOAT_EQ(values[i], expected) << c.markup << " " << name;
        }
    }
}

TEST_F(StepSequencerTest, SavingProposesANameAndWritesAllSteps)
{
    g.Host<YPanel>([](YControl* w) { return new YPanel(w, "host", false); }, 200, 100);
    count = 5;
    YStepSequencerEditor editor("StepSequencerEditor", "Step sequencer", &count, values.data());
    std::string proposed;
    // Set before SavePreset, which asks for the name in a dialog of its own. Other windows are
    // passed over by the cast.
    g.gui.backend->SetOnWindowShown([&](YControl* shown) {
        auto* prompt = dynamic_cast<YEditTextDialog*>(shown);
        if (!prompt)
            return;
        // Read before typing, because the typed characters replace the proposal: the saved name is
        // "Steps" alone.
        proposed = YText(prompt->GetEdit()->GetText());
        g.gui.backend->InjectCharacters(g.gui.Native(prompt), u"Steps");
        g.gui.PressAfterInputBlock(prompt, "Ok");
    });
    YXMLItem preset;
    preset.name = "preset";
    // The index counts from 0 and the proposed name from 1, so 3 proposes "Preset 4".
    ASSERT_TRUE(editor.SavePreset(&preset, 3, g.window.get(), false));
    g.gui.backend->SetOnWindowShown(nullptr);
    EXPECT_EQ(proposed, "Preset 4");
    EXPECT_EQ(YText(preset.GetAttribute("name", YString())), "Steps");
    EXPECT_EQ(YText(preset.GetAttribute("Count", YString())), "5");
    // All 32 steps are written although count is 5, so the steps beyond the count are not lost.
    for (size_t i = 0; i < 32; ++i) {
        const std::string name = "Item" + std::to_string(i);
        ASSERT_TRUE(preset.HasAttribute(name.c_str())) << name;
        // The value has been through text, so a small difference is allowed.
        EXPECT_NEAR(preset.GetCachedAttribute().ToDouble(), values[i], 1e-6);
    }

    // Cancelling the name saves nothing.
    g.gui.backend->SetOnWindowShown([&](YControl* shown) {
        if (auto* prompt = dynamic_cast<YEditTextDialog*>(shown)) {
            g.gui.PressAfterInputBlock(prompt, "Cancel");
        }
    });
    YXMLItem other;
    EXPECT_FALSE(editor.SavePreset(&other, 0, g.window.get(), false));
    g.gui.backend->SetOnWindowShown(nullptr);
    // A refused name must leave the item without the step data, not just return false.
    EXPECT_FALSE(other.HasAttribute("Count"));
}

} // namespace
