/*
 * Turns a style definition, a resource library that is also an XML item, into the icons, bitmaps,
 * fonts, cursors, colours, metrics and control sizes that controls ask for. A library comes from
 * LoadLibrary or, if none is there yet, from LoadStartupDefinition. LoadSettings then writes the
 * user's colours and scales into that definition, and Initialize reads it into the member tables.
 * The getters answer from those tables alone, so a newly loaded library or setting shows only
 * after the next Initialize. Within Initialize the scales are read first, because sizes, metrics,
 * images and fonts are multiplied by them.
 */
#include "styles/YBaseStyle.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YSystemText.h"
#include "core/YTextConversion.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YStdFileStream.h"
#include "io/streams/YZLibStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/YPlatformProcess.h"
#include "styles/YStyleConfigurationHook.h"
#include "styles/YStyleFiles.h"
#include "ui/YApplicationInfo.h"
#include "ui/YControl.h"
#include "ui/YWindows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A double holds both int32_t limits exactly, so a value clamped to them converts without
// overflow.
constexpr double kInt32Min = double(std::numeric_limits<int32_t>::min());
constexpr double kInt32Max = double(std::numeric_limits<int32_t>::max());

// Drops the fraction towards zero and saturates at the int32_t limits: 15.6 gives 15, -2.7 gives
// -2 and 1e12 gives 2147483647. NaN is taken out first because std::clamp would let it through to
// the cast.
int32_t ClampToInt32(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(std::trunc(value), kInt32Min, kInt32Max));
}

// The default serves only an absent attribute. The text is parsed as 64 bits and then saturated,
// so 3000000000 becomes 2147483647 instead of wrapping to a negative number.
int32_t ReadInt(YXMLItem& item, const YString& name, int32_t defaultValue)
{
    if (!item.HasAttribute(name))
        return defaultValue;
    int64_t value = item.GetAttribute(name, YString()).ToInt64();
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// The value is returned unbounded, whatever the text held. Scales go through SaneResize and font
// sizes through the clamps in ReadFont before use.
double ReadDouble(YXMLItem& item, const YString& name, double defaultValue)
{
    if (!item.HasAttribute(name))
        return defaultValue;
    return item.GetAttribute(name, YString()).ToDouble();
}

YColor ReadColor(const YXMLItem& item, const YString& name)
{
    return YColorFromHexText(item.GetRequiredAttribute(name));
}

// The definition's scale written as settings and definitions keep it: 12 digits after the point.
YString ResizeText(double value)
{
    return YString::Format("%.12f", value);
}

YString MainColorName(int index)
{
    return YString("maincolor") + YString::FromInt(index);
}

// The index is not checked; callers loop within the enum's count. The names are the attribute and
// item keys of the definition, so renaming one breaks existing style files.
template <class E> YString Name(int index)
{
    return YString(YEnumNames<E>::kNames[index]);
}

// The sides a TGA resource's header gives (0 x 0 when it has no full header); the resource is
// read again from its start by whoever decodes it.
void YStyleImageSide(YResourceLibrary::Resource& resource, int32_t& width, int32_t& height)
{
    uint8_t header[18] = {};
    int got = 0;
    if (resource.compressed) {
        resource.memoryStream.Seek(0, Y_SEEK_BEGIN);
        YZLibStream zlib(&resource.memoryStream, 0, 100);
        // One read of a zlib stream may return fewer bytes than asked, so reading goes on until
        // the header is full or the data ends.
        while (got < int(sizeof header)) {
            const int n = zlib.Read(header + got, int(sizeof header) - got);
            if (n <= 0)
                break;
            got += n;
        }
    } else {
        got = resource.GetMemoryStream()->Read(header, int(sizeof header));
    }
    // The sides are little-endian 16-bit fields at offsets 12 and 14: bytes 0x80 0x02 give 0x0280,
    // which is 640. The bytes 0xFF 0xFF are -1 as a signed value and end up as 0 below.
    width = got == int(sizeof header) ? int32_t(header[12] | header[13] << 8) : 0;
    height = got == int(sizeof header) ? int32_t(header[14] | header[15] << 8) : 0;
    // Negative sides load as an empty bitmap.
    width = int16_t(width) < 0 ? 0 : width;
    height = int16_t(height) < 0 ? 0 : height;
}

}  // namespace

YBaseStyle::YBaseStyle() = default;

YBaseStyle::~YBaseStyle()
{
    m_library.reset();
}

// NaN, infinities, zero and negative scales become 1.0; other values are pulled into
// kMinResize..kMaxResize. Settings and definitions both pass through here, so the tables are never
// built with a zero or negative scale.
double YBaseStyle::SaneResize(double value) noexcept
{
    if (!std::isfinite(value) || value <= 0)
        return 1.0;
    return std::clamp(value, kMinResize, kMaxResize);
}

// The reference lasts until the next LoadLibrary, which replaces the library object.
YResourceLibrary& YBaseStyle::GetResources()
{
    if (!m_library)
        throw YException("Style resources have not been loaded.", 0);
    return *m_library;
}

// The new library is filled before it takes the old one's place, so a stream that fails to load
// leaves the current style as it was.
void YBaseStyle::LoadLibrary(YStream& stream)
{
    auto library = std::make_unique<YResourceLibrary>();
    library->LoadFromStream(stream);
    m_library = std::move(library);
}

void YBaseStyle::SaveLibrary(YStream& stream)
{
    GetResources().Save(stream);
}

// Needs a loaded library. A main colour missing from the settings keeps the definition's own, but
// a missing scale is written as 1.0 and replaces whatever the definition had.
void YBaseStyle::LoadSettings(YXMLItem& settings)
{
    YXMLItem& definition = GetResources();
    for (int i = 0; i < 4; ++i) {
        YString name = MainColorName(i);
        if (settings.HasAttribute(name))
            definition.SetAttribute(name, settings.GetAttribute(name, YString()));
    }
    for (const char* name : {"ResizeX", "ResizeY"})
        definition.SetAttribute(name, ResizeText(SaneResize(ReadDouble(settings, name, 1.0))));
}

// Colours come from the definition and scales from the members Initialize filled, so call it after
// Initialize. A definition lacking one of the four colours makes it throw, although Initialize
// accepts that with a default.
void YBaseStyle::SaveSettings(YXMLItem& settings)
{
    YXMLItem& definition = GetResources();
    for (int i = 0; i < 4; ++i) {
        YString name = MainColorName(i);
        settings.SetAttribute(name, definition.GetRequiredAttribute(name));
    }
    settings.SetAttribute("ResizeX", ResizeText(m_resizeX));
    settings.SetAttribute("ResizeY", ResizeText(m_resizeY));
}

// styleName is assigned last, so it keeps its old value when choosing, opening or loading the file
// throws.
void YBaseStyle::LoadStyleFile(YXMLItem& settings, const YString& directory, YString& styleName,
                               const YString& defaultName)
{
    YString name = settings.GetAttribute("Style", YString());
    YString path = YChooseStyleFile(directory, name, defaultName);
    YStdFileStream file(path, Y_FILE_READ);
    LoadLibrary(file);
    // The qualified name calls this class's version even when a derived style overrides
    // LoadSettings.
    YBaseStyle::LoadSettings(settings);
    styleName = name;
}

// False means only that the file does not exist. A file that is there but cannot be loaded throws,
// which ends the startup search instead of moving on to the next place.
bool YBaseStyle::TryLoadLibraryFile(const YString& path)
{
    if (!YFileExists(path))
        return false;
    YStdFileStream file(path, Y_FILE_READ);
    LoadLibrary(file);
    return true;
}

// Tries three places in order: the built-in resource "ystyle", then ystyle.yrf beside the program
// file, then ystyle.yrf in the current directory. A YException from the first place only moves the
// search on.
void YBaseStyle::LoadStartupDefinition()
{
    YApplicationInfo* application = GetWindows() ? GetWindows()->GetApplication() : nullptr;
    try {
        YResourceLibrary* builtIn = application ? application->GetBuiltInResources() : nullptr;
        // Thrown to the handler below, so having no built-in resources takes the same path as
        // failing to load them.
        if (!builtIn)
            throw YException("Cannot find requested resource (ystyle).", 0);
        YResourceLibrary::Resource* resource = builtIn->FindResource("ystyle");
        if (resource->compressed) {
            // The zlib stream belongs to the resource and outlives this call, so it is closed on
            // both the normal and the failing path.
            resource->zlibStream.Open(&resource->memoryStream, 0, 100);
            try {
                LoadLibrary(resource->zlibStream);
            } catch (...) {
                resource->zlibStream.Close();
                throw;
            }
            resource->zlibStream.Close();
        } else {
            LoadLibrary(*resource->GetMemoryStream());
        }
        return;
    } catch (const YException&) {
    }
    // Without an application the running executable stands for the program file.
    YString module = application ? application->GetModuleFileName()
                                 : YFromSystemText(YPlatformExecutablePath());
    if (!module.IsEmpty() && TryLoadLibraryFile(YPathJoinToDirectory(module, "ystyle.yrf")))
        return;
    if (TryLoadLibraryFile(YPathJoin(YGetCurrentDirectory(), "ystyle.yrf")))
        return;
    throw YException("No style definition has been found.", 0);
}

void YBaseStyle::Initialize(YWindows* windows)
{
    YStyle::Initialize(windows);
    // The pixel budget covers one pass over the definition; without the reset a second Initialize
    // would add to the first one's total and could refuse a valid style.
    m_decodedPixels = 0;
    if (!m_library)
        LoadStartupDefinition();
    YXMLItem& definition = GetResources();

    // A missing main colour counts as FFFFFFFF, while iconcolor below is required.
    for (int i = 0; i < 4; ++i)
        m_mainColors[i] = YColorFromHexText(definition.GetAttribute(MainColorName(i), "FFFFFFFF"));
    m_iconColor = ReadColor(definition, "iconcolor");
    m_resizeX = SaneResize(ReadDouble(definition, "ResizeX", 1.0));
    m_resizeY = SaneResize(ReadDouble(definition, "ResizeY", 1.0));

    // ReadControlSizes must come before ReadMetrics, which widens the check box entries that it
    // fills.
    ReadControlSizes(definition);
    ReadMetrics(definition);
    ReadImages(definition);
    ReadFonts(definition);
    ReadCursors();
    ReadColors(definition);
    ReadContentRenderings(definition);
}

// Fills two tables per control type: minimal sizes as written, and default sizes multiplied by the
// scale. GetDefaultSize later takes the larger of the two.
void YBaseStyle::ReadControlSizes(YXMLItem& definition)
{
    YXMLItem* defaults = definition.GetRequiredSubItem("defaultcontrolsizes");
    YXMLItem* minimals = definition.GetRequiredSubItem("minimalcontrolsizes");
    for (YControlType type : {YControlType::Empty, YControlType::NoBackground, YControlType::Window}) {
        m_defaultSizes[int(type)] = {};
        m_minimalSizes[int(type)] = {};
    }
    int32_t dx = ReadInt(*defaults, "x", 12), dy = ReadInt(*defaults, "y", 12);
    int32_t mx = ReadInt(*minimals, "x", 12), my = ReadInt(*minimals, "y", 12);
    // A type's minimal size falls back to the general default, and its default size to the larger
    // of that minimal and the general minimal. With a general default x of 20, a general minimal x
    // of 8, a scale of 1.5 and no entries for the type, minimal.x is 20 and size.x is max(20, 8) *
    // 1.5 = 30.
    for (int t = int(YControlType::Panel); t < kControlTypes; ++t) {
        YString name = Name<YControlType>(t);
        Size& minimal = m_minimalSizes[t];
        minimal.x = ReadInt(*minimals, name + "x", dx);
        minimal.y = ReadInt(*minimals, name + "y", dy);
        Size& size = m_defaultSizes[t];
        size.x = ClampToInt32(ReadInt(*defaults, name + "x", std::max(minimal.x, mx)) * m_resizeX);
        size.y = ClampToInt32(ReadInt(*defaults, name + "y", std::max(minimal.y, my)) * m_resizeY);
    }
}

void YBaseStyle::ReadMetrics(YXMLItem& definition)
{
    for (int i = 0; i < kMetrics; ++i)
        m_metrics[i] = ReadInt(definition, Name<YStdMetric>(i), 0);

    // The icon size is in neither scaling list below, so both check box widths are held to at
    // least its unscaled value.
    int32_t iconSize = m_metrics[int(YStdMetric::CheckBoxIconSize)];
    for (auto* sizes : {&m_defaultSizes, &m_minimalSizes}) {
        Size& checkBox = (*sizes)[int(YControlType::CheckBox)];
        checkBox.x = std::max(checkBox.x, iconSize);
        checkBox.y = std::max(checkBox.y, 0);
    }

    using M = YStdMetric;
    // Only the metrics in these two lists are scaled, widths by m_resizeX and heights by
    // m_resizeY; the others stay as the definition gives them. A new metric measured in pixels
    // needs a place in one list, and in one only, or it is scaled twice.
    for (M metric : {M::VSplitterSize, M::XSpaceInYContent, M::XBorderInYContent,
                     M::WindowBorderSizeX, M::MaxStdIconSizeX, M::MaxStdBitmapSizeX})
        m_metrics[int(metric)] = ClampToInt32(m_metrics[int(metric)] * m_resizeX);
    for (M metric : {M::DefaultListBoxItemHeight, M::DefaultTreeItemHeight, M::HSplitterSize,
                     M::MaxStdIconSizeY, M::MaxStdBitmapSizeY})
        m_metrics[int(metric)] = ClampToInt32(m_metrics[int(metric)] * m_resizeY);
}

// Loads one image into bitmap, replacing what it held. An id the library lacks gives a single
// transparent pixel, so an incomplete style still has something to draw.
void YBaseStyle::LoadStyleBitmap(YBitmap& bitmap, const YString& id, bool scale)
{
    // A style is outside input: its images are bounded before they cost anything, one by one and
    // together (one large image named by many entries decodes once per entry).
    auto take = [this, &id](int64_t width, int64_t height) {
        // The side limits are tested first, so the area is computed only for sides within them.
        if (width > kMaxImageSide || height > kMaxImageSide ||
            m_decodedPixels + width * height > kMaxStylePixels)
            throw YException(YFormatter(YTranslate("The style image {0} is too large.")).Arg(id).GetText());
        m_decodedPixels += width * height;
    };
    YResourceLibrary& library = GetResources();
    if (library.HasEntry(id)) {
        YResourceLibrary::Resource& resource = *library.FindResource(id);
        int32_t width = 0, height = 0;
        YStyleImageSide(resource, width, height);
        take(width, height);
        bitmap.LoadTGAFromResource(resource, false);
    } else {
        bitmap.Create({1, 1}, false);
        bitmap.Fill(YColor{0, 0, 0, 0});
    }
    // Scales from 1 up to just below 1.5 leave images at their own size. Once either axis leaves
    // that range both are applied: with scales 1.0 and 1.5, a 100 x 40 image becomes 100 x 60.
    if (scale && (std::min(m_resizeX, m_resizeY) < 1 || std::max(m_resizeX, m_resizeY) + 1e-50 >= 1.5)) {
        const YSize scaled{ClampToInt32(bitmap.GetWidth() * m_resizeX),
                           ClampToInt32(bitmap.GetHeight() * m_resizeY)};
        // The scaled copy is charged before Resize allocates it, on top of the source: a 100 x 100
        // image at scale 2 takes 10000 + 40000 pixels of the budget.
        take(scaled.width, scaled.height);
        bitmap.Resize(scaled);
    }
}

// Each image is loaded afresh before it is inverted, so running Initialize again does not invert
// it back.
void YBaseStyle::ReadImages(YXMLItem& definition)
{
    bool invertIcons = ReadInt(definition, "inverticons", 0) != 0;
    for (int i = 0; i < kIcons; ++i) {
        LoadStyleBitmap(m_icons[i], YString("icon") + Name<YStdIcon>(i), true);
        if (invertIcons)
            m_icons[i].Invert();
    }
    bool invertBitmaps = ReadInt(definition, "invertbitmaps", 0) != 0;
    for (int i = 0; i < kBitmaps; ++i) {
        LoadStyleBitmap(m_bitmaps[i], YString("bitmap") + Name<YStdBitmap>(i), true);
        if (invertBitmaps)
            m_bitmaps[i].Invert();
    }
}

void YBaseStyle::ReadFonts(YXMLItem& definition)
{
    YXMLItem* fonts = definition.GetRequiredSubItem("fonts");
    for (int i = 0; i < kFonts; ++i)
        ReadFont(i, *fonts);
}

// Lowers the height by a tenth after each refusal, for example 20, 18, 16.2, and leaves the width
// alone. It gives up once the attempts run out or the height falls below 1; element serves only
// the error text.
void YBaseStyle::ApplyFontSize(YFont& font, double height, double width, const YString& element)
{
    for (int attempt = 0; attempt < kFontSizeAttempts && height >= 1; ++attempt) {
        try {
            font.SetSize(height, width);
            return;
        } catch (const YException&) {
            height *= 0.9;
        }
    }
    throw YException(YString("Unable to accept required font size (") + element + ").", 0);
}

// Takes the first "face" that the font accepts, otherwise the font file in the library named by
// the element's "id". The size is applied last, once the font has a face to size.
void YBaseStyle::ReadFont(int index, YXMLItem& fonts)
{
    double factor = 1;
    YXMLItem* element;
    if (index < kFonts - 1) {
        // Each font but the last must have its element. The last may be absent and then borrows
        // the one before it at three times the size.
        element = fonts.GetRequiredSubItem(Name<YStdFont>(index));
    } else if (!(element = fonts.FindSubItem(Name<YStdFont>(index)))) {
        element = fonts.GetRequiredSubItem(Name<YStdFont>(index - 1));
        factor = 3;
    }
    // Sizes are outside input: kept within what a font can sensibly be made at.
    auto clampHeight = [](double value) { return std::clamp(value, 1.0, kMaxFontSize); };
    auto clampWidth = [](double value) {
        return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, kMaxFontSize);
    };
    // The factor applies once: a large3 without a height of its own gives a large4 of 36.
    double height = clampHeight(float(ReadDouble(*element, "height", 12) * factor * m_resizeY));
    double width = clampWidth(float(ReadDouble(*element, "width", 0) * factor * m_resizeX));

    YFont& font = m_fonts[index];
    bool selected = false;
    YXMLItemIterator faces(element, "face");
    while (YXMLItem* face = faces.Next()) {
        YString family = face->GetAttribute("name", YString());
        if (family.IsEmpty())
            continue;
        try {
            // A face that cannot be selected is passed over, so a style can list several families
            // in order of preference.
            font.SelectFace(family, ReadInt(*face, "bold", 0) != 0, ReadInt(*face, "italic", 0) != 0,
                            true);
        } catch (const YException&) {
            continue;
        }
        // A face without a size of its own keeps the element's size, already scaled once.
        if (face->HasAttribute("height"))
            height = clampHeight(float(ReadDouble(*face, "height", 0) * factor * m_resizeY));
        if (face->HasAttribute("width"))
            width = clampWidth(float(ReadDouble(*face, "width", 0) * factor * m_resizeX));
        selected = true;
        break;
    }
    if (!selected) {
        YResourceLibrary::Resource* resource =
            GetResources().FindResource(element->GetRequiredAttribute("id"));
        YMemoryStream* stream = resource->GetMemoryStream();
        std::vector<uint8_t> bytes(size_t(stream->GetSize()));
        if (!bytes.empty() && stream->Read(bytes.data(), int(bytes.size())) != int(bytes.size()))
            throw YException("Unknown font file format.", 0);
        // The face reads its bytes for as long as it is open: close it before they go.
        font.Unload();
        // The bytes move into a member because they must live as long as the font does; a local
        // buffer would be gone when this method returns.
        m_fontData[index] = std::move(bytes);
        font.LoadFromMemory(m_fontData[index].data(), int64_t(m_fontData[index].size()));
        font.SetStyle(ReadInt(*element, "bold", 0) != 0, ReadInt(*element, "italic", 0) != 0);
    } else {
        m_fontData[index].clear();
    }
    ApplyFontSize(font, height, width, element->GetName());
    font.SetCharSpacing(ReadInt(*element, "spacebetweenchars", 0));
}

void YBaseStyle::ReadCursors()
{
    YResourceLibrary& library = GetResources();
    for (int i = 0; i < kCursors; ++i) {
        YResourceLibrary::Resource* resource =
            library.FindResource(YString("cursor") + Name<YStdCursor>(i));
        int32_t hotX = ReadInt(*resource->element, "hotx", 0);
        int32_t hotY = ReadInt(*resource->element, "hoty", 0);
        int32_t minAlpha = ReadInt(*resource->element, "minalpha", 50);
        // The image is decoded before the cursor is touched, so a failing decode leaves the
        // previous cursor whole.
        auto image = std::make_unique<YBitmap>();
        image->LoadTGAFromResource(*resource, false);
        YCursor& cursor = m_cursors[i];
        cursor.Release();
        cursor.SetImage(std::move(image));
        cursor.SetHotSpot(int16_t(hotX), int16_t(hotY));
        cursor.SetMinimumAlpha(uint8_t(minAlpha));
        // The slot holds the cursor's index itself cast to a pointer, not the address of an
        // object. It must never be dereferenced or deleted, hence kBorrowed.
        cursor.GetTaggedSlots().Insert(kCursorIndexTag, YObjectSlot::kBorrowed,
                                       reinterpret_cast<YObject*>(intptr_t(i)));
    }
}

// Every standard colour is required, while a missing state factor is 1.0 and changes nothing.
void YBaseStyle::ReadColors(YXMLItem& definition)
{
    YXMLItem* colors = definition.GetOrCreateSubItem("colors");
    for (int i = 0; i < kColors; ++i)
        m_colors[i] = ReadColor(*colors, Name<YStdColor>(i));
    // The order must match the k...Factor indexes that GetStdColor uses on m_stateFactors.
    const char* const factors[4] = {"disabledalpha", "focusedalpha", "highlightedalpha",
                                    "clickedalpha"};
    for (int i = 0; i < 4; ++i)
        m_stateFactors[i] = float(ReadDouble(*colors, factors[i], 1.0));
}

// An invert of -1 means the type has no setting of its own, and PrepareControl then asks the
// parent.
void YBaseStyle::ReadContentRendering(ContentRendering& entry, YXMLItem& item)
{
    entry.invert = int8_t(ReadInt(item, "invert", -1));
    entry.textShadowAlpha = uint8_t(ReadInt(item, "textshadowalpha", 100));
}

void YBaseStyle::ReadContentRenderings(YXMLItem& definition)
{
    YXMLItem* rendering = definition.GetOrCreateSubItem("contentrendering");
    for (int t = 0; t < kControlTypes; ++t)
        ReadContentRendering(m_contentRendering[t],
                             *rendering->GetOrCreateSubItem(Name<YControlType>(t)));
}

// The style keeps ownership of what this and the next three getters return, and Initialize refills
// the same objects. The index is not checked.
YBitmap* YBaseStyle::GetStdIcon(int icon, YControl*, int)
{
    return &m_icons[icon];
}

YBitmap* YBaseStyle::GetStdBitmap(int bitmap, YControl*, int)
{
    return &m_bitmaps[bitmap];
}

YFont* YBaseStyle::GetStdFont(int font, YControl*, int)
{
    return &m_fonts[font];
}

YCursor* YBaseStyle::GetStdCursor(int cursor, YControl*, int)
{
    return &m_cursors[cursor];
}

// Bit 1 of flags means enabled, so its absence applies the disabled factor; 2, 4 and 8 add the
// focused, highlighted and clicked factors. The factors multiply and the alpha is capped: 200 with
// flags 5 and a highlighted factor of 1.5 gives 300, stored as 255. Without a control the colour
// is returned unchanged.
YColor& YBaseStyle::GetStdColor(YColor& out, int colour, YControl* control, int flags)
{
    out = m_colors[colour];
    if (!control)
        return out;
    float factor = 1.0f;
    if (!(flags & 1))
        factor = m_stateFactors[kDisabledFactor];
    if (flags & 2)
        factor *= m_stateFactors[kFocusedFactor];
    if (flags & 4)
        factor *= m_stateFactors[kHighlightedFactor];
    if (flags & 8)
        factor *= m_stateFactors[kClickedFactor];
    float alpha = std::clamp(float(out.A) * factor, 0.0f, 255.0f);
    out.A = uint8_t(alpha);
    // Colours from Red onwards keep their brightness. For the others, inverted content inside an
    // inverted frame cancels out; only when the two flags differ is the HSV value mirrored, for
    // example 200 to 55.
    if (colour < int(YStdColor::Red) &&
        control->GetFlag(YControlFlag::InvertedContent) !=
            control->GetFlag(YControlFlag::InvertedFrame)) {
        uint8_t hue, saturation, value;
        out.ToHSV(hue, saturation, value);
        out.FromHSV(hue, saturation, uint8_t(255 - value));
    }
    return out;
}

int YBaseStyle::GetMetric(int metric)
{
    return m_metrics[metric];
}

uint8_t YBaseStyle::GetTextShadowAlpha(YControl* control)
{
    int type = int(control->GetControlType());
    if (type < 0 || type >= kControlTypes)
        return YStyle::GetTextShadowAlpha(control);
    return m_contentRendering[type].textShadowAlpha;
}

void YBaseStyle::GetDefaultSize(YControl* control, int& width, int& height)
{
    int type = int(control->GetControlType());
    if (type < 0 || type >= kControlTypes) {
        width = height = 0;
        return;
    }
    width = std::max(m_defaultSizes[type].x, m_minimalSizes[type].x);
    height = std::max(m_defaultSizes[type].y, m_minimalSizes[type].y);
}

// The result is truncated, not rounded: 5 at scale 1.5 gives 7.
int YBaseStyle::ScaleX(int value)
{
    return ClampToInt32(value * m_resizeX);
}

int YBaseStyle::ScaleY(int value)
{
    return ClampToInt32(value * m_resizeY);
}

// The nearest control, starting with this one and going up through its parents, whose type sets
// invert to 0 or 1 decides; with none the content is not inverted. The flag is a stored result, so
// it must be worked out again after the control moves to another parent.
void YBaseStyle::PrepareControl(YControl* control)
{
    bool inverted = false;
    for (YControl* current = control; current; current = current->GetParent()) {
        int type = int(current->GetControlType());
        int invert = type >= 0 && type < kControlTypes ? m_contentRendering[type].invert : -1;
        if (invert == 0 || invert == 1) {
            inverted = invert == 1;
            break;
        }
    }
    control->SetFlag(YControlFlag::InvertedContent, inverted);
}

int YBaseStyle::QueryZero(YControl*, YSystemEvent&)
{
    return 0;
}

void YBaseStyle::RemoveCaption(YControl*) {}

void YBaseStyle::Notify(int, int) {}

// Returns false when no configuration windows are registered, so the style does not depend on the
// dialogs being there.
bool YBaseStyle::ShowConfiguration(YControl* parent)
{
    YStyleConfigurationWindows* windows = YGetStyleConfigurationWindows();
    return windows && windows->ShowBaseStyleConfiguration(parent, *this);
}
