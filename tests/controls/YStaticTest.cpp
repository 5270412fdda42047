// Statics and gradient panels on a shown headless window with the default style.
#include "controls/YStatic.h"
#include "core/YSystemEvent.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestNotices.h"
#include "ui/YLayoutSide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Channels of a presented pixel.
struct Rgb {
    int r, g, b;
};
// Splits a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x102030 gives
// 16, 32, 48. The top byte is ignored.
Rgb Channels(uint32_t pixel)
{
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
}
::testing::AssertionResult Near(uint32_t pixel, YColor colour, int tolerance = 2)
{
    // Each channel may be off by the tolerance on its own, which leaves room for rounding in the
    // gradient. Alpha is not compared, and a failure prints both colours.
    Rgb p = Channels(pixel);
    if (std::abs(p.r - colour.R) <= tolerance && std::abs(p.g - colour.G) <= tolerance &&
        std::abs(p.b - colour.B) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << p.r << "," << p.g << "," << p.b << " colour "
                                         << int(colour.R) << "," << int(colour.G) << ","
                                         << int(colour.B);
}

// Offers the panel tests a common placement, colour lookup and conversion to window coordinates,
// so that they can compare presented pixels with the colours of the current style.
class YStaticTest : public testing::Test {
protected:
    // Puts the panel at a fixed place and size. A test with two panels has to move the second one,
    // since both would otherwise cover the same pixels.
    YPanelGradient* AddPanel(YPanelGradient* panel)
    {
        panel->SetPosition({20, 20});
        panel->SetSize(100, 50);
        return panel;
    }
    YColor StdColor(YStdColor index, YControl* control)
    {
        // The colour is asked of the style for the given control, so the tests hold no colour
        // values of their own for light, dark and text.
        YColor colour{};
        g.style->GetStdColor(colour, int(index), control, 0);
        return colour;
    }
    // Window coordinates of the panel's content rectangle.
    YRect ContentInWindow(YControl* control)
    {
        YRect r = control->GetContentRect();
        YPoint o = control->GetOrigin();
        // The edges are inclusive: right and bottom name the last content pixels, and tests read
        // pixels there directly.
        return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow();
};

TEST_F(YStaticTest, StretchDecidesTheLayoutWeightAndTheCursorIsTheParents)
{
    YStatic fixed(window.get(), "fixed", YContentDataRef("a", 24), false);
    YStatic stretched(window.get(), "stretched", YContentDataRef("b", 24), true);
    YStaticMultiLine multi(window.get(), "multi", "c", 24);
    // The ratio decides who gets spare space in a layout: 0 keeps the static at its own width, 100
    // lets it grow.
    EXPECT_EQ(fixed.GetLayoutRatio().x, 0);
    EXPECT_EQ(stretched.GetLayoutRatio().x, 100);
    EXPECT_EQ(multi.GetLayoutRatio(), (YPoint{100, 100}));
    EXPECT_EQ(multi.GetContent()->textFlags & 0x10, 0) << "a multi-line text wraps";
    EXPECT_EQ(fixed.GetControlType(), YControlType::Static);
    EXPECT_FALSE(fixed.GetFlag(YControlFlag::TabStop));

    // Placed side by side in one layout, only the stretched one takes the extra width.
    YPanel parent(window.get(), "row", false);
    parent.SetPosition({0, 0});
    auto* a = new YStatic(&parent, "a", YContentDataRef("a", 24), false);
    auto* b = new YStatic(&parent, "b", YContentDataRef("b", 24), true);
    auto* layout = new YLayoutHorizontal(&parent);
    layout->AddControl(a);
    layout->AddControl(b);
    // Taken before the parent is widened, as the reference for both checks: a must keep this
    // width, and b, which shows a text just as short, must exceed it.
    const int aWidth = a->GetSize().width;
    parent.SetSize(400, 40);
    g.Show(window.get());
    EXPECT_EQ(a->GetSize().width, aWidth);
    EXPECT_GT(b->GetSize().width, aWidth);

    // A static hands cursor questions to its parent.
    struct PenPanel : YControl {
        using YControl::YControl;
        // Answers with a cursor of its own, so the result below can only have come through the
        // parent of the static.
        void GetCursor(int, int, int& cursor, YCursor*&) override { cursor = int(YStdCursor::Pen); }
    } pen(window.get(), "pen");
    YStatic child(&pen, "child", YContentDataRef("x", 24), false);
    int cursor = -1;
    YCursor* custom = nullptr;
    child.GetCursor(1, 1, cursor, custom);
    EXPECT_EQ(cursor, int(YStdCursor::Pen));
}

TEST_F(YStaticTest, GradientPanelPaintsLightToDarkAndTheBlackOneDarkGreyToBlackWithWhiteText)
{
    YPanelGradient* panel = AddPanel(new YPanelGradient(window.get(), "panel", YContentDataRef()));
    YPanelGradientBlack* black = static_cast<YPanelGradientBlack*>(
        AddPanel(new YPanelGradientBlack(window.get(), "black", YContentDataRef("", 24), true)));
    // The first panel spans x = 20 to 119, so starting at 150 keeps the two apart.
    black->SetPosition({150, 20});
    g.Show(window.get());

    const YRect r = ContentInWindow(panel);
    // The gradient runs from top to bottom, so one column in the middle is enough to check its
    // first and last row.
    const int x = (r.left + r.right) / 2;
    EXPECT_TRUE(Near(g.Pixel(window.get(), x, r.top), StdColor(YStdColor::Light, panel)));
    EXPECT_TRUE(Near(g.Pixel(window.get(), x, r.bottom), StdColor(YStdColor::Dark, panel)));
    EXPECT_TRUE(Near(g.Pixel(window.get(), r.left, r.top), StdColor(YStdColor::Light, panel)))
        << "no border line by default";

    const YRect k = ContentInWindow(black);
    const int kx = (k.left + k.right) / 2;
    EXPECT_TRUE(Near(g.Pixel(window.get(), kx, k.top), {64, 64, 64, 255}));
    EXPECT_TRUE(Near(g.Pixel(window.get(), kx, k.bottom), {0, 0, 0, 255}));
    YContentDataRef content = black->GetContent();
    // An index of -1 goes with the text using ownColor instead of a colour of the style. The panel
    // sets this on its content itself; the test passes only the text and its size.
    EXPECT_EQ(content->colorIndex, -1);
    EXPECT_EQ(content->ownColor, (YColor{255, 255, 255, 255}));
    EXPECT_EQ(content->borderX, 8);
    EXPECT_EQ(content->borderY, 8);
}

TEST_F(YStaticTest, BorderLinesShiftTheGradientAndFactorsSaturate)
{
    YPanelGradient* one = AddPanel(new YPanelGradient(window.get(), "one", YContentDataRef()));
    YPanelGradient* four = AddPanel(new YPanelGradient(window.get(), "four", YContentDataRef()));
    four->SetPosition({150, 20});
    const int text = int(YStdColor::Text);
    // The first argument is the left line, and -1 leaves a side without one. Only the left edge of
    // the gradient moves in, by one pixel.
    one->SetBorderColors(text, -1, -1, -1);
    four->SetBorderColors(text, text, text, text);
    // A factor scales the line's colour, so with 2.0 the four lines show the text colour at twice
    // its brightness.
    four->SetBorderFactors(2.0f, 2.0f, 2.0f, 2.0f);
    g.Show(window.get());

    const YColor light = StdColor(YStdColor::Light, one);
    const YColor textColour = StdColor(YStdColor::Text, one);
    const YRect r = ContentInWindow(one);
    // Read 10 rows below the top, clear of the corner where other edges meet.
    EXPECT_TRUE(Near(g.Pixel(window.get(), r.left, r.top + 10), textColour)) << "left line";
    EXPECT_TRUE(Near(g.Pixel(window.get(), r.left + 1, r.top), light)) << "gradient one to the right";

    // Doubling saturates at 255 and never wraps.
    auto doubled = [](uint8_t v) { return uint8_t(std::min(255, v * 2)); };
    // The fields of YColor are listed in the order blue, green, red, alpha, so the channels must
    // be given in that order here.
    const YColor twice{doubled(textColour.B), doubled(textColour.G), doubled(textColour.R), 255};
    const YRect f = ContentInWindow(four);
    const int fx = (f.left + f.right) / 2;
    EXPECT_TRUE(Near(g.Pixel(window.get(), fx, f.top), twice)) << "top line";
    EXPECT_TRUE(Near(g.Pixel(window.get(), fx, f.bottom), twice)) << "bottom line";
    EXPECT_TRUE(Near(g.Pixel(window.get(), f.right, f.top + 10), twice)) << "right line";
    EXPECT_TRUE(Near(g.Pixel(window.get(), fx, f.top + 1), light)) << "gradient starts a row lower";
    // With a line at the bottom as well, the gradient ends one row higher and must still reach its
    // full dark colour there.
    EXPECT_TRUE(Near(g.Pixel(window.get(), fx, f.bottom - 1), StdColor(YStdColor::Dark, four)));
}

TEST_F(YStaticTest, PressOnAGradientPanelNotifiesOnceAndIsNotConsumed)
{
    YPanelGradient* panel = AddPanel(new YPanelGradient(window.get(), "panel", YContentDataRef()));
    YTestNotices notices;
    panel->GetNotifyEvent().Connect(&notices, &YTestNotices::On);
    g.Show(window.get());
    // The event goes straight to ProcessEvent because its return value is under test: false means
    // that the press may be handled further.
    YSystemEvent press{};
    press.kind = YSystemEvent::LeftDown;
    press.x = g.Centre(panel).x;
    press.y = g.Centre(panel).y;
    EXPECT_FALSE(panel->ProcessEvent(press));
    YSystemEvent release = press;
    release.kind = YSystemEvent::LeftUp;
    // The release is sent as well, so a count of 1 shows that press and release together notify
    // once.
    panel->ProcessEvent(release);
    g.Pump();
    EXPECT_EQ(notices.count, 1);
}

}  // namespace
