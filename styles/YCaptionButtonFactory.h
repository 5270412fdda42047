#pragma once
// How the textured style makes the buttons of caption bars. The button control lives above the
// styles: the controls library implements YStyleCaptionButton over its button and registers a
// factory at start-up; until one is registered, caption bars get no buttons.
#include "core/YEnumNames.h"
#include "core/YString.h"

#include <cstdint>

class YContentDataRef;
class YControl;

class YStyleCaptionButton {
public:
    virtual ~YStyleCaptionButton() = default;

    // The button control itself: a child of the caption panel, deleted with it.
    virtual YControl& GetControl() = 0;
    // What the button shows: a standard icon (the standard buttons), or a content record that
    // the button copies (the custom ones; null for none).
    virtual void SetIconContent(YStdIcon icon) = 0;
    virtual void SetContent(const YContentDataRef* content) = 0;
    virtual void SetSwitchable(bool switchable) = 0;
    // A switched button that the user may switch back.
    virtual void SetUnswitchable(bool unswitchable) = 0;
    virtual bool IsSwitched() const = 0;
    virtual void SetSwitched(bool switched) = 0;
    virtual void SetSwitchedContent(const YContentDataRef* content) = 0;
    virtual void ClearSwitchedContent() = 0;
    // The switched state is read from and written to that byte from now on.
    virtual void BindSwitched(uint8_t* state) = 0;
};

// Makes a caption button named name in panel; the control is the panel's child.
using YCaptionButtonFactory = YStyleCaptionButton* (*)(YControl* panel, const YString& name);

// Registers the factory (null: none); returns the previous one.
YCaptionButtonFactory YRegisterCaptionButtonFactory(YCaptionButtonFactory factory) noexcept;
YCaptionButtonFactory YGetCaptionButtonFactory() noexcept;
