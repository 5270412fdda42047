/*
 * Plays the other programs around the CLIPBOARD selection, as a requestor on one connection and as
 * an owner on a second. Read and Targets ask and wait in one call; Ask only sends a request, whose
 * answer TakeAnswers counts and whose data TakeFrom collects. The waiting calls run the caller's
 * pump between polls, so the program that must answer can live on the same thread. Own starts a
 * thread that serves requests and INCR transfers until Disown joins it; that thread shares its
 * connection with Owns through a lock, while the requestor side has none and belongs to one
 * calling thread at a time.
 */
#include "platform/YX11ClipboardPeer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Milliseconds of the steady clock, so a change of the wall clock moves no deadline. The values
// mean something only when compared with each other.
int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Throws when the connection fails, so callers never hold a null display.
Display* Open(const std::string& display)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        throw std::runtime_error("cannot open display " + display);
    return connection;
}

} // namespace

struct YX11ClipboardPeer::Reader {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, incr = 0, property = 0;
};

// Own fills the fields before the thread starts. From then on the offers and settings stay
// unchanged, and the thread reads them freely; what changes later is sendings, which only the
// thread touches, and the two atomics.
struct YX11ClipboardPeer::Owner {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, incr = 0;
    std::map<Atom, std::vector<uint8_t>> offers;
    // When false, requests are taken off the queue and dropped, so the requestor gets no refusal
    // either and has to run into its own timeout.
    bool answer = true;
    // Data longer than this goes by INCR in pieces of this size; data of exactly this size still
    // goes whole.
    size_t chunk = 0;
    // Number of pieces, summed over all transfers of this owner, after which requests for more go
    // unanswered. 0 stalls right after the announcement; a negative value never stalls.
    int stallAfter = -1;
    int pieceMilliseconds = 0;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<int> pieces{0};
    std::mutex lock;  // the connection, between the thread and Owns/Disown

    struct Sending {
        Window requestor;
        Atom property;
        Atom type;
        // Points into offers, whose entries stay in place while the thread runs, so running
        // transfers share one copy of the data.
        const std::vector<uint8_t>* data;
        size_t offset;
        int64_t due;  // when the piece asked for goes; -1: none asked for
    };
    std::vector<Sending> sendings;

    void Serve()
    {
        // The poll ends after 10 ms even without input, which bounds how late a stop is noticed
        // and a delayed piece goes out. Its result is ignored because Xlib may already hold queued
        // events that the descriptor no longer shows.
        while (!stop.load()) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 10);
            std::lock_guard guard(lock);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest && answer)
                    Answer(event.xselectionrequest);
                else if (event.type == PropertyNotify &&
                         event.xproperty.state == PropertyDelete)
                    Asked(event.xproperty.window, event.xproperty.atom);
            }
            // Runs from the end because Send may erase the entry it is given; the entries still to
            // be visited keep their indices.
            for (size_t i = sendings.size(); i-- > 0;)
                if (sendings[i].due >= 0 && sendings[i].due <= Now())
                    Send(i);
        }
    }

    // Answers one conversion request: the data or the INCR announcement goes into the requestor's
    // property first, the SelectionNotify after it, so the property is there when the event
    // arrives. An unknown target leaves the reply's property at None, which is the refusal.
    void Answer(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        // A requestor may name no property; by convention the target's atom then serves as the
        // property.
        Atom property = request.property == None ? request.target : request.property;
        if (request.target == targets) {
            std::vector<Atom> atoms{targets};
            for (const auto& [atom, bytes] : offers)
                atoms.push_back(atom);
            // Xlib takes format 32 data as an array of longs, which is the size of Atom, so the
            // vector can be passed as it is.
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()),
                            int(atoms.size()));
            reply.xselection.property = property;
        } else if (auto found = offers.find(request.target); found != offers.end()) {
            const std::vector<uint8_t>& data = found->second;
            if (data.size() > chunk) {
                // Selected before the announcement is written, since the requestor's deletion of
                // it asks for the first piece; selected later, that event could be missed and the
                // transfer would never start.
                XSelectInput(display, request.requestor, PropertyChangeMask);
                long size = long(data.size());
                XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                sendings.push_back({request.requestor, property, request.target, &data, 0, -1});
            } else {
                XChangeProperty(display, request.requestor, property, request.target, 8,
                                PropModeReplace, data.data(), int(data.size()));
            }
            reply.xselection.property = property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    // The requestor took the last piece (or the announcement): the next one goes after the
    // owner's delay.
    void Asked(Window requestor, Atom property)
    {
        for (Sending& sending : sendings)
            if (sending.requestor == requestor && sending.property == property) {
                // When stalled, due stays at -1 and the transfer remains in the list without
                // moving on.
                if (stallAfter < 0 || pieces.load() < stallAfter)
                    sending.due = Now() + pieceMilliseconds;
                return;
            }
    }

    // Writes the next piece and waits for another deletion before the one after it. With a chunk
    // of 100, 250 bytes go as 100, 100, 50 and 0 bytes; the empty piece tells the requestor that
    // the data is complete, and it counts in pieces too, making 4.
    void Send(size_t index)
    {
        Sending& sending = sendings[index];
        sending.due = -1;
        size_t count = std::min(chunk, sending.data->size() - sending.offset);
        XChangeProperty(display, sending.requestor, sending.property, sending.type, 8,
                        PropModeReplace, sending.data->data() + sending.offset, int(count));
        sending.offset += count;
        ++pieces;
        // The reference into sendings is dead after this erase, so nothing below may use it.
        if (count == 0)
            sendings.erase(sendings.begin() + ptrdiff_t(index));
        XFlush(display);
    }
};

// Opens the requestor's connection with a window that is never mapped and only carries properties.
// Property changes are selected from its creation, because the pieces of an INCR transfer are
// announced by them alone.
YX11ClipboardPeer::YX11ClipboardPeer(const std::string& display)
    : m_display(display), m_reader(new Reader)
{
    m_reader->display = Open(display);
    Display* d = m_reader->display;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    m_reader->window = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, InputOnly,
                                     CopyFromParent, CWEventMask, &attributes);
    m_reader->clipboard = XInternAtom(d, "CLIPBOARD", False);
    m_reader->incr = XInternAtom(d, "INCR", False);
    m_reader->property = XInternAtom(d, "PEER_CLIPBOARD", False);
}

YX11ClipboardPeer::~YX11ClipboardPeer()
{
    Disown();
    XDestroyWindow(m_reader->display, m_reader->window);
    XCloseDisplay(m_reader->display);
}

// Returns true once the data is complete, false on a refusal or when time runs out; after a
// timeout data may hold the pieces that came so far. The time limit starts anew with each INCR
// piece, so a long transfer may take longer than milliseconds in all. pump must be callable, as an
// empty std::function throws.
bool YX11ClipboardPeer::Read(const std::string& target, std::vector<uint8_t>& data,
                             std::string& type, const std::function<void()>& pump,
                             int milliseconds)
{
    Reader& r = *m_reader;
    data.clear();
    type.clear();
    Atom wanted = XInternAtom(r.display, target.c_str(), False);
    // Clears what an earlier, abandoned read may have left, so it cannot be taken for this answer.
    XDeleteProperty(r.display, r.window, r.property);
    XConvertSelection(r.display, r.clipboard, wanted, r.property, r.window, CurrentTime);
    XFlush(r.display);
    int64_t until = Now() + milliseconds;
    bool incremental = false;
    m_incremental = false;
    // Takes the property's bytes (deleting it); false when it is empty.
    auto take = [&]() {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        // The length counts 32-bit units, so 0x7FFFFFF allows 536,870,908 bytes and a value up to
        // that size comes in one call. The server deletes the property only when nothing of it
        // remains unread.
        XGetWindowProperty(r.display, r.window, r.property, 0, 0x7FFFFFF, True, AnyPropertyType,
                           &actual, &format, &count, &after, &bytes);
        bool any = bytes && count > 0;
        if (any && format == 8)
            data.insert(data.end(), bytes, bytes + count);
        // The first type other than INCR is kept, so for a transfer in pieces the result is the
        // type of the data and not of the announcement.
        if (actual != None && actual != r.incr && type.empty()) {
            char* name = XGetAtomName(r.display, actual);
            type = name ? name : "";
            if (name)
                XFree(name);
        }
        if (bytes)
            XFree(bytes);
        return any;
    };
    while (Now() < until) {
        while (XPending(r.display) > 0) {
            XEvent event;
            XNextEvent(r.display, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == r.window &&
                !incremental) {
                if (event.xselection.property == None)
                    return false;
                Atom actual = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* bytes = nullptr;
                // Looks at the type without deleting, since the deletion of an INCR announcement
                // already asks for the first piece and must come after incremental is set.
                XGetWindowProperty(r.display, r.window, r.property, 0, 1, False, AnyPropertyType,
                                   &actual, &format, &count, &after, &bytes);
                if (bytes)
                    XFree(bytes);
                if (actual == r.incr) {
                    incremental = true;
                    m_incremental = true;
                    XDeleteProperty(r.display, r.window, r.property);
                    XFlush(r.display);
                    continue;
                }
                // The result is ignored: an empty property is a valid answer with no data.
                take();
                return true;
            }
            // Changes before the announcement is recognised are skipped, among them the one that
            // wrote the announcement. Deletions are skipped as well, being this reader's own.
            if (event.type == PropertyNotify && incremental &&
                event.xproperty.window == r.window && event.xproperty.atom == r.property &&
                event.xproperty.state == PropertyNewValue) {
                if (!take())
                    return true;
                XFlush(r.display);
                until = Now() + milliseconds;
            }
        }
        pump();
    }
    return false;
}

// Gives the names of the offered targets in the owner's order; a refusal and a timeout of 5 s both
// give an empty list.
std::vector<std::string> YX11ClipboardPeer::Targets(const std::function<void()>& pump)
{
    Reader& r = *m_reader;
    Atom targets = XInternAtom(r.display, "TARGETS", False);
    XDeleteProperty(r.display, r.window, r.property);
    XConvertSelection(r.display, r.clipboard, targets, r.property, r.window, CurrentTime);
    XFlush(r.display);
    std::vector<std::string> names;
    int64_t until = Now() + 5000;
    while (Now() < until) {
        while (XPending(r.display) > 0) {
            XEvent event;
            XNextEvent(r.display, &event);
            if (event.type != SelectionNotify || event.xselection.requestor != r.window)
                continue;
            if (event.xselection.property == None)
                return names;
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* bytes = nullptr;
            XGetWindowProperty(r.display, r.window, r.property, 0, 1024, True, XA_ATOM, &actual,
                               &format, &count, &after, &bytes);
            if (bytes && format == 32)
                for (unsigned long i = 0; i < count; ++i) {
                    // Format 32 items arrive as longs in memory, whatever their size on the wire,
                    // so they are indexed as Atom.
                    char* name = XGetAtomName(r.display, reinterpret_cast<Atom*>(bytes)[i]);
                    names.push_back(name ? name : "");
                    if (name)
                        XFree(name);
                }
            if (bytes)
                XFree(bytes);
            return names;
        }
        pump();
    }
    return names;
}

// Sends the request and returns. Different property names keep several requests to one window
// apart. With a requestor other than 0 the answer goes to the client that created that window, so
// TakeAnswers does not see it.
void YX11ClipboardPeer::Ask(const std::string& target, const std::string& property,
                            unsigned long requestor)
{
    Reader& r = *m_reader;
    XConvertSelection(r.display, r.clipboard, XInternAtom(r.display, target.c_str(), False),
                      XInternAtom(r.display, property.c_str(), False),
                      requestor ? Window(requestor) : r.window, CurrentTime);
    XFlush(r.display);
}

// Counts answers until count is reached or the one time limit for them all has passed. Other
// events met on the way are dropped, property changes included; TakeFrom therefore looks at the
// property before it waits for an event.
YX11ClipboardPeer::Answers YX11ClipboardPeer::TakeAnswers(int count,
                                                          const std::function<void()>& pump,
                                                          int milliseconds)
{
    Reader& r = *m_reader;
    Answers answers;
    int64_t until = Now() + milliseconds;
    while (answers.accepted + answers.refused < count && Now() < until) {
        while (XPending(r.display) > 0 && answers.accepted + answers.refused < count) {
            XEvent event;
            XNextEvent(r.display, &event);
            if (event.type != SelectionNotify || event.xselection.requestor != r.window)
                continue;
            if (event.xselection.property == None)
                ++answers.refused;
            else
                ++answers.accepted;
        }
        pump();
    }
    return answers;
}

// Collects the data of a request made by Ask, from this window or another client's. For 250 bytes
// in pieces of 100 it takes the announcement, then 100, 100, 50 and 0 bytes, and the empty piece
// completes it. The time limit starts anew at each new value of the property.
bool YX11ClipboardPeer::TakeFrom(unsigned long requestor, const std::string& property,
                                 std::vector<uint8_t>& data, const std::function<void()>& pump,
                                 int milliseconds)
{
    Reader& r = *m_reader;
    data.clear();
    const Window window = requestor ? Window(requestor) : r.window;
    const Atom atom = XInternAtom(r.display, property.c_str(), False);
    // Another client's window tells this connection of its property changes only when asked.
    const bool foreign = window != r.window;
    if (foreign)
        XSelectInput(r.display, window, PropertyChangeMask);
    // Makes sure the server has handled the event selection before the property is first read, so
    // a piece written after that read is reported.
    XSync(r.display, False);
    bool incremental = false;
    // Takes the property's value (deleting it, which asks an INCR owner for the next piece);
    // true once the data is complete.
    auto take = [&]() {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        XGetWindowProperty(r.display, window, atom, 0, 0x7FFFFFF, True, AnyPropertyType, &actual,
                           &format, &count, &after, &bytes);
        if (bytes && format == 8)
            data.insert(data.end(), bytes, bytes + count);
        if (bytes)
            XFree(bytes);
        XFlush(r.display);
        // No property is there yet, or the event was an old one whose value has already been
        // taken; keep waiting.
        if (actual == None)
            return false;
        if (actual == r.incr && !incremental) {
            incremental = true;
            return false;
        }
        return !incremental || count == 0;
    };
    bool complete = take();
    int64_t until = Now() + milliseconds;
    while (!complete && Now() < until) {
        while (!complete && XPending(r.display) > 0) {
            XEvent event;
            XNextEvent(r.display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == window &&
                event.xproperty.atom == atom && event.xproperty.state == PropertyNewValue) {
                complete = take();
                until = Now() + milliseconds;
            }
        }
        if (!complete)
            pump();
    }
    // Event masks are kept per client, so this ends only our own selection on that window.
    if (foreign)
        XSelectInput(r.display, window, NoEventMask);
    XSync(r.display, False);
    return complete;
}

// Takes the selection on a new connection and starts serving it; an earlier owner is shut down
// first. If the connection cannot be opened, the exception leaves no owner behind.
void YX11ClipboardPeer::Own(std::map<std::string, std::vector<uint8_t>> offers, bool answer,
                            size_t incrChunk, int stallAfter, int pieceMilliseconds)
{
    Disown();
    auto owner = std::make_unique<Owner>();
    owner->display = Open(m_display);
    Display* d = owner->display;
    owner->window = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, InputOnly,
                                  CopyFromParent, 0, nullptr);
    owner->clipboard = XInternAtom(d, "CLIPBOARD", False);
    owner->targets = XInternAtom(d, "TARGETS", False);
    owner->incr = XInternAtom(d, "INCR", False);
    for (auto& [name, bytes] : offers)
        owner->offers[XInternAtom(d, name.c_str(), False)] = std::move(bytes);
    owner->answer = answer;
    // With a chunk of 0 the first piece would be empty and would end the transfer before any data
    // was sent.
    owner->chunk = std::max<size_t>(incrChunk, 1);
    owner->stallAfter = stallAfter;
    owner->pieceMilliseconds = std::max(pieceMilliseconds, 0);
    XSetSelectionOwner(d, owner->clipboard, owner->window, CurrentTime);
    // Waits until the server has handled the ownership change, so another client's request made
    // after Own returns finds this owner.
    XSync(d, False);
    // The thread gets the object's address, which stays the same when the unique_ptr is moved into
    // m_owner.
    Owner* serving = owner.get();
    owner->thread = std::thread([serving] { serving->Serve(); });
    m_owner = std::move(owner);
}

void YX11ClipboardPeer::Disown()
{
    if (!m_owner)
        return;
    m_owner->stop = true;
    // The thread must have ended before the connection is used without the lock and closed, and
    // before the Owner is destroyed: destroying a joinable std::thread terminates the program.
    m_owner->thread.join();
    Display* d = m_owner->display;
    // Gives the selection up only while it is still ours, so a program that has taken it since
    // keeps it.
    if (XGetSelectionOwner(d, m_owner->clipboard) == m_owner->window)
        XSetSelectionOwner(d, m_owner->clipboard, None, CurrentTime);
    XDestroyWindow(d, m_owner->window);
    XCloseDisplay(d);
    m_owner.reset();
}

bool YX11ClipboardPeer::Owns()
{
    if (!m_owner)
        return false;
    // The serving thread uses the same connection, and this query waits for a reply on it.
    std::lock_guard guard(m_owner->lock);
    return XGetSelectionOwner(m_owner->display, m_owner->clipboard) == m_owner->window;
}

// Counts since the last Own, closing empty pieces included; data sent whole does not count.
// Without an owner it is 0, so read it before Disown.
int YX11ClipboardPeer::SentPieces()
{
    return m_owner ? m_owner->pieces.load() : 0;
}
