/*
 * Drives an X display from a client connection of its own: it fakes pointer and key input, reads
 * windows, properties and pixels back, and plays the window manager, the monitor setup or a drag
 * source. The methods share the one connection opened by the constructor, and those that change
 * something end in XSync, so the server has handled the request when they return. The calls that
 * wait for another program take a pump callback, run it between polls of the connection's event
 * queue and give up after 300 rounds. They take events off that shared queue and drop the ones
 * they do not want, so they must not overlap.
 */
#include "platform/YX11Probe.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <stdexcept>
#include <thread>

// Holds what the methods share behind m. The constructor allocates it and the destructor deletes
// it.
struct YX11Probe::Connection {
    Display* display = nullptr;
    ::Window root = 0;
    // Names of the monitors the last SetMonitors defined, kept so that the next call can delete
    // them.
    std::vector<Atom> monitors;
};

YX11Probe::YX11Probe(const std::string& display) : m(new Connection)
{
    // The destructor does not run when a constructor throws, so each failure below first releases
    // by hand what was acquired so far.
    m->display = XOpenDisplay(display.c_str());
    if (!m->display) {
        delete m;
        throw std::runtime_error("cannot open display " + display);
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m->display, &event, &error, &major, &minor)) {
        XCloseDisplay(m->display);
        delete m;
        throw std::runtime_error("the X server lacks XTEST");
    }
    m->root = DefaultRootWindow(m->display);
}

YX11Probe::~YX11Probe()
{
    XCloseDisplay(m->display);
    delete m;
}

void YX11Probe::MovePointer(int32_t x, int32_t y)
{
    // Screen -1 means the screen the pointer is on. The last argument of the XTest calls is a
    // delay in milliseconds, so CurrentTime, which is 0, means at once.
    XTestFakeMotionEvent(m->display, -1, x, y, CurrentTime);
    // Waits until the server has processed the motion. False keeps events already queued, which
    // AnswerConfigure or AwaitXdnd may still need.
    XSync(m->display, False);
}

void YX11Probe::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(m->display, button, down, CurrentTime);
    XSync(m->display, False);
}

void YX11Probe::Click(unsigned button)
{
    Button(button, true);
    Button(button, false);
}

// Sends only a key code, without modifiers: for an upper-case letter on a usual layout the
// letter's key goes down, and Shift needs a call of its own. Returns false only when the keysym is
// on no key and no key is free to take it.
bool YX11Probe::Key(unsigned long keysym, bool down)
{
    KeyCode code = XKeysymToKeycode(m->display, keysym);
    if (!code) {
        // Puts the keysym on the highest key without symbols.
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(m->display, &low, &high);
        // The map holds perCode keysyms for each key in turn, starting at low. With low 8 and
        // perCode 7, key 10 has the entries 14 to 20.
        KeySym* map = XGetKeyboardMapping(m->display, KeyCode(low), high - low + 1, &perCode);
        for (int key = high; key >= low && !code; --key) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(key - low) * perCode + i] == NoSymbol;
            if (empty)
                code = KeyCode(key);
        }
        XFree(map);
        if (!code)
            return false;
        // The same keysym with and without Shift, so the key gives it in both states. The mapping
        // is not undone here and stays on the server.
        KeySym symbols[2] = {keysym, keysym};
        XChangeKeyboardMapping(m->display, code, 2, symbols, 1);
        XSync(m->display, False);
    }
    XTestFakeKeyEvent(m->display, code, down, CurrentTime);
    XSync(m->display, False);
    return true;
}

void YX11Probe::Sync()
{
    XSync(m->display, False);
}

YBackendRect YX11Probe::GetGeometry(unsigned long window)
{
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // These x and y are relative to the parent, which may be a window manager's frame. The
    // translation below replaces them with the position of the window's inner corner on the root;
    // width and height leave the border out.
    XGetGeometry(m->display, window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(m->display, window, m->root, 0, 0, &x, &y, &child);
    return {x, y, int32_t(width), int32_t(height)};
}

// Returns the pixels row by row, so in an area 100 wide the pixel at (3, 2) is item 203. The image
// is taken from the root and includes the windows shown there. The area must lie within the
// screen, or the server answers with an error instead of an image.
std::vector<uint32_t> YX11Probe::Capture(const YBackendRect& area)
{
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(m->display, m->root, area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t(area.width) * size_t(area.height));
    for (int32_t y = 0; y < area.height; ++y)
        for (int32_t x = 0; x < area.width; ++x)
            pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// Gives the bounding shape as rectangles relative to the window's own origin, not to the root as
// in GetGeometry.
std::vector<YBackendRect> YX11Probe::GetShape(unsigned long window)
{
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(m->display, window, ShapeBounding, &count, &ordering);
    std::vector<YBackendRect> out;
    for (int i = 0; i < count; ++i)
        out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    if (rects)
        XFree(rects);
    return out;
}

void YX11Probe::MoveResize(unsigned long window, const YBackendRect& rect)
{
    XMoveResizeWindow(m->display, window, rect.x, rect.y, unsigned(rect.width),
                      unsigned(rect.height));
    XSync(m->display, False);
}

void YX11Probe::ActAsWindowManager(bool on)
{
    // While this is on, the server turns other clients' requests to configure or map ordinary
    // top-level windows into events for this connection. Only one client at a time may hold this
    // mask on the root, so turning it on fails while a window manager runs.
    XSelectInput(m->display, m->root, on ? SubstructureRedirectMask : NoEventMask);
    XSync(m->display, False);
}

// Waits for one configure request of the window and settles it; needs ActAsWindowManager(true)
// first, as the request does not reach this connection otherwise. grant sees the requested
// rectangle and may change it before it is applied. True means a request was answered, even by a
// refusal; false means none came within about three seconds plus the time spent in pump.
bool YX11Probe::AnswerConfigure(unsigned long window,
                                const std::function<bool(YBackendRect&)>& grant,
                                const std::function<void()>& pump)
{
    Display* d = m->display;
    for (int round = 0; round < 300; ++round) {
        pump();
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            if (event.type != ConfigureRequest || request.window != window)
                continue;
            // Only fields named in value_mask were asked for, the others keep their current
            // values. A window of 300x200 at (10, 20) that asks only for width 400 gives 400x200
            // at (10, 20).
            YBackendRect rect = GetGeometry(window);
            if (request.value_mask & CWX)
                rect.x = request.x;
            if (request.value_mask & CWY)
                rect.y = request.y;
            if (request.value_mask & CWWidth)
                rect.width = request.width;
            if (request.value_mask & CWHeight)
                rect.height = request.height;
            if (grant(rect)) {
                // The redirect does not apply to the client that holds it, so this takes effect
                // directly instead of coming back as another request.
                MoveResize(window, rect);
                return true;
            }
            // A refused request changes nothing, so the server sends no ConfigureNotify of its
            // own. This one tells the client the geometry it still has, in root coordinates, so
            // that it does not wait for an answer.
            const YBackendRect now = GetGeometry(window);
            XEvent notice{};
            notice.xconfigure.type = ConfigureNotify;
            notice.xconfigure.event = window;
            notice.xconfigure.window = window;
            notice.xconfigure.x = now.x;
            notice.xconfigure.y = now.y;
            notice.xconfigure.width = now.width;
            notice.xconfigure.height = now.height;
            XSendEvent(d, window, False, StructureNotifyMask, &notice);
            XSync(d, False);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void YX11Probe::SetWmState(unsigned long window, long state)
{
    Atom wmState = XInternAtom(m->display, "WM_STATE", False);
    // Xlib takes 32-bit property items as longs, whatever the size of a long. The second item is
    // the icon window, 0 for none.
    long data[2] = {state, 0};
    XChangeProperty(m->display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data), 2);
    XSync(m->display, False);
}

// Asks the running window manager to change the state; the window's property is not touched here,
// so nothing happens when no manager listens.
void YX11Probe::RequestMaximized(unsigned long window, bool maximized)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m->display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    // 1 adds and 0 removes the two states named next, so one message covers both directions.
    event.xclient.data.l[0] = maximized ? 1 : 0;
    event.xclient.data.l[1] = long(XInternAtom(m->display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(m->display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    // Marks the request as coming from a pager or other direct user action rather than from the
    // application itself.
    event.xclient.data.l[3] = 2;
    // The message goes to the root with the substructure masks because that is where a window
    // manager listens; the window it concerns is named inside the event.
    XSendEvent(m->display, m->root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(m->display, False);
}

void YX11Probe::SendDelete(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m->display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m->display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window. That program decides whether to close; nothing is destroyed here.
    XSendEvent(m->display, window, False, NoEventMask, &event);
    XSync(m->display, False);
}

std::string YX11Probe::GetTitle(unsigned long window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 4-byte units, so at most 4096 bytes of the title are read. A
    // missing property also returns Success but leaves data null, hence the second test.
    if (XGetWindowProperty(m->display, window, XInternAtom(m->display, "_NET_WM_NAME", False), 0,
                           1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

unsigned long YX11Probe::CreateWindow(const YBackendRect& rect, const std::string& title)
{
    ::Window window = XCreateSimpleWindow(m->display, m->root, rect.x, rect.y,
                                          unsigned(rect.width), unsigned(rect.height), 0, 0, 0);
    // The title is set before the window is mapped, so a window manager finds it when it first
    // handles the window.
    XChangeProperty(m->display, window, XInternAtom(m->display, "_NET_WM_NAME", False),
                    XInternAtom(m->display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    XMapRaised(m->display, window);
    XSync(m->display, False);
    return window;
}

unsigned long YX11Probe::GetRoot()
{
    return m->root;
}

// Gives the frame when a window manager has reparented the window, the root for an unframed
// top-level window, and 0 for the root itself or on failure.
unsigned long YX11Probe::GetParent(unsigned long window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m->display, window, &root, &parent, &children, &count))
        return 0;
    // The list of children is not wanted, but Xlib allocates it for the caller to free.
    if (children)
        XFree(children);
    return parent;
}

bool YX11Probe::IsMappedAndShown(unsigned long window)
{
    XWindowAttributes attributes{};
    // IsViewable needs the window and all its ancestors to be mapped. It says nothing about other
    // windows covering it.
    return XGetWindowAttributes(m->display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

std::vector<long> YX11Probe::GetProperty32(unsigned long window, const std::string& name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(m->display, window, XInternAtom(m->display, name.c_str(), False), 0,
                           1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as an array of longs, 8 bytes each on most 64-bit systems,
        // so count is in longs here. A property of another format gives an empty result, like a
        // missing one.
        if (format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return values;
}

std::string YX11Probe::GetProperty8(unsigned long window, const std::string& name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(m->display, window, XInternAtom(m->display, name.c_str(), False), 0,
                           1 << 16, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Only for 8-bit items does count equal the number of bytes. The read above takes at most
        // 65536 units of 4 bytes, 256 KiB.
        if (format == 8)
            text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

bool YX11Probe::HasWindowManager()
{
    std::vector<long> check = GetProperty32(m->root, "_NET_SUPPORTING_WM_CHECK");
    if (check.empty())
        return false;
    // The window named on the root must carry the same property pointing to itself; the value on
    // the root alone does not prove that a manager stands behind it.
    std::vector<long> self = GetProperty32(::Window(check[0]), "_NET_SUPPORTING_WM_CHECK");
    return !self.empty() && self[0] == check[0];
}

// Replaces the monitors of the previous call; an empty list only removes them.
void YX11Probe::SetMonitors(const std::vector<YBackendRect>& monitors)
{
    // The old ones go first because the new ones reuse the same names, counted from 0.
    for (Atom name : m->monitors)
        XRRDeleteMonitor(m->display, m->root, name);
    m->monitors.clear();
    XRRScreenResources* resources = XRRGetScreenResources(m->display, m->root);
    for (size_t i = 0; i < monitors.size(); ++i) {
        // An output that belongs to a defined monitor no longer gets an automatic one from the
        // server, so the first monitor takes the first output. The others are defined without
        // outputs.
        const bool first = i == 0 && resources && resources->noutput > 0;
        XRRMonitorInfo* info = XRRAllocateMonitor(m->display, first ? 1 : 0);
        std::string name = "probe-monitor-" + std::to_string(i);
        info->name = XInternAtom(m->display, name.c_str(), False);
        info->primary = i == 0;
        info->x = monitors[i].x;
        info->y = monitors[i].y;
        info->width = monitors[i].width;
        info->height = monitors[i].height;
        // The size in millimetres follows from four pixels per millimetre: 1920 pixels become 480
        // mm, about 102 dpi.
        info->mwidth = monitors[i].width / 4;
        info->mheight = monitors[i].height / 4;
        if (first)
            info->outputs[0] = resources->outputs[0];
        XRRSetMonitor(m->display, m->root, info);
        m->monitors.push_back(info->name);
        XRRFreeMonitors(info);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XSync(m->display, False);
}

// strut goes to the property as it is; the window manager convention expects twelve values: left,
// right, top and bottom, then a start and an end for each side.
unsigned long YX11Probe::CreatePanel(const YBackendRect& rect, const std::vector<long>& strut)
{
    ::Window window = XCreateSimpleWindow(m->display, m->root, rect.x, rect.y,
                                          unsigned(rect.width), unsigned(rect.height), 0, 0, 0);
    Atom dock = XInternAtom(m->display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(m->display, window, XInternAtom(m->display, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    XChangeProperty(m->display, window, XInternAtom(m->display, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut.data()), int(strut.size()));
    // Mapped only after the type and strut are set, so a window manager sees a dock from the
    // start.
    XMapRaised(m->display, window);
    XSync(m->display, False);
    return window;
}

void YX11Probe::DestroyWindow(unsigned long window)
{
    XDestroyWindow(m->display, window);
    XSync(m->display, False);
}

namespace {

// A drag-and-drop message from the source to the target.
void SendXdnd(Display* d, ::Window source, ::Window target, const char* name, long l1, long l2,
              long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(d, name, False);
    event.xclient.format = 32;
    // Each message of the source carries its window first, which tells the target where to send
    // its replies. What l1 to l4 mean depends on the kind of message.
    event.xclient.data.l[0] = long(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &event);
    XSync(d, False);
}

// Runs the target and answers its requests for the data (of the type, as 8-bit items) until a
// reply of the kind arrives; false when none comes.
bool AwaitXdnd(Display* d, const char* name, Atom type, const std::string& data,
               const std::function<void()>& pump, XEvent& reply)
{
    const Atom wanted = XInternAtom(d, name, False);
    for (int round = 0; round < 300; ++round) {
        pump();
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            // The target may fetch the data before it replies, so requests must be answered inside
            // this wait; otherwise it could wait for the data while this waits for it.
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent notify{};
                notify.xselection.type = SelectionNotify;
                notify.xselection.requestor = request.requestor;
                notify.xselection.selection = request.selection;
                notify.xselection.target = request.target;
                notify.xselection.time = request.time;
                // None as the property means refusal. It stays so for each target other than type;
                // with type None, as OfferDrag passes, no real target matches.
                notify.xselection.property = None;
                if (request.target == type) {
                    XChangeProperty(d, request.requestor, request.property, type, 8,
                                    PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()),
                                    int(data.size()));
                    // Set only after the data is in the property, as the notification tells the
                    // requestor to read it.
                    notify.xselection.property = request.property;
                }
                XSendEvent(d, request.requestor, False, NoEventMask, &notify);
                XSync(d, False);
            } else if (event.type == ClientMessage && event.xclient.message_type == wanted) {
                reply = event;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// Plays a whole drag of one type: enter, position, then drop or leave. Returns whether the target
// reported success after the drop, while statusAccepted tells whether it accepted the position, so
// the two can differ.
bool YX11Probe::DragAndDrop(unsigned long target, int32_t x, int32_t y, const std::string& type,
                            const std::string& data, const std::function<void()>& pump,
                            bool* statusAccepted)
{
    Display* d = m->display;
    ::Window source = XCreateSimpleWindow(d, m->root, 0, 0, 1, 1, 0, 0, 0);
    const Atom typeAtom = XInternAtom(d, type.c_str(), False);
    // The source owns the selection before the target hears of the drag, so a request for the data
    // finds an owner at any time. The window is never mapped; it only serves as an address.
    XSetSelectionOwner(d, XInternAtom(d, "XdndSelection", False), source, CurrentTime);
    XEvent reply{};
    // The top byte is the protocol version, 5. The lowest bit stays 0, which says that the types,
    // at most three, are in the message itself.
    SendXdnd(d, source, target, "XdndEnter", 5L << 24, long(typeAtom), 0, 0);
    // The root position is packed into one item, x in the upper 16 bits: (100, 50) becomes
    // 6553650.
    SendXdnd(d, source, target, "XdndPosition", 0, long(x) << 16 | long(y), CurrentTime,
             long(XInternAtom(d, "XdndActionCopy", False)));
    bool accepted = false;
    // Bit 0 of the status says whether the target would take a drop here. No reply in time counts
    // as a refusal.
    const bool status =
        AwaitXdnd(d, "XdndStatus", typeAtom, data, pump, reply) && (reply.xclient.data.l[1] & 1);
    if (statusAccepted)
        *statusAccepted = status;
    if (status) {
        SendXdnd(d, source, target, "XdndDrop", 0, CurrentTime, 0, 0);
        accepted = AwaitXdnd(d, "XdndFinished", typeAtom, data, pump, reply) &&
                   (reply.xclient.data.l[1] & 1);
    } else {
        // Ends the drag for the target, which would otherwise still expect positions or a drop.
        SendXdnd(d, source, target, "XdndLeave", 0, 0, 0, 0);
    }
    // Also gives the selection up, since the server clears the owner when its window is destroyed;
    // so it must come after the wait for the data to be fetched.
    XDestroyWindow(d, source);
    XSync(d, False);
    return accepted;
}

// Offers the types through a property and returns whether the target accepts the position. It
// never drops, so no data is transferred.
bool YX11Probe::OfferDrag(unsigned long target, int32_t x, int32_t y,
                          const std::vector<std::string>& types, int format,
                          const std::function<void()>& pump)
{
    Display* d = m->display;
    ::Window source = XCreateSimpleWindow(d, m->root, 0, 0, 1, 1, 0, 0, 0);
    std::vector<Atom> atoms;
    for (const std::string& type : types)
        atoms.push_back(XInternAtom(d, type.c_str(), False));
    // Xlib takes 32-bit items as longs, the others packed: the atoms' bytes cut into items.
    const int items = format == 32 ? int(atoms.size())
                                   : int(atoms.size() * sizeof(Atom) * 8 / unsigned(format));
    // With three types and 8-byte longs, format 32 gives 3 items, 16 gives 12 and 8 gives 24. The
    // list must be in place before XdndEnter, as the target may read it on that message.
    XChangeProperty(d, source, XInternAtom(d, "XdndTypeList", False), XA_ATOM, format,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()), items);
    XEvent reply{};
    // The lowest bit set tells the target to read the types from XdndTypeList, so the three places
    // in the message stay 0.
    SendXdnd(d, source, target, "XdndEnter", 5L << 24 | 1, 0, 0, 0);
    SendXdnd(d, source, target, "XdndPosition", 0, long(x) << 16 | long(y), CurrentTime,
             long(XInternAtom(d, "XdndActionCopy", False)));
    const bool accepted =
        AwaitXdnd(d, "XdndStatus", None, {}, pump, reply) && (reply.xclient.data.l[1] & 1);
    // Sent after an acceptance too, because the drag ends here without a drop.
    SendXdnd(d, source, target, "XdndLeave", 0, 0, 0, 0);
    XDestroyWindow(d, source);
    XSync(d, False);
    return accepted;
}
