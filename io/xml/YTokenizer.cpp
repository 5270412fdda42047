/*
 * Scans text one line at a time through one shared position: HasData fetches the next line once
 * the current one is used up, and the reading methods carry on from where the last one stopped.
 * NextToken and NextSpecial go by the class table, while the blank skippers and the delimiter
 * readers test only for codes up to 32 and for the delimiter, so both kinds can be mixed on one
 * text. SetClasses must run before the first kind is used, because a fresh table classes even
 * blanks as word characters.
 */
#include "io/xml/YTokenizer.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "io/streams/YBufferedReader.h"
#include "io/text/YEncoding.h"

#include <utility>

namespace {

bool IsBlank(YChar c) { return c <= 32; }

} // namespace

void YThrowInvalidFileContents(const char* detail)
{
    throw YException(YTranslate("Invalid file contents. ") + YTranslate(detail), Y_ERROR_STREAM);
}

YTokenizer::YTokenizer(const YString& text)
{
    SetLine(text);
}

void YTokenizer::SetLine(YString line)
{
    m_line = std::move(line);
    if (m_line.IsLiteral() && !m_line.IsEmpty())
        m_line.Reserve(m_line.GetLength() + 1);  // the character loops read 16-bit units
    // Taken last, because the move and the Reserve above can change where the units lie. The
    // position is left alone here; HasData sets it back to 0 after a new line has come in.
    m_chars = m_line.GetUnits();
    m_length = m_line.GetLength();
    m_lineRead = true;
}

void YTokenizer::SetClasses(const char* separators, const char* specials)
{
    for (int c = 0; c < 256; ++c)
        m_classes[c] = c <= 32 ? kSeparator : kWord;
    for (const char* p = separators; p && *p; ++p)
        m_classes[static_cast<unsigned char>(*p)] = kSeparator;
    // The three loops overwrite one another, so a character named in both lists ends up special,
    // and a blank named here stops being a separator.
    for (const char* p = specials; p && *p; ++p)
        m_classes[static_cast<unsigned char>(*p)] = kSpecial;
}

bool YTokenizer::NextLine()
{
    if (!m_source)
        return false;
    YString line;
    if (!m_source->GetCodec()->ReadLine(m_source->GetBuffer(), line))
        return false;
    SetLine(std::move(line));
    return true;
}

void YTokenizer::SwitchEncoding(const YString& encoding)
{
    if (m_source && !m_encodingKept)
        m_source->SetCodec(YEncoding::FindCodec(encoding));
}

bool YTokenizer::HasData()
{
    if (m_length > 0 && m_position < m_length)
        return true;
    // A fresh empty line counts as data too: CurrentChar then gives 0, which passes for a blank,
    // and the next call goes on to the line after it.
    if (NextLine()) {
        m_position = 0;
        return true;
    }
    m_atEnd = true;
    return false;
}

YString YTokenizer::NextToken()
{
    while (HasData()) {
        YChar c = CurrentChar();
        switch (ClassOf(c)) {
        case kSpecial:
            // The position stays on the character, so calling again returns the same one until
            // NextSpecial or another reader consumes it.
            return YString::FromChar(c);
        case kSeparator:
            ++m_position;
            break;
        case kWord: {
            int start = m_position;
            while (m_position < m_length && ClassOf(m_chars[m_position]) == kWord)
                ++m_position;
            YString word = Piece(start);
            // One separator after the word goes with it, but a special character stays: with '='
            // special, "a=b" gives "a" and leaves the position on '='. A word never runs over a
            // line end.
            if (m_position < m_length && ClassOf(m_chars[m_position]) == kSeparator)
                ++m_position;
            return word;
        }
        }
    }
    return YString();
}

YChar YTokenizer::NextSpecial()
{
    while (HasData()) {
        YChar c = CurrentChar();
        switch (ClassOf(c)) {
        case kSpecial:
            ++m_position;
            return c;
        case kSeparator:
            ++m_position;
            break;
        case kWord:
            return 0;
        }
    }
    return 0;
}

YChar YTokenizer::NextNonBlank()
{
    while (HasData()) {
        YChar c = CurrentChar();
        ++m_position;
        if (!IsBlank(c))
            return c;
    }
    return 0;
}

bool YTokenizer::SkipBlanks(bool& skipped)
{
    for (;;) {
        // Standing past a line's end: the line end is a blank too, once another line follows.
        const bool lineEnd = m_lineRead && m_position >= m_length;
        if (!HasData())
            return false;
        if (lineEnd)
            skipped = true;
        if (!IsBlank(CurrentChar()))
            return true;
        ++m_position;
        skipped = true;
    }
}

// A run of blanks at either end survives as one space: "  a   b >" read up to '>' gives " a b ".
// When the data ends first, result keeps what was gathered, which ReadUntil returns and
// ReadUntilDelimiter turns into an exception.
bool YTokenizer::ReadNormalized(YChar delimiter, YString& result)
{
    for (;;) {
        bool blanks = false;
        if (!SkipBlanks(blanks))
            return false;
        if (CurrentChar() == delimiter) {
            ++m_position;
            if (blanks)
                result.Append(" ");
            return true;
        }
        int start = m_position;
        while (m_position < m_length && !IsBlank(m_chars[m_position]) &&
               m_chars[m_position] != delimiter)
            ++m_position;
        if (blanks || !result.IsEmpty())
            result.Append(" ");
        result.AppendUnits(m_chars + start, m_position - start);
        if (m_position < m_length && m_chars[m_position] == delimiter) {
            ++m_position;
            return true;
        }
    }
}

YString YTokenizer::ReadUntil(YChar delimiter)
{
    YString result;
    ReadNormalized(delimiter, result);
    return result;
}

YString YTokenizer::ReadUntilDelimiter(YChar delimiter, bool normalize)
{
    YString result;
    if (normalize) {
        if (!ReadNormalized(delimiter, result))
            YThrowInvalidFileContents("No ending delimiter found.");
        return result;
    }
    while (HasData()) {
        int start = m_position;
        while (m_position < m_length && m_chars[m_position] != delimiter)
            ++m_position;
        // Stopping short of the line's end means the delimiter was found. Otherwise the rest of
        // the line is kept and the search goes on: the lines ab and c"d read up to '"' give abc.
        if (m_position < m_length) {
            // Most values lie within one line: take them without an extra copy.
            if (result.IsEmpty())
                result = Piece(start);
            else
                result.AppendUnits(m_chars + start, m_position - start);
            ++m_position;
            return result;
        }
        result.AppendUnits(m_chars + start, m_position - start);
        if (m_length == 0)
            ++m_position;  // an empty line: step over its line end
    }
    YThrowInvalidFileContents("No ending delimiter found.");
}

YString YTokenizer::ReadSection(const YString& delimiter)
{
    YString result;
    for (;;) {
        bool blanks = false;
        if (!SkipBlanks(blanks))
            YThrowInvalidFileContents("No ending delimiter found.");
        int start = m_position;
        while (m_position < m_length && !IsBlank(m_chars[m_position]))
            ++m_position;
        YString word = Piece(start);
        int k = word.FindNoCase(delimiter);
        if (k < 0) {
            if (!result.IsEmpty())
                result.Append(" ");
            result.Append(word);
            continue;
        }
        // The word may reach past the delimiter, so the position is pulled back to just behind it:
        // for "b-->c" and "-->", k is 1 and reading resumes at 'c'. As the search stays within one
        // word, a delimiter containing a blank is never found.
        m_position = start + k + delimiter.GetLength();
        if (k > 0) {
            if (!result.IsEmpty())
                result.Append(" ");
            result.AppendUnits(m_chars + start, k);
        }
        return result;
    }
}
