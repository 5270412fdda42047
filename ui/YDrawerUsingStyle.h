#pragma once
// YDrawerUsingStyle<Base>: a drawer bound to one control and one style. Its style queries are
// answered by the style on behalf of that control and its draw state; everything else is the base
// drawer's. YDrawerHolder lends a measuring drawer for a block and gives it back.
#include "drawer/YDrawerToYBitmap.h"

#include <cstdint>

class YControl;
class YRenderer;
class YStyle;

template <class Base> class YDrawerUsingStyle : public Base {
public:
    // Takes the control's draw state now; the text shadow only when the control has its flag.
    // Neither pointer is owned; either may be null.
    YDrawerUsingStyle(YControl* control, YStyle* style);

    YControl* GetControl() const noexcept { return m_control; }
    YStyle* GetStyle() const noexcept { return m_style; }

    YBitmap* GetStdIcon(YStdIcon index) override;
    YBitmap* GetStdBitmap(YStdBitmap index) override;
    // YStdFont(-1) stands for the control's own font, font 0 without a control.
    YFont* GetStdFont(YStdFont index) override;
    YColor GetStdColor(YStdColor index) override;
    int32_t GetMetric(int32_t index) override;
    int32_t GetStateAlpha() override;
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    uint8_t GetState() override { return m_state; }
    void SetState(uint8_t state) override { m_state = state; }

    // The style's metrics for the alpha of enabled and disabled drawing.
    static constexpr int32_t kMetricAlphaEnabled = 10, kMetricAlphaDisabled = 11;

private:
    YControl* m_control;
    uint8_t m_state = 0;
    YStyle* m_style;
};

extern template class YDrawerUsingStyle<YDrawerToYBitmap>;

// A measuring drawer for the life of a block: taken from the renderer of the control's style and
// released through that same renderer, also when the block leaves by an exception.
class YDrawerHolder {
public:
    explicit YDrawerHolder(YControl* control);
    ~YDrawerHolder();
    YDrawerHolder(const YDrawerHolder&) = delete;
    YDrawerHolder& operator=(const YDrawerHolder&) = delete;

    // Null when the style has no renderer.
    YDrawer* GetDrawer() const noexcept { return m_drawer; }
    YDrawer* operator->() const noexcept { return m_drawer; }

private:
    YControl* m_control;
    YRenderer* m_renderer = nullptr;
    YDrawer* m_drawer = nullptr;
};
