/*
 * Checks the way from XML text to a tree: the tokenizer that cuts the characters up, the entities
 * that decode and escape references, and the parser that builds YXMLItem nodes. Most parser tests
 * are tables run through Outcome, which turns a parse into one string, so that successes and
 * failures can stand side by side. TextRecorder takes the place of the tree where the raw pieces
 * handed to the callbacks matter, and is fed through a stream and a reader so that the text
 * arrives in lines.
 */
#include "core/YException.h"
#include "io/streams/YBufferedReader.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YMLParser.h"
#include "io/xml/YTokenizer.h"
#include "io/xml/YXMLEntities.h"
#include "io/xml/YXMLParser.h"
#include "tests/io/YXMLTestTree.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// General part of the message that the syntax errors with code 256 share; tests append the
// specific sentence. The error for too deep nesting is the general sentence alone, without the
// blank at the end.
const std::string kPrefix = "Invalid file contents. ";

// Parses markup held in one text into root; returns what Parse returned.
bool ParseInto(YXMLItem& root, const std::u16string& markup)
{
    YTokenizer tokenizer(YString::FromUnits(markup.data(), int(markup.size())));
    YLibraryInternals::YXMLParser parser(&root);
    return parser.Parse(tokenizer);
}

// Turns each char into one UTF-16 unit, which is right for ASCII but would split a UTF-8 sequence.
// Tests with other characters therefore pass u"" literals to ParseInto directly.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The tree's description, or "!" and the message of the exception with its code.
std::string Outcome(const std::string& markup)
{
    // Lives just for this call, so what a failed parse had already built is not part of the
    // outcome; AFailureKeepsWhatWasBuilt looks at that separately.
    YXMLItem root;
    try {
        bool result = ParseInto(root, Widen(markup));
        // Empty markup gives "false:" followed by nothing, because an unnamed item without content
        // is described by an empty string. A lone comment gives "", which means that Parse
        // returned true.
        return (result ? "" : "false:") + Describe(root);
    } catch (const YException& e) {
        return "!" + Utf8(e.message) + "/" + std::to_string(e.code);
    }
}

// The outcome is a std::string because the failing cases put it together from a common prefix at
// run time.
struct ParseCase {
    const char* markup;
    std::string outcome;
};

void ExpectOutcomes(std::initializer_list<ParseCase> cases)
{
    for (const ParseCase& c : cases)
        EXPECT_EQ(Outcome(c.markup), c.outcome) << c.markup;
}

} // namespace

// ---------------------------------------------------------------- tokenizer

TEST(YTokenizer, ReadsTokensSpecialsAndDelimitedRuns)
{
    YTokenizer tokenizer(YString("  alpha<beta  =\t\"x y\" rest -- a --> tail]]>z"));
    tokenizer.SetClasses(nullptr, "<>\"/!=");
    EXPECT_EQ(U16(tokenizer.NextToken()), u"alpha");
    // NextToken hands a special character back as a token but leaves it in place, so the
    // NextSpecial that follows still gets the same "<".
    EXPECT_EQ(U16(tokenizer.NextToken()), u"<") << "a special character is not consumed";
    EXPECT_EQ(tokenizer.NextSpecial(), u'<');
    // Returning 0 takes nothing from the input: the next token is still the whole word "beta".
    EXPECT_EQ(tokenizer.NextSpecial(), 0) << "a word follows";
    EXPECT_EQ(U16(tokenizer.NextToken()), u"beta");
    EXPECT_EQ(tokenizer.NextSpecial(), u'=');
    EXPECT_EQ(tokenizer.NextSpecial(), u'"');
    // Blanks between the quotes belong to the result. The closing quote is consumed but not
    // returned, so the next read starts behind it.
    EXPECT_EQ(U16(tokenizer.ReadUntilDelimiter(u'"', false)), u"x y");
    // The section runs to the complete "-->", so the lone "--" before "a" does not end it. The
    // blanks at both ends are dropped and the ending is consumed.
    EXPECT_EQ(U16(tokenizer.ReadSection("-->")), u"rest -- a");
    EXPECT_EQ(U16(tokenizer.ReadSection("]]>")), u"tail");
    EXPECT_EQ(tokenizer.NextNonBlank(), u'z');
    // The last character has been read, but the end shows up after a further read finds nothing. A
    // loop on AtEnd must therefore expect an empty last read.
    EXPECT_FALSE(tokenizer.AtEnd());
    EXPECT_EQ(tokenizer.NextNonBlank(), 0);
    EXPECT_TRUE(tokenizer.AtEnd());
    EXPECT_EQ(U16(tokenizer.NextToken()), u"");
}

TEST(YTokenizer, ReadUntilCollapsesBlankRunsToOneSpace)
{
    struct Run { const char* text; const char16_t* result; bool atEnd; };
    // A blank run becomes one space even at the ends, so "  a <" gives " a " with the spaces kept.
    // Blanks that reach the end of the data give nothing, as "   " shows. The delimiter itself is
    // not part of the result.
    for (Run run : {Run{"a  b\t\tc<d", u"a b c", false}, Run{"  a <", u" a ", false},
                    Run{"<", u"", false}, Run{"   ", u"", true}, Run{"x\n y", u"x y", true}}) {
        YTokenizer tokenizer((YString(run.text)));
        EXPECT_EQ(U16(tokenizer.ReadUntil(u'<')), run.result) << run.text;
        EXPECT_EQ(tokenizer.AtEnd(), run.atEnd) << run.text;
    }
}

TEST(YTokenizer, DelimitedReadsFailWhenTheDataEnds)
{
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (auto read : {+[](YTokenizer& t) { t.ReadUntilDelimiter(u'>', true); },
                      +[](YTokenizer& t) { t.ReadUntilDelimiter(u'>', false); },
                      +[](YTokenizer& t) { t.ReadSection("-->"); }}) {
        // Contains "--" but no ">", so neither the single delimiter nor the full "-->" is ever
        // found, and a partial match must not count as an ending.
        YTokenizer tokenizer(YString("no end -- here"));
        EXPECT_YEXCEPTION(read(tokenizer), kPrefix + "No ending delimiter found.", 256);
    }
}

namespace {

// Records the text pieces a parse hands over, and each attribute as "name=value".
class TextRecorder : public YMLParser<YAttribute, YList<YAttribute, 2>> {
public:
    bool OnElement(const YString&, YList<YAttribute, 2>& attributes, bool closing) override
    {
        // Attributes are recorded at the opening call alone, so a closing call adds nothing to the
        // list.
        if (!closing)
            for (const YAttribute* attribute : attributes)
                texts.push_back(Utf8(attribute->name) + "=" + Utf8(attribute->value));
        return false;
    }
    bool OnText(const YString& text) override
    {
        // Each piece is stored as it was handed over, with no trimming or joining, so a blank
        // gained or lost at a line end shows up in the comparison.
        texts.push_back(Utf8(text));
        return false;
    }
    std::vector<std::string> texts;
};

// The text pieces and attributes of markup read line by line, as documents are read from files.
std::vector<std::string> TextsOfLines(const std::string& markup)
{
    YMemoryStream stream;
    stream.Write(markup.data(), int(markup.size()));
    // Writing leaves the position behind the last byte, so the reader would find no data without
    // going back to the start.
    stream.Seek(0, Y_SEEK_BEGIN);
    // The reader and the tokenizer work through pointers to the objects before them, so the order
    // of these declarations matters: the stream has to be destroyed last.
    YBufferedReader reader(&stream, "utf-8", 64);
    YTokenizer tokenizer(&reader);
    TextRecorder recorder;
    recorder.Parse(tokenizer);
    return recorder.texts;
}

} // namespace

// A line end is a blank like any other in text: the same markup on one line or across lines hands
// the handler the same text. Inside a quoted attribute value a line end is dropped.
TEST(YTokenizer, LineEndsAreBlanksInNormalizedText)
{
    struct Pair { const char* oneLine; const char* lines; };
    // In the third pair two line ends and the indentation merge into a single space. In the last
    // pair the line end sits inside quotes and vanishes, so "p" and "q" meet as "pq".
    for (Pair p : {Pair{"<a>word <b/> after</a>", "<a>word\n<b/>\nafter</a>"},
                   Pair{"<a>one two</a>", "<a>one\ntwo</a>"},
                   Pair{"<a>one two</a>", "<a>one\r\n\r\n  two</a>"},
                   Pair{"<a> x </a>", "<a>\nx\n</a>"},
                   Pair{"<a v=\"pq\"/>", "<a v=\"p\nq\"/>"}}) {
        EXPECT_EQ(TextsOfLines(p.lines), TextsOfLines(p.oneLine)) << p.lines;
    }
    // The first line has no line end before it.
    EXPECT_EQ(TextsOfLines("x<a/>"), (std::vector<std::string>{"x"}));
    // The pairs above just show that two results agree, which they would also do if both were
    // wrong, so the exact piece is pinned here.
    EXPECT_EQ(TextsOfLines("<a v=\"p\nq\"/>"), (std::vector<std::string>{"v=pq"}));
}

// ---------------------------------------------------------------- entities

TEST(YXMLEntities, DecodeOneLevelOfTheSixReferences)
{
    const YXMLEntities entities(6, YXMLDefaultEntities);
    struct Decoding { const char16_t* text; const char16_t* decoded; };
    // What a reference yields is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<";
    // decoding twice would damage text that was escaped once. Names match in any letter case, but
    // the semicolon is required: "&ampb" and "&amp " stay as they are. In "&&amp;&" the stray
    // ampersands do not keep the reference between them from being found.
    for (Decoding d : {
             Decoding{u"&amp;lt;", u"&lt;"},
             {u"&lt;&gt;&apos;&quot;&#10;", u"<>'\"\n"},
             {u"&AMP; &Lt;", u"& <"},
             {u"&ampb &amp &unknown; & ;", u"&ampb &amp &unknown; & ;"},
             {u"&&amp;&", u"&&&"},
             {u"no references", u"no references"},
         }) {
        EXPECT_EQ(U16(entities.Decode(YString(d.text))), d.decoded);
    }
}

// Every numeric reference is decoded, as writers give them for characters their encoding cannot
// hold; what is no reference stays as it is.
TEST(YXMLEntities, DecodeNumericReferences)
{
    const YXMLEntities entities(6, YXMLDefaultEntities);
    struct Decoding { const char16_t* text; const char16_t* decoded; };
    // Decimal 373 and hexadecimal 175 are the same character, and leading zeros do not matter.
    // 128512 is 0x1F600, which lies beyond 0xFFFF and so becomes two UTF-16 units. Left as text
    // are zero, values above 0x10FFFF, a number too long for any integer type, an upper-case "X",
    // a missing semicolon and a digit of the wrong base, as in "&#6a;".
    for (Decoding d : {
             Decoding{u"&#9;&#10;&#13;&#65;&#x41;&#x4e00;&#X41;", u"\t\n\rAA\u4E00&#X41;"},
             {u"&#373;&#x175;&#00000065;", u"\u0175\u0175A"},
             {u"&#x1F600;&#128512;", u"\U0001F600\U0001F600"},
             {u"&#38;amp; &#x26;#65;", u"&amp; &#65;"},  // one level only
             {u"&#; &#x; &#65 &#6a; &#xg; &# 65;", u"&#; &#x; &#65 &#6a; &#xg; &# 65;"},
             {u"&#0; &#x110000; &#99999999999999999999;",
              u"&#0; &#x110000; &#99999999999999999999;"},
             {u"&#", u"&#"},
             {u"a&#66;", u"aB"},
         }) {
        EXPECT_EQ(U16(entities.Decode(YString(d.text))), d.decoded)
            << testing::PrintToString(std::u16string(d.text));
    }
    // A lone surrogate written as a reference comes back as itself.
    EXPECT_EQ(U16(entities.Decode(YString(u"&#xD800;."))), std::u16string(u"\xD800."));
}

TEST(YXMLEntities, EscapeWithOrWithoutTheTableAlike)
{
    YXMLEntities entities(6, YXMLDefaultEntities);
    const std::u16string text = u"a\"b&c\nd<e>'\tf\r\u00E9\u4E00";
    // A line feed becomes "&#10;", while tab, carriage return and characters beyond ASCII pass
    // through unchanged.
    const std::u16string escaped = u"a&quot;b&amp;c&#10;d&lt;e&gt;&apos;\tf\r\u00E9\u4E00";
    YString source = YString::FromUnits(text.data(), int(text.size()));
    EXPECT_EQ(U16(entities.Escape(source)), escaped);
    // The table is optional: Escape has to give the same text before and after it is built.
    entities.BuildEscapeTable();
    EXPECT_EQ(U16(entities.Escape(source)), escaped);
    EXPECT_EQ(U16(entities.Decode(entities.Escape(source))), text);

    std::u16string longText;
    // 700 pairs are 1400 units. Escaped, each pair takes 9, four for "&lt;" and five for "&amp;",
    // so the output is 6300 units, 4.5 times as long as the input.
    for (int i = 0; i < 700; ++i)
        longText += u"<&";
    std::u16string longEscaped;
    for (int i = 0; i < 700; ++i)
        longEscaped += u"&lt;&amp;";
    EXPECT_EQ(U16(entities.Escape(YString::FromUnits(longText.data(), int(longText.size())))),
              longEscaped)
        << "output crosses several blocks";
}

// ---------------------------------------------------------------- parser

TEST(YXMLParser, TextIsCollapsedTrimmedAndJoinedAcrossChildren)
{
    // An element has one text, whatever children stand between its parts: the pieces are trimmed
    // and joined by one space. So "x<b>inner</b>after" gives 'x after' although the markup has no
    // blank there, and the place of "b" within the text is lost. A CDATA section joins in the same
    // way, but its references stay undecoded and its "<y>" makes no element. Sections of another
    // kind are dropped.
    ExpectOutcomes({
        {"<a>  one\n   two  </a>", "a'one two'"},
        {"<a> first <b/> second </a>", "a'first second'(b)"},
        {"<a>x<b>inner</b>after</a>", "a'x after'(b'inner')"},
        {"<a>&amp;lt; &AMP; &ampb</a>", "a'&lt; & &ampb'"},
        {"<a>one<![CDATA[ x &amp; <y> ]]>two</a>", "a'one x &amp; <y> two'"},
        {"<a><![cdata[ lower ]]><![OTHER[ dropped ]]></a>", "a'lower'"},
        {"<a><!-- a -- comment <b/> --><b/></a>", "a(b)"},
        {"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", "a"},
        // an internal subset may hold '>' in declarations, strings and brackets of its own
        {"<!DOCTYPE a [ <!ENTITY e \"x>y\"> <!ELEMENT a (#PCDATA)> ]><a/>", "a"},
        {"<!DOCTYPE a SYSTEM \"a>.dtd\" [\n <!ENTITY e 'q]>' >\n <!ATTLIST a b CDATA \"]\">\n]>\n<a><b/></a>",
         "a(b)"},
        // comments and processing instructions in the subset are skipped whole: an apostrophe,
        // a quote or a bracket in them opens or closes nothing
        {"<!DOCTYPE a [\n <!-- doesn't matter -->\n <!ENTITY e \"x\">\n]>\n<a/>", "a"},
        {"<!DOCTYPE a [ <!-- ] ends nothing --> <!ELEMENT a ANY> ]><a><b/></a>", "a(b)"},
        {"<!DOCTYPE a [ <!--\"--> <?pi it's ] \"here\"?> <!----> <!ENTITY e '>'> ]><a/>", "a"},
        {"<!DOCTYPE a [ <!ENTITY e \"<!-- not a comment\"> ]><a/>", "a"},
        // a processing instruction closed by "/>" is no element, at the top or inside
        {"<?x/><a/>", "a"},
        {"<r><?x/><b/></r>", "r(b)"},
        {"<r><?x y=\"1\"/></r>", "r"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>", "a"},
    });
}

TEST(YXMLParser, AttributesQuotedUnquotedAndDuplicated)
{
    // Double quotes alone delimit a value, so x='1' keeps its apostrophes. Entries are sorted by
    // folded name but, unlike with SetAttribute, a repeated name adds another entry: k="1", k="2"
    // and K="3" all remain, in the order of the markup.
    ExpectOutcomes({
        {"<a x=\"1 &quot;2&quot;\" b=\"&#10;\"/>", "a{b=\n,x=1 \"2\"}"},
        {"<a x='1'/>", "a{x='1'}"},
        {"<a x=1/>", "a{x=1}"},
        {"<a\tx = \"v\" \n />", "a{x=v}"},
        {"<a n=\"1\" N=\"2\"></a>", "a{n=1,N=2}"},  // equal names keep their order
        {"<a k=\"1\" b=\"0\" k=\"2\" K=\"3\"/>", "a{b=0,k=1,k=2,K=3}"},
        {"<a x=\"\"/>", "a{x=}"},
    });
}

TEST(YXMLParser, StopsAtTheRootsEndOrAtTheEndOfTheData)
{
    // Reading ends with the root's closing element, so "<c/>" behind it is ignored and even "<<<"
    // raises no error. Elements still open when the data ends are accepted. Parse returns false
    // for data that is empty or blank, whereas a comment alone gives true and an empty tree.
    ExpectOutcomes({
        {"<a><b></B></A><c/>", "a(b)"},
        {"<a/>text <<<", "a"},
        {"<a><b>", "a(b)"},
        {"", "false:"},
        {" \n\t ", "false:"},
        {"<!-- only a comment -->", ""},
        {"<a><b/><b/><c><d/></c></a>", "a(b b c(d))"},
    });
}

TEST(YXMLParser, MalformedMarkupFailsWithItsMessage)
{
    const std::string p = "!" + kPrefix;
    // An apostrophe does not protect a blank, so x='a b' breaks off after 'a and leaves b' as an
    // attribute with no "=", the same error as "<a x>". In the DOCTYPE rows the subset stays open,
    // so the "<a/>" behind it is swallowed in the search for the ending. Text outside of any
    // element has a message of its own and code 0.
    ExpectOutcomes({
        {"<a x='a b'/>", p + "Invalid character found where attribute expected./256"},
        {"<a x>", p + "Invalid character found where attribute expected./256"},
        {"<a/x>", p + "Invalid element finishing sequence./256"},
        {"<a =1>", p + "Special character found where attribute expected./256"},
        {"<?xml ? x>", p + "Invalid special element sequence./256"},
        {"<a></a x>", p + "Invalid closing element syntax./256"},
        {"<a></b>", p + "Invalid closing element name./256"},
        {"</a>", p + "Invalid closing element name./256"},
        {"<a>x<", p + "No element name found./256"},
        {"<a x=\"open", p + "No ending delimiter found./256"},
        {"<a><!-- open", p + "No ending delimiter found./256"},
        {"<a><![CDATA[ open", p + "No ending delimiter found./256"},
        {"<!DOCTYPE open", p + "No ending delimiter found./256"},
        {"<!DOCTYPE a [ <!ENTITY e \"x\"> <a/>", p + "No ending delimiter found./256"},
        {"<!DOCTYPE a [ <!-- open ]><a/>", p + "No ending delimiter found./256"},
        {"<!DOCTYPE a [ <?pi open ]><a/>", p + "No ending delimiter found./256"},
        {"text", "!Text outside of any element./0"},
    });
}

TEST(YXMLParser, AFailureKeepsWhatWasBuilt)
{
    YXMLItem root;
    // The parser writes straight into the caller's root, so an exception does not undo anything.
    // "b" is complete with its text, and "c" was still open when "</d>" failed to match it.
    EXPECT_THROW(ParseInto(root, u"<a x=\"1\"><b>text</b><c></d>"), YException);
    EXPECT_EQ(Describe(root), "a{x=1}(b'text' c)");
}

TEST(YXMLParser, NestingIsBoundedAtTheLimit)
{
    // Levels include the root element: nested(2) is "<n><n></n></n>".
    auto nested = [](int levels) {
        std::u16string markup;
        for (int i = 0; i < levels; ++i)
            markup += u"<n>";
        for (int i = 0; i < levels; ++i)
            markup += u"</n>";
        return markup;
    };
    YXMLItem fits;
    EXPECT_TRUE(ParseInto(fits, nested(kYXMLMaxDepth)));
    YXMLItem tooDeep;
    // The same markup with one more level fails, so the limit itself is still allowed.
    EXPECT_YEXCEPTION(ParseInto(tooDeep, nested(kYXMLMaxDepth + 1)), u"Invalid file contents.",
                      256);
    YXMLItem flat;
    std::u16string siblings = u"<r>";
    // Each "n" goes down to an "m" and back up. A depth count that was not lowered when an element
    // closes would keep growing over the 5000 rounds.
    for (int i = 0; i < 5000; ++i)
        siblings += u"<n><m/></n>";
    EXPECT_TRUE(ParseInto(flat, siblings + u"</r>")) << "the limit is on depth, not on count";
    EXPECT_EQ(flat.GetChildCount(), 5000);
}

TEST(YXMLParser, BuildsLinkedChildrenOneLevelDeeper)
{
    YXMLItem root;
    ASSERT_TRUE(ParseInto(root, u"<r><a><a1/><a2/></a><b/><c/></r>"));
    ExpectLinked(root);
    // "a2" is at depth 2, below the root at 0 and "a" at 1. As a second child it also shows that
    // closing "a1" brought the parser back to "a".
    EXPECT_EQ(root.GetChild(0)->GetChild(1)->GetDepth(), 2);
}

TEST(YXMLParser, KeepsCharactersBeyondLatin1)
{
    YXMLItem root;
    // Element name, attribute name, value and text all lie outside ASCII. The closing name has to
    // match the Cyrillic opening one, and U+1F600 takes two UTF-16 units that must stay together.
    ASSERT_TRUE(ParseInto(root, u"<\u0444\u0430\u0439\u043B \u0438\u043C\u044F=\"\u4E00\">"
                                u"\u00E9\u00E8 \U0001F600</\u0444\u0430\u0439\u043B>"));
    EXPECT_EQ(U16(root.name), u"\u0444\u0430\u0439\u043B");
    EXPECT_EQ(U16(root.GetAttribute(YString(u"\u0438\u043C\u044F"), "")), u"\u4E00");
    EXPECT_EQ(U16(root.text), u"\u00E9\u00E8 \U0001F600");
}
