// The portable window system over the X11 backend: what it makes of real server input, at the
// window procedure and at the controls it routes the input to.
#include "drawer/YDrawer.h"
#include "graphics/YBitmap.h"
#include "graphics/YColorOp.h"
#include "platform/YX11Probe.h"
#include "platform/YX11WindowBackend.h"
#include "tests/support/YFakeApplicationInfo.h"
#include "tests/support/YRecordingStyle.h"
#include "tests/ui/x11/YX11FileTaker.h"
#include "tests/ui/x11/YX11TestServer.h"
#include "ui/YControl.h"
#include "ui/YWindowProc.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// The GUI singleton over the X11 backend on the tests' server, on the real clock.
class X11PortableTest : public ::testing::Test, public YWindowProcedure {
protected:
    X11PortableTest()
        : backend(std::make_shared<YX11WindowBackend>(
              YX11TestDisplay().c_str(),
              [](const std::string& text) { throw std::runtime_error(text); })),
          probe(YX11TestDisplay())
    {
        system = new YWindowSystemPortable(backend);
        windows = std::make_unique<YWindows>(&application, new YRecordingStyle, system);
        m_previous = YExchangeWindows(windows.get());
        system->SetWindowProcedure(this);
    }
    ~X11PortableTest() override
    {
        system->SetWindowProcedure(nullptr);
        YExchangeWindows(m_previous);
        windows.reset();
    }

    void HandleMessage(YWindowMessage& message) override
    {
        messages.push_back(message);
        system->GetWindowProc().HandleMessage(message);
    }

    // A shown native window with its client area at x, y.
    void MakeNative(YControl* window, int x, int y, int width, int height)
    {
        window->CreateWindowLock();
        system->CreateNativeWindow(window, window->GetName(), true, {x, y}, {width, height}, 0);
        window->SetFlag(YControlFlag::NativeWindow, true);
        window->SetPosition({x, y});
        window->SetSizeField({width, height});
        windows->AddWindow(window);
        system->ShowNativeWindow(window);
    }
    // Reads input and dispatches until done() or the time is up: milliseconds when given, else
    // the test's deadline.
    bool PumpUntil(const std::function<bool()>& done, int64_t milliseconds = -1)
    {
        const int64_t until =
            YPlatformMilliseconds() + (milliseconds >= 0 ? milliseconds : YTestMillisecondsLeft());
        for (;;) {
            while (system->ProcessPendingMessages() > 0) {
            }
            if (done())
                return true;
            int64_t now = YPlatformMilliseconds();
            if (now >= until)
                return false;
            backend->Wait(std::min(until, now + 20));
        }
    }
    std::vector<uint32_t> Ids(uint32_t from, uint32_t to)
    {
        std::vector<uint32_t> ids;
        for (const YWindowMessage& message : messages)
            if (message.message >= from && message.message <= to)
                ids.push_back(message.message);
        return ids;
    }
    bool Seen(uint32_t id)
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const YWindowMessage& m) { return m.message == id; });
    }

    YFakeApplicationInfo application;
    std::shared_ptr<YX11WindowBackend> backend;
    YX11Probe probe;
    YWindowSystemPortable* system = nullptr;  // owned by the singleton
    std::unique_ptr<YWindows> windows;
    std::vector<YWindowMessage> messages;

private:
    YWindows* m_previous = nullptr;
};

} // namespace

TEST_F(X11PortableTest, TheExposedWindowShowsItsBitmap)
{
    YControl window(nullptr, "painted");
    const int x = 120, y = 90, width = 180, height = 130;
    window.CreateWindowLock();
    system->CreateNativeWindow(&window, window.GetName(), true, {x, y}, {width, height}, 0);
    window.SetFlag(YControlFlag::NativeWindow, true);
    window.SetPosition({x, y});
    window.SetSizeField({width, height});
    windows->AddWindow(&window);
    YDrawer* drawer = system->GetWindowDrawer(&window);
    ASSERT_NE(drawer, nullptr);
    drawer->FillRectangle(0, 0, width - 1, height - 1, YColor{10, 20, 30, 255}, YColorOp::Copy);
    drawer->FillRectangle(10, 10, 69, 49, YColor{200, 100, 50, 255}, YColorOp::Copy);
    drawer->FillRectangle(90, 60, 169, 119, YColor{1, 254, 128, 255}, YColorOp::Copy);
    // Showing brings an Expose, which paints the window from its bitmap.
    system->ShowNativeWindow(&window);
    ASSERT_TRUE(PumpUntil([&] { return Seen(WM_PAINT); }));
    backend->Sync();
    YBitmap image;
    ASSERT_TRUE(system->CaptureWindowImage(&window, image));
    std::vector<uint32_t> shot = probe.Capture({x, y, width, height});
    ASSERT_EQ(shot.size(), size_t(width * height));
    int wrong = 0;
    for (int i = 0; i < width * height; ++i) {
        const YColor& c = image.GetPixels()[i];
        wrong += shot[size_t(i)] != (uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B);
    }
    EXPECT_EQ(wrong, 0);
    system->DestroyNativeWindow(&window);
}

TEST_F(X11PortableTest, ServerClicksBecomeDoubleClicksAndWheelSteps)
{
    YControl window(nullptr, "clicked");
    MakeNative(&window, 300, 200, 100, 100);
    ASSERT_TRUE(PumpUntil([&] { return Seen(WM_PAINT); }));
    probe.MovePointer(340, 250);
    probe.Click(1);
    probe.Click(1);
    probe.Click(4);
    probe.Click(5);
    ASSERT_TRUE(PumpUntil([&] { return Ids(WM_MOUSEWHEEL, WM_MOUSEWHEEL).size() == 2; }));
    EXPECT_EQ(Ids(WM_LBUTTONDOWN, WM_MOUSEWHEEL),
              (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                     WM_MOUSEWHEEL, WM_MOUSEWHEEL}));
    std::vector<int> deltas;
    for (const YWindowMessage& message : messages)
        if (message.message == WM_MOUSEWHEEL) {
            deltas.push_back(message.event.wheelDelta);
            EXPECT_EQ(message.event.x, 40);
            EXPECT_EQ(message.event.y, 50);
        }
    EXPECT_EQ(deltas, (std::vector<int>{120, -120}));

    // Apart by more than 500 ms, two presses are two presses.
    messages.clear();
    probe.Click(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    probe.Click(1);
    ASSERT_TRUE(PumpUntil([&] { return Ids(WM_LBUTTONUP, WM_LBUTTONUP).size() == 2; }));
    EXPECT_EQ(Ids(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK),
              (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    system->DestroyNativeWindow(&window);
}

TEST_F(X11PortableTest, TheWindowManagersCloseEndsAModalWindowWithZero)
{
    YControl window(nullptr, "modal");
    MakeNative(&window, 50, 50, 80, 60);
    window.SetFlag(YControlFlag::ShownByOwner, true);
    ASSERT_TRUE(PumpUntil([&] { return Seen(WM_PAINT); }));
    std::jthread manager([&] { probe.SendDelete(backend->GetNativeId(system->GetBackendWindow(&window))); });
    system->RunModalLoop(&window);
    manager.join();
    EXPECT_EQ(window.GetModalResult(), 0);
    EXPECT_TRUE(Seen(WM_CLOSE));
    system->DestroyNativeWindow(&window);
}

TEST_F(X11PortableTest, AWorkersEndModalReachesALoopWaitingOnTheServer)
{
    YControl window(nullptr, "waiting");
    MakeNative(&window, 50, 50, 80, 60);
    ASSERT_TRUE(PumpUntil([&] { return Seen(WM_PAINT); }));
    std::jthread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        system->EndModal(&window, 17);
    });
    int64_t start = YPlatformMilliseconds();
    system->RunModalLoop(&window);
    worker.join();
    EXPECT_EQ(window.GetModalResult(), 17);
    // Woken by the request, not by some later input: nothing else comes. Loose for a loaded
    // machine.
    EXPECT_LT(YPlatformMilliseconds() - start, 10000);
    system->DestroyNativeWindow(&window);
}

TEST_F(X11PortableTest, AServerClickReachesTheControlUnderThePointer)
{
    struct Pressed : YControl {
        using YControl::YControl;
        bool ProcessEvent(YSystemEvent& event) override
        {
            if (event.kind == YSystemEvent::LeftDown || event.kind == YSystemEvent::LeftUp)
                kinds.push_back(event.kind);
            return YControl::ProcessEvent(event);
        }
        std::vector<int> kinds;
    };
    YControl window(nullptr, "clickable");
    Pressed button(&window, "button");
    button.SetPosition({20, 30});
    button.SetSizeField({40, 20});
    MakeNative(&window, 200, 150, 120, 100);
    button.ComputeOrigin();
    ASSERT_TRUE(PumpUntil([&] { return Seen(WM_PAINT); }));
    probe.MovePointer(200 + 35, 150 + 40);
    probe.Click(1);
    ASSERT_TRUE(PumpUntil([&] { return button.kinds.size() == 2; }))
        << "kinds seen: " << button.kinds.size();
    EXPECT_EQ(button.kinds, (std::vector<int>{YSystemEvent::LeftDown, YSystemEvent::LeftUp}));
    EXPECT_EQ(backend->GetActiveWindow(), system->GetBackendWindow(&window))
        << "the press activated the window";

    // Outside the control the window alone hears it.
    button.kinds.clear();
    probe.MovePointer(200 + 100, 150 + 80);
    probe.Click(1);
    PumpUntil([&] { return Ids(WM_LBUTTONUP, WM_LBUTTONUP).size() == 2; });
    EXPECT_TRUE(button.kinds.empty());
    system->DestroyNativeWindow(&window);
}

// Another program's drag of files, as a file manager makes it: the window is offered it
// (XdndAware) only while it accepts dropped files, and the drag is accepted, and its drop
// finished as accepted, only where a control up the chain from the one under the pointer takes
// the files.
TEST_F(X11PortableTest, DraggedFilesAreAcceptedOnlyWhereAControlTakesThem)
{
    YControl window(nullptr, "dropped on");
    YX11FileTaker taker(&window, "taker");
    taker.SetPosition({20, 20});
    taker.SetSizeField({100, 80});
    const int x = 250, y = 180;
    MakeNative(&window, x, y, 300, 200);
    taker.ComputeOrigin();
    ASSERT_TRUE(PumpUntil([&] { return Seen(WM_PAINT); }));
    const unsigned long id = backend->GetNativeId(system->GetBackendWindow(&window));
    auto aware = [&] { return probe.GetProperty32(id, "XdndAware"); };
    auto pump = [&] {
        system->ProcessPendingMessages();
        backend->Wait(YPlatformMilliseconds() + 5);
    };
    // The window's flag reaches the server with its next paint.
    auto acceptFiles = [&](bool on) {
        window.SetFlag(YControlFlag::AcceptsDroppedFiles, on);
        system->InvalidateNative(&window, {0, 0, 10, 10}, true);
        return PumpUntil([&] { return aware().empty() != on; });
    };
    const std::string list = "file:///tmp/first%20one\r\nfile://localhost/srv/second\r\n";
    struct Outcome {
        bool status = false;
        bool finished = false;
    };
    auto drag = [&](int32_t atX, int32_t atY) {
        Outcome outcome;
        probe.MovePointer(atX, atY);
        outcome.finished =
            probe.DragAndDrop(id, atX, atY, "text/uri-list", list, pump, &outcome.status);
        return outcome;
    };

    // A control takes files, the window does not: no program is offered the window.
    EXPECT_TRUE(aware().empty());
    Outcome outcome = drag(x + 50, y + 50);
    EXPECT_FALSE(outcome.status);
    EXPECT_FALSE(outcome.finished);
    EXPECT_TRUE(taker.received.empty());

    ASSERT_TRUE(acceptFiles(true));
    EXPECT_EQ(aware(), (std::vector<long>{5}));
    outcome = drag(x + 50, y + 50);
    EXPECT_TRUE(outcome.status);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(taker.received, (std::vector<YString>{"/tmp/first one", "/srv/second"}));

    // Beside the control only the window accepts files, and it takes none: the drag is taken,
    // the drop is not.
    taker.received.clear();
    outcome = drag(x + 200, y + 150);
    EXPECT_TRUE(outcome.status);
    EXPECT_FALSE(outcome.finished);
    EXPECT_TRUE(taker.received.empty());

    ASSERT_TRUE(acceptFiles(false)) << "XdndAware is taken away";
    outcome = drag(x + 50, y + 50);
    EXPECT_FALSE(outcome.status);
    EXPECT_FALSE(outcome.finished);
    EXPECT_TRUE(taker.received.empty());
    system->DestroyNativeWindow(&window);
}
