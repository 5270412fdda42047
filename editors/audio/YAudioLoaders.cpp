// The WAVE, AIFF and own-format loaders of YAudioSamples, their file variants and the choice of
// loader by extension.
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YMemory.h"
#include "core/YTranslationTable.h"
#include "editors/audio/YAudioInput.h"
#include "editors/audio/YAudioSamples.h"
#include "editors/audio/YWaveFileReader.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted by 24
// would not fit a signed int.
uint32_t Big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t Big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Little32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template <class Loader> void LoadFromFile(const YString& path, Loader load)
{
    YStdFileStream file(path, Y_FILE_READ);
    load(file);
}

} // namespace

// The first two bytes hold the sign and a 15-bit exponent biased by 16383, the next eight a 64-bit
// mantissa whose top bit is the integer part. The mantissa is scaled in two halves: the high word
// by 2^(exponent - 16383 - 31), the low word by 32 powers less. For 40 0E AC 44 and six zero
// bytes, the exponent is 16398, so 0xAC440000 is scaled by 2^-16 and gives 44100.
double YExtendedToDouble(const uint8_t* bytes)
{
    const bool negative = (bytes[0] & 0x80) != 0;
    const int exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
    const uint32_t high = Big32(bytes + 2);
    const uint32_t low = Big32(bytes + 6);
    double value;
    // Infinities and NaNs both become HUGE_VAL, which the rate check in LoadAIFF then refuses.
    if (exponent == 0x7FFF)
        value = HUGE_VAL;
    else if (exponent == 0 && high == 0 && low == 0)
        value = 0.0;
    else
        value = std::ldexp(double(high), exponent - 16414) + std::ldexp(double(low), exponent - 16446);
    return negative ? -value : value;
}

void YAudioSamples::LoadWave(YStream& stream)
{
    // Freed before anything is read, so an exception further on cannot leave the samples of an
    // earlier load in the record.
    Free();
    YWaveFileReader reader;
    reader.ReadHeader(stream);
    bits = reader.bits;
    floatSource = reader.isFloat ? 1 : 0;
    // The divisor is the size of one frame in bytes, and the division drops a partial last frame:
    // 10 bytes of 16-bit stereo make 2 frames.
    const int64_t newFrames = reader.dataLength / (reader.bits / 8 * reader.channels);
    sampleRate = reader.sampleRate;
    Allocate(reader.channels, int(newFrames));
    reader.ReadSamples(*this);
}

// Walks the chunks until the sound data is found and converted; whatever follows it is not read.
// The loop has no end test of its own: a stream without sound data ends it through the exception
// from YReadRequired.
void YAudioSamples::LoadAIFF(YStream& stream)
{
    Free();
    uint8_t header[12];
    // Four bytes are read and compared before the next eight, so a short stream of another kind is
    // reported as not being AIFF and not as a read error.
    YReadRequired(stream, header, 4);
    if (std::memcmp(header, "FORM", 4) != 0)
        YThrowAudioContents("The stream is not an AIFF standard file.");
    YReadRequired(stream, header + 4, 8);
    if (std::memcmp(header + 8, "AIFF", 4) != 0)
        YThrowAudioContents("The stream is not an AIFF standard file.");
    bool haveCommon = false;
    int newChannels = 0, newBits = 0;
    for (;;) {
        uint8_t chunk[8];
        YReadRequired(stream, chunk, 8);
        const uint32_t length = Big32(chunk + 4);
        if (std::memcmp(chunk, "COMM", 4) == 0) {
            if (length < 18)
                YThrowAudioContents("Invalid common chunk length.");
            uint8_t common[18];
            // The frame count in bytes 2 to 5 is not used; the number of frames follows from the
            // length of the sound data.
            YReadRequired(stream, common, 18);
            floatSource = 0;
            // The count is taken as signed, so 0xFFFF becomes -1 and fails the format check, which
            // must pass before either value is used as a divisor.
            newChannels = int16_t(Big16(common));
            newBits = Big16(common + 6);
            YCheckAudioFormat(newChannels, newBits);
            const double rate = YExtendedToDouble(common + 8);
            // Rounded half up; a rate that does not fit a positive 32-bit count is no rate.
            const double rounded = std::floor(rate) + (rate - std::floor(rate) >= 0.5 ? 1 : 0);
            // An infinite rate stays infinite through the rounding and fails the upper bound. A
            // rate of 0.5 rounds up to 1 and is accepted.
            if (!(rounded >= 1 && rounded <= 2147483647.0))
                YThrowAudioContents("Invalid sample rate.");
            sampleRate = int(rounded);
            bits = newBits;
            haveCommon = true;
            if (length > 18)
                YSkipAudioBytes(stream, int64_t(length) - 18);
        } else if (std::memcmp(chunk, "SSND", 4) == 0) {
            uint8_t offsets[8];
            YReadRequired(stream, offsets, 8);
            if (!haveCommon)
                YThrowAudioContents("Sound data chunk before common chunk.");
            const uint32_t offset = Big32(offsets);
            // The length is tested first because length - 8 is unsigned and would wrap to a huge
            // value for a shorter chunk.
            if (length < 8 || offset > length - 8)
                YThrowAudioContents("Invalid sound data offset.");
            // The chunk length includes the 8 bytes of offset fields just read. Length 108 with
            // offset 4 leaves 96 bytes, or 24 frames of 16-bit stereo.
            const int64_t count = int64_t(length) - offset - 8;
            const int sampleBytes = newBits / 8;
            if (offset > 0)
                YSkipAudioBytes(stream, offset);
            // haveCommon guarantees a non-zero divisor here. The limit checked also keeps count
            // within an int for the read below, since no sample takes more than 4 bytes.
            YCheckAudioData(stream, count / (sampleBytes * newChannels), newChannels, count);
            auto data = YAllocateAudioArray<uint8_t>(size_t(std::max<int64_t>(count, 1)));
            if (count > 0 && stream.Read(data.get(), int(count)) < count)
                YThrowAudioContents("Could not load AIFF samples.");
            // ConvertFromPCM expects little-endian samples, so the swap has to come first.
            // One-byte samples pass through it unchanged.
            YSwapSampleBytes(data.get(), count, sampleBytes);
            // AIFF's 8-bit samples are signed.
            ConvertFromPCM(data.get(), count, newBits, newChannels, false, true);
            return;
        } else {
            // Chunks are padded to an even length.
            YSkipAudioBytes(stream, (int64_t(length) + 1) & ~int64_t(1));
        }
    }
}

// Reads a 60-byte little-endian header and then the channels one after another, not interleaved,
// as 32-bit integers. The header gives the rate at byte 36, channels at 40, frames at 44 and the
// float scale at 48.
void YAudioSamples::LoadYAF(YStream& stream)
{
    Free();
    uint8_t header[60];
    if (stream.Read(header, 60) < 60)
        YThrowAudioContents("No YAF header found.");
    const int32_t rate = int32_t(Little32(header + 36));
    const int32_t newChannels = int32_t(Little32(header + 40));
    const int32_t newFrames = int32_t(Little32(header + 44));
    if (std::memcmp(header, "YAF1", 4) != 0 || rate <= 0 || newChannels <= 0 || newFrames <= 0)
        YThrowAudioContents("Invalid YAF header.");
    if (newChannels > kMaxChannels)
        YThrowAudioContents("Invalid channel count.");
    // Widened before multiplying, because frames times channels times 4 can exceed 32 bits before
    // the check has refused it.
    YCheckAudioData(stream, newFrames, newChannels, int64_t(newFrames) * newChannels * 4);
    float scale;
    uint32_t scaleBits = Little32(header + 48);
    std::memcpy(&scale, &scaleBits, 4);
    peak = scale;
    sampleRate = rate;
    bits = 32;
    Allocate(newChannels, newFrames);
    // The largest integer maps to the stored scale: with a scale of 0.5, a sample of 2147483647
    // becomes 0.5.
    const double factor = double(scale) / 2147483647.0;
    uint8_t block[4096];
    for (int c = 0; c < newChannels; ++c) {
        float* target = channelData[c];
        for (int done = 0; done < newFrames;) {
            // A block holds 1024 samples, so 2500 frames are read as pieces of 1024, 1024 and 452.
            const int piece = std::min(newFrames - done, int(sizeof block / 4));
            const int got = stream.Read(block, piece * 4);
            // A short read still has its whole samples converted before the exception below, so
            // the record then holds part of the data.
            for (int i = 0; i < got / 4; ++i)
                target[done + i] = float(double(int32_t(Little32(block + 4 * i))) * factor);
            if (got < piece * 4)
                YThrowAudioContents("Could not load samples.");
            done += piece;
        }
    }
}

void YAudioSamples::LoadWaveFile(const YString& path)
{
    LoadFromFile(path, [this](YStream& file) { LoadWave(file); });
}

void YAudioSamples::LoadAIFFFile(const YString& path)
{
    LoadFromFile(path, [this](YStream& file) { LoadAIFF(file); });
}

void YAudioSamples::LoadYAFFile(const YString& path)
{
    LoadFromFile(path, [this](YStream& file) { LoadYAF(file); });
}

void YAudioSamples::LoadFLACFile(const YString& path)
{
    LoadFromFile(path, [this](YStream& file) { LoadFLAC(file); });
}

void YAudioSamples::LoadMPEGFile(const YString& path)
{
    LoadFromFile(path, [this](YStream& file) { LoadMPEG(file); });
}

// A known extension commits to its loader, whose exceptions reach the caller. Only an unknown
// extension leads to trying the loaders in turn.
void YAudioSamples::LoadFile(const YString& path)
{
    const YString extension = YGetFileExtension(path);
    auto is = [&](const char* name) { return YString::CompareNoCase(extension, name) == 0; };
    auto unknown = [&] {
        return YException(YFormatter(YTranslate("Unknown audio format {0}.")).Arg(path).GetText(),
                          Y_ERROR_GENERAL);
    };
    if (is("mp3")) {
        LoadMPEGFile(path);
    } else if (is("flac")) {
        LoadFLACFile(path);
    } else if (is("wav")) {
        LoadWaveFile(path);
    } else if (extension.GetLength() >= 3 &&
               YString::CompareNoCase(extension, 0, "aif", 0, 3) == 0) {
        // Only the first three letters count, so "aiff" comes here as well as "aif".
        LoadAIFFFile(path);
    } else if (is("yaf")) {
        LoadYAFFile(path);
    } else {
        using Loader = void (YAudioSamples::*)(const YString&);
        static constexpr Loader kInOrder[] = {&YAudioSamples::LoadWaveFile,
                                              &YAudioSamples::LoadAIFFFile,
                                              &YAudioSamples::LoadYAFFile,
                                              &YAudioSamples::LoadFLACFile,
                                              &YAudioSamples::LoadMPEGFile};
        bool loaded = false;
        // Each attempt opens the file anew, so a loader that gave up halfway does not leave the
        // next one in mid-stream. With MPEG last, the loader that accepts leading junk runs only
        // after the others have refused the file.
        for (Loader loader : kInOrder) {
            try {
                (this->*loader)(path);
                loaded = true;
                break;
            } catch (const YException&) {
            }
        }
        if (!loaded)
            throw unknown();
    }
    // Reached after a successful load by either route. An AIFF file with an empty sound chunk, for
    // example, loads without error and is refused here.
    if (frames < 1)
        throw YException("Empty audio file.", Y_ERROR_GENERAL);
}
