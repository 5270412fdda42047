// The portable window system's message queue: 1 M messages posted and dispatched, on one thread
// and with one poster thread beside the GUI thread, next to a mutex-guarded std::deque pushing and
// popping the same records. Goal: at least half the baseline's rate and 1 M messages/s.
#include "platform/YHeadlessWindowBackend.h"
#include "ui/YControl.h"
#include "ui/YWindowSystemPortable.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kMessages = 1 << 20;
constexpr uint32_t kOrdinary = 0x8000;

// Counts what reaches the window procedure.
class CountingProcedure : public YWindowProcedure {
public:
    void HandleMessage(YWindowMessage& message) override { count += int64_t(message.lParam); }
    int64_t count = 0;
};

struct Gui {
    explicit Gui(bool warm = true) : system(std::make_shared<YHeadlessWindowBackend>())
    {
        system.Attach(nullptr);
        system.SetWindowProcedure(&procedure);
        // Two untimed rounds let both rings of the queue reach their size: the timed rounds
        // measure a busy queue, which keeps its memory (an idle one gives it back).
        for (int round = 0; warm && round < 2; ++round) {
            for (int i = 0; i < kMessages; ++i)
                system.PostMessage(kOrdinary, &window, 1);
            while (system.ProcessPendingMessages() > 0) {
            }
        }
    }
    YWindowSystemPortable system;
    CountingProcedure procedure;
    YControl window{nullptr, "bench"};
};

void BM_PortableQueue_OneThread(benchmark::State& state)
{
    Gui gui;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            gui.system.PostMessage(kOrdinary, &gui.window, 1);
        while (gui.system.ProcessPendingMessages() > 0) {
        }
    }
    benchmark::DoNotOptimize(gui.procedure.count);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PortableQueue_OneThread)->Unit(benchmark::kMillisecond);

// The same from a fresh queue each round: the ring grows to 1 M records first (the cost of a
// burst on a queue that was idle).
void BM_PortableQueue_OneThreadCold(benchmark::State& state)
{
    int64_t count = 0;
    for (auto _ : state) {
        Gui gui(false);
        for (int i = 0; i < kMessages; ++i)
            gui.system.PostMessage(kOrdinary, &gui.window, 1);
        while (gui.system.ProcessPendingMessages() > 0) {
        }
        count += gui.procedure.count;
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PortableQueue_OneThreadCold)->Unit(benchmark::kMillisecond);

void BM_PortableQueue_PosterThread(benchmark::State& state)
{
    Gui gui;
    for (auto _ : state) {
        std::thread poster([&] {
            for (int i = 0; i < kMessages; ++i)
                gui.system.PostMessage(kOrdinary, &gui.window, 1);
            gui.system.PostQuit();
        });
        gui.system.RunMessageLoop();
        poster.join();
    }
    benchmark::DoNotOptimize(gui.procedure.count);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PortableQueue_PosterThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same records through a std::deque under a std::mutex.
struct GuardedDeque {
    std::mutex lock;
    std::deque<YWindowMessage> queue;

    void Push(const YWindowMessage& message)
    {
        std::lock_guard guard(lock);
        queue.push_back(message);
    }
    bool Pop(YWindowMessage& out)
    {
        std::lock_guard guard(lock);
        if (queue.empty())
            return false;
        out = queue.front();
        queue.pop_front();
        return true;
    }
};

YWindowMessage Ordinary(YControl* window)
{
    YWindowMessage message;
    message.message = kOrdinary;
    message.window = window;
    message.lParam = 1;
    return message;
}

void BM_DequeBaseline_OneThread(benchmark::State& state)
{
    GuardedDeque deque;
    YControl window(nullptr, "bench");
    int64_t count = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            deque.Push(Ordinary(&window));
        YWindowMessage message;
        while (deque.Pop(message))
            count += message.lParam;
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DequeBaseline_OneThread)->Unit(benchmark::kMillisecond);

void BM_DequeBaseline_PosterThread(benchmark::State& state)
{
    GuardedDeque deque;
    YControl window(nullptr, "bench");
    int64_t count = 0;
    for (auto _ : state) {
        std::thread poster([&] {
            for (int i = 0; i < kMessages; ++i)
                deque.Push(Ordinary(&window));
        });
        YWindowMessage message;
        for (int taken = 0; taken < kMessages;) {
            if (deque.Pop(message)) {
                count += message.lParam;
                ++taken;
            } else {
                std::this_thread::yield();
            }
        }
        poster.join();
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DequeBaseline_PosterThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
