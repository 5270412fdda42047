/*
 * Assembles the window in the constructor's initialiser list: the base window first, then the
 * viewer as its overlay control, then the button bar, following the order in which the members are
 * declared.
 */
#include "lists/dialogs/YViewerWindow.h"

#include "controls/YScroller.h"
#include "core/YTranslationTable.h"
#include "ui/YControlContent.h"

namespace {

// Runs before the window's own members are complete, so it may use only the base part.
YViewer* MakeViewer(YControl* window, const YContentDataRef& content)
{
    auto* viewer = new YViewer(window, "viewer", content, true);
    viewer->SetControlType(YControlType::NoBackground);
    window->SetOverlayControl(viewer);
    return viewer;
}

} // namespace

YViewerWindow::YViewerWindow(YControl* owner, const YString& name,
                             const YContentDataRef& content, const YString& title,
                             YCaptionType captionType)
    : YWindow(owner, name, title.IsEmpty() ? YTranslate("Information") : title, true),
      m_viewer(MakeViewer(this, content)),
      m_buttonBar(this, false)
{
    SetCaptionType(captionType);
}
