/*
 * Builds display controls on top of YControlContent, mostly by setting flags, control type and
 * layout ratios in constructors, where a derived class overrides what its base has just set. The
 * gradient panel also paints: border lines first, then the gradient inside them, then the content
 * on top. Its setters store colours and factors under the write lock and call Invalidate once the
 * lock is released, so the next Paint picks them up.
 */
#include "controls/YStatic.h"

#include "core/YSystemEvent.h"
#include "drawer/YDrawer.h"

namespace {

// Indexes m_borderIndex and m_borderFactor. The order differs from the setters' parameters, which
// run left, top, right, bottom, so the arrays should be filled by name.
enum Side { Left, Right, Top, Bottom };

// R, G and B times factor, saturating at 255; alpha kept.
YColor Scaled(YColor colour, float factor)
{
    // The limits are tested before the cast, since converting an out-of-range float to uint8_t is
    // undefined. With a factor of 1.5, 100 gives 150 and 200 gives 255.
    auto scale = [factor](uint8_t v) {
        float p = float(v) * factor;
        // A negative or NaN factor gives 0.
        return p >= 255.0f ? uint8_t(255) : p > 0.0f ? uint8_t(p) : uint8_t(0);
    };
    return {scale(colour.B), scale(colour.G), scale(colour.R), colour.A};
}

} // namespace

YStatic::YStatic(YControl* parent, const YString& name, const YContentDataRef& content,
                 bool stretch)
    : YControlContent(parent, name, content)
{
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::Transparent, true);
    SetControlType(YControlType::Static);
    // Only the horizontal ratio is cleared; the vertical one stays as the base class left it.
    if (!stretch)
        SetLayoutRatio(0, GetLayoutRatio().y);
    ResetSizeFromStyle();
}

namespace {

YContentDataRef WrappingText(const YString& text, uint8_t textFlags)
{
    // Bit 4 keeps a text on one line; a multi-line static re-flows it.
    return YContentDataRef(text, uint8_t(textFlags & ~0x10));
}

} // namespace

YStaticMultiLine::YStaticMultiLine(YControl* parent, const YString& name, const YString& text,
                                   uint8_t textFlags)
    : YStatic(parent, name, WrappingText(text, textFlags), false)
{
    // The base was told not to stretch and set the horizontal ratio to 0, so this has to follow
    // it.
    SetLayoutRatio(100, 100);
}

YPanelGradient::YPanelGradient(YControl* parent, const YString& name,
                               const YContentDataRef& content)
    : YStatic(parent, name, content, false)
{
    SetControlType(YControlType::NoBackground);
    SetLayoutRatio(100, 100);
}

void YPanelGradient::Paint(YDrawer& drawer)
{
    YRect r = GetContentRect();
    const YColorOp op = YColorOp::Alphablend;
    auto line = [&](Side side, int x1, int y1, int x2, int y2) {
        if (m_borderIndex[side] == -1)
            return;
        YColor colour = Scaled(drawer.GetStdColor(YStdColor(m_borderIndex[side])),
                               m_borderFactor[side]);
        drawer.MoveTo({x1, y1});
        drawer.LineTo({x2, y2}, colour, op);
    };
    // Each line drawn takes its pixels off the rectangle, so neighbours do not overlap at the
    // corners. For 0, 0 to 99, 49 with all four lines, the top line runs from x 1 to 99, the
    // bottom one from 1 to 98, and the gradient fills 1, 1 to 98, 48.
    if (m_borderIndex[Left] != -1) {
        line(Left, r.left, r.top, r.left, r.bottom);
        ++r.left;
    }
    if (m_borderIndex[Top] != -1) {
        line(Top, r.left, r.top, r.right, r.top);
        ++r.top;
    }
    if (m_borderIndex[Right] != -1) {
        line(Right, r.right, r.top, r.right, r.bottom);
        --r.right;
    }
    if (m_borderIndex[Bottom] != -1) {
        line(Bottom, r.left, r.bottom, r.right, r.bottom);
        --r.bottom;
    }
    // The factor applies only to the standard colour; an own colour is used as given.
    YColor top = m_ownTop.A != 0 ? m_ownTop
                                 : Scaled(drawer.GetStdColor(YStdColor(m_topIndex)), m_topFactor);
    YColor bottom = m_ownBottom.A != 0
                        ? m_ownBottom
                        : Scaled(drawer.GetStdColor(YStdColor(m_bottomIndex)), m_bottomFactor);
    // An own colour's alpha serves only as the switch above, so even an alpha of 1 is painted
    // opaque.
    top.A = 255;
    bottom.A = 255;
    drawer.FillRectangleGradient(r.left, r.top, r.right, r.bottom, top, bottom, 2, op);
    YControlContent::Paint(drawer);
}

bool YPanelGradient::ProcessEvent(YSystemEvent& event)
{
    if (event.kind == YSystemEvent::LeftDown) {
        OnPress();
        return false;
    }
    return YControl::ProcessEvent(event);
}

void YPanelGradient::GetCursor(int x, int y, int& cursor, YCursor*& custom)
{
    // The YStatic constructor sets this flag, so the link cursor appears only once the flag has
    // been cleared.
    if (GetFlag(YControlFlag::Transparent)) {
        YControl::GetCursor(x, y, cursor, custom);
        return;
    }
    cursor = int(YStdCursor::Link);
}

void YPanelGradient::OnPress()
{
    FireNotify();
}

void YPanelGradient::SetGradientColors(int32_t topIndex, int32_t bottomIndex)
{
    {
        auto guard = WriteLock();
        m_topIndex = topIndex;
        m_bottomIndex = bottomIndex;
    }
    Invalidate();
}

// The indices and factors are kept meanwhile, so passing a colour with alpha 0 brings the standard
// one back.
void YPanelGradient::SetOwnColors(YColor top, YColor bottom)
{
    {
        auto guard = WriteLock();
        m_ownTop = top;
        m_ownBottom = bottom;
    }
    Invalidate();
}

void YPanelGradient::SetColorFactors(float top, float bottom)
{
    {
        auto guard = WriteLock();
        m_topFactor = top;
        m_bottomFactor = bottom;
    }
    Invalidate();
}

void YPanelGradient::SetBorderColors(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    {
        auto guard = WriteLock();
        m_borderIndex[Left] = left;
        m_borderIndex[Top] = top;
        m_borderIndex[Right] = right;
        m_borderIndex[Bottom] = bottom;
    }
    Invalidate();
}

void YPanelGradient::SetBorderFactors(float left, float top, float right, float bottom)
{
    {
        auto guard = WriteLock();
        m_borderFactor[Left] = left;
        m_borderFactor[Top] = top;
        m_borderFactor[Right] = right;
        m_borderFactor[Bottom] = bottom;
    }
    Invalidate();
}

YPanelGradientBlack::YPanelGradientBlack(YControl* parent, const YString& name,
                                         const YContentDataRef& content, bool withBorders)
    : YPanelGradient(parent, name, content)
{
    // Alpha 255 makes these two take precedence over the standard colour indices.
    SetOwnColors({64, 64, 64, 255}, {0, 0, 0, 255});
    YContentDataRef holder = GetContent();
    YContentData& data = holder.Edit();
    data.colorIndex = -1;
    data.ownColor = {255, 255, 255, 255};
    if (withBorders)
        data.SetBorders(8, 8);
    // The colour and the optional borders are set on the holder first, so the control receives
    // them together.
    SetContent(holder);
}
