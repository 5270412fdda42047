// Presenting a full 800 x 600 frame through the X11 backend to an Xvfb server of its own, each
// frame waited for until the server has drawn it, next to a memcpy of the same bytes. Goal: at
// least 60 frames/s.
#include "platform/YPlatformClock.h"
#include "platform/YX11WindowBackend.h"
#include "tests/support/YXvfbServer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// Remembers that an Expose event has arrived. The flag is only ever raised, so input of other
// kinds that follows cannot hide an Expose from the loop in Screen.
class ExposeSink : public YWindowInputSink {
public:
    void OnRawInput(const YRawInput& input) override { exposed |= input.kind == YRawInput::Expose; }
    bool TakesDrop(void*, int32_t, int32_t) override { return false; }
    bool exposed = false;
};

// Member order matters: the backend's constructor needs the display name of a server that already
// exists, and as members are destroyed in reverse, the backend goes before both the sink it points
// to and the server.
struct Screen {
    Screen()
        : backend(server.Display().c_str(),
                  [](const std::string& text) { throw std::runtime_error(text); })
    {
        backend.SetInputSink(&sink);
        YBackendWindowParams params;
        params.rect = {0, 0, kWidth, kHeight};
        window = backend.CreateWindow(params);
        backend.SetVisible(window, true);
        // Gives the window up to 5000 ms to be exposed. The flag is tested again after each Wait,
        // and once the time is up the benchmark goes on without an Expose.
        int64_t until = YPlatformMilliseconds() + 5000;
        while (!sink.exposed && YPlatformMilliseconds() < until)
            backend.Wait(until);
        // Opaque, varied pixels. The product wraps at 32 bits and the shift empties the top byte
        // for the alpha: i = 1 gives 0x9E3779B1, then 0x009E3779, then 0xFF9E3779.
        for (int32_t i = 0; i < kWidth * kHeight; ++i)
            frame[size_t(i)] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    }

    YXvfbServer server;
    ExposeSink sink;
    YX11WindowBackend backend;
    YBackendWindow window = 0;
    std::vector<uint32_t> frame = std::vector<uint32_t>(size_t(kWidth) * kHeight);
};

Screen& TheScreen()
{
    // Built on the first call and shared by both benchmarks, so connecting and waiting for
    // exposure stay outside the timed loops.
    static Screen screen;
    return screen;
}

void BM_PresentFullFrame(benchmark::State& state)
{
    Screen& screen = TheScreen();
    for (auto _ : state) {
        screen.backend.Present(screen.window, screen.frame.data(), kWidth, kHeight, kWidth,
                               {0, 0, kWidth, kHeight});
        screen.backend.Sync();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
// Wall time is used because the server draws in another process, whose work does not show in this
// one's CPU time.
BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyFullFrame(benchmark::State& state)
{
    Screen& screen = TheScreen();
    std::vector<uint32_t> target(screen.frame.size());
    for (auto _ : state) {
        std::memcpy(target.data(), screen.frame.data(), screen.frame.size() * sizeof(uint32_t));
        // Nothing reads target, so without these two barriers the compiler could drop the copy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
