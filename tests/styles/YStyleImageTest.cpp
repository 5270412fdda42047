// The image records of the textured style: corners and minimal sizes, recolouring and the
// renderer's notice, caption heights, missing bitmaps, inheritance of attributes, and sets that
// fail half way or carry hostile sizes.
#include "drawer/YRenderer.h"
#include "graphics/YColorOps.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestSandbox.h"
#include "tests/support/YTexturedStyleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Records which bitmaps it was told about.
class YNoticeRenderer : public YRenderer {
public:
    // The overrides other than UpdateBitmap do nothing, so the style can be given this renderer
    // without a window or a real drawing surface.
    void Attach(YWindows*) override {}
    void ControlResized(YControl*) override {}
    bool InvalidateRect(YControl*, const YRect*) override { return false; }
    void Paint(YControl*, const YRect*) override {}
    // No drawer is ever handed out, so this renderer suits loading tests and not painting.
    YDrawer* CreateDrawer(YControl*) override { return nullptr; }
    void ReleaseDrawer(YControl*, YDrawer*) override {}
    void UpdateBitmap(YBitmap* bitmap) override { updated.push_back(bitmap); }
    void CreateBitmap(YBitmap*, int, int) override {}
    void DropControlBitmap(YControl*) override {}
    void ReleaseControl(YControl*) override {}

    // Bitmaps are matched by address and not by content. Pass the bitmap held in the style's
    // record; an equal copy would not be found.
    bool WasTold(const YBitmap& bitmap) const
    {
        return std::find(updated.begin(), updated.end(), &bitmap) != updated.end();
    }

    // Plain pointers that the renderer neither owns nor reads through. They mean something only
    // while the records they point into are alive.
    std::vector<YBitmap*> updated;
};

class YStyleImageTest : public testing::Test {
protected:
    // LoadInto hands the definition to the style and Initialize builds the records from it. Edits
    // to the definition therefore show only after the next Load, and a test may edit and load
    // again.
    void Load()
    {
        definition.LoadInto(style);
        style.Initialize(nullptr);
    }
    // The item returned belongs to the definition. Normal and Image follow these lookups without a
    // null check, so the part, the set and the items below them must exist in the fixture.
    YXMLItem* Set(const char* part, const char* set = "image")
    {
        return definition.Element(part)->FindSubItem(set);
    }
    YXMLItem* Normal(const char* part, const char* set = "image")
    {
        return Set(part, set)->FindSubItem("normal");
    }
    YXMLItem* Image(const char* part, const char* set = "image")
    {
        return Normal(part, set)->FindSubItem("image");
    }
    // State 0 is Normal. Valid after Load only, with an index below the number of images loaded;
    // take it again after another Load, as the tests here do.
    YStyleImage& PanelImage(int index = 0) { return *style.panel.image.states[0].images[index]; }

    // Declared first, so it is set up before the definition and the style and destroyed after
    // them.
    YTestSandbox sandbox;
    YTexturedDefinitionFixture definition;
    YTexturedStyleTestStyle style;
};

// One pixel stands for the whole bitmap, which is enough for the one-colour images these tests
// compare.
YColor Pixel(const YBitmap& bitmap)
{
    return bitmap.GetPixels()[0];
}

// The tint of one colour towards a main colour, written out from its definition.
YColor Tinted(YColor p, YColor main, int strength, bool withSaturation)
{
    // The main colour's alpha scales the strength: 255 with alpha 0x80 gives (255 * 129) >> 8 =
    // 128, about half way to the tint.
    int at = (strength * (main.A + 1)) >> 8;
    uint8_t th, ts, tv, ph, ps, pv;
    YColorToHSV(main, th, ts, tv);
    YColorToHSV(p, ph, ps, pv);
    YColor n = main;
    // With saturation, the hue and saturation come from the main colour and the brightness is the
    // pixel's largest channel. Without it only the hue is taken, so a grey pixel stays grey.
    if (withSaturation)
        YColorFromHSV(n, th, ts, std::max({p.R, p.G, p.B}));
    else
        YColorFromHSV(n, th, ps, pv);
    // The weights add up to 255 but the sum is divided by 256, so a channel can lose a step even
    // at strength 0: 200 becomes (200 * 255) >> 8 = 199. The expected values need this rounding
    // exactly.
    auto mix = [at](int nc, int pc) { return uint8_t((nc * at + pc * (255 - at)) >> 8); };
    // The order is blue, green, red, alpha. The alpha is the pixel's own; that of the main colour
    // acts through the strength alone.
    return YColor{mix(n.B, p.B), mix(n.G, p.G), mix(n.R, p.R), p.A};
}

bool SameChannels(YColor a, YColor b)
{
    return a.B == b.B && a.G == b.G && a.R == b.R && a.A == b.A;
}

}  // namespace

TEST_F(YStyleImageTest, CornersRaiseTheMinimalSizeAndHostileSizesAreHeld)
{
    struct Row {
        const char *hcorner, *minw, *vcorner, *minh;
        int width, height;
    };
    // The minimal size is the larger of the given one and twice the corner plus 1: corner 8 gives
    // 17, and 40 wins over it. The inputs are held to 0 to 65535 first, so the huge corner yields
    // 2 * 65535 + 1 = 131071, above that range, while -4 counts as 0 and yields 1.
    const Row rows[] = {
        {"8", "0", "0", "0", 17, 1},
        {"8", "40", "3", "7", 40, 7},
        {"8", "16", "3", "6", 17, 7},  // equal to both corners is still too narrow
        {"99999999999", "0", "-4", "-9", 2 * 65535 + 1, 1},
        {"0", "70000", "0", "0", 65535, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hcorner + std::string("/") + row.minw);
        // The same item is edited in each round, so a row has to set the four attributes or it
        // would inherit values from the row before.
        YXMLItem* image = Image("panel");
        image->SetAttribute("hcorner", row.hcorner);
        image->SetAttribute("minw", row.minw);
        image->SetAttribute("vcorner", row.vcorner);
        image->SetAttribute("minh", row.minh);
        Load();
        EXPECT_EQ(PanelImage().minWidth, row.width);
        EXPECT_EQ(PanelImage().minHeight, row.height);
    }
}

TEST_F(YStyleImageTest, OnlyAChangedBitmapIsRecolouredAndReported)
{
    // The style takes ownership on the next line; this pointer is kept to query the renderer while
    // the style holds it. It has to be in place before Load, because the notices are sent during
    // loading.
    auto* renderer = new YNoticeRenderer;
    style.SetRenderer(std::unique_ptr<YRenderer>(renderer));
    // Contrast 1 with brightness 0, and below saturation 0 added and 1 multiplied, are neutral
    // settings: present in the definition, yet they must neither alter a pixel nor cause a notice.
    Image("panel")->SetAttribute("changecontrast", "1");
    Image("panel")->SetAttribute("changebrightness", "0");
    Image("control")->SetAttribute("changecontrast", "1.5");
    Image("edit")->SetAttribute("changesaturation", "0");
    Image("edit")->SetAttribute("multiplysaturation", "1");
    Load();
    EXPECT_EQ(style.GetRenderer(), renderer) << "a given renderer is kept";

    EXPECT_TRUE(SameChannels(Pixel(PanelImage().bitmap), YColor{40, 80, 200, 255}));
    EXPECT_FALSE(renderer->WasTold(PanelImage().bitmap));
    EXPECT_FALSE(renderer->WasTold(style.edit.image.states[0].images[0]->bitmap));

    // Contrast 382/255 around 127: 40 -> 0, 80 -> 57, 200 -> 236; alpha kept.
    const YBitmap& contrasted = style.control.image.states[0].images[0]->bitmap;
    // The factor 1.5 becomes 382 of 255. For 40 that is 127 - 87 * 382 / 255, about -3, which is
    // held at 0; for 200 it is 127 + 73 * 382 / 255, about 236.
    EXPECT_TRUE(SameChannels(Pixel(contrasted), YColor{0, 57, 236, 255}));
    EXPECT_TRUE(renderer->WasTold(contrasted));
}

TEST_F(YStyleImageTest, AStateTintsItsImagesFillAndOutlineTowardsAMainColour)
{
    for (bool withSaturation : {true, false}) {
        SCOPED_TRACE(withSaturation ? "keeping the tint's saturation" : "keeping the pixel's");
        YXMLItem* normal = Normal("panel");
        normal->SetAttribute("changecolortomain1", "255");
        normal->SetAttribute("colorizewithsaturation", withSaturation ? "1" : "0");
        normal->SetAttribute("color", "C8502880");
        normal->SetAttribute("rectanglecolor", "102030FF");
        normal->AddSubItem("image")->SetAttribute("id", "tex");  // a second image, tinted too
        // A new renderer per round starts with an empty record, so a notice from the first round
        // cannot satisfy the check in the second.
        auto* renderer = new YNoticeRenderer;
        style.SetRenderer(std::unique_ptr<YRenderer>(renderer));
        Load();

        YColor main = style.GetMainColor(1);  // 00FF0080: the tint's strength is its alpha
        const YStyleImageState& state = style.panel.image.states[0];
        ASSERT_EQ(state.images.size(), 2u);
        for (const auto& image : state.images) {
            EXPECT_TRUE(SameChannels(Pixel(image->bitmap),
                             Tinted(YColor{40, 80, 200, 255}, main, 255, withSaturation)));
            EXPECT_TRUE(renderer->WasTold(image->bitmap));
        }
        // The attribute text reads red, green, blue, alpha, the reverse of YColor's order for the
        // colours: C8502880 is YColor{0x28, 0x50, 0xC8, 0x80}.
        EXPECT_TRUE(SameChannels(state.fillColor, Tinted(YColor{0x28, 0x50, 0xC8, 0x80}, main, 255,
                                                 withSaturation)));
        EXPECT_TRUE(SameChannels(state.outlineColor, Tinted(YColor{0x30, 0x20, 0x10, 0xFF}, main, 255,
                                                    withSaturation)));
        EXPECT_EQ(state.fillColor.A, 0x80) << "alpha stays";
        // Other states and sets are untouched.
        EXPECT_TRUE(SameChannels(Pixel(style.control.image.states[0].images[0]->bitmap),
                         YColor{40, 80, 200, 255}));
        // Both images go and one comes back, so that the next round adds its second image to a
        // single one. Otherwise it would load three and fail the size check.
        normal->DeleteSubItems("image");
        normal->AddSubItem("image")->SetAttribute("id", "tex");
    }
}

TEST_F(YStyleImageTest, CaptionHeightsFollowTheScale)
{
    definition.definition.SetAttribute("ResizeY", "2");
    Set("window", "smallcaption")->SetAttribute("captionimageheight", "5");
    Load();
    const YStyleCaptionSet& normal = style.window.normalCaption;
    // The scale of 2 turns 16 into 32. The image height of the small caption, given as 5, is
    // scaled just once, to 10.
    EXPECT_EQ(normal.captionHeight, 32);
    EXPECT_EQ(normal.captionImageHeight, 64) << "missing: the scaled caption height, scaled again";
    EXPECT_EQ(normal.topBorder, 1) << "not scaled";
    EXPECT_EQ(style.window.smallCaption.captionImageHeight, 10);
    // Defaults of the other caption attributes.
    EXPECT_TRUE(SameChannels(normal.captionTextColor, YColor{255, 255, 255, 255}));
    EXPECT_EQ(normal.captionTextOp, YColorOp::Alphablend);
    EXPECT_EQ(normal.centerText, 1);
}

TEST_F(YStyleImageTest, AMissingBitmapIsOneTransparentPixel)
{
    Image("panel")->SetAttribute("id", "nosuchimage");
    Load();
    // An unknown id does not make loading fail: the image record is still there and its bitmap can
    // be used without a null check.
    const YBitmap& bitmap = PanelImage().bitmap;
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 1);
    EXPECT_TRUE(SameChannels(Pixel(bitmap), YColor{0, 0, 0, 0}));
    EXPECT_EQ(style.controlCheckIcons.off.GetWidth(), 1);
    EXPECT_EQ(style.controlCheckIcons.on.GetWidth(), 5);
}

TEST_F(YStyleImageTest, SetAttributesAreTheDefaultsOfItsStatesAndImages)
{
    YXMLItem* set = Set("panel");
    set->SetAttribute("hcorner", "2");
    set->SetAttribute("alpha", "77");
    set->SetAttribute("Gradient", "40");
    set->SetAttribute("cornersize", "5");
    set->SetAttribute("HLalpha", "90");
    YXMLItem* hl = set->AddSubItem("hl");
    // The state's own alpha of 60 replaces the 77 it would take from the set. HLalpha is a
    // separate value, kept in the set's stateAlphas.
    hl->SetAttribute("alpha", "60");
    hl->SetAttribute("minimalsizebycorners", "1");
    YXMLItem* first = hl->AddSubItem("image");
    first->SetAttribute("id", "tex");
    first->SetAttribute("minw", "30");
    YXMLItem* second = hl->AddSubItem("image");
    second->SetAttribute("id", "knobbutton");
    // An image's own attribute overrides the set's: with corner 0 in place of 2 its minimal width
    // is 1 and not 5.
    second->SetAttribute("hcorner", "0");
    Load();

    const YStyleImageSet& images = style.panel.image;
    const YStyleImageState& normal = images.states[YStyleImageSet::Normal];
    const YStyleImageState& highlighted = images.states[YStyleImageSet::Highlighted];
    EXPECT_TRUE(normal.present);
    EXPECT_TRUE(highlighted.present);
    EXPECT_FALSE(images.states[YStyleImageSet::Clicked].present);
    EXPECT_EQ(normal.alpha, 77);
    EXPECT_EQ(highlighted.alpha, 60);
    EXPECT_EQ(normal.cornerSize, 5);
    EXPECT_EQ(normal.gradient, 16) << "a set's gradient does not reach its states";
    EXPECT_EQ(normal.images[0]->minWidth, 5) << "corners of 2 from the set";
    EXPECT_EQ(images.stateAlphas[YStyleImageSet::Highlighted], 90);
    EXPECT_EQ(images.stateAlphas[YStyleImageSet::Clicked], 255);

    // The natural size: the first image's bitmap for the state's own size, the largest
    // minimal size with minimalsizebycorners, else the last image's bitmap.
    EXPECT_EQ(highlighted.width, 8);
    int width = 0, height = 0;
    YStyleImageState::GetSize(highlighted, width, height);
    // The larger of the two minimal widths, 30 from the first image and 1 from the second. No
    // vertical corner or minh is given, so the height is 1.
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 1);
    YStyleImageState plain = highlighted;
    // Without the flag the size comes from the last image's bitmap, 46 x 40, and no longer from
    // the minimal sizes.
    plain.sizeFromCorners = 0;
    YStyleImageState::GetSize(plain, width, height);
    EXPECT_EQ(width, 46);
    EXPECT_EQ(height, 40);
    EXPECT_NE(plain.images[0].get(), highlighted.images[0].get()) << "a copy owns its images";
}

TEST(YStyleImageSet, ASetThatFailsHalfWayIsLeftEmpty)
{
    using Fixture = YTexturedDefinitionFixture;
    // These look the items up on each call, because every row builds a definition of its own. A
    // damage function must use the one passed to it.
    auto panelSet = [](Fixture& f) { return f.Element("panel")->FindSubItem("image"); };
    auto panelNormal = [&](Fixture& f) { return panelSet(f)->FindSubItem("normal"); };
    struct Row {
        const char* name;
        std::function<void(Fixture&)> damage;
        const char* message;
    };
    const Row rows[] = {
        {"bad op", [&](Fixture& f) { panelNormal(f)->SetAttribute("op", "Bogus"); },
         "Invalid YColorOp identifier to parse (Bogus)."},
        {"bad fill",
         [&](Fixture& f) { panelNormal(f)->FindSubItem("image")->SetAttribute("hfill", "Tiles"); },
         "Invalid YBitmapFill identifier to parse (Tiles)."},
        {"no normal state", [&](Fixture& f) { panelSet(f)->DeleteSubItems("normal"); },
         "Could not find required subitem (normal)."},
        {"image without id",
         [&](Fixture& f) {
             panelNormal(f)->DeleteSubItems("image");
             panelNormal(f)->AddSubItem("image");
         },
         "Could not find required attribute (id)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        YTestSandbox sandbox;
        Fixture definition;
        YTexturedStyleTestStyle style;
        // A good load first, so that the failing one has something to throw away.
        definition.LoadInto(style);
        style.Initialize(nullptr);
        ASSERT_FALSE(style.panel.image.states[0].images.empty());
        // A state after the failing one, to show it does not survive either.
        panelSet(definition)->AddSubItem("disabled")->AddSubItem("image")->SetAttribute("id", "tex");
        // A valid value that is read in an undamaged load. Finding 0 at the end shows that the
        // set's frame metrics are cleared along with its states.
        panelSet(definition)->SetAttribute("borderx", "5");
        row.damage(definition);
        definition.LoadInto(style);
        EXPECT_EQ(ThrownMessage([&] { style.Initialize(nullptr); }), YString(row.message));
        for (const YStyleImageState& state : style.panel.image.states) {
            EXPECT_TRUE(state.images.empty());
            EXPECT_FALSE(state.present);
        }
        EXPECT_EQ(style.panel.image.borderX, 0);
        // The window's record is built before the panel's, so the failure in the panel does not
        // undo it.
        EXPECT_FALSE(style.window.image.states[0].images.empty()) << "earlier records are kept";
    }
}

TEST_F(YStyleImageTest, HostileFrameAndCaptionSizesAreHeldWithinRange)
{
    Set("panel")->SetAttribute("borderx", "-5");
    Set("panel")->SetAttribute("bordery", "4000000000");
    Set("panel")->SetAttribute("contentoffsetx", "70000");
    YXMLItem* caption = Set("panel", "normalcaption");
    caption->SetAttribute("captionheight", "99999999999999");
    caption->SetAttribute("topborder", "4000000000");
    // The caption height is held to 65535 when read, then multiplied by 8, so it has to be held a
    // second time after scaling.
    definition.definition.SetAttribute("ResizeY", "8");
    Load();
    EXPECT_EQ(style.panel.image.borderX, 0);
    EXPECT_EQ(style.panel.image.borderY, 65535);
    EXPECT_EQ(style.panel.image.contentOffsetX, 65535);
    EXPECT_EQ(style.panel.normalCaption.captionHeight, 65535) << "after the scale too";
    // Passing false includes the top border, so two values at their limit add up to 131070. The
    // limit applies to each stored value and not to their sum.
    EXPECT_EQ(style.GetCaptionHeight(int(YControlType::Panel), int(YCaptionType::Normal), false),
              2 * 65535);
}

TEST_F(YStyleImageTest, ACaptionSetWithoutItsHeightIsLeftEmpty)
{
    // A complete load first gives the large caption real values, so the zeros checked at the end
    // prove that the record was reset and not merely never filled.
    Load();
    ASSERT_EQ(style.panel.largeCaption.captionHeight, 18);
    definition.Element("panel")->DeleteSubItems("largecaption");
    YXMLItem* bare = definition.AddSet(*definition.Element("panel"), "largecaption");
    bare->SetAttribute("topborder", "3");
    definition.LoadInto(style);
    EXPECT_EQ(ThrownMessage([&] { style.Initialize(nullptr); }),
              YString("Could not find required attribute (captionheight)."));
    const YStyleCaptionSet& large = style.panel.largeCaption;
    EXPECT_EQ(large.captionHeight, 0);
    // The bare set does give a top border of 3, yet the failure on the missing height resets the
    // whole record, so nothing half read remains.
    EXPECT_EQ(large.topBorder, 0);
    EXPECT_TRUE(large.states[0].images.empty());
    EXPECT_EQ(style.panel.normalCaption.captionHeight, 12) << "the sets before it are kept";
}
