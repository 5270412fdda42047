// Choosing a state of an image set and drawing it: the state and alpha precedence, the first image
// that fits, the gradient and rounded fills and the outline, the top part and the fitted image.
#include "drawer/YDrawerToYBitmap.h"
#include "styles/YStyleImage.h"
#include "tests/support/YTestColours.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Going through std::to_string gives the channels as decimal numbers; a byte streamed straight
// into a failure message would print as a character.
std::string Text(YColor c)
{
    return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + "," +
           std::to_string(c.A);
}

// Beyond its one-colour bitmap the image keeps the record's defaults for minimal sizes and
// corners. Nothing here derives a minimal size from the corners, so a test that needs a limit sets
// minWidth or minHeight itself.
std::unique_ptr<YStyleImage> Solid(YColor colour, int width = 8, int height = 8)
{
    auto image = std::make_unique<YStyleImage>();
    image->bitmap.Create({width, height}, false);
    image->bitmap.Fill(colour);
    return image;
}

// A canvas of width x height over the opaque background and its drawer.
struct Canvas {
    Canvas(int width, int height)
    {
        bitmap.Create({width, height}, false);
        bitmap.Fill(kBlendBackground);
    }
    // Pixels are stored row by row, so in a canvas 10 wide the point (5, 6) is element 6 * 10 + 5
    // = 65. The range is not checked; callers must stay inside the canvas.
    YColor At(int x, int y) const { return bitmap.GetPixels()[y * bitmap.GetWidth() + x]; }

    // Declared before the drawer so that it is already constructed when the drawer's initialiser
    // receives its address. Its pixels come later still, because the constructor's body runs after
    // both members are initialised.
    YBitmap bitmap;
    YDrawerToYBitmap drawer{&bitmap};
};

// What one pixel of colour blended over the background at alpha gives, as the drawer does it.
YColor Blended(YColor colour, int alpha)
{
    // The expected value is produced by the drawer itself, so it carries the same rounding as the
    // drawn pixel. A change to how BitBlt blends moves both sides alike: a comparison with this
    // value judges which colour and alpha were used, not the blend.
    Canvas reference(1, 1);
    YBitmap source;
    source.Create({1, 1}, false);
    source.Fill(colour);
    reference.drawer.BitBlt(0, 0, 0, 0, &source, 0, 0, alpha, YColorOp::Alphablend);
    return reference.At(0, 0);
}

// With Normal as the one state marked present, the choice of state has to fall back to it whatever
// the flags are. The state alphas keep their defaults until the caller sets them.
YStyleImageSet NormalOnly(YColor colour)
{
    YStyleImageSet set;
    set.states[YStyleImageSet::Normal].present = true;
    set.states[YStyleImageSet::Normal].images.push_back(Solid(colour));
    return set;
}

}  // namespace

TEST(YStyleImageDraw, StateAndAlphaFollowTheFlagsByPrecedence)
{
    using S = YStyleImageSet;
    YStyleImageSet all;
    // Each state gets an alpha of its own, 10 to 16, so the number that ChooseAlpha returns tells
    // which state it picked.
    for (int s = 0; s < S::kStates; ++s) {
        all.states[s].present = true;
        all.stateAlphas[s] = uint8_t(10 + s);
    }
    struct Row {
        int flags;
        int state;
    };
    // As the rows show, bit 1 means enabled, 2 focused, 4 highlighted and 8 clicked. Without bit 1
    // the others do not count, and a click outranks the focus: 1 | 8 | 2 is Clicked, while adding
    // 4 gives ClickedHighlighted.
    const Row rows[] = {
        {0, S::Disabled},           {8 | 4 | 2, S::Disabled},        // not enabled wins
        {1, S::Normal},             {1 | 2, S::Focused},
        {1 | 4, S::Highlighted},    {1 | 2 | 4, S::FocusedHighlighted},
        {1 | 8, S::Clicked},        {1 | 8 | 4, S::ClickedHighlighted},
        {1 | 8 | 2, S::Clicked},    {1 | 8 | 4 | 2, S::ClickedHighlighted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        // Addresses are compared, so ChooseState has to return a reference to the set's own
        // element and not a copy of it.
        EXPECT_EQ(&S::ChooseState(all, row.flags), &all.states[row.state]);
        EXPECT_EQ(S::ChooseAlpha(all, row.flags), 10 + row.state);
    }

    // Missing states fall back towards normal; the alpha still follows the flags.
    YStyleImageSet partial = all;
    // Normal, Focused and Highlighted are left. The copy keeps the alphas 10 to 16, also in the
    // slots of the states that are now missing.
    for (int s : {S::ClickedHighlighted, S::Clicked, S::FocusedHighlighted, S::Disabled})
        partial.states[s].present = false;
    // With both clicked states and FocusedHighlighted gone, focus is preferred to highlight;
    // without the focus bit, the next line ends at Highlighted.
    EXPECT_EQ(&S::ChooseState(partial, 1 | 8 | 4 | 2), &partial.states[S::Focused]);
    EXPECT_EQ(&S::ChooseState(partial, 1 | 8 | 4), &partial.states[S::Highlighted]);
    EXPECT_EQ(&S::ChooseState(partial, 0), &partial.states[S::Normal]);
    EXPECT_EQ(S::ChooseAlpha(partial, 1 | 8), 10 + S::Clicked);
    EXPECT_EQ(S::ChooseAlpha(partial, 0), 10 + S::Disabled);
}

TEST(YStyleImageDraw, OnlyNormalDrawsTheNormalImagesAtEachStatesAlpha)
{
    YStyleImageSet set = NormalOnly(kBlendRed);
    const int alphas[7] = {255, 200, 150, 120, 90, 60, 30};
    // The index is the state's constant, from Normal = 0 to Disabled = 6. The literal pairs below
    // depend on that numbering and must change with it.
    for (int s = 0; s < YStyleImageSet::kStates; ++s)
        set.stateAlphas[s] = uint8_t(alphas[s]);
    // flags -> the state whose alpha applies
    const std::pair<int, int> rows[] = {{1, 0}, {3, 1}, {5, 2}, {7, 3}, {9, 4}, {13, 5}, {0, 6}};
    for (auto [flags, state] : rows) {
        SCOPED_TRACE(flags);
        // A fresh canvas per row keeps the translucent red of one row from building up under the
        // next.
        Canvas canvas(8, 8);
        // Right and bottom are inclusive, so {0, 0, 7, 7} covers the whole 8 x 8 canvas and
        // matches the bitmap's size without stretching.
        YStyleImageSet::Draw(set, canvas.drawer, {0, 0, 7, 7}, flags);
        // The state's own alpha 255 scales the set's state alpha: (a * 256) >> 8 = a.
        EXPECT_TRUE(YTestNearColour(canvas.At(4, 4), Blended(kBlendRed, alphas[state]))) << Text(canvas.At(4, 4));
    }
}

TEST(YStyleImageDraw, TheFirstImageWhoseMinimalSizeFitsIsDrawn)
{
    struct Row {
        const char* name;
        int firstMinWidth;
        int width;
        YColor expected;
    };
    const Row rows[] = {
        {"corners 8: 17 is too wide for 16", 17, 16, kBlendGreen},
        {"corners 8 fit exactly", 17, 17, kBlendRed},
        {"minw 74 in 60", 74, 60, kBlendGreen},
        {"minw 74 in 74", 74, 74, kBlendRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YStyleImageState state;
        state.images.push_back(Solid(kBlendRed));
        state.images.back()->minWidth = row.firstMinWidth;
        state.images.push_back(Solid(kBlendGreen));
        // The rectangle drawn into runs from x = 1 to x = width, both included. The 2 extra
        // columns leave one background pixel at either side to show that nothing spills over.
        Canvas canvas(row.width + 2, 10);
        YStyleImageState::Draw(state, canvas.drawer, {1, 1, row.width, 8}, 255);
        EXPECT_TRUE(YTestNearColour(canvas.At(row.width / 2, 4), row.expected)) << Text(canvas.At(row.width / 2, 4));
        EXPECT_TRUE(YTestNearColour(canvas.At(0, 4), kBlendBackground)) << "nothing outside the rectangle";
        EXPECT_TRUE(YTestNearColour(canvas.At(row.width + 1, 4), kBlendBackground));
    }

    // No image fits: only the fill and the outline.
    YStyleImageState state;
    state.images.push_back(Solid(kBlendRed));
    // The 60 x 10 rectangle is high enough for minHeight 5, so the width alone rules the image
    // out: 74 is more than 60.
    state.images.back()->minWidth = 74;
    state.images.back()->minHeight = 5;
    state.fillColor = kBlendBlue;
    state.outlineColor = kBlendGreen;
    // A flat fill makes the pixel in the middle exactly the fill colour, which a gradient would
    // shift.
    state.gradient = 0;
    Canvas canvas(60, 10);
    YStyleImageState::Draw(state, canvas.drawer, {0, 0, 59, 9}, 255);
    EXPECT_TRUE(YTestNearColour(canvas.At(30, 5), kBlendBlue));
    EXPECT_TRUE(YTestNearColour(canvas.At(0, 5), kBlendGreen));
    EXPECT_TRUE(YTestNearColour(canvas.At(59, 9), kBlendGreen));
}

TEST(YStyleImageDraw, CornersStayUnscaledWhileTheCentreStretches)
{
    // A 6 x 6 bitmap whose 2-pixel frame is red and whose centre is blue.
    YStyleImageState state;
    state.images.push_back(Solid(kBlendRed, 6, 6));
    YStyleImage& image = *state.images.back();
    // The bounds are inclusive: columns and rows 2 to 3 become blue, leaving red on 0 to 1 and 4
    // to 5, which is the 2-pixel frame that the corners must match.
    image.bitmap.FillSolid(2, 2, 3, 3, kBlendBlue);
    image.hCorner = image.vCorner = 2;
    Canvas canvas(30, 20);
    YStyleImageState::Draw(state, canvas.drawer, {0, 0, 29, 19}, 255);
    EXPECT_TRUE(YTestNearColour(canvas.At(1, 1), kBlendRed));
    // The far corner occupies columns 28 to 29 and rows 18 to 19. Checking (28, 18) here and (27,
    // 17) below pins its inner edge from both sides.
    EXPECT_TRUE(YTestNearColour(canvas.At(28, 18), kBlendRed));
    EXPECT_TRUE(YTestNearColour(canvas.At(2, 2), kBlendBlue)) << "the corner is 2 pixels, not stretched";
    EXPECT_TRUE(YTestNearColour(canvas.At(27, 17), kBlendBlue));
    EXPECT_TRUE(YTestNearColour(canvas.At(15, 1), kBlendRed)) << "the top edge keeps its 2 rows";
}

TEST(YStyleImageDraw, GradientFillMeetsItsMiddleColourAtTheVerticalCentre)
{
    YStyleImageState state;
    state.fillColor = YColor{0x28, 0x28, 0x28, 0xFF};
    state.gradient = 32;
    state.op = YColorOp::Copy;  // the colours as computed, without a blend's rounding
    // An odd height gives the gradient one exact middle row: of rows 0 to 20 it is row 10.
    Canvas canvas(10, 21);
    YStyleImageState::Draw(state, canvas.drawer, {0, 0, 9, 20}, 255);
    // The dark fill is raised by the gradient: 0x28 is 40, and 40 + 32 = 72 in the middle, while
    // rows 0 and 20 keep 40. One step of rounding is allowed.
    EXPECT_NEAR(canvas.At(5, 10).R, 72, 1);
    EXPECT_NEAR(canvas.At(5, 10).G, 72, 1);
    EXPECT_NEAR(canvas.At(5, 10).B, 72, 1);
    EXPECT_NEAR(canvas.At(5, 0).R, 0x28, 1);
    EXPECT_NEAR(canvas.At(5, 20).R, 0x28, 1);
    EXPECT_GT(canvas.At(5, 5).R, 0x28);
    EXPECT_LT(canvas.At(5, 5).R, 72);

    // A bright fill darkens towards the middle; a rounded state is flat.
    state.fillColor = YColor{100, 150, 200, 255};
    Canvas bright(10, 21);
    YStyleImageState::Draw(state, bright.drawer, {0, 0, 9, 20}, 255);
    // YColor lists blue, green, red, alpha, so 200 is the red here. It is the largest channel and
    // drops by the gradient to 168; green falls in proportion, 150 * 168 / 200 = 126, which keeps
    // the hue.
    EXPECT_NEAR(bright.At(5, 10).R, 200 - 32, 1);
    EXPECT_NEAR(bright.At(5, 10).G, 150 * 168 / 200, 1);
    state.fillColor = YColor{0x28, 0x28, 0x28, 0xFF};
    // The gradient of 32 is still set, so finding the plain fill colour in the middle, and not 72,
    // shows that rounding turns the gradient off.
    state.cornerSize = 6;
    Canvas round(20, 21);
    YStyleImageState::Draw(state, round.drawer, {0, 0, 19, 20}, 255);
    EXPECT_TRUE(YTestNearColour(round.At(10, 10), state.fillColor));
    EXPECT_TRUE(YTestNearColour(round.At(10, 3), state.fillColor));
    EXPECT_TRUE(YTestNearColour(round.At(0, 0), kBlendBackground)) << "the corner is rounded off";
}

TEST(YStyleImageDraw, OutlineWithoutFillAndTheRectangleBorders)
{
    YStyleImageState state;
    state.outlineColor = kBlendGreen;
    state.fillColor = YColor{0, 0, 255, 0};
    // The outline of {0, 0, 11, 9} moves in by 2 across and 1 down on both sides, to {2, 1, 9, 8};
    // its opposite corners are checked below.
    state.rectangleBorderX = 2;
    state.rectangleBorderY = 1;
    Canvas canvas(12, 10);
    YStyleImageState::Draw(state, canvas.drawer, {0, 0, 11, 9}, 255);
    EXPECT_TRUE(YTestNearColour(canvas.At(2, 1), kBlendGreen));
    EXPECT_TRUE(YTestNearColour(canvas.At(9, 8), kBlendGreen));
    EXPECT_TRUE(YTestNearColour(canvas.At(1, 1), kBlendBackground)) << "inset by the border";
    EXPECT_TRUE(YTestNearColour(canvas.At(6, 5), kBlendBackground)) << "no fill";

    // The alpha given scales the outline's own.
    Canvas faded(12, 10);
    YStyleImageState::Draw(state, faded.drawer, {0, 0, 11, 9}, 100);
    EXPECT_TRUE(YTestNearColour(faded.At(2, 1), Blended(kBlendGreen, (100 * 256) >> 8)));
}

TEST(YStyleImageDraw, CoversOpaquelyOnlyWhereTheBackgroundCannotShow)
{
    // Each state is drawn into {0, 0, 11, 9} over two different backgrounds: where the answer
    // is yes, the area must come out the same over both.
    struct Case {
        const char* what;
        // Applied after the common defaults of the loop below, so each case states only what
        // differs from a flat blue fill.
        std::function<void(YStyleImageState&)> set;
        uint8_t alpha;
        YRect area;
        bool covers;
    };
    const YRect whole{0, 0, 11, 9};
    const Case cases[] = {
        {"opaque flat fill", [](YStyleImageState&) {}, 255, whole, true},
        {"over an image", [](YStyleImageState& s) { s.images.push_back(Solid(kBlendRed)); }, 255,
         whole, true},
        {"copied translucent fill", [](YStyleImageState& s) {
             s.op = YColorOp::Copy;
             s.fillColor.A = 90;
         }, 255, whole, true},
        {"translucent fill", [](YStyleImageState& s) { s.fillColor.A = 254; }, 255, whole, false},
        {"faded by the alpha given", [](YStyleImageState&) {}, 254, whole, false},
        {"gradient", [](YStyleImageState& s) { s.gradient = 16; }, 255, whole, false},
        {"rounded corners", [](YStyleImageState& s) { s.cornerSize = 3; }, 255, whole, false},
        {"no fill", [](YStyleImageState& s) { s.fillColor.A = 0; }, 255, whole, false},
        {"adding operation", [](YStyleImageState& s) { s.op = YColorOp::Add; }, 255, whole,
         false},
        {"inside the rectangle borders", [](YStyleImageState& s) {
             s.rectangleBorderX = 2;
             s.rectangleBorderY = 1;
         }, 255, {2, 1, 9, 8}, true},
        {"reaching into the rectangle borders", [](YStyleImageState& s) {
             s.rectangleBorderX = 2;
             s.rectangleBorderY = 1;
         }, 255, {1, 1, 9, 8}, false},
        {"empty area", [](YStyleImageState&) {}, 255, YRect{}, false},
    };
    for (const Case& c : cases) {
        YStyleImageState state;
        state.fillColor = kBlendBlue;
        // Deliberately translucent: the outline lies over the fill, so it mixes with blue and not
        // with the background, and the plain case must still answer yes.
        state.outlineColor = YColor{0, 200, 0, 100};
        state.gradient = 0;
        c.set(state);
        EXPECT_EQ(YStyleImageState::CoversOpaquely(state, whole, c.alpha, c.area), c.covers)
            << c.what;
        // A no is not tested by drawing, so CoversOpaquely may be cautious. A wrong yes is what
        // matters, as the background would then show in the result.
        if (!c.covers)
            continue;
        Canvas first(12, 10), second(12, 10);
        // The second background differs in alpha as well as in colour, so a fill that let either
        // through would give unequal pixels.
        second.bitmap.Fill(YColor{90, 30, 200, 40});
        YStyleImageState::Draw(state, first.drawer, whole, c.alpha);
        YStyleImageState::Draw(state, second.drawer, whole, c.alpha);
        for (int y = c.area.top; y <= c.area.bottom; ++y)
            for (int x = c.area.left; x <= c.area.right; ++x)
                ASSERT_EQ(first.At(x, y), second.At(x, y)) << c.what << " at " << x << ", " << y;
    }
}

TEST(YStyleImageDraw, TopPartIsClippedToTheStripAndFittedImagesAreNotEnlarged)
{
    YStyleImageState state;
    state.images.push_back(Solid(kBlendRed, 4, 4));
    // The strip passed to DrawTopPart has 6 rows, 0 to 5. The state is laid out 12 high and cut
    // there, so row 6 must stay background.
    state.height = 12;
    Canvas canvas(10, 20);
    const YRect clip = canvas.drawer.GetClipRect();
    YStyleImageState::DrawTopPart(state, canvas.drawer, {0, 0, 9, 5}, 255);
    EXPECT_TRUE(YTestNearColour(canvas.At(5, 5), kBlendRed));
    EXPECT_TRUE(YTestNearColour(canvas.At(5, 6), kBlendBackground)) << "12 rows drawn, 6 shown";
    EXPECT_EQ(canvas.drawer.GetClipRect(), clip) << "the clip is restored";

    Canvas fitted(20, 20);
    // Centring 4 pixels in 20 leaves 8 on each side, so the image covers columns and rows 8 to 11:
    // (9, 9) is inside and (3, 9) is not.
    YStyleImageState::DrawFitted(state, fitted.drawer, {0, 0, 19, 19}, 0, 255);
    EXPECT_TRUE(YTestNearColour(fitted.At(9, 9), kBlendRed));
    EXPECT_TRUE(YTestNearColour(fitted.At(3, 9), kBlendBackground)) << "a 4 x 4 image stays 4 x 4, centred";
    Canvas left(20, 20);
    // With the flags 1 | 8 in place of 0 the image sits in the top left corner, on columns 0 to 3,
    // so (4, 0) is the first background pixel.
    YStyleImageState::DrawFitted(state, left.drawer, {0, 0, 19, 19}, 1 | 8, 255);
    EXPECT_TRUE(YTestNearColour(left.At(0, 0), kBlendRed));
    EXPECT_TRUE(YTestNearColour(left.At(4, 0), kBlendBackground));
}
