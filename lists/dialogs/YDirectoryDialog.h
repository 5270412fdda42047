#pragma once
// YDirectoryDialog: the modal window that lets the user pick a folder: a directory tree with its
// action panel, an empty area for the caller's own controls and, when asked, Ok and Cancel.
// ShowModal answers 1 for Ok (Enter presses it) and 2 for Cancel, Escape or closing.
#include "lists/dialogs/YDialogButtonBar.h"
#include "ui/YWindow.h"

#include <optional>

class YDirectoryTreeControl;

class YDirectoryDialog : public YWindow {
public:
    // A hidden window with the caption; the tree "tree" starts at rootPath (empty: all drives).
    YDirectoryDialog(const YString& id, const YString& caption, const YString& rootPath,
                     bool withButtons);

    YDirectoryTreeControl* GetTree() const noexcept { return m_tree; }
    // "custom": a panel without background, empty for the caller to fill.
    YPanel* GetCustom() const noexcept { return m_custom; }
    // Null members without buttons.
    const YDialogButtonBar* GetButtonBar() const noexcept
    {
        return m_buttons ? &*m_buttons : nullptr;
    }
    // The selected folder's full path (the root path when nothing is selected).
    YString GetPath() const;
    YString GetSelectedPath() const { return GetPath(); }

    // Enter goes to Ok even while the tree has the focus (where it would open or close the
    // folder; Space and a double click still do).
    bool PreFilterEvent(YControl* child, YSystemEvent& event) override;

private:
    YDirectoryTreeControl* m_tree = nullptr;
    YPanel* m_custom = nullptr;
    std::optional<YDialogButtonBar> m_buttons;
};
