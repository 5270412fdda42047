// Audio files: the WAVE, AIFF, own-format, FLAC and MPEG loaders. The first byte picks the loader
// and whether the stream can seek.
#include "editors/audio/YAudioSamples.h"
#include "tests/fuzz/YFuzzSupport.h"

#include <algorithm>
#include <cstring>

namespace {

// A stream that reads forward only and cannot tell its size, like a pipe.
class PipeStream : public YStream {
public:
    explicit PipeStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    int Read(void* buffer, int count) override
    {
        // A negative count becomes 0 and a long one is cut to what is left, so m_at never passes
        // the end and the subtraction cannot wrap. With 10 bytes, m_at at 8 and a count of 4, n is
        // 2; at the end it is 0.
        const int n = int(std::min<size_t>(size_t(std::max(count, 0)), m_bytes.size() - m_at));
        std::memcpy(buffer, m_bytes.data() + m_at, size_t(n));
        m_at += size_t(n);
        return n;
    }
    bool AtEnd() override { return m_at >= m_bytes.size(); }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFuzzInput input(data, size);
    const uint8_t selector = input.Byte();
    const std::string bytes = input.Rest();
    YMemoryStream memory;
    YFuzzFill(memory, bytes);
    PipeStream pipe(bytes);
    // The top bit picks the stream and the low seven bits the loader, so the two vary
    // independently: 0x82 reads through the pipe and, as 2 % 5 is 2, runs LoadYAF. The cast gives
    // both arms the common type YStream.
    YStream& stream = selector & 0x80 ? static_cast<YStream&>(pipe) : memory;
    YAudioSamples samples;
    try {
        switch ((selector & 0x7F) % 5) {
        case 0: samples.LoadWave(stream); break;
        case 1: samples.LoadAIFF(stream); break;
        case 2: samples.LoadYAF(stream); break;
        case 3: samples.LoadFLAC(stream); break;
        default: samples.LoadMPEG(stream); break;
        }
    } catch (const YException&) {
        return 0;
    }
    Y_FUZZ_CHECK(samples.channels >= 1 && samples.channels <= YAudioSamples::kMaxChannels,
                 "a loaded record has 1 to 8 channels");
    // Widened to 64 bits before multiplying, so a large frame count cannot overflow int and slip
    // under the cap.
    Y_FUZZ_CHECK(int64_t(samples.frames) * samples.channels * 4 <= YAudioSamples::kMaxSampleBytes,
                 "a loaded record stays within the cap");
    // Indexes -1 and frames lie just outside the sound, so each channel pointer must have a
    // readable sample on both sides.
    for (int c = 0; c < samples.channels && samples.frames > 0; ++c)
        Y_FUZZ_CHECK(samples.channelData[c][-1] == 0.0f && samples.channelData[c][samples.frames] == 0.0f,
                     "every channel keeps its guard samples");
    return 0;
}
