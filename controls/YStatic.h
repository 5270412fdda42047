#pragma once
// Passive content controls: YStatic shows a content and nothing else, YStaticMultiLine wraps its
// text and grows both ways, YPanelGradient paints a vertical gradient with optional border lines
// behind its content and notifies when pressed, YPanelGradientBlack is the dark window header.
#include "core/YColor.h"
#include "ui/YControlContent.h"

class YStatic : public YControlContent {
public:
    // Without stretch a layout gives the static no extra width.
    YStatic(YControl* parent, const YString& name, const YContentDataRef& content, bool stretch);
};

class YStaticMultiLine : public YStatic {
public:
    YStaticMultiLine(YControl* parent, const YString& name, const YString& text, uint8_t textFlags);
};

class YPanelGradient : public YStatic {
public:
    YPanelGradient(YControl* parent, const YString& name, const YContentDataRef& content);

    void Paint(YDrawer& drawer) override;
    // A left press notifies and is left to the parent as well.
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    virtual void OnPress();

    // Standard colour indices (YStdColor) of the gradient; each setter repaints.
    void SetGradientColors(int32_t topIndex, int32_t bottomIndex);
    // Own colours take the place of the indices while their alpha is not 0.
    void SetOwnColors(YColor top, YColor bottom);
    void SetColorFactors(float top, float bottom);
    // One-pixel lines: left, top, right, bottom; index -1 draws no line.
    void SetBorderColors(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetBorderFactors(float left, float top, float right, float bottom);

private:
    int32_t m_topIndex = int32_t(YStdColor::Light);
    int32_t m_bottomIndex = int32_t(YStdColor::Dark);
    YColor m_ownTop{0, 0, 0, 0};
    YColor m_ownBottom{0, 0, 0, 0};
    int32_t m_borderIndex[4] = {-1, -1, -1, -1};  // left, right, top, bottom
    float m_topFactor = 1.0f;
    float m_bottomFactor = 1.0f;
    float m_borderFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // left, right, top, bottom
};

class YPanelGradientBlack : public YPanelGradient {
public:
    YPanelGradientBlack(YControl* parent, const YString& name, const YContentDataRef& content,
                        bool withBorders);
};
