// Installing with the file processor: every entry of the generated benchmark payload written into a
// folder (temporary file, then rename), with both progress bars and both text lines reported to,
// against the system's bzip2 decoding the same entries in the same run. Reported: the time ratio
// (ours / bzip2), the calls to the displays and the time spent in them, and the peak memory the
// installation adds, which stays the same for a payload eight times larger.
#include "app/YFileProcessor.h"
#include "app/YProgressDisplay.h"
#include "bench/YBenchPayload.h"
#include "io/resources/YLargeResourceLibrary.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ybench;

// What every display call costs here: a lock like the window's, the value stored, the time noted.
struct DisplayCost {
    std::mutex lock;
    int64_t calls = 0;
    Clock::duration spent{};
};

class Bar : public YProgressDisplay {
public:
    explicit Bar(DisplayCost& cost) : m_cost(cost) {}
    void SetRange(double minimum, double maximum, double value) override
    {
        auto start = Clock::now();
        std::lock_guard<std::mutex> guard(m_cost.lock);
        m_minimum = minimum;
        m_maximum = maximum;
        m_value = value;
        ++m_cost.calls;
        m_cost.spent += Clock::now() - start;
    }
    void AddValue(double delta) override { SetRange(m_minimum, m_maximum, m_value + delta); }

private:
    DisplayCost& m_cost;
    double m_minimum = 0, m_maximum = 0, m_value = 0;
};

class Line : public YStatusDisplay {
public:
    explicit Line(DisplayCost& cost) : m_cost(cost) {}
    void SetText(const YString& text) override
    {
        auto start = Clock::now();
        std::lock_guard<std::mutex> guard(m_cost.lock);
        m_text = text;
        ++m_cost.calls;
        m_cost.spent += Clock::now() - start;
    }

private:
    DisplayCost& m_cost;
    YString m_text;
};

void Install(const Library& generated, const fs::path& target, DisplayCost& cost)
{
    YLargeResourceLibrary library;
    library.GetFileStream().Open(Path(generated.path), Y_FILE_READ);
    library.Open(&library.GetFileStream());
    YXMLItem* files = library.FindSubItem("files");
    files->SetAttribute("enabled", "1");
    files->SetAttribute("currentpath", Path(target));
    Bar fileBar(cost), totalBar(cost);
    Line status(cost), fileText(cost);
    YFileProcessor processor;
    processor.CheckAndCopyFiles(&library, &library, &status, &fileText, &fileBar, &totalBar, 0);
}

void Measure(benchmark::State& state, const std::vector<Shape>& shapes)
{
    fs::path folder = fs::temp_directory_path()
                      / ("yprocessor-bench-" + std::to_string(getpid()) + "-"
                         + std::to_string(state.range(0)));
    fs::create_directories(folder);
    Library library = Generate(folder, shapes);
    double ours = 0, theirs = 0;
    int64_t before = 0, growth = 0;
    DisplayCost cost;
    for (auto _ : state) {
        ResetPeakResident();
        before = PeakResident();
        auto start = Clock::now();
        Install(library, folder / "out", cost);
        auto end = Clock::now();
        growth = std::max(growth, PeakResident() - before);
        state.SetIterationTime(Seconds(start, end));
        ours += Seconds(start, end);

        auto bzip2Start = Clock::now();
        bool ran = RunBzip2(library, folder / "bzip2.out");
        theirs += Seconds(bzip2Start, Clock::now());
        if (!ran || int64_t(fs::file_size(folder / "bzip2.out")) != library.unpacked) {
            state.SkipWithError("the system's bzip2 did not decode the entries");
            break;
        }
        fs::remove_all(folder / "out");
        fs::remove(folder / "bzip2.out");
    }
    fs::remove_all(folder);

    constexpr double kMiB = 1 << 20;
    const double iterations = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * library.unpacked);
    state.counters["library_MiB"] = double(library.size) / kMiB;
    state.counters["entries"] = library.entries;
    state.counters["bzip2_s"] = theirs / iterations;
    state.counters["ratio_to_bzip2"] = theirs > 0 ? ours / theirs : 0;
    state.counters["display_calls"] = double(cost.calls) / iterations;
    state.counters["display_ms"] =
        std::chrono::duration<double, std::milli>(cost.spent).count() / iterations;
    state.counters["rss_before_MiB"] = double(before) / kMiB;
    state.counters["peak_growth_MiB"] = double(growth) / kMiB;
}

// The payload benchmark's mix: about 25 MiB of library at scale 1, about 200 MiB at scale 8.
void InstallPayload(benchmark::State& state)
{
    Measure(state, Shapes(int(state.range(0))));
}

// Many small files: 20,000 of up to 8 KiB, most of them text.
void InstallSmallFiles(benchmark::State& state)
{
    std::mt19937 random{20000};
    std::vector<Shape> shapes;
    for (int i = 0; i < state.range(0); ++i)
        shapes.push_back({1 + random() % (8 << 10), random() % 4 == 0});
    Measure(state, shapes);
}

} // namespace

BENCHMARK(InstallPayload)->Arg(1)->Arg(8)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(InstallSmallFiles)->Arg(20000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
