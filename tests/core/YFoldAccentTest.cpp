/*
 * Covers accent folding from the raw table up to the string comparisons, and then the character
 * filters. The table tests fix its order and bounds, and YFoldAccent must return the stored base
 * for each entry and leave other units as they are. The comparison cases show that CompareNoCase
 * ignores both case and accents, whereas CompareNoAccent still tells case apart. The filter cases
 * check single units at the edges of each accepted set.
 */
#include "core/YCharFilter.h"
#include "core/YFoldAccent.h"
#include "core/YString.h"

#include <gtest/gtest.h>
#include <string>

TEST(YFoldingTable, HoldsTheSortedPairsFromAGraveToU_FB4E)
{
    ASSERT_EQ(kYFoldingTableSize, 988);
    EXPECT_EQ(kYFoldingTable[0].character, 0x00C0);
    EXPECT_EQ(kYFoldingTable[kYFoldingTableSize - 1].character, 0xFB4E);
    // Strict order also rules out duplicates: a character can have only one base.
    for (int i = 1; i < kYFoldingTableSize; ++i)
        ASSERT_LT(kYFoldingTable[i - 1].character, kYFoldingTable[i].character) << i;
    for (const YFoldPair& pair : kYFoldingTable) {
        ASSERT_FALSE(pair.character >= 0xAC00 && pair.character <= 0xD7A3) << "Hangul left out";
        ASSERT_FALSE(pair.character >= 0x1B06 && pair.character <= 0x1B43) << "Balinese left out";
        ASSERT_NE(pair.character, 0x0344);
    }
}

TEST(YFoldAccent, FoldsOneStepToTheBaseLetter)
{
    struct Case { YChar unit, folded; };
    // One call reaches the final base even for doubly accented letters: U+01D5 gives U, not U with
    // diaeresis. U+00BF and U+FB4F lie just outside the two ends of the table and come back
    // unchanged.
    for (Case c : {Case{0x00C5, u'A'}, {0x00C6, 0x00C6}, {0x00BF, 0x00BF}, {0x0041, 0x0041},
                   {0x00C0, u'A'}, {0x00E9, u'e'}, {0x01D5, u'U'}, {0x1E69, u's'},
                   {0x0390, 0x03B9}, {0x0419, 0x0418}, {0xFB4E, 0x05E4}, {0xFB4F, 0xFB4F},
                   {0x0141, 0x0141} /* Ł has no decomposition */, {0x00DF, 0x00DF}, {0x00D8, 0x00D8},
                   {0xAC00, 0xAC00}, {0x0344, 0x0344}, {0xFFFF, 0xFFFF}}) {
        EXPECT_EQ(YFoldAccent(c.unit), c.folded) << std::hex << int(c.unit);
    }
    // Every entry is found by the search.
    for (const YFoldPair& pair : kYFoldingTable)
        ASSERT_EQ(YFoldAccent(pair.character), pair.base) << std::hex << int(pair.character);
}

TEST(YStringCompare, NoCaseAndNoAccent)
{
    const YString ecoleUpper = YString(u"\u00C9COLE");
    const YString cafeAccent = YString(u"Caf\u00E9");
    // A count of 0x7FFFFFFF sets no practical limit, so the comparison runs to the end of the
    // texts. noCase and noAccent are exact results, not just signs.
    struct Case { YString a; int startA; YString b; int startB; int count; int noCase, noAccent; };
    // The result is the difference of the first two folded units that differ. "abc" against "abcd"
    // gives -'d', as the text that ends first counts as 0 there; with a count of 3 the 'd' is not
    // reached and the result is 0. The stroked L stays 0x0141 in both comparisons, so it is
    // neither folded to L nor lowered.
    const Case cases[] = {
        {ecoleUpper, 0, YString("ecole"), 0, 0x7FFFFFFF, 0, 'E' - 'e'},
        {YString("a"), 0, YString("B"), 0, 0x7FFFFFFF, 'a' - 'b', 'a' - 'B'},
        {YString("abc"), 1, YString("xbc"), 1, 2, 0, 0},
        {YString("abc"), 0, YString("abcd"), 0, 0x7FFFFFFF, -'d', -'d'},
        {YString("abcd"), 0, YString("abc"), 0, 3, 0, 0},
        {YString("abc"), 0, YString("xyz"), 0, 0, 0, 0},
        {YString(u"\u00C9"), 0, YString("E"), 0, 0x7FFFFFFF, 'e' - 'e', 0},
        {YString(u"\u00E9"), 0, YString("E"), 0, 0x7FFFFFFF, 0, 'e' - 'E'},
        {cafeAccent, 0, YString("CAFE"), 0, 0x7FFFFFFF, 0, 'a' - 'A'},
        {cafeAccent, 0, YString("Cafe"), 0, 0x7FFFFFFF, 0, 0},
        {YString("\xC9"), 0, YString::FromBytes("e"), 0, 0x7FFFFFFF, 0, 'E' - 'e'},
        {YString(u"\u0141"), 0, YString("L"), 0, 0x7FFFFFFF, 0x0141 - 'l', 0x0141 - 'L'},
        {YString(u"\uFFFF"), 0, YString("a"), 0, 0x7FFFFFFF, 0xFFFF - 'a', 0xFFFF - 'a'},
        {YString("Setup.DAT"), 0, YString::FromBytes("setup.dat"), 0, 0x7FFFFFFF, 0, 'S' - 's'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(YString::CompareNoCase(c.a, c.startA, c.b, c.startB, c.count), c.noCase);
        EXPECT_EQ(YString::CompareNoAccent(c.a, c.startA, c.b, c.startB, c.count), c.noAccent);
    }
    EXPECT_EQ(YString::CompareNoCase(cafeAccent, YString("cafe")), 0);
    EXPECT_LT(YString::CompareNoCase(YString("abc"), YString("ABD")), 0);
    EXPECT_GT(YString::CompareNoAccent(YString("b"), YString("a")), 0);
}

TEST(YCharFilter, EachFilterAcceptsItsSetOnly)
{
    // Accept sees one unit at a time, so a filter does not check a whole number: theIntegerFilter
    // takes '-' even after digits.
    struct Case {
        const YCharFilter::Interface& filter;
        uint8_t kind;
        std::u16string accepted, refused;
    };
    // The NUL is appended as a separate character so that it becomes part of the accepted string
    // and is tested too.
    const Case cases[] = {
        {YCharFilter::theAllFilter, 23, std::u16string(u"a\u0161\uFFFF ", 4) + char16_t(0), u""},
        {YCharFilter::theLettersFilter, 1, u"azAZ", u"09 -.@[`{\u00E9"},
        {YCharFilter::theAlphaFilter, 7, u"azAZ09 -.", u"_+,/:\u00E9\t"},
        {YCharFilter::theAlphaStrictFilter, 3, u"azAZ09", u" -._\u0161"},
        {YCharFilter::theIntegerHexaFilter, 10, u"09afAF", u"gG-\u0161 "},
        {YCharFilter::theIntegerFilter, 2, u"09-", u"+.aE "},
        {YCharFilter::theFloatFilter, 6, u"09-.", u"+,eE "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter.GetKind(), c.kind);
        for (YChar unit : c.accepted)
            EXPECT_TRUE(c.filter.Accept(unit)) << "kind " << int(c.kind) << " refused " << int(unit);
        for (YChar unit : c.refused)
            EXPECT_FALSE(c.filter.Accept(unit)) << "kind " << int(c.kind) << " accepted " << int(unit);
    }
}
