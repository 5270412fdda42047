// The signal generator's Normal-mode recompute with every stage and operation on, and its
// smoothing at smoothness 1 (radius 256) through the FFT against the direct convolution.
// "xBlend" is a recompute's rate as a multiple of a plain shape blend's (all depths 0), and
// "xDirect" the FFT smoothing's rate as a multiple of the direct filter's, both measured in the
// same run.
#include "editors/YCircularSmoother.h"
#include "editors/YSignalGenerator.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Pass = std::function<void()>;

// Passes per second, over about a tenth of a second.
double Rate(const Pass& pass)
{
    int rounds = 4;
    for (;;) {
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            pass();
            benchmark::ClobberMemory();
        }
        std::chrono::duration<double> elapsed = Clock::now() - start;
        if (elapsed.count() > 0.1)
            return rounds / elapsed.count();
        rounds *= 2;
    }
}

void Measure(benchmark::State& state, const Pass& pass, const Pass& baseline, const char* name)
{
    const double baseRate = Rate(baseline);
    auto start = Clock::now();
    for (auto _ : state) {
        pass();
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    state.counters[name] = double(state.iterations()) / elapsed.count() / baseRate;
}

void SetEveryStage(YSignalGenerator& g)
{
    g.shapePosition = 6.4;
    g.envelopeDepth = 0.5;
    g.stepDepth = 0.3;
    for (int j = 0; j < YSignalGenerator::kLength; ++j)
        g.customSample[j] = float(std::sin(j * 0.01));
    g.hasCustomSample = true;
    g.customDepth = 0.2;
    YSignalGenerator::Operations& o = g.operations;
    o.Skew = 0.4;
    o.FullSkew = 0.3;
    o.Halve = -0.2;
    for (int n = 0; n < YSignalGenerator::kOperationHarmonics; ++n) {
        o.Harmonic[n] = 0.1;
        o.HarmonicPhase[n] = 0.05 * n;
    }
    o.TransformEnable = true;
    o.AmplitudeTransformEnable = true;
    o.Transform.points.Insert(1, new YEnvelopePoint(0.4, 0.6));
    o.AmplitudeTransform.points.Insert(1, new YEnvelopePoint(0.2, 0.5));
    g.smoothness = 0.3;
}

void RecomputeEveryStage(benchmark::State& state)
{
    auto full = std::make_shared<YSignalGenerator>();
    SetEveryStage(*full);
    auto plain = std::make_shared<YSignalGenerator>();
    Measure(state, [full] { full->Recompute(); }, [plain] { plain->Recompute(); }, "xBlend");
}

Pass Smoothing(bool fft)
{
    auto smoother = std::make_shared<YCircularSmoother>();
    smoother->SetWidth(256);
    auto table = std::make_shared<std::vector<float>>(
        YSignalGenerator::GetShapeTable(14), YSignalGenerator::GetShapeTable(14) + 8192);
    return [smoother, table, fft] {
        smoother->Apply(table->data(), table->data(), 8192, fft);
        benchmark::DoNotOptimize(table->data());
    };
}

void SmoothnessOneFFT(benchmark::State& state)
{
    Measure(state, Smoothing(true), Smoothing(false), "xDirect");
}

void SmoothnessOneDirect(benchmark::State& state)
{
    Measure(state, Smoothing(false), Smoothing(false), "xDirect");
}

// The generator's own path: a recompute at smoothness 1 (FFT) against a blend-only recompute.
void RecomputeSmoothnessOne(benchmark::State& state)
{
    auto smooth = std::make_shared<YSignalGenerator>();
    smooth->smoothness = 1;
    auto plain = std::make_shared<YSignalGenerator>();
    Measure(state, [smooth] { smooth->Recompute(); }, [plain] { plain->Recompute(); }, "xBlend");
}

BENCHMARK(RecomputeEveryStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecomputeSmoothnessOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(SmoothnessOneFFT)->Unit(benchmark::kMicrosecond);
BENCHMARK(SmoothnessOneDirect)->Unit(benchmark::kMicrosecond);

} // namespace
