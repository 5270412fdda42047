#pragma once
// YStepSequencerEditor: a modal window that edits an owner's step table (2 to 32 steps of 32
// float values) in place, as bars in a graph editor and a step-count slider, with presets of the
// kind "StepSequence". Cancel puts back the table the window found when it opened.
#include "editors/YBarGraph.h"
#include "presets/YPresetManager.h"
#include "ui/YWindow.h"

#include <array>
#include <cstdint>

class YButton;
class YContentDataRef;
class YGraphEditor;
class YTracker;
class YXMLItem;

class YStepSequencerEditor : public YWindow {
public:
    static constexpr int kSteps = 32;
    static constexpr int kMinimalCount = 2;

    // count and values are the owner's and must outlive the window; a count outside 2 to 32 is
    // brought into it at once.
    YStepSequencerEditor(const YString& name, const YString& caption, int32_t* count,
                         float* values);
    ~YStepSequencerEditor() override;

    // Preset target: asks for a name, then writes "Count" and "Item0" ... "Item31".
    bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace);
    // "Count" (held within 2 to 32) when present, then the 32 values, a missing one as 0.
    bool LoadPreset(YXMLItem* preset, YControl* control);
    bool DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control);

    // Repaints the graph and raises the window's notify event.
    void OnGraphChanged();

    YPresetManagerT<YStepSequencerEditor>& GetPresets() noexcept { return m_presets; }
    YGraphEditor* GetGraphEditor() const noexcept { return m_graph; }
    YTracker* GetCountSlider() const noexcept { return m_slider; }
    YButton* GetOkButton() const noexcept { return m_ok; }
    YButton* GetCancelButton() const noexcept { return m_cancel; }
    // The bars over the owner's table (range -1 to 1, base 0 unless the opener changes them).
    YBarGraph<YStepSequencerGraphBase>& GetBars() noexcept { return m_bars; }

private:
    static void OnSliderChanged(YEventTarget* target, const YOnNotifyParams* params);
    static void OnCancel(YEventTarget* target, const YOnClickParams* params);
    void Restore();

    // A member rather than a base: the window and the graph would both be a YObject.
    YBarGraph<YStepSequencerGraphBase> m_bars;
    YButton* m_ok = nullptr;
    YButton* m_cancel = nullptr;
    YPresetManagerT<YStepSequencerEditor> m_presets;
    std::array<float, kSteps> m_savedValues{};
    int32_t m_savedCount = 0;
    YGraphEditor* m_graph = nullptr;
    YTracker* m_slider = nullptr;
};
