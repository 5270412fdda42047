// The content record: set-up, copying, measuring, drawing and its XML attributes.
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "drawer/YDrawer.h"
#include "drawer/YDrawerClipGuard.h"
#include "drawer/YTextLayout.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "io/xml/YXMLItem.h"
#include "ui/YControlContent.h"
#include "ui/YLayout.h"

#include <algorithm>

namespace {

// Atomic because the whole process shares it: one thread may register a factory while another
// creates a document.
std::atomic<YRichTextDocument::Factory> g_documentFactory{nullptr};

// What every measure starts from: font, borders, spacing, icon and text.
struct ContentMetrics {
    YFont* font = nullptr;
    int64_t bx = 0;
    int64_t by = 0;
    int64_t sp = 0;
    bool hasIcon = false;  // an icon in one of the four positions
    bool vertical = false;  // the icon above or below the text
    int64_t iw = 0;
    int64_t ih = 0;
    bool hasText = false;  // flag 1 and a text that is not empty
    YString text;
};

// Relies on kIconRight being the lowest and kIconAbove the highest of the four positions, with no
// other value between them.
bool IsPosition(int32_t position) noexcept
{
    return position >= YContentData::kIconRight && position <= YContentData::kIconAbove;
}

// Measures in 64 bits are handed out as 32-bit values.
int32_t Out(int64_t value) noexcept
{
    return YClampInt32(value);
}

} // namespace

// ---- rich-text document factory ----

void YRichTextDocument::SetFactory(Factory factory) noexcept
{
    g_documentFactory.store(factory);
}

YRichTextDocument::Factory YRichTextDocument::GetFactory() noexcept
{
    return g_documentFactory.load();
}

std::unique_ptr<YRichTextDocument> YRichTextDocument::Create()
{
    // Loaded once, so the pointer tested is the pointer called even if SetFactory runs in between.
    Factory factory = g_documentFactory.load();
    if (!factory)
        throw YException("No rich-text document support is registered.");
    return factory();
}

// ---- alignment ----

YRect YAlignRect(uint8_t alignment, const YRect& rect, const YSize& size)
{
    int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    int64_t w = size.width, h = size.height;
    // Bit 1 keeps both columns, bit 2 without it moves to the right edge, and neither centres.
    // Edges are inclusive, hence the ones: in columns 0 to 99 a width of 20 gives 80 to 99 at the
    // right; centred, l = (99 - 20 + 1) / 2 = 40 and r = 59.
    if (!(alignment & 1)) {
        if (alignment & 2) {
            l = r - w + 1;
        } else {
            l = l + (r - w - l + 1) / 2;
            r = l + w - 1;
        }
    }
    // Rows follow the same scheme with bit 4 to keep them and bit 8 for the bottom edge, so an
    // alignment of 5 leaves the whole rectangle as it is.
    if (!(alignment & 4)) {
        if (alignment & 8) {
            t = b - h + 1;
        } else {
            t = t + (b - h - t + 1) / 2;
            b = t + h - 1;
        }
    }
    return {Out(l), Out(t), Out(r), Out(b)};
}

// ---- construction, copy, clearing ----

YContentData::YContentData() = default;

YContentData::YContentData(const YContentData& other)
    : flags(other.flags), text(other.text), textFlags(other.textFlags),
      textAlpha(other.textAlpha), colorIndex(other.colorIndex), ownColor(other.ownColor),
      textCallback(other.textCallback), font(other.font), iconFlags(other.iconFlags),
      iconAlpha(other.iconAlpha), iconColorIndex(other.iconColorIndex), iconKind(other.iconKind),
      iconPosition(other.iconPosition), spacing(other.spacing), borderX(other.borderX),
      borderY(other.borderY), alignment(other.alignment), m_iconObject(other.m_iconObject),
      m_iconIndex(other.m_iconIndex), m_iconCallback(other.m_iconCallback),
      m_drawCallback(other.m_drawCallback), m_attachmentKind(other.m_attachmentKind),
      m_attachment(other.m_attachment), m_ownedAttachment(other.m_ownedAttachment)
{
    // flags was copied above, so kOwnedObject already holds for this record too: an owned object
    // must be cloned, or both destructors would delete the same one. A borrowed object is shared,
    // and has to stay alive for both records.
    if (other.m_customObject) {
        if (other.flags & kOwnedObject)
            m_customObject = other.m_customObject->Clone().release();
        else
            m_customObject = other.m_customObject;
    }
    if (other.m_document)
        m_document = other.m_document->Copy();
}

YContentData::~YContentData()
{
    ReleaseCustomObject();
}

// Deletes the object only when kOwnedObject is set, then drops pointer and flag together, so a
// second call does nothing. kCustom is left to the caller.
void YContentData::ReleaseCustomObject() noexcept
{
    if (flags & kOwnedObject)
        delete m_customObject;
    m_customObject = nullptr;
    flags = uint16_t(flags & ~kOwnedObject);
}

void YContentData::Clear()
{
    // Has to come before flags is zeroed: without kOwnedObject the object would be forgotten
    // instead of deleted.
    ReleaseCustomObject();
    m_document.reset();
    m_ownedAttachment.reset();
    m_attachment = nullptr;
    m_attachmentKind = 0;
    // This drops kOwnBorders too, so the drawer's border metrics apply again. borderX, borderY and
    // alignment keep their values.
    flags = 0;
    text = YString();
    textFlags = 8;
    textAlpha = 255;
    colorIndex = 0;
    textCallback = nullptr;
    font = -1;
    iconFlags = 0;
    iconAlpha = 255;
    iconColorIndex = 1;
    iconKind = kIconBitmap;
    m_iconObject = nullptr;
    m_iconIndex = 0;
    m_iconCallback = nullptr;
    iconPosition = kIconLeft;
    spacing = 0;
    m_drawCallback = nullptr;
}

// ---- setters ----

void YContentData::SetText(const YString& value)
{
    flags |= kText;
    text = value;
    // GetText prefers the callback, so a leftover one would hide the new text.
    textCallback = nullptr;
}

// The icon setters work alike: iconKind tells GetIcon which source to read, and kIcon makes the
// record show it. The last call wins, and iconPosition is not touched.
void YContentData::SetIconObject(YBitmap* bitmap)
{
    iconKind = kIconBitmap;
    m_iconObject = bitmap;
    flags |= kIcon;
}

void YContentData::SetStdIcon(YStdIcon index)
{
    iconKind = kIconStdIcon;
    m_iconIndex = int32_t(index);
    m_iconObject = nullptr;
    flags |= kIcon;
}

void YContentData::SetIconMask(YAlphaMask* mask, YStdColor colour)
{
    iconKind = kIconMask;
    m_iconObject = mask;
    iconColorIndex = int32_t(colour);
    flags |= kIcon;
}

void YContentData::SetStdBitmap(YStdBitmap index)
{
    iconKind = kIconStdBitmap;
    m_iconIndex = int32_t(index);
    m_iconObject = nullptr;
    flags |= kIcon;
}

void YContentData::SetIconCallback(IconCallback callback)
{
    iconKind = kIconCallback;
    m_iconCallback = std::move(callback);
    m_iconObject = nullptr;
    flags |= kIcon;
}

void YContentData::SetBorders(int16_t x, int16_t y)
{
    flags |= kOwnBorders;
    borderX = x;
    borderY = y;
}

void YContentData::SetObject(std::unique_ptr<YRichTextDocument> document)
{
    // Clear comes first and also resets font, text flags and spacing, so settings for the new
    // content have to be made after this call, not before.
    Clear();
    flags |= kDocument;
    m_document = std::move(document);
}

void YContentData::SetSTML(const YString& value)
{
    // Read before Clear, which puts textFlags back to its default; the choice is then handed to
    // the new document.
    bool singleLine = (textFlags & YTextLayout::kSingleLine) != 0;
    Clear();
    flags |= kDocument;
    m_document = YRichTextDocument::Create();
    m_document->SetSingleLine(singleLine);
    m_document->Parse(value);
}

void YContentData::SetCustomObject(YContentObject* object, bool owned)
{
    // Setting the object already held must not delete it; such a call only changes who owns it. A
    // different one replaces the old, which is deleted if it was owned.
    if (object != m_customObject)
        ReleaseCustomObject();
    m_customObject = object;
    flags = uint16_t(flags | kCustom);
    flags = owned ? uint16_t(flags | kOwnedObject) : uint16_t(flags & ~kOwnedObject);
}

void YContentData::SetCustomObject(std::unique_ptr<YContentObject> object)
{
    SetCustomObject(object.release(), true);
}

void YContentData::SetDrawCallback(DrawCallback callback)
{
    m_drawCallback = std::move(callback);
    // A custom object already held stays, but the callback goes first: Paint calls it instead of
    // the object, and the measures no longer ask the object.
    flags |= kCustom;
}

void YContentData::SetAttachment(int32_t kind, YObject* object)
{
    // Kind 2 hands the object over to the record. Passing the same object again skips the reset,
    // which would otherwise delete the very object being kept. With other kinds the record stores
    // the pointer without owning it.
    if (kind == 2 && object) {
        if (object != m_ownedAttachment.get())
            m_ownedAttachment.reset(object);
    } else {
        m_ownedAttachment.reset();
    }
    m_attachmentKind = kind;
    m_attachment = object;
}

// ---- queries ----

YString YContentData::GetText(const YContentDataRef& holder) const
{
    // The callback wins over the stored text and runs anew at each call. One Paint can ask several
    // times, once per Measure and again to draw, so a callback needs to be quick and give the same
    // answer throughout.
    return textCallback ? textCallback(holder) : text;
}

YBaseBitmap* YContentData::GetIcon(const YContentDataRef& holder, YDrawer& drawer) const
{
    switch (iconKind) {
    case kIconBitmap:
    case kIconMask:
        return m_iconObject;
    case kIconStdIcon:
        return drawer.GetStdIcon(YStdIcon(m_iconIndex));
    case kIconStdBitmap:
        return drawer.GetStdBitmap(YStdBitmap(m_iconIndex));
    case kIconCallback:
        return m_iconCallback ? m_iconCallback(holder) : nullptr;
    default:
        return nullptr;
    }
}

bool YContentData::IsEmpty(const YContentDataRef& holder) const
{
    if (flags & (kIcon | kCustom | kDocument))
        return false;
    if (!(flags & kText))
        return true;
    return GetText(holder).IsEmpty();
}

bool YContentData::CanWrap(const YContentDataRef& holder) const
{
    // Same precedence as in the measures and Paint: custom content, then document, then text. A
    // draw callback cannot be asked about wrapping, so the answer is no.
    if (flags & kCustom) {
        if (m_drawCallback || !m_customObject)
            return false;
        return m_customObject->CanWrap(holder);
    }
    if (flags & kDocument)
        return m_document && m_document->CanWrap();
    if (flags & kText)
        return !(textFlags & YTextLayout::kSingleLine);
    return false;
}

int32_t YContentData::GetSpacing(YDrawer& drawer) const
{
    bool vertical = iconPosition == kIconBelow || iconPosition == kIconAbove;
    int32_t metric = drawer.GetMetric(int32_t(vertical ? YStdMetric::YSpaceInYContent
                                                       : YStdMetric::XSpaceInYContent));
    // The record can widen the drawer's gap but not narrow it: with a metric of 4, a spacing of 2
    // gives 4 and one of 9 gives 9.
    return std::max(metric, spacing);
}

namespace {

// Gathers the inputs afresh for each measure and for Paint; nothing is kept between calls, so a
// changed font, metric or callback result shows at the next one.
ContentMetrics Measure(const YContentData& data, const YContentDataRef& holder, YDrawer& drawer)
{
    ContentMetrics m;
    m.font = drawer.GetStdFont(YStdFont(data.font));
    if (data.flags & YContentData::kOwnBorders) {
        m.bx = data.borderX;
        m.by = data.borderY;
    } else {
        m.bx = drawer.GetMetric(int32_t(YStdMetric::XBorderInYContent));
        m.by = drawer.GetMetric(int32_t(YStdMetric::YBorderInYContent));
    }
    m.sp = data.GetSpacing(drawer);
    // An icon in no known position, or of no known kind, counts as none.
    if ((data.flags & YContentData::kIcon) && IsPosition(data.iconPosition)) {
        if (YBaseBitmap* icon = data.GetIcon(holder, drawer)) {
            m.hasIcon = true;
            m.iw = icon->GetWidth();
            m.ih = icon->GetHeight();
        }
    }
    // Taken from the position alone, so it can be true without an icon; the measures test hasIcon
    // before they add spacing.
    m.vertical = data.iconPosition == YContentData::kIconBelow ||
                 data.iconPosition == YContentData::kIconAbove;
    if (data.flags & YContentData::kText) {
        m.text = data.GetText(holder);
        m.hasText = !m.text.IsEmpty() && m.font != nullptr;
    }
    return m;
}

} // namespace

// ---- measures ----

void YContentData::GetSize(const YContentDataRef& holder, YDrawer& drawer, int32_t& width,
                           int32_t& height) const
{
    ContentMetrics m = Measure(*this, holder, drawer);
    int64_t w = 0, h = 0;
    if (flags & kCustom) {
        if (m_drawCallback || !m_customObject) {
            width = 0;
            height = Out(2 * m.by);
            return;
        }
        int32_t cw = 0, ch = 0;
        m_customObject->GetSize(holder, drawer, cw, ch);
        w = cw;
        h = ch;
    } else if (flags & kDocument) {
        if (m_document) {
            h = m_document->GetLineHeight(drawer, font);
            w = m_document->GetWidthForHeight(drawer, Out(h), font);
        }
    } else if (flags & kText) {
        // Flagged text that is empty still takes a line's height, so a label does not collapse
        // while its text is missing.
        int64_t tw = 0, th = m.font ? m.font->GetLineHeight() : 0;
        if (m.hasText) {
            YSize size = m.font->GetTextSize(m.text);
            tw = size.width;
            th = size.height;
        }
        if (!m.hasIcon) {
            w = tw;
            h = th;
        } else if (!m.vertical) {
            w = m.iw + m.sp + tw;
            h = std::max(m.ih, th);
        } else {
            w = std::max(m.iw, tw);
            h = m.ih + m.sp + th;
        }
    } else if (m.hasIcon) {
        w = m.iw;
        h = m.ih;
    }
    // A width of 0 gets no side borders, while the vertical borders are added in any case.
    if (w > 0)
        w += 2 * m.bx;
    h += 2 * m.by;
    width = Out(w);
    height = Out(h);
}

int32_t YContentData::GetWidthForHeight(const YContentDataRef& holder, YDrawer& drawer,
                                        int32_t height) const
{
    ContentMetrics m = Measure(*this, holder, drawer);
    int64_t a = int64_t(height) - 2 * m.by;
    if (flags & kCustom) {
        if (m_drawCallback || !m_customObject)
            return 0;
        return Out(m_customObject->GetWidthForHeight(holder, drawer, Out(a)) + 2 * m.bx);
    }
    if (flags & kDocument) {
        int64_t w = m_document ? m_document->GetWidthForHeight(drawer, Out(a), font) : 0;
        return Out(w + 2 * m.bx);
    }
    int64_t e = m.iw;
    if (m.hasText) {
        YTextSource source{m.text, m.font, 0};
        if (!m.hasIcon) {
            e = YTextMeasure::GetWidthForHeight(source, Out(a), textFlags);
        } else if (!m.vertical) {
            e = m.iw + m.sp + YTextMeasure::GetWidthForHeight(source, Out(a), textFlags);
        } else {
            // Icon and gap use up height when stacked with the text: of an outer 60 with borders
            // of 2, an icon of 16 and spacing 4, the text gets 60 - 4 - 16 - 4 = 36.
            int64_t tw = YTextMeasure::GetWidthForHeight(source, Out(a - m.ih - m.sp), textFlags);
            e = std::max(m.iw, tw);
        }
    }
    return Out(e + 2 * m.bx);
}

int32_t YContentData::GetHeightForWidth(const YContentDataRef& holder, YDrawer& drawer,
                                        int32_t width, int32_t* usedWidth) const
{
    ContentMetrics m = Measure(*this, holder, drawer);
    int64_t e = int64_t(width) - 2 * m.bx;
    if (flags & kCustom) {
        if (m_drawCallback || !m_customObject)
            return 0;
        int64_t h = m_customObject->GetHeightForWidth(holder, drawer, Out(e), usedWidth);
        // The object has to fill usedWidth with its inner width; adding the borders makes it an
        // outer width, like the one passed in.
        if (usedWidth)
            *usedWidth = Out(*usedWidth + 2 * m.bx);
        return Out(h + 2 * m.by);
    }
    if (flags & kDocument) {
        int64_t h = 0;
        if (m_document)
            h = m_document->GetHeightForWidth(drawer, Out(e), usedWidth, font);
        else if (usedWidth)
            *usedWidth = 0;
        if (usedWidth)
            *usedWidth = Out(*usedWidth + 2 * m.bx);
        return Out(h + 2 * m.by);
    }
    int64_t h = m.ih, used = m.iw;
    if (m.hasText) {
        YTextSource source{m.text, m.font, 0};
        int32_t u = 0;
        if (!m.hasIcon) {
            h = YMeasureTextForWidth(source, Out(e), &u, textFlags);
            used = u;
        } else if (!m.vertical) {
            // Beside the text, icon and gap take width from it: for 100 with borders of 5, an icon
            // of 16 and spacing 4, the text is measured at 70. If it uses 60, used becomes 16 + 4
            // + 60 = 80 and the caller gets 90.
            int64_t th = YMeasureTextForWidth(source, Out(e - m.iw - m.sp), &u, textFlags);
            h = std::max(m.ih, th);
            used += m.sp + u;
        } else {
            int64_t th = YMeasureTextForWidth(source, Out(e), &u, textFlags);
            h = m.ih + m.sp + th;
            used = std::max<int64_t>(m.iw, u);
        }
    }
    if (usedWidth)
        *usedWidth = Out(used + 2 * m.bx);
    return Out(h + 2 * m.by);
}

int32_t YContentData::GetMinimalWidth(const YContentDataRef& holder, YDrawer& drawer) const
{
    ContentMetrics m = Measure(*this, holder, drawer);
    if (flags & kCustom) {
        if (m_drawCallback || !m_customObject)
            return 0;
        return Out(m_customObject->GetMinimalWidth(holder, drawer) + 2 * m.bx);
    }
    if (flags & kDocument) {
        int64_t w = m_document ? m_document->GetMinimalWidth(drawer, font) : 0;
        return Out(w + 2 * m.bx);
    }
    int64_t d = m.iw;
    if (m.hasText) {
        YTextSource source{m.text, m.font, 0};
        int64_t w = YTextMeasure::GetMinimalWidth(source, textFlags);
        // Side by side the widths add up; stacked, the wider part decides. Spacing counts only
        // between two parts, so it needs an icon.
        if (!m.vertical)
            d += w + (m.hasIcon ? m.sp : 0);
        else
            d = std::max(d, w);
    }
    return Out(d + 2 * m.bx);
}

int32_t YContentData::GetMinimalHeight(const YContentDataRef& holder, YDrawer& drawer) const
{
    ContentMetrics m = Measure(*this, holder, drawer);
    if (flags & kCustom) {
        if (m_drawCallback || !m_customObject)
            return 0;
        return Out(m_customObject->GetMinimalHeight(holder, drawer) + 2 * m.by);
    }
    if (flags & kDocument) {
        int64_t h = m_document ? m_document->GetLineHeight(drawer, font) : 0;
        return Out(h + 2 * m.by);
    }
    int64_t d = m.ih;
    if (m.hasText) {
        YTextSource source{m.text, m.font, 0};
        // Unwrapped: the box of (0, 0, 2147483645, 2147483645).
        int64_t t = YMeasureTextForWidth(source, 2147483646, nullptr, 0);
        // The mirror of GetMinimalWidth: here the stacked layout adds and the side-by-side one
        // takes the larger part.
        if (m.vertical)
            d += t + (m.hasIcon ? m.sp : 0);
        else
            d = std::max(d, t);
    }
    return Out(d + 2 * m.by);
}

// ---- drawing ----

void YContentData::Paint(const YContentDataRef& holder, YDrawer& drawer, const YRect& rect0) const
{
    ContentMetrics m = Measure(*this, holder, drawer);
    YRect rect = rect0;

    YColor colour = colorIndex == -1 ? ownColor : drawer.GetStdColor(YStdColor(colorIndex));
    // The + 1 keeps full strength exact: 255 * 256 >> 8 is 255 again. A textAlpha of 128 with a
    // colour alpha of 127 gives 128 * 128 >> 8 = 64. The icon's alpha below is scaled the same
    // way.
    colour.A = uint8_t((textAlpha * (colour.A + 1)) >> 8);
    int32_t alpha = (iconAlpha * (drawer.GetStateAlpha() + 1)) >> 8;

    // 5 holds both keep bits of YAlignRect, so measuring can be skipped. Otherwise the height is
    // found for the full width first, then the width for that height; both are capped at the
    // rectangle so that aligned content does not start outside it.
    if (alignment != 5) {
        int64_t rw = int64_t(rect.right) - rect.left + 1;
        int64_t rh = int64_t(rect.bottom) - rect.top + 1;
        int32_t h = GetHeightForWidth(holder, drawer, Out(rw), nullptr);
        // A left alignment keeps the columns: the width is not looked at.
        int32_t w = (alignment & 1) ? 0 : GetWidthForHeight(holder, drawer, h);
        rect = YAlignRect(alignment, rect,
                          YSize{Out(std::min<int64_t>(w, rw)), Out(std::min<int64_t>(h, rh))});
    }
    // Comes after aligning, since the measures give outer sizes that include the borders.
    rect = {Out(rect.left + m.bx), Out(rect.top + m.by), Out(rect.right - m.bx),
            Out(rect.bottom - m.by)};

    // Uses the caller's rectangle, not the shrunk one, and lives through each return below, so it
    // also covers what callbacks and custom objects draw.
    YDrawerClipGuard clip(drawer, rect0, true);

    if (flags & kCustom) {
        if (m_drawCallback)
            m_drawCallback(holder, drawer, rect);
        else if (m_customObject)
            m_customObject->Draw(holder, drawer, rect);
        return;
    }
    if (flags & kDocument) {
        // The document gets a colour only when the record has its own; otherwise it gets all
        // zeros. textAlpha is part of that colour, so it too is passed on only with an own colour.
        if (m_document)
            m_document->Draw(drawer, rect, 0, font, colorIndex == -1 ? colour : YColor{0, 0, 0, 0});
        return;
    }

    // Without a font there is no text to draw.
    bool textOn = (flags & kText) != 0 && m.font != nullptr;
    YBaseBitmap* icon = nullptr;
    if (flags & kIcon)
        icon = GetIcon(holder, drawer);
    if (textOn && icon) {
        int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        int64_t iw = icon->GetWidth(), ih = icon->GetHeight(), sp = m.sp;
        YRect textRect, iconRect;
        // Edges are inclusive. For columns 0 to 99, an icon 16 wide and spacing 4: on the right,
        // the text gets 0 to 79 and the icon 84 to 99; on the left, the icon gets 0 to 15 and the
        // text starts at 20. The gap is 4 columns both times, and the stacked cases do the same
        // with rows.
        switch (iconPosition) {
        case kIconRight:
            textRect = {Out(l), Out(t), Out(r - sp - iw), Out(b)};
            iconRect = {Out(r - iw + 1), Out(t), Out(r), Out(b)};
            break;
        case kIconLeft:
            textRect = {Out(l + iw + sp), Out(t), Out(r), Out(b)};
            iconRect = {Out(l), Out(t), Out(l + iw - 1), Out(b)};
            break;
        case kIconBelow:
            textRect = {Out(l), Out(t), Out(r), Out(b - sp - ih)};
            iconRect = {Out(l), Out(b - ih + 1), Out(r), Out(b)};
            break;
        case kIconAbove:
            textRect = {Out(l), Out(t + ih + sp), Out(r), Out(b)};
            iconRect = {Out(l), Out(t), Out(r), Out(t + ih - 1)};
            break;
        default:
            return;
        }
        drawer.AlignedTextOut(m.font, textRect.left, textRect.top, textRect.right,
                              textRect.bottom, GetText(holder), textFlags, colour,
                              YColorOp::Alphablend);
        DrawIcon(drawer, iconRect, icon, iconFlags, alpha, YColorOp::Alphablend);
    } else if (textOn) {
        drawer.AlignedTextOut(m.font, rect.left, rect.top, rect.right, rect.bottom,
                              GetText(holder), textFlags, colour, YColorOp::Alphablend);
    } else if (icon) {
        DrawIcon(drawer, rect, icon, iconFlags, alpha, YColorOp::Alphablend);
    }
}

void YContentData::DrawIcon(YDrawer& drawer, const YRect& rect, YBaseBitmap* icon,
                            int32_t flagsOfIcon, int32_t alpha, YColorOp op) const
{
    if (!icon)
        return;
    YRect source{0, 0, icon->GetWidth() - 1, icon->GetHeight() - 1};
    if (iconKind == kIconMask) {
        auto* mask = dynamic_cast<YAlphaMask*>(icon);
        if (!mask)
            return;
        YColor k = drawer.GetStdColor(YStdColor(iconColorIndex));
        k.A = uint8_t((alpha * (k.A + 1)) >> 8);
        YBitmap painted;
        mask->ToBitmap(painted, k);
        // The opacity is already in k.A, hence the 255: passing alpha here would apply it twice.
        drawer.DrawBitmapFitted(rect, &painted, source, flagsOfIcon, 255, op);
        return;
    }
    if (auto* bitmap = dynamic_cast<YBitmap*>(icon))
        drawer.DrawBitmapFitted(rect, bitmap, source, flagsOfIcon, alpha, op);
}

// ---- XML ----

void YContentData::LoadFromXml(YXMLItem& element)
{
    // This has to run before the attributes further down are read: SetSTML clears the record, font
    // and spacing included, and would undo them. It also rules out text, icon and bitmap.
    if (element.HasAttribute("stml")) {
        SetSTML(element.GetCachedAttribute());
    } else {
        if (element.HasAttribute("text"))
            SetText(element.GetCachedAttribute());
        if (element.HasAttribute("icon"))
            SetStdIcon(YParseIdentifier<YStdIcon>(element.GetCachedAttribute()));
        else if (element.HasAttribute("bitmap"))
            SetStdBitmap(YParseIdentifier<YStdBitmap>(element.GetCachedAttribute()));
    }
    // An absent attribute leaves its field as it stands at this point. GetCachedAttribute takes no
    // name, so it has to follow directly on the HasAttribute call whose value it returns.
    if (element.HasAttribute("font"))
        font = int32_t(YParseIdentifier<YStdFont>(element.GetCachedAttribute()));
    if (element.HasAttribute("alignment"))
        alignment = uint8_t(YParseIdentifier<YAlignment>(element.GetCachedAttribute()));
    if (element.HasAttribute("borderx"))
        borderX = int16_t(element.GetCachedAttribute().ToInt64());
    if (element.HasAttribute("bordery"))
        borderY = int16_t(element.GetCachedAttribute().ToInt64());
    if (element.HasAttribute("spacebetweentextandbitmap"))
        spacing = int32_t(element.GetCachedAttribute().ToInt64());
}
