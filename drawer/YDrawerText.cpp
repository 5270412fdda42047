// Text output of the drawer into a bitmap: the layout's lines drawn glyph by glyph through the
// alpha-mask routine of the colour operation.
#include "drawer/YBitmapMask.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"

#include <array>
#include <bit>
#include <bitset>
#include <limits>

namespace {

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// A glyph's mask with its top-left at (x, y). Glyphs beyond the 32-bit plane lie outside every
// bitmap: they are skipped rather than wrapped round onto it.
template <class Op>
void DrawGlyph(YBitmap& target, const YAlphaMask& mask, int64_t x, int64_t y, Op op)
{
    int64_t right = x + mask.GetWidth() - 1;
    int64_t bottom = y + mask.GetHeight() - 1;
    if (x < kMin || y < kMin || right > kMax || bottom > kMax)
        return;
    target.DrawAlphaMask(int32_t(x), int32_t(y), int32_t(right), int32_t(bottom), mask, 0, 0, op);
}

// The glyph run of one colour operation: every line of the layout from its first, until the
// block's line count is reached or the next line would start below the box.
template <class Op> void DrawGlyphRuns(YBitmap& target, YTextLayout& layout, Op op)
{
    YTextSource& source = *layout.source;
    YFont& font = *source.font;
    const int32_t spacing = font.GetCharSpacing();
    for (int32_t lines = 0; layout.lineLength > 0;) {
        int64_t x = layout.lineLeft;
        int64_t y = layout.lineTop + layout.lineAscent - font.GetAscent();
        int64_t remainder = layout.justificationRemainder;
        int32_t blanks = layout.blankCount;
        const int first = layout.LineStart();
        for (int i = first; i < first + layout.drawCount; ++i) {
            YChar c = source.text[i];
            if (c < 32 && c != 9)
                continue;
            const YGlyph& glyph = *font.GetGlyph(c);
            if (glyph.mask)
                DrawGlyph(target, *glyph.mask, x + glyph.left, y + glyph.top, op);
            x += glyph.advanceX + spacing + layout.justificationStep;
            // The blank count may have dropped to 0 or below at a break that was no blank:
            // then there is nothing left to share.
            if ((c == 32 || c == 9) && blanks > 0) {
                int64_t share = remainder / blanks;
                remainder -= share;
                --blanks;
                x += share;
            }
            y += glyph.advanceY;
        }
        if (++lines >= layout.lineCount || layout.nextLineTop > layout.boxBottom)
            break;
        layout.NextLine();
    }
}

// Text is mostly blended over one flat colour, row after row in the same colour, through a few
// dozen coverage values: the blend of each coverage over that background is worked out once and
// kept (per thread) while text colour and background stay the same. Pixels of any other colour
// are blended as they come, so the picture is the one the plain blend gives.
class BlendMemo {
public:
    using Blend = YPixelOp<YColorOp::Alphablend>;

    // A new text: the memo stays when the colour is the one it holds.
    void Start(const Blend& blend) noexcept
    {
        if (std::bit_cast<uint32_t>(blend.color) != m_color) {
            m_color = std::bit_cast<uint32_t>(blend.color);
            m_known.reset();
        }
        m_backgroundChosen = false;
    }

    void Apply(const Blend& blend, YColor& pixel, uint8_t coverage) noexcept
    {
        const uint32_t bits = std::bit_cast<uint32_t>(pixel);
        if (!m_backgroundChosen) {
            // The first pixel a text touches stands for its background.
            m_backgroundChosen = true;
            if (bits != m_background) {
                m_background = bits;
                m_known.reset();
            }
        }
        if (bits != m_background) {
            blend.ApplyTo(pixel, coverage);
            return;
        }
        if (!m_known[coverage]) {
            YColor blended = pixel;
            blend.ApplyTo(blended, coverage);
            m_value[coverage] = blended;
            m_known.set(coverage);
        }
        pixel = m_value[coverage];
    }

private:
    uint32_t m_color = 0;
    uint32_t m_background = 0;
    bool m_backgroundChosen = false;
    std::bitset<256> m_known;
    std::array<YColor, 256> m_value{};
};

// The alpha blend of glyph pixels through the memo.
struct MemoBlendOp {
    BlendMemo::Blend blend;
    BlendMemo* memo;

    void Apply(YBitmap& target, int32_t x, int32_t y, uint8_t coverage) const noexcept
    {
        ApplyTo(target.GetPixels()[size_t(y) * size_t(target.GetWidth()) + size_t(x)], coverage);
    }
    void ApplyTo(YColor& pixel, uint8_t coverage) const noexcept
    {
        memo->Apply(blend, pixel, coverage);
    }
    // Runs of four and more are blended four pixels at a time; shorter ones through the memo.
    void ApplyRun(YColor* pixels, const uint8_t* coverage, int32_t count) const noexcept
    {
        if (count >= 4) {
            blend.ApplyRun(pixels, coverage, count);
            return;
        }
        for (int32_t i = 0; i < count; ++i)
            memo->Apply(blend, pixels[i], coverage[i]);
    }
};

void DrawText(YBitmap& target, YFont& font, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              const YString& text, int32_t flags, YColor color, YColorOp op)
{
    YDispatchColorOp(op, color, [&](auto pixelOp) {
        YTextSource source{text, &font, 0};
        YTextLayout layout;
        layout.Start(x1, y1, x2, y2, &source, flags);
        if constexpr (decltype(pixelOp)::kOp == YColorOp::Alphablend) {
            thread_local BlendMemo memo;
            memo.Start(pixelOp);
            DrawGlyphRuns(target, layout, MemoBlendOp{pixelOp, &memo});
        } else {
            DrawGlyphRuns(target, layout, pixelOp);
        }
    });
}

// One pixel further right or down, held at the end of the 32-bit range.
int32_t Next(int32_t v) noexcept { return v == kMax ? v : v + 1; }

} // namespace

void YDrawerToYBitmap::AlignedTextOut(YFont* font, int32_t x1, int32_t y1, int32_t x2,
                                      int32_t y2, const YString& text, int32_t flags,
                                      YColor color, YColorOp op)
{
    Guarded("YDrawerToYBitmap::AlignedTextOut", [&] {
        if (!m_target || !font)
            return;
        uint8_t shadowAlpha = uint8_t(((color.A + 1) * m_textShadowAlpha) >> 8);
        if (font->GetLineHeight() > 10 && shadowAlpha > 0) {
            YColor shadow{uint8_t(255 - color.B), uint8_t(255 - color.G), uint8_t(255 - color.R),
                          shadowAlpha};
            DrawText(*m_target, *font, Next(x1), Next(y1), Next(x2), Next(y2), text, flags,
                     shadow, op);
        }
        if (color.A > 0)
            DrawText(*m_target, *font, x1, y1, x2, y2, text, flags, color, op);
    });
}
