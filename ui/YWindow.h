#pragma once
// The plain controls assembled in code: a top window, a panel and a fixed-size spacer.
#include "ui/YControl.h"

class YWindow : public YControl {
public:
    // A hidden top window of 1 x 1 (scaled) owned by parent's window.
    YWindow(YControl* parent, const YString& name, const YString& caption,
            bool applicationWindow);
};

class YPanel : public YControl {
public:
    // Without background the panel is of type "empty" and draws nothing of its own.
    YPanel(YControl* parent, const YString& name, bool withBackground);
};

class YSpacer : public YControl {
public:
    // size in style units.
    YSpacer(YControl* parent, const YString& name, const YSize& size);
};
