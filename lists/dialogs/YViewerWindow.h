#pragma once
// YViewerWindow: a top window that shows a content (usually help text) in a scrolling viewer
// sized to the screen, with an OK button below it. Run it with ShowModal and delete it after.
#include "lists/dialogs/YDialogButtonBar.h"
#include "ui/YControlEnums.h"
#include "ui/YWindow.h"

class YContentDataRef;
class YViewer;

class YViewerWindow : public YWindow {
public:
    // A hidden window owned by owner's window; an empty title gives the translated
    // "Information".
    YViewerWindow(YControl* owner, const YString& name, const YContentDataRef& content,
                  const YString& title, YCaptionType captionType);

    YViewer* GetViewer() const noexcept { return m_viewer; }
    const YDialogButtonBar& GetButtonBar() const noexcept { return m_buttonBar; }

private:
    YViewer* m_viewer;
    YDialogButtonBar m_buttonBar;
};
