// Zoomers: the zoom steps, the view's clamps and buttons, the view on the integer bar and back,
// bound variables, notification, saved state and the description element.
#include "controls/YButton.h"
#include "controls/YScrollBar.h"
#include "controls/YZoomer.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestNotices.h"
#include "ui/YXmlLoader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture that gives each test a 300 by 200 window and one notification counter. Zoomers from
// AddZoomer report to that counter, so Notified gives the sum over the zoomers a test has made.
class YZoomerTest : public testing::Test {
protected:
    YZoomer* AddZoomer(double minimum, double maximum, double minimalView = 0.1, int buttons = 7)
    {
        auto* zoomer = new YZoomer(window.get(), "zoomer", 1, minimum, maximum, minimalView,
                                   buttons);
        zoomer->SetPosition(YPoint{10, 10});
        zoomer->SetSize(200, 20);
        zoomer->GetNotifyEvent().Connect(&notices, &YTestNotices::On);
        return zoomer;
    }
    int Notified()
    {
        // Events still in the queue run first, so that their notices are counted. The counter then
        // goes back to zero, and the next call reports what came after this one.
        g.gui.windows->ExecutePendingEvents();
        int count = notices.count;
        notices.count = 0;
        return count;
    }
    void ExpectView(YZoomer* zoomer, double position, double size)
    {
        // The comparison allows four units in the last place, since a position such as 0.3 - 0.25
        // * 0.2 need not come out exact.
        EXPECT_DOUBLE_EQ(zoomer->GetViewPosition(), position);
        EXPECT_DOUBLE_EQ(zoomer->GetViewSize(), size);
    }

    // The window is made from g, so g must be declared first: members are built in this order and
    // destroyed in reverse, and the window goes while g still exists.
    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow(300, 200);
    YTestNotices notices;
};

TEST_F(YZoomerTest, ZoomingInAndOutAroundTheCentre)
{
    YZoomer* zoomer = AddZoomer(0, 1);
    ExpectView(zoomer, 0, 1);
    // Each step starts from the view the one before left, so their order matters. A step halves or
    // doubles the size around the centre: from 0 to 1 the centre is 0.5, so the first gives
    // position 0.5 - 0.25 = 0.25 with size 0.5.
    struct Step {
        void (YZoomer::*operation)(bool);
        double position, size;
    } steps[] = {
        {&YZoomer::ZoomIn, 0.25, 0.5},
        {&YZoomer::ZoomIn, 0.375, 0.25},
        {&YZoomer::ZoomOut, 0.25, 0.5},
        {&YZoomer::ZoomOut, 0, 1},
        {&YZoomer::ZoomOut, 0, 1},  // held to the range
    };
    for (const Step& step : steps) {
        (zoomer->*step.operation)(false);
        ExpectView(zoomer, step.position, step.size);
    }
    // The steps above were passed false, so they must not notify although the view changed.
    EXPECT_EQ(Notified(), 0);

    zoomer->ZoomIn(false);
    zoomer->ZoomAll(true);
    ExpectView(zoomer, 0, 1);
    EXPECT_EQ(Notified(), 1);
    EXPECT_FALSE(zoomer->GetZoomOutButton()->GetFlag(YControlFlag::Enabled));
    EXPECT_FALSE(zoomer->GetDefaultButton()->GetFlag(YControlFlag::Enabled));
    EXPECT_TRUE(zoomer->GetZoomInButton()->GetFlag(YControlFlag::Enabled));
    YScrollBar* bar = zoomer->GetScrollBar();
    EXPECT_EQ(bar->GetMaximum(), YZoomer::kBarMaximum);
    EXPECT_EQ(bar->GetPageSize(), YZoomer::kBarMaximum) << "the thumb fills the bar";
    EXPECT_EQ(bar->GetScrollPosition(), 0);

    zoomer->SetZoom(0.5, false);
    ExpectView(zoomer, 0.25, 0.5);
    EXPECT_TRUE(zoomer->GetZoomOutButton()->GetFlag(YControlFlag::Enabled));
    // The bar's increase is 15 percent of the view in bar units. The range is 1 here, so the view
    // size of 0.5 is also its share of the bar.
    EXPECT_EQ(bar->GetIncrease(), int32_t(0.15 * 0.5 * YZoomer::kBarMaximum));
}

TEST_F(YZoomerTest, ZoomingStopsAtTheMinimalViewSize)
{
    YZoomer* zoomer = AddZoomer(0, 1, 0.1);
    // Three halvings go from 1 to 0.125, still above the minimum of 0.1, so the button stays on.
    // The fourth would give 0.0625 and is held at 0.1, which turns the button off.
    for (int i = 0; i < 3; ++i)
        zoomer->ZoomIn(false);
    EXPECT_DOUBLE_EQ(zoomer->GetViewSize(), 0.125);
    EXPECT_TRUE(zoomer->GetZoomInButton()->GetFlag(YControlFlag::Enabled));
    zoomer->ZoomIn(false);
    EXPECT_DOUBLE_EQ(zoomer->GetViewSize(), 0.1);
    EXPECT_FALSE(zoomer->GetZoomInButton()->GetFlag(YControlFlag::Enabled));

    // A minimal view larger than the range wins; the position stays at the start.
    zoomer->SetMinimalViewSize(3);
    zoomer->UpdateView(false);
    ExpectView(zoomer, 0, 3);
}

TEST_F(YZoomerTest, ZoomingAtAPointKeepsItsPlace)
{
    YZoomer* zoomer = AddZoomer(0, 1, 0.01);
    // The point 0.3 lies a quarter of the way into a view from 0.2 of size 0.4. At half the size
    // it must still be a quarter in, so the view starts at 0.3 - 0.25 * 0.2 = 0.25. No clamp
    // interferes with a minimum of 0.01.
    zoomer->SetRange(0, 1, 0.2, 0.4, false);
    const double x = 0.3;
    auto place = [&] { return (x - zoomer->GetViewPosition()) / zoomer->GetViewSize(); };
    const double before = place();
    zoomer->ZoomInAt(x, false);
    ExpectView(zoomer, 0.25, 0.2);
    EXPECT_DOUBLE_EQ(place(), before);
    zoomer->ZoomOutAt(x, false);
    ExpectView(zoomer, 0.2, 0.4);
    EXPECT_DOUBLE_EQ(place(), before);
}

TEST_F(YZoomerTest, TheViewOnTheBarAndBack)
{
    YZoomer* zoomer = AddZoomer(10, 20);
    double start = -1, end = -1;
    zoomer->BindView(&start, &end);
    auto* linked = new YControl(window.get(), "graph");
    linked->SetSize(50, 50);
    zoomer->SetRepaintControl(linked);
    g.Show(window.get());
    g.Pump();
    // Drops any notices from the set-up and showing, so that later counts start from zero.
    Notified();

    zoomer->SetRange(10, 20, 15, 1, false);
    YScrollBar* bar = zoomer->GetScrollBar();
    // 15 is halfway from 10 to 20, so the bar stands at half of kBarMaximum, as a whole number.
    // The bound variables follow even with notification off, and end is position plus size.
    EXPECT_EQ(bar->GetScrollPosition(), 536870911);
    EXPECT_EQ(start, 15);
    EXPECT_EQ(end, 16);
    EXPECT_EQ(Notified(), 0);

    // The user moves the bar: the zoomer maps the position back and notifies.
    {
        // Clears a repaint left from showing the window, so that the dirty check below tells of
        // the bar's moves.
        std::lock_guard<std::mutex> lock(window->GetPaintLock());
        linked->SetPendingPaint(YRect{}, false);
    }
    // The bar already stands at 536870911, so it goes to 0 first to make the second call a real
    // move. Both moves notify, hence the count of 2.
    bar->SetPosition(0, true);
    bar->SetPosition(536870911, true);
    g.gui.windows->ExecutePendingEvents();
    // The bar holds whole units, so the position may be off by one of them, which is 10 /
    // kBarMaximum in the range's values. The size does not suffer from this: end is still one past
    // start.
    EXPECT_NEAR(zoomer->GetViewPosition(), 15, 10.0 / YZoomer::kBarMaximum);
    EXPECT_NEAR(start, 15, 10.0 / YZoomer::kBarMaximum);
    EXPECT_DOUBLE_EQ(end, start + 1);
    EXPECT_EQ(notices.count, 2);
    notices.count = 0;
    {
        std::lock_guard<std::mutex> lock(window->GetPaintLock());
        EXPECT_TRUE(linked->IsDirty()) << "the linked control repaints";
    }

    // A click on a button always notifies.
    // The window here skips the minimal-size pass that gives the buttons their size.
    zoomer->ComputeMinimalSize();
    zoomer->UpdateLayout();
    g.Pump();
    // Checks that the button is what lies under the click point; otherwise a layout fault would
    // look like a zoomer that ignores clicks.
    ASSERT_EQ(window->DeepestChildAt(g.Centre(zoomer->GetZoomInButton()).x,
                                     g.Centre(zoomer->GetZoomInButton()).y),
              zoomer->GetZoomInButton());
    g.Click(window.get(), g.Centre(zoomer->GetZoomInButton()));
    EXPECT_DOUBLE_EQ(zoomer->GetViewSize(), 0.5);
    EXPECT_EQ(Notified(), 1);
}

TEST_F(YZoomerTest, EmptyRangeDoesNotDivideByZero)
{
    // Range and minimal view are both zero, so the view's share of the range would be 0 / 0. There
    // is nothing to zoom in either direction, and both buttons are off.
    YZoomer* zoomer = AddZoomer(5, 5, 0);
    ExpectView(zoomer, 5, 0);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPageSize(), 1) << "at least one bar unit";
    EXPECT_FALSE(zoomer->GetZoomInButton()->GetFlag(YControlFlag::Enabled));
    EXPECT_FALSE(zoomer->GetZoomOutButton()->GetFlag(YControlFlag::Enabled));
}

TEST_F(YZoomerTest, StateRoundTripIgnoresWhatIsNoNumber)
{
    YZoomer* saved = AddZoomer(-2, 6);
    saved->SetRange(-2, 6, 1.5, 2.25, false);
    YXMLItem state;
    EXPECT_TRUE(saved->SaveState(state));
    EXPECT_EQ(state.GetAttribute("pos", ""), YString("1.5"));
    EXPECT_EQ(state.GetAttribute("pagesize", ""), YString("2.25"));

    YZoomer* loaded = AddZoomer(0, 1);
    loaded->LoadState(state);
    EXPECT_DOUBLE_EQ(loaded->GetMinimum(), -2);
    EXPECT_DOUBLE_EQ(loaded->GetMaximum(), 6);
    ExpectView(loaded, 1.5, 2.25);
    EXPECT_EQ(Notified(), 0);

    // Each case sets a single key, so it also shows that missing keys leave their values alone.
    // 1e999 is too large for a double and is ignored like text that is no number.
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"pos", "nan"}, {"pagesize", "inf"}, {"mmax", "-inf"}, {"mmin", "NaN"},
        {"pos", "1e999"}, {"pagesize", ""}, {"mmin", "x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "=" << c.text);
        YXMLItem bad;
        bad.SetAttribute(c.key, c.text);
        loaded->LoadState(bad);
        EXPECT_DOUBLE_EQ(loaded->GetMinimum(), -2);
        EXPECT_DOUBLE_EQ(loaded->GetMaximum(), 6);
        ExpectView(loaded, 1.5, 2.25);
    }

    // A loaded view outside the range comes back through the clamps.
    YXMLItem outside;
    // Without mmin and mmax the range stays -2 to 6. The size 0.01 rises to the minimum of 0.1,
    // and the position 50 falls to 6 - 0.1 = 5.9, a limit that depends on the size already raised.
    outside.SetAttribute("pos", "50");
    outside.SetAttribute("pagesize", "0.01");
    loaded->LoadState(outside);
    ExpectView(loaded, 5.9, 0.1);
}

TEST_F(YZoomerTest, DescriptionElementMakesBarAndButtons)
{
    YXMLItem root;
    YXMLItem* element = root.AddSubItem("zoomer");
    element->SetAttribute("name", "view");
    element->SetAttribute("vertical", "0");
    element->SetAttribute("mmin", "0");
    element->SetAttribute("mmax", "100");
    element->SetAttribute("pagesize", "20");
    element->SetAttribute("position", "30");
    // This is no number, so the minimal view stays at 0.1.
    element->SetAttribute("minpagesize", "nan");
    YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);
    ASSERT_EQ(window->GetChildren().GetCount(), 1);
    auto* zoomer = dynamic_cast<YZoomer*>(window->GetChildren()[0]);
    ASSERT_NE(zoomer, nullptr);
    ExpectView(zoomer, 30, 20);
    EXPECT_DOUBLE_EQ(zoomer->GetMinimalViewSize(), 0.1);
    ASSERT_NE(zoomer->GetScrollBar(), nullptr);
    EXPECT_TRUE(zoomer->GetScrollBar()->IsHorizontal());
    EXPECT_EQ(zoomer->GetOverlayControl(), zoomer->GetScrollBar());
    ASSERT_NE(zoomer->GetZoomInButton(), nullptr);
    ASSERT_NE(zoomer->GetZoomOutButton(), nullptr);
    ASSERT_NE(zoomer->GetDefaultButton(), nullptr);
    EXPECT_EQ(zoomer->GetControlType(), YControlType::Empty);
    EXPECT_EQ(zoomer->GetZoomInButton()->GetControlType(), YControlType::NoBackground);
    // The bar and the three buttons make up the four children.
    EXPECT_EQ(zoomer->GetChildren().GetCount(), 4);

    YXMLItem help;
    zoomer->WriteHelp(help);
    EXPECT_EQ(help.GetAttribute("controlname", ""), YString("Zoomer"));
    EXPECT_EQ(help.GetChildCount(), 3);
}

// The buttons' sides follow the first orientation, so a second load keeps it while the values
// still change.
TEST_F(YZoomerTest, ASecondLoadKeepsTheFirstOrientation)
{
    YXMLItem root;
    YXMLItem* element = root.AddSubItem("zoomer");
    element->SetAttribute("name", "view");
    element->SetAttribute("vertical", "0");
    element->SetAttribute("mmin", "0");
    element->SetAttribute("mmax", "100");
    element->SetAttribute("pagesize", "20");
    element->SetAttribute("position", "30");
    YControl::YXmlLoader::Get().CreateChildren(window.get(), root, false);
    ASSERT_EQ(window->GetChildren().GetCount(), 1);
    auto* zoomer = dynamic_cast<YZoomer*>(window->GetChildren()[0]);
    ASSERT_NE(zoomer, nullptr);

    // The changed element is loaded into the existing zoomer. Four children afterwards show that
    // the second load adds no further bar or buttons.
    element->SetAttribute("vertical", "1");
    element->SetAttribute("position", "40");
    zoomer->LoadFromXml(*element);
    EXPECT_TRUE(zoomer->GetScrollBar()->IsHorizontal());
    EXPECT_EQ(zoomer->GetChildren().GetCount(), 4);
    ExpectView(zoomer, 40, 20);
}

} // namespace
