/*
 * Tests events that either queue a record for a processor or call their handlers at once. Raise
 * copies the record into the event's queue and notes the event with the processor; ProcessEvents
 * later delivers the raises in their overall order. Call skips the queue and leaves the processor
 * in the record null. Recorder targets write what they receive to a shared log, so a single
 * comparison shows who was called, with what and in which order. Further tests cover lifetimes:
 * targets, events and processors that disappear before, during or after a delivery, also with
 * several threads at work.
 */
#include "core/YEvent.h"
#include "core/YException.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSync.h"
#include "tests/support/YTestText.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using TextEvent = YEvent<YOnStringParams>;

// Keeps the low byte of each character, which is enough for the ASCII texts used here.
std::string Narrow(const YString& text)
{
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i)
        narrow.push_back(char(text[i]));
    return narrow;
}

// A target that writes "name:text" to a shared log and may run an action after that.
class Recorder : public YEventTarget {
public:
    // The log is kept by reference and must outlive the recorder; the fixture's log does.
    Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    static void OnText(YEventTarget* target, const YOnStringParams* params)
    {
        // Valid because this handler is connected together with a Recorder as its target.
        auto* self = static_cast<Recorder*>(target);
        self->m_log.push_back(self->m_name + ":" + Narrow(params->text));
        self->lastProcessor = params->processor;
        // Comes after the logging, so the entry is there even if the action throws or destroys the
        // event.
        if (self->action)
            self->action(*params);
    }

    std::function<void(const YOnStringParams&)> action;
    YEventProcessor* lastProcessor = nullptr;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

YOnStringParams Text(const char* text)
{
    YOnStringParams params;
    params.text = YString::FromBytes(text);  // owned text: a leak of a queued copy shows
    return params;
}

class YEventTest : public ::testing::Test {
protected:
    using Log = std::vector<std::string>;
    // Members of the fixture outlive the locals of a test body, so events with raises still queued
    // are destroyed while the processor exists.
    TestProcessor processor;
    Log log;
};

} // namespace

TEST_F(YEventTest, EventWithoutHandlersQueuesNothing)
{
    TextEvent event;
    // False tells the raiser that nobody listens; no record is stored for a handler that might
    // connect later.
    EXPECT_FALSE(event.Raise(&processor, Text("1")));
    EXPECT_FALSE(event.Call(Text("1")));
    EXPECT_EQ(event.GetQueuedCount(), 0);
    EXPECT_EQ(processor.GetPendingCount(), 0);
}

TEST_F(YEventTest, RaisesAreDeliveredInRaiseOrderAcrossEvents)
{
    TextEvent a, b;
    Recorder ra(log, "A"), rb(log, "B");
    a.Connect(&ra, &Recorder::OnText);
    b.Connect(&rb, &Recorder::OnText);

    YOnStringParams foreign = Text("1");
    foreign.processor = reinterpret_cast<YEventProcessor*>(0x1234);  // overwritten by the raise
    EXPECT_TRUE(a.Raise(&processor, foreign));
    EXPECT_TRUE(b.Raise(&processor, Text("2")));
    EXPECT_TRUE(a.Raise(&processor, Text("3")));
    EXPECT_TRUE(log.empty()) << "raising calls nothing";
    EXPECT_EQ(processor.GetPendingCount(), 3);
    EXPECT_EQ(processor.GetWakeUps(), 0) << "raising does not wake the processor";

    // The raises of a and b come out interleaved as they were made, not grouped by event.
    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"A:1", "B:2", "A:3"}));
    EXPECT_EQ(ra.lastProcessor, &processor);
    EXPECT_EQ(processor.GetPendingCount(), 0);
    EXPECT_EQ(a.GetQueuedCount(), 0);
}

TEST_F(YEventTest, RaiseMadeByAHandlerIsDeliveredInTheSameRunAfterEarlierRaises)
{
    TextEvent a, b, c;
    Recorder ra(log, "A"), rb(log, "B"), rc(log, "C");
    a.Connect(&ra, &Recorder::OnText);
    b.Connect(&rb, &Recorder::OnText);
    c.Connect(&rc, &Recorder::OnText);
    // This raise joins the end of the queue, behind "2" for C. It is still delivered in the
    // running ProcessEvents, which goes on until the queue is empty.
    ra.action = [&](const YOnStringParams&) { b.Raise(&processor, Text("from A")); };

    a.Raise(&processor, Text("1"));
    c.Raise(&processor, Text("2"));
    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"A:1", "C:2", "B:from A"}));
}

TEST_F(YEventTest, TargetConnectedTwiceIsCalledTwiceAndDisconnectedOnce)
{
    TextEvent event;
    auto target = std::make_unique<Recorder>(log, "T");
    Recorder other(log, "O");
    event.Connect(target.get(), &Recorder::OnText);
    event.Connect(&other, &Recorder::OnText);
    event.Connect(target.get(), &Recorder::OnText);
    // The target lists the event once although the event holds two records for it.
    EXPECT_EQ(target->GetEventCount(), 1);

    event.Raise(&processor, Text("1"));
    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"T:1", "O:1", "T:1"}));

    event.Raise(&processor, Text("2"));
    // The destructor removes both of the target's records. Raise "2" stays queued and reaches the
    // handler that is left, since handlers are looked up at delivery and not at the raise.
    target.reset();  // destroyed before the delivery
    EXPECT_EQ(event.GetHandlerCount(), 1);
    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"T:1", "O:1", "T:1", "O:2"}));
}

TEST_F(YEventTest, CancelledAndDestroyedEventsDeliverNothing)
{
    TextEvent cancelled, kept;
    auto destroyed = std::make_unique<TextEvent>();
    Recorder r1(log, "C"), r2(log, "K"), r3(log, "D");
    cancelled.Connect(&r1, &Recorder::OnText);
    kept.Connect(&r2, &Recorder::OnText);
    destroyed->Connect(&r3, &Recorder::OnText);

    // The raises of two events alternate, so cancelling one has to pick its entries from between
    // those of the other.
    for (const char* text : {"1", "2", "3"}) {
        cancelled.Raise(&processor, Text(text));
        destroyed->Raise(&processor, Text(text));
    }
    kept.Raise(&processor, Text("4"));
    // Drops the queued raises here and at the processor but keeps the connections, so raise "5"
    // arrives below.
    cancelled.CancelPending();
    destroyed.reset();
    EXPECT_EQ(cancelled.GetQueuedCount(), 0);
    EXPECT_EQ(processor.GetPendingCount(), 1);
    // Destroying an event also removes it from the lists of its targets.
    EXPECT_EQ(r3.GetEventCount(), 0);

    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"K:4"}));

    cancelled.Raise(&processor, Text("5"));
    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"K:4", "C:5"}));
}

TEST_F(YEventTest, EventDeliveredEarlierOutlivesItsProcessor)
{
    // A control's event outlives the GUI that delivered its raises; destroying the event then
    // must not reach the processor (the sanitizer build catches the access).
    TextEvent event;
    Recorder r(log, "E");
    event.Connect(&r, &Recorder::OnText);
    {
        // Gone before the event is, which is allowed because its queue has been emptied by then.
        TestProcessor shortLived;
        event.Raise(&shortLived, Text("1"));
        shortLived.ProcessEvents();
    }
    EXPECT_EQ(log, (Log{"E:1"}));
    EXPECT_EQ(event.GetQueuedCount(), 0);
}

TEST_F(YEventTest, CallRunsAtOnceAndForwardKeepsTheCharacterOfTheFirstEvent)
{
    TextEvent first, second;
    Recorder target(log, "S");
    // The second event is the target here and Forward its handler, so a record passes through both
    // events.
    first.Connect(&second, &TextEvent::Forward);
    second.Connect(&target, &Recorder::OnText);
    EXPECT_EQ(second.GetEventCount(), 1) << "an event is a target too";

    EXPECT_TRUE(first.Call(Text("now")));
    EXPECT_EQ(log, (Log{"S:now"}));
    // A null processor marks a direct call, and forwarding must keep it so. In the raised case
    // below the final handler sees the processor instead.
    EXPECT_EQ(target.lastProcessor, nullptr);
    EXPECT_EQ(processor.GetPendingCount(), 0);

    first.Raise(&processor, Text("queued"));
    EXPECT_EQ(log.size(), 1u);
    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"S:now", "S:queued"}));
    EXPECT_EQ(target.lastProcessor, &processor);
}

TEST_F(YEventTest, ThrowingHandlerEndsItsRaiseOnlyAndReleasesTheLock)
{
    TextEvent event;
    Recorder thrower(log, "T"), after(log, "A");
    thrower.action = [](const YOnStringParams& params) {
        if (Narrow(params.text) == "1")
            throw YException("handler failed");
    };
    event.Connect(&thrower, &Recorder::OnText);
    event.Connect(&after, &Recorder::OnText);
    event.Raise(&processor, Text("1"));
    event.Raise(&processor, Text("2"));

    // The exception leaves ProcessEvents. The second handler misses raise "1", and raise "2"
    // remains queued for the next run.
    EXPECT_THROW(processor.ProcessEvents(), YException);
    EXPECT_EQ(log, (Log{"T:1"}));
    EXPECT_EQ(event.GetQueuedCount(), 1) << "the failed raise is consumed";
    // Tried from another thread, because a lock still held by this one might let its own thread in
    // again.
    std::thread([] {
        EXPECT_EQ(YEventLock().Acquire(0), 0) << "the lock was released";
        YEventLock().Release();
    }).join();

    processor.ProcessEvents();
    EXPECT_EQ(log, (Log{"T:1", "T:2", "A:2"}));
}

TEST_F(YEventTest, DeliverWithNothingQueuedIsAnIndexError)
{
    TextEvent event;
    Recorder target(log, "T");
    event.Connect(&target, &Recorder::OnText);
    // Calling Deliver without a queued raise is an error of the caller and is reported, not
    // ignored.
    EXPECT_YEXCEPTION(event.Deliver(), u"Index out of range.", 0);
}

// A delivery calls the records present when it starts, skipping those removed meanwhile; an
// immediate call also reaches records connected while it runs.
TEST_F(YEventTest, HandlersConnectedOrRemovedDuringADelivery)
{
    for (bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "delivery" : "call");
        log.clear();
        TextEvent event;
        Recorder first(log, "1"), removed(log, "2"), added(log, "3");
        bool changed = false;
        first.action = [&](const YOnStringParams&) {
            // The exchange returns the old flag and sets it, so the change is made during the
            // first call only. Otherwise the call with "b" would connect added a second time.
            if (!std::exchange(changed, true)) {
                event.DisconnectTarget(&removed);
                event.Connect(&added, &Recorder::OnText);
            }
        };
        event.Connect(&first, &Recorder::OnText);
        event.Connect(&removed, &Recorder::OnText);
        if (queued) {
            event.Raise(&processor, Text("a"));
            processor.ProcessEvents();
            // The removed handler is skipped and the added one is not reached, because the
            // delivery is limited to the records it started with.
            EXPECT_EQ(log, (Log{"1:a"}));
        } else {
            event.Call(Text("a"));
            EXPECT_EQ(log, (Log{"1:a", "3:a"}));
        }
        log.clear();
        // Whichever way the change was made, the event now holds the same two records.
        event.Call(Text("b"));
        EXPECT_EQ(log, (Log{"1:b", "3:b"}));
    }
}

TEST_F(YEventTest, HandlerDestroyingItsOwnEventEndsTheDelivery)
{
    for (bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "delivery" : "call");
        log.clear();
        auto event = std::make_unique<TextEvent>();
        Recorder closer(log, "C"), later(log, "L");
        // The function that is running belongs to closer and not to the event, so it survives the
        // reset. The event must not touch its own members once the handler returns.
        closer.action = [&](const YOnStringParams&) { event.reset(); };
        event->Connect(&closer, &Recorder::OnText);
        event->Connect(&later, &Recorder::OnText);
        if (queued) {
            event->Raise(&processor, Text("1"));
            event->Raise(&processor, Text("2"));
            processor.ProcessEvents();
        } else {
            event->Call(Text("1"));
        }
        // Neither the later handler nor the queued raise "2" may run, and the processor must have
        // forgotten both raises.
        EXPECT_EQ(log, (Log{"C:1"}));
        EXPECT_EQ(later.GetEventCount(), 0);
        EXPECT_EQ(processor.GetPendingCount(), 0);
    }
}

// Worker threads raise and wake the processor while the test thread delivers; each thread's raises
// arrive in order. Other threads meanwhile create, raise and destroy their own events.
TEST_F(YEventTest, RaisesFromManyThreadsArriveInOrderWhileEventsComeAndGo)
{
    constexpr int kRaisers = 3, kRaises = 200;
    TextEvent events[kRaisers];
    // The next index expected from each raiser. The handlers run on the test thread inside
    // ProcessEvents, so this and the counters below need no lock.
    std::vector<int> next(kRaisers, 0);
    int outOfOrder = 0, transient = 0;
    struct Sink : YEventTarget {
        std::function<void(const YOnStringParams&)> onText;
        static void OnText(YEventTarget* target, const YOnStringParams* params)
        {
            static_cast<Sink*>(target)->onText(*params);
        }
    } sink;
    sink.onText = [&](const YOnStringParams& params) {
        std::string text = Narrow(params.text);
        if (text[0] == 't') {
            ++transient;
            return;
        }
        // "2:15" is raise 15 of thread 2. Taking one character for the thread works while there
        // are at most ten raisers.
        int thread = text[0] - '0', index = std::stoi(text.substr(2));
        if (index != next[size_t(thread)]++)
            ++outOfOrder;
    };
    for (TextEvent& event : events)
        event.Connect(&sink, &Sink::OnText);

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kRaisers; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRaises; ++i) {
                std::string text = std::to_string(t) + ":" + std::to_string(i);
                events[t].Raise(&processor, Text(text.c_str()));
                processor.WakeUp();
            }
            // Counted before the last wake-up, so the test thread finds the new value when it
            // wakes and does not wait again for a signal that never comes.
            ++finished;
            processor.WakeUp();
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < kRaises; ++i) {
            // Lives for one round only. Its raise is either delivered in time or dropped with the
            // event, both of which are fine, so the test sets just an upper limit for these.
            TextEvent event;
            event.Connect(&sink, &Sink::OnText);
            event.Raise(&processor, Text("t"));
            processor.WakeUp();
        }
        ++finished;
        processor.WakeUp();
    });

    int seen = 0;
    while (finished < kRaisers + 1) {
        // The last result is handed back so that a wake-up arriving during ProcessEvents is not
        // missed.
        seen = processor.WaitForWakeUp(seen);
        processor.ProcessEvents();
    }
    for (std::thread& thread : threads)
        thread.join();
    // Raises made after the last pass of the loop, but before the final thread counted itself as
    // finished, are still queued here.
    processor.ProcessEvents();

    // Together with the final index of 200 for each raiser, this shows that no raise was lost,
    // doubled or swapped.
    EXPECT_EQ(outOfOrder, 0);
    for (int t = 0; t < kRaisers; ++t)
        EXPECT_EQ(next[size_t(t)], kRaises);
    EXPECT_LE(transient, kRaises);
    EXPECT_EQ(processor.GetPendingCount(), 0);
}

namespace {

struct Item : YObject {};

// Keeps the last record a handler received.
template <class Params>
struct Captured : YEventTarget {
    static void On(YEventTarget* target, const Params* params)
    {
        auto* self = static_cast<Captured*>(target);
        // Copied, so that the test can look at the record after the delivery has ended.
        self->last = *params;
        ++self->calls;
    }
    Params last{};
    int calls = 0;
};

// Event and target share one Params, so a mismatched pair does not compile.
template <class Params>
void Listen(YEvent<Params>& event, Captured<Params>& captured)
{
    event.Connect(&captured, &Captured<Params>::On);
}

} // namespace

// The click, menu and item records travel like the others: a raise fills in the processor, a call
// passes the record as built; the payload arrives unchanged.
TEST_F(YEventTest, ClickMenuAndItemRecordsArriveAsRaised)
{
    // Provides distinct non-null addresses to stand for a control and a menu. They are compared
    // but must never be dereferenced.
    int anchors[3] = {};
    auto* control = reinterpret_cast<YControl*>(&anchors[0]);
    auto* menu = reinterpret_cast<YMenu*>(&anchors[1]);
    Item item;

    YEvent<YOnClickParams> click;
    YEvent<YOnMenuParams> choice;
    YEvent<YOnItemParams<Item*>> selection;
    Captured<YOnClickParams> clicks;
    Captured<YOnMenuParams> choices;
    Captured<YOnItemParams<Item*>> selections;
    Listen(click, clicks);
    Listen(choice, choices);
    Listen(selection, selections);

    // The first field is the processor, left null here and filled in by the raise.
    EXPECT_TRUE(click.Raise(&processor, {nullptr, control, 12, -3}));
    EXPECT_TRUE(choice.Raise(&processor, {nullptr, control, menu, &item}));
    EXPECT_TRUE(selection.Raise(&processor, {nullptr, control, &item}));
    // Nothing has arrived yet, so the values checked below come from the queued copies.
    EXPECT_EQ(clicks.calls + choices.calls + selections.calls, 0);
    processor.ProcessEvents();

    EXPECT_EQ(clicks.last.processor, &processor);
    EXPECT_EQ(clicks.last.control, control);
    EXPECT_EQ(clicks.last.x, 12);
    EXPECT_EQ(clicks.last.y, -3);
    EXPECT_EQ(choices.last.processor, &processor);
    EXPECT_EQ(choices.last.menuBar, control);
    EXPECT_EQ(choices.last.menu, menu);
    EXPECT_EQ(choices.last.item, &item);
    EXPECT_EQ(selections.last.processor, &processor);
    EXPECT_EQ(selections.last.control, control);
    EXPECT_EQ(selections.last.item, &item);

    // An entry of the bar itself has no menu.
    EXPECT_TRUE(choice.Call({nullptr, control, nullptr, &item}));
    // The earlier raise had left the processor set here, so null shows that the call passed on its
    // own record.
    EXPECT_EQ(choices.last.processor, nullptr);
    EXPECT_EQ(choices.last.menu, nullptr);
    EXPECT_EQ(choices.calls, 2);
}
