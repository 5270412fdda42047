/*
 * Checks the scanner that reads values back out of text by matching it against a template with
 * numbered placeholders. The constructor does the matching and captures the fields as text; the
 * Extract calls and TakeField then consume them in order through a cursor. Copies of a scanner
 * share that cursor. Input that does not fit merely yields fewer fields, but a template that ends
 * inside a placeholder it has reached throws.
 */
#include "core/YException.h"
#include "core/YFormatScanner.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Fields(const YFormatScanner& scanner)
{
    std::vector<std::u16string> fields;
    for (int i = 0; i < scanner.GetCount(); ++i)
        fields.push_back(U16(scanner.GetField(i)));
    return fields;
}

} // namespace

TEST(YFormatScanner, CapturesWhatStandsWhereThePlaceholdersStand)
{
    struct Case {
        const char* format;
        const char* input;
        std::vector<std::u16string> fields;
    };
    // A field runs up to the literal text that follows its placeholder. In "12;34" no ',' turns
    // up, so the first field takes the whole input and none is left for the second. A field at the
    // end of the template stops at white space instead, hence "abc" from "abc def" and an empty
    // field when the input starts with blanks.
    const Case cases[] = {
        {"{0},{1}", "12,34", {u"12", u"34"}},
        {"{0},{1}", "12;34", {u"12;34"}},  // the ',' is never met
        {"{0},{1}", "12,", {u"12"}},       // the input ends before the second field
        {"{0}", "  5", {u""}},             // a field before the end captures one word
        {"{0}", "abc def", {u"abc"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "12:30:45", {u"12", u"30", u"45"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "12:30:45.5", {u"12", u"30", u"45", u"5"}},
        {"{0:04}-{1:02}-{2:02}", "2024-05-17", {u"2024", u"05", u"17"}},
        {"a {0}", "a     7", {u"7"}},
        {"a {0}", "a\t\n7", {u"7"}},
        {"a {0}", "a7", {}},  // the template's space needs white space in the input
        {"a  {0} b", "a 1 b", {u"1"}},
        {"x{0}", "y5", {}},
        {"{{{0}}}", "{ab}", {u"ab"}},  // "{{" matches '{', "}}" stands for '}'
        {"{{{0}", "ab", {}},
        {"{0} {1}", "1 2 3", {u"1", u"2"}},
        {"{0}", "", {}},
        {"{0},{1}", "", {}},
        {"", "abc", {}},
    };
    for (const Case& c : cases) {
        YFormatScanner scanner(c.format, c.input);
        EXPECT_EQ(Fields(scanner), c.fields) << c.format << " against '" << c.input << "'";
    }
}

TEST(YFormatScanner, ExtractionsReadFieldsInOrder)
{
    int32_t a = -1, b = -1, c = -1;
    // Each read returns the scanner, so a whole chain can run on a temporary within one statement.
    YFormatScanner("{0}:{1}:{2}", "1:-22:333").ExtractInt(a).ExtractInt(b).ExtractInt(c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -22);
    EXPECT_EQ(c, 333);

    int32_t hex = 0;
    // The 'x' inside the placeholder selects base 16: 15 * 16 + 15 = 255.
    YFormatScanner("{0x}", "ff").ExtractInt(hex);
    EXPECT_EQ(hex, 255);

    int64_t big = 0;
    YFormatScanner("{0}", "123456789012345").ExtractInt64(big);
    EXPECT_EQ(big, 123456789012345LL);

    int16_t s = 0;
    uint8_t byte = 0;
    // 65537 is 0x10001 and 257 is 0x101; both keep only a 1 in their low bits. Values that are too
    // large are cut, not refused or clamped.
    YFormatScanner("{0},{1}", "65537,257").ExtractShort(s).ExtractByte(byte);
    EXPECT_EQ(s, 1) << "cut to 16 bits";
    EXPECT_EQ(byte, 1) << "cut to 8 bits";

    int32_t untouched = 7;
    YFormatScanner("{0}", "5").ExtractInt(a).ExtractInt(untouched);
    EXPECT_EQ(untouched, 7) << "no field left: nothing stored";
}

TEST(YFormatScanner, AFieldWithoutDigitsStoresZeroAndStopsTheNarrowReads)
{
    // The captured field is empty because the input starts with blanks, so the first read stores
    // 0. That read also takes GetCount from 1 to 0.
    YFormatScanner scanner("{0}", "  5");
    int32_t first = -1, second = -1;
    scanner.ExtractInt(first).ExtractInt(second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(scanner.GetCount(), 0);

    int32_t a = -1, b = -1, c = -1;
    // A bad field overwrites its target with 0, while the targets after it keep what they held.
    // Callers thus see a mix of new and old values, with no error raised.
    YFormatScanner("{0},{1},{2}", "1,x,3").ExtractInt(a).ExtractInt(b).ExtractInt(c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, -1) << "the field after the bad one is not read";

    int32_t minus = -1;
    int32_t after = -1;
    YFormatScanner("{0},{1}", "-,4").ExtractInt(minus).ExtractInt(after);
    EXPECT_EQ(minus, 0);
    EXPECT_EQ(after, 4) << "a lone sign counts as a character read";

    int64_t wide1 = -1, wide2 = -1;
    // Same kind of input as above, but ExtractInt64 steps past the bad field, so the second read
    // still gets 4.
    YFormatScanner("{0},{1}", "x,4").ExtractInt64(wide1).ExtractInt64(wide2);
    EXPECT_EQ(wide1, 0);
    EXPECT_EQ(wide2, 4) << "the 64-bit read always moves on";
}

TEST(YFormatScanner, TakeFieldMovesTheCursor)
{
    // TakeField hands over the raw text, so "1.5" comes through whole where an integer is not
    // wanted. Once no field is left it returns an empty text.
    YFormatScanner scanner("{0};{1}", "1.5;2");
    EXPECT_EQ(U16(scanner.TakeField()), u"1.5");
    int32_t y = 0;
    scanner.ExtractInt(y);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(U16(scanner.TakeField()), u"");
}

TEST(YFormatScanner, CopiesShareTheCursor)
{
    YFormatScanner scanner("{0} {1}", "1 2");
    // The copy is made before the first read, yet it gets 2 and not 1, because the read through
    // scanner moved the cursor for both.
    YFormatScanner copy = scanner;
    int32_t a = 0, b = 0;
    scanner.ExtractInt(a);
    copy.ExtractInt(b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(YFormatScanner, UnterminatedPlaceholderThrows)
{
    // The input starts with "5 " so that the third template matches its literal part and really
    // gets to the open placeholder.
    for (const char* format : {"{0", "{0:02", "5 {1x"}) {
        EXPECT_YEXCEPTION(YFormatScanner scanner(format, "5 5"),
                          u"Formatting string ends in an argument specification.", 0)
            << format;
    }
    // Matching stops at a mismatch before it reaches the placeholder.
    EXPECT_EQ(YFormatScanner("a{0", "b").GetCount(), 0);
}

TEST(YFormatScanner, WideCharactersCompareAsWholeUnits)
{
    // U+00E9 and U+01E9 have the same low byte, so a comparison of only 8 bits would wrongly match
    // the last case.
    YString format = YString(u"\u00e9{0}");
    EXPECT_EQ(YFormatScanner(format, YString(u"\u00e9x")).GetCount(), 1);
    EXPECT_EQ(YFormatScanner(format, "\xe9x").GetCount(), 1) << "an 8-bit literal is widened";
    EXPECT_EQ(YFormatScanner(format, YString(u"\u01e9x")).GetCount(), 0);
}
