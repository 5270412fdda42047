#pragma once
// YConfigurationSetupPage: the choice among the definition's "configuration" elements (the type
// of setup), which decides the preselected components, whether they are asked at all, and
// whether the installation is a 64-bit one.
#include "controls/YCheckBox.h"
#include "setupui/YSetupWindow.h"

#include <cstdint>
#include <utility>
#include <vector>

class YXMLItem;

class YConfigurationSetupPage : public YSetupPage {
public:
    YConfigurationSetupPage(YSetupWindow* window, const YString& name);

    // Skipped, in either direction, with fewer than two options.
    int OnActivate(int direction) override;
    int CanGoNext() override;
    // Writes the ticked option into the window and rebuilds the path macros; a 64-bit choice on
    // a 32-bit system is refused with a box and an exception without a message.
    int CommitForward() override;

    const YCheckBoxGroup& GetOptions() const noexcept { return m_options; }
    int32_t GetOptionCount() const noexcept { return m_optionCount; }

private:
    YCheckBoxGroup m_options;
    int32_t m_optionCount = 0;
    // Each option box with the "configuration" element it stands for (borrowed).
    std::vector<std::pair<YCheckBox*, YXMLItem*>> m_elements;
};

// Whether the installer runs on a 64-bit system: here, whether the machine is a 64-bit one.
bool YIs64BitWindows();
// Makes YIs64BitWindows answer false (tests of the refusal on 32-bit systems); false restores it.
void YActAs32BitSystem(bool act);
