#pragma once
// YMenuBarT<Menu>: a horizontal row of entries, each a content that usually carries a popup menu.
// Clicking an entry, or Enter on the highlighted one, pops its menu up under it; while a menu is
// open, moving to another entry or pressing Left or Right in the menu switches menus. A choice
// raises OnMenu once; an entry without a menu acts as a button. The code is in lists/YMenuBar.cpp.
#include "core/YEvent.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YRect.h"
#include "lists/YListBoxItem.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"

#include <cstdint>

template <class Menu> class YMenuBarT : public YControl {
public:
    class Item;

    // Hung on an entry's menu: clears the entry's link to the menu when the menu is destroyed.
    class ItemCorrector : public YObject {
    public:
        // The tag of correctors in a menu's tagged slots.
        static constexpr uint32_t kTag = 'Y' | 'M' << 8 | 'B' << 16 | uint32_t('C') << 24;

        explicit ItemCorrector(Item* item) noexcept : m_item(item) {}
        ~ItemCorrector() override;
        // The entry goes first: the corrector no longer touches it.
        void Disarm() noexcept { m_item = nullptr; }

    private:
        Item* m_item;
    };

    class Item : public YObject {
    public:
        static constexpr uint8_t kOwnsMenu = 0x01, kEnabled = 0x02;

        // The content is shared; a menu gets a corrector that clears this link when it goes.
        Item(const YContentDataRef& content, Menu* menu, bool ownsMenu, bool enabled);
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        // Deletes an owned menu; an unowned one loses its corrector.
        ~Item() override;

        YContentDataRef& GetContent() noexcept { return m_content; }
        Menu* GetMenu() const noexcept { return m_menu; }
        uint8_t GetFlags() const noexcept { return m_flags; }
        bool IsEnabled() const noexcept { return m_flags & kEnabled; }
        int32_t GetWidth() const noexcept { return m_width; }
        int32_t GetHeight() const noexcept { return m_height; }
        void SetMeasured(int32_t width, int32_t height) noexcept
        {
            m_width = width;
            m_height = height;
        }
        YListItemAttachment& GetAttachment() noexcept { return m_attachment; }
        YEvent<YOnNotifyParams>& GetChosenEvent() noexcept { return m_chosenEvent; }

    private:
        friend class ItemCorrector;

        YContentDataRef m_content;
        Menu* m_menu;
        uint8_t m_flags;
        int32_t m_width = 0;
        int32_t m_height = 0;
        YListItemAttachment m_attachment;
        YEvent<YOnNotifyParams> m_chosenEvent;
        ItemCorrector* m_corrector = nullptr;  // owned by the menu's tagged slots
    };

    YMenuBarT(YControl* parent, const YString& name);
    ~YMenuBarT() override;

    void GetMinimalClientSize(int& width, int& height) override;
    void OnSizeChanged() override;
    void Paint(YDrawer& drawer) override;
    bool ProcessEvent(YSystemEvent& event) override;
    void GetCursor(int x, int y, int& cursor, YCursor*& custom) override;
    // The content of an entry, painted with the draw state.
    virtual void DrawEntry(YDrawer& drawer, int index, const YRect& rect, int drawState);

    // Takes the entry over, appends it; no re-measuring, no repaint.
    void AddEntry(Item* entry);
    int GetEntryCount() const;
    Item* GetEntry(int index) const;
    // The caller passes a valid index.
    YRect GetEntryRect(int index);
    YRect GetContentRect(const YRect& entryRect);
    // Bar coordinates; -1 when no entry holds the point.
    int EntryAt(int x, int y);
    void MeasureEntries(int height);
    void SelectEntry(int index);
    void OpenEntryMenu(int index);
    int GetHighlighted() const;
    bool IsOpenMode() const;

    YEvent<YOnMenuParams> OnMenu;

private:
    bool ValidIndex(int index) const noexcept { return index >= 0 && index < m_entries.GetCount(); }
    int Metric(int metric);
    void RaiseMenu(Menu* menu, YObject* item);

    YOwnedList<Item> m_entries;
    int32_t m_highlighted = -1;
    bool m_openMode = false;
};
