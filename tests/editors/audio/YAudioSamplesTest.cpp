// Sample buffers and PCM conversion: the conversion of every depth, the bulk paths against the
// per-sample path, guards, reuse and release, and the byte-order helpers.
#include "editors/YCPUFeatures.h"
#include "editors/audio/YAudioSamples.h"
#include "tests/support/YTestException.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Forces the two SSE flags in the global YProcessorFeatures for the length of a scope. The
// destructor restores the saved state, so a test that leaves early through a failed ASSERT does
// not change the paths that later tests take.
class ForcedSSEAndSSE2 {
public:
    explicit ForcedSSEAndSSE2(bool on) : m_saved(YProcessorFeatures)
    {
        YProcessorFeatures.sse = on;
        YProcessorFeatures.sse2 = on;
    }
    ~ForcedSSEAndSSE2() { YProcessorFeatures = m_saved; }

private:
    // The whole structure is kept, not just the two flags, so restoring it is a single assignment.
    YCPUFeatures m_saved;
};

// Each channel block has one zero sample before the first frame and one after the last. The blocks
// must be allocated: after Free the channel count is still set while the pointers are null, so
// this must not be called then.
void ExpectGuards(const YAudioSamples& samples)
{
    for (int c = 0; c < samples.channels; ++c) {
        EXPECT_EQ(samples.channelData[c][-1], 0.0f) << "channel " << c;
        EXPECT_EQ(samples.channelData[c][samples.frames], 0.0f) << "channel " << c;
    }
}

// The bytes at an offset of 1 from an aligned block, so that the bulk paths, which want
// aligned samples, step aside for the per-sample path.
class Misaligned {
public:
    // The spare 8 bytes leave room for the shift by one. The pointer from data() is valid only
    // while this object lives.
    explicit Misaligned(const std::string& bytes) : m_block(bytes.size() + 8)
    {
        std::memcpy(m_block.data() + 1, bytes.data(), bytes.size());
    }
    const void* data() const { return m_block.data() + 1; }

private:
    std::vector<unsigned char> m_block;
};

} // namespace

TEST(YAudioSamples, ConvertsEveryDepthByTheTable)
{
    struct Case {
        const char* what;
        // One mono sample, built with an explicit length because many of the values contain zero
        // bytes that would end a C string.
        std::string bytes;
        int bits;
        bool isFloat;
        bool signed8;
        float expected;
    };
    // These bytes are taken from memory in the host's order, so the two float cases presume a
    // little-endian host, as the PCM does.
    float half = 0.5f, minusQuarter = -0.25f;
    std::string halfBytes(reinterpret_cast<char*>(&half), 4);
    std::string quarterBytes(reinterpret_cast<char*>(&minusQuarter), 4);
    // Unsigned 8-bit is centred on 127, not 128: byte 0 gives -127/127 = -1, byte 128 gives 1/127
    // and byte 255 gives 128/127. The other integer depths divide by the largest positive value,
    // so their minimum falls slightly below -1 and is not clamped.
    const Case cases[] = {
        {"8-bit 0", std::string(1, '\x00'), 8, false, false, -1.0f},
        {"8-bit silence is one step up", std::string(1, '\x80'), 8, false, false, float(1.0 / 127)},
        {"8-bit 255", std::string(1, '\xFF'), 8, false, false, float(128.0 * (1.0f / 127.0f))},
        {"signed 8-bit -128", std::string(1, '\x80'), 8, false, true, float(-128.0 * (1.0f / 127.0f))},
        {"signed 8-bit 127", std::string(1, '\x7F'), 8, false, true, float(127.0 * (1.0f / 127.0f))},
        {"signed 8-bit 0", std::string(1, '\x00'), 8, false, true, 0.0f},
        {"16-bit -32768", std::string("\x00\x80", 2), 16, false, false,
         float(-32768.0 * (1.0f / 32767.0f))},
        {"16-bit 32767", std::string("\xFF\x7F", 2), 16, false, false, float(32767.0 * (1.0f / 32767.0f))},
        {"24-bit 00 00 80", std::string("\x00\x00\x80", 3), 24, false, false,
         float(-8388608.0 * (1.0f / 8388607.0f))},
        {"24-bit 01 00 00", std::string("\x01\x00\x00", 3), 24, false, false, float(1.0f / 8388607.0f)},
        {"32-bit integer minimum", std::string("\x00\x00\x00\x80", 4), 32, false, false,
         float(-2147483648.0 * 4.656613150633165e-10)},
        {"32-bit float copied", halfBytes, 32, true, false, 0.5f},
        {"32-bit float negative", quarterBytes, 32, true, false, -0.25f},
    };
    for (const Case& c : cases) {
        // Both placements: the bulk paths and the per-sample path must agree on a single sample.
        for (bool aligned : {true, false}) {
            YAudioSamples samples;
            std::vector<unsigned char> block(c.bytes.size() + 8);
            unsigned char* at = block.data() + (aligned ? 0 : 1);
            std::memcpy(at, c.bytes.data(), c.bytes.size());
            samples.ConvertFromPCM(at, int64_t(c.bytes.size()), c.bits, 1, c.isFloat, c.signed8);
            // A fatal check, since the next line reads frame 0.
            ASSERT_EQ(samples.frames, 1) << c.what;
            // EXPECT_FLOAT_EQ allows 4 units in the last place, which absorbs the different
            // rounding of the expected expressions.
            EXPECT_FLOAT_EQ(samples.channelData[0][0], c.expected) << c.what << " aligned " << aligned;
            ExpectGuards(samples);
        }
    }
    // The values the table is known by.
    YAudioSamples samples;
    // Three mono frames in one call. The signed8 argument is left at its default, and the results
    // show that this means unsigned bytes.
    samples.ConvertFromPCM("\x80\x00\xFF", 3, 8, 1, false);
    EXPECT_NEAR(samples.channelData[0][0], 0.00787, 1e-5);
    EXPECT_EQ(samples.channelData[0][1], -1.0f);
    // The same record is converted into again with another depth and frame count. -32768/32767 is
    // about -1.00003.
    samples.ConvertFromPCM("\x00\x80", 2, 16, 1, false);
    EXPECT_NEAR(samples.channelData[0][0], -1.00003, 1e-5);
    samples.ConvertFromPCM("\x00\x00\x80", 3, 24, 1, false);
    EXPECT_NEAR(samples.channelData[0][0], -1.0000001, 1e-7);
}

// Sample i, channel c of interleaved little-endian PCM by the table, in double precision.
static float Reference(const std::string& bytes, int bits, int channels, bool isFloat, int i, int c)
{
    // The sample index is i * channels + c. In 16-bit stereo, frame 3 of channel 1 starts at byte
    // (3 * 2 + 1) * 2 = 14.
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(bytes.data()) + (size_t(i) * channels + c) * size_t(bits / 8);
    // This must return before the 32-bit read below, which would run past the end on the last
    // 16-bit sample. The cast to int16_t restores the sign: bytes 00 80 become -32768.
    if (bits == 16)
        return float(double(int16_t(p[0] | p[1] << 8)) * (1.0f / 32767.0f));
    int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    if (!isFloat)
        return float(double(v) * 4.656613150633165e-10);
    float f;
    // The bits are copied rather than converted, because for float input v holds the pattern of a
    // float.
    std::memcpy(&f, &v, 4);
    return f;
}

TEST(YAudioSamples, BulkPathsMatchThePerSamplePath)
{
    // A fixed seed makes the frame counts and sample bytes the same on every run, so a failure can
    // be repeated.
    std::mt19937 random(37);
    for (bool sse : {false, true}) {
        ForcedSSEAndSSE2 forced(sse);
        for (int channels : {1, 2, 3}) {
            for (int bits : {16, 32}) {
                for (bool isFloat : {false, true}) {
                    if (isFloat && bits != 32)
                        continue;
                    // Between 1 and 300 frames, so that lengths which do not fill a whole vector,
                    // and their leftover samples, get covered too.
                    const int frames = 1 + int(random() % 300);
                    std::string bytes(size_t(frames * channels * bits / 8), '\0');
                    for (size_t i = 0; i < bytes.size(); i += 4) {
                        uint32_t v = random();
                        if (isFloat) {
                            // Scaling a random integer by 2^-31 gives a float from -1 to 1. Using
                            // the random bits directly could produce a NaN, which compares unequal
                            // even to itself.
                            float f = std::ldexp(float(int32_t(v)), -31);
                            std::memcpy(&v, &f, 4);
                        }
                        // An odd number of 16-bit samples leaves a last chunk of 2 bytes, and the
                        // minimum keeps the copy inside the string.
                        std::memcpy(bytes.data() + i, &v, std::min<size_t>(4, bytes.size() - i));
                    }
                    // Aligned bytes take the bulk paths; misaligned ones the per-sample path,
                    // except for 16-bit stereo, whose loop takes any placement.
                    std::vector<unsigned char> aligned(bytes.begin(), bytes.end());
                    Misaligned misaligned(bytes);
                    YAudioSamples bulk, single;
                    bulk.ConvertFromPCM(aligned.data(), int64_t(bytes.size()), bits, channels, isFloat);
                    single.ConvertFromPCM(misaligned.data(), int64_t(bytes.size()), bits, channels,
                                          isFloat);
                    ASSERT_EQ(bulk.frames, frames);
                    ASSERT_EQ(single.frames, frames);
                    for (int c = 0; c < channels; ++c) {
                        for (int i = 0; i < frames; ++i) {
                            const float expected = Reference(bytes, bits, channels, isFloat, i, c);
                            // Whole 32-bit integers pass through a float before the scale.
                            const float tolerance =
                                bits == 32 && !isFloat ? 4e-7f * std::fabs(expected) : 0.0f;
                            // A tolerance of zero demands equality, so only 32-bit integers are
                            // allowed any difference here.
                            ASSERT_NEAR(bulk.channelData[c][i], expected, tolerance)
                                << "sse " << sse << " channels " << channels << " bits " << bits
                                << " float " << isFloat << " frame " << i << " channel " << c;
                            // No tolerance for any depth: this path has to round exactly as the
                            // double-precision reference does.
                            ASSERT_EQ(single.channelData[c][i], expected)
                                << "sse " << sse << " channels " << channels << " bits " << bits
                                << " float " << isFloat << " frame " << i << " channel " << c;
                        }
                    }
                    ExpectGuards(bulk);
                    ExpectGuards(single);
                }
            }
        }
    }
}

TEST(YAudioSamples, InterleavedFramesGoToTheirChannels)
{
    // Three channels of 24 bits: frame i, channel c holds the value 1000 * c + i.
    std::string bytes;
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c) {
            // The values differ for every frame and channel, so a swapped or shifted sample shows.
            // The largest is 2004, stored low byte first as D4 07 00.
            int v = 1000 * c + i;
            bytes += {char(v), char(v >> 8), char(v >> 16)};
        }
    bytes += "\x01\x02";  // a partial frame
    YAudioSamples samples;
    samples.ConvertFromPCM(bytes.data(), int64_t(bytes.size()), 24, 3, false);
    // A frame is 3 * 3 = 9 bytes, so the 47 bytes hold five frames and the last 2 are ignored.
    ASSERT_EQ(samples.frames, 5);
    EXPECT_EQ(samples.channels, 3);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(samples.channelData[c][i], float((1000 * c + i) * double(1.0f / 8388607.0f)));
    ExpectGuards(samples);
}

TEST(YAudioSamples, PartialLastFrameIsDropped)
{
    YAudioSamples samples;
    // Stereo 16-bit frames take 4 bytes: 9 bytes make two frames with one byte over, and the 3
    // bytes further down make none.
    samples.ConvertFromPCM("\x01\x00\x02\x00\x03\x00\x04\x00\x05", 9, 16, 2, false);
    EXPECT_EQ(samples.frames, 2);
    samples.ConvertFromPCM("\x01\x00\x02", 3, 16, 2, false);
    EXPECT_EQ(samples.frames, 0);
    // Zero frames still leave allocated blocks, with the two guards side by side at -1 and 0.
    ExpectGuards(samples);
}

TEST(YAudioSamples, RefusesOtherDepthsBeforeAllocating)
{
    // 40 is a whole number of bytes and is refused all the same, so divisibility by 8 is not
    // enough.
    for (int bits : {0, 4, 12, 20, 40}) {
        YAudioSamples samples;
        EXPECT_YEXCEPTION(samples.ConvertFromPCM("\0\0\0\0\0\0", 6, bits, 1, false),
                          "Invalid source bitrate.", 0)
            << bits;
        EXPECT_EQ(samples.channelData[0], nullptr);
        EXPECT_EQ(samples.allocatedFrames, 0);
    }
    YAudioSamples samples;
    // 0 and 9 lie just outside the accepted range of 1 to 8 channels.
    EXPECT_EQ(Thrown([&] { samples.ConvertFromPCM("\0\0", 2, 16, 0, false); }).code, 0);
    EXPECT_EQ(Thrown([&] { samples.ConvertFromPCM("\0\0", 2, 16, 9, false); }).code, 0);
    EXPECT_EQ(samples.channelData[0], nullptr);
}

TEST(YAudioSamples, FreeKeepsShapeFieldsAndReleasesBlocks)
{
    YAudioSamples samples;
    samples.sampleRate = 48000;
    samples.bits = 24;
    samples.Allocate(3, 100);
    ASSERT_NE(samples.channelData[2], nullptr);
    EXPECT_EQ(samples.allocatedFrames, 100);
    samples.Free();
    EXPECT_EQ(samples.channels, 3);
    EXPECT_EQ(samples.sampleRate, 48000);
    EXPECT_EQ(samples.bits, 24);
    EXPECT_EQ(samples.frames, 0);
    EXPECT_EQ(samples.allocatedFrames, 0);
    // Walks the whole pointer array, not just the three channels that were in use.
    for (float* data : samples.channelData)
        EXPECT_EQ(data, nullptr);
    // The same shape after Free must not count as already allocated.
    samples.Allocate(3, 0);
    ASSERT_NE(samples.channelData[0], nullptr);
    ExpectGuards(samples);
}

TEST(YAudioSamples, SameShapeReusesBlocksOtherShapesReallocate)
{
    YAudioSamples samples;
    samples.Allocate(2, 64);
    // A marker value: finding it after the second Allocate shows that the same shape neither moves
    // nor clears the blocks.
    samples.channelData[1][5] = 42.0f;
    float* left = samples.channelData[0];
    float* right = samples.channelData[1];
    samples.Allocate(2, 64);
    EXPECT_EQ(samples.channelData[0], left);
    EXPECT_EQ(samples.channelData[1], right);
    EXPECT_EQ(samples.channelData[1][5], 42.0f);
    // A reload of the same shape converts into the same blocks.
    std::string silence(256, '\0');
    // 64 frames * 2 channels * 2 bytes = 256, the shape already held. The marker must be
    // overwritten by silence.
    samples.ConvertFromPCM(silence.data(), 256, 16, 2, false);
    EXPECT_EQ(samples.channelData[0], left);
    EXPECT_EQ(samples.channelData[1][5], 0.0f);
    // Dropping to one channel must also null the pointer of the channel no longer used.
    samples.Allocate(1, 64);
    EXPECT_EQ(samples.channels, 1);
    EXPECT_EQ(samples.channelData[1], nullptr);
    ExpectGuards(samples);
}

TEST(YAudioSamples, AllocateRefusesShapesItCannotHold)
{
    struct Case {
        int channels;
        int frames;
    };
    // Besides bad counts, two sizes are too large: 8 channels of 0x7FFFFFFF floats overflow a
    // 32-bit byte count, and (1 << 28) + 1 mono floats come to 4 bytes more than 1 GiB.
    for (Case c : {Case{0, 10}, Case{9, 10}, Case{-1, 10}, Case{1, -1}, Case{8, 0x7FFFFFFF},
                   Case{1, (1 << 28) + 1}}) {
        YAudioSamples samples;
        YException e = Thrown([&] { samples.Allocate(c.channels, c.frames); });
        EXPECT_EQ(e.code, 0) << c.channels << " x " << c.frames;
        // Guards against a false pass: this is the text to expect when nothing was thrown, and a
        // code of 0 alone would not tell the two apart.
        EXPECT_NE(U16(e.message), U16(YString("no exception")));
        EXPECT_EQ(samples.channelData[0], nullptr);
    }
    YAudioSamples samples;
    samples.Allocate(1, 1 << 20);  // well inside the bound
    EXPECT_EQ(samples.frames, 1 << 20);
}

TEST(YAudioSamples, DeinterleaveAndSwapHelpers)
{
    float source[11];
    for (int i = 0; i < 11; ++i)
        source[i] = float(i);
    float left[6] = {}, right[6] = {};
    // The count is in floats, not pairs.
    YDeinterleaveStereo(left, right, source, 11);  // five pairs and one odd value
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(left[k], float(2 * k));
        EXPECT_EQ(right[k], float(2 * k + 1));
    }
    // The odd value, source[10], has no partner and is dropped, so the sixth slot keeps its
    // initial zero.
    EXPECT_EQ(left[5], 0.0f);

    uint16_t shorts[] = {0x0102, 0xA0B0};
    // The count is in elements here, while YSwapSampleBytes below takes a length in bytes.
    YSwapBytes16(shorts, 2);
    EXPECT_EQ(shorts[0], 0x0201);
    EXPECT_EQ(shorts[1], 0xB0A0);
    uint32_t longs[] = {0x01020304};
    YSwapBytes32(longs, 1);
    EXPECT_EQ(longs[0], 0x04030201u);

    struct Case {
        int width;
        std::string expected;
    };
    // With width 4 only the first whole sample of the 6 bytes is reversed and EF stays put. Widths
    // 1 and 5 leave the bytes unchanged.
    for (const Case& c : {Case{2, "BADCFE"}, Case{3, "CBAFED"}, Case{4, "DCBAEF"},
                          Case{1, "ABCDEF"}, Case{5, "ABCDEF"}}) {
        std::string bytes = "ABCDEF";
        YSwapSampleBytes(reinterpret_cast<uint8_t*>(bytes.data()), 6, c.width);
        EXPECT_EQ(bytes, c.expected) << c.width;
    }
}
