#include "tools/ystylegen/YStyleGenerator.h"

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZLibStream.h"
#include "io/xml/YXMLItem.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace ystylegen {

namespace {

// The standard cursors in the order of their enumeration.
const char* const kCursorNames[] = {"arrow", "wait",      "cross", "ibeam",     "link",
                                    "no",    "pen",       "eraser", "selection", "move",
                                    "size",  "arrowud",   "arrowlr", "hollow"};

const char* const kStateNames[] = {"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};

std::string Text(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

YString Y(const std::string& text) { return YString::FromBytes(text.c_str(), int(text.size())); }

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool Is(const YXMLItem& item, const char* name) { return Lower(Text(item.name)) == name; }

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw GeneratorError("cannot read '" + path + "'");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Bytes(YMemoryStream& stream)
{
    YSharedByteBuffer buffer = stream.GetSharedBuffer();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size_t(stream.GetSize()));
}

std::string Deflate(const std::string& bytes)
{
    YMemoryStream out;
    YZLibStream zlib(&out, 1, 100);
    zlib.Write(bytes.data(), int(bytes.size()));
    zlib.Terminate();
    zlib.Close();
    return Bytes(out);
}

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

struct Entry {
    std::string id;
    std::string stored;
    bool compressed = false;
    std::vector<std::pair<std::string, std::string>> attributes;
};

Entry ImageEntry(const Image& image)
{
    return {image.id, Deflate(EncodeTGA(image)), true, {}};
}

void RequireSize(const Image& image, int width, int height)
{
    if (image.width != width || image.height != height)
        throw GeneratorError("'" + image.id + "' is " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + ", it must be " + std::to_string(width) +
                             " x " + std::to_string(height));
}

void CheckCursor(const Cursor& cursor)
{
    const Image& image = cursor.image;
    RequireSize(image, 32, 32);
    if (cursor.hotX < 0 || cursor.hotY < 0 || cursor.hotX >= image.width || cursor.hotY >= image.height)
        throw GeneratorError("the hot spot of '" + image.id + "' (" + std::to_string(cursor.hotX) + ", " +
                             std::to_string(cursor.hotY) + ") lies outside the cursor");
    bool visible = false;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        visible = visible || image.rgba[i] >= kCursorMinAlpha;
    if (!visible)
        throw GeneratorError("cursor '" + image.id + "' has no visible pixel");
}

// The resources in their fixed order; refuses missing, unknown, doubled or missized images.
std::vector<Entry> BuildEntries(const Assets& assets)
{
    std::vector<Image> images = ParseImages(assets.images, "images.txt");
    std::vector<Cursor> cursors = ParseCursors(assets.cursors, "cursors.txt");
    std::map<std::string, const Image*> byId;
    for (const Image& image : images)
        if (!byId.emplace(Lower(image.id), &image).second)
            throw GeneratorError("image '" + image.id + "' is described twice");

    std::vector<Entry> entries;
    std::set<std::string> standard;
    auto take = [&](const std::string& id, int width, int height) {
        auto found = byId.find(id);
        if (found == byId.end())
            throw GeneratorError("the style needs image '" + id + "', which images.txt lacks");
        RequireSize(*found->second, width, height);
        entries.push_back(ImageEntry(*found->second));
        standard.insert(id);
    };
    for (const char* name : YEnumNames<YStdIcon>::kNames) {
        std::string id = std::string("icon") + name;
        int side = id.rfind("iconbullet", 0) == 0 ? 12 : 16;
        take(id, side, side);
    }
    for (const char* name : YEnumNames<YStdBitmap>::kNames)
        take(std::string("bitmap") + name, 32, 32);

    std::map<std::string, const Cursor*> cursorById;
    for (const Cursor& cursor : cursors)
        if (!cursorById.emplace(Lower(cursor.image.id), &cursor).second)
            throw GeneratorError("cursor '" + cursor.image.id + "' is drawn twice");
    for (const char* name : kCursorNames) {
        std::string id = std::string("cursor") + name;
        auto found = cursorById.find(id);
        if (found == cursorById.end())
            throw GeneratorError("the style needs cursor '" + id + "', which cursors.txt lacks");
        const Cursor& cursor = *found->second;
        CheckCursor(cursor);
        Entry entry = ImageEntry(cursor.image);
        entry.attributes = {{"hotx", std::to_string(cursor.hotX)},
                            {"hoty", std::to_string(cursor.hotY)},
                            {"minalpha", std::to_string(kCursorMinAlpha)}};
        entries.push_back(std::move(entry));
        cursorById.erase(found);
    }
    if (!cursorById.empty())
        throw GeneratorError("cursor '" + cursorById.begin()->second->image.id + "' is not a standard cursor");

    // The other images by id; an icon or bitmap that is not standard is a misspelling.
    for (const auto& [id, image] : byId) {
        if (standard.count(id))
            continue;
        if (id.rfind("icon", 0) == 0 || id.rfind("bitmap", 0) == 0 || id.rfind("cursor", 0) == 0)
            throw GeneratorError("'" + image->id + "' is not a standard icon, bitmap or cursor");
        if (image->width < 2 && image->height < 2)
            throw GeneratorError("image '" + image->id + "' is 1 x 1, the look of a missing image");
        entries.push_back(ImageEntry(*image));
    }
    // Fonts stay uncompressed: a style attaches them straight out of the library's memory.
    for (const FontFile& font : assets.fonts)
        entries.push_back({font.id, font.bytes, false, {}});
    return entries;
}

std::string SaveLibrary(YResourceLibrary& library)
{
    YMemoryStream out;
    library.Save(out);
    return Bytes(out);
}

} // namespace

Assets ReadAssets(const std::string& directory)
{
    Assets assets;
    assets.definition = ReadFile(directory + "/definition.xml");
    assets.images = ReadFile(directory + "/images.txt");
    assets.cursors = ReadFile(directory + "/cursors.txt");
    std::istringstream list(ReadFile(directory + "/fonts.txt"));
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string id, file, extra;
        if (!(words >> id))
            continue;
        if (!(words >> file) || (words >> extra))
            throw GeneratorError("fonts.txt: '" + line + "' is not 'ID FILE'");
        assets.fonts.push_back({id, ReadFile(directory + "/" + file)});
    }
    return assets;
}

void VerifyLibrary(YResourceLibrary& library)
{
    const int64_t dataSize = library.GetData().GetSize();
    std::map<std::string, bool> stored;  // id -> compressed
    YXMLItem* resources = library.FindSubItem("resources");
    if (!resources)
        throw GeneratorError("the library has no \"resources\" element");
    for (YXMLItem* item : resources->GetChildren()) {
        std::string element = Lower(Text(item->name));
        if (element.rfind("resource", 0) != 0)
            throw GeneratorError("\"" + Text(item->name) + "\" under \"resources\" is not a resource");
        std::string id = Text(item->GetAttribute("id", YString()));
        if (id.empty())
            throw GeneratorError("resource \"" + Text(item->name) + "\" has no id");
        int64_t offset = item->GetAttribute("offset", "-1").ToInt64();
        int64_t size = item->GetAttribute("size", "-1").ToInt64();
        if (offset < 0 || size < 0 || offset > dataSize || size > dataSize - offset)
            throw GeneratorError("resource '" + id + "' lies outside the data block");
        bool compressed = (item->GetAttribute("compressed", "0").ToInt64() & 0xFF) != 0;
        if (!stored.emplace(Lower(id), compressed).second)
            throw GeneratorError("resource '" + id + "' is stored twice");
    }
    auto require = [&](const YString& id, const std::string& where) {
        auto found = stored.find(Lower(Text(id)));
        if (found == stored.end())
            throw GeneratorError(where + " names '" + Text(id) + "', which the library lacks");
        return found->second;
    };

    if (YXMLItem* fonts = library.FindSubItem("fonts")) {
        for (YXMLItem* font : fonts->GetChildren()) {
            std::string where = "font \"" + Text(font->name) + "\"";
            if (!font->HasAttribute("id"))
                throw GeneratorError(where + " has no id");
            if (require(font->GetAttribute("id", YString()), where))
                throw GeneratorError(where + " is stored compressed; a style cannot attach it");
        }
    }
    if (YXMLItem* icons = library.FindSubItem("controlcheckbox"))
        for (const char* name : {"iconon", "iconoff", "icongrayed"})
            require(icons->GetRequiredAttribute(name), std::string("\"controlcheckbox\" ") + name);

    // Every bitmap of a state: an "image" element inside one of the state elements.
    YXMLTreeWalker walker;
    walker.Reset(&library);
    while (YXMLItem* item = walker.Next()) {
        if (!Is(*item, "image") || !item->parent)
            continue;
        std::string parent = Lower(Text(item->parent->name));
        if (std::find(std::begin(kStateNames), std::end(kStateNames), parent) == std::end(kStateNames))
            continue;
        std::string where;
        for (YXMLItem* step = item; step->parent; step = step->parent)
            where = Text(step->name) + (where.empty() ? "" : "/") + where;
        if (!item->HasAttribute("id"))
            throw GeneratorError(where + " has no id");
        require(item->GetAttribute("id", YString()), where);
    }
}

Output Generate(const Assets& assets)
{
    std::vector<Entry> entries = BuildEntries(assets);

    YResourceLibrary library;
    YMemoryStream text;
    text.Write(assets.definition.data(), int(assets.definition.size()));
    text.Seek(0, Y_SEEK_BEGIN);
    try {
        if (!library.Load(text))
            throw GeneratorError("definition.xml holds no XML");
    } catch (const YException& error) {
        throw GeneratorError("definition.xml: " + Text(error.message));
    }
    YXMLItem* resources = library.FindSubItem("resources");
    if (!resources || resources->GetChildCount() != 0)
        throw GeneratorError("definition.xml must hold an empty \"resources\" element");

    std::string data;
    for (const Entry& entry : entries) {
        YXMLItem* item = resources->AddSubItem(Y("resource" + entry.id));
        item->SetAttribute("id", Y(entry.id));
        item->SetInt64Attribute("offset", int64_t(data.size()));
        item->SetInt64Attribute("size", int64_t(entry.stored.size()));
        item->SetAttribute("compressed", entry.compressed ? "1" : "0");
        for (const auto& [name, value] : entry.attributes)
            item->SetAttribute(Y(name), Y(value));
        data += entry.stored;
    }
    library.GetData().Resize(int(data.size()));
    std::memcpy(library.GetData().GetData(), data.data(), data.size());
    Output output;
    output.library = SaveLibrary(library);

    // Verify what a style will read: the saved bytes, loaded again.
    YMemoryStream saved;
    saved.AttachBuffer(output.library.data(), int(output.library.size()));
    YResourceLibrary reread;
    reread.LoadFromMemory(saved);
    VerifyLibrary(reread);

    std::string compressed = Deflate(output.library);
    std::string index = "<?xml version=\"1.0\" encoding=\"utf-8\"?><solution><resources>"
                        "<resource id=\"ystyle\" offset=\"0\" size=\"" +
                        std::to_string(compressed.size()) +
                        "\" compressed=\"1\"/></resources></solution>";
    PutU32(output.block, 0);
    PutU32(output.block, uint32_t(index.size()));
    PutU32(output.block, uint32_t(compressed.size()));
    output.block += index;
    output.block += compressed;
    return output;
}

std::string EmbedSource(const std::string& block)
{
    std::string out =
        "// Generated by ystylegen from assets/ystyle; do not edit.\n"
        "#include \"io/YProgramGlobals.h\"\n\n"
        "namespace {\n\n"
        "alignas(16) const unsigned char kLibrary[] = {\n";
    out.reserve(out.size() + block.size() * 4 + 256);
    for (size_t i = 0; i < block.size(); ++i) {
        if (i % 24 == 0)
            out += "    ";
        out += std::to_string(unsigned(uint8_t(block[i])));
        out += (i % 24 == 23 || i + 1 == block.size()) ? ",\n" : ",";
    }
    out += "};\n\n"
           "} // namespace\n\n"
           "YResourceBlock YGetEmbeddedResources()\n"
           "{\n"
           "    return {kLibrary, int(sizeof kLibrary)};\n"
           "}\n";
    return out;
}

} // namespace ystylegen
