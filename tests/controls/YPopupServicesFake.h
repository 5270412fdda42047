/*
 * Constructing the fake makes it the current popup services and destroying it puts back the one
 * before, so nested fakes must end in reverse order. A menu or prompt is handed to the caller as
 * the only owning handle, while the fake keeps a bare pointer to it that the handle's destructor
 * turns into null. Each handle refers back to its fake, so the fake must outlive the handles.
 * Tests read the records and call the stored handlers, for menus through EndMenu; an error is a
 * plain entry with no handle.
 */
#pragma once
// Test helper: popup services that record what the controls ask for and let the test end a menu
// or confirm a prompt itself. Registered for the fake's lifetime.
#include "controls/YPopupServices.h"
#include "core/YCharFilter.h"
#include "ui/YControlContent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class YPopupServicesFake : public YPopupServices {
public:
    struct Row {
        YString text;
        YStdIcon icon{};
        int32_t value = 0;
        bool enabled = true;
    };
    struct Menu;
    struct Prompt;

    YPopupServicesFake() : m_previous(YSetPopupServices(this)) {}
    ~YPopupServicesFake() override { YSetPopupServices(m_previous); }

    std::unique_ptr<YPopupMenu> CreateMenu(const YString& name) override;
    void ShowError(const YContentDataRef& message, YControl* owner,
                   const YString& caption) override
    {
        errors.push_back({message.GetText(), owner, caption});
    }
    std::unique_ptr<YPopupTextPrompt>
    ShowTextPrompt(const YContentDataRef& prompt, const YString& text,
                   YPopupTextPrompt::TextHandler handler, bool withCancel, YControl* owner,
                   const YString& title, const YCharFilter::Interface& filter,
                   bool password) override;

    // Ends the last shown menu with value (-1: cancelled).
    void EndMenu(int32_t value);

    struct Error {
        YString message;
        YControl* owner = nullptr;
        YString caption;
    };
    std::vector<Error> errors;
    // Every menu made, in order; null once its handle was deleted.
    std::vector<Menu*> menus;
    // Keeps the same rule as menus: an entry becomes null once its handle is deleted, so check it
    // before use.
    std::vector<Prompt*> prompts;

private:
    YPopupServices* m_previous;
};

struct YPopupServicesFake::Menu : YPopupMenu {
    explicit Menu(YPopupServicesFake& fake) : fake(fake) {}
    ~Menu() override
    {
        // Clears the slot instead of erasing it, so the indexes of the other menus stay as the
        // test knows them.
        for (Menu*& menu : fake.menus)
            if (menu == this)
                menu = nullptr;
    }
    void AddRow(const YString& text, YStdIcon icon, int32_t value, bool enabled) override
    {
        rows.push_back({text, icon, value, enabled});
    }
    void AddRow(const YContentDataRef& content, int32_t value, bool enabled) override
    {
        // Only the text of the content is kept; the icon is recorded as a value-initialised
        // YStdIcon.
        rows.push_back({content.GetText(), YStdIcon{},
                        value, enabled});
    }
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    void SetColumnCount(int count) override { columns = count; }
    void ShowModelessAtCursor(YControl* shownOwner, ClosedHandler handler) override
    {
        owner = shownOwner;
        closed = std::move(handler);
        shown = true;
    }
    // The enabled state of the row with value, as a test reads it.
    bool Enabled(int32_t value) const
    {
        // The first row with the value decides when values repeat. An unknown value also gives
        // false, so check rows to tell it from a disabled row.
        for (const Row& row : rows)
            if (row.value == value)
                return row.enabled;
        return false;
    }

    YPopupServicesFake& fake;
    std::vector<Row> rows;
    YString name;
    int columns = 0;  // as set; 0 when never set
    YControl* owner = nullptr;
    ClosedHandler closed;
    bool shown = false;
};

struct YPopupServicesFake::Prompt : YPopupTextPrompt {
    explicit Prompt(YPopupServicesFake& fake) : fake(fake) {}
    ~Prompt() override
    {
        for (Prompt*& prompt : fake.prompts)
            if (prompt == this)
                prompt = nullptr;
    }
    YPopupServicesFake& fake;
    YString promptText, text, title;
    TextHandler handler;
    bool withCancel = false, password = false;
    YControl* owner = nullptr;
    // Points at the caller's own filter object, so it may be read only while that object lives.
    const YCharFilter::Interface* filter = nullptr;
};

inline std::unique_ptr<YPopupMenu> YPopupServicesFake::CreateMenu(const YString& name)
{
    auto menu = std::make_unique<Menu>(*this);
    menu->name = name;
    // The bare pointer is recorded before ownership passes to the caller.
    menus.push_back(menu.get());
    return menu;
}

inline std::unique_ptr<YPopupTextPrompt>
YPopupServicesFake::ShowTextPrompt(const YContentDataRef& prompt, const YString& text,
                                   YPopupTextPrompt::TextHandler handler, bool withCancel,
                                   YControl* owner, const YString& title,
                                   const YCharFilter::Interface& filter, bool password)
{
    auto record = std::make_unique<Prompt>(*this);
    record->promptText = prompt.GetText();
    record->text = text;
    record->title = title;
    record->handler = std::move(handler);
    record->withCancel = withCancel;
    record->password = password;
    record->owner = owner;
    record->filter = &filter;
    prompts.push_back(record.get());
    return record;
}

inline void YPopupServicesFake::EndMenu(int32_t value)
{
    // Searches from the newest menu back, skipping deleted ones and those not shown. With A and B
    // shown and a later C deleted, the first call ends B and the second ends A; with none shown
    // nothing happens.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if (*it && (*it)->shown) {
            Menu* menu = *it;
            // Cleared before the handler runs, so a nested EndMenu cannot end this menu twice and
            // a handler that shows it again is not overruled.
            menu->shown = false;
            // Called through a copy, because the handler may delete the menu and its closed member
            // while it is still running.
            YPopupMenu::ClosedHandler closed = menu->closed;
            if (closed)
                closed(value);
            return;
        }
}
