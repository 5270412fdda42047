#pragma once
// "Advanced settings": the parts of a signal generator its editor does not show (custom sample,
// shape operations, added harmonics, transfer curves), bound straight to the generator's fields.
// Every change raises the window's notify event; there is no Cancel, every change stays.
#include "ui/YWindow.h"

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

    // The curve controls' active marks follow the generator's enable flags.
    void UpdateEnabledGraphs();

private:
    YSignalGenerator* m_generator;
    YEnvelopeEditorControl* m_transform = nullptr;
    YEnvelopeEditorControl* m_amplitudeTransform = nullptr;
    YControl* m_customSample = nullptr;
};
