// Name lookups through the enumeration tables against a plain walk over the names, and the
// date parser, which reads its fields with the format scanner.
#include "core/YDateTime.h"
#include "core/YEnumNames.h"
#include "core/YLocale.h"

#include <benchmark/benchmark.h>

namespace {

const char* const kCountries[] = {"Germany", "unitedstates", "Zimbabwe", "Afghanistan",
                                  "SaintKittsAndNevis", "NoSuchCountry"};

void CountryByTable(benchmark::State& state)
{
    YString names[6];
    for (int i = 0; i < 6; ++i)
        names[i] = YString::FromBytes(kCountries[i]);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(YParseIdentifier<YLocale::Country>(names[i]));
        i = (i + 1) % 6;
    }
}

// The baseline: every name compared in turn, as a lookup without a table would do.
void CountryByWalk(benchmark::State& state)
{
    YString names[6];
    for (int i = 0; i < 6; ++i)
        names[i] = YString::FromBytes(kCountries[i]);
    const auto& table = YEnumNames<YLocale::Country>::kNames;
    int i = 0;
    for (auto _ : state) {
        int found = 0;
        for (int v = 0; v < YEnumNames<YLocale::Country>::kCount; ++v) {
            if (YString::CompareNoCase(names[i], table[v]) == 0) {
                found = v;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        i = (i + 1) % 6;
    }
}

void ParseDateTime(benchmark::State& state)
{
    YString text = YString::FromBytes("2024-05-17 09:05:07.250000");
    for (auto _ : state)
        benchmark::DoNotOptimize(YDateTime::Parse(text).ToSeconds());
}

} // namespace

BENCHMARK(CountryByTable);
BENCHMARK(CountryByWalk);
BENCHMARK(ParseDateTime);
