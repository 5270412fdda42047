// Frames, captions, client rectangles and hit tests of the textured style, on single controls and
// on a headless window of nested panels laid out with it.
#include "graphics/YAlphaMask.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTexturedStyleFixture.h"
#include "ui/YControl.h"

#include <gtest/gtest.h>

namespace {

using T = YControlType;
using C = YCaptionType;

// The fixture's style with window borders 5 x 6, and controls that use it as their own.
class YStyleGeometryTest : public testing::Test {
protected:
    YStyleGeometryTest()
    {
        definition.definition.SetAttribute("windowbordersizex", "5");
        definition.definition.SetAttribute("windowbordersizey", "6");
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }
    // A top control of that type, caption and size drawn with the style.
    std::unique_ptr<YControl> Make(T type, C caption, int width = 100, int height = 80,
                                   bool header = false)
    {
        auto control = std::make_unique<YControl>(nullptr, "c");
        control->SetOwnStyle(&style);
        control->SetControlType(type);
        control->SetCaptionType(caption);
        control->SetFlag(YControlFlag::HasHeader, header);
        control->SetSizeField({width, height});
        return control;
    }
    YRect Content(YControl& control)
    {
        YRect content, client;
        style.GetClientRects(&control, content, client);
        EXPECT_EQ(content, client) << "both kinds of border are equal";
        return content;
    }

    YTestSandbox sandbox;
    YTexturedDefinitionFixture definition;
    YTexturedStyleTestStyle style;
};

}  // namespace

TEST_F(YStyleGeometryTest, FramesCaptionsAndClientRectsPerType)
{
    struct Row {
        const char* name;
        T type;
        C caption;
        bool header;
        int frameX, frameY;  // AddBorder of 0 across and down
        int captionSize;     // GetCaptionSize's height
        YRect content;       // of a 100 x 80 control
        int outerWidth, outerHeight;  // GetFrameSizes of 50 x 30
    };
    const Row rows[] = {
        // Borders 3 x 4, caption 16 + top border 1, content moved by (1, 0).
        {"window", T::Window, C::Normal, false, 6, 8, 20, {4, 17, 97, 75}, 56, 30 + 17 + 4},
        // A header: the window border metrics, the caption without its top border.
        {"window with header", T::Window, C::Normal, true, 10, 12, 20, {6, 16, 95, 73}, 60,
         30 + 16 + 6},
        // Borders 2 x 3, the edit part's caption 14 + 2, content moved by (0, 1).
        {"switcher", T::Switcher, C::Normal, false, 4, 6, 14 + 3, {2, 17, 97, 77}, 54,
         30 + 16 + 3},
        {"edit without caption", T::Edit, C::None, false, 4, 6, 6, {2, 4, 97, 77}, 54, 36},
        {"list box: the control part", T::ListBox, C::Large, false, 2, 2, 13 + 1, {1, 13, 98, 78},
         52, 30 + 13 + 1},
        // No frame and no caption set, whatever the caption type.
        {"static", T::Static, C::Normal, false, 0, 0, 0, {0, 0, 99, 79}, 50, 30},
        {"button", T::Button, C::None, false, 8, 4, 4, {4, 2, 95, 77}, 58, 34},
        // The rotator's client is the whole control, moved by its content offset (2, 1).
        {"rotator", T::Rotator, C::None, false, 0, 0, 0, {2, 1, 101, 80}, 50, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto control = Make(row.type, row.caption, 100, 80, row.header);
        EXPECT_EQ(style.AddBorder(control.get(), false, 0), row.frameX);
        EXPECT_EQ(style.AddBorder(control.get(), true, 0), row.frameY);
        EXPECT_EQ(style.RemoveBorder(control.get(), true, 50), 50 - row.frameY);
        int width = -1, height = -1;
        style.GetCaptionSize(control.get(), width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, row.captionSize);
        EXPECT_EQ(Content(*control), row.content);
        style.GetFrameSizes(control.get(), 50, 30, width, height, 0);
        EXPECT_EQ(width, row.outerWidth);
        EXPECT_EQ(height, row.outerHeight);
    }
}

TEST_F(YStyleGeometryTest, CaptionHeightsComeFromTheCaptionSetOfTheType)
{
    EXPECT_EQ(style.GetCaptionHeight(int(T::Window), int(C::Small), false), 11);
    EXPECT_EQ(style.GetCaptionHeight(int(T::Window), int(C::Small), true), 10);
    EXPECT_EQ(style.GetCaptionHeight(int(T::Switcher), int(C::Large), false), 23);
    EXPECT_EQ(style.GetCaptionHeight(int(T::TreeControl), int(C::Normal), false), 11);
    EXPECT_EQ(style.GetCaptionHeight(int(T::Menu), int(C::Large), false), 10);
    EXPECT_EQ(style.GetCaptionHeight(int(T::Button), int(C::Normal), false), 0);
    EXPECT_EQ(style.GetCaptionHeight(int(T::Window), int(C::None), false), 0);
    EXPECT_EQ(style.GetCaptionHeight(int(T::Window), 7, false), 0);
    EXPECT_EQ(style.FindCaptionSet(int(T::Panel), int(C::Normal)), &style.panel.normalCaption);
    EXPECT_EQ(style.FindCaptionSet(int(T::Static), int(C::Normal)), nullptr);
}

TEST_F(YStyleGeometryTest, TheCaptionStripIsTheDragAreaXIsNotRead)
{
    struct Row {
        const char* name;
        T type;
        C caption;
        int firstOff;  // the first y that is not on the caption
    };
    const Row rows[] = {
        {"panel without caption: its top border", T::Panel, C::None, 2},
        {"panel with a small caption: caption and top border", T::Panel, C::Small, 9},
        {"static: nowhere", T::Static, C::None, 0},
        // A header window's strip still counts the top border.
        {"window", T::Window, C::Normal, 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto control = Make(row.type, row.caption);
        if (row.firstOff > 0) {
            EXPECT_TRUE(style.IsOnCaption(control.get(), -1000, row.firstOff - 1));
        }
        EXPECT_FALSE(style.IsOnCaption(control.get(), 50, row.firstOff));
    }
}

TEST_F(YStyleGeometryTest, MinimalClientSizeIsTheTypesMinimumLessTheFrame)
{
    auto panel = Make(T::Panel, C::Normal);
    int width = 0, height = 0;
    style.GetMinimalClientSize(panel.get(), width, height);
    // The panel's minimum is the general default size 40 x 20 (the fixture has no panel sizes).
    EXPECT_EQ(width, 40 - 4);
    EXPECT_EQ(height, 20 - 4);
    auto header = Make(T::Panel, C::None, 100, 80, true);
    style.GetMinimalClientSize(header.get(), width, height);
    EXPECT_EQ(width, 40 - 10) << "a header takes the window border metrics";
    EXPECT_EQ(height, 20 - 12);
}

TEST_F(YStyleGeometryTest, HitTestIsTheVisibleRect)
{
    auto control = Make(T::Panel, C::None, 100, 80);
    // Cut by its parent to the part that shows.
    control->SetVisibleRect({5, 6, 20, 30});
    struct Point {
        int x, y;
        bool hit;
    };
    for (Point p : {Point{5, 6, true}, Point{20, 30, true}, Point{4, 6, false},
                    Point{21, 10, false}, Point{10, 31, false}, Point{50, 50, false}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(style.HitTest(control.get(), p.x, p.y), p.hit);
    }
}

// A window with a normal caption holding a panel with a small caption, which holds a panel
// without caption, which holds a control that needs 50 x 30 of client area: each one the
// overlay of the one around it.
TEST(YTexturedStyleLayout, NestedPanelsLayOutFromTheFrameTable)
{
    YTestSandbox sandbox;
    YTexturedDefinitionFixture definition;
    auto* style = new YTexturedStyle;
    definition.LoadInto(*style);
    YHeadlessFixture fixture(style);

    YControl window(nullptr, "window");
    window.SetControlType(T::Window);
    window.SetCaptionType(C::Normal);
    YControl outer(&window, "outer");
    outer.SetControlType(T::Panel);
    outer.SetCaptionType(C::Small);
    YControl inner(&outer, "inner");
    inner.SetControlType(T::Panel);
    YControl body(&inner, "body");
    body.SetControlType(T::Control);
    body.SetMinimalClientSizeField({50, 30});
    for (YControl* control : {&window, &outer, &inner, &body}) {
        control->SetFlag(YControlFlag::Visible, true);
        control->SetFlag(YControlFlag::AutoDetectMinimalSize, true);
        control->SetFlag(YControlFlag::SizeFromStyle, true);
        control->SetLayoutRatio(1, 1);
    }
    window.SetOverlayControl(&outer);
    outer.SetOverlayControl(&inner);
    inner.SetOverlayControl(&body);

    window.ComputeMinimalSize();
    // Across: 50 and both sides of the frames of control 1, panels 2 and 2, window 3.
    // Down: 30, frames 1 + 2 (top and bottom), the small caption 8 + 1 over the outer panel's
    // bottom border 2, the window's caption 16 + 1 over its bottom border 4.
    EXPECT_EQ(body.GetMinimalSizeField(), (YSize{52, 32}));
    EXPECT_EQ(inner.GetMinimalSizeField(), (YSize{56, 36}));
    EXPECT_EQ(outer.GetMinimalSizeField(), (YSize{60, 36 + 9 + 2}));
    EXPECT_EQ(window.GetMinimalSizeField(), (YSize{50 + 2 * (1 + 2 + 2 + 3), 30 + 2 + 4 + 11 + 21}));

    window.SetSizeField(window.GetMinimalSizeField());
    window.SetFlag(YControlFlag::WindowCreated, true);
    window.ArrangeTree();
    // The window's client area starts under its caption, moved by its content offset (1, 0).
    EXPECT_EQ(window.GetFreeClientRect(), (YRect{4, 17, 63, 63}));
    // The caption bars carry the style's caption panels, which take the points over them.
    YTexturedStyle::ControlCaptionInstance* outerCaption = YTexturedStyle::FindCaptionInstance(&outer);
    ASSERT_NE(outerCaption, nullptr);
    struct Point {
        int x, y;
        YControl* hit;
    };
    const Point points[] = {
        {2, 40, &window},   // left border of the window
        {4, 16, &window},   // the window's caption
        {4, 17, outerCaption->panel},  // the outer panel's caption strip
        {5, 27, &outer},    // the outer panel's left border, under its caption
        {6, 26, &inner},    // inside the outer panel's frame and caption
        {7, 27, &inner},    // the inner panel's border
        {8, 28, &body},     // inside the inner panel's frame
        {63, 63, &outer},   // the outer panel's bottom right corner
        {64, 63, &window},  // the window's right border
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(window.DeepestChildAt(p.x, p.y), p.hit);
    }
}

TEST_F(YStyleGeometryTest, AWindowIsShapedByTheTransparentPartsOfItsImage)
{
    auto window = Make(T::Window, C::Normal, 40, 30);
    YAlphaMask shape;
    style.GetWindowShape(window.get(), shape);
    EXPECT_EQ(shape.GetWidth(), 0) << "an image that covers the window needs no shape";

    // The image's top left pixel is clear; with corners of 2 it stays one pixel of the window.
    std::string image = YTestTGA(8, 8, 40, 80, 200, 255);
    image[18 + 3] = 0;
    definition.AddResource("rounded", image, false);
    YXMLItem* picture = definition.Element("window")->FindSubItem("image")->FindSubItem("normal")
                            ->FindSubItem("image");
    picture->SetAttribute("id", "rounded");
    picture->SetAttribute("hcorner", "2");
    picture->SetAttribute("vcorner", "2");
    definition.LoadInto(style);
    style.Initialize(nullptr);
    style.GetWindowShape(window.get(), shape);
    ASSERT_EQ(shape.GetWidth(), 40);
    ASSERT_EQ(shape.GetHeight(), 30);
    EXPECT_EQ(shape.GetCoverage(0, 0), 0);
    EXPECT_EQ(shape.GetCoverage(1, 0), 255);
    EXPECT_GE(shape.GetCoverage(20, 15), 100) << "stretched: kept by the window system";
    EXPECT_EQ(shape.GetCoverage(39, 29), 255);

    // Too small for the image (minimal 5 x 5): no image is drawn, so no shape.
    auto tiny = Make(T::Window, C::None, 4, 30);
    style.GetWindowShape(tiny.get(), shape);
    EXPECT_EQ(shape.GetWidth(), 0);
}
