#pragma once
// Colour swatches: YColorBox, a plain rectangle in a style colour (or a colour of its own), and
// YColorButton, a button showing a colour, its own or a caller's it is bound to.
#include "controls/YButton.h"
#include "core/YColor.h"
#include "io/values/YValue.h"
#include "ui/YControl.h"

#include <cstdint>

class YColorBox : public YControl {
public:
    // Mouse-transparent, no tab stop; the style colour "shape" at full alpha, square corners.
    YColorBox(YControl* parent, const YString& name);

    void GetMinimalClientSize(int& width, int& height) override;
    void Paint(YDrawer& drawer) override;

    // A YStdColor index.
    void SetColorIndex(int32_t index);
    // Scales the style colour's alpha; 0 shows the own colour instead.
    void SetAlphaFactor(uint8_t factor);
    void SetOwnColor(YColor color);
    void SetCornerRadius(int32_t radius);
    // Pixels left free on every side.
    void SetInset(int32_t inset);

    // The colour painted with the drawer's state alpha stateAlpha, styleColor being the style's
    // colour of the index.
    YColor GetPaintColor(YColor styleColor, int32_t stateAlpha) const;

private:
    int32_t m_colorIndex = 1;
    uint8_t m_alphaFactor = 255;
    YColor m_ownColor{0, 0, 0, 255};
    int32_t m_cornerRadius = 0;
    int32_t m_inset = 0;
};

// A colour handed to a colour control: a caller's variable to bind to, else a value to write
// into the colour in use, else neither (back to the control's own colour).
using YColorBinding = YValueBinding<YColor>;

class YColorButton : public YButton {
public:
    // bound: a caller's colour the button shows (null: its own, starting at own).
    YColorButton(YControl* parent, const YString& name, YColor* bound = nullptr,
                 YColor own = YColor{0, 0, 0, 255});
    // The colour taken as SetColor takes it; the own colour starts opaque black.
    YColorButton(YControl* parent, const YString& name, const YColorBinding& color);

    // The button's attributes, then "color" (RRGGBBAA, or RRGGBB opaque) when present.
    void LoadFromXml(YXMLItem& item) override;
    // The button's state, then "color" (the current colour when absent).
    void LoadState(YXMLItem& item) override;

    void GetMinimalClientSize(int& width, int& height) override;
    // The swatch in place of the content; the frame is the button's.
    void Paint(YDrawer& drawer) override;
    // The button's state, then "color" as RRGGBBAA.
    bool SaveState(YXMLItem& item) override;

    // The colour shown: the bound one or the own one.
    YColor GetShownColor() const;
    // Binds to the argument's variable, else writes its value into the colour in use, else goes
    // back to the own colour; repaints when what is shown may have changed.
    void SetColor(const YColorBinding& color);
    void SetColor(YColor color) { SetColor(YColorBinding::Own(color)); }
    bool IsBound() const noexcept { return m_color != &m_ownColor; }

protected:
    YColor m_ownColor;
    YColor* m_color;
};
