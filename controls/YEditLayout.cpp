#include "controls/YEditLayout.h"

#include "graphics/YFont.h"

#include <algorithm>

namespace {

constexpr YChar kLayoutLineFeed = 10;

} // namespace

bool YEditLayout::Rebuild(const YString& text, YFont& font, int32_t width, bool wrap)
{
    m_lines.clear();
    m_lines.shrink_to_fit();
    if (width <= 0)
        return false;
    if (!text.IsEmpty()) {
        if (wrap)
            Wrap(text, font, width);
        else
            Split(text, font);
    }
    if (m_lines.empty())
        m_lines.push_back({0, 0});
    return true;
}

void YEditLayout::Wrap(const YString& text, YFont& font, int32_t width)
{
    const int32_t length = text.GetLength();
    int32_t position = 0;
    while (position < length) {
        const YString rest = text.Substring(position, length - position);
        // A character wider than the whole line still takes a line of its own.
        int32_t count = std::max(1, font.GetWrapPosition(rest, width - 1));
        if (count > length - position)
            count = length - position;
        const int32_t start = position;
        position += count;
        const YChar last = text[position - 1];
        if (position < length) {
            // A blank or line break ends the line unseen; a word broken for lack of one keeps
            // its last character on the line.
            m_lines.push_back({start, last <= 32 ? count - 1 : count});
        } else if (last == kLayoutLineFeed) {
            m_lines.push_back({start, count - 1});
            m_lines.push_back({length, 0});
        } else {
            m_lines.push_back({start, count});
        }
    }
}

void YEditLayout::Split(const YString& text, YFont& font)
{
    m_widest = 0;
    const int32_t length = text.GetLength();
    int32_t start = 0;
    auto add = [&](int32_t end) {
        m_lines.push_back({start, end - start});
        m_widest = std::max(m_widest, font.GetTextWidth(text.Substring(start, end - start)));
    };
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == kLayoutLineFeed) {
            add(i);
            start = i + 1;
        }
    // After a final line break this is the empty last line.
    add(length);
}

int YEditLayout::LineOf(int32_t index) const noexcept
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].start <= index && m_lines[i].length >= index - m_lines[i].start)
            return static_cast<int>(i);
    return m_lines.empty() ? 0 : static_cast<int>(m_lines.size()) - 1;
}
