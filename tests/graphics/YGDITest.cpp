/*
 * Checks the wrappers around GDI contexts, pens, brushes, regions and bitmaps from two sides:
 * which calls reach the device layer and with what numbers, and which pixels end up in the bitmap.
 * A YGdiLogScope records the calls; Take hands them over and empties the log, so a test takes once
 * after its setup and again after the step it measures. Drawing goes through a context made by a
 * bitmap's CreateDC, which has that bitmap selected, and the tests deselect it when they finish
 * drawing. Where ownership matters, YGdi::CountObjects is compared before and after to show that
 * nothing is left over.
 */
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YGDIObject.h"
#include "graphics/YSysBitmap.h"
#include "graphics/YWin32DC.h"
#include "tests/graphics/YGraphicsTestSupport.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestGdi.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Gives a braced list a type, and its parentheses keep the commas from splitting the arguments of
// the EXPECT macros.
std::vector<int64_t> Args(std::initializer_list<int64_t> args) { return args; }

} // namespace

// The wrappers take the last pixel as part of the shape, the device layer takes the first one
// outside it. So right and bottom must each grow by one on the way, while left, top and the corner
// sizes of RoundRect pass unchanged.
TEST(YWin32DC, InclusiveRectanglesReachTheDeviceLayerOneLarger)
{
    YBitmap target(12, 12, true);
    YGdiLogScope log;
    YWin32DC dc = target.GetSysBitmap()->CreateDC();
    int64_t h = HandleValue(dc.GetHandle());
    YWin32Pen pen(1, RGB(255, 0, 0), YGdi::kPenSolid);
    YWin32Brush hollow;
    dc.Select(pen);
    dc.Select(hollow);
    // Drops the calls made by the setup, so that only the shapes below are in the next Take.
    log.Take();

    dc.Rectangle(0, 0, 9, 9);
    dc.Ellipse(1, 2, 3, 4);
    dc.RoundRect(0, 0, 9, 9, 4, 3);
    dc.DrawFocusRect(1, 1, 2, 2);
    { YWin32Region rect(2, 2, 1, 1, true); }
    { YWin32Region ellipse(0, 0, 3, 3, false); }
    // The region 2, 2, 1, 1 ends one pixel before it starts; adding one gives 2, 2, 2, 2, an empty
    // region rather than a reversed one.
    std::vector<YGdiCall> calls = log.Take();
    std::vector<std::pair<std::string, std::vector<int64_t>>> expected = {
        {"Rectangle", Args({h, 0, 0, 10, 10})},
        {"Ellipse", Args({h, 1, 2, 4, 5})},
        {"RoundRect", Args({h, 0, 0, 10, 10, 4, 3})},
        {"DrawFocusRect", Args({h, 1, 1, 3, 3})},
        {"CreateRectRgn", Args({2, 2, 2, 2})},
        {"CreateEllipticRgn", Args({0, 0, 4, 4})},
    };
    // Each name must occur exactly once, so the lookup by name is unambiguous and the order of the
    // calls does not matter here.
    for (const auto& [name, args] : expected) {
        std::vector<YGdiCall> named = CallsNamed(calls, name);
        ASSERT_EQ(named.size(), 1u) << name;
        EXPECT_EQ(named[0].args, args) << name;
    }
    // The pen and the brush are declared after the context and so are destroyed before it.
    // Deselecting them here keeps them from going while they are still selected.
    dc.Deselect(hollow);
    dc.Deselect(pen);
    dc.Deselect(*target.GetSysBitmap());

    // The rectangle 0..9 is 10 x 10 pixels: its outline touches 9, not 10.
    auto at = [&](int x, int y) { return target.GetPixels()[y * 12 + x]; };
    for (auto [x, y] : {std::pair{0, 0}, std::pair{9, 0}, std::pair{9, 9}, std::pair{0, 9}})
        EXPECT_EQ(at(x, y), RGB(255, 0, 0)) << x << ", " << y;
    // The point 5, 5 lies inside the outline and stays blank because the selected brush is hollow.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{10, 0}, std::pair{5, 5}})
        EXPECT_EQ(at(x, y), YColor{}) << x << ", " << y;
}

TEST(YWin32Region, EmptyRectanglesMakeEmptyRegions)
{
    // An empty region is still a real object: it has a handle and can be queried, it just lists no
    // rectangles.
    YWin32Region empty(2, 2, 1, 1, true);
    ASSERT_NE(empty.GetHandle(), YGdiHandle::None);
    std::vector<YGdiRect> rects;
    ASSERT_TRUE(YGdi::GetRegionRects(empty.GetHandle(), rects));
    EXPECT_TRUE(rects.empty());
    // With one added, the corners become 5, 5 and 2, 2. GDI itself would order them and cover 2 to
    // 5 both ways, so the wrapper has to catch this case first.
    YWin32Region reversed(5, 5, 1, 1, true);  // the corners are not swapped into a 3 x 3 region
    ASSERT_TRUE(YGdi::GetRegionRects(reversed.GetHandle(), rects));
    EXPECT_TRUE(rects.empty());
    // Equal corners are the smallest region that is not empty: one pixel, 4, 3 to 5, 4 with
    // exclusive ends.
    YWin32Region one(4, 3, 4, 3, true);
    ASSERT_TRUE(YGdi::GetRegionRects(one.GetHandle(), rects));
    EXPECT_EQ(rects, (std::vector<YGdiRect>{{4, 3, 5, 4}}));
}

TEST(YWin32DC, AlphaBlendOfAnEmptyDestinationMakesNoCall)
{
    YBitmap target(4, 4, true);
    YBitmap source(4, 4, true);
    YWin32DC to = target.GetSysBitmap()->CreateDC();
    YWin32DC from = source.GetSysBitmap()->CreateDC();
    YGdiLogScope log;
    // The width is 2 - 3 + 1 = 0 here, and the height is the same in the next call. The source is
    // a valid 4 x 4 both times, so the empty destination alone must stop the call.
    to.AlphaBlend(3, 0, 2, 3, from, 0, 0, 3, 3, 255, true);
    to.AlphaBlend(0, 3, 3, 2, from, 0, 0, 3, 3, 255, true);
    EXPECT_TRUE(CallsNamed(log.Take(), "AlphaBlend").empty());
    to.Deselect(*target.GetSysBitmap());
    from.Deselect(*source.GetSysBitmap());
}

TEST(YWin32DC, TilingCutsTheLastTileAtTheEdge)
{
    using Tiler = void (YWin32DC::*)(int32_t, int32_t, int32_t, int32_t, const YWin32DC&, int32_t,
                                     int32_t, int32_t, int32_t, uint8_t, bool);
    // Position and size as the device layer receives them, unlike the YRects of a case, which hold
    // inclusive corners.
    struct Blend { int x, y, w, h, sx, sy, sw, sh; };
    struct Case {
        const char* name;
        Tiler tile;
        YRect destination, source;
        std::vector<Blend> blends;
    };
    // A cut tile takes an equally shortened piece of the source, so its pixels keep the scale of
    // the full tiles. For the columns, the source is 5 wide and the destination 2..13 is 12 wide,
    // giving 5, 5 and 2 from source widths 5, 5 and 2. The other direction is stretched instead: 2
    // source rows fill 3. An empty source, 4 to 3, must end without a call, since steps of width
    // zero would never reach the edge.
    const Case cases[] = {
        // 5 rows into 12: 5, 5 and 2, each across the whole width.
        {"rows", &YWin32DC::TileRows, {0, 0, 7, 11}, {1, 10, 3, 14},
         {{0, 0, 8, 5, 1, 10, 3, 5}, {0, 5, 8, 5, 1, 10, 3, 5}, {0, 10, 8, 2, 1, 10, 3, 2}}},
        {"columns", &YWin32DC::TileColumns, {2, 1, 13, 3}, {0, 0, 4, 1},
         {{2, 1, 5, 3, 0, 0, 5, 2}, {7, 1, 5, 3, 0, 0, 5, 2}, {12, 1, 2, 3, 0, 0, 2, 2}}},
        {"both ways", &YWin32DC::Tile, {0, 0, 2, 2}, {4, 4, 5, 5},
         {{0, 0, 2, 2, 4, 4, 2, 2}, {2, 0, 1, 2, 4, 4, 1, 2}, {0, 2, 2, 1, 4, 4, 2, 1},
          {2, 2, 1, 1, 4, 4, 1, 1}}},
        {"empty source", &YWin32DC::Tile, {0, 0, 2, 2}, {4, 4, 3, 5}, {}},
    };
    YBitmap target(16, 16, true);
    YBitmap source(16, 16, true);
    YWin32DC to = target.GetSysBitmap()->CreateDC();
    YWin32DC from = source.GetSysBitmap()->CreateDC();
    for (const Case& c : cases) {
        YGdiLogScope log;
        const YRect& d = c.destination;
        const YRect& s = c.source;
        (to.*c.tile)(d.left, d.top, d.right, d.bottom, from, s.left, s.top, s.right, s.bottom, 200,
                     true);
        std::vector<YGdiCall> calls = CallsNamed(log.Take(), "AlphaBlend");
        // The count is asserted first because the loop below indexes the expected blends by call.
        ASSERT_EQ(calls.size(), c.blends.size()) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            const Blend& b = c.blends[i];
            EXPECT_EQ(calls[i].args,
                      Args({HandleValue(to.GetHandle()), b.x, b.y, b.w, b.h,
                            HandleValue(from.GetHandle()), b.sx, b.sy, b.sw, b.sh, 200,
                            YGdi::kAcSrcAlpha}))
                << c.name << ' ' << i;
        }
    }
    to.Deselect(*target.GetSysBitmap());
    from.Deselect(*source.GetSysBitmap());
}

// A context for an unclipped bitmap should cost no region calls. One for a narrowed clip rectangle
// must keep all drawing inside it.
TEST(YSysBitmap, CreateDCClipsOnlyToANarrowedClipRectangle)
{
    int before = YGdi::CountObjects();
    {
        YBitmap target(6, 4, true);
        YSysBitmap& sys = *target.GetSysBitmap();
        {
            YGdiLogScope log;
            YWin32DC dc = sys.CreateDC();
            EXPECT_TRUE(CallsNamed(log.Take(), "SelectClipRgn").empty());
            dc.Deselect(sys);
        }
        target.SetClipRect({1, 1, 2, 2});
        YGdiLogScope log;
        YWin32DC dc = sys.CreateDC();
        std::vector<YGdiCall> calls = log.Take();
        // The region can be deleted right after SelectClipRgn because GDI clips with a copy of it.
        EXPECT_EQ(CallNames(calls),
                  (std::vector<std::string>{"CreateCompatibleDC", "SelectObject", "CreateRectRgn",
                                            "SelectClipRgn", "DeleteObject"}));
        // The inclusive clip rectangle 1, 1, 2, 2 becomes a region with exclusive ends at 3, 3.
        EXPECT_EQ(CallsNamed(calls, "CreateRectRgn")[0].args, Args({1, 1, 3, 3}));
        YWin32Brush brush(RGB(0, 0, 255));
        dc.Select(brush);
        // Covers the whole 6 x 4 bitmap, so only the clip limits what is drawn. The outline runs
        // along the bitmap's edge, outside the clip, which leaves just the brush's fill to be
        // seen.
        dc.Rectangle(0, 0, 5, 3);
        dc.Deselect(brush);
        dc.Deselect(sys);
        int drawn = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                drawn += target.GetColor(x, y) != YColor{};
                if (!inside) {
                    EXPECT_EQ(target.GetColor(x, y), YColor{}) << x << ", " << y;
                }
            }
        // Two columns by two rows: the clip is filled completely, not merely respected.
        EXPECT_EQ(drawn, 4);
    }
    // Compared after the inner block, when the bitmap and its contexts have been destroyed.
    EXPECT_EQ(YGdi::CountObjects(), before);
}

// The hollow brush is a stock object that belongs to the system, so its wrapper must not delete
// it, while pens and solid brushes are owned and must be deleted once.
TEST(YWin32Brush, TheHollowBrushIsNeverDeleted)
{
    YGdiLogScope log;
    YGdiHandle hollow;
    YGdiHandle solid;
    YGdiHandle pen;
    {
        YWin32Brush h;
        YWin32Brush copy = h;  // copies share the record
        YWin32Brush s(RGB(1, 2, 3));
        YWin32Pen p(1, RGB(1, 2, 3), YGdi::kPenSolid);
        hollow = h.GetHandle();
        solid = s.GetHandle();
        pen = p.GetHandle();
        EXPECT_EQ(copy.GetHandle(), hollow);
        EXPECT_EQ(copy.GetRecord(), h.GetRecord());
    }
    std::vector<int64_t> deleted;
    for (const YGdiCall& call : CallsNamed(log.Take(), "DeleteObject"))
        deleted.push_back(call.args[0]);
    // Locals are destroyed in reverse order, so the pen goes before the solid brush. Neither the
    // hollow brush nor its copy adds an entry.
    EXPECT_EQ(deleted, Args({HandleValue(pen), HandleValue(solid)}));
    EXPECT_EQ(YGdi::GetStockObject(YGdi::kHollowBrush), hollow);
}

// Copies of a context share one counted record, and the context goes with the last reference. How
// it goes depends on its origin: a created one is deleted, a window's one is released.
TEST(YWin32DC, RecordsAreSharedAndReleasedOnce)
{
    int before = YGdi::CountObjects();
    YGdiLogScope log;
    YGdiHandle first;
    {
        YWin32DC dc;
        dc.CreateCompatibleWithDesktop();
        first = dc.GetHandle();
        YWin32DC copy(dc);
        EXPECT_EQ(copy.GetRecord()->references, 2);
        dc.CreateCompatibleWithDesktop();  // drops one reference: the copy keeps the context
        EXPECT_EQ(copy.GetHandle(), first);
        // This Take also removes the two creations from the log, so the list checked after the
        // block starts with GetDC.
        EXPECT_TRUE(CallsNamed(log.Take(), "DeleteDC").empty());
        YWin32DC window;
        window.FromWindow(YGdiWindow(42));
        EXPECT_EQ(window.GetRecord()->kind, 1);
    }
    // Destruction runs backwards: the window's context is released, then the copy deletes the
    // first context, then dc deletes its second one.
    std::vector<YGdiCall> calls = log.Take();
    ASSERT_EQ(CallNames(calls),
              (std::vector<std::string>{"GetDC", "ReleaseDC", "DeleteDC", "DeleteDC"}));
    EXPECT_EQ(calls[1].args[0], 42);
    EXPECT_EQ(calls[2].args[0], HandleValue(first));  // the copy's, which it kept
    EXPECT_EQ(YGdi::CountObjects(), before);

    // A wrapper of a borrowed context leaves it alone.
    YGdiHandle borrowed = YGdi::CreateCompatibleDC(YGdiHandle::None);
    { YWin32DC wrapper(borrowed, false); }
    // The delete can succeed only if the wrapper, told that it does not own the handle, has not
    // already deleted it.
    EXPECT_TRUE(YGdi::DeleteDC(borrowed));
}

TEST(YGDIWrappers, FailuresThrowTheirMessages)
{
    // The named device call is made to fail while the body runs. An empty name makes no call fail:
    // the body's own arguments must cause the error. Creating an object or selecting an
    // uninitialized one gives code 0, a refused selection or drawing call gives 768.
    struct Case {
        const char* call;
        std::function<void()> body;
        const char16_t* message;
        int code;
    };
    YBitmap target(4, 4, true);
    YBitmap source(4, 4, true);
    YWin32DC dc = target.GetSysBitmap()->CreateDC();
    YWin32DC from = source.GetSysBitmap()->CreateDC();
    YGdiPoint triangle[] = {{0, 0}, {3, 0}, {0, 3}};
    const char16_t* gdiError = u"GDI operation error.";
    const Case cases[] = {
        {"CreatePen", [] { YWin32Pen(1, RGB(0, 0, 0), YGdi::kPenSolid); },
         u"Could not create system pen.", 0},
        {"CreateSolidBrush", [] { YWin32Brush(RGB(0, 0, 0)); }, u"Could not create solid brush.", 0},
        {"GetStockObject", [] { YWin32Brush(); }, u"Could not create hollow brush.", 0},
        {"CreateRectRgn", [] { YWin32Region(0, 0, 1, 1, true); },
         u"Could not create rectangular region.", 0},
        {"CreateEllipticRgn", [] { YWin32Region(0, 0, 1, 1, false); },
         u"Could not create rectangular region.", 0},
        {"CreateCompatibleDC", [] { YWin32DC().CreateCompatibleWithDesktop(); },
         u"Could not create device context compatible with desktop.", 0},
        {"CreateCompatibleDC", [&] { YWin32DC().CreateCompatible(dc); },
         u"Could not create compatible device context.", 0},
        {"GetDC", [] { YWin32DC().FromWindow(YGdiWindow(3)); },
         u"Could create device context for a window.", 0},
        {"SelectObject", [&] { YWin32Brush brush(RGB(1, 1, 1)); dc.Select(brush); }, gdiError, 768},
        {"SelectClipRgn", [&] { YWin32Region r(0, 0, 1, 1, true); dc.SelectClipRegion(r); },
         gdiError, 768},
        {"Rectangle", [&] { dc.Rectangle(0, 0, 1, 1); }, gdiError, 768},
        {"Ellipse", [&] { dc.Ellipse(0, 0, 1, 1); }, gdiError, 768},
        {"RoundRect", [&] { dc.RoundRect(0, 0, 1, 1, 2, 2); }, gdiError, 768},
        {"Polygon", [&] { dc.Polygon(triangle, 3); }, gdiError, 768},
        {"DrawFocusRect", [&] { dc.DrawFocusRect(0, 0, 1, 1); }, gdiError, 768},
        {"BitBlt", [&] { dc.BitBlt(0, 0, 1, 1, from, 0, 0, YGdi::kSrcCopy); }, gdiError, 768},
        {"StretchBlt", [&] { dc.StretchBlt(0, 0, 2, 2, from, 0, 0, 1, 1, YGdi::kSrcCopy); },
         gdiError, 768},
        {"AlphaBlend", [&] { dc.AlphaBlend(0, 0, 1, 1, from, 0, 0, 1, 1, 255, false); }, gdiError,
         768},
        {"AlphaBlend", [&] { dc.TileRows(0, 0, 3, 3, from, 0, 0, 1, 1, 255, false); }, gdiError,
         768},
        {"", [&] { YWin32Region none; dc.Select(none); },
         u"Not initialized GDI object specified to select.", 0},
        {"", [&] { YWin32Region none; dc.SelectClipRegion(none); },
         u"Not initialized clipping region specified to select.", 0},
        // The device layer refuses an unknown raster operation by itself.
        {"", [&] { dc.BitBlt(0, 0, 1, 1, from, 0, 0, 0x00EE0086); }, gdiError, 768},
    };
    // Counted with the shared bitmaps and contexts already made, and compared while they still
    // exist, so any difference comes from the cases.
    int before = YGdi::CountObjects();
    for (const Case& c : cases) {
        // A failure must not last into later cases: the SelectClipRgn case needs a working
        // CreateRectRgn, which an earlier case made fail.
        YGdiLogScope scope;
        YGdi::FailCall(c.call, 0, -1);
        YException e = Thrown(c.body);
        EXPECT_EQ(U16(e.message), c.message) << c.call;
        EXPECT_EQ(e.code, c.code) << c.call;
    }
    EXPECT_EQ(YGdi::CountObjects(), before);  // nothing made on the way was left behind
    dc.Deselect(*target.GetSysBitmap());
    from.Deselect(*source.GetSysBitmap());
}

TEST(YWin32DC, BlitsBetweenSystemBitmaps)
{
    YBitmap target = MakeBitmap(4, 1, [](int, int) { return RGB(0, 0, 0); }, true);
    // Stored premultiplied in the alpha bitmap, the second pixel's red is 200 * 128 / 255, about
    // 100.
    YBitmap source = MakeBitmap(2, 1, [](int x, int) { return x ? RGB(200, 0, 0, 128) : RGB(1, 2, 3); });
    source.CreateAlphaSysBitmap();
    YBitmap opaque = MakeBitmap(2, 1, [](int x, int) { return RGB(x, 9, 9); }, true);
    YWin32DC to = target.GetSysBitmap()->CreateDC();
    YWin32DC premultiplied = source.GetAlphaSysBitmap()->CreateDC();
    YWin32DC plain = opaque.GetSysBitmap()->CreateDC();

    // StretchBlt takes sizes, not inclusive corners: 2 pixels spread over 4, so columns 0 and 1
    // show the first and columns 2 and 3 the second.
    to.StretchBlt(0, 0, 4, 1, plain, 0, 0, 2, 1, YGdi::kSrcCopy);
    EXPECT_EQ(target.GetColor(1, 0), RGB(0, 9, 9));
    EXPECT_EQ(target.GetColor(2, 0), RGB(1, 9, 9));
    // Premultiplied red at alpha 128 over opaque (1, 9, 9): 100 + 1 * 127 / 255, ...
    to.AlphaBlend(3, 0, 3, 0, premultiplied, 1, 0, 1, 0, 255, true);
    // Green and blue have no source part, only 9 * 127 / 255, about 4. Alpha adds up to 128 + 127
    // = 255, so the target stays opaque.
    EXPECT_EQ(target.GetColor(3, 0), RGB(100, 4, 4, 255));

    to.Deselect(*target.GetSysBitmap());
    premultiplied.Deselect(*source.GetAlphaSysBitmap());
    plain.Deselect(*opaque.GetSysBitmap());
}

// A bitmap whose alpha bytes are all zero is taken as having no alpha and is made opaque. A single
// nonzero alpha means the channel is real, and then every pixel keeps its value, even 0 in the
// first one.
TEST(YBitmap, LoadFromHBITMAPMakesBitmapsWithoutAlphaOpaque)
{
    struct Case {
        std::vector<uint32_t> pixels;
        std::vector<YColor> expected;
    };
    const Case cases[] = {
        {{0x00112233, 0x00000000}, {RGB(0x11, 0x22, 0x33, 255), RGB(0, 0, 0, 255)}},
        {{0x00112233, 0x80445566}, {RGB(0x11, 0x22, 0x33, 0), RGB(0x44, 0x55, 0x66, 128)}},
    };
    for (const Case& c : cases) {
        YSysBitmap sys(MakeSection32(2, 1, c.pixels), true);
        // Starts with another size and a system bitmap of its own, to show that loading replaces
        // both.
        YBitmap b(3, 3, true);
        ASSERT_TRUE(b.LoadFromHBITMAP(sys));
        EXPECT_EQ(b.GetWidth(), 2);
        EXPECT_EQ(b.GetHeight(), 1);
        EXPECT_EQ(b.GetSysBitmap(), nullptr);
        EXPECT_TRUE(b.GetClipRect().IsEmpty());  // left for the caller, as after Free
        EXPECT_EQ(b.GetColor(0, 0), c.expected[0]);
        EXPECT_EQ(b.GetColor(1, 0), c.expected[1]);
    }
    YBitmap b(3, 3, true);
    // A failed load does not keep the old picture: the 3 x 3 bitmap is empty afterwards.
    EXPECT_FALSE(b.LoadFromHBITMAP(YSysBitmap(YGdiHandle::None, true)));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetPixels(), nullptr);
}

TEST(YSysBitmap, SectionFunctionsCopyRowsAndReadBackPadded)
{
    const uint8_t indices[] = {1, 2, 3, 4, 5, 6};
    std::array<YColor, 256> palette{};
    palette[6] = RGB(60, 61, 62, 63);
    YSysBitmap paletted(YCreateDIBSection8Copy(3, 2, indices, palette.data()), true);
    ASSERT_NE(paletted.GetBits(), nullptr);
    EXPECT_EQ(paletted.GetBits()[5], 6);
    EXPECT_EQ(SysBitmapPalette(paletted)[6], palette[6]);

    const YColor pixels[] = {RGB(1, 2, 3, 4), RGB(5, 6, 7, 8)};
    YSysBitmap copy(YCreateDIBSection32Copy(1, 2, pixels, 4), true);
    EXPECT_EQ(reinterpret_cast<const YColor*>(copy.GetBits())[1], pixels[1]);
    // With 3 as the last argument, one less than the four bytes of a 32-bit pixel, no section is
    // made.
    EXPECT_EQ(YCreateDIBSection32Copy(1, 2, pixels, 3), YGdiHandle::None);

    // One byte per pixel: a 30-pixel row takes 32 bytes.
    YSysBitmap wide(YCreateDIBSection8Copy(30, 2, std::vector<uint8_t>(60, 9).data(),
                                           palette.data()),
                    true);
    int32_t width = 0, height = 0, stride = 0;
    YBitmapBits bits = YGetBitmapBits(wide.GetHandle(), width, height, stride, 1);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(stride, 32);
    // The second row starts at the stride, not at the width, so its last pixel is at 32 + 29 = 61,
    // followed by two bytes of padding.
    EXPECT_EQ(bits[32 + 29], 9);
    bits = YGetBitmapBits(wide.GetHandle(), width, height, stride, 4);
    // At four bytes per pixel the row takes 30 * 4 = 120 bytes, already a multiple of four, so no
    // padding is added.
    EXPECT_EQ(stride, 120);
    EXPECT_EQ(YGetBitmapBits(YGdiHandle::None, width, height, stride, 4), nullptr);

    YGdiLogScope log;
    YGdi::FailCall("GetDIBits");
    EXPECT_EQ(YGetBitmapBits(wide.GetHandle(), width, height, stride, 4), nullptr);
    // The context fetched for the read must be released even though the read failed.
    EXPECT_EQ(CallNames(log.Take()),
              (std::vector<std::string>{"GetObject", "GetDC", "GetDIBits", "ReleaseDC"}));
}
