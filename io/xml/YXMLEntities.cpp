/*
 * Converts between characters and entity references using a list of named entities. Decode edits a
 * copy from left to right, trying the names first and numeric references after them. Escape works
 * in one pass through a 256-entry lookup if BuildEscapeTable has run, and otherwise makes one
 * replacement pass over the whole text for each entity.
 */
#include "io/xml/YXMLEntities.h"

#include <iterator>

// '&' has to stay first for Escape's pass-by-pass route: were '<' replaced before it, the '&' of
// "&lt;" would be escaped again, giving "&amp;lt;".
const YXMLEntity YXMLDefaultEntities[6] = {
    {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"},
};

namespace {

// The character of a numeric reference "&#N;" or "&#xN;" standing at at, and its length with
// the '&' and ';'; 0 when there is none there (no digits, no ';', 0 or beyond U+10FFFF).
uint32_t YXMLNumericReference(const YString& text, int at, int& length)
{
    const int size = text.GetLength();
    int i = at + 2;
    if (i > size || text[at + 1] != u'#')
        return 0;
    const bool hex = i < size && text[i] == u'x';
    if (hex)
        ++i;
    const int first = i;
    uint32_t value = 0;
    for (; i < size; ++i) {
        const YChar c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        // The largest value this lets through is 0x10FFFF * 16 + 15 = 17825791, so a reference
        // with any number of digits cannot overflow 32 bits and wrap back into range.
        if (value <= 0x10FFFF)  // past the range it stays past it
            value = value * (hex ? 16 : 10) + uint32_t(digit);
    }
    if (i == first || i >= size || text[i] != u';' || value == 0 || value > 0x10FFFF)
        return 0;
    // For "&#x41;" at 0, first is 3 and i stops at 5 on the ';', so the length is 6 and the value
    // 65.
    length = i + 1 - at;
    return value;
}

} // namespace

YString YXMLEntities::Decode(const YString& text, bool anyTerminator) const
{
    YString result = text;
    // The search resumes behind the character just put in, so a decoded '&' starts no new
    // reference: "&amp;lt;" becomes "&lt;" and stays so.
    for (int at = result.Find(u'&'); at >= 0; at = result.Find(u'&', at + 1)) {
        int length = result.GetLength();
        bool named = false;
        for (int e = 0; e < m_count && !named; ++e) {
            YString name(m_entities[e].name);
            int end = at + 1 + name.GetLength();  // where the ';' must stand
            if (end < length && (anyTerminator || result[end] == u';') &&
                YString::CompareNoCase(result, at + 1, name, 0, name.GetLength()) == 0) {
                result.Delete(at, name.GetLength() + 2);
                result.InsertChar(at, m_entities[e].character);
                named = true;
            }
        }
        // Any other character reference, as writers put them for what an encoding cannot hold.
        int referenceLength = 0;
        // After a named match the numeric test is skipped, because the new '&' still stands at
        // this place: "&amp;#65;" must end as "&#65;", not as "A".
        if (uint32_t value = named ? 0 : YXMLNumericReference(result, at, referenceLength)) {
            result.Delete(at, referenceLength);
            if (value > 0xFFFF) {
                // Beyond 0xFFFF a character takes two units: U+1F600 leaves 0xF600 after the
                // subtraction, which gives 0xD83D and 0xDE00. The extra step of at passes over the
                // second one.
                result.InsertChar(at, YChar(0xD800 + ((value - 0x10000) >> 10)));
                result.InsertChar(at + 1, YChar(0xDC00 + ((value - 0x10000) & 0x3FF)));
                ++at;
            } else {
                result.InsertChar(at, YChar(value));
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
    // Installed only once it is filled; from then on Escape uses it instead of the list.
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
            // A replacement is never split between blocks: with 1022 units used, the 5 of "&amp;"
            // force a flush first. One longer than a whole block goes directly to result, and the
            // flush before it keeps the order.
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
    // Appends the last, partly filled block.
    flush();
    return result;
}
