/*
 * Builds a folder picker around a directory tree and steers Enter to its Ok button. The button bar
 * exists only when asked for, so the key filter tests for it before use, and the chosen path is
 * read straight from the tree.
 */
#include "lists/dialogs/YDirectoryDialog.h"

#include "controls/YButton.h"
#include "lists/YDirectoryTreeControl.h"
#include "core/YSystemEvent.h"
#include "ui/YLayoutSide.h"

YDirectoryDialog::YDirectoryDialog(const YString& id, const YString& caption,
                                   const YString& rootPath, bool withButtons)
    : YWindow(nullptr, id, caption, true)
{
    SetCaptionType(YCaptionType::Small);
    m_tree = new YDirectoryTreeControl(this, "tree", rootPath, true);
    m_tree->SetMinimalClientSizeField({300, 300});
    m_tree->BuildActionPanel(nullptr);
    SetOverlayControl(m_tree);
    m_custom = new YPanel(this, "custom", false);
    if (withButtons) {
        m_buttons.emplace(this, true);
        m_buttons->first->MakeDefault();
    }
    auto* bottom = new YLayoutBottom(this);
    bottom->AddControlNoSpace(m_custom);
}

bool YDirectoryDialog::PreFilterEvent(YControl* child, YSystemEvent& event)
{
    constexpr int kEnter = 13;
    // Both the press and the release go to Ok, not just one half. With no buttons, or with Ok
    // disabled, Enter takes the ordinary route below.
    if (m_buttons && (event.kind == YSystemEvent::KeyDown || event.kind == YSystemEvent::KeyUp) &&
        event.key == kEnter && m_buttons->first->IsEnabled())
        return m_buttons->first->HandleWindowDrag(event);
    return YWindow::PreFilterEvent(child, event);
}

YString YDirectoryDialog::GetPath() const
{
    return m_tree->GetPath();
}
