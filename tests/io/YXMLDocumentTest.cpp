/*
 * Checks that a tree of items is written as an XML document and read back, from memory, from
 * files, through zlib and as hexadecimal text inside an item. The round-trip tests build a tree in
 * code, turn it into bytes with Written, load those bytes into a new item and compare the two as
 * one line of text made by Describe. Loaded does the reading half for bytes given by hand and
 * turns a failure into text as well, so tables can list good and bad input side by side. A memory
 * stream has one position for reading and writing and is set back before a load.
 */
#include "core/YException.h"
#include "core/YSystemText.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YXMLItem.h"
#include "io/streams/YZLibStream.h"
#include "tests/io/YXMLTestTree.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Writing leaves the position at the end, so without the Seek a load would find no data. The
// caller owns the stream and keeps it alive while loading.
std::unique_ptr<YMemoryStream> Memory(const std::string& bytes)
{
    auto stream = std::make_unique<YMemoryStream>();
    stream->Write(bytes.data(), int(bytes.size()));
    stream->Seek(0, Y_SEEK_BEGIN);
    return stream;
}

std::string WrittenBytes(YMemoryStream& stream)
{
    YSharedByteBuffer block = stream.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(stream.GetSize()));
}

std::string Written(YXMLItem& item, bool compact, const char* encoding = "utf-8")
{
    YMemoryStream stream;
    item.WriteDocument(stream, compact, encoding);
    return WrittenBytes(stream);
}

// The tree loaded from bytes, or "!" with the failure's message and code.
std::string Loaded(const std::string& bytes)
{
    YXMLItem item;
    try {
        auto stream = Memory(bytes);
        bool result = item.Load(*stream);
        // Describe gives name{attributes}'text'(children) and leaves out empty parts. The mark
        // "false:" keeps a load that found nothing apart from one that gave a tree.
        return (result ? "" : "false:") + Describe(item);
    } catch (const YException& e) {
        return "!" + Utf8(e.message) + "/" + std::to_string(e.code);
    }
}

// root(a(g) b)
std::unique_ptr<YXMLItem> SmallTree()
{
    auto root = std::make_unique<YXMLItem>();
    root->name = "root";
    root->AddSubItem("a")->AddSubItem("g");
    root->AddSubItem("b");
    return root;
}

// A folder for one test, named by process and test so that runs side by side do not meet. It can
// be made only inside a running test, where current_test_info() is not null, and its destructor
// removes it with its contents, also when an ASSERT leaves the test early.
class TempFolder {
public:
    TempFolder()
        : m_path(fs::path(testing::TempDir()) /
                 ("yxml-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    fs::path Path(const char* name) const { return m_path / name; }
    YString File(const char* name) const { return YString::FromBytes(Path(name).c_str()); }

private:
    fs::path m_path;
};

} // namespace

// ---------------------------------------------------------------- writer

TEST(YXMLWriter, CompactAndIndentedFormsByteForByte)
{
    // id was set last but is written first: attributes come out by name, not in the order of the
    // calls.
    YXMLItem install;
    install.name = "install";
    install.SetAttribute("name", "Demo");
    install.SetAttribute("id", "7");
    EXPECT_EQ(Written(install, true), kDeclaration + "<install id=\"7\" name=\"Demo\"/>\n");

    // In the compact form a line feed follows the root and its direct children, but not g one
    // level deeper. The indented form starts each element on a line of its own, one tab per level.
    auto root = SmallTree();
    EXPECT_EQ(Written(*root, true), kDeclaration + "<root><a><g/></a>\n<b/>\n</root>\n");
    EXPECT_EQ(Written(*root, false),
              kDeclaration + "<root>\n\t<a>\n\t\t<g/>\n\t</a>\n\t<b/>\n</root>\n");

    // An item keeps one text without its place among the children, so it is written ahead of them
    // although it was set later.
    root->text = "after a child";
    root->GetChild(0)->text = "x<y";
    EXPECT_EQ(Written(*root, true),
              kDeclaration + "<root>after a child<a>x&lt;y<g/></a>\n<b/>\n</root>\n");
    EXPECT_EQ(Written(*root, false), kDeclaration +
                                         "<root>\n\tafter a child\n\t<a>\n\t\tx&lt;y\n\t\t<g/>\n"
                                         "\t</a>\n\t<b/>\n</root>\n");
}

TEST(YXMLWriter, IndentedTextWrapsAtTheFirstSpaceFromColumn60)
{
    // The first line breaks at 70, since 50 is below column 60. The rest starts at 71, which puts
    // the space at 130 in column 59, one short of the limit, so no second break follows. The line
    // end takes the place of the space, and a text without spaces, as below, stays whole.
    std::string text(150, 'x');
    for (int at : {50, 70, 130})
        text[size_t(at)] = ' ';
    YXMLItem item;
    item.name = "t";
    item.text = YString::FromBytes(text.c_str());
    EXPECT_EQ(Written(item, false), kDeclaration + "<t>\n\t" + text.substr(0, 70) + "\n\t" +
                                        text.substr(71) + "\n</t>\n");

    item.text = YString::FromBytes(std::string(500, 'y').c_str());
    EXPECT_EQ(Written(item, false), kDeclaration + "<t>\n\t" + std::string(500, 'y') + "\n</t>\n");

    YXMLItem deep;
    deep.name = "d";
    // The deepest n lies 40 levels below d; its tag stays at 32 tabs and its text gets one more.
    Chain(deep, 40)->text = "leaf";
    std::string out = Written(deep, false);
    EXPECT_NE(out.find("\n" + std::string(32, '\t') + "<n>\n" + std::string(33, '\t') + "leaf\n"),
              std::string::npos)
        << "indentation stops at 32 tabs";
}

// In an attribute value a carriage return and a tab are written as references, as a line feed
// is: a reader keeps what a reference gives, where it drops or folds the characters themselves.
TEST(YXMLWriter, EscapedValuesReadBackUnchanged)
{
    YXMLItem item;
    item.name = "a";
    item.SetAttribute("v", YString(u"q\"&\n\t<>'\u00E9\r."));
    // A bare line feed in a text would read back as a space, so it too is written as a reference.
    item.text = YString(u"line\none & <two>");
    std::string out = Written(item, true);
    EXPECT_EQ(out, kDeclaration +
                       "<a v=\"q&quot;&amp;&#10;&#9;&lt;&gt;&apos;\xC3\xA9&#13;.\">"
                       "line&#10;one &amp; &lt;two&gt;</a>\n");
    YXMLItem back;
    auto stream = Memory(out);
    ASSERT_TRUE(back.Load(*stream));
    EXPECT_EQ(U16(back.GetAttribute("v", "")), u"q\"&\n\t<>'\u00E9\r.");
    EXPECT_EQ(U16(back.text), u"line\none & <two>");
    // As they stand, the reader drops a carriage return and keeps a tab (where XML folds it).
    EXPECT_EQ(Loaded("<a v=\"1\r2\t3\"/>"), "a{v=12\t3}");
}

TEST(YXMLWriter, FailuresNameTheCause)
{
    auto root = SmallTree();
    root->GetChild(1)->name = "";
    YMemoryStream stream;
    EXPECT_YEXCEPTION(root->WriteDocument(stream, true, "utf-8"),
                      "XML entity cannot have empty name.", 0);
    EXPECT_EQ(WrittenBytes(stream), kDeclaration + "<root><a><g/></a>\n")
        << "what came before stays in the stream";

    // The codec is looked up before the first byte goes out, while an empty name is noticed only
    // when the writer reaches it. That is why this stream stays empty and the one above does not.
    YMemoryStream untouched;
    EXPECT_YEXCEPTION(SmallTree()->WriteDocument(untouched, false, "bogus"),
                      "No codec found for encoding bogus.", 0);
    EXPECT_EQ(untouched.GetSize(), 0);
}

TEST(YXMLWriter, OtherEncodings)
{
    YXMLItem item;
    item.name = "a";
    item.text = YString(u"\u00E9\u20AC");
    EXPECT_EQ(Written(item, true, "windows-1252"),
              "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\xE9\x80</a>\n");
    // Little-endian text after the mark FF FE. The expected strings are given a length because
    // they hold zero bytes, at which a plain literal would end.
    std::string utf16 = Written(item, true, "utf-16");
    EXPECT_EQ(utf16.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    EXPECT_EQ(utf16.substr(utf16.size() - 4), std::string(">\0\n\0", 4));
}

// A code page that cannot hold a character of a text or a value gets a numeric reference for it,
// which reads back; a name it cannot hold fails the document before any byte is written.
TEST(YXMLWriter, CodePagesWriteReferencesForWhatTheyCannotHold)
{
    // This code page has the euro sign, as byte 80, but neither of the other two characters beyond
    // ASCII. The surrogate pair becomes one reference, 128512, rather than two, and the & of a
    // reference is not escaped again.
    YXMLItem item;
    item.name = "a";
    item.SetAttribute("v", YString(u"\u0175\u20AC\U0001F600&"));
    item.text = YString(u"t \u0175 \U0001F600 \u00E1");
    EXPECT_EQ(Written(item, true, "windows-1250"),
              "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
              "<a v=\"&#373;\x80&#128512;&amp;\">t &#373; &#128512; \xE1</a>\n");

    YXMLItem tree;
    tree.name = "root";
    tree.SetAttribute("t", YString(u"\u00E9\u0175\u4E00 \U0001F600 \u0151"));
    YXMLItem* child = tree.AddSubItem("child");
    child->text = YString(u"x y \u0175\u0176 long enough to be wrapped by the indented form, \u4E00");
    child->SetAttribute("lone", YString(u"\xD800."));
    for (const char* encoding : {"windows-1250", "windows-1252", "iso-8859-2", "utf-8", "utf-16"}) {
        for (bool compact : {true, false}) {
            YXMLItem back;
            auto stream = Memory(Written(tree, compact, encoding));
            ASSERT_TRUE(back.Load(*stream)) << encoding;
            EXPECT_EQ(Describe(back), Describe(tree)) << encoding << (compact ? " compact" : "");
        }
    }

    // Names: the element's, a child's, an attribute's.
    struct Case {
        const char16_t* element;
        const char16_t* child;
        const char16_t* attribute;
        const char* failing;
    } cases[] = {
        {u"\u00CC", u"b", u"a", "\xC3\x8C"},
        {u"r", u"\u0175", u"a", "\xC5\xB5"},
        {u"r", u"b", u"\u4E00", "\xE4\xB8\x80"},
    };
    // XML allows no references in names, so a name has to fit the encoding itself. The check runs
    // ahead of the writing, so even a bad name on a child's attribute leaves the stream empty. The
    // same tree can be written in UTF-8.
    for (const Case& c : cases) {
        YXMLItem named;
        named.name = YString(c.element);
        named.AddSubItem(YString(c.child))->SetAttribute(YString(c.attribute), "1");
        YMemoryStream stream;
        EXPECT_YEXCEPTION(named.WriteDocument(stream, true, "windows-1250"),
                          std::string("XML name ") + c.failing +
                              " cannot be written in encoding windows-1250.",
                          0);
        EXPECT_EQ(stream.GetSize(), 0) << "nothing is written";
        YMemoryStream utf8;
        named.WriteDocument(utf8, true, "utf-8");
        EXPECT_GT(utf8.GetSize(), 0);
    }
}

TEST(YXMLWriter, BothFormsReadBackToAnEqualTree)
{
    YXMLItem root;
    root.name = "setup";
    root.SetAttribute("name", YString(u"Demo \"Pro\" & Co \u4E00"));
    root.SetAttribute("empty", "");
    root.SetIntAttribute("count", -3);
    YXMLItem* dir = root.AddSubItem("dir");
    dir->SetAttribute("path", "{programfiles}/Demo");
    // The indented form breaks this text at the space at 65, after "form,", because the space
    // before it stands at 59. The reader turns the line end and the tabs back into one space,
    // while the real line feed survives as a reference.
    dir->text = YString(u"Some text that is long enough to be wrapped by the indented form, "
                        u"with <markup> & entities and a line\nfeed \U0001F600 in it.");
    dir->AddSubItem("file")->SetAttribute("lines", "one\ntwo\tthree");
    dir->AddSubItem("file")->text = "second";
    root.AddSubItem("empty");
    const std::string expected = Describe(root);
    for (bool compact : {true, false}) {
        EXPECT_EQ(Loaded(Written(root, compact)), expected) << (compact ? "compact" : "indented");
        EXPECT_EQ(Loaded(Written(root, compact, "windows-1252")), expected)
            << "characters a code page lacks are written as references";
    }
}

// A lone surrogate (a file name's byte that is no UTF-8) is written as a reference, which no
// encoding lacks, and loads again as itself, from memory and from a file; a pair stays one
// character. A surrogate written as UTF-8 bytes reads as U+FFFD.
TEST(YXMLWriter, LoneSurrogatesRoundTrip)
{
    EXPECT_EQ(Loaded("<a><b x=\"\xED\xA0\x80\"/></a>"), "a(b{x=\xEF\xBF\xBD})");
    // Among these are a lone half just before a quote and one just before a true pair, where
    // taking the wrong two units together would change the text.
    const std::u16string values[] = {u"\xD800", u"\xDC00", u"x\xD800\"", u"\xD800\xD800\xDC00",
                                     u"caf\xDCE9", u"\xDCC3\xDCA9 \U0001F600"};
    for (const std::u16string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        const YString text = YString::FromUnits(value.data(), int(value.size()));
        YXMLItem root;
        root.name = "a";
        root.AddSubItem("b")->SetAttribute("x", text);
        root.AddSubItem("c")->text = text;
        for (bool compact : {true, false}) {
            const std::string first = Written(root, compact);
            EXPECT_EQ(first.find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD in its place";
            YXMLItem loaded;
            auto stream = Memory(first);
            ASSERT_TRUE(loaded.Load(*stream)) << first;
            EXPECT_EQ(U16(loaded.FindSubItem("b")->GetAttribute("x", "")), value);
            EXPECT_EQ(U16(loaded.FindSubItem("c")->text), value);
            EXPECT_EQ(Written(loaded, compact), first) << "stable from the first write on";
        }
        const std::string path = (fs::temp_directory_path() / ("ysurrogate-" + std::to_string(getpid()))).string();
        root.SaveToFile(YString(path.c_str()), true, "utf-8");
        YXMLItem state;
        state.LoadFromFile(YString(path.c_str()));
        fs::remove(path);
        ASSERT_NE(state.FindSubItem("b"), nullptr);
        EXPECT_EQ(U16(state.FindSubItem("b")->GetAttribute("x", "")), value);
    }
    YXMLItem item;
    item.name = "a";
    const std::u16string pair = u"\U0001F600";
    item.SetAttribute("x", YString::FromUnits(pair.data(), int(pair.size())));
    EXPECT_EQ(Written(item, true), kDeclaration + "<a x=\"\xF0\x9F\x98\x80\"/>\n");
    item.SetAttribute("x", YString(u"caf\xDCE9"));
    EXPECT_EQ(Written(item, true), kDeclaration + "<a x=\"caf&#56553;\"/>\n");
}

// Equal names both stay; the first answers, and keeps answering over saves, loads and copies.
TEST(YXMLWriter, DuplicateAttributesAnswerTheSameOverCycles)
{
    YXMLItem item;
    // Names match without regard to case, so this element has three attributes called k, and 1
    // comes first. Ordering by name must keep equal ones in their sequence, or 2 or 3 would answer
    // after a cycle.
    auto stream = Memory(R"(<a k="1" b="0" K="2" k="3"/>)");
    ASSERT_TRUE(item.Load(*stream));
    const std::string written = Written(item, true);
    // Cycles 0 and 2 write the compact form and cycle 1 the indented one. Each hands its loaded
    // tree to the next, so a small change would carry on.
    for (int cycle = 0; cycle < 3; ++cycle) {
        EXPECT_EQ(Utf8(item.GetAttribute("k", "")), "1") << cycle;
        YXMLItem copy;
        copy.Assign(item);
        EXPECT_EQ(Utf8(copy.GetAttribute("K", "")), "1") << cycle;
        YXMLItem loaded;
        auto again = Memory(Written(copy, cycle % 2 == 0));
        ASSERT_TRUE(loaded.Load(*again));
        EXPECT_EQ(Written(loaded, true), written) << cycle;
        item.Assign(loaded);
    }
    item.SetAttribute("k", "9");
    EXPECT_EQ(Utf8(item.GetAttribute("k", "")), "9") << "setting changes the one that answers";
}

TEST(YXMLWriter, NestingIsBoundedAtTheLimit)
{
    YXMLItem fits;
    fits.name = "n";
    // The root counts as a level, so the chain below it is one shorter than the limit.
    Chain(fits, kYXMLMaxDepth - 1);
    for (bool compact : {true, false}) {
        std::string out = Written(fits, compact);
        YXMLItem back;
        auto stream = Memory(out);
        ASSERT_TRUE(back.Load(*stream));
        const YXMLItem* item = &back;
        int levels = 1;
        while (item->GetChildCount() == 1) {
            item = item->GetChild(0);
            ++levels;
        }
        EXPECT_EQ(levels, kYXMLMaxDepth);
    }
    // One level over the limit, which the writer refuses in both forms with the code 256 that the
    // reader also gives for invalid contents.
    YXMLItem tooDeep;
    tooDeep.name = "n";
    Chain(tooDeep, kYXMLMaxDepth);
    for (bool compact : {true, false}) {
        YMemoryStream stream;
        EXPECT_YEXCEPTION(tooDeep.WriteDocument(stream, compact, "utf-8"), "Invalid file contents.",
                          256);
    }
}

// ---------------------------------------------------------------- reading lines

TEST(YXMLDocument, LinesJoinAsTheDialectSays)
{
    struct Case { std::string bytes; std::string tree; };
    // Inside an attribute value a line end vanishes without a trace, so one and two join to
    // onetwo; in a text it counts as a blank, and a run of blanks becomes one space. Reading stops
    // at the end of the first root element, so a second one is ignored.
    const Case cases[] = {
        {"<a x=\"one\ntwo\" y=\"three\r\nfour\"/>", "a{x=onetwo,y=threefour}"},
        {"<a>  one\n   two  \n\n three</a>", "a'one two three'"},
        {"<a>one\r\ntwo</a>", "a'one two'"},
        {"<a\n\tx\n=\n\"1\"\n/\n>", "a{x=1}"},
        {"<a><!-- one\n two --><![CDATA[\n x\n y \n]]></a>", "a'x y'"},
        {"<a>x</\na\n>", "a'x'"},
        {"\xEF\xBB\xBF<a>bom</a>", "a'bom'"},
        {"<a>x\xC3\xA9\xE4\xB8\x80</a>", "a'x\xC3\xA9\xE4\xB8\x80'"},
        {"<a/>\n<b/>", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(c.bytes), c.tree) << testing::PrintToString(c.bytes);
}

TEST(YXMLDocument, DeclarationSwitchesTheCodecForTheLinesAfterIt)
{
    // The declaration is plain ASCII, so it can be read before its encoding applies. On the next
    // line, byte E9 is an e with an acute accent and 80 the euro sign in windows-1252; as UTF-8
    // they would be invalid.
    EXPECT_EQ(Loaded("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                     "<a t=\"\xE9\x80\">\x93q\x94 \xFC</a>"),
              "a{t=\xC3\xA9\xE2\x82\xAC}'\xE2\x80\x9Cq\xE2\x80\x9D \xC3\xBC'");
    EXPECT_EQ(Loaded("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<a>\xB1</a>"),
              "a'\xC4\x85'");
    EXPECT_EQ(Loaded("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\xC3\xA9</a>"),
              "a'\xC3\xA9'");
    // Single quotes are not taken off the value: they stay part of the name, and no codec is
    // called that.
    EXPECT_EQ(Loaded("<?xml version=\"1.0\" encoding='utf-8' ?><a/>"),
              "!No codec found for encoding 'utf-8'./0");
}

namespace {

// UTF-16 bytes of UTF-8 text, little- or big-endian, after the matching mark.
std::string Utf16Bytes(const std::string& utf8, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each unit goes out as two bytes, so a surrogate pair needs no special case. The strings are
    // built from lists of characters, which keeps the zero bytes of ASCII letters.
    for (char16_t unit : U16(YFromSystemText(utf8))) {
        char low = char(unit & 0xFF), high = char(unit >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

} // namespace

// A byte-order mark names the encoding: a document saved in UTF-16 loads back, and so do
// documents from elsewhere in either byte order, with or without a declaration.
TEST(YXMLDocument, ByteOrderMarksNameTheEncoding)
{
    YXMLItem item;
    item.name = "root";
    item.SetAttribute("t", YString(u"\u00E9\u4E00 \U0001F600"));
    item.AddSubItem("child")->text = YString(u"line\none");
    for (bool compact : {true, false}) {
        YXMLItem back;
        auto stream = Memory(Written(item, compact, "utf-16"));
        ASSERT_TRUE(back.Load(*stream)) << compact;
        EXPECT_EQ(Describe(back), Describe(item)) << compact;
    }
    const std::string text = "<a t=\"\xC3\xA9\">x\xE4\xB8\x80\xF0\x9F\x98\x80\n<b/></a>";
    const std::string tree = "a{t=\xC3\xA9}'x\xE4\xB8\x80\xF0\x9F\x98\x80'(b)";
    for (bool bigEndian : {false, true}) {
        EXPECT_EQ(Loaded(Utf16Bytes(text, bigEndian)), tree) << bigEndian;
        // The name UTF-16 does not tell the byte order, so the declaration must not undo what the
        // mark has settled.
        EXPECT_EQ(Loaded(Utf16Bytes("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + text,
                                    bigEndian)),
                  tree)
            << bigEndian;
    }
    EXPECT_EQ(Loaded("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + text), tree);
    // Too short for a mark: read as UTF-8, as before.
    EXPECT_EQ(Loaded("\xFF"), "false:");
}

TEST(YXMLDocument, LoadOfEmptyOrElementlessData)
{
    YXMLItem item;
    item.name = "kept";
    item.SetAttribute("old", "1");
    item.AddSubItem("old");
    item.text = "old";
    auto empty = Memory("");
    EXPECT_FALSE(item.Load(*empty));
    EXPECT_EQ(Describe(item), "kept") << "contents go, the name stays";
    auto blanks = Memory(" \n\t\n");
    EXPECT_FALSE(item.Load(*blanks));

    // Data that is there but holds no element is an error and throws, unlike empty or blank data,
    // which gives false.
    for (const char* bytes : {"<?xml version=\"1.0\"?>\n", "<!-- only -->", "<>"}) {
        auto stream = Memory(bytes);
        EXPECT_YEXCEPTION(item.Load(*stream), "The XML does not contain any elements.", 0);
    }
    EXPECT_EQ(Loaded("text only"), "!Text outside of any element./0");
    EXPECT_EQ(Loaded("<a></b>"), "!Invalid file contents. Invalid closing element name./256");
}

TEST(YXMLDocument, ADocumentCutBeforeItsRootEndsFails)
{
    const std::string unclosed =
        "!Invalid file contents. Unexpected end of data: an element is not closed./256";
    struct Case { std::string bytes; std::string outcome; };
    // The message depends on the place of the cut: inside the root's end tag the syntax is blamed,
    // in the five cases before it the open element. The line feed after the root is not needed.
    const Case cases[] = {
        {"<a><b>", unclosed},
        {"<a><b></b>", unclosed},
        {"<a><b/><c>text</c>", unclosed},
        {"<a>text", unclosed},
        {kDeclaration + "<root x=\"1\">\n\t<a/>\n", unclosed},
        {"<a><b/></a", "!Invalid file contents. Invalid closing element syntax./256"},
        {"<a><b/></a>", "a(b)"},
        {"<a><b/></a>\n", "a(b)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(c.bytes), c.outcome) << testing::PrintToString(c.bytes);

    // A saved document cut anywhere before the '>' of its root's end tag does not load, plainly,
    // compressed or from a file.
    auto root = SmallTree();
    root->SetAttribute("k", "v");
    root->AddSubItem("c")->text = "some text";
    TempFolder folder;
    for (bool compact : {true, false}) {
        const std::string whole = Written(*root, compact);
        // The line feed after the last > is left out, because a document cut there is complete.
        const size_t end = whole.rfind('>') + 1;
        EXPECT_EQ(Loaded(whole.substr(0, end)), "root{k=v}(a(g) b c'some text')");
        // Starts at 1, since a cut at 0 leaves no data, and that loads as false instead of
        // failing.
        for (size_t cut = 1; cut < end; ++cut) {
            const std::string part = whole.substr(0, cut);
            EXPECT_EQ(Loaded(part).substr(0, 1), "!") << compact << " cut at " << cut;
            std::ofstream(folder.Path("cut.xml"), std::ios::binary) << part;
            YXMLItem item;
            EXPECT_THROW(item.LoadFromFile(folder.File("cut.xml")), YException);
            YMemoryStream packed;
            {
                // The inner block makes sure that the zlib stream is finished and gone before
                // packed is read, and while the stream it points to still lives.
                YZLibStream zlib(&packed, 1, 100);
                zlib.Write(part.data(), int(part.size()));
                zlib.Terminate();
                zlib.Close();
            }
            packed.Seek(0, Y_SEEK_BEGIN);
            // A failed compressed load tries the bytes as plain XML, so both readings have to fail
            // here.
            EXPECT_THROW(item.LoadCompressed(packed), YException);
        }
    }
}

TEST(YXMLDocument, FilesPlainAndCompressed)
{
    TempFolder folder;
    auto root = SmallTree();
    root->SetAttribute("k", "v");
    root->SaveToFile(folder.File("plain.xml"), false, "utf-8");
    root->SaveCompressedFile(folder.File("packed.xml"), "utf-8");

    YXMLItem plain, packed, packedAsPlain;
    plain.LoadFromFile(folder.File("plain.xml"));
    packed.LoadCompressedFile(folder.File("packed.xml"));
    packedAsPlain.LoadCompressedFile(folder.File("plain.xml"));
    for (YXMLItem* item : {&plain, &packed, &packedAsPlain})
        EXPECT_EQ(Describe(*item), "root{k=v}(a(g) b)");

    // An empty file is no error for LoadFromFile and leaves the item without a name; a missing one
    // throws.
    std::ofstream(folder.Path("empty.xml")).close();
    YXMLItem empty;
    empty.LoadFromFile(folder.File("empty.xml"));
    EXPECT_EQ(Describe(empty), "");

    YXMLItem missing;
    EXPECT_THROW(missing.LoadFromFile(folder.File("missing.xml")), YException);
}

TEST(YXMLDocument, CompressedLoadFallsBackToPlainFromWhereTheStreamStood)
{
    auto stream = Memory("0123456789<a x=\"1\"/>");
    // The try at zlib uses up bytes, so the fallback has to go back to position 10. From 0 it
    // would meet the digits and fail with text outside of any element.
    stream->Seek(10, Y_SEEK_BEGIN);
    YXMLItem item;
    item.LoadCompressed(*stream);
    EXPECT_EQ(Describe(item), "a{x=1}");

    // zlib data whose XML fails: the failure reported is the plain reading's of the zlib bytes.
    YMemoryStream packed;
    {
        YZLibStream zlib(&packed, 1, 100);
        const std::string xml = "<a></b>";
        zlib.Write(xml.data(), int(xml.size()));
        zlib.Terminate();
        zlib.Close();
    }
    packed.Seek(0, Y_SEEK_BEGIN);
    // The zlib header byte 78 is the letter x, so the plain reading sees text before any element,
    // and the wrong closing tag is never mentioned.
    EXPECT_YEXCEPTION(item.LoadCompressed(packed), "Text outside of any element.", 0);

    YMemoryStream saved;
    auto root = SmallTree();
    root->text = "text";
    root->SaveCompressed(saved, "utf-8");
    saved.Seek(0, Y_SEEK_BEGIN);
    YXMLItem back;
    back.LoadCompressed(saved);
    EXPECT_EQ(Describe(back), "root'text'(a(g) b)");
}

// ---------------------------------------------------------------- binary values

TEST(YXMLBinary, PlainHexadecimalText)
{
    // The length 3 is needed because the first byte is zero. Each byte becomes two upper-case
    // digits, the high half first.
    const std::string bytes("\x00\xAB\x10", 3);
    auto source = Memory(bytes);
    YXMLItem item;
    item.WriteBinary(*source, false);
    EXPECT_EQ(U16(item.text), u"00AB10");

    YMemoryStream target;
    item.ReadBinary(target, false);
    EXPECT_EQ(target.GetPosition(), 0);
    EXPECT_EQ(WrittenBytes(target), bytes);

    item.SetBinaryData("\x01\xFE", 2, false);
    EXPECT_EQ(U16(item.text), u"01FE");

    // 41 is one byte and the single a after it is dropped; a character that is no hexadecimal
    // digit throws instead.
    item.text = "41a";
    YMemoryStream odd;
    item.ReadBinary(odd, false);
    EXPECT_EQ(WrittenBytes(odd), "\x41") << "a last unpaired digit is ignored";
    item.text = "41G0";
    YMemoryStream bad;
    EXPECT_YEXCEPTION(item.ReadBinary(bad, false), "Invalid character to be converted to a number.",
                      0);

    // The 9s show which bytes are written. A text shorter than the buffer leaves the rest as it
    // was, and a longer one stops at the size given, here 2 of 6 bytes.
    unsigned char buffer[4] = {9, 9, 9, 9};
    item.text = "0102";
    item.GetBinaryData(buffer, 4, false);
    EXPECT_EQ(std::vector<int>(buffer, buffer + 4), (std::vector<int>{1, 2, 9, 9}));
    item.text = "AABBCCDDEEFF";
    item.GetBinaryData(buffer, 2, false);
    EXPECT_EQ(std::vector<int>(buffer, buffer + 4), (std::vector<int>{0xAA, 0xBB, 9, 9}))
        << "never past the buffer";
}

TEST(YXMLBinary, CompressedHexadecimalText)
{
    std::string bytes;
    for (int i = 0; i < 32; ++i)
        bytes += char(i * 7);
    YXMLItem item;
    item.SetBinaryData(bytes.data(), int(bytes.size()), true);
    EXPECT_EQ(U16(item.text).substr(0, 2), u"78") << "a zlib header, in upper-case digits";
    for (YChar c : U16(item.text))
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));

    char buffer[16];
    item.GetBinaryData(buffer, 16, true);
    EXPECT_EQ(std::string(buffer, 16), bytes.substr(0, 16));

    YMemoryStream target;
    // Data goes in from the target's position on, and the position returns there afterwards: to 2
    // and not 0, so that the caller reads the new bytes first.
    target.Write("xy", 2);
    item.ReadBinary(target, true);
    EXPECT_EQ(target.GetPosition(), 2);
    EXPECT_EQ(WrittenBytes(target), "xy" + bytes);

    auto source = Memory(bytes.substr(0, 8));
    source->Seek(5, Y_SEEK_BEGIN);
    item.WriteBinary(*source, true);
    // Compressed data with fewer bytes than asked for throws, here 8 for 16, where the plain form
    // above leaves the rest of the buffer alone.
    EXPECT_YEXCEPTION(item.GetBinaryData(buffer, 16, true), "Value doesn't have correct format.",
                      0);
    item.GetBinaryData(buffer, 8, true);
    EXPECT_EQ(std::string(buffer, 8), bytes.substr(0, 8)) << "the source is read from its start";
}
