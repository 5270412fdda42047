/*
 * Reads and writes a resource library laid out as three 32-bit words, a compressed XML index and
 * one data block. Loading drops the old contents, reads the two lengths, unpacks the index into
 * this item, then obtains the data block, borrowed from the caller's memory or read into an owned
 * buffer. Only then can the index's entries be turned into resources, since each is checked
 * against the block and lends its bytes from it. Lookups hand out those shared resource objects,
 * not copies.
 */
#include "io/resources/YResourceLibrary.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/streams/YStdFileStream.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

constexpr int kReadPiece = 1 << 20;

[[noreturn]] void ThrowInvalidContents()
{
    throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
}

// Reads until count bytes arrived or the stream gives nothing more; returns how many arrived.
int ReadUpTo(YStream& stream, uint8_t* buffer, int count)
{
    int total = 0;
    while (total < count) {
        int got = stream.Read(buffer + total, count - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

// Assembles the word from its bytes, lowest first, so the result does not depend on the host's
// byte order: 10 01 00 00 (hex) gives 0x110.
uint32_t ReadWord(YStream& stream)
{
    uint8_t bytes[4];
    if (ReadUpTo(stream, bytes, 4) < 4)
        YThrowReadError();
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
           | uint32_t(bytes[3]) << 24;
}

void WriteWord(YStream& stream, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

// The header's index and data lengths; signed sizes of the streams and buffers hold less.
void ReadHeader(YStream& stream, int& indexSize, int& dataSize)
{
    // The read still matters, as it moves the stream on to the two lengths; Save writes 0 here.
    ReadWord(stream);  // ignored
    uint32_t index = ReadWord(stream);
    uint32_t data = ReadWord(stream);
    if (index > uint32_t(INT_MAX) || data > uint32_t(INT_MAX))
        ThrowInvalidContents();
    indexSize = int(index);
    dataSize = int(data);
}

// Fills buffer with count bytes of stream, growing it only as the bytes arrive, so that a length
// claimed by a damaged header costs no more memory than the data that is really there.
void ReadBlock(YStream& stream, YByteBuffer& buffer, int count)
{
    buffer.Resize(0);
    int filled = 0;
    while (filled < count) {
        // The capacity at least doubles until it reaches count: for 5 MiB the buffer grows to 1,
        // 2, 4 and then 5 MiB. A count of 0 skips the loop and leaves the buffer empty.
        int capacity = int(std::min<int64_t>(count, std::max<int64_t>(2LL * filled, kReadPiece)));
        buffer.Resize(capacity);
        int got = ReadUpTo(stream, buffer.GetData() + filled, capacity - filled);
        filled += got;
        if (filled < capacity)
            YThrowReadError();
    }
}

} // namespace

// ---------------------------------------------------------------- Resource

YResourceLibrary::Resource::Resource(const YString& id, uint8_t compressed, YXMLItem* element)
    : id(id), compressed(compressed), element(element)
{
}

YMemoryStream* YResourceLibrary::Resource::GetMemoryStream()
{
    if (compressed)
        throw YException("Attempt to attach compressed resource using memory-stream.");
    memoryStream.Seek(0, Y_SEEK_BEGIN);
    return &memoryStream;
}

// ---------------------------------------------------------------- YResourceLibrary

YResourceLibrary::~YResourceLibrary()
{
    m_resources.DeleteAll();
}

void YResourceLibrary::Clear()
{
    // Resources go first, because they point into the index and the data block that are emptied
    // next.
    m_resources.DeleteAll();
    const YXMLItem empty;
    Assign(empty);
    m_data.Resize(0);  // frees an owned block; a borrowed one is only forgotten
}

void YResourceLibrary::LoadFromMemory(YMemoryStream& memory)
{
    // The old contents go before the header is read, so a load that throws does not bring them
    // back.
    Clear();
    int indexSize, dataSize;
    ReadHeader(memory, indexSize, dataSize);
    int64_t available = memory.GetSize() - memory.GetPosition();
    // Subtracting instead of adding the two lengths keeps the test free of overflow; the second
    // half runs only once indexSize is known to fit.
    if (indexSize > available || dataSize > available - indexSize)
        ThrowInvalidContents();
    {
        YMemoryStream index;
        index.AttachBuffer(memory.GetCurrentData(), indexSize);
        LoadCompressed(index);
    }
    // The index was read through a separate stream, so memory itself still stands at the index's
    // first byte.
    memory.Seek(indexSize, Y_SEEK_CURRENT);
    m_data.Borrow(memory.GetCurrentData(), dataSize);
    ReadResources();
}

void YResourceLibrary::LoadFromStream(YStream& stream)
{
    Clear();
    int indexSize, dataSize;
    ReadHeader(stream, indexSize, dataSize);
    {
        // Declared before the stream that reads from it, so it is destroyed after it; the block's
        // end frees the packed index before the data is read.
        YByteBuffer bytes;
        ReadBlock(stream, bytes, indexSize);
        YMemoryStream index;
        index.AttachBuffer(bytes.GetData(), indexSize);
        LoadCompressed(index);
    }
    ReadBlock(stream, m_data, dataSize);
    ReadResources();
}

void YResourceLibrary::LoadFromFile(const YString& path)
{
    YStdFileStream file(path, Y_FILE_READ);
    LoadFromStream(file);
}

void YResourceLibrary::ReadResources()
{
    YXMLItem* resources = GetOrCreateSubItem("resources");
    YXMLItemIterator children(resources, "resource");
    while (YXMLItem* child = children.NextWithPrefix()) {
        YString id = child->GetRequiredAttribute("id");
        auto compressed = uint8_t(child->GetAttribute("compressed", "0").ToInt64());
        int64_t size = child->GetRequiredAttribute("size").ToInt64();
        int64_t offset = child->GetRequiredAttribute("offset").ToInt64();
        int64_t dataSize = m_data.GetSize();
        // With 100 bytes of data, offset 60 and size 40 pass, while size 41 throws. The block's
        // length also bounds size, which makes the cast to int below lossless.
        if (offset < 0 || size < 0 || offset > dataSize || size > dataSize - offset)
            ThrowInvalidContents();
        auto resource = std::make_unique<Resource>(id, compressed, child);
        resource->memoryStream.AttachBuffer(m_data.GetData() + offset, int(size));
        m_resources.Add(resource.release());
    }
}

YResourceLibrary::Resource* YResourceLibrary::FindResource(const YString& id)
{
    for (Resource* resource : m_resources) {
        if (YString::CompareNoCase(resource->id, id) == 0) {
            // The position belongs to the shared resource, so finding the same id again also
            // rewinds the stream for anyone still reading it.
            resource->memoryStream.Seek(0, Y_SEEK_BEGIN);
            return resource;
        }
    }
    throw YException(
        YFormatter(YTranslate("Cannot find requested resource ({0}).")).Arg(id).GetText());
}

bool YResourceLibrary::HasEntry(const YString& id) const
{
    return std::any_of(m_resources.begin(), m_resources.end(), [&](const Resource* resource) {
        return YString::CompareNoCase(resource->id, id) == 0;
    });
}

void YResourceLibrary::Save(YStream& stream)
{
    // The index is packed into memory first because its stored length has to be written ahead of
    // it.
    YMemoryStream index;
    SaveCompressed(index, "utf-8");
    WriteWord(stream, 0);
    WriteWord(stream, uint32_t(index.GetSize()));
    WriteWord(stream, uint32_t(m_data.GetSize()));
    YSharedByteBuffer indexBytes = index.GetSharedBuffer();
    stream.Write(indexBytes.GetData(), int(index.GetSize()));
    stream.Write(m_data.GetData(), m_data.GetSize());
}
