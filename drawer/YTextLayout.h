#pragma once
// Text layout: a text broken into lines that fit a box, the block placed in the box and each line
// along it. The drawer's text output and the text measures share it.
#include "core/YString.h"
#include "graphics/YFont.h"

#include <cstdint>

// A text being laid out: the text, the one font every character is measured in, and the index of
// the next character to read.
struct YTextSource {
    YString text;
    YFont* font = nullptr;
    int position = 0;

    bool AtEnd() const noexcept { return position >= text.GetLength(); }
    YChar Read() noexcept { return text[position++]; }
    // The glyph's advance x plus the font's character spacing.
    int32_t Advance(YChar c) const { return font->GetGlyph(c)->advanceX + font->GetCharSpacing(); }
};

// The layouter. Start lays out the whole text to learn the block's size, places the block and
// leaves the first line in the line fields; NextLine moves on line by line. Characters up to 32
// break lines: a line feed always, a blank (space or tab) where the next character does not fit;
// other control characters are taken but take no width. A word wider than the box is cut after
// its last '/' that fits, else where it stops fitting. Positions and pixel sums are 64-bit, so
// a box anywhere in the 32-bit plane, and the lines below it, stay exact.
// The fields are read by the text output and the measures; only Start and NextLine change them.
class YTextLayout {
public:
    // Bits of the layout flags. Bits 0-1 place lines horizontally: left, centred, right or
    // justified (every line but one ended by a line feed or the text's end is stretched).
    static constexpr int kAlignment = 3;
    static constexpr int kCentered = 1;
    static constexpr int kRight = 2;
    static constexpr int kJustified = 3;
    static constexpr int kBottom = 4;          // the block at the box's bottom
    static constexpr int kVerticalCenter = 8;  // the block centred vertically; wins over kBottom
    static constexpr int kSingleLine = 16;     // no wrapping; the text ends at its first line feed
    // For the measures: a word may be cut (as the layout cuts one wider than its box), so the
    // longest word sets no minimal width. Long paths in message boxes need it.
    static constexpr int kBreakLongWords = 32;

    // Lays out the source's text in the inclusive box. lineLength 0 afterwards means there is no
    // line; otherwise the first line is placed and the source's position is at its start.
    void Start(int32_t left, int32_t top, int32_t right, int32_t bottom, YTextSource* source,
               int flags);
    // Lays out and places the line after the current one; false, with lineLength 0, when it takes
    // no characters. A single-line layout has no further line.
    bool NextLine();

    // Where the current line's characters start in the text.
    int LineStart() const noexcept { return consumed - lineLength; }

    // The current line.
    int64_t lineLeft = 0;
    int64_t lineTop = 0;
    int32_t lineAscent = -1;  // the largest font ascent; the line height - 1 for an empty line
    int64_t lineWidth = 0;    // advances up to the break, the breaking blank left out
    int32_t lineHeight = 0;
    int32_t lineHeightCheck = 0;  // 0 when no character was read: then the ascent rule applies
    int32_t drawCount = -1;       // characters to draw
    int32_t lineLength = 0;       // characters taken, the breaking blank or line feed included
    uint8_t endOfLine = 0;        // ended by a line feed or the end of the text
    uint8_t endOfText = 0;
    YTextSource* source = nullptr;
    int32_t blankCount = 0;  // the breaking blank or line feed already taken off again
    // Justification: extra pixels after every drawn character, and the remainder shared among
    // the blanks.
    int64_t justificationRemainder = 0;
    int64_t justificationStep = 0;

    // The box, inclusive, and the block.
    int32_t boxLeft = 0;
    int32_t boxTop = 0;
    int32_t boxRight = -1;
    int32_t boxBottom = -1;
    int64_t nextLineTop = 0;
    int64_t boxWidth = 0;
    int64_t boxHeight = 0;
    int32_t consumed = 0;  // characters taken by the lines so far: where the next line starts
    int64_t textHeight = 0;
    int64_t textWidth = 0;
    int32_t lineCount = 0;
    int flags = 0;

private:
    // One wrapped line from the source's position, no wider than limit. The position is left
    // after the last character read, which may be one the line does not take.
    void LayLine(int64_t limit);
    // The whole text as one line up to its first line feed, without a limit.
    void LaySingleLine();
    void ClearLine() noexcept;
    // Sets the current line's top from nextLineTop and its left and justification by the flags.
    void PlaceLine() noexcept;
};

// Measures of texts, all laid out from scratch by YTextLayout.
struct YTextMeasure {
    // The widest run of visible characters (above 32).
    static int32_t GetLongestWordWidth(YTextSource& source);
    // The widest visible character (above 32).
    static int32_t GetWidestCharacterWidth(YTextSource& source);
    // Wrapping text: its longest word, or with kBreakLongWords its widest character. With
    // kSingleLine: the width of its first line.
    static int32_t GetMinimalWidth(YTextSource& source, int flags);
    // The narrowest width at which the text, wrapped, is no taller than height (a search between
    // the minimal width and the unwrapped width). With kSingleLine: the widest of its lines.
    static int32_t GetWidthForHeight(YTextSource& source, int32_t height, int flags);
};

// The height of the text wrapped into width pixels; outWidth (when given) gets the widest line.
int32_t YMeasureTextForWidth(YTextSource& source, int32_t width, int32_t* outWidth, int flags);
