// Colour swatches and the colour field's painting, checked pixel by pixel on a bitmap drawer
// bound to the built-in style.
#include "controls/YColorBox.h"
#include "controls/YColorPaint.h"
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YBitmap.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "ui/YDrawerUsingStyle.h"

#include <gtest/gtest.h>

namespace {

// Paints colour controls onto white bitmaps and compares single pixels, so a pixel that still
// equals kWhite was not touched. Painted does this for a whole control; the colour field and the
// editor preview are drawn by free functions into bitmaps the tests prepare. Colour values are
// written in the order blue, green, red, alpha, while the saved text has red first. Where the
// style's colour may be translucent, exact matches are checked only if its alpha is 255.
constexpr YColor kWhite{255, 255, 255, 255};

class YColorBoxTest : public testing::Test {
protected:
    // The window is shown while it is still empty. Controls added later get their layout from
    // Painted.
    void SetUp() override { g.Show(window.get()); }

    // A white bitmap the size of control, painted by it.
    YBitmap Painted(YControl* control, int width, int height)
    {
        // At the window's corner, so that the control's coordinates are also those of the bitmap.
        control->SetPosition({0, 0});
        control->SetSize(width, height);
        // Settles the content rectangle for the new size before the control paints into it.
        control->UpdateLayout();
        YBitmap bitmap(width, height, false);
        for (int i = 0; i < width * height; ++i)
            bitmap.GetPixels()[i] = kWhite;
        YDrawerUsingStyle<YDrawerToYBitmap> drawer(control, control->GetStyle());
        drawer.SetTarget(&bitmap);
        // The right and bottom edges belong to the rectangle, hence the minus one.
        drawer.SetClipRect({0, 0, width - 1, height - 1});
        control->Paint(drawer);
        return bitmap;
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow(300, 300);
};

TEST_F(YColorBoxTest, BoxShowsItsOwnColourAtFactorZeroAndAFadedStyleColourOtherwise)
{
    auto* box = new YColorBox(window.get(), "swatch");
    box->SetOwnColor(YColor{0x30, 0x20, 0x10, 255});
    const YColor style = YColor{0, 0, 200, 255};
    // Factor 0 selects the box's own colour, with its alpha taken from the state. Any other factor
    // listed selects the style colour, and factor and state both reduce its alpha: 128 with 128
    // gives 128 * 128 / 256 = 64.
    struct Case {
        uint8_t factor;
        int32_t state;
        YColor expected;
    } cases[] = {
        {0, 255, YColor{0x30, 0x20, 0x10, 255}},
        {0, 128, YColor{0x30, 0x20, 0x10, 128}},
        {255, 255, YColor{0, 0, 200, 255}},
        {128, 255, YColor{0, 0, 200, 128}},
        {128, 128, YColor{0, 0, 200, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.factor));
        box->SetAlphaFactor(c.factor);
        EXPECT_EQ(box->GetPaintColor(style, c.state), c.expected);
    }

    // Painted: the own colour opaque over white; the inset leaves the border white.
    box->SetAlphaFactor(0);
    box->SetInset(2);
    YBitmap own = Painted(box, 10, 10);
    const YRect area = box->GetContentRect();
    // With an inset of 2 the first painted pixel is at offset 2, and the one at offset 1 is still
    // white.
    EXPECT_EQ(own.GetColor(area.left + 2, area.top + 2), (YColor{0x30, 0x20, 0x10, 255}));
    EXPECT_EQ(own.GetColor(area.left + 1, area.top + 1), kWhite);
    // Half the style colour's alpha: blended about halfway between it and white.
    box->SetAlphaFactor(128);
    box->SetInset(0);
    YBitmap half = Painted(box, 10, 10);
    // Asked from a drawer bound to the same box, so the test does not depend on the style's actual
    // colour.
    const YColor shape = YDrawerUsingStyle<YDrawerToYBitmap>(box, box->GetStyle())
                             .GetStdColor(YStdColor::Shape);
    const YColor mixed = half.GetColor(area.left + 5, area.top + 5);
    // Works out the blend over white. For an opaque shape with red 0 the alpha is 256 * 128 >> 8 =
    // 128, and red becomes 255 - 128 = 127. The tolerance of 3 below leaves room for rounding in
    // the drawer.
    const int expectedRed = 255 + ((int(shape.R) - 255) * ((shape.A + 1) * 128 >> 8)) / 255;
    EXPECT_NEAR(int(mixed.R), expectedRed, 3);
    int width = 0, height = 0;
    box->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
}

TEST_F(YColorBoxTest, ButtonBoundToACallersColourShowsAndSavesIt)
{
    YColor colour{0x00, 0xFF, 0x80, 0xFF};  // half red, full green, no blue
    auto* button = new YColorButton(window.get(), "colour", &colour);
    YXMLItem state;
    EXPECT_TRUE(button->SaveState(state));
    EXPECT_EQ(state.GetAttribute("color", ""), YString("80FF00FF"));
    // Changed behind the button's back: the next save has to read the variable again and not a
    // copy.
    colour.B = 0x40;
    EXPECT_TRUE(button->SaveState(state));
    EXPECT_EQ(state.GetAttribute("color", ""), YString("80FF40FF")) << "the caller's colour, live";

    colour.B = 0;
    YBitmap bitmap = Painted(button, 60, 30);
    const YRect content = button->GetContentRect();
    YColor shape;
    button->GetColor(shape, int(YStdColor::Shape));
    const YColor inside =
        bitmap.GetColor((content.left + content.right) / 2, (content.top + content.bottom) / 2);
    // A translucent style colour may alter the result, so only the order of the channels is
    // checked in every case: green 0xFF, red 0x80, blue 0.
    if (shape.A == 255) {
        EXPECT_EQ(inside, colour);
    }
    EXPECT_GT(inside.G, inside.R);
    EXPECT_GT(inside.R, inside.B);
    EXPECT_EQ(bitmap.GetColor(content.left + 2, content.top + 2), kWhite)
        << "the 4-pixel margin stays the button's";

    // Its own colour when not bound.
    auto* own = new YColorButton(window.get(), "own", nullptr, YColor{1, 2, 3, 4});
    EXPECT_TRUE(own->SaveState(state));
    EXPECT_EQ(state.GetAttribute("color", ""), YString("03020104"));
    int width = 0, height = 0;
    own->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, own->GetStyle()->ScaleX(32));
    EXPECT_EQ(height, own->GetStyle()->ScaleY(16));
}

TEST_F(YColorBoxTest, FieldMarkerAndStripTicksFollowTheComponents)
{
    YColorFieldView view;
    view.components[0] = 10;
    view.components[1] = 20;
    view.components[2] = 30;
    // The mode picks the component shown on the strip, and the other two place the marker, with y
    // counted from the bottom. In mode 0 that gives x 20 and y 255 - 30 = 225; in mode 2 it gives
    // x 10 and y 255 - 20 = 235.
    struct Case {
        int mode;
        YPoint marker;
        uint8_t strip;
    } cases[] = {{0, {20, 225}, 10}, {1, {10, 225}, 20}, {2, {10, 235}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view.mode = c.mode;
        uint8_t strip = 0;
        const YPoint at = YColorFieldMarker(view, strip);
        EXPECT_EQ(at.x, c.marker.x);
        EXPECT_EQ(at.y, c.marker.y);
        EXPECT_EQ(strip, c.strip);
    }

    // Painted in mode 0 over a bright field: a black circle of radius 4 around (20, 225), the
    // strip at x 272 and the ticks on row 245.
    view.mode = 0;
    YBitmap field(256, 256, false), strip(24, 256, false);
    for (int i = 0; i < 256 * 256; ++i)
        field.GetPixels()[i] = YColor{230, 230, 230, 255};
    for (int i = 0; i < 24 * 256; ++i)
        strip.GetPixels()[i] = YColor{10, 20, 30, 255};
    // The view only points to the two bitmaps, so they have to stay alive until the painting is
    // done.
    view.field = &field;
    view.strip = &strip;
    const YSize size = YColorFieldMinimalSize();
    // The strip begins at 272 and is 24 wide, so it ends before 296; another 16 pixels for the
    // ticks make 312.
    ASSERT_EQ(size.width, 312);
    ASSERT_EQ(size.height, 256);
    YBitmap target(320, 260, false);
    for (int i = 0; i < 320 * 260; ++i)
        target.GetPixels()[i] = kWhite;
    // Never painted itself: it only supplies the style for the drawer.
    auto* control = new YColorBox(window.get(), "field");
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(control, control->GetStyle());
    drawer.SetTarget(&target);
    drawer.SetClipRect({0, 0, 319, 259});
    YPaintColorField(drawer, {0, 0, 311, 255}, view);

    const YColor black{0, 0, 0, 255};
    // With radius 4 around x 20 the circle crosses row 225 at 16 and 24, and its top is at y 221.
    EXPECT_EQ(target.GetColor(24, 225), black);
    EXPECT_EQ(target.GetColor(16, 225), black);
    EXPECT_EQ(target.GetColor(20, 221), black);
    EXPECT_EQ(target.GetColor(20, 225), (YColor{230, 230, 230, 255})) << "the circle is hollow";
    EXPECT_EQ(target.GetColor(272, 100), (YColor{10, 20, 30, 255}));
    const YColor shape = drawer.GetStdColor(YStdColor::Shape);
    // The first and last columns checked of the ticks on both sides of the strip. The row follows
    // from the strip value: 255 - 10 = 245. The row above and the columns 263 and 305 have to stay
    // white.
    for (int x : {264, 271, 296, 304}) {
        SCOPED_TRACE(x);
        EXPECT_NE(target.GetColor(x, 245), kWhite);
        EXPECT_EQ(target.GetColor(x, 244), kWhite);
    }
    EXPECT_EQ(target.GetColor(263, 245), kWhite);
    EXPECT_EQ(target.GetColor(305, 245), kWhite);
    if (shape.A == 255) {
        EXPECT_EQ(target.GetColor(264, 245), shape);
    }
}

TEST_F(YColorBoxTest, EditorPreviewFillsItsContentAndSavesItsColour)
{
    YBitmap target(8, 8, false);
    for (int i = 0; i < 64; ++i)
        target.GetPixels()[i] = kWhite;
    // A plain bitmap drawer is enough, since the preview is given its colour and needs no style.
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect({0, 0, 7, 7});
    // The corners belong to the area, so it covers 2 to 5 both ways: (3, 3) is filled and (1, 1)
    // lies just outside.
    YPaintColorPreview(drawer, {2, 2, 5, 5}, YColor{0, 0, 255, 255});
    EXPECT_EQ(target.GetColor(3, 3), (YColor{0, 0, 255, 255}));
    EXPECT_EQ(target.GetColor(1, 1), kWhite);
    YXMLItem state;
    EXPECT_TRUE(YSaveColorState(state, YColor{0x00, 0xFF, 0x80, 0xFF}));
    EXPECT_EQ(state.GetAttribute("color", ""), YString("80FF00FF"));
    const YSize size = YColorEditorMinimalSize(window->GetStyle());
    EXPECT_EQ(size.width, window->GetStyle()->ScaleX(32));
    EXPECT_EQ(size.height, window->GetStyle()->ScaleY(32));
}

} // namespace
