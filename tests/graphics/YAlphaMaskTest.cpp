/*
 * Checks a mask of 8-bit coverage values kept in 16 x 16 sectors, where a sector is either one
 * uniform value or a block of 256 bytes. Masks are filled value by value, converted from bitmaps
 * or loaded from bytes that MaskFile puts together, then read back as coverage, spans, bitmaps and
 * regions. The region tests also look at the test GDI's call log, object count and rectangle
 * lists. Spans exist only after BuildSpans, so a test that compares them has to build them first.
 */
#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YGDIObject.h"
#include "io/streams/YMemoryStream.h"
#include "tests/graphics/YGraphicsTestSupport.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestGdi.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A mask whose row y holds rows[y] (missing values are 0).
void Fill(YAlphaMask& mask, int width, const std::vector<std::vector<int>>& rows)
{
    // Create leaves every value at 0, which is what the values missing from a short row rely on.
    mask.Create(width, int(rows.size()));
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            mask.SetCoverage(x, y, uint8_t(rows[y][x]));
}

// Copies the list so that it compares with a plain vector. The mask must have had BuildSpans
// called, since GetSpans is null before that.
std::vector<YAlphaMaskSpan> Spans(const YAlphaMask& mask)
{
    return {mask.GetSpans()->begin(), mask.GetSpans()->end()};
}

// The bytes of an alpha-mask file, written field by field.
class MaskFile {
public:
    // Appends v with its low byte first, so 16 becomes 10 00 00 00 in hexadecimal. Like the other
    // writers it returns the file, so that the fields chain in file order.
    MaskFile& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // The header takes 20 bytes. The reserved ones are filled with a value other than 0, so a
    // loader that expected zeros there would fail these tests.
    MaskFile& Header(uint32_t width, uint32_t height)
    {
        U32(width).U32(height);
        m_bytes.insert(m_bytes.end(), 12, 0xEE);  // reserved
        return *this;
    }
    // A sector of state 0: the state word, then a whole word for the value, 8 bytes in all.
    MaskFile& Uniform(uint32_t word) { return U32(0).U32(word); }
    // A sector of state 1: the state word, then bytes counting up from first and wrapping at 256,
    // so Block(1) ends in 255, 0. A count below 256 makes a block that is cut short.
    MaskFile& Block(uint8_t first, int count = 256)
    {
        U32(1);
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(uint8_t(first + i));
        return *this;
    }
    // Appends the characters alone, with no length and no closing zero.
    MaskFile& Text(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    MaskFile& Terminator() { return Text("MASK"); }

    // Loads the bytes into mask; the YException thrown, or code -1 when none was.
    YException LoadInto(YAlphaMask& mask)
    {
        YMemoryStream stream;
        stream.AttachBuffer(m_bytes.data(), int(m_bytes.size()));
        return Thrown([&] { mask.Load(stream); });
    }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace

TEST(YAlphaMask, SectorsCoverSixteenPixelSquares)
{
    struct Case { int width, height, perRow, rows; };
    // A started square counts as a whole sector: 17 pixels need (17 + 15) / 16 = 2 and 33 need 3.
    // The clip rectangle's right and bottom edges are inclusive, hence the -1 below.
    for (const Case& c : {Case{17, 1, 2, 1}, Case{16, 16, 1, 1}, Case{33, 17, 3, 2}}) {
        YAlphaMask mask;
        mask.Create(c.width, c.height);
        EXPECT_EQ(mask.GetSectorsPerRow(), c.perRow) << c.width;
        EXPECT_EQ(mask.GetSectorRows(), c.rows) << c.height;
        EXPECT_EQ(mask.GetClipRect(), (YRect{0, 0, c.width - 1, c.height - 1}));
        EXPECT_EQ(mask.GetSpans(), nullptr);
    }
    YAlphaMask mask;
    mask.Create(17, 1);
    // Column 16 is the first one of the second sector, so the value lands in byte 0 of that
    // sector's block and the first sector stays uniform.
    mask.SetCoverage(16, 0, 7);
    const YAlphaMask::Sector* sectors = mask.GetSectors();
    EXPECT_EQ(sectors[0].block, nullptr);
    ASSERT_NE(sectors[1].block, nullptr);
    EXPECT_EQ(sectors[1].block[0], 7);
    EXPECT_EQ(mask.GetCoverage(16, 0), 7);
    EXPECT_EQ(mask.GetCoverage(15, 0), 0);
}

TEST(YAlphaMask, ASectorGetsItsBlockWithItsSecondValue)
{
    YAlphaMask mask;
    mask.Create(20, 20);
    // Writing the value the sector already has changes nothing, so no block is made for it.
    mask.SetCoverage(3, 3, 0);
    EXPECT_EQ(mask.GetSectors()[0].block, nullptr);
    mask.SetCoverage(3, 3, 5);
    // Going back to 0 makes the sector uniform again in content, but the block stays. Its bytes
    // lie row by row, 16 to a row, so (3, 3) is byte 51.
    mask.SetCoverage(3, 3, 0);
    ASSERT_NE(mask.GetSectors()[0].block, nullptr);
    EXPECT_EQ(mask.GetSectors()[0].block[3 * 16 + 3], 0);
    // A block starts as the sector's uniform value.
    mask.GetSectors()[1].value = 9;
    // In a mask 20 wide, (17, 1) belongs to sector 1. Its neighbour (18, 1) was not written and
    // must still read 9, not 0.
    mask.SetCoverage(17, 1, 4);
    EXPECT_EQ(mask.GetCoverage(17, 1), 4);
    EXPECT_EQ(mask.GetCoverage(18, 1), 9);
}

TEST(YAlphaMask, CreateLeavesUnaddressableSizesEmpty)
{
    struct Case { int width, height; bool throws; };
    // A side of zero or less gives an empty mask quietly, while one that is too large throws. At
    // 40000 x 40000 each side is within kMaxSide and it is the size as a whole that is refused.
    for (const Case& c : {Case{0, 5, false}, Case{-3, 4, false}, Case{5, 0, false},
                          Case{YAlphaMask::kMaxSide + 1, 1, true},
                          Case{1, YAlphaMask::kMaxSide + 1, true}, Case{40000, 40000, true}}) {
        YAlphaMask mask;
        // The mask holds something first, so the emptiness checked below is the work of the second
        // Create, also when that one throws.
        mask.Create(3, 3);
        if (c.throws) {
            EXPECT_YEXCEPTION(mask.Create(c.width, c.height), u"Out of memory.", 0)
                << c.width << " x " << c.height;
        } else {
            mask.Create(c.width, c.height);
        }
        EXPECT_EQ(mask.GetWidth(), 0);
        EXPECT_EQ(mask.GetHeight(), 0);
        EXPECT_EQ(mask.GetSectors(), nullptr);
        EXPECT_EQ(mask.GetClipRect(), YRect());
    }
    YAlphaMask widest;
    widest.Create(YAlphaMask::kMaxSide, 1);
    // 32767 is the largest signed 16-bit number; at 16 pixels a sector it bounds the width.
    EXPECT_EQ(widest.GetSectorsPerRow(), 32767);
}

TEST(YAlphaMask, BuildSpansListsTheCoveredRuns)
{
    struct Case {
        int width;
        std::vector<std::vector<int>> rows;
        std::vector<YAlphaMaskSpan> expected;
    };
    // A span is the row, then the first and last covered column, both inclusive: {0, 7, 7, 0, 9}
    // gives 1 to 2 and 4 to 4. A run that reaches the right edge ends there and does not go on in
    // the next row. In the last case the run from 14 to 17 crosses the sector border at 16 and
    // still is one span.
    const Case cases[] = {
        {5, {{0, 7, 7, 0, 9}}, {{0, 1, 2}, {0, 4, 4}}},
        {5, {{0, 0, 0, 0, 0}, {}}, {}},
        {3, {{1, 1, 1}, {0, 0, 2}}, {{0, 0, 2}, {1, 2, 2}}},
        {20, {std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}}, {{0, 14, 17}}},
    };
    for (const Case& c : cases) {
        YAlphaMask mask;
        Fill(mask, c.width, c.rows);
        mask.BuildSpans();
        // A mask without coverage gets an empty list, which differs from the null of a mask whose
        // spans were not built.
        ASSERT_NE(mask.GetSpans(), nullptr);
        EXPECT_EQ(Spans(mask), c.expected) << c.width;
    }
    // Building again replaces the list; Free drops it.
    YAlphaMask mask;
    Fill(mask, 2, {{1, 0}});
    mask.BuildSpans();
    // The neighbours now hold 1 and 3. Any coverage above 0 counts, so they join into one span.
    mask.SetCoverage(1, 0, 3);
    mask.BuildSpans();
    EXPECT_EQ(Spans(mask), (std::vector<YAlphaMaskSpan>{{0, 0, 1}}));
    mask.Free();
    EXPECT_EQ(mask.GetSpans(), nullptr);
}

TEST(YAlphaMask, ToBitmapWeighsCoverageByTheColoursAlpha)
{
    struct Case { int coverage; YColor color; int alpha; };
    // The pixel's alpha is the coverage scaled by the colour's alpha: 255 with 128 gives 128, and
    // 100 with 0 gives 0. The colour's other channels are kept even where the alpha becomes 0.
    for (const Case& c : {Case{255, RGB(255, 0, 0, 128), 128}, Case{255, RGB(1, 2, 3), 255},
                          Case{128, RGB(1, 2, 3), 128}, Case{0, RGB(1, 2, 3), 0},
                          Case{100, RGB(1, 2, 3, 0), 0}}) {
        YAlphaMask mask;
        Fill(mask, 2, {{c.coverage, 255}});
        YBitmap bitmap;
        mask.ToBitmap(bitmap, c.color);
        ASSERT_EQ(bitmap.GetWidth(), 2);
        EXPECT_NE(bitmap.GetSysBitmap(), nullptr);  // direct access
        YColor expected = c.color;
        expected.A = uint8_t(c.alpha);
        EXPECT_EQ(bitmap.GetColor(0, 0), expected) << c.coverage;
    }
    // At an unchanged size the bitmap is reused and its blending copy dropped; an empty mask
    // empties it.
    YAlphaMask mask;
    Fill(mask, 2, {{1, 2}});
    YBitmap bitmap(2, 1, true);
    // The blending copy is made from the pixels as they are now, so it would no longer match once
    // ToBitmap has written new ones.
    bitmap.CreateAlphaSysBitmap();
    mask.ToBitmap(bitmap, RGB(9, 9, 9));
    EXPECT_EQ(bitmap.GetAlphaSysBitmap(), nullptr);
    EXPECT_EQ(bitmap.GetColor(1, 0), RGB(9, 9, 9, 2));
    YAlphaMask().ToBitmap(bitmap, RGB(9, 9, 9));
    EXPECT_TRUE(bitmap.IsEmpty());
}

TEST(YAlphaMask, BitmapsGiveTheirAlphaAsCoverage)
{
    // Transparent sectors stay without a block; any other value makes one.
    YBitmap bitmap = MakeBitmap(20, 2, [](int x, int y) { return RGB(1, 1, 1, x < 16 ? x * 10 + y : 0); });
    YAlphaMask mask;
    // Sized differently on purpose: the conversion must give the mask the bitmap's size.
    mask.Create(40, 40);
    bitmap.ToAlphaMask(mask);
    ASSERT_EQ(mask.GetWidth(), 20);
    ASSERT_EQ(mask.GetHeight(), 2);
    // The alpha was made as x * 10 + y, so (7, 1) holds 71.
    EXPECT_EQ(mask.GetCoverage(7, 1), 71);
    EXPECT_EQ(mask.GetCoverage(17, 0), 0);
    EXPECT_NE(mask.GetSectors()[0].block, nullptr);
    // Sector 1 covers columns 16 to 19, where every alpha is 0.
    EXPECT_EQ(mask.GetSectors()[1].block, nullptr);

    // In a paletted bitmap the coverage comes from the alpha of the palette entry, not from the
    // index: index 3 gives 77.
    std::array<YColor, 256> palette{};
    palette[3] = RGB(0, 0, 0, 77);
    YBitmap paletted;
    paletted.CreatePaletted({2, 1}, palette.data());
    paletted.GetIndices()[1] = 3;
    paletted.ToAlphaMask(mask);
    EXPECT_EQ(mask.GetCoverage(0, 0), 0);
    EXPECT_EQ(mask.GetCoverage(1, 0), 77);

    YBitmap().ToAlphaMask(mask);
    EXPECT_EQ(mask.GetWidth(), 0);
}

TEST(YAlphaMask, CreateRegionHoldsThePixelsAtOrAboveTheThreshold)
{
    YAlphaMask mask;
    Fill(mask, 6, {{0, 99, 100, 255, 255, 0},
                   {100, 100, 100, 100, 100, 100},
                   {255, 0, 255, 99, 255, 255},
                   {255, 0, 255, 99, 255, 255}});
    YWin32Region region(0, 0, 0, 0, true);
    // Counted while the first region exists, so an equal count afterwards means the new handle
    // took the place of the old one.
    int before = YGdi::CountObjects();
    YGdiLogScope log;
    // The rows hold 99 and 100 to show that the threshold itself belongs to the region.
    mask.CreateRegion(region, 100);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(YGdi::PtInRegion(region.GetHandle(), x, y), mask.GetCoverage(x, y) >= 100)
                << x << ", " << y;
    EXPECT_FALSE(YGdi::PtInRegion(region.GetHandle(), 6, 0));
    // One call makes the region from its runs: rows 2 and 3 share theirs.
    std::vector<YGdiCall> calls = log.Take();
    ASSERT_EQ(CallsNamed(calls, "ExtCreateRegion").size(), 1u);
    // The argument is the number of rectangles: one for row 0, one for row 1 and three for rows 2
    // and 3 together.
    EXPECT_EQ(CallsNamed(calls, "ExtCreateRegion")[0].args, (std::vector<int64_t>{1 + 1 + 3}));
    EXPECT_EQ(CallsNamed(calls, "CombineRgn").size(), 0u);
    EXPECT_EQ(YGdi::CountObjects(), before);  // the old region is gone
    std::vector<YGdiRect> rects;
    YGdi::GetRegionRects(region.GetHandle(), rects);
    // Unlike spans, these rectangles exclude their right and bottom edges: columns 2 to 4 of row 0
    // become {2, 0, 5, 1}. Equal runs in rows 2 and 3 merge into rectangles from 2 to 4 downwards.
    EXPECT_EQ(rects, (std::vector<YGdiRect>{{2, 0, 5, 1}, {0, 1, 6, 2}, {0, 2, 1, 4}, {2, 2, 3, 4},
                                            {4, 2, 6, 4}}));

    // A uniform mask is one rectangle; an empty one gives an empty region.
    YAlphaMask solid;
    solid.Create(300, 200);
    // At threshold 0 even coverage 0 is inside. The mask has 19 x 13 sectors, yet their borders
    // must not split the rectangle.
    solid.CreateRegion(region, 0);
    YGdi::GetRegionRects(region.GetHandle(), rects);
    EXPECT_EQ(rects, (std::vector<YGdiRect>{{0, 0, 300, 200}}));
    YAlphaMask().CreateRegion(region, 100);
    YGdi::GetRegionRects(region.GetHandle(), rects);
    EXPECT_TRUE(rects.empty());

    YGdi::FailCall("ExtCreateRegion");
    EXPECT_YEXCEPTION(mask.CreateRegion(region, 100), u"GDI operation error.", 768)
        << "a failing device call is reported";
}

// A shape whose transparency alternates pixel by pixel (a style's "glass") is built in one pass:
// a 512 x 512 checkerboard gives its 131072 squares, each pixel where it belongs.
TEST(YAlphaMask, CreateRegionOfACheckerboardHoldsEverySquare)
{
    const int side = 512;
    YAlphaMask mask;
    mask.Create(side, side);
    // Pixels whose x + y is odd are covered. No two of them share an edge, so no run can be joined
    // with another and each stays a rectangle of its own.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mask.SetCoverage(x, y, (x + y) % 2 ? 255 : 0);
    YWin32Region region(0, 0, 0, 0, true);
    mask.CreateRegion(region, 128);
    std::vector<YGdiRect> rects;
    ASSERT_TRUE(YGdi::GetRegionRects(region.GetHandle(), rects));
    ASSERT_EQ(rects.size(), size_t(side) * side / 2);
    for (size_t i = 0; i < rects.size(); ++i) {
        // The rectangles come row by row, 256 to a row. Even rows start at column 1 and odd rows
        // at column 0: number 0 is at (1, 0), number 256 at (0, 1) and number 257 at (2, 1).
        const int y = int(i / (side / 2)), k = int(i % (side / 2));
        const int x = 2 * k + (y % 2 ? 0 : 1);
        ASSERT_EQ(rects[i], (YGdiRect{x, y, x + 1, y + 1})) << i;
    }
    EXPECT_TRUE(YGdi::PtInRegion(region.GetHandle(), 1, 0));
    EXPECT_FALSE(YGdi::PtInRegion(region.GetHandle(), 0, 0));
    EXPECT_FALSE(YGdi::PtInRegion(region.GetHandle(), side, 1));
}

TEST(YAlphaMask, LoadReadsSectorsRowByRow)
{
    YAlphaMask mask;
    MaskFile file;
    // 17 x 17 pixels need 2 x 2 sectors, written left to right and then down. A sector at the edge
    // still stores its full 256 bytes, although here one column or row of it is used.
    file.Header(17, 17).Uniform(0xFFFFFFC8).Block(1).Uniform(0).Block(0, 256).Terminator();
    EXPECT_EQ(file.LoadInto(mask).code, -1);
    EXPECT_EQ(mask.GetWidth(), 17);
    EXPECT_EQ(mask.GetClipRect(), (YRect{0, 0, 16, 16}));
    EXPECT_EQ(mask.GetSpans(), nullptr);
    EXPECT_EQ(mask.GetSectors()[0].block, nullptr);
    EXPECT_EQ(mask.GetCoverage(5, 5), 200);           // the low byte of the value word
    EXPECT_EQ(mask.GetCoverage(16, 0), 1);            // second sector, byte 0
    EXPECT_EQ(mask.GetCoverage(16, 1), uint8_t(17));  // byte 16
    EXPECT_EQ(mask.GetCoverage(3, 16), 0);
    EXPECT_EQ(mask.GetCoverage(16, 16), 0);

    MaskFile empty;
    // A mask without pixels has no sectors, so the terminator follows the header directly. Loading
    // it empties the mask that the load above had filled.
    empty.Header(0, 0).Terminator();
    EXPECT_EQ(empty.LoadInto(mask).code, -1);
    EXPECT_EQ(mask.GetWidth(), 0);
    EXPECT_EQ(mask.GetSectors(), nullptr);

    // The widest mask the 16-bit sector count can address.
    MaskFile widest;
    widest.Header(YAlphaMask::kMaxSide, 1);
    // Sectors alternate between 0 and 1. The last one, number 32766, is even and holds 0; 17
    // columns before the right end lies sector 32765, which holds 1.
    for (int i = 0; i < 32767; ++i)
        widest.Uniform(i & 1);
    widest.Terminator();
    EXPECT_EQ(widest.LoadInto(mask).code, -1);
    EXPECT_EQ(mask.GetCoverage(YAlphaMask::kMaxSide - 1, 0), 0);
    EXPECT_EQ(mask.GetCoverage(YAlphaMask::kMaxSide - 17, 0), 1);
}

TEST(YAlphaMask, LoadRejectsBrokenFiles)
{
    const char16_t* readError = u"Could not read required data from stream.";
    struct Case {
        const char* name;
        MaskFile file;
        const char16_t* message;
        int width;  // what the mask keeps
    };
    // Width 16 marks files whose header was accepted: the mask was already created when the
    // sectors or the terminator failed. Width 0 marks headers that are cut short or refused. 16385
    // x 16 means 1025 sectors of at least 8 bytes each, but 4 bytes follow that header. 8193 x
    // 8192 is 67117056 pixels, just above 2^26 = 67108864.
    Case cases[] = {
        {"sector state 2", MaskFile().Header(16, 16).U32(2).U32(0).Terminator(),
         u"Invalid file contents. Invalid sector state.", 16},
        {"no terminator", MaskFile().Header(16, 16).Uniform(3).Text("MASX"),
         u"Invalid file contents. No alpha mask terminator found.", 16},
        {"ends after the last sector", MaskFile().Header(16, 16).Uniform(3), readError, 16},
        {"short block", MaskFile().Header(16, 16).Block(0, 100), readError, 16},
        {"short header", MaskFile().U32(16).U32(16).U32(0), readError, 0},
        {"missing state-0 value", MaskFile().Header(16, 16).U32(0), readError, 16},
        {"too wide", MaskFile().Header(YAlphaMask::kMaxSide + 1, 1).Terminator(),
         u"Invalid file contents.", 0},
        {"negative height", MaskFile().Header(4, 0xFFFFFFFF).Terminator(), u"Invalid file contents.",
         0},
        {"too many pixels", MaskFile().Header(40000, 40000).Terminator(), u"Invalid file contents.",
         0},
        {"more sectors than the file holds", MaskFile().Header(16385, 16).Terminator(),
         u"Invalid file contents.", 0},
        {"more than 2^26 pixels", MaskFile().Header(8193, 8192).Terminator(),
         u"Invalid file contents.", 0},
    };
    for (Case& c : cases) {
        // A new mask for each case, so the width checked below comes from this load alone.
        YAlphaMask mask;
        YException e = c.file.LoadInto(mask);
        EXPECT_EQ(U16(e.message), c.message) << c.name;
        EXPECT_EQ(e.code, 256) << c.name;
        EXPECT_EQ(mask.GetWidth(), c.width) << c.name;
        if (c.width == 0) {
            EXPECT_EQ(mask.GetSectors(), nullptr) << c.name;
        }
    }
}
