#pragma once
// The writing side of payloads, which the installer only reads: large resource libraries, their
// ".md5" files and self-extracting executables. Used by the ypack tool and by tests.
#include "core/YString.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/xml/YXMLFwd.h"

#include <cstdint>

class YStream;

// The flags of the installer's payload: bzip2 entries and index.
constexpr uint32_t kYPayloadFlags =
    Y_LIBRARY_ENTRIES_COMPRESSED | Y_LIBRARY_INDEX_COMPRESSED | Y_LIBRARY_BZIP2;

// Writes a large resource library into a stream: entries one after another, then the index and
// the footer.
class YPayloadWriter {
public:
    // target receives the library from its first byte and stays the caller's; flags as in the
    // footer (Y_LIBRARY_*).
    explicit YPayloadWriter(YStream& target, uint32_t flags = kYPayloadFlags);

    // Stores everything source yields as the next entry (a complete compressed stream, or the
    // bytes themselves) and records its place in element's "filestart" and "filesize".
    void AddEntry(YXMLItem& element, YStream& source);
    // Writes the index (the whole document of index) and the footer.
    void Finish(YXMLItem& index);

    // Bytes written so far.
    int64_t GetOffset() const noexcept { return m_offset; }

private:
    YStream& m_target;
    uint32_t m_flags;
    int64_t m_offset = 0;
};

// Writes index as a library index with its 28-byte footer at target's position, the end of the
// entries: the document compact in UTF-8, compressed as flags say. A stored index above 2 MiB
// throws.
void YWriteLibraryIndex(YStream& target, YXMLItem& index, uint32_t flags);

// How ypack build compresses: bzip2 (flags 7) packs tighter, zlib (flags 3) unpacks far faster.
enum class YPackMethod { BZip2, ZLib };

// What a build stored: the payload's size, and its entries' stored bytes with each method (the
// other one compressed only to be counted), so that the person packing can choose.
struct YPackSizes {
    int64_t payload = 0;
    int64_t bzip2Entries = 0;
    int64_t zlibEntries = 0;
};

// ypack build: stores every payload entry of the definition ("file" elements with op "create" or
// "update", "licence", "topimage", "leftimage") from its source file under sourceDir, and writes
// the library compressed by method to output. A failed build leaves no output file.
YPackSizes YPackBuild(const YString& definitionPath, const YString& sourceDir,
                      const YString& output, YPackMethod method = YPackMethod::BZip2);

// ypack md5: writes path + ".md5": the file's MD5 as 32 upper-case digits and a line feed.
// Returns the digits.
YString YPackWriteMD5(const YString& path);

// ypack sfx: output = the stub program, the payload, "YSFXYSFX" and the payload's length as
// 64-bit little-endian; output is executable where the stub is. A payload that does not open as a
// library (footer, index and its digest) and is no definition the web downloader reads (XML,
// zlib-compressed or plain, its root of any name, within its bound) throws before output is
// written.
void YPackWriteSfx(const YString& stub, const YString& payload, const YString& output);
