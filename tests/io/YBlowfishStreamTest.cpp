#include "core/YException.h"
#include "io/crypto/YBlowfishStream.h"
#include "tests/io/ByteVectorStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Published vectors write a block as two big-endian words; the stream reads its halves
// little-endian. Reversing each 4-byte half converts between the two.
std::string SwapHalves(std::string block)
{
    std::reverse(block.begin(), block.begin() + 4);
    std::reverse(block.begin() + 4, block.begin() + 8);
    return block;
}

// The stream always uses a 56-byte key cyclically, so a key whose length divides 56, repeated
// to 56 bytes, schedules exactly as that key on its own.
std::string RepeatTo56(const std::string& key)
{
    std::string full;
    while (full.size() < 56)
        full += key;
    return full;
}

std::string KeyOf(YBlowfishStream& stream)
{
    ByteVectorStream key;
    stream.WriteKey(key, false);
    return key.data;
}

std::string Encrypt(const std::string& key, const std::string& plain)
{
    ByteVectorStream inner;
    YBlowfishStream stream(&inner);
    stream.ReadKeyFromBytes(key.data(), int(key.size()), false);
    stream.Write(plain.data(), int(plain.size()));
    stream.FlushBlock();
    return inner.data;
}

// Reads `size` bytes in pieces of readPiece from cipher text that the inner stream hands out in
// pieces of innerPiece.
std::string Decrypt(const std::string& key, const std::string& cipher, int readPiece,
                    int innerPiece = 1 << 30, int size = -1)
{
    ByteVectorStream inner(cipher, innerPiece);
    YBlowfishStream stream(&inner);
    stream.ReadKeyFromBytes(key.data(), int(key.size()), false);
    std::string plain;
    char buffer[64];
    for (;;) {
        int got = stream.Read(buffer, readPiece);
        plain.append(buffer, size_t(got));
        if (got < readPiece || int(plain.size()) == size)
            break;
    }
    return plain;
}

struct CipherVector {
    const char *key, *plain, *cipher;
};

// The published electronic-codebook vectors (8-byte keys).
const CipherVector kCipherVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    // The published variable-key-length vectors whose key length divides 56: the first 1, 2,
    // 4, 7 and 14 bytes of one long key.
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
    {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
    {"F0E1D2C3B4A596", "FEDCBA9876543210", "8BB77032F960629D"},
    {"F0E1D2C3B4A5968778695A4B3C2D", "FEDCBA9876543210", "1F85031C19E11968"},
};

} // namespace

TEST(YBlowfishStream, PublishedVectors)
{
    for (const CipherVector& v : kCipherVectors) {
        SCOPED_TRACE(std::string(v.key) + " " + v.plain);
        std::string key = RepeatTo56(FromHex(v.key));
        // With a zero chaining vector the first block is the plain cipher.
        std::string cipher = Encrypt(key, SwapHalves(FromHex(v.plain)));
        EXPECT_EQ(ToHex(SwapHalves(cipher)), v.cipher);
        EXPECT_EQ(ToHex(SwapHalves(Decrypt(key, cipher, 8))), v.plain);
    }
}

TEST(YBlowfishStream, ChainsFullBlocksAndMasksTheShortTail)
{
    const std::string key = RepeatTo56("chain key");
    const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyz";

    // Two blocks: the second is the cipher of its plain bytes XOR the first cipher block.
    std::string cipher = Encrypt(key, plain.substr(0, 16));
    ASSERT_EQ(cipher.size(), 16u);
    std::string first = cipher.substr(0, 8), chained(8, '\0');
    EXPECT_EQ(first, Encrypt(key, plain.substr(0, 8)));
    for (int i = 0; i < 8; ++i)
        chained[size_t(i)] = char(plain[size_t(8 + i)] ^ first[size_t(i)]);
    EXPECT_EQ(cipher.substr(8), Encrypt(key, chained));

    // Shorter than a block: stored unchanged.
    EXPECT_EQ(Encrypt(key, plain.substr(0, 5)), plain.substr(0, 5));

    // 13 bytes: one cipher block, then 5 bytes masked by the first plain block.
    cipher = Encrypt(key, plain.substr(0, 13));
    ASSERT_EQ(cipher.size(), 13u);
    EXPECT_EQ(cipher.substr(0, 8), first);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(char(cipher[size_t(8 + i)] ^ plain[size_t(i)]), plain[size_t(8 + i)]);
}

TEST(YBlowfishStream, ReadsBackWhateverThePieces)
{
    const std::string key = RepeatTo56("pieces");
    std::string message;
    for (int i = 0; i < 41; ++i)
        message.push_back(char(i * 37 + 11));
    for (size_t length : {0, 1, 5, 8, 13, 16, 23, 24, 41}) {
        std::string plain = message.substr(0, length);
        std::string cipher = Encrypt(key, plain);
        ASSERT_EQ(cipher.size(), length);
        for (int readPiece : {1, 3, 8, 64}) {
            for (int innerPiece : {1, 5, 1 << 30}) {
                SCOPED_TRACE(testing::Message() << length << " bytes, reads of " << readPiece
                                                << ", inner pieces of " << innerPiece);
                EXPECT_EQ(Decrypt(key, cipher, readPiece, innerPiece), plain);
            }
        }
    }
}

TEST(YBlowfishStream, KeyText)
{
    ByteVectorStream inner;
    YBlowfishStream stream(&inner);
    stream.SetKeyText(YString("abc"), false);
    EXPECT_EQ(KeyOf(stream), "abc" + std::string(53, '\0'));

    // The low byte of each character; only the first 56 count.
    std::u16string text = u"\u0141" + std::u16string(58, u'x') + u"z";
    stream.SetKeyText(YString::FromUnits(text.data(), int(text.size())), false);
    EXPECT_EQ(KeyOf(stream), "A" + std::string(55, 'x'));

    // The text key encrypts like the same bytes read as a key.
    stream.Write("12345678", 8);
    EXPECT_EQ(inner.data, Encrypt("A" + std::string(55, 'x'), "12345678"));
}

TEST(YBlowfishStream, ReadKeyKeepsBytesTheStreamLacks)
{
    ByteVectorStream inner;
    YBlowfishStream stream(&inner);
    stream.SetKeyText(YString(std::string(56, 'k').c_str()), false);
    ByteVectorStream shortKey("0123456789", 4);  // delivered in pieces, and ending early
    stream.ReadKey(shortKey, false);
    EXPECT_EQ(KeyOf(stream), "0123456789" + std::string(46, 'k'));
}

TEST(YBlowfishStream, GeneratedKeysDifferAndTravelWithTheirStream)
{
    ByteVectorStream firstInner, secondInner;
    YBlowfishStream first(&firstInner), second(&secondInner);
    first.GenerateKey(false);
    second.GenerateKey(false);
    EXPECT_NE(KeyOf(first), KeyOf(second));

    first.Write("a message of some length", 24);
    first.FlushBlock();
    EXPECT_EQ(Decrypt(KeyOf(first), firstInner.data, 64), "a message of some length");
}

TEST(YBlowfishStream, KeyLengthIsFixed)
{
    ByteVectorStream inner;
    YBlowfishStream stream(&inner);
    EXPECT_YEXCEPTION(stream.SetKeyLength(128),
                      u"Service \"set crypto key length\" is not implemented.", 1);
}
