/*
 * Supplies popup menus, error messages and text prompts through the YPopupServices interface, so
 * that controls can use them without knowing the list classes. Each menu or prompt is returned as
 * an owning handle that keeps the real window inside it, and the caller's handler is called when a
 * menu ends or a text arrives. Deleting the handle deletes its window too, so the caller must keep
 * it for as long as the popup is needed.
 */
#include "lists/YPopupServicesImpl.h"

#include "controls/YPopupServices.h"
#include "core/YTranslationTable.h"
#include "lists/YMenu.h"
#include "lists/dialogs/YEditTextDialog.h"
#include "lists/dialogs/YMessageDialog.h"

#include <memory>
#include <utility>

namespace {

// A menu that hands its end to one handler instead of the closed event.
class YServicesMenu : public YMenu {
public:
    explicit YServicesMenu(const YString& name) : YMenu(nullptr, name) {}

    // The base runs first, so its own closing work is done before the handler hears of the end.
    // The handler gets -1 when nothing was chosen, the value each showing starts from.
    void FireCallback() override
    {
        YMenu::FireCallback();
        if (m_closed) {
            // Called through a copy: the handler may set another handler; it must not delete the menu.
            YPopupMenu::ClosedHandler closed = m_closed;
            closed(GetChosenValue());
        }
    }

    YPopupMenu::ClosedHandler m_closed;
};

class YServicesMenuHandle : public YPopupMenu {
public:
    explicit YServicesMenuHandle(const YString& name)
        : m_menu(std::make_unique<YServicesMenu>(name))
    {
    }

    void AddRow(const YString& text, YStdIcon icon, int32_t value, bool enabled) override
    {
        auto item = std::make_unique<YMenuItem>(YTranslate(text), static_cast<int>(icon), value);
        item->SetEnabled(enabled);
        // The unique_ptr holds the row until it is complete; release then gives it up to the menu.
        m_menu->AddItem(item.release());
    }
    void AddRow(const YContentDataRef& content, int32_t value, bool enabled) override
    {
        auto item = std::make_unique<YMenuItem>(content, value);
        item->SetEnabled(enabled);
        m_menu->AddItem(item.release());
    }
    int GetRowCount() const override { return m_menu->GetItemCount(); }
    void SetColumnCount(int count) override { m_menu->SetColumnCount(count); }
    void ShowModelessAtCursor(YControl* owner, ClosedHandler closed) override
    {
        // Stored before showing, so the handler is in place whenever the menu ends. It replaces
        // the one from an earlier showing.
        m_menu->m_closed = std::move(closed);
        m_menu->ShowModeless(owner);
    }

private:
    std::unique_ptr<YServicesMenu> m_menu;
};

// A modeless text prompt and the target that hands its text to the caller's handler.
class YServicesTextPrompt : public YPopupTextPrompt, public YEventTarget {
public:
    explicit YServicesTextPrompt(TextHandler handler) : m_handler(std::move(handler)) {}
    ~YServicesTextPrompt() override
    {
        // The dialog goes first, so no text arrives at a handler being destroyed.
        m_dialog.reset();
    }

    static void OnText(YEventTarget* target, const YOnStringParams* params)
    {
        auto* prompt = static_cast<YServicesTextPrompt*>(target);
        if (prompt->m_handler)
            prompt->m_handler(params->text);
    }

    // Declared before m_handler, so plain member destruction would destroy the handler first; the
    // reset in the destructor is what puts the dialog first.
    std::unique_ptr<YEditTextDialog> m_dialog;

private:
    TextHandler m_handler;
};

class YListsPopupServices : public YPopupServices {
public:
    std::unique_ptr<YPopupMenu> CreateMenu(const YString& name) override
    {
        return std::make_unique<YServicesMenuHandle>(name);
    }
    void ShowError(const YContentDataRef& message, YControl* owner,
                   const YString& caption) override
    {
        YShowError(message, owner, caption);
    }
    std::unique_ptr<YPopupTextPrompt>
    ShowTextPrompt(const YContentDataRef& prompt, const YString& text,
                   YPopupTextPrompt::TextHandler handler, bool withCancel, YControl* owner,
                   const YString& title, const YCharFilter::Interface& filter,
                   bool password) override
    {
        // The record has to exist before the dialog, which gets its address as the event target.
        // Returning the unique_ptr moves only the pointer, so that address stays valid.
        auto record = std::make_unique<YServicesTextPrompt>(std::move(handler));
        record->m_dialog = YShowTextPrompt(prompt, text, record.get(), &YServicesTextPrompt::OnText,
                                           withCancel, owner, title, filter, password);
        return record;
    }
};

} // namespace

void YRegisterPopupServices()
{
    // Static, because the registered pointer is used long after this function returns.
    static YListsPopupServices services;
    YSetPopupServices(&services);
}
