/*
 * Finds font files, opens them through FreeType, and renders and measures their characters. A
 * lookup scans the font folders once into a sorted list; the chosen file is opened as a face,
 * missing styles are added by a transform, and SetSize then fixes the metrics that glyph positions
 * depend on. Measuring goes through GetGlyph, which renders a character on first use and caches
 * it. Whatever changes the face, style or size clears that cache first, so glyph pointers do not
 * outlive such a call.
 */
#include "graphics/YFont.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YFontEngine.h"
#include "io/files/YFileEnumerator.h"
#include "io/files/YFileSystem.h"
#include "core/YSystemText.h"
#include "platform/YPlatformFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// FreeType's error for data that is no font format it knows.
constexpr int kUnknownFileFormat = 0x02;

[[noreturn]] void ThrowInvalidFont(const char* detail)
{
    throw YException(YTranslate("Invalid file contents. ") + YTranslate(detail), Y_ERROR_STREAM);
}

// A FreeType name (8-bit text) as a text.
YString NameText(const char* name)
{
    // FreeType leaves a name null when the font has none.
    return name ? YString::FromBytes(name) : YString();
}

// The path as FreeType takes it: UTF-8, '\' turned into '/', drive letters mapped.
std::string SystemPath(const YString& path)
{
    return YPlatformNativePath(YToSystemText(path));
}

// trunc(value) without leaving the range of the result: sizes come from style files.
int64_t Truncated(double value)
{
    constexpr double kLimit = 1e15;
    // NaN passes through clamp unchanged and has no integer value, so it is caught first. The
    // limit of 1e15 is well inside 64 bits.
    if (std::isnan(value))
        return 0;
    return int64_t(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// Glyph coverage as 0 to 255 per pixel whatever FreeType rendered: outline glyphs come as 8-bit
// grey already; bitmap fonts may bring 1-, 2- or 4-bit pixels, converted first.
class GlyphCoverage {
public:
    GlyphCoverage(FT_Library library, const FT_Bitmap& bitmap) : m_source(&bitmap)
    {
        FT_Bitmap_Init(&m_converted);
        // Grey with 256 levels is read in place. m_library stays null, which tells the destructor
        // that there is no converted bitmap to free.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256)
            return;
        if (FT_Bitmap_Convert(library, &bitmap, &m_converted, 1) == 0) {
            m_source = &m_converted;
            // The top level must map to 255: a 1-bit glyph has 2 grays, so m_levels is 1 and a set
            // pixel gives 255; a 2-bit one has m_levels 3, and its value 2 gives 170.
            m_levels = m_converted.num_grays > 1 ? m_converted.num_grays - 1 : 1;
        } else {
            m_source = nullptr;
        }
        m_library = library;
    }
    ~GlyphCoverage()
    {
        if (m_library)
            FT_Bitmap_Done(m_library, &m_converted);
    }
    GlyphCoverage(const GlyphCoverage&) = delete;
    GlyphCoverage& operator=(const GlyphCoverage&) = delete;

    // Must be tested before the size and row methods, which dereference m_source.
    bool IsValid() const noexcept { return m_source != nullptr; }
    unsigned Width() const noexcept { return m_source->width; }
    unsigned Rows() const noexcept { return m_source->rows; }
    // Row y from the top, whichever way FreeType's rows run.
    const uint8_t* Row(unsigned y) const noexcept
    {
        int pitch = m_source->pitch;
        // With a negative pitch the rows are counted from the far end: for 3 rows and a pitch of
        // -4, row 0 starts at byte 8.
        return pitch >= 0 ? m_source->buffer + size_t(y) * unsigned(pitch)
                          : m_source->buffer + size_t(m_source->rows - 1 - y) * unsigned(-pitch);
    }
    uint8_t At(const uint8_t* row, unsigned x) const noexcept
    {
        return m_levels == 255 ? row[x] : uint8_t(row[x] * 255 / m_levels);
    }

private:
    // Points at the caller's bitmap, which must outlive this object, or at the object's own
    // m_converted, which a plain copy would leave pointing into the other object.
    const FT_Bitmap* m_source;
    FT_Bitmap m_converted;
    FT_Library m_library = nullptr;
    int m_levels = 255;
};

} // namespace

// --- YFontDescriptor ---

void YFontDescriptor::SetFromFace(FT_FaceRec_* face)
{
    family = NameText(face->family_name);
    YString styleName = NameText(face->style_name);
    // The plain styles stay in the family. Fonts on Linux call their regular face "Book" and
    // their slanted one "Oblique" as often as "Regular" and "Italic".
    bool plain = false;
    for (const char* name : {"regular", "italic", "bold", "book", "oblique"})
        plain = plain || YString::CompareNoCase(styleName, name) == 0;
    if (!styleName.IsEmpty() && !plain)
        family = family + " " + styleName;
    // The bits may come from an earlier face or have been set by SetStyle, so both are cleared
    // before this face's own are read.
    style = uint8_t(style & ~(kItalic | kBold));
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        style |= kItalic;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        style |= kBold;
}

int YFontDescriptor::Compare(const YFontDescriptor& other) const
{
    int byFamily = YString::CompareNoCase(family, other.family);
    if (byFamily != 0)
        return byFamily;
    // Regular comes before bold or italic, and bold italic comes last. Bold against italic gives 1
    // - 1 = 0, so these two compare equal and may stand in either order.
    return (int(IsBold()) - int(other.IsBold())) + (int(IsItalic()) - int(other.IsItalic()));
}

// --- YGlyph ---

YGlyph::YGlyph() = default;
// Defined here, where YAlphaMask is a complete type: unique_ptr needs that to delete the mask.
YGlyph::~YGlyph() = default;

// --- YFont: faces ---

YFont::~YFont() { Unload(); }

// Every pointer GetGlyph has returned is invalid afterwards.
void YFont::ClearGlyphCache()
{
    m_glyphCount = 0;
    for (YList<GlyphEntry>& bucket : m_glyphs)
        bucket.DeleteAll();
}

void YFont::Unload()
{
    ClearGlyphCache();
    if (m_face)
        FT_Done_Face(m_face);
    m_face = nullptr;
    m_library.reset();  // after the face: the last face may end FreeType
}

// Callers unload first, so when this throws the font is left without a face, and the library
// reference passed in is dropped.
void YFont::TakeFace(int error, FT_FaceRec_* face, std::shared_ptr<FT_LibraryRec_> library)
{
    if (error == kUnknownFileFormat)
        ThrowInvalidFont("Unknown font file format.");
    if (error != 0 || !face)
        ThrowInvalidFont("Invalid font file format.");
    m_face = face;
    m_library = std::move(library);
    SetFromFace(face);
    m_ascent = m_descent = m_lineHeight = 0;
}

void YFont::LoadFile(const YFontDescriptor& descriptor)
{
    YString filePath = descriptor.path;  // the descriptor may be this font
    Unload();
    FT_Face face = nullptr;
    std::shared_ptr<FT_LibraryRec_> library = YGetFontEngine().ShareLibrary();
    // Index 0 opens the first face of the file, also when the file is a collection of several.
    int error = FT_New_Face(library.get(), SystemPath(filePath).c_str(), 0, &face);
    TakeFace(error, face, std::move(library));
    // Set last: a load that fails keeps the earlier path.
    path = filePath;
}

void YFont::LoadFromMemory(const void* data, int64_t size)
{
    Unload();
    FT_Face face = nullptr;
    std::shared_ptr<FT_LibraryRec_> library = YGetFontEngine().ShareLibrary();
    int error = FT_New_Memory_Face(library.get(), static_cast<const FT_Byte*>(data),
                                   FT_Long(size), 0, &face);
    TakeFace(error, face, std::move(library));
}

// LoadFile sets the style bits to what the file really has, and SetStyle then adds just the
// missing ones. In the other order the load would overwrite the bits. SetSize must still follow
// before anything is measured.
void YFont::SelectFace(const YString& name, bool bold, bool italic, bool accept)
{
    LoadFile(YFindSystemFont(name, bold, italic, accept));
    SetStyle(bold, italic);
}

void YFont::SetStyle(bool bold, bool italic)
{
    ClearGlyphCache();
    // FreeType's matrix is in 16.16 fixed point, so 0x10000 is 1. An xy of 0x4000 moves a point 8
    // pixels above the baseline 2 pixels to the right.
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    if (italic && !IsItalic()) {
        style |= kItalic;
        matrix.xy = 0x4000;
        // Both styles go into one matrix, because FT_Set_Transform replaces the whole transform
        // and a second call would drop the first style.
        if (bold && !IsBold()) {
            matrix.xx = 0x14000;
            style |= kBold;
        }
    } else if (bold && !IsBold()) {
        style |= kBold;
        matrix.xx = 0x14000;
    } else {
        // Nothing to synthesise: the styles are not asked for or already marked in style, and the
        // current transform stays.
        return;
    }
    FT_Set_Transform(m_face, &matrix, nullptr);
}

void YFont::SetSize(double height, double width)
{
    ClearGlyphCache();
    int error;
    if (width >= 0 && height >= 0) {
        // FreeType counts in 1/64 point, so 12.5 points are passed as 800. The resolutions of 0
        // stand for 72 dpi, where a point is one pixel.
        error = FT_Set_Char_Size(m_face, FT_F26Dot6(Truncated(width * 64)),
                                 FT_F26Dot6(Truncated(height * 64)), 0, 0);
    } else {
        // Negative sizes are pixels; a width still positive here wraps round as an unsigned
        // number, and FreeType caps it.
        error = FT_Set_Pixel_Sizes(m_face, FT_UInt(uint32_t(Truncated(-width))),
                                   FT_UInt(uint32_t(Truncated(-height))));
    }
    // The tests run left to right, so the metrics are read only when there is a face with a size.
    // On a throw the stored height and width keep their earlier values, though the cache is
    // already empty.
    if (error != 0 || !m_face || !m_face->size || m_face->size->metrics.height <= 0)
        throw YException(YTranslate("Unable to accept required font size."));
    const FT_Size_Metrics& metrics = m_face->size->metrics;
    // Metrics come in 1/64 pixel, with the descender negative below the baseline. Values of 960,
    // -256 and 1152 give ascent 15, descent 4 and a height of 18, which is raised to 19 so that a
    // line holds both parts.
    m_ascent = int32_t(metrics.ascender / 64);
    m_descent = int32_t(-(metrics.descender / 64));
    m_lineHeight = std::max(int32_t(metrics.height / 64), m_ascent + m_descent);
    m_height = height;
    m_width = width;
}

// --- YFont: glyphs ---

void YFont::RenderGlyph(YChar c, YGlyph& glyph)
{
    // Everything is reset before loading, so a failure leaves an empty glyph of no width. GetGlyph
    // caches that too and does not try the character again.
    glyph.rendered = 1;
    glyph.advanceX = glyph.advanceY = glyph.left = glyph.top = 0;
    glyph.mask.reset();
    if (!m_face || FT_Load_Char(m_face, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0)
        return;
    // The slot belongs to the face and the next load overwrites it, so all that is needed is
    // copied out below.
    FT_GlyphSlot slot = m_face->glyph;
    // A space has no pixels and gets no mask, but its advance is still taken below.
    if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
        GlyphCoverage coverage(slot->library, slot->bitmap);
        if (coverage.IsValid()) {
            auto mask = std::make_unique<YAlphaMask>();
            mask->Create(int32_t(coverage.Width()), int32_t(coverage.Rows()));
            for (unsigned y = 0; y < coverage.Rows(); ++y) {
                const uint8_t* row = coverage.Row(y);
                for (unsigned x = 0; x < coverage.Width(); ++x)
                    mask->SetCoverage(int32_t(x), int32_t(y), coverage.At(row, x));
            }
            // Comes after the loops, when the coverage of the whole mask is in place.
            mask->BuildSpans();
            glyph.mask = std::move(mask);
        }
    }
    glyph.advanceX = int32_t(slot->advance.x / 64);
    glyph.advanceY = int32_t(slot->advance.y / 64);
    glyph.left = slot->bitmap_left;
    // Needs the ascent from SetSize: with an ascent of 15 and a bitmap top of 11 the mask starts 4
    // pixels down. A bitmap reaching above the ascent gives a negative top.
    glyph.top = m_ascent - slot->bitmap_top;
}

YGlyph* YFont::GetGlyph(YChar c)
{
    // The mask works as a remainder only while kBuckets is a power of two. 'A' (65) goes to bucket
    // 1, together with 1 and 129.
    YList<GlyphEntry>& bucket = m_glyphs[c & (kBuckets - 1)];
    auto order = [](const GlyphEntry& entry, const GlyphEntry& key) {
        return int(entry.character) - int(key.character);
    };
    // Serves as the search key without a glyph, and on a miss becomes the new entry.
    GlyphEntry entry{uint16_t(c), nullptr};
    int found = bucket.BinarySearch(0, bucket.GetCount() - 1, entry, order);
    if (found >= 0 && bucket[found].glyph)
        return bucket[found].glyph.get();
    entry.glyph = std::make_unique<YGlyph>();
    RenderGlyph(c, *entry.glyph);
    // Taken before entry is moved away. The glyph is a heap object of its own, so its address
    // holds while entries shift inside the bucket.
    YGlyph* glyph = entry.glyph.get();
    bucket.InsertSorted(std::move(entry), order);
    ++m_glyphCount;
    return glyph;
}

// --- YFont: measures ---

int32_t YFont::GetTextWidth(const YString& text)
{
    int32_t width = 0;
    // Measuring renders each character not yet cached. The spacing is counted after the last
    // character too.
    for (int i = 0; i < text.GetLength(); ++i)
        width += Advance(text[i]);
    return width;
}

int YFont::GetWrapPosition(const YString& text, int32_t width, int32_t* outWidth)
{
    int32_t w = 0;
    int breakAt = 0;
    int32_t widthAtBreak = 0;
    bool sawBreak = false;
    int i = 0;
    for (; i < text.GetLength(); ++i) {
        YChar c = text[i];
        if (c <= 32) {
            // Noted before the width test, so a blank that does not fit still ends the line and is
            // consumed. With characters 10 wide, "ab cd" in 25 pixels returns 3 with a width of
            // 20: the blank is not part of the width.
            breakAt = i + 1;
            widthAtBreak = w;
            sawBreak = true;
            if (c == 10)
                break;
            if (c < 32 && c != 9)
                continue;
        }
        int32_t a = Advance(c);
        if (width < w + a)
            break;
        w += a;
    }
    // Either the whole text fits, and w includes trailing blanks, or there was no blank to break
    // at. In the second case the result is 0 when even the first character is too wide, so a
    // caller looping over lines must allow for that.
    if (i == text.GetLength() || !sawBreak) {
        if (outWidth)
            *outWidth = w;
        return i;
    }
    if (outWidth)
        *outWidth = widthAtBreak;
    return breakAt;
}

int YFont::GetFittingLength(const YString& text, int32_t width, int32_t* outWidth)
{
    int32_t w = 0;
    int i = 0;
    for (; i < text.GetLength(); ++i) {
        YChar c = text[i];
        // The line feed is not counted in the result, whereas GetWrapPosition steps past it.
        if (c == 10)
            break;
        if (c < 32 && c != 9)
            continue;
        int32_t a = Advance(c);
        if (w + a > width)
            break;
        w += a;
    }
    if (outWidth)
        *outWidth = w;
    return i;
}

// --- the system-font list ---

void YFont::ReScanSystemFonts()
{
    YFontEngine& engine = YGetFontEngine();
    YList<YObject, 2>& fonts = engine.GetSystemFonts();
    auto scan = [&](const YString& folder) {
        YStringList files;
        YGetFileList(false, true, YString(), folder, true, files, nullptr, nullptr);
        for (const YString& file : files) {
            FT_Face face = nullptr;
            if (FT_New_Face(engine.GetLibrary(), SystemPath(file).c_str(), 0, &face) != 0)
                continue;  // not a font
            auto descriptor = std::make_unique<YFontDescriptor>();
            descriptor->path = file;
            descriptor->SetFromFace(face);
            // Closed only after SetFromFace has read the names, which belong to the face.
            FT_Done_Face(face);
            fonts.Add(descriptor.release());
        }
    };
    // The machine's font folders, then the user's own fonts.
    YCatchAll("YFont::ReScanSystemFonts", [&] {
        // Both scans share one guard: a failure in the first skips the second, and the fonts added
        // until then stay.
        scan(YGetSystemPath(Y_PATH_FONTS));
        scan(YGetSystemPath(Y_PATH_USERDATA) + "/fonts");
    });
    // Sorted also after a failure: lookups search the list by halves.
    fonts.Sort(0, fonts.GetCount() - 1, [](const YObject* a, const YObject* b) {
        return static_cast<const YFontDescriptor*>(a)->Compare(
            *static_cast<const YFontDescriptor*>(b));
    });
}

const YFontDescriptor& YFindSystemFont(const YString& name, bool bold, bool italic, bool accept)
{
    YFontEngine& engine = YGetFontEngine();
    if (!engine.IsScanned()) {
        // Set before the scan, so a scan that fails or finds nothing is not repeated on each
        // lookup.
        engine.SetScanned(true);
        YFont::ReScanSystemFonts();
    }
    const YList<YObject, 2>& fonts = engine.GetSystemFonts();
    auto byFamily = [](const YObject* font, const YString& family) {
        return YString::CompareNoCase(static_cast<const YFontDescriptor*>(font)->family, family);
    };
    int found = fonts.BinarySearch(0, fonts.GetCount() - 1, name, byFamily);
    if (found < 0)
        throw YException(YFormatter(YTranslate("Font {0} was not found in the system."))
                             .Arg(name)
                             .GetText());
    int first = found;
    // The binary search may land on any font of the family, so step back to its first one.
    while (first > 0 && byFamily(fonts[first - 1], name) == 0)
        --first;
    // Styles are tested one by one, since bold and italic fonts have no fixed order between them.
    for (int i = first; i < fonts.GetCount() && byFamily(fonts[i], name) == 0; ++i) {
        const YFontDescriptor& font = engine.GetSystemFont(i);
        if (font.IsBold() == bold && font.IsItalic() == italic)
            return font;
    }
    // The family's first font is the regular one if it has one, which leaves SelectFace to
    // synthesise the styles asked for.
    if (accept)
        return engine.GetSystemFont(first);
    throw YException(
        YFormatter(YTranslate("Font {0} was not found in the system with correct styles."))
            .Arg(name)
            .GetText());
}
