/*
 * Answers a drawer's questions about icons, bitmaps, fonts, colours, metrics and scaling from a
 * style, and falls back to the base drawer when there is no style. The control's draw state is
 * read once on construction; icon, bitmap, font and colour queries pass the stored state on until
 * SetState replaces it. A separate holder borrows a drawer from the renderer of a control's style
 * and hands it back when it is destroyed.
 */
#include "ui/YDrawerUsingStyle.h"

#include "core/YException.h"
#include "drawer/YRenderer.h"
#include "ui/YControl.h"
#include "ui/YStyle.h"

template <class Base>
YDrawerUsingStyle<Base>::YDrawerUsingStyle(YControl* control, YStyle* style)
    : m_control(control), m_style(style)
{
    if (control) {
        int bits = 0;
        control->GetDrawState(bits);
        // Just the low 8 bits of the draw state are kept.
        m_state = uint8_t(bits);
    }
    if (control && style && control->GetFlag(YControlFlag::TextShadow))
        this->SetTextShadowAlpha(style->GetTextShadowAlpha(control));
}

template <class Base> YBitmap* YDrawerUsingStyle<Base>::GetStdIcon(YStdIcon index)
{
    return m_style ? m_style->GetStdIcon(int(index), m_control, m_state) : Base::GetStdIcon(index);
}

template <class Base> YBitmap* YDrawerUsingStyle<Base>::GetStdBitmap(YStdBitmap index)
{
    return m_style ? m_style->GetStdBitmap(int(index), m_control, m_state)
                   : Base::GetStdBitmap(index);
}

template <class Base> YFont* YDrawerUsingStyle<Base>::GetStdFont(YStdFont index)
{
    if (!m_style)
        return Base::GetStdFont(index);
    int font = int(index);
    if (font == -1)
        font = m_control ? m_control->GetFont() : 0;
    return m_style->GetStdFont(font, m_control, m_state);
}

template <class Base> YColor YDrawerUsingStyle<Base>::GetStdColor(YStdColor index)
{
    if (!m_style)
        return Base::GetStdColor(index);
    YColor colour;
    m_style->GetStdColor(colour, int(index), m_control, m_state);
    return colour;
}

template <class Base> int32_t YDrawerUsingStyle<Base>::GetMetric(int32_t index)
{
    return m_style ? m_style->GetMetric(index) : Base::GetMetric(index);
}

template <class Base> int32_t YDrawerUsingStyle<Base>::GetStateAlpha()
{
    if (!m_style)
        return Base::GetStateAlpha();
    // Bit 0 of the state chooses the metric: state 5 has it set and gives the enabled alpha, state
    // 4 the disabled one.
    return m_style->GetMetric((m_state & 1) ? kMetricAlphaEnabled : kMetricAlphaDisabled);
}

template <class Base> int32_t YDrawerUsingStyle<Base>::ScaleX(int32_t value)
{
    return m_style ? m_style->ScaleX(value) : Base::ScaleX(value);
}

template <class Base> int32_t YDrawerUsingStyle<Base>::ScaleY(int32_t value)
{
    return m_style ? m_style->ScaleY(value) : Base::ScaleY(value);
}

// Matches the extern template in the header; another Base needs its own line here, as the member
// bodies are visible in this file alone.
template class YDrawerUsingStyle<YDrawerToYBitmap>;

YDrawerHolder::YDrawerHolder(YControl* control) : m_control(control)
{
    YStyle* style = control ? control->GetStyle() : nullptr;
    // Remembered so that the destructor need not ask the style again.
    m_renderer = style ? style->GetRenderer() : nullptr;
    if (m_renderer)
        m_drawer = m_renderer->CreateDrawer(control);
}

YDrawerHolder::~YDrawerHolder()
{
    // The renderer it came from takes it back, even if the style changed meanwhile.
    if (m_renderer && m_drawer)
        YCatchAll("YDrawerHolder::~YDrawerHolder",
                  [this] { m_renderer->ReleaseDrawer(m_control, m_drawer); });
}
