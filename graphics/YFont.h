#pragma once
// Fonts over FreeType. YFontDescriptor: what the system-font list knows of one font file.
// YFont: one face at one size, its glyphs rendered once into alpha masks and cached, and the
// measures of texts in it. Characters are UTF-16 units.
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YSize.h"
#include "core/YString.h"

#include <cstdint>
#include <memory>

class YAlphaMask;
struct FT_FaceRec_;
struct FT_LibraryRec_;

class YFontDescriptor : public YObject {
public:
    // Bits of style.
    static constexpr uint8_t kItalic = 1;
    static constexpr uint8_t kBold = 2;

    // Takes family and the italic and bold bits from the face; a style name other than
    // "regular", "italic", "bold", "book" or "oblique" is appended to the family
    // ("X Bold Italic"). The other bits of style stay.
    virtual void SetFromFace(FT_FaceRec_* face);

    YString GetName() const { return family; }
    bool IsBold() const noexcept { return (style & kBold) != 0; }
    bool IsItalic() const noexcept { return (style & kItalic) != 0; }
    // The order of the system-font list: families without case and accents, then the sum of
    // the differences of the bold and italic bits.
    int Compare(const YFontDescriptor& other) const;

    YString path;    // the font file
    YString family;
    uint8_t style = 0;
};

// One character of a font as rendered. top is the mask's top below the line's top (ascent
// minus the bitmap's top), left the mask's left edge from the pen position.
struct YGlyph {
    YGlyph();
    YGlyph(const YGlyph&) = delete;
    YGlyph& operator=(const YGlyph&) = delete;
    ~YGlyph();

    uint8_t rendered = 0;
    int32_t advanceX = 0;
    int32_t advanceY = 0;
    int32_t left = 0;
    int32_t top = 0;
    std::unique_ptr<YAlphaMask> mask;  // none for a glyph without pixels (a space)
};

class YFont : public YFontDescriptor {
public:
    YFont() = default;
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;
    ~YFont() override;

    // Deletes every cached glyph.
    virtual void ClearGlyphCache();
    // Clears the cache and closes the face.
    virtual void Unload();
    // Loads the system font of that family with those styles, or with accept the family's first
    // font when none has them, then synthesises the styles the face lacks. Fails as
    // YFindSystemFont does.
    virtual void SelectFace(const YString& name, bool bold, bool italic, bool accept);
    // Opens the descriptor's file. A file FreeType does not know throws "Invalid file contents. "
    // "Unknown font file format.", one it cannot read "Invalid file contents. " "Invalid font
    // file format." (code 256). The metrics are 0 until SetSize.
    virtual void LoadFile(const YFontDescriptor& descriptor);
    // The same from bytes that must stay alive and unchanged while the face is loaded.
    virtual void LoadFromMemory(const void* data, int64_t size);
    // Bold and italic the face does not have itself are made by FreeType's transform (a 1.25
    // widening, a 0.25 shear); each call replaces the transform of the one before.
    virtual void SetStyle(bool bold, bool italic);
    // Sizes of 0 or more are points at 72 dpi (a width of 0 follows the height); a negative
    // height or width asks for pixels. "Unable to accept required font size." when FreeType
    // refuses.
    virtual void SetSize(double height, double width);
    // Fills the glyph of c; a character FreeType cannot load gives an empty glyph.
    virtual void RenderGlyph(YChar c, YGlyph& glyph);
    // The cached glyph of c, rendered on first use.
    virtual YGlyph* GetGlyph(YChar c);

    // Appends every font FreeType opens in the font folders (and their subfolders) to the
    // system-font list and sorts it. Never throws.
    static void ReScanSystemFonts();

    // The sum of advance + character spacing over the characters, control characters included.
    int32_t GetTextWidth(const YString& text);
    // The characters of the first line of text in width pixels: up to and including the last
    // blank (any character up to 32) before the first character that does not fit, or a line
    // feed; without such a blank as many as fit. Control characters other than tab take no width.
    // outWidth gets the line's width.
    int GetWrapPosition(const YString& text, int32_t width, int32_t* outWidth = nullptr);
    // How many leading characters fit into width, stopping at a line feed; outWidth gets their
    // width.
    int GetFittingLength(const YString& text, int32_t width, int32_t* outWidth = nullptr);

    // Drawing operations, defined in drawer/: the size of the text laid out in an unbounded box.
    YSize GetTextSize(const YString& text);

    bool IsLoaded() const noexcept { return m_face != nullptr; }
    // The arguments of the last SetSize that FreeType accepted.
    double GetHeight() const noexcept { return m_height; }
    double GetWidth() const noexcept { return m_width; }
    int32_t GetAscent() const noexcept { return m_ascent; }
    int32_t GetDescent() const noexcept { return m_descent; }
    int32_t GetLineHeight() const noexcept { return m_lineHeight; }
    // Pixels added after every character when measuring.
    int32_t GetCharSpacing() const noexcept { return m_charSpacing; }
    void SetCharSpacing(int32_t spacing) noexcept { m_charSpacing = spacing; }
    // Glyphs rendered since the cache was last cleared.
    int32_t GetGlyphCount() const noexcept { return m_glyphCount; }

protected:
    // The metrics SetSize takes from the face, for a subclass that makes its glyphs another way.
    void SetMetrics(int32_t ascent, int32_t descent, int32_t lineHeight) noexcept
    {
        m_ascent = ascent;
        m_descent = descent;
        m_lineHeight = lineHeight;
    }

private:
    struct GlyphEntry {
        uint16_t character;
        std::unique_ptr<YGlyph> glyph;
    };
    static constexpr int kBuckets = 64;

    // The face opened (or not) by FT_New_Face or FT_New_Memory_Face: takes it or throws.
    void TakeFace(int error, FT_FaceRec_* face, std::shared_ptr<FT_LibraryRec_> library);
    // advance x of c plus the character spacing.
    int32_t Advance(YChar c) { return GetGlyph(c)->advanceX + m_charSpacing; }

    FT_FaceRec_* m_face = nullptr;
    // The FreeType library the face was opened with, kept alive for as long as the face is.
    std::shared_ptr<FT_LibraryRec_> m_library;
    double m_height = 0;
    double m_width = 0;
    YList<GlyphEntry> m_glyphs[kBuckets];
    int32_t m_glyphCount = 0;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_lineHeight = 0;
    int32_t m_charSpacing = 0;
};

// The system font of that family (compared without case and accents) whose bold and italic are
// as asked, scanning the font folders first when that was not done. With accept and no such
// style, the family's first font. Throws "Font {0} was not found in the system." for an unknown
// family and "Font {0} was not found in the system with correct styles." (code 0).
const YFontDescriptor& YFindSystemFont(const YString& name, bool bold, bool italic, bool accept);
