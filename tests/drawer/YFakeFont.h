#pragma once
// A font without FreeType for the text tests: fixed advances, metrics set directly and small
// masks of full coverage, so that layouts and glyph positions can be stated exactly.
#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

class FakeFont : public YFont {
public:
    // Every character advances advance pixels unless SetAdvance says otherwise.
    explicit FakeFont(int32_t lineHeight = 10, int32_t ascent = 8, int32_t advance = 10)
        : m_advance(advance)
    {
        SetMetrics(ascent, lineHeight - ascent, lineHeight);
    }

    void SetAdvance(YChar c, int32_t advance) { m_advances[c] = advance; }

    // The mask every character but the space gets (tab and the control characters too, so that
    // drawing one would show): maskWidth x maskHeight at (left, top) from the pen position.
    int32_t maskWidth = 2;
    int32_t maskHeight = 3;
    int32_t left = 1;
    int32_t top = 2;
    // The coverage of mask pixel (x, y); full when not set.
    std::function<uint8_t(int32_t, int32_t)> coverage;
    // GetGlyph of this character throws: a YException, or with foreign a std::runtime_error.
    YChar throwOn = 0;
    bool foreign = false;

    YGlyph* GetGlyph(YChar c) override
    {
        if (throwOn != 0 && c == throwOn) {
            if (foreign)
                throw std::runtime_error("glyph");
            throw YException("glyph");
        }
        std::unique_ptr<YGlyph>& glyph = m_glyphs[c];
        if (!glyph) {
            glyph = std::make_unique<YGlyph>();
            glyph->rendered = 1;
            auto found = m_advances.find(c);
            glyph->advanceX = found == m_advances.end() ? m_advance : found->second;
            glyph->left = left;
            glyph->top = top;
            if (c != 32) {
                glyph->mask = std::make_unique<YAlphaMask>();
                glyph->mask->Create(maskWidth, maskHeight);
                for (int32_t y = 0; y < maskHeight; ++y)
                    for (int32_t x = 0; x < maskWidth; ++x)
                        glyph->mask->SetCoverage(x, y, coverage ? coverage(x, y) : 255);
                glyph->mask->BuildSpans();
            }
        }
        return glyph.get();
    }

private:
    int32_t m_advance;
    std::map<YChar, int32_t> m_advances;
    std::map<YChar, std::unique_ptr<YGlyph>> m_glyphs;
};
