/*
 * Edits a step table that belongs to its opener: the bars and the slider work straight on the
 * owner's count and values, so changes are live while the window is open. Bar changes are
 * forwarded to the window's notify event, slider changes reach it through OnGraphChanged, and a
 * loaded preset raises it too. The constructor keeps a copy of the table, which Cancel copies back
 * before closing.
 */
#include "editors/YStepSequencerEditor.h"

#include "controls/YButton.h"
#include "controls/YControlValue.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "editors/YGraphEditor.h"
#include "io/values/YValueNumber.h"
#include "io/xml/YXMLArchive.h"
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YDialogButtonBar.h"
#include "presets/YPresetWindow.h"
#include "ui/YControlContent.h"

#include <algorithm>
#include <memory>

YStepSequencerEditor::YStepSequencerEditor(const YString& name, const YString& caption,
                                           int32_t* count, float* values)
    : YWindow(nullptr, name, caption, false)
{
    // The slider's value clamps the owner's count into 2 ... 32 as it binds it.
    auto countValue = std::make_unique<YValueInt32>(YValueBinding<int>::To(*count), kMinimalCount,
                                                    kSteps);
    SetFlag(YControlFlag::SaveSubControlState, false);
    SetCaptionType(YCaptionType::Normal);
    SetShowHelp(kCaptionHelp);

    // Read after the slider's value has clamped the count: an owner's 40 is saved as 32, and that
    // is what Cancel puts back.
    m_savedCount = *count;
    // Copies all 32 values whatever the count is, so values must point to at least kSteps floats.
    std::copy(values, values + kSteps, m_savedValues.begin());
    m_bars.values = values;
    m_bars.count = count;
    m_bars.minimum = -1;
    m_bars.maximum = 1;
    m_bars.base = 0;
    m_bars.GetChangeEvent().Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);

    // release gives the value object up to the slider; until then the unique_ptr frees it if a
    // step above throws.
    m_slider = new YTracker(this, "Count", countValue.release(), true);
    AddLabel(YContentDataRef(YTranslate("Number of steps"), kSingleLineText), m_slider);
    m_slider->GetNotifyEvent().Connect(this, &OnSliderChanged);

    m_graph = new YGraphEditor(this, "graph");
    m_graph->AddGraph(&m_bars, true);
    m_graph->SetMinimalClientSizeField({300, 200});
    m_graph->SetOption(YGraphEditor::kZoomX, false);
    m_graph->SetOption(YGraphEditor::kZoomY, false);
    SetOverlayControl(m_graph);

    YDialogButtonBar bar(this, true);
    m_ok = bar.first;
    m_cancel = bar.second;
    // The table goes back before the window closes.
    m_cancel->SetModalValue(YModalValue::None);
    // The button carries no modal value, so OnCancel has to close the window itself and pass
    // Cancel as the result.
    m_cancel->GetButtonClickEvent().Connect(this, &OnCancel);

    m_presets.SetId("StepSequence");
    m_presets.SetTarget(this);
    m_presets.SetOwnerControl(this);
    m_presets.AddRandomButton(this);
    m_presets.CreatePresetButtons(this, true, false);
}

YStepSequencerEditor::~YStepSequencerEditor()
{
    // The graph editor holds the bars, which go before the window's children do.
    delete m_graph;
}

void YStepSequencerEditor::OnSliderChanged(YEventTarget* target, const YOnNotifyParams*)
{
    // The cast holds because the handler is connected with this editor as its target.
    static_cast<YStepSequencerEditor*>(target)->OnGraphChanged();
}

void YStepSequencerEditor::OnCancel(YEventTarget* target, const YOnClickParams*)
{
    auto* editor = static_cast<YStepSequencerEditor*>(target);
    editor->Restore();
    editor->Close(int(YModalValue::Cancel));
}

void YStepSequencerEditor::Restore()
{
    std::copy(m_savedValues.begin(), m_savedValues.end(), m_bars.values);
    *m_bars.count = m_savedCount;
    // The copies above bypass both controls, so each has to be told to show the restored numbers.
    m_slider->Refresh();
    m_graph->Invalidate();
}

void YStepSequencerEditor::OnGraphChanged()
{
    m_graph->Invalidate();
    FireNotify();
}

bool YStepSequencerEditor::SavePreset(YXMLItem* preset, int presetCount, YControl* parent,
                                      bool replace)
{
    if (!preset || !YAskPresetName(preset, presetCount, parent, replace))
        return false;
    preset->SetAttribute("Count", YString::FromInt64(*m_bars.count));
    YXMLArchive archive;
    archive.storing = true;
    archive.item = preset;
    // All 32 values are stored, not just those within the count, so raising the count after
    // loading brings the further steps back.
    archive.SerializeFloats32(m_bars.values, "Item", 0);
    return true;
}

bool YStepSequencerEditor::LoadPreset(YXMLItem* preset, YControl*)
{
    if (!preset)
        return false;
    if (preset->HasAttribute("Count")) {
        // The table holds 32 values: a stored count outside 2 ... 32 is held to it.
        const int64_t stored = preset->GetCachedAttribute().ToInt64();
        *m_bars.count = int32_t(std::clamp<int64_t>(stored, kMinimalCount, kSteps));
    }
    YXMLArchive archive;
    archive.storing = false;
    archive.item = preset;
    archive.SerializeFloats32(m_bars.values, "Item", 0);
    // Raised once count and values are both in place, so listeners do not meet a new count with
    // old values.
    FireNotify();
    m_slider->Refresh();
    m_graph->Invalidate();
    return true;
}

bool YStepSequencerEditor::DrawPresetPreview(YXMLItem* preset, YContentDataRef& content,
                                             YControl* control)
{
    return YGetPresetContent(preset, content, control);
}
