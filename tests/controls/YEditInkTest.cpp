// A single-line edit laid out at its own size shows the whole height of its text: the lowest
// ink of letters with descenders lies where the drawer alone puts it, at the style's scales.
#include "controls/YEdit.h"
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "io/xml/YXMLItem.h"
#include "tests/controls/YControlsFixture.h"
#include "ui/YLayoutSide.h"

#include <gtest/gtest.h>

namespace {

// The lowest row (window coordinates) whose pixels differ between the two frames within the
// columns of rect; -1 when none does.
int YLowestChangedRow(const YHeadlessWindowBackend::Frame& a,
                      const YHeadlessWindowBackend::Frame& b, const YRect& rect)
{
    for (int y = std::min(rect.bottom, a.height - 1); y >= std::max(rect.top, 0); --y)
        for (int x = std::max(rect.left, 0); x <= std::min(rect.right, a.width - 1); ++x)
            if (a.pixels[size_t(y) * size_t(a.width) + size_t(x)] !=
                b.pixels[size_t(y) * size_t(b.width) + size_t(x)])
                return y;
    return -1;
}

// The lowest row of ink of text drawn by the drawer alone, one line at the top of a bitmap.
int YLowestInkRowAlone(YFont* font, const YString& text)
{
    const int height = font->GetLineHeight() * 3;
    YBitmap bitmap;
    bitmap.Create(YSize{400, height}, true);
    bitmap.Fill(YColor{255, 255, 255, 255});
    YDrawerToYBitmap drawer(&bitmap);
    drawer.AlignedTextOut(font, 0, 0, 399, height - 1, text, YTextLayout::kSingleLine,
                          YColor{0, 0, 0, 255}, YColorOp::Alphablend);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < 400; ++x)
            if (bitmap.GetColor(x, y).B != 255)
                return y;
    return -1;
}

} // namespace

TEST(YEditInk, ASingleLineEditShowsTheDescendersOfItsText)
{
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        YControlsGui g;
        YXMLItem settings;
        settings.SetAttributeDouble("ResizeX", scale);
        settings.SetAttributeDouble("ResizeY", scale);
        g.style->YBaseStyle::LoadSettings(settings);
        g.style->Initialize(g.gui.windows.get());

        // A window of one edit at the top, laid out at the edit's own height as pages do.
        auto window = g.MakeWindow(400, 120);
        auto* edit = new YEdit(window.get(), "edit", YString());
        (new YLayoutTop(window.get()))->AddControl(edit);
        window->ComputeMinimalSize();
        g.Show(window.get());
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
        EXPECT_EQ(YLowestChangedRow(empty, shown, columns),
                  lineTop + YLowestInkRowAlone(font, text))
            << "edit height " << edit->GetSize().height << ", text area height " << areaHeight
            << ", line height " << font->GetLineHeight();
    }
}
