#pragma once
// YX11ClipboardPeer: another program on the clipboard of an X display, for tests and benchmarks.
// It reads the CLIPBOARD selection as a target of its choice (or only asks for it, naming any
// window as the requestor) and owns it with data of its own, answered from a thread of its own
// (by INCR above a size) or not at all.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class YX11ClipboardPeer {
public:
    // Connects to the display; throws std::runtime_error when it cannot.
    explicit YX11ClipboardPeer(const std::string& display);
    ~YX11ClipboardPeer();
    YX11ClipboardPeer(const YX11ClipboardPeer&) = delete;
    YX11ClipboardPeer& operator=(const YX11ClipboardPeer&) = delete;

    // Converts the selection to target (an atom name), taking INCR transfers; pump lets the
    // owning program run between the steps. False when the owner refuses or the time is up;
    // type gets the name of the data's type.
    bool Read(const std::string& target, std::vector<uint8_t>& data, std::string& type,
              const std::function<void()>& pump, int milliseconds = 5000);
    // The owner's TARGETS as atom names; empty when it gives none.
    std::vector<std::string> Targets(const std::function<void()>& pump);
    // Whether the last Read came by INCR.
    bool LastReadIncremental() const noexcept { return m_incremental; }

    // Asks the owner for target into property of requestor (the reader's window when 0) and
    // returns at once; the answer is left to TakeAnswers or TakeFrom, or to nobody.
    void Ask(const std::string& target, const std::string& property, unsigned long requestor = 0);
    // The owner's answers to Asks for the reader's window: those naming their property, and
    // refusals.
    struct Answers {
        int accepted = 0;
        int refused = 0;
    };
    // Waits until count answers came or the time is up, letting pump run between the steps.
    Answers TakeAnswers(int count, const std::function<void()>& pump, int milliseconds = 5000);
    // Takes what the owner put into property of requestor (the reader's window when 0, or
    // another client's), by INCR too, as the window's client would; false when it was not
    // complete in time.
    bool TakeFrom(unsigned long requestor, const std::string& property, std::vector<uint8_t>& data,
                  const std::function<void()>& pump, int milliseconds = 5000);

    // Owns the selection, offering each target (atom name) with its bytes; data above incrChunk
    // goes by INCR in pieces of that size, each pieceMilliseconds after the requestor asked for
    // it, and stops after stallAfter pieces when that is not negative. With answer false
    // requests are never answered.
    void Own(std::map<std::string, std::vector<uint8_t>> offers, bool answer = true,
             size_t incrChunk = 64 * 1024, int stallAfter = -1, int pieceMilliseconds = 0);
    // Stops answering and gives the selection up (when it still holds it).
    void Disown();
    // Whether the peer's owning window holds the selection now.
    bool Owns();
    // How many INCR pieces the owner has sent so far.
    int SentPieces();

private:
    struct Reader;
    struct Owner;
    std::string m_display;
    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<Owner> m_owner;
    bool m_incremental = false;
};
