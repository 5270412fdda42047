// Lines and shapes drawn with Alphablend into a 1024 x 768 bitmap: 100-pixel lines per second in
// 64 directions (integer and double lines), and filled circles, rounded rectangles and polygons
// per second, with the pixels they cover in megapixels per second.
#include "core/YList.h"
#include "drawer/YBitmapCircles.h"
#include "drawer/YBitmapLines.h"
#include "drawer/YBitmapRoundRects.h"
#include "drawer/YPolygonFill.h"
#include "graphics/YPixelOp.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
const YPixelOp<YColorOp::Alphablend> kBlend{{40, 120, 200, 230}};

YBitmap& Target()
{
    static YBitmap bitmap(kWidth, kHeight, false);
    return bitmap;
}

// The pixels one drawing covers, counted once with an operator that only counts.
struct Counter {
    int64_t* count;
    void Apply(YBitmap&, int32_t, int32_t, uint8_t) const { ++*count; }
};

template <class Draw> int64_t PixelsOf(Draw draw)
{
    int64_t count = 0;
    draw(Counter{&count});
    return count;
}

// Shapes per second, and megapixels per second from the pixels one shape covers.
template <class Draw> void Measure(benchmark::State& state, int64_t shapesPerRound, Draw draw)
{
    int64_t pixels = PixelsOf([&](auto op) { draw(op); });
    for (auto _ : state) {
        draw(kBlend);
        benchmark::ClobberMemory();
    }
    double shapes = double(state.iterations()) * double(shapesPerRound);
    state.counters["shapes/s"] = benchmark::Counter(shapes, benchmark::Counter::kIsRate);
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(state.iterations()) * double(pixels) * 1e-6, benchmark::Counter::kIsRate);
}

// 64 directions around the bitmap's middle, each 100 pixels long.
struct Segment {
    double x0, y0, x1, y1;
};

const std::vector<Segment>& Segments()
{
    static const std::vector<Segment> segments = [] {
        std::vector<Segment> list;
        for (int i = 0; i < 64; ++i) {
            double angle = 2 * std::numbers::pi * i / 64;
            double x = 512 + 37 * std::cos(3 * angle), y = 384 + 29 * std::sin(5 * angle);
            list.push_back({x, y, x + 100 * std::cos(angle), y + 100 * std::sin(angle)});
        }
        return list;
    }();
    return segments;
}

void LineAA(benchmark::State& state)
{
    Measure(state, 64, [](auto op) {
        for (const Segment& s : Segments())
            Target().LineAA(int32_t(s.x0), int32_t(s.y0), int32_t(s.x1), int32_t(s.y1), op);
    });
}

void LineD(benchmark::State& state)
{
    Measure(state, 64, [](auto op) {
        for (const Segment& s : Segments())
            Target().LineD(s.x0 + 0.25, s.y0 + 0.5, s.x1, s.y1, op);
    });
}

void FillCircle(benchmark::State& state)
{
    Measure(state, 1, [](auto op) { Target().FillCircle(500, 400, 50, op); });
}

void FillRoundRectangle(benchmark::State& state)
{
    Measure(state, 1, [](auto op) { Target().FillRoundRectangle(300, 300, 499, 339, 8, op); });
}

void FillPolygon(benchmark::State& state)
{
    // A star of 20 points, radii 120 and 60.
    static const YPointList star = [] {
        YPointList points;
        for (int i = 0; i < 20; ++i) {
            double angle = 2 * std::numbers::pi * i / 20, r = i % 2 ? 60 : 120;
            points.Add({int32_t(500 + r * std::cos(angle)), int32_t(380 + r * std::sin(angle))});
        }
        return points;
    }();
    Measure(state, 1, [](auto op) { Target().FillPolygon(star, op); });
}

}  // namespace

BENCHMARK(LineAA);
BENCHMARK(LineD);
BENCHMARK(FillCircle);
BENCHMARK(FillRoundRectangle);
BENCHMARK(FillPolygon);
