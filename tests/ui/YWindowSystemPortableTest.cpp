/*
 * Checks the portable window system against a headless backend, with injected input and a fake
 * clock in place of a real display and real time. The fixture installs a window procedure that
 * logs messages as they are dispatched; a test posts messages or injects input, advances the
 * clock, then pumps the queue or runs a loop and compares the log with the expected order. Modal
 * loops are ended from handlers, timers, the backend's hook or a worker thread, and workers are
 * held back by signals or wait counts so that the interleaving is fixed. Injection only queues, so
 * nothing appears in the log before a pump or a loop runs. The last test stands apart from the
 * fixture and checks how a backend is chosen from the environment.
 */
#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YCursor.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestPainting.h"
#include "tests/support/YTestSync.h"
#include "ui/YMSWindowsWindowDescriptor.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kOrdinary = 0x8000;  // a message of the program's own, handled by nobody

// Narrows each character by a plain cast, which is enough for the ASCII window names and messages
// compared here; anything wider would be cut.
std::string Text(const YString& text)
{
    std::string result;
    for (int i = 0; i < text.GetLength(); ++i)
        result.push_back(char(text[i]));
    return result;
}

// A message without a name here is logged as its decimal number, so an unexpected one still shows
// up in a comparison instead of vanishing.
std::string NameOfMessage(uint32_t message)
{
    switch (message) {
    case WM_PAINT: return "paint";
    case WM_CLOSE: return "close";
    case WM_SETFOCUS: return "setfocus";
    case WM_KILLFOCUS: return "killfocus";
    case WM_KEYDOWN: return "keydown";
    case WM_KEYUP: return "keyup";
    case WM_CHAR: return "char";
    case WM_TIMER: return "timer";
    case WM_MOUSEMOVE: return "move";
    case WM_LBUTTONDOWN: return "ldown";
    case WM_LBUTTONUP: return "lup";
    case WM_LBUTTONDBLCLK: return "ldbl";
    case WM_RBUTTONDOWN: return "rdown";
    case WM_RBUTTONDBLCLK: return "rdbl";
    case WM_MOUSEWHEEL: return "wheel";
    case WM_CAPTURECHANGED: return "capturechanged";
    case WM_MOUSELEAVE: return "leave";
    case WM_USER: return "user";
    case WM_USER_REPAINT: return "repaint";
    case WM_USER_SHOW: return "show";
    case WM_SIZE: return "size";
    case kOrdinary: return "ordinary";
    default: return std::to_string(message);
    }
}

// The window procedure of these tests: records every message as "name window", then lets the
// window system handle it as it would on its own.
class RecordingProcedure : public YWindowProcedure {
public:
    // Registers itself with the system, and the destructor uses the same reference to sign off, so
    // the system has to outlive this object.
    explicit RecordingProcedure(YWindowSystemPortable& system) : m_system(system)
    {
        system.SetWindowProcedure(this);
    }
    // Clears the registration so that the system is not left with a pointer to a dead procedure.
    ~RecordingProcedure() { m_system.SetWindowProcedure(nullptr); }

    void HandleMessage(YWindowMessage& message) override
    {
        // Logged before it is handled, so messages that a nested loop dispatches from inside the
        // handler appear after the one that caused them.
        log.push_back(NameOfMessage(message.message) + " " + Text(message.window->GetName()));
        // A copy taken before onMessage runs: a hook may rewrite the message to change the default
        // handling, while the record keeps what arrived.
        messages.push_back(message);
        if (onMessage)
            onMessage(message);
        m_system.DefaultHandle(message);
    }
    // The recorded lines that start with prefix.
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        // rfind with a start position of 0 can match only at the beginning of the line, which
        // makes it a prefix test.
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    std::vector<std::string> log;
    std::vector<YWindowMessage> messages;
    std::function<void(YWindowMessage&)> onMessage;

private:
    YWindowSystemPortable& m_system;
};

// A control that records when its timer fires and may end a modal loop from it.
class TimedControl : public YControl {
public:
    using YControl::YControl;
    // The time is recorded before the loop is ended, so fired holds one entry for each call.
    // EndModal gets the top window because the loop runs on that window and not on this child.
    void OnTimer() override
    {
        fired.push_back(YPlatformMilliseconds());
        if (endOnTimer)
            if (YWindows* windows = YGetWindows())
                windows->GetWindowSystem()->EndModal(GetTopWindow(), 1);
    }
    std::vector<int64_t> fired;
    bool endOnTimer = false;
};

// Test fixture: the headless GUI with two native windows and the recording procedure.
class PortableTest : public ::testing::Test {
protected:
    // The initializer reads gui.system, which works because gui is declared before procedure and
    // members are built in declaration order.
    PortableTest() : procedure(*gui.system)
    {
        // The origin (100, 100) matters to the pointer test, which converts between screen and
        // client coordinates with it.
        gui.MakeNative(&first, 100, 100, 200, 150);
        gui.MakeNative(&second, 400, 100, 200, 150);
    }

    // For a WM_USER message lParam holds the window whose modal loop is meant to end; the other
    // messages posted here leave it 0.
    void Post(uint32_t message, YControl* window, intptr_t lParam = 0)
    {
        gui.system->PostMessage(message, window, lParam);
    }
    void Pump() { YTestPumpAll(*gui.system); }
    YBackendWindow Native(YControl* window) { return gui.Native(window); }

    // The declaration order is a rule: destruction runs backwards, so the two windows go first,
    // then the procedure signs off from the system, and gui, which owns that system, goes last.
    YHeadlessFixture gui;
    RecordingProcedure procedure;
    YControl first{nullptr, "first"};
    YControl second{nullptr, "second"};
};

} // namespace

// ---- queue order and the pump ----

TEST_F(PortableTest, QueueOrderIsArrivalThenQuitThenPaintThenTimers)
{
    // Each row: the order things arrive in; posted and input keep it, the rest comes after.
    struct Row {
        std::vector<std::string> arrivals;
    };
    const Row rows[] = {
        {{"timer", "quit", "paint", "key", "post", "click"}},
        {{"post", "paint", "key", "timer", "click", "quit"}},
        {{"click", "quit", "post", "timer", "paint", "key"}},
    };
    for (const Row& row : rows) {
        // A child without a native window of its own, which is why its timer is logged under the
        // name of first.
        TimedControl timed(&first, "timed");
        procedure.log.clear();
        YFakeClock::Advance(10000);  // no double click with the row before
        for (const std::string& arrival : row.arrivals) {
            if (arrival == "timer")
                gui.system->SetControlTimer(&timed, 10);
            else if (arrival == "quit")
                gui.system->PostQuit();
            else if (arrival == "paint")
                gui.system->InvalidateNative(&second, YRect{0, 0, 5, 5}, true);
            else if (arrival == "key")
                gui.backend->InjectKey(Native(&first), 'A', true);
            else if (arrival == "post")
                Post(kOrdinary, &second);
            else if (arrival == "click")
                gui.backend->InjectButton(Native(&second), YRawInput::Left, true, 3, 4);
        }
        // Makes the 10 ms timer due before the loop starts, so it comes last because of its rank
        // and not because its time has yet to come.
        YFakeClock::Advance(10);

        // The expected log keeps the row's order for key, post and click and skips the other
        // three. For the first row that is keydown first, ordinary second, ldown second.
        std::vector<std::string> arrived;
        for (const std::string& arrival : row.arrivals)
            if (arrival == "key")
                arrived.push_back("keydown first");
            else if (arrival == "post")
                arrived.push_back("ordinary second");
            else if (arrival == "click")
                arrived.push_back("ldown second");
        // The main loop ends at the quit: everything that arrived, in order, and nothing else.
        gui.system->RunMessageLoop();
        // The paint and the timer were ready as well, so their absence shows that the quit
        // outranks both, wherever in the row it was posted.
        EXPECT_EQ(procedure.log, arrived);
        // Then paint, then the timer.
        procedure.log.clear();
        EXPECT_EQ(gui.system->ProcessPendingMessages(), 2);
        EXPECT_EQ(procedure.log, (std::vector<std::string>{"paint second", "timer first"}));
        // An interval of 0 stops the timer, so it cannot fire in the next row, where a new control
        // takes its place.
        gui.system->SetControlTimer(&timed, 0);
    }
}

TEST_F(PortableTest, PumpStopsAt1024MessagesAndAfterElevenPaintsInARow)
{
    for (int i = 0; i < 2000; ++i)
        Post(kOrdinary, &first);
    // The limit applies to one call: 1024 of the 2000 are handled and 976 stay queued in order.
    // The second call takes them all, being under the limit.
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 1024);
    EXPECT_EQ(gui.system->GetQueuedCount(), 2000 - 1024);
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 2000 - 1024);

    // Twenty separate windows, one invalid area each, so that there are twenty paints to deliver
    // and the run can pass eleven.
    std::vector<std::unique_ptr<YControl>> windows;
    for (int i = 0; i < 20; ++i) {
        windows.push_back(std::make_unique<YControl>(nullptr, YString::FromUInt64(uint64_t(i))));
        gui.MakeNative(windows.back().get(), 10 * i, 0, 8, 8);
        gui.system->InvalidateNative(windows.back().get(), YRect{0, 0, 8, 8}, true);
    }
    procedure.log.clear();
    // The pump gives up after the eleventh paint in a row, far below 1024 messages, and the nine
    // others are neither lost nor merged.
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 11);
    EXPECT_EQ(procedure.Starting("paint").size(), 11u);
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 9) << "the rest stays for the next pump";
}

TEST_F(PortableTest, AnOrdinaryMessageResetsTheRunOfPaints)
{
    std::vector<std::unique_ptr<YControl>> windows;
    for (int i = 0; i < 20; ++i) {
        windows.push_back(std::make_unique<YControl>(nullptr, YString::FromUInt64(uint64_t(i))));
        gui.MakeNative(windows.back().get(), 10 * i, 0, 8, 8);
    }
    // Wake-ups count like paints: ten of them, an ordinary message, then twenty paints.
    for (int i = 0; i < 10; ++i)
        gui.system->WakeUp();
    Post(kOrdinary, &first);
    for (auto& window : windows)
        gui.system->InvalidateNative(window.get(), YRect{0, 0, 8, 8}, true);
    // Ten wake-ups, the ordinary message, then a fresh run of eleven paints make 22. If the
    // ordinary message did not reset the run, the first paint would be the eleventh in it and the
    // pump would stop at 12.
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 10 + 1 + 11);
}

// ---- modal loops ----

TEST_F(PortableTest, EndModalFromAWorkerEndsALoopBlockedInWait)
{
    std::vector<std::string> logged;
    // The observer lambda captures nothing, so it reaches the local vector through a static
    // pointer, which must be set before the observer is installed.
    static std::vector<std::string>* s_logged = nullptr;
    s_logged = &logged;
    YSetDebugLogObserver([](const YString& text) { s_logged->push_back(Text(text)); });

    // Read before the worker and the loop start, so the wait the loop enters later lies beyond
    // this count, whichever thread gets going first.
    const uint64_t waits = gui.backend->GetWaitCount();
    std::jthread worker([&] {
        // Holds the call back until the loop is really blocked; otherwise the end message could be
        // queued before the loop starts and the wake-up would go untested.
        gui.backend->WaitUntilWaiting(waits);
        gui.system->EndModal(&first, 42);
    });
    gui.system->RunModalLoop(&first);
    worker.join();
    EXPECT_EQ(first.GetModalResult(), 42);
    EXPECT_EQ(gui.system->GetQueuedCount(), 0) << "the end message was taken, not dispatched";
    EXPECT_TRUE(procedure.log.empty());

    // A second call changes neither the result nor the queue.
    gui.system->EndModal(&first, 7);
    EXPECT_EQ(first.GetModalResult(), 42);
    EXPECT_EQ(gui.system->GetQueuedCount(), 0);
    // Removed before logged goes out of scope, because the observer writes to it through the
    // static pointer.
    YSetDebugLogObserver(nullptr);
    // Exactly one line: the first call logged nothing, and the second was turned down with this
    // text.
    EXPECT_EQ(logged, (std::vector<std::string>{"YWindowSystemMSWindows::EndModal called more than once"}));
}

TEST_F(PortableTest, EndModalWithResultZeroPostsEachTime)
{
    // The guard against a second call goes by the stored result, and 0 looks the same as no result
    // yet. Both calls therefore post a message, while after a result such as 42 a second call
    // posts nothing.
    gui.system->EndModal(&first, 0);
    gui.system->EndModal(&first, 0);
    EXPECT_EQ(gui.system->GetQueuedCount(), 2);
    gui.system->RunModalLoop(&first);
    EXPECT_EQ(first.GetModalResult(), 0);
    // The loop returns at the first end message and does not look for the other, which stays in
    // the queue.
    EXPECT_EQ(gui.system->GetQueuedCount(), 1) << "one end message per call";
}

TEST_F(PortableTest, QuitEndsOnlyTheInnermostOfTwoNestedLoops)
{
    bool innerReturned = false;
    // The handler runs inside the outer loop's dispatch, so the loop on second is nested in the
    // one on first. The quit is posted before the inner loop starts and is waiting when it does.
    procedure.onMessage = [&](YWindowMessage& message) {
        if (message.message != kOrdinary)
            return;
        gui.system->PostQuit();
        gui.system->RunModalLoop(&second);
        innerReturned = true;
        // Nobody called EndModal for second, so a loop ended by a quit leaves the result at 0.
        EXPECT_EQ(second.GetModalResult(), 0);
        // The outer loop needs an end of its own: had the quit reached it as well, it could have
        // returned without ever taking this message.
        gui.system->EndModal(&first, 5);
    };
    Post(kOrdinary, &first);
    gui.system->RunModalLoop(&first);
    EXPECT_TRUE(innerReturned);
    EXPECT_EQ(first.GetModalResult(), 5);
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"ordinary first"})) << "the quit was consumed";
}

TEST_F(PortableTest, AnEndMessageNamingAnotherWindowIsDispatched)
{
    procedure.onMessage = [&](YWindowMessage& message) {
        if (message.message == WM_USER)
            gui.system->EndModal(&first, 3);
    };
    // lParam names second while the loop runs for first, so the loop treats this as any other
    // message. The handler then ends first with 3, and that end message is taken by the loop and
    // never logged.
    Post(WM_USER, &second, intptr_t(&second));
    gui.system->RunModalLoop(&first);
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"user second"}));
    EXPECT_EQ(first.GetModalResult(), 3);
}

TEST_F(PortableTest, AModalLoopWithNothingToDoTripsTheIdleGuard)
{
    // Without a limit, a loop that has no message, timer or input to wait for would hang the test;
    // with it the wait throws.
    gui.backend->SetIdleLimit(50);
    try {
        gui.system->RunModalLoop(&first);
        FAIL() << "the loop returned";
    } catch (const YException& e) {
        std::string message = Text(e.message);
        // The text has to say which kind of loop stalled and, for a modal one, name its window in
        // quotes, so that a stuck test can be traced.
        EXPECT_NE(message.find("modal loop"), std::string::npos) << message;
        EXPECT_NE(message.find("\"first\""), std::string::npos) << message;
    }
    // The main loop too.
    try {
        gui.system->RunMessageLoop();
        FAIL() << "the loop returned";
    } catch (const YException& e) {
        EXPECT_NE(Text(e.message).find("main message loop"), std::string::npos);
    }
    EXPECT_EQ(gui.system->GetCounterForThisThread(), 0) << "the counter is left on the way out";
}

TEST_F(PortableTest, TheIdleGuardOfANestedLoopNamesTheInnerWindow)
{
    gui.backend->SetIdleLimit(50);
    // The inner loop stalls inside the handler, so the exception travels out through the procedure
    // and the outer loop before it is caught below. The outer loop must not replace the name with
    // its own window.
    procedure.onMessage = [&](YWindowMessage& message) {
        if (message.message == kOrdinary)
            gui.system->RunModalLoop(&second);
    };
    Post(kOrdinary, &first);
    try {
        gui.system->RunModalLoop(&first);
        FAIL() << "the loop returned";
    } catch (const YIdleGuardFailure& e) {
        EXPECT_NE(Text(e.message).find("\"second\""), std::string::npos) << Text(e.message);
    }
}

TEST_F(PortableTest, TheWindowShownHookDrivesANestedModalWindow)
{
    // Set before the window is shown. The hook answers only for second and closes it the way a
    // user would, so no code inside the nested loop has to.
    gui.backend->SetOnWindowShown([&](YControl* window) {
        if (window == &second)
            gui.backend->InjectClose(Native(window));
    });
    // Starts at -1, a value the loop does not give here, so the 0 checked below shows that the
    // handler got past the inner loop.
    int innerResult = -1;
    procedure.onMessage = [&](YWindowMessage& message) {
        if (message.message != kOrdinary)
            return;
        second.SetFlag(YControlFlag::ShownByOwner, true);
        gui.system->ShowNativeWindow(&second);
        gui.system->RunModalLoop(&second);
        innerResult = second.GetModalResult();
        // Ends the outer loop only after the inner one has returned, so the log holds the ordinary
        // message first and the close second.
        gui.system->EndModal(&first, 1);
    };
    Post(kOrdinary, &first);
    gui.system->RunModalLoop(&first);
    EXPECT_EQ(innerResult, 0);
    EXPECT_EQ(first.GetModalResult(), 1);
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"ordinary first", "close second"}));
}

TEST_F(PortableTest, AWakeUpFromAWorkerDeliversPendingEventsInTheLoop)
{
    struct Target : YEventTarget {
        std::thread::id thread;
        // A static function gets the bare target pointer and casts it back to Target. It notes its
        // thread before ending the loop, so the value is in place when the loop returns.
        static void On(YEventTarget* target, const YOnStringParams*)
        {
            auto* self = static_cast<Target*>(target);
            self->thread = std::this_thread::get_id();
            YGetWindows()->GetWindowSystem()->EndModal(self->window, 9);
        }
        YControl* window = nullptr;
    } target;
    target.window = &first;
    YEvent<YOnStringParams> event;
    event.Connect(&target, &Target::On);
    const uint64_t waits = gui.backend->GetWaitCount();
    std::jthread worker([&] {
        gui.backend->WaitUntilWaiting(waits);
        // The event is raised first and execution requested second, so there is something to
        // deliver when the loop wakes up.
        event.Raise(gui.windows.get(), {nullptr, nullptr, "x"});
        gui.windows->RequestEventExecution();
    });
    gui.system->RunModalLoop(&first);
    worker.join();
    EXPECT_EQ(first.GetModalResult(), 9);
    // The worker raised the event, yet the handler ran on the thread of the modal loop. A direct
    // call from Raise would have recorded the worker's id.
    EXPECT_EQ(target.thread, std::this_thread::get_id());
}

// ---- input synthesis ----

TEST_F(PortableTest, DoubleClicksNeedTheSameButtonWithin500MsAnd4Pixels)
{
    struct Case {
        const char* name;
        uint8_t secondButton;
        int64_t delay;
        int dx;
        int dy;
        const char* secondKind;
    };
    // The limits are inclusive: 500 ms and 4 px on both axes still make a double click, while 501
    // ms or 5 px start a new press. The last two rows vary the button alone.
    const Case cases[] = {
        {"499 ms, 3 px", YRawInput::Left, 499, 3, 0, "ldbl"},
        {"500 ms, 4 px", YRawInput::Left, 500, 4, 4, "ldbl"},
        {"501 ms", YRawInput::Left, 501, 0, 0, "ldown"},
        {"5 px", YRawInput::Left, 100, 5, 0, "ldown"},
        {"other button", YRawInput::Right, 100, 0, 0, "rdown"},
        {"right twice", YRawInput::Right, 100, 0, 3, "rdbl"},
    };
    for (const Case& c : cases) {
        YFakeClock::Advance(10000);  // nothing before counts
        // Both rows with a right second press share that button, so the name decides: only "right
        // twice" also starts with the right button, and "other button" starts with the left.
        uint8_t firstButton = c.secondButton == YRawInput::Right && std::string(c.name) == "right twice"
                                  ? YRawInput::Right
                                  : YRawInput::Left;
        gui.backend->InjectButton(Native(&first), firstButton, true, 50, 50);
        // Nothing has been pumped yet, so the delay must be measured between the two injections,
        // not between the times the messages are handled.
        YFakeClock::Advance(c.delay);
        gui.backend->InjectButton(Native(&first), c.secondButton, true, 50 + c.dx, 50 + c.dy);
        procedure.log.clear();
        Pump();
        ASSERT_EQ(procedure.log.size(), 2u) << c.name;
        // Entry 0 is the first press, always a plain one after the 10 second gap; entry 1 is the
        // press under test.
        EXPECT_EQ(procedure.log[1], std::string(c.secondKind) + " first") << c.name;
    }
    // A third quick press is a press again.
    YFakeClock::Advance(10000);
    // All three fall on the same instant and place. The second uses up the first to make the
    // double click, so the third has no earlier press to pair with.
    for (int i = 0; i < 3; ++i)
        gui.backend->InjectButton(Native(&first), YRawInput::Left, true, 50, 50);
    procedure.log.clear();
    Pump();
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"ldown first", "ldbl first", "ldown first"}));
    // The event carries the double-click kind.
    EXPECT_EQ(procedure.messages.back().event.kind, YSystemEvent::LeftDown);
    EXPECT_EQ(procedure.messages[procedure.messages.size() - 2].event.kind,
              YSystemEvent::LeftDoubleClick);
}

TEST_F(PortableTest, WheelDeltasBecomeSteps)
{
    // One step is a delta of 120, so 240 gives 2 and -360 gives -3. Smaller deltas are not dropped
    // to 0: 60 gives 1 and -30 gives -1, at least one step in the direction of turning.
    const std::pair<int, int> cases[] = {{240, 2}, {60, 1}, {-30, -1}, {-360, -3}, {120, 1}};
    for (auto [delta, steps] : cases)
        gui.backend->InjectWheel(Native(&first), 5, 6, delta);
    Pump();
    ASSERT_EQ(procedure.messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(procedure.messages[i].event.kind, YSystemEvent::MouseWheel);
        EXPECT_EQ(procedure.messages[i].event.GetWheelSteps(), cases[i].second) << cases[i].first;
    }
}

TEST_F(PortableTest, ACaptureChangeArrivesBeforeTheNextInput)
{
    // Injected before any capture call, yet logged last: the notices overtake input that is
    // already waiting.
    gui.backend->InjectMouseMove(Native(&first), 1, 1);
    gui.system->SetMouseCapture(&first, true);
    EXPECT_EQ(gui.backend->GetGrab(), Native(&first));
    gui.system->SetMouseCapture(&first, true);  // no change, no notice
    // The notice goes to the window that loses the capture: first gets one here, and second gets
    // one when it lets go on the next line. The first grab had no previous holder and causes none.
    gui.system->SetMouseCapture(&second, true);
    gui.system->SetMouseCapture(&second, false);
    EXPECT_EQ(gui.backend->GetGrab(), 0u);
    Pump();
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"capturechanged first",
                                                       "capturechanged second", "move first"}));
}

TEST_F(PortableTest, LeaveIsDeliveredOncePerTrackingRequest)
{
    // One request pays for one leave. The first injected leave uses it up and the second finds no
    // request, so it is dropped.
    gui.system->TrackMouseLeave(&first, true);
    gui.backend->InjectLeave(Native(&first));
    gui.backend->InjectLeave(Native(&first));
    Pump();
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"leave first"}));

    // Moving onto another window leaves the tracked one, once.
    procedure.log.clear();
    gui.system->TrackMouseLeave(&first, true);
    // The move onto second produces the leave for first ahead of itself, which spends the request.
    // The explicit leave injected afterwards therefore adds nothing.
    gui.backend->InjectMouseMove(Native(&second), 2, 2);
    gui.backend->InjectMouseMove(Native(&second), 3, 3);
    gui.backend->InjectLeave(Native(&first));
    Pump();
    EXPECT_EQ(procedure.log,
              (std::vector<std::string>{"leave first", "move second", "move second"}));
}

TEST_F(PortableTest, AltF4IsACloseRequestAndKeysCarryTheirCodes)
{
    gui.backend->InjectKey(Native(&first), YWindowSystemPortable::kVirtualKeyF4, true);
    // Modifiers are taken at the moment of injection, not when the pump runs: by then they are 0
    // again, and still only the second F4 becomes a close.
    gui.backend->SetModifiers(Y_MODIFIER_ALT);
    gui.backend->InjectKey(Native(&first), YWindowSystemPortable::kVirtualKeyF4, true);
    gui.backend->SetModifiers(0);
    gui.backend->InjectCharacter(Native(&first), u'\u00e9');
    // No window had the focus before, so this gives a setfocus alone. The next change gives a
    // pair, with the killfocus for second ahead of the setfocus for first.
    gui.backend->InjectFocus(Native(&second));
    gui.backend->InjectFocus(Native(&first));
    procedure.onMessage = [](YWindowMessage& message) {
        if (message.message == WM_CLOSE)
            message.message = WM_NULL;  // keep the default close away from the test windows
    };
    Pump();
    EXPECT_EQ(procedure.log,
              (std::vector<std::string>{"keydown first", "close first", "char first",
                                        "setfocus second", "killfocus second", "setfocus first"}));
    // The indices follow the log: 0 is the plain F4, 2 the character, 4 the killfocus. Index 1 is
    // still logged as a close, because it was recorded before the hook rewrote it.
    EXPECT_EQ(procedure.messages[0].event.key, YWindowSystemPortable::kVirtualKeyF4);
    EXPECT_EQ(procedure.messages[2].event.character, u'\u00e9');
    EXPECT_EQ(procedure.messages[4].control, &first) << "the window taking the focus";
}

// ---- timers ----

TEST_F(PortableTest, ATimerFiresOnVirtualTimeAndStopsWhenKilled)
{
    TimedControl timed(&first, "timed");
    timed.endOnTimer = true;
    int64_t start = YPlatformMilliseconds();
    timed.StartTimer(1000);
    // Nothing here advances the clock, so the time has to move on inside the waiting loop, and
    // exactly to the due time: the timer fires at start + 1000, not later.
    gui.system->RunModalLoop(&first);
    EXPECT_EQ(timed.fired, (std::vector<int64_t>{start + 1000}));

    timed.StopTimer();
    // Five more intervals would have passed, so a timer that had survived StopTimer would be due
    // in this pump.
    YFakeClock::Advance(5000);
    Pump();
    EXPECT_EQ(timed.fired.size(), 1u);
}

TEST_F(PortableTest, NothingQueuedReachesADeletedControl)
{
    auto timed = std::make_unique<TimedControl>(&first, "doomed");
    // Kept only to compare addresses after the control is gone; it must not be dereferenced.
    YControl* doomed = timed.get();
    gui.system->SetControlTimer(doomed, 100);
    gui.system->InvalidateNative(doomed, YRect{0, 0, 4, 4}, false);  // a posted repaint
    // Meant for a window that stays alive, so the single log line proves that the pump ran and
    // that only the doomed control's messages were left out.
    Post(kOrdinary, &first);
    // Deleted while its timer is running and its repaint is queued, and before the clock makes the
    // timer due, so both have to be dropped by the deletion.
    timed.reset();
    YFakeClock::Advance(1000);
    Pump();
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"ordinary first"}));
    for (const YWindowMessage& message : procedure.messages)
        EXPECT_NE(message.control, doomed);
}

TEST_F(PortableTest, ADestroyedWindowLeavesNothingQueued)
{
    auto window = std::make_unique<YControl>(nullptr, "gone");
    gui.MakeNative(window.get(), 0, 0, 10, 10);
    YControl* gone = window.get();
    // Three kinds of pending work for one window: raw input in the backend, an invalid area and a
    // posted message. Each has to go when the window does.
    gui.backend->InjectMouseMove(Native(gone), 1, 1);
    gui.system->InvalidateNative(gone, YRect{0, 0, 4, 4}, true);
    Post(kOrdinary, gone);
    // The native handle is looked up while the control still exists, because the late injection
    // below needs it after the deletion.
    YBackendWindow native = Native(gone);
    window.reset();
    // Only the fixture's two windows are left.
    EXPECT_EQ(gui.backend->GetWindowCount(), 2);
    gui.backend->InjectMouseMove(native, 1, 1);  // too late: the backend forgot it
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 0);
}

// ---- showing, geometry, work areas ----

TEST_F(PortableTest, ShowingFromAWorkerWaitsForTheGuiThread)
{
    std::thread worker([&] { gui.system->ShowNativeWindow(&first); });
    // Joined before the check, so the request has certainly been made; the window is still hidden
    // because only the GUI thread's pump carries it out.
    worker.join();
    EXPECT_FALSE(gui.system->IsNativeVisible(&first));
    Pump();
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"show first"}));
    EXPECT_TRUE(gui.system->IsNativeVisible(&first));

    gui.system->ShowNativeWindow(&second);  // on the GUI thread: at once
    EXPECT_TRUE(gui.system->IsNativeVisible(&second));
    gui.system->HideNativeWindow(&second);
    EXPECT_FALSE(gui.system->IsNativeVisible(&second));
    EXPECT_FALSE(gui.windows->InputAllowed()) << "hiding blocks clicks for a moment";
}

TEST_F(PortableTest, MaximizeThenRestoreGivesTheRectangleBack)
{
    // A monitor is its full area and its work area, each as x, y, width, height, while YRect holds
    // inclusive corners. The second work area thus ends at 2000 + 1280 - 1 = 3279 and 30 + 994 - 1
    // = 1023.
    gui.backend->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                              {{2000, 0, 1280, 1024}, {2000, 30, 1280, 994}}});
    gui.system->SetNativeRect(&first, YRect{2100, 200, 2499, 499});
    gui.system->Maximize(&first);
    EXPECT_TRUE(gui.system->IsMaximized(&first));
    YRect rect;
    gui.system->GetNativeRect(rect, &first);
    EXPECT_EQ(rect, (YRect{2000, 30, 3279, 1023})) << "the work area of its own monitor";
    // Moving the window while it is maximized must not touch the rectangle kept for Restore.
    gui.system->SetNativeRect(&first, YRect{2010, 40, 2109, 139});
    // If this call saved the current rectangle again, Restore would give back 2010, 40 instead of
    // the place held before the first Maximize.
    gui.system->Maximize(&first);  // already maximized: nothing
    gui.system->GetNativeRect(rect, &first);
    EXPECT_EQ(rect, (YRect{2010, 40, 2109, 139}));
    gui.system->Restore(&first);
    EXPECT_FALSE(gui.system->IsMaximized(&first));
    gui.system->GetNativeRect(rect, &first);
    EXPECT_EQ(rect, (YRect{2100, 200, 2499, 499}));
    // The control's own position has to follow the native rectangle, or layout and screen would
    // disagree after a restore.
    EXPECT_EQ(first.GetPosition(), (YPoint{2100, 200}));

    gui.system->Minimize(&first);
    EXPECT_TRUE(gui.system->IsMinimized(&first));
    gui.system->Restore(&first);
    EXPECT_FALSE(gui.system->IsMinimized(&first));
}

TEST_F(PortableTest, TheWorkAreaOfAPointIsThatOfTheNearestMonitor)
{
    gui.backend->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                              {{2000, 0, 1280, 1024}, {2000, 30, 1280, 994}}});
    struct Case {
        YPoint point;
        YRect area;
    };
    // The last point lies outside both monitors: it is 977 px below the second, but 581 px to the
    // right of the first and 921 px below it, so the second is nearer in a straight line.
    const Case cases[] = {
        {{1950, 500}, {0, 0, 1919, 1039}},     // 31 from the first, 50 from the second
        {{1980, 500}, {2000, 30, 3279, 1023}}, // 61 and 20
        {{100, 100}, {0, 0, 1919, 1039}},
        {{2500, 2000}, {2000, 30, 3279, 1023}},
    };
    for (const Case& c : cases) {
        YRect area;
        gui.system->GetWorkArea(area, &c.point);
        EXPECT_EQ(area, c.area) << c.point.x << "," << c.point.y;
    }
    YRect primary;
    // Without a point the answer is the work area of the primary monitor, the first in the list.
    gui.system->GetWorkArea(primary, nullptr);
    EXPECT_EQ(primary, (YRect{0, 0, 1919, 1039}));
}

// ---- pixels, shapes, cursors, pointer ----

TEST_F(PortableTest, GetFrameReturnsThePresentedPixels)
{
    YControl window(nullptr, "framed");
    gui.MakeNative(&window, 0, 0, 40, 30);
    YDrawer* drawer = gui.system->GetWindowDrawer(&window);
    ASSERT_NE(drawer, nullptr);
    // The corners are inclusive, so 39 and 29 fill the whole 40 by 30 window.
    drawer->FillRectangle(0, 0, 39, 29, YColor{10, 20, 30, 255}, YColorOp::Copy);
    drawer->FillRectangle(5, 5, 9, 9, YColor{200, 100, 50, 255}, YColorOp::Copy);
    // Drawing changes only the window's bitmap; the invalidation and the pump are what present it
    // as a frame to the backend.
    gui.system->InvalidateNative(&window, YRect{0, 0, 40, 30}, true);
    Pump();
    YHeadlessWindowBackend::Frame frame = gui.backend->GetFrame(Native(&window));
    ASSERT_EQ(frame.width, 40);
    ASSERT_EQ(frame.height, 30);
    auto pixel = [&](int x, int y) { return YTestFramePixel(frame, x, y); };
    EXPECT_EQ(pixel(0, 0), (YColor{10, 20, 30, 255}));
    EXPECT_EQ(pixel(39, 29), (YColor{10, 20, 30, 255}));
    // Inside the small square from 5 to 9, while the two corner pixels above still show the
    // background.
    EXPECT_EQ(pixel(7, 7), (YColor{200, 100, 50, 255}));

    // A window image is the same bitmap with every alpha 255.
    drawer->FillRectangle(0, 0, 0, 0, YColor{1, 2, 3, 7}, YColorOp::Copy);
    YBitmap image;
    // No pump since the last fill, and the new pixel is there all the same, so the image comes
    // from the bitmap and not from the presented frame. Its alpha of 7 becomes 255.
    EXPECT_TRUE(gui.system->CaptureWindowImage(&window, image));
    ASSERT_EQ(image.GetWidth(), 40);
    EXPECT_EQ(image.GetPixels()[0], (YColor{1, 2, 3, 255}));
}

TEST_F(PortableTest, AFailedWindowLeavesNoDescriptor)
{
    YControl window(nullptr, "failed");
    // Makes only the next creation fail, so it has to come right before the call under test.
    gui.backend->FailNextCreates(1);
    try {
        gui.system->CreateNativeWindow(&window, "failed", true, {0, 0}, {10, 10}, 0);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.message), "Could not create native window.");
        EXPECT_EQ(e.code, 0);
    }
    // A descriptor left behind would make the control look as if it had a native window. Find
    // gives -1 for a missing tag, and the lookup by window has to agree with null.
    EXPECT_EQ(window.GetTaggedSlots().Find(YMSWindowsWindowDescriptor::kTag), -1);
    EXPECT_EQ(YMSWindowsWindowDescriptor::Of(&window), nullptr);
}

TEST_F(PortableTest, TitleOwnerShapeDragFrameCursorAndPointer)
{
    first.SetCaption("Caption", YCaptionType::None);
    // The caption is set on the control first; this call carries it over to the native window.
    gui.system->SetTitle(&first);
    EXPECT_EQ(gui.backend->GetTitle(Native(&first)), u"Caption");
    gui.system->SetOwnerWindow(&second, &first, true);
    EXPECT_EQ(gui.backend->GetOwner(Native(&second)), Native(&first));

    YAlphaMask mask;
    mask.Create(4, 3);
    mask.SetCoverage(1, 1, 100);  // only pixel (1, 1) is opaque enough
    // 100 and 99 sit on either side of the threshold, so the region is the single pixel given as
    // x, y, width, height: {1, 1, 1, 1}.
    mask.SetCoverage(2, 1, 99);
    gui.system->SetWindowRegion(&first, mask);
    EXPECT_EQ(gui.backend->GetShape(Native(&first)), (std::vector<YBackendRect>{{1, 1, 1, 1}}));

    gui.system->DrawDragFrame(&first, 10, 20, 30, 40, 0);
    EXPECT_EQ(gui.backend->GetDragFrames(), (std::vector<YBackendRect>{{10, 20, 30, 40}}));
    gui.system->DrawDragFrame(&first, 10, 20, 30, 40, 0);
    EXPECT_TRUE(gui.backend->GetDragFrames().empty()) << "drawing it twice removes it";

    YCursor cursor;
    auto image = std::make_unique<YBitmap>(2, 2, false);
    cursor.SetImage(std::move(image));
    // The first call makes a native cursor and stores it in a tagged slot of the YCursor. The
    // second finds it there and shows the same handle instead of making another.
    gui.system->SetNativeCursor(cursor);
    YBackendCursor shown = gui.backend->GetCursor();
    EXPECT_NE(shown, 0u);
    gui.system->SetNativeCursor(cursor);
    EXPECT_EQ(gui.backend->GetCursor(), shown) << "kept under W3CD";
    EXPECT_GE(cursor.GetTaggedSlots().Find(YCursor::kWin32CursorTag), 0);

    gui.backend->SetPointer(130, 150);
    YPoint position;
    gui.system->GetScreenCursorPos(position);
    EXPECT_EQ(position, (YPoint{130, 150}));
    // Client coordinates are relative to the window's origin at (100, 100): 130 - 100 = 30 and 150
    // - 100 = 50. Setting works the other way, so (5, 6) lands on the screen at (105, 106).
    gui.system->GetClientCursorPos(&first, position);
    EXPECT_EQ(position, (YPoint{30, 50}));
    EXPECT_TRUE(gui.system->SetClientCursorPos(&first, {5, 6}));
    gui.system->GetScreenCursorPos(position);
    EXPECT_EQ(position, (YPoint{105, 106}));
    // The backend can refuse to move the pointer, and the caller has to learn of it through the
    // return value.
    gui.backend->SetWarpFails(true);
    EXPECT_FALSE(gui.system->SetClientCursorPos(&first, {0, 0}));

    gui.backend->InjectFocus(Native(&second));
    EXPECT_EQ(gui.system->GetForegroundOwnWindow(), &second);
    int kind = 0;
    gui.system->GetKind(kind);
    EXPECT_EQ(kind, 3);
}

// ---- the message-loop counter ----

TEST_F(PortableTest, MessagesRefusedWhileAnotherThreadIsInsideComeBackLater)
{
    // A worker inside the window system shows a window (posted to the GUI thread, which takes
    // it while the worker is still inside); input, a posted message and a resize arrive too.
    TestSignal inside;
    TestSignal release;
    std::thread worker([&] {
        // Lives until the lambda returns, so the worker counts as inside for the whole wait on
        // release.
        YWindowSystemPortable::CounterGuard counter(*gui.system);
        gui.system->ShowNativeWindow(&second);
        inside.Set();
        release.Wait();
    });
    inside.Wait();
    EXPECT_TRUE(gui.system->IsAnotherThreadInside());
    gui.backend->InjectButton(Native(&first), YRawInput::Left, true, 1, 1);
    Post(kOrdinary, &first);
    gui.backend->InjectResize(Native(&first), 120, 90);
    // Each of the four is taken once, refused and kept for later. They count as processed, and the
    // pump returns instead of picking the same messages up again without end.
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 4);
    EXPECT_TRUE(procedure.log.empty()) << "all refused";
    EXPECT_FALSE(gui.system->IsNativeVisible(&second));
    release.Set();
    // The guard is gone only when the worker has finished, so the pump must wait for the join;
    // before it, messages could be refused again.
    worker.join();
    Pump();
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"show second", "ldown first",
                                                       "ordinary first", "size first"}))
        << "every refused message comes back, in its order";
    EXPECT_TRUE(gui.system->IsNativeVisible(&second));
    // The resize takes effect only now, when its message is finally handled.
    EXPECT_EQ(first.GetSize(), (YSize{120, 90}));
}

TEST_F(PortableTest, TheGuiThreadsOwnCountNeverRefuses)
{
    // Raises the count of the GUI thread itself, as a nested loop would. Only a count held by
    // another thread may cause a refusal; otherwise a handler that runs a loop would never get a
    // message.
    YWindowSystemPortable::CounterGuard outer(*gui.system);
    EXPECT_EQ(gui.system->GetCounterForThisThread(), 1);
    Post(kOrdinary, &first);
    EXPECT_EQ(gui.system->ProcessPendingMessages(), 1);
    EXPECT_EQ(procedure.log, (std::vector<std::string>{"ordinary first"}));
    EXPECT_FALSE(gui.system->IsAnotherThreadInside());
}

// ---- the fixture's helpers ----

TEST_F(PortableTest, PressButtonAndTypeIntoInjectAtTheNamedControl)
{
    YControl button(&first, "ok");
    button.SetOrigin({20, 30});
    // With a size of zero the button shrinks to its origin, so the click has to land at exactly
    // (20, 30) in first, whatever point inside the control the helper aims at.
    gui.system->SetNativeSize(&button, {0, 0});
    gui.PressButton(&first, "ok");
    gui.TypeInto(&first, "ok", u"hi");
    Pump();
    // The button has no native window, so all input is logged under first. TypeInto clicks before
    // it types, and since the clock has not moved its press pairs with the one from PressButton as
    // a double click. The two characters are h and i.
    EXPECT_EQ(procedure.log,
              (std::vector<std::string>{"move first", "ldown first", "lup first", "move first",
                                        "ldbl first", "lup first", "char first", "char first"}));
    EXPECT_EQ(procedure.messages[1].event.x, 20);
    EXPECT_EQ(procedure.messages[1].event.y, 30);
    // A name that matches no control throws, so a misspelled name cannot pass as a click that did
    // nothing.
    EXPECT_THROW(gui.PressButton(&first, "missing"), YException);
}

// ---- backend choice ----

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnvironment {
public:
    // A null value unsets the variable. Only the pointer to the name is kept, so the name must
    // outlive the object, as a string literal does.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied before the change, because the pointer from getenv may become
        // invalid once the variable is set or removed.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the old value or removes the variable if there was none. Nested scopes of one name
    // must end in reverse order, which block scope ensures.
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    // Tells a variable that was set to an empty string from one that was not set; m_old is empty
    // in both cases.
    bool m_had = false;
};

} // namespace

TEST(YWindowBackendChoice, HeadlessWhenAskedElseADisplayIsNeeded)
{
    // Cleared for the whole test, so the result does not depend on whether the machine running it
    // has a display.
    ScopedEnvironment display("DISPLAY", nullptr);
    {
        // Lives in its own block, so the variable is back to its old state before the second half
        // of the test sets it to "headless".
        ScopedEnvironment backend("Y_WINDOW_BACKEND", nullptr);
        try {
            YCreateWindowBackend(false);
            FAIL() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.message), "No display is available. Start the program on a desktop, "
                                       "or set DISPLAY to the display to use (such as :0).");
            EXPECT_EQ(e.code, 0);
        }
        // With the same empty environment, the argument alone is enough to get the headless
        // backend, without an error about the display.
        EXPECT_STREQ(YCreateWindowBackend(true)->GetName(), "headless") << "a test's request";
    }
    ScopedEnvironment backend("Y_WINDOW_BACKEND", "headless");
    EXPECT_STREQ(YCreateWindowBackend(false)->GetName(), "headless");
    // No backend is passed in, so the name in the description shows that the factory took its
    // choice from the environment variable.
    std::unique_ptr<YWindowSystem> system(YCreatePortableWindowSystem());
    YWindowSystemDescription description;
    system->GetDescription(description);
    EXPECT_EQ(Text(description.name), "Portable window system (headless)");
}
