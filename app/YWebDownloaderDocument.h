#pragma once
// The XML documents of the web downloader (its definition, the index a mirror serves, the state
// file), read zlib-compressed or plain and never held beyond a bound. The payload tool reads a
// definition with the same rules, so it accepts exactly what the downloader accepts.
#include <cstdint>

class YStream;
class YXMLItem;

// The largest definition held in memory (as stored and as inflated).
constexpr int64_t kYMaxDownloaderDefinitionBytes = int64_t(1) << 20;

// Copies source from its position to its end into target; false as soon as more than limit bytes
// came (target then holds some of them).
bool YCopyAtMost(YStream& source, YStream& target, int64_t limit);

// Loads document from source's position: zlib data first, else plain XML, each at most limit
// bytes, or "Invalid file contents." (code 256) before more is held. False when the bytes hold no
// markup. The root element may have any name.
bool YLoadDownloaderDocument(YStream& source, int64_t limit, YXMLItem& document);

// Reads a downloader definition from payload's position; one that does not load, is larger than
// its bound or holds nothing but blanks throws "Invalid file contents." (code 256).
void YReadDownloaderDefinition(YStream& payload, YXMLItem& definition);
