#pragma once
// Stand-in for the alpha mask being built alongside: only what glyph rendering and its tests use.
#include "core/YList.h"
#include "graphics/YBaseBitmap.h"
#include <cstdint>
#include <memory>
#include <vector>

struct YAlphaMaskSpan {
    int32_t y;
    int32_t first;
    int32_t last;
    bool operator==(const YAlphaMaskSpan&) const = default;
};

class YAlphaMask : public YBaseBitmap {
public:
    void Create(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
        m_values.assign(size_t(width) * height, 0);
        m_clip = {0, 0, width - 1, height - 1};
    }
    uint8_t GetCoverage(int32_t x, int32_t y) const noexcept { return m_values[size_t(y) * m_width + x]; }
    void SetCoverage(int32_t x, int32_t y, uint8_t value) { m_values[size_t(y) * m_width + x] = value; }
    void BuildSpans()
    {
        m_spans = std::make_unique<YList<YAlphaMaskSpan>>();
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width;) {
                if (!GetCoverage(x, y)) { ++x; continue; }
                int j = x + 1;
                while (j < m_width && GetCoverage(j, y)) ++j;
                m_spans->Add({y, x, j - 1});
                x = j;
            }
    }
    const YList<YAlphaMaskSpan>* GetSpans() const noexcept { return m_spans.get(); }

private:
    std::vector<uint8_t> m_values;
    std::unique_ptr<YList<YAlphaMaskSpan>> m_spans;
};
