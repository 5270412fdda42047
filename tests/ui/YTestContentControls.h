/*
 * Lets tests build buttons and labels from XML and paint them with known colours and metrics.
 * Registration ties each element name to a control class, whose constructor sets the control type;
 * the style later picks the background to draw by that type. The style creates its own bitmap
 * renderer and attaches it when the window system initialises it.
 */
#pragma once
// Test helpers: content controls as a higher library would register them ("button" and "label",
// one-line texts), and a style with fixed geometry that paints through the bitmap renderer: the
// window and panels filled, buttons framed, contents in the style's font.
#include "tests/support/YFakeGeometryStyle.h"
#include "ui/YControlContent.h"
#include "ui/YRenderer_YBitmap.h"
#include "ui/YXmlLoader.h"

#include <memory>

class YTestButton : public YControlContent {
public:
    YTestButton(YControl* parent, const YString& name)
        : YControlContent(parent, name, YContentDataRef("", 0x18 | 1))
    {
        SetControlType(YControlType::Button);
    }
};

// Its Static type matches no case in the style's DrawControl, so nothing is filled behind the
// text.
class YTestLabel : public YControlContent {
public:
    YTestLabel(YControl* parent, const YString& name)
        : YControlContent(parent, name, YContentDataRef("", 0x18))
    {
        SetControlType(YControlType::Static);
    }
};

inline void YRegisterTestContentControls(YControl::YXmlLoader& loader)
{
    using Loader = YControl::YXmlLoader;
    loader.Register(std::make_unique<Loader::Control<YTestButton>>("button"));
    loader.Register(std::make_unique<Loader::Control<YTestLabel>>("label"));
}

// Adds the registrar once per program.
inline void YAddTestContentControls()
{
    // A static in an inline function is one object for all translation units, and its initialiser
    // runs once even if several threads arrive together.
    static bool added = [] {
        YControl::YXmlLoader::AddRegistrar(&YRegisterTestContentControls);
        return true;
    }();
    (void)added;
}

class YContentPaintingStyle : public YFakeGeometryStyle {
public:
    explicit YContentPaintingStyle(YFont* textFont)
    {
        font = textFont;
        // The typed pointer is kept because Attach is called on it later, after ownership has
        // passed to SetRenderer.
        m_renderer = new YRenderer_YBitmap;
        SetRenderer(std::unique_ptr<YRenderer>(m_renderer));
    }
    void Initialize(YWindows* windows) override
    {
        YFakeGeometryStyle::Initialize(windows);
        m_renderer->Attach(windows);
    }
    YColor& GetStdColor(YColor& out, int, YControl*, int) override
    {
        out = YColor{20, 20, 20, 255};
        return out;
    }
    int GetMetric(int metric) override
    {
        switch (YStdMetric(metric)) {
        case YStdMetric::DefLayoutSpace:
            return 4;
        case YStdMetric::XBorderInYContent:
        case YStdMetric::YBorderInYContent:
            return 3;
        case YStdMetric::AlphaEnabled:
            return 255;
        case YStdMetric::AlphaDisabled:
            return 128;
        default:
            return 0;
        }
    }
    void DrawControl(YControl* control, YDrawer& drawer) override
    {
        // Rect edges are inclusive, so a drawer 100 wide is filled from 0 to 99.
        const int32_t right = drawer.GetWidth() - 1, bottom = drawer.GetHeight() - 1;
        switch (control->GetControlType()) {
        case YControlType::Window:
            drawer.FillRectangle(0, 0, right, bottom, {230, 230, 230, 255}, YColorOp::Copy);
            return;
        case YControlType::Panel:
            drawer.FillRectangle(0, 0, right, bottom, {210, 200, 190, 255}, YColorOp::Copy);
            return;
        case YControlType::Button:
            drawer.FillRectangle(0, 0, right, bottom, {160, 120, 80, 255}, YColorOp::Alphablend);
            // Drawn after the fill, which covers the same rect and would otherwise hide the frame.
            drawer.Rectangle(0, 0, right, bottom, {40, 40, 40, 255}, YColorOp::Alphablend);
            return;
        default:
            return;
        }
    }

private:
    // Not owned here; it stays valid only while the renderer given to SetRenderer is in place.
    YRenderer_YBitmap* m_renderer;
};
