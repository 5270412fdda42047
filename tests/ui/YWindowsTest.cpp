/*
 * Exercises YWindows, the object that ties the GUI thread, its window system and its default style
 * together. Most tests build one through YTestWindows and act as the GUI thread themselves: events
 * are raised or calls posted, nothing happens until ExecutePendingEvents or RunPostedCalls is
 * called, and a Recorder shows what arrived, in which order and on which thread. The ownership
 * tests build YWindows directly and count destroyed styles and window systems through atomic
 * counters. The fake clock, the style factory and the environment variables are process-wide
 * state, so tests that change them put them back before they end.
 */
#include "core/YException.h"
#include "core/YObjectSlot.h"
#include "core/YServiceText.h"
#include "platform/YPlatformClock.h"
#include "tests/support/YTestSync.h"
#include "tests/support/YTestText.h"
#include "tests/support/YTestWindows.h"
#include "ui/YControl.h"
#include "ui/YWindowSystem.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Handlers record the thread they ran on and what they were given.
struct Recorder : YEventTarget {
    std::vector<std::string> seen;
    std::thread::id thread;
    YEvent<YOnStringParams>* follow = nullptr;  // raised from the first handler call

    // Each character is narrowed to char, so texts compare correctly only while they are ASCII.
    // The text is recorded before anything is thrown, which is why a failing call still shows up
    // in seen.
    static void OnText(YEventTarget* target, const YOnStringParams* params)
    {
        auto* self = static_cast<Recorder*>(target);
        self->thread = std::this_thread::get_id();
        std::string text;
        for (int i = 0; i < params->text.GetLength(); ++i)
            text.push_back(char(params->text[i]));
        self->seen.push_back(text);
        // Raised from inside a delivery. The check for "first" ends the chain: "second" comes back
        // to this same handler and must not raise again.
        if (self->follow && text == "first")
            self->follow->Raise(params->processor, {nullptr, nullptr, "second"});
        if (text == "throw")
            throw YException("handler failed");
    }
};

// Atomic because YWindows works with a second thread, and a clock read there must not race with a
// test setting the time.
std::atomic<int64_t> g_now{0};
int64_t FakeClock()
{
    return g_now.load();
}

// The program clock replaced for one test.
struct ReplacedClock {
    // Declare this before the YTestWindows of a test: locals are destroyed in reverse order, so
    // the fake clock then stays installed until the windows are gone.
    ReplacedClock() { YPlatformSetClock(&FakeClock); }
    ~ReplacedClock() { YPlatformSetClock(nullptr); }
};

// The start text differs from the empty name, so a factory that was never called can be told from
// one asked for the default style.
YString g_requestedStyle = "(not asked)";
// The new style belongs to whoever asked for it: YWindows deletes it, or the test does after
// calling YCreateStyle.
YStyle* RecordingFactory(const YString& name)
{
    g_requestedStyle = name;
    return new YRecordingStyle;
}

// Works from its destructor so that the factory is also removed when an ASSERT leaves the test
// early.
struct FactoryRestorer {
    ~FactoryRestorer() { YRegisterStyleFactory(nullptr); }
};

} // namespace

TEST(YWindows, AWorkerRaiseReachesTheGuiThreadThroughAWakeUp)
{
    YTestWindows gui;
    Recorder recorder;
    YEvent<YOnStringParams> event;
    event.Connect(&recorder, &Recorder::OnText);
    EXPECT_EQ(gui.windowSystem->GetAttachThread(), std::this_thread::get_id());

    // The count is taken before the worker starts. Taken later, it could already include the
    // wake-up, and the wait below would be for another one that nobody requests.
    int seen = gui.windowSystem->GetWakeUps();
    std::thread worker([&] {
        event.Raise(gui.windows.get(), {nullptr, nullptr, "from worker"});
        gui.windows->RequestEventExecution();
    });
    worker.join();
    gui.windowSystem->WaitForWakeUp(seen);  // what makes the GUI thread's loop come round
    EXPECT_TRUE(recorder.seen.empty()) << "raising alone calls nobody";

    gui.windows->ExecutePendingEvents();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"from worker"}));
    EXPECT_EQ(recorder.thread, std::this_thread::get_id());
}

TEST(YWindows, EveryRequestIsPassedOn)
{
    YTestWindows gui;
    for (int round = 0; round < 20; ++round) {
        // A fresh count in each round makes every request prove its own wake-up; one count for the
        // whole loop would be satisfied by the first.
        int seen = gui.windowSystem->GetWakeUps();
        gui.windows->WakeUp();
        gui.windowSystem->WaitForWakeUp(seen);
    }
    EXPECT_FALSE(gui.windows->GetForceExecuteThread().IsRequested());
}

TEST(YWindows, ABurstOfRequestsIsPassedOnAboutOncePerRound)
{
    YTestWindows gui;
    const int before = gui.windowSystem->GetWakeUps();
    // Requests without pause for 100 ms: ten rounds of the thread, not one wake-up each.
    std::thread requester([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < end)
            gui.windows->RequestEventExecution();
    });
    requester.join();
    gui.windowSystem->WaitForWakeUp(before);
    // The last request is passed on within a round.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const int passed = gui.windowSystem->GetWakeUps() - before;
    EXPECT_GE(passed, 1);
    // 100 ms at ten rounds, plus one for the last request, gives about 11 wake-ups. The limit of
    // 15 leaves room for timing, while a wake-up per request would go far beyond it.
    EXPECT_LE(passed, 15);
    EXPECT_FALSE(gui.windows->GetForceExecuteThread().IsRequested());
}

TEST(YWindows, EventsRaisedWhileDeliveringAreDeliveredInTheSameCall)
{
    YTestWindows gui;
    Recorder recorder;
    YEvent<YOnStringParams> first, second;
    first.Connect(&recorder, &Recorder::OnText);
    second.Connect(&recorder, &Recorder::OnText);
    recorder.follow = &second;

    first.Raise(gui.windows.get(), {nullptr, nullptr, "first"});
    gui.windows->ExecutePendingEvents();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(gui.windows->GetPendingCount(), 0);
}

TEST(YWindows, AThrowingHandlerLeavesTheRestQueued)
{
    YTestWindows gui;
    Recorder recorder;
    YEvent<YOnStringParams> event;
    event.Connect(&recorder, &Recorder::OnText);
    for (const char* text : {"one", "throw", "three"})
        event.Raise(gui.windows.get(), {nullptr, nullptr, text});

    // The exception passes through to the caller. The throwing event has already left the queue,
    // so of three events one remains, and the next call goes on with "three" and does not repeat
    // "throw".
    EXPECT_THROW(gui.windows->ExecutePendingEvents(), YException);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"one", "throw"}));
    EXPECT_EQ(gui.windows->GetPendingCount(), 1);
    gui.windows->ExecutePendingEvents();
    EXPECT_EQ(recorder.seen.back(), "three");
}

// Posted calls run apart from the events, and once stopped nothing posted is ever run: the queued
// calls and every later one are destroyed at once, which is what tells a waiting worker.
TEST(YWindows, StoppedPostedCallsAreDestroyedUnrunAndSoAreLaterOnes)
{
    YTestWindows gui;
    Recorder recorder;
    YEvent<YOnStringParams> event;
    event.Connect(&recorder, &Recorder::OnText);
    int ran = 0;
    // The use count tells how many closures are alive: 1 is this local alone, and each closure
    // still held adds one.
    auto token = std::make_shared<int>(0);
    gui.windows->PostToGuiThread([&ran, token] { ++ran; });
    event.Raise(gui.windows.get(), {nullptr, nullptr, "pending"});
    gui.windows->RunPostedCalls();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(gui.windows->GetPendingCount(), 1) << "the events wait for ExecutePendingEvents";

    gui.windows->PostToGuiThread([&ran, token] { ++ran; });
    // This local and the newly queued closure make 2, so the closure that ran before has been
    // released already.
    EXPECT_EQ(token.use_count(), 2);
    gui.windows->StopPostedCalls();
    EXPECT_EQ(token.use_count(), 1) << "the queued call is destroyed";
    gui.windows->PostToGuiThread([&ran, token] { ++ran; });
    EXPECT_EQ(token.use_count(), 1) << "a later one at once";
    // Stopping concerns posted calls only: the event raised earlier is still delivered, while ran
    // stays at 1.
    gui.windows->ExecutePendingEvents();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"pending"}));
}

TEST(YWindows, InputIsBlockedForAMomentAfterAHide)
{
    ReplacedClock clock;
    YTestWindows gui;
    EXPECT_TRUE(gui.windows->InputAllowed()) << "no block at first";

    // Also across the point where a 32-bit millisecond count wraps.
    for (int64_t start : {int64_t(5000), (int64_t(1) << 32) - 50, (int64_t(1) << 32) - 100}) {
        // With a start of 2^32 - 50 the deadline is 2^32 + 50, beyond the wrap. With 2^32 - 100 it
        // is exactly 2^32, whose low 32 bits are 0, the value that means no block; a truncated
        // deadline would lose the block.
        g_now = start;
        gui.windows->BlockInput();
        EXPECT_EQ(gui.windows->GetInputBlockDeadline(), start + 100);
        g_now = start + 99;
        EXPECT_FALSE(gui.windows->InputAllowed()) << start;
        EXPECT_EQ(gui.windows->GetInputBlockDeadline(), start + 100);
        // The deadline itself is outside the block: at start + 99 input is refused, at start + 100
        // it is allowed. That InputAllowed call also resets the deadline to 0.
        g_now = start + 100;
        EXPECT_TRUE(gui.windows->InputAllowed()) << start;
        EXPECT_EQ(gui.windows->GetInputBlockDeadline(), 0) << "the block is over";
        // Time is set back into the old span. A deadline merely compared and not cleared would
        // block again here.
        g_now = start + 99;
        EXPECT_TRUE(gui.windows->InputAllowed()) << "a cleared block stays cleared";
    }
}

TEST(YWindows, OwnsAndDeletesTheGivenStyleAndWindowSystem)
{
    std::atomic<int> styles{0}, systems{0};
    YFakeApplicationInfo application;
    auto* style = new YRecordingStyle(&styles);
    auto* system = new YRecordingWindowSystem(&systems);
    {
        // Both pointers pass to YWindows here. The inner scope ends its life before the counters
        // are read, and style and system must not be used after it.
        YWindows windows(&application, style, system);
        EXPECT_EQ(windows.GetDefaultStyle(), style);
        EXPECT_EQ(windows.GetWindowSystem(), system);
        EXPECT_EQ(windows.GetApplication(), &application);
        EXPECT_EQ(style->GetWindows(), &windows) << "initialised with the singleton";
        EXPECT_EQ(style->CountOf("Initialize"), 1);
        EXPECT_EQ(windows.GetCursorOverride(), -1);
        EXPECT_EQ(windows.GetInputBlockDeadline(), 0);
        EXPECT_EQ(system->Calls(), (std::vector<std::string>{"Attach"}));
    }
    EXPECT_EQ(styles, 1);
    EXPECT_EQ(systems, 1);
}

TEST(YWindows, AFailingStyleTakesEverythingBuiltWithIt)
{
    std::atomic<int> styles{0}, systems{0};
    YFakeApplicationInfo application;
    auto* style = new YRecordingStyle(&styles);
    style->failInitialize = true;
    bool thrown = false;
    try {
        // The constructor throws, so the destructor of YWindows never runs; both objects must be
        // freed on the way out, the window system included.
        YWindows windows(&application, style, new YRecordingWindowSystem(&systems));
    } catch (const YException& e) {
        thrown = true;
        EXPECT_EQ(U16(e.message), u"style failed");
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(styles, 1);
    EXPECT_EQ(systems, 1);
}

TEST(YWindows, AMissingStyleComesFromTheRegisteredFactory)
{
    FactoryRestorer restore;
    YFakeApplicationInfo application;
    YRegisterStyleFactory(&RecordingFactory);
    // Reset because the variable is shared with other tests and may hold the name from an earlier
    // one.
    g_requestedStyle = "(not asked)";
    YWindows windows(&application, nullptr, new YRecordingWindowSystem);
    EXPECT_EQ(U16(g_requestedStyle), u"") << "the default style";
    auto* made = dynamic_cast<YRecordingStyle*>(windows.GetDefaultStyle());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->CountOf("Initialize"), 1);
}

TEST(YWindows, TheCreateStyleServicePassesTheNameItCarries)
{
    FactoryRestorer restore;
    YRegisterStyleFactory(&RecordingFactory);
    {
        YServiceArgs none(YObjectSlot::kEmpty, nullptr);
        g_requestedStyle = "(not asked)";
        delete YCreateStyle(none);
        EXPECT_EQ(U16(g_requestedStyle), u"") << "no object: the empty name";
    }
    {
        YServiceArgs named(YObjectSlot::kOwned, new YServiceText("Dark"));
        delete YCreateStyle(named);
        EXPECT_EQ(U16(g_requestedStyle), u"Dark");
    }
    YRegisterStyleFactory(nullptr);
    EXPECT_EQ(YCreateStyle(YString("Dark")), nullptr) << "no factory, no style";
}

TEST(YWindows, WithoutAWindowSystemTheBackendChoiceDecides)
{
    // No factory, no display and no request for headless: the choice fails and the given style
    // is deleted again.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // Copied into a string, since the pointer from getenv may not outlast the changes below. A
    // variable set to nothing is treated like an unset one when restoring.
    std::string backend = std::getenv("Y_WINDOW_BACKEND") ? std::getenv("Y_WINDOW_BACKEND") : "";
    unsetenv("DISPLAY");
    unsetenv("Y_WINDOW_BACKEND");
    YFakeApplicationInfo application;
    std::atomic<int> styles{0};
    EXPECT_THROW(YWindows(&application, new YRecordingStyle(&styles), nullptr), YException);
    EXPECT_EQ(styles, 1);

    // Asked for headless: the portable window system on the headless backend.
    setenv("Y_WINDOW_BACKEND", "headless", 1);
    {
        // Uses the same counter as the failed attempt, so its style brings the total to 2.
        YWindows windows(&application, new YRecordingStyle(&styles), nullptr);
        YWindowSystemDescription description;
        windows.GetWindowSystem()->GetDescription(description);
        EXPECT_EQ(description.name, YString("Portable window system (headless)"));
    }
    EXPECT_EQ(styles, 2);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    if (backend.empty())
        unsetenv("Y_WINDOW_BACKEND");
    else
        setenv("Y_WINDOW_BACKEND", backend.c_str(), 1);
}

TEST(YWindows, TheWindowListAndStyleChanges)
{
    YTestWindows gui;
    YControl plain(nullptr, "plain");
    YControl styled(nullptr, "styled");
    YRecordingStyle own;
    styled.SetOwnStyle(&own);
    gui.windows->AddWindow(&plain);
    gui.windows->AddWindow(&styled);
    gui.windows->AddWindow(&plain);
    EXPECT_EQ(gui.windows->GetWindowList().GetCount(), 2) << "listed once";
    EXPECT_TRUE(gui.windows->Contains(&styled));

    for (YControl* window : {&plain, &styled})
        window->SetFlag(YControlFlag::MinimalSizeKnown, true);
    // Null stands for the default style, so only windows without a style of their own are
    // affected. The flag set on both windows beforehand shows which ones were reached.
    gui.windows->PropagateStyleChange(nullptr);
    EXPECT_FALSE(plain.GetFlag(YControlFlag::MinimalSizeKnown)) << "laid out again";
    EXPECT_TRUE(styled.GetFlag(YControlFlag::MinimalSizeKnown));
    gui.windows->PropagateStyleChange(&own);
    EXPECT_FALSE(styled.GetFlag(YControlFlag::MinimalSizeKnown));

    gui.windows->RemoveWindow(&plain);
    // Removing a window that is no longer listed is allowed and changes nothing.
    gui.windows->RemoveWindow(&plain);
    EXPECT_FALSE(gui.windows->Contains(&plain));
    gui.windows->RemoveWindow(&styled);
    // own is declared after styled and so destroyed first; the control must let go of it before
    // that.
    styled.SetOwnStyle(nullptr);
}

TEST(YWindows, TheCursorOverrideIsClearedForAScope)
{
    YTestWindows gui;
    gui.windows->SetCursorOverride(int(YStdCursor::Wait));
    {
        // The scope hides the override, -1 meaning none, and its destructor puts the earlier
        // cursor back.
        YWindows::CursorOverrideScope scope(*gui.windows);
        EXPECT_EQ(gui.windows->GetCursorOverride(), -1);
    }
    EXPECT_EQ(gui.windows->GetCursorOverride(), int(YStdCursor::Wait));
    gui.windows->ClearCursorOverride();
    EXPECT_EQ(gui.windows->GetCursorOverride(), -1);
}
