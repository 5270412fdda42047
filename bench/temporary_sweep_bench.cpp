// The sweep of a product's folder for the temporaries killed runs left (YInstallFolders::
// ClearTemporaries), over a folder of 10,000 files of the product's (all of them named by its
// record, so each name's tag is known) and 10,000 files of a user's named like temporaries, nothing
// to remove: against listing the same folder (YPlatformDirectory::List) in the same run. The name
// test is asked for every entry; the goal is within 3 times the listing, whatever the number of
// the product's files in the folder.
#include "app/YInstallFolders.h"
#include "app/YProductLock.h"
#include "app/YProgressDisplay.h"
#include "core/YSystemText.h"
#include "platform/YPlatformDirectory.h"
#include "tests/support/YTestSandbox.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFiles = 10000;

class QuietStatus : public YStatusDisplay {
public:
    void SetText(const YString&) override {}
};

// The sandbox with the folder "root/opt/P/data", made once for every benchmark; the product's
// files, their paths.
struct SweptFolder {
    YTestSandbox box;
    std::vector<YString> files;
    SweptFolder()
    {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "file " + std::to_string(i) + ".txt";
            box.WriteFile("root/opt/P/data/" + name, "");
            box.WriteFile("root/opt/P/data/." + name + "." + std::to_string(i + 1) + ".1.tmp", "");
            files.push_back(YFromSystemText(box.Path("root/opt/P/data/" + name)));
        }
    }
    YString Folder() const { return YFromSystemText(box.Path("root/opt/P/data")); }
};

SweptFolder& Swept()
{
    static SweptFolder* made = new SweptFolder;
    return *made;
}

void BM_SweepOfTheFolder(benchmark::State& state)
{
    SweptFolder& swept = Swept();
    QuietStatus status;
    YProductLock lock(YString("P"), status, {});
    YInstallFolders folders(lock, {YFromSystemText(swept.box.Path("root/opt/P"))}, {});
    folders.AddOwnFiles(swept.files);
    for (auto _ : state)
        folders.ClearTemporaries({swept.Folder()});
    state.SetItemsProcessed(state.iterations() * 2 * kFiles);
}

// The baseline: the same folder listed.
void BM_ListingOfTheFolder(benchmark::State& state)
{
    SweptFolder& swept = Swept();
    YPlatformDirectory folder;
    if (folder.Open(YToSystemText(swept.Folder())) != 0)
        state.SkipWithError("no folder");
    std::vector<std::pair<std::string, YPlatformFileKind>> entries;
    for (auto _ : state) {
        folder.List(entries);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kFiles);
}

} // namespace

BENCHMARK(BM_SweepOfTheFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingOfTheFolder)->Unit(benchmark::kMillisecond);
