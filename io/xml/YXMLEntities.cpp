#include "io/xml/YXMLEntities.h"

#include <iterator>

const YXMLEntity YXMLDefaultEntities[6] = {
    {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"},
};

YString YXMLEntities::Decode(const YString& text, bool anyTerminator) const
{
    YString result = text;
    for (int at = result.Find(u'&'); at >= 0; at = result.Find(u'&', at + 1)) {
        int length = result.GetLength();
        for (int e = 0; e < m_count; ++e) {
            YString name(m_entities[e].name);
            int end = at + 1 + name.GetLength();  // where the ';' must stand
            if (end < length && (anyTerminator || result[end] == u';') &&
                YString::CompareNoCase(result, at + 1, name, 0, name.GetLength()) == 0) {
                result.Delete(at, name.GetLength() + 2);
                result.InsertChar(at, m_entities[e].character);
                break;
            }
        }
    }
    return result;
}

void YXMLEntities::BuildEscapeTable()
{
    auto table = std::make_unique<YXMLEscapeTable>();
    for (int e = 0; e < m_count; ++e) {
        YChar c = m_entities[e].character;
        if (c > 255)
            continue;
        table->flags[c] = 1;
        table->replacements[c] = YString("&").Append(m_entities[e].name).Append(";");
    }
    m_escapeTable = std::move(table);
}

YString YXMLEntities::Escape(const YString& text) const
{
    if (m_escapeTable)
        return m_escapeTable->Substitute(text);
    YString result = text;
    for (int e = 0; e < m_count; ++e) {
        result.ReplaceChar(m_entities[e].character,
                           YString("&").Append(m_entities[e].name).Append(";"));
    }
    return result;
}

YString YXMLEscapeTable::Substitute(const YString& text) const
{
    int length = text.GetLength();
    int first = 0;
    while (first < length && !(text[first] < 256 && flags[text[first]]))
        ++first;
    if (first == length)
        return text;  // nothing to replace: share the text

    // Output gathers in a block of 1024 units that is appended whenever it fills.
    YString result = text.Substring(0, first);
    YChar block[1024];
    int used = 0;
    auto flush = [&] {
        result.AppendUnits(block, used);
        used = 0;
    };
    for (int i = first; i < length; ++i) {
        YChar c = text[i];
        if (c < 256 && flags[c]) {
            const YString& replacement = replacements[c];
            if (used + replacement.GetLength() > int(std::size(block))) {
                flush();
                if (replacement.GetLength() > int(std::size(block))) {
                    result.Append(replacement);
                    continue;
                }
            }
            for (int k = 0; k < replacement.GetLength(); ++k)
                block[used++] = replacement[k];
        } else {
            if (used == int(std::size(block)))
                flush();
            block[used++] = c;
        }
    }
    flush();
    return result;
}
