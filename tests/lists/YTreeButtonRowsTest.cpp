// The directory tree with its button rows, in "Select directory" and in the file selector, read
// from the presented frame: the rows and the scroll bar stay above the buttons, the bar shows
// both of its ends, and scrolling to the end shows the last row whole. The pictures go to
// test-output/.
#include "controls/YScrollBar.h"
#include "lists/YDirectoryTreeControl.h"
#include "lists/YFileSelector.h"
#include "lists/dialogs/YDirectoryDialog.h"
#include "lists/dialogs/YFileDialog.h"
#include "tests/lists/YDialogsTestSupport.h"
#include "tests/support/YTestSandbox.h"
#include "ui/YWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWheelDown = -120, kWheelUp = 120;

YRect InWindow(YControl* control, YRect rect)
{
    const YPoint origin = control->GetOrigin();
    return {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
            rect.bottom + origin.y};
}

YRect WholeInWindow(YControl* control)
{
    const YSize size = control->GetSize();
    return InWindow(control, {0, 0, size.width - 1, size.height - 1});
}

bool Meet(const YRect& a, const YRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The pixels that differ between two frames of one window, as points.
std::vector<YPoint> Changed(const YHeadlessWindowBackend::Frame& a,
                            const YHeadlessWindowBackend::Frame& b)
{
    std::vector<YPoint> points;
    if (a.width != b.width || a.height != b.height)
        return points;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixels[size_t(y) * a.width + x] != b.pixels[size_t(y) * a.width + x])
                points.push_back({x, y});
    return points;
}

class YTreeButtonRowsTest : public testing::Test {
protected:
    YTreeButtonRowsTest()
    {
        // More folders than the tree has rows for.
        for (int i = 0; i < 40; ++i)
            box.MakeDirectory("r/folder" + std::to_string(100 + i));
        // Closing the last visible window would end the program's loop: this one stays.
        host = std::make_unique<YWindow>(nullptr, "Host", "Host", true);
        host->SetFlag(YControlFlag::AutoSaveState, false);
        host->Show();
        g.Pump();
    }
    ~YTreeButtonRowsTest() override { host.reset(); }

    YString P(const std::string& relative) const { return YFromSystemText(box.Path(relative)); }
    YHeadlessWindowBackend::Frame Frame() { return g.gui.backend->GetFrame(g.gui.Native(window)); }
    void Wheel(YControl* over, int delta)
    {
        const YRect whole = WholeInWindow(over);
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        g.gui.backend->InjectWheel(g.gui.Native(window), (whole.left + whole.right) / 2,
                                   (whole.top + whole.bottom) / 2, delta);
        g.Pump();
    }
    // Wheel steps until the bar stops moving (a bounded number).
    void ScrollAll(int delta)
    {
        YScrollBar* bar = tree->GetScrollBar();
        for (int i = 0; i < 200; ++i) {
            const int before = bar->GetScrollPosition();
            Wheel(tree, delta);
            if (bar->GetScrollPosition() == before)
                return;
        }
    }
    void Click(int x, int y)
    {
        YFakeClock::Advance(YWindows::kInputBlockMilliseconds + 1);
        const YBackendWindow native = g.gui.Native(window);
        g.gui.backend->InjectMouseMove(native, x, y);
        g.gui.backend->InjectButton(native, YRawInput::Left, true, x, y);
        g.gui.backend->InjectButton(native, YRawInput::Left, false, x, y);
        g.Pump();
    }

    // Everything the picture must show, for the tree of window with its buttons rows of
    // panel buttons; the frames saved as name-top and name-end.
    void CheckRowsStayAboveTheButtons(size_t buttonCount, const std::string& name)
    {
        ASSERT_TRUE(tree->IsDisplayed());
        YScrollBar* bar = tree->GetScrollBar();
        ASSERT_TRUE(bar->IsDisplayed()) << "the folders need scrolling";

        // The button rows: the tree's children other than its bar.
        std::vector<YRect> buttons;
        int buttonsTop = INT_MAX;
        for (YControl* child : tree->GetChildren()) {
            if (child == bar || !child->IsDisplayed())
                continue;
            buttons.push_back(WholeInWindow(child));
            buttonsTop = std::min(buttonsTop, buttons.back().top);
        }
        ASSERT_EQ(buttons.size(), buttonCount);
        const YRect treeRect = WholeInWindow(tree);
        const YRect rows = InWindow(tree, tree->GetContentRect());
        const YRect barRect = WholeInWindow(bar);
        EXPECT_LT(rows.bottom, buttonsTop) << "the rows' area ends above the buttons";
        EXPECT_LT(barRect.bottom, buttonsTop) << "the bar ends above the buttons";
        EXPECT_GE(barRect.top, treeRect.top);
        EXPECT_LE(barRect.right, treeRect.right);
        for (const YRect& button : buttons) {
            EXPECT_FALSE(Meet(button, barRect)) << "a button covers the bar";
            EXPECT_FALSE(Meet(button, rows)) << "a button covers the rows";
        }
        // The page is what fits into the rows' area.
        EXPECT_EQ(bar->GetPageSize(), (rows.bottom - rows.top + 1) / tree->GetRowHeight());

        // Scrolled from the top to the end: only the rows and the bar change, all above the
        // buttons, and the thumb goes from one end of the bar to the other.
        ScrollAll(kWheelUp);
        ASSERT_EQ(bar->GetScrollPosition(), 0);
        const auto top = Frame();
        EXPECT_GT(g.SaveFrame(window, name + "-top"), 8u);
        ScrollAll(kWheelDown);
        ASSERT_GT(bar->GetScrollPosition(), 0);
        EXPECT_EQ(bar->GetScrollPosition(), bar->GetMaximum() - bar->GetPageSize() + 1)
            << "scrolled to the end";
        const auto end = Frame();
        const std::vector<YPoint> scrolled = Changed(top, end);
        ASSERT_FALSE(scrolled.empty());
        int barTopmost = INT_MAX, barLowest = INT_MIN, rowsLowest = INT_MIN;
        for (const YPoint& p : scrolled) {
            ASSERT_LT(p.y, buttonsTop) << "drawn at " << p.x << "," << p.y;
            const bool inRows = rows.Contains(p.x, p.y);
            const bool inBar = barRect.Contains(p.x, p.y);
            ASSERT_TRUE(inRows || inBar) << "drawn at " << p.x << "," << p.y;
            if (inBar) {
                barTopmost = std::min(barTopmost, p.y);
                barLowest = std::max(barLowest, p.y);
            } else {
                rowsLowest = std::max(rowsLowest, p.y);
            }
        }
        // The thumb leaves the bar's top end and reaches its lower one: both ends are drawn.
        EXPECT_LE(barTopmost, barRect.top + 2);
        EXPECT_GE(barLowest, barRect.bottom - 2);
        EXPECT_GT(rowsLowest, rows.bottom - tree->GetRowHeight()) << "the last row changed too";

        // The last item sits in the last whole row, and a click there selects it: its
        // highlight is drawn over the row's whole height.
        YDirectoryTreeDynamic* last = tree->GetLastItem();
        ASSERT_NE(last, nullptr);
        YRect lastRow;
        ASSERT_GE(tree->GetItemRect(last, lastRow), 0) << "the last item is in view";
        lastRow = InWindow(tree, lastRow);
        EXPECT_LE(lastRow.bottom, rows.bottom);
        EXPECT_LT(lastRow.bottom, buttonsTop);
        EXPECT_GT(lastRow.bottom + tree->GetRowHeight(), rows.bottom) << "in the last whole row";
        ASSERT_NE(tree->GetSelected(), last);
        Click((lastRow.left + lastRow.right) / 2, (lastRow.top + lastRow.bottom) / 2);
        EXPECT_EQ(tree->GetSelected(), last);
        EXPECT_EQ(bar->GetScrollPosition(), bar->GetMaximum() - bar->GetPageSize() + 1)
            << "nothing scrolled";
        int highlightTop = INT_MAX, highlightBottom = INT_MIN;
        for (const YPoint& p : Changed(end, Frame())) {
            if (!lastRow.Contains(p.x, p.y))
                continue;
            highlightTop = std::min(highlightTop, p.y);
            highlightBottom = std::max(highlightBottom, p.y);
        }
        EXPECT_EQ(highlightTop, lastRow.top);
        EXPECT_EQ(highlightBottom, lastRow.bottom);
        EXPECT_GT(g.SaveFrame(window, name + "-end"), 8u);
    }

    YTestSandbox box;
    YDialogsGui g;
    std::unique_ptr<YWindow> host;
    YControl* window = nullptr;
    YDirectoryTreeControl* tree = nullptr;
};

TEST_F(YTreeButtonRowsTest, SelectDirectoryKeepsRowsAndBarAboveItsButtonRows)
{
    // As the wizard opens it: all drives, the current folder selected.
    YDirectoryDialog dialog(YString(), "Select directory", YString(), true);
    dialog.GetTree()->SelectSubdirectory(P("r/folder120"), false);
    dialog.ShowModeless(nullptr);
    g.Pump();
    window = &dialog;
    tree = dialog.GetTree();
    // Root, Documents, Home, Desktop and Drives over Create, Rename and Delete.
    CheckRowsStayAboveTheButtons(8, "select-directory-scrolled");
}

TEST_F(YTreeButtonRowsTest, FileSelectorKeepsRowsAndBarAboveTheTreesButtons)
{
    YFileDialog dialog("TreeRows", YFileDialog::Load, "Choose", nullptr, P("r"), 0x76);
    dialog.ShowModeless(nullptr);
    g.Pump();
    window = &dialog;
    tree = dialog.GetSelector()->GetDirectoryTree();
    tree->SelectSubdirectory(P("r/folder120"), false);
    g.Pump();
    // Create, Rename and Delete.
    CheckRowsStayAboveTheButtons(3, "file-selector-tree-scrolled");
}

} // namespace
