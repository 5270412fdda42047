// STML: a help text of about 100 KB (paragraphs, tag sets, tables and lists) parsed once, then
// measured (GetHeightForWidth) and drawn at 600 pixels with DejaVu Sans at 12 pixels and a warm
// glyph cache. Baseline in the same run: YTextLayout of the same text without tags at the same
// width. Goals: STML layout at most 3 times the baseline ("xBaseline"), GetWidthForHeight at most
// 25 times one STML layout ("xLayout").
#include "bench/YBenchFont.h"
#include "controls/stml/YSTML.h"
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

// Shared by the target bitmap, the STML calls and the baseline, so their times compare at one
// width. Where a right edge is passed instead of a width, it is kWidth - 1.
constexpr int32_t kWidth = 600;

// A bitmap drawer whose style answers with one font and fixed colours and metrics.
class HelpDrawer : public YDrawerToYBitmap {
public:
    // The drawer keeps the pointer to the font without deleting it, so the font must outlive the
    // drawer. The target and the icons are its own members.
    explicit HelpDrawer(YFont* font) : m_font(font)
    {
        m_target.Create(YSize{kWidth, 800}, false);
        SetTarget(&m_target);
        m_icon.Create(YSize{12, 12}, false);
    }
    YFont* GetStdFont(YStdFont) override { return m_font; }
    YColor GetStdColor(YStdColor index) override
    {
        // The red value follows the index and wraps at 256: index 1 gives 30, index 9 gives 270,
        // stored as 14.
        return YColor{uint8_t(int(index) * 30), 40, 80, 255};
    }
    int32_t GetMetric(int32_t) override { return 16; }
    YBitmap* GetStdIcon(YStdIcon) override { return &m_icon; }
    YBitmap* GetStdBitmap(YStdBitmap) override { return &m_icon; }
    int32_t GetStateAlpha() override { return 255; }
    // Scaling changes nothing, so sizes in the text stay plain pixels and the layout does not
    // depend on a display's scale.
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }

private:
    YFont* m_font;
    YBitmap m_target;
    YBitmap m_icon;
};


// The help text in STML and the same words without tags, paragraphs ending in line feeds.
struct HelpText {
    std::string stml;
    std::string plain;
};

const HelpText& Help()
{
    static const HelpText text = [] {
        HelpText t;
        // The tag sets stand once at the head of the text, before the sections that use the tags
        // they name.
        t.stml = "<tagset name=name><b><cred></tagset><tagset name=shortcut><p><cgreen></tagset>"
                 "<tagset name=control><cgreen></tagset><tagset name=reference><cred><i>"
                 "</tagset>";
        const std::string prose =
            "The control shows its value and changes it when it is dragged with the mouse, "
            "stepped with the wheel or the arrow keys, or typed in after a double click. ";
        // The size is tested before each section, so the text ends with a whole section, somewhat
        // above 102400 bytes. Only the STML counts towards the limit; the plain text grows
        // alongside and comes out shorter.
        for (int i = 0; t.stml.size() < 100 * 1024; ++i) {
            const std::string name = "Control " + std::to_string(i);
            t.stml += "<l1>" + name + "</l1><p><name>" + name + "</name> <justify>" + prose +
                      prose + "<reference>See also</reference> the other controls.";
            t.plain += name + "\n" + name + " " + prose + prose + "See also the other controls.\n";
            const char* rows[][2] = {{"Left click", "Presses the control and holds it."},
                                     {"Right click", "Resets the value to its default."},
                                     {"Wheel", "Steps the value up or down by one step."}};
            for (auto& row : rows) {
                t.stml += std::string("<tr padding=1><td width=30%><control>") + row[0] +
                          "</control></td><td>" + row[1] + "</td></tr>";
                // A table row becomes one line with a space between its two cells, such as "Wheel
                // Steps the value up or down by one step." The words match the STML, but the
                // baseline has no columns to lay out.
                t.plain += std::string(row[0]) + " " + row[1] + "\n";
            }
            t.stml += "<li size=1>Home goes to the minimum.</li><li size=1>End goes to the "
                      "maximum.</li><hline>";
            t.plain += "Home goes to the minimum.\nEnd goes to the maximum.\n";
        }
        return t;
    }();
    return text;
}

// Parses the text on the first call only, through the initialiser of the second static. The
// measuring and drawing benchmarks all share this one document, so whatever it keeps between calls
// carries over from one to the next.
YSTML& Document()
{
    static YSTML document;
    static bool parsed = [] {
        document.Parse(YString::FromBytes(Help().stml.c_str(), int(Help().stml.size())));
        return true;
    }();
    (void)parsed;
    return document;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The baseline: the plain text laid out line by line at the width.
int64_t BaselineLayout(YFont& font, const YString& plain)
{
    // The source is built from the caller's text and font, and both stay alive for the whole
    // layout.
    YTextSource source{plain, &font, 0};
    YTextLayout layout;
    // The bottom edge lies about a billion pixels down, so the height does not cut the text short.
    layout.Start(0, 0, kWidth - 1, 1 << 30, &source, YTextLayout::kJustified);
    // Start has already laid out the first line, so it is counted here, and the loop adds one for
    // each further line. A first line of length zero is not counted. Callers pass the count to
    // DoNotOptimize, which keeps the work from being dropped.
    int64_t lines = layout.lineLength > 0;
    while (layout.NextLine())
        ++lines;
    return lines;
}

void BM_Baseline(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    YString plain = YString::FromBytes(Help().plain.c_str(), int(Help().plain.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(BaselineLayout(*font, plain));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Help().plain.size()));
}
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state)
{
    YString text = YString::FromBytes(Help().stml.c_str(), int(Help().stml.size()));
    for (auto _ : state) {
        // A new document for each round, so that every parse starts from an empty one. Its
        // construction and destruction are therefore part of the measured time.
        YSTML document;
        document.Parse(text);
        benchmark::DoNotOptimize(document.children.GetCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Help().stml.size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_HeightForWidth(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    HelpDrawer drawer(font);
    for (auto _ : state)
        benchmark::DoNotOptimize(Document().GetHeightForWidth(&drawer, kWidth, nullptr, -1));
}
BENCHMARK(BM_HeightForWidth)->Unit(benchmark::kMillisecond);

void BM_Draw(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    HelpDrawer drawer(font);
    // Each round draws over the last one without clearing the bitmap. The bottom edge 799 is the
    // last row of the 800-row target.
    for (auto _ : state)
        Document().Draw(&drawer, 0, 0, kWidth - 1, 799, 0, -1, YColor{0, 0, 0, 0});
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

// The ratios of one run: STML measure and draw against the baseline, width for height against
// one STML measure.
void BM_Ratios(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    HelpDrawer drawer(font);
    YString plain = YString::FromBytes(Help().plain.c_str(), int(Help().plain.size()));
    // Fetched before the loop, so that the parse is not part of any timing below.
    YSTML& document = Document();
    // The height that the text takes at 600 pixels. GetWidthForHeight gets it below, so it looks
    // for a width for a height the text is known to reach. This call also does a first layout
    // outside the timings.
    const int32_t height = document.GetHeightForWidth(&drawer, kWidth, nullptr, -1);
    constexpr int kRepeats = 5;
    double baseline = 0, measure = 0, draw = 0, widthForHeight = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The three cheaper steps run five times between two clock readings, and the sums below
        // divide by kRepeats to give the time of one call. The width search runs once per round
        // and is not divided.
        for (int i = 0; i < kRepeats; ++i)
            benchmark::DoNotOptimize(BaselineLayout(*font, plain));
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRepeats; ++i)
            benchmark::DoNotOptimize(document.GetHeightForWidth(&drawer, kWidth, nullptr, -1));
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRepeats; ++i)
            document.Draw(&drawer, 0, 0, kWidth - 1, 799, 0, -1, YColor{0, 0, 0, 0});
        auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(document.GetWidthForHeight(&drawer, height, -1));
        auto t4 = std::chrono::steady_clock::now();
        baseline += Seconds(t1 - t0) / kRepeats;
        measure += Seconds(t2 - t1) / kRepeats;
        draw += Seconds(t3 - t2) / kRepeats;
        widthForHeight += Seconds(t4 - t3);
    }
    // Both sides are sums over the same rounds, so the number of rounds cancels out: three rounds
    // of 5 ms against 2 ms give 15 / 6 = 2.5.
    state.counters["measure_xBaseline"] = measure / baseline;
    state.counters["draw_xBaseline"] = draw / baseline;
    state.counters["widthForHeight_xLayout"] = widthForHeight / measure;
}
// The count is fixed at three rounds, so the counters rest on 15 baseline layouts, 15 measures, 15
// draws and 3 width searches.
BENCHMARK(BM_Ratios)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
