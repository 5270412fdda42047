// YString against std::u16string equivalents: appending, comparing names without case, hashing.
#include "core/YString.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Folds one UTF-16 code unit: 'S' (83) becomes 's' (115), while units outside A to Z, accented
// letters included, pass unchanged.
char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// The first pair of units that differs after folding decides the sign; with no such pair the
// lengths do, so "ab" against "ABC" gives 2 - 3 = -1.
int CompareNoCaseStd(const std::u16string& a, const std::u16string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = LowerAscii(a[i]), y = LowerAscii(b[i]);
        if (x != y)
            return int(x) - int(y);
    }
    return int(a.size()) - int(b.size());
}

// Unsigned arithmetic wraps modulo 2^32, so long texts are fine; empty text gives 0 and "Ab" gives
// 97 * 31 + 98 = 3105.
uint32_t HashNoCaseStd(const std::u16string& text)
{
    uint32_t hash = 0;
    for (size_t i = 0; i < text.size(); ++i)
        hash = hash * 31 + LowerAscii(text[i]);
    return hash;
}

const char kName[] = "ProgramFiles/Common/Setup.DAT";
const char16_t kName16[] = u"ProgramFiles/Common/Setup.DAT";
// Differs from kName16 only in case, so CompareNoCaseStd must walk all 29 units before it returns
// 0.
const char16_t kOther16[] = u"programfiles/common/setup.dat";

void YStringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        YString text;
        // Building the YString from the narrow literal is timed with each append.
        for (int i = 0; i < state.range(0); ++i)
            text.Append(YString(kName));
        benchmark::DoNotOptimize(text);
    }
    // An item is one append, not one character.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdU16StringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared inside the timed loop so that every iteration grows from empty.
        std::u16string text;
        for (int i = 0; i < state.range(0); ++i)
            text.append(kName16);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void YStringCompareNoCase(benchmark::State& state)
{
    YString a(kName), b = YString(kOther16);
    for (auto _ : state)
        benchmark::DoNotOptimize(YString::CompareNoCase(a, b));
}

void StdU16StringCompareNoCase(benchmark::State& state)
{
    std::u16string a(kName16), b(kOther16);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareNoCaseStd(a, b));
}

void YStringHashNoCase(benchmark::State& state)
{
    YString text = YString(kName16);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.HashNoCase());
}

void StdU16StringHashNoCase(benchmark::State& state)
{
    std::u16string text(kName16);
    for (auto _ : state)
        benchmark::DoNotOptimize(HashNoCaseStd(text));
}

void YStringCopy(benchmark::State& state)
{
    YString text = YString(kName16);
    for (auto _ : state) {
        YString copy = text;
        benchmark::DoNotOptimize(copy);
    }
}

void StdU16StringCopy(benchmark::State& state)
{
    std::u16string text(kName16);
    for (auto _ : state) {
        // 29 units exceed the inline buffer of the common standard libraries, so each copy
        // allocates, and its release is timed too.
        std::u16string copy = text;
        benchmark::DoNotOptimize(copy);
    }
}

} // namespace

// The argument is the append count: 16 builds 464 units, 1024 builds 29,696.
BENCHMARK(YStringAppend)->Arg(16)->Arg(1024);
BENCHMARK(StdU16StringAppend)->Arg(16)->Arg(1024);
BENCHMARK(YStringCompareNoCase);
BENCHMARK(StdU16StringCompareNoCase);
BENCHMARK(YStringHashNoCase);
BENCHMARK(StdU16StringHashNoCase);
BENCHMARK(YStringCopy);
BENCHMARK(StdU16StringCopy);
