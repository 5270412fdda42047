#pragma once
// Gathers units and appends them to a text in pieces, not one unit at a time.
#include "core/YString.h"

template <int kSize> class YStringAppender {
public:
    explicit YStringAppender(YString& text) : m_text(text) {}
    YStringAppender(const YStringAppender&) = delete;
    YStringAppender& operator=(const YStringAppender&) = delete;
    ~YStringAppender() = default;  // callers Flush: appending can throw

    void Put(YChar unit)
    {
        if (m_fill == kSize)
            Flush();
        m_units[m_fill++] = unit;
    }
    void Flush()
    {
        if (m_fill > 0)
            m_text.AppendUnits(m_units, m_fill);
        m_fill = 0;
    }

private:
    YString& m_text;
    YChar m_units[kSize];
    int m_fill = 0;
};
