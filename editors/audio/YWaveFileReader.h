#pragma once
// YWaveFileReader: the RIFF WAVE parser behind YAudioSamples::LoadWave: ReadHeader walks the
// chunks up to "data", ReadSamples converts the samples into a record.
#include <cstdint>
#include <memory>

class YStream;
class YAudioSamples;

class YWaveFileReader {
public:
    YWaveFileReader() = default;
    YWaveFileReader(const YWaveFileReader&) = delete;
    YWaveFileReader& operator=(const YWaveFileReader&) = delete;
    ~YWaveFileReader();

    // Leaves the stream at the first sample; every malformed header throws.
    void ReadHeader(YStream& stream);
    // Fills samples, whose shape the caller has set from this reader's fields.
    void ReadSamples(YAudioSamples& samples);

    int formatKind = 0;         // 0 integer PCM, 1 float
    YStream* stream = nullptr;  // set once "data" is found
    int channels = 0;
    int bits = 0;
    int64_t dataLength = 0;
    int64_t dataRemaining = 0;
    int sampleRate = 0;
    bool isFloat = false;

private:
    std::unique_ptr<uint8_t[]> m_buffer;
    int64_t m_bufferSize = 0;
};
