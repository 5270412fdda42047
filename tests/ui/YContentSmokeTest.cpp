// A described window on the headless backend with a real font: it loads, shows and paints.
#include "graphics/YFont.h"
#include "graphics/YFontEngine.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/ui/YContentTestSupport.h"
#include "tests/ui/YTestContentControls.h"
#include "ui/YWindow.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

const char* const kForm = R"(<form caption="Details" movetoscreencenter="0" autosavestate="0">
  <bottom>
    <panel id="buttons">
      <horizontal>
        <button id="ok" text="OK"/>
        <button id="cancel" text="Cancel"/>
        <button id="help" text="Help"/>
      </horizontal>
    </panel>
  </bottom>
  <grid columns="2">
    <label id="l1" text="Name:"/><panel id="f1" minclientsizex="120" minclientsizey="16"/>
    <label id="l2" text="Organisation:"/><panel id="f2" minclientsizex="120" minclientsizey="16"/>
    <label id="l3" text="Serial number:"/><panel id="f3" minclientsizex="120" minclientsizey="16"/>
  </grid>
</form>)";

// Walks the tree and records each control with its rectangle in window coordinates. GetPosition is
// relative to the parent, so the offsets of the ancestors are added on the way down: a child at
// 5,3 in a panel at 10,20 is recorded at 15,23. A parent comes before its children in the list.
void CollectRects(YControl* control, YPoint offset, std::vector<std::pair<YControl*, YRect>>& out)
{
    for (YControl* child : control->GetChildren()) {
        YPoint p = child->GetPosition();
        YSize s = child->GetEffectiveSize();
        // Right and bottom are inclusive, hence the -1.
        YRect rect{offset.x + p.x, offset.y + p.y, offset.x + p.x + s.width - 1,
                   offset.y + p.y + s.height - 1};
        out.emplace_back(child, rect);
        CollectRects(child, {rect.left, rect.top}, out);
    }
}

TEST(YContentSmoke, DescribedWindowLoadsShowsAndPaints)
{
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    // Declared ahead of the fixture because the style gets a pointer to it; locals are destroyed
    // in reverse order, so the font outlives the fixture.
    YFont font;
    YFontDescriptor descriptor;
    descriptor.path = path;
    font.LoadFile(descriptor);
    font.SetSize(-12, 0);

    YAddTestContentControls();
    YHeadlessFixture gui(new YContentPaintingStyle(&font));
    YWindow window(nullptr, "form", "Details", true);
    auto description = YTestParseXml(kForm);
    window.LoadFromXml(*description);
    window.SetFlag(YControlFlag::AutoDetectMinimalSize, true);
    window.Show();
    // Runs until a round handles no message. The limit of 20 keeps the test from hanging if
    // messages keep causing new ones.
    for (int i = 0; i < 20 && gui.system->ProcessPendingMessages() > 0; ++i) {
    }

    // Every control lies inside the window, and the labels are not cut.
    YSize size = window.GetSize();
    ASSERT_GT(size.width, 0);
    ASSERT_GT(size.height, 0);
    std::vector<std::pair<YControl*, YRect>> rects;
    CollectRects(&window, {0, 0}, rects);
    // The panel with its three buttons and the three pairs of label and panel make 10; the bottom,
    // horizontal and grid elements add no controls.
    ASSERT_EQ(rects.size(), 10u);
    for (const auto& [control, rect] : rects) {
        SCOPED_TRACE(Narrow(control->GetName()));
        EXPECT_LE(0, rect.left);
        EXPECT_LE(0, rect.top);
        EXPECT_LT(rect.right, size.width);
        EXPECT_LT(rect.bottom, size.height);
        EXPECT_LT(rect.left, rect.right);
        if (auto* label = dynamic_cast<YTestLabel*>(control)) {
            int w = 0, h = 0;
            label->GetMinimalClientSize(w, h);
            EXPECT_GE(rect.right - rect.left + 1, w);
            // Without this lower bound, a label that measured itself as 0 wide would pass the
            // check above.
            EXPECT_GT(w, 20);
        }
    }
    // The buttons sit in one row below the fields.
    YControl* ok = YHeadlessFixture::Find(&window, "ok");
    YControl* cancel = YHeadlessFixture::Find(&window, "cancel");
    YControl* field = YHeadlessFixture::Find(&window, "f3");
    ASSERT_TRUE(ok && cancel && field);
    auto rectOf = [&rects](YControl* c) {
        for (const auto& [control, rect] : rects)
            if (control == c)
                return rect;
        return YRect{};
    };
    EXPECT_EQ(rectOf(ok).top, rectOf(cancel).top);
    EXPECT_LT(rectOf(ok).right, rectOf(cancel).left);
    EXPECT_GT(rectOf(ok).top, rectOf(field).bottom);

    // The frame shows the background, the buttons and dark text.
    YHeadlessWindowBackend::Frame frame = gui.backend->GetFrame(gui.Native(&window));
    // The pixel index below combines the frame's width with window coordinates, so the two widths
    // have to agree.
    ASSERT_EQ(frame.width, size.width);
    std::set<uint32_t> colours(frame.pixels.begin(), frame.pixels.end());
    EXPECT_GT(colours.size(), 4u);
    int dark = 0;
    const YRect okRect = rectOf(ok);
    // Leaves out the outermost pixel on each side, so that a dark border one pixel wide does not
    // count as text.
    for (int y = okRect.top + 1; y < okRect.bottom; ++y)
        for (int x = okRect.left + 1; x < okRect.right; ++x) {
            uint32_t p = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
            dark += (p & 0xff) < 60 && ((p >> 8) & 0xff) < 60;
        }
    EXPECT_GT(dark, 5) << "the button's text is drawn";
}

} // namespace
