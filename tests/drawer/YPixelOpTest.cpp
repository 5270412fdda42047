/*
 * Runs the per-pixel colour operators on tiny bitmaps and compares the bytes they leave. Apply
 * sends one pixel through the dispatcher in either form, a colour with a coverage or a source
 * pixel with an alpha, and two tests demand the same result from both: one with worked edge
 * values, one with a repeatable random sweep. The other tests cover the plain blend over its whole
 * input range, the dispatcher's limits, the checker operator, a clipped stretch blit and the
 * operation names. They share no state and can run in any order.
 */
#include "core/YEnumNames.h"
#include "drawer/YCheckerPixelOp.h"
#include "drawer/YColorOpDispatch.h"
#include "graphics/YBitmapRaster.h"
#include "graphics/YPixelOp.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <random>

namespace {

using Op = YColorOp;

// The pixel at (0, 0) of a one-pixel bitmap after op applied colour at amount, in the colour
// form (colour at coverage amount) or the source form (colour as the source pixel, amount as the
// blit's alpha).
YColor Apply(Op op, YColor destination, YColor colour, int amount, bool sourceForm)
{
    YBitmap bitmap(1, 1, false);
    bitmap.GetPixels()[0] = destination;
    bool applied;
    // In the source form the operator's own colour carries nothing but the amount, as its alpha,
    // and the colour arrives as the pixel; the colour form is the reverse. The type of Apply's
    // last argument, YColor or uint8_t, picks the form.
    if (sourceForm)
        applied = YDispatchColorOp(op, {0, 0, 0, uint8_t(amount)},
                                   [&](auto pixelOp) { pixelOp.Apply(bitmap, 0, 0, colour); });
    else
        applied = YDispatchColorOp(
            op, colour, [&](auto pixelOp) { pixelOp.Apply(bitmap, 0, 0, uint8_t(amount)); });
    // If the dispatcher refused op, the bitmap would still hold the destination, which rows such
    // as "black stays black" could not tell from a result.
    EXPECT_TRUE(applied);
    return bitmap.GetColor(0, 0);
}

YColor Bgra(int b, int g, int r, int a) { return {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)}; }

} // namespace

// The blend is (colour * w + pixel * (255 - w)) >> 8. The weights add up to 255 but the shift
// divides by 256, so even a full blend loses a little: 255 * 255 >> 8 = 254, 10 * 255 >> 8 = 9,
// and at weight 0 a pixel of 200 drops to 199. Invert makes 55 of 200, and the blend leaves 54.
TEST(YPixelOp, EdgeValuesInBothForms)
{
    struct Case {
        const char* what;
        Op op;
        YColor destination, colour;
        int amount;
        YColor expected;
    };
    const YColor white = Grey(255);
    // Some rows traced. Overlay over alpha 200: (10 * 100 + 200 * 155) >> 8 = 125, and alpha 200 +
    // 100 stops at 255. Darken with 128 lowers the brightest channel by 255 - 128 = 127, from 200
    // to 73, and the others in proportion: 100 * 73 / 200 = 36. IncContrast with 0: 130 lies 3
    // above 127, 127 + 3 * 17 = 178, blended to 177. LightenByContrast with 127: 100 * 255 / 128 =
    // 199, with no blend after it.
    const Case cases[] = {
        {"opaque white blends to 254, alpha kept", Op::Alphablend, Grey(17, 77), white, 255,
         Grey(254, 77)},
        {"opaque colour loses 1/256", Op::Alphablend, Grey(200), Bgra(10, 20, 30, 255), 255,
         Bgra(9, 19, 29, 255)},
        {"amount 0 still blends", Op::Alphablend, Grey(200, 90), white, 0, Grey(199, 90)},
        {"colour alpha 0 still blends", Op::Alphablend, Grey(200), Grey(255, 0), 255,
         Grey(199)},
        {"multiplies, then blends", Op::Modulate, Grey(200), Grey(128), 255, Grey(99)},
        {"alpha = colour alpha at full amount", Op::Copy, Grey(200), Bgra(10, 20, 30, 128), 255,
         Bgra(10, 20, 30, 128)},
        {"alpha = weight", Op::Copy, Grey(200), Bgra(10, 20, 30, 128), 128,
         Bgra(10, 20, 30, 64)},
        {"amount 0 writes alpha 0", Op::Copy, Grey(200), Bgra(10, 20, 30, 128), 0,
         Bgra(10, 20, 30, 0)},
        {"transparent pixel takes the colour, alpha w", Op::Overlay, Bgra(1, 2, 3, 0),
         Bgra(10, 20, 30, 255), 100, Bgra(10, 20, 30, 100)},
        {"blends and gathers alpha", Op::Overlay, Grey(200, 200), Bgra(10, 20, 30, 255), 100,
         Bgra(125, 128, 132, 255)},
        {"grey colour gives hue 0 at the pixel's saturation and value", Op::Color,
         RGB(0, 0, 255), Grey(100), 255, RGB(254, 0, 0)},
        {"blends towards the inverse", Op::Invert, Grey(200), Grey(0), 255, Grey(54)},
        {"saturates at 255", Op::Add, Grey(10), white, 255, Grey(255)},
        {"adds the weighted colour", Op::Add, Grey(10), Grey(100), 128, Grey(60)},
        {"saturates at 0", Op::Subtract, Grey(200), white, 255, Grey(0)},
        {"black turns grey t", Op::Lighten, Grey(0, 33), Grey(100), 255, Grey(100, 33)},
        {"keeps the channel ratios", Op::Lighten, RGB(100, 50, 0), white, 255,
         RGB(255, 127, 0)},
        {"black stays black", Op::Darken, Grey(0), Grey(30), 255, Grey(0)},
        {"lowers the brightest channel by t", Op::Darken, RGB(200, 100, 50), Grey(128), 255,
         RGB(73, 36, 18)},
        {"brighter destination gives 0", Op::Difference, Grey(150), Grey(100), 255, Grey(0)},
        {"colour minus pixel", Op::Difference, Grey(50), Grey(200), 255, Grey(149)},
        {"colour 255 keeps the pixel", Op::IncContrast, Grey(200), white, 255, Grey(199)},
        {"colour 0 stretches 17 times", Op::IncContrast, Grey(130), Grey(0), 255, Grey(177)},
        {"clamped at 0", Op::IncContrast, Grey(100), Grey(0), 255, Grey(0)},
        {"colour 0 gives 127", Op::DecContrast, Grey(200), Grey(0), 255, Grey(126)},
        {"colour 255 keeps the pixel", Op::DecContrast, Grey(200), white, 255, Grey(199)},
        {"full weight gives 255", Op::LightenByContrast, Grey(0), white, 255, Grey(255)},
        {"divides by 255 - e", Op::LightenByContrast, Grey(100), Grey(127), 255, Grey(199)},
        {"full weight gives 0", Op::DarkenByContrast, Grey(200), Grey(0), 255, Grey(0)},
        {"inverse division", Op::DarkenByContrast, Grey(200), Grey(128), 255, Grey(145)},
        {"below 0 clamps", Op::DarkenByContrast, Grey(100), Grey(128), 255, Grey(0)},
        {"modulo 256", Op::AddAndOverflow, Grey(200, 9), Grey(100), 255, Grey(44, 9)},
        {"amount does not count", Op::AddAndOverflow, Grey(200), Grey(100, 0), 0, Grey(44)},
    };
    for (const Case& c : cases)
        for (bool sourceForm : {false, true})
            EXPECT_EQ(Apply(c.op, c.destination, c.colour, c.amount, sourceForm), c.expected)
                << "op " << int(c.op) << ": " << c.what << (sourceForm ? " (source form)" : "");
}

TEST(YPixelOp, FormsAgreeAndOnlyCopyAndOverlayChangeAlpha)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(20);
    auto byte = [&] { return int(random() & 255); };
    // 0 is None, which has no operator and would fail the check inside Apply.
    for (int op = 1; op <= 16; ++op) {
        for (int i = 0; i < 3000; ++i) {
            YColor d = Bgra(byte(), byte(), byte(), byte());
            YColor c = Bgra(byte(), byte(), byte(), byte());
            int amount = byte();
            YColor colourForm = Apply(Op(op), d, c, amount, false);
            ASSERT_EQ(colourForm, Apply(Op(op), d, c, amount, true)) << "op " << op;
            if (Op(op) != Op::Copy && Op(op) != Op::Overlay) {
                ASSERT_EQ(colourForm.A, d.A) << "op " << op;
            }
            if (Op(op) == Op::AddAndOverflow) {
                // amount and 255 - amount always differ, as their sum is odd, so two different
                // coverages have to give one result.
                ASSERT_EQ(colourForm, Apply(Op(op), d, c, 255 - amount, false));
            }
        }
    }
}

TEST(YPixelOp, AlphablendIsTheByteFormulaInEveryChannelForEveryWeight)
{
    // Every colour byte, pixel byte and weight, with each channel holding different values so
    // that a carry from one channel into the next would show; alpha stays the pixel's.
    int wrong = 0;
    for (int w = 0; w < 256; ++w)
        for (int c = 0; c < 256; ++c)
            for (int d = 0; d < 256; ++d) {
                // Each of these expressions maps the 256 byte values one to one, so every colour
                // channel still meets all 65536 pairs of colour and pixel at each weight. For d =
                // 0 and c = 0 the pixel is 0, 255, 90 and the colour 0, 165, 255.
                const YColor pixel = Bgra(d, 255 - d, d ^ 0x5A, c);
                const YColor colour = Bgra(c, c ^ 0xA5, 255 - c, d);
                const YColor expected{YBlendByte(colour.B, pixel.B, w),
                                      YBlendByte(colour.G, pixel.G, w),
                                      YBlendByte(colour.R, pixel.R, w), pixel.A};
                if (!(YPixelOp<Op::Alphablend>::Combine(pixel, colour, w) == expected))
                    ++wrong;
            }
    EXPECT_EQ(wrong, 0);
}

TEST(YPixelOp, ChangesOnlyThePixelAtColumnXOfRowY)
{
    // With 5 columns and 4 rows both (3, 2) and the swapped (2, 3) lie inside, so exchanged
    // coordinates would show. The test counts on a new bitmap holding zeros.
    YBitmap bitmap(5, 4, false);
    YPixelOp<Op::Copy>{Grey(255)}.Apply(bitmap, 3, 2, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.GetColor(x, y), x == 3 && y == 2 ? Grey(255) : Bgra(0, 0, 0, 0))
                << x << ", " << y;
}

TEST(YColorOpDispatch, PicksTheMemberOfOperations1To16Only)
{
    // Both sides of each limit, and far values: 1000 cut to its low four bits would pass as 8.
    for (int value : {INT_MIN, -1, 0, 1, 2, 8, 15, 16, 17, 1000}) {
        int calls = 0;
        YColorOp seen = Op::None;
        YColor held{};
        bool called = YDispatchColorOp(Op(value), Bgra(1, 2, 3, 4), [&](auto pixelOp) {
            ++calls;
            seen = pixelOp.kOp;
            held = pixelOp.color;
        });
        bool valid = value >= 1 && value <= 16;
        EXPECT_EQ(called, valid) << value;
        EXPECT_EQ(calls, valid ? 1 : 0) << value;
        if (valid) {
            EXPECT_EQ(int(seen), value);
            EXPECT_EQ(held, Bgra(1, 2, 3, 4));
        }
    }
}

TEST(YCheckerPixelOp, AlternatesAlongRowsAndColumnsAndRepeatsAlongTheFallingDiagonal)
{
    // The choice follows the parity of x + y, constant along a diagonal of slope -1. Opaque
    // colours leave 254 or 0: which one landed is plain to see.
    YCheckerPixelOp checker{Grey(255), Grey(0)};
    YBitmap bitmap = MakeBitmap(6, 6, [](int, int) { return Grey(100, 7); });
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            checker.Apply(bitmap, x, y, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bitmap.GetColor(x, y), (x + y) % 2 ? Grey(0, 7) : Grey(254, 7))
                << x << ", " << y;
}

TEST(YCheckerPixelOp, BlendsByTheChosenColoursAlphaWhateverTheCoverage)
{
    YCheckerPixelOp checker{Grey(100, 128), Grey(50, 0)};
    for (int coverage : {0, 255}) {
        // A new bitmap for each coverage, because a second blend over the 149 would give (100 *
        // 128 + 149 * 127) >> 8 = 123.
        YBitmap bitmap = MakeBitmap(2, 1, [](int, int) { return Grey(200, 9); });
        checker.Apply(bitmap, 0, 0, uint8_t(coverage));
        checker.Apply(bitmap, 1, 0, uint8_t(coverage));
        // (100 * 128 + 200 * 127) >> 8 = 149; alpha 0 leaves (200 * 255) >> 8.
        EXPECT_EQ(bitmap.GetColor(0, 0), Grey(149, 9)) << coverage;
        EXPECT_EQ(bitmap.GetColor(1, 0), Grey(199, 9)) << coverage;
    }
}

TEST(YPixelOp, StretchBltAppliesTheSourceFormOncePerClippedPixelInRowOrder)
{
    YBitmap source = MakeBitmap(3, 3, [](int x, int y) { return Grey(x * 40 + y * 100); });
    YBitmap target(8, 8, false);
    // The blit covers columns 1 to 3 and rows 2 to 4; the clip leaves columns 2 and 3 of rows 3
    // and 4.
    target.SetClipRect({2, 3, 4, 4});
    std::vector<Plot> plots;
    // The same size at the origin: each pixel samples its own source position.
    target.StretchBlt(1, 2, 3, 4, source, 0.0f, 0.0f, 2.0f, 2.0f, RecordingOp{&plots});
    std::vector<Plot> expected;
    // Clipping must not shift the sampling: target (2, 3) still reads source (1, 1). Comparing
    // whole vectors checks order and count too.
    for (int y = 3; y <= 4; ++y)
        for (int x = 2; x <= 3; ++x)
            expected.push_back(
                Sourced(x, y, source.SampleBilinear(float(x - 1), float(y - 2))));
    EXPECT_EQ(plots, expected);
}

TEST(YColorOp, NamesMatchTheOperations)
{
    // The names live with the other enumeration names; the values here.
    struct Case { const char* name; YColorOp op; };
    for (Case c : {Case{"None", Op::None}, Case{"Copy", Op::Copy}, Case{"color", Op::Color},
                   Case{"Difference", Op::Difference}, Case{"AddAndOverflow", Op::AddAndOverflow},
                   Case{"", Op::Alphablend}})
        EXPECT_EQ(YParseIdentifier<YColorOp>(c.name), c.op) << c.name;
    // Two operations sharing a name would fail here, since parsing gives back one value.
    for (int value = 0; value <= 16; ++value)
        EXPECT_EQ(int(YParseIdentifier<YColorOp>(YIdentifierName(YColorOp(value)))), value);
}
