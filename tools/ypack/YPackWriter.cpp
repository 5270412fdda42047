/*
 * Builds payload files from an XML definition and joins them to a program stub as a
 * self-extracting file. A build loads the definition, collects its elements with their source
 * paths, and passes each source through the payload writer, which stores the data and notes its
 * place in the element. The index is that same definition, so it can be written only after the
 * last entry. Behind it come its digest, its stored size and the flags, which lets a reader start
 * from the end of the file. Failures travel as exceptions, and a half-written payload or
 * self-extracting file is deleted on the way out.
 */
#include "tools/ypack/YPackWriter.h"

#include "app/YWebDownloaderDocument.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/streams/YBZIPStream.h"
#include "io/files/YFileSystem.h"
#include "io/hash/YMD5Stream.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YXMLItem.h"
#include "io/streams/YZLibStream.h"
#include "platform/YPlatformFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQuality = 100;  // level 9, block size 900k
constexpr int kPiece = 1 << 16;

// Counts the bytes that pass on to the target.
class CountingStream : public YStream {
public:
    explicit CountingStream(YStream& target) : m_target(target) {}
    void Write(const void* bytes, int count) override
    {
        m_target.Write(bytes, count);
        // A zero or negative count is passed on but must not lower the total.
        written += count > 0 ? count : 0;
    }
    void Flush() override { m_target.Flush(); }

    int64_t written = 0;

private:
    // Not owned; the target has to outlive this stream.
    YStream& m_target;
};

// Counts what is written and keeps none of it.
class DiscardingStream : public YStream {
public:
    void Write(const void*, int count) override { written += count > 0 ? count : 0; }
    void Flush() override {}

    int64_t written = 0;
};

// Compresses what is written into another stream, zlib or bzip2 alike.
class Encoder {
public:
    // Sets exactly one of the two pointers; the other methods tell the format by whether m_bzip2
    // is set. The target is borrowed and must outlive the encoder.
    Encoder(YStream& target, bool bzip2)
    {
        if (bzip2)
            m_bzip2 = std::make_unique<YBZIPStream>(&target, 1, kQuality);
        else
            m_zlib = std::make_unique<YZLibStream>(&target, 1, kQuality);
    }
    YStream& Stream() { return m_bzip2 ? static_cast<YStream&>(*m_bzip2) : *m_zlib; }
    // Must run before anyone reads the target's byte count, since a compressor holds data back
    // until its stream is ended. The target stays in use afterwards, for the next entry.
    void Finish()
    {
        if (m_bzip2) {
            m_bzip2->Terminate();
            m_bzip2->Close();
        } else {
            m_zlib->Terminate();
            m_zlib->Close();
        }
    }

private:
    std::unique_ptr<YBZIPStream> m_bzip2;
    std::unique_ptr<YZLibStream> m_zlib;
};

// Copies all of source into target; returns the number of bytes.
int64_t Pump(YStream& source, YStream& target)
{
    // Copying starts at the source's current position, so callers rewind a stream that was read
    // before. A result of zero or less from Read ends the loop.
    std::vector<char> piece(kPiece);
    int64_t total = 0;
    int got;
    while ((got = source.Read(piece.data(), kPiece)) > 0) {
        target.Write(piece.data(), got);
        total += got;
    }
    return total;
}

// Shifting makes the result independent of the machine's byte order: 0x1234 with count 4 gives 34
// 12 00 00. The count may be at most 8, the size of the buffer.
void WriteLittleEndian(YStream& target, uint64_t value, int count)
{
    uint8_t bytes[8];
    for (int i = 0; i < count; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
    target.Write(bytes, count);
}

std::string NativePath(const YString& path)
{
    YSharedByteBuffer bytes = path.ToUTF8Buffer(false);
    return YPlatformNativePath(
        std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())));
}

[[noreturn]] void Fail(const char* message, const YString& argument)
{
    throw YException(YFormatter(message).Arg(argument).GetText());
}

bool IsNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.name, name) == 0;
}

// The element points into the definition's tree, which must outlive the list; AddEntry later
// writes its attributes there.
struct PendingEntry {
    YXMLItem* element;
    YString source;
};

// The "file" entries below a component or "dir", in document order.
void CollectFiles(YXMLItem& folder, const YString& path, std::vector<PendingEntry>& entries)
{
    for (YXMLItem* child : folder.GetChildren()) {
        if (IsNamed(*child, "file")) {
            // A missing "op" reads as empty and matches neither value, so only files to be created
            // or updated need a source.
            YString op = child->GetAttribute("op", "");
            if (YString::CompareNoCase(op, "create") == 0 || YString::CompareNoCase(op, "update") == 0)
                entries.push_back({child, YPathJoin(path, child->GetAttribute("name", ""))});
        } else if (IsNamed(*child, "dir")) {
            // Each level extends the path: file "a.txt" in dir "x" under a "files" path "bin" is
            // looked for in bin/x below the source folder.
            CollectFiles(*child, YPathJoin(path, child->GetRequiredAttribute("name")), entries);
        }
    }
}

// Every payload entry of a definition with the path of its source file.
std::vector<PendingEntry> CollectEntries(YXMLItem& definition, const YString& sourceDir)
{
    std::vector<PendingEntry> entries;
    for (YXMLItem* child : definition.GetChildren()) {
        if (IsNamed(*child, "files")) {
            CollectFiles(*child, YPathJoin(sourceDir, child->GetAttribute("path", "")), entries);
        } else if (IsNamed(*child, "licence") || IsNamed(*child, "topimage")
                   || IsNamed(*child, "leftimage")) {
            entries.push_back({child, YPathJoin(sourceDir, child->GetRequiredAttribute("name"))});
        }
    }
    return entries;
}

void LoadDefinition(YXMLItem& definition, const YString& path)
{
    // Opened outside the try block, so a file that cannot be opened keeps its own error instead of
    // being reported as incomplete XML.
    YStdFileStream file(path, Y_FILE_READ);
    try {
        YLargeResourceLibrary::LoadIndex(definition, file);
    } catch (const YException&) {
        Fail("The definition \"{0}\" is not a complete XML document.", path);
    }
}

// Drops the output of a failed command; the failure being reported is the one that counts.
void RemoveQuietly(YStdFileStream& out, const YString& path)
{
    // Closed first, because some systems refuse to delete an open file. The separate try blocks
    // let the deletion go ahead even when closing fails.
    try {
        out.Close();
    } catch (const YException&) {
    }
    try {
        YDeleteFile(path);
    } catch (const YException&) {
    }
}

} // namespace

// ---------------------------------------------------------------- YPayloadWriter

YPayloadWriter::YPayloadWriter(YStream& target, uint32_t flags) : m_target(target), m_flags(flags)
{
}

// Each entry gets its own encoder and so forms a complete compressed stream that can be unpacked
// alone. "filestart" is the place in the payload, "filesize" the unpacked size. At offset 1000, a
// source of 500 bytes that packs to 200 gets 1000 and 500, and the next entry starts at 1200.
void YPayloadWriter::AddEntry(YXMLItem& element, YStream& source)
{
    CountingStream counter(m_target);
    int64_t size;
    if (m_flags & Y_LIBRARY_ENTRIES_COMPRESSED) {
        Encoder encoder(counter, (m_flags & Y_LIBRARY_BZIP2) != 0);
        size = Pump(source, encoder.Stream());
        encoder.Finish();
    } else {
        size = Pump(source, counter);
    }
    element.SetInt64Attribute("filestart", m_offset);
    element.SetInt64Attribute("filesize", size);
    m_offset += counter.written;
}

// Call it once, after the last AddEntry: attributes set later would not reach the written index.
// The offset then covers the index and footer too.
void YPayloadWriter::Finish(YXMLItem& index)
{
    CountingStream counter(m_target);
    YWriteLibraryIndex(counter, index, m_flags);
    m_offset += counter.written;
}

// Appends the index, a 16-byte digest, the 8-byte stored size and 4 bytes of flags. The last 28
// bytes have a fixed layout, so a stored index of 300 bytes adds 328.
void YWriteLibraryIndex(YStream& target, YXMLItem& index, uint32_t flags)
{
    YMemoryStream document;
    index.WriteDocument(document, true, "utf-8");
    YSharedByteBuffer documentBytes = document.GetSharedBuffer();
    // The digest covers the plain XML document, not its compressed form, so it is checked after
    // unpacking.
    YMemoryStream digest;
    YMD5Stream md5;
    md5.Write(documentBytes.GetData(), int(document.GetSize()));
    md5.Finalize();
    md5.WriteDigest(digest);

    YMemoryStream compressed;
    YMemoryStream* stored = &document;
    if (flags & Y_LIBRARY_INDEX_COMPRESSED) {
        Encoder encoder(compressed, (flags & Y_LIBRARY_BZIP2) != 0);
        encoder.Stream().Write(documentBytes.GetData(), int(document.GetSize()));
        encoder.Finish();
        stored = &compressed;
    }
    int64_t storedSize = stored->GetSize();
    // Tested before the first write, so an index that is too large leaves the target as it was.
    // The limit itself is still allowed.
    if (storedSize > kYLibraryMaxIndexSize)
        throw YException(YFormatter("The stored index takes {0} bytes; a library holds at most {1}.")
                             .Arg(storedSize)
                             .Arg(kYLibraryMaxIndexSize)
                             .GetText());
    target.Write(stored->GetSharedBuffer().GetData(), int(storedSize));
    target.Write(digest.GetSharedBuffer().GetData(), 16);
    WriteLittleEndian(target, uint64_t(storedSize), 8);
    WriteLittleEndian(target, flags, 4);
}

// ---------------------------------------------------------------- the tool's commands

YPackSizes YPackBuild(const YString& definitionPath, const YString& sourceDir,
                      const YString& output, YPackMethod method)
{
    YXMLItem definition;
    LoadDefinition(definition, definitionPath);
    // The checks up to the opening of the output leave an earlier output untouched when the folder
    // or a source is missing.
    if (!YDirectoryExists(sourceDir))
        Fail("The source folder \"{0}\" does not exist.", sourceDir);
    std::vector<PendingEntry> entries = CollectEntries(definition, sourceDir);
    // Every source is looked for before anything is written.
    for (const PendingEntry& entry : entries)
        if (!YFileExists(entry.source) || YDirectoryExists(entry.source))
            Fail("Source file \"{0}\" not found.", entry.source);

    const bool bzip2 = method == YPackMethod::BZip2;
    // The method changes only the bzip2 bit; the other payload flags stay as they are.
    const uint32_t flags = bzip2 ? kYPayloadFlags : kYPayloadFlags & ~uint32_t(Y_LIBRARY_BZIP2);
    YPackSizes sizes;
    YStdFileStream out(output, Y_FILE_WRITE | Y_FILE_CREATE);
    try {
        YPayloadWriter writer(out, flags);
        // Takes the same entries packed with the other method, only to learn their total size for
        // the comparison in the result.
        DiscardingStream other;
        for (const PendingEntry& entry : entries) {
            YStdFileStream source(entry.source, Y_FILE_READ);
            writer.AddEntry(*entry.element, source);
            // AddEntry has read the source to its end; without the rewind the second pass would
            // count an empty stream.
            source.Seek(0, Y_SEEK_BEGIN);
            Encoder encoder(other, !bzip2);
            Pump(source, encoder.Stream());
            encoder.Finish();
        }
        (bzip2 ? sizes.bzip2Entries : sizes.zlibEntries) = writer.GetOffset();
        (bzip2 ? sizes.zlibEntries : sizes.bzip2Entries) = other.written;
        // The entry totals are taken before this call, as it adds the index and footer to the
        // offset. The payload size read next includes them.
        writer.Finish(definition);
        sizes.payload = writer.GetOffset();
        // Closed inside the try block, so an error that shows only on closing also removes the
        // output.
        out.Close();
    } catch (...) {
        RemoveQuietly(out, output);
        throw;
    }
    return sizes;
}

// Writes the hex digest alone on one line, without the file name, to the path with ".md5"
// appended. Finalize has to come before the digest is read.
YString YPackWriteMD5(const YString& path)
{
    YStdFileStream file(path, Y_FILE_READ);
    YMD5Stream md5;
    Pump(file, md5);
    md5.Finalize();
    YString digits = md5.GetDigestHex();
    file.Open(path + ".md5", Y_FILE_WRITE | Y_FILE_CREATE);
    file.WriteLine(digits);
    file.Close();
    return digits;
}

namespace {

// A payload is a library whose footer, index and index digest read, or a definition the web
// downloader reads (zlib-compressed or plain, its root of any name); anything else would give an
// installer that only says it is corrupt.
void CheckSfxPayload(YStdFileStream& file, const YString& path)
{
    try {
        YLargeResourceLibrary library;
        library.Open(&file);
    } catch (const YException& e) {
        bool downloader = false;
        try {
            // The library attempt has moved the position, so the second attempt starts over. If
            // both fail, the message carries the library's error.
            file.Seek(0, Y_SEEK_BEGIN);
            YXMLItem definition;
            YReadDownloaderDefinition(file, definition);
            downloader = true;
        } catch (const YException&) {
        }
        if (!downloader)
            throw YException(YFormatter("\"{0}\" is not a payload ({1}). Build one with ypack "
                                        "build.")
                                 .Arg(path)
                                 .Arg(e.message)
                                 .GetText());
    }
    // The caller copies from the current position, so the whole payload is included only after
    // this rewind.
    file.Seek(0, Y_SEEK_BEGIN);
}

} // namespace

// The output is the stub, the payload, an 8-byte mark and the 8-byte payload length. The payload
// is found from the end: with a stub of 1000 bytes and a payload of 300, the file has 1316, and
// 1316 - 16 - 300 gives 1000.
void YPackWriteSfx(const YString& stub, const YString& payload, const YString& output)
{
    YStdFileStream stubFile(stub, Y_FILE_READ);
    YStdFileStream payloadFile(payload, Y_FILE_READ);
    // Done before the output is opened, so a refused payload does not cost an earlier output.
    CheckSfxPayload(payloadFile, payload);
    YStdFileStream out(output, Y_FILE_WRITE | Y_FILE_CREATE);
    try {
        Pump(stubFile, out);
        int64_t length = Pump(payloadFile, out);
        out.Write("YSFXYSFX", 8);
        WriteLittleEndian(out, uint64_t(length), 8);
        out.Close();
    } catch (...) {
        RemoveQuietly(out, output);
        throw;
    }
    // The installer runs where the program runs: its execute bits are the program's, also over
    // an earlier output that had others.
    constexpr uint32_t kExecute = 0111;
    YPlatformFileStatus program, written;
    // The order matters: both status calls fill the values the last one combines. Only execute
    // bits come from the stub; a stub with 0755 turns an output with 0644 into 0755, and one with
    // 0644 turns 0755 into 0644.
    if (YPlatformGetStatus(NativePath(stub), true, program) != 0
        || YPlatformGetStatus(NativePath(output), true, written) != 0
        || YPlatformSetPermissions(NativePath(output), (written.permissions & ~kExecute)
                                                           | (program.permissions & kExecute))
               != 0)
        Fail("The permissions of \"{0}\" could not be set.", output);
}
