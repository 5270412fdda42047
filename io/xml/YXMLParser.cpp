/*
 * Turns tags and text pieces into a tree under m_root, with m_current as the innermost open
 * element: a start tag goes down one level, an end tag must match the open name and returns to the
 * parent.
 */
#include "io/xml/YXMLParser.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/xml/YTokenizer.h"

namespace YLibraryInternals {

bool YXMLParser::OnElement(const YString& name, YAttributeList& attributes, bool closing)
{
    if (closing) {
        if (!m_current || YString::CompareNoCase(m_current->name, name) != 0)
            YThrowInvalidFileContents("Invalid closing element name.");
        YXMLItem* closed = m_current;
        m_current = closed->parent;
        --m_nesting;
        m_closed = closed == m_root;
        return m_closed;
    }
    // Deeper documents would be parsed fine but could not be written, copied or walked
    // recursively without risking the stack.
    if (m_nesting >= kYXMLMaxDepth)
        YThrowXMLTooDeep();
    YXMLItem* item;
    if (m_current) {
        item = m_current->AddSubItem(name);
    } else {
        item = m_root;
        item->name = name;
    }
    m_current = item;
    ++m_nesting;
    m_opened = true;
    // The list is taken over in the order it arrives; lookups in the item need it sorted by name.
    item->m_attributes = std::move(attributes);
    return false;
}

bool YXMLParser::OnText(const YString& piece)
{
    YString text = piece;
    text.Trim();
    // Blank pieces, such as indentation between tags, end here, so they are accepted outside the
    // root too.
    if (text.IsEmpty())
        return false;
    if (!m_current)
        throw YException(YTranslate("Text outside of any element."));
    if (m_current->text.IsEmpty()) {
        m_current->text = text;
    } else {
        m_current->text.Append(" ");
        m_current->text.Append(text);
    }
    return false;
}

} // namespace YLibraryInternals
