/*
 * Parses a RIFF WAVE stream in two steps. ReadHeader walks the chunks, keeps the sample format in
 * the public fields and stops with the stream at the first data byte; ReadSamples then pulls the
 * data from that same stream into a record the caller has already shaped. Only a bare pointer to
 * the stream is kept between the two, so the stream must outlive the reading.
 */
#include "editors/audio/YWaveFileReader.h"

#include "core/YException.h"
#include "core/YMemory.h"
#include "editors/audio/YAudioInput.h"
#include "editors/audio/YAudioSamples.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more never reaches
// the sign bit of an int. The bytes 10 00 00 00 (hex) give 16 on a host of either byte order.
uint32_t WaveLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Little16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads count bytes, or throws "Could not load WAV samples.".
void ReadSampleBytes(YStream& stream, void* target, int64_t count)
{
    uint8_t* bytes = static_cast<uint8_t*>(target);
    while (count > 0) {
        // The piece has to fit an int, so a longer count is split: 3 GiB takes three reads of 1 <<
        // 30 bytes.
        int piece = int(std::min<int64_t>(count, 1 << 30));
        if (stream.Read(bytes, piece) < piece)
            YThrowAudioContents("Could not load WAV samples.");
        bytes += piece;
        count -= piece;
    }
}

} // namespace

YWaveFileReader::~YWaveFileReader() { stream = nullptr; }

void YWaveFileReader::ReadHeader(YStream& source)
{
    uint8_t header[12];
    if (source.Read(header, 12) < 12)
        YThrowAudioContents("No WAVe header found.");
    if (std::memcmp(header, "RIFF", 4) != 0)
        YThrowAudioContents("The stream is not a RIFF standard file.");
    if (std::memcmp(header + 8, "WAVE", 4) != 0)
        YThrowAudioContents("Note a WAVe file.");
    bool haveFormat = false;
    for (;;) {
        uint8_t id[4];
        if (source.Read(id, 4) < 4)
            YThrowAudioContents("No chunk identifier found.");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // The 4-byte chunk length and the 16 bytes of fields are read together, so the offsets
            // below count from the length: tag at 4, channels at 6, rate at 8, bits at 18.
            uint8_t format[20];
            if (source.Read(format, 20) < 20)
                YThrowAudioContents("No format chunk found.");
            uint32_t length = WaveLittle32(format);
            if (length < 16)
                YThrowAudioContents("Invalid format chunk length.");
            int tag = Little16(format + 4);
            if (tag != 1 && tag != 3)
                YThrowAudioContents("Invalid WAVe file format tag contents.");
            formatKind = tag == 3 ? 1 : 0;
            isFloat = tag == 3;
            channels = Little16(format + 6);
            sampleRate = int(WaveLittle32(format + 8));
            bits = Little16(format + 18);
            YCheckAudioFormat(channels, bits);
            if (isFloat && bits != 32)
                YThrowAudioContents("Invalid sample size.");
            haveFormat = true;
            // The 16 field bytes are already consumed; a length of 18 leaves 2 bytes to skip.
            if (length > 16)
                YSkipAudioBytes(source, int64_t(length) - 16);
        } else if (std::memcmp(id, "data", 4) == 0) {
            uint8_t lengthBytes[4];
            if (source.Read(lengthBytes, 4) < 4)
                YThrowAudioContents("No data chunk length found.");
            uint32_t length = WaveLittle32(lengthBytes);
            if (length == 0)
                YThrowAudioContents("Invalid data chunk length.");
            // channels and bits are still 0 without a format chunk, and the frame count below
            // divides by them.
            if (!haveFormat)
                YThrowAudioContents("Data chunk before format chunk.");
            // For 16-bit stereo a frame is 4 bytes, so 176400 data bytes are 44100 frames.
            YCheckAudioData(source, length / (channels * bits / 8), channels, length);
            dataLength = length;
            dataRemaining = length;
            stream = &source;
            return;
        } else {
            // A length of 5 skips 6 bytes and a length of 6 stays 6. The sum is made in 64 bits,
            // so the largest length does not wrap to 0.
            uint8_t lengthBytes[4];
            if (source.Read(lengthBytes, 4) < 4)
                YThrowAudioContents("No unknown chunk length found.");
            // Chunks are padded to an even length.
            YSkipAudioBytes(source, (int64_t(WaveLittle32(lengthBytes)) + 1) & ~int64_t(1));
        }
    }
}

void YWaveFileReader::ReadSamples(YAudioSamples& samples)
{
    // ReadHeader refuses an empty data chunk, so 0 means that no data chunk was accepted; stream
    // may be null then and must not be touched.
    if (dataLength == 0) {
        samples.Free();
        return;
    }
    const int blockSize = channels * bits / 8;
    const int64_t frames = samples.frames;
    const int64_t count = std::min<int64_t>(dataLength, frames * blockSize);
    // Mono float data already has the layout of a channel, so it is read into place without a
    // buffer.
    if (bits == 32 && isFloat && channels == 1) {
        ReadSampleBytes(*stream, samples.channelData[0], count);
    } else if (bits == 32 && isFloat && channels == 2 && samples.channels == 2) {
        float block[1024];
        int64_t done = 0;
        // A block holds 512 frames of two floats; 1200 frames go through as 512, 512 and 176.
        for (int64_t frame = 0; frame < frames; frame += 512) {
            int piece = int(std::min<int64_t>(512, frames - frame));
            ReadSampleBytes(*stream, block, int64_t(piece) * 8);
            YDeinterleaveStereo(samples.channelData[0] + frame, samples.channelData[1] + frame,
                                block, 2 * piece);
            done += int64_t(piece) * 8;
        }
        dataRemaining -= done;
        return;
    } else {
        // The buffer only grows and is reused by later calls. The old one is released and its size
        // cleared first, so a failed allocation leaves an empty buffer with a matching size of 0.
        if (m_bufferSize < count) {
            m_buffer.reset();
            m_bufferSize = 0;
            m_buffer = YAllocateAudioArray<uint8_t>(size_t(count));
            m_bufferSize = count;
        }
        ReadSampleBytes(*stream, m_buffer.get(), count);
        samples.ConvertFromPCM(m_buffer.get(), count, bits, channels, formatKind == 1);
    }
    dataRemaining -= count;
}
