/*
 * Tests opening resource libraries and reading their entries, both from libraries made by the pack
 * writer and from bytes put together by hand. A library is laid out as entries, then the index,
 * then a 28-byte footer with the index digest, its stored length and the flags. Helpers build such
 * bytes, open them from memory and turn an exception into comparable text. The tests then damage
 * one part at a time, or vary the flags, the kind of stream and the entry attributes.
 */
#include "core/YException.h"
#include "io/streams/YBZIPStream.h"
#include "io/resources/YLargeResourceLibrary.h"
#include "io/hash/YMD5Stream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YSizeStream.h"
#include "io/streams/YStdFileStream.h"
#include "tests/support/YPayloadTest.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"
#include "tools/ypack/YPackWriter.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bit 0 marks compressed entries and bit 2 marks bzip2, as the first library test checks.
constexpr uint32_t kPayloadFlags = 7;

// Entries of every kind a product folder has: text, nothing, noise, and text over several
// decoder pieces.
const std::vector<std::string>& Contents()
{
    // Tests pick these by position and one relies on the first being 10684 bytes long, so changing
    // the order or sizes means changing those tests too.
    static const std::vector<std::string> contents = {
        Generated(10684, false, 1), "", Generated(70000, true, 2), Generated(300000, false, 3)};
    return contents;
}

// A library of the given flags whose index "install" has one "file" element per content.
std::string MakeLibrary(uint32_t flags, const std::vector<std::string>& contents = Contents())
{
    YXMLItem index;
    index.name = "install";
    index.SetAttribute("name", "Test");
    YMemoryStream out;
    YPayloadWriter writer(out, flags);
    for (size_t i = 0; i < contents.size(); ++i) {
        YXMLItem* file = index.AddSubItem("file");
        // Only the name is set here; the filestart and filesize that OpenEntry demands are left to
        // the writer.
        file->SetAttribute("name", YString::FromInt64(int64_t(i)));
        YMemoryStream source;
        source.Write(contents[i].data(), int(contents[i].size()));
        // Writing left the position at the end, so without this the writer would find nothing left
        // to read.
        source.Seek(0, Y_SEEK_BEGIN);
        writer.AddEntry(*file, source);
    }
    // The index goes in last, when the places of the entries are known.
    writer.Finish(index);
    return ContentsOf(out);
}

std::string Digest(const std::string& bytes)
{
    // Returns the 16 raw bytes stored in the footer, not the hex text.
    YMD5Stream md5;
    md5.Write(bytes.data(), int(bytes.size()));
    md5.Finalize();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    return ContentsOf(digest);
}

std::string LittleEndian(uint64_t value, int count)
{
    std::string bytes;
    // Lowest byte first: 0x200001 with count 8 gives 01 00 20 and then five zero bytes.
    for (int i = 0; i < count; ++i)
        bytes.push_back(char(value >> (8 * i)));
    return bytes;
}

// A library put together by hand: the digest is taken over used, the index as used.
std::string Assemble(const std::string& entries, const std::string& stored, const std::string& used,
                     uint64_t storedLength, uint32_t flags)
{
    // The footer is 16 + 8 + 4 = 28 bytes. For a compressed index, stored holds the packed bytes
    // and used the unpacked document; passing texts that do not belong together makes a digest
    // mismatch.
    return entries + stored + Digest(used) + LittleEndian(storedLength, 8) + LittleEndian(flags, 4);
}

// A plain library (flags 0) whose index is document.
std::string PlainIndexLibrary(const std::string& document)
{
    return Assemble("", document, document, document.size(), 0);
}

// A library opened over its bytes in memory.
struct Opened {
    // An exception from Open leaves the constructor, and OpenFailure relies on that to see it.
    explicit Opened(const std::string& bytes)
    {
        stream.Write(bytes.data(), int(bytes.size()));
        stream.Seek(0, Y_SEEK_BEGIN);
        library.Open(&stream);
    }
    YXMLItem* File(int index) { return library.GetChild(index); }

    // Declared before the library, and therefore destroyed after it, because the library works on
    // this stream through a pointer.
    YMemoryStream stream;
    YLargeResourceLibrary library;
};

std::string OpenFailure(const std::string& bytes)
{
    // Gives "none" when the library opens, so intact bytes can sit in the same tables as broken
    // ones.
    return Failure([&] { Opened opened(bytes); });
}

// These are compared with the whole result of Failure, so the wording and the number after the
// slash both count.
const std::string kCorrupt = "Resource library file is corrupt. / 0";
const std::string kInvalidFormat = "Invalid large resource library format. / 0";
const std::string kReadError = "Could not read required data from stream. / 256";

TEST(YLargeResourceLibrary, OpensEveryFlagCombinationAndYieldsEachEntryExactly)
{
    // Flags 0 and 6 leave bit 0 clear and give plain entries. With 6 the bzip2 bit is still set,
    // so the two properties must be reported independently.
    for (uint32_t flags : {7u, 3u, 0u, 5u, 6u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        Opened opened(MakeLibrary(flags));
        YLargeResourceLibrary& library = opened.library;
        EXPECT_EQ(library.AreEntriesCompressed(), (flags & 1) != 0);
        EXPECT_EQ(library.IsBZip2(), (flags & 4) != 0);
        EXPECT_EQ(U16(library.name), u"install");
        EXPECT_EQ(U16(library.GetAttribute("name", "")), u"Test");
        ASSERT_EQ(library.GetChildCount(), int(Contents().size()));
        for (int i = 0; i < library.GetChildCount(); ++i) {
            auto entry = library.OpenEntry(opened.File(i), false);
            EXPECT_EQ(ReadAll(*entry, 1000), Contents()[size_t(i)]) << "entry " << i;
            EXPECT_TRUE(entry->AtEnd());
            char byte;
            // Reading at the end returns 0 and does not throw.
            EXPECT_EQ(entry->Read(&byte, 1), 0);
            // Plain entries are windows straight onto the library's stream.
            EXPECT_EQ(entry->GetSubstream() == &opened.stream, flags % 2 == 0);
        }
    }
}

TEST(YLargeResourceLibrary, CompressedEntriesSeekForwardOnlyPlainEntriesAnywhere)
{
    const std::string& text = Contents()[3];
    Opened compressed(MakeLibrary(kPayloadFlags));
    auto entry = compressed.library.OpenEntry(compressed.File(3), false);
    // A forward seek on a compressed entry has to land on the right byte of the unpacked text, not
    // of the stored data.
    entry->Seek(200000, Y_SEEK_BEGIN);
    EXPECT_EQ(ReadAll(*entry), text.substr(200000));
    // The entry has been read to its end by now, so offset 10 lies behind the position and is
    // refused.
    EXPECT_EQ(Thrown([&] { entry->Seek(10, Y_SEEK_BEGIN); }).code, Y_ERROR_NOT_IMPLEMENTED);

    Opened plain(MakeLibrary(0));
    auto window = plain.library.OpenEntry(plain.File(3), false);
    window->Seek(250000, Y_SEEK_BEGIN);
    // 250000 - 50000 = 200000, reached by going backwards, which a compressed entry cannot do.
    window->Seek(-50000, Y_SEEK_CURRENT);
    EXPECT_EQ(ReadAll(*window), text.substr(200000));
}

TEST(YLargeResourceLibrary, FooterFailures)
{
    const std::string good = MakeLibrary(kPayloadFlags);
    // Offsets from here: digest at 0, stored length at 16, flags at 24.
    const size_t footer = good.size() - 28;
    // Replaces only the 8 length bytes and leaves the digest and flags intact.
    auto withLength = [&](uint64_t length) {
        return good.substr(0, footer + 16) + LittleEndian(length, 8) + good.substr(footer + 24);
    };
    std::string flipped = good;
    flipped[footer + 5] ^= 0x01;
    const std::string index1MiB(1 << 20, ' ');
    // The length cases fail in two ways: over 2 MiB is a format error, while a length within that
    // limit but larger than what precedes the footer counts as corruption. The value 2^40 + 100
    // would look like a harmless 100 if cut to 32 bits. In the last case only a space differs
    // between the stored index and the digested one.
    struct Case {
        const char* what;
        std::string bytes;
        std::string failure;
    } cases[] = {
        {"intact", good, "none"},
        {"one digest byte changed", flipped, kCorrupt},
        {"length 2 MiB + 1", withLength(0x200001), kInvalidFormat},
        {"a high length bit set", withLength((uint64_t(1) << 40) | 100), kInvalidFormat},
        {"length beyond the library", withLength(good.size()), kCorrupt},
        {"index as used differs from the stored digest",
         Assemble("", "<install/>", "<install />", 10, 0), kCorrupt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenFailure(c.bytes), c.failure) << c.what;
}

TEST(YLargeResourceLibrary, StoredIndexOfAtMostTwoMebibytes)
{
    // A comment pads the plain index to the size wanted.
    auto document = [](size_t size) {
        // The filler is whatever head and tail leave over, so the document has exactly the
        // requested size and stays well-formed.
        std::string head = "<install name=\"big\"><!--", tail = "--></install>";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    // 0x200000 bytes is 2 MiB and still allowed; one byte more is refused.
    Opened opened(PlainIndexLibrary(document(0x200000)));
    EXPECT_EQ(U16(opened.library.GetAttribute("name", "")), u"big");
    EXPECT_EQ(OpenFailure(PlainIndexLibrary(document(0x200001))), kInvalidFormat);
}

TEST(YLargeResourceLibrary, UnpackedIndexIsBounded)
{
    // A few kilobytes of bzip2 that would unpack to more than 64 MiB.
    std::string huge = "<install name=\"bomb\"><!--" + std::string(65u << 20, 'x') + "--></install>";
    YMemoryStream packed;
    {
        // Terminate completes the bzip2 data, and the scope ends the writer's life before the
        // packed bytes are taken out.
        YBZIPStream writer(&packed, 1, 100);
        writer.Write(huge.data(), int(huge.size()));
        writer.Terminate();
    }
    std::string stored = ContentsOf(packed);
    // Keeps the stored size within its own limit, so that the refusal below must come from the
    // unpacked size. The digest is taken over the full document and cannot be the cause either.
    ASSERT_LT(stored.size(), 0x200000u);
    EXPECT_EQ(OpenFailure(Assemble("", stored, huge, stored.size(), 7)), kInvalidFormat);
}

TEST(YLargeResourceLibrary, LibraryShorterThanItsFooter)
{
    YTestSandbox dir;
    // 27 is one byte short of a footer.
    for (size_t size : {0, 1, 27}) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::string path = dir.Path("short" + std::to_string(size));
        WriteFile(path, std::string(size, 'x'));
        YStdFileStream file(YString::FromBytes(path.c_str()), Y_FILE_READ);
        YLargeResourceLibrary fromFile;
        // Going back 28 bytes from the end would land before the start of the file, which a file
        // stream refuses.
        EXPECT_EQ(Failure([&] { fromFile.Open(&file); }), "Could not perform file seek. / 256");
        // A window stops at its start instead; the footer's fields then come short.
        YSizeStream window(&file, false, true, 0, int64_t(size));
        YLargeResourceLibrary fromWindow;
        EXPECT_EQ(Failure([&] { fromWindow.Open(&window); }), kReadError);
    }
}

TEST(YLargeResourceLibrary, IndexThatDoesNotParseWhole)
{
    // The index must contain a complete root element. Text after it is ignored, but an empty
    // document, a lone declaration, a missing or mismatched end tag and an unclosed quote are all
    // format errors.
    struct Case {
        const char* document;
        std::string failure;
    } cases[] = {
        {"<install name=\"a\"><file name=\"b\"/></install>", "none"},
        {"<install/> trailing text is never read", "none"},
        {"", kInvalidFormat},
        {"just some text", kInvalidFormat},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", kInvalidFormat},
        {"<install name=\"a\"><file name=\"b\"/>", kInvalidFormat},
        {"<install><files></install>", kInvalidFormat},
        {"<install><file name=\"b></install>", kInvalidFormat},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        std::string bytes = PlainIndexLibrary(c.document);
        stream.Write(bytes.data(), int(bytes.size()));
        // Declared outside the lambda so that it can still be inspected after Open has thrown.
        YLargeResourceLibrary library;
        // The stream is passed while positioned at its end; Open finds the footer by itself.
        EXPECT_EQ(Failure([&] { library.Open(&stream); }), c.failure) << c.document;
        if (c.failure != "none") {
            // No part of a broken definition is left to act on.
            EXPECT_EQ(library.GetChildCount(), 0) << c.document;
            EXPECT_TRUE(library.name.IsEmpty()) << c.document;
        }
    }
}

TEST(YLargeResourceLibrary, EntryPlacesAreChecked)
{
    // The limits depend on the flags: the size of a compressed entry is its unpacked size and is
    // not held against the library's length, while a plain entry must fit inside it. Starting at 1
    // with the largest 64-bit size, start plus size would overflow, so that row fails if the
    // bounds check wraps around. The most negative start does the same for code that negates it.
    struct Case {
        uint32_t flags;
        const char* filestart;  // null: missing
        const char* filesize;
        std::string failure;
    } cases[] = {
        {7, "0", "10684", "none"},
        {7, "0", nullptr, "Could not find required attribute (filesize). / 0"},
        {7, nullptr, "5", "Could not find required attribute (filestart). / 0"},
        {7, "0", "-1", kInvalidFormat},
        {7, "-5", "10", kInvalidFormat},
        {7, "-9223372036854775808", "10", kInvalidFormat},
        {7, "999999999", "10", kInvalidFormat},
        // An unpacked size may exceed the library; a stored one may not.
        {7, "0", "999999999", "none"},
        {0, "0", "999999999", kInvalidFormat},
        {0, "10", "-1", kInvalidFormat},
        {0, "1", "9223372036854775807", kInvalidFormat},
    };
    for (const Case& c : cases) {
        Opened opened(MakeLibrary(c.flags));
        // The element is not part of the library's index; OpenEntry goes by the attributes it is
        // given.
        YXMLItem element;
        element.name = "file";
        if (c.filestart)
            element.SetAttribute("filestart", c.filestart);
        if (c.filesize)
            element.SetAttribute("filesize", c.filesize);
        // The entry is opened but never read, which is why a compressed one with an oversized
        // filesize still gives "none" here.
        EXPECT_EQ(Failure([&] { opened.library.OpenEntry(&element, false); }), c.failure)
            << c.flags << " " << (c.filestart ? c.filestart : "-") << " "
            << (c.filesize ? c.filesize : "-");
    }
}

TEST(YLargeResourceLibrary, EntryYieldsItsSizeAndNotAByteLessOrMore)
{
    for (uint32_t flags : {7u, 3u}) {
        const std::string& text = Contents()[0];
        // The text has 10684 bytes, so the sizes tried are 10584, 10684 and 10685.
        struct Case {
            int64_t size;
            std::string failure;
        } cases[] = {
            {int64_t(text.size()) - 100, "none"},  // the decoder could give more
            {int64_t(text.size()), "none"},
            {int64_t(text.size()) + 1, kReadError},  // the stored stream ends first
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("flags " + std::to_string(flags) + ", size " + std::to_string(c.size));
            Opened opened(MakeLibrary(flags));
            // Changes only the loaded index; the stored data stays as packed. Opening a new
            // library for each case keeps the change from carrying over.
            opened.File(0)->SetInt64Attribute("filesize", c.size);
            auto entry = opened.library.OpenEntry(opened.File(0), false);
            std::string read;
            // The shortage shows up while reading, not on opening, so the read is what gets
            // wrapped.
            EXPECT_EQ(Failure([&] { read = ReadAll(*entry, 4096); }), c.failure);
            if (c.failure == "none") {
                EXPECT_EQ(read, text.substr(0, size_t(c.size)));
            }
        }
    }
}

TEST(YLargeResourceLibrary, OpensInsideAWindowAtAnOffset)
{
    YTestSandbox dir;
    const std::string library = MakeLibrary(kPayloadFlags);
    const std::string program = Generated(5000, true, 9);
    std::string path = dir.Path("installer");
    // The library sits between 5000 bytes of other data and a 16-byte tail, so neither end of the
    // file is an end of the library.
    WriteFile(path, program + library + "YSFXYSFX" + LittleEndian(library.size(), 8));

    YStdFileStream file(YString::FromBytes(path.c_str()), Y_FILE_READ);
    // The window makes offset 5000 of the file its position 0 and hides the tail. Entry starts and
    // the footer must therefore be found relative to the window.
    YSizeStream window(&file, false, true, int64_t(program.size()), int64_t(library.size()));
    YLargeResourceLibrary opened;
    opened.Open(&window);
    for (int i = 0; i < opened.GetChildCount(); ++i) {
        auto entry = opened.OpenEntry(opened.GetChild(i), false);
        EXPECT_EQ(ReadAll(*entry), Contents()[size_t(i)]) << "entry " << i;
    }
    // A separate stream for an entry can only be made over a file stream, and here the library was
    // opened on a window.
    EXPECT_EQ(Failure([&] { opened.OpenEntry(opened.GetChild(0), true); }),
              "Cannot duplicate nonfile stream. / 0");
}

TEST(YLargeResourceLibrary, DuplicatedEntriesReadSideBySide)
{
    YTestSandbox dir;
    std::string path = dir.Path("setup.dat");
    WriteFile(path, MakeLibrary(kPayloadFlags));
    YLargeResourceLibrary library;
    // The library's own file stream has to be open before it is handed to Open.
    library.GetFileStream().Open(YString::FromBytes(path.c_str()), Y_FILE_READ);
    library.Open(&library.GetFileStream());

    // Passing true gives each entry its own stream. Sharing one would let each read move the
    // other's position.
    auto first = library.OpenEntry(library.GetChild(2), true);
    auto second = library.OpenEntry(library.GetChild(3), true);
    std::string a, b;
    char piece[4096];
    int got;
    // Takes up to 4096 bytes from each entry in turn and stops when a whole round brings nothing.
    // The shorter entry, 70000 bytes, keeps returning 0 while the 300000-byte one goes on.
    do {
        got = 0;
        for (auto [entry, out] : {std::pair{first.get(), &a}, std::pair{second.get(), &b}}) {
            int n = entry->Read(piece, sizeof piece);
            out->append(piece, size_t(n));
            got += n;
        }
    } while (got > 0);
    EXPECT_EQ(a, Contents()[2]);
    EXPECT_EQ(b, Contents()[3]);
    // The library's own stream was left alone.
    auto plain = library.OpenEntry(library.GetChild(0), false);
    EXPECT_EQ(ReadAll(*plain), Contents()[0]);
}

TEST(YLargeResourceLibrary, EntriesCompressedByTheSystemBzip2)
{
    // Compressible text and noise, packed by an independent encoder, show that reading does not
    // depend on the project's own compressor.
    std::vector<std::string> contents = {Generated(200000, false, 4), Generated(30000, true, 5)};
    std::string entries;
    YXMLItem index;
    index.name = "install";
    for (const std::string& content : contents) {
        ToolRun run = RunTool("bzip2 -c -9", content);
        ASSERT_EQ(run.exitCode, 0) << "the system's bzip2 is needed";
        YXMLItem* file = index.AddSubItem("file");
        // Must be taken before the output is appended: the first entry starts at 0, the second at
        // the packed length of the first.
        file->SetInt64Attribute("filestart", int64_t(entries.size()));
        // This is the unpacked size, whereas filestart counts packed bytes.
        file->SetInt64Attribute("filesize", int64_t(content.size()));
        entries += run.output;
    }
    YMemoryStream out;
    out.Write(entries.data(), int(entries.size()));
    // Appends the index behind the entries already in the stream, so their offsets stay valid.
    YWriteLibraryIndex(out, index, kPayloadFlags);

    Opened opened(ContentsOf(out));
    for (size_t i = 0; i < contents.size(); ++i) {
        auto entry = opened.library.OpenEntry(opened.File(int(i)), false);
        EXPECT_EQ(ReadAll(*entry), contents[i]) << "entry " << i;
    }
}

} // namespace
