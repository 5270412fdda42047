// The envelope graph in a hosted graph editor: its transform, hit tests and cursors, editing with
// injected input, painting through the recording drawer, the XML form, and degenerate geometry.
#include "editors/YEnvelopeGraph.h"
#include "core/YLock.h"
#include "io/values/YUnitTexts.h"
#include "io/xml/YXMLItem.h"
#include "tests/editors/YGraphEditorTestSupport.h"

#include <cmath>
#include <functional>

namespace {

constexpr uint8_t kShift = Y_MODIFIER_SHIFT, kCtrl = Y_MODIFIER_CTRL, kAlt = Y_MODIFIER_ALT;

// Holds the graph together with counters on its two change events. As the graph is a member here
// and the window belongs to the base, the destructor closes the window while the graph still
// exists.
class EnvelopeGraphTest : public YGraphHostTest {
protected:
    ~EnvelopeGraphTest() override { g.window.reset(); }

    // A graph area of 513 x 257 pixels over the range 0..1 on both axes: 512 and 256 pixels per
    // unit, so that pixels and envelope values convert exactly.
    void Show()
    {
        HostGraph(513, 257);
        editor->AddGraph(&graph, true);
        first.Watch(graph.GetFirstChangeEvent());
        second.Watch(graph.GetSecondChangeEvent());
        // Read only after the graph has been added; S depends on it, so a test that hosts the
        // graph again has to go through here to refresh it.
        r = editor->GetGraphRect();
        graph.OnViewChanged(editor);
    }
    YEnvelopeData& Data() { return *graph.GetData(); }
    // Screen position of a pixel offset (from the left, upwards from the bottom) of the area.
    YPoint S(int px, int py) const { return {r.left + px, r.bottom - py}; }
    // Normalises after each insertion, which may correct the points. The returned reference stays
    // with its point whatever index that has afterwards, so tests hold on to it and not to a
    // position. The list owns the point, and deleting the point ends the reference.
    YEnvelopePoint& Add(int px, int py, int type = 1, uint8_t flags = 12)
    {
        auto* p = new YEnvelopePoint(px / 512.0, py / 256.0);
        p->Type = type;
        p->flags = flags;
        Data().points.Add(p);
        Data().Normalize();
        return *p;
    }
    // Paints into a recording drawer: the evaluator of the hit tests follows the points.
    std::vector<std::string> Sync()
    {
        RecordingDrawer drawer;
        drawer.clip = {0, 0, 2000, 2000};
        drawer.pixel = {200, 100, 50, 255};
        graph.Paint(editor, drawer);
        return drawer.calls;
    }
    // The clock jump keeps this press from pairing with an earlier one as a double click.
    // Modifiers are put back to none so that they do not leak into the next step.
    void Click(YPoint at, uint8_t modifiers = 0, uint8_t button = YRawInput::Left)
    {
        YFakeClock::Advance(1000);
        g.gui.backend->SetModifiers(modifiers);
        Press(at, true, button);
        Press(at, false, button);
        g.gui.backend->SetModifiers(0);
    }
    // The second press follows with no time passing, and that is what makes it a double click.
    void DoubleClick(YPoint at)
    {
        Click(at);
        Press(at, true);
        Press(at, false);
    }
    // Press at from, move through the given positions, release at the last.
    void DragPath(YPoint from, std::initializer_list<YPoint> path, uint8_t modifiers = 0)
    {
        YFakeClock::Advance(1000);
        // Held from the press to the release. That matters for Ctrl, which starts freehand drawing
        // when it is down at the press; a test that wants it only during the drag has to spell out
        // the steps itself.
        g.gui.backend->SetModifiers(modifiers);
        Press(from, true);
        // With an empty path the release happens where the press was.
        YPoint last = from;
        for (YPoint p : path) {
            Move(p);
            last = p;
        }
        Press(last, false);
        g.gui.backend->SetModifiers(0);
    }
    // Asks the graph directly without moving the mouse, so a running drag is not disturbed by the
    // question.
    int Cursor(YPoint at, uint8_t modifiers = 0)
    {
        g.gui.backend->SetModifiers(modifiers);
        const int c = graph.GetCursor(editor, at.x, at.y, 0);
        g.gui.backend->SetModifiers(0);
        return c;
    }
    double X(int i) { return Data().points[i]->x; }
    double Y(int i) { return Data().points[i]->y; }
    int Points() { return Data().points.GetCount(); }

    YEnvelopeGraph graph;
    YNotifyCounter first, second;
    YRect r{};
};

// The ranges are set before Show, so the first transform is already computed from them. Both axes
// span 4 units.
TEST_F(EnvelopeGraphTest, TransformMapsTheFullAndAZoomedViewBothWays)
{
    Data().minx = -1;
    Data().maxx = 3;
    Data().miny = -2;
    Data().maxy = 2;
    Show();
    ASSERT_TRUE(graph.valid);
    EXPECT_DOUBLE_EQ(graph.ToScreenX(-1), r.left);
    EXPECT_DOUBLE_EQ(graph.ToScreenX(3), r.right);
    EXPECT_DOUBLE_EQ(graph.ToScreenY(-2), r.bottom);
    EXPECT_DOUBLE_EQ(graph.ToScreenY(2), r.top);

    // Zooms around an off-centre pixel, so that the visible part is not symmetric and a mix-up of
    // start and end would show.
    editor->ZoomInAtPixel(r.left + 100, r.top + 50);
    // The graph learns of the new view through the pumped events; OnViewChanged is not called by
    // hand here.
    g.Pump();
    ASSERT_LT(editor->GetViewXEnd() - editor->GetViewXStart(), 1.0);
    // The view is given in fractions of the range: a start of 0.25 would mean -1 + 4 * 0.25 = 0.
    const double vx0 = -1 + 4 * editor->GetViewXStart(), vx1 = -1 + 4 * editor->GetViewXEnd();
    const double vy0 = -2 + 4 * editor->GetViewYStart(), vy1 = -2 + 4 * editor->GetViewYEnd();
    const YRect z = editor->GetGraphRect();
    EXPECT_NEAR(graph.ToScreenX(vx0), z.left, 1e-9);
    EXPECT_NEAR(graph.ToScreenX(vx1), z.right, 1e-9);
    EXPECT_NEAR(graph.ToScreenY(vy0), z.bottom, 1e-9);
    EXPECT_NEAR(graph.ToScreenY(vy1), z.top, 1e-9);
    // Converts a pixel to a value and back. The x positions serve for y as well, since the mapping
    // is linear and works beyond the area's edges.
    for (int p : {z.left, z.left + 7, (z.left + z.right) / 2, z.right}) {
        EXPECT_NEAR(graph.ToScreenX(graph.ScreenToX(editor, p)), p, 1e-9);
        EXPECT_NEAR(graph.ToScreenY(graph.ScreenToY(editor, p)), p, 1e-9);
    }
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    // Gives the whole range of the envelope and not the zoomed part, hence the unchanged -1 and 2.
    graph.GetRanges(minx, maxx, miny, maxy);
    EXPECT_EQ(minx, -1);
    EXPECT_EQ(maxy, 2);
}

TEST_F(EnvelopeGraphTest, HitTestsFindPointsHandlesBarsAndSegmentsWithinTheirDistances)
{
    Show();
    Add(0, 64, 1);  // "Mode 2": handle on the curve
    YEnvelopePoint& mid = Add(256, 192, 3);  // "Free 1": handle at the image of cx, c
    mid.cx = 0.5;
    mid.c = -0.5;
    Add(512, 64, 1);
    Sync();

    // Reach is measured on each axis by itself: 5 pixels off in both directions still hits,
    // although the straight distance is about 7, while 6 along one axis misses.
    EXPECT_EQ(graph.FindPoint(S(256, 192).x + 5, S(256, 192).y - 5), 1);
    EXPECT_EQ(graph.FindPoint(S(256, 192).x + 6, S(256, 192).y), -1);
    EXPECT_EQ(graph.FindPoint(S(0, 64).x, S(0, 64).y), 0);

    // Segment 0: on the curve at the middle of x.
    YEnvelopeComputer& e = graph.GetEvaluator();
    // Sets the evaluator to the position before the value is read, so the result does not hang on
    // where the last use left it.
    e.SeekBack(0.25);
    // Cut to a whole pixel, because the hit tests take integer positions.
    const int hy = int(std::trunc(graph.ToScreenY(e.GetValue(0.25))));
    // A curvature handle reaches 4 pixels on each axis, one less than a point.
    EXPECT_EQ(graph.FindCurvatureHandle(S(128, 0).x + 4, hy - 4), 0);
    EXPECT_EQ(graph.FindCurvatureHandle(S(128, 0).x + 5, hy), -1);
    // Segment 1: x = (0.5 * 0.5 + 1.5 * 1) / 2 = 0.875, y = (1.5 * 0.75 + 0.5 * 0.25) / 2 = 0.625.
    EXPECT_EQ(graph.FindCurvatureHandle(S(448, 160).x, S(448, 160).y), 1);

    bool left = false;
    // The bar reaches 8 pixels to either side and 5 up or down, so it sticks out past the point's
    // own 5. The output argument tells which half was hit; 9 sideways or 6 vertically is a miss.
    EXPECT_EQ(graph.FindSmoothingHandle(S(256 + 8, 192).x, S(256, 192).y, left), 1);
    EXPECT_FALSE(left);
    EXPECT_EQ(graph.FindSmoothingHandle(S(256 - 8, 192).x, S(256, 192).y + 5, left), 1);
    EXPECT_TRUE(left);
    EXPECT_EQ(graph.FindSmoothingHandle(S(256 + 9, 192).x, S(256, 192).y, left), -1);
    EXPECT_EQ(graph.FindSmoothingHandle(S(256, 192).x, S(256, 192).y + 6, left), -1);

    // Pixel 64 is clear of the bar at the left end and of the handle at pixel 128, so the segment
    // is tested on its own. It is hit up to 2 pixels above or below the curve.
    e.SeekBack(0.125);
    const int sy = int(std::trunc(graph.ToScreenY(e.GetValue(0.125))));
    EXPECT_EQ(graph.FindSegment(S(64, 0).x, sy + 2), 0);
    EXPECT_EQ(graph.FindSegment(S(64, 0).x, sy - 2), 0);
    EXPECT_EQ(graph.FindSegment(S(64, 0).x, sy + 3), -1);

    // A single point has no bar.
    Data().points.Delete(2);
    // Deleted from the back, so that the remaining indices still hold.
    Data().points.Delete(1);
    Sync();
    EXPECT_EQ(graph.FindSmoothingHandle(S(8, 64).x, S(0, 64).y, left), -1);
}

// Pressed in the middle, a point is tried first, then its smoothing bar, then the rubber band.
// Fixing both axes rules out the first, and locking rules out the bar as well.
TEST_F(EnvelopeGraphTest, APressOnAPointThatCannotMoveFallsThrough)
{
    struct Case {
        uint8_t middleFlags;
        int mode;
    } cases[] = {
        {12, YEnvelopeGraph::kDragPoint},
        {12 | YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY, YEnvelopeGraph::kDragSmoothRight},
        {12 | YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY | YEnvelopePoint::kLocked,
         YEnvelopeGraph::kDragSelect},
    };
    Show();
    for (const Case& c : cases) {
        Data().points.DeleteAll();
        Add(0, 0, 7);  // stairs: no handle on the curve
        Add(256, 128, 7, c.middleFlags);
        Add(512, 256, 7);
        Sync();
        YFakeClock::Advance(1000);
        // Exactly on the point, so the sideways offset is 0; that counts as the right half of the
        // bar, hence kDragSmoothRight.
        Press(S(256, 128), true);
        EXPECT_EQ(graph.GetDragMode(), c.mode) << int(c.middleFlags);
        // The flag spans press to release, even when the mouse does not move in between.
        EXPECT_TRUE(graph.GetFlag(YEnvelopeGraph::kDragging));
        Press(S(256, 128), false);
        EXPECT_FALSE(graph.GetFlag(YEnvelopeGraph::kDragging));
    }
}

// The cursor has to announce what a press at the same place would do, so these cases mirror the
// order in which a press looks for its target.
TEST_F(EnvelopeGraphTest, CursorsFollowWhatLiesUnderTheMouseAndTheDrag)
{
    Show();
    Add(0, 0, 0);
    Add(256, 128, 0);
    Add(512, 0, 0);
    YEnvelopePoint& fixed = Add(384, 64, 0, 12 | 3);
    (void)fixed;
    Sync();
    YEnvelopeComputer& e = graph.GetEvaluator();
    // The middle of the first segment carries its curvature handle. The second position, at pixel
    // 32, lies on the same curve but beyond the reach of the handle and of the first point's bar.
    e.SeekBack(0.25);
    const YPoint handle{S(128, 0).x, int(std::trunc(graph.ToScreenY(e.GetValue(0.25))))};
    e.SeekBack(0.0625);
    const YPoint segment{S(32, 0).x, int(std::trunc(graph.ToScreenY(e.GetValue(0.0625))))};
    struct Case {
        YPoint at;
        uint8_t modifiers;
        int cursor;
    } cases[] = {
        {S(256, 128), 0, int(YStdCursor::Move)},
        {S(384, 64), 0, int(YStdCursor::ArrowLR)},  // fixed in both axes: its bar
        {handle, 0, int(YStdCursor::Link)},
        {S(256 + 8, 128), 0, int(YStdCursor::ArrowLR)},
        {segment, 0, int(YStdCursor::ArrowUD)},
        {S(100, 250), 0, int(YStdCursor::Arrow)},
        {S(100, 250), kCtrl, int(YStdCursor::Pen)},
        {S(256, 128), kAlt, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cursor(c.at, c.modifiers), c.cursor) << c.at.x << "," << c.at.y;

    // A locked point offers neither a move nor its bar, so the plain arrow remains.
    Data().points[1]->flags |= YEnvelopePoint::kLocked;
    EXPECT_EQ(Cursor(S(256, 128)), int(YStdCursor::Arrow));
    Data().points[1]->flags &= uint8_t(~YEnvelopePoint::kLocked);
    // In drawing mode the pen wins even directly over a point.
    Data().DrawingMode = true;
    EXPECT_EQ(Cursor(S(256, 128)), int(YStdCursor::Pen));
    // Must be off again, or the presses below would draw instead of starting the drags.
    Data().DrawingMode = false;

    // During a drag the mode decides.
    const std::pair<YPoint, int> drags[] = {{S(256, 128), int(YStdCursor::Move)},
                                            {handle, int(YStdCursor::Link)},
                                            {segment, int(YStdCursor::ArrowUD)},
                                            {S(100, 250), int(YStdCursor::Arrow)}};
    for (const auto& [at, cursor] : drags) {
        YFakeClock::Advance(1000);
        Press(at, true);
        // Asked over empty ground and with Alt held, which gives other answers while idle; a
        // matching cursor therefore comes from the drag mode alone.
        EXPECT_EQ(Cursor(S(0, 250), kAlt), cursor);
        Press(at, false);
    }
}

TEST_F(EnvelopeGraphTest, PointDragsNormaliseAndFollowThePointByIdentity)
{
    Show();
    Add(0, 0, 1, 12 | YEnvelopePoint::kFixedX);
    Add(128, 64);
    Add(256, 128);
    Add(512, 0, 1, 12 | YEnvelopePoint::kFixedX);
    Sync();
    // Kept as a pointer, so that the check after the push can tell this very point from another
    // one at the same index.
    YEnvelopePoint* moved = Data().points[1];

    // Plain drag: the point follows the mouse.
    DragPath(S(128, 64), {S(140, 80), S(160, 96)});
    // Compared exactly: 160 / 512 and 96 / 256 have no rounding.
    EXPECT_EQ(X(1), 160 / 512.0);
    EXPECT_EQ(Y(1), 96 / 256.0);

    // Pushed past its right neighbour: it stops 1e-10 before it and keeps its index.
    Sync();
    YFakeClock::Advance(1000);
    Press(S(160, 96), true);
    // The neighbour is at pixel 256, so this aims 44 pixels past it.
    Move(S(300, 96));
    EXPECT_EQ(graph.GetCurrentPoint(), 1);
    Press(S(300, 96), false);
    EXPECT_EQ(Data().points[1], moved);
    // The small gap keeps x strictly ascending, so the two points neither swap nor share a
    // position.
    EXPECT_DOUBLE_EQ(X(1), X(2) - 1e-10);

    // Shift: 0.0001 of the range per pixel, and never beyond the range.
    Data().points[1]->x = 0.25;
    Data().points[1]->y = 0.9999;
    Sync();
    // Cutting to whole pixels puts the press at most a pixel away from the point, well within its
    // reach of 5.
    const YPoint at{int(std::trunc(graph.ToScreenX(0.25))), int(std::trunc(graph.ToScreenY(0.9999)))};
    DragPath(at, {{at.x + 10, at.y - 10}, {at.x + 20, at.y - 20}}, kShift);
    // The two moves add up to 20 pixels, so x becomes 0.25 + 20 * 0.0001 = 0.252. The same upwards
    // would give y = 0.9999 + 0.002 = 1.0019, which is held at 1.
    EXPECT_NEAR(X(1), 0.25 + 20 * 0.0001, 1e-12);
    EXPECT_EQ(Y(1), 1.0);

    // Both selected: the drag moves both by the same amount.
    Data().points[1]->y = 0.5;
    Data().points[1]->flags |= YEnvelopePoint::kSelected;
    Data().points[2]->flags |= YEnvelopePoint::kSelected;
    Sync();
    const double x2 = X(2), y2 = Y(2);
    const YPoint p1{int(std::trunc(graph.ToScreenX(X(1)))), int(std::trunc(graph.ToScreenY(0.5)))};
    // 32 pixels up are 32 / 256 = 0.125 in y for both points.
    DragPath(p1, {{p1.x, p1.y - 32}});
    // The mode can still be read after the release; only the dragging flag is cleared.
    EXPECT_EQ(graph.GetDragMode(), YEnvelopeGraph::kDragSelection);
    EXPECT_NEAR(Y(2) - y2, Y(1) - 0.5, 1e-12);
    // The loose tolerance allows for the truncated start pixel: one pixel is 1 / 512, about 0.002.
    EXPECT_NEAR(X(2), x2, 1e-2);
}

TEST_F(EnvelopeGraphTest, CurvatureSegmentAndSmoothingDrags)
{
    Show();
    // Rising then falling "Mode 1" segments.
    Add(0, 0, 0);
    Add(256, 256, 0);
    Add(512, 0, 0);
    Sync();
    YEnvelopeComputer& e = graph.GetEvaluator();
    // Finds the pixel of the curve at x. In the middle of a segment that is also where its
    // curvature handle sits; elsewhere it is a spot for dragging the segment. It reads the
    // evaluator, so call Sync after changing points.
    auto handleOf = [&](double x) {
        e.SeekBack(x);
        return YPoint{int(std::trunc(graph.ToScreenX(x))),
                      int(std::trunc(graph.ToScreenY(e.GetValue(x))))};
    };
    const YPoint h0 = handleOf(0.25);
    DragPath(h0, {{h0.x, h0.y + 10}});  // rising: moving down makes c grow
    // 10 pixels give 0.05, so a pixel is worth 0.005 of curvature. The sign follows the slope, so
    // that the curve moves with the mouse.
    EXPECT_NEAR(Data().points[0]->c, 0.05, 1e-12);
    Sync();
    const YPoint h1 = handleOf(0.75);
    DragPath(h1, {{h1.x, h1.y - 10}});  // falling: moving up makes c grow
    EXPECT_NEAR(Data().points[1]->c, 0.05, 1e-12);
    // Only the vertical curvature changes for this type.
    EXPECT_EQ(Data().points[1]->cx, 0.0);

    // Segment drag: the curve under the mouse follows it; with Ctrl 0.0001 of the range per pixel.
    for (auto* p : Data().points) {
        // Stairs have no handle on the curve, so the presses below reach the segment itself.
        p->c = 0;
        p->Type = 7;
    }
    Data().points[2]->y = 0.5;
    Sync();
    const YPoint seg = handleOf(0.3);  // stairs of one step: value 0 up to the end
    // Up 16 pixels raises both ends of the segment by 16 / 256 = 0.0625. The right end is already
    // at 1 and cannot follow.
    DragPath(seg, {{seg.x, seg.y - 16}});
    EXPECT_NEAR(Y(0), 16 / 256.0, 1e-9);
    EXPECT_NEAR(Y(1), 1.0, 1e-12);  // limited to the range
    Sync();
    const double y0 = Y(0);
    const YPoint seg2 = handleOf(0.3);
    // Ctrl at the press would draw: it is pressed once the drag runs.
    YFakeClock::Advance(1000);
    // At the press no modifier is down; the value changes by 10 * 0.0001 = 0.001 only because Ctrl
    // is seen in the move.
    Press(seg2, true);
    g.gui.backend->SetModifiers(kCtrl);
    Move({seg2.x, seg2.y - 10});
    Press({seg2.x, seg2.y - 10}, false);
    g.gui.backend->SetModifiers(0);
    EXPECT_NEAR(Y(0) - y0, 10 * 0.0001, 1e-12);

    // Smoothing drag with the sides locked sets both lengths.
    Data().points[1]->y = 0.5;
    Data().points[0]->y = 0;
    Sync();
    double l = 0, rr = 0;
    // Gives the limits for smoothing around point 1; the right one, rr, is where the length would
    // reach 1.
    Data().GetSmoothingArea(1, l, rr);
    const YPoint bar{S(256 + 8, 128).x, S(256, 128).y};
    // Halfway between the point at 0.5 and the limit, so a length near 0.5 is expected. If rr were
    // 0.75, for example, the target would be 0.625.
    const double target = 0.5 + (rr - 0.5) / 2;
    DragPath(bar, {{int(std::lround(graph.ToScreenX(target))), bar.y}});
    // The mouse can only land on whole pixels, so the expected length is recomputed from the
    // rounded pixel and not taken as 0.5.
    EXPECT_NEAR(Data().points[1]->SmoothX2, (graph.ScreenToX(editor, std::lround(graph.ToScreenX(target))) - 0.5) / (rr - 0.5), 1e-12);
    // The default flags lock the sides, so the left length follows although only the right half of
    // the bar was dragged.
    EXPECT_EQ(Data().points[1]->SmoothX1, Data().points[1]->SmoothX2);
}

TEST_F(EnvelopeGraphTest, RubberBandSelectsWithAndWithoutShift)
{
    Show();
    Add(64, 64);
    Add(128, 128);
    Add(384, 64);
    Sync();
    // The band spans pixels 32 to 160 both ways: it takes in the first two points and leaves out
    // the one at 384.
    DragPath(S(32, 160), {S(100, 100), S(160, 32)});
    EXPECT_EQ(Data().CountSelected(), 2);
    EXPECT_TRUE(Data().points[1]->flags & YEnvelopePoint::kSelected);
    // Without Shift a new band replaces the selection; with it the band adds.
    DragPath(S(360, 100), {S(400, 32)});
    EXPECT_EQ(Data().CountSelected(), 1);
    // Two points are added to the one already selected.
    DragPath(S(32, 160), {S(160, 32)}, kShift);
    EXPECT_EQ(Data().CountSelected(), 3);
    // Ctrl+A selects all; Delete spares fixed points.
    Data().DeselectAll();
    Data().points[0]->flags |= YEnvelopePoint::kFixedY;
    // Ctrl has to be down while the key arrives and up again before Delete is pressed.
    g.gui.backend->SetModifiers(kCtrl);
    Key(0x41);
    g.gui.backend->SetModifiers(0);
    EXPECT_EQ(Data().CountSelected(), 3);
    Key(0x2E);
    // All three were selected; only the one with a fixed axis survives.
    ASSERT_EQ(Points(), 1);
    EXPECT_TRUE(Data().points[0]->flags & YEnvelopePoint::kFixedY);
}

TEST_F(EnvelopeGraphTest, DoubleClicksDeleteResetAndInsert)
{
    Show();
    Add(0, 0, 0);
    Add(256, 128, 0);
    YEnvelopePoint& last = Add(512, 0, 0);
    Data().points[0]->c = 0.5;
    last.SmoothX1 = last.SmoothX2 = 0.7;
    Data().points[1]->SmoothX1 = Data().points[1]->SmoothX2 = 0.3;
    Sync();

    // A handle: curvature reset.
    YEnvelopeComputer& e = graph.GetEvaluator();
    e.SeekBack(0.25);
    const YPoint h{S(128, 0).x, int(std::trunc(graph.ToScreenY(e.GetValue(0.25))))};
    DoubleClick(h);
    EXPECT_EQ(Data().points[0]->c, 0.0);
    // A bar: both lengths to 0.
    Sync();
    // 7 pixels to the side is past the point's reach of 5 but still on the bar. Closer in, the
    // double click would go to the point.
    DoubleClick(S(256 + 7, 128));
    EXPECT_EQ(Data().points[1]->SmoothX1, 0.0);
    EXPECT_EQ(Data().points[1]->SmoothX2, 0.0);
    // A free point above the minimum: deleted; at the minimum: kept.
    graph.minimumPoints = 3;
    DoubleClick(S(256, 128));
    EXPECT_EQ(Points(), 3);
    graph.minimumPoints = 2;
    DoubleClick(S(256, 128));
    EXPECT_EQ(Points(), 2);
    // Empty ground: a new point that follows the mouse until the release.
    Sync();
    // Written out instead of using DoubleClick, because the button must stay down after the second
    // press so that the new point can be dragged.
    YFakeClock::Advance(1000);
    Press(S(300, 200), true);
    Press(S(300, 200), false);
    Press(S(300, 200), true);
    // The point appears at the second press already, not at the release.
    EXPECT_EQ(Points(), 3);
    Move(S(320, 220));
    Press(S(320, 220), false);
    ASSERT_EQ(Points(), 3);
    EXPECT_EQ(X(1), 320 / 512.0);
    EXPECT_EQ(Y(1), 220 / 256.0);
    EXPECT_EQ(Data().points[1]->Type, 0);  // copied from its left neighbour
}

TEST_F(EnvelopeGraphTest, FreehandDrawingReplacesSnapsAndSimplifies)
{
    Show();
    Add(0, 0, 1, 12 | YEnvelopePoint::kFixedX);
    Add(100, 50);
    Add(104, 60);
    Add(512, 0, 1, 12 | YEnvelopePoint::kFixedX);
    Sync();
    // Ctrl + left over the two free points replaces them by one drawn point.
    DragPath(S(98, 200), {S(102, 200), S(106, 200)}, kCtrl);
    // The interior points carry the drawn height; the two fixed ends are left out of the check
    // because drawing does not replace them.
    EXPECT_EQ(Data().points[1]->y, 200 / 256.0);
    for (int i = 1; i + 1 < Points(); ++i)
        EXPECT_EQ(Y(i), 200 / 256.0);
    EXPECT_LE(Points(), 4);

    // SnapToGridX: existing points only take the drawn y.
    Data().points.DeleteAll();
    Add(0, 0, 1, 12 | YEnvelopePoint::kFixedX);
    Add(100, 50);
    Add(512, 0, 1, 12 | YEnvelopePoint::kFixedX);
    Data().SnapToGridX = true;
    // The stroke from 99 to 101 passes over the point at 100. With snapping on, no point is added
    // and x stays at 100; only the height of 150 is taken over.
    DragPath(S(99, 150), {S(101, 150)}, kCtrl);
    ASSERT_EQ(Points(), 3);
    EXPECT_EQ(X(1), 100 / 512.0);
    EXPECT_EQ(Y(1), 150 / 256.0);
    // Switched off again, or the next stroke on an empty envelope would be bound to existing
    // points.
    Data().SnapToGridX = false;

    // Drawing a straight line to the right keeps the end points of the run only.
    Data().points.DeleteAll();
    // In this mode the left button draws without Ctrl.
    Data().DrawingMode = true;
    std::vector<YPoint> path;
    for (int x = 20; x <= 200; x += 10)
        path.push_back(S(x, 100));
    YFakeClock::Advance(1000);
    // With the press at 10 the stroke has 20 positions in one line. The inner 18 add nothing to
    // the shape and are dropped, leaving those at 10 and 200.
    Press(S(10, 100), true);
    for (YPoint p : path)
        Move(p);
    Press(path.back(), false);
    Data().DrawingMode = false;
    ASSERT_EQ(Points(), 2);
    EXPECT_EQ(X(0), 10 / 512.0);
    EXPECT_EQ(X(1), 200 / 512.0);

    // Ctrl + right erases free points only.
    Data().points[0]->flags |= YEnvelopePoint::kFixedY;
    YFakeClock::Advance(1000);
    g.gui.backend->SetModifiers(kCtrl);
    // The stroke from 8 to 205 covers both points; the one with a fixed axis stays.
    Press(S(8, 100), true, YRawInput::Right);
    Move(S(100, 100));
    Move(S(205, 100));
    Press(S(205, 100), false, YRawInput::Right);
    g.gui.backend->SetModifiers(0);
    ASSERT_EQ(Points(), 1);
    EXPECT_EQ(X(0), 10 / 512.0);
}

TEST_F(EnvelopeGraphTest, WheelOverABarChangesTheSmoothingOfItsPointOrTheSelection)
{
    Show();
    Add(0, 0);
    Add(256, 128);
    YEnvelopePoint& free = Add(512, 0);
    // With the sides unlocked its two lengths can differ, so the test can watch them change
    // separately.
    free.flags = 0;  // sides not locked
    free.SmoothX2 = 0.5;
    Sync();
    // Injected mouse input takes window positions, whereas S gives screen positions.
    const YPoint bar = Window(S(256 + 7, 128).x, S(256, 128).y);
    // The mouse is brought over the bar before the wheel turns.
    g.MouseMove(bar);
    YFakeClock::Advance(1000);
    g.gui.backend->InjectWheel(g.Native(), bar.x, bar.y, 2 * YSystemEvent::kWheelNotch);
    g.Pump();
    // Two notches give 0.1, so one notch is worth 0.05. The right length follows because the sides
    // are locked.
    EXPECT_NEAR(Data().points[1]->SmoothX1, 0.1, 1e-12);
    EXPECT_EQ(Data().points[1]->SmoothX2, Data().points[1]->SmoothX1);
    // Nothing is selected yet, so only the point under the mouse changes.
    EXPECT_EQ(free.SmoothX1, 0.0);

    // With both points selected, turning the wheel over one bar changes the whole selection.
    Data().points[1]->flags |= YEnvelopePoint::kSelected;
    free.flags |= YEnvelopePoint::kSelected;
    g.gui.backend->InjectWheel(g.Native(), bar.x, bar.y, -YSystemEvent::kWheelNotch);
    g.Pump();
    EXPECT_NEAR(Data().points[1]->SmoothX1, 0.05, 1e-12);
    EXPECT_EQ(free.SmoothX1, 0.0);  // limited at 0
    // One notch back takes 0.05 from each length: 0.5 becomes 0.45 here, while the left length is
    // already 0 and stays there.
    EXPECT_NEAR(free.SmoothX2, 0.45, 1e-12);
    EXPECT_EQ(Data().points[0]->SmoothX1, 0.0);  // not selected
}

TEST_F(EnvelopeGraphTest, ChangeEventsComeInPairsOnAPressAndAfterChanges)
{
    Show();
    Add(128, 64);
    Add(384, 64);
    Sync();
    YFakeClock::Advance(1000);
    Press(S(200, 250), true);
    // Change events are delivered by the pump, so the counters are read only after it.
    g.Pump();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    Press(S(200, 250), false);
    g.Pump();
    EXPECT_EQ(first.count, 1);  // releases raise none
    DragPath(S(128, 64), {S(130, 70)});
    g.Pump();
    // One from the earlier press, one from this press and at least one from the move make three.
    // The number of changes in a drag is left open; only the pairing of both events is fixed.
    EXPECT_GE(first.count, 3);
    EXPECT_EQ(first.count, second.count);
}

TEST_F(EnvelopeGraphTest, PaintingDrawsFillCurveBarsMarkersAndHandles)
{
    Show();
    Add(0, 0, 0);
    Add(256, 128, 7);
    Add(512, 64, 0);
    Data().points[1]->flags |= YEnvelopePoint::kSelected;
    Data().points[2]->flags |= YEnvelopePoint::kLocked;
    const std::vector<std::string> calls = Sync();
    EXPECT_EQ(Count(calls, "FillRectangleGradient"), 513);  // one column each
    EXPECT_EQ(Count(calls, "FillCircle"), 3 + 2);           // markers, then two handles
    // Calls are matched from their beginning, so "Circle(" does not count the FillCircle calls. In
    // the same way the bracket in "FillRectangle(" keeps the 513 gradient columns out.
    EXPECT_EQ(Count(calls, "Circle("), 2);
    EXPECT_EQ(Count(calls, "FillRectangle("), 9);           // three bars of three pieces
    EXPECT_EQ(Count(calls, "MoveToD"), 2);
    const YColor selected{0, 255, 0, 255}, locked{0, 0, 255, 255};
    // Looks for one exact call with its arguments, so position, size and colour are checked
    // together.
    const auto has = [&](const std::string& text) {
        return std::find(calls.begin(), calls.end(), text) != calls.end();
    };
    // The middle point is selected and the last one locked, and each marker takes the colour of
    // its state.
    EXPECT_TRUE(has("FillCircle(" + std::to_string(S(256, 128).x) + ", " +
                    std::to_string(S(256, 128).y) + ", 2, " + Colour(selected) + ", 1)"));
    EXPECT_TRUE(has("FillCircle(" + std::to_string(S(512, 64).x) + ", " +
                    std::to_string(S(512, 64).y) + ", 2, " + Colour(locked) + ", 1)"));

    // Drawing mode: the curve alone.
    Data().DrawingMode = true;
    const std::vector<std::string> plain = Sync();
    EXPECT_EQ(Count(plain, "FillCircle"), 0);
    // The same number as before: both moves belong to the curve and not to the markers or handles.
    EXPECT_EQ(Count(plain, "MoveToD"), 2);
    // No points: nothing.
    Data().points.DeleteAll();
    EXPECT_EQ(Count(Sync(), "MoveToD"), 0);
}

TEST_F(EnvelopeGraphTest, DragsShowTheirStatusText)
{
    Show();
    Add(0, 0, 3);
    Data().points[0]->cx = 0.5;
    Add(256, 128, 0);
    Add(512, 0, 0);
    Sync();
    // Paints and reads the text while the button is still down, because the status belongs to the
    // running drag.
    auto statusDuring = [&](YPoint at, YPoint to) {
        YFakeClock::Advance(1000);
        Press(at, true);
        Move(to);
        Sync();
        const std::string text = YText(editor->GetStatusText());
        Press(to, false);
        return text;
    };
    const YPoint point = S(256, 128);
    // Start and end are the same, so the point does not move and its own coordinates must appear.
    std::string status = statusDuring(point, point);
    EXPECT_EQ(status, YText(editor->FormatPoint(YPointD{X(1), Y(1)})));
    // "Free 1": the handle at the image of cx and c.
    const YPoint handle{int(std::trunc(graph.ToScreenX(0.375))), int(std::trunc(graph.ToScreenY(0.25)))};
    // The segment runs from (0, 0) to (0.5, 0.5). With cx = 0.5 the handle is at x = (0.5 * 0 +
    // 1.5 * 0.5) / 2 = 0.375, and with c = 0 it is halfway up, at y = 0.25.
    status = statusDuring(handle, handle);
    EXPECT_EQ(status, YText(Data().points[0]->GetCurvatureCaption()));
    const YPoint bar = S(256 + 8, 128);
    status = statusDuring(bar, bar);
    // The length is set from the mouse position, so grabbing the bar 8 pixels to the right already
    // makes it greater than 0.
    EXPECT_GT(Data().points[1]->SmoothX2, 0.0);
    EXPECT_EQ(status, YText(YFormatPercent(Data().points[1]->SmoothX2)));
}

// --- storage ---

std::unique_ptr<YXMLItem> PointElement(
    std::initializer_list<std::pair<const char*, const char*>> attrs)
{
    // Builds a stored point with just the given attributes, so that a test can leave some out or
    // give values that saving would not write.
    auto item = std::make_unique<YXMLItem>();
    item->name = "Point";
    for (const auto& [name, value] : attrs)
        item->SetAttribute(name, value);
    return item;
}

// GetCachedAttribute takes no name and returns what the preceding HasAttribute found, so the order
// of the two calls matters. A missing attribute gives "-", which keeps it apart from an empty one.
std::string Attr(YXMLItem& item, const char* name)
{
    return item.HasAttribute(name) ? YText(item.GetCachedAttribute()) : "-";
}

// Type is left out when it equals the default, and that default depends on c: 1 when c is 0 and 2
// otherwise. That is why type 1 with c = 0.5 has to be written as "Mode 2".
TEST(EnvelopeStorage, PointsWriteOnlyWhatDiffersFromTheDefaults)
{
    struct Case {
        int type;
        double c;
        uint8_t flags;
        double s1, s2;
        std::string typeText, s2Text;
    } cases[] = {
        {1, 0, 12, 0.25, 0.5, "-", "-"},      // sides locked: no SmoothX2
        {2, 0.5, 8, 0.25, 0.5, "-", "0.5"},   // c set: Type 2 is the default
        {1, 0.5, 8, 0, 0, "Mode 2", "-"},
        {7, 0, 8, 0, 0, "Stairs", "-"},
    };
    for (const Case& c : cases) {
        // x is 0 and is therefore not written; y = 0.75 is.
        YEnvelopePoint p(0, 0.75);
        p.Type = c.type;
        p.c = c.c;
        p.flags = c.flags;
        p.SmoothX1 = c.s1;
        p.SmoothX2 = c.s2;
        YXMLItem item;
        // The last argument picks the direction: true writes the point into the element, false
        // reads it back.
        YSerializeEnvelopePoint(p, item, true);
        EXPECT_EQ(Attr(item, "Type"), c.typeText) << c.type;
        EXPECT_EQ(Attr(item, "SmoothX2"), c.s2Text) << c.type;
        EXPECT_EQ(Attr(item, "x"), "-");
        EXPECT_EQ(Attr(item, "y"), "0.75");
        EXPECT_EQ(Attr(item, "Flags"), std::to_string(c.flags));
        YEnvelopePoint back(1, 1);
        YSerializeEnvelopePoint(back, item, false);
        EXPECT_EQ(back.Type, c.type);
        EXPECT_EQ(back.c, c.c);
        EXPECT_EQ(back.flags, c.flags);
        // Bit 4 locks the sides. In the first case the stored point had 0.5 on the right, but only
        // 0.25 is written and comes back for both sides.
        EXPECT_EQ(back.SmoothX2, (c.flags & 4) ? c.s1 : c.s2);
    }
}

TEST(EnvelopeStorage, LoadingReadsNamesLegacyFlagsAndKeepsNumbersInTheirLimits)
{
    struct Case {
        std::unique_ptr<YXMLItem> item;
        int type;
        int flags;
        double c, s1, s2;
    };
    // An unknown type name gives type 0. The older attribute "fixed" is combined with the default
    // flags: 12 + 3 = 15. Lengths are limited to 0..1 and c to -1 at the lower end, so 7 becomes 1
    // and -7 becomes -1. Text that gives no finite number, such as "nan" or "1e999", loads as 0
    // and not as the nearest limit. Without Flags the sides are locked, so the 0.9 on the right
    // gives way to 0.5.
    Case cases[] = {
        {PointElement({{"Type", "no such"}, {"Flags", "0"}}), 0, 0, 0, 0, 0},
        {PointElement({{"Type", "pulses"}, {"Flags", "256"}}), 8, 0, 0, 0, 0},
        {PointElement({{"fixed", "3"}}), 1, 15, 0, 0, 0},
        {PointElement({{"c", "-7"}, {"Flags", "0"}}), 2, 0, -1, 0, 0},
        {PointElement({{"SmoothX1", "7"}, {"SmoothX2", "nan"}, {"Flags", "0"}}), 1, 0, 0, 1, 0},
        {PointElement({{"SmoothX1", "1e999"}, {"SmoothX2", "-3"}, {"Flags", "0"}}), 1, 0, 0, 0, 0},
        {PointElement({{"SmoothX1", "0.5"}, {"SmoothX2", "0.9"}}), 1, 12, 0, 0.5, 0.5},
        {PointElement({{"y", "1e999"}, {"x", "nan"}, {"Flags", "0"}}), 1, 0, 0, 0, 0},
    };
    for (Case& c : cases) {
        YEnvelopePoint p(0.5, 0.5);
        YSerializeEnvelopePoint(p, *c.item, false);
        EXPECT_EQ(p.Type, c.type);
        EXPECT_EQ(p.flags, c.flags);
        EXPECT_EQ(p.c, c.c);
        EXPECT_EQ(p.SmoothX1, c.s1);
        EXPECT_EQ(p.SmoothX2, c.s2);
        // Only finiteness is asked of the position; its limits depend on the envelope's ranges,
        // which a lone point does not know.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

// The least an owner of presets must provide: the data, a lock and a notification, which is
// counted here.
class PresetOwner : public YEnvelopePresetBase {
public:
    YEnvelopeData* GetEnvelopeData() override { return &data; }
    YSynchronizer* GetLock() override { return &lock; }
    void OnPresetChanged() override { ++changed; }
    YEnvelopeData data;
    YLock lock;
    int changed = 0;
};

TEST(EnvelopeStorage, PresetsWriteTheRangesAndLoadingKeepsTheOwnersRanges)
{
    PresetOwner source;
    // These ranges differ from the target's 0..1, so that loading can show whose ranges win.
    source.data.maxx = 4;
    source.data.maxy = 2;
    source.data.DrawingMode = true;
    source.data.points.Add(new YEnvelopePoint(0.25, 0.5));
    source.data.points.Add(new YEnvelopePoint(0.75, 1.5));
    YXMLItem preset;
    ASSERT_TRUE(source.SavePreset(&preset, 0, nullptr, true));
    EXPECT_EQ(Attr(preset, "maxx"), "4");
    EXPECT_EQ(Attr(preset, "maxy"), "2");
    EXPECT_EQ(Attr(preset, "DrawingMode"), "1");
    // A switch that is off is left out, while the one that is on is written as 1.
    EXPECT_EQ(Attr(preset, "SnapToGridX"), "-");
    // One child element for each point.
    ASSERT_EQ(preset.GetChildCount(), 2);

    PresetOwner target;  // ranges 0..1
    ASSERT_TRUE(target.LoadPreset(&preset, nullptr));
    // One notification for the whole load, not one for each point.
    EXPECT_EQ(target.changed, 1);
    EXPECT_EQ(target.data.maxx, 1);
    EXPECT_TRUE(target.data.DrawingMode);
    ASSERT_EQ(target.data.points.GetCount(), 2);
    // Loading normalises into the owner's ranges.
    EXPECT_EQ(target.data.points[0]->x, 0.25);
    // The values are not rescaled from the old range: 0.5 stays 0.5 although the source went up to
    // 2. The second point's 1.5 is simply cut to the target's upper limit of 1.
    EXPECT_EQ(target.data.points[0]->y, 0.5);
    EXPECT_EQ(target.data.points[1]->y, 1);
}

TEST(EnvelopeStorage, PreviewCurveSpansTheDrawerAndSkipsAFlatRange)
{
    YEnvelopeData data;
    data.points.Add(new YEnvelopePoint(0, 0));
    data.points.Add(new YEnvelopePoint(1, 1));
    RecordingDrawer drawer;
    // A drawer of 12 by 12 with a margin of one pixel leaves columns and rows 1 to 10, so the
    // curve starts at x = 1 and y = 10, the bottom.
    drawer.width = 12;
    drawer.height = 12;
    YEnvelopePresetBase::DrawEnvelopeCurve(data, drawer, YColorOp::Copy);
    EXPECT_EQ(Count(drawer.calls, "MoveToD(1, 10"), 1);
    EXPECT_EQ(Count(drawer.calls, "LineToD"), 10);
    drawer.calls.clear();
    // Without any height a value has no position between bottom and top, so no line is drawn.
    data.maxy = data.miny;
    YEnvelopePresetBase::DrawEnvelopeCurve(data, drawer, YColorOp::Copy);
    EXPECT_EQ(Count(drawer.calls, "LineToD"), 0);
}

// --- degenerate geometry ---

TEST_F(EnvelopeGraphTest, DegenerateGeometryComputesNothing)
{
    // Three ways to lose the geometry: no width of the x range, no height of the y range, and a
    // graph area one pixel high, whose top and bottom coincide.
    const std::function<void()> setups[] = {
        [this] { Data().maxx = Data().minx = 0.5; },
        [this] { Data().maxy = Data().miny = 0.5; },
        [this] {
            HostGraph(513, 1);
            editor->AddGraph(&graph, false);
        },
    };
    for (const auto& setup : setups) {
        // Hosts the graph at full size again, since the last setup replaces the window content,
        // and the ranges are restored because the first two setups collapse them.
        Show();
        Data().minx = Data().miny = 0;
        Data().maxx = Data().maxy = 1;
        Add(0, 0);
        Add(256, 128);
        Add(512, 256);
        graph.OnViewChanged(editor);
        // Proves that the geometry was fine before the setup, so that the later failure is due to
        // the setup alone.
        ASSERT_TRUE(graph.valid);
        const double before = graph.scaleX;
        setup();
        graph.OnViewChanged(editor);
        EXPECT_FALSE(graph.valid);
        // A transform that cannot be computed leaves the previous scale in place and only clears
        // valid.
        EXPECT_EQ(graph.scaleX, before);
        std::vector<double> xs;
        for (YEnvelopePoint* p : Data().points)
            xs.push_back(p->x);
        const std::vector<std::string> calls = Sync();
        EXPECT_EQ(Count(calls, "FillCircle"), 0);
        const YPoint c = GraphCentre();
        // With a valid transform these gestures would select, drag, insert and draw points.
        // Without one a pixel has no matching value, so the points must keep their number and
        // positions.
        Click(c);
        DragPath(c, {{c.x + 5, c.y + 5}});
        DoubleClick(c);
        DragPath(c, {{c.x + 5, c.y}}, kCtrl);
        Cursor(c);
        ASSERT_EQ(Points(), int(xs.size()));
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_EQ(X(int(i)), xs[i]);
        Data().points.DeleteAll();
        graph.GetData()->minx = 0;
    }

    // A curvature drag on a "Free 1" segment without width leaves the curvature alone.
    Show();
    Data().points.DeleteAll();
    // Both points share x = 256 and are fixed there, so the segment between them is a vertical
    // line.
    Add(256, 0, 3, 12 | YEnvelopePoint::kFixedX);
    Add(256, 256, 3, 12 | YEnvelopePoint::kFixedX);
    Data().points[0]->cx = 0.25;
    Data().points[0]->c = 0.5;
    Sync();
    // The handle's height follows from c = 0.5: (0.5 * 0 + 1.5 * 1) / 2 = 0.75.
    const YPoint h{int(std::trunc(graph.ToScreenX(0.5))),
                   int(std::trunc(graph.ToScreenY(0.75)))};
    // Moves sideways as well as down: the sideways part would have to be divided by a width of 0,
    // so cx must stay as it was and c must remain finite.
    DragPath(h, {{h.x + 30, h.y + 30}});
    EXPECT_EQ(Data().points[0]->cx, 0.25);
    EXPECT_TRUE(std::isfinite(Data().points[0]->c));
}

} // namespace
