// Dialogs at style scales other than 1: a share of the work area is a size in pixels, which the
// style must not scale again, and the lists inside them keep the style's row height, which the
// style has scaled already.
#include "core/YCharFilter.h"
#include "lists/YFileSelector.h"
#include "lists/YListBox.h"
#include "lists/YTreeControl.h"
#include "lists/dialogs/YFileDialog.h"
#include "tests/controls/YInkTestSupport.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YHelpDialogs.h"
#include "ui/YStyle.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kScales[] = {1.0, 1.5, 2.0};

// A dialog as it came up: its place on the screen and its width inside the frame.
struct ShownDialog {
    YRect rect{};
    int inside = 0;
};

// The dialogs' GUI with its style at a scale, and a shown window that stays: closing the last
// visible window would end the program's loop.
struct ScaledGui {
    explicit ScaledGui(double scale)
    {
        YScaleStyle(*g.style, g.gui.windows.get(), scale);
        host.SetFlag(YControlFlag::AutoSaveState, false);
        host.Show();
    }

    YDialogsGui g;
    YWindow host{nullptr, "Host", "Host", true};
};

// Runs open, which shows a dialog modally, reads the dialog when it comes up and closes it with
// the first of its buttons that it has.
ShownDialog ShowAndRead(YDialogsGui& g, const std::function<void()>& open)
{
    ShownDialog seen;
    bool read = false;
    g.gui.backend->SetOnWindowShown([&](YControl* window) {
        if (read)
            return;
        read = true;
        g.Pump();
        g.gui.system->GetNativeRect(seen.rect, window);
        const int width = seen.rect.right - seen.rect.left + 1;
        YStyle* style = window->GetStyle();
        seen.inside = style ? style->RemoveBorder(window, false, width) : width;
        for (const char* name : {"Button0", "Ok", "okbutton", "cancel"})
            if (YHeadlessFixture::Find(window, name)) {
                g.Press(window, name);
                return;
            }
        ADD_FAILURE() << "no button closes " << YToSystemText(window->GetName());
    });
    open();
    g.gui.backend->SetOnWindowShown(nullptr);
    EXPECT_TRUE(read);
    return seen;
}

// The message box and the text prompt start a quarter of the work area wide, the file dialog a
// third of it each way, whatever the scale. The screen is large enough for a third to hold the
// file dialog's content at every scale.
TEST(YDialogScale, DialogsTakeTheirShareOfTheWorkAreaInPixelsAtEveryScale)
{
    constexpr int kAreaWidth = 3200, kAreaHeight = 3000;
    struct Case {
        const char* what;
        std::function<void()> open;
        int widthShare, heightShare;  // of the work area; 0: not a share
    };
    YString folder;
    const Case cases[] = {
        {"a message box",
         [] { YShowInformation(YContentDataRef("Done.", 24), nullptr, YString()); }, 4, 0},
        {"a text prompt",
         [] {
             YString text("name");
             YAskForText(YContentDataRef("Name of the new folder", 24), text, true, nullptr,
                         YString(), YCharFilter::theAllFilter, false);
         },
         4, 0},
        {"the file dialog",
         [&folder] {
             YFileDialog dialog("Files", YFileDialog::Load, "Choose", nullptr, folder,
                                YFileSelector::kDefaultFlags);
             dialog.ShowModal(nullptr);
         },
         3, 3},
    };
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        YTestSandbox sandbox;
        sandbox.MakeDirectory("files");
        folder = YFromSystemText(sandbox.Path("files"));
        // Fresh state files at each scale: the prompt and the file dialog remember their sizes.
        ScaledGui gui(scale);
        gui.g.gui.backend->SetMonitors(
            {{{0, 0, kAreaWidth, kAreaHeight}, {0, 0, kAreaWidth, kAreaHeight}}});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const ShownDialog seen = ShowAndRead(gui.g, c.open);
            const YRect& r = seen.rect;
            if (c.widthShare) {
                EXPECT_EQ(r.right - r.left + 1, kAreaWidth / c.widthShare);
            }
            if (c.heightShare) {
                EXPECT_EQ(r.bottom - r.top + 1, kAreaHeight / c.heightShare);
            }
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LT(r.right, kAreaWidth);
            EXPECT_LT(r.bottom, kAreaHeight);
        }
    }
}

// The help viewer's least width is a size in style units, as every control's least size is: a
// short help text is shown 400 units wide inside the frame, scaled once.
TEST(YDialogScale, TheHelpViewersLeastWidthIsScaledOnce)
{
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        ScaledGui gui(scale);
        const ShownDialog seen = ShowAndRead(gui.g, [] {
            YGetHelpDialogs()->ShowHelpViewer(YContentDataRef("No help here.", 24), nullptr,
                                              YString());
        });
        EXPECT_EQ(seen.inside, int(400 * scale));
    }
}

// The style scales its row heights when it reads them; a list or a tree that scales them again
// shows rows of the scale's square, and the file dialog's lists then ask for more than the
// screen.
TEST(YDialogScale, ListsAndTreesKeepTheStylesRowHeightAtEveryScale)
{
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        ScaledGui gui(scale);
        YStyle& style = *gui.g.style;
        auto* list = new YListBox(&gui.host, "list");
        auto* tree = new YTreeControl(&gui.host, "tree");
        EXPECT_EQ(list->GetItemHeight(), style.GetMetric(int(YStdMetric::DefaultListBoxItemHeight)));
        EXPECT_EQ(tree->GetRowHeight(), style.GetMetric(int(YStdMetric::DefaultTreeItemHeight)));
    }
}

} // namespace
