#pragma once
// The clipboard functions: bytes and texts to and from the system clipboard, and private formats
// registered by name. Formats: 13 UTF-16 text, 1 8-bit text (read only), registered ones.
// Failures are YExceptions (code 0) whose message is a fixed text followed by the reason.
#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YString.h"

#include <cstdint>

class YMemoryStream;

// Puts the block's bytes on the clipboard in format, beside what this program put there before;
// an empty block puts nothing.
void YWriteClipboard(uint32_t format, YSharedByteBuffer block);
// Replaces the block's contents by the clipboard's data in format; a block shared with another
// holder is copied first, so the other holder keeps its bytes.
void YReadClipboard(uint32_t format, YSharedByteBuffer& block);
// Replaces everything on the clipboard by the text (UTF-16 with its terminating zero unit).
void YSetClipboardText(const YString& text);
// Compacts the stream and puts its bytes on the clipboard in format.
void YSetClipboardData(uint32_t format, YMemoryStream& stream);
// A read given up because the person went on (a close request or a click came meanwhile): a
// paste then does nothing.
class YClipboardInterrupted : public YException {
public:
    using YException::YException;
};

// The clipboard's text: UTF-16, else 8-bit text when that read fails (but for an interrupted one).
YString YGetClipboardText();
// The stream shares a new block with the clipboard's data in format, at position 0.
void YGetClipboardData(uint32_t format, YMemoryStream& stream);
// The same number for the same name within the process (from 0xC000); 0 for the empty name.
uint32_t YRegisterClipboardFormat(const YString& name);
