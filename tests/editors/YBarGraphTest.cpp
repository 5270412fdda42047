// Bar graphs in a hosted graph editor: which bars are drawn and how, and editing with the mouse,
// including counts the owner's array cannot hold.
#include "editors/YBarGraph.h"
#include "tests/editors/YGraphEditorTestSupport.h"

#include <array>

namespace {

class ChangeCounter : public YEventTarget {
public:
    static void On(YEventTarget* target, const YOnNotifyParams*)
    {
        ++static_cast<ChangeCounter*>(target)->count;
    }
    int count = 0;
};

class BarGraphTest : public YGraphHostTest {
protected:
    // The graph and the owner's table outlive the editor.
    ~BarGraphTest() override { g.window.reset(); }

    using Graph = YBarGraph<YBarGraphArrayWithCountBase<float, 64>>;

    // count bars of the owner's 64 in an editor whose graph area is width x 200, range -1 to 1.
    void Show(int n, int width = 400)
    {
        HostGraph(width, 200);
        count = n;
        values.fill(0.5f);
        graph.values = values.data();
        graph.count = &count;
        graph.minimum = -1;
        graph.maximum = 1;
        graph.GetChangeEvent().Connect(&changes, &ChangeCounter::On);
        editor->AddGraph(&graph, true);
        r = editor->GetGraphRect();
    }
    // Centre of bar i at height y of the graph area.
    YPoint Bar(int i, int y, int n) const
    {
        const int w = r.right - r.left + 1;
        return {r.left + (2 * i + 1) * w / (2 * n), y};
    }
    void Click(YPoint at, uint8_t button)
    {
        YFakeClock::Advance(1000);
        Press(at, true, button);
        Press(at, false, button);
    }

    Graph graph;
    std::array<float, 64> values{};
    int32_t count = 0;
    ChangeCounter changes;
    YRect r{};
};

TEST_F(BarGraphTest, BarsAlternateTheirAlphaAndAreOutlinedWhenEnabled)
{
    Show(8);
    values[0] = 1.0f;    // full height
    values[1] = -0.5f;   // below the base
    RecordingDrawer drawer;
    drawer.pixel = {10, 20, 30, 255};
    drawer.calls.clear();
    graph.Paint(editor, drawer);
    const YColor c{10, 20, 30, 255};
    const int h = r.bottom - r.top + 1;  // 200: 100 px per unit
    const int yb = r.bottom - 100;
    auto bar = [&](const char* op, int i, int top, int bottom, YColor colour) {
        return std::string(op) + "(" + std::to_string(r.left + 50 * i) + ", " + std::to_string(top) +
               ", " + std::to_string(r.left + 50 * (i + 1) - 1) + ", " + std::to_string(bottom) +
               ", " + Colour(colour) + ", 1)";
    };
    ASSERT_EQ(h, 200);
    ASSERT_EQ(Count(drawer.calls, "FillRectangle"), 8);
    ASSERT_EQ(Count(drawer.calls, "Rectangle"), 8);
    std::vector<std::string> bars;
    for (const std::string& call : drawer.calls)
        if (call.rfind("FillRectangle", 0) == 0 || call.rfind("Rectangle", 0) == 0)
            bars.push_back(call);
    EXPECT_EQ(bars[0], bar("FillRectangle", 0, r.top, yb, Alpha(c, 100)));
    EXPECT_EQ(bars[1], bar("Rectangle", 0, r.top, yb, c));
    EXPECT_EQ(bars[2], bar("FillRectangle", 1, yb, yb + 50, Alpha(c, 80)));
    EXPECT_EQ(bars[4], bar("FillRectangle", 2, yb - 50, yb, Alpha(c, 100)));
    // Clipped to the graph area for the duration.
    EXPECT_EQ(drawer.calls.back().rfind("SetClipRect", 0), 0u);

    graph.SetFlag(YGraph::kEnabled, false);
    drawer.calls.clear();
    graph.Paint(editor, drawer);
    EXPECT_EQ(Count(drawer.calls, "FillRectangle"), 8);
    EXPECT_EQ(Count(drawer.calls, "Rectangle"), 0);
    // A disabled graph is not asked about input.
    Click(Bar(3, r.top, 8), YRawInput::Left);
    EXPECT_EQ(values[3], 0.5f);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(BarGraphTest, NothingIsDrawnOrEditedWithoutUsableBars)
{
    const struct {
        const char* why;
        int count, width;
        bool nullValues, nullCount, flatRange;
    } cases[] = {
        {"count 0", 0, 400, false, false, false},
        {"64 bars in 100 px", 64, 100, false, false, false},
        {"null values", 8, 400, true, false, false},
        {"null count", 8, 400, false, true, false},
        {"minimum equals maximum", 8, 400, false, false, true},
    };
    for (const auto& c : cases) {
        Show(c.count, c.width);
        if (c.nullValues)
            graph.values = nullptr;
        if (c.nullCount)
            graph.count = nullptr;
        if (c.flatRange)
            graph.minimum = graph.maximum = 1;
        RecordingDrawer drawer;
        drawer.calls.clear();
        graph.Paint(editor, drawer);
        EXPECT_EQ(Count(drawer.calls, "FillRectangle"), 0) << c.why;
        YSystemEvent press;
        press.kind = YSystemEvent::LeftDown;
        press.x = Bar(0, r.top, 8).x;
        press.y = r.top;
        EXPECT_EQ(graph.OnMouse(editor, press), 0) << c.why;
        Click(Bar(0, r.top, 8), YRawInput::Left);
        EXPECT_EQ(values[0], 0.5f) << c.why;
        EXPECT_EQ(changes.count, 0) << c.why;
        editor = nullptr;
        g.window.reset();
        graph.GetChangeEvent().DisconnectTarget(&changes);
    }
}

TEST_F(BarGraphTest, LeftDragSetsAndClampsRightButtonResets)
{
    Show(8);
    graph.base = 0.25;
    // Inside at the middle: 0; dragged above the top: the maximum; below the bottom: the minimum.
    YFakeClock::Advance(1000);
    Press(Bar(2, r.top + 100, 8), true);
    EXPECT_EQ(values[2], 0.0f);
    Move(Bar(0, r.top - 4, 8));
    EXPECT_EQ(values[0], 1.0f);
    Move(Bar(1, r.bottom + 10, 8));
    EXPECT_EQ(values[1], -1.0f);
    Press(Bar(1, r.bottom + 10, 8), false);
    g.Pump();
    EXPECT_EQ(changes.count, 3);
    // A move without a button changes nothing.
    Move(Bar(3, r.top, 8));
    EXPECT_EQ(values[3], 0.5f);

    // Right click resets to the base; a right drag resets every bar it crosses.
    Click(Bar(0, r.top + 10, 8), YRawInput::Right);
    EXPECT_EQ(values[0], 0.25f);
    YFakeClock::Advance(1000);
    Press(Bar(4, r.top + 10, 8), true, YRawInput::Right);
    for (int i = 5; i < 8; ++i)
        Move(Bar(i, r.top + 10, 8));
    Press(Bar(7, r.top + 10, 8), false, YRawInput::Right);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(values[size_t(i)], 0.25f) << i;
    EXPECT_EQ(values[3], 0.5f);
}

TEST_F(BarGraphTest, ACountBeyondTheArrayDrawsAndEditsOnlyItsCapacity)
{
    Show(100, 640);  // 64 bars of 10 px
    RecordingDrawer drawer;
    drawer.calls.clear();
    graph.Paint(editor, drawer);
    EXPECT_EQ(Count(drawer.calls, "FillRectangle"), 64);
    // The last pixel column is bar 63; nothing beyond the array is written.
    Click({r.right, r.top}, YRawInput::Left);
    EXPECT_EQ(values[63], 1.0f);
    Click({r.left, r.top}, YRawInput::Left);
    EXPECT_EQ(values[0], 1.0f);
}

TEST(YStepSequencerGraphBase, HoldsThirtyTwoSteps)
{
    YBarGraph<YStepSequencerGraphBase> steps;
    EXPECT_EQ(steps.values, nullptr);
    EXPECT_EQ(steps.count, nullptr);
    EXPECT_EQ(steps.GetFlags(), 3u);
    EXPECT_EQ(YStepSequencerGraphBase::kCapacity, 32);
}

} // namespace
