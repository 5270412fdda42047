/*
 * Drives the progress window through its public calls and reads the result back from its bars,
 * texts, frame count and exceptions. Two separate clocks are faked: the wall clock feeds the
 * elapsed and estimated times, while the program clock governs the refresh limit and the
 * statistics timer. A test usually makes a window, moves one of the clocks, makes a progress call
 * and compares the controls. Whether a call pumped is seen from tasks posted beforehand, which run
 * only when something pumps. The fixture sets the wall clock before any window is made, since
 * elapsed time counts from the window's start.
 */
#include "lists/dialogs/YProgressWindow.h"

#include "controls/YProgressBar.h"
#include "controls/YStatic.h"
#include "graphics/YFont.h"
#include "platform/YPlatformTime.h"
#include "tests/lists/YDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// The wall clock, fixed by the tests: seconds after 2026-03-01 00:00:00.
struct FakeWallClock {
    // Static because Now is handed over as a plain function and has no object to read from. The
    // value therefore outlives a test, and the fixture sets it back to 0 each time.
    static inline int64_t seconds = 0;
    static YPlatformCalendarTime Now(bool)
    {
        YPlatformCalendarTime t;
        t.year = 2026;
        t.month = 3;
        // The month is fixed, so the date holds for seconds below 31 days. For example 90000 gives
        // day 2, 01:00:00: one whole day of 86400 and 3600 left over.
        t.day = 1 + int(seconds / 86400);
        t.hour = int(seconds / 3600 % 24);
        t.minute = int(seconds / 60 % 60);
        t.second = int(seconds % 60);
        return t;
    }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class YProgressWindowTest : public ::testing::Test {
public:
    YProgressWindowTest()
    {
        FakeWallClock::seconds = 0;
        YPlatformSetNow(&FakeWallClock::Now);
    }
    // The clock hook is global to the program, so it must not stay installed for tests that run
    // after this fixture.
    ~YProgressWindowTest() override { YPlatformSetNow(nullptr); }

    std::unique_ptr<YProgressWindow> Make(int levels = 1, double minimum = 0.0,
                                          double maximum = 1.0, bool cancel = false,
                                          const YString& caption = YString())
    {
        return std::make_unique<YProgressWindow>(YContentDataRef("Working", 24), nullptr, minimum,
                                                 maximum, minimum, cancel, levels, caption);
    }
    // Showing counts as a refresh, so a progress call made right afterwards falls within the
    // refresh limit unless PastTheLimit comes first.
    std::unique_ptr<YProgressWindow> MakeShown(int levels = 1, double minimum = 0.0,
                                               double maximum = 1.0, bool cancel = false)
    {
        auto window = Make(levels, minimum, maximum, cancel);
        window->ShowAndUpdate();
        g.Pump();
        return window;
    }
    // Moves the program clock past the refresh limit, so the next progress call refreshes.
    static void PastTheLimit() { YFakeClock::Advance(YProgressWindow::kRefreshMilliseconds); }
    std::string Statistics(YProgressWindow& window)
    {
        return YDialogsGui::TextOf(window.GetStatisticsControl());
    }

    // The tests keep their windows in local variables, which are gone before this member is
    // destroyed.
    YDialogsGui g;
};

// Turns the outcome of a call into text, so that throwing and not throwing can be compared by the
// same check. Only YException is caught; another exception type escapes and fails the test.
std::string CancelledMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const YException& e) {
        return YToSystemText(e.message);
    }
    return "no exception";
}

} // namespace

TEST_F(YProgressWindowTest, LevelCountsAreClampedAndOnlyShownLevelsAreVisible)
{
    struct Case {
        int asked;
        int shown;
    };
    // Asked counts below 1 become 1 and those above 4 become 4, so -5 shows one level and 7 shows
    // four.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{7, 4}}) {
        SCOPED_TRACE(c.asked);
        auto window = Make(c.asked);
        EXPECT_EQ(window->GetLevelCount(), c.shown);
        // The loop runs over the hidden levels too: their bars and info lines exist from the
        // start, and the count only switches their Visible flag.
        for (int level = 0; level < YProgressWindow::kMaxLevels; ++level) {
            EXPECT_EQ(window->GetBar(level)->GetFlag(YControlFlag::Visible), level < c.shown);
            EXPECT_EQ(window->GetInfoControl(level)->GetFlag(YControlFlag::Visible),
                      level < c.shown);
        }
        // The setter has to clamp in the same way as the constructor did.
        window->SetLevelCount(c.asked);
        EXPECT_EQ(window->GetLevelCount(), c.shown);
    }
    auto window = Make(1);
    // Valid levels are 0 to 3, so 4 is the first one past the end; a bad level gives null on
    // either side.
    EXPECT_EQ(window->GetBar(4), nullptr);
    EXPECT_EQ(window->GetBar(-1), nullptr);
    EXPECT_EQ(YDialogsGui::TextOf(window->GetInfoControl(0)), "Working");
    EXPECT_EQ(YDialogsGui::TextOf(window->GetInfoControl(1)), "");
}

TEST_F(YProgressWindowTest, PositionsAreClampedAndNonsenseIsIgnored)
{
    auto window = MakeShown(2, 0.0, 10.0);
    struct Case {
        const char* what;
        std::function<void(YProgressWindow&)> call;
        double level0;
    };
    // The cases share one window and depend on their order. "added" reaches 2.5 only because the
    // case before it ended at 0, and "added beyond" leaves 10, which the ignored calls after it
    // must not change. Minus infinity is ignored, not clamped, or the position would fall to 0.
    // The last case shrinks the range to 0..5, which pulls 10 down to 5.
    const Case cases[] = {
        {"inside", [](YProgressWindow& w) { w.SetPosition(4.0, 0); }, 4.0},
        {"beyond the maximum", [](YProgressWindow& w) { w.SetPosition(15.0, 0); }, 10.0},
        {"below the minimum", [](YProgressWindow& w) { w.SetPosition(-3.0, 0); }, 0.0},
        {"added", [](YProgressWindow& w) { w.AddToPosition(2.5, 0); }, 2.5},
        {"added beyond", [](YProgressWindow& w) { w.AddToPosition(100.0, 0); }, 10.0},
        {"NaN", [](YProgressWindow& w) { w.SetPosition(kNaN, 0); }, 10.0},
        {"infinity", [](YProgressWindow& w) { w.SetPosition(-kInfinity, 0); }, 10.0},
        {"NaN added", [](YProgressWindow& w) { w.AddToPosition(kNaN, 0); }, 10.0},
        {"level 4", [](YProgressWindow& w) { w.SetPosition(1.0, 4); }, 10.0},
        {"level -1", [](YProgressWindow& w) { w.AddToPosition(1.0, -1); }, 10.0},
        {"range of level 9", [](YProgressWindow& w) { w.SetRange(0.0, 1.0, 9); }, 10.0},
        {"NaN range", [](YProgressWindow& w) { w.SetRange(kNaN, 5.0, 0); }, 10.0},
        {"info of level 4", [](YProgressWindow& w) { w.SetInfo(YContentDataRef("x", 24), 4); },
         10.0},
        {"a new range keeps the position inside", [](YProgressWindow& w) { w.SetRange(0, 5, 0); },
         5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call(*window);
        EXPECT_EQ(window->GetPosition(0), c.level0);
        // Looks at all four bars, hidden ones included, because a bad number stored for another
        // level would not show in the position of level 0.
        for (int level = 0; level < YProgressWindow::kMaxLevels; ++level) {
            EXPECT_TRUE(std::isfinite(window->GetBar(level)->GetValue()));
            EXPECT_TRUE(std::isfinite(window->GetBar(level)->GetMinimum()));
            EXPECT_TRUE(std::isfinite(window->GetBar(level)->GetMaximum()));
        }
        EXPECT_EQ(Statistics(*window).find("nan"), std::string::npos);
    }
    // A window made with a range that is no number still works on numbers.
    auto odd = std::make_unique<YProgressWindow>(YContentDataRef("x", 24), nullptr, kNaN, kInfinity,
                                                 kNaN, false, 1, YString());
    // Neither end of the range nor the start was a usable number here. Since 0.5 is then taken
    // unchanged, the range put in their place must contain it.
    EXPECT_TRUE(std::isfinite(odd->GetBar(0)->GetValue()));
    odd->SetPosition(0.5, 0);
    EXPECT_EQ(odd->GetBar(0)->GetValue(), 0.5);
}

TEST_F(YProgressWindowTest, DeeperLevelsRestartAndBarsAddTheLevelBelow)
{
    auto window = MakeShown(3);
    window->SetRange(0.0, 10.0, 0);
    window->SetPosition(3.0, 0);
    window->SetPosition(0.5, 1);
    window->SetPosition(0.5, 2);
    // Each bar advances by the fraction of the bar below it.
    EXPECT_DOUBLE_EQ(window->GetBar(2)->GetValue(), 0.5);
    // Levels 1 and 2 run from 0 to 1. Bar 1 shows its own 0.5 plus the 0.5 of bar 2, which makes
    // 1.0, a full bar; bar 0 adds that full fraction as one unit to its 3 and shows 4.
    EXPECT_DOUBLE_EQ(window->GetBar(1)->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetValue(), 4.0);

    // Setting a level clears the levels deeper than it and leaves those above alone. GetPosition
    // gives a level's own value, so level 0 reads 3 whatever its bar shows.
    window->SetPosition(0.25, 1);
    EXPECT_EQ(window->GetPosition(2), 0.0);
    EXPECT_EQ(window->GetPosition(0), 3.0);

    // Level 2 gets a value again, so that the move of level 0 has two non-zero levels to clear.
    // Bar 0 then shows exactly 4, with no fraction left over from below.
    window->SetPosition(0.5, 2);
    window->SetPosition(4.0, 0);
    EXPECT_EQ(window->GetPosition(1), 0.0);
    EXPECT_EQ(window->GetPosition(2), 0.0);
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetValue(), 4.0);
}

TEST_F(YProgressWindowTest, TwoLevelsHalfWayThroughTheFourthFileShowThreeAndAHalf)
{
    auto window = MakeShown(2);
    window->SetRange(0.0, 10.0, 0);
    window->SetPosition(3.0, 0);
    window->SetPosition(0.5, 1);
    // Three whole files and half of the fourth: the 0.5 of level 1 counts as half a unit of level
    // 0's range of 10, while level 0's own position stays 3.
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetValue(), 3.5);
    EXPECT_DOUBLE_EQ(window->GetBar(1)->GetValue(), 0.5);
    EXPECT_EQ(window->GetPosition(0), 3.0);
}

TEST_F(YProgressWindowTest, StatisticsCountFromTheStartOrTheBase)
{
    auto window = MakeShown();
    FakeWallClock::seconds = 65;
    window->Update();
    // Nothing done yet: nothing to estimate.
    EXPECT_EQ(Statistics(*window), "Elapsed: 1 min, 5 sec\nEstimated: \nRemaining: ");

    // Landing on the minimum restarts the clock.
    window->SetPosition(0.0, 0);
    // The clock was restarted at 65, so 60 seconds have passed. A quarter done in 60 seconds makes
    // 60 / 0.25 = 240 seconds estimated, of which 180 remain.
    FakeWallClock::seconds = 125;
    window->SetPosition(0.25, 0);
    EXPECT_EQ(Statistics(*window),
              "Elapsed: 1 min, 0 sec\nEstimated: 4 min, 0 sec\nRemaining: 3 min, 0 sec");

    // A resumed download: from 40 %, reaching 70 % is half of what is left.
    window->SetRange(0.0, 1.0, 0);  // level 0's range restarts the clock
    window->SetPosition(0.4, 0);
    // The base is the position held at this moment, so 0.4 must be set first. From then on the
    // done part is (0.7 - 0.4) / (1 - 0.4) = 0.5, and 60 seconds for that half give 120 estimated
    // and 60 remaining.
    window->UpdateAndSetBase();
    FakeWallClock::seconds = 185;
    window->SetPosition(0.7, 0);
    EXPECT_EQ(Statistics(*window),
              "Elapsed: 1 min, 0 sec\nEstimated: 2 min, 0 sec\nRemaining: 1 min, 0 sec");
    // Below the base counts as nothing done.
    window->SetPosition(0.3, 0);
    // Elapsed still counts from 125: going back to 0.3 does not restart the clock, as only landing
    // on the minimum does.
    EXPECT_EQ(Statistics(*window), "Elapsed: 1 min, 0 sec\nEstimated: \nRemaining: ");

    // A wall clock set back shows no negative span.
    FakeWallClock::seconds = 100;
    window->Update();
    // The start was at 125, so a clock reading 100 would make -25 seconds. Only the beginning of
    // the text is compared, which is what rfind from position 0 finding a match at 0 means.
    EXPECT_EQ(Statistics(*window).rfind("Elapsed: 0 min, 0 sec", 0), 0u);

    // The custom text stands beside the statistics until it is emptied.
    window->SetCustomStatistics("12 kB/s");
    window->Update();
    EXPECT_EQ(YDialogsGui::TextOf(window->GetCustomStatisticsControl()), "12 kB/s");
    window->SetCustomStatistics(YString());
    window->Update();
    EXPECT_EQ(YDialogsGui::TextOf(window->GetCustomStatisticsControl()), "");
}

TEST_F(YProgressWindowTest, TheStatisticsTimerKeepsTheElapsedTimeGoing)
{
    auto window = MakeShown();
    FakeWallClock::seconds = 3;
    // The program clock makes the timer due, and the wall clock supplies the 3 seconds it shows.
    // The wall clock is set first, because the text is made when the pump runs the timer.
    YFakeClock::Advance(YProgressWindow::kStatisticsMilliseconds);
    g.Pump();
    EXPECT_EQ(Statistics(*window), "Elapsed: 0 min, 3 sec\nEstimated: \nRemaining: ");
}

TEST_F(YProgressWindowTest, RepaintsAndPumpsAtMostEveryHundredMilliseconds)
{
    auto window = MakeShown();
    int pumped = 0;
    // Queues one task that counts itself when it runs. If the count has risen right after a
    // progress call, that call pumped.
    auto posted = [&] { g.gui.windows->PostToGuiThread([&pumped] { ++pumped; }); };
    const uint64_t start = g.Presents(window.get());

    // Showing the window refreshed it; past the limit the next call does again.
    PastTheLimit();
    posted();
    window->SetPosition(0.1, 0);
    uint64_t presents = g.Presents(window.get());
    EXPECT_GT(presents, start);
    EXPECT_EQ(pumped, 1);

    struct Step {
        int64_t advance;
        double position;
        bool refreshes;
    };
    // The wait is counted from the last refresh, not from the last call: 0, 50 and 99 ms are held
    // back, and one more makes 100 and refreshes. The next 99 are held back again, and 500 later
    // the call refreshes.
    const Step steps[] = {{0, 0.2, false}, {50, 0.3, false}, {49, 0.4, false}, {1, 0.5, true},
                          {99, 0.6, false}, {500, 0.7, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        YFakeClock::Advance(s.advance);
        presents = g.Presents(window.get());
        const int before = pumped;
        posted();
        window->SetPosition(s.position, 0);
        // The bar follows every call; painting and pumping are what is held back.
        EXPECT_DOUBLE_EQ(window->GetBar(0)->GetValue(), s.position);
        EXPECT_EQ(g.Presents(window.get()) > presents, s.refreshes);
        EXPECT_EQ(pumped > before, s.refreshes);
        // Runs the task that a held-back call left in the queue, so each step starts with an empty
        // one.
        g.Pump();
    }
    presents = g.Presents(window.get());

    // SetInfo and Refresh are not held back.
    window->SetInfo(YContentDataRef("Copying", 24), 0);
    // The clock has not moved since the last refresh, so a new frame here can only come from a
    // call that ignores the limit.
    EXPECT_GT(g.Presents(window.get()), presents);
    presents = g.Presents(window.get());
    window->SetCustomStatistics("1 MB/s");
    window->Refresh();
    EXPECT_GT(g.Presents(window.get()), presents);
    EXPECT_EQ(YDialogsGui::TextOf(window->GetInfoControl(0)), "Copying");

    // The same position again refreshes nothing, however late.
    PastTheLimit();
    presents = g.Presents(window.get());
    posted();
    const int before = pumped;
    // The last step already left the bar at 0.7. The limit has passed, so only the unchanged value
    // can be what stops the refresh.
    window->SetPosition(0.7, 0);
    EXPECT_EQ(g.Presents(window.get()), presents);
    EXPECT_EQ(pumped, before);
    // The queued task refers to the local counter, so it has to run before the test returns.
    g.Pump();
}

TEST_F(YProgressWindowTest, AHiddenWindowAndASizeChangeStillPump)
{
    int pumped = 0;
    auto posted = [&] { g.gui.windows->PostToGuiThread([&pumped] { ++pumped; }); };

    // Not shown yet (or hidden again by its caller), the window still keeps the program going.
    auto hidden = Make();
    posted();
    // No time has passed since the window was made, yet this first call pumps although there is
    // nothing visible to paint.
    hidden->SetPosition(0.1, 0);
    EXPECT_EQ(pumped, 1);
    posted();
    hidden->SetInfo(YContentDataRef("Copying", 24), 0);
    EXPECT_EQ(pumped, 2);

    // A new size refreshes like a progress call: at most every 100 ms.
    auto window = MakeShown();
    PastTheLimit();
    posted();
    // Called directly in place of a real resize. The second call below comes with no time between,
    // so its task stays queued and the count stays at 3.
    window->OnSizeChanged();
    EXPECT_EQ(pumped, 3);
    posted();
    window->OnSizeChanged();
    EXPECT_EQ(pumped, 3) << "held back within the limit";
    g.Pump();
}

TEST_F(YProgressWindowTest, AnEmptyCaptionSaysWaitPlease)
{
    struct Case {
        const char* caption;
        const char16_t* shown;
    };
    for (Case c : {Case{"", u"Wait please..."}, Case{"Demo downloader", u"Demo downloader"}}) {
        SCOPED_TRACE(c.caption);
        auto window = Make(1, 0.0, 1.0, false, YString(c.caption));
        window->ShowAndUpdate();
        g.Pump();
        // The caption appears twice, as the window title and in the large header inside it, and
        // the default text must replace an empty one in both.
        EXPECT_EQ(g.Title(window.get()), c.shown);
        YControl* header = YHeadlessFixture::Find(window.get(), "gradient");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(YDialogsGui::ContentOf(header).GetText(), YString::FromUnits(c.shown, int(std::char_traits<char16_t>::length(c.shown))));
        EXPECT_EQ(header->GetFont(), int(YStdFont::Large3));
    }
}

TEST_F(YProgressWindowTest, CancelAsksAndAConfirmedCancelThrowsFromThenOn)
{
    struct Case {
        const char* what;
        const char* answer;
        bool check;
        bool throws;
    };
    // Button0 is Yes and Button1 is No. Throwing needs both a confirmed cancel and the cancel
    // check switched on; in the third case the request is recorded but no call throws.
    const Case cases[] = {
        {"No", "Button1", true, false},
        {"Yes", "Button0", true, true},
        {"Yes without the cancel check", "Button0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = MakeShown(2, 0.0, 1.0, true);
        window->SetCancelCheck(c.check);
        std::string question;
        bool noIsDefault = false;
        YControl* owner = nullptr;
        // Answers the question from inside the shown hook, since the box opens within the progress
        // call that pumps the click. The results are copied out for the checks below.
        g.OnBoxShown([&](YMessageDialogWindow& box) {
            question = YDialogsGui::TextOf(box.GetInfo());
            noIsDefault = box.GetButton(1)->IsDefault();
            owner = box.GetOwner();
            g.Press(&box, c.answer);
        });
        g.Press(window.get(), "cancel");
        // The click is handled when a progress call pumps.
        PastTheLimit();
        // Made outside CancelledMessage on purpose: the call during which the user confirms still
        // returns normally, and the exception starts with the next one.
        window->SetPosition(0.5, 0);
        EXPECT_EQ(question, "Are you sure you want to cancel the operation?");
        EXPECT_TRUE(noIsDefault);
        EXPECT_EQ(owner, window.get());
        // The string conversion makes this compare the text and not two pointers.
        EXPECT_EQ(window->IsCancelRequested(), c.answer == std::string("Button0"));

        const std::function<void()> calls[] = {
            [&] { window->SetPosition(0.75, 0); },
            [&] { window->AddToPosition(0.1, 1); },
            [&] { window->SetRange(0.0, 2.0, 0); },
            [&] { window->SetInfo(YContentDataRef("next", 24), 0); },
            [&] { window->Update(); },
            [&] { window->UpdateAndSetBase(); },
            [&] { window->Refresh(); },
            [&] { window->CheckCancelled(); },
            // Non-numbers and bad levels are ignored, the cancel is not.
            [&] { window->SetPosition(kNaN, 7); },
        };
        // The same list runs for every case, so it also proves that an answer of No, or a
        // switched-off check, leaves all these calls usable.
        for (const auto& call : calls) {
            PastTheLimit();
            EXPECT_EQ(CancelledMessage(call),
                      c.throws ? "Processing has been cancelled." : "no exception");
        }
        // What neither checks nor pumps goes on working, and so does a new size.
        EXPECT_EQ(CancelledMessage([&] { window->OnSizeChanged(); }), "no exception");
        window->SetLevelCount(1);
        window->ShowCancelButton(false);
        window->SetCustomStatistics("x");
        EXPECT_EQ(window->GetLevelCount(), 1);
        // The hook holds references to this round's local variables and must be gone before they
        // are.
        g.gui.backend->SetOnWindowShown(nullptr);
    }
}

TEST_F(YProgressWindowTest, TheCancelButtonIsShownAsAsked)
{
    auto without = Make(1, 0.0, 1.0, false);
    EXPECT_FALSE(without->GetCancelButton()->GetFlag(YControlFlag::Visible));
    without->ShowCancelButton(true);
    EXPECT_TRUE(without->GetCancelButton()->GetFlag(YControlFlag::Visible));
    auto with = Make(1, 0.0, 1.0, true);
    EXPECT_TRUE(with->GetCancelButton()->GetFlag(YControlFlag::Visible));
    EXPECT_EQ(YDialogsGui::TextOf(with->GetCancelButton()), "Cancel");
    // The window never had SetCancelCheck called, so this is the state it starts with.
    EXPECT_TRUE(with->IsCancelCheckOn());
    EXPECT_FALSE(with->IsCancelRequested());
}

TEST_F(YProgressWindowTest, TheWindowIsSavedAsAPicture)
{
    auto window = MakeShown(2, 0.0, 1.0, true);
    window->SetInfo(YContentDataRef("Installing files", 24), 0);
    window->SetInfo(YContentDataRef("demo/readme.txt", 24), 1);
    // Set before the positions, so that the saved picture shows a time other than zero.
    FakeWallClock::seconds = 42;
    window->SetPosition(0.3, 0);
    window->SetPosition(0.5, 1);
    // The positions above came within the refresh limit and may not be painted yet; Refresh is not
    // held back, so the saved frame holds the final state.
    window->Refresh();
    EXPECT_GT(g.SaveFrame(window.get(), "progress-window"), 2u);
    // The bars fill the width the statistics need, which show all three of their lines.
    EXPECT_GE(window->GetBar(0)->GetSize().width, 250);
    YStatic* statistics = window->GetStatisticsControl();
    EXPECT_GE(statistics->GetSize().height, 3 * statistics->GetDrawFont()->GetLineHeight());
}
