/*
 * Checks the single-byte code page tables against chosen characters, against a round trip through
 * their codecs and against the C library's iconv. Some tests reach a table by name through the
 * codec lookup, while the broader ones walk the global kYCodePages array, whose order they rely
 * on. Encoding uses a reverse table that is built on demand and stored in the global page, so the
 * tests of that table clear it first instead of depending on what ran before them.
 */
#include "io/text/YCodePages.h"
#include "io/text/YEncoding.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Finds the table by way of the codec registry, so each call also checks that the name leads to a
// table codec. The reference is to the shared page, not a copy.
const YCodePage& Page(const char* name)
{
    auto* codec = dynamic_cast<YEncoding::TableCodec*>(YEncoding::FindCodec(name));
    EXPECT_NE(codec, nullptr) << name;
    return *codec->GetCodePage();
}

// The character the C library's iconv gives for one byte of a character set, or nothing when it
// has none. A character set that iconv does not know fails the test.
class Iconv {
public:
    // Naming the byte order in UTF-16LE keeps iconv from writing a byte order mark, which would
    // upset the two-byte length check in Decode.
    explicit Iconv(const char* charset) : m_cd(iconv_open("UTF-16LE", charset))
    {
        // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used
        // in a constructor. Callers therefore have to ask IsOpen() before decoding.
        EXPECT_NE(m_cd, iconv_t(-1)) << "iconv does not know " << charset;
    }
    ~Iconv()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    bool IsOpen() const { return m_cd != iconv_t(-1); }

    std::optional<uint16_t> Decode(uint8_t byte)
    {
        char in[1] = {char(byte)};
        // There is room for four UTF-16 units, so a byte that yields more than one character still
        // fits and is then turned down by the length check.
        unsigned char out[8];
        char* inPointer = in;
        char* outPointer = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        // A call with null buffers resets the converter, so a letter held back or an error from
        // the previous byte cannot affect this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Some converters hold a letter back for a combining mark that may follow; the second
        // call hands it out.
        if (iconv(m_cd, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1) || inLeft != 0 ||
            iconv(m_cd, nullptr, nullptr, &outPointer, &outLeft) == size_t(-1) ||
            sizeof out - outLeft != 2)
            return std::nullopt;
        // The units are little-endian whatever the machine: bytes 0xAC, 0x20 make 0x20AC.
        return uint16_t(out[0] | (out[1] << 8));
    }

private:
    iconv_t m_cd;
};

// The code pages' iconv names, and the bytes where our tables read otherwise on purpose.
struct IconvPage {
    const char* page;
    const char* iconvName;
    // Maps a byte to the character our table gives for it. Bytes not listed must agree with iconv.
    std::map<int, uint16_t> ours;
};

// Both ends are included: Undefined(0x80, 0x9F) yields 32 entries. U+FFFD is how the tables mark a
// byte without a character.
std::map<int, uint16_t> Undefined(int first, int last)
{
    std::map<int, uint16_t> bytes;
    for (int b = first; b <= last; ++b)
        bytes[b] = 0xFFFD;
    return bytes;
}

} // namespace

TEST(YCodePages, NamesAndAliases)
{
    std::vector<YString> names;
    for (const YCodePage& page : kYCodePages) {
        ASSERT_NE(page.names[0], nullptr);
        // Unused name slots are null and must all come last, since a reader that stops at the
        // first null would miss a name behind it.
        bool ended = false;
        for (const char* name : page.names) {
            EXPECT_FALSE(ended && name) << "a name after the end of " << page.names[0];
            ended = ended || !name;
            if (name)
                names.push_back(name);
        }
    }
    EXPECT_EQ(names.size(), 72u);
    // The comparison ignores case, so two names that differ only in case count as duplicates,
    // within one page or across pages.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(YString::CompareNoCase(names[i], names[j]), 0)
                << testing::PrintToString(names[i]) << " twice";
    // Pins the positions of a few pages, because TablesAgreeWithIconv pairs its list with the
    // array by index.
    EXPECT_STREQ(kYCodePages[0].names[0], "KOI8-R");
    EXPECT_STREQ(kYCodePages[19].names[0], "windows-1252");
    EXPECT_STREQ(kYCodePages[27].names[0], "roman8");
}

TEST(YCodePages, DecodingAndEncodingSingleCharacters)
{
    struct Decoded { const char* page; uint8_t byte; uint16_t character; };
    // Includes bytes where similar pages part ways: 0x80 is the euro sign under ISO-8859-1, while
    // ISO-8859-2 passes 0x85 through as a control character, and 0xA4 is a letter in KOI8-RU but a
    // box-drawing character in KOI8-R.
    const Decoded decoded[] = {
        {"windows-1252", 0x80, 0x20AC}, {"windows-1252", 0x81, 0xFFFD}, {"windows-1252", 0x41, 0x41},
        {"ISO-8859-1", 0x80, 0x20AC}, {"ISO-8859-1", 0xE9, 0x00E9},
        {"ISO-8859-2", 0x85, 0x0085}, {"ISO-8859-2", 0xA1, 0x0104},
        {"ISO-8859-7", 0xA4, 0xFFFD}, {"ISO-8859-7", 0xA5, 0xFFFD}, {"ISO-8859-7", 0xAA, 0xFFFD},
        {"ISO-8859-7", 0xE1, 0x03B1},
        {"ISO-8859-8", 0xAF, 0x203E}, {"ISO-8859-8", 0xFD, 0xFFFD}, {"ISO-8859-8", 0xFE, 0xFFFD},
        {"roman8", 0x80, 0xFFFD}, {"roman8", 0x9F, 0xFFFD}, {"roman8", 0xA1, 0x00C0},
        {"Apple Roman", 0xDB, 0x20AC}, {"IBM874", 0x80, 0x20AC},
        {"KOI8-RU", 0xA4, 0x0454}, {"KOI8-R", 0xA4, 0x2553},
    };
    for (const Decoded& d : decoded)
        EXPECT_EQ(Page(d.page).Decode(d.byte), d.character) << d.page << " " << int(d.byte);

    struct Encoded { const char* page; uint16_t character; int byte; };
    // A result of -1 means the page has no byte for the character. In windows-1252, U+0080 has
    // none because byte 0x80 is taken by the euro sign, while U+FFFD finds the undefined byte
    // 0x8F.
    const Encoded encoded[] = {
        {"windows-1252", 0x20AC, 0x80}, {"windows-1252", 0xFFFD, 0x8F},
        {"windows-1252", 0x00E9, 0xE9}, {"windows-1252", 0x4E00, -1}, {"windows-1252", 0x0080, -1},
        {"ISO-8859-7", 0x20AC, -1}, {"ISO-8859-7", 0x037A, -1},
        {"ISO-8859-8", 0x203E, 0xAF}, {"ISO-8859-8", 0x00AF, -1}, {"ISO-8859-8", 0x200E, -1},
        {"roman8", 0x0080, -1},
    };
    for (const Encoded& e : encoded)
        EXPECT_EQ(Page(e.page).Encode(e.character), e.byte) << e.page << " " << e.character;
}

TEST(YCodePages, EveryDefinedByteSurvivesDecodingAndEncoding)
{
    for (const YCodePage& page : kYCodePages) {
        YEncoding::Codec* codec = YEncoding::FindCodec(page.names[0]);
        std::string defined, undefined;
        // Sorts the bytes 1 to 255 into two strings by whether they decode to U+FFFD; the zero
        // byte is left out. Only the defined ones can round-trip, as the undefined ones all decode
        // to the same character.
        for (int b = 1; b < 256; ++b)
            (page.Decode(uint8_t(b)) == 0xFFFD ? undefined : defined).push_back(char(b));

        YSharedByteBuffer bytes;
        bytes.GetBuffer().Resize(int(defined.size()));
        std::copy(defined.begin(), defined.end(), bytes.GetBuffer().GetData());
        YSharedByteBuffer again = codec->Encode(codec->Decode(bytes), false);
        // Building the string with the reported size means that a lost or an added byte fails the
        // comparison too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetData()), size_t(again.GetSize())),
                  defined) << page.names[0];

        // U+FFFD finds one of the undefined bytes, if the page has any.
        int replacement = page.Encode(0xFFFD);
        if (undefined.empty())
            EXPECT_EQ(replacement, -1) << page.names[0];
        else
            EXPECT_NE(undefined.find(char(replacement)), std::string::npos) << page.names[0];
    }
}

// Where no deviation is listed, each table reads every upper byte as the C library's iconv does,
// and a byte iconv does not define is U+FFFD.
TEST(YCodePages, TablesAgreeWithIconv)
{
    std::map<int, uint16_t> roman8 = Undefined(0x80, 0x9F);  // not the C1 controls
    // Must stay in the order of kYCodePages, as entry n is compared with page n. A new page needs
    // an entry at the same position.
    const IconvPage pages[] = {
        {"KOI8-R", "KOI8-R", {}},
        {"KOI8-U", "KOI8-U", {}},
        {"ISO-8859-2", "ISO-8859-2", {}},
        {"ISO-8859-3", "ISO-8859-3", {}},
        {"ISO-8859-4", "ISO-8859-4", {}},
        {"ISO-8859-5", "ISO-8859-5", {}},
        {"ISO-8859-6", "ISO-8859-6", {}},
        // without the 2003 additions
        {"ISO-8859-7", "ISO-8859-7", {{0xA4, 0xFFFD}, {0xA5, 0xFFFD}, {0xAA, 0xFFFD}}},
        // as of 1988: overline, and no direction marks
        {"ISO-8859-8", "ISO-8859-8", {{0xAF, 0x203E}, {0xFD, 0xFFFD}, {0xFE, 0xFFFD}}},
        {"ISO-8859-9", "ISO-8859-9", {}},
        {"ISO-8859-10", "ISO-8859-10", {}},
        {"ISO-8859-13", "ISO-8859-13", {}},
        {"ISO-8859-14", "ISO-8859-14", {}},
        {"ISO-8859-16", "ISO-8859-16", {}},
        {"IBM850", "IBM850", {}},
        {"IBM874", "WINDOWS-874", {}},  // the Windows page of that number
        {"IBM866", "IBM866", {}},
        {"windows-1250", "WINDOWS-1250", {}},
        {"windows-1251", "WINDOWS-1251", {}},
        {"windows-1252", "WINDOWS-1252", {}},
        {"windows-1253", "WINDOWS-1253", {}},
        {"windows-1254", "WINDOWS-1254", {}},
        {"windows-1255", "WINDOWS-1255", {}},
        {"windows-1256", "WINDOWS-1256", {}},
        {"windows-1257", "WINDOWS-1257", {}},
        {"windows-1258", "WINDOWS-1258", {}},
        // Apple's mapping: the increment sign and the Apple logo where the C library keeps an
        // older reading (Greek delta, another private character).
        {"Apple Roman", "MACINTOSH", {{0xC6, 0x2206}, {0xF0, 0xF8FF}}},
        {"roman8", "HP-ROMAN8", roman8},
    };
    // Has to stop the test on a mismatch, because the loop uses one index for both arrays.
    ASSERT_EQ(std::size(pages), size_t(kYCodePageCount));
    for (size_t n = 0; n < std::size(pages); ++n) {
        const IconvPage& p = pages[n];
        EXPECT_STREQ(kYCodePages[n].names[0], p.page);
        Iconv iconv(p.iconvName);
        // The constructor has already recorded the failure; skipping keeps the invalid descriptor
        // away from iconv and lets the other pages be checked.
        if (!iconv.IsOpen())
            continue;
        for (int b = 0x80; b < 0x100; ++b) {
            std::optional<uint16_t> theirs = iconv.Decode(uint8_t(b));
            uint16_t ours = kYCodePages[n].Decode(uint8_t(b));
            // A listed byte must match the list and must still differ from iconv, so an entry that
            // is no longer needed gets reported. A byte that iconv does not define is an empty
            // optional, which differs from every character, even U+FFFD.
            if (auto deviation = p.ours.find(b); deviation != p.ours.end()) {
                EXPECT_EQ(ours, deviation->second) << p.page << " byte " << b;
                EXPECT_NE(theirs, std::optional<uint16_t>(ours)) << p.page << " byte " << b
                                                                 << ": no longer a deviation";
            } else {
                EXPECT_EQ(ours, theirs.value_or(0xFFFD)) << p.page << " byte " << b;
            }
        }
    }
}

TEST(YCodePages, ReverseTableIsBuiltAtFirstEncodingAndAfterAClear)
{
    const YCodePage& page = Page("KOI8-R");
    // The page is global and an earlier test may have encoded with it, so the count is only known
    // after a clear.
    page.ClearReverse();
    EXPECT_EQ(page.reverse.GetCount(), 0);
    EXPECT_EQ(page.Decode(0xE1), 0x0410);
    EXPECT_EQ(page.reverse.GetCount(), 0) << "decoding needs no reverse table";
    EXPECT_EQ(page.Encode(0x0410), 0xE1);
    // One entry for each upper byte, 0x80 to 0xFF. Bytes below 0x80 add none.
    EXPECT_EQ(page.reverse.GetCount(), 128);
    YClearCodePageReverseTables();
    EXPECT_EQ(page.reverse.GetCount(), 0);
    EXPECT_EQ(page.Encode(0x0410), 0xE1);
}

TEST(YCodePages, FirstEncodingOnSeveralThreadsAtOnce)
{
    // A race shows up only now and then, so the test repeats. Clearing the tables each round makes
    // the threads meet unbuilt ones again.
    for (int round = 0; round < 30; ++round) {
        YClearCodePageReverseTables();
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                // Threads wait here until all six exist, so that they start encoding at nearly the
                // same moment.
                while (!go.load())
                    std::this_thread::yield();
                for (int k = 0; k < kYCodePageCount; ++k) {
                    // Thread t starts at page t * 5 and wraps round, so the six begin at pages 0,
                    // 5, 10, 15, 20 and 25 and each still visits all 28. They run into one
                    // another's pages both before and after these are built.
                    const YCodePage& page = kYCodePages[(k + t * 5) % kYCodePageCount];
                    for (int b = 0x80; b < 0x100; ++b) {
                        uint16_t c = page.upper[b - 0x80];
                        // Undefined bytes are skipped because they share U+FFFD, which encodes to
                        // just one of them.
                        if (c != 0xFFFD && page.Encode(c) != b)
                            ++wrong;
                    }
                }
            });
        }
        go = true;
        // All threads must be joined before the ASSERT below can leave the function, since
        // destroying a joinable std::thread ends the program.
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
        // Exactly 128 entries shows that each table was filled once; two threads both adding their
        // entries would leave more.
        for (const YCodePage& page : kYCodePages)
            EXPECT_EQ(page.reverse.GetCount(), 128) << page.names[0];
    }
}
