/*
 * Keeps windows as records in a map behind one mutex and plays display server, window manager and
 * user for them. The inject methods build a YRawInput and pass it to Deliver, which completes it
 * under the lock and then calls the sink unlocked, on the injecting thread. Setters such as
 * SetTitle, and Present, record state that the getters copy out under the same lock. Wait and Wake
 * are a separate path, where a flag and a condition variable let another thread release a blocked
 * loop. Input injected before SetInputSink reaches nobody.
 */
#include "platform/YHeadlessWindowBackend.h"

#include "platform/YPlatformClock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

YHeadlessWindowBackend::YHeadlessWindowBackend()
{
    // One 1920 x 1080 monitor whose work area leaves a 40-pixel panel at the bottom.
    m_monitors.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}});
}

YHeadlessWindowBackend::~YHeadlessWindowBackend() = default;

// The caller must hold m_mutex, which Find does not take itself. The pointer leads into a map
// node, so it survives changes to other windows but not the erase of its own; callers drop it
// before they unlock.
YHeadlessWindowBackend::Window* YHeadlessWindowBackend::Find(YBackendWindow window)
{
    auto found = m_windows.find(window);
    return found == m_windows.end() ? nullptr : &found->second;
}

// Must be called without the lock. Input for a window that is not in the map is dropped silently,
// so injecting after DestroyWindow does nothing.
void YHeadlessWindowBackend::Deliver(YRawInput input)
{
    YWindowInputSink* sink;
    {
        std::lock_guard lock(m_mutex);
        Window* window = Find(input.window);
        if (!window)
            return;
        input.user = window->params.user;
        input.modifiers = m_modifiers;
        sink = m_sink;
        bool pointer = input.kind == YRawInput::Motion || input.kind == YRawInput::ButtonDown ||
                       input.kind == YRawInput::ButtonUp || input.kind == YRawInput::Wheel;
        // Input carries client coordinates but the stored pointer is in screen coordinates, so the
        // window's origin is added: motion to 10, 5 in a window at 100, 200 leaves the pointer at
        // 110, 205.
        if (pointer) {
            m_pointerX = window->params.rect.x + input.x;
            m_pointerY = window->params.rect.y + input.y;
        }
    }
    input.time = YPlatformMilliseconds();
    // Called with the mutex released: a sink that calls back into this backend would otherwise
    // deadlock, because std::mutex cannot be locked twice by one thread.
    if (sink)
        sink->OnRawInput(input);
}

void YHeadlessWindowBackend::InjectMouseMove(YBackendWindow window, int32_t x, int32_t y)
{
    YRawInput input;
    input.kind = YRawInput::Motion;
    input.window = window;
    input.x = x;
    input.y = y;
    Deliver(input);
}

void YHeadlessWindowBackend::InjectButton(YBackendWindow window, uint8_t button, bool down,
                                          int32_t x, int32_t y)
{
    YRawInput input;
    input.kind = down ? YRawInput::ButtonDown : YRawInput::ButtonUp;
    input.window = window;
    input.button = button;
    input.x = x;
    input.y = y;
    Deliver(input);
}

void YHeadlessWindowBackend::InjectWheel(YBackendWindow window, int32_t x, int32_t y,
                                         int32_t delta)
{
    YRawInput input;
    input.kind = YRawInput::Wheel;
    input.window = window;
    input.x = x;
    input.y = y;
    input.wheelDelta = delta;
    Deliver(input);
}

void YHeadlessWindowBackend::InjectLeave(YBackendWindow window)
{
    YRawInput input;
    input.kind = YRawInput::Leave;
    input.window = window;
    Deliver(input);
}

void YHeadlessWindowBackend::InjectKey(YBackendWindow window, int32_t virtualKey, bool down)
{
    YRawInput input;
    input.kind = down ? YRawInput::KeyDown : YRawInput::KeyUp;
    input.window = window;
    input.key = virtualKey;
    Deliver(input);
}

void YHeadlessWindowBackend::InjectCharacter(YBackendWindow window, char16_t character)
{
    YRawInput input;
    input.kind = YRawInput::Character;
    input.window = window;
    input.character = character;
    Deliver(input);
}

// Sends one record per UTF-16 unit, so a character outside the basic plane arrives as two, high
// surrogate first.
void YHeadlessWindowBackend::InjectCharacters(YBackendWindow window, const std::u16string& text)
{
    for (char16_t character : text)
        InjectCharacter(window, character);
}

void YHeadlessWindowBackend::InjectClose(YBackendWindow window)
{
    YRawInput input;
    input.kind = YRawInput::Close;
    input.window = window;
    Deliver(input);
}

void YHeadlessWindowBackend::InjectResize(YBackendWindow window, int32_t width, int32_t height)
{
    {
        // The geometry changes before the Configure record goes out, so a sink that asks
        // GetGeometry while handling it reads the new size. The presented frame keeps its old size
        // until the next Present.
        std::lock_guard lock(m_mutex);
        Window* found = Find(window);
        if (!found)
            return;
        found->params.rect.width = width;
        found->params.rect.height = height;
    }
    YRawInput input;
    input.kind = YRawInput::Configure;
    input.window = window;
    input.width = width;
    input.height = height;
    Deliver(input);
}

// The rectangle in before only travels in the record. The stored geometry stays as it is, so a
// test that wants it changed also calls InjectResize or SetGeometry.
void YHeadlessWindowBackend::InjectMaximize(YBackendWindow window, bool maximized,
                                            const YBackendRect& before)
{
    YRawInput input;
    input.kind = maximized ? YRawInput::Maximize : YRawInput::Restore;
    input.window = window;
    input.x = before.x;
    input.y = before.y;
    input.width = before.width;
    input.height = before.height;
    Deliver(input);
}

bool YHeadlessWindowBackend::InjectDrop(YBackendWindow window, int32_t x, int32_t y,
                                        const std::vector<std::u16string>& files)
{
    YWindowInputSink* sink;
    void* user;
    {
        std::lock_guard lock(m_mutex);
        Window* found = Find(window);
        if (!found)
            return false;
        // The pointer moves before the acceptance check, so a drag over a window that refuses
        // drops still leaves it at that point.
        m_pointerX = found->params.rect.x + x;
        m_pointerY = found->params.rect.y + y;
        if (!found->acceptsDrops)
            return false;
        sink = m_sink;
        user = found->params.user;
    }
    // As a drag source asks before it drops: the sink is asked without the lock.
    if (!sink || !sink->TakesDrop(user, x, y))
        return false;
    {
        std::lock_guard lock(m_mutex);
        // Looked up again because the sink ran unlocked and the window may have been destroyed
        // meanwhile, which would leave the earlier pointer dangling.
        Window* found = Find(window);
        if (!found)
            return false;
        // Queued before the Drop record is delivered, so the sink can already call
        // TakeDroppedFiles while it handles that record.
        found->drops.push_back(files);
    }
    YRawInput input;
    input.kind = YRawInput::Drop;
    input.window = window;
    input.x = x;
    input.y = y;
    Deliver(input);
    return true;
}

bool YHeadlessWindowBackend::AcceptsDrops(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found && found->acceptsDrops;
}

std::vector<bool> YHeadlessWindowBackend::GetDropEnds(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->dropEnds : std::vector<bool>();
}

void YHeadlessWindowBackend::SetAcceptsDrops(YBackendWindow window, bool accepts)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->acceptsDrops = accepts;
}

// An answer counts only against a drop that TakeDroppedFiles handed out. After one taken drop the
// first EndDrop brings handed from 1 to 0 and is recorded; a second one finds 0 and changes
// nothing.
void YHeadlessWindowBackend::EndDrop(YBackendWindow window, bool taken)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    if (found && found->handed > 0) {
        --found->handed;
        found->dropEnds.push_back(taken);
    }
}

void YHeadlessWindowBackend::SetTitleUnderPointer(const std::u16string& title)
{
    std::lock_guard lock(m_mutex);
    m_titleUnderPointer = title;
}

std::u16string YHeadlessWindowBackend::GetTitleUnderPointer(size_t maxLength)
{
    std::lock_guard lock(m_mutex);
    // substr stops at the end of the title, so a larger maxLength returns the whole of it. The
    // length counts UTF-16 units.
    return m_titleUnderPointer.substr(0, maxLength);
}

// Hands out one whole drop per call, and leaves files untouched when it returns false.
bool YHeadlessWindowBackend::TakeDroppedFiles(YBackendWindow window,
                                              std::vector<std::u16string>& files)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    if (!found || found->drops.empty())
        return false;
    files = std::move(found->drops.front());
    found->drops.erase(found->drops.begin());
    // The drop is now owed an EndDrop.
    ++found->handed;
    return true;
}

// The state moves first, then FocusOut goes to the previous window and FocusIn to the new one. A
// sink that asks GetActiveWindow during FocusOut therefore already sees the new window.
void YHeadlessWindowBackend::InjectFocus(YBackendWindow window)
{
    YBackendWindow previous;
    void* user = nullptr;
    {
        std::lock_guard lock(m_mutex);
        previous = m_focus;
        if (Window* taking = Find(window))
            user = taking->params.user;
        m_focus = window;
        m_active = window;
    }
    // Nothing is lost when no window had the focus or the same window gets it again; FocusIn is
    // still delivered in both cases.
    if (previous && previous != window) {
        YRawInput lost;
        lost.kind = YRawInput::FocusOut;
        lost.window = previous;
        lost.otherUser = user;
        Deliver(lost);
    }
    YRawInput gained;
    gained.kind = YRawInput::FocusIn;
    gained.window = window;
    Deliver(gained);
}

void YHeadlessWindowBackend::InjectExpose(YBackendWindow window, const YBackendRect& area)
{
    YRawInput input;
    input.kind = YRawInput::Expose;
    input.window = window;
    input.x = area.x;
    input.y = area.y;
    input.width = area.width;
    input.height = area.height;
    Deliver(input);
}

void YHeadlessWindowBackend::SetModifiers(uint8_t modifiers)
{
    std::lock_guard lock(m_mutex);
    m_modifiers = modifiers;
}

// Takes screen coordinates and delivers no Motion record, unlike InjectMouseMove.
void YHeadlessWindowBackend::SetPointer(int32_t x, int32_t y)
{
    std::lock_guard lock(m_mutex);
    m_pointerX = x;
    m_pointerY = y;
}

void YHeadlessWindowBackend::SetWarpFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_warpFails = fails;
}

void YHeadlessWindowBackend::SetMonitors(std::vector<YBackendMonitor> monitors)
{
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

// The copy is made under the lock, so a later Present does not alter a frame the caller already
// holds.
YHeadlessWindowBackend::Frame YHeadlessWindowBackend::GetFrame(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->frame : Frame();
}

uint32_t YHeadlessWindowBackend::GetPixel(YBackendWindow window, int32_t x, int32_t y)
{
    std::lock_guard lock(m_mutex);
    const Window* found = Find(window);
    // A window that was not presented yet has a frame of size 0, so this check turns away every
    // coordinate before the empty vector is indexed.
    if (!found || x < 0 || y < 0 || x >= found->frame.width || y >= found->frame.height)
        return 0;
    // Rows are packed without padding: in a frame 100 pixels wide, x 5 and y 2 give index 205.
    return found->frame.pixels[size_t(y) * size_t(found->frame.width) + size_t(x)];
}

uint64_t YHeadlessWindowBackend::GetPresentCount(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->presents : 0;
}

std::u16string YHeadlessWindowBackend::GetTitle(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->params.title : std::u16string();
}

YBackendWindow YHeadlessWindowBackend::GetOwner(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->params.owner : 0;
}

uint64_t YHeadlessWindowBackend::GetForeignParent(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->foreignParent : 0;
}

YBackendRect YHeadlessWindowBackend::GetSizeLimits(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->sizeLimits : YBackendRect();
}

std::pair<int32_t, int32_t> YHeadlessWindowBackend::GetIconSize(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->iconSize : std::make_pair(0, 0);
}

std::vector<YBackendRect> YHeadlessWindowBackend::GetShape(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->shape : std::vector<YBackendRect>();
}

std::vector<YBackendRect> YHeadlessWindowBackend::GetDragFrames()
{
    std::lock_guard lock(m_mutex);
    return m_dragFrames;
}

YBackendWindow YHeadlessWindowBackend::GetGrab()
{
    std::lock_guard lock(m_mutex);
    return m_grab;
}

YBackendCursor YHeadlessWindowBackend::GetCursor()
{
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

int YHeadlessWindowBackend::GetWindowCount()
{
    std::lock_guard lock(m_mutex);
    return int(m_windows.size());
}

void YHeadlessWindowBackend::SetOnWindowShown(std::function<void(YControl*)> hook)
{
    std::lock_guard lock(m_mutex);
    m_onWindowShown = std::move(hook);
}

void YHeadlessWindowBackend::SetIdleLimit(int64_t milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_idleLimit = milliseconds;
}

void YHeadlessWindowBackend::SetClockAdvancer(std::function<void(int64_t)> advance)
{
    std::lock_guard lock(m_mutex);
    m_advanceClock = std::move(advance);
}

// Replaces the count instead of adding to it: after 2, the next two CreateWindow calls return 0
// and the third succeeds.
void YHeadlessWindowBackend::FailNextCreates(int count)
{
    std::lock_guard lock(m_mutex);
    m_failCreates = count;
}

void YHeadlessWindowBackend::SetInputSink(YWindowInputSink* sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = sink;
}

YBackendWindow YHeadlessWindowBackend::CreateWindow(const YBackendWindowParams& params)
{
    std::lock_guard lock(m_mutex);
    if (m_failCreates > 0) {
        --m_failCreates;
        return 0;
    }
    // Handles count up from 1 and are not reused, so 0 can stand for no window and a stale handle
    // does not reach a newer window. A failed create uses up no number.
    YBackendWindow window = m_nextWindow++;
    m_windows[window].params = params;
    return window;
}

// Clears the active, focus and grab handles that name this window, so the getters do not return a
// dead one. No record is delivered and no other window takes over the focus. Drops still queued go
// with the window.
void YHeadlessWindowBackend::DestroyWindow(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    m_windows.erase(window);
    if (m_active == window)
        m_active = 0;
    if (m_focus == window)
        m_focus = 0;
    if (m_grab == window)
        m_grab = 0;
}

void* YHeadlessWindowBackend::GetUserData(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->params.user : nullptr;
}

void YHeadlessWindowBackend::SetTitle(YBackendWindow window, const std::u16string& title)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->params.title = title;
}

// Stores the rectangle without delivering a Configure record, unlike InjectResize.
void YHeadlessWindowBackend::SetGeometry(YBackendWindow window, const YBackendRect& rect)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->params.rect = rect;
}

YBackendRect YHeadlessWindowBackend::GetGeometry(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found ? found->params.rect : YBackendRect();
}

void YHeadlessWindowBackend::SetVisible(YBackendWindow window, bool visible)
{
    std::function<void(YControl*)> hook;
    void* user = nullptr;
    {
        std::lock_guard lock(m_mutex);
        Window* found = Find(window);
        // Setting the state the window already has ends here, so the hook runs only on the change
        // from hidden to visible.
        if (!found || found->visible == visible)
            return;
        found->visible = visible;
        if (visible) {
            found->iconic = false;
            // Copied under the lock, so the hook can be replaced with SetOnWindowShown even while
            // this copy runs.
            hook = m_onWindowShown;
            user = found->params.user;
        }
    }
    // Outside the lock: the hook injects input and may show further windows.
    if (hook)
        hook(static_cast<YControl*>(user));
}

bool YHeadlessWindowBackend::IsVisible(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found && found->visible;
}

// Independent of visibility: a shown window made iconic still reports true from IsVisible.
void YHeadlessWindowBackend::SetIconic(YBackendWindow window, bool iconic)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->iconic = iconic;
}

bool YHeadlessWindowBackend::IsIconic(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    return found && found->iconic;
}

void YHeadlessWindowBackend::Activate(YBackendWindow window)
{
    {
        std::lock_guard lock(m_mutex);
        if (!Find(window) || m_focus == window) {
            if (Find(window))
                m_active = window;
            return;
        }
    }
    // As a window manager would: the activated window takes the keyboard focus.
    InjectFocus(window);
}

YBackendWindow YHeadlessWindowBackend::GetActiveWindow()
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

void YHeadlessWindowBackend::SetOwner(YBackendWindow window, YBackendWindow owner)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->params.owner = owner;
}

void YHeadlessWindowBackend::SetMaximized(YBackendWindow, bool)
{
    // No window manager here: the geometry is all there is.
}

void YHeadlessWindowBackend::SetForeignParent(YBackendWindow window, uint64_t foreignParent)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->foreignParent = foreignParent;
}

// Only recorded for GetSizeLimits. SetGeometry and InjectResize do not clamp to these limits.
void YHeadlessWindowBackend::SetSizeLimits(YBackendWindow window, int32_t minWidth,
                                           int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->sizeLimits = {minWidth, minHeight, maxWidth, maxHeight};
}

// Keeps the size but not the pixels; null pixels remove the icon.
void YHeadlessWindowBackend::SetIcon(YBackendWindow window, const uint32_t* pixels, int32_t width,
                                     int32_t height)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->iconSize = pixels ? std::make_pair(width, height) : std::make_pair(0, 0);
}

void YHeadlessWindowBackend::SetShape(YBackendWindow window, const std::vector<YBackendRect>& rects)
{
    std::lock_guard lock(m_mutex);
    if (Window* found = Find(window))
        found->shape = rects;
}

// Copies just the given area into the stored frame, so partial presents build up one picture.
// Width and height describe the whole image, and stride counts pixels per source row, not bytes.
void YHeadlessWindowBackend::Present(YBackendWindow window, const uint32_t* pixels, int32_t width,
                                     int32_t height, int32_t stride, const YBackendRect& area)
{
    std::lock_guard lock(m_mutex);
    Window* found = Find(window);
    if (!found || width <= 0 || height <= 0)
        return;
    // Counted before clipping, so a present whose area misses the image still counts, while one
    // with an empty image does not.
    ++found->presents;
    Frame& frame = found->frame;
    // A change of size discards the old picture and starts from zeros. At the same size, pixels
    // outside the area keep what earlier presents left there.
    if (frame.width != width || frame.height != height) {
        frame.width = width;
        frame.height = height;
        frame.pixels.assign(size_t(width) * size_t(height), 0);
    }
    // Clips the area to the image: for a 100 x 50 image, an area at -10, 20 of size 30 x 40 gives
    // left 0, top 20, right 20 and bottom 50, so 30 rows of 20 pixels are copied.
    int32_t left = std::max(area.x, 0);
    int32_t top = std::max(area.y, 0);
    int32_t right = std::min(area.x + area.width, width);
    int32_t bottom = std::min(area.y + area.height, height);
    // The test of left against right matters for an area beside the image: a negative width
    // converted to size_t would become a huge memcpy length.
    for (int32_t y = top; y < bottom && left < right; ++y)
        std::memcpy(&frame.pixels[size_t(y) * size_t(width) + size_t(left)],
                    pixels + size_t(y) * size_t(stride) + size_t(left),
                    size_t(right - left) * sizeof(uint32_t));
}

void YHeadlessWindowBackend::SetDragFrames(const std::vector<YBackendRect>& frames)
{
    std::lock_guard lock(m_mutex);
    m_dragFrames = frames;
}

void YHeadlessWindowBackend::GrabPointer(YBackendWindow window)
{
    std::lock_guard lock(m_mutex);
    m_grab = window;
}

// Gives out a handle without keeping the image or hot spot. Numbers start at 1, so 0 can mean
// failure or no cursor.
YBackendCursor YHeadlessWindowBackend::CreateCursor(const uint32_t*, int32_t width, int32_t height,
                                                    int32_t, int32_t)
{
    std::lock_guard lock(m_mutex);
    if (width <= 0 || height <= 0)
        return 0;
    return m_nextCursor++;
}

void YHeadlessWindowBackend::DestroyCursor(YBackendCursor cursor)
{
    std::lock_guard lock(m_mutex);
    if (m_cursor == cursor)
        m_cursor = 0;
}

void YHeadlessWindowBackend::SetCursor(YBackendCursor cursor)
{
    std::lock_guard lock(m_mutex);
    m_cursor = cursor;
}

void YHeadlessWindowBackend::GetPointer(int32_t& x, int32_t& y)
{
    std::lock_guard lock(m_mutex);
    x = m_pointerX;
    y = m_pointerY;
}

// Moves the stored position without delivering Motion; after SetWarpFails(true) the position stays
// where it was.
bool YHeadlessWindowBackend::WarpPointer(int32_t x, int32_t y)
{
    std::lock_guard lock(m_mutex);
    if (m_warpFails)
        return false;
    m_pointerX = x;
    m_pointerY = y;
    return true;
}

uint8_t YHeadlessWindowBackend::GetModifiers()
{
    std::lock_guard lock(m_mutex);
    return m_modifiers;
}

void YHeadlessWindowBackend::GetMonitors(std::vector<YBackendMonitor>& monitors)
{
    std::lock_guard lock(m_mutex);
    monitors = m_monitors;
}

std::shared_ptr<YClipboardProvider> YHeadlessWindowBackend::GetClipboardProvider()
{
    // Needs no lock because this class does not reassign m_clipboard after construction. The
    // shared pointer lets a holder keep the clipboard beyond the backend's life.
    return m_clipboard;
}

void YHeadlessWindowBackend::WaitUntilWaiting()
{
    // Taking the count now leaves out waits that already ended: the call returns for a thread
    // blocked at present or for the next wait to begin.
    WaitUntilWaiting(GetWaitCount());
}

void YHeadlessWindowBackend::WaitUntilWaiting(uint64_t seen)
{
    std::unique_lock lock(m_mutex);
    // With seen 3, a wait that began and ended has raised m_waitsBegun to 4, which releases the
    // caller although m_waiters is back at 0. There is no timeout here.
    m_waitersChanged.wait(lock, [&] { return m_waiters > 0 || m_waitsBegun > seen; });
}

uint64_t YHeadlessWindowBackend::GetWaitCount()
{
    std::lock_guard lock(m_mutex);
    return m_waitsBegun;
}

// A negative deadline means none. The result is false only when such a wait uses up the idle limit
// without a Wake; a deadline that is reached returns true.
bool YHeadlessWindowBackend::Wait(int64_t deadline)
{
    std::unique_lock lock(m_mutex);
    // A Wake that came before this call was kept in the flag and is used up here, otherwise the
    // loop would sleep through it. Several such Wakes count as one.
    if (m_wakeRequested) {
        m_wakeRequested = false;
        return true;
    }
    // Counts this thread as waiting while it blocks on the condition below.
    struct Waiting {
        YHeadlessWindowBackend& backend;
        explicit Waiting(YHeadlessWindowBackend& b) : backend(b)
        {
            ++backend.m_waiters;
            ++backend.m_waitsBegun;
            // Notified while the mutex is held, so a thread in WaitUntilWaiting can go on only
            // after this one has released it by blocking or returning.
            backend.m_waitersChanged.notify_all();
        }
        // Runs with the mutex held, because each Waiting object is declared after the lock and so
        // is destroyed before it.
        ~Waiting() { --backend.m_waiters; }
    };
    if (deadline >= 0) {
        if (m_advanceClock) {
            // Virtual time: nothing can happen before the deadline that is not already queued.
            auto advance = m_advanceClock;
            // Unlocked so that the advancer may call the backend. This path counts no wait, and a
            // Wake that arrives meanwhile stays flagged for the next call.
            lock.unlock();
            advance(deadline);
            return true;
        }
        // The deadline is a point on the YPlatformMilliseconds clock: 1250 at time 1000 waits at
        // most 250 ms. One already past does not block but still counts as a wait begun.
        int64_t remaining = deadline - YPlatformMilliseconds();
        Waiting waiting(*this);
        if (remaining > 0)
            m_woken.wait_for(lock, std::chrono::milliseconds(remaining),
                             [this] { return m_wakeRequested; });
        m_wakeRequested = false;
        return true;
    }
    // The idle guard: only another thread can still bring something.
    Waiting waiting(*this);
    // The predicate keeps a spurious wakeup from ending the wait, and its final value tells a Wake
    // from an expired limit.
    bool woken = m_woken.wait_for(lock, std::chrono::milliseconds(m_idleLimit),
                                  [this] { return m_wakeRequested; });
    m_wakeRequested = false;
    return woken;
}

// The flag is set under the mutex, so it cannot slip in between Wait testing it and going to
// sleep.
void YHeadlessWindowBackend::Wake()
{
    std::lock_guard lock(m_mutex);
    m_wakeRequested = true;
    m_woken.notify_one();
}
