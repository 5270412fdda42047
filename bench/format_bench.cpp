// A typical status line made by YFormatter against the C library's snprintf.
#include "core/YFormatter.h"
#include "core/YString.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const char kFile[] = "Program Files/Product/Presets/Factory.ypr";

void YFormatterStatusLine(benchmark::State& state)
{
    YString file = YString::FromBytes(kFile);
    int done = 0;
    for (auto _ : state) {
        YString text = YFormatter("creating file {0} ({1} of {2})").Arg(file).Arg(++done & 1023).Arg(1024).GetText();
        benchmark::DoNotOptimize(text);
    }
}

// The template arrives as owned text, as it does after translation.
void YFormatterOwnedTemplate(benchmark::State& state)
{
    YString format = YString::FromBytes("creating file {0} ({1} of {2})");
    YString file = YString::FromBytes(kFile);
    int done = 0;
    for (auto _ : state) {
        YString text = YFormatter(format).Arg(file).Arg(++done & 1023).Arg(1024).GetText();
        benchmark::DoNotOptimize(text);
    }
}

void SnprintfStatusLine(benchmark::State& state)
{
    char buffer[256];
    int done = 0;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "creating file %s (%d of %d)", kFile,
                              ++done & 1023, 1024);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}

// snprintf whose result is made a YString, the form the rest of the system needs.
void SnprintfToYString(benchmark::State& state)
{
    char buffer[256];
    int done = 0;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "creating file %s (%d of %d)", kFile,
                              ++done & 1023, 1024);
        YString text = YString::FromBytes(buffer, n);
        benchmark::DoNotOptimize(text);
    }
}

} // namespace

BENCHMARK(YFormatterStatusLine);
BENCHMARK(YFormatterOwnedTemplate);
BENCHMARK(SnprintfStatusLine);
BENCHMARK(SnprintfToYString);
