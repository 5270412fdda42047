// Writing a YXMLItem tree as XML text: the declaration line, then the elements compact or
// indented, through a codec found by the encoding name.
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/streams/YBufferedWriter.h"
#include "io/text/YEncoding.h"
#include "io/xml/YXMLEntities.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>

namespace {

constexpr int kMaxIndent = 32;
constexpr int kWrapColumn = 60;  // a text line breaks at the first space from here on

void Write(YBufferedWriter& writer, const YString& text)
{
    writer.GetCodec()->Write(writer.GetBuffer(), text);
}

void WriteLine(YBufferedWriter& writer, const YString& text)
{
    writer.GetCodec()->WriteLine(writer.GetBuffer(), text);
}

YString Tabs(int count)
{
    YString tabs;
    tabs.AppendFill(u'\t', count);
    return tabs;
}

bool IsSurrogate(uint32_t unit) { return unit >= 0xD800 && unit < 0xE000; }

// Whether text may hold a surrogate, or with attribute a carriage return or a tab: a quick pass
// over the units, as nearly every text holds none; it may also stop at another control character.
bool MayHoldSpecial(const YString& text, bool attribute)
{
    const int length = text.GetLength();
    const YChar lowest = attribute ? u'\r' : 0;
    if (const YChar* units = text.GetUnits()) {
        for (int i = 0; i < length; ++i)
            if (YChar(units[i] - 0xD800) < 0x800 || units[i] <= lowest)
                return true;
        return false;
    }
    for (int i = 0; i < length; ++i)
        if (text[i] <= lowest)
            return true;
    return false;
}

// Text or an attribute value with its entities escaped, and each character the codec cannot
// hold written as a numeric reference, so that nothing is lost on the way. So is a lone surrogate
// (a file name's byte that is no UTF-8): no encoding holds it, and the reader turns its reference
// back into the same unit. In an attribute value a carriage return and a tab are references too:
// written as they stand, a reader drops the one and turns the other into a blank.
YString YXMLEscapedFor(const YEncoding::Codec& codec, const YXMLEntities& entities,
                       const YString& text, bool attribute)
{
    const YString escaped = entities.Escape(text);
    const int length = escaped.GetLength();
    auto special = [attribute](uint32_t unit) {
        return IsSurrogate(unit) || (attribute && (unit == u'\r' || unit == u'\t'));
    };
    int unencodable = codec.FindUnencodable(escaped, 0);
    if (unencodable < 0 && !MayHoldSpecial(escaped, attribute))
        return escaped;
    int first = unencodable < 0 ? length : unencodable;
    for (int i = 0; i < first; ++i) {
        if (special(escaped[i])) {
            first = i;
            break;
        }
    }

    YString result = escaped.Substring(0, first);
    int copied = first;
    for (int at = first; at < length;) {
        uint32_t value = escaped[at];
        int units = 1;
        if (value >= 0xD800 && value < 0xDC00 && at + 1 < length && escaped[at + 1] >= 0xDC00 &&
            escaped[at + 1] < 0xE000) {
            value = 0x10000 + ((value - 0xD800) << 10) + (escaped[at + 1] - 0xDC00u);
            units = 2;
        }
        if (at == unencodable || (units == 1 && special(value))) {
            result.Append(escaped.Substring(copied, at - copied));
            result.Append("&#").Append(YString::FromInt(int(value))).Append(";");
            copied = at + units;
        }
        at += units;
        if (unencodable >= 0 && unencodable < at)
            unencodable = codec.FindUnencodable(escaped, at);
    }
    result.Append(escaped.Substring(copied, length - copied));
    return result;
}

// Names cannot be escaped: a name the codec cannot hold fails the document before anything of it
// is written.
void YXMLCheckNames(const YXMLItem& item, const YEncoding::Codec& codec, int nesting)
{
    auto check = [&codec](const YString& name) {
        if (codec.FindUnencodable(name, 0) >= 0)
            throw YException(YFormatter("XML name {0} cannot be written in encoding {1}.")
                                 .Arg(name)
                                 .Arg(codec.GetName())
                                 .GetText());
    };
    if (nesting >= kYXMLMaxDepth)
        return;  // the writer reports the depth
    check(item.name);
    for (const YAttribute* attribute : item.GetAttributes())
        check(attribute->name);
    for (int i = 0; i < item.GetChildCount(); ++i)
        YXMLCheckNames(*item.GetChild(i), codec, nesting + 1);
}

// "<" and the name, then each attribute as a blank, its name, "=" and the quoted escaped value.
YString StartTag(const YXMLItem& item, const YEncoding::Codec& codec, const YXMLEntities& entities)
{
    if (item.name.IsEmpty())
        throw YException(YTranslate("XML entity cannot have empty name."));
    YString tag("<");
    tag.Append(item.name);
    for (const YAttribute* attribute : item.GetAttributes()) {
        tag.Append(" ").Append(attribute->name).Append("=\"");
        tag.Append(YXMLEscapedFor(codec, entities, attribute->value, true)).Append("\"");
    }
    return tag;
}

} // namespace

void YXMLItem::WriteDocument(YStream& stream, bool compact, const YString& encoding)
{
    YXMLCheckNames(*this, *YEncoding::FindCodec(encoding), 0);
    YBufferedWriter writer(&stream, encoding);
    WriteLine(writer, YString("<?xml version=\"1.0\" encoding=\"").Append(encoding).Append("\"?>"));
    YXMLEntities entities(6, YXMLDefaultEntities);
    entities.BuildEscapeTable();
    if (compact)
        WriteCompact(writer, entities, 0);
    else
        WriteIndented(writer, entities, 0);
    writer.Detach();  // here rather than in the destructor, so that a failure reaches the caller
}

void YXMLItem::WriteIndented(YBufferedWriter& writer, YXMLEntities& entities, int level)
{
    WriteIndented(writer, entities, level, 0);
}

void YXMLItem::WriteCompact(YBufferedWriter& writer, YXMLEntities& entities, int level)
{
    WriteCompact(writer, entities, level, 0);
}

void YXMLItem::WriteIndented(YBufferedWriter& writer, YXMLEntities& entities, int level,
                             int nesting)
{
    if (nesting >= kYXMLMaxDepth)
        YThrowXMLTooDeep();
    YString tag = StartTag(*this, *writer.GetCodec(), entities);
    YString indent = Tabs(level);
    if (m_children.IsEmpty() && text.IsEmpty()) {
        WriteLine(writer, indent + tag + YString("/>"));
        return;
    }
    WriteLine(writer, indent + tag + YString(">"));

    if (!text.IsEmpty()) {
        YString inner = Tabs(level + 1);
        YString escaped = YXMLEscapedFor(*writer.GetCodec(), entities, text, false);
        int length = escaped.GetLength();
        for (int t = 0; t < length;) {
            int space = escaped.Find(u' ', t + kWrapColumn);
            if (space < 0) {
                WriteLine(writer, inner + escaped.Substring(t, length - t));
                break;
            }
            WriteLine(writer, inner + escaped.Substring(t, space - t));
            t = space + 1;
        }
    }
    int childLevel = std::min(level + 1, kMaxIndent);
    for (YXMLItem* child : m_children)
        child->WriteIndented(writer, entities, childLevel, nesting + 1);
    WriteLine(writer, indent + YString("</") + name + YString(">"));
}

void YXMLItem::WriteCompact(YBufferedWriter& writer, YXMLEntities& entities, int level,
                            int nesting)
{
    if (nesting >= kYXMLMaxDepth)
        YThrowXMLTooDeep();
    bool ownLine = level == 0 || level == 1;
    YString tag = StartTag(*this, *writer.GetCodec(), entities);
    if (m_children.IsEmpty() && text.IsEmpty()) {
        tag.Append("/>");
        if (ownLine)
            WriteLine(writer, tag);
        else
            Write(writer, tag);
        return;
    }
    tag.Append(">");
    if (!text.IsEmpty())
        tag.Append(YXMLEscapedFor(*writer.GetCodec(), entities, text, false));
    Write(writer, tag);
    for (YXMLItem* child : m_children)
        child->WriteCompact(writer, entities, level + 1, nesting + 1);
    YString end = YString("</") + name + YString(">");
    if (ownLine)
        WriteLine(writer, end);
    else
        Write(writer, end);
}
