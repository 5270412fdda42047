#pragma once
// YClipboardProvider: the system clipboard below the clipboard functions (io/streams/YClipboard.h).
// Formats are numbers: 13 UTF-16 text, 1 8-bit text, and from 0xC000 formats registered by name
// for the process. The active window backend installs its provider when the window system is
// attached; without one the clipboard cannot be used.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t Y_CLIPBOARD_TEXT = 1;
constexpr uint32_t Y_CLIPBOARD_UNICODE_TEXT = 13;
constexpr uint32_t Y_CLIPBOARD_FIRST_REGISTERED = 0xC000;
constexpr uint32_t Y_CLIPBOARD_LAST_REGISTERED = 0xFFFF;
// Data from another program above this size is refused before it is copied.
constexpr size_t Y_CLIPBOARD_MAX_BYTES = size_t(64) << 20;

enum class YClipboardStatus {
    Ok,
    Unavailable,  // the clipboard cannot be opened
    Refused,      // the data could not be placed
    NoData,       // nothing in that format
    TooLarge,     // more data than may be copied
    Interrupted,  // given up for the person: a close request or a click came meanwhile
};

struct YClipboardFormatData {
    uint32_t format = 0;
    std::vector<uint8_t> bytes;
};

class YClipboardProvider {
public:
    virtual ~YClipboardProvider() = default;

    // Puts the formats on the clipboard. With replace nothing else stays there; without it the
    // formats this program placed before stay beside them. error gets the reason of a failure.
    virtual YClipboardStatus Write(const std::vector<YClipboardFormatData>& formats, bool replace,
                                   std::string& error) = 0;
    // The bytes of one format.
    virtual YClipboardStatus Read(uint32_t format, std::vector<uint8_t>& bytes,
                                  std::string& error) = 0;
    // The formats the clipboard holds now (for another program's data: those it can be read as).
    virtual YClipboardStatus ListFormats(std::vector<uint32_t>& formats, std::string& error) = 0;
};

// The installed provider; null when there is none.
std::shared_ptr<YClipboardProvider> YGetClipboardProvider();
void YSetClipboardProvider(std::shared_ptr<YClipboardProvider> provider);
// Removes the provider when it is still the installed one.
void YRemoveClipboardProvider(const YClipboardProvider* provider);

// The number of a format name (UTF-8) for this process: the same number for the same name, a new
// one for a new name; 0 for the empty name or when every number is taken.
uint32_t YPlatformRegisterClipboardFormat(const std::string& name);
// The name a registered format was given; empty for any other number.
std::string YPlatformClipboardFormatName(uint32_t format);
