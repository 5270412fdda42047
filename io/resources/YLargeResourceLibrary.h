#pragma once
// YLargeResourceLibrary: the payload container (compressed entries, an XML index and a 28-byte
// footer); once opened the object is the index's root element. YLargeResourceLibraryStream: one
// entry's unpacked bytes.
#include "io/streams/YSizeStream.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YXMLItem.h"

#include <cstdint>
#include <memory>

// Footer layout and limits, shared with the writer of payloads.
constexpr int kYLibraryFooterSize = 28;
constexpr int64_t kYLibraryMaxIndexSize = 0x200000;  // 2 MiB of stored index
// The index as used is bounded too: a small stored index could otherwise unpack to gigabytes
// before its digest is checked. Far above what any definition needs.
constexpr int kYLibraryMaxUnpackedIndexSize = 64 << 20;
enum YLibraryFlags : uint32_t {
    Y_LIBRARY_ENTRIES_COMPRESSED = 1,
    Y_LIBRARY_INDEX_COMPRESSED = 2,
    Y_LIBRARY_BZIP2 = 4,  // clear: zlib
};

class YLargeResourceLibraryStream : public YSizeStream {
public:
    // duplicate: the file the window's base reads, owned by this stream (or null).
    YLargeResourceLibraryStream(YStream* base, bool ownsBase, int64_t start, int64_t length,
                                std::unique_ptr<YStdFileStream> duplicate);
    ~YLargeResourceLibraryStream() override;

    // At most the rest of the entry; data that ends before the entry's size throws
    // "Could not read required data from stream." instead of yielding a short file.
    int Read(void* buffer, int count) override;
    // Once the whole entry was read: a compressed stream must end there, and its end's checks
    // (the stream CRC) pass; else throws "Source compressed stream has invalid content.".
    void Finish();

private:
    std::unique_ptr<YStdFileStream> m_duplicate;
    bool m_compressed = false;
    friend class YLargeResourceLibrary;
};

class YLargeResourceLibrary : public YXMLItem {
public:
    YLargeResourceLibrary() = default;

    // Reads the footer and the index of the library that stream presents (position 0 is its first
    // byte, its end the footer's last), checks the index's digest and parses it into this item.
    // The stream is not owned; it must stay open while the library or an entry uses it.
    void Open(YStream* stream);
    // The entry that element's "filestart" and "filesize" describe. Without duplicate it reads the
    // library's stream, so only one such entry may be read at a time; with duplicate (only for a
    // library opened on GetFileStream) it reads its own handle of the file.
    std::unique_ptr<YLargeResourceLibraryStream> OpenEntry(YXMLItem* element, bool duplicate);
    // The stored start and unpacked size element describes, checked as OpenEntry checks them.
    void GetEntryRange(YXMLItem* element, int64_t& start, int64_t& size) const;
    // OpenEntry for a range from GetEntryRange. With duplicate it touches nothing shared, so
    // other threads may open their entries while the library is read.
    std::unique_ptr<YLargeResourceLibraryStream> OpenEntryAt(int64_t start, int64_t size,
                                                             bool duplicate);
    // Whether OpenEntry can give entries their own handles.
    bool CanDuplicate() const noexcept { return m_base == &m_file; }
    // Where the stored entries end (and the index begins).
    int64_t GetEntriesEnd() const noexcept { return m_entriesEnd; }

    // The library's own file: open the library file here and pass it to Open to allow duplicates.
    YStdFileStream& GetFileStream() noexcept { return m_file; }
    bool AreEntriesCompressed() const noexcept { return m_entriesCompressed; }
    bool IsBZip2() const noexcept { return m_bzip2; }

    // Parses the document index yields into item, as Open takes its index: a document that does
    // not parse whole, up to its root's end, leaves item empty and throws "Invalid large resource
    // library format.". Writers of libraries check their index with it.
    static void LoadIndex(YXMLItem& item, YStream& index);

private:

    YStdFileStream m_file;
    YStream* m_base = nullptr;
    int64_t m_length = 0;  // of the whole library, footer included
    int64_t m_entriesEnd = 0;
    bool m_entriesCompressed = false;
    bool m_bzip2 = false;
};
