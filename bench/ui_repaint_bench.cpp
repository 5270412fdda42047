// Repaints through the window system: an 800 x 600 window of 50 controls on the headless backend,
// in milliseconds per full repaint and per repaint of one button. The window draws exactly what
// BM_Page800x600 draws (background, 30 buttons with a nine-part skin and one text line in DejaVu
// Sans 12 px, at the page's places), grouped in six row panels without a background, with 13
// empty statics besides; so the ratio to the page is what the window system adds to the drawing.
// The goals are a full repaint within 1.5 pages and one button within 0.05 full repaints.
// The _DefaultStyle variants draw the same window with the built-in default style: buttons with
// their text as content, rounded fills and outlines, the window's frame; goal within 2 pages.
#include "bench/YBenchPage.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YPaintingStyle.h"
#include "tests/support/YStyleGallery.h"
#include "ui/YControlContent.h"

#include <memory>
#include <vector>

namespace {

class BenchStyle : public YPaintingStyle {
public:
    BenchStyle(YFont* font) : m_font(font), m_skin(YBenchButtonSkin()) {}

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
            drawer.AlignedTextOut(m_font, 4, 4, right - 4, bottom - 4, control->GetName(),
                                  YTextLayout::kCentered | YTextLayout::kVerticalCenter,
                                  {240, 240, 240, 255}, YColorOp::Alphablend);
            return;
        default:
            return; // row panels and empty statics draw nothing
        }
    }

private:
    YFont* m_font;
    YBitmap m_skin;
};

YStyle* DefaultStyle()
{
    auto* style = new YTexturedStyle;
    YLoadBuiltInStyle(*style);
    return style;
}

// The window, made and shown once per benchmark. With the bench style the buttons are plain
// controls whose names the style draws; with the default style they show their text as content.
struct RepaintWindow {
    explicit RepaintWindow(YFont* font) : RepaintWindow(new BenchStyle(font), false) {}
    RepaintWindow(YStyle* style, bool content) : gui(style), window(nullptr, "window")
    {
        Place(window, YControlType::Window, 0, 0, 800, 600);
        gui.MakeNative(&window, 0, 0, 800, 600);
        window.SetFlag(YControlFlag::WindowCreated, true);
        const char* labels[] = {"Next >", "< Back", "Cancel", "Install now", "Browse...",
                                "Components"};
        for (int row = 0; row < 6; ++row) {
            auto* panel = new YControl(&window, "");
            Place(*panel, YControlType::NoBackground, 10, 30 + 90 * row, 780, 80);
            for (int column = 0; column < 5; ++column) {
                const int i = row * 5 + column;
                YControl* button =
                    content ? new YControlContent(panel, labels[i % 6],
                                                  YContentDataRef(labels[i % 6], 0x18))
                            : new YControl(panel, labels[i % 6]);
                Place(*button, YControlType::Button, 10 + 156 * column, 10, 140, 60);
                buttons.push_back(button);
            }
            for (int gap = 0; gap < (row == 0 ? 3 : 2); ++gap) {
                auto* empty = new YControl(panel, "");
                Place(*empty, YControlType::Static, 150 + 156 * gap, 10, 16, 60);
            }
        }
        Repaint(window);
    }
    static void Place(YControl& control, YControlType type, int x, int y, int width, int height)
    {
        control.SetControlType(type);
        control.SetPosition({x, y});
        control.SetSizeField({width, height});
        control.ComputeOrigin();
        control.SetVisibleRect({0, 0, width - 1, height - 1});
        control.ComputeLayout();
    }
    void Repaint(YControl& control)
    {
        control.Invalidate();
        while (gui.system->ProcessPendingMessages() > 0) {
        }
    }

    YHeadlessFixture gui;
    YControl window;
    std::vector<YControl*> buttons;
};

void BM_FullRepaint800x600(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    RepaintWindow scene(font);
    for (auto _ : state)
        scene.Repaint(scene.window);
    state.counters["repaints/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRepaint800x600)->Unit(benchmark::kMillisecond);

void BM_OneButtonRepaint(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    RepaintWindow scene(font);
    YControl* button = scene.buttons[17];
    for (auto _ : state)
        scene.Repaint(*button);
    state.counters["repaints/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneButtonRepaint)->Unit(benchmark::kMillisecond);

// Whether the scene's frame shows the buttons' dark text.
bool ShowsText(RepaintWindow& scene)
{
    YHeadlessWindowBackend::Frame frame = scene.gui.backend->GetFrame(scene.gui.Native(&scene.window));
    int dark = 0;
    for (uint32_t p : frame.pixels)
        dark += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) < 250;
    return frame.width == 800 && dark > 500;
}

void BM_FullRepaint800x600_DefaultStyle(benchmark::State& state)
{
    RepaintWindow scene(DefaultStyle(), true);
    if (!ShowsText(scene)) {
        state.SkipWithError("the buttons' text was not drawn");
        return;
    }
    for (auto _ : state)
        scene.Repaint(scene.window);
    state.counters["repaints/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRepaint800x600_DefaultStyle)->Unit(benchmark::kMillisecond);

void BM_OneButtonRepaint_DefaultStyle(benchmark::State& state)
{
    RepaintWindow scene(DefaultStyle(), true);
    YControl* button = scene.buttons[17];
    for (auto _ : state)
        scene.Repaint(*button);
    state.counters["repaints/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneButtonRepaint_DefaultStyle)->Unit(benchmark::kMillisecond);

// The same scene drawn by the style straight into one 800 x 600 bitmap, each control through a
// child-area drawer at its origin: the drawing alone, so the renderer's share of a full repaint
// is the difference.
void BM_SceneDrawnDirectly(benchmark::State& state)
{
    YFont* font = YBenchDejaVu12(state);
    if (!font)
        return;
    RepaintWindow scene(font);
    auto* style = static_cast<BenchStyle*>(scene.gui.windows->GetDefaultStyle());
    std::vector<YControl*> order{&scene.window};
    for (YControl* panel : scene.window.GetChildren()) {
        order.push_back(panel);
        for (YControl* button : panel->GetChildren())
            order.push_back(button);
    }
    YBitmap page(800, 600, false);
    YDrawerToYBitmap target(&page);
    for (auto _ : state) {
        for (YControl* control : order) {
            YPoint origin = control->GetOrigin();
            YSize size = control->GetSize();
            YDrawer area(&target, origin.x, origin.y, size.width, size.height);
            style->DrawControl(control, area);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SceneDrawnDirectly)->Unit(benchmark::kMillisecond);

} // namespace
