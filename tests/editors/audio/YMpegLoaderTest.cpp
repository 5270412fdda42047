// The MPEG audio loader on files the lame encoder writes from sines made here: every MPEG
// version, constant, variable and free bit rates, tags, junk, RIFF, "INFO" and system-stream
// containers, streams that cannot seek, hostile lengths, and the choice of loader by extension.
#include "editors/audio/YAudioSamples.h"
#include "editors/audio/YMpegDecoder.h"
#include "editors/audio/YMpegInputAdapter.h"
#include "core/YSystemText.h"
#include "tests/editors/audio/YMpegFixtures.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace mpegfixture;

namespace {

// Each kind gives 1.5 s of signal, 66150 source frames at 44100 Hz, 33075 at 22050 and 12000 at
// 8000. The name is the key under which Encoded caches the bytes, so two kinds that shared a name
// would also share the first one's encoding, whatever their options.
const Kind kMono{"cbr-mono", 44100, 1, 1.5, "-b 128 --cbr -m m"};
const Kind kStereo{"cbr-stereo", 44100, 2, 1.5, "-b 128 --cbr -m s"};
// The sine starts at 0.3 s, frame 13230. Compare looks from frame 33075 on, so the silence does
// not enter the correlation.
const Kind kVbrQuietStart{"vbr-quiet", 44100, 1, 1.5, "-V 2 -m m", 0.3};
const Kind kVbrLoud{"vbr-loud", 44100, 1, 1.5, "-V 2 -m m"};
const Kind kFree{"free-format", 44100, 1, 1.5, "--freeformat -b 200 -m m"};
const Kind kMpeg2{"mpeg2", 22050, 2, 1.5, "-b 64 -m j"};
const Kind kMpeg25{"mpeg25", 8000, 1, 1.5, "-b 32 -m m"};
const Kind kId3v2{"id3v2", 44100, 1, 1.5, "-b 128 --cbr -m m --tt Sine --ta Here --id3v2-only"};
const Kind kId3v1{"id3v1", 44100, 1, 1.5, "-b 128 --cbr -m m --tt Sine --ta Here --id3v1-only"};

// One MPEG frame of the rate's version, and the encoder's and decoder's delay.
int FrameSamples(int rate) { return rate >= 32000 ? 1152 : 576; }
// The sum, 1105 samples, widens both the lag search in Compare and the length tolerance in
// ExpectSine.
const int kCodecDelay = 576 + 529;

// The best normalised correlation of channel with the kind's sine over the lags a codec may
// add, on a stretch from the middle; and the level of the two over that stretch.
struct Match {
    // Below any correlation Compare can compute, so the first lag that fits replaces it. If no lag
    // fits, it stays at -1 and ExpectSine's check against 0.95 fails.
    double correlation = -1;
    double levelRatio = 0;
};

// Slides a fixed stretch of the source over the decoded channel and keeps the lag with the highest
// correlation. A sine matches itself again a period later, about 100 samples for 440 Hz at 44100,
// so the result speaks for shape and level and not for exact position.
Match Compare(const YAudioSamples& samples, const Kind& kind, int channel)
{
    // Long enough for many periods: at 44100 Hz it holds about 20 of the 440 Hz sine.
    const int length = 2048;
    const int start = SourceFrames(kind) / 2;
    // 1152 + 1105 = 2257 samples for the 44100 Hz kinds, 576 + 1105 = 1681 for the lower rates.
    const int maxLag = FrameSamples(kind.rate) + kCodecDelay;
    std::vector<double> source(length);
    double sourceEnergy = 0;
    for (int i = 0; i < length; ++i) {
        source[size_t(i)] = Sine(kind, start + i, channel);
        sourceEnergy += source[size_t(i)] * source[size_t(i)];
    }
    // Nearest lags first: a decoder that removes the codec's delay matches at once.
    Match best;
    // Two steps per distance cover the lags from -maxLag to maxLag, and a correlation of 0.99 ends
    // the search early.
    for (int step = 0; step <= 2 * maxLag && best.correlation < 0.99; ++step) {
        // Steps 0, 1, 2, 3, 4 give the lags 0, -1, 1, -2, 2. An odd step plus one is even, so the
        // division is exact.
        const int lag = step % 2 ? -(step + 1) / 2 : step / 2;
        // Keeps the stretch inside the decoded frames; audio that came out short only loses lags
        // here, and its length is judged in ExpectSine.
        if (start + lag < 0 || start + lag + length > samples.frames)
            continue;
        const float* decoded = samples.channelData[channel] + start + lag;
        double product = 0, energy = 0;
        for (int i = 0; i < length; ++i) {
            product += decoded[i] * source[size_t(i)];
            energy += double(decoded[i]) * decoded[i];
        }
        // Dividing by both energies makes the value independent of loudness, which is why the
        // level is reported separately. The tiny addend turns a silent decoded stretch into a
        // correlation of 0 instead of 0 divided by 0.
        const double correlation = product / std::sqrt(energy * sourceEnergy + 1e-30);
        if (correlation > best.correlation)
            best = {correlation, std::sqrt(energy / sourceEnergy)};
    }
    return best;
}

// The kind's audio came through: rate, channels, length within a frame and the codec delay,
// and the sine's shape and level.
void ExpectSine(const YAudioSamples& samples, const Kind& kind, const std::string& what)
{
    EXPECT_EQ(samples.sampleRate, kind.rate) << what;
    EXPECT_EQ(samples.bits, 16) << what;
    // The channel count must hold before channelData is indexed below. The assertion leaves only
    // this helper, so the calling test carries on with its next check.
    ASSERT_EQ(samples.channels, kind.channels) << what;
    // For a 44100 Hz kind the length may differ from 66150 by up to 2257 frames; tests that need
    // the exact count check it themselves.
    EXPECT_NEAR(samples.frames, SourceFrames(kind), FrameSamples(kind.rate) + kCodecDelay) << what;
    for (int c = 0; c < kind.channels; ++c) {
        const Match match = Compare(samples, kind, c);
        EXPECT_GT(match.correlation, 0.95) << what << " channel " << c;
        EXPECT_NEAR(match.levelRatio, 1.0, 0.1) << what << " channel " << c;
        // The record is expected to keep a zero sample on either side of the audio, at index -1
        // and at index frames, so both reads rely on that room being allocated.
        EXPECT_EQ(samples.channelData[c][-1], 0.0f) << what;
        EXPECT_EQ(samples.channelData[c][samples.frames], 0.0f) << what;
    }
}

// Both streams are built over the same bytes and one is handed to the loader. The cast gives the
// two branches of the conditional a common type, since neither stream class converts to the other.
void LoadFrom(YAudioSamples& samples, const std::string& bytes, bool seekable)
{
    BytesStream memory(bytes);
    RefusingStream refusing(bytes);
    samples.LoadMPEG(seekable ? static_cast<YStream&>(memory) : refusing);
}

// Repeats the sentence until it is long enough and then cuts it, so the result has exactly the
// requested size.
std::string Junk(size_t size)
{
    // Text: nothing in it looks like a frame sync.
    std::string junk;
    while (junk.size() < size)
        junk += "not audio, only words before the first frame; ";
    return junk.substr(0, size);
}

} // namespace

TEST(YMpegLoader, EveryVersionAndBitRateLoadsAsTheSine)
{
    for (const Kind* kind : {&kMono, &kStereo, &kVbrQuietStart, &kVbrLoud, &kFree, &kMpeg2,
                             &kMpeg25, &kId3v2, &kId3v1}) {
        const std::string& mp3 = Encoded(*kind);
        // Encoded returns an empty string when lame fails; stopping here avoids a row of
        // misleading loader failures.
        ASSERT_FALSE(mp3.empty()) << kind->name;
        for (bool seekable : {true, false}) {
            YAudioSamples samples;
            LoadFrom(samples, mp3, seekable);
            const std::string what = std::string(kind->name) + (seekable ? "" : " as it comes");
            ExpectSine(samples, *kind, what);
            // The decoder also removes the delay and padding that the encoder's information
            // frame records: no frame at the start was passed over.
            EXPECT_EQ(samples.frames, SourceFrames(*kind)) << what;
        }
    }
}

TEST(YMpegLoader, VariableBitRateIsNotCut)
{
    // The first frame's bit rate says nothing about the length of the rest.
    YAudioSamples constant;
    LoadFrom(constant, Encoded(kMono), true);
    // These kinds share kMono's rate, channel count and duration, so their decoded lengths can be
    // compared directly, give or take one frame of 1152 samples.
    for (const Kind* kind : {&kVbrQuietStart, &kVbrLoud, &kFree}) {
        YAudioSamples variable;
        LoadFrom(variable, Encoded(*kind), true);
        EXPECT_NEAR(variable.frames, constant.frames, 1152) << kind->name;
    }
}

TEST(YMpegLoader, ContainersAroundTheFrames)
{
    // References into Encoded's cache stay valid while further kinds are added, because a std::map
    // does not move its entries.
    const std::string& mono = Encoded(kMono);
    const std::string& stereo = Encoded(kStereo);
    const std::string& tagged = Encoded(kId3v1);
    // The RIFF size field is 0 although chunks follow, so these cases pass only if the loader does
    // not take its limit from that field.
    const std::string riff = "RIFF" + LE32(0) + "WAVE";
    const std::string fmt = WaveChunk("fmt ", WaveFormat(0x55, 1, 44100, 0));
    struct Case {
        const char* what;
        std::string bytes;
        const Kind* kind;
    };
    // The "data" length 0xFFFFFFF0 lies far past the end, and the audio up to the end must still
    // load. The INFO block is filled with 0xFF, which could pass for the start of a frame sync if
    // it were searched instead of skipped. A 128 kbit/s frame at 44100 Hz takes about 418 bytes,
    // so packets of 333 bytes split frames and the loader has to join them.
    const Case cases[] = {
        {"900 bytes of junk", Junk(900) + mono, &kMono},
        {"junk and an ID3v1 tag", Junk(900) + tagged, &kId3v1},
        {"RIFF", riff + fmt + WaveChunk("data", stereo) + WaveChunk("LIST", "odd"), &kStereo},
        // Frames after the "data" chunk are not its.
        {"RIFF with frames after the data", riff + fmt + WaveChunk("data", mono) + WaveChunk("junk", mono),
         &kMono},
        {"RIFF with a length past the end", riff + fmt + "data" + LE32(0xFFFFFFF0u) + mono, &kMono},
        {"an INFO block", "INFO" + BE32(300) + std::string(300, '\xFF') + mono, &kMono},
        {"a system stream", SystemStream(stereo), &kStereo},
        {"a system stream of small packets", SystemStream(mono, 333), &kMono},
    };
    for (const Case& c : cases) {
        YAudioSamples plain;
        // The reference is the same encoding without its container; kinds are told apart by
        // address.
        LoadFrom(plain, c.kind == &kId3v1 ? tagged : c.kind == &kMono ? mono : stereo, true);
        for (bool seekable : {true, false}) {
            const std::string what = std::string(c.what) + (seekable ? "" : " as it comes");
            YAudioSamples samples;
            // A code of -1 means that nothing was thrown, so an unexpected exception is reported
            // with its message and the case's name.
            const YException failure = Thrown([&] { LoadFrom(samples, c.bytes, seekable); });
            ASSERT_EQ(failure.code, -1) << what << ": " << testing::PrintToString(failure.message);
            ExpectSine(samples, *c.kind, what);
            // Nothing was lost or added by the container.
            EXPECT_EQ(samples.frames, plain.frames) << what;
        }
    }
}

TEST(YMpegLoader, AnID3v1TagAfterJunkIsNotDecoded)
{
    const std::string bytes = Junk(900) + Encoded(kId3v1);
    RecordingStream stream(bytes);
    YAudioSamples samples;
    samples.LoadMPEG(stream);
    // An ID3v1 tag is the last 128 bytes of a file and opens with the three letters "TAG". Reads
    // may therefore reach size - 125 and no further.
    EXPECT_GT(samples.frames, 0);
    // Only the tag's marker was looked at.
    EXPECT_LE(stream.furthest, int64_t(bytes.size()) - 128 + 3);
}

TEST(YMpegLoader, DamagedFramesEndTheAudio)
{
    // Frames after a long stretch of damage are lost; those before it are kept.
    const std::string& mono = Encoded(kMono);
    // The audio is split at half its bytes with 5000 zero bytes between, which is about twelve
    // frames' worth at this bit rate and holds no frame sync.
    const std::string damaged = mono.substr(0, mono.size() / 2) + std::string(5000, '\0') +
                                mono.substr(mono.size() / 2);
    YAudioSamples whole, samples;
    LoadFrom(whole, mono, true);
    LoadFrom(samples, damaged, true);
    EXPECT_EQ(samples.sampleRate, 44100);
    // With 66150 frames in the whole, the result must lie between 26460 and 39690, around the half
    // that precedes the gap.
    EXPECT_GT(samples.frames, whole.frames * 4 / 10);
    EXPECT_LT(samples.frames, whole.frames * 6 / 10);
}

TEST(YMpegLoader, Failures)
{
    const std::string& mono = Encoded(kMono);
    // The fixed seed makes the noise the same on every run.
    std::mt19937 random(4321);
    std::string noise(3000, '\0');
    for (char& byte : noise)
        byte = char(random());
    const std::string riff = "RIFF" + LE32(0) + "WAVE";
    const std::string fmt = WaveChunk("fmt ", WaveFormat(0x55, 1, 44100, 0));
    const std::string badRiff = Invalid("Invalid MPEG header in WAVe file.");
    const std::string noDecoder = Invalid("Error initializing MPEG decoder.");
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    const std::string id3Header = std::string("ID3\x03\x00\x00", 6);
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // The expected message shows where loading stops. Broken RIFF chunks and a negative INFO
    // length give the header error, while lengths that merely run past the end leave nothing to
    // decode. An ID3v2 size has seven bits per byte, so four 0x7F bytes mean 268435455. The video
    // packet's 0xFFFF also swallows the audio packet behind it, as both copies of the mono file
    // together are shorter than 65535 bytes.
    const Case cases[] = {
        {"empty", "", noDecoder},
        {"random bytes", noise, noDecoder},
        {"a truncated first frame", mono.substr(0, 300), noDecoder},
        {"RIFF without data", riff + fmt + WaveChunk("LIST", mono), badRiff},
        {"RIFF cut in a chunk header", riff + fmt + "da", badRiff},
        {"RIFF chunk length past the end", riff + "LIST" + LE32(0x7FFFFFF0) + mono, badRiff},
        {"RIFF chunk length negative", riff + "LIST" + LE32(0x80000000u) + mono, badRiff},
        {"INFO length negative", "INFO" + BE32(0x80000000u) + mono, badRiff},
        {"INFO length past the end", "INFO" + BE32(0x7FFFFFFF) + mono, noDecoder},
        {"ID3v2 size past the end", id3Header + "\x7F\x7F\x7F\x7F" + mono, noDecoder},
        {"not an MPEG-1 pack", StartCode(0xBA) + std::string("\x44\x00\x04\x00\x04\x01", 6) +
                                   std::string(100, '\0'),
         Invalid("MPEG stream header error.")},
        {"a pack cut short", StartCode(0xBA) + "\x21", Invalid("MPEG stream header error.")},
        {"an audio packet longer than the stream",
         PackHeader() + Packet(0xC0, mono.substr(0, 300), 0xFFFF), noDecoder},
        {"a video packet longer than the stream",
         PackHeader() + Packet(0xE0, mono, 0xFFFF) + Packet(0xC0, mono), noDecoder},
        {"a packet header longer than its packet",
         PackHeader() + StartCode(0xC0) + BE16(3) + "\xFF\x21\x00" + Packet(0xC0, mono), noDecoder},
    };
    for (const Case& c : cases) {
        for (bool seekable : {true, false}) {
            YAudioSamples samples;
            EXPECT_YEXCEPTION(LoadFrom(samples, c.bytes, seekable), c.message, 256)
                << c.what << (seekable ? "" : " as it comes");
            // A failed load must leave a fresh record without sample blocks.
            EXPECT_EQ(samples.channelData[0], nullptr) << c.what;
        }
    }
}

TEST(YMpegLoader, TooLongAudioIsRefused)
{
    const std::string& mono = Encoded(kMono);
    BytesStream stream(mono);
    YMpegInputAdapter whole(stream);
    // The first decode, under the largest permitted limit, supplies the true PCM size from which
    // the limits below are derived.
    const YMpegPCM pcm = YDecodeMpeg(whole, int64_t(mono.size()), YMpegMaxPCMBytes());
    ASSERT_GT(pcm.bytes.size(), 0u);
    // Exactly the allowed size passes; one frame of PCM less does not.
    for (int64_t limit : {int64_t(pcm.bytes.size()), int64_t(pcm.bytes.size()) - 2, int64_t(4096)}) {
        // Decoding consumes its input, so each limit gets a new stream and adapter.
        BytesStream again(mono);
        YMpegInputAdapter input(again);
        if (limit == int64_t(pcm.bytes.size()))
            EXPECT_EQ(YDecodeMpeg(input, int64_t(mono.size()), limit).bytes, pcm.bytes);
        else
            EXPECT_YEXCEPTION(YDecodeMpeg(input, int64_t(mono.size()), limit),
                              Invalid("The audio file is too long."), 256)
                << limit;
    }
    // The limit is what the record takes once the samples are floats.
    EXPECT_EQ(YMpegMaxPCMBytes() * 2, YAudioSamples::kMaxSampleBytes);
}

TEST(YMpegLoader, ReloadKeepsTheBlocksOfTheSameShape)
{
    YAudioSamples samples;
    LoadFrom(samples, Encoded(kStereo), true);
    const float* left = samples.channelData[0];
    // The junk changes the file but not the decoded shape, so the pointer must stay the same.
    LoadFrom(samples, Junk(100) + Encoded(kStereo), true);
    EXPECT_EQ(samples.channelData[0], left);
    // Another rate and length follow in the same record; only the new rate is checked, as the
    // blocks may then move.
    LoadFrom(samples, Encoded(kMpeg2), true);
    EXPECT_EQ(samples.sampleRate, 22050);
}

TEST(YMpegInputAdapter, PeekSeekAndSkip)
{
    const std::string bytes = "0123456789";
    for (bool seekable : {true, false}) {
        BytesStream memory(bytes);
        RefusingStream refusing(bytes);
        YMpegInputAdapter input(seekable ? static_cast<YStream&>(memory) : refusing);
        EXPECT_EQ(input.CanSeek(), seekable);
        EXPECT_EQ(input.Length(), seekable ? 10 : -1);
        // Peeks leave the position at 0, and the second, longer one must extend what the first has
        // buffered. Read then takes 3 bytes and Skip 2, so position 5 leaves "56789" for a request
        // of 16. At the end Skip reports 0 instead of failing.
        char buffer[16] = {};
        EXPECT_EQ(input.Peek(buffer, 4), 4);
        EXPECT_EQ(std::string(buffer, 4), "0123");
        EXPECT_EQ(input.Peek(buffer, 6), 6);
        EXPECT_EQ(std::string(buffer, 6), "012345");
        EXPECT_EQ(input.Read(buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), "012");
        EXPECT_EQ(input.GetPosition(), 3);
        EXPECT_EQ(input.Skip(2), 2);
        EXPECT_EQ(input.Read(buffer, 16), 5);
        EXPECT_EQ(std::string(buffer, 5), "56789");
        EXPECT_TRUE(input.AtEnd());
        EXPECT_EQ(input.Skip(100), 0);
        if (seekable) {
            EXPECT_EQ(input.SeekTo(2), 2);
            // Skip returns the bytes actually passed: from position 2 of 10 only 8 are left.
            EXPECT_EQ(input.Skip(100), 8);
        } else {
            // The code is 1 and not the 256 RefusingStream throws with, so the stream's own error
            // must not be what reaches the caller.
            EXPECT_EQ(Thrown([&] { input.SeekTo(2); }).code, 1);
        }
    }
}

// Writes files into a sandbox that is new for each test, for the loader entry points that take a
// path instead of a stream.
class YMpegFiles : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        sandbox.WriteFile(name, bytes);
        return sandbox.Path(name);
    }
    static YString Y(const std::string& path) { return YFromSystemText(path); }

    YTestSandbox sandbox;
};

TEST_F(YMpegFiles, ByExtensionAndAsTheLastFallback)
{
    const std::string& mp3 = Encoded(kStereo);
    // The upper-case name checks that the extension's case does not matter; the last two names
    // give no hint, so the content has to be recognised.
    for (const char* name : {"song.mp3", "song.MP3", "song.dat", "song"}) {
        YAudioSamples samples;
        samples.LoadFile(Y(Write(name, mp3)));
        ExpectSine(samples, kStereo, name);
    }
    YAudioSamples samples;
    // This RIFF has no "fmt " chunk, so the loader must find the audio from "data" alone.
    samples.LoadMPEGFile(Y(Write("riff.bin", "RIFF" + LE32(0) + "WAVE" + WaveChunk("data", mp3))));
    ExpectSine(samples, kStereo, "LoadMPEGFile");
    // ".mp3" commits to the MPEG loader, whose failure is the caller's.
    const std::string wave = SimpleWave(1, 1, 8000, 16, std::string(100, '\0'));
    EXPECT_YEXCEPTION(samples.LoadFile(Y(Write("wave.mp3", wave))),
                      Invalid("Error initializing MPEG decoder."), 256);
}
