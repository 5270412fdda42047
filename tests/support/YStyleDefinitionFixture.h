/*
 * Builds a style library in memory for tests of style loading. The constructor fills an index tree
 * with colours, sizes and fonts and a map with the resources they need; a test then edits either
 * one. Pack joins the resource bytes into one block, writes each entry's place into the index and
 * returns the saved library, and LoadInto hands that to a style. The list of places is rebuilt on
 * each Pack, so edits belong in the map and not in that list.
 */
#pragma once
// Test helper: a small but complete style definition and the writer that packs it, with
// generated TGA images and a DejaVu font, into a ".yrf" library. Tests change the definition (or
// the resources) before packing to show one behaviour. YTestBaseStyle is a base style whose
// drawing operations answer nothing and whose frames and captions are all 0.
#include "core/YRect.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "styles/YBaseStyle.h"
#include "tests/support/YReadFile.h"
#include "tests/support/YTestZlib.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A 32-bit top-down TGA of width x height, every pixel BGRA.
inline std::string YTestTGA(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    // The header is 18 bytes; those left at zero mean no image id, no colour map and an origin of
    // 0,0.
    std::string bytes(18, '\0');
    // Type 2 is uncompressed true colour.
    bytes[2] = 2;
    bytes[12] = char(width & 0xFF);
    // Sizes are stored low byte first: a width of 300 (0x012C) becomes 0x2C, 0x01. Two bytes hold
    // at most 65535.
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF);
    bytes[15] = char(height >> 8);
    bytes[16] = 32;
    // Bits per pixel, matching the four bytes written for each one below.
    bytes[17] = 0x28;
    // 0x20 puts the top row first and the low bits announce 8 bits of alpha.
    for (int i = 0; i < width * height; ++i)
        bytes += std::string{char(b), char(g), char(r), char(a)};
    // A 4 x 4 image is 18 + 4 * 4 * 4 = 82 bytes long.
    return bytes;
}

inline const std::string& YTestFontBytes()
{
    // The file is read on the first call and kept until the program ends, so the reference stays
    // valid. If the read throws, nothing is kept and the next call tries again.
    static const std::string bytes = [] {
        std::string data = YReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (data.empty())
            throw std::runtime_error("DejaVuSans.ttf is missing (fonts-dejavu-core)");
        return data;
    }();
    return bytes;
}

class YStyleDefinitionFixture {
public:
    struct Entry {
        std::string bytes;  // as stored
        // Only a note for the index: Pack does not compress. Whoever sets bytes directly must set
        // this to match them.
        bool compressed = false;
        std::map<std::string, std::string> attributes;
    };

    YStyleDefinitionFixture()
    {
        definition.name = "ystyle";
        // Colours are eight hex digits in the order red, green, blue, alpha, so "FF000080" is red
        // at about half opacity.
        definition.SetAttribute("iconcolor", "102030FF");
        definition.SetAttribute("maincolor0", "FF000080");
        definition.SetAttribute("maincolor1", "00FF0080");
        definition.SetAttribute("maincolor2", "0000FF80");
        definition.SetAttribute("maincolor3", "80808080");
        definition.SetAttribute("deflayoutspace", "4");
        definition.SetAttribute("alphaenabled", "255");
        definition.SetAttribute("alphadisabled", "128");
        definition.SetAttribute("checkboxiconsize", "14");
        definition.SetAttribute("vsplittersize", "6");
        definition.SetAttribute("hsplittersize", "6");
        YXMLItem* defaults = definition.AddSubItem("defaultcontrolsizes");
        defaults->SetAttribute("x", "40");
        defaults->SetAttribute("y", "20");
        defaults->SetAttribute("buttonx", "80");
        YXMLItem* minimals = definition.AddSubItem("minimalcontrolsizes");
        minimals->SetAttribute("x", "10");
        minimals->SetAttribute("y", "8");
        YXMLItem* colors = definition.AddSubItem("colors");
        const char* const colorValues[8][2] = {
            {"text", "000000EC"},  {"shape", "404040FF"}, {"highlight", "3366CCFF"},
            {"light", "E0E0E0FF"}, {"dark", "202020FF"},  {"red", "FF0000FF"},
            {"green", "00FF00FF"}, {"blue", "0000FFFF"}};
        for (const auto& [name, value] : colorValues)
            colors->SetAttribute(name, value);
        YXMLItem* fonts = definition.AddSubItem("fonts");
        // All seven fonts name the same resource, so one font file serves them all.
        for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
            YXMLItem* font = fonts->AddSubItem(name);
            font->SetAttribute("id", "fontsans");
            font->SetAttribute("height", "12");
        }
        AddResource("fontsans", YTestFontBytes(), false);
        int index = 0;
        // Taking the names from the enum gives every standard cursor an image, including any added
        // later.
        for (const char* name : YEnumNames<YStdCursor>::kNames) {
            // Every other cursor stored compressed, so both ways of reading are used.
            AddResource(std::string("cursor") + name, YTestTGA(4, 4, 0, 0, 0, 255), index++ % 2);
        }
        AddResource("iconleft", YTestTGA(8, 6, 10, 20, 30, 255), true);
        AddResource("bitmapyes", YTestTGA(16, 16, 1, 2, 3, 255), false);
    }

    void AddResource(const std::string& id, const std::string& bytes, bool compressed)
    {
        // An id that exists already gets new bytes and a new flag but keeps its extra attributes.
        Entry& entry = resources[id];
        entry.compressed = compressed;
        entry.bytes = compressed ? YTestZlib(bytes) : bytes;
    }

    // The library's bytes: the definition as its index with a "resources" list for the entries.
    std::string Pack()
    {
        // Drops the list of an earlier Pack; otherwise the index would hold two, the first with
        // old offsets.
        definition.DeleteSubItems("resources");
        YXMLItem* list = definition.AddSubItem("resources");
        std::string data;
        // The map is sorted by id, so the layout does not depend on the order of adding. Offsets
        // count from the start of the data block: entries of 82 and 50 bytes lie at 0 and 82.
        for (const auto& [id, entry] : resources) {
            YXMLItem* item = list->AddSubItem(YString::FromBytes(("resource" + id).c_str()));
            item->SetAttribute("id", YString::FromBytes(id.c_str()));
            item->SetInt64Attribute("offset", int64_t(data.size()));
            // The length as stored, which for a compressed entry is not the length of the
            // original.
            item->SetInt64Attribute("size", int64_t(entry.bytes.size()));
            item->SetAttribute("compressed", entry.compressed ? "1" : "0");
            for (const auto& [name, value] : entry.attributes)
                item->SetAttribute(YString::FromBytes(name.c_str()),
                                   YString::FromBytes(value.c_str()));
            data += entry.bytes;
        }
        // Resized even when there are no resources, so that no bytes of an earlier Pack remain.
        definition.GetData().Resize(int(data.size()));
        if (!data.empty())
            std::copy(data.begin(), data.end(), definition.GetData().GetData());
        YMemoryStream out;
        definition.Save(out);
        YSharedByteBuffer block = out.GetSharedBuffer();
        // The length is passed explicitly because the bytes contain zeros, which would otherwise
        // end the string.
        return std::string(reinterpret_cast<const char*>(block.GetData()), size_t(out.GetSize()));
    }

    // Loads the packed library into style.
    void LoadInto(YBaseStyle& style)
    {
        // Packs afresh, so changes made since the last load are included.
        std::string bytes = Pack();
        YMemoryStream stream;
        stream.Write(bytes.data(), int(bytes.size()));
        // Writing leaves the position at the end; without going back the style would find nothing
        // to read.
        stream.Seek(0, Y_SEEK_BEGIN);
        style.LoadLibrary(stream);
    }

    YResourceLibrary definition;  // its index is the definition; its data is filled by Pack
    std::map<std::string, Entry> resources;
};

// Keeps the loading of YBaseStyle as it is, so a test can load a packed library and look at what
// the base class made of it.
class YTestBaseStyle : public YBaseStyle {
public:
    void GetDescription(YStyleDescription& out) override { out.name = "YTestBaseStyle"; }
    void DrawControl(YControl*, YDrawer&) override {}
    void GetContentMove(YControl*, YRect&) override {}
    long double GetValueFromPosition(YControl*, int) override { return 0; }
    void GetValueButtonRect(YRect& out, YControl*) override { out = YRect(); }
    int HandleScrollBarMouse(YControl*, YSystemEvent&) override { return 0; }
    int GetScrollBarCursor(YControl*, int, int) override { return 0; }
    void DrawCheckIcon(YControl*, YDrawer&, int, const YRect&) override {}
    void DrawItem(YControl*, YDrawer&, const YRect&, int, bool) override {}
    void DrawTreeCross(YControl*, YDrawer&, const YRect&, int, int, bool) override {}
    void DrawTreeLine(YControl*, YDrawer&, int, int, int, int) override {}
    void DrawTabItem(YControl*, YDrawer&, int, int, int, int, bool) override {}
    void DrawMenuBarItem(YControl*, YDrawer&, int, int, int, int, bool, bool) override {}
    void DrawSplitter(YControl*, YDrawer&, int, int, int, int, int, bool) override {}
    int GetCaptionHeight(int, int, bool) override { return 0; }
    void GetBorderSizes(int, int, int& x, int& y) override { x = y = 0; }
};
