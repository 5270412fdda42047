// YWindowSystemPortable: the message queue, the loops, the counter, timers and the raw input the
// backend hands over (double clicks, leave tracking, Alt+F4).
#include "core/YException.h"
#include "platform/YPlatformClock.h"
#include "ui/YControl.h"
#include "ui/YWindowProc.h"
#include "ui/YWindowSystemPortable.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// The messages that ProcessPendingMessages counts towards its consecutive limit. They can be
// renewed while they are being handled (a paint that invalidates again, a timer with a short
// interval), so a run of them could keep the pump from returning.
bool IsPaintTimerOrWakeUp(uint32_t message)
{
    return message == WM_PAINT || message == WM_TIMER || message == WM_USER_WAKEUP;
}

// RunMessageLoop passes no window to GetMessage, so the idle guard's text shows "(none)" there
// instead of reading through a null pointer.
YString NameOf(YControl* window)
{
    return window ? window->GetName() : YString("(none)");
}

} // namespace

// ---- the counter ----

YWindowSystemPortable::CounterGuard::CounterGuard(YWindowSystemPortable& system) : m_system(system)
{
    system.CounterEnter();
}

YWindowSystemPortable::CounterGuard::~CounterGuard()
{
    m_system.CounterLeave();
}

// Calls nest: a thread keeps one entry whose count grows, so the GUI thread inside its main loop
// and then UpdateNative stands at 2. Enter and leave must happen on the same thread, which
// CounterGuard's scope gives.
void YWindowSystemPortable::CounterEnter()
{
    std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(m_counterLock);
    auto found = std::find_if(m_counts.begin(), m_counts.end(),
                              [&](const auto& entry) { return entry.first == self; });
    if (found == m_counts.end())
        m_counts.emplace_back(self, 1);
    else
        ++found->second;
    // The two totals are atomics so that TakeMessage and Dispatch can read them without taking
    // m_counterLock.
    m_totalInside.fetch_add(1);
    if (self != m_guiThread)
        m_othersInside.fetch_add(1);
}

void YWindowSystemPortable::CounterLeave()
{
    std::thread::id self = std::this_thread::get_id();
    bool othersLeft = false;
    {
        std::lock_guard lock(m_counterLock);
        auto found = std::find_if(m_counts.begin(), m_counts.end(),
                                  [&](const auto& entry) { return entry.first == self; });
        // An entry is removed at zero, because IsAnotherThreadInside takes the mere presence of
        // another thread's entry as a sign that it is inside.
        if (found != m_counts.end() && --found->second == 0)
            m_counts.erase(found);
        m_totalInside.fetch_sub(1);
        // fetch_sub returns the value before the subtraction, so 1 means that the last operation
        // of the non-GUI threads has just ended. With two nested guards on a worker, the inner one
        // sees 2 and wakes nobody.
        if (self != m_guiThread)
            othersLeft = m_othersInside.fetch_sub(1) == 1;
    }
    // Messages refused meanwhile wait for this.
    if (othersLeft)
        m_backend->Wake();
}

int YWindowSystemPortable::GetCounterForThisThread()
{
    std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(m_counterLock);
    for (const auto& entry : m_counts)
        if (entry.first == self)
            return entry.second;
    return 0;
}

bool YWindowSystemPortable::IsAnotherThreadInside()
{
    // For the GUI thread the running total answers without a lock. Another thread has no such
    // total and must search the entries for an id other than its own.
    if (IsGuiThread())
        return m_othersInside.load() > 0;
    std::lock_guard lock(m_counterLock);
    for (const auto& entry : m_counts)
        if (entry.first != std::this_thread::get_id())
            return true;
    return false;
}

// ---- posting ----

bool YWindowSystemPortable::EnqueueLocked(const YWindowMessage& message)
{
    m_inbox.push_back(message);
    // Callers wake the backend after releasing m_lock. When the GUI thread is not waiting no wake
    // is needed, since GetMessage looks at m_inbox again before it sleeps.
    return m_guiWaiting;
}

void YWindowSystemPortable::PostMessage(const YWindowMessage& message)
{
    bool wake;
    {
        std::lock_guard lock(m_lock);
        wake = EnqueueLocked(message);
    }
    if (wake)
        m_backend->Wake();
}

void YWindowSystemPortable::PostMessage(uint32_t id, YControl* window, intptr_t lParam)
{
    YWindowMessage message;
    message.message = id;
    message.window = window;
    message.lParam = lParam;
    PostMessage(message);
}

int YWindowSystemPortable::GetQueuedCount()
{
    std::lock_guard lock(m_lock);
    // m_local and m_refused are used without a lock by the GUI thread, so another thread gets the
    // count of m_inbox alone.
    return int(m_inbox.size() + (IsGuiThread() ? m_local.size() + m_refused.size() : 0));
}

// Quit is a flag and not a queued message, which lets TakeMessage hand it out after what is
// already queued. Several calls before it is taken give one WM_QUIT.
void YWindowSystemPortable::PostQuit()
{
    bool wake;
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
        wake = m_guiWaiting;
    }
    if (wake)
        m_backend->Wake();
}

void YWindowSystemPortable::WakeUp()
{
    // A message to the GUI thread's own queue; no window list is read here.
    PostMessage(WM_USER_WAKEUP, nullptr);
}

void YWindowSystemPortable::EndModal(YControl* window, int result)
{
    if (!window)
        return;
    // The first nonzero result stands; a later call neither changes it nor posts again.
    if (window->GetModalResult() != 0) {
        YDebugLog("YWindowSystemMSWindows::EndModal called more than once");
        return;
    }
    window->SetModalResult(result);
    // The message wakes the modal loop and ends it even when result is 0, which the loop's test of
    // GetModalResult cannot tell from "still open". RunModalLoop recognises it by the window in
    // lParam.
    PostMessage(WM_USER, window, intptr_t(window));
}

// Keeps one entry per window, grown to the box around both areas: (0,0,9,9) and (20,5,29,14)
// become (0,0,29,14). The window keeps its place in the paint order. Bounds are inclusive, so left
// equal to right is one pixel wide and not empty. The caller holds m_lock.
void YWindowSystemPortable::InvalidateLocked(YControl* window, const YRect& area)
{
    if (area.right < area.left || area.bottom < area.top)
        return;
    for (PaintEntry& entry : m_paint)
        if (entry.window == window) {
            entry.area = {std::min(entry.area.left, area.left), std::min(entry.area.top, area.top),
                          std::max(entry.area.right, area.right),
                          std::max(entry.area.bottom, area.bottom)};
            return;
        }
    m_paint.push_back({window, area});
}

// Without now, the request is posted as WM_USER_REPAINT and takes its turn among the queued
// messages. With now, the area joins the window's paint entry at once, which TakeMessage reaches
// after the queue and quit.
void YWindowSystemPortable::InvalidateNative(YControl* control, const YRect& rect, bool now)
{
    if (!control)
        return;
    YControl* window = control->GetTopWindow();
    if (!now) {
        YWindowMessage message;
        message.message = WM_USER_REPAINT;
        message.window = window;
        message.control = control;
        message.lParam = intptr_t(control);
        PostMessage(message);
        return;
    }
    bool wake;
    {
        std::lock_guard lock(m_lock);
        // The incoming rect excludes its right and bottom edge while paint areas include them:
        // (0,0,100,50) becomes (0,0,99,49). A rect of zero width ends with right below left and is
        // dropped by InvalidateLocked.
        InvalidateLocked(window, YRect{rect.left, rect.top, rect.right - 1, rect.bottom - 1});
        wake = m_guiWaiting;
    }
    if (wake)
        m_backend->Wake();
}

// Paints the window's pending area before returning instead of leaving it to a loop; with nothing
// pending it does nothing.
void YWindowSystemPortable::UpdateNative(YControl* control)
{
    if (!control)
        return;
    // While this guard is held the total is at least 1, so Dispatch does not run pending events in
    // the middle of the caller's work.
    CounterGuard counter(*this);
    YControl* window = control->GetTopWindow();
    YWindowMessage message;
    {
        std::lock_guard lock(m_lock);
        auto found = std::find_if(m_paint.begin(), m_paint.end(),
                                  [&](const PaintEntry& entry) { return entry.window == window; });
        if (found == m_paint.end())
            return;
        message.message = WM_PAINT;
        message.window = window;
        message.rect = found->area;
        // The entry goes before the paint runs, so an invalidation made during the paint starts a
        // new entry and is not lost.
        m_paint.erase(found);
    }
    // Dispatched with m_lock released: the procedure may post or invalidate, and locking a
    // std::mutex again on the same thread is not allowed.
    Dispatch(message);
}

// A window and control pair has one timer. Setting it again replaces the interval and restarts the
// countdown, and an interval below 1 removes it.
void YWindowSystemPortable::SetControlTimer(YControl* control, int interval)
{
    if (!control)
        return;
    bool wake;
    {
        std::lock_guard lock(m_lock);
        YControl* window = control->GetTopWindow();
        auto found = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
            return timer.window == window && timer.control == control;
        });
        if (interval < 1) {
            if (found != m_timers.end())
                m_timers.erase(found);
            return;
        }
        Timer timer{window, control, interval, YPlatformMilliseconds() + interval};
        if (found != m_timers.end())
            *found = timer;
        else
            m_timers.push_back(timer);
        // The new timer may be due before the deadline the GUI thread is waiting for; the wake
        // makes GetMessage work the deadline out again.
        wake = m_guiWaiting;
    }
    if (wake)
        m_backend->Wake();
}

void YWindowSystemPortable::ForgetControl(YControl* control)
{
    if (!control)
        return;
    // Nothing queued may reach the control once it is gone.
    auto names = [control](const YWindowMessage& message) {
        // lParam is compared too because repaint, timer and EndModal messages carry a control
        // pointer there.
        return message.window == control || message.control == control ||
               message.lParam == intptr_t(control);
    };
    {
        std::lock_guard lock(m_lock);
        m_inbox.erase_if(names);
        std::erase_if(m_paint, [control](const PaintEntry& entry) { return entry.window == control; });
        std::erase_if(m_timers, [control](const Timer& timer) {
            return timer.control == control || timer.window == control;
        });
        if (m_lastPress.window == control)
            m_lastPress = LastPress();
        if (m_leaveTracked == control)
            m_leaveTracked = nullptr;
    }
    // These members belong to the GUI thread and have no lock, so a call from another thread
    // leaves them alone.
    if (IsGuiThread()) {
        m_local.erase_if(names);
        std::erase_if(m_refused, names);
        if (m_capture == control)
            m_capture = nullptr;
    }
}

// ---- taking and dispatching ----

bool YWindowSystemPortable::TakeMessage(YWindowMessage& out, bool takeQuit)
{
    // Refused messages come back first once no other thread is inside.
    if (!m_refused.empty() && m_othersInside.load() == 0) {
        // Refused messages were taken before what is still in m_local, so they go in front of it
        // to keep the arrival order.
        m_local.prepend(m_refused);
        m_refused.clear();
    }
    if (m_local.empty()) {
        std::lock_guard lock(m_lock);
        // Takes a whole burst under one lock. The swap happens only when m_local is empty, so
        // later posts collect in m_inbox behind the messages taken here.
        m_local.swap(m_inbox);
    }
    if (!m_local.empty()) {
        out = m_local.front();
        m_local.pop_front();
        return true;
    }
    std::lock_guard lock(m_lock);
    // A message may have arrived after the swap above released the lock. Without this second look,
    // quit, a paint or a timer would overtake it.
    if (!m_inbox.empty()) {
        out = m_inbox.front();
        m_inbox.pop_front();
        return true;
    }
    // With takeQuit false the flag stays set and the search goes on to paints and timers.
    if (m_quit && takeQuit) {
        m_quit = false;
        out = YWindowMessage();
        out.message = WM_QUIT;
        return true;
    }
    if (!m_paint.empty()) {
        out = YWindowMessage();
        out.message = WM_PAINT;
        out.window = m_paint.front().window;
        out.rect = m_paint.front().area;
        m_paint.erase(m_paint.begin());
        return true;
    }
    if (!m_timers.empty()) {
        int64_t now = YPlatformMilliseconds();
        for (Timer& timer : m_timers)
            if (timer.due <= now) {
                // Counted from now and not from the old due time, so missed ticks are not made up:
                // a 100 ms timer due at 1000 but reached at 1350 fires once and is next due at
                // 1450.
                timer.due = now + timer.interval;
                out = YWindowMessage();
                out.message = WM_TIMER;
                out.window = timer.window;
                out.control = timer.control;
                out.lParam = intptr_t(timer.control);
                // Round robin: the timer that fired goes last.
                Timer fired = timer;
                // The erase shifts elements, so the reference and the loop's iterators are no
                // longer valid; the copy is what goes back in, and the function must return
                // without going on with the loop.
                std::erase_if(m_timers, [&](const Timer& t) { return t.control == fired.control; });
                m_timers.push_back(fired);
                return true;
            }
    }
    return false;
}

// Tries the queue, lets the backend poll, tries again, and only then sleeps until the earliest
// timer or a wake. After waking it starts over, because a wake does not say what has arrived.
void YWindowSystemPortable::GetMessage(YWindowMessage& out, YControl* window, const char* loop)
{
    for (;;) {
        if (TakeMessage(out, true))
            return;
        m_backend->Poll();
        if (TakeMessage(out, true))
            return;
        int64_t deadline = -1;
        {
            std::lock_guard lock(m_lock);
            // This check and the setting of m_guiWaiting share one lock. A post made before it is
            // seen here, and one made after it finds the flag set and wakes the backend. Split
            // them and a post in between could go unnoticed while the thread sleeps.
            if (!m_inbox.empty() || m_quit || !m_paint.empty())
                continue;
            // Finds the earliest due time, with -1 standing for no timer: dues of 1200 and 1050
            // give 1050.
            for (const Timer& timer : m_timers)
                if (deadline < 0 || timer.due < deadline)
                    deadline = timer.due;
            m_guiWaiting = true;
        }
        auto waitStart = std::chrono::steady_clock::now();
        bool woken = m_backend->Wait(deadline);
        // A queue idle for a second gives a burst's memory back; a busy one keeps it (returning
        // memory to the system and faulting it in again is dear).
        if (std::chrono::steady_clock::now() - waitStart >= std::chrono::seconds(1))
            TrimQueues();
        {
            std::lock_guard lock(m_lock);
            m_guiWaiting = false;
        }
        if (!woken)
            throw YIdleGuardFailure(YString("The ") + YString(loop) + YString(" of window \"") +
                                 NameOf(window) +
                                 YString("\" would wait forever: nothing is queued, no timer is "
                                         "due and no other thread posts."),
                             Y_ERROR_GENERAL);
    }
}

void YWindowSystemPortable::TrimQueues()
{
    // Both rings are trimmed since the swap in TakeMessage exchanges them, and either may hold the
    // slots of a past burst.
    m_local.trim(kKeptQueueSlots);
    std::lock_guard lock(m_lock);
    m_inbox.trim(kKeptQueueSlots);
}

void YWindowSystemPortable::ExecutePendingEvents()
{
    if (m_windows)
        YCatchAll("YWindowProc (events)", [this] { m_windows->ExecutePendingEvents(); });
}

// The counter check comes first, then the procedure, then pending events. GUI thread only, as a
// refused message goes into m_refused without a lock.
void YWindowSystemPortable::Dispatch(YWindowMessage& message)
{
    // A message to the GUI thread itself (the wake-up) does nothing on its own.
    if (!message.window)
        return;
    if (IsAnotherThreadInside()) {
        // "MessageLoopCounter not available.": the message waits for the next loop (a worker's
        // show, a resize, a close must not be lost); a timer comes again by itself.
        if (message.message != WM_TIMER)
            m_refused.push_back(message);
        return;
    }
    // A YException is dropped, except the idle guard's from a nested loop: the test that ran into
    // it must fail with the loop that would have hung.
    std::exception_ptr idleGuard;
    YCatchAll(
        "YWindowProc (messages)",
        [&] {
            if (m_procedure)
                m_procedure->HandleMessage(message);
            else
                m_windowProc->HandleMessage(message);
        },
        [&](const YException& e) {
            // current_exception keeps the thrown object with its real type beyond this handler. It
            // is rethrown after YCatchAll has returned, so every enclosing Dispatch repeats this
            // and the failure climbs out through nested loops.
            if (dynamic_cast<const YIdleGuardFailure*>(&e))
                idleGuard = std::current_exception();
        });
    if (idleGuard)
        std::rethrow_exception(idleGuard);
    // Inside RunMessageLoop or the pump the total is at least 1 and those loops run the events
    // themselves.
    if (m_totalInside.load() < 1)
        ExecutePendingEvents();
}

// ---- loops ----

void YWindowSystemPortable::RunMessageLoop()
{
    // Held for the whole loop. It does not make the loop refuse its own messages, because the GUI
    // thread is left out of m_othersInside.
    CounterGuard counter(*this);
    YWindowMessage message;
    for (;;) {
        GetMessage(message, nullptr, "main message loop");
        if (message.message == WM_QUIT)
            break;
        Dispatch(message);
        ExecutePendingEvents();
    }
    // No loop runs calls from other threads any more: a worker that asks now is told at once
    // instead of waiting while the program joins it.
    if (m_windows)
        m_windows->StopPostedCalls();
}

// Ends on quit, on a nonzero modal result or on EndModal's message for this window. The window is
// read after every dispatch, so it must outlive the loop.
void YWindowSystemPortable::RunModalLoop(YControl* window)
{
    YWindowMessage message;
    for (;;) {
        GetMessage(message, window, "modal loop");
        if (message.message == WM_QUIT)
            break;
        // The result may have been set while GetMessage waited. The message just taken is then not
        // dispatched.
        if (window->GetModalResult() != 0)
            break;
        if (message.message == WM_USER && message.lParam == intptr_t(window))
            break;
        Dispatch(message);
        ExecutePendingEvents();
        // Tested again because the handler may have set the result itself, and GetMessage could
        // then wait although the loop is done.
        if (window->GetModalResult() != 0)
            break;
    }
}

// Handles what is there without waiting and returns how many messages it passed to Dispatch,
// refused ones included.
int YWindowSystemPortable::ProcessPendingMessages()
{
    int dispatched = 0;
    {
        CounterGuard counter(*this);
        m_backend->Poll();
        int consecutive = 0;
        YWindowMessage message;
        // The quit stays for the loop that waits for it.
        while (dispatched < kPumpLimit && TakeMessage(message, false)) {
            // Copied first because Dispatch hands the message on by reference and a handler may
            // change it.
            uint32_t id = message.message;
            Dispatch(message);
            ++dispatched;
            if (IsPaintTimerOrWakeUp(id)) {
                // Ten paints followed by a key press set the count back to 0, while an eleventh
                // paint in a row stops the pump. What is left stays queued for the next call.
                if (++consecutive > kPumpConsecutiveLimit)
                    break;
            } else {
                consecutive = 0;
            }
        }
    }
    // Runs after the guard's scope has closed, once for the whole batch.
    ExecutePendingEvents();
    return dispatched;
}

// ---- raw input ----

void YWindowSystemPortable::OnRawInput(const YRawInput& input)
{
    YControl* window = static_cast<YControl*>(input.user);
    if (!window)
        return;
    YWindowMessage message;
    message.window = window;
    message.event.x = input.x;
    message.event.y = input.y;
    message.event.modifiers = input.modifiers;
    message.onScreen = input.onScreen;
    message.screen = {input.screenX, input.screenY};
    // Buttons above 2 are treated as 2, which keeps the message and event arithmetic below within
    // three buttons.
    const int button = std::min<int>(input.button, 2);
    bool wake;
    {
        std::lock_guard lock(m_lock);
        switch (input.kind) {
        case YRawInput::Motion:
            // Moving onto another window leaves the tracked one.
            if (m_leaveTracked && m_leaveTracked != window) {
                YWindowMessage leave;
                leave.message = WM_MOUSELEAVE;
                leave.window = m_leaveTracked;
                leave.event.kind = YSystemEvent::MouseLeave;
                // Queued under the same lock as the move that follows, so the old window hears of
                // the leave first. Tracking ends with it until TrackMouseLeave is called again.
                m_inbox.push_back(leave);
                m_leaveTracked = nullptr;
            }
            message.message = WM_MOUSEMOVE;
            message.event.kind = YSystemEvent::MouseMove;
            break;
        case YRawInput::ButtonDown: {
            const LastPress& last = m_lastPress;
            // Window and button must match, and the time and both distances include their limits.
            // After a press at (100,100) at time 1000, one at (103,98) at 1400 is a double click;
            // one at (105,100) is 5 pixels away and counts as a new first press.
            bool twice = last.window == window && last.button == button &&
                         input.time - last.time <= kDoubleClickMilliseconds &&
                         std::abs(input.x - last.x) <= kDoubleClickDistance &&
                         std::abs(input.y - last.y) <= kDoubleClickDistance;
            if (twice) {
                // A third press starts over.
                m_lastPress = LastPress();
                message.message = WM_LBUTTONDBLCLK + 3 * button;
                message.event.kind = YSystemEvent::LeftDoubleClick + button;
            } else {
                m_lastPress = {window, button, input.x, input.y, input.time};
                // The Windows message numbers for a button's down, up and double click lie
                // together, so the same action of the next button is 3 further: button 1 gives
                // WM_RBUTTONDOWN. The event kinds are counted one per button.
                message.message = WM_LBUTTONDOWN + 3 * button;
                message.event.kind = YSystemEvent::LeftDown + button;
            }
            break;
        }
        case YRawInput::ButtonUp:
            message.message = WM_LBUTTONUP + 3 * button;
            message.event.kind = YSystemEvent::LeftUp + button;
            break;
        case YRawInput::Wheel:
            message.message = WM_MOUSEWHEEL;
            message.event.kind = YSystemEvent::MouseWheel;
            message.event.wheelDelta = input.wheelDelta;
            break;
        case YRawInput::KeyDown:
            // Alt+F4 becomes a close request in place of the key press; the release of F4 still
            // arrives as WM_KEYUP.
            if (input.key == kVirtualKeyF4 && (input.modifiers & Y_MODIFIER_ALT)) {
                message.message = WM_CLOSE;
                break;
            }
            message.message = WM_KEYDOWN;
            message.event.kind = YSystemEvent::KeyDown;
            message.event.key = input.key;
            break;
        case YRawInput::KeyUp:
            message.message = WM_KEYUP;
            message.event.kind = YSystemEvent::KeyUp;
            message.event.key = input.key;
            break;
        case YRawInput::Character:
            message.message = WM_CHAR;
            message.event.kind = YSystemEvent::Character;
            message.event.character = input.character;
            break;
        case YRawInput::FocusIn:
            message.message = WM_SETFOCUS;
            message.event.kind = YSystemEvent::WindowFocus;
            message.event.focusGained = true;
            break;
        case YRawInput::FocusOut:
            message.message = WM_KILLFOCUS;
            // Kept in message.control as well as in the event, so ForgetControl finds the message
            // when that other window goes away.
            message.control = static_cast<YControl*>(input.otherUser);
            message.event.kind = YSystemEvent::WindowFocus;
            message.event.otherControl = message.control;
            break;
        case YRawInput::Close:
            message.message = WM_CLOSE;
            break;
        case YRawInput::Configure:
            message.message = WM_SIZE;
            message.wParam = SIZE_RESTORED;
            // Width in the low 16 bits and height in the next 16, as WM_SIZE has it: 800 by 600
            // gives 800 + 600 * 65536 = 39322400.
            message.lParam = intptr_t((input.width & 0xFFFF) | (input.height & 0xFFFF) << 16);
            break;
        case YRawInput::Maximize:
            message.message = WM_SIZE;
            message.wParam = SIZE_MAXIMIZED;
            // Inclusive bounds: x 0 with width 1920 gives a right edge of 1919.
            message.rect = {input.x, input.y, input.x + input.width - 1,
                            input.y + input.height - 1};
            break;
        case YRawInput::Restore:
            message.message = WM_SYSCOMMAND;
            message.wParam = SC_RESTORE;
            break;
        case YRawInput::Move:
            message.message = WM_MOVE;
            message.rect = {input.x, input.y, input.x, input.y};
            break;
        case YRawInput::Expose:
            // Adds to the paint area and leaves the message at WM_NULL, so nothing is queued
            // below; the GUI thread is still woken if it waits.
            InvalidateLocked(window, YRect{input.x, input.y, input.x + input.width - 1,
                                           input.y + input.height - 1});
            break;
        case YRawInput::Drop:
            // The paths stay with the backend until the window procedure takes them.
            message.message = WM_DROPFILES;
            break;
        case YRawInput::Leave:
            // A window that is not tracked, or whose leave was already sent by a motion elsewhere,
            // gets no message.
            if (m_leaveTracked == window) {
                message.message = WM_MOUSELEAVE;
                message.event.kind = YSystemEvent::MouseLeave;
                m_leaveTracked = nullptr;
            }
            break;
        }
        if (message.message != WM_NULL)
            m_inbox.push_back(message);
        wake = m_guiWaiting;
    }
    if (wake)
        m_backend->Wake();
}

bool YWindowSystemPortable::TakesDrop(void* user, int32_t x, int32_t y)
{
    auto* window = static_cast<YControl*>(user);
    // Stays false for a null window, for a call from another thread and when the query throws, so
    // the drop is declined in those cases.
    bool takes = false;
    // Only the GUI thread may read the control tree: it alone destroys windows.
    if (window && IsGuiThread())
        YCatchAll("YWindowSystemPortable::TakesDrop",
                  [&] { takes = window->TakesDroppedFilesAt(x, y); });
    return takes;
}

void YWindowSystemPortable::TrackMouseLeave(YControl* window, bool on)
{
    // Switching off is ignored. Tracking ends when the leave is queued, when another window is
    // tracked instead or when the control is forgotten.
    if (!on || !window)
        return;
    std::lock_guard lock(m_lock);
    m_leaveTracked = window;
}
