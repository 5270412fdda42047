/*
 * Checks two streams that sit on top of another stream: one confines reads, writes and seeks to a
 * window of its base, the other stores bytes as pairs of hexadecimal digits. The window tests run
 * over a real file or over a recording stream, whose lists of call sizes show what reached the
 * base and in which pieces. Both adapters share the position of the stream below, so many checks
 * look at the two positions together. The last test covers a free function that parses hexadecimal
 * text straight into a stream.
 */
#include "core/YException.h"
#include "io/streams/YHexaStream.h"
#include "io/streams/YSizeStream.h"
#include "io/streams/YStdFileStream.h"
#include "tests/io/YRecordingStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTestText.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The count goes to Read unchanged even when negative, and only the buffer's size is clamped, so
// the stream's own handling of it is what gets tested. A short read gives a shorter string.
std::string ReadBytes(YStream& stream, int count)
{
    std::string bytes(size_t(std::max(count, 0)), '\0');
    bytes.resize(size_t(stream.Read(bytes.data(), count)));
    return bytes;
}

// The i / 256 term shifts each block of 256 bytes by one, so a read that is off by 256 still
// shows: byte 0 is 0, while byte 256 is 1793, which is 1 as a byte.
std::string Pattern(int size)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(char(i * 7 + i / 256));
    return bytes;
}

// A window of length 10 at 100 of a 1000-byte file, built after seeking the file there.
class YSizeStreamFile : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_temp.Path("file");
        std::ofstream(m_path, std::ios::binary) << Pattern(1000);
        m_file.Open(YString::FromBytes(m_path.c_str()), Y_FILE_READ);
        m_file.Seek(100, Y_SEEK_BEGIN);
    }
    void TearDown() override
    {
        m_file.Close();
    }

    // Declared before the file, so it is destroyed after it.
    YTestSandbox m_temp;
    std::string m_path;
    YStdFileStream m_file;
};

} // namespace

TEST_F(YSizeStreamFile, ReadsStopAtTheWindowsEnd)
{
    YSizeStream window(&m_file, false, true, 100, 10);
    // Asks for 50 bytes but must get the 10 at file offsets 100 to 109.
    EXPECT_EQ(ReadBytes(window, 50), Pattern(1000).substr(100, 10));
    EXPECT_EQ(ReadBytes(window, 50), "");
    EXPECT_TRUE(window.AtEnd());
    EXPECT_EQ(window.GetSize(), 10);
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(window.GetSubstream(), &m_file);
    EXPECT_TRUE(window.IsOpen());
}

TEST_F(YSizeStreamFile, SeeksAreClampedAndMoveTheBase)
{
    YSizeStream window(&m_file, false, true, 100, 10);
    struct Case { int64_t offset; int origin; int64_t position; };
    // The order matters, since the seeks run on one window and some start from the place the last
    // one left: -3 from the end gives 7, then 2 from there gives 9. Targets outside 0 to 10 are
    // clamped, so 20 past the end stays at 10.
    for (Case c : {Case{4, Y_SEEK_BEGIN, 4}, {20, Y_SEEK_END, 10}, {-50, Y_SEEK_CURRENT, 0},
                   {-3, Y_SEEK_END, 7}, {2, Y_SEEK_CURRENT, 9}, {-1, Y_SEEK_BEGIN, 0}}) {
        window.Seek(c.offset, c.origin);
        EXPECT_EQ(window.GetPosition(), c.position) << c.offset << " from " << c.origin;
        EXPECT_EQ(m_file.GetPosition(), 100 + c.position);
    }
    window.Seek(4, Y_SEEK_BEGIN);
    EXPECT_EQ(ReadBytes(window, 3), Pattern(1000).substr(104, 3));

    YException e = Thrown([&] { window.Seek(0, 3); });
    EXPECT_EQ(e.code, Y_ERROR_SEEK_ORIGIN);
    EXPECT_EQ(U16(e.message), u"Invalid seek origin.");

    // The third argument set to false forbids seeking.
    YSizeStream fixed(&m_file, false, false, 100, 10);
    e = Thrown([&] { fixed.Seek(0, Y_SEEK_CURRENT); });
    EXPECT_EQ(e.code, Y_ERROR_STREAM) << "even a seek to where it stands";
    EXPECT_EQ(U16(e.message), u"Seeking operation is forbidden for the size-stream.");
}

TEST(YSizeStream, WritesBeyondTheEndWriteWhatFitsThenThrow)
{
    YRecordingStream base(std::string(20, '.'));
    base.Seek(5, Y_SEEK_BEGIN);
    // The window covers offsets 5 to 14 of the twenty dots.
    YSizeStream window(&base, false, true, 5, 10);
    window.Write("ab", 2);
    window.Write("", 0);
    // Two of the ten places are taken, so 8 of these 15 bytes fit. They reach the base before the
    // exception, and a caller that catches it must expect a partly written block.
    YException e = Thrown([&] { window.Write("0123456789ABCDE", 15); });
    EXPECT_EQ(e.code, Y_ERROR_STREAM);
    EXPECT_EQ(U16(e.message), u"The stream cannot be written, because its size is out of range.");
    EXPECT_EQ(base.writes, (std::vector<int>{2, 8})) << "what fits is written first";
    EXPECT_EQ(base.Contents(), ".....ab01234567.....");
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(Thrown([&] { window.Write("x", 1); }).code, Y_ERROR_STREAM) << "a full window";
    EXPECT_EQ(base.writes.size(), 2u);
}

TEST(YSizeStream, NegativeCountsAndLengthsReadNothing)
{
    // A size from a damaged file must never reach the base stream as a huge count.
    YRecordingStream base("payload");
    char buffer[8];
    YSizeStream window(&base, false, true, 0, 7);
    EXPECT_EQ(window.Read(buffer, -1), 0);
    EXPECT_EQ(window.Read(buffer, 0), 0);
    // A negative length acts as a length of zero: the window is at its end from the start, and a
    // seek to 5 is clamped to 0.
    YSizeStream negative(&base, false, true, 0, -100);
    EXPECT_EQ(negative.Read(buffer, 8), 0);
    EXPECT_TRUE(negative.AtEnd());
    negative.Seek(5, Y_SEEK_BEGIN);
    EXPECT_EQ(negative.GetPosition(), 0);
    EXPECT_TRUE(base.reads.empty()) << testing::PrintToString(base.reads);
    EXPECT_EQ(Thrown([&] { negative.Write("x", 1); }).code, Y_ERROR_STREAM);
    EXPECT_TRUE(base.writes.empty());
}

TEST(YSizeStream, OwnsItsBaseOnlyWhenTold)
{
    bool destroyed = false;
    auto* owned = new YRecordingStream("", &destroyed);
    {
        // The window deletes its base when the scope ends, so the test must not delete it as well.
        YSizeStream window(owned, true, true, 0, 0);
    }
    EXPECT_TRUE(destroyed);

    destroyed = false;
    YRecordingStream kept("", &destroyed);
    {
        YSizeStream window(&kept, false, true, 0, 0);
        // Without ownership this just detaches the base, which lives on the stack and must not be
        // deleted.
        window.ReleaseBase();
        EXPECT_FALSE(window.IsOpen());
    }
    EXPECT_FALSE(destroyed);

    destroyed = false;
    auto* released = new YRecordingStream("", &destroyed);
    YSizeStream window(released, true, true, 0, 0);
    // With ownership the base is destroyed at this call, not later when the window goes out of
    // scope.
    window.ReleaseBase();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(window.IsOpen());
}

// ---------------------------------------------------------------- hexadecimal

TEST(YHexaStream, WritesTwoDigitsPerByteInPieces)
{
    YRecordingStream inner;
    YHexaStream hex(&inner);
    hex.Write("\x0F\xA0", 2);
    EXPECT_EQ(inner.Contents(), "0FA0");

    YRecordingStream big;
    YHexaStream bigHex(&big);
    bigHex.Write(std::string(300, '\x5a').data(), 300);
    // 300 bytes make 600 digits, passed on in pieces of at most 256 digits (128 bytes): 256 + 256
    // + 88.
    EXPECT_EQ(big.writes, (std::vector<int>{256, 256, 88}));
    EXPECT_EQ(big.Contents(), [] { std::string s; for (int i = 0; i < 300; ++i) s += "5A"; return s; }());

    YRecordingStream zeros;
    YHexaStream zeroHex(&zeros);
    zeroHex.WriteZeros(3);
    EXPECT_EQ(zeros.Contents(), "000000");
}

TEST(YHexaStream, ReadsDigitPairs)
{
    struct Case { std::string text; std::vector<int> counts; std::vector<std::string> results; };
    // Digits of either case are read. A last digit without a partner yields no byte, so "0FA"
    // gives one byte and then nothing. Counts of 0 and -3 consume nothing, because the read after
    // them still starts at "A".
    const Case cases[] = {
        {"0fa0", {10}, {"\x0F\xA0"}},
        {"0FA", {10, 10}, {"\x0F", ""}},
        {"414243", {1, 1, 5}, {"A", "B", "C"}},
        {"4142", {0, -3, 2}, {"", "", "AB"}},
    };
    for (const Case& c : cases) {
        YRecordingStream inner(c.text);
        YHexaStream hex(&inner);
        for (size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(ReadBytes(hex, c.counts[i]), c.results[i]) << c.text << " read " << i;
    }

    YRecordingStream bad("0G");
    YHexaStream badHex(&bad);
    YException e = Thrown([&] { ReadBytes(badHex, 1); });
    EXPECT_EQ(U16(e.message), u"Invalid character to be converted to a number.");
    EXPECT_EQ(e.code, 0);
}

TEST(YHexaStream, RoundTripsEveryByteInAnyPieces)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(char(i % 256));
    YRecordingStream inner;
    YHexaStream hex(&inner);
    hex.Write(bytes.data(), int(bytes.size()));
    // Writing and reading share the inner stream's position, so it has to be rewound first.
    inner.Seek(0, Y_SEEK_BEGIN);
    std::string back;
    // The first five pieces take 565 bytes, and the request for 1000 gets the remaining 435. Sizes
    // 128 and 129 lie on either side of the 256-digit piece used when writing.
    for (int piece : {1, 7, 128, 129, 300, 1000}) {
        back += ReadBytes(hex, piece);
    }
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(hex.AtEnd());
}

TEST(YHexaStream, PositionsCountBytes)
{
    YRecordingStream inner(std::string(20, 'a'));
    YHexaStream hex(&inner);
    EXPECT_EQ(ReadBytes(hex, 5).size(), 5u);
    EXPECT_EQ(hex.GetPosition(), 5);
    EXPECT_EQ(hex.GetSize(), 10);
    // Offsets count decoded bytes, so each is doubled for the inner stream: byte 3 is digit 6, and
    // one byte before the end is digit 18 of 20.
    hex.Seek(3, Y_SEEK_BEGIN);
    EXPECT_EQ(inner.GetPosition(), 6);
    hex.Seek(-1, Y_SEEK_END);
    EXPECT_EQ(inner.GetPosition(), 18);
    EXPECT_TRUE(hex.IsOpen());
    EXPECT_FALSE(YHexaStream(nullptr).IsOpen());
}

TEST(YHexaStream, ReadHexTextWritesByteByByte)
{
    struct Case { YString text; std::string bytes; };
    // A last digit without a partner is dropped here too, so "414" gives just "A".
    const Case cases[] = {
        {"414", "A"}, {"", ""}, {"0fA0", "\x0F\xA0"}, {YString(u"4a4B7"), "JK"},
    };
    for (const Case& c : cases) {
        YRecordingStream target;
        YReadHexText(target, c.text);
        EXPECT_EQ(target.Contents(), c.bytes) << testing::PrintToString(c.text);
        EXPECT_EQ(target.writes, std::vector<int>(c.bytes.size(), 1));
    }
    // U+0661 is a decimal digit in Unicode but no hexadecimal one, so a test for digits in general
    // would wrongly accept it.
    for (YString bad : {YString("4G"), YString(u"4\u0661")}) {
        YRecordingStream target;
        EXPECT_EQ(U16(Thrown([&] { YReadHexText(target, bad); }).message),
                  u"Invalid character to be converted to a number.");
    }
}
