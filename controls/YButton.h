#pragma once
// YButton: the push button. Clicks on release of the left button over it or of Enter; may stay
// pressed (switchable), belong to a radio ring sharing one variable, close its window with a modal
// value, or be its window's default button taking Enter. YRepeaterButton clicks at once and then
// ever faster while held; YButtonWithInfo shows an icon, a bold title and an explanation.
// Buttons also stand for the caption-bar buttons the style builds (YRegisterControls).
#include "core/YEvent.h"
#include "styles/YCaptionButtonFactory.h"
#include "ui/YControlContent.h"
#include "ui/YControlEnums.h"

#include <cstdint>

class YButton : public YControlContent, public YStyleCaptionButton {
public:
    enum StandardKind { Ok, Cancel, Close, Yes, No, Process };
    using ClickFunction = YEvent<YOnClickParams>::Handler::Function;

    // handler may be null: no handler is connected.
    YButton(YControl* parent, const YString& name, const YContentDataRef& content,
            YEventTarget* target = nullptr, ClickFunction handler = nullptr);
    // A standard button: translated label, standard icon and modal value.
    YButton(YControl* parent, const YString& name, StandardKind kind);
    ~YButton() override;

    void LoadFromXml(YXMLItem& item) override;
    void GetDrawState(int& bits) override;
    void DrawFrame(YDrawer& drawer) override;
    void Paint(YDrawer& drawer) override;
    bool HandleWindowDrag(YSystemEvent& event) override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;
    void OnContentChanged(YContentDataRef* content) override;
    YContentDataRef GetContent() override;

    // x, y in window coordinates.
    virtual void OnClick(int x, int y);
    virtual void OnMouseDown(int x, int y);
    virtual void OnMouseUp(int x, int y);
    virtual void OnKeyDown(int x, int y);
    virtual void OnKeyUp(int x, int y);

    YEvent<YOnClickParams>& GetButtonClickEvent() noexcept { return m_clickEvent; }

    bool IsSwitched() const override;
    // Outside a ring: stores the state. In a ring: switches this member on (or off again when
    // unswitchable); the argument is not used.
    void SetSwitched(bool switched) override;
    // A caller's bool to keep the state in; null returns to the button's own.
    void BindSwitched(bool* state);
    void BindSwitched(uint8_t* state) override;
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    int32_t GetSwitchedValue() const noexcept { return m_switchedValue; }
    // Joins the radio ring of member (null: a ring of its own) over the caller's variable.
    void SetGroup(int32_t* variable, int32_t switchedValue, YButton* member);
    void SetSwitchedContent(const YContentDataRef& content);
    void SetSwitchedContent(const YContentDataRef* content) override;
    void ClearSwitchedContent() override;
    void SetSwitchable(bool switchable) override;
    void SetUnswitchable(bool unswitchable) override;
    bool IsSwitchable() const noexcept { return m_flags & kSwitchable; }
    void SetModalValue(YModalValue value) noexcept { m_modalValue = int32_t(value); }
    YModalValue GetModalValue() const noexcept { return YModalValue(m_modalValue); }
    // A flat button's highlight colour (YStdColor).
    void SetHighlightColor(int32_t index);
    // Made the window's default (YControl::MakeDefault): takes the Enter key nothing else in the
    // window took.
    bool IsDefault() const noexcept { return GetFlag(YControlFlag::DefaultControl); }

    // The caption-bar face.
    YControl& GetControl() override { return *this; }
    void SetIconContent(YStdIcon icon) override;
    void SetContent(const YContentDataRef* content) override;
    using YControlContent::SetContent;

protected:
    static constexpr uint8_t kSwitchable = 1, kUnswitchable = 2, kHasSwitchedContent = 4,
                             kHeldByMouse = 16, kHeldByKey = 32;
    uint8_t m_flags = 0;

private:
    bool ReadSwitch() const noexcept { return m_switchByte ? *m_switchByte != 0 : *m_switchRef; }
    void WriteSwitch(bool on) noexcept;
    void SetHeld(uint8_t bit, bool held);

    YContentDataRef m_switchedContent;
    int32_t m_modalValue = 0;
    bool m_ownSwitch = false;
    bool* m_switchRef = &m_ownSwitch;
    uint8_t* m_switchByte = nullptr;  // a caption descriptor's state byte, when bound to one
    int32_t* m_groupVariable = nullptr;
    int32_t m_switchedValue = 0;
    int32_t m_unswitchedValue = -1;
    YButton* m_nextInGroup = nullptr;
    int32_t m_highlightIndex = int32_t(YStdColor::Shape);
    YEvent<YOnClickParams> m_clickEvent;
};

class YRepeaterButton : public YButton {
public:
    YRepeaterButton(YControl* parent, const YString& name, const YContentDataRef& content);

    void OnTimer() override;
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnKeyDown(int x, int y) override;
    void OnKeyUp(int x, int y) override;

    // Clicks repeated since the button was pressed (0 for the press's own click).
    int GetRepeatCount() const noexcept { return m_repeats; }

private:
    void Start(int x, int y);
    void Stop();

    int32_t m_repeats = 0;
    int32_t m_interval = 200;
    int32_t m_minimalInterval = 40;
    int32_t m_firstInterval = 200;
};

class YButtonWithInfo : public YButton {
public:
    // icon: a YStdIcon index, or -1 for none.
    YButtonWithInfo(YControl* parent, const YString& name, const YString& title,
                    const YString& info, int32_t icon);
};
