/*
 * Tests what a stream class inherits from YStream: line reading, forward seeking, zero filling,
 * copying, and text and hexadecimal output, all built on a few basic calls. One helper overrides
 * nothing and so shows the errors for services a class lacks. The other serves reads from memory
 * and notes the size of each read and write, so the tests can check the pieces a default works in
 * as well as its result. Its reads come from one buffer and its writes go to another, so writing
 * never changes what is read.
 */
#include "core/YException.h"
#include "io/streams/YStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A stream over a byte vector that provides only what a minimal stream class would (read, write,
// position, size) and records the calls, so the defaults of the base class show.
class RecordingStream : public YStream {
public:
    explicit RecordingStream(std::string bytes = "") : data(bytes.begin(), bytes.end()) {}

    int Read(void* buffer, int count) override
    {
        // Notes the count as asked for, before it is cut to what is left, so the tests see the
        // size of the request and not of the result.
        reads.push_back(count);
        // Gives 0 at the end and for a negative count, so copy_n never gets a negative length.
        int n = std::max(0, std::min(count, int(data.size()) - position));
        std::copy_n(data.begin() + position, n, static_cast<char*>(buffer));
        position += n;
        return n;
    }
    void Write(const void* bytes, int count) override
    {
        writes.push_back(count);
        written.append(static_cast<const char*>(bytes), size_t(count));
    }
    int64_t GetPosition() override { return position; }
    int64_t GetSize() override { return int64_t(data.size()); }

    std::vector<char> data;
    int position = 0;
    std::vector<int> reads, writes;
    std::string written;
};

// Overrides nothing, so each call lands in the base class.
class BareStream : public YStream {};

struct Line {
    std::string text;
    // What ReadLine returned: 0 for a finished line, 1 when the buffer filled up first, 2 when the
    // stream ended with no text to give.
    int code;
    bool operator==(const Line&) const = default;
    // GoogleTest finds this by its name and argument type, and uses it to show lines readably when
    // a comparison fails.
    friend void PrintTo(const Line& line, std::ostream* out)
    {
        *out << '"' << line.text << "\"/" << line.code;
    }
};

std::vector<Line> ReadLines(YStream& stream, int size, int calls)
{
    std::vector<Line> lines;
    // Filled with 'x' and never empty, so a line without its ending NUL would show up as extra
    // characters. One buffer serves all the calls, as in a caller's loop.
    std::vector<char> buffer(size_t(std::max(size, 1)), 'x');
    for (int i = 0; i < calls; ++i) {
        int code = stream.ReadLine(buffer.data(), size);
        lines.push_back({buffer.data(), code});
    }
    return lines;
}

} // namespace

TEST(YStream, OperationsAClassDoesNotProvideNameThemselves)
{
    BareStream stream;
    char byte;
    struct Case { const char* name; std::function<void()> call; };
    const Case cases[] = {
        {"return substream", [&] { stream.GetSubstream(); }},
        {"write to stream", [&] { stream.Write("x", 1); }},
        {"read from stream", [&] { stream.Read(&byte, 1); }},
        {"get stream position", [&] { stream.GetPosition(); }},
        {"flush stream", [&] { stream.Flush(); }},
        {"end of stream test", [&] { stream.AtEnd(); }},
        {"truncate stream", [&] { stream.Truncate(); }},
        {"stream size detection", [&] { stream.GetSize(); }},
    };
    for (const Case& c : cases) {
        EXPECT_YEXCEPTION(c.call(), "Service \"" + std::string(c.name) + "\" is not implemented.",
                          Y_ERROR_NOT_IMPLEMENTED)
            << c.name;
    }
    // The exception among the calls: IsOpen has a default answer, and it is true.
    EXPECT_TRUE(stream.IsOpen());
}

TEST(YStream, WriteZerosInPiecesOf1024)
{
    // 2500 zeros go out as 1024 + 1024 + 452, and a count of 0 makes no write at all.
    for (auto [count, pieces] : std::vector<std::pair<int64_t, std::vector<int>>>{
             {0, {}}, {1024, {1024}}, {2500, {1024, 1024, 452}}}) {
        RecordingStream stream;
        stream.WriteZeros(count);
        EXPECT_EQ(stream.writes, pieces) << count;
        EXPECT_EQ(stream.written, std::string(size_t(count), '\0'));
    }
}

TEST(YStream, ReadLineEndsAtLineFeedOrNulAndDropsCarriageReturns)
{
    struct Case { std::string bytes; int size; int calls; std::vector<Line> lines; };
    // A lone carriage return is dropped and then counts as no text, hence code 2. With a size of
    // 4, three characters fit beside the NUL. "def" gets code 1 although nothing follows it,
    // because the buffer is full before the end is noticed.
    const Case cases[] = {
        {"ab\r\r\nc", 256, 3, {{"ab", 0}, {"c", 0}, {"", 2}}},
        {"\r", 256, 1, {{"", 2}}},
        {"\n", 256, 2, {{"", 0}, {"", 2}}},
        {std::string("a\0b", 3), 256, 2, {{"a", 0}, {"b", 0}}},
        {"abcdef", 4, 3, {{"abc", 1}, {"def", 1}, {"", 2}}},
        {"abc", 1, 1, {{"", 1}}},
    };
    for (const Case& c : cases) {
        RecordingStream stream(c.bytes);
        EXPECT_EQ(ReadLines(stream, c.size, c.calls), c.lines) << testing::PrintToString(c.bytes);
    }
    RecordingStream untouched("abc");
    char one[1];
    untouched.ReadLine(one, 1);
    EXPECT_TRUE(untouched.reads.empty()) << "a one-byte buffer reads nothing";
}

TEST(YStream, TextLinesOfAnyLength)
{
    RecordingStream stream(std::string(600, 'q'));
    YString line;
    // The text lacks a line feed, yet it counts as a line since there was something to read. The
    // next call finds nothing, returns false and clears the string.
    EXPECT_TRUE(stream.ReadTextLine(line));
    EXPECT_EQ(line.GetLength(), 600);
    EXPECT_FALSE(stream.ReadTextLine(line));
    EXPECT_TRUE(line.IsEmpty());

    RecordingStream lines("\n\xE9\n");
    EXPECT_TRUE(lines.ReadTextLine(line)) << "an empty line ended by a line feed";
    EXPECT_EQ(U16(lines.ReadRequiredLine()), u"\u00E9") << "bytes widen";
    EXPECT_YEXCEPTION(lines.ReadRequiredLine(), u"Could not load a line from stream.",
                      Y_ERROR_STREAM)
        << "at the end";
}

TEST(YStream, DefaultSeekMovesForwardByReading)
{
    RecordingStream stream(std::string(3000, 'z'));
    stream.Seek(0, Y_SEEK_CURRENT);
    EXPECT_TRUE(stream.reads.empty());
    stream.Seek(1500, Y_SEEK_BEGIN);
    EXPECT_EQ(stream.position, 1500);
    // Skipping 1500 bytes takes reads of 1024 and 476.
    EXPECT_EQ(stream.reads, (std::vector<int>{1024, 476}));
    // The target comes from GetSize, 3000 - 100 = 2900, which is ahead of 1500 and so can be
    // reached by reading.
    stream.Seek(-100, Y_SEEK_END);
    EXPECT_EQ(stream.position, 2900);
    stream.Seek(5000, Y_SEEK_CURRENT);
    EXPECT_EQ(stream.position, 3000) << "stops silently at the end";

    struct Case { int64_t offset; int origin; int code; const char16_t* message; };
    // The stream stands at 3000 by now, so going to offset 0 would mean moving back, which reading
    // cannot do.
    for (Case c : {Case{0, Y_SEEK_BEGIN, 1, u"Service \"backward seek in a stream\" is not implemented."},
                   {0, 3, 2, u"Invalid seek origin."}}) {
        EXPECT_YEXCEPTION(stream.Seek(c.offset, c.origin), c.message, c.code);
    }
}

TEST(YStream, CopyToReadsUntilAShortPiece)
{
    struct Case { int size; std::vector<int> reads, writes; };
    // A piece shorter than 4096 ends the copy. With exactly 4096 bytes the first piece is full, so
    // a second read is needed to find the end, and its empty result is not written. For 5000 the
    // second piece holds 904 bytes and ends the loop itself.
    for (const Case& c : {Case{4096, {4096, 4096}, {4096}}, {0, {4096}, {}}, {5000, {4096, 4096}, {4096, 904}}}) {
        RecordingStream source(std::string(size_t(c.size), 'c')), target;
        source.CopyTo(target);
        EXPECT_EQ(source.reads, c.reads) << c.size;
        EXPECT_EQ(target.writes, c.writes) << c.size;
        EXPECT_EQ(target.written.size(), size_t(c.size));
    }
}

TEST(YStream, WholeTextAndHexDumps)
{
    RecordingStream text(std::string("a\0b\r\n", 5));
    // The NUL ends a line just as a line feed does, and the carriage return is dropped, so the
    // five bytes become two lines.
    EXPECT_EQ(U16(text.ReadAllText(false)), u"a\nb\n");
    EXPECT_EQ(U16(text.ReadAllText(false)), u"") << "the rest is empty";

    RecordingStream hex("\x0F\xA0");
    EXPECT_EQ(U16(hex.ReadAllHex(false)), u"0FA0");
    hex.position = 0;
    RecordingStream big(std::string(300, '\x01'));
    // Two digits for each of the 300 bytes.
    EXPECT_EQ(big.ReadAllHex(false).GetLength(), 600);
}

TEST(YStream, WritingTexts)
{
    RecordingStream stream;
    stream.WriteString(YString(u"\u00E9"));
    stream.WriteLine("x");
    EXPECT_EQ(stream.written, "\xC3\xA9x\n");

    struct Case { YString text; std::string expected; };
    // The text follows a two-byte length, low byte first. It counts bytes and not characters, so
    // U+00E9 has length 2 when written as UTF-8. The explicit sizes keep the NUL bytes from ending
    // the expected strings early.
    const Case cases[] = {
        {YString(""), std::string("\0\0", 2)},
        {YString("ab"), std::string("\x02\0ab", 4)},
        {YString("\xE9"), std::string("\x01\0\xE9", 3)},  // a view writes its own bytes
        {YString(u"\u00E9"), std::string("\x02\0\xC3\xA9", 4)},
    };
    for (const Case& c : cases) {
        RecordingStream out;
        YWriteStringToStream(c.text, out);
        EXPECT_EQ(out.written, c.expected);
    }
    RecordingStream out;
    // A two-byte length holds at most 65535, so the 70000 characters are cut to that many and the
    // prefix is FF FF.
    YWriteStringToStream(YString::FromUnits(std::u16string(70000, u'a').c_str(), 70000), out);
    EXPECT_EQ(out.written.size(), 2u + 65535u);
    EXPECT_EQ(out.written.substr(0, 2), "\xFF\xFF");
}

TEST(YStream, ReadErrorHelper)
{
    EXPECT_YEXCEPTION(YThrowReadError(), u"Could not read required data from stream.", 256);
}
