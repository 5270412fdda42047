// WAVE and AIFF files written by sox from a sine generated here load with the rate, channels,
// frames and samples of that sine, within each depth's quantisation.
#include "editors/audio/YAudioSamples.h"
#include "core/YSystemText.h"
#include "tests/support/YTestSandbox.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const int kRate = 22050;
const int kFrames = 2205;

// Channel 0 a sine at half scale, channel 1 one of another frequency and sign.
double Sine(int frame, int channel)
{
    const double t = double(frame) / kRate;
    return channel == 0 ? 0.5 * std::sin(2 * M_PI * 441 * t) : -0.3 * std::sin(2 * M_PI * 1000 * t);
}

// Writes the sine as raw interleaved 32-bit floats for sox to read.
void WriteRawSine(const std::string& path, int channels)
{
    std::vector<float> samples;
    for (int i = 0; i < kFrames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(float(Sine(i, c)));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 4));
}

} // namespace

TEST(YAudioSox, FilesWrittenBySoxLoad)
{
    struct Case {
        const char* type;      // sox's output type
        const char* encoding;  // sox's sample encoding
        int bits;
        bool isAiff;
        double tolerance;  // the depth's quantisation, with our scale of 2^(bits-1) - 1
    };
    const Case cases[] = {
        {"wavpcm", "unsigned-integer", 8, false, 3.0 / 127},
        {"wavpcm", "signed-integer", 16, false, 2.0 / 32767},
        {"wavpcm", "signed-integer", 24, false, 2.0 / 8388607},
        {"wavpcm", "signed-integer", 32, false, 1e-6},
        {"wavpcm", "floating-point", 32, false, 1e-6},
        {"aiff", "signed-integer", 8, true, 3.0 / 127},
        {"aiff", "signed-integer", 16, true, 2.0 / 32767},
        {"aiff", "signed-integer", 24, true, 2.0 / 8388607},
    };
    YTestSandbox sandbox;
    for (int channels : {1, 2}) {
        const std::string raw = sandbox.Path("sine" + std::to_string(channels) + ".raw");
        WriteRawSine(raw, channels);
        for (const Case& c : cases) {
            const std::string name = std::string(c.type) + "-" + c.encoding + "-" +
                                     std::to_string(c.bits) + "-" + std::to_string(channels);
            const std::string out = sandbox.Path(name + (c.isAiff ? ".aiff" : ".wav"));
            // -D: no dither, so that each sample is the sine rounded to the depth.
            const std::string command = "sox -D -t raw -r " + std::to_string(kRate) +
                                        " -e floating-point -b 32 -c " + std::to_string(channels) +
                                        " '" + raw + "' -t " + c.type + " -e " + c.encoding +
                                        " -b " + std::to_string(c.bits) + " '" + out + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            YAudioSamples samples;
            if (c.isAiff)
                samples.LoadAIFFFile(YFromSystemText(out));
            else
                samples.LoadWaveFile(YFromSystemText(out));
            EXPECT_EQ(samples.sampleRate, kRate) << name;
            EXPECT_EQ(samples.bits, c.bits) << name;
            ASSERT_EQ(samples.channels, channels) << name;
            ASSERT_EQ(samples.frames, kFrames) << name;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < kFrames; ++i)
                    ASSERT_NEAR(samples.channelData[ch][i], Sine(i, ch), c.tolerance)
                        << name << " channel " << ch << " frame " << i;
            // A quarter period in, the first channel is at its positive peak: the sign is right.
            EXPECT_GT(samples.channelData[0][12], 0.45f) << name;
        }
    }
}
