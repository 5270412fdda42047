// Loading and saving whole XML documents (plain, zlib-compressed, files) and binary values kept
// in an element's text as hexadecimal digits.
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/streams/YBufferedReader.h"
#include "io/streams/YClipboard.h"
#include "io/streams/YHexaStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YTokenizer.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLParser.h"
#include "io/streams/YZLibStream.h"
#include "io/text/YEncoding.h"

#include <algorithm>

namespace {

constexpr int kQuality = 100;
constexpr int8_t kRead = 0, kWrite = 1;

// The digits a hexadecimal stream wrote into memory.
YString TextOf(YMemoryStream& memory)
{
    // Hexadecimal digits take one byte each, so the stream's size in bytes is also the length of
    // the text.
    YSharedByteBuffer bytes = memory.GetSharedBuffer();
    return YString::FromBytes(reinterpret_cast<const char*>(bytes.GetData()),
                              int(memory.GetSize()));
}

} // namespace

void YXMLItem::DeleteContents()
{
    // The cached hits go first, since they may refer to the attributes and children deleted next.
    ForgetCachedHits();
    m_attributes.DeleteAll();
    m_children.DeleteAll();
    text.Clear();
}

bool YXMLItem::Load(YStream& stream)
{
    // The old contents are gone from here on, even if the load then returns false or throws.
    DeleteContents();
    YBufferedReader reader(&stream, "utf-8", 1024);
    YTokenizer tokenizer(&reader);
    // A byte-order mark names the encoding (documents saved in UTF-16 start with one) and
    // outranks the declaration's; without one the bytes are read on as UTF-8.
    YBufferedReader::Buffer& buffer = reader.GetBuffer();
    // A stream may deliver fewer bytes than asked for, so this repeats until three are there, the
    // length of the UTF-8 mark, or nothing more comes. They go straight into the reader's own
    // buffer, so without a mark they are still parsed as the start of the document.
    while (buffer.end < 3) {
        int got = stream.Read(buffer.bytes.GetData() + buffer.end, 3 - buffer.end);
        if (got < 1)
            break;
        buffer.end += got;
    }
    int markLength = 0;
    if (YEncoding::Codec* codec =
            YEncoding::FindCodecOfMark(buffer.bytes.GetData(), buffer.end, markLength)) {
        // This has to happen before the parser asks for the first line, because the codec is what
        // splits the bytes into lines. Moving pos behind the mark keeps it out of the text.
        reader.SetCodec(codec);
        buffer.pos = markLength;
        tokenizer.KeepEncoding();
    }
    YLibraryInternals::YXMLParser parser(this);
    if (!parser.Parse(tokenizer))
        return false;
    if (!parser.HasElements())
        throw YException(YTranslate("The XML does not contain any elements."));
    // A document cut short would otherwise read as a complete one with its tail missing.
    if (!parser.IsComplete())
        YThrowInvalidFileContents("Unexpected end of data: an element is not closed.");
    return true;
}

void YXMLItem::LoadFromFile(const YString& path)
{
    YStdFileStream file(path, Y_FILE_READ);
    Load(file);
    file.Close();
}

void YXMLItem::LoadCompressed(YStream& stream)
{
    // The first attempt consumes bytes, so the stream must be able to seek back here for the
    // second.
    int64_t position = stream.GetPosition();
    try {
        YZLibStream zlib(&stream, kRead, kQuality);
        // A false result is turned into an exception so that it takes the same way to the plain
        // attempt as bad zlib data does. That attempt starts clean, as Load empties the item
        // again, and an exception from it reaches the caller.
        if (!Load(zlib))
            throw YException(YString(), YString(), Y_ERROR_GENERAL);
        zlib.Close();
        return;
    } catch (const YException&) {
        // Not zlib data, or nothing that parses: the bytes may be plain XML.
    }
    stream.Seek(position, Y_SEEK_BEGIN);
    Load(stream);
}

void YXMLItem::LoadCompressedFile(const YString& path)
{
    YStdFileStream file(path, Y_FILE_READ);
    LoadCompressed(file);
    file.Close();
}

void YXMLItem::SaveToFile(const YString& path, bool compact, const YString& encoding)
{
    YStdFileStream file(path, Y_FILE_WRITE | Y_FILE_CREATE);
    WriteDocument(file, compact, encoding);
    file.Close();
}

void YXMLItem::SaveCompressed(YStream& stream, const YString& encoding)
{
    YZLibStream zlib(&stream, kWrite, kQuality);
    WriteDocument(zlib, true, encoding);
    zlib.Terminate();
    zlib.Close();
}

void YXMLItem::SaveCompressedFile(const YString& path, const YString& encoding)
{
    YStdFileStream file(path, Y_FILE_WRITE | Y_FILE_CREATE);
    SaveCompressed(file, encoding);
    file.Close();
}

void YXMLItem::LoadFromClipboard(uint32_t format)
{
    YMemoryStream memory;
    YGetClipboardData(format, memory);
    Load(memory);
}

void YXMLItem::CopyToClipboard(uint32_t format)
{
    YMemoryStream memory;
    WriteDocument(memory, false, "utf-8");
    YSetClipboardData(format, memory);
}

// ---------------------------------------------------------------- binary values

void YXMLItem::WriteBinary(YStream& source, bool compressed)
{
    if (!compressed) {
        text = source.ReadAllHex(true);
        return;
    }
    YMemoryStream memory;
    // Bytes pass from source through zlib, which compresses them, to hex, which writes them as
    // digits into memory. Each stream is declared after the one it writes to, and so is destroyed
    // before it.
    YHexaStream hex(&memory);
    YZLibStream zlib(&hex, kWrite, kQuality);
    source.Seek(0, Y_SEEK_BEGIN);
    source.CopyTo(zlib);
    // The compressed data must be finished before TextOf takes the digits, or the text could lack
    // its tail.
    zlib.Terminate();
    zlib.Close();
    text = TextOf(memory);
}

void YXMLItem::SetBinaryData(const void* data, int size, bool compressed)
{
    // The same chain as in WriteBinary, fed from a block of memory; uncompressed data enters it at
    // hex, so the two bytes 0x0A and 0xFF become four digits.
    YMemoryStream memory;
    YHexaStream hex(&memory);
    if (compressed) {
        YZLibStream zlib(&hex, kWrite, kQuality);
        zlib.Write(data, size);
        zlib.Terminate();
        zlib.Close();
    } else {
        hex.Write(data, size);
    }
    text = TextOf(memory);
}

void YXMLItem::ReadBinary(YStream& target, bool compressed) const
{
    // Remembered so that target ends up where it stood, ready for the caller to read what was
    // written. The compressed flag must match the one used for writing, as the text itself does
    // not record it.
    int64_t position = target.GetPosition();
    if (compressed) {
        YMemoryStream memory;
        memory.ShareBuffer(text.ToASCIIBuffer(false));
        YHexaStream hex(&memory);
        YZLibStream zlib(&hex, kRead, kQuality);
        zlib.CopyTo(target);
        zlib.Close();
    } else {
        YReadHexText(target, text);
    }
    target.Seek(position, Y_SEEK_BEGIN);
}

void YXMLItem::GetBinaryData(void* buffer, int size, bool compressed) const
{
    size = std::max(size, 0);
    if (compressed) {
        YMemoryStream memory;
        memory.ShareBuffer(text.ToASCIIBuffer(false));
        YHexaStream hex(&memory);
        YZLibStream zlib(&hex, kRead, kQuality);
        // Fewer bytes than the caller asked for is an error; data that goes on beyond size is
        // simply not read.
        if (zlib.Read(buffer, size) < size)
            throw YException("Value doesn't have correct format.");
        zlib.Close();
        return;
    }
    // Digits beyond the buffer are ignored: they would only land in a copy of it.
    YMemoryStream memory;
    memory.AttachBuffer(buffer, size);
    // Two digits make a byte, so a size of 4 takes at most 8 digits. The product is formed in 64
    // bits because doubling a size above 1073741823 would overflow an int; the minimum fits again,
    // being no more than the text's length.
    int digits = int(std::min<int64_t>(text.GetLength(), 2 * int64_t(size)));
    YReadHexText(memory, text.Substring(0, digits));
    memory.Reset();
}
