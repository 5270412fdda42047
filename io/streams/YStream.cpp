/*
 * Supplies the defaults of a byte stream: the basic operations throw, while the line, text, hex,
 * seek and copy helpers are built on Read, Write, GetPosition and GetSize. A stream class that
 * overrides Read thus gets line and text reading, and one that overrides Write gets zero filling
 * and string output. The helpers keep no state of their own, so a call continues wherever the last
 * one left the stream.
 */
#include "io/streams/YStream.h"

#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"

#include <algorithm>

YStream* YStream::GetSubstream() { throw YNotImplemented("return substream"); }
void YStream::Write(const void*, int) { throw YNotImplemented("write to stream"); }
int YStream::Read(void*, int) { throw YNotImplemented("read from stream"); }
int64_t YStream::GetPosition() { throw YNotImplemented("get stream position"); }
void YStream::Flush() { throw YNotImplemented("flush stream"); }
bool YStream::AtEnd() { throw YNotImplemented("end of stream test"); }
void YStream::Truncate() { throw YNotImplemented("truncate stream"); }
int64_t YStream::GetSize() { throw YNotImplemented("stream size detection"); }
bool YStream::IsOpen() { return true; }

void YStream::WriteZeros(int64_t count)
{
    static const char kZeros[1024] = {};
    while (count > 0) {
        int piece = int(std::min<int64_t>(count, sizeof kZeros));
        Write(kZeros, piece);
        count -= piece;
    }
}

// The loop leaves room for the terminator, so size must be at least 1. With size 4 and the data
// "abc\n", the first call stores abc and returns Y_LINE_BUFFER_FULL; the next reads the line feed
// and returns Y_LINE_ENDED with an empty buffer.
int YStream::ReadLine(char* buffer, int size)
{
    int result = Y_LINE_NO_DATA;
    int stored = 0;
    while (size > 1) {
        char byte;
        if (Read(&byte, 1) < 1) {
            buffer[stored] = 0;
            return result;
        }
        if (byte == 0 || byte == '\n') {
            buffer[stored] = 0;
            return Y_LINE_ENDED;
        }
        // Leaves result alone, so data holding nothing but carriage returns still reports
        // Y_LINE_NO_DATA.
        if (byte == '\r')
            continue;
        buffer[stored++] = byte;
        --size;
        result = Y_LINE_ENDED;
    }
    buffer[stored] = 0;
    return Y_LINE_BUFFER_FULL;
}

void YStream::WriteString(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Bytes(false);
    if (bytes.GetSize() > 0)
        Write(bytes.GetData(), bytes.GetSize());
}

void YStream::WriteLine(const YString& text)
{
    WriteString(text);
    Write("\n", 1);
}

void YStream::Seek(int64_t offset, int origin)
{
    int64_t distance;
    switch (origin) {
    case Y_SEEK_BEGIN: distance = offset - GetPosition(); break;
    case Y_SEEK_CURRENT: distance = offset; break;
    // With size 100, position 30 and offset -20 the distance is 50, a forward move that reading
    // can make.
    case Y_SEEK_END: distance = offset + GetSize() - GetPosition(); break;
    default: throw YException("Invalid seek origin.", Y_ERROR_SEEK_ORIGIN);
    }
    if (distance < 0)
        throw YNotImplemented("backward seek in a stream");
    char discard[1024];
    while (distance > 0) {
        int piece = int(std::min<int64_t>(distance, sizeof discard));
        if (Read(discard, piece) < piece)
            return;  // the stream ended
        distance -= piece;
    }
}

void YStream::CopyTo(YStream& target)
{
    char buffer[4096];
    int count;
    // A piece shorter than the buffer ends the copy without another Read, since Read delivers less
    // than asked when there is no more data for now.
    do {
        count = Read(buffer, sizeof buffer);
        if (count > 0)
            target.Write(buffer, count);
    } while (count == int(sizeof buffer));
}

bool YStream::ReadTextLine(YString& line)
{
    line.Clear();
    char piece[256];
    int result;
    do {
        result = ReadLine(piece, sizeof piece);
        line.Append(YString::FromBytes(piece));
    } while (result == Y_LINE_BUFFER_FULL);
    // An empty line that ended with a line feed is still a line, and a long one whose last piece
    // found no data has text in line; both return true.
    return !(line.IsEmpty() && result == Y_LINE_NO_DATA);
}

YString YStream::ReadRequiredLine()
{
    YString line;
    if (!ReadTextLine(line))
        throw YException(YTranslate("Could not load a line from stream."), Y_ERROR_STREAM);
    return line;
}

YString YStream::ReadAllText(bool fromStart)
{
    if (fromStart)
        Seek(0, Y_SEEK_BEGIN);
    YString text;
    char piece[256];
    int count;
    while ((count = Read(piece, sizeof piece)) > 0) {
        std::replace(piece, piece + count, '\0', '\n');
        text.Append(YString::FromBytes(piece, count));
    }
    text.RemoveControls();
    return text;
}

YString YStream::ReadAllHex(bool fromStart)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (fromStart)
        Seek(0, Y_SEEK_BEGIN);
    YString text;
    unsigned char piece[128];
    // Two digits a byte: 0x3F becomes "3F", and 128 bytes fill all 256 places.
    char digits[2 * sizeof piece];
    int count;
    while ((count = Read(piece, sizeof piece)) > 0) {
        for (int i = 0; i < count; ++i) {
            digits[2 * i] = kDigits[piece[i] >> 4];
            digits[2 * i + 1] = kDigits[piece[i] & 15];
        }
        text.Append(YString::FromBytes(digits, 2 * count));
    }
    return text;
}

void YThrowReadError()
{
    throw YException(YTranslate("Could not read required data from stream."), Y_ERROR_STREAM);
}

void YWriteStringToStream(const YString& text, YStream& stream)
{
    YSharedByteBuffer bytes = text.IsLiteral() ? text.ToCharBuffer(false) : text.ToUTF8Buffer(false);
    // The cap keeps the count within its two bytes. A count of 300 (0x012C) is sent as 0x2C, 0x01;
    // empty text sends two zero bytes and no data.
    int count = std::min(bytes.GetSize(), 65535);
    const unsigned char length[2] = {uint8_t(count & 0xFF), uint8_t(count >> 8)};
    stream.Write(length, 2);
    if (count > 0)
        stream.Write(bytes.GetData(), count);
}
