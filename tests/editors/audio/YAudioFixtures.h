#pragma once
// Small writers of WAVE, AIFF and own-format files for the audio loader tests, and streams over
// their bytes.
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace audiofixture {

// The message a loader throws for contents it cannot read.
inline std::string Invalid(const std::string& detail) { return "Invalid file contents. " + detail; }

inline std::string LE16(uint32_t v) { return {char(v), char(v >> 8)}; }
inline std::string LE32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
inline std::string BE16(uint32_t v) { return {char(v >> 8), char(v)}; }
inline std::string BE32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A RIFF chunk: identifier, little-endian length (the payload's unless given), payload, and the
// pad byte after an odd payload.
inline std::string WaveChunk(const std::string& id, const std::string& payload, int64_t length = -1)
{
    std::string chunk = id + LE32(uint32_t(length < 0 ? payload.size() : length)) + payload;
    if (payload.size() % 2)
        chunk += '\0';
    return chunk;
}

// The 16 bytes of a "fmt " chunk.
inline std::string WaveFormat(int tag, int channels, int rate, int bits)
{
    return LE16(tag) + LE16(channels) + LE32(rate) + LE32(rate * channels * bits / 8) +
           LE16(channels * bits / 8) + LE16(bits);
}

inline std::string WaveFile(const std::string& chunks)
{
    return "RIFF" + LE32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// A whole WAVE file of one format and data chunk.
inline std::string SimpleWave(int tag, int channels, int rate, int bits, const std::string& data)
{
    return WaveFile(WaveChunk("fmt ", WaveFormat(tag, channels, rate, bits)) +
                    WaveChunk("data", data));
}

// A big-endian 80-bit extended number of a positive whole value.
inline std::string Extended(double value)
{
    if (value == 0)
        return std::string(10, '\0');
    int exponent = int(std::floor(std::log2(value)));
    uint64_t mantissa = uint64_t(std::ldexp(value, 63 - exponent));
    std::string bytes = BE16(uint32_t(exponent + 16383));
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += char(mantissa >> shift);
    return bytes;
}

inline std::string AiffChunk(const std::string& id, const std::string& payload, int64_t length = -1)
{
    std::string chunk = id + BE32(uint32_t(length < 0 ? payload.size() : length)) + payload;
    if (payload.size() % 2)
        chunk += '\0';
    return chunk;
}

inline std::string AiffCommon(int channels, uint32_t frames, int bits, double rate)
{
    return AiffChunk("COMM", BE16(channels) + BE32(frames) + BE16(bits) + Extended(rate));
}

inline std::string AiffSound(const std::string& data, uint32_t offset = 0)
{
    return AiffChunk("SSND", BE32(offset) + BE32(0) + std::string(offset, 'x') + data);
}

inline std::string AiffFile(const std::string& chunks)
{
    return "FORM" + BE32(uint32_t(4 + chunks.size())) + "AIFF" + chunks;
}

// The own format's 60-byte header and the samples, channel after channel.
inline std::string YafFile(int32_t rate, int32_t channels, int32_t frames, float scale,
                           const std::string& samples, const char* magic = "YAF1")
{
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, 4);
    return std::string(magic, 4) + std::string(32, '\0') + LE32(rate) + LE32(channels) +
           LE32(frames) + LE32(scaleBits) + std::string(8, '\0') + samples;
}

// A memory stream holding bytes, positioned at the start.
class BytesStream : public YMemoryStream {
public:
    explicit BytesStream(const std::string& bytes)
    {
        if (!bytes.empty())
            Write(bytes.data(), int(bytes.size()));
        Seek(0, Y_SEEK_BEGIN);
    }
};

// A stream that only reads forward and cannot tell its size or position, like a pipe.
class PipeStream : public YStream {
public:
    explicit PipeStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    int Read(void* buffer, int count) override
    {
        int n = int(std::min<size_t>(size_t(count), m_bytes.size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, size_t(n));
        m_position += size_t(n);
        return n;
    }
    bool AtEnd() override { return m_position >= m_bytes.size(); }

private:
    std::string m_bytes;
    size_t m_position = 0;
};

} // namespace audiofixture
