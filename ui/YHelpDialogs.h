#pragma once
// The windows that context help and the documentation tools open: the help viewer, the file
// dialog and the error box. They live above this library: the dialogs library implements this
// interface and registers it at start-up (YRegisterDialogs); tests register a fake.
#include "core/YString.h"
#include "io/files/YFileFilter.h"

class YContentDataRef;
class YControl;

class YHelpDialogs {
public:
    virtual ~YHelpDialogs() = default;

    // Shows content modally in a viewer named "help" over owner's window, with a small caption
    // (empty: the translated "Information"), at least 400 pixels of client width, and a
    // placement that is never saved. Returns when the user closed it.
    virtual void ShowHelpViewer(const YContentDataRef& content, YControl* owner,
                                const YString& caption) = 0;
    // A modal file dialog in save mode under stateId, starting in directory; true and the
    // chosen file in path when the user accepted.
    virtual bool AskSavePath(YControl* owner, const YString& stateId, const YString& title,
                             const YFileFilterList& filters, const YString& directory,
                             YString& path) = 0;
    // The modal error box with message over owner.
    virtual void ShowError(const YString& message, YControl* owner) = 0;
};

// Registration: not owned, must outlive its use; null unregisters; returns the one registered
// before. Null while none is registered: help then shows nothing and errors go unreported.
YHelpDialogs* YSetHelpDialogs(YHelpDialogs* dialogs) noexcept;
YHelpDialogs* YGetHelpDialogs() noexcept;
