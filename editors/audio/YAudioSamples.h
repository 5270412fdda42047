#pragma once
// YAudioSamples: decoded audio as up to 8 float channels, each framed by a 0.0 guard sample on
// both sides so that interpolating readers may touch index -1 and index frames; with the
// source's sample rate and bit depth. The audio file loaders fill it.
#include "core/YString.h"
#include "core/YTaggedSlots.h"

#include <cstdint>
#include <memory>

class YStream;

class YAudioSamples {
public:
    static constexpr int kMaxChannels = 8;
    // The most sample data a record takes: frames x channels x 4 bytes. Loaders refuse files
    // that would need more before anything is allocated.
    static constexpr int64_t kMaxSampleBytes = int64_t(1) << 30;

    YAudioSamples() = default;
    YAudioSamples(const YAudioSamples&) = delete;
    YAudioSamples& operator=(const YAudioSamples&) = delete;
    ~YAudioSamples();

    // Room for frames samples in each of channels channels, not cleared, with zeroed guards.
    // The same shape again keeps the blocks and their contents. Throws for a channel count
    // outside 1..8, a negative frame count, more than kMaxSampleBytes, or no memory.
    void Allocate(int channels, int frames);
    // Releases the blocks; the frame counts become 0, the channel count, rate and depth stay.
    void Free();
    // Interleaved little-endian PCM of 8, 16, 24 or 32 bits (32 as floats when isFloat) into the
    // channels; a partial last frame is dropped. 8-bit samples are unsigned unless signed8Bit.
    // Another depth throws "Invalid source bitrate." before anything is allocated.
    void ConvertFromPCM(const void* bytes, int64_t byteCount, int bits, int channels, bool isFloat,
                        bool signed8Bit = false);

    // Loaders of one format each, from a stream or from a file (closed also when they throw).
    void LoadWave(YStream& stream);
    void LoadWaveFile(const YString& path);
    void LoadAIFF(YStream& stream);
    void LoadAIFFFile(const YString& path);
    void LoadYAF(YStream& stream);
    void LoadYAFFile(const YString& path);
    void LoadFLAC(YStream& stream);
    void LoadFLACFile(const YString& path);
    // MPEG audio, plain or behind an ID3v2 tag, junk or an "INFO" block, in a RIFF file's "data"
    // chunk or as the audio stream of an MPEG-1 system stream; decoded as 16-bit PCM.
    void LoadMPEG(YStream& stream);
    void LoadMPEGFile(const YString& path);
    // Chooses the loader by the file's extension, else tries them all in turn; throws
    // "Unknown audio format {0}." when none reads it and "Empty audio file." for no frames.
    void LoadFile(const YString& path);

    float* channelData[kMaxChannels] = {};  // sample 0 of each channel
    int32_t frames = 0;                     // samples per channel
    int32_t sampleRate = 44100;             // in Hz
    int32_t channels = 1;                   // channels in use
    float peak = 0.0f;                      // the scale the own format stores
    int32_t allocatedFrames = 0;            // frames of the current blocks
    int32_t bits = 16;                      // bits per sample of the source
    uint8_t floatSource = 1;                // the source held floats
    YString name;
    YTaggedSlots<8> tags;

private:
    // Each channel's block: a guard, the samples, a guard.
    std::unique_ptr<float[]> m_blocks[kMaxChannels];
};

// Splits count / 2 interleaved pairs of 32-bit values into left and right.
void YDeinterleaveStereo(float* left, float* right, const float* source, int count);
// Reverse the byte order of each value in place.
void YSwapBytes16(uint16_t* values, int count);
void YSwapBytes32(uint32_t* values, int count);
// Reverses each sample of bytesPerSample bytes (2, 3 or 4; others are left alone).
void YSwapSampleBytes(uint8_t* bytes, int64_t byteCount, int bytesPerSample);

// The value of a big-endian 80-bit IEEE extended number (AIFF's sample rate).
double YExtendedToDouble(const uint8_t* bytes);
