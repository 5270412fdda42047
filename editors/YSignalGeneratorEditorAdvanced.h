#pragma once
// "Advanced settings": the parts of a signal generator its editor does not show (custom sample,
// shape operations, added harmonics, transfer curves), bound straight to the generator's fields.
// Every change raises the window's notify event; there is no Cancel, every change stays.
#include "core/YEvent.h"
#include "ui/YWindow.h"

#include <cstdint>

class YCaptionButton;
class YEnvelopeEditorControl;
class YSignalGenerator;

class YSignalGeneratorEditorAdvanced : public YWindow {
public:
    // generator is lent: it must outlive the window.
    explicit YSignalGeneratorEditorAdvanced(YSignalGenerator* generator);
    ~YSignalGeneratorEditorAdvanced() override;

    YSignalGenerator* GetGenerator() const noexcept { return m_generator; }
    YEnvelopeEditorControl* GetTransform() const noexcept { return m_transform; }
    YEnvelopeEditorControl* GetAmplitudeTransform() const noexcept { return m_amplitudeTransform; }
    YControl* GetCustomSamplePanel() const noexcept { return m_customSample; }
    // The caption buttons: "Load" of the custom sample panel, "Enabled" of each curve.
    YCaptionButton* GetLoadButton() const noexcept { return m_load; }
    YCaptionButton* GetTransformEnabled() const noexcept { return m_transformEnabled; }
    YCaptionButton* GetAmplitudeTransformEnabled() const noexcept
    {
        return m_amplitudeTransformEnabled;
    }

    // The curve controls' active marks follow the generator's enable flags.
    void UpdateEnabledGraphs();
    // Asks for an audio file and takes one cycle of it as the generator's custom sample; a file
    // that does not load is reported and the previous sample stays.
    void OnLoadSample();

private:
    static void OnEnabled(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params);
    static void OnLoad(YEventTarget* target, const YOnItemParams<YCaptionButton*>* params);

    YSignalGenerator* m_generator;
    YEnvelopeEditorControl* m_transform = nullptr;
    YEnvelopeEditorControl* m_amplitudeTransform = nullptr;
    YControl* m_customSample = nullptr;
    YCaptionButton* m_load = nullptr;
    YCaptionButton* m_transformEnabled = nullptr;
    YCaptionButton* m_amplitudeTransformEnabled = nullptr;
    // The switches' bytes: the generator keeps its flags as bool, which a button's byte must
    // not alias (saved states may hold any byte); copied into the flags on every switch.
    uint8_t m_transformSwitch = 0;
    uint8_t m_amplitudeTransformSwitch = 0;
};
