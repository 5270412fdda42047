/*
 * Walks the children of one definition element with a cursor, showing the screens and running the
 * programs or addresses found between them. OnActivate rewinds the cursor and hands over to
 * CommitForward, which shows what NextStep returns or reports that nothing is left. The check
 * boxes and NextStep share no state of their own: a click writes "enabled" into the element, and
 * NextStep reads it when the cursor gets there. OnLeave runs whatever the user did not page
 * through.
 */
#include "setupui/YInfoSetupPage.h"

#include "app/YRegistryKey.h"
#include "controls/YCheckBox.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLItem.h"
#include "lists/dialogs/YMessageDialog.h"
#include "setupui/YControlDisplays.h"
#include "ui/YLayoutCorner.h"
#include "ui/YLayoutSide.h"

namespace {

// Ignores case, so "Execute" in a definition matches "execute".
bool SameName(const YString& a, const char* b)
{
    return YString::CompareNoCase(a, YString(b)) == 0;
}

} // namespace

YInfoSetupPage::YInfoSetupPage(YSetupWindow* window, const YString& name, YXMLItem* element,
                               bool withUpdateBox)
    : YSetupPage(window, name), m_element(element)
{
    m_header = new YStaticHeader(this, "title", YString());
    (new YLayoutTop(this))->AddControl(m_header);
    m_text = new YStaticMultiLine(this, "info", YString(), 8);
    m_text->SetMinimalClientSizeField({400, 400});
    m_text->SetFlag(YControlFlag::Plastic, true);
    SetOverlayControl(m_text);

    // Only steps with a text get a box. A step without one is never offered to the user and runs
    // unless its "enabled" is 0.
    std::vector<YXMLItem*> steps;
    if (m_element)
        for (YXMLItem* child : m_element->GetChildren())
            if (SameName(child->GetName(), "execute") && !child->GetText().IsEmpty())
                steps.push_back(child);
    // A step that will not run starts unticked.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const bool enabled = (*it)->GetAttribute("enabled", "1").ToInt64() != 0;
        auto* box = new YCheckBox(this, YString(), YMakeSTMLContent((*it)->GetText()), nullptr,
                                  enabled ? 1 : 0);
        // Filled backwards: steps A and B are stored as B, A, then the update box. The layout loop
        // below adds the boxes in that order.
        m_boxes.emplace_back(box, *it);
    }
    if (withUpdateBox) {
        YXMLItem& root = window->GetDefinition();
        YXMLItem* update = root.FindSubItem("executeupdate");
        // Made when absent, so that the box has an element to write its state to. NextStep acts
        // only on "info" and "execute", so here the choice is merely recorded.
        if (!update)
            update = root.AddSubItem("executeupdate");
        m_updateBox = new YCheckBox(
            this, YString(),
            YMakeSTMLContent(YTranslate("<b>Search for updates</b><p>The sofware supports automatic "
                                        "update management. It is highly recommended to update it now.")),
            nullptr, 0);
        // Matches the unticked box and overrides a value from the definition. The click handler
        // writes only on a click, so an untouched box would otherwise leave the old value
        // standing.
        update->SetAttribute("enabled", "0");
        m_boxes.emplace_back(m_updateBox, update);
    }
    for (auto& [box, item] : m_boxes) {
        auto* layout = new YLayoutBottom(this);
        box->GetNotifyEvent().Connect(this, &YInfoSetupPage::OnCheckBoxClick);
        box->SetFlag(YControlFlag::Plastic, true);
        box->SetLayoutRatio(box->GetLayoutRatio().x, 0);
        layout->AddControl(box);
    }
    if (!m_boxes.empty())
        new YLayoutOccupyBorder(this, 0, 0, 0, 64);
}

void YInfoSetupPage::OnCheckBoxClick(YEventTarget* target, const YOnNotifyParams* params)
{
    auto* page = static_cast<YInfoSetupPage*>(target);
    // The sender picks the pair whose element is updated; without params nothing changes.
    for (auto& [box, item] : page->m_boxes)
        if (params && params->sender == box)
            item->SetAttribute("enabled", YString::FromInt(box->GetCheck() ? 1 : 0));
}

YXMLItem* YInfoSetupPage::NextStep()
{
    if (!m_element)
        return nullptr;
    while (m_cursor < m_element->GetChildCount()) {
        YXMLItem* child = m_element->GetChild(m_cursor);
        // Moved on before the child is handled, so a step that fails or is skipped is not met
        // again in this pass. With info, execute, info the first call returns with the cursor at
        // 1, the second runs the program and returns at 3, the third gives null.
        ++m_cursor;
        if (SameName(child->GetName(), "info"))
            return child;
        if (!SameName(child->GetName(), "execute"))
            continue;
        const YString destination = ExpandMacros(child->GetRequiredAttribute("destination"));
        const int wait = child->GetAttribute("wait", "0").ToInt64();
        const int enabled = child->GetAttribute("enabled", "1").ToInt64();
        if (enabled == 0)
            continue;
        // A destination that is neither an existing file nor contains "://" is passed over without
        // a message.
        if (!YFileExists(destination) && destination.FindNoCase("://") < 0)
            continue;
        try {
            YExecuteFile(destination, nullptr, YGetDirectoryPart(destination), wait != 0);
        } catch (const YException& e) {
            // A failed start is shown to the user and the walk goes on with the next child.
            YShowError(YContentDataRef(e.message, 8), this, YString());
        }
    }
    return nullptr;
}

YString YInfoSetupPage::GetStepTexts(YXMLItem& step, YString& title) const
{
    // The four known types bring their own title and text, whatever the element holds; any other
    // type, or none, takes both from the element.
    const YString type = step.GetAttribute("type", YString());
    const YString& product = GetSetupWindow().GetProductName();
    if (SameName(type, "success")) {
        title = "Installation successfuly finished.";
        return YFormatter(YString("<p>Thank you for choosing {0}. <cred>Visit {1} for more "
                                  "information about our products.</cred>"))
            .Arg(product)
            .Arg(YString(kYMakerWebAddress))
            .GetText();
    }
    if (SameName(type, "error")) {
        title = "Installation has not been completed.";
        return "An error occured during installation. It is usually caused by corrupt installation "
               "files or insufficient rights.";
    }
    if (SameName(type, "abort")) {
        title = "Installation has been aborted.";
        return "You have aborted the installation. Launch the installation wizard again to install "
               "the software.";
    }
    if (SameName(type, "introduction")) {
        title = YFormatter(YString("Welcome to {0} installation wizard.")).Arg(product).GetText();
        // A placeholder number stands once in a template: the name's second place is {1}.
        return YFormatter(YString("<p>This wizard will guide you through the installation of {0}."
                                  "<p>It is recommended that you close all other applications "
                                  "before continuing. Click Next to continue or Exit to leave "
                                  "{1} installation wizard."))
            .Arg(product)
            .Arg(product)
            .GetText();
    }
    title = step.GetAttribute("title", YString());
    return step.GetText();
}

int YInfoSetupPage::OnActivate(int)
{
    // The direction does not matter: each entry starts at the first child, including "execute"
    // steps ahead of the first screen.
    m_cursor = 0;
    return CommitForward();
}

int YInfoSetupPage::CommitForward()
{
    // Each Next replaces the texts in the same two controls and returns 0 to stay; 1 lets the
    // wizard go on once the children are used up.
    YXMLItem* step = NextStep();
    if (!step)
        return 1;
    YString title;
    const YString text = GetStepTexts(*step, title);
    m_header->SetTitle(title);
    m_text->SetContent(YMakeSTMLContent(text));
    return 0;
}

void YInfoSetupPage::OnLeave()
{
    // Screens still ahead are dropped, but enabled steps between them run. After a full walk the
    // cursor is at the end and nothing happens.
    while (NextStep()) {
    }
}
