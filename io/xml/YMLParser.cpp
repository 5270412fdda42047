/*
 * Reads markup in one forward pass and reports it as it goes: decoded text to OnText, opening and
 * closing tags to OnElement. Either handler ends the parse by returning true, and malformed syntax
 * throws. The attributes of a start tag gather in one list, which is emptied before the next
 * construct is read. Outside rich text that list is kept sorted by name; in rich text it keeps the
 * written order, and declarations are skipped by a simpler rule.
 */
#include "io/xml/YMLParser.h"

#include "io/xml/YTokenizer.h"
#include "io/xml/YXMLEntities.h"

#include <algorithm>
#include <memory>

namespace {

// Deletes whatever is left in a tag's attribute list on every way out of the parse.
template <class AttributeList> struct AttributeListGuard {
    AttributeList& list;
    ~AttributeListGuard() { list.DeleteAll(); }
};

} // namespace

template <class Attribute, class AttributeList>
bool YMLParser<Attribute, AttributeList>::OnText(const YString&)
{
    return false;
}

template <class Attribute, class AttributeList>
bool YMLParser<Attribute, AttributeList>::Parse(YTokenizer& tokenizer)
{
    // The question mark is not among the special characters, so it arrives as part of a name or as
    // a token of its own; the checks for processing instructions below rely on that.
    tokenizer.SetClasses(nullptr, "<>\"/!=");
    const YXMLEntities entities(6, YXMLDefaultEntities);
    const auto byName = [](const Attribute* a, const Attribute* b) {
        return YString::CompareNoCase(a->name, b->name);
    };
    int constructs = 0;
    AttributeList attributes;
    // Declared after the list, so it runs before the list is destroyed.
    AttributeListGuard<AttributeList> guard{attributes};

    for (;;) {
        // Character data up to the next "<".
        YString text = entities.Decode(tokenizer.ReadUntil(u'<'), m_richText);
        if (!text.IsEmpty() && OnText(text))
            break;
        // Tested after the text is handed over, so text behind the last tag still reaches OnText.
        if (tokenizer.AtEnd())
            break;

        YChar c = tokenizer.NextSpecial();
        if (c == u'/') {
            YString name = tokenizer.NextToken();
            if (tokenizer.NextSpecial() != u'>')
                YThrowInvalidFileContents("Invalid closing element syntax.");
            // The list was emptied after the last start tag, so a closing tag reports no
            // attributes.
            if (OnElement(name, attributes, true))
                return true;
            ++constructs;
            continue;
        }
        if (c == u'!') {
            YChar kind = tokenizer.NextNonBlank();
            if (kind == u'-') {
                tokenizer.ReadSection("-->");
            } else if (kind == u'[') {
                // The keyword stands between the two opening brackets. Sections with another
                // keyword are read to their end and dropped; CDATA text is passed on without
                // entity decoding.
                YString keyword = tokenizer.ReadUntil(u'[');
                YString content = tokenizer.ReadSection("]]>");
                if (YString::CompareNoCase(keyword, "CDATA") == 0) {
                    content.Trim();
                    if (!content.IsEmpty() && OnText(content))
                        break;
                }
            } else if (m_richText) {
                for (YChar ch = kind; ch != u'>'; ch = tokenizer.NextNonBlank()) {
                    if (ch == 0)
                        YThrowInvalidFileContents("No ending delimiter found.");
                }
            } else {
                // A document type declaration: its bracketed internal subset and quoted
                // strings may hold '>'. Comments and processing instructions in the subset are
                // skipped whole: quotes and brackets in their text mean nothing.
                YChar quote = 0;
                // Inside the brackets a '>' belongs to an inner declaration and is passed over;
                // only one met outside quotes at depth 0 ends the loop.
                int depth = 0;
                // One character handed back to the loop, 0 when there is none; it starts with the
                // one already read after the exclamation mark.
                YChar pending = kind;
                for (;;) {
                    YChar ch = pending != 0 ? pending : tokenizer.NextNonBlank();
                    pending = 0;
                    if (ch == 0)
                        YThrowInvalidFileContents("No ending delimiter found.");
                    if (quote != 0) {
                        if (ch == quote)
                            quote = 0;
                    } else if (ch == u'"' || ch == u'\'') {
                        quote = ch;
                    } else if (ch == u'<' && depth > 0) {
                        YChar next = tokenizer.NextNonBlank();
                        if (next == u'?') {
                            tokenizer.ReadSection("?>");
                        } else if (next == u'!') {
                            YChar dash = tokenizer.NextNonBlank();
                            // What was read in place of a dash is handed back, as it may itself be
                            // a quote, a bracket or the end of the declaration.
                            if (dash == u'-' && (dash = tokenizer.NextNonBlank()) == u'-')
                                tokenizer.ReadSection("-->");
                            else
                                pending = dash;
                        } else {
                            pending = next;
                        }
                    } else if (ch == u'[') {
                        ++depth;
                    } else if (ch == u']' && depth > 0) {
                        --depth;
                    } else if (ch == u'>' && depth == 0) {
                        break;
                    }
                }
            }
            ++constructs;
            continue;
        }
        if (c != 0) {  // a stray special character after "<"
            ++constructs;
            continue;
        }

        // A start tag.
        YString name = tokenizer.NextToken();
        if (name.IsEmpty())
            YThrowInvalidFileContents("No element name found.");
        // An element that closes itself is reported twice with the same attributes: with false
        // where the slash is found, then with true after the loop through this flag.
        bool closing = false;
        for (;;) {
            c = tokenizer.NextSpecial();
            if (c == u'/') {
                if (tokenizer.NextSpecial() != u'>')
                    YThrowInvalidFileContents("Invalid element finishing sequence.");
                // "<?x/>" is a processing instruction too, never an element.
                if (name[0] != u'?' && OnElement(name, attributes, false))
                    return true;
                closing = true;
                break;
            }
            if (c == u'>')
                break;
            if (c != 0)
                YThrowInvalidFileContents("Special character found where attribute expected.");
            YString attributeName = tokenizer.NextToken();
            if (attributeName == YString("?")) {  // the end of a processing instruction
                if (tokenizer.NextSpecial() != u'>')
                    YThrowInvalidFileContents("Invalid special element sequence.");
                closing = true;
                break;
            }
            if (tokenizer.NextSpecial() != u'=')
                YThrowInvalidFileContents("Invalid character found where attribute expected.");
            YString value = tokenizer.NextSpecial() == u'"'
                                ? tokenizer.ReadUntilDelimiter(u'"', false)
                                : tokenizer.NextToken();
            auto attribute = std::make_unique<Attribute>(
                Attribute{std::move(attributeName), entities.Decode(value, m_richText)});
            if (m_richText) {
                attributes.Add(attribute.release());
                continue;
            }
            // After its equals: repeated names keep the order they were written in.
            const Attribute* const* first = attributes.GetData();
            // The binary search needs the list sorted by name without regard to case, and
            // inserting at this place keeps it so. With id and name present, a new ID goes to
            // index 1, behind id.
            const int at = int(std::partition_point(first, first + attributes.GetCount(),
                                                    [&](const Attribute* a) {
                                                        return byName(a, attribute.get()) <= 0;
                                                    }) -
                               first);
            attributes.Insert(at, attribute.release());
        }

        if (name[0] == u'?') {
            for (const Attribute* attribute : attributes) {
                if (YString::CompareNoCase(attribute->name, "encoding") == 0) {
                    // Done before the outer loop reads on, so what follows the instruction is read
                    // after the switch.
                    tokenizer.SwitchEncoding(attribute->value);
                    break;
                }
            }
        } else if (OnElement(name, attributes, closing)) {
            return true;
        }
        // The next tag, opening or closing, must start with an empty list.
        attributes.DeleteAll();
        ++constructs;
    }
    // Reached at the end of the input or when OnText stops the parse; the result says whether a
    // tag, comment or declaration was read before that, so plain text alone gives false.
    return constructs > 0;
}

template class YMLParser<YAttribute, YList<YAttribute, 2>>;
