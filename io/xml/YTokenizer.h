#pragma once
// YTokenizer: reads markup text line by line (or from one text) and hands out tokens, special
// characters and delimited runs of text, classifying characters with a 256-entry table.
#include "core/YString.h"

#include <cstdint>

class YBufferedReader;

// Throws the translated "Invalid file contents. " followed by the translated detail (code 256).
[[noreturn]] void YThrowInvalidFileContents(const char* detail);

class YTokenizer {
public:
    enum Class : uint8_t { kWord = 0, kSeparator = 1, kSpecial = 2 };

    // A tokenizer over one text: the text is its only line.
    explicit YTokenizer(const YString& text);
    // A tokenizer over the lines that source's codec reads; the reader must outlive it.
    explicit YTokenizer(YBufferedReader* source) : m_source(source) {}
    YTokenizer(const YTokenizer&) = delete;
    YTokenizer& operator=(const YTokenizer&) = delete;

    // Every code 0 to 32 and each character of separators becomes a separator, each character of
    // specials a special character, everything else a word character. Either may be null.
    void SetClasses(const char* separators, const char* specials);

    // Whether a character is there to look at, reading the next line when this one is used up.
    bool HasData();
    bool AtEnd() const noexcept { return m_atEnd; }

    // The next word; a special character comes back alone and stays unread. Empty at the end.
    YString NextToken();
    // Skips separators; consumes and returns a special character, or returns 0 before a word
    // character (left unread) and at the end.
    YChar NextSpecial();
    // Skips blanks (codes up to 32); consumes and returns the next character, 0 at the end.
    YChar NextNonBlank();
    // Text up to and without the delimiter, which is consumed; every run of blanks, line ends
    // included, becomes one space. The end of the data ends the text too.
    YString ReadUntil(YChar delimiter);
    // As ReadUntil when normalize, else every character kept and lines joined with nothing;
    // the end of the data before the delimiter fails.
    YString ReadUntilDelimiter(YChar delimiter, bool normalize);
    // The words before the delimiter text (found without regard to the case of A to Z inside a
    // run of non-blank characters), joined by single spaces; the delimiter is consumed.
    YString ReadSection(const YString& delimiter);

    // The source's codec becomes the one of that encoding name, for the lines after the current
    // one; nothing happens without a source.
    void SwitchEncoding(const YString& encoding);
    // Later SwitchEncoding calls change nothing: a byte-order mark has named the encoding.
    void KeepEncoding() noexcept { m_encodingKept = true; }

private:
    bool NextLine();
    void SetLine(YString line);
    YChar CurrentChar() const noexcept { return m_position < m_length ? m_chars[m_position] : 0; }
    Class ClassOf(YChar c) const noexcept { return c > 255 ? kWord : Class(m_classes[c]); }
    // The units from start up to the position.
    YString Piece(int start) const { return YString::FromUnits(m_chars + start, m_position - start); }
    // Consumes blanks across lines, noting whether there were any; false at the end of the data.
    bool SkipBlanks(bool& skipped);
    // ReadUntil's loop; tells whether the delimiter ended the text.
    bool ReadNormalized(YChar delimiter, YString& result);

    YBufferedReader* m_source = nullptr;
    uint8_t m_classes[256] = {};
    YString m_line;
    int32_t m_position = 0;
    bool m_atEnd = false;
    bool m_encodingKept = false;
    bool m_lineRead = false;  // a line was set: standing past its end means a line end was met
    // The line's units and length, cached for the character loops.
    const YChar* m_chars = nullptr;
    int32_t m_length = 0;
};
