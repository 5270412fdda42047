#include "io/resources/YLargeResourceLibrary.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/streams/YBZIPStream.h"
#include "io/streams/YBufferedReader.h"
#include "io/hash/YMD5Stream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YTokenizer.h"
#include "io/xml/YXMLParser.h"
#include "io/streams/YZLibStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kQuality = 100;

[[noreturn]] void ThrowInvalidFormat()
{
    throw YException("Invalid large resource library format.");
}

// Reads until count bytes arrived or the stream gives nothing more; returns how many arrived.
int ReadUpTo(YStream& stream, void* buffer, int count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    int total = 0;
    while (total < count) {
        int got = stream.Read(out + total, count - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

uint64_t LittleEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

std::unique_ptr<YStream> MakeDecoder(YStream* source, bool bzip2)
{
    if (bzip2) {
        // Entries lie back to back in the library: each decoder stops at its own stream's end.
        auto decoder = std::make_unique<YBZIPStream>(source, 0, kQuality);
        decoder->SetSingleStream(true);
        return decoder;
    }
    return std::make_unique<YZLibStream>(source, 0, kQuality);
}

// The tree-building parser, noting whether the root element was closed: a document cut short
// still parses, but into a partial definition.
class IndexParser : public YLibraryInternals::YXMLParser {
public:
    using YXMLParser::YXMLParser;

    bool OnElement(const YString& name, YAttributeList& attributes, bool closing) override
    {
        bool done = YXMLParser::OnElement(name, attributes, closing);
        complete = complete || done;
        return done;
    }

    bool complete = false;
};

} // namespace

// ---------------------------------------------------------------- YLargeResourceLibraryStream

YLargeResourceLibraryStream::YLargeResourceLibraryStream(YStream* base, bool ownsBase,
                                                         int64_t start, int64_t length,
                                                         std::unique_ptr<YStdFileStream> duplicate)
    : YSizeStream(base, ownsBase, true, start, length), m_duplicate(std::move(duplicate))
{
}

YLargeResourceLibraryStream::~YLargeResourceLibraryStream()
{
    // The decoder goes before the file it reads from.
    ReleaseBase();
}

int YLargeResourceLibraryStream::Read(void* buffer, int count)
{
    int64_t wanted = std::min<int64_t>(count, GetSize() - GetPosition());
    if (wanted <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int delivered = 0;
    while (delivered < wanted) {
        int got = YSizeStream::Read(out + delivered, int(wanted - delivered));
        if (got <= 0)
            YThrowReadError();  // the stored data ended before the entry's size
        delivered += got;
    }
    return delivered;
}

void YLargeResourceLibraryStream::Finish()
{
    if (!m_compressed || GetPosition() < GetSize())
        return;
    // One byte more: a decoder at its end reads its end marker and checks the stream's CRC. A
    // stream that still has data does not hold this entry: a damaged block can unpack to more
    // bytes, and its own CRC would only be checked after them.
    uint8_t extra;
    if (GetSubstream()->Read(&extra, 1) > 0)
        throw YException(YTranslate("Source compressed stream has invalid content."),
                         Y_ERROR_STREAM);
}

// ---------------------------------------------------------------- YLargeResourceLibrary

void YLargeResourceLibrary::Open(YStream* stream)
{
    m_base = stream;
    stream->Seek(-kYLibraryFooterSize, Y_SEEK_END);
    // A short digest is not reported by itself: the comparison below rejects it.
    uint8_t storedDigest[16] = {};
    ReadUpTo(*stream, storedDigest, 16);
    uint8_t field[8];
    if (ReadUpTo(*stream, field, 8) < 8)
        YThrowReadError();
    uint64_t indexSize = LittleEndian(field, 8);
    if (ReadUpTo(*stream, field, 4) < 4)
        YThrowReadError();
    uint32_t flags = uint32_t(LittleEndian(field, 4));
    m_length = stream->GetPosition();
    if (indexSize > uint64_t(kYLibraryMaxIndexSize))
        ThrowInvalidFormat();
    m_entriesCompressed = (flags & Y_LIBRARY_ENTRIES_COMPRESSED) != 0;
    m_bzip2 = (flags & Y_LIBRARY_BZIP2) != 0;

    stream->Seek(-(int64_t(indexSize) + kYLibraryFooterSize), Y_SEEK_END);
    m_entriesEnd = std::max<int64_t>(0, m_length - int64_t(indexSize) - kYLibraryFooterSize);
    std::vector<uint8_t> storedBytes(indexSize);
    int storedCount = ReadUpTo(*stream, storedBytes.data(), int(indexSize));
    YMemoryStream stored;
    stored.AttachBuffer(storedBytes.data(), storedCount);

    YMemoryStream unpacked;
    YMemoryStream* used = &stored;
    if (flags & Y_LIBRARY_INDEX_COMPRESSED) {
        std::unique_ptr<YStream> decoder = MakeDecoder(&stored, m_bzip2);
        char piece[4096];
        int count;
        while ((count = decoder->Read(piece, int(sizeof piece))) > 0) {
            if (unpacked.GetSize() + count > kYLibraryMaxUnpackedIndexSize)
                ThrowInvalidFormat();
            unpacked.Write(piece, count);
        }
        unpacked.Seek(0, Y_SEEK_BEGIN);
        used = &unpacked;
    }

    YMD5Stream md5;
    YSharedByteBuffer usedBytes = used->GetSharedBuffer();
    md5.Write(usedBytes.GetData(), int(used->GetSize()));
    md5.Finalize();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    if (std::memcmp(digest.GetSharedBuffer().GetData(), storedDigest, 16) != 0)
        throw YException(YTranslate("Resource library file is corrupt."));

    LoadIndex(*this, *used);
}

void YLargeResourceLibrary::LoadIndex(YXMLItem& item, YStream& index)
{
    const YXMLItem empty;
    item.Assign(empty);
    bool complete = false;
    try {
        YBufferedReader reader(&index, "utf-8", 1024);
        YTokenizer tokenizer(&reader);
        IndexParser parser(&item);
        parser.Parse(tokenizer);
        complete = parser.complete;
    } catch (const YException&) {
        // Any parse failure means the same to the caller: there is no usable definition.
    }
    if (!complete) {
        item.Assign(empty);
        ThrowInvalidFormat();
    }
}

void YLargeResourceLibrary::GetEntryRange(YXMLItem* element, int64_t& start, int64_t& size) const
{
    start = element->GetRequiredAttribute("filestart").ToInt64();
    size = element->GetRequiredAttribute("filesize").ToInt64();
    // Stored bytes cannot lie outside the library; plain entries store exactly their size.
    if (start < 0 || size < 0 || start > m_length
        || (!m_entriesCompressed && size > m_length - start))
        ThrowInvalidFormat();
}

std::unique_ptr<YLargeResourceLibraryStream> YLargeResourceLibrary::OpenEntry(YXMLItem* element,
                                                                              bool duplicate)
{
    int64_t start = 0, size = 0;
    GetEntryRange(element, start, size);
    return OpenEntryAt(start, size, duplicate);
}

std::unique_ptr<YLargeResourceLibraryStream> YLargeResourceLibrary::OpenEntryAt(int64_t start,
                                                                                int64_t size,
                                                                                bool duplicate)
{
    std::unique_ptr<YStdFileStream> copy;
    YStream* source = m_base;
    if (duplicate) {
        if (m_base != &m_file)
            throw YException("Cannot duplicate nonfile stream.");
        copy = std::make_unique<YStdFileStream>(m_file.GetPath(), Y_FILE_READ);
        source = copy.get();
    }
    source->Seek(start, Y_SEEK_BEGIN);

    if (m_entriesCompressed) {
        std::unique_ptr<YStream> decoder = MakeDecoder(source, m_bzip2);
        auto entry = std::make_unique<YLargeResourceLibraryStream>(decoder.get(), true, 0, size,
                                                                   std::move(copy));
        decoder.release();  // owned by the entry's window now
        entry->m_compressed = true;
        return entry;
    }
    int64_t windowStart = source->GetPosition();
    return std::make_unique<YLargeResourceLibraryStream>(source, false, windowStart, size,
                                                         std::move(copy));
}
