// The envelope graph's context menu, opened by a right click on a hosted graph and scripted from
// the window-shown hook: which rows it offers, and what its buttons and boxes do to the points.
#include "controls/YCheckBox.h"
#include "controls/YSelector.h"
#include "core/YRandom.h"
#include "editors/YEnvelopeGraph.h"
#include "editors/YEnvelopeGraphMenu.h"
#include "editors/YStepSequencerEditor.h"
#include "tests/editors/YGraphEditorTestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

// The destructor drops the window first because it lives in the base's g, which outlasts this
// class's members: otherwise the editor would still be hosted while graph is already destroyed.
class EnvelopeMenuTest : public YGraphHostTest {
protected:
    ~EnvelopeMenuTest() override { g.window.reset(); }

    // Call this before S: S reads r, which stays an empty rectangle until the editor has laid out
    // its graph area.
    void Show()
    {
        HostGraph(513, 257);
        editor->AddGraph(&graph, true);
        r = editor->GetGraphRect();
        graph.OnViewChanged(editor);
    }
    YEnvelopeData& Data() { return *graph.GetData(); }
    // Takes pixels from the left edge and upwards from the bottom edge, while screen y grows
    // downwards.
    YPoint S(int px, int py) const { return {r.left + px, r.bottom - py}; }
    // The divisors are powers of two, so whole pixels turn into exact coordinates that can be
    // compared with EXPECT_EQ. The list takes over the point and deletes it in DeleteAll. Points
    // are appended as given, so callers add them in ascending x.
    YEnvelopePoint& Add(int px, int py, uint8_t flags = 12)
    {
        auto* p = new YEnvelopePoint(px / 512.0, py / 256.0);
        p->flags = flags;
        Data().points.Add(p);
        return *p;
    }
    // Paints for the side effect only: the evaluator behind the hit tests follows the points when
    // the graph is painted. A right click after a change to the points needs this first, or it is
    // judged by the old curve.
    void Sync()
    {
        RecordingDrawer drawer;
        drawer.clip = {0, 0, 2000, 2000};
        graph.Paint(editor, drawer);
    }
    // Right-clicks at, and runs script on each window shown by name; the script closes it.
    void RightClick(YPoint at, std::map<std::string, std::function<void(YControl*)>> scripts)
    {
        // The hook refers to the local scripts, so it must be taken out before this function
        // returns. Windows without a script are ignored.
        g.gui.backend->SetOnWindowShown([&](YControl* shown) {
            auto it = scripts.find(YText(shown->GetName()));
            if (it == scripts.end())
                return;
            // A freshly shown window rejects input for a while; one millisecond more than that
            // lets the script's first press count.
            YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
            it->second(shown);
        });
        // Puts a second between this press and the previous one, so that the two are not taken for
        // a double click.
        YFakeClock::Advance(1000);
        Press(at, true, YRawInput::Right);
        Press(at, false, YRawInput::Right);
        g.gui.backend->SetOnWindowShown(nullptr);
        g.Pump();
    }
    // Runs body inside the open menu, lets its events be delivered, then presses Ok.
    std::function<void(YControl*)> Then(std::function<void(YControl*)> body)
    {
        return [this, body](YControl* menu) {
            body(menu);
            g.Pump();
            g.gui.PressAfterInputBlock(menu, "okbutton");
        };
    }
    static YControl* Find(YControl* in, const char* name) { return YHeadlessFixture::Find(in, name); }
    // Gives null when the name is missing or belongs to another kind of control; callers use the
    // result unchecked, so ask only for boxes the menu must have.
    static YCheckBox* Box(YControl* in, const char* name)
    {
        return dynamic_cast<YCheckBox*>(Find(in, name));
    }
    // Clicks a control inside the open menu with real mouse input, after the input block.
    // Declaring this overload hides the base's Press for screen positions, hence the using
    // declaration that follows.
    void Press(YControl* menu, YControl* control)
    {
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        YHeadlessFixture::ClickMiddle(*g.gui.backend, g.gui.Native(menu), control);
        g.Pump();
    }
    using YGraphHostTest::Press;

    YEnvelopeGraph graph;
    YRect r{};
};

// What the menu should look like for one click: its caption, the controls that must and must not
// be found, and the state of the Insert button and the Locked box.
struct Offer {
    std::string caption;
    std::vector<std::string> present, absent;
    bool insertEnabled = true;
    bool lockedTicked = false;
};

// A click on a point lists that point alone; on empty ground the menu lists the selected points,
// or the whole envelope when nothing is selected.
TEST_F(EnvelopeMenuTest, RowsFollowThePointsTheClickChose)
{
    struct Case {
        const char* what;
        std::function<void()> setup;
        YPoint at;
        Offer offer;
    };
    // Must come before the table, whose click positions are worked out by S while the table is
    // being built.
    Show();
    // At x = 100 the curve runs far below y = 250, so that click meets neither a point nor a
    // segment. Distribute is offered for three listed points but not for one or two.
    const Case cases[] = {
        {"one point", [] {}, S(256, 128),
         {"Point properties", {"Randomize", "Clear", "Curvature", "Smoothing"},
          {"Insert", "Distribute"}}},
        {"empty ground", [] {}, S(100, 250),
         {"Properties of all points", {"Insert", "Distribute", "Randomize", "Value"}, {}}},
        {"at the maximum", [this] { graph.maximumPoints = 3; }, S(100, 250),
         {"Properties of all points", {"Insert"}, {}, false}},
        {"two selected", [this] {
             Data().points[0]->flags |= YEnvelopePoint::kSelected;
             Data().points[2]->flags |= YEnvelopePoint::kSelected;
         }, S(100, 250), {"Properties of 2 points", {"Insert", "Randomize"}, {"Distribute"}}},
        {"no points", [this] { Data().points.DeleteAll(); }, S(100, 250),
         {"Properties of all points", {"DrawingMode", "Locked", "Insert", "StepSequencer"},
          {"Randomize", "Clear", "Curvature", "Smoothing", "Distribute"}, true, true}},
    };
    for (const Case& c : cases) {
        Data().points.DeleteAll();
        // The largest int lifts the limit again after the case that set it to 3.
        graph.maximumPoints = 2147483647;
        Add(0, 0);
        Add(256, 128);
        Add(512, 0);
        // Runs after the three points exist, because it may flag or delete them, and before Sync,
        // so that the click sees the result.
        c.setup();
        Sync();
        // Without this flag a menu that never opened would pass, as the checks sit inside its
        // script.
        bool shown = false;
        RightClick(c.at, {{"EnvelopeMenu", Then([&](YControl* menu) {
                               shown = true;
                               EXPECT_EQ(YText(menu->GetCaption()), c.offer.caption) << c.what;
                               for (const std::string& name : c.offer.present)
                                   EXPECT_TRUE(Find(menu, name.c_str())) << c.what << " " << name;
                               for (const std::string& name : c.offer.absent)
                                   EXPECT_FALSE(Find(menu, name.c_str())) << c.what << " " << name;
                               // The row is missing in the one-point case, so its state is checked
                               // only where it exists.
                               if (YControl* insert = Find(menu, "Insert")) {
                                   EXPECT_EQ(insert->IsEnabled(), c.offer.insertEnabled) << c.what;
                               }
                               // The last case expects the box ticked although there is no point
                               // to be locked.
                               EXPECT_EQ(Box(menu, "Locked")->GetCheck() != 0, c.offer.lockedTicked)
                                   << c.what;
                           })}});
        EXPECT_TRUE(shown) << c.what;
    }
}

TEST_F(EnvelopeMenuTest, InsertAndClearPoints)
{
    Show();
    Add(0, 0, 12 | YEnvelopePoint::kFixedX);
    Add(128, 64, 12 | YEnvelopePoint::kLocked);
    Add(256, 128);
    Add(512, 0, 12 | YEnvelopePoint::kFixedY);
    Sync();
    // Insert closes the menu by itself, so this script does not go through Then and presses no Ok.
    // The same holds for Clear below.
    RightClick(S(384, 200), {{"EnvelopeMenu", [&](YControl* menu) {
                                  g.gui.PressButton(menu, "Insert");
                              }}});
    // The click at x = 384 falls between the points at 256 and 512, so the new point takes index
    // 3.
    ASSERT_EQ(Data().points.GetCount(), 5);
    EXPECT_EQ(Data().points[3]->x, 384 / 512.0);
    EXPECT_EQ(Data().points[3]->y, 200 / 256.0);

    // Clear spares the fixed points, locked ones go too; at the minimum it is disabled.
    graph.minimumPoints = 5;
    // Clicks at height 250, not 200: the inserted point now sits at 200 and would be chosen alone.
    // Five points at a minimum of five leave nothing to clear.
    RightClick(S(384, 250), {{"EnvelopeMenu", Then([&](YControl* menu) {
                                  EXPECT_FALSE(Find(menu, "Clear")->IsEnabled());
                              })}});
    graph.minimumPoints = 0;
    RightClick(S(384, 250), {{"EnvelopeMenu", [&](YControl* menu) {
                                  g.gui.PressButton(menu, "Clear");
                              }}});
    // Of five points the locked one, the free one and the inserted one go; the two with a fixed
    // axis stay.
    ASSERT_EQ(Data().points.GetCount(), 2);
    EXPECT_TRUE(Data().points[0]->flags & YEnvelopePoint::kFixedX);
    EXPECT_TRUE(Data().points[1]->flags & YEnvelopePoint::kFixedY);
}

// Unlike Insert and Clear, these two buttons leave the menu open, so Then closes it with Ok.
TEST_F(EnvelopeMenuTest, DistributeAndRandomizeMoveTheListedPoints)
{
    Show();
    Add(0, 0);
    Add(32, 10);
    Add(48, 20);
    Add(64, 30);
    Add(512, 40);
    Sync();
    // The points start at pixels 0, 32, 48, 64 and 512. The outer two stay and the others spread
    // evenly between them, to 128, 256 and 384, which is i * 0.25.
    RightClick(S(300, 250), {{"EnvelopeMenu", Then([&](YControl* menu) {
                                  Press(menu, Find(menu, "Distribute"));
                              })}});
    ASSERT_EQ(Data().points.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(Data().points[i]->x, i * 0.25) << i;

    std::vector<double> before;
    for (YEnvelopePoint* p : Data().points)
        before.push_back(p->y);
    // Replays the generator in advance: one draw for each point, in list order. The masked value
    // runs from 0 to 32767, so the offset goes from just above -0.1 (0 - 16383) to exactly 0.1
    // (32767 - 16383 = 16384).
    YRandomSeed(77);
    std::vector<double> expected;
    for (double y : before)
        expected.push_back(y + 0.1 * ((YRandomNext() & 0x7FFF) - 16383) / 16384.0);
    // The same seed again, directly before the click. A random draw added between here and the
    // button's own would shift the sequence and break the comparison.
    YRandomSeed(77);
    RightClick(S(300, 250), {{"EnvelopeMenu", Then([&](YControl* menu) {
                                  Press(menu, Find(menu, "Randomize"));
                              })}});
    for (size_t i = 0; i < before.size(); ++i) {
        const double y = Data().points[int(i)]->y;
        EXPECT_LE(std::abs(y - before[i]), 0.1);
        // The first point starts at y = 0, so a negative offset is cut off at the range and the
        // prediction must be clamped too.
        EXPECT_NEAR(y, std::clamp(expected[i], 0.0, 1.0), 1e-12) << i;
    }
    for (int i = 1; i < Data().points.GetCount(); ++i)
        EXPECT_LT(Data().points[i - 1]->x, Data().points[i]->x);
}

// Which of the graph's two change events was heard, and from whom.
class ChangeLog : public YEventTarget {
public:
    // Both events go into one list, so their order of arrival can be checked along with their
    // senders.
    explicit ChangeLog(YEnvelopeGraph& graph)
    {
        graph.GetFirstChangeEvent().Connect(this, &OnFirst);
        graph.GetSecondChangeEvent().Connect(this, &OnSecond);
    }
    std::vector<std::pair<int, YObject*>> heard;

private:
    // The cast holds because the constructor connects these handlers with a ChangeLog as the
    // target.
    static void OnFirst(YEventTarget* target, const YOnNotifyParams* params)
    {
        static_cast<ChangeLog*>(target)->heard.emplace_back(1, params->sender);
    }
    static void OnSecond(YEventTarget* target, const YOnNotifyParams* params)
    {
        static_cast<ChangeLog*>(target)->heard.emplace_back(2, params->sender);
    }
};

TEST_F(EnvelopeMenuTest, MenuChangesComeFromTheGraphThenFromTheMenu)
{
    Show();
    Add(0, 0);
    Add(64, 30);
    Add(512, 40);
    Sync();
    ChangeLog log(graph);
    using Heard = std::vector<std::pair<int, YObject*>>;
    // Converted to YObject* up front, so that it compares equal to the sender pointers in the log.
    YObject* const fromGraph = &graph;
    Heard inMenu;
    YObject* fromMenu = nullptr;
    RightClick(S(300, 250), {{"EnvelopeMenu", Then([&](YControl* menu) {
                                  auto* envelopeMenu = dynamic_cast<YEnvelopeGraphMenu*>(menu);
                                  // A failed assertion leaves only this lambda; Then still presses
                                  // Ok, and the null fromMenu stops the test further down.
                                  ASSERT_NE(envelopeMenu, nullptr);
                                  fromMenu = envelopeMenu;
                                  // Delivers what opening the menu may have raised before the log
                                  // is cleared, so that only the events of Distribute remain.
                                  g.Pump();
                                  log.heard.clear();
                                  Press(menu, Find(menu, "Distribute"));
                                  g.Pump();
                                  // Copied while the menu is open, so that events from closing it
                                  // cannot get in.
                                  inMenu = log.heard;
                              })}});
    ASSERT_NE(fromMenu, nullptr);
    EXPECT_EQ(inMenu, (Heard{{1, fromGraph}, {2, fromMenu}}));

    // The graph's own changes name the graph on both.
    log.heard.clear();
    graph.OnPresetChanged();
    g.Pump();
    EXPECT_EQ(log.heard, (Heard{{1, fromGraph}, {2, fromGraph}}));
}

TEST_F(EnvelopeMenuTest, TypeCurvatureAndSmoothingControlsChangeEveryListedPoint)
{
    Show();
    for (int i = 0; i < 3; ++i) {
        YEnvelopePoint& p = Add(i * 200, 50);
        p.Type = 0;
        p.c = 0.5;
        p.cx = 0.25;
        p.SmoothX1 = p.SmoothX2 = 0.5;
        // The flags start without the bits behind the boxes, so a single Toggle turns each box on.
        // The third point is left unselected as the control sample.
        p.flags = uint8_t(i == 2 ? 0 : YEnvelopePoint::kSelected);
    }
    Sync();
    RightClick(S(300, 250), {{"EnvelopeMenu", Then([&](YControl* menu) {
                                  EXPECT_EQ(YText(menu->GetCaption()), "Properties of 2 points");
                                  dynamic_cast<YSelector*>(Find(menu, "Value"))->SetSelected(7, true);
                                  Box(menu, "LockSides")->Toggle();
                                  Box(menu, "Proportional")->Toggle();
                                  Box(menu, "FasterSmoothness")->Toggle();
                                  Box(menu, "Locked")->Toggle();
                                  // The name Clear is used in both groups, so the search starts
                                  // from the group and not from the menu.
                                  Press(menu, Find(Find(menu, "Curvature"), "Clear"));
                                  Press(menu, Find(Find(menu, "Smoothing"), "Clear"));
                              })}});
    for (int i = 0; i < 2; ++i) {
        const YEnvelopePoint& p = *Data().points[i];
        EXPECT_EQ(p.Type, 7) << i;
        EXPECT_EQ(p.c, 0.0);
        EXPECT_EQ(p.cx, 0.0);
        EXPECT_EQ(p.SmoothX1, 0.0);
        EXPECT_EQ(p.SmoothX2, 0.0);
        EXPECT_EQ(p.SmoothingType, 1);
        EXPECT_EQ(p.flags & (YEnvelopePoint::kSidesLocked | YEnvelopePoint::kProportional |
                             YEnvelopePoint::kLocked),
                  YEnvelopePoint::kSidesLocked | YEnvelopePoint::kProportional |
                      YEnvelopePoint::kLocked);
    }
    const YEnvelopePoint& untouched = *Data().points[2];
    EXPECT_EQ(untouched.Type, 0);
    EXPECT_EQ(untouched.c, 0.5);
    EXPECT_EQ(untouched.flags, 0);

    // The drawing-mode box switches the envelope's mode.
    RightClick(S(300, 250), {{"EnvelopeMenu", Then([&](YControl* menu) {
                                  Box(menu, "DrawingMode")->Toggle();
                              })}});
    EXPECT_TRUE(Data().DrawingMode);
}

// A step count that cannot be used (-1, 0 or 40) becomes 8, while 4 is kept. Only -1 also resets
// the values to the baseline; 0 and 40 keep the stored 0.25.
TEST_F(EnvelopeMenuTest, StepSequencerStartsAtTheBaselineAndOkMakesStairs)
{
    struct Case {
        int32_t count;
        int expectedCount;
    } cases[] = {{-1, 8}, {0, 8}, {40, 8}, {4, 4}};
    Show();
    // Lowers the range so that the baseline of -0.5 lies inside it.
    Data().miny = -1;
    graph.fillBaseline = -0.5;
    for (const Case& c : cases) {
        Data().points.DeleteAll();
        Add(0, 0, 12 | YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY);
        // Locked and fixed points are put in on purpose: the stairs replace them as well, as the
        // exact count below shows.
        Add(256, 128, 12 | YEnvelopePoint::kLocked);
        graph.stepCount = c.count;
        if (c.count >= 0)
            graph.stepValues.fill(0.25f);
        Sync();
        int seenCount = 0;
        float seenValue = 0, seenBase = 0, seenMin = 0;
        // One hook serves both windows: the menu's script opens the sequencer, which is then found
        // under its own name. The readings are taken before Ok and compared afterwards.
        RightClick(S(300, 250),
                   {{"EnvelopeMenu",
                     [&](YControl* menu) { g.gui.PressButton(menu, "StepSequencer"); }},
                    {"EnvelopeStepSequencerEditor", [&](YControl* shown) {
                         auto* sequencer = static_cast<YStepSequencerEditor*>(shown);
                         seenCount = graph.stepCount;
                         seenValue = graph.stepValues[0];
                         seenBase = float(sequencer->GetBars().base);
                         seenMin = float(sequencer->GetBars().minimum);
                         g.gui.PressButton(shown, "okbutton");
                     }}});
        EXPECT_EQ(seenCount, c.expectedCount) << c.count;
        EXPECT_EQ(seenValue, c.count < 0 ? -0.5f : 0.25f) << c.count;
        EXPECT_EQ(seenBase, -0.5f);
        EXPECT_EQ(seenMin, -1.0f);
        ASSERT_EQ(Data().points.GetCount(), c.expectedCount) << c.count;
        for (int i = 0; i < c.expectedCount; ++i) {
            const YEnvelopePoint& p = *Data().points[i];
            // Steps start at i / count, so four of them lie at 0, 0.25, 0.5 and 0.75, with no
            // point at x = 1.
            EXPECT_DOUBLE_EQ(p.x, double(i) / c.expectedCount);
            EXPECT_EQ(p.y, double(graph.stepValues[size_t(i)]));
            EXPECT_EQ(p.Type, 7);
            EXPECT_EQ(p.flags, 12);
        }
    }
}

TEST(EnvelopeMenuIcons, NineTypePicturesAreDrawnAndSavedForPeopleToSee)
{
    std::array<std::unique_ptr<YBitmap>, 9> icons;
    YEnvelopeGraphMenu::DrawTypeIcons(icons, YColor{40, 40, 200, 255});
    const int size = YEnvelopeGraphMenu::kIconSize;
    YBitmap sheet(size * 9, size, false);
    // The icons are transparent around the line, so the sheet needs a ground of its own.
    sheet.Fill(YColor{255, 255, 255, 255});
    for (int t = 0; t < 9; ++t) {
        ASSERT_TRUE(icons[size_t(t)]);
        int drawn = 0;
        const YColor* src = icons[size_t(t)]->GetPixels();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const YColor c = src[y * size + x];
                drawn += c.A != 0;
                // A sheet row is nine icons wide: y * size * 9 finds the row and t * size the
                // icon's left edge within it.
                if (c.A != 0)
                    sheet.GetPixels()[y * size * 9 + t * size + x] = c;
            }
        EXPECT_GT(drawn, 58) << t;  // at least a line across
        // Every curve starts in the bottom left corner and climbs into the top quarter.
        auto any = [&](int x0, int x1, int y0, int y1) {
            // Bounds are inclusive and y counts down from the top. The windows passed in below are
            // written for an icon of 64 pixels, so a change of kIconSize means changing them too.
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (src[y * size + x].A != 0)
                        return true;
            return false;
        };
        EXPECT_TRUE(any(2, 5, 58, 62)) << t;
        EXPECT_TRUE(any(32, 63, 0, 15)) << t;
    }
    const std::filesystem::path folder = YTestOutputFolder();
    sheet.SavePNGFile(YFromSystemText((folder / "envelope-type-icons.png").string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "envelope-type-icons.png"));
}

} // namespace
