#pragma once
// YCheckBox: a content beside a state mark; the state byte (0 off, 1 on, 2 grayed) lives in the
// box or in a caller's byte it is bound to. YCheckBoxGroup makes its boxes act as radio buttons.
// YCheckBoxWithInfo shows a bold title over an explanation.
#include "core/YList.h"
#include "styles/YStyleControlData.h"
#include "ui/YControlContent.h"

#include <cstdint>

class YCheckBoxGroup;

class YCheckBox : public YControlContent, public YStyleCheckData {
public:
    // state: a caller's byte binds the box to it (null: the box's own byte, which takes value);
    // the state is clamped to 0 ... 2.
    YCheckBox(YControl* parent, const YString& name, const YContentDataRef& content,
              uint8_t* state = nullptr, int value = 0);
    ~YCheckBox() override;

    void LoadFromXml(YXMLItem& item) override;
    void GetMinimalClientSize(int& width, int& height) override;
    void AdjustClientRect(YRect& contentRect, YRect& clientRect) override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    // Binds the box to a caller's byte (null: back to its own state), or writes value into the
    // bound byte.
    void SetCheck(uint8_t* state);
    void SetCheck(int value);
    // The next state of the cycle, then the notify event.
    void Toggle();
    uint8_t GetCheck() const;
    void SetThreeState(bool threeState);
    bool IsThreeState() const noexcept { return m_flags & kThreeState; }
    void SetDefaultState(int32_t state) noexcept { m_defaultState = state; }
    YCheckBoxGroup* GetGroup() const noexcept { return m_group; }

    // The owner's mark for state (0 ... 2; null for the style's) and its alpha; each repaints.
    void SetStateImage(int state, YBitmap* image, uint8_t alpha);
    // Throws for a state outside 0 ... 2.
    YBitmap* GetStateImage(int state, uint8_t& alpha) const;

    // The style's view.
    int GetCheckState() const override { return GetCheck(); }
    bool IsRadioButton() const override { return m_group != nullptr; }
    YBitmap* GetStateImage(uint8_t& alpha) const override;

private:
    friend class YCheckBoxGroup;
    static constexpr uint8_t kThreeState = 1;

    // Writes a state of the group without repainting or telling the group; true when it changed.
    bool Store(uint8_t state) noexcept;

    int32_t m_defaultState = 0;
    uint8_t m_ownState = 0;
    uint8_t* m_state = &m_ownState;
    YCheckBoxGroup* m_group = nullptr;
    YBitmap* m_images[3] = {nullptr, nullptr, nullptr};  // off, on, grayed
    uint8_t m_alphas[3] = {255, 255, 255};
    uint8_t m_flags = 0;
};

class YCheckBoxWithInfo : public YCheckBox {
public:
    YCheckBoxWithInfo(YControl* parent, const YString& name, const YString& title,
                      const YString& info, uint8_t* state = nullptr, int value = 0);
};

// At most one member on. The boxes are not owned; a box leaves its group when destroyed.
class YCheckBoxGroup {
public:
    YCheckBoxGroup() = default;
    YCheckBoxGroup(const YCheckBoxGroup&) = delete;
    YCheckBoxGroup& operator=(const YCheckBoxGroup&) = delete;
    ~YCheckBoxGroup() { DetachAll(); }

    // A box joining a group that has a selected member is switched off; otherwise a box that is
    // on becomes the selected member.
    void Add(YCheckBox* box);
    // box on, every other member off; each changed member repaints.
    void SetChecked(YCheckBox* box);
    void Remove(YCheckBox* box);
    // Clears every member's link to the group and empties the list.
    void DetachAll();
    YCheckBox* GetSelected() const noexcept { return m_selected; }
    const YList<YCheckBox*>& GetMembers() const noexcept { return m_members; }

private:
    YList<YCheckBox*> m_members;
    YCheckBox* m_selected = nullptr;
};
