// Installing a payload: every entry of a generated large resource library (many small files and a
// few large ones, text and noise) extracted into files in 1 MiB pieces, against the system's
// bzip2 decoding the same entries in the same run. Reported: the time ratio (ours / bzip2), and
// the peak memory the extraction adds, which stays the same for a library eight times larger.
#include "bench/YBenchPayload.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/streams/YStdFileStream.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ybench;

// Each entry into a file of its own, in 1 MiB pieces.
void Extract(const Library& generated, const fs::path& target)
{
    YLargeResourceLibrary library;
    library.GetFileStream().Open(Path(generated.path), Y_FILE_READ);
    library.Open(&library.GetFileStream());
    std::vector<char> piece(kPiece);
    YString folder = Path(target) + "/";
    for (YXMLItem* element : library.FindSubItem("files")->GetChildren()) {
        auto entry = library.OpenEntry(element, false);
        YStdFileStream out(folder + element->GetAttribute("name", ""), Y_FILE_WRITE | Y_FILE_CREATE);
        int count;
        while ((count = entry->Read(piece.data(), kPiece)) > 0)
            out.Write(piece.data(), count);
        out.Close();
    }
}

void ExtractLibrary(benchmark::State& state)
{
    fs::path folder = fs::temp_directory_path()
                      / ("ylibrary-bench-" + std::to_string(getpid()) + "-"
                         + std::to_string(state.range(0)));
    fs::create_directories(folder / "out");
    Library library = Generate(folder, int(state.range(0)));
    double ours = 0, theirs = 0;
    int64_t before = 0, growth = 0;
    for (auto _ : state) {
        ResetPeakResident();
        before = PeakResident();
        auto start = Clock::now();
        Extract(library, folder / "out");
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
        for (const fs::directory_entry& file : fs::directory_iterator(folder / "out"))
            fs::remove(file.path());
        fs::remove(folder / "bzip2.out");
    }
    fs::remove_all(folder);

    constexpr double kMiB = 1 << 20;
    state.SetBytesProcessed(int64_t(state.iterations()) * library.unpacked);
    state.counters["library_MiB"] = double(library.size) / kMiB;
    state.counters["entries"] = library.entries;
    state.counters["bzip2_s"] = theirs / double(state.iterations());
    state.counters["ratio_to_bzip2"] = theirs > 0 ? ours / theirs : 0;
    // The resident size when the extraction starts (what generating the library left), and how
    // far above it the extraction went at its peak.
    state.counters["rss_before_MiB"] = double(before) / kMiB;
    state.counters["peak_growth_MiB"] = double(growth) / kMiB;
}

} // namespace

// A library of about 25 MiB, then one of about 200 MiB: the memory figures stay the same.
BENCHMARK(ExtractLibrary)->Arg(1)->Arg(8)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
