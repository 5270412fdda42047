/*
 * Drives the headless window backend without a display: a test creates a window, presents pixels
 * or injects input, then reads the result back from the backend or from a sink. Each test builds
 * its own backend, so handles, idle limits and wait counts do not carry over. The wait tests use a
 * short idle limit to end a wait that nobody wakes, and a clock advancer to reach a deadline
 * without sleeping.
 */
#include "platform/YHeadlessWindowBackend.h"
#include "platform/YPlatformClock.h"

#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Collects what the backend hands over.
struct Sink : YWindowInputSink {
    void OnRawInput(const YRawInput& input) override { inputs.push_back(input); }
    bool TakesDrop(void*, int32_t, int32_t) override { return false; }
    std::vector<YRawInput> inputs;
};

} // namespace

TEST(YHeadlessWindowBackend, PresentCopiesTheAreaIntoTheFrame)
{
    YHeadlessWindowBackend backend;
    YBackendWindowParams params;
    params.rect = {0, 0, 4, 3};
    YBackendWindow window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    std::vector<uint32_t> pixels(12);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i + 1);
    // Only the area lands; what lies outside the image is cut.
    backend.Present(window, pixels.data(), 4, 3, 4, {2, 1, 5, 5});
    YHeadlessWindowBackend::Frame frame = backend.GetFrame(window);
    ASSERT_EQ(frame.width, 4);
    ASSERT_EQ(frame.height, 3);
    // Pixels hold 1 to 12 row by row, so (2, 1) holds 1 * 4 + 2 + 1 = 7. The area starts there and
    // runs past the image, leaving columns 2 and 3 of rows 1 and 2; the rest of the frame stays 0.
    EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 7, 8, 0, 0, 11, 12}));
    EXPECT_EQ(backend.GetFrame(window + 1).width, 0) << "no such window";
    // Single pixels read the same frame; outside it, or of no window, they are 0.
    EXPECT_EQ(backend.GetPixel(window, 3, 2), 12u);
    EXPECT_EQ(backend.GetPixel(window, 2, 1), 7u);
    for (auto [x, y] : {std::pair{4, 0}, {0, 3}, {-1, 0}, {0, -1}})
        EXPECT_EQ(backend.GetPixel(window, x, y), 0u) << x << "," << y;
    EXPECT_EQ(backend.GetPixel(window + 1, 2, 1), 0u);
}

TEST(YHeadlessWindowBackend, InputCarriesWindowUserModifiersAndPointer)
{
    YHeadlessWindowBackend backend;
    Sink sink;
    backend.SetInputSink(&sink);
    int user = 0;
    YBackendWindowParams params;
    params.rect = {100, 200, 50, 50};
    params.user = &user;
    YBackendWindow window = backend.CreateWindow(params);
    backend.SetModifiers(0x10);
    backend.InjectButton(window, YRawInput::Right, true, 5, 6);
    backend.InjectKey(window, 0x41, false);
    backend.InjectMouseMove(window + 7, 1, 1);  // unknown windows are dropped
    ASSERT_EQ(sink.inputs.size(), 2u);
    EXPECT_EQ(sink.inputs[0].kind, YRawInput::ButtonDown);
    EXPECT_EQ(sink.inputs[0].button, YRawInput::Right);
    EXPECT_EQ(sink.inputs[0].user, &user);
    EXPECT_EQ(sink.inputs[0].modifiers, 0x10);
    EXPECT_LE(sink.inputs[0].time, YPlatformMilliseconds());
    EXPECT_EQ(sink.inputs[1].kind, YRawInput::KeyUp);
    EXPECT_EQ(sink.inputs[1].key, 0x41);
    int32_t x = 0, y = 0;
    backend.GetPointer(x, y);
    // The button position is relative to the window, the pointer is not: 100 + 5 = 105 and 200 + 6
    // = 206. The dropped move must not change it.
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 206);
    // The sink is declared after the backend and so is destroyed first; detaching it leaves the
    // backend no dangling pointer.
    backend.SetInputSink(nullptr);
}

TEST(YHeadlessWindowBackend, WaitReturnsOnWakeAndTheIdleGuardGivesUp)
{
    YHeadlessWindowBackend backend;
    backend.Wake();
    EXPECT_TRUE(backend.Wait(-1)) << "a wake before the wait counts";
    backend.SetIdleLimit(20);
    // The earlier wake was used up by the first wait, so with no deadline (-1) only the idle limit
    // ends this one.
    EXPECT_FALSE(backend.Wait(-1)) << "nothing comes";
    std::thread waker([&] {
        backend.WaitUntilWaiting();
        backend.Wake();
    });
    backend.SetIdleLimit(60000);
    EXPECT_TRUE(backend.Wait(-1));
    waker.join();

    // With an advancer a deadline is reached at once.
    int64_t advancedTo = 0;
    backend.SetClockAdvancer([&](int64_t deadline) { advancedTo = deadline; });
    EXPECT_TRUE(backend.Wait(123456));
    EXPECT_EQ(advancedTo, 123456);
}

TEST(YHeadlessWindowBackend, AWaitThatHasEndedStillReleasesItsWorker)
{
    // A worker that looks only after the loop's wait gave up must not wait for ever: the test
    // could then neither fail nor finish.
    YHeadlessWindowBackend backend;
    backend.SetIdleLimit(20);
    // Read before the wait, so that WaitUntilWaiting can tell that a wait has begun since, even
    // one already over.
    const uint64_t waits = backend.GetWaitCount();
    EXPECT_FALSE(backend.Wait(-1));
    EXPECT_EQ(backend.GetWaitCount(), waits + 1);
    backend.WaitUntilWaiting(waits);  // returns at once

    // Waits that only move virtual time block nobody and are not counted.
    backend.SetClockAdvancer([](int64_t) {});
    EXPECT_TRUE(backend.Wait(5000));
    EXPECT_EQ(backend.GetWaitCount(), waits + 1);
}

TEST(YHeadlessWindowBackend, TheShownHookRunsOncePerBecomingVisible)
{
    YHeadlessWindowBackend backend;
    int user = 0;
    std::vector<YControl*> shown;
    backend.SetOnWindowShown([&](YControl* window) { shown.push_back(window); });
    YBackendWindowParams params;
    params.user = &user;
    YBackendWindow window = backend.CreateWindow(params);
    backend.SetVisible(window, true);
    backend.SetVisible(window, true);
    backend.SetVisible(window, false);
    backend.SetVisible(window, true);
    // Only the first and the last call turn a hidden window visible; the repeated true adds
    // nothing.
    EXPECT_EQ(shown.size(), 2u);
    // The hook gets the user pointer typed as a YControl. Here it points to an int, so it may be
    // compared but not dereferenced.
    EXPECT_EQ(static_cast<void*>(shown[0]), static_cast<void*>(&user));

    // Exactly one creation fails, giving handle 0; the next works again.
    backend.FailNextCreates(1);
    EXPECT_EQ(backend.CreateWindow(params), 0u);
    EXPECT_NE(backend.CreateWindow(params), 0u);
}
