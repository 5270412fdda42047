// The program's windows under a real window manager (openbox on an Xvfb server of the suite's
// own), driven from outside as a person would: the window manager's resize, maximize and close,
// drags by the caption and the grip, two monitors and a panel, dropped files, the properties task
// bars read, and a window put into another program's window.
#include "graphics/YBitmap.h"
#include "platform/YX11Probe.h"
#include "platform/YX11WindowBackend.h"
#include "tests/support/YFakeApplicationInfo.h"
#include "tests/support/YOpenboxSession.h"
#include "tests/support/YRecordingStyle.h"
#include "tests/support/YTestDeadline.h"
#include "tests/ui/x11/YX11FileTaker.h"
#include "ui/YWindow.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <cctype>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kManagedScreenWidth = 1024, kManagedScreenHeight = 768;
// Keysyms the tests press (the values X assigns them), and the minimum-size flag of
// WM_NORMAL_HINTS.
constexpr unsigned long kManagedKeyAltL = 0xFFE9, kManagedKeyF4 = 0xFFC1;
constexpr long kNormalHintsMinSize = 16;

// The recording style with a 20-pixel caption and a program icon.
class ManagedTestStyle : public YRecordingStyle {
public:
    ManagedTestStyle() { m_icon.Create({16, 16}, true); }
    void GetCaptionSize(YControl*, int& width, int& height) override
    {
        width = 0;
        height = 20;
    }
    YBitmap* GetStdIcon(int, YControl*, int) override { return &m_icon; }

private:
    YBitmap m_icon;
};

class X11WindowManagerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        if (YOpenboxSession::MissingReason().empty())
            s_session = new YOpenboxSession;
    }
    static void TearDownTestSuite()
    {
        delete s_session;
        s_session = nullptr;
    }

protected:
    void SetUp() override
    {
        if (!s_session)
            GTEST_SKIP() << YOpenboxSession::MissingReason();
        backend = std::make_shared<YX11WindowBackend>(
            s_session->Display().c_str(),
            [](const std::string& text) { throw std::runtime_error(text); });
        probe = std::make_unique<YX11Probe>(s_session->Display());
        system = new YWindowSystemPortable(backend);
        windows = std::make_unique<YWindows>(&application, new ManagedTestStyle, system);
        m_previous = YExchangeWindows(windows.get());
    }
    void TearDown() override
    {
        if (!windows)
            return;
        made.clear();
        YExchangeWindows(m_previous);
        windows.reset();
    }

    // A shown window of the program at rect, resizable, moved by a drag anywhere, mapped by the
    // window manager.
    YWindow* Show(const YString& name, const YBackendRect& rect, YControl* owner = nullptr)
    {
        auto window = std::make_unique<YWindow>(nullptr, name, name, true);
        window->SetFlag(YControlFlag::AutoSaveState, false);
        window->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        window->SetFlag(YControlFlag::MoveToScreenCenter, false);
        window->SetFlag(YControlFlag::DragOnAreasOnly, false);
        system->SetNativeRect(window.get(), {rect.x, rect.y, rect.x + rect.width - 1,
                                             rect.y + rect.height - 1});
        YWindow* shown = window.get();
        made.push_back(std::move(window));
        if (owner)
            shown->ShowModeless(owner);
        else
            shown->Show();
        shown->Activate();
        EXPECT_TRUE(PumpUntil([&] { return probe->GetParent(Id(shown)) != Root(); }))
            << "the window manager took the window";
        EXPECT_TRUE(PumpUntil([&] { return Server(shown) == rect; }))
            << "the window stays where the program put it";
        return shown;
    }
    unsigned long Id(YControl* window)
    {
        return backend->GetNativeId(system->GetBackendWindow(window));
    }
    unsigned long Root()
    {
        unsigned long window = backend->GetClientLeader();
        return probe->GetParent(window);
    }
    YBackendRect Server(YControl* window) { return probe->GetGeometry(Id(window)); }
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
    // Waits for the server's state without reading the program's input, as a busy program.
    bool WaitServer(const std::function<bool()>& done)
    {
        while (!done()) {
            if (YTestMillisecondsLeft() <= 0)
                return false;
            usleep(10000);
        }
        return true;
    }
    // Waits until the window manager has given the window the focus (its keys act on it).
    bool WaitActive(YControl* window)
    {
        return PumpUntil([&] {
            std::vector<long> active =
                probe->GetProperty32(probe->GetRoot(), "_NET_ACTIVE_WINDOW");
            return !active.empty() && static_cast<unsigned long>(active[0]) == Id(window);
        });
    }
    void Press(std::initializer_list<unsigned long> keys)
    {
        for (unsigned long key : keys)
            probe->Key(key, true);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            probe->Key(*key, false);
        probe->Sync();
    }
    // Presses the left button at a screen point of the window until the press has started a
    // drag (a window manager may hold the press for a moment to focus the window).
    bool StartDrag(YControl* window, int32_t x, int32_t y)
    {
        // A press the window manager kept while it was still settling the window is pressed
        // again, for as long as the test may take.
        bool dragging = false;
        while (!dragging && YTestMillisecondsLeft() > 0) {
            probe->MovePointer(x, y);
            probe->Button(1, true);
            probe->Sync();
            dragging = PumpUntil([&] { return window->GetFlag(YControlFlag::Dragging); }, 1000);
            if (!dragging) {
                probe->Button(1, false);
                probe->Sync();
                PumpUntil([] { return false; }, 50);
            }
        }
        return dragging;
    }
    // A left-button drag of the window from one screen point to another, through a point
    // between them; the moves wait until the press has started the drag.
    void Drag(YControl* window, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
    {
        EXPECT_TRUE(StartDrag(window, fromX, fromY));
        const std::pair<int32_t, int32_t> points[] = {{(fromX + toX) / 2, (fromY + toY) / 2},
                                                      {toX, toY}};
        for (auto [x, y] : points) {
            probe->MovePointer(x, y);
            probe->Sync();
            PumpUntil([] { return false; }, 50);
        }
        probe->Button(1, false);
        probe->Sync();
        EXPECT_TRUE(PumpUntil([&] { return !window->GetFlag(YControlFlag::Dragging); }));
    }

    static inline YOpenboxSession* s_session = nullptr;
    YFakeApplicationInfo application;
    std::shared_ptr<YX11WindowBackend> backend;
    std::unique_ptr<YX11Probe> probe;
    YWindowSystemPortable* system = nullptr;  // owned by the singleton
    std::unique_ptr<YWindows> windows;
    std::vector<std::unique_ptr<YWindow>> made;

private:
    YWindows* m_previous = nullptr;
};

} // namespace

TEST_F(X11WindowManagerTest, AResizeOutsideTheWindowsLimitsIsRefused)
{
    YWindow* window = Show("limited", {100, 100, 300, 200});
    window->SetMinimalSizeField({200, 150});
    system->SetNativeRect(window, {100, 100, 399, 299});
    // The probe asks on a connection of its own: the program's requests are answered first.
    backend->Sync();
    std::vector<long> hints = probe->GetProperty32(Id(window), "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 7u);
    EXPECT_TRUE(hints[0] & kNormalHintsMinSize);
    EXPECT_EQ(hints[5], 200);
    EXPECT_EQ(hints[6], 150);

    struct Case {
        int32_t width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {{80, 60, 200, 150}, {350, 250, 350, 250}, {150, 400, 200, 400}};
    for (const Case& c : cases) {
        probe->MoveResize(Id(window), {100, 100, c.width, c.height});
        const YBackendRect expected{100, 100, c.expectedWidth, c.expectedHeight};
        EXPECT_TRUE(PumpUntil([&] {
            return Server(window) == expected &&
                   window->GetSize() == YSize{c.expectedWidth, c.expectedHeight};
        })) << c.width << "x" << c.height << " gave " << Server(window).width << "x"
            << Server(window).height;
    }
}

TEST_F(X11WindowManagerTest, TheWindowManagersMaximizeIsTheFrameworksAndRestoreRestores)
{
    YWindow* window = Show("maximized", {100, 120, 300, 200});
    const YBackendRect screen{0, 0, kManagedScreenWidth, kManagedScreenHeight};
    probe->RequestMaximized(Id(window), true);
    ASSERT_TRUE(PumpUntil([&] { return window->IsMaximized() && Server(window) == screen; }))
        << "the window manager's maximize, at " << Server(window).width << "x"
        << Server(window).height;
    EXPECT_EQ(window->GetSize(), (YSize{kManagedScreenWidth, kManagedScreenHeight}));

    window->Restore();
    EXPECT_TRUE(PumpUntil([&] { return Server(window) == YBackendRect{100, 120, 300, 200}; }))
        << "restored to " << Server(window).x << "," << Server(window).y;
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->GetSize(), (YSize{300, 200}));

    // The window manager's own restore after its maximize.
    probe->RequestMaximized(Id(window), true);
    ASSERT_TRUE(PumpUntil([&] { return window->IsMaximized() && Server(window) == screen; }));
    probe->RequestMaximized(Id(window), false);
    EXPECT_TRUE(PumpUntil([&] {
        return !window->IsMaximized() && Server(window) == YBackendRect{100, 120, 300, 200};
    })) << "restored to " << Server(window).x << "," << Server(window).y << " "
        << Server(window).width << "x" << Server(window).height;
}

// A program busy while the window manager restores its window and maximizes it again reads
// all of it late, the frame already at its new place: the maximize still restores to the
// program's own rectangle, not to where the window was when the program got round to it.
TEST_F(X11WindowManagerTest, AMaximizeReadLateRestoresToTheProgramsRectangle)
{
    YWindow* window = Show("busy", {100, 120, 300, 200});
    const YBackendRect screen{0, 0, kManagedScreenWidth, kManagedScreenHeight};
    const YBackendRect own{100, 120, 300, 200};
    probe->RequestMaximized(Id(window), true);
    ASSERT_TRUE(PumpUntil([&] { return window->IsMaximized() && Server(window) == screen; }));

    // Neither the restore nor the next maximize is read until both are done.
    window->Restore();
    EXPECT_TRUE(WaitServer([&] { return Server(window) == own; }));
    probe->RequestMaximized(Id(window), true);
    EXPECT_TRUE(WaitServer([&] { return Server(window) == screen; }));
    EXPECT_TRUE(PumpUntil([&] { return window->IsMaximized() && Server(window) == screen; }));

    probe->RequestMaximized(Id(window), false);
    EXPECT_TRUE(PumpUntil([&] { return !window->IsMaximized() && Server(window) == own; }))
        << "restored to " << Server(window).x << "," << Server(window).y << " "
        << Server(window).width << "x" << Server(window).height;
}

// A person resizes the window by its frame and at once maximizes it: the program's restore returns
// to the place and size the person chose, however soon the maximize followed the resize.
TEST_F(X11WindowManagerTest, AMaximizeRightAfterTheWindowManagersResizeRestoresToIt)
{
    YWindow* window = Show("resized", {100, 120, 300, 200});
    const YBackendRect screen{0, 0, kManagedScreenWidth, kManagedScreenHeight};
    const YBackendRect chosen{160, 140, 420, 260};
    probe->MoveResize(Id(window), chosen);
    ASSERT_TRUE(PumpUntil([&] { return window->GetSize() == YSize{420, 260}; }));

    probe->RequestMaximized(Id(window), true);
    ASSERT_TRUE(PumpUntil([&] { return window->IsMaximized() && Server(window) == screen; }));
    window->Restore();
    EXPECT_TRUE(PumpUntil([&] { return !window->IsMaximized() && Server(window) == chosen; }))
        << "restored to " << Server(window).x << "," << Server(window).y << " "
        << Server(window).width << "x" << Server(window).height;
    EXPECT_EQ(window->GetSize(), (YSize{420, 260}));
}

// The window manager moves the window (a person drags its frame, a pager places it): the
// program's window keeps the new place, and so does its saved state.
TEST_F(X11WindowManagerTest, AMoveByTheWindowManagerIsTheWindowsPlace)
{
    YWindow* window = Show("moved", {100, 120, 300, 200});
    probe->MoveResize(Id(window), {340, 260, 300, 200});
    EXPECT_TRUE(PumpUntil([&] { return window->GetPosition() == YPoint{340, 260}; }))
        << "at " << window->GetPosition().x << "," << window->GetPosition().y;
    EXPECT_EQ(Server(window), (YBackendRect{340, 260, 300, 200}));
    YRect rect;
    system->GetNativeRect(rect, window);
    EXPECT_EQ(rect, (YRect{340, 260, 639, 459}));

    // A move and a resize at once.
    probe->MoveResize(Id(window), {60, 80, 320, 240});
    EXPECT_TRUE(PumpUntil([&] {
        return window->GetPosition() == YPoint{60, 80} && window->GetSize() == YSize{320, 240};
    })) << "at " << window->GetPosition().x << "," << window->GetPosition().y;
}

// Where the program put the window is what it asked for, not what a person chose.
TEST_F(X11WindowManagerTest, TheNormalHintsAreTheProgramsPlaceAndSize)
{
    YWindow* window = Show("hinted", {150, 90, 320, 240});
    std::vector<long> hints = probe->GetProperty32(Id(window), "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 5u);
    constexpr long kUserPosition = 1, kUserSize = 2, kProgramPosition = 4, kProgramSize = 8;
    EXPECT_EQ(hints[0] & (kUserPosition | kUserSize), 0);
    EXPECT_EQ(hints[0] & (kProgramPosition | kProgramSize), kProgramPosition | kProgramSize);
    EXPECT_EQ((std::vector<long>{hints[1], hints[2], hints[3], hints[4]}),
              (std::vector<long>{150, 90, 320, 240}));
}

TEST_F(X11WindowManagerTest, AltF4ClosesAModelessWindowShownByItsOwner)
{
    YWindow* owner = Show("owner", {50, 50, 400, 300});
    YWindow* tool = Show("tool", {500, 100, 200, 150}, owner);
    ASSERT_TRUE(tool->GetFlag(YControlFlag::ShownByOwner));
    tool->Activate();
    ASSERT_TRUE(WaitActive(tool));
    Press({kManagedKeyAltL, kManagedKeyF4});
    EXPECT_TRUE(PumpUntil([&] { return !tool->IsWindowVisible(); })) << "the tool window closed";
    EXPECT_TRUE(owner->IsWindowVisible()) << "its owner stays";
}

TEST_F(X11WindowManagerTest, TheCaptionStaysOnTheWorkAreaAndTheGripResizes)
{
    YWindow* window = Show("dragged", {200, 150, 300, 200});
    // Content over all but the outermost pixel, as a style's client area covers a window.
    YControl content(window, "content");
    content.SetPosition({1, 1});
    content.SetSizeField({298, 198});
    content.ComputeOrigin();

    // Down and right as far as the pointer goes: the caption's 20 pixels stay on the screen
    // (the window manager may keep more of it there).
    Drag(window, 210, 160, kManagedScreenWidth - 1, kManagedScreenHeight - 1);
    EXPECT_TRUE(PumpUntil([&] {
        const YBackendRect at = Server(window);
        return at.y == kManagedScreenHeight - 20 && at.x > kManagedScreenWidth - 100 &&
               at.x <= kManagedScreenWidth - 20 && window->GetPosition() == YPoint{at.x, at.y};
    })) << "at " << Server(window).x << "," << Server(window).y << ", the program's "
        << window->GetPosition().x << "," << window->GetPosition().y;
    // Taken by the caption's right end, up and left beyond the screen.
    system->SetNativeRect(window, {200, 150, 499, 349});
    ASSERT_TRUE(PumpUntil([&] { return Server(window) == YBackendRect{200, 150, 300, 200}; }));
    Drag(window, 200 + 290, 150 + 5, 0, 0);
    EXPECT_TRUE(PumpUntil([&] {
        const YBackendRect now = Server(window);
        return now.y == 0 && now.x >= 20 - 300 && now.x < -200 &&
               window->GetPosition() == YPoint{now.x, now.y};
    })) << "at " << Server(window).x << "," << Server(window).y << ", the program's "
        << window->GetPosition().x << "," << window->GetPosition().y;

    system->SetNativeRect(window, {200, 150, 499, 349});
    ASSERT_TRUE(PumpUntil([&] { return Server(window) == YBackendRect{200, 150, 300, 200}; }));
    // The grip in the bottom-right corner, over the content.
    Drag(window, 200 + 296, 150 + 196, 200 + 346, 150 + 236);
    // The edges follow the pointer: the width is where it is let go.
    EXPECT_TRUE(PumpUntil([&] { return Server(window) == YBackendRect{200, 150, 346, 236}; }))
        << "resized to " << Server(window).width << "x" << Server(window).height;
    EXPECT_EQ(window->GetSize(), (YSize{346, 236}));
}

// A busy program reads a whole drag late: every position came while the window was still where
// the press found it, though the program moves it at the first one it reads. The window ends
// under the pointer where it was let go, on the server and in the program, also when the window
// manager moved it before the program read the drag.
TEST_F(X11WindowManagerTest, ADragReadLateEndsUnderThePointer)
{
    struct Case {
        const char* what;
        YPoint press;
        std::vector<YPoint> points;
        bool managerMoves;
        YBackendRect expected;
    };
    const Case cases[] = {
        {"by the caption", {210, 160}, {{310, 210}, {430, 280}}, false, {420, 270, 300, 200}},
        // The outermost pixel is the window's own: its left edge follows the pointer.
        {"by the left edge", {200, 250}, {{160, 250}, {120, 250}}, false, {120, 150, 380, 200}},
        {"moved by the window manager meanwhile", {210, 160}, {{310, 210}}, true,
         {300, 200, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        made.clear();
        YWindow* window = Show("late", {200, 150, 300, 200});
        YControl content(window, "content");
        content.SetPosition({1, 1});
        content.SetSizeField({298, 198});
        content.ComputeOrigin();
        ASSERT_TRUE(StartDrag(window, c.press.x, c.press.y));
        // From here on the program reads nothing until the button is up.
        for (const YPoint& point : c.points) {
            probe->MovePointer(point.x, point.y);
            probe->Sync();
        }
        if (c.managerMoves) {
            const YBackendRect elsewhere{500, 400, 300, 200};
            probe->MoveResize(Id(window), elsewhere);
            EXPECT_TRUE(WaitServer([&] { return Server(window) == elsewhere; }));
        }
        probe->Button(1, false);
        probe->Sync();
        EXPECT_TRUE(PumpUntil([&] { return !window->GetFlag(YControlFlag::Dragging); }));
        const YBackendRect& expected = c.expected;
        EXPECT_TRUE(PumpUntil([&] {
            return Server(window) == expected &&
                   window->GetPosition() == YPoint{expected.x, expected.y} &&
                   window->GetSize() == YSize{expected.width, expected.height};
        })) << "at " << Server(window).x << "," << Server(window).y << " "
            << Server(window).width << "x" << Server(window).height << ", the program's "
            << window->GetPosition().x << "," << window->GetPosition().y << " "
            << window->GetSize().width << "x" << window->GetSize().height;
    }
}

TEST_F(X11WindowManagerTest, TwoMonitorsAndAPanel)
{
    probe->SetMonitors({{0, 0, 512, 768}, {512, 0, 512, 768}});
    // A panel along the bottom of the right monitor only.
    unsigned long panel =
        probe->CreatePanel({512, 728, 512, 40}, {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 512, 1023});
    std::vector<YBackendMonitor> monitors;
    ASSERT_TRUE(PumpUntil([&] {
        backend->GetMonitors(monitors);
        return monitors.size() == 2 && monitors[0].workArea.height == 768 &&
               monitors[1].workArea.height == 728;
    }));
    EXPECT_EQ(monitors[0].bounds, (YBackendRect{0, 0, 512, 768}));
    EXPECT_EQ(monitors[0].workArea, (YBackendRect{0, 0, 512, 768}));
    EXPECT_EQ(monitors[1].workArea, (YBackendRect{512, 0, 512, 728}));

    YWindow* window = Show("right", {600, 100, 300, 200});
    window->Maximize();
    EXPECT_TRUE(PumpUntil([&] { return Server(window) == YBackendRect{512, 0, 512, 728}; }))
        << "maximized onto " << Server(window).x << "," << Server(window).width;
    window->Restore();
    ASSERT_TRUE(PumpUntil([&] { return Server(window) == YBackendRect{600, 100, 300, 200}; }));

    // Centred on the monitor it is on (its work area 512 to 1023 across, 0 to 727 down), and an
    // owned window on its owner's.
    window->CenterOnOwner();
    EXPECT_TRUE(PumpUntil([&] {
        return Server(window) == YBackendRect{(512 + 1024) / 2 - 150, 728 / 2 - 100, 300, 200};
    })) << "centred at " << Server(window).x << "," << Server(window).y;
    YWindow* owned = Show("owned", {20, 20, 100, 80}, window);
    owned->CenterOnOwner();
    EXPECT_TRUE(PumpUntil([&] {
        return Server(owned) == YBackendRect{(512 + 1024) / 2 - 50, 728 / 2 - 40, 100, 80};
    })) << "centred at " << Server(owned).x << "," << Server(owned).y;

    probe->DestroyWindow(panel);
    probe->SetMonitors({});
}

TEST_F(X11WindowManagerTest, DroppedFilesReachTheNearestAcceptingControlAsAbsolutePaths)
{
    YWindow* window = Show("drop", {100, 100, 300, 200});
    YX11FileTaker target(window, "target");
    target.SetPosition({20, 20});
    target.SetSizeField({200, 120});
    YControl inner(&target, "inner");
    inner.SetPosition({10, 10});
    inner.SetSizeField({50, 40});
    target.ComputeOrigin();
    inner.ComputeOrigin();
    // Drags are offered to the window once it accepts files too, from its next paint on.
    window->SetFlag(YControlFlag::AcceptsDroppedFiles, true);
    system->InvalidateNative(window, {0, 0, 10, 10}, true);
    ASSERT_TRUE(PumpUntil([&] { return !probe->GetProperty32(Id(window), "XdndAware").empty(); }));

    // On the inner control, which takes no files: its parent does.
    probe->MovePointer(100 + 40, 100 + 40);
    auto pump = [&] {
        system->ProcessPendingMessages();
        backend->Wait(YPlatformMilliseconds() + 5);
    };
    EXPECT_TRUE(probe->DragAndDrop(Id(window), 100 + 40, 100 + 40, "text/uri-list",
                                   "file:///tmp/one%20file\r\nhttp://example.org/page\r\n"
                                   "file://localhost/srv/two\r\n",
                                   pump));
    ASSERT_TRUE(PumpUntil([&] { return !target.received.empty(); }));
    EXPECT_EQ(target.received, (std::vector<YString>{"/tmp/one file", "/srv/two"}));
}

TEST_F(X11WindowManagerTest, TaskBarsFindTheProgramsNameIconAndGroup)
{
    YWindow* main = Show(YString(u"Main \u00e9"), {100, 100, 300, 200});
    YWindow* owned = Show("owned", {450, 100, 200, 150}, main);
    for (YWindow* window : {main, owned}) {
        const unsigned long id = Id(window);
        const std::string name = program_invocation_short_name;
        std::string className = name;
        className[0] = char(std::toupper(static_cast<unsigned char>(className[0])));
        EXPECT_EQ(probe->GetProperty8(id, "WM_CLASS"), name + '\0' + className + '\0');
        EXPECT_EQ(probe->GetProperty32(id, "_NET_WM_PID"), (std::vector<long>{long(getpid())}));
        std::vector<long> icon = probe->GetProperty32(id, "_NET_WM_ICON");
        ASSERT_GE(icon.size(), 2u);
        EXPECT_EQ(icon[0], 16);
        EXPECT_EQ(icon[1], 16);
        EXPECT_EQ(icon.size(), 2u + 16 * 16);
        EXPECT_EQ(probe->GetProperty32(id, "WM_CLIENT_LEADER"),
                  (std::vector<long>{long(backend->GetClientLeader())}));
    }
    EXPECT_EQ(probe->GetProperty8(Id(main), "_NET_WM_NAME"), "Main \xC3\xA9");
    EXPECT_EQ(probe->GetProperty32(Id(owned), "WM_TRANSIENT_FOR"),
              (std::vector<long>{long(Id(main))}));
    EXPECT_TRUE(probe->GetProperty32(Id(main), "WM_TRANSIENT_FOR").empty());
}

// A window put into another program's window stays there, shown, whatever the window manager was
// doing with it: holding it, or about to take it over because it was shown a moment ago. Taken
// out again it is a top-level window the manager holds.
TEST_F(X11WindowManagerTest, EmbedIntoPutsTheWindowIntoTheForeignWindow)
{
    const unsigned long foreign = probe->CreateWindow({300, 200, 400, 300}, "host");
    for (bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "held by the window manager" : "shown a moment ago");
        YWindow* window = nullptr;
        if (managed) {
            window = Show("embedded", {100, 100, 200, 150});
        } else {
            auto made = std::make_unique<YWindow>(nullptr, "fresh", "fresh", true);
            made->SetFlag(YControlFlag::AutoSaveState, false);
            made->SetFlag(YControlFlag::MoveToScreenCenter, false);
            system->SetNativeRect(made.get(), {120, 110, 319, 259});
            window = made.get();
            this->made.push_back(std::move(made));
            window->Show();
        }
        system->EmbedInto(window, foreign);
        backend->Sync();
        EXPECT_EQ(probe->GetParent(Id(window)), foreign);
        // Whatever the window manager still had to do with the window changes nothing.
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(probe->GetParent(Id(window)), foreign);
        EXPECT_TRUE(probe->IsMappedAndShown(Id(window)));
        const std::vector<long> state = probe->GetProperty32(Id(window), "WM_STATE");
        EXPECT_TRUE(state.empty() || state[0] == 0) << "the window manager let it go";

        system->EmbedInto(window, 0);
        backend->Sync();
        EXPECT_TRUE(PumpUntil([&] {
            const unsigned long parent = probe->GetParent(Id(window));
            return parent != Root() && parent != foreign && probe->GetParent(parent) == Root()
                   && probe->IsMappedAndShown(Id(window));
        })) << "the window manager took it back, parent " << probe->GetParent(Id(window));
    }
    probe->DestroyWindow(foreign);
}
