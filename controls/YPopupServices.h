#pragma once
// What the controls need of the menus and standard dialogs that live above them: a popup menu
// of rows shown at the cursor, the error box and the modeless text prompt. The lists library
// implements this interface and registers it at start-up (YRegisterLists); tests register a
// recording fake.
#include "core/YEnumNames.h"
#include "core/YString.h"

#include <cstdint>
#include <functional>
#include <memory>

class YContentDataRef;
class YControl;
namespace YCharFilter { class Interface; }

// A popup menu built by the services. Deleting the handle closes and deletes the menu; a closed
// callback never runs after that.
class YPopupMenu {
public:
    // Receives the chosen row's value, or -1 when the menu was cancelled.
    using ClosedHandler = std::function<void(int32_t value)>;

    virtual ~YPopupMenu() = default;

    // A row showing text (passed through the translation table) with a standard icon.
    virtual void AddRow(const YString& text, YStdIcon icon, int32_t value, bool enabled) = 0;
    // A row showing content, which the menu copies.
    virtual void AddRow(const YContentDataRef& content, int32_t value, bool enabled) = 0;
    virtual int GetRowCount() const = 0;
    // Lays the rows out in that many columns.
    virtual void SetColumnCount(int count) = 0;
    // Shows the menu at the mouse cursor without a modal loop; closed runs on the GUI thread
    // once the menu ends, chosen or cancelled. It runs inside the menu's own close: it must not
    // delete this handle (replace the menu on the next showing instead).
    virtual void ShowModelessAtCursor(YControl* owner, ClosedHandler closed) = 0;
};

// A modeless text prompt. Deleting the handle closes and deletes the prompt window.
class YPopupTextPrompt {
public:
    // Receives the edited text once the prompt is closed with OK. It runs inside the prompt's
    // close: it must not delete this handle (delete it later, or when the next prompt replaces
    // it).
    using TextHandler = std::function<void(const YString& text)>;

    virtual ~YPopupTextPrompt() = default;
};

class YPopupServices {
public:
    virtual ~YPopupServices() = default;

    // A new, empty menu of that name (its window's name) styled after owner's window.
    virtual std::unique_ptr<YPopupMenu> CreateMenu(const YString& name) = 0;
    // The error box (an empty caption gives the standard one); returns when it is closed.
    virtual void ShowError(const YContentDataRef& message, YControl* owner,
                           const YString& caption) = 0;
    // Opens a text prompt (an empty title: no caption bar); password masks the typed text.
    virtual std::unique_ptr<YPopupTextPrompt>
    ShowTextPrompt(const YContentDataRef& prompt, const YString& text,
                   YPopupTextPrompt::TextHandler handler, bool withCancel, YControl* owner,
                   const YString& title, const YCharFilter::Interface& filter, bool password) = 0;
};

// Registration: the services are not owned and must outlive their use; null unregisters; returns
// the services registered before. The getter throws "Service \"{0}\" is not implemented."
// (code 1) with the interface's name while none is registered.
YPopupServices* YSetPopupServices(YPopupServices* services) noexcept;
YPopupServices& YGetPopupServices();
