/*
 * Checks how byte buffers own, lend and share their memory, and how text is converted to bytes,
 * read back from them, and parsed as numbers and colours. A plain buffer either has its own bytes
 * or borrows them from a lender; a shared handle counts its holders and needs MakeWritable before
 * a write. Text is either a view on 8-bit characters or owned 16-bit units, and that decides
 * whether a conversion can lend its bytes or must build new ones. Small helpers turn byte lists
 * into shared buffers and back, so that tables of cases can compare plain values.
 */
#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YTextConversion.h"
#include "core/YUTF8.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestLocale.h"
#include "tests/support/YTestText.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const YSharedByteBuffer& buffer)
{
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

YSharedByteBuffer SharedOf(const Bytes& bytes)
{
    YSharedByteBuffer buffer;
    buffer.GetBuffer().Resize(int(bytes.size()));
    // An empty vector may hand out a null pointer, which memcpy does not accept even for a size of
    // 0.
    if (!bytes.empty())
        std::memcpy(buffer.GetBuffer().GetData(), bytes.data(), bytes.size());
    return buffer;
}

// The length is passed explicitly, so the units need no terminator and may hold unpaired
// surrogates.
YString Units(std::u16string_view units) { return YString::FromUnits(units.data(), int(units.size())); }

} // namespace

// ---------------------------------------------------------------- buffers

TEST(YByteBuffer, CompareBySizeFirstThenUnsignedBytes)
{
    // Different sizes decide alone, and the result is their difference: five bytes against one
    // give 4, although 1 is less than 9. Bytes compare as unsigned; as signed values 0x80 would be
    // below 0x7F. The byte cases differ by 1, so they do not tell a difference from a mere sign.
    struct Case { Bytes a, b; int expected; };
    for (const Case& c : {Case{{1, 2}, {1, 2, 3}, -1}, {{1, 3}, {1, 2}, 1}, {{0x80}, {0x7F}, 1},
                          {{0x7F}, {0x80}, -1}, {{1, 2, 3, 4, 5}, {9}, 4}, {{4, 5}, {4, 5}, 0},
                          {{}, {}, 0}}) {
        EXPECT_EQ(SharedOf(c.a).GetBuffer().Compare(SharedOf(c.b).GetBuffer()), c.expected)
            << ::testing::PrintToString(c.a) << " with " << ::testing::PrintToString(c.b);
    }
}

TEST(YByteBuffer, CopiesAndResizesNeverTouchBorrowedBytes)
{
    uint8_t lent[] = {1, 2, 3};
    YByteBuffer borrowed;
    borrowed.Borrow(lent, 3);
    EXPECT_TRUE(borrowed.IsBorrowed());

    YByteBuffer copy(borrowed);
    EXPECT_FALSE(copy.IsBorrowed());
    EXPECT_NE(copy.GetData(), lent);
    EXPECT_EQ(copy.Compare(borrowed), 0);

    borrowed.Resize(5);  // takes its own bytes; the lender's stay as they are
    EXPECT_FALSE(borrowed.IsBorrowed());
    EXPECT_NE(borrowed.GetData(), lent);
    EXPECT_EQ(std::memcmp(borrowed.GetData(), lent, 3), 0);
    borrowed.GetData()[0] = 9;
    EXPECT_EQ(lent[0], 1);

    // Shrinking keeps the leading bytes. Size 0 leaves a null pointer, so a caller must not read
    // through GetData without looking at the size.
    copy.Resize(2);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetData()[1], 2);
    copy.Resize(0);
    EXPECT_EQ(copy.GetData(), nullptr);
}

TEST(YByteBuffer, BorrowedConstantsAreNeverWritten)
{
    static const uint8_t kConstant[] = {1, 2, 3};
    YByteBuffer buffer;
    buffer.Borrow(kConstant, 3);
    EXPECT_TRUE(buffer.IsReadOnly());
    // The const reference selects the const GetData, which hands out the lent pointer. The
    // non-const one below has to expect a write, so it copies first, and a pointer taken earlier
    // still refers to the lender's bytes.
    const YByteBuffer& view = buffer;
    EXPECT_EQ(view.GetData(), kConstant) << "reading needs no copy";

    uint8_t* writable = buffer.GetData();
    EXPECT_NE(writable, kConstant);
    EXPECT_FALSE(buffer.IsBorrowed());
    writable[0] = 9;
    EXPECT_EQ(kConstant[0], 1);
    EXPECT_EQ(buffer.GetData()[2], 3);

    // A literal text lends its bytes read-only; a writer of the shared block gets a copy even
    // when it holds the block alone.
    YSharedByteBuffer bytes = YString("abc").ToCharBuffer(false);
    ASSERT_TRUE(bytes.IsBorrowed());
    // The text was a temporary and is gone by now, but the loan points at the literal, which lasts
    // as long as the program.
    const uint8_t* literal = bytes.GetData();
    bytes.MakeWritable();
    EXPECT_FALSE(bytes.IsBorrowed());
    bytes.GetBuffer().GetData()[0] = 'x';
    EXPECT_EQ(literal[0], 'a');
}

TEST(YSharedByteBuffer, HandlesShareAndWritersTakeAPrivateCopy)
{
    YSharedByteBuffer fresh;
    EXPECT_EQ(fresh.GetShareCount(), 1);
    EXPECT_EQ(fresh.GetSize(), 0);
    EXPECT_FALSE(fresh.IsBorrowed());

    YSharedByteBuffer a = SharedOf({1, 2, 3});
    YSharedByteBuffer b = a;
    EXPECT_EQ(a.GetShareCount(), 2);
    EXPECT_EQ(a.GetData(), b.GetData());

    // Both handles use one block, so a write through b without this call would change a as well.
    // Afterwards b has a block of its own and both counts are 1.
    b.MakeWritable();
    b.GetBuffer().GetData()[0] = 7;
    EXPECT_EQ(BytesOf(a), (Bytes{1, 2, 3}));
    EXPECT_EQ(BytesOf(b), (Bytes{7, 2, 3}));
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(b.GetShareCount(), 1);

    const uint8_t* before = a.GetData();
    a.MakeWritable();  // not shared: no copy
    EXPECT_EQ(a.GetData(), before);

    fresh.Assign(a);
    EXPECT_EQ(a.GetShareCount(), 2);
    // Assigns the handle to itself, through a reference. The block must be neither released nor
    // counted again, so the count stays at 2.
    YSharedByteBuffer& alias = fresh;
    fresh = alias;
    EXPECT_EQ(a.GetShareCount(), 2);
    fresh = b;
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(b.GetShareCount(), 2);
}

TEST(YSharedByteBuffer, CopiesReleasedOnManyThreadsFreeTheHolderOnce)
{
    YSharedByteBuffer shared = SharedOf({1, 2, 3});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each closure holds its own handle, and each round adds and drops holders of one block
        // while the other threads do the same. If the count were not atomic, updates could be
        // lost, and the block might be freed too early or not at all.
        threads.emplace_back([copy = shared]() {
            for (int i = 0; i < 20000; ++i) {
                YSharedByteBuffer local = copy;
                YSharedByteBuffer other;
                other = local;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The closures and their handles are gone once the threads are joined, which leaves the handle
    // above as the one holder.
    EXPECT_EQ(shared.GetShareCount(), 1);
}

// ---------------------------------------------------------------- text to bytes

TEST(YStringToBytes, BorrowedOrOwnedAndTheBytes)
{
    static const char ab[] = "ab";
    // The same text in both forms: the view refers to the 8-bit characters of ab, the owned one
    // holds 16-bit units.
    const YString view(ab);
    const YString owned = YString::FromBytes("ab");
    const YString accented = Units(u"a\u00E9");
    using Convert = YSharedByteBuffer (YString::*)(bool) const;
    struct Case {
        const char* name;
        // A reference, so the texts must outlive the table and are named locals.
        const YString& text;
        Convert convert;
        bool terminate;
        Bytes bytes;
        const void* lends;  // the bytes a borrowed result points at; null: a new owned buffer
    };
    // A loan needs the stored form to match the wanted one: ToWideBuffer lends the units of owned
    // text but converts a view, while ToCharBuffer lends the characters of a view. The other rows
    // with null give new bytes. A terminator is one unit wide, so two zero bytes for 16-bit text,
    // and a loan simply includes the zero already behind the text.
    const Case cases[] = {
        {"ToWideBuffer owned", owned, &YString::ToWideBuffer, true, {0x61, 0, 0x62, 0, 0, 0}, owned.GetUnits()},
        {"ToWideBuffer owned", owned, &YString::ToWideBuffer, false, {0x61, 0, 0x62, 0}, owned.GetUnits()},
        {"ToWideBuffer view", view, &YString::ToWideBuffer, true, {0x61, 0, 0x62, 0, 0, 0}, nullptr},
        {"ToUTF16Buffer owned", owned, &YString::ToUTF16Buffer, true, {0x61, 0, 0x62, 0, 0, 0}, nullptr},
        {"ToUTF16Buffer view", view, &YString::ToUTF16Buffer, false, {0x61, 0, 0x62, 0}, nullptr},
        {"ToCharBuffer view", view, &YString::ToCharBuffer, false, {0x61, 0x62}, ab},
        {"ToCharBuffer view", view, &YString::ToCharBuffer, true, {0x61, 0x62, 0}, ab},
        {"ToCharBuffer owned", accented, &YString::ToCharBuffer, false, {0x61, 0x65}, nullptr},
        {"ToASCIIBuffer view", view, &YString::ToASCIIBuffer, true, {0x61, 0x62, 0}, nullptr},
        {"ToUTF8Buffer view", view, &YString::ToUTF8Buffer, false, {0x61, 0x62}, nullptr},
        {"ToUTF8Bytes view", view, &YString::ToUTF8Bytes, true, {0x61, 0x62, 0}, ab},
        {"ToUTF8Bytes owned", accented, &YString::ToUTF8Bytes, false, {0x61, 0xC3, 0xA9}, nullptr},
    };
    for (const Case& c : cases) {
        YSharedByteBuffer buffer = (c.text.*c.convert)(c.terminate);
        EXPECT_EQ(BytesOf(buffer), c.bytes) << c.name << " terminate " << c.terminate;
        EXPECT_EQ(buffer.IsBorrowed(), c.lends != nullptr) << c.name;
        if (c.lends) {
            EXPECT_EQ(static_cast<const void*>(buffer.GetData()), c.lends) << c.name;
        }
        EXPECT_EQ(buffer.GetShareCount(), 1) << c.name;
    }
}

TEST(YStringToBytes, EightBitTextFoldsAccentsAndKeepsTheLowByte)
{
    struct Case { std::u16string_view text; Bytes bytes; };
    // An accented letter with a plain base becomes that base. The others keep the low byte: U+0141
    // gives 0x41, which reads as 'A', and U+20AC gives 0xAC.
    for (const Case& c : {Case{u"\u00E9", {'e'}}, {u"\u0141", {0x41}}, {u"\u20AC", {0xAC}},
                          {u"Caf\u00E9 \u00C5", {'C', 'a', 'f', 'e', ' ', 'A'}}, {u"", {}}}) {
        EXPECT_EQ(BytesOf(Units(c.text).ToASCIIBuffer(false)), c.bytes) << ::testing::PrintToString(Units(c.text));
        EXPECT_EQ(BytesOf(Units(c.text).ToCharBuffer(false)), c.bytes) << ::testing::PrintToString(Units(c.text));
    }
    // The form of the text matters here: owned U+00E9 gives 'e' from ToCharBuffer above, whereas
    // this view gives 0xE9.
    static const char latin[] = "\xE9";
    EXPECT_EQ(BytesOf(YString(latin).ToASCIIBuffer(false)), (Bytes{'e'})) << "view bytes fold too";
    EXPECT_EQ(BytesOf(YString(latin).ToCharBuffer(false)), (Bytes{0xE9})) << "a view lends its bytes";
}

TEST(YStringToBytes, UTF8AndSurrogates)
{
    struct Case { std::u16string_view text; bool terminate; Bytes bytes; };
    const Case cases[] = {
        {u"\u00E9", false, {0xC3, 0xA9}},
        {u"\u00E9", true, {0xC3, 0xA9, 0}},
        {u"\u007F\u0080\u07FF\u0800\uFFFF", false,
         {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        {u"\xD83D\xDE00\x0041", false, {0xF0, 0x9F, 0x98, 0x80, 0x41}},
        {u"\xDBFF\xDFFF", false, {0xF4, 0x8F, 0xBF, 0xBF}},
        // An unpaired surrogate is U+FFFD; the unit after it is kept.
        {u"\xD800\x0041", false, {0xEF, 0xBF, 0xBD, 0x41}},
        {u"\xD800\x0022/>", false, {0xEF, 0xBF, 0xBD, '"', '/', '>'}},
        {u"\xDC00", false, {0xEF, 0xBF, 0xBD}},
        {u"a\xD800", true, {0x61, 0xEF, 0xBF, 0xBD, 0}},
        {u"\xD800\xD800\xDC00", false, {0xEF, 0xBF, 0xBD, 0xF0, 0x90, 0x80, 0x80}},
        {u"\xDC00\xD800", false, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}},
        {u"", true, {0}},
    };
    for (const Case& c : cases) {
        YString text = Units(c.text);
        EXPECT_EQ(BytesOf(text.ToUTF8Buffer(c.terminate)), c.bytes) << ::testing::PrintToString(text);
        EXPECT_EQ(BytesOf(text.ToUTF8Bytes(c.terminate)), c.bytes) << ::testing::PrintToString(text);
    }
}

// A view lends its bytes as UTF-8 only when they are ASCII: otherwise they would not be the
// UTF-8 of its characters.
TEST(YStringToBytes, ViewsWithBytesFrom0x80AreEncoded)
{
    static const char latin[] = "x\xE9";
    // 0xE9 counts as U+00E9, which takes two bytes: 0xC0 + 3 and 0x80 + 0x29.
    YSharedByteBuffer bytes = YString(latin).ToUTF8Bytes(true);
    EXPECT_FALSE(bytes.IsBorrowed());
    EXPECT_EQ(BytesOf(bytes), (Bytes{'x', 0xC3, 0xA9, 0}));
    EXPECT_EQ(BytesOf(YString(latin).ToUTF8Buffer(false)), (Bytes{'x', 0xC3, 0xA9}));
}

// ---------------------------------------------------------------- bytes to text

TEST(YStringFromBytes, WideAndEightBitBuffersEndAtTheFirstZero)
{
    struct Case { Bytes bytes; std::u16string_view wide, chars; };
    // The same bytes read differently in the two widths. 0xAC 0x20 is the one unit 0x20AC, low
    // byte first, but two 8-bit characters; 0x00 0x01 is the unit 0x0100, but its first byte
    // already ends 8-bit text. A lone 0xE9 makes 1 / 2 = 0 units.
    const Case cases[] = {
        {{0x61, 0, 0, 0, 0x62, 0}, u"a", u"a"},
        {{0x61, 0, 0x62}, u"a", u"a"},  // size / 2 units
        {{0xAC, 0x20, 0x41, 0x00}, u"\u20AC\u0041", u"\u00AC\u0020\u0041"},
        {{0x00, 0x01, 0x00, 0x00}, u"\u0100", u""},
        {{0xE9}, u"", u"\u00E9"},
        {{}, u"", u""},
    };
    for (const Case& c : cases) {
        YSharedByteBuffer buffer = SharedOf(c.bytes);
        EXPECT_EQ(U16(YString::FromWideBuffer(buffer)), c.wide) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(U16(YString::FromCharBuffer(buffer)), c.chars) << ::testing::PrintToString(c.bytes);
    }

    // Lent bytes need not be aligned for 16-bit units.
    alignas(2) static const uint8_t odd[] = {0xFF, 0x41, 0x00, 0x42, 0x00};
    YSharedByteBuffer lent;
    lent.GetBuffer().Borrow(odd + 1, 4);
    EXPECT_EQ(U16(YString::FromWideBuffer(lent)), u"AB");
}

TEST(YStringFromBytes, RoundTrips)
{
    for (std::u16string_view units : {u"plain", u"\u00E9\u20AC\xD83D\xDE00", u""}) {
        YString text = Units(units);
        // One trip carries a terminator and the next does not; both must give the same text, as
        // reading ends at a zero or at the size.
        EXPECT_EQ(U16(YString::FromWideBuffer(text.ToWideBuffer(true))), units);
        EXPECT_EQ(U16(YString::FromWideBuffer(text.ToUTF16Buffer(false))), units);
        YSharedByteBuffer utf8 = text.ToUTF8Buffer(false);
        EXPECT_EQ(U16(YDecodeUTF8(utf8.GetData(), utf8.GetSize())), units);
    }
    // A view keeps its bytes; owned text would have lost the accent of U+00E9 to the folding.
    static const char latin[] = "\xE9\xFF";
    EXPECT_EQ(U16(YString::FromCharBuffer(YString(latin).ToCharBuffer(true))), u"\u00E9\u00FF");
}

TEST(YDecodeUTF8, MalformedInputNeverFails)
{
    struct Case { Bytes bytes; std::u16string_view text; };
    // A broken sequence takes the byte that did not fit with it: 0xE2 0x28 becomes one U+0001, the
    // stray 0xA1 vanishes and 'A' follows. A zero byte ends the text, but the overlong 0xC0 0x80
    // yields a real U+0000, so its expected text needs an explicit length. 0xF4 0x90 0x80 0x80 is
    // 0x110000, the first value past the Unicode range.
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF, 0x41}, u"A"},           // the byte-order mark is dropped
        {{0xC3, 0x41}, u"\x0001"},                   // a broken sequence gives U+0001, its byte consumed
        {{0x80, 0x41}, u"A"},                        // a stray continuation byte vanishes
        {{0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},
        {{0x41, 0x00, 0x42}, u"A"},                  // 0 ends the text
        {{0xF8, 0xFF, 0x41}, u"A"},
        {{0x41, 0xE2, 0x82}, u"A"},                  // an unfinished last sequence is dropped
        {{0xE2, 0x28, 0xA1, 0x41}, u"\x0001\x0041"},
        {{0xC0, 0x80}, std::u16string_view(u"\0", 1)},  // overlong forms are taken as they stand
        // encoded surrogates and values above U+10FFFF are U+FFFD
        {{0xED, 0xA0, 0x80, 0x41}, u"\xFFFD\x0041"},
        {{0xED, 0xB0, 0x80}, u"\xFFFD"},
        {{0xF4, 0x90, 0x80, 0x80}, u"\xFFFD"},
        {{0xF4, 0x8F, 0xBF, 0xBF}, u"\xDBFF\xDFFF"},
        {{0xC3, 0xA9, 0xE2, 0x82, 0xAC}, u"\u00E9\u20AC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(YDecodeUTF8(c.bytes.data(), int(c.bytes.size()))), c.text)
            << ::testing::PrintToString(c.bytes);
}

// ---------------------------------------------------------------- numbers

TEST(YStringToDouble, ReadsTheLeadingDecimalNumber)
{
    struct Case { const char* text; double value; };
    // Reading stops at the first character that cannot continue the number, and an exponent
    // without digits is left out, so 1e+ is 1. Hexadecimal, inf and nan, which strtod accepts, are
    // not read: 0x1A gives the 0 before the x.
    const Case cases[] = {
        {" 12.5e1x", 125.0}, {"abc", 0.0}, {"1,5", 1.0}, {"-0.25", -0.25}, {"+3", 3.0},
        {"\t\n 7", 7.0}, {".5", 0.5}, {"5.", 5.0}, {"1e", 1.0}, {"1e+", 1.0}, {"2E-2", 0.02},
        {"", 0.0}, {"-", 0.0}, {".", 0.0}, {"0x1A", 0.0}, {"inf", 0.0}, {"nan", 0.0},
        {"1e400", std::numeric_limits<double>::infinity()},
    };
    // The table runs under two locales because the C library's own number reading follows them:
    // with ',' as separator, strtod would take 1,5 as 1.5 and stop 12.5 at 12.
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            EXPECT_EQ(YString(c.text).ToDouble(), c.value) << c.text << ' ' << when;
            EXPECT_EQ(YString::FromBytes(c.text).ToDouble(), c.value) << c.text << " owned " << when;
        }
    };
    check("in the C locale");
    YCommaDecimalLocale comma;
    // Without a real switch the second run would repeat the first and prove nothing.
    ASSERT_TRUE(comma.IsActive()) << "could not switch the C library to a ',' locale";
    check("with ',' as the process's decimal separator");
}

TEST(YStringToDouble, OwnedTextIsReadThroughItsEightBitForm)
{
    // U+00BD gives no digit, so reading stops there and does not get to the 2.
    EXPECT_EQ(Units(u"\u00BD 2").ToDouble(), 0.0);
    EXPECT_EQ(Units(u"\u0131.5").ToDouble(), 1.5) << "U+0131 has the low byte '1'";
}

TEST(YHexDigitValue, DigitsOfBothCasesAndFailure)
{
    const char16_t digits[] = u"0123456789ABCDEFabcdef";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(YHexDigitValue(digits[i]), values[i]) << char(digits[i]);
    // Several of these sit right beside the valid ranges: '/' and ':' around the digits, '@' and
    // 'G', '`' and 'g' around the letters. U+0130 has the low byte of '0', so the whole 16-bit
    // unit must be tested.
    for (YChar bad : {u'g', u'G', u' ', u'/', u':', u'@', u'`', YChar(0), YChar(0xFF10), YChar(0x130)}) {
        EXPECT_YEXCEPTION(YHexDigitValue(bad), u"Invalid character to be converted to a number.",
                          Y_ERROR_GENERAL)
            << "U+" << std::hex << int(bad);
    }
}

TEST(YColorFromHexText, SixOrEightDigits)
{
    struct Case { const char* text; YColor color; };
    // Expected colours list blue, green, red, alpha. The text is read as one number and split by
    // its length: exactly 8 characters put alpha in the low byte, the other lengths here use the
    // low 24 bits with alpha 255. FF00zz80 stops at 0xFF00, so alpha is 0 and blue 0xFF; FF0000801
    // keeps 0x000801, so green is 8 and blue 1.
    const Case cases[] = {
        {"FF000080", {0, 0, 255, 128}},
        {"00FF00", {0, 255, 0, 255}},
        {"FFFFFF", {255, 255, 255, 255}},
        {"", {0, 0, 0, 255}},
        {"12345678", {0x56, 0x34, 0x12, 0x78}},
        {"a1b2c3", {0xC3, 0xB2, 0xA1, 255}},
        {"FF", {0xFF, 0, 0, 255}},              // too short: the digits are the low ones
        {"FF00zz", {0, 0xFF, 0, 255}},          // a non-digit ends the number
        {"FF00zz80", {0xFF, 0, 0, 0}},          // 8 characters read as RRGGBBAA all the same
        {"FF0000801", {0x01, 0x08, 0x00, 255}}, // 9 digits: the low 24 bits as RRGGBB
    };
    for (const Case& c : cases) {
        YColor color = YColorFromHexText(c.text);
        EXPECT_EQ(color, c.color) << c.text << ": B " << int(color.B) << " G " << int(color.G)
                                  << " R " << int(color.R) << " A " << int(color.A);
    }
}
