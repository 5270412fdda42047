#pragma once
// The value controls: YControlValue shows and edits a YValue (and, for an interval, a second
// "maximum" value), offers an enumeration's items as a popup menu and a text prompt for typing a
// value, and keeps the value in the window's state. YSwitcher steps with two arrow buttons,
// YTracker is a slider (also over an interval), YRotator and YKnob are dials turned by dragging
// up and down. The style draws them; these classes decide what the mouse, wheel and keys do.
#include "styles/YStyleControlData.h"
#include "ui/YControlContent.h"

#include <cstdint>
#include <memory>

class YPopupMenu;
class YPopupTextPrompt;
class YRepeaterButton;
class YValue;

class YControlValue : public YControlContent, public YStyleValueData {
public:
    // Owned values are deleted with the control (or when the description replaces them).
    YControlValue(YControl* parent, const YString& name, YValue* value = nullptr,
                  bool ownsValue = false, YValue* maximum = nullptr, bool ownsMaximum = false);
    ~YControlValue() override;

    // The content attributes, then the child elements "value" and "maxvalue" as owned values.
    void LoadFromXml(YXMLItem& item) override;
    void OnSizeChanged() override;
    // Orders an interval (lower end first) and shows the value's display text.
    void Refresh() override;
    bool SaveState(YXMLItem& item) override;
    // Reads the values back, then calls the closed callback with the control as sender.
    void LoadState(YXMLItem& item) override;

    // Each change ends with Refresh and the notify event.
    void Step(int steps, bool onMaximum);
    // x clamped into [0, 1].
    void SetNormalized(double x, bool onMaximum);
    void ResetToDefault();
    // A value with choices (at most kMaxMenuItems of them) and no maximum value.
    bool IsEnumeration() const;
    // The enumeration's items at the cursor; a choice sets the value's index.
    void ShowValueMenu();
    // "Enter new value" (or "Enter new maximum value"); a prompt still open is closed first.
    void PromptValue(bool onMaximum);

    YValue* GetValue() const noexcept { return m_value; }
    YValue* GetMaximumValue() const noexcept { return m_maximum; }
    // Whether a click or Enter may open the value menu (on by default).
    void SetValueMenuAllowed(bool allowed);

    // The style's view.
    int GetValueCount() const override;
    long double GetNormalizedValue(int index) const override;

    // A menu that long cannot be used (a number value over a wide range counts every whole
    // number), so such a value is stepped instead.
    static constexpr int kMaxMenuItems = 1000;

protected:
    static constexpr uint8_t kOwnsValue = 1, kOwnsMaximum = 2, kValueMenu = 4;
    // The value an operation works on.
    YValue* Pick(bool onMaximum) const noexcept { return onMaximum ? m_maximum : m_value; }
    // Refresh and the notify event after a change.
    void Changed();
    // The mouse position relative to the control.
    YPoint Local(const YSystemEvent& event) const;
    // The modifier bits held now.
    static uint8_t HeldModifiers();

    uint8_t m_flags = kValueMenu;

private:
    void ReplaceValues(YValue* value, bool ownsValue, YValue* maximum, bool ownsMaximum);

    YValue* m_value = nullptr;
    YValue* m_maximum = nullptr;
    std::unique_ptr<YValue> m_ownedValue;
    std::unique_ptr<YValue> m_ownedMaximum;
    std::unique_ptr<YPopupMenu> m_menu;
    std::unique_ptr<YPopupTextPrompt> m_prompt;
    // Raised whenever a prompt is replaced: a handler of an older prompt does nothing.
    uint32_t m_promptGeneration = 0;
};

class YSwitcher : public YControlValue {
public:
    YSwitcher(YControl* parent, const YString& name, YValue* value = nullptr,
              bool ownsValue = false);

    void GetLayoutFlags(int& bits) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;

    YRepeaterButton* GetUpButton() const noexcept { return m_up; }
    YRepeaterButton* GetDownButton() const noexcept { return m_down; }

private:
    // An arrow button's click: one accelerated step, faster the longer the button is held.
    void StepByButton(YRepeaterButton* button, int direction);

    YRepeaterButton* m_up = nullptr;
    YRepeaterButton* m_down = nullptr;
};

class YTracker : public YControlValue {
public:
    YTracker(YControl* parent, const YString& name, YValue* value = nullptr,
             bool ownsValue = false, YValue* maximum = nullptr, bool ownsMaximum = false);

    void GetLayoutFlags(int& bits) override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void OnCaptureLost() override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;

    // Shift-click (or a click on the value box) opens the value prompt; on by default.
    void SetTypedEntry(bool on);
    bool HasTypedEntry() const noexcept { return m_flags & kPrompt; }
    // The value box at the right end, which the style draws; on by default.
    void SetDecoration(bool on);
    bool HasDecoration() const noexcept { return m_flags & kValueBox; }
    bool IsDragging() const noexcept { return m_flags & (kRelativeDrag | kAbsoluteDrag); }

    bool ShowsValueButton() const override { return m_flags & kValueBox; }

private:
    static constexpr uint8_t kPrompt = 8, kRelativeDrag = 16, kAbsoluteDrag = 32, kValueBox = 64;

    bool OnValueBox(YPoint at);
    bool WantsPrompt(uint8_t modifiers, YPoint at);
    double Fraction(int x);
    void StartDrag(uint8_t kind, YPoint at, bool onMaximum);

    YPoint m_anchor;
    double m_pressNormalized = 0;
    bool m_dragOnMaximum = false;
};

// A dial turned by dragging up and down; the base of the knob.
class YRotator : public YControlValue {
public:
    YRotator(YControl* parent, const YString& name, YValue* value = nullptr,
             bool ownsValue = false);

    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool ProcessEvent(YSystemEvent& event) override;
    void OnCaptureLost() override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;

    void SetTypedEntry(bool on);
    bool HasTypedEntry() const noexcept { return m_flags & kPrompt; }
    bool IsDragging() const noexcept { return m_flags & kDrag; }

protected:
    static constexpr uint8_t kDrag = 8, kPrompt = 16;
    // The knob's label area also opens the prompt.
    virtual bool InLabelArea(YPoint) const { return false; }

private:
    YPoint m_anchor;
    double m_pressNormalized = 0;
};

// A dial with a label above the value text.
class YKnob : public YRotator {
public:
    YKnob(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false);

    void GetMinimalClientSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    void Paint(YDrawer& drawer) override;

    // Drawn in the upper half; empty by default.
    void SetLabel(const YContentDataRef& label);
    YContentDataRef GetLabel() const;

protected:
    bool InLabelArea(YPoint at) const override;

private:
    YContentDataRef m_label;
};

// Registers the XML elements of the value controls and of the tab set ("switcher", "tracker",
// "rotator", "knob", "tabset") with the interface loader.
void YRegisterValueControls(YControl::YXmlLoader& loader);
