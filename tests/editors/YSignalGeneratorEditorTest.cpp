// The signal generator editor, headless: its layout in both widths, the mode panels, every
// handler, the signal type menu, the description element, the window state, the envelope, step
// and advanced windows opened from it, and its help.
#include "controls/YButton.h"
#include "controls/YControlValue.h"
#include "controls/YScroller.h"
#include "core/YTranslationTable.h"
#include "editors/YEnvelopeEditor.h"
#include "editors/YGraphEditor.h"
#include "editors/YSignalGeneratorEditor.h"
#include "editors/YSignalGeneratorEditorAdvanced.h"
#include "editors/YSignalGeneratorIcons.h"
#include "editors/YSignalGeneratorViewer.h"
#include "editors/YStepSequencerEditor.h"
#include "io/values/YValueNumber.h"
#include "io/xml/YXMLItem.h"
#include "lists/YMenu.h"
#include "presets/YPresetWindow.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestXml.h"
#include "ui/YCaptionButton.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YLayoutGrid.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using OutputTable = std::vector<float>;

// Copies kLength + 1 samples, so the one just past kLength is compared too. Being a copy, the
// snapshot keeps its contents when the generator recomputes, which lets a test hold a table from
// before a change and compare it with the one after.
OutputTable Output(const YSignalGenerator& generator)
{
    return OutputTable(generator.output, generator.output + YSignalGenerator::kLength + 1);
}

// The cast is unchecked, so pass only sliders whose value is a YValueDouble. The count slider is
// not read this way; the state test compares its normalized position instead.
double SliderValue(YTracker* slider)
{
    return static_cast<YValueDouble*>(slider->GetValue())->GetValue();
}

// Every control of the tree named name, in creation order.
void FindAll(YControl* control, const std::string& name, std::vector<YControl*>& found)
{
    // The control is added before its children are visited, so a parent comes ahead of its
    // descendants and siblings keep their order. Tests index the result by position, for example
    // the first "edit" for the envelope and the second for the steps.
    if (YText(control->GetName()) == name)
        found.push_back(control);
    for (YControl* child : control->GetChildren())
        FindAll(child, name, found);
}

// Starts the recursive search above with an empty list; a name that does not occur gives an empty
// vector, so check the size before indexing.
std::vector<YControl*> FindAll(YControl* control, const std::string& name)
{
    std::vector<YControl*> found;
    FindAll(control, name, found);
    return found;
}

// An empty cell becomes "-", the same marker the expected grids use, so a missing control and a
// wrong one both show up as a plain string mismatch.
std::string CellName(YLayoutGrid* grid, int column, int row)
{
    YControl* c = grid->GetCell(column, row);
    return c ? YText(c->GetName()) : "-";
}

// A control that carries no content, or a null pointer, gives an empty string, so a wrong label
// fails the comparison instead of crashing the test.
std::string LabelText(YControl* label)
{
    auto* content = dynamic_cast<YControlContent*>(label);
    return content ? YText(content->GetContent().GetText()) : "";
}

// Holds one generator that both the editor and the tests work on. A test sets the generator's
// fields, calls Recompute if it needs the table to match them, then calls Make; after that it acts
// on the controls and reads the generator, the sliders and the notification count.
class SignalGeneratorEditorTest : public ::testing::Test {
protected:
    // May be called several times in a test; the editor pointer then refers to the newest one. Set
    // the generator up first when the test looks at how the controls start out.
    YSignalGeneratorEditor* Make(bool wide = false)
    {
        // The holder is a local of this lambda and ends with it, but it wraps the fixture's
        // generator, so the editor edits that very object and the tests can read its fields
        // directly.
        editor = g.Host<YSignalGeneratorEditor>([&](YControl* window) {
            YSignalGeneratorHolder source(&generator);
            return new YSignalGeneratorEditor(window, "SignalGenerator", source, wide);
        }, 700, 500);
        // Watching starts only after construction, so nothing raised while the editor is being
        // built enters the count.
        notes.Watch(editor);
        return editor;
    }
    // Layout 0 of the "Trackers" panel holds the "Advanced" button and layout 1 the grid. If
    // layout 1 is something else the cast gives null, which the caller has to check.
    YLayoutGrid* Grid()
    {
        YControl* trackers = YHeadlessFixture::Find(editor, "Trackers");
        return dynamic_cast<YLayoutGrid*>(trackers->GetLayouts()[1]);
    }
    // Pumps after the click, so that work the click leaves pending is done before the test checks
    // its results.
    void Click(YControl* control)
    {
        g.Click(YEditorsGui::Centre(control));
        g.Pump();
    }
    // Clicks the button, which opens a modal window; script runs once it is up and must close it.
    void RunModal(YControl* button, const std::function<void(YControl*)>& script)
    {
        // The script has to be in place before the click below, because that click is what brings
        // the window up.
        g.OnceShown(
            [&](YControl* shown) {
                // Passes over the fixture's own window and any menu, so the script is handed the
                // window that the button opened.
                return shown != g.window.get() && !dynamic_cast<YMenu*>(shown);
            },
            script);
        Click(button);
        // Clears the backend's callback, so that a window shown later does not run this script,
        // which captures locals of the test by reference.
        g.gui.backend->SetOnWindowShown(nullptr);
    }
    YMenu* OpenMenu(bool right = false)
    {
        // Moves the fake clock one millisecond past the input block, so that the click on the
        // viewer is not swallowed by it. No real time passes.
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        YHeadlessFixture::ClickMiddle(*g.gui.backend, g.Native(), editor->GetViewer(),
                                      right ? YRawInput::Right : YRawInput::Left);
        g.Pump();
        return editor->GetSignalTypeMenu();
    }
    // Takes a row, not an item's value: rows 18 and 19 carry the values 100 and 101. The row is
    // selected and activated directly, without the mouse.
    void Choose(YMenu* menu, int row)
    {
        menu->SetSelected(row, false);
        menu->ActivateSelectedItem();
        g.Pump();
    }

    // The window goes first: its editor works on the generator, whose events were raised
    // through the GUI singleton.
    void TearDown() override { g.window.reset(); }

    // Declared first and therefore destroyed last: members go in reverse order, so the GUI is
    // still there while the generator and the counter are destroyed. Keep it at the top.
    YEditorsGui g;
    YSignalGenerator generator;
    // Not owned here; the editor lives in the hosted window and the pointer is stale once that
    // window is reset.
    YSignalGeneratorEditor* editor = nullptr;
    // The count runs on through the whole test. Tests either expect the running total or remember
    // it before an action and check the difference.
    YNotifyCounter notes;
};

// ---------------------------------------------------------------- construction

TEST_F(SignalGeneratorEditorTest, NarrowAndWideGrids)
{
    // The outer vector holds rows and the inner one columns, while GetCell takes the column first.
    // The narrow grid is thus 3 columns by 4 rows and the wide one 5 by 2.
    struct Case {
        bool wide;
        std::vector<std::vector<std::string>> rows;  // cell names, "-" for none
    };
    const Case cases[] = {
        {false,
         {{"ShapeLabel", "Shape", "-"},
          {"EnvelopeDepthLabel", "EnvelopeDepth", "edit"},
          {"StepDepthLabel", "StepDepth", "edit"},
          {"SmoothnessLabel", "Smoothness", "-"}}},
        {true,
         {{"ShapeLabel", "Shape", "EnvelopeDepthLabel", "EnvelopeDepth", "edit"},
          {"SmoothnessLabel", "Smoothness", "StepDepthLabel", "StepDepth", "edit"}}},
    };
    // The same generator is used for both widths, so only the flag given to the constructor can
    // account for the different grids.
    for (const Case& c : cases) {
        Make(c.wide);
        YLayoutGrid* grid = Grid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetColumns(), int(c.rows[0].size()));
        // A fatal check, because the loops below would otherwise ask for cells in rows the grid
        // does not have.
        ASSERT_EQ(grid->GetRowCount(), int(c.rows.size())) << c.wide;
        for (size_t row = 0; row < c.rows.size(); ++row)
            for (size_t column = 0; column < c.rows[row].size(); ++column)
                EXPECT_EQ(CellName(grid, int(column), int(row)), c.rows[row][column])
                    << (c.wide ? "wide " : "narrow ") << row << "," << column;
        // In the narrow grid Shape and Smoothness have no "edit" button beside them, so they
        // spread over the third column, which is why that cell is "-". In the wide grid the next
        // label starts right after them and the span is 1.
        const int span = c.wide ? 1 : 2;
        EXPECT_EQ(YLayoutGrid::GetColumnSpan(editor->GetShapeSlider()), span);
        EXPECT_EQ(YLayoutGrid::GetColumnSpan(editor->GetSmoothnessSlider()), span);
        EXPECT_EQ(YLayoutGrid::GetColumnSpan(editor->GetEnvelopeDepthSlider()), 1);
        // The "Advanced" button stands right of the grid.
        YControl* trackers = YHeadlessFixture::Find(editor, "Trackers");
        EXPECT_EQ(trackers->GetLayouts()[0]->GetControls().GetCount(), 1);
        EXPECT_EQ(YText(trackers->GetLayouts()[0]->GetControls()[0]->GetName()), "Advanced");
    }
}

// Checks the editor as built from a default generator: which parts exist, under what names and
// texts, and that they point at the generator's own data. Several parts share a name, so they are
// told apart by creation order.
TEST_F(SignalGeneratorEditorTest, PartsNamesAndLabels)
{
    Make();
    EXPECT_FALSE(editor->GetFlag(YControlFlag::TabStop));
    EXPECT_EQ(editor->GetControlType(), YControlType::Control);
    EXPECT_EQ(editor->GetGenerator(), &generator);
    EXPECT_EQ(editor->GetViewer()->GetGenerator(), &generator);
    EXPECT_EQ(editor->GetNormalPanel()->GetOverlayControl(), editor->GetViewer());

    // The three buttons and the Normal panel share one name; so do the two graph editors.
    const std::vector<YControl*> normal = FindAll(editor, "ModeNormal");
    // Fatal, since the four entries are indexed next and the three buttons again further down for
    // their help texts.
    ASSERT_EQ(normal.size(), 4u);
    EXPECT_EQ(normal[0], editor->GetShapeButton());
    EXPECT_EQ(normal[1], editor->GetConvertButton());
    EXPECT_EQ(normal[2], editor->GetHarmonicsButton());
    EXPECT_EQ(normal[3], editor->GetNormalPanel());
    EXPECT_EQ(YText(editor->GetHarmonicsPanel()->GetName()), "ModeHarmonics");
    const std::vector<YControl*> graphs = FindAll(editor, "Magnitudes");
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(graphs[0], editor->GetLevelsEditor());
    EXPECT_EQ(graphs[1], editor->GetPhasesEditor());
    EXPECT_EQ(FindAll(editor, "edit").size(), 2u);
    for (YGraphEditor* graph : {editor->GetLevelsEditor(), editor->GetPhasesEditor()}) {
        // Masks out the three options and expects none of them: neither axis can be zoomed and the
        // x axis has no labels. Other options may be set without failing this.
        EXPECT_EQ(graph->GetOptions() &
                      (YGraphEditor::kZoomX | YGraphEditor::kZoomY | YGraphEditor::kLabelsX),
                  0);
        EXPECT_EQ(graph->GetControlType(), YControlType::NoBackground);
    }
    // Compares addresses, not contents: the bar graphs work on the generator's arrays themselves,
    // so a bar that is dragged changes the generator without a copy back.
    EXPECT_EQ(editor->GetLevels().values, generator.harmonicLevels);
    EXPECT_EQ(editor->GetPhases().values, generator.harmonicPhases);
    // The count is shared by address as well, so both graphs see a new harmonic count as soon as
    // the generator's field changes.
    EXPECT_EQ(editor->GetLevels().count, &generator.harmonicCount);
    EXPECT_EQ(editor->GetPhases().count, &generator.harmonicCount);

    struct {
        const char* label;
        const char* text;
    } labels[] = {{"ShapeLabel", "Main shape"},         {"EnvelopeDepthLabel", "Custom shape"},
                  {"StepDepthLabel", "Step sequencer"}, {"SmoothnessLabel", "Smoothness"},
                  {"CountLabel", "Count"}};
    for (const auto& l : labels)
        EXPECT_EQ(LabelText(YHeadlessFixture::Find(editor, l.label)), l.text) << l.label;
    EXPECT_EQ(LabelText(YHeadlessFixture::Find(editor, "Advanced")), "Advanced");

    // The shape slider shows the blend of two shapes and takes no typing.
    EXPECT_FALSE(editor->GetShapeSlider()->HasTypedEntry());
    EXPECT_FALSE(editor->GetShapeSlider()->HasDecoration());
    EXPECT_TRUE(editor->GetEnvelopeDepthSlider()->HasTypedEntry());
    // The default position is 5, whose shape name is "Sine"; exactly on a shape the slider shows
    // that one name and no blend.
    EXPECT_EQ(YText(editor->GetShapeSlider()->GetValue()->GetDisplayText()), "Sine");
    EXPECT_EQ(YText(editor->GetSmoothnessSlider()->GetValue()->GetDisplayText()), "0.00%");

    // Presets and the randomiser in the caption bar, working on the edited generator.
    std::vector<std::string> keys;
    for (YCaptionButton* b : editor->GetCaptionButtons())
        keys.push_back(YText(b->GetStateKey()));
    // The order counts as well as the set, since the keys are gathered in the order in which the
    // editor returns its caption buttons.
    EXPECT_EQ(keys, (std::vector<std::string>{"Random", "presetbutton", "presetprevious",
                                              "presetnext"}));
    // One handler on the presets of the edited generator. None would mean that a chosen preset
    // goes unnoticed, two that it is handled twice.
    EXPECT_EQ(generator.GetPresets().GetChangeEvent().GetHandlerCount(), 1);

    // Each mode button has its help; the buttons show the two masks.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(normal[size_t(i)]->GetHelp().IsEmpty()) << i;
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(editor, editor->GetStyle());
    // Compared by address: the button must show the editor's own mask object, not merely one that
    // looks alike.
    EXPECT_EQ(editor->GetShapeButton()->GetContent().GetIcon(drawer), &editor->GetShapeIcon());
    EXPECT_EQ(editor->GetHarmonicsButton()->GetContent().GetIcon(drawer),
              &editor->GetHarmonicsIcon());
}

TEST_F(SignalGeneratorEditorTest, ModeIconsAreTheCarriedMaskFiles)
{
    Make();
    EXPECT_EQ(sizeof(kYSignalGeneratorShapeIcon), 1064u);
    EXPECT_EQ(sizeof(kYSignalGeneratorHarmonicsIcon), 1064u);
    for (const YAlphaMask* mask : {&editor->GetShapeIcon(), &editor->GetHarmonicsIcon()}) {
        ASSERT_EQ(mask->GetWidth(), 24);
        ASSERT_EQ(mask->GetHeight(), 24);
        // Counts the fully covered pixels among 24 * 24 = 576. More than 40 rules out an empty
        // mask, and the clear corner pixel rules out a solid block.
        int covered = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                covered += mask->GetCoverage(x, y) == 255;
        EXPECT_GT(covered, 40);
        EXPECT_EQ(mask->GetCoverage(0, 0), 0);
    }
    // The pictures differ.
    int differ = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            differ += editor->GetShapeIcon().GetCoverage(x, y) !=
                      editor->GetHarmonicsIcon().GetCoverage(x, y);
    // Guards against both buttons being given the same picture: identical masks would give 0
    // differing pixels.
    EXPECT_GT(differ, 50);
}

TEST_F(SignalGeneratorEditorTest, ModeControlsFollowTheGeneratorsMode)
{
    // Mode 0 is Normal and mode 1 is Harmonics. The mode is set before Make, so this checks the
    // state the constructor sets up, not what a click on a mode button does.
    for (int mode : {0, 1}) {
        generator.mode = mode;
        generator.Recompute();
        Make();
        EXPECT_EQ(editor->GetNormalPanel()->GetFlag(YControlFlag::Visible), mode == 0) << mode;
        EXPECT_EQ(editor->GetHarmonicsPanel()->GetFlag(YControlFlag::Visible), mode == 1) << mode;
        EXPECT_EQ(editor->GetShapeButton()->IsSwitched(), mode == 0) << mode;
        EXPECT_EQ(editor->GetHarmonicsButton()->IsSwitched(), mode == 1) << mode;
        // Converting starts from the Normal shape, so the button is disabled once the generator is
        // in Harmonics mode.
        EXPECT_EQ(editor->GetConvertButton()->GetFlag(YControlFlag::Enabled), mode == 0) << mode;
        // The panels above are checked by their own Visible flag; the viewer and the levels graph
        // sit in them, so here the question is whether they are actually displayed.
        EXPECT_EQ(editor->GetViewer()->IsDisplayed(), mode == 0) << mode;
        EXPECT_EQ(editor->GetLevelsEditor()->IsDisplayed(), mode == 1) << mode;
    }
}

// ---------------------------------------------------------------- handlers

TEST_F(SignalGeneratorEditorTest, EachSliderWritesItsFieldRecomputesAndNotifiesOnce)
{
    // Fixes the starting depth, so that moving the slider to 0.75 is a real change whatever the
    // generator's default is.
    generator.stepDepth = 0;
    Make();
    struct Case {
        const char* name;
        // A pointer to the editor's getter, so the table can name a slider and the loop can fetch
        // it from the current editor.
        YTracker* (YSignalGeneratorEditor::*slider)() const;
        double position;
        // Reads the field when called, not when the table is built, so it returns the value after
        // the slider has moved.
        std::function<double()> field;
        double expected;
    };
    // Positions are normalized. The shape slider runs from 0 to 15 over the 16 shapes, so 0.8
    // gives 0.8 * 15 = 12; the other three run from 0 to 1 and the field equals the position.
    const Case cases[] = {
        {"Shape", &YSignalGeneratorEditor::GetShapeSlider, 0.8,
         [&] { return generator.shapePosition; }, 12.0},
        {"EnvelopeDepth", &YSignalGeneratorEditor::GetEnvelopeDepthSlider, 0.5,
         [&] { return generator.envelopeDepth; }, 0.5},
        {"StepDepth", &YSignalGeneratorEditor::GetStepDepthSlider, 0.75,
         [&] { return generator.stepDepth; }, 0.75},
        {"Smoothness", &YSignalGeneratorEditor::GetSmoothnessSlider, 0.25,
         [&] { return generator.smoothness; }, 0.25},
    };
    // The cases build on each other, as each slider stays where it was put. That is why the table
    // and the count are taken afresh at the start of each round.
    for (const Case& c : cases) {
        const OutputTable before = Output(generator);
        const int notified = notes.count;
        (editor->*c.slider)()->SetNormalized(c.position, false);
        g.Pump();
        EXPECT_NEAR(c.field(), c.expected, 1e-9) << c.name;
        EXPECT_NE(Output(generator), before) << c.name;
        // Exactly one notification for a move: a second one would mean that the change is handled
        // twice.
        EXPECT_EQ(notes.count - notified, 1) << c.name;
    }

    // A drag on the slider itself, as the user makes it.
    YTracker* shape = editor->GetShapeSlider();
    const YPoint origin = shape->GetOrigin();
    const YSize size = shape->GetSize();
    const int notified = notes.count;
    YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
    // Presses 2 pixels inside the left edge and drags to a quarter of the width. The slider stood
    // at 12 from the first case, and a quarter of 15 is about 3.75, so the position must end up
    // below 12.
    g.Button({origin.x + 2, origin.y + size.height / 2}, true);
    g.MouseMove({origin.x + size.width / 4, origin.y + size.height / 2});
    g.Button({origin.x + size.width / 4, origin.y + size.height / 2}, false);
    EXPECT_LT(generator.shapePosition, 12.0);
    // The field and the slider must agree exactly; the value itself depends on the pixel layout
    // and is not fixed here.
    EXPECT_DOUBLE_EQ(generator.shapePosition, SliderValue(shape));
    // At least one, because the press and the move may each notify.
    EXPECT_GE(notes.count - notified, 1);
}

// Walks through the three mode buttons in turn: Convert fills the harmonic tables and switches the
// mode, while Shape and Harmonics only switch it. One notification is expected for each click.
TEST_F(SignalGeneratorEditorTest, ConvertTurnsASineIntoItsFirstHarmonic)
{
    Make();
    // The expected harmonics hold only for a pure sine, so the default shape is checked first and
    // the test stops if it is another one.
    ASSERT_EQ(generator.shapePosition, 5.0);  // "Sine"
    Click(editor->GetConvertButton());
    EXPECT_EQ(generator.mode, 1);
    EXPECT_TRUE(editor->GetHarmonicsPanel()->IsDisplayed());
    EXPECT_FALSE(editor->GetNormalPanel()->IsDisplayed());
    EXPECT_TRUE(editor->GetHarmonicsButton()->IsSwitched());
    EXPECT_FALSE(editor->GetShapeButton()->IsSwitched());
    EXPECT_FALSE(editor->GetConvertButton()->GetFlag(YControlFlag::Enabled));
    // A sine is its own first harmonic, so level 0 comes out near 1 and the other levels in use
    // near 0. The tolerance of 1e-3 leaves room for rounding in the analysis of a sampled table.
    EXPECT_NEAR(generator.harmonicLevels[0], 1.0, 1e-3);
    for (int i = 1; i < generator.harmonicCount; ++i)
        EXPECT_NEAR(generator.harmonicLevels[i], 0.0, 1e-3) << i;
    EXPECT_EQ(notes.count, 1);

    // The Shape button goes back to Normal mode and leaves the harmonic tables alone.
    const std::vector<float> levels(generator.harmonicLevels, generator.harmonicLevels + 64);
    // All 64 entries are kept, not just the harmonicCount in use, so a change to the unused tail
    // would be noticed as well.
    const std::vector<float> phases(generator.harmonicPhases, generator.harmonicPhases + 64);
    Click(editor->GetShapeButton());
    EXPECT_EQ(generator.mode, 0);
    EXPECT_TRUE(editor->GetNormalPanel()->IsDisplayed());
    EXPECT_TRUE(editor->GetShapeButton()->IsSwitched());
    EXPECT_FALSE(editor->GetHarmonicsButton()->IsSwitched());
    EXPECT_TRUE(editor->GetConvertButton()->GetFlag(YControlFlag::Enabled));
    EXPECT_EQ(std::vector<float>(generator.harmonicLevels, generator.harmonicLevels + 64), levels);
    EXPECT_EQ(std::vector<float>(generator.harmonicPhases, generator.harmonicPhases + 64), phases);
    EXPECT_EQ(notes.count, 2);

    // And the Harmonics button back again, without converting anew.
    generator.harmonicLevels[3] = 0.5f;
    Click(editor->GetHarmonicsButton());
    EXPECT_EQ(generator.mode, 1);
    // The level of 0.5 was written by hand. Another conversion of the sine would have brought it
    // back to about 0, so its survival shows that the button only switched the mode.
    EXPECT_EQ(generator.harmonicLevels[3], 0.5f);
    EXPECT_TRUE(editor->GetHarmonicsPanel()->IsDisplayed());
    EXPECT_EQ(notes.count, 3);
}

TEST_F(SignalGeneratorEditorTest, HarmonicCountAndBothBarGraphsRecompute)
{
    generator.mode = 1;
    generator.harmonicCount = 16;
    // Fills all 64 levels with 1, 1/2, 1/3 and so on. None of them is zero, so cutting the count
    // from 16 to 1, or raising it to 64, takes audible harmonics away or adds them.
    for (int i = 0; i < 64; ++i)
        generator.harmonicLevels[i] = 1.0f / float(i + 1);
    generator.Recompute();
    Make();

    OutputTable before = Output(generator);
    // The two ends of the slider give the range of the count: 0.0 is 1 harmonic, never none, and
    // 1.0 is 64, the full length of the tables.
    editor->GetCountSlider()->SetNormalized(0.0, false);
    g.Pump();
    EXPECT_EQ(generator.harmonicCount, 1);
    EXPECT_NE(Output(generator), before);
    EXPECT_EQ(notes.count, 1);

    editor->GetCountSlider()->SetNormalized(1.0, false);
    g.Pump();
    EXPECT_EQ(generator.harmonicCount, 64);
    EXPECT_EQ(notes.count, 2);

    // A press at the top of the first bar of each graph sets it to the maximum.
    for (YGraphEditor* graph : {editor->GetLevelsEditor(), editor->GetPhasesEditor()}) {
        // Picks the array behind the graph under test, so that the same press can be checked for
        // levels and for phases.
        const float* values = graph == editor->GetLevelsEditor() ? generator.harmonicLevels
                                                                  : generator.harmonicPhases;
        before = Output(generator);
        const int notified = notes.count;
        // The graph rectangle is relative to the control, so the control's origin is added to get
        // the point in the window. One pixel inward from the left and top edges lies in the first
        // bar, near its maximum.
        const YRect r = graph->GetGraphRect();
        const YPoint o = graph->GetOrigin();
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        g.Button({o.x + r.left + 1, o.y + r.top + 1}, true);
        g.Button({o.x + r.left + 1, o.y + r.top + 1}, false);
        // The press lands a pixel below the top edge, so the value need not be exactly 1; 0.05
        // covers the height of that pixel.
        EXPECT_NEAR(values[0], 1.0, 0.05);
        EXPECT_NE(Output(generator), before);
        EXPECT_GE(notes.count - notified, 1);
    }
}

// ---------------------------------------------------------------- the signal type menu

TEST_F(SignalGeneratorEditorTest, SignalTypeMenuListsTheShapesPresetsAndRandomize)
{
    Make();
    YMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(YText(menu->GetName()), "SignalTypeMenu");
    EXPECT_TRUE(menu->IsWindowVisible());
    EXPECT_EQ(menu->GetOwner(), g.window.get());
    // 16 shapes, two disabled rows without text, then the two commands: 16 + 2 + 2 = 20.
    ASSERT_EQ(menu->GetItemCount(), 20);
    YSignalGenerator::BuildShapeTables();
    for (int i = 0; i < 16; ++i) {
        YMenuItem* item = menu->GetItem(i);
        // For a shape the item's value is its index, the same number that becomes the shape
        // position when it is chosen.
        EXPECT_EQ(item->GetValue(), i);
        EXPECT_TRUE(item->IsEnabled());
        YBitmap* preview = editor->GetPreview(i);
        ASSERT_NE(preview, nullptr) << i;
        EXPECT_EQ(preview->GetWidth(), 54);
        EXPECT_EQ(preview->GetHeight(), 25);
    }
    for (int i : {16, 17}) {
        EXPECT_FALSE(menu->GetItem(i)->IsEnabled()) << i;
        EXPECT_EQ(YText(menu->GetItem(i)->GetContentRef().GetText()), "");
    }
    // The command values lie well clear of the shape indices 0 to 15, so a command cannot be taken
    // for a shape. Row 18 opens the presets and row 19 runs the randomiser.
    EXPECT_EQ(menu->GetItem(18)->GetValue(), 100);
    EXPECT_EQ(menu->GetItem(19)->GetValue(), 101);

    // A preview: transparent background, the curve opaque, the area to the middle row filled.
    const YBitmap& sine = *editor->GetPreview(5);
    int opaque = 0, clear = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 54; ++x) {
            const YColor p = sine.GetColor(x, y);
            opaque += p.A == 255;
            clear += p.A == 0;
        }
    // At least as many opaque pixels as the picture has columns, as a curve across the full width
    // needs. More than 54 * 25 / 3 = 450 must be fully transparent, so the background is not
    // painted.
    EXPECT_GE(opaque, 54);
    EXPECT_GT(clear, 54 * 25 / 3);
    // The sine's crest lies a quarter of the way in: its column is filled from the top to the
    // middle, and the far rows of that column stay clear.
    EXPECT_EQ(sine.GetColor(13, 24).A, 0);
    EXPECT_NE(sine.GetColor(13, 6).A, 0);

    // "Mess" sets 15.
    Choose(menu, 15);
    EXPECT_EQ(generator.shapePosition, 15);
    // The slider has to follow the menu, or it would go on showing the old shape while the
    // generator plays the new one.
    EXPECT_EQ(SliderValue(editor->GetShapeSlider()), 15);
    EXPECT_EQ(notes.count, 1);
    EXPECT_FALSE(menu->IsWindowVisible());

    // A second opening (right button this time) builds a new menu over the same pictures.
    std::vector<YBitmap*> previews;
    // Remembers the addresses, so that the second opening can be shown to reuse the bitmaps and
    // not draw them again.
    for (int i = 0; i < 16; ++i)
        previews.push_back(editor->GetPreview(i));
    YMenu* second = OpenMenu(true);
    ASSERT_NE(second, nullptr);
    // The first menu no longer exists at this point, so from here on the old pointer may only be
    // compared as an address and not followed.
    EXPECT_NE(second, menu);
    const auto& windows = g.gui.windows->GetWindowList();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), static_cast<YControl*>(menu)), 0)
        << "the first menu is deleted";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(editor->GetPreview(i), previews[size_t(i)]) << i;
    Choose(second, 5);  // "Sine"
    EXPECT_EQ(generator.shapePosition, 5);
    EXPECT_EQ(notes.count, 2);

    // Cancelled: nothing changes.
    YMenu* third = OpenMenu();
    third->Cancel();
    g.Pump();
    EXPECT_EQ(generator.shapePosition, 5);
    EXPECT_EQ(notes.count, 2);
}

TEST_F(SignalGeneratorEditorTest, MenuOpensThePresetWindowAndRunsTheRandomiser)
{
    // Both presets hold the same values, so the randomiser gives position 9 and smoothness 0.5
    // whichever it picks, and the test needs no fixed seed. The file is written before the editor
    // is built.
    YWriteUserPresets("YSignalGeneratorpresets.xml",
                      "<YSignalGeneratorpresets>"
                      "<preset name=\"a\" Mode=\"Normal\" value=\"9\" Smoothness=\"0.5\"/>"
                      "<preset name=\"b\" Mode=\"Normal\" value=\"9\" Smoothness=\"0.5\"/>"
                      "</YSignalGeneratorpresets>");
    Make();
    Choose(OpenMenu(), 18);
    EXPECT_NE(generator.GetPresets().GetPresetWindow(), nullptr);
    // Opening the preset window applies nothing by itself: no notification, and the shape is still
    // the default 5.
    EXPECT_EQ(notes.count, 0);
    EXPECT_EQ(generator.shapePosition, 5);

    Choose(OpenMenu(), 19);
    EXPECT_EQ(generator.shapePosition, 9);
    EXPECT_EQ(generator.smoothness, 0.5);
    // The sliders follow the preset, so that the next move keeps it.
    EXPECT_EQ(SliderValue(editor->GetShapeSlider()), 9);
    EXPECT_EQ(SliderValue(editor->GetSmoothnessSlider()), 0.5);
    EXPECT_EQ(notes.count, 1);
    // Moves a slider the preset did not mention. Had the others kept their old positions, a
    // handler that writes them back would undo the 9 and the 0.5 checked next.
    editor->GetEnvelopeDepthSlider()->SetNormalized(0.5, false);
    g.Pump();
    EXPECT_EQ(generator.shapePosition, 9);
    EXPECT_EQ(generator.smoothness, 0.5);
}

// ---------------------------------------------------------------- description and state

TEST_F(SignalGeneratorEditorTest, TypeAttributeNamesTheShape)
{
    // Hosts a bare panel and not an editor, because here the editor is created from its XML
    // element by the registered creator.
    g.Host<YPanel>([](YControl* w) { return new YPanel(w, "host", false); }, 700, 500);
    auto* creator = YControl::YXmlLoader::Get().FindCreator(YString("signalgeneratoreditor"));
    ASSERT_NE(creator, nullptr);
    YControl* host = YHeadlessFixture::Find(g.window.get(), "host");
    // The names match without regard to case and may contain a space. The position is the index of
    // the shape, so "sine square" gives 4. "Exponencial" is the spelling the parser knows;
    // correcting it here would make the case fail.
    struct {
        const char* type;
        double position;
    } cases[] = {{"sine", 5}, {"SINE", 5}, {"Mess", 15}, {"sine square", 4}, {"Exponencial", 0}};
    for (const auto& c : cases) {
        auto element = YTestParseXml(std::string("<signalgeneratoreditor type=\"") + c.type +
                                     "\"/>");
        // The editors pile up in the same host, so the one just created stands at the index that
        // was the count before.
        const int before = host->GetChildren().GetCount();
        creator->Create(host, *element, false);
        ASSERT_EQ(host->GetChildren().GetCount(), before + 1);
        auto* made = dynamic_cast<YSignalGeneratorEditor*>(host->GetChildren()[before]);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetGenerator()->shapePosition, c.position) << c.type;
        EXPECT_EQ(SliderValue(made->GetShapeSlider()), c.position) << c.type;
    }
    auto bad = YTestParseXml("<signalgeneratoreditor type=\"Squiggle\"/>");
    // An unknown name throws and does not fall back to a default shape; the message repeats the
    // text as it was written in the attribute.
    EXPECT_YEXCEPTION(creator->Create(host, *bad, false),
                      "Invalid caption type identifier to parse (Squiggle).", 0);
}

// The editor made from XML has a generator of its own, and the type attribute takes effect on it.
// The viewer, the table, the preset handler and the caption buttons must all refer to that
// generator.
TEST_F(SignalGeneratorEditorTest, LoadedEditorsViewerAndPresetsUseTheEditedGenerator)
{
    // The presets differ in their position, 3 and 12, and neither is the 15 of "mess", so the
    // final value tells which one was applied.
    YWriteUserPresets("YSignalGeneratorpresets.xml",
                      "<YSignalGeneratorpresets>"
                      "<preset name=\"a\" Mode=\"Normal\" value=\"3\"/>"
                      "<preset name=\"b\" Mode=\"Normal\" value=\"12\"/>"
                      "</YSignalGeneratorpresets>");
    g.Host<YPanel>([](YControl* w) { return new YPanel(w, "host", false); }, 700, 500);
    YControl* host = YHeadlessFixture::Find(g.window.get(), "host");
    auto element = YTestParseXml("<signalgeneratoreditor type=\"mess\"/>");
    YControl::YXmlLoader::Get().FindCreator(*element)->Create(host, *element, false);
    auto* made = dynamic_cast<YSignalGeneratorEditor*>(host->GetChildren()[0]);
    ASSERT_NE(made, nullptr);
    YSignalGenerator* edited = made->GetGenerator();
    // No generator is passed in here, so the holder owns the one it has, unlike in Make, where the
    // fixture owns it.
    EXPECT_TRUE(made->GetHolder().IsOwn());
    EXPECT_EQ(made->GetViewer()->GetGenerator(), edited);
    EXPECT_EQ(edited->GetPresets().GetChangeEvent().GetHandlerCount(), 1);
    // The table shows the named shape at once.
    for (int i : {100, 3000, 7000})
        EXPECT_NEAR(Output(*edited)[size_t(i)], YSignalGenerator::GetShapeTable(15)[i], 1e-3) << i;

    // The caption buttons step through presets of the edited generator.
    YNotifyCounter heard;
    heard.Watch(made);
    for (YCaptionButton* button : made->GetCaptionButtons())
        if (YText(button->GetStateKey()) == "presetnext") {
            // Raises the button's event by hand with the editor and the button filled in, so no
            // caption bar has to be laid out and clicked.
            YOnItemParams<YCaptionButton*> params;
            params.control = made;
            params.item = button;
            button->GetItemEvent().Call(params);
        }
    g.Pump();
    EXPECT_EQ(edited->shapePosition, 12);
    EXPECT_EQ(SliderValue(made->GetShapeSlider()), 12);
    EXPECT_EQ(heard.count, 1);
}

// Saves in each mode and loads into a second editor over another generator. Harmonics state is
// checked first, then Normal state, since the second half of the fields is only expected after a
// save in Normal mode.
TEST_F(SignalGeneratorEditorTest, StateRoundTripThroughValue)
{
    generator.mode = 1;
    generator.shapePosition = 7.25;
    generator.envelopeDepth = 0.3;
    generator.stepDepth = 0.6;
    generator.smoothness = 0.2;
    generator.stepItemCount = 12;
    generator.stepItems[3] = -0.5f;
    generator.envelope.points[1]->y = 0.25;
    generator.harmonicCount = 20;
    generator.harmonicLevels[2] = 0.75f;
    generator.harmonicPhases[4] = 0.125f;
    // The fields were written directly, so the table has to be brought up to date before it can
    // serve as the reference for the loaded generator.
    generator.Recompute();
    Make();
    YXMLItem state;
    state.name = "SignalGenerator";
    EXPECT_TRUE(editor->SaveState(state));
    YXMLItem* value = state.FindSubItem("value");
    ASSERT_NE(value, nullptr);

    // Into an editor of another generator, built apart from the first.
    YSignalGenerator other;
    YSignalGeneratorHolder source(&other);
    // Built wide while the first editor is narrow, so the saved state is shown not to depend on
    // the layout.
    auto* second = new YSignalGeneratorEditor(g.window.get(), "Second", source, true);
    second->LoadState(state);
    EXPECT_EQ(other.mode, 1);
    EXPECT_EQ(other.harmonicCount, 20);
    EXPECT_EQ(other.harmonicLevels[2], 0.75f);
    EXPECT_EQ(other.harmonicPhases[4], 0.125f);
    // Exact equality: if the state lost precision in a field that matters in this mode, the two
    // tables would differ.
    EXPECT_EQ(Output(other), Output(generator));
    EXPECT_TRUE(second->GetHarmonicsPanel()->GetFlag(YControlFlag::Visible));
    EXPECT_EQ(second->GetCountSlider()->GetValue()->GetNormalized(),
              editor->GetCountSlider()->GetValue()->GetNormalized());

    // Normal mode carries the rest.
    generator.mode = 0;
    generator.Recompute();
    // Saves into the item that already holds the Harmonics state. The load that follows must give
    // Normal mode, so the newer values have to win over the earlier ones.
    EXPECT_TRUE(editor->SaveState(state));
    second->LoadState(state);
    EXPECT_EQ(other.mode, 0);
    EXPECT_NEAR(other.shapePosition, 7.25, 1e-9);
    EXPECT_NEAR(other.envelopeDepth, 0.3, 1e-9);
    EXPECT_NEAR(other.stepDepth, 0.6, 1e-9);
    EXPECT_NEAR(other.smoothness, 0.2, 1e-9);
    EXPECT_EQ(other.stepItemCount, 12);
    EXPECT_EQ(other.stepItems[3], -0.5f);
    EXPECT_NEAR(other.envelope.points[1]->y, 0.25, 1e-9);
    EXPECT_EQ(Output(other), Output(generator));
    // The sliders show what was loaded, so that moving one keeps the others.
    EXPECT_NEAR(SliderValue(second->GetShapeSlider()), 7.25, 1e-9);
    EXPECT_NEAR(SliderValue(second->GetStepDepthSlider()), 0.6, 1e-9);
    // Moves one slider to 0.5 and checks that the shape and the step depth stay at their loaded
    // values, as they would not if the sliders still showed the defaults.
    second->GetSmoothnessSlider()->SetNormalized(0.5, false);
    g.Pump();
    EXPECT_NEAR(other.shapePosition, 7.25, 1e-9);
    EXPECT_NEAR(other.stepDepth, 0.6, 1e-9);
    EXPECT_NEAR(other.smoothness, 0.5, 1e-9);
    // The second editor works on a generator that is a local of this test, while the window is
    // reset only in TearDown. It is deleted here so that it does not outlive that generator.
    delete second;
}

// ---------------------------------------------------------------- the windows it opens

TEST_F(SignalGeneratorEditorTest, EnvelopeWindowIsHeardLiveOkKeepsCancelRestores)
{
    // Gives the envelope full depth, so that a new point has a clear effect on the output table.
    generator.envelopeDepth = 1.0;
    generator.Recompute();
    Make();
    const OutputTable original = Output(generator);
    const int points = generator.envelope.points.GetCount();
    // The first "edit" button belongs to the envelope row and the second to the step row, in the
    // order in which they were created.
    YControl* edit = FindAll(editor, "edit")[0];
    // Cancel comes first on purpose: it must leave the generator as it was, so the round with OK
    // starts from the same table and point count. In the other order the comparisons with the
    // original would fail.
    for (const char* button : {"cancelbutton", "okbutton"}) {
        std::string name;
        std::u16string title;
        OutputTable whileOpen;
        int heardWhileOpen = 0;
        const int notified = notes.count;
        RunModal(edit, [&](YControl* shown) {
            name = YText(shown->GetName());
            title = g.gui.backend->GetTitle(g.gui.Native(shown));
            auto* window = dynamic_cast<YEnvelopeEditor*>(shown);
            ASSERT_NE(window, nullptr);
            // A double click on the empty graph adds a point.
            YGraphEditor* graph = window->GetGraphEditor();
            const YPoint o = graph->GetOrigin();
            // Converts graph coordinates to pixels: 0.6 across and 0.9 up, rounded by adding 0.5
            // before the cut to int, then moved by the graph's origin.
            const YPoint at{o.x + int(window->GetGraph().ToScreenX(0.6) + 0.5),
                            o.y + int(window->GetGraph().ToScreenY(0.9) + 0.5)};
            const YBackendWindow native = g.gui.Native(shown);
            // Two presses and releases at the same point, with no advance of the fake clock
            // between them, make a double click.
            for (int i = 0; i < 2; ++i) {
                g.gui.backend->InjectMouseMove(native, at.x, at.y);
                g.gui.backend->InjectButton(native, YRawInput::Left, true, at.x, at.y);
                g.gui.backend->InjectButton(native, YRawInput::Left, false, at.x, at.y);
            }
            g.Pump();
            // Taken while the window is still open, to show that edits reach the output at once
            // and do not wait for OK.
            whileOpen = Output(generator);
            heardWhileOpen = notes.count - notified;
            // The script must end by closing the window, as RunModal requires; the button pressed
            // is the one this round tests.
            g.gui.PressAfterInputBlock(shown, button);
        });
        g.Pump();
        EXPECT_EQ(name, "signalenvelopeeditor");
        EXPECT_EQ(title, u"Edit signal shape");
        EXPECT_NE(whileOpen, original) << button;
        EXPECT_GE(heardWhileOpen, 1) << button;
        if (std::string(button) == "cancelbutton") {
            EXPECT_EQ(generator.envelope.points.GetCount(), points);
            // The restored envelope is computed again and heard.
            EXPECT_EQ(Output(generator), original);
            // Cancelling adds exactly one notification, the one for the restored envelope, to
            // those heard during editing.
            EXPECT_EQ(notes.count - notified, heardWhileOpen + 1);
        } else {
            EXPECT_EQ(generator.envelope.points.GetCount(), points + 1);
            // OK keeps the table that was already heard while the window was open.
            EXPECT_EQ(Output(generator), whileOpen);
        }
    }
}

// The same course as for the envelope, but the edit is a change of the step count, made through
// the window's slider.
TEST_F(SignalGeneratorEditorTest, StepWindowIsHeardLiveOkKeepsCancelRestores)
{
    generator.stepDepth = 1.0;
    generator.Recompute();
    Make();
    const OutputTable original = Output(generator);
    // The second "edit" button in creation order is the one in the step row.
    YControl* edit = FindAll(editor, "edit")[1];
    for (const char* button : {"cancelbutton", "okbutton"}) {
        std::string name;
        std::u16string title;
        OutputTable whileOpen;
        int heardWhileOpen = 0;
        const int notified = notes.count;
        RunModal(edit, [&](YControl* shown) {
            name = YText(shown->GetName());
            title = g.gui.backend->GetTitle(g.gui.Native(shown));
            auto* window = dynamic_cast<YStepSequencerEditor*>(shown);
            ASSERT_NE(window, nullptr);
            // The low end of the count slider is 2 steps, so the count goes from the default 8 to
            // 2. Cancel must bring back 8 and OK must keep 2.
            window->GetCountSlider()->SetNormalized(0.0, false);
            g.Pump();
            whileOpen = Output(generator);
            heardWhileOpen = notes.count - notified;
            g.gui.PressAfterInputBlock(shown, button);
        });
        g.Pump();
        EXPECT_EQ(name, "StepSequencerEditor");
        EXPECT_EQ(title, u"Step sequencer");
        EXPECT_NE(whileOpen, original) << button;
        EXPECT_GE(heardWhileOpen, 1) << button;
        if (std::string(button) == "cancelbutton") {
            EXPECT_EQ(generator.stepItemCount, 8);
            EXPECT_EQ(Output(generator), original);
            EXPECT_EQ(notes.count - notified, heardWhileOpen + 1);
        } else {
            EXPECT_EQ(generator.stepItemCount, 2);
            EXPECT_EQ(Output(generator), whileOpen);
        }
    }
}

TEST_F(SignalGeneratorEditorTest, AdvancedWindowsNotifyRecomputesAndNotifies)
{
    Make();
    const OutputTable original = Output(generator);
    std::string name;
    OutputTable afterNotify;
    int heard = 0;
    RunModal(YHeadlessFixture::Find(editor, "Advanced"), [&](YControl* shown) {
        name = YText(shown->GetName());
        ASSERT_NE(dynamic_cast<YSignalGeneratorEditorAdvanced*>(shown), nullptr);
        EXPECT_EQ(static_cast<YSignalGeneratorEditorAdvanced*>(shown)->GetGenerator(), &generator);
        // The window's controls write the generator's fields and then notify.
        generator.operations.Skew = 0.5;
        // Stands in for a control of the window: the field has been written but the test calls no
        // Recompute, so a changed table shows that the editor recomputed on hearing the
        // notification.
        shown->FireNotify();
        g.Pump();
        afterNotify = Output(generator);
        // Read before the window is closed, so a notification raised by the closing would not be
        // counted.
        heard = notes.count;
        // Closed through the native window and not by a button; without this the modal run would
        // not end.
        g.gui.backend->InjectClose(g.gui.Native(shown));
    });
    EXPECT_EQ(name, "AdvancedShapeEditor");
    EXPECT_NE(afterNotify, original);
    EXPECT_EQ(heard, 1);
}

// ---------------------------------------------------------------- help

TEST_F(SignalGeneratorEditorTest, HelpNamesTheControlAndDescribesIt)
{
    Make();
    // Translates only the control's name. The long description has no entry and is expected in its
    // original English below.
    auto table = std::make_unique<YTranslationTable>();
    table->Add("Signal-generator editor", "", "Signalgenerator");
    YInstallTranslationTable(std::move(table));
    YXMLItem item;
    editor->WriteHelp(item);
    // The table is installed globally, so it is removed as soon as the help is written and cannot
    // affect what runs afterwards.
    YRemoveTranslationTable();
    EXPECT_EQ(YText(item.GetAttribute("controlname", "")), "Signalgenerator");
    const std::string control = YText(item.GetAttribute("control", ""));
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this sentence.
    EXPECT_EQ(control.rfind("Signal-generator is an incredible way to select a custom shape.", 0),
              0u);
    EXPECT_NE(control.find("add harmonics and much more."), std::string::npos);
    // No help text has been set on the editor yet, so the attribute is left out altogether and not
    // written empty. It appears once SetHelp has been called, as checked below.
    EXPECT_FALSE(item.HasAttribute("info"));
    EXPECT_EQ(item.GetChildCount(), 0);

    editor->SetHelp("Own help");
    YXMLItem withInfo;
    editor->WriteHelp(withInfo);
    EXPECT_EQ(YText(withInfo.GetAttribute("info", "")), "Own help");
}

} // namespace
