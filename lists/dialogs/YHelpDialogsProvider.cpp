/*
 * Implements the YHelpDialogs interface with the modal windows of this library.
 * YRegisterHelpDialogs hands over the address of one global provider, and calls made through the
 * interface then end up here. The provider keeps no state: each call builds its window, runs it
 * modally and destroys it before returning.
 */
#include "lists/dialogs/YHelpDialogsProvider.h"

#include "io/files/YPath.h"
#include "lists/YFileSelector.h"
#include "lists/dialogs/YFileDialog.h"
#include "lists/dialogs/YMessageDialog.h"
#include "lists/dialogs/YViewerWindow.h"
#include "ui/YControlContent.h"
#include "ui/YHelpDialogs.h"

#include <algorithm>

namespace {

// Style units, as every least size is: the size pass scales it once.
constexpr int kMinimalHelpWidth = 400;

class YHelpDialogsProvider : public YHelpDialogs {
public:
    void ShowHelpViewer(const YContentDataRef& content, YControl* owner,
                        const YString& caption) override
    {
        YViewerWindow viewer(owner, "help", content, caption, YCaptionType::Small);
        // Help comes and goes: its placement is not worth a state file.
        viewer.SetFlag(YControlFlag::AutoSaveState, false);
        // Only raises the width: 300 becomes 400, while 520 stays.
        const YSize minimal = viewer.GetMinimalClientSizeField();
        viewer.SetMinimalClientSizeField({std::max(minimal.width, kMinimalHelpWidth), minimal.height});
        viewer.ShowModal(YControl::KeepOwner());
    }

    bool AskSavePath(YControl* owner, const YString& stateId, const YString& title,
                     const YFileFilterList& filters, const YString& directory,
                     YString& path) override
    {
        YFileDialog dialog(stateId, YFileDialog::Save, title, &filters, "/",
                           YFileSelector::kDefaultFlags);
        // The tree's root is "/", so the directory is made relative to it. Passing false lets a
        // folder remembered under stateId replace it.
        dialog.SetRelativeDirectory(YGetRelativePath(directory, "/"), false);
        // On any result but Ok, path keeps the caller's value.
        if (dialog.ShowModal(owner) != 1)
            return false;
        path = dialog.GetPath();
        return true;
    }

    void ShowError(const YString& message, YControl* owner) override
    {
        YShowError(YContentDataRef(message, uint8_t(24)), owner, YString());
    }
};

// Registered by address, so it needs static lifetime.
YHelpDialogsProvider g_provider;

} // namespace

void YRegisterHelpDialogs()
{
    YSetHelpDialogs(&g_provider);
}
