// STML text to item tree: tags with their attributes and defaults, values, entities, tag sets,
// syntax errors and parsing more text into the same document.
#include "controls/stml/YSTML.h"
#include "core/YException.h"
#include "tests/controls/YSTMLDump.h"
#include "tests/support/YTestException.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The tree of the text, or "!" and the exception's message and code after what was built.
std::string Parsed(const char* text, bool singleLine = false)
{
    // Declared outside the try block so that the catch can still dump the items built before the
    // throw. A fresh document for each call keeps the open rows and tag sets of one case out of
    // the next.
    YSTML document;
    // Set before Parse so that the flag is in force while the paragraphs are built.
    document.SetSingleLine(singleLine);
    try {
        document.Parse(YString::FromBytes(text));
    } catch (const YException& e) {
        return STMLDumpDocument(document) + "!" + STMLText(e.message) + "/" +
               std::to_string(e.code);
    }
    return STMLDumpDocument(document);
}

// One row of a test table. Both pointers refer to string literals, so a table is a plain local
// array that owns nothing.
struct Case {
    const char* text;
    // The expected dump. The digit after P is the alignment (left 0, centre 1, right 2, justify 3)
    // and a following s marks a single-line paragraph; on a run, /f is the font, /c the colour and
    // /h the highlight. A run without text stays in the tree and has to be written as ''.
    const char* tree;
};

// Walks the half-open range from first to last. EXPECT_EQ does not stop the test, so one run
// reports every case that fails, each with its source text.
void ExpectTrees(const Case* first, const Case* last, bool singleLine = false)
{
    for (const Case* c = first; c != last; ++c)
        EXPECT_EQ(Parsed(c->text, singleLine), c->tree) << c->text;
}

TEST(YSTMLParse, TextTags)
{
    // Styles nest: closing cblue returns to the green opened before it, and highlighting opened
    // twice needs two closings. A style change after text starts a new run, which is why closing b
    // right before justify leaves '' behind Title. The fillalpha value is hexadecimal: 50 becomes
    // 80, 1FF is limited to 255, and zz leaves the alpha unset. A fill of six digits gets alpha
    // FF. Entities are decoded once only.
    const Case cases[] = {
        {"plain", "P3('plain')"},
        {"<b>Title</b><justify>Body", "P3('Title'/f1,'') P3('Body')"},
        {"<p><p>x", "P3('') P3('x')"},
        {"<B>x</b>y", "P3('x'/f1,'y')"},
        {"<b><i>x</i>y</b>z", "P3('x'/f2,'y'/f1,'z')"},
        {"</b></b>x", "P3('x')"},
        {"<s>a<l1>b<l2>c<l3>d<l4>e<normal>f", "P3('a'/f3,'b'/f4,'c'/f5,'d'/f6,'e'/f7,'f'/f0)"},
        {"<cd>a<clight>b<cdark>c<cred>d<cgreen>e<cblue>f</cblue>g",
         "P3('a'/c0,'b'/c3,'c'/c4,'d'/c5,'e'/c6,'f'/c7,'g'/c6)"},
        {"<ci>a</ci>b", "P3('a'/h,'b')"},
        {"<ci><ci>a</ci>b</ci>c", "P3('a'/h,'b'/h,'c')"},
        {"<left>a</left>b", "P0('a') P0('b')"},
        {"<center>a</center>b<right>c<justify>d", "P1('a') P1('b') P2('c') P3('d')"},
        {"<p invert=1 fillalpha=50 fill=00FF0080>x",
         "P3 inv fa=80 fill=00FF0080('x')"},
        {"<p fill=FF0000>x<p fill=#FF0000>y<p fill=12345678>z",
         "P3 fill=FF0000FF('x') P3 fill=000000FF('y') P3 fill=12345678('z')"},
        {"<p fillalpha=1FF>x<p fillalpha=zz>y", "P3 fa=255('x') P3('y')"},
        {"<center singleline=1>a<p singleline=256>b", "P1s('a') P1('b')"},
        {"a  <b>b</b>  c", "P3('a ','b'/f1,' c')"},
        {"  lead", "P3('lead')"},
        {"a&amp;lt;b", "P3('a&lt;b')"},
        {"a&#10;b", "P3('a\\nb')"},
        {"&foo; &LT; &gt", "P3('&foo; < &gt')"},
        {"<![CDATA[  a  <b>  &amp; ]]>", "P3('a <b> &amp;')"},
        {"<!-- <b> -->x<?xml version=1?><!DOCTYPE y>z", "P3('xz')"},
        {"<unknown a=1>x</unknown>", "P3('x')"},
        {"<b/>x", "P3('x')"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

TEST(YSTMLParse, SingleLineDocumentFlagsEveryParagraph)
{
    // The document's flag is just the default for its paragraphs; an explicit singleline=0
    // overrides it.
    const Case cases[] = {
        {"a<p>b", "P3s('a') P3s('b')"},
        {"<p singleline=0>a", "P3('a')"},
    };
    ExpectTrees(std::begin(cases), std::end(cases), true);
}

TEST(YSTMLParse, Tables)
{
    // Both borderalpha and fillalpha are hexadecimal (80 gives 128), but sizes are decimal. A
    // metric name as width is kept as an index (m19), and a negative or unknown width becomes m0.
    // An li builds a whole row: an autosized, centred icon cell and a text cell, with icon 44 for
    // size 1, 45 without a size, and 46 for 3 or -5. Stray closings of tr and td are ignored,
    // while a stray closing of li throws with code 0 and ends the parse, so the c after it never
    // appears.
    const Case cases[] = {
        {"<tr><td>a</td><td>b</td></tr>c", "TR[](TD[](P3('a')) TD[](P3('b'))) P3('c')"},
        {"<tr height=100% padding=3 cellspaces=4 border=2 borderalpha=80 invert=1>",
         "TR[ h=100% pad=3 cs=4 b=2 ba=128]()"},
        {"<tr><td width=MaxStdIconSizeX valign=center padding=-1 autosize=7 border=1 "
         "borderalpha=1 fillalpha=50 fill=00FF00>",
         "TR[](TD[ w=m19 va=1 pad=-1 auto b=1 ba=1 fa=80 fill=00FF00FF]())"},
        {"<tr><td width=40>", "TR[](TD[ w=px40]())"},
        {"<tr><td width=25%><td width=-3><td width=x><td width=\"\">",
         "TR[](TD[ w=25%]() TD[ w=m0]() TD[ w=m0]() TD[ w=px0]())"},
        {"<tr><td valign=Bottom><td valign=middle>", "TR[](TD[ va=2]() TD[]())"},
        // Text between a row and its cells is dropped; so are objects there.
        {"<tr>x<img icon=ok><hline><td>a</td>y</tr>", "TR[](TD[](P3('a')))"},
        {"<td>a</td>b", "P3('ab')"},
        {"<tr><td><tr><td>in</td></tr>out</td></tr>",
         "TR[](TD[](TR[](TD[](P3('in'))) P3('out')))"},
        // A row that opens outside any cell goes into the last cell of the row it stands in.
        {"<tr><tr><td>a", "TR[](TD[](TR[](TD[](P3('a')))))"},
        {"<tr><td>a</td><tr><td>b</td></tr>c",
         "TR[](TD[](P3('a') TR[](TD[](P3('b'))) P3('c')))"},
        {"<tr><td>a</td><li>b</li>c",
         "TR[](TD[](P3('a') TR[](TD[ va=1 auto](IMG[icon 45]) TD[](P3('b'))) P3('c')))"},
        {"</tr></td>x", "P3('x')"},
        {"<li size=1>Item</li>after",
         "TR[](TD[ va=1 auto](IMG[icon 44]) TD[](P3('Item'))) P3('after')"},
        {"<li>a</li><li size=3>b</li><li size=-5>",
         "TR[](TD[ va=1 auto](IMG[icon 45]) TD[](P3('a'))) "
         "TR[](TD[ va=1 auto](IMG[icon 46]) TD[](P3('b'))) "
         "TR[](TD[ va=1 auto](IMG[icon 46]) TD[]())"},
        {"</li>x", "!Index out of range./0"},
        {"a<li>b</li></li>c", "P3('a') TR[](TD[ va=1 auto](IMG[icon 45]) TD[](P3('b')))"
                             "!Index out of range./0"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

TEST(YSTMLParse, Objects)
{
    // An id packs its first four characters with the first one lowest: ab is 98 x 256 + 97 =
    // 25185, and the ef of abcdef is dropped. Of number, icon and bitmap the last valid one wins,
    // and an unknown name changes nothing. An hline ends the paragraph, but a rectangle does not,
    // so the text around it joins as 'ab'. Unlike fillalpha, the alpha of an hline is decimal.
    const Case cases[] = {
        {"<img number=0 align=center valign=center>", "P3(IMG[slot 0 al=1],'')"},
        {"a<img icon=ok>b", "P3('a',IMG[icon 29],'b')"},
        {"<b><img bitmap=question>x", "P3(IMG[bitmap 3]/f1,'x'/f1)"},
        {"<img id=abcdef>", "P3(IMG[slot 1684234849],'')"},
        {"<img id=ab>", "P3(IMG[slot 25185],'')"},
        {"<img number=7 icon=ok>", "P3(IMG[icon 29],'')"},
        {"<img icon=ok number=7>", "P3(IMG[slot 7],'')"},
        {"<img icon=nothing bitmap=Yes>", "P3(IMG[bitmap 0],'')"},
        {"<img>", "P3(IMG[slot 0],'')"},
        {"<img width=200% height=100% align=Right valign=bottom>",
         "P3(IMG[slot 0 w=200% h=100% al=2 va=2],'')"},
        {"<img valign=nowhere>", "P3(IMG[slot 0 va=0],'')"},
        {"a<hline>b", "P3('a') HLINE[] P3('b')"},
        {"<hline size=3 color=RED alpha=17 hspace=0 vspace=-2 width=50>",
         "HLINE[ size=3 c=5 a=17 hs=0 vs=-2 w=px50]"},
        {"<hline color=purple>", "HLINE[ c=0]"},
        {"a<rectangle width=50% height=8 color=00FF0080>b",
         "P3('ab') RECT[00FF0080 00000000 w=50% h=px8]"},
        {"<rectangle bordercolor=0000FF>", "RECT[FF0000FF 0000FFFF]"},
        {"<indicator value=0.75 min=-1 max=2e1 middle=.5 color=12345678 bordercolor=1>",
         "IND[12345678 000001FF 0.75 -1 20 0.5]"},
        {"<indicator>", "IND[FF0000FF 000000FF 0 0 1 0]"},
        {"<img></img></hline>x", "P3(IMG[slot 0],'x')"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

TEST(YSTMLParse, TagSets)
{
    // Opening a set's name replays the recorded tags, and closing it replays their closings
    // backwards. For the set t, opening ends the b and starts the i, so b gets font 2; closing
    // ends just the i, and c is left plain because the b was already gone.
    const Case cases[] = {
        {"<tagset name=name><b><cred></tagset><name>x</name>y",
         "P3('x'/f1/c5,'y')"},
        // The help vocabulary.
        {"<tagset name=name><b><cred></tagset>"
         "<tagset name=shortcut><p><cgreen></tagset>"
         "<tagset name=reference><cred><i></tagset>"
         "<tagset name=example><i></tagset>"
         "a<shortcut>Ctrl</shortcut> <reference>r</reference><example>e</example>",
         "P3('a') P3('Ctrl'/c6,'') P3('r'/f2/c5,'e'/f2,'')"},
        // Sets of one name replay in definition order; built-in names are never reached.
        {"<tagset name=x><b></tagset><tagset name=X><cred></tagset><x>a</x>b",
         "P3('a'/f1/c5,'b')"},
        {"<tagset name=b><cred></tagset><b>a", "P3('a'/f1)"},
        // Closing replays only the opening tags, in reverse.
        {"<tagset name=t></b><i></tagset><b>a<t>b</t>c", "P3('a'/f1,'b'/f2,'c')"},
        // Without its closing tag every later tag is recorded; text still goes to the document.
        {"<b>a<tagset name=t></b><i>b", "P3('ab'/f1)"},
        {"<tagset name=t>text</tagset>", "P3('text')"},
        // A tag set inside a definition starts the next one.
        {"<tagset name=a><b><tagset name=c><i></tagset><a>x</a><c>y", "P3('x'/f1,'y'/f2)"},
        {"<tagset><b></tagset><p>x", "P3('x')"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

TEST(YSTMLParse, SelfNamingTagSetsStopAtTheirLimits)
{
    // Directly and through another set: bounded nesting, the rest as if the tag were unknown.
    YSTML direct;
    // Each replay adds one paragraph before it names the set again, so the number of children
    // measures the nesting reached.
    direct.Parse("<tagset name=r><p><r></tagset><r>x");
    EXPECT_EQ(direct.children.GetCount(), YSTML::kMaxReplayDepth);

    YSTML mutual;
    // Set a opens a b and set c closes it, so x is plain only if the last replay is one of c. That
    // holds while the depth limit is even; an odd limit would leave x bold.
    mutual.Parse("<tagset name=a><b><c></tagset><tagset name=c></b><a></tagset><a>x");
    EXPECT_EQ(STMLDumpDocument(mutual), "P3('x')");

    // Fan-out: each replay would double; the count of replayed tags ends it.
    YSTML wide;
    // The depth limit alone would still allow a number of replays that doubles with each level, so
    // a second limit counts the tags.
    wide.Parse("<tagset name=w><w><w><hline></tagset><w>");
    EXPECT_LE(wide.children.GetCount(), YSTML::kMaxReplayedTags);
    // The lower bound shows that the expansion really ran and was not refused at the start.
    EXPECT_GT(wide.children.GetCount(), 1000);
}

TEST(YSTMLParse, SyntaxErrorsKeepWhatWasBuilt)
{
    // A tag takes effect once it has been read to its end. The broken closing b therefore leaves
    // the second b in font 1, and a p with a bad attribute adds no paragraph. Every syntax error
    // carries code 256.
    const Case cases[] = {
        {"a<", "P3('a')!Invalid file contents. No element name found./256"},
        {"a<b>b</b x>", "P3('a','b'/f1)!Invalid file contents. Invalid closing element syntax./256"},
        {"<b/x>", "!Invalid file contents. Invalid element finishing sequence./256"},
        {"<?x a=1 ? y>", "!Invalid file contents. Invalid special element sequence./256"},
        {"<p a=1 =>", "!Invalid file contents. Special character found where attribute expected./256"},
        {"<p singleline>", "!Invalid file contents. Invalid character found where attribute expected./256"},
        {"x<p fill=\"00FF00>y", "P3('x')!Invalid file contents. No ending delimiter found./256"},
        {"<!-- open", "!Invalid file contents. No ending delimiter found./256"},
        {"<![CDATA[ open", "!Invalid file contents. No ending delimiter found./256"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

TEST(YSTMLParse, SecondParseAppendsAndContinuesTheOpenRow)
{
    YSTML document;
    // Leaves three things open on purpose: the b, the tag set t and the row.
    document.Parse("<b>a<tagset name=t><i></tagset><tr><td>cell");
    EXPECT_EQ(document.GetOpenRowCount(), 1);
    // State is reset (justify, no font, no tag sets), the row stack is not.
    document.Parse("<t>b<td>c</td></tr>d");
    // The t is unknown by now and the b no longer applies, so b is plain. It goes to the end of
    // the document and not into the open cell, whereas the following td still adds its cell to the
    // old row.
    EXPECT_EQ(STMLDumpDocument(document),
              "P3('a'/f1) TR[](TD[](P3('cell'/f1)) TD[](P3('c'))) P3('b') P3('d')");
    EXPECT_EQ(document.GetOpenRowCount(), 0);

    // A row opened by the second text above one left without cells.
    YSTML open;
    open.Parse("<tr>");
    open.Parse("<tr></tr>x");
    // The new row becomes a second child of the document. Once it is closed the first row is
    // current again, and x gets a cell created there.
    EXPECT_EQ(STMLDumpDocument(open), "TR[](TD[](P3('x'))) TR[]()");
}

TEST(YSTMLParse, RowNestingIsBounded)
{
    std::string text;
    // The count must stay above kMaxRowNesting and no row may be closed, or the limit would not be
    // reached.
    for (int i = 0; i < 40; ++i)
        text += "<tr><td>";
    text += "deep";
    YSTML document;
    document.Parse(YString::FromBytes(text.c_str()));
    // Rows beyond the limit are not stacked, and the parse ends without an exception.
    EXPECT_EQ(document.GetOpenRowCount(), YSTML::kMaxRowNesting);
}

TEST(YSTMLParse, CopyClonesItemsAndSharesSlots)
{
    YSTML document;
    document.SetSingleLine(true);
    document.Parse("<tr><td>a</td></tr><img number=3>");
    // The 29 is an icon index carried in the pointer argument, not the address of an object.
    document.InsertImage(3, YSTMLImageSlots::kStdIcon, reinterpret_cast<YObject*>(intptr_t(29)));
    YSTML copy(document);
    EXPECT_EQ(STMLDumpDocument(copy), STMLDumpDocument(document));
    // Equal dumps could also come from shared items; different addresses show that the children
    // were cloned.
    EXPECT_NE(copy.children[0], document.children[0]);
    EXPECT_TRUE(copy.IsSingleLine());
    EXPECT_EQ(copy.GetImages().Find(3), document.GetImages().Find(3));

    std::unique_ptr<YSTMLItem> clone = document.Clone();
    // Clone yields a plain container, dumped as C, with the same children but without the document
    // around them.
    EXPECT_EQ(dynamic_cast<YSTML*>(clone.get()), nullptr);
    EXPECT_EQ(STMLDump(*clone), "C(" + STMLDumpDocument(document) + ")");
}

} // namespace
