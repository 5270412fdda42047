// A window whose tree uses every layout kind, shown on the headless backend: its minimal size and
// every control's rect against numbers worked out by hand.
#include "core/YSystemText.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YFakeGeometryStyle.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/ui/YTestLayoutTree.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutGrid.h"
#include "ui/YLayoutSide.h"
#include "ui/YWindow.h"

#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace {

// A control of fixed minimal size (its client size; the fake style gives it no frame) that can
// use more room on the axes where it has a ratio, as an edit field or a list can.
class Box : public YControl {
public:
    Box(YControl* parent, const char* name, int width, int height, int ratioX, int ratioY)
        : YControl(parent, name)
    {
        SetControlType(YControlType::Empty);
        SetMinimalClientSizeField({width, height});
        SetLayoutRatio(ratioX, ratioY);
    }
    void GetLayoutFlags(int& bits) override
    {
        const YPoint ratio = GetLayoutRatio();
        bits = (ratio.x > 0 ? kStretchH : 0) | (ratio.y > 0 ? kStretchV : 0);
    }
};

// The window, built as the interface loader would build it: every child goes through
// AddControlNoSpace and then LoadChildFromXml with its element's attributes.
//
//   window (frame 2, 3)
//     occupyborder 3, 1, 5, 2
//     top:     title 60 x 10, ratios 100, 0
//     bottom:  bar (panel without frame), ratios 100, 0
//                horizontal: gap 0 x 0 (100, 0), ok 30 x 12 with "space"="3", cancel 34 x 12
//     left:    side (panel, frame 2, 3), ratios 0, 100
//                vertical: item1 24 x 10, item2 20 x 16 (100, 0), item3 18 x 6 (0, 100)
//     right:   scroll 8 x 30, ratios 0, 100
//     switch:  page1 (panel without frame, ratios 100, 100), shown
//                corner: badge 12 x 8 in "corner0", crumb 20 x 6 in the "top" row
//                grid of 2 columns: name 16 x 8 | nameEdit 30 x 12 (100, 0)
//                                   note 50 x 6 with "hspan"="2"
//              page2 50 x 70, hidden
// Controls without ratios given have ratios 0, 0. The fake style: layout spacing 5, default
// size 0 x 0.
struct LayoutWindow {
    explicit LayoutWindow(YHeadlessFixture& gui) : window(nullptr, "Main", "Main", true)
    {
        window.SetFlag(YControlFlag::AutoSaveState, false);
        window.SetFlag(YControlFlag::MoveToScreenCenter, false);
        // 200 x 50: wide enough, too low; the window takes its minimal height.
        gui.system->SetNativeRect(&window, {100, 100, 299, 149});

        new YLayoutOccupyBorder(&window, 3, 1, 5, 2);
        auto* top = new YLayoutTop(&window);
        auto* bottom = new YLayoutBottom(&window);
        auto* left = new YLayoutLeft(&window);
        auto* right = new YLayoutRight(&window);
        pages = new YLayoutSwitch(&window);

        Add(*top, new Box(&window, "title", 60, 10, 100, 0));

        auto* bar = new YPanel(&window, "bar", false);
        bar->SetLayoutRatio(100, 0);
        Add(*bottom, bar);
        auto* buttons = new YLayoutHorizontal(bar);
        Add(*buttons, new Box(bar, "gap", 0, 0, 100, 0));
        Add(*buttons, new Box(bar, "ok", 30, 12, 0, 0), {{"space", "3"}});
        Add(*buttons, new Box(bar, "cancel", 34, 12, 0, 0));

        auto* side = new YPanel(&window, "side", true);
        side->SetLayoutRatio(0, 100);
        Add(*left, side);
        auto* items = new YLayoutVertical(side);
        Add(*items, new Box(side, "item1", 24, 10, 0, 0));
        Add(*items, new Box(side, "item2", 20, 16, 100, 0));
        Add(*items, new Box(side, "item3", 18, 6, 0, 100));

        Add(*right, new Box(&window, "scroll", 8, 30, 0, 100));

        page1 = new YPanel(&window, "page1", false);
        Add(*pages, page1);
        page2 = new Box(&window, "page2", 50, 70, 0, 0);
        Add(*pages, page2);
        pages->ShowOnly(page1, false);

        auto* corner = new YLayoutCorner(page1);
        Add(*corner, new Box(page1, "badge", 12, 8, 0, 0), {{"target", "corner0"}});
        Add(*corner, new Box(page1, "crumb", 20, 6, 0, 0), {{"target", "top"}});
        auto* grid = new YLayoutGrid(page1, 2, 0);
        Add(*grid, new Box(page1, "name", 16, 8, 0, 0));
        Add(*grid, new Box(page1, "nameEdit", 30, 12, 100, 0));
        Add(*grid, new Box(page1, "note", 50, 6, 0, 0), {{"hspan", "2"}});
    }

    static void Add(YLayout& layout, YControl* control,
                    std::initializer_list<std::pair<const char*, const char*>> attributes = {})
    {
        layout.AddControlNoSpace(control);
        YXMLItem element;
        YTestSetAttributes(element, attributes);
        layout.LoadChildFromXml(control, element);
    }

    YWindow window;
    YLayoutSwitch* pages = nullptr;
    YControl* page1 = nullptr;
    YControl* page2 = nullptr;
};

// Rects in the parent's coordinates (the parent's frame included), as the layouts place them.
struct Placed {
    const char* name;
    YRect rect;
};

// Minimal sizes, children first (W, H: strips; CW, CH: needs of the free area; s = 5).
//   bar: row thickness 12; F = (5) + (30 + 5 + 3) + (34 + 5) = 82, R = 100 for gap;
//        least length 82 + 100 * 0 / 100 - 5 = 77; H = 5 + 12 → 77 x 17.
//   side: column thickness 24; F = (10 + 5) + (16 + 5) + (5) = 41, R = 100 for item3;
//        least length 41 + 100 * 6 / 100 - 5 = 42; W = 5 + 24; frame 2, 3 → 33 x 48.
//   page1: corner: top row H = 5 + 6 = 11, CW 20; corner0 raises L to 12, T stays 11;
//          X = 12 + 5, Y = 11 + 5 → W 17, H 16, CW 20.
//          grid: column 0 16 wide; column 1 30 (nameEdit's minimum), ratio 100; note spans
//          16 + 30 < 50 → column 1 = 50 - 16 = 34; f = 16 + 5 + 34 = 55;
//          rows 12 and 6: g = 17 + 11 - 5 = 23 → H += 28 (pT 5), CW 55.
//          Nothing in the free area: H gives back pT → 17 + 55 = 72 x 16 + 28 - 5 = 39.
//   window: border: H 3, W 8, CH 3.
//           top strip 10 with length 100 * 60 / 100 = 60: H 18, CH 0, CW 60.
//           bottom strip 17, length 77: H 40, CW 77.
//           left strip 33, length 48: W 46, CW 77 - 38 = 39, CH 48.
//           right strip 8, length 30: W 59, CW 39 - 13 = 26.
//           switch: the largest child, page2 hidden: CW 72, CH 70.
//           (59 + 72, 40 + 70) with frame 2, 3 → 135 x 116.
constexpr YSize kMinimal{135, 116};
// Every layout stretches on some axis: the window is resizable both ways and keeps its native
// width of 200; its height is raised from 50 to the minimal 116.
constexpr YSize kSize{200, 116};

// The window's client rect is (2, 3, 197, 112).
//   border → (5, 4, 192, 110); top strip of 10 → rest from 4 + 10 + 5 = 19;
//   bottom strip of 17 from 110 - 17 + 1 = 94 → rest to 94 - 5 - 1 = 88;
//   left strip of 33 → rest from 5 + 33 + 5 = 43; right strip of 8 from 192 - 8 + 1 = 185 →
//   rest to 185 - 5 - 1 = 179; page1 fills (43, 19, 179, 88), nothing is handed on.
// bar, 188 x 17: free = 188 - 82 + 5 = 111 for gap; ok at 111 + 5 = 116, centred at
//   (17 - 12) / 2 = 2; cancel at 116 + 30 + 3 + 5 = 154, ending at 187.
// side, 33 x 70, client (2, 3, 30, 66): item3 gets 64 - 41 + 5 = 28; item2 stretches across.
// page1, 137 x 70: corner cell of badge (0, 0, 11, 10), centred → y 1; the top row from
//   12 + 5 = 17; the grid gets (17, 16, 136, 69): column 1 = 120 - 5 - 16 = 99 wide from
//   17 + 16 + 5 = 38; name centred in row 0 (height 12) at 16 + 2; note in row 1 from
//   16 + 12 + 5 = 33, its cell two columns wide.
const Placed kPlaced[] = {
    {"title", {5, 4, 192, 13}},
    {"bar", {5, 94, 192, 110}},
    {"gap", {0, 8, 110, 7}},  // 111 x 0, centred in 17
    {"ok", {116, 2, 145, 13}},
    {"cancel", {154, 2, 187, 13}},
    {"side", {5, 19, 37, 88}},
    {"item1", {2, 3, 25, 12}},
    {"item2", {2, 18, 30, 33}},
    {"item3", {2, 39, 19, 66}},
    {"scroll", {185, 19, 192, 88}},
    {"page1", {43, 19, 179, 88}},
    {"badge", {0, 1, 11, 8}},
    {"crumb", {17, 2, 36, 7}},
    {"name", {17, 18, 32, 25}},
    {"nameEdit", {38, 16, 136, 27}},
    {"note", {17, 33, 66, 38}},
};

// As an array, which prints the same in every test program.
std::array<int, 4> RectInParent(const YControl& c)
{
    const YPoint p = c.GetPosition();
    const YSize s = c.GetEffectiveSize();
    return {p.x, p.y, p.x + s.width - 1, p.y + s.height - 1};
}

std::array<int, 4> Corners(const YRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// What a layout pass may change, for every control of the tree.
struct Geometry {
    YPoint position, origin;
    YSize size, minimal;
    bool operator==(const Geometry&) const = default;
};

void Collect(YControl* control, std::map<std::string, Geometry>& out)
{
    out[YToSystemText(control->GetName())] = {control->GetPosition(), control->GetOrigin(),
                                              control->GetSize(), control->GetMinimalSizeField()};
    for (YControl* child : control->GetChildren())
        Collect(child, out);
}

class LayoutWindowTest : public ::testing::Test {
protected:
    LayoutWindowTest() { style->defaultSize = {0, 0}; }

    // Every placed control where the table says, and its origin the sum of the table's
    // positions up to the window.
    void ExpectTable(YControl* window)
    {
        std::map<std::string, YPoint> origins{{"Main", {0, 0}}};
        for (const Placed& p : kPlaced) {
            SCOPED_TRACE(p.name);
            YControl* c = YHeadlessFixture::Find(window, p.name);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(RectInParent(*c), Corners(p.rect));
            const YPoint parent = origins.at(YToSystemText(c->GetParent()->GetName()));
            const YPoint origin{parent.x + p.rect.left, parent.y + p.rect.top};
            EXPECT_EQ(c->GetOrigin(), origin);
            origins[p.name] = origin;
        }
    }

    YFakeGeometryStyle* style = new YFakeGeometryStyle;  // owned by the singleton
    YHeadlessFixture gui{style};
};

} // namespace

TEST_F(LayoutWindowTest, EveryLayoutKindPlacesItsControlsInAShownWindow)
{
    LayoutWindow built(gui);
    YWindow& window = built.window;
    window.Show();
    EXPECT_TRUE(window.IsWindowVisible());

    EXPECT_EQ(window.GetMinimalSizeField(), kMinimal);
    EXPECT_TRUE(window.GetFlag(YControlFlag::ResizableH));
    EXPECT_TRUE(window.GetFlag(YControlFlag::ResizableV));
    EXPECT_EQ(window.GetSize(), kSize);
    const YBackendRect native = gui.backend->GetGeometry(gui.Native(&window));
    EXPECT_EQ((YSize{native.width, native.height}), kSize);
    ExpectTable(&window);
    EXPECT_FALSE(built.page2->GetFlag(YControlFlag::Visible));

    // Placing from the placed sizes, and measuring again from them, finds the same numbers.
    std::map<std::string, Geometry> first;
    Collect(&window, first);
    window.RecomputeLayout();
    std::map<std::string, Geometry> second;
    Collect(&window, second);
    EXPECT_EQ(second, first) << "a second layout pass";
    window.OnStyleChanged();
    std::map<std::string, Geometry> third;
    Collect(&window, third);
    EXPECT_EQ(third, first) << "a pass that measures the minimal sizes again";
}

TEST_F(LayoutWindowTest, SwitchingPagesPlacesTheShownPage)
{
    LayoutWindow built(gui);
    YWindow& window = built.window;
    window.Show();
    std::map<std::string, Geometry> before;
    Collect(&window, before);

    // page2 has no ratios: its own size at the switch's top left, (43, 19) + (50, 70).
    built.pages->ShowOnly(built.page2, true);
    EXPECT_FALSE(built.page1->GetFlag(YControlFlag::Visible));
    EXPECT_EQ(RectInParent(*built.page2), (std::array<int, 4>{43, 19, 92, 88}));
    EXPECT_EQ(window.GetSize(), kSize);
    EXPECT_EQ(window.GetMinimalSizeField(), kMinimal) << "sized for the larger page all along";

    built.pages->ShowOnly(built.page1, true);
    std::map<std::string, Geometry> after;
    Collect(&window, after);
    after["page2"] = before["page2"];  // hidden pages keep where they were last placed
    EXPECT_EQ(after, before);
}
