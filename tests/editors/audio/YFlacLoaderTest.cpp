// The FLAC loader on streams encoded here with libFLAC's own encoder: every depth at the same
// level, many channels, empty, truncated and damaged streams, and the callbacks over YStream.
#include "editors/audio/YAudioSamples.h"
#include "editors/audio/YFlacDecoder.h"
#include "core/YException.h"
#include "core/YSystemText.h"
#include "tests/editors/audio/YAudioFixtures.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <FLAC/stream_encoder.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace audiofixture;

namespace {

// The encoder's output in memory; it seeks back to rewrite the stream information at the end.
struct EncodedBytes {
    std::string bytes;
    // Kept apart from the size of bytes, because after a seek back the next write replaces data
    // instead of appending.
    size_t position = 0;
};

// Overwrites at the current position and extends the string only when the write passes its end.
// With 100 bytes held and position 8, writing 34 bytes replaces bytes 8 to 41 and the size stays
// 100.
FLAC__StreamEncoderWriteStatus WriteEncoded(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                            size_t count, uint32_t, uint32_t, void* data)
{
    EncodedBytes& out = *static_cast<EncodedBytes*>(data);
    if (out.bytes.size() < out.position + count)
        out.bytes.resize(out.position + count);
    std::memcpy(out.bytes.data() + out.position, buffer, count);
    out.position += count;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Only moves the position. Should it lie past the end, the next write's resize fills the gap with
// zeros.
FLAC__StreamEncoderSeekStatus SeekEncoded(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    static_cast<EncodedBytes*>(data)->position = size_t(offset);
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus TellEncoded(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    *offset = static_cast<EncodedBytes*>(data)->position;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// A FLAC stream of interleaved samples of the given depth.
std::string EncodeFlac(const std::vector<int32_t>& interleaved, int channels, int bits, int rate)
{
    // The checks in this function are EXPECT because gtest's ASSERT macros work only in functions
    // returning void.
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    EXPECT_NE(encoder, nullptr);
    // libFLAC accepts these settings only before the stream is initialised.
    FLAC__stream_encoder_set_channels(encoder, uint32_t(channels));
    FLAC__stream_encoder_set_bits_per_sample(encoder, uint32_t(bits));
    FLAC__stream_encoder_set_sample_rate(encoder, uint32_t(rate));
    FLAC__stream_encoder_set_compression_level(encoder, 5);
    EncodedBytes out;
    // The address of out reaches each callback as its data pointer, so out has to live until the
    // encoder has finished.
    EXPECT_EQ(FLAC__stream_encoder_init_stream(encoder, WriteEncoded, SeekEncoded, TellEncoded,
                                               nullptr, &out),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        << bits << " bits, " << channels << " channels";
    const uint32_t frames = uint32_t(interleaved.size() / size_t(channels));
    // An empty signal skips this step, yet initialising and finishing still write a valid stream
    // that has a header and no audio.
    if (frames > 0) {
        EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(encoder, interleaved.data(), frames));
    }
    // Finishing flushes the last block and rewrites the stream information, so out.bytes is
    // complete only after this call.
    EXPECT_TRUE(FLAC__stream_encoder_finish(encoder));
    FLAC__stream_encoder_delete(encoder);
    return out.bytes;
}

// The level every depth is encoded at: channel c is a sine of amplitude 0.5 / (c + 1).
double Level(int frame, int channel)
{
    // Amplitude, frequency and phase all depend on the channel, so exchanged channels cannot pass.
    // The peak of 0.5 stays clear of clipping.
    return 0.5 / (channel + 1) * std::sin(frame * 0.05 * (channel + 1) + channel);
}

// Level quantised to bits (32 bits: the integer range itself).
int32_t Quantised(double level, int bits)
{
    // A level of 0.5 at 16 bits gives 0.5 * 2^15 = 16384. Levels must stay below 1.0, since at 32
    // bits 1.0 would be 2^31, outside int32_t.
    return int32_t(std::lround(std::ldexp(level, bits - 1)));
}

// Interleaves frame by frame: frame i of channel c is at index i * channels + c.
std::vector<int32_t> Signal(int frames, int channels, int bits)
{
    std::vector<int32_t> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(Quantised(Level(i, c), bits));
    return samples;
}

// A stream that records the calls the decoder makes and refuses to seek.
class CallRecordingStream : public BytesStream {
public:
    using BytesStream::BytesStream;
    // The call is recorded before the refusal, so a failed seek shows in calls too.
    void Seek(int64_t offset, int origin) override
    {
        calls += "seek;";
        if (refuseSeek)
            throw YException("Seek refused.", 256);
        BytesStream::Seek(offset, origin);
    }
    int Read(void* buffer, int count) override
    {
        calls += "read;";
        return BytesStream::Read(buffer, count);
    }
    bool refuseSeek = true;
    std::string calls;
};

} // namespace

TEST(YFlacLoader, EveryDepthComesOutAtTheSameLevel)
{
    struct Case {
        int bits;
        int channels;
    };
    // The last case has 8 channels, the most that FLAC allows.
    const Case cases[] = {{8, 1},  {8, 2},  {12, 1}, {12, 2}, {16, 1}, {16, 2},
                          {20, 1}, {20, 2}, {24, 1}, {24, 2}, {32, 1}, {32, 2}, {16, 8}};
    const int frames = 5000;  // more than one block
    for (const Case& c : cases) {
        BytesStream stream(EncodeFlac(Signal(frames, c.channels, c.bits), c.channels, c.bits, 44100));
        YAudioSamples samples;
        samples.LoadFLAC(stream);
        ASSERT_EQ(samples.frames, frames) << c.bits << " bits";
        EXPECT_EQ(samples.channels, c.channels);
        EXPECT_EQ(samples.bits, c.bits);
        EXPECT_EQ(samples.sampleRate, 44100);
        // Within the depth's quantisation of the level, whatever the depth.
        const double step = std::ldexp(1.0, 1 - std::min(c.bits, 24));
        // The tolerance is one quantisation step, 2^-15 at 16 bits. It stops shrinking at 24 bits
        // because a float carries only 24 significant bits, so 32-bit streams are held to 2^-23.
        for (int ch = 0; ch < c.channels; ++ch) {
            for (int i = 0; i < frames; ++i)
                ASSERT_NEAR(samples.channelData[ch][i], Level(i, ch), step)
                    << c.bits << " bits, channel " << ch << ", frame " << i;
            EXPECT_EQ(samples.channelData[ch][-1], 0.0f);
            EXPECT_EQ(samples.channelData[ch][frames], 0.0f);
        }
    }
}

TEST(YFlacLoader, FullScaleSamples)
{
    BytesStream stream(EncodeFlac({-32768, 32767, 0, 1}, 1, 16, 8000));
    YAudioSamples samples;
    samples.LoadFLAC(stream);
    ASSERT_EQ(samples.frames, 4);
    // FLAC levels are scaled by a power of two, so -32768 lands on -1.0 and 32767 just below 1.
    // ConvertFromPCM divides by 32767 instead and gives -1.00003 for the same minimum.
    EXPECT_NEAR(samples.channelData[0][0], -1.0, 2e-7);
    EXPECT_NEAR(samples.channelData[0][1], 32767.0 / 32768.0, 2e-7);
    EXPECT_EQ(samples.channelData[0][2], 0.0f);
    EXPECT_NEAR(samples.channelData[0][3], 1.0 / 32768.0, 1e-10);
}

TEST(YFlacLoader, ReloadOfTheSameShapeKeepsTheBlocks)
{
    const std::string flac = EncodeFlac(Signal(300, 2, 16), 2, 16, 22050);
    YAudioSamples samples;
    BytesStream first(flac), second(flac);
    samples.LoadFLAC(first);
    // An unchanged address after the second load shows that the block was reused.
    float* left = samples.channelData[0];
    samples.LoadFLAC(second);
    EXPECT_EQ(samples.channelData[0], left);
    EXPECT_EQ(samples.frames, 300);
}

TEST(YFlacLoader, EmptyTruncatedAndDamagedStreams)
{
    const std::string empty = EncodeFlac({}, 2, 16, 44100);
    BytesStream emptyStream(empty);
    YAudioSamples samples;
    samples.LoadFLAC(emptyStream);
    EXPECT_EQ(samples.frames, 0);
    // The channel count comes from the stream information, which is present even without any
    // audio.
    EXPECT_EQ(samples.channels, 2);

    const std::string whole = EncodeFlac(Signal(20000, 2, 16), 2, 16, 44100);
    std::string damagedHeader = whole;
    damagedHeader[4] = '\x7F';  // the first metadata block's type: one FLAC reserves as invalid
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The 20-byte cut keeps the marker, the 4-byte block header and 12 of the 34 bytes of stream
    // information. RIFF is as long as the marker it replaces, so only the marker is wrong.
    const Case cases[] = {
        {"truncated in the audio", whole.substr(0, whole.size() / 2)},
        {"truncated in the stream information", whole.substr(0, 20)},
        {"only the marker", whole.substr(0, 4)},
        {"damaged stream information", damagedHeader},
        {"no marker", "RIFF" + whole.substr(4)},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        BytesStream stream(c.bytes);
        EXPECT_YEXCEPTION(samples.LoadFLAC(stream), "Could not load flac file.", 0) << c.what;
    }

    YTestSandbox sandbox;
    sandbox.WriteFile("silence.flac", empty);
    sandbox.WriteFile("tune.FLAC", whole);
    sandbox.WriteFile("tune.snd", whole);
    // LoadFLAC accepted this same empty stream above; it is LoadFile that refuses a result without
    // frames.
    EXPECT_YEXCEPTION(samples.LoadFile(YFromSystemText(sandbox.Path("silence.flac"))),
                      "Empty audio file.", 0);
    // An upper-case extension and one that does not name FLAC must both reach the FLAC loader.
    for (const char* name : {"tune.FLAC", "tune.snd"}) {
        samples.LoadFile(YFromSystemText(sandbox.Path(name)));
        EXPECT_EQ(samples.frames, 20000) << name;
    }
}

TEST(YFlacLoader, CallbacksOverAStream)
{
    CallRecordingStream stream("abcdef");
    YFlacDecodeContext context(&stream);
    // The stream throws here, and the callback has to turn that into a status, because an
    // exception must not travel through libFLAC's C code.
    EXPECT_EQ(YFlacSeekCallback(nullptr, 3, &context), FLAC__STREAM_DECODER_SEEK_STATUS_ERROR);
    EXPECT_EQ(stream.calls, "seek;");
    stream.refuseSeek = false;
    // This leaves the position at 2, on which the tell and read results below depend.
    EXPECT_EQ(YFlacSeekCallback(nullptr, 2, &context), FLAC__STREAM_DECODER_SEEK_STATUS_OK);

    FLAC__uint64 value = 0;
    EXPECT_EQ(YFlacTellCallback(nullptr, &value, &context), FLAC__STREAM_DECODER_TELL_STATUS_OK);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(YFlacLengthCallback(nullptr, &value, &context), FLAC__STREAM_DECODER_LENGTH_STATUS_OK);
    EXPECT_EQ(value, 6u);

    FLAC__byte buffer[8];
    size_t bytes = 0;
    // A request for zero bytes is answered with an abort rather than with the end of the stream.
    EXPECT_EQ(YFlacReadCallback(nullptr, buffer, &bytes, &context), FLAC__STREAM_DECODER_READ_STATUS_ABORT);
    bytes = 8;
    // The count goes in as the buffer's capacity and comes back as the bytes read: 8 asked, 6 - 2
    // = 4 delivered. A short read still continues, and the end is reported only by a read that
    // delivers nothing. Reading from c also shows that the length query kept the position.
    EXPECT_EQ(YFlacReadCallback(nullptr, buffer, &bytes, &context), FLAC__STREAM_DECODER_READ_STATUS_CONTINUE);
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "cdef");
    EXPECT_TRUE(YFlacEofCallback(nullptr, &context));
    bytes = 8;
    EXPECT_EQ(YFlacReadCallback(nullptr, buffer, &bytes, &context),
              FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM);
    EXPECT_EQ(bytes, 0u);

    // A stream that knows neither its position nor its size says so.
    PipeStream pipe("xyz");
    YFlacDecodeContext piped(&pipe);
    EXPECT_EQ(YFlacTellCallback(nullptr, &value, &piped), FLAC__STREAM_DECODER_TELL_STATUS_ERROR);
    EXPECT_EQ(YFlacLengthCallback(nullptr, &value, &piped), FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR);
}

TEST(YFlacLoader, MultiplierPerDepth)
{
    struct Case {
        int bits;
        int32_t multiplier;
    };
    // From 4 to 32 bits the multiplier is 2^(32 - bits), which lifts a sample to the full 32-bit
    // range: 12 bits give 1 << 20. A depth of 3 falls outside and gets 1.
    for (Case c : {Case{4, 1 << 28}, Case{8, 1 << 24}, Case{12, 1 << 20}, Case{16, 1 << 16},
                   Case{20, 1 << 12}, Case{24, 1 << 8}, Case{31, 2}, Case{32, 1}, Case{3, 1}})
        EXPECT_EQ(YFlacMultiplier(c.bits), c.multiplier) << c.bits;
}

TEST(YFlacLoader, WriteCallbackStopsAtTheBoundAndAtChannelMismatch)
{
    BytesStream stream("");
    YFlacDecodeContext context(&stream);
    // Channels and multiplier are set by hand because no decoder runs here to supply the stream
    // information.
    context.channels = 2;
    context.multiplier = YFlacMultiplier(16);
    const FLAC__int32 left[4] = {1, -1, 2, -2}, right[4] = {3, 4, 5, 6};
    const FLAC__int32* const buffers[2] = {left, right};
    FLAC__Frame frame{};
    frame.header.blocksize = 4;
    frame.header.channels = 2;
    ASSERT_EQ(YFlacWriteCallback(nullptr, &frame, buffers, &context),
              FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE);
    // Four samples of 4 bytes each per channel.
    EXPECT_EQ(context.channelBuffers[0].GetSize(), 16);
    EXPECT_EQ(context.channelBuffers[1].GetSize(), 16);
    int32_t first;
    // Byte 4 is the second sample of the left channel: -1 * 65536 = -65536.
    context.channelBuffers[0].Seek(4, Y_SEEK_BEGIN);
    context.channelBuffers[0].Read(&first, 4);
    EXPECT_EQ(first, -65536);

    // A frame whose channels differ from the stream information's would leave channels short.
    frame.header.channels = 1;
    EXPECT_EQ(YFlacWriteCallback(nullptr, &frame, buffers, &context),
              FLAC__STREAM_DECODER_WRITE_STATUS_ABORT);
    // Collecting past the record's bound stops the decoder.
    frame.header.channels = 2;
    // The frame needs 2 channels * 4 samples * 4 bytes = 32 bytes, and only 16 remain below the
    // bound.
    context.collectedBytes = YAudioSamples::kMaxSampleBytes - 16;
    EXPECT_EQ(YFlacWriteCallback(nullptr, &frame, buffers, &context),
              FLAC__STREAM_DECODER_WRITE_STATUS_ABORT);
    // The size is still that of the first frame, so neither refused frame added anything to this
    // channel.
    EXPECT_EQ(context.channelBuffers[0].GetSize(), 16);
}
