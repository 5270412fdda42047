// The default style's generator: its rasteriser and input languages, the libraries it writes from
// the committed inputs (every resource a style asks for, at its size, fonts a style can attach),
// what it refuses to write, and that two runs give the same bytes.
#include "core/YEnumNames.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "io/YProgramGlobals.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/text/YCodePages.h"
#include "tests/support/YPayloadTest.h"
#include "tools/ystylegen/YStyleGenerator.h"
#include "ui/YControlEnums.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ystylegen;

namespace {

// The inputs are read on the first call and then shared by the tests that ask for them. The
// reference is const, so a test that wants to damage an input has to copy the Assets first.
const Assets& CommittedAssets()
{
    static const Assets assets = ReadAssets(Y_STYLE_ASSETS);
    return assets;
}

// The style library inside the program's built-in block, read as a style reads it.
class BuiltInStyle {
public:
    // Unpacks in two steps. The built-in block is itself a resource library with the entry
    // "ystyle", and the bytes of that entry, once decompressed, are the library that holds the
    // images and fonts.
    BuiltInStyle()
    {
        YResourceBlock block = YGetEmbeddedResources();
        // AttachBuffer takes a non-const pointer, hence the cast. The buffer is the program's own
        // constant data, so nothing may write through m_memory.
        m_memory.AttachBuffer(const_cast<void*>(block.data), block.size);
        outer.LoadFromMemory(m_memory);
        YResourceLibrary::Resource* style = outer.FindResource("ystyle");
        style->zlibStream.Open(&style->memoryStream, 0, 100);
        inner.LoadFromStream(style->zlibStream);
        // The tests use inner only after this point, so LoadFromStream must have taken all it
        // needs from the stream before it is closed.
        style->zlibStream.Close();
    }

    YResourceLibrary outer;
    YResourceLibrary inner;

private:
    YMemoryStream m_memory;
};

// The id must exist: the result of FindResource is dereferenced without a check. Tests that are
// not sure of an entry ask HasEntry first.
YBitmap LoadImage(YResourceLibrary& library, const std::string& id)
{
    YBitmap bitmap;
    bitmap.LoadTGAFromResource(*library.FindResource(YString::FromBytes(id.c_str())), true);
    return bitmap;
}

// For programs that describe exactly one image. EXPECT_EQ does not stop the test, so with no image
// at all at(0) throws and the test ends there instead of reading past the vector.
Image Draw(const std::string& program)
{
    std::vector<Image> images = ParseImages(program, "test");
    EXPECT_EQ(images.size(), 1u);
    return images.at(0);
}

// Changes the first occurrence only. If the text to replace is no longer in the input, the test
// fails here and names it, so a case cannot quietly run on unchanged input after the committed
// files are reworded.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Turns a refusal into a string that can be compared whole. Only GeneratorError is caught; another
// exception type passes through and fails the test. An action that succeeds gives "(no error)",
// which matches none of the expected messages.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const GeneratorError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

// --- the rasteriser ---

TEST(YStyleRaster, CoverageBecomesAlphaAndTheColourStays)
{
    // Each program is drawn on a 4 x 4 image, and pixel (x, y) covers the square from (x, y) to (x
    // + 1, y + 1). A rect gives two corners, so "1 1 3 3" fills pixels 1 and 2 but not 3. Starting
    // at 0.25, it covers 6 of 8 sample columns of pixel 0: 255 * 6 / 8 = 191, or BF. The line of
    // width 1 along y = 2.5 spans y from 2 to 3, so row 2 is full and row 1 empty.
    struct Case {
        const char* program;
        int x, y;
        uint32_t pixel;  // RRGGBBAA
    } cases[] = {
        {"rect 102030FF 1 1 3 3", 1, 1, 0x102030FF},
        {"rect 102030FF 1 1 3 3", 3, 1, 0},
        {"rect 102030FF 1 1 3 3", 0, 0, 0},
        // Half a pixel covered: half the alpha, the colour unchanged.
        {"rect 102030FF 1.5 1 3 3", 1, 1, 0x10203080},
        {"rect 10203080 1.5 1 3 3", 1, 1, 0x10203040},
        // From a quarter on: six columns of eight samples.
        {"rect FFFFFFFF 0.25 0 4 4", 0, 0, 0xFFFFFFBF},
        // Later shapes paint over earlier ones; clear erases what it covers.
        {"rect FF0000FF 0 0 4 4\nrect 0000FFFF 0 0 2 4", 1, 1, 0x0000FFFF},
        {"rect FF0000FF 0 0 4 4\nrect clear 0 0 2 4", 1, 1, 0},
        {"rect FF0000FF 0 0 4 4\nrect clear 0 0 2 4", 2, 1, 0xFF0000FF},
        // Half-transparent white over opaque black gives mid grey, opaque.
        {"rect 000000FF 0 0 4 4\nrect FFFFFF80 0 0 4 4", 0, 0, 0x808080FF},
        {"palette ink 336699FF\ndisc ink 2 2 2", 1, 1, 0x336699FF},
        {"disc 336699FF 2 2 1", 0, 0, 0},
        {"line 000000FF 1 0 2.5 4 2.5", 3, 2, 0x000000FF},
        {"line 000000FF 1 0 2.5 4 2.5", 3, 1, 0},
        {"poly 000000FF 0 0 4 0 0 4", 0, 0, 0x000000FF},
        {"poly 000000FF 0 0 4 0 0 4", 3, 3, 0},
        {"frame 000000FF 1 0 0 4 4 0", 0, 2, 0x000000FF},
        {"frame 000000FF 1 0 0 4 4 0", 1, 1, 0},
        {"ring 000000FF 2 2 2 2", 0, 1, 0x000000FF},
    };
    // The image line is put in front here, so the palette case also shows that a palette line may
    // follow an image line.
    for (const Case& c : cases) {
        Image image = Draw(std::string("image test 4 4\n") + c.program);
        EXPECT_EQ(image.Pixel(c.x, c.y), c.pixel) << c.program << " at " << c.x << ", " << c.y;
    }
}

TEST(YStyleRaster, ShapesAreSymmetricWhereTheirDescriptionIs)
{
    // Integer sampling must not favour a side: a centred disc, ring and cross are mirror images.
    Image image = Draw("image test 16 16\n"
                       "disc 000000FF 8 8 5.3\nring FF0000FF 1.5 8 8 6.6\n"
                       "line 0000FFFF 1.25 3 3 13 13\nline 0000FFFF 1.25 13 3 3 13\n");
    // The image is 16 wide and the shapes are centred on 8, so pixel x mirrors to 15 - x.
    // Left-right, top-bottom and the swap of x and y together imply all eight symmetries of a
    // square. The radii 5.3 and 6.6 put the edges inside pixels, where uneven sampling would show.
    // ASSERT stops at the first mismatch instead of reporting up to 256 pixels.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(image.Pixel(x, y), image.Pixel(15 - x, y)) << x << ", " << y;
            ASSERT_EQ(image.Pixel(x, y), image.Pixel(x, 15 - y)) << x << ", " << y;
            ASSERT_EQ(image.Pixel(x, y), image.Pixel(y, x)) << x << ", " << y;
        }
}

// Width 2 at radius 7 covers distances 6 to 8 from the centre (10, 10). Pixel 17 spans 7 to 8 to
// the right of it and pixel 2 the same to the left, so both lie fully in the stroke when the arc
// passes them. Angle 0 points right and 90 up.
TEST(YStyleRaster, ArcsRunCounterClockwiseFromTheFirstAngle)
{
    // A right half (-90..90) and its complement (90..270) cover opposite sides.
    Image right = Draw("image test 20 20\narc 000000FF 2 10 10 7 -90 90\n");
    Image left = Draw("image test 20 20\narc 000000FF 2 10 10 7 90 270\n");
    // Pixels are RRGGBBAA, so the mask keeps the alpha alone.
    EXPECT_EQ(right.Pixel(17, 10) & 0xFF, 0xFFu);
    EXPECT_EQ(right.Pixel(2, 10) & 0xFF, 0u);
    EXPECT_EQ(left.Pixel(2, 10) & 0xFF, 0xFFu);
    EXPECT_EQ(left.Pixel(17, 10) & 0xFF, 0u);
    // More than half a turn: 45..315 leaves only the right-hand gap open.
    Image open = Draw("image test 20 20\narc 000000FF 2 10 10 7 45 315\n");
    EXPECT_EQ(open.Pixel(17, 10) & 0xFF, 0u);
    EXPECT_EQ(open.Pixel(2, 10) & 0xFF, 0xFFu);
    // Pixel (10, 2) is at the top, near 90 degrees, which the arc from 45 to 315 must pass on its
    // long way round.
    EXPECT_EQ(open.Pixel(10, 2) & 0xFF, 0xFFu);
}

TEST(YStyleRaster, BadProgramsNameTheirLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"rect 000000FF 0 0 1 1", "test:1: 'rect' before the first image"},
        {"image a 4 4\nsquare 000000FF 0 0 1", "test:2: unknown command 'square'"},
        {"image a 4 4\nrect nocolour 0 0 1 1", "test:2: unknown colour 'nocolour'"},
        {"image a 4 4\nrect 000000FF 0 0 1", "test:2: 'rect' takes 5 values"},
        {"image a 4 4\nrect 000000FF 0 0 1 x1", "test:2: 'x1' is not a number"},
        {"image a 4 4\nline 000000FF 1 0 0", "test:2: 'line' needs at least 2 x y pairs"},
        {"image a 0 4", "test:1: image 'a' has a size outside 1..256"},
        {"image a 4 4000", "test:1: image 'a' has a size outside 1..256"},
        {"palette ink 12345", "test:1: '12345' is not RRGGBBAA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseImages(c.text, "test"); }), c.message) << c.text;
}

// A cursor line gives the id and the hot spot, and the size comes from the rows between the bars.
// '#' is opaque black, '.' opaque white and a space transparent. '#' also starts a comment, but a
// pixel row begins with '|', so the two do not clash.
TEST(YStyleRaster, CursorsAreReadFromTheirPixelRows)
{
    std::vector<Cursor> cursors = ParseCursors("# a comment\ncursor c 1 2\n  |# . |\n  |    |\n", "c");
    ASSERT_EQ(cursors.size(), 1u);
    const Cursor& cursor = cursors[0];
    EXPECT_EQ(cursor.image.id, "c");
    EXPECT_EQ(cursor.hotX, 1);
    // The hot spot (1, 2) lies below the two rows of this cursor, and the parser accepts it. The
    // range is checked later, in Generate.
    EXPECT_EQ(cursor.hotY, 2);
    ASSERT_EQ(cursor.image.width, 4);
    ASSERT_EQ(cursor.image.height, 2);
    EXPECT_EQ(cursor.image.Pixel(0, 0), 0x000000FFu);
    EXPECT_EQ(cursor.image.Pixel(1, 0), 0u);
    EXPECT_EQ(cursor.image.Pixel(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(cursor.image.Pixel(3, 1), 0u);

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"|#|", "c:1: a pixel row before the first cursor"},
        {"cursor c 0 0\n|##|\n|#|", "c:3: every row of cursor 'c' must be 2 pixels wide"},
        {"cursor c 0 0\n|#x|", "c:2: 'x' is not a cursor pixel ('#', '.' or ' ')"},
        {"cursor c 0 0\n|##", "c:2: a pixel row must end with '|'"},
        {"cursor c 0 0", "c: cursor 'c' has no pixel rows"},
        {"pointer c 0 0", "c:1: unknown command 'pointer'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseCursors(c.text, "c"); }), c.message) << c.text;
}

TEST(YStyleRaster, TgaIsTopDownBgraWithStraightAlpha)
{
    Image image = Draw("image test 3 2\nrect 10203080 0 0 1 1\n");
    std::string tga = EncodeTGA(image);
    // An 18-byte header, then 4 bytes for each of the 3 x 2 pixels: 42 bytes, with nothing after
    // them.
    ASSERT_EQ(tga.size(), 18u + 3 * 2 * 4);
    // Type 2 is uncompressed true colour. The width 3 and height 2 are stored low byte first,
    // followed by 32 bits per pixel. 0x28 combines 8 alpha bits with 0x20, which puts the first
    // row at the top.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0x28};
    // The length is passed explicitly because the header is full of zero bytes, and a string built
    // from the pointer alone would end at the first one.
    EXPECT_EQ(tga.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    // Colour 102030 with alpha 80 is stored as blue, green, red, alpha. The colour bytes are not
    // scaled by the alpha.
    EXPECT_EQ(tga.substr(18, 4), std::string("\x30\x20\x10\x80", 4));
    // And the framework's own reader sees the same pixel.
    YMemoryStream stream;
    stream.Write(tga.data(), int(tga.size()));
    // Back to the start, so that the reader begins at the header and not after the bytes just
    // written.
    stream.Seek(0, Y_SEEK_BEGIN);
    YBitmap bitmap;
    bitmap.LoadTGA(stream, true);
    ASSERT_EQ(bitmap.GetWidth(), 3);
    ASSERT_EQ(bitmap.GetHeight(), 2);
    YColor pixel = bitmap.GetPixels()[0];
    EXPECT_EQ(pixel, (YColor{0x30, 0x20, 0x10, 0x80}));
    EXPECT_EQ(bitmap.GetPixels()[1].A, 0);
}

// --- the libraries built into the program ---

TEST(YDefaultStyleLibrary, TheBuiltInBlockHoldsTheStyleCompressed)
{
    BuiltInStyle style;
    // ASSERT, because the next lines index entry 0.
    ASSERT_EQ(style.outer.GetResources().GetCount(), 1);
    EXPECT_EQ(style.outer.GetResources()[0]->compressed, 1);
    EXPECT_EQ(Utf8Of(style.outer.GetResources()[0]->id), "ystyle");
    // 53 icons, 5 bitmaps, 14 cursors, 6 images of the parts, 2 fonts.
    EXPECT_EQ(style.inner.GetResources().GetCount(), 53 + 5 + 14 + 6 + 2);
    // VerifyLibrary reports a problem by throwing, so returning at all is the success.
    EXPECT_NO_THROW(VerifyLibrary(style.inner));
    EXPECT_EQ(Utf8Of(style.inner.name), "ystyle");
}

// The expected ids are built from the enum name tables plus a prefix, not from the generator's
// inputs, so a name in an enum without a matching image fails here.
TEST(YDefaultStyleLibrary, EveryImageIsThereAtItsSize)
{
    BuiltInStyle style;
    struct Family {
        std::string prefix;
        std::vector<std::string> names;
        int side;
    };
    std::vector<std::string> icons(YEnumNames<YStdIcon>::kNames, YEnumNames<YStdIcon>::kNames + 53);
    std::vector<std::string> bullets, others;
    // Icons whose name begins with "bullet" are 12 pixels square, the others 16, so they are split
    // into two families that share the "icon" prefix.
    for (const std::string& name : icons)
        (name.rfind("bullet", 0) == 0 ? bullets : others).push_back(name);
    const Family families[] = {
        {"icon", others, 16},
        {"icon", bullets, 12},
        {"bitmap", {YEnumNames<YStdBitmap>::kNames, YEnumNames<YStdBitmap>::kNames + 5}, 32},
        {"cursor", {YEnumNames<YStdCursor>::kNames, YEnumNames<YStdCursor>::kNames + 14}, 32},
        {"image", {"radioon", "radiooff", "radiograyed"}, 16},
        {"image", {"dial", "knobframe"}, 40},
        {"image", {"dialdot"}, 6},
    };
    size_t count = 0;
    for (const Family& family : families) {
        for (const std::string& name : family.names) {
            std::string id = family.prefix + name;
            ASSERT_TRUE(style.inner.HasEntry(YString::FromBytes(id.c_str()))) << id;
            YBitmap bitmap = LoadImage(style.inner, id);
            EXPECT_EQ(bitmap.GetWidth(), family.side) << id;
            EXPECT_EQ(bitmap.GetHeight(), family.side) << id;
            // Not blank: an image that draws nothing is as bad as a missing one.
            int visible = 0;
            // A pixel counts when it is at least half opaque, so a faint haze does not pass for a
            // drawing.
            for (int i = 0; i < bitmap.GetWidth() * bitmap.GetHeight(); ++i)
                visible += bitmap.GetPixels()[i].A >= 128;
            EXPECT_GE(visible, 4) << id;
            ++count;
        }
    }
    // These 78 images and the 2 fonts make up the 80 entries counted in the test above, which
    // leaves no room for a stray one.
    EXPECT_EQ(count, 53u + 5 + 14 + 6);
}

TEST(YDefaultStyleLibrary, CursorsAreTwoColouredWithTheirHotSpotInside)
{
    BuiltInStyle style;
    for (const char* name : YEnumNames<YStdCursor>::kNames) {
        std::string id = std::string("cursor") + name;
        YResourceLibrary::Resource* entry = style.inner.FindResource(YString::FromBytes(id.c_str()));
        int hotX = int(entry->element->GetRequiredAttribute("hotx").ToInt64());
        int hotY = int(entry->element->GetRequiredAttribute("hoty").ToInt64());
        EXPECT_EQ(Utf8Of(entry->element->GetRequiredAttribute("minalpha")), "128") << id;
        YBitmap bitmap = LoadImage(style.inner, id);
        ASSERT_TRUE(hotX >= 0 && hotX < bitmap.GetWidth() && hotY >= 0 && hotY < bitmap.GetHeight()) << id;
        // The hot spot is on the drawing (or in its hole), not in the air beside it.
        int left = bitmap.GetWidth(), top = bitmap.GetHeight(), right = -1, bottom = -1;
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            for (int x = 0; x < bitmap.GetWidth(); ++x)
                if (bitmap.GetPixels()[y * bitmap.GetWidth() + x].A) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_TRUE(hotX >= left && hotX <= right && hotY >= top && hotY <= bottom) << id;
        std::set<uint32_t> colours;
        for (int i = 0; i < bitmap.GetWidth() * bitmap.GetHeight(); ++i) {
            YColor p = bitmap.GetPixels()[i];
            // Red is widened before the shift: as a plain int, 0xFF << 24 would not fit the sign
            // bit.
            colours.insert(uint32_t(p.R) << 24 | p.G << 16 | p.B << 8 | p.A);
        }
        // The set must match exactly: each cursor uses black, white and transparent, and no partly
        // transparent edge pixels. Transparent pixels must also have zero colour, or they would
        // count as a fourth value.
        EXPECT_TRUE(colours == (std::set<uint32_t>{0x00000000, 0x000000FF, 0xFFFFFFFF})) << id;
    }
}

TEST(YDefaultStyleLibrary, FontsAttachFromMemoryAndMapTheTextTheSystemShows)
{
    BuiltInStyle style;
    // Every character of the single-byte code pages with Latin, Greek or Cyrillic letters, the
    // password dot, the ellipsis, the arrows and the replacement character.
    std::vector<uint16_t> characters = {0x25CF, 0x2026, 0x2190, 0x2191, 0x2192, 0x2193, 0xFFFD};
    for (int c = 0x20; c < 0x7F; ++c)
        characters.push_back(uint16_t(c));
    const std::set<std::string> pages = {"KOI8-R",      "KOI8-U",      "ISO-8859-2",   "ISO-8859-3",
                                         "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-7",   "ISO-8859-9",
                                         "ISO-8859-10", "ISO-8859-13", "ISO-8859-14",  "ISO-8859-16",
                                         "IBM850",      "IBM866",      "windows-1250", "windows-1251",
                                         "windows-1252", "windows-1253", "windows-1254", "windows-1257",
                                         "Apple Roman", "roman8"};
    int found = 0;
    for (const YCodePage& page : kYCodePages) {
        if (!pages.count(page.names[0]))
            continue;
        // Counts the pages matched by their first name. A misspelt name in the list would
        // otherwise be skipped silently and its characters never tested.
        ++found;
        for (uint16_t c : page.upper)
            if (c >= 0xA0 && c != 0xFFFD && (c < 0xE000 || c > 0xF8FF))  // not the private use area
                characters.push_back(c);
    }
    EXPECT_EQ(found, int(pages.size()));

    FT_Library freetype;
    ASSERT_EQ(FT_Init_FreeType(&freetype), 0);
    for (const char* id : {"fontsans", "fontsansbold"}) {
        YResourceLibrary::Resource* entry = style.inner.FindResource(id);
        // The stored bytes go straight to FreeType and YFont below, so they must be the font file
        // itself. VerifyLibrary refuses a compressed font for the same reason.
        ASSERT_EQ(entry->compressed, 0) << id;
        YMemoryStream* bytes = entry->GetMemoryStream();
        FT_Face face;
        // FreeType does not copy the buffer, so the bytes must stay in place until FT_Done_Face.
        // They belong to style, which lives to the end of the test.
        ASSERT_EQ(FT_New_Memory_Face(freetype, bytes->GetCurrentData(),
                                     FT_Long(bytes->GetSize()), 0, &face), 0) << id;
        // Glyph index 0 means that the font has no glyph for the character.
        for (uint16_t c : characters)
            EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << id << " lacks U+" << std::hex << c;
        FT_Done_Face(face);

        YFont font;
        font.LoadFromMemory(bytes->GetCurrentData(), bytes->GetSize());
        font.SetSize(12, 0);
        EXPECT_GT(font.GetLineHeight(), 10) << id;
    }
    FT_Done_FreeType(freetype);
}

// --- what the generator refuses ---

TEST(YStyleGenerator, RefusesInputsAStyleCouldNotLoad)
{
    const Assets& good = CommittedAssets();
    // Each case makes one edit and expects the complete message. Some edits cause two faults:
    // renaming 'iconphone' to 'iconfone' leaves one icon missing and one unknown, and the missing
    // one must be reported. Reordering the checks in Generate can therefore break these cases.
    struct Case {
        const char* what;
        std::function<void(Assets&)> change;
        const char* message;
    } cases[] = {
        {"a standard icon missing",
         [](Assets& a) { a.images = Replace(a.images, "image iconphone 16 16", "image iconfone 16 16"); },
         "the style needs image 'iconphone', which images.txt lacks"},
        {"an icon that is no standard icon",
         [](Assets& a) { a.images += "image iconfone 16 16\nrect icon 0 0 4 4\n"; },
         "'iconfone' is not a standard icon, bitmap or cursor"},
        {"an image described twice",
         [](Assets& a) { a.images += "image imageDial 40 40\n"; },
         "image 'imageDial' is described twice"},
        {"an icon of the wrong size",
         [](Assets& a) { a.images = Replace(a.images, "image iconleft 16 16", "image iconleft 16 15"); },
         "'iconleft' is 16 x 15, it must be 16 x 16"},
        {"a 1 x 1 image",
         [](Assets& a) { a.images += "image imagedot 1 1\nrect accent 0 0 1 1\n"; },
         "image 'imagedot' is 1 x 1, the look of a missing image"},
        {"a cursor missing",
         [](Assets& a) { a.cursors = Replace(a.cursors, "cursor cursorhollow", "cursor cursorempty"); },
         "the style needs cursor 'cursorhollow', which cursors.txt lacks"},
        {"a hot spot outside its cursor",
         [](Assets& a) { a.cursors = Replace(a.cursors, "cursor cursorarrow 0 0", "cursor cursorarrow 32 0"); },
         "the hot spot of 'cursorarrow' (32, 0) lies outside the cursor"},
        {"a cursor with nothing to see",
         [](Assets& a) {
             size_t start = a.cursors.find("cursor cursorhollow");
             // Starts at the end of the cursor's first line, so its id and hot spot stay as they
             // are. Marks become spaces one for one, which keeps the row widths valid and leaves
             // the missing drawing as the fault. The loop runs to the end of the text, so later
             // cursors are blanked too.
             for (size_t i = a.cursors.find('\n', start); i < a.cursors.size(); ++i)
                 if (a.cursors[i] == '#' || a.cursors[i] == '.')
                     a.cursors[i] = ' ';
         },
         "cursor 'cursorhollow' has no visible pixel"},
        {"a state image the library lacks",
         [](Assets& a) { a.definition = Replace(a.definition, "\"imagedialdot\"", "\"imagedialspot\""); },
         "rotator/selector/normal/image names 'imagedialspot', which the library lacks"},
        {"a state image without id",
         [](Assets& a) { a.definition = Replace(a.definition, "<image id=\"imagedial\"/>", "<image/>"); },
         "rotator/image/normal/image has no id"},
        {"a check icon the library lacks",
         [](Assets& a) { a.definition = Replace(a.definition, "iconon=\"iconcheckboxon\"", "iconon=\"iconchecked\""); },
         "\"controlcheckbox\" iconon names 'iconchecked', which the library lacks"},
        {"a font the library lacks",
         [](Assets& a) { a.definition = Replace(a.definition, "<small id=\"fontsans\"", "<small id=\"fontserif\""); },
         "font \"small\" names 'fontserif', which the library lacks"},
        {"a font without id",
         [](Assets& a) { a.definition = Replace(a.definition, "<small id=\"fontsans\"", "<small"); },
         "font \"small\" has no id"},
        {"a definition that lists resources itself",
         [](Assets& a) { a.definition = Replace(a.definition, "<resources/>", "<resources><x/></resources>"); },
         "definition.xml must hold an empty \"resources\" element"},
        {"a definition that is no XML",
         [](Assets& a) { a.definition = "no markup"; },
         "definition.xml: Text outside of any element."},
        {"an empty definition",
         [](Assets& a) { a.definition.clear(); },
         "definition.xml holds no XML"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that edits do not add up.
        Assets assets = good;
        c.change(assets);
        EXPECT_EQ(ErrorOf([&] { Generate(assets); }), c.message) << c.what;
    }
}

// Generate refuses bad inputs, while VerifyLibrary judges a finished library. Each case therefore
// edits the index of a loaded library and leaves its data block alone. Entry 0 is 'iconleft', the
// name the messages expect. Giving entry 1 the id "ICONLEFT" counts as a duplicate because ids are
// compared without regard to case.
TEST(YStyleGenerator, VerifyRefusesLibrariesAStyleCannotRead)
{
    Output output = Generate(CommittedAssets());
    struct Case {
        const char* what;
        std::function<void(YXMLItem& resources)> change;
        const char* message;
    } cases[] = {
        {"a range past the data block",
         [](YXMLItem& r) {
             YXMLItem* entry = r.GetChild(0);
             // 1 << 30 is 1073741824, far beyond the end of the data block.
             entry->SetInt64Attribute("offset", 1 << 30);
         },
         "resource 'iconleft' lies outside the data block"},
        {"a size past the data block",
         [](YXMLItem& r) { r.GetChild(0)->SetAttribute("size", "9999999999"); },
         "resource 'iconleft' lies outside the data block"},
        {"a negative offset",
         [](YXMLItem& r) { r.GetChild(0)->SetAttribute("offset", "-4"); },
         "resource 'iconleft' lies outside the data block"},
        {"a font stored compressed",
         [](YXMLItem& r) { r.FindSubItem("resourcefontsans")->SetAttribute("compressed", "1"); },
         "font \"normal\" is stored compressed; a style cannot attach it"},
        {"an id stored twice",
         [](YXMLItem& r) { r.GetChild(1)->SetAttribute("id", "ICONLEFT"); },
         "resource 'ICONLEFT' is stored twice"},
        {"an entry without id",
         [](YXMLItem& r) { r.GetChild(0)->SetAttribute("id", ""); },
         "resource \"resourceiconleft\" has no id"},
        {"another element among the resources",
         [](YXMLItem& r) { r.AddSubItem("note"); },
         "\"note\" under \"resources\" is not a resource"},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        stream.Write(output.library.data(), int(output.library.size()));
        stream.Seek(0, Y_SEEK_BEGIN);
        // Loaded anew for each case, since the change alters the library in memory.
        YResourceLibrary library;
        library.LoadFromStream(stream);
        // The untouched library must pass first. Otherwise the error below could come from
        // something other than the change.
        EXPECT_NO_THROW(VerifyLibrary(library));
        // The change works on the library's own "resources" element, not on a copy, so
        // VerifyLibrary sees it.
        c.change(*library.FindSubItem("resources"));
        EXPECT_EQ(ErrorOf([&] { VerifyLibrary(library); }), c.message) << c.what;
    }
}

TEST(YStyleGenerator, TwoRunsGiveTheSameBytesAsTheBuild)
{
    Output first = Generate(CommittedAssets());
    // Reads the inputs from disk again instead of using the shared copy, so that reading is
    // covered as well as generating.
    Output second = Generate(ReadAssets(Y_STYLE_ASSETS));
    // Compared inside EXPECT_TRUE, so a difference does not print whole binary libraries into the
    // test log.
    EXPECT_TRUE(first.library == second.library);
    EXPECT_TRUE(first.block == second.block);
    EXPECT_TRUE(EmbedSource(first.block) == EmbedSource(second.block));
    // What the build compiled in is what the committed inputs give now.
    YResourceBlock embedded = YGetEmbeddedResources();
    // The size is given because the block contains zero bytes. This line fails when the inputs
    // have changed since the program was last built.
    EXPECT_TRUE(first.block == std::string(static_cast<const char*>(embedded.data), size_t(embedded.size)));
    // Nothing of the machine that built it: no path of the inputs.
    EXPECT_EQ(first.library.find(Y_STYLE_ASSETS), std::string::npos);
}

TEST(YStyleGenerator, TheOuterIndexIsPlainTextNamingTheCompressedStyle)
{
    Output output = Generate(CommittedAssets());
    const std::string& block = output.block;
    // The three words read below take up the first 12 bytes.
    ASSERT_GT(block.size(), 12u);
    // Reads a 32-bit number stored low byte first. The step through uint8_t matters: where char is
    // signed, a byte such as 0xDA would otherwise widen to a negative value and spoil the higher
    // bytes.
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(block[at])) | uint32_t(uint8_t(block[at + 1])) << 8 |
               uint32_t(uint8_t(block[at + 2])) << 16 | uint32_t(uint8_t(block[at + 3])) << 24;
    };
    EXPECT_EQ(word(0), 0u);
    // Word 1 is the length of the index and word 2 that of the data. With the 12-byte header they
    // must account for the whole block, so nothing may follow the data.
    EXPECT_EQ(12 + word(4) + word(8), block.size());
    std::string index = block.substr(12, word(4));
    // The offset counts from the start of the data, not of the block, so the only entry is at 0
    // and its size is the whole data length.
    EXPECT_EQ(index, "<?xml version=\"1.0\" encoding=\"utf-8\"?><solution><resources><resource id=\"ystyle\" "
                     "offset=\"0\" size=\"" + std::to_string(word(8)) +
                         "\" compressed=\"1\"/></resources></solution>");
    // The style library's index is zlib at level 9.
    ASSERT_GT(output.library.size(), 14u);
    // The index begins right after the 12-byte header. 78 DA are the two bytes that open a zlib
    // stream written at the strongest compression setting.
    EXPECT_EQ(uint8_t(output.library[12]), 0x78);
    EXPECT_EQ(uint8_t(output.library[13]), 0xDA);
}
