/*
 * Owns the sample blocks of a record and turns interleaved PCM into separate float channels.
 * ConvertFromPCM checks the layout, has Allocate provide the blocks, then takes a bulk route for
 * common layouts or converts sample by sample through ConvertOne. The public channel pointers
 * point into the private blocks, so Allocate and Free change both together. The input must be
 * little-endian; big-endian data goes through YSwapSampleBytes first.
 */
#include "editors/audio/YAudioSamples.h"

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YTranslationTable.h"
#include "editors/YCPUFeatures.h"
#include "editors/YVectorOps.h"
#include "editors/audio/YAudioInput.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The bulk paths read the PCM bytes in place.
static_assert(std::endian::native == std::endian::little);

// The divisors are the largest positive sample values, so a 16-bit 32767 becomes 1.0 while -32768
// falls slightly below -1.0.
constexpr float kScale8 = 1.0f / 127.0f;
constexpr float kScale16 = 1.0f / 32767.0f;
constexpr float kScale24 = 1.0f / 8388607.0f;
// ConvertOne multiplies in double with this one; the bulk routine takes a float and gets the
// single-precision constant below.
constexpr double kScale32 = 4.656613150633165e-10;
constexpr float kScale32Single = 4.6566134e-10f;

bool Aligned(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

int16_t Load16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
int32_t Load24(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    // Shifting up puts bit 23 into the sign position, and the signed shift back copies it down:
    // 0xFFFFFE becomes 0xFFFFFE00 and then -2.
    return int32_t(v << 8) >> 8;  // sign from bit 23
}
int32_t Load32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}
float LoadFloat(const uint8_t* p)
{
    uint32_t v = uint32_t(Load32(p));
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// One sample of the given layout as the float the table of conversions gives.
float ConvertOne(const uint8_t* p, int bits, bool isFloat, bool signed8Bit)
{
    switch (bits) {
    case 8:
        return signed8Bit ? float(double(int8_t(p[0])) * kScale8)
                          : float(double(int(p[0]) - 127) * kScale8);
    case 16: return float(double(Load16(p)) * kScale16);
    case 24: return float(double(Load24(p)) * kScale24);
    // This case stands for 32 bits alone, as ConvertFromPCM has already refused other depths.
    default: return isFloat ? LoadFloat(p) : float(double(Load32(p)) * kScale32);
    }
}

} // namespace

YAudioSamples::~YAudioSamples() { Free(); }

void YAudioSamples::Allocate(int newChannels, int newFrames)
{
    if (newChannels < 1 || newChannels > kMaxChannels)
        throw YException(YTranslate("Invalid channel count."), Y_ERROR_GENERAL);
    if (newFrames < 0 || int64_t(newFrames) * newChannels * 4 > kMaxSampleBytes)
        throw YException(YTranslate("Too many audio samples."), Y_ERROR_GENERAL);
    // Reuse needs the blocks themselves: after Free the counts may match with nothing behind them.
    if (newChannels == channels && newFrames == frames && m_blocks[newChannels - 1])
        return;
    // From here until the counts are set at the end, frames is 0, so running out of memory halfway
    // leaves a record that reports no samples.
    Free();
    for (int c = 0; c < newChannels; ++c) {
        // The two extra floats are the guards. With 3 frames the block has 5 floats: 0 and 4 are
        // guards, and the channel pointer starts at 1.
        m_blocks[c] = YAllocateAudioArray<float>(size_t(newFrames) + 2);
        float* block = m_blocks[c].get();
        block[0] = 0.0f;
        block[size_t(newFrames) + 1] = 0.0f;
        channelData[c] = block + 1;
    }
    frames = newFrames;
    channels = newChannels;
    allocatedFrames = newFrames;
}

void YAudioSamples::Free()
{
    // Goes through all the slots and not just those in use, because an Allocate that failed
    // halfway may have filled slots beyond the channel count still recorded.
    for (int c = 0; c < kMaxChannels; ++c) {
        m_blocks[c].reset();
        channelData[c] = nullptr;
    }
    frames = 0;
    allocatedFrames = 0;
}

void YAudioSamples::ConvertFromPCM(const void* bytes, int64_t byteCount, int sourceBits,
                                   int sourceChannels, bool isFloat, bool signed8Bit)
{
    if (sourceBits != 8 && sourceBits != 16 && sourceBits != 24 && sourceBits != 32)
        throw YException("Invalid source bitrate.", Y_ERROR_GENERAL);
    if (sourceChannels < 1 || sourceChannels > kMaxChannels)
        throw YException(YTranslate("Invalid channel count."), Y_ERROR_GENERAL);
    // Exact, since the depth is a multiple of 8. 24-bit stereo has 6 bytes per frame, so 20 bytes
    // give 3 frames and the last 2 bytes are dropped.
    const int frameBytes = sourceChannels * sourceBits / 8;
    int64_t frameCount = byteCount > 0 ? byteCount / frameBytes : 0;
    if (frameCount * sourceChannels * 4 > kMaxSampleBytes)
        throw YException(YTranslate("Too many audio samples."), Y_ERROR_GENERAL);
    Allocate(sourceChannels, int(frameCount));
    const int n = int(frameCount);
    const uint8_t* source = static_cast<const uint8_t*>(bytes);

    // The common layouts in bulk; the vector routines want their element alignment.
    if (sourceBits == 16 && sourceChannels == 1 && Aligned(source, 2)) {
        YVectorInt16ToFloat(channelData[0], reinterpret_cast<const int16_t*>(source), n, kScale16);
        return;
    }
    if (sourceBits == 16 && sourceChannels == 2) {
        float* left = channelData[0];
        float* right = channelData[1];
        // A 16-bit value times a float is exact in double, so single precision rounds the same
        // way and lets the loop run four frames per instruction.
        int i = 0;
        if (YProcessorFeatures.sse2) {
            const __m128 scale = _mm_set1_ps(kScale16);
            // Takes whole groups of four and leaves i for the plain loop: of 10 frames, 0 to 7 are
            // done here and 8 and 9 below. Without SSE2 the plain loop does them all.
            for (; i + 4 <= n; i += 4) {
                __m128i frames4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * size_t(i)));
                // Each 32-bit lane holds one frame, left in the low half and right in the high
                // half. The left sample is shifted up and back to extend its sign; the right needs
                // only the signed shift down. 0x0003FFFE gives left -2 and right 3.
                __m128i l = _mm_srai_epi32(_mm_slli_epi32(frames4, 16), 16);
                __m128i r = _mm_srai_epi32(frames4, 16);
                _mm_storeu_ps(left + i, _mm_mul_ps(_mm_cvtepi32_ps(l), scale));
                _mm_storeu_ps(right + i, _mm_mul_ps(_mm_cvtepi32_ps(r), scale));
            }
        }
        for (; i < n; ++i) {
            int16_t pair[2];
            // Copied because this route is taken without an alignment check, so the bytes may not
            // be read through an int16_t pointer.
            std::memcpy(pair, source + 4 * size_t(i), 4);
            left[i] = float(pair[0]) * kScale16;
            right[i] = float(pair[1]) * kScale16;
        }
        return;
    }
    if (sourceBits == 32 && Aligned(source, 4)) {
        if (isFloat && sourceChannels == 1) {
            YVectorCopy(channelData[0], reinterpret_cast<const float*>(source), n);
            return;
        }
        if (isFloat && sourceChannels == 2) {
            // The last argument counts single values, not frames, hence twice n.
            YDeinterleaveStereo(channelData[0], channelData[1],
                                reinterpret_cast<const float*>(source), 2 * n);
            return;
        }
        if (!isFloat && sourceChannels == 1) {
            YVectorInt32ToFloat(channelData[0], reinterpret_cast<const int32_t*>(source), n,
                                kScale32Single);
            return;
        }
    }
    // What reaches this loop includes 8-bit and 24-bit data, more than two channels, 32-bit
    // integer stereo and misaligned blocks. The byte offset is the sample's interleaved index
    // times its size: frame 5, right channel, of 24-bit stereo starts at (5 * 2 + 1) * 3 = 33.
    const int sampleBytes = sourceBits / 8;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < sourceChannels; ++c)
            channelData[c][i] = ConvertOne(source + (int64_t(i) * sourceChannels + c) * sampleBytes,
                                           sourceBits, isFloat, signed8Bit);
}

void YDeinterleaveStereo(float* left, float* right, const float* source, int count)
{
    // Raw 32-bit copies: the values are never touched as floats.
    const int pairs = count / 2;
    int k = 0;
    // Four pairs per pass, with the rest left to the loop below: of 7 pairs, 0 to 3 are copied
    // here and 4 to 6 there.
    for (; k + 4 <= pairs; k += 4) {
        std::memcpy(left + k, source + 2 * k, 4);
        std::memcpy(right + k, source + 2 * k + 1, 4);
        std::memcpy(left + k + 1, source + 2 * k + 2, 4);
        std::memcpy(right + k + 1, source + 2 * k + 3, 4);
        std::memcpy(left + k + 2, source + 2 * k + 4, 4);
        std::memcpy(right + k + 2, source + 2 * k + 5, 4);
        std::memcpy(left + k + 3, source + 2 * k + 6, 4);
        std::memcpy(right + k + 3, source + 2 * k + 7, 4);
    }
    for (; k < pairs; ++k) {
        std::memcpy(left + k, source + 2 * k, 4);
        std::memcpy(right + k, source + 2 * k + 1, 4);
    }
}

void YSwapBytes16(uint16_t* values, int count)
{
    // The shift works on a promoted int, and the cast cuts off the surplus: 0x1234 becomes
    // 0x123412 and then 0x3412.
    for (int i = 0; i < count; ++i)
        values[i] = uint16_t(values[i] << 8 | values[i] >> 8);
}

void YSwapBytes32(uint32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = __builtin_bswap32(values[i]);
}

void YSwapSampleBytes(uint8_t* bytes, int64_t byteCount, int bytesPerSample)
{
    // Byte-wise, so that the block needs no particular alignment.
    if (bytesPerSample < 2 || bytesPerSample > 4)
        return;
    // Bytes that do not fill a last sample stay as they are: of 7 bytes at 3 per sample, the
    // seventh is not touched.
    for (int64_t i = 0; i + bytesPerSample <= byteCount; i += bytesPerSample) {
        uint8_t* p = bytes + i;
        if (bytesPerSample == 2) {
            std::swap(p[0], p[1]);
        } else if (bytesPerSample == 3) {
            // The middle byte of three keeps its place.
            std::swap(p[0], p[2]);
        } else {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }
}
