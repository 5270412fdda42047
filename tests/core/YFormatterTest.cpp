/*
 * Checks the formatter that fills numbered placeholders in a template. The constructor parses the
 * template, each Arg call supplies the next number counting from 0, and GetText joins literal text
 * and arguments in template order. Most tests are tables run through ExpectCases; the rest cover
 * the locale, partial filling, shared copies and errors. An argument without a placeholder is
 * ignored, and a number beyond the available records stays in the text, but a template that ends
 * inside a placeholder throws on construction.
 */
#include "core/YException.h"
#include "core/YFormatter.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestLocale.h"
#include "tests/support/YTestText.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using Args = std::function<void(YFormatter&)>;

// The arguments are a callable because their types differ from case to case; it is applied to a
// formatter already built from the format.
struct Case {
    const char* format;
    Args args;
    const char16_t* expected;
};

void ExpectCases(const char* group, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        // Templates arrive both as literal views and as owned text.
        for (YString format : {YString(c.format), YString::FromBytes(c.format)}) {
            YFormatter formatter(format);
            c.args(formatter);
            EXPECT_EQ(U16(formatter.GetText()), c.expected)
                << group << ": \"" << c.format << "\"" << (format.IsLiteral() ? " (view)" : "");
        }
    }
}

// The std::string is a temporary, so the result must own its characters; a view of them would
// dangle on return.
YString Repeat(char c, int count) { return YString::FromBytes(std::string(size_t(count), c).c_str()); }

} // namespace

TEST(YFormatter, PlaceholdersMayStandInAnyOrder)
{
    // The number picks the argument and the position picks the place: "{2}{0}{1}" with x, y, z
    // gives "zxy". Empty braces count as number 0.
    ExpectCases("order", {
        {"creating file {0} ({1} of {2})", [](YFormatter& f) { f.Arg("a.txt").Arg(3).Arg(7); },
         u"creating file a.txt (3 of 7)"},
        {"{1}{0}", [](YFormatter& f) { f.Arg("A").Arg("B"); }, u"BA"},
        {"{0}{1}{2}", [](YFormatter& f) { f.Arg("a").Arg("b").Arg("c"); }, u"abc"},
        {"{2}{0}{1}", [](YFormatter& f) { f.Arg("x").Arg("y").Arg("z"); }, u"zxy"},
        {"{2}.{1}.{0}", [](YFormatter& f) { f.Arg(2024).Arg(5).Arg(17); }, u"17.5.2024"},
        {"<{1}|{0}>", [](YFormatter& f) { f.Arg("long first").Arg("b"); }, u"<b|long first>"},
        {"{}", [](YFormatter& f) { f.Arg("zero"); }, u"zero"},
        {"{0}{0}", [](YFormatter& f) { f.Arg("a"); }, u"a"},  // a repeated number keeps the later place
        {"no placeholders", [](YFormatter&) {}, u"no placeholders"},
        {"", [](YFormatter& f) { f.Arg("ignored"); }, u""},
    });
}

TEST(YFormatter, EscapedBraces)
{
    // "{{{0}}}" reads as an escaped '{', the placeholder, then an escaped '}'. In "}{0}" the first
    // '}' makes the '{' literal, so no placeholder exists and the argument goes unused. A '}' with
    // nothing after it stands for itself.
    ExpectCases("braces", {
        {"{{{0}}}", [](YFormatter& f) { f.Arg("data"); }, u"{data}"},
        {"{{0}}", [](YFormatter& f) { f.Arg("x"); }, u"{0}"},
        {"a}}b", [](YFormatter&) {}, u"a}b"},
        {"a}bc", [](YFormatter&) {}, u"abc"},  // '}' takes the next character literally
        {"}{0}", [](YFormatter& f) { f.Arg("x"); }, u"{0}"},
        {"end}", [](YFormatter&) {}, u"end}"},
    });
}

TEST(YFormatter, IntegerWidthPadSignAndHexadecimal)
{
    // The width counts digits only and the sign comes in front of the padding: 5 with "+03" gives
    // "+005", four characters long. Longer numbers are not cut, so 12345 survives a width of 2.
    // Hexadecimal writes a sign and a magnitude, which makes -1 "-1" rather than a row of F
    // digits.
    ExpectCases("integers", {
        {"{0:02}", [](YFormatter& f) { f.Arg(5); }, u"05"},
        {"{0;02}", [](YFormatter& f) { f.Arg(5); }, u"05"},
        {"{0:2}", [](YFormatter& f) { f.Arg(5); }, u"5"},  // a width must follow ' ' or '0'
        {"{0 3}", [](YFormatter& f) { f.Arg(5); }, u"  5"},
        {"{0;03}", [](YFormatter& f) { f.Arg(-5); }, u"-005"},
        {"{0 3}", [](YFormatter& f) { f.Arg(-5); }, u"-  5"},
        {"{0;+03}", [](YFormatter& f) { f.Arg(5); }, u"+005"},
        {"{0+}", [](YFormatter& f) { f.Arg(0); }, u"0"},
        {"{0+}", [](YFormatter& f) { f.Arg(7); }, u"+7"},
        {"{0+}", [](YFormatter& f) { f.Arg(-7); }, u"-7"},
        {"{0x}", [](YFormatter& f) { f.Arg(255); }, u"FF"},
        {"{0x}", [](YFormatter& f) { f.Arg(-1); }, u"-1"},
        {"{0x;02}", [](YFormatter& f) { f.Arg(10); }, u"0A"},
        {"{0x;08}", [](YFormatter& f) { f.Arg(0xBEEF); }, u"0000BEEF"},
        {"{0:04}-{1:02}-{2:02}", [](YFormatter& f) { f.Arg(2024).Arg(5).Arg(7); }, u"2024-05-07"},
        {"{0;02}", [](YFormatter& f) { f.Arg(12345); }, u"12345"},
        {"{0}", [](YFormatter& f) { f.Arg(INT64_MIN + 1); }, u"-9223372036854775807"},
    });
}

TEST(YFormatter, IntegersOfEveryWidthKeepTheirSign)
{
    // Signedness has to survive widening: int8_t(-1) stays "-1" while uint8_t(255) gives "FF".
    // Both 8-bit types must be taken as numbers, not as characters.
    ExpectCases("integer types", {
        {"{0x}", [](YFormatter& f) { f.Arg(int8_t(-1)); }, u"-1"},
        {"{0x}", [](YFormatter& f) { f.Arg(int16_t(-2)); }, u"-2"},
        {"{0x}", [](YFormatter& f) { f.Arg(uint8_t(255)); }, u"FF"},
        {"{0x}", [](YFormatter& f) { f.Arg(uint32_t(0xFFFFFFFF)); }, u"FFFFFFFF"},
        {"{0x}", [](YFormatter& f) { f.Arg(UINT64_MAX); }, u"FFFFFFFFFFFFFFFF"},
        {"{0}", [](YFormatter& f) { f.Arg(UINT64_MAX); }, u"18446744073709551615"},
        {"{0+}", [](YFormatter& f) { f.Arg(0u); }, u"0"},
        {"{0+}", [](YFormatter& f) { f.Arg(3u); }, u"+3"},
        {"{0;+04}", [](YFormatter& f) { f.Arg(uint64_t(42)); }, u"+0042"},
    });
}

TEST(YFormatter, DoublePrecisionAndSign)
{
    // An exact half goes to the even neighbour, so 2.5 without decimals gives "2". With 12 as the
    // precision, 0.1 prints as "0.1" and not with twelve decimals. The '+' is left out for 1e-21,
    // as it would otherwise stand before a printed zero.
    ExpectCases("doubles", {
        {"{0;.2} dB", [](YFormatter& f) { f.Arg(3.14159); }, u"3.14 dB"},
        {"{0.1}%", [](YFormatter& f) { f.Arg(12.34); }, u"12.3%"},
        {"{0}", [](YFormatter& f) { f.Arg(2.5); }, u"2.5000"},  // 4 decimals unless told
        {"{0 8.2}", [](YFormatter& f) { f.Arg(1.0); }, u"1.00"},  // width and pad are for integers
        {"{0x.1}", [](YFormatter& f) { f.Arg(255.0); }, u"255.0"},
        {"{0;+.02}", [](YFormatter& f) { f.Arg(1.5); }, u"+1.50"},
        {"{0;+.02}", [](YFormatter& f) { f.Arg(-1.5); }, u"-1.50"},
        {"{0;+.02}", [](YFormatter& f) { f.Arg(0.0); }, u"0.00"},
        {"{0;+.02}", [](YFormatter& f) { f.Arg(1e-21); }, u"0.00"},  // too close to 0 for a sign
        {"{0.12}", [](YFormatter& f) { f.Arg(0.1); }, u"0.1"},  // from 10 on: significant digits
        {"{0.0}", [](YFormatter& f) { f.Arg(2.5f); }, u"2"},
    });
}

TEST(YFormatter, TextArgumentsIgnoreNumberOptions)
{
    ExpectCases("texts", {
        {"[{0;+x05.2}]", [](YFormatter& f) { f.Arg("ab"); }, u"[ab]"},
        {"{0}", [](YFormatter& f) { f.Arg(YString::FromUnits(u"\u00E9\u20AC", 2)); }, u"\u00E9\u20AC"},
        {"{0}", [](YFormatter& f) { f.Arg(""); }, u""},
    });
}

TEST(YFormatter, NumbersDoNotFollowTheProcessLocale)
{
    // Must be in place before the formatting below. The assertion stops the test if the switch
    // failed, since under a '.' locale the two checks would prove nothing.
    YCommaDecimalLocale comma;
    ASSERT_TRUE(comma.IsActive()) << "could not switch the C library to a ',' locale";
    EXPECT_EQ(U16(YFormatter("{0;.2} dB").Arg(3.14159).GetText()), u"3.14 dB");
    EXPECT_EQ(U16(YFormatter("{0.12}").Arg(1234.5).GetText()), u"1234.5");
}

TEST(YFormatter, UnicodeAndLongTemplates)
{
    // The template is 13 units long, with each non-ASCII letter counting as one unit.
    YFormatter unicode(YString::FromUnits(u"\u00E9 {0} \u20AC{1;02}", 13));
    EXPECT_EQ(U16(unicode.Arg("x").Arg(7).GetText()), u"\u00E9 x \u20AC07");

    // Literal text is gathered in pieces; runs longer than one piece must survive whole.
    YString format = Repeat('a', 300) + "{1}" + Repeat('b', 600) + "{0}";
    // "Z" is argument 0 and lands at the very end, "Y" lands between the runs: 300 + 1 + 600 + 1 =
    // 902 units.
    YString text = YFormatter(format).Arg("Z").Arg("Y").GetText();
    EXPECT_EQ(U16(text), U16(Repeat('a', 300) + "Y" + Repeat('b', 600) + "Z"));
}

TEST(YFormatter, TextMayBeReadBeforeAllArgumentsAreSupplied)
{
    YFormatter formatter("{0} days, {1} hours");
    // Placeholders still waiting for an argument print as nothing. Reading the text does not close
    // the formatter, so later Arg calls carry on with the next number.
    EXPECT_EQ(U16(formatter.GetText()), u" days,  hours");
    formatter.Arg(2);
    EXPECT_EQ(U16(formatter.GetText()), u"2 days,  hours");
    formatter.Arg(5);
    EXPECT_EQ(U16(formatter.GetText()), u"2 days, 5 hours");
}

TEST(YFormatter, ATemplateEndingInsideAPlaceholderThrows)
{
    // In "x{{{1" the first two braces are an escape and only the third opens a placeholder. "{100"
    // shows that a number without a record does not excuse a missing '}'.
    for (const char* format : {"{0", "abc{", "{", "{0;+", "{0 ", "{100", "x{{{1"}) {
        EXPECT_YEXCEPTION(YFormatter formatter(format),
                          u"Formatting string ends in an argument specification.", Y_ERROR_GENERAL)
            << format;
    }
}

// A template may come from outside (an XML "format" attribute): a number beyond the 32 records
// stays literal text and touches none of them.
TEST(YFormatter, NumbersOutsideTheRecordsStayLiteralText)
{
    // The records are numbered 0 to 31, so 32 is the first number without one. Such a placeholder
    // is kept with its braces and options, and it uses up no argument: in "{0} {32} {1}" the
    // second argument still goes to {1}.
    ExpectCases("out of range", {
        {"{32}", [](YFormatter& f) { f.Arg("a"); }, u"{32}"},
        {"{100}", [](YFormatter& f) { f.Arg("a"); }, u"{100}"},
        {"{999;02}", [](YFormatter& f) { f.Arg(1); }, u"{999;02}"},
        {"{1000}", [](YFormatter& f) { f.Arg("a"); }, u"{1000}"},
        {"{-1}", [](YFormatter& f) { f.Arg("a"); }, u"{-1}"},
        {"{0} {32} {1}", [](YFormatter& f) { f.Arg("a").Arg("b"); }, u"a {32} b"},
        {"{40}{0}", [](YFormatter& f) { f.Arg("a"); }, u"{40}a"},
    });
}

TEST(YFormatter, ArgumentsWithoutAPlaceholderDoNothing)
{
    // An argument without a place still uses up its number: in "{0}-{2}" the "b" is argument 1 and
    // vanishes, and "c" remains argument 2.
    ExpectCases("surplus arguments", {
        {"{0}", [](YFormatter& f) { f.Arg("a").Arg("b").Arg(3).Arg(4.5); }, u"a"},
        {"{0}-{2}", [](YFormatter& f) { f.Arg("a").Arg("b").Arg("c"); }, u"a-c"},  // no {1}
        {"plain", [](YFormatter& f) { f.Arg(1).Arg(UINT64_MAX); }, u"plain"},
    });
    // The highest number there is room for.
    YFormatter last("<{31}>");
    // These calls use up numbers 0 to 30, so "last" becomes number 31 and "more" falls beyond the
    // last record.
    for (int i = 0; i < 31; ++i)
        last.Arg(i);
    EXPECT_EQ(U16(last.Arg("last").Arg("more").GetText()), u"<last>");
}

TEST(YFormatter, CopiesShareOneState)
{
    YFormatter first("{0}-{1}");
    {
        YFormatter second = first;
        // Both calls feed the same state, so the second one continues at number 1 although it goes
        // through another object.
        first.Arg("x");
        second.Arg("y");
        YFormatter third("unused");
        // Gives up the state built for "unused" and joins the shared one.
        third = second;
        YFormatter& alias = third;
        // Self-assignment, through a reference, must leave the share count right; otherwise the
        // state could be freed while first still needs it after the block.
        third = alias;
        EXPECT_EQ(U16(third.GetText()), u"x-y");
    }
    EXPECT_EQ(U16(first.GetText()), u"x-y");
}

TEST(YFormatter, NotImplementedFillsItsTemplate)
{
    // The name is inserted as argument text and not parsed again, so the braces in "{1} {0}" come
    // out unchanged. The expected text is joined by hand to stay independent of the formatter.
    for (const char* name : {"truncate stream", "{1} {0}", ""}) {
        YException e = YNotImplemented(name);
        EXPECT_EQ(U16(e.message), U16(YString("Service \"") + name + "\" is not implemented."));
        EXPECT_EQ(e.code, Y_ERROR_NOT_IMPLEMENTED);
    }
}
