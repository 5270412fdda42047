/*
 * Checks the string class, which holds its text either as a view of literal bytes or in a counted
 * block of 16-bit units that copies share. The storage tests watch block size, share count and
 * pointers to see when a change copies the block and when it reuses it. The remaining tests run
 * tables of inputs through editing, searching, splitting and number conversion, mainly at the
 * edges: negative or oversized positions, empty texts and sources that are the target itself.
 */
#include "core/YCharFilter.h"
#include "core/YList.h"
#include "core/YString.h"
#include "tests/support/YTestStringList.h"
#include "tests/support/YTestText.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Makes a text with a block of its own. Constructing from a char pointer would only give a view,
// which has no block to share or measure.
YString Owned(const char* bytes) { return YString::FromBytes(bytes); }

} // namespace

// ---------------------------------------------------------------- storage

TEST(YStringStorage, BlockSizeIsThePowerOfTwoAtOrAboveTwiceTheUnitsPlusHeader)
{
    // The sizes fit 2 bytes a unit plus 10 more, rounded up to a power of two. Length 3 needs 16
    // and fits exactly, length 4 needs 18 and takes 32, length 27 needs 64 and length 28 needs 66,
    // so it takes 128.
    struct Case { int length; int bytes; };
    for (Case c : {Case{0, 16}, {3, 16}, {4, 32}, {11, 32}, {12, 64}, {27, 64}, {28, 128},
                   {100, 256}}) {
        YString text = YString::FromUnits(std::u16string(size_t(c.length), u'x').c_str(), c.length);
        EXPECT_EQ(text.GetBlockCapacity(), c.bytes) << c.length << " characters";
        EXPECT_EQ(text.GetLength(), c.length);
        EXPECT_EQ(text.GetUnits()[c.length], 0) << "terminator after the last unit";
    }
}

TEST(YStringStorage, ReserveGrowsUnsharedBlocksAndNeverShrinks)
{
    YString text = Owned("abc");
    text.Reserve(100);
    EXPECT_EQ(text.GetBlockCapacity(), 256);
    EXPECT_EQ(U16(text), u"abc");
    // A smaller request on an unshared block changes neither its size nor its text, unlike the
    // same request on a shared block.
    text.Reserve(2);
    EXPECT_EQ(text.GetBlockCapacity(), 256);
    EXPECT_EQ(U16(text), u"abc");
}

TEST(YStringStorage, ReserveOnASharedBlockCopiesAndMayCut)
{
    YString a = Owned("abcdef");
    YString b = a;
    // The shared block may not be touched, so this string moves to a new one sized by the request
    // alone. The count includes the terminator, which is why 3 keeps two characters.
    b.Reserve(3);  // room for two characters and the terminator
    EXPECT_EQ(U16(b), u"ab");
    EXPECT_EQ(U16(a), u"abcdef");
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(b.GetShareCount(), 1);
}

TEST(YStringStorage, LiteralViewsCostNoBlockAndTurnOwnedOnChange)
{
    // The view keeps this pointer instead of copying the bytes, so the array must outlive the view
    // and its copies.
    static const char bytes[] = "abc";
    YString view(bytes);
    EXPECT_TRUE(view.IsLiteral());
    EXPECT_EQ(view.GetLiteral(), bytes);
    EXPECT_EQ(view.GetBlockCapacity(), 0);

    YString copy = view;
    EXPECT_EQ(copy.GetLiteral(), bytes) << "a copy of a view is another view of the same bytes";

    view.Append("d");
    EXPECT_FALSE(view.IsLiteral());
    EXPECT_EQ(U16(view), u"abcd");
    // Four characters need 18 bytes, so the new block has 32. The literal and the other view keep
    // their text.
    EXPECT_EQ(view.GetBlockCapacity(), 32);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(U16(copy), u"abc");
}

TEST(YStringStorage, BytesWidenToTheCharacterOfTheSameNumber)
{
    // These bytes are above 0x7F and would be negative as signed char; sign extension would turn
    // 0xE9 into 0xFFE9. The conversion is checked for a view, for an owned copy and for a view
    // that becomes owned by appending.
    static const char bytes[] = "\xE9\xFF";
    YString view(bytes);
    EXPECT_EQ(U16(view), u"\u00E9\u00FF");
    EXPECT_EQ(U16(YString::FromBytes(bytes)), u"\u00E9\u00FF");
    view.Append("x");
    EXPECT_EQ(U16(view), u"\u00E9\u00FFx");
}

TEST(YStringStorage, NullPointersAndEmptyResultsGiveTheEmptyLiteral)
{
    // Every way to an empty text ends in a literal without a block, so a null pointer needs no
    // special care from the caller.
    for (const YString& text : {YString(static_cast<const char*>(nullptr)), YString::FromBytes(nullptr),
                                YString(static_cast<const YChar*>(nullptr)), YString(),
                                Owned("abc").Substring(1, 0)}) {
        EXPECT_TRUE(text.IsLiteral());
        EXPECT_EQ(text.GetLength(), 0);
    }
    YString text = Owned("abc");
    text.Clear();
    EXPECT_TRUE(text.IsLiteral());
    EXPECT_TRUE(text.IsEmpty());
    // Character 0 gives an empty text, not a text of one unit.
    EXPECT_EQ(YString::FromChar(0).GetLength(), 0);
    EXPECT_EQ(U16(YString::FromChar(u'\u20AC')), u"\u20AC");
}

TEST(YStringStorage, CopiesShareAndChangesStayPrivate)
{
    using Edit = std::function<void(YString&)>;
    // Each edit must really change the sample text, or the check for a difference fails. Reserving
    // alone leaves the text equal, so that entry also appends a character.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"Append", [](YString& s) { s.Append("!"); }},
        {"AppendFill", [](YString& s) { s.AppendFill(u'-', 2); }},
        {"AppendNewLine", [](YString& s) { s.AppendNewLine(); }},
        {"InsertChar", [](YString& s) { s.InsertChar(0, u'>'); }},
        {"Insert", [](YString& s) { s.Insert(1, "xy"); }},
        {"Delete", [](YString& s) { s.Delete(0, 1); }},
        {"Trim", [](YString& s) { s.Trim(); }},
        {"ControlsToSpaces", [](YString& s) { s.ControlsToSpaces(); }},
        {"RemoveControls", [](YString& s) { s.RemoveControls(); }},
        {"RemoveLineFeeds", [](YString& s) { s.RemoveLineFeeds(); }},
        {"Filter", [](YString& s) { s.Filter(YCharFilter::theLettersFilter); }},
        {"ReplaceChar", [](YString& s) { s.ReplaceChar(u'a', "A"); }},
        {"ReplaceNoCase", [](YString& s) { s.ReplaceNoCase("B", "bee"); }},
        {"Reserve", [](YString& s) { s.Reserve(1000); s.AppendFill(u'z', 1); }},
    };
    for (const auto& [name, edit] : edits) {
        // The sample has outer spaces, a tab, a carriage return, a line feed and both letters,
        // which gives each edit in the table something to change.
        YString original = Owned(" a\tb\r\n ");
        YString copy = original;
        // Equal unit pointers show that the copy shares the block. After the edit both counts must
        // be 1, because the edited string has let go of the old block.
        EXPECT_EQ(original.GetUnits(), copy.GetUnits()) << name;
        EXPECT_EQ(original.GetShareCount(), 2) << name;
        edit(copy);
        EXPECT_EQ(U16(original), u" a\tb\r\n ") << name;
        EXPECT_NE(U16(copy), u" a\tb\r\n ") << name;
        EXPECT_EQ(original.GetShareCount(), 1) << name;
        EXPECT_EQ(copy.GetShareCount(), 1) << name;
    }
}

TEST(YStringStorage, AssignmentAndSelfOperations)
{
    YString text = Owned("ab");
    YString& alias = text;
    // Source and target are the same object here. Releasing the old block before taking the new
    // one would lose the text, and taking it without releasing would leave the count at 2.
    text = alias;
    EXPECT_EQ(U16(text), u"ab");
    EXPECT_EQ(text.GetShareCount(), 1);

    // The source is the text being grown, so its units and length must stay usable while the block
    // changes. Inserting at 2 puts the whole "abab" between its own halves: "ab", "abab", "ab".
    text.Append(alias);
    EXPECT_EQ(U16(text), u"abab");
    EXPECT_EQ(text.GetUnits()[4], 0);
    text.Insert(2, alias);
    EXPECT_EQ(U16(text), u"abababab") << "inserting a value into itself";

    YString shared = text;
    // Now the source is another object with the same block. Growing that block in place would
    // change both, so the result has 16 characters while the source keeps its 8.
    text.Append(shared);  // the source shares the block being grown
    EXPECT_EQ(text.GetLength(), 16);
    EXPECT_EQ(shared.GetLength(), 8);

    YString moved = std::move(shared);
    EXPECT_EQ(moved.GetLength(), 8);
    EXPECT_TRUE(shared.IsEmpty());
    text = "literal";
    EXPECT_TRUE(text.IsLiteral());
    EXPECT_EQ(U16("x" + moved), u"xabababab");
}

TEST(YStringStorage, PlacementConstructionHelpers)
{
    alignas(YString) unsigned char place[sizeof(YString)];
    YString original = Owned("abc");
    YString* copy = original.CopyTo(place);
    EXPECT_EQ(original.GetShareCount(), 2);
    // An object built in raw storage is not destroyed by itself. Without this call the share count
    // would stay at 2, and the next string would be built over a live one.
    copy->~YString();
    EXPECT_EQ(original.GetShareCount(), 1);
    YString* empty = YMakeEmptyString(place);
    EXPECT_TRUE(empty->IsEmpty() && empty->IsLiteral());
    empty->~YString();
}

TEST(YStringStorage, CopiesReleasedOnManyThreadsFreeTheBlockOnce)
{
    YString shared = Owned("shared between threads");
    std::vector<std::thread> threads;
    // Each thread has its own captured copy and takes and drops two more in every round, so four
    // threads change one share count at the same time. A lost update would leave a final count
    // other than 1, or free the block while it is still in use.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([copy = shared]() {
            for (int i = 0; i < 20000; ++i) {
                YString local = copy;
                YString other = local;
                (void)other;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.GetShareCount(), 1);
    EXPECT_EQ(U16(shared), u"shared between threads");
}

// ---------------------------------------------------------------- edits

TEST(YStringEdit, InsertDeleteAndTrim)
{
    struct Case { const char* text; std::function<void(YString&)> edit; const char16_t* expected; };
    // Positions are treated differently by the edits: inserting a character at 99 or -3 moves it
    // to the end or the front, while deleting from a negative index does nothing. A negative unit
    // count appends nothing and does not mean "up to the terminator". Removing controls keeps tabs
    // and line feeds. The two edits with a checked result return 5 and 2, the length of the text
    // afterwards, not the number of characters changed.
    const Case cases[] = {
        {"abcd", [](YString& s) { s.Delete(1, 100); }, u"a"},
        {"abcd", [](YString& s) { s.Delete(-1, 2); }, u"abcd"},
        {"abcd", [](YString& s) { s.Delete(1, 0); }, u"abcd"},
        {"abcd", [](YString& s) { s.Delete(4, 1); }, u"abcd"},
        {"abcd", [](YString& s) { s.Delete(1, 2); }, u"ad"},
        {"ab", [](YString& s) { s.InsertChar(99, u'x'); }, u"abx"},
        {"ab", [](YString& s) { s.InsertChar(-3, u'x'); }, u"xab"},
        {"ab", [](YString& s) { s.Insert(0, "xy"); }, u"xyab"},
        {"ab", [](YString& s) { s.Insert(1, "xy"); }, u"axyb"},
        {"ab", [](YString& s) { s.AppendFill(u'.', 3); }, u"ab..."},
        {"ab", [](YString& s) { s.AppendFill(u'.', -1); }, u"ab"},
        {"ab", [](YString& s) { s.AppendUnits(u"xyz", 2); }, u"abxy"},
        {"ab", [](YString& s) { s.AppendUnits(u"xyz", -1); }, u"ab"},
        {"", [](YString& s) { s.AppendUnits(u"xyz", -6); }, u""},
        {" \t a b \r\n", [](YString& s) { s.Trim(); }, u"a b"},
        {" \t a b \r\n", [](YString& s) { s.TrimLeft(); }, u"a b \r\n"},
        {" \t a b \r\n", [](YString& s) { s.TrimRight(); }, u" \t a b"},
        {" \t\r\n", [](YString& s) { s.Trim(); }, u""},
        {"a\tb\rc\n", [](YString& s) { s.RemoveControls(); }, u"a\tbc\n"},
        {"\x01\x08\x0B\x1F ok", [](YString& s) { s.RemoveControls(); }, u" ok"},
        {"a\tb\nc", [](YString& s) { EXPECT_EQ(s.ControlsToSpaces(), 5); }, u"a b c"},
        {"a\nb\n\n", [](YString& s) { EXPECT_EQ(s.RemoveLineFeeds(), 2); }, u"ab"},
        {"x1-y.2 z", [](YString& s) { s.Filter(YCharFilter::theFloatFilter); }, u"1-.2"},
    };
    for (const Case& c : cases) {
        YString text = Owned(c.text);
        c.edit(text);
        EXPECT_EQ(U16(text), c.expected) << "on \"" << c.text << '"';
        // An edit may leave the empty literal, which has no block with a terminator to look at, so
        // the check reads units only from an owned text.
        EXPECT_EQ(text.IsLiteral() ? 0 : text.GetUnits()[text.GetLength()], 0);
    }
}

TEST(YStringEdit, ToLowerFoldsAsciiOnlyAndLeavesTheValue)
{
    YString text = Owned("HeLLo \xC9");
    EXPECT_EQ(U16(text.ToLower()), u"hello \u00C9");
    EXPECT_EQ(U16(text), u"HeLLo \u00C9");
    YString lower = Owned("abc");
    // When there is nothing to lower the result shares the block, so callers must not take it for
    // a private copy.
    EXPECT_EQ(lower.ToLower().GetUnits(), lower.GetUnits()) << "nothing to lower: shared";
}

// ---------------------------------------------------------------- parts and searching

TEST(YStringSearch, Substring)
{
    YString text = Owned("abc");
    YString whole = text.Substring(0, 3);
    EXPECT_EQ(whole.GetUnits(), text.GetUnits()) << "the whole text shares the block";
    EXPECT_EQ(text.GetShareCount(), 2);

    struct Case { int index, count; const char16_t* expected; };
    // A count past the end is cut to what is there, but a negative index gives an empty text
    // instead of moving to the front. From index 1 a count of 100 yields "bc".
    for (Case c : {Case{1, 100, u"bc"}, {-1, 2, u""}, {3, 1, u""}, {0, 0, u""}, {1, -4, u""},
                   {2, 1, u"c"}}) {
        EXPECT_EQ(U16(text.Substring(c.index, c.count)), c.expected) << c.index << "," << c.count;
    }
    YString view("literal");
    // The literal has seven characters, so this is the whole text and the result views the same
    // bytes.
    EXPECT_EQ(view.Substring(0, 7).GetLiteral(), view.GetLiteral());
    EXPECT_EQ(U16(view.Substring(3, 2)), u"er");
}

TEST(YStringSearch, FindAndFindLast)
{
    YString text("abca");
    struct Case { int start, find, findLast; };
    // The two directions treat a start outside the text differently. Forwards, -1 begins at 0 and
    // a start past the end finds nothing; backwards, a start past the end begins at the last
    // character and -1 finds nothing.
    for (Case c : {Case{0, 0, 0}, {1, 3, 0}, {3, 3, 3}, {4, -1, 3}, {1000, -1, 3}, {-1, 0, -1}}) {
        EXPECT_EQ(text.Find(u'a', c.start), c.find) << "Find from " << c.start;
        EXPECT_EQ(text.FindLast(u'a', c.start), c.findLast) << "FindLast from " << c.start;
    }
    EXPECT_EQ(text.Find(u'z'), -1);
    EXPECT_EQ(YString().FindLast(u'a'), -1);
}

TEST(YStringSearch, FindNoCase)
{
    struct Case { const char* text; const char* search; int start; int expected; };
    // An empty search text is never found, not even at 0. A match must fit wholly behind the
    // start: "lo" begins at 3 in "Hello", so a search from 4 misses it.
    for (Case c : {Case{"Hello", "LO", 0, 3}, {"Hello", "lo", 4, -1}, {"Hello", "", 0, -1},
                   {"Hello", "hello!", 0, -1}, {"abcABC", "ABC", 1, 3}, {"abc", "c", 3, -1},
                   {"abc", "abc", 0, 0}, {"ab", "b", 9, -1}}) {
        EXPECT_EQ(YString(c.text).FindNoCase(c.search, c.start), c.expected)
            << c.search << " in " << c.text << " from " << c.start;
    }
    EXPECT_EQ(YString("\u00C9").FindNoCase(YString("\u00E9")), -1) << "accents are not folded";
}

TEST(YStringSearch, Replace)
{
    YString text("hello");
    EXPECT_EQ(text.ReplaceNoCase("l", "L"), 2);
    EXPECT_EQ(U16(text), u"heLLo");

    struct Case { const char* text; const char* search; const char* with; int count; const char16_t* expected; };
    // The search ignores case, but the replacement goes in as written. An empty search text
    // replaces nothing and returns 0, which also keeps the loop from matching at one place for
    // ever.
    for (Case c : {Case{"aXa", "a", "aa", 2, u"aaXaa"}, {"AbAb", "ab", "", 2, u""},
                   {"{A}/{a}", "{a}", "/x", 2, u"/x//x"}, {"abc", "", "x", 0, u"abc"}}) {
        YString s(c.text);
        EXPECT_EQ(s.ReplaceNoCase(c.search, c.with), c.count) << c.text;
        EXPECT_EQ(U16(s), c.expected) << c.text;
    }

    YString path("a\\b\\c");
    EXPECT_EQ(path.ReplaceChar(u'\\', "\\\\"), 2) << "searching on after each inserted text";
    EXPECT_EQ(U16(path), u"a\\\\b\\\\c");
    YString self("xax");
    // The replacement is the string being changed, so its old text must last until the result is
    // complete: "x", then "xax" for the "a", then "x".
    EXPECT_EQ(self.ReplaceChar(u'a', self), 1);
    EXPECT_EQ(U16(self), u"xxaxx");
}

TEST(YStringSearch, ReplaceAllNoCaseRunsPassesUntilNothingChanges)
{
    YStringList searches, replacements;
    // Entries with the same index belong together, and the order matters here. The first pass
    // finds no "{b}" and then turns "{a}" into "{b}"; only a second pass can turn that into "x",
    // which makes two replacements.
    searches.Add("{b}");
    searches.Add("{a}");
    replacements.Add("x");
    replacements.Add("{b}");
    YString text("{a}");
    EXPECT_EQ(text.ReplaceAllNoCase(searches, replacements), 2);
    EXPECT_EQ(U16(text), u"x");
}

TEST(YStringSearch, ReplaceAllNoCaseEndsWhenAReplacementBringsItsSearchBack)
{
    struct Case { std::vector<const char*> searches, replacements; };
    // None of these pairs reaches a text without a search match, so waiting for a pass without
    // changes would never end. The number of passes needs a limit of its own.
    const Case cases[] = {
        {{"{a}"}, {"<{a}>"}},             // grows by its own search text
        {{"{a}"}, {"{a}{a}"}},            // doubles
        {{"{a}", "{b}"}, {"{b}", "{a}"}}, // a cycle through two macros
    };
    for (const Case& c : cases) {
        YStringList searches, replacements;
        for (const char* s : c.searches)
            searches.Add(s);
        for (const char* r : c.replacements)
            replacements.Add(r);
        YString text("[{a}]");
        int replaced = text.ReplaceAllNoCase(searches, replacements);
        EXPECT_GT(replaced, 0);
        // One pair allows 8 replacements and two pairs allow 16. Doubling makes 1, 2 and 4
        // replacements in three passes, 7 in all; a fourth pass would bring 15 and break the
        // limit.
        EXPECT_LE(replaced, 1 << (c.searches.size() + 2));
        EXPECT_LT(text.GetLength(), 64);
    }
}

TEST(YStringSearch, Split)
{
    struct Case { const char* text; std::vector<std::u16string> pieces; };
    // Separators at the front are skipped, empty pieces between later ones are kept, and a
    // separator at the very end opens no further piece. So "a,," gives "a" and one empty piece,
    // while ",,," gives none.
    const Case cases[] = {
        {"a,b,", {u"a", u"b"}}, {"a,,b", {u"a", u"", u"b"}}, {",a", {u"a"}},
        {"a,,", {u"a", u""}},   {"", {}},                    {",,,", {}},
        {"abc", {u"abc"}},      {",,a,b", {u"a", u"b"}},
    };
    for (const Case& c : cases) {
        YStringList list;
        YString(c.text).Split(u',', list);
        EXPECT_EQ(U16Pieces(list), c.pieces) << '"' << c.text << '"';
    }
    YStringList list;
    list.Add("kept");
    YString("x").Split(u',', list);
    EXPECT_EQ(U16Pieces(list), (std::vector<std::u16string>{u"kept", u"x"})) << "appends";
}

// ---------------------------------------------------------------- numbers

TEST(YStringNumber, FromIntegers)
{
    struct Case { int64_t value; int base, width; YChar pad; const char16_t* expected; };
    // The width counts digits without the sign, and padding goes between the two: -5 with width 3
    // is "-005" or "-  5". The smallest 64-bit value has no positive counterpart in its own type,
    // so its digits need unsigned arithmetic. In base 2 it has 64 digits, so the limit of 62
    // applies to padding only.
    for (Case c : {Case{0, 10, 0, u'0', u"0"}, {255, 16, 0, u'0', u"FF"}, {-5, 10, 3, u'0', u"-005"},
                   {-5, 10, 3, u' ', u"-  5"}, {42, 10, 1, u'0', u"42"}, {5, 2, 8, u'0', u"00000101"},
                   {INT64_MAX, 10, 0, u'0', u"9223372036854775807"},
                   {INT64_MIN, 10, 0, u'0', u"-9223372036854775808"},
                   {INT64_MIN, 2, 0, u'0', u"-1000000000000000000000000000000000000000000000000000000000000000"},
                   {7, 10, 1000, u'0', nullptr}}) {
        YString text = YString::FromInt64(c.value, c.base, c.width, c.pad);
        if (c.expected)
            EXPECT_EQ(U16(text), c.expected) << c.value;
        else
            EXPECT_EQ(text.GetLength(), 62) << "widths are cut to 62";
    }
    EXPECT_EQ(U16(YString::FromInt(-1, 16, 4, u'0')), u"-0001");
    EXPECT_EQ(U16(YString::FromUInt64(UINT64_MAX, 16, 0, u'0')), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(U16(YString::FromHex32(255)), u"000000FF");
    // The 32 bits are read as a signed number, so all ones is -1 and prints as a minus sign with
    // eight digits.
    EXPECT_EQ(U16(YString::FromHex32(0xFFFFFFFF)), u"-00000001");
}

TEST(YStringNumber, FromDoubleAndFormat)
{
    struct Case { double value; int decimals; const char16_t* expected; };
    // Up to 2 decimals these cases print in fixed form with trailing zeros; with 10 or 12 they
    // print in short form without them, and large values get an exponent. -0.25 is exact in
    // binary, and the tie rounds to the even digit, giving "-0.2".
    for (Case c : {Case{1.5, 2, u"1.50"}, {0.1, 12, u"0.1"}, {2.0, 0, u"2"}, {-0.25, 1, u"-0.2"},
                   {1234.5678, 12, u"1234.5678"}, {1e20, 12, u"1e+20"}, {3.14159, 10, u"3.14159"}}) {
        EXPECT_EQ(U16(YString::FromDouble(c.value, c.decimals)), c.expected) << c.value;
    }
    EXPECT_EQ(U16(YString::Format("%d-%s", 7, "x")), u"7-x");
    std::string longText(10000, 'q');
    // Formatted text is cut, not refused, when it is too long: 8191 of the 10000 characters
    // remain.
    EXPECT_EQ(YString::Format("%s", longText.c_str()).GetLength(), 8191);
}

TEST(YStringNumber, ToInt64)
{
    struct Case { const char* text; int base; int64_t value; int used; };
    // Reading stops at the first character that is no digit of the base, and leading spaces or a
    // plus sign are not accepted. A minus counts as used even when no digit follows. The last text
    // is 2 to the 64th plus 1, which wraps to 1 with all 20 characters used.
    for (Case c : {Case{"-12abc", 10, -12, 3}, {"ff", 16, 255, 2}, {"+5", 10, 0, 0}, {"-", 10, 0, 1},
                   {" 5", 10, 0, 0}, {"", 10, 0, 0}, {"12ab", 10, 12, 2}, {"1A7", 8, 1, 1},
                   {"777", 8, 511, 3}, {"Ab", 16, 171, 2}, {"fF", 10, 0, 0},
                   {"18446744073709551617", 10, 1, 20} /* wraps without a check */}) {
        // Starts at a value that no case expects, so a count that was never written is noticed.
        int used = -1;
        EXPECT_EQ(YString(c.text).ToInt64(c.base, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_EQ(YString("42").ToInt64(), 42);
}

TEST(YStringNumber, HashNoCaseAndFourCharCode)
{
    struct Case { const char* text; uint32_t hash; };
    // Upper and lower case give the same hash. For "ab" it equals 0x61 xor (0x62 shifted left by
    // 1), which is 0x61 xor 0xC4 = 0xA5. Character 0x80 enters sign-extended. The sixteen-letter
    // text has the same hash as "a", so equal hashes do not prove equal texts.
    for (Case c : {Case{"", 0}, {"a", 0x61}, {"ab", 0xA5}, {"AB", 0xA5},
                   {"abcdefghijklmnopqrst", 0x631}, {"ABCDEFGHIJKLMNOPQRST", 0x631},
                   {"abcdefghijklmnop", 0x61}, {"\x80", 0xFFFFFF80}}) {
        EXPECT_EQ(YString(c.text).HashNoCase(), c.hash) << c.text;
    }
    EXPECT_EQ(Owned("Setup.DAT").HashNoCase(), YString("setup.dat").HashNoCase());
    // The first character lands in the lowest byte: "R" is 0x52 and "I" is 0x49, so the number
    // ends in 4952. Shorter texts leave the upper bytes 0, and characters after the fourth are
    // ignored.
    EXPECT_EQ(YString("RIFF").ToFourCharCode(), 0x46464952u);
    EXPECT_EQ(YString("ab").ToFourCharCode(), 0x6261u);
    EXPECT_EQ(Owned("WAVEfmt").ToFourCharCode(), 0x45564157u);
}
