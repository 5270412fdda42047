// The rich-text reading of YMLParser against the plain one on the same inputs.
#include "core/YException.h"
#include "io/xml/YMLParser.h"
#include "io/xml/YTokenizer.h"
#include "tests/io/YXMLTestTree.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Writes every notification as "<name a=v ...>", "</name ...>" or "[text]".
class RecordingParser : public YMLParser<YAttribute, YList<YAttribute, 2>> {
public:
    explicit RecordingParser(bool richText) { SetRichTextMode(richText); }

    bool OnElement(const YString& name, YList<YAttribute, 2>& attributes, bool closing) override
    {
        log += closing ? "</" : "<";
        log += Utf8(name);
        for (const YAttribute* a : attributes)
            log += " " + Utf8(a->name) + "=" + Utf8(a->value);
        log += ">";
        return false;
    }
    bool OnText(const YString& text) override
    {
        log += "[" + Utf8(text) + "]";
        return false;
    }

    std::string log;
};

std::string Read(const char* markup, bool richText)
{
    RecordingParser parser(richText);
    YTokenizer tokenizer{YString(markup)};
    try {
        parser.Parse(tokenizer);
    } catch (const YException& e) {
        return parser.log + "!" + Utf8(e.message);
    }
    return parser.log;
}

TEST(YMLParserRichText, DiffersFromPlainMarkupOnlyWhereItSays)
{
    struct Case {
        const char* markup;
        const char* plain;
        const char* richText;
    };
    const Case cases[] = {
        // Any character ends an entity name; an unknown name stays; one level only.
        {"a&ampxb", "[a&ampxb]", "[a&b]"},
        {"&amp;lt;&foo;&#10.", "[&lt;&foo;&#10.]", "[&lt;&foo;\n]"},
        {"x&amp", "[x&amp]", "[x&amp]"},
        // Attributes in the order written, repeated names kept.
        {"<t z=1 a=&lt. z=2>", "<t a=&lt. z=1 z=2>", "<t z=1 a=< z=2>"},
        // A declaration ends at its first '>', quotes and brackets or not.
        {"<!x '>'>y", "[y]", "['>y]"},
        {"<!x [>y", "!Invalid file contents. No ending delimiter found.", "[y]"},
        // Everything else reads alike.
        {"  a  <b>c</b>  ", "[ a ]<b>[c]</b>", "[ a ]<b>[c]</b>"},
        {"<i/><?x a=1?><!--c-->", "<i></i>", "<i></i>"},
        {"<![CDATA[ p  &amp; ]]>", "[p &amp;]", "[p &amp;]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.markup, false), c.plain) << c.markup;
        EXPECT_EQ(Read(c.markup, true), c.richText) << c.markup;
    }
}

} // namespace
