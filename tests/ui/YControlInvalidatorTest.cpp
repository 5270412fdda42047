/*
 * Tests how YControlInvalidator turns areas marked on one thread into a repaint on the GUI thread.
 * AddDirtyRect gathers the area, a pass raises an event that waits in the window system, and
 * running the pending events takes the area and invalidates the control. Passes come from direct
 * calls of Process and from the shared YControlInvalidatorThread, so where an area is waiting the
 * tests check a lower bound on the pending count. The last test leaves the invalidator out and has
 * two workers invalidate controls while the GUI thread paints.
 */
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YPaintingStyle.h"
#include "tests/support/YTestColours.h"
#include "tests/support/YTestPainting.h"
#include "ui/YControlInvalidator.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

// A created 40 x 30 window (blue) holding a 16 x 16 control at 20, 10.
class InvalidatorTest : public ::testing::Test {
protected:
    InvalidatorTest() : style(new YPaintingStyle), gui(style), window(nullptr, "window")
    {
        YTestPlace(window, YControlType::Window, 0, 0, 40, 30);
        gui.MakeNative(&window, 0, 0, 40, 30);
        window.SetFlag(YControlFlag::WindowCreated, true);
        graph = new YControl(&window, "graph");
        YTestPlace(*graph, YControlType::Control, 20, 10, 16, 16);
        style->SetColour(&window, kPureBlue);
    }

    void Pump() { YTestPumpAll(*gui.system); }
    YHeadlessWindowBackend::Frame Frame() { return gui.backend->GetFrame(gui.Native(&window)); }

    // Declaration order is construction order: gui is built from style, and window follows gui so
    // that it is destroyed while the fixture still stands.
    YPaintingStyle* style;  // owned by the singleton
    YHeadlessFixture gui;
    YControl window;
    YControl* graph;
};

} // namespace

TEST_F(InvalidatorTest, AWorkersDirtyAreaIsRepaintedWithoutInput)
{
    YControlInvalidator invalidator(graph);
    style->SetColour(graph, kPureGreen);
    struct Ender : YEventTarget {
        YControl* window = nullptr;
        static void OnPainted(YEventTarget* target, const YOnNotifyParams*)
        {
            YGetWindows()->GetWindowSystem()->EndModal(static_cast<Ender*>(target)->window, 1);
        }
    } ender;
    ender.window = &window;
    graph->GetPaintedCallback().Connect(&ender, &Ender::OnPainted);

    // Joined on every way out: a loop that trips the idle guard fails the test, not the program.
    const uint64_t waits = gui.backend->GetWaitCount();
    std::jthread worker([&] {
        // The count was read before the loop started, so the area is added only when the GUI
        // thread has gone to wait, with no input to wake it.
        gui.backend->WaitUntilWaiting(waits);
        invalidator.AddDirtyRect({5, 5, 9, 9});
    });
    gui.system->RunModalLoop(&window);
    worker.join();

    EXPECT_TRUE(invalidator.GetDirtyRect().IsEmpty());
    YHeadlessWindowBackend::Frame frame = Frame();
    ASSERT_EQ(frame.width, 40);
    // The area is relative to graph at 20, 10 and its edges are inclusive: 5, 5 to 9, 9 becomes
    // 25, 15 to 29, 19 in the window, and the columns 24 and 30 lie just outside.
    EXPECT_EQ(YTestFramePixel(frame, 25, 15), kPureGreen);
    EXPECT_EQ(YTestFramePixel(frame, 29, 19), kPureGreen);
    EXPECT_EQ(YTestFramePixel(frame, 24, 15), (YColor{0, 0, 0, 0}))
        << "only the dirty area is presented";
    EXPECT_EQ(YTestFramePixel(frame, 30, 19), (YColor{0, 0, 0, 0}));
}

TEST_F(InvalidatorTest, EmptyRectanglesNeverRaiseAndNoOwnerRepaintsNothing)
{
    YControlInvalidator invalidator(graph);
    // Edges are inclusive, so a right edge of -1 against a left of 0 makes width 0, and a bottom
    // of 3 against a top of 4 makes height 0.
    for (YRect empty : {YRect(), YRect{0, 0, -1, 5}, YRect{3, 4, 9, 3}}) {
        invalidator.AddDirtyRect(empty);
        invalidator.Process(gui.windows.get());
        EXPECT_EQ(gui.windows->GetPendingCount(), 0);
    }

    YControlInvalidator ownerless(nullptr);
    ownerless.AddDirtyRect({1, 1, 2, 2});
    ownerless.Process(gui.windows.get());
    ownerless.Process(gui.windows.get());  // each pass raises again until the area is taken
    EXPECT_GE(gui.windows->GetPendingCount(), 2);
    gui.windows->ExecutePendingEvents();
    EXPECT_EQ(ownerless.GetDirtyRect(), (YRect{1, 1, 2, 2}));
    EXPECT_FALSE(graph->IsDirty());
}

TEST_F(InvalidatorTest, AnAreaNobodyTakesIsRaisedAgainEveryPass)
{
    // The thread wakes at once for a new area, then raises it once a pass, 50 ms apart, until
    // the GUI thread takes it: neither once only nor without pause.
    YControlInvalidator invalidator(graph);
    // Returns when count events are pending or after ten seconds, so the caller must check the
    // count again to tell the two apart.
    auto waitForRaises = [&](int count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gui.windows->GetPendingCount() < count && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::chrono::steady_clock::now();
    };
    const auto start = std::chrono::steady_clock::now();
    invalidator.AddDirtyRect({1, 1, 2, 2});
    const auto third = waitForRaises(3);
    ASSERT_GE(gui.windows->GetPendingCount(), 3);
    // The first raise may come at once, but the third has two full passes before it: 2 x 50 ms
    // gives at least 100 ms.
    EXPECT_GE(third - start, std::chrono::milliseconds(2 * YControlInvalidatorThread::kPassMilliseconds));
    gui.windows->ExecutePendingEvents();
    EXPECT_TRUE(invalidator.GetDirtyRect().IsEmpty());
}

TEST_F(InvalidatorTest, RepeatedRaisesRepaintOnce)
{
    YControlInvalidator invalidator(graph);
    invalidator.AddDirtyRect({0, 0, 3, 3});
    invalidator.AddDirtyRect({2, 2, 4, 5});
    invalidator.Process(gui.windows.get());
    invalidator.Process(gui.windows.get());
    gui.windows->ExecutePendingEvents();
    // The two areas are joined to their bounding rectangle: 0, 0 to 3, 3 and 2, 2 to 4, 5 give 0,
    // 0 to 4, 5. The first event takes it and later ones find nothing left.
    EXPECT_EQ(graph->GetPendingPaintRect(), (YRect{0, 0, 4, 5}));
    Pump();
    EXPECT_EQ(style->CountOf("DrawControl graph"), 1);
}

TEST_F(InvalidatorTest, OwnersDestroyedDuringPassesAreNeverProcessedAgain)
{
    const int before = YControlInvalidatorThread::Global().GetCount();
    for (int round = 0; round < 200; ++round) {
        auto* control = new YControl(&window, "");
        YTestPlace(*control, YControlType::Control, 0, 0, 4, 4);
        auto invalidator = std::make_unique<YControlInvalidator>(control);
        invalidator->AddDirtyRect({0, 0, 1, 1});
        if (round % 3 == 0)
            YControlInvalidatorThread::Global().ProcessAll();
        // The invalidator goes before the control it points to. In rounds 0, 7, 14 and so on the
        // events run when both are gone, so an event still pending must not touch either.
        invalidator.reset();
        delete control;
        if (round % 7 == 0)
            gui.windows->ExecutePendingEvents();
    }
    EXPECT_EQ(YControlInvalidatorThread::Global().GetCount(), before);
    gui.windows->ExecutePendingEvents();
    EXPECT_EQ(gui.windows->GetPendingCount(), 0);
}

TEST_F(InvalidatorTest, WorkersInvalidatingWhileTheGuiThreadPaints)
{
    std::vector<YControl*> children;
    for (int i = 0; i < 2; ++i) {
        auto* child = new YControl(&window, "");
        YTestPlace(*child, YControlType::Control, 2 + 19 * i, 2, 17, 26);
        children.push_back(child);
    }
    window.Invalidate();
    Pump();

    // Stopped and joined on every way out.
    std::vector<std::jthread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back([&, i](std::stop_token stop) {
            std::mt19937 random(uint32_t(i + 1));
            YControl* child = children[size_t(i)];
            for (int k = 0; !stop.stop_requested(); ++k) {
                style->SetColour(child, YColor{uint8_t(k), uint8_t(i * 100), uint8_t(k >> 8), 255});
                int x = int(random() % 17), y = int(random() % 26);
                child->InvalidateRect({x, y, x + int(random() % 6), y + int(random() % 6)});
            }
            // A last fixed colour and a full request give the child a known final state, whatever
            // was painted in between.
            style->SetColour(child, YColor{uint8_t(i), 7, 7, 255});
            child->Invalidate();
        });
    for (int paints = 0; paints < 1000;)
        paints += gui.system->ProcessPendingMessages() > 0;
    for (std::jthread& worker : workers)
        worker.request_stop();
    workers.clear();
    Pump();
    const YHeadlessWindowBackend::Frame stressed = Frame();

    // A full repaint must not change a pixel; a request lost in the race would have left an old
    // colour in the first frame.
    window.Invalidate();
    Pump();
    EXPECT_EQ(stressed.pixels, Frame().pixels);
    EXPECT_EQ(YTestFramePixel(stressed, 10, 10), (YColor{0, 7, 7, 255}));
    EXPECT_EQ(YTestFramePixel(stressed, 30, 10), (YColor{1, 7, 7, 255}));
}
