/*
 * Paints into a bitmap that the drawer owns, so a test can lay out and draw a tree and then read
 * back single pixels. The constructor prepares the target, fonts, icons and bitmaps; the overrides
 * hand out pointers into these members, valid as long as the drawer lives. Glyph masks pass
 * through DrawAlphaMask, which logs their position in masks before drawing. That log grows over
 * successive draws, so a test that draws twice clears it in between.
 */
#pragma once
// A bitmap drawer that answers the style queries itself, so STML trees lay out and paint without
// windows: fixed-metric fonts, a metric table, eight distinct colours, solid icons and bitmaps of
// known sizes, and settable scale factors.
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YBitmap.h"
#include "tests/drawer/YFakeFont.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class STMLTestDrawer : public YDrawerToYBitmap {
public:
    // Fonts: normal, bold (advance 12), italic, small (8 high, advance 8) and four large ones
    // (20 high, ascent 16, advance 20). Normal: 10 high, ascent 8, advance 10.
    static constexpr int32_t kIconWidth = 12, kIconHeight = 10;
    // Differs from the icon size, so mixing up the two kinds changes the layout.
    static constexpr int32_t kBitmapWidth = 16, kBitmapHeight = 14;

    explicit STMLTestDrawer(int32_t width = 400, int32_t height = 300)
    {
        m_target.Create(YSize{width, height}, false);
        m_target.Fill(kBackground);
        SetTarget(&m_target);
        for (int i = 0; i < 8; ++i) {
            // The arguments are height, ascent and advance, so the small font has ascent 6.
            if (i == 3)
                m_fonts[i] = std::make_unique<FakeFont>(8, 6, 8);
            else if (i >= 4)
                m_fonts[i] = std::make_unique<FakeFont>(20, 16, 20);
            else
                m_fonts[i] = std::make_unique<FakeFont>(10, 8, i == 1 ? 12 : 10);
        }
        for (int i = 0; i < 53; ++i) {
            m_icons[i].Create(YSize{kIconWidth, kIconHeight}, false);
            // The index is the first colour component, so one pixel tells which icon was drawn.
            m_icons[i].Fill(IconColor(i));
        }
        for (int i = 0; i < 5; ++i) {
            m_bitmaps[i].Create(YSize{kBitmapWidth, kBitmapHeight}, false);
            m_bitmaps[i].Fill(YColor{uint8_t(i), 200, 0, 255});
        }
    }

    static constexpr YColor kBackground{255, 255, 255, 255};
    static YColor StdColor(int index)
    {
        static const YColor kColors[8] = {
            {0, 0, 0, 255},   {128, 128, 128, 255}, {200, 100, 0, 255}, {230, 230, 230, 255},
            {40, 40, 40, 255}, {0, 0, 255, 255},    {0, 255, 0, 255},   {255, 0, 0, 255}};
        // The mask wraps any index into the table: 8 gives entry 0.
        return kColors[index & 7];
    }
    static YColor IconColor(int index) { return YColor{uint8_t(index), 50, 100, 255}; }

    YFont* GetStdFont(YStdFont index) override
    {
        int i = int(index);
        // An unknown index falls back to the normal font, while icons and bitmaps return null.
        return i >= 0 && i < 8 ? m_fonts[i].get() : m_fonts[0].get();
    }
    // Unchecked, so the index must be 0 to 7.
    FakeFont& Font(int index) { return *m_fonts[index]; }
    YColor GetStdColor(YStdColor index) override { return StdColor(int(index)); }
    // Gives each index its own value: metric 19 is 29.
    int32_t GetMetric(int32_t index) override { return 10 + index; }
    YBitmap* GetStdIcon(YStdIcon index) override
    {
        int i = int(index);
        return i >= 0 && i < 53 ? &m_icons[i] : nullptr;
    }
    YBitmap* GetStdBitmap(YStdBitmap index) override
    {
        int i = int(index);
        return i >= 0 && i < 5 ? &m_bitmaps[i] : nullptr;
    }
    int32_t GetStateAlpha() override { return 255; }
    int32_t ScaleX(int32_t value) override { return Scale(value, scaleX); }
    int32_t ScaleY(int32_t value) override { return Scale(value, scaleY); }

    // Records where each glyph mask goes, then draws it.
    void DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YAlphaMask* mask,
                       int32_t sx, int32_t sy, YColor color, YColorOp op) override
    {
        // Logged first, so the entry holds the requested corner whatever the base class then
        // draws.
        masks.push_back(YPoint{x1, y1});
        YDrawerToYBitmap::DrawAlphaMask(x1, y1, x2, y2, mask, sx, sy, color, op);
    }

    YBitmap& Bitmap() { return m_target; }
    YColor Pixel(int x, int y) { return m_target.GetColor(x, y); }

    // Percent factors of ScaleX and ScaleY.
    int32_t scaleX = 100;
    int32_t scaleY = 100;
    std::vector<YPoint> masks;

private:
    static int32_t Scale(int32_t value, int32_t factor)
    {
        // The product needs 64 bits: 2000000000 at 150 percent is 3000000000, which the clamp
        // limits to 2147483647. Division truncates towards zero, so 7 at 150 gives 10 and -7 gives
        // -10.
        int64_t scaled = int64_t(value) * factor / 100;
        return int32_t(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max()));
    }

    YBitmap m_target;
    std::unique_ptr<FakeFont> m_fonts[8];
    YBitmap m_icons[53];
    YBitmap m_bitmaps[5];
};
