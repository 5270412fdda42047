/*
 * Exercises the stream that encrypts what is written to it and decrypts what is read from it with
 * RSA, passing the cipher bytes through an inner stream. Most tests share one key pair, kept as
 * raw bytes, and load it into a new stream for each direction. A block of plain bytes half as long
 * as the modulus becomes one cipher block as long as the modulus. The rest covers the layout of
 * stored keys, random exponents, the rounding of key lengths and the errors of a stream without a
 * key length.
 */
#include "core/YException.h"
#include "io/crypto/YRSAStream.h"
#include "tests/io/ByteVectorStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Words = std::vector<uint32_t>;

// Returns the modulus followed by the private or the public exponent, in the layout that ReadKey
// and ReadKeyFromBytes take.
std::string KeyBytes(YRSAStream& stream, bool privatePart)
{
    ByteVectorStream key;
    stream.WriteKey(key, privatePart);
    return key.data;
}

// Joins each four bytes into a word with the lowest byte first: 01 00 01 00 becomes 0x00010001,
// which is 65537. Bytes left over after the last full word are dropped.
Words WordsOf(const std::string& bytes)
{
    Words words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        // Goes from the highest byte down, so each shift makes room for the next lower one. The
        // uint8_t cast keeps a negative char from setting the upper bits.
        for (int b = 3; b >= 0; --b)
            words[i] = words[i] << 8 | uint8_t(bytes[4 * i + size_t(b)]);
    }
    return words;
}

// One 512-bit key pair for the whole suite: generating it is the slow part.
class YRSAStreamTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ByteVectorStream unused;
        YRSAStream generator(&unused, 512);
        // With false the public exponent is the fixed 65537, which KeyLayout checks;
        // RandomExponent passes true.
        generator.GenerateKey(false);
        s_public = KeyBytes(generator, false);
        s_private = KeyBytes(generator, true);
    }

    static std::string Encrypt(const std::string& plain)
    {
        ByteVectorStream inner;
        YRSAStream stream(&inner, 512);
        stream.ReadKeyFromBytes(s_public.data(), int(s_public.size()), false);
        stream.Write(plain.data(), int(plain.size()));
        // Pushes out a last block that is not full. Without it a 40-byte text would leave its
        // final 8 bytes in the buffer; after a full block it adds nothing.
        stream.FlushBlock();
        return inner.data;
    }

    // Reads in pieces of the given size until nothing is left, so a test can choose how reads fall
    // across block borders. Zero padding stays in the result.
    static std::string Decrypt(const std::string& cipher, int readPiece)
    {
        ByteVectorStream inner(cipher);
        YRSAStream stream(&inner, 512);
        stream.ReadKeyFromBytes(s_private.data(), int(s_private.size()), true);
        std::string plain;
        std::vector<char> buffer(static_cast<size_t>(readPiece));
        for (int got; (got = stream.Read(buffer.data(), readPiece)) > 0;)
            plain.append(buffer.data(), size_t(got));
        return plain;
    }

    static std::string s_public, s_private;
};

std::string YRSAStreamTest::s_public, YRSAStreamTest::s_private;

// Gives varied but repeatable bytes, starting 7, 108, 209, 54. As 101 is odd, no value repeats
// within the first 256 bytes, so swapped or shifted bytes show up.
std::string Message(size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(char(i * 101 + 7));
    return text;
}

} // namespace

TEST_F(YRSAStreamTest, KeyLayout)
{
    // The modulus and an exponent, 16 words each.
    ASSERT_EQ(s_public.size(), 128u);
    ASSERT_EQ(s_private.size(), 128u);
    EXPECT_EQ(s_public.substr(0, 64), s_private.substr(0, 64));
    Words n = WordsOf(s_public.substr(0, 64)), e = WordsOf(s_public.substr(64));
    EXPECT_EQ(n[15] >> 31, 1u);  // exactly 512 bits
    // The product of two odd primes is odd.
    EXPECT_EQ(n[0] & 1, 1u);
    Words expectedE(16);
    expectedE[0] = 65537;
    EXPECT_EQ(e, expectedE);
}

TEST_F(YRSAStreamTest, BlocksOfHalfTheModulusRoundTrip)
{
    const std::string plain = Message(32);
    std::string cipher = Encrypt(plain);
    ASSERT_EQ(cipher.size(), 64u);
    EXPECT_NE(cipher.substr(0, 32), plain);
    // The cipher block is m^e mod n, every number little-endian words.
    Words n = WordsOf(s_public.substr(0, 64)), e = WordsOf(s_public.substr(64));
    Words m = WordsOf(plain), c(16);
    // The 8 words of the plain block are widened with zeros to the 16 of the modulus. The upper
    // half being zero keeps m below n, whose top bit is set, and RSA can only restore such
    // numbers.
    m.resize(16);
    YBigModExp(c.data(), m.data(), e.data(), n.data(), 16);
    EXPECT_EQ(WordsOf(cipher), c);

    // The sizes cover single bytes, pieces that do not divide the block, exactly one block, and a
    // request for more than there is.
    for (int piece : {1, 7, 32, 100})
        EXPECT_EQ(Decrypt(cipher, piece), plain) << piece;
}

TEST_F(YRSAStreamTest, ShortLastBlockIsPaddedWithZeros)
{
    const std::string plain = Message(40);
    std::string cipher = Encrypt(plain);
    ASSERT_EQ(cipher.size(), 128u);
    // No random padding is mixed in, so the same 32 bytes under the same key give the same cipher
    // block, whatever follows them.
    EXPECT_EQ(cipher.substr(0, 64), Encrypt(plain.substr(0, 32)));
    // The second block is made from 8 bytes and 24 zero bytes, and reads back so.
    EXPECT_EQ(cipher.substr(64), Encrypt(plain.substr(32) + std::string(24, '\0')));
    // All 64 bytes come back, since nothing in the cipher records that the text was 40 bytes long.
    // A caller has to keep the length itself.
    EXPECT_EQ(Decrypt(cipher, 64), plain + std::string(24, '\0'));
}

TEST_F(YRSAStreamTest, KeysTravelThroughStreams)
{
    ByteVectorStream unused;
    YRSAStream copy(&unused, 512);
    // A key delivered in pieces.
    ByteVectorStream source(s_private, 3);
    copy.ReadKey(source, true);
    EXPECT_EQ(KeyBytes(copy, true), s_private);
    // Loading the private key brings the modulus along, so the public form written afterwards
    // starts with the same 64 bytes.
    EXPECT_EQ(KeyBytes(copy, false).substr(0, 64), s_private.substr(0, 64));

    // A 512-bit key takes 128 bytes, so this one ends within the exponent.
    ByteVectorStream shortKey(s_public.substr(0, 100));
    EXPECT_YEXCEPTION(copy.ReadKey(shortKey, false), u"Could not read required data from stream.",
                      256)
        << "a short key";
}

TEST(YRSAStream, RandomExponent)
{
    ByteVectorStream keyInner;
    YRSAStream keys(&keyInner, 256);
    keys.GenerateKey(true);
    std::string publicKey = KeyBytes(keys, false), privateKey = KeyBytes(keys, true);
    ASSERT_EQ(publicKey.size(), 64u);
    Words e = WordsOf(publicKey.substr(32));
    EXPECT_EQ(e[7] >> 30, 3u);  // a prime as long as the modulus

    ByteVectorStream cipher;
    YRSAStream writer(&cipher, 256);
    writer.ReadKeyFromBytes(publicKey.data(), int(publicKey.size()), false);
    // 16 bytes are exactly one plain block for a 256-bit key, so the cipher block comes out
    // without a flush.
    writer.Write("sixteen bytes!!!", 16);
    ASSERT_EQ(cipher.data.size(), 32u);
    // Reads from the very stream the writer filled, which still stands at its beginning for
    // reading.
    YRSAStream reader(&cipher, 256);
    reader.ReadKeyFromBytes(privateKey.data(), int(privateKey.size()), true);
    char plain[16];
    ASSERT_EQ(reader.Read(plain, 16), 16);
    EXPECT_EQ(std::string(plain, 16), "sixteen bytes!!!");
}

TEST(YRSAStream, KeyLengthsRoundUpToSixtyFourBits)
{
    struct Case {
        int bits;
        size_t plainBlock;
    };
    // 513 bits round up to 576, a cipher block of 72 bytes and a plain block of 36; 500 rounds up
    // to 512, giving 64 and 32.
    for (Case c : {Case{500, 32}, Case{512, 32}, Case{513, 36}, Case{64, 4}}) {
        ByteVectorStream inner;
        YRSAStream stream(&inner, c.bits);
        // The key is two numbers as long as the modulus, four plain blocks in total, and reads as
        // zeros until one is set.
        EXPECT_EQ(KeyBytes(stream, false), std::string(4 * c.plainBlock, '\0')) << c.bits;
        std::string block(c.plainBlock, 'p');
        stream.Write(block.data(), int(block.size()));
        // Only the length counts here, as no key was loaded.
        EXPECT_EQ(inner.data.size(), 2 * c.plainBlock) << c.bits;
    }
}

TEST(YRSAStream, Failures)
{
    ByteVectorStream inner;
    // A length of 0 leaves the stream without block buffers and without big numbers, so both
    // writing and key generation throw.
    YRSAStream stream(&inner, 0);
    EXPECT_YEXCEPTION(stream.Write("x", 1), u"Buffering stream has not been initialized.", 258)
        << "wrote without a key length";
    EXPECT_YEXCEPTION(stream.GenerateKey(false), u"Big integer object has not been initialized.", 0)
        << "generated a key without a length";
    EXPECT_YEXCEPTION(stream.SetKeyText(YString("key"), false),
                      u"Service \"set crypto-stream key in text form\" is not implemented.", 1)
        << "took a text key";
}
