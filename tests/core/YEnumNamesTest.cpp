/*
 * Tests the tables that turn enumeration names into values and back. Each enumeration is reduced
 * to plain data and a parser returning int, so one loop can look up all names in several
 * spellings. A lookup hashes a limited prefix of the text without regard to case; the length of
 * that prefix is chosen per name list and checked here. The parsers add their own rules on top: a
 * default for empty text, and for unknown names either a fallback value or an exception. Numeric
 * values are pinned as well, so reordering a name list makes these tests fail.
 */
#include "core/YEnumNameTable.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YLocale.h"
#include "core/YThread.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every enumeration: its name, its names, its fresh lookup table and its parser, so one loop
// can test them all.
struct Enumeration {
    const char* name;
    int count;
    const char* const* names;
    int expectedPrefixLength;  // 0: not pinned down
    // Returns int so that parsers of different enumeration types fit one pointer type.
    int (*parse)(const YString&);
};

template <class E> int ParseAsInt(const YString& text)
{
    return static_cast<int>(YParseIdentifier<E>(text));
}

template <class E> Enumeration Describe(const char* name, int prefixLength)
{
    return {name, YEnumNames<E>::kCount, YEnumNames<E>::kNames, prefixLength, &ParseAsInt<E>};
}

const std::vector<Enumeration>& AllEnumerations()
{
    // Built once, on the first call, and shared by the tests that loop over it.
    static const std::vector<Enumeration> all = {
        Describe<YThread::Priority>("YThread::Priority", 1),
        Describe<YHorizontalObjectLayout>("YHorizontalObjectLayout", 1),
        Describe<YVerticalObjectLayout>("YVerticalObjectLayout", 2),
        Describe<YBitmapFill>("YBitmapFill", 0),
        Describe<YColorOp>("YColorOp", 8),
        Describe<YAlignment>("YAlignment", 8),
        Describe<YStdMetric>("YStdMetric", 8),  // the algorithm over its 27 names gives 8
        Describe<YStdFont>("YStdFont", 0),
        Describe<YStdBitmap>("YStdBitmap", 2),
        Describe<YStdColor>("YStdColor", 0),
        Describe<YStdIcon>("YStdIcon", 11),
        Describe<YLocale::Language>("YLocale::Language", 9),
        Describe<YLocale::Country>("YLocale::Country", 10),
    };
    return all;
}

// A table of any size over a name array, as the enumerations' own tables are built.
int PrefixLengthOf(const char* const* names, int count)
{
    // The table size is a template argument, so a count known at run time has to be mapped to one
    // of these cases. An enumeration with a new number of names and an expected prefix length
    // needs its own case, or the failure below is reported.
    switch (count) {
    case 2: return YEnumNameTable<2>(names).GetPrefixLength();
    case 3: return YEnumNameTable<3>(names).GetPrefixLength();
    case 4: return YEnumNameTable<4>(names).GetPrefixLength();
    case 5: return YEnumNameTable<5>(names).GetPrefixLength();
    case 7: return YEnumNameTable<7>(names).GetPrefixLength();
    case 8: return YEnumNameTable<8>(names).GetPrefixLength();
    case 9: return YEnumNameTable<9>(names).GetPrefixLength();
    case 11: return YEnumNameTable<11>(names).GetPrefixLength();
    case 14: return YEnumNameTable<14>(names).GetPrefixLength();
    case 17: return YEnumNameTable<17>(names).GetPrefixLength();
    case 22: return YEnumNameTable<22>(names).GetPrefixLength();
    case 27: return YEnumNameTable<27>(names).GetPrefixLength();
    case 53: return YEnumNameTable<53>(names).GetPrefixLength();
    case 142: return YEnumNameTable<142>(names).GetPrefixLength();
    case 241: return YEnumNameTable<241>(names).GetPrefixLength();
    }
    ADD_FAILURE() << "no table of " << count << " names";
    return 0;
}

// Changes ASCII letters only, where the two cases are 32 apart; other characters, such as commas,
// stay as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return text;
}

// Alternating case, starting with upper case.
std::string Mixed(std::string text)
{
    // "English" becomes "EnGlIsH". Each letter goes through the helpers as a string of one
    // character.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = i % 2 ? Lower(std::string(1, text[i]))[0] : Upper(std::string(1, text[i]))[0];
    return text;
}

} // namespace

TEST(YEnumNameTable, ChoosesThePrefixLengths)
{
    for (const Enumeration& e : AllEnumerations()) {
        if (e.expectedPrefixLength) {
            EXPECT_EQ(PrefixLengthOf(e.names, e.count), e.expectedPrefixLength) << e.name;
        }
    }
}

TEST(YEnumNameTable, EveryNameIsFoundInAnyCase)
{
    for (const Enumeration& e : AllEnumerations()) {
        for (int v = 0; v < e.count; ++v) {
            std::string name = e.names[v];
            for (const std::string& written : {name, Upper(name), Lower(name), Mixed(name)}) {
                // Converted anew for each spelling, so the parser receives exactly the bytes
                // written here.
                YString text = YString::FromBytes(written.c_str());
                ASSERT_EQ(e.parse(text), v) << e.name << ": " << written;
            }
        }
    }
}

TEST(YEnumNameTable, HashFoldsCaseAndLooksAtThePrefixOnly)
{
    // The hash starts at 1 and stops at the end of the text, even if the prefix length is larger.
    // An empty text and a prefix of 0 therefore both leave 1.
    EXPECT_EQ(YEnumNameTableBase::Hash("", 5), 1);
    EXPECT_EQ(YEnumNameTableBase::Hash("abc", 0), 1);
    // h = 1 ^ ('a' x 5) ^ ('b' x 6)
    EXPECT_EQ(YEnumNameTableBase::Hash("ab", 2), 1 ^ (0x61 * 5) ^ (0x62 * 6));
    // Both give 936: 1 ^ 485 ^ 588. Case is folded before a letter is multiplied by its position
    // factor.
    EXPECT_EQ(YEnumNameTableBase::Hash("AB", 2), YEnumNameTableBase::Hash("ab", 2));
    // The third letter lies behind the prefix, so names differing only there collide and have to
    // be told apart by comparing the text.
    EXPECT_EQ(YEnumNameTableBase::Hash("abX", 2), YEnumNameTableBase::Hash("abY", 2));
    // Bytes from 0x80 count as negative numbers.
    EXPECT_EQ(YEnumNameTableBase::Hash("\x80", 1), 1 ^ (-128 * 5));
}

TEST(YEnumNameTable, AccentsAreIgnored)
{
    EXPECT_EQ(YParseIdentifier<YLocale::Language>(YString(u"\u00c9nglish")), YLocale::Language::English);
    EXPECT_EQ(YParseIdentifier<YLocale::Country>(YString(u"Ir\u00e1n")), YLocale::Country::Iran);
    EXPECT_EQ(YParseIdentifier<YStdFont>(YString(u"b\u00f6ld")), YStdFont::Bold);
}

TEST(YEnumNameTable, FirstLookupsFromTwoThreadsBuildOnce)
{
    for (int round = 0; round < 20; ++round) {
        // A new table per round, because it is built by its first lookup and the two threads can
        // race for that once per table.
        YEnumNameTable<241> table(YEnumNames<YLocale::Country>::kNames);
        int found[2] = {-1, -1};
        std::thread a([&] { found[0] = table.IndexOf("Germany"); });
        std::thread b([&] { found[1] = table.IndexOf("zimbabwe"); });
        a.join();
        b.join();
        ASSERT_EQ(found[0], 82);
        // The last of the 241 names, so the table must be complete when the second thread uses it.
        ASSERT_EQ(found[1], 240);
    }
}

TEST(YParseIdentifier, EmptyAndUnknownTexts)
{
    // The default for empty text is chosen per enumeration and need not be value 0: here it is 1.
    EXPECT_EQ(int(YParseIdentifier<YColorOp>("")), 1) << "Alphablend";
    EXPECT_EQ(int(YParseIdentifier<YColorOp>("ALPHABLEND")), 1);
    EXPECT_EQ(YParseIdentifier<YBitmapFill>(""), YBitmapFill::Stretch);
    EXPECT_EQ(YParseIdentifier<YAlignment>(""), YAlignment::CenterCenter);
    // Icons and metrics fall back to a fixed value for unknown names, unlike the three
    // enumerations that throw.
    EXPECT_EQ(YParseIdentifier<YStdIcon>("nosuchicon"), YStdIcon::Left);
    EXPECT_EQ(YParseIdentifier<YStdIcon>("www"), YStdIcon::Www);
    EXPECT_EQ(YParseIdentifier<YStdMetric>(""), YStdMetric::DefLayoutSpace);
    EXPECT_EQ(YParseIdentifier<YStdMetric>("alpha enabled"), YStdMetric::DefLayoutSpace);
    // The comma is part of the name; with a blank after it, the text is rejected in the next test.
    EXPECT_EQ(YParseIdentifier<YAlignment>("left,top"), YAlignment::LeftTop);
    // Unknown alignments throw, so getting a value shows that these texts are entries of the
    // table.
    EXPECT_EQ(int(YParseIdentifier<YAlignment>("xxx")), 7);
    EXPECT_EQ(int(YParseIdentifier<YAlignment>("YYY")), 3);
}

TEST(YParseIdentifier, ThreeEnumerationsThrowOnUnknownNames)
{
    EXPECT_YEXCEPTION(YParseIdentifier<YColorOp>("Blend"),
                      u"Invalid YColorOp identifier to parse (Blend).", 0);
    EXPECT_YEXCEPTION(YParseIdentifier<YBitmapFill>("Tile"),
                      u"Invalid YBitmapFill identifier to parse (Tile).", 0);
    EXPECT_YEXCEPTION(YParseIdentifier<YAlignment>("left, top"),
                      u"Invalid YAlignment identifier to parse (left, top).", 0);
    // A valid name of YColorOp, which shows that each parser searches its own list only.
    EXPECT_YEXCEPTION(YParseIdentifier<YAlignment>("Alphablend"),
                      u"Invalid YAlignment identifier to parse (Alphablend).", 0);
    // The prefix length of YColorOp is 8, so "Alphablen" and "Alphablend" have the same hash. Only
    // the comparison of the whole text can reject the shorter one.
    EXPECT_YEXCEPTION(YParseIdentifier<YColorOp>("Alphablen"),
                      u"Invalid YColorOp identifier to parse (Alphablen).", 0)
        << "a prefix is no name";
}

TEST(YIdentifierName, ViewsTheConstantName)
{
    // The name comes back in the spelling of its table, which is lower case for icons and fonts
    // but not for thread priorities.
    EXPECT_EQ(U16(YIdentifierName(YStdIcon::ClipboardCopy)), u"clipboardcopy");
    EXPECT_EQ(int(YStdIcon::ClipboardCopy), 36);
    EXPECT_EQ(U16(YIdentifierName(YStdFont::Large4)), u"large4");
    EXPECT_EQ(U16(YIdentifierName(YThread::Critical)), u"Critical");
    YString name = YIdentifierName(YLocale::Country::Germany);
    EXPECT_TRUE(name.IsLiteral()) << "nothing is copied";
    // Equal pointers prove that the string refers to the constant itself, so the name arrays must
    // live as long as such strings.
    EXPECT_EQ(name.GetLiteral(), YEnumNames<YLocale::Country>::kNames[82]);
}

TEST(YLocale, LanguagesAndCountries)
{
    struct Case { const char* name; int language; int country; };
    // Each text goes through both parsers, and 0 is what an unknown name yields. "Fiji" is a
    // language and a country, while "United States" fails because of the blank.
    const Case cases[] = {
        {"English", 31, 0}, {"German", 42, 0}, {"Nynorsk", 141, 0}, {"C", 1, 0},
        {"Germany", 0, 82}, {"UnitedKingdom", 0, 224}, {"UnitedStates", 0, 225},
        {"Zimbabwe", 0, 240}, {"IvoryCoast", 0, 53}, {"USVirginIslands", 0, 234},
        {"Fiji", 35, 72}, {"Nauru", 83, 149}, {"Tonga", 123, 214},
        {"Default", 0, 0}, {"United States", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(YParseIdentifier<YLocale::Language>(c.name)), c.language) << c.name;
        EXPECT_EQ(int(YParseIdentifier<YLocale::Country>(c.name)), c.country) << c.name;
    }
    EXPECT_EQ(U16(YIdentifierName(YLocale::Language::Zulu)), u"Zulu");
    // Nynorsk follows at 141, so the values are not in alphabetical order throughout and a list
    // must not be sorted.
    EXPECT_EQ(int(YLocale::Language::Zulu), 140);
    EXPECT_EQ(U16(YIdentifierName(YLocale::Country(50))), u"PeoplesRepublicOfCongo");
}

TEST(YEnumNames, CornerLayoutTargets)
{
    // IndexOf itself reports a missing name as -1; defaults and exceptions belong to the parsers
    // above it.
    EXPECT_EQ(YEnumNameTable<8>(YCornerLayoutTargetNames).IndexOf("BOTTOM"), 7);
    EXPECT_EQ(YEnumNameTable<8>(YCornerLayoutTargetNames).IndexOf("corner4"), -1);
}
