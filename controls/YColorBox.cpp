/*
 * Paints colour swatches: a box that fills its inset content rectangle with a style colour or its
 * own, and a button that frames a colour read through m_color. That pointer leads to the button's
 * own colour or to a caller's variable, and painting, saving and SetColor go through it, so a
 * bound variable is both shown and written. Setters change fields under the write lock and ask for
 * a repaint; Paint reads them under the read lock.
 */
#include "controls/YColorBox.h"

#include "core/YTextConversion.h"
#include "drawer/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "ui/YStyle.h"

#include <algorithm>

namespace {

// The + 1 lets a full value on one side keep the other exactly: alpha 255 with factor 100 gives
// 256 * 100 >> 8 = 100, and alpha 100 with factor 255 gives 101 * 255 >> 8 = 100.
uint8_t ScaleAlpha(uint8_t alpha, int32_t factor)
{
    return uint8_t(((int32_t(alpha) + 1) * std::clamp(factor, 0, 255)) >> 8);
}

// Works in 64 bits so that edges near the int32_t limits cannot overflow. Too large an inset
// crosses the edges (0 ... 6 shrunk by 4 becomes 4 ... 2), which is why callers test IsEmpty
// before drawing.
YRect Shrunk(const YRect& r, int32_t by)
{
    const int64_t b = by;
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(r.left + b), clamp(r.top + b), clamp(r.right - b), clamp(r.bottom - b)};
}

} // namespace

YColorBox::YColorBox(YControl* parent, const YString& name) : YControl(parent, name)
{
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::Transparent, true);
    SetControlType(YControlType::NoBackground);
    ResetSizeFromStyle();
}

void YColorBox::GetMinimalClientSize(int& width, int& height)
{
    width = 1;
    height = 1;
}

void YColorBox::SetColorIndex(int32_t index)
{
    auto guard = WriteLock();
    m_colorIndex = index;
    Invalidate();
}

void YColorBox::SetAlphaFactor(uint8_t factor)
{
    auto guard = WriteLock();
    m_alphaFactor = factor;
    Invalidate();
}

void YColorBox::SetOwnColor(YColor color)
{
    auto guard = WriteLock();
    m_ownColor = color;
    Invalidate();
}

void YColorBox::SetCornerRadius(int32_t radius)
{
    auto guard = WriteLock();
    m_cornerRadius = radius;
    Invalidate();
}

void YColorBox::SetInset(int32_t inset)
{
    auto guard = WriteLock();
    m_inset = inset;
    Invalidate();
}

YColor YColorBox::GetPaintColor(YColor styleColor, int32_t stateAlpha) const
{
    YColor color = m_ownColor;
    // Factor 0 selects the own colour, whose alpha is then scaled by the state alone. Otherwise
    // both scalings apply: alpha 255 with factor 128 and state alpha 128 gives 128, then 64.
    if (m_alphaFactor != 0) {
        color = styleColor;
        color.A = ScaleAlpha(color.A, m_alphaFactor);
    }
    color.A = ScaleAlpha(color.A, stateAlpha);
    return color;
}

void YColorBox::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const YRect r = Shrunk(GetContentRect(), m_inset);
    if (r.IsEmpty())
        return;
    const YColor styleColor =
        m_alphaFactor != 0 ? drawer.GetStdColor(YStdColor(m_colorIndex)) : YColor{};
    const YColor color = GetPaintColor(styleColor, drawer.GetStateAlpha());
    if (m_cornerRadius != 0)
        drawer.FillRoundRectangle(r.left, r.top, r.right, r.bottom, m_cornerRadius, color,
                                  YColorOp::Alphablend);
    else
        drawer.FillRectangle(r.left, r.top, r.right, r.bottom, color, YColorOp::Alphablend);
}

YColorButton::YColorButton(YControl* parent, const YString& name, YColor* bound, YColor own)
    : YButton(parent, name, YContentDataRef()), m_ownColor(own),
      m_color(bound ? bound : &m_ownColor)
{
}

YColorButton::YColorButton(YControl* parent, const YString& name, const YColorBinding& color)
    : YButton(parent, name, YContentDataRef()), m_ownColor{0, 0, 0, 255}, m_color(&m_ownColor)
{
    if (color.variable)
        m_color = color.variable;
    else if (color.given)
        m_ownColor = color.value;
}

void YColorButton::LoadFromXml(YXMLItem& item)
{
    YButton::LoadFromXml(item);
    if (item.HasAttribute("color"))
        SetColor(YColorFromHexText(item.GetCachedAttribute()));
}

void YColorButton::LoadState(YXMLItem& item)
{
    YButton::LoadState(item);
    // Without a saved "color" the current colour is handed back as a value, which SetColor finds
    // equal and so does not repaint.
    const YString current = GetShownColor().ToText();
    SetColor(YColorFromHexText(item.GetAttribute("color", current)));
}

void YColorButton::SetColor(const YColorBinding& color)
{
    auto guard = WriteLock();
    bool repaint = false;
    // Binding to another variable repaints even when both colours match, since only the pointers
    // are compared.
    if (color.variable && color.variable != &m_ownColor) {
        repaint = m_color != color.variable;
        m_color = color.variable;
    } else if (color.given) {
        // Written through m_color, so a bound caller's variable changes and the binding stays.
        repaint = !(*m_color == color.value);
        *m_color = color.value;
    } else if (m_color != &m_ownColor) {
        m_color = &m_ownColor;
        repaint = true;
    }
    if (repaint)
        Invalidate();
}

void YColorButton::GetMinimalClientSize(int& width, int& height)
{
    YStyle* style = GetStyle();
    width = style ? style->ScaleX(32) : 32;
    height = style ? style->ScaleY(16) : 16;
}

void YColorButton::Paint(YDrawer& drawer)
{
    auto guard = ReadLock();
    const YRect outline = Shrunk(GetContentRect(), 4);
    if (outline.IsEmpty())
        return;
    YColor shape;
    YControl::GetColor(shape, int(YStdColor::Shape));
    drawer.Rectangle(outline.left, outline.top, outline.right, outline.bottom, shape,
                     YColorOp::Alphablend);
    const YRect inside = Shrunk(outline, 1);
    if (inside.IsEmpty())
        return;
    // The swatch keeps the frame's alpha, so a disabled button fades it like its frame.
    YColor fill = *m_color;
    // The colour's own alpha therefore does not show: a half-transparent red is painted as
    // strongly as an opaque one.
    fill.A = shape.A;
    drawer.FillRectangle(inside.left, inside.top, inside.right, inside.bottom, fill,
                         YColorOp::Alphablend);
}

bool YColorButton::SaveState(YXMLItem& item)
{
    YButton::SaveState(item);
    auto guard = ReadLock();
    item.SetAttribute("color", m_color->ToText());
    return true;
}

YColor YColorButton::GetShownColor() const
{
    auto guard = ReadLock();
    return *m_color;
}
