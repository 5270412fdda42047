/*
 * Offers the definition's configurations as a group of check boxes and passes the ticked one to
 * the setup window. The constructor pairs each box with its element in m_elements, and
 * CommitForward uses the pairs to get from the selected box back to the element. The id and the
 * "setup" value stored there steer YComponentSetupPage later. A 64-bit configuration is accepted
 * only when YIs64BitWindows agrees, which asks the machine unless the process-wide switch
 * overrides it.
 */
#include "setupui/YConfigurationSetupPage.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YMessageDialog.h"
#include "setupui/YControlDisplays.h"
#include "ui/YLayoutSide.h"

#include <sys/utsname.h>

#include <atomic>
#include <cstring>

namespace {

// Shared by the whole process, and atomic so that it may be switched and read from different
// threads.
std::atomic<bool> g_actAs32Bit{false};

bool IsConfigurationItemNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.GetName(), YString(name)) == 0;
}

int64_t ReadConfigurationDecimal(const YXMLItem& item, const char* name, const char* fallback)
{
    return item.GetAttribute(name, fallback).ToInt64(10);
}

} // namespace

bool YIs64BitWindows()
{
    if (g_actAs32Bit.load())
        return false;
    utsname name{};
    // If the system does not answer, the size of this build's pointers decides.
    if (uname(&name) != 0)
        return sizeof(void*) == 8;
    const char* machine = name.machine;
    // "x86_64" and "aarch64" contain "64"; "s390x" and "alpha" are 64-bit machines whose names do
    // not, so they are compared whole. "i686" gives false.
    return std::strstr(machine, "64") != nullptr || std::strcmp(machine, "s390x") == 0 ||
           std::strcmp(machine, "alpha") == 0;
}

void YActAs32BitSystem(bool act)
{
    g_actAs32Bit.store(act);
}

YConfigurationSetupPage::YConfigurationSetupPage(YSetupWindow* window, const YString& name)
    : YSetupPage(window, name)
{
    auto* header =
        new YStaticHeader(this, "header", YTranslate("Click the type of setup you prefer, then click Next."));
    (new YLayoutTop(this))->AddControl(header);
    new YLayoutBottom(this);
    auto* options = new YLayoutVertical(this);

    for (YXMLItem* child : window->GetDefinition().GetChildren()) {
        // A missing "windows" counts as 1. Elements passed over here are not counted either, so
        // they can bring the page below the two options it needs to be shown.
        if (!IsConfigurationItemNamed(*child, "configuration") || ReadConfigurationDecimal(*child, "windows", "1") == 0)
            continue;
        YContentDataRef content = YMakeSTMLContent(YFormatter(YString("<b>{0}</b><justify>{1}"))
                                                       .Arg(child->GetRequiredAttribute("name"))
                                                       .Arg(child->GetText())
                                                       .GetText());
        content.Edit().alignment = 1;
        auto* box = new YCheckBox(this, child->GetRequiredAttribute("id"), content, nullptr, 1);
        m_elements.emplace_back(box, child);
        box->GetNotifyEvent().Connect(this, &YSetupPage::OnOptionClick);
        box->SetFlag(YControlFlag::Plastic, true);
        box->SetLayoutRatio(box->GetLayoutRatio().x, 100);
        box->SetMinimalClientSizeField({400, 0});
        box->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        // The first option keeps its tick; every later one joins unticked.
        m_options.Add(box);
        options->AddControl(box);
        ++m_optionCount;
    }
}

int YConfigurationSetupPage::OnActivate(int)
{
    return m_optionCount < 2 ? 1 : 0;
}

int YConfigurationSetupPage::CanGoNext()
{
    return m_options.GetSelected() ? 1 : 0;
}

int YConfigurationSetupPage::CommitForward()
{
    YXMLItem* element = nullptr;
    // With nothing selected the group gives null, which matches no box, and element stays null.
    for (const auto& [box, item] : m_elements)
        if (box == m_options.GetSelected())
            element = item;
    // No option offered on this system: the window's fields stay as they are.
    if (!element)
        return 1;

    YSetupWindow& window = GetSetupWindow();
    const int32_t is64Bit = int32_t(ReadConfigurationDecimal(*element, "x64", "0"));
    window.SetConfigurationId(element->GetRequiredAttribute("id"));
    // YComponentSetupPage::OnActivate skips its page when this is 0; without the attribute the
    // components are asked.
    window.SetShowComponents(int32_t(ReadConfigurationDecimal(*element, "setup", "1")));
    // The 64-bit mark must be set before CreatePathMacros rebuilds the macros below.
    window.GetPathMacros().Set64Bit(is64Bit);
    if (is64Bit == 0 || YIs64BitWindows()) {
        window.GetPathMacros().CreatePathMacros();
        return 1;
    }
    YShowError(YContentDataRef(YTranslate("This configuration does not support 32-bit operating system."), 8),
               this, YString());
    // The box has already told the user the reason, so the exception carries no text and serves
    // only to stop the step forward.
    throw YException(YString(), YString(), 0);
}
