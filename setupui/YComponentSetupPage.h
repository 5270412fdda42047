#pragma once
// YComponentSetupPage: the choice of the parts of the product to install. The definition's
// "files" elements and their "copy" children are grouped by name into components; required and
// non-Windows elements are decided without asking. The chosen configuration preselects the
// components and can hide the page.
#include "core/YList.h"
#include "lists/YListBoxItem.h"
#include "lists/YListBoxT.h"
#include "setupui/YSetupWindow.h"

#include <memory>
#include <vector>

class YCheckBox;
class YSTML;
class YXMLItem;

// One component: a row of the component list, the elements that make it up (borrowed) in the
// order they were met.
class YComponentListBoxItem : public YSTMLListBoxItem<0> {
public:
    YComponentListBoxItem(YXMLItem* first, const YString& name);

    // The bold name over the description.
    std::unique_ptr<YSTML> CreateContent(YControl* list, bool selected) override;
    // The row's STML text.
    YString GetContentText() const;

    void AddElement(YXMLItem* element) { m_elements.push_back(element); }
    const std::vector<YXMLItem*>& GetElements() const noexcept { return m_elements; }
    const YString& GetName() const noexcept { return m_name; }
    const YString& GetDescription() const noexcept { return m_description; }

private:
    std::vector<YXMLItem*> m_elements;
    YString m_name;
    YString m_description;
};

using YComponentListBox = YListBoxT<YList<YComponentListBoxItem, 2>>;

class YComponentSetupPage : public YSetupPage {
public:
    YComponentSetupPage(YSetupWindow* window, const YString& name);

    // Decides a required or non-Windows element, else adds it to the component of its name (the
    // parent's name when it has none: the root's for "files", the "files" element's for "copy").
    void AddComponentElement(YXMLItem* element, const YXMLItem& parent);
    // Ticks exactly the components of the window's configuration id.
    void ApplyConfiguration();

    // Forward: the configuration's preselection. Skipped when the configuration hides the page.
    int OnActivate(int direction) override;
    // Writes every component's state into "enabled" of its elements.
    int CommitForward() override;

    YComponentListBox* GetComponentList() const noexcept { return m_list; }
    // One box per component when there are at most eight; empty otherwise.
    const std::vector<YCheckBox*>& GetCheckBoxes() const noexcept { return m_boxes; }
    // The component's state: its box's or its row's check.
    int GetComponentState(int index) const;

    static constexpr int kMaxBoxes = 8;

private:
    YComponentListBox* m_list = nullptr;
    std::vector<YCheckBox*> m_boxes;
};
