// Sorting and searching lists against the standard library, and translation lookups.
#include "core/YList.h"
#include "core/YTranslationTable.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

// Builds names from a generator with a fixed seed, so benchmarks given the same count work on
// identical texts, then times sorting, sorted insertion with searching, and table lookups over
// them. Numbers are drawn from 100,000 values and may repeat, so the lists can hold duplicates.
// The names are made before timing starts, while each list is filled inside it.
std::vector<YString> Names(int count)
{
    std::mt19937 random(1);
    std::vector<YString> names;
    for (int i = 0; i < count; ++i)
        names.push_back(YString::FromBytes("File") + YString::FromInt(int(random() % 100000)) +
                        YString::FromBytes(".dat"));
    return names;
}

void ListSortTexts(benchmark::State& state)
{
    std::vector<YString> names = Names(int(state.range(0)));
    for (auto _ : state) {
        YStringList list;
        for (const YString& name : names)
            list.Add(name);
        // Both bounds are inclusive, hence the count minus one.
        list.Sort(0, list.GetCount() - 1);
        benchmark::DoNotOptimize(list.GetData());
    }
}
BENCHMARK(ListSortTexts)->Arg(16)->Arg(1024)->Arg(65536);

void StdSortTexts(benchmark::State& state)
{
    std::vector<YString> names = Names(int(state.range(0)));
    for (auto _ : state) {
        // A fresh copy each pass, since sorting the last result again would measure sorted input.
        // The copy is timed, as the Add calls are above.
        std::vector<YString> list = names;
        std::sort(list.begin(), list.end(), [](const YString& a, const YString& b) {
            return YString::CompareNoCase(a, b) < 0;
        });
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(StdSortTexts)->Arg(16)->Arg(1024)->Arg(65536);

void ListInsertSortedThenSearch(benchmark::State& state)
{
    std::vector<YString> names = Names(int(state.range(0)));
    for (auto _ : state) {
        YStringList list;
        for (const YString& name : names)
            list.InsertSorted(name);
        int found = 0;
        // Adds one for each name found, which gives the searches a result that must be kept.
        for (const YString& name : names)
            found += list.BinarySearch(0, list.GetCount() - 1, name) >= 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(ListInsertSortedThenSearch)->Arg(16)->Arg(1024);

void TranslateLookup(benchmark::State& state)
{
    std::vector<YString> names = Names(1024);
    YTranslationTable table;
    for (const YString& name : names)
        table.Add(name, "", name + YString::FromBytes("!"));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Lookup(names[i], YString()));
        // Steps through all 1024 names and wraps, so successive lookups use different keys.
        i = (i + 1) % names.size();
    }
}
BENCHMARK(TranslateLookup);

} // namespace
