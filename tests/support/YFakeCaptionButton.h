#pragma once
// Test helper: a caption button for the textured style's button factory. It keeps what the style
// gives it (standard icon, content, switched content, switch options) and is clicked like any
// control; YFakeCaptionButtonFactory registers it for the lifetime of the object.
#include "styles/YCaptionButtonFactory.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"

#include <cstdint>
#include <optional>

class YFakeCaptionButton : public YControl, public YStyleCaptionButton {
public:
    YFakeCaptionButton(YControl* panel, const YString& name) : YControl(panel, name)
    {
        SetSizeField({16, 12});
    }
    void GetMinimalSize(int& width, int& height) override
    {
        width = 16;
        height = 12;
    }

    YControl& GetControl() override { return *this; }
    void SetIconContent(YStdIcon value) override
    {
        icon = int(value);
        content.reset();
    }
    void SetContent(const YContentDataRef* value) override
    {
        icon = -1;
        content.reset();
        if (value)
            content = *value;
    }
    void SetSwitchable(bool on) override { switchable = on; }
    void SetUnswitchable(bool on) override { unswitchable = on; }
    bool IsSwitched() const override { return bound ? *bound != 0 : switched; }
    void SetSwitched(bool on) override
    {
        if (bound)
            *bound = on;
        else
            switched = on;
    }
    void SetSwitchedContent(const YContentDataRef* value) override
    {
        ++switchedContentCalls;
        switchedContent.reset();
        if (value)
            switchedContent = *value;
    }
    void ClearSwitchedContent() override
    {
        ++switchedContentCalls;
        switchedContent.reset();
    }
    void BindSwitched(uint8_t* state) override { bound = state; }

    // The text a kept content shows; "(none)" without one.
    static YString Text(const std::optional<YContentDataRef>& kept)
    {
        return kept ? kept->GetText() : YString("(none)");
    }

    static YStyleCaptionButton* Make(YControl* panel, const YString& name)
    {
        return new YFakeCaptionButton(panel, name);
    }

    int icon = -2;  // the standard icon; -1 after a content, -2 before either
    std::optional<YContentDataRef> content, switchedContent;
    int switchedContentCalls = 0;  // SetSwitchedContent and ClearSwitchedContent
    bool switchable = false, unswitchable = false, switched = false;
    uint8_t* bound = nullptr;
};

class YFakeCaptionButtonFactory {
public:
    YFakeCaptionButtonFactory() : m_previous(YRegisterCaptionButtonFactory(&YFakeCaptionButton::Make)) {}
    ~YFakeCaptionButtonFactory() { YRegisterCaptionButtonFactory(m_previous); }
    YFakeCaptionButtonFactory(const YFakeCaptionButtonFactory&) = delete;
    YFakeCaptionButtonFactory& operator=(const YFakeCaptionButtonFactory&) = delete;

private:
    YCaptionButtonFactory m_previous;
};
