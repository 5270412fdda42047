// One cycle of custom sample taken from decoded audio: point sampling of channel 0 into the
// 8192 entries, the scaling to a peak of 1, silence, long files and the empty record.
#include "core/YException.h"
#include "editors/YSignalGenerator.h"
#include "editors/audio/YAudioSamples.h"
#include "tests/editors/YSignalGeneratorTestSupport.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One row of the test table. The same function fills the audio record in Samples() and the
// expected table in Expected(), so the two can't drift apart. It needs at least one frame, because
// Expected() asks for sample 0 whatever the count is.
struct Case {
    const char* name;
    int channels;
    int frames;
    // Sample k of channel c.
    std::function<float(int k, int c)> sample;
};

// What the table must hold: sample ⌊i × f / 8192⌋ of channel 0, times float(1 / peak) unless
// the peak is silence.
std::vector<float> Expected(const Case& c)
{
    std::vector<float> table(kTableLength);
    float peak = 0;
    for (int i = 0; i < kTableLength; ++i) {
        // The product is formed in 64 bits before the division. With 4 frames, entry 2048 gives
        // 2048 × 4 / 8192 = 1, the first entry of the second frame; with 300000 frames, entry 8191
        // gives 299963.
        table[size_t(i)] = c.sample(int(int64_t(i) * c.frames / kTableLength), 0);
        // The peak comes from the entries taken, not from every frame. In the 300000 frame ramp it
        // is therefore the value of frame 299963, although the last frames are slightly larger.
        peak = std::max(peak, std::fabs(table[size_t(i)]));
    }
    if (peak > 1e-8f) {
        // The reciprocal is computed in double, rounded once to float and then multiplied in. The
        // test compares with exact equality, so a division per entry here could differ in the last
        // bit.
        const float gain = float(1.0 / peak);
        for (float& v : table)
            v *= gain;
    }
    return table;
}

std::unique_ptr<YAudioSamples> Samples(const Case& c)
{
    auto samples = std::make_unique<YAudioSamples>();
    // The channel buffers have to exist before the loops write to them. Storage is by channel
    // first, then by frame.
    samples->Allocate(c.channels, c.frames);
    for (int ch = 0; ch < c.channels; ++ch)
        for (int k = 0; k < c.frames; ++k)
            samples->channelData[ch][k] = c.sample(k, ch);
    return samples;
}

TEST(YSignalGeneratorCustomSample, TakesOneCycleOfChannelZero)
{
    const Case cases[] = {
        {"8192 frames are copied one for one", 1, kTableLength,
         [](int k, int) { return 0.25f * std::sin(float(k) * 0.01f) + float(k % 7) * 0.01f; }},
        {"4 frames fill 2048 entries each", 1, 4,
         [](int k, int) { return std::vector<float>{0.1f, -0.2f, 0.4f, 0.3f}[size_t(k)]; }},
        {"stereo: the right channel is never read", 2, 1000,
         [](int k, int c) { return c == 0 ? float(k) / 2000.0f : 50.0f; }},
        {"silence stays zero", 1, 3000, [](int, int) { return 0.0f; }},
        {"a quiet signal below the silence bound is not scaled", 1, 64,
         [](int k, int) { return k % 2 ? 5e-9f : -5e-9f; }},
        {"the most negative value first becomes -1", 1, 16,
         [](int k, int) { return k == 0 ? -0.8f : 0.5f - float(k) * 0.01f; }},
        {"one frame fills the table", 1, 1, [](int, int) { return -0.3f; }},
        // i x f passes 2^31 from i = 7159 on: a 32-bit product would index before the data.
        {"a long file is squeezed with a 64-bit index", 1, 300000,
         [](int k, int) { return float(k) / 1048576.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSignalGenerator generator;
        ASSERT_FALSE(generator.hasCustomSample);
        // The depth is compared with what it was before the call, so the test doesn't depend on
        // the default value.
        const double depth = generator.customDepth;
        const auto samples = Samples(c);
        generator.SetCustomSample(*samples);
        EXPECT_TRUE(generator.hasCustomSample);
        EXPECT_EQ(generator.customDepth, depth);
        // The generator's table is checked against a separate calculation of the whole result,
        // scaling included.
        const std::vector<float> expected = Expected(c);
        int wrong = 0;
        // The counter is raised only on a mismatch, and the first three are printed. A table that
        // is wrong throughout gives a short report, while the check after the loop still sees the
        // full count.
        for (int i = 0; i < kTableLength; ++i)
            if (generator.customSample[i] != expected[size_t(i)] && ++wrong <= 3)
                ADD_FAILURE() << "entry " << i << ": " << generator.customSample[i] << " for "
                              << expected[size_t(i)];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(YSignalGeneratorCustomSample, SpotValuesOfTheEdgeCases)
{
    YSignalGenerator generator;
    // Four frames: each one a block of 2048 entries, the peak 0.4 scaled to 1.
    const Case four{"", 1, 4, [](int k, int) { return std::vector<float>{0.1f, -0.2f, 0.4f, 0.3f}[size_t(k)]; }};
    // The temporary record is destroyed at the end of this statement, so the entries read below
    // have to be the generator's own.
    generator.SetCustomSample(*Samples(four));
    EXPECT_FLOAT_EQ(generator.customSample[0], 0.25f);
    EXPECT_FLOAT_EQ(generator.customSample[2047], 0.25f);
    EXPECT_FLOAT_EQ(generator.customSample[2048], -0.5f);
    EXPECT_FLOAT_EQ(generator.customSample[4096], 1.0f);
    // Entry 8191 maps to 8191 × 4 / 8192 = 3, the last frame, and 0.3 / 0.4 = 0.75.
    EXPECT_FLOAT_EQ(generator.customSample[8191], 0.75f);

    const Case negative{"", 1, 2, [](int k, int) { return k == 0 ? -0.8f : 0.5f; }};
    // The same generator is loaded again, so nothing of the four frame table or its gain may
    // remain.
    generator.SetCustomSample(*Samples(negative));
    EXPECT_EQ(generator.customSample[0], -1.0f);
    // Entry 4096 is the first one of frame 1: 0.5 / 0.8 = 0.625. The peak is a magnitude, so the
    // negative sample sets the scale and the sign survives.
    EXPECT_FLOAT_EQ(generator.customSample[4096], 0.625f);

    // The long file's last entry comes from frame 299963, not from past the data.
    const Case ramp{"", 1, 300000, [](int k, int) { return float(k) / 1048576.0f; }};
    generator.SetCustomSample(*Samples(ramp));
    EXPECT_FLOAT_EQ(generator.customSample[8191], 1.0f);
    // Entry 4096 comes from frame 150000. The divisor 1048576 cancels in the scaling, which leaves
    // the ratio of the two frame numbers.
    EXPECT_FLOAT_EQ(generator.customSample[4096], 150000.0f / 299963.0f);
}

TEST(YSignalGeneratorCustomSample, AnEmptyRecordThrowsAndChangesNothing)
{
    // Both starting values are tried, so a call that always cleared or always set the flag before
    // throwing would fail one of the rounds.
    for (const bool had : {false, true}) {
        YSignalGenerator generator;
        // A recognizable pattern stands in the table, so that clearing or partly overwriting it
        // would show in the comparison at the end.
        for (int i = 0; i < kTableLength; ++i)
            generator.customSample[i] = float(i % 100) * 0.01f;
        generator.hasCustomSample = had;
        const std::vector<float> before(generator.customSample,
                                        generator.customSample + kTableLength);

        YAudioSamples empty;  // never allocated
        EXPECT_YEXCEPTION(generator.SetCustomSample(empty), "Specified sample is empty", 0);
        // A record that once had frames and was freed has to be refused just like one that never
        // had them.
        YAudioSamples freed;
        freed.Allocate(2, 100);
        freed.Free();
        EXPECT_YEXCEPTION(generator.SetCustomSample(freed), "Specified sample is empty", 0);

        EXPECT_EQ(generator.hasCustomSample, had);
        EXPECT_EQ(std::vector<float>(generator.customSample, generator.customSample + kTableLength),
                  before);
    }
}

TEST(YSignalGeneratorCustomSample, AFullDepthSampleIsTheOutput)
{
    YSignalGenerator generator;
    const Case c{"", 1, 5000, [](int k, int) { return std::sin(float(k) * 0.003f) * 0.4f; }};
    generator.SetCustomSample(*Samples(c));
    // Loading leaves the depth alone, so it is set here, and the output table follows only with
    // the Recompute() below.
    generator.customDepth = 1;
    generator.Recompute();
    for (int i = 0; i < kTableLength; i += 97)
        EXPECT_FLOAT_EQ(generator.GetTable()[i], generator.customSample[i]) << i;
}

} // namespace
