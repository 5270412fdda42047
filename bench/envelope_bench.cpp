// FillFloats of 8192 samples (the signal generator's table) from a 16-point envelope with every
// curved shape, built once with the SSE2 items and once with the scalar ones (flag forced), in
// Msamples/s. "xScalar" is the rate as a multiple of the scalar items' rate and "xFill" as a
// multiple of std::fill of the same buffer, both measured in the same run.
#include "editors/YCPUFeatures.h"
#include "editors/YEnvelopeComputer.h"
#include "editors/YEnvelopeData.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 8192;
using Clock = std::chrono::steady_clock;

void MakeEnvelope(YEnvelopeData& data)
{
    // Types in turn: quadratic, fourth order, Bezier, double, smooth; some smoothed points.
    const int types[] = {0, 1, 3, 4, 6, 0, 1, 3, 5, 1, 0, 3, 4, 1, 0, 1};
    for (int i = 0; i < 16; ++i) {
        auto* p = new YEnvelopePoint(i / 15.0, (i % 3 == 0) ? 0.1 + 0.05 * i : 0.9 - 0.04 * i);
        p->Type = types[i];
        p->c = (i % 2 ? 0.6 : -0.45);
        p->cx = 0.3;
        p->SmoothX1 = (i % 4 == 2) ? 0.4 : 0;
        data.points.Add(p);
    }
}

std::unique_ptr<YEnvelopeComputer> Built(bool sse)
{
    YCPUFeatures saved = YProcessorFeatures;
    YProcessorFeatures.sse2 = sse;
    YEnvelopeData data;
    MakeEnvelope(data);
    auto computer = std::make_unique<YEnvelopeComputer>(data);
    YProcessorFeatures = saved;
    return computer;
}

using Pass = std::function<void(std::vector<float>&)>;

Pass EnvelopePass(bool sse)
{
    std::shared_ptr<YEnvelopeComputer> computer = Built(sse);
    return [computer](std::vector<float>& out) {
        computer->SeekBack(0);
        computer->FillFloats(out.data(), 0, 1.0 / kSamples, kSamples);
    };
}

Pass FillPass()
{
    return [](std::vector<float>& out) { std::fill(out.begin(), out.end(), 0.5f); };
}

// Samples per second of pass, over about a tenth of a second.
double Rate(const Pass& pass)
{
    std::vector<float> out(kSamples);
    int rounds = 16;
    for (;;) {
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            pass(out);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        std::chrono::duration<double> elapsed = Clock::now() - start;
        if (elapsed.count() > 0.1)
            return double(kSamples) * rounds / elapsed.count();
        rounds *= 2;
    }
}

void Measure(benchmark::State& state, const Pass& pass)
{
    double scalarRate = Rate(EnvelopePass(false));
    double fillRate = Rate(FillPass());
    std::vector<float> out(kSamples);
    auto start = Clock::now();
    for (auto _ : state) {
        pass(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    double samples = double(kSamples) * double(state.iterations());
    double rate = samples / elapsed.count();
    state.counters["Msamples/s"] = benchmark::Counter(samples * 1e-6, benchmark::Counter::kIsRate);
    state.counters["xScalar"] = rate / scalarRate;
    state.counters["xFill"] = rate / fillRate;
}

void EnvelopeFillFloatsSSE2(benchmark::State& state) { Measure(state, EnvelopePass(true)); }
void EnvelopeFillFloatsScalar(benchmark::State& state) { Measure(state, EnvelopePass(false)); }
void StdFill(benchmark::State& state) { Measure(state, FillPass()); }

BENCHMARK(EnvelopeFillFloatsSSE2);
BENCHMARK(EnvelopeFillFloatsScalar);
BENCHMARK(StdFill);

} // namespace
