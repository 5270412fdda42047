/*
 * Moves bytes and text between the program and the system clipboard through the provider that
 * YGetClipboardProvider returns. The writing functions end in one helper that hands over a single
 * format; the reading ones go through YReadClipboard, which copies the provider's bytes into a
 * shared block. Both turn a failing status into an exception, and an interrupted read gets a type
 * of its own so that the text fallback can tell it apart.
 */
#include "io/streams/YClipboard.h"

#include "core/YException.h"
#include "core/YSystemText.h"
#include "core/YTranslationTable.h"
#include "io/streams/YMemoryStream.h"
#include "platform/YClipboardProvider.h"

#include <climits>
#include <cstring>

namespace {

constexpr const char* kNoProvider = "No clipboard is available.";

// The prefix is translated, the reason is appended untranslated. Because this does not return, the
// switch cases that call it need no break.
[[noreturn]] void Fail(const char* prefix, const std::string& reason)
{
    throw YException(YTranslate(prefix) + YFromSystemText(reason), Y_ERROR_GENERAL);
}

// One format to the provider; replacing drops every other format on the clipboard.
void Write(uint32_t format, const uint8_t* bytes, size_t size, bool replace)
{
    std::shared_ptr<YClipboardProvider> provider = YGetClipboardProvider();
    if (!provider)
        Fail("Error opening system clipboard. ", kNoProvider);
    std::vector<YClipboardFormatData> formats(1);
    formats[0].format = format;
    formats[0].bytes.assign(bytes, bytes + size);
    std::string reason;
    switch (provider->Write(formats, replace, reason)) {
    case YClipboardStatus::Ok:
        return;
    case YClipboardStatus::Unavailable:
        Fail("Error opening system clipboard. ", reason);
    case YClipboardStatus::TooLarge:
        Fail("System memory error occured. ", reason);
    case YClipboardStatus::Refused:
    case YClipboardStatus::NoData:
    case YClipboardStatus::Interrupted:
        break;
    }
    Fail("Error accessing clipboard. ", reason);
}

} // namespace

void YWriteClipboard(uint32_t format, YSharedByteBuffer block)
{
    if (block.GetSize() <= 0)
        return;
    Write(format, block.GetData(), size_t(block.GetSize()), false);
}

void YReadClipboard(uint32_t format, YSharedByteBuffer& block)
{
    std::shared_ptr<YClipboardProvider> provider = YGetClipboardProvider();
    if (!provider)
        Fail("Error accessing clipboard. ", kNoProvider);
    std::vector<uint8_t> bytes;
    std::string reason;
    switch (provider->Read(format, bytes, reason)) {
    case YClipboardStatus::Ok:
        break;
    case YClipboardStatus::NoData:
        Fail("No data present in clipboard. ", reason);
    case YClipboardStatus::TooLarge:
        Fail("System memory error occured. ", reason);
    case YClipboardStatus::Unavailable:
    case YClipboardStatus::Refused:
        Fail("Error accessing clipboard. ", reason);
    // Thrown as the derived type because YGetClipboardText must not answer an interrupted read
    // with a second read.
    case YClipboardStatus::Interrupted:
        throw YClipboardInterrupted(YTranslate("Error accessing clipboard. ") + YFromSystemText(reason),
                                    Y_ERROR_GENERAL);
    }
    // Blocks are sized in 32 bits; a provider is expected to bound its data well below.
    if (bytes.size() > Y_CLIPBOARD_MAX_BYTES || bytes.size() > size_t(INT_MAX))
        Fail("System memory error occured. ", "The clipboard data is too large.");
    // Reached only after the checks have passed, so a failed read leaves the caller's block as it
    // was.
    block.MakeWritable();
    YByteBuffer& buffer = block.GetBuffer();
    buffer.Resize(int(bytes.size()));
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
}

void YSetClipboardText(const YString& text)
{
    // The terminating zero unit counts in the size, so an empty text still has bytes to write and
    // replaces the clipboard.
    YSharedByteBuffer units = text.ToUTF16Buffer(true);
    // Everything else goes: an older private format must not outlive the text it came with.
    Write(Y_CLIPBOARD_UNICODE_TEXT, units.GetData(), size_t(units.GetSize()), true);
}

void YSetClipboardData(uint32_t format, YMemoryStream& stream)
{
    // The block is written over its whole capacity, so spare room must go first: 10 bytes in a
    // capacity of 16 would otherwise put 16 on the clipboard.
    stream.Compact();
    YWriteClipboard(format, stream.GetSharedBuffer());
}

YString YGetClipboardText()
{
    YSharedByteBuffer block;
    try {
        YReadClipboard(Y_CLIPBOARD_UNICODE_TEXT, block);
        return YString::FromWideBuffer(block);
    } catch (const YClipboardInterrupted&) {
        // This handler has to precede the one for YException, its base class, which swallows the
        // failure and goes on to 8-bit text.
        throw;
    } catch (const YException&) {
    }
    YSharedByteBuffer bytes;
    YReadClipboard(Y_CLIPBOARD_TEXT, bytes);
    return YString::FromCharBuffer(bytes);
}

void YGetClipboardData(uint32_t format, YMemoryStream& stream)
{
    YSharedByteBuffer block;
    YReadClipboard(format, block);
    stream.ShareBuffer(block);
}

uint32_t YRegisterClipboardFormat(const YString& name)
{
    // The name ends at its first zero unit, as a zero-terminated name would.
    int end = name.Find(0);
    YString cut = end < 0 ? name : name.Substring(0, end);
    return YPlatformRegisterClipboardFormat(YToSystemText(cut));
}
