// Recursive listing and tree deletion of a generated tree of 50,000 files, against find and rm -r
// on the same tree.
#include "io/files/YFileEnumerator.h"
#include "io/files/YFileSystem.h"
#include "core/YSystemText.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Times YGetFileList and YDeleteTree, each beside a shell command doing the comparable job. The
// two listing benchmarks read one shared tree that Tree() builds on first use, while DeleteEach
// gives each deletion benchmark a temporary folder of its own and rebuilds the tree before every
// pass. Both kinds get their tree from Generate, so the layout is the same throughout. A file that
// cannot be created or a shell command that fails aborts the process instead of producing a
// figure.
constexpr int kTop = 50, kMiddle = 10, kFiles = 100;  // 50 * 10 * 100 = 50,000 files

std::string MakeTemporaryFolder()
{
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and
    // afterwards holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "ybench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void Generate(const std::string& root)
{
    mkdir(root.c_str(), 0777);
    for (int a = 0; a < kTop; ++a) {
        std::string top = root + "/dir" + std::to_string(a);
        mkdir(top.c_str(), 0777);
        for (int b = 0; b < kMiddle; ++b) {
            std::string middle = top + "/sub" + std::to_string(b);
            mkdir(middle.c_str(), 0777);
            for (int c = 0; c < kFiles; ++c) {
                std::string file = middle + "/file" + std::to_string(c) + ".dat";
                int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0666);
                // The mkdir results are not checked; a folder that is missing shows up here,
                // because open then fails.
                if (fd < 0 || write(fd, "x", 1) != 1)
                    std::abort();
                close(fd);
            }
        }
    }
}

// One generated tree shared by the listing benchmarks.
class ListedTree {
public:
    ListedTree() : m_folder(MakeTemporaryFolder()) { Generate(m_folder + "/tree"); }
    ~ListedTree() { std::filesystem::remove_all(m_folder); }
    std::string Path() const { return m_folder + "/tree"; }

private:
    std::string m_folder;
};

const ListedTree& Tree()
{
    static ListedTree tree;
    return tree;
}

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        std::abort();
}

void ListRecursively(benchmark::State& state)
{
    // Calling Tree() before the loop keeps building the shared tree out of the timed part.
    YString path = YFromSystemText(Tree().Path());
    for (auto _ : state) {
        YStringList list;
        YGetFileList(true, true, "", path, true, list, nullptr, nullptr);
        benchmark::DoNotOptimize(list.GetCount());
    }
}
BENCHMARK(ListRecursively)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListWithFind(benchmark::State& state)
{
    // The quotes keep the path one shell word. The measured time includes starting the shell and
    // find.
    std::string command = "find '" + Tree().Path() + "' > /dev/null";
    for (auto _ : state)
        Run(command);
}
BENCHMARK(ListWithFind)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration deletes a freshly generated tree; generating it is not timed.
template <class Delete> void DeleteEach(benchmark::State& state, Delete remove)
{
    std::string folder = MakeTemporaryFolder();
    std::string tree = folder + "/tree";
    for (auto _ : state) {
        state.PauseTiming();
        Generate(tree);
        state.ResumeTiming();
        remove(tree);
    }
    std::filesystem::remove_all(folder);
}

void DeleteTree(benchmark::State& state)
{
    DeleteEach(state, [](const std::string& tree) { YDeleteTree(YFromSystemText(tree), false); });
}
// The count is fixed because every pass needs an untimed rebuild of 50,000 files, which the
// library's own choice of iterations would not take into account.
BENCHMARK(DeleteTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void DeleteWithRm(benchmark::State& state)
{
    DeleteEach(state, [](const std::string& tree) { Run("rm -r '" + tree + "'"); });
}
BENCHMARK(DeleteWithRm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
