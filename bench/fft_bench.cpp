// Forward plus inverse real FFT of 8192 and 16384 points: our transform against a naive DFT
// (O(n^2), the baseline the transform must beat by far) and against FFTW's single-precision
// real transforms, which are linked into this benchmark only. Counters: the speed-up over the
// naive DFT ("xNaiveDFT") and the time relative to FFTW ("xFFTW", lower is better).
#include "editors/YRealFFT.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <fftw3.h>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<float> Signal(int n)
{
    std::mt19937 random(static_cast<uint32_t>(n));
    std::uniform_real_distribution<float> real(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = real(random);
    return x;
}

// Seconds per call of pass, over enough rounds to last about a fifth of a second.
template <class Pass> double SecondsPerCall(Pass pass)
{
    int rounds = 1;
    for (;;) {
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i)
            pass();
        std::chrono::duration<double> elapsed = Clock::now() - start;
        if (elapsed.count() > 0.2)
            return elapsed.count() / rounds;
        rounds *= 2;
    }
}

// A naive DFT forward (packed spectrum) and back, with a precomputed table of the n roots.
double NaiveSeconds(int n)
{
    static std::map<int, double> measured;
    if (auto it = measured.find(n); it != measured.end())
        return it->second;
    std::vector<float> cosine(static_cast<size_t>(n)), sine(static_cast<size_t>(n)), x = Signal(n), spectrum(static_cast<size_t>(n)),
        back(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        cosine[size_t(t)] = float(std::cos(2 * std::numbers::pi * t / n));
        sine[size_t(t)] = float(std::sin(2 * std::numbers::pi * t / n));
    }
    const size_t mask = size_t(n) - 1;
    double seconds = SecondsPerCall([&] {
        for (int k = 0; k <= n / 2; ++k) {
            float re = 0, im = 0;
            for (size_t t = 0, at = 0; t < size_t(n); ++t, at = (at + size_t(k)) & mask) {
                re += x[t] * cosine[at];
                im -= x[t] * sine[at];
            }
            if (k == 0)
                spectrum[0] = re;
            else if (k == n / 2)
                spectrum[1] = re;
            else {
                spectrum[size_t(2 * k)] = re;
                spectrum[size_t(2 * k + 1)] = im;
            }
        }
        for (size_t t = 0; t < size_t(n); ++t) {
            float v = spectrum[0] + ((t & 1) ? -spectrum[1] : spectrum[1]);
            for (size_t k = 1, at = t; k < size_t(n / 2); ++k, at = (at + t) & mask)
                v += 2 * (spectrum[2 * k] * cosine[at] - spectrum[2 * k + 1] * sine[at]);
            back[t] = v;
        }
        benchmark::DoNotOptimize(back.data());
    });
    measured[n] = seconds;
    return seconds;
}

// FFTW's real-to-complex and complex-to-real transforms, planned with FFTW_MEASURE.
struct FFTWPair {
    explicit FFTWPair(int n) : n(n)
    {
        real = fftwf_alloc_real(static_cast<size_t>(n));
        complex = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
        forward = fftwf_plan_dft_r2c_1d(n, real, complex, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(n, complex, real, FFTW_MEASURE);
        std::vector<float> x = Signal(n);
        std::copy(x.begin(), x.end(), real);
    }
    ~FFTWPair()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(real);
        fftwf_free(complex);
    }
    void Run()
    {
        fftwf_execute(forward);
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(real);
    }
    int n;
    float* real;
    fftwf_complex* complex;
    fftwf_plan forward, inverse;
};

double FFTWSeconds(int n)
{
    static std::map<int, double> measured;
    if (auto it = measured.find(n); it != measured.end())
        return it->second;
    FFTWPair pair(n);
    double seconds = SecondsPerCall([&] { pair.Run(); });
    measured[n] = seconds;
    return seconds;
}

void YRealFFTForwardInverse(benchmark::State& state)
{
    int n = int(state.range(0));
    YRealFFT fft;
    fft.SetSize(n);
    fft.normalize = true;
    std::vector<float> data = Signal(n);
    double naive = NaiveSeconds(n), fftw = FFTWSeconds(n);
    auto start = Clock::now();
    for (auto _ : state) {
        fft.ForwardTransform(data.data());
        fft.InverseTransform(data.data());
        benchmark::DoNotOptimize(data.data());
    }
    std::chrono::duration<double> elapsed = Clock::now() - start;
    double ours = elapsed.count() / double(state.iterations());
    state.counters["xNaiveDFT"] = naive / ours;
    state.counters["xFFTW"] = ours / fftw;
}

void FFTWForwardInverse(benchmark::State& state)
{
    FFTWPair pair(int(state.range(0)));
    for (auto _ : state)
        pair.Run();
}

} // namespace

BENCHMARK(YRealFFTForwardInverse)->Arg(8192)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(FFTWForwardInverse)->Arg(8192)->Arg(16384)->Unit(benchmark::kMicrosecond);
