/*
 * Builds and runs a control that edits one YSignalGenerator in two modes: a blended shape with its
 * depths, or the levels and phases of separate harmonics. The four main sliders work on copies
 * held in the editor; ShowGeneratorValues fills the copies from the generator and TakeSliderValues
 * writes them back, so code that changes those generator fields directly must bring the copies up
 * to date too. The count slider, the harmonic bars and the envelope and step windows point
 * straight into the generator instead. Slider and bar handlers let the new values reach the
 * generator, recompute its table, redraw and then notify listeners. Changes to many settings at
 * once, from a preset or a loaded state, go through Refresh.
 */
#include "editors/YSignalGeneratorEditor.h"

#include "controls/YButton.h"
#include "controls/YControlValue.h"
#include "controls/YScroller.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "editors/YEnvelopeEditor.h"
#include "editors/YGraphEditor.h"
#include "editors/YSignalGeneratorEditorAdvanced.h"
#include "editors/YSignalGeneratorIcons.h"
#include "editors/YSignalGeneratorViewer.h"
#include "editors/YStepSequencerEditor.h"
#include "graphics/YBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/values/YShapeNames.h"
#include "io/values/YValueUnits.h"
#include "io/xml/YXMLItem.h"
#include "lists/YMenu.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YXmlLoader.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexes into m_values, not positions on screen: the wide layout adds smoothness before the step
// sequencer.
enum ValueIndex { kShapeValue, kEnvelopeValue, kStepValue, kSmoothnessValue };

// Every icon is read with the same byte count, so an array passed here must hold at least
// kYSignalGeneratorIconBytes bytes.
void LoadIcon(YAlphaMask& mask, const uint8_t* bytes)
{
    YMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(bytes), kYSignalGeneratorIconBytes);  // only read
    mask.Load(stream);
}

YContentDataRef Label(const char* text)
{
    return YContentDataRef(YTranslate(text), kSingleLineText);
}

// Runs a handler's body; what it throws ends the handler.
template <class Body> void Handle(const char* name, Body&& body)
{
    // Steps finished before a throw stay done. If Recompute throws in OnParameterChanged, for
    // example, the generator already has the new fields but no notification goes out.
    YCatchAll(name, std::forward<Body>(body));
}

} // namespace

// ---------------------------------------------------------------- construction

YSignalGeneratorEditor::YSignalGeneratorEditor(YControl* parent, const YString& name,
                                               const YSignalGeneratorHolder& source, bool wide)
    : YControl(parent, name)
{
    // Must come first: the presets, slider bindings and harmonic bars below all use the generator
    // chosen here, and some keep pointers into it.
    m_holder.TakeFrom(source);
    SetFlag(YControlFlag::TabStop, false);
    SetControlType(YControlType::Control);
    YSignalGenerator* generator = m_holder.generator;

    LoadIcon(m_shapeIcon, kYSignalGeneratorShapeIcon);
    LoadIcon(m_harmonicsIcon, kYSignalGeneratorHarmonicsIcon);

    // A source holding its own generator (the interface loader's) lends a generator that is
    // gone once the editor is built: the editor's own one is shown and given the presets.
    YPresetManagerT<YSignalGenerator>& presets = generator->GetPresets();
    // A preset changes generator fields behind the sliders' backs, which is why the change event
    // leads to a handler that reads everything again.
    presets.AddRandomButton(this);
    presets.CreatePresetButtons(this, true, false);
    presets.GetChangeEvent().Connect(this, &OnPresetChanged);

    auto* modes = new YLayoutLeft(this);
    auto addModeButton = [&](const YContentDataRef& content, const char* help, bool switchable,
                             YButton::ClickFunction handler) {
        // The three buttons share one name, so OnModeButton tells them apart by pointer.
        auto* button = new YButton(this, "ModeNormal", content, this, handler);
        {
            auto guard = WriteLock();
            button->SetHelp(YTranslate(help));
        }
        // The shape and harmonics buttons stay pressed to show the current mode. Convert is a
        // single action and has no state to show.
        if (switchable)
            button->SetSwitchable(true);
        modes->AddControl(button);
        return button;
    };
    m_shapeButton = addModeButton(
        YContentDataRef(&m_shapeIcon, YStdColor::Text, 0),
        "<name>Shape button</name> lets you edit shape of the oscillator. This is especially "
        "advantageous for low-frequency oscillators.",
        true, &OnModeButton);
    m_convertButton = addModeButton(
        YContentDataRef(YStdIcon::Down, 0),
        "<name><img icon=down> button</name> converts current shape into harmonic-based "
        "representation. Note that since the number of harmonics is limited, the result will "
        "not perfectly resemble the original shape.",
        false, &OnConvert);
    m_convertButton->SetLayoutRatio(m_convertButton->GetLayoutRatio().x, 0);
    m_harmonicsButton = addModeButton(
        YContentDataRef(&m_harmonicsIcon, YStdColor::Text, 0),
        "<name>Harmonics button</name> lets you edit levels and phases of individual harmonics. "
        "This is especially advantageous for high-frequency oscillators, hence sound generators.",
        true, &OnModeButton);

    // Both panels are built whatever the mode is, and UpdateModeControls shows one of them.
    // Refresh relies on this, since it touches the sliders of both.
    auto* panels = new YLayoutSwitch(this);
    m_normalPanel = new YContainer(this, "ModeNormal");
    panels->AddControl(m_normalPanel);
    auto* trackers = new YContainer(m_normalPanel, "Trackers");
    (new YLayoutTop(m_normalPanel))->AddControl(trackers);
    auto* right = new YLayoutRight(trackers);
    // Label, slider and Edit button fill the 3 narrow columns. The 5 wide ones hold label and
    // slider (2 cells) followed by label, slider and button (3 cells).
    auto* grid = new YLayoutGrid(trackers, wide ? 5 : 3, 0);

    // Positions run from 0 to 15 in steps of 0.01. A whole number is a plain shape, and a fraction
    // mixes two neighbours.
    auto shape = std::make_unique<YValueStepDouble>(YValueBinding<double>::To(m_shape), 0.01, 0.0,
                                                    double(YSignalGenerator::kShapeCount - 1));
    shape->smallStep = 0.01;
    shape->bigStep = 0.1;
    shape->textHandler = &YFormatShapeMixCallback;
    m_shape = generator->shapePosition;
    // Set by hand because the line above writes the bound variable directly and not through the
    // value object.
    shape->changed = true;
    m_values[kShapeValue] = std::move(shape);
    // These three are fractions from 0 to 1, bound to the editor's copies. An index added to this
    // list needs its own branch below, or it would be bound to m_smoothness.
    for (int i : {kEnvelopeValue, kStepValue, kSmoothnessValue}) {
        double& variable = i == kEnvelopeValue ? m_envelopeDepth
                           : i == kStepValue   ? m_stepDepth
                                               : m_smoothness;
        m_values[size_t(i)] =
            std::make_unique<YValuePercents>(YValueBinding<double>::To(variable), 0.0, 1.0);
    }

    // The order of the calls decides the cells: wide gives shape and envelope in the first row,
    // smoothness and steps in the second, while narrow gives each its own row.
    if (wide) {
        AddShapeRow(trackers, nullptr);
        AddEnvelopeRow(trackers, grid);
        AddSmoothnessRow(trackers, nullptr);
        AddStepRow(trackers, grid);
    } else {
        AddShapeRow(trackers, grid);
        AddEnvelopeRow(trackers, grid);
        AddStepRow(trackers, grid);
        AddSmoothnessRow(trackers, grid);
    }
    auto* advanced = new YButton(trackers, "Advanced", Label("Advanced"), this, &OnAdvanced);
    right->AddControl(advanced);

    // This holder names the generator as another one, so the viewer shows the same live table.
    // Passing m_holder would give the viewer a generator of its own whenever the editor uses its
    // own.
    YSignalGeneratorHolder shown(generator);
    m_viewer = new YSignalGeneratorViewer(m_normalPanel, "Viewer", shown);
    {
        auto guard = WriteLock();
        m_normalPanel->SetOverlayControl(m_viewer);
    }
    // Left and right clicks both open the signal type menu.
    m_viewer->GetClickEvent(Click).Connect(this, &OnViewerClick);
    m_viewer->GetClickEvent(RightClick).Connect(this, &OnViewerClick);

    m_harmonicsPanel = new YContainer(this, "ModeHarmonics");
    panels->AddControl(m_harmonicsPanel);
    BuildHarmonicsPanel();
    // Runs last because it needs both panels and the three mode buttons.
    UpdateModeControls();
}

// The value stays owned by m_values. Moving any slider made here writes back all four copies, so
// each copy must match the generator before the user can move one.
YTracker* YSignalGeneratorEditor::AddSlider(YControl* container, const char* name,
                                            const char* label, YValue* value)
{
    auto* slider = new YTracker(container, name, value);
    container->AddLabel(Label(label), slider);
    slider->GetNotifyEvent().Connect(this, &OnParameterChanged);
    return slider;
}

// A null grid means the wide layout, where the slider keeps to a single cell.
void YSignalGeneratorEditor::AddShapeRow(YControl* container, YLayoutGrid* grid)
{
    m_shapeSlider = AddSlider(container, "Shape", "Main shape", m_values[kShapeValue].get());
    m_shapeSlider->SetTypedEntry(false);
    m_shapeSlider->SetDecoration(false);
    if (grid) {
        // Label plus a slider over two columns uses up the 3 narrow columns, so the next row
        // starts in the first column again.
        grid->SetColumnSpan(m_shapeSlider, 2, false);
        grid->SkipCells(1);
    }
}

// Unlike the shape and smoothness rows, this one needs a grid in both layouts, for the Edit
// button.
void YSignalGeneratorEditor::AddEnvelopeRow(YControl* container, YLayoutGrid* grid)
{
    // Filled before the slider is made, so that it starts from the generator's depth and not from
    // a stale copy.
    m_envelopeDepth = m_holder.generator->envelopeDepth;
    m_envelopeSlider =
        AddSlider(container, "EnvelopeDepth", "Custom shape", m_values[kEnvelopeValue].get());
    auto* edit = new YButton(container, "edit", Label("Edit"), this, &OnEditEnvelope);
    edit->SetLayoutRatio(0, edit->GetLayoutRatio().y);
    grid->AddControlNoSpace(edit);
}

void YSignalGeneratorEditor::AddStepRow(YControl* container, YLayoutGrid* grid)
{
    // As for the envelope, the copy must be right before the slider reads it.
    m_stepDepth = m_holder.generator->stepDepth;
    m_stepSlider = AddSlider(container, "StepDepth", "Step sequencer", m_values[kStepValue].get());
    auto* edit = new YButton(container, "edit", Label("Edit"), this, &OnEditSteps);
    edit->SetLayoutRatio(0, edit->GetLayoutRatio().y);
    grid->AddControlNoSpace(edit);
}

void YSignalGeneratorEditor::AddSmoothnessRow(YControl* container, YLayoutGrid* grid)
{
    m_smoothness = m_holder.generator->smoothness;
    // The line above bypassed the value object, so the change is flagged here.
    static_cast<YValuePercents*>(m_values[kSmoothnessValue].get())->changed = true;
    m_smoothnessSlider =
        AddSlider(container, "Smoothness", "Smoothness", m_values[kSmoothnessValue].get());
    if (grid) {
        grid->SetColumnSpan(m_smoothnessSlider, 2, false);
        grid->SkipCells(1);
    }
}

void YSignalGeneratorEditor::BuildHarmonicsPanel()
{
    YSignalGenerator* generator = m_holder.generator;
    // Bound to the generator itself, from 1 to 64, so harmonicCount already holds the new number
    // when OnGeneratorChanged runs.
    auto count = std::make_unique<YValueInt32>(YValueBinding<int>::To(generator->harmonicCount), 1,
                                               YSignalGenerator::kMaxHarmonics);
    count->bigStep = 16;
    // Here the slider takes over the value, unlike the four main sliders, whose values stay in
    // m_values.
    m_countSlider = new YTracker(m_harmonicsPanel, "Count", count.release(), true);
    m_harmonicsPanel->AddLabel(Label("Count"), m_countSlider);
    m_countSlider->GetNotifyEvent().Connect(this, &OnGeneratorChanged);

    auto* column = new YLayoutVertical(m_harmonicsPanel);
    // Both graphs point at the same harmonicCount and at the generator's own arrays, so nothing
    // has to be copied back after an edit.
    auto addGraph = [&](HarmonicBars& bars, float* values) {
        bars.values = values;
        bars.count = &generator->harmonicCount;
        bars.GetChangeEvent().Connect(this, &OnGeneratorChanged);
        auto* editor = new YGraphEditor(m_harmonicsPanel, "Magnitudes");
        editor->SetOption(YGraphEditor::kZoomX, false);
        editor->SetOption(YGraphEditor::kZoomY, false);
        editor->SetOption(YGraphEditor::kLabelsX, false);
        editor->SetControlType(YControlType::NoBackground);
        editor->AddGraph(&bars, true);
        column->AddControl(editor);
        return editor;
    };
    m_levelsEditor = addGraph(m_levels, generator->harmonicLevels);
    m_phasesEditor = addGraph(m_phases, generator->harmonicPhases);
}

YSignalGeneratorEditor::~YSignalGeneratorEditor()
{
    // The flag is false until a menu has been opened, so an editor whose menu was never shown
    // deletes nothing here.
    if (m_ownsMenu)
        delete m_menu;
    // With no menu set, OnMenuClosed returns at once.
    m_menu = nullptr;
    // The panels' controls read the bars, the slider values and the generator, which are
    // members and go before the children would.
    delete m_normalPanel;
    delete m_harmonicsPanel;
}

// ---------------------------------------------------------------- the virtual operations

void YSignalGeneratorEditor::LoadFromXml(YXMLItem& item)
{
    YControl::LoadFromXml(item);
    // Without a type attribute the generator keeps its shape, and no refresh is needed.
    if (!item.HasAttribute("type"))
        return;
    // Takes no name: it returns the attribute just looked up by HasAttribute, so keep other
    // lookups from coming between the two.
    const YString text = item.GetCachedAttribute();
    // Building the tables also writes the shape names, which the search on the next line needs.
    // Repeated calls do no further work.
    YSignalGenerator::BuildShapeTables();
    const int shape = YFindShapeName(text);
    // Thrown before anything is assigned, so an unknown name leaves the old shape in place.
    if (shape < 0)
        throw YException(
            YFormatter(YString("Invalid caption type identifier to parse ({0}).")).Arg(text).GetText());
    m_holder.generator->shapePosition = shape;
    // The slider and the table must show the shape, or the next slider move would undo it.
    Refresh();
}

// Updates the copies and flags them as changed; the sliders themselves follow when their Refresh
// is called. The cast needs every entry of m_values to be a YValueDouble.
void YSignalGeneratorEditor::ShowGeneratorValues()
{
    YSignalGenerator* generator = m_holder.generator;
    m_shape = generator->shapePosition;
    m_envelopeDepth = generator->envelopeDepth;
    m_stepDepth = generator->stepDepth;
    m_smoothness = generator->smoothness;
    for (auto& value : m_values)
        static_cast<YValueDouble*>(value.get())->changed = true;
}

void YSignalGeneratorEditor::TakeSliderValues()
{
    YSignalGenerator* generator = m_holder.generator;
    generator->shapePosition = m_shape;
    generator->envelopeDepth = m_envelopeDepth;
    generator->stepDepth = m_stepDepth;
    generator->smoothness = m_smoothness;
}

// Sends no notification. OnPresetChanged adds its own, while LoadFromXml and LoadState stay
// silent.
void YSignalGeneratorEditor::Refresh()
{
    Invalidate();
    // Must precede the slider refreshes, which would otherwise show the old copies. The count
    // slider has no copy and reads the generator directly.
    ShowGeneratorValues();
    for (YTracker* slider : {m_shapeSlider, m_envelopeSlider, m_stepSlider, m_smoothnessSlider,
                             m_countSlider})
        slider->Refresh();
    m_holder.generator->Recompute();
    Invalidate();
    UpdateModeControls();
}

void YSignalGeneratorEditor::WriteHelp(YXMLItem& item)
{
    // Held until the method returns, so it covers the base class's part too.
    auto guard = ReadLock();
    YControl::WriteHelp(item);
    item.SetAttribute("controlname", YTranslate("Signal-generator editor"));
    item.SetAttribute(
        "control",
        YTranslate(
            "Signal-generator is an incredible way to select a custom shape. It has several "
            "predefined signal shapes you can select directly by clicking on it and selecting "
            "requested shape in menu displayed afterwards. Or you can use the main shape tracker "
            "to select a combination of adjacent signals what provides you inexhaustible number "
            "of resulting shapes. Then you can use the custom shapes to combine selected signal "
            "with anything you can draw using envelopes. You can also combine the results with a "
            "fully featured step sequencer. Smoothing may diminish abrupt edges generate from the "
            "step sequencer for example. Finally you can use advanced features to perform more "
            "complicated transformations, add harmonics and much more."));
}

bool YSignalGeneratorEditor::SaveState(YXMLItem& item)
{
    YControl::SaveState(item);
    // LoadState looks for the same sub-item name, so the two must change together.
    m_holder.generator->Save(*item.GetOrCreateSubItem("value"));
    return true;
}

void YSignalGeneratorEditor::LoadState(YXMLItem& item)
{
    YControl::LoadState(item);
    // A missing sub-item is created empty, so Load always gets an item. What Load throws goes on
    // to the caller, as this method does not run inside Handle.
    m_holder.generator->Load(*item.GetOrCreateSubItem("value"));
    // Refresh recomputes; the sliders must show what was loaded, or their next move would
    // write the old values back.
    Refresh();
}

// ---------------------------------------------------------------- modes

void YSignalGeneratorEditor::UpdateModeControls()
{
    // Modes 0 and 1 each show one panel; any other value would hide both. Convert is enabled in
    // mode 0 alone, as mode 1 already works with harmonics.
    const int32_t mode = m_holder.generator->mode;
    m_normalPanel->SetVisible(mode == 0);
    m_harmonicsPanel->SetVisible(mode == 1);
    m_shapeButton->SetSwitched(mode == 0);
    m_harmonicsButton->SetSwitched(mode == 1);
    m_convertButton->SetEnabled(mode == 0);
}

// ---------------------------------------------------------------- handlers

void YSignalGeneratorEditor::OnParameterChanged(YEventTarget* target, const YOnNotifyParams*)
{
    // The envelope, step and advanced windows report here as well. Their events also write the
    // four slider copies back.
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnParameterChanged", [editor] {
        editor->TakeSliderValues();
        editor->m_holder.generator->Recompute();
        editor->Invalidate();
        editor->FireNotify();
    });
}

void YSignalGeneratorEditor::OnGeneratorChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    // No TakeSliderValues here: the count slider and the bars have already written to the
    // generator.
    Handle("YSignalGeneratorEditor::OnGeneratorChanged", [editor] {
        editor->m_holder.generator->Recompute();
        editor->Invalidate();
        editor->FireNotify();
    });
}

void YSignalGeneratorEditor::OnModeButton(YEventTarget* target, const YOnClickParams* params)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnModeButton", [editor, params] {
        const YControl* clicked = params->control;
        // A click from any control other than the two mode buttons gives -1 and is ignored.
        const int32_t mode = clicked == editor->m_shapeButton       ? 0
                             : clicked == editor->m_harmonicsButton ? 1
                                                                    : -1;
        if (mode < 0)
            return;
        // Set before Recompute, since the mode decides how the table is made. Switching converts
        // nothing: each mode returns with the settings it had.
        editor->m_holder.generator->mode = mode;
        editor->m_holder.generator->Recompute();
        editor->UpdateModeControls();
        editor->UpdateLayout();
        editor->FireNotify();
    });
}

void YSignalGeneratorEditor::OnConvert(YEventTarget* target, const YOnClickParams*)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnConvert", [editor] {
        // This call switches the generator to mode 1 itself, so the controls are updated
        // afterwards without setting the mode here.
        editor->m_holder.generator->ConvertToHarmonics();
        editor->m_countSlider->Refresh();
        editor->UpdateModeControls();
        editor->UpdateLayout();
        editor->FireNotify();
    });
}

void YSignalGeneratorEditor::OnPresetChanged(YEventTarget* target, const YOnNotifyParams*)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnPresetChanged", [editor] {
        // A preset may change every setting, the mode included.
        editor->Refresh();
        editor->UpdateLayout();
        editor->FireNotify();
    });
}

// The windows edit the generator's data in place, so the table is recomputed whatever the result.
// After Ok no further notification is sent from here.
void YSignalGeneratorEditor::AfterModal(int result)
{
    m_holder.generator->Recompute();
    Invalidate();
    if (result != int(YModalValue::Ok))
        FireNotify();
}

void YSignalGeneratorEditor::OnEditEnvelope(YEventTarget* target, const YOnClickParams*)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnEditEnvelope", [editor] {
        // The window works on the live envelope, and its events redraw the signal while it is
        // open. It can sit on the stack because ShowModal returns after it closes.
        YEnvelopeEditor window("signalenvelopeeditor", YTranslate("Edit signal shape"),
                               &editor->m_holder.generator->envelope);
        window.GetNotifyEvent().Connect(editor, &OnParameterChanged);
        editor->AfterModal(window.ShowModal(editor));
    });
}

void YSignalGeneratorEditor::OnEditSteps(YEventTarget* target, const YOnClickParams*)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnEditSteps", [editor] {
        YSignalGenerator* generator = editor->m_holder.generator;
        // The window gets pointers to the item count and the array, so edits land in the generator
        // directly.
        YStepSequencerEditor window("StepSequencerEditor", YTranslate("Step sequencer"),
                                    &generator->stepItemCount, generator->stepItems);
        window.GetNotifyEvent().Connect(editor, &OnParameterChanged);
        editor->AfterModal(window.ShowModal(editor));
    });
}

void YSignalGeneratorEditor::OnAdvanced(YEventTarget* target, const YOnClickParams*)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnAdvanced", [editor] {
        // Works on the same generator; its changes reach the table and the listeners through
        // OnParameterChanged while the window is open.
        YSignalGeneratorEditorAdvanced window(editor->m_holder.generator);
        window.GetNotifyEvent().Connect(editor, &OnParameterChanged);
        window.ShowModal(editor);
    });
}

void YSignalGeneratorEditor::OnViewerClick(YEventTarget* target, const YOnClickParams*)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::ShowSignalTypeMenu", [editor] { editor->ShowSignalTypeMenu(); });
}

void YSignalGeneratorEditor::OnMenuClosed(YEventTarget* target, const YOnNotifyParams* params)
{
    auto* editor = static_cast<YSignalGeneratorEditor*>(target);
    Handle("YSignalGeneratorEditor::OnSignalTypeChosen", [editor, params] {
        // Only the menu open now speaks for the editor.
        if (!editor->m_menu || (params && params->sender && params->sender != editor->m_menu))
            return;
        // The menu is read but not deleted here, inside its own event. It lives on until the next
        // opening or the editor's destruction.
        editor->OnSignalTypeChosen(editor->m_menu->GetChosenValue());
    });
}

// ---------------------------------------------------------------- the signal type menu

void YSignalGeneratorEditor::ShowSignalTypeMenu()
{
    // Created before the old menu is deleted, so the two cannot share an address. OnMenuClosed
    // depends on that when it compares the sender with m_menu.
    auto* menu = new YMenu(this, "SignalTypeMenu");
    if (m_ownsMenu)
        delete m_menu;
    // Set before the loop below, because DrawPreview takes its style from m_menu.
    m_menu = menu;
    m_ownsMenu = true;
    menu->SetColumnCount(2);

    for (int i = 0; i < YSignalGenerator::kShapeCount; ++i) {
        // Each preview is drawn at the first opening and kept for later ones. The items get plain
        // pointers, so m_previews must outlive the menu.
        if (!m_previews[size_t(i)])
            DrawPreview(i);
        menu->AddItem(new YMenuItem(YString(YShapeNames[i]), m_previews[size_t(i)].get(), i));
    }
    menu->AddSeparator();
    menu->AddSeparator();
    menu->AddItem(new YMenuItem(YTranslate("Presets"), YTranslate("Shows preset manager window."),
                                int(YStdIcon::Process), kPresetsValue));
    menu->AddItem(new YMenuItem(YTranslate("Randomize"),
                                YTranslate("Generates random settings using presets."),
                                int(YStdIcon::Process), kRandomizeValue));
    // Connected before the menu is shown, so its closing cannot be missed. ShowModeless does not
    // wait for the choice, hence a menu on the heap.
    menu->GetClosedEvent().Connect(this, &OnMenuClosed);
    menu->ShowModeless(this);
}

void YSignalGeneratorEditor::DrawPreview(int shape)
{
    auto bitmap = std::make_unique<YBitmap>(kPreviewWidth, kPreviewHeight, false);
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(m_menu, m_menu ? m_menu->GetStyle() : GetStyle());
    drawer.SetTarget(bitmap.get());
    const YColor c = drawer.GetStdColor(YStdColor::Shape);
    // Alpha 0 leaves the background transparent, so only the bars and the curve appear over the
    // menu.
    bitmap->Fill(YColor{c.B, c.G, c.R, 0});
    const YColor inverse{uint8_t(255 - c.B), uint8_t(255 - c.G), uint8_t(255 - c.R), c.A};
    const float* table = YSignalGenerator::GetShapeTable(shape);
    constexpr int kMiddle = kPreviewHeight / 2;
    YList<YPointD> points;
    for (int x = 0; x < kPreviewWidth; ++x) {
        // Takes one table entry per column without averaging: column 0 reads entry 0, the column
        // at half the width reads 4096, and since x stays below the width the index stays below
        // 8192.
        const double v = table[int(std::trunc(double(x) * YSignalGenerator::kLength / kPreviewWidth))];
        // Rows count downward. With kMiddle at 20, v = 0.5 gives m = 10 and a bar over rows 10 to
        // 20, while v = -0.5 gives m = -10 and rows 20 to 30; min and max keep the upper row
        // first.
        const int m = int(std::trunc(kMiddle * v));
        drawer.FillRectangle(x, std::min(kMiddle - m, kMiddle), x, std::max(kMiddle - m, kMiddle),
                             inverse, YColorOp::Overlay);
        // The curve keeps the fraction that the bars cut off, so it follows the shape more finely.
        points.Add(YPointD{double(x), kMiddle - kMiddle * v});
    }
    // Drawn after the bars and fully opaque, so the curve lies on top of them.
    drawer.PolyLineD(points, YColor{c.B, c.G, c.R, 255}, YColorOp::Overlay);
    // Stored once complete. If drawing throws, the slot stays empty and the next opening tries
    // again.
    m_previews[size_t(shape)] = std::move(bitmap);
}

void YSignalGeneratorEditor::OnSignalTypeChosen(int32_t value)
{
    // Drops values that match no menu item. The upper bound holds as long as kRandomizeValue is
    // the highest value used.
    if (value < 0 || value > kRandomizeValue)
        return;
    YSignalGenerator* generator = m_holder.generator;
    if (value == kPresetsValue) {
        // No refresh here or after Randomize: preset changes come back through OnPresetChanged.
        generator->GetPresets().ShowPresetWindow(this);
        return;
    }
    if (value == kRandomizeValue) {
        generator->GetPresets().Randomize();
        return;
    }
    // The value is a shape index, so choosing item 3 gives position 3.0, that shape unmixed. The
    // copy is set as well, or the next move of any main slider would restore the old shape. The
    // three depths stay as they are.
    m_shape = value;
    static_cast<YValueDouble*>(m_values[kShapeValue].get())->changed = true;
    m_shapeSlider->Refresh();
    generator->shapePosition = value;
    generator->Recompute();
    Invalidate();
    FireNotify();
}

// ---------------------------------------------------------------- the interface loader

void YRegisterSignalGeneratorEditor(YControl::YXmlLoader& loader)
{
    loader.Register(std::make_unique<YControl::YXmlLoader::Control<YSignalGeneratorEditor>>(
        "signalgeneratoreditor", [](YControl* parent) {
            // A default holder refers to its own generator, so the editor ends up with one of its
            // own and does not depend on this local. It gets an empty name and the narrow layout;
            // a type attribute is handled by LoadFromXml.
            YSignalGeneratorHolder source;
            return new YSignalGeneratorEditor(parent, YString(), source, false);
        }));
}
