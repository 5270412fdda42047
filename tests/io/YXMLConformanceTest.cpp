// Documents written by xmllint (an XML producer no one here wrote) load into the same tree as the
// one libxml2 itself reads from them. libxml2's reading is taken from xmllint's canonical form of
// the same bytes, turned into a tree by a small strict reader below; texts are compared after the
// collapsing of blanks that this dialect applies.
#include "core/YException.h"
#include "core/YUTF8.h"
#include "io/xml/YXMLItem.h"
#include "tests/io/YXMLTestTree.h"
#include "tests/support/YReadFile.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a command and returns what it printed; a failed command fails the test.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run: " << command;
        return output;
    }
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << " (is libxml2-utils installed?)";
    return output;
}

void WriteSourceFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

YString FromUTF8(const std::string& bytes)
{
    return YDecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
}

// Reads canonical XML (UTF-8, double-quoted attributes, no declaration, document type or CDATA,
// only the references c14n writes) into a tree, joining each element's text pieces the way this
// dialect does: blank runs become one space, each piece is trimmed, pieces join with a space.
class CanonicalReader {
public:
    explicit CanonicalReader(std::string text) : m_text(std::move(text)) {}

    void Read(YXMLItem& root)
    {
        while (m_at < m_text.size()) {
            if (Skip("<?", "?>") || Skip("<!--", "-->"))
                continue;
            if (m_text[m_at] == '<') {
                Element(root);
                return;
            }
            ++m_at;
        }
        ADD_FAILURE() << "no element";
    }

private:
    bool Skip(const char* open, const char* close)
    {
        if (m_text.compare(m_at, strlen(open), open) != 0)
            return false;
        m_at = m_text.find(close, m_at);
        m_at = m_at == std::string::npos ? m_text.size() : m_at + strlen(close);
        return true;
    }

    std::string Until(const char* stops)
    {
        size_t end = m_text.find_first_of(stops, m_at);
        if (end == std::string::npos)
            end = m_text.size();
        std::string piece = m_text.substr(m_at, end - m_at);
        m_at = end;
        return piece;
    }

    static std::string Decode(const std::string& text)
    {
        static const std::pair<const char*, const char*> kReferences[] = {
            {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
            {"&#x9;", "\t"}, {"&#xA;", "\n"}, {"&#xD;", "\r"}};
        std::string out;
        for (size_t i = 0; i < text.size();) {
            bool replaced = false;
            for (auto [reference, character] : kReferences) {
                if (text.compare(i, strlen(reference), reference) == 0) {
                    out += character;
                    i += strlen(reference);
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += text[i++];
        }
        return out;
    }

    static std::string Collapse(const std::string& text)
    {
        std::string out;
        bool blank = false;
        for (unsigned char c : text) {
            if (c <= 32) {
                blank = true;
                continue;
            }
            if (blank && !out.empty())
                out += ' ';
            blank = false;
            out += char(c);
        }
        return out;
    }

    void Element(YXMLItem& item)
    {
        ++m_at;  // '<'
        item.name = FromUTF8(Until(" />"));
        while (m_text[m_at] == ' ') {
            ++m_at;
            std::string name = Until("=");
            m_at += 2;  // '="'
            item.SetAttribute(FromUTF8(name), FromUTF8(Decode(Until("\""))));
            ++m_at;
        }
        ++m_at;  // '>'
        std::string text;
        auto addPiece = [&](const std::string& piece) {
            std::string collapsed = Collapse(Decode(piece));
            if (!collapsed.empty())
                text += (text.empty() ? "" : " ") + collapsed;
        };
        for (;;) {
            addPiece(Until("<"));
            if (m_at >= m_text.size())
                break;
            if (Skip("<?", "?>") || Skip("<!--", "-->"))
                continue;
            if (m_text.compare(m_at, 2, "</") == 0) {
                Until(">");
                ++m_at;
                break;
            }
            Element(*item.AddSubItem(""));
        }
        item.text = FromUTF8(text);
    }

    std::string m_text;
    size_t m_at = 0;
};

// Inputs that stay inside the dialect: no tabs or carriage returns in attribute values, no
// references beyond the six, no processing instructions but the declaration and ones shaped like
// attributes, CDATA and comments set off from the text around them by blanks.
const char* const kInputs[] = {
    // a setup definition
    R"(<?xml version="1.0" encoding="utf-8"?>
<setup name="Demo &amp; Co" version="1.2.3" adminrights="0">
  <configuration name="typical" default="1"><component name="main" size="1024"/></configuration>
  <dir name="{programfiles}/Demo"><file name="demo.exe" filestart="0" filesize="12345"/>
  <file name="readme &quot;first&quot;.txt" filestart="12345" filesize="99"/></dir>
  <licence>Terms   of
     use, in several    lines.</licence>
  <shortcut target="{programfiles}/Demo/demo.exe" text="Run &lt;Demo&gt;" args="-a 'x'"/>
</setup>)",
    // mixed content, sections, declarations
    R"(<?xml version="1.0"?>
<?xml-stylesheet href="a.css" type="text/css"?>
<!DOCTYPE doc>
<!-- before the root -->
<doc lf="one&#10;two">
  <p>before <![CDATA[ raw <x> &amp; ]]> after <b>bold</b> tail	tab</p>
  <!-- between -->
  <q>x<e/>y<e/>z</q>
</doc>)",
    // characters beyond ASCII, as references and as they are
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<\xD0\xBA\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBD\xD1\x8C a=\"&#233;&#x4E00;&#x1F600;\">"
    "caf&#233; \xE6\x97\xA5\xE6\x9C\xAC <e t=\"\xC3\xA9\"/> \xF0\x9F\x98\x80 end"
    "</\xD0\xBA\xD0\xBE\xD1\x80\xD0\xB5\xD0\xBD\xD1\x8C>",
    // namespaces and prefixed names
    R"(<r:root xmlns:r="urn:r" xmlns="urn:d"><r:a r:k="v"><b>t</b></r:a><c/></r:root>)",
};

// A document nested deeply with many siblings.
std::string DeepDocument()
{
    std::string xml = "<deep>";
    for (int i = 0; i < 200; ++i)
        xml += "<level n=\"" + std::to_string(i) + "\">text " + std::to_string(i);
    for (int i = 0; i < 200; ++i)
        xml += "<leaf/></level>";
    for (int i = 0; i < 2000; ++i)
        xml += "<sibling i=\"" + std::to_string(i) + "\"/>";
    return xml + "</deep>";
}

class YXMLConformance : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(testing::TempDir()) /
                ("yxml-conformance-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes input through xmllint with the options, then compares our tree of the written
    // document with libxml2's.
    void Compare(const std::string& input, const std::string& options, const std::string& label)
    {
        fs::path source = m_dir / "input.xml", written = m_dir / "written.xml";
        WriteSourceFile(source, input);
        RunCommand("xmllint " + options + " --output '" + written.string() + "' '" + source.string() +
            "'");
        std::string canonical = RunCommand("xmllint --c14n '" + written.string() + "'");

        YXMLItem ours;
        ours.LoadFromFile(YString::FromBytes(written.c_str()));
        YXMLItem theirs;
        CanonicalReader(canonical).Read(theirs);
        EXPECT_EQ(Describe(ours), Describe(theirs)) << label << " " << options << "\n"
                                                    << YReadFile(written);
    }

    fs::path m_dir;
};

} // namespace

TEST_F(YXMLConformance, DocumentsWrittenByXmllintReadAsLibxml2ReadsThem)
{
    int n = 0;
    for (const char* input : kInputs) {
        std::string label = "input " + std::to_string(n++);
        Compare(input, "--encode UTF-8", label);
        Compare(input, "--encode UTF-8 --format", label);
        Compare(input, "--encode UTF-8 --noblanks", label);
    }
    Compare(DeepDocument(), "--encode UTF-8 --format", "deep");
}

TEST_F(YXMLConformance, DeclaredSingleByteEncodingsReadAsLibxml2ReadsThem)
{
    const std::string latin = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<menu t=\"caf&#233; \xC3\xA0 la carte\">\n"
                              "  <item>na&#239;ve \xC3\xBC\xC3\x9F \xC2\xBD</item>\n"
                              "  <item price=\"5 \xC2\xA3\"/>\n</menu>";
    for (const char* encoding : {"ISO-8859-1", "windows-1252"})
        Compare(latin, std::string("--format --encode ") + encoding, encoding);
    Compare("<?xml version=\"1.0\"?><a>\xC5\xBC\xC3\xB3\xC5\x82w \xC4\x85</a>",
            "--encode ISO-8859-2", "ISO-8859-2");
}

// Attribute values this writer puts out, line ends, tabs and the quoted characters included, read
// in libxml2 as they were: an XML reader folds such characters standing in a value into blanks,
// so they must be written as references.
TEST_F(YXMLConformance, AttributeValuesWeWriteReadInLibxml2AsTheyWere)
{
    YXMLItem ours;
    ours.name = "install";
    ours.SetAttribute("mainpath", FromUTF8("/opt/a\rb/c\nd/e\tf/\"q\" & 'a' <x>/caf\xC3\xA9"));
    ours.AddSubItem("files")->SetAttribute("currentpath", FromUTF8("\r\n\t  two  blanks\r"));
    const fs::path written = m_dir / "state.xml";
    ours.SaveToFile(YString::FromBytes(written.c_str()), true, "utf-8");
    YXMLItem theirs;
    CanonicalReader(RunCommand("xmllint --c14n '" + written.string() + "'")).Read(theirs);
    EXPECT_EQ(Describe(theirs), Describe(ours)) << YReadFile(written);
}
