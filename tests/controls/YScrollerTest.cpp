// Scrollers and viewers on a headless window: bars following the content, the container moved by
// the bars, the wheel, the minimal size and the viewer's size from the work area.
#include "controls/YScrollBar.h"
#include "controls/YScroller.h"
#include "controls/YStatic.h"
#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "ui/YDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks how a scroller ties its bars, its container and the content together, and how a viewer
// picks its own size. Content is a child of the container; laying out the scroller sets the bars'
// ranges from the content and client sizes, and a bar's position comes back as a negative offset
// that moves the container. A bar's notification is queued, so the tests pump before they look at
// the container. Viewers read the work area while they are constructed, so it has to be set
// beforehand.
int Width(const YRect& r)
{
    return r.right - r.left + 1;
}

// The edges of a rectangle are inclusive, so 0 to 299 is a height of 300; without the + 1 the
// sizes compared below would be one short.
int Height(const YRect& r)
{
    return r.bottom - r.top + 1;
}

// Builds scrollers around a single block whose size stands for the content. The block pointer
// refers to the one made last, and a test resizes it to make the content grow or shrink.
class YScrollerTest : public testing::Test {
protected:
    // A scroller of type "empty" (no frame) at (10, 10) holding a block of content at (0, 0).
    YScroller* AddScroller(int bars, YSize size, YSize content)
    {
        // In bars, 2 asks for the vertical bar and 3 for both.
        auto* scroller = new YScroller(window.get(), "scroller", bars, YControlType::Empty);
        scroller->SetPosition(YPoint{10, 10});
        scroller->SetSize(size.width, size.height);
        // The parent has to be the container and not the scroller: scrolling moves the container,
        // and the block follows as its child.
        block = new YControl(scroller->GetContainer(), "block");
        block->SetSize(content.width, content.height);
        return scroller;
    }
    void WorkArea(int width, int height)
    {
        // The monitor stays at 1920 x 1080 while the work area changes, so a size taken from the
        // monitor instead would not match.
        g.gui.backend->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, width, height}}});
    }

    YControlsGui g;
    std::unique_ptr<YWindow> window = g.MakeWindow(400, 400);
    YControl* block = nullptr;
};

// Bars that were asked for stay visible when there is nothing to scroll. They are disabled and
// keep their strips, so the client area does not change width as the content grows past it.
TEST_F(YScrollerTest, ContentThatFitsDisablesTheBars)
{
    YScroller* scroller = AddScroller(3, {200, 150}, {50, 40});
    g.Show(window.get());
    const YRect client = scroller->GetFreeClientRect();
    YContainer* container = scroller->GetContainer();
    for (YScrollBar* bar : {scroller->GetHorizontalBar(), scroller->GetVerticalBar()}) {
        SCOPED_TRACE(bar == scroller->GetVerticalBar() ? "vertical" : "horizontal");
        EXPECT_TRUE(bar->GetFlag(YControlFlag::Visible));
        EXPECT_FALSE(bar->GetFlag(YControlFlag::Enabled));
        // These are the values YScrollBar::Disable leaves behind, not a range measured from the
        // content.
        EXPECT_EQ(bar->GetMaximum(), 100);
        EXPECT_EQ(bar->GetPageSize(), 100);
        EXPECT_EQ(bar->GetScrollPosition(), 0);
        EXPECT_EQ(bar->GetIncrease(), 16);
    }
    EXPECT_LT(Width(client), 200) << "the vertical bar takes a strip";
    EXPECT_LT(Height(client), 150) << "the horizontal bar takes a strip";
    // Content smaller than the client area does not shrink the container, which fills the area at
    // offset 0.
    EXPECT_EQ(container->GetSize(), (YSize{Width(client), Height(client)}));
    EXPECT_EQ(container->GetScrollOffset(), (YPoint{0, 0}));
    // The client rectangle is relative to the scroller, so the scroller's origin is added to
    // compare it with a window position.
    EXPECT_EQ(container->GetOrigin(),
              (YPoint{scroller->GetOrigin().x + client.left, scroller->GetOrigin().y + client.top}));

    int bits = 0;
    scroller->GetLayoutFlags(bits);
    EXPECT_EQ(bits, 3);
}

// The range is 0 to the content's height and the page is the client height. The last full page
// starts at 1000 - 300 + 1 = 701.
TEST_F(YScrollerTest, TallContentScrollsWithTheBar)
{
    YScroller* scroller = AddScroller(2, {200, 300}, {100, 1000});
    g.Show(window.get());
    // The window here skips the minimal-size pass; the owner's refresh measures the content.
    scroller->Refresh();
    const YRect client = scroller->GetFreeClientRect();
    // With no frame and no horizontal bar the whole height of 300 is left for the content.
    ASSERT_EQ(Height(client), 300);
    YScrollBar* bar = scroller->GetVerticalBar();
    EXPECT_FALSE(scroller->GetHorizontalBar()->GetFlag(YControlFlag::Visible));
    EXPECT_TRUE(bar->GetFlag(YControlFlag::Enabled));
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 1000);
    EXPECT_EQ(bar->GetPageSize(), 300);
    YContainer* container = scroller->GetContainer();
    EXPECT_EQ(container->GetSize(), (YSize{Width(client), 1000}));
    // Taken before scrolling, so that the later positions can be checked as differences from it.
    const YPoint top = container->GetOrigin();

    // Notification is asked for because it is what makes the scroller lay itself out again; the
    // container moves when the queue is pumped.
    bar->SetPosition(200, true);
    g.Pump();
    EXPECT_EQ(container->GetScrollOffset(), (YPoint{0, -200}));
    EXPECT_EQ(container->GetOrigin(), (YPoint{top.x, top.y - 200}));
    EXPECT_EQ(block->GetOrigin(), (YPoint{top.x, top.y - 200})) << "the content moves along";

    // A key on the bar moves it; the bar's notification lays the scroller out again.
    YSystemEvent end;
    end.kind = YSystemEvent::KeyDown;
    end.key = 35;
    bar->ProcessEvent(end);
    g.Pump();
    EXPECT_EQ(bar->GetScrollPosition(), 701);
    EXPECT_EQ(container->GetOrigin().y, top.y - 701);

    // The content shrinks below the client area: the bar gives up and the content comes back.
    block->SetSize(100, 100);
    scroller->Refresh();
    g.Pump();
    EXPECT_FALSE(bar->GetFlag(YControlFlag::Enabled));
    EXPECT_EQ(container->GetOrigin(), top);
    EXPECT_EQ(container->GetSize(), (YSize{Width(client), 300}));
}

// Along an axis with a bar the content can scroll, so it asks for no room there: 0. Along an axis
// without one the full content size is needed, or part of it could not be reached.
TEST_F(YScrollerTest, MinimalSizeFollowsTheContentOnlyWithoutABar)
{
    YScroller* scroller = AddScroller(2, {200, 300}, {120, 1000});
    // The container is measured first, since the scroller's answer is taken from the content's
    // minimal size.
    scroller->GetContainer()->ComputeMinimalSize();
    int width = 0, height = 0;
    scroller->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 120) << "no horizontal bar: the content's width";
    EXPECT_EQ(height, 0) << "the vertical bar scrolls";

    YXMLItem element;
    element.SetAttribute("hscrollbar", "1");
    element.SetAttribute("vscrollbar", "0");
    // Swaps the bars on a live scroller. The two axes then have to change roles: width 0 and
    // height 1000 instead of 120 and 0.
    scroller->LoadFromXml(element);
    EXPECT_TRUE(scroller->GetHorizontalBar()->GetFlag(YControlFlag::Visible));
    EXPECT_FALSE(scroller->GetVerticalBar()->GetFlag(YControlFlag::Visible));
    // Cleared so that a result left from the first call cannot pass for the second one.
    width = height = 0;
    scroller->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 1000);
    EXPECT_FALSE(scroller->GetFlag(YControlFlag::FreeChildrenSized));
}

// A wheel delta of 120 is one step of 16: -240 moves on by 32, and 120 then goes back to 16. Being
// vertical, the bar moves on with a negative delta.
TEST_F(YScrollerTest, WheelOverAViewerScrollsSixteenPerStep)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "Some words that wrap in the viewer. ";
    auto* viewer = new YViewer(window.get(), "viewer", YContentDataRef(YString(text.c_str()), 24),
                               false);
    viewer->SetPosition(YPoint{10, 10});
    viewer->SetSize(300, 200);
    g.Show(window.get());
    viewer->Refresh();
    YScrollBar* bar = viewer->GetVerticalBar();
    ASSERT_TRUE(bar->GetFlag(YControlFlag::Enabled)) << "the text is longer than the viewer";
    const YPoint at{viewer->GetOrigin().x + 50, viewer->GetOrigin().y + 50};  // over the text
    // Makes sure that the wheel really starts at the text, so it has to find its way from the
    // static up to the viewer and its bar.
    ASSERT_EQ(window->DeepestChildAt(at.x, at.y), viewer->GetStatic());
    YBackendWindow native = g.gui.Native(window.get());
    g.gui.backend->InjectMouseMove(native, at.x, at.y);
    g.gui.backend->InjectWheel(native, at.x, at.y, -240);
    g.Pump();
    EXPECT_EQ(bar->GetScrollPosition(), 32);
    g.gui.backend->InjectWheel(native, at.x, at.y, 120);
    g.Pump();
    EXPECT_EQ(bar->GetScrollPosition(), 16);

    bar->SetVisible(false);
    g.Pump();
    YSystemEvent wheel;
    wheel.kind = YSystemEvent::MouseWheel;
    wheel.wheelDelta = -120;
    // The event is handed to the viewer directly, without a pointer position. The bar was at 16
    // and moves one step to 32.
    EXPECT_TRUE(viewer->ProcessEvent(wheel));
    EXPECT_EQ(bar->GetScrollPosition(), 32) << "hidden, the bar still takes the wheel";
}

// A viewer built with true as its last argument works out a minimal size from half the work area,
// here 800 x 500. Short text gets a quarter of that width, long text is held to the half area, and
// text in between lands between the two widths.
TEST_F(YScrollerTest, ViewerSizesItselfFromTheWorkArea)
{
    WorkArea(1600, 1000);  // half: 800 x 500
    auto* shortViewer =
        new YViewer(window.get(), "short", YContentDataRef(YString("Done."), 24), true);
    YStaticMultiLine* label = shortViewer->GetStatic();
    EXPECT_EQ(shortViewer->GetMinimalClientSizeField().width, 200) << "a quarter of 800";
    // The viewer and its text control have to agree on the size, or the text would wrap at a width
    // other than the one it was measured for.
    EXPECT_EQ(label->GetMinimalClientSizeField(), shortViewer->GetMinimalClientSizeField());
    {
        YDrawerHolder drawer(label);
        YContentDataRef content = label->GetContent();
        // The expected height is measured with the control's own drawer at width 200, so the test
        // does not depend on which font is installed.
        EXPECT_EQ(shortViewer->GetMinimalClientSizeField().height,
                  content->GetHeightForWidth(content, *drawer.GetDrawer(), 200, nullptr));
    }

    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "A long licence text goes on and on. ";
    auto* longViewer =
        new YViewer(window.get(), "long", YContentDataRef(YString(text.c_str()), 24), true);
    // 2000 sentences need more than 800 x 500, so both sides stop at the limit and the rest is
    // left to scrolling.
    EXPECT_EQ(longViewer->GetMinimalClientSizeField(), (YSize{800, 500}));

    // A middling text takes the half work area's proportions: width / height near 800 / 500.
    std::string middle;
    for (int i = 0; i < 60; ++i)
        middle += "Some words. ";
    auto* middling =
        new YViewer(window.get(), "middle", YContentDataRef(YString(middle.c_str()), 24), true);
    const YSize size = middling->GetMinimalClientSizeField();
    EXPECT_GT(size.width, 200);
    EXPECT_LT(size.width, 800);
    // The tolerance is wide, 0.8 to 2.4, because wrapped text grows in whole lines and cannot meet
    // the 1.6 of 800 / 500 exactly.
    EXPECT_NEAR(double(size.width) / size.height, 1.6, 0.8);

    // With false the viewer asks for no size of its own; its text control still gets a minimal
    // width of 200 and is Plastic.
    auto* plain =
        new YViewer(window.get(), "plain", YContentDataRef(YString("Done."), 24), false);
    EXPECT_EQ(plain->GetMinimalClientSizeField(), (YSize{0, 0}));
    EXPECT_EQ(plain->GetStatic()->GetMinimalClientSizeField(), (YSize{200, 0}));
    EXPECT_TRUE(plain->GetStatic()->GetFlag(YControlFlag::Plastic));
}

// Half of a side of 0 or 1 is 0 in whole pixels, which leaves no proportions to work with. The
// viewer then falls back to the text's unwrapped size, cut to the full work area: on 1600 x 1 the
// height becomes 1 and the width at most 1600.
TEST_F(YScrollerTest, ViewerOnAWorkAreaTooSmallToHalve)
{
    struct Case {
        int width, height;
    } cases[] = {{1600, 1}, {1, 900}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Has to come before the viewer is made, because the constructor takes its size from the
        // work area.
        WorkArea(c.width, c.height);
        auto* viewer =
            new YViewer(window.get(), "", YContentDataRef(YString("Ready to go."), 24), true);
        YDrawerHolder drawer(viewer->GetStatic());
        YContentDataRef content = viewer->GetStatic()->GetContent();
        int32_t w = 0, h = 0;
        content->GetSize(content, *drawer.GetDrawer(), w, h);
        EXPECT_EQ(viewer->GetMinimalClientSizeField(),
                  (YSize{std::min(w, c.width), std::min(h, c.height)}))
            << "the natural size kept on the work area";
        delete viewer;
    }
}

} // namespace
