#pragma once
// Test helper of the default style's tests: its committed definition read as it is written, and
// the colours the textured style renders for a state of it with the default main colours.
#include "core/YColor.h"
#include "core/YString.h"
#include "core/YTextConversion.h"
#include "graphics/YBitmap.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ydefaultstyle {

inline std::string Text(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

inline YString Y(const std::string& text) { return YString::FromBytes(text.c_str()); }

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

inline const char* const kStates[] = {"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};
inline const char* const kBodies[] = {"window", "panel", "control", "edit", "menu"};
inline const char* const kCaptions[] = {"smallcaption", "normalcaption", "largecaption"};

inline bool IsState(const YXMLItem& item)
{
    for (const char* state : kStates)
        if (YString::CompareNoCase(item.name, Y(state)) == 0)
            return true;
    return false;
}

// Every image set of the definition: the elements that hold a "normal" state.
inline std::vector<YXMLItem*> ImageSets(const YXMLItem& root)
{
    std::vector<YXMLItem*> sets;
    YXMLTreeWalker walker;
    walker.Reset(const_cast<YXMLItem*>(&root));
    while (YXMLItem* item = walker.Next())
        if (!IsState(*item) && item->FindSubItem("normal"))
            sets.push_back(item);
    return sets;
}

inline std::string PathOf(const YXMLItem* item)
{
    std::string path;
    for (; item && item->parent; item = item->parent)
        path = "/" + Text(item->name) + path;
    return path;
}

// --- colours as the textured style renders them ---

inline double Luminance(YColor c)
{
    auto linear = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.R) + 0.7152 * linear(c.G) + 0.0722 * linear(c.B);
}

inline double Contrast(YColor a, YColor b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline YColor Hex(const YString& text) { return YColorFromHexText(text); }

inline std::string Attribute(YXMLItem* item, const char* name)
{
    return item && item->HasAttribute(name) ? Text(item->GetAttribute(name, YString())) : std::string();
}

// A state's fill ("color") or outline ("rectanglecolor") tinted towards the main colours as the
// state's own or its set's tint attributes say, then blended opaque once onto the window.
inline YColor Rendered(const Definition& definition, const std::string& statePath, const char* which = "color")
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

} // namespace ydefaultstyle
