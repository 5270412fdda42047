/*
 * Groups the definition's elements into components the user can tick, and writes the ticks back
 * into the elements' "enabled" attributes. The constructor passes the elements through
 * AddComponentElement, which settles one at once or files it under a component, and then shows
 * either the list or a check box per component. Activation going forward ticks what the chosen
 * configuration names, and CommitForward copies the ticks to the elements. The list holds the
 * components even when boxes are shown, and box i stands for list item i, so the list's order must
 * not change after construction.
 */
#include "setupui/YComponentSetupPage.h"

#include "controls/YCheckBox.h"
#include "controls/stml/YSTML.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "io/xml/YXMLItem.h"
#include "lists/YListBoxTImpl.h"
#include "setupui/YControlDisplays.h"
#include "ui/YLayoutSide.h"

// The template's member definitions come from YListBoxTImpl.h, which the page's header does not
// include, so the instantiation for this item type is made here.
template class YListBoxT<YList<YComponentListBoxItem, 2>>;

namespace {

bool IsNamed(const YXMLItem& item, const char* name)
{
    return YString::CompareNoCase(item.GetName(), YString(name)) == 0;
}

int64_t ReadDecimal(const YXMLItem& item, const char* name, const char* fallback)
{
    return item.GetAttribute(name, fallback).ToInt64(10);
}

} // namespace

// --- YComponentListBoxItem -------------------------------------------------------------------

YComponentListBoxItem::YComponentListBoxItem(YXMLItem* first, const YString& name)
    : m_name(name), m_description(first->GetText())
{
    // The first element also gives the description; elements added later under the same name
    // contribute none.
    m_elements.push_back(first);
}

YString YComponentListBoxItem::GetContentText() const
{
    return YFormatter(YString("<b>{0}</b><justify>{1}")).Arg(m_name).Arg(m_description).GetText();
}

std::unique_ptr<YSTML> YComponentListBoxItem::CreateContent(YControl*, bool)
{
    auto document = std::make_unique<YSTML>();
    document->Parse(GetContentText());
    return document;
}

// --- YComponentSetupPage ---------------------------------------------------------------------

YComponentSetupPage::YComponentSetupPage(YSetupWindow* window, const YString& name)
    : YSetupPage(window, name)
{
    auto* header = new YStaticHeader(this, "header",
                                     YTranslate("Select components you want to install, then click Next."));
    (new YLayoutTop(this))->AddControl(header);

    m_list = new YComponentListBox(this, "componentpanel");
    m_list->EnsureItemList();
    // The list owns its items, so AddComponentElement can hand over a new item and keep no pointer
    // to it.
    m_list->SetListFlag(YComponentListBox::kOwnsItems, true);
    m_list->SetListFlag(YComponentListBox::kItemChecks, true);
    m_list->SetItemHeight(0);

    for (YXMLItem* files : window->GetDefinition().GetChildren()) {
        if (!IsNamed(*files, "files"))
            continue;
        // The "files" element goes in before its copies, so when they share a name it is the
        // component's first element and its text and "configurations" count.
        AddComponentElement(files, window->GetDefinition());
        for (YXMLItem* copy : files->GetChildren())
            if (IsNamed(*copy, "copy"))
                AddComponentElement(copy, *files);
    }

    auto* layout = new YLayoutVertical(this);
    const int count = m_list->GetItemCount();
    // Eight components still get boxes, nine get the list. In the list case m_boxes stays empty,
    // which is how the other methods know where the ticks are.
    if (count > kMaxBoxes) {
        layout->AddControl(m_list);
        return;
    }
    m_list->SetVisible(false);
    for (int i = 0; i < count; ++i) {
        YContentDataRef content = YMakeSTMLContent(m_list->GetItem(i)->GetContentText());
        content.Edit().alignment = 1;
        auto* box = new YCheckBox(this, YString("CheckBox") + YString::FromInt(i), content, nullptr, 1);
        box->SetFlag(YControlFlag::Plastic, true);
        box->SetMinimalClientSizeField({400, 0});
        box->SetLayoutRatio(box->GetLayoutRatio().x, 100);
        box->SetFlag(YControlFlag::AutoDetectMinimalSize, false);
        layout->AddControl(box);
        m_boxes.push_back(box);
    }
}

void YComponentSetupPage::AddComponentElement(YXMLItem* element, const YXMLItem& parent)
{
    // Tested before "windows", so an element with required="1" and windows="0" is enabled.
    // Elements settled here join no component, and CommitForward leaves them alone.
    if (ReadDecimal(*element, "required", "0") != 0) {
        element->SetAttribute("enabled", "1");
        return;
    }
    if (ReadDecimal(*element, "windows", "1") == 0) {
        element->SetAttribute("enabled", "0");
        return;
    }
    const YString name = element->HasAttribute("name") ? element->GetAttribute("name", YString())
                                                       : parent.GetRequiredAttribute("name");
    YComponentListBoxItem* component = nullptr;
    // Names match without regard to case: "Core" and "core" make one component, shown under the
    // spelling met first.
    for (int i = 0; i < m_list->GetItemCount() && !component; ++i)
        if (YString::CompareNoCase(m_list->GetItem(i)->GetName(), name) == 0)
            component = m_list->GetItem(i);
    if (component)
        component->AddElement(element);
    else
        m_list->AddItem(new YComponentListBoxItem(element, name));
    // Holds until CommitForward replaces it with the component's tick.
    element->SetAttribute("enabled", "1");
}

void YComponentSetupPage::ApplyConfiguration()
{
    const YString& configuration = GetSetupWindow().GetConfigurationId();
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        // Only the first element's "configurations" is consulted; those of the component's other
        // elements have no effect.
        YXMLItem* first = m_list->GetItem(i)->GetElements().front();
        // Without the attribute the component is ticked in every configuration. An attribute that
        // is present but empty leaves it unticked in all of them. With "typical,full" and the
        // configuration "Full", the second part matches.
        bool allowed = !first->HasAttribute("configurations");
        // The parts are not trimmed: "a, b" names "a" and " b".
        const YString ids = first->GetAttribute("configurations", YString());
        if (!ids.IsEmpty()) {
            YStringList parts;
            ids.Split(',', parts);
            for (int p = 0; p < parts.GetCount(); ++p)
                if (YString::CompareNoCase(parts[p], configuration) == 0)
                    allowed = true;
        }
        if (!m_boxes.empty())
            m_boxes[size_t(i)]->SetCheck(allowed ? 1 : 0);
        else
            m_list->SetItemCheck(i, allowed ? 1 : 0, false);
    }
}

int YComponentSetupPage::OnActivate(int direction)
{
    // Coming back to the page keeps the user's own ticks. The preselection is made even when the
    // page is then skipped, so the components carry the right state unseen.
    if (direction == 0)
        ApplyConfiguration();
    return GetSetupWindow().GetShowComponents() == 0 ? 1 : 0;
}

int YComponentSetupPage::GetComponentState(int index) const
{
    if (!m_boxes.empty())
        return m_boxes[size_t(index)]->GetCheck();
    // The row's flags hold more than the check, so the other bits are masked off.
    return YListItemTraits<YComponentListBoxItem>::GetFlags(*m_list->GetItem(index)) &
           YListItemFlags::kCheckMask;
}

int YComponentSetupPage::CommitForward()
{
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        const YString state = YString::FromInt(GetComponentState(i));
        for (YXMLItem* element : m_list->GetItem(i)->GetElements())
            element->SetAttribute("enabled", state);
    }
    return 1;
}
