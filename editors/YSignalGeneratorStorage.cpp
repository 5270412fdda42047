// The generator's settings in XML (presets and the editor's window state) and its preset hooks.
#include "core/YException.h"
#include "editors/YEditorEnumNames.h"
#include "editors/YEnvelopeGraph.h"
#include "editors/YSignalGenerator.h"
#include "editors/YStoredValues.h"
#include "io/streams/YHexaStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZLibStream.h"
#include "io/xml/YXMLArchive.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The one length DecodeCustomSample accepts, and the length Save writes for a custom sample.
constexpr int kSampleBytes = YSignalGenerator::kLength * int(sizeof(float));

// Stored numbers are outside input: anything that is no finite number loads as 0.
double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

// Finite runs first because std::clamp lets NaN through. Limited(7, 0, 1) gives 1, while infinity
// counts as 0 and not as hi.
double Limited(double value, double lo, double hi) { return std::clamp(Finite(value), lo, hi); }

// The clamp works on the 64-bit number before it is narrowed: 4294967298 is held to hi, whereas a
// direct cast to int32_t would turn it into 2.
int32_t LimitedInt(const YString& text, int32_t lo, int32_t hi)
{
    return int32_t(std::clamp<int64_t>(text.ToInt64(), lo, hi));
}

// A phase in cycles, taken modulo 1 into 0 .. 1.
double Cycle(double phase)
{
    phase = Finite(phase);
    // floor also brings negative phases into range: -0.25 becomes 0.75, and 2.5 becomes 0.5.
    phase -= std::floor(phase);
    // A tiny negative phase such as -1e-20 rounds to exactly 1.0 in the subtraction, which is the
    // same point of the cycle as 0.
    return phase >= 1.0 ? 0.0 : phase;
}

// storing picks whether values go into item or are overwritten from it. No bound is checked here,
// so the caller must keep count within the array.
void SerializeFloats(YXMLItem& item, bool storing, float* values, int count, const char* prefix)
{
    YXMLArchive archive;
    archive.storing = storing;
    archive.item = &item;
    archive.SerializeFloats(values, count, prefix, 0);
}

void StoreCurve(YXMLItem& parent, const char* name, const YEnvelopeData& data)
{
    YXMLItem* child = parent.GetOrCreateSubItem(name);
    // Clears what an earlier save left in the element, so a curve saved over an older one does not
    // keep its children.
    child->DeleteChildren();
    YStoreEnvelope(data, *child);
}

// One cycle of floats from the element's text: zlib data as hexadecimal digits that must inflate
// to exactly the table's bytes. Nothing is read beyond one byte more than that.
void DecodeCustomSample(const YXMLItem& item, float* table)
{
    // Decoding goes into a scratch buffer, so table stays untouched when the data is bad. The
    // extra float leaves room for the one surplus byte that reveals overlong data.
    std::vector<float> decoded(YSignalGenerator::kLength + 1);
    int total = 0;
    try {
        YMemoryStream memory;
        memory.ShareBuffer(item.text.ToASCIIBuffer(false));
        YHexaStream hex(&memory);
        YZLibStream zlib(&hex, 0, 100);
        auto* bytes = reinterpret_cast<char*>(decoded.data());
        const int limit = kSampleBytes + 1;
        // A read may return less than asked for, so pieces are gathered until the stream ends or
        // the surplus byte arrives. Data that is too long stops at kSampleBytes + 1 and fails the
        // test below just as short data does.
        while (total < limit) {
            const int got = zlib.Read(bytes + total, limit - total);
            if (got <= 0)
                break;
            total += got;
        }
        zlib.Close();
    } catch (const YException&) {
        // No length equals -1, so a stream error ends in the same format exception as a wrong
        // length.
        total = -1;
    }
    if (total != kSampleBytes)
        throw YException("Value doesn't have correct format.");
    // A valid table is a normalised cycle.
    for (int i = 0; i < YSignalGenerator::kLength; ++i)
        table[i] = float(Limited(decoded[size_t(i)], -1.0, 1.0));
}

} // namespace

void YSignalGenerator::Save(YXMLItem& item)
{
    YSynchronizerGuard guard(m_lock);
    item.SetAttribute("Mode", GetModeName(mode));
    if (mode == 0) {
        item.SetAttributeDouble("value", shapePosition);
        item.SetAttributeDouble("Smoothness", smoothness);
        item.SetAttributeDouble("EnvelopeDepth", envelopeDepth);
        StoreCurve(item, "Envelope", envelope);

        YXMLItem* step = item.GetOrCreateSubItem("Step");
        step->DeleteChildren();
        const int count = std::clamp<int>(stepItemCount, 0, kMaxStepItems);
        step->SetIntAttribute("StepItemCount", stepItemCount);
        step->SetAttributeDouble("StepDepth", stepDepth);
        SerializeFloats(*step, true, stepItems, count, "Item");

        if (hasCustomSample) {
            YXMLItem* custom = item.GetOrCreateSubItem("CustomSample");
            custom->SetAttributeDouble("Depth", customDepth);
            custom->SetBinaryData(customSample, kSampleBytes, true);
        } else {
            // A sample stored here before would come back on loading.
            item.DeleteSubItems("CustomSample");
        }

        // This element is not cleared: YStoreDouble and YStoreSwitch remove the attribute of a
        // setting that is 0 or off, and LoadNormal reads a missing one as just that.
        YXMLItem* ops = item.GetOrCreateSubItem("Operations");
        const Operations& o = operations;
        YStoreDouble(*ops, "Skew", o.Skew);
        YStoreDouble(*ops, "FullSkew", o.FullSkew);
        YStoreDouble(*ops, "Halve", o.Halve);
        for (int n = 2; n <= 8; ++n) {
            const YString number = YString::FromInt(n);
            // Names start at 2 and slots at 0: Harmonic2 comes from slot 0, Harmonic8 from slot 6.
            YStoreDouble(*ops, YString("Harmonic") + number, o.Harmonic[n - 2]);
            YStoreDouble(*ops, YString("HarmonicPhase") + number, o.HarmonicPhase[n - 2]);
        }
        YStoreSwitch(*ops, "TransformEnable", o.TransformEnable);
        YStoreSwitch(*ops, "AmplitudeTransformEnable", o.AmplitudeTransformEnable);
        StoreCurve(*ops, "Transform", o.Transform);
        StoreCurve(*ops, "AmplitudeTransform", o.AmplitudeTransform);
    } else if (mode == 1) {
        YXMLItem* harmonics = item.GetOrCreateSubItem("Harmonics");
        const int count = std::clamp<int>(harmonicCount, 0, kMaxHarmonics);
        harmonics->SetIntAttribute("Count", harmonicCount);
        SerializeFloats(*harmonics, true, harmonicLevels, count, "X");
        SerializeFloats(*harmonics, true, harmonicPhases, count, "Y");
    }
    item.SetIntAttribute("CurrentPresetIndex", m_presets.GetCurrentPresetIndex());
}

// The mode is set first, since it decides which loader runs; Recompute comes last, when all
// settings are in. A malformed custom sample leaves by exception.
void YSignalGenerator::Load(YXMLItem& item)
{
    YSynchronizerGuard guard(m_lock);
    // GetCachedAttribute takes no name: it stands for the attribute that the HasAttribute call
    // just before it found, so no other lookup may come between the two.
    mode = item.HasAttribute("Mode")
               ? int32_t(YParseIdentifier<YSignalGeneratorMode>(item.GetCachedAttribute()))
               : 0;
    if (mode == 0)
        LoadNormal(item);
    else
        LoadHarmonics(item);
    if (item.HasAttribute("CurrentPresetIndex"))
        m_presets.SetCurrentPresetIndex(
            LimitedInt(item.GetCachedAttribute(), INT32_MIN, INT32_MAX));
    Recompute();
}

void YSignalGenerator::LoadNormal(YXMLItem& item)
{
    if (item.HasAttribute("value")) {
        shapePosition = Finite(item.GetCachedAttribute().ToDouble());
        Recompute();
    }
    // A missing Smoothness keeps the present value, but a missing EnvelopeDepth in the next
    // statement becomes 0, the default of YReadStoredDouble.
    if (item.HasAttribute("Smoothness"))
        smoothness = Limited(item.GetCachedAttribute().ToDouble(), 0, 1);
    envelopeDepth = Limited(YReadStoredDouble(item, "EnvelopeDepth"), 0, 1);
    if (YXMLItem* child = item.FindSubItem("Envelope"))
        YSerializeEnvelope(envelope, *child, false);

    if (YXMLItem* step = item.FindSubItem("Step")) {
        if (step->HasAttribute("StepItemCount"))
            stepItemCount = LimitedInt(step->GetCachedAttribute(), 2, kMaxStepItems);
        if (step->HasAttribute("StepDepth"))
            stepDepth = Limited(step->GetCachedAttribute().ToDouble(), 0, 1);
        // Without a StepItemCount attribute the count is whatever the field held before, so it is
        // bounded again before it is used on the array.
        const int count = std::clamp<int>(stepItemCount, 0, kMaxStepItems);
        SerializeFloats(*step, false, stepItems, count, "Item");
        for (int i = 0; i < count; ++i)
            stepItems[i] = float(Limited(stepItems[i], -1, 1));
    }

    if (YXMLItem* custom = item.FindSubItem("CustomSample")) {
        // A missing Depth keeps the present customDepth. That field and hasCustomSample are set
        // only after decoding succeeds, so a bad sample leaves both as they were.
        const double depth = YReadStoredDouble(*custom, "Depth", customDepth);
        DecodeCustomSample(*custom, customSample);
        hasCustomSample = true;
        customDepth = Limited(depth, 0, 1);
    } else {
        hasCustomSample = false;
        customDepth = 0;
    }

    // Creates an empty element when there is none, so the reads below get their missing values:
    // numbers 0, switches off. The two curves keep their present points in that case.
    YXMLItem* ops = item.GetOrCreateSubItem("Operations");
    Operations& o = operations;
    o.Skew = Limited(YReadStoredDouble(*ops, "Skew"), -1, 1);
    o.FullSkew = Limited(YReadStoredDouble(*ops, "FullSkew"), -1, 1);
    o.Halve = Limited(YReadStoredDouble(*ops, "Halve"), -1, 1);
    for (int n = 2; n <= 8; ++n) {
        const YString number = YString::FromInt(n);
        o.Harmonic[n - 2] = Limited(YReadStoredDouble(*ops, YString("Harmonic") + number), -1, 1);
        o.HarmonicPhase[n - 2] = Cycle(YReadStoredDouble(*ops, YString("HarmonicPhase") + number));
    }
    o.TransformEnable = YReadStoredSwitch(*ops, "TransformEnable");
    o.AmplitudeTransformEnable = YReadStoredSwitch(*ops, "AmplitudeTransformEnable");
    if (YXMLItem* child = ops->FindSubItem("Transform"))
        YSerializeEnvelope(o.Transform, *child, false);
    if (YXMLItem* child = ops->FindSubItem("AmplitudeTransform"))
        YSerializeEnvelope(o.AmplitudeTransform, *child, false);
}

void YSignalGenerator::LoadHarmonics(YXMLItem& item)
{
    YXMLItem* harmonics = item.GetOrCreateSubItem("Harmonics");
    // A missing Count keeps the present number, which the clamp below bounds for the arrays.
    if (harmonics->HasAttribute("Count"))
        harmonicCount = LimitedInt(harmonics->GetCachedAttribute(), 1, kMaxHarmonics);
    const int count = std::clamp<int>(harmonicCount, 0, kMaxHarmonics);
    SerializeFloats(*harmonics, false, harmonicLevels, count, "X");
    SerializeFloats(*harmonics, false, harmonicPhases, count, "Y");
    for (int i = 0; i < count; ++i) {
        harmonicLevels[i] = float(Limited(harmonicLevels[i], -1, 1));
        harmonicPhases[i] = float(Cycle(harmonicPhases[i]));
    }
}

bool YSignalGenerator::LoadPreset(YXMLItem* preset, YControl*)
{
    if (!preset)
        return false;
    {
        // Load takes the same lock again, so m_lock has to let one thread enter it twice.
        YSynchronizerGuard guard(m_lock);
        Load(*preset);
    }
    Recompute();
    return true;
}

bool YSignalGenerator::SavePreset(YXMLItem* preset, int count, YControl* parent, bool replace)
{
    if (!preset || !YAskPresetName(preset, count, parent, replace))
        return false;
    // Taken only after the name has been asked for, so the generator is not locked while the user
    // is answering.
    YSynchronizerGuard guard(m_lock);
    Save(*preset);
    return true;
}

bool YSignalGenerator::DrawPresetPreview(YXMLItem* preset, YContentDataRef& content,
                                         YControl* control)
{
    return YGetPresetContent(preset, content, control);
}
