#pragma once
// YBaseStyle: the data side of a style, read from a style definition (the index document of a
// ".yrf" resource library): standard cursors, fonts, icons, bitmaps and colours, metrics, sizes
// and content rendering per control type, and the global scale. Drawing is left to subclasses.
#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "graphics/YBitmap.h"
#include "graphics/YCursor.h"
#include "graphics/YFont.h"
#include "ui/YControlEnums.h"
#include "ui/YStyle.h"

#include "core/YRect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class YResourceLibrary;

class YBaseStyle : public YStyle {
public:
    static constexpr int kControlTypes = YEnumNames<YControlType>::kCount;
    static constexpr int kCursors = YEnumNames<YStdCursor>::kCount;
    static constexpr int kFonts = YEnumNames<YStdFont>::kCount;
    static constexpr int kIcons = YEnumNames<YStdIcon>::kCount;
    static constexpr int kBitmaps = YEnumNames<YStdBitmap>::kCount;
    static constexpr int kColors = YEnumNames<YStdColor>::kCount;
    static constexpr int kMetrics = YEnumNames<YStdMetric>::kCount;
    // The tag under which a standard cursor keeps its index.
    static constexpr uint32_t kCursorIndexTag = 'S' | 'c' << 8 | 'r' << 16 | 'i' << 24;
    // Bounds put on the outside input of a definition.
    static constexpr double kMinResize = 0.25;
    static constexpr double kMaxResize = 8.0;
    static constexpr double kMaxFontSize = 1000.0;
    // The largest side of a style's image, as stored and as scaled, and the most pixels the
    // images of one style may decode to together (their stored and scaled copies).
    static constexpr int32_t kMaxImageSide = 4096;
    static constexpr int64_t kMaxStylePixels = int64_t(32) << 20;
    static constexpr int kFontSizeAttempts = 64;

    struct Size {
        int32_t x = 0;
        int32_t y = 0;
    };
    struct ContentRendering {
        int8_t invert = -1;  // -1 take the parent's, 0 normal, 1 inverted
        uint8_t textShadowAlpha = 100;
    };
    enum StateFactor { kDisabledFactor, kFocusedFactor, kHighlightedFactor, kClickedFactor };

    YBaseStyle();
    // Deletes the library, then the images, fonts and cursors.
    ~YBaseStyle() override;

    void LoadLibrary(YStream& stream) override;
    void SaveLibrary(YStream& stream) override;
    void LoadSettings(YXMLItem& settings) override;
    void SaveSettings(YXMLItem& settings) override;
    // Reads the whole definition into the fields, loading the start-up definition first when no
    // library is loaded. A failure leaves the fields read so far with their new values.
    void Initialize(YWindows* windows) override;

    YBitmap* GetStdIcon(int icon, YControl* control, int flags) override;
    YBitmap* GetStdBitmap(int bitmap, YControl* control, int flags) override;
    YFont* GetStdFont(int font, YControl* control, int flags) override;
    YCursor* GetStdCursor(int cursor, YControl* control, int flags) override;
    YColor& GetStdColor(YColor& out, int colour, YControl* control, int flags) override;
    int GetMetric(int metric) override;
    uint8_t GetTextShadowAlpha(YControl* control) override;
    void GetDefaultSize(YControl* control, int& width, int& height) override;
    int ScaleX(int value) override;
    int ScaleY(int value) override;
    // Decides the control's inverted-content flag from the content rendering of its type and,
    // where that leaves it open, of its ancestors'.
    void PrepareControl(YControl* control) override;
    int QueryZero(YControl* control, YSystemEvent& event) override;
    void RemoveCaption(YControl* control) override;
    void Notify(int first, int second) override;
    // The registered configuration window (styles/YStyleConfigurationHook.h); false without one.
    bool ShowConfiguration(YControl* parent) override;

    // Measures of frames and captions, from the per-type tables and the two lookups below.
    void AdjustRectForCaption(YControl* control, YRect& rect) override;
    int AddBorder(YControl* control, bool vertical, int length) override;
    int RemoveBorder(YControl* control, bool vertical, int length) override;
    void GetClientRects(YControl* control, YRect& contentRect, YRect& freeClientRect) override;
    bool HitTest(YControl* control, int x, int y) override;
    bool IsOnCaption(YControl* control, int x, int y) override;
    void GetMinimalClientSize(YControl* control, int& width, int& height) override;
    void GetCaptionSize(YControl* control, int& width, int& height) override;
    void GetFrameSizes(YControl* control, int innerWidth, int innerHeight, int& outerWidth,
                       int& outerHeight, int borderKind) override;

    // The caption bar's height for a control type and caption type (YCaptionType); 0 where the
    // type has no caption of that kind. withoutTopBorder leaves out the border above the bar.
    virtual int GetCaptionHeight(int controlType, int captionType, bool withoutTopBorder) = 0;
    // The frame thickness of a control type; both border kinds give the same pair.
    virtual void GetBorderSizes(int controlType, int borderKind, int& x, int& y) = 0;
    // The control's frame: the window border metrics for a window with a header, else its type's.
    void GetFrameBorders(YControl* control, int borderKind, int& x, int& y);

    // The library; throws "Style resources have not been loaded." when there is none.
    YResourceLibrary& GetResources();
    bool HasResources() const noexcept { return m_library != nullptr; }
    // Loads the built-in "ystyle" resource, else "ystyle.yrf" beside the program file, else in the
    // current directory; throws "No style definition has been found." when none is there.
    void LoadStartupDefinition();
    // Fills entry from one "contentrendering" child.
    static void ReadContentRendering(ContentRendering& entry, YXMLItem& item);
    // Sets the font's size, taking 90 % of the height after each refusal, at most
    // kFontSizeAttempts times and while the height is at least 1; a size never accepted throws
    // naming the font element.
    static void ApplyFontSize(YFont& font, double height, double width, const YString& element);
    // A scale read from outside: 1 when not finite or not positive, else within the bounds.
    static double SaneResize(double value) noexcept;

    double GetResizeX() const noexcept { return m_resizeX; }
    double GetResizeY() const noexcept { return m_resizeY; }
    YColor GetMainColor(int index) const noexcept { return m_mainColors[index]; }
    // The field itself, for the colour buttons of the configuration window bound to it; it takes
    // the definition's value again at the next Initialize.
    YColor& MainColor(int index) noexcept { return m_mainColors[index]; }
    YColor GetIconColor() const noexcept { return m_iconColor; }
    float GetStateFactor(StateFactor factor) const noexcept { return m_stateFactors[factor]; }
    Size GetDefaultControlSize(YControlType type) const noexcept { return m_defaultSizes[int(type)]; }
    Size GetMinimalControlSize(YControlType type) const noexcept { return m_minimalSizes[int(type)]; }
    ContentRendering GetContentRendering(YControlType type) const noexcept
    {
        return m_contentRendering[int(type)];
    }

protected:
    // For the loaders of subclasses that raise sizes per control type.
    Size& DefaultControlSize(YControlType type) noexcept { return m_defaultSizes[int(type)]; }
    Size& MinimalControlSize(YControlType type) noexcept { return m_minimalSizes[int(type)]; }
    // What a style that keeps its definitions in a folder of style files does with its settings:
    // chooses the file that settings "Style" names in directory (YChooseStyleFile), loads it and
    // applies the settings. styleName takes the chosen name only once the file has loaded; a
    // failure leaves it and the library as they were.
    void LoadStyleFile(YXMLItem& settings, const YString& directory, YString& styleName,
                       const YString& defaultName);
    // The style's bitmap loader: the resource of that id as a TGA image, or 1 x 1 transparent when
    // the library has none; with scale, resized by the style's scale unless it is in [1, 1.5).
    // An image with a side above kMaxImageSide, stored or scaled, or one that takes the pixels
    // decoded since Initialize began beyond kMaxStylePixels, is refused before it is decoded or
    // resized: "The style image {0} is too large." (code 0).
    void LoadStyleBitmap(YBitmap& bitmap, const YString& id, bool scale);

private:
    void ReadControlSizes(YXMLItem& definition);
    void ReadMetrics(YXMLItem& definition);
    void ReadImages(YXMLItem& definition);
    void ReadFonts(YXMLItem& definition);
    void ReadFont(int index, YXMLItem& fonts);
    void ReadCursors();
    void ReadColors(YXMLItem& definition);
    void ReadContentRenderings(YXMLItem& definition);
    // Reads stream into a new library that replaces the current one only when it loaded.
    bool TryLoadLibraryFile(const YString& path);

    std::array<YCursor, kCursors> m_cursors;
    // The bytes of fonts loaded from the library, so that a font never outlives its face data
    // when the library is replaced; destroyed after the fonts.
    std::array<std::vector<uint8_t>, kFonts> m_fontData;
    std::array<YFont, kFonts> m_fonts;
    std::array<YBitmap, kIcons> m_icons;
    std::array<YBitmap, kBitmaps> m_bitmaps;
    std::array<YColor, kColors> m_colors{};
    std::array<int32_t, kMetrics> m_metrics{};
    std::array<float, 4> m_stateFactors{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<YResourceLibrary> m_library;
    std::array<YColor, 4> m_mainColors{};
    YColor m_iconColor{};
    double m_resizeX = 1.0;
    double m_resizeY = 1.0;
    int64_t m_decodedPixels = 0;  // by LoadStyleBitmap since Initialize began
    std::array<Size, kControlTypes> m_defaultSizes{};
    std::array<Size, kControlTypes> m_minimalSizes{};
    std::array<ContentRendering, kControlTypes> m_contentRendering{};
};
