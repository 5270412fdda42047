// The graph editor on a headless window with the fixed-metric test font: layout, the painted grid
// and labels through the recording drawer, the status label, the graph flags, the zoom gestures,
// saved state and help.
#include "controls/YScrollBar.h"
#include "controls/YZoomer.h"
#include "core/YSystemEvent.h"
#include "editors/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "tests/drawer/YFakeFont.h"
#include "tests/drawer/YRecordingDrawer.h"
#include "tests/editors/YGraphEditorTestSupport.h"
#include "tests/support/YTestXml.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using GraphEditorTest = YGraphHostTest;

// Logs what the editor asks of it into a shared journal.
class JournalGraph : public YGraph {
public:
    // With the default flags of 3 a graph both paints and takes input.
    // GraphFlagsDecidePaintingInputAndOrder passes single bits to switch one of the two off.
    JournalGraph(std::vector<std::string>& journal, std::string name, uint32_t flags = 3)
        : m_journal(journal), m_name(std::move(name))
    {
        SetFlags(flags);
    }
    void GetRanges(double& minX, double& maxX, double& minY, double& maxY) override
    {
        minX = ranges[0], maxX = ranges[1], minY = ranges[2], maxY = ranges[3];
    }
    // Calls SetStatus just when there is a text, so after status.clear() a label that still
    // appears could come from nothing but text the editor had kept.
    void Paint(YGraphEditor* editor, YDrawer&) override
    {
        m_journal.push_back("paint " + m_name);
        if (!status.empty())
            editor->SetStatus(YString(status.c_str()), statusColour);
    }
    // Logs the left press and ignores moves and releases, so a click or drag leaves one entry per
    // graph asked. With consume set, the press returns nonzero, which ends the editor's walk
    // through its graphs.
    int OnMouse(YGraphEditor*, YSystemEvent& event) override
    {
        if (event.kind == YSystemEvent::LeftDown)
            m_journal.push_back("mouse " + m_name);
        return consume && event.kind == YSystemEvent::LeftDown;
    }
    // -1 means no preference and lets the editor go on to the next graph.
    int GetCursor(YGraphEditor*, int, int, uint8_t) override { return cursor; }
    // Writes the name even when saves is false, so that the state test can tell whether the editor
    // keeps the element of a graph whose Save returned 0.
    bool Save(YXMLItem& item) override
    {
        item.SetAttribute("name", YString(m_name.c_str()));
        return saves;
    }
    // Logs the graph's own name, then the stored one. A mix-up of elements would show as two names
    // that don't belong together.
    void Load(YXMLItem& item) override
    {
        m_journal.push_back("load " + m_name + " " + YText(item.GetAttribute("name", YString())));
    }
    void WriteHelp(YXMLItem& item) override { item.AddSubItem("controlitem")->text = "graph help"; }

    // Order as in GetRanges: minX, maxX, minY, maxY.
    double ranges[4] = {0, 1, 0, 1};
    std::string status;
    // Alpha 0 leaves the choice of label colours to the editor.
    YColor statusColour{0, 0, 0, 0};
    bool consume = false;
    bool saves = true;
    int cursor = -1;

private:
    // Refers to the fixture's vector. YGraphHostTest declares journal before graphs, so the graphs
    // are destroyed first and the reference stays valid for their whole life.
    std::vector<std::string>& m_journal;
    std::string m_name;
};

// The table's numbers hang together. Labels on y widen the left margin from 5 to 41, and labels on
// x deepen the bottom one from 5 to 17. The minimal client size is the margins plus 60 x 30: 41 +
// 5 + 60 = 106 and 5 + 17 + 30 = 52. The minimal size adds 96 in both directions: 202 and 148. A
// change to one margin therefore shifts several columns.
TEST_F(GraphEditorTest, MarginsAndMinimalSizesFollowTheLabels)
{
    HostGraph(300, 200);
    const struct {
        bool labelsX, labelsY;
        YRect margins;
        int minClientW, minClientH, minW, minH;
    } cases[] = {
        {true, true, {41, 5, 5, 17}, 106, 52, 202, 148},
        {false, true, {41, 5, 5, 5}, 106, 40, 202, 136},
        {true, false, {5, 5, 5, 17}, 70, 52, 166, 148},
        {false, false, {5, 5, 5, 5}, 70, 40, 166, 136},
    };
    for (const auto& c : cases) {
        editor->SetOption(YGraphEditor::kLabelsX, c.labelsX);
        editor->SetOption(YGraphEditor::kLabelsY, c.labelsY);
        const YRect m = editor->GetMargins();
        EXPECT_EQ(m.left, c.margins.left);
        EXPECT_EQ(m.top, c.margins.top);
        EXPECT_EQ(m.right, c.margins.right);
        EXPECT_EQ(m.bottom, c.margins.bottom);
        int w = 0, h = 0;
        editor->GetMinimalClientSize(w, h);
        EXPECT_EQ(w, c.minClientW);
        EXPECT_EQ(h, c.minClientH);
        editor->GetMinimalSize(w, h);
        EXPECT_EQ(w, c.minW);
        EXPECT_EQ(h, c.minH);
        // Lays the editor out again with the new margins before its rectangles are read. Without
        // it they could still be those of the previous row.
        editor->OnSizeChanged();
        const YRect client = editor->GetFreeClientRect();
        const YRect graph = editor->GetGraphRect();
        EXPECT_EQ(graph.left, client.left + m.left);
        EXPECT_EQ(graph.top, client.top + m.top);
        EXPECT_EQ(graph.right, client.right - m.right);
        EXPECT_EQ(graph.bottom, client.bottom - m.bottom);
        // The frame lies one pixel outside the graph rectangle.
        const YRect frame = editor->GetFrameRect();
        EXPECT_EQ(frame.left, graph.left - 1);
        EXPECT_EQ(frame.bottom, graph.bottom + 1);
        // The overlay area isn't symmetric: it reaches 2 px past the graph on the left and at the
        // bottom, but up to the client edge at the top and on the right.
        const YRect overlay = editor->GetOverlayRect();
        EXPECT_EQ(overlay.left, graph.left - 2);
        EXPECT_EQ(overlay.top, client.top);
        EXPECT_EQ(overlay.right, client.right);
        EXPECT_EQ(overlay.bottom, graph.bottom + 2);
    }
    int bits = 0;
    editor->GetLayoutFlags(bits);
    EXPECT_EQ(bits, 3);
}

TEST_F(GraphEditorTest, GridAndLabelsOverSixHundredPixels)
{
    HostGraph(600, 120);
    const YRect r = editor->GetGraphRect();
    // Rectangles include their right and bottom pixels, hence the + 1. The counts below hold for
    // exactly this width, so a wrong size ends the test here.
    ASSERT_EQ(r.right - r.left + 1, 600);
    RecordingDrawer drawer;
    const std::vector<std::string> calls = Paint(drawer);
    YColor base{0, 0, 0, 255};
    editor->GetColor(base, int(YStdColor::Shape));
    // For an opaque base the Alpha helper yields the factor itself: ((255 + 1) * 150) >> 8 = 150,
    // and likewise 80 and 25. Major and minor lines share one inverted colour and differ in alpha
    // alone.
    const YColor axis = Alpha(base, 150), major = Alpha(Inverted(base), 80),
                 minor = Alpha(Inverted(base), 25);

    // Labels: both ends and 9 interior ones below, in the axis colour.
    const std::string below = ", " + std::to_string(r.bottom + 1) + ", ";
    // The labels under the graph are found by their top coordinate, r.bottom + 1, which sets them
    // apart from the y labels. The log keeps the drawing order: first the two ends, then the
    // interior labels from left to right.
    std::vector<std::string> xLabels;
    for (const std::string& c : calls)
        if (c.rfind("AlignedTextOut", 0) == 0 && c.find(below) != std::string::npos)
            xLabels.push_back(c);
    ASSERT_EQ(xLabels.size(), 11u);
    EXPECT_NE(xLabels[0].find("\"0.00%\", 24, " + Colour(axis)), std::string::npos) << xLabels[0];
    EXPECT_NE(xLabels[1].find("\"100.0%\", 26, "), std::string::npos) << xLabels[1];
    // The box of an interior label starts 60 px to the left of its grid line. For the first one
    // the line is at r.left + 60, so the box starts at r.left.
    EXPECT_NE(xLabels[2].find(std::to_string(r.left + 60 - 60) + below), std::string::npos);
    EXPECT_NE(xLabels[2].find("\"10.0%\", 25, "), std::string::npos) << xLabels[2];
    EXPECT_NE(xLabels[10].find("\"90.0%\", 25, "), std::string::npos) << xLabels[10];

    // 79 vertical lines from top to bottom, every fourth major.
    int vertical = 0, majors = 0;
    for (int k = 1; k < 80; ++k) {
        const int x = r.left + (k * 600) / 80;
        // A vertical line is a filled rectangle whose left and right are the same pixel. Matching
        // all four coordinates from the start of the call keeps horizontal lines out.
        const std::string line = "FillRectangle(" + std::to_string(x) + ", " +
                                 std::to_string(r.top) + ", " + std::to_string(x) + ", " +
                                 std::to_string(r.bottom) + ", ";
        for (const std::string& c : calls) {
            if (c.rfind(line, 0) != 0)
                continue;
            ++vertical;
            const bool isMajor = c.find(Colour(major)) != std::string::npos;
            majors += isMajor;
            EXPECT_EQ(isMajor, k % 4 == 0) << c;
            if (!isMajor) {
                EXPECT_NE(c.find(Colour(minor)), std::string::npos) << c;
            }
        }
    }
    EXPECT_EQ(vertical, 79);
    EXPECT_EQ(majors, 19);
    // Horizontal lines: 120 px → 4 label steps, 15 lines; the axes.
    EXPECT_EQ(Count(calls, "FillRectangle(" + std::to_string(r.left) + ", "), 15);
    // The axes are drawn with LineTo, so they don't add to the FillRectangle count below.
    EXPECT_EQ(Count(calls, "LineTo"), 2);
    EXPECT_EQ(Count(calls, "FillRectangle"), 79 + 15);
}

// The widths sit on both sides of the 60 px label step. 120 px hold two steps: one interior label
// besides the two ends, 16 divisions and 15 lines. 119 px hold one step: no interior label and 7
// lines. 59 px hold none, so no grid line is left.
TEST_F(GraphEditorTest, NarrowGraphsDrawOnlyTheEndLabels)
{
    const struct {
        int width, labels, lines;
    } cases[] = {{119, 2, 7}, {120, 3, 15}, {59, 2, 0}};
    for (const auto& c : cases) {
        // At this height there are no horizontal lines either, so the FillRectangle count is that
        // of the vertical lines alone.
        HostGraph(c.width, 29);  // below 60 px high: only the two y labels
        RecordingDrawer drawer;
        const std::vector<std::string> calls = Paint(drawer);
        EXPECT_EQ(Count(calls, "AlignedTextOut"), c.labels + 2) << c.width;
        EXPECT_EQ(Count(calls, "FillRectangle"), c.lines) << c.width;
    }
}

// In a rectangle one pixel wide or high two opposite edges coincide. A conversion that divides by
// their distance would give infinity or NaN, which is why PixelToX and PixelToY must still return
// finite values here.
TEST_F(GraphEditorTest, AGraphRectangleOnePixelWideOrHighIsEmpty)
{
    for (const auto& size : {YSize{1, 100}, YSize{100, 1}}) {
        HostGraph(size.width, size.height);
        auto& graph = Make<JournalGraph>(journal, "a");
        // The graph would take a press if it were offered one, and would log it. The journal spans
        // both sizes and must stay empty, which also shows that Paint doesn't reach the graph.
        graph.consume = true;
        editor->AddGraph(&graph, true);
        EXPECT_FALSE(editor->HasGraphArea());
        RecordingDrawer drawer;
        EXPECT_TRUE(Paint(drawer).empty());
        EXPECT_TRUE(std::isfinite(editor->PixelToX(5)));
        EXPECT_TRUE(std::isfinite(editor->PixelToY(5)));
        // Wheel and Alt gestures change nothing, the graph is never asked.
        const YRect r = editor->GetGraphRect();
        YFakeClock::Advance(1000);  // past the input block of a window just shown
        g.gui.backend->InjectWheel(g.Native(), Window(r.left, r.top).x, Window(r.left, r.top).y, 120);
        g.Pump();
        Drag({r.left, r.top}, {r.left + 40, r.top + 40}, Y_MODIFIER_ALT);
        ExpectView(GetView(), 0, 1, 0, 1);
        EXPECT_TRUE(journal.empty());
    }
}

// With the default range of 0 to 1 values read as percentages, x on the first line and y on the
// second. The number of decimals depends on the size: 0.5 gives "50.0%" but 0.001 gives "0.10%".
TEST_F(GraphEditorTest, FormatPointGivesTwoLines)
{
    HostGraph(200, 100);
    EXPECT_EQ(YText(editor->FormatPoint({0.5, 0.25})), "50.0%\n25.0%");
    EXPECT_EQ(YText(editor->FormatX(0.001)), "0.10%");
}

// The label stands 20 px to the right of the mouse, centred on it vertically. With inclusive
// edges, a width of 24 runs from mx + 20 to mx + 43 and a height of 14 from my - 7 to my + 6.
TEST_F(GraphEditorTest, StatusLabelPlacement)
{
    HostGraph(300, 200);
    const YRect r = editor->GetGraphRect();
    auto& graph = Make<JournalGraph>(journal, "a");
    graph.status = "ab";  // 20 x 10 in the test font: the label is 24 x 14
    graph.statusColour = {10, 20, 30, 255};
    editor->AddGraph(&graph, true);
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    // At the top the label would start at r.top + 2 - 7 = r.top - 5 and is pushed down to r.top +
    // 1. A mouse outside the graph counts as being on the nearest edge: 10 px left of it gives the
    // same label as r.left. At r.right - 30 the label would end at r.right + 13, so it changes
    // sides and ends 20 px left of the mouse.
    const struct {
        const char* where;
        YPoint mouse;
        YRect label;
    } cases[] = {
        {"middle", {mx, my}, {mx + 20, my - 7, mx + 43, my + 6}},
        {"top", {mx, r.top + 2}, {mx + 20, r.top + 1, mx + 43, r.top + 14}},
        {"bottom", {mx, r.bottom - 1}, {mx + 20, r.bottom - 16, mx + 43, r.bottom - 1}},
        {"left of the graph", {r.left - 10, my}, {r.left + 20, my - 7, r.left + 43, my + 6}},
        {"right edge flips", {r.right - 30, my}, {r.right - 30 - 45, my - 7, r.right - 50, my + 6}},
        {"beyond the right", {r.right + 3, my}, {r.right - 45, my - 7, r.right - 20, my + 6}},
    };
    for (const auto& c : cases) {
        // The label follows the last mouse position, so the move has to come before the paint.
        Move(c.mouse);
        RecordingDrawer drawer;
        const std::vector<std::string> calls = Paint(drawer);
        const std::string box = "Rectangle(" + std::to_string(c.label.left) + ", " +
                                std::to_string(c.label.top) + ", " +
                                std::to_string(c.label.right) + ", " +
                                std::to_string(c.label.bottom) + ", ";
        EXPECT_EQ(Count(calls, box), 1) << c.where << ": " << calls.back();
    }
}

TEST_F(GraphEditorTest, StatusColourWithoutAlphaIsTheInvertedShapeOverAnOpaqueGreyBox)
{
    HostGraph(300, 200);
    auto& graph = Make<JournalGraph>(journal, "a");
    graph.status = "x";
    editor->AddGraph(&graph, true);
    Move(GraphCentre());
    RecordingDrawer drawer;
    // Colours are written blue, green, red, alpha, so 30 is the red part.
    drawer.pixel = {10, 20, 30, 255};  // the drawer's "shape"
    const std::vector<std::string> calls = Paint(drawer);
    // 255 minus each part of the shape colour: 245, 235, 225.
    const YColor text{245, 235, 225, 255};
    // The weights add up to 65535, close to 1 in 16-bit fixed point. Here (587850 + 769380 +
    // 74710) >> 16 = 21. The grey comes from the shape colour itself, not from its inverse.
    const uint8_t grey = uint8_t((19595 * 30 + 38469 * 20 + 7471 * 10) >> 16);
    const YColor box{grey, grey, grey, 255};
    // The label is painted last and is therefore read from the end of the log: the box, then a
    // call in the box colour at alpha 100, then the text. Fewer than three calls would make the
    // unsigned n - 3 wrap around.
    ASSERT_GE(calls.size(), 3u);
    const size_t n = calls.size();
    EXPECT_EQ(calls[n - 3].rfind("Rectangle(", 0), 0u);
    EXPECT_NE(calls[n - 3].find(Colour(box)), std::string::npos) << calls[n - 3];
    EXPECT_NE(calls[n - 2].find(Colour(Alpha(box, 100))), std::string::npos) << calls[n - 2];
    EXPECT_NE(calls[n - 1].find("\"x\", 0, " + Colour(text)), std::string::npos) << calls[n - 1];
    // The status text is emptied before the graphs paint again.
    graph.status.clear();
    EXPECT_EQ(Count(Paint(drawer), "Rectangle("), 0);
}

// Painting and input run through the list in opposite directions. Painting goes from the last
// graph to the first, so that earlier graphs lie above later ones, with the on-top graph moved to
// the end. Input starts with the first graph, and there being on top changes nothing. "hidden" is
// left out of both, "disabled" still paints, and "overlay" takes input with the others but paints
// through its own painter.
TEST_F(GraphEditorTest, GraphFlagsDecidePaintingInputAndOrder)
{
    HostGraph(300, 200);
    auto& a = Make<JournalGraph>(journal, "a");
    auto& hidden = Make<JournalGraph>(journal, "hidden", YGraph::kEnabled);
    auto& overlay = Make<JournalGraph>(journal, "overlay", 3 | YGraph::kOverlay);
    auto& top = Make<JournalGraph>(journal, "top", 3 | YGraph::kOnTop);
    auto& disabled = Make<JournalGraph>(journal, "disabled", YGraph::kVisible);
    auto& e = Make<JournalGraph>(journal, "e");
    for (YGraph* graph : std::initializer_list<YGraph*>{&a, &hidden, &overlay, &top, &disabled, &e})
        editor->AddGraph(graph, false);
    // Adding the graph to the editor is enough to create the painter, and only the overlay graph
    // of the two checked here gets one.
    ASSERT_NE(overlay.GetOverlayPainter(), nullptr);
    EXPECT_EQ(a.GetOverlayPainter(), nullptr);
    g.Pump();
    RecordingDrawer drawer;
    // Drops whatever was logged while pumping, so the journal holds this one paint.
    journal.clear();
    Paint(drawer);
    EXPECT_EQ(journal, (std::vector<std::string>{"paint e", "paint disabled", "paint a", "paint top"}));

    journal.clear();
    overlay.GetOverlayPainter()->Paint(drawer);
    EXPECT_EQ(journal, std::vector<std::string>{"paint overlay"});
    const YRect o = editor->GetOverlayRect();
    // The painter must cover the overlay rectangle exactly, since the overlay graph draws inside
    // it and not in the editor's own paint.
    const YPoint painterAt = overlay.GetOverlayPainter()->GetPositionInParent();
    EXPECT_EQ(painterAt.x, o.left);
    EXPECT_EQ(painterAt.y, o.top);
    EXPECT_EQ(overlay.GetOverlayPainter()->GetSize().width, o.right - o.left + 1);

    // Input goes to the enabled, visible graphs in list order until one takes it.
    journal.clear();
    YFakeClock::Advance(1000);
    Press(GraphCentre(), true);
    Press(GraphCentre(), false);
    // One entry per graph for press and release together, because JournalGraph logs the press
    // alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"mouse a", "mouse overlay", "mouse top", "mouse e"}));
    journal.clear();
    overlay.consume = true;
    YFakeClock::Advance(1000);
    Press(GraphCentre(), true);
    Press(GraphCentre(), false);
    EXPECT_EQ(journal, (std::vector<std::string>{"mouse a", "mouse overlay"}));

    // The cursor: the first graph with a preference.
    top.cursor = int(YStdCursor::Pen);
    e.cursor = int(YStdCursor::Eraser);
    hidden.cursor = int(YStdCursor::Link);
    int cursor = -1;
    YCursor* custom = nullptr;
    editor->GetCursor(GraphCentre().x, GraphCentre().y, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Pen));

    // The painter goes with the editor; the graph keeps no pointer to it.
    g.window.reset();
    EXPECT_EQ(overlay.GetOverlayPainter(), nullptr);
}

// The ranges of the two graphs don't overlap, so taking them from the second graph or merging them
// would change at least one of the four limits.
TEST_F(GraphEditorTest, OnlyTheFirstGraphGivesTheRanges)
{
    HostGraph(300, 200);
    auto& first = Make<JournalGraph>(journal, "first");
    auto& second = Make<JournalGraph>(journal, "second");
    first.ranges[0] = -2, first.ranges[1] = 2, first.ranges[2] = 10, first.ranges[3] = 20;
    second.ranges[0] = 5, second.ranges[1] = 6, second.ranges[2] = 7, second.ranges[3] = 8;
    editor->AddGraph(&first, true);
    editor->AddGraph(&second, true);
    EXPECT_EQ(editor->GetMinX(), -2);
    EXPECT_EQ(editor->GetMaxX(), 2);
    EXPECT_EQ(editor->GetMinY(), 10);
    EXPECT_EQ(editor->GetMaxY(), 20);
    // The labels show the ranges.
    RecordingDrawer drawer;
    const std::vector<std::string> calls = Paint(drawer);
    // The left end of the axis is -2, which is written as "-200.0%" in the place where the grid
    // test has "0.00%".
    bool minus = false;
    for (const std::string& c : calls)
        minus = minus || c.find("\"-200.0%\", 24") != std::string::npos;
    EXPECT_TRUE(minus);
}

TEST_F(GraphEditorTest, AltDragZoomsIntoTheRectangle)
{
    HostGraph(400, 200);
    const YRect r = editor->GetGraphRect();
    // From a quarter to three quarters across, and from 1/4 to 3/4 down.
    const YPoint from{r.left + 100, r.top + 50}, to{r.left + 300, r.top + 150};
    // The expected limits must be read before the drag, since the same pixels stand for other
    // values once the view has changed. Pixels count downwards while values grow upwards, so yTop
    // is the larger of the two y values.
    const double x1 = editor->PixelToX(from.x), x2 = editor->PixelToX(to.x);
    const double yTop = editor->PixelToY(from.y), yBottom = editor->PixelToY(to.y);
    Drag(to, from, Y_MODIFIER_ALT);  // corners in either order
    ExpectView(GetView(), x1, x2, yBottom, yTop);
    EXPECT_NEAR(editor->GetZoomerX()->GetViewSize(), x2 - x1, 1e-6);
    // The vertical zoomer measures from the top. Its position is thus the distance from 1 down to
    // the upper limit, about 0.25 here, and not the lower limit of the view.
    EXPECT_NEAR(editor->GetZoomerY()->GetViewPosition(), 1 - yTop, 1e-6);

    // A click with Alt and no motion is taken and changes nothing.
    const View before = GetView();
    YFakeClock::Advance(1000);
    g.gui.backend->SetModifiers(Y_MODIFIER_ALT);
    Press(GraphCentre(), true);
    // The gesture is kept as a bit among the editor's options from press to release, which lets
    // the test see that it has begun and that it has ended.
    EXPECT_TRUE(editor->GetOptions() & YGraphEditor::kDraggingZoom);
    int cursor = -1;
    YCursor* custom = nullptr;
    // Asked at the control's corner, outside the graph rectangle: while the gesture runs its
    // cursor holds everywhere.
    editor->GetCursor(0, 0, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Cross));
    Press(GraphCentre(), false);
    g.gui.backend->SetModifiers(0);
    ExpectView(GetView(), before.xs, before.xe, before.ys, before.ye);
    EXPECT_FALSE(editor->GetOptions() & YGraphEditor::kDraggingZoom);
}

// The counterpart of the flags test, where the same press without Alt is logged. Here no graph
// hears of it, although the click itself does nothing to the view.
TEST_F(GraphEditorTest, AltClickIsConsumedBeforeTheGraphs)
{
    HostGraph(300, 200);
    auto& graph = Make<JournalGraph>(journal, "a");
    editor->AddGraph(&graph, true);
    YFakeClock::Advance(1000);
    g.gui.backend->SetModifiers(Y_MODIFIER_ALT);
    Press(GraphCentre(), true);
    Press(GraphCentre(), false);
    g.gui.backend->SetModifiers(0);
    EXPECT_EQ(Count(journal, "mouse"), 0);
    ExpectView(GetView(), 0, 1, 0, 1);
}

TEST_F(GraphEditorTest, AltCtrlDragPansTheView)
{
    HostGraph(400, 200);
    // A zoom of 0.25 shows a quarter of the range around its middle: 0.5 - 0.125 = 0.375 to 0.625.
    editor->GetZoomerX()->SetZoom(0.25, true);
    editor->GetZoomerY()->SetZoom(0.25, true);
    g.Pump();
    ExpectView(GetView(), 0.375, 0.625, 0.375, 0.625);
    const YRect r = editor->GetGraphRect();
    // The mapping is linear, so the value between two pixels doesn't depend on where they lie. dx
    // is the value of 60 px and positive; dy is the value of 40 px downwards and negative, so
    // subtracting it below raises the view.
    const double dx = editor->PixelToX(r.left + 100) - editor->PixelToX(r.left + 40);
    const double dy = editor->PixelToY(r.top + 80) - editor->PixelToY(r.top + 40);
    YFakeClock::Advance(1000);
    g.gui.backend->SetModifiers(Y_MODIFIER_ALT | Y_MODIFIER_CTRL);
    Press({r.left + 100, r.top + 40}, true);
    int cursor = -1;
    YCursor* custom = nullptr;
    editor->GetCursor(0, 0, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Move));
    // Goes to the end in two moves. The total must equal the whole distance, so a pan that counted
    // the first stretch twice would fail.
    Move({r.left + 70, r.top + 60});
    Move({r.left + 40, r.top + 80});
    Press({r.left + 40, r.top + 80}, false);
    g.gui.backend->SetModifiers(0);
    // Content follows the mouse: the view moves right by dx and up by dy.
    ExpectView(GetView(), 0.375 + dx, 0.625 + dx, 0.375 - dy, 0.625 - dy);
    EXPECT_FALSE(editor->GetOptions() & YGraphEditor::kDraggingView);
}

TEST_F(GraphEditorTest, WheelZoomsAroundThePixel)
{
    HostGraph(400, 200);
    const YRect r = editor->GetGraphRect();
    const YPoint at{r.left + 100, r.top + 30};
    const double x = editor->PixelToX(at.x), y = editor->PixelToY(at.y);
    const YPoint w = Window(at.x, at.y);
    // Moves the mouse to the pixel before turning the wheel, so that pointer and wheel event agree
    // on the point to zoom around.
    auto turn = [&](int delta) {
        YFakeClock::Advance(1000);  // past the input block of a window just shown
        Move(at);
        g.gui.backend->InjectWheel(g.Native(), w.x, w.y, delta);
        g.Pump();
    };
    turn(120);
    View v = GetView();
    EXPECT_LT(v.xe - v.xs, 1.0);
    EXPECT_LT(v.ye - v.ys, 1.0);
    // The view has shrunk on both axes, yet the pixel under the mouse still shows the value it had
    // before.
    EXPECT_NEAR(editor->PixelToX(at.x), x, 1e-6);
    EXPECT_NEAR(editor->PixelToY(at.y), y, 1e-6);
    // Half the amount of the first turn, in the other direction, undoes the whole zoom: the sign
    // of the turn counts here and not its size.
    turn(-60);  // a finer turn still counts as one step
    ExpectView(GetView(), 0, 1, 0, 1);
}

// Digit d sets the view size to 0.75 to the power d - 1, with '0' taken as ten. So '1' is the full
// range, '3' is 0.5625 with 0.28125 on either side of the centre, and '0' is about 0.0751.
TEST_F(GraphEditorTest, DigitsSetTheZoomAroundTheCentre)
{
    HostGraph(400, 200);
    editor->GetZoomerX()->SetZoom(0.5, true);
    editor->GetZoomerX()->SetViewPosition(0.3, true);
    editor->GetZoomerY()->SetZoom(0.5, true);
    g.Pump();
    // The x view runs from 0.3 to 0.8, so its centre is 0.55. The y view is 0.25 to 0.75 around
    // 0.5.
    const double cx = 0.55, cy = 0.5;
    Character(u'0');
    const double f = std::pow(0.75, 9);
    ExpectView(GetView(), cx - f / 2, cx + f / 2, cy - f / 2, cy + f / 2);
    Character(u'1');
    ExpectView(GetView(), 0, 1, 0, 1);
    // The full range set by '1' has its centre at 0.5, so the earlier x centre of 0.55 is gone and
    // '3' zooms around 0.5 on both axes.
    Character(u'3');
    ExpectView(GetView(), 0.5 - 0.28125, 0.5 + 0.28125, 0.5 - 0.28125, 0.5 + 0.28125);

    // Arrow keys step the zoomers' bars.
    const View before = GetView();
    // 39 and 37 move the view right and back, 40 and 38 down and back. The return to the start
    // within 1e-6 shows that opposite steps are equal in size.
    Key(39);
    EXPECT_GT(GetView().xs, before.xs);
    Key(37);
    EXPECT_NEAR(GetView().xs, before.xs, 1e-6);
    Key(40);
    EXPECT_LT(GetView().ys, before.ys);  // the vertical bar counts from the top
    Key(38);
    EXPECT_NEAR(GetView().ys, before.ys, 1e-6);

    // Without either zoom bit digits are not taken and change nothing.
    editor->SetOption(YGraphEditor::kZoomX, false);
    editor->SetOption(YGraphEditor::kZoomY, false);
    // Handed straight to the editor, because the Character helper doesn't tell whether the event
    // was taken.
    YSystemEvent digit;
    digit.kind = YSystemEvent::Character;
    digit.character = u'5';
    EXPECT_FALSE(editor->ProcessEvent(digit));
    ExpectView(GetView(), before.xs, before.xe, before.ys, before.ye);
}

// The two rules differ: the gesture needs both zoom bits, while the cursor needs just one of them.
// With x alone an Alt drag leaves the view as it is and its press goes on to the graphs, although
// the cursor is still the cross.
TEST_F(GraphEditorTest, WithoutBothZoomBitsAltGesturesAndTheAltCursorAreOff)
{
    HostGraph(400, 200);
    auto& graph = Make<JournalGraph>(journal, "a");
    editor->AddGraph(&graph, true);
    editor->SetOption(YGraphEditor::kZoomY, false);
    const YRect r = editor->GetGraphRect();
    Drag({r.left + 10, r.top + 10}, {r.left + 200, r.top + 100}, Y_MODIFIER_ALT);
    ExpectView(GetView(), 0, 1, 0, 1);
    EXPECT_EQ(journal.front(), "mouse a");  // the press reached the graph
    // One zoom bit still gives the Alt cursor; none gives the default.
    g.gui.backend->SetModifiers(Y_MODIFIER_ALT);
    int cursor = -1;
    YCursor* custom = nullptr;
    editor->GetCursor(GraphCentre().x, GraphCentre().y, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Cross));
    editor->SetOption(YGraphEditor::kZoomX, false);
    editor->GetCursor(GraphCentre().x, GraphCentre().y, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Arrow));
    g.gui.backend->SetModifiers(0);
    // The zoomers follow the bits at the next layout.
    editor->OnSizeChanged();
    EXPECT_FALSE(editor->GetZoomerX()->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(editor->GetZoomerY()->GetFlag(YControlFlag::Visible));
}

// Elements are named after the graph's place in the list, so state saved with one order of graphs
// loads into whichever graphs hold those places later.
TEST_F(GraphEditorTest, StateGoesThroughNumberedGraphElements)
{
    HostGraph(300, 200);
    auto& first = Make<JournalGraph>(journal, "first");
    auto& second = Make<JournalGraph>(journal, "second");
    second.saves = false;
    editor->AddGraph(&first, true);
    editor->AddGraph(&second, false);
    YXMLItem state;
    editor->SaveState(state);
    ASSERT_NE(state.FindSubItem("graph0"), nullptr);
    // The second graph's Save returned 0, and its element is there all the same with the name it
    // wrote.
    ASSERT_NE(state.FindSubItem("graph1"), nullptr);
    EXPECT_EQ(YText(state.FindSubItem("graph1")->GetAttribute("name", YString())), "second");

    // A graph without its element is left alone.
    YXMLItem partial;
    // Lacks "graph0". The second graph must find its element by name; taking the first child for
    // the first graph would log "load first stored".
    partial.AddSubItem("graph1")->SetAttribute("name", "stored");
    journal.clear();
    editor->LoadState(partial);
    EXPECT_EQ(journal, std::vector<std::string>{"load second stored"});
}

// Both zoom bits give four items, one bit gives one, none gives none. The graph's own item comes
// after these in each case, so the total is one higher and the last text is the graph's.
TEST_F(GraphEditorTest, HelpItemsFollowTheZoomBits)
{
    HostGraph(300, 200);
    auto& graph = Make<JournalGraph>(journal, "a");
    editor->AddGraph(&graph, true);
    const struct {
        bool zoomX, zoomY;
        int items;  // the editor's own, then the graph's one
    } cases[] = {{true, true, 4}, {true, false, 1}, {false, true, 1}, {false, false, 0}};
    for (const auto& c : cases) {
        editor->SetOption(YGraphEditor::kZoomX, c.zoomX);
        editor->SetOption(YGraphEditor::kZoomY, c.zoomY);
        YXMLItem help;
        editor->WriteHelp(help);
        EXPECT_EQ(YText(help.GetAttribute("controlname", YString())), "Graph editor");
        int items = 0;
        std::string last;
        for (int i = 0; i < help.GetChildCount(); ++i)
            if (YText(help.GetChild(i)->name) == "controlitem")
                ++items, last = YText(help.GetChild(i)->text);
        EXPECT_EQ(items, c.items + 1);
        EXPECT_EQ(last, "graph help");
    }
    EXPECT_TRUE(editor->HasHelpContent());
}

// Builds the editor from XML, without the fixture's Host. The zoomers must exist right after
// creation, as nothing else here sets the editor up.
TEST_F(GraphEditorTest, TheLoaderMakesAGraphEditor)
{
    HostGraph(300, 200);
    auto panel = YTestParseXml("<panel><grapheditor/></panel>");
    // The host takes the place of the <panel> element: CreateChildren makes what is inside that
    // element and puts it into the host.
    auto* host = new YPanel(g.window.get(), "host", false);
    YControl::YXmlLoader::Get().CreateChildren(host, *panel, false);
    ASSERT_EQ(host->GetChildren().GetCount(), 1);
    auto* made = dynamic_cast<YGraphEditor*>(host->GetChildren()[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetZoomerX(), nullptr);
}

// An own colour with alpha 0 counts as not set, and the standard colour from the drawer is used
// instead. Opacity then scales the alpha and leaves the other parts alone: 200 * 0.5 = 100. The
// result stays within 1 to 255, so 100 * 3 becomes 255 and 0 becomes 1. 100 * 0.019 = 1.9 is cut
// to 1, not rounded to 2.
TEST(YGraph, ColourFromOwnOrStandardColourTimesOpacity)
{
    RecordingDrawer drawer;
    drawer.pixel = {1, 2, 3, 200};
    const struct {
        YColor own;
        float opacity;
        YColor expected;
    } cases[] = {
        {{0, 0, 0, 0}, 1.0f, {1, 2, 3, 200}},
        {{0, 0, 0, 0}, 0.5f, {1, 2, 3, 100}},
        {{9, 8, 7, 100}, 1.0f, {9, 8, 7, 100}},
        {{9, 8, 7, 100}, 3.0f, {9, 8, 7, 255}},  // clamped
        {{9, 8, 7, 100}, 0.0f, {9, 8, 7, 1}},    // never below 1
        {{9, 8, 7, 100}, 0.019f, {9, 8, 7, 1}},
        {{9, 8, 7, 100}, 0.5f, {9, 8, 7, 50}},
    };
    for (const auto& c : cases) {
        YGraph graph;
        graph.SetOwnColor(c.own);
        graph.SetOpacity(c.opacity);
        YColor out{};
        graph.GetColor(out, nullptr, drawer);
        EXPECT_EQ(Colour(out), Colour(c.expected)) << c.opacity;
    }
    YGraph graph;
    graph.SetColorIndex(YStdColor::Red);
    YColor out{};
    // Clears the log so that it holds the single request for the chosen colour index. With no
    // editor given, the request goes to the drawer.
    drawer.calls.clear();
    graph.GetColor(out, nullptr, drawer);
    EXPECT_EQ(drawer.calls, std::vector<std::string>{"GetStdColor(5)"});
}

} // namespace

namespace {

// Draws a status label wherever the mouse is.
class StatusGraph : public YGraph {
public:
    void Paint(YGraphEditor* editor, YDrawer&) override
    {
        // Two lines of text make the label taller than in the placement test, and alpha 0 leaves
        // its colours to the editor.
        editor->SetStatus("Value 12.5%\nTime 3.0 s", YColor{0, 0, 0, 0});
    }
};

// Reads up to five integers that follow the first parenthesis of a logged call. "Rectangle(10, 20,
// 30, 40, {0 0 0 255})" gives 10, 20, 30, 40: std::stoi throws at the brace and the loop ends
// there. A call that starts with something other than a number gives an empty list, so callers
// check the size or pass calls that begin with coordinates.
std::vector<int> Numbers(const std::string& call)
{
    std::vector<int> numbers;
    const size_t open = call.find('(');
    std::string rest = call.substr(open + 1);
    size_t pos = 0;
    while (numbers.size() < 5 && pos < rest.size()) {
        size_t used = 0;
        try {
            numbers.push_back(std::stoi(rest.substr(pos), &used));
        } catch (...) {
            break;
        }
        pos += used;
        while (pos < rest.size() && (rest[pos] == ',' || rest[pos] == ' '))
            ++pos;
    }
    return numbers;
}

// Uses the GUI helper directly in place of the fixture with its 10 px characters, so text widths
// aren't round numbers. The checks are therefore limits and not exact positions.
TEST(GraphEditorSmoke, WithTheRealFontLabelsStayInsideTheControl)
{
    StatusGraph graph;  // outlives the editor
    YEditorsGui g;
    auto* editor = g.Host<YGraphEditor>([](YControl* p) { return new YGraphEditor(p, "graph"); },
                                        420, 300);
    editor->AddGraph(&graph, true);
    g.Pump();
    const YRect r = editor->GetGraphRect();
    const YRect client = editor->GetFreeClientRect();
    const YSize size = editor->GetSize();
    // The middle, then a point close to the bottom right corner and one close to the top left,
    // where a label placed without regard to the edges would leave the graph.
    for (const YPoint at : {YPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                            YPoint{r.right - 2, r.bottom - 2}, YPoint{r.left + 1, r.top + 1}}) {
        g.MouseMove({editor->GetOrigin().x + at.x, editor->GetOrigin().y + at.y});
        RecordingDrawer drawer;
        editor->Paint(drawer);
        int labels = 0;
        for (const std::string& call : drawer.calls) {
            if (call.rfind("AlignedTextOut", 0) == 0) {
                // AlignedTextOut(font, x1, y1, x2, y2, ...): the font's name comes first.
                const std::string afterFont = "(" + call.substr(call.find(", ") + 2);
                // Numbers stops at the first thing that isn't a number, so the font's name is cut
                // off and a new parenthesis put in front of the coordinates.
                const std::vector<int> n = Numbers(afterFont);
                ASSERT_GE(n.size(), 4u) << call;
                // The 60 px of tolerance match the reach of an interior label's box, which starts
                // 60 px left of its grid line. Vertically there is no such allowance: the text has
                // to fit the control.
                EXPECT_GE(n[0], client.left - 60) << call;  // centred labels may reach past
                EXPECT_LE(n[2], client.right + 60) << call;
                EXPECT_GE(n[1], 0) << call;
                EXPECT_LT(n[3], size.height) << call;
                ++labels;
            }
            // The status box must lie strictly inside the graph rectangle, not even touching its
            // edge pixels.
            if (call.rfind("Rectangle(", 0) == 0) {
                const std::vector<int> n = Numbers(call);
                EXPECT_GT(n[0], r.left) << call;
                EXPECT_GT(n[1], r.top) << call;
                EXPECT_LT(n[2], r.right) << call;
                EXPECT_LT(n[3], r.bottom) << call;
            }
        }
        // More than the four end labels of the two axes, so interior labels are drawn as well.
        EXPECT_GT(labels, 4);
        // The prefix is matched at the start of the call, so the grid's FillRectangle calls don't
        // count as boxes.
        EXPECT_EQ(Count(drawer.calls, "Rectangle("), 1);
    }
    EXPECT_GT(g.SaveFrame("grapheditor"), 10u);
}

} // namespace
