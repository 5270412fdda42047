// WAVE, AIFF and own-format loaders on hand-made files: layouts, every failure text, hostile
// headers refused before allocation, and the choice of loader by extension.
#include "editors/audio/YAudioSamples.h"
#include "editors/audio/YMpegLibrary.h"
#include "core/YSystemText.h"
#include "tests/editors/audio/YAudioFixtures.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace audiofixture;

namespace {

// Lets the failure tables below name a loader per row; Load turns it into the matching stream
// method and Name into a label for failure messages.
enum Loader { Wave, Aiff, Yaf };

void Load(YAudioSamples& samples, Loader loader, YStream& stream)
{
    switch (loader) {
    case Wave: return samples.LoadWave(stream);
    case Aiff: return samples.LoadAIFF(stream);
    case Yaf: return samples.LoadYAF(stream);
    }
}

const char* Name(Loader loader) { return loader == Wave ? "WAVE" : loader == Aiff ? "AIFF" : "YAF"; }

// Only the low 16 bits of each value are kept, which is its two's complement form: -100 becomes
// the bytes 9C FF, or FF 9C when big-endian.
std::string Int16s(std::initializer_list<int> values, bool bigEndian = false)
{
    std::string bytes;
    for (int v : values)
        bytes += bigEndian ? BE16(uint32_t(v)) : LE16(uint32_t(v));
    return bytes;
}

// Counts this process's open files through Linux's /proc. The iterator's own descriptor is
// included in each count, so only the difference between two calls means something.
int OpenDescriptors()
{
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

} // namespace

TEST(YAudioLoaders, WaveIntegerStereoWithChunksToSkip)
{
    // An odd-length chunk (and its pad byte) before "data" and an extended "fmt " chunk.
    std::string fmt = WaveFormat(1, 2, 22050, 16) + LE16(0);
    // Twelve bytes at four per stereo frame make 3 frames. The samples alternate between the
    // channels: the left gets 100, 32767, 0 and the right -100, -32768, 1.
    std::string data = Int16s({100, -100, 32767, -32768, 0, 1});
    BytesStream stream(WaveFile(WaveChunk("fmt ", fmt) + WaveChunk("LIST", "odd") +
                                WaveChunk("data", data) + WaveChunk("junk", "after")));
    YAudioSamples samples;
    samples.LoadWave(stream);
    EXPECT_EQ(samples.channels, 2);
    EXPECT_EQ(samples.sampleRate, 22050);
    EXPECT_EQ(samples.frames, 3);
    EXPECT_EQ(samples.bits, 16);
    EXPECT_EQ(samples.floatSource, 0);
    // Dividing by 32767 takes the largest sample to exactly 1, and -32768 to slightly below -1.
    // The loaders do not clip that, as the check on channel 1 shows.
    const float s = 1.0f / 32767.0f;
    EXPECT_FLOAT_EQ(samples.channelData[0][0], float(100 * double(s)));
    EXPECT_FLOAT_EQ(samples.channelData[1][0], float(-100 * double(s)));
    EXPECT_FLOAT_EQ(samples.channelData[0][1], 1.0f);
    EXPECT_FLOAT_EQ(samples.channelData[1][1], float(-32768 * double(s)));
    // A zero sample stands on both sides of a channel: index -1 and index frames can be read. Code
    // that interpolates across the ends can count on these, so an allocation has to keep room for
    // them.
    EXPECT_EQ(samples.channelData[0][-1], 0.0f);
    EXPECT_EQ(samples.channelData[1][3], 0.0f);
}

TEST(YAudioLoaders, Wave24And8Bit)
{
    // The three little-endian samples are -8388608, 8388607 and 1. The explicit length 9 is needed
    // because the literal contains zero bytes, where a plain C string would end.
    BytesStream wave24(SimpleWave(1, 1, 8000, 24, std::string("\x00\x00\x80\xFF\xFF\x7F\x01\x00\x00", 9)));
    YAudioSamples samples;
    samples.LoadWave(wave24);
    ASSERT_EQ(samples.frames, 3);
    EXPECT_FLOAT_EQ(samples.channelData[0][0], float(-8388608 * double(1.0f / 8388607.0f)));
    EXPECT_FLOAT_EQ(samples.channelData[0][1], 1.0f);
    EXPECT_FLOAT_EQ(samples.channelData[0][2], float(double(1.0f / 8388607.0f)));

    // Unsigned 8-bit, kept as the format has always been read: silence is one step up.
    BytesStream wave8(SimpleWave(1, 1, 8000, 8, std::string("\x80\x00\xFF", 3)));
    // Loading into the same object replaces the 24-bit audio. A byte b becomes (b - 127) / 127, so
    // 0x80 gives 1 / 127 and 0 gives -1.
    samples.LoadWave(wave8);
    EXPECT_EQ(samples.bits, 8);
    EXPECT_FLOAT_EQ(samples.channelData[0][0], float(double(1.0f / 127.0f)));
    EXPECT_FLOAT_EQ(samples.channelData[0][1], -1.0f);
}

TEST(YAudioLoaders, WaveFloatMonoAndStereoBeyondOneBlock)
{
    for (int channels : {1, 2}) {
        // 1100 frames are two whole blocks of 512 and a rest of 76, so both the step from block to
        // block and a partly filled last block are covered.
        const int frames = 1100;  // the stereo path reads blocks of 512 frames
        std::string data;
        for (int i = 0; i < frames * channels; ++i) {
            // Multiples of 1 / 4096 in this range are exact in a float, which is why the loaded
            // values can be compared for equality.
            float v = float(i) / 4096.0f - 0.5f;
            data.append(reinterpret_cast<char*>(&v), 4);
        }
        // The pipe cannot report a size, so the loader has to manage with the lengths in the
        // headers and still produce the same audio.
        for (bool pipe : {false, true}) {
            std::string file = SimpleWave(3, channels, 96000, 32, data);
            BytesStream memory(file);
            PipeStream piped(file);
            YAudioSamples samples;
            // The cast gives both branches the common type YStream&, since the two stream classes
            // are unrelated apart from that base.
            samples.LoadWave(pipe ? static_cast<YStream&>(piped) : memory);
            ASSERT_EQ(samples.frames, frames);
            EXPECT_EQ(samples.floatSource, 1);
            EXPECT_EQ(samples.sampleRate, 96000);
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(samples.channelData[c][i], float(i * channels + c) / 4096.0f - 0.5f)
                        << channels << " channels, frame " << i;
            EXPECT_EQ(samples.channelData[channels - 1][frames], 0.0f);
        }
    }
}

TEST(YAudioLoaders, AiffBigEndianSignedSamplesAndRate)
{
    // 16-bit stereo behind an SSND offset, and a fractional rate rounded half up.
    BytesStream stereo(AiffFile(AiffChunk("NAME", "odd") + AiffCommon(2, 2, 16, 22050.5) +
                                AiffSound(Int16s({1000, -1000, -32768, 32767}, true), 6)));
    YAudioSamples samples;
    // The six filler bytes in front of the samples must be skipped; read as audio they would
    // replace the 1000 and -1000 expected in frame 0.
    samples.LoadAIFF(stereo);
    EXPECT_EQ(samples.channels, 2);
    EXPECT_EQ(samples.frames, 2);
    EXPECT_EQ(samples.sampleRate, 22051);
    EXPECT_EQ(samples.floatSource, 0);
    EXPECT_FLOAT_EQ(samples.channelData[0][0], float(1000 * double(1.0f / 32767.0f)));
    EXPECT_FLOAT_EQ(samples.channelData[1][0], float(-1000 * double(1.0f / 32767.0f)));
    EXPECT_FLOAT_EQ(samples.channelData[1][1], 1.0f);

    // 8-bit AIFF samples are signed: 0 is silence, 0x81 is near -1.
    BytesStream eight(AiffFile(AiffCommon(1, 3, 8, 8000) + AiffSound(std::string("\x00\x7F\x81", 3))));
    samples.LoadAIFF(eight);
    EXPECT_EQ(samples.bits, 8);
    EXPECT_EQ(samples.channelData[0][0], 0.0f);
    EXPECT_FLOAT_EQ(samples.channelData[0][1], 1.0f);
    EXPECT_FLOAT_EQ(samples.channelData[0][2], -1.0f);

    // Big-endian, so the byte 0x80 comes first and the sample is the most negative 24-bit value,
    // -8388608.
    BytesStream wide(AiffFile(AiffCommon(1, 1, 24, 48000) + AiffSound(std::string("\x80\x00\x00", 3))));
    samples.LoadAIFF(wide);
    EXPECT_EQ(samples.sampleRate, 48000);
    EXPECT_FLOAT_EQ(samples.channelData[0][0], float(-8388608 * double(1.0f / 8388607.0f)));
}

TEST(YAudioLoaders, ExtendedNumbers)
{
    // Ten bytes hold a sign bit, a 15-bit exponent with a bias of 16383 and a 64-bit mantissa with
    // an explicit leading one. For 8000 the exponent is 12 + 16383 = 0x400B, and setting the top
    // bit of its first byte makes the number negative. An exponent of all ones with an empty
    // mantissa is an infinity, which the sample rate check of the AIFF loader has to refuse.
    struct Case {
        std::string bytes;
        double value;
    };
    const Case cases[] = {
        {Extended(44100), 44100},
        {Extended(1), 1},
        {Extended(0.75), 0.75},
        {Extended(1e6 + 0.25), 1e6 + 0.25},
        {std::string(10, '\0'), 0},
        {char(Extended(8000)[0] | 0x80) + Extended(8000).substr(1), -8000},
        {std::string("\x7F\xFF", 2) + std::string(8, '\0'), HUGE_VAL},
        {std::string("\xFF\xFF", 2) + std::string(8, '\0'), -HUGE_VAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YExtendedToDouble(reinterpret_cast<const uint8_t*>(c.bytes.data())), c.value);
}

TEST(YAudioLoaders, OwnFormatScaleAndChannelOrder)
{
    // Channel after channel; a sample s is s * (scale / 2147483647).
    std::string data = LE32(0x7FFFFFFF) + LE32(0) + LE32(uint32_t(-1073741824)) +  // channel 0
                       LE32(uint32_t(-2147483647)) + LE32(1) + LE32(1073741824);  // channel 1
    // Six samples of four bytes, in two runs of three: unlike WAVE and AIFF, the channels are not
    // interleaved, so swapped or mixed channels would show in the checks below.
    BytesStream stream(YafFile(32000, 2, 3, 0.5f, data));
    YAudioSamples samples;
    samples.LoadYAF(stream);
    EXPECT_EQ(samples.channels, 2);
    EXPECT_EQ(samples.frames, 3);
    EXPECT_EQ(samples.sampleRate, 32000);
    EXPECT_EQ(samples.bits, 32);
    // The scale from the header is kept as the peak, and a full-scale sample comes out as exactly
    // that value.
    EXPECT_EQ(samples.peak, 0.5f);
    // The factor is kept in double and each product is rounded to float once; the equality checks
    // leave no room for a second rounding. The sample -1073741824 comes out near -0.25.
    const double k = 0.5 / 2147483647.0;
    EXPECT_EQ(samples.channelData[0][0], 0.5f);
    EXPECT_EQ(samples.channelData[0][1], 0.0f);
    EXPECT_EQ(samples.channelData[0][2], float(-1073741824 * k));
    EXPECT_EQ(samples.channelData[1][0], -0.5f);
    EXPECT_EQ(samples.channelData[1][1], float(k));
    EXPECT_EQ(samples.channelData[1][2], float(1073741824 * k));
    EXPECT_EQ(samples.channelData[1][3], 0.0f);
}

TEST(YAudioLoaders, EveryFailureText)
{
    const std::string fmt = WaveChunk("fmt ", WaveFormat(1, 1, 8000, 16));
    // The overall length is left at 0 here and in the AIFF form below. The loaders get past it to
    // the chunks, so the field does not limit what they read.
    const std::string riff = "RIFF" + LE32(0) + "WAVE";
    const std::string form = "FORM" + BE32(0) + "AIFF";
    // The AIFF loader reports a truncated header with the stream's own text, without the prefix
    // that Invalid adds.
    const std::string read = "Could not read required data from stream.";
    struct Case {
        const char* what;
        Loader loader;
        std::string bytes;
        std::string message;
        bool pipe = false;  // a stream that cannot tell its size
    };
    // Several rows cut the file at a chosen byte, so the message tells which read failed. Rows
    // with identical bytes appear twice: a memory stream knows its size and the data length is
    // refused up front, while on a pipe the shortage is only noticed when the samples run out. The
    // common chunk length 2^32 - 1 is odd, and with its pad byte comes to 2^32, which is 0 in 32
    // bits; the loader must run off the end there and not carry on at the wrong place.
    const Case cases[] = {
        {"empty", Wave, "", Invalid("No WAVe header found.")},
        {"short header", Wave, "RIFF" + LE32(0) + "WA", Invalid("No WAVe header found.")},
        {"not RIFF", Wave, "RIFX" + LE32(0) + "WAVE", Invalid("The stream is not a RIFF standard file.")},
        {"not WAVE", Wave, "RIFF" + LE32(0) + "AVI ", Invalid("Note a WAVe file.")},
        {"no chunk", Wave, riff, Invalid("No chunk identifier found.")},
        {"part of an identifier", Wave, riff + "fm", Invalid("No chunk identifier found.")},
        {"short format", Wave, riff + "fmt " + LE32(16) + "\x01", Invalid("No format chunk found.")},
        {"tag 2", Wave, riff + WaveChunk("fmt ", WaveFormat(2, 1, 8000, 16)),
         Invalid("Invalid WAVe file format tag contents.")},
        {"tag 0xFFFE", Wave, riff + WaveChunk("fmt ", WaveFormat(0xFFFE, 1, 8000, 16)),
         Invalid("Invalid WAVe file format tag contents.")},
        {"no data length", Wave, riff + fmt + "data\x01", Invalid("No data chunk length found.")},
        {"zero data length", Wave, riff + fmt + "data" + LE32(0), Invalid("Invalid data chunk length.")},
        {"no unknown length", Wave, riff + fmt + "LIST\x01\x02", Invalid("No unknown chunk length found.")},
        {"no data chunk", Wave, riff + fmt + WaveChunk("LIST", "ab"), Invalid("No chunk identifier found.")},
        // A length just below 2^32 is a skip to the end, not one that wraps round to a step back.
        {"chunk length 2^32 - 9", Wave, riff + fmt + "LIST" + LE32(0xFFFFFFF7u) + std::string(16, 'x'),
         Invalid("No chunk identifier found.")},
        {"short samples", Wave, riff + fmt + "data" + LE32(8) + "\x01\x02\x03\x04",
         Invalid("Could not load WAV samples."), true},
        {"short float samples", Wave,
         riff + WaveChunk("fmt ", WaveFormat(3, 1, 8000, 32)) + "data" + LE32(8) + "\x01\x02\x03\x04",
         Invalid("Could not load WAV samples."), true},
        {"short stereo float samples", Wave,
         riff + WaveChunk("fmt ", WaveFormat(3, 2, 8000, 32)) + "data" + LE32(16) + "\x01\x02\x03\x04",
         Invalid("Could not load WAV samples."), true},
        {"samples beyond the file", Wave, riff + fmt + "data" + LE32(8) + "\x01\x02\x03\x04",
         Invalid("Sample data longer than the file.")},

        {"empty", Aiff, "", read},
        {"not FORM", Aiff, "RIFF" + BE32(0) + "AIFF", Invalid("The stream is not an AIFF standard file.")},
        {"short form", Aiff, "FORM" + BE32(0), read},
        {"not AIFF", Aiff, "FORM" + BE32(0) + "AIFC", Invalid("The stream is not an AIFF standard file.")},
        {"no chunk", Aiff, form, read},
        {"short chunk header", Aiff, form + "COMM" + BE16(0), read},
        {"short common chunk", Aiff, form + "COMM" + BE32(18) + BE16(1), read},
        {"short sound header", Aiff, form + AiffCommon(1, 1, 16, 8000) + "SSND" + BE32(8) + BE32(0), read},
        {"no sound chunk", Aiff, form + AiffCommon(1, 1, 16, 8000), read},
        {"chunk length 2^32 - 9", Aiff, form + "NAME" + BE32(0xFFFFFFF7u) + std::string(16, 'x'), read},
        {"common chunk length 2^32 - 1", Aiff,
         form + "COMM" + BE32(0xFFFFFFFFu) + BE16(1) + BE32(1) + BE16(16) + Extended(8000) +
             std::string(16, 'x'),
         read},
        {"short samples", Aiff,
         form + AiffCommon(1, 4, 16, 8000) + "SSND" + BE32(16) + BE32(0) + BE32(0) + "\x01\x02",
         Invalid("Could not load AIFF samples."), true},
        {"samples beyond the file", Aiff,
         form + AiffCommon(1, 4, 16, 8000) + "SSND" + BE32(16) + BE32(0) + BE32(0) + "\x01\x02",
         Invalid("Sample data longer than the file.")},

        {"short header", Yaf, YafFile(8000, 1, 1, 1.0f, "").substr(0, 59), Invalid("No YAF header found.")},
        {"wrong magic", Yaf, YafFile(8000, 1, 1, 1.0f, LE32(0), "YAF2"), Invalid("Invalid YAF header.")},
        {"rate 0", Yaf, YafFile(0, 1, 1, 1.0f, LE32(0)), Invalid("Invalid YAF header.")},
        {"negative channels", Yaf, YafFile(8000, -1, 1, 1.0f, LE32(0)), Invalid("Invalid YAF header.")},
        {"frames 0", Yaf, YafFile(8000, 1, 0, 1.0f, ""), Invalid("Invalid YAF header.")},
        {"short samples", Yaf, YafFile(8000, 2, 2, 1.0f, LE32(1) + LE32(2) + LE32(3) + "\x04"),
         Invalid("Could not load samples."), true},
        {"samples beyond the file", Yaf, YafFile(8000, 2, 2, 1.0f, LE32(1) + LE32(2) + LE32(3)),
         Invalid("Sample data longer than the file.")},
    };
    // Each row gets a new samples object, so a failure cannot depend on what the row before left
    // behind. Both streams are built, but only the one chosen by the row is read.
    for (const Case& c : cases) {
        BytesStream memory(c.bytes);
        PipeStream pipe(c.bytes);
        YAudioSamples samples;
        EXPECT_YEXCEPTION(Load(samples, c.loader, c.pipe ? static_cast<YStream&>(pipe) : memory),
                          c.message, 256)
            << Name(c.loader) << ": " << c.what;
    }
}

TEST(YAudioLoaders, HostileHeadersAreRefusedBeforeAllocation)
{
    const std::string riff = "RIFF" + LE32(0) + "WAVE";
    // Builds a file that is sound apart from the arguments given, so a row fails for the one field
    // it changes.
    auto wave = [&](int tag, int channels, int bits, const std::string& data = "\x01\x02\x03\x04") {
        return riff + WaveChunk("fmt ", WaveFormat(tag, channels, 8000, bits)) + WaveChunk("data", data);
    };
    // One frame is declared and four data bytes follow. The channel count is stored in 16 bits, so
    // 0xFFFF reads back as -1.
    auto aiff = [](int channels, int bits) {
        return AiffFile(AiffCommon(channels, 1, bits, 8000) + AiffSound("\x01\x02\x03\x04"));
    };
    const std::string tooMany = "Too many samples.";
    struct Case {
        const char* what;
        Loader loader;
        std::string bytes;
        std::string detail;
        bool pipe = false;
    };
    // Where the stream's size is known, a length beyond its end is refused; from a pipe the count
    // itself has to be limited. Products must be formed in more than 32 bits: 8 channels of
    // 0x7FFFFFFF frames would wrap to -8. The same holds for sums: a sound offset of 0xFFFFFFF8
    // plus the 8 header bytes wraps to 0 and would look valid. The AIFF pipe row declares a single
    // frame in its common chunk and is still refused, so the length of the sound chunk is limited
    // too.
    const Case cases[] = {
        {"0 channels", Wave, wave(1, 0, 16), "Invalid channel count."},
        {"9 channels", Wave, wave(1, 9, 16), "Invalid channel count."},
        {"4 bits", Wave, wave(1, 1, 4), "Invalid sample size."},
        {"12 bits", Wave, wave(1, 1, 12), "Invalid sample size."},
        {"0 bits", Wave, wave(1, 1, 0), "Invalid sample size."},
        {"16-bit float", Wave, wave(3, 1, 16), "Invalid sample size."},
        {"format length 8", Wave,
         riff + "fmt " + LE32(8) + WaveFormat(1, 1, 8000, 16).substr(0, 8) + WaveChunk("data", "\x01\x02"),
         "Invalid format chunk length."},
        {"data before format", Wave, riff + WaveChunk("data", "\x01\x02") +
                                         WaveChunk("fmt ", WaveFormat(1, 1, 8000, 16)),
         "Data chunk before format chunk."},
        {"2 GiB of data in a 100-byte file", Wave,
         riff + WaveChunk("fmt ", WaveFormat(1, 2, 8000, 16)) + "data" + LE32(0x80000000u) +
             std::string(56, '\0'),
         "Sample data longer than the file."},
        {"2 GiB of data from a pipe", Wave,
         riff + WaveChunk("fmt ", WaveFormat(1, 2, 8000, 16)) + "data" + LE32(0x80000000u) +
             std::string(56, '\0'),
         tooMany, true},
        {"4 GiB of 8-bit frames from a pipe", Wave,
         riff + WaveChunk("fmt ", WaveFormat(1, 1, 8000, 8)) + "data" + LE32(0xFFFFFFFFu), tooMany, true},

        {"0 channels", Aiff, aiff(0, 16), "Invalid channel count."},
        {"9 channels", Aiff, aiff(9, 16), "Invalid channel count."},
        {"negative channels", Aiff, aiff(0xFFFF, 16), "Invalid channel count."},
        {"4 bits", Aiff, aiff(1, 4), "Invalid sample size."},
        {"12 bits", Aiff, aiff(1, 12), "Invalid sample size."},
        {"common chunk of 8 bytes", Aiff,
         AiffFile("COMM" + BE32(8) + BE16(1) + BE32(1) + BE16(16) + AiffSound("\x01\x02")),
         "Invalid common chunk length."},
        {"infinite rate", Aiff,
         AiffFile(AiffChunk("COMM", BE16(1) + BE32(1) + BE16(16) + "\x7F\xFF" + std::string(8, '\0')) +
                  AiffSound("\x01\x02")),
         "Invalid sample rate."},
        {"rate 0", Aiff, AiffFile(AiffCommon(1, 1, 16, 0) + AiffSound("\x01\x02")), "Invalid sample rate."},
        {"sound before common", Aiff, AiffFile(AiffSound("\x01\x02") + AiffCommon(1, 1, 16, 8000)),
         "Sound data chunk before common chunk."},
        {"offset beyond the chunk", Aiff,
         AiffFile(AiffCommon(1, 1, 16, 8000) + "SSND" + BE32(12) + BE32(5) + BE32(0) + "\x01\x02\x03\x04"),
         "Invalid sound data offset."},
        {"offset near 4 GiB", Aiff,
         AiffFile(AiffCommon(1, 1, 16, 8000) + "SSND" + BE32(12) + BE32(0xFFFFFFF8u) + BE32(0) + "\x01\x02\x03\x04"),
         "Invalid sound data offset."},
        {"sound chunk shorter than its header", Aiff,
         AiffFile(AiffCommon(1, 1, 16, 8000) + "SSND" + BE32(4) + BE32(0) + BE32(0)),
         "Invalid sound data offset."},
        {"4 GiB of sound from a pipe", Aiff,
         AiffFile(AiffCommon(2, 1, 8, 8000)) + "SSND" + BE32(0xFFFFFFFFu) + BE32(0) + BE32(0), tooMany, true},

        {"9 channels", Yaf, YafFile(8000, 9, 1, 1.0f, std::string(36, '\0')), "Invalid channel count."},
        {"frames x channels beyond 32 bits", Yaf, YafFile(8000, 8, 0x7FFFFFFF, 1.0f, ""), tooMany, true},
        {"a gigabyte and a frame", Yaf, YafFile(8000, 1, (1 << 28) + 1, 1.0f, ""), tooMany, true},
        {"2 GiB of samples in a small file", Yaf, YafFile(8000, 2, 1 << 27, 1.0f, std::string(40, '\0')),
         "Sample data longer than the file."},
    };
    for (const Case& c : cases) {
        BytesStream memory(c.bytes);
        PipeStream pipe(c.bytes);
        YAudioSamples samples;
        EXPECT_YEXCEPTION(Load(samples, c.loader, c.pipe ? static_cast<YStream&>(pipe) : memory),
                          Invalid(c.detail), 256)
            << Name(c.loader) << ": " << c.what;
        // No buffer and no reserved frames after the exception show that the refusal came before
        // the allocation, not from a failed one.
        EXPECT_EQ(samples.channelData[0], nullptr) << Name(c.loader) << ": " << c.what;
        EXPECT_EQ(samples.allocatedFrames, 0) << Name(c.loader) << ": " << c.what;
    }
}

TEST(YAudioLoaders, LoadersReleaseTheOldAudioFirst)
{
    YAudioSamples samples;
    BytesStream good(SimpleWave(1, 2, 8000, 16, Int16s({1, 2, 3, 4})));
    samples.LoadWave(good);
    ASSERT_EQ(samples.frames, 2);
    // The header has its full 60 bytes and only the magic is wrong, so the load fails at the first
    // check of the contents.
    BytesStream bad(YafFile(8000, 1, 1, 1.0f, "", "NOPE"));
    EXPECT_EQ(Thrown([&] { samples.LoadYAF(bad); }).code, 256);
    // The old audio is gone even though nothing replaced it. A caller that wants to keep it when a
    // load fails has to load into a second object.
    EXPECT_EQ(samples.frames, 0);
    EXPECT_EQ(samples.channelData[0], nullptr);
}

// Gives each test its own sandbox for real files, since choosing a loader by extension and closing
// files need a path and not a stream.
class YAudioFiles : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        sandbox.WriteFile(name, bytes);
        return sandbox.Path(name);
    }
    // The sandbox hands out paths as std::string, while the loaders take a YString.
    static YString Y(const std::string& path) { return YFromSystemText(path); }

    YTestSandbox sandbox;
};

TEST_F(YAudioFiles, ExtensionChoosesTheLoader)
{
    // Each format has its own rate and frame count (11025 and 3, 12000 and 2, 13000 and 4), so the
    // result tells which file was read and that it was read completely.
    const std::string wave = SimpleWave(1, 1, 11025, 16, Int16s({1, 2, 3}));
    const std::string aiff = AiffFile(AiffCommon(1, 2, 16, 12000) + AiffSound(Int16s({5, 6}, true)));
    const std::string yaf = YafFile(13000, 1, 4, 1.0f, std::string(16, '\0'));
    struct Case {
        std::string name;
        std::string bytes;
        int rate;
        int frames;
    };
    // Extensions match in either case. An .aifc name goes to the AIFF loader, and the contents
    // here are plain AIFF; the form type AIFC itself is refused, as the failure table above shows.
    const Case cases[] = {
        {"capitals.WAV", wave, 11025, 3}, {"sound.aiff", aiff, 12000, 2}, {"sound.aifc", aiff, 12000, 2},
        {"sound.AIF", aiff, 12000, 2},   {"sound.yaf", yaf, 13000, 4},
        // Unknown extensions try WAVE, AIFF, the own format and FLAC in turn.
        {"wave.bin", wave, 11025, 3},    {"aiff.dat", aiff, 12000, 2},  {"yaf", yaf, 13000, 4},
    };
    for (const Case& c : cases) {
        YAudioSamples samples;
        samples.LoadFile(Y(Write(c.name, c.bytes)));
        EXPECT_EQ(samples.sampleRate, c.rate) << c.name;
        EXPECT_EQ(samples.frames, c.frames) << c.name;
    }
    // A known extension commits to its loader, whose failure is the caller's.
    YAudioSamples samples;
    // The contents would load as WAVE, so this fails only because a known extension rules out
    // trying the other loaders.
    EXPECT_YEXCEPTION(samples.LoadFile(Y(Write("wave.aiff", wave))),
                      Invalid("The stream is not an AIFF standard file."), 256);
    EXPECT_YEXCEPTION(samples.LoadFile(Y(Write("aiff.wav", aiff))),
                      Invalid("The stream is not a RIFF standard file."), 256);
}

TEST_F(YAudioFiles, UnknownAndEmptyFiles)
{
    YAudioSamples samples;
    const std::string text = Write("notes.txt", "Plain ASCII text, not audio at all.\n");
    // Once no loader accepts the contents, the error names the path and has code 0, unlike the 256
    // of a loader's own failure.
    EXPECT_YEXCEPTION(samples.LoadFile(Y(text)), "Unknown audio format " + text + ".", 0);
    // A frame header with nothing behind it: the MPEG loader's own failure.
    const std::string mp3 = Write("song.mp3", std::string("\xFF\xFB\x90\x00", 4) + std::string(400, '\0'));
    EXPECT_YEXCEPTION(samples.LoadFile(Y(mp3)), Invalid("Error initializing MPEG decoder."), 256);
    // A "data" chunk shorter than one frame loads, but holds nothing.
    const std::string empty = Write("empty.wav", SimpleWave(1, 2, 8000, 16, "\x01\x02"));
    // A 16-bit stereo frame needs four bytes and the chunk has two, which makes 0 frames. LoadFile
    // is what turns that into an error.
    EXPECT_YEXCEPTION(samples.LoadFile(Y(empty)), "Empty audio file.", 0);
    // The expected message and code are taken from LoadWaveFile itself, so the test does not
    // depend on the system's wording. LoadFile has to pass the exception on unchanged.
    EXPECT_YEXCEPTION(samples.LoadFile(Y(sandbox.Path("missing.wav"))), ThrownMessage([&] {
                          samples.LoadWaveFile(Y(sandbox.Path("missing.wav")));
                      }),
                      Thrown([&] { samples.LoadWaveFile(Y(sandbox.Path("missing.wav"))); }).code);
}

TEST_F(YAudioFiles, WithoutLibmpg123OnlyMpegLoadsFail)
{
    // The frame header with nothing behind it: the decoder's own failure once the library is there.
    const std::string mp3 = Write("song.mp3", std::string("\xFF\xFB\x90\x00", 4) + std::string(400, '\0'));
    const std::string wave = Write("song.wav", SimpleWave(1, 1, 11025, 16, Int16s({1, 2, 3})));
    // The library name is global state. The destructor puts it back even if an exception leaves
    // the test early, so later tests are not left with a library that cannot decode.
    struct LibraryRestorer {
        ~LibraryRestorer() { YMpegSetLibraryFile(""); }
    } restorer;
    // Missing, and present without the decoder's functions.
    for (const char* library : {"libmpg123-absent.so.0", "libz.so.1"}) {
        SCOPED_TRACE(library);
        YMpegSetLibraryFile(library);
        YAudioSamples samples;
        // The second round checks that a failed attempt leaves nothing behind that would change
        // the next one: the error stays the same.
        for (int round = 0; round < 2; ++round)
            EXPECT_YEXCEPTION(samples.LoadFile(Y(mp3)), "MPEG audio needs libmpg123.", 0);
        // WAVE needs no decoder library, so the missing one must not get in the way here.
        samples.LoadFile(Y(wave));
        EXPECT_EQ(samples.frames, 3);
    }
    YMpegSetLibraryFile("");
    YAudioSamples samples;
    // Getting the decoder's own error again shows that the library is looked up anew after a
    // change of name, and that the earlier failures are not remembered.
    EXPECT_YEXCEPTION(samples.LoadFile(Y(mp3)), Invalid("Error initializing MPEG decoder."), 256);
}

TEST_F(YAudioFiles, FileVariantsCloseTheirFileWhenTheyThrow)
{
    // The contents fit none of the formats, so each loader opens the file and then throws while it
    // is open, which is the path under test.
    const std::string junk = Write("junk.raw", std::string(200, 'j'));
    YAudioSamples samples;
    // Taken after the file is written, so only descriptors opened by the loaders can change the
    // count.
    const int before = OpenDescriptors();
    // Three rounds of six calls make even one forgotten descriptor per call add up.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Thrown([&] { samples.LoadWaveFile(Y(junk)); }).code, 256);
        EXPECT_EQ(Thrown([&] { samples.LoadAIFFFile(Y(junk)); }).code, 256);
        EXPECT_EQ(Thrown([&] { samples.LoadYAFFile(Y(junk)); }).code, 256);
        // The FLAC loader reports this file with code 0, as does LoadFile after trying the
        // loaders; the others use 256.
        EXPECT_EQ(Thrown([&] { samples.LoadFLACFile(Y(junk)); }).code, 0);
        EXPECT_EQ(Thrown([&] { samples.LoadMPEGFile(Y(junk)); }).code, 256);
        EXPECT_EQ(Thrown([&] { samples.LoadFile(Y(junk)); }).code, 0);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}
