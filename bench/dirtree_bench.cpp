// The directory tree on the headless backend with the built-in style, over a folder of 10,000
// sub-folders: opening it (icons on) with the repaint that follows, against listing and sorting
// the same folder with YGetFileList; and one page step down the open folder with its repaint,
// against one walk over the 10,000 items' sibling links. Goals: opening within 4 times the
// listing, a page step within 5 times the walk. A row's first showing reads its folder (the
// sub-folder probe, its icon and settings files), so page steps are measured once every row was
// shown (BM_PageStep) and over a first pass through a freshly opened folder
// (BM_PageStepFirstPass, items_per_second being page steps), and without the repaint
// (BM_PageStepWithoutRepaint). BM_RepaintPasses is what any full repaint of the tree costs before
// a row is drawn: the renderer fills the control's picture, copies it into the window's bitmap
// and presents that, three passes over the control's area.
#include "core/YSystemText.h"
#include "drawer/YDrawer.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YPath.h"
#include "lists/YDirectoryTreeControl.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YRenderer_YBitmap.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFolders = 10000;

// The sandbox with "t/big" holding the sub-folders, made once for every benchmark.
YTestSandbox& Folders()
{
    static YTestSandbox* box = [] {
        auto* made = new YTestSandbox;
        for (int i = 0; i < kFolders; ++i)
            made->MakeDirectory("t/big/folder " + std::to_string(i));
        return made;
    }();
    return *box;
}

YString BigFolder() { return YFromSystemText(Folders().Path("t/big")); }

struct TreeScene {
    TreeScene()
    {
        window = g.MakeWindow(400, 600);
        g.Show(window.get());
        tree = new YDirectoryTreeControl(window.get(), "tree", YFromSystemText(Folders().Path("t")),
                                         true);
        tree->SetPosition(YPoint{10, 10});
        tree->SetSize(360, 560);
        g.Pump();
    }
    void Repaint()
    {
        while (g.gui.system->ProcessPendingMessages() > 0) {
        }
    }
    // A fresh root: the folders read before are dropped.
    void Reset() { tree->SetRootPath(tree->GetRootPath()); }
    // Opens "big" below the root.
    void Open()
    {
        YDirectoryTreeDynamic* big = tree->GetRoot()->GetChild(0);
        tree->ToggleOpen(big);
        tree->SetSelected(big, false);
        Repaint();
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window;
    YDirectoryTreeControl* tree = nullptr;
};

void BM_ListAndSort(benchmark::State& state)
{
    const YString folder = BigFolder();
    for (auto _ : state) {
        YStringList names;
        YGetFileList(true, false, folder, folder, false, names, nullptr, nullptr);
        names.Sort(0, names.GetCount() - 1);
        if (names.GetCount() != kFolders)
            state.SkipWithError("folders were lost");
        benchmark::DoNotOptimize(names.GetData());
    }
}
BENCHMARK(BM_ListAndSort)->Unit(benchmark::kMillisecond);

void BM_OpenAndRepaint(benchmark::State& state)
{
    Folders();
    TreeScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset();
        state.ResumeTiming();
        scene.Open();
        if (scene.tree->GetRoot()->GetChild(0)->children.GetCount() != kFolders)
            state.SkipWithError("folders were lost");
    }
}
BENCHMARK(BM_OpenAndRepaint)->Unit(benchmark::kMillisecond);

void BM_WalkLinks(benchmark::State& state)
{
    Folders();
    TreeScene scene;
    scene.Open();
    YDirectoryTreeDynamic* big = scene.tree->GetRoot()->GetChild(0);
    for (auto _ : state) {
        int count = 0;
        for (YDirectoryTreeDynamic* item = big->children[0]; item; item = item->next)
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_WalkLinks)->Unit(benchmark::kMicrosecond);

// Pages from the top to the last row; the number of steps.
int PageThrough(TreeScene& scene)
{
    YDirectoryTreeDynamic* big = scene.tree->GetRoot()->GetChild(0);
    YDirectoryTreeDynamic* last = big->children[kFolders - 1];
    int steps = 0;
    while (scene.tree->GetSelected() != last) {
        scene.tree->PageDown();
        scene.Repaint();
        ++steps;
    }
    scene.tree->SetSelected(big, false);
    scene.tree->EnsureVisible(big);
    scene.Repaint();
    return steps;
}

void BM_PageStepFirstPass(benchmark::State& state)
{
    Folders();
    TreeScene scene;
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset();
        scene.Open();
        state.ResumeTiming();
        steps += PageThrough(scene);
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_PageStepFirstPass)->Unit(benchmark::kMillisecond);

// Page steps from the top to the last row, then back to the top and again. With repaint each
// step is painted on the clock; without, its rows are only marked for repainting and painted
// while the clock is stopped.
void PageSteps(benchmark::State& state, bool repaint)
{
    Folders();
    TreeScene scene;
    scene.Open();
    PageThrough(scene);
    YDirectoryTreeDynamic* big = scene.tree->GetRoot()->GetChild(0);
    YDirectoryTreeDynamic* last = big->children[kFolders - 1];
    for (auto _ : state) {
        scene.tree->PageDown();
        if (repaint)
            scene.Repaint();
        else
            scene.g.gui.windows->ExecutePendingEvents();
        if (scene.tree->GetSelected() == last) {
            state.PauseTiming();
            if (!repaint)
                scene.Repaint();
            scene.tree->SetSelected(big, false);
            scene.tree->EnsureVisible(big);
            scene.Repaint();
            state.ResumeTiming();
        }
    }
}

void BM_PageStep(benchmark::State& state) { PageSteps(state, true); }
BENCHMARK(BM_PageStep)->Unit(benchmark::kMicrosecond);

// The tree's own part of BM_PageStep: the step with its notifications.
void BM_PageStepWithoutRepaint(benchmark::State& state) { PageSteps(state, false); }
BENCHMARK(BM_PageStepWithoutRepaint)->Unit(benchmark::kMicrosecond);

// The three passes of a full repaint over the tree's area, through the calls the renderer and
// the window system make: fill, copy into the window's bitmap, present.
void BM_RepaintPasses(benchmark::State& state)
{
    Folders();
    TreeScene scene;
    scene.Open();
    YBitmap* picture = YRenderer_YBitmap::FindControlBitmap(scene.tree);
    YDrawer* window = scene.g.gui.system->GetWindowDrawer(scene.window.get());
    if (!picture || !window) {
        state.SkipWithError("the tree has no picture");
        return;
    }
    const YSize size = scene.tree->GetEffectiveSize();
    const YPoint at = scene.tree->GetOrigin();
    const YRect area{at.x, at.y, at.x + size.width - 1, at.y + size.height - 1};
    for (auto _ : state) {
        picture->FillSolid(0, 0, size.width - 1, size.height - 1, YColor{40, 40, 40, 255});
        window->BitBlt(area.left, area.top, area.right, area.bottom, picture, 0, 0, 255,
                       YColorOp::Copy);
        scene.g.gui.system->PresentWindow(scene.window.get(), area);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintPasses)->Unit(benchmark::kMicrosecond);

} // namespace
