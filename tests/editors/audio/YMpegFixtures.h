#pragma once
// MPEG audio fixtures for the loader tests: sines generated here and encoded by the lame encoder
// at test time (once per process and kind), a stream that refuses to seek, and a small MPEG-1
// system-stream muxer.
#include "core/YException.h"
#include "tests/editors/audio/YAudioFixtures.h"
#include "tests/support/YTestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace mpegfixture {

using namespace audiofixture;

// What one fixture is: the signal and the encoder's options.
struct Kind {
    const char* name;
    int rate;
    int channels;
    double seconds;
    const char* options;     // lame's, besides the input format
    double quietStart = 0;   // seconds of silence before the sine
};

// Channel 0 a sine at half scale, channel 1 one of another frequency and sign; silent before
// quietStart seconds.
inline double Sine(const Kind& kind, int frame, int channel)
{
    const double t = double(frame) / kind.rate;
    if (t < kind.quietStart)
        return 0;
    return channel == 0 ? 0.5 * std::sin(2 * M_PI * 440 * t) : -0.3 * std::sin(2 * M_PI * 660 * t);
}

inline int SourceFrames(const Kind& kind) { return int(std::lround(kind.seconds * kind.rate)); }

// The kind's sine as a 16-bit WAVE file.
inline std::string SineWave(const Kind& kind)
{
    std::string data;
    for (int i = 0; i < SourceFrames(kind); ++i)
        for (int c = 0; c < kind.channels; ++c)
            data += LE16(uint32_t(int(std::lround(Sine(kind, i, c) * 32767))));
    return SimpleWave(1, kind.channels, kind.rate, 16, data);
}

// The kind encoded by lame; empty (and a test failure) when lame fails.
inline const std::string& Encoded(const Kind& kind)
{
    static std::map<std::string, std::string> cache;
    auto found = cache.find(kind.name);
    if (found != cache.end())
        return found->second;
    YTestSandbox sandbox;
    sandbox.WriteFile("in.wav", SineWave(kind));
    const std::string command = std::string("lame --quiet --noreplaygain ") + kind.options + " '" +
                                sandbox.Path("in.wav") + "' '" + sandbox.Path("out.mp3") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return cache[kind.name] = sandbox.ReadFile("out.mp3");
}

// A stream that reads forward only: it refuses to seek and cannot tell its size or position.
class RefusingStream : public YStream {
public:
    explicit RefusingStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    int Read(void* buffer, int count) override
    {
        const int n = int(std::min<size_t>(size_t(std::max(count, 0)), m_bytes.size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, size_t(n));
        m_position += size_t(n);
        return n;
    }
    void Seek(int64_t, int) override { throw YException("This stream cannot seek.", 256); }
    bool AtEnd() override { return m_position >= m_bytes.size(); }

private:
    std::string m_bytes;
    size_t m_position = 0;
};

// A memory stream that records the furthest byte any read delivered.
class RecordingStream : public BytesStream {
public:
    using BytesStream::BytesStream;
    int Read(void* buffer, int count) override
    {
        const int64_t start = GetPosition();
        const int n = BytesStream::Read(buffer, count);
        if (n > 0)
            furthest = std::max(furthest, start + n);
        return n;
    }
    int64_t furthest = 0;
};

// MPEG-1 system-stream pieces.
inline std::string StartCode(int id) { return std::string("\0\0\1", 3) + char(id); }

inline std::string PackHeader()
{
    // '0010', a clock reference of 0 with its marker bits, the mux rate with its markers.
    return StartCode(0xBA) + std::string("\x21\x00\x01\x00\x01\x80\x00\x01", 8);
}

inline std::string SystemHeader()
{
    // Rate bound, audio and video bounds, and one stream entry each for 0xC0 and 0xE0.
    const std::string body = std::string("\x80\x00\x01\x04\xE1\xFF", 6) +
                             std::string("\xC0\xC0\x20", 3) + std::string("\xE0\xE0\x2E", 3);
    return StartCode(0xBB) + BE16(uint32_t(body.size())) + body;
}

// A packet: a presentation time stamp for the audio and video streams, none for padding.
inline std::string Packet(int id, const std::string& payload, int64_t length = -1)
{
    const std::string header = id == 0xBE ? "" : std::string("\xFF\x21\x00\x01\x00\x01", 6);
    const std::string body = header + payload;
    return StartCode(id) + BE16(uint32_t(length < 0 ? body.size() : length)) + body;
}

// The audio bytes in packets of stream 0xC0, each pack also holding a video packet of filler
// (copies of the audio itself, so that decoding them would show) and now and then padding.
inline std::string SystemStream(const std::string& audio, size_t piece = 2000)
{
    std::string out = PackHeader() + SystemHeader();
    for (size_t at = 0, n = 0; at < audio.size(); at += piece, ++n) {
        if (n > 0)
            out += PackHeader();
        out += Packet(0xC0, audio.substr(at, piece));
        out += Packet(0xE0, audio.substr(at / 2, 700));
        if (n % 3 == 2)
            out += Packet(0xBE, std::string(50, '\xFF'));
    }
    return out + StartCode(0xB9);
}

} // namespace mpegfixture
