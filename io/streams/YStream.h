#pragma once
// YStream: the abstract byte stream every reader and writer of the system works through. Each
// operation has a default that either builds it from the others or throws "not implemented"
// naming it, so a stream class overrides only what it supports.
#include "core/YObject.h"
#include "core/YString.h"

#include <cstdint>

enum YSeekOrigin : int {
    Y_SEEK_BEGIN = 0,
    Y_SEEK_CURRENT = 1,
    Y_SEEK_END = 2,
};

// What ReadLine reports about the line it stored.
enum YReadLineResult : int {
    Y_LINE_ENDED = 0,      // a line feed or NUL was read, or the data ended after some characters
    Y_LINE_BUFFER_FULL = 1,// size - 1 characters stored; the next call continues the line
    Y_LINE_NO_DATA = 2,    // the data ended before any character was stored
};

class YStream : public YObject {
public:
    // The stream this one reads from or writes to.
    virtual YStream* GetSubstream();
    virtual void Write(const void* bytes, int count);
    // Writes count zero bytes through Write, in pieces of at most 1024.
    virtual void WriteZeros(int64_t count);
    // Delivers at most count bytes; fewer means no more data for now, 0 none.
    virtual int Read(void* buffer, int count);
    // Reads up to a line feed or NUL into buffer (size bytes, NUL-terminated, carriage returns
    // dropped); returns a YReadLineResult.
    virtual int ReadLine(char* buffer, int size);
    // The text's UTF-8 bytes, without a terminator.
    virtual void WriteString(const YString& text);
    // The text's UTF-8 bytes and one line feed.
    virtual void WriteLine(const YString& text);
    // The default moves forward only, by reading.
    virtual void Seek(int64_t offset, int origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool AtEnd();
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    // Copies everything from the current position to the end into target.
    void CopyTo(YStream& target);
    // One whole line of any length, each byte widened to one character; false only when the
    // stream had ended before anything was read.
    bool ReadTextLine(YString& line);
    // One whole line, or "Could not load a line from stream.".
    YString ReadRequiredLine();
    // The rest of the stream (or all of it) as text: NUL bytes become line feeds, control
    // characters other than tab and line feed vanish.
    YString ReadAllText(bool fromStart);
    // The rest of the stream (or all of it) as upper-case hexadecimal digits.
    YString ReadAllHex(bool fromStart);
};

// Throws "Could not read required data from stream." (code 256): for readers of fixed-size
// fields that got fewer bytes than they asked for.
[[noreturn]] void YThrowReadError();

// Writes a 16-bit little-endian byte count (at most 65535) and that many bytes of the text's
// UTF-8 form (a literal view: its own bytes).
void YWriteStringToStream(const YString& text, YStream& stream);
