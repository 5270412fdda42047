/*
 * Drives the X11 window backend against a real X server and checks its answers from both sides.
 * The backend is called as a program would call it, while a probe on the same display plays the
 * user, the window manager or another program and reads back what the server holds. Input runs
 * from the probe through the server to the backend, which hands it to a recording sink while it
 * waits, so a test must pump before it looks at the sink. Parsing of URI lists and work areas is
 * checked without a window, and the tests that lose a server start their own.
 */
#include "core/YSystemText.h"
#include "platform/YX11Probe.h"
#include "platform/YX11WindowBackend.h"
#include "tests/support/YTestException.h"
#include "tests/ui/x11/YX11TestServer.h"
#include "ui/YWindowSystemPortable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Keysyms the tests press (the values X assigns them).
constexpr unsigned long kKeyA = 0x61, kKeyShiftL = 0xFFE1, kKeyReturn = 0xFF0D, kKeyF5 = 0xFFC2,
                        kKeyLeft = 0xFF51, kKeyNext = 0xFF56, kKeyDelete = 0xFFFF,
                        kKeyBackSpace = 0xFF08, kKeyEscape = 0xFF1B, kKeyTab = 0xFF09,
                        kKey7 = 0x37, kKeySpace = 0x20,
                        kKeyKPAdd = 0xFFAB, kKeyEacute = 0xE9, kKeyEuro = 0x20AC;

// Gives a test a fresh backend and probe on the shared display. The usual order is Show, act
// through the probe or the backend, wait until the last expected input is there, then take the
// sink's inputs and filter them with Of.
class X11BackendTest : public ::testing::Test {
protected:
    // The backend reports its errors through the function given here. As it throws, a failed X
    // call surfaces in the test as a std::runtime_error, which AFailingCallThrowsNamingIt catches.
    X11BackendTest()
        : backend(YX11TestDisplay().c_str(),
                  [](const std::string& text) { throw std::runtime_error(text); }),
          probe(YX11TestDisplay())
    {
        // Set before a test creates a window, so that the first Expose, which Show waits for, is
        // recorded.
        backend.SetInputSink(&sink);
    }
    // Detaches the sink first, so that nothing the backend does while it is torn down is recorded.
    ~X11BackendTest() override { backend.SetInputSink(nullptr); }

    // A shown window whose first Expose has arrived (so presented pixels stay on screen).
    YBackendWindow Show(const YBackendRect& rect)
    {
        YBackendWindowParams params;
        params.rect = rect;
        params.title = u"test";
        // The pointer comes back with the window's input as YRawInput::user, which the click test
        // compares.
        params.user = &sink;
        YBackendWindow window = backend.CreateWindow(params);
        // An EXPECT, since gtest's ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_NE(window, 0u);
        backend.SetVisible(window, true);
        backend.Activate(window);
        EXPECT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::Expose); }));
        // Empties the sink, so that a later Has or Of does not find the inputs of the showing
        // itself.
        sink.Take();
        return window;
    }
    bool Has(YRawInput::Kind kind)
    {
        // Works on a copy and leaves the inputs in the sink. A test can poll with this and still
        // get them from Take afterwards.
        auto inputs = sink.Peek();
        return std::any_of(inputs.begin(), inputs.end(),
                           [&](const YRawInput& input) { return input.kind == kind; });
    }
    // The program's side of a drop: the loop runs, and each drop is taken and its end told.
    void TakeDrops(YBackendWindow window, std::vector<std::vector<std::u16string>>& taken)
    {
        // One short step of the program's loop, at most about 5 ms, because the probe needs
        // control back to go on with its side of the drag.
        backend.Wait(YPlatformMilliseconds() + 5);
        std::vector<std::u16string> files;
        // Ends when no drop is waiting. EndDrop must follow a taken drop: its true is what lets
        // the probe's DragAndDrop report an accepted drop.
        while (backend.TakeDroppedFiles(window, files)) {
            taken.push_back(files);
            backend.EndDrop(window, true);
        }
    }
    std::vector<YRawInput> Of(const std::vector<YRawInput>& inputs,
                              std::initializer_list<YRawInput::Kind> kinds)
    {
        // Keeps the order of arrival, so callers can compare whole sequences by index.
        std::vector<YRawInput> found;
        for (const YRawInput& input : inputs)
            if (std::find(kinds.begin(), kinds.end(), input.kind) != kinds.end())
                found.push_back(input);
        return found;
    }

    // Declared before the backend, which holds a pointer to it: members are destroyed in reverse
    // order, so the sink outlives the backend.
    YRecordingSink sink;
    YX11WindowBackend backend;
    YX11Probe probe;
};

// Panels, gradients and single odd pixels: a frame in which a swapped channel, a shifted row or
// a lost stride shows.
std::vector<uint32_t> TestFrame(int32_t width, int32_t height, int32_t stride)
{
    // The columns from width to stride keep this fill. With width 200 and stride 210 that is 10
    // pixels a row, and code that took the rows as packed would put them on screen.
    std::vector<uint32_t> pixels(size_t(stride) * size_t(height), 0xFFDEADBE);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Red grows with x, green with y, and blue mixes both. For a 200 x 150 frame the pixel
            // at 50, 75 has red 50 * 255 / 200 = 63, green 75 * 255 / 150 = 127 and blue 50 ^ 75 =
            // 121, so 0xFF3F7F79.
            uint32_t pixel = 0xFF000000 | uint32_t(x * 255 / width) << 16 |
                             uint32_t(y * 255 / height) << 8 | uint32_t((x ^ y) & 0xFF);
            if (x >= 20 && x < 90 && y >= 15 && y < 60)
                pixel = 0xFF3366CC;  // a panel
            if (x >= 100 && x < 170 && y >= 70 && y < 120)
                pixel = 0x80F0E0D0;  // half-transparent: alpha is not shown
            pixels[size_t(y) * size_t(stride) + size_t(x)] = pixel;
        }
    return pixels;
}

} // namespace

// The frame is presented with a stride wider than the window and compared with a screenshot by the
// probe. The frame's alpha byte is masked off before comparing, as the screenshot holds colour
// only.
TEST_F(X11BackendTest, APresentedFrameIsOnScreenPixelForPixel)
{
    const YBackendRect rect{50, 40, 200, 150};
    YBackendWindow window = Show(rect);
    const int32_t stride = 210;
    std::vector<uint32_t> frame = TestFrame(rect.width, rect.height, stride);
    backend.Present(window, frame.data(), rect.width, rect.height, stride,
                    {0, 0, rect.width, rect.height});
    // The probe is another client, and the server gives no order between two connections. Without
    // this the capture could come before the frame is drawn.
    backend.Sync();
    std::vector<uint32_t> shot = probe.Capture(rect);
    ASSERT_EQ(shot.size(), size_t(rect.width * rect.height));
    int wrong = 0;
    // Counts the differing pixels, so a broken frame gives one failure with a number and not up to
    // 30000 messages.
    for (int32_t y = 0; y < rect.height; ++y)
        for (int32_t x = 0; x < rect.width; ++x)
            wrong += shot[size_t(y * rect.width + x)] !=
                     (frame[size_t(y * stride + x)] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    // An update rectangle changes only its own pixels.
    std::vector<uint32_t> second(frame.size(), 0xFF102030);
    // The whole second buffer differs from the first frame, so a pixel drawn outside the rectangle
    // shows. The rectangle covers x 10 to 39 and y 20 to 24; its right and bottom edges are
    // exclusive.
    backend.Present(window, second.data(), rect.width, rect.height, stride, {10, 20, 30, 5});
    backend.Sync();
    shot = probe.Capture(rect);
    for (int32_t y = 0; y < rect.height; ++y)
        for (int32_t x = 0; x < rect.width; ++x) {
            bool inside = x >= 10 && x < 40 && y >= 20 && y < 25;
            uint32_t expected = inside ? 0x102030 : frame[size_t(y * stride + x)] & 0xFFFFFF;
            ASSERT_EQ(shot[size_t(y * rect.width + x)], expected) << x << "," << y;
        }
}

TEST_F(X11BackendTest, ProgramGeometryIsExactAndItsEchoesAreNoUserResize)
{
    YBackendWindow window = Show({30, 30, 120, 80});
    // In turn a pure move, a pure resize, a change of both by small amounts and a change of both
    // by large ones.
    const YBackendRect steps[] = {{60, 70, 120, 80}, {60, 70, 300, 200}, {5, 6, 301, 199},
                                  {400, 300, 50, 40}};
    for (const YBackendRect& step : steps) {
        backend.SetGeometry(window, step);
        // No input is read between the two calls, so the answer must come from the backend's own
        // record and not from the server's events.
        EXPECT_EQ(backend.GetGeometry(window), step) << "the shadow answers at once";
    }
    backend.Sync();
    EXPECT_EQ(probe.GetGeometry(backend.GetNativeId(window)), steps[3]);
    // Let every echo arrive.
    YWaitFor(backend, [] { return false; }, 200);
    // The condition of the wait before this is constantly false, so it pumps for its full 200 ms.
    // The server's notices for the four steps must be recognised as the program's own and not be
    // reported as a resize.
    EXPECT_TRUE(Of(sink.Take(), {YRawInput::Configure}).empty());
    EXPECT_EQ(backend.GetGeometry(window), steps[3]);

    // A resize from outside is the user's: reported, and the shadow follows.
    probe.MoveResize(backend.GetNativeId(window), {100, 110, 222, 111});
    ASSERT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::Configure); }));
    // Exactly one Configure is expected, with the new size, although position and size changed
    // together.
    auto configures = Of(sink.Take(), {YRawInput::Configure});
    ASSERT_EQ(configures.size(), 1u);
    EXPECT_EQ(configures[0].width, 222);
    EXPECT_EQ(configures[0].height, 111);
    EXPECT_EQ(backend.GetGeometry(window), (YBackendRect{100, 110, 222, 111}));
}

// A size a window manager did not grant is given up once the server has said another for a while:
// the shadow takes the server's size, and the user's resizes after it are reported.
TEST_F(X11BackendTest, ASizeTheWindowManagerDidNotGrantIsGivenUp)
{
    // The grant function may change the requested rectangle and returns whether the manager
    // carries it out. A request for width 400 thus ends at 300 in the first case and stays at the
    // window's old 200 in the second.
    const struct {
        const char* what;
        bool (*grant)(YBackendRect& rect);
        int32_t width;
    } cases[] = {
        {"granted narrower",
         [](YBackendRect& rect) {
             rect.width = 300;
             return true;
         },
         300},
        {"refused", [](YBackendRect&) { return false; }, 200},
    };
    // Handed to the probe so that the backend goes on reading events while the probe plays the
    // manager on the same thread.
    auto pump = [&] { backend.Wait(YPlatformMilliseconds() + 5); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        YBackendWindow window = Show({50, 300, 200, 150});
        unsigned long id = backend.GetNativeId(window);
        // Switched on after Show, so that the window is already on screen before this manager
        // takes over.
        probe.ActAsWindowManager(true);
        backend.SetGeometry(window, {50, 300, 400, 150});
        // The checks in this loop are EXPECTs, so a failure still reaches the end of the body,
        // where the manager role is given up and the window destroyed.
        EXPECT_TRUE(probe.AnswerConfigure(id, c.grant, pump));
        // SetGeometry makes the shadow say 400 at once. It has to drop that for the server's
        // width, and this gives it up to three seconds to do so.
        EXPECT_TRUE(YWaitFor(
            backend, [&] { return backend.GetGeometry(window) == probe.GetGeometry(id); }, 3000));
        EXPECT_EQ(backend.GetGeometry(window), (YBackendRect{50, 300, c.width, 150}));
        auto configures = Of(sink.Take(), {YRawInput::Configure});
        EXPECT_EQ(configures.size(), 1u);
        // The empty test comes first, as back() on an empty vector is undefined.
        EXPECT_TRUE(!configures.empty() && configures.back().width == c.width);

        // Once the ungranted size is given up, a change from outside must count as the user's
        // again and not as a late answer to the old request.
        probe.MoveResize(id, {50, 300, 250, 120});
        EXPECT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::Configure); }, 3000));
        EXPECT_EQ(backend.GetGeometry(window), (YBackendRect{50, 300, 250, 120}));
        probe.ActAsWindowManager(false);
        backend.DestroyWindow(window);
        // Leaves the sink empty for the next case, whose Show waits for an Expose of its own
        // window.
        sink.Take();
    }
}

// The state checks follow their calls without a pump or a Sync, so they hold only if the backend
// keeps the state itself. The titles are read by the probe from the server and need a Sync first.
TEST_F(X11BackendTest, VisibilityAndIconicStateAnswerFromTheShadow)
{
    YBackendWindowParams params;
    params.rect = {10, 10, 50, 50};
    params.title = u"Titel \u00e9\u4e2d";
    YBackendWindow window = backend.CreateWindow(params);
    EXPECT_FALSE(backend.IsVisible(window));
    backend.SetVisible(window, true);
    EXPECT_TRUE(backend.IsVisible(window));
    backend.SetIconic(window, true);
    EXPECT_TRUE(backend.IsIconic(window));
    // An iconic window counts as not visible, and restoring it makes it visible again without
    // another SetVisible.
    EXPECT_FALSE(backend.IsVisible(window));
    backend.SetIconic(window, false);
    EXPECT_TRUE(backend.IsVisible(window));
    backend.SetVisible(window, false);
    EXPECT_FALSE(backend.IsVisible(window));
    backend.Sync();
    // The title reaches the server as UTF-8: U+00E9 becomes C3 A9 and U+4E2D becomes E4 B8 AD.
    EXPECT_EQ(probe.GetTitle(backend.GetNativeId(window)), "Titel \xC3\xA9\xE4\xB8\xAD");
    // A character outside the basic plane is two UTF-16 units in the program but must become one
    // sequence of four bytes, not two of three.
    backend.SetTitle(window, u"\U0001F600");
    backend.Sync();
    EXPECT_EQ(probe.GetTitle(backend.GetNativeId(window)), "\xF0\x9F\x98\x80");
    backend.DestroyWindow(window);
    // A destroyed window's handle is answered with 0 and does not throw.
    EXPECT_EQ(backend.GetNativeId(window), 0u);
}

TEST_F(X11BackendTest, AWindowManagersIconifyingAndRestoringReachTheShadow)
{
    YBackendWindow window = Show({10, 10, 50, 50});
    unsigned long id = backend.GetNativeId(window);
    // 3 and 1 are the ICCCM's IconicState and NormalState. The change comes from outside, so
    // unlike the program's own calls it reaches the shadow only once the backend has read the
    // event.
    probe.SetWmState(id, 3);
    ASSERT_TRUE(YWaitFor(backend, [&] { return backend.IsIconic(window); }));
    EXPECT_FALSE(backend.IsVisible(window));
    probe.SetWmState(id, 1);
    ASSERT_TRUE(YWaitFor(backend, [&] { return !backend.IsIconic(window); }));
    EXPECT_TRUE(backend.IsVisible(window));
}

TEST_F(X11BackendTest, ClicksAndWheelArriveAtClientCoordinates)
{
    YBackendWindow window = Show({200, 100, 160, 120});
    probe.MovePointer(200 + 30, 100 + 40);
    probe.Click(1);
    probe.Click(3);
    probe.Click(4);
    probe.Click(5);
    // The wheel steps were sent last and the server delivers events in order, so once both are
    // there the button events before them are too.
    ASSERT_TRUE(YWaitFor(backend, [&] { return Of(sink.Peek(), {YRawInput::Wheel}).size() == 2; }));
    auto inputs = Of(sink.Take(), {YRawInput::ButtonDown, YRawInput::ButtonUp, YRawInput::Wheel});
    // Four clicks give six inputs: a down and an up for buttons 1 and 3, and a single Wheel for 4
    // and for 5, which X uses for the wheel and which must not show up as buttons.
    ASSERT_EQ(inputs.size(), 6u);
    const struct {
        YRawInput::Kind kind;
        uint8_t button;
        int32_t delta;
    } expected[] = {{YRawInput::ButtonDown, YRawInput::Left, 0},
                    {YRawInput::ButtonUp, YRawInput::Left, 0},
                    {YRawInput::ButtonDown, YRawInput::Right, 0},
                    {YRawInput::ButtonUp, YRawInput::Right, 0},
                    {YRawInput::Wheel, YRawInput::Left, 120},
                    {YRawInput::Wheel, YRawInput::Left, -120}};
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inputs[i].kind, expected[i].kind);
        EXPECT_EQ(inputs[i].window, window);
        EXPECT_EQ(inputs[i].user, &sink);
        EXPECT_EQ(inputs[i].x, 30);
        EXPECT_EQ(inputs[i].y, 40);
        // Which field is compared depends on the kind; the Left in the table's wheel rows is a
        // filler that is not checked.
        if (expected[i].kind == YRawInput::Wheel)
            EXPECT_EQ(inputs[i].wheelDelta, expected[i].delta);
        else
            EXPECT_EQ(inputs[i].button, expected[i].button);
    }
    // The left button's release reports it still held, as the press made it.
    int32_t x = 0, y = 0;
    // The pointer is given in screen coordinates, 200 + 30 and 100 + 40, whereas the inputs above
    // carry client coordinates.
    backend.GetPointer(x, y);
    EXPECT_EQ(x, 230);
    EXPECT_EQ(y, 140);
}

TEST_F(X11BackendTest, KeysGiveTheirCodesAndCharacters)
{
    Show({100, 100, 100, 100});
    probe.MovePointer(150, 150);
    // A code of 0 stands for a key that must give its character without a KeyDown or KeyUp, as
    // with the accented letter and the euro sign. Empty characters stand for a key that gives its
    // code alone.
    const struct {
        unsigned long keysym;
        bool shift;
        int32_t code;
        std::u16string characters;
    } cases[] = {
        {kKeyA, false, 'A', u"a"},        {kKeyA, true, 'A', u"A"},
        {kKey7, false, '7', u"7"},        {kKeyReturn, false, 0x0D, u"\r"},
        {kKeyF5, false, 0x74, u""},       {kKeyLeft, false, 0x25, u""},
        {kKeyNext, false, 0x22, u""},     {kKeyDelete, false, 0x2E, u"\x7F"},
        {kKeyBackSpace, false, 0x08, u"\b"}, {kKeyEscape, false, 0x1B, u"\x1B"},
        {kKeyTab, false, 0x09, u"\t"},    {kKeySpace, false, 0x20, u" "},
        {kKeyKPAdd, false, 0x6B, u"+"},   {kKeyEacute, false, 0, u"\u00e9"},
        {kKeyEuro, false, 0, u"\u20ac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keysym);
        // Shift goes down before the key and up after it, so the key's character is made while
        // Shift is held.
        if (c.shift)
            probe.Key(kKeyShiftL, true);
        ASSERT_TRUE(probe.Key(c.keysym, true));
        ASSERT_TRUE(probe.Key(c.keysym, false));
        if (c.shift)
            probe.Key(kKeyShiftL, false);
        // Shift with A gives two KeyUps, a plain A one, and a key without a code none. In the last
        // case the wait below is over before it has read anything.
        int32_t expectedUps = (c.code ? 1 : 0) + (c.shift ? 1 : 0);
        ASSERT_TRUE(YWaitFor(backend, [&] {
            return int32_t(Of(sink.Peek(), {YRawInput::KeyUp}).size()) == expectedUps;
        }));
        // Reads on for 30 ms in any case. That brings in the character of a key without a code and
        // lets surplus inputs show up in the comparison.
        YWaitFor(backend, [] { return false; }, 30);
        auto inputs = sink.Take();
        std::vector<int32_t> downs;
        std::u16string characters;
        for (const YRawInput& input : inputs) {
            if (input.kind == YRawInput::KeyDown)
                downs.push_back(input.key);
            if (input.kind == YRawInput::Character) {
                characters += input.character;
                // Bit 0x40 of the modifiers must be set on a character exactly when Shift was held
                // for it.
                EXPECT_EQ(bool(input.modifiers & 0x40), c.shift);
            }
        }
        std::vector<int32_t> expectedDowns;
        // Shift is a key of its own with code 0x10, and its KeyDown comes before the other key's.
        if (c.shift)
            expectedDowns.push_back(0x10);
        if (c.code)
            expectedDowns.push_back(c.code);
        EXPECT_EQ(downs, expectedDowns);
        EXPECT_TRUE(characters == c.characters) << std::string(characters.begin(), characters.end());
    }
}

// An X server's plain auto-repeat sends a release and a press for a repeat. The backend has to
// hide those releases, so that a held key reads as several KeyDowns and one final KeyUp.
TEST_F(X11BackendTest, AHeldKeyRepeatsWithoutKeyUps)
{
    Show({100, 100, 100, 100});
    probe.MovePointer(150, 150);
    probe.Key(kKeyA, true);
    // The server's auto-repeat starts after its delay (660 ms on Xvfb).
    YWaitFor(backend, [] { return false; }, 1000);
    probe.Key(kKeyA, false);
    ASSERT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::KeyUp); }));
    auto inputs = Of(sink.Take(), {YRawInput::KeyDown, YRawInput::KeyUp});
    // The first press, at least one repeat and the release. It is an ASSERT because the lines
    // after it rely on a last element.
    ASSERT_GE(inputs.size(), 3u) << "repeats";
    for (size_t i = 0; i + 1 < inputs.size(); ++i)
        EXPECT_EQ(inputs[i].kind, YRawInput::KeyDown);
    EXPECT_EQ(inputs.back().kind, YRawInput::KeyUp);
}

TEST_F(X11BackendTest, AWindowManagersDeleteRequestIsACloseRequest)
{
    YBackendWindow window = Show({10, 10, 40, 40});
    probe.SendDelete(backend.GetNativeId(window));
    ASSERT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::Close); }));
    // Indexing is valid here, since the wait saw a Close and left it in the sink.
    EXPECT_EQ(Of(sink.Take(), {YRawInput::Close})[0].window, window);
}

TEST_F(X11BackendTest, AWakeFromAnotherThreadEndsAWaitWithinTenMilliseconds)
{
    // The best of a few tries, so a busy machine's scheduling does not decide it.
    int64_t best = 1000;
    // Stops at the first try below 10 ms, so a quick machine needs one round.
    for (int attempt = 0; attempt < 5 && best >= 10; ++attempt) {
        std::atomic<int64_t> woken{0};
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Stamped before Wake, so the measured time includes the call itself and the way
            // through the backend.
            woken = YPlatformMilliseconds();
            backend.Wake();
        });
        EXPECT_TRUE(backend.Wait(YPlatformMilliseconds() + 2000));
        int64_t returned = YPlatformMilliseconds();
        // The join comes before woken is read and before the next round, so no worker outlives the
        // atomic it writes to.
        worker.join();
        if (woken.load() != 0)
            best = std::min(best, returned - woken.load());
    }
    EXPECT_LT(best, 10);
    // A wake before the wait ends it at once.
    backend.Wake();
    // The wake came while nobody waited, so the backend must remember it. Otherwise the wait would
    // run its full 2000 ms; the limit of 500 leaves room for a busy machine.
    int64_t start = YPlatformMilliseconds();
    backend.Wait(start + 2000);
    EXPECT_LT(YPlatformMilliseconds() - start, 500);
}

TEST_F(X11BackendTest, AShapeWithAHoleLeavesTheHoleOutside)
{
    YBackendWindow window = Show({300, 300, 60, 60});
    // A frame of 10 pixels around a 40 x 40 hole.
    backend.SetShape(window, {{0, 0, 60, 10}, {0, 50, 60, 10}, {0, 10, 10, 40}, {50, 10, 10, 40}});
    auto shape = probe.GetShape(backend.GetNativeId(window));
    // Tells whether a point lies in the union of the rectangles. The server may cut the region
    // into other rectangles than those set, so points are compared and not the lists.
    auto covers = [&](int32_t x, int32_t y) {
        return std::any_of(shape.begin(), shape.end(), [&](const YBackendRect& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
    };
    EXPECT_FALSE(covers(30, 30));
    // The hole's first pixel: the top strip ends before y 10 and the left strip before x 10, so an
    // edge off by one would cover it.
    EXPECT_FALSE(covers(10, 10));
    EXPECT_TRUE(covers(5, 30));
    EXPECT_TRUE(covers(55, 55));
    backend.SetShape(window, {});
    shape = probe.GetShape(backend.GetNativeId(window));
    EXPECT_TRUE(covers(30, 30)) << "an empty shape is the whole window again";
}

TEST_F(X11BackendTest, TheCursorSetIsTheOneTheWindowsShow)
{
    YBackendWindow window = Show({10, 200, 40, 40});
    std::vector<uint32_t> image(16 * 16, 0xFF000000);
    image[0] = 0x00FFFFFF;  // transparent
    // Index 17 is column 1 of row 1 in an image 16 wide. The image thus holds a transparent, a
    // white and otherwise black pixels.
    image[17] = 0xFFFFFFFF;
    YBackendCursor cursor = backend.CreateCursor(image.data(), 16, 16, 3, 4);
    ASSERT_NE(cursor, 0u);
    // An image without width gives the handle 0 and no exception.
    EXPECT_EQ(backend.CreateCursor(image.data(), 0, 16, 0, 0), 0u);
    backend.SetCursor(cursor);
    EXPECT_EQ(backend.GetNativeCursor(window), backend.GetNativeCursorOf(cursor));
    backend.DestroyCursor(cursor);
    // Destroying the cursor in use takes it off the windows too, so none keeps showing a cursor
    // that is gone.
    EXPECT_EQ(backend.GetNativeCursor(window), 0u);
}

TEST_F(X11BackendTest, TheMonitorIsTheScreenWithoutAWindowManager)
{
    std::vector<YBackendMonitor> monitors;
    backend.GetMonitors(monitors);
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].bounds, (YBackendRect{0, 0, 1024, 768}));
    // Without a window manager nothing reserves space, so the work area is the whole of the test
    // server's screen.
    EXPECT_EQ(monitors[0].workArea, monitors[0].bounds);
}

TEST(X11BackendChoice, TheDisplayGivesTheX11BackendAndFailuresAreYExceptions)
{
    EXPECT_STREQ(YCreateX11WindowBackend(YX11TestDisplay().c_str())->GetName(), "x11");
    // Chosen by the environment: the display, unless headless is asked for.
    const char* savedDisplay = std::getenv("DISPLAY");
    const char* savedBackend = std::getenv("Y_WINDOW_BACKEND");
    // Copied because setenv and unsetenv may invalidate what getenv returned. Afterwards the two
    // pointers are compared with null only, to tell an unset variable from an empty one.
    std::string display = savedDisplay ? savedDisplay : "", backendName = savedBackend ? savedBackend : "";
    setenv("DISPLAY", YX11TestDisplay().c_str(), 1);
    // Removed first, as a value from outside would override the choice by display that is checked
    // next.
    unsetenv("Y_WINDOW_BACKEND");
    EXPECT_STREQ(YCreateWindowBackend(false)->GetName(), "x11");
    setenv("Y_WINDOW_BACKEND", "headless", 1);
    EXPECT_STREQ(YCreateWindowBackend(false)->GetName(), "headless");
    // The environment belongs to the whole process, so it is put back for the tests that follow. A
    // variable that was not set is removed again and not left empty.
    if (savedDisplay)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (savedBackend)
        setenv("Y_WINDOW_BACKEND", backendName.c_str(), 1);
    else
        unsetenv("Y_WINDOW_BACKEND");
    EXPECT_YEXCEPTION(YCreateX11WindowBackend(":4711"),
                      "Cannot open the X display \":4711\". Start the program on a desktop, or set "
                      "DISPLAY to the display to use (such as :0).",
                      0);
}

TEST(X11UriList, OnlyLocalFileUrisPercentDecoded)
{
    // A line that does not qualify is dropped by itself and the others stay: a comment, another
    // scheme or host, a cut escape such as %2, or an escaped zero byte. Lines may end in CR LF or
    // LF, and the last may have no end. Escapes are decoded to bytes before the text is read as
    // UTF-8, so %C3%A9 is one character; a byte that does not fit, such as E9, becomes the unit
    // 0xDC00 + 0xE9 = 0xDCE9.
    const struct {
        const char* list;
        std::vector<std::u16string> files;
    } cases[] = {
        {"file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n", {u"/tmp/a.txt", u"/tmp/b c.txt"}},
        {"# a comment\r\nfile://localhost/srv/%C3%A9t%C3%A9\n", {u"/srv/\u00e9t\u00e9"}},
        {"http://example.org/x\r\nfile://otherhost/x\r\nfile:///ok", {u"/ok"}},
        {"file:///bad%2\r\nfile:///nul%00x\r\nfile:///pct%25", {u"/pct%"}},
        {"", {}},
        // This machine's own name, and scheme and host in any case.
        {"file://quill-7/home/u/a\nfile://Quill-7/b\nFILE://LOCALHOST/c\nFile:///d",
         {u"/home/u/a", u"/b", u"/c", u"/d"}},
        {"file://quill-8/x\nfile://quill-7.example/y", {}},
        // A fragment or a query ends the path; escaped, the characters are the name's.
        {"file:///tmp/a#frag\nfile:///tmp/q?x=1\nfile:///tmp/%23%3F", {u"/tmp/a", u"/tmp/q",
                                                                      u"/tmp/#?"}},
        // A name that is not UTF-8 keeps its bytes.
        {"file:///tmp/caf%E9.txt", {u"/tmp/caf\xDCE9.txt"}},
    };
    // The second argument is the name this machine goes by, which is why quill-7 counts as local
    // in the table and quill-8 does not.
    for (const auto& c : cases)
        EXPECT_EQ(YX11ParseUriList(c.list, "quill-7"), c.files) << c.list;
}

// A dropped name that is not UTF-8 opens the file it names.
TEST(X11UriList, ANameThatIsNotUtf8OpensItsFile)
{
    // A writable array, since mkdtemp replaces the X's in place with the name it made.
    char folder[] = "/tmp/yurilist-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string name = std::string(folder) + "/caf\xE9 \xFF.txt";
    FILE* file = std::fopen(name.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("dropped", file);
    std::fclose(file);

    std::string uri = std::string("file://") + folder + "/caf%E9%20%FF.txt\r\n";
    std::vector<std::u16string> files = YX11ParseUriList(uri, "");
    ASSERT_EQ(files.size(), 1u);
    // The length is passed along, so the units are taken by count and not up to a terminator.
    const YString path = YString::FromUnits(reinterpret_cast<const YChar*>(files[0].data()),
                                            int(files[0].size()));
    // Says that the text converts back to exactly the bytes it came from, which is what opening
    // the file depends on.
    EXPECT_TRUE(YIsExactSystemText(path));
    EXPECT_EQ(YToSystemText(path), name);
    EXPECT_EQ(YToSystemText(YFromSystemText(name)), name) << "a listed name round-trips";
    // The file goes first, as rmdir removes only an empty folder.
    std::remove(name.c_str());
    rmdir(folder);
}

TEST(X11MonitorWorkArea, PanelsCutTheMonitorsTheyReachInto)
{
    // Two monitors side by side on a 2048 x 768 screen.
    const YBackendRect left{0, 0, 1024, 768}, right{1024, 0, 1024, 768};
    // Builds a strut with one stretch for its four edges. An edge with width 0 reserves nothing,
    // so its stretch does not matter there.
    auto strut = [](int32_t l, int32_t r, int32_t t, int32_t b, int32_t from, int32_t to) {
        // The edges' stretches all from..to: along the screen's height for left and right
        // struts, its width for top and bottom ones.
        return YX11Strut{l, r, t, b, from, to, from, to, from, to, from, to};
    };
    // A desktop area starting 24 pixels down, as under a top bar across both monitors. Cut to the
    // left monitor it gives 0, 24, 1024, 744.
    const YBackendRect desktop{0, 24, 2048, 744};
    struct Case {
        const char* what;
        YBackendRect monitor;
        const YBackendRect* desktopArea;
        std::vector<YX11Strut> struts;
        YBackendRect expected;
    };
    // Struts are measured from the edges of the whole screen, not of a monitor. The right
    // monitor's left panel of 60 is therefore 1024 + 60 = 1084, leaving 2048 - 1084 = 964 pixels,
    // and the left monitor's right panel of 30 is 1024 + 30, leaving 994. A strut that reaches
    // across a monitor to a panel beyond it does not cut that monitor. If nothing would be left,
    // the monitor keeps its full area.
    const Case cases[] = {
        {"nothing reserved", right, nullptr, {}, right},
        {"the desktop's area", left, &desktop, {}, {0, 24, 1024, 744}},
        {"a bottom panel on the right monitor", right, nullptr, {strut(0, 0, 0, 40, 1024, 2047)},
         {1024, 0, 1024, 728}},
        {"... leaves the left one", left, nullptr, {strut(0, 0, 0, 40, 1024, 2047)}, left},
        {"a left panel of the right monitor", right, nullptr, {strut(1024 + 60, 0, 0, 0, 0, 767)},
         {1084, 0, 964, 768}},
        {"... is beside the left monitor", left, nullptr, {strut(1024 + 60, 0, 0, 0, 0, 767)},
         left},
        {"a right panel and a top one", left, nullptr,
         {strut(0, 1024 + 30, 0, 0, 0, 767), strut(0, 0, 20, 0, 0, 1023)},
         {0, 20, 994, 748}},
        {"a panel over everything", left, nullptr, {strut(0, 0, 768, 0, 0, 2047)}, left},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YX11MonitorWorkArea(c.monitor, c.desktopArea, c.struts, 2048, 768), c.expected)
            << c.what;
}

TEST_F(X11BackendTest, DroppedFilesArriveAsAListAndOtherTypesAreRefused)
{
    YBackendWindow window = Show({500, 400, 100, 80});
    backend.SetAcceptsDrops(window, true);
    unsigned long id = backend.GetNativeId(window);
    std::vector<std::vector<std::u16string>> taken;
    // The drop is taken and ended inside the pump, while DragAndDrop is still running. Its result
    // depends on that, as the source hears of the end through EndDrop.
    auto pump = [&] { TakeDrops(window, taken); };
    EXPECT_TRUE(probe.DragAndDrop(id, 530, 420, "text/uri-list",
                                  "file:///tmp/one%20file\r\nfile:///tmp/two\r\n", pump));
    auto drops = Of(sink.Take(), {YRawInput::Drop});
    ASSERT_EQ(drops.size(), 1u);
    // Client coordinates again: 530 - 500 and 420 - 400.
    EXPECT_EQ(drops[0].x, 30);
    EXPECT_EQ(drops[0].y, 20);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (std::vector<std::u16string>{u"/tmp/one file", u"/tmp/two"}));
    std::vector<std::u16string> files;
    // The pump has already fetched the list, so a second fetch must find nothing.
    EXPECT_FALSE(backend.TakeDroppedFiles(window, files)) << "taken once";

    EXPECT_FALSE(probe.DragAndDrop(id, 530, 420, "text/plain", "hello", pump));
    // Gives a drop reported by mistake 50 ms to arrive before the sink is found empty.
    YWaitFor(backend, [] { return false; }, 50);
    EXPECT_TRUE(Of(sink.Take(), {YRawInput::Drop}).empty());
}

// A long list arrives whole, or not at all: never cut into a name of another file.
TEST_F(X11BackendTest, ALongFileListIsDroppedWholeOrRefused)
{
    YBackendWindow window = Show({500, 400, 100, 80});
    backend.SetAcceptsDrops(window, true);
    unsigned long id = backend.GetNativeId(window);
    const struct {
        int files;
        bool accepted;
    } cases[] = {{1000, true}, {12000, false}};  // about 100 KiB and 1.2 MiB
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        std::string list;
        std::vector<std::u16string> expected;
        for (int i = 0; i < c.files; ++i) {
            // The number makes the names differ and the padding makes the list long. An entry
            // takes a little over 100 bytes, so 1000 files stay near 100 KiB while 12000 pass 1
            // MiB.
            const std::string name = "/tmp/dropped-" + std::to_string(i) + std::string(80, 'a');
            list += "file://" + name + "\r\n";
            expected.emplace_back(name.begin(), name.end());
        }
        std::vector<std::vector<std::u16string>> taken;
        auto pump = [&] { TakeDrops(window, taken); };
        EXPECT_EQ(probe.DragAndDrop(id, 530, 420, "text/uri-list", list, pump), c.accepted);
        // An accepted drop is waited for up to the test's deadline. For a refused one there is
        // nothing to wait for, so 50 ms serve to catch a stray one.
        YWaitFor(backend, [&] { return Has(YRawInput::Drop); }, c.accepted ? -1 : 50);
        EXPECT_EQ(Of(sink.Take(), {YRawInput::Drop}).size(), c.accepted ? 1u : 0u);
        ASSERT_EQ(taken.size(), c.accepted ? 1u : 0u);
        if (!c.accepted)
            continue;
        EXPECT_EQ(taken[0].size(), expected.size());
        // Compared inside EXPECT_TRUE, so a mismatch does not print a thousand long names.
        EXPECT_TRUE(taken[0] == expected);
    }
}

// A type list of other items than 32-bit atoms holds no atom, whatever its bytes would read as.
TEST_F(X11BackendTest, ADragIsAcceptedForAFileListOfAtomsOnly)
{
    YBackendWindow window = Show({500, 250, 100, 80});
    backend.SetAcceptsDrops(window, true);
    unsigned long id = backend.GetNativeId(window);
    // Just reads events: these cases offer a drag and look at the answer, so there are no files to
    // take.
    auto pump = [&] { backend.Wait(YPlatformMilliseconds() + 5); };
    // The file list's type must be among the offered ones, in any position, and the list must have
    // 32-bit items. The last two rows name the right type but are refused for their format alone.
    const struct {
        std::vector<std::string> types;
        int format;
        bool accepted;
    } cases[] = {
        {{"text/plain", "text/uri-list"}, 32, true},
        {{"text/plain", "UTF8_STRING"}, 32, false},
        {{"text/uri-list"}, 16, false},
        {{"text/uri-list"}, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + "-bit items, " + c.types.back());
        EXPECT_EQ(probe.OfferDrag(id, 530, 270, c.types, c.format, pump), c.accepted);
    }
}

TEST_F(X11BackendTest, TheTitleUnderThePointerIsAnyProgramsWindow)
{
    // Created by the probe, so the backend has no record of this window and must ask the server
    // for its title.
    unsigned long other = probe.CreateWindow({600, 500, 100, 100}, "Volume Mixer \xC3\xA9");
    probe.MovePointer(650, 550);
    EXPECT_TRUE(backend.GetTitleUnderPointer(256) == u"Volume Mixer \u00e9");
    // The argument limits the title's length: six characters leave the first word.
    EXPECT_TRUE(backend.GetTitleUnderPointer(6) == u"Volume");
    probe.MovePointer(1000, 10);
    EXPECT_TRUE(backend.GetTitleUnderPointer(256).empty()) << "the root has no title";
    probe.DestroyWindow(other);
}

TEST_F(X11BackendTest, AFailingCallThrowsNamingIt)
{
    YBackendWindow window = Show({20, 600, 50, 50});
    // Another client destroys the window under the program's feet.
    probe.DestroyWindow(backend.GetNativeId(window));
    try {
        // This call is checked with the server, so the failure is thrown here and not at some
        // later call.
        backend.SetShape(window, {{0, 0, 10, 10}});
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // rfind from position 0 finds the text only at the very start, so this compares the
        // beginning of the message and leaves its rest open.
        EXPECT_EQ(std::string(e.what()).rfind("The X11 call XShapeCombineRectangles failed: "
                                              "BadWindow",
                                              0),
                  0u)
            << e.what();
    }
    // Unchecked calls on it stay quiet, and the backend goes on working.
    backend.SetGeometry(window, {1, 2, 3, 4});
    backend.DestroyWindow(window);
    backend.Sync();
    // Show creates, shows and waits for an Expose, so passing it proves that calls and events both
    // still work.
    Show({20, 600, 50, 50});
}

TEST_F(X11BackendTest, AGrabSendsPointerInputOutsideTheWindowToIt)
{
    YBackendWindow window = Show({100, 500, 50, 50});
    probe.MovePointer(120, 520);
    backend.GrabPointer(window);
    // The grab must be in force at the server before the probe, on its own connection, moves the
    // pointer and clicks.
    backend.Sync();
    probe.Key(kKeyShiftL, true);
    probe.MovePointer(300, 650);
    probe.Click(1);
    // Asked before the backend has been pumped, while the probe still holds Shift.
    EXPECT_EQ(backend.GetModifiers(), 0x40);
    probe.Key(kKeyShiftL, false);
    ASSERT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::ButtonUp); }));
    auto presses = Of(sink.Take(), {YRawInput::ButtonDown});
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].window, window);
    // Relative to the grabbing window although far outside its 50 x 50 pixels: 300 - 100 and 650 -
    // 500.
    EXPECT_EQ(presses[0].x, 200);
    EXPECT_EQ(presses[0].y, 150);
    EXPECT_EQ(presses[0].modifiers, 0x40);
    backend.GrabPointer(0);
    backend.Sync();
    // The pointer is still outside the window, so without the grab this click must not reach it.
    probe.Click(1);
    YWaitFor(backend, [] { return false; }, 50);
    EXPECT_TRUE(Of(sink.Take(), {YRawInput::ButtonDown}).empty()) << "released";
    EXPECT_EQ(backend.GetModifiers(), 0);
}

TEST(X11BackendConnection, ALostServerEndsTheWaitWithAClearMessage)
{
    // A server of its own, since the shared one has to survive for the other tests.
    auto server = std::make_unique<YXvfbServer>();
    YX11WindowBackend backend(server->Display().c_str(),
                              [](const std::string& text) { throw std::runtime_error(text); });
    YBackendWindowParams params;
    params.rect = {0, 0, 10, 10};
    ASSERT_NE(backend.CreateWindow(params), 0u);
    server.reset();
    try {
        // The loss may not show in the first wait. A hundred waits of 20 ms give it about two
        // seconds.
        for (int i = 0; i < 100; ++i)
            backend.Wait(YPlatformMilliseconds() + 20);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The connection to the X server was lost.");
    }
    // The loss is lasting: a later call that needs the server throws too.
    EXPECT_THROW(backend.Sync(), std::runtime_error);
}

namespace x11_backend_loss {

// Runs body in a child process, so that a hang there cannot hold up the suite: what it returned
// (0 to 99), 100 when it threw, -1 when it had not ended after the time (it is then killed).
int RunInChild(const std::function<int()>& body, int64_t milliseconds)
{
    // Writes out buffered output before the fork, since the child would otherwise hold a copy of
    // it.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Stays 100 when body throws. The exception is caught here, as it would otherwise unwind
        // into the child's copy of the test runner.
        int result = 100;
        try {
            result = body();
        } catch (...) {
        }
        // Leaves without exit handlers and static destructors. Those belong to the parent, and
        // among the statics is the owner of the shared Xvfb server.
        _exit(result);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    const int64_t until = YPlatformMilliseconds() + milliseconds;
    pid_t ended = 0;
    // Polls every 5 ms, as waitpid without WNOHANG would block for as long as the child hangs.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && YPlatformMilliseconds() < until)
        usleep(5000);
    if (ended == 0) {
        kill(pid, SIGKILL);
        // Collects the killed child, so that no zombie process stays behind.
        waitpid(pid, &status, 0);
        return -1;
    }
    // A child that died of a signal, such as a crash or an abort, counts as 100, like one that
    // threw.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// A shown window and a cursor, the server gone, the loss met by meet on another thread, then
// what a program does on its way out; 0, or the number of the check that failed.
int OnTheWayOutAfterALoss(void (*meet)(YX11WindowBackend&))
{
    auto server = std::make_unique<YXvfbServer>();
    // Held by pointer so that its destruction is a step of the run, which has to return as well.
    auto backend = std::make_unique<YX11WindowBackend>(
        server->Display().c_str(), [](const std::string& text) { throw std::runtime_error(text); });
    YBackendWindowParams params;
    params.rect = {10, 10, 50, 40};
    const YBackendWindow window = backend->CreateWindow(params);
    backend->SetVisible(window, true);
    std::vector<uint32_t> pixels(16 * 16, 0xFF000000);
    const YBackendCursor cursor = backend->CreateCursor(pixels.data(), 16, 16, 0, 0);
    backend->SetCursor(cursor);
    backend->Sync();
    server.reset();
    // Joined at once, so the backend is not used by two threads together. What counts is that the
    // thread that met the loss has ended. If meet blocks, so does the join, and RunInChild reports
    // -1.
    std::thread([&] { meet(*backend); }).join();

    try {
        // This thread has not seen the loss itself, yet its wait must throw. Returning normally is
        // failure 1.
        backend->Wait(YPlatformMilliseconds() + 10);
        return 1;
    } catch (const std::runtime_error&) {
    }
    // From here on the calls must return without throwing; an exception would leave the function
    // and come out as 100. Results that are not compared do not matter.
    backend->SetTitle(window, u"closing");
    backend->SetGeometry(window, {20, 20, 60, 50});
    backend->Activate(window);
    backend->GrabPointer(0);
    int32_t x = -1, y = -1;
    backend->GetPointer(x, y);
    backend->GetModifiers();
    backend->GetTitleUnderPointer(10);
    std::vector<YBackendMonitor> monitors;
    backend->GetMonitors(monitors);
    // Callers place windows on a monitor, so the list must have an entry even without a server.
    if (monitors.empty())
        return 2;
    if (backend->WarpPointer(1, 1))
        return 3;
    backend->SetVisible(window, false);
    backend->SetCursor(0);
    backend->DestroyCursor(cursor);
    backend->DestroyWindow(window);
    // The backend's own record must still be cleared, although the server can no longer be told.
    if (backend->GetNativeId(window) != 0)
        return 4;
    backend.reset();
    return 0;
}

} // namespace x11_backend_loss

// Once another thread has met the loss, an Xlib call may block for ever: every call still
// returns, and the backend ends.
TEST(X11BackendConnection, AfterALossMetOnAnotherThreadEveryCallReturnsAndTheBackendEnds)
{
    const struct {
        const char* what;
        void (*meet)(YX11WindowBackend&);
    } cases[] = {
        {"Sync",
         [](YX11WindowBackend& backend) {
             // Caught inside the function, because an exception leaving the thread would terminate
             // the child.
             try {
                 backend.Sync();
             } catch (const std::runtime_error&) {
             }
         }},
        {"the clipboard's formats",
         [](YX11WindowBackend& backend) {
             std::vector<uint32_t> formats;
             std::string error;
             // A second way to meet the loss, through the clipboard. Its result and error text are
             // ignored, as only the state it leaves behind is of interest.
             backend.GetClipboardProvider()->ListFormats(formats, error);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A child for each case, with ten seconds to finish. The 0 means that the checks passed
        // and the backend's destructor returned.
        EXPECT_EQ(x11_backend_loss::RunInChild(
                      [&] { return x11_backend_loss::OnTheWayOutAfterALoss(c.meet); }, 10000),
                  0)
            << "-1: hangs";
    }
}

TEST_F(X11BackendTest, DragFramesAreDottedBandsAboveTheWindows)
{
    Show({200, 200, 100, 100});
    backend.SetDragFrames({{210, 220, 50, 40}, {400, 400, 2, 2}});
    backend.Sync();
    auto frames = backend.GetDragFrameWindows();
    ASSERT_EQ(frames.size(), 2u);
    // The window is one pixel larger than the rectangle each way, as the frame includes its far
    // edge: x 210 to 260 and y 220 to 260.
    EXPECT_EQ(probe.GetGeometry(frames[0]), (YBackendRect{210, 220, 51, 41}));
    auto shape = probe.GetShape(frames[0]);
    auto covers = [&](int32_t x, int32_t y) {
        return std::any_of(shape.begin(), shape.end(), [&](const YBackendRect& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
    };
    // The band is four pixels wide, so column 3 is covered and 4, 4 is the first clear pixel on
    // the diagonal. 50, 40 is the last pixel of the 51 x 41 window.
    EXPECT_TRUE(covers(0, 0));
    EXPECT_TRUE(covers(3, 20));
    EXPECT_TRUE(covers(50, 40));
    EXPECT_FALSE(covers(4, 4)) << "the inside stays clear";
    EXPECT_FALSE(covers(25, 20));
    // Dotted: neighbours on the band differ.
    std::vector<uint32_t> band = probe.Capture({210, 220, 2, 1});
    EXPECT_NE(band[0], band[1]);
    // An empty list takes the frames away, and their windows with them.
    backend.SetDragFrames({});
    EXPECT_TRUE(backend.GetDragFrameWindows().empty());
}

TEST_F(X11BackendTest, ActivationMovesTheFocusAndNamesItsTaker)
{
    YBackendWindow first = Show({10, 10, 50, 50});
    // Only its address is used, as a user pointer that differs from the first window's.
    int other = 0;
    YBackendWindowParams params;
    params.rect = {100, 10, 50, 50};
    params.user = &other;
    YBackendWindow second = backend.CreateWindow(params);
    backend.SetVisible(second, true);
    ASSERT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::Expose); }));
    // Drops the inputs of showing the second window, so that the focus change alone is compared
    // below.
    sink.Take();
    backend.Activate(second);
    // Holds right after the call, before the server's focus events have been read.
    EXPECT_EQ(backend.GetActiveWindow(), second);
    ASSERT_TRUE(YWaitFor(backend, [&] { return Has(YRawInput::FocusIn); }));
    auto inputs = Of(sink.Take(), {YRawInput::FocusIn, YRawInput::FocusOut});
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].kind, YRawInput::FocusOut);
    EXPECT_EQ(inputs[0].window, first);
    // The window that loses the focus is told first, and its input already names the user of the
    // window that gains it.
    EXPECT_EQ(inputs[0].otherUser, &other);
    EXPECT_EQ(inputs[1].kind, YRawInput::FocusIn);
    EXPECT_EQ(inputs[1].window, second);
    backend.DestroyWindow(second);
    // The focus is not handed back to the first window: with the active window destroyed, none is
    // active.
    EXPECT_EQ(backend.GetActiveWindow(), 0u);
}
