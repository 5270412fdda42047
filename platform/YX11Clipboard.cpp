#include "platform/YX11Clipboard.h"

#include "platform/YPlatformClock.h"
#include "platform/YPlatformUtf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Units up to the first zero unit (or the end) of UTF-16 bytes in native order.
std::u16string UnitsOf(const std::vector<uint8_t>& bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    size_t end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    return units;
}

// Text bytes as the clipboard holds them: the units and a terminating zero unit.
std::vector<uint8_t> TextBytes(const std::u16string& units)
{
    std::vector<uint8_t> bytes((units.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), units.data(), units.size() * 2);
    return bytes;
}

bool IsLatin1(const std::u16string& units)
{
    return std::all_of(units.begin(), units.end(), [](char16_t c) { return c < 0x100; });
}

} // namespace

struct YX11Clipboard::State {
    Atom clipboard = 0, targets = 0, incr = 0, utf8String = 0, textPlainUtf8 = 0, property = 0,
         timestamp = 0, wmProtocols = 0, wmDeleteWindow = 0;
    bool owned = false;
    const std::atomic<bool>* ioFailed = nullptr;
    std::map<uint32_t, std::vector<uint8_t>> store;
    std::map<uint32_t, Atom> formatAtoms;
    // The data of each target as INCR answers of the store's content share it; emptied when the
    // content changes (answers already running keep theirs).
    std::map<Atom, std::weak_ptr<const std::vector<uint8_t>>> answers;
    // The event masks of this connection that requestors' windows had before our INCR answers
    // to them watched their properties.
    std::map<::Window, long> masks;

    // The read in progress: its target, where it stands and what came.
    enum class Phase { Idle, Waiting, Incr, Done };
    struct Reading {
        Phase phase = Phase::Idle;
        Atom target = 0;
        YClipboardStatus status = YClipboardStatus::Ok;
        std::string error;
        std::vector<uint8_t> data;
        int64_t lastProgress = 0;
    } reading;

    // The thread that last handed the backend's events over: the one that runs its loop.
    std::thread::id loopThread;
    // The last read given up: its owner, target, when and why. The program's text reads fall
    // back on 8-bit text when a read of text fails; that read is not waited for again.
    ::Window gaveUpOwner = 0;
    Atom gaveUpTarget = 0;
    int64_t gaveUpAt = 0;
    std::string gaveUpError;

    // Why a read holding the backend's loop ends for an event queued behind it; null when it
    // does not. A click counts from the read's first request (serial) on: one made before waited
    // for nothing. Called by Xlib's queue scan, so it makes no Xlib call.
    const char* Interruption(const XEvent& event, unsigned long since) const
    {
        // Every close request and click in this connection's queue is for one of our windows.
        if (event.type == ClientMessage && event.xclient.message_type == wmProtocols &&
            event.xclient.format == 32 && Atom(event.xclient.data.l[0]) == wmDeleteWindow)
            return "Reading the clipboard was given up: a window of the program was asked to close.";
        if (event.type == ButtonPress && event.xany.serial >= since)
            return "Reading the clipboard was given up: a window of the program was clicked.";
        return nullptr;
    }

    // Our answers going by INCR: each waits for the requestor to delete its property.
    struct Sending {
        ::Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::shared_ptr<const std::vector<uint8_t>> data;
        size_t offset = 0;
        int64_t lastProgress = 0;
    };
    std::vector<Sending> sendings;

    void Empty()
    {
        store.clear();
        answers.clear();
    }

    Atom FormatAtom(Display* display, uint32_t format)
    {
        auto found = formatAtoms.find(format);
        if (found != formatAtoms.end())
            return found->second;
        std::string name = YPlatformClipboardFormatName(format);
        Atom atom = name.empty() ? None : XInternAtom(display, name.c_str(), False);
        formatAtoms[format] = atom;
        return atom;
    }

    // The targets our store is offered as.
    std::vector<Atom> Targets(Display* display)
    {
        std::vector<Atom> atoms{targets};
        for (const auto& [format, bytes] : store) {
            if (format == Y_CLIPBOARD_UNICODE_TEXT) {
                atoms.push_back(utf8String);
                atoms.push_back(textPlainUtf8);
                if (IsLatin1(UnitsOf(bytes)))
                    atoms.push_back(XA_STRING);
            } else if (Atom atom = FormatAtom(display, format); atom != None) {
                atoms.push_back(atom);
            }
        }
        return atoms;
    }

    // The bytes our store gives for a target; false when it has none.
    bool DataFor(Display* display, Atom target, std::vector<uint8_t>& data)
    {
        auto text = store.find(Y_CLIPBOARD_UNICODE_TEXT);
        if (text != store.end() && (target == utf8String || target == textPlainUtf8)) {
            std::string utf8 = YPlatformUtf8(UnitsOf(text->second));
            data.assign(utf8.begin(), utf8.end());
            return true;
        }
        if (text != store.end() && target == XA_STRING) {
            std::u16string units = UnitsOf(text->second);
            if (!IsLatin1(units))
                return false;
            data.assign(units.begin(), units.end());
            return true;
        }
        for (const auto& [format, bytes] : store)
            if (format >= Y_CLIPBOARD_FIRST_REGISTERED && FormatAtom(display, format) == target) {
                data = bytes;
                return true;
            }
        return false;
    }

    // The store's data for a target, shared with the INCR answers running; null when it has none.
    std::shared_ptr<const std::vector<uint8_t>> SharedDataFor(Display* display, Atom target)
    {
        auto found = answers.find(target);
        if (found != answers.end())
            if (auto data = found->second.lock())
                return data;
        std::vector<uint8_t> data;
        if (!DataFor(display, target, data))
            return nullptr;
        auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(data));
        answers[target] = shared;
        return shared;
    }

    // Has the requestor's property deletions reported to us. A requestor may be one of our own
    // windows, so the mask it had is kept and only widened.
    bool Watch(Display* display, ::Window requestor)
    {
        if (masks.count(requestor))
            return true;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, requestor, &attributes))
            return false;
        masks[requestor] = attributes.your_event_mask;
        if (!(attributes.your_event_mask & PropertyChangeMask))
            XSelectInput(display, requestor, attributes.your_event_mask | PropertyChangeMask);
        return true;
    }

    // Gives the requestor back the mask it had once no answer to it runs.
    void Unwatch(Display* display, ::Window requestor)
    {
        if (std::any_of(sendings.begin(), sendings.end(),
                        [&](const Sending& s) { return s.requestor == requestor; }))
            return;
        auto found = masks.find(requestor);
        if (found == masks.end())
            return;
        if (!(found->second & PropertyChangeMask))
            XSelectInput(display, requestor, found->second);
        masks.erase(found);
    }

    // Starts an INCR answer; a repeat request for the same property of the same window replaces
    // the one running. False (refused) beyond kMaxTransfers or for a window that is gone.
    bool StartSending(Display* display, const XSelectionRequestEvent& request, Atom property,
                      std::shared_ptr<const std::vector<uint8_t>> data)
    {
        auto same = std::find_if(sendings.begin(), sendings.end(), [&](const Sending& s) {
            return s.requestor == request.requestor && s.property == property;
        });
        if (same == sendings.end()) {
            if (sendings.size() >= kMaxTransfers || !Watch(display, request.requestor))
                return false;
            sendings.emplace_back();
            same = sendings.end() - 1;
        }
        long size = long(data->size());
        *same = {request.requestor, property, request.target, std::move(data), 0,
                 YPlatformMilliseconds()};
        // The requestor's deletions of the property ask for the pieces.
        XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        return true;
    }

    void Answer(Display* display, const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        // Obsolete requestors name no property: the target serves as one.
        Atom property = request.property == None ? request.target : request.property;
        if (request.selection != clipboard || !owned) {
        } else if (request.target == targets) {
            std::vector<Atom> atoms = Targets(display);
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()),
                            int(atoms.size()));
            reply.xselection.property = property;
        } else if (auto data = SharedDataFor(display, request.target); !data) {
        } else if (data->size() <= kIncrChunk) {
            XChangeProperty(display, request.requestor, property, request.target, 8,
                            PropModeReplace, data->data(), int(data->size()));
            reply.xselection.property = property;
        } else if (StartSending(display, request, property, std::move(data))) {
            reply.xselection.property = property;
        }
        if (ioFailed->load())
            return;
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    }

    // The next piece of an INCR answer, after the requestor took the last one; a last empty
    // piece ends it.
    void SendNext(Display* display, size_t index)
    {
        Sending& sending = sendings[index];
        size_t count = std::min(kIncrChunk, sending.data->size() - sending.offset);
        XChangeProperty(display, sending.requestor, sending.property, sending.type, 8,
                        PropModeReplace, sending.data->data() + sending.offset, int(count));
        sending.offset += count;
        sending.lastProgress = YPlatformMilliseconds();
        if (count == 0)
            Finish(display, index);
    }

    void Finish(Display* display, size_t index)
    {
        ::Window requestor = sendings[index].requestor;
        sendings.erase(sendings.begin() + ptrdiff_t(index));
        Unwatch(display, requestor);
    }

    // Requestors that stopped taking pieces (gone, or no longer interested) are given up.
    void DropStalled(Display* display)
    {
        int64_t now = YPlatformMilliseconds();
        for (size_t i = sendings.size(); i-- > 0;)
            if (now - sendings[i].lastProgress > 10 * kAnswerMilliseconds)
                Finish(display, i);
    }

    void Fail(YClipboardStatus status, std::string error)
    {
        reading.status = status;
        reading.error = std::move(error);
        reading.data.clear();
        reading.phase = Phase::Done;
    }

    // Appends the property's bytes (deleting it); false when it would pass the bound.
    bool TakeProperty(Display* display, ::Window window, bool& empty)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        empty = true;
        if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success)
            return true;
        if (data)
            XFree(data);
        if (type == None)
            return true;
        if (reading.data.size() + after > Y_CLIPBOARD_MAX_BYTES) {
            XDeleteProperty(display, window, property);
            return false;
        }
        data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, long((after + 3) / 4), True,
                               AnyPropertyType, &type, &format, &count, &after, &data) != Success)
            return true;
        if (data && format == 8 && count > 0) {
            reading.data.insert(reading.data.end(), data, data + count);
            empty = false;
        } else if (data && format == 32 && count > 0 && reading.target == targets) {
            // Atoms, kept as 32-bit numbers.
            for (unsigned long i = 0; i < count; ++i) {
                uint32_t atom = uint32_t(reinterpret_cast<const unsigned long*>(data)[i]);
                const auto* bytes = reinterpret_cast<const uint8_t*>(&atom);
                reading.data.insert(reading.data.end(), bytes, bytes + 4);
            }
            empty = false;
        } else if (data && count > 0) {
            empty = false;  // items of another size: not bytes this clipboard can use
            reading.phase = Phase::Done;
            reading.status = YClipboardStatus::NoData;
            reading.error = "The program holding the clipboard sent data of another kind.";
        }
        if (data)
            XFree(data);
        return true;
    }

    void OnNotify(Display* display, ::Window window, const XSelectionEvent& notice)
    {
        if (reading.phase != Phase::Waiting || notice.selection != clipboard ||
            notice.target != reading.target)
            return;
        if (notice.property == None) {
            Fail(YClipboardStatus::NoData, {});
            return;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success || type == None) {
            if (data)
                XFree(data);
            Fail(YClipboardStatus::NoData, "The program holding the clipboard sent nothing.");
            return;
        }
        if (type == incr) {
            unsigned long announced = data && format == 32 && count >= 1
                                          ? *reinterpret_cast<unsigned long*>(data)
                                          : 0;
            XFree(data);
            XDeleteProperty(display, window, property);
            if (announced > Y_CLIPBOARD_MAX_BYTES) {
                Fail(YClipboardStatus::TooLarge, "The clipboard data is larger than 64 MiB.");
                return;
            }
            // Deleting the property asked for the first piece.
            reading.phase = Phase::Incr;
            reading.lastProgress = YPlatformMilliseconds();
            return;
        }
        if (data)
            XFree(data);
        bool empty = false;
        if (!TakeProperty(display, window, empty)) {
            Fail(YClipboardStatus::TooLarge, "The clipboard data is larger than 64 MiB.");
            return;
        }
        if (reading.phase == Phase::Waiting) {
            reading.status = YClipboardStatus::Ok;
            reading.phase = Phase::Done;
        }
    }

    void OnIncrPiece(Display* display, ::Window window)
    {
        bool empty = false;
        if (!TakeProperty(display, window, empty)) {
            Fail(YClipboardStatus::TooLarge, "The clipboard data is larger than 64 MiB.");
            return;
        }
        if (reading.phase != Phase::Incr)
            return;
        reading.lastProgress = YPlatformMilliseconds();
        if (empty) {
            reading.status = YClipboardStatus::Ok;
            reading.phase = Phase::Done;
        }
    }
};

YX11Clipboard::YX11Clipboard(Display* display, std::mutex& lock,
                             const std::atomic<bool>& ioFailed, std::function<void()> wake)
    : m_display(display), m_lock(lock), m_ioFailed(ioFailed), m_wake(std::move(wake)),
      m(new State)
{
    std::lock_guard guard(m_lock);
    m->ioFailed = &m_ioFailed;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0,
                             InputOnly, CopyFromParent, CWEventMask, &attributes);
    auto atom = [this](const char* name) { return XInternAtom(m_display, name, False); };
    m->clipboard = atom("CLIPBOARD");
    m->targets = atom("TARGETS");
    m->incr = atom("INCR");
    m->utf8String = atom("UTF8_STRING");
    m->textPlainUtf8 = atom("text/plain;charset=utf-8");
    m->property = atom("Y_CLIPBOARD");
    m->timestamp = atom("Y_CLIPBOARD_TIME");
    m->wmProtocols = atom("WM_PROTOCOLS");
    m->wmDeleteWindow = atom("WM_DELETE_WINDOW");
}

YX11Clipboard::~YX11Clipboard() = default;

void YX11Clipboard::Close()
{
    std::unique_lock life(m_life);
    if (m_closed)
        return;
    std::lock_guard guard(m_lock);
    m_closed = true;
    if (!m_ioFailed.load()) {
        for (size_t i = m->sendings.size(); i-- > 0;)
            m->Finish(m_display, i);
        XDestroyWindow(m_display, m_window);
    }
    m->sendings.clear();
    m->Empty();
    m->owned = false;
}

YX11Clipboard::Transfers YX11Clipboard::GetTransfers()
{
    std::lock_guard guard(m_lock);
    Transfers transfers;
    std::vector<const std::vector<uint8_t>*> counted;
    for (const State::Sending& sending : m->sendings) {
        ++transfers.count;
        if (std::find(counted.begin(), counted.end(), sending.data.get()) == counted.end()) {
            counted.push_back(sending.data.get());
            transfers.bytes += sending.data->size();
        }
    }
    return transfers;
}

bool YX11Clipboard::Usable(std::string& error)
{
    if (m_closed) {
        error = "The window system is closed.";
        return false;
    }
    if (m_ioFailed.load()) {
        error = "The connection to the X server was lost.";
        return false;
    }
    return true;
}

bool YX11Clipboard::HandleEvent(const XEvent& event)
{
    m->loopThread = std::this_thread::get_id();
    return Handle(event);
}

bool YX11Clipboard::Handle(const XEvent& event)
{
    if (m_closed)
        return false;
    // Xlib calls on a lost connection may block; our events are dropped.
    if (m_ioFailed.load())
        return event.xany.window == m_window;
    if (event.type == PropertyNotify && event.xproperty.window != m_window) {
        if (event.xproperty.state != PropertyDelete)
            return false;
        for (size_t i = 0; i < m->sendings.size(); ++i)
            if (m->sendings[i].requestor == event.xproperty.window &&
                m->sendings[i].property == event.xproperty.atom) {
                m->SendNext(m_display, i);
                return true;
            }
        return false;
    }
    if (event.xany.window != m_window)
        return false;
    m->DropStalled(m_display);
    switch (event.type) {
    case SelectionClear:
        if (event.xselectionclear.selection == m->clipboard) {
            m->owned = false;
            m->Empty();
        }
        break;
    case SelectionRequest:
        m->Answer(m_display, event.xselectionrequest);
        break;
    case SelectionNotify:
        m->OnNotify(m_display, m_window, event.xselection);
        break;
    case PropertyNotify:
        if (m->reading.phase == State::Phase::Incr && event.xproperty.atom == m->property &&
            event.xproperty.state == PropertyNewValue)
            m->OnIncrPiece(m_display, m_window);
        break;
    default:
        break;
    }
    return true;
}

bool YX11Clipboard::AwaitStamp(unsigned long& time)
{
    struct Match {
        ::Window window;
        Atom atom;
    } match{m_window, m->timestamp};
    auto stamp = [](Display*, XEvent* event, XPointer arg) -> Bool {
        auto* wanted = reinterpret_cast<Match*>(arg);
        return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
               event->xproperty.atom == wanted->atom;
    };
    // The lock stays held: no other thread takes the event off the connection meanwhile.
    const int64_t deadline = YPlatformMilliseconds() + kAnswerMilliseconds;
    for (;;) {
        XEvent event;
        if (m_ioFailed.load())
            return false;
        if (XCheckIfEvent(m_display, &event, stamp, reinterpret_cast<XPointer>(&match))) {
            time = event.xproperty.time;
            return true;
        }
        const int64_t remaining = deadline - YPlatformMilliseconds();
        if (remaining <= 0)
            return false;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, int(std::min<int64_t>(remaining, 10)));
    }
}

YClipboardStatus YX11Clipboard::Write(const std::vector<YClipboardFormatData>& formats,
                                      bool replace, std::string& error)
{
    std::shared_lock life(m_life);
    if (m_closed) {
        error = "The window system is closed.";
        return YClipboardStatus::Unavailable;
    }
    bool queued = false;
    YClipboardStatus status = YClipboardStatus::Ok;
    {
        std::lock_guard guard(m_lock);
        if (!Usable(error))
            return YClipboardStatus::Unavailable;
        m->DropStalled(m_display);
        bool owner = m->owned && XGetSelectionOwner(m_display, m->clipboard) == m_window;
        if (!Usable(error))
            return YClipboardStatus::Unavailable;
        // Taking the selection from another program leaves nothing of its formats.
        if (replace || !owner)
            m->store.clear();
        for (const YClipboardFormatData& data : formats)
            m->store[data.format] = data.bytes;
        m->answers.clear();
        if (!owner) {
            // The ownership is stamped with the server's time, which a property change gives.
            XChangeProperty(m_display, m_window, m->timestamp, XA_INTEGER, 32, PropModeAppend,
                            nullptr, 0);
            unsigned long time = 0;
            if (!AwaitStamp(time)) {
                m->owned = false;
                m->Empty();
                if (Usable(error))
                    error = "The X server did not answer.";
                status = YClipboardStatus::Unavailable;
            } else {
                XSetSelectionOwner(m_display, m->clipboard, m_window, time);
                m->owned = XGetSelectionOwner(m_display, m->clipboard) == m_window;
                if (!m->owned) {
                    m->Empty();
                    error = "Another program kept the clipboard.";
                    status = YClipboardStatus::Refused;
                }
            }
        }
        if (!m_ioFailed.load())
            XFlush(m_display);
        queued = XQLength(m_display) > 0;
        if (m_ioFailed.load()) {
            m->owned = false;
            m->Empty();
            error = "The connection to the X server was lost.";
            status = YClipboardStatus::Unavailable;
        }
    }
    if (queued && m_wake)
        m_wake();
    return status;
}

YClipboardStatus YX11Clipboard::ListFormats(std::vector<uint32_t>& formats, std::string& error)
{
    std::shared_lock life(m_life);
    if (m_closed) {
        error = "The window system is closed.";
        return YClipboardStatus::Unavailable;
    }
    std::unique_lock guard(m_lock);
    if (!Usable(error))
        return YClipboardStatus::Unavailable;
    formats.clear();
    ::Window owner = XGetSelectionOwner(m_display, m->clipboard);
    // A lost connection answers as if no program held the clipboard.
    if (!Usable(error))
        return YClipboardStatus::Unavailable;
    if (owner == m_window && m->owned) {
        for (const auto& [format, bytes] : m->store)
            formats.push_back(format);
        return YClipboardStatus::Ok;
    }
    if (owner == None)
        return YClipboardStatus::Ok;
    guard.unlock();
    return ForeignFormats(owner, formats, error);
}

bool YX11Clipboard::MayReadText(unsigned long owner, std::string& error)
{
    const bool text = m->gaveUpTarget == m->utf8String || m->gaveUpTarget == XA_STRING;
    if (!text || owner != m->gaveUpOwner ||
        YPlatformMilliseconds() - m->gaveUpAt >= kAnswerMilliseconds)
        return true;
    error = m->gaveUpError;
    return false;
}

YClipboardStatus YX11Clipboard::ForeignFormats(unsigned long owner,
                                               std::vector<uint32_t>& formats, std::string& error)
{
    std::lock_guard reads(m_reads);
    std::vector<uint8_t> raw;
    YClipboardStatus status =
        Convert(owner, m->targets, YPlatformMilliseconds() + kReadMilliseconds, raw, error);
    if (status != YClipboardStatus::Ok)
        return status == YClipboardStatus::NoData && error.empty() ? YClipboardStatus::Ok : status;
    // Another program's formats are those its targets can be read as.
    std::lock_guard guard(m_lock);
    if (!Usable(error))
        return YClipboardStatus::Unavailable;
    auto add = [&](uint32_t format) {
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    };
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
        uint32_t atom;
        std::memcpy(&atom, raw.data() + i, 4);
        if (atom == m->utf8String || atom == XA_STRING)
            add(Y_CLIPBOARD_UNICODE_TEXT);
        if (atom == XA_STRING)
            add(Y_CLIPBOARD_TEXT);
        for (uint32_t format = Y_CLIPBOARD_FIRST_REGISTERED;
             !YPlatformClipboardFormatName(format).empty(); ++format)
            if (m->FormatAtom(m_display, format) == atom)
                add(format);
    }
    if (!Usable(error))
        return YClipboardStatus::Unavailable;
    return YClipboardStatus::Ok;
}

YClipboardStatus YX11Clipboard::Read(uint32_t format, std::vector<uint8_t>& bytes,
                                     std::string& error)
{
    std::shared_lock life(m_life);
    if (m_closed) {
        error = "The window system is closed.";
        return YClipboardStatus::Unavailable;
    }
    std::lock_guard reads(m_reads);
    std::vector<Atom> targets;
    ::Window owner = None;
    {
        std::lock_guard guard(m_lock);
        if (!Usable(error))
            return YClipboardStatus::Unavailable;
        owner = XGetSelectionOwner(m_display, m->clipboard);
        // A lost connection answers as if no program held the clipboard.
        if (!Usable(error))
            return YClipboardStatus::Unavailable;
        if (owner == m_window && m->owned) {
            auto found = m->store.find(format);
            if (found == m->store.end()) {
                error = "The clipboard holds no data in that format.";
                return YClipboardStatus::NoData;
            }
            bytes = found->second;
            return YClipboardStatus::Ok;
        }
        if (owner == None) {
            error = "No program holds the clipboard.";
            return YClipboardStatus::NoData;
        }
        if (format == Y_CLIPBOARD_UNICODE_TEXT)
            targets = {m->utf8String, XA_STRING};
        else if (format == Y_CLIPBOARD_TEXT)
            targets = {XA_STRING};
        else if (Atom atom = m->FormatAtom(m_display, format); atom != None)
            targets = {atom};
        if (!Usable(error))
            return YClipboardStatus::Unavailable;
        if (format == Y_CLIPBOARD_TEXT && !MayReadText(owner, error))
            return YClipboardStatus::NoData;
    }
    // One bound for every target asked for.
    const int64_t deadline = YPlatformMilliseconds() + kReadMilliseconds;
    for (Atom target : targets) {
        std::vector<uint8_t> raw;
        YClipboardStatus status = Convert(owner, target, deadline, raw, error);
        if (status == YClipboardStatus::NoData && error.empty())
            continue;  // refused: the next target may do
        if (status != YClipboardStatus::Ok)
            return status;
        if (format == Y_CLIPBOARD_UNICODE_TEXT) {
            std::u16string units = target == XA_STRING ? std::u16string(raw.begin(), raw.end())
                                                       : YPlatformUtf16(reinterpret_cast<const char*>(raw.data()), raw.size());
            if ((units.size() + 1) * 2 > Y_CLIPBOARD_MAX_BYTES) {
                error = "The clipboard data is larger than 64 MiB.";
                return YClipboardStatus::TooLarge;
            }
            bytes = TextBytes(units);
        } else if (format == Y_CLIPBOARD_TEXT) {
            bytes = std::move(raw);
            bytes.push_back(0);
        } else {
            bytes = std::move(raw);
        }
        return YClipboardStatus::Ok;
    }
    error = "The program holding the clipboard offers no data in that format.";
    return YClipboardStatus::NoData;
}

YClipboardStatus YX11Clipboard::Convert(unsigned long owner, unsigned long target,
                                        int64_t deadline, std::vector<uint8_t>& raw,
                                        std::string& error)
{
    using Phase = State::Phase;
    unsigned long since = 0;
    {
        std::lock_guard guard(m_lock);
        if (!Usable(error))
            return YClipboardStatus::Unavailable;
        since = NextRequest(m_display);
        m->reading = State::Reading();
        m->reading.phase = Phase::Waiting;
        m->reading.target = target;
        m->reading.lastProgress = YPlatformMilliseconds();
        XDeleteProperty(m_display, m_window, m->property);
        XConvertSelection(m_display, m->clipboard, target, m->property, m_window, CurrentTime);
        XFlush(m_display);
    }
    // Only the clipboard's events are taken here; the rest stay queued for the backend's loop,
    // which may also take ours (then it finishes the reading as well). When no other thread runs
    // that loop, this read holds it: a close request or a click queued for one of our windows
    // ends the read, and stays queued for the loop.
    struct Filter {
        ::Window window;
        const State* state;
        bool holdsLoop;
        unsigned long since;
        const char* interruption;
    };
    auto ours = [](Display*, XEvent* event, XPointer arg) -> Bool {
        auto* filter = reinterpret_cast<Filter*>(arg);
        if (event->xany.window == filter->window)
            return True;
        if (filter->holdsLoop && !filter->interruption)
            filter->interruption = filter->state->Interruption(*event, filter->since);
        // Only the deletions that ask for our pieces: a requestor may be a window of the
        // backend's, whose other events are its own.
        if (event->type != PropertyNotify || event->xproperty.state != PropertyDelete)
            return False;
        for (const State::Sending& sending : filter->state->sendings)
            if (sending.requestor == event->xproperty.window &&
                sending.property == event->xproperty.atom)
                return True;
        return False;
    };
    bool queued = false;
    YClipboardStatus status = YClipboardStatus::Ok;
    for (;;) {
        int64_t remaining;
        {
            std::lock_guard guard(m_lock);
            const std::thread::id loop = m->loopThread;
            Filter filter{m_window, m.get(),
                          loop == std::thread::id() || loop == std::this_thread::get_id(), since,
                          nullptr};
            XEvent event;
            while (m->reading.phase != Phase::Done && !m_ioFailed.load() &&
                   XCheckIfEvent(m_display, &event, ours, reinterpret_cast<XPointer>(&filter)))
                Handle(event);
            queued = XQLength(m_display) > 0;
            // Checked before the reading's end: a lost connection ends a transfer as if its
            // last piece had come.
            if (m_ioFailed.load()) {
                m->reading = State::Reading();
                error = "The connection to the X server was lost.";
                status = YClipboardStatus::Unavailable;
                break;
            }
            if (m->reading.phase == Phase::Done) {
                status = m->reading.status;
                error = std::move(m->reading.error);
                raw = std::move(m->reading.data);
                m->reading = State::Reading();
                break;
            }
            // An answer, and each piece, within a second; the whole read within its deadline.
            const int64_t now = YPlatformMilliseconds();
            remaining = std::min(m->reading.lastProgress + kAnswerMilliseconds, deadline) - now;
            if (remaining <= 0 || filter.interruption) {
                if (filter.interruption)
                    error = filter.interruption;
                else if (m->reading.phase == Phase::Incr)
                    error = "The program holding the clipboard stopped sending its data.";
                else
                    error = "The program holding the clipboard did not answer.";
                m->reading = State::Reading();
                m->gaveUpOwner = owner;
                m->gaveUpTarget = target;
                m->gaveUpAt = now;
                m->gaveUpError = error;
                XDeleteProperty(m_display, m_window, m->property);
                XFlush(m_display);
                status = filter.interruption ? YClipboardStatus::Interrupted
                                             : YClipboardStatus::NoData;
                break;
            }
        }
        if (queued && m_wake)
            m_wake();
        // Short waits: another thread may read our answer off the connection, and then only
        // the reading's state shows it.
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, int(std::min<int64_t>(remaining, 10)));
    }
    if (queued && m_wake)
        m_wake();
    return status;
}
