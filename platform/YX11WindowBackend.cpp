#include "platform/YX11WindowBackend.h"

#include "platform/YPlatformClock.h"
#include "platform/YPlatformSocket.h"
#include "platform/YPlatformUtf.h"
#include "platform/YX11Clipboard.h"

// Xlib defines these names as macros.
namespace {
constexpr YRawInput::Kind kRawFocusIn = YRawInput::FocusIn;
constexpr YRawInput::Kind kRawFocusOut = YRawInput::FocusOut;
constexpr YRawInput::Kind kRawExpose = YRawInput::Expose;
} // namespace

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {


// Titles other clients give us are cut here before they are copied.
constexpr long kMaxForeignBytes = 64 * 1024;

// A property of 8-bit items, at most kMaxForeignBytes of it; empty when absent or of another
// format.
std::string ReadTextProperty(Display* display, ::Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, kMaxForeignBytes / 4, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return text;
    if (data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), std::min<unsigned long>(count, kMaxForeignBytes));
    if (data)
        XFree(data);
    return text;
}

// A dropped file list is read whole up to here; a longer one is refused, as a part of it would
// end in a cut name.
constexpr long kMaxDropBytes = 1024 * 1024;

// A property of 8-bit items read whole; false when it is longer than most bytes, absent or of
// another format.
bool ReadWholeTextProperty(Display* display, ::Window window, Atom property, long most,
                           std::string& text)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    text.clear();
    if (XGetWindowProperty(display, window, property, 0, most / 4, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success)
        return false;
    const bool whole = data && format == 8 && after == 0;
    if (whole)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return whole;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

uint8_t ModifiersOf(unsigned int state)
{
    uint8_t bits = 0;
    if (state & Button1Mask)
        bits |= 0x01;
    if (state & Button2Mask)
        bits |= 0x02;
    if (state & Button3Mask)
        bits |= 0x04;
    if (state & ControlMask)
        bits |= 0x10;
    if (state & Mod1Mask)
        bits |= 0x20;
    if (state & ShiftMask)
        bits |= 0x40;
    return bits;
}

// The error of the request a checked call made, recorded by the error handler. Xlib's handlers
// are process-wide, so the displays are found by pointer.
struct ErrorRecord {
    unsigned long firstSerial = 0;
    bool armed = false;
    int code = 0;
    int request = 0;
};
std::mutex g_displaysLock;
std::map<Display*, ErrorRecord*> g_displays;

int OnXError(Display* display, XErrorEvent* error)
{
    std::lock_guard lock(g_displaysLock);
    auto found = g_displays.find(display);
    if (found == g_displays.end())
        return 0;
    ErrorRecord& record = *found->second;
    // Errors of unchecked requests (a focus change racing an unmap) are harmless and dropped.
    if (record.armed && error->serial >= record.firstSerial && record.code == 0) {
        record.code = error->error_code;
        record.request = error->request_code;
    }
    return 0;
}

} // namespace

struct YX11WindowBackend::State {
    struct Window {
        ::Window id = 0;
        YBackendWindowParams params;
        bool mapped = false;
        bool iconic = false;
        // Sizes of the geometry changes we asked for whose ConfigureNotify has not come back, and
        // when each was asked for.
        struct Asked {
            int32_t width = 0, height = 0;
            int64_t at = 0;
        };
        std::deque<Asked> pendingSizes;
        // The server's last word on the window's place and size, and when it last named a size
        // that none of those asked for had.
        YBackendRect noticed;
        int64_t unansweredAt = -1;
        XIC ic = nullptr;
        // The sizes a window manager may give it (a maximum of 0: none).
        int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        // The window manager holds it maximized; we asked it to stop and wait for the notice.
        bool wmMaximized = false;
        bool removingMaximize = false;
        int64_t removingSince = 0;
        // The geometry as last seen while the window manager did not hold the window maximized:
        // its maximize restores to it, however far apart its state and its moves arrive.
        YBackendRect normalRect;
        ::Window foreignParent = 0;
        // Offered to drag sources (XdndAware).
        bool acceptsDrops = false;
    };

    Failure fail;
    Failure lost;
    std::mutex lock;
    Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XIM im = nullptr;
    int wakeFd = -1;
    std::atomic<bool> ioFailed{false};
    ErrorRecord errors;
    YWindowInputSink* sink = nullptr;
    std::map<::Window, Window> windows;
    ::Cursor cursor = 0;
    std::vector<::Cursor> cursors;
    std::vector<::Window> dragWindows;
    Pixmap dots = 0;
    ::Window focused = 0;
    std::shared_ptr<YX11Clipboard> clipboard;

    // The drag-and-drop target: the source of the drag in progress, whether it offers a URI list,
    // where it was last and whether a drop there was last said to be taken; the drops not yet
    // taken, and those taken whose source waits to hear whether a control took the files.
    struct Drop {
        ::Window window;
        ::Window source;
        std::vector<std::u16string> files;
    };
    ::Window dndSource = 0;
    bool dndOffersUris = false;
    bool dndAccepted = false;
    int32_t dndX = 0, dndY = 0;
    std::deque<Drop> drops;
    std::deque<Drop> handed;
    // Positions of the drag that wait for the sink's word on whether a drop there is taken; it
    // is asked without the lock.
    struct DragQuestion {
        ::Window window;
        void* user;
        ::Window source;
        int32_t x, y;
    };
    std::vector<DragQuestion> questions;
    Atom xdndAware = 0, xdndEnter = 0, xdndPosition = 0, xdndStatus = 0, xdndLeave = 0,
         xdndDrop = 0, xdndFinished = 0, xdndSelection = 0, xdndTypeList = 0,
         xdndActionCopy = 0, uriList = 0, dropProperty = 0;
    void SendDnd(::Window to, Atom type, long l1, long l2, long l3, long l4, ::Window from)
    {
        XEvent reply{};
        reply.xclient.type = ClientMessage;
        reply.xclient.window = to;
        reply.xclient.message_type = type;
        reply.xclient.format = 32;
        reply.xclient.data.l[0] = long(from);
        reply.xclient.data.l[1] = l1;
        reply.xclient.data.l[2] = l2;
        reply.xclient.data.l[3] = l3;
        reply.xclient.data.l[4] = l4;
        XSendEvent(display, to, False, NoEventMask, &reply);
    }
    void SendStatus(::Window to, bool accepted, ::Window from)
    {
        // Positions keep coming for the drop point either way.
        SendDnd(to, xdndStatus, accepted ? 3 : 2, 0, 0, accepted ? long(xdndActionCopy) : 0, from);
    }
    void SendFinished(::Window to, bool accepted, ::Window from)
    {
        SendDnd(to, xdndFinished, accepted ? 1 : 0, accepted ? long(xdndActionCopy) : 0, 0, 0,
                from);
    }

    Atom wmState = 0;
    Atom wmProtocols = 0, wmDeleteWindow = 0, wmTakeFocus = 0, netWmName = 0, utf8String = 0,
         motifHints = 0, netWmState = 0, netWmStateAbove = 0, netWmWindowType = 0,
         netWmWindowTypeUtility = 0, netWmWindowTypeNormal = 0, netWorkArea = 0,
         netActiveWindow = 0, netWmPid = 0, netWmIcon = 0, netWmStateMaximizedVert = 0,
         netWmStateMaximizedHorz = 0, wmClientLeader = 0, netClientList = 0, netWmStrut = 0,
         netWmStrutPartial = 0;
    // The hidden window that leads our windows, so that task bars group them.
    ::Window leader = 0;
    bool haveRandr = false;
    // The monitors as last read, and when: a drag asks for them at every move, and reading the
    // panels takes two round trips per client.
    std::vector<YBackendMonitor> monitors;
    int64_t monitorsRead = -1;

    void WriteNormalHints(const Window& window)
    {
        // The program places and sizes its windows itself (where they are now).
        XSizeHints* size = XAllocSizeHints();
        size->flags = PPosition | PSize;
        size->x = window.params.rect.x;
        size->y = window.params.rect.y;
        size->width = window.params.rect.width;
        size->height = window.params.rect.height;
        if (window.minWidth > 0 || window.minHeight > 0) {
            size->flags |= PMinSize;
            size->min_width = std::max(window.minWidth, 1);
            size->min_height = std::max(window.minHeight, 1);
        }
        if (window.maxWidth > 0 || window.maxHeight > 0) {
            size->flags |= PMaxSize;
            size->max_width = window.maxWidth > 0 ? window.maxWidth : 32767;
            size->max_height = window.maxHeight > 0 ? window.maxHeight : 32767;
        }
        XSetWMNormalHints(display, window.id, size);
        XFree(size);
    }

    // The program's name as the window manager groups by it: the instance is the executable's
    // name, the class the same with a capital first letter.
    void SetClass(::Window window)
    {
        std::string instance = program_invocation_short_name ? program_invocation_short_name : "";
        if (instance.empty())
            instance = "ysetup";
        std::string className = instance;
        className[0] = char(std::toupper(static_cast<unsigned char>(className[0])));
        XClassHint hint;
        hint.res_name = instance.data();
        hint.res_class = className.data();
        XSetClassHint(display, window, &hint);
        long pid = long(getpid());
        XChangeProperty(display, window, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
            char* names[] = {host};
            XTextProperty text{};
            if (XStringListToTextProperty(names, 1, &text)) {
                XSetWMClientMachine(display, window, &text);
                XFree(text.value);
            }
        }
        XChangeProperty(display, window, wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&leader), 1);
    }

    // Asks the window manager to end (or begin) its maximized state of the window.
    void SendMaximizedState(::Window window, bool maximized)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = netWmState;
        event.xclient.format = 32;
        event.xclient.data.l[0] = maximized ? 1 : 0;
        event.xclient.data.l[1] = long(netWmStateMaximizedVert);
        event.xclient.data.l[2] = long(netWmStateMaximizedHorz);
        event.xclient.data.l[3] = 2;  // a pager-like request: the program acts for the user
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }

    // Whether _NET_WM_STATE holds either maximized state.
    bool ReadMaximized(::Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool maximized = false;
        if (XGetWindowProperty(display, window, netWmState, 0, 64, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            if (format == 32) {
                const Atom* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    maximized |= atoms[i] == netWmStateMaximizedVert ||
                                 atoms[i] == netWmStateMaximizedHorz;
            }
            XFree(data);
        }
        return maximized;
    }

    // A property of 32-bit items as longs; empty when absent or of another type.
    std::vector<long> ReadCardinals(::Window window, Atom property, Atom propertyType,
                                    long most)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(display, window, property, 0, most, False, propertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (type == propertyType && format == 32) {
                const long* items = reinterpret_cast<const long*>(data);
                values.assign(items, items + count);
            }
            XFree(data);
        }
        return values;
    }

    // Whether a window manager runs: only one client can redirect the root's substructure.
    bool WindowManagerRuns()
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, root, &attributes) &&
               (attributes.all_event_masks & SubstructureRedirectMask);
    }

    // The state a window manager recorded in WM_STATE; -1 when it recorded none.
    long ManagerState(::Window window)
    {
        const std::vector<long> state = ReadCardinals(window, wmState, wmState, 2);
        return state.empty() ? -1 : state[0];
    }

    ::Window ParentOf(::Window window)
    {
        ::Window top = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &top, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        return parent;
    }

    // Asks the server until done() holds or the deadline passes; false then.
    template <typename Done>
    bool AskUntil(int64_t deadline, Done&& done)
    {
        for (;;) {
            XSync(display, False);
            if (done())
                return true;
            if (YPlatformMilliseconds() >= deadline)
                return false;
            usleep(2000);
        }
    }

    // Takes a top-level window out of a window manager's hands, as the window-manager
    // conventions ask of a client that reuses it: withdrawn, then waited for until the manager
    // has let go (WM_STATE gone or withdrawn, the window back on the root). A window shown a
    // moment ago is first waited for until the manager has taken it, or the manager would take
    // it after the withdrawal. A manager that does not answer is waited for a few seconds.
    void LetGo(Window& window)
    {
        if (!WindowManagerRuns()) {
            XUnmapWindow(display, window.id);
            return;
        }
        constexpr int64_t kManagerAnswers = 3000;
        const int64_t deadline = YPlatformMilliseconds() + kManagerAnswers;
        if (window.mapped) {
            AskUntil(deadline, [&] {
                const long state = ManagerState(window.id);
                return state == NormalState || state == IconicState;
            });
            XWithdrawWindow(display, window.id, screen);
        }
        AskUntil(deadline, [&] {
            const long state = ManagerState(window.id);
            return (state == -1 || state == WithdrawnState) && ParentOf(window.id) == root;
        });
    }

    [[noreturn]] void Fail(const std::string& text)
    {
        if (fail)
            fail(text);
        throw std::runtime_error(text);
    }

    // Once the connection is lost no Xlib call is made: one may block for ever when another
    // thread met the loss. Calls that report failures throw; the others do nothing.
    bool Lost() const { return ioFailed.load(); }
    void CheckConnection()
    {
        if (!Lost())
            return;
        constexpr const char* kLostText = "The connection to the X server was lost.";
        if (lost)
            lost(kLostText);
        Fail(kLostText);
    }

    // Runs an Xlib call and waits for the server's answer; throws naming the call on an error.
    template <typename Call>
    void Checked(const char* name, Call&& call)
    {
        CheckConnection();
        {
            std::lock_guard guard(g_displaysLock);
            errors = ErrorRecord();
            errors.firstSerial = NextRequest(display);
            errors.armed = true;
        }
        call();
        XSync(display, False);
        ErrorRecord result;
        {
            std::lock_guard guard(g_displaysLock);
            result = errors;
            errors.armed = false;
        }
        CheckConnection();
        if (result.code != 0) {
            char text[256] = {};
            XGetErrorText(display, result.code, text, sizeof text);
            Fail(std::string("The X11 call ") + name + " failed: " + text + " (error " +
                 std::to_string(result.code) + ", request " + std::to_string(result.request) +
                 ").");
        }
    }

    Window* Find(YBackendWindow window)
    {
        auto found = windows.find(::Window(window));
        return found == windows.end() ? nullptr : &found->second;
    }

    void SetAtomList(::Window window, Atom property, const std::vector<Atom>& atoms)
    {
        if (atoms.empty())
            XDeleteProperty(display, window, property);
        else
            XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()),
                            int(atoms.size()));
    }

    void Translate(const XEvent& event, std::vector<YRawInput>& out);
    // The pointer's place on the screen, for a window of the screen's own (an embedded one's
    // place is in its foreign parent).
    static void ScreenPosition(const Window& window, int sameScreen, int x, int y,
                               YRawInput& input)
    {
        if (!sameScreen || window.foreignParent)
            return;
        input.onScreen = true;
        input.screenX = x;
        input.screenY = y;
    }

    // The geometry a window manager changed is the one to restore its maximize to unless the
    // window manager holds the window maximized (it may have said so before we read its notice).
    void KeepNormal(Window& window)
    {
        if (!window.wmMaximized && !window.removingMaximize && !ReadMaximized(window.id))
            window.normalRect = window.params.rect;
    }
    // The window manager moved the window: the framework keeps the window's place too.
    bool MovedTo(Window& window, int32_t x, int32_t y, std::vector<YRawInput>& out)
    {
        if (x == window.params.rect.x && y == window.params.rect.y)
            return false;
        window.params.rect.x = x;
        window.params.rect.y = y;
        YRawInput input;
        input.kind = YRawInput::Move;
        input.window = window.id;
        input.user = window.params.user;
        input.time = YPlatformMilliseconds();
        input.x = x;
        input.y = y;
        out.push_back(input);
        return true;
    }

    // The server's place and size of the window become the shadow's, the size reported when it
    // changes.
    void Believe(Window& window, const YBackendRect& rect, std::vector<YRawInput>& out)
    {
        const bool resized =
            rect.width != window.params.rect.width || rect.height != window.params.rect.height;
        window.params.rect.width = rect.width;
        window.params.rect.height = rect.height;
        if (resized) {
            YRawInput input;
            input.kind = YRawInput::Configure;
            input.window = window.id;
            input.user = window.params.user;
            input.time = YPlatformMilliseconds();
            input.width = rect.width;
            input.height = rect.height;
            out.push_back(input);
        }
        if (MovedTo(window, rect.x, rect.y, out) || resized)
            KeepNormal(window);
    }

    // A window manager may grant another size than asked for, or none. A size asked for is given
    // up once the server has named another one since and it has not come back for a while; the
    // server's word is then taken. A while, as a window manager's answer may lag behind older
    // notices.
    static constexpr int64_t kAnswerMilliseconds = 500;
    void SettleUnanswered(std::vector<YRawInput>& out)
    {
        const int64_t now = YPlatformMilliseconds();
        for (auto& [id, window] : windows) {
            auto& pending = window.pendingSizes;
            if (pending.empty())
                continue;
            while (!pending.empty() && pending.front().at <= window.unansweredAt &&
                   now - pending.front().at >= kAnswerMilliseconds)
                pending.pop_front();
            if (pending.empty())
                Believe(window, window.noticed, out);
        }
    }
    // When SettleUnanswered may next give a size up; -1 for none.
    int64_t NextSettle() const
    {
        int64_t next = -1;
        for (const auto& [id, window] : windows) {
            if (window.pendingSizes.empty() || window.pendingSizes.front().at > window.unansweredAt)
                continue;
            const int64_t at = window.pendingSizes.front().at + kAnswerMilliseconds;
            if (next < 0 || at < next)
                next = at;
        }
        return next;
    }

    // While our end of a window manager's maximize is on its way, the state still reads
    // maximized; the first notice that reads it ended settles it. A window manager that keeps
    // the state (or a maximize again before we read the end) is believed after a while.
    static constexpr int64_t kRemovalMilliseconds = 2000;
    bool RemovalSettled(Window& window, bool maximized)
    {
        if (maximized)
            return false;
        window.removingMaximize = false;
        return true;
    }
    // A maximize that holds long after our end of the last one was asked for.
    void SweepRemovals(std::vector<YRawInput>& out)
    {
        for (auto& [id, window] : windows) {
            if (!window.removingMaximize ||
                YPlatformMilliseconds() - window.removingSince < kRemovalMilliseconds)
                continue;
            window.removingMaximize = false;
            if (!ReadMaximized(id))
                continue;
            window.wmMaximized = true;
            YRawInput input;
            input.kind = YRawInput::Maximize;
            input.window = id;
            input.user = window.params.user;
            input.time = YPlatformMilliseconds();
            input.x = window.normalRect.x;
            input.y = window.normalRect.y;
            input.width = window.normalRect.width;
            input.height = window.normalRect.height;
            out.push_back(input);
        }
    }

    // Input is timed by the server, so events read late in one batch keep their spacing (a
    // double click is judged by it). The server's 32-bit milliseconds are carried over their
    // wrap and put on our clock by an offset that never dates an event in the future.
    bool haveServerTime = false;
    Time lastServerTime = 0;
    int64_t serverMilliseconds = 0;
    int64_t serverOffset = 0;
    int64_t EventTime(Time time)
    {
        int64_t now = YPlatformMilliseconds();
        if (!haveServerTime) {
            haveServerTime = true;
            lastServerTime = time;
            serverMilliseconds = 0;
            serverOffset = now;
            return now;
        }
        serverMilliseconds += int32_t(uint32_t(time) - uint32_t(lastServerTime));
        lastServerTime = time;
        int64_t at = serverMilliseconds + serverOffset;
        if (at > now) {
            serverOffset -= at - now;
            at = now;
        }
        return at;
    }
};

namespace {

// Xlib's own handler prints and ends the process; this one leaves the rest to the exit handler.
int OnIoError(Display*)
{
    return 0;
}

void OnIoErrorExit(Display*, void* data)
{
    // Returning leaves the connection marked broken instead of ending the process; the next
    // Wait or checked call reports it.
    auto* state = static_cast<std::atomic<bool>*>(data);
    state->store(true);
}

} // namespace

YX11WindowBackend::YX11WindowBackend(const char* displayName, Failure fail, Failure lost)
    : m(new State)
{
    m->fail = std::move(fail);
    m->lost = std::move(lost);
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    m->display = XOpenDisplay(displayName);
    if (!m->display) {
        const char* name = displayName ? displayName : std::getenv("DISPLAY");
        m->Fail(std::string("Cannot open the X display \"") + (name ? name : "") + "\". " +
                kYX11DisplayAdvice);
    }
    {
        std::lock_guard guard(g_displaysLock);
        g_displays[m->display] = &m->errors;
    }
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(m->display, OnIoErrorExit, &m->ioFailed);
    m->screen = DefaultScreen(m->display);
    m->root = RootWindow(m->display, m->screen);
    m->visual = DefaultVisual(m->display, m->screen);
    m->depth = DefaultDepth(m->display, m->screen);
    auto refuse = [this](const std::string& text) {
        {
            std::lock_guard guard(g_displaysLock);
            g_displays.erase(m->display);
        }
        XCloseDisplay(m->display);
        m->display = nullptr;
        m->Fail(text);
    };
    if (m->visual->c_class != TrueColor || (m->depth != 24 && m->depth != 32) ||
        m->visual->red_mask != 0xFF0000 || m->visual->green_mask != 0xFF00 ||
        m->visual->blue_mask != 0xFF)
        refuse("The X display's default visual is not 24- or 32-bit TrueColor with 8-bit red, "
               "green and blue; windows cannot be shown on it.");
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(m->display, &eventBase, &errorBase))
        refuse("The X server lacks the SHAPE extension.");
    m->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m->wakeFd < 0)
        refuse(std::string("Cannot make the wake-up descriptor: ") + std::strerror(errno));
    m->gc = XCreateGC(m->display, m->root, 0, nullptr);
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(m->display, True, &detectable);
    XSetLocaleModifiers("");
    m->im = XOpenIM(m->display, nullptr, nullptr, nullptr);

    auto atom = [this](const char* name) { return XInternAtom(m->display, name, False); };
    m->wmProtocols = atom("WM_PROTOCOLS");
    m->wmState = atom("WM_STATE");
    m->wmDeleteWindow = atom("WM_DELETE_WINDOW");
    m->wmTakeFocus = atom("WM_TAKE_FOCUS");
    m->netWmName = atom("_NET_WM_NAME");
    m->utf8String = atom("UTF8_STRING");
    m->motifHints = atom("_MOTIF_WM_HINTS");
    m->netWmState = atom("_NET_WM_STATE");
    m->netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
    m->netWmWindowType = atom("_NET_WM_WINDOW_TYPE");
    m->netWmWindowTypeUtility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    m->netWmWindowTypeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    m->netWorkArea = atom("_NET_WORKAREA");
    m->netActiveWindow = atom("_NET_ACTIVE_WINDOW");
    m->netWmPid = atom("_NET_WM_PID");
    m->netWmIcon = atom("_NET_WM_ICON");
    m->netWmStateMaximizedVert = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    m->netWmStateMaximizedHorz = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    m->wmClientLeader = atom("WM_CLIENT_LEADER");
    m->netClientList = atom("_NET_CLIENT_LIST");
    m->netWmStrut = atom("_NET_WM_STRUT");
    m->netWmStrutPartial = atom("_NET_WM_STRUT_PARTIAL");
    int randrEvent = 0, randrError = 0, randrMajor = 0, randrMinor = 0;
    m->haveRandr = XRRQueryExtension(m->display, &randrEvent, &randrError) &&
                   XRRQueryVersion(m->display, &randrMajor, &randrMinor) &&
                   (randrMajor > 1 || (randrMajor == 1 && randrMinor >= 5));
    m->leader = XCreateSimpleWindow(m->display, m->root, 0, 0, 1, 1, 0, 0, 0);
    m->SetClass(m->leader);
    m->xdndAware = atom("XdndAware");
    m->xdndEnter = atom("XdndEnter");
    m->xdndPosition = atom("XdndPosition");
    m->xdndStatus = atom("XdndStatus");
    m->xdndLeave = atom("XdndLeave");
    m->xdndDrop = atom("XdndDrop");
    m->xdndFinished = atom("XdndFinished");
    m->xdndSelection = atom("XdndSelection");
    m->xdndTypeList = atom("XdndTypeList");
    m->xdndActionCopy = atom("XdndActionCopy");
    m->uriList = atom("text/uri-list");
    m->dropProperty = atom("Y_DROPPED_FILES");
    m->clipboard = std::make_shared<YX11Clipboard>(m->display, m->lock, m->ioFailed,
                                                   [this] { Wake(); });
}

YX11WindowBackend::~YX11WindowBackend()
{
    if (m->clipboard)
        m->clipboard->Close();
    if (m->display && m->Lost()) {
        // Nothing made for a lost connection can be freed without Xlib: it is kept for the rest
        // of the process, where leak checkers still reach it.
        if (m->wakeFd >= 0)
            close(m->wakeFd);
        m->wakeFd = -1;
        std::lock_guard guard(g_displaysLock);
        g_displays.erase(m->display);
        static auto* kept = new std::vector<std::unique_ptr<State>>;
        kept->push_back(std::move(m));
        return;
    }
    if (m->display) {
        {
            std::lock_guard lock(m->lock);
            for (auto& [id, window] : m->windows) {
                if (window.ic)
                    XDestroyIC(window.ic);
                XDestroyWindow(m->display, id);
            }
            for (::Cursor cursor : m->cursors)
                XFreeCursor(m->display, cursor);
            for (::Window window : m->dragWindows)
                XDestroyWindow(m->display, window);
            if (m->leader)
                XDestroyWindow(m->display, m->leader);
            if (m->dots)
                XFreePixmap(m->display, m->dots);
            if (m->im)
                XCloseIM(m->im);
            XFreeGC(m->display, m->gc);
        }
        {
            std::lock_guard guard(g_displaysLock);
            g_displays.erase(m->display);
        }
        XCloseDisplay(m->display);
    }
    if (m->wakeFd >= 0)
        close(m->wakeFd);
}

void YX11WindowBackend::Sync()
{
    std::lock_guard lock(m->lock);
    m->CheckConnection();
    XSync(m->display, False);
    m->CheckConnection();
}

unsigned long YX11WindowBackend::GetNativeId(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    return found ? found->id : 0;
}

unsigned long YX11WindowBackend::GetClientLeader()
{
    std::lock_guard lock(m->lock);
    return m->leader;
}

unsigned long YX11WindowBackend::GetNativeCursor(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    return m->Find(window) ? m->cursor : 0;
}

unsigned long YX11WindowBackend::GetNativeCursorOf(YBackendCursor cursor)
{
    return cursor;
}

void YX11WindowBackend::SetInputSink(YWindowInputSink* sink)
{
    std::lock_guard lock(m->lock);
    m->sink = sink;
}

YBackendWindow YX11WindowBackend::CreateWindow(const YBackendWindowParams& params)
{
    std::lock_guard lock(m->lock);
    m->CheckConnection();
    const YBackendRect& rect = params.rect;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | FocusChangeMask | StructureNotifyMask |
                            PropertyChangeMask;
    ::Window id = 0;
    m->Checked("XCreateWindow", [&] {
        id = XCreateWindow(m->display, m->root, rect.x, rect.y,
                           unsigned(std::max(rect.width, 1)), unsigned(std::max(rect.height, 1)),
                           0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask,
                           &attributes);
    });
    if (!id)
        return 0;
    State::Window& window = m->windows[id];
    window.id = id;
    window.params = params;
    window.normalRect = params.rect;

    Atom protocols[] = {m->wmDeleteWindow, m->wmTakeFocus};
    XSetWMProtocols(m->display, id, protocols, 2);
    // No decorations: the framework draws its own caption.
    long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(m->display, id, m->motifHints, m->motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    m->WriteNormalHints(window);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint | WindowGroupHint;
    hints->input = True;
    hints->initial_state = NormalState;
    hints->window_group = m->leader;
    XSetWMHints(m->display, id, hints);
    XFree(hints);
    m->SetClass(id);
    m->SetAtomList(id, m->netWmWindowType,
                   {params.toolWindow ? m->netWmWindowTypeUtility : m->netWmWindowTypeNormal});
    if (params.topmost)
        m->SetAtomList(id, m->netWmState, {m->netWmStateAbove});
    if (params.owner && m->Find(params.owner))
        XSetTransientForHint(m->display, id, ::Window(params.owner));
    if (m->cursor)
        XDefineCursor(m->display, id, m->cursor);
    if (m->im)
        window.ic = XCreateIC(m->im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                              XNClientWindow, id, XNFocusWindow, id, nullptr);
    std::string title = YPlatformUtf8(params.title);
    auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    XChangeProperty(m->display, id, m->netWmName, m->utf8String, 8, PropModeReplace, bytes,
                    int(title.size()));
    XChangeProperty(m->display, id, XA_WM_NAME, m->utf8String, 8, PropModeReplace, bytes,
                    int(title.size()));
    XFlush(m->display);
    return id;
}

void YX11WindowBackend::DestroyWindow(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    if (!found)
        return;
    const ::Window id = found->id;
    // The sources of its drops hear that nothing took them.
    for (std::deque<State::Drop>* list : {&m->drops, &m->handed})
        std::erase_if(*list, [&](const State::Drop& drop) {
            if (drop.window != id)
                return false;
            if (!m->Lost())
                m->SendFinished(drop.source, false, id);
            return true;
        });
    if (!m->Lost()) {
        if (found->ic)
            XDestroyIC(found->ic);
        XDestroyWindow(m->display, id);
        XFlush(m->display);
    }
    if (m->focused == id)
        m->focused = 0;
    m->windows.erase(id);
}

void YX11WindowBackend::SetAcceptsDrops(YBackendWindow window, bool accepts)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    if (!found || found->acceptsDrops == accepts || m->Lost())
        return;
    found->acceptsDrops = accepts;
    if (accepts) {
        long version = 5;
        XChangeProperty(m->display, found->id, m->xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(m->display, found->id, m->xdndAware);
    }
    XFlush(m->display);
}

void* YX11WindowBackend::GetUserData(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    return found ? found->params.user : nullptr;
}

void YX11WindowBackend::SetTitle(YBackendWindow window, const std::u16string& title)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found)
        return;
    found->params.title = title;
    std::string text = YPlatformUtf8(title);
    auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    XChangeProperty(m->display, found->id, m->netWmName, m->utf8String, 8, PropModeReplace,
                    bytes, int(text.size()));
    XChangeProperty(m->display, found->id, XA_WM_NAME, m->utf8String, 8, PropModeReplace, bytes,
                    int(text.size()));
    XFlush(m->display);
}

void YX11WindowBackend::SetGeometry(YBackendWindow window, const YBackendRect& rect)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found)
        return;
    YBackendRect clamped = rect;
    clamped.width = std::max(rect.width, 1);
    clamped.height = std::max(rect.height, 1);
    if (clamped == found->params.rect)
        return;
    found->params.rect = clamped;
    if (!found->wmMaximized)
        found->normalRect = clamped;
    found->pendingSizes.push_back({clamped.width, clamped.height, YPlatformMilliseconds()});
    XMoveResizeWindow(m->display, found->id, clamped.x, clamped.y, unsigned(clamped.width),
                      unsigned(clamped.height));
    XFlush(m->display);
}

YBackendRect YX11WindowBackend::GetGeometry(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    return found ? found->params.rect : YBackendRect();
}

void YX11WindowBackend::SetVisible(YBackendWindow window, bool visible)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found || found->mapped == visible)
        return;
    found->mapped = visible;
    found->iconic = false;
    if (visible) {
        m->WriteNormalHints(*found);
        XMapRaised(m->display, found->id);
    } else {
        XWithdrawWindow(m->display, found->id, m->screen);
    }
    XFlush(m->display);
}

bool YX11WindowBackend::IsVisible(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    return found && found->mapped && !found->iconic;
}

void YX11WindowBackend::SetIconic(YBackendWindow window, bool iconic)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found || found->iconic == iconic)
        return;
    found->iconic = iconic;
    if (iconic) {
        XIconifyWindow(m->display, found->id, m->screen);
    } else {
        found->mapped = true;
        XMapRaised(m->display, found->id);
    }
    XFlush(m->display);
}

bool YX11WindowBackend::IsIconic(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    return found && found->iconic;
}

void YX11WindowBackend::Activate(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found || !found->mapped || found->iconic)
        return;
    XRaiseWindow(m->display, found->id);
    // A window manager is asked; without one the focus is set directly. The focus change may
    // race the window's mapping (BadMatch), which the error handler drops.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = found->id;
    event.xclient.message_type = m->netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // a pager-like request: the program acts for the user
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m->display, m->root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSetInputFocus(m->display, found->id, RevertToParent, CurrentTime);
    m->focused = found->id;
    XFlush(m->display);
}

YBackendWindow YX11WindowBackend::GetActiveWindow()
{
    std::lock_guard lock(m->lock);
    return m->focused && m->windows.count(m->focused) ? m->focused : 0;
}

void YX11WindowBackend::SetOwner(YBackendWindow window, YBackendWindow owner)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found)
        return;
    found->params.owner = owner;
    if (owner && m->Find(owner))
        XSetTransientForHint(m->display, found->id, ::Window(owner));
    else
        XDeleteProperty(m->display, found->id, XA_WM_TRANSIENT_FOR);
    XFlush(m->display);
}

void YX11WindowBackend::SetMaximized(YBackendWindow window, bool maximized)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found || maximized || !found->wmMaximized)
        return;
    // A window manager keeps a maximized window where it put it: the framework's restore ends
    // that state first, and the notice of its end is no restore of the user's.
    m->SendMaximizedState(found->id, false);
    found->wmMaximized = false;
    found->removingMaximize = true;
    found->removingSince = YPlatformMilliseconds();
    XFlush(m->display);
}

void YX11WindowBackend::SetForeignParent(YBackendWindow window, uint64_t foreignParent)
{
    std::lock_guard lock(m->lock);
    m->CheckConnection();
    State::Window* found = m->Find(window);
    if (!found || found->foreignParent == ::Window(foreignParent))
        return;
    // Reparenting a window a window manager holds, or is taking over, races the manager's own
    // reparenting: a top-level window is let go first. An embedded one is only unmapped.
    if (!found->foreignParent)
        m->LetGo(*found);
    else
        XUnmapWindow(m->display, found->id);
    ::Window parent = foreignParent ? ::Window(foreignParent) : m->root;
    m->Checked("XReparentWindow", [&] {
        XReparentWindow(m->display, found->id, parent, found->params.rect.x,
                        found->params.rect.y);
    });
    found->foreignParent = ::Window(foreignParent);
    if (found->mapped) {
        // Back on the root it is shown as any top-level window: the window manager takes it.
        if (!foreignParent)
            m->WriteNormalHints(*found);
        XMapRaised(m->display, found->id);
    }
    XFlush(m->display);
}

void YX11WindowBackend::SetSizeLimits(YBackendWindow window, int32_t minWidth, int32_t minHeight,
                                      int32_t maxWidth, int32_t maxHeight)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found)
        return;
    minWidth = std::clamp(minWidth, 0, 32767);
    minHeight = std::clamp(minHeight, 0, 32767);
    maxWidth = std::clamp(maxWidth, 0, 32767);
    maxHeight = std::clamp(maxHeight, 0, 32767);
    if (found->minWidth == minWidth && found->minHeight == minHeight &&
        found->maxWidth == maxWidth && found->maxHeight == maxHeight)
        return;
    found->minWidth = minWidth;
    found->minHeight = minHeight;
    found->maxWidth = maxWidth;
    found->maxHeight = maxHeight;
    m->WriteNormalHints(*found);
    XFlush(m->display);
}

void YX11WindowBackend::SetIcon(YBackendWindow window, const uint32_t* pixels, int32_t width,
                                int32_t height)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    State::Window* found = m->Find(window);
    if (!found)
        return;
    if (!pixels || width <= 0 || height <= 0 || width > 1024 || height > 1024) {
        XDeleteProperty(m->display, found->id, m->netWmIcon);
        XFlush(m->display);
        return;
    }
    // Width, height, then the rows as 0xAARRGGBB, each item a long as Xlib passes 32-bit data.
    std::vector<long> items;
    items.reserve(2 + size_t(width) * size_t(height));
    items.push_back(width);
    items.push_back(height);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        items.push_back(long(pixels[i]));
    XChangeProperty(m->display, found->id, m->netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
    XFlush(m->display);
}

void YX11WindowBackend::SetShape(YBackendWindow window, const std::vector<YBackendRect>& rects)
{
    std::lock_guard lock(m->lock);
    State::Window* found = m->Find(window);
    if (!found)
        return;
    if (rects.empty()) {
        m->Checked("XShapeCombineMask", [&] {
            XShapeCombineMask(m->display, found->id, ShapeBounding, 0, 0, None, ShapeSet);
        });
        return;
    }
    std::vector<XRectangle> list;
    list.reserve(rects.size());
    for (const YBackendRect& rect : rects) {
        if (rect.width <= 0 || rect.height <= 0)
            continue;
        list.push_back({short(std::clamp(rect.x, -32768, 32767)),
                        short(std::clamp(rect.y, -32768, 32767)),
                        uint16_t(std::min(rect.width, 65535)),
                        uint16_t(std::min(rect.height, 65535))});
    }
    m->Checked("XShapeCombineRectangles", [&] {
        XShapeCombineRectangles(m->display, found->id, ShapeBounding, 0, 0, list.data(),
                                int(list.size()), ShapeSet, Unsorted);
    });
}

void YX11WindowBackend::Present(YBackendWindow window, const uint32_t* pixels, int32_t width,
                                int32_t height, int32_t stride, const YBackendRect& area)
{
    if (!pixels || width <= 0 || height <= 0 || stride < width)
        return;
    int32_t left = std::max(area.x, 0);
    int32_t top = std::max(area.y, 0);
    int32_t right = std::min(area.x + area.width, width);
    int32_t bottom = std::min(area.y + area.height, height);
    if (left >= right || top >= bottom)
        return;
    std::lock_guard lock(m->lock);
    m->CheckConnection();
    State::Window* found = m->Find(window);
    if (!found)
        return;
    // The image borrows the caller's rows: 32-bit BGRA in memory is the visual's 0x00RRGGBB
    // pixel in least-significant-byte-first order, so nothing is converted.
    XImage* image = XCreateImage(m->display, m->visual, unsigned(m->depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                 unsigned(width), unsigned(height), 32, stride * 4);
    if (!image)
        m->Fail("The X11 call XCreateImage failed.");
    image->byte_order = LSBFirst;
    XPutImage(m->display, found->id, m->gc, image, left, top, left, top, unsigned(right - left),
              unsigned(bottom - top));
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(m->display);
}

void YX11WindowBackend::SetDragFrames(const std::vector<YBackendRect>& frames)
{
    // Each frame is a window of its own above the others, shaped to a dotted band as wide as
    // four nested focus rectangles, covering the rectangle and one pixel beyond its right and
    // bottom edges.
    constexpr int band = 4;
    std::lock_guard lock(m->lock);
    m->CheckConnection();
    for (::Window window : m->dragWindows)
        XDestroyWindow(m->display, window);
    m->dragWindows.clear();
    if (!m->dots && !frames.empty()) {
        m->dots = XCreatePixmap(m->display, m->root, 2, 2, unsigned(m->depth));
        XSetForeground(m->display, m->gc, BlackPixel(m->display, m->screen));
        XFillRectangle(m->display, m->dots, m->gc, 0, 0, 2, 2);
        XSetForeground(m->display, m->gc, WhitePixel(m->display, m->screen));
        XDrawPoint(m->display, m->dots, m->gc, 0, 0);
        XDrawPoint(m->display, m->dots, m->gc, 1, 1);
    }
    for (const YBackendRect& frame : frames) {
        int32_t width = std::clamp(frame.width + 1, 1, 32767);
        int32_t height = std::clamp(frame.height + 1, 1, 32767);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixmap = m->dots;
        attributes.border_pixel = 0;
        ::Window window = XCreateWindow(m->display, m->root, frame.x, frame.y, unsigned(width),
                                        unsigned(height), 0, CopyFromParent, InputOutput,
                                        CopyFromParent,
                                        CWOverrideRedirect | CWBackPixmap | CWBorderPixel,
                                        &attributes);
        int32_t w = std::min(band, width), h = std::min(band, height);
        XRectangle edges[4] = {
            {0, 0, uint16_t(width), uint16_t(h)},
            {0, short(height - h), uint16_t(width), uint16_t(h)},
            {0, 0, uint16_t(w), uint16_t(height)},
            {short(width - w), 0, uint16_t(w), uint16_t(height)},
        };
        XShapeCombineRectangles(m->display, window, ShapeBounding, 0, 0, edges, 4, ShapeSet,
                                Unsorted);
        // The pointer passes through it to the window being moved.
        XShapeCombineRectangles(m->display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                                Unsorted);
        XMapRaised(m->display, window);
        m->dragWindows.push_back(window);
    }
    XFlush(m->display);
}

std::vector<unsigned long> YX11WindowBackend::GetDragFrameWindows()
{
    std::lock_guard lock(m->lock);
    return {m->dragWindows.begin(), m->dragWindows.end()};
}

void YX11WindowBackend::GrabPointer(YBackendWindow window)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    if (!window) {
        XUngrabPointer(m->display, CurrentTime);
        XFlush(m->display);
        return;
    }
    State::Window* found = m->Find(window);
    if (!found || !found->mapped)
        return;
    XGrabPointer(m->display, found->id, False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
}

YBackendCursor YX11WindowBackend::CreateCursor(const uint32_t* pixels, int32_t width,
                                               int32_t height, int32_t hotX, int32_t hotY)
{
    if (!pixels || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return 0;
    // Bitmaps of one bit a pixel, least significant bit first, rows padded to bytes.
    const int32_t rowBytes = (width + 7) / 8;
    std::vector<char> source(size_t(rowBytes) * size_t(height)), mask(source.size());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
            if ((pixel >> 24) < kCursorMinAlpha)
                continue;
            size_t at = size_t(y) * size_t(rowBytes) + size_t(x / 8);
            mask[at] = char(mask[at] | (1 << (x % 8)));
            uint32_t luminance = ((pixel >> 16) & 0xFF) * 30 + ((pixel >> 8) & 0xFF) * 59 +
                                 (pixel & 0xFF) * 11;
            if (luminance >= 128 * 100)
                source[at] = char(source[at] | (1 << (x % 8)));
        }
    std::lock_guard lock(m->lock);
    m->CheckConnection();
    Pixmap sourceMap = XCreateBitmapFromData(m->display, m->root, source.data(),
                                             unsigned(width), unsigned(height));
    Pixmap maskMap = XCreateBitmapFromData(m->display, m->root, mask.data(), unsigned(width),
                                           unsigned(height));
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    ::Cursor cursor = 0;
    m->Checked("XCreatePixmapCursor", [&] {
        cursor = XCreatePixmapCursor(m->display, sourceMap, maskMap, &white, &black,
                                     unsigned(std::clamp(hotX, 0, width - 1)),
                                     unsigned(std::clamp(hotY, 0, height - 1)));
    });
    XFreePixmap(m->display, sourceMap);
    XFreePixmap(m->display, maskMap);
    if (cursor)
        m->cursors.push_back(cursor);
    return cursor;
}

void YX11WindowBackend::DestroyCursor(YBackendCursor cursor)
{
    std::lock_guard lock(m->lock);
    auto found = std::find(m->cursors.begin(), m->cursors.end(), ::Cursor(cursor));
    if (found == m->cursors.end())
        return;
    const bool shown = m->cursor == *found;
    if (shown)
        m->cursor = 0;
    if (!m->Lost()) {
        if (shown)
            for (auto& [id, window] : m->windows)
                XUndefineCursor(m->display, id);
        XFreeCursor(m->display, *found);
        XFlush(m->display);
    }
    m->cursors.erase(found);
}

void YX11WindowBackend::SetCursor(YBackendCursor cursor)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return;
    ::Cursor next = std::find(m->cursors.begin(), m->cursors.end(), ::Cursor(cursor)) !=
                            m->cursors.end()
                        ? ::Cursor(cursor)
                        : 0;
    if (next == m->cursor)
        return;
    m->cursor = next;
    for (auto& [id, window] : m->windows)
        XDefineCursor(m->display, id, next);
    XFlush(m->display);
}

void YX11WindowBackend::GetPointer(int32_t& x, int32_t& y)
{
    std::lock_guard lock(m->lock);
    x = y = 0;
    if (m->Lost())
        return;
    ::Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(m->display, m->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    x = rootX;
    y = rootY;
}

bool YX11WindowBackend::WarpPointer(int32_t x, int32_t y)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return false;
    XWarpPointer(m->display, None, m->root, 0, 0, 0, 0, x, y);
    XFlush(m->display);
    return true;
}

uint8_t YX11WindowBackend::GetModifiers()
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return 0;
    ::Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(m->display, m->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    return ModifiersOf(mask);
}

std::u16string YX11WindowBackend::GetTitleUnderPointer(size_t maxLength)
{
    std::lock_guard lock(m->lock);
    if (m->Lost())
        return {};
    // From the root down the windows under the pointer, the first with a title: a window
    // manager's frame has none, the program's window inside it has.
    ::Window window = m->root;
    for (int depth = 0; depth < 8; ++depth) {
        ::Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(m->display, window, &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                           &mask) ||
            !child)
            return {};
        window = child;
        std::string title = ReadTextProperty(m->display, window, m->netWmName);
        if (title.empty())
            title = ReadTextProperty(m->display, window, XA_WM_NAME);
        if (!title.empty()) {
            std::u16string units = YPlatformUtf16(title.data(), title.size());
            if (units.size() > maxLength)
                units.resize(maxLength);
            return units;
        }
    }
    return {};
}

bool YX11WindowBackend::TakeDroppedFiles(YBackendWindow window, std::vector<std::u16string>& files)
{
    std::lock_guard lock(m->lock);
    auto found = std::find_if(m->drops.begin(), m->drops.end(),
                              [&](const State::Drop& drop) { return drop.window == window; });
    if (found == m->drops.end())
        return false;
    files = std::move(found->files);
    m->handed.push_back({found->window, found->source, {}});
    m->drops.erase(found);
    return true;
}

void YX11WindowBackend::EndDrop(YBackendWindow window, bool taken)
{
    std::lock_guard lock(m->lock);
    auto found = std::find_if(m->handed.begin(), m->handed.end(),
                              [&](const State::Drop& drop) { return drop.window == window; });
    if (found == m->handed.end())
        return;
    if (!m->Lost()) {
        m->SendFinished(found->source, taken, found->window);
        XFlush(m->display);
    }
    m->handed.erase(found);
}

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

std::vector<std::u16string> YX11ParseUriList(const std::string& list, const std::string& thisHost)
{
    std::vector<std::u16string> files;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Scheme and host name no case; a raw '#' or '?' ends the path (a fragment or a query).
        const std::string scheme = "file://";
        if (line.size() <= scheme.size() || !EqualIgnoringCase(line.substr(0, scheme.size()), scheme))
            continue;
        std::string rest = line.substr(scheme.size());
        rest = rest.substr(0, rest.find_first_of("#?"));
        size_t slash = rest.find('/');
        if (slash == std::string::npos)
            continue;
        std::string host = rest.substr(0, slash);
        if (!host.empty() && !EqualIgnoringCase(host, "localhost") &&
            (thisHost.empty() || !EqualIgnoringCase(host, thisHost)))
            continue;
        std::string path;
        bool bad = false;
        for (size_t i = slash; i < rest.size(); ++i) {
            if (rest[i] != '%') {
                path += rest[i];
                continue;
            }
            int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
            int low = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
            if (high < 0 || low < 0) {
                bad = true;
                break;
            }
            path += char(high * 16 + low);
            i += 2;
        }
        // A path with a NUL in it names no file; one that is not UTF-8 keeps its bytes.
        if (bad || path.find('\0') != std::string::npos)
            continue;
        files.push_back(YPlatformUtf16(path.data(), path.size(), true));
    }
    return files;
}

YBackendRect YX11MonitorWorkArea(const YBackendRect& monitor, const YBackendRect* desktopArea,
                                 const std::vector<YX11Strut>& struts, int32_t rootWidth,
                                 int32_t rootHeight)
{
    int64_t left = monitor.x, top = monitor.y, right = int64_t(monitor.x) + monitor.width,
            bottom = int64_t(monitor.y) + monitor.height;
    if (desktopArea) {
        left = std::max<int64_t>(left, desktopArea->x);
        top = std::max<int64_t>(top, desktopArea->y);
        right = std::min<int64_t>(right, int64_t(desktopArea->x) + desktopArea->width);
        bottom = std::min<int64_t>(bottom, int64_t(desktopArea->y) + desktopArea->height);
    }
    // A strut reserves a band along an edge of the whole screen, over a stretch of that edge;
    // it cuts a monitor whose side the stretch overlaps and which the band reaches into.
    auto overlaps = [](int64_t start, int64_t end, int64_t from, int64_t to) {
        return start <= end && start < to && end >= from;
    };
    const int64_t mx = monitor.x, my = monitor.y, mr = mx + monitor.width,
                  mb = my + monitor.height;
    for (const YX11Strut& strut : struts) {
        if (strut.left > 0 && overlaps(strut.leftStart, strut.leftEnd, my, mb) && strut.left > mx)
            left = std::max<int64_t>(left, strut.left);
        if (strut.right > 0 && overlaps(strut.rightStart, strut.rightEnd, my, mb) &&
            int64_t(rootWidth) - strut.right < mr)
            right = std::min<int64_t>(right, int64_t(rootWidth) - strut.right);
        if (strut.top > 0 && overlaps(strut.topStart, strut.topEnd, mx, mr) && strut.top > my)
            top = std::max<int64_t>(top, strut.top);
        if (strut.bottom > 0 && overlaps(strut.bottomStart, strut.bottomEnd, mx, mr) &&
            int64_t(rootHeight) - strut.bottom < mb)
            bottom = std::min<int64_t>(bottom, int64_t(rootHeight) - strut.bottom);
    }
    // Panels that leave nothing: the whole monitor rather than no place for a window.
    if (left >= right || top >= bottom)
        return monitor;
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

void YX11WindowBackend::GetMonitors(std::vector<YBackendMonitor>& monitors)
{
    std::lock_guard lock(m->lock);
    constexpr int64_t kMonitorsFreshMilliseconds = 200;
    const int64_t now = YPlatformMilliseconds();
    // The screen's size is known without asking the server.
    const int32_t rootWidth = DisplayWidth(m->display, m->screen);
    const int32_t rootHeight = DisplayHeight(m->display, m->screen);
    if (m->Lost()) {
        monitors = m->monitors;
        if (monitors.empty())
            monitors.push_back({{0, 0, rootWidth, rootHeight}, {0, 0, rootWidth, rootHeight}});
        return;
    }
    if (m->monitorsRead >= 0 && now - m->monitorsRead < kMonitorsFreshMilliseconds) {
        monitors = m->monitors;
        return;
    }
    monitors.clear();
    if (m->haveRandr) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(m->display, m->root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                YBackendMonitor monitor;
                monitor.bounds = {list[i].x, list[i].y, list[i].width, list[i].height};
                if (monitor.bounds.width <= 0 || monitor.bounds.height <= 0)
                    continue;
                // The primary one first.
                if (list[i].primary)
                    monitors.insert(monitors.begin(), monitor);
                else
                    monitors.push_back(monitor);
            }
            XRRFreeMonitors(list);
        }
    }
    if (monitors.empty()) {
        YBackendMonitor screen;
        screen.bounds = {0, 0, rootWidth, rootHeight};
        monitors.push_back(screen);
    }
    // The panels: struts of the window manager's clients. A window manager publishes the area
    // they leave too, for the whole desktop (the first desktop's holds); it counts only where
    // no client's strut is known, as it cannot tell one monitor's panel from another's.
    std::vector<YX11Strut> struts;
    for (long client : m->ReadCardinals(m->root, m->netClientList, XA_WINDOW, 4096)) {
        std::vector<long> values =
            m->ReadCardinals(::Window(client), m->netWmStrutPartial, XA_CARDINAL, 12);
        YX11Strut strut;
        if (values.size() >= 12) {
            strut = {int32_t(values[0]), int32_t(values[1]), int32_t(values[2]),
                     int32_t(values[3]), int32_t(values[4]), int32_t(values[5]),
                     int32_t(values[6]), int32_t(values[7]), int32_t(values[8]),
                     int32_t(values[9]), int32_t(values[10]), int32_t(values[11])};
        } else {
            values = m->ReadCardinals(::Window(client), m->netWmStrut, XA_CARDINAL, 4);
            if (values.size() < 4)
                continue;
            strut = {int32_t(values[0]), int32_t(values[1]), int32_t(values[2]),
                     int32_t(values[3]), 0, rootHeight - 1, 0, rootHeight - 1, 0,
                     rootWidth - 1, 0, rootWidth - 1};
        }
        if (strut.left > 0 || strut.right > 0 || strut.top > 0 || strut.bottom > 0)
            struts.push_back(strut);
    }
    YBackendRect desktop;
    bool haveDesktop = false;
    if (struts.empty()) {
        std::vector<long> area = m->ReadCardinals(m->root, m->netWorkArea, XA_CARDINAL, 4);
        if (area.size() >= 4 && area[2] > 0 && area[3] > 0) {
            desktop = {int32_t(area[0]), int32_t(area[1]), int32_t(area[2]), int32_t(area[3])};
            haveDesktop = true;
        }
    }
    for (YBackendMonitor& monitor : monitors)
        monitor.workArea = YX11MonitorWorkArea(monitor.bounds, haveDesktop ? &desktop : nullptr,
                                               struts, rootWidth, rootHeight);
    m->monitors = monitors;
    m->monitorsRead = now;
}

std::shared_ptr<YClipboardProvider> YX11WindowBackend::GetClipboardProvider()
{
    return m->clipboard;
}

// ---- events ----

int32_t YX11VirtualKey(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return int32_t('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return int32_t('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return int32_t('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return int32_t(0x70 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return int32_t(0x60 + (keysym - XK_KP_0));
    switch (keysym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab: case XK_ISO_Left_Tab: return 0x09;
    case XK_Return: case XK_KP_Enter: return 0x0D;
    case XK_Shift_L: case XK_Shift_R: return 0x10;
    case XK_Control_L: case XK_Control_R: return 0x11;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return 0x12;
    case XK_Escape: return 0x1B;
    case XK_space: case XK_KP_Space: return 0x20;
    case XK_Prior: case XK_KP_Prior: return 0x21;
    case XK_Next: case XK_KP_Next: return 0x22;
    case XK_End: case XK_KP_End: return 0x23;
    case XK_Home: case XK_KP_Home: return 0x24;
    case XK_Left: case XK_KP_Left: return 0x25;
    case XK_Up: case XK_KP_Up: return 0x26;
    case XK_Right: case XK_KP_Right: return 0x27;
    case XK_Down: case XK_KP_Down: return 0x28;
    case XK_Insert: case XK_KP_Insert: return 0x2D;
    case XK_Delete: case XK_KP_Delete: return 0x2E;
    case XK_KP_Begin: return 0x0C;
    case XK_KP_Multiply: return 0x6A;
    case XK_KP_Add: return 0x6B;
    case XK_KP_Separator: return 0x6C;
    case XK_KP_Subtract: return 0x6D;
    case XK_KP_Decimal: return 0x6E;
    case XK_KP_Divide: return 0x6F;
    default: return 0;
    }
}

void YX11WindowBackend::State::Translate(const XEvent& event, std::vector<YRawInput>& out)
{
    Window* window = Find(event.xany.window);
    if (!window)
        return;
    YRawInput input;
    input.window = window->id;
    input.user = window->params.user;
    input.time = YPlatformMilliseconds();
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& button = event.xbutton;
        input.time = EventTime(button.time);
        input.x = button.x;
        input.y = button.y;
        ScreenPosition(*window, button.same_screen, button.x_root, button.y_root, input);
        input.modifiers = ModifiersOf(button.state);
        if (button.button == Button4 || button.button == Button5) {
            if (event.type == ButtonRelease)
                return;
            input.kind = YRawInput::Wheel;
            input.wheelDelta = button.button == Button4 ? 120 : -120;
        } else if (button.button >= Button1 && button.button <= Button3) {
            input.kind = event.type == ButtonPress ? YRawInput::ButtonDown : YRawInput::ButtonUp;
            input.button = button.button == Button1   ? YRawInput::Left
                           : button.button == Button2 ? YRawInput::Middle
                                                      : YRawInput::Right;
        } else {
            return;
        }
        out.push_back(input);
        return;
    }
    case MotionNotify:
        input.kind = YRawInput::Motion;
        input.time = EventTime(event.xmotion.time);
        input.x = event.xmotion.x;
        input.y = event.xmotion.y;
        ScreenPosition(*window, event.xmotion.same_screen, event.xmotion.x_root,
                       event.xmotion.y_root, input);
        input.modifiers = ModifiersOf(event.xmotion.state);
        out.push_back(input);
        return;
    case LeaveNotify:
        if (event.xcrossing.mode != NotifyNormal)
            return;
        input.kind = YRawInput::Leave;
        input.x = event.xcrossing.x;
        input.y = event.xcrossing.y;
        out.push_back(input);
        return;
    case KeyPress:
    case KeyRelease: {
        XKeyEvent key = event.xkey;
        input.time = EventTime(key.time);
        input.modifiers = ModifiersOf(key.state);
        KeySym plain = XLookupKeysym(&key, 0);
        KeySym shifted = 0;
        char text[64];
        int length = 0;
        Status status = XLookupNone;
        if (event.type == KeyPress && window->ic) {
            length = Xutf8LookupString(window->ic, &key, text, sizeof text, &shifted, &status);
            if (status == XBufferOverflow)
                length = 0;
        } else {
            length = XLookupString(&key, text, sizeof text, &shifted, nullptr);
            status = length > 0 ? XLookupBoth : XLookupKeySym;
        }
        // Keypad keys follow Num Lock; every other key is named by its unshifted symbol.
        bool keypad = plain >= XK_KP_Space && plain <= XK_KP_9;
        int32_t code = YX11VirtualKey(keypad && shifted ? shifted : plain);
        input.x = key.x;
        input.y = key.y;
        if (code) {
            input.kind = event.type == KeyPress ? YRawInput::KeyDown : YRawInput::KeyUp;
            input.key = code;
            out.push_back(input);
        }
        if (event.type == KeyPress && length > 0 &&
            (status == XLookupChars || status == XLookupBoth)) {
            // XLookupString answers in Latin-1; the input method in UTF-8.
            std::u16string units;
            if (window->ic) {
                units = YPlatformUtf16(text, size_t(length));
            } else {
                for (int i = 0; i < length; ++i)
                    units += char16_t(uint8_t(text[i]));
            }
            input.kind = YRawInput::Character;
            input.key = 0;
            for (char16_t unit : units) {
                input.character = unit;
                out.push_back(input);
            }
        }
        return;
    }
    case FocusIn:
    case FocusOut:
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
            return;
        input.kind = event.type == FocusIn ? kRawFocusIn : kRawFocusOut;
        if (event.type == FocusIn) {
            focused = window->id;
            if (window->ic)
                XSetICFocus(window->ic);
        } else {
            if (focused == window->id)
                focused = 0;
            if (window->ic)
                XUnsetICFocus(window->ic);
            // The notice does not say who takes the focus; the server does, when it is ours.
            ::Window taker = 0;
            int revert = 0;
            XGetInputFocus(display, &taker, &revert);
            if (Window* other = Find(taker); other && other != window)
                input.otherUser = other->params.user;
        }
        out.push_back(input);
        return;
    case Expose:
        input.kind = kRawExpose;
        input.x = event.xexpose.x;
        input.y = event.xexpose.y;
        input.width = event.xexpose.width;
        input.height = event.xexpose.height;
        out.push_back(input);
        return;
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        // Our own requests come back in order; a size we asked for is an echo, and so are the
        // ones asked for before it.
        auto& pending = window->pendingSizes;
        // Positions: a window manager's synthetic notice is in root coordinates; a real one is
        // relative to the parent, which a window manager may have put around the window, so the
        // server says where the window is now. An embedded window's position is in its foreign
        // parent.
        int32_t x = configure.x, y = configure.y;
        ::Window child = 0;
        int rootX = 0, rootY = 0;
        ::Window frame = window->foreignParent ? window->foreignParent : root;
        if ((!event.xany.send_event || window->foreignParent) &&
            XTranslateCoordinates(display, window->id, frame, 0, 0, &rootX, &rootY, &child)) {
            x = rootX;
            y = rootY;
        }
        window->noticed = {x, y, configure.width, configure.height};
        auto echo = std::find_if(pending.begin(), pending.end(), [&](const Window::Asked& asked) {
            return asked.width == configure.width && asked.height == configure.height;
        });
        if (echo != pending.end()) {
            pending.erase(pending.begin(), echo + 1);
            // A window manager's own notice after the last echo tells where the window really
            // is: it may keep it elsewhere than asked (more of it on the screen). A real notice
            // may come while the window manager's frame is still on its way.
            if (pending.empty() && event.xany.send_event && MovedTo(*window, x, y, out))
                KeepNormal(*window);
            return;
        }
        if (!pending.empty()) {
            // An older size, or a window manager's answer of another one: SettleUnanswered
            // decides when it is the server's last word.
            window->unansweredAt = YPlatformMilliseconds();
            return;
        }
        Believe(*window, window->noticed, out);
        return;
    }
    case PropertyNotify:
        if (event.xproperty.atom == netWmState) {
            // A window manager's maximize (a person's, or a pager's request) becomes the
            // framework's own: the window manager's state is only a request.
            bool maximized = ReadMaximized(window->id);
            if (window->removingMaximize && !RemovalSettled(*window, maximized))
                return;
            if (maximized == window->wmMaximized)
                return;
            window->wmMaximized = maximized;
            input.kind = maximized ? YRawInput::Maximize : YRawInput::Restore;
            const YBackendRect& before = window->normalRect;
            input.x = before.x;
            input.y = before.y;
            input.width = before.width;
            input.height = before.height;
            out.push_back(input);
            return;
        }
        // A window manager records iconifying and restoring, the user's as well as ours, in
        // WM_STATE; the shadow follows it.
        if (event.xproperty.atom == wmState && event.xproperty.state == PropertyNewValue) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window->id, wmState, 0, 2, False, wmState, &type,
                                   &format, &count, &after, &data) == Success &&
                data) {
                long state = count >= 1 && format == 32 ? reinterpret_cast<long*>(data)[0] : -1;
                XFree(data);
                if (state == IconicState)
                    window->iconic = true;
                else if (state == NormalState && window->mapped)
                    window->iconic = false;
            }
        }
        return;
    case SelectionNotify:
        if (event.xselection.property == dropProperty && dndSource) {
            std::string list;
            const bool whole =
                ReadWholeTextProperty(display, window->id, dropProperty, kMaxDropBytes, list);
            XDeleteProperty(display, window->id, dropProperty);
            std::string host;
            YPlatformGetHostName(host);
            std::vector<std::u16string> files;
            if (whole)
                files = YX11ParseUriList(list, host);
            const ::Window source = std::exchange(dndSource, 0);
            // The source hears once the program has handed the files on (EndDrop).
            if (files.empty()) {
                SendFinished(source, false, window->id);
                return;
            }
            drops.push_back({window->id, source, std::move(files)});
            input.kind = YRawInput::Drop;
            input.x = dndX;
            input.y = dndY;
            out.push_back(input);
        } else if (event.xselection.property == None && dndSource) {
            SendFinished(std::exchange(dndSource, 0), false, window->id);
        }
        return;
    case ClientMessage: {
        const XClientMessageEvent& message = event.xclient;
        if (message.format == 32 && message.message_type == xdndEnter) {
            dndSource = ::Window(message.data.l[0]);
            dndOffersUris = false;
            dndAccepted = false;
            if ((message.data.l[1] >> 24) > 5)
                dndSource = 0;
            else if (message.data.l[1] & 1) {
                // More than three types: the list is on the source.
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, dndSource, xdndTypeList, 0, 1024, False, XA_ATOM,
                                       &type, &format, &count, &after, &data) == Success &&
                    data) {
                    // Only a list of 32-bit atoms holds atoms (Xlib hands them over as longs);
                    // items of another size would be read past the data.
                    if (type == XA_ATOM && format == 32) {
                        const Atom* types = reinterpret_cast<const Atom*>(data);
                        for (unsigned long i = 0; i < count; ++i)
                            dndOffersUris |= types[i] == uriList;
                    }
                    XFree(data);
                }
            } else {
                for (int i = 2; i < 5; ++i)
                    dndOffersUris |= Atom(message.data.l[i]) == uriList;
            }
            return;
        }
        if (message.format == 32 && message.message_type == xdndPosition) {
            if (::Window(message.data.l[0]) != dndSource)
                return;
            int rootX = int((message.data.l[2] >> 16) & 0xFFFF);
            int rootY = int(message.data.l[2] & 0xFFFF);
            ::Window child = 0;
            int x = rootX, y = rootY;
            XTranslateCoordinates(display, root, window->id, rootX, rootY, &x, &y, &child);
            dndX = x;
            dndY = y;
            // Accepted only where a control takes the files, which the sink tells.
            if (dndOffersUris && window->acceptsDrops) {
                questions.push_back({window->id, window->params.user, dndSource, x, y});
            } else {
                dndAccepted = false;
                SendStatus(dndSource, false, window->id);
            }
            return;
        }
        if (message.format == 32 && message.message_type == xdndLeave) {
            if (::Window(message.data.l[0]) == dndSource)
                dndSource = 0;
            return;
        }
        if (message.format == 32 && message.message_type == xdndDrop) {
            if (::Window(message.data.l[0]) != dndSource)
                return;
            if (!dndOffersUris || !dndAccepted || !window->acceptsDrops) {
                SendFinished(std::exchange(dndSource, 0), false, window->id);
                return;
            }
            XConvertSelection(display, xdndSelection, uriList, dropProperty, window->id,
                              Time(message.data.l[2]));
            return;
        }
        if (event.xclient.message_type == wmProtocols && event.xclient.format == 32) {
            Atom protocol = Atom(event.xclient.data.l[0]);
            if (protocol == wmDeleteWindow) {
                input.kind = YRawInput::Close;
                out.push_back(input);
            } else if (protocol == wmTakeFocus && window->mapped) {
                XSetInputFocus(display, window->id, RevertToParent,
                               Time(event.xclient.data.l[1]));
            }
        }
        return;
    }
    default:
        return;
    }
}

void YX11WindowBackend::Poll()
{
    std::vector<YRawInput> inputs;
    std::vector<State::DragQuestion> questions;
    YWindowInputSink* sink;
    {
        std::lock_guard lock(m->lock);
        m->CheckConnection();
        while (XPending(m->display) > 0) {
            XEvent event;
            XNextEvent(m->display, &event);
            if (m->clipboard->HandleEvent(event))
                continue;
            if (XFilterEvent(&event, None))
                continue;
            m->Translate(event, inputs);
        }
        m->SweepRemovals(inputs);
        m->SettleUnanswered(inputs);
        m->CheckConnection();
        questions.swap(m->questions);
        sink = m->sink;
    }
    if (!questions.empty()) {
        // The sink reads the program's windows, which may call the backend: it is asked without
        // the lock, and the drag answered if it is still the one asked about.
        std::vector<bool> taken;
        for (const State::DragQuestion& question : questions)
            taken.push_back(sink && sink->TakesDrop(question.user, question.x, question.y));
        std::lock_guard lock(m->lock);
        if (!m->Lost()) {
            for (size_t i = 0; i < questions.size(); ++i) {
                const State::DragQuestion& question = questions[i];
                if (question.source != m->dndSource || !m->Find(question.window))
                    continue;
                m->dndAccepted = taken[i];
                m->SendStatus(question.source, taken[i], question.window);
            }
            XFlush(m->display);
        }
    }
    if (sink)
        for (const YRawInput& input : inputs)
            sink->OnRawInput(input);
}

bool YX11WindowBackend::Wait(int64_t deadline)
{
    uint64_t count = 0;
    if (read(m->wakeFd, &count, sizeof count) == ssize_t(sizeof count))
        return true;
    bool queued;
    int64_t settle;
    {
        std::lock_guard lock(m->lock);
        m->CheckConnection();
        // Events Xlib has already read (during an earlier call) would not wake the poll.
        queued = XPending(m->display) > 0;
        settle = m->NextSettle();
    }
    if (!queued) {
        pollfd fds[2] = {{ConnectionNumber(m->display), POLLIN, 0}, {m->wakeFd, POLLIN, 0}};
        // A size given up is reported without waiting for more input.
        const int64_t until = settle >= 0 && (deadline < 0 || settle < deadline) ? settle : deadline;
        int timeout = -1;
        if (until >= 0)
            timeout = int(std::clamp<int64_t>(until - YPlatformMilliseconds(), 0, 1 << 30));
        int ready;
        do
            ready = poll(fds, 2, timeout);
        while (ready < 0 && errno == EINTR);
        if (fds[1].revents & POLLIN) {
            if (read(m->wakeFd, &count, sizeof count) < 0) {
                // Another waiter took it; the wake-up still happened.
            }
            return true;
        }
        if (ready <= 0 && settle < 0)
            return true;
    }
    Poll();
    return true;
}

void YX11WindowBackend::Wake()
{
    uint64_t one = 1;
    if (write(m->wakeFd, &one, sizeof one) < 0) {
        // The counter is full: a wake-up is pending anyway.
    }
}
