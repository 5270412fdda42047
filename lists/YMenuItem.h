#pragma once
// YMenuItem: a row of a popup menu. It shows a shared content (an STML row built from a text and
// an icon or image, or one the caller gives), carries the value the menu reports when it is
// chosen, an optional submenu opened beside its row, and the event raised when it is chosen.
#include "core/YEvent.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "lists/YListBoxItem.h"
#include "ui/YControlContent.h"

#include <cstdint>

class YBitmap;
class YControl;
class YEventProcessor;

// The flags byte of menu item types.
class YMenuItemBaseWithFeatures : public YListBoxItemBaseWithFeatures {
protected:
    YMenuItemBaseWithFeatures() = default;
    ~YMenuItemBaseWithFeatures() = default;
};

class YMenuItem : public YObject, public YMenuItemBaseWithFeatures {
public:
    // The content is shared.
    YMenuItem(const YContentDataRef& content, int32_t value);
    // icon: a YStdIcon value, or -1 for none.
    YMenuItem(const YString& text, int icon, int32_t value);
    // The image is borrowed; the row shows it in its icon cell.
    YMenuItem(const YString& text, YBitmap* image, int32_t value);
    YMenuItem(const YString& title, const YString& description, int icon, int32_t value);
    YMenuItem(const YMenuItem&) = delete;
    YMenuItem& operator=(const YMenuItem&) = delete;
    // Deletes the submenu when the item owns it.
    ~YMenuItem() override;

    // A new reference to the row's content, whatever the list and flags.
    YContentDataRef GetContent(YControl* list, int drawFlags) const;
    YContentDataRef& GetContentRef() noexcept { return m_content; }

    int32_t GetValue() const noexcept { return m_value; }
    void SetValue(int32_t value) noexcept { m_value = value; }
    bool IsEnabled() const noexcept { return m_flags & YListItemFlags::kEnabled; }
    void SetEnabled(bool enabled) noexcept;

    // The submenu is a popup menu of the same item type as the menu holding this item; owned,
    // it is deleted with the item (or when another submenu replaces it).
    void SetSubmenu(YControl* submenu, bool owned);
    YControl* GetSubmenu() const noexcept { return m_submenu; }
    bool OwnsSubmenu() const noexcept { return m_ownsSubmenu; }

    YEvent<YOnNotifyParams>& GetChosenEvent() noexcept { return m_chosenEvent; }
    // Queues the chosen event through processor with the item as sender.
    void RaiseChosen(YEventProcessor* processor);
    YListItemAttachment& GetAttachment() noexcept { return m_attachment; }

    // The STML of a row's icon cell: an image of the standard icon, or empty for -1.
    static YString IconCell(int icon);

private:
    int32_t m_value;
    YControl* m_submenu = nullptr;
    bool m_ownsSubmenu = false;
    YContentDataRef m_content;
    YEvent<YOnNotifyParams> m_chosenEvent;
    YListItemAttachment m_attachment;
};
