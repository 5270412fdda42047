// The viewer window: its title, the viewer sized against the monitor's work area, OK closing it.
#include "controls/YButton.h"
#include "controls/YScroller.h"
#include "controls/YStatic.h"
#include "lists/dialogs/YViewerWindow.h"
#include "tests/controls/YInkTestSupport.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/lists/YMenuTestSupport.h"
#include "ui/YHelpDialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

YContentDataRef LongText()
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "Help text that goes on. ";
    return YContentDataRef(YString::FromBytes(text.c_str()), uint8_t(8));
}

TEST(YViewerWindowTest, ShowsInformationInAViewerSizedToTheWorkAreaAndOkClosesIt)
{
    YMenuGui g;
    YViewerWindow viewer(g.window.get(), "help", LongText(), YString(), YCaptionType::Small);
    EXPECT_EQ(viewer.GetName(), YString("help"));
    EXPECT_EQ(viewer.GetCaptionType(), YCaptionType::Small);
    ASSERT_NE(viewer.GetViewer(), nullptr);
    EXPECT_EQ(viewer.GetViewer()->GetName(), YString("viewer"));
    EXPECT_EQ(viewer.GetOverlayControl(), viewer.GetViewer());
    EXPECT_EQ(viewer.GetViewer()->GetControlType(), YControlType::NoBackground);
    ASSERT_NE(viewer.GetButtonBar().first, nullptr);
    EXPECT_EQ(viewer.GetButtonBar().first->GetName(), YString("okbutton"));
    EXPECT_EQ(viewer.GetButtonBar().second, nullptr);

    // A text far larger than the screen takes half the work area in each direction at most.
    const YSize wanted = viewer.GetViewer()->GetMinimalClientSizeField();
    EXPECT_GT(wanted.width, 0);
    EXPECT_LE(wanted.width, YMenuGui::kWorkWidth / 2);
    EXPECT_LE(wanted.height, YMenuGui::kWorkHeight / 2);

    std::u16string title;
    g.gui.backend->SetOnWindowShown([&](YControl* window) {
        if (window != &viewer)
            return;
        title = g.gui.backend->GetTitle(g.gui.Native(window));
        g.gui.PressAfterInputBlock(window, "okbutton");
    });
    EXPECT_EQ(viewer.ShowModal(g.window.get()), int(YModalValue::Ok));
    g.gui.backend->SetOnWindowShown(nullptr);
    EXPECT_EQ(title, u"Information");
    EXPECT_FALSE(viewer.IsWindowVisible());

    YViewerWindow titled(nullptr, "help", YContentDataRef("Short.", uint8_t(8)), "About",
                         YCaptionType::Small);
    EXPECT_EQ(g.gui.backend->GetTitle(g.gui.Native(&titled)), u"About");
}

// The viewer measures in pixels; a scaled style must not scale that measure once more. A text
// far larger than the screen gets half the work area's width at every scale, and the window
// stays on the work area.
TEST(YViewerWindowTest, TheHelpViewerIsSizedInPixelsAtEveryScale)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "A long help text goes on and on. ";
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        YDialogsGui g;
        YScaleStyle(*g.style, g.gui.windows.get(), scale);
        const YRect area = YGetWorkArea(nullptr);
        YRect rect{};
        int textWidth = 0;
        g.gui.backend->SetOnWindowShown([&](YControl* window) {
            auto* viewer = dynamic_cast<YViewerWindow*>(window);
            if (!viewer)
                return;
            g.gui.system->GetNativeRect(rect, window);
            textWidth = viewer->GetViewer()->GetStatic()->GetSize().width;
            g.gui.PressAfterInputBlock(window, "okbutton");
        });
        YGetHelpDialogs()->ShowHelpViewer(YContentDataRef(YString(text.c_str()), 24), nullptr,
                                          YString());
        g.gui.backend->SetOnWindowShown(nullptr);
        EXPECT_EQ(textWidth, (area.right - area.left + 1) / 2);
        EXPECT_GE(rect.left, area.left);
        EXPECT_GE(rect.top, area.top);
        EXPECT_LE(rect.right, area.right);
        EXPECT_LE(rect.bottom, area.bottom);
    }
}

} // namespace
