/*
 * Checks the MD5 and RIPEMD-160 hash streams against known digests and tests the rules they share.
 * A table pairs messages with both expected digests, and a helper resets a stream, writes a
 * message in pieces of a chosen size, finalizes it and returns the hex text. The vector tests
 * reuse the same stream objects throughout, so state left by one message would spoil the next.
 * Other tests drive the streams directly, for repeated digest reads, text input and the exceptions
 * for calls a hash stream refuses.
 */
#include "core/YException.h"
#include "io/hash/YMD5Stream.h"
#include "io/hash/YRIPEMDStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

namespace {

// Digests are upper-case hex, 32 digits for MD5 and 40 for RIPEMD-160, and are compared as text.
struct DigestVector {
    std::string message;
    const char* md5;
    const char* ripemd160;
};

std::string Repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The published test suites; the last lengths sit on both sides of the 56- and 64-byte marks.
const DigestVector kDigestVectors[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
    {"a", "0CC175B9C0F1B6A831C399E269772661", "0BDC9D2D256B3EE9DAAE347BE6F4DC835A467FFE"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72", "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0",
     "5D0689EF49D2FAE572B881B123A85FFA21595F36"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B",
     "F71C27109C692C1B56BBDCEB5B9D2865B3708DBC"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215EF0796A20BCAAAE116D3876C664A",
     "12A053384A9C0C88E405A06C27DCF49ADA62EB2B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F", "B0E20B6E3116640286ED3A87A5713079B21F5189"},
    {Repeat("1234567890", 8), "57EDF4A22BE3C955AC49DA2E2107B67A",
     "9B752E45573D4B39F4DBD3323CAB82BF63326BFB"},
    {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65",
     "0D8A8C9063A48576A7C97E9F95253A6E53FF6765"},
    {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218",
     "E72334B46C83CC70BEF979E15453706C95B888BE"},
    {std::string(63, 'a'), "B06521F39153D618550606BE297466D5",
     "E640041293FE663B9BF3F8C21FFECAC03819E6B2"},
    {std::string(64, 'a'), "014842D480B571495A4A0363793F7367",
     "9DFB7D374AD924F3F88DE96291C33E9ABED53E32"},
    {std::string(65, 'a'), "C743A45E0D2E6A95CB859ADAE0248435",
     "99724BB11811E7166AF38F671B6A082D8AB4960B"},
    {std::string(119, 'a'), "8A7BD0732ED6A28CE75F6DABC90E1613",
     "23E398FF2BAC815AA1BBB57CA2A669C841872919"},
    {std::string(120, 'a'), "5F61C0CCAD4CAC44C75FF505E1F1E537",
     "C476770A6DAE31FCEE8D25EFE6559A05C8024595"},
};

// Writes message in pieces of `piece` bytes (the last one shorter), finalizes, returns the text.
YString Digest(YHashStream& hash, const std::string& message, size_t piece)
{
    // Resetting first lets callers pass a stream that has already been finalized.
    hash.Reset();
    // A 65-byte message with piece 64 gives writes of 64 and 1 bytes. An empty message gives no
    // write at all, so Finalize must then work straight after Reset.
    for (size_t at = 0; at < message.size(); at += piece)
        hash.Write(message.data() + at, int(std::min(piece, message.size() - at)));
    hash.Finalize();
    return hash.GetDigestHex();
}

// Implements just enough of YHashStream to be instantiated and sets no block size, which is the
// state the last test needs.
class NoBlockHash : public YHashStream {
public:
    void WriteDigest(YStream&) override {}
    int GetDigestSize() override { return 0; }
};

} // namespace

TEST(YHashStream, PublishedVectorsWhateverThePieces)
{
    YMD5Stream md5;
    YRIPEMDStream ripemd;
    for (const DigestVector& v : kDigestVectors) {
        // The one-call function has to agree with the stream, which is tested below with the same
        // expected text.
        EXPECT_EQ(U16(YGetMD5Hex(v.message.data(), int(v.message.size()))), U16(v.md5))
            << v.message;
        // Both hashes work on 64-byte blocks and append one marker byte and an 8-byte length: 55 +
        // 9 fills a block exactly, while 56 needs another. These sizes make writes end just
        // before, on and after those marks; 1000 exceeds the longest message, so it goes in whole.
        for (size_t piece : {size_t(1), size_t(3), size_t(55), size_t(56), size_t(63),
                             size_t(64), size_t(65), size_t(1000)}) {
            EXPECT_EQ(U16(Digest(md5, v.message, piece)), U16(v.md5)) << v.message << " / " << piece;
            EXPECT_EQ(U16(Digest(ripemd, v.message, piece)), U16(v.ripemd160))
                << v.message << " / " << piece;
        }
    }
}

TEST(YHashStream, AMillionTimesA)
{
    const std::string a(1000000, 'a');
    YMD5Stream md5;
    YRIPEMDStream ripemd;
    // The input is exactly 15625 blocks. Pieces of 4096 keep to block boundaries, whereas 999
    // leaves 39 bytes over, so the writes start at shifting places within a block and the last one
    // holds a single byte.
    for (size_t piece : {size_t(1000000), size_t(4096), size_t(999)}) {
        EXPECT_EQ(U16(Digest(md5, a, piece)), U16("7707D6AE4E027C70EEA2A935C2296F21")) << piece;
        EXPECT_EQ(U16(Digest(ripemd, a, piece)), U16("52783243C1697BDBE16D37F97F68F08325DC1528"))
            << piece;
    }
}

TEST(YHashStream, DigestStaysUntilResetAndResetStartsAgain)
{
    YMD5Stream md5;
    YRIPEMDStream ripemd;
    // The casts give both list elements one type, without which the type of the braced list could
    // not be deduced.
    for (YHashStream* hash : {static_cast<YHashStream*>(&md5), static_cast<YHashStream*>(&ripemd)}) {
        // No Reset comes first: a newly constructed stream must be ready for writing.
        hash->Write("abc", 3);
        hash->Finalize();
        YString first = hash->GetDigestHex();
        // Asking for the text again must not disturb the finished digest.
        EXPECT_EQ(U16(hash->GetDigestHex()), U16(first));
        EXPECT_EQ(first.GetLength(), 2 * hash->GetDigestSize());
        hash->Reset();
        hash->Write("abc", 3);
        hash->Finalize();
        EXPECT_EQ(U16(hash->GetDigestHex()), U16(first));
    }
}

TEST(YMD5Stream, VariantsChangeTheStartingState)
{
    YMD5Stream plain(0), other(1);
    EXPECT_EQ(U16(Digest(plain, "abc", 3)), U16("900150983CD24FB0D6963F7D28E17F72"));
    YString variant = Digest(other, "abc", 3);
    EXPECT_NE(U16(variant), U16("900150983CD24FB0D6963F7D28E17F72"));
    // Digest calls Reset before writing, so this fails if Reset restores the standard starting
    // state instead of the variant's own. The piece size differs from the first call to show that
    // it has no influence here either.
    EXPECT_EQ(U16(Digest(other, "abc", 1)), U16(variant)) << "the variant survives Reset";
}

TEST(YMD5Stream, TextDigestsUseFoldedEightBitBytes)
{
    EXPECT_EQ(U16(YGetTextMD5Hex(YString("abc"))), U16("900150983CD24FB0D6963F7D28E17F72"));
    YString accented = YString::FromUnits(u"\u00E9t\u00E9", 3);
    // The text function reduces each accented letter to its base letter, so the three units hash
    // as the three bytes "ete".
    EXPECT_EQ(U16(YGetTextMD5Hex(accented)), U16(YGetMD5Hex("ete", 3)));
    // Stream text goes in as UTF-8.
    YMD5Stream md5;
    md5.WriteString(accented);
    md5.WriteLine(YString("!"));
    md5.Finalize();
    // Seven bytes: two for each accented letter, one each for the t, the exclamation mark and the
    // newline that WriteLine adds. A byte order mark, a length prefix or a carriage return would
    // change the digest.
    EXPECT_EQ(U16(md5.GetDigestHex()), U16(YGetMD5Hex("\xC3\xA9t\xC3\xA9!\n", 7)));
}

TEST(YHashStream, WriteOnlyAndNeedsABlockSize)
{
    YMD5Stream md5;
    char buffer[4];
    // The service is the name expected inside the exception's message, so each call must report
    // its own operation and not just fail.
    struct Case { const char* service; std::function<void()> call; };
    const Case cases[] = {
        {"read from stream", [&] { md5.Read(buffer, 4); }},
        {"get stream position", [&] { md5.GetPosition(); }},
        {"flush stream", [&] { md5.Flush(); }},
        {"end of stream test", [&] { md5.AtEnd(); }},
        {"stream size detection", [&] { md5.GetSize(); }},
        {"truncate stream", [&] { md5.Truncate(); }},
    };
    for (const Case& c : cases) {
        EXPECT_YEXCEPTION(c.call(),
                          "Service \"" + std::string(c.service) + "\" is not implemented.",
                          Y_ERROR_NOT_IMPLEMENTED)
            << c.service;
    }
    NoBlockHash bare;
    // The failure must come from the first Write, before any data is taken in.
    EXPECT_YEXCEPTION(bare.Write("x", 1), "Cryptographic hash stream has not been initialized.",
                      Y_ERROR_GENERAL)
        << "wrote without a block size";
}
