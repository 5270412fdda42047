/*
 * Pins down how the text codecs turn bytes into strings and back, on whole buffers and line by
 * line through YBufferedReader and YBufferedWriter. FindCodec looks a codec up by name in a shared
 * registry; the codec then works on the buffer of a reader or writer, which has a ByteStream as
 * its source or target. ByteStream can hand out few bytes at a time, record the size of its writes
 * and fail on demand, so the tests can place a refill or a failure inside a character. Decoded
 * lines must not depend on where such a refill falls.
 */
#include "core/YException.h"
#include "io/streams/YBufferedReader.h"
#include "io/streams/YBufferedWriter.h"
#include "io/text/YCodePages.h"
#include "io/text/YEncoding.h"
#include "io/streams/YStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using YEncoding::Codec;
using YEncoding::FindCodec;

// A stream over a byte string. Reads deliver at most maxRead bytes each; at the end of the data a
// read returns 0, or throws what failAtEnd names. Writes are recorded with their sizes and fail
// when failWrites is set.
class ByteStream : public YStream {
public:
    enum Failure { kNone, kYException, kOtherException };

    explicit ByteStream(std::string bytes = "", int maxRead = 1 << 30)
        : data(std::move(bytes)), maxRead(maxRead) {}

    // Gives the smallest of count, maxRead and what is left. The chosen failure comes when no byte
    // is left, so the data before it is still delivered: "ab\ncd" with maxRead 2 gives 2, 2 and 1
    // bytes and then throws.
    int Read(void* buffer, int count) override
    {
        int n = std::min({count, maxRead, int(data.size()) - position});
        if (n <= 0 && count > 0) {
            if (failAtEnd == kYException)
                throw YException("source failed", Y_ERROR_STREAM);
            if (failAtEnd == kOtherException)
                throw std::runtime_error("source broke");
        }
        n = std::max(n, 0);
        std::copy_n(data.begin() + position, n, static_cast<char*>(buffer));
        position += n;
        return n;
    }
    void Write(const void* bytes, int count) override
    {
        if (failWrites)
            throw YException("target failed", Y_ERROR_STREAM);
        writes.push_back(count);
        written.append(static_cast<const char*>(bytes), size_t(count));
    }

    std::string data;
    int maxRead;
    int position = 0;
    Failure failAtEnd = kNone;
    bool failWrites = false;
    std::vector<int> writes;
    std::string written;
};

std::string BufferBytes(const YSharedByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetSize()));
}

YSharedByteBuffer Buffer(const std::string& bytes)
{
    YSharedByteBuffer buffer;
    buffer.GetBuffer().Resize(int(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer.GetBuffer().GetData());
    return buffer;
}

YString UnitsText(const std::u16string& units)
{
    return YString::FromUnits(units.data(), int(units.size()));
}

// Every line a reader gives until ReadLine returns false (at most limit lines).
std::vector<std::u16string> DecodedLines(YBufferedReader& reader, int limit = 20)
{
    std::vector<std::u16string> lines;
    // Starts with text so that the check below proves ReadLine itself empties the line when it
    // returns false.
    YString line("stale");
    // The limit is tested first, so a reader that does not report its end stops after limit lines
    // and shows up as a failure instead of a hang.
    while (int(lines.size()) < limit && reader.GetCodec()->ReadLine(reader.GetBuffer(), line))
        lines.push_back(U16(line));
    EXPECT_TRUE(line.IsEmpty()) << "a false ReadLine leaves the line empty";
    return lines;
}

} // namespace

TEST(YEncoding, FindCodecByName)
{
    struct Case { YString name; const char16_t* codec; };
    // The result is the codec's own main name, whichever alias and letter case was asked for:
    // cp1252 gives windows-1252. The empty name stands for ascii.
    const Case cases[] = {
        {"", u"ascii"},
        {"UTF-8", u"utf8"}, {"Utf8", u"utf8"}, {"utf-8", u"utf8"},
        {"UTF-16", u"utf16"}, {"uTf16", u"utf16"},
        {"iso-8859-1", u"windows-1252"}, {"cp1252", u"windows-1252"}, {"WINDOWS-1252", u"windows-1252"},
        {"LATIN2", u"ISO-8859-2"}, {YString(u"L\u00C1TIN2"), u"ISO-8859-2"},  // accents fold too
        {"koi8-ru", u"KOI8-U"}, {"iso 8859-8-i", u"ISO-8859-8"}, {"apple roman", u"Apple Roman"},
        {YString::FromBytes("HP-Roman8"), u"roman8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(FindCodec(c.name)->GetName()), c.codec) << testing::PrintToString(c.name);
}

TEST(YEncoding, EveryCodePageNameFindsItsTableCodec)
{
    int names = 0;
    for (const YCodePage& page : kYCodePages) {
        for (const char* name : page.names) {
            if (!name)
                break;
            ++names;
            for (const YString& variant : {YString(name), YString(name).ToLower()}) {
                auto* codec = dynamic_cast<YEncoding::TableCodec*>(FindCodec(variant));
                ASSERT_NE(codec, nullptr) << name;
                EXPECT_EQ(codec->GetCodePage(), &page) << name;
                EXPECT_EQ(U16(codec->GetName()), U16(YString(page.names[0])));
            }
        }
    }
    // Catches names lost from the table, which the loop itself would pass over; it has to change
    // along with the table.
    EXPECT_EQ(names, 72);
}

TEST(YEncoding, UnknownNamesThrow)
{
    // ascii is what the default codec calls itself, yet it is no name to look up: the empty string
    // finds that codec.
    for (const char* name : {"ascii", "utf-32", "ISO-8859-15", "latin"}) {
        EXPECT_YEXCEPTION(FindCodec(name),
                          u"No codec found for encoding " + U16(YString(name)) + u".", 0);
    }
    ByteStream stream;
    EXPECT_YEXCEPTION(YBufferedWriter writer(&stream, "ascii"),
                      u"No codec found for encoding ascii.", 0);
    EXPECT_TRUE(stream.written.empty());
}

TEST(YEncoding, RegistryIsFilledOnceWhenThreadsLookUpTogether)
{
    std::vector<YString> names;
    std::vector<const Codec*> expected;
    for (const YCodePage& page : kYCodePages)
        for (const char* name : page.names)
            if (name) {
                names.push_back(name);
                // Taken before the registry is cleared, so the comparison by pointer below demands
                // that a refilled registry hands out the same codec objects.
                expected.push_back(FindCodec(name));
            }
    for (int round = 0; round < 30; ++round) {
        YEncoding::ClearRegistry();
        // Holds the threads back until all six exist, so that their first lookups meet an empty
        // registry together.
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                for (size_t i = 0; i < names.size(); ++i) {
                    // Offsets of 11 make the threads start with different names while the registry
                    // is being filled; with 72 names thread 5 starts at 55 and wraps round to 0.
                    size_t k = (i + size_t(t) * 11) % names.size();
                    // An exception leaving a thread's function would end the program, so it is
                    // counted as a wrong answer.
                    try {
                        if (FindCodec(names[k]) != expected[k])
                            ++wrong;
                    } catch (const YException&) {
                        ++wrong;
                    }
                }
            });
        }
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

TEST(YEncoding, DecodeWholeBuffers)
{
    // The byte strings are split before letters such as A and B, which would otherwise count as
    // further hex digits of the escape, and carry a length where they hold a zero.
    struct Case { const char* codec; std::string bytes; std::u16string text; };
    // Worked values: C1 81 gives 1 << 6 | 1 = 41, the letter A, though the form is overlong; ED A0
    // 80 gives D800, half a surrogate pair, and F7 BF BF BF gives 1FFFFF, above 10FFFF, so both
    // become U+FFFD.
    const Case cases[] = {
        // UTF-8: marks dropped, broken sequences give U+0001 and eat the breaking byte, stray
        // bytes vanish, 0 ends the text, forms are taken as they stand
        {"utf8", "\xEF\xBB\xBF" "A", u"A"},
        {"utf8", "\xC3" "A", u"\u0001"},
        {"utf8", "\x80" "A", u"A"},
        {"utf8", "\xF8\xFF" "A", u"A"},
        {"utf8", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"utf8", std::string("A\0B", 3), u"A"},
        {"utf8", "A\xE2\x82", u"A"},
        {"utf8", "\xC1\x81", u"A"},
        {"utf8", "\xED\xA0\x80", u"\xFFFD"},
        {"utf8", "x\xEF\xBB\xBFy", u"xy"},
        {"utf8", "\xF7\xBF\xBF\xBF", u"\xFFFD"},
        // UTF-16: a mark is an ordinary unit here, an odd last byte is ignored
        {"utf16", std::string("\xFF\xFE" "A\0", 4), u"\xFEFF" u"A"},
        {"utf16", std::string("A\0\x10\x04" "B", 5), u"A\u0410"},
        {"utf16", std::string("A\0\0\0B\0", 6), u"A"},
        // ASCII: bytes widen
        {"", std::string("A\xE9\0B", 4), u"A\u00E9"},
        // code page
        {"windows-1252", std::string("\x80\x81" "a\0b", 5), u"\u20AC\uFFFDa"},
        {"ISO-8859-2", "\xA1\x85", u"\u0104\u0085"},
    };
    for (const Case& c : cases) {
        YString text = FindCodec(c.codec)->Decode(Buffer(c.bytes));
        EXPECT_EQ(U16(text), c.text) << c.codec << " " << testing::PrintToString(c.bytes);
    }
}

TEST(YEncoding, EncodeWholeTexts)
{
    struct Case { const char* codec; YString text; bool terminate; std::string bytes; };
    // Terminating adds one zero character: one byte in utf8, two in utf16. A lone surrogate
    // becomes U+FFFD, EF BF BD in bytes. The ascii codec folds U+00E9 to e, while a code page
    // leaves out what it lacks: U+4E00 vanishes. U+FFFD goes out as 8F, a byte windows-1252 does
    // not define.
    const Case cases[] = {
        {"utf8", UnitsText(u"\xD83D\xDE00" u"A"), false, "\xF0\x9F\x98\x80" "A"},
        {"utf8", UnitsText(u"\xD800" u"A"), false, "\xEF\xBF\xBD" "A"},
        {"utf8", UnitsText(u"\xDC00"), false, "\xEF\xBF\xBD"},
        {"utf8", UnitsText(u"A\xD800"), false, "A\xEF\xBF\xBD"},
        {"utf8", UnitsText(u"\u00E9\u0800"), false, "\xC3\xA9\xE0\xA0\x80"},
        {"utf8", YString("\xE9"), true, std::string("\xC3\xA9\0", 3)},  // a literal's bytes widen
        {"utf16", YString("A"), true, std::string("A\0\0\0", 4)},
        {"utf16", UnitsText(u"\u0410"), false, "\x10\x04"},
        {"", UnitsText(u"\u00E9x"), false, "ex"},
        {"", YString("\xE9"), true, std::string("e\0", 2)},
        {"windows-1252", UnitsText(u"a\u20AC\u4E00\u00E9"), false, "a\x80\xE9"},
        {"windows-1252", UnitsText(u"\uFFFD"), true, std::string("\x8F\0", 2)},
        {"ISO-8859-7", UnitsText(u"\u20AC\u03B1"), false, "\xE1"},
    };
    for (const Case& c : cases) {
        YSharedByteBuffer bytes = FindCodec(c.codec)->Encode(c.text, c.terminate);
        EXPECT_EQ(BufferBytes(bytes), c.bytes) << c.codec << " " << testing::PrintToString(c.text);
    }
}

TEST(YEncoding, WriterEncodesIntoItsBufferAndFlushesWhenFull)
{
    struct Case { const char* codec; YString text; std::string bytes; };
    // A UTF-16 writer begins with the mark FF FE, the others begin with the text; a line ends in a
    // single line feed, two bytes long in UTF-16.
    const Case cases[] = {
        {"utf16", UnitsText(u"x"), std::string("\xFF\xFEx\0\n\0", 6)},
        {"utf-8", UnitsText(u"\u00E9"), "\xC3\xA9\n"},
        {"", UnitsText(u"\u00E9"), "\xE9\n"},  // unlike Encode, no folding
        {"CP1252", UnitsText(u"\u20AC\u4E00"), "\x80\n"},
    };
    for (const Case& c : cases) {
        ByteStream stream;
        YBufferedWriter writer(&stream, c.codec);
        writer.GetCodec()->WriteLine(writer.GetBuffer(), c.text);
        writer.Detach();
        EXPECT_EQ(stream.written, c.bytes) << c.codec;
        EXPECT_EQ(writer.GetCodec(), nullptr);
    }

    ByteStream stream;
    {
        YBufferedWriter writer(&stream, "utf8");
        writer.GetCodec()->Write(writer.GetBuffer(), YString::FromBytes(std::string(1500, 'a').c_str()));
        EXPECT_EQ(stream.writes, std::vector<int>{1024});
    }
    // 1500 - 1024 = 476. The extra parentheses keep the macro from splitting its arguments at the
    // comma between the braces.
    EXPECT_EQ(stream.writes, (std::vector<int>{1024, 476})) << "the destructor writes the rest";
}

TEST(YEncoding, UTF16WriterKeepsBothBytesOfAUnitInOneWrite)
{
    ByteStream stream;
    YBufferedWriter writer(&stream, "utf16");
    YBufferedWriter::Buffer& buffer = writer.GetBuffer();
    FindCodec("")->Write(buffer, "a");  // one byte makes the fill odd
    writer.GetCodec()->Write(buffer, YString::FromBytes(std::string(512, 'b').c_str()));
    writer.Detach();
    // The mark goes out as two writes of one byte. Then a and 511 units fill 1 + 1022 = 1023
    // bytes; the last unit needs two and finds one free, so the buffer is written early and the
    // unit follows alone.
    EXPECT_EQ(stream.writes, (std::vector<int>{1, 1, 1023, 2}));
    EXPECT_EQ(stream.written.size(), 2u + 1u + 1024u);
    EXPECT_EQ(stream.written.substr(1023, 4), std::string("b\0b\0", 4));
}

TEST(YEncoding, WriterFailures)
{
    ByteStream stream;
    YBufferedWriter writer(&stream, "utf8");
    writer.GetCodec()->Write(writer.GetBuffer(), "x");
    stream.failWrites = true;
    EXPECT_YEXCEPTION(writer.Detach(), u"target failed", Y_ERROR_STREAM);
    // As long as the whole buffer, so this Write has to empty it and meets the failing stream.
    const YString kilobyte = YString::FromBytes(std::string(1024, 'y').c_str());
    EXPECT_YEXCEPTION(writer.GetCodec()->Write(writer.GetBuffer(), kilobyte), u"target failed",
                      Y_ERROR_STREAM);

    // The destructor cannot report the failure; it must not end the program either.
    ByteStream failing;
    {
        YBufferedWriter dropped(&failing, "utf8");
        dropped.GetCodec()->Write(dropped.GetBuffer(), "lost");
        // Set after Write, which has only filled the buffer, so the destructor makes the first
        // write and meets the failure.
        failing.failWrites = true;
    }
    EXPECT_TRUE(failing.written.empty());
}

TEST(YEncoding, ReaderChecksTheByteOrderMark)
{
    ByteStream marked(std::string("\xFF\xFE" "A\0", 4));
    YBufferedReader reader(&marked, "UTF-16", 1024);
    EXPECT_EQ(DecodedLines(reader), std::vector<std::u16string>{u"A"});

    ByteStream utf8Marked("\xEF\xBB\xBF" "A\n");
    YBufferedReader utf8(&utf8Marked, "utf8", 1024);
    EXPECT_EQ(DecodedLines(utf8), std::vector<std::u16string>{u"A"})
        << "the mark vanishes in decoding";

    struct Case { std::string bytes; const char16_t* message; int code; };
    // The constructor itself reads the two bytes of the mark. Fewer than two is a read failure;
    // two others, such as FE FF of the opposite byte order or plain text, are refused with code 0.
    const Case cases[] = {
        {"", u"Could not read required data from stream.", Y_ERROR_STREAM},
        {"\xFF", u"Could not read required data from stream.", Y_ERROR_STREAM},
        {"\xFE\xFF", u"Invalid UTF8 header.", 0},
        {std::string("A\0", 2), u"Invalid UTF8 header.", 0},
    };
    for (const Case& c : cases) {
        ByteStream stream(c.bytes);
        EXPECT_YEXCEPTION(YBufferedReader failing(&stream, "utf16", 1024), c.message, c.code);
    }
}

// Line ends are the same for every codec of one byte per character, whatever the buffer size and
// however few bytes each read of the source delivers.
TEST(YEncoding, ReadLineEndsLinesAtLineFeedOrZeroAndDropsCarriageReturns)
{
    struct Case { std::string bytes; std::vector<std::u16string> lines; };
    const std::u16string hundred(100, u'c');
    // Trace of "a\rb\r\r\n\n": the carriage returns drop out and leave ab, a line feed and
    // another, so two lines, the second empty. A final line feed opens no further line, and a lone
    // carriage return gives none at all.
    const Case cases[] = {
        {"a\r\nb", {u"a", u"b"}},
        {"a\nb\n", {u"a", u"b"}},
        {"a\rb\r\r\n\n", {u"ab", u""}},
        {"\n", {u""}},
        {"\r", {}},
        {"", {}},
        {std::string("a\0b", 3), {u"a", u"b"}},
        {std::string(100, 'c'), {hundred}},
        {std::string(100, 'c') + "\n" + std::string(100, 'c'), {hundred, hundred}},
    };
    for (const char* codec : {"", "utf8", "windows-1252"}) {
        for (int size : {1, 3, 1024}) {
            for (int maxRead : {1, 1 << 30}) {
                for (const Case& c : cases) {
                    ByteStream stream(c.bytes, maxRead);
                    YBufferedReader reader(&stream, codec, size);
                    EXPECT_EQ(DecodedLines(reader), c.lines)
                        << codec << " size " << size << " " << testing::PrintToString(c.bytes);
                }
            }
        }
    }
}

TEST(YEncoding, ReadLineDecodesPerCodec)
{
    struct Case { const char* codec; std::string bytes; std::vector<std::u16string> lines; };
    // C0 8A decodes to 0 << 6 | 0A, a line feed, and C0 8D to a carriage return in the same way.
    // The long UTF-16 case has 13 bytes, so its last byte, B, is half a unit and is dropped.
    const Case cases[] = {
        {"", "\xE9\x80\n", {u"\u00E9\u0080"}},
        {"windows-1252", "\xE9\x80\x81\n", {u"\u00E9\u20AC\uFFFD"}},
        // a line feed that breaks a sequence is eaten with it
        {"utf8", "x\xE9\ny\n", {u"x\u0001y"}},
        {"utf8", "\xEF\xBB\xBFx\n\xF0\x9F\x98\x80\n", {u"x", u"\xD83D\xDE00"}},
        // overlong forms of line feed and carriage return act as those
        {"utf8", "a\xC0\x8A" "b\xC0\x8D" "c", {u"a", u"bc"}},
        {"utf8", "a\xE2\x82", {u"a"}},
        {"utf8", "\x80\xFF" "a", {u"a"}},
        // UTF-16 tests whole units: the low byte 0A of U+010A is no line feed
        {"utf16", std::string("\xFF\xFE\x10\x04\x0A\x01\x0D\x00\x0A\x00" "A\0" "B", 13),
         {u"\u0410\u010A", u"A"}},
        {"utf16", std::string("\xFF\xFE" "a\0\0\0b\0", 8), {u"a", u"b"}},
        {"utf16", "\xFF\xFE" "a", {}},
    };
    for (const Case& c : cases) {
        // Sizes begin at 2, the length of one UTF-16 unit; in buffers of 3 and 5 bytes a unit or a
        // UTF-8 sequence can lie across the end.
        for (int size : {2, 3, 5, 1024}) {
            for (int maxRead : {1, 1 << 30}) {
                ByteStream stream(c.bytes, maxRead);
                YBufferedReader reader(&stream, c.codec, size);
                EXPECT_EQ(DecodedLines(reader), c.lines)
                    << c.codec << " size " << size << " " << testing::PrintToString(c.bytes);
            }
        }
    }
}

TEST(YEncoding, AnotherCodecReadsOnFromTheNextLine)
{
    ByteStream stream("<?xml encoding=\"ISO-8859-7\"?>\n\xE1\xE2\n\xC3\xA9\n");
    YBufferedReader reader(&stream, "utf-8", 1024);
    YString line;
    ASSERT_TRUE(reader.GetCodec()->ReadLine(reader.GetBuffer(), line));
    EXPECT_EQ(U16(line), u"<?xml encoding=\"ISO-8859-7\"?>");
    // The first ReadLine took in all three lines, so the codec change below works only if the
    // reader keeps the later lines as undecoded bytes in its buffer.
    EXPECT_EQ(stream.position, int(stream.data.size())) << "everything is buffered already";

    reader.SetCodec(FindCodec("ISO-8859-7"));
    ASSERT_TRUE(reader.GetCodec()->ReadLine(reader.GetBuffer(), line));
    EXPECT_EQ(U16(line), u"\u03B1\u03B2");

    // C3 A9 is one character in UTF-8 but two in ISO-8859-7, so the result shows which codec was
    // used.
    reader.SetCodec(FindCodec("utf8"));
    ASSERT_TRUE(reader.GetCodec()->ReadLine(reader.GetBuffer(), line));
    EXPECT_EQ(U16(line), u"\u00E9");
    EXPECT_FALSE(reader.GetCodec()->ReadLine(reader.GetBuffer(), line));
}

TEST(YEncoding, AFailingSourceEndsTheData)
{
    for (const char* codec : {"", "utf8", "KOI8-R"}) {
        // The reads give ab, then a line feed with c, then d, and the next one throws. The reader
        // takes that as the end, so cd still comes out as a line.
        ByteStream stream("ab\ncd", 2);
        stream.failAtEnd = ByteStream::kYException;
        YBufferedReader reader(&stream, codec, 1024);
        EXPECT_EQ(DecodedLines(reader), (std::vector<std::u16string>{u"ab", u"cd"})) << codec;
    }
    ByteStream utf16(std::string("\xFF\xFE" "a\0b", 5));
    utf16.failAtEnd = ByteStream::kYException;
    YBufferedReader reader16(&utf16, "utf16", 1024);
    EXPECT_EQ(DecodedLines(reader16), std::vector<std::u16string>{u"a"});

    ByteStream broken("ab");
    broken.failAtEnd = ByteStream::kOtherException;
    YBufferedReader reader(&broken, "utf8", 1024);
    YString line;
    EXPECT_THROW(reader.GetCodec()->ReadLine(reader.GetBuffer(), line), std::runtime_error)
        << "only YExceptions count as the end";
}
