// Raise-to-delivery throughput: a batch of raises queued, then one processor run delivers them.
// The argument is the number of raises pending when the run starts; each delivery takes the
// oldest registration and raise off the front of their lists.
#include "core/YEvent.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

struct Sink : YEventTarget {
    long calls = 0;
    static void OnNotify(YEventTarget* target, const YOnNotifyParams*)
    {
        ++static_cast<Sink*>(target)->calls;
    }
};

void RaiseThenDeliver(benchmark::State& state, int eventCount)
{
    const int pending = int(state.range(0));
    YEventProcessor processor;
    Sink sink;
    std::vector<std::unique_ptr<YEvent<YOnNotifyParams>>> events;
    for (int i = 0; i < eventCount; ++i) {
        events.push_back(std::make_unique<YEvent<YOnNotifyParams>>());
        events.back()->Connect(&sink, &Sink::OnNotify);
    }
    for (auto _ : state) {
        for (int i = 0; i < pending; ++i)
            events[size_t(i % eventCount)]->Raise(&processor, YOnNotifyParams{nullptr, &sink});
        processor.ProcessEvents();
    }
    benchmark::DoNotOptimize(sink.calls);
    state.SetItemsProcessed(state.iterations() * pending);
}

void OneEvent(benchmark::State& state) { RaiseThenDeliver(state, 1); }
void SixteenEvents(benchmark::State& state) { RaiseThenDeliver(state, 16); }

} // namespace

BENCHMARK(OneEvent)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SixteenEvents)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
