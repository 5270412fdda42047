// Writing a YXMLItem tree as XML text: the declaration line, then the elements compact or
// indented, through a codec found by the encoding name.
#include "core/YException.h"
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

// "<" and the name, then each attribute as a blank, its name, "=" and the quoted escaped value.
YString StartTag(const YXMLItem& item, const YXMLEntities& entities)
{
    if (item.name.IsEmpty())
        throw YException(YTranslate("XML entity cannot have empty name."));
    YString tag("<");
    tag.Append(item.name);
    for (const YAttribute* attribute : item.GetAttributes()) {
        tag.Append(" ").Append(attribute->name).Append("=\"");
        tag.Append(entities.Escape(attribute->value)).Append("\"");
    }
    return tag;
}

} // namespace

void YXMLItem::WriteDocument(YStream& stream, bool compact, const YString& encoding)
{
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
    YString tag = StartTag(*this, entities);
    YString indent = Tabs(level);
    if (m_children.IsEmpty() && text.IsEmpty()) {
        WriteLine(writer, indent + tag + YString("/>"));
        return;
    }
    WriteLine(writer, indent + tag + YString(">"));

    if (!text.IsEmpty()) {
        YString inner = Tabs(level + 1);
        YString escaped = entities.Escape(text);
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
    YString tag = StartTag(*this, entities);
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
        tag.Append(entities.Escape(text));
    Write(writer, tag);
    for (YXMLItem* child : m_children)
        child->WriteCompact(writer, entities, level + 1, nesting + 1);
    YString end = YString("</") + name + YString(">");
    if (ownLine)
        WriteLine(writer, end);
    else
        Write(writer, end);
}
