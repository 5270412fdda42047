/*
 * Constructors that configure a new YControl as a top window, a panel or a spacer; none of them
 * adds state of its own.
 */
#include "ui/YWindow.h"

#include "ui/YStyle.h"

YWindow::YWindow(YControl* parent, const YString& name, const YString& caption,
                 bool applicationWindow)
    : YControl(nullptr, name)
{
    // The base received a null parent; parent goes in here as the owner instead.
    CreateWindow(parent, caption, applicationWindow, {0, 0}, {1, 1}, 0);
}

YPanel::YPanel(YControl* parent, const YString& name, bool withBackground)
    : YControl(parent, name)
{
    SetFlag(YControlFlag::TabStop, false);
    SetFlag(YControlFlag::Transparent, true);
    // Set before the style is asked, as default sizes go by control type; without a style the size
    // stays 0 x 0.
    SetControlType(withBackground ? YControlType::Panel : YControlType::Empty);
    int width = 0, height = 0;
    if (YStyle* style = GetStyle())
        style->GetDefaultSize(this, width, height);
    SetSizeField({width, height});
    SetMinimalSizeField({0, 0});
}

YSpacer::YSpacer(YControl* parent, const YString& name, const YSize& size)
    : YControl(parent, name)
{
    SetControlType(YControlType::Empty);
    // Kept in style units: the size pass scales it.
    SetMinimalClientSizeField(size);
    SetLayoutRatio(0, 0);
}
