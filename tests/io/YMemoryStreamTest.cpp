/*
 * Checks how a memory stream keeps its size, position, capacity and block of bytes in step while
 * it is written, read, sought, shared, lent outside bytes and compacted. The position is shared by
 * reading and writing, so a test that writes and then reads has to seek back first. Capacity is
 * seen only through the handle from GetSharedBuffer, and that handle is itself a holder, so
 * expected share counts include it. The block's address and share count show when streams use one
 * block and when a write has made them part.
 */
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "tests/io/YRecordingStream.h"
#include "tests/io/YStreamBytes.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Size of the block behind the stream, which may exceed the stream's own GetSize: after writes of
// 10 and 1 bytes the block has 20 and the stream 11.
int Capacity(const YMemoryStream& stream)
{
    return stream.GetSharedBuffer().GetSize();
}

// Moves the position: it seeks to 0 and reads GetSize bytes, leaving the stream at its end. Check
// GetPosition before calling this. A short read is reported as a test failure, but the string
// still comes back at full length with NULs in the unread part.
std::string WholeStream(YMemoryStream& stream)
{
    stream.Seek(0, Y_SEEK_BEGIN);
    std::string bytes(size_t(stream.GetSize()), '\0');
    EXPECT_EQ(stream.Read(bytes.data(), int(bytes.size())), int(bytes.size()));
    return bytes;
}


} // namespace

TEST(YMemoryStream, NewStreamIsEmpty)
{
    YMemoryStream stream;
    // Starts as "x" so that the empty string checked below proves ReadLine stored a terminator
    // even though it had no data.
    char buffer[8] = "x";
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    EXPECT_EQ(stream.ReadLine(buffer, 8), Y_LINE_NO_DATA);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Capacity(stream), 0);
}

TEST(YMemoryStream, WritesGrowByDoublingAndReadsAdvance)
{
    YMemoryStream stream;
    std::vector<int> capacities;
    // The first write gets just the 10 bytes it needs. The second needs 11, so 10 doubles to 20;
    // the third needs 21, so 20 doubles to 40.
    for (int count : {10, 1, 10}) {
        stream.Write(std::string(size_t(count), 'a').data(), count);
        capacities.push_back(Capacity(stream));
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 20, 40}));
    EXPECT_EQ(stream.GetSize(), 21);
    EXPECT_EQ(stream.GetPosition(), 21);

    YMemoryStream exact;
    exact.Reserve(1048576);
    EXPECT_EQ(Capacity(exact), 1048576);
    exact.Reserve(1000);
    EXPECT_EQ(Capacity(exact), 1048576) << "a smaller request keeps the capacity";

    YMemoryStream ten;
    WriteBytes(ten, "0123456789");
    ten.Seek(0, Y_SEEK_BEGIN);
    char piece[4];
    EXPECT_EQ(ten.Read(piece, 4), 4);
    EXPECT_EQ(std::string(piece, 4), "0123");
    EXPECT_EQ(ten.GetPosition(), 4);
    EXPECT_EQ(ten.GetCurrentData()[0], '4');

    // Three bytes written at position 2 replace "234" and end at 5, inside the ten bytes, so the
    // size stays at 10.
    ten.Seek(2, Y_SEEK_BEGIN);
    WriteBytes(ten, "abc");
    EXPECT_EQ(ten.GetSize(), 10) << "writing in the middle overwrites";
    EXPECT_EQ(WholeStream(ten), "01abc56789");

    // WholeStream left the position at 10. Cutting the size to 4 must pull the position back too,
    // or it would lie beyond the data.
    ten.Reserve(4);
    EXPECT_EQ(ten.GetSize(), 4) << "reserving cuts the size";
    EXPECT_EQ(ten.GetPosition(), 4);
}

TEST(YMemoryStream, CountsOfZeroOrLessDoNothing)
{
    YMemoryStream stream;
    WriteBytes(stream, "abc");
    stream.Seek(1, Y_SEEK_BEGIN);
    char buffer[4] = {};
    // The last count is the smallest int, spelled as a subtraction because 2147483648 does not fit
    // in an int. Position 1 of 3 leaves room on both sides, so a move either way would show.
    for (int count : {0, -1, -2147483647 - 1}) {
        EXPECT_EQ(stream.Read(buffer, count), 0) << count;
        stream.Write("zz", count);
        EXPECT_EQ(stream.GetPosition(), 1);
        EXPECT_EQ(stream.GetSize(), 3);
    }
}

TEST(YMemoryStream, SeekClampsToTheData)
{
    struct Case { int64_t offset; int origin; int64_t position; };
    const Case cases[] = {
        {-5, Y_SEEK_CURRENT, 0}, {5, Y_SEEK_END, 10}, {-3, Y_SEEK_END, 7}, {4, Y_SEEK_BEGIN, 4},
        {-1, Y_SEEK_BEGIN, 0}, {3, Y_SEEK_CURRENT, 5},
        // the whole 64-bit offset counts, not its low 32 bits
        {(int64_t(1) << 32) + 6, Y_SEEK_BEGIN, 10}, {(int64_t(1) << 32) - 1, Y_SEEK_BEGIN, 10},
        {int64_t(1) << 31, Y_SEEK_BEGIN, 10}, {-(int64_t(1) << 32) + 3, Y_SEEK_CURRENT, 0},
        {INT64_MAX, Y_SEEK_CURRENT, 10}, {INT64_MIN, Y_SEEK_END, 0}, {INT64_MIN, Y_SEEK_BEGIN, 0},
    };
    // Each case starts at position 2 of 10 bytes: -5 from there gives -3, held at 0, and 3 gives
    // 5. An offset of 2^32 + 6 would land on 6 if cut to 32 bits, but must stop at 10. Adding
    // INT64_MAX to 2 does not fit in 64 bits, so the clamp has to cope without relying on that
    // sum.
    for (const Case& c : cases) {
        YMemoryStream stream;
        WriteBytes(stream, "0123456789");
        stream.Seek(2, Y_SEEK_BEGIN);
        stream.Seek(c.offset, c.origin);
        EXPECT_EQ(stream.GetPosition(), c.position) << c.offset << " from " << c.origin;
    }
    YMemoryStream stream;
    EXPECT_YEXCEPTION(stream.Seek(0, 3), u"Invalid seek origin.", Y_ERROR_SEEK_ORIGIN);
}

TEST(YMemoryStream, SharedBlocksAreCopiedBeforeAWrite)
{
    YMemoryStream first;
    WriteBytes(first, "shared bytes");
    YMemoryStream second;
    second.ShareStream(first);
    EXPECT_EQ(second.GetSize(), 12);
    EXPECT_EQ(second.GetPosition(), 0);
    EXPECT_EQ(first.GetSharedBuffer().GetData(), second.GetSharedBuffer().GetData());
    EXPECT_EQ(first.GetSharedBuffer().GetShareCount(), 3) << "two streams and this handle";

    second.Seek(0, Y_SEEK_BEGIN);
    // Both streams hold the block at this point, so the write has to give the second one a copy
    // and leave the first with the original.
    WriteBytes(second, "SH");
    EXPECT_EQ(WholeStream(first), "shared bytes");
    EXPECT_EQ(WholeStream(second), "SHared bytes");
    EXPECT_EQ(first.GetSharedBuffer().GetShareCount(), 2) << "the first holds its block alone again";

    // A block handed out keeps its bytes when the stream writes afterwards.
    YSharedByteBuffer taken = first.GetSharedBuffer();
    // The handle in taken is a second holder of the block, so this write goes to a new block and
    // taken still shows the old bytes.
    first.Seek(0, Y_SEEK_BEGIN);
    WriteBytes(first, "X");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(taken.GetData()), 12), "shared bytes");

    // A conversion buffer becomes a stream's contents without a copy.
    YSharedByteBuffer utf8 = YString(u"\u00E9t\u00E9").ToUTF8Buffer(false);
    YMemoryStream over;
    over.ShareBuffer(utf8);
    // Each é takes two bytes in UTF-8 and the t one, hence 5. Reading them back as text below
    // turns each byte into one character, so é appears as the pair C3 A9.
    EXPECT_EQ(over.GetSize(), 5);
    EXPECT_EQ(over.GetSharedBuffer().GetData(), utf8.GetData());
    EXPECT_EQ(U16(over.ReadAllText(false)), u"\u00C3\u00A9t\u00C3\u00A9") << "bytes widen";
}

TEST(YMemoryStream, LentBytesAreWrittenInPlaceUntilTheyMustGrow)
{
    std::vector<char> external(100, 'e');
    {
        // The inner scope destroys the stream before the outside bytes are checked again.
        YMemoryStream stream;
        stream.AttachBuffer(external.data(), 100);
        EXPECT_EQ(stream.GetSize(), 100);
        EXPECT_EQ(WholeStream(stream), std::string(100, 'e'));
    }
    EXPECT_EQ(std::string(external.begin(), external.end()), std::string(100, 'e'))
        << "destroying the stream leaves the bytes";

    {
        YMemoryStream stream;
        stream.AttachBuffer(external.data(), 100);
        // Attaching makes all 100 bytes the stream's data with the position at 0, so this write
        // lands on the first 50 outside bytes. The check takes in a 51st byte to show that the
        // write stops there.
        stream.Write(std::string(50, 'w').data(), 50);
        EXPECT_EQ(std::string(external.begin(), external.begin() + 51), std::string(50, 'w') + "e");
    }
    // The previous stream wrote into these bytes directly, so they are filled again for the
    // comparison after the next block.
    std::fill(external.begin(), external.end(), 'e');
    {
        YMemoryStream stream;
        stream.AttachBuffer(external.data(), 100);
        // 200 bytes do not fit in the 100 lent ones, so the stream moves to a block of its own and
        // the outside bytes keep their value.
        stream.Write(std::string(200, 'g').data(), 200);
        EXPECT_EQ(Capacity(stream), 200);
        EXPECT_FALSE(stream.GetSharedBuffer().IsBorrowed());
        EXPECT_EQ(WholeStream(stream), std::string(200, 'g'));
    }
    EXPECT_EQ(std::string(external.begin(), external.end()), std::string(100, 'e'));

    // Two streams sharing lent bytes: the writer copies, the lender's bytes stay.
    YMemoryStream lender, copy;
    lender.AttachBuffer(external.data(), 100);
    copy.ShareStream(lender);
    WriteBytes(copy, "c");
    EXPECT_EQ(external[0], 'e');
    EXPECT_EQ(WholeStream(copy)[0], 'c');
}

TEST(YMemoryStream, ReadLineScansTheBlock)
{
    struct Line { std::string text; int code; int64_t position; };
    // Code 0 means the line is complete, by a line feed or by the end of the data; 1 means the
    // buffer filled up first; 2 means nothing was left. With size 3, "ab\r\rc\n" first yields "ab"
    // and code 1, as one place goes to the terminator. The next call drops both carriage returns,
    // reads "c" and its line feed, and stops at 6.
    struct Case { std::string bytes; int size; std::vector<Line> lines; };
    const Case cases[] = {
        {"ab\r\ncd", 256, {{"ab", 0, 4}, {"cd", 0, 6}, {"", 2, 6}}},
        {"abcdef", 4, {{"abc", 1, 3}, {"def", 1, 6}, {"", 2, 6}}},
        {"ab\r\rc\n", 3, {{"ab", 1, 2}, {"c", 0, 6}}},
        {"\n\n", 256, {{"", 0, 1}, {"", 0, 2}, {"", 2, 2}}},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        WriteBytes(stream, c.bytes);
        stream.Seek(0, Y_SEEK_BEGIN);
        for (const Line& line : c.lines) {
            // Filled with 'x' rather than zeros, so that a terminator ReadLine failed to write is
            // not hidden by one already there.
            std::vector<char> buffer(size_t(c.size), 'x');
            EXPECT_EQ(stream.ReadLine(buffer.data(), c.size), line.code) << c.bytes;
            EXPECT_EQ(std::string(buffer.data()), line.text) << c.bytes;
            EXPECT_EQ(stream.GetPosition(), line.position) << c.bytes;
        }
    }
    // Unlike the byte-by-byte reader, a NUL byte is part of the line.
    YMemoryStream stream;
    // The length is given because a string built from the pointer alone would end at the NUL.
    WriteBytes(stream, std::string("a\0b\n", 4));
    stream.Seek(0, Y_SEEK_BEGIN);
    char buffer[8];
    EXPECT_EQ(stream.ReadLine(buffer, 8), Y_LINE_ENDED);
    EXPECT_EQ(std::string(buffer, 3), std::string("a\0b", 3));
    EXPECT_EQ(stream.GetPosition(), 4);
}

TEST(YMemoryStream, CompactAndReset)
{
    YMemoryStream empty;
    empty.Reserve(64);
    empty.Compact();
    EXPECT_EQ(Capacity(empty), 0);
    EXPECT_EQ(empty.GetSharedBuffer().GetShareCount(), 2) << "a fresh block of its own";

    YMemoryStream stream;
    // Seven bytes at a time: capacity 7, then 14, and the third write needs 21, so 14 doubles to
    // 28. That leaves 7 spare bytes for Compact to drop.
    for (int i = 0; i < 3; ++i)
        WriteBytes(stream, "0123456");
    EXPECT_EQ(Capacity(stream), 28);
    YSharedByteBuffer held = stream.GetSharedBuffer();
    stream.Compact();
    EXPECT_EQ(Capacity(stream), 21);
    EXPECT_EQ(held.GetSize(), 28) << "a shared block is copied, not shrunk";
    EXPECT_EQ(WholeStream(stream), "012345601234560123456");

    stream.Reset();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(Capacity(stream), 0);
    // Compact had already moved the stream to a block of its own, so held is the only holder of
    // the old one.
    EXPECT_EQ(held.GetShareCount(), 1);
}
