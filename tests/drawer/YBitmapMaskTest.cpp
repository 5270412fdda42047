// Drawing one colour through an alpha mask, with and without its span list.
#include "drawer/YBitmapMask.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The mask becomes rows of coverage characters: '.' 0, '#' 255, a digit d 25 * d.
void MakeMask(YAlphaMask& mask, const std::vector<std::string>& rows, bool spans)
{
    // The first row sets the width, so rows needs at least one entry and none may be longer than
    // the first.
    mask.Create(int32_t(rows[0].size()), int32_t(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            char c = rows[y][x];
            mask.SetCoverage(int32_t(x), int32_t(y),
                             uint8_t(c == '.' ? 0 : c == '#' ? 255 : 25 * (c - '0')));
        }
    // BuildSpans comes last because the spans describe the coverages stored above.
    if (spans)
        mask.BuildSpans();
}

} // namespace

TEST(YBitmapMask, SpansVisitOnlyCoveredPixelsAndWithoutThemEveryPixelIsVisited)
{
    const std::vector<std::string> rows = {".#4.", "....", "#..8"};
    const YColor below{200, 200, 200, 90};
    // The uncovered pixel shows whether coverage 0 was visited, since neither operator is harmless
    // there: Alphablend gives 200 * 255 >> 8 = 199, Copy stores the colour with alpha 0. At
    // coverage 100 the blend is (255 * 100 + 200 * 155) >> 8 = 220.
    struct Case {
        const char* name;
        bool spans;
        YColorOp op;
        YColor colour;
        YColor full, partial, uncovered;  // at (1, 0) 255, (2, 0) 100, (0, 1) 0
    } cases[] = {
        {"Alphablend with spans", true, YColorOp::Alphablend, {255, 255, 255, 255},
         {254, 254, 254, 90}, {220, 220, 220, 90}, below},
        {"Alphablend without spans", false, YColorOp::Alphablend, {255, 255, 255, 255},
         {254, 254, 254, 90}, {220, 220, 220, 90}, {199, 199, 199, 90}},
        {"Copy with spans", true, YColorOp::Copy, {10, 20, 30, 255}, {10, 20, 30, 255},
         {10, 20, 30, 100}, below},
        {"Copy without spans", false, YColorOp::Copy, {10, 20, 30, 255}, {10, 20, 30, 255},
         {10, 20, 30, 100}, {10, 20, 30, 0}},
    };
    for (const Case& c : cases) {
        YAlphaMask mask;
        MakeMask(mask, rows, c.spans);
        YBitmap b = Filled(6, 5, below);
        // Mask pixel (0, 0) lands on (1, 1), so the mask pixels named in Case are read one column
        // and one row further on; (0, 0) and (5, 4) lie outside the rectangle.
        YDrawerToYBitmap(&b).DrawAlphaMask(1, 1, 4, 3, &mask, 0, 0, c.colour, c.op);
        EXPECT_EQ(b.GetColor(2, 1), c.full) << c.name;
        EXPECT_EQ(b.GetColor(3, 1), c.partial) << c.name;
        EXPECT_EQ(b.GetColor(1, 2), c.uncovered) << c.name;
        EXPECT_EQ(b.GetColor(0, 0), below) << c.name;
        EXPECT_EQ(b.GetColor(5, 4), below) << c.name;
    }
}

TEST(YBitmapMask, AddAndOverflowAddsInFullWhereverItVisits)
{
    // The digit 1 is coverage 25, yet its pixel gets the whole 100 as well: 200 + 100 - 256 = 44.
    // With spans the '.' pixels keep their colour, without them they change too.
    const std::vector<std::string> rows = {"#1.", ".#.", "..9"};
    for (bool spans : {true, false}) {
        YAlphaMask mask;
        MakeMask(mask, rows, spans);
        YBitmap b = Filled(3, 3, RGB(10, 0, 200, 77));
        YDrawerToYBitmap(&b).DrawAlphaMask(0, 0, 2, 2, &mask, 0, 0, RGB(100, 100, 100, 0),
                                           YColorOp::AddAndOverflow);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                bool visited = !spans || rows[y][x] != '.';
                EXPECT_EQ(b.GetColor(x, y), visited ? RGB(110, 100, 44, 77) : RGB(10, 0, 200, 77))
                    << (spans ? "spans " : "no spans ") << x << ' ' << y;
            }
    }
}

TEST(YBitmapMask, GlyphWhoseFirstRowsLieAboveTheClipStartsAtTheFirstVisibleRow)
{
    // A glyph at (2, 1); the clip starts at row 3 and column 3, so glyph rows 0 and 1 and
    // column 0 are cut off.
    const std::vector<std::string> rows = {"##.", "#.#", ".##", "#.9", "..#"};
    YAlphaMask glyph;
    MakeMask(glyph, rows, true);
    YBitmap b(10, 10, false);
    b.SetClipRect({3, 3, 9, 5});
    std::vector<Plot> plots;
    // Bitmap row 3 is glyph row 2, ".##", whose column 0 the clip removes. In row 4 the '.' at
    // column 3 is skipped, which leaves the 225 of the digit 9.
    b.DrawAlphaMask(2, 1, 4, 5, glyph, 0, 0, RecordingOp{&plots});
    EXPECT_EQ(plots, (std::vector<Plot>{Covered(3, 3, 255), Covered(4, 3, 255),
                                        Covered(4, 4, 225), Covered(4, 5, 255)}));

    // Mask point and destination move together; without spans row 3 is visited in full.
    YAlphaMask plain;
    MakeMask(plain, rows, false);
    plots.clear();
    b.SetClipRect({0, 0, 9, 9});
    // The rectangle is 5 x 5, but from mask point (1, 3) just 2 columns and 2 rows of the mask
    // remain, so four calls are made, two of them at coverage 0.
    b.DrawAlphaMask(5, 5, 9, 9, plain, 1, 3, RecordingOp{&plots});
    EXPECT_EQ(plots, (std::vector<Plot>{Covered(5, 5, 0), Covered(6, 5, 225), Covered(5, 6, 0),
                                        Covered(6, 6, 255)}));
}

TEST(YBitmapMask, NothingIsDrawnWithoutAMaskOrOutsideIt)
{
    const YColor below{1, 2, 3, 4};
    YAlphaMask mask;
    MakeMask(mask, {"##", "##"}, true);
    YAlphaMask empty;
    YBitmap b = Filled(4, 4, below);
    YDrawerToYBitmap drawer(&b);
    // The calls share one bitmap, which the loop after them checks. They cover a null mask, one
    // never created, source points past the right and bottom edge of the 2 x 2 mask, no operation
    // and a reversed rectangle.
    drawer.DrawAlphaMask(0, 0, 3, 3, nullptr, 0, 0, {9, 9, 9, 255}, YColorOp::Copy);
    drawer.DrawAlphaMask(0, 0, 3, 3, &empty, 0, 0, {9, 9, 9, 255}, YColorOp::Copy);
    drawer.DrawAlphaMask(0, 0, 3, 3, &mask, 2, 0, {9, 9, 9, 255}, YColorOp::Copy);
    drawer.DrawAlphaMask(0, 0, 3, 3, &mask, 0, 5, {9, 9, 9, 255}, YColorOp::Copy);
    drawer.DrawAlphaMask(0, 0, 3, 3, &mask, 0, 0, {9, 9, 9, 255}, YColorOp::None);
    drawer.DrawAlphaMask(3, 3, 2, 3, &mask, 0, 0, {9, 9, 9, 255}, YColorOp::Copy);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.GetColor(x, y), below) << x << ' ' << y;
    // A drawer without a bitmap has to return quietly; there is no pixel to compare.
    YDrawerToYBitmap().DrawAlphaMask(0, 0, 3, 3, &mask, 0, 0, {9, 9, 9, 255}, YColorOp::Copy);
}

TEST(YBitmapMask, RowPathAgreesWithThePerPixelPathForEveryOperation)
{
    // Masks wider and taller than a 16-pixel sector, with uncovered gaps, uniform sectors and
    // partial ones, drawn partly outside the clip and from inner source points.
    std::mt19937 random(62);
    auto byte = [&] { return int(random() % 256); };
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + int(random() % 40), h = 1 + int(random() % 36);
        YAlphaMask mask;
        mask.Create(w, h);
        const int style = round % 3;  // 0 gradient, 1 sparse, 2 one full sector
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Style 2 fills the sector at the origin with 255 and the rest with 0, 100 and
                // 200, style 1 leaves about three pixels in four uncovered, and style 0 steps
                // through the byte range.
                int coverage = style == 0   ? (x * 13 + y * 7) % 256
                               : style == 1 ? (random() % 4 == 0 ? int(random() % 256) : 0)
                                            : (x < 16 && y < 16 ? 255 : (x + y) % 3 * 100);
                mask.SetCoverage(x, y, uint8_t(coverage));
            }
        mask.BuildSpans();
        const YRect clip{int(random() % 8), int(random() % 8), 30 + int(random() % 20),
                         30 + int(random() % 20)};
        const int x = int(random() % 60) - 15, y = int(random() % 60) - 15;
        const int sx = int(random() % 4), sy = int(random() % 4);
        const YColor colour = RGB(byte(), byte(), byte(), byte());
        // Operations 1 to 16 come round every 16 rounds and styles every 3, so the first 48 rounds
        // pair every operation with every style.
        const YColorOp op = YColorOp(1 + round % 16);
        YBitmap fast = MakeBitmap(64, 64, [&](int px, int py) {
            return RGB(px * 4, py * 4, (px ^ py) & 255, 100 + px);
        });
        YBitmap plain = MakeBitmap(64, 64, [&](int px, int py) { return fast.GetColor(px, py); });
        fast.SetClipRect(clip);
        plain.SetClipRect(clip);
        YDispatchColorOp(op, colour, [&](auto pixelOp) {
            // The rectangle is three pixels wider and taller than the mask, so the mask's edge has
            // to end the drawing. PerPixelOp wraps the same operator, which makes the second call
            // the reference for the first.
            fast.DrawAlphaMask(x, y, x + w + 2, y + h + 2, mask, sx, sy, pixelOp);
            plain.DrawAlphaMask(x, y, x + w + 2, y + h + 2, mask, sx, sy,
                                PerPixelOp<decltype(pixelOp)>{pixelOp});
        });
        // Counting first gives one message per round instead of one per pixel. The whole bitmap is
        // compared, so a write outside the clip by one of the two counts as well.
        int differing = 0;
        for (int py = 0; py < 64; ++py)
            for (int px = 0; px < 64; ++px)
                if (!(fast.GetColor(px, py) == plain.GetColor(px, py)))
                    ++differing;
        ASSERT_EQ(differing, 0) << "round " << round << ", op " << int(op) << ", mask " << w
                                << " x " << h << " at " << x << ", " << y;
    }
}
