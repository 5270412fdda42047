// List boxes on the headless backend with the built-in style: filling a fixed-height list of
// string items against building the same items alone, and one scroll-and-repaint step (the bar
// moved a page, its notification run, the window repainted) with 100,000 items against the same
// step with 100. Goals: a step with 100,000 items within 1.5 times the step with 100 (2 times for
// rows as high as their contents), and filling within 3 times building the items (also shown
// for a window still being built, which has no lock and nothing to repaint yet).
#include "controls/YScrollBar.h"
#include "lists/YListBox.h"
#include "tests/controls/YControlsFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using YStringListBox = YListBoxT<YList<YStringListBoxItem, 2>>;

struct ListScene {
    explicit ListScene(bool variable, bool shown = true)
    {
        window = g.MakeWindow(400, 300);
        if (shown)
            g.Show(window.get());
        list = new YStringListBox(window.get(), "List");
        list->SetPosition(YPoint{10, 10});
        list->SetSize(300, 240);
        if (variable)
            list->SetItemHeight(0);
        g.Pump();
    }
    // The window's paint pass, to the presented frame.
    void Repaint()
    {
        while (g.gui.system->ProcessPendingMessages() > 0) {
        }
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window;
    YStringListBox* list = nullptr;
};

std::vector<YString> Texts(int count)
{
    std::vector<YString> texts;
    texts.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        texts.push_back(YString("Item number ") + YString::FromInt(i));
    return texts;
}

void BM_BuildItems(benchmark::State& state)
{
    const std::vector<YString> texts = Texts(int(state.range(0)));
    for (auto _ : state) {
        YOwnedList<YStringListBoxItem> items;
        for (const YString& text : texts)
            items.Add(new YStringListBoxItem(text));
        benchmark::DoNotOptimize(items.GetData());
        state.PauseTiming();
        items.DeleteAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildItems)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void FillList(benchmark::State& state, bool shown)
{
    const std::vector<YString> texts = Texts(int(state.range(0)));
    ListScene scene(false, shown);
    for (auto _ : state) {
        for (const YString& text : texts)
            scene.list->AddItem(new YStringListBoxItem(text));
        state.PauseTiming();
        if (scene.list->GetItemCount() != int(texts.size()))
            state.SkipWithError("items were lost");
        scene.list->DeleteAllItems();
        scene.Repaint();
        state.ResumeTiming();
    }
}

// Into a shown window, and into one being built (no window lock yet, nothing to repaint).
void BM_FillList(benchmark::State& state)
{
    FillList(state, true);
}
BENCHMARK(BM_FillList)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FillListBeforeShown(benchmark::State& state)
{
    FillList(state, false);
}
BENCHMARK(BM_FillListBeforeShown)->Arg(100000)->Unit(benchmark::kMillisecond);

// Pages down through the list with the scroll bar, from the top again at the end.
void ScrollSteps(benchmark::State& state, bool variable)
{
    ListScene scene(variable);
    for (const YString& text : Texts(int(state.range(0))))
        scene.list->EnsureItemList()->Add(new YStringListBoxItem(text));
    scene.list->Refresh();
    scene.Repaint();
    YScrollBar* bar = scene.list->GetScrollBar();
    int steps = 0;
    for (auto _ : state) {
        int next = bar->GetScrollPosition() + std::max(bar->GetPageSize(), 1);
        if (next > bar->GetMaximum() - bar->GetPageSize() + 1 ||
            next == bar->GetScrollPosition())
            next = 0;
        bar->SetPosition(next, true);
        scene.g.gui.windows->ExecutePendingEvents();
        scene.Repaint();
        ++steps;
    }
    if (scene.list->GetFirstVisibleItem() != bar->GetScrollPosition())
        state.SkipWithError("the list did not follow its bar");
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void BM_ScrollStep(benchmark::State& state)
{
    ScrollSteps(state, false);
}
BENCHMARK(BM_ScrollStep)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ScrollStepVariableHeight(benchmark::State& state)
{
    ScrollSteps(state, true);
}
BENCHMARK(BM_ScrollStepVariableHeight)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
