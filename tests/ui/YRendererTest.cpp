/*
 * Checks the bitmap renderer pixel by pixel: controls are placed by hand, painted through a style
 * with settable colours, and their bitmaps read back. A paint creates the control's bitmap, or
 * renews it after a size change, fetches the background from an ancestor's bitmap, lets the style
 * draw, and copies the rect to the native window's bitmap if there is one. An ancestor must
 * therefore be painted before its child for its pixels to arrive. Further cases cover drawers made
 * without a target, their release, and how invalidated rects accumulate and travel up to a drawing
 * ancestor.
 */
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YPaintingStyle.h"
#include "tests/support/YTestPainting.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YMSWindowsWindowDescriptor.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The starting pixels tell two cases apart: opaque black in a control's first bitmap, all zero in
// one renewed at another size.
constexpr YColor kBlack{0, 0, 0, 255};
constexpr YColor kZero{0, 0, 0, 0};

// Pixels are stored row by row from the top, so in a bitmap 4 wide (1, 2) is element 9. Nothing
// checks the range; callers keep x and y inside the bitmap.
YColor PixelOf(YBitmap& bitmap, int x, int y)
{
    return bitmap.GetPixels()[y * bitmap.GetWidth() + x];
}

void Poke(YBitmap& bitmap, int x, int y, YColor colour)
{
    bitmap.GetPixels()[y * bitmap.GetWidth() + x] = colour;
}

// Counts releases in a variable of the test, since the renderer itself is handed over to the
// style. The base class still does the actual release.
class CountingRenderer : public YRenderer_YBitmap {
public:
    explicit CountingRenderer(int* released) : m_released(released) {}
    void ReleaseDrawer(YControl* control, YDrawer* drawer) override
    {
        ++*m_released;
        YRenderer_YBitmap::ReleaseDrawer(control, drawer);
    }

private:
    int* m_released;
};

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : style(new YPaintingStyle), gui(style) {}

    YRenderer_YBitmap& Renderer() { return style->Renderer(); }
    // Takes the rect by value, so tests can pass a literal although the renderer wants a pointer.
    void Paint(YControl& control, YRect rect) { Renderer().Paint(&control, &rect); }
    YBitmap& BitmapOf(YControl& control)
    {
        YBitmap* bitmap = YRenderer_YBitmap::FindControlBitmap(&control);
        // Throwing ends the test with a message where dereferencing null would bring down the
        // whole program.
        if (!bitmap)
            throw YException("the control has no bitmap");
        return *bitmap;
    }

    // Must stay declared before gui: members are initialised in this order, and gui is constructed
    // from this pointer.
    YPaintingStyle* style;  // owned by the singleton
    YHeadlessFixture gui;
};

} // namespace

TEST_F(RendererTest, StyleBoundDrawerAsksTheStyleForItsControl)
{
    YDrawerUsingStyle<YDrawerToYBitmap> without(nullptr, style);
    // Font -1 asks for the control's own font. With no control the style receives 0; further down,
    // the window's font 3 arrives instead.
    without.GetStdFont(YStdFont(-1));
    EXPECT_EQ(style->lastFont.load(), 0);
    EXPECT_EQ(without.GetState() & 1, 0);
    EXPECT_EQ(without.GetStateAlpha(), 111) << "alphadisabled";
    // Bit 0 of the state selects the alpha metric: 111 while it is clear, 110 once it is set. A
    // drawer made for the window below starts with the bit set.
    without.SetState(1);
    EXPECT_EQ(without.GetStateAlpha(), 110) << "alphaenabled";
    EXPECT_EQ(without.GetTextShadowAlpha(), 0);

    YControl window(nullptr, "window");
    window.SetFont(3);
    YDrawerUsingStyle<YDrawerToYBitmap> with(&window, style);
    with.GetStdFont(YStdFont(-1));
    EXPECT_EQ(style->lastFont.load(), 3);
    // A named font reaches the style as it is, although the window's own font is still 3.
    with.GetStdFont(YStdFont::Italic);
    EXPECT_EQ(style->lastFont.load(), int(YStdFont::Italic));
    EXPECT_EQ(with.GetState() & 1, 1);
    EXPECT_EQ(with.GetTextShadowAlpha(), 77);

    window.SetFlag(YControlFlag::TextShadow, false);
    // A fresh drawer is made after the flag changes, so the check holds whether the flag is read
    // on construction or on the query.
    YDrawerUsingStyle<YDrawerToYBitmap> noShadow(&window, style);
    EXPECT_EQ(noShadow.GetTextShadowAlpha(), 0);
}

TEST_F(RendererTest, MeasuringDrawerAnswersQueriesWithoutTarget)
{
    YControl window(nullptr, "window");
    std::unique_ptr<YDrawer> drawer(Renderer().CreateDrawer(&window));
    ASSERT_NE(drawer, nullptr);
    // The painting style answers a metric with its number plus 100: 104 for 4 here, 101 for 1 in
    // the holder test.
    EXPECT_EQ(drawer->GetMetric(4), 104);
    EXPECT_EQ(drawer->ScaleX(7), 7);
    EXPECT_EQ(drawer->GetWidth(), 0);
    EXPECT_EQ(dynamic_cast<YDrawerToYBitmap&>(*drawer).GetTarget(), nullptr);
    drawer->FillRectangle(0, 0, 10, 10, kBlack, YColorOp::Copy);  // draws nothing, fails nothing
    // The unique_ptr gives up the drawer here, so that its destructor does not also delete what
    // the renderer takes back. The next call shows that a null drawer is accepted.
    Renderer().ReleaseDrawer(&window, drawer.release());
    Renderer().ReleaseDrawer(&window, nullptr);
}

// Uses no fixture class, because RendererTest would install its own style, and this test needs one
// built around the counting renderer.
TEST(DrawerHolderTest, ReleasesThroughItsRendererWhenTheBlockThrows)
{
    // Declared before the fixture and so destroyed after it; a release during the fixture's
    // teardown can still write to the count.
    int released = 0;
    auto* style = new YPaintingStyle(std::make_unique<CountingRenderer>(&released));
    YHeadlessFixture gui(style);
    YControl window(nullptr, "window");
    EXPECT_THROW(
        {
            YDrawerHolder holder(&window);
            ASSERT_NE(holder.GetDrawer(), nullptr);
            EXPECT_EQ(holder->GetMetric(1), 101);
            throw YException("measuring failed");
        },
        YException);
    // Exactly one release, made by the holder's destructor while the exception leaves the block.
    EXPECT_EQ(released, 1);
}

TEST_F(RendererTest, InvalidateRectAccumulates)
{
    YControl window(nullptr, "window");
    YTestPlace(window, YControlType::Window, 0, 0, 100, 100);
    // The steps build on each other: pending is the expected area after a step and the starting
    // area of the next. The answer tells whether the call asked for a repaint, and the dirty flag
    // must agree with it.
    struct Step {
        YRect rect;
        bool answer;
        YRect pending;
    };
    const Step steps[] = {
        {{10, 10, 20, 20}, true, {10, 10, 20, 20}},  // into an empty area: that rect
        {{0, 0, 5, 5}, true, {0, 0, 20, 20}},        // the union
        {{1, 1, 20, 20}, false, {0, 0, 20, 20}},     // already inside
        {{30, 30, 29, 29}, true, {0, 0, 20, 20}},    // empty, not inside: only the flag
    };
    for (const Step& step : steps) {
        // Keeps the accumulated rect but clears the dirty flag, so that the flag checked below can
        // only come from this step.
        window.SetPendingPaint(window.GetPendingPaintRect(), false);
        EXPECT_EQ(Renderer().InvalidateRect(&window, &step.rect), step.answer)
            << step.rect.left << "," << step.rect.top;
        EXPECT_EQ(window.GetPendingPaintRect(), step.pending);
        EXPECT_EQ(window.IsDirty(), step.answer);
    }
}

TEST_F(RendererTest, EmptyControlPassesItsAreaToTheNearestDrawingAncestor)
{
    YControl window(nullptr, "window");
    YTestPlace(window, YControlType::Window, 0, 0, 50, 50);
    auto* holder = new YControl(&window, "holder");
    YTestPlace(*holder, YControlType::Empty, 10, 20, 40, 40);
    auto* inner = new YControl(holder, "inner");
    YTestPlace(*inner, YControlType::Empty, 5, 5, 30, 30);

    // Larger than inner itself, which is 30 x 30; the rect is recorded on inner without being cut
    // to its size.
    YRect rect{0, 0, 40, 40};
    EXPECT_TRUE(Renderer().InvalidateRect(inner, &rect));
    EXPECT_EQ(inner->GetPendingPaintRect(), rect);
    EXPECT_FALSE(holder->IsDirty()) << "an empty ancestor is passed over";
    // Inner's origin in the window is (10 + 5, 20 + 5) = (15, 25), so the rect becomes (15, 25,
    // 55, 65) and is then cut to the window's last pixel, 49.
    EXPECT_EQ(window.GetPendingPaintRect(), (YRect{15, 25, 49, 49}));
    EXPECT_TRUE(window.IsDirty());

    // Outside the ancestor's visible rect the area arrives empty: only the flag is set.
    window.SetPendingPaint({0, 0, 1, 1}, false);
    YRect outside{60, 60, 70, 70};
    EXPECT_TRUE(Renderer().InvalidateRect(inner, &outside));
    EXPECT_EQ(window.GetPendingPaintRect(), (YRect{0, 0, 1, 1}));
    EXPECT_TRUE(window.IsDirty());
}

TEST_F(RendererTest, EmptyControlIsNotPaintedAndReleasingNothingIsHarmless)
{
    YControl window(nullptr, "window");
    YTestPlace(window, YControlType::Empty, 0, 0, 10, 10);
    // With a colour set, a paint would have something to draw; the draw count stays 0 because of
    // the control's type alone.
    style->SetColour(&window, {1, 2, 3, 255});
    // Called before any paint, when the control has no bitmap to give back.
    Renderer().ReleaseControl(&window);
    Paint(window, {0, 0, 9, 9});
    EXPECT_EQ(YRenderer_YBitmap::FindControlBitmap(&window), nullptr);
    EXPECT_EQ(style->drawCount.load(), 0);
}

TEST_F(RendererTest, BitmapIsBlackWhenNewKeptAtItsSizeAndRenewedOnAnother)
{
    YControl window(nullptr, "window");
    YTestPlace(window, YControlType::Window, 0, 0, 4, 4);
    const YColor red{0, 0, 255, 255};
    style->SetColour(&window, red);
    Paint(window, {0, 0, 1, 1});
    // This reference is used again after the next paint, which works because a paint at an
    // unchanged size keeps the same bitmap.
    YBitmap& bitmap = BitmapOf(window);
    ASSERT_EQ(bitmap.GetWidth(), 4);
    EXPECT_EQ(PixelOf(bitmap, 1, 1), red);
    EXPECT_EQ(PixelOf(bitmap, 2, 2), kBlack) << "outside the rect a new bitmap is opaque black";

    // Touches only the far corner, so the red and black pixels checked next can only be left over
    // from the first paint.
    Paint(window, {3, 3, 3, 3});
    EXPECT_EQ(PixelOf(bitmap, 0, 0), red) << "the same size keeps the pixels";
    EXPECT_EQ(PixelOf(bitmap, 2, 2), kBlack);

    window.SetSizeField({6, 5});
    Paint(window, {0, 0, 0, 0});
    // Looked up again after the size change, because the earlier reference may no longer name the
    // control's bitmap.
    YBitmap& renewed = BitmapOf(window);
    ASSERT_EQ(renewed.GetWidth(), 6);
    ASSERT_EQ(renewed.GetHeight(), 5);
    EXPECT_EQ(PixelOf(renewed, 0, 0), red);
    EXPECT_EQ(PixelOf(renewed, 1, 1), kZero) << "a renewed bitmap starts from zero pixels";

    Renderer().DropControlBitmap(&window);
    EXPECT_EQ(YRenderer_YBitmap::FindControlBitmap(&window), nullptr);
}

TEST_F(RendererTest, BackgroundComesFromTheGrandparentPastAnEmptyParent)
{
    YControl window(nullptr, "window");
    YTestPlace(window, YControlType::Window, 0, 0, 20, 20);
    auto* holder = new YControl(&window, "holder");
    YTestPlace(*holder, YControlType::Empty, 3, 4, 15, 15);
    auto* child = new YControl(holder, "child");
    YTestPlace(*child, YControlType::Control, 5, 6, 5, 5);

    Paint(window, {0, 0, 19, 19});
    // Window pixel (9, 11) lies under the child's pixel (1, 1): 3 + 5 + 1 = 9 and 4 + 6 + 1 = 11.
    // The alpha of 200 shows that the copy does not blend.
    const YColor marker{9, 11, 99, 200};
    Poke(BitmapOf(window), 9, 11, marker);
    // This is under the child's pixel (2, 1), just outside the painted rect, and would betray a
    // copy that is one pixel too wide.
    Poke(BitmapOf(window), 10, 11, {1, 1, 1, 1});

    Paint(*child, {1, 1, 1, 1});
    EXPECT_EQ(PixelOf(BitmapOf(*child), 1, 1), marker);
    EXPECT_EQ(PixelOf(BitmapOf(*child), 2, 1), kBlack) << "only the rect takes the background";
}

TEST_F(RendererTest, NewBitmapIsBlackWhereverTheBackgroundCopyDoesNotReach)
{
    // The parent's pixels, transparent ones among them, must arrive unchanged where the copy
    // reaches; everything else of a new bitmap is opaque black, whatever the parent covers.
    struct Case {
        int x, y, width, height;
        YRect rect;  // empty: the whole control
    };
    const Case cases[] = {
        {5, 4, 10, 8, {}},                 // inside the parent
        {34, 25, 10, 8, {}},               // past the parent's right and bottom
        {-3, -2, 10, 8, {}},               // before its left and top
        {-2, -3, 50, 40, {}},              // larger than the parent on every side
        {5, 4, 10, 8, {2, 1, 6, 5}},       // part of the control
        {34, 25, 10, 8, {3, 2, 9, 7}},     // part of it, partly past the parent
        {50, 40, 6, 6, {}},                // wholly outside the parent
    };
    for (const Case& c : cases) {
        YControl window(nullptr, "window");
        YTestPlace(window, YControlType::Window, 0, 0, 40, 30);
        // Painted first so that the parent has a bitmap, and before the pokes so that the paint
        // cannot overwrite them.
        Paint(window, {0, 0, 39, 29});
        YBitmap& parent = BitmapOf(window);
        // Each pixel carries its own coordinates, so a copy shifted by one pixel is noticed. The
        // alpha varies as well, from 0 at (0, 0) to 226 at (39, 29), where 39 * 37 + 29 * 11 =
        // 1762 is taken modulo 256.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                Poke(parent, x, y, {uint8_t(x), uint8_t(y), 7, uint8_t((x * 37 + y * 11) % 256)});
        auto* child = new YControl(&window, "child");
        YTestPlace(*child, YControlType::Control, c.x, c.y, c.width, c.height);
        const YRect rect = c.rect.IsEmpty() ? YRect{0, 0, c.width - 1, c.height - 1} : c.rect;
        Paint(*child, rect);

        YBitmap& bitmap = BitmapOf(*child);
        ASSERT_EQ(bitmap.GetWidth(), c.width);
        // Mismatches are counted, so a broken case gives one message with its geometry and not
        // hundreds of pixel failures.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int px = c.x + x, py = c.y + y;
                // A pixel is copied only if it lies in the painted rect and also over the 40 x 30
                // parent. For the whole child at (34, 25), that leaves x 0 to 5 and y 0 to 4; the
                // rest must be black.
                const bool copied = x >= rect.left && x <= rect.right && y >= rect.top &&
                                    y <= rect.bottom && px >= 0 && px < 40 && py >= 0 && py < 30;
                if (PixelOf(bitmap, x, y) != (copied ? PixelOf(parent, px, py) : kBlack))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "child at " << c.x << "," << c.y << " size " << c.width << "x"
                            << c.height << " rect " << rect.left << "," << rect.top << ","
                            << rect.right << "," << rect.bottom;
    }
}

TEST_F(RendererTest, AFrameThatHidesTheBackgroundGivesTheSamePicture)
{
    // The renderer skips the background under a frame that paints over all of it: new, kept and
    // renewed bitmaps, whole controls and parts, a parentless panel that is cleared.
    struct Case {
        int x, y, width, height;
        YRect rect;
        bool parentless;
    };
    const Case cases[] = {
        {5, 4, 10, 8, {0, 0, 9, 7}, false},
        {5, 4, 10, 8, {2, 1, 6, 5}, false},
        {34, 25, 10, 8, {3, 2, 9, 7}, false},
        {-3, -2, 50, 40, {1, 1, 48, 38}, false},
        {0, 0, 6, 5, {1, 1, 3, 2}, true},
    };
    // Half transparent on purpose: if the fill were blended, the background below it would show,
    // and the two pictures would differ.
    const YColor fill{40, 50, 60, 128};
    for (const Case& c : cases) {
        YBitmap pictures[2];
        // The flag is also the index into pictures: 0 for a frame that does not claim to hide the
        // background, 1 for one that does.
        for (bool hides : {false, true}) {
            style->colourHides = hides;
            // Needed by the parentless panel, which is cleared only while this is on.
            Renderer().SetClearBackground(true);
            YControl window(nullptr, "window");
            YTestPlace(window, YControlType::Window, 0, 0, 40, 30);
            Paint(window, {0, 0, 39, 29});
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    Poke(BitmapOf(window), x, y, {uint8_t(x), uint8_t(y), 7, 200});
            // Serves only the parentless case; in the others it stays unplaced and child points to
            // a control inside the window.
            YControl loose(nullptr, "loose");
            YControl* child = &loose;
            if (c.parentless)
                YTestPlace(loose, YControlType::Panel, 0, 0, c.width, c.height);
            else
                child = new YControl(&window, "child");
            if (!c.parentless)
                YTestPlace(*child, YControlType::Control, c.x, c.y, c.width, c.height);
            style->SetColour(child, fill);
            Paint(*child, c.rect);        // a new bitmap
            Paint(*child, {0, 0, 1, 1});  // kept, another part
            // One pixel wider, which makes the following paint renew the bitmap.
            YTestPlace(*child, child->GetControlType(), c.x, c.y, c.width + 1, c.height);
            Paint(*child, c.rect);  // renewed at another size
            // Copied out because the window and the loose control end with this pass, while the
            // comparison needs both pictures.
            pictures[hides].CopyFrom(BitmapOf(*child));
            // The style outlives the control, so the colour entry is removed before the control is
            // gone.
            style->ForgetColour(child);
        }
        style->colourHides = false;
        ASSERT_EQ(pictures[0].GetWidth(), pictures[1].GetWidth());
        int differing = 0;
        for (int y = 0; y < pictures[0].GetHeight(); ++y)
            for (int x = 0; x < pictures[0].GetWidth(); ++x)
                if (PixelOf(pictures[0], x, y) != PixelOf(pictures[1], x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << "child at " << c.x << "," << c.y
                                << (c.parentless ? " without parent" : "");
    }
}

TEST_F(RendererTest, ResizedChildStartsFromZeroAndTakesOnlyThePaintedBackground)
{
    // The child never gets a colour of its own, so any grey in its bitmap was copied from the
    // window.
    YControl window(nullptr, "window");
    YTestPlace(window, YControlType::Window, 0, 0, 30, 30);
    const YColor grey{90, 90, 90, 255};
    style->SetColour(&window, grey);
    Paint(window, {0, 0, 29, 29});
    auto* child = new YControl(&window, "child");
    YTestPlace(*child, YControlType::Control, 2, 2, 8, 8);
    Paint(*child, {0, 0, 7, 7});
    EXPECT_EQ(PixelOf(BitmapOf(*child), 7, 7), grey);

    YTestPlace(*child, YControlType::Control, 2, 2, 12, 10);
    // After growing from 8 x 8 to 12 x 10, only pixels 1 to 3 on each axis are painted. Grey at
    // (2, 2) is fresh background; zero at (0, 0) shows that the old pixels were not carried over
    // either.
    Paint(*child, {1, 1, 3, 3});
    YBitmap& renewed = BitmapOf(*child);
    ASSERT_EQ(renewed.GetWidth(), 12);
    ASSERT_EQ(renewed.GetHeight(), 10);
    EXPECT_EQ(PixelOf(renewed, 2, 2), grey);
    EXPECT_EQ(PixelOf(renewed, 0, 0), kZero) << "no black fill on a renewed bitmap";
    EXPECT_EQ(PixelOf(renewed, 11, 9), kZero);
}

TEST_F(RendererTest, OnlyAParentlessControlOtherThanAWindowIsCleared)
{
    struct Case {
        YControlType type;
        bool clearFlag;
        bool cleared;
    };
    const Case cases[] = {
        {YControlType::Window, true, false},
        {YControlType::Panel, true, true},
        {YControlType::Panel, false, false},
    };
    const YColor red{0, 0, 255, 255};
    for (const Case& c : cases) {
        // The setting belongs to the renderer, which all cases share, so each case sets it anew.
        Renderer().SetClearBackground(c.clearFlag);
        YControl top(nullptr, "top");
        YTestPlace(top, c.type, 0, 0, 3, 3);
        Paint(top, {0, 0, 2, 2});
        // The first paint leaves the pixel black whether or not it clears, so a red one is planted
        // afterwards. The second paint keeps the bitmap at its size, and red survives unless the
        // control is cleared.
        Poke(BitmapOf(top), 1, 1, red);
        Paint(top, {0, 0, 2, 2});
        EXPECT_EQ(PixelOf(BitmapOf(top), 1, 1), c.cleared ? kBlack : red)
            << int(c.type) << " " << c.clearFlag;
    }
}

TEST_F(RendererTest, WindowBitmapReceivesExactlyThePaintedRectAlphaIncluded)
{
    YControl window(nullptr, "window");
    YTestPlace(window, YControlType::Window, 0, 0, 40, 30);
    // Gives the window a native counterpart, and with it the descriptor whose bitmap receives the
    // painted pixels.
    gui.MakeNative(&window, 0, 0, 40, 30);
    auto* child = new YControl(&window, "child");
    YTestPlace(*child, YControlType::Control, 10, 5, 8, 8);
    const YColor seeThrough{10, 20, 30, 128};
    style->SetColour(child, seeThrough);

    Paint(*child, {2, 2, 4, 3});
    YBitmap& target = YMSWindowsWindowDescriptor::Of(&window)->GetBitmap();
    ASSERT_EQ(target.GetWidth(), 40);
    // Scans past the painted rect on all sides, with x = 9 even left of the child, so that a copy
    // that is too large is caught.
    for (int y = 5; y < 12; ++y)
        for (int x = 9; x < 17; ++x) {
            // The child is at (10, 5), so its rect (2, 2, 4, 3) lands on x 12 to 14 and y 7 to 8.
            // The alpha of 128 must arrive unblended.
            bool inside = x >= 12 && x <= 14 && y >= 7 && y <= 8;
            EXPECT_EQ(PixelOf(target, x, y), inside ? seeThrough : kZero) << x << "," << y;
        }

    // Presenting carries the window's bitmap on to the backend, where the same pixel is checked
    // once more.
    gui.system->PresentWindow(&window, {0, 0, 39, 29});
    YHeadlessWindowBackend::Frame frame = gui.backend->GetFrame(gui.Native(&window));
    ASSERT_EQ(frame.width, 40);
    EXPECT_EQ(YTestFramePixel(frame, 12, 7), seeThrough);
}

TEST_F(RendererTest, MissingAncestorBitmapOrWindowDrawerIsSkipped)
{
    YControl window(nullptr, "window");  // never painted, no native window
    YTestPlace(window, YControlType::Window, 0, 0, 20, 20);
    auto* child = new YControl(&window, "child");
    YTestPlace(*child, YControlType::Control, 2, 2, 4, 4);
    const YColor green{0, 255, 0, 255};
    style->SetColour(child, green);
    // There is no ancestor bitmap to take a background from and no window bitmap to copy to, yet
    // the child's own bitmap must still be painted.
    Paint(*child, {0, 0, 3, 3});
    EXPECT_EQ(PixelOf(BitmapOf(*child), 3, 3), green);
    // Painting the child must not create a bitmap for its ancestor as a side effect.
    EXPECT_EQ(YRenderer_YBitmap::FindControlBitmap(&window), nullptr);
}
