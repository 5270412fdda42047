// A single-line edit shows its text inside its frame and nowhere narrower: the lowest ink of
// letters with descenders lies where the drawer alone puts it, and a text longer than the edit
// runs from the frame's inner left edge to its inner right edge, at the style's scales.
#include "controls/YEdit.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/controls/YEditTestSupport.h"
#include "tests/controls/YInkTestSupport.h"

#include <gtest/gtest.h>

TEST(YEditInk, ASingleLineEditShowsTheDescendersOfItsText)
{
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        YControlsGui g;
        YScaleStyle(*g.style, g.gui.windows.get(), scale);

        YEdit* edit = nullptr;
        auto window = YShowAtTheTop(
            g, [&](YWindow* parent) { return edit = new YEdit(parent, "edit", YString()); });
        const YBackendWindow native = g.gui.Native(window.get());
        const YHeadlessWindowBackend::Frame empty = g.gui.backend->GetFrame(native);

        const YString text("pgyQ");
        edit->SetText(text);
        window->UpdateWindow();
        g.Pump();
        const YHeadlessWindowBackend::Frame shown = g.gui.backend->GetFrame(native);

        YFont* font = edit->GetDrawFont();
        ASSERT_NE(font, nullptr);
        const YPoint origin = edit->GetOrigin();
        const YRect area = edit->GetTextArea();
        const YRect columns{origin.x + area.left, origin.y, origin.x + area.right,
                            origin.y + edit->GetSize().height - 1};
        // Where the drawer puts the line: centred vertically in the text area.
        const int areaHeight = area.bottom - area.top + 1;
        const int lineTop =
            origin.y + area.top + std::max(0, (areaHeight - font->GetLineHeight()) / 2);
        EXPECT_EQ(YChangedBox(empty, shown, columns).bottom, lineTop + YInkAlone(font, text).bottom)
            << "edit height " << edit->GetSize().height << ", text area height " << areaHeight
            << ", line height " << font->GetLineHeight();
    }
}

// Glyphs that fill their whole advance show exactly which columns the text may use.
TEST(YEditInk, ATextLongerThanTheEditFillsTheInsideOfItsFrame)
{
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        YEditGui g;
        g.style->font.left = 0;
        g.style->font.maskWidth = YEditGui::kCharWidth;
        YScaleStyle(*g.style, g.gui.windows.get(), scale);
        YEdit* edit = g.Add("", 200, 40);
        g.window->Show();
        g.Pump();
        const YBackendWindow native = g.gui.Native(g.window.get());
        const YHeadlessWindowBackend::Frame empty = g.gui.backend->GetFrame(native);

        edit->SetText(YString("a text a good deal wider than the edit that shows it"));
        g.window->UpdateWindow();
        g.Pump();
        const YHeadlessWindowBackend::Frame shown = g.gui.backend->GetFrame(native);

        const YPoint origin = edit->GetOrigin();
        const YRect inside = edit->GetContentRectField();
        const YInkBox ink = YChangedBox(
            empty, shown,
            {origin.x, origin.y, origin.x + edit->GetSize().width - 1,
             origin.y + edit->GetSize().height - 1});
        EXPECT_EQ(ink.left, origin.x + inside.left);
        EXPECT_EQ(ink.right, origin.x + inside.right);
    }
}
