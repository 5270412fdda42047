// Installing a 200 MB product (half text, half incompressible bytes; a few hundred small files and
// a few large ones, the largest 64 MiB) through the file processor with 1, 2, 4 and 8 decoding
// threads, next to the system's tar extracting the same files with bzip2 and with lbzip2 in the
// same run. Reported: seconds, the speed-up over one thread, the time as a ratio to lbzip2's, and
// the peak memory the installation adds. Configured with -DY_DECODE_TIMELINE=ON, it also prints
// each threaded installation's timeline (bench/YBenchTimeline.h); Y_TIMELINE_CSV=prefix writes
// every span to prefix<threads>.csv.
#include "app/YFileProcessor.h"
#include "app/YProgressDisplay.h"
#include "bench/YBenchPayload.h"
#include "bench/YBenchTimeline.h"
#include "io/resources/YLargeResourceLibrary.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ybench;

class Bar : public YProgressDisplay {
public:
    void SetRange(double, double, double) override {}
    void AddValue(double) override {}
};

class Line : public YStatusDisplay {
public:
    void SetText(const YString&) override {}
};

std::vector<Shape> ProductShapes()
{
    std::mt19937 random{200};
    std::vector<Shape> shapes;
    for (int i = 0; i < 400; ++i)
        shapes.push_back({1 + random() % (64 << 10), i % 2 == 0});
    for (int i = 0; i < 6; ++i)
        shapes.push_back({size_t(2) << 20, i % 2 == 0});
    shapes.push_back({size_t(64) << 20, false});
    shapes.push_back({size_t(24) << 20, false});
    shapes.push_back({size_t(48) << 20, true});
    shapes.push_back({size_t(40) << 20, true});
    return shapes;
}

// Processor time of the whole process: on a busy machine it shows the work the threads add.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Spawn(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The product once per run: the payload, and the same files in a tar archive compressed with
// bzip2 streams (written by lbzip2 at -9 for speed; either tool reads them).
struct Product {
    fs::path folder;
    Library library;
    fs::path archive;
    bool ready = false;
    double tarSeconds = 0;
    double lbzip2Seconds = 0;
    double oneThreadSeconds = 0;

    Product()
    {
        folder = fs::temp_directory_path() / ("yparallel-bench-" + std::to_string(getpid()));
        fs::create_directories(folder / "files");
        const std::vector<Shape> shapes = ProductShapes();
        library = Generate(folder, shapes);
        for (size_t i = 0; i < shapes.size(); ++i) {
            const std::string bytes = Contents(shapes[i].size, shapes[i].noise, i + 1);
            std::ofstream(folder / "files" / ("f" + std::to_string(i)), std::ios::binary)
                .write(bytes.data(), std::streamsize(bytes.size()));
        }
        archive = folder / "product.tar.bz2";
        ready = Spawn({"tar", "-I", "lbzip2 -9", "-cf", archive.string(), "-C",
                       (folder / "files").string(), "."});
        fs::remove_all(folder / "files");
    }
    ~Product() { fs::remove_all(folder); }
};

Product& TheProduct()
{
    static Product product;
    return product;
}

void Extract(benchmark::State& state, const char* compressor, double& seconds)
{
    Product& product = TheProduct();
    if (!product.ready) {
        state.SkipWithError("the archive could not be written (tar and lbzip2 are needed)");
        return;
    }
    const fs::path out = product.folder / "tar.out";
    for (auto _ : state) {
        fs::create_directories(out);
        const auto start = Clock::now();
        const bool ran = Spawn({"tar", "-I", compressor, "-xf", product.archive.string(), "-C",
                                out.string()});
        seconds = Seconds(start, Clock::now());
        state.SetIterationTime(seconds);
        fs::remove_all(out);
        if (!ran) {
            state.SkipWithError("tar could not extract the archive");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * product.library.unpacked);
    state.counters["seconds"] = seconds;
}

void TarBzip2(benchmark::State& state) { Extract(state, "bzip2", TheProduct().tarSeconds); }
void TarLbzip2(benchmark::State& state) { Extract(state, "lbzip2", TheProduct().lbzip2Seconds); }

void Install(benchmark::State& state)
{
    Product& product = TheProduct();
    const int threads = int(state.range(0));
    const fs::path out = product.folder / "out";
    double seconds = 0, cpuSeconds = 0;
    int64_t growth = 0;
    for (auto _ : state) {
        YLargeResourceLibrary library;
        library.GetFileStream().Open(Path(product.library.path), Y_FILE_READ);
        library.Open(&library.GetFileStream());
        YXMLItem* files = library.FindSubItem("files");
        files->SetAttribute("enabled", "1");
        files->SetAttribute("currentpath", Path(out));
        Bar fileBar, totalBar;
        Line status, fileText;
        YFileProcessor processor;
        processor.SetThreads(threads);
        ResetPeakResident();
        const int64_t before = PeakResident();
#ifdef Y_DECODE_TIMELINE
        YDecodeTimelineReset();
#endif
        const auto start = Clock::now();
        const double processorStart = ProcessorSeconds();
        processor.CheckAndCopyFiles(&library, &library, &status, &fileText, &fileBar, &totalBar,
                                    0);
        seconds = Seconds(start, Clock::now());
#ifdef Y_DECODE_TIMELINE
        if (threads > 1) {
            const char* prefix = std::getenv("Y_TIMELINE_CSV");
            const std::string csv = prefix ? prefix + std::to_string(threads) + ".csv" : "";
            std::printf("--- %d threads\n", threads);
            PrintTimeline(YDecodeTimelineTake(), int64_t(seconds * 1e9), prefix ? csv.c_str() : nullptr);
        }
#endif
        cpuSeconds = ProcessorSeconds() - processorStart;
        growth = PeakResident() - before;
        state.SetIterationTime(seconds);
        fs::remove_all(out);
    }
    if (threads == 1)
        product.oneThreadSeconds = seconds;
    constexpr double kMiB = 1 << 20;
    state.SetBytesProcessed(int64_t(state.iterations()) * product.library.unpacked);
    state.counters["seconds"] = seconds;
    state.counters["speedup_over_1"] =
        product.oneThreadSeconds > 0 ? product.oneThreadSeconds / seconds : 0;
    state.counters["ratio_to_lbzip2"] =
        product.lbzip2Seconds > 0 ? seconds / product.lbzip2Seconds : 0;
    state.counters["ratio_to_tar_bzip2"] =
        product.tarSeconds > 0 ? seconds / product.tarSeconds : 0;
    state.counters["processor_s"] = cpuSeconds;
    state.counters["peak_growth_MiB"] = double(growth) / kMiB;
    state.counters["product_MiB"] = double(product.library.unpacked) / kMiB;
}

} // namespace

// The tools first: the installations report their ratios to them.
BENCHMARK(TarBzip2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(TarLbzip2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Install)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kSecond);
