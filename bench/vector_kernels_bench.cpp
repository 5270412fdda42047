// The vector kernels' SSE routines against plain loops over the same 8192 floats (the signal
// generator's table size), in Mfloat/s and as a multiple of the plain loop's rate measured in
// the same run ("xScalar"). The element-wise front ends run both of their paths by forcing the
// processor flag; the reductions, which have no plain path of their own, against the obvious
// loop.
#include "editors/YCPUFeatures.h"
#include "editors/YSSEKernels.h"
#include "editors/YVectorOps.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kFloats = 8192;
using Clock = std::chrono::steady_clock;

struct Buffers {
    std::vector<float> a, b, dst;
    float result = 0, result2 = 0;
    Buffers() : a(kFloats), b(kFloats), dst(kFloats)
    {
        std::mt19937 random(12);
        std::uniform_real_distribution<float> real(-1.0f, 1.0f);
        for (int i = 0; i < kFloats; ++i) {
            a[size_t(i)] = real(random);
            b[size_t(i)] = real(random);
            dst[size_t(i)] = real(random);
        }
    }
};

using Pass = std::function<void(Buffers&)>;

struct Kernel {
    const char* name;
    Pass sse, plain;
};

// Runs pass with the SSE flag forced, as the front ends decide by it.
Pass Forced(bool sse, void (*pass)(Buffers&))
{
    return [sse, pass](Buffers& buffers) {
        YCPUFeatures saved = YProcessorFeatures;
        YProcessorFeatures.sse = sse;
        pass(buffers);
        YProcessorFeatures = saved;
    };
}

void Scale(Buffers& f) { YVectorScale(f.dst.data(), kFloats, 0.999f); }
void ScaledCopy(Buffers& f) { YVectorScaledCopy(f.dst.data(), f.a.data(), kFloats, 0.7f); }
void AddScaled(Buffers& f) { YVectorAddScaled(f.dst.data(), f.a.data(), kFloats, 1e-3f); }
void Mix2(Buffers& f) { YVectorMix2(f.dst.data(), f.a.data(), 0.3f, f.b.data(), 0.7f, kFloats); }

float PlainMax(const float* x, int n)
{
    float m = x[0];
    for (int i = 1; i < n; ++i)
        m = x[i] > m ? x[i] : m;
    return m;
}

const std::vector<Kernel>& Kernels()
{
    static const std::vector<Kernel> kernels = {
        {"YVectorScale", Forced(true, Scale), Forced(false, Scale)},
        {"YVectorScaledCopy", Forced(true, ScaledCopy), Forced(false, ScaledCopy)},
        {"YVectorAddScaled", Forced(true, AddScaled), Forced(false, AddScaled)},
        {"YVectorMix2", Forced(true, Mix2), Forced(false, Mix2)},
        {"Sum", [](Buffers& f) { YSSEKernels::Sum(f.a.data(), kFloats, &f.result); },
         [](Buffers& f) {
             float s = 0;
             for (int i = 0; i < kFloats; ++i)
                 s += f.a[size_t(i)];
             f.result = s;
         }},
        {"Dot", [](Buffers& f) { YSSEKernels::Dot(f.a.data(), f.b.data(), kFloats, &f.result); },
         [](Buffers& f) {
             float s = 0;
             for (int i = 0; i < kFloats; ++i)
                 s += f.a[size_t(i)] * f.b[size_t(i)];
             f.result = s;
         }},
        {"Max", [](Buffers& f) { YSSEKernels::Max(f.a.data(), kFloats, &f.result); },
         [](Buffers& f) { f.result = PlainMax(f.a.data(), kFloats); }},
        {"MaxAbs", [](Buffers& f) { YSSEKernels::MaxAbs(f.a.data(), kFloats, &f.result); },
         [](Buffers& f) {
             float m = 0;
             for (int i = 0; i < kFloats; ++i)
                 m = std::fabs(f.a[size_t(i)]) > m ? std::fabs(f.a[size_t(i)]) : m;
             f.result = m;
         }},
        {"MinMax", [](Buffers& f) { YSSEKernels::MinMax(f.a.data(), kFloats, &f.result, &f.result2); },
         [](Buffers& f) { YSignalMinMax(f.a.data(), kFloats, &f.result, &f.result2); }},
    };
    return kernels;
}

// Floats per second of pass, over about a tenth of a second.
double Rate(const Pass& pass)
{
    Buffers buffers;
    int rounds = 16;
    for (;;) {
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            pass(buffers);
            benchmark::ClobberMemory();
        }
        std::chrono::duration<double> elapsed = Clock::now() - start;
        if (elapsed.count() > 0.1)
            return double(kFloats) * rounds / elapsed.count();
        rounds *= 2;
    }
}

void Measure(benchmark::State& state, const Kernel& kernel)
{
    double plainRate = Rate(kernel.plain);
    Buffers buffers;
    auto start = Clock::now();
    for (auto _ : state) {
        kernel.sse(buffers);
        benchmark::ClobberMemory();
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    double floats = double(kFloats) * double(state.iterations());
    state.counters["Mfloat/s"] = benchmark::Counter(floats * 1e-6, benchmark::Counter::kIsRate);
    state.counters["xScalar"] = floats / elapsed.count() / plainRate;
}

const bool registered = [] {
    for (const Kernel& kernel : Kernels())
        benchmark::RegisterBenchmark(kernel.name, [&kernel](benchmark::State& state) {
            Measure(state, kernel);
        });
    return true;
}();

} // namespace
