// The progress bar: its percentage, the narrow repaint strip, XML, help, and a worker thread
// setting values while the GUI thread paints.
#include "controls/YProgressBar.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

class YProgressBarTest : public testing::Test {
protected:
    // The default width of 101 gives columns 0 to 100, so a column number equals the percentage it
    // stands for.
    YProgressBar* AddBar(double minimum, double maximum, int width = 101)
    {
        auto* bar = new YProgressBar(window.get(), "bar", minimum, maximum);
        bar->SetPosition({10, 10});
        bar->SetSize(width, 20);
        return bar;
    }
    // Reads and clears the pending rectangle under one hold of the paint lock, so each call
    // reports only what was invalidated since the last.
    YRect TakePending(YControl* control)
    {
        std::lock_guard<std::mutex> lock(window->GetPaintLock());
        YRect rect = control->GetPendingPaintRect();
        control->SetPendingPaint(YRect{}, false);
        return rect;
    }

    YControlsGui g;
    // Declared after g because its initialiser uses g; it is therefore also destroyed before g.
    std::unique_ptr<YWindow> window = g.MakeWindow();
};

TEST_F(YProgressBarTest, PercentageShown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double minimum, maximum, value;
        double normalized;
        // Halves round up: 125 of 1000 is 12.5 and shows 13. A reversed range works as well: (25 -
        // 100) / (0 - 100) is 0.75. Equal ends give 1 whatever the value, and a NaN or infinite
        // input gives 0.
        int percent;
    } cases[] = {
        {0, 1000, 125, 0.125, 13},  {0, 1000, 995, 0.995, 100}, {0, 100, 150, 1.5, 150},
        {0, 0, 77, 1, 100},         {5, 5, -3, 1, 100},         {0, 100, 0, 0, 0},
        {0, 100, 49.4, 0.494, 49},  {100, 0, 25, 0.75, 75},     {0, 100, -50, -0.5, -50},
        {nan, 100, 50, 0, 0},       {0, inf, 50, 0, 0},         {0, 100, nan, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " " << c.maximum << " " << c.value);
        YProgressBar bar(window.get(), "", c.minimum, c.maximum);
        bar.SetValue(c.value);
        EXPECT_NEAR(bar.GetNormalizedValue(), c.normalized, 1e-12);
        EXPECT_EQ(YProgressBar::Percentage(bar.GetNormalizedValue()), c.percent);
    }
}

TEST_F(YProgressBarTest, SamePercentageInvalidatesOnlyTheStripBetweenTheEnds)
{
    YProgressBar* bar = AddBar(0, 1000);
    bar->SetValue(500);
    g.Show(window.get());
    // Drops the paint request left from showing the window, so the next check sees only what
    // SetValue invalidates.
    TakePending(bar);

    // 504 of 1000 is 50.4, still shown as 50%. The old end at 50 and the new one at 50.4 both fall
    // in column 50.
    bar->SetValue(504);
    EXPECT_EQ(TakePending(bar), (YRect{50, 0, 50, 19})) << "column 50 only";
    bar->SetValue(504);
    EXPECT_EQ(TakePending(bar), YRect{}) << "the same value repaints nothing";
    // 50.5 rounds up to 51, so the shown number changes and the strip alone is no longer enough.
    bar->SetValue(505);
    EXPECT_EQ(TakePending(bar), (YRect{0, 0, 100, 19})) << "51%: the whole bar";
    // The value stays 505, but over 2000 it is 25.25, so the percentage drops from 51 to 25.
    bar->SetRange(0, 2000, 505);
    EXPECT_EQ(TakePending(bar), (YRect{0, 0, 100, 19}));
}

TEST_F(YProgressBarTest, XmlKeepsTheRangeItDoesNotGiveAndHelpDescribesTheBar)
{
    YProgressBar* bar = AddBar(0, 100);
    YXMLItem description;
    description.SetAttribute("value", "250.5");
    bar->LoadFromXml(description);
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 100);
    EXPECT_EQ(bar->GetValue(), 250.5) << "not clamped";
    YXMLItem range;
    range.SetAttribute("mmin", "10");
    range.SetAttribute("mmax", "20");
    bar->LoadFromXml(range);
    EXPECT_EQ(bar->GetMinimum(), 10);
    EXPECT_EQ(bar->GetMaximum(), 20);

    // Starts at 0, so the equality below shows that horizontal stretching is the only flag the bar
    // sets.
    int bits = 0;
    bar->GetLayoutFlags(bits);
    EXPECT_EQ(bits, YControl::kStretchH);
    YXMLItem help;
    bar->WriteHelp(help);
    EXPECT_EQ(help.GetAttribute("controlname", ""), YString("Progress-bar"));
    EXPECT_TRUE(help.HasAttribute("control"));
    EXPECT_TRUE(bar->HasHelpContent());
    EXPECT_EQ(bar->GetControlType(), YControlType::ProgressBar);
    EXPECT_FALSE(bar->GetFlag(YControlFlag::TabStop));
}

TEST_F(YProgressBarTest, WorkerSetsValuesWhileTheGuiThreadPaints)
{
    YProgressBar* bar = AddBar(0, 10000, 200);
    g.Show(window.get());
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i <= 10000; i += 7)
            bar->SetValue(i);
        // Steps of 7 stop at 9996, so this adds the last 4 to reach exactly 10000. Reading and
        // then adding loses no update, since only this thread changes the value.
        bar->AddValue(10000 - bar->GetValue());
        done = true;
    });
    // Painting goes on until the worker has set its last value, so both threads use the bar at the
    // same time; joining first would remove that overlap.
    while (!done) {
        window->RepaintAll();
        g.Pump();
    }
    worker.join();
    // Handles what the last values left pending before the final state is checked.
    g.Pump();
    EXPECT_EQ(bar->GetValue(), 10000);
    EXPECT_EQ(YProgressBar::Percentage(bar->GetNormalizedValue()), 100);
}

}  // namespace
