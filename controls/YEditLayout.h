#pragma once
// The line layout of a multi-line edit: one record per displayed line, made from the text, the
// font and the width of the text rectangle, with word wrapping or at hard line breaks only.
#include "core/YString.h"

#include <cstdint>
#include <vector>

class YFont;

struct YEditLine {
    int32_t start = 0;   // index of the line's first character in the text
    int32_t length = 0;  // characters shown on the line, without its break character

    bool operator==(const YEditLine&) const = default;
};

class YEditLayout {
public:
    // Lays the text out anew in width pixels. A width of 0 or less leaves no lines at all and
    // returns false; otherwise at least one line results. With wrap the widest line is kept as it
    // was (the horizontal bar is hidden then); without, it becomes the widest line's width.
    bool Rebuild(const YString& text, YFont& font, int32_t width, bool wrap);

    const std::vector<YEditLine>& GetLines() const noexcept { return m_lines; }
    int GetLineCount() const noexcept { return static_cast<int>(m_lines.size()); }
    int32_t GetWidestLine() const noexcept { return m_widest; }
    // The line holding index: the first whose start <= index <= start + length, else the last;
    // 0 without lines.
    int LineOf(int32_t index) const noexcept;
    void Clear() noexcept { m_lines.clear(); }

private:
    void Wrap(const YString& text, YFont& font, int32_t width);
    void Split(const YString& text, YFont& font);

    std::vector<YEditLine> m_lines;
    int32_t m_widest = 0;
};
