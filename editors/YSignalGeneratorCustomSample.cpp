#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "editors/YSSEKernels.h"
#include "editors/YSignalGenerator.h"
#include "editors/YVectorOps.h"
#include "editors/audio/YAudioSamples.h"

#include <cstdint>

void YSignalGenerator::SetCustomSample(const YAudioSamples& samples)
{
    const int64_t frames = samples.frames;
    const float* source = samples.channelData[0];
    if (frames < 1 || !source)
        throw YException(YTranslate("Specified sample is empty"), 0);
    // Index in 64 bits: i x frames overflows 32 bits from 262144 frames on. Every index stays
    // below frames, so only channel 0's own samples are read.
    for (int64_t i = 0; i < kLength; ++i)
        customSample[i] = source[i * frames / kLength];
    float peak = 0;
    YSSEKernels::MaxAbs(customSample, kLength, &peak);
    // Silence stays as it is rather than being blown up to noise.
    if (double(peak) > 1e-8)
        YVectorScale(customSample, kLength, float(1.0 / peak));
    hasCustomSample = true;
}
