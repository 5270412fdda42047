// The textured style drawing whole controls from the definition fixture: value bars, scroll bars,
// check boxes, tree markers, controls without their data, captioned bodies and the caption text;
// and the scroll bar's mouse handling on a recording scroll bar.
#include "core/YSystemEvent.h"
#include "graphics/YFont.h"
#include "io/xml/YXMLItem.h"
#include "styles/YStyleControlData.h"
#include "tests/support/YTestColours.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTexturedStyleFixture.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using T = YControlType;
// The fixture's "tex" colour.
constexpr YColor kTex{40, 80, 200, 255};

// Passes its values on unchanged, even those outside 0 ... 1 or not a number, so that holding them
// in range is left to the style.
class FakeValue : public YControl, public YStyleValueData {
public:
    FakeValue() : YControl(nullptr, "value") {}
    int GetValueCount() const override { return int(values.size()); }
    // The index is not checked; the style must ask for values below GetValueCount, which is 0
    // while the list is empty.
    long double GetNormalizedValue(int index) const override { return values[size_t(index)]; }
    bool ShowsValueButton() const override { return valueButton; }

    std::vector<long double> values;
    bool valueButton = false;
};

// Reports a fixed state and no image of its own, so the style has to take the picture from its
// "on" set.
class FakeCheck : public YControl, public YStyleCheckData {
public:
    FakeCheck() : YControl(nullptr, "check") {}
    int GetCheckState() const override { return state; }
    bool IsRadioButton() const override { return false; }
    YBitmap* GetStateImage(uint8_t&) const override { return nullptr; }

    int state = 1;
};

// A scroll bar that records what the style asks of it.
class FakeScroll : public YControl, public YStyleScrollData {
public:
    FakeScroll() : YControl(nullptr, "scroll") {}
    int GetScrollPosition() const override { return position; }
    int GetPageSize() const override { return page; }
    int GetMinimum() const override { return minimum; }
    int GetMaximum() const override { return maximum; }
    int GetSmallStep() const override { return 1; }
    int GetLocatorStart() const override { return locatorStart; }
    int GetLocatorEnd() const override { return locatorEnd; }
    // The style writes the locator here while it draws and reads it back when it handles the
    // mouse. Until the first Draw it is 0 ... 0, so a test of the mouse has to draw the bar
    // beforehand.
    void SetLocator(int start, int end) override
    {
        locatorStart = start;
        locatorEnd = end;
    }
    int GetDragOffset() const override { return dragOffset; }
    void SetDragOffset(int offset) override { dragOffset = offset; }
    bool IsDragging() const override { return dragging; }
    void SetDragging(bool on) override { dragging = on; }
    // The log keeps the value as it was asked for, before clamping, while the result is the
    // position really reached. With a maximum of 99, asking for 120 logs "set120 " and returns 99.
    int SetScrollPosition(int value) override
    {
        log += "set" + std::to_string(value) + " ";
        position = std::clamp(value, minimum, maximum);
        return position;
    }
    // Paging is only logged and leaves the position alone, so a test can tell a page request from
    // a direct move.
    void PageBackward() override { log += "back "; }
    void PageForward() override { log += "forward "; }

    int position = 0, page = 10, minimum = 0, maximum = 99;
    // A drag offset of -1 stands for no drag; the style puts it back to -1 when the button is
    // released.
    int locatorStart = 0, locatorEnd = 0, dragOffset = -1;
    bool dragging = false;
    std::string log;
};

class YStyleDrawTest : public testing::Test {
protected:
    YStyleDrawTest()
    {
        // Added before a test calls Load, as the style looks resources up from the definition. The
        // colour arguments run blue, green, red, alpha. The blue image is 40 wide, which is the
        // width the value button test counts with.
        definition.AddResource("green", YTestTGA(8, 8, 0, 200, 0, 255), false);
        definition.AddResource("blue", YTestTGA(40, 8, 200, 0, 0, 255), false);
    }
    void Load()
    {
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }
    // A plain YControl needs a parent and a name, while the fakes are built without arguments,
    // hence the two branches. The control points at the fixture's style, so it must not outlive
    // the fixture.
    template <class C = YControl> std::unique_ptr<C> Make(T type, int width, int height)
    {
        std::unique_ptr<C> control;
        if constexpr (std::is_same_v<C, YControl>)
            control = std::make_unique<YControl>(nullptr, "c");
        else
            control = std::make_unique<C>();
        control->SetOwnStyle(&style);
        control->SetControlType(type);
        control->SetSizeField({width, height});
        return control;
    }
    // The control drawn on the opaque background.
    YBitmap Draw(YControl& control)
    {
        YBitmap bitmap;
        // A control without width still gets a 1 x 1 bitmap, so there is a target to draw on.
        // Filling it with a known colour lets a test recognise pixels the style left alone.
        bitmap.Create(control.GetSize().width > 0 ? control.GetSize() : YSize{1, 1}, false);
        bitmap.Fill(kBlendBackground);
        YDrawerUsingStyle<YDrawerToYBitmap> drawer(&control, &style);
        drawer.SetTarget(&bitmap);
        style.DrawControl(&control, drawer);
        return bitmap;
    }
    // Reads the pixels row by row without a bounds check; x and y must lie inside the bitmap.
    static YColor At(const YBitmap& b, int x, int y) { return b.GetPixels()[y * b.GetWidth() + x]; }
    // The columns of row y that hold colour.
    static std::vector<int> Columns(const YBitmap& b, int y, YColor colour)
    {
        // The columns come in ascending order, so front and back are the first and the last one.
        // The list is empty when the colour is missing from the row, which callers must check
        // before using them.
        std::vector<int> columns;
        for (int x = 0; x < b.GetWidth(); ++x)
            if (YTestNearColour(At(b, x, y), colour))
                columns.push_back(x);
        return columns;
    }

    YTestSandbox sandbox;
    YTexturedDefinitionFixture definition;
    YTexturedStyleTestStyle style;
};

}  // namespace

TEST_F(YStyleDrawTest, RangeTrackerShowsTheSelectorOnlyBetweenItsValues)
{
    definition.AddSet(*definition.Element("tracker"), "selector", {}, "green");
    Load();
    auto tracker = Make<FakeValue>(T::Tracker, 101, 10);
    tracker->values = {0.25, 0.5};
    YBitmap frame = Draw(*tracker);
    std::vector<int> green = Columns(frame, 5, kBlendGreen);
    ASSERT_FALSE(green.empty());
    EXPECT_EQ(green.front(), 25);
    EXPECT_EQ(green.back(), 50);
    // The neighbouring columns 24 and 51 still show the body, so the selector does not spill over
    // its ends.
    EXPECT_TRUE(YTestNearColour(At(frame, 24, 5), kTex));
    EXPECT_TRUE(YTestNearColour(At(frame, 51, 5), kTex));

    // One value runs from the start; values outside 0 ... 1 or not numbers are held.
    struct Row {
        std::vector<long double> values;
        int first, last;  // green columns, -1 for none
    };
    // 2.0 is held at 1 and reaches column 100; -1 and 7 become 0 and 1 and fill the track. NaN and
    // an empty list both count as 0, which still paints column 0 because the end column is
    // included.
    const Row rows[] = {
        {{0.5}, 0, 50},
        {{2.0}, 0, 100},
        {{-1.0, 7.0}, 0, 100},
        {{std::numeric_limits<long double>::quiet_NaN()}, 0, 0},
        {{}, 0, 0},
    };
    for (const Row& row : rows) {
        // The style asks for the values on each draw, so changing them needs neither a new control
        // nor another Load.
        tracker->values = row.values;
        YBitmap f = Draw(*tracker);
        std::vector<int> g = Columns(f, 5, kBlendGreen);
        ASSERT_FALSE(g.empty());
        EXPECT_EQ(g.front(), row.first);
        EXPECT_EQ(g.back(), row.last);
    }
}

TEST_F(YStyleDrawTest, ValueButtonOnlyWhereItFitsUnderOneAndAThirdOfItsWidth)
{
    YXMLItem* element = definition.Element("tracker");
    element->SetAttribute("enablevaluebutton", "1");
    definition.AddSet(*element, "valuebutton", {}, "blue");  // 40 wide
    definition.AddSet(*element, "selector", {}, "green");
    Load();
    // 51 is one pixel short of the 52 that a 40 pixel button needs. The control asks for the
    // button all the same, so it is the style that refuses it.
    auto narrow = Make<FakeValue>(T::Tracker, 51, 10);
    narrow->values = {1.0};
    narrow->valueButton = true;
    YBitmap frame = Draw(*narrow);
    EXPECT_TRUE(Columns(frame, 5, kBlendBlue).empty()) << "51 < 52: no button";
    ASSERT_FALSE(Columns(frame, 5, kBlendGreen).empty());
    EXPECT_EQ(Columns(frame, 5, kBlendGreen).back(), 50) << "the whole width is the track";
    YRect rect;
    style.GetValueButtonRect(rect, narrow.get());
    EXPECT_TRUE(rect.IsEmpty());
    // Positions are measured over the whole width less the borders.
    EXPECT_DOUBLE_EQ(double(style.GetValueFromPosition(narrow.get(), 25)), 25.0 / 51);

    auto wide = Make<FakeValue>(T::Tracker, 60, 10);
    wide->values = {1.0};
    wide->valueButton = true;
    YBitmap wideFrame = Draw(*wide);
    ASSERT_FALSE(Columns(wideFrame, 5, kBlendBlue).empty());
    ASSERT_FALSE(Columns(wideFrame, 5, kBlendGreen).empty());
    EXPECT_EQ(Columns(wideFrame, 5, kBlendBlue).front(), 19) << "drawn from r - 40";
    EXPECT_EQ(Columns(wideFrame, 5, kBlendGreen).back(), 18) << "the track ends before the button";
    style.GetValueButtonRect(rect, wide.get());
    // The right edge is column 59, so the image is drawn from 59 - 40 = 19, while the rectangle
    // for the mouse covers 20 to 59, exactly 40 columns.
    EXPECT_EQ(rect, (YRect{20, 0, 59, 9}));
    // With the button shown, positions are measured over the 19 pixels before it, so 9 gives 9 /
    // 19. A position far to the right is held at 1.
    EXPECT_DOUBLE_EQ(double(style.GetValueFromPosition(wide.get(), 9)), 9.0 / 19);
    EXPECT_DOUBLE_EQ(double(style.GetValueFromPosition(wide.get(), 500)), 1.0);

    // A tracker no wider than its borders answers 0 instead of dividing by nothing.
    element->SetAttribute("bordersize", "30");
    Load();
    auto tiny = Make<FakeValue>(T::Tracker, 20, 10);
    EXPECT_EQ(double(style.GetValueFromPosition(tiny.get(), 5)), 0.0);
    tiny->values = {0.5};
    // There is nothing to compare here: the test is that drawing with a negative track length
    // returns normally.
    Draw(*tiny);
}

// A plain YControl has none of the value, scroll or check interfaces. The selector, locator and
// "on" sets are all green, so a single green pixel would mean that the style drew a state it could
// not know.
TEST_F(YStyleDrawTest, ControlsWithoutTheirDataDrawTheBodyOnly)
{
    definition.AddSet(*definition.Element("tracker"), "selector", {}, "green");
    definition.AddSet(*definition.Element("hscrollbar"), "locator", {}, "green");
    definition.AddSet(*definition.Element("checkbox"), "on", {}, "green");
    Load();
    for (T type : {T::Tracker, T::ProgressBar, T::HScrollBar, T::VScrollBar, T::CheckBox,
                   T::Rotator, T::Knob}) {
        SCOPED_TRACE(int(type));
        auto plain = Make(type, 60, 60);
        YBitmap frame = Draw(*plain);
        for (int y = 0; y < 60; ++y)
            EXPECT_TRUE(Columns(frame, y, kBlendGreen).empty()) << "row " << y;
        // The dereferenced pointer gives an event that can be passed as a modifiable object,
        // unlike a plain temporary, and it lives until the statement ends. The mouse handler
        // answers 0 for a control without scroll data.
        EXPECT_EQ(style.HandleScrollBarMouse(plain.get(), *std::make_unique<YSystemEvent>()), 0);
    }
}

// The track is what the two arrows leave: 124 - 2 x 12 = 100 pixels. At half the range the start
// is 12 + 100 x 50 / 100 = 62 and the end 62 + 50 = 112. The locator length never falls below 8 in
// these rows, even where the track is shorter or missing.
TEST_F(YStyleDrawTest, ScrollLocatorKeepsItsMinimalLengthWhateverTheRange)
{
    definition.AddSet(*definition.Element("hscrollbar"), "locator", {}, "green");
    Load();
    // arrowsize 12, minimal locator length 8 (the locator's height).
    struct Row {
        const char* name;
        int width, position, page, minimum, maximum;
        int start, end;
    };
    // At the end of a 100 pixel bar the locator is cut at 100 - 12 = 88 and then extended
    // backwards to 8 columns, 81 to 88. The last row does the same with a span of values that does
    // not fit into 32 bits, so the calculation has to be done in a wider type.
    const Row rows[] = {
        {"page 0, minimum = maximum", 100, 0, 0, 5, 5, 12, 19},
        {"half the range", 124, 50, 50, 0, 99, 62, 112},
        {"page 0 at the end", 100, 99, 0, 0, 99, 81, 88},
        {"maximum below minimum", 100, 0, 0, 9, 0, 12, 88},
        {"track shorter than the locator", 30, 3, 1, 0, 9, 12, 19},
        {"no track at all", 10, 3, 1, 0, 9, 12, 19},
        {"extreme values", 100, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, 81, 88},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto bar = Make<FakeScroll>(T::HScrollBar, row.width, 8);
        // The fields are set directly and not through SetScrollPosition, so that a position
        // outside the range reaches the style unclamped.
        bar->position = row.position;
        bar->page = row.page;
        bar->minimum = row.minimum;
        bar->maximum = row.maximum;
        // Drawn for its side effect: the style reports the locator to the bar through SetLocator,
        // and the bitmap is not needed.
        Draw(*bar);
        EXPECT_EQ(bar->locatorStart, row.start);
        EXPECT_EQ(bar->locatorEnd, row.end);
    }
}

// The 124 pixel bar has a track of 100 pixels for the 100 positions 0 to 99, so one pixel of the
// mouse is one position and the expected numbers can be read off directly.
TEST_F(YStyleDrawTest, ScrollBarMouseArrowsPagesAndThumbDrag)
{
    Load();
    auto bar = Make<FakeScroll>(T::HScrollBar, 124, 8);
    bar->position = 50;
    bar->page = 10;
    Draw(*bar);  // locator 62 ... 72
    ASSERT_EQ(bar->locatorStart, 62);
    struct Row {
        const char* name;
        int kind, x;
        const char* log;
        int result;
    };
    // What the handler returns depends on the place: the new position after an arrow, the mouse
    // coordinate after paging or an event that does nothing, and the grab offset when the locator
    // is pressed. The press at -50 is held at the edge, 0, and so lands on the left arrow.
    const Row rows[] = {
        {"left arrow", YSystemEvent::LeftDown, 3, "set49 ", 49},
        {"right arrow", YSystemEvent::LeftDown, 120, "set51 ", 51},
        {"before the locator", YSystemEvent::LeftDown, 30, "back ", 30},
        {"after the locator", YSystemEvent::LeftDown, 90, "forward ", 90},
        {"outside the bar is clamped", YSystemEvent::LeftDown, -50, "set49 ", 49},
        {"release pages nothing", YSystemEvent::LeftUp, 30, "", 30},
        {"a wheel turn changes nothing", YSystemEvent::MouseWheel, 30, "", 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The arrow rows move the position, so it is put back for each row. The locator stays at
        // 62 ... 72 because the bar is not drawn again in between.
        bar->position = 50;
        bar->log.clear();
        YSystemEvent event;
        event.kind = row.kind;
        event.x = row.x;
        EXPECT_EQ(style.HandleScrollBarMouse(bar.get(), event), row.result);
        EXPECT_EQ(bar->log, row.log);
        EXPECT_FALSE(bar->dragging);
    }

    // Pressing the locator 4 pixels in holds it there while the mouse moves.
    YSystemEvent press;
    press.kind = YSystemEvent::LeftDown;
    // 66 lies 66 - 62 = 4 pixels inside the locator. This distance is returned and kept as the
    // drag offset, so that the locator does not jump to the mouse on the first move.
    press.x = 66;
    EXPECT_EQ(style.HandleScrollBarMouse(bar.get(), press), 4);
    EXPECT_TRUE(bar->dragging);
    // Column 5 lies on the left arrow, which would show the link cursor; a drag in progress takes
    // precedence over the place.
    EXPECT_EQ(style.GetScrollBarCursor(bar.get(), 5, 0), int(YStdCursor::Move)) << "while dragging";
    YSystemEvent move;
    move.kind = YSystemEvent::MouseMove;
    move.x = 66 + 20;
    bar->log.clear();
    // 100 x (86 - 4 - 12) / 100 = 70
    EXPECT_EQ(style.HandleScrollBarMouse(bar.get(), move), 70);
    EXPECT_EQ(bar->log, "set70 ");
    YSystemEvent release;
    release.kind = YSystemEvent::LeftUp;
    release.x = 86;
    style.HandleScrollBarMouse(bar.get(), release);
    EXPECT_FALSE(bar->dragging);
    EXPECT_EQ(bar->dragOffset, -1);

    // Cursors: the arrows link, the locator moves, the track is an arrow.
    bar->position = 50;
    // Draw again after putting the position back: the bar does not move its locator by itself, and
    // the cursor is chosen from the stored locator.
    Draw(*bar);
    EXPECT_EQ(style.GetScrollBarCursor(bar.get(), 2, 0), int(YStdCursor::Link));
    EXPECT_EQ(style.GetScrollBarCursor(bar.get(), 122, 0), int(YStdCursor::Link));
    EXPECT_EQ(style.GetScrollBarCursor(bar.get(), 65, 0), int(YStdCursor::Move));
    EXPECT_EQ(style.GetScrollBarCursor(bar.get(), 30, 0), int(YStdCursor::Arrow));

    // A bar without a track drags to 0 rather than dividing by nothing.
    auto tiny = Make<FakeScroll>(T::HScrollBar, 24, 8);
    tiny->position = 5;
    tiny->dragging = true;
    tiny->dragOffset = 0;
    move.x = 12;
    EXPECT_EQ(style.HandleScrollBarMouse(tiny.get(), move), 0);
}

// The body and the icon get different disabled alphas, 100 and 60, so the test can tell that each
// image uses its own. Column 30 shows the body alone and column 7 the middle of the icon.
TEST_F(YStyleDrawTest, DisabledCheckBoxDrawsItsNormalImagesAtTheDisabledAlpha)
{
    YXMLItem* element = definition.Element("checkbox");
    element->FindSubItem("image")->SetAttribute("Disabledalpha", "100");
    definition.AddSet(*element, "on", {}, "green")->SetAttribute("Disabledalpha", "60");
    Load();
    auto box = Make<FakeCheck>(T::CheckBox, 40, 20);
    YBitmap enabled = Draw(*box);
    EXPECT_TRUE(YTestNearColour(At(enabled, 30, 10), kTex));
    EXPECT_TRUE(YTestNearColour(At(enabled, 7, 10), kBlendGreen)) << "the 'on' icon, 14 wide, fitted";
    box->SetEnabled(false);
    YBitmap disabled = Draw(*box);
    // Against black, an opaque colour at alpha a keeps about a / 255 of each channel.
    EXPECT_NEAR(At(disabled, 30, 10).R, 200 * 100 / 255, 2);
    // The icon at its own disabled alpha over the faded body.
    EXPECT_NEAR(At(disabled, 7, 10).G, 200 * 60 / 255 + (80 * 100 / 255) * 195 / 255, 4);
}

TEST_F(YStyleDrawTest, TreeCrossIsAMinusWhenOpenedAndAPlusWhenClosed)
{
    Load();
    // The colours are set on the loaded style itself: opaque red lines, and a fill with alpha 0
    // that leaves the background visible around them.
    style.treeLineColor = YColor{0, 0, 255, 255};
    style.treeFillColor = YColor{0, 0, 0, 0};
    auto tree = Make(T::TreeControl, 20, 20);
    for (bool opened : {true, false}) {
        SCOPED_TRACE(opened);
        YBitmap bitmap;
        bitmap.Create({20, 20}, false);
        bitmap.Fill(kBlendBackground);
        // The drawer is set up by hand because the fixture's Draw would paint the whole control,
        // and here a single helper of the style is called.
        YDrawerUsingStyle<YDrawerToYBitmap> drawer(tree.get(), &style);
        drawer.SetTarget(&bitmap);
        drawer.SetState(1);
        // The middle of the square from 2 to 16 is 9, so (6, 9) lies on the horizontal bar and (9,
        // 6) on the vertical one, both away from the crossing point.
        style.DrawTreeCross(tree.get(), drawer, {2, 2, 16, 16}, 0, 0, opened);
        EXPECT_GE(At(bitmap, 6, 9).R, 250) << "the horizontal bar";
        EXPECT_EQ(At(bitmap, 9, 6).R >= 250, !opened) << "the vertical bar";
    }

    // The connector is dotted: full alpha on even x + y, half on odd.
    YBitmap bitmap;
    bitmap.Create({20, 20}, false);
    bitmap.Fill(kBlendBackground);
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(tree.get(), &style);
    drawer.SetTarget(&bitmap);
    drawer.SetState(1);
    style.treeLineColor = YColor{0, 0, 255, 200};
    style.DrawTreeLine(tree.get(), drawer, 2, 5, 12, 5);
    // 3 + 5 and 5 + 5 are even and equally strong; 4 + 5 is odd and gets half of the alpha of 200,
    // so its red is weaker.
    EXPECT_GT(At(bitmap, 3, 5).R, At(bitmap, 4, 5).R);
    EXPECT_EQ(At(bitmap, 3, 5).R, At(bitmap, 5, 5).R);
}

TEST_F(YStyleDrawTest, CaptionStripOverOrUnderTheBody)
{
    YXMLItem* window = definition.Element("window");
    definition.AddSet(*window, "image", {}, "green");
    YXMLItem* caption = window->FindSubItem("normalcaption");
    // The four rows 8 to 11 between the image and this height are what tells the two modes apart:
    // they show the body when it runs under the caption and the background when it starts below.
    caption->SetAttribute("captionimageheight", "12");  // the caption image is 8 rows
    Load();
    auto control = Make(T::Window, 60, 40);

    // No caption: the body alone.
    YBitmap plain = Draw(*control);
    EXPECT_TRUE(YTestNearColour(At(plain, 30, 2), kBlendGreen));
    EXPECT_TRUE(YTestNearColour(At(plain, 30, 39), kBlendGreen));

    control->SetCaptionType(YCaptionType::Normal);
    YBitmap over = Draw(*control);
    EXPECT_TRUE(YTestNearColour(At(over, 30, 2), kTex)) << "the strip over the body";
    EXPECT_TRUE(YTestNearColour(At(over, 30, 9), kBlendGreen)) << "the body under the 8 caption rows";
    EXPECT_TRUE(YTestNearColour(At(over, 30, 39), kBlendGreen));

    caption->SetAttribute("backgroundundercaption", "1");
    // The control keeps its pointer to the style, so loading again is enough for the next Draw to
    // use the changed caption.
    Load();
    YBitmap under = Draw(*control);
    EXPECT_TRUE(YTestNearColour(At(under, 30, 2), kTex));
    EXPECT_TRUE(YTestNearColour(At(under, 30, 9), kBlendBackground)) << "the body starts at row 12";
    EXPECT_TRUE(YTestNearColour(At(under, 30, 12), kBlendGreen));
}

namespace {

// A caption panel whose buttons take the right part of the bar.
class FakePanel : public YControl {
public:
    FakePanel(YControl* parent, int buttons) : YControl(parent, "CaptionPanel"), m_buttons(buttons)
    {
    }
    // Shortens the content area from the right: with 200 pixels and 120 for buttons, 80 stay free
    // for the text. This takes effect when ComputeClientRects is called.
    void AdjustClientRect(YRect& content, YRect&) override { content.right -= m_buttons; }

private:
    int m_buttons;
};

}  // namespace

TEST_F(YStyleDrawTest, CaptionTextIsCentredInThePartTheButtonsLeaveFree)
{
    YXMLItem* window = definition.Element("window");
    window->FindSubItem("normalcaption")->SetAttribute("captiontextcolor", "00FF00FF");
    definition.AddSet(*window, "image", {}, "blue");
    definition.AddSet(*window, "normalcaption", {}, "blue")->SetAttribute("captionheight", "16");
    window->FindSubItem("normalcaption")->SetAttribute("captiontextcolor", "00FF00FF");
    Load();
    auto control = Make(T::Window, 200, 40);
    control->SetCaption("Hi", YCaptionType::Normal);
    // Measured with the font the caption uses, so the limit on the drawn width below holds for
    // whichever font is loaded.
    const int s = style.GetStdFont(0, control.get(), 1)->GetTextWidth("Hi");
    // The columns the text reaches in the strip.
    auto textColumns = [&](const YBitmap& frame) {
        // Start values beyond both ends: if no text pixel is found, first stays 1000 and last -1,
        // and the ASSERT_LE on the pair fails instead of passing by chance.
        int first = 1000, last = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 200; ++x)
                if (At(frame, x, y).G > 60) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair{first, last};
    };
    struct Row {
        const char* name;
        int buttons;
        int centre;  // where the text's middle lies
    };
    // With 80 pixels of buttons the free part ends at 120 and the short text centred at 100 still
    // fits. With 120 they cover column 100, so the text moves to the middle of the remaining 80
    // pixels, 40. A count of -1 means that no panel is made.
    const Row rows[] = {
        {"no panel: the whole bar", -1, 100},
        {"buttons clear of the centred text", 80, 100},
        {"buttons over the centre: the free part", 120, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto caption = Make(T::Window, 200, 40);
        caption->SetCaption("Hi", YCaptionType::Normal);
        if (row.buttons >= 0) {
            auto* panel = new FakePanel(caption.get(), row.buttons);
            panel->SetSizeField({200, 16});
            // Has to follow SetSizeField, because the free part is worked out from the size of the
            // panel.
            panel->ComputeClientRects();
            // The style finds the panel through this instance in the control's tagged slots, so it
            // must be in place before the drawing. The slot owns the instance, and the panel is a
            // child of the window, so neither is deleted here.
            auto* instance = new YTexturedStyle::ControlCaptionInstance;
            instance->panel = panel;
            caption->GetTaggedSlots().Insert(YTexturedStyle::ControlCaptionInstance::kTag,
                                             YObjectSlot::kOwned, instance);
        }
        auto [first, last] = textColumns(Draw(*caption));
        ASSERT_LE(first, last);
        EXPECT_NEAR((first + last) / 2.0, row.centre, 3);
        EXPECT_LE(last - first + 1, s + 2);
        if (row.buttons >= 0) {
            // Removing the caption takes away both the child panel and the tagged instance; a
            // leftover of either would fail one of the two checks below.
            style.RemoveCaption(caption.get());
            EXPECT_EQ(caption->GetChildren().GetCount(), 0) << "the panel went with the caption";
            EXPECT_EQ(YTexturedStyle::FindCaptionInstance(caption.get()), nullptr);
        }
    }

    // Wider than the bar: from the left of the free part.
    control->SetCaption("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", YCaptionType::Normal);
    auto [first, last] = textColumns(Draw(*control));
    EXPECT_LE(first, 2);
    EXPECT_EQ(last, 199) << "clipped at the control's edge";
}

TEST_F(YStyleDrawTest, CaptionCacheIsPaintedInTheCaptionLookAndKeptAsItWas)
{
    YXMLItem* window = definition.Element("window");
    window->FindSubItem("normalcaption")->SetAttribute("captiontextcolor", "00FF00FF");
    definition.AddSet(*window, "image", {}, "blue");
    definition.AddSet(*window, "normalcaption", {}, "blue")->SetAttribute("captionheight", "16");
    window->FindSubItem("normalcaption")->SetAttribute("captiontextcolor", "00FF00FF");
    Load();
    constexpr YColor kRed{0, 0, 255, 255};
    // The first and last columns of the caption strip whose pixels pass the test.
    auto span = [](const YBitmap& frame, auto test) {
        // Works like the column search of the test before, with the colour test passed in, so text
        // and icon can be located separately in one frame. Without a match the result is 1000 and
        // -1.
        int first = 1000, last = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < frame.GetWidth(); ++x)
                if (test(At(frame, x, y))) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair{first, last};
    };
    auto green = [](YColor c) { return c.G > 60; };
    // The text's edges are tinted; red is only the icon's pure red.
    auto red = [](YColor c) { return c.R > 150 && c.G < 60 && c.B < 60; };

    auto control = Make(T::Window, 200, 40);
    control->SetCaption("Hi", YCaptionType::Normal);
    YFont* font = style.GetStdFont(0, control.get(), 1);
    const int hi = font->GetTextWidth("Hi"), wide = font->GetTextWidth("WWWWWW");
    // Guards the width check below: the cache's text has to be clearly wider than "Hi", or the two
    // could not be told apart by their length.
    ASSERT_GT(wide, hi + 10);

    // A cache in its own colour and alignment is drawn in the caption's colour, measured and
    // centred on the bar; the caption text itself is not drawn.
    YContentDataRef cache("WWWWWW", 24);
    // Index -1 with a colour of its own makes this content red wherever its own colour is used, so
    // red pixels would show that the caption colour was not applied.
    cache.Edit().colorIndex = -1;
    cache.Edit().ownColor = kRed;
    control->SetCaptionCache(cache);
    YBitmap frame = Draw(*control);
    auto [first, last] = span(frame, green);
    ASSERT_LE(first, last);
    EXPECT_NEAR((first + last) / 2.0, 100, 3);
    EXPECT_GT(last - first + 1, hi + 10) << "the cache's text, not the caption";
    EXPECT_LE(last - first + 1, wide + 2);
    EXPECT_EQ(span(frame, red).second, -1) << "not in the cache's own colour";
    // The caption look must not be written into the shared content: the owner of the cache would
    // see its colour and alignment change after the first draw.
    EXPECT_EQ(cache->colorIndex, -1);
    EXPECT_TRUE(YTestNearColour(cache->ownColor, kRed));
    EXPECT_EQ(cache->alignment, 5) << "drawn from a copy";
    // Drawing may hold further references for a while, but must have given them back by now.
    EXPECT_EQ(cache.GetRefCount(), 2) << "this test and the control";
    // The content handed out is the cache itself and not a copy, unlike the plain caption further
    // down.
    EXPECT_TRUE(style.GetCaptionContent(control.get()).SharesWith(cache));

    // Content with an icon: the icon left of the text, both in the bar.
    YBitmap icon;
    icon.Create({6, 6}, false);
    icon.Fill(kRed);
    control->SetCaptionCache(YContentDataRef("Hi", &icon, YContentData::kIconLeft));
    YBitmap withIcon = Draw(*control);
    auto [iconFirst, iconLast] = span(withIcon, red);
    auto [textFirst, textLast] = span(withIcon, green);
    ASSERT_LE(iconFirst, iconLast);
    ASSERT_LE(textFirst, textLast);
    // The icon keeps its full 6 columns and its pure colour: it is neither scaled nor tinted with
    // the caption's text colour.
    EXPECT_EQ(iconLast - iconFirst + 1, 6);
    EXPECT_LT(iconLast, textFirst);
    // The group runs from the first icon column to the last text column, so its middle is compared
    // with the centre of the bar, not the middle of the text.
    EXPECT_NEAR((iconFirst + textLast) / 2.0, 100, 3) << "icon and text centred together";

    // A new caption drops the cache: the plain caption text again, and a content of its own.
    control->SetCaption("Hello", YCaptionType::Normal);
    YContentDataRef dropped;
    // The lookup answers false once no cache is set, which is how the style's return to the plain
    // text can be told.
    EXPECT_FALSE(control->GetCaptionCache(dropped));
    YContentDataRef made = style.GetCaptionContent(control.get());
    EXPECT_EQ(made.GetText(), YString("Hello"));
    EXPECT_EQ(made->textFlags, 24);
    // A count of 1 shows that the content was made for this call and is not kept by the control or
    // the style.
    EXPECT_EQ(made.GetRefCount(), 1);
    YBitmap plain = Draw(*control);
    EXPECT_EQ(span(plain, red).second, -1);
    EXPECT_NEAR(span(plain, green).second - span(plain, green).first + 1,
                font->GetTextWidth("Hello"), 2);
}

TEST_F(YStyleDrawTest, RotatorSelectorGoesRoundFromLowerLeftOverTheTopToLowerRight)
{
    definition.AddSet(*definition.Element("rotator"), "selector", {}, "green");
    Load();
    auto rotator = Make<FakeValue>(T::Rotator, 60, 60);
    // Centre (30, 26) above the 8-pixel value button, radius 30, the selector half way out.
    const struct {
        // The selector sits 30 / 2 = 15 from the centre: at 0.5 it is straight above, at (30, 26 -
        // 15) = (30, 11). At the ends it lies 45 degrees below the horizontal, about 15 x 0.7 = 10
        // pixels away on each axis, which gives (20, 36) and (40, 36).
        long double value;
        int x, y;
    } rows[] = {{0.5, 30, 11}, {0.0, 20, 36}, {1.0, 40, 36}};
    for (const auto& row : rows) {
        SCOPED_TRACE(double(row.value));
        rotator->values = {row.value};
        YBitmap frame = Draw(*rotator);
        EXPECT_TRUE(YTestNearColour(At(frame, row.x, row.y), kBlendGreen));
        // The point mirrored through the middle of the control must stay free of green, so that a
        // selector filling the whole area would not pass.
        EXPECT_FALSE(YTestNearColour(At(frame, 60 - row.x, 60 - row.y), kBlendGreen));
    }
}

TEST_F(YStyleDrawTest, RowsTabsAndSplittersDrawTheirOwnSets)
{
    // Six clearly different colours, one for each set under test, so that a row drawn with the
    // wrong set cannot pass. The channels are given in the order blue, green, red, alpha.
    const YColor colours[6] = {{10, 20, 250, 255}, {250, 20, 10, 255}, {20, 250, 20, 255},
                               {250, 250, 10, 255}, {10, 250, 250, 255}, {250, 10, 250, 255}};
    for (int i = 0; i < 6; ++i)
        definition.AddResource("c" + std::to_string(i),
                               YTestTGA(8, 8, colours[i].B, colours[i].G, colours[i].R, 255), false);
    definition.AddSet(*definition.Element("listcontrol"), "selecteditem", {}, "c0");
    definition.AddSet(*definition.Element("listcontrol"), "selector", {}, "c1");
    definition.AddSet(*definition.Element("menu"), "selecteditem", {}, "c2");
    definition.AddSet(*definition.Element("tabset"), "selecteditem", {}, "c3");
    definition.AddSet(*definition.Element("tabset"), "item", {}, "c4");
    // The splitter gets a new set for its vertical image alone; the horizontal row below therefore
    // expects the fixture's own texture.
    definition.AddSet(*definition.Element("splitter"), "vimage", {}, "c5");
    YXMLItem* button = definition.Element("button");
    button->SetAttribute("contentmovex", "2");
    button->SetAttribute("contentmovey", "3");
    Load();
    auto list = Make(T::ListBox, 20, 10);
    auto menu = Make(T::Menu, 20, 10);
    const YRect r{0, 0, 19, 9};
    struct Row {
        const char* name;
        YControl* control;
        std::function<void(YDrawer&)> draw;
        YColor expected;
    };
    // The same flags give c0 on the list box and c2 on the menu, so DrawItem takes the set from
    // the control's type. The tab and splitter helpers do not and can be called with the list box.
    // A plain row paints nothing and leaves the background.
    const Row rows[] = {
        {"selected row", list.get(),
         [&](YDrawer& d) { style.DrawItem(list.get(), d, r, 8 | 4, false); }, colours[0]},
        {"cursor row", list.get(),
         [&](YDrawer& d) { style.DrawItem(list.get(), d, r, 4, true); }, colours[1]},
        {"plain row", list.get(),
         [&](YDrawer& d) { style.DrawItem(list.get(), d, r, 4, false); }, kBlendBackground},
        {"selected menu item", menu.get(),
         [&](YDrawer& d) { style.DrawItem(menu.get(), d, r, 8 | 4, false); }, colours[2]},
        {"selected tab", list.get(),
         [&](YDrawer& d) { style.DrawTabItem(list.get(), d, 0, 0, 19, 9, true); }, colours[3]},
        {"tab", list.get(),
         [&](YDrawer& d) { style.DrawTabItem(list.get(), d, 0, 0, 19, 9, false); }, colours[4]},
        {"vertical splitter", list.get(),
         [&](YDrawer& d) { style.DrawSplitter(list.get(), d, 0, 0, 19, 9, 2, false); }, colours[5]},
        {"horizontal splitter", list.get(),
         [&](YDrawer& d) { style.DrawSplitter(list.get(), d, 0, 0, 19, 9, 1, true); }, kTex},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a freshly filled bitmap, because a colour left over from the row before
        // could satisfy the check at the single pixel (10, 5).
        YBitmap bitmap;
        bitmap.Create({20, 10}, false);
        bitmap.Fill(kBlendBackground);
        YDrawerUsingStyle<YDrawerToYBitmap> drawer(row.control, &style);
        drawer.SetTarget(&bitmap);
        drawer.SetState(1);
        row.draw(drawer);
        EXPECT_TRUE(YTestNearColour(At(bitmap, 10, 5), row.expected));
    }

    // A pressed button moves its content; an unpressed one and other types do not.
    auto pressed = Make(T::Button, 40, 20);
    YRect content{2, 2, 30, 15};
    style.GetContentMove(pressed.get(), content);
    EXPECT_EQ(content, (YRect{2, 2, 30, 15}));
    pressed->SetFlag(YControlFlag::PressedLook, true);
    pressed->SetFlag(YControlFlag::LeftPressed, true);
    style.GetContentMove(pressed.get(), content);
    // Both corners move by the same 2 and 3, so the content keeps its size: 2 + 2 = 4 and 30 + 2 =
    // 32 across, 2 + 3 = 5 and 15 + 3 = 18 down.
    EXPECT_EQ(content, (YRect{4, 5, 32, 18}));
    // The list box gets the same two flags as the button, so the type is the one thing that
    // differs when its content stays in place.
    list->SetFlag(YControlFlag::PressedLook, true);
    list->SetFlag(YControlFlag::LeftPressed, true);
    YRect other{2, 2, 30, 15};
    style.GetContentMove(list.get(), other);
    EXPECT_EQ(other, (YRect{2, 2, 30, 15}));
}
