/*
 * Drives a 2D vector editor hosted in a headless window and checks the unit vector it holds.
 * Values arrive through SetValue, a bound variable, the mouse, XML attributes or saved state, and
 * each route ends in a normalised vector or the zero vector. The fixture counts notifications and
 * presented frames, so the tests can tell a silent change from a reported one and a repaint from
 * none. Painting is checked on the pixels of the last frame, after pumping the window.
 */
#include "editors/YVector2DEditor.h"
#include "io/xml/YXMLItem.h"
#include "tests/editors/YEditorsTestSupport.h"
#include "tests/support/YTestXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each test starts with a fresh 200 x 200 editor that owns the vector (1, 0), with its
// notifications already being counted.
class Vector2DEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor = g.Host<YVector2DEditor>([](YControl* w) {
            return new YVector2DEditor(w, "vector", YVector2DBinding::Own({1, 0}));
        }, 200, 200);
        notes.Watch(editor);
    }
    // Only differences of this count mean anything: take it before an action and compare
    // afterwards.
    uint64_t Presents() { return g.gui.backend->GetPresentCount(g.Native()); }
    YPoint Centre()
    {
        // The content rectangle is relative to the editor's origin, while mouse events and frame
        // pixels use window coordinates, hence the sum.
        const YRect r = editor->GetContentRect();
        const YPoint origin = editor->GetOrigin();
        return {origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2};
    }

    YEditorsGui g;
    YVector2DEditor* editor = nullptr;
    YNotifyCounter notes;
};

void ExpectVector(YVector2D actual, double x, double y)
{
    EXPECT_DOUBLE_EQ(actual.x, x);
    EXPECT_DOUBLE_EQ(actual.y, y);
}

TEST_F(Vector2DEditorTest, SetValueNormalisesAndIgnoresTinyAndNonFiniteChanges)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The rows run in order on one editor, so a row that must change nothing expects the value
    // left by the row before it. Squaring 1e300 overflows a double, so that row passes only if the
    // length is found without plain squares.
    const struct {
        YVector2D set;
        double x, y;
        bool repaints;
    } cases[] = {
        {{3, 4}, 0.6, 0.8, true},
        {{0.6 + 1e-51, 0.8}, 0.6, 0.8, false},  // within 1e-50: nothing, not even a repaint
        {{nan, 1}, 0.6, 0.8, false},
        {{1, inf}, 0.6, 0.8, false},
        {{1e300, -1e300}, std::sqrt(0.5), -std::sqrt(0.5), true},
        {{0, 0}, 0, 0, true},  // the zero vector stays zero
        {{0, -2}, 0, -1, true},
    };
    for (const auto& c : cases) {
        // Flushes paints still pending from earlier, which would otherwise be counted as this
        // row's repaint.
        g.Pump();
        const uint64_t before = Presents();
        editor->SetValue(c.set);
        g.Pump();
        ExpectVector(editor->GetValue(), c.x, c.y);
        EXPECT_EQ(Presents() > before, c.repaints) << c.set.x << "," << c.set.y;
    }
    // Values set by the program are not reported; only the user's clicks and drags are, as the
    // mouse test shows.
    EXPECT_EQ(notes.count, 0);
}

TEST_F(Vector2DEditorTest, BoundVariablesAreNormalisedWhenBoundBySetValueOnly)
{
    YVector2D byConstructor{3, 4};
    auto* second = new YVector2DEditor(g.window.get(), "second", YVector2DBinding::To(byConstructor));
    EXPECT_TRUE(second->IsBound());
    ExpectVector(byConstructor, 3, 4);  // kept until the next change
    second->SetValue(YVector2D{0, 5});
    ExpectVector(byConstructor, 0, 1);

    YVector2D bySetValue{3, 4};
    editor->SetValue(YVector2DBinding::To(bySetValue));
    ExpectVector(bySetValue, 0.6, 0.8);  // at once
    ExpectVector(editor->GetValue(), 0.6, 0.8);
    editor->SetValue(YVector2D{nan(""), 0});
    ExpectVector(bySetValue, 0.6, 0.8);
    // An empty binding goes back to the editor's own vector, which the values set while bound have
    // not touched.
    editor->SetValue(YVector2DBinding{});
    EXPECT_FALSE(editor->IsBound());
    ExpectVector(editor->GetValue(), 1, 0);  // the own vector from the constructor
}

TEST_F(Vector2DEditorTest, ClicksAndDragsPointTheVectorAtTheMouse)
{
    const YPoint c = Centre();
    g.Click({c.x + 10, c.y});
    ExpectVector(editor->GetValue(), 1, 0);
    g.Click(c);  // exactly the centre: no direction
    ExpectVector(editor->GetValue(), 0, 0);
    // Two clicks count twice, although the first left the vector at its starting (1, 0).
    EXPECT_EQ(notes.count, 2);

    // The offset (-3, 4) has length 5, which gives (-0.6, 0.8). Window y grows downwards and is
    // not flipped.
    g.Button({c.x - 3, c.y + 4}, true);
    ExpectVector(editor->GetValue(), -0.6, 0.8);
    g.MouseMove({c.x, c.y - 20});
    ExpectVector(editor->GetValue(), 0, -1);
    // The release adds nothing: the press and the move bring the count from 2 to 4.
    g.Button({c.x, c.y - 20}, false);
    EXPECT_EQ(notes.count, 4);

    // Moving without a button repaints but keeps the vector.
    const uint64_t before = Presents();
    g.MouseMove({c.x + 15, c.y + 15});
    ExpectVector(editor->GetValue(), 0, -1);
    EXPECT_GT(Presents(), before);
    EXPECT_EQ(notes.count, 4);
}

TEST_F(Vector2DEditorTest, PaintsALineFromTheCentreInTheShapeColour)
{
    editor->SetValue(YVector2D{0, -1});
    g.Pump();
    const YPoint c = Centre();
    const YHeadlessWindowBackend::Frame frame = g.gui.backend->GetFrame(g.Native());
    auto at = [&](int x, int y) { return frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]; };
    // On the line (upwards) and off it (downwards, inside the circle).
    EXPECT_NE(at(c.x, c.y - 10), at(c.x, c.y + 10));
    // Two points off the line share one colour, so the difference above comes from the line and
    // not from the background.
    EXPECT_EQ(at(c.x, c.y + 10), at(c.x + 10, c.y));
}

TEST_F(Vector2DEditorTest, XmlStateSizeAndHelp)
{
    // Both a comma and a semicolon separate the two numbers.
    const struct {
        const char* value;
        double x, y;
    } cases[] = {{"1,1", std::sqrt(0.5), std::sqrt(0.5)}, {"-3;4", -0.6, 0.8}, {"0,0", 0, 0}};
    for (const auto& c : cases) {
        auto element = YTestParseXml(std::string("<vector2deditor value=\"") + c.value + "\"/>");
        editor->LoadFromXml(*element);
        ExpectVector(editor->GetValue(), c.x, c.y);
    }

    editor->SetValue(YVector2D{3, 4});
    YXMLItem state;
    state.name = "vector";
    EXPECT_TRUE(editor->SaveState(state));
    EXPECT_EQ(YText(state.GetAttribute("x", "")), "0.6");
    EXPECT_EQ(YText(state.GetAttribute("y", "")), "0.8");

    auto restored = YTestParseXml("<vector x=\"0\" y=\"-7\"/>");
    editor->LoadState(*restored);
    ExpectVector(editor->GetValue(), 0, -1);
    auto onlyX = YTestParseXml("<vector x=\"1\"/>");  // y stays as it is: (1, -1) normalised
    editor->LoadState(*onlyX);
    ExpectVector(editor->GetValue(), std::sqrt(0.5), -std::sqrt(0.5));
    // Unreadable numbers have no fixed result here; the vector only has to stay finite.
    auto broken = YTestParseXml("<vector x=\"nan\" y=\"zz\"/>");
    editor->LoadState(*broken);
    EXPECT_TRUE(std::isfinite(editor->GetValue().x));
    EXPECT_TRUE(std::isfinite(editor->GetValue().y));

    int width = 0, height = 0;
    editor->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, editor->GetStyle()->ScaleX(64));
    EXPECT_EQ(height, editor->GetStyle()->ScaleY(64));

    YXMLItem help;
    help.name = "help";
    editor->WriteHelp(help);
    EXPECT_TRUE(editor->HasHelpContent());
    EXPECT_EQ(YText(help.GetAttribute("controlname", "")), "Vector editor");
    EXPECT_EQ(YText(help.GetAttribute("control", "")),
              "Vector editor is a simple control used to specify a 2D vector.");
    // Stops the test here, since the next check dereferences the item.
    ASSERT_NE(help.FindSubItem("controlitem"), nullptr);
    EXPECT_EQ(YText(help.FindSubItem("controlitem")->text),
              "<control>Click/drag using left mouse button</control> to set the vector direction.");
}

} // namespace
