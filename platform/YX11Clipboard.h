#pragma once
// YX11Clipboard: the clipboard of the X11 backend, the CLIPBOARD selection owned through a hidden
// window of its own. Our formats are offered as TARGETS, UTF8_STRING, text/plain;charset=utf-8 and
// STRING (Latin-1 text only) for text and as an atom of the format's name for registered formats;
// large data goes by INCR, a few transfers at once sharing one copy of it. Requests are answered
// from the backend's event loop; a read from another owner pumps only the clipboard's own events,
// waits at most 1 s for each answer and 3 s in all, and, on the thread of the backend's loop,
// gives up at once when a close request or a click for one of the program's windows waits. Once
// the connection is lost no call reaches Xlib.
#include "platform/YClipboardProvider.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

class YX11Clipboard : public YClipboardProvider {
public:
    // Data above this size goes by INCR, in pieces of this size.
    static constexpr size_t kIncrChunk = 256 * 1024;
    // How long a read waits for the owner's answer, and for each piece of an INCR transfer.
    static constexpr int64_t kAnswerMilliseconds = 1000;
    // How long a read takes at most, however the owner sends: the program's windows wait for it.
    static constexpr int64_t kReadMilliseconds = 3000;
    // INCR answers running at once; requests beyond them are refused.
    static constexpr size_t kMaxTransfers = 16;

    // The INCR answers running now and the bytes their data holds (a shared copy counted once).
    struct Transfers {
        size_t count = 0;
        size_t bytes = 0;
    };

    // display, lock and ioFailed are the backend's; every Xlib call here runs under lock. wake
    // wakes the backend's wait (events a read has taken off the connection stay queued for it).
    YX11Clipboard(Display* display, std::mutex& lock, const std::atomic<bool>& ioFailed,
                  std::function<void()> wake);
    ~YX11Clipboard() override;
    YX11Clipboard(const YX11Clipboard&) = delete;
    YX11Clipboard& operator=(const YX11Clipboard&) = delete;

    // Gives the selection up and destroys the window; the clipboard cannot be used afterwards.
    // Called before the display closes, without the backend's lock.
    void Close();
    // The backend's loop, with its lock held: handles an event of the clipboard (true) or
    // leaves it.
    bool HandleEvent(const XEvent& event);
    // The hidden window that owns the selection.
    unsigned long GetWindow() const noexcept { return m_window; }
    Transfers GetTransfers();

    // ---- YClipboardProvider ----
    YClipboardStatus Write(const std::vector<YClipboardFormatData>& formats, bool replace,
                           std::string& error) override;
    YClipboardStatus Read(uint32_t format, std::vector<uint8_t>& bytes,
                          std::string& error) override;
    YClipboardStatus ListFormats(std::vector<uint32_t>& formats, std::string& error) override;

private:
    struct State;
    // A conversion of the selection (held by owner) to one target, given up at deadline
    // (YPlatformMilliseconds); NoData with an empty error: refused.
    YClipboardStatus Convert(unsigned long owner, unsigned long target, int64_t deadline,
                             std::vector<uint8_t>& raw, std::string& error);
    // With the lock held: whether a read of 8-bit text from owner may start; false (with the
    // error) right after a read of text from the same owner was given up.
    bool MayReadText(unsigned long owner, std::string& error);
    bool Usable(std::string& error);
    // HandleEvent without taking the calling thread for the loop's.
    bool Handle(const XEvent& event);
    // With the lock held: the server's time of our stamp property's change; false when the
    // connection is lost or the server does not answer in time.
    bool AwaitStamp(unsigned long& time);
    YClipboardStatus ForeignFormats(unsigned long owner, std::vector<uint32_t>& formats,
                                    std::string& error);

    Display* m_display;
    std::mutex& m_lock;
    const std::atomic<bool>& m_ioFailed;
    std::function<void()> m_wake;
    unsigned long m_window = 0;
    // Shared by every call, exclusive for Close; reads take turns.
    std::shared_mutex m_life;
    std::mutex m_reads;
    bool m_closed = false;
    std::unique_ptr<State> m;
};
