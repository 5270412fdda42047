#pragma once
// YSignalGeneratorEditor: the control that edits a signal generator. Three mode buttons stand on
// its left; the rest shows either the Normal panel (sliders for the shape position, envelope depth,
// step depth and smoothness, the waveform viewer, and buttons to the envelope, step sequencer and
// advanced windows) or the Harmonics panel (the harmonic count and bar graphs of the harmonics'
// levels and phases). A click on the viewer opens the signal type menu. The generator's presets
// sit in the caption bar, and the generator is kept in the window state under "value".
#include "editors/YBarGraph.h"
#include "editors/YSignalGenerator.h"
#include "graphics/YAlphaMask.h"
#include "ui/YControl.h"

#include <array>
#include <cstdint>
#include <memory>

class YBitmap;
class YButton;
class YContainer;
class YGraphEditor;
class YLayoutGrid;
class YMenu;
class YSignalGeneratorViewer;
class YTracker;
class YValue;

class YSignalGeneratorEditor : public YControl {
public:
    using HarmonicBars = YBarGraph<YBarGraphArrayWithCountBase<float, YSignalGenerator::kMaxHarmonics>>;

    // Values of the signal type menu's last two rows.
    static constexpr int32_t kPresetsValue = 100, kRandomizeValue = 101;
    static constexpr int kPreviewWidth = 54, kPreviewHeight = 25;

    // Edits the generator source resolves to (see YSignalGeneratorHolder); the viewer and the
    // preset buttons work on that same generator. wide lays the sliders out in two rows.
    YSignalGeneratorEditor(YControl* parent, const YString& name,
                           const YSignalGeneratorHolder& source, bool wide);
    ~YSignalGeneratorEditor() override;

    // The attributes, then "type": a shape name (case and accents ignored) that becomes the
    // shape position; an unknown name throws "Invalid caption type identifier to parse ({0}).".
    void LoadFromXml(YXMLItem& item) override;
    // Brings the sliders and the mode controls in line with the generator and recomputes it.
    void Refresh() override;
    void WriteHelp(YXMLItem& item) override;
    // The generator in the child "value".
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // Panels, mode buttons and the convert button follow the generator's mode.
    void UpdateModeControls();
    // The 16 shapes with their pictures, "Presets" and "Randomize", shown modeless at the mouse.
    void ShowSignalTypeMenu();
    // A value from the signal type menu: a shape, the preset window or the randomiser.
    void OnSignalTypeChosen(int32_t value);

    YSignalGenerator* GetGenerator() const noexcept { return m_holder.generator; }
    const YSignalGeneratorHolder& GetHolder() const noexcept { return m_holder; }
    YSignalGeneratorViewer* GetViewer() const noexcept { return m_viewer; }
    YContainer* GetNormalPanel() const noexcept { return m_normalPanel; }
    YContainer* GetHarmonicsPanel() const noexcept { return m_harmonicsPanel; }
    YButton* GetShapeButton() const noexcept { return m_shapeButton; }
    YButton* GetConvertButton() const noexcept { return m_convertButton; }
    YButton* GetHarmonicsButton() const noexcept { return m_harmonicsButton; }
    YTracker* GetShapeSlider() const noexcept { return m_shapeSlider; }
    YTracker* GetEnvelopeDepthSlider() const noexcept { return m_envelopeSlider; }
    YTracker* GetStepDepthSlider() const noexcept { return m_stepSlider; }
    YTracker* GetSmoothnessSlider() const noexcept { return m_smoothnessSlider; }
    YTracker* GetCountSlider() const noexcept { return m_countSlider; }
    YGraphEditor* GetLevelsEditor() const noexcept { return m_levelsEditor; }
    YGraphEditor* GetPhasesEditor() const noexcept { return m_phasesEditor; }
    HarmonicBars& GetLevels() noexcept { return m_levels; }
    HarmonicBars& GetPhases() noexcept { return m_phases; }
    const YAlphaMask& GetShapeIcon() const noexcept { return m_shapeIcon; }
    const YAlphaMask& GetHarmonicsIcon() const noexcept { return m_harmonicsIcon; }
    // Null until the menu first opens.
    YMenu* GetSignalTypeMenu() const noexcept { return m_menu; }
    YBitmap* GetPreview(int shape) const { return m_previews[size_t(shape)].get(); }

private:
    void AddShapeRow(YControl* container, YLayoutGrid* grid);
    void AddEnvelopeRow(YControl* container, YLayoutGrid* grid);
    void AddStepRow(YControl* container, YLayoutGrid* grid);
    void AddSmoothnessRow(YControl* container, YLayoutGrid* grid);
    YTracker* AddSlider(YControl* container, const char* name, const char* label, YValue* value);
    void BuildHarmonicsPanel();
    void DrawPreview(int shape);
    // Writes the four slider values into the generator.
    void TakeSliderValues();
    // The generator's shape position, depths and smoothness into the four slider values.
    void ShowGeneratorValues();

    static void OnParameterChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnGeneratorChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnModeButton(YEventTarget* target, const YOnClickParams* params);
    static void OnConvert(YEventTarget* target, const YOnClickParams* params);
    static void OnPresetChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnEditEnvelope(YEventTarget* target, const YOnClickParams* params);
    static void OnEditSteps(YEventTarget* target, const YOnClickParams* params);
    static void OnAdvanced(YEventTarget* target, const YOnClickParams* params);
    static void OnViewerClick(YEventTarget* target, const YOnClickParams* params);
    static void OnMenuClosed(YEventTarget* target, const YOnNotifyParams* params);
    // After a modal window over the generator: recompute and repaint; a window that put its
    // changes back (result other than 1) is heard by the hosts once more.
    void AfterModal(int result);

    YContainer* m_normalPanel = nullptr;
    YContainer* m_harmonicsPanel = nullptr;
    YButton* m_shapeButton = nullptr;
    YButton* m_harmonicsButton = nullptr;
    YAlphaMask m_shapeIcon;
    YAlphaMask m_harmonicsIcon;
    std::array<std::unique_ptr<YBitmap>, YSignalGenerator::kShapeCount> m_previews;
    YButton* m_convertButton = nullptr;
    YSignalGeneratorHolder m_holder;
    YTracker* m_shapeSlider = nullptr;
    YTracker* m_envelopeSlider = nullptr;
    YTracker* m_stepSlider = nullptr;
    YTracker* m_smoothnessSlider = nullptr;
    YTracker* m_countSlider = nullptr;
    YSignalGeneratorViewer* m_viewer = nullptr;
    // The variables the four slider values edit; written into the generator by the handlers.
    double m_shape = 5.0;
    double m_envelopeDepth = 0;
    double m_stepDepth = 0;
    double m_smoothness = 0;
    std::array<std::unique_ptr<YValue>, 4> m_values;
    HarmonicBars m_levels;
    HarmonicBars m_phases;
    YGraphEditor* m_levelsEditor = nullptr;
    YGraphEditor* m_phasesEditor = nullptr;
    YMenu* m_menu = nullptr;
    bool m_ownsMenu = true;
};

// The "signalgeneratoreditor" element of interface descriptions.
void YRegisterSignalGeneratorEditor(YControl::YXmlLoader& loader);
