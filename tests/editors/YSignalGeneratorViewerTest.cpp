// The signal generator viewer: its size, the generator it shows, the curve it draws (through a
// recording drawer) and painting while another thread recomputes.
#include "editors/YSignalGeneratorViewer.h"
#include "tests/drawer/YRecordingDrawer.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/editors/YSignalGeneratorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Keeps the drawing calls the viewer makes with their arguments.
class CurveDrawer : public RecordingDrawer {
public:
    // One LineToD call: the end point of the segment and its colour.
    struct Line {
        YPointD to;
        YColor color;
    };
    struct Fill {
        int32_t x1, y1, x2, y2;
        YColor color;
    };
    void MoveToD(const YPointD& p) override
    {
        // The base class still records the call, and the copy kept here adds the exact arguments
        // the tests compare.
        RecordingDrawer::MoveToD(p);
        moves.push_back(p);
    }
    void LineToD(const YPointD& p, YColor color, YColorOp op) override
    {
        RecordingDrawer::LineToD(p, color, op);
        lines.push_back({p, color});
    }
    void LineTo(const YPoint& p, YColor color, YColorOp op) override
    {
        RecordingDrawer::LineTo(p, color, op);
        // Only the latest LineTo is kept. The curve goes through LineToD, so this integer call is
        // taken as the centre line.
        centreTo = p;
        centreColor = color;
    }
    void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                       YColorOp op) override
    {
        RecordingDrawer::FillRectangle(x1, y1, x2, y2, color, op);
        fills.push_back({x1, y1, x2, y2, color});
    }
    std::vector<YPointD> moves;
    std::vector<Line> lines;
    std::vector<Fill> fills;
    YPoint centreTo{-1, -1};
    YColor centreColor{};
};

class SignalGeneratorViewerTest : public ::testing::Test {
protected:
    // A viewer showing generator whose content rectangle is width x height.
    YSignalGeneratorViewer* Show(int width, int height)
    {
        // The first window only measures how much larger the window is than the content rectangle,
        // and the second is corrected by that difference. If a 200 wide window has 190 pixels of
        // content, a request for 60 builds one of 200 + 60 - 190 = 70. The + 1 is there because
        // the rectangle's corners are inclusive.
        Host(200, 150);
        const YRect r = viewer->GetContentRect();
        Host(200 + width - (r.right - r.left + 1), 150 + height - (r.bottom - r.top + 1));
        return viewer;
    }
    // A shown window of width x height filled by a new viewer.
    void Host(int width, int height)
    {
        // Cleared before the earlier window is replaced, so the fixture does not go on pointing at
        // that window's viewer.
        viewer = nullptr;
        g.window = std::make_unique<YWindow>(nullptr, "Window", "Window", true);
        g.window->SetFlag(YControlFlag::AutoSaveState, false);
        g.window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        g.window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        // Inclusive corners again: a width of 200 runs from 0 to 199.
        g.gui.system->SetNativeRect(g.window.get(), {0, 0, width - 1, height - 1});
        // The holder is local to this call, while the generator it points to belongs to the
        // fixture, so tests can change the generator before or after showing it.
        YSignalGeneratorHolder holder(&generator);
        viewer = new YSignalGeneratorViewer(g.window.get(), "Viewer", holder);
        g.window->SetOverlayControl(viewer);
        g.window->Show();
        g.Pump();
    }
    CurveDrawer Paint()
    {
        CurveDrawer drawer;
        // Three different channel values, so that a swapped channel shows up: the colour test
        // expects 30 as red, 20 as green and 10 as blue.
        drawer.pixel = YColor{10, 20, 30, 255};
        viewer->Paint(drawer);
        return drawer;
    }

    YEditorsGui g;
    YSignalGenerator generator;
    YSignalGeneratorViewer* viewer = nullptr;
};

TEST_F(SignalGeneratorViewerTest, PassiveControlOfTheStyleHeight)
{
    Show(120, 100);
    EXPECT_FALSE(viewer->GetFlag(YControlFlag::TabStop));
    EXPECT_EQ(viewer->GetControlType(), YControlType::NoBackground);
    EXPECT_EQ(viewer->GetGenerator(), &generator);
    int width = 0, height = 0;
    viewer->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, viewer->GetStyle()->ScaleY(92));

    // Made from a holder that shows its own generator: the viewer shows its own one.
    YSignalGeneratorHolder own;
    own.own.shapePosition = 2;
    // With copy set, the viewer must hold a separate generator that carries the same settings,
    // hence the different address but equal shapePosition below.
    own.copy = true;
    YSignalGeneratorViewer copied(g.window.get(), "Copied", own);
    EXPECT_NE(copied.GetGenerator(), &own.own);
    EXPECT_EQ(copied.GetGenerator()->shapePosition, 2);
}

TEST_F(SignalGeneratorViewerTest, SmallControlsDrawOnlyTheCentreLine)
{
    struct Case {
        int width, height;
    };
    // Ten pixels is the last size without a curve: the inclusive corners then differ by 9, and
    // right - left - 9 leaves 0 columns. Each case keeps one side at or below that limit, and 3 x
    // 3 does so for both.
    for (const Case& c : {Case{9, 100}, Case{100, 9}, Case{10, 100}, Case{100, 10}, Case{3, 3}}) {
        Show(c.width, c.height);
        const CurveDrawer drawer = Paint();
        EXPECT_TRUE(drawer.lines.empty()) << c.width << "x" << c.height;
        EXPECT_TRUE(drawer.fills.empty()) << c.width << "x" << c.height;
        EXPECT_TRUE(drawer.moves.empty()) << c.width << "x" << c.height;
        const YRect r = viewer->GetContentRect();
        EXPECT_EQ(drawer.centreTo.x, r.right - 5);
        EXPECT_EQ(drawer.centreTo.y, (r.top + r.bottom) / 2);
    }
}

TEST_F(SignalGeneratorViewerTest, ColoursAreTheShapeColourWithThreeAlphas)
{
    Show(60, 40);
    const CurveDrawer drawer = Paint();
    // These are assertions that stop the test, because the checks below index the first element.
    ASSERT_FALSE(drawer.lines.empty());
    ASSERT_FALSE(drawer.fills.empty());
    EXPECT_EQ(drawer.lines[0].color.A, 200);
    EXPECT_EQ(drawer.fills[0].color.A, 100);
    EXPECT_EQ(drawer.centreColor.A, 80);
    EXPECT_EQ(drawer.lines[0].color.R, 30);
    EXPECT_EQ(drawer.fills[0].color.G, 20);
    EXPECT_EQ(drawer.centreColor.B, 10);
}

TEST_F(SignalGeneratorViewerTest, SilenceDrawsOnTheCentreLine)
{
    generator.mode = 1;
    std::fill(std::begin(generator.harmonicLevels), std::end(generator.harmonicLevels), 0.0f);
    // The viewer draws the output table, so the changed levels reach the curve only after a
    // recompute.
    generator.Recompute();
    Show(100, 100);
    const YRect r = viewer->GetContentRect();
    const int mid = (r.top + r.bottom) / 2;
    // The division is done in integers before the conversion to double. For 100 rows it is (99 -
    // 9) / 2 = 45, which puts a zero sample at bottom - 50.
    const double h = (r.bottom - r.top - 9) / 2;
    const CurveDrawer drawer = Paint();
    ASSERT_EQ(drawer.lines.size(), size_t(r.right - r.left - 9));
    for (const CurveDrawer::Line& line : drawer.lines) {
        EXPECT_DOUBLE_EQ(line.to.y, r.bottom - 5 - h);
        EXPECT_LE(std::fabs(line.to.y - mid), 1.0);
    }
    for (const CurveDrawer::Fill& fill : drawer.fills) {
        // A fill is a single pixel column, and for a silent curve it covers at most the centre row
        // and one neighbour.
        EXPECT_EQ(fill.x1, fill.x2);
        EXPECT_LE(fill.y2 - fill.y1, 1);
    }
}

TEST_F(SignalGeneratorViewerTest, ColumnsSpanPhasesZeroUpToButNotOne)
{
    // A ramp from -1 towards 1 whose wrap sample jumps back.
    for (int j = 0; j < kTableLength; ++j)
        generator.output[j] = -1.0f + 2.0f * float(j) / kTableLength;
    // The table has one entry past kTableLength, which repeats the first sample so that the end of
    // the period meets its start.
    generator.output[kTableLength] = -1.0f;
    // 109 x 81 gives W = 108 - 9 = 99 columns and h = (80 - 9) / 2 = 35.
    Show(109, 81);
    const YRect r = viewer->GetContentRect();
    const int W = r.right - r.left - 9;
    const double h = (r.bottom - r.top - 9) / 2;
    // Maps a sample to a row, with larger values higher up: -1 lands on bottom - 5, 0 on bottom -
    // 40 and 1 on bottom - 75.
    auto y = [&](double v) { return r.bottom - 5 - (h + v * h); };
    const CurveDrawer drawer = Paint();
    ASSERT_EQ(drawer.moves.size(), 1u);
    EXPECT_DOUBLE_EQ(drawer.moves[0].x, r.left + 5);
    EXPECT_DOUBLE_EQ(drawer.moves[0].y, y(-1));
    ASSERT_EQ(drawer.lines.size(), size_t(W));
    for (size_t k = 0; k < drawer.lines.size(); ++k) {
        // Dividing by W rather than W - 1 keeps the phase below 1: the last k is 98, and 98 / 99
        // is about 0.99.
        const double phase = double(k) / W;
        EXPECT_DOUBLE_EQ(drawer.lines[k].to.x, r.left + 5 + double(k));
        EXPECT_NEAR(drawer.lines[k].to.y, y(-1 + 2 * phase), 1e-3) << k;
    }
    // The last column is the phase (W - 1) / W: nowhere near the wrap back to -1.
    EXPECT_NEAR(drawer.lines.back().to.y, y(-1 + 2.0 * (W - 1) / W), 1e-3);
    // Each column is filled from the centre line to the rounded curve.
    const int mid = (r.top + r.bottom) / 2;
    const CurveDrawer::Fill& last = drawer.fills.back();
    // With top 0 and bottom 80 the last point lies at about 5.71, so the fill starts at row 6 and
    // ends at the centre row 40.
    EXPECT_EQ(last.y1, int(std::floor(drawer.lines.back().to.y + 0.5)));
    EXPECT_EQ(last.y2, mid);
}

TEST_F(SignalGeneratorViewerTest, PaintingWhileAnotherThreadRecomputes)
{
    Show(300, 120);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 24; ++i) {
            generator.shapePosition = (i % 16) + 0.5;
            generator.smoothness = (i % 3) * 0.2;
            generator.Recompute();
        }
        // Set after the last Recompute, so the paint loop covers the worker's whole run.
        done = true;
    });
    // The loop condition also tests this count, so at least one paint happens even if the worker
    // finishes first.
    int paints = 0;
    // Painted the way the window paints: on this thread, through the window's bitmap.
    while (!done || paints == 0) {
        viewer->Invalidate();
        g.Pump();
        ++paints;
    }
    // The thread has to be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the program. The worker also uses the fixture's generator by reference.
    worker.join();
    EXPECT_GT(paints, 0);
}

} // namespace
