/*
 * Pins the exact integer results of the colour conversions and of the bitmap adjustments. Tables
 * pair an input with its expected colour, including values that rounding moves away from the
 * ideal, so a change to the arithmetic shows at once. ToHSV and FromHSV wrap the output-parameter
 * calls for use in one expression, and RowOf makes small bitmaps. Other tests cover which pixels
 * or palette entries an adjustment reaches.
 */
#include "core/YTextConversion.h"
#include "graphics/YBitmap.h"
#include "graphics/YColorOps.h"
#include "tests/graphics/YGraphicsTestSupport.h"
#include "tests/support/YTestText.h"

#include <array>
#include <climits>
#include <gtest/gtest.h>
#include <tuple>

namespace {

struct HSV {
    int h, s, v;
    bool operator==(const HSV&) const = default;
};

void PrintTo(const HSV& c, std::ostream* out)
{
    *out << "{h " << c.h << ", s " << c.s << ", v " << c.v << '}';
}

HSV ToHSV(YColor c)
{
    uint8_t h, s, v;
    YColorToHSV(c, h, s, v);
    return {h, s, v};
}

YColor FromHSV(HSV hsv, int alpha = 42)
{
    // YColorFromHSV writes the three colour channels and leaves alpha alone, so the colour needs
    // its alpha beforehand. The default of 42 is neither 0 nor 255, so a forced alpha would show.
    YColor c = Grey(0, alpha);
    YColorFromHSV(c, uint8_t(hsv.h), uint8_t(hsv.s), uint8_t(hsv.v));
    return c;
}

// A one-row bitmap holding the given colours.
YBitmap RowOf(std::initializer_list<YColor> colors)
{
    std::vector<YColor> list(colors);
    return MakeBitmap(int(list.size()), 1, [&](int x, int) { return list[x]; });
}

} // namespace

TEST(YColorOps, ToHSV)
{
    // Hue fills a byte, with green at 85 and blue at 170. RGB(255, 0, 128) lies 21 below red, and
    // 256 - 21 gives 235. Saturation is 255 * (max - min) / max, so 10, 20, 30 has 255 * 20 / 30 =
    // 170; black has to give 0 without dividing by its maximum.
    struct Case { YColor color; HSV expected; };
    for (const Case& c : {
             Case{RGB(255, 0, 128), {235, 255, 255}},  // a negative hue wraps
             Case{RGB(10, 20, 30), {149, 170, 30}},
             Case{RGB(0, 255, 0), {85, 255, 255}},
             Case{RGB(0, 0, 255), {170, 255, 255}},
             Case{RGB(255, 255, 0), {42, 255, 255}},
             Case{Grey(77), {0, 0, 77}},
             Case{Grey(0), {0, 0, 0}},
         })
        EXPECT_EQ(ToHSV(c.color), c.expected) << testing::PrintToString(c.color);
}

TEST(YColorOps, FromHSVKeepsAlpha)
{
    struct Case { HSV hsv; YColor expected; };
    for (const Case& c : {
             Case{{149, 170, 30}, RGB(10, 20, 30, 42)},   // the round trip of 10, 20, 30
             Case{{85, 255, 255}, RGB(1, 255, 0, 42)},    // pure green does not come back
             Case{{170, 255, 255}, RGB(0, 3, 255, 42)},   // nor pure blue
             Case{{0, 255, 255}, RGB(255, 0, 0, 42)},
             Case{{255, 255, 255}, RGB(255, 0, 5, 42)},
             Case{{123, 0, 77}, Grey(77, 42)},            // no saturation: grey whatever the hue
         })
        EXPECT_EQ(FromHSV(c.hsv), c.expected) << testing::PrintToString(c.hsv);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(FromHSV(ToHSV(Grey(v)), 255), Grey(v)) << v;
    EXPECT_EQ(FromHSV(ToHSV(RGB(255, 0, 0)), 255), RGB(255, 0, 0));
}

TEST(YColorOps, ContrastColorIsOpaqueBlackOrWhite)
{
    const YColor black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    // A grey's luma is its value times 65535, so 128 gives 8388480, under the middle of 2^23 =
    // 8388608, and 129 gives 8454015, over it. Dark colours get white and light ones black.
    struct Case { YColor color; YColor expected; };
    for (const Case& c : {
             Case{Grey(128), white},  // luma 8388480, just below half
             Case{Grey(129), black},
             Case{Grey(128, 0), white},
             Case{Grey(129, 0), black},  // alpha does not count
             Case{RGB(0, 0, 255), white},
             Case{RGB(255, 255, 0), black},
         })
        EXPECT_EQ(YColorGetContrastColor(c.color), c.expected)
            << testing::PrintToString(c.color);
}

TEST(YColorOps, TextAndGDIForms)
{
    EXPECT_EQ(U16(YColorToText(RGB(255, 128, 0))), u"FF8000FF");
    EXPECT_EQ(U16(YColorToText(RGB(10, 11, 12, 13))), u"0A0B0C0D");
    for (YColor c : {RGB(255, 128, 0), RGB(1, 2, 3, 4), Grey(0, 0)})
        EXPECT_EQ(YColorFromHexText(YColorToText(c)), c);
    EXPECT_EQ(YColorToGDI(RGB(0x11, 0x22, 0x33, 0xFF)), 0x00332211u);
}

TEST(YColorAdjust, ChangeContrast)
{
    // The cases fit (channel - 127) * contrast / 255 + 127 + brightness, clamped to 0 to 255.
    // Contrast 255 is thus neutral and 0 flattens everything to 127; 510 on 250 gives 123 * 2 +
    // 127 = 373, cut to 255. With INT_MAX the product needs more than 32 bits.
    struct Case { int contrast, brightness, channel, expected; };
    for (Case c : {
             Case{255, 0, 200, 200}, Case{255, 0, 0, 0}, Case{255, 0, 255, 255},  // unchanged
             Case{0, 0, 0, 127}, Case{0, 0, 255, 127},
             Case{128, 0, 0, 64},      // -63.75 truncates toward zero to -63
             Case{128, 0, 255, 191},
             Case{510, 0, 10, 0}, Case{510, 0, 250, 255},  // clamped
             Case{255, 100, 200, 255}, Case{255, -300, 200, 0}, Case{255, 10, 100, 110},
             Case{INT_MAX, 0, 0, 0}, Case{INT_MAX, 0, 255, 255},  // no overflow
         }) {
        YBitmap b = RowOf({RGB(c.channel, c.channel, c.channel, 77)});
        b.ChangeContrast(c.contrast, c.brightness);
        EXPECT_EQ(b.GetColor(0, 0), Grey(c.expected, 77))
            << c.contrast << ", " << c.brightness << " on " << c.channel;
    }
}

TEST(YColorAdjust, ChangeContrastTouchesOnlyTheClipRectAndNoPalette)
{
    YBitmap b = MakeBitmap(3, 3, [](int, int) { return Grey(200); });
    b.SetClipRect({1, 1, 1, 2});
    b.ChangeContrast(0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.GetColor(x, y), Grey(x == 1 && y >= 1 ? 127 : 200)) << x << ", " << y;

    std::array<YColor, 256> palette;
    palette.fill(Grey(200));
    YBitmap p;
    p.CreatePaletted({2, 2}, palette.data());
    // A paletted bitmap is left as it is, unlike with the saturation and colorize calls, which
    // change its palette.
    p.ChangeContrast(0, 0);
    EXPECT_EQ(p.GetPalette()[0], Grey(200));
}

TEST(YColorAdjust, ChangeSaturation)
{
    // Saturation is multiplied by the factor first, then the addend is added and the result
    // clamped. For grey 50 that's 0 * 0 + 100 = 100, which gives 50 * (255 - 100) / 255 = 30 in
    // green and blue.
    struct Case { int addend; float factor; YColor pixel, expected; };
    for (const Case& c : {
             Case{0, 1.0f, RGB(0, 255, 0, 9), RGB(1, 255, 0, 9)},   // the HSV round trip
             Case{-255, 1.0f, RGB(10, 200, 30, 9), Grey(200, 9)},  // grey, the value kept
             Case{0, 0.0f, RGB(255, 0, 128), Grey(255)},
             Case{0, 2.0f, RGB(10, 20, 30), FromHSV({149, 255, 30}, 255)},  // clamped at 255
             Case{0, 0.5f, RGB(10, 20, 30), FromHSV({149, 85, 30}, 255)},
             Case{100, 0.0f, Grey(50), RGB(50, 30, 30)},  // a grey has hue 0: red
         }) {
        YBitmap b = RowOf({c.pixel});
        b.ChangeSaturation(c.addend, c.factor);
        EXPECT_EQ(b.GetColor(0, 0), c.expected) << c.addend << ", " << c.factor;
    }
}

TEST(YColorAdjust, SaturationAndColorizeCoverTheWholeBitmapOrPalette)
{
    using Adjust = void (*)(YBitmap&);
    struct Case { Adjust adjust; YColor expected; };
    // Green 200: no saturation left; hue 0 of a grey colour (red) kept saturated; the grey itself.
    const Case cases[] = {
        {[](YBitmap& b) { b.ChangeSaturation(-255, 1.0f); }, Grey(200, 33)},
        {[](YBitmap& b) { b.Colorize(Grey(128)); }, RGB(199, 0, 0, 33)},
        {[](YBitmap& b) { b.ColorizeWithSaturation(Grey(128)); }, Grey(199, 33)},
    };
    for (const Case& c : cases) {
        YBitmap b = MakeBitmap(2, 2, [](int, int) { return RGB(0, 200, 0, 33); });
        // A clip of one pixel would leave three unchanged if it counted, but these adjustments
        // ignore it, unlike ChangeContrast. The alpha system bitmap is made first so that its
        // removal can be seen.
        b.SetClipRect({0, 0, 0, 0});
        b.CreateAlphaSysBitmap();
        c.adjust(b);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.GetPixels()[i], c.expected) << i;
        EXPECT_EQ(b.GetAlphaSysBitmap(), nullptr);

        std::array<YColor, 256> palette;
        palette.fill(RGB(0, 200, 0, 33));
        YBitmap p;
        p.CreatePaletted({2, 1}, palette.data());
        c.adjust(p);
        EXPECT_EQ(p.GetPalette()[255], c.expected);
        EXPECT_EQ(p.GetIndices()[1], 0);
    }
}

TEST(YColorAdjust, Colorize)
{
    // Each channel becomes (old * (255 - strength) + new * strength) / 256, the strength being the
    // colour's alpha. For blue at 128 on red, the new colour is RGB(0, 3, 255) after the HSV round
    // trip, so red is 255 * 127 / 256 = 126, green 3 * 128 / 256 = 1 and blue 255 * 128 / 256 =
    // 127. Strength 0 must skip this, or 200 would become 199.
    struct Case { YColor color, pixel, expected; bool withSaturation; };
    const YColor blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    for (const Case& c : {
             // Strength 0 changes nothing.
             Case{RGB(0, 0, 255, 0), RGB(200, 100, 50, 7), RGB(200, 100, 50, 7), false},
             Case{RGB(0, 0, 255, 0), RGB(200, 100, 50, 7), RGB(200, 100, 50, 7), true},
             // Full strength keeps nothing of the old channel and loses 1/256 of the new one.
             Case{blue, RGB(255, 255, 255, 7), RGB(254, 254, 254, 7), false},
             Case{blue, RGB(255, 0, 0, 7), RGB(0, 2, 254, 7), false},
             Case{RGB(0, 0, 255, 128), RGB(255, 0, 0, 7), RGB(126, 1, 127, 7), false},
             // With saturation a grey pixel takes the colour's saturation too.
             Case{red, Grey(100), Grey(99), false},
             Case{red, Grey(100), RGB(99, 0, 0), true},
         }) {
        YBitmap b = RowOf({c.pixel});
        if (c.withSaturation)
            b.ColorizeWithSaturation(c.color);
        else
            b.Colorize(c.color);
        EXPECT_EQ(b.GetColor(0, 0), c.expected)
            << testing::PrintToString(c.color) << " on " << testing::PrintToString(c.pixel);
    }
}

// The record's own operations give what the colour operations give.
TEST(YColorOps, RecordMembersAnswerAsTheOperations)
{
    for (YColor c : {RGB(255, 128, 0), RGB(128, 128, 128), RGB(1, 2, 3, 4), Grey(0, 0)}) {
        EXPECT_EQ(c.GetContrastColor(), YColorGetContrastColor(c));
        EXPECT_EQ(U16(c.ToText()), U16(YColorToText(c)));
        uint8_t h1, s1, v1, h2, s2, v2;
        c.ToHSV(h1, s1, v1);
        YColorToHSV(c, h2, s2, v2);
        EXPECT_EQ(std::tuple(h1, s1, v1), std::tuple(h2, s2, v2));
        // Both copies start from the same colour, so comparing them covers the alpha that neither
        // call may change.
        YColor a = c, b = c;
        a.FromHSV(40, 200, 180);
        YColorFromHSV(b, 40, 200, 180);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.A, c.A);
    }
}
