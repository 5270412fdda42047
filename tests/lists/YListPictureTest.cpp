// The pictures of lists, a directory tree and their neighbours with the built-in style: painting
// without the backgrounds their frames hide must give the very pixels of painting over them,
// through selections, focus, page steps and a disabled list.
#include "core/YSystemText.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YListBox.h"
#include "lists/YListBoxItem.h"
#include "lists/YLists.h"
#include "tests/controls/YControlsFixture.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YControlContent.h"
#include "ui/YKeyCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Frame = std::vector<uint32_t>;

// One scene, painted with or without the hidden backgrounds; the frame after each step.
std::vector<Frame> Frames(YTestSandbox& box, bool hide)
{
    // Each call builds its own GUI, style and window, so two calls differ only in the hide flag
    // and their frames can be compared pixel by pixel.
    YControlsGui g;
    g.style->hideBackgrounds = hide;
    YRegisterListBox();
    std::unique_ptr<YWindow> window = g.MakeWindow(420, 320);
    g.Show(window.get());
    auto* panel = new YPanel(window.get(), "panel", true);
    panel->SetPosition(YPoint{4, 4});
    panel->SetSize(412, 312);
    auto* list = new YListBox(panel, "list");
    list->SetPosition(YPoint{8, 8});
    list->SetSize(150, 140);
    for (int i = 0; i < 60; ++i)
        list->AddItem(new YListBoxItem(
            YContentDataRef(YFromSystemText("row " + std::to_string(i)), uint8_t(0x18))));
    auto* disabled = new YListBox(panel, "disabled");
    disabled->SetPosition(YPoint{8, 160});
    disabled->SetSize(150, 60);
    disabled->AddItem(new YListBoxItem(YContentDataRef("grey", uint8_t(0x18))));
    // The row is selected before the list is disabled, so every frame holds a row that is both
    // selected and greyed.
    disabled->SetSelected(0, false);
    disabled->SetEnabled(false);
    auto* tree = new YDirectoryTreeControl(panel, "tree", YFromSystemText(box.Path("t")), true);
    tree->SetPosition(YPoint{170, 8});
    tree->SetSize(230, 280);
    g.Pump();

    std::vector<Frame> frames;
    // Pumping first lets pending layout and painting finish; without it the pixels copied here
    // could still be those of the step before.
    auto shot = [&] {
        g.Pump();
        frames.push_back(g.gui.backend->GetFrame(g.gui.Native(window.get())).pixels);
    };
    shot();
    list->SetSelected(3, false);
    list->SetFocus();
    shot();
    g.Key(window.get(), kKeyPageDown, true);
    g.Key(window.get(), kKeyPageDown, false);
    shot();
    // The test creates a single folder, big, under t, so child 0 is the one with forty subfolders.
    // Opening it gives the later page step something to move through.
    YDirectoryTreeDynamic* folder = tree->GetRoot()->GetChild(0);
    tree->ToggleOpen(folder);
    tree->SetSelected(folder, false);
    tree->SetFocus();
    shot();
    tree->PageDown();
    shot();
    // Nothing changes in the scene before this last frame: it covers a repaint of the whole
    // window, where the earlier steps may repaint only parts.
    window->Invalidate();
    shot();
    return frames;
}

} // namespace

TEST(YListPicture, HiddenBackgroundsAreNotMissed)
{
    YTestSandbox box;
    // The folders whose number divides by 7 (0, 7, 14, 21, 28 and 35) get an inner folder, so the
    // tree mixes six entries that have children with 34 that have none.
    for (int i = 0; i < 40; ++i)
        box.MakeDirectory("t/big/folder " + std::to_string(i) + (i % 7 ? "" : "/inner"));
    const std::vector<Frame> hidden = Frames(box, true);
    const std::vector<Frame> painted = Frames(box, false);
    // This has to stop the test on a mismatch, because the loop indexes painted by the positions
    // of hidden.
    ASSERT_EQ(hidden.size(), painted.size());
    for (size_t i = 0; i < hidden.size(); ++i) {
        // Two empty frames would compare as equal and prove nothing.
        ASSERT_FALSE(hidden[i].empty());
        size_t differing = 0;
        // The loop ends at the shorter frame, so a difference in size is reported by the check
        // below and does not read past the end.
        for (size_t p = 0; p < hidden[i].size() && p < painted[i].size(); ++p)
            differing += hidden[i][p] != painted[i][p];
        EXPECT_EQ(hidden[i].size(), painted[i].size()) << "step " << i;
        EXPECT_EQ(differing, 0u) << "step " << i;
    }
    // The pictures changed from step to step: the steps did draw something.
    EXPECT_NE(hidden[0], hidden[1]);
    // Frames 3 and 4 lie on either side of the tree's page step, as 0 and 1 do for the selection
    // and focus of the list.
    EXPECT_NE(hidden[3], hidden[4]);
}

TEST(YListPicture, TheStyleAnswersForTheOpaqueBodiesOfItsFrames)
{
    YControlsGui g;
    YRegisterListBox();
    std::unique_ptr<YWindow> window = g.MakeWindow(300, 200);
    g.Show(window.get());
    auto* list = new YListBox(window.get(), "list");
    list->SetPosition(YPoint{8, 8});
    list->SetSize(150, 140);
    g.Pump();
    // Edges are inclusive: a control of 150 by 140 spans 0 to 149 and 0 to 139.
    const YRect whole{0, 0, 149, 139};
    EXPECT_TRUE(list->FrameHidesBackground(whole));
    EXPECT_FALSE(list->FrameHidesBackground({-1, 0, 149, 139})) << "beyond the control";
    auto* bare = new YPanel(window.get(), "bare", false);
    EXPECT_FALSE(bare->FrameHidesBackground({0, 0, 0, 0})) << "a panel without background";
    // The same list and rectangle now give the opposite answer, so the style's switch overrules
    // the opaque frame.
    g.style->hideBackgrounds = false;
    EXPECT_FALSE(list->FrameHidesBackground(whole));
}
