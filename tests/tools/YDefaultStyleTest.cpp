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
#include "tools/ystylegen/YStyleGenerator.h"
#include "ui/YControlEnums.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Text(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

YString Y(const std::string& text) { return YString::FromBytes(text.c_str()); }

class Definition {
public:
    Definition() { root.LoadFromFile(Y(std::string(Y_STYLE_ASSETS) + "/definition.xml")); }

    // The element at a path of names ("window/image/normal"), or null.
    YXMLItem* At(const std::string& path) const
    {
        YXMLItem* item = const_cast<YXMLItem*>(&root);
        size_t start = 0;
        while (item && start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            item = item->FindSubItem(Y(name));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return item;
    }

    YXMLItem root;
};

const char* const kStates[] = {"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};
const char* const kBodies[] = {"window", "panel", "control", "edit", "menu"};
const char* const kCaptions[] = {"smallcaption", "normalcaption", "largecaption"};

bool IsState(const YXMLItem& item)
{
    for (const char* state : kStates)
        if (YString::CompareNoCase(item.name, Y(state)) == 0)
            return true;
    return false;
}

// Every image set of the definition: the elements that hold a "normal" state.
std::vector<YXMLItem*> ImageSets(const YXMLItem& root)
{
    std::vector<YXMLItem*> sets;
    YXMLTreeWalker walker;
    walker.Reset(const_cast<YXMLItem*>(&root));
    while (YXMLItem* item = walker.Next())
        if (!IsState(*item) && item->FindSubItem("normal"))
            sets.push_back(item);
    return sets;
}

std::string PathOf(const YXMLItem* item)
{
    std::string path;
    for (; item && item->parent; item = item->parent)
        path = "/" + Text(item->name) + path;
    return path;
}

// --- colours as the textured style renders them ---

double Luminance(YColor c)
{
    auto linear = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.R) + 0.7152 * linear(c.G) + 0.0722 * linear(c.B);
}

double Contrast(YColor a, YColor b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

YColor Hex(const YString& text) { return YColorFromHexText(text); }

std::string Attribute(YXMLItem* item, const char* name)
{
    return item && item->HasAttribute(name) ? Text(item->GetAttribute(name, YString())) : std::string();
}

// A state's fill ("color") or outline ("rectanglecolor") tinted towards the main colours as the
// state's own or its set's tint attributes say, then blended opaque once onto the window.
YColor Rendered(const Definition& definition, const std::string& statePath, const char* which = "color")
{
    YXMLItem* state = definition.At(statePath);
    EXPECT_NE(state, nullptr) << statePath;
    if (!state)
        return {};
    YXMLItem* set = state->parent;
    std::string written = Attribute(state, which);
    if (written.empty())
        written = Attribute(set, which);
    EXPECT_FALSE(written.empty()) << statePath << " has no " << which;
    YBitmap pixel;
    pixel.Create(YSize{1, 1}, true);
    pixel.GetPixels()[0] = Hex(Y(written));
    auto read = [&](const std::string& name, const std::string& fallback) {
        std::string value = Attribute(state, name.c_str());
        if (value.empty())
            value = Attribute(set, name.c_str());
        return value.empty() ? fallback : value;
    };
    bool keepSaturation = read("colorizewithsaturation", "1") != "0";
    for (int i = 0; i < 4; ++i) {
        int strength = std::stoi(read("changecolortomain" + std::to_string(i), "0"));
        if (!strength)
            continue;
        YColor tint = Hex(definition.root.GetRequiredAttribute(Y("maincolor" + std::to_string(i))));
        tint.A = uint8_t((strength * (tint.A + 1)) >> 8);
        if (keepSaturation)
            pixel.ColorizeWithSaturation(tint);
        else
            pixel.Colorize(tint);
    }
    YColor out = pixel.GetPixels()[0];
    // An opaque alphablended fill keeps (c x 255) >> 8 of each channel.
    for (uint8_t* channel : {&out.R, &out.G, &out.B})
        *channel = uint8_t((*channel * 255) >> 8);
    return out;
}

} // namespace

// --- test 2: the definition holds what the readers require and avoids the traps ---

TEST(YDefaultStyleDefinition, HoldsEveryRequiredElementAndAttribute)
{
    Definition d;
    YXMLItem& root = d.root;
    for (const char* name : {"iconcolor", "maincolor0", "maincolor1", "maincolor2", "maincolor3", "ResizeX", "ResizeY"})
        EXPECT_TRUE(root.HasAttribute(name)) << name;
    for (const char* name : YEnumNames<YStdMetric>::kNames)
        EXPECT_TRUE(root.HasAttribute(name)) << name;
    ASSERT_NE(d.At("resources"), nullptr);
    EXPECT_EQ(d.At("resources")->GetChildCount(), 0);

    // Every per-type size in both tables, or the minimal size falls back to the default one.
    for (const char* table : {"defaultcontrolsizes", "minimalcontrolsizes"}) {
        YXMLItem* sizes = d.At(table);
        ASSERT_NE(sizes, nullptr) << table;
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
    for (const char* bar : {"hscrollbar", "vscrollbar"})
        EXPECT_EQ(Attribute(d.At(bar), "arrowsize"), "0") << bar;
    for (const char* name : {"iconon", "iconoff", "icongrayed"})
        EXPECT_TRUE(d.At("controlcheckbox")->HasAttribute(name)) << name;
    for (const char* name : {"linecolor", "fillcolor", "parentcrossoffset"})
        EXPECT_TRUE(d.At("treecontrol")->HasAttribute(name)) << name;
}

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
            if (fill.empty())
                fill = Attribute(set, "color");
            if (!fill.empty() && fill != "00000000") {
                EXPECT_EQ(Attribute(state, "Gradient"), "0") << PathOf(state);
            }
        }
    }
    // Caption strips are painted to the state's height: enough for every caption up to scale 2.
    for (const char* body : kBodies)
        for (const char* caption : kCaptions) {
            YXMLItem* set = d.At(std::string(body) + "/" + caption);
            int height = std::stoi(Attribute(set, "height") + "0") / 10;
            EXPECT_GE(height, 2 * std::stoi(Attribute(set, "captionheight"))) << body << "/" << caption;
        }
    // A part's own "image" set with a size would raise every control of its type to it.
    for (YXMLItem* part : d.root.GetChildren()) {
        YXMLItem* image = part->FindSubItem("image");
        if (!image || !image->FindSubItem("normal"))
            continue;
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
                EXPECT_EQ(Attribute(state, "color").substr(6), "FF") << PathOf(state);
            }
    }
    // Check marks are drawn into a whole column: bitmaps only, no fill or outline.
    for (const char* part : {"checkbox", "radiobutton"})
        for (const char* mark : {"on", "off", "grayed"}) {
            std::string path = std::string(part) + "/" + mark;
            EXPECT_NE(d.At(path + "/normal/image"), nullptr) << path;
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
    Definition d;
    YColor text = Hex(d.At("colors")->GetRequiredAttribute("text"));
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

    for (const char* body : kBodies)
        for (const char* caption : kCaptions) {
            std::string path = std::string(body) + "/" + caption;
            YColor captionText = Hex(d.At(path)->GetRequiredAttribute("captiontextcolor"));
            EXPECT_GE(Contrast(captionText, Rendered(d, path + "/normal")), 7.0) << path;
        }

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
    for (YXMLItem* set : ImageSets(d.root))
        for (YXMLItem* state : set->GetChildren()) {
            if (!IsState(*state))
                continue;
            for (const char* which : {"color", "rectanglecolor"}) {
                std::string written = Attribute(state, which);
                if (written.empty())
                    continue;
                YColor expected = Hex(Y(written));
                YColor rendered = Rendered(d, PathOf(state).substr(1), which);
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

class YDefaultStyleLoad : public testing::TestWithParam<Scale> {
protected:
    YDefaultStyleLoad()
    {
        YResourceBlock block = YGetEmbeddedResources();
        m_block.AttachBuffer(const_cast<void*>(block.data), block.size);
        builtIn.LoadFromMemory(m_block);
    }

    void Check(YTestBaseStyle& style, const Scale& scale)
    {
        EXPECT_DOUBLE_EQ(style.GetResizeX(), scale.resize);
        for (int i = 0; i < YBaseStyle::kIcons; ++i) {
            YBitmap* icon = style.GetStdIcon(i, nullptr, 0);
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
            EXPECT_EQ(size.x, std::max(scaled(c.dx), floorX)) << int(c.type);
            EXPECT_EQ(size.y, scaled(c.dy)) << int(c.type);
            EXPECT_EQ(minimal.x, c.mx) << int(c.type);
            EXPECT_EQ(minimal.y, c.my) << int(c.type);
        }
        EXPECT_EQ(style.GetMetric(int(YStdMetric::CheckBoxIconSize)), 20);
        EXPECT_EQ(style.GetContentRendering(YControlType::Window).invert, 0);
        EXPECT_EQ(style.GetContentRendering(YControlType::Button).textShadowAlpha, 0);
    }

    void Rescale(YTestBaseStyle& style, YWindows* windows, double resize)
    {
        YXMLItem settings;
        settings.SetAttributeDouble("ResizeX", resize);
        settings.SetAttributeDouble("ResizeY", resize);
        style.LoadSettings(settings);
        style.Initialize(windows);
    }

    YTestSandbox sandbox;
    YHeadlessFixture gui;
    YResourceLibrary builtIn;

private:
    YMemoryStream m_block;
};

} // namespace

TEST_P(YDefaultStyleLoad, FromTheBuiltInBlock)
{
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
    Check(style, GetParam());
}

TEST_P(YDefaultStyleLoad, FromStyleFileInTheCurrentDirectory)
{
    ystylegen::Output output = ystylegen::Generate(ystylegen::ReadAssets(Y_STYLE_ASSETS));
    sandbox.WriteFile("ystyle.yrf", output.library);
    ASSERT_EQ(chdir(sandbox.Path().c_str()), 0);
    YTestBaseStyle style;
    style.Initialize(nullptr);
    ASSERT_TRUE(style.HasResources());
    Rescale(style, nullptr, GetParam().resize);
    Check(style, GetParam());
}

TEST_P(YDefaultStyleLoad, TheTexturedStyleLoadsEveryPart)
{
    gui.application.builtInResources = &builtIn;
    YTexturedStyle style;
    try {
        style.Initialize(gui.windows.get());
    } catch (const YException& e) {
        FAIL() << Text(e.message);
    }
    YXMLItem settings;
    settings.SetAttributeDouble("ResizeX", GetParam().resize);
    settings.SetAttributeDouble("ResizeY", GetParam().resize);
    // The scale alone: the textured settings would also look for a style file.
    style.YBaseStyle::LoadSettings(settings);
    ASSERT_NO_THROW(style.Initialize(gui.windows.get()));
    EXPECT_DOUBLE_EQ(style.GetResizeX(), GetParam().resize);
}

INSTANTIATE_TEST_SUITE_P(Scales, YDefaultStyleLoad,
                         testing::Values(Scale{0.8}, Scale{1.0}, Scale{1.5}, Scale{2.0}),
                         [](const testing::TestParamInfo<Scale>& info) {
                             return "Resize" + std::to_string(int(info.param.resize * 10));
                         });
