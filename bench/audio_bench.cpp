// PCM conversion of 10 s of 44.1 kHz stereo (16-bit integers and 32-bit floats) into a sample
// record that keeps its blocks between rounds, against a memcpy of the same bytes measured in
// the same run ("xMemcpy": the conversion's time as a multiple of the copy's; the goal is
// within 4). Also the 16-bit mono path and the per-sample path of 24-bit stereo, for scale.
#include "editors/YCPUFeatures.h"
#include "editors/audio/YAudioSamples.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kFrames = 441000;
using Clock = std::chrono::steady_clock;

std::vector<unsigned char> RandomBytes(size_t size)
{
    std::vector<unsigned char> bytes(size);
    std::mt19937 random(37);
    for (size_t i = 0; i + 4 <= size; i += 4) {
        // Floats in -1..1 for the float layout; any bits are fine for the integer ones.
        float v = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
        std::memcpy(&bytes[i], &v, 4);
    }
    return bytes;
}

// Seconds per memcpy of size bytes, over about a tenth of a second.
double CopySeconds(const std::vector<unsigned char>& source)
{
    std::vector<unsigned char> target(source.size());
    int rounds = 4;
    for (;;) {
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            std::memcpy(target.data(), source.data(), source.size());
            benchmark::ClobberMemory();
        }
        std::chrono::duration<double> elapsed = Clock::now() - start;
        if (elapsed.count() > 0.1)
            return elapsed.count() / rounds;
        rounds *= 2;
    }
}

void Convert(benchmark::State& state, int bits, int channels, bool isFloat)
{
    YDetectCPUFeatures();
    const auto bytes = RandomBytes(size_t(kFrames) * channels * bits / 8);
    const double copy = CopySeconds(bytes);
    YAudioSamples samples;
    samples.ConvertFromPCM(bytes.data(), int64_t(bytes.size()), bits, channels, isFloat);
    auto start = Clock::now();
    for (auto _ : state) {
        samples.ConvertFromPCM(bytes.data(), int64_t(bytes.size()), bits, channels, isFloat);
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    state.counters["xMemcpy"] = elapsed.count() / double(state.iterations()) / copy;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Stereo16(benchmark::State& state) { Convert(state, 16, 2, false); }
void StereoFloat(benchmark::State& state) { Convert(state, 32, 2, true); }
void Mono16(benchmark::State& state) { Convert(state, 16, 1, false); }
void Stereo24(benchmark::State& state) { Convert(state, 24, 2, false); }

BENCHMARK(Stereo16)->Unit(benchmark::kMicrosecond);
BENCHMARK(StereoFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(Mono16)->Unit(benchmark::kMicrosecond);
BENCHMARK(Stereo24)->Unit(benchmark::kMicrosecond);

} // namespace
