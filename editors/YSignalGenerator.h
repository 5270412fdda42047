#pragma once
// YSignalGenerator: one cycle of a periodic signal as a table of 8192 floats (plus a wrap sample),
// computed from a blend of 16 built-in shapes, a drawn envelope, a step sequence, a custom sample
// and a chain of shape operations, or by additive synthesis of up to 64 harmonics. Callers write
// the parameter fields and then call Recompute; readers of the table hold GetLock().
#include "core/YLock.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "editors/YCircularSmoother.h"
#include "editors/YEnvelopeData.h"
#include "editors/YRealFFT.h"
#include "presets/YPresetManager.h"

#include <cstdint>

class YAudioSamples;
class YContentDataRef;
class YControl;
class YXMLItem;

class YSignalGenerator : public YObject {
public:
    static constexpr int kLength = 8192;
    static constexpr int kMask = kLength - 1;
    static constexpr int kShapeCount = 16;
    static constexpr int kMaxStepItems = 32;
    static constexpr int kMaxHarmonics = 64;
    static constexpr int kOperationHarmonics = 7;  // copies n = 2 .. 8

    struct Operations {
        Operations();
        Operations(const Operations&) = delete;
        Operations& operator=(const Operations& other);

        double Skew = 0;
        double FullSkew = 0;
        double Halve = 0;
        double Harmonic[kOperationHarmonics] = {};       // level of copy n = index + 2, -1 .. 1
        double HarmonicPhase[kOperationHarmonics] = {};  // its delay in cycles, 0 .. 1
        bool TransformEnable = false;
        bool AmplitudeTransformEnable = false;
        YEnvelopeData Transform;           // output time -> source time, identity at first
        YEnvelopeData AmplitudeTransform;  // value -> value, identity at first
    };

    YSignalGenerator();
    ~YSignalGenerator() override;
    YSignalGenerator(const YSignalGenerator&) = delete;
    // Copies everything but the lock and the preset manager part.
    YSignalGenerator& operator=(const YSignalGenerator& other);

    // Fills the 16 process-wide shape tables and writes the shape names, once.
    static void BuildShapeTables();
    static const float* GetShapeTable(int index);
    // "Normal" and "Harmonics"; empty for any other mode.
    static YString GetModeName(int mode);
    static double SplitShapePosition(double x, int& index);

    // Depths, smoothness, mode, custom flag, harmonics and operations back to their defaults;
    // shape, envelope, steps, custom data and curves stay. Recomputes.
    void Reset();
    void Recompute();
    // The table at phase x (cycles, x >= 0), interpolated; the caller holds the lock.
    float GetValue(double x) const;
    // Analyses the current table into harmonic levels and phases and switches to mode 1.
    void ConvertToHarmonics();
    // Squeezes or stretches channel 0 of samples into the custom-sample table (point sampling),
    // scales it to a peak of 1 unless it is silent and sets the flag. Throws "Specified sample
    // is empty" for no frames, leaving table and flag alone. Takes no lock: recompute after.
    void SetCustomSample(const YAudioSamples& samples);

    void Save(YXMLItem& item);
    // Stored values outside the controls' ranges are limited; a custom-sample text that does not
    // decode to exactly one cycle throws "Value doesn't have correct format." and keeps the old
    // sample. Recomputes.
    void Load(YXMLItem& item);

    // Preset target.
    bool LoadPreset(YXMLItem* preset, YControl* control);
    bool SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace);
    bool DrawPresetPreview(YXMLItem* preset, YContentDataRef& content, YControl* control);

    YLock& GetLock() noexcept { return m_lock; }
    YPresetManagerT<YSignalGenerator>& GetPresets() noexcept { return m_presets; }
    const float* GetTable() const noexcept { return output; }

    double frequencyFactor = 1.0;
    double cycleSamples = 8192.0;
    double blendFraction = 0;
    float output[kLength + 1] = {};
    float work[kLength] = {};    // W
    float copy[kLength] = {};    // V
    float steps[kLength] = {};   // Z
    int32_t mode = 0;
    double shapePosition = 5.0;
    double length = 1.0;
    int32_t cycleCount = 1;
    YEnvelopeData envelope;
    double envelopeDepth = 0;
    float stepItems[kMaxStepItems] = {};
    int32_t stepItemCount = 8;
    double stepDepth = 0;
    bool hasCustomSample = false;
    float customSample[kLength] = {};
    double customDepth = 0;
    double smoothness = 0;
    YCircularSmoother smoother;
    bool changed = false;
    Operations operations;
    int32_t harmonicCount = 16;
    float harmonicLevels[kMaxHarmonics] = {};
    float harmonicPhases[kMaxHarmonics] = {};
    YRealFFT fft;

private:
    void RecomputeNormal();
    void SynthesizeHarmonics();
    void ApplyOperations();
    void Finish();
    void LoadNormal(YXMLItem& item);
    void LoadHarmonics(YXMLItem& item);

    YLock m_lock;
    YPresetManagerT<YSignalGenerator> m_presets;
};

// How a viewer or editor is given a generator: its own, or another one it does not own. A
// control made from a holder shows its own generator (a copy of the given holder's own one when
// copy is set) or the same other generator.
struct YSignalGeneratorHolder {
    YSignalGeneratorHolder() : generator(&own) {}
    explicit YSignalGeneratorHolder(YSignalGenerator* other, bool copyFlag = false)
        : generator(other ? other : &own), copy(copyFlag)
    {
    }
    YSignalGeneratorHolder(const YSignalGeneratorHolder&) = delete;
    YSignalGeneratorHolder& operator=(const YSignalGeneratorHolder&) = delete;

    // Takes source's choice as a control's holder does.
    void TakeFrom(const YSignalGeneratorHolder& source);
    bool IsOwn() const noexcept { return generator == &own; }

    YSignalGenerator own;
    YSignalGenerator* generator;
    bool copy = false;
};
