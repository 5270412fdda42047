// A button laid out at its own minimal height shows the whole height of its label: from the top
// of "Q" to the bottom of "p", "g" and "y", as many rows as the drawer alone inks, at the
// style's scales.
#include "controls/YButton.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/controls/YInkTestSupport.h"

#include <gtest/gtest.h>

TEST(YButtonInk, AButtonAtItsMinimalHeightShowsItsWholeLabel)
{
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        YControlsGui g;
        YScaleStyle(*g.style, g.gui.windows.get(), scale);

        const YString label("pgyQ");
        YButton* button = nullptr;
        auto window = YShowAtTheTop(g, [&](YWindow* parent) {
            return button = new YButton(parent, "button", YContentDataRef(label, uint8_t(24)));
        });
        ASSERT_EQ(button->GetSize().height, button->GetMinimalSizeField().height);
        const YBackendWindow native = g.gui.Native(window.get());
        const YHeadlessWindowBackend::Frame shown = g.gui.backend->GetFrame(native);

        // The same button without its label; the size stays.
        button->SetContent(YContentDataRef(YString(), uint8_t(24)));
        window->UpdateWindow();
        g.Pump();
        const YHeadlessWindowBackend::Frame bare = g.gui.backend->GetFrame(native);

        const YPoint origin = button->GetOrigin();
        const YInkBox ink = YChangedBox(bare, shown,
                                        {origin.x, origin.y, origin.x + button->GetSize().width - 1,
                                         origin.y + button->GetSize().height - 1});
        YFont* font = button->GetDrawFont();
        ASSERT_NE(font, nullptr);
        const YInkBox alone = YInkAlone(font, label);
        ASSERT_FALSE(ink.Empty());
        EXPECT_EQ(ink.bottom - ink.top, alone.bottom - alone.top)
            << "button " << button->GetSize().height << " high at " << origin.y
            << ", label ink rows " << ink.top << " to " << ink.bottom;
        EXPECT_EQ(ink.right - ink.left, alone.right - alone.left);
    }
}
