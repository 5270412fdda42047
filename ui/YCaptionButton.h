#pragma once
// YCaptionButton: the descriptor of an extra button of a control's caption bar. The control owns
// its descriptors; the style makes a button for each. A switchable button keeps its state in a
// byte of its own or in a byte of the application it is bound to; the state is saved with the
// window under the button's state key. What it shows is a content record, shared with the button.
#include "core/YEvent.h"
#include "core/YSize.h"
#include "core/YString.h"
#include "core/YTaggedSlots.h"
#include "ui/YControlContent.h"

#include <cstdint>

class YXMLItem;

class YCaptionButton : public YEventTarget {
public:
    enum Flag : uint16_t {
        Visible = 1 << 0,
        Switchable = 1 << 1,
        Unswitchable = 1 << 2,
        HasSwitchedContent = 1 << 3,
        Separated = 1 << 4,
        Enabled = 1 << 5,
    };

    YCaptionButton() = default;
    ~YCaptionButton() override = default;
    YCaptionButton(const YCaptionButton&) = delete;
    YCaptionButton& operator=(const YCaptionButton&) = delete;

    bool GetFlag(Flag flag) const noexcept { return (m_flags & flag) != 0; }
    void SetFlag(Flag flag, bool on) noexcept
    {
        m_flags = on ? uint16_t(m_flags | flag) : uint16_t(m_flags & ~flag);
    }

    // The switch state: the bound byte when there is one, else the descriptor's own.
    uint8_t GetState() const noexcept { return *m_state; }
    // Stores a changed value and marks the binding changed.
    void SetState(uint8_t value) noexcept;
    // Binds the state to a byte the application keeps (null: back to the own byte). The byte
    // must outlive the descriptor or be unbound first.
    void BindState(uint8_t* byte) noexcept { m_state = byte ? byte : &m_ownState; }
    bool IsBound() const noexcept { return m_state != &m_ownState; }
    // The byte the state lives in, for a button that switches it directly.
    uint8_t* GetStateByte() noexcept { return m_state; }
    bool IsChanged() const noexcept { return m_changed; }
    void SetChanged(bool changed) noexcept { m_changed = changed; }

    // Also the name of the button's attribute in saved window state.
    const YString& GetStateKey() const noexcept { return m_stateKey; }
    void SetStateKey(const YString& key) { m_stateKey = key; }
    YString GetHelp() const { return m_help; }
    void SetHelp(const YString& help) { m_help = help; }
    // In style units.
    YSize GetButtonSize() const noexcept { return m_size; }
    void SetButtonSize(const YSize& size) noexcept { m_size = size; }

    // What the button shows; new references to the records held here.
    YContentDataRef GetContent() const { return m_content; }
    void SetContent(const YContentDataRef& content) { m_content = content; }
    // What a switchable button shows while switched; setting it sets HasSwitchedContent,
    // clearing it clears the flag (the button then shows its content in both states).
    YContentDataRef GetSwitchedContent() const { return m_switchedContent; }
    void SetSwitchedContent(const YContentDataRef& content)
    {
        m_switchedContent = content;
        SetFlag(HasSwitchedContent, true);
    }
    void ClearSwitchedContent()
    {
        m_switchedContent = YContentDataRef();
        SetFlag(HasSwitchedContent, false);
    }

    YTaggedSlots<8>& GetTaggedSlots() noexcept { return m_slots; }
    // Raised with the descriptor when the user switches or presses the button.
    YEvent<YOnItemParams<YCaptionButton*>>& GetItemEvent() noexcept { return m_itemEvent; }

    // Saved window state: a switchable button writes 1 or 0 under its state key, and reads the
    // low 8 bits of that number back (the current state when it is absent). Nothing is redrawn.
    void SaveState(YXMLItem& element) const;
    void LoadState(YXMLItem& element);

private:
    uint16_t m_flags = Visible | Enabled;
    uint8_t m_ownState = 0;
    uint8_t* m_state = &m_ownState;
    bool m_changed = false;
    YString m_stateKey;
    YString m_help;
    YSize m_size{};
    YContentDataRef m_content;
    YContentDataRef m_switchedContent;
    YTaggedSlots<8> m_slots;
    YEvent<YOnItemParams<YCaptionButton*>> m_itemEvent;
};
