/*
 * Builds a window of sliders and curve editors that work directly on one borrowed generator, so an
 * edit changes the generator itself and there is nothing to apply on closing. The sliders and
 * curve controls pass their notifications on to the window's own event, which lets a host listen
 * in one place. The two curve switches take a detour: each button flips a byte in the window, and
 * a shared handler copies both bytes into the generator's flags, refreshes the marks and notifies.
 * Loading a sample is the one action here that also recomputes the generator; the other edits just
 * notify.
 */
#include "editors/YSignalGeneratorEditorAdvanced.h"

#include "controls/YControlValue.h"
#include "controls/YScroller.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "drawer/YTextFlags.h"
#include "editors/YEnvelopeEditor.h"
#include "editors/YSignalGenerator.h"
#include "editors/audio/YAudioSamples.h"
#include "io/files/YFileFilter.h"
#include "io/values/YValue.h"
#include "io/values/YValueUnits.h"
#include "lists/dialogs/YDialogButtonBar.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "ui/YCaptionButton.h"
#include "ui/YControlContent.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"

#include <memory>
#include <tuple>
#include <utility>

namespace {

// A slider over a generator field: moving it writes the field at once.
template <class Value>
YTracker* AddSlider(YControl* parent, const YString& name, double& field, double minimum,
                    double maximum)
{
    // The binding refers to the caller's field and holds no copy, so the generator must live as
    // long as the slider.
    auto value = std::make_unique<Value>(YValueBinding<double>::To(field), minimum, maximum);
    value->defaultValue = 0;
    return new YTracker(parent, name, value.release(), true);
}

// The caption and help are passed in as untranslated English and translated here, while the name
// is used as it stands. Each call makes a new top layout in the container for its panel.
YPanel* AddPanel(YControl* container, const char* name, const char* caption, const char* help)
{
    auto* panel = new YPanel(container, name, true);
    panel->SetCaption(YTranslate(caption), YCaptionType::Normal);
    panel->SetHelp(YTranslate(help));
    (new YLayoutTop(container))->AddControl(panel);
    return panel;
}

} // namespace

YSignalGeneratorEditorAdvanced::YSignalGeneratorEditorAdvanced(YSignalGenerator* generator)
    : YWindow(nullptr, "AdvancedShapeEditor", YTranslate("Advanced settings"), false),
      m_generator(generator)
{
    // This has to come before the reference to the operations below, which would dereference the
    // null pointer.
    if (!generator)
        throw YException("The advanced settings need a signal generator.");
    YSignalGenerator::Operations& o = generator->operations;
    SetCaptionType(YCaptionType::Small);
    // Only the minimum width is replaced; the height is read back and kept.
    SetMinimalClientSizeField({300, GetMinimalClientSizeField().height});
    SetFlag(YControlFlag::SaveSubControlState, false);
    YDialogButtonBar bar(this, false);

    // Chains a child's notify event to the window's. A control added without this call still edits
    // the generator, but no listener of the window hears about it.
    auto forward = [this](YControl* control) {
        control->GetNotifyEvent().Connect(&GetNotifyEvent(), &YEvent<YOnNotifyParams>::Forward);
    };

    auto* container = new YContainer(this, "Container");
    container->SetVisible(true);
    (new YLayoutTop(this))->AddControl(container);

    m_customSample = AddPanel(container, "CustomSample", "Custom sample",
                              "<name>Custom sample panel</name> contains paramters of the custom "
                              "sample you can load and mix with the other sources.");
    // Shows the state on opening; OnLoadSample sets the mark again after a successful load.
    m_customSample->SetFlag(YControlFlag::ActiveMark, generator->hasCustomSample);
    YTracker* depth =
        AddSlider<YValuePercents>(m_customSample, "Depth", generator->customDepth, 0, 1);
    m_customSample->AddLabel(YContentDataRef(YTranslate("Depth"), kSingleLineText), depth);
    forward(depth);
    // The button is not chained with forward, because OnLoadSample raises the notification itself,
    // and only once a sample has been taken.
    m_load = new YCaptionButton;
    m_load->SetStateKey("Load");
    m_load->SetContent(YContentDataRef(YTranslate("Load sample"), kSingleLineText));
    m_load->GetItemEvent().Connect(this, &OnLoad);
    m_customSample->AddCaptionButton(m_load);

    YPanel* shape = AddPanel(container, "Shape", "Shape",
                             "<name>Shape panel</name> contains paramters modifying shape of the "
                             "signal.");
    // The field member is a reference, so the sliders bind to the generator's own values. The
    // const on the table does not extend to what the references point to.
    const struct {
        const char* name;
        const char* label;
        double& field;
    } shapeSliders[] = {
        {"Skew", "Skew", o.Skew}, {"FullSkew", "Full skew", o.FullSkew}, {"Halve", "Halve", o.Halve}};
    for (const auto& s : shapeSliders) {
        YTracker* slider = AddSlider<YValuePercents>(shape, s.name, s.field, -1, 1);
        shape->AddLabel(YContentDataRef(YTranslate(s.label), kSingleLineText), slider);
        forward(slider);
    }

    YPanel* harmonics = AddPanel(container, "Harmonics", "Harmonics",
                                 "<name>Harmonics panel</name> lets you add separate harmonics of "
                                 "the original signal.");
    auto* grid = new YLayoutGrid(harmonics, 3, 0);
    // n is the harmonic's number as shown to the user and starts at 2, while the arrays start at
    // 0, hence n - 2. Harmonic 2 uses element 0, and the last one, kOperationHarmonics + 1, uses
    // element kOperationHarmonics - 1.
    for (int n = 2; n <= YSignalGenerator::kOperationHarmonics + 1; ++n) {
        const YString number = YString::FromInt(n);
        YTracker* level =
            AddSlider<YValuePercents>(harmonics, number, o.Harmonic[n - 2], -1, 1);
        harmonics->AddLabel(YContentDataRef(number, kSingleLineText), level);
        forward(level);
        // AddLabel filled the first two cells of the row; the phase takes the third.
        YTracker* phase = AddSlider<YValueDegreesFrom01>(harmonics, number + YString("phase"),
                                                         o.HarmonicPhase[n - 2], 0, 1);
        grid->AddControlNoSpace(phase);
        forward(phase);
    }

    auto* curves = new YLayoutHorizontal(this);
    // Makes one curve editor with its switch and returns both, in the order in which the std::tie
    // calls below unpack them.
    auto addCurve = [&](const char* name, YEnvelopeData* data, const char* caption,
                        const char* help, uint8_t* state) {
        auto* control = new YEnvelopeEditorControl(this, name, data);
        control->SetCaption(YTranslate(caption), YCaptionType::Small);
        control->SetHelp(YTranslate(help));
        curves->AddControl(control);
        forward(control);
        auto* enabled = new YCaptionButton;
        enabled->SetStateKey("Enabled");
        enabled->SetContent(YContentDataRef(YStdIcon::Enable, 0));
        enabled->SetFlag(YCaptionButton::Switchable, true);
        enabled->BindState(state);
        enabled->GetItemEvent().Connect(this, &OnEnabled);
        control->AddCaptionButton(enabled);
        return std::pair{control, enabled};
    };
    // Both bytes must be filled before any switch is used, since OnEnabled copies the two
    // together. If both flags were on and the bytes stayed 0, switching one curve would also clear
    // the flag of the other.
    m_transformSwitch = o.TransformEnable ? 1 : 0;
    m_amplitudeTransformSwitch = o.AmplitudeTransformEnable ? 1 : 0;
    std::tie(m_transform, m_transformEnabled) = addCurve(
        "Transform", &o.Transform, "Shape transformation",
        "<name>Shape transformation graph</name> lets you perform arbitrary modification on the "
        "graph shape. Y axis represents position in the source signal attached to position in "
        "the target signal.",
        &m_transformSwitch);
    std::tie(m_amplitudeTransform, m_amplitudeTransformEnabled) = addCurve(
        "AmplitudeTransform", &o.AmplitudeTransform, "Amplitude transformation",
        "<name>Amplitude transformation graph</name> lets you perform arbitrary modification on "
        "the graph amplitude. X axis represents original values, Y axis defines resulting values.",
        &m_amplitudeTransformSwitch);

    // Comes last because it dereferences both curve controls.
    UpdateEnabledGraphs();
}

YSignalGeneratorEditorAdvanced::~YSignalGeneratorEditorAdvanced()
{
    // The switches' bytes are members: unbind them before the children go.
    for (YCaptionButton* button : {m_transformEnabled, m_amplitudeTransformEnabled})
        if (button)
            button->BindState(nullptr);
}

void YSignalGeneratorEditorAdvanced::UpdateEnabledGraphs()
{
    // The marks are read from the generator's flags and not from the switch bytes, so OnEnabled
    // has to copy the bytes first.
    const YSignalGenerator::Operations& o = m_generator->operations;
    m_transform->SetFlag(YControlFlag::ActiveMark, o.TransformEnable);
    m_transform->UpdateLayout();
    m_amplitudeTransform->SetFlag(YControlFlag::ActiveMark, o.AmplitudeTransformEnable);
    m_amplitudeTransform->UpdateLayout();
}

// Serves both switches without asking which one was pressed; copying the byte that did not change
// has no effect.
void YSignalGeneratorEditorAdvanced::OnEnabled(YEventTarget* target,
                                               const YOnItemParams<YCaptionButton*>* params)
{
    auto* window = static_cast<YSignalGeneratorEditorAdvanced*>(target);
    YSignalGenerator::Operations& o = window->m_generator->operations;
    o.TransformEnable = window->m_transformSwitch != 0;
    o.AmplitudeTransformEnable = window->m_amplitudeTransformSwitch != 0;
    window->UpdateEnabledGraphs();
    // Item parameters are a different type from notify parameters, so the event cannot simply be
    // chained and a new one is filled in. Listeners get the window as sender, not the button, and
    // the original processor if there was one.
    YOnNotifyParams forwarded;
    forwarded.processor = params ? params->processor : nullptr;
    forwarded.sender = window;
    YEvent<YOnNotifyParams>::Forward(&window->GetNotifyEvent(), &forwarded);
}

void YSignalGeneratorEditorAdvanced::OnLoad(YEventTarget* target,
                                            const YOnItemParams<YCaptionButton*>*)
{
    static_cast<YSignalGeneratorEditorAdvanced*>(target)->OnLoadSample();
}

void YSignalGeneratorEditorAdvanced::OnLoadSample()
{
    try {
        YFileFilterList filters;
        filters.Add(new YFileFilter(YTranslate("Audio files"), YString("wav;mp3;flac")));
        YFileDialog dialog(YString("AudioFileAnalysis"), YTranslate("Load custom sample"),
                           &filters, YFileDialog::Load, nullptr);
        // Any result other than Ok leaves the generator as it was and notifies nobody.
        if (dialog.ShowModal(this) != int(YModalValue::Ok))
            return;
        // The file is read into a local object first, so a YException from loading skips the steps
        // below: the old sample, the active mark and the listeners are left alone.
        YAudioSamples samples;
        samples.LoadFile(dialog.GetPath());
        m_generator->SetCustomSample(samples);
        // Recomputed before FireNotify, so that listeners find the signal already up to date.
        m_generator->Recompute();
        m_customSample->SetFlag(YControlFlag::ActiveMark, true);
        UpdateLayout();
        FireNotify();
    } catch (const YException& e) {
        YShowError(YContentDataRef(e.message, kSingleLineText), this, YString());
    }
}
