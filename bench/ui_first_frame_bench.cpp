// From a window description to its first frame on the headless backend: parse the XML text of
// an 800 x 600 window of 50 controls (six row panels, 30 buttons with a text each, 13 empty
// controls, layouts), create the controls, run the layout pass, paint and present, then delete
// the window; in milliseconds per window. Buttons are drawn like BM_Page800x600's (nine-part skin,
// one text line in DejaVu Sans 12 px, here through the content record; the layouts stretch them
// to share the window, so they cover a little more than the page's), so the ratio to the page is
// about what describing, creating and laying out add. The goal is at most 3 pages and under 150 ms.
// BM_FirstFrame800x600_DefaultStyle does the same with the built-in default style (its fonts,
// frames, fills and outlines), to the same goal.
#include "bench/YBenchPage.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YStyleGallery.h"
#include "tests/ui/YTestContentControls.h"
#include "ui/YWindow.h"

#include <set>
#include <string>

namespace {

class BenchStyle : public YContentPaintingStyle {
public:
    explicit BenchStyle(YFont* font) : YContentPaintingStyle(font), m_skin(YBenchButtonSkin()) {}

    YColor& GetStdColor(YColor& out, int, YControl*, int) override
    {
        out = YColor{240, 240, 240, 255};
        return out;
    }
    void DrawControl(YControl* control, YDrawer& drawer) override
    {
        const int32_t right = drawer.GetWidth() - 1, bottom = drawer.GetHeight() - 1;
        switch (control->GetControlType()) {
        case YControlType::Window:
            drawer.FillRectangle(0, 0, right, bottom, {60, 50, 40, 255}, YColorOp::Alphablend);
            return;
        case YControlType::Button:
            drawer.DrawBitmapWithCorners({0, 0, right, bottom}, &m_skin, {0, 0, 23, 23}, {8, 8},
                                         YBitmapFill::Stretch, YBitmapFill::HPattern,
                                         YBitmapFill::VPattern, 255, YColorOp::Alphablend);
            return;
        default:
            return;
        }
    }

private:
    YBitmap m_skin;
};

std::string Description()
{
    const char* labels[] = {"Next &gt;", "&lt; Back", "Cancel", "Install now", "Browse...",
                            "Components"};
    // The window keeps the 800 x 600 it is given; the rows share it.
    std::string xml = "<window autosavestate=\"0\" movetoscreencenter=\"0\""
                      " autodetectminimalsize=\"0\"><vertical>";
    for (int row = 0; row < 6; ++row) {
        xml += "<panel controltype=\"nobackground\" layoutratiox=\"100\"><horizontal>";
        for (int column = 0; column < 5; ++column) {
            const int i = row * 5 + column;
            xml += "<button minclientsizex=\"120\" minclientsizey=\"60\""
                   " alignment=\"center,center\" text=\"";
            xml += labels[i % 6];
            xml += "\"/>";
            if (column < (row == 0 ? 3 : 2))
                xml += "<control minclientsizex=\"16\" minclientsizey=\"60\" layoutratiox=\"0\"/>";
        }
        xml += "</horizontal></panel>";
    }
    xml += "</vertical></window>";
    return xml;
}

void FirstFrames(benchmark::State& state, YStyle* style)
{
    YAddTestContentControls();
    YHeadlessFixture gui(style);
    const std::string xml = Description();
    int controls = 0;
    bool presented = false;
    for (auto _ : state) {
        YMemoryStream stream;
        stream.Write(xml.data(), int(xml.size()));
        stream.Seek(0, 0);
        YXMLItem description;
        description.Load(stream);
        YWindow window(nullptr, "window", "First frame", true);
        gui.system->SetNativeRect(&window, {0, 0, 799, 599});
        window.LoadFromXml(description);
        window.Show();
        while (gui.system->ProcessPendingMessages() > 0) {
        }
        benchmark::ClobberMemory();
        if (!presented) {
            // Once, untimed: the window is described fully and its frame was presented.
            state.PauseTiming();
            for (YControl* panel : window.GetChildren())
                controls += 1 + panel->GetChildren().GetCount();
            YHeadlessWindowBackend::Frame frame = gui.backend->GetFrame(gui.Native(&window));
            std::set<uint32_t> colours(frame.pixels.begin(), frame.pixels.end());
            presented = frame.width == 800 && frame.height == 600 && colours.size() > 10;
            state.ResumeTiming();
            if (!presented) {
                state.SkipWithError("the first frame was not presented");
                break;
            }
        }
    }
    state.counters["controls"] = controls;
    state.counters["windows/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FirstFrame800x600(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    FirstFrames(state, new BenchStyle(font));
}
BENCHMARK(BM_FirstFrame800x600)->Unit(benchmark::kMillisecond);

void BM_FirstFrame800x600_DefaultStyle(benchmark::State& state)
{
    auto* style = new YTexturedStyle;
    YLoadBuiltInStyle(*style);
    FirstFrames(state, style);
}
BENCHMARK(BM_FirstFrame800x600_DefaultStyle)->Unit(benchmark::kMillisecond);

} // namespace
