#pragma once
// YCaptionButton: an extra button of a control's caption bar. The control owns its descriptors;
// what a descriptor shows and does comes with the caption buttons of the styles.
#include "core/YEvent.h"

class YCaptionButton : public YEventTarget {
public:
    YCaptionButton() = default;
    ~YCaptionButton() override = default;
};
