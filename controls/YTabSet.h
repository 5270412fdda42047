#pragma once
// YTabSet: a row of tabs, each showing a content and optionally a page control that is shown
// while its tab is selected. A row wider than the control scrolls with two arrow buttons, and a
// right click lists every tab in a menu; or the tabs share the whole width ("fitallbuttons").
// Keyboard shortcuts of the selected page work while the tab set has the focus.
#include "ui/YControlContent.h"

#include <cstdint>
#include <memory>
#include <vector>

class YPopupMenu;
class YRepeaterButton;

class YTabSet : public YControl {
public:
    struct Item {
        YControl* page = nullptr;  // not owned
        YContentDataRef content;
        int32_t width = 0;  // of the content area, in pixels
    };

    YTabSet(YControl* parent, const YString& name, bool fitAllButtons = false);
    ~YTabSet() override;

    // "fitallbuttons", then the tabs of the child "items" ("item" elements with content
    // attributes and the width "size").
    void LoadFromXml(YXMLItem& item) override;
    // height: the requested height.
    void GetMinimalClientSize(int& width, int& height) override;
    void GetLayoutFlags(int& bits) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    // Shows the selected tab's page alone and scrolls the tab into view.
    void Refresh() override;
    void WriteHelp(YXMLItem& item) override;
    bool HasHelpContent() override;
    bool PreFilterEvent(YControl* child, YSystemEvent& event) override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    bool SaveState(YXMLItem& item) override;
    void LoadState(YXMLItem& item) override;

    virtual void DrawTabContent(YDrawer& drawer, int index, const YRect& rect, int state);
    // "MixerModeMenu" listing every tab at the cursor; a choice selects and notifies.
    virtual void ShowTabMenu();

    void SetFitAllButtons(bool fit);
    bool GetFitAllButtons() const noexcept { return m_fitAll; }
    // width 0: the content's measured width.
    void AddItem(const YContentDataRef& content, YControl* page, int32_t width);
    int GetCount() const;

    // The selection clamped to the tabs; the pages follow with one re-layout of the window.
    void SetSelected(int32_t index, bool notify);
    // The selection kept in the caller's integer from now on (null: the tab set's own).
    void BindSelected(int32_t* variable, bool notify);
    int32_t GetSelected() const;
    int32_t GetHover() const;
    int32_t GetScrollOffset() const;

    // Control coordinates; empty (0, 0, -1, -1) for an index outside the tabs, and for every tab
    // when the tabs cannot fit the area's width at all.
    YRect GetTabRect(int index);
    int GetTabAt(int x, int y);
    void EnsureVisible(int index);
    void ScrollLeft();
    void ScrollRight();
    void UpdateScrollButtons();

    YRepeaterButton* GetLeftButton() const noexcept { return m_left; }
    YRepeaterButton* GetRightButton() const noexcept { return m_right; }

private:
    struct Metrics {
        int32_t left = 0, right = 0, overlap = 0;
    };
    Metrics GetMetrics();
    YRect Area();
    void ApplySelection(int32_t before, bool bindingChanged, bool notify);
    void SetHover(int index);

    std::vector<Item> m_items;
    int32_t m_ownSelected = 0;
    int32_t* m_selected = &m_ownSelected;
    int32_t m_hover = -1;
    int32_t m_scrollOffset = 0;
    YRepeaterButton* m_left = nullptr;
    YRepeaterButton* m_right = nullptr;
    std::unique_ptr<YPopupMenu> m_menu;
    bool m_fitAll = false;
};

// Registers "tabset" with the interface loader.
void YRegisterTabSetXml(YControl::YXmlLoader& loader);
