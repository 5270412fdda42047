// The default style's definition: everything the style readers require is written, none of the
// quiet traps that leave a window unpainted or wrongly painted, readable text on every surface,
// and a base style that loads it whole from the built-in block and from "ystyle.yrf".
#include "core/YEnumNames.h"
#include "core/YTextConversion.h"
#include "graphics/YBitmap.h"
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZLibStream.h"
#include "io/xml/YXMLItem.h"
#include "styles/YTexturedStyle.h"
#include "tests/support/YHeadlessFixture.h"
#include "tests/support/YStyleDefinitionFixture.h"
#include "tests/support/YTestSandbox.h"
#include "tests/tools/YDefaultStyleDefinition.h"
#include "tools/ystylegen/YStyleGenerator.h"
#include "ui/YControlEnums.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ydefaultstyle;

// --- test 2: the definition holds what the readers require and avoids the traps ---

TEST(YDefaultStyleDefinition, HoldsEveryRequiredElementAndAttribute)
{
    Definition d;
    YXMLItem& root = d.root;
    // Saving the settings after a load writes main colours back, so all four have to stand on the
    // root beside the two scales.
    for (const char* name : {"iconcolor", "maincolor0", "maincolor1", "maincolor2", "maincolor3", "ResizeX", "ResizeY"})
        EXPECT_TRUE(root.HasAttribute(name)) << name;
    for (const char* name : YEnumNames<YStdMetric>::kNames)
        EXPECT_TRUE(root.HasAttribute(name)) << name;
    // ASSERT leaves the test at once where EXPECT would go on, and the next line follows this
    // pointer. The element has to be there and yet hold no children.
    ASSERT_NE(d.At("resources"), nullptr);
    EXPECT_EQ(d.At("resources")->GetChildCount(), 0);

    // Every per-type size in both tables, or the minimal size falls back to the default one.
    for (const char* table : {"defaultcontrolsizes", "minimalcontrolsizes"}) {
        YXMLItem* sizes = d.At(table);
        ASSERT_NE(sizes, nullptr) << table;
        // HasAttribute counts as 0 or 1 here, so the sum is the number of attributes found. The
        // walk starts at Panel and leaves out the types before it; 19 types with both an x and a y
        // make the 38 expected. A wrong sum names the table but not the missing attribute.
        int written = 0;
        for (int t = int(YControlType::Panel); t < YEnumNames<YControlType>::kCount; ++t)
            for (const char* axis : {"x", "y"})
                written += sizes->HasAttribute(Y(std::string(YEnumNames<YControlType>::kNames[t]) + axis));
        EXPECT_EQ(written, 38) << table;
    }
    for (const char* name : YEnumNames<YStdColor>::kNames)
        EXPECT_TRUE(d.At("colors")->HasAttribute(name)) << name;
    // All eight fonts, "large4" too, each from a resource of the library and no system face.
    for (const char* name : YEnumNames<YStdFont>::kNames) {
        YXMLItem* font = d.At(std::string("fonts/") + name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_TRUE(font->HasAttribute("id")) << name;
        EXPECT_EQ(font->FindSubItem("face"), nullptr) << name;
    }
    // No text shadows, and the walk for inverted content stops at the window.
    for (const char* name : YEnumNames<YControlType>::kNames) {
        YXMLItem* rendering = d.At(std::string("contentrendering/") + name);
        ASSERT_NE(rendering, nullptr) << name;
        EXPECT_EQ(Attribute(rendering, "textshadowalpha"), "0") << name;
        EXPECT_EQ(Attribute(rendering, "invert"), std::string(name) == "window" ? "0" : "-1") << name;
    }

    // These sets are looked up below, each together with a "normal" state. The image and caption
    // sets of the bodies are not listed here; the loop over kBodies appends them, so a new body is
    // covered without touching this list.
    const std::vector<std::string> required = {
        "menu/selector", "menu/selecteditem", "button/image", "captionbutton/image", "checkbox/image",
        "checkbox/on", "checkbox/off", "checkbox/grayed", "radiobutton/image", "radiobutton/on",
        "radiobutton/off", "radiobutton/grayed", "tracker/image", "tracker/selector", "progressbar/image",
        "progressbar/selector", "rotator/image", "rotator/selector", "knob/image", "knob/valuebutton",
        "knob/selector", "hscrollbar/image", "hscrollbar/locator", "vscrollbar/image", "vscrollbar/locator",
        "tabset/image", "tabset/item", "tabset/selecteditem", "menubar/image", "menubar/item",
        "menubar/selecteditem", "listcontrol/selector", "listcontrol/selecteditem", "splitter/vimage",
        "splitter/himage"};
    std::vector<std::string> sets = required;
    for (const char* body : kBodies) {
        sets.push_back(std::string(body) + "/image");
        for (const char* caption : kCaptions) {
            sets.push_back(std::string(body) + "/" + caption);
            EXPECT_TRUE(d.At(std::string(body) + "/" + caption)->HasAttribute("captionheight")) << body << caption;
        }
    }
    for (const std::string& set : sets) {
        ASSERT_NE(d.At(set), nullptr) << set;
        EXPECT_NE(d.At(set + "/normal"), nullptr) << set;
    }
    // A loaded style has to report the same zero; CheckTextured compares it for the horizontal
    // bar.
    for (const char* bar : {"hscrollbar", "vscrollbar"})
        EXPECT_EQ(Attribute(d.At(bar), "arrowsize"), "0") << bar;
    for (const char* name : {"iconon", "iconoff", "icongrayed"})
        EXPECT_TRUE(d.At("controlcheckbox")->HasAttribute(name)) << name;
    for (const char* name : {"linecolor", "fillcolor", "parentcrossoffset"})
        EXPECT_TRUE(d.At("treecontrol")->HasAttribute(name)) << name;
}

// These mistakes raise no error when a style loads, so the test reads the XML tree itself and
// starts no style. Each block below covers one of them, and most messages give the path of the
// element to look at.
TEST(YDefaultStyleDefinition, AvoidsTheTrapsThatBreakAWindowQuietly)
{
    Definition d;
    // Square fills of a state default to a gradient; every filled state switches it off. A
    // "Gradient" on the set would not reach its states, so it is looked for on the state.
    for (YXMLItem* set : ImageSets(d.root)) {
        for (YXMLItem* state : set->GetChildren()) {
            if (!IsState(*state))
                continue;
            std::string fill = Attribute(state, "color");
            // A state without a colour of its own is filled with the colour of its set, so that
            // one counts as its fill. The Gradient attribute gets no such fallback and is read
            // from the state alone.
            if (fill.empty())
                fill = Attribute(set, "color");
            // Colours are eight hexadecimal digits with the alpha last. No colour at all, or
            // "00000000", means that nothing is filled, and such a state need not mention the
            // gradient.
            if (!fill.empty() && fill != "00000000") {
                EXPECT_EQ(Attribute(state, "Gradient"), "0") << PathOf(state);
            }
        }
    }
    // Caption strips are painted to the state's height: enough for every caption up to scale 2.
    for (const char* body : kBodies)
        for (const char* caption : kCaptions) {
            YXMLItem* set = d.At(std::string(body) + "/" + caption);
            // The appended "0" lets stoi accept a missing attribute: "56" becomes "560" and gives
            // 56 after the division, while an empty string becomes "0" and gives 0. A strip
            // without a height therefore fails the comparison below instead of throwing.
            int height = std::stoi(Attribute(set, "height") + "0") / 10;
            EXPECT_GE(height, 2 * std::stoi(Attribute(set, "captionheight"))) << body << "/" << caption;
        }
    // A part's own "image" set with a size would raise every control of its type to it.
    for (YXMLItem* part : d.root.GetChildren()) {
        YXMLItem* image = part->FindSubItem("image");
        // A part may have no "image" child, or one that is not a set of states. Only a set with a
        // "normal" state is looked at.
        if (!image || !image->FindSubItem("normal"))
            continue;
        // A size could be written on the set or on any of its states, so both levels are collected
        // and checked alike.
        std::vector<YXMLItem*> carriers = {image};
        for (YXMLItem* state : image->GetChildren())
            if (IsState(*state))
                carriers.push_back(state);
        for (YXMLItem* item : carriers)
            for (const char* name : {"width", "height"})
                EXPECT_FALSE(item->HasAttribute(name)) << PathOf(item) << " " << name;
    }
    // Top-level bodies are drawn onto whatever was there (or black): opaque and square.
    for (const char* body : kBodies) {
        YXMLItem* image = d.At(std::string(body) + "/image");
        EXPECT_EQ(Attribute(image, "Disabledalpha"), "") << body;
        EXPECT_EQ(Attribute(image, "cornersize"), "") << body;
        for (YXMLItem* state : image->GetChildren())
            if (IsState(*state)) {
                // Digits 7 and 8 are the alpha, so "E6EAF0FF" leaves "FF". Each state has to write
                // its own colour here: for a missing one substr(6) throws on the empty string,
                // which fails the test as well.
                EXPECT_EQ(Attribute(state, "color").substr(6), "FF") << PathOf(state);
            }
    }
    // Check marks are drawn into a whole column: bitmaps only, no fill or outline.
    for (const char* part : {"checkbox", "radiobutton"})
        for (const char* mark : {"on", "off", "grayed"}) {
            std::string path = std::string(part) + "/" + mark;
            EXPECT_NE(d.At(path + "/normal/image"), nullptr) << path;
            // The walker goes down through the whole mark, so a colour on a state or deeper inside
            // it is found too, not just one on the set.
            YXMLTreeWalker walker;
            walker.Reset(d.At(path));
            while (YXMLItem* item = walker.Next())
                for (const char* name : {"color", "rectanglecolor"})
                    EXPECT_FALSE(item->HasAttribute(name)) << PathOf(item);
        }
    // A knob takes its size from its frame, rotators and knobs place their dial by its bitmap.
    for (const char* path : {"knob/valuebutton", "knob/image", "knob/selector", "rotator/image", "rotator/selector"})
        EXPECT_NE(d.At(std::string(path) + "/normal/image"), nullptr) << path;
}

// --- test 3: readable text whatever main colours the palette starts from ---

TEST(YDefaultStyleDefinition, TextIsReadableOnEverySurface)
{
    // Rendered gives the colour a surface shows after tinting, not the one written in the
    // definition. Without a third argument it takes the fill; the outline checks further down pass
    // "rectanglecolor" instead.
    Definition d;
    YColor text = Hex(d.At("colors")->GetRequiredAttribute("text"));
    // One text colour has to work on all of these, so changing it, or any single fill, must keep
    // each pair at a contrast of 7 or more. States are listed one by one because hovering, focus
    // and clicking change the fill under the same text.
    const char* const surfaces[] = {
        "window/image/normal", "panel/image/normal", "control/image/normal", "edit/image/normal",
        "edit/image/hl", "edit/image/focused", "edit/image/disabled", "menu/image/normal",
        "menu/selector/normal", "menu/selecteditem/normal", "button/image/normal", "button/image/hl",
        "button/image/focused", "button/image/focusedhl", "button/image/clicked", "button/image/clickedhl",
        "captionbutton/image/hl", "captionbutton/image/clicked", "tabset/item/normal", "tabset/item/hl",
        "tabset/selecteditem/normal", "menubar/image/normal", "menubar/item/hl", "menubar/selecteditem/normal",
        "listcontrol/selecteditem/normal", "listcontrol/selecteditem/focused", "tracker/image/normal",
        "tracker/selector/normal", "progressbar/image/normal", "progressbar/selector/normal"};
    for (const char* surface : surfaces)
        EXPECT_GE(Contrast(text, Rendered(d, surface)), 7.0) << surface;

    // Captions bring their own text colour, written on the caption set, so it is compared with the
    // strip of that same set and not with the general text colour.
    for (const char* body : kBodies)
        for (const char* caption : kCaptions) {
            std::string path = std::string(body) + "/" + caption;
            YColor captionText = Hex(d.At(path)->GetRequiredAttribute("captiontextcolor"));
            EXPECT_GE(Contrast(captionText, Rendered(d, path + "/normal")), 7.0) << path;
        }

    // The named colours are held to a lower bound than plain text and are compared with the
    // window's body alone.
    YColor body = Rendered(d, "window/image/normal");
    for (const char* name : {"red", "green", "blue", "shape"})
        EXPECT_GE(Contrast(Hex(d.At("colors")->GetRequiredAttribute(name)), body), 4.5) << name;

    // Field outlines and the accent ring stand out from white.
    const YColor white{0xFF, 0xFF, 0xFF, 0xFF};
    for (const char* outline : {"control/image/normal", "edit/image/normal", "button/image/focused",
                                "control/image/focused", "edit/image/focused"})
        EXPECT_GE(Contrast(Rendered(d, outline, "rectanglecolor"), white), 3.0) << outline;
}

TEST(YDefaultStyleDefinition, TintsKeepTheWrittenColoursWithTheDefaultMainColours)
{
    // Each written colour shares its hue with its main colour, so the default palette renders
    // what was written give or take the rounding of the hue round trip.
    Definition d;
    // This test guards the main colours and the written colours against drifting apart: a main
    // colour changed to another hue would tint the surfaces away from what the definition says.
    for (YXMLItem* set : ImageSets(d.root))
        for (YXMLItem* state : set->GetChildren()) {
            if (!IsState(*state))
                continue;
            for (const char* which : {"color", "rectanglecolor"}) {
                // The attribute is read from the state alone. A colour inherited from the set is
                // skipped here, so it is not compared.
                std::string written = Attribute(state, which);
                if (written.empty())
                    continue;
                YColor expected = Hex(Y(written));
                // PathOf puts one character in front of the path that Rendered does not take,
                // hence the substr.
                YColor rendered = Rendered(d, PathOf(state).substr(1), which);
                // Red, green and blue are compared one by one and alpha is left out. The casts to
                // int let the difference go below zero before abs. With a written D8, which is
                // 216, anything from 212 to 220 passes. The first pair spells out its type so that
                // the braced ones after it can convert to it.
                for (auto [a, b] : {std::pair{expected.R, rendered.R}, {expected.G, rendered.G}, {expected.B, rendered.B}})
                    EXPECT_LE(std::abs(int(a) - int(b)), 4) << PathOf(state) << " " << which;
            }
        }
}

// --- test 4 (base part): the base style loads the generated library whole ---

namespace {

struct Scale {
    double resize;
    // The side of a loaded icon or bitmap of that size: scaled below 1 and from 1.5 on.
    int Side(int side) const { return resize < 1 || resize >= 1.5 ? int(side * resize) : side; }
};

// The tests of this fixture run once for each scale. They start a style, use Rescale to start it
// again at the scale under test, and pass it to Check, so the base and the textured style meet the
// same expectations whether they load from the built-in block or from a file.
class YDefaultStyleLoad : public testing::TestWithParam<Scale> {
protected:
    // The embedded library is loaded for each test, but a style gets to see it only when the test
    // stores its address in gui.application.builtInResources. The tests that load from a file
    // leave that out.
    YDefaultStyleLoad()
    {
        YResourceBlock block = YGetEmbeddedResources();
        // The cast merely fits the const data to the parameter of AttachBuffer; the fixture itself
        // writes nothing through the stream.
        m_block.AttachBuffer(const_cast<void*>(block.data), block.size);
        builtIn.LoadFromMemory(m_block);
    }

    // The style has to be initialized at the given scale before this call. An ASSERT in here
    // returns from Check alone, so the calling test goes on with its next step after such a
    // failure.
    void Check(YBaseStyle& style, const Scale& scale)
    {
        EXPECT_DOUBLE_EQ(style.GetResizeX(), scale.resize);
        for (int i = 0; i < YBaseStyle::kIcons; ++i) {
            YBitmap* icon = style.GetStdIcon(i, nullptr, 0);
            // rfind with position 0 tests whether the name begins with "bullet". Bullets are drawn
            // at 12 and the other icons at 16, so at scale 1.5 the expected sides are 18 and 24.
            int side = scale.Side(std::string(YEnumNames<YStdIcon>::kNames[i]).rfind("bullet", 0) == 0 ? 12 : 16);
            EXPECT_EQ(icon->GetWidth(), side) << YEnumNames<YStdIcon>::kNames[i];
            EXPECT_EQ(icon->GetHeight(), side) << YEnumNames<YStdIcon>::kNames[i];
        }
        for (int i = 0; i < YBaseStyle::kBitmaps; ++i) {
            EXPECT_EQ(style.GetStdBitmap(i, nullptr, 0)->GetWidth(), scale.Side(32));
            EXPECT_EQ(style.GetStdBitmap(i, nullptr, 0)->GetHeight(), scale.Side(32));
        }
        for (int i = 0; i < YBaseStyle::kCursors; ++i) {
            YCursor* cursor = style.GetStdCursor(i, nullptr, 0);
            ASSERT_NE(cursor->GetImage(), nullptr) << i;
            EXPECT_EQ(cursor->GetImage()->GetWidth(), 32) << "cursors are never scaled";
            EXPECT_EQ(cursor->GetMinimumAlpha(), 128);
        }
        // The hot spots are compared with fixed numbers at all scales. They are positions inside
        // the unscaled 32 pixel image, and scaling them alone would move the point that clicks.
        EXPECT_EQ(style.GetStdCursor(int(YStdCursor::Pen), nullptr, 0)->GetHotSpotX(), 1);
        EXPECT_EQ(style.GetStdCursor(int(YStdCursor::Pen), nullptr, 0)->GetHotSpotY(), 30);
        EXPECT_EQ(style.GetStdCursor(int(YStdCursor::Move), nullptr, 0)->GetHotSpotX(), 15);
        for (int i = 0; i < YBaseStyle::kFonts; ++i) {
            YFont* font = style.GetStdFont(i, nullptr, 0);
            EXPECT_TRUE(font->IsLoaded()) << i;
            EXPECT_GT(font->GetLineHeight(), 0) << i;
        }
        // Default sizes scale, minimal ones do not.
        auto scaled = [&](int v) { return int(v * scale.resize); };
        // Each row holds the default width and height first and the minimal ones after them, all
        // as written in the definition at scale 1.
        struct SizeCase {
            YControlType type;
            int dx, dy, mx, my;
        } sizes[] = {{YControlType::Button, 80, 26, 28, 24},      {YControlType::Edit, 120, 24, 32, 22},
                     {YControlType::CheckBox, 20, 20, 20, 18},    {YControlType::ListBox, 160, 120, 48, 48},
                     {YControlType::MenuBar, 100, 24, 0, 22},     {YControlType::VScrollBar, 12, 48, 12, 24},
                     {YControlType::CaptionButton, 24, 18, 18, 14}};
        for (const SizeCase& c : sizes) {
            YBaseStyle::Size size = style.GetDefaultControlSize(c.type);
            YBaseStyle::Size minimal = style.GetMinimalControlSize(c.type);
            // The check mark column is the floor of a check box's width.
            int floorX = c.type == YControlType::CheckBox ? 20 : 0;
            // Fractions are cut off, not rounded: a button 26 high is 20 high at 0.8. There a
            // check box would be 16 wide, and the floor lifts it to 20, while its height stays at
            // 16 because the floor applies to the width only.
            EXPECT_EQ(size.x, std::max(scaled(c.dx), floorX)) << int(c.type);
            EXPECT_EQ(size.y, scaled(c.dy)) << int(c.type);
            EXPECT_EQ(minimal.x, c.mx) << int(c.type);
            EXPECT_EQ(minimal.y, c.my) << int(c.type);
        }
        // This metric stays 20 at all scales, which is why the floor used above for the check box
        // is a plain 20 as well.
        EXPECT_EQ(style.GetMetric(int(YStdMetric::CheckBoxIconSize)), 20);
        EXPECT_EQ(style.GetContentRendering(YControlType::Window).invert, 0);
        EXPECT_EQ(style.GetContentRendering(YControlType::Button).textShadowAlpha, 0);
    }

    // Needs a style that has been initialized once. The new scale is stored between two starts,
    // and what Check sees afterwards comes from the second one. Calling LoadSettings without the
    // Initialize that follows would leave the parts loaded at the former scale.
    void Rescale(YBaseStyle& style, YWindows* windows, double resize)
    {
        YXMLItem settings;
        settings.SetAttributeDouble("ResizeX", resize);
        settings.SetAttributeDouble("ResizeY", resize);
        // The scale alone: a textured style's settings would also choose a style file.
        style.YBaseStyle::LoadSettings(settings);
        style.Initialize(windows);
    }

    YTestSandbox sandbox;
    YHeadlessFixture gui;
    // The application keeps a pointer to this library, so it belongs to the fixture. The styles
    // are locals of the tests and are gone before the fixture's members are destroyed.
    YResourceLibrary builtIn;

private:
    YMemoryStream m_block;
};

} // namespace

TEST_P(YDefaultStyleLoad, FromTheBuiltInBlock)
{
    // The pointer has to be in place before the first Initialize, because that call already looks
    // for resources and HasResources is asserted right after it.
    gui.application.builtInResources = &builtIn;
    YTestBaseStyle style;
    style.Initialize(gui.windows.get());
    ASSERT_TRUE(style.HasResources());
    Rescale(style, gui.windows.get(), GetParam().resize);
    Check(style, GetParam());

    // Settings can be saved: the four main colours are in the definition.
    YXMLItem saved;
    style.SaveSettings(saved);
    EXPECT_EQ(Text(saved.GetAttribute("maincolor3", YString())), "2C6BD8FF");

    // A second start reads the same.
    style.Initialize(gui.windows.get());
    // No settings were loaded since Rescale, so the scale has to survive the restart, and icons or
    // sizes must not be scaled a second time on top of the first.
    Check(style, GetParam());
}

TEST_P(YDefaultStyleLoad, FromStyleFileInTheCurrentDirectory)
{
    // The library is generated afresh from the assets and not taken from the embedded block, so
    // this test covers the generator's output as well as the way through the file.
    ystylegen::Output output = ystylegen::Generate(ystylegen::ReadAssets(Y_STYLE_ASSETS));
    sandbox.WriteFile("ystyle.yrf", output.library);
    // The style looks for "ystyle.yrf" in the current directory, so the process has to be inside
    // the sandbox before Initialize runs.
    ASSERT_EQ(chdir(sandbox.Path().c_str()), 0);
    YTestBaseStyle style;
    // There is no window system and no built-in library set in this test, so the resources have to
    // come from the file.
    style.Initialize(nullptr);
    ASSERT_TRUE(style.HasResources());
    Rescale(style, nullptr, GetParam().resize);
    Check(style, GetParam());
}

namespace {

// Everything the textured style reads beyond the base, against the tables of the definition.
void CheckTextured(YTexturedStyle& style, const Scale& scale)
{
    // A missing image loads as 1 x 1 without a word: no bitmap of any set may be that small.
    const std::pair<const char*, const YStyleImageSet*> sets[] = {
        {"window", &style.window.image},         {"window small", &style.window.smallCaption},
        {"window normal", &style.window.normalCaption}, {"window large", &style.window.largeCaption},
        {"panel", &style.panel.image},           {"panel large", &style.panel.largeCaption},
        {"control", &style.control.image},       {"control large", &style.control.largeCaption},
        {"edit", &style.edit.image},             {"menu", &style.menu.image},
        {"button", &style.button.image},         {"captionbutton", &style.captionButton.image},
        {"checkbox", &style.checkBox.image},     {"checkbox on", &style.checkBox.on},
        {"checkbox off", &style.checkBox.off},   {"checkbox grayed", &style.checkBox.grayed},
        {"radio on", &style.radioButton.on},     {"radio off", &style.radioButton.off},
        {"radio grayed", &style.radioButton.grayed},
        {"tracker", &style.tracker.image},       {"tracker selector", &style.tracker.selector},
        {"progress", &style.progressBar.image},  {"progress selector", &style.progressBar.selector},
        {"rotator", &style.rotator.image},       {"rotator selector", &style.rotator.selector},
        {"knob", &style.knob.image},             {"knob button", &style.knob.valueButton},
        {"knob selector", &style.knob.selector}, {"hscrollbar", &style.hScrollBar.image},
        {"hscroll locator", &style.hScrollBar.locator}, {"vscroll locator", &style.vScrollBar.locator},
        {"tabset item", &style.tabSet.item},     {"tabset selected", &style.tabSet.selectedItem},
        {"menubar", &style.menuBar.image},       {"menubar item", &style.menuBar.item},
        {"list selector", &style.listSelector},  {"list selected", &style.listSelectedItem},
        {"menu selector", &style.menuSelector},  {"menu selected", &style.menuSelectedItem},
        {"splitter v", &style.splitterVertical}, {"splitter h", &style.splitterHorizontal}};
    // Counting the images keeps the size check below honest: if the sets held no images at all,
    // the inner loop would not run and nothing would fail.
    int images = 0;
    for (const auto& [name, set] : sets) {
        EXPECT_TRUE(set->states[YStyleImageSet::Normal].present) << name;
        for (const YStyleImageState& state : set->states)
            for (const auto& image : state.images) {
                ++images;
                EXPECT_GT(image->bitmap.GetWidth() * image->bitmap.GetHeight(), 1) << name;
            }
    }
    // The definition tests ask for a bitmap in the normal state of eleven sets: three check marks,
    // three radio marks, and five for the knob and the rotator. A total of 11 therefore leaves one
    // image for each and none in another set.
    EXPECT_EQ(images, 11) << "marks, radio marks, dials, dots and the knob frame";
    // The size is fixed here although the standard icons of the same size follow the scale in
    // Check.
    for (const YBitmap* icon : {&style.controlCheckIcons.on, &style.controlCheckIcons.off,
                                &style.controlCheckIcons.grayed}) {
        EXPECT_EQ(icon->GetWidth(), 16) << "check icons are never scaled";
        EXPECT_EQ(icon->GetHeight(), 16);
    }

    // Caption bars: heights scaled, painted over exactly their height, top border unscaled.
    const int written[] = {0, 20, 24, 28};
    // Each type is paired with the top border that GetCaptionHeight adds on request. The caption
    // types 1, 2 and 3 are small, normal and large, and they index the table above, whose first
    // entry is just a filler.
    for (auto [type, top] : {std::pair{YControlType::Window, 8}, {YControlType::Panel, 4},
                             {YControlType::Control, 4}, {YControlType::ListBox, 4},
                             {YControlType::TreeControl, 4}, {YControlType::Edit, 4},
                             {YControlType::Switcher, 4}, {YControlType::Menu, 4}})
        for (int captionType = 1; captionType <= 3; ++captionType) {
            const YStyleCaptionSet* caption = style.FindCaptionSet(int(type), captionType);
            ASSERT_NE(caption, nullptr) << int(type) << " " << captionType;
            // The fraction is cut off as for the control sizes: at 0.8 the heights are 16, 19 and
            // 22, at 1.5 they are 30, 36 and 42.
            const int height = int(written[captionType] * scale.resize);
            EXPECT_EQ(caption->captionHeight, height) << int(type) << " " << captionType;
            EXPECT_EQ(caption->captionImageHeight, height) << int(type) << " " << captionType;
            // The strip may be higher than the caption but not lower, or its lower part would stay
            // unpainted. The largest need is 28 at scale 2, which takes 56.
            EXPECT_GE(caption->states[YStyleImageSet::Normal].height, height) << "strip painted whole";
            // With false the top border is added to the height and with true it is left out. A
            // large window caption at 1.5 gives 50 and 42. The border is added after scaling, so
            // it is the same at all scales.
            EXPECT_EQ(style.GetCaptionHeight(int(type), captionType, false), height + top);
            EXPECT_EQ(style.GetCaptionHeight(int(type), captionType, true), height);
        }
    // A type without caption bars gives a null pointer, so callers have to test the result before
    // using it.
    EXPECT_EQ(style.FindCaptionSet(int(YControlType::Button), 3), nullptr);
    EXPECT_EQ(style.window.largeCaption.captionFont, int(YStdFont::Bold));
    EXPECT_EQ(style.window.smallCaption.captionFont, int(YStdFont::Normal));

    // The frame table.
    struct FrameCase {
        YControlType type;
        // The border comes first and the content offset second, each as x and y. The numbers are
        // compared as they stand at all scales, so neither of them may be scaled.
        int bx, by, ox, oy;
    } const frames[] = {
        {YControlType::Window, 8, 8, 0, 0},       {YControlType::Panel, 6, 6, 0, 0},
        {YControlType::Control, 1, 1, 0, 0},      {YControlType::ListBox, 1, 1, 0, 0},
        {YControlType::TreeControl, 1, 1, 0, 0},  {YControlType::Edit, 4, 3, 0, 0},
        {YControlType::Switcher, 4, 3, 0, 0},     {YControlType::Menu, 1, 3, 0, 0},
        {YControlType::Button, 2, 2, 0, 0},       {YControlType::CaptionButton, 0, 0, 0, 0},
        {YControlType::CheckBox, 0, 0, 0, 0},     {YControlType::Tracker, 0, 0, 0, 0},
        {YControlType::ProgressBar, 0, 0, 0, 0},  {YControlType::Rotator, 0, 0, 0, 0},
        {YControlType::Knob, 20, 0, 20, 0},       {YControlType::HScrollBar, 0, 0, 0, 0},
        {YControlType::VScrollBar, 0, 0, 0, 0},   {YControlType::TabSet, 0, 0, 0, 0},
        {YControlType::MenuBar, 2, 0, 0, 0},      {YControlType::Static, 0, 0, 0, 0},
        {YControlType::Empty, 0, 0, 0, 0},        {YControlType::NoBackground, 0, 0, 0, 0}};
    for (const FrameCase& f : frames) {
        // The start value -1 is in no row of the table, so a size that GetBorderSizes leaves unset
        // shows up as a difference and does not pass for a zero.
        int x = -1, y = -1;
        style.GetBorderSizes(int(f.type), 0, x, y);
        const YTexturedStyle::FrameEntry& entry = style.GetFrameEntry(f.type);
        // Comparing arrays puts all four numbers into one message. The extra parentheses are
        // needed because the macro would otherwise split its arguments at the commas inside the
        // braces.
        EXPECT_EQ((std::array{x, y, entry.contentOffsetX, entry.contentOffsetY}),
                  (std::array{f.bx, f.by, f.ox, f.oy}))
            << int(f.type);
    }

    // The knob is as large as its value button; only its height follows the scale.
    const YBaseStyle::Size knob = style.GetDefaultControlSize(YControlType::Knob);
    EXPECT_EQ(knob.x, 40);
    EXPECT_EQ(knob.y, int(40 * scale.resize));
    EXPECT_EQ(style.hScrollBar.minimalLocatorLength, 20);
    EXPECT_EQ(style.vScrollBar.minimalLocatorLength, 20);
    EXPECT_EQ(style.hScrollBar.arrowSize, 0);
}

} // namespace

TEST_P(YDefaultStyleLoad, TheTexturedStyleLoadsEveryPartFromTheBuiltInBlock)
{
    gui.application.builtInResources = &builtIn;
    YTexturedStyle style;
    // A load that fails throws, and catching it here puts the text of the exception into the
    // test's report. FAIL also returns, so the checks below do not run on a style that is half
    // loaded.
    try {
        style.Initialize(gui.windows.get());
        Rescale(style, gui.windows.get(), GetParam().resize);
    } catch (const YException& e) {
        FAIL() << Text(e.message);
    }
    Check(style, GetParam());
    CheckTextured(style, GetParam());
    YStyleDescription description;
    style.GetDescription(description);
    EXPECT_FALSE(description.name.IsEmpty());

    // Settings can be saved, and a second start reads the same.
    YXMLItem saved;
    ASSERT_NO_THROW(style.SaveSettings(saved));
    EXPECT_EQ(Text(saved.GetAttribute("maincolor0", YString())), "E6EAF0FF");
    // As with the base style, the scale set by Rescale has to hold over this restart, and the sets
    // must not gather their images twice: CheckTextured expects a total of 11 again.
    style.Initialize(gui.windows.get());
    Check(style, GetParam());
    CheckTextured(style, GetParam());
}

TEST_P(YDefaultStyleLoad, TheTexturedStyleLoadsEveryPartFromStyleFileInTheCurrentDirectory)
{
    // The built-in library is not set in this test although the window system is passed on, so the
    // textured parts are read from the file too.
    ystylegen::Output output = ystylegen::Generate(ystylegen::ReadAssets(Y_STYLE_ASSETS));
    sandbox.WriteFile("ystyle.yrf", output.library);
    ASSERT_EQ(chdir(sandbox.Path().c_str()), 0);
    YTexturedStyle style;
    try {
        style.Initialize(gui.windows.get());
        Rescale(style, gui.windows.get(), GetParam().resize);
    } catch (const YException& e) {
        FAIL() << Text(e.message);
    }
    Check(style, GetParam());
    CheckTextured(style, GetParam());
}

// The scales cover each branch of Side: 0.8 below 1, 1.0 unscaled, 1.5 right on the limit where
// enlarging starts, and 2.0, up to which the caption strips are high enough.
INSTANTIATE_TEST_SUITE_P(Scales, YDefaultStyleLoad,
                         testing::Values(Scale{0.8}, Scale{1.0}, Scale{1.5}, Scale{2.0}),
                         [](const testing::TestParamInfo<Scale>& info) {
                             // A test name may hold letters and digits but no point, and it has to
                             // be unique. The factor 10 turns 0.8 into "Resize8" and 1.5 into
                             // "Resize15"; two scales that differ only in the second decimal would
                             // collide.
                             return "Resize" + std::to_string(int(info.param.resize * 10));
                         });
