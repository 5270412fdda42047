/*
 * Runs the zlib and bzip2 streams through one shared set of typed tests, with a few tests on how a
 * quality number turns into a level in each format. Compress feeds a stream opened with mode 1
 * that fills an in-memory ByteVectorStream, and Decompress reads such bytes back through a stream
 * opened with mode 0, so the helpers check each other. Writers must be terminated before they are
 * closed, as Terminate puts out the end of the data. For bad input the message is fixed and the
 * code tells bytes that run out (Y_ERROR_GENERAL) from bytes that are wrong (Y_ERROR_STREAM).
 */
#include "core/YException.h"
#include "io/streams/YBZIPStream.h"
#include "io/streams/YZLibStream.h"
#include "tests/io/ByteVectorStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// What differs between the two compressors, for the tests they share.
template <class S> struct CodecTraits;
template <> struct CodecTraits<YZLibStream> {
    static constexpr const char* kUnterminated = "ZLIB stream has not been terminated.";
};
template <> struct CodecTraits<YBZIPStream> {
    static constexpr const char* kUnterminated = "BZIP2 stream has not been terminated.";
};

// Text-like bytes that compress, long enough to span several compressor buffers.
std::string Compressible(size_t size, unsigned seed = 1)
{
    // The modulus below has to match these nine entries: a larger one would index past the array,
    // a smaller one would leave words out.
    static const char* const kWords[] = {"setup ", "file ", "payload ", "index ", "stream ",
                                         "window ", "\n", "0123 ", "resource "};
    // mt19937 yields the same numbers everywhere for a seed, while the standard distributions may
    // differ between libraries, so a plain modulo keeps the data repeatable.
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size)
        text += kWords[random() % 9];
    text.resize(size);
    return text;
}

std::string RandomBytes(size_t size, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

std::string Hex(const std::string& bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < std::min(count, bytes.size()); ++i) {
        // The cast to uint8_t has to come first: where char is signed, 0xDA would shift to a
        // negative index. As unsigned it gives 13 and 10, the digits D and A.
        text += kDigits[uint8_t(bytes[i]) >> 4];
        text += kDigits[uint8_t(bytes[i]) & 15];
    }
    return text;
}

// Writes data in pieces of at most `piece` bytes and returns all that reached the target. The
// piece must not be 0, or the loop would stay in place.
template <class S>
std::string Compress(const std::string& data, int quality = 100, size_t piece = 1 << 30)
{
    ByteVectorStream target;
    S stream(&target, 1, quality);
    // 2500 bytes with a piece of 1000 go out as 1000, 1000 and 500; empty data makes no Write
    // call, so that stream is just terminated and closed.
    for (size_t at = 0; at < data.size(); at += piece)
        stream.Write(data.data() + at, int(std::min(piece, data.size() - at)));
    // A writer's position counts the bytes it was given, not the compressed bytes it put out.
    EXPECT_EQ(stream.GetPosition(), int64_t(data.size()));
    stream.Terminate();
    stream.Close();
    return target.data;
}

// Reads everything in reads of `piece` bytes until a short read, as readers of the system do.
template <class S>
std::string Decompress(const std::string& compressed, int piece = 4096, int basePiece = 1 << 30)
{
    ByteVectorStream source(compressed, basePiece);
    S stream(&source, 0, 100);
    std::string data;
    std::vector<char> buffer(static_cast<size_t>(piece));
    int n;
    // A read that fills the buffer cannot show that the data is over, so when the length is a
    // multiple of piece one more read has to return 0: "x" with a piece of 1 takes two reads.
    do {
        n = stream.Read(buffer.data(), piece);
        data.append(buffer.data(), size_t(std::max(n, 0)));
    } while (n == piece);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.GetPosition(), int64_t(data.size()));
    stream.Close();
    return data;
}

template <class S>
void ExpectInvalidContent(const std::string& compressed, int code, const std::string& what)
{
    EXPECT_YEXCEPTION(Decompress<S>(compressed), "Source compressed stream has invalid content.",
                      code)
        << what;
}

template <class S>
class CompressionStream : public testing::Test {};
using Codecs = testing::Types<YZLibStream, YBZIPStream>;
TYPED_TEST_SUITE(CompressionStream, Codecs);

} // namespace

TEST(YCompressionLevel, QualityMapsToLevelsZeroToNine)
{
    // The expected levels follow (quality - 1) / 10, held to 0 to 9: 91 gives 90 / 10 = 9, 90
    // gives 89 / 10 = 8, and 1000 is cut from 99 to 9.
    const std::pair<int, int> cases[] = {{100, 9}, {91, 9}, {90, 8}, {50, 4}, {11, 1}, {10, 0},
                                         {1, 0}, {0, 0}, {-30, 0}, {1000, 9}};
    for (auto [quality, level] : cases)
        EXPECT_EQ(YCompressionLevel(quality), level) << quality;
}

TEST(YZLibStream, HeaderShowsTheLevelOfTheQuality)
{
    // The second byte of the zlib header carries the level class: 01 for 0-1, 5E for 2-5,
    // 9C for 6, DA for 7-9.
    const std::pair<int, const char*> cases[] = {
        {100, "78DA"}, {71, "78DA"}, {70, "789C"}, {50, "785E"}, {11, "7801"}, {1, "7801"}};
    for (auto [quality, header] : cases) {
        std::string compressed = Compress<YZLibStream>("hello", quality);
        EXPECT_EQ(Hex(compressed, 2), header) << quality;
        EXPECT_EQ(Decompress<YZLibStream>(compressed), "hello") << quality;
    }
    // Level 0 stores: the bytes appear as they are.
    EXPECT_NE(Compress<YZLibStream>("hello", 1).find("hello"), std::string::npos);
    EXPECT_EQ(Compress<YZLibStream>("hello", 11).find("hello"), std::string::npos);
}

// Qualities of 10 and less take the smallest block size, which bzip2 starts at 1.
TEST(YBZIPStream, HeaderShowsTheBlockSizeOfTheQuality)
{
    const std::pair<int, const char*> cases[] = {{100, "BZh9"}, {91, "BZh9"}, {90, "BZh8"},
                                                 {50, "BZh4"},  {11, "BZh1"}, {10, "BZh1"},
                                                 {5, "BZh1"},   {1, "BZh1"},  {-1, "BZh1"}};
    for (auto [quality, header] : cases) {
        std::string compressed = Compress<YBZIPStream>("hello", quality);
        EXPECT_EQ(compressed.substr(0, 4), header) << quality;
        EXPECT_EQ(Decompress<YBZIPStream>(compressed), "hello") << quality;
    }
}

TYPED_TEST(CompressionStream, RoundTripsWhateverThePieces)
{
    struct Case { std::string data; size_t writePiece; int readPiece; int basePiece; };
    // The pieces are chosen for their borders. "hello" in reads of 5 and 4096 bytes in reads of
    // 4096 end on a full read; a base that hands out 1 or 13 bytes makes the decompressor refill
    // in the middle of a read; the random bytes give output about as long as the input.
    const Case cases[] = {
        {"", 1 << 30, 4096, 1 << 30},
        {"x", 1 << 30, 1, 1 << 30},
        {"hello", 1, 5, 1},
        {Compressible(4096), 4096, 4096, 4096},
        {Compressible(100000), 1000, 1 << 20, 4096},
        {Compressible(100000), 1 << 30, 777, 13},
        {RandomBytes(70000), 70000, 4096, 4096},
        {Compressible(1 << 20) + RandomBytes(300000), 1 << 20, 1 << 20, 4096},
    };
    for (const Case& c : cases) {
        std::string compressed = Compress<TypeParam>(c.data, 100, c.writePiece);
        EXPECT_EQ(Decompress<TypeParam>(compressed, c.readPiece, c.basePiece), c.data)
            << c.data.size() << " bytes in reads of " << c.readPiece;
    }
}

TYPED_TEST(CompressionStream, BadInputThrowsInvalidContent)
{
    const std::string valid = Compress<TypeParam>(Compressible(20000));
    ExpectInvalidContent<TypeParam>("", Y_ERROR_GENERAL, "empty");
    ExpectInvalidContent<TypeParam>(valid.substr(0, 2), Y_ERROR_GENERAL, "header only");
    ExpectInvalidContent<TypeParam>(valid.substr(0, valid.size() / 2), Y_ERROR_GENERAL, "half");
    // The missing byte belongs to the checksum at the end, so the data itself is complete by then
    // and the stream must still be refused.
    ExpectInvalidContent<TypeParam>(valid.substr(0, valid.size() - 1), Y_ERROR_GENERAL,
                                    "one byte short");
    ExpectInvalidContent<TypeParam>(RandomBytes(5000), Y_ERROR_STREAM, "random bytes");
    std::string flipped = valid;
    flipped[flipped.size() / 2] ^= 0x55;
    ExpectInvalidContent<TypeParam>(flipped, Y_ERROR_STREAM, "a byte flipped");
}

TYPED_TEST(CompressionStream, EveryCorruptedByteFailsCleanlyOrChangesNothing)
{
    const std::string data = Compressible(3000, 5);
    const std::string valid = Compress<TypeParam>(data);
    for (size_t at = 0; at < valid.size(); ++at) {
        std::string corrupt = valid;
        corrupt[at] ^= 0xFF;
        try {
            // Two outcomes pass: the exact data, or the one message with either code. Wrong data
            // returned quietly fails the comparison, and an exception of another type is not
            // caught here and fails the test.
            EXPECT_EQ(Decompress<TypeParam>(corrupt), data) << "byte " << at;
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.message), U16("Source compressed stream has invalid content."));
            EXPECT_TRUE(e.code == Y_ERROR_GENERAL || e.code == Y_ERROR_STREAM) << e.code;
        }
    }
}

TYPED_TEST(CompressionStream, ReadOfNothingTouchesNoBase)
{
    ByteVectorStream source(Compress<TypeParam>("hello"));
    TypeParam stream(&source, 0, 100);
    char buffer[8];
    // The last count is the smallest int, written as a difference because 2147483648 itself does
    // not fit an int before the minus is applied.
    for (int count : {0, -1, -2147483647 - 1})
        EXPECT_EQ(stream.Read(buffer, count), 0) << count;
    EXPECT_EQ(source.reads, 0);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TYPED_TEST(CompressionStream, AfterTheEndReadsGiveNothingWithoutTouchingTheBase)
{
    // Reading exactly the data's length consumes the end mark with it; the next reads must not
    // ask the exhausted base for more.
    ByteVectorStream source(Compress<TypeParam>("hello"));
    TypeParam stream(&source, 0, 100);
    char buffer[16];
    ASSERT_EQ(stream.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    ASSERT_EQ(stream.Read(buffer, 5), 0);
    EXPECT_TRUE(stream.AtEnd());
    // Counted after the first empty read; from here on the number of base reads must stand still.
    int reads = source.reads;
    EXPECT_EQ(stream.Read(buffer, 16), 0);
    EXPECT_EQ(stream.Read(buffer, 16), 0);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(source.reads, reads);
    EXPECT_EQ(source.endTests, 0);
    EXPECT_EQ(stream.GetPosition(), 5);
}

TYPED_TEST(CompressionStream, AtEndFollowsTheCompressedDataNotTheBase)
{
    // The whole compressed text arrives with the first base read, so the base is at its end
    // while most of the data is still to come.
    const std::string data = Compressible(10000);
    ByteVectorStream source(Compress<TypeParam>(data));
    TypeParam stream(&source, 0, 100);
    EXPECT_FALSE(stream.AtEnd());
    char buffer[100];
    ASSERT_EQ(stream.Read(buffer, 100), 100);
    EXPECT_TRUE(source.AtEnd());
    EXPECT_FALSE(stream.AtEnd());
    std::string rest;
    int n;
    while ((n = stream.Read(buffer, 100)) > 0)
        rest.append(buffer, size_t(n));
    // The loop reuses buffer, so the first 100 bytes are taken from data and the comparison covers
    // the 9900 that follow.
    EXPECT_EQ(std::string(data, 0, 100) + rest, data);
    EXPECT_TRUE(stream.AtEnd());
}

TYPED_TEST(CompressionStream, PositionAndForwardSeek)
{
    const std::string data = Compressible(20000);
    ByteVectorStream source(Compress<TypeParam>(data));
    TypeParam stream(&source, 0, 100);
    std::vector<char> buffer(10000);
    ASSERT_EQ(stream.Read(buffer.data(), 10000), 10000);
    EXPECT_EQ(stream.GetPosition(), 10000);
    stream.Seek(12000, Y_SEEK_BEGIN);
    EXPECT_EQ(stream.GetPosition(), 12000);
    ASSERT_EQ(stream.Read(buffer.data(), 10), 10);
    EXPECT_EQ(std::string(buffer.data(), 10), data.substr(12000, 10));
    // The position is 12010 here, so 0 lies behind it. The stream refuses to go back rather than
    // starting over from the beginning.
    EXPECT_YEXCEPTION(stream.Seek(0, Y_SEEK_BEGIN),
                      "Service \"backward seek in a stream\" is not implemented.",
                      Y_ERROR_NOT_IMPLEMENTED);
    EXPECT_YEXCEPTION(stream.GetSize(), "Service \"stream size detection\" is not implemented.",
                      Y_ERROR_NOT_IMPLEMENTED);
    EXPECT_EQ(stream.GetSubstream(), &source);
}

TYPED_TEST(CompressionStream, CloseOfAnUnterminatedWriterThrowsAndKeepsTheStream)
{
    ByteVectorStream target;
    TypeParam stream(&target, 1, 100);
    stream.Write("hello", 5);
    // The second attempt shows that a failed Close leaves the stream open: a stream that counted
    // as closed would not throw again, as Close on an unopened one returns quietly.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_YEXCEPTION(stream.Close(), CodecTraits<TypeParam>::kUnterminated, Y_ERROR_STREAM)
            << "attempt " << attempt;
    }
    // Still usable: the data goes on and ends properly.
    stream.Write(" world", 6);
    stream.Terminate();
    size_t size = target.data.size();
    stream.Terminate();
    EXPECT_EQ(target.data.size(), size) << "a second Terminate writes nothing";
    stream.Close();
    EXPECT_EQ(stream.GetSubstream(), nullptr);
    EXPECT_EQ(Decompress<TypeParam>(target.data), "hello world");
}

TYPED_TEST(CompressionStream, FlushFlushesOnlyTheBase)
{
    ByteVectorStream target;
    TypeParam stream(&target, 1, 100);
    stream.Write("hello", 5);
    size_t size = target.data.size();
    stream.Flush();
    EXPECT_EQ(target.flushes, 1);
    EXPECT_EQ(target.data.size(), size) << "compressed data stays in the compressor";
    stream.Terminate();
}

TYPED_TEST(CompressionStream, UnopenedAndWrongWayStreamsRefuseWithoutHarm)
{
    TypeParam unopened;
    EXPECT_EQ(unopened.GetSubstream(), nullptr);
    unopened.Close();
    unopened.Terminate();
    unopened.Flush();
    char buffer[4];
    const auto expectRefused = [](auto call, const char* service) {
        EXPECT_YEXCEPTION(call(), "Service \"" + std::string(service) + "\" is not implemented.",
                          Y_ERROR_NOT_IMPLEMENTED)
            << service;
    };
    expectRefused([&] { unopened.Read(buffer, 4); }, "read from stream");
    expectRefused([&] { unopened.Write("x", 1); }, "write to stream");

    ByteVectorStream source(Compress<TypeParam>("hello"));
    TypeParam reader(&source, 0, 100);
    expectRefused([&] { reader.Write("x", 1); }, "write to stream");
    reader.Terminate();  // nothing to finish
    ASSERT_EQ(reader.Read(buffer, 4), 4);

    ByteVectorStream target;
    TypeParam writer(&target, 1, 100);
    expectRefused([&] { writer.Read(buffer, 4); }, "read from stream");
    writer.Terminate();
    // Terminate has written the end of the data, and bytes after it would belong to no stream, so
    // Write is refused from then on.
    expectRefused([&] { writer.Write("x", 1); }, "write to stream");
}

TYPED_TEST(CompressionStream, ReopensForTheOtherDirection)
{
    ByteVectorStream target;
    TypeParam stream(&target, 1, 100);
    stream.Write("again", 5);
    stream.Terminate();
    ByteVectorStream source(target.data);
    // Opens again without a Close in between. The writer was terminated first, so target.data
    // already held a complete stream when source was made from it.
    stream.Open(&source, 0, 100);
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "again");
    // Writing had moved the position to 5 as well; 5 rather than 10 shows that Open starts the
    // count again.
    EXPECT_EQ(stream.GetPosition(), 5);
    // A null base leaves the stream unopened, with its position back at 0.
    stream.Open(nullptr, 0, 100);
    EXPECT_EQ(stream.GetSubstream(), nullptr);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TYPED_TEST(CompressionStream, DestroyingAnUnterminatedWriterDoesNotThrow)
{
    ByteVectorStream target;
    {
        // A throw out of a destructor ends the program, so unlike Close the destructor has to pass
        // over the missing end.
        TypeParam stream(&target, 1, 100);
        stream.Write(Compressible(50000).data(), 50000);
    }
    // The end of data was never written: a reader rejects what is there.
    ExpectInvalidContent<TypeParam>(target.data, Y_ERROR_GENERAL, "unterminated");
}
