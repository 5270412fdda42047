/*
 * Draws on small bitmaps through the YGdi functions and compares the resulting pixels, regions,
 * return values and error codes with exact expectations. A typical test makes a bitmap, selects it
 * into a memory context, draws, and reads the pixels back as numbers or as rows of characters.
 * Contexts sit in inner scopes or are deleted explicitly, because a bitmap cannot be deleted while
 * one still holds it. The last error, the call log, injected failures and the object count are
 * shared by all calls, so tests reset them or compare them with a value taken at the start.
 */
#include "platform/YPlatformGDI.h"
#include "tests/support/YTestGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr YGdiColor kRed = 0x0000FF;    // pen
constexpr YGdiColor kGreen = 0x00FF00;  // brush
// Colours passed to drawing calls hold red in the low byte, while pixels hold alpha, red, green
// and blue from the top byte down. So the pen's 0x0000FF arrives as 0xFFFF0000, with full alpha.
constexpr uint32_t kRedPixel = 0xFFFF0000;
constexpr uint32_t kGreenPixel = 0xFF00FF00;

// The bitmap as rows of characters: '.' untouched, 'o' pen, '#' brush, '?' anything else.
std::vector<std::string> Picture(YGdiHandle bitmap)
{
    YGdiBitmapData data{};
    YGdi::GetObject(bitmap, data);
    std::vector<uint32_t> pixels = ReadPixels32(bitmap);
    std::vector<std::string> rows;
    for (int y = 0; y < data.height; ++y) {
        std::string row;
        for (int x = 0; x < data.width; ++x) {
            uint32_t p = pixels[size_t(y * data.width + x)];
            // Untouched pixels can be told apart because the bitmap starts at zero and drawing
            // writes full alpha; even drawn black would be 0xFF000000 and show as '?'.
            row += p == 0 ? '.' : p == kRedPixel ? 'o' : p == kGreenPixel ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A memory context over a fresh zeroed bitmap, with a red 1-pixel pen and a green brush selected.
class Canvas {
public:
    Canvas(int width, int height, bool hollow = false)
        : m_bitmap(MakeSection32(width, height)), m_dc(m_bitmap)
    {
        m_pen = YGdi::CreatePen(YGdi::kPenSolid, 1, kRed);
        // The stock brush is shared and not made here, unlike the solid one.
        m_brush = hollow ? YGdi::GetStockObject(YGdi::kHollowBrush) : YGdi::CreateSolidBrush(kGreen);
        m_oldPen = YGdi::SelectObject(m_dc.Get(), m_pen);
        m_oldBrush = YGdi::SelectObject(m_dc.Get(), m_brush);
    }
    ~Canvas()
    {
        // Pen and brush leave the context before they are deleted, as GDI objects must not be
        // deleted while selected.
        YGdi::SelectObject(m_dc.Get(), m_oldPen);
        YGdi::SelectObject(m_dc.Get(), m_oldBrush);
        YGdi::DeleteObject(m_pen);
        // Also reached with the stock hollow brush, for which deletion succeeds and leaves the
        // brush in place.
        YGdi::DeleteObject(m_brush);
    }
    YGdiHandle DC() const { return m_dc.Get(); }
    // The :: is needed because inside the class the plain name finds this method, which takes no
    // bitmap.
    std::vector<std::string> Picture() const { return ::Picture(m_bitmap); }

private:
    struct Owner {  // deletes the bitmap once the context below has let it go
        YGdiHandle bitmap;
        ~Owner() { YGdi::DeleteObject(bitmap); }
    };

    YGdiHandle m_bitmap;
    // Must stay declared between the bitmap and the context. Members are destroyed in reverse
    // order, so the context goes first and frees the bitmap, and then this deletes it.
    Owner m_owner{m_bitmap};
    YGdiMemoryDC m_dc;
    YGdiHandle m_pen;
    YGdiHandle m_brush;
    YGdiHandle m_oldPen;
    YGdiHandle m_oldBrush;
};

std::vector<YGdiRect> Rects(YGdiHandle region)
{
    std::vector<YGdiRect> rects;
    YGdi::GetRegionRects(region, rects);
    return rects;
}

// Arguments run from the lowest byte up, blue first: Pixel(1, 2, 3, 4) is 0x04030201.
uint32_t Pixel(int b, int g, int r, int a) { return uint32_t(b | g << 8 | r << 16 | a << 24); }

} // namespace

// Shapes are given by a box whose right and bottom lie outside it: Rectangle(1, 1, 6, 5) covers
// columns 1 to 5 and rows 1 to 4. The polygon instead draws its corner points themselves, so (6,
// 0) and (0, 6) are both set. In the last case the top edge is the one side inside the bitmap; the
// row below it is brush.
TEST(PlatformGDI, ShapesDrawOutlineWithThePenAndInsideWithTheBrush)
{
    struct Case {
        const char* name;
        int width, height;
        bool (*draw)(YGdiHandle dc);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"rectangle", 7, 6, [](YGdiHandle dc) { return YGdi::Rectangle(dc, 1, 1, 6, 5); },
         {".......", ".ooooo.", ".o###o.", ".o###o.", ".ooooo.", "......."}},
        {"ellipse", 7, 7, [](YGdiHandle dc) { return YGdi::Ellipse(dc, 0, 0, 7, 7); },
         {"..ooo..", ".o###o.", "o#####o", "o#####o", "o#####o", ".o###o.", "..ooo.."}},
        {"rounded rectangle", 8, 6,
         [](YGdiHandle dc) { return YGdi::RoundRect(dc, 0, 0, 8, 6, 4, 4); },
         {".oooooo.", "o######o", "o######o", "o######o", "o######o", ".oooooo."}},
        {"polygon", 7, 7,
         [](YGdiHandle dc) {
             const YGdiPoint points[] = {{0, 0}, {6, 0}, {0, 6}};
             return YGdi::Polygon(dc, points, 3);
         },
         {"ooooooo", "o####o.", "o###o..", "o##o...", "o#o....", "oo.....", "o......"}},
        // Right and bottom are exclusive and never reordered: these draw nothing.
        {"empty rectangle", 3, 3, [](YGdiHandle dc) { return YGdi::Rectangle(dc, 2, 2, 1, 1); },
         {"...", "...", "..."}},
        {"shape past the edges", 4, 3,
         [](YGdiHandle dc) { return YGdi::Rectangle(dc, -2, 1, 100, 100); },
         {"....", "oooo", "####"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.width, c.height);
        // True is expected for the empty rectangle too: drawing nothing is not a failure.
        EXPECT_TRUE(c.draw(canvas.DC())) << c.name;
        EXPECT_EQ(canvas.Picture(), c.expected) << c.name;
    }
}

TEST(PlatformGDI, HollowBrushClipRegionsAndWidePens)
{
    {
        // With the hollow brush the inside stays untouched instead of turning green.
        Canvas canvas(5, 4, true);
        YGdi::Rectangle(canvas.DC(), 0, 0, 5, 4);
        EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{"ooooo", "o...o", "o...o", "ooooo"}));
    }
    {
        Canvas canvas(5, 4);
        // Lets through columns 2 and 3 of rows 0 to 2. Of the full-size rectangle that leaves part
        // of the top edge and four inner pixels; the other edges are cut off.
        YGdiHandle clip = YGdi::CreateRectRgn(2, 0, 4, 3);
        EXPECT_EQ(YGdi::SelectClipRgn(canvas.DC(), clip), YGdi::kSimpleRegion);
        YGdi::DeleteObject(clip);  // the context keeps its own copy
        YGdi::Rectangle(canvas.DC(), 0, 0, 5, 4);
        EXPECT_EQ(canvas.Picture(), (std::vector<std::string>{"..oo.", "..##.", "..##.", "....."}));
        // Passing no region lifts the clip. The next rectangle is a single outline pixel at (0,
        // 3), outside the old clip, so it appears only if the clip is really gone.
        EXPECT_EQ(YGdi::SelectClipRgn(canvas.DC(), YGdiHandle::None), YGdi::kSimpleRegion);
        YGdi::Rectangle(canvas.DC(), 0, 3, 1, 4);
        EXPECT_EQ(canvas.Picture()[3], "o....");
    }
    {
        YGdiHandle bitmap = MakeSection32(6, 6);
        {
            YGdiMemoryDC dc(bitmap);
            YGdiHandle pen = YGdi::CreatePen(YGdi::kPenSolid, 2, kRed);
            YGdiHandle old = YGdi::SelectObject(dc.Get(), pen);
            YGdi::SelectObject(dc.Get(), YGdi::GetStockObject(YGdi::kHollowBrush));
            // The outline runs through columns and rows 1 to 4. Widened by one, the left side
            // covers columns 1 and 2 and the right side 4 and 5, and the rows go the same way, so
            // (3, 3) is the one pixel left free inside.
            YGdi::Rectangle(dc.Get(), 1, 1, 5, 5);
            YGdi::SelectObject(dc.Get(), old);
            YGdi::DeleteObject(pen);
        }
        // A 2-pixel pen stamps a 2 x 2 square from each outline pixel to the right and down.
        EXPECT_EQ(Picture(bitmap), (std::vector<std::string>{"......", ".ooooo", ".ooooo",
                                                              ".oo.oo", ".ooooo", ".ooooo"}));
        YGdi::DeleteObject(bitmap);
    }
}

TEST(PlatformGDI, OutlinesAndPixelsAreWrittenOpaque)
{
    // The first pixel starts with alpha 0x11 to show that SetPixel raises it to 0xFF; the other
    // two show what inverting does to pixels whose alpha is not full.
    YGdiHandle bitmap = MakeSection32(3, 1, {0x11223344, 0x80000000, 0});
    {
        YGdiMemoryDC dc(bitmap);
        // Red 0x11 is the low byte of the colour, so the pixel becomes 0xFF112233. Inverting its
        // colours then gives 0xFFEEDDCC with the alpha kept.
        EXPECT_EQ(YGdi::SetPixel(dc.Get(), 0, 0, 0x332211), YGdiColor(0x332211));
        // Column 3 is just past the 3-pixel row; a position outside the bitmap yields the invalid
        // colour and writes nothing.
        EXPECT_EQ(YGdi::SetPixel(dc.Get(), 3, 0, 0x332211), YGdi::kInvalidColor);
        EXPECT_EQ(YGdi::SetPixel(dc.Get(), 0, -1, 0x332211), YGdi::kInvalidColor);
        // The focus rectangle inverts colours only, every other pixel; twice restores.
        YGdiRect rect{0, 0, 3, 1};
        YGdi::DrawFocusRect(dc.Get(), rect);
        EXPECT_EQ(ReadPixels32(bitmap),
                  (std::vector<uint32_t>{0xFFEEDDCC, 0x80000000, 0x00FFFFFF}));
        YGdi::DrawFocusRect(dc.Get(), rect);
    }
    EXPECT_EQ(ReadPixels32(bitmap), (std::vector<uint32_t>{0xFF112233, 0x80000000, 0}));
    YGdi::DeleteObject(bitmap);
}

// The dots fall on border pixels whose x + y is even. That puts (3, 1) in the middle row but not
// (0, 1), while (1, 1) is even too but lies inside the border and stays clear.
TEST(PlatformGDI, FocusRectangleDotsTheBorder)
{
    YGdiHandle bitmap = MakeSection32(4, 3);
    {
        YGdiMemoryDC dc(bitmap);
        YGdi::DrawFocusRect(dc.Get(), {0, 0, 4, 3});
    }
    std::vector<uint32_t> pixels = ReadPixels32(bitmap);
    std::string dots;
    for (uint32_t p : pixels)
        dots += p == 0x00FFFFFF ? 'x' : p == 0 ? '.' : '?';
    EXPECT_EQ(dots, "x.x." "...x" "x.x.");
    YGdi::DeleteObject(bitmap);
}

// Two 4 x 4 squares overlap in the square from (2, 2) to (4, 4). Results come back as bands from
// top to bottom, each cut into spans from left to right: for xor, the band of rows 2 and 3 has one
// span on each side of the overlap. One rectangle counts as a simple region, several as a complex
// one.
TEST(PlatformGDI, RegionsCombineByMode)
{
    struct Case {
        int mode;
        int type;
        std::vector<YGdiRect> rects;
    };
    const Case cases[] = {
        {YGdi::kRgnAnd, YGdi::kSimpleRegion, {{2, 2, 4, 4}}},
        {YGdi::kRgnOr, YGdi::kComplexRegion, {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
        {YGdi::kRgnXor, YGdi::kComplexRegion, {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
        {YGdi::kRgnDiff, YGdi::kComplexRegion, {{0, 0, 4, 2}, {0, 2, 2, 4}}},
        {YGdi::kRgnCopy, YGdi::kSimpleRegion, {{0, 0, 4, 4}}},
    };
    YGdiHandle a = YGdi::CreateRectRgn(0, 0, 4, 4);
    YGdiHandle b = YGdi::CreateRectRgn(2, 2, 6, 6);
    // CombineRgn writes into a region that already exists, so an empty one is made to receive the
    // results.
    YGdiHandle out = YGdi::CreateRectRgn(0, 0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(YGdi::CombineRgn(out, a, b, c.mode), c.type) << c.mode;
        EXPECT_EQ(Rects(out), c.rects) << c.mode;
    }
    // In place: a region xor itself is empty; an unknown mode fails.
    EXPECT_EQ(YGdi::CombineRgn(a, a, a, YGdi::kRgnXor), YGdi::kNullRegion);
    EXPECT_TRUE(Rects(a).empty());
    EXPECT_EQ(YGdi::CombineRgn(out, a, b, 6), YGdi::kRegionError);
    // Corners are not reordered: right <= left or bottom <= top is empty.
    for (YGdiRect r : {YGdiRect{2, 2, 2, 2}, YGdiRect{5, 5, 2, 2}, YGdiRect{0, 3, 4, 1}}) {
        // Such corners still give a region to work with, not a failure; that it is empty shows in
        // the type returned by the copy.
        YGdiHandle empty = YGdi::CreateRectRgn(r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(YGdi::CombineRgn(out, empty, empty, YGdi::kRgnCopy), YGdi::kNullRegion);
        YGdi::DeleteObject(empty);
    }
    for (YGdiHandle h : {a, b, out})
        EXPECT_TRUE(YGdi::DeleteObject(h));
}

// A region made from banded rectangles at once holds them as GetRegionRects gives them back:
// touching spans join, equal touching bands merge, empty rectangles are skipped, and rectangles
// out of band order are refused.
TEST(PlatformGDI, RegionsFromRectanglesAtOnce)
{
    struct Case {
        const char* what;
        std::vector<YGdiRect> given;
        std::vector<YGdiRect> held;  // empty with valid: an empty region
        // Needed because an empty list of held rectangles fits both a refused input and a valid
        // region with nothing in it.
        bool valid;
    } cases[] = {
        {"bands and spans", {{0, 0, 2, 1}, {3, 0, 5, 1}, {1, 1, 4, 3}},
         {{0, 0, 2, 1}, {3, 0, 5, 1}, {1, 1, 4, 3}}, true},
        {"touching spans join", {{0, 0, 2, 1}, {2, 0, 5, 1}}, {{0, 0, 5, 1}}, true},
        {"equal touching bands merge", {{1, 0, 3, 1}, {1, 1, 3, 2}}, {{1, 0, 3, 2}}, true},
        {"empty rectangles are skipped", {{0, 0, 0, 1}, {4, 4, 5, 4}, {1, 2, 3, 3}},
         {{1, 2, 3, 3}}, true},
        {"nothing", {}, {}, true},
        {"overlapping spans", {{0, 0, 3, 1}, {2, 0, 5, 1}}, {}, false},
        {"spans out of order", {{3, 0, 5, 1}, {0, 0, 2, 1}}, {}, false},
        {"bands out of order", {{0, 2, 1, 3}, {0, 0, 1, 1}}, {}, false},
        {"overlapping bands", {{0, 0, 1, 2}, {0, 1, 1, 3}}, {}, false},
    };
    // Examples from the table: {0, 0, 2, 1} and {2, 0, 5, 1} touch at column 2 and come back as
    // {0, 0, 5, 1}. Spans 0 to 3 and 2 to 5 in one band overlap and are refused, as is a band that
    // starts at row 1 when the one before it ends at row 2.
    for (const Case& c : cases) {
        YGdiHandle region = YGdi::ExtCreateRegion(c.given);
        if (!c.valid) {
            EXPECT_EQ(region, YGdiHandle::None) << c.what;
            EXPECT_EQ(YGdi::GetLastError(), YGdi::kErrorInvalidParameter) << c.what;
            // A refused list made no region, so there is nothing to read or delete.
            continue;
        }
        ASSERT_NE(region, YGdiHandle::None) << c.what;
        EXPECT_EQ(Rects(region), c.held) << c.what;
        EXPECT_TRUE(YGdi::DeleteObject(region));
    }
}

// Region and drawn ellipse must agree on every pixel, so that clipping to one matches filling the
// other. The boxes include a flat one and one a single column wide.
TEST(PlatformGDI, EllipticRegionHoldsThePixelsAnEllipseFills)
{
    for (YGdiRect box : {YGdiRect{0, 0, 7, 7}, YGdiRect{0, 0, 5, 3}, YGdiRect{1, 2, 9, 4},
                         YGdiRect{2, 0, 3, 8}}) {
        YGdiHandle bitmap = MakeSection32(10, 8);
        {
            YGdiMemoryDC dc(bitmap);
            // Without an outline the shape consists of the brush alone, here the context's default
            // one, and any pixel that is not zero counts as filled.
            YGdi::SelectObject(dc.Get(), YGdi::GetStockObject(YGdi::kNullPen));
            YGdi::Ellipse(dc.Get(), box.left, box.top, box.right, box.bottom);
            YGdi::SelectObject(dc.Get(), YGdi::GetStockObject(YGdi::kBlackPen));
        }
        std::vector<uint32_t> pixels = ReadPixels32(bitmap);
        YGdiHandle region = YGdi::CreateEllipticRgn(box.left, box.top, box.right, box.bottom);
        int inside = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                bool filled = pixels[size_t(y * 10 + x)] != 0;
                inside += filled;
                EXPECT_EQ(YGdi::PtInRegion(region, x, y), filled) << x << ", " << y;
            }
        // Keeps the comparison from passing when both the drawing and the region are empty.
        EXPECT_GT(inside, 0);
        YGdi::DeleteObject(region);
        YGdi::DeleteObject(bitmap);
    }
}

TEST(PlatformGDI, BlitsCopyStretchAndLeaveMissingSourcePixels)
{
    YGdiHandle row = MakeSection32(5, 1, {1, 2, 3, 4, 5});
    YGdiHandle small = MakeSection32(2, 1, {0xAA, 0xBB});
    YGdiHandle three = MakeSection32(3, 1, {7, 8, 9});
    {
        YGdiMemoryDC dst(row);
        YGdiMemoryDC src(small);
        YGdiMemoryDC src3(three);
        // Within one bitmap, overlapping.
        EXPECT_TRUE(YGdi::BitBlt(dst.Get(), 1, 0, 4, 1, dst.Get(), 0, 0, YGdi::kSrcCopy));
        EXPECT_EQ(ReadPixels32(row), (std::vector<uint32_t>{1, 1, 2, 3, 4}));
        // Source columns past the source's edge leave the destination as it was.
        EXPECT_TRUE(YGdi::BitBlt(dst.Get(), 0, 0, 4, 1, src.Get(), 0, 0, YGdi::kSrcCopy));
        EXPECT_EQ(ReadPixels32(row), (std::vector<uint32_t>{0xAA, 0xBB, 2, 3, 4}));
        // Operation codes other than the supported ones fail and set the error instead of being
        // treated as a copy.
        EXPECT_FALSE(YGdi::BitBlt(dst.Get(), 0, 0, 1, 1, src.Get(), 0, 0, 0x00EE0086));
        EXPECT_EQ(YGdi::GetLastError(), YGdi::kErrorInvalidParameter);

        // Two pixels stretched over four columns: each is repeated, with no blending between them.
        EXPECT_TRUE(YGdi::StretchBlt(dst.Get(), 0, 0, 4, 1, src.Get(), 0, 0, 2, 1, YGdi::kSrcCopy));
        EXPECT_EQ(ReadPixels32(row), (std::vector<uint32_t>{0xAA, 0xAA, 0xBB, 0xBB, 4}));
        // Shrinking drops pixels rather than averaging. The result fits taking the source under
        // each target pixel's centre: 0.5 * 3 / 2 = 0.75 is column 0 with 7, and 1.5 * 3 / 2 =
        // 2.25 is column 2 with 9.
        EXPECT_TRUE(YGdi::StretchBlt(dst.Get(), 3, 0, 2, 1, src3.Get(), 0, 0, 3, 1, YGdi::kSrcCopy));
        EXPECT_EQ(ReadPixels32(row), (std::vector<uint32_t>{0xAA, 0xAA, 0xBB, 7, 9}));
        // An empty source has no pixels to stretch, so the call fails.
        EXPECT_FALSE(YGdi::StretchBlt(dst.Get(), 0, 0, 4, 1, src.Get(), 0, 0, 0, 1, YGdi::kSrcCopy));
    }
    for (YGdiHandle h : {row, small, three})
        YGdi::DeleteObject(h);
}

// The source is first scaled by constant / 255, then the destination is added, weighted by what
// the source alpha leaves. For "premultiplied, constant 128", blue and alpha 200 become 200 * 128
// / 255 = 100, and the destination's red 100 becomes 100 * 155 / 255 = 61, rounded. Sums above 255
// are clamped: 255 + 100 stays 255.
TEST(PlatformGDI, AlphaBlendIsSourceOverWithConstantAlpha)
{
    struct Case {
        const char* name;
        uint32_t source, destination;
        uint8_t constant;
        // When false the source's own alpha does not weigh the colours, but it is still carried
        // over: the first case copies alpha 40 onto an opaque pixel.
        bool perPixel;
        uint32_t expected;
    };
    const Case cases[] = {
        {"constant 255 copies", Pixel(200, 100, 0, 40), Pixel(1, 2, 3, 255), 255, false,
         Pixel(200, 100, 0, 40)},
        {"constant 128", Pixel(200, 100, 0, 255), Pixel(0, 0, 0, 255), 128, false,
         Pixel(100, 50, 0, 255)},
        {"premultiplied", Pixel(64, 0, 0, 128), Pixel(0, 200, 0, 255), 255, true,
         Pixel(64, 100, 0, 255)},
        {"premultiplied, constant 128", Pixel(200, 0, 0, 200), Pixel(0, 0, 100, 255), 128, true,
         Pixel(100, 0, 61, 255)},
        {"transparent source keeps the destination", Pixel(0, 0, 0, 0), Pixel(9, 8, 7, 6), 255,
         true, Pixel(9, 8, 7, 6)},
        {"colour above its alpha is clamped", Pixel(255, 0, 0, 0), Pixel(100, 0, 0, 255), 255,
         true, Pixel(255, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        YGdiHandle src = MakeSection32(1, 1, {c.source});
        YGdiHandle dst = MakeSection32(1, 1, {c.destination});
        {
            YGdiMemoryDC s(src);
            YGdiMemoryDC d(dst);
            YGdiBlendFunction blend{YGdi::kAcSrcOver, 0, c.constant,
                                    c.perPixel ? YGdi::kAcSrcAlpha : uint8_t(0)};
            EXPECT_TRUE(YGdi::AlphaBlend(d.Get(), 0, 0, 1, 1, s.Get(), 0, 0, 1, 1, blend)) << c.name;
        }
        EXPECT_EQ(ReadPixels32(dst), std::vector<uint32_t>{c.expected}) << c.name;
        YGdi::DeleteObject(src);
        YGdi::DeleteObject(dst);
    }
}

// Unlike BitBlt, which skips source pixels that do not exist, this call fails as a whole. Starting
// at column 1 with width 2 needs column 2 of a bitmap that has columns 0 and 1. A source of no
// width is refused as well.
TEST(PlatformGDI, AlphaBlendRefusesSourcesOutsideTheBitmap)
{
    YGdiHandle src = MakeSection32(2, 2);
    YGdiHandle dst = MakeSection32(4, 4);
    {
        YGdiMemoryDC s(src);
        YGdiMemoryDC d(dst);
        YGdiBlendFunction blend{YGdi::kAcSrcOver, 0, 255, YGdi::kAcSrcAlpha};
        struct Case { int sx, sy, sw, sh; bool ok; };
        for (const Case& c : {Case{0, 0, 2, 2, true}, Case{1, 1, 1, 1, true}, Case{1, 0, 2, 2, false},
                              Case{-1, 0, 1, 1, false}, Case{0, 0, 0, 1, false},
                              Case{0, 0, 2, 3, false}})
            EXPECT_EQ(YGdi::AlphaBlend(d.Get(), 0, 0, 4, 4, s.Get(), c.sx, c.sy, c.sw, c.sh, blend),
                      c.ok)
                << c.sx << ", " << c.sy << ", " << c.sw << ", " << c.sh;
    }
    YGdi::DeleteObject(src);
    YGdi::DeleteObject(dst);
}

// Follows one bitmap through two contexts to show who holds it and when it can be deleted.
TEST(PlatformGDI, SelectionKeepsObjectsAlive)
{
    int before = YGdi::CountObjects();
    YGdiHandle bitmap = MakeSection32(2, 2);
    YGdiHandle first = YGdi::CreateCompatibleDC(YGdiHandle::None);
    YGdiHandle second = YGdi::CreateCompatibleDC(first);
    // Returns the bitmap the context held from the start; it is kept to be put back later.
    YGdiHandle stock = YGdi::SelectObject(first, bitmap);
    EXPECT_NE(stock, YGdiHandle::None);
    // One context at a time, and not while selected.
    YGdi::SetLastError(0);
    EXPECT_EQ(YGdi::SelectObject(second, bitmap), YGdiHandle::None);
    EXPECT_EQ(YGdi::GetLastError(), YGdi::kErrorInvalidParameter);
    EXPECT_FALSE(YGdi::DeleteObject(bitmap));
    // Deleting the context lets it go.
    EXPECT_TRUE(YGdi::DeleteDC(first));
    EXPECT_NE(YGdi::SelectObject(second, bitmap), YGdiHandle::None);
    // Putting the first bitmap back releases this one and returns it, and the deletion that
    // follows can succeed.
    EXPECT_EQ(YGdi::SelectObject(second, stock), bitmap);
    EXPECT_TRUE(YGdi::DeleteObject(bitmap));
    EXPECT_FALSE(YGdi::DeleteObject(bitmap));  // gone
    EXPECT_EQ(YGdi::GetLastError(), YGdi::kErrorInvalidHandle);
    // Stock objects survive deletion; contexts are not objects to delete.
    YGdiHandle hollow = YGdi::GetStockObject(YGdi::kHollowBrush);
    EXPECT_TRUE(YGdi::DeleteObject(hollow));
    EXPECT_EQ(YGdi::GetStockObject(YGdi::kHollowBrush), hollow);
    // The refused call leaves the context usable, so DeleteDC still succeeds afterwards.
    EXPECT_FALSE(YGdi::DeleteObject(second));
    EXPECT_TRUE(YGdi::DeleteDC(second));

    // A window's context has no pixels and is released with its window, not deleted.
    YGdiHandle window = YGdi::GetDC(YGdiWindow(7));
    // Drawing reports success although there is nowhere to put the pixels, while SetPixel has no
    // colour to return and reports the invalid one.
    EXPECT_TRUE(YGdi::Rectangle(window, 0, 0, 5, 5));
    EXPECT_EQ(YGdi::SetPixel(window, 0, 0, 0), YGdi::kInvalidColor);
    EXPECT_FALSE(YGdi::DeleteDC(window));
    // A context is released just for the window it was taken from: window 8 gets 0 and changes
    // nothing, and window 7 then gets 1.
    EXPECT_EQ(YGdi::ReleaseDC(YGdiWindow(8), window), 0);
    EXPECT_EQ(YGdi::ReleaseDC(YGdiWindow(7), window), 1);
    // Back at the starting count, so the bitmap, both contexts and the window's context are all
    // gone.
    EXPECT_EQ(YGdi::CountObjects(), before);
}

TEST(PlatformGDI, CallsAreLoggedAndInjectedFailuresApply)
{
    // Logging has to be on before the first call that the test wants to see.
    YGdiLogScope scope;
    // Lets one call through and then fails one: the first pen is made, the second is refused, the
    // third is made again.
    YGdi::FailCall("CreatePen", 1, 1);
    YGdiHandle first = YGdi::CreatePen(YGdi::kPenSolid, 1, 0x123456);
    YGdi::SetLastError(0);
    EXPECT_EQ(YGdi::CreatePen(YGdi::kPenSolid, 1, 0), YGdiHandle::None);
    EXPECT_EQ(YGdi::GetLastError(), YGdi::kErrorInjected);
    YGdiHandle third = YGdi::CreatePen(YGdi::kPenSolid, 1, 0);
    EXPECT_NE(first, YGdiHandle::None);
    EXPECT_NE(third, YGdiHandle::None);
    YGdi::DeleteObject(first);
    YGdi::DeleteObject(third);

    std::vector<YGdiCall> log = scope.Take();
    // Three creations and two deletions; the failed creation is logged like the others, while
    // FailCall and SetLastError leave no entry.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(CallNames(log), (std::vector<std::string>{"CreatePen", "CreatePen", "CreatePen",
                                                        "DeleteObject", "DeleteObject"}));
    // Arguments are logged in call order as plain numbers: style, width, colour.
    EXPECT_EQ(log[0].args, (std::vector<int64_t>{YGdi::kPenSolid, 1, 0x123456}));
    EXPECT_EQ(log[3].args, std::vector<int64_t>{HandleValue(first)});

    // Always failing until the hooks are reset; unsupported pen styles fail by themselves.
    YGdi::FailCall("CreateRectRgn", 0, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(YGdi::CreateRectRgn(0, 0, 1, 1), YGdiHandle::None);
    YGdi::ResetTestHooks();
    YGdiHandle region = YGdi::CreateRectRgn(0, 0, 1, 1);
    EXPECT_NE(region, YGdiHandle::None);
    YGdi::DeleteObject(region);
    EXPECT_EQ(YGdi::CreatePen(2, 1, 0), YGdiHandle::None);
    EXPECT_TRUE(YGdi::TakeLog().empty());  // logging is off after the reset
}

TEST(PlatformGDI, SectionsAreUnpaddedAndReadBackPadded)
{
    YGdiBitmapInfo info;
    info.width = 3;
    // A negative height means that the first row in memory is the top one.
    info.height = -2;
    info.bitCount = 8;
    // Palette entries are blue, green, red and a fourth byte, the same order as Pixel takes its
    // arguments.
    info.colors[5] = {10, 20, 30, 40};
    void* bits = nullptr;
    YGdiHandle section = YGdi::CreateDIBSection(YGdiHandle::None, info, YGdi::kDibRgbColors, &bits);
    ASSERT_NE(section, YGdiHandle::None);
    YGdiBitmapData data{};
    ASSERT_TRUE(YGdi::GetObject(section, data));
    EXPECT_EQ(data.widthBytes, 3);  // a row is exactly the width
    EXPECT_EQ(data.bitsPerPixel, 8);
    EXPECT_EQ(data.bits, bits);
    // Row 1 starts at byte 3 because rows are not padded, so column 1 is byte 1 * 3 + 1 = 4.
    static_cast<uint8_t*>(bits)[4] = 5;  // pixel (1, 1)

    // Read at 32 bits: palette entries; at 8 bits: indices in 4-byte rows and the palette.
    std::vector<uint32_t> pixels = ReadPixels32(section);
    EXPECT_EQ(pixels[4], Pixel(10, 20, 30, 40));
    EXPECT_EQ(pixels[0], 0u);
    YGdiBitmapInfo out = info;
    // Cleared so that the red value 30 checked below can come only from the call.
    out.colors[5] = {};
    // Two rows of 3 pixels, each padded to 4 bytes. Pixel (1, 1) therefore lies at 4 + 1 = 5 here,
    // not at 4 as in the section's own memory.
    uint8_t rows[8] = {};
    YGdiHandle screen = YGdi::GetDC(YGdiWindow::Screen);
    EXPECT_EQ(YGdi::GetDIBits(screen, section, 0, 2, rows, out, YGdi::kDibRgbColors), 2);
    EXPECT_EQ(rows[5], 5);
    EXPECT_EQ(out.colors[5].red, 30);
    // A 32-bit bitmap read at 8 bits gives its grey levels.
    YGdiHandle colour = MakeSection32(2, 1, {Pixel(30, 60, 90, 255), Pixel(255, 255, 255, 0)});
    YGdiBitmapInfo grey;
    grey.width = 2;
    grey.height = -1;
    grey.bitCount = 8;
    uint8_t greyRow[4] = {};
    EXPECT_EQ(YGdi::GetDIBits(screen, colour, 0, 1, greyRow, grey, YGdi::kDibRgbColors), 1);
    // The level 60 equals the mean of 30, 60 and 90. The returned palette is a grey ramp at that
    // place, with entry 60 holding grey 60, so index and level agree.
    EXPECT_EQ(greyRow[0], 60);
    EXPECT_EQ(greyRow[1], 255);
    EXPECT_EQ(grey.colors[60].green, 60);
    // The described size must be the bitmap's.
    grey.width = 3;
    EXPECT_EQ(YGdi::GetDIBits(screen, colour, 0, 1, greyRow, grey, YGdi::kDibRgbColors), 0);
    YGdi::ReleaseDC(YGdiWindow::Screen, screen);

    // What is not made: bottom-up rows, other depths, 2^30 pixels; a compatible bitmap's bits
    // are not handed out.
    for (auto [width, height, bitCount] :
         {std::tuple{4, 4, 32}, std::tuple{4, -4, 24}, std::tuple{1 << 15, -(1 << 15), 32}}) {
        YGdiBitmapInfo bad;
        bad.width = width;
        bad.height = height;
        bad.bitCount = uint16_t(bitCount);
        EXPECT_EQ(YGdi::CreateDIBSection(YGdiHandle::None, bad, YGdi::kDibRgbColors, &bits),
                  YGdiHandle::None);
        // The pointer still held the first section's memory before the loop, so null shows that a
        // failed call clears it.
        EXPECT_EQ(bits, nullptr);
    }
    YGdiHandle dc = YGdi::CreateCompatibleDC(YGdiHandle::None);
    YGdiHandle compatible = YGdi::CreateCompatibleBitmap(dc, 2, 2);
    ASSERT_TRUE(YGdi::GetObject(compatible, data));
    EXPECT_EQ(data.bits, nullptr);
    EXPECT_EQ(data.bitsPerPixel, 32);
    for (YGdiHandle h : {section, colour, compatible})
        YGdi::DeleteObject(h);
    YGdi::DeleteDC(dc);
}

TEST(PlatformGDI, BitmapsStartZeroedAlsoInMemoryOfDeletedOnes)
{
    // Large enough that deleted pixel memory is kept and handed to the next bitmap of its size.
    constexpr int32_t kWidth = 256, kHeight = 128;
    for (int bitCount : {32, 8}) {
        const size_t size = size_t(kWidth) * kHeight * size_t(bitCount / 8);
        // The first round may get fresh memory; the later ones can get the block that the round
        // before filled with 0xA5.
        for (int round = 0; round < 3; ++round) {
            YGdiBitmapInfo info;
            info.width = kWidth;
            info.height = -kHeight;
            info.bitCount = uint16_t(bitCount);
            void* bits = nullptr;
            YGdiHandle section =
                YGdi::CreateDIBSection(YGdiHandle::None, info, YGdi::kDibRgbColors, &bits);
            ASSERT_NE(section, YGdiHandle::None);
            auto* bytes = static_cast<uint8_t*>(bits);
            EXPECT_EQ(size_t(std::count(bytes, bytes + size, 0)), size)
                << bitCount << " bits, round " << round;
            // Dirties the memory just before it is given up, so a bitmap that reused it without
            // clearing would fail the count.
            std::memset(bytes, 0xA5, size);
            YGdi::DeleteObject(section);
        }
    }
    // A bitmap whose bits are not handed out reads back zero as well.
    YGdiHandle dirty = MakeSection32(kWidth, kHeight);
    YGdiBitmapData data{};
    ASSERT_TRUE(YGdi::GetObject(dirty, data));
    std::memset(data.bits, 0x5A, size_t(kWidth) * kHeight * 4);
    // Has to be deleted before the next bitmap is made, or its memory could not be handed on. Both
    // need the same 256 * 128 * 4 bytes.
    YGdi::DeleteObject(dirty);
    YGdiHandle dc = YGdi::CreateCompatibleDC(YGdiHandle::None);
    YGdiHandle compatible = YGdi::CreateCompatibleBitmap(dc, kWidth, kHeight);
    std::vector<uint32_t> pixels = ReadPixels32(compatible);
    EXPECT_EQ(size_t(std::count(pixels.begin(), pixels.end(), 0u)), pixels.size());
    YGdi::DeleteObject(compatible);
    YGdi::DeleteDC(dc);
}

TEST(PlatformGDI, EightBitBitmapsStoreTheNearestEntry)
{
    YGdiBitmapInfo info;
    info.width = 2;
    info.height = -1;
    info.bitCount = 8;
    info.colors[1] = {255, 255, 255, 255};
    // Blue 0, green 0, red 250: close to pure red but not equal to it.
    info.colors[2] = {0, 0, 250, 255};
    void* bits = nullptr;
    YGdiHandle section = YGdi::CreateDIBSection(YGdiHandle::None, info, YGdi::kDibRgbColors, &bits);
    {
        YGdiMemoryDC dc(section);
        // The colour returned is the one stored, not the one asked for: red 255 lands on entry 2
        // and comes back as 250. The light grey below is nearest to the white of entry 1.
        EXPECT_EQ(YGdi::SetPixel(dc.Get(), 0, 0, 0x0000FF), YGdiColor(0x0000FA));
        YGdi::SetPixel(dc.Get(), 1, 0, 0xF0F0F0);
    }
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 2);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[1], 1);
    YGdi::DeleteObject(section);
}

TEST(PlatformGDI, IconsKeepCopiesOfTheirBitmaps)
{
    int before = YGdi::CountObjects();
    YGdiHandle mask = MakeSection32(2, 1, {0xFFFFFFFF, 0});
    YGdiHandle color = MakeSection32(2, 1, {0, Pixel(1, 2, 3, 4)});
    YGdiIconInfo info;
    // Makes a cursor rather than an icon; the hot spot set next must come back with it.
    info.isIcon = false;
    info.hotX = 1;
    info.hotY = 0;
    info.mask = mask;
    info.color = color;
    YGdiHandle cursor = YGdi::CreateIconIndirect(info);
    ASSERT_NE(cursor, YGdiHandle::None);
    // The originals go before the cursor is read, so the pixels found below must come from copies
    // it holds.
    YGdi::DeleteObject(mask);
    YGdi::DeleteObject(color);

    YGdiIconInfo back;
    ASSERT_TRUE(YGdi::GetIconInfo(cursor, back));
    EXPECT_FALSE(back.isIcon);
    EXPECT_EQ(back.hotX, 1u);
    EXPECT_NE(back.mask, mask);
    EXPECT_EQ(ReadPixels32(back.mask), (std::vector<uint32_t>{0xFFFFFFFF, 0}));
    EXPECT_EQ(ReadPixels32(back.color), (std::vector<uint32_t>{0, Pixel(1, 2, 3, 4)}));
    // Reading the icon hands out new bitmaps that belong to the caller; left alone, they would
    // show up in the final object count.
    YGdi::DeleteObject(back.mask);
    YGdi::DeleteObject(back.color);

    EXPECT_FALSE(YGdi::DeleteObject(cursor));  // icons are destroyed, not deleted
    EXPECT_TRUE(YGdi::DestroyCursor(cursor));
    EXPECT_FALSE(YGdi::GetIconInfo(cursor, back));
    // Destroying the cursor must also free its inner copies for the count to match.
    EXPECT_EQ(YGdi::CountObjects(), before);
}
