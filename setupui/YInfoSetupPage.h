#pragma once
// YInfoSetupPage: a wizard page over one element of the definition whose children are "info"
// screens and "execute" steps (programs or addresses run between the screens).
#include "setupui/YSetupWindow.h"

#include <utility>
#include <vector>

class YCheckBox;
class YXMLItem;

class YInfoSetupPage : public YSetupPage {
public:
    // element may be null: the page has no steps and skips itself.
    YInfoSetupPage(YSetupWindow* window, const YString& name, YXMLItem* element, bool withUpdateBox);

    int OnActivate(int direction) override;
    int CommitForward() override;
    void OnLeave() override;

    // Runs the "execute" steps from the cursor on; the next "info" step or null at the end.
    YXMLItem* NextStep();
    YString GetStepTexts(YXMLItem& step, YString& title) const;
    static void OnCheckBoxClick(YEventTarget* target, const YOnNotifyParams* params);

    YStaticHeader* GetHeader() const noexcept { return m_header; }
    YStaticMultiLine* GetTextControl() const noexcept { return m_text; }
    YCheckBox* GetUpdateBox() const noexcept { return m_updateBox; }

private:
    YStaticHeader* m_header = nullptr;
    YStaticMultiLine* m_text = nullptr;
    YXMLItem* m_element;
    int32_t m_cursor = 0;
    std::vector<std::pair<YCheckBox*, YXMLItem*>> m_boxes;
    YCheckBox* m_updateBox = nullptr;
};
