#pragma once
// Test helpers for where text lands in a window: the rows and columns that change between two
// presented frames, the ink of a text drawn by the drawer alone, and the built-in style at a
// scale.
#include "drawer/YDrawerToYBitmap.h"
#include "drawer/YTextLayout.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "io/xml/YXMLItem.h"
#include "platform/YHeadlessWindowBackend.h"
#include "styles/YBaseStyle.h"
#include "tests/controls/YControlsFixture.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <functional>
#include <memory>

// The extent of what differs: rows and columns, inclusive; left > right when nothing does.
struct YInkBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

// Where the two frames differ within rect (window coordinates).
inline YInkBox YChangedBox(const YHeadlessWindowBackend::Frame& a,
                           const YHeadlessWindowBackend::Frame& b, const YRect& rect)
{
    YInkBox box{1 << 30, 1 << 30, -1, -1};
    for (int y = std::max(rect.top, 0); y <= std::min(rect.bottom, a.height - 1); ++y)
        for (int x = std::max(rect.left, 0); x <= std::min(rect.right, a.width - 1); ++x)
            if (a.pixels[size_t(y) * size_t(a.width) + size_t(x)] !=
                b.pixels[size_t(y) * size_t(b.width) + size_t(x)]) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The ink of one line of text drawn by the drawer alone with its pen at (0, 0) of a white
// bitmap.
inline YInkBox YInkAlone(YFont* font, const YString& text)
{
    const int height = font->GetLineHeight() * 3;
    const int width = std::max(64, font->GetTextSize(text).width * 2);
    YBitmap bitmap;
    bitmap.Create(YSize{width, height}, true);
    bitmap.Fill(YColor{255, 255, 255, 255});
    YDrawerToYBitmap drawer(&bitmap);
    drawer.AlignedTextOut(font, 0, 0, width - 1, height - 1, text, YTextLayout::kSingleLine,
                          YColor{0, 0, 0, 255}, YColorOp::Alphablend);
    YInkBox box{1 << 30, 1 << 30, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bitmap.GetColor(x, y).B != 255) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The style scaled by scale both ways, initialised again as a changed setting would.
inline void YScaleStyle(YBaseStyle& style, YWindows* windows, double scale)
{
    YXMLItem settings;
    settings.SetAttributeDouble("ResizeX", scale);
    settings.SetAttributeDouble("ResizeY", scale);
    style.YBaseStyle::LoadSettings(settings);
    style.Initialize(windows);
}

// A shown window with the control that make puts into it at its top, laid out at the control's
// own height as pages and dialogs lay out edits and buttons.
inline std::unique_ptr<YWindow> YShowAtTheTop(YControlsGui& g,
                                              const std::function<YControl*(YWindow*)>& make)
{
    auto window = g.MakeWindow(400, 120);
    (new YLayoutTop(window.get()))->AddControl(make(window.get()));
    window->ComputeMinimalSize();
    g.Show(window.get());
    return window;
}
