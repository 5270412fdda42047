/*
 * Loads an XML document stored either plain or zlib-compressed, holding the stored and the
 * inflated bytes to the same limit. The source is first copied into memory because it may be read
 * twice: through zlib, then, if that yields no document, as plain XML. Exceeding the limit throws;
 * a false result is left to the caller, and the definition reader turns it into the same
 * exception.
 */
#include "app/YWebDownloaderDocument.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZLibStream.h"
#include "io/xml/YXMLItem.h"

#include <vector>

namespace {

constexpr int kDocumentPieceBytes = 64 * 1024;

YException DocumentInvalidContents()
{
    return YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
}

} // namespace

bool YCopyAtMost(YStream& source, YStream& target, int64_t limit)
{
    std::vector<char> piece(kDocumentPieceBytes);
    int64_t copied = 0;
    for (;;) {
        const int count = source.Read(piece.data(), kDocumentPieceBytes);
        if (count <= 0)
            return true;
        copied += count;
        // Checked before the write, so target never gets more than limit bytes: with limit 100000,
        // a second full piece makes copied 131072 and is dropped.
        if (copied > limit)
            return false;
        target.Write(piece.data(), count);
    }
}

bool YLoadDownloaderDocument(YStream& source, int64_t limit, YXMLItem& document)
{
    YMemoryStream raw;
    if (!YCopyAtMost(source, raw, limit))
        throw DocumentInvalidContents();
    raw.Seek(0, Y_SEEK_BEGIN);

    // A few compressed bytes may inflate to far more than the bound.
    enum class Inflated { No, Yes, TooLarge } inflated = Inflated::No;
    YMemoryStream text;
    try {
        YZLibStream zlib(&raw, 0, 100);
        inflated = YCopyAtMost(zlib, text, limit) ? Inflated::Yes : Inflated::TooLarge;
    } catch (const YException&) {
        // Not zlib data: plain XML, perhaps.
    }
    if (inflated == Inflated::TooLarge)
        throw DocumentInvalidContents();
    if (inflated == Inflated::Yes) {
        text.Seek(0, Y_SEEK_BEGIN);
        try {
            if (document.Load(text))
                return true;
        } catch (const YException&) {
        }
    }
    // The zlib attempt has moved raw's position, so rewind it; an exception from this last parse
    // reaches the caller.
    raw.Seek(0, Y_SEEK_BEGIN);
    return document.Load(raw);
}

void YReadDownloaderDefinition(YStream& payload, YXMLItem& definition)
{
    // Nothing but blanks is no definition: the installer itself is damaged.
    if (!YLoadDownloaderDocument(payload, kYMaxDownloaderDefinitionBytes, definition))
        throw DocumentInvalidContents();
}
